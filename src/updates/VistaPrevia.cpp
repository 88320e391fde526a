/*
 * Chooses how a preview leaves the database unchanged, and sets that up for the life of a
 * VistaPrevia object. SQLite gets a private copy of its file, whose connection replaces ctx.cnnBD
 * while the user's connection is kept aside. PostgreSQL gets a preview started on the same
 * connection. Any other engine throws before anything changes. The destructor undoes whichever
 * method the constructor chose.
 */
#include "updates/VistaPrevia.h"

#include "comun/Contexto.h"
#include "db/CopiaSqlite.h"

#include <QDir>
#include <QFileInfo>
#include <climits>
#include <utility>

namespace kelvora {

namespace {

// The file of the connection's main database, as SQLite opened it; empty for
// a database in memory.
QString ArchivoPrincipal(Conexion &cnn)
{
    for (Resultado r = cnn.consultaNativa(QStringLiteral("PRAGMA database_list")); !r.eof(); r.mueveSiguiente())
        if (r.campo(QStringLiteral("name")).toString() == u"main")
            return r.campo(QStringLiteral("file")).toString();
    return {};
}

Error NoSePuede(const QString &descripcion)
{
    return Error(numero::NoEspecificado, descripcion);
}

} // namespace

MetodoVistaPrevia MetodoDeVistaPrevia(Motor motor)
{
    // Only SQLite and PostgreSQL get a method; SqlServer, Oracle, Access and Otro fall to the
    // default and are refused.
    switch (motor) {
    case Motor::SQLite:
        return MetodoVistaPrevia::CopiaPrivada;
    case Motor::PostgreSQL:
        return MetodoVistaPrevia::TransaccionDeshecha;
    default:
        return MetodoVistaPrevia::Rechazada;
    }
}

QString RechazoDeVistaPrevia(Motor motor, const QString &nombreDbms)
{
    QString motivo;
    switch (motor) {
    case Motor::SQLite:
    case Motor::PostgreSQL:
        return {};
    case Motor::SqlServer:
        motivo = QStringLiteral("SQL Server (%1): este programa no puede probar aquí que al final se deshaga todo lo "
                                "que una ejecución hace en ese motor");
        break;
    case Motor::Oracle:
        motivo = QStringLiteral("Oracle (%1): sus sentencias de esquema (CREATE, ALTER, DROP) confirman la "
                                "transacción por sí solas y no se pueden deshacer");
        break;
    case Motor::Access:
        motivo = QStringLiteral("Access (%1): su motor no deshace las sentencias de esquema de una transacción, "
                                "y este programa no tiene aquí otro modo probado de dejar la base como estaba");
        break;
    case Motor::Otro:
        motivo = QStringLiteral("el motor %1, que este programa no conoce: no sabe cómo dejar la base de datos "
                                "como estaba");
        break;
    }
    return QStringLiteral("La vista previa no está disponible en ") + motivo.arg(nombreDbms)
           + QStringLiteral(". No se ejecutó ninguna tarea.");
}

QString DescripcionDeVistaPrevia(Motor motor)
{
    return MetodoDeVistaPrevia(motor) == MetodoVistaPrevia::CopiaPrivada
               ? QStringLiteral("las tareas se ejecutan sobre una copia privada del archivo de la base de datos, que "
                                "se borra al final")
               : QStringLiteral("las tareas se ejecutan en una sola transacción que se deshace al final");
}

VistaPrevia::VistaPrevia(Contexto &ctx) : ctx_(ctx), metodo_(MetodoDeVistaPrevia(ctx.cnnBD->motor()))
{
    switch (metodo_) {
    case MetodoVistaPrevia::CopiaPrivada:
        abreCopia();
        break;
    case MetodoVistaPrevia::TransaccionDeshecha:
        ctx_.cnnBD->iniciaVistaPrevia();
        break;
    case MetodoVistaPrevia::Rechazada:
        // The throw comes from the constructor, so the destructor does not run; nothing was
        // started that would need undoing.
        throw NoSePuede(RechazoDeVistaPrevia(ctx.cnnBD->motor(), ctx.cnnBD->nombreDbms()));
    }
}

// The copy is opened through the same data source, with the copy's file in
// place of its own, so the run has the data source's every other setting.
// SQLite's driver reads a connection text's values up to the next ";", with
// no quoting: a name or a path holding one is refused, and the connection
// must be seen to have opened the copy before the run may use it.
void VistaPrevia::abreCopia()
{
    Conexion &original = *ctx_.cnnBD;
    const QString archivo = ArchivoPrincipal(original);
    if (archivo.isEmpty())
        throw NoSePuede(QStringLiteral("la base de datos SQLite no tiene un archivo que copiar"));
    carpeta_ = std::make_unique<CarpetaPrivada>(kPrefijoCopiaVistaPrevia,
                                                QStringLiteral("vista previa de %1").arg(ctx_.strNombreBD));
    const QString copia = carpeta_->archivo(QStringLiteral("vista-previa.db"));
    // Checked before the copy is made, since both values go into the connection text below.
    if (ctx_.strNombreBD.contains(u';') || copia.contains(u';'))
        throw NoSePuede(QStringLiteral("el nombre del origen de datos o la carpeta temporal contiene \";\""));
    const qint32 espera = original.tiempoComando();
    // The command timeout is scaled by 1000 for the copy: 30 gives 30000, while zero, a negative
    // value, or one at INT_MAX / 1000 or above gives INT_MAX, which avoids overflow.
    CopiaBaseSqlite(archivo, copia, espera > 0 && espera < INT_MAX / 1000 ? espera * 1000 : INT_MAX);

    auto conexion = std::make_unique<Conexion>();
    conexion->fijaTiempoComando(original.tiempoComando());
    if (ctx_.bitacora)
        conexion->fijaBitacora([this](const QString &linea) { ctx_.anota(linea); });
    conexion->abreConTexto(QStringLiteral("DSN=%1;Database=%2").arg(ctx_.strNombreBD, copia));
    // Canonical paths compare the file that SQLite actually opened with the copy, so a driver that
    // ignored Database= and opened the source's own file is caught before anything runs on it.
    if (QFileInfo(ArchivoPrincipal(*conexion)).canonicalFilePath() != QFileInfo(copia).canonicalFilePath())
        throw NoSePuede(QStringLiteral("el controlador de SQLite no abrió la copia de la base de datos"));
    // ctx.cnnBD becomes the copy only here, after every check has passed; a throw above leaves it
    // on the user's connection.
    original_ = std::exchange(ctx_.cnnBD, std::move(conexion));
}

VistaPrevia::~VistaPrevia()
{
    // Rechazada never reaches here, because its constructor throws; for CopiaPrivada, the move
    // puts the user's connection back, and replacing the unique_ptr frees the copy's connection.
    if (metodo_ == MetodoVistaPrevia::TransaccionDeshecha)
        ctx_.cnnBD->terminaVistaPrevia();
    else
        ctx_.cnnBD = std::move(original_);
}

} // namespace kelvora
