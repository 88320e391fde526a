#include "inicio/ConectaBaseDatos.h"

#include "comun/Contexto.h"
#include "db/OrigenDatos.h"
#include "inicio/ClavesALaVista.h"
#include "inicio/Configuracion.h"
#include "inicio/RolesServidor.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kelvora {

namespace {

const QString kUsuarioInvalido = QStringLiteral(
    "El usuario  o la contraseña de conexión a la base de datos no son válidos");

// What sets the two connection routines apart.
struct VarianteConexion {
    bool punteroOcupado;
    const char16_t *sinNombre;    // the data source name is empty
    bool claveAccessAlterna;      // try the second Access password
    const char16_t *sinRespuesta; // no answer from the server; null: not told apart
    const char16_t *otraFalla;
};

constexpr VarianteConexion kConectaBaseDatos{
    false, u"CUATRO-La base de datos no se encuentra configurada correctamente.", true, nullptr,
    u"TRES La base de datos no se encuentra configurada correctamente."};

constexpr VarianteConexion kConectaDB{
    true, u"TRES-La base de datos no se encuentra configurada correctamente.", false,
    u"No se ha obtenido respuesta del servidor de base de datos",
    u"DOS-La base de datos no se encuentra configurada correctamente."};

// The database file of a SQLite data source, when that file is missing:
// the driver would otherwise create an empty database in its place, and the
// run would only find its tables missing.
std::optional<Error> BaseSqliteFaltante(const QString &dataSource)
{
    const QString archivo = ArchivoDeBaseSqlite(dataSource);
    if (archivo.isEmpty() || QFileInfo::exists(archivo))
        return std::nullopt;
    return Error(numero::BaseAccessNoEncontrada,
                 QStringLiteral("No se pudo encontrar el archivo '%1'.").arg(QDir::toNativeSeparators(archivo)));
}

// A SQLite file that is no database, or whose schema is damaged, opens
// without complaint, and the first statement fails as a locked database
// would. Found out here, it is said so, with the driver's own text; a
// database that is locked or busy is left for the run to meet.
std::optional<QString> BaseSqliteInservible(Conexion &cnn, const QString &dataSource)
{
    if (cnn.motor() != Motor::SQLite)
        return std::nullopt;
    try {
        cnn.consultaNativa(QStringLiteral("SELECT count(*) AS tablas FROM sqlite_master"));
        return std::nullopt;
    } catch (const Error &e) {
        const qint32 codigo = e.nativo() & 0xff;
        if (codigo != 26 && codigo != 11) // SQLITE_NOTADB, SQLITE_CORRUPT
            return std::nullopt;
        return QStringLiteral("La base de datos %1 no se puede usar: %2 (%3).")
            .arg(QDir::toNativeSeparators(ArchivoDeBaseSqlite(dataSource)),
                 codigo == 26 ? QStringLiteral("el archivo no es una base de datos")
                              : QStringLiteral("el archivo de la base de datos está dañado"),
                 e.descripcion());
    }
}

// The connection's ways: it gives up an opening after the login time-out,
// shows how long a server keeps a statement waiting, and writes to the
// statement log when somebody listens.
void AjustaConexion(Contexto &ctx)
{
    ctx.cnnBD->fijaTiempoConexion(ctx.lngTiempoConexion);
    ctx.cnnBD->fijaEspera([&ctx](qint64 milisegundos) { ctx.pantalla.fijaEspera(milisegundos); });
    if (ctx.bitacora)
        ctx.cnnBD->fijaBitacora([&ctx](const QString &linea) { ctx.anota(linea); });
}

// A new, unopened connection in place of the old one.
void NuevaConexion(Contexto &ctx)
{
    ctx.cnnBD = std::make_unique<Conexion>();
    AjustaConexion(ctx);
}

// Whether an open connection still answers: a server may have ended it
// while it waited.
bool Responde(Conexion &cnn)
{
    try {
        cnn.consultaNativa(QStringLiteral("SELECT 1"));
        return true;
    } catch (const Error &) {
        return false;
    }
}

// An opening that the server left unanswered until the login time-out.
QString SinRespuesta(const Contexto &ctx)
{
    const QString servidor = ServidorDeOrigen(ctx.strNombreBD);
    return QStringLiteral("El servidor de base de datos %1no respondió en %2 segundos (origen de datos %3). "
                          "Revise que el servidor esté en marcha y que la red llegue a él.")
        .arg(servidor.isEmpty() ? QString() : servidor + u' ')
        .arg(ctx.lngTiempoConexion)
        .arg(ctx.strNombreBD);
}

void MuestraFalla(Contexto &ctx, const VarianteConexion &variante, const QString &texto)
{
    if (variante.punteroOcupado)
        ctx.pantalla.fijaPuntero(Puntero::Normal);
    ctx.pantalla.mensaje(texto, kNombreProducto, Icono::Critico, Botones::Aceptar);
}

bool Conecta(Contexto &ctx, const QString &strUsuario, const QString &strClave,
             const VarianteConexion &variante)
{
    if (variante.punteroOcupado)
        ctx.pantalla.fijaPuntero(Puntero::Ocupado);

    // 1. Nothing open, nothing detected yet. The connection left open before
    // (the start-up's) is kept aside: an opening of the same data source with
    // the same credentials goes on with it, while it still answers, instead
    // of logging in once more; any other opening closes it first.
    ctx.blnEsAccess = false;
    bool respuesta = false;
    std::unique_ptr<Conexion> anterior = std::move(ctx.cnnBD);
    NuevaConexion(ctx);

    // 2. A data source must be configured.
    if (ctx.strNombreBD.trimmed().isEmpty()) {
        MuestraFalla(ctx, variante, QString::fromUtf16(variante.sinNombre));
        return false;
    }

    // 3. The engine kind, from the driver registered for the data source.
    const QString controlador = Conexion::DescripcionControlador(ctx.strNombreBD).toUpper();
    std::optional<Error> ultimoError;
    const auto abre = [&](const QString &usuario, const QString &clave) {
        if (anterior && anterior->abiertaCon(ctx.strNombreBD, usuario, clave) && Responde(*anterior)) {
            ctx.cnnBD = std::move(anterior);
            AjustaConexion(ctx);
            return true;
        }
        anterior.reset();
        try {
            ctx.cnnBD->abre(ctx.strNombreBD, usuario, clave);
            AdoptaRolDelDueno(*ctx.cnnBD);
            return true;
        } catch (const Error &e) {
            ctx.cnnBD->cierra();
            ultimoError = e;
            return false;
        }
    };

    if (const auto faltante = BaseSqliteFaltante(ctx.strNombreBD)) {
        // The data source's database file is missing: nothing is opened.
        anterior.reset();
        ultimoError = faltante;
    } else if (controlador.contains(u"ORACLE")) {
        // 4. Oracle always takes the settings' credentials.
        respuesta = abre(ctx.strUsuarioBD, ctx.strClaveBD);
    } else if (controlador.contains(u"ACCESS")) {
        // 5. Access: no user, the database password.
        respuesta = abre(QString(), ctx.strClaveAccess);
        if (!respuesta && variante.claveAccessAlterna) {
            ultimoError.reset();
            respuesta = abre(QString(), ctx.strClaveAccessAlterna);
        }
        ctx.blnEsAccess = respuesta;
    } else {
        // 6. SQL Server and the rest: the caller's user when given.
        NuevaConexion(ctx);
        respuesta = strUsuario.isEmpty()
                        ? abre(ctx.strUsuarioBD, ctx.strClaveBD)
                        : abre(strUsuario.trimmed(), strClave.toUpper().trimmed());
    }

    std::optional<QString> inservible;
    if (respuesta && (inservible = BaseSqliteInservible(*ctx.cnnBD, ctx.strNombreBD))) {
        ctx.cnnBD->cierra();
        respuesta = false;
    }

    // 7. Failure report.
    if (!respuesta) {
        const qint32 numeroError = ultimoError ? ultimoError->numero() : 0;
        if (inservible)
            MuestraFalla(ctx, variante, *inservible);
        else if (numeroError == numero::AutenticacionFallida && !strUsuario.isEmpty())
            MuestraFalla(ctx, variante, kUsuarioInvalido);
        else if (numeroError == numero::BaseAccessNoEncontrada)
            MuestraFalla(ctx, variante, ultimoError->descripcion());
        else if (ultimoError && ultimoError->sqlstate() == u"HYT00")
            MuestraFalla(ctx, variante, SinRespuesta(ctx));
        else {
            if (numeroError == numero::NoEspecificado && variante.sinRespuesta)
                MuestraFalla(ctx, variante, QString::fromUtf16(variante.sinRespuesta));
            else
                MuestraFalla(ctx, variante, QString::fromUtf16(variante.otraFalla));
            // The fixed message does not say why: the driver's own text goes
            // to the log of whoever runs the program, and what to do when it
            // was the credentials of the settings.
            if (ultimoError && ctx.aviso) {
                ctx.aviso(QStringLiteral("El origen de datos %1 no se pudo abrir: %2")
                              .arg(ctx.strNombreBD, ultimoError->descripcion()));
                if (strUsuario.isEmpty() && FaltanCredenciales(*ultimoError))
                    ctx.aviso(PistaDeCredenciales(ctx.strNombreBD));
            }
        }
        return false;
    }

    // Passwords of this connection that any account may read.
    if (strUsuario.isEmpty() && ctx.aviso)
        for (const QString &aviso : ClavesALaVista(ctx.strNombreBD, ArchivoConfiguracion()))
            ctx.aviso(aviso);

    // 8. Time-out and the engine as it names itself.
    ctx.pantalla.fijaPuntero(Puntero::Normal);
    ctx.cnnBD->fijaTiempoComando(ctx.lngTiempoConsulta);
    ctx.blnEsAccess = ctx.cnnBD->nombreDbms().toUpper().contains(u"ACCESS");
    return true;
}

} // namespace

bool ConectaBaseDatos(Contexto &ctx, const QString &strUsuario, const QString &strClave)
{
    return Conecta(ctx, strUsuario, strClave, kConectaBaseDatos);
}

void PruebaOrigen(Conexion &cnn, const QString &dataSource, const QString &usuario, const QString &clave)
{
    if (const auto faltante = BaseSqliteFaltante(dataSource))
        throw *faltante;
    try {
        cnn.abre(dataSource, usuario, clave);
        AdoptaRolDelDueno(cnn);
    } catch (const Error &e) {
        cnn.cierra();
        if (!FaltanCredenciales(e))
            throw;
        throw Error(e.numero(),
                    QStringLiteral("%1 (%2)").arg(usuario.isEmpty() ? PistaDeCredenciales(dataSource)
                                                                    : QStringLiteral("El origen de datos %1 no "
                                                                                     "acepta el usuario %2 con esa "
                                                                                     "contraseña.")
                                                                          .arg(dataSource, usuario),
                                                  e.descripcion()),
                    e.sqlstate(), e.nativo(), e.motor());
    }
}

bool FaltanCredenciales(const Error &e)
{
    // psqlODBC reports a password that was never sent only in its text.
    return e.numero() == numero::AutenticacionFallida || e.descripcion().contains(u"no password supplied");
}

QString PistaDeCredenciales(const QString &dataSource)
{
    return QStringLiteral("El origen de datos %1 pide usuario y contraseña para la conexión que se abre antes del "
                          "ingreso. Guárdelos en la configuración con: kelvora-cli setup --dsn %1 --city CODIGO "
                          "--db-user USUARIO (la contraseña se pide en la terminal, sin eco, o se toma de "
                          "KELVORA_DB_PASSWORD; queda en Tervion.INI, legible solo por su dueño).")
        .arg(dataSource);
}

bool ConexionSirveAlIngreso(const Contexto &ctx)
{
    const QString controlador = Conexion::DescripcionControlador(ctx.strNombreBD).toUpper();
    if (controlador.contains(u"ORACLE") || controlador.contains(u"ACCESS"))
        return true;
    return !ctx.strUsuarioBD.isEmpty() && ctx.strUsuarioBD == ctx.strUsuarioBD.trimmed() && !ctx.strClaveBD.isEmpty()
           && ctx.strClaveBD == ctx.strClaveBD.toUpper().trimmed();
}

void ConectaDB(Contexto &ctx, const QString &strUsuarioSQL, const QString &strClaveSQL,
               bool &blnConectado)
{
    blnConectado = Conecta(ctx, strUsuarioSQL, strClaveSQL, kConectaDB);
}

void ConfiguraMotorJet([[maybe_unused]] Contexto &ctx)
{
#ifdef Q_OS_WIN
    const Puntero anterior = ctx.pantalla.puntero();
    ctx.pantalla.fijaPuntero(Puntero::Ocupado);
    const wchar_t *ruta = L"Software\\ODBC\\ODBC.INI\\Tervion\\Engines\\Jet";
    HKEY clave = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, ruta, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_CREATE_SUB_KEY, nullptr, &clave, nullptr) == ERROR_SUCCESS)
        RegCloseKey(clave);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ruta, 0, KEY_ALL_ACCESS, &clave) == ERROR_SUCCESS) {
        RegDeleteValueW(clave, L"MaxLocksPerFile");
        RegDeleteValueW(clave, L"MaxBufferSize");
        const DWORD bloqueos = 500000, buffer = 0;
        RegSetValueExW(clave, L"MaxLocksPerFile", 0, REG_DWORD,
                       reinterpret_cast<const BYTE *>(&bloqueos), sizeof bloqueos);
        RegSetValueExW(clave, L"MaxBufferSize", 0, REG_DWORD,
                       reinterpret_cast<const BYTE *>(&buffer), sizeof buffer);
        RegCloseKey(clave);
    }
    ctx.pantalla.fijaPuntero(anterior);
#endif
}

} // namespace kelvora
