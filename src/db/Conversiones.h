#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace kelvora {

// A date as SQL Server reads text for a Colombian installation
// (day/month/year): "31/12/2020", "1/2/2020 14:05", "31-12-2020", the
// unambiguous "20201231" and "2020-12-31T14:05:00". A blank text is
// 1900-01-01, as SQL Server converts ''. Nothing for anything else.
std::optional<QDateTime> FechaDiaMesAno(const QString &texto);

// What SQLite's form of CONVERT(datetime, x, 103) gives for a bound x, so
// that the value can be bound ready converted: an empty text is
// '1900-01-01 00:00:00'; "d/m/yyyy", with one or two digits for day and
// month and an optional "hh:mm:ss" after the year, is 'yyyy-mm-dd hh:mm:ss'
// when SQLite's date() and time() give the parts back unchanged; anything
// else, NULL and values that are not text are left as they are, for the
// column's check to refuse as it refuses them after the SQL conversion.
QVariant FechaConvertidaSqlite(const QVariant &valor);

// A value assigned to a column of the given ODBC type, converted as SQL
// Server converts it: day/month/year text into dates, numeric text into
// numbers, a blank text into 0 for integer and floating columns. Text that
// does not convert fails with 0x80040E07.
QVariant ValorParaColumna(const QVariant &valor, short tipoSql, const QString &columna);

} // namespace kelvora
