#include "engine/EnFamilia.h"
#include "loaders/CargaListas.h"
#include "loaders/maquinaria/Miembro.h"
#include "updates/Despachador.h"

#include <QDir>
#include <QFile>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {


// The code-list loaders on the family database (seed rows included), with
// data files in Windows-1252 and CR LF written by each test.
class CargaListasEnMotor : public EnFamilia {
protected:

    void reiniciaPantalla()
    {
        pantalla.preguntas.clear();
        pantalla.mensajes.clear();
        pantalla.respuestaError = false;
    }
};

// Each member on a table that already holds rows: replace leaves exactly the
// file's rows, upsert updates, insert-if-missing keeps the existing row,
// insert-only adds; values trimmed, in capitals where the member says so;
// the bar full at the end of a file shorter than the constant.
TEST_P(CargaListasEnMotor, CadaEstiloReconciliaElArchivoConLaTabla)
{
    struct Caso {
        Miembro carga;
        const char *archivo;
        QStringList antes;
        const char *contenido;
        const char *consulta;
        QStringList filas;
        float constante;
    } const casos[] = {
        {kTiposDocumento, "TipoDocumento.txt",
         {u"INSERT INTO Tipo_DOCUMENTO VALUES ('XX', 'VIEJO')"_qs, u"INSERT INTO Tipo_DOCUMENTO VALUES ('CC', 'ANTES')"_qs},
         " cc , cédula de ciudadanía \nti,Tarjeta de identidad,sobra\n",
         "SELECT * FROM Tipo_DOCUMENTO ORDER BY 1",
         {u"CC|CÉDULA DE CIUDADANÍA"_qs, u"TI|TARJETA DE IDENTIDAD"_qs}, 9},
        {kGruposDxRips, "TiposGruposDxRips.txt", {u"INSERT INTO Tipo_GRUPODXRIPS VALUES ('99', 'VIEJO', 'X')"_qs},
         "01, tumores ,neoplasias\n02,Causas externas,lesiones,y más\n", "SELECT * FROM Tipo_GRUPODXRIPS ORDER BY 1",
         {u"01|TUMORES|NEOPLASIAS"_qs, u"02|CAUSAS EXTERNAS|LESIONES"_qs}, 13},
        {kTiposDxRips, "TiposDxRips.txt", {u"INSERT INTO Tipo_DXRIPS VALUES ('9', 'VIEJO')"_qs},
         "1,Impresión diagnóstica\n2, confirmado nuevo\n", "SELECT * FROM Tipo_DXRIPS ORDER BY 1",
         {u"1|IMPRESIÓN DIAGNÓSTICA"_qs, u"2|CONFIRMADO NUEVO"_qs}, 230},
        {kTiposEas, "TipoEas.txt", {}, "2, régimen subsidiado \n7,Especial\n",
         "SELECT * FROM Tipo_EAS ORDER BY 1",
         {u"1|CONTRIBUTIVO"_qs, u"2|RÉGIMEN SUBSIDIADO"_qs, u"3|CAJA DE COMPENSACIÓN"_qs, u"7|ESPECIAL"_qs}, 12},
        {kAdministradoras, "Eas.txt",
         {u"INSERT INTO ADMINISTRADORAS_SALUD VALUES ('EPS001', 'VIEJA', '1', 1)"_qs},
         "eps001,Nueva EPS,800,2\nccf002, Comfama ,890,3\n",
         "SELECT COD_EAS, NOMBRE_EAS, NIT_EAS, TIPO_EAS FROM ADMINISTRADORAS_SALUD ORDER BY 1",
         {u"CCF002|COMFAMA|890|3"_qs, u"EPS001|NUEVA EPS|800|2"_qs}, 484},
        // Every type below 99 loses its mark; a type already present keeps
        // its columns, a new one takes its line.
        {CargaTiposRecurso, "TipoRecurso.txt",
         {u"INSERT INTO Tipo_Recurso VALUES (5, 'VIEJO', 'D', 'U', '01', '01', '01', '001', 'S')"_qs,
          u"INSERT INTO Tipo_Recurso VALUES (98, 'B', 'D', 'U', '01', '01', '01', '002', 'S')"_qs,
          u"INSERT INTO Tipo_Recurso VALUES (99, 'C', 'D', 'U', '01', '01', '01', '003', 'S')"_qs,
          u"INSERT INTO Tipo_Recurso VALUES (150, 'D', 'D', 'U', '01', '01', '01', '004', 'S')"_qs},
         "5,Nuevo,Otra,Pesos,02,02,02,009,S\n7, Fondo de solidaridad ,Cofinanciación,pesos,01,02,03,005,s\n",
         "SELECT * FROM Tipo_Recurso ORDER BY 1",
         {u"5|VIEJO|D|U|01|01|01|001|N"_qs, u"7|FONDO DE SOLIDARIDAD|COFINANCIACIÓN|PESOS|01|02|03|005|S"_qs,
          u"98|B|D|U|01|01|01|002|N"_qs, u"99|C|D|U|01|01|01|003|S"_qs, u"150|D|D|U|01|01|01|004|S"_qs},
         42},
        // Proper-name capitals: short joining words small, "san" and a long
        // word after "(" capitalised.
        {kCategorias, "Categoria.txt", {u"INSERT INTO CATEGORIA VALUES (1, 'Uno', 'Otra')"_qs},
         " 3 , SAN JOSE DE LA MONTAÑA (NORTE) , centro (sur) y del valle\n4,san andrés,la (CAPITAL)\n",
         "SELECT * FROM CATEGORIA ORDER BY 1",
         {u"1|Uno|Otra"_qs, u"3|San Jose de la Montaña (Norte)|Centro (sur) y del Valle"_qs,
          u"4|San Andrés|la (Capital)"_qs},
         7},
        {kPerfilesAcceso, "PerfilAcceso.txt", {u"INSERT INTO Perfil_ACCESO VALUES (1, 1, 3)"_qs},
         "1, 2 ,3\n2,1,1\n", "SELECT * FROM Perfil_ACCESO ORDER BY 1, 2", {u"1|1|3"_qs, u"1|2|3"_qs, u"2|1|1"_qs},
         156},
        {kProcesos, "Procesos.txt", {u"INSERT INTO PROCESOS VALUES (1, 'Uno', 'Otro')"_qs},
         "2, Afiliación ,Novedades de AFILIADOS\n", "SELECT * FROM PROCESOS ORDER BY 1",
         {u"1|Uno|Otro"_qs, u"2|Afiliación|Novedades de AFILIADOS"_qs}, 42},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.archivo);
        reiniciaPantalla();
        ejecuta(caso.antes);
        const QString contenido = QString::fromUtf8(caso.contenido);
        archivo(QString::fromUtf8(caso.archivo), contenido);
        caso.carga.corre(ctx);
        EXPECT_EQ(filas(QString::fromUtf8(caso.consulta)), caso.filas);
        EXPECT_TRUE(pantalla.preguntas.isEmpty());
        EXPECT_EQ(pantalla.maximo(), caso.constante);
        EXPECT_EQ(pantalla.valor(), caso.constante);
        EXPECT_EQ(pantalla.registros(), QString::number(contenido.count(u'\n')));
    }
}

// Without a test, a key the table already holds is refused by the engine:
// ManejaError names the table and the key, and a no stops the load at once.
TEST_P(CargaListasEnMotor, SoloInsertaRechazaUnaClaveRepetida)
{
    struct Caso {
        Miembro carga;
        const char *archivo;
        const char *contenido;
        const char *consulta;
        const char *tabla;
        const char *clave;
    } const casos[] = {
        {kCategorias, "Categoria.txt", "3,Norte,Sur\n4,Este,Oeste\n", "SELECT * FROM CATEGORIA", "CATEGORIA", "3"},
        {kPerfilesAcceso, "PerfilAcceso.txt", "1,2,3\n1,3,3\n", "SELECT * FROM Perfil_ACCESO", "Perfil_ACCESO",
         "1, 2"},
        {kProcesos, "Procesos.txt", "5,Afiliación,Novedades\n6,Auditoría,Cuentas\n", "SELECT * FROM PROCESOS",
         "PROCESOS", "5"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.archivo);
        reiniciaPantalla();
        archivo(QString::fromUtf8(caso.archivo), QString::fromUtf8(caso.contenido));
        caso.carga.corre(ctx);
        ASSERT_TRUE(pantalla.preguntas.isEmpty());
        const QStringList cargadas = filas(QString::fromUtf8(caso.consulta));
        EXPECT_EQ(cargadas.size(), 2);

        caso.carga.corre(ctx);
        ASSERT_EQ(pantalla.preguntas.size(), 1);
        EXPECT_EQ(pantalla.preguntas[0].numero, numero::ViolacionIntegridad);
        const QString descripcion = pantalla.preguntas[0].descripcion;
        EXPECT_TRUE(descripcion.contains(QStringLiteral("La tabla %1 ").arg(QString::fromUtf8(caso.tabla))))
            << descripcion.toStdString();
        EXPECT_TRUE(descripcion.contains(QStringLiteral("(clave %1)").arg(QString::fromUtf8(caso.clave))))
            << descripcion.toStdString();
        EXPECT_EQ(pantalla.valor(), 0) << "no line counted";
        EXPECT_EQ(filas(QString::fromUtf8(caso.consulta)), cargadas);
    }
}

// A replaced table keeps its old rows when the file is missing or a line
// stops the load: nothing is emptied before the whole file has loaded.
TEST_P(CargaListasEnMotor, ReemplazoSinArchivoOInterrumpidoConservaLasFilas)
{
    struct Caso {
        Miembro carga;
        const char *archivo;
        const char *antes;
        const char *consulta;
        const char *buena; // a line that loads
        const char *viejas;
    } const casos[] = {
        {kTiposDocumento, "TipoDocumento.txt", "INSERT INTO Tipo_DOCUMENTO VALUES ('XX', 'VIEJO')",
         "SELECT * FROM Tipo_DOCUMENTO", "CC,Cédula", "XX|VIEJO"},
        {kGruposDxRips, "TiposGruposDxRips.txt", "INSERT INTO Tipo_GRUPODXRIPS VALUES ('99', 'VIEJO', 'X')",
         "SELECT * FROM Tipo_GRUPODXRIPS", "01,Tumores,Neoplasias", "99|VIEJO|X"},
        {kTiposDxRips, "TiposDxRips.txt", "INSERT INTO Tipo_DXRIPS VALUES ('9', 'VIEJO')",
         "SELECT * FROM Tipo_DXRIPS", "1,Impresión", "9|VIEJO"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.archivo);
        const QString nombre = QString::fromUtf8(caso.archivo);
        const QString consulta = QString::fromUtf8(caso.consulta);
        ejecuta({QString::fromUtf8(caso.antes)});

        reiniciaPantalla();
        QFile::remove(carpeta.ruta(QStringLiteral("Archivos/") + nombre));
        caso.carga.corre(ctx);
        ASSERT_EQ(pantalla.preguntas.size(), 1);
        EXPECT_EQ(pantalla.preguntas[0].numero, numero::ArchivoNoEncontrado);
        EXPECT_EQ(filas(consulta), QStringList{QString::fromUtf8(caso.viejas)});

        // The second line has no separator: its fields cannot be read.
        reiniciaPantalla();
        archivo(nombre, QString::fromUtf8(caso.buena) + u"\nsinseparador\n"_qs);
        caso.carga.corre(ctx);
        ASSERT_EQ(pantalla.preguntas.size(), 1);
        EXPECT_EQ(pantalla.preguntas[0].numero, numero::ArgumentoInvalido);
        EXPECT_EQ(filas(consulta), QStringList{QString::fromUtf8(caso.viejas)});
    }
}

// The update cuts the name to 30 characters, the insert writes it whole. The
// code goes into the test as a number: a code that is not one leaves the
// test without a result, and ManejaError hears of it.
TEST_P(CargaListasEnMotor, TiposEasCortanElNombreSoloAlActualizar)
{
    const QString nombre = QStringLiteral("Empresa solidaria de salud del mu"); // 33
    const QString largo = nombre + QStringLiteral("ñi");                        // 35
    archivo(QStringLiteral("TipoEas.txt"), QStringLiteral("1,%1\n8,%1\n").arg(largo));
    Miembro(kTiposEas).corre(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    const QString mayusculas = largo.toUpper();
    EXPECT_EQ(filas(QStringLiteral("SELECT * FROM Tipo_EAS WHERE Cod_Tipo_EAS IN (1, 8) ORDER BY 1")),
              QStringList({u"1|"_qs + mayusculas.left(30), u"8|"_qs + mayusculas}));

    archivo(QStringLiteral("TipoEas.txt"), QStringLiteral("X1,Otro\n9,Nueve\n"));
    Miembro(kTiposEas).corre(ctx);
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, 91);
    EXPECT_TRUE(filas(QStringLiteral("SELECT * FROM Tipo_EAS WHERE Cod_Tipo_EAS = 9")).isEmpty());
}

// An administrator already present keeps the person in charge and the
// address; a new one gets both empty; a name is cut to 40 characters.
TEST_P(CargaListasEnMotor, AdministradorasConservanEncargadoYDireccion)
{
    archivo(QStringLiteral("Eas.txt"), QStringLiteral("EPS001,Uno,1,1\n"));
    Miembro(kAdministradoras).corre(ctx);
    ejecuta({u"UPDATE ADMINISTRADORAS_SALUD SET Encargado_Eas = 'ANA', Direccion = 'CALLE 1' WHERE COD_EAS = 'EPS001'"_qs});
    const QString largo = QStringLiteral("Entidad promotora de salud del régimen común"); // 44, 45 in the file
    archivo(QStringLiteral("Eas.txt"), QStringLiteral("EPS001,%1s,2,2\nEPS009,%1s,9,1\n").arg(largo));
    Miembro(kAdministradoras).corre(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    const QString cortado = largo.toUpper().left(40);
    EXPECT_EQ(filas(QStringLiteral("SELECT COD_EAS, NOMBRE_EAS, NIT_EAS, Encargado_Eas, Direccion FROM "
                                   "ADMINISTRADORAS_SALUD ORDER BY 1")),
              QStringList({QStringLiteral("EPS001|%1|2|ANA|CALLE 1").arg(cortado),
                           QStringLiteral("EPS009|%1|9||").arg(cortado)}));
}

// A number written with decimals into an integer column is cut toward zero,
// as SQL Server converts the number in the statement; a code that goes in as
// text must be a whole number, as SQL Server converts a text.
TEST_P(CargaListasEnMotor, DecimalesHaciaColumnasEnteras)
{
    archivo(QStringLiteral("Eas.txt"), QStringLiteral("EPS001,Uno,1,2.9\n"));
    Miembro(kAdministradoras).corre(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(QStringLiteral("SELECT TIPO_EAS FROM ADMINISTRADORAS_SALUD")), QStringList{u"2"_qs});
    archivo(QStringLiteral("Eas.txt"), QStringLiteral("EPS001,Uno,1,-1.5\n"));
    Miembro(kAdministradoras).corre(ctx);
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
    EXPECT_EQ(filas(QStringLiteral("SELECT TIPO_EAS FROM ADMINISTRADORAS_SALUD")), QStringList{u"-1"_qs});

    archivo(QStringLiteral("TipoEas.txt"), QStringLiteral("120.7,Nuevo\n"));
    Miembro(kTiposEas).corre(ctx);
    ASSERT_EQ(pantalla.preguntas.size(), 1);
    EXPECT_EQ(pantalla.preguntas[0].numero, numero::ConversionFallida);
    EXPECT_TRUE(filas(QStringLiteral("SELECT * FROM Tipo_EAS WHERE Cod_Tipo_EAS = 120")).isEmpty());
}

// The administrators' one difference: after a yes of ManejaError the error is
// shown and the load goes on with the next line. A no still stops it, and a
// tolerated number still passes silently.
TEST_P(CargaListasEnMotor, AdministradorasTrasUnSiMuestranElErrorYSiguen)
{
    archivo(QStringLiteral("Eas.txt"), QStringLiteral("EPS001,Uno,1,1\n"
                                                      "EPS002,Dos,1234567890123456,1\n" // NIT too long
                                                      "EPS003,Tres,3,abc\n"             // not a number: skipped
                                                      "EPS004,Cuatro,4,1\n"));
    struct Caso {
        bool respuesta;
        QStringList filas;
        qsizetype mensajes;
        const char *registros;
    } const casos[] = {
        {true, {u"EPS001"_qs, u"EPS004"_qs}, 1, "4"},
        {false, {u"EPS001"_qs}, 0, "1"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.respuesta ? "sí" : "no");
        reiniciaPantalla();
        ejecuta({u"DELETE FROM ADMINISTRADORAS_SALUD"_qs});
        pantalla.respuestaError = caso.respuesta;
        Miembro(kAdministradoras).corre(ctx); // a yes that ended the program would throw here
        ASSERT_EQ(pantalla.preguntas.size(), 1);
        EXPECT_EQ(pantalla.preguntas[0].numero, numero::FueraDeRango);
        ASSERT_EQ(pantalla.mensajes.size(), caso.mensajes);
        if (caso.mensajes) {
            EXPECT_EQ(pantalla.mensajes[0].texto, u"Error: "_qs + pantalla.preguntas[0].descripcion);
        }
        EXPECT_EQ(filas(QStringLiteral("SELECT COD_EAS FROM ADMINISTRADORAS_SALUD ORDER BY 1")), caso.filas);
        EXPECT_EQ(pantalla.registros(), QString::fromUtf8(caso.registros));
    }
}

// Each diagnosis key of the dispatcher loads the table of the other key's
// name.
TEST_P(CargaListasEnMotor, ElDespachadorCruzaLasClavesDeDiagnostico)
{
    archivo(QStringLiteral("TiposDxRips.txt"), QStringLiteral("1,Impresión diagnóstica\n"));
    archivo(QStringLiteral("TiposGruposDxRips.txt"), QStringLiteral("01,Tumores,Neoplasias\n"));
    EjecutaActualizacion(ctx, QStringLiteral("TipoGrupoDxRips"));
    EXPECT_EQ(filas(QStringLiteral("SELECT * FROM Tipo_DXRIPS")), QStringList{u"1|IMPRESIÓN DIAGNÓSTICA"_qs});
    EXPECT_TRUE(filas(QStringLiteral("SELECT * FROM Tipo_GRUPODXRIPS")).isEmpty());
    EjecutaActualizacion(ctx, QStringLiteral("TipoDxRips"));
    EXPECT_EQ(filas(QStringLiteral("SELECT * FROM Tipo_GRUPODXRIPS")), QStringList{u"01|TUMORES|NEOPLASIAS"_qs});
    EXPECT_TRUE(pantalla.preguntas.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Motores, CargaListasEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
