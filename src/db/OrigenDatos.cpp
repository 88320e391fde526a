#include "db/OrigenDatos.h"

#include "db/ConexionOdbc.h"

#include <odbcinst.h>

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
    if (!ConexionOdbc::DescripcionControlador(dataSource).toUpper().contains(u"SQLITE"))
        return {};
    char base[1024] = {};
    SQLGetPrivateProfileString(dataSource.toUtf8().constData(), "Database", "", base, sizeof base, "ODBC.INI");
    const QString archivo = QString::fromUtf8(base).trimmed();
    return archivo == u":memory:" ? QString() : archivo;
}

} // namespace kelvora
