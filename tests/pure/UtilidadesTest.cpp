/*
 * Tests the password helpers, error question and Access rewriting of clsUtilidades, along with the
 * free functions ResumenDeError and AdaptaSQL. The error tests build clsUtilidades over a
 * PantallaGrabadora and an InformeEjecucion. The screen records each question with its number,
 * description and summary, and the run's record supplies the task and line that the summary names.
 * The password tests cover three stored forms that ClaveCorresponde must recognise:
 * EncriptaClave's salted derivation, a plain SHA-256 digest and CodificaClave's encoding.
 */
#include "comun/Contexto.h"
#include "comun/ResumenDeError.h"
#include "db/Error.h"
#include "comun/Utilidades.h"
#include "support/PantallaGrabadora.h"

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// CodificaClave gives two characters per input character. "ABC" gives six, the five-character
// "ñandú" gives 10, and an empty text gives an empty result. A non-empty key changes the output.
TEST(CodificaClave, DosCaracteresPorCaracterYLaClaveCuenta)
{
    EXPECT_EQ(clsUtilidades::CodificaClave(QStringLiteral("ABC"), QString()), u"1B232B");
    EXPECT_EQ(clsUtilidades::CodificaClave(QStringLiteral("ñandú"), QString()).size(), 10);
    EXPECT_EQ(clsUtilidades::CodificaClave(QString(), QString()), u"");
    EXPECT_NE(clsUtilidades::CodificaClave(QStringLiteral("ABC"), QStringLiteral("k")),
              clsUtilidades::CodificaClave(QStringLiteral("ABC"), QString()));
    // The same character at another position codes differently.
    const QString aa = clsUtilidades::CodificaClave(QStringLiteral("AA"), QString());
    // Both halves of "AA" encode the same letter, yet they must differ, so each character's code
    // depends on its position.
    EXPECT_NE(aa.left(2), aa.mid(2));
}

// EncriptaClave salts each derivation. Its output has a fixed length that fits the 64-character
// password column.
TEST(EncriptaClave, DerivacionConSalPropiaQueCabeEnLaColumna)
{
    const QString una = clsUtilidades::EncriptaClave(QStringLiteral("abc"), true);
    const QString otra = clsUtilidades::EncriptaClave(QStringLiteral("abc"), true);
    // Tag, 22 characters of salt, 32 of key: within Passw_Usuario's 64.
    EXPECT_TRUE(una.startsWith(u"$k1$")) << una.toStdString();
    // 59 = 4 for "$k1$" + 22 of salt + 1 for the separating "$" + 32 of key.
    EXPECT_EQ(una.size(), 59);
    // The leading "$" makes an empty first part, so the parts are "", "k1", the salt and the key.
    EXPECT_EQ(una.split(u'$').size(), 4);
    // Each stored password has its own salt, so equal passwords differ.
    EXPECT_NE(una.section(u'$', 2, 2), otra.section(u'$', 2, 2));
    // Both texts match "abc" although their salts differ.
    EXPECT_TRUE(clsUtilidades::ClaveCorresponde(QStringLiteral("abc"), una));
    // When EncriptaClave is called with false, the typed text is matched without regard to case:
    // "ABC" below matches a derivation of "abc".
    EXPECT_TRUE(clsUtilidades::ClaveCorresponde(QStringLiteral("abc"), otra));
    // Without case distinction the capitals are what is derived.
    EXPECT_TRUE(clsUtilidades::ClaveCorresponde(QStringLiteral("ABC"),
                                                clsUtilidades::EncriptaClave(QStringLiteral("abc"), false)));
}

// The stored texts a Usuario table may hold: this version's derivation, the
// unsalted SHA-256 digest of earlier versions and CodificaClave's encoding.
TEST(ClaveCorresponde, CadaCodificacionGuardada)
{
    // derivada is the text a user row would hold for "Clave1" under case distinction.
    const QString derivada = clsUtilidades::EncriptaClave(QStringLiteral("Clave1"), true);
    QString alterada = derivada;
    // Changes the second-to-last character, which lies in the key part, between 'A' and 'B'. The
    // stored text stays well formed but must no longer match.
    alterada[alterada.size() - 2] = alterada[alterada.size() - 2] == u'A' ? u'B' : u'A';
    // An unsalted digest stored in uppercase hex. The cases expect "abc" to match it and "ABC" not
    // to.
    const QString sha256 = QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    // An encoding of "ABC", which the cases show is matched even with spaces around the typed
    // text.
    const QString codificada = clsUtilidades::CodificaClave(QStringLiteral("ABC"), QString());
    // Each case pairs what is typed, what is stored and whether they must match. A cut-off
    // derivation, a wrong letter case and an empty stored text must all fail, the last even when
    // the typed text is empty or a space.
    const struct {
        const char *tecleada;
        QString guardada;
        bool corresponde;
    } casos[] = {
        {"Clave1", derivada, true},
        {"clave1", derivada, false},
        {"Clave2", derivada, false},
        {"Clave1", alterada, false},
        {"Clave1", derivada.left(30), false},
        {"abc", sha256, true},
        {"ABC", sha256, false},
        {"ABC", codificada, true},
        {" ABC ", codificada, true},
        {"ABD", codificada, false},
        {"", QString(), false},
        {" ", QString(), false},
    };
    // The failure message shows both the typed and the stored text.
    for (const auto &caso : casos)
        EXPECT_EQ(clsUtilidades::ClaveCorresponde(QString::fromUtf8(caso.tecleada), caso.guardada), caso.corresponde)
            << "«" << caso.tecleada << "» con " << caso.guardada.toStdString();
}

// ManejaError asks the screen and returns its answer. That answer is respuestaError, which is
// false by default and set to true before the second call.
TEST(ManejaError, PreguntaConNumeroYDescripcionYDevuelveLaRespuesta)
{
    PantallaGrabadora pantalla;
    InformeEjecucion informe;
    clsUtilidades utilidades(pantalla, informe);
    // numero::ViolacionIntegridad reaches the screen as -2147217873.
    EXPECT_FALSE(utilidades.ManejaError(numero::ViolacionIntegridad, QStringLiteral("llave duplicada")));
    pantalla.respuestaError = true;
    EXPECT_TRUE(utilidades.ManejaError(53, QStringLiteral("Archivo no encontrado")));
    // Exactly one question per ManejaError call.
    ASSERT_EQ(pantalla.preguntas.size(), 2);
    EXPECT_EQ(pantalla.preguntas[0].numero, -2147217873);
    EXPECT_EQ(pantalla.preguntas[0].descripcion, u"llave duplicada");
    EXPECT_EQ(pantalla.preguntas[1].numero, 53);
}

// The question's first line names where the error happened, as the run's
// record knows it: the task, and the file and line while a loader reads one.
TEST(ManejaError, ElResumenNombraLaTareaYLaLinea)
{
    // The summary takes the task's display name, "Seguridad / Procesos", not its key, and the file
    // and line set by enLinea. It then names the table and column from the SQLite unique error.
    PantallaGrabadora pantalla;
    InformeEjecucion informe;
    clsUtilidades utilidades(pantalla, informe);
    informe.iniciaTarea(QStringLiteral("Procesos"), QStringLiteral("Seguridad / Procesos"));
    informe.enLinea(QStringLiteral("Procesos.txt"), 3);
    utilidades.ManejaError(numero::ViolacionIntegridad, QStringLiteral("[SQLite]UNIQUE constraint failed: "
                                                                        "PROCESOS.Cod_Proceso (19)"));
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].resumen, u"En la tarea «Seguridad / Procesos», línea 3 de «Procesos.txt»: la "
                                             u"tabla PROCESOS rechazó una clave repetida (columna Cod_Proceso).");
}

// What the engines' texts and the numbers say, in plain words.
TEST(ResumenDeError, QueRechazoYEnQueTabla)
{
    // Each case is an error number, an engine's text and the summary expected. A CHECK named
    // kelvora_ancho_ means a value too long and kelvora_rango_ means a number out of range, with
    // the column taken from the rest of the name. PostgreSQL's "Key (cod_proceso)=(01)" detail
    // adds the column and value. A loader's "(clave 1)" prefix supplies the value '1'. An empty
    // file description gets a general message, and an unknown number such as 3704 gets the generic
    // one.
    const struct {
        qint32 numero;
        const char *descripcion;
        const char *resumen;
    } casos[] = {
        {numero::ViolacionIntegridad,
         "ERROR: duplicate key value violates unique constraint \"procesos_pkey\";\nError while executing the query",
         "La tabla procesos rechazó una clave repetida."},
        {numero::FueraDeRango, "[SQLite]CHECK constraint failed: kelvora_ancho_Descripcion (275)",
         "La base de datos rechazó un valor demasiado largo para su columna (columna Descripcion)."},
        {numero::FueraDeRango, "ERROR: value too long for type character varying(10)",
         "La base de datos rechazó un valor demasiado largo para su columna."},
        {numero::ConversionFallida, "ERROR: invalid input syntax for type integer: \"x1\"",
         "La base de datos rechazó un valor que no es un número (valor 'x1')."},
        {numero::ViolacionIntegridad,
         "ERROR: insert or update on table \"cupsgrupo\" violates foreign key constraint \"fk_capitulo\"",
         "La tabla cupsgrupo rechazó una referencia a un registro que no existe."},
        {numero::TiempoAgotado, "[SQLite]database is locked (5)",
         "La base de datos está bloqueada por otro programa."},
        {numero::ArchivoNoEncontrado, "No se encontró el archivo /datos/Archivos/Tabla CUPS.txt",
         "No se encontró el archivo /datos/Archivos/Tabla CUPS.txt."},
        {numero::ArchivoNoEncontrado, "", "No se encontró o no se pudo abrir el archivo de datos."},
        {numero::ConversionFallida, "No se pudo convertir el valor '31/02/1980' a fecha en la columna Nacimiento_Usuario",
         "La base de datos rechazó un valor que no es del tipo de su columna (columna Nacimiento_Usuario, valor "
         "'31/02/1980')."},
        {numero::ConversionFallida, "ERROR: invalid input syntax for type date: \"31/02/1980\"",
         "La base de datos rechazó una fecha no válida (valor '31/02/1980')."},
        {numero::ViolacionIntegridad,
         "La tabla PROCESOS no aceptó la línea 1 de \"Procesos.txt\" (clave 1):\n[SQLite]UNIQUE constraint failed: "
         "PROCESOS.Cod_Proceso (19)",
         "La tabla PROCESOS rechazó una clave repetida (columna Cod_Proceso, valor '1')."},
        {numero::ViolacionIntegridad, "[SQLite]NOT NULL constraint failed: Cups.Descripcion (19)",
         "La tabla Cups rechazó un valor vacío en una columna obligatoria (columna Descripcion)."},
        {numero::ViolacionIntegridad,
         "ERROR: duplicate key value violates unique constraint \"procesos_pkey\";\nKey (cod_proceso)=(01) already "
         "exists.",
         "La tabla procesos rechazó una clave repetida (columna cod_proceso, valor '01')."},
        {numero::FueraDeRango, "[SQLite]CHECK constraint failed: kelvora_rango_Nivel (275)",
         "La base de datos rechazó un número fuera del rango de su columna (columna Nivel)."},
        {3704, "La operación no se permite si el objeto está cerrado",
         "Se produjo un error que este programa no sabe explicar."},
    };
    // The third argument is passed empty, so each summary rests on the number and description
    // alone.
    for (const auto &caso : casos)
        EXPECT_EQ(ResumenDeError(caso.numero, QString::fromUtf8(caso.descripcion), {}), QString::fromUtf8(caso.resumen))
            << caso.descripcion;
}

// AdaptaSQL returns the text unchanged unless ctx.blnEsAccess is set. With it set, the text loses
// "dbo." and getdate() becomes Now().
TEST(AdaptaSQL, SoloTraduceEnAccess)
{
    PantallaGrabadora pantalla;
    Contexto ctx(pantalla);
    const QString sql = QStringLiteral("SELECT * FROM dbo.Cups WHERE Fecha < getdate()");
    EXPECT_EQ(AdaptaSQL(ctx, sql), sql);
    ctx.blnEsAccess = true;
    EXPECT_EQ(AdaptaSQL(ctx, sql), u"SELECT * FROM Cups WHERE Fecha < Now()");
}

// A statement in SQL Server dialect and the exact Access text expected from TraduceSQL.
struct CasoTraduccion {
    const char16_t *sqlServer;
    const char16_t *access;
};

// Style-103 dates are day first and become #month/day/year# literals, so '25/12/2020' becomes
// #12/25/2020# and an empty date becomes #01/01/1900#. A converted column becomes DateSerial over
// Mid at positions 7, 4 and 1. A + that joins a string literal becomes &, while A + 1 keeps +.
// Text inside quotes is left alone.
const CasoTraduccion kTraducciones[] = {
    {u"SELECT COD_SECCION FROM Cups_SECCION WHERE COD_SECCION = '01'",
     u"SELECT COD_SECCION FROM Cups_SECCION WHERE COD_SECCION = '01'"},
    {u"INSERT INTO [dbo].[Cups] VALUES ('A', getdate())", u"INSERT INTO [Cups] VALUES ('A', Now())"},
    {u"UPDATE T SET Nombre = Substring(Nombre, 1, 30) WHERE Codigo = 'dbo.x'",
     u"UPDATE T SET Nombre = Mid(Nombre, 1, 30) WHERE Codigo = 'dbo.x'"},
    {u"INSERT INTO P VALUES (convert(datetime, '25/12/2020', 103), Convert(datetime, '', 103))",
     u"INSERT INTO P VALUES (#12/25/2020#, #01/01/1900#)"},
    {u"INSERT INTO P VALUES (CONVERT(Datetime, '05/01/2021 14:30', 103))",
     u"INSERT INTO P VALUES (#01/05/2021 14:30:00#)"},
    {u"UPDATE P SET F = CONVERT(datetime, Texto, 103)",
     u"UPDATE P SET F = DateSerial(Mid(Texto,7,4), Mid(Texto,4,2), Mid(Texto,1,2))"},
    {u"SELECT * FROM I WHERE IsNumeric(Telefono) = 1", u"SELECT * FROM I WHERE IsNumeric(Telefono) <> 0"},
    {u"UPDATE I SET Cod = '05' + Substring(Cod, 3, 10)", u"UPDATE I SET Cod = '05' & Mid(Cod, 3, 10)"},
    {u"SELECT A + 1 FROM T", u"SELECT A + 1 FROM T"},
    {u"DELETE C FROM Portafolio_Servicio_CUPS AS C INNER JOIN Cups AS K ON C.Cod = K.Cod",
     u"DELETE C.* FROM Portafolio_Servicio_CUPS AS C INNER JOIN Cups AS K ON C.Cod = K.Cod"},
    {u"DELETE FROM Cups WHERE Tipo_Cups = '1'", u"DELETE FROM Cups WHERE Tipo_Cups = '1'"},
    {u"SELECT 'getdate() + dbo.x' FROM T", u"SELECT 'getdate() + dbo.x' FROM T"},
};

// Every case in kTraducciones must come out of the member TraduceSQL exactly.
TEST(TraduceSQL, DialectoDeAccess)
{
    PantallaGrabadora pantalla;
    InformeEjecucion informe;
    clsUtilidades utilidades(pantalla, informe);
    for (const CasoTraduccion &caso : kTraducciones)
        EXPECT_EQ(utilidades.TraduceSQL(QString::fromUtf16(caso.sqlServer)),
                  QString::fromUtf16(caso.access));
}

} // namespace
