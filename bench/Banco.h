#pragma once

#include "comun/Pantalla.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTextStream>

// What the benchmarks share: a screen that shows nothing, and psql on the
// benchmark's PostgreSQL server.
namespace kelvora::banco {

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

// Runs one psql command (a \copy) on the server of KELVORA_PG_PORT and
// KELVORA_PG_DB and waits for it.
inline void Psql(const QString &usuario, const QString &clave, const QString &orden)
{
    QProcess psql;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("PGPASSWORD"), clave);
    psql.setProcessEnvironment(entorno);
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-q"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                qEnvironmentVariable("KELVORA_PG_PORT"), QStringLiteral("-U"), usuario, QStringLiteral("-d"),
                qEnvironmentVariable("KELVORA_PG_DB"), QStringLiteral("-c"), orden});
    psql.waitForFinished(-1);
}

} // namespace kelvora::banco
