#include "engine/EnFamilia.h"
#include "updates/Catalogo.h"
#include "updates/ControlEjecucion.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

class InformeEnMotor : public EnFamilia {
protected:
    qint64 cuenta(const QString &tabla) { return filas(u"SELECT COUNT(*) FROM "_qs + tabla).value(0).toLongLong(); }

    static NodoCatalogo Tarea(const QString &clave) { return {0, QString(), clave, QString(), clave}; }
};

// The counts of each task are what the database shows afterwards: the rows
// inserted, updated and deleted by its statements (rows of a batch rolled
// back and run again counted once), the lines read, the line passed over
// with its number and the error reported through ManejaError.
TEST_P(InformeEnMotor, LasCuentasDeCadaTareaSonLasDeLaBase)
{
    ejecuta({u"INSERT INTO ADMINISTRADORAS_SALUD VALUES ('EPS001', 'VIEJA', '1', 1)"_qs,
             u"DELETE FROM Tipo_DOCUMENTO"_qs, u"INSERT INTO Tipo_DOCUMENTO VALUES ('XX', 'VIEJO')"_qs,
             u"INSERT INTO Tipo_DOCUMENTO VALUES ('YY', 'OTRO')"_qs});
    archivo(QStringLiteral("Eas.txt"), QStringLiteral("EPS001,Uno,1,1\n"
                                                      "EPS002,Dos,1234567890123456,1\n" // NIT too long: reported
                                                      "EPS003,Tres,3,abc\n"             // not a number: passed over
                                                      "EPS004,Cuatro,4,1\n"
                                                      "EPS005,Cinco,5,2\n"));
    archivo(QStringLiteral("TipoDocumento.txt"), QStringLiteral("CC,Cédula\nTI,Tarjeta\nRC,Registro\n"));
    const qint64 administradoras = cuenta(u"ADMINISTRADORAS_SALUD"_qs);
    pantalla.respuestaError = true; // the administrators' yes shows the error and goes on

    EjecutaTareas(ctx, {Tarea(u"Administradoras_Salud"_qs), Tarea(u"TipoDocumento"_qs)});

    ASSERT_EQ(ctx.informe.tareas.size(), 2);
    const TareaInforme &eas = ctx.informe.tareas[0];
    EXPECT_EQ(eas.clave, u"Administradoras_Salud"_qs);
    EXPECT_EQ(eas.lineas, 5);
    EXPECT_EQ(eas.filas.insertadas, cuenta(u"ADMINISTRADORAS_SALUD"_qs) - administradoras);
    EXPECT_EQ(eas.filas.insertadas, 2);
    EXPECT_EQ(filas(u"SELECT NOMBRE_EAS FROM ADMINISTRADORAS_SALUD WHERE COD_EAS = 'EPS001'"_qs),
              QStringList{u"UNO"_qs});
    EXPECT_EQ(eas.filas.actualizadas, 1);
    EXPECT_EQ(eas.filas.borradas, 0);
    EXPECT_EQ(eas.lineasOmitidas, 1);
    ASSERT_EQ(eas.primerasOmisiones.size(), 1);
    EXPECT_EQ(eas.primerasOmisiones[0].linea, 3);
    EXPECT_EQ(eas.primerasOmisiones[0].archivo, u"Eas.txt"_qs);
    EXPECT_EQ(eas.primerasOmisiones[0].numero, numero::ComandoRechazado);
    EXPECT_EQ(eas.errores, 1);
    ASSERT_EQ(eas.primerosErrores.size(), 1);
    EXPECT_EQ(eas.primerosErrores[0].numero, numero::FueraDeRango);
    EXPECT_EQ(eas.primerosErrores[0].descripcion, pantalla.preguntas.value(0).descripcion);
    EXPECT_EQ(eas.primerosErrores[0].archivo, u"Eas.txt"_qs);
    EXPECT_EQ(eas.primerosErrores[0].linea, 2);

    const TareaInforme &documentos = ctx.informe.tareas[1];
    EXPECT_EQ(documentos.lineas, 3);
    EXPECT_EQ(documentos.filas.borradas, 2);
    EXPECT_EQ(documentos.filas.insertadas, cuenta(u"Tipo_DOCUMENTO"_qs));
    EXPECT_EQ(documentos.filas.insertadas, 3);
    EXPECT_EQ(documentos.lineasOmitidas + documentos.sentenciasOmitidas, 0);
    EXPECT_EQ(documentos.errores, 0);
    EXPECT_GE(documentos.segundos, 0);
}

// A replacement left early is undone whole: the report counts nothing of it.
TEST_P(InformeEnMotor, UnReemplazoDejadoNoCuentaFilas)
{
    ejecuta({u"DELETE FROM Tipo_DOCUMENTO"_qs, u"INSERT INTO Tipo_DOCUMENTO VALUES ('XX', 'VIEJO')"_qs});
    archivo(QStringLiteral("TipoDocumento.txt"), QStringLiteral("CC,Cédula\nTI\nRC,Registro\n"));
    pantalla.respuestaError = false;

    EjecutaTareas(ctx, {Tarea(u"TipoDocumento"_qs)});

    ASSERT_EQ(ctx.informe.tareas.size(), 1);
    const TareaInforme &t = ctx.informe.tareas[0];
    EXPECT_EQ(filas(u"SELECT * FROM Tipo_DOCUMENTO"_qs), QStringList{u"XX|VIEJO"_qs});
    EXPECT_EQ(t.filas.insertadas, 0);
    EXPECT_EQ(t.filas.borradas, 0);
    ASSERT_EQ(t.primerosErrores.size(), 1);
    EXPECT_EQ(t.primerosErrores[0].numero, 5);
    EXPECT_EQ(t.primerosErrores[0].linea, 2);
}

// A line far longer than any record is refused as a malformed line, with
// its number, under the member's policy; the lines around it load.
TEST_P(InformeEnMotor, UnaLineaDemasiadoLargaSeRechazaConSuNumero)
{
    archivo(QStringLiteral("Eas.txt"), QStringLiteral("EPS101,Uno,1,1\nEPS102,") + QString(2 << 20, u'x')
                                           + QStringLiteral(",2,1\nEPS103,Tres,3,1\n"));
    pantalla.respuestaError = true; // the administrators' yes shows the error and goes on

    EjecutaTareas(ctx, {Tarea(u"Administradoras_Salud"_qs)});

    EXPECT_EQ(filas(u"SELECT COD_EAS FROM ADMINISTRADORAS_SALUD WHERE COD_EAS LIKE 'EPS1%' ORDER BY 1"_qs),
              (QStringList{u"EPS101"_qs, u"EPS103"_qs}));
    const TareaInforme &t = ctx.informe.tareas.value(0);
    EXPECT_EQ(t.lineas, 3);
    ASSERT_EQ(t.primerosErrores.size(), 1);
    EXPECT_EQ(t.primerosErrores[0].numero, numero::ArgumentoInvalido);
    EXPECT_EQ(t.primerosErrores[0].linea, 2);
    EXPECT_EQ(t.primerosErrores[0].descripcion,
              u"Argumento o llamada a procedimiento no válida: la línea 2 de \"Eas.txt\" mide más de 1048576 bytes; "
              u"no se lee como registro"_qs);
}

INSTANTIATE_TEST_SUITE_P(Motores, InformeEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
