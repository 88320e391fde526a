#include "loaders/maquinaria/RevisaArchivo.h"

#include "db/Columnas.h"
#include "db/Conversiones.h"
#include "db/Error.h"
#include "db/RangoNumerico.h"
#include "loaders/maquinaria/ArchivoDatos.h"
#include "loaders/maquinaria/Asignaciones.h"
#include "loaders/maquinaria/NumeroLiteral.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <sql.h>
#include <sqlext.h>

namespace kelvora {

namespace {

// What a field's value must be where a statement writes it bare or converts
// it; the -or-NULL forms take a blank value as NULL.
enum class Exige { Numero, NumeroONulo, Fecha, FechaONulo };

struct Exigencia {
    QString campo;
    Exige exige;
};

// A text value that goes into a column of limited width.
struct Ancho {
    QString campo;
    QString columna; // "Table.Column"
    int ancho;
};

// A field that a result-set member assigns as text to a column.
struct Conversion {
    Destino destino;
    Columna columna;
};

// A value that goes into a numeric column with a range: a number written
// bare, or a text that the engine converts.
struct Acotado {
    QString campo;
    QString columna;     // "Table.Column"
    QString descripcion; // the range, as the check shows it
    RangoNumerico rango;
    bool desnudo;     // written as a number
    bool nuloSiVacio; // a blank value binds NULL
};

// What every line of one file is checked for, worked out once from its
// description.
struct Plan {
    QList<Exigencia> exigencias;
    QList<Ancho> anchos;
    QList<Conversion> conversiones;
    QList<Acotado> acotados;

    void exige(const QString &campo, Exige exige)
    {
        for (const Exigencia &e : exigencias)
            if (e.campo == campo && e.exige == exige)
                return;
        exigencias << Exigencia{campo, exige};
    }
    void limita(const QString &campo, const QString &columna, int ancho)
    {
        for (Ancho &a : anchos)
            if (a.campo == campo) {
                if (ancho < a.ancho)
                    a = Ancho{campo, columna, ancho};
                return;
            }
        anchos << Ancho{campo, columna, ancho};
    }
};

// The range of a column in words: "smallint: de -32768 a 32767",
// "numeric(5, 2): menos de 10^3 en valor absoluto".
QString DescribeRango(const Columna &columna, const RangoNumerico &rango)
{
    if (rango.entero)
        return QStringLiteral("%1: de %2 a %3").arg(columna.tipo).arg(rango.minimo).arg(rango.maximo);
    return QStringLiteral("%1(%2, %3): menos de 10^%4 en valor absoluto")
        .arg(columna.tipo)
        .arg(columna.precision)
        .arg(columna.escala)
        .arg(rango.digitos);
}

// The field whose value an expression is, as text into its column: a
// '{Name}' marker, or a bare one whose form is text.
QString ValorDeTexto(const Piezas &expresion, const QHash<QString, Forma> &formas)
{
    if (expresion.size() != 1)
        return {};
    const auto marca = MarcaDe(expresion[0]);
    if (!marca || (marca->desnuda && formas.value(marca->nombre, Forma::Numero) != Forma::TextoONulo))
        return {};
    return marca->nombre;
}

// The markers of a statement: bare ones as their forms require, and those
// converted by CONVERT(datetime, '{Name}', 103) as dates.
void Marcas(const Piezas &p, const QHash<QString, Forma> &formas, Plan &plan)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i].es(u"convert") && i + 1 < p.size() && p[i + 1].es(u"(")) {
            const qsizetype cierra = Cierre(p, i + 1);
            const QList<Piezas> args = Argumentos(p, i + 1, cierra);
            if (args.size() == 3 && args[0].size() == 1 && args[0][0].nombre().compare(u"datetime", Qt::CaseInsensitive) == 0
                && args[2].size() == 1 && args[2][0].texto == u"103" && args[1].size() == 1) {
                if (const auto marca = MarcaDe(args[1][0]); marca && !marca->desnuda) {
                    plan.exige(marca->nombre, Exige::Fecha);
                    i = cierra;
                    continue;
                }
            }
        }
        const auto marca = MarcaDe(p[i]);
        if (!marca || !marca->desnuda)
            continue;
        switch (formas.value(marca->nombre, Forma::Numero)) {
        case Forma::Numero:
            plan.exige(marca->nombre, Exige::Numero);
            break;
        case Forma::NumeroONulo:
            plan.exige(marca->nombre, Exige::NumeroONulo);
            break;
        case Forma::FechaONulo:
            plan.exige(marca->nombre, Exige::FechaONulo);
            break;
        case Forma::TextoONulo:
            break;
        }
    }
}

// The values that an INSERT or UPDATE assigns to columns: the widths of
// the text columns that text values go to, and the ranges of the numeric
// columns that any value goes to.
void Columnas(const Piezas &p, const QHash<QString, Forma> &formas, const Tablas &tablas, Plan &plan)
{
    for (const Asignacion &a : Asignaciones(p, tablas)) {
        const Columna *columna = tablas.columna(a.tabla, a.columna);
        if (!columna || a.expresion.size() != 1)
            continue;
        const QString campo = ValorDeTexto(a.expresion, formas);
        if (!campo.isEmpty() && columna->ancho > 0)
            plan.limita(campo, a.tabla + u'.' + columna->nombre, columna->ancho);
        const auto marca = MarcaDe(a.expresion[0]);
        const auto rango = RangoDeTipo(columna->tipo, columna->precision, columna->escala);
        if (!marca || !rango)
            continue;
        const Forma forma = formas.value(marca->nombre, Forma::Numero);
        if (marca->desnuda && forma == Forma::FechaONulo)
            continue;
        plan.acotados << Acotado{marca->nombre, a.tabla + u'.' + columna->nombre, DescribeRango(*columna, *rango),
                                 *rango, marca->desnuda && forma != Forma::TextoONulo,
                                 marca->desnuda && forma != Forma::Numero};
    }
}

Plan PlanDe(const DescripcionArchivo &d)
{
    Tablas tablas = TablasDeLaFamilia();
    for (const QString &sentencia : d.esquema)
        tablas.aplica(sentencia);
    Plan plan;
    for (const QString &sentencia : d.sentencias) {
        const Piezas piezas = Compactas(sentencia);
        Marcas(piezas, d.formas, plan);
        Columnas(piezas, d.formas, tablas, plan);
    }
    if (!d.fuente.isEmpty()) {
        const Piezas piezas = Compactas(d.fuente);
        Marcas(piezas, d.formas, plan);
        qsizetype i = 0;
        const QString tabla = NombreDeTabla(piezas, i);
        for (const Destino &destino : d.destinos)
            if (const Columna *columna = tablas.columna(tabla, destino.columna)) {
                plan.conversiones << Conversion{destino, *columna};
                if (columna->ancho > 0)
                    plan.limita(destino.campo, tabla + u'.' + columna->nombre, columna->ancho);
            }
    }
    plan.anchos.removeIf([&](const Ancho &a) { return d.sinAncho.contains(a.campo); });
    return plan;
}

bool Cumple(const QString &valor, Exige exige)
{
    switch (exige) {
    case Exige::NumeroONulo:
        if (valor.trimmed().isEmpty())
            return true;
        [[fallthrough]];
    case Exige::Numero:
        return NumeroLiteral(valor).has_value();
    case Exige::FechaONulo:
        // A blank bound value is NULL; any other is read as the loader reads it.
        return FechaDiaMesAno(valor).has_value();
    case Exige::Fecha: {
        // A text that the statement converts: the form that every engine's
        // conversion takes, "d/m/yyyy" and an optional "hh:mm:ss" (a blank
        // text converts to 1900-01-01).
        static const QRegularExpression comun(QStringLiteral(R"(^(\d{1,2}/\d{1,2}/\d{4}( \d\d:\d\d:\d\d)?)?$)"));
        return comun.match(valor).hasMatch() && FechaDiaMesAno(valor).has_value();
    }
    }
    return true;
}

bool EsFecha(short tipoSql)
{
    return tipoSql == SQL_TYPE_DATE || tipoSql == SQL_TYPE_TIMESTAMP || tipoSql == SQL_DATETIME
           || tipoSql == SQL_TIMESTAMP;
}

// The problems of one line's values, in a fixed order, each field and kind
// once.
void RevisaValores(const Plan &plan, const Valores &valores, qint64 linea, QList<Problema> &problemas)
{
    QSet<QPair<QString, int>> vistos;
    const auto agrega = [&](Problema problema) {
        if (!vistos.contains({problema.campo, int(problema.tipo)})) {
            vistos.insert({problema.campo, int(problema.tipo)});
            problemas << problema;
        }
    };
    for (const Exigencia &e : plan.exigencias) {
        const auto valor = valores.constFind(e.campo);
        if (valor == valores.constEnd() || Cumple(*valor, e.exige))
            continue;
        const bool fecha = e.exige == Exige::Fecha || e.exige == Exige::FechaONulo;
        agrega({.tipo = fecha ? Problema::Tipo::Fecha : Problema::Tipo::Numero, .linea = linea, .campo = e.campo,
                .valor = *valor});
    }
    for (const Conversion &c : plan.conversiones) {
        const QString valor = valores.value(c.destino.campo);
        if (c.destino.ceroSiVacio && valor.isEmpty())
            continue;
        try {
            const QVariant convertido = ValorParaColumna(valor, c.columna.tipoSql(), c.columna.nombre);
            const auto rango = RangoDeTipo(c.columna.tipo, c.columna.precision, c.columna.escala);
            if (rango && !convertido.isNull() && !rango->admite(convertido.toDouble()))
                agrega({.tipo = Problema::Tipo::Rango, .linea = linea, .campo = c.destino.campo, .valor = valor,
                        .columna = c.columna.nombre, .detalle = DescribeRango(c.columna, *rango)});
        } catch (const Error &) {
            agrega({.tipo = EsFecha(c.columna.tipoSql()) ? Problema::Tipo::Fecha : Problema::Tipo::Numero,
                    .linea = linea,
                    .campo = c.destino.campo,
                    .valor = valor});
        }
    }
    for (const Acotado &a : plan.acotados) {
        const auto valor = valores.constFind(a.campo);
        if (valor == valores.constEnd() || (a.nuloSiVacio && valor->trimmed().isEmpty()))
            continue;
        // A number written bare that is not one is reported above; an integer
        // column takes it cut toward zero. A text must convert to the
        // column's type, which for an integer column takes whole numbers only.
        static const QRegularExpression entero(QStringLiteral(R"(^\s*[-+]?\d+\s*$)"));
        std::optional<QVariant> numero = NumeroLiteral(*valor);
        if (a.desnudo && !numero)
            continue;
        if (!a.desnudo && (!numero || (a.rango.entero && !entero.match(*valor).hasMatch()))) {
            agrega({.tipo = Problema::Tipo::Numero, .linea = linea, .campo = a.campo, .valor = *valor});
            continue;
        }
        const QVariant asignado = a.rango.entero ? TruncadoAEntero(*numero) : *numero;
        if (!a.rango.admite(asignado.toDouble()))
            agrega({.tipo = Problema::Tipo::Rango, .linea = linea, .campo = a.campo, .valor = *valor,
                    .columna = a.columna, .detalle = a.descripcion});
    }
    for (const Ancho &a : plan.anchos) {
        const auto valor = valores.constFind(a.campo);
        if (valor != valores.constEnd() && valor->size() > a.ancho)
            agrega({.tipo = Problema::Tipo::Largo, .linea = linea, .campo = a.campo, .valor = *valor,
                    .columna = a.columna, .ancho = a.ancho});
    }
}

// A key as the table compares it: a key written as a number by its value.
QString ClaveComparable(const Plan &plan, const QString &campo, const QString &valor)
{
    for (const Exigencia &e : plan.exigencias)
        if (e.campo == campo && (e.exige == Exige::Numero || e.exige == Exige::NumeroONulo))
            if (const auto numero = NumeroLiteral(valor))
                return numero->toString();
    return valor;
}

QString Codificacion(const ArchivoDatos::Codificaciones &c)
{
    if (c.utf8.cuantas > 0 && c.windows1252.cuantas > 0)
        return QStringLiteral("UTF-8 y Windows-1252");
    if (c.utf8.cuantas > 0)
        return QStringLiteral("UTF-8");
    if (c.windows1252.cuantas > 0)
        return QStringLiteral("Windows-1252");
    return QStringLiteral("ASCII");
}

} // namespace

void RevisionArchivo::anota(Problema problema)
{
    if (++cuantos[problema.tipo] <= kGuardados)
        problemas << std::move(problema);
}

qint64 RevisionArchivo::totalProblemas() const
{
    qint64 total = 0;
    for (const qint64 n : cuantos)
        total += n;
    return total;
}

RevisionArchivo RevisaArchivo(const QString &carpetaAplicacion, const DescripcionArchivo &d)
{
    RevisionArchivo revision{.archivo = d.archivo, .ruta = RutaArchivoDatos(carpetaAplicacion, d.archivo)};
    revision.encontrado = QFileInfo::exists(revision.ruta);
    std::optional<ArchivoDatos> archivo;
    try {
        archivo.emplace(revision.ruta, [&](const QString &aviso) { revision.mezcla = aviso; });
    } catch (const Error &e) {
        revision.motivo = e.descripcion();
        return revision;
    }
    revision.codificacion = Codificacion(archivo->codificaciones());

    const Plan plan = PlanDe(d);
    QHash<QString, qint64> claves; // the line that brought each key first
    for (qint64 numero = 1; !archivo->fin(); ++numero) {
        const QString linea = archivo->leeLinea();
        revision.lineas = numero;
        if (archivo->excedida()) {
            revision.anota({.tipo = Problema::Tipo::LineaLarga, .linea = numero});
            continue;
        }
        if (d.registro.saltaVacias && SinBlancos(linea).isEmpty()) {
            ++revision.saltadas;
            continue;
        }
        Valores valores;
        try {
            valores = d.registro.valores(linea);
        } catch (const Error &e) {
            revision.anota({.tipo = Problema::Tipo::Separadores, .linea = numero, .valor = linea,
                            .detalle = e.descripcion()});
            continue;
        }
        if (d.ajusta)
            d.ajusta(valores);
        QList<Problema> problemas;
        RevisaValores(plan, valores, numero, problemas);
        for (Problema &p : problemas)
            revision.anota(std::move(p));
        if (d.clave.isEmpty())
            continue;
        const QString clave = ClaveComparable(plan, d.clave, valores.value(d.clave));
        if (const auto primera = claves.constFind(clave); primera != claves.constEnd())
            revision.anota({.tipo = Problema::Tipo::ClaveRepetida, .linea = numero, .campo = d.clave,
                            .valor = valores.value(d.clave), .anterior = *primera});
        else
            claves.insert(clave, numero);
    }
    return revision;
}

} // namespace kelvora
