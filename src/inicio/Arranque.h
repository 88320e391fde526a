#pragma once

#include "comun/BloqueoArchivo.h"

#include <QString>
#include <functional>
#include <memory>

namespace kelvora {

struct Contexto;

// The start-up sequence up to the login: refuses a second copy, removes
// the private copies that killed previews left behind (ctx.aviso names
// them), prepares the common services and the Jet engine, reads the settings, proves that
// the data source opens and closes it again. Ends the program (FinPrograma)
// when another copy runs or the data source does not open. The returned
// lock marks this copy as running for as long as it is kept; a crashed
// copy leaves no lock behind. When the data source does not open and an
// assistant is given, it runs after the connection's message instead of
// the end: when it answers true (new settings saved) the settings are read
// again and the data source tried again.
std::unique_ptr<BloqueoArchivo> Arranca(Contexto &ctx, const QString &nombrePrograma,
                                        const std::function<bool()> &asistente = {});

// Who this copy is, as its lock files say: program, user, machine, process
// and since when.
QString IdentidadDeLaCopia(const QString &nombrePrograma);

// The program's folder, which holds Archivos: $KELVORA_APP_DIR when set,
// else the folder of the program file when it holds Archivos, else, for a
// program run from its build tree, the source tree, else the data folder of
// the installation, found from the program file's folder (share/kelvora of
// the same prefix), so that an installation moved elsewhere still finds it.
QString DirectorioAplicacion(const QString &carpetaDelPrograma);

// The lock file of the running copy: one per user, shared by the desktop
// program and the command line, since both update the same database. It
// lies in the user's private folder (CarpetaDelUsuario), where no other
// account can make or hold it; empty, with the reason in `motivo`, when there
// is no such folder.
QString ArchivoDeBloqueo(QString &motivo);

} // namespace kelvora
