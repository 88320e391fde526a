#include "app/BloqueoDeEntrada.h"
#include "app/FrmKelvora.h"
#include "app/Inicio.h"
#include "app/Terminacion.h"
#include "app/VentanaPrincipal.h"
#include "inicio/Configuracion.h"
#include "comun/Contexto.h"
#include "inicio/Demo.h"
#include "comun/FinPrograma.h"
#include "comun/Utilidades.h"
#include "support/PantallaGrabadora.h"
#include "support/Temporal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// ------------------------------------------------------------ main window

class Ventana : public ::testing::Test {
protected:
    void SetUp() override { ventana.IniciarControl(); }

    QTreeWidgetItem *nodo(int indice)
    {
        QList<QTreeWidgetItem *> todos;
        for (QTreeWidgetItemIterator it(ventana.trvOpciones()); *it; ++it)
            todos << *it;
        return todos.value(indice - 1);
    }

    void pulsa(int indice)
    {
        QTreeWidget *arbol = ventana.trvOpciones();
        QTest::mouseClick(arbol->viewport(), Qt::LeftButton, {}, arbol->visualItemRect(nodo(indice)).center());
    }

    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
    Terminacion fin;
    VentanaPrincipal ventana{ctx, fin};
};

TEST_F(Ventana, ArbolRecienConstruido)
{
    ventana.IniciarControl();
    int nodos = 0;
    for (QTreeWidgetItemIterator it(ventana.trvOpciones()); *it; ++it) {
        ++nodos;
        EXPECT_FALSE((*it)->isExpanded());
    }
    EXPECT_EQ(nodos, 65);
    EXPECT_EQ(ventana.trvOpciones()->topLevelItemCount(), 18);
    for (int i = 1; i <= 65; ++i)
        EXPECT_EQ(ventana.estado(i), nodo(i)->childCount() > 0 || i == 1 ? 2 : 4) << i;
    EXPECT_EQ(ventana.estado(22), 4); // a task at the top level
    EXPECT_EQ(ventana.windowTitle(), u"Actualizacion  Base de Datos");
    EXPECT_TRUE(ventana.frmProgreso()->isHidden());
}

TEST_F(Ventana, ClicsMarcanYAbren)
{
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    pulsa(22);
    EXPECT_EQ(ventana.estado(22), 1);
    pulsa(22);
    EXPECT_EQ(ventana.estado(22), 4);
    pulsa(1);
    EXPECT_EQ(ventana.estado(1), 3);
    EXPECT_TRUE(nodo(1)->isExpanded());
    pulsa(2);
    EXPECT_EQ(ventana.estado(2), 1);
    pulsa(1);
    EXPECT_EQ(ventana.estado(1), 2);
    EXPECT_FALSE(nodo(1)->isExpanded());
    EXPECT_EQ(ventana.estado(2), 1) << "cerrar la carpeta no cambia sus tareas";
}

TEST_F(Ventana, EjecutaLasMarcadasEnOrdenDeCatalogo)
{
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    pulsa(31); // Cups
    pulsa(38); // Cups Vs Soat
    pulsa(1);  // Actualizar Base de Datos
    pulsa(2);  // Actualizar Estructura
    ventana.aceptar();

    const qsizetype estructura = pantalla.progreso.indexOf(u"proceso Actualizando Estructura Base de Datos . . ."_qs);
    const qsizetype soat = pantalla.progreso.indexOf(u"proceso Actualizando Tabla de Cups Vs Soat . . ."_qs);
    ASSERT_GE(estructura, 0);
    ASSERT_GE(soat, 0);
    EXPECT_LT(estructura, soat);
    // Without an open database neither task gets through: the closing
    // message names both.
    EXPECT_TRUE(pantalla.mensajes.back().texto.contains(u"(Modificaciones)"));
    EXPECT_TRUE(pantalla.mensajes.back().texto.contains(u"(TipoCupsSoat)"));
    for (int i = 1; i <= 65; ++i)
        EXPECT_NE(ventana.estado(i), 1) << i;
    EXPECT_TRUE(ventana.frmProgreso()->isHidden());
    EXPECT_EQ(pantalla.puntero(), Puntero::Normal);
}

// The end message stays as it was; the run's report goes to the user's data
// folder and its path to the program's log.
TEST_F(Ventana, CadaEjecucionDejaSuInformeEnLaCarpetaDeDatos)
{
    CarpetaTemporal datos;
    const QByteArray anterior = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", datos.ruta().toUtf8());
    QStringList registro;
    ctx.aviso = [&](const QString &linea) { registro << linea; };
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    pulsa(31); // Cups
    pulsa(38); // Cups Vs Soat
    ventana.aceptar();
    qputenv("XDG_DATA_HOME", anterior);

    const QFileInfoList informes =
        QDir(datos.ruta(QStringLiteral("kelvora/informes"))).entryInfoList({QStringLiteral("informe-*.json")});
    ASSERT_EQ(informes.size(), 1) << registro.join(u'\n').toStdString();
    EXPECT_EQ(registro, QStringList{u"Informe de la ejecución: "_qs + informes[0].filePath()});
    QFile archivo(informes[0].filePath());
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QJsonObject raiz = QJsonDocument::fromJson(archivo.readAll()).object();
    EXPECT_EQ(raiz[u"codigoSalida"_qs].toInt(), 1);
    const QJsonArray tareas = raiz[u"tareas"_qs].toArray();
    ASSERT_EQ(tareas.size(), 1);
    EXPECT_EQ(tareas[0].toObject()[u"clave"_qs].toString(), u"TipoCupsSoat"_qs);
    EXPECT_EQ(tareas[0].toObject()[u"estado"_qs].toString(), u"error"_qs);
    EXPECT_TRUE(pantalla.mensajes.back().texto.contains(u"(TipoCupsSoat)"));
}

TEST_F(Ventana, DuranteUnaEjecucionLosClicsSeDescartan)
{
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    QTreeWidget *arbol = ventana.trvOpciones();
    const QPoint punto = arbol->visualItemRect(nodo(22)).center();
    {
        const BloqueoDeEntrada bloqueo(&ventana);
        for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(arbol->viewport(),
                                        new QMouseEvent(tipo, punto, arbol->viewport()->mapToGlobal(punto),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::processEvents();
        EXPECT_EQ(ventana.estado(22), 4);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ventana.estado(22), 4) << "los clics no se repiten después";
}

TEST_F(Ventana, CancelarTermina)
{
    QTest::mouseClick(ventana.btnCancelar(), Qt::LeftButton);
    ASSERT_TRUE(fin.codigo());
    EXPECT_EQ(*fin.codigo(), FinPrograma::kPorUsuario);
}

// Ending the program where no event loop runs (a click handled outside
// exec, as here) must not keep later loops from running.
TEST(Terminacion, FueraDeUnBucleNoImpideLosBuclesSiguientes)
{
    Terminacion fin;
    fin.ahora(FinPrograma::kPorUsuario);
    ASSERT_EQ(fin.codigo(), FinPrograma::kPorUsuario);
    QDialog dialogo;
    QTimer::singleShot(0, &dialogo, &QDialog::accept);
    EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
}

TEST(VentanaDeImportacion, CancelarElDialogoLoDiceYDevuelveVacio)
{
    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
    Terminacion fin;
    FrmKelvora ventana(ctx, fin);
    QString titulo;
    QTimer::singleShot(200, [&] {
        if (QWidget *dialogo = QApplication::activeModalWidget()) {
            titulo = dialogo->windowTitle();
            static_cast<QDialog *>(dialogo)->reject();
        }
    });
    EXPECT_EQ(ventana.SeleccionaArchivoImportar(QStringLiteral("Rips"), QStringLiteral("AC")), QString());
    EXPECT_EQ(titulo, u"Importar Archivo Rips");
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Aplicacion Finalizada por el usuario");
    EXPECT_FALSE(fin.codigo());
}

TEST(VentanaDeImportacion, TiposDeArchivo)
{
    EXPECT_EQ(FrmKelvora::TiposDeArchivo(QStringLiteral("Rips"), QStringLiteral("AC"))[1],
              u"Texto Rips (AC*.txt)");
    EXPECT_EQ(FrmKelvora::TiposDeArchivo(QString(), QString())[1], u"Texto  (*.txt)");
}

// The data type lists the files of each of its patterns: the pattern text
// is split at ";" as well as at blanks.
TEST(VentanaDeImportacion, ElTipoDatosListaCadaPatron)
{
    CarpetaTemporal carpeta;
    for (const char *nombre : {"AC1.dat", "AC2.lst", "AC3.txt", "XX4.dat", "AC5.dat.bak"})
        carpeta.escribe(QString::fromLatin1(nombre), "x");
    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
    ctx.strRutaAplicacion = carpeta.ruta();
    Terminacion fin;
    FrmKelvora ventana(ctx, fin);
    const QStringList esperados{QStringLiteral("AC1.dat"), QStringLiteral("AC2.lst")};
    QStringList listados;
    QString mostrado;
    QTimer::singleShot(0, [&] {
        auto *dialogo = ventana.findChild<QFileDialog *>();
        ASSERT_TRUE(dialogo);
        dialogo->selectNameFilter(dialogo->nameFilters().value(2));
        mostrado = dialogo->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))->currentText();
        auto *lista = dialogo->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        // The folder is read in the background; the files that the filter
        // lets through are the enabled rows.
        (void)QTest::qWaitFor([&] {
            listados.clear();
            for (int i = 0; i < lista->model()->rowCount(lista->rootIndex()); ++i) {
                const QModelIndex fila = lista->model()->index(i, 0, lista->rootIndex());
                if (fila.flags() & Qt::ItemIsEnabled)
                    listados << fila.data().toString();
            }
            listados.sort();
            return listados == esperados;
        });
        dialogo->reject();
    });
    ventana.SeleccionaArchivoImportar(QStringLiteral("Rips"), QStringLiteral("AC"));
    EXPECT_EQ(mostrado, u"Datos Rips (AC*.dat; AC*.lst)");
    EXPECT_EQ(listados.join(u' ').toStdString(), esperados.join(u' ').toStdString());
}

// ------------------------------------------------------------ login window

// A demo installation with some more users, made once per test program (the
// ODBC driver manager keeps the first odbc.ini it reads), and a fresh context
// for each test.
class Ingreso : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        carpeta = new CarpetaTemporal;
        const InstalacionDemo demo =
            CreaInstalacionDemo(carpeta->ruta(QStringLiteral("demo")), QStringLiteral("DEMO"),
                                QStringLiteral("CLAVE1"), QString());
        qputenv("TERVION_SYSTEM_DIR", demo.carpeta.toUtf8());
        ConexionOdbc cnn;
        cnn.abre(QStringLiteral("Tervion"), QString(), QString());
        SentenciaPreparada &inserta = cnn.prepara(QStringLiteral(
            "INSERT INTO Usuario (Cod_Usuario, Nombre_Usuario, Estado_Usuario, Categoria_Usuario, "
            "Cod_Mun_Contratacion_Usuario, Passw_Usuario) VALUES (?, 'X', ?, 1, ?, ?)"));
        inserta.ejecuta({QStringLiteral("CODIF"), 0, QStringLiteral("05001"),
                         clsUtilidades::CodificaClave(QStringLiteral("SECRET"), QString())});
        inserta.ejecuta({QStringLiteral("INACT"), 1, QStringLiteral("05001"),
                         clsUtilidades::EncriptaClave(QStringLiteral("CLAVE1"), true)});
        inserta.ejecuta({QStringLiteral("MUNI4"), 0, QStringLiteral("0500"),
                         clsUtilidades::EncriptaClave(QStringLiteral("CLAVE1"), true)});
        inserta.ejecuta({QStringLiteral("SINNOMBR"), 0, QStringLiteral("05001"),
                         clsUtilidades::EncriptaClave(QStringLiteral("CLAVE1"), true)});
        cnn.ejecuta(QStringLiteral("UPDATE Usuario SET Nombre_Usuario = NULL WHERE Cod_Usuario = 'SINNOMBR'"));
    }

    static void TearDownTestSuite() { delete carpeta; }

    void SetUp() override
    {
        LeeConfiguracion(ctx);
        inicio.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&inicio));
    }

    void intenta(const QString &usuario, const QString &clave)
    {
        pantalla.mensajes.clear();
        inicio.txtUsuario()->setText(usuario);
        inicio.txtClave()->setText(clave);
        inicio.intentaIngreso();
    }

    static inline CarpetaTemporal *carpeta = nullptr;
    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
    Terminacion fin;
    Inicio inicio{ctx, fin};
};

TEST_F(Ingreso, MarcasDeLosCampos)
{
    QLineEdit *clave = inicio.txtClave();
    EXPECT_EQ(inicio.txtUsuario()->text(), u"Usuario");
    EXPECT_EQ(inicio.txtUsuario()->maxLength(), 8);
    EXPECT_EQ(clave->text(), u"Contraseña");
    EXPECT_EQ(clave->maxLength(), 15);
    EXPECT_EQ(clave->echoMode(), QLineEdit::Normal);

    clave->setFocus();
    QTest::keyClicks(clave, QStringLiteral("abcdefg"));
    EXPECT_EQ(clave->text(), u"abcdef") << "el séptimo carácter se rechaza";
    EXPECT_EQ(clave->echoMode(), QLineEdit::Password);
    EXPECT_EQ(clave->maxLength(), 6);

    for (int i = 0; i < 6; ++i)
        QTest::keyClick(clave, Qt::Key_Backspace);
    EXPECT_EQ(clave->text(), u"Contraseña");
    EXPECT_EQ(clave->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(clave->font().family(), u"Lucida Sans");

    inicio.txtUsuario()->setFocus();
    inicio.txtUsuario()->selectAll();
    QTest::keyClick(inicio.txtUsuario(), Qt::Key_Delete);
    EXPECT_EQ(inicio.txtUsuario()->text(), u"Usuario");
}

TEST_F(Ingreso, EnterConLasMarcasPideLaContrasena)
{
    inicio.txtUsuario()->setFocus();
    QTest::keyClick(inicio.txtUsuario(), Qt::Key_Return);
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Digite la Contraseña del Usuario");
    EXPECT_EQ(pantalla.mensajes[0].titulo, u"Seguridad Tervion");
    EXPECT_EQ(inicio.txtUsuario()->text(), u"USUARIO");
}

TEST_F(Ingreso, TresFallosTerminanConSoloElMensajeFinal)
{
    intenta(QStringLiteral("nadie"), QStringLiteral("x"));
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Usuario No Existe en Tervion");
    intenta(QStringLiteral("demo"), QStringLiteral("CLAVE9"));
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Contraseña de Usuario Incorrecta");
    EXPECT_FALSE(fin.codigo());
    intenta(QStringLiteral("demo"), QStringLiteral("CLAVE"));
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Demasiados Intentos Fallidos de Acceso.  Aplicación Finalizada");
    ASSERT_TRUE(fin.codigo());
    EXPECT_EQ(*fin.codigo(), FinPrograma::kAccesoRechazado);
}

TEST_F(Ingreso, RechazosQueNoCuentan)
{
    intenta(QStringLiteral("inact"), QStringLiteral("CLAVE1"));
    EXPECT_EQ(pantalla.mensajes.value(0).texto, u"Usuario Inactivo Para Tervion.\nAcceso Denegado");
    intenta(QStringLiteral("muni4"), QStringLiteral("CLAVE1"));
    EXPECT_EQ(pantalla.mensajes.value(0).texto, u"El Municipio del Usuario No es Válido");
    EXPECT_EQ(pantalla.mensajes.value(0).titulo, u"Acceso");
    EXPECT_EQ(ctx.intIntentos, 0);
    EXPECT_EQ(inicio.result(), QDialog::Rejected);
}

// The whole stored value must match: the beginning of a password is refused,
// and an apostrophe in the user code stays a value.
TEST_F(Ingreso, ClaveCompletaYCodigoEnlazado)
{
    intenta(QStringLiteral("codif"), QStringLiteral("SEC"));
    EXPECT_EQ(pantalla.mensajes.value(0).texto, u"Contraseña de Usuario Incorrecta");
    intenta(QStringLiteral("o'neil"), QStringLiteral("x"));
    EXPECT_EQ(pantalla.mensajes.value(0).texto, u"Usuario No Existe en Tervion");
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    ctx.intIntentos = 0;
    intenta(QStringLiteral("codif"), QStringLiteral("SECRET"));
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    EXPECT_EQ(inicio.result(), QDialog::Accepted);
    EXPECT_EQ(ctx.strMunicipioUsuario, u"05001");
    EXPECT_TRUE(ctx.cnnBD->abierta());
}

// A NULL in a column read before the comparison is asked about, and a yes
// answer passes over the read only: the password is still compared.
TEST_F(Ingreso, UnNuloNoDejaEntrarConOtraClave)
{
    pantalla.respuestaError = true;
    intenta(QStringLiteral("sinnombr"), QStringLiteral("OTRA1"));
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, 94);
    EXPECT_EQ(pantalla.mensajes.value(0).texto, u"Contraseña de Usuario Incorrecta");
    EXPECT_NE(inicio.result(), QDialog::Accepted);
    EXPECT_EQ(ctx.intIntentos, 1);
}

// Closing the login window through the window system (Alt+F4, the title
// bar) ends the program as Escape does; the main window never appears.
TEST(InicioCerrado, CerrarLaVentanaTerminaElPrograma)
{
    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
    Terminacion fin;
    QTimer cierre;
    QObject::connect(&cierre, &QTimer::timeout, [&] {
        for (QWidget *ventana : QApplication::topLevelWidgets())
            if (dynamic_cast<Inicio *>(ventana) && ventana->isVisible()) {
                cierre.stop();
                QCloseEvent evento;
                QApplication::sendEvent(ventana, &evento);
            }
    });
    cierre.start(10);
    EXPECT_FALSE(MuestraInicio(ctx, fin));
    ASSERT_TRUE(fin.codigo());
    EXPECT_EQ(*fin.codigo(), FinPrograma::kPorUsuario);
    EXPECT_FALSE(ctx.cnnBD->abierta());
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
