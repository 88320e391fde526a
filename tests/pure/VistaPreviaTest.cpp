/*
 * Checks, engine by engine, how a preview is made or why it is refused. MetodoDeVistaPrevia picks
 * a private copy for SQLite and an undone transaction for PostgreSQL, and refuses the other
 * engines listed. RechazoDeVistaPrevia gives the refusal text, which puts the name passed in
 * parentheses after the program's own name for the engine. For Motor::Otro it uses that name
 * alone.
 */
#include "updates/VistaPrevia.h"

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// The engines this program cannot undo a run on are refused, each with a
// message that names the engine as it names itself and says why; SQLite and
// PostgreSQL take a preview.
TEST(VistaPrevia, CadaMotorTieneSuMetodoOSuRechazo)
{
    // One engine, the name it gives itself, the expected method and the expected refusal text.
    struct Caso {
        Motor motor;
        const char *nombre;
        MetodoVistaPrevia metodo;
        // An accepted engine has no refusal, so RechazoDeVistaPrevia must return an empty text for
        // it.
        const char *motivo; // empty: accepted
    };
    const Caso casos[] = {
        {Motor::SQLite, "SQLite", MetodoVistaPrevia::CopiaPrivada, ""},
        {Motor::PostgreSQL, "PostgreSQL", MetodoVistaPrevia::TransaccionDeshecha, ""},
        {Motor::SqlServer, "Microsoft SQL Server", MetodoVistaPrevia::Rechazada,
         "La vista previa no está disponible en SQL Server (Microsoft SQL Server): este programa no puede probar "
         "aquí que al final se deshaga todo lo que una ejecución hace en ese motor. No se ejecutó ninguna tarea."},
        {Motor::Oracle, "Oracle", MetodoVistaPrevia::Rechazada,
         "La vista previa no está disponible en Oracle (Oracle): sus sentencias de esquema (CREATE, ALTER, DROP) "
         "confirman la transacción por sí solas y no se pueden deshacer. No se ejecutó ninguna tarea."},
        {Motor::Access, "ACCESS", MetodoVistaPrevia::Rechazada,
         "La vista previa no está disponible en Access (ACCESS): su motor no deshace las sentencias de esquema de "
         "una transacción, y este programa no tiene aquí otro modo probado de dejar la base como estaba. No se "
         "ejecutó ninguna tarea."},
        {Motor::Otro, "Informix", MetodoVistaPrevia::Rechazada,
         "La vista previa no está disponible en el motor Informix, que este programa no conoce: no sabe cómo dejar "
         "la base de datos como estaba. No se ejecutó ninguna tarea."},
    };
    for (const Caso &caso : casos) {
        // Tags any failure inside the loop with the engine's name.
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(MetodoDeVistaPrevia(caso.motor), caso.metodo);
        // The name is converted from UTF-8 so the accented refusal texts compare correctly.
        EXPECT_EQ(RechazoDeVistaPrevia(caso.motor, QString::fromUtf8(caso.nombre)), QString::fromUtf8(caso.motivo));
    }
}

} // namespace
