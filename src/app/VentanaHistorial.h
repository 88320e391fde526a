#pragma once

#include "comun/Historial.h"

#include <QDialog>

class QTableWidget;

namespace kelvora {

// "Historial": the saved reports of the runs, newest first; a double click
// (or Abrir) shows one in the report window.
class VentanaHistorial : public QDialog {
public:
    explicit VentanaHistorial(const Historial &historial, QWidget *padre = nullptr);

    QTableWidget *tblInformes() const { return tabla_; }
    // The report of a row in its window.
    void abre(int fila);

private:
    QList<EntradaHistorial> entradas_;
    QTableWidget *tabla_;
};

} // namespace kelvora
