#pragma once

#include <QString>

namespace kelvora {

class ConexionOdbc;

// What an installation needs before its first run: the settings file, a new
// SQLite database, the program's users. Shared by the desktop assistant and
// kelvora-cli setup, schema --admin and user.

// Why a municipality code cannot be the installation's (not five digits, or
// missing from table Municipio when the database has that table); empty when
// it can. Without a connection only the form is checked.
QString RevisaCodCiudad(const QString &codigo, ConexionOdbc *cnn = nullptr);

// The first place of LugaresDeConfiguracion where the settings file can be
// written: an existing file that admits writing, or a folder that does
// (the user's folder is created). Empty when there is none.
QString LugarEscribible();

// Writes DBName and CodCiudad into the settings file `archivo` (created,
// with its folder, when missing; other lines kept), and QueryTimeout=60;
// when the file has none. Throws Error.
void GuardaConfiguracion(const QString &archivo, const QString &dataSource, const QString &codCiudad);

// A new SQLite database in `archivo` (which must not exist), readable by its
// owner only, reached through the user's data source `dataSource`, with the
// family schema and its seed rows. A failure after the file was made removes
// the file and the data source again. Throws Error.
void CreaBaseSqlite(const QString &archivo, const QString &dataSource);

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
void AgregaUsuario(ConexionOdbc &cnn, const QString &codigo, const QString &codCiudad, const QString &clave,
                   bool baseNueva = false);

// Gives the existing program user `codigo` a new password. Throws Error.
void CambiaClave(ConexionOdbc &cnn, const QString &codigo, const QString &clave);

// On engines where the login opens the database as the user itself (SQL
// Server, PostgreSQL): which login or role the user needs, with the
// statements that create it. Empty for the others.
QString IngresoDelMotor(ConexionOdbc &cnn, const QString &codigo);

} // namespace kelvora
