#include "db/sqlite/SesionSqlite.h"

#include "db/odbc/SesionOdbc.h"

#include <QFileInfo>

#include <odbcinst.h>
#include <sqlite3.h>

// Opening, errors and transactions of a SQLite file through SQLite's own
// library.

namespace kelvora::sqlite {

namespace {

// The driver's own text of every failure: "[SQLite]message (code)".
const QString kNombreDbms = u"SQLite"_qs;

bool PorControlador()
{
    return qEnvironmentVariable("KELVORA_SQLITE_POR_ODBC") == u"1";
}

bool Afirma(const QString &valor)
{
    const QString v = valor.trimmed().toLower();
    return v == u"1" || v == u"yes" || v == u"on" || v == u"true";
}

// The connection text's attributes, by key in upper case.
QHash<QString, QString> Atributos(const QString &conexion)
{
    QHash<QString, QString> atributos;
    for (const QString &par : conexion.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype igual = par.indexOf(u'=');
        if (igual > 0) {
            QString valor = par.mid(igual + 1).trimmed();
            if (valor.startsWith(u'{') && valor.endsWith(u'}'))
                valor = valor.mid(1, valor.size() - 2);
            atributos.insert(par.left(igual).trimmed().toUpper(), valor);
        }
    }
    return atributos;
}

QString Clave(const QString &dataSource, const char *clave)
{
    char valor[1024] = {};
    SQLGetPrivateProfileString(dataSource.toUtf8().constData(), clave, "", valor, sizeof valor, "ODBC.INI");
    return QString::fromUtf8(valor).trimmed();
}

// The options as the data source's entry gives them, and as a connection
// text puts others in their place.
Opciones OpcionesDe(const std::function<QString(const char *)> &valor)
{
    Opciones o;
    o.base = valor("Database");
    bool numero = false;
    if (const int espera = valor("Timeout").toInt(&numero); numero)
        o.esperaMs = espera;
    // Only the pragmas' own words reach the statements that set them.
    static const QStringList sincronias{u"OFF"_qs, u"NORMAL"_qs, u"FULL"_qs, u"EXTRA"_qs};
    static const QStringList diarios{u"DELETE"_qs, u"TRUNCATE"_qs, u"PERSIST"_qs, u"MEMORY"_qs, u"WAL"_qs, u"OFF"_qs};
    if (const QString sincronia = valor("SyncPragma").toUpper(); sincronias.contains(sincronia))
        o.sincronia = sincronia;
    o.clavesForaneas = Afirma(valor("FKSupport"));
    if (const QString diario = valor("JournalMode").toUpper(); diarios.contains(diario))
        o.diario = diario;
    o.sinCrear = Afirma(valor("NoCreat"));
    o.nombresLargos = Afirma(valor("LongNames"));
    return o;
}

std::shared_ptr<Sesion> Abre(const Opciones &opciones)
{
    return std::make_shared<SesionSqlite>(opciones);
}

} // namespace

SesionSqlite::SesionSqlite(const Opciones &opciones) : nombresLargos(opciones.nombresLargos)
{
    motor = Motor::SQLite;
    nombreDbms = kNombreDbms;
    const int banderas = SQLITE_OPEN_READWRITE | (opciones.sinCrear ? 0 : SQLITE_OPEN_CREATE);
    const QByteArray archivo = opciones.base.toUtf8();
    if (const int r = sqlite3_open_v2(archivo.constData(), &db, banderas, nullptr); r != SQLITE_OK) {
        // An opening that fails is the unspecified failure that the
        // connection's messages tell apart, as through the driver.
        const QString texto = QStringLiteral("[SQLite]connect failed: %1 (%2)")
                                  .arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(r)))
                                  .arg(r);
        sqlite3_close_v2(db);
        throw Error(numero::NoEspecificado, texto, u"HY000"_qs, r, kNombreDbms);
    }
    sqlite3_busy_timeout(db, opciones.esperaMs);
    // As the driver sets them: a file that is no database, or a damaged
    // one, still opens, and its first statement says what is wrong.
    const auto ajusta = [this](const QString &pragma) {
        sqlite3_exec(db, pragma.toUtf8().constData(), nullptr, nullptr, nullptr);
    };
    ajusta(QStringLiteral("PRAGMA synchronous = %1").arg(opciones.sincronia));
    if (opciones.clavesForaneas)
        ajusta(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (!opciones.diario.isEmpty())
        ajusta(QStringLiteral("PRAGMA journal_mode = %1").arg(opciones.diario));
}

SesionSqlite::~SesionSqlite()
{
    // What a lost session held open is undone, as closing the file undoes it.
    sqlite3_close_v2(db);
}

Error SesionSqlite::error(int codigo) const
{
    const QString mensaje = QString::fromUtf8(sqlite3_errmsg(db));
    const QString descripcion = QStringLiteral("[SQLite]%1 (%2)").arg(mensaje).arg(codigo);
    return Error(NumeroDeErrorOdbc(Motor::SQLite, u"HY000"_qs, codigo, descripcion), descripcion, u"HY000"_qs,
                 codigo, kNombreDbms);
}

void SesionSqlite::ejecuta(const QString &sql)
{
    const QByteArray texto = sql.toUtf8();
    if (const int r = sqlite3_exec(db, texto.constData(), nullptr, nullptr, nullptr); r != SQLITE_OK)
        throw error(r);
}

void SesionSqlite::antesDeEjecutar()
{
    if (!transaccional_ || !sqlite3_get_autocommit(db))
        return;
    ejecuta(QStringLiteral("BEGIN TRANSACTION"));
    iniciada_ = true;
}

std::shared_ptr<SentenciaMotor> SesionSqlite::nuevaSentencia()
{
    return std::make_shared<SentenciaSqlite>(std::static_pointer_cast<SesionSqlite>(shared_from_this()));
}

// Turning autocommit back on ends what is still open with a commit, as ODBC
// has it.
void SesionSqlite::fijaAutocommit(bool activo)
{
    if (activo && transaccional_ && iniciada_ && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    transaccional_ = !activo;
    if (activo)
        iniciada_ = false;
}

// A transaction that no statement began has nothing to commit. One that
// the engine undid by itself (a full disk, an I/O error) cannot be
// committed: SQLite's own refusal says so, as through the driver.
std::optional<Error> SesionSqlite::confirmaEnMotor()
{
    if (!iniciada_)
        return std::nullopt;
    try {
        ejecuta(QStringLiteral("COMMIT"));
    } catch (const Error &e) {
        return e;
    }
    iniciada_ = false;
    return std::nullopt;
}

// SQLite undoes the whole transaction by itself after some failures (a full
// disk, an I/O error, also at COMMIT): there is then nothing left to roll
// back, and the rollback succeeds, as the driver's does once it is put in
// step again.
std::optional<Error> SesionSqlite::deshaceEnMotor()
{
    const bool abierta = !sqlite3_get_autocommit(db);
    iniciada_ = false;
    if (!abierta)
        return std::nullopt;
    try {
        ejecuta(QStringLiteral("ROLLBACK"));
    } catch (const Error &e) {
        return e;
    }
    return std::nullopt;
}

namespace {

// Whether the driver a data source names is installed: registered in
// odbcinst.ini, or a library file given by its path. A source whose driver
// is missing fails to open as the driver manager has it fail.
bool Instalado(const QString &controlador)
{
    if (controlador.contains(u'/'))
        return QFileInfo::exists(controlador);
    char biblioteca[1024] = {};
    SQLGetPrivateProfileString(controlador.toUtf8().constData(), "Driver", "", biblioteca, sizeof biblioteca,
                               "ODBCINST.INI");
    return biblioteca[0] != '\0';
}

} // namespace

bool EsOrigenSqlite(const QString &dataSource)
{
    return !PorControlador() && odbc::DescripcionControlador(dataSource).toUpper().contains(u"SQLITE")
           && Instalado(Clave(dataSource, "Driver"));
}

bool EsTextoSqlite(const QString &conexion)
{
    if (PorControlador())
        return false;
    const auto atributos = Atributos(conexion);
    if (atributos.contains(u"DRIVER"_qs)) {
        const QString controlador = atributos.value(u"DRIVER"_qs);
        return controlador.toUpper().contains(u"SQLITE") && Instalado(controlador);
    }
    return atributos.contains(u"DSN"_qs) && EsOrigenSqlite(atributos.value(u"DSN"_qs));
}

std::shared_ptr<Sesion> AbreOrigen(const QString &dataSource)
{
    return Abre(OpcionesDe([&](const char *clave) { return Clave(dataSource, clave); }));
}

std::shared_ptr<Sesion> AbreConTexto(const QString &conexion)
{
    const auto atributos = Atributos(conexion);
    const QString origen = atributos.value(u"DSN"_qs);
    return Abre(OpcionesDe([&](const char *clave) {
        const QString propia = QString::fromLatin1(clave).toUpper();
        if (atributos.contains(propia))
            return atributos.value(propia);
        return origen.isEmpty() ? QString() : Clave(origen, clave);
    }));
}

} // namespace kelvora::sqlite
