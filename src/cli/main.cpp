/*
 * Headless entry point of the updater. main takes the first argument as the command and hands the
 * rest to one function per command. Those functions pull their options out of the list with
 * Opcion, then reject any other leftover "--" word. Usage mistakes are thrown as ErrorDeUso and
 * become exit 64 in main; any other Error that escapes becomes FinPrograma::kAccesoRechazado. For
 * "run", Ejecuta checks the options and output files first, then EjecutaConInforme logs in, takes
 * the locks and runs the tasks; afterwards the report table and file are written.
 */
#include "cli/PantallaTerminal.h"
#include "cli/Revision.h"
#include "inicio/Arranque.h"
#include "db/Conexion.h"
#include "comun/ArchivoBitacora.h"
#include "comun/ArchivoEntero.h"
#include "comun/Contexto.h"
#include "comun/Cuenta.h"
#include "comun/Historial.h"
#include "comun/InformeEjecucion.h"
#include "inicio/Demo.h"
#include "db/OrigenDatos.h"
#include "comun/FinPrograma.h"
#include "inicio/Configuracion.h"
#include "inicio/ClavesALaVista.h"
#include "inicio/ConectaBaseDatos.h"
#include "inicio/Ingreso.h"
#include "inicio/Preparacion.h"
#include "inicio/RolesServidor.h"
#include "updates/BloqueoEjecucion.h"
#include "updates/Catalogo.h"
#include "updates/ControlEjecucion.h"
#include "updates/Despachador.h"
#include "updates/VistaPrevia.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <optional>
#include <algorithm>

#include <termios.h>
#include <unistd.h>

using namespace kelvora;

// The headless front end: the catalogue, runs of table keys, the demo
// installation and the family schema. Exit codes: 0 every task ran without
// error, 1 a task reported an error, 2 ended by an error or an answer,
// 3 configuration, connection or login refused, 4 another copy is running,
// 64 usage.

namespace {

// Returned when every task ran to its end but at least one is listed among those with errors.
constexpr int kSalidaConErrores = 1;
constexpr int kSalidaUso = 64;

QTextStream &Salida()
{
    // A function-local static gives one stream per channel, built on first use. Every writer
    // shares that buffer, so output keeps its order.
    static QTextStream salida(stdout);
    return salida;
}

QTextStream &Errores()
{
    static QTextStream errores(stderr);
    return errores;
}

// The synopsis, in the help.
const char *const kSinopsis = "uso: kelvora-cli tasks\n"
                              "     kelvora-cli run [opciones] CLAVE...\n"
                              "     kelvora-cli run [opciones] --all\n"
                              "     kelvora-cli run --preview [opciones] CLAVE...|--all\n"
                              "     kelvora-cli check [--app-dir CARPETA] CLAVE...|--all\n"
                              "     kelvora-cli history\n"
                              "     kelvora-cli sources\n"
                              "     kelvora-cli setup --dsn ORIGEN --city CODIGO [--db-user USUARIO] [--system-dir CARPETA]\n"
                              "     kelvora-cli schema DATASOURCE [--user USUARIO] [--admin CODIGO --city CODIGO] [--demo]\n"
                              "     kelvora-cli user add CODIGO --city CODIGO [--system-dir CARPETA]\n"
                              "     kelvora-cli user password CODIGO [--system-dir CARPETA]\n"
                              "     kelvora-cli demo CARPETA [--user CODIGO]\n"
                              "     kelvora-cli --help | --version\n";

const QString kPistaAyuda = QStringLiteral("Vea las órdenes y opciones con: kelvora-cli --help");

// A usage error: one line that says what is wrong, one line of hint.
struct ErrorDeUso {
    QString motivo;
    // The help hint is the default; throw sites that pass a second text replace it with a more
    // specific one.
    QString pista = kPistaAyuda;
};

// Flushes before returning 64, so callers can simply write `return Uso(...)`.
int Uso(const ErrorDeUso &error)
{
    Errores() << "kelvora-cli: " << error.motivo << "\n" << error.pista << "\n" << Qt::flush;
    return kSalidaUso;
}

// A message of the program's own on standard error.
void Dice(const QString &texto)
{
    Errores() << "kelvora-cli: " << texto << Qt::endl;
}

// The edit distance of two texts, letter case aside.
qsizetype Distancia(const QString &a, const QString &b)
{
    // Levenshtein distance kept in a single row. Before the inner loop, fila[j] is the distance
    // from the first i-1 letters of x to the first j letters of y. `diagonal` saves the old
    // fila[j-1] before it is overwritten. Both texts are lowered first, so "tabla" against
    // "TABLAS" gives 1: one insertion.
    const QString x = a.toLower(), y = b.toLower();
    QList<qsizetype> fila(y.size() + 1);
    for (qsizetype j = 0; j <= y.size(); ++j)
        fila[j] = j;
    for (qsizetype i = 1; i <= x.size(); ++i) {
        qsizetype diagonal = fila[0];
        fila[0] = i;
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const qsizetype arriba = fila[j];
            // The three choices are: delete a letter of x (old fila[j] + 1), insert a letter of y
            // (new fila[j-1] + 1), or keep or replace a letter (diagonal + 0 or 1).
            fila[j] = std::min({fila[j] + 1, fila[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = arriba;
        }
    }
    return fila[y.size()];
}

// An unknown table key: the keys it may have meant (the same letters in
// another case, else the nearest few) and where the list is.
ErrorDeUso ClaveDesconocida(const QString &clave)
{
    // Keys equal apart from letter case are collected first, with no limit. Only when there are
    // none does the search step the distance up from 1. It stops at the first distance that yields
    // any key and keeps at most 3. The limit is max(2, length/3): a 9-letter key is searched up to
    // distance 3, a 4-letter key up to 2.
    const QStringList conocidas = ClavesDelDespachador();
    QStringList cercanas;
    for (const QString &conocida : conocidas)
        if (conocida.compare(clave, Qt::CaseInsensitive) == 0)
            cercanas << conocida;
    const qsizetype tope = std::max<qsizetype>(2, clave.size() / 3);
    for (qsizetype distancia = 1; cercanas.isEmpty() && distancia <= tope; ++distancia)
        for (const QString &conocida : conocidas)
            if (Distancia(clave, conocida) == distancia && cercanas.size() < 3)
                cercanas << conocida;
    const QString lista = QStringLiteral("la lista de claves: kelvora-cli tasks");
    return {QStringLiteral("clave de tabla desconocida: %1").arg(clave),
            cercanas.isEmpty() ? QStringLiteral("Vea ") + lista
                               : QStringLiteral("¿Quiso decir %1? Vea %2").arg(cercanas.join(QStringLiteral(", ")), lista)};
}

// Options of the form --name VALUE, taken out of the argument list; an
// option without its value is a usage error.
std::optional<QString> Opcion(QStringList &argumentos, const QString &nombre)
{
    // Only the first occurrence is taken. A second "--user" stays in the list and SinOpcionesDeMas
    // later reports it as an unknown option. A value that starts with "--" counts as missing, so
    // no option value can begin that way.
    const qsizetype i = argumentos.indexOf(nombre);
    if (i < 0)
        return std::nullopt;
    if (i + 1 >= argumentos.size() || argumentos[i + 1].startsWith(u"--"))
        throw ErrorDeUso{QStringLiteral("a la opción %1 le falta su valor").arg(nombre)};
    // The value is taken out before the name. Removing the name first would shift the value down
    // to index i.
    const QString valor = argumentos.takeAt(i + 1);
    argumentos.removeAt(i);
    return valor;
}

// What is left after the options were taken: no option of another command.
void SinOpcionesDeMas(const QStringList &argumentos)
{
    // Runs only after the command has taken its own options and flags. Anything still starting
    // with "--" is either misspelt or belongs to another command. Words with a single dash pass
    // through and are treated as keys or arguments.
    for (const QString &argumento : argumentos)
        if (argumento.startsWith(u"--"))
            throw ErrorDeUso{QStringLiteral("opción desconocida: %1").arg(argumento)};
}

// The program's folder, which holds Archivos: --app-dir, else the default.
QString Aplicacion(const std::optional<QString> &opcion)
{
    // --app-dir is returned as given, even when relative; Ejecuta and Revisa make it absolute
    // before use.
    return opcion ? *opcion : DirectorioAplicacion(QCoreApplication::applicationDirPath());
}

// The program's folder of a command that reads the data files: one that
// does not exist is said once, before any file is looked for.
QString AplicacionExistente(const std::optional<QString> &opcion)
{
    const QString carpeta = Aplicacion(opcion);
    // Checked once here, so a wrong folder gives one usage error instead of a "not found" for
    // every key.
    if (!QFileInfo(carpeta).isDir())
        throw ErrorDeUso{QStringLiteral("la carpeta del programa %1 no existe").arg(carpeta),
                         QStringLiteral("Indique con --app-dir la carpeta que contiene Archivos.")};
    return carpeta;
}

// Keys or --all, exactly one of the two.
void ClavesOTodas(bool todas, const QStringList &claves)
{
    // Both the conflicting case and the empty case are usage errors, so the callers can rely on
    // exactly one of `todas` or `claves` being set.
    if (todas && !claves.isEmpty())
        throw ErrorDeUso{QStringLiteral("indique las claves o --all, no ambas")};
    if (!todas && claves.isEmpty())
        throw ErrorDeUso{QStringLiteral("indique las claves de tabla o --all"),
                         QStringLiteral("Vea la lista de claves con: kelvora-cli tasks")};
}

// The help: usage, commands, options with the folder of Archivos the
// program would read now, the password and the exit codes.
int Ayuda()
{
    // The folder in the help is computed when the help is printed, using the same default that run
    // and check use when --app-dir is absent.
    Salida() << kSinopsis
             << "\nActualizador de la base de datos de Tervion, sin ventanas.\n"
                "\nÓrdenes:\n"
                "  tasks                     una línea por tarea del catálogo, en su orden:\n"
                "                            número de orden, clave de tabla y ruta de títulos\n"
                "  run CLAVE...              ingresa como el programa de escritorio y ejecuta las\n"
                "                            claves en el orden dado\n"
                "  run --all                 todas las tareas del catálogo, en su orden\n"
                "  history                   los informes que guarda el programa de escritorio, del\n"
                "                            más nuevo al más viejo: fin, usuario, origen de datos,\n"
                "                            vista previa o real, tareas, con errores y archivo\n"
                "  check CLAVE...|--all      revisa los archivos de datos de las claves sin abrir\n"
                "                            la base de datos: encontrado, codificación, líneas\n"
                "                            y los primeros 20 problemas de cada tipo con su\n"
                "                            línea (el resto contado); sale 0 si todos están\n"
                "                            aptos, 1 si se halló un problema\n"
                "  sources                   los orígenes de datos ODBC (del usuario y del\n"
                "                            sistema) con su controlador, y los controladores\n"
                "  setup --dsn ORIGEN --city CODIGO [--db-user USUARIO]\n"
                "                            prueba el origen de datos y escribe Tervion.INI en el\n"
                "                            primer lugar escribible (o en --system-dir); con\n"
                "                            --db-user (o el UserNameBD que ya tenga) guarda\n"
                "                            también usuario y contraseña de la conexión que se\n"
                "                            abre antes del ingreso, en un archivo legible solo\n"
                "                            por su dueño\n"
                "  schema DATASOURCE         crea la base de datos de la familia en una base vacía;\n"
                "                            con --admin CODIGO --city CODIGO agrega además el\n"
                "                            primer usuario del programa; con --demo, también\n"
                "                            las filas de demostración\n"
                "  user add CODIGO --city CODIGO\n"
                "                            agrega un usuario del programa, activo\n"
                "  user password CODIGO      cambia la contraseña de un usuario del programa\n"
                "  demo CARPETA              crea una instalación de demostración (SQLite) en la\n"
                "                            carpeta CARPETA, nueva o vacía, y muestra cómo usarla\n"
                "\nOpciones:\n"
                "  --system-dir CARPETA      la única carpeta donde se busca Tervion.INI (sin\n"
                "                            ella, $TERVION_SYSTEM_DIR); sin ninguna de las dos,\n"
                "                            $XDG_CONFIG_HOME/kelvora (~/.config/kelvora) y /etc\n"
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
                "nunca de la línea de órdenes. La del usuario de la base de datos en schema\n"
                "--user, de KELVORA_DB_PASSWORD (sin --admin también de KELVORA_PASSWORD); la\n"
                "de setup --db-user, de KELVORA_DB_PASSWORD o de la terminal.\n"
                "\nCódigos de salida: 0 todas las tareas sin error; 1 una tarea informó un error;\n"
                "2 un error o una respuesta terminó el programa; 3 ajustes, conexión o ingreso\n"
                "rechazados; 4 otra copia en ejecución; 64 uso incorrecto.\n"
                "\nManual: man kelvora-cli\n";
    return 0;
}

int Version()
{
    // KELVORA_VERSION is joined to the neighbouring literals, so it must expand to a string
    // literal.
    Salida() << "kelvora-cli " KELVORA_VERSION "\n";
    return 0;
}

// A password from the variable, else asked on the terminal without echo;
// never an argument. Without either, an error that names the variable.
QString ClaveDe(const char *variable, const QString &pregunta)
{
    // A variable that is set but empty still counts: it gives an empty password and no prompt.
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    // The controlling terminal is opened directly, so the prompt still works when standard input
    // or output is redirected. Without one, the error names the variable to set.
    QFile terminal(QStringLiteral("/dev/tty"));
    if (!terminal.open(QIODevice::ReadWrite))
        throw Error(numero::NoEspecificado,
                    QStringLiteral("no hay terminal para pedir la contraseña; póngala en la variable %1")
                        .arg(QString::fromLatin1(variable)));
    terminal.write((pregunta + QStringLiteral(": ")).toUtf8());
    terminal.flush();
    // Echo is switched off only for the read; the previous settings are restored before returning.
    termios anterior{};
    tcgetattr(terminal.handle(), &anterior);
    termios sinEco = anterior;
    sinEco.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(terminal.handle(), TCSANOW, &sinEco);
    // Only the trailing newline is removed; any other spaces typed stay part of the password.
    QString clave = QString::fromUtf8(terminal.readLine());
    if (clave.endsWith(u'\n'))
        clave.chop(1);
    tcsetattr(terminal.handle(), TCSANOW, &anterior);
    // Writes the newline that the user's Enter did not echo, so later output starts on a fresh
    // line.
    terminal.write("\n");
    return clave;
}

QString Clave(const QString &usuario)
{
    return ClaveDe("KELVORA_PASSWORD", QStringLiteral("Contraseña de %1").arg(usuario));
}

int Tareas()
{
    // The number counts task nodes only, so it is a task's position among tasks, not its index in
    // the catalogue.
    int numero = 0;
    for (const NodoCatalogo &nodo : Catalogo())
        if (nodo.esTarea())
            Salida() << ++numero << '\t' << nodo.claveTabla << '\t' << RutaDeTitulos(nodo) << '\n';
    return 0;
}

// The tasks of the given keys, in the order given; a key outside the
// catalogue that the dispatcher knows runs under its own name.
QList<NodoCatalogo> TareasDeClaves(const QStringList &claves)
{
    // Keys are checked against the dispatcher's list, not the catalogue. An unknown key stops the
    // whole list before anything runs. A key given twice is run twice.
    const QStringList conocidas = ClavesDelDespachador();
    QList<NodoCatalogo> tareas;
    for (const QString &clave : claves) {
        if (!conocidas.contains(clave))
            throw ClaveDesconocida(clave);
        const auto nodo = std::find_if(Catalogo().begin(), Catalogo().end(),
                                       [&](const NodoCatalogo &n) { return n.claveTabla == clave; });
        // A key the dispatcher knows but the catalogue lacks gets a node built from the key alone,
        // so its title path shows the key.
        tareas << (nodo != Catalogo().end() ? *nodo : NodoCatalogo{0, QString(), clave, QString(), clave});
    }
    return tareas;
}

const char *const kFinVistaPrevia = "Vista previa terminada: se deshizo todo lo que hizo la ejecución; la base de "
                                    "datos queda como estaba.\n";

// Logs in, takes the run lock and runs the tasks, on a preview after
// setting it up; the exit code. The report learns the data source and the
// engine once connected. The statement log's file is opened only once both
// locks are held.
int EjecutaConInforme(Contexto &ctx, const QList<NodoCatalogo> &tareas, const QString &usuario,
                      ArchivoBitacora *bitacora)
{
    // Set only after VistaPrevia has been built. The catch blocks therefore tell the preview's end
    // only when a preview was really under way.
    bool vistaEnCurso = false;
    try {
        // The lock returned by Arranca lives in `bloqueo` until this function returns. The run
        // lock taken below is the second one.
        const auto bloqueo = Arranca(ctx, QStringLiteral("kelvora-cli"));
        // Recorded before the login, so a refused login still leaves the data source in the
        // report.
        ctx.informe.origenDatos = ctx.strNombreBD;
        const QString clave = Clave(usuario);
        // The login code is trimmed and upper-cased, while the password prompt shows the user as
        // typed.
        if (IntentaIngreso(ctx, usuario.trimmed().toUpper(), clave) != ResultadoIngreso::Aceptado)
            return FinPrograma::kAccesoRechazado;
        ctx.informe.motor = ctx.cnnBD->nombreDbms();
        if (ctx.informe.vistaPrevia) {
            // An engine that cannot preview is refused before the run lock is taken and before the
            // statement log is opened, with exit 64.
            const QString rechazo = RechazoDeVistaPrevia(ctx.cnnBD->motor(), ctx.cnnBD->nombreDbms());
            if (!rechazo.isEmpty()) {
                Dice(rechazo);
                return kSalidaUso;
            }
        }
        RechazoDelBloqueo rechazoDelBloqueo{};
        const auto ejecucion =
            TomaBloqueoEjecucion(ctx, IdentidadDeLaCopia(QStringLiteral("kelvora-cli")), &rechazoDelBloqueo);
        // Only OtraCopia maps to kOtraCopia; any other refusal of the run lock ends as
        // kAccesoRechazado.
        if (!ejecucion)
            return rechazoDelBloqueo == RechazoDelBloqueo::OtraCopia ? FinPrograma::kOtraCopia
                                                                      : FinPrograma::kAccesoRechazado;
        // The log file is opened only now, after both locks. A failed open ends the run before any
        // task with kPorError.
        if (bitacora && !bitacora->abre())
            return FinPrograma::kPorError;
        std::unique_ptr<VistaPrevia> vista;
        if (ctx.informe.vistaPrevia) {
            try {
                // Building VistaPrevia sets the preview up; an Error here returns 64 with no task
                // run.
                vista = std::make_unique<VistaPrevia>(ctx);
            } catch (const Error &e) {
                Dice(QStringLiteral("La vista previa no se puede hacer: %1. No se ejecutó ninguna tarea.")
                         .arg(e.descripcion()));
                return kSalidaUso;
            }
            vistaEnCurso = true;
            Errores() << "Vista previa: " << DescripcionDeVistaPrevia(ctx.cnnBD->motor())
                      << "; la base de datos queda como estaba." << Qt::endl;
        }
        const QList<NodoCatalogo> conError = EjecutaTareas(ctx, tareas);
        InformaFinDeEjecucion(ctx, conError);
        // The preview is ended by destroying it before its closing line is written, so the line
        // comes after the end.
        if (vista) {
            vista.reset();
            Errores() << kFinVistaPrevia << Qt::flush;
        }
        // A key given twice is listed twice. Each line is matched by table key, so both copies
        // show "error" if either one failed.
        Salida() << "Resumen: " << Cuenta(tareas.size(), QStringLiteral("tarea"), QStringLiteral("tareas")) << ", "
                 << conError.size() << " con errores\n";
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
    } catch (const Error &e) {
        // Ended before the tasks: the settings, the password or the lock
        // file; or a preview whose engine failed while it was set up.
        Dice(e.descripcion());
        if (vistaEnCurso)
            Errores() << kFinVistaPrevia << Qt::flush;
        return FinPrograma::kAccesoRechazado;
    }
}

int Ejecuta(QStringList argumentos)
{
    // Exported for the rest of the process, so every later search for the settings file sees it.
    if (const auto sistema = Opcion(argumentos, QStringLiteral("--system-dir")))
        qputenv("TERVION_SYSTEM_DIR", sistema->toUtf8());
    // The options are taken in this order, so a missing --app-dir folder is reported before a
    // missing --user.
    const QString aplicacion = AplicacionExistente(Opcion(argumentos, QStringLiteral("--app-dir")));
    const auto usuario = Opcion(argumentos, QStringLiteral("--user"));
    const QString alError = Opcion(argumentos, QStringLiteral("--on-error")).value_or(QStringLiteral("stop"));
    const auto bitacora = Opcion(argumentos, QStringLiteral("--sql-log"));
    const auto informe = Opcion(argumentos, QStringLiteral("--report"));
    // removeAll drops every copy of a flag; repeating --all or --preview is harmless.
    const bool todas = argumentos.removeAll(QStringLiteral("--all")) > 0;
    const bool vistaPrevia = argumentos.removeAll(QStringLiteral("--preview")) > 0;
    SinOpcionesDeMas(argumentos);
    // --user is required even though Opcion returns an optional; an empty value passes this test.
    if (!usuario)
        throw ErrorDeUso{QStringLiteral("falta --user CODIGO, el usuario que ingresa")};
    if (alError != u"stop" && alError != u"continue")
        throw ErrorDeUso{QStringLiteral("--on-error admite stop o continue, no %1").arg(alError)};
    ClavesOTodas(todas, argumentos);

    QList<NodoCatalogo> tareas;
    if (todas) {
        for (const NodoCatalogo &nodo : Catalogo())
            if (nodo.esTarea())
                tareas << nodo;
    } else {
        tareas = TareasDeClaves(argumentos);
    }

    // Both files only checked here: nothing is opened before the locks are
    // held, and the report is written whole at the end.
    for (const auto &archivo : {bitacora, informe})
        if (QString motivo = archivo ? RevisaDestino(*archivo) : QString(); !motivo.isEmpty())
            throw ErrorDeUso{motivo, QStringLiteral("Las carpetas no se crean: indique una que exista.")};
    std::optional<ArchivoBitacora> archivoBitacora;
    bool bitacoraDicha = false; // its failure was told
    // "stop" makes PantallaTerminal answer each error question so that the run ends; "continue"
    // lets it go on.
    PantallaTerminal pantalla(alError == u"stop");
    Contexto ctx(pantalla);
    ctx.informe.vistaPrevia = vistaPrevia;
    ctx.aviso = [](const QString &texto) { Errores() << "kelvora-cli: " << texto << Qt::endl; };
    ctx.strRutaAplicacion = QDir(aplicacion).absolutePath();
    if (bitacora) {
        // A log that fails is told at once; the run then ends with an error.
        archivoBitacora.emplace(*bitacora);
        // The lambda keeps references to two locals of Ejecuta, which outlive the run.
        // std::exchange lets only the first failing line print the reason; later failures stay
        // silent.
        ctx.bitacora = [&archivoBitacora, &bitacoraDicha](const QString &linea) {
            if (!archivoBitacora->anota(linea) && !std::exchange(bitacoraDicha, true))
                Dice(archivoBitacora->falla());
        };
    }
    ctx.informe.inicio = QDateTime::currentDateTime();
    ctx.informe.usuario = usuario->trimmed().toUpper();
    // The user is passed as given; EjecutaConInforme normalises it for the login.
    int salida = EjecutaConInforme(ctx, tareas, *usuario, archivoBitacora ? &*archivoBitacora : nullptr);
    // Tells the error lines that were counted but never shown, after the last task and before the
    // report table.
    pantalla.terminaEjecucion();
    ctx.informe.fin = QDateTime::currentDateTime();
    if (archivoBitacora && archivoBitacora->fallo()) {
        if (!bitacoraDicha)
            Dice(archivoBitacora->falla());
        // std::max keeps a higher code already set, so a log failure can only raise the exit code.
        salida = std::max(salida, int(FinPrograma::kPorError));
    }
    ctx.informe.codigoSalida = salida;
    // The table is printed only when the report has at least one task entry.
    if (!ctx.informe.tareas.isEmpty())
        Errores() << TablaDeInforme(ctx.informe) << Qt::flush;
    QString motivo;
    // A report that cannot be written also raises the exit code. The run's own code is otherwise
    // kept.
    if (informe && !EscribeInforme(ctx.informe, *informe, motivo)) {
        Dice(QStringLiteral("no se pudo escribir el informe %1: %2; el anterior, si lo había, queda como estaba")
                 .arg(*informe, motivo));
        salida = std::max(salida, int(FinPrograma::kPorError));
    }
    return salida;
}

// The data files of the keys (or of every catalogue task) checked without
// the database.
int Revisa(QStringList argumentos)
{
    // ClavesOTodas allows only one of --all or keys. Of the two loops below, only one adds
    // anything: catalogue tasks in catalogue order, or the given keys in the given order.
    const QString aplicacion = AplicacionExistente(Opcion(argumentos, QStringLiteral("--app-dir")));
    const bool todas = argumentos.removeAll(QStringLiteral("--all")) > 0;
    SinOpcionesDeMas(argumentos);
    ClavesOTodas(todas, argumentos);
    QStringList claves;
    for (const NodoCatalogo &nodo : Catalogo())
        if (todas && nodo.esTarea())
            claves << nodo.claveTabla;
    for (const QString &clave : argumentos) {
        // Keys are checked against the dispatcher, as for run, so a key outside the catalogue can
        // still be checked.
        if (!ClavesDelDespachador().contains(clave))
            throw ClaveDesconocida(clave);
        claves << clave;
    }
    return RevisaClaves(Salida(), QDir(aplicacion).absolutePath(), claves);
}

int Demo(QStringList argumentos)
{
    // Without --user the demo user is DEMO. Only --user is accepted, so --app-dir here is an
    // unknown option.
    const QString usuario = Opcion(argumentos, QStringLiteral("--user")).value_or(QStringLiteral("DEMO"));
    SinOpcionesDeMas(argumentos);
    if (argumentos.size() != 1)
        throw ErrorDeUso{QStringLiteral("demo espera una carpeta nueva o vacía: kelvora-cli demo CARPETA")};
    const InstalacionDemo demo =
        CreaInstalacionDemo(argumentos[0], usuario, qEnvironmentVariable("KELVORA_PASSWORD"),
                            QDir(Aplicacion(std::nullopt)).filePath(QStringLiteral("Archivos")));
    // The printed commands point at the binaries beside this one, with the environment the demo
    // needs.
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

// The database user's password for schema: KELVORA_DB_PASSWORD, else
// KELVORA_PASSWORD when that one is set and is not the program user's, else
// asked.
QString ClaveDeLaBase(const QString &usuario, bool conAdministrador)
{
    // No database user means no password and no prompt.
    if (usuario.isEmpty())
        return {};
    // With --admin, KELVORA_PASSWORD already holds the new program user's password (ClaveNueva
    // reads it), so it is not reused for the database.
    if (!qEnvironmentVariableIsSet("KELVORA_DB_PASSWORD") && !conAdministrador
        && qEnvironmentVariableIsSet("KELVORA_PASSWORD"))
        return qEnvironmentVariable("KELVORA_PASSWORD");
    return ClaveDe("KELVORA_DB_PASSWORD", QStringLiteral("Contraseña de %1 en la base de datos").arg(usuario));
}

// The program user's new password, checked before anything is written.
QString ClaveNueva(const QString &codigo)
{
    const QString clave = ClaveDe("KELVORA_PASSWORD", QStringLiteral("Contraseña nueva de %1").arg(codigo.toUpper()));
    // The password is rejected before anything is written or any connection is made.
    if (const QString motivo = RevisaClave(clave); !motivo.isEmpty())
        throw Error(numero::NoEspecificado, motivo);
    return clave;
}

// Says which login or role the engine needs for the user, when it needs one.
void DiceIngresoDelMotor(Conexion &cnn, const QString &codigo, const QString &clave)
{
    if (const QString ingreso = IngresoDelMotor(cnn, codigo, clave); !ingreso.isEmpty())
        Salida() << ingreso << "\n";
}

// Every argument check and the new user's check run before the connection opens. A mistake
// therefore never leaves a half-made schema.
int Esquema(QStringList argumentos)
{
    const QString usuario = Opcion(argumentos, QStringLiteral("--user")).value_or(QString());
    const bool demostracion = argumentos.removeAll(QStringLiteral("--demo")) > 0;
    const auto administrador = Opcion(argumentos, QStringLiteral("--admin"));
    const auto ciudad = Opcion(argumentos, QStringLiteral("--city"));
    SinOpcionesDeMas(argumentos);
    if (argumentos.size() != 1)
        throw ErrorDeUso{QStringLiteral("schema espera un origen de datos: kelvora-cli schema DATASOURCE")};
    if (administrador && !ciudad)
        throw ErrorDeUso{QStringLiteral("--admin necesita --city CODIGO, el municipio del usuario")};
    if (ciudad && !administrador)
        throw ErrorDeUso{QStringLiteral("--city va con --admin CODIGO")};
    QString clave;
    if (administrador) {
        if (const QString motivo = RevisaCodCiudad(*ciudad); !motivo.isEmpty())
            throw ErrorDeUso{motivo, QStringLiteral("Los códigos están en la tabla Municipio (por ejemplo 05001).")};
        clave = ClaveNueva(*administrador);
        // The user is checked before the schema is made: a refusal leaves
        // the database empty, so the command can be given again.
        RevisaUsuarioNuevo(*administrador, *ciudad, clave);
    }
    Conexion cnn;
    // ClaveDeLaBase runs after ClaveNueva, so the new user's password is asked first and the
    // database password second.
    cnn.abre(argumentos[0], usuario, ClaveDeLaBase(usuario, administrador.has_value()));
    AdoptaRolDelDueno(cnn);
    CreaBaseDeLaFamilia(cnn, argumentos[0],
                        administrador ? std::optional(UsuarioInicial{*administrador, *ciudad, clave}) : std::nullopt,
                        demostracion);
    Salida() << "Base de datos de la familia creada en " << argumentos[0] << " (" << cnn.nombreDbms()
             << ")\n";
    if (administrador) {
        Salida() << "Usuario del programa " << administrador->trimmed().toUpper() << " agregado, activo, municipio "
                 << *ciudad << ".\n";
        DiceIngresoDelMotor(cnn, *administrador, clave);
    }
    // Printed only for PostgreSQL; the value added to pqopt comes from kVigilanciaTcpPostgres.
    if (cnn.motor() == Motor::PostgreSQL)
        Salida() << "Para cargar rápido, el origen de datos debe llevar Protocol=7.4-0 y UseDeclareFetch=0 "
                    "(en odbc.ini): así el controlador no agrega una ida y vuelta por sentencia ni deshace por su "
                    "cuenta más que el lote de líneas que Kelvora repite una a una, y admite la vista previa.\n"
                 << "Para notar en cerca de un minuto un servidor que se cayó o una red que se cortó, agregue "
                    "pqopt="
                 << kVigilanciaTcpPostgres << " (mensajes de vida de TCP).\n";
    return 0;
}

// The ODBC data sources the driver manager knows, and its drivers.
int Origenes(const QStringList &argumentos)
{
    // Any argument at all is a usage error, and it is echoed back.
    if (!argumentos.isEmpty())
        throw ErrorDeUso{QStringLiteral("sources no lleva argumentos: %1").arg(argumentos.join(u' '))};
    const QList<OrigenOdbc> origenes = OrigenesOdbc();
    Salida() << "Orígenes de datos ODBC:\n";
    if (origenes.isEmpty())
        Salida() << "  (ninguno; el programa de escritorio puede crear una base SQLite nueva)\n";
    for (const OrigenOdbc &origen : origenes)
        Salida() << "  " << origen.nombre << '\t' << origen.controlador << '\t'
                 << (origen.deSistema ? "sistema" : "usuario") << '\n';
    Salida() << "Controladores ODBC:\n";
    for (const QString &controlador : ControladoresOdbc())
        Salida() << "  " << controlador << '\n';
    return 0;
}

// The credentials of the connection made before the login: the user of
// --db-user, else the one the settings file holds; its password from
// KELVORA_DB_PASSWORD, else the one the file holds for that user, else asked.
Credenciales CredencialesDeLaConexion(const std::optional<QString> &usuario, const QString &archivo)
{
    // The saved password is reused only when KELVORA_DB_PASSWORD is unset, the user matches the
    // saved one and a password is saved. With --db-user A and a file that holds user B, the
    // password is asked.
    const Credenciales guardadas = CredencialesGuardadas(archivo);
    Credenciales credenciales{usuario.value_or(guardadas.usuario).trimmed(), QString()};
    // With no user from either source, the connection is made without credentials and no password
    // is asked.
    if (credenciales.usuario.isEmpty())
        return credenciales;
    if (!qEnvironmentVariableIsSet("KELVORA_DB_PASSWORD") && credenciales.usuario == guardadas.usuario
        && !guardadas.clave.isEmpty())
        credenciales.clave = guardadas.clave;
    else
        credenciales.clave = ClaveDe("KELVORA_DB_PASSWORD",
                                     QStringLiteral("Contraseña de %1 en la base de datos").arg(credenciales.usuario));
    if (const QString motivo = RevisaCredenciales(credenciales); !motivo.isEmpty())
        throw Error(numero::NoEspecificado, motivo);
    return credenciales;
}

// Tests the data source and writes the settings file.
int Prepara(QStringList argumentos)
{
    // Checks run in a fixed order: leftover options, missing --dsn or --city, then the city code's
    // form. Only after that is the data source opened and the city checked again against the
    // database.
    const auto origen = Opcion(argumentos, QStringLiteral("--dsn"));
    const auto ciudad = Opcion(argumentos, QStringLiteral("--city"));
    const auto sistema = Opcion(argumentos, QStringLiteral("--system-dir"));
    const auto usuarioBD = Opcion(argumentos, QStringLiteral("--db-user"));
    SinOpcionesDeMas(argumentos);
    if (!argumentos.isEmpty())
        throw ErrorDeUso{QStringLiteral("setup no lleva argumentos sueltos: %1").arg(argumentos.join(u' '))};
    if (!origen || !ciudad)
        throw ErrorDeUso{QStringLiteral("setup necesita --dsn ORIGEN y --city CODIGO"),
                         QStringLiteral("Vea los orígenes de datos con: kelvora-cli sources")};
    if (const QString motivo = RevisaCodCiudad(*ciudad); !motivo.isEmpty())
        throw ErrorDeUso{motivo, QStringLiteral("Los códigos están en la tabla Municipio (por ejemplo 05001).")};
    if (sistema)
        qputenv("TERVION_SYSTEM_DIR", sistema->toUtf8());
    // The saved credentials come from --system-dir's file when given, otherwise from the file the
    // normal search finds.
    const Credenciales credenciales = CredencialesDeLaConexion(
        usuarioBD, sistema ? QDir(*sistema).filePath(kArchivoConfiguracion) : ArchivoConfiguracion());
    Conexion cnn;
    try {
        PruebaOrigen(cnn, *origen, credenciales.usuario, credenciales.clave);
    } catch (const Error &e) {
        Dice(QStringLiteral("el origen de datos %1 no abre: %2").arg(*origen, e.descripcion()));
        // The hint to list the data sources is added only when the failure is not about missing
        // credentials or BaseAccessNoEncontrada.
        if (!FaltanCredenciales(e) && e.numero() != numero::BaseAccessNoEncontrada)
            Errores() << "Vea los orígenes de datos con: kelvora-cli sources\n";
        return FinPrograma::kAccesoRechazado;
    }
    if (const QString motivo = RevisaCodCiudad(*ciudad, &cnn); !motivo.isEmpty()) {
        Dice(motivo);
        return FinPrograma::kAccesoRechazado;
    }
    // Without --system-dir, the file goes to the first writable place. An empty answer means none
    // was writable, and every place tried is listed.
    const QString archivo = sistema ? QDir(*sistema).filePath(kArchivoConfiguracion) : LugarEscribible();
    if (archivo.isEmpty()) {
        Dice(QStringLiteral("no hay dónde escribir la configuración; se probó en %1")
                 .arg(LugaresDeConfiguracion().join(QStringLiteral(", "))));
        return FinPrograma::kAccesoRechazado;
    }
    GuardaConfiguracion(archivo, *origen, *ciudad, credenciales);
    Salida() << "Conexión probada con " << *origen << " (" << cnn.nombreDbms() << ").\n"
             << "Configuración guardada en " << archivo << ": DBName=" << *origen << ", CodCiudad=" << *ciudad
             << (credenciales.usuario.isEmpty()
                     ? QString()
                     : QStringLiteral(", UserNameBD=%1 y su contraseña (archivo legible solo por su dueño)")
                           .arg(credenciales.usuario))
             << ".\n";
    for (const QString &aviso : ClavesALaVista(*origen, archivo))
        Dice(aviso);
    // The search is run again after writing. A different answer means an earlier file in the
    // search would win at start-up.
    if (const QString leido = ArchivoConfiguracion(); leido != archivo)
        Dice(QStringLiteral("aviso: el programa leerá antes %1, que va primero en la búsqueda").arg(leido));
    return 0;
}

// user add CODE --city CODE, user password CODE: on the database of the
// settings, opened as at start-up.
int Usuario(QStringList argumentos)
{
    const auto sistema = Opcion(argumentos, QStringLiteral("--system-dir"));
    const auto ciudad = Opcion(argumentos, QStringLiteral("--city"));
    SinOpcionesDeMas(argumentos);
    // value(0) gives an empty text when nothing is left, so a bare "user" fails the test below
    // instead of indexing past the end.
    const QString accion = argumentos.value(0);
    if (argumentos.size() != 2 || (accion != u"add" && accion != u"password"))
        throw ErrorDeUso{QStringLiteral("user espera add CODIGO --city CODIGO o password CODIGO")};
    const QString codigo = argumentos[1];
    if (accion == u"add" && !ciudad)
        throw ErrorDeUso{QStringLiteral("user add necesita --city CODIGO, el municipio del usuario")};
    if (accion == u"password" && ciudad)
        throw ErrorDeUso{QStringLiteral("user password no lleva --city")};
    if (sistema)
        qputenv("TERVION_SYSTEM_DIR", sistema->toUtf8());
    // The new password is asked before the settings are looked for, so a missing settings file is
    // reported only after the password has been given.
    const QString clave = ClaveNueva(codigo);
    // Always answers error questions with stop, since there is no --on-error here.
    PantallaTerminal pantalla(true);
    Contexto ctx(pantalla);
    ctx.aviso = Dice;
    if (ArchivoConfiguracion().isEmpty())
        throw Error(numero::NoEspecificado, FaltaConfiguracion());
    LeeConfiguracion(ctx);
    // Connects with an empty user and password, as at start-up; a refusal ends with
    // kAccesoRechazado.
    if (!ConectaBaseDatos(ctx, QString(), QString()))
        return FinPrograma::kAccesoRechazado;
    if (accion == u"add") {
        AgregaUsuario(*ctx.cnnBD, codigo, *ciudad, clave);
        Salida() << "Usuario del programa " << codigo.trimmed().toUpper() << " agregado, activo, municipio " << *ciudad
                 << ".\n";
        DiceIngresoDelMotor(*ctx.cnnBD, codigo, clave);
    } else {
        CambiaClave(*ctx.cnnBD, codigo, clave);
        Salida() << "Contraseña de " << codigo.trimmed().toUpper() << " cambiada.\n";
        if (const QString ingreso = CambiaClaveDelIngreso(*ctx.cnnBD, codigo, clave); !ingreso.isEmpty())
            Salida() << ingreso << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    // mid(1) drops the program name. The command must be the first argument.
    QStringList argumentos = aplicacion.arguments().mid(1);
    if (argumentos.isEmpty())
        return Uso({QStringLiteral("falta la orden (tasks, run, check, history, sources, setup, schema, user o demo)")});
    const QString orden = argumentos.takeFirst();
    // --help and --version are recognised only as the command. Inside a command, "run --help"
    // becomes a usage error.
    if (orden == u"--help" || orden == u"-h")
        return Ayuda();
    if (orden == u"--version")
        return Version();
    try {
        if (orden == u"tasks") {
            if (!argumentos.isEmpty())
                throw ErrorDeUso{QStringLiteral("tasks no lleva argumentos: %1").arg(argumentos.join(u' '))};
            return Tareas();
        }
        if (orden == u"history") {
            if (!argumentos.isEmpty())
                throw ErrorDeUso{QStringLiteral("history no lleva argumentos: %1").arg(argumentos.join(u' '))};
            for (const EntradaHistorial &entrada : LeeHistorial().entradas)
                Salida() << LineaDeHistorial(entrada) << '\n';
            return 0;
        }
        if (orden == u"run")
            return Ejecuta(argumentos);
        if (orden == u"check")
            return Revisa(argumentos);
        if (orden == u"demo")
            return Demo(argumentos);
        if (orden == u"schema")
            return Esquema(argumentos);
        if (orden == u"sources")
            return Origenes(argumentos);
        if (orden == u"setup")
            return Prepara(argumentos);
        if (orden == u"user")
            return Usuario(argumentos);
        // Words starting with "-" are reported as unknown options, any other word as an unknown
        // command.
        throw ErrorDeUso{orden.startsWith(u'-') ? QStringLiteral("opción desconocida: %1").arg(orden)
                                                : QStringLiteral("orden desconocida: %1").arg(orden)};
    } catch (const ErrorDeUso &error) {
        return Uso(error);
    } catch (const Error &e) {
        // Any Error that escapes a command ends with its description and kAccesoRechazado.
        Dice(e.descripcion());
        return FinPrograma::kAccesoRechazado;
    }
}
