#include "inicio/Demo.h"

#include "db/ConexionOdbc.h"
#include "inicio/Configuracion.h"
#include "inicio/Esquema.h"
#include "comun/Utilidades.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

namespace kelvora {

namespace {

const QString kDataSource = QStringLiteral("Tervion");

void Escribe(const QString &ruta, const QByteArray &contenido,
             QFileDevice::Permissions permisos = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ReadGroup | QFileDevice::ReadOther)
{
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(contenido) != contenido.size() || !archivo.commit()
        || !QFile::setPermissions(ruta, permisos))
        throw Error(numero::NoEspecificado, QStringLiteral("No se pudo escribir %1").arg(ruta));
}

// Readable by the owner only: the database and the data source that finds it.
constexpr QFileDevice::Permissions kSoloDueno = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Six characters: the login window takes passwords of at most six.
QString ClaveGenerada()
{
    const QString letras = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString clave;
    for (int i = 0; i < 6; ++i)
        clave += letras[QRandomGenerator::system()->bounded(letras.size())];
    return clave;
}

void CopiaArchivos(const QString &origen, const QString &destino)
{
    QDir().mkpath(destino);
    for (QDirIterator it(origen, QDir::Files); it.hasNext();) {
        const QString archivo = it.next();
        const QString copia = QDir(destino).filePath(it.fileName());
        if (!QFile::copy(archivo, copia))
            throw Error(numero::NoEspecificado, QStringLiteral("No se pudo copiar %1").arg(archivo));
    }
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
    const QDir dir(demo.carpeta);
    const QString baseDatos = dir.filePath(QStringLiteral("tervion.db"));
    if (QFile::exists(baseDatos) || QFile::exists(dir.filePath(kArchivoConfiguracion)))
        throw Error(numero::NoEspecificado,
                    QStringLiteral("La carpeta %1 ya tiene una instalación; use una carpeta nueva.")
                        .arg(demo.carpeta));
    if (!QDir().mkpath(demo.carpeta))
        throw Error(numero::NoEspecificado, QStringLiteral("No se pudo crear %1").arg(demo.carpeta));

    demo.odbcIni = dir.filePath(QStringLiteral("odbc.ini"));
    Escribe(demo.odbcIni, QStringLiteral("[ODBC Data Sources]\n%1 = SQLite3 ODBC Driver\n\n"
                                         "[%1]\nDriver = SQLite3\nDatabase = %2\nFKSupport = 1\n")
                              .arg(kDataSource, baseDatos)
                              .toUtf8(),
            kSoloDueno);
    // The driver fills the empty file and keeps its mode.
    Escribe(baseDatos, QByteArray(), kSoloDueno);
    Escribe(dir.filePath(kArchivoConfiguracion),
            QStringLiteral("[ODBC]\r\nUserNameBD=;\r\nPasswordBD=;\r\nQueryTimeout=60;\r\nDBName=%1;\r\n"
                           "\r\n[Main]\r\nCodCiudad=05001;\r\n")
                .arg(kDataSource)
                .toUtf8());
    if (!archivos.isEmpty() && QDir(archivos).exists())
        CopiaArchivos(archivos, dir.filePath(QStringLiteral("Archivos")));

    qputenv("ODBCINI", demo.odbcIni.toUtf8());
    ConexionOdbc cnn;
    cnn.abre(kDataSource, QString(), QString());
    CreaEsquema(cnn);
    CargaDatosDeDemostracion(cnn);
    cnn.prepara(QStringLiteral(
                    "INSERT INTO Usuario (Cod_Usuario, Nombre_Usuario, Estado_Usuario, Categoria_Usuario, "
                    "Cod_Mun_Contratacion_Usuario, Institucion_Usuario, Passw_Usuario) "
                    "VALUES (?, ?, 0, 1, '05001', '05001', ?)"))
        .ejecuta({demo.usuario, QStringLiteral("Usuario de demostración"),
                  clsUtilidades::EncriptaClave(demo.clave, true)});
    return demo;
}

} // namespace kelvora
