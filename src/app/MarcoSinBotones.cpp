#include "app/MarcoSinBotones.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kelvora {

void PideMarcoSinBotones(QWidget *ventana)
{
    // Other platforms (offscreen among them) may offer the interface too.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != u"xcb" || !x11 || !x11->connection())
        return;
    xcb_connection_t *conexion = x11->connection();
    static const char nombre[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *atomo =
        xcb_intern_atom_reply(conexion, xcb_intern_atom(conexion, 0, std::strlen(nombre), nombre), nullptr);
    if (!atomo)
        return;
    // flags (functions and decorations given), functions (move only),
    // decorations (border and title), input mode, status.
    const std::uint32_t pistas[5] = {1u | 2u, 4u, 2u | 8u, 0, 0};
    xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, xcb_window_t(ventana->winId()), atomo->atom, atomo->atom,
                        32, 5, pistas);
    xcb_flush(conexion);
    std::free(atomo);
}

} // namespace kelvora
