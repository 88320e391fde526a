#include "db/OrigenDatos.h"

#include "db/ConexionOdbc.h"

#include <odbcinst.h>

namespace kelvora {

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
