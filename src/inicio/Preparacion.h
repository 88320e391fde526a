#pragma once

#include <QString>
#include <optional>

namespace kelvora {

class Conexion;

// What an installation needs before its first run: the settings file, a new
// SQLite database, the program's users. Shared by the desktop assistant and
// kelvora-cli setup, schema --admin and user.

// Why a municipality code cannot be the installation's (not five digits, or
// missing from table Municipio when the database has that table); empty when
// it can. Without a connection only the form is checked.
QString RevisaCodCiudad(const QString &codigo, Conexion *cnn = nullptr);

// The first place of LugaresDeConfiguracion where the settings file can be
// written: an existing file that admits writing, or a folder that does
// (the user's folder is created). Empty when there is none.
QString LugarEscribible();

// The credentials of the connection made before the login (UserNameBD and
// PasswordBD of the settings); both empty: the data source's own.
struct Credenciales {
    QString usuario;
    QString clave;
};

// The credentials that the settings file `archivo` holds; empty when it
// holds none or cannot be read.
Credenciales CredencialesGuardadas(const QString &archivo);

// Why the settings file cannot hold these credentials (a value is read up
// to its first semicolon, without blanks around it, and at most 78
// characters of it); empty when it can.
QString RevisaCredenciales(const Credenciales &credenciales);

// Writes DBName and CodCiudad into the settings file `archivo` (created,
// with its folder, when missing; other lines kept), and QueryTimeout=60;
// when the file has none. Given credentials with a user, writes them too
// (UserNameBD, PasswordBD), and the file is then readable by its owner only
// (0600): made so when new, narrowed first when it exists. Throws Error.
void GuardaConfiguracion(const QString &archivo, const QString &dataSource, const QString &codCiudad,
                         const Credenciales &credenciales = {});

// The first program user of a new database.
struct UsuarioInicial {
    QString codigo;
    QString codCiudad;
    QString clave;
};

// The family database on the empty database of `cnn`, named `nombre` in
// messages: schema, seed rows, the demonstration rows when asked and the
// first user, in one transaction, so that a failure (or a stop) leaves the
// database as it was and the command can be given again. A database that
// already holds family tables is refused (see ExigeBaseSinFamilia). Throws
// Error.
void CreaBaseDeLaFamilia(Conexion &cnn, const QString &nombre, const std::optional<UsuarioInicial> &usuario,
                         bool demostracion = false);

// A new SQLite database in `archivo` (which must not exist), readable by its
// owner only, with the family database and, when given, its first user
// (CreaBaseDeLaFamilia). It is made in a temporary file of the same folder
// and renamed into place once complete; only then is the user's data source
// `dataSource` written for it. A failure leaves neither file nor data
// source. Throws Error.
void CreaBaseSqlite(const QString &archivo, const QString &dataSource,
                    const std::optional<UsuarioInicial> &usuario = std::nullopt);

// Why a password cannot be a program user's (empty, longer than the six
// characters the login window takes, blanks at its ends); empty when it can.
QString RevisaClave(const QString &clave);

// Checks what a new program user is made of without the database: the code,
// the municipality's form and the password. Throws Error. Called before a
// new database is made, so that a refusal leaves nothing half made.
void RevisaUsuarioNuevo(const QString &codigo, const QString &codCiudad, const QString &clave);

// Adds the program user `codigo` (in capitals), active, with its
// municipality and the password in the program's encoding. The municipality
// is looked up in table Municipio, except in a database just made
// (`baseNueva`), whose seed holds only a few municipalities. Throws Error,
// also when the user exists.
void AgregaUsuario(Conexion &cnn, const QString &codigo, const QString &codCiudad, const QString &clave,
                   bool baseNueva = false);

// Gives the existing program user `codigo` a new password. Throws Error.
void CambiaClave(Conexion &cnn, const QString &codigo, const QString &clave);

} // namespace kelvora
