#pragma once

#include <QString>

namespace kelvora {

struct Contexto;
struct DescripcionArchivo;

// The data file of the institution register.
inline const QString kArchivoInstituciones = QStringLiteral("Tabla Instituciones.txt");

// Loads the institution register: each listed site is inserted, or its name,
// address, phone and e-mail are refreshed and it becomes active again; then
// the phone list is rebuilt and the portfolio of missing or inactive
// institutions is closed. Its error rules are its own: tolerated numbers pass
// a step over, a phone too long is cut and the step runs again, any other
// error is asked about and a yes runs the step again.
void CargaInstituciones(Contexto &ctx);

// Its file, as it reads it.
DescripcionArchivo ArchivoInstituciones();

} // namespace kelvora
