#include "db/ConexionOdbc.h"
#include "db/Demo.h"
#include "db/Esquema.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace kelvora;

// The headless front end. Exit codes: 0 done, 3 configuration or connection
// refused, 64 usage.

namespace {

constexpr int kSalidaConfiguracion = 3;
constexpr int kSalidaUso = 64;

QTextStream &Salida()
{
    static QTextStream salida(stdout);
    return salida;
}

QTextStream &Errores()
{
    static QTextStream errores(stderr);
    return errores;
}

int Uso()
{
    Errores() << "uso: kelvora-cli demo CARPETA [--user CODIGO]\n"
                 "     kelvora-cli schema DATASOURCE [--user USUARIO]\n"
                 "La contraseña se toma de KELVORA_PASSWORD.\n";
    return kSalidaUso;
}

// The program's folder, which holds Archivos.
QString DirectorioAplicacion()
{
    const QString entorno = qEnvironmentVariable("KELVORA_APP_DIR");
    return entorno.isEmpty() ? QStringLiteral(KELVORA_DIRECTORIO_DATOS) : entorno;
}

int Demo(const QString &carpeta, const QString &usuario)
{
    const InstalacionDemo demo =
        CreaInstalacionDemo(carpeta, usuario, qEnvironmentVariable("KELVORA_PASSWORD"),
                            QDir(DirectorioAplicacion()).filePath(QStringLiteral("Archivos")));
    const QString programas = QCoreApplication::applicationDirPath();
    QTextStream &out = Salida();
    out << "Instalación de demostración creada en " << demo.carpeta << "\n"
        << "  Usuario: " << demo.usuario << "\n";
    if (demo.claveGenerada)
        out << "  Contraseña: " << demo.clave << "   (se muestra solo esta vez)\n";
    out << "\nPrograma de escritorio:\n"
        << "  ODBCINI=" << demo.odbcIni << " TERVION_SYSTEM_DIR=" << demo.carpeta
        << " KELVORA_APP_DIR=" << demo.carpeta << " " << programas << "/kelvora\n"
        << "\nEjecución sin ventanas (la contraseña en KELVORA_PASSWORD):\n"
        << "  ODBCINI=" << demo.odbcIni << " " << programas << "/kelvora-cli run --system-dir "
        << demo.carpeta << " --app-dir " << demo.carpeta << " --user " << demo.usuario << " --all\n";
    return 0;
}

int Esquema(const QString &dataSource, const QString &usuario)
{
    ConexionOdbc cnn;
    cnn.abre(dataSource, usuario, qEnvironmentVariable("KELVORA_PASSWORD"));
    CreaEsquema(cnn);
    Salida() << "Base de datos de la familia creada en " << dataSource << " (" << cnn.nombreDbms()
             << ")\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    QStringList argumentos = aplicacion.arguments().mid(1);
    QString usuario;
    if (const qsizetype i = argumentos.indexOf(QStringLiteral("--user")); i >= 0) {
        if (i + 1 >= argumentos.size())
            return Uso();
        usuario = argumentos.takeAt(i + 1);
        argumentos.removeAt(i);
    }
    if (argumentos.size() != 2)
        return Uso();
    try {
        if (argumentos[0] == u"demo")
            return Demo(argumentos[1], usuario.isEmpty() ? QStringLiteral("DEMO") : usuario);
        if (argumentos[0] == u"schema")
            return Esquema(argumentos[1], usuario);
    } catch (const Error &e) {
        Errores() << "Kelvora: " << e.descripcion() << "\n";
        return kSalidaConfiguracion;
    }
    return Uso();
}
