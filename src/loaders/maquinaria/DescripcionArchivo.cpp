/*
 * Builds the description a file check needs from a member's own table. For the statement variant,
 * the statement texts its style runs come in order, followed by the texts of its further step. For
 * the result-set variant, it carries the source, the destinations, and its preparation and on-open
 * statements as schema.
 */
#include "loaders/maquinaria/DescripcionArchivo.h"

namespace kelvora {

DescripcionArchivo Describe(const MiembroSentencias &m)
{
    DescripcionArchivo d{.archivo = m.archivo, .registro = m.registro, .ajusta = m.ajusta, .formas = m.formas,
                         .esquema = m.preparacion};
    switch (m.estilo) {
    case Estilo::Reemplaza:
    case Estilo::SoloInserta:
        d.sentencias = {m.inserta};
        // Only the styles that insert without testing the key name the key field.
        d.clave = m.campoClave;
        break;
    case Estilo::InsertaSiFalta:
        d.sentencias = {m.prueba, m.inserta};
        break;
    case Estilo::InsertaOActualiza:
    case Estilo::InsertaYActualiza:
        d.sentencias = {m.prueba, m.inserta, m.actualiza};
        break;
    }
    d.sentencias << m.sentenciasAdemas;
    return d;
}

DescripcionArchivo Describe(const MiembroConjuntos &m)
{
    return {.archivo = m.archivo,
            .registro = m.registro,
            .ajusta = m.ajusta,
            .fuente = m.fuente,
            .esquema = m.preparacion + m.alAbrir,
            .destinos = m.destinos};
}

} // namespace kelvora
