#include "cli/PantallaTerminal.h"
#include "cli/Revision.h"
#include "inicio/Arranque.h"
#include "db/ConexionOdbc.h"
#include "comun/Contexto.h"
#include "comun/InformeEjecucion.h"
#include "inicio/Demo.h"
#include "inicio/Esquema.h"
#include "comun/FinPrograma.h"
#include "inicio/Ingreso.h"
#include "updates/BloqueoEjecucion.h"
#include "updates/Catalogo.h"
#include "updates/ControlEjecucion.h"
#include "updates/Despachador.h"
#include "updates/VistaPrevia.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <optional>

#include <termios.h>
#include <unistd.h>

using namespace kelvora;

// The headless front end: the catalogue, runs of table keys, the demo
// installation and the family schema. Exit codes: 0 every task ran without
// error, 1 a task reported an error, 2 ended by an error or an answer,
// 3 configuration, connection or login refused, 4 another copy is running,
// 64 usage.

namespace {

constexpr int kSalidaConErrores = 1;
constexpr int kSalidaUso = 64;

QTextStream &Salida()
{
    static QTextStream salida(stdout);
    return salida;
}

QTextStream &Errores()
{
    static QTextStream errores(stderr);
    return errores;
}

// The synopsis: after a usage error on standard error, in the help on
// standard output.
const char *const kSinopsis = "uso: kelvora-cli tasks\n"
                              "     kelvora-cli run [opciones] CLAVE...\n"
                              "     kelvora-cli run [opciones] --all\n"
                              "     kelvora-cli run --preview [opciones] CLAVE...|--all\n"
                              "     kelvora-cli check [--app-dir CARPETA] CLAVE...|--all\n"
                              "     kelvora-cli demo CARPETA [--user CODIGO]\n"
                              "     kelvora-cli schema DATASOURCE [--user USUARIO]\n"
                              "     kelvora-cli --help | --version\n";

int Uso(const QString &motivo = {})
{
    if (!motivo.isEmpty())
        Errores() << "kelvora-cli: " << motivo << "\n";
    Errores() << kSinopsis
              << "opciones: --system-dir CARPETA  --app-dir CARPETA  --user CODIGO\n"
                 "          --on-error stop|continue  --sql-log ARCHIVO  --report ARCHIVO  --preview\n"
                 "La contraseña se toma de KELVORA_PASSWORD o se pide en la terminal.\n";
    return kSalidaUso;
}

// Options of the form --name VALUE, taken out of the argument list.
std::optional<QString> Opcion(QStringList &argumentos, const QString &nombre)
{
    const qsizetype i = argumentos.indexOf(nombre);
    if (i < 0 || i + 1 >= argumentos.size())
        return std::nullopt;
    const QString valor = argumentos.takeAt(i + 1);
    argumentos.removeAt(i);
    return valor;
}

// The program's folder, which holds Archivos: --app-dir, else the default.
QString Aplicacion(const std::optional<QString> &opcion)
{
    return opcion ? *opcion : DirectorioAplicacion(QCoreApplication::applicationDirPath());
}

// The help: usage, commands, options with the folder of Archivos the
// program would read now, the password and the exit codes.
int Ayuda()
{
    Salida() << kSinopsis
             << "\nActualizador de la base de datos de Tervion, sin ventanas.\n"
                "\nÓrdenes:\n"
                "  tasks                     una línea por tarea del catálogo: índice, clave de\n"
                "                            tabla y ruta de títulos\n"
                "  run CLAVE...              ingresa como el programa de escritorio y ejecuta las\n"
                "                            claves en el orden dado\n"
                "  run --all                 todas las tareas del catálogo, en su orden\n"
                "  check CLAVE...|--all      revisa los archivos de datos de las claves sin abrir\n"
                "                            la base de datos: encontrado, codificación, líneas\n"
                "                            y cada problema con su línea; sale 0 si todos\n"
                "                            están aptos, 1 si se halló un problema\n"
                "  demo CARPETA              crea una instalación de demostración (SQLite) en la\n"
                "                            carpeta nueva CARPETA y muestra cómo usarla\n"
                "  schema DATASOURCE         crea la base de datos de la familia en una base vacía\n"
                "\nOpciones:\n"
                "  --system-dir CARPETA      carpeta de Tervion.INI (predeterminada:\n"
                "                            $TERVION_SYSTEM_DIR, si no /etc)\n"
                "  --app-dir CARPETA         carpeta del programa, que contiene Archivos\n"
                "                            (predeterminada: $KELVORA_APP_DIR, si no la carpeta\n"
                "                            de datos de la instalación; ahora: "
             << Aplicacion(std::nullopt)
             << ")\n"
                "  --user CODIGO             usuario del ingreso\n"
                "  --on-error stop|continue  respuesta a ManejaError: stop termina el programa,\n"
                "                            continue sigue (predeterminada: stop)\n"
                "  --sql-log ARCHIVO         una línea por sentencia: el texto construido, el\n"
                "                            texto enviado y el resultado\n"
                "  --report ARCHIVO          el informe de la ejecución en JSON: por tarea, líneas\n"
                "                            leídas, filas insertadas, actualizadas y borradas,\n"
                "                            omisiones, errores y segundos (el mismo informe sale\n"
                "                            como tabla en la salida de errores al final)\n"
                "  --preview                 vista previa: ejecuta las tareas como una ejecución\n"
                "                            real y deja la base de datos como estaba (SQLite:\n"
                "                            sobre una copia privada; PostgreSQL: en una\n"
                "                            transacción que se deshace, con Protocol=7.4-0 en\n"
                "                            el origen de datos); otros motores la rechazan\n"
                "                            con el código 64\n"
                "  --help, -h                esta ayuda\n"
                "  --version                 la versión del programa\n"
                "\nLa contraseña se toma de KELVORA_PASSWORD o se pide en la terminal, sin eco;\n"
                "nunca de la línea de órdenes.\n"
                "\nCódigos de salida: 0 todas las tareas sin error; 1 una tarea informó un error;\n"
                "2 un error o una respuesta terminó el programa; 3 ajustes, conexión o ingreso\n"
                "rechazados; 4 otra copia en ejecución; 64 uso incorrecto.\n"
                "\nManual: man kelvora-cli\n";
    return 0;
}

int Version()
{
    Salida() << "kelvora-cli " KELVORA_VERSION "\n";
    return 0;
}

// KELVORA_PASSWORD, else asked on the terminal without echo; never an argument.
QString Clave(const QString &usuario)
{
    if (qEnvironmentVariableIsSet("KELVORA_PASSWORD"))
        return qEnvironmentVariable("KELVORA_PASSWORD");
    QFile terminal(QStringLiteral("/dev/tty"));
    if (!terminal.open(QIODevice::ReadWrite))
        return {};
    terminal.write(QStringLiteral("Contraseña de %1: ").arg(usuario).toUtf8());
    terminal.flush();
    termios anterior{};
    tcgetattr(terminal.handle(), &anterior);
    termios sinEco = anterior;
    sinEco.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(terminal.handle(), TCSANOW, &sinEco);
    const QString clave = QString::fromUtf8(terminal.readLine()).chopped(1);
    tcsetattr(terminal.handle(), TCSANOW, &anterior);
    terminal.write("\n");
    return clave;
}

int Tareas()
{
    for (const NodoCatalogo &nodo : Catalogo())
        if (nodo.esTarea())
            Salida() << nodo.indice << '\t' << nodo.claveTabla << '\t' << RutaDeTitulos(nodo) << '\n';
    return 0;
}

// The tasks of the given keys, in the order given; a key outside the
// catalogue that the dispatcher knows runs under its own name.
std::optional<QList<NodoCatalogo>> TareasDeClaves(const QStringList &claves)
{
    const QStringList conocidas = ClavesDelDespachador();
    QList<NodoCatalogo> tareas;
    for (const QString &clave : claves) {
        if (!conocidas.contains(clave)) {
            Uso(QStringLiteral("clave de tabla desconocida: %1").arg(clave));
            return std::nullopt;
        }
        const auto nodo = std::find_if(Catalogo().begin(), Catalogo().end(),
                                       [&](const NodoCatalogo &n) { return n.claveTabla == clave; });
        tareas << (nodo != Catalogo().end() ? *nodo : NodoCatalogo{0, QString(), clave, QString(), clave});
    }
    return tareas;
}

const char *const kFinVistaPrevia = "Vista previa terminada: se deshizo todo lo que hizo la ejecución; la base de "
                                    "datos queda como estaba.\n";

// Logs in, takes the run lock and runs the tasks, on a preview after
// setting it up; the exit code. The report learns the data source and the
// engine once connected.
int EjecutaConInforme(Contexto &ctx, const QList<NodoCatalogo> &tareas, const QString &usuario)
{
    bool vistaEnCurso = false;
    try {
        const auto bloqueo = Arranca(ctx, QStringLiteral("kelvora-cli"));
        ctx.informe.origenDatos = ctx.strNombreBD;
        if (IntentaIngreso(ctx, usuario.trimmed().toUpper(), Clave(usuario)) != ResultadoIngreso::Aceptado)
            return FinPrograma::kAccesoRechazado;
        ctx.informe.motor = ctx.cnnBD->nombreDbms();
        if (ctx.informe.vistaPrevia) {
            const QString rechazo = RechazoDeVistaPrevia(ctx.cnnBD->motor(), ctx.cnnBD->nombreDbms());
            if (!rechazo.isEmpty()) {
                Errores() << "kelvora-cli: " << rechazo << Qt::endl;
                return kSalidaUso;
            }
        }
        const auto ejecucion = TomaBloqueoEjecucion(ctx, IdentidadDeLaCopia(QStringLiteral("kelvora-cli")));
        if (!ejecucion)
            return FinPrograma::kOtraCopia;
        std::unique_ptr<VistaPrevia> vista;
        if (ctx.informe.vistaPrevia) {
            try {
                vista = std::make_unique<VistaPrevia>(ctx);
            } catch (const Error &e) {
                Errores() << "kelvora-cli: La vista previa no se puede hacer: " << e.descripcion()
                          << ". No se ejecutó ninguna tarea." << Qt::endl;
                return kSalidaUso;
            }
            vistaEnCurso = true;
            Errores() << "Vista previa: " << DescripcionDeVistaPrevia(ctx.cnnBD->motor())
                      << "; la base de datos queda como estaba." << Qt::endl;
        }
        const QList<NodoCatalogo> conError = EjecutaTareas(ctx, tareas);
        InformaFinDeEjecucion(ctx, conError);
        if (vista) {
            vista.reset();
            Errores() << kFinVistaPrevia << Qt::flush;
        }
        Salida() << "Resumen: " << tareas.size() << " tareas, " << conError.size() << " con errores\n";
        for (const NodoCatalogo &tarea : tareas) {
            const bool fallo = std::any_of(conError.begin(), conError.end(), [&](const NodoCatalogo &e) {
                return e.claveTabla == tarea.claveTabla;
            });
            Salida() << (fallo ? "  error  " : "  bien   ") << tarea.claveTabla << '\t' << RutaDeTitulos(tarea)
                     << '\n';
        }
        return conError.isEmpty() ? 0 : kSalidaConErrores;
    } catch (const FinPrograma &fin) {
        if (vistaEnCurso)
            Errores() << kFinVistaPrevia << Qt::flush;
        return fin.codigoSalida();
    }
}

int Ejecuta(QStringList argumentos)
{
    if (const auto sistema = Opcion(argumentos, QStringLiteral("--system-dir")))
        qputenv("TERVION_SYSTEM_DIR", sistema->toUtf8());
    const QString aplicacion = Aplicacion(Opcion(argumentos, QStringLiteral("--app-dir")));
    const auto usuario = Opcion(argumentos, QStringLiteral("--user"));
    const QString alError = Opcion(argumentos, QStringLiteral("--on-error")).value_or(QStringLiteral("stop"));
    const auto bitacora = Opcion(argumentos, QStringLiteral("--sql-log"));
    const auto informe = Opcion(argumentos, QStringLiteral("--report"));
    const bool todas = argumentos.removeAll(QStringLiteral("--all")) > 0;
    const bool vistaPrevia = argumentos.removeAll(QStringLiteral("--preview")) > 0;
    if (!usuario)
        return Uso(QStringLiteral("falta --user"));
    if (alError != u"stop" && alError != u"continue")
        return Uso(QStringLiteral("--on-error admite stop o continue"));
    if (todas == !argumentos.isEmpty())
        return Uso(QStringLiteral("indique las claves o --all"));
    for (const QString &argumento : argumentos)
        if (argumento.startsWith(u"--"))
            return Uso(QStringLiteral("opción desconocida: %1").arg(argumento));

    QList<NodoCatalogo> tareas;
    if (todas) {
        for (const NodoCatalogo &nodo : Catalogo())
            if (nodo.esTarea())
                tareas << nodo;
    } else if (const auto dadas = TareasDeClaves(argumentos)) {
        tareas = *dadas;
    } else {
        return kSalidaUso;
    }

    QFile archivoBitacora(bitacora.value_or(QString()));
    QTextStream lineas(&archivoBitacora);
    PantallaTerminal pantalla(alError == u"stop");
    Contexto ctx(pantalla);
    ctx.informe.vistaPrevia = vistaPrevia;
    ctx.aviso = [](const QString &texto) { Errores() << "kelvora-cli: " << texto << Qt::endl; };
    ctx.strRutaAplicacion = QDir(aplicacion).absolutePath();
    if (bitacora) {
        if (!archivoBitacora.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return Uso(QStringLiteral("no se puede escribir %1").arg(*bitacora));
        ctx.bitacora = [&lineas](const QString &linea) { lineas << linea << Qt::endl; };
    }
    // Only checked here: the report is written whole at the end, so a run
    // killed meanwhile leaves the previous one as it was.
    if (QString motivo; informe && !PuedeEscribirInforme(*informe, motivo))
        return Uso(QStringLiteral("no se puede escribir %1: %2").arg(*informe, motivo));
    ctx.informe.inicio = QDateTime::currentDateTime();
    ctx.informe.usuario = usuario->trimmed().toUpper();
    int salida = FinPrograma::kAccesoRechazado;
    try {
        salida = EjecutaConInforme(ctx, tareas, *usuario);
    } catch (const Error &e) {
        // Ended before the tasks (the settings or the lock file): the report
        // is written all the same.
        Errores() << "Kelvora: " << e.descripcion() << Qt::endl;
    }
    pantalla.terminaEjecucion();
    ctx.informe.fin = QDateTime::currentDateTime();
    ctx.informe.codigoSalida = salida;
    if (!ctx.informe.tareas.isEmpty())
        Errores() << TablaDeInforme(ctx.informe) << Qt::flush;
    QString motivo;
    if (informe && !EscribeInforme(ctx.informe, *informe, motivo))
        Errores() << "kelvora-cli: no se pudo escribir el informe " << *informe << ": " << motivo << Qt::endl;
    return salida;
}

// The data files of the keys (or of every catalogue task) checked without
// the database.
int Revisa(QStringList argumentos)
{
    const QString aplicacion = Aplicacion(Opcion(argumentos, QStringLiteral("--app-dir")));
    const bool todas = argumentos.removeAll(QStringLiteral("--all")) > 0;
    for (const QString &argumento : argumentos)
        if (argumento.startsWith(u"--"))
            return Uso(QStringLiteral("opción desconocida: %1").arg(argumento));
    if (todas == !argumentos.isEmpty())
        return Uso(QStringLiteral("indique las claves o --all"));
    QStringList claves;
    for (const NodoCatalogo &nodo : Catalogo())
        if (todas && nodo.esTarea())
            claves << nodo.claveTabla;
    for (const QString &clave : argumentos) {
        if (!ClavesDelDespachador().contains(clave))
            return Uso(QStringLiteral("clave de tabla desconocida: %1").arg(clave));
        claves << clave;
    }
    return RevisaClaves(Salida(), QDir(aplicacion).absolutePath(), claves);
}

int Demo(QStringList argumentos)
{
    const QString usuario = Opcion(argumentos, QStringLiteral("--user")).value_or(QStringLiteral("DEMO"));
    if (argumentos.size() != 1)
        return Uso();
    const InstalacionDemo demo =
        CreaInstalacionDemo(argumentos[0], usuario, qEnvironmentVariable("KELVORA_PASSWORD"),
                            QDir(Aplicacion(std::nullopt)).filePath(QStringLiteral("Archivos")));
    const QString programas = QCoreApplication::applicationDirPath();
    QTextStream &out = Salida();
    out << "Instalación de demostración creada en " << demo.carpeta << "\n"
        << "  Usuario: " << demo.usuario << "\n";
    if (demo.claveGenerada)
        out << "  Contraseña: " << demo.clave << "   (se muestra solo esta vez)\n";
    out << "\nPrograma de escritorio:\n"
        << "  ODBCINI=" << demo.odbcIni << " TERVION_SYSTEM_DIR=" << demo.carpeta
        << " KELVORA_APP_DIR=" << demo.carpeta << " " << programas << "/kelvora\n"
        << "\nEjecución sin ventanas (la contraseña en KELVORA_PASSWORD):\n"
        << "  ODBCINI=" << demo.odbcIni << " " << programas << "/kelvora-cli run --system-dir "
        << demo.carpeta << " --app-dir " << demo.carpeta << " --user " << demo.usuario << " --all\n";
    return 0;
}

int Esquema(QStringList argumentos)
{
    const QString usuario = Opcion(argumentos, QStringLiteral("--user")).value_or(QString());
    if (argumentos.size() != 1)
        return Uso();
    ConexionOdbc cnn;
    cnn.abre(argumentos[0], usuario, qEnvironmentVariable("KELVORA_PASSWORD"));
    CreaEsquema(cnn);
    Salida() << "Base de datos de la familia creada en " << argumentos[0] << " (" << cnn.nombreDbms()
             << ")\n";
    if (cnn.motor() == Motor::PostgreSQL)
        Salida() << "Para cargar rápido, el origen de datos debe llevar Protocol=7.4-0 y UseDeclareFetch=0 "
                    "(en odbc.ini): así el controlador no agrega una ida y vuelta por sentencia ni deshace por su "
                    "cuenta más que el lote de líneas que Kelvora repite una a una, y admite la vista previa.\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    QStringList argumentos = aplicacion.arguments().mid(1);
    if (argumentos.isEmpty())
        return Uso();
    const QString orden = argumentos.takeFirst();
    if (orden == u"--help" || orden == u"-h")
        return Ayuda();
    if (orden == u"--version")
        return Version();
    try {
        if (orden == u"tasks" && argumentos.isEmpty())
            return Tareas();
        if (orden == u"run")
            return Ejecuta(argumentos);
        if (orden == u"check")
            return Revisa(argumentos);
        if (orden == u"demo")
            return Demo(argumentos);
        if (orden == u"schema")
            return Esquema(argumentos);
    } catch (const Error &e) {
        Errores() << "Kelvora: " << e.descripcion() << "\n";
        return FinPrograma::kAccesoRechazado;
    }
    return Uso();
}
