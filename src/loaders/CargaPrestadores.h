#pragma once

namespace kelvora {

struct Contexto;
struct DescripcionArchivo;

// Creates the provider register when missing, loads "Prestadores.txt" into
// it (insert or update on the provider code) and stamps every institution
// with the provider code taken from its institution code.
void CargaPrestadores(Contexto &ctx);

// Its file, as it reads it.
DescripcionArchivo ArchivoPrestadores();

} // namespace kelvora
