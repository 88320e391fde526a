#pragma once

#include <QString>

namespace kelvora {

// The live progress line of a terminal: the task's status text, a bar, the
// count, the rate since the count began and, once the maximum is known and
// the rate measured, the time left. `segundos` is the time since the count
// began.
// While a server keeps a statement waiting (`espera`, empty otherwise) the
// line says so in place of the rate.
QString LineaDeProgreso(const QString &proceso, float valor, float maximo, double segundos,
                        const QString &espera = {});

// What the progress display says while a statement has waited for the
// server longer than kEsperaVisibleMs: "esperando al servidor (2:10)";
// empty before.
constexpr qint64 kEsperaVisibleMs = 10000;
QString TextoDeEspera(qint64 milisegundos);

} // namespace kelvora
