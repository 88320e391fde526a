#include "engine/EnFamilia.h"
#include "loaders/CargaMedicamentos.h"
#include "loaders/CargaPersonas.h"
#include "loaders/maquinaria/Miembro.h"

#include <QDir>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

// Rows read back, their columns joined with "|".
using Filas = std::vector<std::string>;

// The medicine, user, professional and population loaders on the family
// database, with data files in Windows-1252 and CR LF written by each test.
class CargaPersonasEnMotor : public EnFamilia {
protected:
    void SetUp() override
    {
        EnFamilia::SetUp();
        ctx.strCodCiudad = QStringLiteral("05001");
    }

    Filas filas(const QString &sql, const QVariantList &valores = {})
    {
        Filas leidas;
        for (Resultado r = cnn.prepara(sql).consulta(valores); !r.eof(); r.mueveSiguiente()) {
            QStringList fila;
            for (int i = 0; i < r.numeroCampos(); ++i)
                fila << r.campo(i).toString();
            leidas.push_back(fila.join(u'|').toStdString());
        }
        return leidas;
    }

    QList<qint32> preguntas() const
    {
        QList<qint32> numeros;
        for (const auto &p : pantalla.preguntas)
            numeros << p.numero;
        return numeros;
    }

    Filas profesionales()
    {
        return filas(u"SELECT MATRICULA, Nombres FROM Profesional_Salud ORDER BY MATRICULA"_qs);
    }
};

// ------------------------------------------------------------ medicines

const QString kArchivoMedicamentos = QStringLiteral("Tabla Medicamento.txt");

TEST_P(CargaPersonasEnMotor, MedicamentosReemplazanLaTablaYLlevanElCodigoNuevo)
{
    ejecuta({"INSERT INTO MEDICAMENTO (COD_MEDICAMENTO, NOMBRE, MEDIDA) VALUES ('M900', 'RETIRADO', 'CAJA')",
             "INSERT INTO Rips_Medicamentos (COD_IPS, NUM_FACTURA, COD_MEDICAMENTO) VALUES ('050010000101', 'F1', 'A1')",
             "INSERT INTO Rips_Medicamentos (COD_IPS, NUM_FACTURA, COD_MEDICAMENTO) VALUES ('050010000101', 'F2', 'A1')",
             "INSERT INTO Rips_Medicamentos (COD_IPS, NUM_FACTURA, COD_MEDICAMENTO) VALUES ('050010000101', 'F3', 'A2')"});
    const QString unidad = QStringLiteral("Caja por 10 tabletas, recubiertas; envase de vidrio ámbar xx");
    ASSERT_EQ(unidad.size(), 60);
    // The flagged line comes first: a run that stopped there would lose the
    // lines after it.
    archivo(kArchivoMedicamentos, QStringLiteral(" 1 ,A1,B1, Amoxicilina 500 mg ,cápsula\n"
                                          "0,A2,M001,Acetaminofén,   \n"
                                          "0,,M002,Ibuprofeno,%1\n")
                               .arg(unidad));
    const Filas medicamentos = {"B1|AMOXICILINA 500 MG|CÁPSULA", "M001|ACETAMINOFÉN|Sin Medida",
                                "M002|IBUPROFENO|" + unidad.toUpper().left(50).toStdString()};
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        Miembro(kMedicamentos).corre(ctx);
        EXPECT_EQ(preguntas(), QList<qint32>{});
        EXPECT_EQ(filas(u"SELECT COD_MEDICAMENTO, NOMBRE, MEDIDA FROM MEDICAMENTO ORDER BY COD_MEDICAMENTO"_qs),
                  medicamentos);
        // Only the flagged line moves RIPS records and records its pair.
        EXPECT_EQ(filas(u"SELECT NUM_FACTURA, COD_MEDICAMENTO FROM Rips_Medicamentos ORDER BY NUM_FACTURA"_qs),
                  Filas({"F1|B1", "F2|B1", "F3|A2"}));
        EXPECT_EQ(filas(u"SELECT Cod_Medicamento, Cod_Medicamento228 FROM Medicamento1830"_qs),
                  Filas{"A1|B1"});
        EXPECT_EQ(pantalla.maximo(), 625);
        EXPECT_EQ(pantalla.valor(), 625);
        EXPECT_EQ(pantalla.registros(), u"3");
    }
}

// A later file that gives an older code another new code moves the pair
// along with the RIPS records and says so in the run's warnings (on the
// error output and in the task's report), once however the lines were
// batched; two flagged lines for one older code end with the last. A pair
// recorded alike is left quietly.
TEST_P(CargaPersonasEnMotor, MedicamentoRecodificadoCambiaSuPar)
{
    ejecuta({"INSERT INTO Rips_Medicamentos (COD_IPS, NUM_FACTURA, COD_MEDICAMENTO) VALUES ('050010000101', 'F1', 'A1')",
             "INSERT INTO Rips_Medicamentos (COD_IPS, NUM_FACTURA, COD_MEDICAMENTO) VALUES ('050010000101', 'F2', 'A2')"});
    archivo(kArchivoMedicamentos, QStringLiteral("1,A1,B1,Amoxicilina,\n1,A3,B3,Tres,\n"));
    Miembro(kMedicamentos).corre(ctx);
    // A record that arrives later with the older code.
    ejecuta({"INSERT INTO Rips_Medicamentos (COD_IPS, NUM_FACTURA, COD_MEDICAMENTO) VALUES ('050010000101', 'F3', 'A1')"});
    QStringList avisos;
    ctx.aviso = [&avisos](const QString &texto) { avisos << texto; };
    // The repeated code of the last line is refused: its batch is undone
    // and written again before the load stops there, keeping the old rows.
    archivo(kArchivoMedicamentos, QStringLiteral("1,A1,X1,Amoxicilina,\n"
                                          "1,A2,B2,Uno,\n"
                                          "1,A2,C2,Dos,\n"
                                          "1,A3,B3,Tres,\n"
                                          "0,,X1,Otra,\n"));
    {
        const TareaEnCurso tarea(ctx.informe, *ctx.cnnBD, u"Medicamento"_qs, u"Medicamentos"_qs);
        Miembro(kMedicamentos).corre(ctx);
    }
    EXPECT_EQ(preguntas(), QList<qint32>{numero::ViolacionIntegridad});
    EXPECT_EQ(filas(u"SELECT Cod_Medicamento, Cod_Medicamento228 FROM Medicamento1830 ORDER BY 1"_qs),
              Filas({"A1|B1", "A3|B3"}));
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();

    archivo(kArchivoMedicamentos, QStringLiteral("1,A1,X1,Amoxicilina,\n"
                                          "1,A2,B2,Uno,\n"
                                          "1,A2,C2,Dos,\n"
                                          "1,A3,B3,Tres,\n"));
    {
        const TareaEnCurso tarea(ctx.informe, *ctx.cnnBD, u"Medicamento"_qs, u"Medicamentos"_qs);
        pantalla.preguntas.clear();
        Miembro(kMedicamentos).corre(ctx);
    }
    EXPECT_EQ(preguntas(), QList<qint32>{});
    EXPECT_EQ(filas(u"SELECT Cod_Medicamento, Cod_Medicamento228 FROM Medicamento1830 ORDER BY 1"_qs),
              Filas({"A1|X1", "A2|C2", "A3|B3"}));
    EXPECT_EQ(filas(u"SELECT NUM_FACTURA, COD_MEDICAMENTO FROM Rips_Medicamentos ORDER BY NUM_FACTURA"_qs),
              Filas({"F1|B1", "F2|B2", "F3|X1"}));
    const QStringList esperados = {
        u"Medicamento1830: el código anterior A1 correspondía a B1 y ahora corresponde a X1"_qs,
        u"Medicamento1830: el código anterior A2 correspondía a B2 y ahora corresponde a C2"_qs};
    EXPECT_EQ(avisos, esperados);
    ASSERT_FALSE(ctx.informe.tareas.isEmpty());
    EXPECT_EQ(ctx.informe.tareas.last().avisos, esperados);
}

// A load left early keeps the medicines, the RIPS codes and the pairs it
// found.
TEST_P(CargaPersonasEnMotor, MedicamentosQuedanSiLaCargaNoTermina)
{
    struct Caso {
        const char *nombre;
        const char *contenido; // nullptr: no file
        qint32 numero;
    } const casos[] = {
        {"sin archivo", nullptr, numero::ArchivoNoEncontrado},
        {"línea con pocos campos", "1,A1,B1,Amoxicilina,cápsula\n0,M003\n", numero::ArgumentoInvalido},
        {"código repetido", "1,A1,B1,Amoxicilina,\n0,,B1,Otra,\n", numero::ViolacionIntegridad},
    };
    ejecuta({"INSERT INTO MEDICAMENTO (COD_MEDICAMENTO, NOMBRE, MEDIDA) VALUES ('M900', 'RETIRADO', 'CAJA')",
             "INSERT INTO Rips_Medicamentos (COD_IPS, NUM_FACTURA, COD_MEDICAMENTO) VALUES ('050010000101', 'F1', 'A1')"});
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QFile::remove(carpeta.ruta(QStringLiteral("Archivos/") + kArchivoMedicamentos));
        if (caso.contenido)
            archivo(kArchivoMedicamentos, QString::fromUtf8(caso.contenido));
        pantalla.preguntas.clear();
        Miembro(kMedicamentos).corre(ctx);
        EXPECT_EQ(preguntas(), QList<qint32>{caso.numero});
        EXPECT_EQ(filas(u"SELECT COD_MEDICAMENTO FROM MEDICAMENTO"_qs), Filas{"M900"});
        EXPECT_EQ(filas(u"SELECT COD_MEDICAMENTO FROM Rips_Medicamentos"_qs), Filas{"A1"});
        EXPECT_EQ(filas(u"SELECT count(*) FROM Medicamento1830"_qs), Filas{"0"});
    }
}

// ------------------------------------------------------------ users

// A line of the user file: the fields of `cambios` (by their 1-based
// position) over a complete line.
QString LineaUsuario(std::initializer_list<std::pair<int, const char *>> cambios)
{
    QStringList campos = {u"JPEREZ"_qs,     u"Juan Pérez"_qs, u"71234567"_qs, u"falso"_qs,     u"15/03/1980"_qs,
                          u"Calle 10"_qs,   u"4441234"_qs,    u"Cra 50"_qs,   u"5556789"_qs,   u"R1"_qs,
                          u"3001234567"_qs, u"Planta"_qs,     u"99999"_qs,    u"88888"_qs,     u"Médico"_qs,
                          u"Especialista"_qs, u"falso"_qs,    u"2"_qs,        u"MP-123"_qs,    u"Pediatría"_qs,
                          u"Clave1"_qs};
    for (const auto &[posicion, valor] : cambios)
        campos[posicion - 1] = QString::fromUtf8(valor);
    return campos.join(u',');
}

TEST_P(CargaPersonasEnMotor, UsuariosSeCreanYSobrescriben)
{
    ejecuta({"INSERT INTO Usuario (Cod_Usuario, Nombre_Usuario, Estado_Usuario, Cod_Mun_Contratacion_Usuario, "
             "Passw_Usuario) VALUES ('JPEREZ', 'Antes', 0, '11001', 'vieja')",
             "INSERT INTO Usuario (Cod_Usuario, Nombre_Usuario, Passw_Usuario) VALUES ('OTRO', 'Otro', 'suya')"});
    archivo(u"Usuario.txt"_qs,
            QStringList{LineaUsuario({{4, " VERDADERO "}, {3, "71234567abc"}}),
                        LineaUsuario({{1, "MGOMEZ"}, {2, "María Gómez"}, {3, "x"}, {4, "verdadero"},
                                      {5, "1/2/1975"}, {17, "Verdadero"}, {21, "ÑandúZ9"}}),
                        LineaUsuario({{1, "LROJAS"}, {4, "si"}, {13, ""}, {14, ""}, {21, "  con blancos  "}})}
                    .join(u'\n'));
    const auto usuarios = [&] {
        return filas(u"SELECT Cod_Usuario, Nombre_Usuario, CC_Usuario, Sexo_Usuario, Estado_Usuario, "
                     u"Cod_Mun_Contratacion_Usuario, Institucion_Usuario, Categoria_Usuario, Passw_Usuario "
                     u"FROM Usuario ORDER BY Cod_Usuario"_qs);
    };
    CargaUsuarios(ctx);
    EXPECT_EQ(preguntas(), QList<qint32>{});
    EXPECT_EQ(usuarios(), Filas({"JPEREZ|Juan Pérez|71234567|1|0|05001|05001|2|Clave1",
                                       "LROJAS|Juan Pérez|71234567|0|0|05001|05001|2|con blancos",
                                       "MGOMEZ|María Gómez|0|1|1|05001|05001|2|ÑandúZ9",
                                       "OTRO|Otro|||||||suya"}));
    // The date of birth is stored as a date, read day first.
    EXPECT_EQ(filas(u"SELECT Cod_Usuario FROM Usuario WHERE Nacimiento_Usuario = ? ORDER BY Cod_Usuario"_qs,
                    {QDateTime(QDate(1980, 3, 15), QTime(0, 0))}),
              Filas({"JPEREZ", "LROJAS"}));
    EXPECT_EQ(filas(u"SELECT Cod_Usuario FROM Usuario WHERE Nacimiento_Usuario = ?"_qs,
                    {QDateTime(QDate(1975, 2, 1), QTime(0, 0))}),
              Filas{"MGOMEZ"});
    EXPECT_EQ(pantalla.maximo(), 3);
    EXPECT_EQ(pantalla.valor(), 3);

    // A second load overwrites every field, password included.
    archivo(u"Usuario.txt"_qs, LineaUsuario({{2, "Juan Pérez Gil"}, {18, "3"}, {21, "Nueva7"}}));
    CargaUsuarios(ctx);
    EXPECT_EQ(preguntas(), QList<qint32>{});
    EXPECT_EQ(usuarios().at(0), "JPEREZ|Juan Pérez Gil|71234567|0|0|05001|05001|3|Nueva7");
    EXPECT_EQ(usuarios().size(), 4);
}

// ------------------------------------------------------------ professionals

const QString kProfesionales = QStringLiteral("ProfesionalSalud.txt");

TEST_P(CargaPersonasEnMotor, ProfesionalesReemplazanElRegistro)
{
    ejecuta({"INSERT INTO Profesional_Salud (MATRICULA, Nombres) VALUES ('999', 'Retirado')"});
    const QString largo = QStringLiteral("Ana María Ñáñez de la Torre @ Especialista en pediatría y más");
    ASSERT_EQ(largo.size(), 61);
    const QString contenido = QStringLiteral("1001@%1\n 1002 @ Pedro Gómez \n1001@Otro nombre\n").arg(largo);
    archivo(kProfesionales, contenido);
    QStringList bitacora;
    ctx.bitacora = [&bitacora](const QString &linea) { bitacora << linea; };
    ctx.cnnBD->fijaBitacora([this](const QString &linea) { ctx.anota(linea); });
    Miembro(kProfesionalesSalud).corre(ctx);
    ctx.bitacora = nullptr;
    EXPECT_EQ(preguntas(), QList<qint32>{});
    EXPECT_EQ(profesionales(), Filas({"1001|" + largo.left(50).toStdString(), "1002|Pedro Gómez"}));
    // Its numeric(15, 0) number is a whole-number key: the lines are staged.
    EXPECT_EQ(bitacora.filter(u"\tescalonada: "_qs).size(), 3) << bitacora.join(u'\n').toStdString();
    EXPECT_EQ(filas(u"SELECT count(*) FROM Profesional_Salud WHERE Fecha_Sistema IS NULL"_qs), Filas{"0"});
    // The bar is sized at ten bytes a record and filled at the end.
    const int maximo = int(contenido.toLatin1().size() + 3) / 10;
    EXPECT_EQ(pantalla.maximo(), maximo);
    EXPECT_EQ(pantalla.valor(), maximo);
    EXPECT_EQ(pantalla.registros(), u"3");

    // The number is bound as a number: a condition in its place is refused,
    // not run, and the other lines load.
    archivo(kProfesionales, QStringLiteral("1 OR 1=1@Todos\n1002@Pedro\n"));
    Miembro(kProfesionalesSalud).corre(ctx);
    EXPECT_EQ(preguntas().value(0), numero::ComandoRechazado);
    EXPECT_EQ(profesionales(), Filas{"1002|Pedro"});
}

// The register is emptied only with a file that loads whole.
TEST_P(CargaPersonasEnMotor, ProfesionalesRegistroViejoArchivoFaltanteYViolacion)
{
    // An old register whose numbers are not all numeric: emptied before its
    // key becomes numeric, so the change succeeds.
    cnn.ejecuta(u"INSERT INTO Profesional_Salud (MATRICULA, Nombres) VALUES ('RM-0457', 'Antiguo')"_qs);
    archivo(kProfesionales, QStringLiteral("1001@Ana\n1002@Pedro\n"));
    Miembro(kProfesionalesSalud).corre(ctx);
    ASSERT_EQ(preguntas(), QList<qint32>{});
    const Filas antes = profesionales();
    EXPECT_EQ(antes, (Filas{"1001|Ana", "1002|Pedro"}));

    // No file: ManejaError, and under the continue policy the loader still
    // ends without reading.
    QFile::remove(carpeta.ruta(QStringLiteral("Archivos/") + kProfesionales));
    Miembro(kProfesionalesSalud).corre(ctx);
    EXPECT_EQ(preguntas(), QList<qint32>{numero::ArchivoNoEncontrado});
    EXPECT_EQ(profesionales(), antes);

    // An integrity violation: the information message, and the loader returns
    // with the lines before it loaded.
    cnn.ejecuta(u"CREATE UNIQUE INDEX Prueba_Nombres ON Profesional_Salud (Nombres)"_qs);
    pantalla.preguntas.clear();
    archivo(kProfesionales, QStringLiteral("2001@Luis\n2002@Luis\n2003@Eva\n"));
    Miembro(kProfesionalesSalud).corre(ctx);
    EXPECT_EQ(preguntas(), QList<qint32>{});
    ASSERT_EQ(pantalla.mensajes.size(), 1);
    EXPECT_EQ(pantalla.mensajes[0].icono, Icono::Informacion);
    EXPECT_TRUE(pantalla.mensajes[0].texto.contains(u"profesionales")) << pantalla.mensajes[0].texto.toStdString();
    EXPECT_EQ(profesionales(), Filas{"2001|Luis"});
}

// ------------------------------------------------------------ population

TEST_P(CargaPersonasEnMotor, PoblacionDaneCargaYSobrescribe)
{
    const auto poblacion = [&] {
        return filas(u"SELECT Cod_Municipio, Ano, Edad, Hombre_Urbana, Hombre_Rural, Mujer_Urbana, Mujer_Rural "
                     u"FROM PoblacionDane ORDER BY Cod_Municipio, Ano, Edad"_qs);
    };
    const QString contenido = QStringLiteral("2020;5;1;0;120;80;118;79\n"
                                             "2020;5;1;x;1;1;1;1\n"
                                             "2021; 76 ;1;85;12 abc;;7;3;más texto\n");
    archivo(u"PoblacionDane.txt"_qs, contenido);
    pantalla.respuestaError = false;
    Miembro(kPoblacionDane).corre(ctx);
    // The line with a broken age goes to ManejaError; the next one loads.
    EXPECT_EQ(preguntas().value(0), numero::ComandoRechazado);
    EXPECT_EQ(poblacion(), Filas({"05001|2020|0|120|80|118|79", "76001|2021|85|12|0|7|3"}));
    const int maximo = int(contenido.toLatin1().size() + 3) / 25;
    EXPECT_EQ(pantalla.maximo(), maximo);
    EXPECT_EQ(pantalla.valor(), maximo);

    pantalla.preguntas.clear();
    archivo(u"PoblacionDane.txt"_qs, QStringLiteral("2020;05;001;0;121;81;119;80\n"));
    Miembro(kPoblacionDane).corre(ctx);
    EXPECT_EQ(preguntas(), QList<qint32>{});
    EXPECT_EQ(poblacion(), Filas({"05001|2020|0|121|81|119|80", "76001|2021|85|12|0|7|3"}));
}

// A count written with decimals goes into its integer column cut toward
// zero, as SQL Server converts the number written in the statement.
TEST_P(CargaPersonasEnMotor, PoblacionDaneCortaLosDecimales)
{
    archivo(u"PoblacionDane.txt"_qs, QStringLiteral("2020;5;1;0;120.7;80.9;118;79\n"));
    Miembro(kPoblacionDane).corre(ctx);
    EXPECT_EQ(preguntas(), QList<qint32>{});
    EXPECT_EQ(filas(u"SELECT Hombre_Urbana, Hombre_Rural, Mujer_Urbana, Mujer_Rural FROM PoblacionDane"_qs),
              Filas({"120|80|118|79"}));
}

INSTANTIATE_TEST_SUITE_P(Motores, CargaPersonasEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
