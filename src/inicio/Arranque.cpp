#include "inicio/Arranque.h"

#include "inicio/ConectaBaseDatos.h"
#include "inicio/Configuracion.h"
#include "comun/CarpetaPrivada.h"
#include "comun/Contexto.h"
#include "comun/FinPrograma.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace kelvora {

namespace {

// Whether `carpeta` is the folder `arbol` or lies inside it, links resolved.
bool DentroDe(const QString &carpeta, const QString &arbol)
{
    const QString raiz = QFileInfo(arbol).canonicalFilePath();
    const QString ruta = QFileInfo(carpeta).canonicalFilePath();
    return !raiz.isEmpty() && (ruta == raiz || ruta.startsWith(raiz + u'/'));
}

// The user running this copy: the account's name as the system knows it
// (a service or a scheduled run may have no USER), else $USER, else the
// number of the account.
QString NombreDelUsuario()
{
#ifdef Q_OS_UNIX
    if (const passwd *cuenta = ::getpwuid(::geteuid()); cuenta && cuenta->pw_name && *cuenta->pw_name)
        return QString::fromLocal8Bit(cuenta->pw_name);
    const QString numero = QString::number(::geteuid());
#else
    const QString numero = QStringLiteral("desconocido");
#endif
    return qEnvironmentVariable("USER", numero);
}

} // namespace

QString DirectorioAplicacion(const QString &carpetaDelPrograma)
{
    const QString entorno = qEnvironmentVariable("KELVORA_APP_DIR");
    if (!entorno.isEmpty())
        return entorno;
    if (QDir(carpetaDelPrograma).exists(QStringLiteral("Archivos")))
        return carpetaDelPrograma;
    if (DentroDe(carpetaDelPrograma, QStringLiteral(KELVORA_ARBOL_COMPILACION)))
        return QStringLiteral(KELVORA_ARBOL_FUENTES);
    return QDir::cleanPath(QDir(carpetaDelPrograma).filePath(QStringLiteral(KELVORA_DATOS_INSTALADOS)));
}

QString ArchivoDeBloqueo(QString &motivo)
{
    const QString carpeta = CarpetaDelUsuario(motivo);
    return carpeta.isEmpty() ? QString() : QDir(carpeta).filePath(QStringLiteral("kelvora.lock"));
}

QString IdentidadDeLaCopia(const QString &nombrePrograma)
{
    return QStringLiteral("%1 del usuario %2 en %3, proceso %4, desde %5")
        .arg(nombrePrograma, NombreDelUsuario(), QSysInfo::machineHostName())
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

std::unique_ptr<BloqueoArchivo> Arranca(Contexto &ctx, const QString &nombrePrograma, const std::function<bool()> &asistente)
{
    // 1. Single copy. The lock counts only while its process lives; a lock
    // file that holds anything else (empty, garbage, a folder) is no copy's.
    QString sinCarpeta;
    const QString archivoDeBloqueo = ArchivoDeBloqueo(sinCarpeta);
    if (archivoDeBloqueo.isEmpty()) {
        ctx.pantalla.mensaje(QStringLiteral("No hay dónde poner el archivo de bloqueo: %1").arg(sinCarpeta),
                             nombrePrograma, Icono::Critico, Botones::Aceptar);
        throw FinPrograma(FinPrograma::kAccesoRechazado);
    }
    auto bloqueo = std::make_unique<BloqueoArchivo>(archivoDeBloqueo);
    switch (bloqueo->toma(IdentidadDeLaCopia(nombrePrograma))) {
    case BloqueoArchivo::Resultado::Tomado:
        break;
    case BloqueoArchivo::Resultado::Ocupado:
        ctx.pantalla.mensaje(QStringLiteral("¡Una copia de la aplicación está en ejecución!"), nombrePrograma,
                             Icono::Exclamacion, Botones::Aceptar);
        if (ctx.aviso)
            ctx.aviso(QStringLiteral("El archivo de bloqueo %1 lo tiene: %2")
                          .arg(QDir::toNativeSeparators(bloqueo->ruta()),
                               bloqueo->ocupante().isEmpty() ? QStringLiteral("otro proceso") : bloqueo->ocupante()));
        throw FinPrograma(FinPrograma::kOtraCopia);
    case BloqueoArchivo::Resultado::Imposible:
        ctx.pantalla.mensaje(QStringLiteral("No se puede usar el archivo de bloqueo %1: %2")
                                 .arg(QDir::toNativeSeparators(bloqueo->ruta()), bloqueo->falla()),
                             nombrePrograma, Icono::Critico, Botones::Aceptar);
        throw FinPrograma(FinPrograma::kAccesoRechazado);
    }
    // The private copies that previews killed on the way left behind.
    for (const QString &carpeta : BorraCarpetasAbandonadas(kPrefijoCopiaVistaPrevia))
        if (ctx.aviso)
            ctx.aviso(QStringLiteral("Se borró la copia que dejó una vista previa cuyo proceso ya no existe: %1")
                          .arg(QDir::toNativeSeparators(carpeta)));
    // 2. Common services.
    ctx.utilidades().Inicializa();
    // 3. Jet engine tuning.
    ConfiguraMotorJet(ctx);
    // 4, 5, 6. Settings, from the first place that has them, named in the
    // log; the data source opens with the settings' credentials.
    do {
        const QString archivo = ArchivoConfiguracion();
        if (archivo.isEmpty() && !asistente) {
            ctx.pantalla.mensaje(FaltaConfiguracion(), nombrePrograma, Icono::Critico, Botones::Aceptar);
            throw FinPrograma(FinPrograma::kAccesoRechazado);
        }
        if (ctx.aviso)
            ctx.aviso(archivo.isEmpty() ? FaltaConfiguracion()
                                        : QStringLiteral("Configuración leída de %1").arg(QDir::toNativeSeparators(archivo)));
        LeeConfiguracion(ctx);
        if (ConectaBaseDatos(ctx, QString(), QString()))
            break;
        if (!asistente || !asistente())
            throw FinPrograma(FinPrograma::kAccesoRechazado);
    } while (true);
    // 6. The start-up connection stays open for the login only when the login
    // could go on with it (it opens the data source with the same
    // credentials); a login with other credentials closes it before its own
    // opening.
    if (!ConexionSirveAlIngreso(ctx))
        ctx.cnnBD->cierra();
    // 7.
    ctx.intIntentos = 0;
    return bloqueo;
}

} // namespace kelvora
