#include "engine/EnFamilia.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The indicator parameters and the disease classification, through their
// catalogue keys, with the foreign keys of the parameter tables enforced.
class IndicadoresEnMotor : public EnFamilia {
protected:
    void SetUp() override
    {
        EnFamilia::SetUp();
        if (IsSkipped())
            return;
        if (!esPostgres())
            ctx.cnnBD->ejecutaNativo(u"PRAGMA foreign_keys = ON"_qs);
    }
};

// Text, text-or-NULL and upper case; a sheet before its indicator and a
// dependent indicator before the one it depends on fail on their foreign
// keys; stored rows are never changed.
TEST_P(IndicadoresEnMotor, IndicadoresYMatriz)
{
    archivo(u"P_Indicador_Matriz.txt"_qs, u"F01@útil@def@@T@resp@@adm@1/2/2020\n"_qs);
    corre(u"P_Indicador_Matriz"_qs);
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ViolacionIntegridad);

    archivo(u"P_Indicador.txt"_qs, u"f02@dependiente@1@F01\nf01@cobertura de vacunación@@\nf02@otra vez@2@\n"_qs);
    pantalla.respuestaError = false;
    corre(u"P_Indicador"_qs);
    ASSERT_EQ(pantalla.preguntas.size(), 1); // the first line, then the loader returns
    archivo(u"P_Indicador.txt"_qs, u"f01@cobertura de vacunación@@\nf02@dependiente@1@F01\nf01@otro nombre@X@\n"_qs);
    corre(u"P_Indicador"_qs);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(u"SELECT * FROM P_Indicador ORDER BY 1"_qs),
              (QStringList{u"F01|COBERTURA DE VACUNACIÓN||NULL"_qs, u"F02|DEPENDIENTE|1|F01"_qs}));

    archivo(u"P_Indicador_Matriz.txt"_qs, u"F01@útil@def@@T@resp@@adm@1/2/2020\nF02@@d2@3@M@r@15/11/2021@adm@01/02/2020\n"_qs);
    corre(u"P_Indicador_Matriz"_qs);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(u"SELECT Cod_Ficha, Utilidad, Const_Ponderacion, Fecha_Revision, Fecha_Sistema FROM "
                    u"P_Indicador_Matriz ORDER BY 1"_qs),
              (QStringList{u"F01|ÚTIL|NULL|1900-01-01T00:00:00.000|2020-02-01T00:00:00.000"_qs,
                           u"F02|NULL|3|2021-11-15T00:00:00.000|2020-02-01T00:00:00.000"_qs}));
}

// Dates of one or two digits, blank dates and numbers as NULL, a text that
// is not a date refused as every engine refuses it; a second record with a
// stored key adds nothing, another administrator type is inserted; the
// numerator files keep their case.
TEST_P(IndicadoresEnMotor, FormasDeLosValores)
{
    archivo(u"P_Matriz_Fecha_Lim.txt"_qs, u"2020@1/2/2020@@15/11/2020@@@@\n2021@31/12/2021@2/1/2021@@@@@30\n"_qs);
    corre(u"P_Matriz_Fecha_Lim"_qs);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(u"SELECT Ano_Aplica, Fecha_Lim_Matriz_P, Fecha_Act_Matriz_P, Fecha_Lim_Matriz_E_Trim1, "
                    u"Dias_Tramite FROM P_Matriz_Fecha_Lim ORDER BY 1"_qs),
              (QStringList{u"2020|2020-02-01T00:00:00.000|NULL|2020-11-15T00:00:00.000|NULL"_qs,
                           u"2021|2021-12-31T00:00:00.000|2021-01-02T00:00:00.000|NULL|30"_qs}));
    archivo(u"P_Matriz_Fecha_Lim.txt"_qs, u"2022@32/13/2022@@@@@@\n"_qs);
    corre(u"P_Matriz_Fecha_Lim"_qs);
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ConversionFallida) << pantalla.preguntas[0].descripcion.toStdString();
    EXPECT_EQ(filas(u"SELECT COUNT(*) FROM P_Matriz_Fecha_Lim"_qs), QStringList{u"2"_qs});

    ejecuta({u"INSERT INTO P_Indicador VALUES ('F01', 'Uno', '1', NULL)"_qs,
             u"INSERT INTO P_Indicador_Matriz (Cod_Ficha, Cod_Usuario, Fecha_Sistema) VALUES ('F01', 'A', "
             u"'2020-01-01')"_qs});
    archivo(u"P_Parametro_Comparacion.txt"_qs, u"F01@1@90@@@@@@@@\nF01@1@10@1@1@1@1@1@1@1@1\nF01@2@80.5@@@@@@@@0\n"_qs);
    corre(u"P_Parametro_Comparacion"_qs);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(u"SELECT Cod_Tipo_Eas, Meta, Porc_Optimo_Min, Porc_Muy_Deficiente_Max FROM P_Parametro_Comparacion "
                    u"ORDER BY 1"_qs),
              (QStringList{u"1|90|NULL|NULL"_qs, u"2|80.5|NULL|0"_qs}));

    archivo(u"P_Numerador.txt"_qs, u"F01@1@rips_consulta@rc@cod_consulta@t@890201@@1.5@codigoVb\n"_qs);
    archivo(u"P_Numerador_Relacion.txt"_qs, u"F01@rips_consulta@1@+\n"_qs);
    corre(u"P_Numerador"_qs);
    corre(u"P_Numerador_Relacion"_qs);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(u"SELECT * FROM P_Numerador"_qs),
              QStringList{u"F01|1|rips_consulta|rc|cod_consulta|t|890201|NULL|1.5|codigoVb"_qs});
    EXPECT_EQ(filas(u"SELECT * FROM P_Numerador_Relacion"_qs), QStringList{u"F01|rips_consulta|1|+"_qs});
}

// Diagnoses written over their stored row: the name whole and cut to 125
// characters, blank initial ages as 0, case kept, a line too short for its
// fields left out; a group code that is not
// a number is reported and the next line still loads.
TEST_P(IndicadoresEnMotor, Diagnosticos)
{
    for (const QString &sql : {u"ALTER TABLE Diagnostico     ADD Nombre125_Dx VARCHAR(125)"_qs,
                               u"CREATE TABLE Dx21grupos (Cod21gg int NOT NULL , Descripcion varchar (125) NULL)"_qs})
        ctx.cnnBD->ejecuta(sql);
    ejecuta({u"INSERT INTO Diagnostico (Cod_Dx, Nombre_Dx, Tipo_Edad_Inicial, Sexo) VALUES ('A000', 'Viejo', 9, 'M')"_qs});
    const QString largo = QString(120, u'c') + u"ólera"_qs + QString(5, u'x');
    archivo(u"Diagnostico(CIE10).txt"_qs,
            u"A000@"_qs + largo + u"@@@@@F@001@002\nC01@corta\nB01@Varicela@2 años@5@@@@@\n"_qs);
    corre(u"ActualizaDiagnosticoCIE10"_qs);
    // The short line is asked about and, on a no, writes nothing.
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ArgumentoInvalido);
    EXPECT_EQ(filas(u"SELECT Cod_Dx, Nombre_Dx, Nombre125_Dx, Tipo_Edad_Inicial, Edad_Inicial, Tipo_Edad_Final, "
                    u"Edad_Final, Sexo, Grupo17 FROM Diagnostico ORDER BY 1"_qs),
              (QStringList{u"A000|"_qs + largo + u'|' + largo.left(125) + u"|0|0|0|0|F|001"_qs,
                           u"B01|Varicela|Varicela|2|5|0|0||"_qs}));

    archivo(u"Tabla21Grupos(CIE10).txt"_qs, u"1 OR 1=1@Todo\n2@Tumores\n"_qs);
    pantalla.respuestaError = false;
    corre(u"Actualiza21Grupos"_qs);
    ASSERT_FALSE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ComandoRechazado);
    EXPECT_EQ(filas(u"SELECT * FROM Dx21grupos"_qs), QStringList{u"2|Tumores"_qs});
}

// Under the continue policy a value its column refuses costs that field
// only: after a no the other fields are written, the refused column keeps
// its value and the row is saved; the next line loads too.
TEST_P(IndicadoresEnMotor, UnCampoRechazadoNoCuestaElRegistro)
{
    ctx.cnnBD->ejecuta(u"ALTER TABLE Diagnostico     ADD Nombre125_Dx VARCHAR(125)"_qs);
    ejecuta({u"INSERT INTO Diagnostico (Cod_Dx, Nombre_Dx, Tipo_Edad_Inicial, Edad_Inicial, Tipo_Edad_Final, "
             u"Edad_Final, Sexo) VALUES ('A010', 'Fiebre tifoidea', 0, 0, 9, 0, 'F')"_qs});
    archivo(u"Diagnostico(CIE10).txt"_qs,
            u"A010@Fiebre tifoidea nuevo nombre@1@2@X@4@M@002@003\nB010@Otra@@@@@@@\n"_qs);
    pantalla.respuestaError = false;
    corre(u"ActualizaDiagnosticoCIE10"_qs);
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ConversionFallida);
    EXPECT_EQ(pantalla.preguntas[0].descripcion.toLower(),
              u"no se pudo convertir el valor 'x' a número entero en la columna tipo_edad_final"_qs);
    EXPECT_EQ(filas(u"SELECT Cod_Dx, Nombre_Dx, Nombre125_Dx, Tipo_Edad_Inicial, Edad_Inicial, Tipo_Edad_Final, "
                    u"Edad_Final, Sexo, Grupo17, Grupo183 FROM Diagnostico ORDER BY 1"_qs),
              (QStringList{u"A010|Fiebre tifoidea nuevo nombre|Fiebre tifoidea nuevo nombre|1|2|9|4|M|002|003"_qs,
                           u"B010|Otra|Otra|0|0|0|0|||"_qs}));
}

INSTANTIATE_TEST_SUITE_P(Motores, IndicadoresEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
