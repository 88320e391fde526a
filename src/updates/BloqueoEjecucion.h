#pragma once

#include "comun/BloqueoArchivo.h"

#include <QString>
#include <memory>

namespace kelvora {

struct Contexto;

// Why the run's lock was not taken: another copy holds it, or it cannot be
// taken at all (a lock file that cannot be made, a failed query), which is
// a fault of the installation, not a reason to try later.
enum class RechazoDelBloqueo { OtraCopia, Imposible };

// One run per database: a lock that the database holds for the length of a
// run, so that two copies never update the same database at once, whatever
// machine, user or temporary folder each runs with. PostgreSQL holds an
// advisory lock of the session, SQL Server an application lock of the
// session, SQLite a lock file beside the database file; the other engines
// have none. Released when the object goes, and by the engine when the
// connection or the process ends.
class BloqueoEjecucion {
public:
    ~BloqueoEjecucion();
    BloqueoEjecucion(const BloqueoEjecucion &) = delete;
    BloqueoEjecucion &operator=(const BloqueoEjecucion &) = delete;

private:
    friend std::unique_ptr<BloqueoEjecucion> TomaBloqueoEjecucion(Contexto &, const QString &, RechazoDelBloqueo *);
    explicit BloqueoEjecucion(Contexto &ctx) : ctx_(ctx) {}

    Contexto &ctx_;
    std::unique_ptr<BloqueoArchivo> archivo_; // SQLite
    bool deLaSesion_ = false;                 // PostgreSQL, SQL Server
};

// The name a PostgreSQL session takes for the copy `quien`, within the
// server's 63 bytes: a longer one is cut at a word, keeping whole the date it
// ends with.
QString NombreDeSesion(const QString &quien);

// Takes the run's lock on the database of ctx.cnnBD for the copy that
// `quien` names. Nothing when it cannot be taken: a message has said so,
// naming who holds it or why, and `rechazo` (when given) tells which.
std::unique_ptr<BloqueoEjecucion> TomaBloqueoEjecucion(Contexto &ctx, const QString &quien,
                                                       RechazoDelBloqueo *rechazo = nullptr);

} // namespace kelvora
