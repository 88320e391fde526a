#pragma once

namespace kelvora {

struct Contexto;
struct MiembroConjuntos;
struct MiembroSentencias;

// The user accounts of "Usuario.txt", created or overwritten, password
// included.
extern const MiembroConjuntos kUsuarios;
// Loads the users, every one placed in the installation's municipality.
void CargaUsuarios(Contexto &ctx);

// Replaces the register of health professionals with "ProfesionalSalud.txt",
// keyed by a numeric registration number.
extern const MiembroConjuntos kProfesionalesSalud;
// Loads the population figures by municipality, year and age of
// "PoblacionDane.txt", overwriting the counts of rows already there.
extern const MiembroSentencias kPoblacionDane;

} // namespace kelvora
