#include "inicio/RolesServidor.h"

#include "db/Conexion.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <array>
#include <openssl/evp.h>

namespace kelvora {

namespace {

// The role that owns the family's tables: the owner of table Usuario, or of
// the database while the family's tables are still to be made.
const QString kDuenoDeLaFamilia = QStringLiteral(
    "SELECT r.rolname AS dueno FROM pg_roles r WHERE r.oid = COALESCE("
    "(SELECT relowner FROM pg_class WHERE oid = to_regclass('usuario')), "
    "(SELECT datdba FROM pg_database WHERE datname = current_database()))");

QString DuenoDeLaFamilia(Conexion &cnn)
{
    return cnn.consultaNativa(kDuenoDeLaFamilia).campo(QStringLiteral("dueno")).toString();
}

// A name as an identifier of each engine, whatever it holds.
QString IdentificadorPostgres(const QString &nombre)
{
    return u'"' + QString(nombre).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString IdentificadorSqlServer(const QString &nombre)
{
    return u'[' + QString(nombre).replace(u']', QStringLiteral("]]")) + u']';
}

// The user's login or role: its code without blanks, in capitals.
QString Ingreso(const QString &codigo)
{
    return codigo.trimmed().toUpper();
}

// PBKDF2 with HMAC-SHA-256, one block of output (32 bytes), as SCRAM salts
// the password.
QByteArray Pbkdf2Sha256(const QByteArray &clave, const QByteArray &sal, int iteraciones)
{
    QByteArray resultado(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(clave.constData(), int(clave.size()), reinterpret_cast<const unsigned char *>(sal.constData()),
                          int(sal.size()), iteraciones, EVP_sha256(), int(resultado.size()),
                          reinterpret_cast<unsigned char *>(resultado.data()))
        != 1)
        throw Error(7, QStringLiteral("Memoria insuficiente para derivar la contraseña"));
    return resultado;
}

QString AlterRole(const QString &codigo, const QString &clave)
{
    return QStringLiteral("ALTER ROLE %1 PASSWORD '%2';").arg(IdentificadorPostgres(Ingreso(codigo)), SecretoScram(clave));
}

} // namespace

void AdoptaRolDelDueno(Conexion &cnn)
{
    if (cnn.motor() != Motor::PostgreSQL)
        return;
    // set_config('role', ...) is SET ROLE with the role as a value, not as a
    // name pasted into the statement.
    cnn.consultaNativa(QStringLiteral("SELECT set_config('role', d.dueno, false) AS rol FROM (%1) d "
                                      "WHERE d.dueno <> session_user AND pg_has_role(session_user, d.dueno, 'MEMBER')")
                           .arg(kDuenoDeLaFamilia));
}

QString SecretoScram(const QString &clave)
{
    constexpr int kIteraciones = 4096; // the server's own default
    // SASLprep leaves the letters a password here is made of as they are in
    // their composed form.
    const QByteArray texto = clave.toUpper().trimmed().normalized(QString::NormalizationForm_KC).toUtf8();
    std::array<quint32, 4> azar;
    QRandomGenerator::system()->generate(azar.begin(), azar.end());
    const QByteArray sal(reinterpret_cast<const char *>(azar.data()), sizeof azar);
    const QByteArray salada = Pbkdf2Sha256(texto, sal, kIteraciones);
    const QByteArray cliente =
        QMessageAuthenticationCode::hash("Client Key", salada, QCryptographicHash::Sha256);
    const QByteArray servidor =
        QMessageAuthenticationCode::hash("Server Key", salada, QCryptographicHash::Sha256);
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(kIteraciones)
        .arg(QString::fromLatin1(sal.toBase64()),
             QString::fromLatin1(QCryptographicHash::hash(cliente, QCryptographicHash::Sha256).toBase64()),
             QString::fromLatin1(servidor.toBase64()));
}

QString IngresoDelMotor(Conexion &cnn, const QString &codigo, const QString &clave)
{
    switch (cnn.motor()) {
    case Motor::PostgreSQL:
        return QStringLiteral("En PostgreSQL el ingreso abre la base de datos con el rol del propio usuario y su "
                              "contraseña en mayúsculas; créelo como administrador del servidor (la contraseña va "
                              "cifrada):\n"
                              "  CREATE ROLE %1 LOGIN PASSWORD '%2';\n"
                              "  GRANT %3 TO %1;")
            .arg(IdentificadorPostgres(Ingreso(codigo)), SecretoScram(clave),
                 IdentificadorPostgres(DuenoDeLaFamilia(cnn)));
    case Motor::SqlServer:
        return QStringLiteral("En SQL Server el ingreso abre la base de datos con el inicio de sesión del propio "
                              "usuario y su contraseña en mayúsculas; créelo como administrador del servidor:\n"
                              "  CREATE LOGIN %1 WITH PASSWORD = 'CONTRASEÑA EN MAYÚSCULAS';\n"
                              "  CREATE USER %1 FOR LOGIN %1;\n"
                              "  ALTER ROLE db_owner ADD MEMBER %1;")
            .arg(IdentificadorSqlServer(Ingreso(codigo)));
    default:
        return {};
    }
}

QString CambiaClaveDelIngreso(Conexion &cnn, const QString &codigo, const QString &clave)
{
    const QString ingreso = Ingreso(codigo);
    switch (cnn.motor()) {
    case Motor::PostgreSQL:
        break;
    case Motor::SqlServer:
        return QStringLiteral("En SQL Server el ingreso usa la contraseña en mayúsculas; cámbiela también en el "
                              "inicio de sesión, como administrador del servidor:\n"
                              "  ALTER LOGIN %1 WITH PASSWORD = 'CONTRASEÑA EN MAYÚSCULAS';")
            .arg(IdentificadorSqlServer(ingreso));
    default:
        return {};
    }
    if (cnn.consultaNativa(QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname = ?"), {ingreso}).eof())
        return QStringLiteral("El rol %1 no existe en el servidor. ").arg(ingreso) + IngresoDelMotor(cnn, codigo, clave);
    // Roles are altered with the login role's own rights, not the owner's.
    cnn.ejecutaNativo(QStringLiteral("RESET ROLE"));
    try {
        cnn.ejecutaNativo(AlterRole(codigo, clave));
    } catch (const Error &e) {
        AdoptaRolDelDueno(cnn);
        if (e.numero() != numero::PermisoDenegado)
            throw;
        return QStringLiteral("El rol %1 del servidor conserva su contraseña anterior: esta conexión no puede "
                              "cambiarla. Cámbiela como administrador del servidor (la contraseña va cifrada, en "
                              "mayúsculas como la usa el ingreso):\n  %2")
            .arg(ingreso, AlterRole(codigo, clave));
    }
    AdoptaRolDelDueno(cnn);
    return QStringLiteral("Contraseña del rol %1 cambiada también en el servidor.").arg(ingreso);
}

} // namespace kelvora
