/*
 * Tests the ARS code recoding on the engines SQLite, SQLiteNativo and PostgreSQL. The fixture
 * fills the family database with recodable codes and one code that must stay, across every table
 * of kColumnas. codigos() reads each column back in a fixed order, so that a whole database state
 * can be compared as text against kRecodificados. The three tests cover a clean run and its
 * repeat, a run that finishes one that stopped half-way, and twins that already hold new codes
 * with other values.
 */
#include "engine/EnFamilia.h"
#include "updates/ActualizaCodigosARS.h"
#include "updates/Despachador.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// Every table and column that holds an administrator code, and the order
// its rows are read in.
struct ColumnaCodigo {
    const char *tabla;
    const char *columna;
    // The ORDER BY clause, which keeps the reading order the same on every engine so that the
    // joined text can be compared.
    const char *orden;
};
// Each Subsidiado table appears three times, once for each of its three code columns.
const ColumnaCodigo kColumnas[] = {
    {"Administradoras_Salud", "Cod_EAS", "NOMBRE_EAS"},
    {"Administradoras_Municipio", "Cod_EAS", "Cod_Municipio, Cod_EAS"},
    {"Contrato_ARS", "Cod_ARS", "Cod_ARS"},
    {"Contrato_ARS_Financiacion", "Cod_ARS", "Cod_ARS"},
    {"Contrato_ARS_Pagos", "Cod_ARS", "Cod_ARS"},
    {"Contrato_ARS_Formato2", "Cod_ARS", "Cod_ARS"},
    {"Contrato_ARS_Formato2_Detalle", "Cod_ARS", "Cod_ARS"},
    {"Contrato_ARS_DistPob", "Cod_ARS", "Cod_ARS"},
    {"Contrato_ARS_Liquidacion", "Cod_ARS", "Cod_ARS"},
    {"Contrato_ARS_Formato2_Obs", "Cod_ARS", "Cod_ARS"},
    {"Contrato_ARS_Liquidacion_Obs", "Cod_ARS", "Cod_ARS"},
    {"Contrato_ARS_Continuidad", "Cod_ARS", "Cod_ARS"},
    {"Acuerdo", "Cod_CCF", "Num_Acuerdo"},
    {"Subsidiado_Vigente", "Cod_ARS", "Consecutivo_Subsidiado"},
    {"Subsidiado_Vigente", "Codigo_Entidad_Anterior", "Consecutivo_Subsidiado"},
    {"Subsidiado_Vigente", "Cod_Nva_EAS", "Consecutivo_Subsidiado"},
    {"Subsidiado_No_Vigente", "Cod_ARS", "Consecutivo_Subsidiado"},
    {"Subsidiado_No_Vigente", "Codigo_Entidad_Anterior", "Consecutivo_Subsidiado"},
    {"Subsidiado_No_Vigente", "Cod_Nva_EAS", "Consecutivo_Subsidiado"},
    {"Subsidiado_Historico", "Cod_ARS", "Consecutivo_Subsidiado"},
    {"Subsidiado_Historico", "Codigo_Entidad_Anterior", "Consecutivo_Subsidiado"},
    {"Subsidiado_Historico", "Cod_Nva_EAS", "Consecutivo_Subsidiado"},
};

// The administrator codes on the family database: two listed codes and one
// outside the list, in every table that holds them.
class CodigosArsEnMotor : public EnFamilia {
protected:
    void SetUp() override
    {
        EnFamilia::SetUp();
        // When the base SetUp skipped the test, no rows are inserted.
        if (IsSkipped())
            return;
        // EPS009 gets two municipalities with different states and a contract worth 1500, so later
        // checks can show that the recoded rows kept those values; EPS010 gets the same kinds of
        // rows as a code that must not change.
        ejecuta({"INSERT INTO ADMINISTRADORAS_SALUD VALUES ('EPS009', 'Cafesalud', '800140949', 2)",
                 "INSERT INTO ADMINISTRADORAS_SALUD VALUES ('EPS002', 'Salud Total', '800130907', 2)",
                 "INSERT INTO ADMINISTRADORAS_SALUD VALUES ('EPS010', 'Sura', '800088702', 1)",
                 "INSERT INTO Administradoras_Municipio VALUES ('05001', 'EPS009', 'AC')",
                 "INSERT INTO Administradoras_Municipio VALUES ('05088', 'EPS009', 'IN')",
                 "INSERT INTO Administradoras_Municipio VALUES ('05001', 'EPS010', 'AC')",
                 "INSERT INTO Contrato_ARS VALUES ('05001', 'EPS009', 'C-1', NULL, 1500)",
                 "INSERT INTO Contrato_ARS VALUES ('05001', 'EPS010', 'C-2', NULL, 900)",
                 "INSERT INTO Acuerdo VALUES (1, '05001', 'EPS009', 10, 0)",
                 "INSERT INTO Acuerdo VALUES (2, '05001', 'EPS010', 10, 0)"});
        // Each Contrato_ARS_ child table gets one row for EPS009 and one for EPS010, both with
        // contract C-1 in 05001; Contrato_ARS itself lacks the trailing underscore, so it is
        // skipped here.
        for (const ColumnaCodigo &c : kColumnas) {
            const QString t = QString::fromUtf8(c.tabla);
            if (t.startsWith(u"Contrato_ARS_"))
                for (const char *codigo : {"EPS009", "EPS010"})
                    cnn.ejecuta(QStringLiteral("INSERT INTO %1 (Cod_Municipio, Cod_ARS, Num_Contrato) "
                                               "VALUES ('05001', '%2', 'C-1')")
                                    .arg(t, QLatin1String(codigo)));
        }
        // Row 1 puts EPS009, EPS002 and EPS010 in the three columns; row 2 puts EPS010, a NULL and
        // EPS016, so kRecodificados expects NULL to stay and EPS016 to become EPSS16.
        for (const char *tabla : {"Subsidiado_Vigente", "Subsidiado_No_Vigente", "Subsidiado_Historico"})
            ejecuta({QStringLiteral("INSERT INTO %1 (Consecutivo_Subsidiado, Cod_ARS, Codigo_Entidad_Anterior, "
                                    "Cod_Nva_EAS) VALUES (1, 'EPS009', 'EPS002', 'EPS010')")
                         .arg(QLatin1String(tabla)),
                     QStringLiteral("INSERT INTO %1 (Consecutivo_Subsidiado, Cod_ARS, Codigo_Entidad_Anterior, "
                                    "Cod_Nva_EAS) VALUES (2, 'EPS010', NULL, 'EPS016')")
                         .arg(QLatin1String(tabla))});
    }

    // The codes of every table and column, in order.
    QStringList codigos()
    {
        // Each entry is "table.column: " followed by the column's values joined by commas, which
        // is the form that kRecodificados spells out.
        QStringList todos;
        for (const ColumnaCodigo &c : kColumnas)
            todos << QStringLiteral("%1.%2: ").arg(QLatin1String(c.tabla), QLatin1String(c.columna))
                         + filas(QStringLiteral("SELECT %2 FROM %1 ORDER BY %3")
                                     .arg(QLatin1String(c.tabla), QLatin1String(c.columna), QLatin1String(c.orden)))
                               .join(u',');
        return todos;
    }

    bool existe(const QString &tabla)
    {
        // A query that throws Error is taken to mean the table is missing, which is how the tests
        // show that the work tables were dropped.
        try {
            cnn.consulta(QStringLiteral("SELECT * FROM ") + tabla);
            return true;
        } catch (const Error &) {
            return false;
        }
    }

    // The label's percentage lines, picked out of pantalla.progreso by their "registros " text.
    QStringList porcentajes() const { return pantalla.progreso.filter(QStringLiteral("registros ")); }
};

// The codes once recoded, in the order of codigos().
const QStringList kRecodificados = {
    u"Administradoras_Salud.Cod_EAS: EPSS09,EPSS02,EPS010"_qs,
    u"Administradoras_Municipio.Cod_EAS: EPS010,EPSS09,EPSS09"_qs,
    u"Contrato_ARS.Cod_ARS: EPS010,EPSS09"_qs,
    u"Contrato_ARS_Financiacion.Cod_ARS: EPS010,EPSS09"_qs,
    u"Contrato_ARS_Pagos.Cod_ARS: EPS010,EPSS09"_qs,
    u"Contrato_ARS_Formato2.Cod_ARS: EPS010,EPSS09"_qs,
    u"Contrato_ARS_Formato2_Detalle.Cod_ARS: EPS010,EPSS09"_qs,
    u"Contrato_ARS_DistPob.Cod_ARS: EPS010,EPSS09"_qs,
    u"Contrato_ARS_Liquidacion.Cod_ARS: EPS010,EPSS09"_qs,
    u"Contrato_ARS_Formato2_Obs.Cod_ARS: EPS010,EPSS09"_qs,
    u"Contrato_ARS_Liquidacion_Obs.Cod_ARS: EPS010,EPSS09"_qs,
    u"Contrato_ARS_Continuidad.Cod_ARS: EPS010,EPSS09"_qs,
    u"Acuerdo.Cod_CCF: EPSS09,EPS010"_qs,
    u"Subsidiado_Vigente.Cod_ARS: EPSS09,EPS010"_qs,
    u"Subsidiado_Vigente.Codigo_Entidad_Anterior: EPSS02,NULL"_qs,
    u"Subsidiado_Vigente.Cod_Nva_EAS: EPS010,EPSS16"_qs,
    u"Subsidiado_No_Vigente.Cod_ARS: EPSS09,EPS010"_qs,
    u"Subsidiado_No_Vigente.Codigo_Entidad_Anterior: EPSS02,NULL"_qs,
    u"Subsidiado_No_Vigente.Cod_Nva_EAS: EPS010,EPSS16"_qs,
    u"Subsidiado_Historico.Cod_ARS: EPSS09,EPS010"_qs,
    u"Subsidiado_Historico.Codigo_Entidad_Anterior: EPSS02,NULL"_qs,
    u"Subsidiado_Historico.Cod_Nva_EAS: EPS010,EPSS16"_qs,
};

// EPS009 becomes EPSS09 in every table, EPS010 stays; the recoded parents
// keep their other columns; no work table is left; the label shows the
// percentages. A second run changes nothing and says nothing.
TEST_P(CodigosArsEnMotor, RecodificaYUnaSegundaVezNoCambiaNada)
{
    // Run through the dispatcher by its key, so the dispatcher's label and error policy take part.
    EjecutaActualizacion(ctx, QStringLiteral("ActualizaARS"));
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    EXPECT_EQ(pantalla.proceso(), u"Actualizando Códigos de ARS . . .");
    // Six label lines from 0 to 100%; the exact list pins both the checkpoints and their order.
    EXPECT_EQ(porcentajes(), QStringList({u"registros 0"_qs, u"registros 25%"_qs, u"registros 40%"_qs,
                                          u"registros 60%"_qs, u"registros 87%"_qs, u"registros 100%"_qs}));
    // Compared as std::string so that gtest prints the differing lines when the check fails.
    EXPECT_EQ(codigos().join(u'\n').toStdString(), kRecodificados.join(u'\n').toStdString());
    // EPSS09 keeps EPS009's name, NIT and type, so the row was copied in full rather than given a
    // new code alone.
    EXPECT_EQ(filas("SELECT COD_EAS, NOMBRE_EAS, NIT_EAS, TIPO_EAS FROM ADMINISTRADORAS_SALUD WHERE COD_EAS = 'EPSS09'"),
              QStringList{u"EPSS09|Cafesalud|800140949|2"_qs});
    EXPECT_EQ(filas("SELECT Cod_Municipio, Estado FROM Administradoras_Municipio WHERE Cod_EAS = 'EPSS09' "
                    "ORDER BY Cod_Municipio"),
              QStringList({u"05001|AC"_qs, u"05088|IN"_qs}));
    EXPECT_EQ(filas("SELECT Num_Contrato, Valor FROM Contrato_ARS WHERE Cod_ARS = 'EPSS09'"),
              QStringList{u"C-1|1500"_qs});
    for (const char *tabla : {"Administradoras_Salud_T", "Administradoras_Municipio_T", "Contrato_ARS_T"})
        EXPECT_FALSE(existe(QString::fromUtf8(tabla))) << tabla;

    // Cleared so that last() shows the second run's final line rather than the first run's.
    pantalla.progreso.clear();
    EjecutaActualizacion(ctx, QStringLiteral("ActualizaARS"));
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    // A second run still reaches 100%, but with nothing left to recode it asks nothing, tells
    // nothing and leaves the same codes.
    EXPECT_EQ(porcentajes().last(), u"registros 100%");
    EXPECT_EQ(codigos().join(u'\n').toStdString(), kRecodificados.join(u'\n').toStdString());
}

// A run that stopped half-way is finished by the next one, without a
// message: copies already inserted are not inserted again, and an old row
// whose copy could not be made is kept until a run makes it.
TEST_P(CodigosArsEnMotor, UnaEjecucionInterrumpidaSeTerminaDespues)
{
    // Left by a run that stopped after inserting the recoded administrators
    // and their municipalities: the copies, the old rows and the work tables.
    ejecuta({"INSERT INTO ADMINISTRADORAS_SALUD VALUES ('EPSS09', 'Cafesalud', '800140949', 2)",
             "INSERT INTO ADMINISTRADORAS_SALUD VALUES ('EPSS02', 'Salud Total', '800130907', 2)",
             "INSERT INTO Administradoras_Municipio VALUES ('05001', 'EPSS09', 'AC')",
             "INSERT INTO Administradoras_Municipio VALUES ('05088', 'EPSS09', 'IN')",
             "SELECT * INTO Administradoras_Salud_T FROM Administradoras_Salud WHERE Cod_EAS LIKE 'EPSS%'",
             "SELECT * INTO Administradoras_Municipio_T FROM Administradoras_Municipio WHERE Cod_EAS LIKE 'EPSS%'",
             // A work table that cannot be replaced: no contract is copied.
             "CREATE VIEW Contrato_ARS_T AS SELECT * FROM Contrato_ARS WHERE 1 = 0"});

    // Called directly rather than through the dispatcher, so only the routine's own output is
    // checked.
    ActualizaCodigosARS(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    EXPECT_EQ(pantalla.registros(), u"100%");
    // EPSS09 and EPSS02 are not inserted twice over the copies already left, and EPS009 and EPS002
    // are gone because their copies exist.
    EXPECT_EQ(filas("SELECT COD_EAS FROM ADMINISTRADORAS_SALUD ORDER BY COD_EAS"),
              QStringList({u"EPS010"_qs, u"EPSS02"_qs, u"EPSS09"_qs}));
    // Each municipality appears once under EPSS09: the copies left by the stopped run are not
    // inserted again.
    EXPECT_EQ(filas("SELECT Cod_Municipio, Cod_EAS FROM Administradoras_Municipio ORDER BY Cod_Municipio, Cod_EAS"),
              QStringList({u"05001|EPS010"_qs, u"05001|EPSS09"_qs, u"05088|EPSS09"_qs}));
    // The contract without its copy is still there.
    EXPECT_EQ(filas("SELECT Cod_ARS, Num_Contrato FROM Contrato_ARS ORDER BY Cod_ARS"),
              QStringList({u"EPS009|C-1"_qs, u"EPS010|C-2"_qs}));

    // With the view gone the work table can be made, so the next run copies the contract and
    // removes EPS009's old row.
    cnn.ejecutaNativo(QStringLiteral("DROP VIEW Contrato_ARS_T"));
    ActualizaCodigosARS(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(codigos().join(u'\n').toStdString(), kRecodificados.join(u'\n').toStdString());
    EXPECT_EQ(filas("SELECT Num_Contrato, Valor FROM Contrato_ARS WHERE Cod_ARS = 'EPSS09'"),
              QStringList{u"C-1|1500"_qs});
}

// A recoded twin that was already there with other values is not the copy
// of the old row: both rows stay, and the table's differing rows are told in
// one question, as the refused insert of the copies would have been; a no
// leaves the routine there. Once the person has settled the twins, a run
// finishes the recoding.
TEST_P(CodigosArsEnMotor, UnGemeloConOtrosValoresNoBorraElAnterior)
{
    // Twins that each differ from their old row in one value: 05001 IN against the old AC, 05088
    // NULL against the old IN, and contract C-1 at 999 against the old 1500.
    ejecuta({"INSERT INTO Administradoras_Municipio VALUES ('05001', 'EPSS09', 'IN')",
             "INSERT INTO Administradoras_Municipio VALUES ('05088', 'EPSS09', NULL)",
             "INSERT INTO Contrato_ARS VALUES ('05001', 'EPSS09', 'C-1', NULL, 999)"});
    // Expects exactly one question, numbered ViolacionIntegridad, and clears it so the next run
    // starts empty; it returns the question's text, or an empty text when none came.
    const auto pregunta = [&] {
        EXPECT_EQ(pantalla.preguntas.size(), 1);
        const QString texto = pantalla.preguntas.isEmpty() ? QString() : pantalla.preguntas.first().descripcion;
        EXPECT_TRUE(pantalla.preguntas.isEmpty()
                    || pantalla.preguntas.first().numero == numero::ViolacionIntegridad);
        pantalla.preguntas.clear();
        return texto;
    };
    const QString municipios =
        u"SELECT Cod_Municipio, Cod_EAS, Estado FROM Administradoras_Municipio ORDER BY Cod_Municipio, Cod_EAS"_qs;
    const QString contratos = u"SELECT Cod_ARS, Num_Contrato, Valor FROM Contrato_ARS ORDER BY Cod_ARS"_qs;

    ActualizaCodigosARS(ctx);
    // Only the municipality table is asked about; the contract rows below are unchanged, so the
    // run went no further.
    EXPECT_EQ(pregunta(), u"Administradoras_Municipio: 2 filas ya tienen su código nuevo con otros valores; se "
                          u"conservan las filas del código anterior y las del nuevo");
    // The old EPS009 rows and their differing EPSS09 twins are both kept, and EPS010 is untouched.
    EXPECT_EQ(filas(municipios), QStringList({u"05001|EPS009|AC"_qs, u"05001|EPS010|AC"_qs, u"05001|EPSS09|IN"_qs,
                                              u"05088|EPS009|IN"_qs, u"05088|EPSS09|NULL"_qs}));
    EXPECT_EQ(filas(contratos), QStringList({u"EPS009|C-1|1500"_qs, u"EPS010|C-2|900"_qs, u"EPSS09|C-1|999"_qs}));

    // Making the twins equal to their old rows (AC and IN) settles them, so the next run takes
    // them as copies.
    ejecuta({"UPDATE Administradoras_Municipio SET Estado = 'AC' WHERE Cod_Municipio = '05001'",
             "UPDATE Administradoras_Municipio SET Estado = 'IN' WHERE Cod_Municipio = '05088'"});
    ActualizaCodigosARS(ctx);
    // Now only the contract twin differs, and the question uses the singular wording for one row.
    EXPECT_EQ(pregunta(), u"Contrato_ARS: 1 fila ya tiene su código nuevo con otros valores; se conservan la fila "
                          u"del código anterior y la del nuevo");
    EXPECT_EQ(filas(contratos), QStringList({u"EPS009|C-1|1500"_qs, u"EPS010|C-2|900"_qs, u"EPSS09|C-1|999"_qs}));
    // Contrato_ARS_Pagos still holds EPS009, because the run stopped before moving the child
    // table's codes.
    EXPECT_EQ(filas("SELECT Cod_ARS FROM Contrato_ARS_Pagos ORDER BY Cod_ARS"),
              QStringList({u"EPS009"_qs, u"EPS010"_qs}));

    // Deleting the twin leaves nothing to compare, so the run copies EPS009's contract with its
    // 1500 and finishes.
    ejecuta({"DELETE FROM Contrato_ARS WHERE Cod_ARS = 'EPSS09'"});
    ActualizaCodigosARS(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(codigos().join(u'\n').toStdString(), kRecodificados.join(u'\n').toStdString());
    // The old contract is gone, and its copy carries 1500 rather than the deleted twin's 999.
    EXPECT_EQ(filas(contratos), QStringList({u"EPS010|C-2|900"_qs, u"EPSS09|C-1|1500"_qs}));
}

// Each test runs once for each engine name, and that name also labels the instance.
INSTANTIATE_TEST_SUITE_P(Motores, CodigosArsEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
