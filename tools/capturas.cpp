#include "app/AsistenteConexion.h"
#include "app/Inicio.h"
#include "app/PantallaQt.h"
#include "app/Terminacion.h"
#include "app/VentanaInforme.h"
#include "app/VentanaPrincipal.h"
#include "app/VentanaRevision.h"
#include "inicio/ArchivoIni.h"
#include "inicio/Configuracion.h"
#include "comun/Contexto.h"
#include "inicio/Demo.h"
#include "updates/Catalogo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelvora;

// Saves PNG pictures of the windows: the connection assistant on a machine
// without settings, then, against a fresh demo installation with the sample
// data files, the login, the main window before, during and after a run,
// the run's report, the preview, the data-file check, the question of a
// close during a run, the error question and the "Error: " box after a yes.
// Message boxes are pictured as the screen shows them and then answered by
// themselves.

namespace {

QDir salida;

void Guarda(QWidget *ventana, const QString &archivo)
{
    QCoreApplication::processEvents();
    ventana->grab().save(salida.filePath(archivo));
}

void GuardaPantalla(const QString &archivo)
{
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(salida.filePath(archivo));
}

// What to do with the next message boxes: the picture's name (empty: none)
// and the button that answers.
struct RespuestaCaja {
    QString captura;
    QMessageBox::StandardButton boton;
    bool detalles = false; // the details shown before the picture
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication aplicacion(argc, argv);
    QTranslator traduccion;
    if (traduccion.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&traduccion);
    salida.setPath(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("capturas"));
    QDir().mkpath(salida.path());
    QTemporaryDir carpeta;
    const InstalacionDemo demo =
        CreaInstalacionDemo(carpeta.filePath(QStringLiteral("demo")), QStringLiteral("DEMO"), QStringLiteral("CLAVE1"),
                            QStringLiteral(KELVORA_FUENTES "/Archivos"));
    // A data source whose driver is not installed, for the failed test.
    EscribePerfil(demo.odbcIni, QStringLiteral("ODBC Data Sources"), QStringLiteral("Rota"),
                  QStringLiteral("Controlador sin instalar"));
    EscribePerfil(demo.odbcIni, QStringLiteral("Rota"), QStringLiteral("Driver"), QStringLiteral("NoInstalado"));

    PantallaQt pantalla;
    Contexto ctx(pantalla);

    // The assistant: no settings anywhere (the user's folders are empty).
    qunsetenv("TERVION_SYSTEM_DIR");
    qputenv("XDG_CONFIG_HOME", carpeta.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", carpeta.filePath(QStringLiteral("datos")).toUtf8());
    {
        AsistenteConexion asistente(ctx);
        asistente.show();
        Guarda(&asistente, QStringLiteral("asistente.png"));
        asistente.origenes()->setCurrentIndex(asistente.origenes()->findData(QStringLiteral("Rota")));
        asistente.codCiudad()->setText(QStringLiteral("05001"));
        asistente.pruebaConexion();
        Guarda(&asistente, QStringLiteral("asistente-prueba-fallida.png"));
        asistente.opcionNueva()->setChecked(true);
        asistente.usuarioNuevo()->setText(QStringLiteral("ADMIN"));
        asistente.claveNueva()->setText(QStringLiteral("CLAVE1"));
        asistente.codCiudad()->setText(QStringLiteral("0500"));
        asistente.guarda();
        Guarda(&asistente, QStringLiteral("asistente-nueva.png"));
    }
    {
        // A SQLite data source whose file is missing: refused, nothing made.
        EscribePerfil(demo.odbcIni, QStringLiteral("ODBC Data Sources"), QStringLiteral("Falta"),
                      QStringLiteral("SQLite3 ODBC Driver"));
        EscribePerfil(demo.odbcIni, QStringLiteral("Falta"), QStringLiteral("Driver"),
                      QStringLiteral("SQLite3 ODBC Driver"));
        EscribePerfil(demo.odbcIni, QStringLiteral("Falta"), QStringLiteral("Database"),
                      carpeta.filePath(QStringLiteral("no-existe/tervion.db")));
        AsistenteConexion asistente(ctx);
        asistente.show();
        asistente.origenes()->setCurrentIndex(asistente.origenes()->findData(QStringLiteral("Falta")));
        asistente.codCiudad()->setText(QStringLiteral("05001"));
        asistente.pruebaConexion();
        Guarda(&asistente, QStringLiteral("asistente-sin-archivo.png"));
    }
    {
        // A server that takes the connection and never answers: the test
        // says that it waits, with only Cancelar to use.
        const int mudo = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in direccion{};
        direccion.sin_family = AF_INET;
        direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof direccion;
        if (bind(mudo, reinterpret_cast<sockaddr *>(&direccion), largo) == 0 && listen(mudo, 4) == 0
            && getsockname(mudo, reinterpret_cast<sockaddr *>(&direccion), &largo) == 0) {
            const QList<EntradaPerfil> origen{
                {QStringLiteral("ODBC Data Sources"), QStringLiteral("Mudo"), QStringLiteral("PostgreSQL Unicode")},
                {QStringLiteral("Mudo"), QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                {QStringLiteral("Mudo"), QStringLiteral("Servername"), QStringLiteral("127.0.0.1")},
                {QStringLiteral("Mudo"), QStringLiteral("Port"), QString::number(ntohs(direccion.sin_port))},
                {QStringLiteral("Mudo"), QStringLiteral("Database"), QStringLiteral("tervion")}};
            EscribePerfil(demo.odbcIni, origen);
            AsistenteConexion asistente(ctx);
            asistente.show();
            asistente.origenes()->setCurrentIndex(asistente.origenes()->findData(QStringLiteral("Mudo")));
            asistente.codCiudad()->setText(QStringLiteral("05001"));
            QTimer::singleShot(2500, &asistente, [&asistente] {
                Guarda(&asistente, QStringLiteral("asistente-esperando.png"));
                asistente.reject();
            });
            asistente.pruebaConexion();
        }
        close(mudo);
    }
    qputenv("TERVION_SYSTEM_DIR", demo.carpeta.toUtf8());
    Terminacion fin;
    VentanaPrincipal ventana(ctx, fin);
    pantalla.conecta(&ventana);
    LeeConfiguracion(ctx);

    Inicio inicio(ctx, fin);
    inicio.show();
    inicio.txtUsuario()->setText(QStringLiteral("DEMO"));
    Guarda(&inicio, QStringLiteral("ingreso.png"));
    // With the window manager's frame, once it has drawn it: the title bar
    // stays empty and has no buttons.
    for (QElapsedTimer reloj; !reloj.isValid() || reloj.elapsed() < 1500;) {
        if (!reloj.isValid())
            reloj.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    GuardaPantalla(QStringLiteral("ingreso-pantalla.png"));
    inicio.txtClave()->setText(QStringLiteral("CLAVE1"));
    inicio.intentaIngreso();
    inicio.hide();
    ctx.strRutaAplicacion = demo.carpeta;

    ventana.show();
    ventana.IniciarControl();
    Guarda(&ventana, QStringLiteral("principal.png"));
    ventana.muestraAyuda();
    Guarda(ventana.ventanaAyuda(), QStringLiteral("ayuda.png"));
    ventana.ventanaAyuda()->close();

    // Every message box: its picture when one is asked for, then its answer.
    QList<RespuestaCaja> respuestas;
    QTimer respuesta;
    QObject::connect(&respuesta, &QTimer::timeout, [&] {
        auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!caja)
            return;
        const RespuestaCaja r = respuestas.isEmpty() ? RespuestaCaja{{}, QMessageBox::Ok} : respuestas.takeFirst();
        if (!r.captura.isEmpty())
            GuardaPantalla(r.captura);
        if (r.detalles) {
            for (QAbstractButton *boton : caja->buttons())
                if (caja->buttonRole(boton) == QMessageBox::ActionRole)
                    boton->click();
            GuardaPantalla(QString(r.captura).replace(QStringLiteral(".png"), QStringLiteral("-detalles.png")));
        }
        if (QAbstractButton *boton = caja->button(r.boton))
            boton->click();
        else
            caja->close();
    });
    respuesta.start(300);
    // The main window once during a run, when a name is given.
    QString durante;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!durante.isEmpty() && ventana.ejecutando() && !ventana.lblProceso()->text().isEmpty()) {
            Guarda(&ventana, durante);
            durante.clear();
        }
    });
    vigia.start(5);

    const auto marca = [&](const QStringList &claves) {
        for (const NodoCatalogo &nodo : Catalogo())
            if (claves.contains(nodo.claveTabla)) {
                QTreeWidgetItemIterator it(ventana.trvOpciones());
                for (int i = 1; i < nodo.indice; ++i)
                    ++it;
                ventana.pulsaNodo(*it);
            }
    };
    const QStringList cups{QStringLiteral("CUPS"), QStringLiteral("CupsSeccion"), QStringLiteral("CupsCapitulo"),
                           QStringLiteral("TipoCupsSoat"), QStringLiteral("Procesos")};

    // A run: the panel during it, the end message, the report.
    marca(cups);
    Guarda(&ventana, QStringLiteral("principal-marcadas.png"));
    respuestas = {{QStringLiteral("fin-de-la-ejecucion.png"), QMessageBox::Ok}};
    durante = QStringLiteral("principal-ejecucion.png");
    ventana.aceptar();
    Guarda(&ventana, QStringLiteral("principal-despues.png"));
    ventana.ventanaInforme()->resize(1000, 560);
    Guarda(ventana.ventanaInforme(), QStringLiteral("informe.png"));
    ventana.ventanaInforme()->close();

    // The preview of the same tasks: the panel says so, and the report too.
    marca(cups);
    // Its Procesos lines meet the keys the run above wrote: one question, no.
    respuestas = {{QString(), QMessageBox::No}, {QStringLiteral("fin-vista-previa.png"), QMessageBox::Ok}};
    durante = QStringLiteral("vista-previa-ejecucion.png");
    ventana.vistaPrevia();
    Guarda(ventana.ventanaInforme(), QStringLiteral("informe-vista-previa.png"));
    ventana.ventanaInforme()->close();

    // The same load again: its keys are there; the error question with its
    // details, answered no.
    marca({QStringLiteral("Procesos")});
    respuestas = {{QStringLiteral("pregunta-error.png"), QMessageBox::No, true}};
    for (int i = 0; i < 20; ++i)
        respuestas.append({QString(), QMessageBox::No});
    ventana.aceptar();
    if (ventana.ventanaInforme())
        ventana.ventanaInforme()->close();

    // A close request during a run of three tasks: the question, yes, and
    // the report with the tasks not run.
    marca({QStringLiteral("TipoRecurso"), QStringLiteral("TipoDocumento"), QStringLiteral("Categoria")});
    respuestas = {{QStringLiteral("pregunta-detener.png"), QMessageBox::Yes},
                  {QStringLiteral("fin-detenida.png"), QMessageBox::Ok}};
    QCoreApplication::postEvent(&ventana, new QCloseEvent);
    ventana.aceptar();
    Guarda(ventana.ventanaInforme(), QStringLiteral("informe-detenida.png"));
    ventana.ventanaInforme()->close();

    // The history of the runs above, newest first.
    ventana.muestraHistorial();
    Guarda(ventana.ventanaHistorial(), QStringLiteral("historial.png"));
    ventana.ventanaHistorial()->close();

    // The data-file check, with a short line planted in a copy of the files.
    QTemporaryDir copia;
    QDir().mkpath(QDir(copia.path()).filePath(QStringLiteral("Archivos")));
    QFile original(QDir(demo.carpeta).filePath(QStringLiteral("Archivos/Procesos.txt")));
    original.open(QIODevice::ReadOnly);
    QByteArray contenido = original.readAll();
    if (!contenido.endsWith('\n'))
        contenido += "\r\n";
    QFile plantado(QDir(copia.path()).filePath(QStringLiteral("Archivos/Procesos.txt")));
    if (plantado.open(QIODevice::WriteOnly))
        plantado.write(contenido + "99\r\n");
    plantado.close();
    ctx.strRutaAplicacion = copia.path();
    marca({QStringLiteral("Procesos"), QStringLiteral("Categoria")});
    ventana.revisaArchivos();
    Guarda(ventana.ventanaRevision(), QStringLiteral("revision.png"));
    ventana.ventanaRevision()->close();
    ctx.strRutaAplicacion = demo.carpeta;
    ventana.IniciarControl();

    // A yes to the error question: the "Error: " box, critical.
    marca({QStringLiteral("Procesos")});
    respuestas = {{QString(), QMessageBox::Yes}, {QStringLiteral("error-tras-si.png"), QMessageBox::Ok}};
    ventana.aceptar();
    return 0;
}
