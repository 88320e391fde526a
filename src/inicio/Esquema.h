#pragma once

#include <QString>
#include <QStringList>

namespace kelvora {

class ConexionOdbc;

// The statements of a script, separated by lines that hold only GO, without
// their comments; parts with nothing else are left out.
QStringList SentenciasDeGuion(const QString &guion);

// The statements that create the family database, without its seed rows.
QStringList SentenciasDeLaFamilia();

// Creates the family database with its seed rows on an empty database,
// statement by statement through the engine's dialect.
void CreaEsquema(ConexionOdbc &cnn);

// The rows of the demonstration installation: institutions with their old
// codes and records that still carry them.
void CargaDatosDeDemostracion(ConexionOdbc &cnn);

} // namespace kelvora
