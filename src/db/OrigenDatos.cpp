#include "db/OrigenDatos.h"

#include "db/Conexion.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

namespace kelvora {

namespace {

QString Clave(const QString &dataSource, const char *clave)
{
    char valor[1024] = {};
    SQLGetPrivateProfileString(dataSource.toUtf8().constData(), clave, "", valor, sizeof valor, "ODBC.INI");
    return QString::fromUtf8(valor).trimmed();
}

} // namespace

QString ServidorDeOrigen(const QString &dataSource)
{
    QString servidor;
    for (const char *clave : {"Servername", "Server", "Host"})
        if (servidor = Clave(dataSource, clave); !servidor.isEmpty())
            break;
    const QString puerto = Clave(dataSource, "Port");
    return servidor.isEmpty() || puerto.isEmpty() ? servidor : servidor + u':' + puerto;
}

QString ArchivoDeBaseSqlite(const QString &dataSource)
{
    if (!Conexion::DescripcionControlador(dataSource).toUpper().contains(u"SQLITE"))
        return {};
    char base[1024] = {};
    SQLGetPrivateProfileString(dataSource.toUtf8().constData(), "Database", "", base, sizeof base, "ODBC.INI");
    const QString archivo = QString::fromUtf8(base).trimmed();
    return archivo == u":memory:" ? QString() : archivo;
}

namespace {

// An ODBC environment for listing what the driver manager knows.
class EntornoListado {
public:
    EntornoListado()
    {
        if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &entorno_) == SQL_ERROR)
            entorno_ = SQL_NULL_HENV;
        else
            SQLSetEnvAttr(entorno_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~EntornoListado()
    {
        if (entorno_ != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, entorno_);
    }
    SQLHENV handle() const { return entorno_; }

private:
    SQLHENV entorno_ = SQL_NULL_HENV;
};

QList<OrigenOdbc> OrigenesDe(SQLHENV entorno, SQLUSMALLINT primera, bool deSistema)
{
    QList<OrigenOdbc> origenes;
    SQLCHAR nombre[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR controlador[512];
    SQLSMALLINT largoNombre = 0, largoControlador = 0;
    for (SQLUSMALLINT direccion = primera;
         SQL_SUCCEEDED(SQLDataSources(entorno, direccion, nombre, sizeof nombre, &largoNombre, controlador,
                                      sizeof controlador, &largoControlador));
         direccion = SQL_FETCH_NEXT)
        origenes.append({QString::fromUtf8(reinterpret_cast<const char *>(nombre)),
                         QString::fromUtf8(reinterpret_cast<const char *>(controlador)), deSistema});
    return origenes;
}

} // namespace

QList<OrigenOdbc> OrigenesOdbc()
{
    EntornoListado entorno;
    if (entorno.handle() == SQL_NULL_HENV)
        return {};
    return OrigenesDe(entorno.handle(), SQL_FETCH_FIRST_USER, false)
           + OrigenesDe(entorno.handle(), SQL_FETCH_FIRST_SYSTEM, true);
}

QStringList ControladoresOdbc()
{
    EntornoListado entorno;
    QStringList controladores;
    if (entorno.handle() == SQL_NULL_HENV)
        return controladores;
    SQLCHAR descripcion[512];
    SQLCHAR atributos[2048];
    SQLSMALLINT largoDescripcion = 0, largoAtributos = 0;
    for (SQLUSMALLINT direccion = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(SQLDrivers(entorno.handle(), direccion, descripcion, sizeof descripcion, &largoDescripcion,
                                  atributos, sizeof atributos, &largoAtributos));
         direccion = SQL_FETCH_NEXT)
        controladores << QString::fromUtf8(reinterpret_cast<const char *>(descripcion));
    return controladores;
}

void CreaOrigenSqliteDelUsuario(const QString &nombre, const QString &archivo)
{
    const QByteArray dsn = nombre.toUtf8();
    UWORD modoAnterior = ODBC_BOTH_DSN;
    SQLGetConfigMode(&modoAnterior);
    SQLSetConfigMode(ODBC_USER_DSN);
    const bool escrito =
        SQLWritePrivateProfileString("ODBC Data Sources", dsn.constData(), "SQLite3 ODBC Driver", "odbc.ini")
        && SQLWritePrivateProfileString(dsn.constData(), "Driver", "SQLite3", "odbc.ini")
        && SQLWritePrivateProfileString(dsn.constData(), "Database", archivo.toUtf8().constData(), "odbc.ini")
        && SQLWritePrivateProfileString(dsn.constData(), "FKSupport", "1", "odbc.ini");
    SQLSetConfigMode(modoAnterior);
    if (!escrito)
        throw Error(numero::NoEspecificado,
                    QStringLiteral("No se pudo escribir el origen de datos %1 en el odbc.ini del usuario").arg(nombre));
}

void BorraOrigenDelUsuario(const QString &nombre)
{
    const QByteArray dsn = nombre.toUtf8();
    UWORD modoAnterior = ODBC_BOTH_DSN;
    SQLGetConfigMode(&modoAnterior);
    SQLSetConfigMode(ODBC_USER_DSN);
    // A null key removes the section; a null value removes the key.
    SQLWritePrivateProfileString(dsn.constData(), nullptr, nullptr, "odbc.ini");
    SQLWritePrivateProfileString("ODBC Data Sources", dsn.constData(), nullptr, "odbc.ini");
    SQLSetConfigMode(modoAnterior);
}

} // namespace kelvora
