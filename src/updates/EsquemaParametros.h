#pragma once

#include <QStringList>

namespace kelvora {

struct Contexto;

// The promotion-and-prevention parameter schema in Access's words, in the
// order it is created: one CREATE TABLE per table, one primary key per
// table, one statement per table that has foreign keys.
struct SentenciasEsquema {
    QStringList tablas;
    QStringList llavesPrimarias;
    QStringList llavesForaneas;
};
SentenciasEsquema SentenciasEsquemaParametros();

// Creates the parameter tables, their primary keys (checkpoint 77 before
// them) and their foreign keys (checkpoint 89 before them), each statement
// under the structure update's policy. False when that routine must return.
bool CreaEsquemaParametros(Contexto &ctx);

} // namespace kelvora
