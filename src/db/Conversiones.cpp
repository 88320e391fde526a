#include "db/Conversiones.h"

#include "db/Error.h"

#include <QRegularExpression>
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
