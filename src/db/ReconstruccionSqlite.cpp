#include "db/ReconstruccionSqlite.h"

#include "db/Conexion.h"
#include "db/LexicoSql.h"
#include "db/TraductorSql.h"

namespace kelvora {

namespace {

using T = Pieza::Tipo;

bool Mismo(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Citado(QString nombre)
{
    return u'"' + nombre.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

Error Rechazo(const QString &descripcion)
{
    return Error(numero::ComandoRechazado, descripcion, QStringLiteral("HY000"), 1,
                 QStringLiteral("SQLite"));
}

// The significant pieces of one element of a table definition.
Piezas PiezasDe(const QString &texto)
{
    Piezas significativas;
    for (const Pieza &p : Trocea(texto))
        if (!p.es(T::Espacio) && !p.es(T::Comentario))
            significativas << p;
    return significativas;
}

// The names inside the first parenthesis after position `desde`.
QStringList Columnas(const Piezas &p, qsizetype desde)
{
    QStringList nombres;
    qsizetype abre = desde;
    while (abre < p.size() && !p[abre].es(u"("))
        ++abre;
    const qsizetype cierra = abre < p.size() ? Cierre(p, abre) : -1;
    for (qsizetype i = abre + 1; i < cierra; ++i)
        if (p[i].es(T::Palabra) || p[i].es(T::Corchetes))
            if (!p[i].es(u"ASC") && !p[i].es(u"DESC"))
                nombres << p[i].nombre();
    return nombres;
}

bool EsRestriccion(const Piezas &p)
{
    return !p.isEmpty()
           && (p[0].es(u"CONSTRAINT") || p[0].es(u"PRIMARY") || p[0].es(u"FOREIGN")
               || p[0].es(u"UNIQUE") || p[0].es(u"CHECK"));
}

qsizetype Posicion(const Piezas &p, QStringView palabra)
{
    for (qsizetype i = 0; i < p.size(); ++i)
        if (p[i].es(palabra))
            return i;
    return -1;
}

// A CREATE TABLE text taken apart: the elements between its parentheses.
struct Definicion {
    QString nombre;
    QStringList elementos;
    QString cola; // what follows the closing parenthesis

    QString crea(const QString &nombreNuevo) const
    {
        return QStringLiteral("CREATE TABLE %1 (%2)%3")
            .arg(Citado(nombreNuevo), elementos.join(QStringLiteral(", ")), cola);
    }
};

Definicion LeeDefinicion(const QString &nombre, const QString &sql)
{
    const Piezas p = Trocea(sql);
    qsizetype abre = 0;
    while (abre < p.size() && !p[abre].es(u"("))
        ++abre;
    const qsizetype cierra = abre < p.size() ? Cierre(p, abre) : -1;
    if (cierra < 0)
        throw Rechazo(QStringLiteral("No se pudo leer la definición de la tabla %1.").arg(nombre));
    Definicion d{nombre, {}, Une(p.mid(cierra + 1))};
    for (const Piezas &elemento : Argumentos(p, abre, cierra))
        d.elementos << Une(elemento).trimmed();
    return d;
}

struct Tabla {
    QString nombre;
    QString sql;
};

QList<Tabla> Tablas(Conexion &cnn)
{
    QList<Tabla> tablas;
    for (Resultado r = cnn.consultaNativa(
             QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table'"));
         !r.eof(); r.mueveSiguiente())
        tablas << Tabla{r.campo(0).toString(), r.campo(1).toString()};
    return tablas;
}

// Columns of `tabla` that foreign keys of other tables point at.
QStringList ColumnasReferidas(const QList<Tabla> &tablas, const QString &tabla)
{
    QStringList columnas;
    for (const Tabla &otra : tablas) {
        if (Mismo(otra.nombre, tabla))
            continue;
        const Piezas p = PiezasDe(otra.sql);
        for (qsizetype i = 0; i + 1 < p.size(); ++i)
            if (p[i].es(u"REFERENCES") && Mismo(p[i + 1].nombre(), tabla))
                columnas << Columnas(p, i + 2);
    }
    return columnas;
}

// The key that keeps a column from being altered, if any: its own primary,
// unique or foreign key, or a foreign key of another table that points at it.
QString DependienteDeColumna(const QList<Tabla> &tablas, const Definicion &d, const QString &columna)
{
    for (const QString &elemento : d.elementos) {
        const Piezas p = PiezasDe(elemento);
        if (EsRestriccion(p)) {
            if (p[0].es(u"CHECK") || Posicion(p, u"CHECK") >= 0)
                continue;
            if (Columnas(p, 0).contains(columna, Qt::CaseInsensitive))
                return p[0].es(u"CONSTRAINT") ? p[1].nombre() : elemento;
        } else if (Mismo(p.value(0).nombre(), columna)
                   && (Posicion(p, u"PRIMARY") >= 0 || Posicion(p, u"REFERENCES") >= 0
                       || Posicion(p, u"UNIQUE") >= 0)) {
            return elemento;
        }
    }
    if (ColumnasReferidas(tablas, d.nombre).contains(columna, Qt::CaseInsensitive))
        return QStringLiteral("una llave foránea de otra tabla");
    return {};
}

qsizetype Restriccion(const Definicion &d, const QString &nombre)
{
    for (qsizetype i = 0; i < d.elementos.size(); ++i) {
        const Piezas p = PiezasDe(d.elementos[i]);
        if (p.size() > 1 && p[0].es(u"CONSTRAINT") && Mismo(p[1].nombre(), nombre))
            return i;
    }
    return -1;
}

bool TieneLlavePrimaria(const Definicion &d)
{
    for (const QString &elemento : d.elementos)
        if (Posicion(PiezasDe(elemento), u"PRIMARY") >= 0)
            return true;
    return false;
}

// The column definition with its new type and null-ness, and the checks of
// the new type in place of the old ones; a DEFAULT clause stays, as SQL
// Server keeps its defaults apart from the column.
QString NuevaColumna(const QString &elemento, const QString &definicion)
{
    const Piezas p = PiezasDe(elemento);
    QString columna = p[0].texto + u' ' + definicion;
    const qsizetype porDefecto = Posicion(p, u"DEFAULT");
    if (porDefecto >= 0 && porDefecto + 1 < p.size()) {
        qsizetype fin = porDefecto + 1;
        if (p[fin].es(u"("))
            fin = Cierre(p, fin);
        columna += QStringLiteral(" DEFAULT ") + Une(p.mid(porDefecto + 1, fin - porDefecto));
    }
    return ColumnaConVerificacionesSqlite(columna);
}

void AgregaRestriccion(const QList<Tabla> &tablas, Definicion &d, const QString &definicion)
{
    const Piezas p = PiezasDe(definicion);
    const QString nombre = p.value(1).nombre();
    if (Restriccion(d, nombre) >= 0)
        throw Rechazo(QStringLiteral("Ya existe un objeto llamado %1 en la base de datos.").arg(nombre));
    if (Posicion(p, u"PRIMARY") >= 0 && TieneLlavePrimaria(d))
        throw Rechazo(QStringLiteral("La tabla %1 ya tiene una llave primaria.").arg(d.nombre));
    const qsizetype referencia = Posicion(p, u"REFERENCES");
    if (referencia >= 0) {
        const QString referida = p.value(referencia + 1).nombre();
        const bool existe = std::any_of(tablas.begin(), tablas.end(),
                                        [&](const Tabla &x) { return Mismo(x.nombre, referida); });
        if (!existe)
            throw Rechazo(QStringLiteral("La llave foránea %1 hace referencia a la tabla %2, que no existe.")
                              .arg(nombre, referida));
    }
    d.elementos << definicion;
}

// Applies the change to the definition; returns false when there is nothing
// to rebuild.
bool Cambia(const QList<Tabla> &tablas, Definicion &d, const Traduccion &t)
{
    using F = Traduccion::Forma;
    switch (t.forma) {
    case F::AlteraColumna: {
        for (QString &elemento : d.elementos) {
            const Piezas p = PiezasDe(elemento);
            if (EsRestriccion(p) || !Mismo(p.value(0).nombre(), t.nombre))
                continue;
            const QString dependiente = DependienteDeColumna(tablas, d, t.nombre);
            if (!dependiente.isEmpty())
                throw Rechazo(QStringLiteral("ALTER TABLE ALTER COLUMN %1 falló: %2 depende de la columna.")
                                  .arg(t.nombre, dependiente));
            elemento = NuevaColumna(elemento, t.definicion);
            return true;
        }
        throw Rechazo(QStringLiteral("No existe la columna %1 en la tabla %2.").arg(t.nombre, d.nombre));
    }
    case F::AgregaRestriccion:
        // SQL Server adds several constraints after one ADD.
        for (const QString &definicion : PartesPorComas(t.definicion))
            AgregaRestriccion(tablas, d, definicion);
        return true;
    case F::QuitaRestriccion: {
        const qsizetype i = Restriccion(d, t.nombre);
        if (i < 0)
            throw Rechazo(QStringLiteral("%1 no es una restricción de la tabla %2.").arg(t.nombre, d.nombre));
        const Piezas p = PiezasDe(d.elementos[i]);
        if (Posicion(p, u"PRIMARY") >= 0 || Posicion(p, u"UNIQUE") >= 0) {
            const QStringList llave = Columnas(p, 0);
            for (const QString &referida : ColumnasReferidas(tablas, d.nombre))
                if (llave.contains(referida, Qt::CaseInsensitive))
                    throw Rechazo(QStringLiteral("Una llave foránea hace referencia a la restricción %1.")
                                      .arg(t.nombre));
        }
        d.elementos.removeAt(i);
        return true;
    }
    case F::VerificaRestriccion:
        if (Restriccion(d, t.nombre) < 0)
            throw Rechazo(QStringLiteral("%1 no es una restricción de la tabla %2.").arg(t.nombre, d.nombre));
        return false;
    case F::Texto:
        break;
    }
    return false;
}

// A step of the rebuild that failed. A refusal because of the rows (a
// check, a key, a value that does not convert) stays as it is: the schema
// statement is refused as SQL Server refuses it. Any other failure is the
// rebuild's own and must never pass for a missing object or a rejected
// statement, which the migrations tolerate: the table would silently keep
// its old definition.
[[noreturn]] void FallaDelPaso(const Error &e, const QString &tabla)
{
    const qint32 n = e.numero();
    if (n != numero::ObjetoInexistente && n != numero::ComandoRechazado && n != numero::NoEspecificado)
        throw e;
    throw Error(numero::FallaDeLaBase,
                QStringLiteral("No se pudo reconstruir la tabla %1: %2").arg(tabla, e.descripcion()), e.sqlstate(),
                e.nativo(), e.motor());
}

void Reconstruye(Conexion &cnn, const Definicion &d, bool revisaLlavesForaneas)
{
    const QString temporal = QStringLiteral("k__reconstruye");
    QStringList objetos;
    for (Resultado r = cnn.consultaNativa(
             QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE "
                            "AND type IN ('index', 'trigger') AND sql IS NOT NULL"),
             {d.nombre});
         !r.eof(); r.mueveSiguiente())
        objetos << r.campo(0).toString();

    // The rename in its legacy form leaves views and triggers of other tables
    // as they are written: between the drop and the rename they name a table
    // that does not exist, which the current form refuses ("error in view").
    // Once renamed, the new table has the name they use.
    const bool legado = cnn.consultaNativa(QStringLiteral("PRAGMA legacy_alter_table")).campo(0).toInt() == 1;
    try {
        cnn.ejecutaNativo(d.crea(temporal));
        cnn.ejecutaNativo(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(Citado(temporal), Citado(d.nombre)));
        cnn.ejecutaNativo(QStringLiteral("DROP TABLE %1").arg(Citado(d.nombre)));
        if (!legado)
            cnn.ejecutaNativo(QStringLiteral("PRAGMA legacy_alter_table = ON"));
        try {
            cnn.ejecutaNativo(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Citado(temporal), Citado(d.nombre)));
        } catch (...) {
            if (!legado)
                cnn.ejecutaNativo(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
            throw;
        }
        if (!legado)
            cnn.ejecutaNativo(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        for (const QString &sql : objetos)
            cnn.ejecutaNativo(sql);
    } catch (const Error &e) {
        FallaDelPaso(e, d.nombre);
    }
    if (revisaLlavesForaneas
        && !cnn.consultaNativa(QStringLiteral("PRAGMA foreign_key_check(%1)").arg(Citado(d.nombre))).eof())
        throw Rechazo(QStringLiteral("ALTER TABLE: las filas de %1 no cumplen la llave foránea.").arg(d.nombre));
}

} // namespace

qint64 ReconstruyeTablaSqlite(Conexion &cnn, const Traduccion &t)
{
    const QList<Tabla> tablas = Tablas(cnn);
    const auto tabla = std::find_if(tablas.begin(), tablas.end(),
                                    [&](const Tabla &x) { return Mismo(x.nombre, t.tabla); });
    if (tabla == tablas.end())
        throw Error(numero::ObjetoInexistente, QStringLiteral("no such table: %1").arg(t.tabla),
                    QStringLiteral("HY000"), 1, QStringLiteral("SQLite"));
    Definicion d = LeeDefinicion(tabla->nombre, tabla->sql);
    if (!Cambia(tablas, d, t))
        return 0;
    for (QString &elemento : d.elementos)
        elemento = ColumnaConVerificacionVigenteSqlite(elemento);

    // Foreign keys are switched off around the rebuild, as SQLite's procedure
    // asks; that is only possible outside a transaction.
    const bool propia = !cnn.enTransaccion();
    const bool llaves = propia
                        && cnn.consultaNativa(QStringLiteral("PRAGMA foreign_keys")).campo(0).toInt() == 1;
    if (llaves)
        cnn.ejecutaNativo(QStringLiteral("PRAGMA foreign_keys = OFF"));
    if (propia)
        cnn.iniciaTransaccion();
    try {
        Reconstruye(cnn, d, t.forma == Traduccion::Forma::AgregaRestriccion);
        if (propia)
            cnn.confirma();
    } catch (...) {
        if (propia)
            cnn.deshace();
        if (llaves)
            cnn.ejecutaNativo(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    if (llaves)
        cnn.ejecutaNativo(QStringLiteral("PRAGMA foreign_keys = ON"));
    return 0;
}

} // namespace kelvora
