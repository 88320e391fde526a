#pragma once

#include "db/Conexion.h"

namespace kelvora {

// PostgreSQL plans a prepared statement once for all values after a few
// runs, for the table's size at that moment, and keeps the plan for the
// connection's life. A lookup per line planned while its table holds a few
// rows (or statistics that do not count the rows loaded since) scans the
// whole table, cheaper than the key's index at that size: every later line
// would scan the whole table, and the load would grow with the square of the
// file. While it stands, plans go through an index wherever one serves, so a
// plan kept for a lookup is the key's index at any size, and none is
// compiled to machine code. Other engines plan each statement for its table
// as it is.
class PlanesPorIndice {
public:
    explicit PlanesPorIndice(Conexion &cnn);
    // Back to the session's own settings, once the lines are committed; the
    // destructor does it for a load left early. (Left by an exception with a
    // batch still open, the batch's rollback takes the reset back: later
    // statements of the session are planned slower, not differently.)
    void termina();
    ~PlanesPorIndice() { termina(); }
    PlanesPorIndice(const PlanesPorIndice &) = delete;
    PlanesPorIndice &operator=(const PlanesPorIndice &) = delete;

private:
    Conexion &cnn_;
    bool puesto_ = false;
};

} // namespace kelvora
