#pragma once

#include "loaders/maquinaria/CargaConjuntos.h"

namespace kelvora {

// A data file as its loader reads it, for the check of the file without the
// database: the member's record and derived values, the statement texts and
// result-set source that a line's values fill, the forms of their bare
// markers, the member's own schema statements, the fields a result-set
// member assigns by name and, for a member that inserts without testing the
// key first, the field that holds the key.
struct DescripcionArchivo {
    QString archivo{};
    Registro registro{};
    std::function<void(Valores &)> ajusta = {};
    QStringList sentencias{};
    QString fuente{};          // result-set members: "Table Where condition"
    QHash<QString, Forma> formas{};
    QStringList esquema{};     // CREATE and ALTER TABLE statements of the member, in order
    QList<Destino> destinos{};
    QString clave{};
    QStringList sinAncho{};    // fields whose width the loader's own error rules look after
};

// The description of a member from its own table.
DescripcionArchivo Describe(const MiembroSentencias &miembro);
DescripcionArchivo Describe(const MiembroConjuntos &miembro);

} // namespace kelvora
