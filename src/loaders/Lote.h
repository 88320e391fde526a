#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace kelvora {

struct Contexto;

// Lines of a data file written in batches: lines run inside one transaction
// and are committed together. The first batch holds 16 lines and a batch
// doubles after every clean COMMIT, up to `lineasPorLote`. No error reaches
// an error policy inside a batch. On an error at a line the batch is rolled
// back, the lines before it run again as a new batch, the failing line runs
// alone with every statement committing by itself, where its policy sees
// exactly what a run without batches would see, and the batches grow again
// from one line. A COMMIT that fails runs the whole batch again that way. The
// progress display, the statement log and the run's warnings are put back
// as they were when a batch is rolled back, so a line must carry no other
// state from one line to the next. Warnings are told once their batch, or the
// whole load of a replaced table, is committed.
class Lote {
public:
    // A line's work; false when the loader must return.
    using Linea = std::function<bool()>;

    // With 1 line per batch or fewer, every line runs alone.
    Lote(Contexto &ctx, int lineasPorLote);
    // A batch still open here was left by an exception: it is rolled back.
    ~Lote();
    Lote(const Lote &) = delete;
    Lote &operator=(const Lote &) = delete;

    // True while a line runs inside a batch: errors must reach the batch.
    bool enLote() const { return enLote_; }

    // For members that replace a table: everything from here to
    // terminaTransaccionUnica is one transaction, so a load left early keeps
    // the table's old rows. Batches become savepoints inside it, and a line
    // that runs alone protects each of its steps with a savepoint of its own.
    // Engines without savepoints keep the plain way.
    void iniciaTransaccionUnica();
    // Commits the whole load: false when a line replayed on the way made the
    // loader return (nothing is kept); throws when the COMMIT fails.
    bool terminaTransaccionUnica();
    // True when a step of a line that runs alone needs its own savepoint.
    bool protegePasos() const { return unica_ && !enLote_; }

    // Runs one line; false when the loader must return.
    bool corre(Linea linea);
    // Commits the open batch; false when the loader must return. Called
    // before a loader's last step and before it returns.
    bool confirma();

private:
    void abre();
    void deshace();
    bool sola(const Linea &linea);
    // Tells the warnings held until now.
    void diceAvisos();

    Contexto &ctx_;
    std::size_t lineasPorLote_;
    std::size_t tamano_; // lines of the next batch
    std::vector<Linea> lineas_; // the lines of the open batch
    bool enLote_ = false;
    bool unica_ = false;
    // The progress display when the open batch began.
    float maximo_ = 0;
    float valor_ = 0;
    QString registros_;
    qsizetype avisosAlAbrir_ = 0; // the warnings held when the open batch began
};

} // namespace kelvora
