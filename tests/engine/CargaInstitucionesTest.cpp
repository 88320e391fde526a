#include "comun/FinPrograma.h"
#include "engine/EnFamilia.h"
#include "loaders/CargaInstituciones.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The institution register and the homologation of institution codes, on
// the family database of a department whose municipality is 05001.
class InstitucionesEnMotor : public EnFamilia {
protected:
    void SetUp() override
    {
        EnFamilia::SetUp();
        if (IsSkipped())
            return;
        ctx.strCodCiudad = QStringLiteral("05001");
    }

    QStringList institucion(const QString &codigo)
    {
        return filas(u"SELECT COD_INSTITUCION, NOMBRE_INSTITUCION, Tipo_Institucion, COD_MUNICIPIO, Direccion, "
                     u"Jefe_Referencia, RadioFrecuencia, Nivel_Atencion, Naturaleza, Num_Recursos0, Num_Recursos6, "
                     u"Horario_CExterna, Cod_Usuario, Fecha_Camas_M, BarrioVereda, Telefono, E_Mail, Estado, "
                     u"Cod_Institucion_Ant FROM Institucion WHERE COD_INSTITUCION = '"_qs
                     + codigo + u'\'');
    }

    QDateTime fechaSistema(const QString &codigo)
    {
        return cnn.consulta(u"SELECT Fecha_Sistema FROM Institucion WHERE COD_INSTITUCION = '"_qs + codigo + u'\'')
            .campo(0)
            .toDateTime();
    }
};

// New, refreshed and unlisted institutions; the phone list and the
// portfolio closed for missing and inactive institutions.
TEST_P(InstitucionesEnMotor, CargaActivaLasListadasYConservaLoGuardado)
{
    ejecuta({u"ALTER TABLE Portafolio_Servicio ADD Estado varchar(2)"_qs,
             u"Alter Table INSTITUCION Add Estado Varchar(2)"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION, Tipo_Institucion, COD_MUNICIPIO, "
             u"Direccion, Jefe_Referencia, RadioFrecuencia, Nivel_Atencion, Naturaleza, Num_Recursos0, "
             u"Num_Recursos6, Horario_CExterna, Cod_Usuario, Fecha_Sistema, Fecha_Camas_M, BarrioVereda, Telefono, "
             u"Cod_Institucion_Ant) VALUES ('050010000101', 'Viejo', 3, '05001', 'Vieja', 'D''Artagnan', NULL, "
             u"'2', 2, 5, 0, '', 'ADMIN', '2020-03-05 14:30:00', NULL, 7, '111', 'A1')"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION, Naturaleza) "
             u"VALUES ('050010000201', 'B', NULL)"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION, Telefono) "
             u"VALUES ('050010000301', 'No listada', '4440000')"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION) VALUES ('050010000202', 'Alterna')"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION) VALUES ('110010000101', 'Bogotá')"_qs,
             u"UPDATE Institucion SET Estado = 'AC' WHERE COD_INSTITUCION = '110010000101'"_qs,
             u"INSERT INTO Portafolio_Servicio (Cod_Institucion, Cod_Servicio, Estado) VALUES "
             u"('050010000101', '101', 'AC')"_qs,
             u"INSERT INTO Portafolio_Servicio (Cod_Institucion, Cod_Servicio, Estado) VALUES "
             u"('050010000301', '101', 'AC')"_qs,
             u"INSERT INTO Portafolio_Servicio (Cod_Institucion, Cod_Servicio, Estado) VALUES "
             u"('990010000101', '101', 'AC')"_qs});
    archivo(kArchivoInstituciones,
            u"12345@@0@@hospital san josé@@x@@ignorado@@2 - pública@@@@@@05001@@calle 1 # 2-3@@"
            u"(604) 444-55.66 ext 12@@info@hospital.org\n"
            u"050010000101@@1@@principal@@x@@sede norte@@2@@@@@@05002@@cra 2 o'higgins@@EXT 5@@a@b.co\n"
            u"50010000201@@0@@clínica b@@@@@@0@@@@@@05001@@@@300 123 4567@@\n"
            u"999999999999@@0@@fantasma@@@@@@1@@050010000202@@@@05001@@@@1@@\n"_qs);
    corre(u"Instituciones"_qs);

    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(pantalla.registros(), u"4");
    EXPECT_EQ(institucion(u"000000012345"_qs),
              QStringList{u"000000012345|HOSPITAL SAN JOSÉ - (000000012345)|NULL|05001|CALLE 1 # 2-3|NULL|NULL|NULL|"
                          u"2|NULL|NULL|NULL|NULL|NULL|NULL|6044445566|INFO@HOSPITAL.ORG|AC|NULL"_qs});
    // The file gives name, address, phone and e-mail; everything else is
    // written back, the nature as 1 or 0.
    EXPECT_EQ(institucion(u"050010000101"_qs),
              QStringList{u"050010000101|SEDE NORTE - (050010000101)|3|05001|CRA 2 O'HIGGINS|D'Artagnan|NULL|2|1|5|"
                          u"0||ADMIN|NULL|7||A@B.CO|AC|A1"_qs});
    EXPECT_EQ(fechaSistema(u"050010000101"_qs), QDateTime(QDate(2020, 3, 5), QTime(14, 30)));
    EXPECT_EQ(institucion(u"050010000201"_qs),
              QStringList{u"050010000201|CLÍNICA B - (050010000201)|NULL|NULL||NULL|NULL|NULL|0|NULL|NULL|NULL|"
                          u"NULL|NULL|NULL|3001234567||AC|NULL"_qs});
    EXPECT_TRUE(fechaSistema(u"050010000201"_qs).isNull());
    // Matched by its alternative code only: nothing written.
    EXPECT_TRUE(institucion(u"999999999999"_qs).isEmpty());
    EXPECT_EQ(filas(u"SELECT COD_INSTITUCION, NOMBRE_INSTITUCION, Estado FROM Institucion WHERE COD_INSTITUCION IN "
                    u"('050010000202', '050010000301', '110010000101') ORDER BY 1"_qs),
              (QStringList{u"050010000202|Alterna|IN"_qs, u"050010000301|No listada|IN"_qs,
                           u"110010000101|Bogotá|AC"_qs}));
    EXPECT_EQ(filas(u"SELECT Cod_Institucion, Telefono FROM Telefono_Institucion ORDER BY 1"_qs),
              (QStringList{u"000000012345|6044445566"_qs, u"050010000201|3001234567"_qs,
                           u"050010000301|4440000"_qs}));
    EXPECT_EQ(filas(u"SELECT Cod_Institucion, Estado FROM Portafolio_Servicio ORDER BY 1"_qs),
              (QStringList{u"050010000101|AC"_qs, u"050010000301|IN"_qs, u"990010000101|IN"_qs}));

    // A second run of the same file asks nothing and changes nothing but
    // the nature of the institution inserted with 2, now written back as 1.
    const QStringList antes = filas(u"SELECT * FROM Institucion ORDER BY 1"_qs);
    corre(u"Instituciones"_qs);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(u"SELECT Naturaleza FROM Institucion WHERE COD_INSTITUCION = '000000012345'"_qs),
              QStringList{u"1"_qs});
    ejecuta({u"UPDATE Institucion SET Naturaleza = 2 WHERE COD_INSTITUCION = '000000012345'"_qs});
    EXPECT_EQ(filas(u"SELECT * FROM Institucion ORDER BY 1"_qs), antes);
}

// A phone too long for its column is cut to eight characters and the same
// statement runs again: the institution keeps its e-mail and is active.
TEST_P(InstitucionesEnMotor, UnTelefonoLargoSeRecortaYLaFilaSeEscribe)
{
    ejecuta({u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION) VALUES ('050010000101', 'Viejo')"_qs});
    const QString largo = u"1234567890123456789012345"_qs;
    archivo(kArchivoInstituciones, u"050010000101@@0@@uno@@@@@@1@@@@@@05001@@d@@"_qs + largo + u"@@u@x.co\n"_qs
                                       + u"050010000999@@0@@dos@@@@@@1@@@@@@05001@@d@@"_qs + largo + u"@@d@x.co\n"_qs);
    corre(u"Instituciones"_qs);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(u"SELECT COD_INSTITUCION, Telefono, E_Mail, Estado FROM Institucion ORDER BY 1"_qs),
              (QStringList{u"050010000101|12345678|U@X.CO|AC"_qs, u"050010000999|12345678|D@X.CO|AC"_qs}));
}

// Any other error is asked about; each yes shows it and runs the step
// again. At the desktop the person's no leaves the load before its closing
// statements; an answer fixed for the whole run ends the program at the
// third identical failure instead of repeating for ever.
TEST_P(InstitucionesEnMotor, UnSiRepiteElPasoHastaUnNoOLaTerceraFallaSinPersona)
{
    // The columns come as the dispatcher adds them, on the routine's own
    // connection.
    ctx.cnnBD->ejecuta(u"Alter Table INSTITUCION Add Estado Varchar(2)"_qs);
    ctx.cnnBD->ejecuta(u"Alter Table Institucion Add E_Mail Varchar(60)"_qs);
    ejecuta({u"INSERT INTO Telefono_Institucion VALUES ('X', '1')"_qs});
    archivo(kArchivoInstituciones, u"050010000101@@0@@"_qs + QString(250, u'N') + u"@@@@@@1@@@@@@05001@@d@@1@@\n"_qs
                                       + u"050010000102@@0@@otra@@@@@@1@@@@@@05001@@d@@1@@\n"_qs);

    pantalla.respuestasError = {true, true, false};
    CargaInstituciones(ctx);
    ASSERT_EQ(pantalla.preguntas.size(), 3);
    EXPECT_EQ(pantalla.preguntas[2].numero, numero::FueraDeRango);
    ASSERT_EQ(pantalla.mensajes.size(), 2);
    EXPECT_TRUE(pantalla.mensajes[1].texto.startsWith(u"Error: "));
    EXPECT_TRUE(filas(u"SELECT * FROM Institucion"_qs).isEmpty());
    EXPECT_EQ(filas(u"SELECT * FROM Telefono_Institucion"_qs), QStringList{u"X|1"_qs});

    pantalla.preguntas.clear();
    pantalla.mensajes.clear();
    pantalla.respuestaError = true;
    EXPECT_THROW(CargaInstituciones(ctx), FinPrograma);
    EXPECT_EQ(pantalla.preguntas.size(), 3);
    EXPECT_EQ(pantalla.mensajes.size(), 3);
    EXPECT_TRUE(filas(u"SELECT * FROM Institucion"_qs).isEmpty());
}

// On PostgreSQL the plan that the connection keeps for the lookup goes
// through the key's index, though it was made while the table held a few
// rows: a scan of the whole table would cost every later line the whole
// table. The session plans as before once the lines are loaded, also after a
// load left at an error.
TEST_P(InstitucionesEnMotor, ConPostgresLaBusquedaGuardadaUsaElIndice)
{
    if (!esPostgres())
        GTEST_SKIP() << "los planes guardados son de PostgreSQL";
    QString lineas;
    for (int i = 1; i <= 12; ++i)
        lineas += u"0500100%1@@0@@sede %1@@@@@@1@@@@@@05001@@d@@1@@\n"_qs.arg(i, 5, 10, u'0');
    archivo(kArchivoInstituciones, lineas);
    const auto consulta = [&](const QString &sql) {
        QStringList valores;
        for (Resultado r = ctx.cnnBD->consultaNativa(sql); !r.eof(); r.mueveSiguiente())
            valores << r.campo(0).toString();
        return valores;
    };
    const auto ajustes = [&] { return consulta(u"SHOW enable_seqscan"_qs) + consulta(u"SHOW jit"_qs); };
    const QStringList antes = ajustes();
    corre(u"Instituciones"_qs);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(u"SELECT COUNT(*) FROM Institucion WHERE Estado = 'AC'"_qs), QStringList{u"12"_qs});
    EXPECT_EQ(ajustes(), antes);

    const QStringList nombre = consulta(u"SELECT name FROM pg_prepared_statements "
                                        u"WHERE statement LIKE 'SELECT * FROM INSTITUCION WHERE%'"_qs);
    ASSERT_EQ(nombre.size(), 1);
    ctx.cnnBD->ejecutaNativo(u"SET plan_cache_mode = force_generic_plan"_qs);
    const QString plan =
        consulta(u"EXPLAIN EXECUTE \""_qs + nombre[0] + u"\"('', '050010000001')"_qs).join(u'\n');
    ctx.cnnBD->ejecutaNativo(u"RESET plan_cache_mode"_qs);
    EXPECT_TRUE(plan.contains(u"Index"_qs) && !plan.contains(u"Seq Scan"_qs)) << plan.toStdString();

    QFile::remove(carpeta.ruta(u"Archivos/"_qs + kArchivoInstituciones));
    CargaInstituciones(ctx);
    EXPECT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(ajustes(), antes);
}

// A missing file stops the key before any institution is marked inactive.
TEST_P(InstitucionesEnMotor, SinArchivoNadaSeDesactiva)
{
    ejecuta({u"Alter Table INSTITUCION Add Estado Varchar(2)"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION, Estado) VALUES ('050010000101', 'A', "
             u"'AC')"_qs});
    for (const QString &clave : {u"Institucion"_qs, u"Instituciones"_qs}) {
        corre(clave);
        ASSERT_EQ(pantalla.preguntas.size(), 1);
        EXPECT_EQ(pantalla.preguntas[0].numero, numero::ArchivoNoEncontrado);
        EXPECT_EQ(filas(u"SELECT Estado FROM Institucion"_qs), QStringList{u"AC"_qs});
    }
}

// References to an old code move to the site's own current code
// (Institucion) or to the main site of the same department (the RIPS keys,
// the plural and the provider-column tables included); codes without an
// institution or without a main site stay; a second run changes nothing.
TEST_P(InstitucionesEnMotor, LasReferenciasPasanAlCodigoNuevo)
{
    ejecuta({u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION, Cod_Institucion_Ant) VALUES "
             u"('050010123401', 'Principal', 'V1')"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION, Cod_Institucion_Ant) VALUES "
             u"('050010123402', 'Sede', 'V2')"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION, Cod_Institucion_Ant) VALUES "
             u"('050010777702', 'Sin principal', 'V3')"_qs,
             u"INSERT INTO Institucion (COD_INSTITUCION, NOMBRE_INSTITUCION) VALUES ('110010777701', 'Otra')"_qs,
             u"INSERT INTO Sangre VALUES (1, 'V2', NULL)"_qs, u"INSERT INTO Sangre VALUES (2, 'ZZ', NULL)"_qs,
             u"INSERT INTO Rechazo_Urgencia VALUES (1, 'V1', NULL)"_qs,
             u"INSERT INTO Referencia VALUES (1, 'V1', 'V2', 'V3', NULL)"_qs,
             u"INSERT INTO Rips_Consulta (COD_IPS, NUM_FACTURA) VALUES ('V2', 'F1')"_qs,
             u"INSERT INTO Rips_Consulta (COD_IPS, NUM_FACTURA) VALUES ('V3', 'F2')"_qs,
             u"INSERT INTO Rips_Consulta (COD_IPS, NUM_FACTURA) VALUES ('ZZ', 'F3')"_qs,
             u"INSERT INTO Rips_Medicamentos (COD_IPS, NUM_FACTURA) VALUES ('V2', 'F1')"_qs,
             u"INSERT INTO Rips_Remision_Archivos (Cod_Prestador, Remision) VALUES ('V2', 'R1')"_qs});
    archivo(kArchivoInstituciones, u"050010123401@@0@@principal@@@@@@1@@@@@@05001@@@@@@\n"
                                   u"050010123402@@1@@@@@@sede@@1@@@@@@05001@@@@@@\n"
                                   u"050010777702@@1@@@@@@sin principal@@1@@@@@@05001@@@@@@\n"_qs);
    const auto referencias = [&] {
        return filas(u"SELECT 'S', Consecutivo, Cod_Institucion FROM Sangre UNION ALL "
                     u"SELECT 'U', Consecutivo, Cod_Institucion FROM Rechazo_Urgencia UNION ALL "
                     u"SELECT 'R', Consecutivo, Cod_Institucion_Solicitante || ' ' || Cod_Institucion_Destino || ' ' "
                     u"|| Cod_Institucion_Responsable FROM Referencia ORDER BY 1, 2"_qs)
               + filas(u"SELECT NUM_FACTURA, COD_IPS FROM Rips_Consulta ORDER BY 1"_qs)
               + filas(u"SELECT NUM_FACTURA, COD_IPS FROM Rips_Medicamentos"_qs)
               + filas(u"SELECT Remision, Cod_Prestador FROM Rips_Remision_Archivos"_qs);
    };
    const QStringList esperadas = {
        u"R|1|050010123401 050010123402 050010777702"_qs, u"S|1|050010123402"_qs, u"S|2|ZZ"_qs,
        u"U|1|050010123401"_qs};
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        corre(u"Institucion"_qs);
        corre(u"Rips_Medicamento"_qs);
        corre(u"Rips_Remision_Archivos"_qs);
        pantalla.progreso.clear();
        corre(u"Rips_Consulta"_qs);
        EXPECT_EQ(pantalla.progreso.filter(u"barra"_qs).mid(1),
                  (QStringList{u"barra 10/100"_qs, u"barra 100/100"_qs, u"barra 100/100"_qs}));
        EXPECT_TRUE(pantalla.preguntas.isEmpty());
        EXPECT_EQ(referencias(), (esperadas + QStringList{u"F1|050010123401"_qs, u"F2|V3"_qs, u"F3|ZZ"_qs,
                                                          u"F1|050010123401"_qs, u"R1|050010123401"_qs}));
    }
}

// Under the Access flag the homologation ends after the load and the RIPS
// statement takes the Access form.
TEST_P(InstitucionesEnMotor, ConAccessNoSeMuevenReferencias)
{
    QStringList bitacora;
    ctx.cnnBD->fijaBitacora([&](const QString &linea) { bitacora << linea.section(u'\t', 0, 0); });
    ctx.blnEsAccess = true;
    archivo(kArchivoInstituciones, QString());
    corre(u"Institucion"_qs);
    corre(u"Rips_Consulta"_qs);
    EXPECT_TRUE(bitacora.filter(u"Update Sangre"_qs).isEmpty()) << bitacora.join(u'\n').toStdString();
    EXPECT_EQ(bitacora.filter(u"Truncate Table Telefono_Institucion"_qs).size(), 1);
    EXPECT_EQ(bitacora.last(),
              u"UPDATE Institucion  as I1, Institucion as I2, Rips_Consulta as R  SET R.Cod_Ips  = I1.Cod_Institucion "
              u"WHERE Mid$(I1.Cod_Institucion,6,5) = Mid$(I2.Cod_Institucion,6,5) AND "
              u"Mid$(I1.Cod_Institucion,11,2) = '01' AND R.Cod_IPS = I2.Cod_Institucion_Ant "
              u"AND Mid$(I1.Cod_Institucion,1,2) = Mid$(I2.Cod_Institucion,1,2)"_qs);
}

INSTANTIATE_TEST_SUITE_P(Motores, InstitucionesEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
