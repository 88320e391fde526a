#pragma once

#include "comun/CarpetaPrivada.h"
#include "db/Conexion.h"
#include "db/Error.h"

#include <QString>
#include <memory>

namespace kelvora {

struct Contexto;

// How a preview leaves the database as it was, by engine.
enum class MetodoVistaPrevia {
    // SQLite: the run goes to a private copy of the database file, removed
    // at the end; the file itself is only read.
    CopiaPrivada,
    // PostgreSQL: the run is one transaction, rolled back at the end; its
    // schema statements are rolled back with it.
    TransaccionDeshecha,
    // Every other engine: refused before any task runs.
    Rechazada,
};

MetodoVistaPrevia MetodoDeVistaPrevia(Motor motor);

// Why the engine refuses a preview, naming it; empty when it takes one.
QString RechazoDeVistaPrevia(Motor motor, const QString &nombreDbms);

// What the preview does, for the line that announces it.
QString DescripcionDeVistaPrevia(Motor motor);

// The run that follows is a preview, for as long as the object lives: it
// puts ctx.cnnBD on a private copy of the database (SQLite) or into one
// transaction (PostgreSQL), and when it goes it removes the copy or rolls
// the transaction back, also when the run ended by an exception; ctx.cnnBD
// is then the user's connection again, open for the next run. Taken
// after the login and the run's lock, which stay on the database itself.
class VistaPrevia {
public:
    // Throws Error when the preview cannot be set up; nothing has changed then.
    explicit VistaPrevia(Contexto &ctx);
    ~VistaPrevia();
    VistaPrevia(const VistaPrevia &) = delete;
    VistaPrevia &operator=(const VistaPrevia &) = delete;

private:
    void abreCopia();

    Contexto &ctx_;
    MetodoVistaPrevia metodo_;
    std::unique_ptr<CarpetaPrivada> carpeta_; // the SQLite copy's
    std::unique_ptr<Conexion> original_; // the user's connection, idle while the copy runs
};

} // namespace kelvora
