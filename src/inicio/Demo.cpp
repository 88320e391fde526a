#include "inicio/Demo.h"

#include "db/Conexion.h"
#include "inicio/Configuracion.h"
#include "inicio/Esquema.h"
#include "comun/ArchivoEntero.h"
#include "comun/ErrorDelSistema.h"
#include "comun/Utilidades.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>

namespace kelvora {

namespace {

const QString kDataSource = QStringLiteral("Tervion");

void Escribe(const QString &ruta, const QByteArray &contenido, ModoArchivo modo = ModoArchivo::ComoElAnterior)
{
    if (const QString falla = GuardaArchivo(ruta, contenido, modo); !falla.isEmpty())
        throw Error(numero::NoEspecificado, falla);
}

// Six characters: the login window takes passwords of at most six.
QString ClaveGenerada()
{
    const QString letras = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString clave;
    for (int i = 0; i < 6; ++i)
        clave += letras[QRandomGenerator::system()->bounded(letras.size())];
    return clave;
}

Error NoSeCopia(const QString &archivo, int numeroDelSistema)
{
    return Error(numero::NoEspecificado, QStringLiteral("No se pudo copiar %1: %2.")
                                             .arg(QDir::toNativeSeparators(archivo), TextoDelSistema(numeroDelSistema)));
}

void CopiaArchivo(const QString &archivo, const QString &copia)
{
    const int fuente = ::open(QFile::encodeName(archivo).constData(), O_RDONLY | O_CLOEXEC);
    if (fuente < 0)
        throw NoSeCopia(archivo, errno);
    // Read through Qt, which retries interrupted reads; a failed read leaves
    // the system's reason in errno.
    QFile lectura;
    lectura.open(fuente, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    ArchivoEntero destino(copia, ModoArchivo::ComoElAnterior);
    bool bien = destino.abre();
    char bloque[65536];
    qint64 leidos = 0;
    while (bien && (leidos = lectura.read(bloque, sizeof bloque)) != 0) {
        if (leidos < 0)
            throw NoSeCopia(archivo, errno);
        bien = destino.escribe(QByteArrayView(bloque, leidos));
    }
    if (!bien || !destino.confirma())
        throw Error(numero::NoEspecificado, destino.falla());
}

void CopiaArchivos(const QString &origen, const QString &destino)
{
    if (!QDir().mkpath(destino))
        throw Error(numero::NoEspecificado, QStringLiteral("No se pudo crear la carpeta %1").arg(destino));
    for (QDirIterator it(origen, QDir::Files); it.hasNext();) {
        const QString archivo = it.next();
        CopiaArchivo(archivo, QDir(destino).filePath(it.fileName()));
    }
}

// The folder of the demo: a new one, or one that exists empty. Returns the
// first folder that had to be made on the way (empty when it existed),
// which a failure removes whole.
QString PreparaCarpeta(const QString &carpeta)
{
    const QFileInfo info(carpeta);
    if (info.exists() && !info.isDir())
        throw Error(numero::NoEspecificado,
                    QStringLiteral("%1 no es una carpeta; la demostración se crea en una carpeta nueva.").arg(carpeta));
    if (info.exists()) {
        if (!QDir(carpeta).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            throw Error(numero::NoEspecificado,
                        QStringLiteral("La carpeta %1 no está vacía; la demostración se crea en una carpeta nueva o "
                                       "vacía, para no tocar nada de lo que ya hay.")
                            .arg(carpeta));
        return {};
    }
    QString primera = carpeta;
    while (!QFileInfo::exists(QFileInfo(primera).absolutePath()))
        primera = QFileInfo(primera).absolutePath();
    if (!QDir().mkpath(carpeta))
        throw Error(numero::NoEspecificado, QStringLiteral("No se pudo crear la carpeta %1").arg(carpeta));
    return primera;
}

// Takes back what a failed demo made: the folders it made, or what it put
// into the empty folder it was given.
void Deshace(const QString &carpeta, const QString &hecha)
{
    if (!hecha.isEmpty()) {
        QDir(hecha).removeRecursively();
        return;
    }
    const QDir dir(carpeta);
    for (const QFileInfo &dentro :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (dentro.isDir() && !dentro.isSymLink())
            QDir(dentro.filePath()).removeRecursively();
        else
            QFile::remove(dentro.filePath());
}

// Everything of the demo into its folder, made or empty; the database,
// and the data source that finds it, readable by the owner only.
void Llena(InstalacionDemo &demo, const QString &archivos)
{
    const QDir dir(demo.carpeta);
    const QString baseDatos = dir.filePath(QStringLiteral("tervion.db"));

    demo.odbcIni = dir.filePath(QStringLiteral("odbc.ini"));
    Escribe(demo.odbcIni, QStringLiteral("[ODBC Data Sources]\n%1 = SQLite3 ODBC Driver\n\n"
                                         "[%1]\nDriver = SQLite3\nDatabase = %2\nFKSupport = 1\n")
                              .arg(kDataSource, baseDatos)
                              .toUtf8(),
            ModoArchivo::Privado);
    // The driver fills the empty file and keeps its mode.
    Escribe(baseDatos, QByteArray(), ModoArchivo::Privado);
    Escribe(dir.filePath(kArchivoConfiguracion),
            QStringLiteral("[ODBC]\r\nUserNameBD=;\r\nPasswordBD=;\r\nQueryTimeout=60;\r\nDBName=%1;\r\n"
                           "\r\n[Main]\r\nCodCiudad=05001;\r\n")
                .arg(kDataSource)
                .toUtf8());
    if (!archivos.isEmpty() && QDir(archivos).exists())
        CopiaArchivos(archivos, dir.filePath(QStringLiteral("Archivos")));

    qputenv("ODBCINI", demo.odbcIni.toUtf8());
    Conexion cnn;
    cnn.abre(kDataSource, QString(), QString());
    CreaEsquema(cnn);
    CargaDatosDeDemostracion(cnn);
    cnn.prepara(QStringLiteral(
                    "INSERT INTO Usuario (Cod_Usuario, Nombre_Usuario, Estado_Usuario, Categoria_Usuario, "
                    "Cod_Mun_Contratacion_Usuario, Institucion_Usuario, Passw_Usuario) "
                    "VALUES (?, ?, 0, 1, '05001', '05001', ?)"))
        .ejecuta({demo.usuario, QStringLiteral("Usuario de demostración"),
                  clsUtilidades::EncriptaClave(demo.clave, true)});
}

} // namespace

InstalacionDemo CreaInstalacionDemo(const QString &carpeta, const QString &usuario,
                                    const QString &clave, const QString &archivos)
{
    InstalacionDemo demo;
    demo.carpeta = QDir(carpeta).absolutePath();
    demo.usuario = usuario.trimmed().toUpper();
    demo.claveGenerada = clave.isEmpty();
    demo.clave = demo.claveGenerada ? ClaveGenerada() : clave;
    const QString hecha = PreparaCarpeta(demo.carpeta);
    try {
        Llena(demo, archivos);
    } catch (...) {
        Deshace(demo.carpeta, hecha);
        throw;
    }
    return demo;
}

} // namespace kelvora
