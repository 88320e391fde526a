#pragma once

namespace kelvora {

struct Contexto;
struct DescripcionArchivo;

// The health services and the portfolios of institutions and contracts,
// each from its "@"-separated file: a record found by its key is updated,
// a missing one added.

// Services and tariffs agreed per contract.
void CargaPortafolioContrato(Contexto &ctx);
// The services each institution offers. The department's portfolio is
// marked inactive first and the file's entries active again; afterwards the
// entries of missing or inactive institutions are closed and the procedures
// of active entries linked anew.
void CargaPortafolioServicio(Contexto &ctx);
// The procedures and the SOAT codes each institution offers per service.
void CargaPortafolioCups(Contexto &ctx);
void CargaPortafolioSoat(Contexto &ctx);
// The services, their codes padded to four digits.
void CargaServicios(Contexto &ctx);
// The CUPS and SOAT codes each service comprises; a code the database does
// not hold stops the load with a message that names it.
void CargaServicioCups(Contexto &ctx);
void CargaServicioSoat(Contexto &ctx);

// Their files, as they read them.
DescripcionArchivo ArchivoPortafolioContrato();
DescripcionArchivo ArchivoPortafolioServicio();
DescripcionArchivo ArchivoPortafolioCups();
DescripcionArchivo ArchivoPortafolioSoat();
DescripcionArchivo ArchivoServicios();
DescripcionArchivo ArchivoServicioCups();
DescripcionArchivo ArchivoServicioSoat();

} // namespace kelvora
