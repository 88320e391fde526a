/*
 * Runs the command-line program as a child process once for each entry of a table of bad argument
 * lists, and checks its exit code, its standard error and its empty standard output. A second test
 * calls IdentidadDeLaCopia directly with USER unset. Each case supplies its own test name through
 * nombre. The child is started through setsid --wait, so the status read back is the program's
 * own, and both password variables are removed so the password cases reach their no-terminal
 * message.
 */
#include "inicio/Arranque.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// The command line's own messages, without a database: an argument list
// gives its exit code and its standard error, a line saying what is wrong
// and a line of hint. The program runs in a session of its own, without a
// terminal, and without KELVORA_PASSWORD.
struct CasoOrden {
    // Becomes the generated test's name, so it must be a valid gtest name: letters and digits, no
    // spaces.
    const char *nombre;
    QStringList argumentos;
    // The table uses 64 for argument errors and 3 for the cases that find no way to ask for a
    // password.
    int salida;
    // An empty segunda means exactly one line is expected, because lineas.value(1) gives an empty
    // QString when there is no second line.
    QString primera, segunda;
};

// The hint shared by every case that has no more specific second line.
const QString kAyuda = QStringLiteral("Vea las órdenes y opciones con: kelvora-cli --help");

// Each case covers one path of argument checking and stops before any database is reached, so the
// run needs no server.
const CasoOrden kCasos[] = {
    {"SinOrden", {}, 64, "kelvora-cli: falta la orden (tasks, run, check, history, sources, setup, schema, user o demo)", kAyuda},
    {"OrdenDesconocida", {"correr"}, 64, "kelvora-cli: orden desconocida: correr", kAyuda},
    {"OpcionDesconocidaSola", {"--desconocida"}, 64, "kelvora-cli: opción desconocida: --desconocida", kAyuda},
    {"OpcionDesconocidaDeRun", {"run", "--user", "ana", "--rapido", "CUPS"}, 64,
     "kelvora-cli: opción desconocida: --rapido", kAyuda},
    {"OpcionSinValor", {"run", "CUPS", "--user"}, 64, "kelvora-cli: a la opción --user le falta su valor", kAyuda},
    {"RunSinUsuario", {"run", "CUPS"}, 64, "kelvora-cli: falta --user CODIGO, el usuario que ingresa", kAyuda},
    {"ClaveEnOtrasMayusculas", {"run", "--user", "ana", "cups"}, 64, "kelvora-cli: clave de tabla desconocida: cups",
     "¿Quiso decir CUPS? Vea la lista de claves: kelvora-cli tasks"},
    {"ClaveCasiIgual", {"check", "CupsSecion"}, 64, "kelvora-cli: clave de tabla desconocida: CupsSecion",
     "¿Quiso decir CupsSeccion? Vea la lista de claves: kelvora-cli tasks"},
    {"ClaveSinParecido", {"check", "Zzzzzzzzzzzzzz"}, 64, "kelvora-cli: clave de tabla desconocida: Zzzzzzzzzzzzzz",
     "Vea la lista de claves: kelvora-cli tasks"},
    {"TasksConArgumentos", {"tasks", "todas"}, 64, "kelvora-cli: tasks no lleva argumentos: todas", kAyuda},
    {"SetupIncompleto", {"setup", "--dsn", "Tervion"}, 64, "kelvora-cli: setup necesita --dsn ORIGEN y --city CODIGO",
     "Vea los orígenes de datos con: kelvora-cli sources"},
    {"MunicipioDeCuatroCifras", {"setup", "--dsn", "Tervion", "--city", "5001"}, 64,
     "kelvora-cli: El código del municipio debe tener 5 cifras (el DANE, por ejemplo 05001): \"5001\".",
     "Los códigos están en la tabla Municipio (por ejemplo 05001)."},
    {"AdminSinMunicipio", {"schema", "Tervion", "--admin", "ana"}, 64,
     "kelvora-cli: --admin necesita --city CODIGO, el municipio del usuario", kAyuda},
    {"UserSinAccion", {"user", "ana"}, 64, "kelvora-cli: user espera add CODIGO --city CODIGO o password CODIGO", kAyuda},
    {"SinTerminalNiVariable", {"user", "password", "ana"}, 3,
     "kelvora-cli: no hay terminal para pedir la contraseña; póngala en la variable KELVORA_PASSWORD", ""},
    {"RunSinClavesNiAll", {"run", "--user", "ana"}, 64, "kelvora-cli: indique las claves de tabla o --all",
     "Vea la lista de claves con: kelvora-cli tasks"},
    {"ClavesYAll", {"check", "--all", "CUPS"}, 64, "kelvora-cli: indique las claves o --all, no ambas", kAyuda},
    {"CarpetaDelProgramaInexistente", {"check", "--app-dir", "/no/existe", "CUPS"}, 64,
     "kelvora-cli: la carpeta del programa /no/existe no existe",
     "Indique con --app-dir la carpeta que contiene Archivos."},
    {"InformeEnCarpetaInexistente", {"run", "--user", "ana", "--report", "/no/existe/informe.json", "CUPS"}, 64,
     "kelvora-cli: No se puede escribir /no/existe/informe.json: la carpeta /no/existe no existe.",
     "Las carpetas no se crean: indique una que exista."},
    {"BitacoraEnCarpetaInexistente", {"run", "--user", "ana", "--sql-log", "/no/existe/sql.log", "--all"}, 64,
     "kelvora-cli: No se puede escribir /no/existe/sql.log: la carpeta /no/existe no existe.",
     "Las carpetas no se crean: indique una que exista."},
    {"SchemaConDuenoSinTerminalNiVariable", {"schema", "Tervion", "--user", "tervion"}, 3,
     "kelvora-cli: no hay terminal para pedir la contraseña; póngala en la variable KELVORA_DB_PASSWORD", ""},
    {"AdminSinTerminalNiVariable", {"schema", "Tervion", "--admin", "ana", "--city", "05001"}, 3,
     "kelvora-cli: no hay terminal para pedir la contraseña; póngala en la variable KELVORA_PASSWORD", ""},
};

class LineaDeOrdenes : public ::testing::TestWithParam<CasoOrden> {};

TEST_P(LineaDeOrdenes, UnaLineaDeErrorYUnaDePista)
{
    const CasoOrden &caso = GetParam();
    QProcess proceso;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.remove(QStringLiteral("KELVORA_PASSWORD"));
    entorno.remove(QStringLiteral("KELVORA_DB_PASSWORD"));
    proceso.setProcessEnvironment(entorno);
    // --wait makes setsid wait for the program and exit with its status, so exitCode() reports the
    // program's code rather than setsid's.
    proceso.start(QStringLiteral("setsid"), QStringList{QStringLiteral("--wait"), QStringLiteral(KELVORA_CLI)} + caso.argumentos);
    // A hang, such as a prompt that never gets input, fails this case after 30 seconds instead of
    // blocking the suite.
    ASSERT_TRUE(proceso.waitForFinished(30000));
    // SkipEmptyParts drops the empty piece after the final newline, so "a\nb\n" gives exactly two
    // lines.
    const QStringList lineas = QString::fromUtf8(proceso.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(proceso.exitCode(), caso.salida);
    ASSERT_FALSE(lineas.isEmpty());
    EXPECT_EQ(lineas.value(0), caso.primera);
    EXPECT_EQ(lineas.value(1), caso.segunda);
    // Together with the two checks above, this fails on any third line, such as an extra trace.
    EXPECT_LE(lineas.size(), 2);
    EXPECT_TRUE(proceso.readAllStandardOutput().isEmpty());
}

// The lock files name the copy's user and machine even when nothing set
// USER (a service, a scheduled run).
TEST(IdentidadDeLaCopia, NombraUsuarioYEquipoSinUSER)
{
    const QByteArray usuario = qgetenv("USER");
    // USER is unset only around the call and restored before any check, so later tests see it as
    // before.
    qunsetenv("USER");
    const QString identidad = kelvora::IdentidadDeLaCopia(QStringLiteral("kelvora-cli"));
    qputenv("USER", usuario);
    // The expected name comes from the password database entry for the effective user id, the
    // source left once USER is gone.
    EXPECT_TRUE(identidad.startsWith(QStringLiteral("kelvora-cli del usuario %1 en ")
                                         .arg(QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name))))
        << identidad.toStdString();
    // Covers the whole identity, including the machine part that the prefix check above does not
    // reach.
    EXPECT_FALSE(identidad.contains(u'?'));
}

// The lambda turns each case's nombre into the test name, giving
// Casos/LineaDeOrdenes.UnaLineaDeErrorYUnaDePista/SinOrden and so on.
INSTANTIATE_TEST_SUITE_P(Casos, LineaDeOrdenes, ::testing::ValuesIn(kCasos),
                         [](const auto &info) { return std::string(info.param.nombre); });

} // namespace
