#pragma once

#include "comun/Contexto.h"
#include "support/ImprimeQt.h"
#include "support/PantallaGrabadora.h"
#include "support/Temporal.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace kelvora {
class Conexion;
}

namespace kelvora::prueba {

// Data sources of the odbc.ini that the test program writes at start-up.
inline const QString kDsnSQLite = QStringLiteral("KelvoraSQLite");
// The same file, waiting only 200 ms for another connection's lock.
inline const QString kDsnSQLiteEspera = QStringLiteral("KelvoraSQLiteEspera");
// A SQLite source whose database file does not exist.
inline const QString kDsnSQLiteFaltante = QStringLiteral("KelvoraSQLiteFaltante");
// The same file reached through a symbolic link that the test makes.
inline const QString kDsnSQLiteEnlace = QStringLiteral("KelvoraSQLiteEnlace");
inline const QString kDsnPostgres = QStringLiteral("KelvoraPG");
// Another database of the same server, which the test makes.
inline const QString kDsnPostgresOtra = QStringLiteral("KelvoraPGOtra");
// The same server, with psqlODBC undoing the whole transaction on an error.
inline const QString kDsnPostgresTransaccion = QStringLiteral("KelvoraPGTransaccion");
inline const QString kDsnTdsCerrado = QStringLiteral("KelvoraTDS");
// A PostgreSQL source whose server takes the connection and never answers.
inline const QString kDsnSilencioso = QStringLiteral("KelvoraSilencioso");
// Its port, on 127.0.0.1.
int PuertoSilencioso();
inline const QString kDsnAccessEnPostgres = QStringLiteral("KelvoraAccessPG");
inline const QString kDsnOracleEnPostgres = QStringLiteral("KelvoraOraclePG");
// A database of its own on the PostgreSQL server, for the command line.
inline const QString kDsnPostgresCli = QStringLiteral("KelvoraPGCli");
inline const QString kDsnPostgresEjecucion = QStringLiteral("KelvoraPGRun");
// The same server, with psqlODBC leaving every rollback after an error to
// the program (Protocol=7.4-0), as a preview needs.
inline const QString kDsnPostgresAplicacion = QStringLiteral("KelvoraPGAplicacion");
// A database of its own for the previews: with psqlODBC at Protocol=7.4-0,
// at its default level, and undoing the whole transaction on an error.
inline const QString kDsnPostgresPrevia = QStringLiteral("KelvoraPGPrevia");
inline const QString kDsnPostgresPreviaSentencia = QStringLiteral("KelvoraPGPreviaSentencia");
inline const QString kDsnPostgresPreviaTransaccion = QStringLiteral("KelvoraPGPreviaTransaccion");

// The data source of a test parameter: "KelvoraSQLiteNativo" is the SQLite
// one, opened through SQLite's own library. A test whose parameter is
// "SQLite" or "KelvoraSQLite" reaches SQLite through its ODBC driver
// instead, until that way is dropped.
QString DsnDe(const char *parametro);

bool HayPostgres();
QString UsuarioPostgres();
QString ClavePostgres();
// Opens a test data source: SQLite with its foreign keys enforced, as the
// program's own connections do, PostgreSQL with the test server's login.
void AbreConClavesForaneas(Conexion &conexion, const QString &dsn);

// A run of kelvora-cli with KELVORA_PASSWORD set to `clave`: its exit code,
// standard output and standard error.
struct Ejecucion {
    int salida;
    QString texto;
    QString errores;
};
Ejecucion Cli(const QStringList &argumentos, const QString &clave,
              const QStringList &entorno = {});

// Tervion.INI in a folder of its own, read into a fresh context.
class Instalacion {
public:
    explicit Instalacion(const QByteArray &tervionIni);

private:
    CarpetaTemporal carpeta_;

public:
    PantallaGrabadora pantalla;
    Contexto ctx{pantalla};
};

// The settings file for a data source with the given settings' credentials.
QByteArray AjustesPara(const QString &dsn, const QString &usuario = {}, const QString &clave = {},
                       int tiempo = 60);

// A test body that runs once on SQLite and once on PostgreSQL with an open
// administrator connection.
class EnMotor : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override;
    // Opens the connection on an empty database.
    void reinicia();
    bool esPostgres() const;
    QString dsn() const;
    QByteArray ajustesAdministrador() const;
    // Opens a connection of the test's engine as the administrator.
    void abreComoAdministrador(Conexion &conexion) const;

    Conexion cnn;
};

} // namespace kelvora::prueba
