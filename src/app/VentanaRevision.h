#pragma once

#include "updates/RevisionClaves.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace kelvora {

// "Revisión de los archivos de datos": what the check of the marked tasks'
// data files found, without the database: a row for each file, then a row
// for each problem with its line.
class VentanaRevision : public QDialog {
public:
    explicit VentanaRevision(const RevisionDeClaves &revision, QWidget *padre = nullptr);

    QTableWidget *tblProblemas() const { return tabla_; }
    QLabel *lblResumen() const { return resumen_; }

private:
    QLabel *resumen_;
    QTableWidget *tabla_;
};

} // namespace kelvora
