/*
 * Tests for the parameter schema, which SentenciasEsquemaParametros returns as three lists: table
 * creations, primary keys and foreign keys. The first test pins the list sizes and a few
 * statements by position. The second test reads the family's SQL Server script from a Qt resource
 * and keeps only the statements on P_ tables. It then compares them one by one with the schema,
 * after renaming the Access types. Order matters in both tests: the comparison walks the tables,
 * then the primary keys, then the foreign keys, index by index.
 */
#include "inicio/Esquema.h"
#include "updates/EsquemaParametros.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// The parameter schema: 24 tables, 24 primary keys and 17 foreign-key
// statements, in the texts and the order of its definition.
TEST(EsquemaParametros, SesentaYCincoSentencias)
{
    // 24 + 24 + 17 gives the 65 statements named in the test.
    const SentenciasEsquema esquema = SentenciasEsquemaParametros();
    EXPECT_EQ(esquema.tablas.size(), 24);
    EXPECT_EQ(esquema.llavesPrimarias.size(), 24);
    EXPECT_EQ(esquema.llavesForaneas.size(), 17);
    EXPECT_EQ(esquema.tablas.first(),
              u"CREATE TABLE P_Actividad (Cod_Actividad varchar (5) NOT NULL, Descripcion VarChar(100) NOT NULL)");
    // Both this list and the primary-key list put P_Notificaciones at index 20.
    EXPECT_EQ(esquema.tablas[20],
              u"CREATE TABLE P_Notificaciones (Ano_Aplica Short NOT NULL, Cod_Eas varchar (11) NOT NULL, Cod_Municipio "
              u"varchar (5) NOT NULL, Tipo_Notificacion varchar (3) NOT NULL, Num_Notificacion Short NOT NULL, "
              u"Num_Contrato varchar (15) NOT NULL, Fecha_Notificacion Datetime NOT NULL)");
    // A primary key can span several columns; this one has five.
    EXPECT_EQ(esquema.llavesPrimarias[17],
              u"ALTER TABLE P_Matriz_Prog_Actividad_Campo ADD CONSTRAINT P_Matriz_Prog_Actividad_C_Pk PRIMARY KEY "
              u"(Cod_Matriz, Tipo_Matriz, Cod_Secuencial_M, Cod_Actividad, Cod_Secuencial_C)");
    EXPECT_EQ(esquema.llavesPrimarias[20], u"ALTER TABLE P_Notificaciones ADD CONSTRAINT P_Notificacion_Pk PRIMARY KEY "
                                           u"(Ano_Aplica, Cod_Eas, Cod_Municipio, Tipo_Notificacion, Num_Notificacion, "
                                           u"Num_Contrato)");
    EXPECT_EQ(esquema.llavesForaneas.first(),
              u"ALTER TABLE P_Actividad_Campo_Adic ADD CONSTRAINT P_Actividad_Campo_Adic_Fk00 FOREIGN KEY "
              u"(Cod_Actividad) REFERENCES P_Actividad (Cod_Actividad)");
    // Statement 9 adds three constraints.
    EXPECT_EQ(esquema.llavesForaneas[8],
              u"ALTER TABLE P_Intervencion_Actividad_Cups ADD CONSTRAINT P_Intervencion_Actividad_Cups_Fk00 FOREIGN KEY "
              u"(Cod_Intervencion, Tipo_Accion) REFERENCES P_Intervencion (Cod_Intervencion, Tipo_Accion), CONSTRAINT "
              u"P_Intervencion_Actividad_Cups_Fk01 FOREIGN KEY (Cod_Actividad) REFERENCES P_Actividad (Cod_Actividad), "
              u"CONSTRAINT P_Intervencion_Actividad_Cups_Fk02 FOREIGN KEY (Cod_Cups) REFERENCES Cups (Cod_Cups)");
    EXPECT_EQ(esquema.llavesForaneas.last(),
              u"ALTER TABLE P_Parametro_Comparacion ADD CONSTRAINT P_Parametro_Comparacion_Fk00 FOREIGN KEY "
              u"(Cod_Tipo_Eas) REFERENCES Tipo_Eas (Cod_Tipo_Eas), CONSTRAINT P_Parametro_Comparacion_Fk01 FOREIGN "
              u"KEY (Cod_Ficha) REFERENCES P_Indicador_Matriz (Cod_Ficha)");
}

// The family's SQL Server schema holds the same tables, keys and foreign
// keys, with SQL Server's names for the Access types.
TEST(EsquemaParametros, IgualAlDeLaFamilia)
{
    QFile archivo(QStringLiteral(":/esquema/tervion.sql"));
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    // SentenciasDeGuion splits the script into statements, and the anchored pattern keeps only
    // those that create or alter a table whose name starts with P_.
    const QStringList familia =
        SentenciasDeGuion(QString::fromUtf8(archivo.readAll()))
            .filter(QRegularExpression(QStringLiteral("^(CREATE|ALTER) TABLE P_")));

    const SentenciasEsquema esquema = SentenciasEsquemaParametros();
    // QRegularExpression matches case-sensitively by default, so both the DateTime and the
    // Datetime spellings need their own entry to become datetime.
    const std::pair<const char *, const char *> tipos[] = {
        {"Short", "smallint"}, {"Double", "float"}, {"Single", "real"}, {"DateTime", "datetime"},
        {"Datetime", "datetime"}, {"Int", "int"}};
    QStringList esperadas;
    // Each statement is taken by value so it can be rewritten without touching the schema lists;
    // the concatenation keeps the order tables, primary keys, foreign keys.
    for (QString sentencia : esquema.tablas + esquema.llavesPrimarias + esquema.llavesForaneas) {
        for (const auto &[access, sqlServer] : tipos)
            sentencia.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(access))),
                              QString::fromLatin1(sqlServer));
        esperadas << sentencia;
    }
    // The counts must match before the loop, so that index i pairs the corresponding statements;
    // toStdString makes gtest print readable text when they differ.
    ASSERT_EQ(familia.size(), esperadas.size());
    for (qsizetype i = 0; i < esperadas.size(); ++i)
        EXPECT_EQ(familia[i].toStdString(), esperadas[i].toStdString());
}

} // namespace
