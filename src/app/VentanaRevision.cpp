/*
 * Shows the result of checking the marked tasks' data files: a line with the counts, then a table
 * with rows in the order of the RevisionDeClaves entries. Each checked file gives a row with its
 * overall state, in bold when not apto, and an optional row from mezcla. After these come one row
 * per kept problem with its line number, and a count row when more problems were found than kept.
 * Warnings, tasks without files and files already checked under another key take one row each.
 * Only Cerrar acts.
 */
#include "app/VentanaRevision.h"

#include "updates/Catalogo.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// What the check says of a file as a whole.
QString Estado(const RevisionArchivo &r)
{
    // The checks go in order: not found, found but unreadable (motivo set), then the encoding and
    // the line count.
    if (!r.encontrado)
        return QStringLiteral("no encontrado: %1").arg(r.motivo);
    if (!r.motivo.isEmpty())
        return QStringLiteral("no se pudo leer: %1").arg(r.motivo);
    QString texto = QStringLiteral("%1, %2 líneas").arg(r.codificacion).arg(r.lineas);
    // Example: 120 lines, 3 blank and 2 problems read "…, 120 líneas (3 en blanco, que el cargador
    // salta): 2 problemas"; exactly 1 takes the singular.
    if (r.saltadas > 0)
        texto += QStringLiteral(" (%1 en blanco, que el cargador salta)").arg(r.saltadas);
    if (r.apto())
        return texto + QStringLiteral(": apto");
    return texto + QStringLiteral(": %1 %2").arg(r.totalProblemas()).arg(r.totalProblemas() == 1 ? u"problema"
                                                                                                   : u"problemas");
}

// The task as the tree names it, beside its key.
QString Tarea(const QString &clave)
{
    // The first task with the key gives its titles from RutaDeTitulos; a key no task has shows on
    // its own.
    for (const NodoCatalogo &nodo : Catalogo())
        if (nodo.claveTabla == clave)
            return QStringLiteral("%1 (%2)").arg(RutaDeTitulos(nodo), clave);
    return clave;
}

} // namespace

VentanaRevision::VentanaRevision(const RevisionDeClaves &revision, QWidget *padre) : QDialog(padre)
{
    setWindowTitle(QStringLiteral("Revisión de los archivos de datos"));
    resize(900, 520);

    resumen_ = new QLabel(QStringLiteral("Se revisaron los archivos de las tareas marcadas, sin tocar la base de "
                                         "datos: %1 archivos revisados, %2 con problemas, %3 tareas sin archivos de "
                                         "datos.")
                              .arg(revision.archivos)
                              .arg(revision.noAptos)
                              .arg(revision.sinArchivos),
                          this);
    resumen_->setWordWrap(true);

    tabla_ = new QTableWidget(0, 4, this);
    tabla_->setHorizontalHeaderLabels(
        {QStringLiteral("Tarea (clave)"), QStringLiteral("Archivo"), QStringLiteral("Línea"), QStringLiteral("Resultado")});
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A long path loses its middle, and the whole text shows in a tool tip.
    tabla_->setTextElideMode(Qt::ElideMiddle);
    tabla_->setWordWrap(false);
    tabla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla_->verticalHeader()->hide();
    tabla_->horizontalHeader()->setStretchLastSection(true);
    QFont negrita = tabla_->font();
    negrita.setBold(true);
    const auto fila = [this](const QString &clave, const QString &archivo, qint64 linea, const QString &texto,
                             const QFont *letra) {
        // Each call appends one row at the end, so rows keep the order of the calls.
        const int n = tabla_->rowCount();
        tabla_->insertRow(n);
        // A line of 0 or less leaves the Línea cell empty, as in the summary rows.
        const QStringList celdas{Tarea(clave), archivo, linea > 0 ? QString::number(linea) : QString(), texto};
        for (int i = 0; i < celdas.size(); ++i) {
            auto *celda = new QTableWidgetItem(celdas[i]);
            // Every cell carries its full text as a tool tip, since the table elides and does not
            // wrap.
            celda->setToolTip(celdas[i]);
            // letra is null for every row except the state row of a file that is not apto.
            if (letra)
                celda->setFont(*letra);
            if (i == 2)
                celda->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tabla_->setItem(n, i, celda);
        }
    };
    for (const EntradaRevision &e : revision.entradas) {
        switch (e.tipo) {
        case EntradaRevision::Tipo::Aviso:
            fila(e.clave, {}, 0, QStringLiteral("aviso: %1").arg(e.aviso), nullptr);
            break;
        case EntradaRevision::Tipo::SinArchivos:
            fila(e.clave, {}, 0, QStringLiteral("no lee archivos de datos"), nullptr);
            break;
        case EntradaRevision::Tipo::YaRevisado:
            // The file was already checked under another key, and is not checked again.
            fila(e.clave, e.archivo, 0, QStringLiteral("ya revisado con la clave %1").arg(e.revisadoCon), nullptr);
            break;
        case EntradaRevision::Tipo::Revisado: {
            const RevisionArchivo &r = e.revision;
            fila(e.clave, e.archivo, 0, Estado(r), r.apto() ? nullptr : &negrita);
            if (!r.mezcla.isEmpty())
                fila(e.clave, e.archivo, 0, r.mezcla, nullptr);
            // The check keeps the first problems of each kind; the rest are
            // counted.
            for (const Problema &p : r.problemas)
                fila(e.clave, e.archivo, p.linea, TextoDeProblema(p, e.registro), nullptr);
            // Example: 25 problems with 10 kept adds "… y 15 problemas más".
            if (r.totalProblemas() > r.problemas.size())
                fila(e.clave, e.archivo, 0,
                     QStringLiteral("… y %1 problemas más (se muestran los primeros %2 de cada tipo)")
                         .arg(r.totalProblemas() - r.problemas.size())
                         .arg(RevisionArchivo::kGuardados),
                     nullptr);
            break;
        }
        }
    }
    // Columns first take their contents' width, then Resultado takes what is left.
    tabla_->resizeColumnsToContents();
    tabla_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);

    auto *botones = new QDialogButtonBox(this);
    // Cerrar is the default button, so Enter closes the dialog, as Esc does through the reject
    // role.
    botones->addButton(QStringLiteral("&Cerrar"), QDialogButtonBox::RejectRole)->setDefault(true);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *columna = new QVBoxLayout(this);
    columna->addWidget(resumen_);
    columna->addWidget(tabla_, 1);
    columna->addWidget(botones);
}

} // namespace kelvora
