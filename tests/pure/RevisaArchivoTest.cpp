#include "loaders/maquinaria/DescripcionArchivo.h"
#include "loaders/maquinaria/RevisaArchivo.h"
#include "support/Temporal.h"
#include "updates/Catalogo.h"
#include "updates/Despachador.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// The folder whose Archivos holds one file per key with faults planted.
const QString kFallas = QStringLiteral(KELVORA_DATOS_PRUEBA "/revision");

QString Nombre(Problema::Tipo tipo)
{
    switch (tipo) {
    case Problema::Tipo::Separadores:
        return QStringLiteral("separadores");
    case Problema::Tipo::Numero:
        return QStringLiteral("número");
    case Problema::Tipo::Fecha:
        return QStringLiteral("fecha");
    case Problema::Tipo::Largo:
        return QStringLiteral("largo");
    case Problema::Tipo::Rango:
        return QStringLiteral("rango");
    case Problema::Tipo::ClaveRepetida:
        return QStringLiteral("clave");
    case Problema::Tipo::LineaLarga:
        return QStringLiteral("línea larga");
    }
    return {};
}

// A problem in short: line, kind, field, value, and the column's width or
// range or the line repeated.
QString Resumen(const Problema &p)
{
    QString texto = QStringLiteral("%1 %2 %3=%4").arg(p.linea).arg(Nombre(p.tipo), p.campo, p.valor);
    if (p.tipo == Problema::Tipo::Largo)
        texto += QStringLiteral(" %1(%2)").arg(p.columna).arg(p.ancho);
    if (p.tipo == Problema::Tipo::Rango)
        texto += QStringLiteral(" %1(%2)").arg(p.columna, p.detalle);
    if (p.tipo == Problema::Tipo::ClaveRepetida)
        texto += QStringLiteral(" de %1").arg(p.anterior);
    return texto;
}

// The one file of a key, checked in `carpeta`.
RevisionArchivo Revisa(const QString &clave, const QString &carpeta = kFallas)
{
    const QList<DescripcionArchivo> archivos = ArchivosDeLaClave(clave);
    if (archivos.size() != 1)
        throw std::runtime_error("la clave no lee un solo archivo");
    return RevisaArchivo(carpeta, archivos.first());
}

struct CasoFallas {
    const char *clave;
    QString codificacion;
    qint64 lineas;
    qint64 saltadas;
    QStringList problemas;
};

// Each kind of fault with its line, found after the loader's own clean-up:
// keys compared upper-cased, blank values that the loader turns into 0 or
// NULL left alone, values compared cut to the member's width, the column
// widths of the family schema and of the member's own CREATE and ALTER
// TABLE statements.
const CasoFallas kFallasPlantadas[] = {
    {"TipoDocumento", "UTF-8 y Windows-1252", 5, 0,
     {"2 separadores =TI", "3 clave Codigo=CC de 1",
      "4 largo Codigo=ABCD Tipo_DOCUMENTO.Cod_Tipo_Documento(3)"}},
    {"P_Matriz_Fecha_Lim", "ASCII", 5, 0,
     {"2 fecha Fecha_Lim_Matriz_P=31/02/2021", "3 número Ano_Aplica=DOS MIL", "4 separadores =",
      "5 número Dias_Tramite=QUINCE"}},
    {"CupsSeccion", "ASCII", 1, 0, {}},
    {"CupsCapitulo", "ASCII", 3, 0,
     {"2 largo Nombre=" + QString(80, u'C') + " Cups_CAPITULO.Nombre_Capitulo(70)",
      "3 largo Nombre=" + QString(85, u'C') + " Cups_CAPITULO.Nombre_Capitulo(70)"}},
    {"CUPS", "Windows-1252", 4, 0, {"2 largo Tipo=2380000 CUPS.Tipo_Cups(2)", "4 número Valor=DOCE"}},
    {"ActualizaDiagnosticoCIE10", "Windows-1252", 3, 0,
     {"2 número Edad_Final=x", "3 largo Sexo=MF Diagnostico.Sexo(1)"}},
    {"Prestador", "Windows-1252", 3, 1, {"3 número TipoIPS=DOS"}},
    // A text converted by the statement takes only the form that every
    // engine converts; a blank one is a date too.
    {"P_Indicador_Matriz", "ASCII", 4, 0,
     {"2 fecha Fecha_Revision=01-02-2020", "3 fecha Fecha_Sistema=1/2/2020 8:30"}},
    // A number written bare into an integer column is cut toward zero, as the
    // load does, then held to the column's range; a text into an integer
    // column must be a whole number.
    {"NivelesSisben", "ASCII", 4, 0,
     {"2 rango Nivel=99999999999 Niveles_Sisben.Nivel(int: de -2147483648 a 2147483647)",
      "3 rango PUNTAJE_FINAL=1000 Niveles_Sisben.PUNTAJE_FINAL(numeric(5, 2): menos de 10^3 en valor absoluto)"}},
    {"PoblacionDane", "ASCII", 1, 0, {}},
    {"TipoEas", "ASCII", 2, 0, {"1 número Codigo=120.7"}},
    // The institution code as the structure update widened it (12 to 15).
    {"Instituciones", "ASCII", 2, 0, {"2 largo Codigo=1500101234019999 INSTITUCION.COD_INSTITUCION(15)"}},
};

TEST(RevisaArchivo, HallaCadaFallaPlantadaEnSuLinea)
{
    for (const CasoFallas &caso : kFallasPlantadas) {
        SCOPED_TRACE(caso.clave);
        const RevisionArchivo revision = Revisa(QString::fromUtf8(caso.clave));
        EXPECT_TRUE(revision.encontrado);
        EXPECT_EQ(revision.codificacion, caso.codificacion);
        EXPECT_EQ(revision.lineas, caso.lineas);
        EXPECT_EQ(revision.saltadas, caso.saltadas);
        QStringList problemas;
        for (const Problema &p : revision.problemas)
            problemas << Resumen(p);
        EXPECT_EQ(problemas, caso.problemas);
        EXPECT_EQ(revision.apto(), caso.problemas.isEmpty());
    }
}

TEST(RevisaArchivo, UnArchivoQueMezclaCodificacionesNombraSusLineas)
{
    const RevisionArchivo revision = Revisa(QStringLiteral("TipoDocumento"));
    EXPECT_TRUE(revision.mezcla.contains(u"se leyó como UTF-8 la línea 4; el resto del archivo es Windows-1252."))
        << revision.mezcla.toStdString();
}

TEST(RevisaArchivo, ArchivoQueFaltaNoEstaApto)
{
    const RevisionArchivo revision = Revisa(QStringLiteral("Servicios"));
    EXPECT_FALSE(revision.encontrado);
    EXPECT_FALSE(revision.apto());
    EXPECT_TRUE(revision.motivo.contains(u"Servicios.txt"));
}

TEST(RevisaArchivo, LasClavesDicenLosArchivosQueLeenSusRutinas)
{
    EXPECT_TRUE(ArchivosDeLaClave(QStringLiteral("Modificaciones")).isEmpty());
    EXPECT_TRUE(ArchivosDeLaClave(QStringLiteral("Rips_Consulta")).isEmpty());
    QStringList portafolio;
    for (const DescripcionArchivo &d : ArchivosDeLaClave(QStringLiteral("PortafolioServiciosIPS")))
        portafolio << d.archivo;
    EXPECT_EQ(portafolio, QStringList({"PortafolioServicio.txt", "PortafolioServicioCUPS.txt",
                                       "PortafolioServicioSOAT.txt"}));
    // Each of these two keys loads the table of the other key's name.
    EXPECT_EQ(ArchivosDeLaClave(QStringLiteral("TipoDxRips")).first().archivo, u"TiposGruposDxRips.txt");
    EXPECT_EQ(ArchivosDeLaClave(QStringLiteral("Institucion")).first().archivo, u"Tabla Instituciones.txt");
}

// The sample files that ship with the program load without a fault.
TEST(RevisaArchivo, LosArchivosDeMuestraEstanAptos)
{
    int archivos = 0;
    for (const NodoCatalogo &nodo : Catalogo()) {
        if (!nodo.esTarea())
            continue;
        for (const DescripcionArchivo &d : ArchivosDeLaClave(nodo.claveTabla)) {
            const RevisionArchivo revision = RevisaArchivo(QStringLiteral(KELVORA_FUENTES), d);
            QStringList problemas;
            for (const Problema &p : revision.problemas)
                problemas << Resumen(p);
            EXPECT_TRUE(revision.apto()) << nodo.claveTabla.toStdString() << ": " << d.archivo.toStdString() << " "
                                         << revision.motivo.toStdString() << problemas.join(u"; ").toStdString();
            ++archivos;
        }
    }
    EXPECT_EQ(archivos, 43); // the institution register is read by two keys
}

struct Salida {
    int codigo;
    QString texto;
    QString errores;
};

Salida Cli(const QStringList &argumentos)
{
    QProcess proceso;
    proceso.start(QStringLiteral(KELVORA_CLI), QStringList{QStringLiteral("check")} + argumentos);
    proceso.waitForFinished(60000);
    return {proceso.exitCode(), QString::fromUtf8(proceso.readAllStandardOutput()),
            QString::fromUtf8(proceso.readAllStandardError())};
}

TEST(RevisionCli, CodigosDeSalida)
{
    const Salida muestras = Cli({QStringLiteral("--app-dir"), QStringLiteral(KELVORA_FUENTES), QStringLiteral("--all")});
    EXPECT_EQ(muestras.codigo, 0) << muestras.texto.toStdString();
    EXPECT_TRUE(muestras.texto.contains(u"\nResumen: 42 archivos revisados, 0 con problemas, 15 claves sin archivos de "
                                        u"datos\n"))
        << muestras.texto.toStdString();
    EXPECT_TRUE(muestras.texto.contains(u"CupsSeccion: \"Tabla CupsSeccion.txt\" encontrado, Windows-1252, 4 líneas: "
                                        u"apto\n"));
    EXPECT_TRUE(muestras.texto.contains(u"Modificaciones: no lee archivos de datos\n"));

    const Salida fallas = Cli({QStringLiteral("--app-dir"), kFallas, QStringLiteral("TipoDocumento"),
                               QStringLiteral("Modificaciones")});
    EXPECT_EQ(fallas.codigo, 1);
    EXPECT_TRUE(fallas.texto.startsWith(u"TipoDocumento: \"TipoDocumento.txt\" encontrado, UTF-8 y Windows-1252, 5 "
                                        u"líneas: 3 problemas\n"))
        << fallas.texto.toStdString();
    EXPECT_TRUE(fallas.texto.contains(u"\n  línea 2: faltan separadores: la línea tiene 0 \",\" y sus 2 campos piden 1 "
                                      u"(error 5 del cargador)\n"));
    EXPECT_TRUE(fallas.texto.contains(u"\n  línea 3: clave Codigo \"CC\" repetida: ya está en la línea 1\n"));

    struct Uso {
        const char *motivo;
        QStringList argumentos;
    };
    const Uso usos[] = {
        {"sin claves ni --all", {}},
        {"claves y --all", {QStringLiteral("CUPS"), QStringLiteral("--all")}},
        {"clave desconocida", {QStringLiteral("cups")}},
        {"opción desconocida", {QStringLiteral("--user"), QStringLiteral("DEMO"), QStringLiteral("CUPS")}},
        {"--app-dir sin carpeta", {QStringLiteral("CUPS"), QStringLiteral("--app-dir")}},
    };
    for (const Uso &uso : usos) {
        const Salida salida = Cli(uso.argumentos);
        EXPECT_EQ(salida.codigo, 64) << uso.motivo;
        EXPECT_TRUE(salida.texto.isEmpty()) << uso.motivo;
        // One line says what is wrong, one line gives a hint.
        EXPECT_TRUE(salida.errores.startsWith(u"kelvora-cli: ")) << uso.motivo;
        EXPECT_EQ(salida.errores.count(u'\n'), 2) << uso.motivo << salida.errores.toStdString();
    }
}

// A file broken on every line shows the first problems of each kind and
// counts the rest.
TEST(RevisionCli, UnArchivoMuyRotoMuestraLosPrimerosProblemas)
{
    CarpetaTemporal carpeta;
    ASSERT_TRUE(QDir(carpeta.ruta()).mkdir(QStringLiteral("Archivos")));
    QByteArray lineas;
    for (int i = 1; i <= 1000; ++i)
        lineas += "SIN SEPARADOR\r\n";
    carpeta.escribe(QStringLiteral("Archivos/TiposDxRips.txt"), lineas);
    const Salida salida = Cli({QStringLiteral("--app-dir"), carpeta.ruta(), QStringLiteral("TipoGrupoDxRips")});
    EXPECT_EQ(salida.codigo, 1);
    EXPECT_EQ(salida.texto.count(u"faltan separadores"), 20);
    EXPECT_TRUE(salida.texto.contains(u"\n  línea 20: faltan separadores"));
    EXPECT_FALSE(salida.texto.contains(u"\n  línea 21:"));
    EXPECT_TRUE(salida.texto.contains(u"\n  … y 980 problemas más de separadores (se muestran los primeros 20 de cada "
                                      u"tipo)\n"))
        << salida.texto.toStdString();
}

} // namespace
