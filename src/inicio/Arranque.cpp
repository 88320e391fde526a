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

namespace kelvora {

namespace {

// Whether `carpeta` is the folder `arbol` or lies inside it, links resolved.
bool DentroDe(const QString &carpeta, const QString &arbol)
{
    const QString raiz = QFileInfo(arbol).canonicalFilePath();
    const QString ruta = QFileInfo(carpeta).canonicalFilePath();
    return !raiz.isEmpty() && (ruta == raiz || ruta.startsWith(raiz + u'/'));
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

QString ArchivoDeBloqueo()
{
    const QString usuario = qEnvironmentVariable("USER", QStringLiteral("kelvora"));
    return QDir::temp().filePath(QStringLiteral("kelvora-%1.lock").arg(usuario));
}

QString IdentidadDeLaCopia(const QString &nombrePrograma)
{
    return QStringLiteral("%1 del usuario %2 en %3, proceso %4, desde %5")
        .arg(nombrePrograma, qEnvironmentVariable("USER", QStringLiteral("?")), QSysInfo::machineHostName())
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

std::unique_ptr<BloqueoArchivo> Arranca(Contexto &ctx, const QString &nombrePrograma)
{
    // 1. Single copy. The lock counts only while its process lives; a lock
    // file that holds anything else (empty, garbage, a folder) is no copy's.
    auto bloqueo = std::make_unique<BloqueoArchivo>(ArchivoDeBloqueo());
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
    // 4. Settings.
    LeeConfiguracion(ctx);
    // 5, 6. The data source opens with the settings' credentials.
    if (!ConectaBaseDatos(ctx, QString(), QString()))
        throw FinPrograma(FinPrograma::kAccesoRechazado);
    ctx.cnnBD->cierra();
    // 7.
    ctx.intIntentos = 0;
    return bloqueo;
}

} // namespace kelvora
