#include "updates/ActualizaParametrosSubsidiado.h"

#include "comun/Contexto.h"
#include "comun/Politica.h"
#include "loaders/maquinaria/Cargador.h"

#include <QList>
#include <cmath>
#include <functional>
#include <optional>

namespace kelvora {

namespace {

// One prioritised counter: the query of its ceiling and its value, the
// ceiling's column, and the two writes.
struct Contador {
    const char16_t *lee;
    const char16_t *tope;
    // A counter never written is NULL, and NULL plus anything stays NULL:
    // one read as NULL is set to 0 first, so that the addition counts.
    const char16_t *inicia;
    const char16_t *suma;
};

// The population group's counter first: the agreement receives what is left
// of {Cupos} after the group's ceiling.
const Contador kContadores[] = {
    {u"Select Num_Afiliados, Priorizar From Poblacion_Acuerdo Where Num_Acuerdo = {Acuerdo} And Cod_Municipio = "
     u"'{Municipio}' And Cod_Poblacion = {TipoPoblacion}",
     u"Num_Afiliados",
     u"Update Poblacion_Acuerdo Set Priorizar = 0 Where Num_Acuerdo = {Acuerdo} And Cod_Municipio = '{Municipio}' "
     u"And Cod_Poblacion = {TipoPoblacion} And Priorizar Is NULL",
     u"Update Poblacion_Acuerdo Set Priorizar = Priorizar + {Cupos} Where Num_Acuerdo = {Acuerdo} And Cod_Municipio "
     u"= '{Municipio}' And Cod_Poblacion = {TipoPoblacion}"},
    {u"Select Total_Poblacion, Priorizar From Acuerdo Where Num_Acuerdo = {Acuerdo} And Cod_Municipio = "
     u"'{Municipio}' ",
     u"Total_Poblacion",
     u"Update Acuerdo Set Priorizar = 0 Where Num_Acuerdo = {Acuerdo} And Cod_Municipio = '{Municipio}' And "
     u"Priorizar Is NULL",
     u"Update Acuerdo Set Priorizar = Priorizar + {Cupos} Where Num_Acuerdo = {Acuerdo} And Cod_Municipio = "
     u"'{Municipio}'"},
};

// Activates the prioritised persons of an agreement; rows of order 31, 41
// and 51 are left alone.
const char16_t kActivaAccess[] =
    u"Update SISBEN as S "
    u" Inner Join Priorizado as P "
    u" On S.Codigo_Municipio = P.Cod_Municipio And S.Num_Ficha = P.Num_Ficha And S.Num_Nucleo = P.Num_Nucleo And "
    u"S.Num_Orden = P.Num_Orden"
    u" Set S.Estado = 'AC'"
    u" Where P.Num_Acuerdo = {Acuerdo} And P.Cod_Municipio = '{Municipio}' "
    u" And ((Orden <> 31 And Orden <> 41 And Orden <> 51) Or Orden Is NULL) ";

const char16_t kActiva[] =
    u"Update SISBEN Set Estado = 'AC' From SISBEN as S "
    u" Inner Join Priorizado as P "
    u" On S.Num_Ficha = P.Num_Ficha And S.Num_Nucleo = P.Num_Nucleo And S.Num_Orden = P.Num_Orden And "
    u"S.Codigo_Municipio = P.Cod_Municipio"
    u" Where P.Num_Acuerdo = {Acuerdo} And P.Cod_Municipio = '{Municipio}' "
    u" And ((Orden <> 31 And Orden <> 41 And Orden <> 51) Or Orden Is NULL) ";

const char16_t kBorraIgnorados[] =
    u"Delete From Priorizado Where Num_Acuerdo = {Acuerdo} And Cod_Municipio = '{Municipio}' And Estado = 'IG' And "
    u"Tipo_Poblacion = {TipoPoblacion} And ((Orden <> 31 And Orden <> 41 And Orden <> 51) Or Orden Is NULL) ";

// The rows it deletes are the places to add to the counters.
const char16_t kBorraPriorizados[] =
    u"Delete From Priorizado Where Num_Acuerdo = {Acuerdo} And Cod_Municipio = '{Municipio}' And Estado = 'PR' And "
    u"Tipo_Poblacion = {TipoPoblacion} And ((Orden <> 31 And Orden <> 41 And Orden <> 51) Or Orden Is NULL) ";

// This routine's own policy: a rejected command is passed over (the column
// additions fail so when the column exists); any other error goes to
// ManejaError, whose no goes on with the next step and whose yes makes the
// routine return at once, without a message. False when it must return.
bool Intenta(Contexto &ctx, const std::function<void()> &paso)
{
    try {
        paso();
        return true;
    } catch (const Error &e) {
        if (e.numero() == numero::ComandoRechazado) {
            PasaPorAlto(ctx, e);
            return true;
        }
        const bool termina = ctx.utilidades().ManejaError(e.numero(), e.descripcion());
        ctx.anota(QStringLiteral("política: ManejaError %1 → %2").arg(e.numero()).arg(termina ? u"sí" : u"no"));
        return !termina;
    }
}

// A count as a bare number: whole counts as integers, any other value in
// its shortest decimal form.
QString Numero(double valor)
{
    if (std::trunc(valor) == valor && std::abs(valor) < 1e15)
        return QString::number(qint64(valor));
    return QString::number(valor, 'g', QLocale::FloatingPointShortest);
}

// A counter never written counts as 0.
double Cuenta(const QVariant &valor)
{
    return valor.isNull() ? 0 : valor.toDouble();
}

} // namespace

void ActualizaParametrosSubsidiado(Contexto &ctx)
{
    // The statements with their values bound, built as the loaders build
    // theirs; values read from the database are never pasted into the text.
    Cargador sentencias(ctx, PoliticaCarga::Continua);
    const auto ejecuta = [&](const QString &sql, const Valores &valores = {}, bool adapta = false) {
        return sentencias.ejecuta(sql, valores, adapta);
    };
    ctx.pantalla.fijaPuntero(Puntero::Ocupado);

    // The SISBEN source format: "DBF" stays, anything else becomes "TXT".
    // Jet adds a column with "Add Column"; T-SQL takes the definition after
    // a bare "Add" and rejects the word, so the other engines get that form.
    if (!Intenta(ctx, [&] {
            ejecuta(ctx.blnEsAccess ? QStringLiteral("Alter Table Otros_Parametros Add Column Tipo_Sisben varchar(3)")
                                    : QStringLiteral("Alter Table Otros_Parametros Add Tipo_Sisben varchar(3)"),
                    {}, true);
        }))
        return;
    std::optional<QString> tipo;
    if (!Intenta(ctx, [&] {
            const Resultado r =
                sentencias.consulta(QStringLiteral("SELECT Tipo_Sisben From Otros_Parametros"), {}, true);
            tipo = r.campo(QStringLiteral("Tipo_Sisben")).toString().trimmed();
        }))
        return;
    if (tipo && *tipo != u"DBF"
        && !Intenta(ctx, [&] { ejecuta(QStringLiteral("Update Otros_Parametros Set Tipo_Sisben= 'TXT'")); }))
        return;
    if (!Intenta(ctx, [&] {
            ejecuta(ctx.blnEsAccess ? QStringLiteral("Alter Table Priorizado Add Column Orden Numeric")
                                    : QStringLiteral("Alter Table Priorizado Add Orden Numeric"),
                    {}, true);
        }))
        return;

    // The groups, read whole before anything is written.
    QList<Valores> grupos;
    if (!Intenta(ctx, [&] {
            for (Resultado r = sentencias.consulta(QStringLiteral("Select Num_Acuerdo, Tipo_Poblacion From Priorizado "
                                                                  "Group By Num_Acuerdo, Tipo_Poblacion "),
                                                   {}, false);
                 !r.eof(); r.mueveSiguiente())
                grupos.append({{QStringLiteral("Acuerdo"), r.campo(QStringLiteral("Num_Acuerdo")).toString()},
                               {QStringLiteral("TipoPoblacion"), r.campo(QStringLiteral("Tipo_Poblacion")).toString()},
                               {QStringLiteral("Municipio"), ctx.strMunicipioUsuario}});
        }))
        return;

    const QString activa = QString::fromUtf16(ctx.blnEsAccess ? kActivaAccess : kActiva);
    for (Valores &grupo : grupos) {
        if (!Intenta(ctx, [&] { ejecuta(activa, grupo); })
            || !Intenta(ctx, [&] { ejecuta(QString::fromUtf16(kBorraIgnorados), grupo); }))
            return;
        double cupos = 0;
        if (!Intenta(ctx, [&] { cupos = double(ejecuta(QString::fromUtf16(kBorraPriorizados), grupo)); }))
            return;
        for (const Contador &contador : kContadores) {
            bool hallado = false;
            bool nulo = false;
            if (!Intenta(ctx, [&] {
                    const Resultado r = sentencias.consulta(QString::fromUtf16(contador.lee), grupo, false);
                    if (r.eof())
                        return;
                    const QVariant valor = r.campo(QStringLiteral("Priorizar"));
                    const QVariant tope = r.campo(QString::fromUtf16(contador.tope));
                    const double priorizar = Cuenta(valor);
                    // An unknown ceiling caps nothing: a comparison with
                    // NULL is never true.
                    if (!tope.isNull() && tope.toDouble() < priorizar + cupos)
                        cupos = tope.toDouble() - priorizar;
                    hallado = true;
                    nulo = valor.isNull();
                }))
                return;
            if (!hallado)
                continue;
            grupo.insert(QStringLiteral("Cupos"), Numero(cupos));
            if ((nulo && !Intenta(ctx, [&] { ejecuta(QString::fromUtf16(contador.inicia), grupo); }))
                || !Intenta(ctx, [&] { ejecuta(QString::fromUtf16(contador.suma), grupo); }))
                return;
        }
    }
    ctx.pantalla.fijaPuntero(Puntero::Normal);
}

} // namespace kelvora
