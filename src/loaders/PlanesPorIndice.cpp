#include "loaders/PlanesPorIndice.h"

namespace kelvora {

namespace {

// Scans of a whole table count as dearest; and since that makes any plan
// that cannot avoid one look dear enough to be compiled to machine code,
// which costs a tenth of a second per statement, no statement is compiled.
const char *const kAjustes[] = {"enable_seqscan", "jit"};

} // namespace

PlanesPorIndice::PlanesPorIndice(ConexionOdbc &cnn) : cnn_(cnn)
{
    if (cnn_.motor() != Motor::PostgreSQL)
        return;
    for (const char *ajuste : kAjustes) {
        try {
            cnn_.ejecutaNativo(QStringLiteral("SET %1 = off").arg(QLatin1String(ajuste)));
            puestos_ << QLatin1String(ajuste);
        } catch (const Error &) {
            // Planned as always (or a server without it): slower, not different.
        }
    }
}

void PlanesPorIndice::termina()
{
    for (const QString &ajuste : std::exchange(puestos_, {})) {
        try {
            cnn_.ejecutaNativo(QStringLiteral("RESET ") + ajuste);
        } catch (const Error &) {
            // The connection is gone, and the setting with it.
        }
    }
}

} // namespace kelvora
