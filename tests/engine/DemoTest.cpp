/*
 * Runs the command-line tool as a child process and checks what it leaves behind. The two demo
 * tests create an installation in a temporary folder, then read its settings and open its database
 * as the program would at start-up. The schema test runs the schema command against an emptied
 * PostgreSQL database and counts the rows it loaded. OdbcIniDe switches unixODBC's odbc.ini only
 * for as long as it lives.
 */
#include "inicio/ConectaBaseDatos.h"
#include "inicio/Configuracion.h"
#include "comun/Utilidades.h"
#include "engine/EntornoOdbc.h"

#include <QDir>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// Points unixODBC at another odbc.ini for the life of the object.
class OdbcIniDe {
public:
    // The earlier value is kept before it is overwritten so that the destructor can put it back.
    explicit OdbcIniDe(const QString &archivo) : anterior_(qgetenv("ODBCINI"))
    {
        qputenv("ODBCINI", archivo.toUtf8());
    }
    ~OdbcIniDe() { qputenv("ODBCINI", anterior_); }

private:
    QByteArray anterior_;
};

TEST(Demo, CreaUnaInstalacionQueAbreYDejaEntrarAlUsuario)
{
    CarpetaTemporal temporal;
    const QString carpeta = temporal.ruta(QStringLiteral("demo"));
    const Ejecucion demo = Cli({QStringLiteral("demo"), carpeta, QStringLiteral("--user"), QStringLiteral("ana")},
                               QStringLiteral("Clave1"));
    ASSERT_EQ(demo.salida, 0) << demo.errores.toStdString();
    EXPECT_FALSE((demo.texto + demo.errores).contains(u"Clave1")) << "la contraseña dada no se muestra";
    EXPECT_TRUE(demo.texto.contains(u"kelvora-cli run"));

    // Both variables are set before LeeConfiguracion and ConectaBaseDatos run, so that they read
    // the demo folder's settings and data source.
    OdbcIniDe odbcIni(QDir(carpeta).filePath(QStringLiteral("odbc.ini")));
    qputenv("TERVION_SYSTEM_DIR", carpeta.toUtf8());
    PantallaGrabadora pantalla;
    Contexto ctx(pantalla);
    LeeConfiguracion(ctx);
    ASSERT_TRUE(ConectaBaseDatos(ctx, QString(), QString()));
    // The user was given as "ana" and is looked up as 'ANA', so the demo stores the code in
    // capitals.
    Resultado usuario = ctx.cnnBD->consulta(QStringLiteral("Select * From Usuario Where Cod_Usuario = 'ANA'"));
    ASSERT_FALSE(usuario.eof());
    EXPECT_EQ(usuario.campo(QStringLiteral("Estado_Usuario")).toInt(), 0);
    EXPECT_EQ(usuario.campo(QStringLiteral("Cod_Mun_Contratacion_Usuario")).toString().size(), 5);
    // The stored password is checked with ClaveCorresponde, not compared as plain text.
    EXPECT_TRUE(clsUtilidades::ClaveCorresponde(QStringLiteral("Clave1"),
                                                usuario.campo(QStringLiteral("Passw_Usuario")).toString()));

    // A second demo in the same folder would overwrite it: refused.
    EXPECT_EQ(Cli({QStringLiteral("demo"), carpeta}, QString()).salida, 3);
}

TEST(Demo, SinContrasenaSeGeneraYSeMuestraUnaVez)
{
    CarpetaTemporal temporal;
    const Ejecucion demo = Cli({QStringLiteral("demo"), temporal.ruta(QStringLiteral("demo"))}, QString());
    ASSERT_EQ(demo.salida, 0) << demo.errores.toStdString();
    // The generated password is printed exactly once.
    EXPECT_EQ(demo.texto.count(u"Contraseña:"), 1);
}

TEST(Esquema, UnComandoCreaLaFamiliaEnPostgres)
{
    if (!HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL";
    Conexion administrador;
    administrador.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    // Dropping and creating the database again gives the schema command an empty database on every
    // run.
    administrador.ejecutaNativo(QStringLiteral("DROP DATABASE IF EXISTS kelvora_cli"));
    administrador.ejecutaNativo(QStringLiteral("CREATE DATABASE kelvora_cli"));

    const Ejecucion esquema =
        Cli({QStringLiteral("schema"), kDsnPostgresCli, QStringLiteral("--user"), UsuarioPostgres()}, ClavePostgres());
    ASSERT_EQ(esquema.salida, 0) << esquema.errores.toStdString();
    Conexion cnn;
    cnn.abre(kDsnPostgresCli, UsuarioPostgres(), ClavePostgres());
    EXPECT_EQ(cnn.consulta(QStringLiteral("SELECT count(*) FROM Municipio")).campo(0).toInt(), 1123);
}

} // namespace
