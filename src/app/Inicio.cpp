#include "app/Inicio.h"

#include "app/Imagenes.h"
#include "app/MarcoSinBotones.h"
#include "app/Terminacion.h"
#include "inicio/Arranque.h"
#include "comun/Contexto.h"
#include "comun/FinPrograma.h"
#include "inicio/Ingreso.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QString kMarcaUsuario = QStringLiteral("Usuario");
constexpr int kLargoUsuario = 8;
constexpr int kLargoClave = 6;
constexpr int kLargoMarcaClave = 15;

// "Lucida Sans", or the nearest sans-serif font where it is not installed.
QFont LucidaSans()
{
    QFont letra(QStringLiteral("Lucida Sans"));
    letra.setStyleHint(QFont::SansSerif);
    letra.setPointSize(11);
    return letra;
}

} // namespace

Inicio::Inicio(Contexto &ctx, Terminacion &fin, QWidget *padre)
    : QDialog(padre, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ctx_(ctx), fin_(fin)
{
    // An empty title bar: a title left empty would show the program's name.
    setWindowTitle(QStringLiteral(" "));
    setModal(true);
    setMinimumWidth(360);
    setAutoFillBackground(true);
    QPalette blanco = palette();
    blanco.setColor(QPalette::Window, Qt::white);
    setPalette(blanco);

    auto *logo = new QLabel(this);
    logo->setPixmap(LogoAplicacion(72));
    logo->setAlignment(Qt::AlignCenter);
    auto *titulo = new QLabel(QStringLiteral("Módulo Actualizador de Parámetros"), this);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    negrita.setPointSizeF(negrita.pointSizeF() * 1.3);
    titulo->setFont(negrita);
    titulo->setAlignment(Qt::AlignCenter);

    usuario_ = new QLineEdit(kMarcaUsuario, this);
    usuario_->setToolTip(QStringLiteral("Codigo Usuario"));
    usuario_->setFont(LucidaSans());
    usuario_->setMaxLength(kLargoUsuario);
    clave_ = new QLineEdit(this);
    clave_->setToolTip(QStringLiteral("Contraseña Usuario"));
    // A filled dot per character once a password is being typed.
    clave_->setStyleSheet(QStringLiteral("lineedit-password-character: 9679;"));
    muestraMarcaDeClave();

    auto *columna = new QVBoxLayout(this);
    columna->addWidget(logo);
    columna->addWidget(titulo);
    columna->addSpacing(12);
    columna->addWidget(usuario_);
    columna->addWidget(clave_);
    setTabOrder(usuario_, clave_);
    columna->setSizeConstraint(QLayout::SetFixedSize); // the size of its contents, never resized

    for (QLineEdit *campo : {usuario_, clave_}) {
        campo->installEventFilter(this);
        connect(campo, &QLineEdit::returnPressed, this, [this] { intentaIngreso(); });
    }
    ctx_.strRutaAplicacion = DirectorioAplicacion(QApplication::applicationDirPath());
    ctx_.intIntentos = 0;
}

void Inicio::muestraMarcaDeClave()
{
    clave_->setMaxLength(kLargoMarcaClave);
    clave_->setEchoMode(QLineEdit::Normal);
    clave_->setFont(LucidaSans());
    clave_->setText(kMarcaClave);
}

void Inicio::ocultaMarcaDeClave()
{
    clave_->clear();
    clave_->setMaxLength(kLargoClave);
    clave_->setEchoMode(QLineEdit::Password);
}

bool Inicio::eventFilter(QObject *objeto, QEvent *evento)
{
    const auto tipo = evento->type();
    if (tipo == QEvent::FocusIn && (objeto == usuario_ || objeto == clave_)) {
        auto *campo = static_cast<QLineEdit *>(objeto);
        QMetaObject::invokeMethod(campo, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (objeto == usuario_ && (tipo == QEvent::KeyRelease || tipo == QEvent::FocusOut)) {
        if (usuario_->text().isEmpty())
            usuario_->setText(kMarcaUsuario);
        if (tipo == QEvent::FocusOut)
            usuario_->deselect();
    } else if (objeto == clave_ && tipo == QEvent::KeyPress && clave_->text() == kMarcaClave) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter && tecla->key() != Qt::Key_Tab
            && tecla->key() != Qt::Key_Escape)
            ocultaMarcaDeClave();
    } else if (objeto == clave_ && (tipo == QEvent::KeyRelease || tipo == QEvent::FocusOut)
               && clave_->text().isEmpty()) {
        muestraMarcaDeClave();
    }
    return QDialog::eventFilter(objeto, evento);
}

void Inicio::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Escape) {
        fin_.ahora(FinPrograma::kPorUsuario);
        return;
    }
    QDialog::keyPressEvent(evento);
}

void Inicio::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Once mapped: the window manager reads the hints again when they change.
    QTimer::singleShot(0, this, [this] { PideMarcoSinBotones(this); });
    repaint();
    usuario_->setFocus();
}

void Inicio::intentaIngreso()
{
    try {
        usuario_->setText(usuario_->text().toUpper());
        switch (IntentaIngreso(ctx_, usuario_->text(), clave_->text())) {
        case ResultadoIngreso::Aceptado:
            accept();
            break;
        case ResultadoIngreso::FaltaUsuario:
            usuario_->setFocus();
            break;
        case ResultadoIngreso::FaltaClave:
            clave_->setFocus();
            break;
        case ResultadoIngreso::Rechazado:
            break;
        }
    } catch (const FinPrograma &fin) {
        fin_.ahora(fin.codigoSalida());
    }
}

bool MuestraInicio(Contexto &ctx, Terminacion &fin)
{
    Inicio inicio(ctx, fin);
    if (inicio.exec() == QDialog::Accepted)
        return true;
    // Escape and the third failure have ended the program already; any other
    // way out (the window closed by the window system) ends it too.
    if (!fin.codigo())
        fin.ahora(FinPrograma::kPorUsuario);
    return false;
}

} // namespace kelvora
