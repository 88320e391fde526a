#pragma once

#include <QString>

namespace kelvora {

class Conexion;

// The roles of a database server that the family's database lives on: the
// role that owns the family's tables, and the login of each program user,
// which the login opens the database with.

// On PostgreSQL: makes the session act as the role that owns the family's
// tables (the owner of table Usuario; before there is one, the owner of the
// database) when the login role is a member of it and not that role itself,
// so that every table, index and work table the program creates belongs to
// that role and any other member can use and replace it. Otherwise, and on
// other engines, changes nothing.
void AdoptaRolDelDueno(Conexion &cnn);

// PostgreSQL's form of a role password for the password as the login sends
// it (in capitals, without blanks around it): a SCRAM-SHA-256 secret with a
// random salt, as psql's \password sends it, so that the password itself
// never travels or lands in a statement, a log or a terminal.
QString SecretoScram(const QString &clave);

// On engines where the login opens the database as the user itself (SQL
// Server, PostgreSQL): which login or role the user needs, with the
// statements that create it for the password `clave`. Empty for the others.
QString IngresoDelMotor(Conexion &cnn, const QString &codigo, const QString &clave);

// Gives the login or role of the program user `codigo` the password `clave`
// as the login uses it: on PostgreSQL the role is changed when the
// connection may alter roles; otherwise, and on SQL Server, what to run as
// the server's administrator. Returns what to tell the user; empty on the
// engines whose login does not open the database as the user.
QString CambiaClaveDelIngreso(Conexion &cnn, const QString &codigo, const QString &clave);

} // namespace kelvora
