#pragma once

#include "BaseNativa.h"

#include <QString>
#include <QStringList>

#include <memory>

// An installation that kelvora-cli runs on, as a user sets it up: the SQLite
// demo, or a family database on the benchmark's PostgreSQL server made with
// `schema` and `setup`. Its databases have names: "run" is the one the
// program's data source opens; "limpia" (as made), "antes" and "techo" are
// whole copies kept beside it.
namespace kelvora::banco {

// What a run of kelvora-cli did, from its exit code and its JSON report.
struct Corrida {
    double segundos = 0;
    qint64 lineas = 0;
    qint64 filas = 0;      // inserted, updated and deleted
    qint64 preguntas = 0;  // errors reported through the error question
    qint64 omitidas = 0;   // lines left out under a tolerated error
    QList<std::pair<QString, double>> tareas; // each task's seconds, in order
};

// How a run must end: its exit code (1: run under --on-error continue), the
// lines left out and the errors reported.
struct Esperado {
    int codigo = 0;
    qint64 omitidas = 0;
    qint64 preguntas = 0;
};

class Instalacion {
public:
    virtual ~Instalacion() = default;
    QString nombre() const { return nombre_; }
    // `kelvora-cli run` of the keys with the data files of `aplicacion`,
    // timed from the start of the process to its end. It must end as
    // `esperado` says (with code 0 every task "bien"), having read lines and
    // written rows; anything else, or a report missing, throws
    // std::runtime_error.
    Corrida ejecuta(const QStringList &claves, const QString &aplicacion, const Esperado &esperado = {}) const;
    // The whole database `origen` copied over `destino`.
    virtual void copia(const QString &origen, const QString &destino) = 0;
    virtual std::unique_ptr<BaseNativa> abre(const QString &base) = 0;

protected:
    QString nombre_;
    QString cli_;
    QString sistema_; // the folder of Tervion.INI
    QString odbcIni_;
    QString usuario_;
    QString clave_;
};

// The demo installation in `carpeta`, made by `kelvora-cli demo`.
std::unique_ptr<Instalacion> InstalaSqlite(const QString &cli, const QString &carpeta);
// The family database on the server of KELVORA_PG_PORT: a login role and a
// database of its own, `schema --demo` and `setup`, settings in `carpeta`.
std::unique_ptr<Instalacion> InstalaPostgres(const QString &cli, const QString &carpeta);

} // namespace kelvora::banco
