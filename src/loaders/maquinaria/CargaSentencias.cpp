/*
 * Loads a data file line by line into the database under the loader's error policy, where a false
 * result from cargador.paso means stop. CargaArchivo runs the frame's statements, opens the file,
 * optionally empties the table, feeds each line through cargador.linea and confirms at the end.
 * CargaSentencias supplies the per-line step: fields split by Registro::valores through LeeCampos,
 * then the member's insert, probe and update statements by its style, or the values handed to a
 * staged batch.
 */
#include "loaders/maquinaria/CargaSentencias.h"

#include "comun/Caracteres.h"
#include "comun/Contexto.h"
#include "loaders/maquinaria/ArchivoDatos.h"
#include "loaders/maquinaria/Escalonado.h"
#include "loaders/maquinaria/PlanesPorIndice.h"

#include <QScopeGuard>
#include <optional>

namespace kelvora {

Valores Registro::valores(const QString &linea) const
{
    const QStringList partes = DivideCampos(sinComillas ? SinComillas(linea) : linea, separador,
                                            int(campos.size()), restoDeLinea);
    Valores resultado;
    // DivideCampos yields campos.size() parts or throws, so partes[i] and campos[i] stay aligned.
    for (qsizetype i = 0; i < partes.size(); ++i) {
        QString valor = SinBlancos(partes[i]);
        if (mayusculas)
            valor = Mayusculas(valor);
        if (campos[i].corte > 0)
            valor = PrimerosCaracteres(valor, campos[i].corte);
        resultado.insert(campos[i].nombre, valor);
    }
    return resultado;
}

Error SinResultado()
{
    return Error(numero::ObjetoNoEstablecido, QStringLiteral("Variable de objeto o bloque With no establecido"));
}

Lectura LeeCampos(Cargador &cargador, const Registro &registro, const std::function<void(Valores &)> &ajusta,
                  const QString &linea, Valores &valores)
{
    bool leida = false;
    if (!cargador.paso([&] {
            valores = registro.valores(linea);
            if (ajusta)
                ajusta(valores);
            leida = true;
        }))
        return Lectura::Sale;
    // paso returned true without the lambda finishing: the step failed and the policy continued,
    // so the line counts as passed over.
    if (leida)
        return Lectura::Leida;
    cargador.avanza();
    return Lectura::Omitida;
}

namespace {

// A line too long to be a record fails where its fields would be split, and
// is counted as a line whose fields could not be read.
bool LineaExcedida(Cargador &cargador, const QString &archivo, qint64 numero)
{
    // Throwing inside paso sends the too-long line through the same error policy as a line whose
    // fields failed to split.
    if (!cargador.paso([&] { throw LineaDemasiadoLarga(archivo, numero); }))
        return false;
    cargador.avanza();
    return true;
}

// One line of the member: its fields, then the statements of its style, or
// on the staged path its values left to the batch.
bool CargaLinea(Cargador &cargador, const MiembroSentencias &m, Escalonado *escalonado, qint64 numero,
                const QString &linea)
{
    Valores valores;
    std::optional<Resultado> prueba;
    bool nueva = true;
    // If any step of this line is passed over under the continue policy, the count differs at the
    // end and m.omitida is told.
    const int omitidos = cargador.omitidos();
    const auto escribe = [&](const QString &sql) {
        return cargador.paso([&] {
            try {
                cargador.ejecuta(sql, valores, m.adapta);
            } catch (const Error &e) {
                // Only integrity violations of a member with a named table are rewritten, adding
                // table, line, file and key to the text while keeping the error's codes.
                if (m.tabla.isEmpty() || e.numero() != numero::ViolacionIntegridad)
                    throw;
                throw Error(e.numero(),
                            QStringLiteral("La tabla %1 no aceptó la línea %2 de \"%3\" (clave %4): %5")
                                .arg(m.tabla)
                                .arg(numero)
                                .arg(m.archivo, valores.value(m.campoClave), e.descripcion()),
                            e.sqlstate(), e.nativo(), e.motor());
            }
        });
    };
    if (const Lectura lectura = LeeCampos(cargador, m.registro, m.ajusta, linea, valores); lectura != Lectura::Leida)
        return lectura == Lectura::Omitida;
    if (escalonado && cargador.escalona() && escalonado->acepta(numero, valores)) {
        cargador.avanza();
        return true;
    }
    switch (m.estilo) {
    case Estilo::Reemplaza:
    case Estilo::SoloInserta:
        if (!escribe(m.inserta))
            return false;
        break;
    case Estilo::InsertaSiFalta:
    case Estilo::InsertaOActualiza:
    case Estilo::InsertaYActualiza:
        // Probe and eof test are separate steps: a probe that failed under the continue policy
        // leaves prueba empty and the second step fails with SinResultado.
        if (!cargador.paso([&] { prueba = cargador.consulta(m.prueba, valores, m.adapta); })
            || !cargador.paso([&] {
                   if (!prueba)
                       throw SinResultado();
                   nueva = prueba->eof();
                   prueba.reset();
               }))
            return false;
        // InsertaSiFalta inserts only a missing row; InsertaOActualiza inserts it or updates the
        // row found; InsertaYActualiza inserts a missing row and then updates in every case.
        if (nueva && !escribe(m.inserta))
            return false;
        if (!nueva && m.estilo == Estilo::InsertaOActualiza && !escribe(m.actualiza))
            return false;
        if (m.estilo == Estilo::InsertaYActualiza && !escribe(m.actualiza))
            return false;
        break;
    }
    if (m.ademas && !m.ademas(cargador, valores))
        return false;
    if (m.omitida && cargador.omitidos() != omitidos)
        m.omitida(numero, valores);
    cargador.avanza();
    return true;
}

} // namespace

bool CargaArchivo(Contexto &ctx, Cargador &cargador, const MarcoDeCarga &marco,
                  const std::function<bool(qint64, const QString &)> &linea)
{
    const QString ruta = RutaArchivoDatos(ctx, marco.archivo);
    for (const QString &sql : marco.preparacion)
        if (!cargador.paso([&] { ctx.cnnBD->ejecuta(sql); }))
            return false;
    // The file is opened before anything is emptied: a missing file leaves
    // the table as it was.
    std::optional<ArchivoDatos> archivo;
    // Under the continue policy paso can return true without the file opened, so archivo is
    // checked too.
    if (!cargador.paso([&] { archivo.emplace(ruta, [&ctx](const QString &texto) { ctx.avisa(texto); }); })
        || !archivo)
        return false;
    for (const QString &sql : marco.alAbrir)
        if (!cargador.paso([&] { ctx.cnnBD->ejecuta(sql); }))
            return false;
    if (marco.trasLeer && !cargador.paso(marco.trasLeer))
        return false;
    // The division is integral before the float: 1,000,000 bytes with a divisor of 1,000 set a
    // maximum of 1000.
    if (marco.divisor > 0)
        cargador.fijaProgreso(float(archivo->bytes() / marco.divisor));
    if (marco.vacia) {
        cargador.iniciaReemplazo();
        if (!cargador.paso(marco.vacia))
            return false;
    }
    // While the lines run; what comes after them (closing statements that
    // read whole tables) is planned as always.
    PlanesPorIndice planes(*ctx.cnnBD);
    ctx.pantalla.fijaPuntero(Puntero::Ocupado);
    // The report names the line of each error passed over while the lines run.
    const auto fueraDeLineas = qScopeGuard([&] { ctx.informe.enLinea({}, 0); });
    // A load left at a line counts the lines up to it, though its batch read
    // further: also when an answer or an error ends the program there.
    qint64 leidas = 0;
    qint64 ultima = 0; // the last line that ran
    auto noLeidas = qScopeGuard([&] { ctx.informe.lineasNoLeidas(leidas - ultima); });
    // numero counts every line read, blank ones included, so errors name the line as it stands in
    // the file; a too-long line reads as empty yet is never skipped as blank.
    for (qint64 numero = 1; !archivo->fin(); ++numero) {
        QString texto = archivo->leeLinea();
        ctx.informe.lineaLeida();
        leidas = numero;
        const bool excedida = archivo->excedida();
        if (!excedida && marco.saltaVacias && SinBlancos(texto).isEmpty())
            continue;
        // cargador.linea may run the closure later, so the text is moved into it; 120 lines read
        // against 100 run report 20 unread if the load stops.
        if (!cargador.linea([&, numero, excedida, texto = std::move(texto)] {
                ctx.informe.enLinea(marco.archivo, numero);
                ultima = numero;
                return excedida ? LineaExcedida(cargador, marco.archivo, numero) : linea(numero, texto);
            }))
            return false;
    }
    if (!cargador.confirma())
        return false;
    // Only a load that reached confirmation drops the unread count.
    noLeidas.dismiss();
    planes.termina();
    if (marco.vacia && !cargador.terminaReemplazo())
        return false;
    if (marco.llenaBarra)
        cargador.llenaBarra();
    return true;
}

bool CargaSentencias(Contexto &ctx, Cargador &cargador, const MiembroSentencias &m)
{
    cargador.fijaFormas(m.formas);
    MarcoDeCarga marco{
        .archivo = m.archivo, .preparacion = m.preparacion, .divisor = m.divisor, .llenaBarra = m.llenaBarra,
        .saltaVacias = m.registro.saltaVacias};
    if (m.estilo == Estilo::Reemplaza)
        marco.vacia = [&] { cargador.ejecuta(m.vacia, {}, m.adapta); };
    const std::unique_ptr<Escalonado> escalonado = Escalonado::Para(ctx, cargador, m);
    return CargaArchivo(ctx, cargador, marco, [&](qint64 numero, const QString &linea) {
        return CargaLinea(cargador, m, escalonado.get(), numero, linea);
    });
}

bool CargaSentencias(Contexto &ctx, const MiembroSentencias &m)
{
    Cargador cargador(ctx, m.politica);
    // CargaArchivo replaces this progress maximum when the member sets a divisor.
    cargador.fijaProgreso(m.constante);
    return CargaSentencias(ctx, cargador, m);
}

} // namespace kelvora
