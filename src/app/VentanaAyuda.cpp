#include "app/VentanaAyuda.h"

#include "app/Imagenes.h"
#include "comun/InformeEjecucion.h"
#include "inicio/Configuracion.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QString TextoDeAyuda()
{
    const QString informes = QDir::toNativeSeparators(QFileInfo(RutaInformeDeEscritorio(QDateTime())).absolutePath());
    return QStringLiteral(
               "<h3>Kelvora %1</h3>"
               "<p>Actualiza la base de datos de Tervion: carga las tablas de referencia desde los archivos de "
               "texto de la carpeta <i>Archivos</i> y aplica los cambios de estructura y de datos.</p>"
               "<p><b>Cómo se usa.</b> Marque en el árbol las tareas que desea ejecutar (clic o barra espaciadora; "
               "las flechas derecha e izquierda abren y cierran las carpetas) y pulse un botón:</p>"
               "<ul>"
               "<li><b>Aceptar</b>: ejecuta las tareas marcadas, en el orden del árbol.</li>"
               "<li><b>Vista previa</b>: las ejecuta igual y luego deshace todo; la base de datos queda como "
               "estaba.</li>"
               "<li><b>Revisar archivos</b>: revisa los archivos de datos de las tareas marcadas sin abrir la base "
               "de datos.</li>"
               "<li><b>Cancelar</b>: cierra el programa; durante una ejecución pregunta si se detiene al terminar la "
               "tarea en curso.</li>"
               "</ul>"
               "<p><b>Informes.</b> Cada ejecución deja su informe en %2.</p>"
               "<p><b>Configuración.</b> El archivo Tervion.INI se busca en este orden: %3.</p>"
               "<p><b>Más información:</b> <code>man kelvora</code>, <code>man kelvora-cli</code> y "
               "<code>kelvora-cli --help</code>.</p>")
        .arg(QStringLiteral(KELVORA_VERSION), informes.toHtmlEscaped(),
             LugaresDeConfiguracion().join(QStringLiteral(", ")).toHtmlEscaped());
}

} // namespace

VentanaAyuda::VentanaAyuda(QWidget *padre) : QDialog(padre)
{
    setWindowTitle(QStringLiteral("Ayuda de Kelvora"));
    setWindowIcon(QIcon(LogoAplicacion(64)));
    texto_ = new QLabel(TextoDeAyuda(), this);
    texto_->setWordWrap(true);
    texto_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *botones = new QDialogButtonBox(this);
    botones->addButton(QStringLiteral("&Cerrar"), QDialogButtonBox::RejectRole)->setDefault(true);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(texto_);
    columna->addWidget(botones);
    setMinimumWidth(520);
}

} // namespace kelvora
