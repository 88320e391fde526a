#include "comun/BloqueoArchivo.h"
#include "engine/EntornoOdbc.h"
#include "inicio/Arranque.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

mode_t Modo(const QString &ruta)
{
    struct stat datos {};
    return ::stat(QFile::encodeName(ruta).constData(), &datos) == 0 ? datos.st_mode & 07777 : 0;
}

// A demo installation, and the files a run writes beside it.
class ArchivosDeEjecucion : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo = temporal.ruta(QStringLiteral("demo"));
        ASSERT_EQ(Cli({QStringLiteral("demo"), demo}, QStringLiteral("CLAVE1")).salida, 0);
    }

    Ejecucion ejecuta(const QStringList &argumentos, const QStringList &entorno = {})
    {
        return Cli(QStringList{QStringLiteral("run"), QStringLiteral("--system-dir"), demo,
                               QStringLiteral("--app-dir"), demo, QStringLiteral("--user"), QStringLiteral("demo")}
                       + argumentos,
                   QStringLiteral("CLAVE1"),
                   QStringList{QStringLiteral("ODBCINI=") + QDir(demo).filePath(QStringLiteral("odbc.ini"))} + entorno);
    }

    CarpetaTemporal temporal;
    QString demo;
};

// A copy refused because another holds the user's lock or the database's
// leaves the other's statement log and report as they were; a copy that
// runs writes both, readable by their owner only.
TEST_F(ArchivosDeEjecucion, UnaCopiaRechazadaNoTocaLaBitacoraDeLaQueCorre)
{
    const QString bitacora = temporal.ruta(QStringLiteral("sentencias.log"));
    const QString informe = temporal.ruta(QStringLiteral("informe.json"));
    temporal.escribe(QStringLiteral("sentencias.log"), "de la copia que corre\n");
    temporal.escribe(QStringLiteral("informe.json"), "{}\n");
    const QStringList opciones{QStringLiteral("--sql-log"), bitacora, QStringLiteral("--report"), informe,
                               QStringLiteral("CupsSeccion")};
    QString motivo;
    for (const QString &cerrojo : {ArchivoDeBloqueo(motivo), QDir(demo).filePath(QStringLiteral("tervion.db.kelvora-lock"))}) {
        BloqueoArchivo otra(cerrojo);
        ASSERT_EQ(otra.toma(QStringLiteral("la copia que corre")), BloqueoArchivo::Resultado::Tomado) << cerrojo.toStdString();
        const Ejecucion rechazada = ejecuta(opciones);
        EXPECT_EQ(rechazada.salida, 4) << rechazada.errores.toStdString();
        EXPECT_EQ(temporal.lee(QStringLiteral("sentencias.log")), "de la copia que corre\n") << cerrojo.toStdString();
    }
    const Ejecucion corrida = ejecuta(opciones);
    EXPECT_EQ(corrida.salida, 0) << corrida.errores.toStdString();
    EXPECT_TRUE(temporal.lee(QStringLiteral("sentencias.log")).contains("Cups_Seccion"));
    EXPECT_FALSE(temporal.lee(QStringLiteral("sentencias.log")).contains("de la copia que corre"));
    EXPECT_EQ(Modo(bitacora), 0600u);
    EXPECT_EQ(Modo(informe), 0600u);
}

// The private lock folder: the lock is never where another account could
// make or hold it, not in a runtime folder open to others nor in a folder
// another account made in the temporary folder.
TEST_F(ArchivosDeEjecucion, ElBloqueoDelUsuarioEstaEnSuCarpetaPrivada)
{
    const QString abierta = temporal.ruta(QStringLiteral("runtime-abierta"));
    ASSERT_TRUE(QDir().mkdir(abierta));
    ::chmod(QFile::encodeName(abierta).constData(), 0777);
    const QString tmp = temporal.ruta(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(tmp));
    const Ejecucion corrida =
        ejecuta({QStringLiteral("CupsSeccion")},
                {QStringLiteral("XDG_RUNTIME_DIR=") + abierta, QStringLiteral("TMPDIR=") + tmp,
                 QStringLiteral("XDG_CACHE_HOME=") + temporal.ruta(QStringLiteral("cache"))});
    EXPECT_EQ(corrida.salida, 0) << corrida.errores.toStdString();
    const QString propia = QDir(tmp).filePath(QStringLiteral("kelvora-%1").arg(::geteuid()));
    EXPECT_EQ(Modo(propia), 0700u);
    EXPECT_TRUE(QDir(abierta).isEmpty());
    EXPECT_TRUE(QDir(tmp).entryList({QStringLiteral("*.lock")}).isEmpty());
}

// A log or a report that cannot be written ends the run with an error that
// says which file and why; a log's failure shows at once.
TEST_F(ArchivosDeEjecucion, UnaBitacoraOUnInformeQueNoSeEscribenSonUnError)
{
    const Ejecucion bitacora = ejecuta({QStringLiteral("--sql-log"), QStringLiteral("/dev/full"), QStringLiteral("CupsSeccion")});
    EXPECT_EQ(bitacora.salida, 2) << bitacora.errores.toStdString();
    EXPECT_EQ(bitacora.errores.count(u"No se pudo escribir el registro de sentencias /dev/full: no hay espacio en el "
                                     u"disco."),
              1)
        << bitacora.errores.toStdString();
    const Ejecucion informe = ejecuta({QStringLiteral("--report"), QStringLiteral("/dev/full"), QStringLiteral("CupsSeccion")});
    EXPECT_EQ(informe.salida, 2) << informe.errores.toStdString();
    EXPECT_TRUE(informe.errores.contains(u"no se pudo escribir el informe /dev/full: no hay espacio en el disco"))
        << informe.errores.toStdString();
}

// The passwords of Usuario.txt reach the database and never the log, in
// the text as built or as sent.
TEST_F(ArchivosDeEjecucion, LaBitacoraNoGuardaContrasenas)
{
    temporal.escribe(QStringLiteral("demo/Archivos/Usuario.txt"),
                     "JPEREZ,Juan,7123,falso,15/03/1980,Calle 10,444,Cra 50,555,R1,300,Planta,1,1,Medico,Esp,falso,"
                     "2,MP-1,Ped,Sec9Zq\n");
    const QString bitacora = temporal.ruta(QStringLiteral("sentencias.log"));
    const Ejecucion corrida = ejecuta({QStringLiteral("--sql-log"), bitacora, QStringLiteral("Usuario")});
    EXPECT_EQ(corrida.salida, 0) << corrida.errores.toStdString();
    const QByteArray texto = temporal.lee(QStringLiteral("sentencias.log"));
    EXPECT_FALSE(texto.contains("Sec9Zq")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("'***'")) << texto.toStdString();
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QDir(demo).filePath(QStringLiteral("tervion.db")),
                                             QStringLiteral("SELECT Passw_Usuario FROM Usuario WHERE Cod_Usuario = 'JPEREZ'")});
    if (sqlite.waitForFinished() && sqlite.exitCode() == 0) {
        EXPECT_EQ(sqlite.readAllStandardOutput().trimmed(), "Sec9Zq");
    }
}

// A folder given for the settings is the only place read: the user's own
// settings, which would open another database, are not.
TEST_F(ArchivosDeEjecucion, LaCarpetaDeConfiguracionDadaEsLaUnica)
{
    const QString vacia = temporal.ruta(QStringLiteral("sin-ajustes"));
    ASSERT_TRUE(QDir().mkdir(vacia));
    QDir().mkpath(temporal.ruta(QStringLiteral("config/kelvora")));
    QFile::copy(QDir(demo).filePath(QStringLiteral("Tervion.INI")), temporal.ruta(QStringLiteral("config/kelvora/Tervion.INI")));
    const Ejecucion corrida = Cli({QStringLiteral("run"), QStringLiteral("--system-dir"), vacia, QStringLiteral("--app-dir"),
                                   demo, QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("CupsSeccion")},
                                  QStringLiteral("CLAVE1"),
                                  {QStringLiteral("ODBCINI=") + QDir(demo).filePath(QStringLiteral("odbc.ini")),
                                   QStringLiteral("XDG_CONFIG_HOME=") + temporal.ruta(QStringLiteral("config"))});
    EXPECT_EQ(corrida.salida, 3) << corrida.errores.toStdString();
    EXPECT_TRUE(corrida.errores.contains(QStringLiteral("No existe el archivo de configuración %1/Tervion.INI").arg(vacia)))
        << corrida.errores.toStdString();
    EXPECT_TRUE(corrida.errores.contains(u"kelvora-cli setup")) << corrida.errores.toStdString();
    EXPECT_FALSE(corrida.errores.contains(u"Actualizando")) << corrida.errores.toStdString();
}

// schema on a database that has the family's tables says so and leaves
// it as it was.
TEST_F(ArchivosDeEjecucion, EsquemaSobreUnaBaseConLasTablasLoDice)
{
    const Ejecucion esquema = Cli({QStringLiteral("schema"), QStringLiteral("Tervion")}, QString(),
                                  {QStringLiteral("ODBCINI=") + QDir(demo).filePath(QStringLiteral("odbc.ini"))});
    EXPECT_EQ(esquema.salida, 3) << esquema.errores.toStdString();
    EXPECT_EQ(esquema.errores,
              u"kelvora-cli: La base de datos de Tervion ya tiene las tablas de la familia; no se creó nada.\n");
    EXPECT_EQ(ejecuta({QStringLiteral("CupsSeccion")}).salida, 0);
}

// demo writes only into a new or empty folder, and a demo that fails takes
// back everything it made.
TEST(DemoEnCarpeta, NoTocaUnaCarpetaConAlgoYDeshaceLoQueHizo)
{
    CarpetaTemporal temporal;
    temporal.escribe(QStringLiteral("odbc.ini"), "del usuario\n");
    const Ejecucion ocupada = Cli({QStringLiteral("demo"), temporal.ruta()}, QStringLiteral("CLAVE1"));
    EXPECT_EQ(ocupada.salida, 3);
    EXPECT_TRUE(ocupada.errores.contains(QStringLiteral("La carpeta %1 no está vacía").arg(temporal.ruta())))
        << ocupada.errores.toStdString();
    EXPECT_EQ(QDir(temporal.ruta()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("odbc.ini")});
    EXPECT_EQ(temporal.lee(QStringLiteral("odbc.ini")), "del usuario\n");

    // Files may not grow past 8 KB: the database cannot be made.
    const QString nueva = temporal.ruta(QStringLiteral("nueva/demo"));
    QProcess proceso;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("KELVORA_PASSWORD"), QStringLiteral("CLAVE1"));
    proceso.setProcessEnvironment(variables);
    proceso.start(QStringLiteral("bash"),
                  {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 8; exec \"$0\" demo \"$1\""),
                   QStringLiteral(KELVORA_CLI), nueva});
    ASSERT_TRUE(proceso.waitForFinished(60000));
    EXPECT_EQ(proceso.exitCode(), 3) << proceso.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(temporal.ruta(QStringLiteral("nueva"))));
}

} // namespace
