#include "engine/EntornoOdbc.h"

#include <QDir>
#include <QFile>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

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
            ConexionOdbc administrador;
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
    // command asked for, made as it said, with the password in capitals.
    void creaRol(const Ejecucion &salida, const QString &codigo, const QString &clave) const
    {
        if (!esPostgres())
            return;
        const QString rol = QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'CONTRASEÑA EN MAYÚSCULAS';").arg(codigo);
        const QString concesion = QStringLiteral("GRANT \"%1\" TO \"%2\";").arg(UsuarioPostgres(), codigo);
        ASSERT_TRUE(salida.texto.contains(rol)) << salida.texto.toStdString();
        ASSERT_TRUE(salida.texto.contains(concesion)) << salida.texto.toStdString();
        ConexionOdbc administrador;
        administrador.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
        administrador.ejecutaNativo(QString(rol).replace(QStringLiteral("CONTRASEÑA EN MAYÚSCULAS"), clave.toUpper()));
        administrador.ejecutaNativo(concesion);
    }

    CarpetaTemporal temporal;
    QString sistema;
};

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
    if (esPostgres()) {
        ConexionOdbc administrador;
        administrador.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
        administrador.ejecutaNativo(QStringLiteral("ALTER ROLE \"LUISKV\" PASSWORD 'DOS'"));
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

INSTANTIATE_TEST_SUITE_P(Motores, Preparacion, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
