/*
 * Tests for the live progress line and the run report. Ejemplo builds an InformeEjecucion by
 * calling its recording methods in the order a loader would. It opens a task with iniciaTarea,
 * places each line with enLinea and lineaLeida, records omite, informaError or avisa against the
 * current line, and closes the task with terminaTarea, passing row counts and seconds. The tests
 * check the counts kept in TareaInforme and the renderings built from them: the text table, the
 * JSON, the task CSV and the problems CSV. They also read a saved JSON back and list the saved
 * reports through the kelvora-cli executable. Calls made while no task is open are expected to
 * leave no trace.
 */
#include "comun/FilasInforme.h"
#include "comun/InformeEjecucion.h"
#include "comun/LineaDeProgreso.h"
#include "support/Temporal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// The live line: the status text without its trailing dots, the count, and
// the rate and the time left only once they mean something.
TEST(LineaDeProgreso, TextoCuentaRitmoYTiempoRestante)
{
    // Each case gives a bar value and maximum, the seconds elapsed, text the line must contain,
    // and optionally text it must not.
    struct Caso {
        float valor, maximo;
        double segundos;
        const char *contiene;
        const char *noContiene;
    } const casos[] = {
        {0, 7277, 0, "0/7277", "/s"},
        {100, 7277, 0.2, "100/7277", "/s"},        // too early to measure
        {1000, 7277, 2, "500/s", nullptr},
        {1000, 7277, 2, "faltan 0:13", nullptr},    // 6277 left at 500 a second
        {7277, 7277, 10, "728/s", "faltan"},        // done
        {3, 100, 2, "1.5/s", nullptr},
        {10, 100000, 2, "faltan 5:33:18", nullptr}, // hours
    };
    // Worked numbers: 1000 of 7277 after 2 s is 500/s, and the 6277 left take 12.55 s, shown as
    // 0:13. 7277 in 10 s shows as 728/s with no time left. 3 in 2 s keeps one decimal, 1.5/s. 10
    // of 100000 in 2 s is 5/s, and the 99990 left take 19998 s, shown as 5:33:18.
    for (const Caso &c : casos) {
        const QString linea =
            LineaDeProgreso(QStringLiteral("Actualizando Tabla de Secciones de Cups . . ."), c.valor, c.maximo, c.segundos);
        SCOPED_TRACE(linea.toStdString());
        EXPECT_TRUE(linea.startsWith(u"Actualizando Tabla de Secciones de Cups "));
        EXPECT_FALSE(linea.contains(u". ."));
        EXPECT_TRUE(linea.contains(QString::fromUtf8(c.contiene)));
        if (c.noContiene) {
            EXPECT_FALSE(linea.contains(QString::fromUtf8(c.noContiene)));
        }
    }
}

// Builds one CupsSeccion task with 8 lines read, each omitted twice. It then adds one omission in
// another file, one omission and one error with no line, and one warning. The two calls after
// terminaTarea must be ignored.
InformeEjecucion Ejemplo()
{
    InformeEjecucion informe;
    // The fixed date with a -5 h offset lets the JSON timestamps be compared as text; the end time
    // is 75 s later, at 08:01:15.
    informe.inicio = QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::OffsetFromUTC, -5 * 3600);
    informe.fin = informe.inicio.addSecs(75);
    informe.usuario = QStringLiteral("DEMO");
    informe.origenDatos = QStringLiteral("Tervion");
    informe.motor = QStringLiteral("SQLite");
    informe.codigoSalida = 1;
    informe.iniciaTarea(QStringLiteral("CupsSeccion"), QStringLiteral("Cups / Secciones"));
    for (int i = 0; i < 8; ++i) {
        informe.enLinea(QStringLiteral("Tabla CupsSeccion.txt"), i + 1);
        informe.lineaLeida();
        informe.omite(numero::ComandoRechazado, QStringLiteral("rechazada"));
        informe.omite(numero::ComandoRechazado, QStringLiteral("la misma línea otra vez"));
    }
    // The same line number in the task's next file is another line.
    informe.enLinea(QStringLiteral("Otro.txt"), 8);
    informe.omite(numero::ComandoRechazado, QStringLiteral("rechazada"));
    informe.enLinea({}, 0);
    informe.omite(numero::ObjetoInexistente, QStringLiteral("no existe"));
    // The newline in this error text is shown in the table as " / ".
    informe.informaError(5, QStringLiteral("Argumento o llamada\na procedimiento no válida"));
    informe.avisa(QStringLiteral("Medicamento1830: el código anterior A1 correspondía a B1 y ahora corresponde a X1"));
    // The 1.25 s given here show as 1.3 in the table and the CSV, but stay exact in the JSON.
    informe.terminaTarea({.insertadas = 2, .actualizadas = 3, .borradas = 1}, 1.25);
    informe.omite(1, QStringLiteral("fuera de toda tarea: no se registra"));
    informe.avisa(QStringLiteral("fuera de toda tarea: no se registra"));
    return informe;
}

// Every line passed over counts once, the first few keep their number and
// description, and nothing is recorded between tasks.
TEST(InformeEjecucion, CuentaOmisionesYErrores)
{
    const InformeEjecucion informe = Ejemplo();
    ASSERT_EQ(informe.tareas.size(), 1);
    const TareaInforme &t = informe.tareas[0];
    // The second omission of the same line does not add a line, so the count is 8 here plus 1 in
    // Otro.txt, 9 in all.
    EXPECT_EQ(t.lineas, 8);
    EXPECT_EQ(t.lineasOmitidas, 9);
    EXPECT_EQ(t.sentenciasOmitidas, 1);
    ASSERT_EQ(t.primerasOmisiones.size(), 10);
    EXPECT_EQ(t.primerasOmisiones[2].linea, 3);
    EXPECT_TRUE(t.otrasOmisiones.isEmpty());
    EXPECT_EQ(t.errores, 1);
    ASSERT_EQ(t.primerosErrores.size(), 1);
    EXPECT_EQ(t.primerosErrores[0].linea, 0);
    EXPECT_EQ(t.avisos.size(), 1);

    const QString tabla = TablaDeInforme(informe);
    EXPECT_TRUE(tabla.startsWith(u"Informe de la ejecución\n1 tarea, 1 con errores\n"));
    // The row's columns are: state, key, lines read, inserted, updated, deleted, omitted lines,
    // omitted statements, errors and seconds.
    EXPECT_TRUE(tabla.contains(u"error   CupsSeccion       8           2             3         1         9        1        1       1.3\n"))
        << tabla.toStdString();
    EXPECT_TRUE(tabla.contains(u"  CupsSeccion: línea 3 de \"Tabla CupsSeccion.txt\" omitida, error -2147217900: rechazada\n"));
    EXPECT_TRUE(tabla.contains(u"  CupsSeccion: línea 8 de \"Otro.txt\" omitida, error -2147217900: rechazada\n"));
    EXPECT_FALSE(tabla.contains(u"omitidas más"));
    // The statement omitted with no line is counted but not described in the table.
    EXPECT_FALSE(tabla.contains(u"no existe"));
    EXPECT_TRUE(tabla.contains(u"\n        Total             8"));
    EXPECT_TRUE(tabla.contains(u"  CupsSeccion: error 5: Argumento o llamada / a procedimiento no válida\n"));
    EXPECT_TRUE(tabla.contains(u"  CupsSeccion: aviso: Medicamento1830: el código anterior A1 correspondía a B1 y "
                               u"ahora corresponde a X1\n"));
}

// A task whose turn never came shows as not run in the table, the JSON
// and the CSV, after the tasks that ran.
TEST(InformeEjecucion, TareasNoEjecutadas)
{
    InformeEjecucion informe = Ejemplo();
    // noEjecutada appends a task after the one that ran, with all counts at zero.
    informe.noEjecutada(QStringLiteral("Categoria"), QStringLiteral("Seguridad / Categorias"));
    const QString tabla = TablaDeInforme(informe);
    EXPECT_TRUE(tabla.contains(u"2 tareas, 1 con errores, 1 no ejecutada (la ejecución terminó antes)\n"))
        << tabla.toStdString();
    EXPECT_TRUE(tabla.contains(u"\nno ejecutada  Categoria         0"));
    const QJsonArray tareas = QJsonDocument::fromJson(JsonDeInforme(informe)).object()[u"tareas"_qs].toArray();
    ASSERT_EQ(tareas.size(), 2);
    EXPECT_EQ(tareas[1].toObject()[u"estado"_qs].toString(), u"no ejecutada"_qs);

    const QByteArray csv = CsvDeInforme(informe);
    // The CSV starts with the 3-byte UTF-8 byte order mark, which mid(3) skips below. It uses
    // semicolons, CRLF line ends and a decimal comma (1,3).
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF" "Estado;Clave;Tarea;"));
    const QStringList lineas = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The four lines are the header, the two tasks and the total row, whose key column reads
    // Total.
    ASSERT_EQ(lineas.size(), 4);
    EXPECT_EQ(lineas[1], u"error;CupsSeccion;Cups / Secciones;8;2;3;1;9;1;1;1,3");
    EXPECT_EQ(lineas[2], u"no ejecutada;Categoria;Seguridad / Categorias;0;0;0;0;0;0;0;0,0");
    EXPECT_TRUE(lineas[3].startsWith(u";Total;;8;2;"));
}

TEST(InformeEjecucion, JsonConLosDatosDeLaEjecucionYUnObjetoPorTarea)
{
    InformeEjecucion informe = Ejemplo();
    informe.vistaPrevia = true;
    const QJsonObject raiz = QJsonDocument::fromJson(JsonDeInforme(informe)).object();
    EXPECT_TRUE(raiz[u"vistaPrevia"_qs].toBool());
    // Times are written in ISO form, keeping the offset the report was given.
    EXPECT_EQ(raiz[u"inicio"_qs].toString(), u"2026-12-13T08:00:00-05:00"_qs);
    EXPECT_EQ(raiz[u"fin"_qs].toString(), u"2026-12-13T08:01:15-05:00"_qs);
    EXPECT_EQ(raiz[u"usuario"_qs].toString(), u"DEMO"_qs);
    EXPECT_EQ(raiz[u"origenDatos"_qs].toString(), u"Tervion"_qs);
    EXPECT_EQ(raiz[u"motor"_qs].toString(), u"SQLite"_qs);
    EXPECT_EQ(raiz[u"codigoSalida"_qs].toInt(), 1);
    const QJsonObject tarea = raiz[u"tareas"_qs].toArray().at(0).toObject();
    EXPECT_EQ(tarea[u"clave"_qs].toString(), u"CupsSeccion"_qs);
    EXPECT_EQ(tarea[u"estado"_qs].toString(), u"error"_qs);
    EXPECT_EQ(tarea[u"lineasLeidas"_qs].toInt(), 8);
    EXPECT_EQ(tarea[u"filasInsertadas"_qs].toInt(), 2);
    EXPECT_EQ(tarea[u"filasActualizadas"_qs].toInt(), 3);
    EXPECT_EQ(tarea[u"filasBorradas"_qs].toInt(), 1);
    EXPECT_EQ(tarea[u"lineasOmitidas"_qs].toInt(), 9);
    EXPECT_EQ(tarea[u"sentenciasOmitidas"_qs].toInt(), 1);
    EXPECT_EQ(tarea[u"primerasOmisiones"_qs].toArray().at(0).toObject()[u"linea"_qs].toInt(), 1);
    EXPECT_EQ(tarea[u"errores"_qs].toArray().at(0).toObject()[u"numero"_qs].toInt(), 5);
    EXPECT_EQ(tarea[u"avisos"_qs].toArray().at(0).toString(),
              u"Medicamento1830: el código anterior A1 correspondía a B1 y ahora corresponde a X1"_qs);
    EXPECT_DOUBLE_EQ(tarea[u"segundos"_qs].toDouble(), 1.25);
}

// The table's seconds are the work's: the time the error question waited
// for the person is left out (and kept apart in the JSON). The problems'
// CSV lists each omitted line and error with its plain summary.
TEST(InformeEjecucion, SegundosSinEsperaYCsvDeProblemas)
{
    InformeEjecucion informe;
    informe.iniciaTarea(QStringLiteral("Usuario"), QStringLiteral("Seguridad / Usuarios"));
    informe.enLinea(QStringLiteral("Usuarios.txt"), 3);
    informe.informaError(-2147217913, QStringLiteral("No se pudo convertir el valor '31/02/1980' a fecha en la "
                                                     "columna Nacimiento_Usuario"));
    // Of the 15.8 s the task took, 14.5 s went to waiting for the answer, so the table and the
    // total show 15.8 − 14.5 = 1.3 s of work.
    informe.esperaRespuesta(14.5);
    informe.terminaTarea({}, 15.8);
    const QList<QStringList> filas = FilasDeInforme(informe);
    // filas[0] is the task row, and filas[1] is the total row.
    EXPECT_EQ(filas[0].last(), u"1.3");
    EXPECT_EQ(filas[1].last(), u"1.3") << "el total tampoco cuenta la espera";
    const QJsonObject tarea =
        QJsonDocument::fromJson(JsonDeInforme(informe)).object()[u"tareas"_qs].toArray().at(0).toObject();
    EXPECT_DOUBLE_EQ(tarea[u"segundosEsperandoRespuesta"_qs].toDouble(), 14.5);

    const QStringList lineas = QString::fromUtf8(CsvDeProblemas(informe)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2);
    // The columns are: key, kind, file, line, number, plain summary and original text; the summary
    // names the column and value that appear in the original message.
    EXPECT_EQ(lineas[1],
              u"Usuario;error;Usuarios.txt;3;-2147217913;La base de datos rechazó un valor que no es del tipo de su "
              u"columna (columna Nacimiento_Usuario, valor '31/02/1980').;No se pudo convertir el valor '31/02/1980' "
              u"a fecha en la columna Nacimiento_Usuario");
}

// A saved report reads back as it was written, and the history (kelvora-cli
// history) lists the saved reports newest first.
TEST(InformeEjecucion, ElJsonSeLeeDeVueltaYElHistorialLoLista)
{
    const InformeEjecucion original = Ejemplo();
    const InformeEjecucion leido = InformeDeJson(JsonDeInforme(original));
    // A round trip through JSON must render the same table and keep the end time.
    EXPECT_EQ(TablaDeInforme(leido), TablaDeInforme(original));
    EXPECT_EQ(leido.fin, original.fin);

    CarpetaTemporal datos;
    // XDG_DATA_HOME points at a temporary folder, so the CLI started below, which inherits this
    // environment, lists only these two reports; the variable is unset once the CLI has finished.
    qputenv("XDG_DATA_HOME", datos.ruta().toUtf8());
    InformeEjecucion previa = original;
    previa.vistaPrevia = true;
    // The preview ends a minute later, so it is the newest report and must be listed first.
    previa.fin = original.fin.addSecs(60);
    QString motivo;
    ASSERT_TRUE(EscribeInforme(original, RutaInformeDeEscritorio(original.fin), motivo)) << motivo.toStdString();
    ASSERT_TRUE(EscribeInforme(previa, RutaInformeDeEscritorio(previa.fin), motivo)) << motivo.toStdString();
    QProcess cli;
    cli.start(QStringLiteral(KELVORA_CLI), {QStringLiteral("history")});
    // The CLI is given up to 30 s to finish.
    ASSERT_TRUE(cli.waitForFinished(30000));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(cli.exitCode(), 0);
    const QStringList lineas = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_TRUE(lineas[0].contains(u"\tDEMO\tTervion\tvista previa\t1 tarea\t1 con errores\t")) << lineas[0].toStdString();
    // The run that is not a preview is listed as real.
    EXPECT_TRUE(lineas[1].contains(u"\treal\t")) << lineas[1].toStdString();
}

// A million bad lines keep the report small: the first hundred omissions
// and errors whole, with their file and line, the rest counted by number in
// the table and in the JSON.
TEST(InformeEjecucion, GuardaLosPrimerosYCuentaElRestoPorNumero)
{
    InformeEjecucion informe;
    informe.iniciaTarea(QStringLiteral("Servicios"), QStringLiteral("Servicios"));
    // Every fourth line, 250000 in all, is omitted. The other lines are errors: remainder 1 gives
    // error 5 (250000 lines), and remainders 2 and 3 give ViolacionIntegridad (500000 lines), for
    // 750000 errors.
    for (qint64 linea = 1; linea <= 1000000; ++linea) {
        informe.enLinea(QStringLiteral("Servicios.txt"), linea);
        informe.lineaLeida();
        if (linea % 4 == 0)
            informe.omite(numero::ComandoRechazado, QStringLiteral("rechazada"));
        else
            informe.informaError(linea % 4 == 1 ? 5 : numero::ViolacionIntegridad, QStringLiteral("mal"));
    }
    informe.enLinea({}, 0);
    informe.terminaTarea({}, 1);
    const TareaInforme &t = informe.tareas[0];
    EXPECT_EQ(t.errores, 750000);
    // Only the first kPrimeros errors are kept whole, 100 as the table text below confirms.
    ASSERT_EQ(t.primerosErrores.size(), InformeEjecucion::kPrimeros);
    EXPECT_EQ(t.primerosErrores[1].archivo, u"Servicios.txt");
    EXPECT_EQ(t.primerosErrores[1].linea, 2);
    EXPECT_EQ(t.primerosErrores[1].numero, numero::ViolacionIntegridad);
    const QMap<qint32, qint64> otros{{5, 250000 - 34}, {numero::ViolacionIntegridad, 500000 - 66}};
    EXPECT_EQ(t.otrosErrores, otros);
    EXPECT_EQ(t.lineasOmitidas, 250000);
    ASSERT_EQ(t.primerasOmisiones.size(), InformeEjecucion::kPrimeros);
    // The 100th omitted line is 4 × 100 = 400, which leaves 249900 omissions counted by number.
    EXPECT_EQ(t.primerasOmisiones.last().linea, 400);
    EXPECT_EQ(t.otrasOmisiones, (QMap<qint32, qint64>{{numero::ComandoRechazado, 249900}}));

    const QString tabla = TablaDeInforme(informe);
    EXPECT_LT(tabla.size(), 30000);
    EXPECT_TRUE(tabla.contains(u"  Servicios: error 5 en la línea 1 de \"Servicios.txt\": mal\n"));
    EXPECT_FALSE(tabla.contains(u"en la línea 134 de"));
    EXPECT_TRUE(tabla.contains(u"  Servicios: 249900 líneas omitidas más\n")) << tabla.toStdString();
    EXPECT_TRUE(tabla.contains(u"  Servicios: tras las primeras 100 omisiones, por número de error: -2147217900 × 249900\n"));
    // 750000 − 100 = 749900 errors are counted by number, and each number's count is the total
    // minus its share of the first 100.
    EXPECT_TRUE(tabla.contains(u"  Servicios: 749900 errores más, por número de error: -2147217873 × 499934, 5 × 249966\n"));

    const QByteArray json = JsonDeInforme(informe);
    // Size bounds check that the report stays small even with a million bad lines.
    EXPECT_LT(json.size(), 60000);
    const QJsonObject tarea = QJsonDocument::fromJson(json).object()[u"tareas"_qs].toArray().at(0).toObject();
    EXPECT_EQ(tarea[u"erroresInformados"_qs].toInt(), 750000);
    EXPECT_EQ(tarea[u"errores"_qs].toArray().size(), InformeEjecucion::kPrimeros);
    EXPECT_EQ(tarea[u"errores"_qs].toArray().at(0).toObject()[u"linea"_qs].toInt(), 1);
    EXPECT_EQ(tarea[u"errores"_qs].toArray().at(0).toObject()[u"archivo"_qs].toString(), u"Servicios.txt");
    const QJsonArray otrosErrores = tarea[u"otrosErrores"_qs].toArray();
    ASSERT_EQ(otrosErrores.size(), 2);
    // In the JSON, error number 5 is the second entry of otrosErrores.
    EXPECT_EQ(otrosErrores.at(1).toObject()[u"numero"_qs].toInt(), 5);
    EXPECT_EQ(otrosErrores.at(1).toObject()[u"cuantos"_qs].toInt(), 249966);
    EXPECT_EQ(tarea[u"otrasOmisiones"_qs].toArray().at(0).toObject()[u"cuantas"_qs].toInt(), 249900);
}

} // namespace
