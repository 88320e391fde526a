#pragma once

#include <QString>
#include <QStringList>

namespace kelvora {

class Conexion;

// The statements of a script, separated by lines that hold only GO, without
// their comments; parts with nothing else are left out.
QStringList SentenciasDeGuion(const QString &guion);

// The statements that create the family database, without its seed rows.
QStringList SentenciasDeLaFamilia();

// Creates the family database with its seed rows on an empty database,
// statement by statement through the engine's dialect, in one transaction
// (the caller's, when one is open): on SQLite and PostgreSQL, whose schema
// statements take part in it, a failure leaves nothing made.
void CreaEsquema(Conexion &cnn);

// Refuses (throws Error) a database that already holds family tables,
// naming the data source `nombre`: one with all of them and their seed rows
// says so; one with only some, or without the seed rows, is a creation left
// half made (by a copy that was stopped before creation was one
// transaction), and the message says what to do with it.
void ExigeBaseSinFamilia(Conexion &cnn, const QString &nombre);

// The rows of the demonstration installation: institutions with their old
// codes and records that still carry them.
void CargaDatosDeDemostracion(Conexion &cnn);

} // namespace kelvora
