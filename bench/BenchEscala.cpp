#include "Banco.h"
#include "comun/Contexto.h"
#include "inicio/Esquema.h"
#include "loaders/maquinaria/ArchivoDatos.h"
#include "updates/Catalogo.h"
#include "updates/ControlEjecucion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

using namespace kelvora;
using kelvora::banco::MotorBanco;
using kelvora::banco::PantallaMuda;

// How the load time grows with the file: the CUPS loader and the institution
// loader on files 1, 4 and 16 times the shipped size, on each engine, in
// microseconds per line and peak memory. Each case runs in a process of its
// own on a new database, so that its peak memory is its own. Institutions
// are loaded twice: into an empty table (every line inserted) and then
// again (every line rewrites its stored row, dates included).
// The loaders are called inside the benchmark, not through kelvora-cli: the
// output says so. A case whose load does not go through (no line read, a
// line left out, an error) stops the benchmark with exit code 1.
// Usage: kelvora-bench-escala VECES=CARPETA... (scripts/bench.sh gives 1, 4
// and 16).

namespace {

struct Miembro {
    QString nombre;
    QString clave;
    QString archivo;
    int cargas; // how many times it is loaded in a row; the last one is timed
};

const Miembro kMiembros[] = {
    {QStringLiteral("CUPS"), QStringLiteral("CUPS"), QStringLiteral("Tabla CUPS.txt"), 1},
    {QStringLiteral("instituciones nuevas"), QStringLiteral("Instituciones"), QStringLiteral("Tabla Instituciones.txt"), 1},
    {QStringLiteral("instituciones existentes"), QStringLiteral("Instituciones"),
     QStringLiteral("Tabla Instituciones.txt"), 2},
};

qsizetype CuentaLineas(const QString &ruta)
{
    qsizetype lineas = 0;
    for (ArchivoDatos archivo(ruta); !archivo.fin(); archivo.leeLinea())
        ++lineas;
    return lineas;
}

// One case, in this process: the key run `cargas` times on a new database
// of the engine; prints the seconds of the last run and the peak resident
// memory in KB.
int Caso(const MotorBanco &motor, const QString &aplicacion, const QString &clave, int cargas)
{
    PantallaMuda pantalla;
    Contexto ctx(pantalla);
    banco::AbreVacia(*ctx.cnnBD, motor);
    CreaEsquema(*ctx.cnnBD);
    ctx.strRutaAplicacion = aplicacion;
    ctx.strCodCiudad = QStringLiteral("05001");
    QList<NodoCatalogo> tarea;
    for (const NodoCatalogo &nodo : Catalogo())
        if (nodo.esTarea() && nodo.claveTabla == clave)
            tarea << nodo;
    double segundos = 0;
    for (int i = 0; i < cargas; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        EjecutaTareas(ctx, tarea);
        segundos = reloj.nsecsElapsed() / 1e9;
        // A load that did not go through is no measure.
        const TareaInforme *tarea = ctx.informe.tareas.isEmpty() ? nullptr : &ctx.informe.tareas.last();
        if (!tarea || tarea->lineas == 0 || tarea->errores || tarea->lineasOmitidas || pantalla.preguntas) {
            QTextStream(stderr) << "kelvora-bench-escala: " << clave << " en " << motor.nombre
                                << (tarea ? QStringLiteral(": %1 líneas, %2 omitidas, %3 errores")
                                                .arg(tarea->lineas)
                                                .arg(tarea->lineasOmitidas)
                                                .arg(tarea->errores)
                                          : QStringLiteral(": sin informe"))
                                << "\n";
            return 1;
        }
    }
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    QTextStream(stdout) << segundos << ' ' << uso.ru_maxrss << '\n';
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    const QStringList argumentos = aplicacion.arguments().mid(1);

    QTemporaryDir temporal;
    const QDir tmp(temporal.path());
    const QString fuenteSqlite = QStringLiteral("BancoEscalaSQLite");
    const QString fuentePg = QStringLiteral("BancoEscalaPG");
    QList<MotorBanco> motores{
        {QStringLiteral("SQLite"), fuenteSqlite, {}, {}, false, tmp.filePath(QStringLiteral("banco.db"))}};
    if (qEnvironmentVariableIsSet("KELVORA_PG_PORT"))
        motores.append({QStringLiteral("PostgreSQL"), fuentePg, qEnvironmentVariable("KELVORA_PG_USER"),
                        qEnvironmentVariable("KELVORA_PG_PASSWORD"), true, {}});

    // A case: --caso MOTOR CARPETA_APP CLAVE CARGAS, with ODBCINI already set.
    if (argumentos.value(0) == u"--caso" && argumentos.size() == 5) {
        for (MotorBanco motor : motores)
            if (motor.nombre == argumentos[1]) {
                motor.archivo = QDir(argumentos[2]).filePath(QStringLiteral("banco.db"));
                return Caso(motor, argumentos[2], argumentos[3], argumentos[4].toInt());
            }
        return 64;
    }

    QList<std::pair<int, QDir>> escalas;
    for (const QString &argumento : argumentos) {
        const qsizetype igual = argumento.indexOf(u'=');
        const int veces = argumento.left(igual).toInt();
        if (igual < 1 || veces < 1) {
            QTextStream(stderr) << "uso: kelvora-bench-escala VECES=CARPETA...\n";
            return 64;
        }
        escalas.append({veces, QDir(argumento.mid(igual + 1))});
    }
    if (escalas.isEmpty()) {
        QTextStream(stderr) << "uso: kelvora-bench-escala VECES=CARPETA...\n";
        return 64;
    }

    QFile odbcIni(tmp.filePath(QStringLiteral("odbc.ini")));
    odbcIni.open(QIODevice::WriteOnly);
    odbcIni.write(QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2/app/banco.db\n\n[%3]\n%4Protocol=7.4-1\n")
                      .arg(fuenteSqlite, temporal.path(), fuentePg, banco::SeccionPostgres())
                      .toUtf8());
    odbcIni.close();

    QTextStream salida(stdout);
    salida << "Escala: los cargadores llamados dentro de este programa (en proceso, sin kelvora-cli)\n";
    salida << "motor\tmiembro\tveces\tlíneas\tsegundos\tµs/línea\tfrente a 1x\tRSS máx MB\n";
    salida.flush();
    for (const MotorBanco &motor : motores) {
        for (const Miembro &miembro : kMiembros) {
            double base = 0;
            for (const auto &[veces, carpeta] : escalas) {
                // The application folder holds only the member's file.
                const QString app = tmp.filePath(QStringLiteral("app"));
                QDir(app).removeRecursively();
                QDir().mkpath(app + QStringLiteral("/Archivos"));
                QFile::copy(carpeta.filePath(miembro.archivo), app + QStringLiteral("/Archivos/") + miembro.archivo);
                const qsizetype lineas = CuentaLineas(carpeta.filePath(miembro.archivo));

                QProcess caso;
                QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
                entorno.insert(QStringLiteral("ODBCINI"), odbcIni.fileName());
                caso.setProcessEnvironment(entorno);
                caso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                caso.start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--caso"), motor.nombre, app, miembro.clave,
                            QString::number(miembro.cargas)});
                caso.waitForFinished(-1);
                const QStringList medida = QString::fromUtf8(caso.readAllStandardOutput()).split(u' ');
                if (caso.exitStatus() != QProcess::NormalExit || caso.exitCode() != 0 || medida.size() != 2) {
                    QTextStream(stderr) << "kelvora-bench-escala: " << motor.nombre << ", " << miembro.nombre << " a "
                                        << veces << "x falló\n";
                    return 1;
                }
                const double segundos = medida[0].toDouble();
                const double microsegundos = segundos * 1e6 / double(lineas);
                if (veces == escalas.first().first)
                    base = microsegundos;
                salida << motor.nombre << '\t' << miembro.nombre << '\t' << veces << "x\t" << lineas << '\t'
                       << QString::number(segundos, 'f', 2) << '\t' << QString::number(microsegundos, 'f', 0) << '\t'
                       << QString::number(base > 0 ? microsegundos / base : 0, 'f', 2) << "x\t"
                       << medida[1].trimmed().toLongLong() / 1024 << '\n';
                salida.flush();
            }
        }
    }
    return 0;
}
