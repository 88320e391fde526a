#pragma once

#include "comun/ArchivoEntero.h"
#include "comun/ArchivoRegular.h"

#include <QList>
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

// One key of a profile file and its value.
struct EntradaPerfil {
    QString seccion;
    QString clave;
    QString valor;
};

// Creates or replaces keys (and their sections, and the file when missing),
// in one writing: the file takes every change or none. Every other line
// keeps its bytes, and an existing file keeps its owner, group and mode
// (GuardaArchivo, ModoArchivo::ComoElAnterior): a failure, a full disk
// included, leaves the old file whole. A file that its reader may not
// write, or that LeeArchivoPerfil refuses, is left alone. Returns why the
// file could not be written, naming it; nothing when it was. `modo` says who
// may read the file written (settings with a password: its owner only).
std::optional<QString> EscribePerfil(const QString &archivo, const QList<EntradaPerfil> &entradas,
                                     ModoArchivo modo = ModoArchivo::ComoElAnterior);
std::optional<QString> EscribePerfil(const QString &archivo, const QString &seccion, const QString &clave,
                                     const QString &valor);

} // namespace kelvora
