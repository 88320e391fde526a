/*
 * Tests, with GoogleTest and once per engine named in the suite's parameter, that the family
 * schema is built from nothing with its seed rows, and that SQL Server statements of the
 * migrations and loaders reach the engine with SQL Server's effects and error numbers. The fixture
 * Familia runs the engine setup first and then builds an empty schema, so every test starts from
 * the same tables. Its helpers read one scalar, turn a thrown Error into its number, and count
 * indexes under the name NombreIndice gives. The table-driven tests walk kSentencias, kValores and
 * kMigracion under SCOPED_TRACE, so a failing row is named in the output. Error numbers come from
 * the numero namespace and are only compared.
 */
#include "inicio/Esquema.h"
#include "engine/EntornoOdbc.h"

#include <QDateTime>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The family database created from empty on the engine under test.
class Familia : public EnMotor {
protected:
    // The base setup has to run first, because it is what may mark the engine as skipped. The
    // schema is built only when the test still runs, so a skipped engine never reaches
    // creaFamilia.
    void SetUp() override
    {
        EnMotor::SetUp();
        if (!IsSkipped())
            creaFamilia();
    }

    // An empty database with the family schema.
    void creaFamilia()
    {
        // On PostgreSQL the familia schema is dropped with everything in it and made again, and
        // search_path sends unqualified names to it, so no table from an earlier test survives. On
        // the other engines only CreaEsquema runs. The schema name must match the one that indices
        // filters pg_indexes on.
        if (esPostgres())
            for (const char *sql : {"DROP SCHEMA IF EXISTS familia CASCADE", "CREATE SCHEMA familia",
                                    "SET search_path TO familia"})
                cnn.ejecutaNativo(QString::fromUtf8(sql));
        // CreaEsquema builds the tables and seeds over this same connection, so on PostgreSQL they
        // land in familia.
        CreaEsquema(cnn);
    }

    // Reads the first column of the first row. When there are no rows it returns a null QVariant,
    // which toInt turns into 0 and toString into empty text.
    QVariant valor(const QString &sql)
    {
        Resultado r = cnn.consulta(sql);
        return r.eof() ? QVariant() : r.campo(0);
    }

    // Returns 0 when the statement runs, or the number of the Error it throws. Only Error is
    // caught, so any other exception still ends the test as a failure.
    qint32 error(const QString &sql)
    {
        try {
            cnn.ejecuta(sql);
        } catch (const Error &e) {
            return e.numero();
        }
        return 0;
    }

    // How many indexes of the table carry the name.
    int indices(const QString &tabla, const QString &indice)
    {
        // The stored name comes from NombreIndice, so this count does not depend on how table and
        // index names are combined.
        const QString nombre = NombreIndice(tabla, indice);
        // Asks the engine's own catalog: pg_indexes within familia on PostgreSQL, or sqlite_master
        // rows of type index otherwise. count(*) yields one row even when nothing matches, so a
        // missing index reads as 0 and not as an empty result.
        return cnn.consultaNativa(esPostgres()
                                      ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE "
                                                       "schemaname = 'familia' AND indexname = ?")
                                      : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                                       "type = 'index' AND name = ?"),
                                  {nombre})
            .campo(0)
            .toInt();
    }
};

// Checks a newly built database: the seed counts, that municipality codes agree with their
// department, sample names, the seeded RIPS_CONSULTA index, and two column positions in
// INSTITUCION.
TEST_P(Familia, SeCreaDesdeCeroConSusSemillas)
{
    // Every municipality and non-municipalised area, with its department.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Municipio")).toInt(), 1123);
    // Counts the distinct departments among the seeded municipalities.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(DISTINCT Cod_Departamento) FROM Municipio")).toInt(), 33);
    // A row is counted when the first two characters of its municipality code differ from its
    // department column, and the seeds must give none. For example, 05360 must sit under
    // department 05.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Municipio "
                                   "WHERE SUBSTRING(Cod_Municipio, 1, 2) <> Cod_Departamento"))
                  .toInt(),
              0);
    // The names are UTF-16 literals, so accents and the comma in the capital's name are compared
    // with the stored text exactly.
    const std::pair<const char *, const char16_t *> kMunicipios[] = {
        {"05360", u"Itagüí"},         {"11001", u"Bogotá, D.C."},   {"52001", u"Pasto"},
        {"91263", u"El Encanto"},     {"94343", u"Barranco Minas"}, {"97511", u"Pacoa"},
        {"15232", u"Chíquiza"},       {"13670", u"San Pablo"},      {"85325", u"San Luis de Palenque"},
    };
    // Each code is bound to one prepared lookup. The code is appended to a failure so that the row
    // at fault is named.
    for (const auto &[codigo, nombre] : kMunicipios)
        EXPECT_EQ(cnn.prepara(QStringLiteral("SELECT Nombre_Municipio FROM Municipio WHERE Cod_Municipio = ?"))
                      .consulta({QString::fromLatin1(codigo)})
                      .campo(0)
                      .toString(),
                  QString::fromUtf16(nombre))
            << codigo;
    // The index created by the schema for RIPS_CONSULTA exists exactly once.
    EXPECT_EQ(indices(QStringLiteral("RIPS_CONSULTA"), QStringLiteral("RIPS_CONSULTA")), 1);
    // The institution columns that the loader reads by position.
    Resultado institucion = cnn.consulta(QStringLiteral("SELECT * FROM INSTITUCION"));
    // The names are compared ignoring case, since an engine may report a column name in a
    // different case than the schema declared it.
    EXPECT_TRUE(institucion.nombreCampo(2).compare(u"Tipo_Institucion", Qt::CaseInsensitive) == 0);
    EXPECT_TRUE(institucion.nombreCampo(33).compare(u"Tipo_BarrioVereda", Qt::CaseInsensitive) == 0);
}

} // namespace

namespace {

// A statement of the migrations or loaders, run on the family database after
// its preparation; the check reads what it did.
struct CasoSentencia {
    // Label that SCOPED_TRACE shows for the case.
    const char *nombre;
    // Statements run through ejecuta without a check. An Error here ends the test, instead of
    // counting as a case that failed.
    QStringList preparacion;
    // Statements under test; every one of them must return error 0.
    QStringList sentencias;
    // Query whose first column, read row by row, forms the observed result.
    const char *consulta;
    // The expected values joined by '|', with a null written as empty text. In
    // ActualizacionConUnionInterna, for example, the third row's null leaves a trailing '|'.
    const char *esperado;
};

// Date-times are written in one fixed form so that both engines produce the same text. Every other
// value goes through toString, where a null becomes empty text.
QString Texto(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss");
    return v.toString();
}

// The cases are in SQL Server syntax: a widened column, UPDATE and DELETE through aliases and
// joins, SELECT INTO, CONVERT style 103, ISNUMERIC, a rebuilt key and TOP. In SELECT INTO, only
// EPS009 is both listed and present, and it becomes 'EPS' + 'S' + '09' = EPSS09. For the
// telephones, the truncate removes row 9, while '604-444', '' and NULL are filtered out, leaving
// three rows. In ActualizacionConUnionInterna, VIEJO maps to 050010000101, OTRO finds no match and
// stays, and the null row stays null.
const CasoSentencia kSentencias[] = {
    {"ColumnaAmpliadaConservaDatos",
     {"INSERT INTO Contratacion_ARS (Cod_Municipio, Cod_ARS, COD_CONCEPTO) VALUES ('05001', 'EPS001', 'A')"},
     {"ALTER TABLE Contratacion_ARS ALTER COLUMN COD_CONCEPTO VARCHAR(2) NOT NULL",
      "INSERT INTO Contratacion_ARS (Cod_Municipio, Cod_ARS, COD_CONCEPTO) VALUES ('05001', 'EPS002', 'AB')"},
     "SELECT COD_CONCEPTO FROM Contratacion_ARS ORDER BY Cod_ARS", "A|AB"},
    {"ActualizacionConUnionInterna",
     {"INSERT INTO INSTITUCION (COD_INSTITUCION, Cod_Institucion_Ant) VALUES ('050010000101', 'VIEJO')",
      "INSERT INTO Sangre VALUES (1, 'VIEJO', NULL)", "INSERT INTO Sangre VALUES (2, 'OTRO', NULL)",
      "INSERT INTO Sangre VALUES (3, NULL, NULL)"},
     {"Update Sangre Set Cod_Institucion = I.Cod_Institucion From Sangre as S INNER JOIN Institucion AS I "
      "ON S.Cod_Institucion = I.Cod_Institucion_Ant"},
     "SELECT Cod_Institucion FROM Sangre ORDER BY Consecutivo", "050010000101|OTRO|"},
    {"ActualizacionDeAliasConTablasSeparadasPorComas",
     {"INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('050010123401')",
      "INSERT INTO INSTITUCION (COD_INSTITUCION, Cod_Institucion_Ant) VALUES ('050010123402', 'VIEJO')",
      "INSERT INTO Rips_Consulta (COD_IPS, NUM_FACTURA) VALUES ('VIEJO', 'F1')",
      "INSERT INTO Rips_Consulta (COD_IPS, NUM_FACTURA) VALUES ('OTRO', 'F2')"},
     {"UPDATE R SET R.Cod_Ips  = I1.Cod_Institucion FROM Institucion  as I1, Institucion as I2, "
      "Rips_Consulta as R WHERE Substring(I1.Cod_Institucion,6,5) = Substring(I2.Cod_Institucion,6,5) "
      "AND Substring(I1.Cod_Institucion,11,2) = '01' AND R.Cod_Ips = I2.Cod_Institucion_Ant"},
     "SELECT COD_IPS FROM Rips_Consulta ORDER BY NUM_FACTURA", "050010123401|OTRO"},
    {"ActualizacionConUnionExterna",
     {"Alter Table Portafolio_Servicio Add Estado Varchar(2)",
      "INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('050010000101')",
      "INSERT INTO Portafolio_Servicio (Cod_Institucion, Cod_Servicio, Estado) VALUES ('050010000101', '0001', 'AC')",
      "INSERT INTO Portafolio_Servicio (Cod_Institucion, Cod_Servicio, Estado) VALUES ('BORRADA', '0001', 'AC')"},
     {"Update P Set P.Estado = 'IN' From Portafolio_Servicio as P Left Join Institucion as I On "
      "I.Cod_Institucion = p.Cod_Institucion Where I.Cod_Institucion Is Null "},
     "SELECT Estado FROM Portafolio_Servicio ORDER BY Cod_Institucion", "AC|IN"},
    {"BorradoDeAliasConUnionExterna",
     {"Alter table CUPS add Tipo_Cups  varchar(2) NULL",
      "INSERT INTO CUPS (Cod_Cups, Tipo_Cups) VALUES ('A1', '1')",
      "INSERT INTO CUPS (Cod_Cups, Tipo_Cups) VALUES ('B2', '2')",
      "INSERT INTO Servicio (Cod_Servicio) VALUES ('0001')",
      "INSERT INTO Servicio_Cups VALUES ('0001', 'A1')", "INSERT INTO Servicio_Cups VALUES ('0001', 'B2')",
      "INSERT INTO Poblacion_Emergencia VALUES (1, 'A1', NULL)"},
     {"DELETE S FROM SERVICIO_CUPS AS S LEFT JOIN CUPS AS C ON C.COD_CUPS=S.COD_CUPS  WHERE C.Tipo_CUPS = '1'",
      "DELETE S FROM POBLACION_EMERGENCIA AS S LEFT JOIN CUPS AS C ON C.COD_CUPS=S.COD_CUPS  WHERE C.Tipo_CUPS = '1'",
      "DELETE FROM CUPS WHERE Tipo_CUPS = '1'"},
     "SELECT Cod_Cups FROM Servicio_Cups UNION ALL SELECT Cod_Cups FROM Poblacion_Emergencia "
     "UNION ALL SELECT Cod_Cups FROM CUPS",
     "B2|B2"},
    {"SeleccionHaciaTablaNuevaYRecodificacion",
     {"INSERT INTO ADMINISTRADORAS_SALUD (COD_EAS, NOMBRE_EAS) VALUES ('EPS009', 'UNA')",
      "INSERT INTO ADMINISTRADORAS_SALUD (COD_EAS, NOMBRE_EAS) VALUES ('EPS010', 'OTRA')"},
     {"Select * Into Administradoras_Salud_T From Administradoras_Salud Where Cod_EAS In ('EPS009', "
      "'EPS033', 'EPS002', 'EPS003', 'EPS014', 'EPS026', 'EPS016')",
      "Update Administradoras_Salud_T Set Cod_EAS = substring(Cod_EAS, 1, 3) + 'S' + substring(Cod_EAS, 5, 2) "
      "Where Cod_EAS In ('EPS009', 'EPS033', 'EPS002', 'EPS003', 'EPS014', 'EPS026', 'EPS016')"},
     "SELECT Cod_EAS FROM Administradoras_Salud_T", "EPSS09"},
    {"FechaDiaMesAnio",
     {"INSERT INTO P_Indicador VALUES ('F1', 'N', 'T', NULL)"},
     {"INSERT INTO P_Indicador_Matriz VALUES ('F1', NULL, 'D', NULL, 'M','R', convert(datetime, '25/12/2020', 103), "
      "'U', Convert(datetime, '', 103))"},
     "SELECT Fecha_Revision FROM P_Indicador_Matriz UNION ALL SELECT Fecha_Sistema FROM P_Indicador_Matriz",
     "2020-12-25 00:00:00|1900-01-01 00:00:00"},
    {"TelefonosQueSqlServerTomaPorNumeros",
     {"INSERT INTO INSTITUCION (COD_INSTITUCION, Telefono) VALUES ('1', '6044445566')",
      "INSERT INTO INSTITUCION (COD_INSTITUCION, Telefono) VALUES ('2', '604-444')",
      "INSERT INTO INSTITUCION (COD_INSTITUCION, Telefono) VALUES ('3', '')",
      "INSERT INTO INSTITUCION (COD_INSTITUCION, Telefono) VALUES ('4', NULL)",
      "INSERT INTO INSTITUCION (COD_INSTITUCION, Telefono) VALUES ('5', '+576044445566')",
      "INSERT INTO INSTITUCION (COD_INSTITUCION, Telefono) VALUES ('6', '604,4445566')",
      "INSERT INTO Telefono_Institucion VALUES ('9', '1')"},
     {"Truncate Table Telefono_Institucion",
      "Insert Into Telefono_Institucion Select Cod_Institucion, Telefono From Institucion Where Telefono Is Not "
      "NULL And Telefono <> '' And IsNumeric(Telefono) = 1"},
     "SELECT Telefono FROM Telefono_Institucion ORDER BY Cod_Institucion", "6044445566|+576044445566|604,4445566"},
    {"LlavePrimariaAgregadaRechazaDuplicados",
     {"INSERT INTO PROFESIONAL_SALUD (MATRICULA, Nombres) VALUES ('77', 'ANA')"},
     {"ALTER TABLE PROFESIONAL_SALUD DROP CONSTRAINT PROFESIONAL_SALUD_PK",
      "Alter table Profesional_Salud alter Column MATRICULA numeric(15, 0) Not Null",
      "ALTER TABLE dbo.PROFESIONAL_SALUD ADD CONSTRAINT PROFESIONAL_SALUD_PK PRIMARY KEY CLUSTERED (MATRICULA) "},
     "SELECT MATRICULA FROM PROFESIONAL_SALUD", "77"},
    {"PrimeraFila",
     {"INSERT INTO Subsidiado_Vigente (Consecutivo_Subsidiado, Num_Hogar) VALUES (1, 4)",
      "INSERT INTO Subsidiado_Vigente (Consecutivo_Subsidiado, Num_Hogar) VALUES (2, 4)"},
     {},
     "Select Top 1 Num_Hogar From Subsidiado_Vigente", "4"},
};

// Runs every kSentencias case on a database of its own.
TEST_P(Familia, SentenciasHacenLoQueHaciaSqlServer)
{
    for (const CasoSentencia &caso : kSentencias) {
        // Names the case in every failure reported inside this iteration.
        SCOPED_TRACE(caso.nombre);
        // The first case uses the database that SetUp built. Each later case calls reinicia and
        // builds the schema again, so it never sees an earlier case's rows or columns.
        if (&caso != kSentencias) {
            reinicia();
            creaFamilia();
        }
        // Preparation comes before the statements under test, because several of those statements
        // read the rows or columns it adds.
        for (const QString &sql : caso.preparacion)
            cnn.ejecuta(sql);
        // A failing statement is reported with its text, and the loop goes on, so the check query
        // below still runs.
        for (const QString &sql : caso.sentencias)
            EXPECT_EQ(error(sql), 0) << sql.toStdString();
        QStringList valores;
        // Reads every row of the check query, first column only.
        for (Resultado r = cnn.consulta(QString::fromUtf8(caso.consulta)); !r.eof(); r.mueveSiguiente())
            valores << Texto(r.campo(0));
        // Joining keeps both the order and the nulls in the comparison. Most check queries carry
        // ORDER BY, so the order they return is fixed.
        EXPECT_EQ(valores.join(u'|'), QString::fromUtf8(caso.esperado));
    }
}

// Drops the primary key, inserts a row and restores the key. After that, a duplicate is an
// integrity violation, a second primary key is rejected, and a column made NOT NULL refuses an
// insert that leaves it out.
TEST_P(Familia, LlavePrimariaAgregadaYColumnaNoNula)
{
    // The dbo. prefix and CLUSTERED are SQL Server forms that must be accepted here.
    for (const char *sql : {"ALTER TABLE PROFESIONAL_SALUD DROP CONSTRAINT PROFESIONAL_SALUD_PK",
                            "INSERT INTO PROFESIONAL_SALUD (MATRICULA, Nombres) VALUES ('77', 'ANA')",
                            "ALTER TABLE dbo.PROFESIONAL_SALUD ADD CONSTRAINT PROFESIONAL_SALUD_PK PRIMARY "
                            "KEY CLUSTERED (MATRICULA) "})
        cnn.ejecuta(QString::fromUtf8(sql));
    // Uses the same MATRICULA as the row inserted above, so the restored key refuses it.
    EXPECT_EQ(error(QStringLiteral("INSERT INTO PROFESIONAL_SALUD (MATRICULA, Nombres) VALUES ('77', 'EVA')")),
              numero::ViolacionIntegridad);
    // The table already has a primary key, so adding another is a rejected command.
    EXPECT_EQ(error(QStringLiteral("ALTER TABLE dbo.PROFESIONAL_SALUD ADD CONSTRAINT OTRA_PK PRIMARY KEY (Nombres)")),
              numero::ComandoRechazado);
    // Makes COD_CONCEPTO NOT NULL. The insert below leaves it out, so it must fail with the
    // integrity number instead of storing null.
    cnn.ejecuta(QStringLiteral("ALTER TABLE Contratacion_ARS ALTER COLUMN COD_CONCEPTO VARCHAR(2) NOT NULL"));
    EXPECT_EQ(error(QStringLiteral("INSERT INTO Contratacion_ARS (Cod_Municipio, Cod_ARS) VALUES ('05001', 'X')")),
              numero::ViolacionIntegridad);
}

// What the translator does not know reaches the engine unchanged and is
// rejected as SQL Server rejected it; a key that the rows break is a
// rejected schema statement.
TEST_P(Familia, RechazosComoEnSqlServer)
{
    // Each of these forms must come back as ComandoRechazado: DELETE with alias.*, UPDATE with AS
    // aliases over a comma join, and UPDATE with an AS alias.
    const char *rechazadas[] = {
        "DELETE S.* FROM SERVICIO_CUPS AS S LEFT JOIN CUPS AS C ON C.COD_CUPS=S.COD_CUPS  WHERE C.Cod_Cups = '1'",
        "UPDATE Sisben AS S, Subsidiado_Vigente AS SV SET SV.Relacion_Cabeza = 'F' WHERE S.Num_Doc = SV.Num_Documento",
        "UPDATE Subsidiado_Vigente AS SV SET SV.Num_Documento_Cabeza = SV.Num_Documento",
    };
    for (const char *sql : rechazadas)
        EXPECT_EQ(error(QString::fromUtf8(sql)), numero::ComandoRechazado) << sql;

    // Inserts an institution whose municipality code the foreign key below is expected not to find
    // among the seeds.
    cnn.ejecuta(QStringLiteral("INSERT INTO INSTITUCION (COD_INSTITUCION, COD_MUNICIPIO) VALUES ('1', '99999')"));
    // Adding the key over a row that breaks it is refused as a schema statement, not as an
    // integrity violation.
    EXPECT_EQ(error(QStringLiteral("ALTER TABLE INSTITUCION ADD CONSTRAINT Institucion_Municipio_FK FOREIGN KEY "
                                   "(COD_MUNICIPIO) REFERENCES Municipio (Cod_Municipio)")),
              numero::ComandoRechazado);
}

// Drops the seeded index, recreates it, and checks that a second creation is refused.
TEST_P(Familia, IndiceBorradoYCreadoDeNuevoExisteUnaVez)
{
    const QString tabla = QStringLiteral("RIPS_CONSULTA");
    // Uses SQL Server's table.index form of DROP INDEX.
    cnn.ejecuta(QStringLiteral("DROP INDEX RIPS_CONSULTA.RIPS_CONSULTA"));
    EXPECT_EQ(indices(tabla, tabla), 0);
    // Bracketed names, a double space and no space after ON, exactly as the migration writes them.
    const QString crea = QStringLiteral(
        "CREATE  INDEX [RIPS_CONSULTA] ON[RIPS_CONSULTA]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], "
        "[NUM_DOCUMENTO], [FECHA_CONSULTA], [COD_CONSULTA]) ");
    // The first creation succeeds. The same text run again must be refused, and the count must
    // stay at one.
    cnn.ejecuta(crea);
    EXPECT_EQ(error(crea), numero::ComandoRechazado);
    EXPECT_EQ(indices(tabla, tabla), 1);
}

// Migrations are run again and again: the second time, what exists already
// or is gone already fails under the numbers that the error policies pass over.
TEST_P(Familia, SegundaVezFallaConNumerosTolerados)
{
    // Each pair holds a statement and the number its second run must return.
    const std::pair<const char *, qint32> migraciones[] = {
        {"ALTER TABLE Diagnostico     ADD Nombre125_Dx VARCHAR(125)", numero::ComandoRechazado},
        {"CREATE TABLE Dx21grupos (Cod21gg [int] NOT NULL , Descripcion [nvarchar] (125) NULL) ON [PRIMARY]",
         numero::ComandoRechazado},
        {"DROP INDEX RIPS_CONSULTA.RIPS_CONSULTA", numero::ComandoRechazado},
        {"ALTER TABLE CONTRATO_INSTITUCION_V DROP CONSTRAINT CONTRATO_INSTITUCION_V_FK00", numero::ComandoRechazado},
        {"ALTER TABLE INSTITUCION ADD CONSTRAINT Otra_FK FOREIGN KEY (COD_MUNICIPIO) REFERENCES Municipio (Cod_Municipio)",
         numero::ComandoRechazado},
        {"Drop Table Administradoras_Salud_T", numero::ObjetoInexistente},
    };
    // Runs each statement twice in a row on the same database.
    for (const auto &[sql, segunda] : migraciones) {
        const QString texto = QString::fromUtf8(sql);
        const qint32 primera = error(texto);
        // A first run either succeeds or finds nothing to drop. Either way the object is gone
        // afterwards, so the second Drop Table reports ObjetoInexistente.
        EXPECT_TRUE(primera == 0 || primera == numero::ObjetoInexistente) << sql;
        EXPECT_EQ(error(texto), segunda) << sql;
    }
}

// The structure update and the key widening as SQL Server runs them, twice,
// under the error policy of the migrations: only the three tolerated numbers
// may stop a statement.
const char *const kMigracion[] = {
    "ALTER TABLE Contratacion_ARS ALTER COLUMN COD_CONCEPTO VARCHAR(2) NOT NULL",
    "ALTER TABLE Rips_Descripcion_Agrupada ALTER COLUMN COD_CONCEPTO VARCHAR(2) NOT NULL",
    "ALTER TABLE Rips_Otros_Servicios ALTER COLUMN CANTIDAD NUMERIC(15)",
    "ALTER TABLE RIPS_Remision_Control ALTER COLUMN Remision Varchar(50) Not NULL",
    "ALTER TABLE Rips_Remision_Archivos ALTER COLUMN Cod_Prestador Varchar(15) Not NULL",
    "ALTER TABLE DiagnosticoCIE9 ADD Nombre125_Dx VARCHAR(125)",
    "ALTER TABLE Diagnostico     ADD Nombre125_Dx VARCHAR(125)",
    "UPDATE DIAGNOSTICO SET NOMBRE125_DX = SUBSTRING(Nombre_Dx, 1, 125)",
    "UPDATE DIAGNOSTICOCIE9 SET NOMBRE125_DX = SUBSTRING(Nombre_Dx, 1, 125)",
    "ALTER TABLE NivelesSisben ADD PUNTAJE_INICIAL_NVO NUMERIC(5,2)",
    "ALTER TABLE NivelesSisben ADD PUNTAJE_FINAL_NVO NUMERIC(5,2)",
    "ALTER TABLE NivelesSisben ALTER COLUMN PUNTAJE_INICIAL NUMERIC(5,2)",
    "ALTER TABLE NivelesSisben ALTER COLUMN PUNTAJE_FINAL NUMERIC(5,2)",
    "ALTER TABLE Sisben ALTER COLUMN PUNTAJE_SISBEN NUMERIC(5,2)",
    "ALTER TABLE Subsidiado_Vigente ALTER COLUMN PUNTAJE_SISBEN NUMERIC(5,2)",
    "ALTER TABLE Subsidiado_No_Vigente ALTER COLUMN PUNTAJE_SISBEN NUMERIC(5,2)",
    "CREATE TABLE Dx21grupos (Cod21gg [int] NOT NULL , Descripcion [nvarchar] (125) NULL) ON [PRIMARY]",
    "CREATE TABLE Dx298grupos (Cod298 [int] NOT NULL , Descripcion [nvarchar] (125) NULL) ON [PRIMARY]",
    "DROP INDEX RIPS_CONSULTA.RIPS_CONSULTA",
    "DROP INDEX RIPS_DESCRIPCION_AGRUPADA.RIPS_DA",
    "CREATE  INDEX [RIPS_CONSULTA] ON[RIPS_CONSULTA]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], [NUM_DOCUMENTO], "
    "[FECHA_CONSULTA], [COD_CONSULTA]) ",
    "CREATE  INDEX [RIPS_DA] ON[RIPS_DESCRIPCION_AGRUPADA]([COD_IPS], [NUM_FACTURA], [COD_CONCEPTO]) ",
    "ALTER TABLE CONTRATO_INSTITUCION_V DROP CONSTRAINT CONTRATO_INSTITUCION_V_FK00",
    "ALTER TABLE CONTRATO_ARS_SEGUIMIENTO DROP CONSTRAINT FK_CONTRATO_ARS_SEGUIMIENTO_INSTITUCION",
    "ALTER TABLE Contrato_Institucion_V ALTER COLUMN Num_Contrato VARCHAR(20)",
    "ALTER TABLE INSTITUCION DROP CONSTRAINT INSTITUCION_PK",
    "DROP INDEX INSTITUCION.INSTITUCIONCOD_INSTITUCION",
    "ALTER TABLE INSTITUCION ALTER COLUMN COD_INSTITUCION VARCHAR(15) NOT NULL",
    "DROP INDEX CONTRATO_INSTITUCION_V.InstitucionContrato_Institucion_V",
    "DROP INDEX CONTRATO_INSTITUCION_V.Contrato_Institucion_VCod_Institucion",
    "ALTER TABLE CONTRATO_INSTITUCION_V ALTER COLUMN COD_INSTITUCION VARCHAR(15) NOT NULL",
    "ALTER TABLE CONTRATO_ARS_SEGUIMIENTO DROP CONSTRAINT aaaaaContrato_ARS_Seguimiento_PK",
    "ALTER TABLE CONTRATO_ARS_SEGUIMIENTO ALTER COLUMN COD_IPS VARCHAR(15) NOT NULL",
    "ALTER TABLE INSTITUCION ADD CONSTRAINT INSTITUCION_PK PRIMARY KEY (COD_INSTITUCION)",
    "ALTER TABLE CONTRATO_ARS_SEGUIMIENTO ADD CONSTRAINT aaaaaContrato_ARS_Seguimiento_PK PRIMARY KEY "
    "(COD_MUNICIPIO, COD_ARS, NUM_CONTRATO, COD_IPS)",
    "CREATE INDEX INSTITUCIONCOD_INSTITUCION ON INSTITUCION (COD_INSTITUCION)",
    "ALTER TABLE CONTRATO_INSTITUCION_V ADD CONSTRAINT CONTRATO_INSTITUCION_V_FK00 FOREIGN KEY (COD_INSTITUCION) "
    "REFERENCES INSTITUCION (COD_INSTITUCION)",
    "ALTER TABLE CONTRATO_ARS_SEGUIMIENTO ADD CONSTRAINT FK_CONTRATO_ARS_SEGUIMIENTO_INSTITUCION FOREIGN KEY "
    "(COD_IPS) REFERENCES INSTITUCION (COD_INSTITUCION)",
    "CREATE INDEX InstitucionContrato_Institucion_V ON CONTRATO_INSTITUCION_V (Cod_Institucion)",
    "CREATE INDEX Contrato_Institucion_VCod_Institucion ON CONTRATO_INSTITUCION_V (Cod_Institucion)",
    "ALTER TABLE RIPS_Calidad DROP CONSTRAINT aaaaaRips_Calidad_PK",
    "ALTER TABLE RIPS_Remision_Control DROP CONSTRAINT aaaaaRips_Remision_Control_PK",
    "ALTER TABLE Rips_Calidad ALTER COLUMN COD_IPS VARCHAR(15) Not Null",
    "ALTER TABLE Rips_Consulta ALTER COLUMN COD_IPS VARCHAR(15) Not Null",
    "ALTER TABLE Rips_Remision_Control ALTER COLUMN COD_IPS VARCHAR(15) Not Null",
    "ALTER TABLE Rips_Remision_Archivos ALTER COLUMN COD_PRESTADOR VARCHAR(15) Not Null",
};

TEST_P(Familia, MigracionDeEstructuraYLlavesDosVeces)
{
    // Rows the migration must carry: a diagnosis with an accented name, and an institution
    // referenced by both a contract and a RIPS row. The key drops, widenings and re-adds therefore
    // run over real data.
    for (const char *sql : {"INSERT INTO Diagnostico (Cod_Dx, Nombre_Dx) VALUES ('A00', 'CÓLERA')",
                            "INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('050010123401')",
                            "INSERT INTO CONTRATO_INSTITUCION_V (Num_Contrato, Cod_Institucion) VALUES ('C1', '050010123401')",
                            "INSERT INTO Rips_Consulta (COD_IPS, NUM_FACTURA) VALUES ('050010123401', 'F1')"})
        cnn.ejecuta(QString::fromUtf8(sql));
    // The whole list runs twice. The second pass meets every change already made, just as a
    // repeated migration does.
    for (int vez = 1; vez <= 2; ++vez)
        for (const char *sql : kMigracion) {
            const qint32 n = error(QString::fromUtf8(sql));
            // Besides 0, three numbers are let through, matching the migrations' policy. Any other
            // number fails and reports the pass, the statement and the number.
            EXPECT_TRUE(n == 0 || n == numero::ObjetoInexistente || n == numero::ComandoRechazado
                        || n == numero::NoEspecificado)
                << "vez " << vez << ": " << sql << " → " << n;
        }

    // The UPDATE copied up to 125 characters of Nombre_Dx, and the accented value must survive the
    // copy unchanged.
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre125_Dx FROM Diagnostico")).toString(), u"CÓLERA");
    // The RIPS row kept its COD_IPS through the NOT NULL widening.
    EXPECT_EQ(valor(QStringLiteral("SELECT COD_IPS FROM Rips_Consulta")).toString(), u"050010123401");
    // Wider keys take wider values; the institution key holds again.
    EXPECT_EQ(error(QStringLiteral("INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('050010123401999')")), 0);
    // The 15-character code fits COD_INSTITUCION VARCHAR(15), and the 19-character number fits
    // Num_Contrato VARCHAR(20). The restored foreign key finds the institution inserted just
    // above.
    EXPECT_EQ(error(QStringLiteral("INSERT INTO CONTRATO_INSTITUCION_V (Num_Contrato, Cod_Institucion) "
                                   "VALUES ('C-2026-000000000001', '050010123401999')")),
              0);
    // The re-added INSTITUCION_PK refuses the code that was inserted before the migration.
    EXPECT_EQ(error(QStringLiteral("INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('050010123401')")),
              numero::ViolacionIntegridad);
    // The index is dropped and recreated on each pass, and it ends up there once.
    EXPECT_EQ(indices(QStringLiteral("RIPS_CONSULTA"), QStringLiteral("RIPS_CONSULTA")), 1);
    // The table created by the migration exists and holds no rows.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Dx21grupos")).toInt(), 0);
}

// A value as the data files give it (a text, or NULL), bound into a column
// whose declared width or type it fits or not: what each engine answers
// (0: stored). SQLite checks what it would otherwise store.
struct CasoValor {
    // Label that SCOPED_TRACE shows for the case.
    const char *nombre;
    const char *sql; // with one parameter, or none
    // The value bound to the single parameter, where a null QVariant binds NULL. It is not used
    // when sql has no '?'.
    QVariant valor;
    // Expected error number on both SQLite engines, or 0 when the value is stored.
    qint32 sqlite;
    // Expected error number on PostgreSQL, or 0 when the value is stored.
    qint32 postgres;
};

// Worked bounds: VARCHAR(2) takes AB but not ABC, and VARCHAR(70) takes 70 Ñ but not 71, so width
// counts characters, not bytes. numeric(5,2) must stay below 10^3, so 999.99 fits and 1000 does
// not. numeric(15,2) must stay below 10^13, so 9999999999999.99 fits and 1e13 does not. smallint
// stops at 32767, so 99999 and 40000 fail. The date cases differ by engine only in the error
// number.
const CasoValor kValores[] = {
    {"TresCaracteresEnVarchar2", "INSERT INTO Tipo_DXRIPS VALUES (?, 'X')", u"ABC"_qs, numero::FueraDeRango,
     numero::FueraDeRango},
    {"DosCaracteresEnVarchar2", "INSERT INTO Tipo_DXRIPS VALUES (?, 'X')", u"AB"_qs, 0, 0},
    {"SetentaYUnoEnVarchar70", "INSERT INTO Cups_Capitulo VALUES ('01', ?)", QString(71, u'Ñ'),
     numero::FueraDeRango, numero::FueraDeRango},
    {"SetentaEnVarchar70", "INSERT INTO Cups_Capitulo VALUES ('02', ?)", QString(70, u'Ñ'), 0, 0},
    {"LetrasEnInt", "INSERT INTO Poblacion_Emergencia VALUES (1, 'A1', ?)", u"12abc"_qs, numero::ConversionFallida,
     numero::ConversionFallida},
    {"VacioEnInt", "INSERT INTO Poblacion_Emergencia VALUES (1, 'A1', ?)", u""_qs, numero::ConversionFallida,
     numero::ConversionFallida},
    {"NumeroComoTextoEnInt", "INSERT INTO Poblacion_Emergencia VALUES (1, 'A1', ?)", u"5"_qs, 0, 0},
    {"NuloEnInt", "INSERT INTO Poblacion_Emergencia VALUES (1, 'A1', ?)", QVariant(), 0, 0},
    {"LetrasEnNumeric", "INSERT INTO Niveles_Sisben VALUES ('1', 1, ?, NULL)", u"abc"_qs,
     numero::ConversionFallida, numero::ConversionFallida},
    {"DecimalComoTextoEnNumeric", "INSERT INTO Niveles_Sisben VALUES ('1', 1, ?, NULL)", u"11.50"_qs, 0, 0},
    // PostgreSQL reads the text month first, and month 31 is out of range.
    {"DiaMesAnioEnDatetime", "INSERT INTO Rips_Remision VALUES ('1', 'R1', ?)", u"31/12/2020"_qs,
     numero::ConversionFallida, numero::FueraDeRango},
    {"VacioEnDatetime", "INSERT INTO Rips_Remision VALUES ('1', 'R1', ?)", u""_qs, numero::ConversionFallida,
     numero::ConversionFallida},
    {"DiaInexistenteEnDatetime", "INSERT INTO Rips_Remision VALUES ('1', 'R1', ?)", u"2020-02-30"_qs,
     numero::ConversionFallida, numero::FueraDeRango},
    {"FechaConvertidaEnDatetime", "INSERT INTO Rips_Remision VALUES ('1', 'R1', convert(datetime, ?, 103))",
     u"31/12/2020"_qs, 0, 0},
    {"FechaDelMotorEnDatetime", "INSERT INTO Rips_Remision VALUES ('1', 'R1', getdate())", QVariant(), 0, 0},
    {"FechaYHoraEnDatetime", "INSERT INTO Rips_Remision VALUES ('1', 'R1', ?)", u"2020-12-31 10:20:30"_qs, 0, 0},
    // Ranges: an integer type's limits, a numeric(p, s) below 10^(p - s).
    {"OnceDigitosEnInt", "INSERT INTO Poblacion_Emergencia VALUES (1, 'A1', ?)", qint64(99999999999),
     numero::FueraDeRango, numero::FueraDeRango},
    {"LimiteDeInt", "INSERT INTO Poblacion_Emergencia VALUES (1, 'A1', ?)", qint64(-2147483648LL), 0, 0},
    {"CincoNuevesEnSmallint",
     "INSERT INTO P_Matriz_Fecha_Lim (Ano_Aplica, Fecha_Lim_Matriz_P, Dias_Tramite) VALUES (2020, getdate(), ?)",
     qint64(99999), numero::FueraDeRango, numero::FueraDeRango},
    {"AnoFueraDeSmallint", "INSERT INTO P_Matriz_Fecha_Lim (Ano_Aplica, Fecha_Lim_Matriz_P) VALUES (?, getdate())",
     u"40000"_qs, numero::FueraDeRango, numero::FueraDeRango},
    {"LimiteDeSmallint",
     "INSERT INTO P_Matriz_Fecha_Lim (Ano_Aplica, Fecha_Lim_Matriz_P, Dias_Tramite) VALUES (2021, getdate(), ?)",
     qint64(32767), 0, 0},
    {"EnormeEnNumeric15x2", "INSERT INTO Contratacion_ARS (Cod_Municipio, Cod_ARS, Valor) VALUES ('05001', 'E1', ?)",
     1e300, numero::FueraDeRango, numero::FueraDeRango},
    {"TreceDigitosEnNumeric15x2",
     "INSERT INTO Contratacion_ARS (Cod_Municipio, Cod_ARS, Valor) VALUES ('05001', 'E2', ?)", 1e13,
     numero::FueraDeRango, numero::FueraDeRango},
    {"MayorDeNumeric15x2", "INSERT INTO Contratacion_ARS (Cod_Municipio, Cod_ARS, Valor) VALUES ('05001', 'E3', ?)",
     9999999999999.99, 0, 0},
    {"MayorDeNumeric5x2", "INSERT INTO Niveles_Sisben VALUES ('1', 1, ?, NULL)", 999.99, 0, 0},
    {"MilEnNumeric5x2", "INSERT INTO Niveles_Sisben VALUES ('1', 1, ?, NULL)", u"1000"_qs, numero::FueraDeRango,
     numero::FueraDeRango},
    // PostgreSQL keeps tinyint and bit as smallint.
    {"TrescientosEnTinyint", "INSERT INTO Rangos (T) VALUES (?)", qint64(300), numero::FueraDeRango, 0},
    {"NegativoEnTinyint", "INSERT INTO Rangos (T) VALUES (?)", qint64(-1), numero::FueraDeRango, 0},
    {"DosEnBit", "INSERT INTO Rangos (B) VALUES (?)", qint64(2), numero::FueraDeRango, 0},
    {"UnoEnBit", "INSERT INTO Rangos (B) VALUES (?)", qint64(1), 0, 0},
    {"TextoEnBigint", "INSERT INTO Rangos (G) VALUES (?)", u"doce"_qs, numero::ConversionFallida,
     numero::ConversionFallida},
    // Widths that the data need.
    {"NombreDeTipoEasDe35", "INSERT INTO Tipo_EAS VALUES (9, ?)", QString(35, u'N'), 0, 0},
    {"CodigoAnteriorDe15", "INSERT INTO INSTITUCION (COD_INSTITUCION, Cod_Institucion_Ant) VALUES ('1', ?)",
     u"050010123401999"_qs, 0, 0},
};

// Binds each kValores value and compares the number raised with the column for the engine under
// test.
TEST_P(Familia, ValoresQueNoCabenSeRechazanEnCadaMotor)
{
    // Cups_Capitulo is created here with VARCHAR(70) for the width cases.
    cnn.ejecuta(QStringLiteral("Create table Cups_Capitulo (Cod_Capitulo Varchar(2) NOT NULL, Nombre_Capitulo "
                               "Varchar(70) NOT NULL, CONSTRAINT CupsCAPITULO_PK PRIMARY KEY  (COD_CAPITULO))"));
    // Rangos gives one nullable column each for tinyint, bit and bigint.
    cnn.ejecuta(QStringLiteral("CREATE TABLE Rangos (T tinyint NULL, B bit NULL, G bigint NULL)"));
    for (const CasoValor &caso : kValores) {
        SCOPED_TRACE(caso.nombre);
        // A case's parameter is bound only when its text contains '?'. The getdate() case, for
        // example, runs with an empty list.
        const QString sql = QString::fromUtf8(caso.sql);
        // Stays 0 when the insert succeeds. The engine's description is kept so it can be printed
        // on a mismatch.
        qint32 n = 0;
        QString descripcion;
        try {
            cnn.prepara(sql).ejecuta(sql.contains(u'?') ? QVariantList{caso.valor} : QVariantList{});
        } catch (const Error &e) {
            n = e.numero();
            descripcion = e.descripcion();
        }
        // Picks the expected number for the engine under test, and prints the engine's message
        // when the numbers differ.
        EXPECT_EQ(n, esPostgres() ? caso.postgres : caso.sqlite) << descripcion.toStdString();
    }
    // The first non-null Prioridad read back must be the number 5, which the text '5' of
    // NumeroComoTextoEnInt was stored as.
    EXPECT_EQ(valor(QStringLiteral("SELECT Prioridad FROM Poblacion_Emergencia WHERE Prioridad IS NOT NULL")), 5);
}

// A column altered through the SQLite table rebuild takes the checks of its
// new type; the other columns keep theirs, the rows stay, and a dropped
// column takes its checks along.
TEST_P(Familia, ColumnaAlteradaOQuitadaCambiaSusVerificaciones)
{
    // Inserts one Contratacion_ARS row and returns its error number. The concept is spliced into
    // the SQL text with arg rather than bound.
    const auto inserta = [&](const char *concepto) {
        return error(QStringLiteral("INSERT INTO Contratacion_ARS (Cod_Municipio, Cod_ARS, COD_CONCEPTO) "
                                    "VALUES ('05001', 'EPS001', '%1')")
                         .arg(QString::fromUtf8(concepto)));
    };
    // The seeded COD_CONCEPTO takes one character, so A fits and AB does not. ASSERT stops the
    // test here, because the later counts depend on this row.
    ASSERT_EQ(inserta("A"), 0);
    EXPECT_EQ(inserta("AB"), numero::FueraDeRango);

    // Widening to two characters must succeed over the existing row A.
    EXPECT_EQ(error(QStringLiteral("ALTER TABLE Contratacion_ARS ALTER COLUMN COD_CONCEPTO VARCHAR(2) NOT NULL")), 0);
    // After the widening AB fits, and ABC is over the new width.
    EXPECT_EQ(inserta("AB"), 0);
    EXPECT_EQ(inserta("ABC"), numero::FueraDeRango);
    // Cod_ARS keeps its own width check through the rebuild, so a 13-character code is out of
    // range.
    EXPECT_EQ(error(QStringLiteral("INSERT INTO Contratacion_ARS (Cod_Municipio, Cod_ARS, COD_CONCEPTO) "
                                   "VALUES ('05001', 'EPS0000000001', 'A')")),
              numero::FueraDeRango);
    // Valor keeps its number check, so the text 'diez' fails to convert.
    EXPECT_EQ(error(QStringLiteral("INSERT INTO Contratacion_ARS (Cod_Municipio, Cod_ARS, COD_CONCEPTO, Valor) "
                                   "VALUES ('05001', 'EPS001', 'A', 'diez')")),
              numero::ConversionFallida);
    // Rows that the narrower width would cut make the alteration fail.
    EXPECT_EQ(error(QStringLiteral("ALTER TABLE Contratacion_ARS ALTER COLUMN COD_CONCEPTO VARCHAR(1) NOT NULL")),
              numero::ComandoRechazado);
    // The refused narrowing left both rows, A and AB, as they were.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Contratacion_ARS WHERE COD_CONCEPTO = 'A'")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Contratacion_ARS WHERE COD_CONCEPTO = 'AB'")), 1);

    // Dropping the column removes its two-character check, and the new varchar(3) column brings a
    // three-character check of its own.
    cnn.ejecuta(QStringLiteral("ALTER TABLE Contratacion_ARS DROP COLUMN COD_CONCEPTO"));
    cnn.ejecuta(QStringLiteral("ALTER TABLE Contratacion_ARS ADD COD_CONCEPTO varchar(3)"));
    EXPECT_EQ(inserta("ABC"), 0);
    EXPECT_EQ(inserta("ABCD"), numero::FueraDeRango);

    // Text that is not a number keeps a column from becoming a number.
    cnn.ejecuta(QStringLiteral("INSERT INTO PROFESIONAL_SALUD (MATRICULA, Nombres) VALUES ('M-77', 'ANA')"));
    // With the key dropped, only the text value stands in the way of the numeric change. M-77 is
    // not a number, so the change is refused and the value stays as text.
    cnn.ejecuta(QStringLiteral("ALTER TABLE PROFESIONAL_SALUD DROP CONSTRAINT PROFESIONAL_SALUD_PK"));
    EXPECT_EQ(error(QStringLiteral("Alter table Profesional_Salud alter Column MATRICULA numeric(15, 0) Not Null")),
              numero::ComandoRechazado);
    EXPECT_EQ(valor(QStringLiteral("SELECT MATRICULA FROM PROFESIONAL_SALUD")), u"M-77"_qs);
}

// SQL Server's ISNUMERIC: 1 for what converts to one of its number types
// (money takes a sign, a currency sign, thousands commas and a point, none
// of them required; float takes an exponent), 0 for the rest.
TEST_P(Familia, IsNumericComoSqlServer)
{
    // Worked cases: '+576044445566' is a signed integer, while '604,4445566' and '1,000.50' pass
    // as money with commas. A lone '$', '+', '.' or ',' passes because no part of money is
    // required. Surrounding spaces, a tab or CR LF are allowed, but blanks alone are not. '1,5e3'
    // fails because a comma is money's and an exponent is float's. NULL gives 0.
    const std::pair<QVariant, int> casos[] = {
        {u"6044445566"_qs, 1}, {u"+576044445566"_qs, 1}, {u"-12"_qs, 1},    {u"604,4445566"_qs, 1},
        {u"1,000.50"_qs, 1},   {u"12.5"_qs, 1},          {u".5"_qs, 1},     {u"5."_qs, 1},
        {u" 123 "_qs, 1},      {u"\t42\r\n"_qs, 1},     {u"1e5"_qs, 1},    {u"1.5E-3"_qs, 1},
        {u"$5"_qs, 1},         {u"-$5"_qs, 1},           {u"$"_qs, 1},      {u"+"_qs, 1},
        {u"."_qs, 1},          {u","_qs, 1},             {u"604-444"_qs, 0}, {u"12a"_qs, 0},
        {u"abc"_qs, 0},        {u""_qs, 0},              {u"   "_qs, 0},    {u"1.2.3"_qs, 0},
        {u"1e"_qs, 0},         {u"e5"_qs, 0},            {u"5$"_qs, 0},     {u"--5"_qs, 0},
        {u"1,5e3"_qs, 0},      {u"1 2"_qs, 0},           {QVariant(), 0},
    };
    // Both statements stay prepared and are run again for every case.
    SentenciaPreparada &prueba =
        cnn.prepara(QStringLiteral("SELECT CASE WHEN IsNumeric(?) = 1 THEN 1 ELSE 0 END"));
    // The converse statement catches a result that is neither 1 nor 0. For NULL input, a null
    // result would make both CASEs give 0, and this statement expects 1.
    SentenciaPreparada &contraria =
        cnn.prepara(QStringLiteral("SELECT CASE WHEN IsNumeric(?) = 0 THEN 1 ELSE 0 END"));
    for (const auto &[valor, esperado] : casos) {
        // Names the case in failures. NULL shows as empty text, the same as the '' case.
        SCOPED_TRACE(valor.toString().toStdString());
        EXPECT_EQ(prueba.consulta({valor}).campo(0).toInt(), esperado);
        EXPECT_EQ(contraria.consulta({valor}).campo(0).toInt(), 1 - esperado);
    }
}

// The checks of a SQLite table cost one comparison each: an insert opens no
// temporary table for a list.
TEST_P(Familia, VerificacionesSinTablaTemporal)
{
    // Only SQLite enforces these checks with constraints of its own, so PostgreSQL skips this
    // test.
    if (esPostgres())
        GTEST_SKIP() << "solo SQLite verifica con restricciones propias";
    // The widening first makes the table go through the rebuild, so its checks have the new form.
    cnn.ejecuta(QStringLiteral("ALTER TABLE Contratacion_ARS ALTER COLUMN COD_CONCEPTO VARCHAR(2) NOT NULL"));
    // EXPLAIN lists SQLite's program with one opcode per row. An OpenEphemeral would mean a
    // temporary table, such as one built for an IN list inside a check.
    for (const char *sql : {"EXPLAIN INSERT INTO Contratacion_ARS VALUES ('05001', 'E1', 'A', 1.5)",
                            "EXPLAIN INSERT INTO Niveles_Sisben VALUES ('1', 2, 3.5, 4)",
                            "EXPLAIN INSERT INTO P_Matriz_Fecha_Lim (Ano_Aplica, Fecha_Lim_Matriz_P, Dias_Tramite) "
                            "VALUES (2020, '2020-01-01 00:00:00', 3)"}) {
        QStringList operaciones;
        // consultaNativa sends the EXPLAIN to the engine without translating it.
        for (Resultado r = cnn.consultaNativa(QString::fromUtf8(sql)); !r.eof(); r.mueveSiguiente())
            operaciones << r.campo(QStringLiteral("opcode")).toString();
        EXPECT_FALSE(operaciones.contains(u"OpenEphemeral"_qs)) << sql;
        // Insert must appear in the listing, so an empty or unrelated listing cannot pass by
        // accident.
        EXPECT_TRUE(operaciones.contains(u"Insert"_qs)) << sql;
    }
}

// A view that uses a table does not stop the change of another of its
// columns; the view goes on answering.
TEST_P(Familia, ColumnaAlteradaConUnaVistaDeLaTabla)
{
    cnn.ejecuta(QStringLiteral("INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('050010123401')"));
    // Adds one contract row with a value of 100 for the view to read.
    cnn.ejecuta(QStringLiteral("INSERT INTO CONTRATO_INSTITUCION_V (Num_Contrato, Cod_Institucion, Cod_Municipio, "
                               "Valor_Contrato) VALUES ('C1', '050010123401', '05001', 100)"));
    // The view reads Cod_Municipio and Valor_Contrato, not the column that is altered next.
    cnn.ejecuta(QStringLiteral("CREATE VIEW v_valor AS SELECT Cod_Municipio, Valor_Contrato FROM "
                               "Contrato_Institucion_V"));
    // The alteration must succeed while the view on the table exists.
    EXPECT_EQ(error(QStringLiteral("ALTER TABLE Contrato_Institucion_V ALTER COLUMN Num_Contrato VARCHAR(20)")), 0);
    // A 19-character contract number now fits VARCHAR(20).
    EXPECT_EQ(error(QStringLiteral("INSERT INTO CONTRATO_INSTITUCION_V (Num_Contrato, Cod_Institucion) "
                                   "VALUES ('C-2026-000000000001', '050010123401')")),
              0);
    // Both rows show through the view: the one from before the change and the new one.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM v_valor")).toInt(), 2);
    // The new row has no Valor_Contrato, and sum skips nulls, so the total stays at 100.
    EXPECT_EQ(valor(QStringLiteral("SELECT sum(Valor_Contrato) FROM v_valor")).toInt(), 100);
}

// A rebuild that fails for a reason other than the rows never comes under a
// number that the migrations pass over.
TEST_P(Familia, ReconstruccionFallidaNoSeTolera)
{
    // Creates k__reconstruye natively, without translation, before the alteration runs.
    cnn.ejecutaNativo(QStringLiteral("CREATE TABLE k__reconstruye (x int)"));
    const qint32 n = error(QStringLiteral("ALTER TABLE Contrato_Institucion_V ALTER COLUMN Num_Contrato VARCHAR(20)"));
    // PostgreSQL alters the column in place, so that table does not affect it and the change
    // succeeds.
    if (esPostgres()) {
        EXPECT_EQ(n, 0);
        return;
    }
    // On SQLite the failure must come as FallaDeLaBase. That number is outside the set the
    // migration test lets through, so a migration would stop on it.
    EXPECT_EQ(n, numero::FallaDeLaBase);
    // Num_Contrato kept its old width, so the 19-character number is still out of range.
    EXPECT_EQ(error(QStringLiteral("INSERT INTO CONTRATO_INSTITUCION_V (Num_Contrato, Cod_Institucion) "
                                   "VALUES ('C-2026-000000000001', '1')")),
              numero::FueraDeRango)
        << "la tabla queda como estaba";
}

// A table made before keeps its rows and its checks through a rebuild; the
// check of the kind of value of its other columns takes today's form.
TEST_P(Familia, ReconstruccionRenuevaLasVerificacionesDeTablasAnteriores)
{
    // Only SQLite rebuilds tables, so PostgreSQL skips this test.
    if (esPostgres())
        GTEST_SKIP() << "solo SQLite reconstruye tablas";
    // Written natively with the old kind checks, in which Valor's typeof list includes 'real'.
    cnn.ejecutaNativo(QStringLiteral(
        "CREATE TABLE Anterior (Cod varchar(5) NOT NULL, Chico smallint NULL CONSTRAINT kelvora_tipo_Chico CHECK "
        "(typeof(Chico) IN ('integer', 'null')), Valor numeric(5, 2) NULL CONSTRAINT kelvora_tipo_Valor CHECK "
        "(typeof(Valor) IN ('integer', 'real', 'null')))"));
    // 99999 is beyond smallint and 123456.5 is beyond numeric(5,2). These checks test only the
    // kind of value, so both are stored.
    cnn.ejecutaNativo(QStringLiteral("INSERT INTO Anterior VALUES ('A', 99999, 123456.5)"));
    // Altering Cod starts the rebuild that renews the checks of the other columns.
    EXPECT_EQ(error(QStringLiteral("ALTER TABLE Anterior ALTER COLUMN Cod VARCHAR(8) NOT NULL")), 0);
    // Chico was not the altered column, so its out-of-range row survives the rebuild.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Anterior WHERE Chico = 99999")).toInt(), 1);
    // Reads the definition the rebuild left in sqlite_master.
    const QString sql =
        cnn.consultaNativa(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Anterior'")).campo(0).toString();
    EXPECT_FALSE(sql.contains(u"'real', 'null'")) << sql.toStdString();
    EXPECT_TRUE(sql.contains(u"typeof(Valor) NOT IN ('text', 'blob')")) << sql.toStdString();
    // The renewed check of Valor still refuses text.
    EXPECT_EQ(error(QStringLiteral("INSERT INTO Anterior (Cod, Valor) VALUES ('B', 'diez')")),
              numero::ConversionFallida);
    // The altered column takes its range: rows beyond it refuse the change,
    // as PostgreSQL refuses it.
    EXPECT_EQ(error(QStringLiteral("ALTER TABLE Anterior ALTER COLUMN Chico smallint NULL")), numero::ComandoRechazado);
    // The refused change of Chico left the row as it was.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Anterior WHERE Chico = 99999")).toInt(), 1);
    // Brings the value into range, so the same alteration can then succeed.
    cnn.ejecutaNativo(QStringLiteral("UPDATE Anterior SET Chico = 9"));
    EXPECT_EQ(error(QStringLiteral("ALTER TABLE Anterior ALTER COLUMN Chico smallint NULL")), 0);
    // After the change, smallint's range applies to updates, and 40000 is refused.
    EXPECT_EQ(error(QStringLiteral("UPDATE Anterior SET Chico = 40000")), numero::FueraDeRango);
}

// Dates bound by the program and dates converted by a statement are kept in
// one form, so that they compare as texts too.
TEST_P(Familia, FechasEnUnaSolaForma)
{
    // A QDateTime bound by the program.
    cnn.prepara(QStringLiteral("INSERT INTO Rips_Remision VALUES ('1', 'R1', ?)"))
        .ejecuta({QDateTime(QDate(2020, 1, 31), QTime(0, 0))});
    // Text in style 103, day first, bound into CONVERT.
    cnn.prepara(QStringLiteral("INSERT INTO Rips_Remision VALUES ('2', 'R2', convert(datetime, ?, 103))"))
        .ejecuta({u"15/01/2020"_qs});
    // The same date written as a literal in the statement.
    cnn.ejecuta(QStringLiteral("INSERT INTO Rips_Remision VALUES ('3', 'R3', convert(datetime, '31/01/2020', 103))"));
    QStringList textos;
    // CAST to varchar shows the stored text, ordered by COD_IPS 1, 2, 3.
    for (Resultado r = cnn.consulta(QStringLiteral("SELECT CAST(Fecha_Remision AS varchar(30)) FROM Rips_Remision "
                                                   "ORDER BY COD_IPS"));
         !r.eof(); r.mueveSiguiente())
        textos << r.campo(0).toString();
    EXPECT_EQ(textos, (QStringList{u"2020-01-31 00:00:00"_qs, u"2020-01-15 00:00:00"_qs, u"2020-01-31 00:00:00"_qs}));
    // Rows 1 and 3 reached the same instant by different paths, and they must compare equal.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Rips_Remision AS a, Rips_Remision AS b WHERE "
                                   "a.COD_IPS = '1' AND b.COD_IPS = '3' AND a.Fecha_Remision = b.Fecha_Remision"))
                  .toInt(),
              1);
    // Read back, the stored value equals the QDateTime that was bound.
    EXPECT_EQ(valor(QStringLiteral("SELECT Fecha_Remision FROM Rips_Remision WHERE COD_IPS = '1'")).toDateTime(),
              QDateTime(QDate(2020, 1, 31), QTime(0, 0)));
}

// A date bound alone into CONVERT(datetime, ?, 103) is converted by the
// program on SQLite; a converted expression (? + '') keeps the statement's
// own conversion. Both give the same value, store the same text and are
// refused under the same number.
TEST_P(Familia, FechaEnlazadaComoLaConvierteLaSentencia)
{
    // Only SQLite converts a bound date in the program, so on PostgreSQL the test ends without
    // checks.
    if (esPostgres())
        return;
    // Inputs that span valid and impossible dates, badly shaped and spaced text, empty text, NULL,
    // an integer and a QDateTime. Each must behave the same by both paths.
    const QVariant casos[] = {
        u"31/12/2020"_qs, u"1/2/2020"_qs, u"01/02/0099"_qs, u""_qs, QVariant(), u"31/12/2020 14:05:09"_qs,
        u"31/12/2020   14:05:09  "_qs, u"31/12/202014:05:09"_qs, u"31/12/2020 14:05"_qs, u"31/12/2020 24:00:00"_qs,
        u"31/12/2020 24:60:00"_qs, u"30/02/2020"_qs, u"31/04/2021"_qs, u"32/01/2020"_qs, u"0/1/2020"_qs,
        u"1/13/2020"_qs, u"1/00/2020"_qs, u"001/1/2020"_qs, u"1/1/20"_qs, u"1/1/20201"_qs, u" 1/1/2020"_qs,
        u"1-1-2020"_qs, u"1//2020"_qs, u"/1/2020"_qs, u"1/1/"_qs, u" "_qs, u"ab/cd/efgh"_qs,
        u"1/1/2020\t10:00:00"_qs, u"2020-12-31 10:20:30"_qs, u"\u0661/\u0661/\u0662\u0660\u0662\u0660"_qs,
        qint64(20201231), QDateTime(QDate(2020, 1, 31), QTime(0, 0)),
    };
    // Substitutes the parameter expression into a CONVERT SELECT and a CONVERT INSERT, and returns
    // pointers to both statements, which the connection prepared.
    const auto prueba = [&](const char *valor) {
        const QString v = QString::fromUtf8(valor);
        return std::pair{&cnn.prepara(u"SELECT CONVERT(datetime, %1, 103)"_qs.arg(v)),
                         &cnn.prepara(u"INSERT INTO Rips_Remision VALUES ('1', 'R1', convert(datetime, %1, 103))"_qs
                                          .arg(v))};
    };
    // A bare '?' takes the program's conversion. '? + ''' makes the parameter an expression, so
    // the statement's own conversion runs and serves as the reference.
    const auto programa = prueba("?"), sentencia = prueba("? + ''");
    // Returns the error number with empty text when the insert is refused, or 0 with the stored
    // text read back through CAST.
    const auto guarda = [&](SentenciaPreparada *inserta, const QVariant &caso) -> std::pair<qint32, QString> {
        // Empties the table first, so the read that follows sees only this insert.
        cnn.ejecuta(QStringLiteral("DELETE FROM Rips_Remision"));
        try {
            inserta->ejecuta({caso});
        } catch (const Error &e) {
            return {e.numero(), QString()};
        }
        return {0, valor(QStringLiteral("SELECT CAST(Fecha_Remision AS varchar(30)) FROM Rips_Remision")).toString()};
    };
    for (const QVariant &caso : casos) {
        SCOPED_TRACE(caso.toString().toStdString());
        const QVariant obtenido = programa.first->consulta({caso}).campo(0);
        const QVariant esperado = sentencia.first->consulta({caso}).campo(0);
        // Null-ness is compared on its own, because toString gives empty text both for a null and
        // for ''.
        EXPECT_EQ(obtenido.isNull(), esperado.isNull());
        EXPECT_EQ(obtenido.toString(), esperado.toString());
        // A refusal must carry the same number on both paths, and a success must store the same
        // text.
        EXPECT_EQ(guarda(programa.second, caso), guarda(sentencia.second, caso));
    }
}

// Runs every test once per engine name, and the lambda makes that name the instance suffix in the
// test's full name.
INSTANTIATE_TEST_SUITE_P(Motores, Familia, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
