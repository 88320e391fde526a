#pragma once

#include "db/Columnas.h"
#include "db/LexicoSql.h"
#include "loaders/maquinaria/Cargador.h"

#include <optional>

namespace kelvora {

// The pieces of a statement text without blanks or comments, each marker
// one piece: '{Name}' as it is, a bare {Name} as one word "{Name}". Markers
// are found as the loader finds them.
Piezas Compactas(const QString &texto);

// The marker that a piece of Compactas stands for.
std::optional<Marca> MarcaDe(const Pieza &pieza);

// A value that an INSERT or UPDATE assigns to a column: the INSERT's column
// list (or, without one, the table's columns in order) against its VALUES,
// the UPDATE's assignments. `desde` is where the expression starts among
// the pieces of Compactas.
struct Asignacion {
    QString tabla;
    QString columna;
    Piezas expresion;
    qsizetype desde = 0;
};
QList<Asignacion> Asignaciones(const Piezas &compactas, const Tablas &tablas);

// The tables of the family schema, read once.
const Tablas &TablasDeLaFamilia();

// For each marker of the text, in order: whether it is, alone, the value that
// the statement assigns to an integer column of `tablas`. SQL Server converts
// a number written there by cutting it toward zero.
QList<bool> MarcasEnColumnaEntera(const QString &texto, const Tablas &tablas);

} // namespace kelvora
