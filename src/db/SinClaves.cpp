/*
 * Masks the values written into the password column in a statement text kept for the log. Trocea
 * splits the text into pieces, INSERT value rows and column = value pairs are rewritten to '***',
 * and Une joins the pieces back. A text that never mentions the column comes back unchanged
 * without being split.
 */
#include "db/SinClaves.h"

#include "db/LexicoSql.h"

namespace kelvora {

namespace {

const QString kColumnaClave = QStringLiteral("Passw_Usuario");
const QString kOculta = QStringLiteral("'***'");

bool EsColumnaClave(const Pieza &pieza)
{
    return (pieza.es(Pieza::Tipo::Palabra) || pieza.es(Pieza::Tipo::Corchetes))
           && pieza.nombre().compare(kColumnaClave, Qt::CaseInsensitive) == 0;
}

// The first and last piece of each top-level item between the parentheses
// at `abre` and `cierra`, blanks at its ends left out.
QList<std::pair<qsizetype, qsizetype>> Elementos(const Piezas &piezas, qsizetype abre, qsizetype cierra)
{
    QList<std::pair<qsizetype, qsizetype>> elementos;
    qsizetype desde = abre + 1;
    int nivel = 0;
    // The loop runs to cierra inclusive, so the closing parenthesis ends the last item. Inner
    // parentheses change nivel, so in "(a, f(b, c))" only the first comma splits, giving two
    // items.
    for (qsizetype i = abre + 1; i <= cierra; ++i) {
        const Pieza &pieza = piezas[i];
        if (pieza.es(u"("))
            ++nivel;
        else if (pieza.es(u")") && i < cierra)
            --nivel;
        if (i < cierra && !(nivel == 0 && pieza.es(u",")))
            continue;
        qsizetype primera = Siguiente(piezas, desde);
        qsizetype ultima = i - 1;
        // The end of the item is pulled back over trailing blanks and comments, but never before
        // its first piece.
        while (ultima > primera && (piezas[ultima].es(Pieza::Tipo::Espacio) || piezas[ultima].es(Pieza::Tipo::Comentario)))
            --ultima;
        elementos.append({primera, ultima});
        desde = i + 1;
    }
    return elementos;
}

// Puts '***' in place of the pieces from `primera` to `ultima`, unless they
// are a NULL, which tells nothing.
void Oculta(Piezas &piezas, qsizetype primera, qsizetype ultima)
{
    // An empty span, a start past the end, or a lone NULL is left as it is.
    if (primera > ultima || primera >= piezas.size() || (primera == ultima && piezas[primera].es(u"NULL")))
        return;
    piezas[primera] = Pieza{Pieza::Tipo::Cadena, kOculta};
    // Later pieces are emptied rather than removed, so the piece indexes found earlier stay valid.
    for (qsizetype i = primera + 1; i <= ultima; ++i)
        piezas[i].texto.clear();
}

// INSERT: the column lists that name the password column, and the same
// item of every row of values after them.
void OcultaFilas(Piezas &piezas)
{
    for (qsizetype abre = 0; abre < piezas.size(); ++abre) {
        if (!piezas[abre].es(u"("))
            continue;
        const qsizetype cierra = Cierre(piezas, abre);
        // An unclosed parenthesis ends the scan, and the rest of the text is left as it is.
        if (cierra < 0)
            return;
        const auto columnas = Elementos(piezas, abre, cierra);
        qsizetype posicion = -1;
        for (qsizetype k = 0; k < columnas.size(); ++k)
            if (columnas[k].first == columnas[k].second && EsColumnaClave(piezas[columnas[k].first]))
                posicion = k;
        qsizetype i = Siguiente(piezas, cierra + 1);
        if (posicion < 0 || i >= piezas.size() || !piezas[i].es(u"VALUES"))
            continue;
        // Each comma-separated row of values is masked at the same position; a row too short to
        // reach it is left alone.
        for (i = Siguiente(piezas, i + 1); i < piezas.size() && piezas[i].es(u"(");) {
            const qsizetype fin = Cierre(piezas, i);
            if (fin < 0)
                return;
            const auto valores = Elementos(piezas, i, fin);
            if (posicion < valores.size())
                Oculta(piezas, valores[posicion].first, valores[posicion].second);
            i = Siguiente(piezas, fin + 1);
            if (i < piezas.size() && piezas[i].es(u","))
                i = Siguiente(piezas, i + 1);
        }
        // The search resumes after the column list, so the value lists are checked in turn as
        // possible column lists.
        abre = cierra;
    }
}

// column = value, wherever it stands.
void OcultaAsignaciones(Piezas &piezas)
{
    for (qsizetype i = 0; i < piezas.size(); ++i) {
        if (!EsColumnaClave(piezas[i]))
            continue;
        const qsizetype igual = Siguiente(piezas, i + 1);
        if (igual >= piezas.size() || !piezas[igual].es(u"="))
            continue;
        const qsizetype valor = Siguiente(piezas, igual + 1);
        // Only a string or number literal right after = is masked; a column, parameter or
        // expression there is kept.
        if (valor < piezas.size() && (piezas[valor].es(Pieza::Tipo::Cadena) || piezas[valor].es(Pieza::Tipo::Numero)))
            Oculta(piezas, valor, valor);
    }
}

} // namespace

QString SinClaves(const QString &sentencia)
{
    if (!sentencia.contains(kColumnaClave, Qt::CaseInsensitive))
        return sentencia;
    Piezas piezas = Trocea(sentencia);
    OcultaFilas(piezas);
    OcultaAsignaciones(piezas);
    return Une(piezas);
}

} // namespace kelvora
