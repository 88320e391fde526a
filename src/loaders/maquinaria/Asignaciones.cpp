/*
 * Finds which markers in an SQL statement text stand alone as the value written to an integer
 * column. Compactas reduces the text to pieces with no blanks or comments and one piece per
 * marker. Asignaciones pairs an INSERT's columns with its VALUES, or splits an UPDATE's SET list,
 * and records where each expression starts among those pieces. MarcasEnColumnaEntera then checks
 * the column types in the given Tablas.
 */
#include "loaders/maquinaria/Asignaciones.h"

#include "db/RangoNumerico.h"
#include "inicio/Esquema.h"

namespace kelvora {

Piezas Compactas(const QString &texto)
{
    const Piezas todas = Trocea(texto);
    Piezas piezas;
    // Markers are sought in the full piece list, blanks included, so a marker spanning several
    // pieces is found as the loader finds it; its extra pieces are skipped through marca->piezas -
    // 1.
    for (qsizetype i = 0; i < todas.size(); ++i) {
        if (const auto marca = MarcaEn(todas, i)) {
            piezas << (marca->desnuda ? Pieza{Pieza::Tipo::Palabra, u'{' + marca->nombre + u'}'} : todas[i]);
            i += marca->piezas - 1;
        } else if (!todas[i].es(Pieza::Tipo::Espacio) && !todas[i].es(Pieza::Tipo::Comentario)) {
            piezas << todas[i];
        }
    }
    return piezas;
}

std::optional<Marca> MarcaDe(const Pieza &pieza)
{
    // A word opening with a brace is a bare marker Compactas already joined: its name drops the
    // first and last character, so "{Id}" gives "Id".
    if (pieza.es(Pieza::Tipo::Palabra) && pieza.texto.startsWith(u'{'))
        return Marca{pieza.texto.mid(1, pieza.texto.size() - 2), true, 1};
    return MarcaEn(Piezas{pieza}, 0);
}

QList<Asignacion> Asignaciones(const Piezas &p, const Tablas &tablas)
{
    QList<Asignacion> asignaciones;
    if (p.size() > 3 && p[0].es(u"INSERT") && p[1].es(u"INTO")) {
        qsizetype i = 2;
        const QString tabla = NombreDeTabla(p, i);
        QStringList columnas;
        if (i < p.size() && p[i].es(u"(")) {
            const qsizetype cierra = Cierre(p, i);
            for (const Piezas &columna : Argumentos(p, i, cierra))
                columnas << (columna.isEmpty() ? QString() : columna[0].nombre());
            i = cierra + 1;
        } else {
            for (const Columna &columna : tablas.columnas(tabla))
                columnas << columna.nombre;
        }
        if (i + 1 >= p.size() || !p[i].es(u"VALUES") || !p[i + 1].es(u"("))
            return {};
        const QList<Piezas> valores = Argumentos(p, i + 1, Cierre(p, i + 1));
        qsizetype desde = i + 2;
        // Values past the last column are not paired but still advance desde: with the opening
        // parenthesis at piece 9, the first value starts at 10 and, after a one-piece value and
        // its comma, the next at 12.
        for (qsizetype k = 0; k < valores.size(); ++k) {
            if (k < columnas.size())
                asignaciones << Asignacion{tabla, columnas[k], valores[k], desde};
            desde += valores[k].size() + 1; // and its comma
        }
    } else if (p.size() > 3 && p[0].es(u"UPDATE")) {
        qsizetype i = 1;
        const QString tabla = NombreDeTabla(p, i);
        if (i >= p.size() || !p[i].es(u"SET"))
            return {};
        qsizetype inicio = i + 1;
        int nivel = 0;
        // The loop runs one past the last piece to close the final assignment, testing i ==
        // p.size() before reading p[i]. Commas and WHERE split only at parenthesis level 0, so a
        // comma inside a call does not.
        for (++i; i <= p.size(); ++i) {
            const bool fin = i == p.size() || (nivel == 0 && p[i].es(u"WHERE"));
            if (fin || (nivel == 0 && p[i].es(u","))) {
                if (i - inicio > 2 && p[inicio + 1].es(u"="))
                    asignaciones << Asignacion{tabla, p[inicio].nombre(), p.mid(inicio + 2, i - inicio - 2),
                                               inicio + 2};
                if (fin)
                    break;
                inicio = i + 1;
                continue;
            }
            nivel += p[i].es(u"(") ? 1 : p[i].es(u")") ? -1 : 0;
        }
    }
    return asignaciones;
}

const Tablas &TablasDeLaFamilia()
{
    static const Tablas familia = [] {
        Tablas tablas;
        for (const QString &sentencia : SentenciasDeLaFamilia())
            tablas.aplica(sentencia);
        return tablas;
    }();
    return familia;
}

QList<bool> MarcasEnColumnaEntera(const QString &texto, const Tablas &tablas)
{
    const Piezas p = Compactas(texto);
    // Indexed by piece, as desde is; a marker in a WHERE clause or in an unknown column stays
    // false.
    QList<bool> enteras(p.size(), false); // by piece, then by marker
    for (const Asignacion &a : Asignaciones(p, tablas))
        if (a.expresion.size() == 1 && MarcaDe(a.expresion[0]))
            if (const Columna *columna = tablas.columna(a.tabla, a.columna))
                enteras[a.desde] = EsTipoEntero(columna->tipo);
    QList<bool> marcas;
    for (qsizetype i = 0; i < p.size(); ++i)
        if (MarcaDe(p[i]))
            marcas << enteras[i];
    return marcas;
}

} // namespace kelvora
