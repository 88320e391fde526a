#pragma once

#include "comun/InformeEjecucion.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace kelvora {

// The report's table as texts, for the desktop window and the CSV file: the
// column titles, then one row per task and the total (state empty, key
// "Total").
QStringList TitulosDeInforme();
QList<QStringList> FilasDeInforme(const InformeEjecucion &informe);

// The report's table as CSV for a spreadsheet: UTF-8 with its mark, ";"
// between fields and a decimal comma, as spreadsheets in Spanish read it.
QByteArray CsvDeInforme(const InformeEjecucion &informe);

} // namespace kelvora
