/*
 * Builds the main window: a tree of the catalogue's folders and tasks, a column of buttons, and a
 * progress panel laid over the tree's frame. Each tree node keeps its state (task marked or
 * unmarked, folder closed or open) in a data role, with a picture that matches it. Aceptar and
 * Vista previa both go through ejecuta, which takes the marked tasks, disables the controls, runs
 * the tasks with EnSegundoPlano, then writes the run's report and rebuilds the tree. A close
 * request during a run sets preguntando_ under pausa_ and asks the user. The run's thread calls
 * pausaSiPregunta at each step and waits on reanuda_ until the answer sets detener_.
 */
#include "app/VentanaPrincipal.h"

#include "app/BloqueoDeEntrada.h"
#include "app/Imagenes.h"
#include "app/LogoFabricante.h"
#include "app/SegundoPlano.h"
#include "app/Terminacion.h"
#include "app/VentanaAyuda.h"
#include "app/VentanaHistorial.h"
#include "app/VentanaInforme.h"
#include "app/VentanaRevision.h"
#include "comun/Contexto.h"
#include "comun/FinPrograma.h"
#include "comun/Historial.h"
#include "inicio/Arranque.h"
#include "updates/BloqueoEjecucion.h"
#include "updates/Catalogo.h"
#include "updates/ControlEjecucion.h"
#include "updates/RevisionClaves.h"
#include "updates/VistaPrevia.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace kelvora {

namespace {

// The node states kept under kRolEstado. ImagenDeEstado turns each into its picture, and pulsaNodo
// switches tasks between kSinMarcar and kMarcada and folders between kCarpetaCerrada and
// kCarpetaAbierta.
constexpr int kMarcada = 1;
constexpr int kCarpetaCerrada = 2;
constexpr int kCarpetaAbierta = 3;
constexpr int kSinMarcar = 4;
// A role of its own above Qt::UserRole, which holds the node's catalogue key, so the state never
// overwrites the key that IniciarControl matches parents against.
constexpr int kRolEstado = Qt::UserRole + 1;

// muestraProgreso puts one legend or the other on the panel, so a preview run reads differently
// from a real one.
const QString kLeyenda = QStringLiteral("Progresión de la Actualización");
const QString kLeyendaVistaPrevia = QStringLiteral("Vista previa: la base de datos quedará como estaba");

// A label that wraps, so the long notes fit the width of the tree's column.
QLabel *Nota(const QString &texto, QWidget *padre)
{
    auto *nota = new QLabel(texto, padre);
    nota->setWordWrap(true);
    return nota;
}

} // namespace

VentanaPrincipal::VentanaPrincipal(Contexto &ctx, Terminacion &fin) : ctx_(ctx), fin_(fin)
{
    setWindowTitle(QStringLiteral("Actualizacion  Base de Datos"));
    setWindowIcon(QIcon(LogoAplicacion(64)));
    resize(820, 600);

    textos_ = new QFrame(this);
    textos_->setFrameShape(QFrame::StyledPanel);
    auto *titulo = new QLabel(QStringLiteral("Sistema de Actualización de Bases de Datos de Quorvale."), textos_);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    negrita.setPointSizeF(negrita.pointSizeF() * 1.2);
    titulo->setFont(negrita);
    arbol_ = new QTreeWidget(textos_);
    arbol_->setHeaderHidden(true);
    // Folders open and close through pulsaNodo on a single click, not on a double click.
    arbol_->setExpandsOnDoubleClick(false);
    connect(arbol_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *nodo) { pulsaNodo(nodo); });
    // The arrow beside a folder and the keys (Right, Left, + and -) open and
    // close it as a click does: its picture follows.
    connect(arbol_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *nodo) { fijaEstado(nodo, kCarpetaAbierta); });
    connect(arbol_, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *nodo) { fijaEstado(nodo, kCarpetaCerrada); });
    // The filter catches Space on the tree; see eventFilter.
    arbol_->installEventFilter(this);
    auto *columnaTextos = new QVBoxLayout(textos_);
    columnaTextos->addWidget(titulo);
    columnaTextos->addWidget(Nota(
        QStringLiteral("Si Usted es Personal Del área de Desarrollo, Pulse su combinación de teclas asignadas, "
                       "para poder acceder a la Customización de tablas y parámetros a actualizar en la Base de "
                       "Datos  pre seleccionada. Cuando Finalice su tarea, Vualva a encapsular el código, y "
                       "exportelo hacia el Usuario Final."),
        textos_));
    columnaTextos->addWidget(arbol_, 1);
    columnaTextos->addWidget(Nota(QStringLiteral("Si Usted es Personal Del área de Desarrollo No Olvide encapsular "
                                                 "el código, antes de enviarlo hacia el Usuario Final."),
                                  textos_));

    botones_ = new QFrame(this);
    botones_->setFrameShape(QFrame::StyledPanel);
    aceptar_ = new QPushButton(QStringLiteral("&Aceptar"), botones_);
    vistaPrevia_ = new QPushButton(QStringLiteral("&Vista previa"), botones_);
    vistaPrevia_->setToolTip(QStringLiteral("Ejecuta las tareas marcadas como Aceptar y deja la base de datos como "
                                            "estaba; al final muestra lo que habría hecho."));
    revisar_ = new QPushButton(QStringLiteral("&Revisar archivos"), botones_);
    revisar_->setToolTip(QStringLiteral("Revisa los archivos de datos de las tareas marcadas sin abrir la base de "
                                        "datos."));
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar"), botones_);
    historial_ = new QPushButton(QStringLiteral("&Historial"), botones_);
    historial_->setToolTip(QStringLiteral("Los informes de las ejecuciones anteriores"));
    ayuda_ = new QPushButton(QStringLiteral("? A&yuda"), botones_);
    ayuda_->setToolTip(QStringLiteral("Qué hace el programa y cómo se usa (F1)"));
    auto *logo = new QLabel(botones_);
    logo->setPixmap(LogoAplicacion(96));
    logo->setAlignment(Qt::AlignCenter);
    auto *columnaBotones = new QVBoxLayout(botones_);
    columnaBotones->addWidget(aceptar_);
    columnaBotones->addWidget(vistaPrevia_);
    columnaBotones->addWidget(revisar_);
    columnaBotones->addWidget(cancelar_);
    columnaBotones->addSpacing(12);
    columnaBotones->addWidget(historial_);
    columnaBotones->addWidget(ayuda_);
    columnaBotones->addStretch();
    columnaBotones->addWidget(logo);
    // Enter presses the focused button, as Space does.
    for (QPushButton *boton : {aceptar_, vistaPrevia_, revisar_, cancelar_, historial_, ayuda_})
        boton->setAutoDefault(true);
    connect(aceptar_, &QPushButton::clicked, this, [this] { aceptar(); });
    connect(vistaPrevia_, &QPushButton::clicked, this, [this] { vistaPrevia(); });
    connect(revisar_, &QPushButton::clicked, this, [this] { revisaArchivos(); });
    connect(cancelar_, &QPushButton::clicked, this, [this] { pideCierre(); });
    connect(ayuda_, &QPushButton::clicked, this, [this] { muestraAyuda(); });
    connect(historial_, &QPushButton::clicked, this, [this] { muestraHistorial(); });
    // F1 works anywhere in the window, not only when the Ayuda button has focus.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, [this] { muestraAyuda(); });

    auto *fila = new QHBoxLayout;
    fila->addWidget(textos_, 1);
    fila->addWidget(botones_);
    auto *columna = new QVBoxLayout(this);
    columna->addLayout(fila, 1);
    columna->addWidget(new LogoFabricante(this));

    // The progress panel over the middle of the tree, with its shadow.
    sombra_ = new QFrame(this);
    // The shadow is a black frame made before the panel, so as a sibling created earlier it paints
    // beneath it; colocaProgreso offsets it by 6 pixels.
    sombra_->setStyleSheet(QStringLiteral("background: black;"));
    progreso_ = new QFrame(this);
    progreso_->setFrameShape(QFrame::Panel);
    progreso_->setFrameShadow(QFrame::Raised);
    progreso_->setAutoFillBackground(true);
    leyenda_ = new QLabel(kLeyenda, progreso_);
    leyenda_->setFont(negrita);
    barra_ = new QProgressBar(progreso_);
    barra_->setRange(0, 1000);
    barra_->setTextVisible(false);
    proceso_ = new QLabel(progreso_);
    proceso_->setAlignment(Qt::AlignCenter);
    registros_ = new QLabel(QStringLiteral("000000000"), progreso_);
    registros_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *columnaProgreso = new QVBoxLayout(progreso_);
    columnaProgreso->addWidget(leyenda_);
    columnaProgreso->addWidget(barra_);
    columnaProgreso->addWidget(proceso_);
    columnaProgreso->addWidget(registros_);
    // Both stay hidden until a run holds its lock and muestraProgreso shows them.
    progreso_->hide();
    sombra_->hide();
}

// The panel is 150 pixels high and at most 460 wide, always at least 80 narrower than the window,
// centred on the tree's frame. Example: at 820 wide it is 460; at 500 wide it is 420. textos_,
// progreso_ and sombra_ share this window as parent, so their geometries are in the same
// coordinates.
void VentanaPrincipal::colocaProgreso()
{
    const QSize tamano(qMin(460, width() - 80), 150);
    const QPoint centro = textos_->geometry().center();
    progreso_->setGeometry(QRect(centro - QPoint(tamano.width() / 2, tamano.height() / 2), tamano));
    sombra_->setGeometry(progreso_->geometry().translated(6, 6));
}

// progreso_ and sombra_ are in no layout, so each resize must place them again.
void VentanaPrincipal::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    colocaProgreso();
}

// The only place a node's state changes, which keeps its data and its picture in step.
void VentanaPrincipal::fijaEstado(QTreeWidgetItem *nodo, int estado)
{
    nodo->setData(0, kRolEstado, estado);
    nodo->setIcon(0, ImagenDeEstado(estado));
}

// Indexes count from 1, and nodos_.value returns null outside the list, so index 0 or one past the
// last node gives 0 and not a crash. Example: index 1 reads nodos_[0].
int VentanaPrincipal::estado(int indice) const
{
    return nodos_.value(indice - 1) ? nodos_[indice - 1]->data(0, kRolEstado).toInt() : 0;
}

void VentanaPrincipal::IniciarControl()
{
    // Both lists are cleared together, because estado reads nodos_ by position and old items would
    // not match the new tree.
    arbol_->clear();
    nodos_.clear();
    // When each task last ran without an error, from the saved reports.
    const QHash<QString, QDateTime> ultimaBuena = LeeHistorial().ultimaBuena;
    for (const NodoCatalogo &nodo : Catalogo()) {
        // A node's parent is searched only among nodes already added, so a parent must come before
        // its children in Catalogo. When several match, the last one wins; with no match, or an
        // empty padre, the node goes at the top level.
        QTreeWidgetItem *padre = nullptr;
        for (QTreeWidgetItem *candidato : std::as_const(nodos_))
            if (!nodo.padre.isEmpty() && candidato->data(0, Qt::UserRole).toString() == nodo.padre)
                padre = candidato;
        auto *item = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(arbol_);
        item->setText(0, nodo.titulo);
        item->setData(0, Qt::UserRole, nodo.clave);
        fijaEstado(item, nodo.esTarea() ? kSinMarcar : kCarpetaCerrada);
        // Only tasks get a tool tip; the text quoted as 'a las' in the format is printed as it is.
        if (nodo.esTarea())
            item->setToolTip(0, ultimaBuena.contains(nodo.claveTabla)
                                    ? QStringLiteral("%1: última ejecución sin errores el %2")
                                          .arg(nodo.claveTabla,
                                               ultimaBuena[nodo.claveTabla].toString(u"dd/MM/yyyy 'a las' HH:mm"))
                                    : QStringLiteral("%1: sin ejecuciones sin errores en los informes guardados")
                                          .arg(nodo.claveTabla));
        // nodos_ follows catalogue order, so estado(nodo.indice) relies on each indice being the
        // node's position in Catalogo plus one.
        nodos_ << item;
    }
    RefrescaBotones();
}

// repaint paints at once, where update would wait for the event loop.
void VentanaPrincipal::RefrescaBotones()
{
    for (QWidget *control : {static_cast<QWidget *>(botones_), static_cast<QWidget *>(textos_),
                             static_cast<QWidget *>(progreso_), static_cast<QWidget *>(sombra_),
                             static_cast<QWidget *>(aceptar_), static_cast<QWidget *>(cancelar_)})
        control->repaint();
}

void VentanaPrincipal::pulsaNodo(QTreeWidgetItem *nodo)
{
    // currentItem may be null when Space is pressed on an empty tree.
    if (!nodo)
        return;
    // Making the node current lets a later Space act on the node just clicked.
    arbol_->setCurrentItem(nodo);
    switch (nodo->data(0, kRolEstado).toInt()) {
    case kMarcada:
        fijaEstado(nodo, kSinMarcar);
        break;
    case kCarpetaCerrada:
        fijaEstado(nodo, kCarpetaAbierta);
        // setExpanded emits itemExpanded, which sets the same state again, harmlessly. A node
        // whose state is none of the four is left as it is.
        nodo->setExpanded(true);
        break;
    case kCarpetaAbierta:
        fijaEstado(nodo, kCarpetaCerrada);
        nodo->setExpanded(false);
        break;
    case kSinMarcar:
        fijaEstado(nodo, kMarcada);
        break;
    }
}

// Space on the tree acts on the current node as a click does.
bool VentanaPrincipal::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == arbol_ && evento->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Space) {
        pulsaNodo(arbol_->currentItem());
        // Returning true consumes the key, so the tree's own handling of Space does not act too.
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void VentanaPrincipal::Registra(const QString &strTabla)
{
    // The qualifier reaches the free function, which this member of the same name would otherwise
    // hide.
    kelvora::Registra(ctx_, strTabla);
}

void VentanaPrincipal::aceptar()
{
    ejecuta(false);
}

void VentanaPrincipal::vistaPrevia()
{
    ejecuta(true);
}

QList<NodoCatalogo> VentanaPrincipal::marcadas() const
{
    QList<NodoCatalogo> tareas;
    // Only tasks count, in catalogue order; a folder's state plays no part.
    for (const NodoCatalogo &nodo : Catalogo())
        if (nodo.esTarea() && estado(nodo.indice) == kMarcada)
            tareas << nodo;
    return tareas;
}

// Aceptar and Vista previa: the same run, the second on a private copy of
// the database or inside a transaction undone at the end. The run works on a
// thread of its own, so the window paints and answers whatever a statement
// makes it wait; close requests during the run ask whether it stops after
// the task in course.
void VentanaPrincipal::ejecuta(bool conVistaPrevia)
{
    try {
        if (conVistaPrevia) {
            // A database that cannot be previewed is refused before anything is locked or
            // disabled.
            const QString rechazo = RechazoDeVistaPrevia(ctx_.cnnBD->motor(), ctx_.cnnBD->nombreDbms());
            if (!rechazo.isEmpty()) {
                ctx_.pantalla.mensaje(rechazo, kTituloAplicacion, Icono::Exclamacion, Botones::Aceptar);
                return;
            }
        }
        // The identity comes from the executable's base name and is what TomaBloqueoEjecucion
        // locks with.
        const QString copia = IdentidadDeLaCopia(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
        // The task list is taken before the run, so marks changed later cannot alter it.
        const QList<NodoCatalogo> tareas = marcadas();
        const BloqueoDeEntrada bloqueo(this, {cancelar_});
        ejecutando_ = true;
        // The stop flags are reset, so the answer from an earlier run does not carry over.
        detener_ = false;
        detencionAnunciada_ = false;
        habilitaControles(false);
        // The guard restores the controls on every exit, also when FinPrograma is thrown; the
        // normal path does it again at once, so they are enabled before the report shows.
        const auto alSalir = qScopeGuard([this] {
            ejecutando_ = false;
            habilitaControles(true);
        });
        ctx_.pantalla.fijaPuntero(Puntero::Ocupado);
        // nullopt when the lock was refused or the preview could not start; then no report is
        // written. Otherwise it holds the tasks that ended with an error, and is empty when none
        // did.
        const std::optional<QList<NodoCatalogo>> conError =
            EnSegundoPlano([&]() -> std::optional<QList<NodoCatalogo>> {
                // One run per database: refused, with a message, while another copy runs.
                const auto ejecucion = TomaBloqueoEjecucion(ctx_, copia);
                if (!ejecucion)
                    return std::nullopt;
                // vista lives until the lambda returns, so it spans the whole of EjecutaTareas.
                std::unique_ptr<VistaPrevia> vista;
                if (conVistaPrevia) {
                    try {
                        vista = std::make_unique<VistaPrevia>(ctx_);
                    } catch (const Error &e) {
                        ctx_.pantalla.mensaje(
                            QStringLiteral("La vista previa no se puede hacer: %1. No se ejecutó ninguna tarea.")
                                .arg(e.descripcion()),
                            kTituloAplicacion, Icono::Exclamacion, Botones::Aceptar);
                        return std::nullopt;
                    }
                }
                // Widgets are touched only on the window's thread, and the panel shows only once
                // the lock and the preview are in place.
                EnLaVentana([&] { muestraProgreso(conVistaPrevia); });
                // Called at each step: it may wait for the stop question, then tells EjecutaTareas
                // whether to stop.
                return EjecutaTareas(ctx_, tareas, [this] {
                    pausaSiPregunta();
                    return detener_.load();
                });
            });
        ejecutando_ = false;
        habilitaControles(true);
        progreso_->hide();
        sombra_->hide();
        ctx_.pantalla.fijaPuntero(Puntero::Normal);
        if (!conError)
            return;
        RefrescaBotones();
        // Exit code 0 when no task failed, 1 otherwise.
        EscribeInformeDeEjecucion(conError->isEmpty() ? 0 : 1);
        InformaFinDeEjecucion(ctx_, *conError);
        // informe_ is null when no task ran, because IniciaInforme deleted the previous report
        // window and EscribeInformeDeEjecucion made no new one.
        if (informe_)
            informe_->show();
        // The rebuild clears every mark and refreshes the tool tips from the report just saved.
        IniciarControl();
    } catch (const FinPrograma &fin) {
        EscribeInformeDeEjecucion(fin.codigoSalida());
        fin_.ahora(fin.codigoSalida());
    }
}

// The progress panel over the catalogue, and the run's report started, once
// the run holds its lock.
void VentanaPrincipal::muestraProgreso(bool conVistaPrevia)
{
    leyenda_->setText(conVistaPrevia ? kLeyendaVistaPrevia : kLeyenda);
    sombra_->show();
    progreso_->show();
    progreso_->raise();
    IniciaInforme(conVistaPrevia);
}

void VentanaPrincipal::pausaSiPregunta()
{
    std::unique_lock<std::mutex> cerrojo(pausa_);
    // The predicate guards against spurious wake-ups; the thread stays here while the question is
    // on screen.
    reanuda_.wait(cerrojo, [this] { return !preguntando_; });
    // The notice is posted once per run, and only after a yes.
    if (!detener_ || detencionAnunciada_)
        return;
    detencionAnunciada_ = true;
    // The lock is released before posting, so pideCierre on the window's thread is never held up
    // by it.
    cerrojo.unlock();
    ctx_.pantalla.fijaProceso(QStringLiteral("La actualización se detendrá al terminar esta tarea . . ."));
}

void VentanaPrincipal::muestraHistorial()
{
    // Deleting null is a no-op, and the QPointer is null once the window closed itself. Each press
    // rebuilds the window from freshly read history.
    delete ventanaHistorial_;
    ventanaHistorial_ = new VentanaHistorial(LeeHistorial(), this);
    // Qt::Window makes the child its own top-level window while the main window still owns it;
    // WA_DeleteOnClose frees it on close, which nulls the QPointer.
    ventanaHistorial_->setWindowFlag(Qt::Window);
    ventanaHistorial_->setAttribute(Qt::WA_DeleteOnClose);
    ventanaHistorial_->show();
}

void VentanaPrincipal::muestraAyuda()
{
    // The help window is built once and reused while open; raise and activateWindow bring it to
    // the front.
    if (!ventanaAyuda_) {
        ventanaAyuda_ = new VentanaAyuda(this);
        ventanaAyuda_->setWindowFlag(Qt::Window);
        ventanaAyuda_->setAttribute(Qt::WA_DeleteOnClose);
    }
    ventanaAyuda_->show();
    ventanaAyuda_->raise();
    ventanaAyuda_->activateWindow();
}

// During a run only Cancelar (the stop question) stays usable.
void VentanaPrincipal::habilitaControles(bool habilitados)
{
    // cancelar_ is left out of this list.
    for (QWidget *control : {static_cast<QWidget *>(arbol_), static_cast<QWidget *>(aceptar_),
                             static_cast<QWidget *>(vistaPrevia_), static_cast<QWidget *>(revisar_),
                             static_cast<QWidget *>(historial_), static_cast<QWidget *>(ayuda_)})
        control->setEnabled(habilitados);
}

void VentanaPrincipal::pideCierre()
{
    if (!ejecutando_) {
        // Outside a run the program ends at once, with the code for the user's request.
        fin_.ahora(FinPrograma::kPorUsuario);
        return;
    }
    {
        const std::lock_guard<std::mutex> cerrojo(pausa_);
        // A request while the question is already on screen, or after the run was told to stop,
        // asks nothing more.
        if (detener_ || preguntando_)
            return;
        preguntando_ = true;
    }
    // The run waits at its next step until the question is answered.
    const bool detener = ctx_.pantalla.mensaje(QStringLiteral("¿Detener la actualización cuando termine la tarea en "
                                                              "curso?\nLa actualización queda en pausa hasta que "
                                                              "responda."),
                                               kTituloAplicacion, Icono::Pregunta, Botones::SiNo)
                         == Respuesta::Si;
    {
        const std::lock_guard<std::mutex> cerrojo(pausa_);
        preguntando_ = false;
        // A no sets detener_ back to false, and the run goes on.
        detener_ = detener;
    }
    // Wakes the run's thread whatever the answer.
    reanuda_.notify_all();
}

void VentanaPrincipal::revisaArchivos()
{
    QStringList claves;
    for (const NodoCatalogo &tarea : marcadas())
        claves << tarea.claveTabla;
    // With nothing marked there is nothing to check.
    if (claves.isEmpty()) {
        ctx_.pantalla.mensaje(QStringLiteral("Marque las tareas cuyos archivos de datos desea revisar."),
                              kTituloAplicacion, Icono::Informacion, Botones::Aceptar);
        return;
    }
    ctx_.pantalla.fijaPuntero(Puntero::Ocupado);
    // The check runs on the window's thread, under the busy pointer.
    const RevisionDeClaves revision = RevisaLasClaves(ctx_.strRutaAplicacion, claves);
    ctx_.pantalla.fijaPuntero(Puntero::Normal);
    // The previous check window, if still open, is replaced by one for this check.
    delete revision_;
    revision_ = new VentanaRevision(revision, this);
    revision_->setWindowFlag(Qt::Window);
    revision_->setAttribute(Qt::WA_DeleteOnClose);
    revision_->show();
}

// The run's report starts with the run.
void VentanaPrincipal::IniciaInforme(bool conVistaPrevia)
{
    // The last report window goes, so informe_ only ever shows the run that is starting.
    delete informe_;
    InformeEjecucion &informe = ctx_.informe;
    informe.tareas.clear();
    informe.vistaPrevia = conVistaPrevia;
    informe.inicio = QDateTime::currentDateTime();
    informe.origenDatos = ctx_.strNombreBD;
    // motor stays empty when the connection is not open.
    informe.motor = ctx_.cnnBD->abierta() ? ctx_.cnnBD->nombreDbms() : QString();
}

// The report of the run, as the command line writes it, in the user's data
// folder; its path goes to the program's log, and the report window that
// shows it is made ready. A run that ran no task leaves none.
void VentanaPrincipal::EscribeInformeDeEjecucion(int codigoSalida)
{
    InformeEjecucion &informe = ctx_.informe;
    // A run that ran no task writes no report and builds no report window.
    if (informe.tareas.isEmpty())
        return;
    informe.fin = QDateTime::currentDateTime();
    informe.codigoSalida = codigoSalida;
    // The path comes from the run's end time.
    const QString ruta = RutaInformeDeEscritorio(informe.fin);
    QString motivo;
    const QString linea = EscribeInforme(informe, ruta, motivo)
                              ? QStringLiteral("Informe de la ejecución: %1").arg(ruta)
                              : QStringLiteral("No se pudo escribir el informe de la ejecución %1: %2").arg(ruta, motivo);
    // aviso may be unset, and then the line goes nowhere.
    if (ctx_.aviso)
        ctx_.aviso(linea);
    // The window is built here but not shown: ejecuta shows it after InformaFinDeEjecucion, and a
    // run ended by FinPrograma never shows it. motivo stays empty when the write succeeded.
    informe_ = new VentanaInforme(informe, ruta, motivo, this);
    informe_->setWindowFlag(Qt::Window);
    informe_->setAttribute(Qt::WA_DeleteOnClose);
}

void VentanaPrincipal::closeEvent(QCloseEvent *evento)
{
    // The window never closes itself: pideCierre either ends the program through fin_ or asks
    // about stopping the run.
    evento->ignore();
    pideCierre();
}

} // namespace kelvora
