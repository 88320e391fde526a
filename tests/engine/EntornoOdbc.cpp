#include "engine/EntornoOdbc.h"

#include "db/Conexion.h"
#include "db/OrigenDatos.h"
#include "inicio/Configuracion.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvora::prueba {

namespace {

// The SQLite database file of the run; each test starts it anew.
QString &ArchivoSQLite()
{
    static QString archivo;
    return archivo;
}

QString Entorno(const char *nombre)
{
    return qEnvironmentVariable(nombre);
}

// A loopback port that nothing listens on: bound once, then released.
int PuertoCerrado()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&dir), sizeof dir);
    socklen_t largo = sizeof dir;
    getsockname(s, reinterpret_cast<sockaddr *>(&dir), &largo);
    close(s);
    return ntohs(dir.sin_port);
}

} // namespace

// A loopback port that listens for the whole test run and never answers:
// the system completes each connection and nobody reads from it.
int PuertoSilencioso()
{
    static const int puerto = [] {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in dir{};
        dir.sin_family = AF_INET;
        dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr *>(&dir), sizeof dir);
        listen(s, 64);
        socklen_t largo = sizeof dir;
        getsockname(s, reinterpret_cast<sockaddr *>(&dir), &largo);
        return int(ntohs(dir.sin_port));
    }();
    return puerto;
}

namespace {

// Only the SQLite source and the two disguised PostgreSQL ones are listed
// under "ODBC Data Sources"; the others are found through their Driver key.
QByteArray OdbcIni(const QString &carpeta)
{
    // With the TCP keepalives that the program advises for a PostgreSQL source.
    const QString pg = QStringLiteral("Driver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\nCommLog=0\npqopt=%2\n")
                           .arg(Entorno("KELVORA_PG_PORT"), QLatin1String(kVigilanciaTcpPostgres));
    const QString base = pg + QStringLiteral("Database=%1\n").arg(Entorno("KELVORA_PG_DB"));
    return QStringLiteral("[ODBC Data Sources]\n"
                          "KelvoraSQLite = SQLite3 ODBC Driver\n"
                          "KelvoraAccessPG = Microsoft Access Driver (*.mdb, *.accdb)\n"
                          "KelvoraOraclePG = Oracle in OraClient19Home1\n\n"
                          "[KelvoraSQLite]\nDriver=SQLite3\nDatabase=%1/kelvora.db\n\n"
                          "[KelvoraSQLiteEspera]\nDriver=SQLite3\nDatabase=%1/kelvora.db\nTimeout=200\n\n"
                          "[KelvoraSQLiteFaltante]\nDriver=SQLite3\nDatabase=%1/falta.db\n\n"
                          "[KelvoraSQLiteEnlace]\nDriver=SQLite3\nDatabase=%1/enlace.db\n\n"
                          "[KelvoraPG]\n%2\n"
                          "[KelvoraPGTransaccion]\n%2Protocol=7.4-1\n\n"
                          "[KelvoraAccessPG]\n%2Username=kelvora_access\n\n"
                          "[KelvoraOraclePG]\n%2\n"
                          "[KelvoraPGCli]\n%3Database=kelvora_cli\n\n"
                          "[KelvoraPGRun]\n%3Database=kelvora_run\n\n"
                          "[KelvoraPGOtra]\n%3Database=kelvora_otra\n\n"
                          "[KelvoraPGAplicacion]\n%2Protocol=7.4-0\n\n"
                          "[KelvoraPGPrevia]\n%3Database=kelvora_previa\nProtocol=7.4-0\n\n"
                          "[KelvoraPGPreviaSentencia]\n%3Database=kelvora_previa\n\n"
                          "[KelvoraPGPreviaTransaccion]\n%3Database=kelvora_previa\nProtocol=7.4-1\n\n"
                          "[KelvoraTDS]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=%4\nTDS_Version=7.4\n\n"
                          "[KelvoraSilencioso]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%5\n"
                          "Database=kelvora\nCommLog=0\n")
        .arg(carpeta, base, pg)
        .arg(PuertoCerrado())
        .arg(PuertoSilencioso())
        .toUtf8();
}

// The system's driver registrations with psqlODBC's communication log off.
// Debian registers the driver with CommLog=1, and psqlODBC takes the
// process-wide setting from there: a data source's CommLog=0 silences its
// connections, yet the last disconnection still opens a log file in the
// temporary folder for every process.
QByteArray OdbcInstIni()
{
    QFile sistema(qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc")) + QStringLiteral("/odbcinst.ini"));
    if (!sistema.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList lineas = sistema.readAll().split('\n');
    for (QByteArray &linea : lineas)
        if (linea.trimmed().toLower().startsWith("commlog"))
            linea = "CommLog=0";
    return lineas.join('\n');
}

// Each test parameter named after SQLite's driver takes SQLite through its
// ODBC driver, for the test and for the command lines it starts.
class CaminoSqlite : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &prueba) override
    {
        const QString nombre = QString::fromUtf8(prueba.name());
        if (nombre.endsWith(u"/SQLite") || nombre.endsWith(u"/KelvoraSQLite"))
            qputenv("KELVORA_SQLITE_POR_ODBC", "1");
        else
            qunsetenv("KELVORA_SQLITE_POR_ODBC");
    }
};

} // namespace

QString DsnDe(const char *parametro)
{
    const QString dsn = QString::fromUtf8(parametro);
    return dsn == u"KelvoraSQLiteNativo" ? kDsnSQLite : dsn;
}

Ejecucion Cli(const QStringList &argumentos, const QString &clave, const QStringList &entorno)
{
    QProcess proceso;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("KELVORA_PASSWORD"), clave);
    for (const QString &variable : entorno)
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    proceso.setProcessEnvironment(variables);
    proceso.start(QStringLiteral(KELVORA_CLI), argumentos);
    proceso.waitForFinished(120000);
    return {proceso.exitCode(), QString::fromUtf8(proceso.readAllStandardOutput()),
            QString::fromUtf8(proceso.readAllStandardError())};
}

bool HayPostgres()
{
    return !Entorno("KELVORA_PG_PORT").isEmpty();
}

QString UsuarioPostgres()
{
    return Entorno("KELVORA_PG_USER");
}

QString ClavePostgres()
{
    return Entorno("KELVORA_PG_PASSWORD");
}

void AbreConClavesForaneas(Conexion &conexion, const QString &dsn)
{
    if (dsn == kDsnSQLite) {
        conexion.abre(dsn, {}, {});
        conexion.ejecutaNativo(QStringLiteral("PRAGMA foreign_keys = ON"));
    } else {
        conexion.abre(dsn, UsuarioPostgres(), ClavePostgres());
    }
}

Instalacion::Instalacion(const QByteArray &tervionIni)
{
    carpeta_.escribe(kArchivoConfiguracion, tervionIni);
    qputenv("TERVION_SYSTEM_DIR", carpeta_.ruta().toUtf8());
    LeeConfiguracion(ctx);
}

QByteArray AjustesPara(const QString &dsn, const QString &usuario, const QString &clave, int tiempo)
{
    return QStringLiteral("[ODBC]\nUserNameBD=%1;\nPasswordBD=%2;\nQueryTimeout=%3;\nDBName=%4;\n"
                          "[Main]\nCodCiudad=05001;\n")
        .arg(usuario, clave)
        .arg(tiempo)
        .arg(dsn)
        .toUtf8();
}

void EnMotor::SetUp()
{
    if (esPostgres() && !HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL (KELVORA_PG_PORT); scripts/test.sh lo inicia";
    reinicia();
}

void EnMotor::reinicia()
{
    cnn.cierra();
    if (!esPostgres())
        QFile::remove(ArchivoSQLite());
    abreComoAdministrador(cnn);
}

void EnMotor::abreComoAdministrador(Conexion &conexion) const
{
    conexion.abre(dsn(), esPostgres() ? UsuarioPostgres() : QString(), esPostgres() ? ClavePostgres() : QString());
}

bool EnMotor::esPostgres() const
{
    return QLatin1String(GetParam()) == QLatin1String("PostgreSQL");
}

QString EnMotor::dsn() const
{
    return esPostgres() ? kDsnPostgres : kDsnSQLite;
}

QByteArray EnMotor::ajustesAdministrador() const
{
    return esPostgres() ? AjustesPara(dsn(), UsuarioPostgres(), ClavePostgres(), 45)
                        : AjustesPara(dsn(), QString(), QString(), 45);
}

} // namespace kelvora::prueba

int main(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The data sources live in a private odbc.ini for the whole run.
    QTemporaryDir carpeta;
    QFile odbcIni(carpeta.filePath(QStringLiteral("odbc.ini")));
    if (!odbcIni.open(QIODevice::WriteOnly)
        || odbcIni.write(kelvora::prueba::OdbcIni(carpeta.path())) < 0)
        return 2;
    odbcIni.close();
    QFile odbcInstIni(carpeta.filePath(QStringLiteral("odbcinst.ini")));
    if (!odbcInstIni.open(QIODevice::WriteOnly) || odbcInstIni.write(kelvora::prueba::OdbcInstIni()) < 0)
        return 2;
    odbcInstIni.close();
    kelvora::prueba::ArchivoSQLite() = carpeta.filePath(QStringLiteral("kelvora.db"));
    qputenv("ODBCINI", odbcIni.fileName().toUtf8());
    qputenv("ODBCSYSINI", carpeta.path().toUtf8());
    ::testing::UnitTest::GetInstance()->listeners().Append(new kelvora::prueba::CaminoSqlite);
    return RUN_ALL_TESTS();
}
