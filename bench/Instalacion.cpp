/*
 * Sets up a kelvora-cli installation on SQLite or PostgreSQL and runs the program on it. The two
 * factory functions build an InstalacionSqlite or an InstalacionPostgres, whose constructors
 * create the installation through kelvora-cli and save its database as "limpia". After that, copia
 * replaces whole databases by name and abre opens one directly. Instalacion::ejecuta, shared by
 * both, runs `kelvora-cli run` with the stored folder, user and password, turns the JSON report
 * into a Corrida, and throws std::runtime_error through Falla whenever the run does not end as
 * expected.
 */
#include "Instalacion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <stdexcept>

namespace kelvora::banco {
namespace {

[[noreturn]] void Falla(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

// A program password made for this run: six capital letters and digits
// (on PostgreSQL the login role's password is the program password in
// capitals, so both are the same).
QString ClaveNueva()
{
    // 32 characters, so bounded gives an index from 0 to 31; six draws are taken from the system
    // generator.
    const QString letras = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString clave;
    for (int i = 0; i < 6; ++i)
        clave += letras[QRandomGenerator::system()->bounded(int(letras.size()))];
    return clave;
}

struct Salida {
    int codigo;
    QString texto;
};

// kelvora-cli with the arguments and the variables added to the environment.
Salida Cli(const QString &cli, const QStringList &argumentos, const QStringList &variables)
{
    QProcess proceso;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // Each entry is NAME=value split at its first '=': "KELVORA_PASSWORD=AB=C" sets
    // KELVORA_PASSWORD to "AB=C".
    for (const QString &variable : variables)
        entorno.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    proceso.setProcessEnvironment(entorno);
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(cli, argumentos);
    // Waits with no time limit; a crash or a failed start throws instead of returning a code.
    if (!proceso.waitForFinished(-1) || proceso.exitStatus() != QProcess::NormalExit)
        Falla(QStringLiteral("kelvora-cli %1 no terminó: %2").arg(argumentos.value(0), proceso.errorString()));
    return {proceso.exitCode(), QString::fromUtf8(proceso.readAll())};
}

void Exige(const Salida &salida, const QString &que)
{
    if (salida.codigo != 0)
        Falla(QStringLiteral("kelvora-cli %1 terminó con el código %2:\n%3").arg(que).arg(salida.codigo).arg(salida.texto));
}

class InstalacionSqlite : public Instalacion {
public:
    InstalacionSqlite(const QString &cli, const QString &carpeta) : carpeta_(carpeta)
    {
        nombre_ = QStringLiteral("SQLite");
        cli_ = cli;
        sistema_ = QDir(carpeta).filePath(QStringLiteral("demo"));
        odbcIni_ = QDir(sistema_).filePath(QStringLiteral("odbc.ini"));
        usuario_ = QStringLiteral("BANCO");
        clave_ = ClaveNueva();
        // `kelvora-cli demo` creates the installation in the demo subfolder for this user, with
        // the new password passed through the environment.
        Exige(Cli(cli, {QStringLiteral("demo"), sistema_, QStringLiteral("--user"), usuario_},
                  {QStringLiteral("KELVORA_PASSWORD=") + clave_}),
              QStringLiteral("demo"));
        // The fresh database is saved as "limpia" before any run touches it.
        copia(QStringLiteral("run"), QStringLiteral("limpia"));
    }

    void copia(const QString &origen, const QString &destino) override
    {
        const QString hacia = archivo(destino);
        // The destination's side files go first, and the destination itself, because QFile::copy
        // will not overwrite an existing file.
        for (const QString &resto : {hacia, hacia + QStringLiteral("-journal"), hacia + QStringLiteral("-wal"),
                                     hacia + QStringLiteral("-shm")})
            QFile::remove(resto);
        if (!QFile::copy(archivo(origen), hacia))
            Falla(QStringLiteral("no se pudo copiar %1 a %2").arg(archivo(origen), hacia));
    }

    std::unique_ptr<BaseNativa> abre(const QString &base) override { return AbreSqlite(archivo(base)); }

private:
    QString archivo(const QString &base) const
    {
        // "run" is the program's own tervion.db in the demo folder; any other name is a file
        // beside it, so "antes" becomes carpeta/antes.db.
        return base == u"run" ? QDir(sistema_).filePath(QStringLiteral("tervion.db"))
                              : QDir(carpeta_).filePath(base + QStringLiteral(".db"));
    }

    QString carpeta_;
};

class InstalacionPostgres : public Instalacion {
public:
    InstalacionPostgres(const QString &cli, const QString &carpeta)
    {
        nombre_ = QStringLiteral("PostgreSQL");
        cli_ = cli;
        sistema_ = carpeta;
        odbcIni_ = QDir(carpeta).filePath(QStringLiteral("odbc.ini"));
        usuario_ = QStringLiteral("BANCO");
        clave_ = ClaveNueva();
        QStringList limpieza;
        // Every database this class can create is dropped first, then the role, so a repeated
        // setup on the same server starts empty; the role must exist again before it can own
        // banco_run.
        for (const char *base : {"run", "limpia", "antes", "techo"})
            limpieza << QStringLiteral("DROP DATABASE IF EXISTS %1").arg(base_(QString::fromLatin1(base)));
        // These statements run on a connection to KELVORA_PG_DB, because PostgreSQL cannot drop a
        // database while connected to it.
        EjecutaPostgres(qEnvironmentVariable("KELVORA_PG_DB"),
                        limpieza
                            << QStringLiteral("DROP ROLE IF EXISTS \"BANCO\"")
                            << QStringLiteral("CREATE ROLE \"BANCO\" LOGIN PASSWORD '%1'").arg(clave_)
                            << QStringLiteral("CREATE DATABASE %1 OWNER \"BANCO\"").arg(base_(QStringLiteral("run"))));
        // The data source as the server guide writes it.
        QFile ini(odbcIni_);
        if (!ini.open(QIODevice::WriteOnly))
            Falla(QStringLiteral("no se pudo escribir %1").arg(odbcIni_));
        ini.write(QStringLiteral("[BancoPG]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\nDatabase=%2\n"
                                 "Protocol=7.4-0\nUseDeclareFetch=0\n")
                      .arg(qEnvironmentVariable("KELVORA_PG_PORT"), base_(QStringLiteral("run")))
                      .toUtf8());
        ini.close();
        const QStringList variables{QStringLiteral("ODBCINI=") + odbcIni_, QStringLiteral("KELVORA_DB_PASSWORD=") + clave_,
                                    QStringLiteral("KELVORA_PASSWORD=") + clave_};
        // schema builds the tables and demo data behind the BancoPG source, then setup is run with
        // --system-dir set to the settings folder; both read the passwords from the variables
        // above.
        Exige(Cli(cli,
                  {QStringLiteral("schema"), QStringLiteral("BancoPG"), QStringLiteral("--user"), usuario_,
                   QStringLiteral("--admin"), usuario_, QStringLiteral("--city"), QStringLiteral("05001"),
                   QStringLiteral("--demo")},
                  variables),
              QStringLiteral("schema"));
        Exige(Cli(cli,
                  {QStringLiteral("setup"), QStringLiteral("--dsn"), QStringLiteral("BancoPG"), QStringLiteral("--city"),
                   QStringLiteral("05001"), QStringLiteral("--db-user"), usuario_, QStringLiteral("--system-dir"), sistema_},
                  variables),
              QStringLiteral("setup"));
        copia(QStringLiteral("run"), QStringLiteral("limpia"));
    }

    void copia(const QString &origen, const QString &destino) override
    {
        // The server copies origen as a template; PostgreSQL refuses this while another session is
        // connected to origen, so connections from abre on it must be closed first.
        EjecutaPostgres(qEnvironmentVariable("KELVORA_PG_DB"),
                        {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(base_(destino)),
                         QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 OWNER \"BANCO\"").arg(base_(destino), base_(origen))});
    }

    std::unique_ptr<BaseNativa> abre(const QString &base) override { return AbrePostgres(base_(base)); }

private:
    static QString base_(const QString &nombre) { return QStringLiteral("banco_") + nombre; }
};

} // namespace

Corrida Instalacion::ejecuta(const QStringList &claves, const QString &aplicacion, const Esperado &esperado) const
{
    const int codigo = esperado.codigo;
    const QString informe = QDir(sistema_).filePath(QStringLiteral("informe.json"));
    // An old report is removed first, so a run that leaves none is not judged by an earlier one.
    QFile::remove(informe);
    QStringList argumentos{QStringLiteral("run"), QStringLiteral("--system-dir"), sistema_, QStringLiteral("--app-dir"),
                           aplicacion, QStringLiteral("--user"), usuario_, QStringLiteral("--report"), informe};
    // Exit code 1 is expected only from a run under --on-error continue.
    if (codigo == 1)
        argumentos << QStringLiteral("--on-error") << QStringLiteral("continue");
    QElapsedTimer reloj;
    reloj.start();
    const Salida salida = Cli(cli_, argumentos + claves, {QStringLiteral("ODBCINI=") + odbcIni_, QStringLiteral("KELVORA_PASSWORD=") + clave_});
    Corrida corrida;
    // Seconds from the nanosecond clock, covering process start, login and every task.
    corrida.segundos = reloj.nsecsElapsed() / 1e9;
    const QString que = QStringLiteral("kelvora-cli run %1 (%2)").arg(claves.join(u' '), nombre_);
    if (salida.codigo != codigo)
        Falla(QStringLiteral("%1 terminó con el código %2, no %3:\n%4").arg(que).arg(salida.codigo).arg(codigo).arg(salida.texto.right(3000)));
    QFile archivo(informe);
    if (!archivo.open(QIODevice::ReadOnly))
        Falla(QStringLiteral("%1 no dejó su informe %2").arg(que, informe));
    const QJsonObject raiz = QJsonDocument::fromJson(archivo.readAll()).object();
    const QJsonArray tareas = raiz[u"tareas"_qs].toArray();
    // The report must agree with the process's exit code and list one task per key; a missing
    // codigoSalida reads as -1.
    if (raiz[u"codigoSalida"_qs].toInt(-1) != codigo || tareas.size() != claves.size())
        Falla(QStringLiteral("%1: el informe dice el código %2 y %3 tareas").arg(que).arg(raiz[u"codigoSalida"_qs].toInt(-1)).arg(tareas.size()));
    for (const QJsonValue &valor : tareas) {
        const QJsonObject tarea = valor.toObject();
        if (codigo == 0 && tarea[u"estado"_qs].toString() != u"bien")
            Falla(QStringLiteral("%1: la tarea %2 quedó en «%3»").arg(que, tarea[u"clave"_qs].toString(), tarea[u"estado"_qs].toString()));
        corrida.lineas += tarea[u"lineasLeidas"_qs].toInteger();
        // Rows written add inserted, updated and deleted, so 10 + 2 + 0 gives 12.
        corrida.filas += tarea[u"filasInsertadas"_qs].toInteger() + tarea[u"filasActualizadas"_qs].toInteger()
                         + tarea[u"filasBorradas"_qs].toInteger();
        corrida.preguntas += tarea[u"erroresInformados"_qs].toInteger();
        corrida.omitidas += tarea[u"lineasOmitidas"_qs].toInteger();
        corrida.tareas.append({tarea[u"clave"_qs].toString(), tarea[u"segundos"_qs].toDouble()});
    }
    // A run that read no lines or wrote no rows throws even when its code is right.
    if (corrida.lineas == 0 || corrida.filas == 0)
        Falla(QStringLiteral("%1 leyó %2 líneas y escribió %3 filas").arg(que).arg(corrida.lineas).arg(corrida.filas));
    if (corrida.preguntas != esperado.preguntas || corrida.omitidas != esperado.omitidas)
        Falla(QStringLiteral("%1 omitió %2 líneas e informó %3 errores, no %4 y %5")
                  .arg(que)
                  .arg(corrida.omitidas)
                  .arg(corrida.preguntas)
                  .arg(esperado.omitidas)
                  .arg(esperado.preguntas));
    return corrida;
}

std::unique_ptr<Instalacion> InstalaSqlite(const QString &cli, const QString &carpeta)
{
    return std::make_unique<InstalacionSqlite>(cli, carpeta);
}

std::unique_ptr<Instalacion> InstalaPostgres(const QString &cli, const QString &carpeta)
{
    return std::make_unique<InstalacionPostgres>(cli, carpeta);
}

} // namespace kelvora::banco
