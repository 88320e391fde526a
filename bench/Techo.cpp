/*
 * Measures how fast the final state of a run could be written. It reads the "antes" and "run"
 * copies to find each table whose columns or row digest changed. It saves that table's final rows,
 * and the keys of rows the run removed, to files in carpeta. The writes are ordered parents first,
 * and a copy of "run" is put back to its earlier state before each of the two timed passes. The
 * fast pass is checked against the run's digests. The naive pass is timed on a sample and scaled
 * up to the full row count.
 */
#include "Techo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace kelvora::banco {
namespace {

// Rows of the naive way: enough for its rate.
constexpr qsizetype kMuestraIngenua = 500;

void Escribe(const QString &ruta, const QByteArrayList &filas)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("no se pudo escribir %1").arg(ruta).toStdString());
    for (const QByteArray &fila : filas)
        archivo.write(fila + '\n');
}

QList<qsizetype> Posiciones(const QStringList &columnas, const QStringList &llave)
{
    QList<qsizetype> posiciones;
    // Positions follow the key's order, and a key column missing from columnas gives -1.
    for (const QString &c : llave)
        posiciones << columnas.indexOf(c);
    return posiciones;
}

// A table as it was before the run: its columns (none when it did not
// exist) and rows.
struct Antes {
    QStringList columnas;
    QByteArrayList filas;
};

// The writes in an order where a table comes after the tables its foreign
// keys point at.
QList<Escritura> EnOrden(QList<Escritura> pendientes, BaseNativa &base)
{
    QHash<QString, QStringList> padres;
    for (const Escritura &e : pendientes)
        padres[e.tabla] = base.padres(e.tabla);
    QList<Escritura> orden;
    QSet<QString> escritas;
    while (!pendientes.isEmpty()) {
        const qsizetype antes = pendientes.size();
        for (qsizetype i = 0; i < pendientes.size();) {
            bool lista = true;
            // A parent does not hold a table back when it is the table itself, is already placed,
            // or is not among the writes at all.
            for (const QString &padre : padres[pendientes[i].tabla])
                lista = lista && (padre == pendientes[i].tabla || escritas.contains(padre)
                                  || std::none_of(pendientes.begin(), pendientes.end(),
                                                  [&](const Escritura &e) { return e.tabla == padre; }));
            if (!lista) {
                ++i;
                continue;
            }
            escritas.insert(pendientes[i].tabla);
            orden << pendientes.takeAt(i);
        }
        // A pass that placed nothing means the remaining tables wait on each other, so they are
        // appended unordered instead of looping forever.
        if (pendientes.size() == antes) // a cycle: the rest as found
            return orden + pendientes;
    }
    return orden;
}

} // namespace

Techo MideTecho(Instalacion &instalacion, const QString &carpeta)
{
    QList<Escritura> escrituras;
    QHash<QString, Antes> anteriores;
    QHash<QString, QByteArray> huellas;
    {
        const std::unique_ptr<BaseNativa> antes = instalacion.abre(QStringLiteral("antes"));
        const std::unique_ptr<BaseNativa> despues = instalacion.abre(QStringLiteral("run"));
        const QStringList existian = antes->tablas();
        for (const QString &tabla : despues->tablas()) {
            const QStringList columnas = despues->columnas(tabla);
            const QByteArrayList filas = despues->vuelca(tabla, columnas);
            Antes previa;
            if (existian.contains(tabla)) {
                previa.columnas = antes->columnas(tabla);
                previa.filas = antes->vuelca(tabla, previa.columnas);
            }
            // Tables with the same columns and the same row digest were not written by the run and
            // are skipped. A table new in "run" has no earlier columns, so it is never skipped.
            if (previa.columnas == columnas && Huella(previa.filas) == Huella(filas))
                continue;
            Escritura e{tabla, columnas, despues->llave(tabla),
                        QDir(carpeta).filePath(QStringLiteral("techo-%1.filas").arg(escrituras.size())),
                        !previa.filas.isEmpty(), {}};
            Escribe(e.archivo, filas);
            // Removed keys are found only when the column list is unchanged, since the key
            // positions are taken from the current columns and applied to the old rows too.
            if (e.existentes && !e.llave.isEmpty() && previa.columnas == columnas) {
                // The keys of the rows the run took away.
                QSet<QByteArray> quedan;
                for (const QByteArray &fila : filas)
                    quedan.insert(Campos(fila, Posiciones(columnas, e.llave)));
                QByteArrayList borradas;
                for (const QByteArray &fila : previa.filas)
                    if (const QByteArray llave = Campos(fila, Posiciones(columnas, e.llave)); !quedan.contains(llave))
                        borradas << llave;
                if (!borradas.isEmpty()) {
                    e.borradas = e.archivo + QStringLiteral(".borradas");
                    Escribe(e.borradas, borradas);
                }
            }
            huellas[tabla] = Huella(filas);
            anteriores[tabla] = previa;
            escrituras << e;
        }
        escrituras = EnOrden(escrituras, *despues);
    }
    if (escrituras.isEmpty())
        throw std::runtime_error("la ejecución no cambió ninguna tabla: no hay techo que medir");

    instalacion.copia(QStringLiteral("run"), QStringLiteral("techo"));
    const std::unique_ptr<BaseNativa> base = instalacion.abre(QStringLiteral("techo"));
    const auto reponer = [&] {
        for (const Escritura &e : escrituras)
            base->repone(e.tabla, anteriores[e.tabla].columnas.isEmpty() ? e.columnas : anteriores[e.tabla].columnas,
                         anteriores[e.tabla].filas);
    };
    // Puts the earlier rows back before the timer starts, so the timed pass starts from the state
    // the run started from.
    reponer();
    Techo techo;
    QElapsedTimer reloj;
    reloj.start();
    base->techo(escrituras);
    techo.segundos = reloj.nsecsElapsed() / 1e9;
    for (const Escritura &e : escrituras) {
        const QByteArrayList filas = base->vuelca(e.tabla, e.columnas);
        if (Huella(filas) != huellas[e.tabla])
            throw std::runtime_error(QStringLiteral("el techo no dejó en %1 las mismas filas que la ejecución (%2 filas)")
                                         .arg(e.tabla)
                                         .arg(filas.size())
                                         .toStdString());
        techo.filas += filas.size();
        techo.tablas << e.tabla;
    }

    // The fast pass filled the tables, so they are put back again so that the naive pass starts
    // from the same state.
    reponer();
    reloj.restart();
    const qsizetype muestra = base->ingenua(escrituras, kMuestraIngenua);
    // The rate of the sample is scaled to all rows: 500 rows in 2 s with 20000 rows in total give
    // 2 / 500 * 20000 = 80 s.
    techo.ingenua = double(reloj.nsecsElapsed()) / 1e9 / double(muestra) * double(techo.filas);
    return techo;
}

} // namespace kelvora::banco
