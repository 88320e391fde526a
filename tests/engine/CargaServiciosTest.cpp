#include "engine/EnFamilia.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The services and portfolio loaders through their catalogue keys, in a
// department whose municipality is 05001.
class CargaServiciosEnMotor : public EnFamilia {
protected:
    void SetUp() override
    {
        EnFamilia::SetUp();
        if (IsSkipped())
            return;
        ctx.strCodCiudad = QStringLiteral("05001");
    }
};

// Service codes padded to four digits; a second run finds the padded code
// and changes its name. Empty tariff fields of a contract are written as 0.
TEST_P(CargaServiciosEnMotor, ServiciosYContratos)
{
    archivo(u"Servicios.txt"_qs, u"7@Consulta de medicina general\n12345@Cirugía\nA1@Otro\n"_qs);
    corre(u"Servicios"_qs);
    archivo(u"Servicios.txt"_qs, u"007@Consulta médica\n"_qs);
    corre(u"Servicios"_qs);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(u"SELECT Cod_Servicio, Nombre_Servicio FROM Servicio ORDER BY 1"_qs),
              (QStringList{u"0007|Consulta médica"_qs, u"12345|Cirugía"_qs, u"A1|Otro"_qs}));

    archivo(u"PortafolioServicioContrato.txt"_qs,
            u"C-1@0007@890201@Consulta@@@\nC-1@0007@890202@ @TARIFA@1500.5@10\n"_qs);
    corre(u"PortafolioServiciosContrato"_qs);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(u"SELECT Cod_Cups, Nombre_Servicio, Tipo_Tarifa, Valor_Tarifa, Descuento FROM "
                    u"Portafolio_Servicios_V ORDER BY 1"_qs),
              (QStringList{u"890201|Consulta|0|0|0"_qs, u"890202|0|TARIFA|1500.5|10"_qs}));
}

// The institutions' portfolio: the department's entries not in the file and
// those of missing or inactive institutions are closed; the active entries
// of institutions beginning with 05 hold exactly their services' procedures,
// also after a second run.
TEST_P(CargaServiciosEnMotor, PortafolioDeInstituciones)
{
    ejecuta({u"Alter Table INSTITUCION Add Estado Varchar(2)"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION, Estado) VALUES ('050010000101', 'A', 'AC')"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION, Estado) VALUES ('050010000201', 'B', 'IN')"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION, Estado) VALUES ('110010000101', 'C', 'AC')"_qs,
             u"INSERT INTO CUPS (Cod_Cups, Nombre_Cups) VALUES ('890201', 'Consulta')"_qs,
             u"INSERT INTO CUPS (Cod_Cups, Nombre_Cups) VALUES ('890202', 'Control')"_qs,
             u"INSERT INTO Servicio (Cod_Servicio, Nombre_Servicio) VALUES ('0101', 'General')"_qs,
             u"INSERT INTO Servicio_Cups VALUES ('0101', '890201')"_qs,
             u"INSERT INTO Servicio_Cups VALUES ('0101', '890202')"_qs,
             // Old entries: one of the department not in the file, one of
             // another department, one with a link that is not its service's.
             u"INSERT INTO Portafolio_Servicio (Cod_Institucion, Cod_Servicio) VALUES ('050010000101', '0202')"_qs,
             u"INSERT INTO Portafolio_Servicio (Cod_Institucion, Cod_Servicio) VALUES ('110010000101', '0202')"_qs,
             u"INSERT INTO Portafolio_Servicio_Cups VALUES ('050010000101', '0101', '999999')"_qs,
             u"INSERT INTO Portafolio_Servicio_Cups VALUES ('110010000101', '0202', '890201')"_qs});
    archivo(u"PortafolioServicio.txt"_qs, u"050010000101@0101@1@@0@1@\n"
                                          u"050010000201@0101@1@1@1@1@1\n"
                                          u"059990000101@0101@@@@@\n"
                                          u"110010000101@0101@1@0@0@0@0\n"_qs);
    archivo(u"PortafolioServicioCUPS.txt"_qs, QString());
    archivo(u"PortafolioServicioSOAT.txt"_qs, QString());
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        corre(u"PortafolioServiciosIPS"_qs);
        EXPECT_TRUE(pantalla.preguntas.isEmpty());
        EXPECT_EQ(filas(u"SELECT Cod_Institucion, Cod_Servicio, Mod_Ambulatoria, Mod_Hospitalaria, Comp_Baja, "
                        u"Comp_Media, Comp_Alta, Estado FROM Portafolio_Servicio ORDER BY 1, 2"_qs),
                  (QStringList{u"050010000101|0101|1|0|0|1|0|AC"_qs, u"050010000101|0202|NULL|NULL|NULL|NULL|NULL|IN"_qs,
                               u"050010000201|0101|1|1|1|1|1|IN"_qs, u"059990000101|0101|0|0|0|0|0|IN"_qs,
                               u"110010000101|0101|1|0|0|0|0|AC"_qs,
                               u"110010000101|0202|NULL|NULL|NULL|NULL|NULL|NULL"_qs}));
        EXPECT_EQ(filas(u"SELECT * FROM Portafolio_Servicio_Cups ORDER BY 1, 2, 3"_qs),
                  (QStringList{u"050010000101|0101|890201"_qs, u"050010000101|0101|890202"_qs,
                               u"110010000101|0202|890201"_qs}));
    }
}

// A flag its column refuses costs that flag only: after a no the entry
// that the department step closed is active again with its other flags.
TEST_P(CargaServiciosEnMotor, UnIndicadorRechazadoNoCierraLaEntrada)
{
    ejecuta({u"Alter Table INSTITUCION Add Estado Varchar(2)"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION, Estado) VALUES ('050010000101', 'A', 'AC')"_qs,
             u"INSERT INTO Servicio (Cod_Servicio, Nombre_Servicio) VALUES ('0101', 'General')"_qs,
             u"Alter Table Portafolio_Servicio Add Estado Varchar(2)"_qs,
             u"INSERT INTO Portafolio_Servicio (Cod_Institucion, Cod_Servicio, Mod_Ambulatoria, Estado) VALUES "
             u"('050010000101', '0101', 0, 'AC')"_qs});
    archivo(u"PortafolioServicio.txt"_qs, u"050010000101@0101@X@1@0@1@0\n"_qs);
    archivo(u"PortafolioServicioCUPS.txt"_qs, QString());
    archivo(u"PortafolioServicioSOAT.txt"_qs, QString());
    pantalla.respuestaError = false;
    corre(u"PortafolioServiciosIPS"_qs);
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ConversionFallida);
    EXPECT_EQ(pantalla.preguntas[0].descripcion.toLower(),
              u"no se pudo convertir el valor 'x' a número en la columna mod_ambulatoria"_qs);
    EXPECT_EQ(filas(u"SELECT Mod_Ambulatoria, Mod_Hospitalaria, Comp_Baja, Comp_Media, Comp_Alta, Estado FROM "
                    u"Portafolio_Servicio"_qs),
              QStringList{u"0|1|0|1|0|AC"_qs});
}

// A missing portfolio file is reported and nothing is marked inactive.
TEST_P(CargaServiciosEnMotor, SinArchivoElPortafolioNoSeCierra)
{
    ejecuta({u"Alter Table Portafolio_Servicio Add Estado Varchar(2)"_qs,
             u"INSERT INTO Portafolio_Servicio (Cod_Institucion, Cod_Servicio, Estado) VALUES ('050010000101', '0101', "
             u"'AC')"_qs});
    corre(u"PortafolioServiciosIPS"_qs);
    ASSERT_FALSE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ArchivoNoEncontrado);
    EXPECT_EQ(filas(u"SELECT Estado FROM Portafolio_Servicio"_qs), QStringList{u"AC"_qs});
}

// A link to a code the database does not hold stops the load at its line,
// names the code and counts as an error; the lines before it stay. The
// progress maximum is the file's bytes over the divisor.
TEST_P(CargaServiciosEnMotor, UnCodigoInexistenteDetieneLaCarga)
{
    if (!esPostgres())
        ctx.cnnBD->ejecutaNativo(u"PRAGMA foreign_keys = ON"_qs);
    // SOAT 39145 comes with the seed rows.
    ejecuta({u"INSERT INTO CUPS (Cod_Cups, Nombre_Cups) VALUES ('890201', 'Consulta')"_qs});
    struct Caso {
        QString clave, archivo, contenido, mensaje, tabla;
    };
    const Caso casos[] = {
        {u"ServiciosCUPS"_qs, u"ServicioCups.txt"_qs, u"0101@890201\n0101@999999\n0102@890201\n"_qs,
         u"Debe Existir un Codigo de CUPS '999999', en la Parametrización"_qs, u"Servicio_Cups"_qs},
        {u"ServiciosSOAT"_qs, u"ServicioSoat.txt"_qs, u"0101@39145\n0101@00000\n0102@39145\n"_qs,
         u"Debe Existir un Codigo de SOAT '00000', en la Parametrización"_qs, u"Servicio_Soat"_qs},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.clave.toStdString());
        archivo(caso.archivo, caso.contenido);
        const int errores = ctx.utilidades().ErroresInformados();
        corre(caso.clave);
        EXPECT_TRUE(pantalla.preguntas.isEmpty());
        ASSERT_EQ(pantalla.mensajes.size(), 1);
        EXPECT_EQ(pantalla.mensajes[0].texto, caso.mensaje);
        EXPECT_EQ(pantalla.mensajes[0].icono, Icono::Informacion);
        EXPECT_EQ(ctx.utilidades().ErroresInformados(), errores + 1);
        EXPECT_EQ(filas(u"SELECT Cod_Servicio FROM "_qs + caso.tabla), QStringList{u"0101"_qs});
    }
    archivo(u"PortafolioServicio.txt"_qs, QString());
    archivo(u"PortafolioServicioCUPS.txt"_qs, QString(2600, u'x'));
    corre(u"PortafolioServiciosIPS"_qs);
    EXPECT_TRUE(pantalla.progreso.contains(u"barra 0/100"_qs)) << pantalla.progreso.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motores, CargaServiciosEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
