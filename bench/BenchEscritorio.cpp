/*
 * Times one catalogue task run through the desktop main window inside this process against the
 * same task run by the kelvora-cli binary, and prints one table row per family and size. main
 * builds a demo installation in a temporary folder once and keeps a copy of its fresh database.
 * For each family and each VECES=CARPETA argument, Restaura puts that copy and the data files back
 * before each of the two runs. PorElEscritorio and PorLaLineaDeOrdenes each return a Medida, and
 * main checks that their counts agree before printing the times and their ratio.
 */
#include "app/PantallaQt.h"
#include "app/Terminacion.h"
#include "app/VentanaPrincipal.h"
#include "comun/Contexto.h"
#include "inicio/Configuracion.h"
#include "inicio/Demo.h"
#include "inicio/Ingreso.h"
#include "updates/Catalogo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

using namespace kelvora;

// The desktop program's main window on the offscreen platform beside
// kelvora-cli, running the same task on the same copy of a new demo
// database with the same data files, at several file sizes: the CUPS loader
// and the institution loader (one statement per line). Message boxes are
// answered at once; any box but the closing "Transaccion Exitosa", a CLI
// exit code other than 0 or row counts that differ between the two stop the
// benchmark with exit code 1.
// Usage: kelvora-bench-escritorio KELVORA_CLI VECES=CARPETA... (scripts/bench.sh
// gives 1, 4 and 16 times the shipped size).

namespace {

struct Familia {
    QString nombre;
    QString clave;
    QString archivo;
};

const Familia kFamilias[] = {
    {QStringLiteral("CUPS"), QStringLiteral("CUPS"), QStringLiteral("Tabla CUPS.txt")},
    {QStringLiteral("Instituciones"), QStringLiteral("Instituciones"), QStringLiteral("Tabla Instituciones.txt")},
};

// What one run did: seconds, and lines and rows as its report counts them.
struct Medida {
    double segundos = 0;
    qint64 lineas = 0;
    qint64 insertadas = 0;
    qint64 actualizadas = 0;
};

// Ends the process at once with exit code 1, so any failed check stops the whole benchmark and no
// further rows are printed.
[[noreturn]] void Falla(const QString &texto)
{
    QTextStream(stderr) << "kelvora-bench-escritorio: " << texto << "\n";
    std::exit(1);
}

// The demo's database as it was made, and its data files from `archivos`.
void Restaura(const InstalacionDemo &demo, const QString &limpia, const QString &archivos)
{
    // The journal, WAL and shared-memory files go with the database, so nothing from the previous
    // run is left beside the fresh copy; removal first is needed because QFile::copy will not
    // overwrite an existing file.
    const QString base = QDir(demo.carpeta).filePath(QStringLiteral("tervion.db"));
    for (const QString &resto : {base, base + QStringLiteral("-journal"), base + QStringLiteral("-wal"), base + QStringLiteral("-shm")})
        QFile::remove(resto);
    if (!QFile::copy(limpia, base))
        Falla(QStringLiteral("no se pudo copiar la base de datos a %1").arg(base));
    for (const QString &nombre : QDir(archivos).entryList(QDir::Files)) {
        const QString destino = QDir(demo.carpeta).filePath(QStringLiteral("Archivos/") + nombre);
        QFile::remove(destino);
        if (!QFile::copy(QDir(archivos).filePath(nombre), destino))
            Falla(QStringLiteral("no se pudo copiar %1").arg(nombre));
    }
}

// The task through the main window, logged in on the demo.
Medida PorElEscritorio(const InstalacionDemo &demo, const QString &clave)
{
    PantallaQt pantalla;
    Contexto ctx(pantalla);
    Terminacion fin;
    VentanaPrincipal ventana(ctx, fin);
    pantalla.conecta(&ventana);
    LeeConfiguracion(ctx);
    ctx.strRutaAplicacion = demo.carpeta;
    if (IntentaIngreso(ctx, demo.usuario, demo.clave) != ResultadoIngreso::Aceptado)
        Falla(QStringLiteral("no se pudo ingresar a la demostración"));
    ventana.show();
    ventana.IniciarControl();
    // The option tree is walked in pre-order from its first item, so advancing indice − 1 times
    // lands on the item at position indice counted from 1 (indice 3 takes two steps); that item is
    // clicked for every catalogue node carrying the family's key.
    for (const NodoCatalogo &nodo : Catalogo())
        if (nodo.claveTabla == clave) {
            QTreeWidgetItemIterator it(ventana.trvOpciones());
            for (int i = 1; i < nodo.indice; ++i)
                ++it;
            ventana.pulsaNodo(*it);
        }
    QStringList cajas;
    // Message boxes opened during aceptar run their own event loop, in which this 1 ms timer keeps
    // firing: it records each box's text and presses No when the box has one, otherwise Ok.
    QTimer respuesta;
    QObject::connect(&respuesta, &QTimer::timeout, [&cajas] {
        if (auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            cajas << caja->text();
            QAbstractButton *no = caja->button(QMessageBox::No);
            (no ? no : caja->button(QMessageBox::Ok))->click();
        }
    });
    respuesta.start(1);
    // The clock covers only aceptar, while the CLI time below also includes process start and
    // login.
    QElapsedTimer reloj;
    reloj.start();
    ventana.aceptar();
    // Milliseconds become seconds, so 2350 ms gives 2.35; the counts are filled in from the report
    // further down.
    Medida medida{double(reloj.elapsed()) / 1000};
    // Exactly one box, the success message, is accepted; any question or error box stops the
    // benchmark, with every text joined by " | ".
    if (cajas != QStringList{QStringLiteral("Transaccion Exitosa")})
        Falla(QStringLiteral("el escritorio mostró: %1").arg(cajas.join(QStringLiteral(" | "))));
    // A nonzero termination code, or a report holding anything but one task, means the task did
    // not finish as a single run.
    if (fin.codigo() || ctx.informe.tareas.size() != 1)
        Falla(QStringLiteral("el escritorio no terminó la tarea %1").arg(clave));
    const TareaInforme &tarea = ctx.informe.tareas[0];
    medida.lineas = tarea.lineas;
    medida.insertadas = tarea.filas.insertadas;
    medida.actualizadas = tarea.filas.actualizadas;
    return medida;
}

// The same task through kelvora-cli on the same installation, process start
// and login included; its JSON report gives the counts.
Medida PorLaLineaDeOrdenes(const QString &cli, const InstalacionDemo &demo, const QString &clave)
{
    const QString informe = QDir(demo.carpeta).filePath(QStringLiteral("informe-cli.json"));
    QProcess run;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment rather than the argument list, and ODBCINI points
    // the child at the demo's data source file.
    entorno.insert(QStringLiteral("KELVORA_PASSWORD"), demo.clave);
    entorno.insert(QStringLiteral("ODBCINI"), demo.odbcIni);
    run.setProcessEnvironment(entorno);
    // Error output is merged into standard output, so the failure message below shows everything
    // the process printed.
    run.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer reloj;
    reloj.start();
    run.start(cli, {QStringLiteral("run"), QStringLiteral("--system-dir"), demo.carpeta, QStringLiteral("--app-dir"),
                    demo.carpeta, QStringLiteral("--user"), demo.usuario, QStringLiteral("--on-error"),
                    QStringLiteral("continue"), QStringLiteral("--report"), informe, clave});
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit)
        Falla(QStringLiteral("kelvora-cli no terminó: %1").arg(run.errorString()));
    Medida medida{double(reloj.elapsed()) / 1000};
    if (run.exitCode() != 0)
        Falla(QStringLiteral("kelvora-cli run %1 terminó con el código %2:\n%3")
                  .arg(clave)
                  .arg(run.exitCode())
                  .arg(QString::fromUtf8(run.readAll())));
    QFile archivo(informe);
    if (!archivo.open(QIODevice::ReadOnly))
        Falla(QStringLiteral("kelvora-cli no dejó su informe %1").arg(informe));
    // Only the first entry of the report's tareas array is read, since one key was run; a missing
    // field reads as 0 through toInteger.
    const QJsonObject tarea =
        QJsonDocument::fromJson(archivo.readAll()).object()[u"tareas"_qs].toArray().first().toObject();
    medida.lineas = tarea[u"lineasLeidas"_qs].toInteger();
    medida.insertadas = tarea[u"filasInsertadas"_qs].toInteger();
    medida.actualizadas = tarea[u"filasActualizadas"_qs].toInteger();
    return medida;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform is chosen when QApplication is constructed, so it must be set before; a value
    // already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    if (argc < 3) {
        QTextStream(stderr) << "uso: kelvora-bench-escritorio KELVORA_CLI VECES=CARPETA...\n";
        return 64;
    }
    const QString cli = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir carpeta;
    // Set before the demo is made, so per-user data locations that follow XDG_DATA_HOME stay
    // inside the temporary folder.
    qputenv("XDG_DATA_HOME", QDir(carpeta.path()).filePath(QStringLiteral("datos")).toUtf8());
    const InstalacionDemo demo = CreaInstalacionDemo(QDir(carpeta.path()).filePath(QStringLiteral("demo")),
                                                     QStringLiteral("DEMO"), QStringLiteral("CLAVE1"), QString());
    qputenv("TERVION_SYSTEM_DIR", demo.carpeta.toUtf8());
    QDir().mkpath(QDir(demo.carpeta).filePath(QStringLiteral("Archivos")));
    const QString limpia = QDir(carpeta.path()).filePath(QStringLiteral("tervion-limpia.db"));
    // Saved right after creation and before any run, so every Restaura starts both runs from the
    // same untouched database.
    if (!QFile::copy(QDir(demo.carpeta).filePath(QStringLiteral("tervion.db")), limpia))
        Falla(QStringLiteral("no se pudo guardar la base de datos nueva"));

    QTextStream salida(stdout);
    salida << "Escritorio (offscreen) frente a kelvora-cli, SQLite, la misma copia de la base y los mismos archivos\n";
    salida << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                  .arg(QStringLiteral("tarea"), -14)
                  .arg(QStringLiteral("veces"), 6)
                  .arg(QStringLiteral("líneas"), 9)
                  .arg(QStringLiteral("escritorio s"), 13)
                  .arg(QStringLiteral("kelvora-cli s"), 14)
                  .arg(QStringLiteral("razón"), 7);
    for (const Familia &familia : kFamilias)
        for (int i = 2; i < argc; ++i) {
            const QString caso = QString::fromLocal8Bit(argv[i]);
            // The argument splits at its first '=': "4=/datos/x4" gives veces "4" and the folder
            // "/datos/x4"; section(u'=', 1) keeps any later '=' in the folder path.
            const QString veces = caso.section(u'=', 0, 0);
            const QString archivos = caso.section(u'=', 1);
            // Restored again before the CLI run, so it does not see the rows the desktop run just
            // wrote.
            Restaura(demo, limpia, archivos);
            const Medida escritorio = PorElEscritorio(demo, familia.clave);
            Restaura(demo, limpia, archivos);
            const Medida linea = PorLaLineaDeOrdenes(cli, demo, familia.clave);
            // Times are printed only when both runs read the same lines and inserted and updated
            // the same rows.
            if (escritorio.lineas != linea.lineas || escritorio.insertadas != linea.insertadas
                || escritorio.actualizadas != linea.actualizadas)
                Falla(QStringLiteral("%1 ×%2: el escritorio leyó %3 líneas (%4 insertadas, %5 actualizadas), "
                                     "kelvora-cli %6 (%7, %8)")
                          .arg(familia.nombre, veces)
                          .arg(escritorio.lineas)
                          .arg(escritorio.insertadas)
                          .arg(escritorio.actualizadas)
                          .arg(linea.lineas)
                          .arg(linea.insertadas)
                          .arg(linea.actualizadas));
            // A negative width left-aligns the name; the ratio is desktop seconds over CLI
            // seconds, so 3.00 and 1.50 print 2.00.
            salida << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                          .arg(familia.nombre, -14)
                          .arg(veces, 6)
                          .arg(linea.lineas, 9)
                          .arg(escritorio.segundos, 13, 'f', 2)
                          .arg(linea.segundos, 14, 'f', 2)
                          .arg(escritorio.segundos / linea.segundos, 7, 'f', 2);
            salida.flush();
        }
    return 0;
}
