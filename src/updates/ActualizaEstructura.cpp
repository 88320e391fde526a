#include "updates/ActualizaEstructura.h"

#include "comun/Contexto.h"
#include "comun/Politica.h"
#include "updates/EsquemaParametros.h"
#include "updates/Migracion.h"

namespace kelvora {

namespace {

// The RIPS indexes: each engine's drop, and the creation that every engine
// takes.
struct IndiceRips {
    const char16_t *quitaAccess;
    const char16_t *quitaSqlServer;
    const char16_t *crea;
};

const IndiceRips kIndices[] = {
    {u"DROP INDEX [RIPS_CONSULTA] ON [RIPS_CONSULTA] ", u"DROP INDEX RIPS_CONSULTA.RIPS_CONSULTA",
     u"CREATE  INDEX [RIPS_CONSULTA] ON[RIPS_CONSULTA]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], [NUM_DOCUMENTO], "
     u"[FECHA_CONSULTA], [COD_CONSULTA]) "},
    {u"DROP INDEX [RIPS_DA] ON [RIPS_DESCRIPCION_AGRUPADA]", u"DROP INDEX RIPS_DESCRIPCION_AGRUPADA.RIPS_DA",
     u"CREATE  INDEX [RIPS_DA] ON[RIPS_DESCRIPCION_AGRUPADA]([COD_IPS], [NUM_FACTURA], [COD_CONCEPTO]) "},
    {u"DROP INDEX [RIPS_HOSP]  ON [RIPS_HOSPITALIZACION]", u"DROP INDEX RIPS_HOSPITALIZACION.RIPS_HOSP",
     u"CREATE  INDEX [RIPS_HOSP] ON[RIPS_HOSPITALIZACION]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], "
     u"[NUM_DOCUMENTO], [FECHA_INGRESO]) "},
    {u"DROP INDEX [RIPS_MED]  ON [RIPS_MEDICAMENTOS]", u"DROP INDEX RIPS_MEDICAMENTOS.RIPS_MED",
     u"CREATE  INDEX [RIPS_MED] ON[RIPS_MEDICAMENTOS]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], [NUM_DOCUMENTO], "
     u"[COD_MEDICAMENTO], [Tipo_MEDICAMENTO], [NOMBRE_GENERICO]) "},
    {u"DROP INDEX [RIPS_OTSERV]  ON [RIPS_OTROS_SERVICIOS]", u"DROP INDEX RIPS_OTROS_SERVICIOS.RIPS_OTSERV",
     u"CREATE  INDEX [RIPS_OTSERV] ON[RIPS_OTROS_SERVICIOS]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], "
     u"[NUM_DOCUMENTO], [COD_SERVICIO], [NOMBRE_SERVICIO]) "},
    {u"DROP INDEX [RIPS_PROCED]  ON [RIPS_PROCEDIMIENTO]", u"DROP INDEX RIPS_PROCEDIMIENTO.RIPS_PROCED",
     u"CREATE  INDEX [RIPS_PROCED] ON[RIPS_PROCEDIMIENTO]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], "
     u"[NUM_DOCUMENTO], [FECHA_PROCEDIMIENTO], [COD_PROCEDIMIENTO]) "},
    {u"DROP INDEX [RIPS_RECNAC] ON [RIPS_RECIEN_NACIDO]", u"DROP INDEX RIPS_RECIEN_NACIDO.RIPS_RECNAC",
     u"CREATE  INDEX [RIPS_RECNAC] ON[RIPS_RECIEN_NACIDO]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO_MADRE], "
     u"[NUM_DOCUMENTO_MADRE], [FECHA_NACIMIENTO], [HORA_NACIMIENTO]) "},
    {u"DROP INDEX [RIPS_SERVFACT]  ON [RIPS_SERVICIOS_FACTURADOS]", u"DROP INDEX RIPS_SERVICIOS_FACTURADOS.RIPS_SERVFACT",
     u"CREATE  INDEX [RIPS_SERVFACT] ON[RIPS_SERVICIOS_FACTURADOS]([COD_IPS], [NUM_FACTURA], [COD_EAS]) "},
    {u"DROP INDEX [RIPS_URGENCIA]  ON [RIPS_URGENCIA]", u"DROP INDEX RIPS_URGENCIA.RIPS_URGENCIA",
     u"CREATE  INDEX [RIPS_URGENCIA] ON[RIPS_URGENCIA]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], [NUM_DOCUMENTO], "
     u"[FECHA_INGRESO], [HORA_INGRESO]) "},
};

// Every drop first, then every creation. False when the routine must
// return.
bool RehaceIndices(Contexto &ctx, const char16_t *IndiceRips::*quita)
{
    for (const IndiceRips &indice : kIndices)
        if (!Sentencia(ctx, QString::fromUtf16(indice.*quita)))
            return false;
    for (const IndiceRips &indice : kIndices)
        if (!Sentencia(ctx, QString::fromUtf16(indice.crea)))
            return false;
    return true;
}

bool SecuenciaAccess(Contexto &ctx)
{
    if (!Sentencias(ctx, {QStringLiteral("UPDATE DIAGNOSTICO SET NOMBRE125_DX = Mid$(Nombre_Dx, 1, 125)"),
                          QStringLiteral("UPDATE DIAGNOSTICOCIE9 SET NOMBRE125_DX = Mid$(Nombre_Dx, 1, 125)"),
                          QStringLiteral("ALTER TABLE NivelesSisben ALTER COLUMN PUNTAJE_INICIAL DOUBLE"),
                          QStringLiteral("ALTER TABLE NivelesSisben ALTER COLUMN PUNTAJE_FINAL DOUBLE"),
                          QStringLiteral("ALTER TABLE Sisben ALTER COLUMN PUNTAJE_SISBEN DOUBLE"),
                          QStringLiteral("ALTER TABLE Subsidiado_Vigente ALTER COLUMN PUNTAJE_SISBEN DOUBLE"),
                          QStringLiteral("ALTER TABLE Subsidiado_No_Vigente ALTER COLUMN PUNTAJE_SISBEN DOUBLE")}))
        return false;
    PuntoDeControl(ctx, 45);
    return CreaEsquemaParametros(ctx)
           && Sentencias(ctx, {QStringLiteral("CREATE TABLE Dx21grupos (Cod21gg int NOT NULL , Descripcion varchar "
                                              "(125) NULL)"),
                               QStringLiteral("CREATE TABLE Dx298grupos (Cod298 int NOT NULL , Descripcion varchar "
                                              "(125) NULL)")})
           && RehaceIndices(ctx, &IndiceRips::quitaAccess);
}

bool SecuenciaSqlServer(Contexto &ctx)
{
    if (!Sentencias(ctx, {QStringLiteral("UPDATE DIAGNOSTICO SET NOMBRE125_DX = SUBSTRING(Nombre_Dx, 1, 125)"),
                          QStringLiteral("UPDATE DIAGNOSTICOCIE9 SET NOMBRE125_DX = SUBSTRING(Nombre_Dx, 1, 125)"),
                          QStringLiteral("ALTER TABLE NivelesSisben ADD PUNTAJE_INICIAL_NVO NUMERIC(5,2)"),
                          QStringLiteral("ALTER TABLE NivelesSisben ADD PUNTAJE_FINAL_NVO NUMERIC(5,2)"),
                          QStringLiteral("ALTER TABLE NivelesSisben ALTER COLUMN PUNTAJE_INICIAL NUMERIC(5,2)")}))
        return false;
    PuntoDeControl(ctx, 80);
    return Sentencias(
               ctx,
               {QStringLiteral("ALTER TABLE NivelesSisben ALTER COLUMN PUNTAJE_FINAL NUMERIC(5,2)"),
                QStringLiteral("ALTER TABLE Sisben ALTER COLUMN PUNTAJE_SISBEN NUMERIC(5,2)"),
                QStringLiteral("ALTER TABLE Subsidiado_Vigente ALTER COLUMN PUNTAJE_SISBEN NUMERIC(5,2)"),
                QStringLiteral("ALTER TABLE Subsidiado_No_Vigente ALTER COLUMN PUNTAJE_SISBEN NUMERIC(5,2)"),
                QStringLiteral("CREATE TABLE Dx21grupos (Cod21gg [int] NOT NULL , Descripcion [nvarchar] (125) NULL) "
                               "ON [PRIMARY]"),
                QStringLiteral("CREATE TABLE Dx298grupos (Cod298 [int] NOT NULL , Descripcion [nvarchar] (125) NULL) "
                               "ON [PRIMARY]")})
           && RehaceIndices(ctx, &IndiceRips::quitaSqlServer);
}

} // namespace

void ActualizaEstructura(Contexto &ctx)
{
    Pantalla &pantalla = ctx.pantalla;
    if (!Paso(ctx, [&] { pantalla.fijaProceso(QStringLiteral("Actualizando Estructura de Base de Datos  . . .")); }))
        return;
    pantalla.fijaMaximo(100);
    pantalla.fijaValor(0);
    if (!Sentencias(ctx, {QStringLiteral("ALTER TABLE Contratacion_ARS ALTER COLUMN COD_CONCEPTO VARCHAR(2) NOT NULL"),
                          QStringLiteral("ALTER TABLE Rips_Descripcion_Agrupada ALTER COLUMN COD_CONCEPTO VARCHAR(2) "
                                         "NOT NULL"),
                          ctx.blnEsAccess
                              ? QStringLiteral("ALTER TABLE Rips_Otros_Servicios ALTER COLUMN CANTIDAD DOUBLE")
                              : QStringLiteral("ALTER TABLE Rips_Otros_Servicios ALTER COLUMN CANTIDAD NUMERIC(15)"),
                          QStringLiteral("ALTER TABLE RIPS_Remision_Control ALTER COLUMN Remision Varchar(50) Not NULL"),
                          QStringLiteral("ALTER TABLE Rips_Remision_Archivos ALTER COLUMN Cod_Prestador Varchar(15) Not "
                                         "NULL"),
                          QStringLiteral("ALTER TABLE DiagnosticoCIE9 ADD Nombre125_Dx VARCHAR(125)"),
                          QStringLiteral("ALTER TABLE Diagnostico     ADD Nombre125_Dx VARCHAR(125)")}))
        return;
    PuntoDeControl(ctx, 17);
    if (!(ctx.blnEsAccess ? SecuenciaAccess(ctx) : SecuenciaSqlServer(ctx)))
        return;
    PuntoDeControl(ctx, 100);
}

} // namespace kelvora
