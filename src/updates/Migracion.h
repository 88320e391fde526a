#pragma once

#include <QString>
#include <QStringList>

namespace kelvora {

struct Contexto;

// One statement of a schema or data migration, sent as written (the
// connection's dialect still rewrites it for SQLite and PostgreSQL), under
// the policy of the dispatcher: a tolerated number is passed over, any other
// error goes to ManejaError. False when the routine must return.
bool Sentencia(Contexto &ctx, const QString &sql);
// Several statements in order; false when the routine must return.
bool Sentencias(Contexto &ctx, const QStringList &sql);

// A checkpoint of the progress bar: the value, shown in lblRegs followed by
// `sufijo`.
void PuntoDeControl(Contexto &ctx, int valor, const QString &sufijo = {});

} // namespace kelvora
