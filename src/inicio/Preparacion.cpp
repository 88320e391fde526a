#include "inicio/Preparacion.h"

#include "comun/Utilidades.h"
#include "db/Conexion.h"
#include "db/OrigenDatos.h"
#include "inicio/ArchivoIni.h"
#include "inicio/Configuracion.h"
#include "inicio/Esquema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QScopeGuard>

namespace kelvora {

namespace {

constexpr int kLargoClave = 6;  // what the login window's password field takes
constexpr int kLargoUsuario = 8; // the width of Cod_Usuario
constexpr int kBufferPerfil = 80; // what the settings' reading takes of a value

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

bool ExisteUsuario(Conexion &cnn, const QString &codigo)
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

QString RevisaCodCiudad(const QString &codigo, Conexion *cnn)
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

Credenciales CredencialesGuardadas(const QString &archivo)
{
    const ArchivoLeido leido = LeeArchivoPerfil(archivo);
    if (!leido.leido())
        return {};
    const auto valor = [&](const QString &clave) {
        const QString texto = LeePerfil(leido.contenido, QStringLiteral("ODBC"), clave, QString(), kBufferPerfil);
        return texto.contains(u';') ? texto.section(u';', 0, 0).trimmed() : QString();
    };
    return {valor(QStringLiteral("UserNameBD")), valor(QStringLiteral("PasswordBD"))};
}

QString RevisaCredenciales(const Credenciales &credenciales)
{
    static const QRegularExpression prohibidos(QStringLiteral("[;\\r\\n]"));
    const auto revisa = [](const QString &valor, const QString &cual) -> QString {
        if (valor.contains(prohibidos) || valor.trimmed() != valor || valor.size() > kBufferPerfil - 2)
            return QStringLiteral("%1 de la conexión no cabe en el archivo de configuración: sin \";\", sin blancos "
                                  "al principio o al final y hasta %2 caracteres.")
                .arg(cual)
                .arg(kBufferPerfil - 2);
        return {};
    };
    if (credenciales.usuario.isEmpty())
        return credenciales.clave.isEmpty() ? QString()
                                            : QStringLiteral("Hay contraseña de la conexión pero no su usuario.");
    if (const QString motivo = revisa(credenciales.usuario, QStringLiteral("El usuario")); !motivo.isEmpty())
        return motivo;
    return revisa(credenciales.clave, QStringLiteral("La contraseña"));
}

void GuardaConfiguracion(const QString &archivo, const QString &dataSource, const QString &codCiudad,
                         const Credenciales &credenciales)
{
    static const QRegularExpression prohibidos(QStringLiteral("[;\\[\\]\\r\\n]"));
    if (dataSource.trimmed().isEmpty() || dataSource.contains(prohibidos))
        throw Falla(QStringLiteral("El nombre del origen de datos \"%1\" no sirve.").arg(dataSource));
    if (const QString motivo = RevisaCodCiudad(codCiudad); !motivo.isEmpty())
        throw Falla(motivo);
    if (const QString motivo = RevisaCredenciales(credenciales); !motivo.isEmpty())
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
    // settings or the new ones, never a mix. Settings that hold the start-up
    // connection's password are readable by their owner only.
    QList<EntradaPerfil> entradas{{QStringLiteral("ODBC"), QStringLiteral("DBName"), dataSource.trimmed() + u';'}};
    if (!credenciales.usuario.isEmpty()) {
        entradas.append({QStringLiteral("ODBC"), QStringLiteral("UserNameBD"), credenciales.usuario + u';'});
        entradas.append({QStringLiteral("ODBC"), QStringLiteral("PasswordBD"), credenciales.clave + u';'});
    }
    if (LeePerfil(contenido, QStringLiteral("ODBC"), QStringLiteral("QueryTimeout"), QString(), 80).isEmpty())
        entradas.append({QStringLiteral("ODBC"), QStringLiteral("QueryTimeout"), QStringLiteral("60;")});
    entradas.append({QStringLiteral("Main"), QStringLiteral("CodCiudad"), codCiudad + u';'});
    const ModoArchivo modo = credenciales.usuario.isEmpty() ? ModoArchivo::ComoElAnterior : ModoArchivo::Privado;
    if (const auto fallo = EscribePerfil(archivo, entradas, modo))
        throw Falla(*fallo);
}

void CreaBaseDeLaFamilia(Conexion &cnn, const QString &nombre, const std::optional<UsuarioInicial> &usuario,
                         bool demostracion)
{
    if (usuario)
        RevisaUsuarioNuevo(usuario->codigo, usuario->codCiudad, usuario->clave);
    ExigeBaseSinFamilia(cnn, nombre);
    cnn.iniciaTransaccion();
    try {
        CreaEsquema(cnn);
        if (demostracion)
            CargaDatosDeDemostracion(cnn);
        if (usuario)
            AgregaUsuario(cnn, usuario->codigo, usuario->codCiudad, usuario->clave, true);
        cnn.confirma();
    } catch (const Error &) {
        try {
            cnn.deshace();
        } catch (const Error &) {
            // A connection that failed has undone the transaction itself.
        }
        throw;
    }
}

void CreaBaseSqlite(const QString &archivo, const QString &dataSource, const std::optional<UsuarioInicial> &usuario)
{
    const QString ruta = QFileInfo(archivo).absoluteFilePath();
    // A name that odbc.ini cannot hold as a section of its own.
    static const QRegularExpression prohibidos(QStringLiteral("[;=\\[\\]\\r\\n]"));
    if (dataSource.trimmed().isEmpty() || dataSource.contains(prohibidos))
        throw Falla(QStringLiteral("El nombre del origen de datos \"%1\" no sirve.").arg(dataSource));
    // A file name that a connection text cannot hold.
    static const QRegularExpression fueraDelTexto(QStringLiteral("[;{}\\r\\n]"));
    if (ruta.contains(fueraDelTexto))
        throw Falla(QStringLiteral("El nombre del archivo %1 no puede llevar \";\", \"{\" ni \"}\".").arg(ruta));
    // An existing data source of that name would be pointed elsewhere.
    for (const OrigenOdbc &origen : OrigenesOdbc())
        if (origen.nombre.compare(dataSource, Qt::CaseInsensitive) == 0)
            throw Falla(QStringLiteral("Ya existe el origen de datos %1; elija otro nombre para la base nueva.")
                            .arg(dataSource));
    if (QFileInfo::exists(ruta))
        throw Falla(QStringLiteral("El archivo %1 ya existe; elija un nombre nuevo para la base de datos.").arg(ruta));
    // Made whole in a temporary file beside it, readable by its owner only,
    // and renamed into place once complete: a stop meanwhile leaves no file
    // under the database's name.
    QFile temporal(QStringLiteral("%1.nueva-%2").arg(ruta).arg(QRandomGenerator::system()->generate64(), 0, 36));
    if (!temporal.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        throw Falla(QStringLiteral("No se pudo crear %1: %2").arg(temporal.fileName(), temporal.errorString()));
    temporal.close();
    auto borraTemporal = qScopeGuard([&] { temporal.remove(); });
    if (!temporal.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Falla(QStringLiteral("No se pudo crear %1: %2").arg(temporal.fileName(), temporal.errorString()));
    {
        Conexion cnn;
        cnn.abreConTexto(QStringLiteral("Driver=SQLite3;Database=%1").arg(temporal.fileName()));
        CreaBaseDeLaFamilia(cnn, ruta, usuario);
    }
    if (!temporal.rename(ruta))
        throw Falla(QStringLiteral("No se pudo poner la base de datos nueva en %1: %2").arg(ruta, temporal.errorString()));
    borraTemporal.dismiss();
    try {
        CreaOrigenSqliteDelUsuario(dataSource, ruta);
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

void AgregaUsuario(Conexion &cnn, const QString &codigo, const QString &codCiudad, const QString &clave,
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

void CambiaClave(Conexion &cnn, const QString &codigo, const QString &clave)
{
    const QString usuario = Codigo(codigo);
    ExigeClave(clave);
    if (!ExisteUsuario(cnn, usuario))
        throw Falla(QStringLiteral("El usuario %1 no existe; se agrega con: kelvora-cli user add %1 --city CODIGO")
                        .arg(usuario));
    cnn.prepara(QStringLiteral("UPDATE Usuario SET Passw_Usuario = ? WHERE Cod_Usuario = ?"))
        .ejecuta({clsUtilidades::EncriptaClave(clave, true), usuario});
}

} // namespace kelvora
