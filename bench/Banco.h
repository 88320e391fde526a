#pragma once

#include "comun/Pantalla.h"
#include "db/Conexion.h"

#include <QFile>
#include <QTextStream>

// What the benchmarks that call the loaders inside their own process share:
// the engines, a new database on one, a screen that shows nothing, and the
// data source of the benchmark's PostgreSQL server.
namespace kelvora::banco {

// An engine under test: its data source and, on SQLite, its database file.
struct MotorBanco {
    QString nombre;
    QString dataSource;
    QString usuario;
    QString clave;
    bool postgres;
    QString archivo;       // the SQLite database file, started anew each time
    bool soloCups = false; // measured for the CUPS loader only
};

// A new empty database on the engine, opened: on SQLite a new file, on
// PostgreSQL the schema "banco" made anew.
inline void AbreVacia(Conexion &cnn, const MotorBanco &motor)
{
    if (!motor.postgres)
        QFile::remove(motor.archivo);
    cnn.abre(motor.dataSource, motor.usuario, motor.clave);
    if (motor.postgres)
        for (const char *sql : {"DROP SCHEMA IF EXISTS banco CASCADE", "CREATE SCHEMA banco", "SET search_path TO banco"})
            cnn.ejecutaNativo(QString::fromUtf8(sql));
}

// Answers no to every question; questions (the first five) and messages go
// to standard error.
class PantallaMuda : public Pantalla {
public:
    Respuesta mensaje(const QString &texto, const QString &, Icono, Botones) override
    {
        QTextStream(stderr) << "  mensaje: " << texto << "\n";
        return Respuesta::Aceptar;
    }
    bool preguntaError(qint32 numero, const QString &descripcion, const QString &) override
    {
        if (++preguntas <= 5)
            QTextStream(stderr) << "  pregunta: " << numero << " " << descripcion << "\n";
        return false;
    }
    Puntero puntero() const override { return Puntero::Normal; }
    void fijaPuntero(Puntero) override {}
    void refrescaBotones() override {}
    int preguntas = 0;

protected:
    void muestra(Control) override {}
};

// The keys of an odbc.ini section for the PostgreSQL server of
// KELVORA_PG_PORT and KELVORA_PG_DB, each on its line; the protocol is the
// caller's.
inline QString SeccionPostgres()
{
    return QStringLiteral("Driver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\nDatabase=%2\n"
                          "UseDeclareFetch=0\nCommLog=0\n")
        .arg(qEnvironmentVariable("KELVORA_PG_PORT"), qEnvironmentVariable("KELVORA_PG_DB"));
}

} // namespace kelvora::banco
