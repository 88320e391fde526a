#include "loaders/maquinaria/PlanesPorIndice.h"

namespace kelvora {

// Scans of a whole table count as dearest; and since that makes any plan
// that cannot avoid one look dear enough to be compiled to machine code,
// which costs a tenth of a second per statement, no statement is compiled.
// Through pg_settings, so that a server without one of them (no
// compilation before version 11) changes the other without an error, which
// would abort an open transaction.
PlanesPorIndice::PlanesPorIndice(Conexion &cnn) : cnn_(cnn)
{
    if (cnn_.motor() != Motor::PostgreSQL)
        return;
    try {
        cnn_.consultaNativa(QStringLiteral("SELECT set_config(name, 'off', false) FROM pg_settings WHERE name IN "
                                           "('enable_seqscan', 'jit')"));
        puesto_ = true;
    } catch (const Error &) {
        // Planned as always: slower, not different.
    }
}

void PlanesPorIndice::termina()
{
    if (!std::exchange(puesto_, false))
        return;
    try {
        cnn_.consultaNativa(QStringLiteral("SELECT set_config(name, reset_val, false) FROM pg_settings WHERE name IN "
                                           "('enable_seqscan', 'jit')"));
    } catch (const Error &) {
        // The connection is gone, and the settings with it.
    }
}

} // namespace kelvora
