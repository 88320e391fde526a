#include "db/Esquema.h"
#include "engine/EntornoOdbc.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// The family database created from empty on the engine under test.
class Familia : public EnMotor {
protected:
    void SetUp() override
    {
        EnMotor::SetUp();
        if (IsSkipped())
            return;
        if (esPostgres())
            for (const char *sql : {"DROP SCHEMA IF EXISTS familia CASCADE", "CREATE SCHEMA familia",
                                    "SET search_path TO familia"})
                cnn.ejecutaNativo(QString::fromUtf8(sql));
        CreaEsquema(cnn);
    }

    QVariant valor(const QString &sql)
    {
        Resultado r = cnn.consulta(sql);
        return r.eof() ? QVariant() : r.campo(0);
    }

    qint32 error(const QString &sql)
    {
        try {
            cnn.ejecuta(sql);
        } catch (const Error &e) {
            return e.numero();
        }
        return 0;
    }

    // How many indexes of the table carry the name.
    int indices(const QString &tabla, const QString &indice)
    {
        const QString nombre = NombreIndice(tabla, indice);
        return cnn.consultaNativa(esPostgres()
                                      ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE "
                                                       "schemaname = 'familia' AND indexname = ?")
                                      : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                                       "type = 'index' AND name = ?"),
                                  {nombre})
            .campo(0)
            .toInt();
    }
};

TEST_P(Familia, SeCreaDesdeCeroConSusSemillas)
{
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Municipio")).toInt(), 6);
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre_Municipio FROM Municipio WHERE Cod_Municipio = '05360'"))
                  .toString(),
              u"Itagüí");
    EXPECT_EQ(indices(QStringLiteral("RIPS_CONSULTA"), QStringLiteral("RIPS_CONSULTA")), 1);
    // The institution columns that the loader reads by position.
    Resultado institucion = cnn.consulta(QStringLiteral("SELECT * FROM INSTITUCION"));
    EXPECT_TRUE(institucion.nombreCampo(2).compare(u"Tipo_Institucion", Qt::CaseInsensitive) == 0);
    EXPECT_TRUE(institucion.nombreCampo(33).compare(u"Tipo_BarrioVereda", Qt::CaseInsensitive) == 0);
}

INSTANTIATE_TEST_SUITE_P(Motores, Familia, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
