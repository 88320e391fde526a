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
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

using namespace kelvora;

// The CUPS family run through the desktop program's main window on the
// offscreen platform, beside kelvora-cli running the same keys, each on a
// new demo installation with the shipped-size data files. Message boxes are
// answered at once (Aceptar, or No to a question). Usage:
// kelvora-bench-escritorio ARCHIVOS_DIR KELVORA_CLI.

namespace {

const QStringList kCups{QStringLiteral("CUPS"),         QStringLiteral("CupsSeccion"),
                        QStringLiteral("CupsCapitulo"), QStringLiteral("CupsGrupo"),
                        QStringLiteral("CupsSubGrupo"), QStringLiteral("CupsCategoria"),
                        QStringLiteral("TipoCupsSoat")};

// Seconds of the family through the main window, logged in on the demo of
// `carpeta`.
double PorElEscritorio(const QString &carpeta)
{
    PantallaQt pantalla;
    Contexto ctx(pantalla);
    Terminacion fin;
    VentanaPrincipal ventana(ctx, fin);
    pantalla.conecta(&ventana);
    LeeConfiguracion(ctx);
    ctx.strRutaAplicacion = carpeta;
    if (IntentaIngreso(ctx, QStringLiteral("DEMO"), QStringLiteral("CLAVE1")) != ResultadoIngreso::Aceptado)
        qFatal("no se pudo ingresar a la demostración");
    ventana.show();
    ventana.IniciarControl();
    for (const NodoCatalogo &nodo : Catalogo())
        if (kCups.contains(nodo.claveTabla)) {
            QTreeWidgetItemIterator it(ventana.trvOpciones());
            for (int i = 1; i < nodo.indice; ++i)
                ++it;
            ventana.pulsaNodo(*it);
        }
    QTimer respuesta;
    QObject::connect(&respuesta, &QTimer::timeout, [] {
        if (auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            QAbstractButton *no = caja->button(QMessageBox::No);
            (no ? no : caja->button(QMessageBox::Ok))->click();
        }
    });
    respuesta.start(1);
    QElapsedTimer reloj;
    reloj.start();
    ventana.aceptar();
    return double(reloj.elapsed()) / 1000;
}

// Seconds of the same keys through kelvora-cli, process start and login
// included, on a demo it makes itself.
double PorLaLineaDeOrdenes(const QString &cli, const QString &carpeta, const QString &archivos)
{
    QProcess demo;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("KELVORA_PASSWORD"), QStringLiteral("CLAVE1"));
    demo.setProcessEnvironment(entorno);
    demo.start(cli, {QStringLiteral("demo"), carpeta, QStringLiteral("--user"), QStringLiteral("DEMO")});
    demo.waitForFinished(-1);
    for (const QString &nombre : QDir(archivos).entryList(QDir::Files)) {
        const QString destino = QDir(carpeta).filePath(QStringLiteral("Archivos/") + nombre);
        QFile::remove(destino);
        QFile::copy(QDir(archivos).filePath(nombre), destino);
    }
    QProcess run;
    entorno.insert(QStringLiteral("ODBCINI"), QDir(carpeta).filePath(QStringLiteral("odbc.ini")));
    run.setProcessEnvironment(entorno);
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer reloj;
    reloj.start();
    run.start(cli, QStringList{QStringLiteral("run"), QStringLiteral("--system-dir"), carpeta,
                               QStringLiteral("--app-dir"), carpeta, QStringLiteral("--user"),
                               QStringLiteral("DEMO"), QStringLiteral("--on-error"), QStringLiteral("continue")}
                       + kCups);
    run.waitForFinished(-1);
    run.readAllStandardOutput();
    return double(reloj.elapsed()) / 1000;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "uso: kelvora-bench-escritorio ARCHIVOS_DIR KELVORA_CLI\n";
        return 64;
    }
    const QString archivos = QString::fromLocal8Bit(argv[1]);
    const QString cli = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir carpeta;
    qputenv("XDG_DATA_HOME", QDir(carpeta.path()).filePath(QStringLiteral("datos")).toUtf8());
    const InstalacionDemo demo = CreaInstalacionDemo(QDir(carpeta.path()).filePath(QStringLiteral("escritorio")),
                                                     QStringLiteral("DEMO"), QStringLiteral("CLAVE1"), archivos);
    qputenv("TERVION_SYSTEM_DIR", demo.carpeta.toUtf8());
    const double escritorio = PorElEscritorio(demo.carpeta);
    const double linea =
        PorLaLineaDeOrdenes(cli, QDir(carpeta.path()).filePath(QStringLiteral("linea")), archivos);
    QTextStream(stdout) << QStringLiteral("Familia CUPS (%1 tareas), SQLite: programa de escritorio (offscreen) "
                                          "%2 s, kelvora-cli %3 s: %4 veces la línea de órdenes\n")
                               .arg(kCups.size())
                               .arg(escritorio, 0, 'f', 2)
                               .arg(linea, 0, 'f', 2)
                               .arg(escritorio / linea, 0, 'f', 2);
    return 0;
}
