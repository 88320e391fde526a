#include "app/AsistenteConexion.h"

#include "app/Imagenes.h"
#include "comun/Contexto.h"
#include "db/Conexion.h"
#include "db/OrigenDatos.h"
#include "inicio/ConectaBaseDatos.h"
#include "inicio/Configuracion.h"
#include "inicio/Preparacion.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <thread>

namespace kelvora {

namespace {

QString Explicacion(const Contexto &ctx)
{
    const QString archivo = ArchivoConfiguracion();
    if (archivo.isEmpty())
        return QStringLiteral("No se encontró el archivo de configuración Tervion.INI (se buscó en %1).")
            .arg(LugaresDeConfiguracion().join(QStringLiteral(", ")));
    if (ctx.strNombreBD.isEmpty())
        return QStringLiteral("El archivo de configuración %1 no nombra un origen de datos (DBName).").arg(archivo);
    return QStringLiteral("El origen de datos %1, que nombra %2, no abre.").arg(ctx.strNombreBD, archivo);
}

} // namespace

AsistenteConexion::AsistenteConexion(Contexto &ctx, QWidget *padre) : QDialog(padre), ctx_(ctx)
{
    setWindowTitle(QStringLiteral("Kelvora - Asistente de conexión"));
    setWindowIcon(QIcon(LogoAplicacion(64)));

    auto *explicacion = new QLabel(Explicacion(ctx) + QStringLiteral(
                                       "\nElija la base de datos de Tervion y el municipio de la instalación."),
                                   this);
    explicacion->setWordWrap(true);

    existente_ = new QRadioButton(QStringLiteral("Usar un origen de datos ODBC"), this);
    origenes_ = new QComboBox(this);
    for (const OrigenOdbc &origen : OrigenesOdbc())
        origenes_->addItem(QStringLiteral("%1  (%2, %3)")
                               .arg(origen.nombre, origen.controlador,
                                    origen.deSistema ? QStringLiteral("sistema") : QStringLiteral("usuario")),
                           origen.nombre);
    if (const int actual = origenes_->findData(ctx.strNombreBD); actual >= 0)
        origenes_->setCurrentIndex(actual);
    // The new database's data source: a name no source has yet.
    QString libre = QStringLiteral("Tervion");
    for (int n = 2; origenes_->findData(libre, Qt::UserRole, Qt::MatchFixedString) >= 0; ++n)
        libre = QStringLiteral("Tervion%1").arg(n);

    nueva_ = new QRadioButton(QStringLiteral("Crear una base de datos SQLite nueva"), this);
    archivo_ = new QLineEdit(this);
    archivo_->setPlaceholderText(QStringLiteral("Archivo de la base de datos"));
    examinar_ = new QPushButton(QStringLiteral("Examinar..."), this);
    nombre_ = new QLineEdit(libre, this);
    usuario_ = new QLineEdit(this);
    usuario_->setMaxLength(8);
    usuario_->setPlaceholderText(QStringLiteral("hasta 8 caracteres"));
    clave_ = new QLineEdit(this);
    clave_->setMaxLength(6);
    clave_->setEchoMode(QLineEdit::Password);
    clave_->setPlaceholderText(QStringLiteral("hasta 6 caracteres"));
    auto *filaArchivo = new QHBoxLayout;
    filaArchivo->addWidget(archivo_, 1);
    filaArchivo->addWidget(examinar_);
    auto *formaNueva = new QFormLayout;
    formaNueva->addRow(QStringLiteral("Archivo:"), filaArchivo);
    formaNueva->addRow(QStringLiteral("Origen de datos del usuario:"), nombre_);
    formaNueva->addRow(QStringLiteral("Primer usuario del programa:"), usuario_);
    formaNueva->addRow(QStringLiteral("Su contraseña:"), clave_);

    ciudad_ = new QLineEdit(ctx.strCodCiudad, this);
    ciudad_->setMaxLength(5);
    ciudad_->setPlaceholderText(QStringLiteral("5 cifras, por ejemplo 05001"));
    ciudad_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), ciudad_));
    auto *formaCiudad = new QFormLayout;
    formaCiudad->addRow(QStringLiteral("Código del municipio (CodCiudad):"), ciudad_);

    estado_ = new QLabel(this);
    estado_->setWordWrap(true);
    estado_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    estado_->setMinimumHeight(48);

    auto *botones = new QDialogButtonBox(this);
    probar_ = botones->addButton(QStringLiteral("Probar conexión"), QDialogButtonBox::ActionRole);
    guardar_ = botones->addButton(QStringLiteral("Guardar"), QDialogButtonBox::AcceptRole);
    botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    guardar_->setDefault(true);

    auto *columna = new QVBoxLayout(this);
    columna->addWidget(explicacion);
    columna->addWidget(existente_);
    columna->addWidget(origenes_);
    columna->addWidget(nueva_);
    columna->addLayout(formaNueva);
    columna->addSpacing(8);
    columna->addLayout(formaCiudad);
    columna->addWidget(estado_);
    columna->addWidget(botones);
    setMinimumWidth(560);

    (origenes_->count() > 0 ? existente_ : nueva_)->setChecked(true);
    existente_->setEnabled(origenes_->count() > 0);
    if (origenes_->count() == 0)
        origenes_->addItem(QStringLiteral("(unixODBC no conoce ningún origen de datos)"));
    archivo_->setText(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                          .filePath(QStringLiteral("kelvora/tervion.db")));
    actualizaOpcion();

    connect(existente_, &QRadioButton::toggled, this, [this] { actualizaOpcion(); });
    connect(examinar_, &QPushButton::clicked, this, [this] { eligeArchivo(); });
    connect(probar_, &QPushButton::clicked, this, [this] { pruebaConexion(); });
    connect(guardar_, &QPushButton::clicked, this, [this] {
        if (guarda())
            accept();
    });
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void AsistenteConexion::actualizaOpcion()
{
    const bool usaExistente = existente_->isChecked();
    origenes_->setEnabled(usaExistente);
    for (QWidget *campo : {static_cast<QWidget *>(archivo_), static_cast<QWidget *>(examinar_),
                           static_cast<QWidget *>(nombre_), static_cast<QWidget *>(usuario_),
                           static_cast<QWidget *>(clave_)})
        campo->setEnabled(!usaExistente);
}

void AsistenteConexion::eligeArchivo()
{
    const QString elegido = QFileDialog::getSaveFileName(this, QStringLiteral("Base de datos SQLite nueva"),
                                                         archivo_->text(),
                                                         QStringLiteral("Bases de datos SQLite (*.db *.sqlite)"));
    if (!elegido.isEmpty())
        archivo_->setText(elegido);
}

QString AsistenteConexion::origenElegido() const
{
    return existente_->isChecked() ? origenes_->currentData().toString() : nombre_->text().trimmed();
}

void AsistenteConexion::muestraEstado(const QString &texto, bool falla)
{
    estado_->setStyleSheet(falla ? QStringLiteral("color: #a00000") : QStringLiteral("color: #006000"));
    estado_->setText(texto);
}

bool AsistenteConexion::pruebaConexion()
{
    muestraEstado(QString(), false);
    const QString origen = origenElegido();
    if (origen.isEmpty()) {
        muestraEstado(QStringLiteral("Elija un origen de datos."), true);
        return false;
    }
    if (nueva_->isChecked() && !QFileInfo::exists(archivo_->text())) {
        muestraEstado(QStringLiteral("La base de datos nueva se crea al pulsar Guardar."), false);
        return false;
    }
    // Opened as the start-up opens it (a SQLite data source whose file is
    // missing is refused and nothing is created), on a thread of its own
    // with its own connection: a server that does not answer leaves the
    // window alive, and Cancelar does not wait for it.
    auto prueba = std::make_shared<PruebaDeOrigen>();
    std::thread([prueba, origen, ciudad = ciudad_->text()] {
        Conexion cnn;
        try {
            PruebaOrigen(cnn, origen, QString(), QString());
            prueba->dbms = cnn.nombreDbms();
            prueba->ciudad = RevisaCodCiudad(ciudad, &cnn);
        } catch (const Error &e) {
            prueba->fallo = e;
        }
        prueba->hecha = true;
    }).detach();
    if (!esperaLaPrueba(*prueba, origen))
        return false;
    if (prueba->fallo) {
        muestraEstado(QStringLiteral("El origen de datos %1 no abre: %2").arg(origen, prueba->fallo->descripcion()),
                      true);
        return false;
    }
    muestraEstado(QStringLiteral("Conexión correcta con %1 (%2).").arg(origen, prueba->dbms)
                      + (prueba->ciudad.isEmpty() ? QString() : u' ' + prueba->ciudad),
                  !prueba->ciudad.isEmpty());
    return prueba->ciudad.isEmpty();
}

// Keeps the window painting until the test ends, saying after a moment
// that it waits for the server; only Cancelar can be used meanwhile. False
// when the window was closed first: the test then ends on its own.
bool AsistenteConexion::esperaLaPrueba(const PruebaDeOrigen &prueba, const QString &origen)
{
    probar_->setEnabled(false);
    guardar_->setEnabled(false);
    const auto botones = qScopeGuard([this] {
        probar_->setEnabled(true);
        guardar_->setEnabled(true);
    });
    QElapsedTimer reloj;
    reloj.start();
    QEventLoop espera;
    QTimer paso;
    connect(&paso, &QTimer::timeout, &espera, [&] {
        if (prueba.hecha) {
            espera.quit();
            return;
        }
        if (reloj.elapsed() >= kAvisoDeEsperaMs)
            muestraEstado(QStringLiteral("Probando %1: esperando al servidor (%2 s) . . .")
                              .arg(origen)
                              .arg(reloj.elapsed() / 1000),
                          false);
    });
    connect(this, &QDialog::finished, &espera, &QEventLoop::quit);
    paso.start(kPasoDeEsperaMs);
    espera.exec();
    return prueba.hecha;
}

// The first field in error, in the order of the form: its reason, and the
// focus goes to it.
bool AsistenteConexion::revisaCampos()
{
    const auto falla = [this](QWidget *campo, const QString &motivo) {
        muestraEstado(motivo, true);
        campo->setFocus();
        return false;
    };
    if (nueva_->isChecked()) {
        if (archivo_->text().trimmed().isEmpty())
            return falla(archivo_, QStringLiteral("Escriba o elija el archivo de la base de datos nueva."));
        if (usuario_->text().trimmed().isEmpty())
            return falla(usuario_, QStringLiteral("Escriba el código del primer usuario del programa."));
        if (const QString motivo = RevisaClave(clave_->text()); !motivo.isEmpty())
            return falla(clave_, motivo);
    }
    if (const QString motivo = RevisaCodCiudad(ciudad_->text()); !motivo.isEmpty())
        return falla(ciudad_, motivo);
    if (nueva_->isChecked()) {
        // What is left to refuse is the user code itself.
        try {
            RevisaUsuarioNuevo(usuario_->text(), ciudad_->text(), clave_->text());
        } catch (const Error &e) {
            return falla(usuario_, e.descripcion());
        }
    }
    return true;
}

bool AsistenteConexion::guarda()
{
    muestraEstado(QString(), false);
    // Everything the user typed is checked before anything is made.
    if (!revisaCampos())
        return false;
    const QString origen = origenElegido();
    try {
        if (nueva_->isChecked()) {
            // Making the database takes a few seconds: say so meanwhile.
            muestraEstado(QStringLiteral("Creando la base de datos nueva en %1 . . .").arg(archivo_->text()), false);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto puntero = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QDir().mkpath(QFileInfo(archivo_->text()).absolutePath());
            // The database and its first user are made whole or not at all.
            CreaBaseSqlite(archivo_->text(), origen, UsuarioInicial{usuario_->text(), ciudad_->text(), clave_->text()});
            // The fields of the new database are done: a second Guardar uses it.
            existente_->setEnabled(true);
            origenes_->insertItem(0, QStringLiteral("%1  (SQLite3 ODBC Driver, usuario)").arg(origen), origen);
            origenes_->setCurrentIndex(0);
            existente_->setChecked(true);
        }
    } catch (const Error &e) {
        muestraEstado(e.descripcion(), true);
        return false;
    }
    if (!pruebaConexion())
        return false;
    const QString archivo = LugarEscribible();
    if (archivo.isEmpty()) {
        muestraEstado(QStringLiteral("No hay dónde escribir la configuración; se probó en %1.")
                          .arg(LugaresDeConfiguracion().join(QStringLiteral(", "))),
                      true);
        return false;
    }
    try {
        GuardaConfiguracion(archivo, origen, ciudad_->text());
    } catch (const Error &e) {
        muestraEstado(e.descripcion(), true);
        return false;
    }
    // A file earlier in the search that could not be written still wins.
    const QString leido = ArchivoConfiguracion();
    ctx_.pantalla.mensaje(
        QStringLiteral("La configuración se guardó en %1.").arg(QDir::toNativeSeparators(archivo))
            + (leido == archivo ? QString()
                                : QStringLiteral("\nAtención: el programa lee antes %1, que no se pudo escribir.")
                                      .arg(QDir::toNativeSeparators(leido))),
        kNombreProducto, Icono::Informacion, Botones::Aceptar);
    return true;
}

bool MuestraAsistenteConexion(Contexto &ctx)
{
    AsistenteConexion asistente(ctx);
    return asistente.exec() == QDialog::Accepted;
}

} // namespace kelvora
