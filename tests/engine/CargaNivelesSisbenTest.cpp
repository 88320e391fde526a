#include "engine/EnFamilia.h"
#include "loaders/CargaNivelesSisben.h"
#include "updates/ActualizaParametrosSubsidiado.h"
#include "updates/Despachador.h"

#include <QDir>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The SISBEN levels and the subsidised-regime parameters on the family
// database, for a user of municipality 05001.
class SubsidiadoEnMotor : public EnFamilia {
protected:
    // The data file; no text: no file.
    void archivoSisben(const char *contenido)
    {
        QFile::remove(carpeta.ruta(QStringLiteral("Archivos/NivelesSisben_Local.txt")));
        if (contenido)
            archivo(QStringLiteral("NivelesSisben_Local.txt"), QString::fromUtf8(contenido));
    }

    void SetUp() override
    {
        EnFamilia::SetUp();
        ctx.strMunicipioUsuario = QStringLiteral("05001");
    }

    QStringList numerosDePregunta() const
    {
        QStringList numeros;
        for (const auto &pregunta : pantalla.preguntas)
            numeros << QString::number(pregunta.numero);
        return numeros;
    }
};

const char kBandas[] = "SELECT Tipo_Zona, Nivel, PUNTAJE_INICIAL, PUNTAJE_FINAL FROM Niveles_Sisben "
                       "ORDER BY Tipo_Zona, Nivel";

// A level written with decimals goes into its integer column cut toward
// zero (as SQL Server converts the number written in the statement); the
// scores keep theirs.
TEST_P(SubsidiadoEnMotor, NivelesSisbenCortaElNivelADigitosEnteros)
{
    archivoSisben("1,2.7,0,11.50\nR,-0.5,11.51,22\n");
    EjecutaActualizacion(ctx, QStringLiteral("NivelesSisben"));
    EXPECT_TRUE(pantalla.preguntas.isEmpty()) << numerosDePregunta().join(u' ').toStdString();
    EXPECT_EQ(filas(kBandas), (QStringList{u"1|2|0|11.5"_qs, u"R|0|11.51|22"_qs}));
}

// The task of the catalogue: the file's bands replace the old ones, a blank
// score leaves its line out, and the parameters are brought up to date.
TEST_P(SubsidiadoEnMotor, NivelesSisbenReemplazaLasBandas)
{
    ejecuta({"INSERT INTO Niveles_Sisben VALUES ('9', 9, 1, 2)",
             "UPDATE Otros_Parametros SET Tipo_Sisben = 'XYZ'"});
    archivoSisben("1,1,0,11.00\n 2 , 2 ,11.01, 22.00 ,sobra\n1,3,,43.00\nu,4,43.01,65.00\n");
    EjecutaActualizacion(ctx, QStringLiteral("NivelesSisben"));
    const QStringList esperadas{u"1|1|0|11"_qs, u"2|2|11.01|22"_qs, u"U|4|43.01|65"_qs};
    EXPECT_EQ(filas(kBandas), esperadas);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    EXPECT_EQ(pantalla.proceso(), u"Actualizando Estructura Base de Datos . . .");
    EXPECT_EQ(pantalla.registros(), u"4");
    EXPECT_EQ(pantalla.maximo(), 10);
    EXPECT_EQ(pantalla.valor(), 10);
    EXPECT_EQ(filas("SELECT Tipo_Sisben FROM Otros_Parametros"), QStringList{u"TXT"_qs});

    CargaNivelesSisben(ctx);
    EXPECT_EQ(filas(kBandas), esperadas);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
}

// An empty file empties the table and still updates the parameters; a load
// that does not reach the end of its file keeps the old bands and leaves the
// parameters alone.
TEST_P(SubsidiadoEnMotor, CargaQueNoTerminaConservaLasBandas)
{
    const QStringList viejas{u"1|1|0|11"_qs, u"2|1|0|17"_qs};
    const struct Caso {
        const char *nombre;
        const char *archivo; // nullptr: no file
        QStringList bandas;
        QStringList preguntas; // the numbers that reached ManejaError
        const char *tipoSisben;
    } casos[] = {
        {"archivo vacío", "", {}, {}, "TXT"},
        {"sin archivo", nullptr, viejas, {u"53"_qs}, "XYZ"},
        {"línea con pocos campos", "3,1,0,5\n3,2\n3,3,6,9\n", viejas, {u"5"_qs}, "XYZ"},
        {"zona más ancha que su columna", "3,1,0,5\n33,2,6,9\n", viejas,
         {QString::number(numero::FueraDeRango)}, "XYZ"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ejecuta({"DELETE FROM Niveles_Sisben", "INSERT INTO Niveles_Sisben VALUES ('1', 1, 0, 11)",
                 "INSERT INTO Niveles_Sisben VALUES ('2', 1, 0, 17)",
                 "UPDATE Otros_Parametros SET Tipo_Sisben = 'XYZ'"});
        pantalla.preguntas.clear();
        archivoSisben(caso.archivo);
        CargaNivelesSisben(ctx);
        EXPECT_EQ(filas(kBandas), caso.bandas);
        EXPECT_EQ(numerosDePregunta(), caso.preguntas);
        EXPECT_EQ(filas("SELECT Tipo_Sisben FROM Otros_Parametros"), QStringList{QString::fromUtf8(caso.tipoSisben)});
    }
}

// The SISBEN format: "DBF" stays, anything else becomes "TXT". A column wider
// than the family's, as some installations have it, shows the trimming.
TEST_P(SubsidiadoEnMotor, TipoSisbenQuedaDbfOTxt)
{
    // On the routine's own connection, which would not see another's change
    // of the table at once.
    for (const char *sql :
         {"DROP TABLE Otros_Parametros",
          "CREATE TABLE Otros_Parametros (Cod_Municipio varchar(5) NULL, Tipo_Sisben varchar(5) NULL)",
          "INSERT INTO Otros_Parametros VALUES ('05001', NULL)"})
        ctx.cnnBD->ejecuta(QString::fromUtf8(sql));
    const struct Caso {
        const char *guardado;
        const char *queda;
    } casos[] = {
        {"'DBF'", "DBF"}, {"' DBF '", " DBF "}, {"' TXT '", "TXT"}, {"NULL", "TXT"},
        {"''", "TXT"},    {"'dbf'", "TXT"},     {"'XYZ'", "TXT"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.guardado);
        cnn.ejecuta(
            QStringLiteral("UPDATE Otros_Parametros SET Tipo_Sisben = %1").arg(QString::fromUtf8(caso.guardado)));
        ActualizaParametrosSubsidiado(ctx);
        EXPECT_EQ(filas("SELECT Tipo_Sisben FROM Otros_Parametros"), QStringList{QString::fromUtf8(caso.queda)});
    }
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(pantalla.puntero(), Puntero::Normal);
}

// Both columns are added where they are missing, with the text T-SQL takes
// ("Add" and the definition, without the word "Column"), which SQLite and
// PostgreSQL take too; the new format column becomes "TXT".
TEST_P(SubsidiadoEnMotor, ColumnasAgregadasDondeFaltan)
{
    for (const char *sql : {"DROP TABLE Otros_Parametros",
                            "CREATE TABLE Otros_Parametros (Cod_Municipio varchar(5) NULL)",
                            "INSERT INTO Otros_Parametros VALUES ('05001')", "DROP TABLE Priorizado",
                            "CREATE TABLE Priorizado (Num_Acuerdo int NOT NULL, Tipo_Poblacion int NOT NULL, "
                            "Cod_Municipio varchar(5) NOT NULL, Num_Ficha int NOT NULL, Num_Nucleo int NOT NULL, "
                            "Num_Orden int NOT NULL, Estado varchar(2) NULL)"})
        ctx.cnnBD->ejecuta(QString::fromUtf8(sql));
    QStringList construidas;
    ctx.cnnBD->fijaBitacora([&construidas](const QString &linea) { construidas << linea.section(u'\t', 0, 0); });
    ActualizaParametrosSubsidiado(ctx);
    ctx.cnnBD->fijaBitacora({});
    EXPECT_TRUE(construidas.contains(u"Alter Table Otros_Parametros Add Tipo_Sisben varchar(3)"_qs));
    EXPECT_TRUE(construidas.contains(u"Alter Table Priorizado Add Orden Numeric"_qs));
    EXPECT_TRUE(construidas.filter(u"Add Column"_qs, Qt::CaseInsensitive).isEmpty()) << construidas.join(u'\n').toStdString();
    EXPECT_EQ(filas("SELECT Tipo_Sisben FROM Otros_Parametros"), QStringList{u"TXT"_qs});
    EXPECT_EQ(filas("SELECT COUNT(Orden) FROM Priorizado"), QStringList{u"0"_qs});
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
}

// Persons prioritised with order 31, 41 or 51 are neither activated nor
// removed; the other municipality's persons and counters are left alone.
TEST_P(SubsidiadoEnMotor, ActivaLosPriorizadosDelMunicipio)
{
    ejecuta({"INSERT INTO Priorizado VALUES (1, 1, '05001', 101, 1, 1, 'PR', 31)",
             "INSERT INTO Priorizado VALUES (1, 1, '05001', 102, 1, 1, 'PR', 41)",
             "INSERT INTO Priorizado VALUES (1, 1, '05001', 103, 1, 1, 'PR', 51)",
             "INSERT INTO Priorizado VALUES (1, 1, '05001', 104, 1, 1, 'PR', NULL)",
             "INSERT INTO Priorizado VALUES (1, 1, '05001', 105, 1, 2, 'IG', 7)",
             "INSERT INTO Priorizado VALUES (1, 1, '05088', 104, 1, 1, 'PR', NULL)",
             "INSERT INTO Priorizado VALUES (8, 1, '05088', 106, 1, 1, 'PR', NULL)",
             "INSERT INTO Poblacion_Acuerdo VALUES (1, '05001', 1, 100, 0)",
             "INSERT INTO Poblacion_Acuerdo VALUES (1, '05088', 1, 100, 0)",
             "INSERT INTO Acuerdo VALUES (1, '05001', NULL, 100, 0)",
             "INSERT INTO Acuerdo VALUES (1, '05088', NULL, 100, 0)",
             "INSERT INTO Acuerdo VALUES (8, '05088', NULL, 100, 0)"});
    const struct {
        const char *municipio;
        int ficha, orden;
    } personas[] = {{"05001", 101, 1}, {"05001", 102, 1}, {"05001", 103, 1}, {"05001", 104, 1},
                    {"05001", 104, 2}, {"05001", 105, 2}, {"05088", 104, 1}, {"05088", 106, 1}};
    for (const auto &persona : personas)
        cnn.ejecuta(QStringLiteral("INSERT INTO SISBEN (Codigo_Municipio, Num_Ficha, Num_Nucleo, Num_Orden, Estado) "
                                   "VALUES ('%1', %2, 1, %3, 'IN')")
                        .arg(QString::fromUtf8(persona.municipio))
                        .arg(persona.ficha)
                        .arg(persona.orden));
    ActualizaParametrosSubsidiado(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas("SELECT Codigo_Municipio, Num_Ficha, Num_Orden, Estado FROM SISBEN "
                    "ORDER BY Codigo_Municipio, Num_Ficha, Num_Orden"),
              QStringList({u"05001|101|1|IN"_qs, u"05001|102|1|IN"_qs, u"05001|103|1|IN"_qs, u"05001|104|1|AC"_qs,
                           u"05001|104|2|IN"_qs, u"05001|105|2|AC"_qs, u"05088|104|1|IN"_qs, u"05088|106|1|IN"_qs}));
    EXPECT_EQ(filas("SELECT Cod_Municipio, Num_Ficha, Orden FROM Priorizado ORDER BY Cod_Municipio, Num_Ficha"),
              QStringList({u"05001|101|31"_qs, u"05001|102|41"_qs, u"05001|103|51"_qs, u"05088|104|NULL"_qs,
                           u"05088|106|NULL"_qs}));
    // Only the "PR" row counts; the "IG" row goes without a place.
    EXPECT_EQ(filas("SELECT Cod_Municipio, Priorizar FROM Poblacion_Acuerdo ORDER BY Cod_Municipio"),
              QStringList({u"05001|1"_qs, u"05088|0"_qs}));
    EXPECT_EQ(filas("SELECT Num_Acuerdo, Cod_Municipio, Priorizar FROM Acuerdo ORDER BY Num_Acuerdo, Cod_Municipio"),
              QStringList({u"1|05001|1"_qs, u"1|05088|0"_qs, u"8|05088|0"_qs}));
}

// The removed "PR" rows of each agreement and population type added to the
// population group's counter and then to the agreement's, each held under its
// ceiling; a counter that was never written counts as 0, and a ceiling that
// was never written caps nothing.
TEST_P(SubsidiadoEnMotor, CuposSumadosHastaSusTopes)
{
    const struct Caso {
        const char *nombre;
        int acuerdo;
        QList<int> priorizadosPorTipo; // "PR" rows of population types 1, 2, ...
        const char *grupos;            // Poblacion_Acuerdo of each type: "Num_Afiliados, Priorizar"; null: none
        const char *acuerdoFila;       // Acuerdo: "Total_Poblacion, Priorizar"
        QStringList gruposQuedan;
        const char *acuerdoQueda;
    } casos[] = {
        {"dos tipos de población", 2, {3, 2}, "100, 0|100, 0", "1000, 10", {u"3"_qs, u"2"_qs}, "15"},
        {"tope del grupo", 3, {8}, "100, 95", "1000, 0", {u"100"_qs}, "5"},
        {"tope del acuerdo", 4, {5}, "100, 0", "50, 48", {u"5"_qs}, "50"},
        {"contadores nulos", 5, {4}, "100, NULL", "100, NULL", {u"4"_qs}, "4"},
        {"sin fila de grupo", 6, {3}, nullptr, "100, 1", {}, "4"},
        {"topes nulos", 7, {2}, "NULL, 0", "NULL, 0", {u"2"_qs}, "2"},
        {"tope nulo con contador", 20, {5}, "NULL, 10", "1000, 10", {u"15"_qs}, "15"},
        {"grupo sobre su tope", 9, {2}, "10, 12", "100, 20", {u"10"_qs}, "18"},
    };
    int ficha = 0;
    for (const Caso &caso : casos) {
        for (qsizetype tipo = 0; tipo < caso.priorizadosPorTipo.size(); ++tipo)
            for (int i = 0; i < caso.priorizadosPorTipo[tipo]; ++i)
                cnn.ejecuta(QStringLiteral("INSERT INTO Priorizado VALUES (%1, %2, '05001', %3, 1, 1, 'PR', NULL)")
                                .arg(caso.acuerdo)
                                .arg(tipo + 1)
                                .arg(++ficha));
        if (caso.grupos) {
            const QStringList grupos = QString::fromUtf8(caso.grupos).split(u'|');
            for (qsizetype tipo = 0; tipo < grupos.size(); ++tipo)
                cnn.ejecuta(QStringLiteral("INSERT INTO Poblacion_Acuerdo VALUES (%1, '05001', %2, %3)")
                                .arg(caso.acuerdo)
                                .arg(tipo + 1)
                                .arg(grupos[tipo]));
        }
        cnn.ejecuta(QStringLiteral("INSERT INTO Acuerdo VALUES (%1, '05001', NULL, %2)")
                        .arg(caso.acuerdo)
                        .arg(QString::fromUtf8(caso.acuerdoFila)));
    }
    QStringList bitacora;
    ctx.cnnBD->fijaBitacora([&](const QString &linea) { bitacora << linea.section(u'\t', 0, 0); });
    ActualizaParametrosSubsidiado(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QStringList grupos;
        for (Resultado r = cnn.consulta(QStringLiteral("SELECT Priorizar FROM Poblacion_Acuerdo WHERE Num_Acuerdo = "
                                                       "%1 ORDER BY Cod_Poblacion")
                                            .arg(caso.acuerdo));
             !r.eof(); r.mueveSiguiente())
            grupos << r.campo(0).toString();
        EXPECT_EQ(grupos, caso.gruposQuedan);
        EXPECT_EQ(cnn.consulta(QStringLiteral("SELECT Priorizar FROM Acuerdo WHERE Num_Acuerdo = %1").arg(caso.acuerdo))
                      .campo(0)
                      .toString(),
                  QString::fromUtf8(caso.acuerdoQueda));
    }
    EXPECT_TRUE(filas("SELECT * FROM Priorizado").isEmpty());
    // The log shows each statement with its values.
    EXPECT_TRUE(bitacora.contains(
        u"Update Acuerdo Set Priorizar = Priorizar + 5 Where Num_Acuerdo = 3 And Cod_Municipio = '05001'"_qs))
        << bitacora.join(u'\n').toStdString();
}

// Without a row of general parameters the read of the SISBEN format fails:
// a no goes on with the next steps, a yes leaves the routine at once without
// a message.
TEST_P(SubsidiadoEnMotor, SinParametrosGeneralesLaRespuestaDecide)
{
    for (const bool respuesta : {false, true}) {
        SCOPED_TRACE(respuesta ? "sí" : "no");
        ejecuta({"DELETE FROM Otros_Parametros", "DELETE FROM Priorizado",
                 "INSERT INTO Priorizado VALUES (1, 1, '05001', 1, 1, 1, 'PR', NULL)",
                 "DELETE FROM Acuerdo",
                 "INSERT INTO Acuerdo VALUES (1, '05001', NULL, 10, 0)"});
        pantalla.preguntas.clear();
        pantalla.respuestaError = respuesta;
        ActualizaParametrosSubsidiado(ctx);
        EXPECT_EQ(numerosDePregunta(), QStringList{QString::number(numero::ObjetoCerrado)});
        EXPECT_TRUE(pantalla.mensajes.isEmpty());
        EXPECT_EQ(pantalla.puntero(), respuesta ? Puntero::Ocupado : Puntero::Normal);
        EXPECT_EQ(filas("SELECT count(*) FROM Priorizado"), QStringList{respuesta ? u"1"_qs : u"0"_qs});
        EXPECT_EQ(filas("SELECT Priorizar FROM Acuerdo"), QStringList{respuesta ? u"0"_qs : u"1"_qs});
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, SubsidiadoEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
