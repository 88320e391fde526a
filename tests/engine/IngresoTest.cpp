/*
 * Tests IntentaIngreso against a Usuario table on SQLite, native SQLite and PostgreSQL. The first
 * suite sets one column of the user row to NULL per case and checks that a failed read never
 * counts as a password match. The second stores the password in each of three encodings and checks
 * acceptance, refusal, the attempt counter and one pause per refusal. ConTablaUsuario builds the
 * table and, on PostgreSQL, the login roles once per test. Each case then rewrites the single row
 * and the role's password before a fresh Instalacion tries the login.
 */
#include "inicio/Ingreso.h"
#include "comun/Utilidades.h"
#include "engine/EntornoOdbc.h"

#include <QCryptographicHash>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The login against a user row with a NULL in one of the columns read before
// the password comparison. On PostgreSQL the login also logs into the server
// as the user, so the role's password is set to what is typed.
struct CasoNulo {
    const char *columna;    // set to NULL
    const char *tecleada;   // the password typed; the stored one is "clave1"
    bool respuesta;         // ManejaError's answer
    // The result IntentaIngreso must return for this case.
    ResultadoIngreso esperado;
    const char *mensaje;    // the one message shown, or nullptr
    // The value ctx.intIntentos must hold afterwards: 1 for a counted refusal, 0 when the login is
    // accepted or when the "no" answer ends it.
    int intentos;
};

// A NULL stored password refuses even the right password "clave1". A NULL name with the "no"
// answer (last case) refuses without a message and without counting an attempt.
const CasoNulo kCasos[] = {
    {"Nombre_Usuario", "otra1", true, ResultadoIngreso::Rechazado, "Contraseña de Usuario Incorrecta", 1},
    {"Nombre_Usuario", "clave1", true, ResultadoIngreso::Aceptado, nullptr, 0},
    {"Categoria_Usuario", "otra1", true, ResultadoIngreso::Rechazado, "Contraseña de Usuario Incorrecta", 1},
    {"Passw_Usuario", "otra1", true, ResultadoIngreso::Rechazado, "Contraseña de Usuario Incorrecta", 1},
    {"Passw_Usuario", "clave1", true, ResultadoIngreso::Rechazado, "Contraseña de Usuario Incorrecta", 1},
    {"Nombre_Usuario", "clave1", false, ResultadoIngreso::Rechazado, nullptr, 0},
};

// Table Usuario, empty, and on PostgreSQL a login role for each user code
// that the login may be tried with.
class ConTablaUsuario : public EnMotor {
protected:
    // roles are the user codes a login will be tried with. On PostgreSQL the table is dropped
    // first, which also removes its grants, so DROP ROLE does not fail on a role that still holds
    // privileges.
    void creaTablaUsuario(const QStringList &roles)
    {
        if (esPostgres()) {
            cnn.ejecutaNativo(QStringLiteral("DROP TABLE IF EXISTS Usuario"));
            for (const QString &rol : roles) {
                cnn.ejecutaNativo(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(rol));
                // LOGIN lets IntentaIngreso connect to the server as that user.
                cnn.ejecutaNativo(QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(rol));
            }
        }
        cnn.ejecuta(QStringLiteral("CREATE TABLE Usuario (Cod_Usuario varchar(8) NOT NULL, Nombre_Usuario varchar(50), "
                                   "Estado_Usuario int, Categoria_Usuario int, Passw_Usuario varchar(64), "
                                   "Cod_Mun_Contratacion_Usuario varchar(5), Institucion_Usuario varchar(12))"));
        // Granted only after the table exists, so a session opened as the role can read Usuario.
        if (esPostgres())
            for (const QString &rol : roles)
                cnn.ejecutaNativo(QStringLiteral("GRANT SELECT ON Usuario TO \"%1\"").arg(rol));
    }
};

// An empty subclass, so these cases get their own parameterized suite name.
class IngresoConNulos : public ConTablaUsuario {};

TEST_P(IngresoConNulos, UnaLecturaFallidaNuncaCuentaComoCoincidencia)
{
    creaTablaUsuario({QStringLiteral("PEPE")});
    for (const CasoNulo &caso : kCasos) {
        SCOPED_TRACE(std::string(caso.columna) + " / " + caso.tecleada + (caso.respuesta ? " / sí" : " / no"));
        const QString tecleada = QString::fromUtf8(caso.tecleada);
        cnn.ejecuta(QStringLiteral("DELETE FROM Usuario"));
        // The stored password is always EncriptaClave("clave1", true), so only the typed password,
        // the NULL column and the answer vary.
        cnn.prepara(QStringLiteral("INSERT INTO Usuario VALUES ('PEPE', 'Pepe', 0, 1, ?, '05001', '050010000101')"))
            .ejecuta({clsUtilidades::EncriptaClave(QStringLiteral("clave1"), true)});
        // There is a single row, so the UPDATE without WHERE nulls that column in it alone.
        cnn.ejecuta(QStringLiteral("UPDATE Usuario SET %1 = NULL").arg(QString::fromUtf8(caso.columna)));
        // The role gets the typed password in upper case, so the server login itself does not
        // refuse it and any refusal comes from the row.
        if (esPostgres())
            cnn.ejecutaNativo(QStringLiteral("ALTER ROLE \"PEPE\" PASSWORD '%1'").arg(tecleada.toUpper()));

        // A new Instalacion per case starts with no recorded questions or messages and a zero
        // counter.
        Instalacion instalacion(ajustesAdministrador());
        instalacion.pantalla.respuestaError = caso.respuesta;
        EXPECT_EQ(IntentaIngreso(instalacion.ctx, QStringLiteral("PEPE"), tecleada), caso.esperado);
        // Whatever the answer, the NULL read raises exactly one question, number 94.
        ASSERT_EQ(instalacion.pantalla.preguntas.size(), 1);
        EXPECT_EQ(instalacion.pantalla.preguntas[0].numero, 94);
        EXPECT_EQ(instalacion.ctx.intIntentos, caso.intentos);
        if (caso.mensaje) {
            ASSERT_EQ(instalacion.pantalla.mensajes.size(), 1);
            EXPECT_EQ(instalacion.pantalla.mensajes[0].texto, QString::fromUtf8(caso.mensaje));
            EXPECT_EQ(instalacion.pantalla.mensajes[0].titulo, u"Seguridad Tervion");
        } else {
            EXPECT_TRUE(instalacion.pantalla.mensajes.isEmpty());
        }
        // The connection stays open only after an acceptance. It is closed so the next case starts
        // unconnected.
        EXPECT_EQ(instalacion.ctx.cnnBD->abierta(), caso.esperado == ResultadoIngreso::Aceptado);
        instalacion.ctx.cnnBD->cierra();
    }
}

// The parameter string becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Motores, IngresoConNulos, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

// The login against each encoding a stored password may have, a wrong
// password and an unknown user: each refusal counted comes after a pause.
class IngresoConClaves : public ConTablaUsuario {};

TEST_P(IngresoConClaves, CadaCodificacionGuardadaYUnaPausaPorRechazo)
{
    // Three encodings of "clave1": EncriptaClave with true, the upper-case hex SHA-256 of its
    // bytes, and CodificaClave with an empty second argument.
    const QString derivada = clsUtilidades::EncriptaClave(QStringLiteral("clave1"), true);
    const QString sha256 = QString::fromLatin1(
        QCryptographicHash::hash("clave1", QCryptographicHash::Sha256).toHex().toUpper());
    const QString codificada = clsUtilidades::CodificaClave(QStringLiteral("clave1"), QString());
    const struct {
        const char *usuario;
        QString guardada; // PEPE's stored password
        const char *tecleada;
        ResultadoIngreso esperado;
        const char *mensaje; // the one message shown, or nullptr
    } casos[] = {
        {"PEPE", derivada, "clave1", ResultadoIngreso::Aceptado, nullptr},
        {"PEPE", sha256, "clave1", ResultadoIngreso::Aceptado, nullptr},
        {"PEPE", codificada, "clave1", ResultadoIngreso::Aceptado, nullptr},
        {"PEPE", derivada, "otra1", ResultadoIngreso::Rechazado, "Contraseña de Usuario Incorrecta"},
        {"PEPE", sha256, "otra1", ResultadoIngreso::Rechazado, "Contraseña de Usuario Incorrecta"},
        {"NADIE", derivada, "clave1", ResultadoIngreso::Rechazado, "Usuario No Existe en Tervion"},
    };
    // NADIE gets a role too, so on PostgreSQL the server accepts that user and the refusal must
    // come from the missing row.
    creaTablaUsuario({QStringLiteral("PEPE"), QStringLiteral("NADIE")});
    for (const auto &caso : casos) {
        const QString usuario = QString::fromLatin1(caso.usuario);
        const QString tecleada = QString::fromLatin1(caso.tecleada);
        SCOPED_TRACE(usuario.toStdString() + " / " + caso.guardada.toStdString() + " / " + caso.tecleada);
        cnn.ejecuta(QStringLiteral("DELETE FROM Usuario"));
        // The row is always PEPE's. In the NADIE case no row matches the user.
        cnn.prepara(QStringLiteral("INSERT INTO Usuario VALUES ('PEPE', 'Pepe', 0, 1, ?, '05001', '050010000101')"))
            .ejecuta({caso.guardada});
        if (esPostgres())
            cnn.ejecutaNativo(QStringLiteral("ALTER ROLE \"%1\" PASSWORD '%2'").arg(usuario, tecleada.toUpper()));

        // respuestaError is left at its default, since no case here reaches ManejaError's
        // question.
        Instalacion instalacion(ajustesAdministrador());
        EXPECT_EQ(IntentaIngreso(instalacion.ctx, usuario, tecleada), caso.esperado);
        const bool rechazado = caso.esperado == ResultadoIngreso::Rechazado;
        // Each refusal counts exactly one attempt and one pause; an acceptance counts neither.
        EXPECT_EQ(instalacion.ctx.intIntentos, rechazado ? 1 : 0);
        EXPECT_EQ(instalacion.pantalla.esperasTrasFallo, rechazado ? 1 : 0);
        if (caso.mensaje) {
            ASSERT_EQ(instalacion.pantalla.mensajes.size(), 1);
            EXPECT_EQ(instalacion.pantalla.mensajes[0].texto, QString::fromUtf8(caso.mensaje));
        } else {
            EXPECT_TRUE(instalacion.pantalla.mensajes.isEmpty());
        }
        instalacion.ctx.cnnBD->cierra();
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, IngresoConClaves, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
