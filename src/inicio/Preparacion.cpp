#include "inicio/Preparacion.h"

#include "comun/Utilidades.h"
#include "db/ConexionOdbc.h"
#include "db/OrigenDatos.h"
#include "inicio/ArchivoIni.h"
#include "inicio/Configuracion.h"
#include "inicio/Esquema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kelvora {

namespace {

constexpr int kLargoClave = 6;  // what the login window's password field takes
constexpr int kLargoUsuario = 8; // the width of Cod_Usuario

Error Falla(const QString &texto)
{
    return Error(numero::NoEspecificado, texto);
}

QString Codigo(const QString &codigo)
{
    const QString limpio = codigo.trimmed().toUpper();
    static const QRegularExpression valido(QStringLiteral("^[A-Z0-9_.-]{1,%1}$").arg(kLargoUsuario));
    if (!valido.match(limpio).hasMatch())
        throw Falla(QStringLiteral("El código de usuario \"%1\" no sirve: de 1 a %2 letras sin tilde, cifras, "
                                   "\"_\", \".\" o \"-\".")
                        .arg(codigo)
                        .arg(kLargoUsuario));
    return limpio;
}

bool ExisteUsuario(ConexionOdbc &cnn, const QString &codigo)
{
    return !cnn.prepara(QStringLiteral("SELECT Cod_Usuario FROM Usuario WHERE Cod_Usuario = ?"))
                .consulta({codigo})
                .eof();
}

void ExigeClave(const QString &clave)
{
    if (const QString motivo = RevisaClave(clave); !motivo.isEmpty())
        throw Falla(motivo);
}

// A folder where a new file can be made: it exists and admits writing.
bool CarpetaEscribible(const QString &carpeta)
{
    const QFileInfo info(carpeta);
    return info.isDir() && info.isWritable();
}

} // namespace

QString RevisaCodCiudad(const QString &codigo, ConexionOdbc *cnn)
{
    static const QRegularExpression cinco(QStringLiteral("^[0-9]{5}$"));
    if (!cinco.match(codigo).hasMatch())
        return QStringLiteral("El código del municipio debe tener 5 cifras (el DANE, por ejemplo 05001): \"%1\".")
            .arg(codigo);
    if (!cnn)
        return {};
    try {
        if (cnn->prepara(QStringLiteral("SELECT Cod_Municipio FROM Municipio WHERE Cod_Municipio = ?"))
                .consulta({codigo})
                .eof())
            return QStringLiteral("El municipio %1 no está en la tabla Municipio de la base de datos.").arg(codigo);
    } catch (const Error &e) {
        // A database without the table cannot tell; any other failure can.
        if (e.numero() != numero::ObjetoInexistente)
            throw;
    }
    return {};
}

QString LugarEscribible()
{
    for (const QString &lugar : LugaresDeConfiguracion()) {
        const QFileInfo archivo(lugar);
        if (archivo.exists()) {
            if (archivo.isFile() && archivo.isWritable())
                return lugar;
            continue;
        }
        const QString carpeta = archivo.absolutePath();
        // The user's own folder may be made; the others must be there.
        const bool delUsuario = lugar != LugaresDeConfiguracion().constLast() && !QFileInfo::exists(carpeta)
                                && QDir().mkpath(carpeta);
        if (delUsuario || CarpetaEscribible(carpeta))
            return lugar;
    }
    return {};
}

void GuardaConfiguracion(const QString &archivo, const QString &dataSource, const QString &codCiudad)
{
    static const QRegularExpression prohibidos(QStringLiteral("[;\\[\\]\\r\\n]"));
    if (dataSource.trimmed().isEmpty() || dataSource.contains(prohibidos))
        throw Falla(QStringLiteral("El nombre del origen de datos \"%1\" no sirve.").arg(dataSource));
    if (const QString motivo = RevisaCodCiudad(codCiudad); !motivo.isEmpty())
        throw Falla(motivo);
    if (!QDir().mkpath(QFileInfo(archivo).absolutePath()))
        throw Falla(QStringLiteral("No se pudo crear la carpeta de %1").arg(archivo));
    QByteArray contenido;
    if (QFileInfo::exists(archivo)) {
        const ArchivoLeido leido = LeeArchivoPerfil(archivo);
        if (!leido.leido())
            throw Falla(leido.motivo);
        contenido = leido.contenido;
    }
    // One writing for every key: a kill or a full disk leaves the old
    // settings or the new ones, never a mix.
    QList<EntradaPerfil> entradas{{QStringLiteral("ODBC"), QStringLiteral("DBName"), dataSource.trimmed() + u';'}};
    if (LeePerfil(contenido, QStringLiteral("ODBC"), QStringLiteral("QueryTimeout"), QString(), 80).isEmpty())
        entradas.append({QStringLiteral("ODBC"), QStringLiteral("QueryTimeout"), QStringLiteral("60;")});
    entradas.append({QStringLiteral("Main"), QStringLiteral("CodCiudad"), codCiudad + u';'});
    if (const auto fallo = EscribePerfil(archivo, entradas))
        throw Falla(*fallo);
}

void CreaBaseSqlite(const QString &archivo, const QString &dataSource)
{
    const QString ruta = QFileInfo(archivo).absoluteFilePath();
    // A name that odbc.ini cannot hold as a section of its own.
    static const QRegularExpression prohibidos(QStringLiteral("[;=\\[\\]\\r\\n]"));
    if (dataSource.trimmed().isEmpty() || dataSource.contains(prohibidos))
        throw Falla(QStringLiteral("El nombre del origen de datos \"%1\" no sirve.").arg(dataSource));
    // An existing data source of that name would be pointed elsewhere.
    for (const OrigenOdbc &origen : OrigenesOdbc())
        if (origen.nombre.compare(dataSource, Qt::CaseInsensitive) == 0)
            throw Falla(QStringLiteral("Ya existe el origen de datos %1; elija otro nombre para la base nueva.")
                            .arg(dataSource));
    if (QFileInfo::exists(ruta))
        throw Falla(QStringLiteral("El archivo %1 ya existe; elija un nombre nuevo para la base de datos.").arg(ruta));
    // Made empty first, readable by its owner only; the driver then fills it.
    QFile nuevo(ruta);
    if (!nuevo.open(QIODevice::NewOnly | QIODevice::WriteOnly)
        || !nuevo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Falla(QStringLiteral("No se pudo crear %1: %2").arg(ruta, nuevo.errorString()));
    nuevo.close();
    try {
        CreaOrigenSqliteDelUsuario(dataSource, ruta);
        ConexionOdbc cnn;
        cnn.abre(dataSource, QString(), QString());
        CreaEsquema(cnn);
        cnn.cierra();
    } catch (const Error &) {
        BorraOrigenDelUsuario(dataSource);
        QFile::remove(ruta);
        throw;
    }
}

QString RevisaClave(const QString &clave)
{
    if (clave.isEmpty())
        return QStringLiteral("La contraseña está vacía.");
    if (clave.size() > kLargoClave)
        return QStringLiteral("La contraseña tiene más de %1 caracteres, los que admite la ventana de ingreso.")
            .arg(kLargoClave);
    if (clave.trimmed() != clave)
        return QStringLiteral("La contraseña empieza o termina en blanco.");
    return {};
}

void RevisaUsuarioNuevo(const QString &codigo, const QString &codCiudad, const QString &clave)
{
    Codigo(codigo);
    if (const QString motivo = RevisaCodCiudad(codCiudad); !motivo.isEmpty())
        throw Falla(motivo);
    ExigeClave(clave);
}

void AgregaUsuario(ConexionOdbc &cnn, const QString &codigo, const QString &codCiudad, const QString &clave,
                   bool baseNueva)
{
    const QString usuario = Codigo(codigo);
    if (const QString motivo = RevisaCodCiudad(codCiudad, baseNueva ? nullptr : &cnn); !motivo.isEmpty())
        throw Falla(motivo);
    ExigeClave(clave);
    if (ExisteUsuario(cnn, usuario))
        throw Falla(QStringLiteral("El usuario %1 ya existe; su contraseña se cambia con: kelvora-cli user password %1")
                        .arg(usuario));
    cnn.prepara(QStringLiteral("INSERT INTO Usuario (Cod_Usuario, Nombre_Usuario, Estado_Usuario, Categoria_Usuario, "
                               "Cod_Mun_Contratacion_Usuario, Institucion_Usuario, Passw_Usuario) "
                               "VALUES (?, ?, 0, 1, ?, ?, ?)"))
        .ejecuta({usuario, usuario, codCiudad, codCiudad, clsUtilidades::EncriptaClave(clave, true)});
}

void CambiaClave(ConexionOdbc &cnn, const QString &codigo, const QString &clave)
{
    const QString usuario = Codigo(codigo);
    ExigeClave(clave);
    if (!ExisteUsuario(cnn, usuario))
        throw Falla(QStringLiteral("El usuario %1 no existe; se agrega con: kelvora-cli user add %1 --city CODIGO")
                        .arg(usuario));
    cnn.prepara(QStringLiteral("UPDATE Usuario SET Passw_Usuario = ? WHERE Cod_Usuario = ?"))
        .ejecuta({clsUtilidades::EncriptaClave(clave, true), usuario});
}

QString IngresoDelMotor(ConexionOdbc &cnn, const QString &codigo)
{
    const QString usuario = Codigo(codigo);
    switch (cnn.motor()) {
    case Motor::PostgreSQL: {
        const QString dueno = cnn.consultaNativa(QStringLiteral("SELECT current_user AS dueno"))
                                  .campo(QStringLiteral("dueno"))
                                  .toString();
        return QStringLiteral("En PostgreSQL el ingreso abre la base de datos con el rol del propio usuario y su "
                              "contraseña en mayúsculas; créelo como administrador del servidor:\n"
                              "  CREATE ROLE \"%1\" LOGIN PASSWORD 'CONTRASEÑA EN MAYÚSCULAS';\n"
                              "  GRANT \"%2\" TO \"%1\";")
            .arg(usuario, dueno);
    }
    case Motor::SqlServer:
        return QStringLiteral("En SQL Server el ingreso abre la base de datos con el inicio de sesión del propio "
                              "usuario y su contraseña en mayúsculas; créelo como administrador del servidor:\n"
                              "  CREATE LOGIN [%1] WITH PASSWORD = 'CONTRASEÑA EN MAYÚSCULAS';\n"
                              "  CREATE USER [%1] FOR LOGIN [%1];\n"
                              "  ALTER ROLE db_owner ADD MEMBER [%1];")
            .arg(usuario);
    default:
        return {};
    }
}

} // namespace kelvora
