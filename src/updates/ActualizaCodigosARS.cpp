#include "updates/ActualizaCodigosARS.h"

#include "comun/Contexto.h"
#include "comun/Politica.h"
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

// A parent table whose rows are copied under the new code: the code column
// and the other columns of its key.
struct Padre {
    QString tabla;
    QString codigo;
    QStringList llaves;
};

// The columns of a parent table, read from the database: the copies take
// every one of them. Left empty when the table cannot be read; false when
// the routine must return.
bool LeeColumnas(Contexto &ctx, const Padre &p, QStringList &columnas)
{
    return Paso(ctx, [&] {
        const Resultado r = ctx.cnnBD->consulta(QStringLiteral("Select * From %1 Where 1 = 0").arg(p.tabla));
        for (int i = 0; i < r.numeroCampos(); ++i)
            columnas << r.nombreCampo(i);
    });
}

// The old row's recoded twin N: the new code and the same other key
// columns; with `columnas`, the same value in every other column too (two
// NULLs count as the same).
QString Gemelo(const Contexto &ctx, const Padre &p, const QStringList &columnas = {})
{
    QString condicion = QStringLiteral("Exists (Select * From %1 As N Where N.%2 = %3")
                            .arg(p.tabla, p.codigo, Recodificado(ctx, p.tabla + u'.' + p.codigo));
    for (const QString &llave : p.llaves)
        condicion += QStringLiteral(" And N.%2 = %1.%2").arg(p.tabla, llave);
    for (const QString &columna : columnas)
        if (columna.compare(p.codigo, Qt::CaseInsensitive) != 0)
            condicion += QStringLiteral(" And (N.[%2] = %1.[%2] Or N.[%2] Is Null And %1.[%2] Is Null)")
                             .arg(p.tabla, columna);
    return condicion + u')';
}

// The old rows whose recoded twin was already there with other values: the
// copy was not inserted, and both rows are kept. They are reported as the
// refused insert of the copies would have been, one question for the table.
bool ComparaGemelos(Contexto &ctx, const Padre &p, const QStringList &columnas)
{
    if (columnas.isEmpty())
        return true;
    return Paso(ctx, [&] {
        const Resultado r =
            ctx.cnnBD->consulta(QStringLiteral("Select Count(*) From %1 ").arg(p.tabla) + EnLaLista(p.codigo)
                                + QStringLiteral(" And ") + Gemelo(ctx, p) + QStringLiteral(" And Not ")
                                + Gemelo(ctx, p, columnas));
        const qint64 difieren = r.campo(0).toLongLong();
        if (difieren == 1)
            throw Error(numero::ViolacionIntegridad,
                        QStringLiteral("%1: 1 fila ya tiene su código nuevo con otros valores; se conservan la fila "
                                       "del código anterior y la del nuevo")
                            .arg(p.tabla));
        if (difieren > 1)
            throw Error(numero::ViolacionIntegridad,
                        QStringLiteral("%1: %2 filas ya tienen su código nuevo con otros valores; se conservan las "
                                       "filas del código anterior y las del nuevo")
                            .arg(p.tabla)
                            .arg(difieren));
    });
}

// Deletes the old rows whose recoded twin holds the same values. Without
// the columns nothing is known to be the same, and nothing is deleted.
bool BorraAnteriores(Contexto &ctx, const Padre &p, const QStringList &columnas)
{
    return columnas.isEmpty()
           || Sentencia(ctx, QStringLiteral("Delete From %1 ").arg(p.tabla) + EnLaLista(p.codigo)
                                 + QStringLiteral(" And ") + Gemelo(ctx, p, columnas));
}

const Padre kAdministradoras{QStringLiteral("Administradoras_Salud"), QStringLiteral("Cod_EAS"), {}};
const Padre kMunicipios{QStringLiteral("Administradoras_Municipio"), QStringLiteral("Cod_EAS"),
                        {QStringLiteral("Cod_Municipio")}};
const Padre kContratos{QStringLiteral("Contrato_ARS"), QStringLiteral("Cod_ARS"),
                       {QStringLiteral("Cod_Municipio"), QStringLiteral("Num_Contrato")}};

} // namespace

// A run left half-way is finished by the next one: a recoded copy is
// inserted only where its new key is still absent, and an old row is deleted
// only where its recoded twin exists with the same values, so no row is
// refused twice and none is lost. A twin that was already there with other
// values is reported as the refused insert would have been, and both rows
// stay.
void ActualizaCodigosARS(Contexto &ctx)
{
    ctx.pantalla.fijaMaximo(100);
    ctx.pantalla.fijaValor(0);
    const QString eas = QStringLiteral("Cod_EAS");
    const QString ars = QStringLiteral("Cod_ARS");
    QStringList administradoras, municipios, contratos;
    if (!Sentencias(
            ctx,
            {QStringLiteral("Drop Table Administradoras_Salud_T"),
             QStringLiteral("Select * Into Administradoras_Salud_T From Administradoras_Salud ") + EnLaLista(eas),
             Recodifica(ctx, QStringLiteral("Administradoras_Salud_T"), eas),
             QStringLiteral("Insert Into Administradoras_Salud Select * From Administradoras_Salud_T Where Not Exists "
                            "(Select * From Administradoras_Salud As A Where A.Cod_EAS = "
                            "Administradoras_Salud_T.Cod_EAS)")})
        || !LeeColumnas(ctx, kAdministradoras, administradoras)
        || !ComparaGemelos(ctx, kAdministradoras, administradoras)
        || !Sentencias(
            ctx,
            {QStringLiteral("Drop Table Administradoras_Municipio_T"),
             QStringLiteral("Select * Into Administradoras_Municipio_T From Administradoras_Municipio ")
                 + EnLaLista(eas),
             Recodifica(ctx, QStringLiteral("Administradoras_Municipio_T"), eas),
             QStringLiteral("Insert Into Administradoras_Municipio Select * From Administradoras_Municipio_T Where Not "
                            "Exists (Select * From Administradoras_Municipio As A Where A.Cod_Municipio = "
                            "Administradoras_Municipio_T.Cod_Municipio And A.Cod_EAS = "
                            "Administradoras_Municipio_T.Cod_EAS)")})
        || !LeeColumnas(ctx, kMunicipios, municipios) || !ComparaGemelos(ctx, kMunicipios, municipios))
        return;
    PuntoDeControl(ctx, 25, Porcentaje());
    if (!Sentencias(ctx,
                    {QStringLiteral("Drop Table Contrato_ARS_T"),
                     QStringLiteral("Select * Into Contrato_ARS_T From Contrato_ARS ") + EnLaLista(ars),
                     Recodifica(ctx, QStringLiteral("Contrato_ARS_T"), ars),
                     QStringLiteral("Insert Into Contrato_ARS Select * From Contrato_ARS_T Where Not Exists (Select * "
                                    "From Contrato_ARS As A Where A.Cod_Municipio = Contrato_ARS_T.Cod_Municipio And "
                                    "A.Cod_ARS = Contrato_ARS_T.Cod_ARS And A.Num_Contrato = "
                                    "Contrato_ARS_T.Num_Contrato)")})
        || !LeeColumnas(ctx, kContratos, contratos) || !ComparaGemelos(ctx, kContratos, contratos))
        return;
    for (const char *tabla : {"Contrato_ARS_Financiacion", "Contrato_ARS_Pagos", "Contrato_ARS_Formato2"})
        if (!RecodificaColumnas(ctx, QLatin1String(tabla), {ars}))
            return;
    PuntoDeControl(ctx, 40, Porcentaje());
    for (const char *tabla : {"Contrato_ARS_Formato2_Detalle", "Contrato_ARS_DistPob", "Contrato_ARS_Liquidacion",
                              "Contrato_ARS_Formato2_Obs", "Contrato_ARS_Liquidacion_Obs", "Contrato_ARS_Continuidad"})
        if (!RecodificaColumnas(ctx, QLatin1String(tabla), {ars}))
            return;
    if (!BorraAnteriores(ctx, kContratos, contratos))
        return;
    PuntoDeControl(ctx, 60, Porcentaje());
    const QStringList subsidiado{ars, QStringLiteral("Codigo_Entidad_Anterior"), QStringLiteral("Cod_Nva_EAS")};
    if (!BorraAnteriores(ctx, kMunicipios, municipios)
        || !Sentencias(ctx,
                       {QStringLiteral("Drop Table Administradoras_Salud_T"),
                        QStringLiteral("Drop Table Administradoras_Municipio_T"),
                        QStringLiteral("Drop Table Contrato_ARS_T"),
                        Recodifica(ctx, QStringLiteral("Acuerdo"), QStringLiteral("Cod_CCF"))})
        || !RecodificaColumnas(ctx, QStringLiteral("Subsidiado_Vigente"), subsidiado))
        return;
    PuntoDeControl(ctx, 87, Porcentaje());
    if (!RecodificaColumnas(ctx, QStringLiteral("Subsidiado_No_Vigente"), subsidiado)
        || !RecodificaColumnas(ctx, QStringLiteral("Subsidiado_Historico"), subsidiado)
        || !BorraAnteriores(ctx, kAdministradoras, administradoras))
        return;
    PuntoDeControl(ctx, 100, Porcentaje());
}

} // namespace kelvora
