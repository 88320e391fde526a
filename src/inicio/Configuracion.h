#pragma once

#include <QString>

namespace kelvora {

struct Contexto;

// Name of the family's settings file in the system folder.
inline const QString kArchivoConfiguracion = QStringLiteral("Tervion.INI");

// Reads the five settings (and the Access passwords and the login
// time-out, LoginTimeout, 30 seconds by default) into the context. A
// missing or non-numeric time-out is written back as "60;" and 60 is used;
// a write that fails goes to the context's warning callback (ctx.aviso), the
// only failure that is reported.
void LeeConfiguracion(Contexto &ctx);

// The folder that holds the family's settings file, with a trailing
// separator: $TERVION_SYSTEM_DIR, else /etc (the system folder on Windows).
QString DirectorioSistema();

// The text up to its first NUL character.
QString QuitaNulos(const QString &texto);

// Appends the folder separator when the text, trimmed, ends in neither
// separator; trailing blanks go first.
void AgregaSeparador(QString &texto);

} // namespace kelvora
