#pragma once

#include "comun/InformeEjecucion.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace kelvora {

// The report's table as texts, for the desktop window and the CSV file: the
// column titles, then one row per task and the total (state empty, key
// "Total"). Its seconds are the work's: the time a question waited for the
// person is left out.
QStringList TitulosDeInforme();
QList<QStringList> FilasDeInforme(const InformeEjecucion &informe);

// The report's table as CSV for a spreadsheet: UTF-8 with its mark, ";"
// between fields and a decimal comma, as spreadsheets in Spanish read it.
QByteArray CsvDeInforme(const InformeEjecucion &informe);
// The problems kept of each task (the first lines omitted and errors), one
// row each with the file, the line, the number, the plain summary and the
// engine's text, in the same CSV form.
QByteArray CsvDeProblemas(const InformeEjecucion &informe);

} // namespace kelvora
