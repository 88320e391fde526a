#include "loaders/CargaConjuntos.h"

#include "comun/Contexto.h"

#include <optional>

namespace kelvora {

namespace {

// The steps of one line: the result set opened, the test for its end with
// a row added when it is empty, one step per field assigned, the save. A
// result set that could not be opened leaves nothing to assign or save.
bool CargaLinea(Cargador &cargador, const MiembroConjuntos &m, const QString &linea)
{
    Valores valores;
    std::optional<ConjuntoActualizable> conjunto;
    bool nueva = false;
    if (const Lectura lectura = LeeCampos(cargador, m.registro, m.ajusta, linea, valores); lectura != Lectura::Leida)
        return lectura == Lectura::Omitida;
    if (!cargador.paso([&] { conjunto.emplace(cargador.conjunto(m.fuente, valores)); })
        || !cargador.paso([&] {
               if (!conjunto)
                   throw SinResultado();
               nueva = conjunto->eof();
               if (nueva)
                   conjunto->agregaNuevo();
           }))
        return false;
    if (conjunto) {
        bool sigue = true;
        m.asigna(
            [&](const QString &columna, const QVariant &valor) {
                sigue = sigue && cargador.paso([&] { conjunto->fija(columna, valor); });
            },
            valores, nueva);
        if (!sigue || !cargador.paso([&] { conjunto->actualiza(); }))
            return false;
    }
    cargador.avanza();
    return true;
}

} // namespace

bool CargaConjuntos(Contexto &ctx, const MiembroConjuntos &m)
{
    Cargador cargador(ctx, m.politica);
    return CargaConjuntos(ctx, cargador, m);
}

bool CargaConjuntos(Contexto &ctx, Cargador &cargador, const MiembroConjuntos &m)
{
    if (m.integridad)
        cargador.fijaRamaIntegridad([&](const Error &e) { m.integridad(ctx, e); });
    if (m.constante > 0)
        cargador.fijaProgreso(m.constante);
    MarcoDeCarga marco{.archivo = m.archivo,
                       .preparacion = m.preparacion,
                       .alAbrir = m.alAbrir,
                       .trasLeer = m.trasLeer,
                       .divisor = m.divisor,
                       .llenaBarra = m.llenaBarra,
                       .saltaVacias = m.registro.saltaVacias};
    if (m.estilo == Estilo::Reemplaza)
        marco.vacia = [&] { ctx.cnnBD->ejecuta(m.vacia); };
    return CargaArchivo(ctx, cargador, marco,
                        [&](qint64, const QString &linea) { return CargaLinea(cargador, m, linea); });
}

} // namespace kelvora
