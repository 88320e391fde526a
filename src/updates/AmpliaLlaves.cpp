/*
 * Builds, for each engine, the ordered list of DDL statements that widen Num_Contrato to 20
 * characters and the institution and provider codes to 15, and hands it to Sentencias for the
 * context's connection. Access gets ListaAccess; every other engine gets ListaSqlServer through
 * SentenciasAmpliaLlaves, which the header also exposes so the list can be had without running it.
 * In both lists, each constraint or index that holds a column is dropped before that column is
 * altered. It is added again only after both of its ends have their new width, so the statements
 * must run in the order given.
 */
#include "updates/AmpliaLlaves.h"

#include "comun/Contexto.h"
#include "updates/Migracion.h"

namespace kelvora {

namespace {

// The Access order works in stages. First each child table's relation to Contrato_Institucion_V is
// dropped and its Num_Contrato altered. Then the parent's Num_Contrato and COD_INSTITUCION are
// altered, and the relations to the children are added again. Only then is
// Institucion.Cod_Institucion altered, before its own relation to the contracts is restored and
// Cod_Institucion_Ant is added at the new width.
QStringList ListaAccess()
{
    // The relation from Institucion comes off first because both of its columns change further
    // down. It is not restored until both are 15 wide.
    QStringList lista{
        QStringLiteral("ALTER TABLE Contrato_Institucion_V  DROP CONSTRAINT Institucion_Contrato_Institucion_V"),
        QStringLiteral("ALTER TABLE Portafolio_Servicios_V  DROP CONSTRAINT Contrato_Institucion_VPortafolio_Servicios_V"),
        QStringLiteral("ALTER TABLE Portafolio_Servicios_V ALTER COLUMN Num_Contrato VARCHAR(20)"),
        QStringLiteral("ALTER TABLE Detalle_Contrato_Interventor  DROP CONSTRAINT "
                       "Contrato_Institucion_VDetalle_Contrato_Interventor"),
        QStringLiteral("ALTER TABLE Detalle_Contrato_Interventor ALTER COLUMN Num_Contrato VARCHAR(20)"),
        QStringLiteral("ALTER TABLE Modificacion_Contrato_IPS  DROP CONSTRAINT "
                       "Contrato_Institucion_VModificacion_Contrato_IPS"),
        QStringLiteral("ALTER TABLE Modificacion_Contrato_IPS  ALTER COLUMN Num_Contrato VARCHAR(20)"),
        QStringLiteral("ALTER TABLE Movimiento_Contrato_Ips DROP CONSTRAINT Contrato_Institucion_VMovimiento_Contrato_Ips"),
        QStringLiteral("ALTER TABLE Movimiento_Contrato_Ips   ALTER COLUMN Num_Contrato VARCHAR(20)"),
        QStringLiteral("ALTER TABLE Contrato_V_Financiacion DROP CONSTRAINT Contrato_Institucion_VContrato_V_Financiacion"),
        QStringLiteral("ALTER TABLE Contrato_V_Financiacion ALTER COLUMN Num_Contrato VARCHAR(20)"),
        QStringLiteral("ALTER TABLE Clausula_Contrato  DROP CONSTRAINT Contrato_Institucion_VClausula_Contrato"),
        QStringLiteral("ALTER TABLE Clausula_Contrato ALTER COLUMN Num_Contrato VARCHAR(20)"),
        QStringLiteral("ALTER TABLE Movimiento_Financiacion_Ips DROP CONSTRAINT "
                       "Contrato_Institucion_VMovimiento_Financiacion_Ips"),
        QStringLiteral("ALTER TABLE Movimiento_Financiacion_Ips  ALTER COLUMN Num_Contrato VARCHAR(20)"),
        QStringLiteral("ALTER TABLE Interventor_Movimiento  DROP CONSTRAINT Contrato_Institucion_VInterventor_Movimiento"),
        QStringLiteral("ALTER TABLE Interventor_Movimiento ALTER COLUMN Num_Contrato VARCHAR(20)"),
        QStringLiteral("ALTER TABLE Contrato_Institucion_V ALTER COLUMN Num_Contrato VARCHAR(20)"),
        QStringLiteral("ALTER TABLE Contrato_Institucion_V ALTER COLUMN COD_INSTITUCION VARCHAR(15)"),
        QStringLiteral("ALTER TABLE Portafolio_Servicios_V ADD CONSTRAINT Contrato_Institucion_VPortafolio_Servicios_V "
                       "FOREIGN KEY (NUM_CONTRATO) REFERENCES CONTRATO_INSTITUCION_V (NUM_CONTRATO)"),
        QStringLiteral("ALTER TABLE Detalle_Contrato_Interventor  ADD CONSTRAINT "
                       "Contrato_Institucion_VDetalle_Contrato_Interventor FOREIGN KEY (NUM_CONTRATO) REFERENCES "
                       "CONTRATO_INSTITUCION_V (NUM_CONTRATO)"),
        QStringLiteral("ALTER TABLE Modificacion_Contrato_IPS ADD CONSTRAINT "
                       "Contrato_Institucion_VModificacion_Contrato_IPS FOREIGN KEY (NUM_CONTRATO) REFERENCES "
                       "CONTRATO_INSTITUCION_V (NUM_CONTRATO)"),
        QStringLiteral("ALTER TABLE Movimiento_Contrato_Ips ADD CONSTRAINT Contrato_Institucion_VMovimiento_Contrato_Ips "
                       "FOREIGN KEY (NUM_CONTRATO) REFERENCES CONTRATO_INSTITUCION_V (NUM_CONTRATO)"),
        QStringLiteral("ALTER TABLE Contrato_V_Financiacion ADD CONSTRAINT Contrato_Institucion_VContrato_V_Financiacion "
                       "FOREIGN KEY (NUM_CONTRATO) REFERENCES CONTRATO_INSTITUCION_V (NUM_CONTRATO)"),
        QStringLiteral("ALTER TABLE Clausula_Contrato ADD CONSTRAINT Contrato_Institucion_VClausula_Contrato FOREIGN KEY "
                       "(NUM_CONTRATO) REFERENCES CONTRATO_INSTITUCION_V (NUM_CONTRATO)"),
        QStringLiteral("ALTER TABLE Movimiento_Financiacion_Ips ADD CONSTRAINT "
                       "Contrato_Institucion_VMovimiento_Financiacion_Ips FOREIGN KEY (NUM_CONTRATO) REFERENCES "
                       "CONTRATO_INSTITUCION_V (NUM_CONTRATO)"),
        QStringLiteral("ALTER TABLE Interventor_Movimiento ADD CONSTRAINT Contrato_Institucion_VInterventor_Movimiento "
                       "FOREIGN KEY (NUM_CONTRATO) REFERENCES CONTRATO_INSTITUCION_V (NUM_CONTRATO)"),
        QStringLiteral("ALTER TABLE Institucion ALTER COLUMN Cod_Institucion VARCHAR(15)"),
        // Dropped above as Institucion_Contrato_Institucion_V, added again
        // under this name.
        QStringLiteral("ALTER TABLE Contrato_Institucion_V  ADD CONSTRAINT InstitucionContrato_Institucion_V FOREIGN KEY "
                       "(Cod_Institucion)  REFERENCES  Institucion (Cod_Institucion)"),
        QStringLiteral("ALTER TABLE Institucion  ADD Cod_Institucion_Ant varchar(15) NULL"),
    };
    // Builds one statement per RIPS table from the same template. For example, "Rips_Calidad"
    // gives ALTER TABLE Rips_Calidad ALTER COLUMN COD_IPS VARCHAR(15). The twelve names are ASCII,
    // so QLatin1String hands them to arg() unchanged. No key on these tables is dropped in the
    // Access list.
    for (const char *tabla : {"Rips_Calidad", "Rips_Consulta", "Rips_Descripcion_Agrupada", "Rips_Hospitalizacion",
                              "Rips_Medicamentos", "Rips_Otros_Servicios", "Rips_Procedimiento", "Rips_Recien_Nacido",
                              "Rips_Remision", "Rips_Remision_Control", "Rips_Servicios_Facturados", "Rips_Urgencia"})
        lista << QStringLiteral("ALTER TABLE %1 ALTER COLUMN COD_IPS VARCHAR(15)").arg(QLatin1String(tabla));
    return lista;
}

// The primary keys of Rips_Calidad and Rips_Remision_Control are dropped so
// that COD_IPS can change, and not added again.
QStringList ListaSqlServer()
{
    // These are the same changes under SQL Server's constraint names. The two foreign keys that
    // reference INSTITUCION, then its primary key and index, are dropped before COD_INSTITUCION
    // changes, because SQL Server will not alter a column that a key or index uses. The column is
    // given NOT NULL again because a primary key column cannot be nullable. The primary key is
    // added back before the foreign keys that reference it, since a foreign key needs a key on the
    // referenced column. CONTRATO_ARS_SEGUIMIENTO's key is dropped and rebuilt around COD_IPS in
    // the same way.
    QStringList lista{
        QStringLiteral("ALTER TABLE CONTRATO_INSTITUCION_V DROP CONSTRAINT CONTRATO_INSTITUCION_V_FK00"),
        QStringLiteral("ALTER TABLE CONTRATO_ARS_SEGUIMIENTO DROP CONSTRAINT FK_CONTRATO_ARS_SEGUIMIENTO_INSTITUCION"),
        QStringLiteral("ALTER TABLE Contrato_Institucion_V ALTER COLUMN Num_Contrato VARCHAR(20)"),
        QStringLiteral("ALTER TABLE INSTITUCION DROP CONSTRAINT INSTITUCION_PK"),
        QStringLiteral("DROP INDEX INSTITUCION.INSTITUCIONCOD_INSTITUCION"),
        QStringLiteral("ALTER TABLE INSTITUCION ALTER COLUMN COD_INSTITUCION VARCHAR(15) NOT NULL"),
        QStringLiteral("DROP INDEX CONTRATO_INSTITUCION_V.InstitucionContrato_Institucion_V"),
        QStringLiteral("DROP INDEX CONTRATO_INSTITUCION_V.Contrato_Institucion_VCod_Institucion"),
        QStringLiteral("ALTER TABLE CONTRATO_INSTITUCION_V ALTER COLUMN COD_INSTITUCION VARCHAR(15) NOT NULL"),
        QStringLiteral("ALTER TABLE CONTRATO_ARS_SEGUIMIENTO DROP CONSTRAINT aaaaaContrato_ARS_Seguimiento_PK"),
        QStringLiteral("ALTER TABLE CONTRATO_ARS_SEGUIMIENTO ALTER COLUMN COD_IPS VARCHAR(15) NOT NULL"),
        QStringLiteral("ALTER TABLE INSTITUCION ADD CONSTRAINT INSTITUCION_PK PRIMARY KEY (COD_INSTITUCION)"),
        QStringLiteral("ALTER TABLE CONTRATO_ARS_SEGUIMIENTO ADD CONSTRAINT aaaaaContrato_ARS_Seguimiento_PK PRIMARY KEY "
                       "(COD_MUNICIPIO, COD_ARS, NUM_CONTRATO, COD_IPS)"),
        QStringLiteral("CREATE INDEX INSTITUCIONCOD_INSTITUCION ON INSTITUCION (COD_INSTITUCION)"),
        QStringLiteral("ALTER TABLE CONTRATO_INSTITUCION_V ADD CONSTRAINT CONTRATO_INSTITUCION_V_FK00 FOREIGN KEY "
                       "(COD_INSTITUCION) REFERENCES INSTITUCION (COD_INSTITUCION)"),
        QStringLiteral("ALTER TABLE CONTRATO_ARS_SEGUIMIENTO ADD CONSTRAINT FK_CONTRATO_ARS_SEGUIMIENTO_INSTITUCION "
                       "FOREIGN KEY (COD_IPS) REFERENCES INSTITUCION (COD_INSTITUCION)"),
        QStringLiteral("CREATE INDEX InstitucionContrato_Institucion_V ON CONTRATO_INSTITUCION_V (Cod_Institucion)"),
        QStringLiteral("CREATE INDEX Contrato_Institucion_VCod_Institucion ON CONTRATO_INSTITUCION_V (Cod_Institucion)"),
        QStringLiteral("ALTER TABLE RIPS_Calidad DROP CONSTRAINT aaaaaRips_Calidad_PK"),
        QStringLiteral("ALTER TABLE RIPS_Remision_Control DROP CONSTRAINT aaaaaRips_Remision_Control_PK"),
    };
    // Unlike the Access template, this one keeps NOT NULL. COD_IPS of Rips_Calidad and
    // Rips_Remision_Control belongs to the keys dropped just above, which is what lets those two
    // columns change.
    const QString amplia = QStringLiteral("ALTER TABLE %1 ALTER COLUMN COD_IPS VARCHAR(15) Not Null");
    // Covers the first ten RIPS tables. For example, "Rips_Consulta" gives ALTER TABLE
    // Rips_Consulta ALTER COLUMN COD_IPS VARCHAR(15) Not Null.
    for (const char *tabla : {"Rips_Calidad", "Rips_Consulta", "Rips_Descripcion_Agrupada", "Rips_Hospitalizacion",
                              "Rips_Medicamentos", "Rips_Otros_Servicios", "Rips_Procedimiento", "Rips_Recien_Nacido",
                              "Rips_Remision", "Rips_Remision_Control"})
        lista << amplia.arg(QLatin1String(tabla));
    // Rips_Remision_Archivos calls its provider column COD_PRESTADOR, so its statement is written
    // out here, between the tables that use COD_IPS, rather than built from the template.
    lista << QStringLiteral("ALTER TABLE Rips_Remision_Archivos ALTER COLUMN COD_PRESTADOR VARCHAR(15) Not Null");
    for (const char *tabla : {"Rips_Servicios_Facturados", "Rips_Urgencia"})
        lista << amplia.arg(QLatin1String(tabla));
    return lista;
}

} // namespace

// The choice rests only on blnEsAccess, so every engine for which it is false runs the SQL Server
// statements. Sentencias receives the whole list in one call.
void AmpliaLlavesContratoInstitucion(Contexto &ctx)
{
    Sentencias(ctx, ctx.blnEsAccess ? ListaAccess() : SentenciasAmpliaLlaves());
}

// A fresh list is built on each call. The statements carry no engine test of their own.
QStringList SentenciasAmpliaLlaves()
{
    return ListaSqlServer();
}

} // namespace kelvora
