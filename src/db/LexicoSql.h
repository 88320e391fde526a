#pragma once

#include <QList>
#include <QString>

namespace kelvora {

// One piece of a statement text. Joining the texts of all pieces gives the
// statement back unchanged, so rewriters only touch what they change.
struct Pieza {
    enum class Tipo { Espacio, Palabra, Corchetes, Cadena, Numero, Simbolo, Comentario };
    Tipo tipo;
    QString texto;

    bool es(Tipo t) const { return tipo == t; }
    // A word or symbol equal to `texto` without regard to letter case.
    bool es(QStringView otro) const;
    // The name it stands for: a word, or a quoted name ([name] or "name")
    // without its quotes.
    QString nombre() const;
};

using Piezas = QList<Pieza>;

Piezas Trocea(const QString &sql);
QString Une(const Piezas &piezas);

// The pieces that are not blanks or comments.
Piezas SinEspacios(const Piezas &piezas);
// The name of the table at `i`: "Name", "[Name]", "dbo.Name" or
// "[dbo].[Name]" gives Name; `i` moves past it.
QString NombreDeTabla(const Piezas &piezas, qsizetype &i);

// Index of the next piece that is not blank or comment, from `desde` on;
// the size of the list when there is none.
qsizetype Siguiente(const Piezas &piezas, qsizetype desde);
// Index of the parenthesis that closes the one at `abre`; -1 when unbalanced.
qsizetype Cierre(const Piezas &piezas, qsizetype abre);
// The arguments between the parentheses at `abre` and `cierra`, split at
// top-level commas, each as its own pieces.
QList<Piezas> Argumentos(const Piezas &piezas, qsizetype abre, qsizetype cierra);
// A text split at its top-level commas, each part trimmed.
QStringList PartesPorComas(const QString &texto);

} // namespace kelvora
