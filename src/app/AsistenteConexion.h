#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelvora {

struct Contexto;

// The connection assistant: shown at start-up when the settings are missing
// or name a data source that does not open. The user picks a data source
// that unixODBC knows, or creates a new SQLite database (a user data source
// with the family schema and a first program user), gives the installation's
// municipality code, tests the connection and saves the settings into the
// first place where they can be written.
class AsistenteConexion : public QDialog {
public:
    explicit AsistenteConexion(Contexto &ctx, QWidget *padre = nullptr);

    QRadioButton *opcionExistente() const { return existente_; }
    QRadioButton *opcionNueva() const { return nueva_; }
    QComboBox *origenes() const { return origenes_; }
    QLineEdit *archivoNuevo() const { return archivo_; }
    QLineEdit *nombreNuevo() const { return nombre_; }
    QLineEdit *usuarioNuevo() const { return usuario_; }
    QLineEdit *claveNueva() const { return clave_; }
    QLineEdit *codCiudad() const { return ciudad_; }
    QLabel *estado() const { return estado_; }

    // "Probar conexión": the chosen data source opened, or the driver's text.
    bool pruebaConexion();
    // "Guardar": the new database when asked for, the test, the settings.
    bool guarda();

private:
    void eligeArchivo();
    void actualizaOpcion();
    bool revisaCampos();
    QString origenElegido() const;
    void muestraEstado(const QString &texto, bool falla);

    Contexto &ctx_;
    QRadioButton *existente_;
    QRadioButton *nueva_;
    QComboBox *origenes_;
    QLineEdit *archivo_;
    QPushButton *examinar_;
    QLineEdit *nombre_;
    QLineEdit *usuario_;
    QLineEdit *clave_;
    QLineEdit *ciudad_;
    QLabel *estado_;
    // The data source of the database this assistant made: its seed holds
    // only a few municipalities, so the code is not looked up there.
    QString creada_;
};

// Shows the assistant modally. True when new settings were saved.
bool MuestraAsistenteConexion(Contexto &ctx);

} // namespace kelvora
