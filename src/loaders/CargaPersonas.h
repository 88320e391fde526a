#pragma once

namespace kelvora {

struct Contexto;
struct DescripcionArchivo;

// Creates or overwrites the user accounts of "Usuario.txt", password
// included; every user is placed in the installation's municipality.
void CargaUsuarios(Contexto &ctx);
// Replaces the register of health professionals with "ProfesionalSalud.txt",
// keyed by a numeric registration number.
void CargaProfesionalesSalud(Contexto &ctx);
// Loads the population figures by municipality, year and age of
// "PoblacionDane.txt", overwriting the counts of rows already there.
void CargaPoblacionDane(Contexto &ctx);

// Their files, as they read them.
DescripcionArchivo ArchivoUsuarios();
DescripcionArchivo ArchivoProfesionalesSalud();
DescripcionArchivo ArchivoPoblacionDane();

} // namespace kelvora
