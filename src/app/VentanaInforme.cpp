#include "app/VentanaInforme.h"

#include "app/PantallaQt.h"
#include "comun/ArchivoEntero.h"
#include "comun/FilasInforme.h"
#include "comun/Cuenta.h"
#include "comun/Pantalla.h"
#include "comun/ResumenDeError.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QTableWidget *Tabla(const QStringList &titulos, QWidget *padre)
{
    auto *tabla = new QTableWidget(0, int(titulos.size()), padre);
    tabla->setHorizontalHeaderLabels(titulos);
    tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla->setSelectionMode(QAbstractItemView::SingleSelection);
    tabla->verticalHeader()->hide();
    tabla->horizontalHeader()->setStretchLastSection(true);
    return tabla;
}

void AgregaFila(QTableWidget *tabla, const QStringList &celdas, const QList<int> &aLaDerecha = {})
{
    const int fila = tabla->rowCount();
    tabla->insertRow(fila);
    for (int i = 0; i < celdas.size(); ++i) {
        auto *celda = new QTableWidgetItem(celdas[i]);
        if (aLaDerecha.contains(i))
            celda->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tabla->setItem(fila, i, celda);
    }
}

// A message over the window whose text can be selected and copied.
void Avisa(QWidget *padre, QMessageBox::Icon icono, const QString &texto)
{
    QMessageBox caja(icono, kTituloAplicacion, texto, QMessageBox::Ok, padre);
    caja.button(QMessageBox::Ok)->setText(QStringLiteral("Aceptar"));
    caja.setTextInteractionFlags(Qt::TextSelectableByMouse);
    AnchoDelTitulo(caja);
    caja.exec();
}

QString Encabezado(const InformeEjecucion &informe, const QString &ruta, const QString &motivo)
{
    int conError = 0, noEjecutadas = 0;
    for (const TareaInforme &t : informe.tareas) {
        conError += t.errores == 0 ? 0 : 1;
        noEjecutadas += t.ejecutada ? 0 : 1;
    }
    QString texto = informe.vistaPrevia
                        ? QStringLiteral("<b>Vista previa</b>: se deshizo todo lo que hizo; la base de datos quedó "
                                         "como estaba.<br>")
                        : QString();
    double espera = 0;
    for (const TareaInforme &t : informe.tareas)
        espera += t.espera;
    texto += QStringLiteral("%1, %2 con errores")
                 .arg(Cuenta(informe.tareas.size(), QStringLiteral("tarea"), QStringLiteral("tareas")))
                 .arg(conError);
    if (noEjecutadas > 0)
        texto += QStringLiteral(", <b>%1</b> (la ejecución terminó antes)")
                     .arg(Cuenta(noEjecutadas, QStringLiteral("no ejecutada"), QStringLiteral("no ejecutadas")));
    texto += QStringLiteral(". Terminó el %1.").arg(informe.fin.toString(u"dd/MM/yyyy 'a las' HH:mm:ss"));
    if (espera >= 0.05)
        texto += QStringLiteral(" Las preguntas esperaron su respuesta %1 s, que no cuentan en Segundos.")
                     .arg(QLocale(QLocale::Spanish).toString(espera, 'f', 1));
    texto += QStringLiteral("<br>");
    texto += motivo.isEmpty() ? QStringLiteral("Informe guardado en %1").arg(ruta.toHtmlEscaped())
                              : QStringLiteral("No se pudo guardar el informe en %1: %2")
                                    .arg(ruta.toHtmlEscaped(), motivo.toHtmlEscaped());
    return texto;
}

} // namespace

VentanaInforme::VentanaInforme(const InformeEjecucion &informe, const QString &ruta, const QString &motivo,
                               QWidget *padre)
    : QDialog(padre), informe_(informe), carpeta_(QFileInfo(ruta).absolutePath())
{
    setWindowTitle(informe.vistaPrevia ? QStringLiteral("Informe de la vista previa (no se escribió nada)")
                                       : QStringLiteral("Informe de la actualización"));
    resize(900, 560);

    encabezado_ = new QLabel(Encabezado(informe, ruta, motivo), this);
    encabezado_->setWordWrap(true);
    encabezado_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    tareas_ = Tabla(TitulosDeInforme(), this);
    const QList<int> numeros{3, 4, 5, 6, 7, 8, 9, 10};
    for (const QStringList &fila : FilasDeInforme(informe))
        AgregaFila(tareas_, fila, numeros);
    QFont negrita = tareas_->font();
    negrita.setBold(true);
    for (int i = 0; i < tareas_->columnCount(); ++i)
        tareas_->item(tareas_->rowCount() - 1, i)->setFont(negrita);
    tareas_->resizeColumnsToContents();
    tareas_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    detalle_ = Tabla({QStringLiteral("Qué"), QStringLiteral("Archivo"), QStringLiteral("Línea"),
                      QStringLiteral("Número"), QStringLiteral("Descripción")},
                     this);
    connect(tareas_, &QTableWidget::currentCellChanged, this, [this](int fila) { muestraDetalle(fila); });

    auto *botones = new QDialogButtonBox(this);
    auto *json = botones->addButton(QStringLiteral("Guardar &JSON…"), QDialogButtonBox::ActionRole);
    auto *csv = botones->addButton(QStringLiteral("Guardar C&SV…"), QDialogButtonBox::ActionRole);
    auto *carpeta = botones->addButton(QStringLiteral("Abrir la ca&rpeta de informes"), QDialogButtonBox::ActionRole);
    auto *cerrar = botones->addButton(QStringLiteral("&Cerrar"), QDialogButtonBox::RejectRole);
    connect(json, &QPushButton::clicked, this, [this] { guardaComo(QStringLiteral("json")); });
    connect(csv, &QPushButton::clicked, this, [this] { guardaComo(QStringLiteral("csv")); });
    connect(carpeta, &QPushButton::clicked, this, [this] { abreCarpeta(); });
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    cerrar->setDefault(true);

    auto *columna = new QVBoxLayout(this);
    columna->addWidget(encabezado_);
    columna->addWidget(tareas_, 3);
    columna->addWidget(new QLabel(QStringLiteral("Omitidas: líneas del archivo no escritas por un error tolerado. "
                                                 "Pasadas: sentencias pasadas por alto. Elija una tarea para ver "
                                                 "sus primeras líneas omitidas y sus errores:"),
                                  this));
    columna->addWidget(detalle_, 2);
    columna->addWidget(botones);
    if (!informe_.tareas.isEmpty())
        tareas_->setCurrentCell(0, 0);
}

void VentanaInforme::muestraDetalle(int fila)
{
    detalle_->setRowCount(0);
    if (fila < 0 || fila >= informe_.tareas.size())
        return;
    const TareaInforme &t = informe_.tareas[fila];
    if (!t.ejecutada) {
        AgregaFila(detalle_, {QStringLiteral("no ejecutada"), {}, {}, {},
                              QStringLiteral("La ejecución terminó antes de llegar a esta tarea.")});
        return;
    }
    qint64 listadas = 0;
    for (const OmisionInforme &o : t.primerasOmisiones) {
        listadas += o.linea > 0 ? 1 : 0;
        AgregaFila(detalle_,
                   {o.linea > 0 ? QStringLiteral("línea omitida") : QStringLiteral("sentencia pasada"), o.archivo,
                    o.linea > 0 ? QString::number(o.linea) : QString(), QString::number(o.numero), o.descripcion},
                   {2, 3});
    }
    if (const qint64 resto = t.lineasOmitidas - listadas; resto > 0)
        AgregaFila(detalle_, {QStringLiteral("líneas omitidas"), {}, {}, {},
                              QStringLiteral("%1 líneas omitidas más (se guardan contadas, no listadas)").arg(resto)});
    for (auto i = t.otrasOmisiones.constBegin(); i != t.otrasOmisiones.constEnd(); ++i)
        AgregaFila(detalle_, {QStringLiteral("omisiones"), {}, {}, QString::number(i.key()),
                              QStringLiteral("%1 más con este número, tras las primeras %2 (contadas, no listadas)")
                                  .arg(i.value())
                                  .arg(InformeEjecucion::kPrimeros)},
                   {3});
    for (const ErrorInforme &e : t.primerosErrores) {
        AgregaFila(detalle_,
                   {QStringLiteral("error"), e.archivo, e.linea > 0 ? QString::number(e.linea) : QString(),
                    QString::number(e.numero), ResumenDeError(e.numero, e.descripcion, {})},
                   {2, 3});
        detalle_->item(detalle_->rowCount() - 1, 4)->setToolTip(e.descripcion);
    }
    for (auto i = t.otrosErrores.constBegin(); i != t.otrosErrores.constEnd(); ++i)
        AgregaFila(detalle_, {QStringLiteral("errores"), {}, {}, QString::number(i.key()),
                              QStringLiteral("%1 más con este número, tras los primeros %2 (contados, no listados)")
                                  .arg(i.value())
                                  .arg(InformeEjecucion::kPrimeros)},
                   {3});
    for (const QString &aviso : t.avisos)
        AgregaFila(detalle_, {QStringLiteral("aviso"), {}, {}, {}, aviso});
    detalle_->resizeColumnsToContents();
    detalle_->horizontalHeader()->setStretchLastSection(true);
}

bool VentanaInforme::guardaJson(const QString &ruta, QString &motivo)
{
    return EscribeInforme(informe_, ruta, motivo);
}

bool VentanaInforme::guardaCsv(const QString &ruta, QString &motivo)
{
    if (!EscribeCsvDeInforme(informe_, ruta, motivo))
        return false;
    const QString problemas = RutaDeProblemas(ruta);
    motivo = GuardaArchivo(problemas, CsvDeProblemas(informe_), ModoArchivo::Privado);
    return motivo.isEmpty();
}

QString VentanaInforme::RutaDeProblemas(const QString &ruta)
{
    const QFileInfo archivo(ruta);
    return archivo.dir().filePath(archivo.completeBaseName() + QStringLiteral("-problemas.csv"));
}

// Without a desktop opener (xdg-open) the folder cannot be shown: its path
// is, in a text that can be copied.
void VentanaInforme::abreCarpeta()
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(carpeta_)))
        return;
    Avisa(this, QMessageBox::Information,
          QStringLiteral("No se pudo abrir la carpeta con el explorador de archivos (el paquete xdg-utils lo "
                         "permite). Los informes están en:\n%1")
              .arg(QDir::toNativeSeparators(carpeta_)));
}

void VentanaInforme::guardaComo(const QString &tipo)
{
    const QString nombre = QStringLiteral("informe-%1.%2").arg(informe_.fin.toString(u"yyyyMMdd-HHmmss"), tipo);
    const QString ruta = QFileDialog::getSaveFileName(
        this, QStringLiteral("Guardar el informe"), QDir(QDir::homePath()).filePath(nombre),
        tipo == u"json" ? QStringLiteral("Informe JSON (*.json)") : QStringLiteral("Hoja de cálculo CSV (*.csv)"));
    if (ruta.isEmpty())
        return;
    QString motivo;
    if (tipo == u"json" ? guardaJson(ruta, motivo) : guardaCsv(ruta, motivo))
        Avisa(this, QMessageBox::Information,
              tipo == u"json" ? QStringLiteral("El informe se guardó en:\n%1").arg(QDir::toNativeSeparators(ruta))
                              : QStringLiteral("El informe se guardó en:\n%1\ny sus problemas en:\n%2")
                                    .arg(QDir::toNativeSeparators(ruta),
                                         QDir::toNativeSeparators(RutaDeProblemas(ruta))));
    else
        Avisa(this, QMessageBox::Warning, QStringLiteral("No se pudo guardar el informe en %1: %2").arg(ruta, motivo));
}

} // namespace kelvora
