#pragma once

#include "db/Conexion.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kelvora {

// An error passed over under the tolerated numbers: at a line of a data
// file (0: a statement outside the lines).
struct OmisionInforme {
    QString archivo;
    qint64 linea = 0;
    qint32 numero = 0;
    QString descripcion;
};

// An error reported to the person running the program (number 0: a
// condition the program found by itself, such as a load left incomplete), at
// a line of a data file (0: outside the lines).
struct ErrorInforme {
    QString archivo;
    qint64 linea = 0;
    qint32 numero = 0;
    QString descripcion;
};

// What one task did. Of the omissions and the errors the first kPrimeros
// are kept whole and the rest counted by error number, so a file of a
// million bad lines keeps the report small.
struct TareaInforme {
    QString clave;
    QString ruta; // the caption path in the catalogue
    qint64 lineas = 0;
    FilasEscritas filas;
    qint64 lineasOmitidas = 0;
    qint64 sentenciasOmitidas = 0;
    QList<OmisionInforme> primerasOmisiones; // the first kPrimeros lines or statements omitted
    QMap<qint32, qint64> otrasOmisiones;     // error number → omissions after those
    qint64 errores = 0;                      // every error reported
    QList<ErrorInforme> primerosErrores;     // the first kPrimeros
    QMap<qint32, qint64> otrosErrores;       // error number → errors after those
    QStringList avisos;                      // what the task changed that the person should know, without an error
    double segundos = 0; // from start to end, answers waited for included
    double espera = 0;   // seconds the error question waited for the person
    bool ejecutada = true; // false: the run ended before the task's turn
};

// The task's state as the report shows it: "bien", "error" or "no ejecutada".
QString EstadoDeTarea(const TareaInforme &tarea);

// The record of a run, task by task, kept while it happens for the report
// at its end. Routines feed it through the context; what arrives while no
// task runs (the login) is not recorded.
class InformeEjecucion {
public:
    static constexpr int kPrimeros = 100;

    bool vistaPrevia = false;
    QDateTime inicio;
    QDateTime fin;
    QString usuario;
    QString origenDatos;
    QString motor;
    int codigoSalida = 0;
    QList<TareaInforme> tareas;

    void iniciaTarea(const QString &clave, const QString &ruta);
    void terminaTarea(const FilasEscritas &filas, double segundos);
    // The line of the data file now running (replays of a batch included);
    // 0 once the lines are over.
    void enLinea(const QString &archivo, qint64 numero);
    void lineaLeida();
    // Lines that were read ahead for a batch after the line at which the
    // load was left: a run without batches would never have read them.
    void lineasNoLeidas(qint64 lineas);
    void omite(qint32 numero, const QString &descripcion);
    void informaError(qint32 numero, const QString &descripcion);
    void avisa(const QString &texto);
    // Seconds the task waited for an answer to the error question.
    void esperaRespuesta(double segundos);
    // A task of the run whose turn never came because the run ended first.
    void noEjecutada(const QString &clave, const QString &ruta);

    // Where the run is now, for the error question: the task (none between
    // tasks), the data file and its line (0 outside the lines).
    const TareaInforme *tareaEnCurso() const { return abierta_ ? &tareas.last() : nullptr; }
    const QString &archivoEnCurso() const { return archivo_; }
    qint64 lineaEnCurso() const { return linea_; }

private:
    TareaInforme *actual() { return abierta_ ? &tareas.last() : nullptr; }

    bool abierta_ = false;
    QString archivo_;
    qint64 linea_ = 0;
    qint64 ultimaOmitida_ = 0; // a line counts once however many of its steps were passed over
};

// Records one task from its start to its end, also when the program ends
// during it: the row counts of the connection and the seconds it took.
class TareaEnCurso {
public:
    TareaEnCurso(InformeEjecucion &informe, const Conexion &cnn, const QString &clave, const QString &ruta);
    ~TareaEnCurso();
    TareaEnCurso(const TareaEnCurso &) = delete;
    TareaEnCurso &operator=(const TareaEnCurso &) = delete;

private:
    InformeEjecucion &informe_;
    const Conexion &cnn_;
    FilasEscritas antes_;
    QElapsedTimer reloj_;
};

// The report as an aligned table, with the passed-over lines and the errors
// kept of each task below it, and the rest counted by error number.
QString TablaDeInforme(const InformeEjecucion &informe);
// The report as JSON: the run's data and one object per task.
QByteArray JsonDeInforme(const InformeEjecucion &informe);
// A JSON report read back (the history opens saved reports): what it keeps
// of each task, the first omissions and errors included.
InformeEjecucion InformeDeJson(const QByteArray &json);
// Writes the JSON report whole or not at all (ArchivoEntero), readable by
// its owner only: a run killed meanwhile or a full disk leaves the previous
// report whole; false with the reason when the file cannot be written. The
// folder must exist.
bool EscribeInforme(const InformeEjecucion &informe, const QString &ruta, QString &motivo);
// The same for the report's table as CSV (CsvDeInforme).
bool EscribeCsvDeInforme(const InformeEjecucion &informe, const QString &ruta, QString &motivo);
// Where the desktop program keeps the report of a run that ended at `fin`:
// the user's data folder (XDG data home), kelvora/informes, made when
// missing.
QString RutaInformeDeEscritorio(const QDateTime &fin);

} // namespace kelvora
