#include "db/Conexion.h"

// The preview's single transaction and the savepoints inside transactions.

namespace kelvora {

// In a preview the program's COMMIT releases its savepoint and its ROLLBACK
// goes back to it; a release that fails goes back too, as a failed COMMIT
// leaves nothing half-done.
void Conexion::terminaPuntoDeTransaccion(bool confirmar)
{
    sesion_->protegeSentencias = true;
    const auto vuelve = [this] {
        sesion_->filas = filasAlIniciar_;
        directa(QStringLiteral("ROLLBACK TO SAVEPOINT kelvora_transaccion"));
        directa(QStringLiteral("RELEASE SAVEPOINT kelvora_transaccion"));
    };
    if (!confirmar) {
        vuelve();
        return;
    }
    try {
        directa(QStringLiteral("RELEASE SAVEPOINT kelvora_transaccion"));
    } catch (const Error &) {
        try {
            vuelve();
        } catch (const Error &) {
        }
        throw;
    }
}

void Conexion::iniciaVistaPrevia()
{
    if (!abierta_)
        throw Error(numero::ObjetoCerrado, QStringLiteral("La conexión está cerrada"));
    if (vistaPrevia_ || enTransaccion_)
        throw Error(numero::ArgumentoInvalido,
                    QStringLiteral("La vista previa empieza fuera de toda transacción"));
    sesion_->fijaAutocommit(false);
    sesion_->autocommit = false;
    vistaPrevia_ = true;
    // A failed statement must cost only itself. Some drivers give the whole
    // transaction up instead, savepoints and all, and the preview could not
    // go on as the run would: psqlODBC does so after every failure at
    // Protocol=7.4-1, and at its default level after a statement the server
    // cannot even parse, which the probe sends; only at Protocol=7.4-0 does
    // it leave the rollback to the program.
    try {
        directa(QStringLiteral("SAVEPOINT kelvora_prueba"));
        try {
            directa(QStringLiteral("SELECT 1 FROM"));
        } catch (const Error &) {
        }
        directa(QStringLiteral("ROLLBACK TO SAVEPOINT kelvora_prueba"));
        directa(QStringLiteral("RELEASE SAVEPOINT kelvora_prueba"));
    } catch (const Error &e) {
        terminaVistaPrevia();
        throw Error(numero::NoEspecificado,
                    QStringLiteral("el controlador ODBC deshace toda la transacción después de una sentencia "
                                   "fallida, y la vista previa perdería lo hecho hasta ese punto; con psqlODBC, "
                                   "el origen de datos debe llevar Protocol=7.4-0 (%1)")
                        .arg(e.descripcion()),
                    e.sqlstate(), e.nativo(), e.motor());
    }
    sesion_->protegeSentencias = true;
}

void Conexion::terminaVistaPrevia()
{
    if (!vistaPrevia_)
        return;
    vistaPrevia_ = false;
    enTransaccion_ = false;
    if (!abierta_)
        return;
    sesion_->protegeSentencias = false;
    sesion_->autocommit = true;
    // A connection that was lost took its transaction with it.
    sesion_->deshaceEnMotor();
    sesion_->fijaAutocommit(true);
}

// SQL Server's implicit transactions do not start on SAVE TRANSACTION.
void Conexion::marcaPunto(const QString &nombre)
{
    filasEnPunto_.insert(nombre, sesion_ ? sesion_->filas : FilasEscritas{});
    directa((motor_ == Motor::SqlServer ? u"IF @@TRANCOUNT = 0 BEGIN TRANSACTION SAVE TRANSACTION "_qs
                                        : u"SAVEPOINT "_qs)
            + nombre);
}

// Rolls back to the savepoint and keeps it, as every engine does.
void Conexion::vuelveAPunto(const QString &nombre)
{
    if (const auto punto = filasEnPunto_.constFind(nombre); punto != filasEnPunto_.constEnd() && sesion_)
        sesion_->filas = *punto;
    directa((motor_ == Motor::SqlServer ? u"ROLLBACK TRANSACTION "_qs : u"ROLLBACK TO SAVEPOINT "_qs) + nombre);
}

// SQL Server and Oracle release their savepoints with the transaction only.
void Conexion::liberaPunto(const QString &nombre)
{
    if (motor_ != Motor::SqlServer && motor_ != Motor::Oracle)
        directa(u"RELEASE SAVEPOINT "_qs + nombre);
}

} // namespace kelvora
