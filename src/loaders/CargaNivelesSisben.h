#pragma once

namespace kelvora {

struct Contexto;
struct DescripcionArchivo;

// Replaces the SISBEN score bands with those of "NivelesSisben_Local.txt",
// then brings the subsidised-regime parameters up to date when the whole
// file was loaded.
void CargaNivelesSisben(Contexto &ctx);

// Its file, as it reads it.
DescripcionArchivo ArchivoNivelesSisben();

} // namespace kelvora
