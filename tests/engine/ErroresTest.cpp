#include "engine/EntornoOdbc.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

class Errores : public EnMotor {};

// Each engine's error comes under the number the original engines gave.
TEST_P(Errores, NumerosDeLosMotoresOriginales)
{
    cnn.ejecuta(QStringLiteral("DROP TABLE IF EXISTS prueba_error"));
    cnn.ejecuta(QStringLiteral(
        "CREATE TABLE prueba_error (id int PRIMARY KEY, nombre varchar(20) NOT NULL)"));
    cnn.ejecuta(QStringLiteral("INSERT INTO prueba_error VALUES (1, 'uno')"));

    const std::pair<const char *, qint32> casos[] = {
        {"SELECT * FROM tabla_que_no_existe", numero::ObjetoInexistente},
        {"ALTER TABLE prueba_error ADD nombre varchar(20)", numero::ComandoRechazado},
        {"SELEC id FROM prueba_error", numero::ComandoRechazado},
        {"INSERT INTO prueba_error VALUES (1, 'otro')", numero::ViolacionIntegridad},
        {"INSERT INTO prueba_error VALUES (2, NULL)", numero::ViolacionIntegridad},
    };
    for (const auto &[sql, esperado] : casos) {
        try {
            cnn.ejecuta(QString::fromUtf8(sql));
            ADD_FAILURE() << sql << " no falló";
        } catch (const Error &e) {
            EXPECT_EQ(e.numero(), esperado)
                << sql << " → " << e.sqlstate().toStdString() << " " << e.nativo() << " "
                << e.descripcion().toStdString();
            EXPECT_FALSE(e.descripcion().isEmpty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, Errores, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
