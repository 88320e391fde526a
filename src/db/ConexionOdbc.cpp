#include "db/ConexionOdbc.h"

#include "db/Conversiones.h"
#include "db/LexicoSql.h"
#include "db/ReconstruccionSqlite.h"
#include "db/Vigia.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <optional>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <odbcinst.h>

namespace kelvora {

static_assert(sizeof(odbc::Fecha) == sizeof(TIMESTAMP_STRUCT));

namespace odbc {

// Environment and connection handles; freed when the last statement that
// uses them is gone, so a result still held never outlives its connection.
struct Entorno {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool conectado = false;
    Motor motor = Motor::Otro;
    QString nombreDbms;
    qint32 tiempoComando = 30;
    bool autocommit = true;
    // In a preview, outside the program's own transactions: each statement
    // runs under a savepoint of its own.
    bool protegeSentencias = false;
    CuentasOdbc cuentas;
    FilasOdbc filas;
    // Tells whoever waits with the caller how long a server keeps a call
    // (ConexionOdbc::fijaEspera); none on the embedded engines.
    std::unique_ptr<Vigia> vigia;

    // A statement of the connection's own machinery (savepoints, the
    // preview's probe), sent as written on a statement of its own.
    void directa(const QString &sql);

    // One statement sent to the engine; outside a transaction it commits.
    void cuentaSentencia()
    {
        ++cuentas.sentencias;
        if (autocommit)
            ++cuentas.confirmaciones;
    }

    ~Entorno()
    {
        if (conectado)
            SQLDisconnect(dbc);
        if (dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

struct Sentencia {
    std::shared_ptr<Entorno> entorno;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // Counts the executions, so that a result closes only its own cursor,
    // not the one of a later execution of the same prepared statement.
    quint64 ejecuciones = 0;

    ~Sentencia()
    {
        if (stmt != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
};

} // namespace odbc

namespace {

SQLWCHAR *W(std::u16string &texto)
{
    return reinterpret_cast<SQLWCHAR *>(texto.data());
}

QString Q(const SQLWCHAR *texto, qsizetype largo)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(texto), largo);
}

// Builds the error from the driver's diagnostic records: the first record
// gives SQLSTATE and native code, the description joins every message.
Error ErrorDe(SQLSMALLINT tipo, SQLHANDLE manejador, Motor motor, const QString &nombreMotor)
{
    QString estado;
    qint32 nativo = 0;
    QStringList mensajes;
    for (SQLSMALLINT registro = 1;; ++registro) {
        SQLWCHAR sqlstate[6] = {};
        SQLINTEGER codigo = 0;
        SQLWCHAR mensaje[2048];
        SQLSMALLINT largo = 0;
        const SQLRETURN r = SQLGetDiagRecW(tipo, manejador, registro, sqlstate, &codigo, mensaje,
                                           SQLSMALLINT(std::size(mensaje)), &largo);
        if (!SQL_SUCCEEDED(r))
            break;
        if (registro == 1) {
            estado = Q(sqlstate, 5);
            nativo = codigo;
        }
        mensajes << Q(mensaje, std::min<qsizetype>(largo, std::size(mensaje) - 1));
    }
    if (estado.isEmpty())
        return Error(numero::NoEspecificado, QStringLiteral("Error de ODBC sin diagnóstico"),
                     QString(), 0, nombreMotor);
    const QString descripcion = mensajes.join(u'\n');
    return Error(NumeroDeErrorOdbc(motor, estado, nativo, descripcion), descripcion, estado,
                 nativo, nombreMotor);
}

SQLRETURN Verifica(SQLRETURN r, SQLSMALLINT tipo, SQLHANDLE manejador, const odbc::Entorno &entorno)
{
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        throw ErrorDe(tipo, manejador, entorno.motor, entorno.nombreDbms);
    return r;
}

SQLRETURN VerificaSentencia(SQLRETURN r, const odbc::Sentencia &s)
{
    return Verifica(r, SQL_HANDLE_STMT, s.stmt, *s.entorno);
}

// A call that waits for the engine, watched while a server works on it.
template <typename Funcion>
SQLRETURN Espera(odbc::Entorno &entorno, Funcion llamada)
{
    if (!entorno.vigia)
        return llamada();
    return entorno.vigia->vigila(llamada);
}

void AplicaTiempo(const odbc::Sentencia &s)
{
    if (s.entorno->tiempoComando >= 0)
        SQLSetStmtAttr(s.stmt, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(s.entorno->tiempoComando)), 0);
}

// In a preview a statement outside the program's transactions runs under a
// savepoint of its own: a failure undoes that statement only, as autocommit
// would have, and the preview's transaction goes on. The statement's own
// error is what the caller sees.
template <typename Funcion>
auto Protegida(odbc::Entorno &entorno, Funcion funcion)
{
    if (!entorno.protegeSentencias)
        return funcion();
    entorno.directa(QStringLiteral("SAVEPOINT kelvora_sentencia"));
    try {
        auto resultado = funcion();
        entorno.directa(QStringLiteral("RELEASE SAVEPOINT kelvora_sentencia"));
        return resultado;
    } catch (const Error &) {
        try {
            entorno.directa(QStringLiteral("ROLLBACK TO SAVEPOINT kelvora_sentencia"));
            entorno.directa(QStringLiteral("RELEASE SAVEPOINT kelvora_sentencia"));
        } catch (const Error &) {
            // The connection is gone: nothing it did is kept anyway.
        }
        throw;
    }
}

qint64 FilasAfectadas(const odbc::Sentencia &s)
{
    SQLLEN filas = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(s.stmt, &filas)))
        return 0;
    return filas;
}

QString TextoLargo(SQLHSTMT stmt, SQLUSMALLINT columna, bool &nulo)
{
    QString texto;
    SQLWCHAR trozo[4096];
    nulo = false;
    for (;;) {
        SQLLEN indicador = 0;
        const SQLRETURN r = SQLGetData(stmt, columna, SQL_C_WCHAR, trozo, sizeof trozo, &indicador);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            return texto;
        if (indicador == SQL_NULL_DATA) {
            nulo = true;
            return {};
        }
        const qsizetype cabe = qsizetype(std::size(trozo)) - 1;
        const qsizetype caracteres = (indicador == SQL_NO_TOTAL || indicador / 2 > cabe)
                                         ? cabe
                                         : qsizetype(indicador / 2);
        texto += Q(trozo, caracteres);
        if (r == SQL_SUCCESS)
            break;
    }
    return texto;
}

// What tells the credentials of an opening apart without keeping them.
QByteArray HuellaDeCredenciales(const QString &dataSource, const QString &usuario, const QString &clave)
{
    QCryptographicHash huella(QCryptographicHash::Sha256);
    for (const QString &parte : {dataSource, usuario, clave}) {
        huella.addData(parte.toUtf8());
        huella.addData(QByteArrayView("\0", 1));
    }
    return huella.result();
}

// A statement on one line of the log.
QString LineaDeBitacora(const QString &texto, const QString &enviada, const QString &resultado)
{
    const auto enUnaLinea = [](QString t) { return t.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' '); };
    return enUnaLinea(texto) + u'\t' + enUnaLinea(enviada) + u'\t' + enUnaLinea(resultado);
}

QString Resumen(qint64 filas)
{
    return QStringLiteral("%1 filas").arg(filas);
}

QString Resumen(const Resultado &)
{
    return QStringLiteral("consulta");
}

} // namespace

// The statement as built: each ? marker replaced by its value as the
// statement text would carry it.
QString ConValores(const QString &plantilla, const QVariantList &valores)
{
    if (valores.isEmpty())
        return plantilla;
    QString texto;
    qsizetype siguiente = 0;
    for (const Pieza &pieza : Trocea(plantilla)) {
        if (!pieza.es(u"?") || siguiente >= valores.size()) {
            texto += pieza.texto;
            continue;
        }
        const QVariant &v = valores[siguiente++];
        if (v.isNull())
            texto += QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::QDateTime)
            texto += QStringLiteral("Convert(datetime, '%1', 103)").arg(v.toDateTime().toString(u"dd/MM/yyyy HH:mm:ss"));
        else if (v.typeId() == QMetaType::QString)
            texto += u'\'' + v.toString().replace(u"'"_qs, u"''"_qs) + u'\'';
        else
            texto += v.toString();
    }
    return texto;
}

void odbc::Entorno::directa(const QString &sql)
{
    Sentencia s;
    s.entorno = nullptr;
    Verifica(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s.stmt), SQL_HANDLE_DBC, dbc, *this);
    std::u16string texto = sql.toStdU16String();
    if (tiempoComando >= 0)
        SQLSetStmtAttr(s.stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(tiempoComando)), 0);
    cuentaSentencia();
    Verifica(Espera(*this, [&] { return SQLExecDirectW(s.stmt, W(texto), SQLINTEGER(texto.size())); }),
             SQL_HANDLE_STMT, s.stmt, *this);
}

// Runs a statement and writes its line to the log when somebody listens:
// the text as built, the text sent when it differs, and the outcome, marked
// for a statement of the program's own work.
template <typename Textos, typename Funcion>
auto Anota(const Bitacora &bitacora, Textos textos, Funcion funcion, bool auxiliar = false)
{
    if (!bitacora)
        return funcion();
    const auto [texto, enviada] = textos();
    const QString marca = auxiliar ? QStringLiteral(" (sentencia auxiliar)") : QString();
    try {
        auto resultado = funcion();
        bitacora(LineaDeBitacora(texto, enviada, Resumen(resultado) + marca));
        return resultado;
    } catch (const Error &e) {
        bitacora(LineaDeBitacora(texto, enviada,
                                 QStringLiteral("error %1 %2").arg(e.numero()).arg(e.descripcion()) + marca));
        throw;
    }
}

// ---------------------------------------------------------------- Resultado

Resultado::Resultado(std::shared_ptr<odbc::Sentencia> sentencia)
    : sentencia_(std::move(sentencia)), ejecucion_(sentencia_->ejecuciones)
{
    SQLSMALLINT columnas = 0;
    SQLNumResultCols(sentencia_->stmt, &columnas);
    for (SQLUSMALLINT c = 1; c <= columnas; ++c) {
        SQLWCHAR nombre[256];
        SQLSMALLINT largo = 0, tipo = 0, decimales = 0, nulable = 0;
        SQLULEN tamano = 0;
        VerificaSentencia(SQLDescribeColW(sentencia_->stmt, c, nombre, SQLSMALLINT(std::size(nombre)),
                                          &largo, &tipo, &tamano, &decimales, &nulable),
                          *sentencia_);
        nombres_.push_back(Q(nombre, std::min<qsizetype>(largo, std::size(nombre) - 1)));
        tipos_.push_back(tipo);
        escalas_.push_back(decimales);
    }
    if (columnas > 0)
        leeFila();
}

Resultado::~Resultado()
{
    cierra();
}

void Resultado::cierra()
{
    if (sentencia_ && sentencia_->ejecuciones == ejecucion_)
        SQLFreeStmt(sentencia_->stmt, SQL_CLOSE);
    sentencia_.reset();
    eof_ = true;
    fila_.clear();
}

Resultado::Resultado(Resultado &&) noexcept = default;
Resultado &Resultado::operator=(Resultado &&) noexcept = default;

void Resultado::mueveSiguiente()
{
    if (eof_)
        throw Error(numero::ObjetoCerrado, QStringLiteral("No hay fila actual"));
    leeFila();
}

void Resultado::leeFila()
{
    const SQLHSTMT stmt = sentencia_->stmt;
    const SQLRETURN r = SQLFetch(stmt);
    if (r == SQL_NO_DATA) {
        eof_ = true;
        fila_.clear();
        return;
    }
    VerificaSentencia(r, *sentencia_);
    eof_ = false;
    fila_.assign(nombres_.size(), QVariant());
    for (size_t i = 0; i < nombres_.size(); ++i) {
        const auto columna = SQLUSMALLINT(i + 1);
        SQLLEN indicador = 0;
        switch (tipos_[i]) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: {
            qint64 valor = 0;
            VerificaSentencia(SQLGetData(stmt, columna, SQL_C_SBIGINT, &valor, 0, &indicador),
                              *sentencia_);
            if (indicador != SQL_NULL_DATA)
                fila_[i] = QVariant::fromValue<qlonglong>(valor);
            break;
        }
        case SQL_DECIMAL:
        case SQL_NUMERIC:
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            double valor = 0;
            VerificaSentencia(SQLGetData(stmt, columna, SQL_C_DOUBLE, &valor, 0, &indicador),
                              *sentencia_);
            if (indicador == SQL_NULL_DATA)
                break;
            const bool entero = (tipos_[i] == SQL_DECIMAL || tipos_[i] == SQL_NUMERIC)
                                && escalas_[i] == 0;
            fila_[i] = entero ? QVariant::fromValue<qlonglong>(qint64(valor)) : QVariant(valor);
            break;
        }
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATETIME: {
            SQL_TIMESTAMP_STRUCT f{};
            VerificaSentencia(SQLGetData(stmt, columna, SQL_C_TYPE_TIMESTAMP, &f, sizeof f,
                                         &indicador),
                              *sentencia_);
            if (indicador != SQL_NULL_DATA)
                fila_[i] = QDateTime(QDate(f.year, f.month, f.day),
                                     QTime(f.hour, f.minute, f.second, int(f.fraction / 1000000)));
            break;
        }
        default: {
            bool nulo = false;
            const QString texto = TextoLargo(stmt, columna, nulo);
            if (!nulo)
                fila_[i] = texto;
        }
        }
    }
}

QVariant Resultado::campo(int indice) const
{
    if (eof_)
        throw Error(numero::ObjetoCerrado, QStringLiteral("No hay fila actual"));
    if (indice < 0 || size_t(indice) >= fila_.size())
        throw Error(3265, QStringLiteral("No se encontró el campo número %1 en el resultado").arg(indice));
    return fila_[size_t(indice)];
}

QVariant Resultado::campo(const QString &nombre) const
{
    for (size_t i = 0; i < nombres_.size(); ++i)
        if (nombres_[i].compare(nombre, Qt::CaseInsensitive) == 0)
            return campo(int(i));
    // The number ADO gave for a field name that the result does not hold.
    throw Error(3265, QStringLiteral("No se encontró el campo %1 en el resultado").arg(nombre));
}

// ------------------------------------------------------- SentenciaPreparada

namespace {

// The counter of rows that a statement text writes to, by its first word:
// null for anything but INSERT, UPDATE and DELETE.
qint64 FilasOdbc::*Escritura(const QString &sql)
{
    static const QRegularExpression primera(QStringLiteral("^[\\s(]*([A-Za-z]+)"));
    const QString palabra = primera.match(sql).captured(1).toUpper();
    if (palabra == u"INSERT")
        return &FilasOdbc::insertadas;
    if (palabra == u"UPDATE")
        return &FilasOdbc::actualizadas;
    if (palabra == u"DELETE")
        return &FilasOdbc::borradas;
    return nullptr;
}

} // namespace

SentenciaPreparada::SentenciaPreparada(std::shared_ptr<odbc::Sentencia> sentencia, QString plantilla,
                                       QString enviada, std::shared_ptr<Bitacora> bitacora, VersionEsquema esquema,
                                       bool esDefinicion, QList<int> fechasEnlazadas)
    : sentencia_(std::move(sentencia)), plantilla_(std::move(plantilla)), enviada_(std::move(enviada)),
      bitacora_(std::move(bitacora)), esquema_(std::move(esquema)), preparadaEn_(*esquema_),
      esDefinicion_(esDefinicion), fechasEnlazadas_(std::move(fechasEnlazadas)), escritura_(Escritura(plantilla_))
{
}

QVariantList SentenciaPreparada::enviados(const QVariantList &valores) const
{
    QVariantList convertidos = valores;
    for (const int i : fechasEnlazadas_)
        if (i < convertidos.size())
            convertidos[i] = FechaConvertidaSqlite(convertidos[i]);
    return convertidos;
}

void SentenciaPreparada::enlazaYEjecuta(const QVariantList &valores)
{
    const SQLHSTMT stmt = sentencia_->stmt;
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    if (preparadaEn_ != *esquema_) {
        std::u16string texto = enviada_.toStdU16String();
        Protegida(*sentencia_->entorno, [&] {
            return VerificaSentencia(
                Espera(*sentencia_->entorno, [&] { return SQLPrepareW(stmt, W(texto), SQLINTEGER(texto.size())); }),
                *sentencia_);
        });
        preparadaEn_ = *esquema_;
    }
    const auto n = size_t(valores.size());
    textos_.assign(n, {});
    enteros_.assign(n, 0);
    reales_.assign(n, 0);
    fechas_.assign(n, {});
    indicadores_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const QVariant &v = valores[qsizetype(i)];
        const auto p = SQLUSMALLINT(i + 1);
        SQLRETURN r;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            enteros_[i] = v.toLongLong();
            r = SQLBindParameter(stmt, p, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                 &enteros_[i], 0, &indicadores_[i]);
            break;
        case QMetaType::Double:
            reales_[i] = v.toDouble();
            r = SQLBindParameter(stmt, p, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                 &reales_[i], 0, &indicadores_[i]);
            break;
        case QMetaType::QDateTime: {
            const QDateTime f = v.toDateTime();
            if (sentencia_->entorno->motor == Motor::SQLite) {
                // SQLite keeps dates as text: bound as the text that the
                // dialect's conversions and getdate() write, so that every
                // date of the database has one form (the driver would write
                // a timestamp with milliseconds).
                textos_[i] = f.toString(u"yyyy-MM-dd HH:mm:ss").toStdU16String();
                indicadores_[i] = SQLLEN(textos_[i].size() * 2);
                r = SQLBindParameter(stmt, p, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, textos_[i].size(), 0,
                                     W(textos_[i]), indicadores_[i], &indicadores_[i]);
                break;
            }
            fechas_[i] = {SQLSMALLINT(f.date().year()), SQLUSMALLINT(f.date().month()), SQLUSMALLINT(f.date().day()),
                          SQLUSMALLINT(f.time().hour()), SQLUSMALLINT(f.time().minute()),
                          SQLUSMALLINT(f.time().second()), 0};
            r = SQLBindParameter(stmt, p, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                 reinterpret_cast<TIMESTAMP_STRUCT *>(&fechas_[i]), 0, &indicadores_[i]);
            break;
        }
        default:
            textos_[i] = v.toString().toStdU16String();
            indicadores_[i] = v.isNull() ? SQL_NULL_DATA : SQLLEN(textos_[i].size() * 2);
            r = SQLBindParameter(stmt, p, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                 std::max<SQLULEN>(textos_[i].size(), 1), 0, W(textos_[i]),
                                 SQLLEN(textos_[i].size() * 2), &indicadores_[i]);
        }
        VerificaSentencia(r, *sentencia_);
    }
    AplicaTiempo(*sentencia_);
    ++sentencia_->ejecuciones;
    sentencia_->entorno->cuentaSentencia();
    Protegida(*sentencia_->entorno, [&] {
        return VerificaSentencia(Espera(*sentencia_->entorno, [&] { return SQLExecute(stmt); }), *sentencia_);
    });
    if (esDefinicion_)
        ++*esquema_;
}

void SentenciaPreparada::esAuxiliar()
{
    auxiliar_ = true;
    escritura_ = nullptr;
}

std::pair<QString, QString> SentenciaPreparada::textos(const QVariantList &valores,
                                                       const QVariantList &enviados) const
{
    if (auxiliar_)
        return {plantilla_, QString()};
    return {ConValores(plantilla_, valores), enviada_ == plantilla_ ? QString() : ConValores(enviada_, enviados)};
}

qint64 SentenciaPreparada::ejecuta(const QVariantList &valores)
{
    const QVariantList convertidos = enviados(valores);
    return Anota(*bitacora_, [&] { return textos(valores, convertidos); }, [&] {
        enlazaYEjecuta(convertidos);
        const qint64 filas = FilasAfectadas(*sentencia_);
        SQLFreeStmt(sentencia_->stmt, SQL_CLOSE);
        if (escritura_ && filas > 0)
            sentencia_->entorno->filas.*escritura_ += filas;
        return filas;
    }, auxiliar_);
}

Resultado SentenciaPreparada::consulta(const QVariantList &valores)
{
    const QVariantList convertidos = enviados(valores);
    return Anota(*bitacora_, [&] { return textos(valores, convertidos); }, [&] {
        enlazaYEjecuta(convertidos);
        return Resultado(sentencia_);
    }, auxiliar_);
}

// ------------------------------------------------------------ ConexionOdbc

ConexionOdbc::ConexionOdbc() = default;

ConexionOdbc::~ConexionOdbc()
{
    cierra();
}

void ConexionOdbc::abre(const QString &dataSource, const QString &usuario, const QString &clave)
{
    // User and password travel as arguments of their own, never inside a
    // connection text, so nothing in them can add connection attributes.
    std::u16string fuente = dataSource.toStdU16String();
    std::u16string usuarioW = usuario.toStdU16String();
    std::u16string claveW = clave.toStdU16String();
    // The driver takes their lengths in 16 bits: a longer value would reach
    // it cut to what is left over, and could open with a prefix of itself.
    constexpr size_t kLargoMaximo = 32767;
    if (usuarioW.size() > kLargoMaximo || claveW.size() > kLargoMaximo) {
        cierra();
        throw Error(numero::AutenticacionFallida,
                    QStringLiteral("El usuario o la contraseña superan los %1 caracteres que admite el controlador")
                        .arg(kLargoMaximo));
    }
    conecta([&](void *dbc) {
        return SQLConnectW(dbc, W(fuente), SQLSMALLINT(fuente.size()), W(usuarioW), SQLSMALLINT(usuarioW.size()),
                           W(claveW), SQLSMALLINT(claveW.size()));
    });
    credenciales_ = HuellaDeCredenciales(dataSource, usuario, clave);
}

bool ConexionOdbc::abiertaCon(const QString &dataSource, const QString &usuario, const QString &clave) const
{
    return abierta_ && !credenciales_.isEmpty() && credenciales_ == HuellaDeCredenciales(dataSource, usuario, clave);
}

void ConexionOdbc::abreConTexto(const QString &conexion)
{
    std::u16string texto = conexion.toStdU16String();
    conecta([&](void *dbc) {
        SQLWCHAR completa[1024];
        SQLSMALLINT largo = 0;
        return SQLDriverConnectW(dbc, nullptr, W(texto), SQLSMALLINT(texto.size()), completa,
                                 SQLSMALLINT(std::size(completa)), &largo, SQL_DRIVER_NOPROMPT);
    });
}

void ConexionOdbc::conecta(const std::function<short(void *)> &conexion)
{
    cierra();
    auto entorno = std::make_shared<odbc::Entorno>();
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &entorno->env);
    SQLSetEnvAttr(entorno->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Verifica(SQLAllocHandle(SQL_HANDLE_DBC, entorno->env, &entorno->dbc), SQL_HANDLE_ENV,
             entorno->env, *entorno);
    if (tiempoConexion_ > 0)
        SQLSetConnectAttr(entorno->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(SQLULEN(tiempoConexion_)), 0);

    QElapsedTimer reloj;
    reloj.start();
    if (!SQL_SUCCEEDED(conexion(entorno->dbc))) {
        const Error e = ErrorDe(SQL_HANDLE_DBC, entorno->dbc, entorno->motor, entorno->nombreDbms);
        // Drivers tell a login time-out apart in their own words, if at all:
        // an opening that failed only once the time was up is one.
        if (tiempoConexion_ > 0 && reloj.elapsed() >= qint64(tiempoConexion_) * 1000)
            throw Error(numero::NoEspecificado, e.descripcion(), QStringLiteral("HYT00"), e.nativo(), e.motor());
        // An opening that no server answered is the unspecified failure that
        // the connection's messages tell apart; a lost link only counts as
        // the database failing once it was open.
        if (e.numero() == numero::FallaDeLaBase || e.numero() == numero::TiempoAgotado)
            throw Error(numero::NoEspecificado, e.descripcion(), e.sqlstate(), e.nativo(), e.motor());
        throw e;
    }
    entorno->conectado = true;

    SQLWCHAR nombre[256] = {};
    SQLSMALLINT bytes = 0;
    if (SQL_SUCCEEDED(SQLGetInfoW(entorno->dbc, SQL_DBMS_NAME, nombre, sizeof nombre, &bytes)))
        entorno->nombreDbms = Q(nombre, std::min<qsizetype>(bytes / 2, std::size(nombre) - 1));
    entorno->motor = MotorDeNombre(entorno->nombreDbms);
    entorno->tiempoComando = tiempoComando_;
    // The embedded engines have no server to wait for.
    if (espera_ && entorno->motor != Motor::SQLite && entorno->motor != Motor::Access)
        entorno->vigia = std::make_unique<Vigia>(espera_);

    entorno_ = std::move(entorno);
    nombreDbms_ = entorno_->nombreDbms;
    motor_ = entorno_->motor;
    abierta_ = true;
}

void ConexionOdbc::cierra()
{
    credenciales_.clear();
    terminaVistaPrevia();
    preparadas_.clear();
    traducciones_.clear();
    entorno_.reset();
    abierta_ = false;
    enTransaccion_ = false;
}

QString ConexionOdbc::nombreDbms()
{
    if (!abierta_)
        throw Error(numero::ObjetoCerrado, QStringLiteral("La conexión está cerrada"));
    return nombreDbms_;
}

std::shared_ptr<odbc::Sentencia> ConexionOdbc::nuevaSentencia()
{
    if (!abierta_)
        throw Error(numero::ObjetoCerrado, QStringLiteral("La conexión está cerrada"));
    entorno_->tiempoComando = tiempoComando_;
    auto s = std::make_shared<odbc::Sentencia>();
    s->entorno = entorno_;
    Verifica(SQLAllocHandle(SQL_HANDLE_STMT, entorno_->dbc, &s->stmt), SQL_HANDLE_DBC,
             entorno_->dbc, *entorno_);
    return s;
}

Traduccion ConexionOdbc::traduce(const QString &sql)
{
    auto encontrada = traducciones_.constFind(sql);
    if (encontrada == traducciones_.constEnd())
        encontrada = traducciones_.insert(sql, TraduceSql(sql, motor_));
    return *encontrada;
}

namespace {

// A schema statement that the data refuses (a key that rows violate, a type
// the values do not fit) is a rejected command, as the original engines
// reported it.
template <typename Funcion>
auto ComoDefinicion(const Traduccion &t, Funcion funcion)
{
    try {
        return funcion();
    } catch (const Error &e) {
        const qint32 n = e.numero();
        if (!t.esDefinicion
            || (n != numero::ViolacionIntegridad && n != numero::FueraDeRango
                && n != numero::ConversionFallida))
            throw;
        throw Error(numero::ComandoRechazado, e.descripcion(), e.sqlstate(), e.nativo(), e.motor());
    }
}

// The statement and, when the dialect rewrote it, what was sent.
std::pair<QString, QString> TextosDe(const QString &sql, const Traduccion &t)
{
    if (t.forma != Traduccion::Forma::Texto)
        return {sql, QStringLiteral("(tabla %1 reconstruida)").arg(t.tabla)};
    return {sql, t.texto == sql ? QString() : t.texto};
}

} // namespace

Resultado ConexionOdbc::consulta(const QString &sql)
{
    const Traduccion t = traduce(sql);
    return Anota(*bitacora_, [&] { return TextosDe(sql, t); }, [&] {
        return ComoDefinicion(t, [&] {
            Resultado r = consultaNativa(t.texto);
            if (t.esDefinicion)
                ++*esquema_;
            return r;
        });
    });
}

qint64 ConexionOdbc::ejecuta(const QString &sql)
{
    const Traduccion t = traduce(sql);
    return Anota(*bitacora_, [&] { return TextosDe(sql, t); }, [&] {
        return ComoDefinicion(t, [&] {
            const qint64 filas = t.forma == Traduccion::Forma::Texto ? ejecutaNativo(t.texto)
                                                                     : ReconstruyeTablaSqlite(*this, t);
            if (t.esDefinicion || t.forma != Traduccion::Forma::Texto)
                ++*esquema_;
            else if (const auto escritura = Escritura(t.texto); escritura && filas > 0)
                entorno_->filas.*escritura += filas;
            return filas;
        });
    });
}

qint64 ConexionOdbc::ejecutaPropio(const QString &sql)
{
    return Anota(*bitacora_, [&] { return std::pair(sql, QString()); }, [&] {
        const qint64 filas = ejecutaNativo(sql);
        if (const auto escritura = Escritura(sql); escritura && filas > 0)
            entorno_->filas.*escritura += filas;
        return filas;
    });
}

qint64 ConexionOdbc::ejecutaAuxiliar(const QString &sql, const QVariantList &valores)
{
    return preparaNativa(sql, {}, false, {}, true).ejecuta(valores);
}

SentenciaPreparada &ConexionOdbc::prepara(const QString &plantilla)
{
    const Traduccion t = traduce(plantilla);
    return preparaNativa(t.texto, plantilla, t.esDefinicion, t.fechasEnlazadas);
}

SentenciaPreparada &ConexionOdbc::preparaAuxiliar(const QString &plantilla)
{
    const Traduccion t = traduce(plantilla);
    return preparaNativa(t.texto, plantilla, t.esDefinicion, t.fechasEnlazadas, true);
}

Resultado ConexionOdbc::consultaNativa(const QString &sql, const QVariantList &valores)
{
    if (!valores.isEmpty())
        return preparaNativa(sql).consulta(valores);
    auto s = nuevaSentencia();
    std::u16string texto = sql.toStdU16String();
    AplicaTiempo(*s);
    entorno_->cuentaSentencia();
    Protegida(*entorno_, [&] {
        return VerificaSentencia(
            Espera(*entorno_, [&] { return SQLExecDirectW(s->stmt, W(texto), SQLINTEGER(texto.size())); }), *s);
    });
    return Resultado(std::move(s));
}

qint64 ConexionOdbc::ejecutaNativo(const QString &sql)
{
    auto s = nuevaSentencia();
    std::u16string texto = sql.toStdU16String();
    AplicaTiempo(*s);
    entorno_->cuentaSentencia();
    Protegida(*entorno_, [&] {
        return VerificaSentencia(
            Espera(*entorno_, [&] { return SQLExecDirectW(s->stmt, W(texto), SQLINTEGER(texto.size())); }), *s);
    });
    return FilasAfectadas(*s);
}

SentenciaPreparada &ConexionOdbc::preparaNativa(const QString &texto, const QString &plantilla, bool esDefinicion,
                                                const QList<int> &fechasEnlazadas, bool auxiliar)
{
    // One text sent may stand for statements that convert different values,
    // and for a statement of the program's own besides a line's.
    QString clave = texto;
    for (const int i : fechasEnlazadas)
        clave += QStringLiteral("\n#fecha %1").arg(i);
    if (auxiliar)
        clave += QStringLiteral("\n#auxiliar");
    if (auto encontrada = preparadas_.value(clave))
        return *encontrada;
    auto s = nuevaSentencia();
    std::u16string w = texto.toStdU16String();
    Protegida(*entorno_, [&] {
        return VerificaSentencia(Espera(*entorno_, [&] { return SQLPrepareW(s->stmt, W(w), SQLINTEGER(w.size())); }),
                                 *s);
    });
    auto preparada = std::make_shared<SentenciaPreparada>(
        std::move(s), plantilla.isEmpty() ? texto : plantilla, texto, bitacora_, esquema_, esDefinicion,
        fechasEnlazadas);
    if (auxiliar)
        preparada->esAuxiliar();
    preparadas_.insert(clave, preparada);
    return *preparada;
}

void ConexionOdbc::directa(const QString &sql)
{
    if (!abierta_)
        throw Error(numero::ObjetoCerrado, QStringLiteral("La conexión está cerrada"));
    entorno_->tiempoComando = tiempoComando_;
    entorno_->directa(sql);
}

void ConexionOdbc::iniciaTransaccion()
{
    if (!abierta_)
        throw Error(numero::ObjetoCerrado, QStringLiteral("La conexión está cerrada"));
    filasAlIniciar_ = entorno_->filas;
    if (vistaPrevia_) {
        if (!enTransaccion_)
            directa(QStringLiteral("SAVEPOINT kelvora_transaccion"));
        enTransaccion_ = true;
        entorno_->protegeSentencias = false;
        return;
    }
    Verifica(SQLSetConnectAttr(entorno_->dbc, SQL_ATTR_AUTOCOMMIT,
                               reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
             SQL_HANDLE_DBC, entorno_->dbc, *entorno_);
    enTransaccion_ = true;
    entorno_->autocommit = false;
}

void ConexionOdbc::terminaTransaccion(bool confirmar)
{
    if (!enTransaccion_)
        return;
    enTransaccion_ = false;
    filasEnPunto_.clear();
    if (vistaPrevia_) {
        terminaPuntoDeTransaccion(confirmar);
        return;
    }
    entorno_->autocommit = true;
    std::optional<Error> fallo;
    if (confirmar) {
        ++entorno_->cuentas.confirmaciones;
        const SQLRETURN r = Espera(*entorno_, [&] { return SQLEndTran(SQL_HANDLE_DBC, entorno_->dbc, SQL_COMMIT); });
        if (!SQL_SUCCEEDED(r))
            fallo = ErrorDe(SQL_HANDLE_DBC, entorno_->dbc, entorno_->motor, entorno_->nombreDbms);
        // A COMMIT that failed leaves nothing half-done behind: some engines
        // keep the transaction open, and going back to autocommit could
        // commit it.
        if (fallo)
            deshaceEnElMotor();
    } else {
        fallo = deshaceEnElMotor();
    }
    if (fallo || !confirmar)
        entorno_->filas = filasAlIniciar_;
    SQLSetConnectAttr(entorno_->dbc, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (fallo)
        throw *fallo;
}

// SQLite undoes the whole transaction by itself after some failures (a full
// disk, an I/O error, also at COMMIT) while sqliteodbc still takes it for
// open: its ROLLBACK then fails with "no transaction is active", and it
// would begin no later transaction, so that every statement of the next
// batches would commit by itself. The engine did undo everything: a
// transaction begun and rolled back puts the driver in step again. A
// transaction the engine still holds refuses the BEGIN, and the ROLLBACK's
// own failure stands.
std::optional<Error> ConexionOdbc::deshaceEnElMotor()
{
    const auto deshace = [this] {
        return SQL_SUCCEEDED(
            Espera(*entorno_, [&] { return SQLEndTran(SQL_HANDLE_DBC, entorno_->dbc, SQL_ROLLBACK); }));
    };
    if (deshace())
        return std::nullopt;
    const Error fallo = ErrorDe(SQL_HANDLE_DBC, entorno_->dbc, entorno_->motor, entorno_->nombreDbms);
    if (motor_ != Motor::SQLite)
        return fallo;
    try {
        entorno_->directa(QStringLiteral("BEGIN"));
    } catch (const Error &) {
        return fallo;
    }
    if (deshace())
        return std::nullopt;
    return ErrorDe(SQL_HANDLE_DBC, entorno_->dbc, entorno_->motor, entorno_->nombreDbms);
}

// In a preview the program's COMMIT releases its savepoint and its ROLLBACK
// goes back to it; a release that fails goes back too, as a failed COMMIT
// leaves nothing half-done.
void ConexionOdbc::terminaPuntoDeTransaccion(bool confirmar)
{
    entorno_->protegeSentencias = true;
    const auto vuelve = [this] {
        entorno_->filas = filasAlIniciar_;
        directa(QStringLiteral("ROLLBACK TO SAVEPOINT kelvora_transaccion"));
        directa(QStringLiteral("RELEASE SAVEPOINT kelvora_transaccion"));
    };
    if (!confirmar) {
        vuelve();
        return;
    }
    try {
        directa(QStringLiteral("RELEASE SAVEPOINT kelvora_transaccion"));
    } catch (const Error &) {
        try {
            vuelve();
        } catch (const Error &) {
        }
        throw;
    }
}

void ConexionOdbc::iniciaVistaPrevia()
{
    if (!abierta_)
        throw Error(numero::ObjetoCerrado, QStringLiteral("La conexión está cerrada"));
    if (vistaPrevia_ || enTransaccion_)
        throw Error(numero::ArgumentoInvalido,
                    QStringLiteral("La vista previa empieza fuera de toda transacción"));
    Verifica(SQLSetConnectAttr(entorno_->dbc, SQL_ATTR_AUTOCOMMIT,
                               reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
             SQL_HANDLE_DBC, entorno_->dbc, *entorno_);
    entorno_->autocommit = false;
    vistaPrevia_ = true;
    // A failed statement must cost only itself. Some drivers give the whole
    // transaction up instead, savepoints and all, and the preview could not
    // go on as the run would: psqlODBC does so after every failure at
    // Protocol=7.4-1, and at its default level after a statement the server
    // cannot even parse, which the probe sends; only at Protocol=7.4-0 does
    // it leave the rollback to the program.
    try {
        directa(QStringLiteral("SAVEPOINT kelvora_prueba"));
        try {
            directa(QStringLiteral("SELECT 1 FROM"));
        } catch (const Error &) {
        }
        directa(QStringLiteral("ROLLBACK TO SAVEPOINT kelvora_prueba"));
        directa(QStringLiteral("RELEASE SAVEPOINT kelvora_prueba"));
    } catch (const Error &e) {
        terminaVistaPrevia();
        throw Error(numero::NoEspecificado,
                    QStringLiteral("el controlador ODBC deshace toda la transacción después de una sentencia "
                                   "fallida, y la vista previa perdería lo hecho hasta ese punto; con psqlODBC, "
                                   "el origen de datos debe llevar Protocol=7.4-0 (%1)")
                        .arg(e.descripcion()),
                    e.sqlstate(), e.nativo(), e.motor());
    }
    entorno_->protegeSentencias = true;
}

void ConexionOdbc::terminaVistaPrevia()
{
    if (!vistaPrevia_)
        return;
    vistaPrevia_ = false;
    enTransaccion_ = false;
    if (!abierta_)
        return;
    entorno_->protegeSentencias = false;
    entorno_->autocommit = true;
    // A connection that was lost took its transaction with it.
    SQLEndTran(SQL_HANDLE_DBC, entorno_->dbc, SQL_ROLLBACK);
    SQLSetConnectAttr(entorno_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

// SQL Server's implicit transactions do not start on SAVE TRANSACTION.
void ConexionOdbc::marcaPunto(const QString &nombre)
{
    filasEnPunto_.insert(nombre, entorno_ ? entorno_->filas : FilasOdbc{});
    directa((motor_ == Motor::SqlServer ? u"IF @@TRANCOUNT = 0 BEGIN TRANSACTION SAVE TRANSACTION "_qs
                                        : u"SAVEPOINT "_qs)
            + nombre);
}

// Rolls back to the savepoint and keeps it, as every engine does.
void ConexionOdbc::vuelveAPunto(const QString &nombre)
{
    if (const auto punto = filasEnPunto_.constFind(nombre); punto != filasEnPunto_.constEnd() && entorno_)
        entorno_->filas = *punto;
    directa((motor_ == Motor::SqlServer ? u"ROLLBACK TRANSACTION "_qs : u"ROLLBACK TO SAVEPOINT "_qs) + nombre);
}

// SQL Server and Oracle release their savepoints with the transaction only.
void ConexionOdbc::liberaPunto(const QString &nombre)
{
    if (motor_ != Motor::SqlServer && motor_ != Motor::Oracle)
        directa(u"RELEASE SAVEPOINT "_qs + nombre);
}

CuentasOdbc ConexionOdbc::cuentas() const
{
    return entorno_ ? entorno_->cuentas : CuentasOdbc{};
}

FilasOdbc ConexionOdbc::filas() const
{
    return entorno_ ? entorno_->filas : FilasOdbc{};
}

void ConexionOdbc::confirma()
{
    terminaTransaccion(true);
}

void ConexionOdbc::deshace()
{
    terminaTransaccion(false);
}

QString ConexionOdbc::DescripcionControlador(const QString &dataSource)
{
    const QByteArray nombre = dataSource.toUtf8();
    char descripcion[1024] = {};
    SQLGetPrivateProfileString("ODBC Data Sources", nombre.constData(), "", descripcion,
                               sizeof descripcion, "ODBC.INI");
    if (descripcion[0] == '\0')
        SQLGetPrivateProfileString(nombre.constData(), "Driver", "", descripcion,
                                   sizeof descripcion, "ODBC.INI");
    return QString::fromUtf8(descripcion);
}

} // namespace kelvora
