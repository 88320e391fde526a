#pragma once

class QWidget;

namespace kelvora {

// Asks the window manager for a frame with a title bar and no buttons: on
// X11 the window's Motif hints allow moving it only (Qt writes them with
// every function allowed when the window asks for no button at all).
// Call it once the window has its native handle, before it is shown.
void PideMarcoSinBotones(QWidget *ventana);

} // namespace kelvora
