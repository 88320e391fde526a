#include "app/VentanaHistorial.h"

#include "app/VentanaInforme.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvora {

VentanaHistorial::VentanaHistorial(const Historial &historial, QWidget *padre)
    : QDialog(padre), entradas_(historial.entradas)
{
    setWindowTitle(QStringLiteral("Historial de las actualizaciones"));
    resize(820, 480);
    auto *explicacion = new QLabel(
        entradas_.isEmpty() ? QStringLiteral("Todavía no hay informes guardados de este usuario.")
                            : QStringLiteral("Los informes guardados, del más nuevo al más viejo. Doble clic para ver "
                                             "uno."),
        this);
    tabla_ = new QTableWidget(int(entradas_.size()), 6, this);
    tabla_->setHorizontalHeaderLabels({QStringLiteral("Terminó"), QStringLiteral("Usuario"),
                                       QStringLiteral("Origen de datos"), QStringLiteral("Tipo"),
                                       QStringLiteral("Tareas"), QStringLiteral("Con errores")});
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabla_->verticalHeader()->hide();
    for (int fila = 0; fila < entradas_.size(); ++fila) {
        const EntradaHistorial &e = entradas_[fila];
        const QStringList celdas{e.fin.toString(u"dd/MM/yyyy HH:mm:ss"), e.usuario, e.origenDatos,
                                 e.vistaPrevia ? QStringLiteral("vista previa") : QStringLiteral("real"),
                                 QString::number(e.tareas), QString::number(e.conError)};
        for (int i = 0; i < celdas.size(); ++i) {
            auto *celda = new QTableWidgetItem(celdas[i]);
            celda->setToolTip(e.ruta);
            if (i >= 4)
                celda->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tabla_->setItem(fila, i, celda);
        }
    }
    tabla_->resizeColumnsToContents();
    tabla_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(tabla_, &QTableWidget::cellDoubleClicked, this, [this](int fila) { abre(fila); });

    auto *botones = new QDialogButtonBox(this);
    auto *abrir = botones->addButton(QStringLiteral("&Abrir"), QDialogButtonBox::ActionRole);
    botones->addButton(QStringLiteral("&Cerrar"), QDialogButtonBox::RejectRole)->setDefault(true);
    abrir->setEnabled(!entradas_.isEmpty());
    connect(abrir, &QPushButton::clicked, this, [this] { abre(tabla_->currentRow()); });
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(explicacion);
    columna->addWidget(tabla_, 1);
    columna->addWidget(botones);
    if (!entradas_.isEmpty())
        tabla_->setCurrentCell(0, 0);
}

void VentanaHistorial::abre(int fila)
{
    if (fila < 0 || fila >= entradas_.size())
        return;
    QFile archivo(entradas_[fila].ruta);
    QString motivo;
    InformeEjecucion informe;
    if (archivo.open(QIODevice::ReadOnly))
        informe = InformeDeJson(archivo.readAll());
    else
        motivo = archivo.errorString();
    auto *ventana = new VentanaInforme(informe, archivo.fileName(), motivo, this);
    ventana->setWindowFlag(Qt::Window);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->show();
}

} // namespace kelvora
