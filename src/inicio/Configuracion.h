#pragma once

#include <QString>

namespace kelvora {

struct Contexto;

// Name of the family's settings file in the system folder.
inline const QString kArchivoConfiguracion = QStringLiteral("Tervion.INI");

// Reads the five settings (and the Access passwords and the login
// time-out, LoginTimeout, 30 seconds by default) from the settings file that
// ArchivoConfiguracion finds into the context. A missing or non-numeric
// time-out is written back as "60;" into that file and 60 is used; when no
// settings file exists, nothing is written (a file holding only the time-out
// would fail the next start in a new way). A write that fails goes to the
// context's warning callback (ctx.aviso), the only failure that is reported.
void LeeConfiguracion(Contexto &ctx);

// Where the settings file is looked for: only in the folder of
// $TERVION_SYSTEM_DIR (set by --system-dir) when set; else the user's
// $XDG_CONFIG_HOME/kelvora (~/.config/kelvora by default), then the system
// folder.
QStringList LugaresDeConfiguracion();

// The first of LugaresDeConfiguracion that exists; empty when none does.
QString ArchivoConfiguracion();

// What to tell when ArchivoConfiguracion finds nothing: where it looked
// and how the file is made (kelvora-cli setup, the desktop's assistant).
QString FaltaConfiguracion();

// The folder that holds the family's settings file, with a trailing
// separator: $TERVION_SYSTEM_DIR, else /etc (the system folder on Windows).
QString DirectorioSistema();

// The text up to its first NUL character.
QString QuitaNulos(const QString &texto);

// Appends the folder separator when the text, trimmed, ends in neither
// separator; trailing blanks go first.
void AgregaSeparador(QString &texto);

} // namespace kelvora
