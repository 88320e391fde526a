#pragma once

#include "engine/EntornoOdbc.h"

#include <QStringList>

namespace kelvora::prueba {

// A loader's test on the family database (seed rows included), once on
// SQLite and once on PostgreSQL (in a schema of its own): the administrator
// connection `cnn`, the routine's context `ctx` with its own connection, and
// a program folder whose Archivos the test fills.
class EnFamilia : public EnMotor {
protected:
    void SetUp() override;

    // A data file in Windows-1252 with CR LF (the text's "\n" become CR LF).
    void archivo(const QString &nombre, const QString &contenido);
    // Statements on the administrator connection.
    void ejecuta(const QStringList &sentencias);
    // The rows of a query, their columns joined with "|"; NULL shows as NULL.
    QStringList filas(const QString &sql);
    // One catalogue task through the dispatcher, after the questions and
    // messages of the earlier ones are cleared.
    void corre(const QString &clave);

    CarpetaTemporal carpeta;
    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
};

} // namespace kelvora::prueba
