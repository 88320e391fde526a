#pragma once

#include <QString>

namespace kelvora {

struct Contexto;
class Conexion;
class Error;

// Opens ctx.cnnBD on the data source of the settings with the credentials
// that the engine kind asks for, and detects the engine. On failure a message
// has been shown and the connection is not open.
bool ConectaBaseDatos(Contexto &ctx, const QString &strUsuario, const QString &strClave);

// Opens `cnn` on `dataSource` with the given credentials (empty: the data
// source's own) to test it, as the start-up would open it: a SQLite data
// source whose database file is missing is refused with the start-up's
// message and nothing is made; on PostgreSQL the session takes the role
// that owns the family's tables (AdoptaRolDelDueno). A refusal of the
// credentials says what is missing and how to give it. Throws Error.
void PruebaOrigen(Conexion &cnn, const QString &dataSource, const QString &usuario, const QString &clave);

// Whether a failed opening was the server refusing the credentials: a user
// or a password missing or wrong.
bool FaltanCredenciales(const Error &e);

// What to do when the data source `dataSource` refuses the credentials of
// the connection made before the login.
QString PistaDeCredenciales(const QString &dataSource);

// Whether a login could go on with the connection that ConectaBaseDatos
// just opened with the settings' credentials: Oracle and Access open with
// the same credentials whoever logs in; the other kinds only when the
// settings hold a user and password as a login sends them (the user without
// blanks around it, the password in capitals).
bool ConexionSirveAlIngreso(const Contexto &ctx);

// The progress window's twin: busy pointer, its own messages, the first
// Access password only; the answer comes back through blnConectado.
void ConectaDB(Contexto &ctx, const QString &strUsuarioSQL, const QString &strClaveSQL,
               bool &blnConectado);

// Writes the Jet engine's tuning values for the family's data source. Only
// Windows has a registry to hold them; elsewhere there is nothing to tune.
void ConfiguraMotorJet(Contexto &ctx);

} // namespace kelvora
