#include "engine/EnFamilia.h"
#include "loaders/CargaCups.h"
#include "loaders/CargaListas.h"
#include "loaders/maquinaria/Miembro.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

class CorteEnMotor : public EnFamilia {
protected:
    // A data file in UTF-8, the only encoding that holds characters outside
    // the basic plane.
    void archivoUtf8(const QString &nombre, const QString &contenido)
    {
        carpeta.escribe(QStringLiteral("Archivos/") + nombre, contenido.toUtf8());
    }
};

const QString kCara = QString::fromUtf16(u"\U0001F600");

struct Corte {
    int ancho;
    QString valor;
    QString guardado;
};

// A character outside the basic plane (two UTF-16 units) that ends at the
// width, straddles it or starts right after it: the cut keeps it whole or
// leaves it out whole, never half of it.
QList<Corte> Cortes(int ancho)
{
    const QString a = QString(ancho, u'A');
    return {{ancho, a.left(ancho - 2) + kCara + u"BB"_qs, a.left(ancho - 2) + kCara},
            {ancho, a.left(ancho - 1) + kCara + u"BB"_qs, a.left(ancho - 1)},
            {ancho, a + kCara + u"BB"_qs, a}};
}

// Each engine stores what the cut gave and gives it back as it was.
TEST_P(CorteEnMotor, NingunCorteParteUnCaracterFueraDelPlanoBasico)
{
    // The CUPS section names, cut to 85 characters by the loader.
    const QList<Corte> secciones = Cortes(85);
    QString lineas;
    for (qsizetype i = 0; i < secciones.size(); ++i)
        lineas += QStringLiteral("0%1,%2\r\n").arg(i + 1).arg(secciones[i].valor);
    archivoUtf8(u"Tabla CupsSeccion.txt"_qs, lineas);
    Miembro(kCupsSeccion).corre(ctx);
    for (qsizetype i = 0; i < secciones.size(); ++i)
        EXPECT_EQ(filas(QStringLiteral("SELECT Nombre_Seccion FROM Cups_Seccion WHERE Cod_Seccion = '0%1'").arg(i + 1)),
                  QStringList{secciones[i].guardado})
            << "sección " << i + 1;

    // The administrator types, cut to 30 characters when updated.
    const QList<Corte> tipos = Cortes(30);
    lineas.clear();
    for (qsizetype i = 0; i < tipos.size(); ++i)
        lineas += QStringLiteral("%1,%2\r\n").arg(i + 1).arg(tipos[i].valor);
    archivoUtf8(u"TipoEas.txt"_qs, lineas);
    Miembro(kTiposEas).corre(ctx);
    Miembro(kTiposEas).corre(ctx);
    for (qsizetype i = 0; i < tipos.size(); ++i)
        EXPECT_EQ(filas(QStringLiteral("SELECT Tipo_EAS FROM Tipo_EAS WHERE Cod_Tipo_EAS = %1").arg(i + 1)),
                  QStringList{tipos[i].guardado})
            << "tipo " << i + 1;

    // The diagnosis names, cut to 125 characters for their short column.
    ctx.cnnBD->ejecuta(u"ALTER TABLE Diagnostico ADD Nombre125_Dx VARCHAR(125)"_qs);
    const QList<Corte> diagnosticos = Cortes(125);
    lineas.clear();
    for (qsizetype i = 0; i < diagnosticos.size(); ++i)
        lineas += QStringLiteral("X%1@%2@@@@@F@001@002\r\n").arg(i + 1).arg(diagnosticos[i].valor);
    archivoUtf8(u"Diagnostico(CIE10).txt"_qs, lineas);
    corre(u"ActualizaDiagnosticoCIE10"_qs);
    for (qsizetype i = 0; i < diagnosticos.size(); ++i)
        EXPECT_EQ(filas(QStringLiteral("SELECT Nombre_Dx, Nombre125_Dx FROM Diagnostico WHERE Cod_Dx = 'X%1'").arg(i + 1)),
                  QStringList{diagnosticos[i].valor + u'|' + diagnosticos[i].guardado})
            << "diagnóstico " << i + 1;
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Motores, CorteEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
