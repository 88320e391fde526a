/*
 * Runs the whole catalogue on each engine and prints a tab-separated row per loader family and for
 * the whole catalogue. Each row gives its time and lines per second beside two references measured
 * on the same raw lines: a naive text INSERT per line, and a ceiling of bulk INSERT on SQLite or
 * COPY on PostgreSQL. Ejecuta drives the real tasks through a Contexto whose connection counts
 * statements and commits, so each row also gives statements and commits per line and how many
 * error questions the silent screen answered. main writes an odbc.ini into a temporary folder and
 * points ODBCINI at it before any connection opens, and every measure starts from a database made
 * anew by AbreVacia. On PostgreSQL a closing report compares the CUPS family with COPY of the rows
 * it left.
 */
#include "Banco.h"
#include "comun/Contexto.h"
#include "inicio/Esquema.h"
#include "loaders/maquinaria/ArchivoDatos.h"
#include "updates/Catalogo.h"
#include "updates/Despachador.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

using namespace kelvora;
using kelvora::banco::PantallaMuda;
using kelvora::banco::MotorBanco;

// The whole catalogue, run in catalogue order on a new family database with
// the shipped-size data files, timed per loader family and in total, beside
// the naive way (one text statement per line, each committed by itself) and
// the ceiling (one multi-row INSERT in one transaction on SQLite, COPY on
// PostgreSQL) for as many rows of the files' lines. The statements sent and
// the commits are counted by the connection: round trips per line, whatever
// the machine. Usage: kelvora-bench-catalogo ARCHIVOS_DIR.

namespace {

// A loader family: its catalogue keys, whose measures are summed, and the data files whose lines
// make its size and feed the naive and ceiling references; the two lists need not line up one to
// one.
struct Familia {
    QString nombre;
    QStringList claves;
    QStringList archivos;
};

// The first entry must stay the CUPS family, because CupsFrenteACopy runs kFamilias[0].claves. The
// files are only read for their lines, so a file listed twice, as Tabla Instituciones.txt is,
// counts its lines twice in its family.
const QList<Familia> kFamilias = {
    {QStringLiteral("CUPS"),
     {QStringLiteral("CUPS"), QStringLiteral("CupsSeccion"), QStringLiteral("CupsCapitulo"), QStringLiteral("CupsGrupo"),
      QStringLiteral("CupsSubGrupo"), QStringLiteral("CupsCategoria"), QStringLiteral("TipoCupsSoat")},
     {QStringLiteral("Tabla CUPS.txt"), QStringLiteral("Tabla CupsSeccion.txt"), QStringLiteral("Tabla CupsCapitulo.txt"),
      QStringLiteral("Tabla CupsGrupo.txt"), QStringLiteral("Tabla CupsSubGrupo.txt"),
      QStringLiteral("Tabla CupsCategoria.txt"), QStringLiteral("TipoCupsSoat.txt")}},
    {QStringLiteral("listas"),
     {QStringLiteral("TipoRecurso"), QStringLiteral("TipoDocumento"), QStringLiteral("TipoEas"),
      QStringLiteral("Administradoras_Salud"), QStringLiteral("TipoGrupoDxRips"), QStringLiteral("TipoDxRips"),
      QStringLiteral("Procesos"), QStringLiteral("Categoria"), QStringLiteral("PerfilAcceso")},
     {QStringLiteral("TipoRecurso.txt"), QStringLiteral("TipoDocumento.txt"), QStringLiteral("TipoEas.txt"),
      QStringLiteral("Eas.txt"), QStringLiteral("TiposDxRips.txt"), QStringLiteral("TiposGruposDxRips.txt"),
      QStringLiteral("Procesos.txt"), QStringLiteral("Categoria.txt"), QStringLiteral("PerfilAcceso.txt")}},
    {QStringLiteral("medicamentos"), {QStringLiteral("Medicamento")}, {QStringLiteral("Tabla Medicamento.txt")}},
    {QStringLiteral("personas"),
     {QStringLiteral("Usuario"), QStringLiteral("PoblacionDane"), QStringLiteral("Medicos")},
     {QStringLiteral("Usuario.txt"), QStringLiteral("PoblacionDane.txt"), QStringLiteral("ProfesionalSalud.txt")}},
    {QStringLiteral("sisben"), {QStringLiteral("NivelesSisben")}, {QStringLiteral("NivelesSisben_Local.txt")}},
    {QStringLiteral("instituciones"),
     {QStringLiteral("Institucion"), QStringLiteral("Instituciones"), QStringLiteral("Prestador")},
     {QStringLiteral("Tabla Instituciones.txt"), QStringLiteral("Tabla Instituciones.txt"),
      QStringLiteral("Prestadores.txt")}},
    {QStringLiteral("servicios"),
     {QStringLiteral("Servicios"), QStringLiteral("PortafolioServiciosIPS"), QStringLiteral("PortafolioServiciosContrato"),
      QStringLiteral("ServiciosCUPS"), QStringLiteral("ServiciosSOAT")},
     {QStringLiteral("Servicios.txt"), QStringLiteral("PortafolioServicio.txt"),
      QStringLiteral("PortafolioServicioCUPS.txt"), QStringLiteral("PortafolioServicioSOAT.txt"),
      QStringLiteral("PortafolioServicioContrato.txt"), QStringLiteral("ServicioCups.txt"),
      QStringLiteral("ServicioSoat.txt")}},
    {QStringLiteral("indicadores"),
     {QStringLiteral("P_Indicador"), QStringLiteral("P_Indicador_Matriz"), QStringLiteral("P_Parametro_Comparacion"),
      QStringLiteral("P_Denominador"), QStringLiteral("P_Numerador"), QStringLiteral("P_Numerador_Relacion"),
      QStringLiteral("P_Archivo"), QStringLiteral("P_Matriz_Fecha_Lim")},
     {QStringLiteral("P_Indicador.txt"), QStringLiteral("P_Indicador_Matriz.txt"),
      QStringLiteral("P_Parametro_Comparacion.txt"), QStringLiteral("P_Denominador.txt"), QStringLiteral("P_Numerador.txt"),
      QStringLiteral("P_Numerador_Relacion.txt"), QStringLiteral("P_Archivo.txt"), QStringLiteral("P_Matriz_Fecha_Lim.txt")}},
    {QStringLiteral("diagnosticos"),
     {QStringLiteral("ActualizaDiagnosticoCIE10"), QStringLiteral("Actualiza21Grupos"), QStringLiteral("Actualiza298Causas")},
     {QStringLiteral("Diagnostico(CIE10).txt"), QStringLiteral("Tabla21Grupos(CIE10).txt"),
      QStringLiteral("Tabla298Causas(CIE10).txt")}},
};

// The lines of a data file as ArchivoDatos reads them; a file that does not exist gives an empty
// list, so a family with a missing file is measured on fewer lines instead of failing.
QStringList Lineas(const QString &ruta)
{
    QStringList lineas;
    if (QFile::exists(ruta))
        for (ArchivoDatos archivo(ruta); !archivo.fin();)
            lineas << archivo.leeLinea();
    return lineas;
}

// A measure of one task or a sum of them: wall seconds, the statements and commits sent during it,
// and the questions the silent screen answered.
struct Medida {
    double segundos = 0;
    CuentasDeEnvio cuentas;
    int preguntas = 0;
};

// The given tasks (every catalogue task when none is given), in catalogue
// order, timed per key.
QHash<QString, Medida> Ejecuta(const MotorBanco &motor, const QString &aplicacion, const QStringList &claves = {})
{
    // The silent screen answers no to each error question, so a load never waits for a user; its
    // counter is read before and after each task.
    PantallaMuda pantalla;
    Contexto ctx(pantalla);
    banco::AbreVacia(*ctx.cnnBD, motor);
    CreaEsquema(*ctx.cnnBD);
    ctx.strRutaAplicacion = aplicacion;
    ctx.strCodCiudad = QStringLiteral("05001");
    QHash<QString, Medida> medidas;
    // A key that appears in more than one task node keeps only the measure of its last run, since
    // medidas[key] is overwritten, not added to.
    for (const NodoCatalogo &nodo : Catalogo()) {
        if (!nodo.esTarea() || (!claves.isEmpty() && !claves.contains(nodo.claveTabla)))
            continue;
        // Counts and questions are taken as differences against this snapshot, because the
        // connection's counters and the screen's counter run on across tasks.
        const CuentasDeEnvio antes = ctx.cnnBD->cuentas();
        const int preguntas = pantalla.preguntas;
        QElapsedTimer reloj;
        reloj.start();
        EjecutaActualizacion(ctx, nodo.claveTabla);
        Medida &m = medidas[nodo.claveTabla];
        m.segundos = reloj.nsecsElapsed() / 1e9;
        m.cuentas = {ctx.cnnBD->cuentas().sentencias - antes.sentencias,
                     ctx.cnnBD->cuentas().confirmaciones - antes.confirmaciones};
        m.preguntas = pantalla.preguntas - preguntas;
    }
    return medidas;
}

// A SQL text literal: each single quote doubled and the whole wrapped in single quotes, so O'Neil
// becomes 'O''Neil'.
QString Texto(QString valor)
{
    return u'\'' + valor.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Rows per second of the naive way: one text INSERT per line, each
// committed by itself (measured on up to 2000 lines: the rate is what counts).
double Ingenua(const MotorBanco &motor, const QStringList &lineas)
{
    // A connection of its own on a database made anew, holding one wide text column, so the
    // reference does not depend on the family's tables.
    Conexion cnn;
    banco::AbreVacia(cnn, motor);
    cnn.ejecutaNativo(QStringLiteral("CREATE TABLE banco_lineas (linea varchar(2000))"));
    // Only the first 2000 lines are sent and the rate divides those lines by their time: 2000
    // lines sent in 4 s give 500 lines/s, whatever the family's size.
    const QStringList muestra = lineas.mid(0, 2000);
    QElapsedTimer reloj;
    reloj.start();
    for (const QString &linea : muestra)
        cnn.ejecutaNativo(QStringLiteral("INSERT INTO banco_lineas VALUES (%1)").arg(Texto(linea)));
    return muestra.size() / (reloj.nsecsElapsed() / 1e9);
}

// Rows per second of the ceiling for the same lines.
double Techo(const MotorBanco &motor, const QStringList &lineas, const QString &temporal)
{
    Conexion cnn;
    banco::AbreVacia(cnn, motor);
    cnn.ejecutaNativo(QStringLiteral("CREATE TABLE banco_lineas (linea varchar(2000))"));
    QElapsedTimer reloj;
    // On PostgreSQL the lines go out as a CSV file read by psql's \copy; the timer starts before
    // the file is written, so the ceiling includes writing it.
    if (motor.postgres) {
        QFile csv(QDir(temporal).filePath(QStringLiteral("lineas.csv")));
        csv.open(QIODevice::WriteOnly);
        reloj.start();
        // Each line becomes one quoted CSV field with its inner double quotes doubled: a"b is
        // written as "a""b".
        for (QString linea : lineas)
            csv.write((u'"' + linea.replace(u'"', QStringLiteral("\"\"")) + QStringLiteral("\"\n")).toUtf8());
        csv.close();
        banco::Psql(motor.usuario, motor.clave,
                    QStringLiteral("\\copy banco.banco_lineas FROM '%1' CSV").arg(csv.fileName()));
        return lineas.size() / (reloj.nsecsElapsed() / 1e9);
    }
    // On SQLite the timer also covers building the value tuples.
    reloj.start();
    QStringList filas;
    for (const QString &linea : lineas)
        filas << u'(' + Texto(linea) + u')';
    cnn.iniciaTransaccion();
    // Rows go in INSERTs of 10000 tuples each, all in one transaction: 25000 lines make three
    // statements of 10000, 10000 and 5000 and a single commit.
    for (qsizetype i = 0; i < filas.size(); i += 10000)
        cnn.ejecutaNativo(QStringLiteral("INSERT INTO banco_lineas VALUES ") + filas.mid(i, 10000).join(u','));
    cnn.confirma();
    return lineas.size() / (reloj.nsecsElapsed() / 1e9);
}

// The CUPS file with one line in a thousand whose value is not a number:
// the statement is refused and the line passed over, after a replay.
void ConErrores(const QString &origen, const QString &destino)
{
    // Every thousandth line, at indexes 999, 1999 and on, has its third comma field set to 12abc,
    // so a file of 7277 lines gets seven such lines; a line with fewer than three fields is
    // written back unchanged. Lines are written in Latin-1, each ended by CR LF.
    QStringList lineas = Lineas(origen);
    for (qsizetype i = 999; i < lineas.size(); i += 1000) {
        QStringList campos = lineas[i].split(u',');
        if (campos.size() > 2)
            campos[2] = QStringLiteral("12abc");
        lineas[i] = campos.join(u',');
    }
    QFile salida(destino);
    salida.open(QIODevice::WriteOnly);
    for (const QString &linea : lineas)
        salida.write(linea.toLatin1() + "\r\n");
}

// The CUPS family on PostgreSQL beside COPY of the same rows: the family is
// loaded on a new database, the rows of its tables are written out and then
// loaded with COPY into empty tables of the same definition (indexes and
// checks included), in one psql session.
QString CupsFrenteACopy(const MotorBanco &motor, const QString &aplicacion, const QString &temporal)
{
    // Only the CUPS family's keys run, on a new database; the family's time is the sum of its
    // tasks' seconds.
    const QHash<QString, Medida> medidas = Ejecuta(motor, aplicacion, kFamilias[0].claves);
    double familia = 0;
    for (const Medida &m : medidas)
        familia += m.segundos;
    // The tables the CUPS family fills in schema banco; the row total in the report counts all
    // seven.
    const QStringList tablas = {QStringLiteral("cups"),          QStringLiteral("cups_seccion"),
                                QStringLiteral("cups_capitulo"), QStringLiteral("cups_grupo"),
                                QStringLiteral("cups_subgrupo"), QStringLiteral("cups_categoria"),
                                QStringLiteral("cups_soat")};
    Conexion cnn;
    cnn.abre(motor.dataSource, motor.usuario, motor.clave);
    // A second schema made anew, so the copies sit beside the loaded tables under the same names.
    cnn.ejecutaNativo(QStringLiteral("DROP SCHEMA IF EXISTS banco_copia CASCADE"));
    cnn.ejecutaNativo(QStringLiteral("CREATE SCHEMA banco_copia"));
    QStringList salen, entran;
    qint64 filas = 0;
    for (const QString &tabla : tablas) {
        filas += cnn.consultaNativa(QStringLiteral("SELECT count(*) FROM banco.%1").arg(tabla)).campo(0).toLongLong();
        // LIKE ... INCLUDING ALL carries defaults, constraints and indexes over, so COPY pays for
        // the same checks and index upkeep as the loader.
        cnn.ejecutaNativo(QStringLiteral("CREATE TABLE banco_copia.%1 (LIKE banco.%1 INCLUDING ALL)").arg(tabla));
        const QString csv = QDir(temporal).filePath(tabla + QStringLiteral(".csv"));
        salen << QStringLiteral("\\copy banco.%1 TO '%2' CSV").arg(tabla, csv);
        entran << QStringLiteral("\\copy banco_copia.%1 FROM '%2' CSV").arg(tabla, csv);
    }
    // The export to CSV runs untimed; only the \copy FROM session is timed.
    banco::Psql(motor.usuario, motor.clave, salen);
    QElapsedTimer reloj;
    reloj.start();
    banco::Psql(motor.usuario, motor.clave, entran);
    const double copia = reloj.nsecsElapsed() / 1e9;
    // Only the cups table is counted: zero rows there adds the note that COPY copied nothing.
    const qint64 copiadas =
        cnn.consultaNativa(QStringLiteral("SELECT count(*) FROM banco_copia.cups")).campo(0).toLongLong();
    cnn.ejecutaNativo(QStringLiteral("DROP SCHEMA banco_copia CASCADE"));
    // With the family at 6.00 s and COPY at 0.40 s the ratio printed is 15.00x.
    return QStringLiteral("CUPS frente a COPY (%1): la familia CUPS deja %2 filas en %3 s; COPY de las mismas filas, "
                          "%4 s: %5x el tiempo de COPY%6\n")
        .arg(motor.nombre)
        .arg(filas)
        .arg(familia, 0, 'f', 2)
        .arg(copia, 0, 'f', 2)
        .arg(familia / copia, 0, 'f', 2)
        .arg(copiadas > 0 ? QString() : QStringLiteral(" (COPY no copió filas)"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    // Exits with 64 unless given exactly one argument, the folder of data files.
    if (argc != 2) {
        QTextStream(stderr) << "uso: kelvora-bench-catalogo CARPETA_CON_ARCHIVOS\n";
        return 64;
    }
    const QDir archivos(QString::fromLocal8Bit(argv[1]));
    // Everything the run writes lives in this temporary folder, removed when temporal is destroyed
    // at the end of main.
    QTemporaryDir temporal;
    const QDir tmp(temporal.path());
    // Two application folders with the same files: app for clean runs, and errores, whose CUPS
    // file is replaced by ConErrores' copy with one bad value every thousand lines.
    for (const QString &carpeta : {QStringLiteral("app/Archivos"), QStringLiteral("errores/Archivos")})
        tmp.mkpath(carpeta);
    for (const QString &archivo : archivos.entryList(QDir::Files)) {
        QFile::copy(archivos.filePath(archivo), tmp.filePath(QStringLiteral("app/Archivos/") + archivo));
        QFile::copy(archivos.filePath(archivo), tmp.filePath(QStringLiteral("errores/Archivos/") + archivo));
    }
    QFile::remove(tmp.filePath(QStringLiteral("errores/Archivos/Tabla CUPS.txt")));
    // ConErrores reads the original from the source folder, not the copy just removed.
    ConErrores(archivos.filePath(QStringLiteral("Tabla CUPS.txt")), tmp.filePath(QStringLiteral("errores/Archivos/Tabla CUPS.txt")));

    QFile odbcIni(tmp.filePath(QStringLiteral("odbc.ini")));
    odbcIni.open(QIODevice::WriteOnly);
    const QString pg = banco::SeccionPostgres();
    // SeccionPostgres ends with a newline, so %2Protocol=... puts Protocol on a line of its own;
    // the three PostgreSQL sections differ only in Protocol: 7.4-1, none, and 7.4-0.
    odbcIni.write(QStringLiteral("[BancoSQLite]\nDriver=SQLite3\nDatabase=%1/banco.db\n\n"
                                 "[BancoPG]\n%2Protocol=7.4-1\n\n[BancoPGPredeterminado]\n%2\n\n"
                                 "[BancoPGSinDeshacer]\n%2Protocol=7.4-0\n")
                      .arg(temporal.path(), pg)
                      .toUtf8());
    odbcIni.close();
    // Set before any Conexion opens, so every data source name below resolves in this file.
    qputenv("ODBCINI", odbcIni.fileName().toUtf8());

    // SQLite is always measured; its file is the one the BancoSQLite section names, which
    // AbreVacia deletes before each measure.
    QList<MotorBanco> motores{{QStringLiteral("SQLite"), QStringLiteral("BancoSQLite"), {}, {}, false,
                           tmp.filePath(QStringLiteral("banco.db"))}};
    // The PostgreSQL data sources are added only when KELVORA_PG_PORT is set, and the last two are
    // flagged soloCups.
    if (qEnvironmentVariableIsSet("KELVORA_PG_PORT")) {
        const QString usuario = qEnvironmentVariable("KELVORA_PG_USER");
        const QString clave = qEnvironmentVariable("KELVORA_PG_PASSWORD");
        motores.append({QStringLiteral("PostgreSQL"), QStringLiteral("BancoPG"), usuario, clave, true, {}});
        motores.append({QStringLiteral("PostgreSQL (DSN sin Protocol)"), QStringLiteral("BancoPGPredeterminado"), usuario,
                        clave, true, {}, true});
        // The data source a preview needs: the driver undoes nothing by itself.
        motores.append({QStringLiteral("PostgreSQL (Protocol=7.4-0)"), QStringLiteral("BancoPGSinDeshacer"), usuario,
                        clave, true, {}, true});
    }

    QTextStream salida(stdout);
    salida << "motor\tfamilia\tlíneas\tsegundos\tlíneas/s\tfrente a la ingenua\tfrente al techo\tsentencias/línea\t"
              "commits/línea\tpreguntas\n";
    // Example: 7200 lines in 2.00 s give 3600 lines/s; a naive rate of 360 lines/s prints 10.0x, a
    // ceiling of 72000 lines/s prints 20.0x más lento, and 14400 statements print 2.00 per line.
    const auto fila = [&](const QString &motor, const QString &familia, qsizetype lineas, const Medida &m,
                          double ingenua, double techo) {
        const double tasa = lineas / m.segundos;
        salida << motor << '\t' << familia << '\t' << lineas << '\t' << QString::number(m.segundos, 'f', 2) << '\t'
               << qRound(tasa) << '\t' << QString::number(tasa / ingenua, 'f', 1) << "x\t"
               << QString::number(techo / tasa, 'f', 1) << "x más lento\t"
               << QString::number(double(m.cuentas.sentencias) / lineas, 'f', 2) << '\t'
               << QString::number(double(m.cuentas.confirmaciones) / lineas, 'f', 3) << '\t' << m.preguntas << '\n';
        // Flushed per row, so each result shows while the next, slower measure runs.
        salida.flush();
    };
    QString frenteACopy;
    for (const MotorBanco &motor : motores) {
        // The CUPS loader alone, on a clean file and with a refused line in
        // every thousand.
        const QStringList cups = Lineas(archivos.filePath(QStringLiteral("Tabla CUPS.txt")));
        const double ingenuaCups = Ingenua(motor, cups);
        const double techoCups = Techo(motor, cups, temporal.path());
        const QString soloCups = QStringLiteral("CUPS");
        // value() of a key that never ran gives an empty Medida with zero seconds.
        fila(motor.nombre, QStringLiteral("CUPS"), cups.size(),
             Ejecuta(motor, tmp.filePath(QStringLiteral("app")), {soloCups}).value(soloCups), ingenuaCups, techoCups);
        fila(motor.nombre, QStringLiteral("CUPS con un error cada 1000"), cups.size(),
             Ejecuta(motor, tmp.filePath(QStringLiteral("errores")), {soloCups}).value(soloCups), ingenuaCups,
             techoCups);
        // Data sources flagged soloCups stop here, after their two CUPS rows.
        if (motor.soloCups)
            continue;
        if (motor.postgres)
            frenteACopy += CupsFrenteACopy(motor, tmp.filePath(QStringLiteral("app")), temporal.path());

        // One full catalogue run gives every family its measure; each family's naive and ceiling
        // references then run on databases of their own.
        const QHash<QString, Medida> medidas = Ejecuta(motor, tmp.filePath(QStringLiteral("app")));
        Medida total;
        QStringList todas;
        for (const Familia &familia : kFamilias) {
            QStringList lineas;
            for (const QString &archivo : familia.archivos)
                lineas += Lineas(archivos.filePath(archivo));
            Medida m;
            for (const QString &clave : familia.claves) {
                const Medida &k = medidas.value(clave);
                m.segundos += k.segundos;
                m.cuentas.sentencias += k.cuentas.sentencias;
                m.cuentas.confirmaciones += k.cuentas.confirmaciones;
                m.preguntas += k.preguntas;
            }
            fila(motor.nombre, familia.nombre, lineas.size(), m, Ingenua(motor, lineas),
                 Techo(motor, lineas, temporal.path()));
            todas += lineas;
        }
        // The total sums every task in medidas, so tasks whose keys belong to no family still
        // count, while its lines are only those of the families' files.
        for (const Medida &k : medidas) {
            total.segundos += k.segundos;
            total.cuentas.sentencias += k.cuentas.sentencias;
            total.cuentas.confirmaciones += k.cuentas.confirmaciones;
            total.preguntas += k.preguntas;
        }
        fila(motor.nombre, QStringLiteral("catálogo entero"), todas.size(), total, Ingenua(motor, todas),
             Techo(motor, todas, temporal.path()));
    }
    // The COPY reports follow the table, one per PostgreSQL data source not flagged soloCups.
    if (!frenteACopy.isEmpty())
        salida << '\n' << frenteACopy;
    return 0;
}
