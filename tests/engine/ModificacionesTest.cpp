#include "db/TraductorSql.h"
#include "engine/EnFamilia.h"
#include "loaders/maquinaria/Cargador.h"
#include "updates/ActualizaEstructura.h"
#include "updates/AmpliaLlaves.h"
#include "updates/Despachador.h"
#include "updates/EsquemaParametros.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The structure update and the key widening on the family database, with
// the statement log of the routine's connection.
class ModificacionesEnMotor : public EnFamilia {
protected:
    void SetUp() override
    {
        EnFamilia::SetUp();
        if (IsSkipped())
            return;
        // The administrator's writes meet the foreign keys, as on the other
        // engines.
        if (!esPostgres())
            cnn.ejecutaNativo(QStringLiteral("PRAGMA foreign_keys = ON"));
        ctx.cnnBD->fijaBitacora([this](const QString &linea) { bitacora << linea; });
    }

    // The statements sent, as built; the SQLite table rebuild's own read of
    // the catalogue left out.
    QStringList enviadas() const
    {
        QStringList textos;
        for (const QString &linea : bitacora)
            if (!linea.startsWith(u"SELECT sql FROM sqlite_master"))
                textos << linea.section(u'\t', 0, 0);
        return textos;
    }
    // The statements that failed, as built.
    QStringList fallidas() const
    {
        QStringList textos;
        for (const QString &linea : bitacora)
            if (linea.section(u'\t', 2).startsWith(u"error"))
                textos << linea.section(u'\t', 0, 0);
        return textos;
    }
    QStringList barra() const { return pantalla.progreso.filter(QStringLiteral("barra ")); }

    // The index names of the database, as the dialects name them.
    QStringList indices()
    {
        return esPostgres() ? filas(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = 'familia'"))
                            : filas(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    }
    // Whether a statement of the administrator connection is refused.
    bool rechaza(const QString &sql)
    {
        try {
            cnn.ejecuta(sql);
            return false;
        } catch (const Error &) {
            return true;
        }
    }

    QStringList bitacora;
};

const char *const kIndicesRips[][2] = {
    {"RIPS_CONSULTA", "RIPS_CONSULTA"},
    {"RIPS_DESCRIPCION_AGRUPADA", "RIPS_DA"},
    {"RIPS_HOSPITALIZACION", "RIPS_HOSP"},
    {"RIPS_MEDICAMENTOS", "RIPS_MED"},
    {"RIPS_OTROS_SERVICIOS", "RIPS_OTSERV"},
    {"RIPS_PROCEDIMIENTO", "RIPS_PROCED"},
    {"RIPS_RECIEN_NACIDO", "RIPS_RECNAC"},
    {"RIPS_SERVICIOS_FACTURADOS", "RIPS_SERVFACT"},
    {"RIPS_URGENCIA", "RIPS_URGENCIA"},
};

// A first run on the family database and a second one on the result: no
// message either time, the bar at 17, 80 and 100, the short names filled,
// the scores widened, a missing index built, all nine drops before the first
// creation. A NULL that the new NOT NULL refuses keeps its row.
TEST_P(ModificacionesEnMotor, EstructuraPrimeraYSegundaVez)
{
    const QString largo = QStringLiteral("Tuberculosis ") + QString(140, u'ñ');
    ejecuta({QStringLiteral("INSERT INTO Diagnostico (Cod_Dx, Nombre_Dx) VALUES ('A150', '%1')").arg(largo),
             "INSERT INTO Diagnostico (Cod_Dx, Nombre_Dx) VALUES ('A151', 'Cólera')",
             "INSERT INTO DiagnosticoCIE9 (Cod_Dx, Nombre_Dx) VALUES ('0010', 'Fiebre tifoidea')",
             "INSERT INTO Contratacion_ARS VALUES ('05001', 'EPS001', NULL, 10)",
             "INSERT INTO Rips_Descripcion_Agrupada VALUES ('050010000101', 'F1', 'A', 1, 5)",
             "INSERT INTO Rips_Otros_Servicios VALUES ('050010000101', 'F1', 'CC', '1', 'S1', 'Gasa', 12)",
             "INSERT INTO NivelesSisben VALUES ('1', 1, 0, 11.25)",
             "INSERT INTO SISBEN (Codigo_Municipio, Num_Ficha, Num_Nucleo, Num_Orden, PUNTAJE_SISBEN) "
             "VALUES ('05001', 1, 1, 1, 47.5)",
             "DROP INDEX RIPS_DESCRIPCION_AGRUPADA.RIPS_DA"});

    ActualizaEstructura(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    EXPECT_EQ(pantalla.proceso(), u"Actualizando Estructura de Base de Datos  . . .");
    EXPECT_EQ(barra(), QStringList({u"barra 0/100"_qs, u"barra 0/100"_qs, u"barra 17/100"_qs, u"barra 80/100"_qs,
                                    u"barra 100/100"_qs}));
    EXPECT_EQ(pantalla.registros(), u"100");
    EXPECT_EQ(filas("SELECT Cod_Dx, Nombre125_Dx FROM Diagnostico ORDER BY Cod_Dx"),
              QStringList({u"A150|"_qs + largo.left(125), u"A151|Cólera"_qs}));
    EXPECT_EQ(filas("SELECT Nombre125_Dx FROM DiagnosticoCIE9"), QStringList{u"Fiebre tifoidea"_qs});
    EXPECT_EQ(filas("SELECT Cod_ARS, COD_CONCEPTO FROM Contratacion_ARS"), QStringList{u"EPS001|NULL"_qs});
    EXPECT_FALSE(rechaza("INSERT INTO Rips_Descripcion_Agrupada VALUES ('050010000101', 'F2', 'AB', 1, 5)"));
    EXPECT_FALSE(rechaza("INSERT INTO RIPS_Remision_Control VALUES ('050010000101', 1, '" + QString(50, u'R') +
                         "', NULL)"));
    EXPECT_TRUE(rechaza("INSERT INTO Rips_Remision_Archivos VALUES (NULL, 'R1', NULL)"));
    EXPECT_EQ(filas("SELECT PUNTAJE_INICIAL, PUNTAJE_FINAL, PUNTAJE_INICIAL_NVO FROM NivelesSisben"),
              QStringList{u"0|11.25|NULL"_qs});
    EXPECT_EQ(filas("SELECT PUNTAJE_SISBEN FROM SISBEN"), QStringList{u"47.5"_qs});
    EXPECT_EQ(filas("SELECT CANTIDAD FROM Rips_Otros_Servicios"), QStringList{u"12"_qs});
    EXPECT_TRUE(filas("SELECT * FROM Dx21grupos").isEmpty());
    EXPECT_TRUE(filas("SELECT * FROM Dx298grupos").isEmpty());

    const QStringList sentencias = enviadas();
    const qsizetype primeraCreacion = sentencias.indexOf(QRegularExpression(QStringLiteral("CREATE  INDEX .*")));
    ASSERT_GE(primeraCreacion, 0);
    EXPECT_EQ(sentencias.mid(primeraCreacion - 9, 9).filter(QStringLiteral("DROP INDEX ")).size(), 9);
    EXPECT_EQ(sentencias.filter(QStringLiteral("DROP INDEX ")).size(), 9);
    EXPECT_EQ(fallidas(), QStringList{u"ALTER TABLE Contratacion_ARS ALTER COLUMN COD_CONCEPTO VARCHAR(2) NOT NULL"_qs}
                              + QStringList{u"DROP INDEX RIPS_DESCRIPCION_AGRUPADA.RIPS_DA"_qs});
    for (const auto &[tabla, indice] : kIndicesRips)
        EXPECT_TRUE(indices().contains(NombreIndice(QString::fromUtf8(tabla), QString::fromUtf8(indice)))) << indice;
    EXPECT_FALSE(sentencias.contains(u"CREATE TABLE P_Actividad (Cod_Actividad varchar (5) NOT NULL, Descripcion "
                                     u"VarChar(100) NOT NULL)"_qs));

    // Everything is current now: the routine runs to its end without a word.
    bitacora.clear();
    pantalla.progreso.clear();
    ActualizaEstructura(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    EXPECT_EQ(barra().last(), u"barra 100/100");
    EXPECT_EQ(pantalla.registros(), u"100");
    for (const auto &[tabla, indice] : kIndicesRips)
        EXPECT_TRUE(indices().contains(NombreIndice(QString::fromUtf8(tabla), QString::fromUtf8(indice)))) << indice;
    EXPECT_EQ(filas("SELECT Cod_Dx, Nombre125_Dx FROM Diagnostico ORDER BY Cod_Dx"),
              QStringList({u"A150|"_qs + largo.left(125), u"A151|Cólera"_qs}));
    EXPECT_EQ(filas("SELECT Cod_ARS, COD_CONCEPTO FROM Contratacion_ARS"), QStringList{u"EPS001|NULL"_qs});
}

// With the Access flag the routine takes the Access sequence: Mid$ and
// DOUBLE, the parameter schema with checkpoints 45, 77 and 89, the Access
// drops. On these engines the statements that only Access understands fail
// and are passed over; the parameter tables are created and keyed.
TEST_P(ModificacionesEnMotor, ConAccessLaSecuenciaDeAccess)
{
    const SentenciasEsquema esquema = SentenciasEsquemaParametros();
    QStringList tablas;
    for (const QString &crea : esquema.tablas)
        tablas.prepend(crea.section(u' ', 2, 2));
    for (const QString &tabla : tablas)
        cnn.ejecutaNativo(QStringLiteral("DROP TABLE ") + tabla + (esPostgres() ? u" CASCADE"_qs : QString()));
    ctx.blnEsAccess = true;

    ActualizaEstructura(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(barra(), QStringList({u"barra 0/100"_qs, u"barra 0/100"_qs, u"barra 17/100"_qs, u"barra 45/100"_qs,
                                    u"barra 77/100"_qs, u"barra 89/100"_qs, u"barra 100/100"_qs}));
    const QStringList sentencias = enviadas();
    ASSERT_EQ(sentencias.size(), 7 + 7 + 65 + 2 + 9 + 9) << sentencias.join(u'\n').toStdString();
    EXPECT_EQ(sentencias[2], u"ALTER TABLE Rips_Otros_Servicios ALTER COLUMN CANTIDAD DOUBLE");
    EXPECT_EQ(sentencias[7], u"UPDATE DIAGNOSTICO SET NOMBRE125_DX = Mid$(Nombre_Dx, 1, 125)");
    EXPECT_EQ(sentencias[13], u"ALTER TABLE Subsidiado_No_Vigente ALTER COLUMN PUNTAJE_SISBEN DOUBLE");
    EXPECT_EQ(sentencias.mid(14, 65), esquema.tablas + esquema.llavesPrimarias + esquema.llavesForaneas);
    EXPECT_EQ(sentencias[79], u"CREATE TABLE Dx21grupos (Cod21gg int NOT NULL , Descripcion varchar (125) NULL)");
    EXPECT_EQ(sentencias[81], u"DROP INDEX [RIPS_CONSULTA] ON [RIPS_CONSULTA] ");
    EXPECT_EQ(sentencias[89], u"DROP INDEX [RIPS_URGENCIA]  ON [RIPS_URGENCIA]");
    EXPECT_TRUE(sentencias[90].startsWith(u"CREATE  INDEX [RIPS_CONSULTA] ON[RIPS_CONSULTA]("));
    // Of the Access texts only Mid$ is unknown here.
    EXPECT_EQ(fallidas(), QStringList({u"UPDATE DIAGNOSTICO SET NOMBRE125_DX = Mid$(Nombre_Dx, 1, 125)"_qs,
                                       u"UPDATE DIAGNOSTICOCIE9 SET NOMBRE125_DX = Mid$(Nombre_Dx, 1, 125)"_qs}));
    // The parameter tables with their keys.
    EXPECT_FALSE(rechaza("INSERT INTO P_Actividad VALUES ('A1', 'Vacunación')"));
    EXPECT_TRUE(rechaza("INSERT INTO P_Actividad VALUES ('A1', 'Otra')"));
    EXPECT_TRUE(rechaza("INSERT INTO P_Actividad_Campo_Adic VALUES ('A9', 1, 'Dosis', 1, NULL, NULL)"));
    EXPECT_FALSE(rechaza("INSERT INTO P_Actividad_Campo_Adic VALUES ('A1', 1, 'Dosis', 1, NULL, NULL)"));
    EXPECT_TRUE(rechaza("INSERT INTO P_Archivo VALUES (9, 1, 'AC', NULL, NULL)"));
    EXPECT_FALSE(rechaza("INSERT INTO P_Archivo VALUES (1, 1, 'AC', NULL, NULL)"));

    // Run again on a database whose parameter schema exists: every one of its
    // statements fails and is passed over, the bar still passes 77 and 89.
    bitacora.clear();
    pantalla.progreso.clear();
    ActualizaEstructura(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(fallidas().mid(2 + 2, 65), esquema.tablas + esquema.llavesPrimarias + esquema.llavesForaneas);
    EXPECT_TRUE(barra().contains(u"barra 77/100"_qs));
    EXPECT_EQ(barra().last(), u"barra 100/100");
}

// The contract number takes 20 characters and the institution codes 15;
// every row survives the drops, rebuilds and additions; the keys, foreign
// keys and indexes are there again, save the two RIPS primary keys. A second
// run fails only on those two drops.
TEST_P(ModificacionesEnMotor, LlavesAmpliadasPrimeraYSegundaVez)
{
    ejecuta({"INSERT INTO INSTITUCION (COD_INSTITUCION, NOMBRE_INSTITUCION) VALUES ('050010000101', 'Hospital Añil')",
             "INSERT INTO CONTRATO_INSTITUCION_V (Num_Contrato, Cod_Institucion) VALUES ('C-1', '050010000101')",
             "INSERT INTO CONTRATO_ARS_SEGUIMIENTO (COD_MUNICIPIO, COD_ARS, NUM_CONTRATO, COD_IPS) "
             "VALUES ('05001', 'EPS001', 'C-1', '050010000101')",
             "INSERT INTO Rips_Calidad VALUES ('050010000101', 'F1', 'I1', 3)",
             "INSERT INTO Rips_Consulta (COD_IPS, NUM_FACTURA) VALUES ('050010000101', 'F1')",
             "INSERT INTO Rips_Remision_Control VALUES ('050010000101', 1, 'R1', NULL)",
             "INSERT INTO Rips_Remision_Archivos VALUES ('050010000101', 'R1', 'AC')",
             "INSERT INTO Rips_Urgencia (COD_IPS, NUM_FACTURA) VALUES ('050010000101', 'F9')"});
    const char *const consultas[] = {
        "SELECT COD_INSTITUCION, NOMBRE_INSTITUCION FROM INSTITUCION",
        "SELECT Num_Contrato, Cod_Institucion FROM CONTRATO_INSTITUCION_V",
        "SELECT COD_ARS, COD_IPS FROM CONTRATO_ARS_SEGUIMIENTO",
        "SELECT COD_IPS, Indicador FROM Rips_Calidad",
        "SELECT COD_IPS, NUM_FACTURA FROM Rips_Consulta",
        "SELECT COD_IPS, Remision FROM Rips_Remision_Control",
        "SELECT Cod_Prestador, Archivo FROM Rips_Remision_Archivos",
        "SELECT COD_IPS, NUM_FACTURA FROM Rips_Urgencia",
    };
    QList<QStringList> antes;
    for (const char *consulta : consultas)
        antes << filas(QString::fromUtf8(consulta));

    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        bitacora.clear();
        AmpliaLlavesContratoInstitucion(ctx);
        EXPECT_TRUE(pantalla.preguntas.isEmpty());
        EXPECT_TRUE(pantalla.mensajes.isEmpty());
        EXPECT_EQ(fallidas(), vez == 1 ? QStringList()
                                       : QStringList({u"ALTER TABLE RIPS_Calidad DROP CONSTRAINT aaaaaRips_Calidad_PK"_qs,
                                                      u"ALTER TABLE RIPS_Remision_Control DROP CONSTRAINT "
                                                      u"aaaaaRips_Remision_Control_PK"_qs}));
        for (qsizetype i = 0; i < antes.size(); ++i)
            EXPECT_EQ(filas(QString::fromUtf8(consultas[i])), antes[i]) << consultas[i];
        const QStringList nombres = indices();
        for (const char *indice : {"INSTITUCIONCOD_INSTITUCION"})
            EXPECT_TRUE(nombres.contains(NombreIndice(u"INSTITUCION"_qs, QString::fromUtf8(indice))));
        for (const char *indice : {"InstitucionContrato_Institucion_V", "Contrato_Institucion_VCod_Institucion"})
            EXPECT_TRUE(nombres.contains(NombreIndice(u"CONTRATO_INSTITUCION_V"_qs, QString::fromUtf8(indice))));
    }

    const QString codigo = QStringLiteral("05001000010199X");
    const QString contrato = QStringLiteral("CONTRATO-0000000020");
    EXPECT_FALSE(rechaza(QStringLiteral("INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('%1')").arg(codigo)));
    EXPECT_FALSE(rechaza(QStringLiteral("INSERT INTO CONTRATO_INSTITUCION_V (Num_Contrato, Cod_Institucion) "
                                        "VALUES ('%1X', '%2')")
                             .arg(contrato, codigo)));
    EXPECT_FALSE(rechaza(QStringLiteral("INSERT INTO CONTRATO_ARS_SEGUIMIENTO (COD_MUNICIPIO, COD_ARS, NUM_CONTRATO, "
                                        "COD_IPS) VALUES ('05001', 'EPS001', 'C-1', '%1')")
                             .arg(codigo)));
    EXPECT_FALSE(rechaza(QStringLiteral("INSERT INTO Rips_Urgencia (COD_IPS, NUM_FACTURA) VALUES ('%1', 'F1')").arg(codigo)));
    EXPECT_FALSE(rechaza(QStringLiteral("INSERT INTO Rips_Remision_Archivos VALUES ('%1', 'R2', NULL)").arg(codigo)));
    // The keys and foreign keys hold again.
    EXPECT_TRUE(rechaza(QStringLiteral("INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('%1')").arg(codigo)));
    EXPECT_TRUE(rechaza("INSERT INTO CONTRATO_INSTITUCION_V (Num_Contrato, Cod_Institucion) VALUES ('C-2', 'NOEXISTE')"));
    EXPECT_TRUE(rechaza("INSERT INTO CONTRATO_ARS_SEGUIMIENTO (COD_MUNICIPIO, COD_ARS, NUM_CONTRATO, COD_IPS) "
                        "VALUES ('05001', 'EPS001', 'C-9', 'NOEXISTE')"));
    EXPECT_TRUE(rechaza("INSERT INTO CONTRATO_ARS_SEGUIMIENTO (COD_MUNICIPIO, COD_ARS, NUM_CONTRATO, COD_IPS) "
                        "VALUES ('05001', 'EPS001', 'C-1', '050010000101')"));
    // The two RIPS primary keys are not added again.
    EXPECT_FALSE(rechaza("INSERT INTO Rips_Calidad VALUES ('050010000101', 'F1', 'I1', 3)"));
    EXPECT_FALSE(rechaza("INSERT INTO Rips_Remision_Control VALUES ('050010000101', 1, 'R1', NULL)"));
    EXPECT_TRUE(rechaza(QStringLiteral("INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('%1')").arg(codigo + u'Z')));
}

// The dispatcher's key runs both routines; the key widening still runs when
// the structure update was left on a no answer.
TEST_P(ModificacionesEnMotor, LaAmpliacionCorreTrasUnNoDeLaEstructura)
{
    // A short name column too narrow for the names: filling it fails with a
    // number that goes to ManejaError.
    ejecuta({"ALTER TABLE Diagnostico ADD Nombre125_Dx VARCHAR(10)",
             "INSERT INTO Diagnostico (Cod_Dx, Nombre_Dx) VALUES ('A150', 'Tuberculosis pulmonar')"});
    EjecutaActualizacion(ctx, QStringLiteral("Modificaciones"));
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::FueraDeRango);
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    EXPECT_TRUE(barra().contains(u"barra 17/100"_qs));
    EXPECT_FALSE(barra().contains(u"barra 80/100"_qs));
    EXPECT_EQ(pantalla.registros(), u"17");
    EXPECT_EQ(pantalla.valor(), 100) << "el despachador llena la barra";
    EXPECT_TRUE(enviadas().contains(u"ALTER TABLE INSTITUCION ALTER COLUMN COD_INSTITUCION VARCHAR(15) NOT NULL"_qs));
    EXPECT_FALSE(rechaza("INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('05001000010199X')"));
}

// A view on a table that the migration alters: the columns are widened all
// the same and the view goes on answering.
TEST_P(ModificacionesEnMotor, UnaVistaNoDetieneLaAmpliacion)
{
    ejecuta({"INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('050010000101')",
             "INSERT INTO CONTRATO_INSTITUCION_V (Num_Contrato, Cod_Institucion, Cod_Municipio, Valor_Contrato) "
             "VALUES ('C-1', '050010000101', '05001', 100)",
             "CREATE VIEW v_valor AS SELECT Cod_Municipio, Valor_Contrato FROM Contrato_Institucion_V"});
    EjecutaActualizacion(ctx, QStringLiteral("Modificaciones"));
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    for (const QString &fallida : fallidas())
        EXPECT_FALSE(fallida.contains(u"ALTER COLUMN", Qt::CaseInsensitive)) << fallida.toStdString();
    EXPECT_FALSE(rechaza(QStringLiteral("INSERT INTO INSTITUCION (COD_INSTITUCION) VALUES ('05001000010199X')")));
    EXPECT_FALSE(rechaza(QStringLiteral("INSERT INTO CONTRATO_INSTITUCION_V (Num_Contrato, Cod_Institucion) "
                                        "VALUES ('CONTRATO-0000000020', '05001000010199X')")));
    EXPECT_EQ(filas(QStringLiteral("SELECT count(*) FROM v_valor")), QStringList{u"2"_qs});
}

// A query prepared before the structure update still runs after it changed
// the type of one of its columns.
TEST_P(ModificacionesEnMotor, ConsultaPreparadaTrasElCambioDeTipo)
{
    ejecuta({"INSERT INTO SISBEN (Codigo_Municipio, Num_Ficha, Num_Nucleo, Num_Orden, PUNTAJE_SISBEN) "
             "VALUES ('05001', 7, 1, 1, 47.5)"});
    Cargador cargador(ctx, PoliticaCarga::Continua);
    const QString consulta = QStringLiteral("Select S.* from Sisben As S Where S.Num_Ficha = {Ficha}");
    const Valores ficha{{QStringLiteral("Ficha"), QStringLiteral("7")}};
    EXPECT_EQ(cargador.consulta(consulta, ficha).campo(QStringLiteral("PUNTAJE_SISBEN")).toDouble(), 47.5);
    ActualizaEstructura(ctx);
    EXPECT_EQ(cargador.consulta(consulta, ficha).campo(QStringLiteral("PUNTAJE_SISBEN")).toDouble(), 47.5);
}

INSTANTIATE_TEST_SUITE_P(Motores, ModificacionesEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
