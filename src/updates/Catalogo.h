#pragma once

#include <QList>
#include <QString>

namespace kelvora {

// One node of the update catalogue: a folder, or a task with its table key.
struct NodoCatalogo {
    int indice; // position from 1, in insertion order
    QString clave;
    QString titulo;
    QString padre;      // empty at the top level
    QString claveTabla; // empty for a folder

    bool esTarea() const { return !claveTabla.isEmpty(); }
};

// The 65 nodes in insertion order.
const QList<NodoCatalogo> &Catalogo();

// The caption of a node with the captions of its folders: "Cups / Secciones".
QString RutaDeTitulos(const NodoCatalogo &nodo);

} // namespace kelvora
