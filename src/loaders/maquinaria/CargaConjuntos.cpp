#include "loaders/maquinaria/CargaConjuntos.h"

#include "comun/Contexto.h"
#include "loaders/maquinaria/Escalonado.h"

#include <memory>
#include <optional>

namespace kelvora {

namespace {

// The steps of one line: the result set opened, the test for its end with
// a row added when it is empty, one step per field assigned, the save. A
// result set that could not be opened leaves nothing to assign or save.
bool CargaLinea(Cargador &cargador, const MiembroConjuntos &m, Escalonado *escalonado, qint64 numero,
                const QString &linea)
{
    Valores valores;
    std::optional<ConjuntoActualizable> conjunto;
    bool nueva = false;
    if (const Lectura lectura = LeeCampos(cargador, m.registro, m.ajusta, linea, valores); lectura != Lectura::Leida)
        return lectura == Lectura::Omitida;
    if (escalonado && cargador.escalona() && escalonado->acepta(numero, valores)) {
        cargador.avanza();
        return true;
    }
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

// What a line binds on the staged path: the query that opens its result set,
// and what saving it would send for a new row (INSERT) and for a row found
// (UPDATE, when the member assigns such a row anything). The fields are
// converted for their columns by a result set opened once, on the first
// line's key, as a statement of the program's own: the log does not show it
// as that line's lookup. A column written under the name of one of the lookup's markers
// (their spellings may differ in case) takes that marker's name, so that the
// set statements see the key a new row is written with.
Escalonado::Enlaces EnlacesDeConjunto(Cargador &cargador, const MiembroConjuntos &m)
{
    return [&cargador, &m, plantilla = std::shared_ptr<ConjuntoActualizable>()](
               const Valores &valores, std::vector<Cargador::Enlace> &enlaces) mutable {
        enlaces.push_back(cargador.enlaceDeConjunto(m.fuente, valores));
        if (!plantilla) {
            plantilla = std::make_shared<ConjuntoActualizable>(cargador.conjuntoAuxiliar(m.fuente, valores));
            plantilla->sueltaFilas();
        }
        const Cargador::Enlace prueba = enlaces.front(); // a copy: the writes go after it
        // A field its column refuses is left out, as the line's own steps
        // leave it, and the refusal told once the writes are known.
        std::optional<Error> rechazo;
        for (const bool nueva : {true, false}) {
            plantilla->agregaNuevo();
            m.asigna(
                [&](const QString &columna, const QVariant &valor) {
                    try {
                        plantilla->fija(columna, valor);
                    } catch (const Error &e) {
                        if (!rechazo)
                            rechazo = e;
                    }
                },
                valores, nueva);
            Cargador::Enlace escritura;
            QStringList columnas;
            for (const auto &[columna, valor] : plantilla->cambios()) {
                columnas << columna;
                const auto marca = std::find_if(prueba.nombres.cbegin(), prueba.nombres.cend(), [&](const QString &n) {
                    return n.compare(columna, Qt::CaseInsensitive) == 0;
                });
                escritura.nombres << (marca != prueba.nombres.cend() ? *marca : columna);
                escritura.valores << valor;
            }
            if (nueva && columnas.isEmpty())
                // A new row without fields is not saved: nothing to stage.
                throw Error(numero::ComandoRechazado, QStringLiteral("Fila nueva sin campos en %1").arg(m.fuente));
            if (columnas.isEmpty())
                break;
            if (nueva) {
                escritura.sql = ConjuntoActualizable::Inserta(plantilla->tabla(), columnas);
            } else {
                escritura.sql = ConjuntoActualizable::Actualiza(plantilla->tabla(), columnas, plantilla->condicion());
                escritura.nombres += prueba.nombres;
                escritura.valores += prueba.valores;
            }
            enlaces.push_back(std::move(escritura));
        }
        if (rechazo)
            throw *rechazo;
    };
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
    // A table replaced whole keeps the path line by line.
    std::unique_ptr<Escalonado> escalonado;
    if (m.estilo != Estilo::Reemplaza)
        escalonado = Escalonado::Para(ctx, cargador, m.archivo, Estilo::InsertaOActualiza, EnlacesDeConjunto(cargador, m));
    return CargaArchivo(ctx, cargador, marco, [&](qint64 numero, const QString &linea) {
        return CargaLinea(cargador, m, escalonado.get(), numero, linea);
    });
}

} // namespace kelvora
