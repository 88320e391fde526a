/*
 * Starts the command-line program as a child process against a demo installation, which each SetUp
 * creates afresh in a temporary folder. The tests check its exit codes, the standard output
 * summary, the stderr messages and report table, the JSON report and the SQL log. Exit codes seen
 * here are 0 on success, 1 for errors with --on-error continue, 2 when a run stops at an error, 3
 * for a refused login, 4 for a copy already running and 64 for a bad command line. Further tests
 * cover the per-user lock, the lock beside the database file, a login on PostgreSQL and the limit
 * on errors shown per task.
 */
#include "inicio/Arranque.h"
#include "comun/BloqueoArchivo.h"
#include "comun/Utilidades.h"
#include "engine/EntornoOdbc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>
#include <sys/stat.h>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The per-user lock file, in the user's private folder.
QString BloqueoDelUsuario()
{
    // ArchivoDeBloqueo takes a reason string by reference, which is discarded here; only the
    // returned path is needed.
    QString motivo;
    return ArchivoDeBloqueo(motivo);
}

// The demo installation and the runs of kelvora-cli against it.
class EjecucionDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh demo folder, and a failing demo command stops the test before any
        // run.
        demo = temporal.ruta(QStringLiteral("demo"));
        ASSERT_EQ(Cli({QStringLiteral("demo"), demo}, QStringLiteral("CLAVE1")).salida, 0);
    }

    Ejecucion ejecuta(const QStringList &argumentos, const QString &clave)
    {
        // Every run names the demo folder as both system and program folder and logs in as demo.
        // ODBCINI points at the demo folder's odbc.ini, so the child uses that file's data sources
        // rather than the test run's.
        return Cli(QStringList{QStringLiteral("run"), QStringLiteral("--system-dir"), demo,
                               QStringLiteral("--app-dir"), demo, QStringLiteral("--user"), QStringLiteral("demo")}
                       + argumentos,
                   clave, {QStringLiteral("ODBCINI=") + QDir(demo).filePath(QStringLiteral("odbc.ini"))});
    }

    // Holds the demo folder and any report or log a test writes; demo is its demo subfolder.
    CarpetaTemporal temporal;
    QString demo;
};

TEST_F(EjecucionDemo, IngresoCorrectoEjecutaLasClavesEnElOrdenDado)
{
    const QString bitacora = temporal.ruta(QStringLiteral("sql.log"));
    const QString informe = temporal.ruta(QStringLiteral("informe.json"));
    // The keys are given as CupsSeccion then Servicios, and their progress lines must appear on
    // stderr in that order.
    const Ejecucion run = ejecuta({QStringLiteral("--sql-log"), bitacora, QStringLiteral("--report"), informe,
                                   QStringLiteral("CupsSeccion"), QStringLiteral("Servicios")},
                                  QStringLiteral("CLAVE1"));
    EXPECT_EQ(run.salida, 0) << run.errores.toStdString();
    const qsizetype seccion = run.errores.indexOf(u"Actualizando Tabla de Secciones de Cups . . .");
    const qsizetype servicios = run.errores.indexOf(u"Actualizando Tabla Servicios. . .");
    EXPECT_GE(seccion, 0);
    // indexOf gives -1 for a missing line. The GE check catches a missing first line, and GT
    // catches a second line that is missing or comes earlier.
    EXPECT_GT(servicios, seccion);
    EXPECT_TRUE(run.texto.contains(u"Resumen: 2 tareas, 0 con errores\n  bien   CupsSeccion\t"));
    // The report: a table at the end of standard error, and the JSON file.
    const QRegularExpression fila(QStringLiteral("\\nbien +CupsSeccion +(\\d+) +(\\d+) +(\\d+) +0 +0 +0 +0 +\\d+\\.\\d\\n"));
    const QRegularExpressionMatch tabla = fila.match(run.errores);
    ASSERT_TRUE(tabla.hasMatch()) << run.errores.toStdString();
    EXPECT_TRUE(run.errores.contains(u"Informe de la ejecución\n2 tareas, 0 con errores\n"));
    const QJsonObject raiz = QJsonDocument::fromJson(temporal.lee(QStringLiteral("informe.json"))).object();
    EXPECT_FALSE(raiz[u"vistaPrevia"_qs].toBool());
    // The user given on the command line as demo is reported in upper case.
    EXPECT_EQ(raiz[u"usuario"_qs].toString(), u"DEMO"_qs);
    EXPECT_EQ(raiz[u"motor"_qs].toString(), u"SQLite"_qs);
    EXPECT_EQ(raiz[u"codigoSalida"_qs].toInt(), 0);
    EXPECT_FALSE(raiz[u"origenDatos"_qs].toString().isEmpty());
    // inicio and fin are ISO dates, and the end must not come before the start.
    EXPECT_LE(QDateTime::fromString(raiz[u"inicio"_qs].toString(), Qt::ISODate),
              QDateTime::fromString(raiz[u"fin"_qs].toString(), Qt::ISODate));
    const QJsonArray tareas = raiz[u"tareas"_qs].toArray();
    ASSERT_EQ(tareas.size(), 2);
    const QJsonObject cups = tareas[0].toObject();
    EXPECT_EQ(cups[u"clave"_qs].toString(), u"CupsSeccion"_qs);
    EXPECT_EQ(cups[u"estado"_qs].toString(), u"bien"_qs);
    // The JSON's lines read, rows inserted and rows updated must equal the table's first, second
    // and third captures, so both outputs describe the same work.
    EXPECT_EQ(cups[u"lineasLeidas"_qs].toInt(), tabla.captured(1).toInt());
    EXPECT_EQ(cups[u"filasInsertadas"_qs].toInt(), tabla.captured(2).toInt());
    EXPECT_EQ(cups[u"filasActualizadas"_qs].toInt(), tabla.captured(3).toInt());
    EXPECT_GT(cups[u"lineasLeidas"_qs].toInt(), 0);
    EXPECT_EQ(tareas[1].toObject()[u"clave"_qs].toString(), u"Servicios"_qs);
    // The statements as built, values included, and their outcome.
    const QString log = QString::fromUtf8(temporal.lee(QStringLiteral("sql.log")));
    // The first log entry is the login's user lookup, with the name in upper case, then two tabs
    // and the kind of statement.
    EXPECT_TRUE(log.startsWith(u"Select * From Usuario Where Cod_Usuario = 'DEMO'\t\tconsulta\n"));
    // Its lines go through a staging table: each is one line with the writes
    // it stands for, then the set statements sent.
    EXPECT_TRUE(log.contains(u"INSERT INTO Cups_SECCION (Cod_Seccion, Nombre_Seccion) VALUES ('01', "
                             u"'PROCEDIMIENTOS NO QUIRÚRGICOS') ; UPDATE Cups_SECCION SET Nombre_Seccion = "
                             u"'PROCEDIMIENTOS NO QUIRÚRGICOS' WHERE Cod_Seccion = '01'\t\tescalonada: línea 1, inserta "
                             u"o actualiza según SELECT COD_SECCION FROM Cups_SECCION WHERE COD_SECCION = '01'\n"))
        << log.toStdString();
    // Besides the per-line record, the log must hold the set statement that inserts from the
    // staging table, selecting its columns through an alias with a unary plus in front of each.
    EXPECT_TRUE(log.contains(u"\nINSERT INTO Cups_SECCION (Cod_Seccion, Nombre_Seccion) SELECT +kelvora_s.kelvora_c0, "
                             u"+kelvora_s.kelvora_c1 FROM kelvora_escalon_"_qs));
}

TEST_F(EjecucionDemo, LosCargadoresCupsConLosArchivosDeMuestra)
{
    // Seven CUPS loaders run in one call on the demo's sample files.
    const Ejecucion run = ejecuta({QStringLiteral("CupsSeccion"), QStringLiteral("CupsCapitulo"),
                                   QStringLiteral("CupsGrupo"), QStringLiteral("CupsSubGrupo"),
                                   QStringLiteral("CupsCategoria"), QStringLiteral("CUPS"), QStringLiteral("TipoCupsSoat")},
                                  QStringLiteral("CLAVE1"));
    EXPECT_EQ(run.salida, 0) << run.errores.toStdString();
    EXPECT_TRUE(run.texto.contains(u"Resumen: 7 tareas, 0 con errores"));
    EXPECT_TRUE(run.errores.contains(u"Sistema Actualizador de Bases de Datos: Transaccion Exitosa"));
}

// The migrations on the demo with its sample files, twice in a row: the
// second run finds everything current and says nothing either.
TEST_F(EjecucionDemo, LasMigracionesDosVecesSinMensaje)
{
    for (int vez = 1; vez <= 2; ++vez) {
        // Labels any failure with the pass number, 1 or 2; both passes face the same checks.
        SCOPED_TRACE(vez);
        const Ejecucion run = ejecuta({QStringLiteral("Modificaciones"), QStringLiteral("ActualizaARS"),
                                       QStringLiteral("TipoPoblacion"), QStringLiteral("ActualizaParentesco")},
                                      QStringLiteral("CLAVE1"));
        EXPECT_EQ(run.salida, 0) << run.errores.toStdString();
        EXPECT_TRUE(run.texto.contains(u"Resumen: 4 tareas, 0 con errores")) << run.texto.toStdString();
        // Neither an "Error: " line nor the question about ending the application may appear in
        // either pass.
        EXPECT_FALSE(run.errores.contains(u"Error: ")) << run.errores.toStdString();
        EXPECT_FALSE(run.errores.contains(u"¿Desea terminar la aplicación?")) << run.errores.toStdString();
        EXPECT_TRUE(run.errores.contains(u"Sistema Actualizador de Bases de Datos: Transaccion Exitosa"));
    }
}

// A yes to the error question ends the run: the tasks whose turn never came
// are listed as not run, in the table and the JSON; the question's line
// opens with what happened.
TEST_F(EjecucionDemo, UnSiTerminaYLasTareasQueFaltanQuedanNoEjecutadas)
{
    ASSERT_EQ(ejecuta({QStringLiteral("Procesos")}, QStringLiteral("CLAVE1")).salida, 0);
    const QString informe = temporal.ruta(QStringLiteral("informe.json"));
    const Ejecucion run = ejecuta({QStringLiteral("--report"), informe, QStringLiteral("Procesos"),
                                   QStringLiteral("Categoria"), QStringLiteral("TipoRecurso")},
                                  QStringLiteral("CLAVE1"));
    // Exit code 2 comes from the run ending at the first task's error, so Categoria and
    // TipoRecurso never start.
    EXPECT_EQ(run.salida, 2) << run.errores.toStdString();
    EXPECT_TRUE(run.errores.contains(u"Sistema Actualizador de Bases de Datos: En la tarea «Seguridad / Procesos», "
                                     u"línea 1 de «Procesos.txt»: la tabla PROCESOS rechazó una clave repetida"))
        << run.errores.toStdString();
    // The error number follows the message, and "/  /" would mean an empty field between
    // separators, which must not appear.
    EXPECT_TRUE(run.errores.contains(u". / Número: -2147217873 / ")) << run.errores.toStdString();
    EXPECT_FALSE(run.errores.contains(u"/  /"));
    EXPECT_TRUE(run.errores.contains(u"3 tareas, 1 con errores, 2 no ejecutadas"));
    // The table row for a task that never ran opens with its state, then the key.
    EXPECT_TRUE(run.errores.contains(u"\nno ejecutada  Categoria "));
    QFile archivo(informe);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QJsonArray tareas = QJsonDocument::fromJson(archivo.readAll()).object()[u"tareas"_qs].toArray();
    // All three tasks appear in the JSON: the failed one first, then the two that never ran,
    // TipoRecurso last.
    ASSERT_EQ(tareas.size(), 3);
    EXPECT_EQ(tareas[0].toObject()[u"estado"_qs].toString(), u"error"_qs);
    EXPECT_EQ(tareas[2].toObject()[u"clave"_qs].toString(), u"TipoRecurso"_qs);
    EXPECT_EQ(tareas[2].toObject()[u"estado"_qs].toString(), u"no ejecutada"_qs);
}

TEST_F(EjecucionDemo, IngresoRechazadoSale3ConElMensaje)
{
    // CLAVE9 is not the demo password, so the login fails with exit code 3 and no Actualizando
    // line appears.
    const Ejecucion run = ejecuta({QStringLiteral("CUPS")}, QStringLiteral("CLAVE9"));
    EXPECT_EQ(run.salida, 3);
    EXPECT_TRUE(run.errores.contains(u"Seguridad Tervion: Contraseña de Usuario Incorrecta"))
        << run.errores.toStdString();
    EXPECT_FALSE(run.errores.contains(u"Actualizando"));
}

TEST_F(EjecucionDemo, ContratoDeLaLineaDeOrdenes)
{
    // Exit code 64 comes from a key in the wrong case (cups, while CUPS is valid), from no keys
    // and no --all, and from an unknown --on-error value.
    EXPECT_EQ(ejecuta({QStringLiteral("cups")}, QStringLiteral("CLAVE1")).salida, 64) << "clave desconocida";
    EXPECT_EQ(ejecuta({}, QStringLiteral("CLAVE1")).salida, 64) << "sin claves ni --all";
    EXPECT_EQ(ejecuta({QStringLiteral("--on-error"), QStringLiteral("quizas"), QStringLiteral("CUPS")},
                      QStringLiteral("CLAVE1"))
                  .salida,
              64);
    // The tasks command runs with an empty password. It prints one line per task as number, tab,
    // key, tab and title: 56 lines, with CupsSeccion 28th and Medicos last.
    const Ejecucion tareas = Cli({QStringLiteral("tasks")}, QString());
    EXPECT_EQ(tareas.salida, 0);
    EXPECT_EQ(tareas.texto.count(u'\n'), 56);
    EXPECT_TRUE(tareas.texto.startsWith(u"1\tModificaciones\t"));
    EXPECT_TRUE(tareas.texto.contains(u"\n28\tCupsSeccion\tCups / Secciones\n"));
    EXPECT_TRUE(tareas.texto.endsWith(u"\n56\tMedicos\tProfesionales en Salud\n"));
}

TEST_F(EjecucionDemo, UnaSolaCopiaYSinBloqueosHuerfanos)
{
    {
        // The test process holds the per-user lock without waiting, so the program started next
        // must find a live holder: this test's own process.
        QLockFile otraCopia(BloqueoDelUsuario());
        ASSERT_TRUE(otraCopia.tryLock(0));
        const Ejecucion segunda = ejecuta({QStringLiteral("CUPS")}, QStringLiteral("CLAVE1"));
        // Exit code 4, with stderr opening with the lock file's path and the holder's process ID.
        EXPECT_EQ(segunda.salida, 4);
        EXPECT_TRUE(segunda.errores.startsWith(QStringLiteral("kelvora-cli: ¡Una copia de la aplicación está en ejecución!\n"
                                                              "kelvora-cli: El archivo de bloqueo ") + BloqueoDelUsuario()
                                               + QStringLiteral(" lo tiene: ") + QString::number(QCoreApplication::applicationPid())))
            << segunda.errores.toStdString();
    }
    // The lock of a copy that crashed: its process no longer exists.
    QFile huerfano(BloqueoDelUsuario());
    ASSERT_TRUE(huerfano.open(QIODevice::WriteOnly));
    // Written in QLockFile's layout of process ID, application name and host name, one per line.
    // With this host's name, the holder can only be judged by whether that process exists.
    huerfano.write("2147483000\nkelvora-cli\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    huerfano.close();
    EXPECT_EQ(ejecuta({QStringLiteral("CUPS")}, QStringLiteral("CLAVE1")).salida, 0);
    // The stale lock is taken over and removed when the run ends, so no file remains.
    EXPECT_FALSE(QFile::exists(BloqueoDelUsuario()));
}

// A lock file that no live copy holds, whatever it holds or is (empty,
// garbage, a folder, a FIFO), never blocks a run, and is gone afterwards.
TEST_F(EjecucionDemo, BloqueoIlegibleNoEsDeNingunaCopia)
{
    // Each entry leaves a different obstacle at the lock path: an empty file, bytes that are not a
    // lock, a folder and a FIFO. The QFile objects close when their lambda returns.
    const std::function<void()> estorbos[] = {
        [] { QFile vacio(BloqueoDelUsuario()); ASSERT_TRUE(vacio.open(QIODevice::WriteOnly)); },
        [] {
            QFile basura(BloqueoDelUsuario());
            ASSERT_TRUE(basura.open(QIODevice::WriteOnly));
            basura.write("\x01\xff no es un bloqueo\n\n\n");
        },
        [] { ASSERT_TRUE(QDir().mkdir(BloqueoDelUsuario())); },
        [] { ASSERT_EQ(::mkfifo(QFile::encodeName(BloqueoDelUsuario()).constData(), 0600), 0); },
    };
    for (const auto &estorbo : estorbos) {
        estorbo();
        const Ejecucion run = ejecuta({QStringLiteral("CupsSeccion")}, QStringLiteral("CLAVE1"));
        EXPECT_EQ(run.salida, 0) << run.errores.toStdString();
        EXPECT_FALSE(QFileInfo::exists(BloqueoDelUsuario()));
        // Clears the path for the next obstacle: rmdir removes a folder and remove a file, and
        // each simply fails when nothing of its kind is there.
        QDir().rmdir(BloqueoDelUsuario());
        QFile::remove(BloqueoDelUsuario());
    }
}

// One run per database: a copy with a temporary folder of its own (so
// another single-copy lock) is still refused while the database's lock
// beside its file is held, and told who holds it.
TEST_F(EjecucionDemo, OtraEjecucionSobreLaMismaBaseSeRechaza)
{
    // The database lock sits beside the demo database file, named by a suffix added to its path.
    const QString base = QDir(demo).filePath(QStringLiteral("tervion.db"));
    {
        BloqueoArchivo otra(base + QStringLiteral(".kelvora-lock"));
        // Taken with a holder description, which the program must quote back in its refusal.
        ASSERT_EQ(otra.toma(QStringLiteral("kelvora-cli del usuario ANA en otro-equipo")), BloqueoArchivo::Resultado::Tomado);
        // Passed as TMPDIR, this gives the second run a different per-user lock path, so only the
        // database lock can refuse it.
        CarpetaTemporal temporalPropio;
        const Ejecucion segunda =
            Cli(QStringList{QStringLiteral("run"), QStringLiteral("--system-dir"), demo, QStringLiteral("--app-dir"),
                            demo, QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("CupsSeccion")},
                QStringLiteral("CLAVE1"),
                {QStringLiteral("ODBCINI=") + QDir(demo).filePath(QStringLiteral("odbc.ini")),
                 QStringLiteral("TMPDIR=") + temporalPropio.ruta()});
        EXPECT_EQ(segunda.salida, 4);
        EXPECT_TRUE(segunda.errores.contains(u"Otra copia está actualizando esta base de datos: kelvora-cli del "
                                             u"usuario ANA en otro-equipo. Intente más tarde."))
            << segunda.errores.toStdString();
        // The refusal must come before any task starts.
        EXPECT_FALSE(segunda.errores.contains(u"Actualizando")) << segunda.errores.toStdString();
    }
    // Once the block ends and otra is destroyed, the same run must succeed and leave no lock file.
    EXPECT_EQ(ejecuta({QStringLiteral("CupsSeccion")}, QStringLiteral("CLAVE1")).salida, 0);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".kelvora-lock")));
}

// The family database on PostgreSQL, where the login also logs into the
// server as the user.
TEST(EjecucionPostgres, IngresoContraLaFamilia)
{
    // HayPostgres is false when the PostgreSQL port variable is unset, and the test is then
    // skipped.
    if (!HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL";
    Conexion administrador;
    administrador.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    // Recreates the database and the login role "ANA" with its password, so every run starts the
    // same. The double quotes keep the role name in upper case.
    for (const char *sql : {"DROP DATABASE IF EXISTS kelvora_run", "CREATE DATABASE kelvora_run",
                            "DROP ROLE IF EXISTS \"ANA\"", "CREATE ROLE \"ANA\" LOGIN PASSWORD 'CLAVE1'"})
        administrador.ejecutaNativo(QString::fromUtf8(sql));
    // The schema command builds the tables in the new database as the server's administrator.
    ASSERT_EQ(Cli({QStringLiteral("schema"), kDsnPostgresEjecucion, QStringLiteral("--user"), UsuarioPostgres()},
                  ClavePostgres())
                  .salida,
              0);
    Conexion familia;
    familia.abre(kDsnPostgresEjecucion, UsuarioPostgres(), ClavePostgres());
    // ANA needs rights on the tables the schema command created.
    familia.ejecutaNativo(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO \"ANA\""));
    // The program's user row for ANA stores clave1 as EncriptaClave gives it, bound as the
    // statement's one parameter.
    familia.prepara(QStringLiteral("INSERT INTO Usuario (Cod_Usuario, Nombre_Usuario, Estado_Usuario, "
                                   "Categoria_Usuario, Cod_Mun_Contratacion_Usuario, Passw_Usuario) "
                                   "VALUES ('ANA', 'Ana', 0, 1, '05001', ?)"))
        .ejecuta({clsUtilidades::EncriptaClave(QStringLiteral("clave1"), true)});

    CarpetaTemporal sistema;
    // The system folder holds only the settings file, which points at the run database with the
    // administrator's credentials.
    sistema.escribe(QStringLiteral("Tervion.INI"),
                    AjustesPara(kDsnPostgresEjecucion, UsuarioPostgres(), ClavePostgres()));
    // The user is given as ana in lower case, while the row and role are named ANA.
    const QStringList argumentos = {QStringLiteral("run"), QStringLiteral("--system-dir"), sistema.ruta(),
                                    QStringLiteral("--user"), QStringLiteral("ana"), QStringLiteral("TipoDocumento")};

    // A wrong password gives exit code 3 with both the database connection message and the access
    // refusal.
    const Ejecucion rechazada = Cli(argumentos, QStringLiteral("otra"));
    EXPECT_EQ(rechazada.salida, 3);
    EXPECT_TRUE(rechazada.errores.contains(
        u"Kelvora: El usuario  o la contraseña de conexión a la base de datos no son válidos"))
        << rechazada.errores.toStdString();
    EXPECT_TRUE(rechazada.errores.contains(u"Acceso restringido - Tervion: Usuario No Autorizado."));

    // The right password logs in, and TipoDocumento runs.
    const Ejecucion aceptada = Cli(argumentos, QStringLiteral("clave1"));
    EXPECT_EQ(aceptada.salida, 0) << aceptada.errores.toStdString();
    EXPECT_TRUE(aceptada.errores.contains(u"Actualizando Tipos de Documentos . . ."));
    EXPECT_TRUE(aceptada.texto.contains(u"Resumen: 1 tarea, 0 con errores"));
}

// The report file is only checked at the start: a run killed on the way
// leaves the previous report as it was, and a run that ends puts the new one
// in its place whole, with nothing left beside it.
TEST_F(EjecucionDemo, UnaEjecucionMuertaDejaElInformeAnterior)
{
    // The report goes into its own subfolder, so any file left beside it can be listed at the end.
    const QString informe = temporal.ruta(QStringLiteral("informes/informe.json"));
    QDir().mkpath(temporal.ruta(QStringLiteral("informes")));
    temporal.escribe(QStringLiteral("informes/informe.json"), "{\"anterior\": true}\n");
    QByteArray secciones;
    // 400000 copies of one line keep the task running long enough to kill it midway.
    for (int i = 0; i < 400000; ++i)
        secciones += "01,Seccion\r\n";
    temporal.escribe(QStringLiteral("demo/Archivos/Tabla CupsSeccion.txt"), secciones);

    QProcess proceso;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("KELVORA_PASSWORD"), QStringLiteral("CLAVE1"));
    variables.insert(QStringLiteral("ODBCINI"), QDir(demo).filePath(QStringLiteral("odbc.ini")));
    proceso.setProcessEnvironment(variables);
    // Started directly rather than through Cli, because Cli waits up to two minutes for the
    // process to end.
    proceso.start(QStringLiteral(KELVORA_CLI),
                  {QStringLiteral("run"), QStringLiteral("--system-dir"), demo, QStringLiteral("--app-dir"), demo,
                   QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--report"), informe,
                   QStringLiteral("CupsSeccion")});
    proceso.setReadChannel(QProcess::StandardError);
    QByteArray errores;
    // Stderr is read until an Actualizando line shows the task has begun, each wait lasting up to
    // 30 seconds.
    while (!errores.contains("Actualizando") && proceso.waitForReadyRead(30000))
        errores += proceso.readAllStandardError();
    ASSERT_TRUE(errores.contains("Actualizando")) << errores.toStdString();
    // Killed while the task runs; the earlier report must then be unchanged byte for byte.
    proceso.kill();
    proceso.waitForFinished();
    EXPECT_EQ(temporal.lee(QStringLiteral("informes/informe.json")), "{\"anterior\": true}\n");

    // A one-line data file lets the next run finish quickly.
    temporal.escribe(QStringLiteral("demo/Archivos/Tabla CupsSeccion.txt"), "01,Seccion\r\n");
    const Ejecucion run = ejecuta({QStringLiteral("--report"), informe, QStringLiteral("CupsSeccion")},
                                  QStringLiteral("CLAVE1"));
    EXPECT_EQ(run.salida, 0) << run.errores.toStdString();
    const QJsonObject raiz = QJsonDocument::fromJson(temporal.lee(QStringLiteral("informes/informe.json"))).object();
    EXPECT_EQ(raiz[u"tareas"_qs].toArray().size(), 1);
    // Only informe.json remains, hidden files included, so nothing used while writing it is left
    // beside it.
    EXPECT_EQ(QDir(temporal.ruta(QStringLiteral("informes"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"informe.json"_qs});
}

// Of a task's error questions the first hundred are printed, the rest
// counted in one line with the last of them; the report at the end keeps the
// first hundred errors with their lines and counts the rest by number.
TEST_F(EjecucionDemo, LosErroresDeUnaTareaSeMuestranHastaCien)
{
    // 250 lines without separators give one error, number 5, per line in a single task.
    QByteArray malas;
    for (int i = 0; i < 250; ++i)
        malas += "linea sin separadores\r\n";
    temporal.escribe(QStringLiteral("demo/Archivos/Servicios.txt"), malas);
    const QString informe = temporal.ruta(QStringLiteral("informe.json"));
    // --on-error continue goes past each error, and exit code 1 marks a run that ended with
    // errors.
    const Ejecucion run = ejecuta({QStringLiteral("--on-error"), QStringLiteral("continue"), QStringLiteral("--report"),
                                   informe, QStringLiteral("Servicios")},
                                  QStringLiteral("CLAVE1"));
    EXPECT_EQ(run.salida, 1) << run.errores.toStdString();
    // Each error shown starts a line with the task prefix, and exactly 100 such lines must appear.
    EXPECT_EQ(run.errores.count(u"\nSistema Actualizador de Bases de Datos: En la tarea «Actualizacion Tablas "
                                u"Servicios / Servicios», línea "),
              100)
        << run.errores.toStdString();
    EXPECT_TRUE(run.errores.contains(u"kelvora-cli: más de 100 errores en esta tarea; los siguientes se cuentan"));
    EXPECT_TRUE(run.errores.contains(u"kelvora-cli: 150 líneas de error más no se mostraron; la última: Sistema "
                                     u"Actualizador de Bases de Datos: En la tarea «Actualizacion Tablas Servicios / "
                                     u"Servicios», línea 250 de «Servicios.txt»: la línea no tiene los campos que pide "
                                     u"el archivo (faltan separadores) o no se puede leer como registro. / Número: 5 / "))
        << run.errores.toStdString();
    EXPECT_TRUE(run.errores.contains(u"  Servicios: error 5 en la línea 100 de \"Servicios.txt\": "));
    EXPECT_FALSE(run.errores.contains(u"en la línea 101 de"));
    EXPECT_TRUE(run.errores.contains(u"  Servicios: 150 errores más, por número de error: 5 × 150\n"));
    const QJsonObject tarea =
        QJsonDocument::fromJson(temporal.lee(QStringLiteral("informe.json"))).object()[u"tareas"_qs][0].toObject();
    EXPECT_EQ(tarea[u"erroresInformados"_qs].toInt(), 250);
    EXPECT_EQ(tarea[u"errores"_qs].toArray().size(), 100);
    EXPECT_EQ(tarea[u"errores"_qs].toArray().at(99).toObject()[u"linea"_qs].toInt(), 100);
    EXPECT_EQ(tarea[u"otrosErrores"_qs].toArray().at(0).toObject()[u"cuantos"_qs].toInt(), 150);
}

} // namespace
