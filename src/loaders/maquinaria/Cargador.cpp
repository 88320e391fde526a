/*
 * Runs one loader's statements and its error policy. Each step goes through paso, which wraps it
 * in a savepoint when the batch protects steps; on failure, paso hands the error to the batch, to
 * the loader's own rules, or to politica. prepara turns each statement text into a ? form with its
 * marker names once and caches it in preparadas_. enlaza then binds a record's values in marker
 * order, by form. consulta, ejecuta, enlace and the result-set methods all read that cache; fuente
 * splits each "Table Where condition" source once into fuentes_.
 */
#include "loaders/maquinaria/Cargador.h"

#include "comun/Contexto.h"
#include "db/Conversiones.h"
#include "db/RangoNumerico.h"
#include "loaders/maquinaria/Asignaciones.h"
#include "loaders/maquinaria/NumeroLiteral.h"
#include "comun/Politica.h"

#include <QRegularExpression>

namespace kelvora {

namespace {

// The largest batch. On SQLite a thousand lines cost about one line's
// commit; on PostgreSQL a hundred lines take most of the gain of a batch
// while a replay after an error stays short. The other engines keep every
// statement committing by itself.
int LineasPorLote(Motor motor)
{
    switch (motor) {
    case Motor::SQLite:
        return 1000;
    case Motor::PostgreSQL:
        return 100;
    default:
        return 1;
    }
}

} // namespace

// A positive lineasPorLote fixes the batch size and marks it fixed, so fijaEscalon cannot change
// it later; 0 or less takes the engine's size, for example 100 on PostgreSQL.
Cargador::Cargador(Contexto &ctx, PoliticaCarga politica, int lineasPorLote)
    : ctx_(ctx), politica_(politica),
      lote_(ctx, lineasPorLote > 0 ? lineasPorLote : LineasPorLote(ctx.cnnBD->motor())), tamanoFijo_(lineasPorLote > 0)
{
}

bool Cargador::paso(const std::function<void()> &paso)
{
    // Every step uses this one savepoint name. It is released on success, or rolled back and
    // released on failure, before the policy decides.
    static const QString punto = QStringLiteral("kelvora_paso");
    const bool protegido = lote_.protegePasos();
    // falla counts this step's failures from 1. The loop only goes round again when the rules
    // answer Repite, so rules that always repeat keep running the step.
    for (int falla = 1;; ++falla) {
        try {
            if (protegido)
                ctx_.cnnBD->marcaPunto(punto);
            paso();
            if (protegido)
                ctx_.cnnBD->liberaPunto(punto);
            return true;
        } catch (const Error &e) {
            // Inside a batch the error goes up to Lote untouched, before any rollback here, and
            // the batch decides what to do with it.
            if (lote_.enLote())
                throw;
            // Rolling back to the savepoint undoes only the failed step's writes and keeps the
            // surrounding transaction open for the next step.
            if (protegido) {
                try {
                    ctx_.cnnBD->vuelveAPunto(punto);
                    ctx_.cnnBD->liberaPunto(punto);
                } catch (const Error &) {
                    // The engine undid the whole transaction with the failure
                    // (SQLite after a full disk): the step's own error says why.
                    throw Error(numero::FallaDeLaBase,
                                QStringLiteral("El motor deshizo toda la carga después de un error; la tabla "
                                               "conserva sus filas anteriores (%1)")
                                    .arg(e.descripcion()),
                                e.sqlstate(), e.nativo(), e.motor());
                }
            }
            // With rules of the loader's own set, the branches, tolerated numbers and ManejaError
            // of politica are never consulted.
            if (!reglas_)
                return politica(e);
            switch (reglas_(e, falla)) {
            case Decision::Sigue:
                ++omitidos_;
                return true;
            case Decision::Sale:
                return false;
            case Decision::Repite:
                break;
            }
        }
    }
}

bool Cargador::politica(const Error &e)
{
    // A branch for the error's number reports it and ends the loader before any tolerated number
    // is looked at.
    if (const auto rama = ramas_.constFind(e.numero()); rama != ramas_.constEnd()) {
        (*rama)(e);
        return false;
    }
    // Numbers added through toleraTambien pass under every policy; the generally tolerated numbers
    // pass only under Sale and Avisa.
    if (tolerados_.contains(e.numero()) || (politica_ != PoliticaCarga::Continua && EsNumeroTolerado(e.numero()))) {
        ++omitidos_;
        PasaPorAlto(ctx_, e);
        return true;
    }
    const bool termina = ctx_.utilidades().ManejaError(e.numero(), e.descripcion());
    ctx_.anota(QStringLiteral("política: ManejaError %1 → %2").arg(e.numero()).arg(termina ? u"sí" : u"no"));
    // A no from ManejaError lets Continua go on with the next step and makes Sale and Avisa
    // return.
    if (!termina)
        return politica_ == PoliticaCarga::Continua;
    if (politica_ != PoliticaCarga::Avisa)
        TerminaPorError(ctx_, e.descripcion());
    ctx_.pantalla.mensaje(QStringLiteral("Error: ") + e.descripcion(), kTituloAplicacion, Icono::Critico,
                          Botones::Aceptar);
    return true;
}

// A COMMIT that failed took the whole replacement with it: never passed over.
bool Cargador::terminaReemplazo()
{
    try {
        return lote_.terminaTransaccionUnica();
    } catch (const Error &e) {
        // A tolerated number is rewrapped as FallaDeLaBase so that the policy cannot pass over the
        // lost replacement. Its answer is ignored, and false always makes the loader return.
        politica(EsNumeroTolerado(e.numero())
                     ? Error(numero::FallaDeLaBase, e.descripcion(), e.sqlstate(), e.nativo(), e.motor())
                     : e);
        return false;
    }
}

void Cargador::avisa(const QString &texto)
{
    ctx_.avisa(texto);
}

void Cargador::fijaProgreso(float maximo)
{
    ctx_.pantalla.fijaMaximo(maximo);
    ctx_.pantalla.fijaValor(0);
}

void Cargador::avanza()
{
    Pantalla &p = ctx_.pantalla;
    // At a full bar the maximum grows first, so the value never passes it: maximum 10 and value 10
    // become 11 and 11.
    if (p.maximo() == p.valor())
        p.fijaMaximo(p.maximo() + 1);
    p.fijaValor(p.valor() + 1);
    p.fijaRegistros(QString::number(qint64(p.valor())));
}

void Cargador::llenaBarra()
{
    ctx_.pantalla.fijaValor(ctx_.pantalla.maximo());
}

std::optional<Marca> MarcaEn(const Piezas &piezas, qsizetype i)
{
    static const QRegularExpression texto(QStringLiteral(R"(^'\{(\w+)\}'$)"));
    const Pieza &pieza = piezas[i];
    // '{Name}' comes as one string piece and spans 1 piece; a bare marker comes as the three
    // pieces {, Name and }.
    if (const auto marca = texto.match(pieza.texto); pieza.es(Pieza::Tipo::Cadena) && marca.hasMatch())
        return Marca{marca.captured(1), false, 1};
    if (pieza.es(u"{") && i + 2 < piezas.size() && piezas[i + 1].es(Pieza::Tipo::Palabra) && piezas[i + 2].es(u"}"))
        return Marca{piezas[i + 1].texto, true, 3};
    return std::nullopt;
}

const Cargador::Preparada &Cargador::prepara(const QString &texto)
{
    // The cache is keyed by the exact text, so texts that differ only in spacing are prepared
    // separately.
    auto encontrada = preparadas_.constFind(texto);
    if (encontrada != preparadas_.constEnd())
        return *encontrada;
    Preparada p;
    const Piezas piezas = Trocea(texto);
    for (qsizetype i = 0; i < piezas.size(); ++i) {
        if (const auto marca = MarcaEn(piezas, i)) {
            // The name and bareness of each marker sit at the ?'s ordinal, which is the order
            // enlaza binds in; i then skips the marker's other pieces.
            p.sql += u'?';
            p.nombres << marca->nombre;
            p.numericos << marca->desnuda;
            i += marca->piezas - 1;
        } else {
            p.sql += piezas[i].texto;
        }
    }
    // enteros is found from the original text and indexed by marker ordinal, like nombres.
    p.enteros = MarcasEnColumnaEntera(texto, TablasDeLaFamilia());
    return *preparadas_.insert(texto, p);
}

QVariantList Cargador::enlaza(const Preparada &p, const Valores &valores) const
{
    QVariantList enlazados;
    for (qsizetype i = 0; i < p.nombres.size(); ++i) {
        // A name missing from the values binds an empty text.
        const QString valor = valores.value(p.nombres[i]);
        if (!p.numericos[i]) {
            enlazados << valor;
            continue;
        }
        // A bare marker without a form set is a plain Numero.
        const Forma forma = formas_.value(p.nombres[i], Forma::Numero);
        // Only the -or-NULL forms turn a blank value into NULL; a blank plain Numero goes on to
        // NumeroLiteral.
        if (forma != Forma::Numero && valor.trimmed().isEmpty()) {
            enlazados << QVariant();
            continue;
        }
        switch (forma) {
        case Forma::TextoONulo:
            enlazados << valor;
            break;
        case Forma::FechaONulo: {
            const auto fecha = FechaDiaMesAno(valor);
            if (!fecha)
                throw Error(numero::ConversionFallida,
                            QStringLiteral("No se pudo convertir '%1' a fecha (día/mes/año)").arg(valor));
            enlazados << *fecha;
            break;
        }
        case Forma::Numero:
        case Forma::NumeroONulo: {
            // A bare value that is not a number would have broken the statement.
            const std::optional<QVariant> literal = NumeroLiteral(valor);
            if (!literal)
                throw Error(numero::ComandoRechazado,
                            QStringLiteral("Sintaxis incorrecta: %1 no es un número").arg(valor));
            // Written bare into an integer column, SQL Server cuts it toward zero.
            enlazados << (p.enteros.value(i) ? TruncadoAEntero(*literal) : *literal);
        }
        }
    }
    return enlazados;
}

Resultado Cargador::consulta(const QString &texto, const Valores &valores, bool adapta)
{
    const Preparada &p = prepara(texto);
    // AdaptaSQL sees the text with ? markers, never the braces.
    return ctx_.cnnBD->prepara(adapta ? AdaptaSQL(ctx_, p.sql) : p.sql).consulta(enlaza(p, valores));
}

qint64 Cargador::ejecuta(const QString &texto, const Valores &valores, bool adapta)
{
    const Preparada &p = prepara(texto);
    return ctx_.cnnBD->prepara(adapta ? AdaptaSQL(ctx_, p.sql) : p.sql).ejecuta(enlaza(p, valores));
}

Cargador::Enlace Cargador::enlace(const QString &texto, const Valores &valores, bool adapta)
{
    const Preparada &p = prepara(texto);
    return {adapta ? AdaptaSQL(ctx_, p.sql) : p.sql, p.nombres, enlaza(p, valores)};
}

qint64 Cargador::ejecutaLeidos(const QString &texto, const QVariantHash &valores, bool adapta)
{
    const Preparada &p = prepara(texto);
    QVariantList enlazados;
    // Values are bound as read from the database; a name missing from the hash binds a null
    // QVariant.
    for (const QString &nombre : p.nombres)
        enlazados << valores.value(nombre);
    return ctx_.cnnBD->prepara(adapta ? AdaptaSQL(ctx_, p.sql) : p.sql).ejecuta(enlazados);
}

std::pair<QString, const Cargador::Preparada &> Cargador::fuente(const QString &texto)
{
    auto partes = fuentes_.constFind(texto);
    // The source is split at its first Where surrounded by whitespace, in any case. "Clientes
    // Where Id = {Id}" gives the table "Clientes" and the condition "Id = {Id}", and only the
    // condition is prepared.
    if (partes == fuentes_.cend()) {
        static const QRegularExpression donde(QStringLiteral(R"(\s+Where\s+)"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch corte = donde.match(texto);
        if (!corte.hasMatch())
            throw Error(numero::ComandoRechazado, QStringLiteral("Origen sin condición: %1").arg(texto));
        partes = fuentes_.insert(texto, {texto.left(corte.capturedStart()).trimmed(), texto.mid(corte.capturedEnd())});
    }
    return {partes->first, prepara(partes->second)};
}

ConjuntoActualizable Cargador::conjunto(const QString &texto, const Valores &valores)
{
    const auto [tabla, condicion] = fuente(texto);
    // Only the condition's markers are bound; the table name goes in as written.
    return ConjuntoActualizable(*ctx_.cnnBD, tabla, condicion.sql, enlaza(condicion, valores));
}

ConjuntoActualizable Cargador::conjuntoAuxiliar(const QString &texto, const Valores &valores)
{
    const auto [tabla, condicion] = fuente(texto);
    return ConjuntoActualizable::Auxiliar(*ctx_.cnnBD, tabla, condicion.sql, enlaza(condicion, valores));
}

Cargador::Enlace Cargador::enlaceDeConjunto(const QString &texto, const Valores &valores)
{
    const auto [tabla, condicion] = fuente(texto);
    return {ConjuntoActualizable::Consulta(tabla, condicion.sql), condicion.nombres, enlaza(condicion, valores)};
}

} // namespace kelvora
