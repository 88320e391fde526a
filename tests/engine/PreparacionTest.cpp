#include "engine/EntornoOdbc.h"
#include "db/OrigenDatos.h"
#include "inicio/Preparacion.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <sys/stat.h>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// Runs as the server's administrator the role statements that a command
// printed for the program user `codigo`, after checking that they hold the
// password only as a secret and give the role membership in `dueno`.
void CorreLoQueDice(const Ejecucion &salida, const QString &codigo, const QString &clave, const QString &dueno)
{
    ASSERT_FALSE((salida.texto + salida.errores).contains(clave.toUpper())) << salida.texto.toStdString();
    QStringList sentencias;
    for (const QString &linea : salida.texto.split(u'\n'))
        if (linea.startsWith(QStringLiteral("  CREATE ROLE \"%1\" LOGIN PASSWORD 'SCRAM-SHA-256$4096:").arg(codigo))
            || linea.startsWith(QStringLiteral("  ALTER ROLE \"%1\" PASSWORD 'SCRAM-SHA-256$4096:").arg(codigo))
            || linea == QStringLiteral("  GRANT \"%1\" TO \"%2\";").arg(dueno, codigo))
            sentencias << linea.trimmed();
    ASSERT_FALSE(sentencias.isEmpty()) << salida.texto.toStdString();
    Conexion administrador;
    administrador.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    for (const QString &sentencia : sentencias)
        administrador.ejecutaNativo(sentencia);
}

// A new installation by the command line alone: the family schema with its
// first user, the settings written by setup, then runs that log in as the
// users made by the command line. On SQLite and on PostgreSQL, each through
// a data source of its own in a private odbc.ini.
class Preparacion : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        if (esPostgres() && !HayPostgres())
            GTEST_SKIP() << "sin servidor PostgreSQL";
        QString origen = QStringLiteral("[Nueva]\nDriver=SQLite3\nDatabase=%1\n").arg(temporal.ruta(QStringLiteral("nueva.db")));
        if (esPostgres()) {
            Conexion administrador;
            administrador.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
            for (const char *sql : {"DROP DATABASE IF EXISTS kelvora_nueva", "CREATE DATABASE kelvora_nueva",
                                    "DROP ROLE IF EXISTS \"ADMKV\"", "DROP ROLE IF EXISTS \"LUISKV\""})
                administrador.ejecutaNativo(QString::fromUtf8(sql));
            origen = QStringLiteral("[Nueva]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\n"
                                    "Database=kelvora_nueva\nUsername=%2\nPassword=%3\nProtocol=7.4-0\n")
                         .arg(qEnvironmentVariable("KELVORA_PG_PORT"), UsuarioPostgres(), ClavePostgres());
        }
        temporal.escribe(QStringLiteral("odbc.ini"), origen.toUtf8());
        sistema = temporal.ruta(QStringLiteral("sistema"));
    }

    bool esPostgres() const { return QLatin1String(GetParam()) == QLatin1String("PostgreSQL"); }

    // kelvora-cli with the private odbc.ini, the user's settings folder in
    // the test's folder and no TERVION_SYSTEM_DIR.
    Ejecucion cli(const QStringList &argumentos, const QString &clave) const
    {
        return Cli(argumentos, clave,
                   {QStringLiteral("ODBCINI=") + temporal.ruta(QStringLiteral("odbc.ini")),
                    QStringLiteral("XDG_CONFIG_HOME=") + temporal.ruta(QStringLiteral("config")),
                    QStringLiteral("TERVION_SYSTEM_DIR="), QStringLiteral("TMPDIR=") + temporal.ruta()});
    }

    Ejecucion corre(const QString &usuario, const QString &clave) const
    {
        return cli({QStringLiteral("run"), QStringLiteral("--system-dir"), sistema, QStringLiteral("--user"), usuario,
                    QStringLiteral("TipoDocumento")},
                   clave);
    }

    // On PostgreSQL the login opens the database as the user: the role the
    // command asked for, made as it said.
    void creaRol(const Ejecucion &salida, const QString &codigo, const QString &clave) const
    {
        if (esPostgres())
            CorreLoQueDice(salida, codigo, clave, UsuarioPostgres());
    }

    // Statements of the engine's own on the new database, as the server's
    // administrator.
    void enLaBaseNueva(const QStringList &sentencias) const
    {
        Conexion cnn;
        if (esPostgres())
            cnn.abreConTexto(QStringLiteral("DSN=%1;Database=kelvora_nueva;UID=%2;PWD=%3")
                                 .arg(kDsnPostgres, UsuarioPostgres(), ClavePostgres()));
        else
            cnn.abreConTexto(QStringLiteral("Driver=SQLite3;Database=%1").arg(temporal.ruta(QStringLiteral("nueva.db"))));
        for (const QString &sentencia : sentencias)
            cnn.ejecutaNativo(sentencia);
    }

    CarpetaTemporal temporal;
    QString sistema;
};

// The schema, its seed and the first user are made in one transaction: a
// statement that fails late in the script leaves no table behind, and once
// its cause is gone the same command works. A database with some of the
// family's tables, as an interrupted creation of an older version left it,
// is named as half made; one with all of them is said to have them.
TEST_P(Preparacion, EsquemaInterrumpidoNoDejaNadaYSeReconoceUnoAMedias)
{
    const QStringList orden{QStringLiteral("schema"), QStringLiteral("Nueva"), QStringLiteral("--admin"),
                            QStringLiteral("admkv"), QStringLiteral("--city"), QStringLiteral("05001")};
    // An index that takes the name of one of the last tables of the script.
    enLaBaseNueva({QStringLiteral("CREATE TABLE estorbo (x int)"),
                   QStringLiteral("CREATE INDEX p_parametro_comparacion ON estorbo (x)")});
    const Ejecucion fallida = cli(orden, QStringLiteral("clave1"));
    EXPECT_EQ(fallida.salida, 3) << fallida.errores.toStdString();
    const Ejecucion otraVez = cli(orden, QStringLiteral("clave1"));
    EXPECT_EQ(otraVez.errores, fallida.errores) << "la primera dejó algo hecho";

    enLaBaseNueva({QStringLiteral("DROP TABLE estorbo")});
    const Ejecucion buena = cli(orden, QStringLiteral("clave1"));
    ASSERT_EQ(buena.salida, 0) << buena.errores.toStdString();
    const Ejecucion repetida = cli(orden, QStringLiteral("clave1"));
    EXPECT_EQ(repetida.salida, 3);
    EXPECT_EQ(repetida.errores,
              u"kelvora-cli: La base de datos de Nueva ya tiene las tablas de la familia; no se creó nada.\n");

    enLaBaseNueva({QStringLiteral("DROP TABLE p_parametro_comparacion"), QStringLiteral("DROP TABLE otros_parametros")});
    const Ejecucion aMedias = cli(orden, QStringLiteral("clave1"));
    EXPECT_EQ(aMedias.salida, 3);
    EXPECT_EQ(aMedias.errores,
              u"kelvora-cli: La base de datos de Nueva quedó a medias de una creación que no terminó: tiene 118 de "
              u"las 120 tablas de la familia. No se creó nada: bórrela, o vacíela, y dé la orden otra vez.\n");
}

// A user refused before the schema is made leaves the database empty, so
// the same command with a good password works; a municipality missing from
// the seed of a database just made does not stop its first user.
TEST_P(Preparacion, EsquemaConAdministradorRechazadoNoDejaNadaAMedias)
{
    const QStringList orden{QStringLiteral("schema"), QStringLiteral("Nueva"), QStringLiteral("--admin"),
                            QStringLiteral("admkv"), QStringLiteral("--city"), QStringLiteral("08001")};
    const Ejecucion larga = cli(orden, QStringLiteral("clave1234"));
    EXPECT_EQ(larga.salida, 3) << larga.errores.toStdString();
    EXPECT_TRUE(larga.errores.contains(u"más de 6 caracteres")) << larga.errores.toStdString();
    const Ejecucion buena = cli(orden, QStringLiteral("clave1"));
    ASSERT_EQ(buena.salida, 0) << buena.errores.toStdString();
    EXPECT_TRUE(buena.texto.contains(u"Usuario del programa ADMKV agregado, activo, municipio 08001."))
        << buena.texto.toStdString();
}

TEST_P(Preparacion, EsquemaConAdministradorSetupYEjecucion)
{
    const Ejecucion esquema = cli({QStringLiteral("schema"), QStringLiteral("Nueva"), QStringLiteral("--admin"),
                                   QStringLiteral("admkv"), QStringLiteral("--city"), QStringLiteral("05001")},
                                  QStringLiteral("clave1"));
    ASSERT_EQ(esquema.salida, 0) << esquema.errores.toStdString();
    EXPECT_TRUE(esquema.texto.contains(u"Usuario del programa ADMKV agregado, activo, municipio 05001."))
        << esquema.texto.toStdString();
    EXPECT_FALSE((esquema.texto + esquema.errores).contains(u"clave1"));
    creaRol(esquema, QStringLiteral("ADMKV"), QStringLiteral("clave1"));

    // setup refuses what would not work and writes nothing then.
    const Ejecucion sinMunicipio = cli({QStringLiteral("setup"), QStringLiteral("--dsn"), QStringLiteral("Nueva"),
                                        QStringLiteral("--city"), QStringLiteral("99999"), QStringLiteral("--system-dir"),
                                        sistema},
                                       QString());
    EXPECT_EQ(sinMunicipio.salida, 3);
    EXPECT_EQ(sinMunicipio.errores, u"kelvora-cli: El municipio 99999 no está en la tabla Municipio de la base de datos.\n");
    const Ejecucion sinOrigen = cli({QStringLiteral("setup"), QStringLiteral("--dsn"), QStringLiteral("NoExiste"),
                                     QStringLiteral("--city"), QStringLiteral("05001"), QStringLiteral("--system-dir"),
                                     sistema},
                                    QString());
    EXPECT_EQ(sinOrigen.salida, 3);
    EXPECT_TRUE(sinOrigen.errores.startsWith(u"kelvora-cli: el origen de datos NoExiste no abre: "))
        << sinOrigen.errores.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(sistema).filePath(QStringLiteral("Tervion.INI"))));

    const Ejecucion setup = cli({QStringLiteral("setup"), QStringLiteral("--dsn"), QStringLiteral("Nueva"),
                                 QStringLiteral("--city"), QStringLiteral("05001"), QStringLiteral("--system-dir"), sistema},
                                QString());
    ASSERT_EQ(setup.salida, 0) << setup.errores.toStdString();
    const QString ini = QDir(sistema).filePath(QStringLiteral("Tervion.INI"));
    EXPECT_TRUE(setup.texto.contains(QStringLiteral("Configuración guardada en ") + ini)) << setup.texto.toStdString();
    QFile ajustes(ini);
    ASSERT_TRUE(ajustes.open(QIODevice::ReadOnly));
    EXPECT_EQ(ajustes.readAll(), QByteArray("[ODBC]\nDBName=Nueva;\nQueryTimeout=60;\n[Main]\nCodCiudad=05001;\n"));

    const Ejecucion run = corre(QStringLiteral("admkv"), QStringLiteral("clave1"));
    EXPECT_EQ(run.salida, 0) << run.errores.toStdString();
    EXPECT_TRUE(run.texto.contains(u"Resumen: 1 tarea, 0 con errores")) << run.texto.toStdString();
    EXPECT_TRUE(run.errores.contains(QStringLiteral("kelvora-cli: Configuración leída de ") + ini))
        << run.errores.toStdString();

    // A later user, and a new password.
    const Ejecucion alta = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("luiskv"),
                                QStringLiteral("--city"), QStringLiteral("05088"), QStringLiteral("--system-dir"), sistema},
                               QStringLiteral("uno"));
    ASSERT_EQ(alta.salida, 0) << alta.errores.toStdString();
    creaRol(alta, QStringLiteral("LUISKV"), QStringLiteral("uno"));
    EXPECT_EQ(corre(QStringLiteral("luiskv"), QStringLiteral("uno")).salida, 0);
    const Ejecucion otraVez = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("luiskv"),
                                   QStringLiteral("--city"), QStringLiteral("05088"), QStringLiteral("--system-dir"),
                                   sistema},
                                  QStringLiteral("dos"));
    EXPECT_EQ(otraVez.salida, 3);
    EXPECT_TRUE(otraVez.errores.contains(u"kelvora-cli: El usuario LUISKV ya existe")) << otraVez.errores.toStdString();

    const Ejecucion cambio = cli({QStringLiteral("user"), QStringLiteral("password"), QStringLiteral("luiskv"),
                                  QStringLiteral("--system-dir"), sistema},
                                 QStringLiteral("dos"));
    ASSERT_EQ(cambio.salida, 0) << cambio.errores.toStdString();
    // The start-up connection is the server's administrator here: it
    // changes the role itself.
    if (esPostgres()) {
        EXPECT_TRUE(cambio.texto.contains(u"Contraseña del rol LUISKV cambiada también en el servidor."))
            << cambio.texto.toStdString();
    }
    EXPECT_EQ(corre(QStringLiteral("luiskv"), QStringLiteral("uno")).salida, 3);
    EXPECT_EQ(corre(QStringLiteral("luiskv"), QStringLiteral("dos")).salida, 0);

    // Without --system-dir: the first writable place, the user's folder.
    const Ejecucion propia = cli({QStringLiteral("setup"), QStringLiteral("--dsn"), QStringLiteral("Nueva"),
                                  QStringLiteral("--city"), QStringLiteral("05088")},
                                 QString());
    ASSERT_EQ(propia.salida, 0) << propia.errores.toStdString();
    EXPECT_TRUE(propia.texto.contains(QStringLiteral("Configuración guardada en ")
                                      + temporal.ruta(QStringLiteral("config/kelvora/Tervion.INI"))))
        << propia.texto.toStdString();
}

// A data source whose SQLite file does not exist is refused by setup as the
// start-up refuses it: no file is made and no settings are written.
TEST(Setup, OrigenSinSuArchivoSqliteSeRechazaSinCrearNada)
{
    CarpetaTemporal temporal;
    const QString base = temporal.ruta(QStringLiteral("no-existe.db"));
    temporal.escribe(QStringLiteral("odbc.ini"), QStringLiteral("[Roto]\nDriver=SQLite3\nDatabase=%1\n").arg(base).toUtf8());
    const QString sistema = temporal.ruta(QStringLiteral("sistema"));
    const Ejecucion setup = Cli({QStringLiteral("setup"), QStringLiteral("--dsn"), QStringLiteral("Roto"),
                                 QStringLiteral("--city"), QStringLiteral("05001"), QStringLiteral("--system-dir"), sistema},
                                QString(),
                                {QStringLiteral("ODBCINI=") + temporal.ruta(QStringLiteral("odbc.ini")),
                                 QStringLiteral("XDG_CONFIG_HOME=") + temporal.ruta(QStringLiteral("config"))});
    EXPECT_EQ(setup.salida, 3);
    EXPECT_EQ(setup.errores,
              QStringLiteral("kelvora-cli: el origen de datos Roto no abre: No se pudo encontrar el archivo '%1'.\n").arg(base));
    EXPECT_FALSE(QFile::exists(base));
    EXPECT_FALSE(QFile::exists(QDir(sistema).filePath(QStringLiteral("Tervion.INI"))));
}

// An office's server: the family's tables belong to a role of their own
// that nobody logs in as; the connection before the login and each program
// user are login roles that are members of it. Whatever any of them
// creates belongs to the owner role, so every user can run after another.
TEST(Oficina, DosUsuariosDelProgramaSobreElRolDueno)
{
    if (!HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL";
    Conexion administrador;
    administrador.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    for (const char *sql : {"DROP DATABASE IF EXISTS kelvora_oficina", "DROP ROLE IF EXISTS \"KVANA\"",
                            "DROP ROLE IF EXISTS \"KVLUIS\"", "DROP ROLE IF EXISTS kv_arranque",
                            "DROP ROLE IF EXISTS kv_oficina", "CREATE ROLE kv_oficina NOLOGIN",
                            "CREATE ROLE kv_arranque LOGIN PASSWORD 'arranque-1'", "GRANT kv_oficina TO kv_arranque",
                            "CREATE DATABASE kelvora_oficina OWNER kv_oficina"})
        administrador.ejecutaNativo(QString::fromUtf8(sql));
    CarpetaTemporal temporal;
    const QString odbcIni = temporal.ruta(QStringLiteral("odbc.ini"));
    temporal.escribe(QStringLiteral("odbc.ini"),
                     QStringLiteral("[Oficina]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\n"
                                    "Database=kelvora_oficina\nProtocol=7.4-0\n")
                         .arg(qEnvironmentVariable("KELVORA_PG_PORT"))
                         .toUtf8());
    const QString sistema = temporal.ruta(QStringLiteral("sistema"));
    const QString ini = QDir(sistema).filePath(QStringLiteral("Tervion.INI"));
    const auto cli = [&](const QStringList &argumentos, const QString &clave, const QStringList &mas = {}) {
        return Cli(argumentos, clave,
                   QStringList{QStringLiteral("ODBCINI=") + odbcIni,
                               QStringLiteral("XDG_CONFIG_HOME=") + temporal.ruta(QStringLiteral("config")),
                               QStringLiteral("TERVION_SYSTEM_DIR="), QStringLiteral("TMPDIR=") + temporal.ruta()}
                       + mas);
    };
    const QString claveArranque = QStringLiteral("KELVORA_DB_PASSWORD=arranque-1");
    const QStringList setup{QStringLiteral("setup"), QStringLiteral("--dsn"), QStringLiteral("Oficina"),
                            QStringLiteral("--city"), QStringLiteral("05001"), QStringLiteral("--system-dir"), sistema};
    const auto corre = [&](const QString &usuario, const QString &clave) {
        return cli({QStringLiteral("run"), QStringLiteral("--system-dir"), sistema, QStringLiteral("--user"), usuario,
                    QStringLiteral("CupsSeccion")},
                   clave);
    };

    // Without credentials the data source refuses, and setup says how to
    // give them.
    const Ejecucion sinCredenciales = cli(setup, QString());
    EXPECT_EQ(sinCredenciales.salida, 3);
    EXPECT_TRUE(sinCredenciales.errores.contains(u"pide usuario y contraseña") && sinCredenciales.errores.contains(u"--db-user"))
        << sinCredenciales.errores.toStdString();
    EXPECT_FALSE(sinCredenciales.errores.contains(u"kelvora-cli sources")) << sinCredenciales.errores.toStdString();
    EXPECT_FALSE(QFile::exists(ini));

    // The schema made by a member of the owner role belongs to that role.
    const Ejecucion esquema = cli({QStringLiteral("schema"), QStringLiteral("Oficina"), QStringLiteral("--user"),
                                   QStringLiteral("kv_arranque"), QStringLiteral("--admin"), QStringLiteral("kvana"),
                                   QStringLiteral("--city"), QStringLiteral("05001")},
                                  QStringLiteral("uno1"), {claveArranque});
    ASSERT_EQ(esquema.salida, 0) << esquema.errores.toStdString();
    CorreLoQueDice(esquema, QStringLiteral("KVANA"), QStringLiteral("uno1"), QStringLiteral("kv_oficina"));

    // The credentials are kept in the settings file, readable by its owner only.
    const Ejecucion guardada = cli(setup + QStringList{QStringLiteral("--db-user"), QStringLiteral("kv_arranque")},
                                   QString(), {claveArranque});
    ASSERT_EQ(guardada.salida, 0) << guardada.errores.toStdString();
    EXPECT_FALSE((guardada.texto + guardada.errores).contains(u"arranque-1"));
    struct stat estado {};
    ASSERT_EQ(stat(QFile::encodeName(ini).constData(), &estado), 0);
    EXPECT_EQ(estado.st_mode & 0777, 0600u);
    QFile ajustes(ini);
    ASSERT_TRUE(ajustes.open(QIODevice::ReadOnly));
    const QByteArray contenido = ajustes.readAll();
    EXPECT_TRUE(contenido.contains("UserNameBD=kv_arranque;\n") && contenido.contains("PasswordBD=arranque-1;\n"))
        << contenido.toStdString();
    // A second setup finds them there.
    EXPECT_EQ(cli(setup, QString()).salida, 0);

    const Ejecucion alta = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("kvluis"),
                                QStringLiteral("--city"), QStringLiteral("05001"), QStringLiteral("--system-dir"), sistema},
                               QStringLiteral("dos2"));
    ASSERT_EQ(alta.salida, 0) << alta.errores.toStdString();
    CorreLoQueDice(alta, QStringLiteral("KVLUIS"), QStringLiteral("dos2"), QStringLiteral("kv_oficina"));

    // One user runs after the other on the tables the first one made.
    const Ejecucion primera = corre(QStringLiteral("kvana"), QStringLiteral("uno1"));
    EXPECT_EQ(primera.salida, 0) << primera.errores.toStdString();
    const Ejecucion segunda = corre(QStringLiteral("kvluis"), QStringLiteral("dos2"));
    EXPECT_EQ(segunda.salida, 0) << segunda.errores.toStdString();
    EXPECT_TRUE(segunda.texto.contains(u"Resumen: 1 tarea, 0 con errores")) << segunda.texto.toStdString();
    Conexion oficina;
    oficina.abreConTexto(QStringLiteral("DSN=%1;Database=kelvora_oficina;UID=%2;PWD=%3")
                             .arg(kDsnPostgres, UsuarioPostgres(), ClavePostgres()));
    Resultado duenos = oficina.consultaNativa(
        QStringLiteral("SELECT string_agg(DISTINCT tableowner, ',') AS duenos FROM pg_tables WHERE schemaname = 'public'"));
    EXPECT_EQ(duenos.campo(QStringLiteral("duenos")).toString(), QStringLiteral("kv_oficina"));

    // The connection before the login may not alter roles: user password
    // says what to run, and until then the role keeps its old password.
    const Ejecucion cambio = cli({QStringLiteral("user"), QStringLiteral("password"), QStringLiteral("kvluis"),
                                  QStringLiteral("--system-dir"), sistema},
                                 QStringLiteral("tres3"));
    ASSERT_EQ(cambio.salida, 0) << cambio.errores.toStdString();
    EXPECT_TRUE(cambio.texto.contains(u"El rol KVLUIS del servidor conserva su contraseña anterior"))
        << cambio.texto.toStdString();
    EXPECT_EQ(corre(QStringLiteral("kvluis"), QStringLiteral("tres3")).salida, 3);
    CorreLoQueDice(cambio, QStringLiteral("KVLUIS"), QStringLiteral("tres3"), QStringLiteral("kv_oficina"));
    EXPECT_EQ(corre(QStringLiteral("kvluis"), QStringLiteral("tres3")).salida, 0);

    // Files that hold a password and that any account may read are named.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    temporal.escribe(QStringLiteral("odbc.ini"), temporal.lee(QStringLiteral("odbc.ini")) + "Password=otra\n");
    QFile::setPermissions(odbcIni, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const Ejecucion expuesta = corre(QStringLiteral("kvana"), QStringLiteral("uno1"));
    EXPECT_EQ(expuesta.salida, 0) << expuesta.errores.toStdString();
    EXPECT_TRUE(expuesta.errores.contains(QStringLiteral("kelvora-cli: aviso: %1 guarda la contraseña de la conexión").arg(ini)))
        << expuesta.errores.toStdString();
    EXPECT_TRUE(expuesta.errores.contains(
        QStringLiteral("kelvora-cli: aviso: %1 guarda la contraseña del origen de datos Oficina").arg(odbcIni)))
        << expuesta.errores.toStdString();
}

// A new SQLite database is made whole beside its place and renamed into
// it, with its first user; only then is its data source written. Nothing
// else is left in the folder.
TEST(BaseSqliteNueva, CompletaConSuPrimerUsuarioAntesDeSuOrigen)
{
    CarpetaTemporal temporal;
    const QString base = temporal.ruta(QStringLiteral("tervion.db"));
    const QString origen = QStringLiteral("KelvoraBaseNueva");
    CreaBaseSqlite(base, origen, UsuarioInicial{QStringLiteral("ana"), QStringLiteral("05001"), QStringLiteral("clave1")});
    const auto borraOrigen = qScopeGuard([&] { BorraOrigenDelUsuario(origen); });
    EXPECT_EQ(QDir(temporal.ruta()).entryList(QDir::Files), QStringList{QStringLiteral("tervion.db")});
    struct stat estado {};
    ASSERT_EQ(stat(QFile::encodeName(base).constData(), &estado), 0);
    EXPECT_EQ(estado.st_mode & 0777, 0600u);
    Conexion cnn;
    cnn.abre(origen, QString(), QString());
    EXPECT_FALSE(cnn.consulta(QStringLiteral("SELECT Cod_Usuario FROM Usuario WHERE Cod_Usuario = 'ANA'")).eof());
    EXPECT_THROW(CreaBaseSqlite(base, QStringLiteral("KelvoraOtraBase"), std::nullopt), Error);
}

// A task that needs what "Actualizar Estructura" makes, run alone on a new
// database, says which task to run first.
TEST(TareaPrevia, DiagnosticosSolosEnUnaBaseNueva)
{
    CarpetaTemporal temporal;
    const QString demo = temporal.ruta(QStringLiteral("demo"));
    ASSERT_EQ(Cli({QStringLiteral("demo"), demo}, QStringLiteral("CLAVE1")).salida, 0);
    const QStringList entorno{QStringLiteral("ODBCINI=") + QDir(demo).filePath(QStringLiteral("odbc.ini")),
                              QStringLiteral("TMPDIR=") + temporal.ruta()};
    const QStringList run{QStringLiteral("run"), QStringLiteral("--system-dir"), demo, QStringLiteral("--user"),
                          QStringLiteral("DEMO"), QStringLiteral("--on-error"), QStringLiteral("continue")};
    const Ejecucion sola = Cli(run + QStringList{QStringLiteral("ActualizaDiagnosticoCIE10")}, QStringLiteral("CLAVE1"), entorno);
    EXPECT_EQ(sola.salida, 1) << sola.errores.toStdString();
    EXPECT_TRUE(sola.errores.contains(u"Falta el campo Nombre125_Dx de Diagnostico, que crea la tarea \"Actualizar "
                                      u"Estructura\" (clave Modificaciones): ejecútela antes."))
        << sola.errores.toStdString();
    const Ejecucion despues = Cli(run + QStringList{QStringLiteral("Modificaciones"), QStringLiteral("ActualizaDiagnosticoCIE10")},
                                  QStringLiteral("CLAVE1"), entorno);
    EXPECT_EQ(despues.salida, 0) << despues.errores.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motores, Preparacion, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
