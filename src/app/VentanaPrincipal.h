#pragma once

#include <QList>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvora {

struct Contexto;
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
    // A click on a node: marks or unmarks a task, opens or closes a folder.
    void pulsaNodo(QTreeWidgetItem *nodo);
    // The state picture of the node at an index (1 to 65).
    int estado(int indice) const;

    QTreeWidget *trvOpciones() const { return arbol_; }
    QPushButton *btnAceptar() const { return aceptar_; }
    QPushButton *btnCancelar() const { return cancelar_; }
    QProgressBar *proValida() const { return barra_; }
    QLabel *lblProceso() const { return proceso_; }
    QLabel *lblRegs() const { return registros_; }
    QFrame *frmProgreso() const { return progreso_; }

protected:
    void closeEvent(QCloseEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    void fijaEstado(QTreeWidgetItem *nodo, int estado);
    void colocaProgreso();
    void IniciaInforme();
    void EscribeInformeDeEjecucion(int codigoSalida);

    Contexto &ctx_;
    Terminacion &fin_;
    QFrame *textos_ = nullptr;
    QFrame *botones_ = nullptr;
    QTreeWidget *arbol_ = nullptr;
    QPushButton *aceptar_ = nullptr;
    QPushButton *cancelar_ = nullptr;
    QFrame *progreso_ = nullptr;
    QFrame *sombra_ = nullptr;
    QProgressBar *barra_ = nullptr;
    QLabel *proceso_ = nullptr;
    QLabel *registros_ = nullptr;
    QList<QTreeWidgetItem *> nodos_; // by index - 1
};

} // namespace kelvora
