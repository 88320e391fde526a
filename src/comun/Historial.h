#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace kelvora {

// One saved report as the history lists it.
struct EntradaHistorial {
    QString ruta;
    QDateTime fin;
    QString usuario;
    QString origenDatos;
    bool vistaPrevia = false;
    int tareas = 0;
    int conError = 0;
};

// The history of the runs: the newest `limite` reports the desktop program
// keeps (RutaInformeDeEscritorio's folder), newest first; a file that is not
// a report is passed over.
struct Historial {
    QList<EntradaHistorial> entradas;
    // Table key → when it last ran without an error, outside a preview.
    QHash<QString, QDateTime> ultimaBuena;
};
Historial LeeHistorial(int limite = 300);

// One line per entry, tab-separated: end, user, data source, preview or
// real, tasks, tasks with errors, file.
QString LineaDeHistorial(const EntradaHistorial &entrada);

} // namespace kelvora
