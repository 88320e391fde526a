/*
 * Exercises the CUPS catalogue loaders on each engine named by the suite parameter. Each test
 * writes a data file into the family folder with archivo, or with carpeta.escribe for raw bytes.
 * It then runs a loader through Miembro(...).corre(ctx) or CargaCups(ctx) and reads rows back with
 * filas, which joins columns with '|' and shows NULL as "NULL". pantalla records the questions,
 * messages and progress of the run, so an empty preguntas means the load asked nothing.
 */
#include "engine/EnFamilia.h"
#include "loaders/CargaCups.h"
#include "loaders/maquinaria/Cargador.h"
#include "loaders/maquinaria/Miembro.h"
#include "updates/ControlEjecucion.h"

#include <QDir>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The CUPS loaders on the family database, with data files in Windows-1252
// and CR LF written by each test.
class CargaCupsEnMotor : public EnFamilia {
protected:
};

TEST_P(CargaCupsEnMotor, SeccionesCarganRecarganYActualizan)
{
    archivo(QStringLiteral("Tabla CupsSeccion.txt"),
            QStringLiteral("01, Procedimientos quirúrgicos \n02,Imágenes d'el tórax\n03,%1\n04,A\n05,B\n")
                .arg(QString(90, u'x')));
    Miembro(kCupsSeccion).corre(ctx);
    const QStringList cargadas = filas(QStringLiteral("SELECT * FROM Cups_Seccion ORDER BY Cod_Seccion"));
    EXPECT_EQ(cargadas.value(0), u"01|PROCEDIMIENTOS QUIRÚRGICOS");
    EXPECT_EQ(cargadas.value(1), u"02|IMÁGENES D EL TÓRAX");
    EXPECT_EQ(cargadas.value(2), QStringLiteral("03|") + QString(85, u'X'));
    // Five records against the constant 4: the maximum grew, the count is true.
    EXPECT_EQ(pantalla.maximo(), 5);
    // The progress value reaches the grown maximum, and the record count is shown as text.
    EXPECT_EQ(pantalla.valor(), 5);
    EXPECT_EQ(pantalla.registros(), u"5");
    EXPECT_TRUE(pantalla.preguntas.isEmpty());

    // A second load of the same file must leave the rows exactly as they were, with no duplicates.
    Miembro(kCupsSeccion).corre(ctx);
    EXPECT_EQ(filas(QStringLiteral("SELECT * FROM Cups_Seccion ORDER BY Cod_Seccion")), cargadas);

    // The file now names only 04: its name is rewritten by key, and the count staying at 5 shows
    // that codes absent from the file are kept.
    archivo(QStringLiteral("Tabla CupsSeccion.txt"), QStringLiteral("04,Nuevo nombre\n"));
    Miembro(kCupsSeccion).corre(ctx);
    EXPECT_EQ(filas(QStringLiteral("SELECT Nombre_Seccion FROM Cups_Seccion WHERE Cod_Seccion = '04'")),
              QStringList{u"NUEVO NOMBRE"_qs});
    EXPECT_EQ(filas(QStringLiteral("SELECT count(*) FROM Cups_Seccion")), QStringList{u"5"_qs});
}

// Every level and the CUPS-SOAT pairs: a load, the same load again, and a
// changed name.
TEST_P(CargaCupsEnMotor, CadaNivelCargaRecargaYActualiza)
{
    // One row per loader: the file it reads, a first line and a changed line, the query that
    // checks it, and the row expected after each.
    struct Nivel {
        Miembro carga;
        const char *archivo;
        const char *linea;
        const char *cambiada;
        const char *consulta;
        const char *antes;
        const char *despues;
    };
    // The CUPS-SOAT pair has no name to change; its changed line adds a third field, and the
    // expected row stays the upper-cased pair.
    const Nivel niveles[] = {
        {kCupsCapitulo, "Tabla CupsCapitulo.txt", "01,Oído, nariz", "01,Ojo", "SELECT * FROM Cups_Capitulo",
         "01|OÍDO, NARIZ", "01|OJO"},
        {kCupsGrupo, "Tabla CupsGrupo.txt", "01,Cráneo", "01,Tórax", "SELECT * FROM Cups_Grupo", "01|CRÁNEO",
         "01|TÓRAX"},
        {kCupsSubGrupo, "Tabla CupsSubGrupo.txt", "01,02,Punción", "01,02,Drenaje", "SELECT * FROM Cups_SubGrupo",
         "01|02|PUNCIÓN", "01|02|DRENAJE"},
        {kCupsCategoria, "Tabla CupsCategoria.txt", "01,02,03,Niño", "01,02,03,Niña",
         "SELECT * FROM Cups_Categoria", "01|02|03|NIÑO", "01|02|03|NIÑA"},
        {kCupsSoat, "TipoCupsSoat.txt", "a1,b2", "a1,b2,más", "SELECT * FROM Cups_Soat", "A1|B2", "A1|B2"},
    };
    for (const Nivel &nivel : niveles) {
        // Labels any failure inside the loop with the file being loaded.
        SCOPED_TRACE(nivel.archivo);
        const QString nombre = QString::fromUtf8(nivel.archivo);
        const QString consulta = QString::fromUtf8(nivel.consulta);
        archivo(nombre, QString::fromUtf8(nivel.linea) + u'\n');
        nivel.carga.corre(ctx);
        // Running the same load twice must still leave a single row.
        nivel.carga.corre(ctx);
        EXPECT_EQ(filas(consulta), QStringList{QString::fromUtf8(nivel.antes)});
        archivo(nombre, QString::fromUtf8(nivel.cambiada) + u'\n');
        nivel.carga.corre(ctx);
        EXPECT_EQ(filas(consulta), QStringList{QString::fromUtf8(nivel.despues)});
    }
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
}

TEST_P(CargaCupsEnMotor, CupsCompletoReemplazaLaTabla)
{
    // Adds Tipo_Cups and seeds 999999, which is absent from the file, with a service link and an
    // emergency-population row that refer to it.
    for (const char *sql : {"Alter table CUPS add Tipo_Cups  varchar(2) NULL",
                            "INSERT INTO CUPS (Cod_Cups, Nombre_Cups, Tipo_Cups) VALUES ('999999', 'VIEJO', '2')",
                            "INSERT INTO CUPS (Cod_Cups, Nombre_Cups, Tipo_Cups) VALUES ('010101', 'ANTES', '2')",
                            "INSERT INTO Servicio (Cod_Servicio) VALUES ('0001')",
                            "INSERT INTO Servicio_Cups VALUES ('0001', '999999')",
                            "INSERT INTO Servicio_Cups VALUES ('0001', '010101')",
                            "INSERT INTO Poblacion_Emergencia VALUES (1, '999999', NULL)"})
        cnn.ejecuta(QString::fromUtf8(sql));
    // The first line leaves both values blank, which are expected as 0. The last field of the
    // second line holds spaces and commas, and only 07 is expected in Cod_Categoria.
    archivo(QStringLiteral("Tabla CUPS.txt"),
            QStringLiteral("010101,Punción subdural,,,2,01,01,01,01,01\n"
                           "871121,Radiografía de tórax,45600,44200,3,03,05,04,01,07 y más texto, con comas\n"));
    CargaCups(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(QStringLiteral("SELECT Cod_Cups, Nombre_Cups, Valor_Cups, Valor_Anterior, Tipo_Cups, "
                                   "Cod_Categoria FROM CUPS ORDER BY Cod_Cups")),
              QStringList({u"010101|PUNCIÓN SUBDURAL|0|0|2|01"_qs, u"871121|RADIOGRAFÍA DE TÓRAX|45600|44200|3|07"_qs}));
    // The link to 999999 goes with its procedure, and the link to 010101, which the file lists,
    // stays.
    EXPECT_EQ(filas(QStringLiteral("SELECT Cod_Cups FROM Servicio_Cups")), QStringList{u"010101"_qs});
    EXPECT_EQ(filas(QStringLiteral("SELECT count(*) FROM CUPS WHERE Tipo_Cups = '1'")), QStringList{u"0"_qs});
    // The emergency-population row that pointed at the removed 999999 is gone.
    EXPECT_TRUE(filas(QStringLiteral("SELECT * FROM Poblacion_Emergencia")).isEmpty());
}

// A line of the file whose write was passed over still names its procedure:
// nothing is deleted, and the task reports it.
TEST_P(CargaCupsEnMotor, LineaNoEscritaNoBorraSuProcedimiento)
{
    for (const char *sql : {"Alter table CUPS add Tipo_Cups  varchar(2) NULL",
                            "INSERT INTO CUPS (Cod_Cups, Nombre_Cups, Tipo_Cups) VALUES ('100002', 'A', '2')",
                            "INSERT INTO CUPS (Cod_Cups, Nombre_Cups, Tipo_Cups) VALUES ('999999', 'VIEJO', '2')",
                            "INSERT INTO Servicio (Cod_Servicio) VALUES ('0001')",
                            "INSERT INTO Servicio_Cups VALUES ('0001', '100002')",
                            "INSERT INTO Poblacion_Emergencia VALUES (1, '100002', NULL)"})
        cnn.ejecuta(QString::fromUtf8(sql));
    archivo(QStringLiteral("Tabla CUPS.txt"), QStringLiteral("010101,Punción,,,2,01,01,01,01,01\n"
                                                             "100002,b,12abc,1,2,01,01,01,01,01\n"));
    CargaCups(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    // The unwritten line is reported once as an error rather than asked about.
    EXPECT_EQ(ctx.utilidades().ErroresInformados(), 1);
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_TRUE(pantalla.mensajes[0].texto.contains(u"la línea 2, código 100002"))
        << pantalla.mensajes[0].texto.toStdString();
    // Because one line was not written, neither 100002 nor the unlisted 999999 is deleted.
    EXPECT_EQ(filas(QStringLiteral("SELECT Cod_Cups FROM CUPS ORDER BY Cod_Cups")),
              QStringList({u"010101"_qs, u"100002"_qs, u"999999"_qs}));
    EXPECT_EQ(filas(QStringLiteral("SELECT Cod_Cups FROM Servicio_Cups")), QStringList{u"100002"_qs});
    EXPECT_EQ(filas(QStringLiteral("SELECT Cod_Cups FROM Poblacion_Emergencia")), QStringList{u"100002"_qs});
}

TEST_P(CargaCupsEnMotor, SinArchivoQuedanLasMarcasYNadaSeBorra)
{
    // No data file exists in this test.
    cnn.ejecuta(QStringLiteral("INSERT INTO CUPS (Cod_Cups, Nombre_Cups) VALUES ('999999', 'VIEJO')"));
    CargaCups(ctx);
    // The missing file raises one question, with number 53.
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, 53);
    // The seeded row is left with Tipo_Cups 1 and no category, and it is not deleted.
    EXPECT_EQ(filas(QStringLiteral("SELECT Cod_Cups, Tipo_Cups, Cod_Categoria FROM CUPS")),
              QStringList{u"999999|1|NULL"_qs});
}

TEST_P(CargaCupsEnMotor, LineaConPocosCamposDetieneLaCarga)
{
    // 0212 has no comma, so it lacks the second field.
    archivo(QStringLiteral("TipoCupsSoat.txt"), QStringLiteral("01,11\n0212\n03,31\n"));
    Miembro(kCupsSoat).corre(ctx);
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ArgumentoInvalido);
    // Only the line before the malformed one is stored; 03 is never reached.
    EXPECT_EQ(filas(QStringLiteral("SELECT * FROM Cups_Soat")), QStringList{u"01|11"_qs});
    EXPECT_EQ(pantalla.registros(), u"1");
}

// A NUL inside a key would store the line under the key cut before it: the
// line is refused as a malformed one and the load stops there.
TEST_P(CargaCupsEnMotor, LineaConNuloDetieneLaCargaComoLineaMalFormada)
{
    // \000 ends at three octal digits, so the 9 after it is an ordinary character of the key.
    archivo(QStringLiteral("TipoCupsSoat.txt"), QStringLiteral("01,11\n02\0009,21\n03,31\n"));
    Miembro(kCupsSoat).corre(ctx);
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ArgumentoInvalido);
    EXPECT_EQ(filas(QStringLiteral("SELECT * FROM Cups_Soat")), QStringList{u"01|11"_qs});
    EXPECT_EQ(pantalla.registros(), u"1");
}

// One Windows-1252 line in a UTF-8 file: every other accented name stays
// right, and the run is told which line was read the other way.
TEST_P(CargaCupsEnMotor, MezclaDeCodificacionesSeLeePorLineaYSeAvisa)
{
    QStringList avisos;
    // Collects every warning the run emits.
    ctx.aviso = [&avisos](const QString &texto) { avisos << texto; };
    carpeta.escribe(QStringLiteral("Archivos/Tabla CupsSeccion.txt"),
                    "01,Punci\xc3\xb3n\r\n02,Cami\xf3n\r\n03,\xc3\x91" "and\xc3\xba\r\n");
    Miembro(kCupsSeccion).corre(ctx);
    EXPECT_EQ(filas(QStringLiteral("SELECT * FROM Cups_Seccion ORDER BY Cod_Seccion")),
              QStringList({u"01|PUNCIÓN"_qs, u"02|CAMIÓN"_qs, u"03|ÑANDÚ"_qs}));
    // One warning names the file and the single line read the other way.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(u"Tabla CupsSeccion.txt mezcla codificaciones: se leyó como Windows-1252 la línea 2"))
        << avisos[0].toStdString();
}

// The result-set variant: a record found by its key, or a row added.
TEST_P(CargaCupsEnMotor, ConjuntoSobreUnOrigenDeTablaYCondicion)
{
    // Continua is the policy this test passes; no load file is read.
    Cargador cargador(ctx, PoliticaCarga::Continua);
    // {Servicio} in the source is filled from valores, so both lookups select Servicio 0007.
    const QString fuente = QStringLiteral("Servicio Where Cod_Servicio='{Servicio}'");
    const Valores valores{{QStringLiteral("Servicio"), QStringLiteral("0007")}};
    ConjuntoActualizable nuevo = cargador.conjunto(fuente, valores);
    // Nothing with that code exists yet, so the set starts at end.
    ASSERT_TRUE(nuevo.eof());
    // Adds a row, sets its key and name, and writes it; the next lookup with the same source must
    // then find it.
    nuevo.agregaNuevo();
    nuevo.fija(QStringLiteral("Cod_Servicio"), QStringLiteral("0007"));
    nuevo.fija(QStringLiteral("Nombre_Servicio"), QStringLiteral("Odontología"));
    nuevo.actualiza();
    ConjuntoActualizable hallado = cargador.conjunto(fuente, valores);
    ASSERT_FALSE(hallado.eof());
    EXPECT_EQ(hallado.campo(QStringLiteral("Nombre_Servicio")).toString(), u"Odontología");
}

// Runs every test once per engine, and the lambda names each instance after its engine string.
INSTANTIATE_TEST_SUITE_P(Motores, CargaCupsEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
