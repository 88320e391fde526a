#include "engine/EnFamilia.h"
#include "updates/Despachador.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The provider register and the provider code of the institutions, through
// the catalogue key, on the family database (whose Institucion has no
// Cod_Prestador column yet).
class CargaPrestadoresEnMotor : public EnFamilia {
protected:
    void corre()
    {
        pantalla.preguntas.clear();
        EjecutaActualizacion(ctx, QStringLiteral("Prestador"));
    }

    QStringList proveedores()
    {
        return filas(u"SELECT Cod_Prestador, Cod_Municipio, Nombre_Institucion, Tipo_Documento_Prof, Num_NIT, "
                     u"DV_NIT, TipoIPS, Estado FROM Hab_Institucion_Principal ORDER BY 1"_qs);
    }
    QStringList instituciones()
    {
        return filas(u"SELECT Cod_Institucion, Cod_Prestador FROM Institucion ORDER BY 1"_qs);
    }
};

// Quotes blanked, a lone "@" kept inside its value, blank lines neither
// loaded nor counted, a trailing separator making the line's number invalid
// (passed over); the column added and filled in the same run, a wrong
// provider code corrected on the next; then a run that changes nothing.
TEST_P(CargaPrestadoresEnMotor, CargaElRegistroYEstampaLasInstituciones)
{
    ejecuta({u"INSERT INTO Institucion (Cod_Institucion, Nombre_Institucion) VALUES ('050010123401', 'Sede uno')"_qs,
             u"INSERT INTO Institucion (Cod_Institucion, Nombre_Institucion) VALUES ('110010999902', 'Sede dos')"_qs});
    archivo(u"Prestadores.txt"_qs, u"0501234@@05001@@Clínica San José's@@nit@@890900@@1@@1\n"
                                   u"\n"
                                   u"   \n"
                                   u"1109999@@11001@@Hospital A@B \"Norte\" @@ cc @@  71000 @@ 2 @@ 2 \n"
                                   u"5400101@@54001@@Sobra@@RUT@@1@@2@@1@@\n"
                                   u"7600101@@76001@@Cali@@@@9@@@@3\n"_qs);
    corre();
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(proveedores(), (QStringList{u"0501234|05001|CLÍNICA SAN JOSÉ S|NIT|890900|1|1|AC"_qs,
                                          u"1109999|11001|HOSPITAL A@B  NORTE|CC|71000|2|2|AC"_qs,
                                          u"7600101|76001|CALI||9||3|AC"_qs}));
    EXPECT_EQ(instituciones(), (QStringList{u"050010123401|0501234"_qs, u"110010999902|1109999"_qs}));
    EXPECT_EQ(pantalla.registros(), u"4");
    EXPECT_EQ(pantalla.maximo(), 10000);
    EXPECT_EQ(pantalla.valor(), 10000);

    ejecuta({u"UPDATE Institucion SET Cod_Prestador = '0599999' WHERE Cod_Institucion = '050010123401'"_qs,
             u"UPDATE Hab_Institucion_Principal SET Nombre_Institucion = 'OTRO', Estado = 'IN' "
             u"WHERE Cod_Prestador = '7600101'"_qs});
    corre();
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(instituciones(), (QStringList{u"050010123401|0501234"_qs, u"110010999902|1109999"_qs}));
    EXPECT_EQ(proveedores().last(), u"7600101|76001|CALI||9||3|AC"_qs);

    const QStringList antes = proveedores() + instituciones();
    corre();
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    EXPECT_EQ(proveedores() + instituciones(), antes);
}

// A document type outside the check constraint is refused by the engine,
// also after the constraint was dropped and made again by a second run; a
// no leaves the routine before the lines after it.
TEST_P(CargaPrestadoresEnMotor, ElTipoDeDocumentoFueraDeLaListaSeRechaza)
{
    archivo(u"Prestadores.txt"_qs, u"0501234@@05001@@Uno@@CE@@1@@1@@1\n"_qs);
    corre();
    ASSERT_TRUE(pantalla.preguntas.isEmpty());
    archivo(u"Prestadores.txt"_qs, u"0508801@@05088@@Dos@@TI@@2@@2@@2\n0536001@@05360@@Tres@@CC@@3@@3@@3\n"_qs);
    corre();
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ViolacionIntegridad);
    EXPECT_EQ(filas(u"SELECT Cod_Prestador, Tipo_Documento_Prof FROM Hab_Institucion_Principal"_qs),
              QStringList{u"0501234|CE"_qs});
}

// The keys made by the first run hold after the second one, whose table and
// key statements fail and are passed over: a repeated provider code and an
// address municipality missing from Municipio are refused.
TEST_P(CargaPrestadoresEnMotor, LasClavesSeCreanUnaVez)
{
    archivo(u"Prestadores.txt"_qs, u"0501234@@05001@@Uno@@CE@@1@@1@@1\n"_qs);
    corre();
    corre();
    ASSERT_TRUE(pantalla.preguntas.isEmpty());
    // The test data source leaves SQLite's foreign keys off (the demo's
    // turns them on).
    if (!esPostgres())
        cnn.ejecutaNativo(u"PRAGMA foreign_keys = ON"_qs);
    for (const QString &sql :
         {u"INSERT INTO Hab_Institucion_Principal (Cod_Prestador) VALUES ('0501234')"_qs,
          u"INSERT INTO Hab_Institucion_Principal (Cod_Prestador, Cod_Municipio_Direccion) VALUES ('0599999', '99999')"_qs}) {
        SCOPED_TRACE(sql.toStdString());
        try {
            cnn.ejecuta(sql);
            ADD_FAILURE() << "aceptada";
        } catch (const Error &e) {
            EXPECT_EQ(e.numero(), numero::ViolacionIntegridad);
        }
    }
    ejecuta({u"INSERT INTO Hab_Institucion_Principal (Cod_Prestador, Cod_Municipio_Direccion) VALUES ('0599999', '05088')"_qs});
}

INSTANTIATE_TEST_SUITE_P(Motores, CargaPrestadoresEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
