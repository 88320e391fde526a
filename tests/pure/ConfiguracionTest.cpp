/*
 * Tests how LeeConfiguracion fills a Contexto from the settings file, which places it searches,
 * and when it writes a repaired QueryTimeout back. A table of file texts drives the parsing
 * checks. Other tests cover the owner, group and mode kept on write-back, and a child process
 * running as nobody for the permission cases. They also cover the search order taken from the
 * environment, files that are not regular, the login time-out and the smaller path helpers. Most
 * tests point the reader at a temporary folder through TERVION_SYSTEM_DIR.
 */
#include "inicio/Configuracion.h"
#include "inicio/ArchivoIni.h"
#include "comun/Contexto.h"
#include "support/PantallaGrabadora.h"
#include "support/Temporal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <grp.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvora;

namespace {

// One parsing case: the file as written, the values expected in the Contexto, and the file
// expected afterwards.
struct CasoConfiguracion {
    const char *nombre;
    std::optional<QByteArray> archivo; // nothing: no settings file at all
    QString usuario, clave;
    // Expected query time-out in seconds; 60 where the value is missing or not a number.
    qint32 tiempo;
    QString dataSource, ciudad;
    std::optional<QByteArray> despues; // nothing: the file is left as it was
};

// Blanks around 120 are trimmed, and the note after the semicolon is ignored.
const QByteArray kCompleto = "[ODBC]\r\nUserNameBD=admin;\r\nPasswordBD=secreto;\r\n"
                             "QueryTimeout= 120 ; old value 60\r\nDBName=Tervion;\r\n"
                             "[Main]\r\nCodCiudad=05001;\r\n";

// A QueryTimeout that is missing, empty or not a number becomes 60 and is written back. Every
// other line, including another program's section and comments, stays byte for byte. A missing key
// goes after the last key of its section, and a missing section goes at the end after a newline.
// Without a semicolon the whole value is taken. Decimals round half to even (2.5 gives 2), and 1e2
// gives 100. For '"05001;"' the single quotes go first, then the semicolon rule leaves "05001.
const CasoConfiguracion kCasos[] = {
    {"ArchivoCompleto", kCompleto, "admin", "secreto", 120, "Tervion", "05001", std::nullopt},
    {"TiempoNoNumericoSeReparaYLoDemasSeConserva",
     "; comentario de otro programa\r\n[Otro]\r\nClave = valor sin punto y coma\r\n\r\n"
     "[ODBC]\r\nQueryTimeout=abc;\r\nDBName=Tervion;\r\n\r\n[Main]\r\nCodCiudad=05001;\r\n",
     "", "", 60, "Tervion", "05001",
     QByteArray("; comentario de otro programa\r\n[Otro]\r\nClave = valor sin punto y coma\r\n\r\n"
                "[ODBC]\r\nQueryTimeout=60;\r\nDBName=Tervion;\r\n\r\n[Main]\r\nCodCiudad=05001;\r\n")},
    {"SinPuntoYComaElTiempoSeTomaEntero", "[ODBC]\nQueryTimeout=30\nUserNameBD=sa\n", "", "", 30,
     "", "", std::nullopt},
    {"TiempoVacioNoEsNumero", "[ODBC]\nQueryTimeout=;\nDBName=X;\n", "", "", 60, "X", "",
     QByteArray("[ODBC]\nQueryTimeout=60;\nDBName=X;\n")},
    {"MarcaBADEsVacio", "[ODBC]\nDBName=BAD;\nQueryTimeout=15;\n", "", "", 15, "", "", std::nullopt},
    {"BlancosAlrededorYTextoTrasElPuntoYComa", "[ODBC]\nUserNameBD= sa ;extra\nQueryTimeout=15;\n",
     "sa", "", 15, "", "", std::nullopt},
    {"SeccionesYClavesSinDistinguirMayusculas",
     "[odbc]\nusernamebd=x;\nQUERYTIMEOUT=9;\n[MAIN]\ncodciudad=11001;\n", "x", "", 9, "",
     "11001", std::nullopt},
    {"TiempoConDecimalesRedondeaAlPar", "[ODBC]\nQueryTimeout=2.5;\n", "", "", 2, "", "",
     std::nullopt},
    {"TiempoConExponente", "[ODBC]\nQueryTimeout= 1e2 ;\n", "", "", 100, "", "", std::nullopt},
    {"SeccionFaltanteSeAgregaAlFinal", "[Main]\nCodCiudad=05001;", "", "", 60, "", "05001",
     QByteArray("[Main]\nCodCiudad=05001;\n[ODBC]\nQueryTimeout=60;\n")},
    {"ClaveFaltanteSeAgregaAlFinalDeSuSeccion",
     "[ODBC]\r\nDBName=Tervion;\r\n\r\n[Main]\r\nCodCiudad=05001;\r\n", "", "", 60, "Tervion",
     "05001",
     QByteArray("[ODBC]\r\nDBName=Tervion;\r\nQueryTimeout=60;\r\n\r\n[Main]\r\nCodCiudad=05001;\r\n")},
    // A value quoted at both ends (after the blanks around it) loses the
    // quotes, double or single; the semicolon rule applies afterwards.
    {"ComillasExterioresSeQuitan",
     "[ODBC]\nDBName= \"Tervion;\" \nUserNameBD='sa;'\nPasswordBD=\" clave ;\"\nQueryTimeout=\"30\"\n"
     "[Main]\nCodCiudad='\"05001;\"'\n",
     "sa", "clave", 30, "Tervion", "\"05001", std::nullopt},
    {"ComillasQueNoCierranSeConservan",
     "[ODBC]\nDBName=\"Tervion;'\nUserNameBD=\"sa;\nPasswordBD=\"\nQueryTimeout=5;\n"
     "[Main]\nCodCiudad=05\"001;\"\n",
     "\"sa", "", 5, "\"Tervion", "05\"001", std::nullopt},
    {"ComillasVaciasDanVacio", "[ODBC]\nDBName=\"\"\nQueryTimeout=''\n", "", "", 60, "", "",
     QByteArray("[ODBC]\nDBName=\"\"\nQueryTimeout=60;\n")},
    // 78 characters and a semicolon fit in the 79 that the buffer holds.
    {"ValorLargoConPuntoYComaDentroDelBuffer",
     "[ODBC]\nUserNameBD=" + QByteArray(78, 'A') + ";" + QByteArray(21, 'B') + "\nQueryTimeout=5;\n",
     QString(78, u'A'), "", 5, "", "", std::nullopt},
    {"ValorLargoConPuntoYComaFueraDelBuffer",
     "[ODBC]\nUserNameBD=" + QByteArray(79, 'A') + ";" + QByteArray(20, 'B') + "\nQueryTimeout=5;\n",
     "", "", 5, "", "", std::nullopt},
};

class Configuracion : public ::testing::TestWithParam<CasoConfiguracion> {};

TEST_P(Configuracion, LeeLosValoresYReparaSoloElTiempo)
{
    const CasoConfiguracion &caso = GetParam();
    CarpetaTemporal carpeta;
    if (caso.archivo)
        carpeta.escribe(QStringLiteral("Tervion.INI"), *caso.archivo);
    // The reader looks only in this folder.
    qputenv("TERVION_SYSTEM_DIR", carpeta.ruta().toUtf8());

    PantallaGrabadora pantalla;
    Contexto ctx(pantalla);
    QStringList avisos;
    ctx.aviso = [&avisos](const QString &texto) { avisos << texto; };
    LeeConfiguracion(ctx);

    // A correct file, or a repair that succeeded, produces no warning.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    EXPECT_EQ(ctx.strUsuarioBD, caso.usuario);
    EXPECT_EQ(ctx.strClaveBD, caso.clave);
    EXPECT_EQ(ctx.lngTiempoConsulta, caso.tiempo);
    EXPECT_EQ(ctx.strNombreBD, caso.dataSource);
    EXPECT_EQ(ctx.strCodCiudad, caso.ciudad);
    // Compared with despues if set, otherwise with the file as written, otherwise with empty text
    // when there was no file.
    EXPECT_EQ(carpeta.lee(QStringLiteral("Tervion.INI")).toStdString(),
              caso.despues.value_or(caso.archivo.value_or(QByteArray())).toStdString());
    // Reading never shows a message on the screen.
    EXPECT_TRUE(pantalla.mensajes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Casos, Configuracion, ::testing::ValuesIn(kCasos),
                         [](const auto &info) { return std::string(info.param.nombre); });

// ------------------------------------------------- writing the time-out back

constexpr uid_t kNadie = 65534; // the unprivileged user "nobody"

// What one read returns: the time-out used and the warnings raised.
struct Lectura {
    qint32 tiempo;
    QStringList avisos;
};

// A fresh Contexto for each read, with warnings gathered instead of shown.
Lectura LeeConAvisos()
{
    PantallaGrabadora pantalla;
    Contexto ctx(pantalla);
    Lectura lectura;
    ctx.aviso = [&lectura](const QString &texto) { lectura.avisos << texto; };
    LeeConfiguracion(ctx);
    lectura.tiempo = ctx.lngTiempoConsulta;
    return lectura;
}

// LeeConfiguracion as a user that owns neither the folder nor the file: the
// caller when the tests run unprivileged, else "nobody" in a child process,
// since root may write anywhere.
Lectura LeeComoOtroUsuario()
{
    // An unprivileged caller already lacks root's right to write anywhere, so it reads directly.
    if (::geteuid() != 0)
        return LeeConAvisos();
    // The child sends its result back through this pipe.
    int tubo[2];
    if (::pipe(tubo) != 0)
        throw std::runtime_error("pipe");
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        ::close(tubo[0]);
        // Supplementary groups and the gid are dropped before the uid, because after setuid the
        // process can no longer change them. Exit code 2 marks that failure.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNadie) != 0 || ::setuid(kNadie) != 0)
            ::_exit(2);
        const Lectura lectura = LeeConAvisos();
        // Sent as the time-out, a newline, then the warnings one per line.
        const QByteArray texto = QByteArray::number(lectura.tiempo) + '\n' + lectura.avisos.join(u'\n').toUtf8();
        // _exit skips the atexit handlers and stdio flushing that the child shares with the test
        // runner. Code 3 marks a short write.
        const bool escrito = ::write(tubo[1], texto.constData(), size_t(texto.size())) == texto.size();
        ::_exit(escrito ? 0 : 3);
    }
    ::close(tubo[1]);
    QByteArray texto;
    char trozo[512];
    // Reads until end of file, which only arrives once the child exits, because the parent has
    // closed its own write end.
    for (ssize_t leidos; (leidos = ::read(tubo[0], trozo, sizeof trozo)) > 0;)
        texto.append(trozo, leidos);
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        throw std::runtime_error("el proceso hijo falló");
    // For "60\n" the newline is at index 2 and the size is 3, so no warning is added rather than
    // one empty warning.
    const qsizetype salto = texto.indexOf('\n');
    Lectura lectura{texto.left(salto).toInt(), {}};
    if (salto + 1 < texto.size())
        lectura.avisos = QString::fromUtf8(texto.mid(salto + 1)).split(u'\n');
    return lectura;
}

struct Estado {
    uid_t dueno;
    gid_t grupo;
    mode_t modo;
};

// Owner, group and permission bits of the path. Throws if stat fails, so a vanished file stops the
// test.
Estado EstadoDe(const QString &ruta)
{
    struct stat datos {};
    if (::stat(QFile::encodeName(ruta).constData(), &datos) != 0)
        throw std::runtime_error("stat " + ruta.toStdString());
    return {datos.st_uid, datos.st_gid, mode_t(datos.st_mode & 07777)};
}

// A time-out that is not a number, followed by the same text after repair.
const QByteArray kTiempoMalo = "[ODBC]\r\nQueryTimeout=abc;\r\nDBName=Tervion;\r\n";
const QByteArray kTiempoReparado = "[ODBC]\r\nQueryTimeout=60;\r\nDBName=Tervion;\r\n";

// A shared settings file keeps its owner, group and mode when the time-out
// is written back (the owner can only be handed over when the tests run as
// root).
TEST(EscrituraDelTiempo, ElArchivoConservaDuenoGrupoYModo)
{
    CarpetaTemporal carpeta;
    const QString ini = carpeta.ruta(QStringLiteral("Tervion.INI"));
    carpeta.escribe(QStringLiteral("Tervion.INI"), kTiempoMalo);
    // A shared mode that the repaired file must keep.
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0640), 0);
    if (::geteuid() == 0) {
        // As root the file is given to nobody, so keeping the owner really takes effect.
        ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), kNadie, kNadie), 0);
    }
    const Estado antes = EstadoDe(ini);
    qputenv("TERVION_SYSTEM_DIR", carpeta.ruta().toUtf8());

    const Lectura lectura = LeeConAvisos();
    EXPECT_EQ(lectura.tiempo, 60);
    EXPECT_TRUE(lectura.avisos.isEmpty()) << lectura.avisos.join(u'\n').toStdString();
    EXPECT_EQ(carpeta.lee(QStringLiteral("Tervion.INI")).toStdString(), kTiempoReparado.toStdString());
    const Estado despues = EstadoDe(ini);
    EXPECT_EQ(despues.dueno, antes.dueno);
    EXPECT_EQ(despues.grupo, antes.grupo);
    EXPECT_EQ(despues.modo, mode_t(0640));
}

// The file and its folder as another user finds them. A file that user may
// write is written back, keeping its owner and mode (in place where the
// folder takes no new file or the owner could not be handed over); one that
// user may not write is left alone and the failure reported. 60 is used
// either way.
struct CasoPermisos {
    const char *nombre;
    mode_t carpeta, archivo;
    bool escrito;
};

// escrito says whether the reader, who owns neither folder nor file, should manage to repair it.
// The file's mode decides this; a 0555 folder only rules out putting a new file beside it.
const CasoPermisos kPermisos[] = {
    {"CarpetaYArchivoEscribibles", 0777, 0666, true},
    {"CarpetaSinEscrituraArchivoEscribible", 0555, 0666, true},
    {"NadaEscribible", 0555, 0444, false},
    {"ArchivoDeSoloLecturaEnCarpetaEscribible", 0777, 0444, false},
};

class Permisos : public ::testing::TestWithParam<CasoPermisos> {};

TEST_P(Permisos, EscribeConservandoDuenoOInforma)
{
    const CasoPermisos &caso = GetParam();
    CarpetaTemporal carpeta;
    const QString sistema = carpeta.ruta(QStringLiteral("sistema"));
    const QString ini = sistema + QStringLiteral("/Tervion.INI");
    ASSERT_TRUE(QDir().mkdir(sistema));
    carpeta.escribe(QStringLiteral("sistema/Tervion.INI"), kTiempoMalo);
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), caso.archivo), 0);
    // The parent must be searchable for the other user to reach the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(carpeta.ruta()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(sistema).constData(), caso.carpeta), 0);
    // On any exit, including a failed ASSERT, the folder goes back to 0755 so entries can be
    // removed from it again.
    const std::unique_ptr<const QString, void (*)(const QString *)> reabre(
        &sistema, [](const QString *ruta) { ::chmod(QFile::encodeName(*ruta).constData(), 0755); });
    qputenv("TERVION_SYSTEM_DIR", sistema.toUtf8());
    const Estado antes = EstadoDe(ini);

    const Lectura lectura = LeeComoOtroUsuario();
    EXPECT_EQ(lectura.tiempo, 60);
    EXPECT_EQ(carpeta.lee(QStringLiteral("sistema/Tervion.INI")).toStdString(),
              (caso.escrito ? kTiempoReparado : kTiempoMalo).toStdString());
    if (caso.escrito) {
        EXPECT_TRUE(lectura.avisos.isEmpty()) << lectura.avisos.join(u'\n').toStdString();
    } else {
        // Exactly one warning, and it names the file.
        ASSERT_EQ(lectura.avisos.size(), 1);
        EXPECT_TRUE(lectura.avisos[0].contains(ini)) << lectura.avisos[0].toStdString();
    }
    const Estado despues = EstadoDe(ini);
    EXPECT_EQ(despues.dueno, antes.dueno);
    EXPECT_EQ(despues.grupo, antes.grupo);
    // The file's mode is unchanged and still equals the case's.
    EXPECT_EQ(despues.modo, caso.archivo);
}

INSTANTIATE_TEST_SUITE_P(Casos, Permisos, ::testing::ValuesIn(kPermisos),
                         [](const auto &info) { return std::string(info.param.nombre); });

// Where the settings are looked for: a folder given by --system-dir
// (TERVION_SYSTEM_DIR) is the only place; the user's folder is read only
// without it.
struct CasoBusqueda {
    const char *nombre;
    bool enSistemaDado, enUsuario;
    // Which file supplied DBName.
    const char *leido; // the data source read: "dado", "usuario" or "" (none)
};

// With a given folder only that folder is searched, even when the user's file exists.
const CasoBusqueda kBusquedas[] = {
    {"LaCarpetaDadaVaPrimero", true, true, "dado"},
    {"SinArchivoEnLaDadaNoSeLeeElDelUsuario", false, true, ""},
    {"SoloEnLaDada", true, false, "dado"},
    {"NingunoExiste", false, false, ""},
};

class Busqueda : public ::testing::TestWithParam<CasoBusqueda> {};

TEST_P(Busqueda, ElPrimeroQueExisteSeLeeYNadaSeCrea)
{
    const CasoBusqueda &caso = GetParam();
    if (QFileInfo::exists(QStringLiteral("/etc/Tervion.INI")))
        GTEST_SKIP() << "este equipo tiene /etc/Tervion.INI";
    CarpetaTemporal dado, usuario;
    if (caso.enSistemaDado)
        dado.escribe(QStringLiteral("Tervion.INI"), "[ODBC]\nDBName=dado;\n");
    if (caso.enUsuario) {
        // The user's file lives in the kelvora subfolder of XDG_CONFIG_HOME.
        ASSERT_TRUE(QDir(usuario.ruta()).mkdir(QStringLiteral("kelvora")));
        usuario.escribe(QStringLiteral("kelvora/Tervion.INI"), "[ODBC]\nDBName=usuario;\n");
    }
    qputenv("TERVION_SYSTEM_DIR", dado.ruta().toUtf8());
    qputenv("XDG_CONFIG_HOME", usuario.ruta().toUtf8());
    const QStringList lugares{dado.ruta(QStringLiteral("Tervion.INI")), usuario.ruta(QStringLiteral("kelvora/Tervion.INI"))};
    // Only the given folder's path is listed.
    EXPECT_EQ(LugaresDeConfiguracion(), lugares.mid(0, 1));

    PantallaGrabadora pantalla;
    Contexto ctx(pantalla);
    QStringList avisos;
    ctx.aviso = [&avisos](const QString &texto) { avisos << texto; };
    LeeConfiguracion(ctx);
    EXPECT_EQ(ctx.strNombreBD, QString::fromUtf8(caso.leido));
    EXPECT_EQ(ctx.lngTiempoConsulta, 60);
    // The path read when a file was found; empty otherwise.
    const QString esperado = *caso.leido == 0 ? QString() : lugares[0];
    EXPECT_EQ(ArchivoConfiguracion(), esperado);
    if (esperado.isEmpty()) {
        // When nothing was read, the message starts by naming the given path.
        EXPECT_TRUE(FaltaConfiguracion().startsWith(QStringLiteral("No existe el archivo de configuración ") + lugares[0]))
            << FaltaConfiguracion().toStdString();
    }
    // The time-out goes back into the file read, and only there.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    // Reading created no file in either place.
    EXPECT_EQ(QFileInfo::exists(lugares[0]), caso.enSistemaDado);
    EXPECT_EQ(QFileInfo::exists(lugares[1]), caso.enUsuario);
    if (!esperado.isEmpty()) {
        QFile leido(esperado);
        ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
        EXPECT_TRUE(leido.readAll().contains("QueryTimeout=60;"));
    }
    if (caso.enUsuario) {
        // The user's file was not read, so it was not repaired either.
        EXPECT_FALSE(usuario.lee(QStringLiteral("kelvora/Tervion.INI")).contains("QueryTimeout"));
    }
    qunsetenv("XDG_CONFIG_HOME");
}

INSTANTIATE_TEST_SUITE_P(Casos, Busqueda, ::testing::ValuesIn(kBusquedas),
                         [](const auto &info) { return std::string(info.param.nombre); });

// The annotated example that the package ships reads as a working file and
// needs no repair.
TEST(EjemploDeConfiguracion, SeLeeTalCual)
{
    CarpetaTemporal carpeta;
    QFile ejemplo(QStringLiteral(KELVORA_FUENTES "/packaging/Tervion.INI"));
    ASSERT_TRUE(ejemplo.open(QIODevice::ReadOnly));
    const QByteArray contenido = ejemplo.readAll();
    carpeta.escribe(QStringLiteral("Tervion.INI"), contenido);
    qputenv("TERVION_SYSTEM_DIR", carpeta.ruta().toUtf8());
    const Lectura lectura = LeeConAvisos();
    EXPECT_TRUE(lectura.avisos.isEmpty());
    EXPECT_EQ(lectura.tiempo, 60);
    PantallaGrabadora pantalla;
    Contexto ctx(pantalla);
    LeeConfiguracion(ctx);
    EXPECT_EQ(ctx.strNombreBD, u"Tervion");
    EXPECT_EQ(ctx.strCodCiudad, u"05001");
    EXPECT_EQ(ctx.strUsuarioBD, u"");
    // The file has no AccessPassword key, so the default value is kept.
    EXPECT_EQ(ctx.strClaveAccess, u"912.604.385-7");
    // The example needed no repair, so it is unchanged byte for byte.
    EXPECT_EQ(carpeta.lee(QStringLiteral("Tervion.INI")), contenido);
}

TEST(Busqueda, SinCarpetaDadaElUsuarioYElSistema)
{
    qunsetenv("TERVION_SYSTEM_DIR");
    // With no given folder, the user's file comes first and /etc second.
    qputenv("XDG_CONFIG_HOME", "/home/ana/.cfg");
    EXPECT_EQ(LugaresDeConfiguracion(),
              QStringList({QStringLiteral("/home/ana/.cfg/kelvora/Tervion.INI"), QStringLiteral("/etc/Tervion.INI")}));
    qunsetenv("XDG_CONFIG_HOME");
    const QByteArray casa = qgetenv("HOME");
    qputenv("HOME", "/home/luis");
    // Without XDG_CONFIG_HOME the user's file is under HOME/.config.
    EXPECT_EQ(LugaresDeConfiguracion().constFirst(), QStringLiteral("/home/luis/.config/kelvora/Tervion.INI"));
    qputenv("HOME", casa);
}

// A settings file that is not a regular file, or is too large to be one, is
// not read (a FIFO would hold the start-up for ever) nor written: one warning
// names it and the values are those of a missing file.
struct CasoNoRegular {
    const char *nombre;
    std::function<void(const CarpetaTemporal &, const QString &)> crea;
};

// A FIFO, a folder, a link to /dev/zero, and a sparse regular file one byte over kLimitePerfil.
const CasoNoRegular kNoRegulares[] = {
    {"Fifo", [](const auto &c, const auto &n) { c.creaEspecial(n, CarpetaTemporal::Especial::Fifo); }},
    {"Carpeta", [](const auto &c, const auto &n) { c.creaEspecial(n, CarpetaTemporal::Especial::Carpeta); }},
    {"EnlaceADevZero",
     [](const auto &c, const auto &n) { c.creaEspecial(n, CarpetaTemporal::Especial::EnlaceACero); }},
    {"MasGrandeQueElLimite", [](const auto &c, const auto &n) { c.creaDisperso(n, kLimitePerfil + 1); }},
};

class ConfiguracionNoRegular : public ::testing::TestWithParam<CasoNoRegular> {};

TEST_P(ConfiguracionNoRegular, NoSeLeeNiSeEscribeYSeNombra)
{
    CarpetaTemporal carpeta;
    GetParam().crea(carpeta, QStringLiteral("Tervion.INI"));
    // Saved so the file's type and size can be compared after the read.
    const QFileInfo antes(carpeta.ruta(QStringLiteral("Tervion.INI")));
    qputenv("TERVION_SYSTEM_DIR", carpeta.ruta().toUtf8());

    const Lectura lectura = LeeConAvisos();

    EXPECT_EQ(lectura.tiempo, 60);
    // One warning, naming the file.
    ASSERT_EQ(lectura.avisos.size(), 1);
    EXPECT_TRUE(lectura.avisos[0].contains(carpeta.ruta(QStringLiteral("Tervion.INI"))))
        << lectura.avisos[0].toStdString();
    const QFileInfo despues(carpeta.ruta(QStringLiteral("Tervion.INI")));
    // The entry keeps its type, link status and size: it was neither read nor replaced.
    EXPECT_EQ(despues.isFile(), antes.isFile());
    EXPECT_EQ(despues.isSymLink(), antes.isSymLink());
    EXPECT_EQ(despues.size(), antes.size());
}

INSTANTIATE_TEST_SUITE_P(Casos, ConfiguracionNoRegular, ::testing::ValuesIn(kNoRegulares),
                         [](const auto &info) { return std::string(info.param.nombre); });

TEST(ConfiguracionAccess, LasClavesDeAccessSonAjustesConSusValoresDeSiempre)
{
    CarpetaTemporal carpeta;
    qputenv("TERVION_SYSTEM_DIR", carpeta.ruta().toUtf8());
    PantallaGrabadora pantalla;
    Contexto ctx(pantalla);

    // Without the AccessPassword keys, both fields take their defaults.
    carpeta.escribe(QStringLiteral("Tervion.INI"), "[ODBC]\nQueryTimeout=5;\n");
    LeeConfiguracion(ctx);
    EXPECT_EQ(ctx.strClaveAccess, u"912.604.385-7");
    EXPECT_EQ(ctx.strClaveAccessAlterna, u"48KdeRWuTaLoiMEpYa3");

    // When present, the two keys replace both values.
    carpeta.escribe(QStringLiteral("Tervion.INI"),
                    "[ODBC]\nQueryTimeout=5;\nAccessPassword=uno;\nAccessPasswordAlt=dos;\n");
    LeeConfiguracion(ctx);
    EXPECT_EQ(ctx.strClaveAccess, u"uno");
    EXPECT_EQ(ctx.strClaveAccessAlterna, u"dos");
}

// The login time-out: 30 seconds unless the setting holds a number of
// seconds; never written back.
TEST(ConfiguracionTiempoConexion, TreintaSegundosSalvoUnNumero)
{
    CarpetaTemporal carpeta;
    qputenv("TERVION_SYSTEM_DIR", carpeta.ruta().toUtf8());
    PantallaGrabadora pantalla;
    Contexto ctx(pantalla);
    // Blanks are trimmed and 0 is accepted. Text, negative numbers and a value without a semicolon
    // all give 30.
    const struct {
        QByteArray linea;
        qint32 tiempo;
    } casos[] = {{"", 30}, {"LoginTimeout=5;\n", 5}, {"LoginTimeout= 0 ;\n", 0}, {"LoginTimeout=abc;\n", 30},
                 {"LoginTimeout=-4;\n", 30}, {"LoginTimeout=5\n", 30}};
    for (const auto &caso : casos) {
        const QByteArray archivo = "[ODBC]\nQueryTimeout=5;\n" + caso.linea;
        carpeta.escribe(QStringLiteral("Tervion.INI"), archivo);
        LeeConfiguracion(ctx);
        EXPECT_EQ(ctx.lngTiempoConexion, caso.tiempo) << caso.linea.constData();
        // The file is never rewritten, whatever the value.
        EXPECT_EQ(carpeta.lee(QStringLiteral("Tervion.INI")), archivo);
    }
}

TEST(DirectorioSistema, VariableDeEntornoOEtc)
{
    qputenv("TERVION_SYSTEM_DIR", "/opt/tervion");
    // A separator is appended to the folder given in the environment.
    EXPECT_EQ(DirectorioSistema(), u"/opt/tervion/");
    qunsetenv("TERVION_SYSTEM_DIR");
    EXPECT_EQ(DirectorioSistema(), u"/etc/");
}

TEST(AgregaSeparador, SoloCuandoFalta)
{
    // A trailing blank defers to the character before it. "/etc/ " already ends in a separator and
    // is kept. In "C:\WINDOWS\SYSTEM32 " the blank is replaced by the platform's separator.
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("C:\\WINDOWS\\SYSTEM32\\"), QStringLiteral("C:\\WINDOWS\\SYSTEM32\\")},
        {QStringLiteral("/etc/"), QStringLiteral("/etc/")},
        {QStringLiteral("/etc/ "), QStringLiteral("/etc/ ")},
        {QStringLiteral("/etc"), QStringLiteral("/etc/")},
        // The platform's own separator is appended: a backslash on Windows.
        {QStringLiteral("C:\\WINDOWS\\SYSTEM32 "), QStringLiteral("C:\\WINDOWS\\SYSTEM32/")},
    };
    for (const auto &[entrada, salida] : casos) {
        QString texto = entrada;
        AgregaSeparador(texto);
        EXPECT_EQ(texto, salida) << entrada.toStdString();
    }
}

TEST(QuitaNulos, CortaEnElPrimerNulo)
{
    // Eleven characters with a NUL at index 4 are cut down to "/etc".
    EXPECT_EQ(QuitaNulos(QString::fromUtf16(u"/etc\0basura", 11)), u"/etc");
    EXPECT_EQ(QuitaNulos(QStringLiteral("/etc")), u"/etc");
}

} // namespace
