/*
 * Implements BaseNativa for PostgreSQL over libpq, with one connection per object built from
 * KELVORA_PG_PORT, KELVORA_PG_USER and KELVORA_PG_PASSWORD. Catalogue queries go through textos,
 * which returns the first column of each row. Row data moves with COPY in text format: ordenCopia
 * starts it and termina collects its closing results. vuelca and repone read and rewrite a whole
 * table, techo writes data files in set statements inside one transaction, and ingenua sends one
 * INSERT per line.
 */
#include "BaseNativa.h"

#include <QFile>

#include <libpq-fe.h>

#include <stdexcept>

// PostgreSQL through libpq. A row line is a line of COPY's text format.

namespace kelvora::banco {
namespace {

QString Nombre(const QString &identificador)
{
    // Doubles each double quote and wraps the name in double quotes, so a"b becomes "a""b" and
    // mixed-case names keep their case.
    return u'"' + QString(identificador).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString Cadena(const QString &texto)
{
    return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QStringList Nombres(const QStringList &columnas)
{
    QStringList nombres;
    for (const QString &c : columnas)
        nombres << Nombre(c);
    return nombres;
}

// "d.k1 = s.k1 AND ..." for the key columns.
QString Iguales(const QStringList &llave, const QString &a, const QString &b)
{
    // With llave {k1, k2}, a "d" and b "s" this gives d."k1" = s."k1" AND d."k2" = s."k2"; an
    // empty key gives an empty string.
    QStringList condiciones;
    for (const QString &c : llave)
        condiciones << QStringLiteral("%1.%3 = %2.%3").arg(a, b, Nombre(c));
    return condiciones.join(u" AND ");
}

// A field of COPY's text format as a literal of SQL text.
QString Literal(QByteArrayView campo)
{
    // Only the whole field \N is COPY's NULL, and it becomes the keyword, not a string.
    if (campo == "\\N")
        return QStringLiteral("NULL");
    QByteArray valor;
    for (qsizetype i = 0; i < campo.size(); ++i) {
        // A backslash takes the next byte: t, n and r give tab, newline and carriage return, any
        // other byte stands for itself, so two backslashes give one; a backslash at the very end
        // is kept.
        if (campo[i] != '\\' || i + 1 == campo.size()) {
            valor += campo[i];
            continue;
        }
        const char c = campo[++i];
        valor += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return Cadena(QString::fromUtf8(valor));
}

QByteArray Lee(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("no se pudo leer %1").arg(ruta).toStdString());
    return archivo.readAll();
}

class NativaPostgres : public BaseNativa {
public:
    explicit NativaPostgres(const QString &base)
    {
        const QByteArray datos = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3")
                                     .arg(qEnvironmentVariable("KELVORA_PG_PORT"), base, qEnvironmentVariable("KELVORA_PG_USER"))
                                     .toUtf8();
        // The password stays in the environment, where libpq reads it.
        qputenv("PGPASSWORD", qgetenv("KELVORA_PG_PASSWORD"));
        cnn_ = PQconnectdb(datos.constData());
        if (PQstatus(cnn_) != CONNECTION_OK)
            throw std::runtime_error(QStringLiteral("PostgreSQL: no se pudo abrir %1: %2")
                                         .arg(base, QString::fromUtf8(PQerrorMessage(cnn_)))
                                         .toStdString());
        // The server's notices (a database or role that was not there to drop) are not the benchmark's output.
        PQsetNoticeProcessor(cnn_, [](void *, const char *) {}, nullptr);
    }
    ~NativaPostgres() override { PQfinish(cnn_); }

    void ejecuta(const QString &sql)
    {
        // A command result and a query result both count as success, so this serves statements and
        // selects whose rows are not needed.
        PGresult *r = PQexec(cnn_, sql.toUtf8().constData());
        const bool bien = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        if (!bien)
            falla(sql);
    }

    QStringList tablas() override
    {
        return textos(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public'"));
    }

    QStringList columnas(const QString &tabla) override
    {
        // The name is quoted as an identifier and then as a string, so the ::regclass cast keeps
        // its exact case; attnum > 0 leaves out system columns, and the list follows table order.
        return textos(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = %1::regclass AND attnum > 0 "
                                     "AND NOT attisdropped ORDER BY attnum")
                          .arg(Cadena(Nombre(tabla))));
    }

    QStringList llave(const QString &tabla) override
    {
        // One unique index is picked: the primary key if there is one, otherwise the one with the
        // lowest oid. A table with no unique index gets an empty key.
        const QStringList indice =
            textos(QStringLiteral("SELECT indexrelid FROM pg_index WHERE indrelid = %1::regclass AND indisunique "
                                  "ORDER BY indisprimary DESC, indexrelid LIMIT 1")
                       .arg(Cadena(Nombre(tabla))));
        if (indice.isEmpty())
            return {};
        // WITH ORDINALITY keeps the columns in the index's own order.
        return textos(QStringLiteral("SELECT a.attname FROM pg_index i, unnest(i.indkey::int2[]) WITH ORDINALITY AS k(n, o) "
                                     "JOIN pg_attribute a ON a.attnum = k.n WHERE i.indexrelid = %1 AND a.attrelid = i.indrelid "
                                     "ORDER BY k.o")
                          .arg(indice[0]));
    }

    QStringList padres(const QString &tabla) override
    {
        return textos(QStringLiteral("SELECT DISTINCT c.relname FROM pg_constraint f JOIN pg_class c ON c.oid = f.confrelid "
                                     "WHERE f.conrelid = %1::regclass AND f.contype = 'f'")
                          .arg(Cadena(Nombre(tabla))));
    }

    QByteArrayList vuelca(const QString &tabla, const QStringList &columnas) override
    {
        ordenCopia(QStringLiteral("COPY (SELECT %1 FROM %2) TO STDOUT").arg(Nombres(columnas).join(u','), Nombre(tabla)),
                   PGRES_COPY_OUT);
        QByteArrayList filas;
        char *linea = nullptr;
        int largo;
        // With async 0 the call blocks until a row arrives; it returns -1 at the end of the copy
        // and -2 on error, and both leave the loop so termina can check the final result.
        while ((largo = PQgetCopyData(cnn_, &linea, 0)) > 0) {
            filas << QByteArray(linea, largo - 1); // without its end of line
            PQfreemem(linea);
        }
        termina(QStringLiteral("COPY TO"));
        return filas;
    }

    void repone(const QString &tabla, const QStringList &columnas, const QByteArrayList &filas) override
    {
        ejecuta(QStringLiteral("BEGIN"));
        // Replica mode, for this transaction only, stops triggers, foreign key checks included, so
        // the table can be emptied and refilled while other tables reference its rows.
        ejecuta(QStringLiteral("SET LOCAL session_replication_role = replica"));
        ejecuta(QStringLiteral("DELETE FROM %1").arg(Nombre(tabla)));
        // Rows are joined with newlines plus a final one; no rows send no data at all.
        copia(tabla, columnas, filas.join('\n') + (filas.isEmpty() ? "" : "\n"));
        ejecuta(QStringLiteral("COMMIT"));
    }

    void techo(const QList<Escritura> &escrituras) override
    {
        // Every write shares one transaction, so nothing is committed before the final COMMIT.
        ejecuta(QStringLiteral("BEGIN"));
        for (const Escritura &e : escrituras) {
            const QString t = Nombre(e.tabla);
            const QString columnas = Nombres(e.columnas).join(u',');
            // When existentes is false, the whole file goes in by COPY with no matching against
            // rows already there.
            if (!e.existentes) {
                copia(e.tabla, e.columnas, Lee(e.archivo));
                continue;
            }
            if (e.llave.isEmpty()) {
                ejecuta(QStringLiteral("DELETE FROM %1").arg(t));
                copia(e.tabla, e.columnas, Lee(e.archivo));
                continue;
            }
            // The rows that exist, through a staging table and set statements.
            ejecuta(QStringLiteral("CREATE TEMP TABLE banco_s ON COMMIT DROP AS SELECT %1 FROM %2 WITH NO DATA").arg(columnas, t));
            copia(QStringLiteral("banco_s"), e.columnas, Lee(e.archivo));
            // Table rows whose key is absent from the file are removed only when the write lists
            // deleted rows.
            if (!e.borradas.isEmpty())
                ejecuta(QStringLiteral("DELETE FROM %1 d WHERE NOT EXISTS (SELECT 1 FROM banco_s s WHERE %2)")
                            .arg(t, Iguales(e.llave, QStringLiteral("s"), QStringLiteral("d"))));
            QStringList asignaciones;
            for (const QString &c : e.columnas)
                if (!e.llave.contains(c))
                    asignaciones << QStringLiteral("%1 = s.%1").arg(Nombre(c));
            if (!asignaciones.isEmpty())
                ejecuta(QStringLiteral("UPDATE %1 d SET %2 FROM banco_s s WHERE %3")
                            .arg(t, asignaciones.join(u','), Iguales(e.llave, QStringLiteral("d"), QStringLiteral("s"))));
            // Runs after the update and adds only the file rows whose key matches no table row.
            ejecuta(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM banco_s s WHERE NOT EXISTS (SELECT 1 FROM %1 d WHERE %3)")
                        .arg(t, columnas, Iguales(e.llave, QStringLiteral("d"), QStringLiteral("s"))));
            ejecuta(QStringLiteral("DROP TABLE banco_s"));
        }
        ejecuta(QStringLiteral("COMMIT"));
    }

    qsizetype ingenua(const QList<Escritura> &escrituras, qsizetype cuantas) override
    {
        qsizetype hechas = 0;
        for (const Escritura &e : escrituras) {
            QString conflicto;
            // For existing rows with a key, each INSERT becomes an upsert on that key, with DO
            // NOTHING when every column is part of the key.
            if (e.existentes && !e.llave.isEmpty()) {
                QStringList asignaciones;
                for (const QString &c : e.columnas)
                    if (!e.llave.contains(c))
                        asignaciones << QStringLiteral("%1 = excluded.%1").arg(Nombre(c));
                conflicto = QStringLiteral(" ON CONFLICT (%1) DO %2")
                                .arg(Nombres(e.llave).join(u','), asignaciones.isEmpty() ? QStringLiteral("NOTHING")
                                                                                          : u"UPDATE SET "_qs + asignaciones.join(u','));
            }
            // No BEGIN is sent, so each INSERT commits on its own. hechas counts across all
            // writes, so cuantas caps the total. Empty pieces, such as the one after a final
            // newline, are skipped without being counted.
            for (const QByteArray &fila : Lee(e.archivo).split('\n')) {
                if (hechas == cuantas)
                    return hechas;
                if (fila.isEmpty())
                    continue;
                QStringList valores;
                PorCampo(fila, [&](QByteArrayView campo) { valores << Literal(campo); });
                ejecuta(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                            .arg(Nombre(e.tabla), Nombres(e.columnas).join(u','), valores.join(u','), conflicto));
                ++hechas;
            }
        }
        return hechas;
    }

private:
    [[noreturn]] void falla(const QString &sql)
    {
        throw std::runtime_error(
            QStringLiteral("PostgreSQL: %1: %2").arg(sql, QString::fromUtf8(PQerrorMessage(cnn_))).toStdString());
    }

    QStringList textos(const QString &sql)
    {
        // Any status other than rows returned throws; the result is cleared first, and falla then
        // reads the connection's own error message.
        PGresult *r = PQexec(cnn_, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            PQclear(r);
            falla(sql);
        }
        QStringList salida;
        for (int i = 0; i < PQntuples(r); ++i)
            salida << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
        return salida;
    }

    void ordenCopia(const QString &sql, ExecStatusType esperado)
    {
        PGresult *r = PQexec(cnn_, sql.toUtf8().constData());
        const bool bien = PQresultStatus(r) == esperado;
        PQclear(r);
        if (!bien)
            falla(sql);
    }

    // The result that ends a COPY.
    void termina(const QString &que)
    {
        bool bien = true;
        // Every pending result is read before throwing, so the connection is left ready for the
        // next command.
        while (PGresult *r = PQgetResult(cnn_)) {
            bien = bien && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        if (!bien)
            falla(que);
    }

    void copia(const QString &tabla, const QStringList &columnas, const QByteArray &datos)
    {
        const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(Nombre(tabla), Nombres(columnas).join(u','));
        ordenCopia(sql, PGRES_COPY_IN);
        if (PQputCopyData(cnn_, datos.constData(), int(datos.size())) != 1 || PQputCopyEnd(cnn_, nullptr) != 1)
            falla(sql);
        termina(sql);
    }

    PGconn *cnn_ = nullptr;
};

} // namespace

std::unique_ptr<BaseNativa> AbrePostgres(const QString &base)
{
    return std::make_unique<NativaPostgres>(base);
}

void EjecutaPostgres(const QString &base, const QStringList &sentencias)
{
    // A connection of its own, closed when the function returns; with no BEGIN each statement runs
    // outside a transaction block, which DROP DATABASE and CREATE DATABASE require.
    NativaPostgres cnn(base);
    for (const QString &sql : sentencias)
        cnn.ejecuta(sql);
}

} // namespace kelvora::banco
