#include "db/LexicoSql.h"

namespace kelvora {

bool Pieza::es(QStringView otro) const
{
    return (tipo == Tipo::Palabra || tipo == Tipo::Simbolo)
           && texto.compare(otro, Qt::CaseInsensitive) == 0;
}

QString Pieza::nombre() const
{
    if (tipo == Tipo::Corchetes)
        return texto.mid(1, texto.size() - 2);
    return texto;
}

namespace {

bool EsLetraDePalabra(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// Length of the piece that starts at `i`, and its type.
qsizetype Largo(const QString &sql, qsizetype i, Pieza::Tipo &tipo)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    const auto hasta = [&](qsizetype j, auto condicion) {
        while (j < n && condicion(sql[j]))
            ++j;
        return j - i;
    };
    if (c.isSpace()) {
        tipo = Pieza::Tipo::Espacio;
        return hasta(i, [](QChar x) { return x.isSpace(); });
    }
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        tipo = Pieza::Tipo::Comentario;
        return hasta(i, [](QChar x) { return x != u'\n'; });
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        tipo = Pieza::Tipo::Comentario;
        const qsizetype fin = sql.indexOf(QStringLiteral("*/"), i + 2);
        return (fin < 0 ? n : fin + 2) - i;
    }
    if (c == u'\'') {
        // A doubled quote stays inside the literal.
        tipo = Pieza::Tipo::Cadena;
        qsizetype j = i + 1;
        while (j < n) {
            if (sql[j] == u'\'') {
                if (j + 1 < n && sql[j + 1] == u'\'') {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return n - i;
    }
    if (c == u'[' || c == u'"') {
        tipo = Pieza::Tipo::Corchetes;
        const qsizetype fin = sql.indexOf(c == u'[' ? u']' : u'"', i + 1);
        return (fin < 0 ? n : fin + 1) - i;
    }
    if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
        tipo = Pieza::Tipo::Numero;
        return hasta(i, [](QChar x) { return x.isDigit() || x == u'.'; });
    }
    if (EsLetraDePalabra(c)) {
        tipo = Pieza::Tipo::Palabra;
        return hasta(i, EsLetraDePalabra);
    }
    tipo = Pieza::Tipo::Simbolo;
    static const QString dobles[] = {QStringLiteral("<>"), QStringLiteral("<="),
                                     QStringLiteral(">="), QStringLiteral("!=")};
    for (const QString &doble : dobles)
        if (QStringView(sql).mid(i, 2) == doble)
            return 2;
    return 1;
}

} // namespace

Piezas Trocea(const QString &sql)
{
    Piezas piezas;
    for (qsizetype i = 0; i < sql.size();) {
        Pieza::Tipo tipo;
        const qsizetype largo = Largo(sql, i, tipo);
        piezas.append({tipo, sql.mid(i, largo)});
        i += largo;
    }
    return piezas;
}

QString Une(const Piezas &piezas)
{
    QString sql;
    for (const Pieza &pieza : piezas)
        sql += pieza.texto;
    return sql;
}

qsizetype Siguiente(const Piezas &piezas, qsizetype desde)
{
    qsizetype i = desde;
    while (i < piezas.size()
           && (piezas[i].es(Pieza::Tipo::Espacio) || piezas[i].es(Pieza::Tipo::Comentario)))
        ++i;
    return i;
}

qsizetype Cierre(const Piezas &piezas, qsizetype abre)
{
    int nivel = 0;
    for (qsizetype i = abre; i < piezas.size(); ++i) {
        if (piezas[i].es(u"("))
            ++nivel;
        else if (piezas[i].es(u")") && --nivel == 0)
            return i;
    }
    return -1;
}

Piezas SinEspacios(const Piezas &piezas)
{
    Piezas resultado;
    for (const Pieza &p : piezas)
        if (!p.es(Pieza::Tipo::Espacio) && !p.es(Pieza::Tipo::Comentario))
            resultado << p;
    return resultado;
}

QString NombreDeTabla(const Piezas &p, qsizetype &i)
{
    QString nombre = i < p.size() ? p[i].nombre() : QString();
    ++i;
    while (i + 1 < p.size() && p[i].es(u".")) {
        nombre = p[i + 1].nombre();
        i += 2;
    }
    return nombre;
}

QList<Piezas> Argumentos(const Piezas &piezas, qsizetype abre, qsizetype cierra)
{
    QList<Piezas> argumentos(1);
    int nivel = 0;
    for (qsizetype i = abre + 1; i < cierra; ++i) {
        const Pieza &pieza = piezas[i];
        if (pieza.es(u"("))
            ++nivel;
        else if (pieza.es(u")"))
            --nivel;
        if (nivel == 0 && pieza.es(u",")) {
            argumentos.append(Piezas());
            continue;
        }
        argumentos.back().append(pieza);
    }
    return argumentos;
}

QStringList PartesPorComas(const QString &texto)
{
    Piezas piezas = Trocea(texto);
    piezas.prepend({Pieza::Tipo::Simbolo, QStringLiteral("(")});
    piezas.append({Pieza::Tipo::Simbolo, QStringLiteral(")")});
    QStringList partes;
    for (const Piezas &parte : Argumentos(piezas, 0, piezas.size() - 1))
        partes << Une(parte).trimmed();
    return partes;
}

} // namespace kelvora
