#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace kelvora {

struct Contexto;

// Lines of a data file written in batches: lines run inside one transaction
// and are committed together. The first batch holds 16 lines and a batch
// doubles after every clean COMMIT, up to `lineasPorLote`; once the lines of
// a batch were staged (Escalon) the next one is whole at once. No error reaches
// an error policy inside a batch. On an error at a line the batch is rolled
// back, the lines before it run again as a new batch, the failing line runs
// alone with every statement committing by itself, where its policy sees
// exactly what a run without batches would see, and the batches grow again
// from one line. A COMMIT that fails runs the whole batch again that way.
// When the engine refuses what the lines of a batch left to its escalon,
// the batch is rolled back and runs again: with the refused line on its own
// when the escalon names it, else in halves, each a batch of its own, so that
// only a few lines around each refused one run line by line. After a refusal
// the batches grow again from their first size. The progress display, the
// statement log and the run's warnings are put back
// as they were when a batch is rolled back, so a line must carry no other
// state from one line to the next. Warnings are told once their batch, or the
// whole load of a replaced table, is committed.
class Lote {
public:
    // A line's work; false when the loader must return.
    using Linea = std::function<bool()>;

    // Writes that the lines of a batch leave to be sent together before the
    // batch commits (a staging table merged with set statements).
    class Escalon {
    public:
        virtual ~Escalon() = default;
        // Sends what the lines left; throws Error when the engine refuses,
        // LineaApartada when it also found the line refused. False when
        // they left nothing.
        virtual bool envia() = 0;
        // Forgets what the lines left: their batch was rolled back.
        virtual void descarta() = 0;
    };
    // Thrown by an escalon whose send the engine refused, once it knows the
    // line refused: when the batch runs again, the escalon fails it at that
    // line, so that the lines before it are sent and it runs alone.
    struct LineaApartada {
        qint32 numero; // the error's
    };
    // Thrown through a line by corta when what the earlier lines left was
    // refused: the batch runs again and the line after it.
    struct EscalonFallido {
        qint32 numero;
        bool apartada; // the escalon knows the line refused
    };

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

    // From here on a batch may leave its lines' writes to `escalon` and
    // holds up to `lineasPorLote` lines. When sending them fails the batch is
    // rolled back and its lines run again (see above).
    // Null gives the batches back their own size. No batch may be open, or
    // only one whose lines left nothing to the escalon.
    void fijaEscalon(Escalon *escalon, int lineasPorLote = 0);
    // True while a line runs inside a batch that may leave its writes to the
    // escalon; false while lines are replayed after a refused send.
    bool escalona() const { return enLote_ && escalon_ && !porLinea_; }
    // Sends what the earlier lines of the batch left, so that the running
    // line comes after them (a key repeated in the batch). Throws
    // EscalonFallido when it is refused.
    void corta();

    // Runs one line; false when the loader must return.
    bool corre(Linea linea);
    // Commits the open batch; false when the loader must return. Called
    // before a loader's last step and before it returns.
    bool confirma();

private:
    void abre();
    void deshace();
    bool sola(const Linea &linea);
    // Runs the lines again without the escalon; false when the loader must
    // return.
    bool porLineas(std::vector<Linea> lineas);
    // Runs the lines of a batch whose staged writes were refused again: each
    // half a batch of its own, which may stage its lines and is halved in
    // turn when it is refused, down to a few lines run without the escalon.
    // False when the loader must return.
    bool porMitades(std::vector<Linea> lineas);
    // Runs the lines of a batch whose staged writes were refused again as one
    // batch, the refused line on its own (LineaApartada). False when the
    // loader must return.
    bool otraVez(std::vector<Linea> lineas);
    // Tells the warnings held until now.
    void diceAvisos();

    Contexto &ctx_;
    std::size_t lineasPorLote_;
    std::size_t lineasPropias_; // the largest batch without an escalon
    std::size_t tamano_; // lines of the next batch
    std::vector<Linea> lineas_; // the lines of the open batch
    bool enLote_ = false;
    bool unica_ = false;
    Escalon *escalon_ = nullptr;
    bool porLinea_ = false; // lines replayed without the escalon
    bool escalonadas_ = false; // the open batch staged lines
    bool rechazos_ = false;    // the engine refused the staged lines of a batch
    // The progress display when the open batch began.
    float maximo_ = 0;
    float valor_ = 0;
    QString registros_;
    qsizetype avisosAlAbrir_ = 0; // the warnings held when the open batch began
};

} // namespace kelvora
