#include "db/LexicoSql.h"
#include "db/Utilidades.h"

#include <QDateTime>
#include <optional>

// Rewrites statements from the SQL Server dialect into the Access (Jet) one,
// for the shapes that the loaders and migrations send: owner prefixes, date
// functions and conversions, Substring, string concatenation, IsNumeric
// tests and DELETE of an alias.

namespace kelvora {

namespace {

using T = Pieza::Tipo;

Pieza Palabra(const QString &texto)
{
    return {T::Palabra, texto};
}

// A dd/mm/yyyy text (optionally with a time) as a Jet date literal; an empty
// text is day zero of SQL Server, 1900-01-01.
std::optional<QString> FechaJet(const QString &literal)
{
    const QString texto = literal.mid(1, literal.size() - 2).trimmed();
    if (texto.isEmpty())
        return QStringLiteral("#01/01/1900#");
    for (const char16_t *formato : {u"d/M/yyyy H:mm:ss", u"d/M/yyyy H:mm", u"d/M/yyyy"}) {
        const QDateTime fecha = QDateTime::fromString(texto, QString::fromUtf16(formato));
        if (fecha.isValid())
            return fecha.toString(fecha.time() == QTime(0, 0) ? u"'#'MM/dd/yyyy'#'"
                                                               : u"'#'MM/dd/yyyy HH:mm:ss'#'");
    }
    return std::nullopt;
}

// "dbo." and "[dbo]." before a name: Access has no owners.
void QuitaPropietario(Piezas &p)
{
    for (qsizetype i = 0; i + 1 < p.size(); ++i)
        if ((p[i].es(T::Palabra) || p[i].es(T::Corchetes))
            && p[i].nombre().compare(u"dbo", Qt::CaseInsensitive) == 0 && p[i + 1].es(u"."))
            p.remove(i, 2);
}

// getdate() → Now(), Substring( → Mid(, Char( → Chr(.
void RenombraFunciones(Piezas &p)
{
    static const std::pair<const char16_t *, const char16_t *> nombres[] = {
        {u"getdate", u"Now"}, {u"Substring", u"Mid"}, {u"Char", u"Chr"}};
    for (qsizetype i = 0; i < p.size(); ++i) {
        const qsizetype abre = Siguiente(p, i + 1);
        if (!p[i].es(T::Palabra) || abre >= p.size() || !p[abre].es(u"("))
            continue;
        for (const auto &[sqlServer, access] : nombres)
            if (p[i].es(sqlServer))
                p[i].texto = QString::fromUtf16(access);
    }
}

// CONVERT(datetime, x, 103): a date literal when x is a literal, else the
// date built from the day, month and year characters of x.
void ConvierteFechas(Piezas &p)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        const qsizetype abre = Siguiente(p, i + 1);
        if (!p[i].es(u"convert") || abre >= p.size() || !p[abre].es(u"("))
            continue;
        const qsizetype cierra = Cierre(p, abre);
        if (cierra < 0)
            continue;
        const QList<Piezas> args = Argumentos(p, abre, cierra);
        if (args.size() != 3 || Une(args[0]).trimmed().compare(u"datetime", Qt::CaseInsensitive) != 0
            || Une(args[2]).trimmed() != u"103")
            continue;
        const Piezas valor = Trocea(Une(args[1]).trimmed());
        std::optional<QString> literal;
        if (valor.size() == 1 && valor[0].es(T::Cadena))
            literal = FechaJet(valor[0].texto);
        const QString x = Une(valor);
        const QString reemplazo = literal ? *literal
                                          : QStringLiteral("DateSerial(Mid(%1,7,4), Mid(%1,4,2), Mid(%1,1,2))")
                                                .arg(x);
        p.remove(i, cierra - i + 1);
        p.insert(i, Palabra(reemplazo));
    }
}

// IsNumeric(x) = 1 → IsNumeric(x) <> 0: Jet's true is -1.
void PruebaNumerica(Piezas &p)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        const qsizetype abre = Siguiente(p, i + 1);
        if (!p[i].es(u"IsNumeric") || abre >= p.size() || !p[abre].es(u"("))
            continue;
        const qsizetype cierra = Cierre(p, abre);
        const qsizetype igual = cierra < 0 ? p.size() : Siguiente(p, cierra + 1);
        const qsizetype uno = igual < p.size() ? Siguiente(p, igual + 1) : p.size();
        if (uno < p.size() && p[igual].es(u"=") && p[uno].texto == u"1") {
            p[igual].texto = QStringLiteral("<>");
            p[uno].texto = QStringLiteral("0");
        }
    }
}

// A + next to a text literal joins texts: & in Access.
void UneTextos(Piezas &p)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (!p[i].es(u"+"))
            continue;
        qsizetype antes = i - 1;
        while (antes >= 0 && p[antes].es(T::Espacio))
            --antes;
        const qsizetype despues = Siguiente(p, i + 1);
        if ((antes >= 0 && p[antes].es(T::Cadena)) || (despues < p.size() && p[despues].es(T::Cadena)))
            p[i].texto = QStringLiteral("&");
    }
}

// DELETE alias FROM ... → DELETE alias.* FROM ...
void BorraAlias(Piezas &p)
{
    const qsizetype borra = Siguiente(p, 0);
    if (borra >= p.size() || !p[borra].es(u"DELETE"))
        return;
    const qsizetype alias = Siguiente(p, borra + 1);
    if (alias >= p.size() || p[alias].es(u"FROM") || !p[alias].es(T::Palabra))
        return;
    const qsizetype desde = Siguiente(p, alias + 1);
    if (desde < p.size() && p[desde].es(u"FROM"))
        p[alias].texto += QStringLiteral(".*");
}

} // namespace

QString TraduceSqlAccess(const QString &sql)
{
    Piezas piezas = Trocea(sql);
    QuitaPropietario(piezas);
    RenombraFunciones(piezas);
    ConvierteFechas(piezas);
    PruebaNumerica(piezas);
    UneTextos(piezas);
    BorraAlias(piezas);
    return Une(piezas);
}

} // namespace kelvora
