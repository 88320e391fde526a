/*
 * Opens one database session, either SQLite through its own library or any other engine through
 * ODBC, and runs statements on it. Statements in SQL Server's dialect are translated once per
 * text, logged and counted. Schema changes bump a shared version number, which the cached prepared
 * statements compare against. Transactions switch the session's autocommit off and on again;
 * during a preview they become a savepoint named kelvora_transaccion instead. cierra drops the
 * session and every cache tied to it, and abre and abreConTexto call it first.
 */
#include "db/Conexion.h"

#include "db/BitacoraSentencias.h"
#include "db/ReconstruccionSqlite.h"
#include "db/odbc/SesionOdbc.h"
#include "db/sqlite/SesionSqlite.h"

#include <QCryptographicHash>

namespace kelvora {

namespace {

// What tells the credentials of an opening apart without keeping them.
QByteArray HuellaDeCredenciales(const QString &dataSource, const QString &usuario, const QString &clave)
{
    // Each part is followed by a zero byte, so ("ab", "c", "") and ("a", "bc", "") hash
    // differently even though their concatenations match.
    QCryptographicHash huella(QCryptographicHash::Sha256);
    for (const QString &parte : {dataSource, usuario, clave}) {
        huella.addData(parte.toUtf8());
        huella.addData(QByteArrayView("\0", 1));
    }
    return huella.result();
}

// A schema statement that the data refuses (a key that rows violate, a type
// the values do not fit) is a rejected command, as the original engines
// reported it.
template <typename Funcion>
auto ComoDefinicion(const Traduccion &t, Funcion funcion)
{
    // Only a schema statement failing with one of the three data errors becomes ComandoRechazado.
    // Every other error is rethrown unchanged.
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
    // A table rebuild sends no single text, so the log names the rebuilt table in its place.
    if (t.forma != Traduccion::Forma::Texto)
        return {sql, QStringLiteral("(tabla %1 reconstruida)").arg(t.tabla)};
    // An empty second text tells the log that the statement was sent unchanged.
    return {sql, t.texto == sql ? QString() : t.texto};
}

Error Cerrada()
{
    return Error(numero::ObjetoCerrado, QStringLiteral("La conexión está cerrada"));
}

} // namespace

Conexion::Conexion() = default;

Conexion::~Conexion()
{
    cierra();
}

void Conexion::abre(const QString &dataSource, const QString &usuario, const QString &clave)
{
    // Opening again first drops the old session, its prepared statements, its translations and its
    // credential digest. If the new opening throws, the connection is left closed.
    cierra();
    const AjustesDeApertura ajustes{tiempoConexion_, tiempoComando_, espera_};
    usa(sqlite::EsOrigenSqlite(dataSource) ? sqlite::AbreOrigen(dataSource)
                                           : odbc::AbreOrigen(dataSource, usuario, clave, ajustes));
    // Stored only after the opening succeeded. abreConTexto never sets it, so abiertaCon is false
    // after a text opening.
    credenciales_ = HuellaDeCredenciales(dataSource, usuario, clave);
}

bool Conexion::abiertaCon(const QString &dataSource, const QString &usuario, const QString &clave) const
{
    return abierta_ && !credenciales_.isEmpty() && credenciales_ == HuellaDeCredenciales(dataSource, usuario, clave);
}

void Conexion::abreConTexto(const QString &conexion)
{
    cierra();
    const AjustesDeApertura ajustes{tiempoConexion_, tiempoComando_, espera_};
    usa(sqlite::EsTextoSqlite(conexion) ? sqlite::AbreConTexto(conexion) : odbc::AbreConTexto(conexion, ajustes));
}

void Conexion::usa(std::shared_ptr<Sesion> sesion)
{
    sesion_ = std::move(sesion);
    // The time-out set before opening reaches the new session here. nuevaSentencia and directa
    // copy it again before each use, so later fijaTiempoComando calls take effect.
    sesion_->tiempoComando = tiempoComando_;
    nombreDbms_ = sesion_->nombreDbms;
    motor_ = sesion_->motor;
    abierta_ = true;
}

void Conexion::cierra()
{
    credenciales_.clear();
    // The preview is ended while the session is still held, before the reset below releases it.
    terminaVistaPrevia();
    preparadas_.clear();
    // Translations depend on motor_, so they cannot outlive the session they were made for.
    traducciones_.clear();
    sesion_.reset();
    abierta_ = false;
    enTransaccion_ = false;
}

QString Conexion::nombreDbms()
{
    if (!abierta_)
        throw Cerrada();
    return nombreDbms_;
}

std::shared_ptr<SentenciaMotor> Conexion::nuevaSentencia()
{
    if (!abierta_)
        throw Cerrada();
    sesion_->tiempoComando = tiempoComando_;
    return sesion_->nuevaSentencia();
}

Traduccion Conexion::traduce(const QString &sql)
{
    auto encontrada = traducciones_.constFind(sql);
    if (encontrada == traducciones_.constEnd())
        encontrada = traducciones_.insert(sql, TraduceSql(sql, motor_));
    return *encontrada;
}

Resultado Conexion::consulta(const QString &sql)
{
    const Traduccion t = traduce(sql);
    return Anota(*bitacora_, [&] { return TextosDe(sql, t); }, [&] {
        return ComoDefinicion(t, [&] {
            Resultado r = consultaNativa(t.texto);
            // Bumping the version makes every statement prepared before this change prepare itself
            // again before it runs.
            if (t.esDefinicion)
                ++*esquema_;
            return r;
        });
    });
}

qint64 Conexion::ejecuta(const QString &sql)
{
    const Traduccion t = traduce(sql);
    return Anota(*bitacora_, [&] { return TextosDe(sql, t); }, [&] {
        return ComoDefinicion(t, [&] {
            const qint64 filas = t.forma == Traduccion::Forma::Texto ? ejecutaNativo(t.texto)
                                                                     : ReconstruyeTablaSqlite(*this, t);
            // A rebuild changes the schema even if its Traduccion is not marked as a definition.
            // Only plain data statements add to the row counters.
            if (t.esDefinicion || t.forma != Traduccion::Forma::Texto)
                ++*esquema_;
            else if (const auto escritura = Escritura(t.texto); escritura && filas > 0)
                sesion_->filas.*escritura += filas;
            return filas;
        });
    });
}

qint64 Conexion::ejecutaPropio(const QString &sql)
{
    // Runs without translation, schema bump or ComoDefinicion. The log shows the text alone.
    return Anota(*bitacora_, [&] { return std::pair(sql, QString()); }, [&] {
        const qint64 filas = ejecutaNativo(sql);
        if (const auto escritura = Escritura(sql); escritura && filas > 0)
            sesion_->filas.*escritura += filas;
        return filas;
    });
}

qint64 Conexion::ejecutaAuxiliar(const QString &sql, const QVariantList &valores)
{
    // The empty template makes the log show the native text. The auxiliar flag keeps this
    // statement apart in the cache from a line's statement with the same text.
    return preparaNativa(sql, {}, false, {}, true).ejecuta(valores);
}

SentenciaPreparada &Conexion::prepara(const QString &plantilla)
{
    const Traduccion t = traduce(plantilla);
    return preparaNativa(t.texto, plantilla, t.esDefinicion, t.fechasEnlazadas);
}

SentenciaPreparada &Conexion::preparaAuxiliar(const QString &plantilla)
{
    const Traduccion t = traduce(plantilla);
    return preparaNativa(t.texto, plantilla, t.esDefinicion, t.fechasEnlazadas, true);
}

Resultado Conexion::consultaNativa(const QString &sql, const QVariantList &valores)
{
    // Bound values require a prepared statement, cached under the plain text.
    if (!valores.isEmpty())
        return preparaNativa(sql).consulta(valores);
    auto s = nuevaSentencia();
    // Counted before running, so a failed statement still counts as sent.
    sesion_->cuentaSentencia();
    Protegida(*sesion_, [&] {
        s->ejecutaDirecta(sql);
        return true;
    });
    return Resultado(std::move(s));
}

qint64 Conexion::ejecutaNativo(const QString &sql)
{
    auto s = nuevaSentencia();
    sesion_->cuentaSentencia();
    Protegida(*sesion_, [&] {
        s->ejecutaDirecta(sql);
        return true;
    });
    return s->filasAfectadas();
}

SentenciaPreparada &Conexion::preparaNativa(const QString &texto, const QString &plantilla, bool esDefinicion,
                                            const QList<int> &fechasEnlazadas, bool auxiliar)
{
    // One text sent may stand for statements that convert different values,
    // and for a statement of the program's own besides a line's.
    QString clave = texto;
    // For example, text T with fechasEnlazadas {1} is keyed "T\n#fecha 1". The same T without
    // dates is keyed "T", so each gets its own prepared statement.
    for (const int i : fechasEnlazadas)
        clave += QStringLiteral("\n#fecha %1").arg(i);
    if (auxiliar)
        clave += QStringLiteral("\n#auxiliar");
    if (auto encontrada = preparadas_.value(clave))
        return *encontrada;
    auto s = nuevaSentencia();
    Protegida(*sesion_, [&] {
        s->prepara(texto);
        return true;
    });
    auto preparada = std::make_shared<SentenciaPreparada>(
        std::move(s), plantilla.isEmpty() ? texto : plantilla, texto, bitacora_, esquema_, esDefinicion,
        fechasEnlazadas);
    if (auxiliar)
        preparada->esAuxiliar();
    preparadas_.insert(clave, preparada);
    return *preparada;
}

void Conexion::directa(const QString &sql)
{
    if (!abierta_)
        throw Cerrada();
    sesion_->tiempoComando = tiempoComando_;
    sesion_->directa(sql);
}

void Conexion::iniciaTransaccion()
{
    if (!abierta_)
        throw Cerrada();
    // Row counts are snapshotted here so that a rollback can put them back.
    filasAlIniciar_ = sesion_->filas;
    if (vistaPrevia_) {
        // Only the outermost begin sets the savepoint. A nested call just keeps the flag.
        if (!enTransaccion_)
            directa(QStringLiteral("SAVEPOINT kelvora_transaccion"));
        enTransaccion_ = true;
        // Inside the program's transaction the transaction savepoint covers each statement, so
        // per-statement savepoints stop until it ends.
        sesion_->protegeSentencias = false;
        return;
    }
    sesion_->fijaAutocommit(false);
    enTransaccion_ = true;
    sesion_->autocommit = false;
}

void Conexion::terminaTransaccion(bool confirmar)
{
    // Confirming or undoing with no transaction open does nothing.
    if (!enTransaccion_)
        return;
    enTransaccion_ = false;
    filasEnPunto_.clear();
    if (vistaPrevia_) {
        terminaPuntoDeTransaccion(confirmar);
        return;
    }
    sesion_->autocommit = true;
    std::optional<Error> fallo;
    if (confirmar) {
        ++sesion_->cuentas.confirmaciones;
        fallo = sesion_->confirmaEnMotor();
        // A COMMIT that failed leaves nothing half-done behind: some engines
        // keep the transaction open, and going back to autocommit could
        // commit it.
        if (fallo)
            sesion_->deshaceEnMotor();
    } else {
        fallo = sesion_->deshaceEnMotor();
    }
    // After a rollback, or a failed commit that was undone, the written rows go back to what they
    // were at the begin.
    if (fallo || !confirmar)
        sesion_->filas = filasAlIniciar_;
    // Autocommit is restored before the failure is rethrown, so the session never stays in manual
    // mode after an error.
    sesion_->fijaAutocommit(true);
    if (fallo)
        throw *fallo;
}

CuentasDeEnvio Conexion::cuentas() const
{
    // A closed connection reports zero counts instead of throwing.
    return sesion_ ? sesion_->cuentas : CuentasDeEnvio{};
}

FilasEscritas Conexion::filas() const
{
    return sesion_ ? sesion_->filas : FilasEscritas{};
}

void Conexion::confirma()
{
    terminaTransaccion(true);
}

void Conexion::deshace()
{
    terminaTransaccion(false);
}

QString Conexion::DescripcionControlador(const QString &dataSource)
{
    return odbc::DescripcionControlador(dataSource);
}

} // namespace kelvora
