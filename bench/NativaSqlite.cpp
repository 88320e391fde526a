#include "BaseNativa.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

// SQLite through libsqlite3. A field is written with its storage class, so
// that it goes back exactly as it was read: \N (NULL), i (integer),
// r (real, 17 digits), t (text) and b (blob in hex), text escaped as
// \\, \t, \n and \r.

namespace kelvora::banco {
namespace {

// Quotes an identifier by doubling any inner double quote, so ab"c becomes "ab""c".
QString Nombre(const QString &identificador)
{
    return u'"' + QString(identificador).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Takes an explicit length instead of stopping at a NUL, so text holding NUL bytes keeps every
// byte. Example: a, tab, b becomes a\tb, four bytes.
QByteArray Escapa(const char *texto, int largo)
{
    QByteArray salida;
    salida.reserve(largo);
    for (int i = 0; i < largo; ++i)
        switch (texto[i]) {
        case '\\': salida += "\\\\"; break;
        case '\t': salida += "\\t"; break;
        case '\n': salida += "\\n"; break;
        case '\r': salida += "\\r"; break;
        default: salida += texto[i];
        }
    return salida;
}

QByteArray Desescapa(QByteArrayView texto)
{
    QByteArray salida;
    salida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // A lone backslash at the very end has nothing after it to pair with, so it is copied as
        // is.
        if (texto[i] != '\\' || i + 1 == texto.size()) {
            salida += texto[i];
            continue;
        }
        const char c = texto[++i];
        salida += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return salida;
}

// A string literal of SQL.
QString Cadena(const QString &texto)
{
    // Same doubling as Nombre but for single quotes, so O'Neil becomes 'O''Neil'.
    return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'';
}

class Sentencia {
public:
    Sentencia(sqlite3 *db, const QString &sql) : db_(db)
    {
        const QByteArray texto = sql.toUtf8();
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be stepped and reset many
        // times, as ejecuta does for each line of a file.
        if (sqlite3_prepare_v3(db, texto.constData(), int(texto.size()), SQLITE_PREPARE_PERSISTENT, &s_, nullptr)
            != SQLITE_OK)
            throw std::runtime_error(QStringLiteral("SQLite: %1: %2").arg(sql, QString::fromUtf8(sqlite3_errmsg(db))).toStdString());
    }
    // Copying is deleted because two copies would each finalize the same statement.
    ~Sentencia() { sqlite3_finalize(s_); }
    Sentencia(const Sentencia &) = delete;
    Sentencia &operator=(const Sentencia &) = delete;

    // Steps to the next row; false at the end.
    bool paso()
    {
        const int r = sqlite3_step(s_);
        if (r == SQLITE_ROW)
            return true;
        // Anything other than ROW or DONE is an error; the message carries the statement's SQL so
        // the failing query can be identified.
        if (r != SQLITE_DONE)
            throw std::runtime_error(QStringLiteral("SQLite: %1: %2")
                                         .arg(QString::fromUtf8(sqlite3_sql(s_)), QString::fromUtf8(sqlite3_errmsg(db_)))
                                         .toStdString());
        return false;
    }
    QString texto(int i) const { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s_, i))); }
    int entero(int i) const { return sqlite3_column_int(s_, i); }

    // The row's field i as a line field.
    QByteArray campo(int i) const
    {
        // The prefix records SQLite's storage class of the value actually stored, not the column's
        // declared type, so ejecuta can bind the same class back.
        switch (sqlite3_column_type(s_, i)) {
        case SQLITE_NULL: return "\\N";
        case SQLITE_INTEGER: return 'i' + QByteArray::number(sqlite3_column_int64(s_, i));
        // Seventeen significant digits let a double survive the text round trip exactly, e.g. 0.1
        // is written as r0.10000000000000001.
        case SQLITE_FLOAT: return 'r' + QByteArray::number(sqlite3_column_double(s_, i), 'g', 17);
        case SQLITE_BLOB:
            // sqlite3_column_blob is called before sqlite3_column_bytes, so the size is that of
            // the blob. Bytes 01 AB become b01ab.
            return 'b' + QByteArray(static_cast<const char *>(sqlite3_column_blob(s_, i)), sqlite3_column_bytes(s_, i)).toHex();
        default:
            // This branch also covers SQLITE_TEXT. sqlite3_column_text is called before
            // sqlite3_column_bytes so the length is that of the UTF-8 form.
            return 't' + Escapa(reinterpret_cast<const char *>(sqlite3_column_text(s_, i)), sqlite3_column_bytes(s_, i));
        }
    }

    // Binds the tab-separated fields of a line to the markers 1, 2, ...,
    // runs the statement and resets it.
    void ejecuta(QByteArrayView fila)
    {
        int marcador = 0;
        // SQL markers are numbered from 1, so the counter is raised before each field is bound.
        PorCampo(fila, [&](QByteArrayView campo) {
            ++marcador;
            // The two-byte \N is matched whole, before the first byte is read as a type letter.
            if (campo == "\\N") {
                sqlite3_bind_null(s_, marcador);
                return;
            }
            const QByteArrayView valor = campo.sliced(1);
            // The type letter picks the bind call; t and any unknown letter fall to the text
            // branch.
            switch (campo[0]) {
            case 'i': sqlite3_bind_int64(s_, marcador, valor.toLongLong()); break;
            case 'r': sqlite3_bind_double(s_, marcador, valor.toDouble()); break;
            case 'b': {
                const QByteArray blob = QByteArray::fromHex(valor.toByteArray());
                // SQLITE_TRANSIENT makes SQLite copy the bytes now, since blob and texto are
                // destroyed when this lambda returns.
                sqlite3_bind_blob(s_, marcador, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray texto = Desescapa(valor);
                sqlite3_bind_text(s_, marcador, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
            }
            }
        });
        paso();
        // The reset lets the same prepared statement be bound and stepped again for the next line.
        sqlite3_reset(s_);
    }

private:
    sqlite3 *db_;
    sqlite3_stmt *s_ = nullptr;
};

// A line field as a literal of SQL text.
QString Literal(QByteArrayView campo)
{
    // Literal builds the same values as ejecuta binds, but spliced into SQL text, for the per-row
    // statements of ingenua.
    if (campo == "\\N")
        return QStringLiteral("NULL");
    const QByteArrayView valor = campo.sliced(1);
    if (campo[0] == 'i' || campo[0] == 'r')
        return QString::fromLatin1(valor);
    if (campo[0] == 'b')
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(valor));
    return Cadena(QString::fromUtf8(Desescapa(valor)));
}

QByteArrayList LeeLineas(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("no se pudo leer %1").arg(ruta).toStdString());
    QByteArrayList lineas = archivo.readAll().split('\n');
    // Lines written with a trailing newline leave one empty element after the last split, which
    // this drops.
    lineas.removeLast();
    return lineas;
}

QStringList Nombres(const QStringList &columnas)
{
    QStringList nombres;
    for (const QString &c : columnas)
        nombres << Nombre(c);
    return nombres;
}

// The INSERT of a row of the write: plain into an empty table, otherwise an
// upsert on its key.
QString Insercion(const Escritura &e, const QString &valores)
{
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Nombre(e.tabla), Nombres(e.columnas).join(u','), valores);
    // A fresh table (no rows before) or one without a key gets a plain INSERT. For table t,
    // columns a,b and key a it becomes INSERT INTO "t" ("a","b") VALUES (?,?) ON CONFLICT ("a") DO
    // UPDATE SET "b" = excluded."b".
    if (!e.existentes || e.llave.isEmpty())
        return sql;
    QStringList asignaciones;
    for (const QString &c : e.columnas)
        if (!e.llave.contains(c))
            asignaciones << QStringLiteral("%1 = excluded.%1").arg(Nombre(c));
    return sql + QStringLiteral(" ON CONFLICT (%1) DO %2")
                     .arg(Nombres(e.llave).join(u','),
                          asignaciones.isEmpty() ? QStringLiteral("NOTHING") : u"UPDATE SET "_qs + asignaciones.join(u','));
}

class NativaSqlite : public BaseNativa {
public:
    explicit NativaSqlite(const QString &archivo)
    {
        // READWRITE without CREATE means a missing file fails here rather than producing an empty
        // database.
        if (sqlite3_open_v2(archivo.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error(QStringLiteral("SQLite: no se pudo abrir %1").arg(archivo).toStdString());
        // Foreign keys checked, as the program's data source has them.
        ejecuta(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    ~NativaSqlite() override { sqlite3_close_v2(db_); }

    QStringList tablas() override
    {
        // The sqlite_ prefix filter drops SQLite's internal tables such as sqlite_sequence.
        return textos(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    }

    QStringList columnas(const QString &tabla) override
    {
        return textos(QStringLiteral("SELECT name FROM pragma_table_info(%1) ORDER BY cid").arg(Cadena(tabla)));
    }

    QStringList llave(const QString &tabla) override
    {
        const QString t = Cadena(tabla);
        // Primary key columns come in their position within the key (pk counts from 1), not in
        // table order.
        const QStringList primaria = textos(QStringLiteral("SELECT name FROM pragma_table_info(%1) WHERE pk > 0 ORDER BY pk").arg(t));
        if (!primaria.isEmpty())
            return primaria;
        const QStringList unicos =
            textos(QStringLiteral("SELECT name FROM pragma_index_list(%1) WHERE \"unique\" ORDER BY seq").arg(t));
        if (unicos.isEmpty())
            return {};
        // Without a primary key, the columns of the first unique index listed stand in as the key;
        // an empty list means the table has no key at all.
        return textos(QStringLiteral("SELECT name FROM pragma_index_info(%1) ORDER BY seqno").arg(Cadena(unicos[0])));
    }

    QStringList padres(const QString &tabla) override
    {
        // A table that references itself lists its own name here; EnOrden treats that as
        // satisfied.
        return textos(QStringLiteral("SELECT DISTINCT \"table\" FROM pragma_foreign_key_list(%1)").arg(Cadena(tabla)));
    }

    QByteArrayList vuelca(const QString &tabla, const QStringList &columnas) override
    {
        // There is no ORDER BY, so rows come in whatever order SQLite returns them.
        Sentencia s(db_, QStringLiteral("SELECT %1 FROM %2").arg(Nombres(columnas).join(u','), Nombre(tabla)));
        QByteArrayList filas;
        while (s.paso()) {
            QByteArray fila;
            for (int i = 0; i < columnas.size(); ++i)
                fila += (i ? "\t" : "") + s.campo(i);
            filas << fila;
        }
        return filas;
    }

    void repone(const QString &tabla, const QStringList &columnas, const QByteArrayList &filas) override
    {
        ejecuta(QStringLiteral("PRAGMA foreign_keys = OFF"));
        ejecuta(QStringLiteral("BEGIN"));
        ejecuta(QStringLiteral("DELETE FROM %1").arg(Nombre(tabla)));
        // No key and existentes false give Insercion a plain INSERT, which suits a table just
        // emptied.
        Escritura e{tabla, columnas, {}, {}, false, {}};
        Sentencia s(db_, Insercion(e, marcadores(columnas.size())));
        for (const QByteArray &fila : filas)
            s.ejecuta(fila);
        ejecuta(QStringLiteral("COMMIT"));
        ejecuta(QStringLiteral("PRAGMA foreign_keys = ON"));
    }

    void techo(const QList<Escritura> &escrituras) override
    {
        // All tables are written inside a single transaction, and foreign keys stay on here.
        ejecuta(QStringLiteral("BEGIN"));
        for (const Escritura &e : escrituras) {
            if (!e.borradas.isEmpty()) {
                QStringList condiciones;
                for (const QString &c : e.llave)
                    condiciones << Nombre(c) + QStringLiteral(" = ?");
                // The key columns are bound in e.llave order, so each line of the removed-keys
                // file must list its key fields in that order.
                Sentencia borra(db_, QStringLiteral("DELETE FROM %1 WHERE %2").arg(Nombre(e.tabla), condiciones.join(u" AND ")));
                for (const QByteArray &llave : LeeLineas(e.borradas))
                    borra.ejecuta(llave);
            }
            // A table that held rows but has no key cannot be upserted, so it is emptied and all
            // its final rows inserted again.
            if (e.existentes && e.llave.isEmpty())
                ejecuta(QStringLiteral("DELETE FROM %1").arg(Nombre(e.tabla)));
            Sentencia inserta(db_, Insercion(e, marcadores(e.columnas.size())));
            for (const QByteArray &fila : LeeLineas(e.archivo))
                inserta.ejecuta(fila);
        }
        ejecuta(QStringLiteral("COMMIT"));
    }

    qsizetype ingenua(const QList<Escritura> &escrituras, qsizetype cuantas) override
    {
        qsizetype hechas = 0;
        for (const Escritura &e : escrituras)
            for (const QByteArray &fila : LeeLineas(e.archivo)) {
                // The check comes before each row, so at most cuantas statements run, and the
                // count returned may be smaller when the files hold fewer rows.
                if (hechas == cuantas)
                    return hechas;
                QStringList valores;
                PorCampo(fila, [&](QByteArrayView campo) { valores << Literal(campo); });
                // No BEGIN is issued here, so each statement commits by itself in SQLite's
                // autocommit mode.
                ejecuta(Insercion(e, valores.join(u',')));
                ++hechas;
            }
        return hechas;
    }

private:
    static QString marcadores(qsizetype n)
    {
        QStringList m;
        for (qsizetype i = 0; i < n; ++i)
            m << QStringLiteral("?");
        return m.join(u',');
    }

    void ejecuta(const QString &sql)
    {
        Sentencia s(db_, sql);
        while (s.paso()) {
        }
    }

    QStringList textos(const QString &sql)
    {
        Sentencia s(db_, sql);
        QStringList salida;
        while (s.paso())
            salida << s.texto(0);
        return salida;
    }

    sqlite3 *db_ = nullptr;
};

} // namespace

std::unique_ptr<BaseNativa> AbreSqlite(const QString &archivo)
{
    // Opens an existing database file, or throws if it cannot be opened.
    return std::make_unique<NativaSqlite>(archivo);
}

} // namespace kelvora::banco
