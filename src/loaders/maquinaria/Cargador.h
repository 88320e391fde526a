#pragma once

#include "db/Conexion.h"
#include "db/ConjuntoActualizable.h"
#include "db/LexicoSql.h"
#include "loaders/maquinaria/Lote.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace kelvora {

struct Contexto;

// The values of one record by the names that the statement texts carry in
// braces.
using Valores = QHash<QString, QString>;

// A marker of a statement text: '{Name}' stands for a text value, a bare
// {Name} for a number (or another form, below).
struct Marca {
    QString nombre;
    bool desnuda = false;
    qsizetype piezas = 0; // how many pieces of the text it spans
};
// The marker that starts at piece `i`, if one does.
std::optional<Marca> MarcaEn(const Piezas &piezas, qsizetype i);

// What a bare {Name} marker stands for. Blank values of the -or-NULL forms
// bind NULL; a date is a day/month/year text converted as SQL Server
// converts it.
enum class Forma { Numero, NumeroONulo, TextoONulo, FechaONulo };

// Leave: the three tolerated numbers pass, any other error goes to
// ManejaError and a no makes the loader return. Continue: every error goes to
// ManejaError and a no goes on with the next step. Notice: as Leave, but a
// yes shows the error and goes on with the next step instead of ending the
// program.
enum class PoliticaCarga { Sale, Continua, Avisa };

// What a loader's own error rules decide about a failed step: go on with the
// next step, run the failed step again, or leave the loader.
enum class Decision { Sigue, Repite, Sale };
// `falla` counts the failures of the same step, from 1.
using ReglasDeError = std::function<Decision(const Error &, int falla)>;

// The shared machinery of one loader's run: the error policy, the progress
// display and the statements, built from their exact texts with the values
// bound and prepared once per text.
class Cargador {
public:
    // `lineasPorLote` 0: the engine's own batch size.
    Cargador(Contexto &ctx, PoliticaCarga politica, int lineasPorLote = 0);
    Cargador(const Cargador &) = delete;
    Cargador &operator=(const Cargador &) = delete;

    // Runs one step under the policy; false when the loader must return.
    // Inside a batch the error goes to the batch instead.
    bool paso(const std::function<void()> &paso);
    // How many errors the policy has passed over so far.
    int omitidos() const { return omitidos_; }

    // One line of the data file, run in the batches of Lote; false when the
    // loader must return. The line must carry no state to the next one.
    bool linea(Lote::Linea linea) { return lote_.corre(std::move(linea)); }
    // Commits the lines run so far; false when the loader must return.
    bool confirma() { return lote_.confirma(); }
    // The batches of the staged path (Lote::fijaEscalon, escalona, corta).
    // A batch size given to the constructor stays.
    void fijaEscalon(Lote::Escalon *escalon, int lineasPorLote)
    {
        lote_.fijaEscalon(escalon, tamanoFijo_ ? 0 : lineasPorLote);
    }
    bool escalona() const { return lote_.escalona(); }
    void corta() { lote_.corta(); }
    // A table replaced whole: from here to the end of the load one transaction.
    void iniciaReemplazo() { lote_.iniciaTransaccionUnica(); }
    // Commits the replacement; false when the loader must return (a failed
    // COMMIT keeps the old rows and goes to the policy).
    bool terminaReemplazo();

    // An error number passed over before the policy applies.
    void toleraTambien(qint32 numero) { tolerados_ << numero; }

    // Rules of the loader's own in place of the policy.
    void fijaReglas(ReglasDeError reglas) { reglas_ = std::move(reglas); }
    bool tieneReglas() const { return bool(reglas_); }

    // A branch in front of the policy for the errors of one number: it
    // reports the error its own way and the loader returns.
    void fijaRama(qint32 numero, std::function<void(const Error &)> rama) { ramas_.insert(numero, std::move(rama)); }
    void fijaRamaIntegridad(std::function<void(const Error &)> rama)
    {
        fijaRama(numero::ViolacionIntegridad, std::move(rama));
    }

    // The form of each bare {Name} marker that is not a plain number.
    void fijaFormas(QHash<QString, Forma> formas) { formas_ = std::move(formas); }

    // A warning of the run: a change without an error that the person
    // running it should know of.
    void avisa(const QString &texto);

    // Progress: the maximum (the member's constant) and a value of 0; the
    // step after each record; the full bar.
    void fijaProgreso(float maximo);
    void avanza();
    void llenaBarra();

    // A statement text in which '{Name}' stands for a text value and {Name}
    // for a number; through AdaptaSQL when `adapta`, else as written.
    Resultado consulta(const QString &texto, const Valores &valores, bool adapta = true);
    qint64 ejecuta(const QString &texto, const Valores &valores, bool adapta = true);
    // What a statement text binds for a record, as consulta and ejecuta bind
    // it: the text with ? markers (through AdaptaSQL when `adapta`), each
    // marker's name and value. Throws as they would for a value its form
    // refuses.
    struct Enlace {
        QString sql;
        QStringList nombres;
        QVariantList valores;
    };
    Enlace enlace(const QString &texto, const Valores &valores, bool adapta = true);
    // The same with values bound as they are, quoted or bare: a null value
    // binds NULL, a number stays a number. For values read from the database.
    qint64 ejecutaLeidos(const QString &texto, const QVariantHash &valores, bool adapta);

    // The updatable result set of the result-set variant, opened on a source
    // text "Table Where condition" with its '{Name}' values bound.
    ConjuntoActualizable conjunto(const QString &fuente, const Valores &valores);
    // The same opened as a statement of the program's own, for its columns.
    ConjuntoActualizable conjuntoAuxiliar(const QString &fuente, const Valores &valores);
    // The query that opens it, as it binds it: SELECT * FROM table WHERE
    // condition.
    Enlace enlaceDeConjunto(const QString &fuente, const Valores &valores);

private:
    struct Preparada {
        QString sql;            // the text with ? markers
        QStringList nombres;    // the value of each marker
        QList<bool> numericos;  // whether the marker stands for a bare number
        QList<bool> enteros;    // whether it is the value assigned to an integer column
    };
    const Preparada &prepara(const QString &texto);
    // A source text's table and its condition, prepared.
    std::pair<QString, const Preparada &> fuente(const QString &texto);
    QVariantList enlaza(const Preparada &p, const Valores &valores) const;
    // The error policy for an error that reached it; false when the loader
    // must return.
    bool politica(const Error &e);

    Contexto &ctx_;
    PoliticaCarga politica_;
    QHash<QString, Preparada> preparadas_;
    QHash<QString, std::pair<QString, QString>> fuentes_; // source text → its table and its condition
    Lote lote_;
    bool tamanoFijo_;
    int omitidos_ = 0;
    QHash<qint32, std::function<void(const Error &)>> ramas_;
    ReglasDeError reglas_;
    QList<qint32> tolerados_;
    QHash<QString, Forma> formas_;
};

} // namespace kelvora
