#pragma once

#include "loaders/maquinaria/CargaSentencias.h"

namespace kelvora {

// Assigns one field of the row by its column's name. Each assignment is a
// step of its own: a value its column refuses goes to the error policy, and
// under the continue policy the other fields are still assigned and the row
// saved.
using FijaCampo = std::function<void(const QString &columna, const QVariant &valor)>;

// A field that a result-set member assigns by name as text: the updatable
// result set converts it to its column's type.
struct Destino {
    QString campo{};
    QString columna{};
    bool ceroSiVacio = false; // a blank value is written as 0 instead
};

// A member of the result-set variant: per line an updatable result set
// opened on its source ("Table Where condition", with '{Name}' and {Name}
// markers), a row added when it is empty, the fields assigned, the row saved.
struct MiembroConjuntos {
    QString archivo{};
    Registro registro{};
    float constante = 0; // the progress maximum, or
    int divisor = 0;     // the file's bytes divided by this
    QString fuente{};
    // Derived values, computed from the cleaned fields before the lookup.
    std::function<void(Valores &)> ajusta = {};
    // Assigns the fields of a new row (`nueva`) or of the row found.
    std::function<void(const FijaCampo &, const Valores &, bool nueva)> asigna{};
    QList<Destino> destinos{}; // the fields `asigna` writes as text, for the check of the file
    Estilo estilo = Estilo::InsertaYActualiza; // or Reemplaza, with `vacia`
    QString vacia{};
    QStringList preparacion{}; // schema statements, as written, before the file is opened
    QStringList alAbrir{};     // statements, as written, once the file has been read
    std::function<void()> trasLeer = {}; // a step of its own after those
    bool llenaBarra = true;
    PoliticaCarga politica = PoliticaCarga::Continua;
    // A branch in front of the policy for integrity violations (the loader
    // then returns).
    std::function<void(Contexto &, const Error &)> integridad = {};
};

// Runs a member as CargaSentencias does; false when it was left early.
bool CargaConjuntos(Contexto &ctx, const MiembroConjuntos &miembro);
// The same on a loader's own machinery, for members with steps of their own
// before or after.
bool CargaConjuntos(Contexto &ctx, Cargador &cargador, const MiembroConjuntos &miembro);

} // namespace kelvora
