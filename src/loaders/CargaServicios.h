#pragma once

namespace kelvora {

struct Contexto;
struct MiembroConjuntos;

// The health services and the portfolios of institutions and contracts,
// each from its "@"-separated file: a record found by its key is updated,
// a missing one added.

// Services and tariffs agreed per contract.
extern const MiembroConjuntos kPortafolioContrato;
// The services each institution offers.
extern const MiembroConjuntos kPortafolioServicio;
// The procedures and the SOAT codes each institution offers per service.
extern const MiembroConjuntos kPortafolioCups;
extern const MiembroConjuntos kPortafolioSoat;
// The services, their codes padded to four digits.
extern const MiembroConjuntos kServicios;
// The CUPS and SOAT codes each service comprises.
extern const MiembroConjuntos kServicioCups;
extern const MiembroConjuntos kServicioSoat;

// The institutions' services: the department's portfolio is marked inactive
// first and the file's entries active again; afterwards the entries of
// missing or inactive institutions are closed and the procedures of active
// entries linked anew.
void CargaPortafolioServicio(Contexto &ctx);
// The codes of each service: a code the database does not hold stops the
// load with a message that names it.
void CargaServicioCups(Contexto &ctx);
void CargaServicioSoat(Contexto &ctx);

} // namespace kelvora
