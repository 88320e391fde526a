#pragma once

#include "comun/ArchivoRegular.h"

#include <QString>
#include <optional>

namespace kelvora {

// The largest profile file read or written: a settings file holds a few
// lines, and the profile functions read it whole for every key.
constexpr qint64 kLimitePerfil = qint64(1) << 20;

// The content of a profile file, read once: only a regular file within
// kLimitePerfil (a missing file reads as empty, NoAbre).
ArchivoLeido LeeArchivoPerfil(const QString &archivo);

// Profile-file reading with the behaviour of the Windows profile functions
// that the settings rely on, on the file's content: section and key names
// match without regard to letter case, the first match wins, blanks around
// the value are dropped and then a pair of double or single quotes enclosing
// it, and the value is cut to fit the caller's buffer (one place is kept for
// the terminating NUL).
QString LeePerfil(const QByteArray &contenido, const QString &seccion, const QString &clave,
                  const QString &porDefecto, int tamanoBuffer);

// Creates or replaces one key (and its section, and the file when missing).
// Every other line keeps its bytes, and an existing file keeps its owner,
// group and mode: it is replaced whole through a new file given those, so
// that a failure leaves the old one intact, or, where the folder takes no new
// file or the new one cannot be given the owner, rewritten in place. A file
// that its reader may not write, or that LeeArchivoPerfil refuses, is left
// alone. Returns why the file could not
// be written; nothing when it was.
std::optional<QString> EscribePerfil(const QString &archivo, const QString &seccion, const QString &clave,
                                     const QString &valor);

} // namespace kelvora
