/*
 * Takes and releases a per-database lock for the length of a run. TomaBloqueoEjecucion picks the
 * mechanism from the connection's engine: a session advisory lock on PostgreSQL, a session
 * application lock from sp_getapplock on SQL Server, a BloqueoArchivo beside the SQLite file, and
 * nothing elsewhere. When another copy holds the lock, helper queries read the server's lock views
 * to name the holder in the refusal message. The returned object's destructor gives back the
 * session locks, while the file lock goes with archivo_. NombreDeSesion fits the copy's name into
 * what PostgreSQL keeps, so that a later refused run can name this holder.
 */
#include "updates/BloqueoEjecucion.h"

#include "comun/Contexto.h"
#include "db/OrigenDatos.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kelvora {

namespace {

// The advisory lock's key on PostgreSQL ("KLVR"), the application lock's
// resource on SQL Server.
constexpr qint64 kLlavePostgres = 0x4B4C5652;
const QString kRecursoSqlServer = QStringLiteral("Kelvora");

void Rechaza(Contexto &ctx, const QString &texto)
{
    ctx.pantalla.mensaje(texto, kTituloAplicacion, Icono::Exclamacion, Botones::Aceptar);
}

QString Ocupada(const QString &quien)
{
    return QStringLiteral("Otra copia está actualizando esta base de datos: %1. Intente más tarde.")
        .arg(quien.isEmpty() ? QStringLiteral("no se sabe cuál") : quien);
}

// Who holds the advisory lock in this database (each database of a server
// has a lock of its own under the same key): the application name that the
// copy gave its session, its user and its address.
QString OcupantePostgres(Conexion &cnn)
{
    // PostgreSQL stores a single bigint advisory key as its high 32 bits in classid and its low 32
    // bits in objid, with objsubid 1. This key fits in 32 bits, hence classid = 0. The join to
    // pg_stat_activity supplies the holder's session details, and "granted" keeps out requests
    // still waiting.
    Resultado fila = cnn.consultaNativa(
        QStringLiteral("SELECT a.application_name AS programa, a.usename AS usuario, "
                       "host(a.client_addr) AS direccion FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                       "WHERE l.locktype = 'advisory' AND l.granted "
                       "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                       "AND l.classid = 0 AND l.objid = %1 AND l.objsubid = 1")
            .arg(kLlavePostgres));
    // With no row (for example, when the lock was let go between the attempt and this query), the
    // name comes back empty, and Ocupada words the holder as unknown.
    if (fila.eof())
        return {};
    return QStringLiteral("%1 (rol %2, dirección %3)")
        .arg(fila.campo(QStringLiteral("programa")).toString(), fila.campo(QStringLiteral("usuario")).toString(),
             fila.campo(QStringLiteral("direccion")).toString());
}

} // namespace

QString NombreDeSesion(const QString &quien)
{
    constexpr qsizetype kBytes = 63; // what the server keeps of an application name
    if (quien.toUtf8().size() <= kBytes)
        return quien;
    // When the name is too long, the trailing date is set aside with its optional comma; it is 27
    // ASCII bytes when the comma is present. The head is then cut back until head + "..." + tail
    // fits, which leaves 33 bytes for the head in that case. Bytes are counted, not characters,
    // because accented letters take two bytes in UTF-8.
    static const QRegularExpression fecha(QStringLiteral(R"(,? desde \d\d/\d\d/\d{4} \d\d:\d\d:\d\d$)"));
    const QString cola = fecha.match(quien).captured();
    const QString corte = QStringLiteral("..."); // the server keeps only ASCII of the name
    QString cabeza = quien.left(quien.size() - cola.size());
    // Tail and mark together never pass 30 bytes, so the loop stops before it would have to cut an
    // empty head. A space at index 0 is not used as a cut point because it would empty the head in
    // one step.
    while ((cabeza + corte + cola).toUtf8().size() > kBytes) {
        const qsizetype espacio = cabeza.lastIndexOf(u' ');
        cabeza.truncate(espacio > 0 ? espacio : cabeza.size() - 1); // one long word: a letter at a time
        // Strips the comma or space left before the cut. For example, "Equipo uno, usuario" cut at
        // its last space becomes "Equipo uno," and then "Equipo uno".
        while (cabeza.endsWith(u',') || cabeza.endsWith(u' '))
            cabeza.chop(1);
    }
    return cabeza + corte + cola;
}

namespace {

bool TomaPostgres(Conexion &cnn, const QString &quien)
{
    // pg_try_advisory_lock never waits, so a busy lock gives 0 at once. The CASE turns its boolean
    // into 1 or 0 so that it reads back as an int through the driver. A session-level lock, unlike
    // a transaction-level one, lasts across commits for the whole run.
    const bool tomado = cnn.consultaNativa(QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(%1) THEN 1 "
                                                          "ELSE 0 END AS tomado")
                                               .arg(kLlavePostgres))
                            .campo(QStringLiteral("tomado"))
                            .toInt()
                        == 1;
    // The session names its copy, so that a refused run can say who holds
    // the lock.
    if (tomado)
        cnn.consultaNativa(QStringLiteral("SELECT set_config('application_name', ?, false) AS nombre"),
                           {NombreDeSesion(quien)});
    return tomado;
}

QString OcupanteSqlServer(Conexion &cnn)
{
    // An application lock appears in sys.dm_tran_locks with its resource name in square brackets
    // inside resource_description. In a T-SQL LIKE, [[] matches a literal [, so the pattern finds
    // [Kelvora] anywhere in that text. Only exclusive requests are read.
    Resultado fila = cnn.consultaNativa(
        QStringLiteral("SELECT s.program_name AS programa, s.login_name AS usuario, s.host_name AS equipo "
                       "FROM sys.dm_tran_locks l JOIN sys.dm_exec_sessions s ON s.session_id = l.request_session_id "
                       "WHERE l.resource_type = 'APPLICATION' AND l.request_mode = 'X' "
                       "AND l.resource_description LIKE '%[[]%1]%'")
            .arg(kRecursoSqlServer));
    if (fila.eof())
        return {};
    return QStringLiteral("%1 (usuario %2, equipo %3)")
        .arg(fila.campo(QStringLiteral("programa")).toString(), fila.campo(QStringLiteral("usuario")).toString(),
             fila.campo(QStringLiteral("equipo")).toString());
}

bool TomaSqlServer(Conexion &cnn)
{
    // sp_getapplock returns 0 or 1 when the lock is granted and a negative code otherwise.
    // @LockTimeout = 0 makes it answer at once instead of waiting, and @LockOwner = 'Session'
    // keeps the lock past any transaction. NOCOUNT stops row-count messages from arriving ahead of
    // the SELECT that carries @r.
    return cnn.consultaNativa(QStringLiteral("SET NOCOUNT ON; DECLARE @r int; EXEC @r = sp_getapplock "
                                             "@Resource = '%1', @LockMode = 'Exclusive', @LockOwner = 'Session', "
                                             "@LockTimeout = 0; SELECT @r AS r")
                                  .arg(kRecursoSqlServer))
               .campo(QStringLiteral("r"))
               .toInt()
           >= 0;
}

} // namespace

std::unique_ptr<BloqueoEjecucion> TomaBloqueoEjecucion(Contexto &ctx, const QString &quien,
                                                       RechazoDelBloqueo *rechazo)
{
    // The lambda returns nullptr, which converts to an empty unique_ptr. Returning it drops
    // bloqueo and whatever that object holds. deLaSesion_ is still false on every refusal path, so
    // the destructor sends no unlock.
    const auto rechaza = [&](RechazoDelBloqueo motivo, const QString &texto) {
        if (rechazo)
            *rechazo = motivo;
        Rechaza(ctx, texto);
        return nullptr;
    };
    // The object is created before the lock is tried so that the SQLite branch can store its file
    // lock in it.
    std::unique_ptr<BloqueoEjecucion> bloqueo(new BloqueoEjecucion(ctx));
    Conexion &cnn = *ctx.cnnBD;
    try {
        switch (cnn.motor()) {
        case Motor::PostgreSQL:
            if (!TomaPostgres(cnn, quien))
                return rechaza(RechazoDelBloqueo::OtraCopia, Ocupada(OcupantePostgres(cnn)));
            // This flag is set only once the lock is held, so the destructor releases only what
            // this session actually took.
            bloqueo->deLaSesion_ = true;
            break;
        case Motor::SqlServer:
            if (!TomaSqlServer(cnn))
                return rechaza(RechazoDelBloqueo::OtraCopia, Ocupada(OcupanteSqlServer(cnn)));
            bloqueo->deLaSesion_ = true;
            break;
        case Motor::SQLite: {
            // On the file itself, whatever links lead to it, so that every
            // data source of one database shares one lock.
            QString base = ArchivoDeBaseSqlite(ctx.strNombreBD);
            // With no database file name, the run goes on with no lock, as it does for the engines
            // that have none.
            if (base.isEmpty())
                break;
            // canonicalFilePath is empty when the path cannot be resolved, for example when the
            // file does not exist. In that case the plain path is kept.
            if (const QString real = QFileInfo(base).canonicalFilePath(); !real.isEmpty())
                base = real;
            bloqueo->archivo_ = std::make_unique<BloqueoArchivo>(base + QStringLiteral(".kelvora-lock"));
            BloqueoArchivo &archivo = *bloqueo->archivo_;
            switch (archivo.toma(quien)) {
            case BloqueoArchivo::Resultado::Tomado:
                break;
            case BloqueoArchivo::Resultado::Ocupado:
                return rechaza(RechazoDelBloqueo::OtraCopia, Ocupada(archivo.ocupante()));
            case BloqueoArchivo::Resultado::Imposible:
                return rechaza(RechazoDelBloqueo::Imposible,
                               QStringLiteral("No se puede usar el archivo de bloqueo %1: %2")
                                   .arg(QDir::toNativeSeparators(archivo.ruta()), archivo.falla()));
            }
            break;
        }
        // For other engines, the object is returned holding nothing.
        default:
            break;
        }
    } catch (const Error &e) {
        // A failed query from any branch is reported as Imposible, because the engine could not
        // answer; it does not mean the lock is busy.
        return rechaza(RechazoDelBloqueo::Imposible,
                       QStringLiteral("No se pudo tomar el bloqueo de la ejecución en la base de datos: %1")
                           .arg(e.descripcion()));
    }
    return bloqueo;
}

BloqueoEjecucion::~BloqueoEjecucion()
{
    // There is nothing to release when no session lock was taken or the connection is already
    // closed.
    if (!deLaSesion_ || !ctx_.cnnBD->abierta())
        return;
    // A connection that was lost took the lock with it.
    try {
        // Only PostgreSQL and SQL Server set deLaSesion_, so the else branch is SQL Server's
        // release. Errors are swallowed because a destructor that throws during stack unwinding
        // ends the program.
        if (ctx_.cnnBD->motor() == Motor::PostgreSQL)
            ctx_.cnnBD->consultaNativa(QStringLiteral("SELECT pg_advisory_unlock(%1) AS suelto").arg(kLlavePostgres));
        else
            ctx_.cnnBD->ejecutaNativo(
                QStringLiteral("EXEC sp_releaseapplock @Resource = '%1', @LockOwner = 'Session'").arg(kRecursoSqlServer));
    } catch (const Error &) {
    }
}

} // namespace kelvora
