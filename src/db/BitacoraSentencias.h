#pragma once

#include "db/Conexion.h"

namespace kelvora {

// A statement on one line of the log: the text as built, the text sent when
// it differs, and the outcome.
QString LineaDeBitacora(const QString &texto, const QString &enviada, const QString &resultado);

inline QString Resumen(qint64 filas)
{
    return QStringLiteral("%1 filas").arg(filas);
}

inline QString Resumen(const Resultado &)
{
    return QStringLiteral("consulta");
}

// Runs a statement and writes its line to the log when somebody listens:
// the text as built, the text sent when it differs, and the outcome, marked
// for a statement of the program's own work.
template <typename Textos, typename Funcion>
auto Anota(const Bitacora &bitacora, Textos textos, Funcion funcion, bool auxiliar = false)
{
    if (!bitacora)
        return funcion();
    const auto [texto, enviada] = textos();
    const QString marca = auxiliar ? QStringLiteral(" (sentencia auxiliar)") : QString();
    try {
        auto resultado = funcion();
        bitacora(LineaDeBitacora(texto, enviada, Resumen(resultado) + marca));
        return resultado;
    } catch (const Error &e) {
        bitacora(LineaDeBitacora(texto, enviada,
                                 QStringLiteral("error %1 %2").arg(e.numero()).arg(e.descripcion()) + marca));
        throw;
    }
}

} // namespace kelvora
