#include "engine/EnFamilia.h"
#include "updates/ActualizaTiposPoblacion.h"
#include "updates/Despachador.h"

#include <QFile>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The population types on the family database, whose Tipo_Poblacion lacks
// Cod_Ministerio_Etnico, for a user of municipality 05001; one affiliate of
// the old population group 93.
class TiposPoblacionEnMotor : public EnFamilia {
protected:
    void SetUp() override
    {
        EnFamilia::SetUp();
        if (IsSkipped())
            return;
        ctx.strMunicipioUsuario = QStringLiteral("05001");
        ctx.cnnBD->fijaBitacora([this](const QString &linea) { bitacora << linea; });
        ejecuta({"UPDATE Otros_Parametros SET Tipo_Sisben = 'XYZ'",
                 "INSERT INTO Subsidiado_Vigente (Consecutivo_Subsidiado, Estado, Num_Documento, Tipo_Documento, "
                 "Cod_Municipio, Grupo_Etnico, Grupo_Poblacional, Num_Hogar) "
                 "VALUES (1, 'AC', '1001', 'CC', '05001', 'N', 93, 1)",
                 "INSERT INTO SISBEN (Codigo_Municipio, Num_Ficha, Num_Nucleo, Num_Orden, Tipo_Doc, Num_Doc) "
                 "VALUES ('05001', 1, 0, 15, 'CC', '1001')"});
    }

    bool rechaza(const QString &sql)
    {
        try {
            cnn.ejecuta(sql);
            return false;
        } catch (const Error &) {
            return true;
        }
    }
    QStringList numerosDePregunta() const
    {
        QStringList numeros;
        for (const auto &pregunta : pantalla.preguntas)
            numeros << QString::number(pregunta.numero);
        return numeros;
    }

    QStringList bitacora;
};

const char kTipos[] = "SELECT Cod_Tipo_Poblacion, Nombre, Observacion, Option_Hombre_Naturalez, Prioridad, "
                      "Cod_Ministerio, Cod_Ministerio_Etnico FROM Tipo_Poblacion ORDER BY Cod_Tipo_Poblacion";

// The first run adds the ministry ethnic code, widens the ethnic group,
// loads the types and updates the parameters; the population change does not
// run on these engines (the head-of-household update, written for Access, is
// refused). A second run updates the types and says nothing.
TEST_P(TiposPoblacionEnMotor, CargaYSegundaVez)
{
    EXPECT_TRUE(rechaza("INSERT INTO Subsidiado_No_Vigente (Consecutivo_Subsidiado, Grupo_Etnico) VALUES (9, '60')"));
    archivo(QStringLiteral("TipoPoblacion.txt"),
            QStringLiteral("1,Desplazados,N,S,3,10,20\n 2 , Población indígena ,s,n,1,2,1,sobra\n"));
    EjecutaActualizacion(ctx, QStringLiteral("TipoPoblacion"));
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    EXPECT_EQ(pantalla.proceso(), u"Actualizando Tipos de Poblacion . . .");
    EXPECT_EQ(pantalla.maximo(), 22);
    EXPECT_EQ(pantalla.valor(), 22);
    EXPECT_EQ(pantalla.registros(), u"2");
    EXPECT_EQ(pantalla.puntero(), Puntero::Normal);
    EXPECT_EQ(filas(kTipos), QStringList({u"1|DESPLAZADOS|N|S|3|10|20"_qs, u"2|POBLACIÓN INDÍGENA|S|N|1|2|1"_qs}));
    EXPECT_EQ(filas("SELECT Tipo_Sisben FROM Otros_Parametros"), QStringList{u"TXT"_qs});
    EXPECT_FALSE(rechaza("INSERT INTO Subsidiado_Vigente (Consecutivo_Subsidiado, Grupo_Etnico) VALUES (2, '60')"));
    EXPECT_FALSE(rechaza("INSERT INTO Subsidiado_No_Vigente (Consecutivo_Subsidiado, Grupo_Etnico) VALUES (9, '60')"));
    // No population change.
    EXPECT_EQ(filas("SELECT Grupo_Poblacional, Grupo_Etnico FROM Subsidiado_Vigente WHERE Consecutivo_Subsidiado = 1"),
              QStringList{u"93|N"_qs});
    EXPECT_EQ(filas("SELECT Consecutivo_Subsidiado FROM Subsidiado_No_Vigente"), QStringList{u"9"_qs});
    EXPECT_FALSE(pantalla.progreso.contains(u"proceso Aplicando Novedades Cambio Poblacional . . ."_qs));
    const QStringList grupo = bitacora.filter(QStringLiteral("UPDATE Subsidiado_Vigente as V, SISBEN as S"));
    ASSERT_EQ(grupo.size(), 1);
    EXPECT_TRUE(grupo[0].section(u'\t', 2).startsWith(u"error"));

    archivo(QStringLiteral("TipoPoblacion.txt"), QStringLiteral("1,Desplazados forzados,N,S,4,10,20\n"));
    pantalla.progreso.clear();
    EjecutaActualizacion(ctx, QStringLiteral("TipoPoblacion"));
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    EXPECT_EQ(filas(kTipos),
              QStringList({u"1|DESPLAZADOS FORZADOS|N|S|4|10|20"_qs, u"2|POBLACIÓN INDÍGENA|S|N|1|2|1"_qs}));
    EXPECT_EQ(filas("SELECT Grupo_Poblacional, Grupo_Etnico FROM Subsidiado_Vigente WHERE Consecutivo_Subsidiado = 1"),
              QStringList{u"93|N"_qs});
    EXPECT_FALSE(pantalla.progreso.contains(u"proceso Aplicando Novedades Cambio Poblacional . . ."_qs));
}

// A line whose write is refused (a blank number) is passed over and the
// others load; a
// missing file goes to ManejaError and a no leaves the routine before the
// parameters.
TEST_P(TiposPoblacionEnMotor, LineaRechazadaYArchivoFaltante)
{
    archivo(QStringLiteral("TipoPoblacion.txt"), QStringLiteral("3,Rom,N,S,2,3,,\n4,Rom,N,S,2,3,4\n"));
    ActualizaTiposPoblacion(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(kTipos), QStringList{u"4|ROM|N|S|2|3|4"_qs});
    EXPECT_EQ(filas("SELECT Tipo_Sisben FROM Otros_Parametros"), QStringList{u"TXT"_qs});

    ejecuta({"UPDATE Otros_Parametros SET Tipo_Sisben = 'XYZ'"});
    QFile::remove(carpeta.ruta(QStringLiteral("Archivos/TipoPoblacion.txt")));
    ActualizaTiposPoblacion(ctx);
    EXPECT_EQ(numerosDePregunta(), QStringList{u"53"_qs});
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
    EXPECT_EQ(filas("SELECT Tipo_Sisben FROM Otros_Parametros"), QStringList{u"XYZ"_qs});
}

INSTANTIATE_TEST_SUITE_P(Motores, TiposPoblacionEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
