/*
 * Drives the connection assistant that start-up shows on a machine with no settings, and checks
 * what it writes, what it refuses and what it leaves behind. Before each test the fixture points
 * the user's config folder, data folder, odbc.ini and temp folder into a private temporary folder.
 * `arranca` queues a zero-delay timer and then enters start-up, so the timer fires inside the
 * assistant's modal loop and hands the active modal widget to the test's handler. A click on
 * Cancelar inside the handler makes start-up throw FinPrograma, which the tests catch with
 * EXPECT_THROW. When the assistant saves instead, what start-up returns is kept in `bloqueo`.
 */
#include "app/AsistenteConexion.h"
#include "app/Inicio.h"
#include "app/Terminacion.h"
#include "comun/Contexto.h"
#include "comun/FinPrograma.h"
#include "inicio/Arranque.h"
#include "support/PantallaGrabadora.h"
#include "support/Temporal.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <functional>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelvora;

namespace {

// A machine without any settings: no --system-dir, the user's folders and
// odbc.ini in a private folder, no /etc/Tervion.INI.
class Asistente : public ::testing::Test {
protected:
    // The assistant only appears when no configuration is found, so a machine with the system-wide
    // file skips the test instead of failing it; TERVION_SYSTEM_DIR is cleared for the same
    // reason.
    void SetUp() override
    {
        if (QFileInfo::exists(QStringLiteral("/etc/Tervion.INI")))
            GTEST_SKIP() << "este equipo tiene /etc/Tervion.INI";
        qunsetenv("TERVION_SYSTEM_DIR");
        // Each variable points into `temporal`, so nothing the assistant writes reaches the real
        // home folder; the paths checked later, such as config/kelvora/Tervion.INI, follow from
        // XDG_CONFIG_HOME set here.
        qputenv("XDG_CONFIG_HOME", temporal.ruta(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", temporal.ruta(QStringLiteral("datos")).toUtf8());
        qputenv("ODBCINI", temporal.ruta(QStringLiteral("odbc.ini")).toUtf8());
        qputenv("TMPDIR", temporal.ruta().toUtf8());
    }

    // Start-up with the assistant; `maneja` works the assistant once it shows.
    void arranca(const std::function<void(AsistenteConexion &)> &maneja)
    {
        // The timer has to be queued before Arranca, because Arranca blocks in the assistant's
        // modal loop; the zero-delay shot runs on that loop's first pass. The lambda runs while
        // arranca is still on the stack, so capturing `maneja` by reference holds.
        QTimer::singleShot(0, [&] {
            auto *asistente = dynamic_cast<AsistenteConexion *>(QApplication::activeModalWidget());
            // ASSERT_NE returns only from this lambda, not from the test.
            ASSERT_NE(asistente, nullptr);
            maneja(*asistente);
        });
        // When the handler clicks Cancelar, Arranca throws instead of returning, and `bloqueo`
        // stays empty.
        bloqueo = Arranca(ctx, QStringLiteral("kelvora"), [this] { return MuestraAsistenteConexion(ctx); });
    }

    // Matches the exact visible text, searching all descendants, including the buttons of a dialog
    // button box; returns null when none matches, and callers click the result straight away.
    static QPushButton *boton(AsistenteConexion &asistente, const QString &texto)
    {
        for (QPushButton *b : asistente.findChildren<QPushButton *>())
            if (b->text() == texto)
                return b;
        return nullptr;
    }

    // Order matters: `ctx` is built from `pantalla`, so `pantalla` must come first; `bloqueo` is
    // declared last, so it is destroyed before the temporary folder.
    CarpetaTemporal temporal;
    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
    std::unique_ptr<BloqueoArchivo> bloqueo;
};

TEST_F(Asistente, SinConfiguracionUnaBaseNuevaLlevaAlIngreso)
{
    const QString base = temporal.ruta(QStringLiteral("bases/tervion.db"));
    arranca([&](AsistenteConexion &asistente) {
        EXPECT_TRUE(asistente.findChild<QLabel *>()->text().startsWith(
            u"No se encontró el archivo de configuración Tervion.INI"));
        asistente.opcionNueva()->setChecked(true);
        asistente.archivoNuevo()->setText(base);
        asistente.nombreNuevo()->setText(QStringLiteral("TervionNueva"));
        // Both user and password empty: the user is asked for first, with
        // the focus there; the next check clears the old reason.
        boton(asistente, QStringLiteral("Guardar"))->click();
        EXPECT_EQ(asistente.estado()->text(), u"Escriba el código del primer usuario del programa.");
        EXPECT_EQ(asistente.focusWidget(), asistente.usuarioNuevo());
        asistente.usuarioNuevo()->setText(QStringLiteral("ana"));
        boton(asistente, QStringLiteral("Guardar"))->click();
        EXPECT_EQ(asistente.estado()->text(), u"La contraseña está vacía.");
        EXPECT_EQ(asistente.focusWidget(), asistente.claveNueva());
        asistente.claveNueva()->setText(QStringLiteral("clave1"));
        // A code of four digits is refused before anything is made.
        asistente.codCiudad()->setText(QStringLiteral("0500"));
        boton(asistente, QStringLiteral("Guardar"))->click();
        EXPECT_TRUE(asistente.isVisible());
        // The refusal names the required five digits, and no database file exists yet.
        EXPECT_TRUE(asistente.estado()->text().contains(u"5 cifras")) << asistente.estado()->text().toStdString();
        EXPECT_FALSE(QFileInfo::exists(base));
        asistente.codCiudad()->setText(QStringLiteral("05001"));
        boton(asistente, QStringLiteral("Guardar"))->click();
        // Hidden means the assistant accepted and closed; the status text is streamed only to
        // explain a failure.
        EXPECT_FALSE(asistente.isVisible()) << asistente.estado()->text().toStdString();
    });

    const QString ini = temporal.ruta(QStringLiteral("config/kelvora/Tervion.INI"));
    // Two messages reach the recording screen: first the start-up complaint that brought up the
    // assistant, then where the settings were saved.
    ASSERT_EQ(pantalla.mensajes.size(), 2);
    EXPECT_EQ(pantalla.mensajes[0].texto, u"CUATRO-La base de datos no se encuentra configurada correctamente.");
    EXPECT_EQ(pantalla.mensajes[1].texto, QStringLiteral("La configuración se guardó en %1.").arg(ini));
    // The INI holds only the data source name, a query timeout and the city code; the user and
    // password are not written there.
    EXPECT_EQ(temporal.lee(QStringLiteral("config/kelvora/Tervion.INI")),
              QByteArray("[ODBC]\nDBName=TervionNueva;\nQueryTimeout=60;\n[Main]\nCodCiudad=05001;\n"));
    EXPECT_TRUE(temporal.lee(QStringLiteral("odbc.ini")).contains("[TervionNueva]"));
    // The new database file is readable and writable by its owner alone.
    EXPECT_EQ(QFileInfo(base).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                 | QFileDevice::WriteUser);
    EXPECT_EQ(ctx.strNombreBD, u"TervionNueva");

    // The login window, with the user the assistant made.
    Terminacion fin;
    // Logging in as the user the assistant made shows the database holds that user, password and
    // city code, and that `ctx` now names the new source.
    Inicio inicio(ctx, fin);
    inicio.show();
    inicio.txtUsuario()->setText(QStringLiteral("ana"));
    inicio.txtClave()->setText(QStringLiteral("clave1"));
    inicio.intentaIngreso();
    EXPECT_EQ(inicio.result(), QDialog::Accepted);
    EXPECT_TRUE(ctx.cnnBD->abierta());
    EXPECT_EQ(ctx.strMunicipioUsuario, u"05001");
}

TEST_F(Asistente, ProbarConexionMuestraElTextoDelControlador)
{
    temporal.escribe(QStringLiteral("odbc.ini"),
                     QStringLiteral("[ODBC Data Sources]\nRota = SQLite3 ODBC Driver\nTervion = SQLite3 ODBC Driver\n\n"
                                    "[Rota]\nDriver=NoInstalado\n\n[Tervion]\nDriver=NoInstalado\n")
                         .toUtf8());
    EXPECT_THROW(arranca([&](AsistenteConexion &asistente) {
                     ASSERT_TRUE(asistente.opcionExistente()->isChecked());
                     // findData looks the source up by its stored name, not by its row.
                     asistente.origenes()->setCurrentIndex(asistente.origenes()->findData(QStringLiteral("Rota")));
                     asistente.codCiudad()->setText(QStringLiteral("05001"));
                     EXPECT_FALSE(asistente.pruebaConexion());
                     EXPECT_TRUE(asistente.estado()->text().startsWith(u"El origen de datos Rota no abre: "));
                     // More than 40 characters means some text from the driver manager follows the
                     // prefix, which is 33 characters long.
                     EXPECT_GT(asistente.estado()->text().size(), 40) << asistente.estado()->text().toStdString();
                     // A new database never takes an existing source's name.
                     EXPECT_EQ(asistente.nombreNuevo()->text(), u"Tervion2");
                     asistente.opcionNueva()->setChecked(true);
                     // 'rota' differs from the existing 'Rota' only in case and is still refused.
                     asistente.nombreNuevo()->setText(QStringLiteral("rota"));
                     asistente.archivoNuevo()->setText(temporal.ruta(QStringLiteral("otra.db")));
                     asistente.usuarioNuevo()->setText(QStringLiteral("ana"));
                     asistente.claveNueva()->setText(QStringLiteral("clave1"));
                     EXPECT_FALSE(asistente.guarda());
                     EXPECT_EQ(asistente.estado()->text(),
                               u"Ya existe el origen de datos rota; elija otro nombre para la base nueva.");
                     // The refusal comes before the database file would be made.
                     EXPECT_FALSE(QFileInfo::exists(temporal.ruta(QStringLiteral("otra.db"))));
                     // Cancelar makes Arranca throw FinPrograma out of the modal loop, and the
                     // EXPECT_THROW around arranca catches it.
                     boton(asistente, QStringLiteral("Cancelar"))->click();
                 }),
                 FinPrograma);
    // Cancel ends the program as a failed start-up does, writing nothing.
    EXPECT_FALSE(QFileInfo::exists(temporal.ruta(QStringLiteral("config/kelvora/Tervion.INI"))));
}

// A SQLite data source whose file is missing is refused as at start-up;
// the test makes no empty database in its place.
TEST_F(Asistente, ProbarConexionSinElArchivoNoCreaNada)
{
    // Neither the file nor its folder exists; the checks at the end show that neither was made.
    const QString base = temporal.ruta(QStringLiteral("falta/tervion.db"));
    temporal.escribe(QStringLiteral("odbc.ini"),
                     QStringLiteral("[ODBC Data Sources]\nFalta = SQLite3 ODBC Driver\n\n"
                                    "[Falta]\nDriver=SQLite3 ODBC Driver\nDatabase=%1\n")
                         .arg(base)
                         .toUtf8());
    EXPECT_THROW(arranca([&](AsistenteConexion &asistente) {
                     asistente.origenes()->setCurrentIndex(asistente.origenes()->findData(QStringLiteral("Falta")));
                     asistente.codCiudad()->setText(QStringLiteral("05001"));
                     EXPECT_FALSE(asistente.pruebaConexion());
                     // The reason quotes the full missing path.
                     EXPECT_EQ(asistente.estado()->text(),
                               QStringLiteral("El origen de datos Falta no abre: No se pudo encontrar el archivo '%1'.")
                                   .arg(base));
                     // Saving refuses the same source, so no settings point at the missing file.
                     EXPECT_FALSE(asistente.guarda());
                     boton(asistente, QStringLiteral("Cancelar"))->click();
                 }),
                 FinPrograma);
    EXPECT_FALSE(QFileInfo::exists(base));
    // Not even the parent folder was created.
    EXPECT_FALSE(QFileInfo::exists(temporal.ruta(QStringLiteral("falta"))));
    EXPECT_FALSE(QFileInfo::exists(temporal.ruta(QStringLiteral("config/kelvora/Tervion.INI"))));
}

// A server that never answers: the test says that it waits, only Cancelar
// can be used, and Cancelar ends the program without waiting for it.
TEST_F(Asistente, ProbarConUnServidorMudoSeCancelaSinEsperarlo)
{
    // A socket that takes connections and never answers them.
    const int mudo = socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so the port is 0 and bind lets the kernel pick a free one; getsockname
    // then reads that port back into `direccion` for the odbc.ini below.
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(mudo, reinterpret_cast<sockaddr *>(&direccion), sizeof direccion), 0);
    // Once the socket listens, the kernel completes TCP handshakes into the backlog, so the
    // client's connect succeeds but no byte ever comes back.
    ASSERT_EQ(listen(mudo, 4), 0);
    socklen_t largo = sizeof direccion;
    getsockname(mudo, reinterpret_cast<sockaddr *>(&direccion), &largo);
    // The guard closes the socket when the test returns, after the exception has been caught.
    const auto cierra = qScopeGuard([mudo] { close(mudo); });
    temporal.escribe(QStringLiteral("odbc.ini"),
                     QStringLiteral("[ODBC Data Sources]\nMudo = PostgreSQL Unicode\n\n"
                                    "[Mudo]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\n"
                                    "Database=tervion\nUsername=nadie\n")
                         .arg(ntohs(direccion.sin_port))
                         .toUtf8());
    // Starts true, so the EXPECT_FALSE at the end passes only if pruebaConexion returned false
    // before start-up ended.
    bool probada = true;
    EXPECT_THROW(arranca([&](AsistenteConexion &asistente) {
                     asistente.origenes()->setCurrentIndex(asistente.origenes()->findData(QStringLiteral("Mudo")));
                     asistente.codCiudad()->setText(QStringLiteral("05001"));
                     // The delay is the wait notice's threshold plus three update steps, so the
                     // notice has had time to show. The shot fires while pruebaConexion is still
                     // waiting, which needs the event loop to keep running during the test. With
                     // the assistant as context, the shot is dropped if the assistant goes first.
                     QTimer::singleShot(kAvisoDeEsperaMs + 3 * kPasoDeEsperaMs, &asistente, [&] {
                         EXPECT_TRUE(asistente.estado()->text().startsWith(u"Probando Mudo: esperando al servidor"))
                             << asistente.estado()->text().toStdString();
                         EXPECT_FALSE(boton(asistente, QStringLiteral("Guardar"))->isEnabled());
                         EXPECT_FALSE(boton(asistente, QStringLiteral("Probar conexión"))->isEnabled());
                         // Cancelar ends the program while the server still has not answered.
                         boton(asistente, QStringLiteral("Cancelar"))->click();
                     });
                     probada = asistente.pruebaConexion();
                 }),
                 FinPrograma);
    EXPECT_FALSE(probada);
}

} // namespace
