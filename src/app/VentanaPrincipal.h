#pragma once

#include "app/VentanaAyuda.h"
#include "app/VentanaHistorial.h"
#include "app/VentanaInforme.h"
#include "app/VentanaRevision.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <mutex>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvora {

struct Contexto;
struct NodoCatalogo;
class Terminacion;

// The main window frmListaOpciones: the update catalogue trvOpciones, the
// buttons, and the progress panel frmProgreso that every routine writes to.
class VentanaPrincipal : public QWidget {
public:
    VentanaPrincipal(Contexto &ctx, Terminacion &fin);

    // Rebuilds the catalogue: every task unmarked, every folder closed.
    void IniciarControl();
    void RefrescaBotones();
    // Runs one table key; an error that gets out of the dispatcher goes to
    // ManejaError and the run goes on.
    void Registra(const QString &strTabla);

    // Aceptar: runs the marked tasks in catalogue order.
    void aceptar();
    // Vista previa: runs them as Aceptar does, with the database left as it was.
    void vistaPrevia();
    // Revisar archivos: checks the data files of the marked tasks without the
    // database and shows what it found.
    void revisaArchivos();
    // A close request (the window closed, Alt+F4, Cancelar): outside a run
    // the program ends at once; during one, the user is asked whether the
    // run stops once the task in course ends.
    void pideCierre();
    // Ayuda and F1: the help window.
    void muestraAyuda();
    // Historial: the saved reports of the runs.
    void muestraHistorial();
    // A click on a node, or Space on the current one: marks or unmarks a
    // task, opens or closes a folder.
    void pulsaNodo(QTreeWidgetItem *nodo);
    // The state picture of the node at an index (1 to 65).
    int estado(int indice) const;

    QTreeWidget *trvOpciones() const { return arbol_; }
    QPushButton *btnAceptar() const { return aceptar_; }
    QPushButton *btnCancelar() const { return cancelar_; }
    QPushButton *btnVistaPrevia() const { return vistaPrevia_; }
    QPushButton *btnRevisar() const { return revisar_; }
    QPushButton *btnAyuda() const { return ayuda_; }
    QPushButton *btnHistorial() const { return historial_; }
    VentanaHistorial *ventanaHistorial() const { return ventanaHistorial_; }
    VentanaAyuda *ventanaAyuda() const { return ventanaAyuda_; }
    QLabel *lblLeyenda() const { return leyenda_; }
    // The windows of the last run's report and of the last check, while open.
    VentanaInforme *ventanaInforme() const { return informe_; }
    VentanaRevision *ventanaRevision() const { return revision_; }
    bool ejecutando() const { return ejecutando_; }
    // Called from the run's thread at each step: waits while the stop
    // question is on screen, and once the answer was yes puts that on the
    // progress panel.
    void pausaSiPregunta();
    QProgressBar *proValida() const { return barra_; }
    QLabel *lblProceso() const { return proceso_; }
    QLabel *lblRegs() const { return registros_; }
    QFrame *frmProgreso() const { return progreso_; }

protected:
    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    void fijaEstado(QTreeWidgetItem *nodo, int estado);
    void habilitaControles(bool habilitados);
    void colocaProgreso();
    void ejecuta(bool conVistaPrevia);
    void muestraProgreso(bool conVistaPrevia);
    QList<NodoCatalogo> marcadas() const;
    void IniciaInforme(bool conVistaPrevia);
    void EscribeInformeDeEjecucion(int codigoSalida);

    Contexto &ctx_;
    Terminacion &fin_;
    QFrame *textos_ = nullptr;
    QFrame *botones_ = nullptr;
    QTreeWidget *arbol_ = nullptr;
    QPushButton *aceptar_ = nullptr;
    QPushButton *cancelar_ = nullptr;
    QPushButton *vistaPrevia_ = nullptr;
    QPushButton *revisar_ = nullptr;
    QPushButton *ayuda_ = nullptr;
    QPushButton *historial_ = nullptr;
    QPointer<VentanaHistorial> ventanaHistorial_;
    QPointer<VentanaAyuda> ventanaAyuda_;
    QLabel *leyenda_ = nullptr;
    QPointer<VentanaInforme> informe_;
    QPointer<VentanaRevision> revision_;
    bool ejecutando_ = false;
    // The stop question, asked on the window's thread, holds the run's
    // thread at its next step until it is answered.
    std::mutex pausa_;
    std::condition_variable reanuda_;
    std::atomic<bool> detener_ = false; // the user asked the run to stop after the task in course
    bool preguntando_ = false;          // the stop question is on screen
    bool detencionAnunciada_ = false;   // the panel says the run will stop
    QFrame *progreso_ = nullptr;
    QFrame *sombra_ = nullptr;
    QProgressBar *barra_ = nullptr;
    QLabel *proceso_ = nullptr;
    QLabel *registros_ = nullptr;
    QList<QTreeWidgetItem *> nodos_; // by index - 1
};

} // namespace kelvora
