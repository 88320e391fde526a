/*
 * Checks that TareaPreviaDelError turns a missing-column or missing-table error into advice naming
 * the task that creates it, and that the command-line check warns when a task is listed without
 * that earlier task. The first test feeds the same error as three engines word it. The second runs
 * the built program as a child process and reads its standard output.
 */
#include "comun/TareaPrevia.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// The expected advice for all three wordings of the missing Nombre125_Dx column, kept once so
// every case compares against the same text.
const QString kNombre125 = QStringLiteral("Falta el campo Nombre125_Dx de Diagnostico, que crea la tarea "
                                          "\"Actualizar Estructura\" (clave Modificaciones): ejecútela antes.");

// The error of a missing column or table, as each layer words it, and the
// task it asks for.
TEST(TareaPrevia, ElErrorDiceQueTareaEjecutarAntes)
{
    // Each pair is an error description and the advice expected for it. The PostgreSQL texts give
    // lowercase names, yet the advice uses the declared case, "Nombre125_Dx" and "Dx21grupos". An
    // empty QString means no task is known for that column or table, as with Nombre_Dx and
    // Cups_SECCION.
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("No se encontró el campo Nombre125_Dx en Diagnostico"), kNombre125},
        {QStringLiteral("ERROR: column \"nombre125_dx\" of relation \"diagnostico\" does not exist"), kNombre125},
        // SQLite names the column alone: the first table that gets it.
        {QStringLiteral("no such column: Nombre125_Dx (1)"), kNombre125},
        {QStringLiteral("ERROR: relation \"dx21grupos\" does not exist"),
         QStringLiteral("Falta la tabla Dx21grupos, que crea la tarea \"Actualizar Estructura\" (clave "
                        "Modificaciones): ejecútela antes.")},
        {QStringLiteral("No se encontró el campo Nombre_Dx en Diagnostico"), QString()},
        {QStringLiteral("no such table: Cups_SECCION"), QString()},
    };
    // Streaming the description into the failure message shows which wording failed.
    for (const auto &[descripcion, consejo] : casos)
        EXPECT_EQ(TareaPreviaDelError(descripcion), consejo) << descripcion.toStdString();
}

TEST(TareaPrevia, LaRevisionAvisaSiNoVaAntes)
{
    // Runs the program named by KELVORA_CLI as "check --app-dir KELVORA_FUENTES" followed by the
    // given keys, and returns only what it wrote to standard output.
    const auto revisa = [](const QStringList &claves) {
        QProcess proceso;
        proceso.start(QStringLiteral(KELVORA_CLI), QStringList{QStringLiteral("check"), QStringLiteral("--app-dir"),
                                                              QStringLiteral(KELVORA_FUENTES)}
                                                      + claves);
        // Waits at most 60000 ms. The result is not checked, so a timeout shows up as short output
        // and failing expectations.
        proceso.waitForFinished(60000);
        return QString::fromUtf8(proceso.readAllStandardOutput());
    };
    const QString aviso = QStringLiteral("ActualizaDiagnosticoCIE10: aviso: ActualizaDiagnosticoCIE10 necesita el campo "
                                         "Nombre125_Dx de Diagnostico, que crea la tarea \"Actualizar Estructura\" "
                                         "(clave Modificaciones): en una base de datos nueva, ejecútela antes.\n");
    // Listed alone, the task's output must begin with the exact warning line.
    EXPECT_TRUE(revisa({QStringLiteral("ActualizaDiagnosticoCIE10")}).startsWith(aviso));
    // With Modificaciones listed before it, the needed column is created first, so no warning may
    // appear.
    EXPECT_FALSE(revisa({QStringLiteral("Modificaciones"), QStringLiteral("ActualizaDiagnosticoCIE10")}).contains(u"aviso"));
    // Checking every task with --all must not warn either.
    EXPECT_FALSE(revisa({QStringLiteral("--all")}).contains(u"aviso"));
}

} // namespace
