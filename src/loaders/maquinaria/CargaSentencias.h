#pragma once

#include "loaders/maquinaria/Cargador.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelvora {

struct Contexto;

// How a member reconciles its file with its table.
enum class Estilo {
    Reemplaza,         // empty the table, then insert every line
    SoloInserta,       // insert every line
    InsertaSiFalta,    // test the key, insert when absent
    InsertaOActualiza, // test the key, insert or update
    InsertaYActualiza, // test the key, insert when absent, then always update
};

// One field of a data file: the name its value takes in the statements,
// and the width it is cut to after its clean-up (0: whole).
struct Campo {
    QString nombre{};
    int corte = 0;
};

// The fields of a line and their clean-up, shared by both variants.
struct Registro {
    QString separador = QStringLiteral(",");
    QList<Campo> campos{};
    bool restoDeLinea = false; // the last field takes the rest of the line
    bool mayusculas = true;    // every field upper-cased
    bool sinComillas = false;  // apostrophes and double quotes blanked first
    bool saltaVacias = false;  // lines blank after trimming skipped, not counted

    // The fields of one line, trimmed, upper-cased where the member says so
    // and cut to their widths.
    Valores valores(const QString &linea) const;
};

// A member of the statement variant: the table of what distinguishes it.
struct MiembroSentencias {
    QString archivo{};
    Registro registro{};
    float constante{};
    Estilo estilo{};
    int divisor = 0;             // set: the progress maximum is the file's bytes / divisor
    QString prueba{};            // the existence query of the testing styles
    QString inserta{};
    QString actualiza{};
    QString vacia{};             // Reemplaza: the statement that empties the table
    QStringList preparacion{};   // schema statements, as written, before the file is opened
    bool adapta = true;        // data statements through AdaptaSQL
    bool llenaBarra = true;
    PoliticaCarga politica = PoliticaCarga::Sale;
    QHash<QString, Forma> formas{};
    // Derived values, computed from the cleaned fields.
    std::function<void(Valores &)> ajusta = {};
    // Further statements of a line after its write; false leaves the loader.
    std::function<bool(Cargador &, const Valores &)> ademas = {};
    QStringList sentenciasAdemas{}; // the statement texts `ademas` runs, for the check of the file
    // Hears of each line (by its number) whose write the policy passed over.
    std::function<void(qint64, const Valores &)> omitida = {};
    // When set, a write refused by a key or constraint names the table and
    // the line's key (the value of the field `campoClave`) in its description.
    QString tabla{};
    QString campoClave{};
};

// The error of a step that uses a result whose query failed and was passed
// over by the policy.
Error SinResultado();

// Reads the fields of a line and its derived values as one step. A line that
// cannot be read and that the policy passes over is counted and writes
// nothing: its statements would carry empty keys.
enum class Lectura { Leida, Omitida, Sale };
Lectura LeeCampos(Cargador &cargador, const Registro &registro, const std::function<void(Valores &)> &ajusta,
                  const QString &linea, Valores &valores);

// The frame both variants share: schema statements as written, the file
// opened and read whole (before anything is emptied), the statements that
// need the file read first, the progress from the
// file's size when a divisor is given, for a replaced table the emptying and
// every line in one transaction, the lines in batches, the full bar. False
// when the loader was left before the end of its file.
struct MarcoDeCarga {
    QString archivo{};
    QStringList preparacion{};
    QStringList alAbrir{};                // as written, once the file has been read
    std::function<void()> trasLeer = {};  // a step of its own after those, under the policy
    int divisor = 0;                      // progress maximum = file bytes / divisor
    std::function<void()> vacia = {};     // set: the table is replaced
    bool llenaBarra = true;
    bool saltaVacias = false;             // lines blank after trimming skipped, not counted
};
bool CargaArchivo(Contexto &ctx, Cargador &cargador, const MarcoDeCarga &marco,
                  const std::function<bool(qint64 numero, const QString &linea)> &linea);

// Runs a member: preparation, the file opened and read, for a Reemplaza
// member the emptying and the lines in one transaction (a load left early
// keeps the old rows), one line after another in batches, the full bar.
// False when the loader was left before the end of its file.
bool CargaSentencias(Contexto &ctx, const MiembroSentencias &miembro);
// The same on a loader's own machinery, for members with steps of their own
// before or after.
bool CargaSentencias(Contexto &ctx, Cargador &cargador, const MiembroSentencias &miembro);

} // namespace kelvora
