#pragma once

#include "comun/InformeEjecucion.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kelvora {

// "Informe de la actualización": the report of the run that just ended, as
// the command line prints it: one row per task and the total; the selected
// task's first passed-over lines and its errors below, each in plain words
// beside its number. It saves the report as JSON or CSV (the table and the
// problems) and opens the folder where the program keeps the reports.
class VentanaInforme : public QDialog {
public:
    // `ruta` is where the report was written; `motivo`, when not empty, why
    // it could not be.
    VentanaInforme(const InformeEjecucion &informe, const QString &ruta, const QString &motivo,
                   QWidget *padre = nullptr);

    QTableWidget *tblTareas() const { return tareas_; }
    QTableWidget *tblDetalle() const { return detalle_; }
    QLabel *lblEncabezado() const { return encabezado_; }

    // The report saved as the buttons save it; false with the reason.
    bool guardaJson(const QString &ruta, QString &motivo);
    // The CSV of the table at `ruta` and that of the problems beside it
    // (RutaDeProblemas).
    bool guardaCsv(const QString &ruta, QString &motivo);
    static QString RutaDeProblemas(const QString &ruta);

private:
    void muestraDetalle(int fila);
    void guardaComo(const QString &tipo);
    void abreCarpeta();

    InformeEjecucion informe_;
    QString carpeta_;
    QLabel *encabezado_;
    QTableWidget *tareas_;
    QTableWidget *detalle_;
};

} // namespace kelvora
