#pragma once

#include <QString>

namespace kelvora {

// Why a call of the operating system failed, in plain Spanish, from its
// error number (errno): "no hay espacio en el disco", "permiso denegado".
// A number without a text of its own is given with the system's text.
QString TextoDelSistema(int numero);

} // namespace kelvora
