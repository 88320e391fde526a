#pragma once

#include <QIcon>
#include <QPixmap>

namespace kelvora {

// The pictures of the program, drawn here: the four node states of the
// catalogue (1 marked task, 2 closed folder, 3 open folder, 4 unmarked task)
// and the application's logo.
QIcon ImagenDeEstado(int estado);
QPixmap LogoAplicacion(int lado);

} // namespace kelvora
