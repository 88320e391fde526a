#include "db/Conversiones.h"

#include "comun/Caracteres.h"
#include "db/Error.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <sql.h>
#include <sqlext.h>

namespace kelvora {

std::optional<QDateTime> FechaDiaMesAno(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    static const QRegularExpression dma(
        QStringLiteral(R"(^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})(?:(\d{2})(\d{2})|-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?)$)"));
    if (const auto m = dma.match(t); m.hasMatch()) {
        const QDate fecha(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (fecha.isValid() && hora.isValid())
            return QDateTime(fecha, hora);
        return std::nullopt;
    }
    if (const auto m = iso.match(t); m.hasMatch()) {
        const bool compacta = !m.captured(2).isEmpty();
        const QDate fecha(m.captured(1).toInt(), m.captured(compacta ? 2 : 4).toInt(),
                          m.captured(compacta ? 3 : 5).toInt());
        const QTime hora(m.captured(6).toInt(), m.captured(7).toInt(), m.captured(8).toInt());
        if (fecha.isValid() && hora.isValid())
            return QDateTime(fecha, hora);
    }
    return std::nullopt;
}

namespace {

bool SoloDigitos(const QString &t, qsizetype minimo, qsizetype maximo)
{
    return t.size() >= minimo && t.size() <= maximo
           && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// SQLite's time(t) = t for a text of eight characters: "hh:mm:ss", the hour
// up to 24, minutes and seconds up to 59.
bool HoraDeSqlite(const QString &t)
{
    if (t.size() != 8 || t[2] != u':' || t[5] != u':')
        return false;
    const QString h = t.left(2), m = t.mid(3, 2), s = t.mid(6, 2);
    return SoloDigitos(h, 2, 2) && SoloDigitos(m, 2, 2) && SoloDigitos(s, 2, 2) && h.toInt() <= 24
           && m.toInt() <= 59 && s.toInt() <= 59;
}

} // namespace

// The steps of the SQL form (TraductorSql's FechaDeTexto), one by one: the
// day before the first '/', the month up to the next, four characters of
// year, the rest trimmed as the time. SQLite's date() gives back any day
// from 01 to 31 of a month from 01 to 12 unchanged.
QVariant FechaConvertidaSqlite(const QVariant &valor)
{
    if (valor.isNull() || valor.typeId() != QMetaType::QString)
        return valor;
    const QString v = valor.toString();
    if (v.isEmpty())
        return QStringLiteral("1900-01-01 00:00:00");
    const qsizetype p1 = v.indexOf(u'/');
    const qsizetype p2 = p1 < 0 ? -1 : v.indexOf(u'/', p1 + 1);
    if (p2 < 0)
        return valor;
    const QString d = v.left(p1), m = v.mid(p1 + 1, p2 - p1 - 1), y = v.mid(p2 + 1, 4);
    const QString t = SinBlancos(v.mid(p2 + 5));
    if (!SoloDigitos(d, 1, 2) || !SoloDigitos(m, 1, 2) || !SoloDigitos(y, 4, 4))
        return valor;
    const int dia = d.toInt(), mes = m.toInt();
    if (dia < 1 || dia > 31 || mes < 1 || mes > 12 || (!t.isEmpty() && !HoraDeSqlite(t)))
        return valor;
    return QStringLiteral("%1-%2-%3 %4")
        .arg(y)
        .arg(mes, 2, 10, QLatin1Char('0'))
        .arg(dia, 2, 10, QLatin1Char('0'))
        .arg(t.isEmpty() ? QStringLiteral("00:00:00") : t);
}

namespace {

[[noreturn]] void NoConvierte(const QVariant &valor, const char *tipo, const QString &columna)
{
    throw Error(numero::ConversionFallida, QStringLiteral("No se pudo convertir el valor '%1' a %2 en la columna %3")
                                               .arg(valor.toString(), QString::fromUtf8(tipo), columna));
}

} // namespace

QVariant ValorParaColumna(const QVariant &valor, short tipoSql, const QString &columna)
{
    if (valor.isNull() || valor.typeId() != QMetaType::QString)
        return valor;
    const QString texto = valor.toString().trimmed();
    switch (tipoSql) {
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
    case SQL_TIMESTAMP:
        if (const auto fecha = FechaDiaMesAno(texto))
            return *fecha;
        NoConvierte(valor, "fecha", columna);
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_BIT: {
        if (texto.isEmpty())
            return qint64(0);
        bool entero = false;
        const qint64 n = texto.toLongLong(&entero);
        if (!entero)
            NoConvierte(valor, "número entero", columna);
        return n;
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        // SQL Server turns '' into 0 for float and real, not for decimal.
        if (texto.isEmpty() && (tipoSql == SQL_DECIMAL || tipoSql == SQL_NUMERIC))
            NoConvierte(valor, "número", columna);
        if (texto.isEmpty())
            return 0.0;
        bool real = false;
        const double d = texto.toDouble(&real);
        if (!real || !std::isfinite(d))
            NoConvierte(valor, "número", columna);
        return d;
    }
    default:
        return valor;
    }
}

} // namespace kelvora
