#include "db/Columnas.h"

#include "db/LexicoSql.h"

#include <sql.h>
#include <sqlext.h>

#include <optional>

namespace kelvora {

namespace {

// A column's definition: its name, type and width; nothing for a table
// constraint.
std::optional<Columna> Definicion(const Piezas &p)
{
    if (p.size() < 2)
        return std::nullopt;
    for (const char16_t *restriccion : {u"CONSTRAINT", u"PRIMARY", u"FOREIGN", u"UNIQUE", u"CHECK", u"INDEX"})
        if (p[0].es(restriccion))
            return std::nullopt;
    Columna columna{p[0].nombre(), p[1].nombre().toLower()};
    const bool texto = columna.tipo.endsWith(u"char");
    if (p.size() > 3 && p[2].es(u"(") && p[3].es(Pieza::Tipo::Numero)) {
        if (texto)
            columna.ancho = p[3].texto.toInt();
        else if (columna.tipo == u"numeric" || columna.tipo == u"decimal") {
            columna.precision = p[3].texto.toInt();
            if (p.size() > 5 && p[4].es(u",") && p[5].es(Pieza::Tipo::Numero))
                columna.escala = p[5].texto.toInt();
        }
    }
    return columna;
}

} // namespace

short Columna::tipoSql() const
{
    static const QHash<QString, short> tipos = {
        {QStringLiteral("int"), SQL_INTEGER},        {QStringLiteral("integer"), SQL_INTEGER},
        {QStringLiteral("smallint"), SQL_SMALLINT},  {QStringLiteral("tinyint"), SQL_TINYINT},
        {QStringLiteral("bigint"), SQL_BIGINT},      {QStringLiteral("bit"), SQL_BIT},
        {QStringLiteral("numeric"), SQL_NUMERIC},    {QStringLiteral("decimal"), SQL_DECIMAL},
        {QStringLiteral("float"), SQL_FLOAT},        {QStringLiteral("double"), SQL_DOUBLE},
        {QStringLiteral("real"), SQL_REAL},          {QStringLiteral("datetime"), SQL_TYPE_TIMESTAMP},
        {QStringLiteral("smalldatetime"), SQL_TYPE_TIMESTAMP}, {QStringLiteral("date"), SQL_TYPE_DATE},
    };
    return tipos.value(tipo, SQL_VARCHAR);
}

void Tablas::aplica(const QString &sentencia)
{
    const Piezas p = SinEspacios(Trocea(sentencia));
    if (p.size() < 4 || !p[1].es(u"TABLE"))
        return;
    qsizetype i = 2;
    const QString tabla = NombreDeTabla(p, i).toLower();
    if (p[0].es(u"CREATE")) {
        if (tablas_.contains(tabla) || i >= p.size() || !p[i].es(u"("))
            return;
        QList<Columna> columnas;
        for (const Piezas &definicion : Argumentos(p, i, Cierre(p, i)))
            if (const auto columna = Definicion(definicion))
                columnas << *columna;
        tablas_.insert(tabla, columnas);
        return;
    }
    if (!p[0].es(u"ALTER") || i >= p.size() || !tablas_.contains(tabla))
        return;
    QList<Columna> &columnas = tablas_[tabla];
    const auto existente = [&](const QString &nombre) -> Columna * {
        for (Columna &c : columnas)
            if (c.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    };
    if (p[i].es(u"ADD")) {
        const auto columna = Definicion(p.mid(i + 1));
        if (columna && !existente(columna->nombre))
            columnas << *columna;
    } else if (p[i].es(u"ALTER") && i + 1 < p.size() && p[i + 1].es(u"COLUMN")) {
        const auto columna = Definicion(p.mid(i + 2));
        if (Columna *anterior = columna ? existente(columna->nombre) : nullptr)
            *anterior = *columna;
    }
}

QList<Columna> Tablas::columnas(const QString &tabla) const
{
    return tablas_.value(tabla.toLower());
}

const Columna *Tablas::columna(const QString &tabla, const QString &nombre) const
{
    const auto t = tablas_.constFind(tabla.toLower());
    if (t == tablas_.constEnd())
        return nullptr;
    for (const Columna &c : *t)
        if (c.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace kelvora
