/*
 * Warns about files holding the pre-login connection's password that every account may read.
 * ALaVista checks the file's world-read bit first, reads it once with LeeArchivoPerfil, then looks
 * up each key in one section. ClavesALaVista applies it to the settings file's ODBC section and to
 * each odbc.ini path from ArchivosOdbcIni, using the section named for the data source.
 */
#include "inicio/ClavesALaVista.h"

#include "inicio/ArchivoIni.h"

#include <QDir>
#include <QFileInfo>

namespace kelvora {

namespace {

// LeePerfil keeps one place for the NUL, so a value longer than 1023 characters is cut.
constexpr int kBuffer = 1024;

// Whether the file holds a value for one of the keys of the section and
// every account may read it.
bool ALaVista(const QString &archivo, const QString &seccion, const QStringList &claves)
{
    // An empty path, or a file without the world-read bit, is never opened.
    if (archivo.isEmpty() || !(QFileInfo(archivo).permissions() & QFileDevice::ReadOther))
        return false;
    const ArchivoLeido leido = LeeArchivoPerfil(archivo);
    if (!leido.leido())
        return false;
    for (const QString &clave : claves) {
        const QString valor = LeePerfil(leido.contenido, seccion, clave, QString(), kBuffer);
        // Only the part before the first semicolon counts: "secreto;x" counts, while " ;secreto"
        // reads as empty and does not.
        if (!valor.section(u';', 0, 0).trimmed().isEmpty())
            return true;
    }
    return false;
}

// The odbc.ini files of unixODBC: the user's ($ODBCINI, else ~/.odbc.ini)
// and the system's (in $ODBCSYSINI, else /etc).
QStringList ArchivosOdbcIni()
{
    const QString usuario = qEnvironmentVariable("ODBCINI", QDir::home().filePath(QStringLiteral(".odbc.ini")));
    const QString sistema = QDir(qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"))).filePath(QStringLiteral("odbc.ini"));
    return {usuario, sistema};
}

} // namespace

QStringList ClavesALaVista(const QString &dataSource, const QString &archivoAjustes)
{
    QStringList avisos;
    if (ALaVista(archivoAjustes, QStringLiteral("ODBC"), {QStringLiteral("PasswordBD")}))
        avisos << QStringLiteral("aviso: %1 guarda la contraseña de la conexión y cualquier cuenta del equipo puede "
                                 "leerlo; déjelo legible solo por su dueño (chmod 600 %1).")
                      .arg(QDir::toNativeSeparators(archivoAjustes));
    // With no data source name there is no section to look in, so neither odbc.ini file is
    // checked.
    for (const QString &odbcIni : ArchivosOdbcIni())
        if (!dataSource.isEmpty() && ALaVista(odbcIni, dataSource, {QStringLiteral("Password"), QStringLiteral("PWD")}))
            avisos << QStringLiteral("aviso: %1 guarda la contraseña del origen de datos %2 y cualquier cuenta del "
                                     "equipo puede leerlo; quítela de allí y guárdela con kelvora-cli setup --dsn %2 "
                                     "--db-user USUARIO (queda en un archivo legible solo por su dueño).")
                          .arg(QDir::toNativeSeparators(odbcIni), dataSource);
    return avisos;
}

} // namespace kelvora
