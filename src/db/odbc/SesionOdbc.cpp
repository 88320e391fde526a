#include "db/odbc/SesionOdbc.h"

#include <QElapsedTimer>
#include <QStringList>

#include <odbcinst.h>

// Handles, errors, opening and transactions of a connection through ODBC.

namespace kelvora::odbc {

namespace {

std::shared_ptr<Sesion> Conecta(const std::function<short(void *)> &conexion, const AjustesDeApertura &ajustes)
{
    auto entorno = std::make_shared<SesionOdbc>();
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &entorno->env);
    SQLSetEnvAttr(entorno->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Verifica(SQLAllocHandle(SQL_HANDLE_DBC, entorno->env, &entorno->dbc), SQL_HANDLE_ENV, entorno->env, *entorno);
    if (ajustes.tiempoConexion > 0)
        SQLSetConnectAttr(entorno->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(SQLULEN(ajustes.tiempoConexion)), 0);

    QElapsedTimer reloj;
    reloj.start();
    if (!SQL_SUCCEEDED(conexion(entorno->dbc))) {
        const Error e = ErrorDe(SQL_HANDLE_DBC, entorno->dbc, entorno->motor, entorno->nombreDbms);
        // Drivers tell a login time-out apart in their own words, if at all:
        // an opening that failed only once the time was up is one.
        if (ajustes.tiempoConexion > 0 && reloj.elapsed() >= qint64(ajustes.tiempoConexion) * 1000)
            throw Error(numero::NoEspecificado, e.descripcion(), QStringLiteral("HYT00"), e.nativo(), e.motor());
        // An opening that no server answered is the unspecified failure that
        // the connection's messages tell apart; a lost link only counts as
        // the database failing once it was open.
        if (e.numero() == numero::FallaDeLaBase || e.numero() == numero::TiempoAgotado)
            throw Error(numero::NoEspecificado, e.descripcion(), e.sqlstate(), e.nativo(), e.motor());
        throw e;
    }
    entorno->conectado = true;

    SQLWCHAR nombre[256] = {};
    SQLSMALLINT bytes = 0;
    if (SQL_SUCCEEDED(SQLGetInfoW(entorno->dbc, SQL_DBMS_NAME, nombre, sizeof nombre, &bytes)))
        entorno->nombreDbms = Q(nombre, std::min<qsizetype>(bytes / 2, std::size(nombre) - 1));
    entorno->motor = MotorDeNombre(entorno->nombreDbms);
    entorno->tiempoComando = ajustes.tiempoComando;
    // The embedded engines have no server to wait for.
    if (ajustes.espera && entorno->motor != Motor::SQLite && entorno->motor != Motor::Access)
        entorno->vigia = std::make_unique<Vigia>(ajustes.espera);
    return entorno;
}

} // namespace

Error ErrorDe(SQLSMALLINT tipo, SQLHANDLE manejador, Motor motor, const QString &nombreMotor)
{
    QString estado;
    qint32 nativo = 0;
    QStringList mensajes;
    for (SQLSMALLINT registro = 1;; ++registro) {
        SQLWCHAR sqlstate[6] = {};
        SQLINTEGER codigo = 0;
        SQLWCHAR mensaje[2048];
        SQLSMALLINT largo = 0;
        const SQLRETURN r = SQLGetDiagRecW(tipo, manejador, registro, sqlstate, &codigo, mensaje,
                                           SQLSMALLINT(std::size(mensaje)), &largo);
        if (!SQL_SUCCEEDED(r))
            break;
        if (registro == 1) {
            estado = Q(sqlstate, 5);
            nativo = codigo;
        }
        mensajes << Q(mensaje, std::min<qsizetype>(largo, std::size(mensaje) - 1));
    }
    if (estado.isEmpty())
        return Error(numero::NoEspecificado, QStringLiteral("Error de ODBC sin diagnóstico"),
                     QString(), 0, nombreMotor);
    const QString descripcion = mensajes.join(u'\n');
    return Error(NumeroDeErrorOdbc(motor, estado, nativo, descripcion), descripcion, estado,
                 nativo, nombreMotor);
}

SQLRETURN Verifica(SQLRETURN r, SQLSMALLINT tipo, SQLHANDLE manejador, const Sesion &sesion)
{
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        throw ErrorDe(tipo, manejador, sesion.motor, sesion.nombreDbms);
    return r;
}

SesionOdbc::~SesionOdbc()
{
    if (conectado)
        SQLDisconnect(dbc);
    if (dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, env);
}

std::shared_ptr<SentenciaMotor> SesionOdbc::nuevaSentencia()
{
    return std::make_shared<SentenciaOdbc>(std::static_pointer_cast<SesionOdbc>(shared_from_this()));
}

void SesionOdbc::fijaAutocommit(bool activo)
{
    const SQLRETURN r = SQLSetConnectAttr(
        dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(activo ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    if (!activo)
        Verifica(r, SQL_HANDLE_DBC, dbc, *this);
}

bool SesionOdbc::termina(SQLSMALLINT como)
{
    return SQL_SUCCEEDED(Espera(*this, [&] { return SQLEndTran(SQL_HANDLE_DBC, dbc, como); }));
}

std::optional<Error> SesionOdbc::confirmaEnMotor()
{
    if (termina(SQL_COMMIT))
        return std::nullopt;
    return ErrorDe(SQL_HANDLE_DBC, dbc, motor, nombreDbms);
}

// SQLite undoes the whole transaction by itself after some failures (a full
// disk, an I/O error, also at COMMIT) while sqliteodbc still takes it for
// open: its ROLLBACK then fails with "no transaction is active", and it
// would begin no later transaction, so that every statement of the next
// batches would commit by itself. The engine did undo everything: a
// transaction begun and rolled back puts the driver in step again. A
// transaction the engine still holds refuses the BEGIN, and the ROLLBACK's
// own failure stands.
std::optional<Error> SesionOdbc::deshaceEnMotor()
{
    if (termina(SQL_ROLLBACK))
        return std::nullopt;
    const Error fallo = ErrorDe(SQL_HANDLE_DBC, dbc, motor, nombreDbms);
    if (motor != Motor::SQLite)
        return fallo;
    try {
        directa(QStringLiteral("BEGIN"));
    } catch (const Error &) {
        return fallo;
    }
    if (termina(SQL_ROLLBACK))
        return std::nullopt;
    return ErrorDe(SQL_HANDLE_DBC, dbc, motor, nombreDbms);
}

std::shared_ptr<Sesion> AbreOrigen(const QString &dataSource, const QString &usuario, const QString &clave,
                                   const AjustesDeApertura &ajustes)
{
    // User and password travel as arguments of their own, never inside a
    // connection text, so nothing in them can add connection attributes.
    std::u16string fuente = dataSource.toStdU16String();
    std::u16string usuarioW = usuario.toStdU16String();
    std::u16string claveW = clave.toStdU16String();
    // The driver takes their lengths in 16 bits: a longer value would reach
    // it cut to what is left over, and could open with a prefix of itself.
    constexpr size_t kLargoMaximo = 32767;
    if (usuarioW.size() > kLargoMaximo || claveW.size() > kLargoMaximo)
        throw Error(numero::AutenticacionFallida,
                    QStringLiteral("El usuario o la contraseña superan los %1 caracteres que admite el controlador")
                        .arg(kLargoMaximo));
    return Conecta([&](void *dbc) {
        return SQLConnectW(dbc, W(fuente), SQLSMALLINT(fuente.size()), W(usuarioW), SQLSMALLINT(usuarioW.size()),
                           W(claveW), SQLSMALLINT(claveW.size()));
    }, ajustes);
}

std::shared_ptr<Sesion> AbreConTexto(const QString &conexion, const AjustesDeApertura &ajustes)
{
    std::u16string texto = conexion.toStdU16String();
    return Conecta([&](void *dbc) {
        SQLWCHAR completa[1024];
        SQLSMALLINT largo = 0;
        return SQLDriverConnectW(dbc, nullptr, W(texto), SQLSMALLINT(texto.size()), completa,
                                 SQLSMALLINT(std::size(completa)), &largo, SQL_DRIVER_NOPROMPT);
    }, ajustes);
}

QString DescripcionControlador(const QString &dataSource)
{
    const QByteArray nombre = dataSource.toUtf8();
    char descripcion[1024] = {};
    SQLGetPrivateProfileString("ODBC Data Sources", nombre.constData(), "", descripcion,
                               sizeof descripcion, "ODBC.INI");
    if (descripcion[0] == '\0')
        SQLGetPrivateProfileString(nombre.constData(), "Driver", "", descripcion,
                                   sizeof descripcion, "ODBC.INI");
    return QString::fromUtf8(descripcion);
}

} // namespace kelvora::odbc
