/*
 * Runs one prepared statement with bound values and writes each run to the statement log through
 * Anota. Rows written by an INSERT, UPDATE or DELETE are added to the session's counters. Date
 * parameters at the positions in fechasEnlazadas_ are converted for SQLite before binding. A
 * shared schema version lets the statement be prepared again when a definition statement has run
 * since its last preparation, and a definition statement increments that version after it runs.
 */
#include "db/BitacoraSentencias.h"
#include "db/Conversiones.h"

#include <QRegularExpression>

namespace kelvora {

// The counter of rows that a statement text writes to, by its first word:
// null for anything but INSERT, UPDATE and DELETE.
QString PrimeraPalabra(const QString &sql)
{
    // Takes the first run of letters after any leading blanks and opening parentheses, so "(SELECT
    // ..." gives SELECT; a text that starts otherwise gives an empty capture.
    static const QRegularExpression primera(QStringLiteral("^[\\s(]*([A-Za-z]+)"));
    return primera.match(sql).captured(1).toUpper();
}

// Returns a member pointer, which lets ejecuta add the affected rows to the matching counter of
// the session.
qint64 FilasEscritas::*Escritura(const QString &sql)
{
    const QString palabra = PrimeraPalabra(sql);
    if (palabra == u"INSERT")
        return &FilasEscritas::insertadas;
    if (palabra == u"UPDATE")
        return &FilasEscritas::actualizadas;
    if (palabra == u"DELETE")
        return &FilasEscritas::borradas;
    return nullptr;
}

SentenciaPreparada::SentenciaPreparada(std::shared_ptr<SentenciaMotor> sentencia, QString plantilla, QString enviada,
                                       std::shared_ptr<Bitacora> bitacora, VersionEsquema esquema, bool esDefinicion,
                                       QList<int> fechasEnlazadas)
    : sentencia_(std::move(sentencia)), plantilla_(std::move(plantilla)), enviada_(std::move(enviada)),
      bitacora_(std::move(bitacora)), esquema_(std::move(esquema)), preparadaEn_(*esquema_),
      esDefinicion_(esDefinicion), fechasEnlazadas_(std::move(fechasEnlazadas)), escritura_(Escritura(plantilla_))
{
}

QVariantList SentenciaPreparada::enviados(const QVariantList &valores) const
{
    QVariantList convertidos = valores;
    // Positions past the end of the given values are skipped.
    for (const int i : fechasEnlazadas_)
        if (i < convertidos.size())
            convertidos[i] = FechaConvertidaSqlite(convertidos[i]);
    return convertidos;
}

void SentenciaPreparada::enlazaYEjecuta(const QVariantList &valores)
{
    Sesion &sesion = *sentencia_->sesion;
    sentencia_->cierraCursor();
    // Another statement has changed the schema since this text was prepared, so it is prepared
    // again before binding.
    if (preparadaEn_ != *esquema_) {
        Protegida(sesion, [&] {
            sentencia_->prepara(enviada_);
            return true;
        });
        preparadaEn_ = *esquema_;
    }
    // The run number is raised before running, so a Resultado built from this run records it and
    // older results stop closing the cursor.
    ++sentencia_->ejecuciones;
    sesion.cuentaSentencia();
    Protegida(sesion, [&] {
        sentencia_->ejecuta(valores);
        return true;
    });
    if (esDefinicion_)
        ++*esquema_;
}

void SentenciaPreparada::esAuxiliar()
{
    auxiliar_ = true;
    // With the counter cleared, auxiliary runs never add to the session's written rows.
    escritura_ = nullptr;
}

std::pair<QString, QString> SentenciaPreparada::textos(const QVariantList &valores,
                                                       const QVariantList &enviados) const
{
    if (auxiliar_)
        return {plantilla_, QString()};
    // The sent text is logged, filled with the converted values, only when it differs from the
    // template.
    return {ConValores(plantilla_, valores), enviada_ == plantilla_ ? QString() : ConValores(enviada_, enviados)};
}

qint64 SentenciaPreparada::ejecuta(const QVariantList &valores)
{
    const QVariantList convertidos = enviados(valores);
    return Anota(*bitacora_, [&] { return textos(valores, convertidos); }, [&] {
        enlazaYEjecuta(convertidos);
        const qint64 filas = sentencia_->filasAfectadas();
        sentencia_->cierraCursor();
        // Only positive counts are added, so a driver's unknown or negative count leaves the
        // totals alone.
        if (escritura_ && filas > 0)
            sentencia_->sesion->filas.*escritura_ += filas;
        return filas;
    }, auxiliar_);
}

Resultado SentenciaPreparada::consulta(const QVariantList &valores)
{
    const QVariantList convertidos = enviados(valores);
    return Anota(*bitacora_, [&] { return textos(valores, convertidos); }, [&] {
        enlazaYEjecuta(convertidos);
        return Resultado(sentencia_);
    }, auxiliar_);
}

} // namespace kelvora
