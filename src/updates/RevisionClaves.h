#pragma once

#include "loaders/maquinaria/RevisaArchivo.h"

#include <QList>
#include <QStringList>

namespace kelvora {

// One step of the check of some table keys, in the order of the keys.
struct EntradaRevision {
    enum class Tipo {
        SinArchivos, // the key reads no data file
        YaRevisado,  // its file was checked under an earlier key
        Revisado,
        Aviso,       // the key needs an earlier task that is not among the keys
    };
    Tipo tipo;
    QString clave;
    QString archivo{};
    QString revisadoCon{};       // YaRevisado: the earlier key
    Registro registro{};         // Revisado: the file's record, for the problems' texts
    RevisionArchivo revision{};  // Revisado
    QString aviso{};             // Aviso: which task to run first
};

struct RevisionDeClaves {
    QList<EntradaRevision> entradas;
    int archivos = 0;    // files checked
    int noAptos = 0;     // of them, missing, unreadable or with problems
    int sinArchivos = 0; // keys that read no data file
};

// Checks the data files of the table keys, in the order given, without the
// database; a file that two keys read is checked once.
RevisionDeClaves RevisaLasClaves(const QString &carpetaAplicacion, const QStringList &claves);

// A problem of a line in words: the field, its value as shown (cut, control
// characters as "?") and what is wrong with it.
QString TextoDeProblema(const Problema &p, const Registro &registro);
// The kind of problem in the plural, for the counts: "números", "fechas"...
QString TipoDeProblema(Problema::Tipo tipo);

} // namespace kelvora
