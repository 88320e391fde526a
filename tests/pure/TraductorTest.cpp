/*
 * Checks TraduceSql, which rewrites statements in SQL Server dialect for SQLite and PostgreSQL and
 * returns a Traduccion holding the text and facts the caller needs. Those facts include bound date
 * positions and the statement forms SQLite must rebuild a table for. A table of cases gives the
 * exact text each engine should get, while SQL Server must get its input back unchanged. Further
 * tests count parameter markers with Trocea, check how ColumnaConVerificacionVigenteSqlite
 * refreshes a column's type check, and read the fields filled in for ALTER COLUMN and DROP
 * CONSTRAINT on SQLite.
 */
#include "db/LexicoSql.h"
#include "db/TraductorSql.h"

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// One statement as written for SQL Server, with the exact texts expected for SQLite and PostgreSQL
// once trimmed.
struct CasoTraduccion {
    const char16_t *sqlServer;
    const char16_t *sqlite;
    const char16_t *postgres;
};

// The texts each engine receives; the engine tests check what they do.
const CasoTraduccion kCasos[] = {
    {u"CREATE TABLE Dx21grupos (Cod21gg [int] NOT NULL , Descripcion [nvarchar] (125) NULL) ON [PRIMARY]",
     u"CREATE TABLE Dx21grupos (Cod21gg int NOT NULL CONSTRAINT kelvora_tipo_Cod21gg CHECK (typeof(Cod21gg) IN "
     u"('integer', 'null')) CONSTRAINT kelvora_rango_Cod21gg CHECK (Cod21gg + 0 BETWEEN -2147483648 AND "
     u"2147483647) , Descripcion nvarchar (125) NULL CONSTRAINT kelvora_ancho_Descripcion CHECK "
     u"(length(Descripcion) <= 125))",
     u"CREATE TABLE Dx21grupos (Cod21gg int NOT NULL , Descripcion varchar (125) NULL)"},
    // SQLite stores whatever it is given: its tables check the declared widths,
    // kinds of value and ranges, under names that the error mapping
    // recognises, each check with a list of two at most.
    {u"CREATE TABLE P_X (A Short NOT NULL, B Double NULL, C Single NULL, D DateTime NOT NULL, E bit)",
     u"CREATE TABLE P_X (A Short NOT NULL CONSTRAINT kelvora_tipo_A CHECK (typeof(A) IN ('integer', 'null')) "
     u"CONSTRAINT kelvora_rango_A CHECK (A + 0 BETWEEN -32768 AND 32767), "
     u"B Double NULL CONSTRAINT kelvora_tipo_B CHECK (typeof(B) NOT IN ('text', 'blob')), "
     u"C Single NULL CONSTRAINT kelvora_tipo_C CHECK (typeof(C) NOT IN ('text', 'blob')), "
     u"D DateTime NOT NULL CONSTRAINT kelvora_tipo_D CHECK (D IS NULL OR (D GLOB "
     u"'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND COALESCE(date(D, '+0 days') = substr(D, 1, 10), 0))), "
     u"E bit CONSTRAINT kelvora_tipo_E CHECK (typeof(E) IN ('integer', 'null')) CONSTRAINT kelvora_rango_E CHECK "
     u"(E + 0 BETWEEN 0 AND 1))",
     u"CREATE TABLE P_X (A smallint NOT NULL, B double precision NULL, C real NULL, D timestamp NOT NULL, E smallint)"},
    {u"CREATE TABLE [dbo].[T] ([Cod] [varchar] (8) NOT NULL , [Valor Neto] [numeric] (15, 2) NULL , "
     u"[Notas] [varchar] (max) NULL , [Obs] [ntext] NULL , CONSTRAINT [T_PK] PRIMARY KEY CLUSTERED ([Cod])) "
     u"ON [PRIMARY]",
     u"CREATE TABLE \"T\" (\"Cod\" varchar (8) NOT NULL CONSTRAINT kelvora_ancho_Cod CHECK (length(\"Cod\") <= 8) , "
     u"\"Valor Neto\" numeric (15, 2) NULL CONSTRAINT \"kelvora_tipo_Valor Neto\" CHECK (typeof(\"Valor Neto\") "
     u"NOT IN ('text', 'blob')) CONSTRAINT \"kelvora_rango_Valor Neto\" CHECK (abs(round(\"Valor Neto\", 2)) < 1e13) , \"Notas\" varchar (max) NULL , \"Obs\" ntext NULL , "
     u"CONSTRAINT \"T_PK\" PRIMARY KEY  (\"Cod\"))",
     u"CREATE TABLE \"t\" (\"cod\" varchar (8) NOT NULL , \"valor neto\" numeric (15, 2) NULL , "
     u"\"notas\" varchar (max) NULL , \"obs\" text NULL , CONSTRAINT \"t_pk\" PRIMARY KEY  (\"cod\"))"},
    {u"Alter table CUPS add Tipo_Cups  varchar(2) NULL",
     u"Alter table CUPS add Tipo_Cups  varchar(2) NULL CONSTRAINT kelvora_ancho_Tipo_Cups CHECK "
     u"(length(Tipo_Cups) <= 2)",
     u"Alter table CUPS add Tipo_Cups  varchar(2) NULL"},
    {u"Alter Table Priorizado Add Column Orden Numeric",
     u"Alter Table Priorizado Add Column Orden Numeric CONSTRAINT kelvora_tipo_Orden CHECK "
     u"(typeof(Orden) NOT IN ('text', 'blob'))",
     u"Alter Table Priorizado Add Column Orden Numeric"},
    {u"ALTER TABLE T ADD Dias smallint NULL",
     u"ALTER TABLE T ADD Dias smallint NULL CONSTRAINT kelvora_tipo_Dias CHECK (typeof(Dias) IN ('integer', 'null')) "
     u"CONSTRAINT kelvora_rango_Dias CHECK (Dias + 0 BETWEEN -32768 AND 32767)",
     u"ALTER TABLE T ADD Dias smallint NULL"},
    {u"ALTER TABLE Rips_Otros_Servicios ALTER COLUMN CANTIDAD NUMERIC(15)",
     u"ALTER TABLE Rips_Otros_Servicios ALTER COLUMN CANTIDAD NUMERIC(15)",
     u"ALTER TABLE Rips_Otros_Servicios ALTER COLUMN CANTIDAD TYPE NUMERIC(15) USING "
     u"CAST(CAST(CANTIDAD AS text) AS NUMERIC(15)), ALTER COLUMN CANTIDAD DROP NOT NULL"},
    {u"DROP INDEX RIPS_CONSULTA.RIPS_CONSULTA", u"DROP INDEX rips_consulta__rips_consulta",
     u"DROP INDEX rips_consulta__rips_consulta"},
    {u"CREATE  INDEX [RIPS_DA] ON[RIPS_DESCRIPCION_AGRUPADA]([COD_IPS], [COD_CONCEPTO]) ",
     u"CREATE  INDEX rips_descripcion_agrupada__rips_da ON \"RIPS_DESCRIPCION_AGRUPADA\" (\"COD_IPS\", \"COD_CONCEPTO\")",
     u"CREATE  INDEX rips_descripcion_agrupada__rips_da ON \"rips_descripcion_agrupada\" (\"cod_ips\", \"cod_concepto\")"},
    {u"ALTER TABLE dbo.PROFESIONAL_SALUD ADD CONSTRAINT PROFESIONAL_SALUD_PK PRIMARY KEY CLUSTERED (MATRICULA Asc) ",
     u"ALTER TABLE PROFESIONAL_SALUD ADD CONSTRAINT PROFESIONAL_SALUD_PK PRIMARY KEY  (MATRICULA Asc)",
     u"ALTER TABLE PROFESIONAL_SALUD ADD CONSTRAINT PROFESIONAL_SALUD_PK PRIMARY KEY  (MATRICULA )"},
    {u"ALTER TABLE T ADD CONSTRAINT A FOREIGN KEY (X) REFERENCES R (X), CONSTRAINT B FOREIGN KEY (Y) REFERENCES S (Y)",
     u"ALTER TABLE T ADD CONSTRAINT A FOREIGN KEY (X) REFERENCES R (X), CONSTRAINT B FOREIGN KEY (Y) REFERENCES S (Y)",
     u"ALTER TABLE T ADD CONSTRAINT A FOREIGN KEY (X) REFERENCES R (X), ADD CONSTRAINT B FOREIGN KEY (Y) REFERENCES S (Y)"},
    {u"ALTER TABLE dbo.Hab_Institucion_Principal CHECK CONSTRAINT ckc00_hab_institucion_principal",
     u"ALTER TABLE Hab_Institucion_Principal CHECK CONSTRAINT ckc00_hab_institucion_principal",
     u"ALTER TABLE Hab_Institucion_Principal VALIDATE CONSTRAINT ckc00_hab_institucion_principal"},
    {u"Select Top 1 Num_Hogar From Subsidiado_Vigente", u"Select Num_Hogar From Subsidiado_Vigente LIMIT 1",
     u"Select Num_Hogar From Subsidiado_Vigente LIMIT 1"},
    {u"Select * Into Contrato_ARS_T From Contrato_ARS Where Cod_ARS In ('EPS009')",
     u"CREATE TABLE Contrato_ARS_T AS Select * From Contrato_ARS Where Cod_ARS In ('EPS009')",
     u"CREATE TABLE Contrato_ARS_T AS Select * From Contrato_ARS Where Cod_ARS In ('EPS009')"},
    {u"Truncate Table Telefono_Institucion", u"DELETE FROM Telefono_Institucion",
     u"Truncate Table Telefono_Institucion"},
    {u"Update T Set C = substring(C, 1, 3) + 'S' + substring(C, 5, 2), N = N + 1",
     u"Update T Set C = substr(C, 1, 3) || 'S' || substr(C, 5, 2), N = N + 1",
     u"Update T Set C = substr(C, 1, 3) || 'S' || substr(C, 5, 2), N = N + 1"},
    {u"INSERT INTO P VALUES (convert(datetime, '25/12/2020', 103), Convert(datetime, '', 103), getdate())",
     u"INSERT INTO P VALUES ('2020-12-25 00:00:00', '1900-01-01 00:00:00', datetime('now', 'localtime'))",
     u"INSERT INTO P VALUES (TIMESTAMP '2020-12-25 00:00:00', TIMESTAMP '1900-01-01 00:00:00', LOCALTIMESTAMP(0))"},
    {u"Update Tabla Set Columna = I.Cod From Tabla as S INNER JOIN Institucion AS I ON S.Columna = I.Ant",
     u"UPDATE Tabla AS S SET Columna = I.Cod FROM Institucion AS I WHERE (S.Columna = I.Ant)",
     u"UPDATE Tabla AS S SET Columna = I.Cod FROM Institucion AS I WHERE (S.Columna = I.Ant)"},
    {u"Update P Set P.Estado = 'IN' From Portafolio_Servicio as P Left Join Institucion as I On I.Cod = P.Cod "
     u"Where I.Cod Is Null",
     u"UPDATE Portafolio_Servicio AS P SET Estado = 'IN' WHERE P.rowid IN (SELECT P.rowid FROM "
     u"Portafolio_Servicio as P Left Join Institucion as I On I.Cod = P.Cod WHERE I.Cod Is Null)",
     u"UPDATE Portafolio_Servicio AS P SET Estado = 'IN' WHERE P.ctid IN (SELECT P.ctid FROM "
     u"Portafolio_Servicio as P Left Join Institucion as I On I.Cod = P.Cod WHERE I.Cod Is Null)"},
    {u"DELETE S FROM SERVICIO_CUPS AS S LEFT JOIN CUPS AS C ON C.COD_CUPS=S.COD_CUPS  WHERE C.Tipo_CUPS = '1'",
     u"DELETE FROM SERVICIO_CUPS WHERE rowid IN (SELECT S.rowid FROM SERVICIO_CUPS AS S LEFT JOIN CUPS AS C "
     u"ON C.COD_CUPS=S.COD_CUPS  WHERE C.Tipo_CUPS = '1')",
     u"DELETE FROM SERVICIO_CUPS WHERE ctid IN (SELECT S.ctid FROM SERVICIO_CUPS AS S LEFT JOIN CUPS AS C "
     u"ON C.COD_CUPS=S.COD_CUPS  WHERE C.Tipo_CUPS = '1')"},
    // Access forms that SQL Server rejects pass unchanged, for the engine to reject.
    {u"DELETE S.* FROM SERVICIO_CUPS AS S LEFT JOIN CUPS AS C ON C.COD_CUPS=S.COD_CUPS",
     u"DELETE S.* FROM SERVICIO_CUPS AS S LEFT JOIN CUPS AS C ON C.COD_CUPS=S.COD_CUPS",
     u"DELETE S.* FROM SERVICIO_CUPS AS S LEFT JOIN CUPS AS C ON C.COD_CUPS=S.COD_CUPS"},
};

// Runs every case in kCasos through all three engines. For example, "Select Top 1" becomes "Select
// ... LIMIT 1" on both engines, "Truncate Table" becomes "DELETE FROM" on SQLite only, and an
// UPDATE or DELETE with a join becomes a subquery over rowid on SQLite and over ctid on
// PostgreSQL.
TEST(Traductor, TextosPorMotor)
{
    // The same input feeds all three expectations, so one case checks the three dialects against
    // each other.
    for (const CasoTraduccion &caso : kCasos) {
        const QString sql = QString::fromUtf16(caso.sqlServer);
        // Trimming keeps leading and trailing whitespace out of the comparison. Converting to
        // std::string makes gtest print both texts readably on failure.
        EXPECT_EQ(TraduceSql(sql, Motor::SQLite).texto.trimmed().toStdString(),
                  QString::fromUtf16(caso.sqlite).toStdString());
        EXPECT_EQ(TraduceSql(sql, Motor::PostgreSQL).texto.trimmed().toStdString(),
                  QString::fromUtf16(caso.postgres).toStdString());
        // SQL Server is compared untrimmed: its text must equal the input exactly, whitespace
        // included.
        EXPECT_EQ(TraduceSql(sql, Motor::SqlServer).texto, sql);
    }
}

// The value of IsNumeric is named once in each engine's test, so that a
// bound parameter stays one parameter.
TEST(Traductor, PruebaNumericaNombraSuValorUnaVez)
{
    // Only SQLite and PostgreSQL are checked, the two engines whose IsNumeric test is rewritten.
    for (const Motor motor : {Motor::SQLite, Motor::PostgreSQL}) {
        // The input holds a single ? marker, which stands for one bound value.
        const QString texto = TraduceSql(QStringLiteral("SELECT 1 WHERE IsNumeric(?) = 1"), motor).texto;
        const Piezas piezas = Trocea(texto);
        // Exactly one piece may be a ? marker. If the rewrite named the argument twice, for
        // example to test it in two ways, the statement would take two parameters where the caller
        // binds one.
        EXPECT_EQ(std::count_if(piezas.begin(), piezas.end(), [](const Pieza &p) { return p.es(u"?"); }), 1)
            << texto.toStdString();
        // The rewrite must leave no IsNumeric call behind, in any letter case.
        EXPECT_FALSE(texto.contains(u"IsNumeric", Qt::CaseInsensitive)) << texto.toStdString();
    }
}

// On SQLite a bound value converted alone is left to the program: the text
// keeps a bare marker and names its position; a converted expression keeps
// the SQL form, and PostgreSQL converts in SQL.
TEST(Traductor, FechaEnlazadaQuedaParaElPrograma)
{
    // Four conversions, with their ? markers at positions 0 to 3. A converts an expression (? + '
    // 10:00:00'), B is a plain ?, C converts a bare ? with style 103, and D converts a bare ? with
    // style 101.
    const QString sql = QStringLiteral("UPDATE T SET A = CONVERT(datetime, ? + ' 10:00:00', 103), B = ?, "
                                       "C = CONVERT(Datetime,?, 103), D = CONVERT(datetime, ?, 101)");
    const Traduccion sqlite = TraduceSql(sql, Motor::SQLite);
    // Only position 2, the C marker, is a bare value converted with style 103. Its conversion is
    // left to the program, so the text keeps a plain ? there.
    EXPECT_EQ(sqlite.fechasEnlazadas, QList<int>{2});
    // D uses style 101 and keeps its CONVERT call in the SQLite text. C has become a bare marker.
    EXPECT_TRUE(sqlite.texto.contains(u", C = ?, D = CONVERT(datetime, ?, 101)")) << sqlite.texto.toStdString();
    // A's converted expression stays in SQL as a subquery, with + rewritten to the concatenation
    // operator ||.
    EXPECT_TRUE(sqlite.texto.contains(u"SELECT ? || ' 10:00:00' AS v")) << sqlite.texto.toStdString();
    // PostgreSQL converts every date in SQL, so it reports no marker positions.
    EXPECT_TRUE(TraduceSql(sql, Motor::PostgreSQL).fechasEnlazadas.isEmpty());
}

// A column kept by a table rebuild takes today's form of its type check and
// keeps its other checks as they were.
TEST(Traductor, ReconstruccionRenuevaLaVerificacionDeTipo)
{
    // A stored type check in an older form, typeof IN ('integer', 'real', 'null'), is replaced by
    // NOT IN ('text', 'blob'). That is the form kCasos expects for numeric columns today.
    EXPECT_EQ(ColumnaConVerificacionVigenteSqlite(
                  QStringLiteral("Valor numeric(15, 2) NULL CONSTRAINT kelvora_tipo_Valor CHECK (typeof(Valor) IN "
                                 "('integer', 'real', 'null'))"))
                  .toStdString(),
              "Valor numeric(15, 2) NULL CONSTRAINT kelvora_tipo_Valor CHECK (typeof(Valor) NOT IN ('text', 'blob'))");
    // A column whose only check is a width check has nothing to refresh.
    const QString ancho = QStringLiteral("Cod varchar(5) NOT NULL CONSTRAINT kelvora_ancho_Cod CHECK (length(Cod) <= 5)");
    // The text must come back unchanged.
    EXPECT_EQ(ColumnaConVerificacionVigenteSqlite(ancho), ancho);
}

// SQLite's ALTER TABLE can neither change a column nor drop a constraint. For these forms the
// translation returns their parts instead of runnable text, so the caller can rebuild the table.
TEST(Traductor, SQLiteReconstruyeParaLasFormasQueLeFaltan)
{
    // For ALTER COLUMN, forma is AlteraColumna. The table, column name and everything after the
    // name go into separate fields, and esDefinicion is true.
    const Traduccion columna = TraduceSql(
        QStringLiteral("ALTER TABLE Contratacion_ARS ALTER COLUMN COD_CONCEPTO VARCHAR(2) NOT NULL"), Motor::SQLite);
    EXPECT_EQ(columna.forma, Traduccion::Forma::AlteraColumna);
    EXPECT_EQ(columna.tabla, u"Contratacion_ARS");
    EXPECT_EQ(columna.nombre, u"COD_CONCEPTO");
    EXPECT_EQ(columna.definicion, u"VARCHAR(2) NOT NULL");
    EXPECT_TRUE(columna.esDefinicion);

    // For DROP CONSTRAINT, forma is QuitaRestriccion and nombre holds the constraint's name.
    const Traduccion quita = TraduceSql(
        QStringLiteral("ALTER TABLE CONTRATO_INSTITUCION_V DROP CONSTRAINT CONTRATO_INSTITUCION_V_FK00"), Motor::SQLite);
    EXPECT_EQ(quita.forma, Traduccion::Forma::QuitaRestriccion);
    EXPECT_EQ(quita.nombre, u"CONTRATO_INSTITUCION_V_FK00");
}

} // namespace
