#pragma once

#include "db/Error.h"

#include <QDialog>
#include <QString>
#include <atomic>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelvora {

struct Contexto;

// A test of a data source made on a thread of its own: `hecha` once it
// ended, then its failure, or the engine's name and the municipality's check.
struct PruebaDeOrigen {
    std::atomic<bool> hecha{false};
    std::optional<Error> fallo;
    QString dbms;
    QString ciudad;
};

// While a test waits for its server the window says so after this long, and
// looks at the test this often.
constexpr int kAvisoDeEsperaMs = 1000;
constexpr int kPasoDeEsperaMs = 100;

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
    bool esperaLaPrueba(const PruebaDeOrigen &prueba, const QString &origen);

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
    QPushButton *probar_;
    QPushButton *guardar_;
};

// Shows the assistant modally. True when new settings were saved.
bool MuestraAsistenteConexion(Contexto &ctx);

} // namespace kelvora
