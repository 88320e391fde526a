#pragma once

#include <QString>
#include <QStringList>

namespace kelvora {

// A warning for each file that holds a password of the connection made
// before the login and that every account of the machine may read: the
// settings file `archivoAjustes` (PasswordBD) and the odbc.ini files of the
// user and of the system whose entry for `dataSource` holds one (Password
// or PWD). Each warning names its file and what to do.
QStringList ClavesALaVista(const QString &dataSource, const QString &archivoAjustes);

} // namespace kelvora
