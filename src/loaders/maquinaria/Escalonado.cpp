#include "loaders/maquinaria/Escalonado.h"

#include "comun/Contexto.h"
#include "db/Conversiones.h"
#include "db/LexicoSql.h"
#include "db/TraductorSql.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kelvora {

namespace {

// The lines of a batch on the staged path: one round trip per statement,
// whatever the batch holds, so the batch is as large as a replay after a
// refusal allows.
constexpr int kLineasEscalonadas = 1000;
// Values per INSERT into the staging table.
constexpr int kValoresPorInsercion = 4000;
const QString kAlias = QStringLiteral("kelvora_s");
const QString kPuntoDelEnvio = QStringLiteral("kelvora_envio");

// A column of the member's table as the staged statements need it.
struct ColumnaTabla {
    QString nombre;
    QString tipo; // the type its bound values are read as (PostgreSQL)
    bool texto;   // values compared as texts, exactly
    bool entero;  // a whole-number column: an integer, or a decimal without a fraction
    int ancho;    // the most characters it takes; 0 when not limited
};

// A condition "column = marker AND ...": each marker's column by its
// ordinal in the statement.
using Pares = QList<std::pair<QString, int>>;

// Index of the first top-level piece equal to `palabra` from `desde` on;
// -1 when there is none.
qsizetype Busca(const Piezas &p, QStringView palabra, qsizetype desde = 0)
{
    int nivel = 0;
    for (qsizetype i = desde; i < p.size(); ++i) {
        if (nivel == 0 && p[i].es(palabra))
            return i;
        nivel += p[i].es(u"(") ? 1 : p[i].es(u")") ? -1 : 0;
    }
    return -1;
}

// The ordinal of each ? marker by piece (-1 elsewhere).
QList<int> Ordinales(const Piezas &p)
{
    QList<int> ordinales(p.size(), -1);
    int n = 0;
    for (qsizetype i = 0; i < p.size(); ++i)
        if (p[i].es(u"?"))
            ordinales[i] = n++;
    return ordinales;
}

bool EsNombre(const Pieza &pieza)
{
    return pieza.es(Pieza::Tipo::Palabra) || pieza.es(Pieza::Tipo::Corchetes);
}

// The pairs of a condition made only of "column = ?" joined by AND.
std::optional<Pares> Condicion(const Piezas &p, const QList<int> &ordinales, qsizetype desde)
{
    Pares pares;
    for (qsizetype i = desde;; i += 4) {
        if (i + 2 >= p.size() || !p[i + 1].es(u"="))
            return std::nullopt;
        if (EsNombre(p[i]) && p[i + 2].es(u"?"))
            pares << std::pair(p[i].nombre().toLower(), ordinales[i + 2]);
        else if (p[i].es(u"?") && EsNombre(p[i + 2]))
            pares << std::pair(p[i + 2].nombre().toLower(), ordinales[i]);
        else
            return std::nullopt;
        if (i + 3 == p.size())
            return pares;
        if (!p[i + 3].es(u"AND"))
            return std::nullopt;
    }
}

// An expression of a SET or VALUES list: one marker alone, or none.
// Returns the marker's ordinal, -1 for none, nullopt otherwise.
std::optional<int> MarcaSola(const Piezas &expresion, const QList<int> &ordinales, qsizetype desde)
{
    int marcas = 0;
    for (const Pieza &pieza : expresion)
        marcas += pieza.es(u"?") ? 1 : 0;
    if (marcas == 0)
        return -1;
    if (expresion.size() == 1 && marcas == 1)
        return ordinales[desde];
    return std::nullopt;
}

// The pieces from `desde` to `hasta` as one text, each marker replaced by
// `marca` of its ordinal, a blank between pieces except inside parentheses
// and before commas.
QString Junta(const Piezas &p, qsizetype desde, qsizetype hasta, const std::function<QString(int)> &marca,
              const QList<int> &ordinales)
{
    QString texto;
    for (qsizetype i = desde; i < hasta; ++i) {
        if (i > desde && !p[i].es(u",") && !p[i].es(u")") && !p[i - 1].es(u"("))
            texto += u' ';
        texto += ordinales[i] >= 0 ? marca(ordinales[i]) : p[i].texto;
    }
    return texto;
}

bool MismoValor(const QVariant &a, const QVariant &b)
{
    return a.typeId() == b.typeId() && a.isNull() == b.isNull() && a == b;
}

// A whole number bound once as an integer and once as a number with
// decimals that has none (a decimal column converts it so): one value for a
// whole-number column.
bool MismoEntero(const QVariant &a, const QVariant &b)
{
    const auto entero = [](const QVariant &v) -> std::optional<qint64> {
        if (v.isNull())
            return std::nullopt;
        if (v.typeId() == QMetaType::LongLong)
            return v.toLongLong();
        const double d = v.toDouble();
        if (v.typeId() != QMetaType::Double || std::trunc(d) != d || std::abs(d) > 9007199254740992.0)
            return std::nullopt;
        return qint64(d);
    };
    const std::optional<qint64> x = entero(a);
    return x && x == entero(b);
}

// The staged rows as one PostgreSQL array literal per column, each element
// the text that the driver sends for the value bound alone: NULL, the digits
// of a whole number, a text as it is. None when a value is of another kind
// (a number with decimals, a date: the driver writes those its own way) or
// a text holds a NUL, which the driver would cut the whole array at.
std::optional<QVariantList> PorColumnas(const std::vector<QVariantList> &filas, int columnas)
{
    std::vector<QString> arreglos(std::size_t(columnas), u"{"_qs);
    for (const QVariantList &fila : filas)
        for (int c = 0; c < columnas; ++c) {
            QString &arreglo = arreglos[std::size_t(c)];
            if (arreglo.size() > 1)
                arreglo += u',';
            const QVariant &valor = fila[c];
            if (valor.isNull()) {
                arreglo += u"NULL"_qs;
                continue;
            }
            if (valor.typeId() == QMetaType::LongLong) {
                arreglo += QString::number(valor.toLongLong());
                continue;
            }
            if (valor.typeId() != QMetaType::QString)
                return std::nullopt;
            const QString texto = valor.toString();
            if (texto.contains(QChar(0)))
                return std::nullopt;
            arreglo += u'"';
            for (const QChar letra : texto) {
                if (letra == u'"' || letra == u'\\')
                    arreglo += u'\\';
                arreglo += letra;
            }
            arreglo += u'"';
        }
    QVariantList valores;
    for (QString &arreglo : arreglos)
        valores << arreglo + u'}';
    return valores;
}

// What the set statements need to know of the member's table, read from the
// engine's own catalogue in one statement.
struct Catalogo {
    QList<ColumnaTabla> columnas; // in the table's order
    // A row that refers to another row of its own table: line by line an
    // earlier line's row must already be there, while one set statement
    // checks the reference only at its end.
    bool seReferencia = false;
    // A trigger or a rule sees the rows written one line after another, in
    // the order of the file; the set statements write all updates, then all
    // inserts.
    bool disparadores = false;
    QList<QSet<QString>> indicesUnicos; // the columns of each unique index
};

Catalogo LeeCatalogo(Conexion &cnn, const Pieza &tabla, bool postgres)
{
    const auto literal = [](const QString &texto) { return u'\'' + QString(texto).replace(u'\'', u"''"_qs) + u'\''; };
    // By row: what it tells (c a column, r a reference to the table itself,
    // d a trigger or rule, u a column of a unique index), a name, a type,
    // its modifier and its type's own name, an order.
    const QString sql =
        postgres
            // The type by its qualified name, which carries no width:
            // "character" alone would mean character(1) and cut the value.
            ? QStringLiteral(
                  "WITH t AS (SELECT to_regclass(%1) AS oid) "
                  "SELECT 'c', a.attname::text, quote_ident(n.nspname) || '.' || quote_ident(y.typname), a.atttypmod, "
                  "y.typname::text, a.attnum::bigint FROM t JOIN pg_attribute a ON a.attrelid = t.oid JOIN pg_type y "
                  "ON y.oid = a.atttypid JOIN pg_namespace n ON n.oid = y.typnamespace WHERE a.attnum > 0 AND NOT "
                  "a.attisdropped "
                  "UNION ALL SELECT 'r', NULL, NULL, NULL, NULL, NULL FROM t JOIN pg_constraint c ON c.conrelid = "
                  "t.oid WHERE c.contype = 'f' AND c.confrelid = c.conrelid "
                  "UNION ALL SELECT 'd', NULL, NULL, NULL, NULL, NULL FROM t JOIN pg_trigger g ON g.tgrelid = t.oid "
                  "WHERE NOT g.tgisinternal "
                  "UNION ALL SELECT 'd', NULL, NULL, NULL, NULL, NULL FROM t JOIN pg_rewrite w ON w.ev_class = t.oid "
                  "WHERE w.rulename <> '_RETURN' "
                  "UNION ALL SELECT 'u', a.attname::text, i.indexrelid::regclass::text, NULL, NULL, NULL FROM t JOIN "
                  "pg_index i ON i.indrelid = t.oid JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY "
                  "(i.indkey) WHERE i.indisunique "
                  "ORDER BY 1, 6")
                  .arg(literal(tabla.texto))
            : QStringLiteral(
                  "SELECT 'c', name, type, NULL, NULL, cid FROM pragma_table_info(%1) "
                  "UNION ALL SELECT 'r', NULL, NULL, NULL, NULL, NULL FROM pragma_foreign_key_list(%1) WHERE \"table\" "
                  "= %2 COLLATE NOCASE "
                  "UNION ALL SELECT 'd', NULL, NULL, NULL, NULL, NULL FROM sqlite_master WHERE type = 'trigger' AND "
                  "tbl_name = %1 COLLATE NOCASE "
                  "UNION ALL SELECT 'u', x.name, i.name, NULL, NULL, NULL FROM pragma_index_list(%1) AS i JOIN "
                  "pragma_index_info(i.name) AS x WHERE i.\"unique\" = 1 "
                  "ORDER BY 1, 6")
                  .arg(literal(tabla.texto), literal(tabla.nombre()));
    static const QRegularExpression ancho(QStringLiteral(R"(CHAR\s*\(\s*(\d+)\s*\))"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sinFraccion(QStringLiteral(R"(^(NUMERIC|DECIMAL)\s*\(\s*\d+\s*,\s*0\s*\)$)"));
    Catalogo catalogo;
    QHash<QString, qsizetype> indices; // unique index → its place in the list
    for (Resultado r = cnn.consultaNativa(sql); !r.eof(); r.mueveSiguiente()) {
        const QString que = r.campo(0).toString();
        if (que == u"r")
            catalogo.seReferencia = true;
        else if (que == u"d")
            catalogo.disparadores = true;
        else if (que == u"u") {
            const QString indice = r.campo(2).toString();
            if (!indices.contains(indice)) {
                indices.insert(indice, catalogo.indicesUnicos.size());
                catalogo.indicesUnicos.append(QSet<QString>());
            }
            catalogo.indicesUnicos[indices.value(indice)] << r.campo(1).toString().toLower();
        } else if (postgres) {
            const QString tipo = r.campo(4).toString();
            const int modificador = r.campo(3).toInt();
            // numeric(p, s) keeps ((p << 16) | s) + 4.
            const bool sinFraccion = tipo == u"numeric" && modificador >= 4 && ((modificador - 4) & 0xffff) == 0;
            catalogo.columnas << ColumnaTabla{r.campo(1).toString().toLower(), r.campo(2).toString(),
                                              tipo == u"varchar" || tipo == u"text",
                                              tipo == u"int2" || tipo == u"int4" || tipo == u"int8" || sinFraccion,
                                              tipo == u"varchar" && modificador > 4 ? modificador - 4 : 0};
        } else {
            const QString tipo = r.campo(2).toString().toUpper();
            const bool texto = !tipo.contains(u"INT"_qs)
                               && (tipo.contains(u"CHAR"_qs) || tipo.contains(u"CLOB"_qs) || tipo.contains(u"TEXT"_qs));
            const QRegularExpressionMatch m = ancho.match(tipo);
            catalogo.columnas << ColumnaTabla{r.campo(1).toString().toLower(), tipo, texto,
                                              tipo.contains(u"INT"_qs) || sinFraccion.match(tipo).hasMatch(),
                                              m.hasMatch() ? m.captured(1).toInt() : 0};
        }
    }
    return catalogo;
}

} // namespace

// One ? marker of one statement: its staging column and the width of the
// column it is written to or compared with.
struct Escalonado::Marcador {
    int grupo = 0;
    int ancho = 0;
    bool fecha = false;  // a date the program converts before binding it (SQLite)
    bool entero = false; // written to or compared with a whole-number column
};

struct Escalonado::Derivacion {
    std::vector<std::vector<Marcador>> marcadores; // by statement, by ordinal
    QStringList grupos;                             // the marker name of each staging column
    QList<bool> claveEntera;                        // by marker of the lookup: compared with an integer column
    QStringList sentencias;                         // the set statements, in order
    QString crea;                                   // the staging table
    int filasPorInsercion = 1;
    QHash<int, QString> inserciones;                // INSERT into the staging table by rows
    QString porColumnas; // PostgreSQL: INSERT into the staging table with one array per column
    // The set statements for the staged lines between two line numbers, to
    // find the line that the engine refuses.
    QStringList sondeos;
};

std::unique_ptr<Escalonado> Escalonado::Para(Contexto &ctx, Cargador &cargador, const MiembroSentencias &m)
{
    if (m.ademas)
        return nullptr;
    QStringList textos{m.prueba, m.inserta};
    if (m.estilo != Estilo::InsertaSiFalta)
        textos << m.actualiza;
    return Para(ctx, cargador, m.archivo, m.estilo,
                [&cargador, textos, adapta = m.adapta](const Valores &valores, std::vector<Cargador::Enlace> &enlaces) {
                    for (const QString &texto : textos)
                        enlaces.push_back(cargador.enlace(texto, valores, adapta));
                });
}

std::unique_ptr<Escalonado> Escalonado::Para(Contexto &ctx, Cargador &cargador, const QString &archivo, Estilo estilo,
                                             Enlaces enlaces)
{
    const Motor motor = ctx.cnnBD->motor();
    const bool prueba = estilo == Estilo::InsertaSiFalta || estilo == Estilo::InsertaOActualiza
                        || estilo == Estilo::InsertaYActualiza;
    if (!prueba || cargador.tieneReglas() || ctx.blnEsAccess || (motor != Motor::SQLite && motor != Motor::PostgreSQL))
        return nullptr;
    auto escalonado =
        std::unique_ptr<Escalonado>(new Escalonado(ctx, cargador, archivo, estilo, std::move(enlaces)));
    cargador.fijaEscalon(escalonado.get(), kLineasEscalonadas);
    return escalonado;
}

Escalonado::Escalonado(Contexto &ctx, Cargador &cargador, const QString &archivo, Estilo estilo, Enlaces enlaces)
    : ctx_(ctx), cargador_(cargador), archivo_(archivo), estilo_(estilo), enlaces_(std::move(enlaces))
{
}

Escalonado::~Escalonado()
{
    cargador_.fijaEscalon(nullptr, 0);
}

bool Escalonado::deriva(const std::vector<Cargador::Enlace> &enlaces)
{
    const Motor motor = ctx_.cnnBD->motor();
    const bool postgres = motor == Motor::PostgreSQL;
    std::vector<Piezas> piezas;
    std::vector<QList<int>> ordinales;
    std::vector<QList<int>> fechas;
    for (const Cargador::Enlace &enlace : enlaces) {
        const Traduccion t = TraduceSql(enlace.sql, motor);
        if (t.forma != Traduccion::Forma::Texto || t.esDefinicion)
            return false;
        piezas.push_back(SinEspacios(Trocea(t.texto)));
        ordinales.push_back(Ordinales(piezas.back()));
        fechas.push_back(t.fechasEnlazadas);
        if (std::count_if(piezas.back().cbegin(), piezas.back().cend(), [](const Pieza &p) { return p.es(u"?"); })
            != enlace.nombres.size())
            return false;
    }

    // The lookup: SELECT ... FROM table WHERE column = ? AND ...
    const Piezas &prueba = piezas[0];
    const qsizetype desde = Busca(prueba, u"FROM");
    if (!prueba.value(0).es(u"SELECT") || desde < 0 || desde + 2 >= prueba.size() || !EsNombre(prueba[desde + 1])
        || !prueba[desde + 2].es(u"WHERE"))
        return false;
    const Pieza tabla = prueba[desde + 1];
    const std::optional<Pares> clave = Condicion(prueba, ordinales[0], desde + 3);
    if (!clave)
        return false;
    // Comparing ordinals through ? is fine within the lookup: the markers
    // between FROM and WHERE are none.
    if (std::count_if(prueba.cbegin(), prueba.cbegin() + desde + 3, [](const Pieza &p) { return p.es(u"?"); }) != 0)
        return false;

    // What the set statements need to know of the table.
    const Catalogo catalogo = LeeCatalogo(*ctx_.cnnBD, tabla, postgres);
    const QList<ColumnaTabla> &columnas = catalogo.columnas;
    if (columnas.isEmpty() || catalogo.seReferencia || catalogo.disparadores)
        return false;
    // Every other unique index holds the whole key: rows of different keys
    // never meet there, so neither does the order in which the set
    // statements write them matter.
    QSet<QString> columnasClave;
    for (const auto &[nombre, ordinal] : *clave)
        columnasClave << nombre;
    for (const QSet<QString> &indice : catalogo.indicesUnicos)
        if (!indice.contains(columnasClave))
            return false;
    const auto columna = [&](const QString &nombre) -> const ColumnaTabla * {
        for (const ColumnaTabla &c : columnas)
            if (c.nombre == nombre)
                return &c;
        return nullptr;
    };

    // Every marker's column, by statement and ordinal; its staging column by
    // the marker's name.
    auto d = std::make_unique<Derivacion>();
    std::vector<std::vector<const ColumnaTabla *>> contexto(enlaces.size());
    for (std::size_t s = 0; s < enlaces.size(); ++s) {
        contexto[s].assign(std::size_t(enlaces[s].nombres.size()), nullptr);
        d->marcadores.emplace_back(std::size_t(enlaces[s].nombres.size()));
        for (qsizetype k = 0; k < enlaces[s].nombres.size(); ++k) {
            qsizetype grupo = d->grupos.indexOf(enlaces[s].nombres[k]);
            if (grupo < 0) {
                grupo = d->grupos.size();
                d->grupos << enlaces[s].nombres[k];
            }
            d->marcadores[s][std::size_t(k)].grupo = int(grupo);
            d->marcadores[s][std::size_t(k)].fecha = fechas[s].contains(int(k));
        }
    }
    // One staging table per width, kept for the connection: the members that
    // follow reuse it (and its prepared statements) instead of making and
    // dropping a table each. A batch leaves it empty.
    tabla_ = QStringLiteral("kelvora_escalon_%1").arg(d->grupos.size());
    const auto fija = [&](std::size_t s, int ordinal, const QString &nombre) {
        const ColumnaTabla *c = columna(nombre);
        if (!c)
            return false;
        contexto[s][std::size_t(ordinal)] = c;
        d->marcadores[s][std::size_t(ordinal)].ancho = c->ancho;
        d->marcadores[s][std::size_t(ordinal)].entero = c->entero;
        return true;
    };
    // The key is compared as a text or as an integer: a key repeated in the
    // batch is one the program can see.
    for (const auto &[nombre, ordinal] : *clave)
        if (!fija(0, ordinal, nombre) || !(contexto[0][std::size_t(ordinal)]->texto
                                           || contexto[0][std::size_t(ordinal)]->entero))
            return false;
    d->claveEntera.resize(enlaces[0].nombres.size());
    for (const auto &[nombre, ordinal] : *clave)
        d->claveEntera[ordinal] = contexto[0][std::size_t(ordinal)]->entero;
    const auto nombreDe = [&](std::size_t s, int ordinal) { return enlaces[s].nombres[ordinal]; };
    QHash<QString, QString> marcaDeClave; // key column → its marker's name
    for (const auto &[nombre, ordinal] : *clave)
        marcaDeClave.insert(nombre, nombreDe(0, ordinal));

    // The staged value of a marker, read as the engine reads the bound one.
    const auto expresion = [&](std::size_t s) {
        return [&, s](int ordinal) {
            const QString columnaEscalon =
                QStringLiteral("%1.kelvora_c%2").arg(kAlias).arg(d->marcadores[s][std::size_t(ordinal)].grupo);
            return postgres ? QStringLiteral("CAST(%1 AS %2)").arg(columnaEscalon, contexto[s][std::size_t(ordinal)]->tipo)
                            : u'+' + columnaEscalon;
        };
    };
    const QString condicion = Junta(prueba, desde + 3, prueba.size(), expresion(0), ordinales[0]);
    const auto mismaTabla = [&](const Pieza &pieza) {
        return EsNombre(pieza) && pieza.nombre().compare(tabla.nombre(), Qt::CaseInsensitive) == 0;
    };

    // The insert: INSERT INTO table [(columns)] VALUES (values), each value a
    // marker alone or without markers.
    const Piezas &ins = piezas[1];
    if (!ins.value(0).es(u"INSERT") || !ins.value(1).es(u"INTO") || ins.size() < 3 || !mismaTabla(ins[2]))
        return false;
    qsizetype i = 3;
    QStringList destinos;
    QString listaColumnas;
    if (ins.value(i).es(u"(")) {
        const qsizetype cierra = Cierre(ins, i);
        if (cierra < 0)
            return false;
        for (const Piezas &c : Argumentos(ins, i, cierra)) {
            if (c.size() != 1 || !EsNombre(c[0]))
                return false;
            destinos << c[0].nombre().toLower();
        }
        listaColumnas = u' ' + Junta(ins, i, cierra + 1, expresion(1), ordinales[1]);
        i = cierra + 1;
    } else {
        for (const ColumnaTabla &c : columnas)
            destinos << c.nombre;
    }
    if (!ins.value(i).es(u"VALUES") || !ins.value(i + 1).es(u"(") || Cierre(ins, i + 1) != ins.size() - 1)
        return false;
    const QList<Piezas> valores = Argumentos(ins, i + 1, ins.size() - 1);
    if (valores.size() != destinos.size())
        return false;
    // Every key column takes the line's own key: a row inserted for one line
    // is found by no other line's lookup.
    QStringList selecciones;
    QSet<QString> clavesInsertadas;
    qsizetype pos = i + 2;
    for (qsizetype k = 0; k < valores.size(); ++k) {
        const std::optional<int> marca = MarcaSola(valores[k], ordinales[1], pos);
        if (!marca || (*marca >= 0 && !fija(1, *marca, destinos[k])))
            return false;
        if (marcaDeClave.contains(destinos[k])) {
            if (*marca < 0 || nombreDe(1, *marca) != marcaDeClave.value(destinos[k]))
                return false;
            clavesInsertadas << destinos[k];
        }
        selecciones << Junta(ins, pos, pos + valores[k].size(), expresion(1), ordinales[1]);
        pos += valores[k].size() + 1;
    }
    if (clavesInsertadas != columnasClave)
        return false;
    const QString entreLineas = QStringLiteral(" AND %1.kelvora_linea BETWEEN ? AND ?").arg(kAlias);
    const auto inserta = [&](const QString &ademas) {
        return QStringLiteral("INSERT INTO %1%2 SELECT %3 FROM %4 AS %5 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE "
                              "%6)%7 ORDER BY %5.kelvora_linea")
            .arg(tabla.texto, listaColumnas, selecciones.join(u", "_qs), tabla_, kAlias, condicion, ademas);
    };

    // The update: UPDATE table SET column = value, ... WHERE the lookup's own
    // condition. A key column is only set to its own key.
    QString actualiza;
    if (enlaces.size() > 2) {
        const Piezas &upd = piezas[2];
        if (!upd.value(0).es(u"UPDATE") || upd.size() < 3 || !mismaTabla(upd[1]) || !upd.value(2).es(u"SET"))
            return false;
        const qsizetype donde = Busca(upd, u"WHERE", 3);
        if (donde < 0)
            return false;
        qsizetype inicio = 3;
        int nivel = 0;
        for (qsizetype j = 3; j <= donde; ++j) {
            if (j < donde && !(nivel == 0 && upd[j].es(u","))) {
                nivel += upd[j].es(u"(") ? 1 : upd[j].es(u")") ? -1 : 0;
                continue;
            }
            if (j - inicio < 3 || !EsNombre(upd[inicio]) || !upd[inicio + 1].es(u"="))
                return false;
            const QString destino = upd[inicio].nombre().toLower();
            const std::optional<int> marca = MarcaSola(upd.mid(inicio + 2, j - inicio - 2), ordinales[2], inicio + 2);
            if (!marca || (*marca >= 0 && !fija(2, *marca, destino)))
                return false;
            if (marcaDeClave.contains(destino) && (*marca < 0 || nombreDe(2, *marca) != marcaDeClave.value(destino)))
                return false;
            inicio = j + 1;
        }
        const std::optional<Pares> donde2 = Condicion(upd, ordinales[2], donde + 1);
        if (!donde2)
            return false;
        QSet<QString> pares, paresClave;
        for (const auto &[nombre, ordinal] : *donde2) {
            if (!fija(2, ordinal, nombre))
                return false;
            pares << nombre + u'\x1f' + nombreDe(2, ordinal);
        }
        for (const auto &[nombre, ordinal] : *clave)
            paresClave << nombre + u'\x1f' + nombreDe(0, ordinal);
        if (pares != paresClave || donde2->size() != clave->size())
            return false;
        actualiza = Junta(upd, 0, donde, expresion(2), ordinales[2]) + QStringLiteral(" FROM %1 AS %2 ").arg(tabla_, kAlias)
                    + Junta(upd, donde, upd.size(), expresion(2), ordinales[2]);
    }
    for (const auto &marcas : contexto)
        if (std::find(marcas.cbegin(), marcas.cend(), nullptr) != marcas.cend())
            return false;

    if (enlaces.size() == 2)
        estilo_ = Estilo::InsertaSiFalta;
    switch (estilo_) {
    case Estilo::InsertaOActualiza:
        d->sentencias = {actualiza, inserta({})};
        d->sondeos = {actualiza + entreLineas, inserta(entreLineas)};
        break;
    case Estilo::InsertaYActualiza:
        d->sentencias = {inserta({}), actualiza};
        d->sondeos = {inserta(entreLineas), actualiza + entreLineas};
        break;
    default:
        d->sentencias = {inserta({})};
        d->sondeos = {inserta(entreLineas)};
    }
    QStringList definiciones{postgres ? u"kelvora_linea bigint"_qs : u"kelvora_linea"_qs};
    for (qsizetype g = 0; g < d->grupos.size(); ++g)
        definiciones << QStringLiteral("kelvora_c%1%2").arg(g).arg(postgres ? u" text"_qs : QString());
    d->crea = QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(tabla_, definiciones.join(u", "_qs));
    d->filasPorInsercion = std::max<int>(1, kValoresPorInsercion / int(d->grupos.size() + 1));
    if (postgres) {
        QStringList arreglos{u"CAST(? AS bigint[])"_qs};
        for (qsizetype g = 0; g < d->grupos.size(); ++g)
            arreglos << u"CAST(? AS text[])"_qs;
        d->porColumnas =
            QStringLiteral("INSERT INTO %1 SELECT * FROM unnest(%2)").arg(tabla_, arreglos.join(u", "_qs));
    }
    d_ = std::move(d);
    return true;
}

bool Escalonado::acepta(qint64 numero, const Valores &valores)
{
    if (estado_ == Estado::Imposible)
        return false;
    std::vector<Cargador::Enlace> enlaces;
    try {
        enlaces_(valores, enlaces);
    } catch (const Error &) {
        // Its own steps refuse the line: it runs line by line (with what
        // its statements would bind, as far as they could be built).
        return aparte(enlaces);
    }
    // The line the engine refused in the batch sent before: the batch fails
    // at it, as at a line whose statements fail, so that the lines before it
    // are sent and it runs alone.
    if (apartada_ && apartada_->first == numero) {
        const qint32 error = apartada_->second;
        apartada_.reset();
        throw Error(error, QStringLiteral("El motor rechazó la línea %1 del envío escalonado").arg(numero));
    }
    if (estado_ == Estado::PorDerivar) {
        estado_ = deriva(enlaces) ? Estado::Listo : Estado::Imposible;
        if (estado_ == Estado::Imposible) {
            // Nothing was staged yet: the batch goes on as one without it.
            cargador_.fijaEscalon(nullptr, 0);
            ctx_.anota(QStringLiteral("lote: \"%1\" se escribe línea a línea (sus sentencias no admiten el envío "
                                      "escalonado)")
                           .arg(archivo_));
            return false;
        }
        for (const Cargador::Enlace &enlace : enlaces)
            textos_ << enlace.sql;
    }
    // Statements other than those the set statements stand for (a result set
    // that assigns other fields on this line).
    if (qsizetype(enlaces.size()) != textos_.size()
        || !std::equal(enlaces.cbegin(), enlaces.cend(), textos_.cbegin(),
                       [](const Cargador::Enlace &e, const QString &texto) { return e.sql == texto; }))
        return aparte(enlaces);
    QVariantList fila(d_->grupos.size() + 1);
    QList<bool> puesto(d_->grupos.size(), false);
    fila[0] = numero;
    for (std::size_t s = 0; s < enlaces.size(); ++s)
        for (qsizetype k = 0; k < enlaces[s].valores.size(); ++k) {
            const Marcador &marca = d_->marcadores[s][std::size_t(k)];
            const QVariant valor = marca.fecha ? FechaConvertidaSqlite(enlaces[s].valores[k]) : enlaces[s].valores[k];
            // A text longer than its column is refused there.
            if (marca.ancho > 0 && valor.typeId() == QMetaType::QString && valor.toString().size() > marca.ancho)
                return aparte(enlaces);
            if (!puesto[marca.grupo]) {
                fila[marca.grupo + 1] = valor;
                puesto[marca.grupo] = true;
            } else if (!MismoValor(fila[marca.grupo + 1], valor)
                       && !(marca.entero && MismoEntero(fila[marca.grupo + 1], valor))) {
                // One name bound two ways (a number cut for an integer column).
                return aparte(enlaces);
            }
        }
    const std::optional<QString> clave = claveDe(enlaces[0]);
    if (!clave)
        return aparte(enlaces);
    if (claves_.contains(*clave))
        cargador_.corta();
    claves_.insert(*clave);
    filas_.push_back(std::move(fila));
    anota(numero, enlaces);
    return true;
}

std::optional<QString> Escalonado::claveDe(const Cargador::Enlace &prueba) const
{
    QString clave;
    for (qsizetype k = 0; k < prueba.valores.size(); ++k) {
        const QVariant &valor = prueba.valores[k];
        const bool entero = valor.typeId() == QMetaType::LongLong;
        if (valor.isNull() || !(entero || (valor.typeId() == QMetaType::QString && !d_->claveEntera[k])))
            return std::nullopt;
        clave += valor.toString() + u'\x1f';
    }
    return clave;
}

bool Escalonado::aparte(const std::vector<Cargador::Enlace> &enlaces)
{
    // Without its lookup the line fails before it writes anything.
    if (enlaces.empty() || filas_.empty())
        return false;
    // The staged lines go first when the line may meet one of their rows:
    // its key is one of theirs or one the engine converts, or it writes a
    // marker of its lookup with another value (a result set may write the
    // key from another field).
    const Cargador::Enlace &prueba = enlaces.front();
    const std::optional<QString> clave = claveDe(prueba);
    bool cruza = !clave || claves_.contains(*clave);
    for (std::size_t s = 1; s < enlaces.size() && !cruza; ++s)
        for (qsizetype k = 0; k < enlaces[s].nombres.size() && !cruza; ++k) {
            const qsizetype i = prueba.nombres.indexOf(enlaces[s].nombres[k]);
            cruza = i >= 0 && !MismoValor(prueba.valores[i], enlaces[s].valores[k]);
        }
    if (cruza)
        cargador_.corta();
    return false;
}

// One line of the statement log per staged line: the writes it stands for,
// with its values, as the path line by line would build them.
void Escalonado::anota(qint64 numero, const std::vector<Cargador::Enlace> &enlaces) const
{
    if (!ctx_.bitacora)
        return;
    QStringList escrituras;
    for (std::size_t s = 1; s < enlaces.size(); ++s)
        escrituras << ConValores(enlaces[s].sql, enlaces[s].valores);
    const QString como = estilo_ == Estilo::InsertaSiFalta     ? QStringLiteral("inserta si falta")
                         : estilo_ == Estilo::InsertaOActualiza ? QStringLiteral("inserta o actualiza")
                                                                : QStringLiteral("inserta y actualiza");
    QString texto = escrituras.join(QStringLiteral(" ; "));
    texto.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
    ctx_.anota(texto + QStringLiteral("\t\tescalonada: línea %1, %2 según %3").arg(numero).arg(como).arg(
                           ConValores(enlaces[0].sql, enlaces[0].valores).replace(u'\t', u' ')));
}

bool Escalonado::envia()
{
    if (filas_.empty())
        return false;
    Conexion &cnn = *ctx_.cnnBD;
    if (!creada_) {
        cnn.ejecutaAuxiliar(d_->crea, {});
        creada_ = true;
    }
    const int columnas = int(d_->grupos.size()) + 1;
    std::optional<QVariantList> arreglos;
    if (!d_->porColumnas.isEmpty())
        arreglos = PorColumnas(filas_, columnas);
    if (arreglos) {
        cnn.ejecutaAuxiliar(d_->porColumnas, *arreglos);
    } else {
        for (std::size_t desde = 0; desde < filas_.size(); desde += std::size_t(d_->filasPorInsercion)) {
            const int filas = int(std::min(filas_.size() - desde, std::size_t(d_->filasPorInsercion)));
            QString &sql = d_->inserciones[filas];
            if (sql.isEmpty()) {
                const QString fila = u'(' + QStringList(columnas, u"?"_qs).join(u", "_qs) + u')';
                sql = QStringLiteral("INSERT INTO %1 VALUES %2").arg(tabla_, QStringList(filas, fila).join(u", "_qs));
            }
            QVariantList valores;
            valores.reserve(qsizetype(filas) * columnas);
            for (std::size_t f = desde; f < desde + std::size_t(filas); ++f)
                valores += filas_[f];
            cnn.ejecutaAuxiliar(sql, valores);
        }
    }
    // PostgreSQL's planner knows nothing of the fresh staging table and joins
    // it by hashing the member's whole table, once per batch: the load would
    // grow with the square of the table. Key lookups through the table's
    // index keep a batch's cost its own. Only for the set statements: inside
    // a preview, or a table's replacement, the transaction goes on after the
    // batch, and so would the settings. A set statement that fails takes
    // them back with the batch's rollback.
    const bool postgres = cnn.motor() == Motor::PostgreSQL;
    if (postgres)
        cnn.consultaNativa(QStringLiteral("SELECT set_config(name, 'off', true) FROM pg_settings WHERE name IN "
                                          "('enable_hashjoin', 'enable_mergejoin')"));
    // A savepoint undoes a refused set statement with those before it, so
    // that the staged rows can be sent again in parts.
    cnn.marcaPunto(kPuntoDelEnvio);
    try {
        for (const QString &sentencia : std::as_const(d_->sentencias))
            cnn.ejecutaPropio(sentencia);
    } catch (const Error &e) {
        if (const std::optional<qint64> numero = rechazada()) {
            apartada_ = std::pair(*numero, e.numero());
            throw Lote::LineaApartada{e.numero()};
        }
        throw;
    }
    cnn.liberaPunto(kPuntoDelEnvio);
    if (postgres)
        cnn.consultaNativa(QStringLiteral("SELECT set_config(name, reset_val, true) FROM pg_settings WHERE name IN "
                                          "('enable_hashjoin', 'enable_mergejoin')"));
    cnn.ejecutaAuxiliar(QStringLiteral("DELETE FROM ") + tabla_, {});
    filas_.clear();
    claves_.clear();
    return true;
}

std::optional<qint64> Escalonado::rechazada()
{
    Conexion &cnn = *ctx_.cnnBD;
    // Some drivers undo the whole transaction after a failed statement: the
    // savepoint is gone with it.
    const auto vuelve = [&] {
        try {
            cnn.vuelveAPunto(kPuntoDelEnvio);
            return true;
        } catch (const Error &) {
            return false;
        }
    };
    if (!vuelve())
        return std::nullopt;
    // Whether the engine refuses the staged lines from `desde` to `hasta`
    // alone; empty when the savepoint is gone.
    const auto rechaza = [&](std::size_t desde, std::size_t hasta) -> std::optional<bool> {
        bool rechazada = false;
        try {
            for (const QString &sondeo : std::as_const(d_->sondeos))
                cnn.ejecutaAuxiliar(sondeo, {filas_[desde][0], filas_[hasta][0]});
        } catch (const Error &) {
            rechazada = true;
        }
        if (!vuelve())
            return std::nullopt;
        return rechazada;
    };
    // The staged lines from `desde` to `hasta` hold a refused one, when rows
    // of different keys never meet: a part without it is accepted.
    std::size_t desde = 0;
    std::size_t hasta = filas_.size() - 1;
    while (desde < hasta) {
        const std::size_t mitad = desde + (hasta - desde) / 2;
        const std::optional<bool> mitadRechazada = rechaza(desde, mitad);
        if (!mitadRechazada)
            return std::nullopt;
        if (*mitadRechazada)
            hasta = mitad;
        else
            desde = mitad + 1;
    }
    // Rows refused only together (a unique index off the key, a reference
    // between staged rows) leave a line that the engine takes alone: no line
    // is named, and the batch runs again in halves.
    const std::optional<bool> solaRechazada = rechaza(desde, desde);
    if (!solaRechazada || !*solaRechazada)
        return std::nullopt;
    return filas_[desde][0].toLongLong();
}

void Escalonado::descarta()
{
    filas_.clear();
    claves_.clear();
    // The staging table may have been made inside the batch undone.
    creada_ = false;
}

} // namespace kelvora
