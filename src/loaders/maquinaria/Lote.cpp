#include "loaders/maquinaria/Lote.h"

#include "comun/Contexto.h"

#include <QScopeGuard>

namespace kelvora {

namespace {
const QString kPuntoDelLote = QStringLiteral("kelvora_lote");
// The lines of a refused staged batch that run without the escalon at once:
// halving them further would cost more round trips (two sends and their
// commits) than it saves.
constexpr std::size_t kLineasSueltas = 8;
// The first batch of a load, and the first after a refused staged batch.
constexpr std::size_t kPrimerLote = 16;

QString EnvioFallido(qint32 numero, bool apartada)
{
    return QStringLiteral("lote: envío escalonado fallido (error %1); %2")
        .arg(numero)
        .arg(apartada ? QStringLiteral("la línea rechazada se escribe sola y las demás se escalonan de nuevo")
                      : QStringLiteral("sus líneas se escriben de nuevo por mitades"));
}
} // namespace

Lote::Lote(Contexto &ctx, int lineasPorLote)
    : ctx_(ctx), lineasPorLote_(lineasPorLote > 1 ? std::size_t(lineasPorLote) : 1),
      lineasPropias_(lineasPorLote_), tamano_(std::min(kPrimerLote, lineasPorLote_))
{
}

Lote::~Lote()
{
    if (lineas_.empty() && !unica_)
        return;
    try {
        if (!lineas_.empty())
            deshace();
        if (unica_) {
            ctx_.cnnBD->deshace();
            ctx_.anota(QStringLiteral("lote: carga dejada antes del final; la tabla conserva sus filas anteriores"));
        }
    } catch (const Error &) {
        // The connection is gone; the engine undoes the transaction itself.
    }
    // The warnings still held were never committed.
    ctx_.avisosRetenidos.reset();
}

void Lote::iniciaTransaccionUnica()
{
    if (!ctx_.cnnBD->tienePuntosDeGuardado())
        return;
    lineasPorLote_ = std::max<std::size_t>(lineasPorLote_, 1000);
    ctx_.cnnBD->iniciaTransaccion();
    unica_ = true;
    // Its warnings are told once the whole load is committed.
    ctx_.avisosRetenidos.emplace();
}

bool Lote::terminaTransaccionUnica()
{
    if (!confirma())
        return false;
    if (unica_) {
        unica_ = false;
        try {
            ctx_.cnnBD->confirma();
        } catch (const Error &) {
            ctx_.avisosRetenidos.reset();
            throw;
        }
        diceAvisos();
    }
    return true;
}

void Lote::fijaEscalon(Escalon *escalon, int lineasPorLote)
{
    escalon_ = escalon;
    // Without batches (one line each) there is nothing to leave to it.
    if (escalon && lineasPropias_ > 1 && lineasPorLote > 0)
        lineasPorLote_ = std::max(lineasPropias_, std::size_t(lineasPorLote));
    else
        lineasPorLote_ = lineasPropias_;
    tamano_ = std::min(tamano_, lineasPorLote_);
}

void Lote::corta()
{
    try {
        escalonadas_ = escalon_->envia() || escalonadas_;
    } catch (const LineaApartada &a) {
        throw EscalonFallido{a.numero, true};
    } catch (const Error &e) {
        throw EscalonFallido{e.numero(), false};
    }
}

bool Lote::porLineas(std::vector<Linea> lineas)
{
    const bool antes = porLinea_;
    porLinea_ = true;
    const auto restaura = qScopeGuard([&] { porLinea_ = antes; });
    for (Linea &linea : lineas)
        if (!corre(std::move(linea)))
            return false;
    return confirma();
}

bool Lote::porMitades(std::vector<Linea> lineas)
{
    if (lineas.size() <= kLineasSueltas)
        return porLineas(std::move(lineas));
    const auto mitad = lineas.begin() + std::ptrdiff_t(lineas.size() / 2);
    std::vector<Linea> segunda(std::make_move_iterator(mitad), std::make_move_iterator(lineas.end()));
    lineas.erase(mitad, lineas.end());
    for (std::vector<Linea> *parte : {&lineas, &segunda}) {
        // A whole half is one batch, whatever a line run alone left.
        tamano_ = lineasPorLote_;
        for (Linea &linea : *parte)
            if (!corre(std::move(linea)))
                return false;
        if (!confirma())
            return false;
    }
    // Where the engine refuses lines, it may refuse more soon: the batches
    // grow again from the first size.
    tamano_ = std::min(kPrimerLote, lineasPorLote_);
    rechazos_ = true;
    return true;
}

bool Lote::otraVez(std::vector<Linea> lineas)
{
    rechazos_ = true;
    tamano_ = lineasPorLote_;
    for (Linea &linea : lineas)
        if (!corre(std::move(linea)))
            return false;
    if (!confirma())
        return false;
    tamano_ = std::min(kPrimerLote, lineasPorLote_);
    return true;
}

void Lote::diceAvisos()
{
    const QStringList avisos = ctx_.avisosRetenidos.value_or(QStringList());
    ctx_.avisosRetenidos.reset();
    for (const QString &aviso : avisos)
        ctx_.avisa(aviso);
}

void Lote::abre()
{
    Pantalla &p = ctx_.pantalla;
    maximo_ = p.maximo();
    valor_ = p.valor();
    registros_ = p.registros();
    escalonadas_ = false;
    if (unica_)
        ctx_.cnnBD->marcaPunto(kPuntoDelLote);
    else
        ctx_.cnnBD->iniciaTransaccion();
    ctx_.bitacoraRetenida.emplace();
    if (!ctx_.avisosRetenidos)
        ctx_.avisosRetenidos.emplace();
    avisosAlAbrir_ = ctx_.avisosRetenidos->size();
}

// Rolls the open batch back and puts the progress display, the log and the
// warnings back as they were when it began.
void Lote::deshace()
{
    lineas_.clear();
    if (escalon_)
        escalon_->descarta();
    ctx_.bitacoraRetenida.reset();
    if (ctx_.avisosRetenidos)
        ctx_.avisosRetenidos->resize(avisosAlAbrir_);
    Pantalla &p = ctx_.pantalla;
    p.fijaMaximo(maximo_);
    p.fijaValor(valor_);
    p.fijaRegistros(registros_);
    if (!unica_) {
        ctx_.cnnBD->deshace();
        return;
    }
    try {
        ctx_.cnnBD->vuelveAPunto(kPuntoDelLote);
        ctx_.cnnBD->liberaPunto(kPuntoDelLote);
    } catch (const Error &e) {
        // Some drivers undo the whole transaction after a failed statement
        // (psqlODBC with Protocol=7.4-1): the load can no longer be one unit.
        unica_ = false;
        ctx_.cnnBD->deshace();
        ctx_.avisosRetenidos.reset();
        throw Error(numero::FallaDeLaBase,
                    QStringLiteral("El motor deshizo toda la carga después de un error; la tabla conserva sus "
                                   "filas anteriores (%1)")
                        .arg(e.descripcion()),
                    e.sqlstate(), e.nativo(), e.motor());
    }
}

bool Lote::sola(const Linea &linea)
{
    enLote_ = false;
    return linea();
}

bool Lote::corre(Linea linea)
{
    if (lineasPorLote_ == 1)
        return sola(linea);
    if (lineas_.empty())
        abre();
    lineas_.push_back(std::move(linea));
    bool sigue = true;
    try {
        enLote_ = true;
        sigue = lineas_.back()();
        enLote_ = false;
    } catch (const Error &) {
        // On the staged path the lines before the refused one wrote nothing
        // yet: running them again costs no round trip, so the batches keep
        // their size.
        const bool escalonado = escalona();
        enLote_ = false;
        std::vector<Linea> previas = std::move(lineas_);
        deshace();
        const Linea fallida = std::move(previas.back());
        previas.pop_back();
        for (Linea &previa : previas)
            if (!corre(std::move(previa)))
                return false;
        const bool sigueTrasFallo = confirma() && sola(fallida);
        if (!escalonado)
            tamano_ = 1;
        return sigueTrasFallo;
    } catch (const EscalonFallido &fallo) {
        // The line had written nothing yet: the lines before it run again
        // in halves, then the line itself.
        enLote_ = false;
        std::vector<Linea> previas = std::move(lineas_);
        deshace();
        Linea actual = std::move(previas.back());
        previas.pop_back();
        ctx_.anota(EnvioFallido(fallo.numero, fallo.apartada));
        return (fallo.apartada ? otraVez(std::move(previas)) : porMitades(std::move(previas)))
               && corre(std::move(actual));
    }
    if (!sigue) {
        confirma();
        return false;
    }
    return lineas_.size() < tamano_ || confirma();
}

bool Lote::confirma()
{
    if (lineas_.empty())
        return true;
    if (escalon_) {
        try {
            escalonadas_ = escalon_->envia() || escalonadas_;
        } catch (const LineaApartada &a) {
            std::vector<Linea> lineas = std::move(lineas_);
            deshace();
            ctx_.anota(EnvioFallido(a.numero, true));
            return otraVez(std::move(lineas));
        } catch (const Error &e) {
            std::vector<Linea> lineas = std::move(lineas_);
            deshace();
            ctx_.anota(EnvioFallido(e.numero(), false));
            return porMitades(std::move(lineas));
        }
    }
    std::vector<Linea> lineas = std::move(lineas_);
    lineas_.clear();
    try {
        if (unica_)
            ctx_.cnnBD->liberaPunto(kPuntoDelLote);
        else
            ctx_.cnnBD->confirma();
    } catch (const Error &e) {
        lineas_ = std::move(lineas);
        const std::vector<Linea> repetidas = lineas_;
        deshace();
        ctx_.anota(QStringLiteral("lote: COMMIT fallido (error %1); sus líneas se escriben una a una")
                       .arg(e.numero()));
        tamano_ = 1;
        for (const Linea &linea : repetidas)
            if (!sola(linea))
                return false;
        return true;
    }
    // Staged lines cost no round trip each, while a COMMIT costs a write to
    // disk: a staged batch is followed by a whole one, unless the engine has
    // refused staged lines of this load (a refused batch runs again in halves,
    // at a cost that grows with its size).
    tamano_ = escalonadas_ && !rechazos_ ? lineasPorLote_ : std::min(tamano_ * 2, lineasPorLote_);
    const QStringList retenidas = *ctx_.bitacoraRetenida;
    ctx_.bitacoraRetenida.reset();
    for (const QString &linea : retenidas)
        ctx_.anota(linea);
    if (!unica_)
        diceAvisos();
    return true;
}

} // namespace kelvora
