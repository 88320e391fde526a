#pragma once

#include <QWidget>

namespace kelvora {

struct Contexto;
class Terminacion;

// The progress and import window, for callers outside the program's own
// flow: open the connection, run one table key, choose a file to import.
// The routines it runs report on the main window's progress panel.
class FrmKelvora : public QWidget {
public:
    FrmKelvora(Contexto &ctx, Terminacion &fin, QWidget *padre = nullptr);

    bool ConectaDB(const QString &strUsuarioSQL, const QString &strClaveSQL);
    void Registra(const QString &strTabla);
    // The full name of the chosen file, or empty when the user cancelled.
    QString SeleccionaArchivoImportar(const QString &Aplicacion, const QString &TipoArchivo);

    // The file types offered, as the Open-file dialog lists them; the second
    // is selected at first.
    static QStringList TiposDeArchivo(const QString &Aplicacion, const QString &TipoArchivo);

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    Contexto &ctx_;
    Terminacion &fin_;
};

} // namespace kelvora
