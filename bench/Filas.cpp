/*
 * Helpers for comparing table contents: Campos keeps chosen fields of a row, and Huella gives one
 * hash for a set of rows.
 */
#include "BaseNativa.h"

#include <QCryptographicHash>

#include <algorithm>

namespace kelvora::banco {

QByteArray Campos(const QByteArray &fila, const QList<qsizetype> &posiciones)
{
    QByteArrayList campos;
    qsizetype i = 0;
    PorCampo(fila, [&](QByteArrayView campo) {
        if (posiciones.contains(i++))
            campos << campo.toByteArray();
    });
    return campos.join('\t');
}

QByteArray Huella(QByteArrayList filas)
{
    // Sorting the copy makes the hash independent of row order.
    std::sort(filas.begin(), filas.end());
    QCryptographicHash huella(QCryptographicHash::Md5);
    for (const QByteArray &fila : filas) {
        huella.addData(fila);
        huella.addData(QByteArrayView("\n", 1));
    }
    return huella.result().toHex();
}

} // namespace kelvora::banco
