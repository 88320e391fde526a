#include "updates/ActualizaCodigosARS.h"

#include "comun/Contexto.h"
#include "updates/Migracion.h"

namespace kelvora {

namespace {

// The rows whose column holds one of the seven codes.
QString EnLaLista(const QString &columna)
{
    return QStringLiteral("Where %1 In ('EPS009', 'EPS033', 'EPS002', 'EPS003', 'EPS014', 'EPS026', 'EPS016')")
        .arg(columna);
}

// The code with its fourth character replaced by "S".
QString Recodificado(const Contexto &ctx, const QString &columna)
{
    return (ctx.blnEsAccess ? QStringLiteral("Mid(%1, 1, 3) + 'S' + Mid(%1, 5, 2)")
                            : QStringLiteral("substring(%1, 1, 3) + 'S' + substring(%1, 5, 2)"))
        .arg(columna);
}

QString Recodifica(const Contexto &ctx, const QString &tabla, const QString &columna)
{
    return QStringLiteral("Update %1 Set %2 = %3 ").arg(tabla, columna, Recodificado(ctx, columna))
           + EnLaLista(columna);
}

bool RecodificaColumnas(Contexto &ctx, const QString &tabla, const QStringList &columnas)
{
    for (const QString &columna : columnas)
        if (!Sentencia(ctx, Recodifica(ctx, tabla, columna)))
            return false;
    return true;
}

QString Porcentaje()
{
    return QStringLiteral("%");
}

} // namespace

// A run left half-way is finished by the next one: a recoded copy is
// inserted only where its new key is still absent, and an old row is deleted
// only where its recoded twin exists, so no row is refused twice and none
// is lost.
void ActualizaCodigosARS(Contexto &ctx)
{
    ctx.pantalla.fijaMaximo(100);
    ctx.pantalla.fijaValor(0);
    const QString eas = QStringLiteral("Cod_EAS");
    const QString ars = QStringLiteral("Cod_ARS");
    if (!Sentencias(
            ctx,
            {QStringLiteral("Drop Table Administradoras_Salud_T"),
             QStringLiteral("Select * Into Administradoras_Salud_T From Administradoras_Salud ") + EnLaLista(eas),
             Recodifica(ctx, QStringLiteral("Administradoras_Salud_T"), eas),
             QStringLiteral("Insert Into Administradoras_Salud Select * From Administradoras_Salud_T Where Not Exists "
                            "(Select * From Administradoras_Salud As A Where A.Cod_EAS = "
                            "Administradoras_Salud_T.Cod_EAS)"),
             QStringLiteral("Drop Table Administradoras_Municipio_T"),
             QStringLiteral("Select * Into Administradoras_Municipio_T From Administradoras_Municipio ")
                 + EnLaLista(eas),
             Recodifica(ctx, QStringLiteral("Administradoras_Municipio_T"), eas),
             QStringLiteral("Insert Into Administradoras_Municipio Select * From Administradoras_Municipio_T Where Not "
                            "Exists (Select * From Administradoras_Municipio As A Where A.Cod_Municipio = "
                            "Administradoras_Municipio_T.Cod_Municipio And A.Cod_EAS = "
                            "Administradoras_Municipio_T.Cod_EAS)")}))
        return;
    PuntoDeControl(ctx, 25, Porcentaje());
    if (!Sentencias(ctx,
                    {QStringLiteral("Drop Table Contrato_ARS_T"),
                     QStringLiteral("Select * Into Contrato_ARS_T From Contrato_ARS ") + EnLaLista(ars),
                     Recodifica(ctx, QStringLiteral("Contrato_ARS_T"), ars),
                     QStringLiteral("Insert Into Contrato_ARS Select * From Contrato_ARS_T Where Not Exists (Select * "
                                    "From Contrato_ARS As A Where A.Cod_Municipio = Contrato_ARS_T.Cod_Municipio And "
                                    "A.Cod_ARS = Contrato_ARS_T.Cod_ARS And A.Num_Contrato = "
                                    "Contrato_ARS_T.Num_Contrato)")}))
        return;
    for (const char *tabla : {"Contrato_ARS_Financiacion", "Contrato_ARS_Pagos", "Contrato_ARS_Formato2"})
        if (!RecodificaColumnas(ctx, QLatin1String(tabla), {ars}))
            return;
    PuntoDeControl(ctx, 40, Porcentaje());
    for (const char *tabla : {"Contrato_ARS_Formato2_Detalle", "Contrato_ARS_DistPob", "Contrato_ARS_Liquidacion",
                              "Contrato_ARS_Formato2_Obs", "Contrato_ARS_Liquidacion_Obs", "Contrato_ARS_Continuidad"})
        if (!RecodificaColumnas(ctx, QLatin1String(tabla), {ars}))
            return;
    if (!Sentencia(ctx, QStringLiteral("Delete From Contrato_ARS ") + EnLaLista(ars)
                            + QStringLiteral(" And Exists (Select * From Contrato_ARS As N Where N.Cod_Municipio = "
                                             "Contrato_ARS.Cod_Municipio And N.Num_Contrato = Contrato_ARS.Num_Contrato "
                                             "And N.Cod_ARS = %1)")
                                  .arg(Recodificado(ctx, QStringLiteral("Contrato_ARS.Cod_ARS")))))
        return;
    PuntoDeControl(ctx, 60, Porcentaje());
    const QStringList subsidiado{ars, QStringLiteral("Codigo_Entidad_Anterior"), QStringLiteral("Cod_Nva_EAS")};
    if (!Sentencias(ctx,
                    {QStringLiteral("Delete From Administradoras_Municipio ") + EnLaLista(eas)
                         + QStringLiteral(" And Exists (Select * From Administradoras_Municipio As N Where "
                                          "N.Cod_Municipio = Administradoras_Municipio.Cod_Municipio And N.Cod_EAS = %1)")
                               .arg(Recodificado(ctx, QStringLiteral("Administradoras_Municipio.Cod_EAS"))),
                     QStringLiteral("Drop Table Administradoras_Salud_T"),
                     QStringLiteral("Drop Table Administradoras_Municipio_T"), QStringLiteral("Drop Table Contrato_ARS_T"),
                     Recodifica(ctx, QStringLiteral("Acuerdo"), QStringLiteral("Cod_CCF"))})
        || !RecodificaColumnas(ctx, QStringLiteral("Subsidiado_Vigente"), subsidiado))
        return;
    PuntoDeControl(ctx, 87, Porcentaje());
    if (!RecodificaColumnas(ctx, QStringLiteral("Subsidiado_No_Vigente"), subsidiado)
        || !RecodificaColumnas(ctx, QStringLiteral("Subsidiado_Historico"), subsidiado)
        || !Sentencia(ctx, QStringLiteral("Delete From Administradoras_Salud ") + EnLaLista(eas)
                               + QStringLiteral(" And Exists (Select * From Administradoras_Salud As N Where N.Cod_EAS "
                                                "= %1)")
                                     .arg(Recodificado(ctx, QStringLiteral("Administradoras_Salud.Cod_EAS")))))
        return;
    PuntoDeControl(ctx, 100, Porcentaje());
}

} // namespace kelvora
