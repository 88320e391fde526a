#pragma once

#include "loaders/maquinaria/CargaSentencias.h"

#include <QSet>
#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

// The staged path of a member whose line looks its row up by key and then
// inserts it, updates it, or both (InsertaSiFalta, InsertaOActualiza,
// InsertaYActualiza) on SQLite and PostgreSQL. The lines of a batch leave the
// values their statements would bind in a temporary table; before the batch
// commits, set statements derived from the member's own statements merge
// them: for each marker the staged value in the place of the bound one, so
// the engine converts it exactly as it converts the bound value (on SQLite a
// value without affinity, on PostgreSQL the text of the value read as the
// type its column gives it). An update of the rows that exist, then an
// insert of the ones that do not (or insert then update, or insert only, as
// the style says), in file order.
//
// A line whose key is already in the batch cuts the batch before it. A line
// that the program can tell would fail (a value its form refuses, a text
// longer than its column), whose key the engine converts or whose
// statements are not those of the batch takes the path line by line inside
// the batch, so the batch's own error handling runs it; the staged lines are
// sent before it when it may meet one of their rows. When the engine refuses
// the set statements, the staged lines are sent again in halves, each undone
// by a savepoint, down to the first line refused; the batch is rolled back
// and runs again, failing at that line (Lote::LineaApartada), so that the
// lines before it are sent and it runs alone. A member whose statements
// cannot be staged gives the batches back their own size and rules.
class Escalonado final : public Lote::Escalon {
public:
    // What a line binds, statement by statement: the lookup, the insert and,
    // when the member updates, the update. Throws Error where the line's own
    // steps would fail; what it filled before then is kept.
    using Enlaces = std::function<void(const Valores &, std::vector<Cargador::Enlace> &)>;

    // Null when the member or the engine keeps the path line by line: another
    // style, further statements per line, error rules of the loader's own,
    // an engine other than SQLite and PostgreSQL.
    static std::unique_ptr<Escalonado> Para(Contexto &ctx, Cargador &cargador, const MiembroSentencias &miembro);
    // The same for a member of the given file and style whose statements
    // `enlaces` gives. A style of InsertaOActualiza whose lines update
    // nothing is taken as InsertaSiFalta.
    static std::unique_ptr<Escalonado> Para(Contexto &ctx, Cargador &cargador, const QString &archivo, Estilo estilo,
                                            Enlaces enlaces);
    ~Escalonado() override;

    // Leaves the line's writes to the batch; false when the line must run its
    // statements itself. May cut the batch (Lote::corta).
    bool acepta(qint64 numero, const Valores &valores);

    bool envia() override;
    void descarta() override;

private:
    Escalonado(Contexto &ctx, Cargador &cargador, const QString &archivo, Estilo estilo, Enlaces enlaces);

    struct Marcador;
    struct Derivacion;

    // The set statements from the member's texts as bound for a first
    // line; false when they cannot be derived soundly.
    bool deriva(const std::vector<Cargador::Enlace> &enlaces);
    void anota(qint64 numero, const std::vector<Cargador::Enlace> &enlaces) const;
    // The key of a line as its lookup binds it; none when the engine
    // converts a value before comparing it (a text read as a number, a
    // number with decimals, NULL), so that it could meet another key.
    std::optional<QString> claveDe(const Cargador::Enlace &prueba) const;
    // A line that runs its own statements inside the batch, given what they
    // bind: the staged lines go first when it may meet one of their rows
    // (Lote::corta). Returns false.
    bool aparte(const std::vector<Cargador::Enlace> &enlaces);
    // After a refused send: the number of the first staged line that the
    // engine refuses, the set statements undone; none when the engine undid
    // the whole transaction.
    std::optional<qint64> rechazada();

    Contexto &ctx_;
    Cargador &cargador_;
    QString archivo_;
    Estilo estilo_;
    Enlaces enlaces_;
    QStringList textos_; // the statements the set statements were derived from
    enum class Estado { PorDerivar, Listo, Imposible } estado_ = Estado::PorDerivar;
    std::unique_ptr<Derivacion> d_;
    QString tabla_;              // the staging table
    std::vector<QVariantList> filas_; // the batch's staged rows: line number, then each value
    QSet<QString> claves_;       // the keys of the batch
    bool creada_ = false;
    // The line refused in the last send and the error's number: when it comes
    // again it fails the batch before writing anything.
    std::optional<std::pair<qint64, qint32>> apartada_;
};

} // namespace kelvora
