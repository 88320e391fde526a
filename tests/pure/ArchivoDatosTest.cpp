#include "db/Error.h"
#include "loaders/maquinaria/ArchivoDatos.h"
#include "support/Temporal.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace kelvora;

namespace {

struct CasoDivision {
    const char *nombre;
    QString linea;
    QString separador;
    int campos;
    bool restoDeLinea;
    std::optional<QStringList> esperado; // nothing: the field length is below zero
};

const CasoDivision kDivisiones[] = {
    {"DosCampos", "01,Sistema nervioso", ",", 2, false, QStringList{"01", "Sistema nervioso"}},
    {"TextoFinalIgnorado", "01,NOMBRE,extra", ",", 2, false, QStringList{"01", "NOMBRE"}},
    {"RestoDeLineaConSeparadores", "04,Oído, nariz, boca", ",", 2, true, QStringList{"04", "Oído, nariz, boca"}},
    {"CampoVacioAlFinal", "01,", ",", 2, false, QStringList{"01", ""}},
    {"BlancosSeConservanAlDividir", " 01 , A ", ",", 2, false, QStringList{" 01 ", " A "}},
    {"PocosSeparadores", "01,A", ",", 3, false, std::nullopt},
    {"LineaVacia", "", ",", 2, false, std::nullopt},
    {"UnSoloCampoEnLineaVacia", "", ",", 1, false, QStringList{""}},
    {"SeparadorDoble", "0500101@@1@@HOSP@@X", "@@", 3, false, QStringList{"0500101", "1", "HOSP"}},
    {"ArrobaSimpleNoSeparaEnDoble", "A@@correo@hospital.co", "@@", 2, false, QStringList{"A", "correo@hospital.co"}},
    // A NUL anywhere, also in text that the member ignores, makes the line malformed.
    {"NuloEnLaClave", QStringLiteral("01\0X,A"), ",", 2, false, std::nullopt},
    {"NuloEnElUltimoCampo", QStringLiteral("01,A\0B"), ",", 2, true, std::nullopt},
    {"NuloEnTextoIgnorado", QStringLiteral("01,A,\0"), ",", 2, false, std::nullopt},
};

class Division : public ::testing::TestWithParam<CasoDivision> {};

TEST_P(Division, ReglaDeCampos)
{
    const CasoDivision &caso = GetParam();
    if (!caso.esperado) {
        try {
            DivideCampos(caso.linea, caso.separador, caso.campos, caso.restoDeLinea);
            FAIL() << "debía fallar";
        } catch (const Error &e) {
            EXPECT_EQ(e.numero(), numero::ArgumentoInvalido);
        }
        return;
    }
    EXPECT_EQ(DivideCampos(caso.linea, caso.separador, caso.campos, caso.restoDeLinea), *caso.esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, Division, ::testing::ValuesIn(kDivisiones),
                         [](const auto &info) { return std::string(info.param.nombre); });

TEST(Limpieza, BlancosYComillas)
{
    EXPECT_EQ(SinBlancos(QStringLiteral("  año nuevo \t ")), u"año nuevo \t");
    EXPECT_EQ(SinBlancos(SinComillas(QStringLiteral("'SAN JOSE'S \"NORTE\""))), u"SAN JOSE S  NORTE");
}

// Capitals exist only where Windows-1252 has them as one character.
TEST(Limpieza, MayusculasDeWindows1252)
{
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("álvaro ñandú ü"), QStringLiteral("ÁLVARO ÑANDÚ Ü")},
        {QStringLiteral("àâãäåæçèéêëìíîïðòóôõöøùúûýþ"), QStringLiteral("ÀÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÒÓÔÕÖØÙÚÛÝÞ")},
        {QStringLiteral("šœžÿ"), QStringLiteral("ŠŒŽŸ")},                // capitals in 0x80-0x9F
        {QStringLiteral("straße µg"), QStringLiteral("STRAßE µG")},     // "SS" and Greek Mu are not
        {QStringLiteral("ƒ ā ǆ"), QStringLiteral("ƒ ā ǆ")},              // capitals outside the code page
        {QStringLiteral("ı"), QStringLiteral("I")},                     // the capital is in the code page
        {QStringLiteral("ya ÁÑ 123 €"), QStringLiteral("YA ÁÑ 123 €")},
        {QString::fromUtf16(u"\U00010428x"), QString::fromUtf16(u"\U00010428X")}, // beyond 16 bits
    };
    for (const auto &[entrada, salida] : casos)
        EXPECT_EQ(Mayusculas(entrada).toStdString(), salida.toStdString()) << entrada.toStdString();
}

struct CasoArchivo {
    const char *nombre;
    QByteArray bytes;
    QStringList lineas;
};

const CasoArchivo kArchivos[] = {
    {"CrLf", "a\r\nb\r\n", {"a", "b"}},
    {"SoloLf", "a\nb\n", {"a", "b"}},
    {"CrSolo", "a\rb", {"a", "b"}},
    {"UltimaSinFin", "a\r\nb", {"a", "b"}},
    {"LineaVaciaEnMedio", "a\r\n\r\nb", {"a", "", "b"}},
    // A file with any CR keeps a lone LF inside its line; LF ends lines only
    // in files without CR.
    {"LfSueltoEnArchivoCrLf", "01,Uno\ndos\r\n02,Tres\r\n", {"01,Uno\ndos", "02,Tres"}},
    {"LfSueltoTrasCrSolo", "a\rb\nc", {"a", "b\nc"}},
    {"LfFinalEnArchivoCrLf", "a\r\nb\n", {"a", "b\n"}},
    {"CrLfYCrSoloMezclados", "a\r\nb\rc\r\n", {"a", "b", "c"}},
    {"SoloLfConLineaVacia", "a\n\nb", {"a", "", "b"}},
    {"Vacio", "", {}},
    {"Windows1252", "Ni\xf1o \x80 Ca\xf1\xf3n\r\n", {"Niño € Cañón"}},
    {"Utf8", "Ni\xc3\xb1o Ca\xc3\xb1\xc3\xb3n\n", {"Niño Cañón"}},
    {"Utf8ConMarca", "\xef\xbb\xbf" "AB\n", {"AB"}},
    // One line that is not UTF-8 leaves the others UTF-8.
    {"MezclaLineaPorLinea", "Punci\xc3\xb3n\r\nCa\xf1\xf3n\r\n\xc3\x91u\r\n", {"Punción", "Cañón", "Ñu"}},
    {"MezclaConMarca", "\xef\xbb\xbf" "A\xc3\xb3\nB\xf3\n", {"Aó", "Bó"}},
    {"SecuenciaCortadaAlFinal", "A\xc3\xb3\nB\xc3", {"Aó", "BÃ"}},
};

class Lectura : public ::testing::TestWithParam<CasoArchivo> {};

TEST_P(Lectura, FinesDeLineaYCodificacion)
{
    CarpetaTemporal carpeta;
    carpeta.escribe(QStringLiteral("datos.txt"), GetParam().bytes);
    ArchivoDatos archivo(carpeta.ruta(QStringLiteral("datos.txt")));
    QStringList lineas;
    while (!archivo.fin())
        lineas << archivo.leeLinea();
    EXPECT_EQ(lineas, GetParam().lineas);
}

INSTANTIATE_TEST_SUITE_P(Casos, Lectura, ::testing::ValuesIn(kArchivos),
                         [](const auto &info) { return std::string(info.param.nombre); });

// Only a file that mixes both encodings is told, naming the lines read
// unlike the rest of it.
TEST(Lectura, MezclaDeCodificacionesNombraLasLineasDistintas)
{
    struct Caso {
        QByteArray bytes;
        QString aviso; // empty: nothing to tell
    };
    const QByteArray utf8 = "Punci\xc3\xb3n\r\n", ansi = "Punci\xf3n\r\n";
    const Caso casos[] = {
        {utf8 + "ascii\r\n" + utf8, {}},
        {ansi + ansi + "ascii\r\n", {}},
        {utf8 + "ascii\r\n" + ansi + utf8, QStringLiteral("se leyó como Windows-1252 la línea 3; el resto del archivo es UTF-8.")},
        {ansi + utf8 + ansi + ansi + utf8, QStringLiteral("se leyó como UTF-8 las líneas 2, 5; el resto del archivo es Windows-1252.")},
        {(utf8 + ansi).repeated(12), QStringLiteral("se leyó como Windows-1252 las líneas 2, 4, 6, 8, 10, 12, 14, 16, 18, 20 y otras 2;")},
    };
    for (const Caso &caso : casos) {
        CarpetaTemporal carpeta;
        carpeta.escribe(QStringLiteral("Tabla CUPS.txt"), caso.bytes);
        QStringList avisos;
        ArchivoDatos archivo(carpeta.ruta(QStringLiteral("Tabla CUPS.txt")),
                             [&avisos](const QString &texto) { avisos << texto; });
        if (caso.aviso.isEmpty()) {
            EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos[0].startsWith(carpeta.ruta(QStringLiteral("Tabla CUPS.txt")) + QStringLiteral(" mezcla")))
            << avisos[0].toStdString();
        EXPECT_TRUE(avisos[0].contains(caso.aviso)) << avisos[0].toStdString();
    }
}

// The file is read in blocks of 64 KiB: a line end, a line or a character
// that falls across two blocks reads as in one piece.
TEST(Lectura, LineasQueCruzanLosBloques)
{
    constexpr qsizetype kBloque = 65536;
    const QByteArray a(kBloque - 1, 'a');
    const QByteArray x(3 * kBloque + 5, 'x');
    struct Caso {
        QByteArray bytes;
        QStringList lineas;
    };
    const Caso casos[] = {
        {a + "\r\nb", {QString::fromLatin1(a), "b"}},              // CR and LF in two blocks
        {a + "\rb\nc", {QString::fromLatin1(a), "b\nc"}},          // a lone CR there; the LF stays
        {a + "\nb\nc", {QString::fromLatin1(a), "b", "c"}},        // a file without CR
        {x + "\r\ny", {QString::fromLatin1(x), "y"}},              // a line over four blocks
        {a + "\xc3\xb3\r\n", {QString::fromLatin1(a) + u'ó'}},     // a character in two blocks
        {"\xef\xbb\xbf" + a + "\r\nb", {QString::fromLatin1(a), "b"}},
        {a + "\r", {QString::fromLatin1(a)}},
    };
    for (const Caso &caso : casos) {
        CarpetaTemporal carpeta;
        carpeta.escribe(QStringLiteral("datos.txt"), caso.bytes);
        ArchivoDatos archivo(carpeta.ruta(QStringLiteral("datos.txt")));
        QStringList lineas;
        while (!archivo.fin())
            lineas << archivo.leeLinea();
        EXPECT_EQ(lineas, caso.lineas) << caso.bytes.right(8).toStdString();
    }
}

// A line longer than the longest record reads as empty and is told as too
// long; the lines after it read as usual, also when it has no end.
TEST(Lectura, LineaDemasiadoLargaNoSeGuarda)
{
    const QByteArray justa(kLargoMaximoLinea, 'x');
    const std::pair<QByteArray, QList<std::pair<QString, bool>>> casos[] = {
        {justa + "\r\n" + justa + "y\r\nfin",
         {{QString::fromLatin1(justa), false}, {QString(), true}, {QStringLiteral("fin"), false}}},
        {"a\n" + justa.repeated(3), {{QStringLiteral("a"), false}, {QString(), true}}},
        {justa + "\xc3\xb3\r\nb\xf3", {{QString(), true}, {QStringLiteral("bó"), false}}},
    };
    for (const auto &[bytes, esperadas] : casos) {
        CarpetaTemporal carpeta;
        carpeta.escribe(QStringLiteral("datos.txt"), bytes);
        QStringList avisos;
        ArchivoDatos archivo(carpeta.ruta(QStringLiteral("datos.txt")), [&](const QString &t) { avisos << t; });
        QList<std::pair<QString, bool>> lineas;
        while (!archivo.fin()) {
            const QString linea = archivo.leeLinea();
            lineas.append({linea, archivo.excedida()});
        }
        EXPECT_EQ(lineas, esperadas);
        EXPECT_TRUE(avisos.isEmpty()) << "la línea larga no cuenta en la mezcla de codificaciones";
    }
    const Error error = LineaDemasiadoLarga(QStringLiteral("Servicios.txt"), 7);
    EXPECT_EQ(error.numero(), numero::ArgumentoInvalido);
    EXPECT_EQ(error.descripcion(), u"Argumento o llamada a procedimiento no válida: la línea 7 de \"Servicios.txt\" mide "
                                   u"más de 1048576 bytes; no se lee como registro");
}

// The encodings are counted in a pass of their own: the lines are read
// after it from where they stood.
TEST(Lectura, CodificacionesNoMuevenLaLectura)
{
    CarpetaTemporal carpeta;
    carpeta.escribe(QStringLiteral("datos.txt"), "Punci\xc3\xb3n\r\nCa\xf1\xf3n\r\nascii\r\n");
    ArchivoDatos archivo(carpeta.ruta(QStringLiteral("datos.txt")));
    EXPECT_EQ(archivo.leeLinea(), u"Punción");
    const ArchivoDatos::Codificaciones codificaciones = archivo.codificaciones();
    EXPECT_EQ(codificaciones.utf8.primeras, QList<qint64>{1});
    EXPECT_EQ(codificaciones.windows1252.primeras, QList<qint64>{2});
    EXPECT_EQ(archivo.leeLinea(), u"Cañón");
    EXPECT_EQ(archivo.leeLinea(), u"ascii");
    EXPECT_TRUE(archivo.fin());
}

TEST(Lectura, ArchivoFaltanteEsElError53)
{
    try {
        ArchivoDatos archivo(QStringLiteral("/no/existe/Tabla CUPS.txt"));
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.numero(), 53);
    }
}

// Anything but a regular file, and a file beyond the limit, is refused at
// once with error 53 and a text naming it: never a read that waits for a
// FIFO's writer or grows with /dev/zero.
struct CasoNoRegular {
    const char *nombre;
    std::function<void(const CarpetaTemporal &, const QString &)> crea;
    const char16_t *motivo;
};

const CasoNoRegular kNoRegulares[] = {
    {"Fifo", [](const auto &c, const auto &n) { c.creaEspecial(n, CarpetaTemporal::Especial::Fifo); },
     u"no es un archivo común"},
    {"Carpeta", [](const auto &c, const auto &n) { c.creaEspecial(n, CarpetaTemporal::Especial::Carpeta); },
     u"no es un archivo común"},
    {"EnlaceADevZero",
     [](const auto &c, const auto &n) { c.creaEspecial(n, CarpetaTemporal::Especial::EnlaceACero); },
     u"no es un archivo común"},
    {"MasGrandeQueElLimite", [](const auto &c, const auto &n) { c.creaDisperso(n, kLimiteArchivoDatos + 1); },
     u"más que el límite de 1073741824 bytes"},
};

class DatosNoRegulares : public ::testing::TestWithParam<CasoNoRegular> {};

TEST_P(DatosNoRegulares, SeRechazaConElError53YSuNombre)
{
    CarpetaTemporal carpeta;
    const QString nombre = QStringLiteral("Tabla CUPS.txt");
    GetParam().crea(carpeta, nombre);
    try {
        ArchivoDatos archivo(carpeta.ruta(nombre));
        FAIL() << "debía rechazarse";
    } catch (const Error &e) {
        EXPECT_EQ(e.numero(), numero::ArchivoNoEncontrado);
        EXPECT_TRUE(e.descripcion().contains(carpeta.ruta(nombre))) << e.descripcion().toStdString();
        EXPECT_TRUE(e.descripcion().contains(QString::fromUtf16(GetParam().motivo))) << e.descripcion().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, DatosNoRegulares, ::testing::ValuesIn(kNoRegulares),
                         [](const auto &info) { return std::string(info.param.nombre); });

TEST(Lectura, EnlaceAUnArchivoComunSeLee)
{
    CarpetaTemporal carpeta;
    carpeta.escribe(QStringLiteral("real.txt"), "01,A\r\n");
    ASSERT_TRUE(QFile::link(carpeta.ruta(QStringLiteral("real.txt")), carpeta.ruta(QStringLiteral("enlace.txt"))));
    ArchivoDatos archivo(carpeta.ruta(QStringLiteral("enlace.txt")));
    EXPECT_EQ(archivo.leeLinea(), u"01,A");
}

} // namespace
