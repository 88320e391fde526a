#include "db/TraductorSql.h"

#include "db/LexicoSql.h"
#include "db/RangoNumerico.h"

#include <QDateTime>
#include <QRegularExpression>
#include <optional>
#include <span>

// Rewrites statements from SQL Server's dialect for SQLite and PostgreSQL,
// and, for the common services, into the Access (Jet) dialect.
// First the pieces that stand alone (owner prefixes, storage clauses,
// functions, conversions, string joins), then the shape of the statement
// (TOP, SELECT INTO, TRUNCATE, index names, ALTER TABLE, UPDATE and DELETE
// with joins), last the names and types. What it does not know passes
// through unchanged, for the engine to reject.

namespace kelvora {

namespace {

using T = Pieza::Tipo;

bool EsPostgres(Motor motor)
{
    return motor == Motor::PostgreSQL;
}

bool EsNombre(const Pieza &p)
{
    return p.es(T::Palabra) || p.es(T::Corchetes);
}

bool MismoNombre(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Indexes of the pieces that are not blank or comment.
QList<qsizetype> Significativas(const Piezas &p)
{
    QList<qsizetype> indices;
    for (qsizetype i = 0; i < p.size(); ++i)
        if (!p[i].es(T::Espacio) && !p[i].es(T::Comentario))
            indices << i;
    return indices;
}

QString Texto(const Piezas &p, qsizetype desde, qsizetype hasta)
{
    return Une(p.mid(desde, hasta - desde)).trimmed();
}

// Position of the first keyword from `desde` on at parenthesis depth 0;
// the size of the list when there is none.
qsizetype PalabraClave(const Piezas &p, qsizetype desde, QStringView palabra)
{
    int nivel = 0;
    for (qsizetype i = desde; i < p.size(); ++i) {
        if (p[i].es(u"("))
            ++nivel;
        else if (p[i].es(u")"))
            --nivel;
        else if (nivel == 0 && p[i].es(palabra))
            return i;
    }
    return p.size();
}

// Texts between the top-level commas of a range.
QStringList PartesEnRango(const Piezas &p, qsizetype desde, qsizetype hasta)
{
    QStringList partes;
    int nivel = 0;
    qsizetype inicio = desde;
    for (qsizetype i = desde; i < hasta; ++i) {
        if (p[i].es(u"("))
            ++nivel;
        else if (p[i].es(u")"))
            --nivel;
        else if (nivel == 0 && p[i].es(u",")) {
            partes << Texto(p, inicio, i);
            inicio = i + 1;
        }
    }
    partes << Texto(p, inicio, hasta);
    return partes;
}

bool FuncionEnPieza(const Piezas &p, qsizetype i, QStringView nombre)
{
    const qsizetype abre = Siguiente(p, i + 1);
    return p[i].es(nombre) && abre < p.size() && p[abre].es(u"(");
}

// The parentheses of a call of `nombre` at piece i, when there is one.
struct Llamada {
    qsizetype abre;
    qsizetype cierra;
};

std::optional<Llamada> LlamadaEn(const Piezas &p, qsizetype i, QStringView nombre)
{
    if (!FuncionEnPieza(p, i, nombre))
        return std::nullopt;
    const qsizetype abre = Siguiente(p, i + 1);
    const qsizetype cierra = Cierre(p, abre);
    if (cierra < 0)
        return std::nullopt;
    return Llamada{abre, cierra};
}

// ------------------------------------------------------------ pieces alone

// "dbo." before a name.
void QuitaPropietario(Piezas &p)
{
    for (qsizetype i = 0; i + 1 < p.size(); ++i)
        if (EsNombre(p[i]) && MismoNombre(p[i].nombre(), u"dbo") && p[i + 1].es(u"."))
            p.remove(i, 2);
}

// ON [PRIMARY] and TEXTIMAGE_ON [PRIMARY]: storage places, unknown here.
// CLUSTERED and NONCLUSTERED: index kinds. WITH CHECK / WITH NOCHECK before
// ADD: constraints are always checked here.
void QuitaClausulasDeAlmacenamiento(Piezas &p)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        const qsizetype j = Siguiente(p, i + 1);
        if (j < p.size() && (p[i].es(u"ON") || p[i].es(u"TEXTIMAGE_ON"))
            && p[j].es(T::Corchetes) && MismoNombre(p[j].nombre(), u"PRIMARY")) {
            p.remove(i, j - i + 1);
            --i;
        } else if (p[i].es(u"CLUSTERED") || p[i].es(u"NONCLUSTERED")) {
            p.remove(i);
            --i;
        } else if (j < p.size() && p[i].es(u"WITH") && (p[j].es(u"CHECK") || p[j].es(u"NOCHECK"))) {
            const qsizetype k = Siguiente(p, j + 1);
            if (k < p.size() && p[k].es(u"ADD")) {
                p.remove(i, k - i);
                --i;
            }
        }
    }
}

const QStringList kFuncionesDeTexto = {
    QStringLiteral("substring"), QStringLiteral("substr"), QStringLiteral("left"),
    QStringLiteral("right"),     QStringLiteral("upper"),  QStringLiteral("lower"),
    QStringLiteral("ltrim"),     QStringLiteral("rtrim"),  QStringLiteral("replace"),
    QStringLiteral("char"),      QStringLiteral("trim")};

bool EsFuncionDeTexto(const Piezas &p, qsizetype i)
{
    if (i < 0 || i >= p.size() || !p[i].es(T::Palabra))
        return false;
    for (const QString &f : kFuncionesDeTexto)
        if (FuncionEnPieza(p, i, f))
            return true;
    return false;
}

// A + with a text on either side joins texts: || (& in Access).
void UneTextos(Piezas &p, Motor motor)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (!p[i].es(u"+"))
            continue;
        qsizetype antes = i - 1;
        while (antes >= 0 && (p[antes].es(T::Espacio) || p[antes].es(T::Comentario)))
            --antes;
        bool texto = antes >= 0 && p[antes].es(T::Cadena);
        if (!texto && antes >= 0 && p[antes].es(u")")) {
            // The call that this parenthesis closes.
            int nivel = 0;
            qsizetype abre = antes;
            for (; abre >= 0; --abre) {
                if (p[abre].es(u")"))
                    ++nivel;
                else if (p[abre].es(u"(") && --nivel == 0)
                    break;
            }
            qsizetype funcion = abre - 1;
            while (funcion >= 0 && p[funcion].es(T::Espacio))
                --funcion;
            texto = EsFuncionDeTexto(p, funcion);
        }
        const qsizetype despues = Siguiente(p, i + 1);
        texto = texto || (despues < p.size() && (p[despues].es(T::Cadena) || EsFuncionDeTexto(p, despues)));
        if (texto)
            p[i].texto = motor == Motor::Access ? QStringLiteral("&") : QStringLiteral("||");
    }
}

// The dd/mm/yyyy text of a literal (optionally with a time) as a date; an
// empty text is day zero of SQL Server, 1900-01-01.
std::optional<QDateTime> FechaDeLiteral(const QString &literal)
{
    const QString texto = literal.mid(1, literal.size() - 2).trimmed();
    if (texto.isEmpty())
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    for (const char16_t *formato : {u"d/M/yyyy H:mm:ss", u"d/M/yyyy H:mm", u"d/M/yyyy"}) {
        const QDateTime fecha = QDateTime::fromString(texto, QString::fromUtf16(formato));
        if (fecha.isValid())
            return fecha;
    }
    return std::nullopt;
}

// CONVERT(datetime, x, 103): the day-month-year text as a date.
QString FechaDeTexto(const QString &x, Motor motor)
{
    const Piezas valor = Trocea(x);
    const auto fecha = valor.size() == 1 && valor[0].es(T::Cadena) ? FechaDeLiteral(valor[0].texto)
                                                                   : std::nullopt;
    if (fecha) {
        const QString iso = fecha->toString(u"yyyy-MM-dd HH:mm:ss");
        switch (motor) {
        case Motor::PostgreSQL:
            return QStringLiteral("TIMESTAMP '%1'").arg(iso);
        case Motor::Access: // Jet reads date literals month first
            return fecha->toString(fecha->time() == QTime(0, 0) ? u"'#'MM/dd/yyyy'#'"
                                                                : u"'#'MM/dd/yyyy HH:mm:ss'#'");
        default:
            return QStringLiteral("'%1'").arg(iso);
        }
    }
    // The value is named once, so that a bound parameter stays one parameter.
    // A time of day after the date ("dd/mm/yyyy hh:mi:ss") is kept.
    switch (motor) {
    case Motor::PostgreSQL:
        return QStringLiteral("(SELECT CASE WHEN v = '' THEN TIMESTAMP '1900-01-01' ELSE "
                              "to_timestamp(v, CASE WHEN strpos(v, ':') > 0 THEN 'DD/MM/YYYY HH24:MI:SS' "
                              "ELSE 'DD/MM/YYYY' END)::timestamp END "
                              "FROM (SELECT CAST(%1 AS text) AS v) AS k__fecha)")
            .arg(x);
    case Motor::Access:
        return QStringLiteral("DateSerial(Mid(%1,7,4), Mid(%1,4,2), Mid(%1,1,2))").arg(x);
    default:
        // Day and month of one or two digits, the four-digit year, then an
        // optional "hh:mm:ss". A text that is not such a date stays as it is,
        // so the date column's check refuses it as the other engines refuse
        // the conversion.
        return QStringLiteral(
                   "(SELECT CASE WHEN v = '' THEN '1900-01-01 00:00:00' "
                   "WHEN (d GLOB '[0-9]' OR d GLOB '[0-9][0-9]') AND (m GLOB '[0-9]' OR m GLOB '[0-9][0-9]') AND "
                   "y GLOB '[0-9][0-9][0-9][0-9]' AND date(f) = f AND (t = '' OR (length(t) = 8 AND time(t) = t)) "
                   "THEN f || ' ' || CASE WHEN t = '' THEN '00:00:00' ELSE t END ELSE v END "
                   "FROM (SELECT v, d, m, y, t, printf('%04d-%02d-%02d', y, m, d) AS f "
                   "FROM (SELECT v, substr(v, 1, p1 - 1) AS d, substr(v, p1 + 1, p2 - p1 - 1) AS m, "
                   "substr(v, p2 + 1, 4) AS y, trim(substr(v, p2 + 5)) AS t "
                   "FROM (SELECT v, p1, p1 + instr(substr(v, p1 + 1), '/') AS p2 "
                   "FROM (SELECT v, instr(v, '/') AS p1 FROM (SELECT ")
               + x + QStringLiteral(" AS v))))))");
    }
}

// On SQLite a bound value converted alone, CONVERT(datetime, ?, 103), stays
// a bare marker and its position among the markers goes to `enlazadas`: the
// program binds the text that the conversion gives (FechaConvertidaSqlite).
// The driver compiles a statement with markers again on every execution, and
// the conversion's subqueries cost most of that.
void ConvierteFechas(Piezas &p, Motor motor, QList<int> *enlazadas = nullptr)
{
    int marcas = 0; // the ? markers before piece i
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i].es(u"?")) {
            ++marcas;
            continue;
        }
        const auto llamada = LlamadaEn(p, i, u"convert");
        if (!llamada)
            continue;
        const qsizetype cierra = llamada->cierra;
        const QList<Piezas> args = Argumentos(p, llamada->abre, cierra);
        if (args.size() != 3 || !MismoNombre(Une(args[0]).trimmed(), u"datetime")
            || Une(args[2]).trimmed() != u"103")
            continue;
        const QString valor = Une(args[1]).trimmed();
        p.remove(i, cierra - i + 1);
        if (valor == u"?" && motor == Motor::SQLite && enlazadas) {
            enlazadas->append(marcas++);
            p.insert(i, {T::Simbolo, valor});
            continue;
        }
        for (const Pieza &pieza : args[1])
            marcas += pieza.es(u"?") ? 1 : 0;
        p.insert(i, {T::Palabra, FechaDeTexto(valor, motor)});
    }
}

// SQL Server's ISNUMERIC(x): 1 when x converts to any of its number types.
// Blanks around it are allowed. As money: an optional sign and currency
// sign ($) in either order, digits with thousands commas and at most one
// decimal point, none of them required ("+", "$", "." and "," alone give 1).
// As float: an optional sign, digits with an optional point, and an
// exponent (e or d) with digits. NULL and a text of blanks give 0. The
// value is named once, so that a bound parameter stays one parameter.
QString EsNumeroSqlServer(const QString &x, Motor motor)
{
    if (EsPostgres(motor))
        return QStringLiteral(
                   "COALESCE((SELECT v ~ '[^[:space:]]' AND v ~ '^[[:space:]]*(([-+]?[$]?|[$][-+])[0-9,]*([.][0-9]*)?"
                   "|[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)[eEdD][-+]?[0-9]+)[[:space:]]*$' "
                   "FROM (SELECT CAST(%1 AS text) AS v) AS k__numero), false)")
            .arg(x);
    // Without regular expressions: the text trimmed (t), the signs and
    // currency in front of it (p) and what follows them (r); the text
    // without its sign (f) split at its exponent into mantissa (m) and
    // exponent digits (e).
    return QStringLiteral(
               "COALESCE((SELECT t <> '' AND ((p = '' OR p GLOB '[+-]' OR p = '$' OR p GLOB '[+-]$' OR "
               "p GLOB '$[+-]') AND r NOT GLOB '*[^0-9.,]*' AND r NOT GLOB '*.*[.,]*' OR m GLOB '*[0-9]*' AND "
               "m NOT GLOB '*[^0-9.]*' AND m NOT GLOB '*.*.*' AND e <> '' AND e NOT GLOB '*[^0-9]*') "
               "FROM (SELECT t, p, r, substr(f, 1, x - 1) AS m, CASE WHEN x = 0 THEN '' WHEN substr(f, x + 1, 1) "
               "GLOB '[+-]' THEN substr(f, x + 2) ELSE substr(f, x + 1) END AS e "
               "FROM (SELECT t, p, r, f, instr(replace(lower(f), 'd', 'e'), 'e') AS x "
               "FROM (SELECT t, substr(t, 1, length(t) - length(ltrim(t, '+-$'))) AS p, ltrim(t, '+-$') AS r, "
               "CASE WHEN t GLOB '[+-]*' THEN substr(t, 2) ELSE t END AS f "
               "FROM (SELECT trim(CAST(%1 AS text), ' ' || char(9, 10, 11, 12, 13)) AS t))))), 0)")
        .arg(x);
}

// IsNumeric(x) = 1 (or = 0): whether x reads as a number to SQL Server.
void PruebaNumerica(Piezas &p, Motor motor)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        const auto llamada = LlamadaEn(p, i, u"IsNumeric");
        if (!llamada)
            continue;
        const qsizetype abre = llamada->abre;
        const qsizetype cierra = llamada->cierra;
        const qsizetype igual = Siguiente(p, cierra + 1);
        const qsizetype valor = igual < p.size() ? Siguiente(p, igual + 1) : p.size();
        if (valor >= p.size() || !p[igual].es(u"=")
            || (p[valor].texto != u"1" && p[valor].texto != u"0"))
            continue;
        if (motor == Motor::Access) {
            // Jet's true is -1.
            if (p[valor].texto == u"1") {
                p[igual].texto = QStringLiteral("<>");
                p[valor].texto = QStringLiteral("0");
            }
            continue;
        }
        const QString prueba = EsNumeroSqlServer(Texto(p, abre + 1, cierra), motor);
        const QString reemplazo = p[valor].texto == u"1" ? QStringLiteral("(%1)").arg(prueba)
                                                         : QStringLiteral("(NOT %1)").arg(prueba);
        p.remove(i, valor - i + 1);
        p.insert(i, {T::Palabra, reemplazo});
    }
}

// Functions with another name or form.
void RenombraFunciones(Piezas &p, Motor motor)
{
    using Nombre = std::pair<const char16_t *, const char16_t *>;
    static const Nombre sql[] = {{u"Substring", u"substr"}, {u"Len", u"length"}, {u"IsNull", u"COALESCE"}};
    static const Nombre access[] = {{u"Substring", u"Mid"}, {u"Char", u"Chr"}};
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (const auto llamada = LlamadaEn(p, i, u"getdate")) {
            p.remove(i, llamada->cierra - i + 1);
            p.insert(i, {T::Palabra, motor == Motor::PostgreSQL ? QStringLiteral("LOCALTIMESTAMP(0)")
                                     : motor == Motor::Access   ? QStringLiteral("Now()")
                                                                : QStringLiteral("datetime('now', 'localtime')")});
            continue;
        }
        for (const auto &[sqlServer, otro] : motor == Motor::Access ? std::span<const Nombre>(access)
                                                                     : std::span<const Nombre>(sql))
            if (FuncionEnPieza(p, i, sqlServer))
                p[i].texto = QString::fromUtf16(otro);
    }
}

// DELETE alias FROM ... in Access: DELETE alias.* FROM ...
void BorraAliasAccess(Piezas &p)
{
    const QList<qsizetype> s = Significativas(p);
    if (s.size() >= 3 && p[s[0]].es(u"DELETE") && p[s[1]].es(T::Palabra) && !p[s[1]].es(u"FROM")
        && p[s[2]].es(u"FROM"))
        p[s[1]].texto += QStringLiteral(".*");
}

// --------------------------------------------------------- statement shape

QString NombreSimple(const QString &nombre)
{
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return simple.match(nombre).hasMatch() ? nombre : u'"' + nombre + u'"';
}

// One table of a FROM list: how it is joined, its name, alias and condition.
struct ElementoFrom {
    QString union_; // "" first, "," or the join words
    QString tabla;
    QString alias;
    QString condicion;
};

const QStringList kPalabrasDeUnion = {
    QStringLiteral("INNER"), QStringLiteral("LEFT"),  QStringLiteral("RIGHT"), QStringLiteral("FULL"),
    QStringLiteral("CROSS"), QStringLiteral("OUTER"), QStringLiteral("JOIN"),  QStringLiteral("ON"),
    QStringLiteral("WHERE")};

bool EsPalabraDeUnion(const Pieza &pieza)
{
    for (const QString &palabra : kPalabrasDeUnion)
        if (pieza.es(palabra))
            return true;
    return false;
}

// The tables of a FROM list; nothing when it holds a derived table or a
// shape not known here.
std::optional<QList<ElementoFrom>> LeeFrom(const Piezas &p, qsizetype desde, qsizetype hasta)
{
    QList<ElementoFrom> elementos;
    QString union_;
    qsizetype i = Siguiente(p, desde);
    while (i < hasta) {
        if (!EsNombre(p[i]))
            return std::nullopt;
        ElementoFrom e;
        e.union_ = union_;
        e.tabla = p[i].nombre();
        i = Siguiente(p, i + 1);
        if (i < hasta && p[i].es(u"AS"))
            i = Siguiente(p, i + 1);
        if (i < hasta && EsNombre(p[i]) && !EsPalabraDeUnion(p[i])) {
            e.alias = p[i].nombre();
            i = Siguiente(p, i + 1);
        }
        if (i < hasta && p[i].es(u"ON")) {
            const qsizetype inicio = i + 1;
            int nivel = 0;
            for (i = inicio; i < hasta; ++i) {
                if (p[i].es(u"("))
                    ++nivel;
                else if (p[i].es(u")"))
                    --nivel;
                else if (nivel == 0 && (p[i].es(u",") || (EsPalabraDeUnion(p[i]) && !p[i].es(u"ON"))))
                    break;
            }
            e.condicion = Texto(p, inicio, i);
        }
        elementos << e;
        if (i >= hasta)
            break;
        if (p[i].es(u",")) {
            union_ = QStringLiteral(",");
            i = Siguiente(p, i + 1);
            continue;
        }
        QStringList palabras;
        while (i < hasta && EsPalabraDeUnion(p[i]) && !p[i].es(u"ON")) {
            palabras << p[i].texto.toUpper();
            const bool fin = p[i].es(u"JOIN");
            i = Siguiente(p, i + 1);
            if (fin)
                break;
        }
        if (palabras.isEmpty() || palabras.back() != u"JOIN")
            return std::nullopt;
        union_ = palabras.join(u' ');
    }
    return elementos;
}

// The element of the FROM list that a statement's target names: by alias,
// else by table name.
qsizetype Objetivo(const QList<ElementoFrom> &elementos, const QString &nombre)
{
    for (qsizetype i = 0; i < elementos.size(); ++i)
        if (MismoNombre(elementos[i].alias, nombre))
            return i;
    for (qsizetype i = 0; i < elementos.size(); ++i)
        if (MismoNombre(elementos[i].tabla, nombre))
            return i;
    return -1;
}

QString IdentificadorDeFila(Motor motor)
{
    return EsPostgres(motor) ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

// UPDATE x SET ... FROM ... [WHERE ...]: the target named once. Inner joins
// become a plain FROM list with their conditions in the WHERE clause; with
// outer joins the target's rows are picked by row identity from the joined
// selection.
std::optional<QString> ActualizaConUnion(const Piezas &p, const QList<qsizetype> &s, Motor motor)
{
    if (s.size() < 4 || !p[s[0]].es(u"UPDATE") || !EsNombre(p[s[1]]) || !p[s[2]].es(u"SET"))
        return std::nullopt;
    const qsizetype desde = PalabraClave(p, s[2], u"FROM");
    if (desde >= p.size())
        return std::nullopt;
    const qsizetype donde = PalabraClave(p, desde, u"WHERE");
    const auto elementos = LeeFrom(p, desde + 1, donde);
    if (!elementos)
        return std::nullopt;
    const qsizetype objetivo = Objetivo(*elementos, p[s[1]].nombre());
    if (objetivo < 0)
        return std::nullopt;
    const ElementoFrom &meta = (*elementos)[objetivo];

    QStringList asignaciones;
    for (QString asignacion : PartesEnRango(p, s[2] + 1, desde)) {
        static const QRegularExpression calificada(QStringLiteral(R"(^\s*[\w\[\]]+\s*\.\s*)"));
        asignaciones << asignacion.remove(calificada);
    }
    const QString filtro = donde < p.size() ? Texto(p, donde + 1, p.size()) : QString();

    const QString cabeza = QStringLiteral("UPDATE ") + meta.tabla
                           + (meta.alias.isEmpty() ? QString() : QStringLiteral(" AS ") + meta.alias)
                           + QStringLiteral(" SET ") + asignaciones.join(QStringLiteral(", "));
    const bool soloInternas = std::all_of(elementos->begin(), elementos->end(), [](const ElementoFrom &e) {
        return e.union_.isEmpty() || e.union_ == u"," || e.union_ == u"JOIN" || e.union_ == u"INNER JOIN";
    });
    if (!soloInternas) {
        // The target keeps its alias, so the assignments read it as before;
        // the rows to change are those that the joined selection finds.
        const QString fila = IdentificadorDeFila(motor);
        const QString nombre = meta.alias.isEmpty() ? meta.tabla : meta.alias;
        return cabeza
               + QStringLiteral(" WHERE %1.%2 IN (SELECT %1.%2 FROM %3%4)")
                     .arg(nombre, fila, Texto(p, desde + 1, donde),
                          filtro.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filtro);
    }
    QStringList otras;
    QStringList condiciones;
    for (qsizetype i = 0; i < elementos->size(); ++i) {
        const ElementoFrom &e = (*elementos)[i];
        if (!e.condicion.isEmpty())
            condiciones << u'(' + e.condicion + u')';
        if (i != objetivo)
            otras << (e.alias.isEmpty() ? e.tabla : e.tabla + QStringLiteral(" AS ") + e.alias);
    }
    if (!filtro.isEmpty())
        condiciones << u'(' + filtro + u')';
    return cabeza + (otras.isEmpty() ? QString() : QStringLiteral(" FROM ") + otras.join(QStringLiteral(", ")))
           + (condiciones.isEmpty() ? QString()
                                    : QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND ")));
}

// DELETE x FROM ... [WHERE ...]: the rows of the target that the join finds.
std::optional<QString> BorraConUnion(const Piezas &p, const QList<qsizetype> &s, Motor motor)
{
    if (s.size() < 4 || !p[s[0]].es(u"DELETE") || !EsNombre(p[s[1]]) || p[s[1]].es(u"FROM")
        || !p[s[2]].es(u"FROM"))
        return std::nullopt;
    const qsizetype donde = PalabraClave(p, s[2], u"WHERE");
    const auto elementos = LeeFrom(p, s[2] + 1, donde);
    if (!elementos)
        return std::nullopt;
    const qsizetype objetivo = Objetivo(*elementos, p[s[1]].nombre());
    if (objetivo < 0)
        return std::nullopt;
    const ElementoFrom &meta = (*elementos)[objetivo];
    const QString fila = IdentificadorDeFila(motor);
    return QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %3.%2 FROM %4)")
        .arg(meta.tabla, fila, meta.alias.isEmpty() ? meta.tabla : meta.alias,
             Texto(p, s[2] + 1, p.size()));
}

// SELECT [TOP n] ... [INTO t] FROM ...
std::optional<QString> Seleccion(const Piezas &p, const QList<qsizetype> &s)
{
    if (s.size() < 2 || !p[s[0]].es(u"SELECT"))
        return std::nullopt;
    Piezas q = p;
    QString limite;
    if (s.size() > 3 && q[s[1]].es(u"TOP") && q[s[2]].es(T::Numero)) {
        limite = QStringLiteral(" LIMIT ") + q[s[2]].texto;
        q.remove(s[1], Siguiente(q, s[2] + 1) - s[1]);
    }
    const qsizetype into = PalabraClave(q, s[0], u"INTO");
    QString prefijo;
    if (into < q.size()) {
        const qsizetype nombre = Siguiente(q, into + 1);
        if (nombre >= q.size() || !EsNombre(q[nombre]))
            return std::nullopt;
        prefijo = QStringLiteral("CREATE TABLE ") + q[nombre].texto + QStringLiteral(" AS ");
        q.remove(into, Siguiente(q, nombre + 1) - into);
    }
    if (limite.isEmpty() && prefijo.isEmpty())
        return std::nullopt;
    QString texto = Une(q);
    while (texto.endsWith(u' ') || texto.endsWith(u';'))
        texto.chop(1);
    return prefijo + texto + limite;
}

// DROP INDEX t.i, DROP INDEX i ON t, CREATE [UNIQUE] INDEX i ON t (...).
std::optional<QString> Indice(const Piezas &p, const QList<qsizetype> &s)
{
    if (s.size() >= 5 && p[s[0]].es(u"DROP") && p[s[1]].es(u"INDEX")) {
        if (EsNombre(p[s[2]]) && p[s[3]].es(u".") && EsNombre(p[s[4]]))
            return QStringLiteral("DROP INDEX ") + NombreIndice(p[s[2]].nombre(), p[s[4]].nombre());
        if (EsNombre(p[s[2]]) && p[s[3]].es(u"ON") && EsNombre(p[s[4]]))
            return QStringLiteral("DROP INDEX ") + NombreIndice(p[s[4]].nombre(), p[s[2]].nombre());
        return std::nullopt;
    }
    if (s.size() < 5 || !p[s[0]].es(u"CREATE"))
        return std::nullopt;
    const qsizetype k = p[s[1]].es(u"UNIQUE") ? 2 : 1;
    if (s.size() < k + 4 || !p[s[k]].es(u"INDEX") || !EsNombre(p[s[k + 1]]) || !p[s[k + 2]].es(u"ON")
        || !EsNombre(p[s[k + 3]]))
        return std::nullopt;
    return Texto(p, 0, s[k + 1]) + u' ' + NombreIndice(p[s[k + 3]].nombre(), p[s[k + 1]].nombre())
           + QStringLiteral(" ON ") + p[s[k + 3]].texto + u' ' + Texto(p, s[k + 3] + 1, p.size());
}

// ASC and DESC inside a key's column list.
QString SinOrdenEnLlaves(const QString &texto)
{
    Piezas q = Trocea(texto);
    for (qsizetype i = 0; i < q.size(); ++i) {
        if (!(q[i].es(u"KEY") || q[i].es(u"UNIQUE")))
            continue;
        const qsizetype abre = Siguiente(q, i + 1);
        if (abre >= q.size() || !q[abre].es(u"("))
            continue;
        const qsizetype cierra = Cierre(q, abre);
        for (qsizetype j = cierra - 1; j > abre; --j)
            if (q[j].es(u"ASC") || q[j].es(u"DESC"))
                q.remove(j);
    }
    return Une(q);
}

const QStringList kTiposNoTexto = {
    QStringLiteral("int"),     QStringLiteral("integer"), QStringLiteral("smallint"),
    QStringLiteral("bigint"),  QStringLiteral("tinyint"), QStringLiteral("numeric"),
    QStringLiteral("decimal"), QStringLiteral("float"),   QStringLiteral("real"),
    QStringLiteral("double"),  QStringLiteral("short"),   QStringLiteral("single"),
    QStringLiteral("money"),   QStringLiteral("bit"),     QStringLiteral("datetime"),
    QStringLiteral("smalldatetime")};

// ALTER TABLE t ALTER COLUMN | ADD CONSTRAINT | DROP CONSTRAINT | CHECK CONSTRAINT.
std::optional<Traduccion> AlteraTabla(const Piezas &p, const QList<qsizetype> &s, Motor motor)
{
    if (s.size() < 6 || !p[s[0]].es(u"ALTER") || !p[s[1]].es(u"TABLE") || !EsNombre(p[s[2]]))
        return std::nullopt;
    Traduccion t;
    t.esDefinicion = true;
    t.tabla = p[s[2]].nombre();
    const QString tabla = p[s[2]].texto;
    const Pieza &verbo = p[s[3]];
    const Pieza &objeto = p[s[4]];
    const QString resto = Texto(p, s[5], p.size());

    if (verbo.es(u"ALTER") && objeto.es(u"COLUMN")) {
        // The new type, and whether NULL is allowed: SQL Server allows it
        // unless NOT NULL is said.
        Piezas tipo = Trocea(Texto(p, s[5], p.size()));
        const QString columna = tipo.takeFirst().texto;
        bool noNulo = false;
        const QList<qsizetype> st = Significativas(tipo);
        qsizetype fin = tipo.size();
        if (st.size() >= 2 && tipo[st[st.size() - 2]].es(u"NOT") && tipo[st.back()].es(u"NULL")) {
            noNulo = true;
            fin = st[st.size() - 2];
        } else if (!st.isEmpty() && tipo[st.back()].es(u"NULL")) {
            fin = st.back();
        }
        const QString nuevoTipo = Texto(tipo, 0, fin);
        t.nombre = Trocea(columna).first().nombre();
        if (!EsPostgres(motor)) {
            t.forma = Traduccion::Forma::AlteraColumna;
            t.definicion = nuevoTipo + (noNulo ? QStringLiteral(" NOT NULL") : QString());
            t.texto = Une(p).trimmed();
            return t;
        }
        const QString baseTipo = Trocea(nuevoTipo).value(Siguiente(Trocea(nuevoTipo), 0)).nombre();
        const bool conversion = kTiposNoTexto.contains(baseTipo, Qt::CaseInsensitive);
        t.texto = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3%4, ALTER COLUMN %2 %5")
                      .arg(tabla, columna, nuevoTipo,
                           conversion ? QStringLiteral(" USING CAST(CAST(%1 AS text) AS %2)")
                                            .arg(columna, nuevoTipo)
                                      : QString(),
                           noNulo ? QStringLiteral("SET NOT NULL") : QStringLiteral("DROP NOT NULL"));
        return t;
    }
    if (!objeto.es(u"CONSTRAINT")) {
        t.texto = Une(p);
        return t;
    }
    const QString restriccion = Trocea(resto).value(0).nombre();
    t.nombre = restriccion;
    if (verbo.es(u"ADD")) {
        const QString definicion = SinOrdenEnLlaves(Texto(p, s[4], p.size()));
        if (EsPostgres(motor)) {
            // SQL Server adds several constraints after one ADD.
            t.texto = QStringLiteral("ALTER TABLE %1 ADD %2")
                          .arg(tabla, PartesPorComas(definicion).join(QStringLiteral(", ADD ")));
        } else {
            t.forma = Traduccion::Forma::AgregaRestriccion;
            t.definicion = definicion;
            t.texto = Une(p).trimmed();
        }
        return t;
    }
    if (verbo.es(u"DROP")) {
        if (EsPostgres(motor))
            t.texto = Une(p);
        else {
            t.forma = Traduccion::Forma::QuitaRestriccion;
            t.texto = Une(p).trimmed();
        }
        return t;
    }
    if (verbo.es(u"CHECK")) {
        if (EsPostgres(motor))
            t.texto = QStringLiteral("ALTER TABLE %1 VALIDATE CONSTRAINT %2").arg(tabla, Trocea(resto).value(0).texto);
        else {
            t.forma = Traduccion::Forma::VerificaRestriccion;
            t.texto = Une(p).trimmed();
        }
        return t;
    }
    return std::nullopt;
}

// --------------------------------------------------------- names and types

const std::pair<const char16_t *, const char16_t *> kTiposPostgres[] = {
    {u"nvarchar", u"varchar"},       {u"nchar", u"char"},
    {u"ntext", u"text"},             {u"datetime", u"timestamp"},
    {u"smalldatetime", u"timestamp"}, {u"bit", u"smallint"},
    {u"tinyint", u"smallint"},       {u"double", u"double precision"},
    {u"float", u"double precision"}, {u"short", u"smallint"},
    {u"single", u"real"},            {u"image", u"bytea"},
    {u"money", u"numeric(19,4)"}};

const QStringList kTiposEntreCorchetes = {
    QStringLiteral("int"),      QStringLiteral("nvarchar"), QStringLiteral("varchar"),
    QStringLiteral("char"),     QStringLiteral("nchar"),    QStringLiteral("datetime"),
    QStringLiteral("numeric"),  QStringLiteral("decimal"),  QStringLiteral("bit"),
    QStringLiteral("smallint"), QStringLiteral("tinyint"),  QStringLiteral("bigint"),
    QStringLiteral("float"),    QStringLiteral("real"),     QStringLiteral("money"),
    QStringLiteral("text"),     QStringLiteral("ntext"),    QStringLiteral("image")};

// [names] in the engine's quoting (PostgreSQL folds names to small letters,
// so quoted names are written that way too); type names of SQL Server and
// Access in PostgreSQL's words, in schema statements.
QString NombresYTipos(const QString &sql, Motor motor, bool esDefinicion)
{
    Piezas p = Trocea(sql);
    for (qsizetype i = 0; i < p.size(); ++i) {
        Pieza &pieza = p[i];
        if (pieza.es(T::Corchetes)) {
            const QString nombre = pieza.nombre();
            if (kTiposEntreCorchetes.contains(nombre, Qt::CaseInsensitive))
                pieza = {T::Palabra, nombre};
            else
                pieza.texto = u'"' + (EsPostgres(motor) ? nombre.toLower() : nombre) + u'"';
        }
        if (!EsPostgres(motor) || !esDefinicion || !pieza.es(T::Palabra))
            continue;
        // A name followed by a period is a table or alias, not a type.
        const qsizetype siguiente = Siguiente(p, i + 1);
        if (siguiente < p.size() && p[siguiente].es(u"."))
            continue;
        for (const auto &[sqlServer, postgres] : kTiposPostgres)
            if (pieza.es(sqlServer))
                pieza.texto = QString::fromUtf16(postgres);
    }
    return Une(p);
}

// ------------------------------------------- declared widths and types on SQLite

// What a declared type lets into a column beyond NULL. SQLite stores any
// value in any column, after trying the column's affinity on it (a text
// that reads as a number becomes that number); the checks below refuse what
// is left over, as SQL Server and PostgreSQL refuse it.
enum class Contenido { Cualquiera, Entero, Numero, Fecha };

const std::pair<const char16_t *, Contenido> kContenidos[] = {
    {u"int", Contenido::Entero},         {u"integer", Contenido::Entero},     {u"smallint", Contenido::Entero},
    {u"tinyint", Contenido::Entero},     {u"bigint", Contenido::Entero},      {u"bit", Contenido::Entero},
    {u"short", Contenido::Entero},       {u"decimal", Contenido::Numero},     {u"numeric", Contenido::Numero},
    {u"float", Contenido::Numero},       {u"real", Contenido::Numero},        {u"double", Contenido::Numero},
    {u"single", Contenido::Numero},      {u"money", Contenido::Numero},       {u"smallmoney", Contenido::Numero},
    {u"datetime", Contenido::Fecha},     {u"smalldatetime", Contenido::Fecha}, {u"date", Contenido::Fecha},
    {u"datetime2", Contenido::Fecha}};

const QStringList kTiposConAncho = {QStringLiteral("char"), QStringLiteral("nchar"), QStringLiteral("varchar"),
                                    QStringLiteral("nvarchar")};

Contenido ContenidoDe(const QString &tipo)
{
    for (const auto &[nombre, contenido] : kContenidos)
        if (MismoNombre(tipo, nombre))
            return contenido;
    return Contenido::Cualquiera;
}

bool EmpiezaRestriccionDeTabla(const Pieza &p)
{
    return p.es(u"CONSTRAINT") || p.es(u"PRIMARY") || p.es(u"FOREIGN") || p.es(u"UNIQUE") || p.es(u"CHECK");
}

// The check of a kind of value on the column `c` as written. Each is one
// comparison or a list of two, so that SQLite checks a row without building
// a temporary table for the list. Dates are kept as the text that the
// dialect writes for them ('yyyy-MM-dd HH:mm:ss'; rows bound by an earlier
// version carry a T or milliseconds): the whole text must read as a date
// and time whose day exists (date() with a modifier carries 30 February
// over into March, so the day read back differs). The pattern comes first,
// so that a word such as 'now' never reaches date(), which SQLite forbids
// in a check.
QString VerificacionDeContenido(Contenido contenido, const QString &c)
{
    switch (contenido) {
    case Contenido::Entero:
        return QStringLiteral("typeof(%1) IN ('integer', 'null')").arg(c);
    case Contenido::Numero:
        return QStringLiteral("typeof(%1) NOT IN ('text', 'blob')").arg(c);
    case Contenido::Fecha:
        return QStringLiteral("%1 IS NULL OR (%1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND "
                              "COALESCE(date(%1, '+0 days') = substr(%1, 1, 10), 0))")
            .arg(c);
    case Contenido::Cualquiera:
        break;
    }
    return {};
}

// The check of the range of a numeric column. A text passes it (adding 0
// or rounding makes it a number), so that the check of the kind alone
// refuses a value that is not a number, whatever order SQLite checks in.
QString VerificacionDeRango(const RangoNumerico &rango, const QString &c)
{
    if (rango.entero)
        return QStringLiteral("%1 + 0 BETWEEN %2 AND %3").arg(c).arg(rango.minimo).arg(rango.maximo);
    return QStringLiteral("abs(round(%1, %2)) < 1e%3").arg(c).arg(rango.escala).arg(rango.digitos);
}

// The precision and scale written after a type at `abre` ("(p)" or
// "(p, s)"); zeros when there are none.
std::pair<int, int> PrecisionYEscala(const Piezas &p, const QList<qsizetype> &s, qsizetype abre)
{
    if (abre + 1 >= s.size() || !p[s[abre]].es(u"(") || !p[s[abre + 1]].es(T::Numero))
        return {0, 0};
    const int precision = p[s[abre + 1]].texto.toInt();
    if (abre + 3 < s.size() && p[s[abre + 2]].es(u",") && p[s[abre + 3]].es(T::Numero))
        return {precision, p[s[abre + 3]].texto.toInt()};
    return {precision, 0};
}

// One column definition ("name type[(n[, m])] ...") with its checks after
// its last piece; other elements of a table unchanged.
Piezas ColumnaConVerificaciones(Piezas p)
{
    const QList<qsizetype> s = Significativas(p);
    if (s.size() < 2 || !EsNombre(p[s[0]]) || !EsNombre(p[s[1]]) || EmpiezaRestriccionDeTabla(p[s[0]]))
        return p;
    const QString columna = p[s[0]].texto;
    const QString nombre = p[s[0]].nombre();
    const QString tipo = p[s[1]].nombre();
    QString verificacion;
    if (kTiposConAncho.contains(tipo, Qt::CaseInsensitive)) {
        if (s.size() > 3 && p[s[2]].es(u"(") && p[s[3]].es(T::Numero))
            verificacion = QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                               .arg(NombreSimple(QStringLiteral("kelvora_ancho_") + nombre), columna,
                                    p[s[3]].texto);
    } else if (const Contenido contenido = ContenidoDe(tipo); contenido != Contenido::Cualquiera) {
        verificacion = QStringLiteral(" CONSTRAINT %1 CHECK (%2)")
                           .arg(NombreSimple(QStringLiteral("kelvora_tipo_") + nombre),
                                VerificacionDeContenido(contenido, columna));
        const auto [precision, escala] = PrecisionYEscala(p, s, 2);
        if (const auto rango = RangoDeTipo(tipo, precision, escala))
            verificacion += QStringLiteral(" CONSTRAINT %1 CHECK (%2)")
                                .arg(NombreSimple(QStringLiteral("kelvora_rango_") + nombre),
                                     VerificacionDeRango(*rango, columna));
    }
    if (!verificacion.isEmpty())
        p.insert(s.back() + 1, {T::Palabra, verificacion});
    return p;
}

// A column definition of a SQLite table with its check of the kind of value
// rewritten in the form above; the rest as it was.
Piezas VerificacionVigente(Piezas p)
{
    const QList<qsizetype> s = Significativas(p);
    if (s.size() < 2 || !EsNombre(p[s[0]]) || !EsNombre(p[s[1]]) || EmpiezaRestriccionDeTabla(p[s[0]]))
        return p;
    const Contenido contenido = ContenidoDe(p[s[1]].nombre());
    if (contenido == Contenido::Cualquiera)
        return p;
    for (qsizetype k = 0; k + 3 < s.size(); ++k) {
        if (!p[s[k]].es(u"CONSTRAINT") || !p[s[k + 1]].nombre().startsWith(u"kelvora_tipo_")
            || !p[s[k + 2]].es(u"CHECK") || !p[s[k + 3]].es(u"("))
            continue;
        const qsizetype abre = s[k + 3];
        const qsizetype cierra = Cierre(p, abre);
        if (cierra < 0)
            break;
        p.remove(abre + 1, cierra - abre - 1);
        p.insert(abre + 1, {T::Palabra, VerificacionDeContenido(contenido, p[s[0]].texto)});
        break;
    }
    return p;
}

// The pieces with the definitions after `abre` and before `cierra`, split
// at top-level commas, each with its checks.
Piezas ListaConVerificaciones(const Piezas &p, qsizetype abre, qsizetype cierra)
{
    Piezas q = p.mid(0, abre + 1);
    const QList<Piezas> elementos = Argumentos(p, abre, cierra);
    for (qsizetype i = 0; i < elementos.size(); ++i) {
        if (i > 0)
            q.append({T::Simbolo, QStringLiteral(",")});
        q.append(ColumnaConVerificaciones(elementos[i]));
    }
    q.append(p.mid(cierra));
    return q;
}

// CREATE TABLE t (...) and ALTER TABLE t ADD column, in SQLite's words,
// with the checks of their columns. A table made by CREATE TABLE ... AS
// takes none.
QString ConVerificaciones(const QString &sql)
{
    const Piezas p = Trocea(sql);
    const QList<qsizetype> s = Significativas(p);
    if (s.size() > 4 && p[s[0]].es(u"CREATE") && p[s[1]].es(u"TABLE") && EsNombre(p[s[2]]) && p[s[3]].es(u"(")) {
        const qsizetype cierra = Cierre(p, s[3]);
        return cierra < 0 ? sql : Une(ListaConVerificaciones(p, s[3], cierra));
    }
    if (s.size() > 4 && p[s[0]].es(u"ALTER") && p[s[1]].es(u"TABLE") && EsNombre(p[s[2]]) && p[s[3]].es(u"ADD")
        && !p[s[4]].es(u"CONSTRAINT"))
        return Une(ListaConVerificaciones(p, p[s[4]].es(u"COLUMN") ? s[4] : s[3], p.size()));
    return sql;
}

} // namespace

QString ColumnaConVerificacionesSqlite(const QString &columna)
{
    return Une(ColumnaConVerificaciones(Trocea(columna)));
}

QString ColumnaConVerificacionVigenteSqlite(const QString &columna)
{
    return Une(VerificacionVigente(Trocea(columna)));
}

QString NombreIndice(const QString &tabla, const QString &indice)
{
    return NombreSimple((tabla + QStringLiteral("__") + indice).toLower());
}

namespace {

// The rewrites that every target dialect shares, each in its own words.
Piezas PiezasReescritas(const QString &sql, Motor motor, QList<int> *fechasEnlazadas = nullptr)
{
    Piezas p = Trocea(sql);
    QuitaPropietario(p);
    UneTextos(p, motor);
    ConvierteFechas(p, motor, fechasEnlazadas);
    PruebaNumerica(p, motor);
    RenombraFunciones(p, motor);
    return p;
}

} // namespace

QString TraduceSqlAccess(const QString &sql)
{
    Piezas p = PiezasReescritas(sql, Motor::Access);
    BorraAliasAccess(p);
    return Une(p);
}

Traduccion TraduceSql(const QString &sql, Motor motor)
{
    Traduccion t;
    if (motor != Motor::SQLite && motor != Motor::PostgreSQL) {
        t.texto = sql;
        return t;
    }
    QList<int> fechasEnlazadas;
    Piezas p = PiezasReescritas(sql, motor, &fechasEnlazadas);
    QuitaClausulasDeAlmacenamiento(p);

    const QList<qsizetype> s = Significativas(p);
    const auto es = [&](qsizetype i, QStringView palabra) { return s.size() > i && p[s[i]].es(palabra); };
    t.esDefinicion = es(0, u"CREATE") || es(0, u"ALTER") || es(0, u"DROP");
    t.fechasEnlazadas = fechasEnlazadas;

    std::optional<QString> texto;
    if (auto alteracion = AlteraTabla(p, s, motor)) {
        t = *alteracion;
        t.fechasEnlazadas = fechasEnlazadas;
        if (t.forma != Traduccion::Forma::Texto)
            return t;
        texto = t.texto;
    } else if (es(0, u"TRUNCATE") && es(1, u"TABLE") && motor == Motor::SQLite) {
        texto = QStringLiteral("DELETE FROM ") + Texto(p, s[2], p.size());
    } else if (!(texto = Seleccion(p, s)) && !(texto = Indice(p, s))
               && !(texto = ActualizaConUnion(p, s, motor))) {
        texto = BorraConUnion(p, s, motor);
    }
    t.esDefinicion = t.esDefinicion || (texto && texto->startsWith(u"CREATE TABLE"));
    const QString resultado = texto.value_or(Une(p));
    t.texto = NombresYTipos(t.esDefinicion ? SinOrdenEnLlaves(resultado) : resultado, motor,
                            t.esDefinicion);
    if (motor == Motor::SQLite && t.esDefinicion)
        t.texto = ConVerificaciones(t.texto);
    return t;
}

} // namespace kelvora
