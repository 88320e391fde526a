#include "inicio/Arranque.h"

#include "inicio/ConectaBaseDatos.h"
#include "inicio/Configuracion.h"
#include "comun/Contexto.h"
#include "comun/FinPrograma.h"

#include <QDir>
#include <QFileInfo>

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

std::unique_ptr<QLockFile> Arranca(Contexto &ctx, const QString &nombrePrograma)
{
    // 1. Single copy.
    auto bloqueo = std::make_unique<QLockFile>(ArchivoDeBloqueo());
    bloqueo->setStaleLockTime(0); // a lock counts only while its process lives
    if (!bloqueo->tryLock(0)) {
        ctx.pantalla.mensaje(QStringLiteral("¡Una copia de la aplicación está en ejecución!"), nombrePrograma,
                             Icono::Exclamacion, Botones::Aceptar);
        throw FinPrograma(FinPrograma::kOtraCopia);
    }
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
