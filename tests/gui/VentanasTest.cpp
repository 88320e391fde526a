/*
 * Widget tests for the main window's task tree, keyboard and runs, the file-import dialog, and the
 * login window, plus end-to-end runs on a demo database with their reports, history, preview and
 * error questions. Most fixtures capture what the program says through PantallaGrabadora.
 * EscritorioDemo instead uses the desktop program's own screen, and a 20 ms timer records and
 * answers each modal message box. `Demo()` builds the demo installation once per process and
 * points TERVION_SYSTEM_DIR at it, so each configuration read after its first call finds the demo.
 * `main` forces the offscreen platform unless one is already set.
 */
#include "app/BloqueoDeEntrada.h"
#include "app/FrmKelvora.h"
#include "app/Inicio.h"
#include "app/Terminacion.h"
#include "app/PantallaQt.h"
#include "app/VentanaInforme.h"
#include "app/VentanaPrincipal.h"
#include "app/VentanaRevision.h"
#include "inicio/Configuracion.h"
#include "comun/Contexto.h"
#include "inicio/Demo.h"
#include "inicio/Ingreso.h"
#include "updates/Catalogo.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QKeySequence>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// ------------------------------------------------------------ main window

class Ventana : public ::testing::Test {
protected:
    // Each test starts from the tree as IniciarControl builds it.
    void SetUp() override { ventana.IniciarControl(); }

    // Numbers the nodes from 1 in the iterator's pre-order, the numbering `estado` and the
    // catalogue's `indice` use; an index past the end gives null through QList::value.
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
        // visualItemRect is empty for a row that is not shown, so the click lands on the row only
        // once the window is exposed and the node's parents are open.
        QTest::mouseClick(arbol->viewport(), Qt::LeftButton, {}, arbol->visualItemRect(nodo(indice)).center());
    }

    // `ctx` takes `pantalla`, and the window takes `ctx` and `fin`, so these members must be
    // declared in this order.
    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
    Terminacion fin;
    VentanaPrincipal ventana{ctx, fin};
};

TEST_F(Ventana, ArbolRecienConstruido)
{
    // A second call after the one in SetUp still leaves 65 nodes, none of them open.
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
    // A task toggles between states 4 and 1 on each click.
    pulsa(22);
    EXPECT_EQ(ventana.estado(22), 1);
    pulsa(22);
    EXPECT_EQ(ventana.estado(22), 4);
    // A folder toggles between 2 and 3 and opens or closes with it; the marks of the tasks inside
    // stay as they were.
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

// The keyboard does what clicks do: Space marks the current task or opens
// and closes the current folder; Right, Left, + and - open and close
// folders; a click on a folder's arrow opens it; Enter presses the focused
// button. Folder pictures follow every way.
TEST_F(Ventana, ElArbolYLosBotonesSeUsanConElTeclado)
{
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    QTreeWidget *arbol = ventana.trvOpciones();
    arbol->setFocus();
    arbol->setCurrentItem(nodo(22));
    QTest::keyClick(arbol, Qt::Key_Space);
    EXPECT_EQ(ventana.estado(22), 1);
    QTest::keyClick(arbol, Qt::Key_Space);
    EXPECT_EQ(ventana.estado(22), 4);

    arbol->setCurrentItem(nodo(1));
    // Keys are sent in turn, and each expected state follows from the one before: Right opens,
    // Left closes, + opens, - closes, then Space opens and Space closes.
    const std::pair<Qt::Key, int> teclas[] = {
        {Qt::Key_Right, 3}, {Qt::Key_Left, 2}, {Qt::Key_Plus, 3}, {Qt::Key_Minus, 2}, {Qt::Key_Space, 3}, {Qt::Key_Space, 2}};
    for (const auto &[tecla, estado] : teclas) {
        QTest::keyClick(arbol, tecla);
        EXPECT_EQ(ventana.estado(1), estado) << QKeySequence(tecla).toString().toStdString();
        EXPECT_EQ(nodo(1)->isExpanded(), estado == 3);
    }

    const QRect fila = arbol->visualItemRect(nodo(4));
    // Half an indentation left of the row is where the expand arrow for node 4 is drawn.
    QTest::mouseClick(arbol->viewport(), Qt::LeftButton, {}, QPoint(fila.left() - arbol->indentation() / 2, fila.center().y()));
    EXPECT_TRUE(nodo(4)->isExpanded()) << "un clic en la flecha abre la carpeta";
    EXPECT_EQ(ventana.estado(4), 3);

    // With no task marked, Revisar only says what to do, and the recording screen captures that
    // single message.
    ventana.btnRevisar()->setFocus();
    QTest::keyClick(ventana.btnRevisar(), Qt::Key_Return);
    ASSERT_EQ(pantalla.mensajes.size(), 1) << "Enter pulsa el botón con el foco";
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Marque las tareas cuyos archivos de datos desea revisar.");
}

// F1 and the Ayuda button open one help window that names the version and
// where to read more.
TEST_F(Ventana, F1AbreLaAyuda)
{
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    QTest::keyClick(&ventana, Qt::Key_F1);
    QPointer<VentanaAyuda> ayuda = ventana.ventanaAyuda();
    ASSERT_TRUE(ayuda);
    EXPECT_TRUE(ayuda->isVisible());
    const QString texto = ayuda->lblTexto()->text();
    for (const QString &parte : {QStringLiteral("Kelvora " KELVORA_VERSION), u"man kelvora"_qs, u"kelvora-cli --help"_qs,
                                 u"kelvora/informes"_qs, u"Tervion.INI"_qs})
        EXPECT_TRUE(texto.contains(parte)) << parte.toStdString();
    ventana.btnAyuda()->click();
    // A second request reuses the same window instead of opening another.
    EXPECT_EQ(ventana.ventanaAyuda(), ayuda) << "una sola ventana de ayuda";
}

TEST_F(Ventana, EjecutaLasMarcadasEnOrdenDeCatalogo)
{
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    // The folder's task is marked after the Cups tasks, yet the check below expects it to run
    // first: runs follow the catalogue order, not the click order.
    pulsa(31); // Cups
    pulsa(38); // Cups Vs Soat
    pulsa(1);  // Actualizar Base de Datos
    pulsa(2);  // Actualizar Estructura
    // aceptar runs to completion here; afterwards the screen's progress log holds the "proceso"
    // lines in run order.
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
    // No task stays in the marked state after the run.
    for (int i = 1; i <= 65; ++i)
        EXPECT_NE(ventana.estado(i), 1) << i;
    EXPECT_TRUE(ventana.frmProgreso()->isHidden());
    // The pointer is back to normal and the panel hidden, even though both tasks failed.
    EXPECT_EQ(pantalla.puntero(), Puntero::Normal);
}

// The end message stays as it was; the run's report goes to the user's data
// folder and its path to the program's log.
TEST_F(Ventana, CadaEjecucionDejaSuInformeEnLaCarpetaDeDatos)
{
    CarpetaTemporal datos;
    // The old value is kept so it can be put back after the run.
    const QByteArray anterior = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", datos.ruta().toUtf8());
    QStringList registro;
    // Collects log lines, so the test can check that the report's path was logged once and nothing
    // else.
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
    // The run's exit code in the report is 1, and the single task recorded, TipoCupsSoat, ends in
    // error.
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
        // While the lock lives, the posted press and release reach the viewport during
        // processEvents and leave node 22 unmarked.
        const BloqueoDeEntrada bloqueo(&ventana);
        for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(arbol->viewport(),
                                        new QMouseEvent(tipo, punto, arbol->viewport()->mapToGlobal(punto),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::processEvents();
        EXPECT_EQ(ventana.estado(22), 4);
    }
    // A second pass after the lock is gone shows the clicks were dropped, not held back to be
    // delivered later.
    QCoreApplication::processEvents();
    EXPECT_EQ(ventana.estado(22), 4) << "los clics no se repiten después";
}

TEST_F(Ventana, CancelarTermina)
{
    // Cancelar records kPorUsuario in `fin`, which the test reads back, instead of ending the test
    // process.
    QTest::mouseClick(ventana.btnCancelar(), Qt::LeftButton);
    ASSERT_TRUE(fin.codigo());
    EXPECT_EQ(*fin.codigo(), FinPrograma::kPorUsuario);
}

// Ending the program where no event loop runs (a click handled outside
// exec, as here) must not keep later loops from running.
TEST(Terminacion, FueraDeUnBucleNoImpideLosBuclesSiguientes)
{
    Terminacion fin;
    // Called with no event loop running.
    fin.ahora(FinPrograma::kPorUsuario);
    ASSERT_EQ(fin.codigo(), FinPrograma::kPorUsuario);
    QDialog dialogo;
    QTimer::singleShot(0, &dialogo, &QDialog::accept);
    // exec must still return the dialog's own result, which shows that ending the program earlier
    // left nothing to stop the later loop.
    EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
}

TEST(VentanaDeImportacion, CancelarElDialogoLoDiceYDevuelveVacio)
{
    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
    Terminacion fin;
    FrmKelvora ventana(ctx, fin);
    QString titulo;
    // 200 ms gives the file dialog time to open as the active modal widget; rejecting it stands
    // for the user's cancel.
    QTimer::singleShot(200, [&] {
        if (QWidget *dialogo = QApplication::activeModalWidget()) {
            titulo = dialogo->windowTitle();
            static_cast<QDialog *>(dialogo)->reject();
        }
    });
    // Cancelling returns an empty path and tells the user that they ended the application, yet
    // `fin` records no end code.
    EXPECT_EQ(ventana.SeleccionaArchivoImportar(QStringLiteral("Rips"), QStringLiteral("AC")), QString());
    EXPECT_EQ(titulo, u"Importar Archivo Rips");
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Aplicacion Finalizada por el usuario");
    EXPECT_FALSE(fin.codigo());
}

TEST(VentanaDeImportacion, TiposDeArchivo)
{
    // Entry 1 of the filter list is the text filter; with empty arguments the kind and prefix are
    // left out, which leaves a double blank before the bracket.
    EXPECT_EQ(FrmKelvora::TiposDeArchivo(QStringLiteral("Rips"), QStringLiteral("AC"))[1],
              u"Texto Rips (AC*.txt)");
    EXPECT_EQ(FrmKelvora::TiposDeArchivo(QString(), QString())[1], u"Texto  (*.txt)");
}

// The data type lists the files of each of its patterns: the pattern text
// is split at ";" as well as at blanks.
TEST(VentanaDeImportacion, ElTipoDatosListaCadaPatron)
{
    CarpetaTemporal carpeta;
    // Only AC1.dat and AC2.lst match the data patterns: AC3.txt has another extension, XX4.dat
    // another prefix, and AC5.dat.bak ends in .bak.
    for (const char *nombre : {"AC1.dat", "AC2.lst", "AC3.txt", "XX4.dat", "AC5.dat.bak"})
        carpeta.escribe(QString::fromLatin1(nombre), "x");
    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
    // The dialog opens in strRutaAplicacion, so the files just written are the ones it lists.
    ctx.strRutaAplicacion = carpeta.ruta();
    Terminacion fin;
    FrmKelvora ventana(ctx, fin);
    const QStringList esperados{QStringLiteral("AC1.dat"), QStringLiteral("AC2.lst")};
    QStringList listados;
    QString mostrado;
    // The zero-delay timer fires once the dialog's own loop runs; the dialog is found as the
    // window's child.
    QTimer::singleShot(0, [&] {
        auto *dialogo = ventana.findChild<QFileDialog *>();
        ASSERT_TRUE(dialogo);
        // Entry 2 of the filter list is the data type.
        dialogo->selectNameFilter(dialogo->nameFilters().value(2));
        // fileTypeCombo and listView are object names inside Qt's own, non-native file dialog.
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
        // Rejecting ends SeleccionaArchivoImportar; its result is not needed here.
        dialogo->reject();
    });
    ventana.SeleccionaArchivoImportar(QStringLiteral("Rips"), QStringLiteral("AC"));
    EXPECT_EQ(mostrado, u"Datos Rips (AC*.dat; AC*.lst)");
    EXPECT_EQ(listados.join(u' ').toStdString(), esperados.join(u' ').toStdString());
}

// ------------------------------------------------------------ login window

// The demo installation with the sample data files, made once per test
// program: the ODBC driver manager keeps the first odbc.ini it reads.
const InstalacionDemo &Demo()
{
    // Function-local statics build the folder and the installation once per process; the folder
    // lives until exit, outliving every test that uses the demo.
    static const CarpetaTemporal carpeta;
    static const InstalacionDemo demo = [] {
        const InstalacionDemo hecha =
            CreaInstalacionDemo(carpeta.ruta(QStringLiteral("demo")), QStringLiteral("DEMO"),
                                QStringLiteral("CLAVE1"), QStringLiteral(KELVORA_FUENTES "/Archivos"));
        // Set inside the initializer, so it happens once, and any later LeeConfiguracion finds the
        // demo's system folder.
        qputenv("TERVION_SYSTEM_DIR", hecha.carpeta.toUtf8());
        return hecha;
    }();
    return demo;
}

// The demo with some more users, and a fresh context for each test.
class Ingreso : public ::testing::Test {
protected:
    // Adds users once for the whole suite, each aimed at one login rule: CODIF has its password
    // stored with CodificaClave rather than EncriptaClave, INACT has state 1, MUNI4 a four-digit
    // city code, and SINNOMBR gets a NULL name.
    static void SetUpTestSuite()
    {
        Demo();
        Conexion cnn;
        // Opened by the data source name 'Tervion', with no user and no password.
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
        // Nulled after the insert, because the statement gives every row the name 'X'.
        cnn.ejecuta(QStringLiteral("UPDATE Usuario SET Nombre_Usuario = NULL WHERE Cod_Usuario = 'SINNOMBR'"));
    }

    void SetUp() override
    {
        // Reads the configuration from the demo set up by Demo(), then waits until the login
        // window is exposed so key clicks reach it.
        LeeConfiguracion(ctx);
        inicio.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&inicio));
    }

    void intenta(const QString &usuario, const QString &clave)
    {
        // Clears earlier messages, so each check sees only this attempt's.
        pantalla.mensajes.clear();
        inicio.txtUsuario()->setText(usuario);
        inicio.txtClave()->setText(clave);
        inicio.intentaIngreso();
    }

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

    // Once a character is typed, the placeholder gives way to a hidden password limited to six
    // characters, so the seventh key is dropped.
    clave->setFocus();
    QTest::keyClicks(clave, QStringLiteral("abcdefg"));
    EXPECT_EQ(clave->text(), u"abcdef") << "el séptimo carácter se rechaza";
    EXPECT_EQ(clave->echoMode(), QLineEdit::Password);
    EXPECT_EQ(clave->maxLength(), 6);

    // Deleting back to empty puts back the placeholder with its normal echo and its font.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(clave, Qt::Key_Backspace);
    EXPECT_EQ(clave->text(), u"Contraseña");
    EXPECT_EQ(clave->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(clave->font().family(), u"Lucida Sans");

    inicio.txtUsuario()->setFocus();
    inicio.txtUsuario()->selectAll();
    // Emptying the user field likewise puts back its placeholder.
    QTest::keyClick(inicio.txtUsuario(), Qt::Key_Delete);
    EXPECT_EQ(inicio.txtUsuario()->text(), u"Usuario");
}

TEST_F(Ingreso, EnterConLasMarcasPideLaContrasena)
{
    inicio.txtUsuario()->setFocus();
    // Enter with both placeholders asks for the password and upper-cases the user field.
    QTest::keyClick(inicio.txtUsuario(), Qt::Key_Return);
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Digite la Contraseña del Usuario");
    EXPECT_EQ(pantalla.mensajes[0].titulo, u"Seguridad Tervion");
    EXPECT_EQ(inicio.txtUsuario()->text(), u"USUARIO");
}

TEST_F(Ingreso, TresFallosTerminanConSoloElMensajeFinal)
{
    // Three failures in a row: the third shows only the final message and records
    // kAccesoRechazado.
    intenta(QStringLiteral("nadie"), QStringLiteral("x"));
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Usuario No Existe en Tervion");
    intenta(QStringLiteral("demo"), QStringLiteral("CLAVE9"));
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Contraseña de Usuario Incorrecta");
    // Two failures do not end the program yet.
    EXPECT_FALSE(fin.codigo());
    intenta(QStringLiteral("demo"), QStringLiteral("CLAVE"));
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"Demasiados Intentos Fallidos de Acceso.  Aplicación Finalizada");
    ASSERT_TRUE(fin.codigo());
    EXPECT_EQ(*fin.codigo(), FinPrograma::kAccesoRechazado);
}

TEST_F(Ingreso, RechazosQueNoCuentan)
{
    // An inactive user and an invalid city code are refused without counting toward intIntentos.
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
    // 'SEC' is only the start of the stored password and is refused.
    intenta(QStringLiteral("codif"), QStringLiteral("SEC"));
    EXPECT_EQ(pantalla.mensajes.value(0).texto, u"Contraseña de Usuario Incorrecta");
    // The apostrophe is bound as a parameter, so the lookup finds no such user and no error
    // question is asked.
    intenta(QStringLiteral("o'neil"), QStringLiteral("x"));
    EXPECT_EQ(pantalla.mensajes.value(0).texto, u"Usuario No Existe en Tervion");
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    // Reset, since the two failures above counted toward the limit.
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
    // The attempt still counts as one failure after the yes.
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
    // Polls every 10 ms because MuestraInicio blocks until the login window closes; the close
    // event goes to the visible Inicio as the window system would send it.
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
    // No database connection stays open once the window is closed.
    EXPECT_FALSE(ctx.cnnBD->abierta());
}

// ------------------------------------------------------------ runs on the demo

// A message box as the person saw it.
struct CajaVista {
    QString titulo;
    QString texto;
    QString informativo;
    QString detalles;
    QMessageBox::Icon icono;
    // Text of the default button, or empty when the box has none.
    QString porDefecto;
};

// The main window on the demo, logged in, with the desktop program's own
// screen. Every message box is recorded and answered as `responde` says
// (by default Aceptar, or No to a question); the run's reports go to a
// folder of the test.
class EscritorioDemo : public ::testing::Test {
protected:
    // Logs in as DEMO through IntentaIngreso directly, then connects the desktop screen to the
    // window; the reports go under this test's `datos` folder.
    void SetUp() override
    {
        const InstalacionDemo &demo = Demo();
        qputenv("XDG_DATA_HOME", datos.ruta().toUtf8());
        LeeConfiguracion(ctx);
        ctx.strRutaAplicacion = demo.carpeta;
        ASSERT_EQ(IntentaIngreso(ctx, QStringLiteral("DEMO"), QStringLiteral("CLAVE1")), ResultadoIngreso::Aceptado);
        pantalla.conecta(&ventana);
        ventana.show();
        ventana.IniciarControl();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
        // Every 20 ms, if a message box is the active modal widget, records it and clicks the
        // button chosen by `responde`; a box blocks in its own loop, which keeps this timer
        // firing.
        QObject::connect(&respuesta, &QTimer::timeout, [this] {
            auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!caja)
                return;
            cajas.append({caja->windowTitle(), caja->text(), caja->informativeText(), caja->detailedText(),
                          caja->icon(), caja->defaultButton() ? caja->defaultButton()->text() : QString()});
            QAbstractButton *boton = caja->button(responde(cajas.last()));
            // A box that lacks the chosen button fails the test.
            ASSERT_TRUE(boton) << caja->text().toStdString();
            boton->click();
        });
        respuesta.start(20);
    }

    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    void marca(const QString &clave)
    {
        // Finds the task by table key in the catalogue, walks the iterator to its 1-based index,
        // and marks it through pulsaNodo; no mouse click is involved, so the row need not be
        // visible.
        for (const NodoCatalogo &nodo : Catalogo())
            if (nodo.claveTabla == clave) {
                QTreeWidgetItemIterator it(ventana.trvOpciones());
                for (int i = 1; i < nodo.indice; ++i)
                    ++it;
                ventana.pulsaNodo(*it);
                return;
            }
        // A key missing from the catalogue fails the test.
        FAIL() << "sin tarea " << clave.toStdString();
    }

    QStringList columna(QTableWidget *tabla, int indice)
    {
        QStringList celdas;
        for (int fila = 0; fila < tabla->rowCount(); ++fila)
            celdas << tabla->item(fila, indice)->text();
        return celdas;
    }

    CarpetaTemporal datos;
    PantallaQt pantalla;
    Contexto ctx{pantalla};
    Terminacion fin;
    VentanaPrincipal ventana{ctx, fin};
    QTimer respuesta;
    QList<CajaVista> cajas;
    std::function<QMessageBox::StandardButton(const CajaVista &)> responde = [](const CajaVista &caja) {
        // Ok for a plain message; No for a box with informative text or for a question starting
        // with '¿'.
        return caja.informativo.isEmpty() && !caja.texto.startsWith(u'¿') ? QMessageBox::Ok : QMessageBox::No;
    };
};

// The window shows the report that the run wrote: one row per task and
// the total, the same numbers; the CSV saves the same rows.
TEST_F(EscritorioDemo, ElInformeDeLaVentanaEsElDeLaEjecucion)
{
    marca(QStringLiteral("CupsSeccion"));
    marca(QStringLiteral("TipoRecurso"));
    // aceptar returns once the run and its message boxes are done, so the report file and window
    // can be checked right after.
    ventana.aceptar();

    const QFileInfoList informes =
        QDir(datos.ruta(QStringLiteral("kelvora/informes"))).entryInfoList({QStringLiteral("informe-*.json")});
    ASSERT_EQ(informes.size(), 1);
    QFile archivo(informes[0].filePath());
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QJsonArray tareas = QJsonDocument::fromJson(archivo.readAll()).object()[u"tareas"_qs].toArray();
    VentanaInforme *informe = ventana.ventanaInforme();
    ASSERT_TRUE(informe);
    EXPECT_TRUE(informe->isVisible());
    EXPECT_EQ(informe->windowTitle(), u"Informe de la actualización");
    EXPECT_TRUE(informe->lblEncabezado()->text().contains(informes[0].filePath()));
    QTableWidget *tabla = informe->tblTareas();
    // One row per task, plus the Total row.
    ASSERT_EQ(tabla->rowCount(), tareas.size() + 1);
    qint64 insertadas = 0;
    for (int fila = 0; fila < tareas.size(); ++fila) {
        const QJsonObject t = tareas[fila].toObject();
        EXPECT_EQ(tabla->item(fila, 0)->text(), t[u"estado"_qs].toString());
        EXPECT_EQ(tabla->item(fila, 1)->text(), t[u"clave"_qs].toString());
        // Columns 3, 4, 5 and 9 hold lines read, rows inserted, rows updated and error count, each
        // checked against the matching JSON field.
        EXPECT_EQ(tabla->item(fila, 3)->text().toLongLong(), t[u"lineasLeidas"_qs].toInteger());
        EXPECT_EQ(tabla->item(fila, 4)->text().toLongLong(), t[u"filasInsertadas"_qs].toInteger());
        EXPECT_EQ(tabla->item(fila, 5)->text().toLongLong(), t[u"filasActualizadas"_qs].toInteger());
        EXPECT_EQ(tabla->item(fila, 9)->text().toInt(), t[u"errores"_qs].toArray().size());
        insertadas += t[u"filasInsertadas"_qs].toInteger();
    }
    // At least one row was inserted, so the Total check below is not trivially zero.
    EXPECT_GT(insertadas, 0);
    EXPECT_EQ(tabla->item(tareas.size(), 1)->text(), u"Total");
    EXPECT_EQ(tabla->item(tareas.size(), 4)->text().toLongLong(), insertadas);
    ASSERT_FALSE(cajas.isEmpty());
    EXPECT_EQ(cajas.first().texto, u"Transaccion Exitosa") << "el mensaje final de la ejecución se queda";

    QString motivo;
    ASSERT_TRUE(informe->guardaCsv(datos.ruta(QStringLiteral("informe.csv")), motivo)) << motivo.toStdString();
    // The CSV uses CRLF line ends and ';' between fields; it has one more line than the table has
    // rows, its header.
    const QStringList lineas = QString::fromUtf8(datos.lee(QStringLiteral("informe.csv"))).split(QStringLiteral("\r\n"),
                                                                                              Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), tabla->rowCount() + 1);
    EXPECT_EQ(lineas[1].section(u';', 1, 1), tabla->item(0, 1)->text());
    EXPECT_EQ(lineas[1].section(u';', 4, 4), tabla->item(0, 4)->text());
    // Saving also writes a sibling file with the problems.
    EXPECT_TRUE(datos.lee(QStringLiteral("informe-problemas.csv")).contains("Clave;Qué;Archivo;Línea;Número;Resumen"))
        << "los problemas se guardan junto a la tabla";
}

// The history lists the run's report, newest first, opens it in the report
// window, and the tree tells when a task last ran without an error.
TEST_F(EscritorioDemo, ElHistorialListaYAbreLosInformes)
{
    marca(QStringLiteral("CupsSeccion"));
    // A preview before the real run gives two reports, one of each kind.
    ventana.vistaPrevia();
    marca(QStringLiteral("TipoRecurso"));
    ventana.aceptar();
    ventana.ventanaInforme()->close();

    ventana.btnHistorial()->click();
    VentanaHistorial *historial = ventana.ventanaHistorial();
    ASSERT_TRUE(historial);
    QTableWidget *tabla = historial->tblInformes();
    ASSERT_EQ(tabla->rowCount(), 2);
    EXPECT_EQ(columna(tabla, 3), (QStringList{u"real"_qs, u"vista previa"_qs})) << "el más nuevo primero";
    EXPECT_EQ(tabla->item(0, 1)->text(), u"DEMO");
    EXPECT_EQ(tabla->item(0, 4)->text(), u"1");
    // Row 1 is the older report, the preview.
    historial->abre(1);
    auto *informe = historial->findChild<VentanaInforme *>();
    ASSERT_TRUE(informe);
    EXPECT_EQ(informe->tblTareas()->item(0, 1)->text(), u"CupsSeccion");
    EXPECT_TRUE(informe->windowTitle().contains(u"vista previa"));

    QTreeWidgetItemIterator it(ventana.trvOpciones());
    QString recurso, seccion;
    for (; *it; ++it) {
        const QString ayuda = (*it)->toolTip(0);
        // Keeps the tooltip of the node whose tooltip starts with each key.
        recurso = ayuda.startsWith(u"TipoRecurso:") ? ayuda : recurso;
        seccion = ayuda.startsWith(u"CupsSeccion:") ? ayuda : seccion;
    }
    EXPECT_TRUE(recurso.contains(u"última ejecución sin errores el ")) << recurso.toStdString();
    EXPECT_TRUE(seccion.contains(u"sin ejecuciones sin errores")) << "una vista previa no cuenta";
}

// The preview runs the marked tasks on a private copy: the database file
// does not change by a byte, and the window and the panel say it plainly.
TEST_F(EscritorioDemo, LaVistaPreviaDejaElArchivoIgual)
{
    // Copy of the database file's bytes before the preview, for a byte-for-byte comparison after
    // it.
    QFile base(QDir(Demo().carpeta).filePath(QStringLiteral("tervion.db")));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    const QByteArray antes = base.readAll();
    base.close();
    marca(QStringLiteral("CupsCapitulo"));
    marca(QStringLiteral("Categoria"));
    ventana.vistaPrevia();

    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    EXPECT_TRUE(base.readAll() == antes) << "la vista previa cambió el archivo";
    EXPECT_TRUE(ventana.lblLeyenda()->text().startsWith(u"Vista previa"));
    ASSERT_TRUE(ventana.ventanaInforme());
    EXPECT_TRUE(ventana.ventanaInforme()->lblEncabezado()->text().contains(u"Vista previa"));
    EXPECT_TRUE(ventana.ventanaInforme()->windowTitle().contains(u"vista previa"));
    ASSERT_FALSE(cajas.isEmpty());
    EXPECT_EQ(cajas.last().texto,
              u"Vista previa terminada sin errores.\nNo se escribió nada: la base de datos queda como estaba.");
    EXPECT_GT(ventana.ventanaInforme()->tblTareas()->item(0, 4)->text().toLongLong(), 0)
        << "la copia recibió las filas";
    // The user's connection stays open for the next run.
    EXPECT_TRUE(ctx.cnnBD->abierta()) << "la conexión del usuario sigue abierta para la ejecución siguiente";
}

// The check reads the marked tasks' files without the database and lists
// each problem with its file and line.
TEST_F(EscritorioDemo, RevisarArchivosMuestraLaLineaCorta)
{
    CarpetaTemporal aplicacion;
    QDir().mkpath(aplicacion.ruta(QStringLiteral("Archivos")));
    QFile original(QDir(Demo().carpeta).filePath(QStringLiteral("Archivos/Procesos.txt")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray contenido = original.readAll();
    // A line break is added if missing, so the appended "99" starts a line of its own.
    if (!contenido.endsWith('\n'))
        contenido += "\r\n";
    // Number of the appended line: a file with 10 line breaks gets its new line numbered 11.
    const qsizetype linea = contenido.count('\n') + 1;
    aplicacion.escribe(QStringLiteral("Archivos/Procesos.txt"), contenido + "99\r\n");
    // The run reads the tasks' files from this copy of the folder.
    ctx.strRutaAplicacion = aplicacion.ruta();
    marca(QStringLiteral("Procesos"));
    ventana.revisaArchivos();

    VentanaRevision *revision = ventana.ventanaRevision();
    ASSERT_TRUE(revision);
    EXPECT_TRUE(revision->isVisible());
    QTableWidget *tabla = revision->tblProblemas();
    // Column 2 holds the line number, and the row is found by it.
    const int fila = int(columna(tabla, 2).indexOf(QString::number(linea)));
    ASSERT_GE(fila, 0) << columna(tabla, 3).join(u'\n').toStdString();
    EXPECT_EQ(tabla->item(fila, 1)->text(), u"Procesos.txt");
    EXPECT_TRUE(tabla->item(fila, 0)->text().endsWith(u"Procesos (Procesos)")) << tabla->item(fila, 0)->text().toStdString();
    EXPECT_EQ(tabla->item(fila, 3)->toolTip(), tabla->item(fila, 3)->text()) << "el texto entero en la ayuda emergente";
    EXPECT_EQ(tabla->textElideMode(), Qt::ElideMiddle);
    EXPECT_TRUE(tabla->item(fila, 3)->text().startsWith(u"faltan separadores")) << tabla->item(fila, 3)->text().toStdString();
    EXPECT_TRUE(revision->lblResumen()->text().contains(u"1 con problemas"));
}

// A close request during a run asks; yes lets the task in course end and
// lists the rest as not run; the window stays.
TEST_F(EscritorioDemo, CerrarDuranteLaEjecucionPreguntaYSeDetieneTrasLaTarea)
{
    QList<QWidget *> habilitados; // the main window's controls enabled while the question shows
    // While the stop question shows, records which main-window controls are enabled, then answers
    // yes.
    responde = [&](const CajaVista &caja) {
        if (!caja.texto.startsWith(u"¿Detener"))
            return QMessageBox::Ok;
        for (QWidget *control : {static_cast<QWidget *>(ventana.trvOpciones()), static_cast<QWidget *>(ventana.btnAceptar()),
                                 static_cast<QWidget *>(ventana.btnVistaPrevia()), static_cast<QWidget *>(ventana.btnRevisar()),
                                 static_cast<QWidget *>(ventana.btnCancelar())})
            if (control->isEnabled())
                habilitados << control;
        return QMessageBox::Yes;
    };
    marca(QStringLiteral("TipoRecurso"));
    marca(QStringLiteral("TipoDocumento"));
    marca(QStringLiteral("Categoria"));
    // Posted before aceptar, so it is handled inside the run's event processing, in the middle of
    // the run.
    QCoreApplication::postEvent(&ventana, new QCloseEvent);
    ventana.aceptar();

    ASSERT_GE(cajas.size(), 2);
    EXPECT_EQ(cajas[0].texto, u"¿Detener la actualización cuando termine la tarea en curso?\n"
                              u"La actualización queda en pausa hasta que responda.");
    EXPECT_TRUE(cajas[1].texto.startsWith(u"La actualización se detuvo a pedido del usuario: 2 de las tareas"))
        << cajas[1].texto.toStdString();
    EXPECT_EQ(habilitados, QList<QWidget *>{ventana.btnCancelar()}) << "solo Cancelar se usa durante la ejecución";
    EXPECT_TRUE(ventana.btnAceptar()->isEnabled()) << "después vuelve todo";
    EXPECT_TRUE(ventana.trvOpciones()->isEnabled());
    EXPECT_FALSE(fin.codigo()) << "el programa sigue";
    EXPECT_TRUE(ventana.isVisible());
    ASSERT_TRUE(ventana.ventanaInforme());
    QTableWidget *tabla = ventana.ventanaInforme()->tblTareas();
    // The first task ran and the other two did not; the Total row has no state.
    EXPECT_EQ(columna(tabla, 0),
              (QStringList{u"bien"_qs, u"no ejecutada"_qs, u"no ejecutada"_qs, QString()}));
    // Rows 1 and 2 are the two tasks that did not run.
    EXPECT_EQ(columna(tabla, 1).mid(1, 2), (QStringList{u"TipoDocumento"_qs, u"Categoria"_qs}));

    // Outside a run, closing ends the program at once.
    cajas.clear();
    QCloseEvent cierre;
    // Sent directly, with no run going on.
    QApplication::sendEvent(&ventana, &cierre);
    EXPECT_TRUE(cajas.isEmpty());
    EXPECT_EQ(fin.codigo(), FinPrograma::kPorUsuario);
}

// Loading a list twice meets its own keys: the question tells in Spanish
// which table refused what, keeps the number and the engine's text for the
// details, and Enter answers no.
TEST_F(EscritorioDemo, LaPreguntaDeErrorDiceQuePasoYSuRespuestaPorDefectoEsNo)
{
    // The first run loads Procesos and the second meets its own keys; `cajas` is cleared in
    // between, so only the second run's boxes remain.
    marca(QStringLiteral("Procesos"));
    ventana.aceptar();
    cajas.clear();
    marca(QStringLiteral("Procesos"));
    ventana.aceptar();

    const auto pregunta = std::find_if(cajas.cbegin(), cajas.cend(),
                                       [](const CajaVista &c) { return c.informativo == kPreguntaDeError; });
    ASSERT_NE(pregunta, cajas.cend()) << (cajas.isEmpty() ? std::string() : cajas[0].texto.toStdString());
    // '&No' is the default button's text with its mnemonic marker.
    EXPECT_EQ(pregunta->porDefecto, u"&No");
    EXPECT_TRUE(pregunta->texto.contains(u"la tabla Procesos rechazó una clave repetida", Qt::CaseInsensitive)) << pregunta->texto.toStdString();
    EXPECT_TRUE(pregunta->texto.startsWith(u"En la tarea «")) << pregunta->texto.toStdString();
    EXPECT_TRUE(pregunta->texto.contains(u"línea 1 de «Procesos.txt»")) << pregunta->texto.toStdString();
    // The details begin with the engine's error number.
    EXPECT_TRUE(pregunta->detalles.startsWith(u"Número: -2147217873\n")) << pregunta->detalles.toStdString();
    EXPECT_FALSE(fin.codigo());
}

// After a yes the "Error: " box carries the critical icon.
TEST_F(EscritorioDemo, TrasUnSiElMensajeDeErrorEsCritico)
{
    marca(QStringLiteral("Procesos"));
    ventana.aceptar();
    cajas.clear();
    // Answers yes to the error question and Ok to everything else.
    responde = [](const CajaVista &caja) {
        return caja.informativo == kPreguntaDeError ? QMessageBox::Yes : QMessageBox::Ok;
    };
    marca(QStringLiteral("Procesos"));
    ventana.aceptar();
    const auto error = std::find_if(cajas.cbegin(), cajas.cend(),
                                    [](const CajaVista &c) { return c.texto.startsWith(u"Error: "); });
    ASSERT_NE(error, cajas.cend());
    EXPECT_EQ(error->icono, QMessageBox::Critical);
    // The yes ends the program with kPorError in `fin`.
    EXPECT_EQ(fin.codigo(), FinPrograma::kPorError);
}

} // namespace

int main(int argc, char **argv)
{
    // Tests run offscreen unless the caller chose a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication is made first and takes the options Qt recognises out of argv, then GoogleTest
    // reads what remains.
    QApplication aplicacion(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
