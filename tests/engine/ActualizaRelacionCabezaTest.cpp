#include "engine/EnFamilia.h"
#include "updates/Despachador.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// Affiliates and their SISBEN kinship (1 head, 2 spouse, 3 child, 4 other)
// on the family database.
class RelacionCabezaEnMotor : public EnFamilia {
protected:
    struct Afiliado {
        const char *municipio;
        const char *documento;
        const char *estado;
        const char *ficha; // NULL: no sheet
        int nucleo;
        int parentesco; // 0: not in SISBEN
    };

    void inserta(const QList<Afiliado> &afiliados)
    {
        int consecutivo = 0;
        for (const Afiliado &a : afiliados) {
            ++consecutivo;
            // An old head and relation that the run must not keep.
            cnn.ejecuta(QStringLiteral("INSERT INTO Subsidiado_Vigente (Consecutivo_Subsidiado, Estado, Num_Documento, "
                                       "Tipo_Documento, Cod_Municipio, Nivel_Sisben, Num_Ficha, Nucleo_Sisben, "
                                       "Num_Documento_Cabeza, Tipo_Documento_Cabeza, Relacion_Cabeza) "
                                       "VALUES (%1, '%2', '%3', 'CC', '%4', 1, %5, %6, 'VIEJO', 'TI', 'X')")
                            .arg(consecutivo)
                            .arg(QLatin1String(a.estado), QLatin1String(a.documento), QLatin1String(a.municipio),
                                 QLatin1String(a.ficha))
                            .arg(a.nucleo));
            if (a.parentesco > 0)
                cnn.ejecuta(QStringLiteral("INSERT INTO SISBEN (Codigo_Municipio, Num_Ficha, Num_Nucleo, Num_Orden, "
                                           "Tipo_Doc, Num_Doc, Parentesco) VALUES ('%1', %2, %3, %4, 'CC', '%5', %6)")
                                .arg(QLatin1String(a.municipio), QLatin1String(a.ficha))
                                .arg(a.nucleo)
                                .arg(consecutivo)
                                .arg(QLatin1String(a.documento))
                                .arg(a.parentesco));
        }
    }
};

const char kRelaciones[] = "SELECT Cod_Municipio, Num_Documento, Num_Documento_Cabeza, Tipo_Documento_Cabeza, "
                           "Relacion_Cabeza FROM Subsidiado_Vigente ORDER BY Cod_Municipio, Num_Documento";

// The four household situations, an affiliate not in SISBEN, one not
// active, one without a sheet, and two municipalities whose households share
// their sheet numbers: each household gets its own head. A second run gives
// the same.
TEST_P(RelacionCabezaEnMotor, CadaHogarDentroDeSuMunicipio)
{
    inserta({
        // A member with kinship 1: all take its document.
        {"05001", "A1", "AC", "10", 1, 1},
        {"05001", "A2", "AC", "10", 1, 2},
        {"05001", "A3", "AC", "10", 1, 3},
        {"05001", "A4", "AC", "10", 1, 4},
        // No kinship 1, one matched member: its own head.
        {"05001", "B1", "AC", "20", 1, 3},
        // No kinship 1, a spouse: the spouse is the head.
        {"05001", "C2", "AC", "30", 1, 2},
        {"05001", "C3", "AC", "30", 1, 3},
        // No kinship 1 or 2, several members: each its own head.
        {"05001", "D1", "AC", "40", 1, 3},
        {"05001", "D2", "AC", "40", 1, 3},
        // Not in SISBEN; not active; no sheet.
        {"05001", "E1", "AC", "50", 1, 0},
        {"05001", "F1", "IN", "60", 1, 3},
        {"05001", "G1", "AC", "NULL", 1, 0},
        // Another municipality with the same sheet and household numbers.
        {"05088", "M1", "AC", "10", 1, 1},
        {"05088", "M3", "AC", "10", 1, 3},
        {"05088", "N2", "AC", "30", 1, 2},
        {"05088", "N3", "AC", "30", 1, 3},
    });
    const QStringList esperadas = {
        u"05001|A1|A1|CC|F"_qs, u"05001|A2|A1|CC|C"_qs, u"05001|A3|A1|CC|H"_qs, u"05001|A4|A1|CC|"_qs,
        u"05001|B1|B1|CC|F"_qs, u"05001|C2|C2|CC|F"_qs, u"05001|C3|C2|CC|H"_qs, u"05001|D1|D1|CC|F"_qs,
        u"05001|D2|D2|CC|F"_qs, u"05001|E1|E1|CC|F"_qs, u"05001|F1|F1|CC|F"_qs, u"05001|G1|G1|CC|F"_qs,
        u"05088|M1|M1|CC|F"_qs, u"05088|M3|M1|CC|H"_qs, u"05088|N2|N2|CC|F"_qs, u"05088|N3|N2|CC|H"_qs,
    };
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        pantalla.progreso.clear();
        EjecutaActualizacion(ctx, QStringLiteral("ActualizaParentesco"));
        EXPECT_TRUE(pantalla.preguntas.isEmpty());
        EXPECT_TRUE(pantalla.mensajes.isEmpty());
        EXPECT_EQ(pantalla.proceso(), u"Actualizando Maestro de Afiliados. . .");
        EXPECT_EQ(filas(kRelaciones).join(u'\n').toStdString(), esperadas.join(u'\n').toStdString());
        // Fifteen active affiliates with a level; every head and relation
        // given counts on the bar.
        EXPECT_EQ(pantalla.maximo(), 15);
        EXPECT_EQ(pantalla.valor(), 15);
        EXPECT_TRUE(pantalla.progreso.contains(u"registros 3"_qs));
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, RelacionCabezaEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
