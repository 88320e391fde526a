#pragma once

#include <QStringList>
#include <QTextStream>

namespace kelvora {

// Checks the data files of the table keys, in the order given, without the
// database, and writes what it found on `salida`: a line for each file, a
// line for each problem (the first few of each kind), a summary. 0 when
// every file is fit, 1 when a file is missing or a problem was found.
int RevisaClaves(QTextStream &salida, const QString &carpetaAplicacion, const QStringList &claves);

} // namespace kelvora
