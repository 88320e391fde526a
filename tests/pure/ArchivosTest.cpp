/*
 * Tests the helpers that write files whole, the statement log, the masking of password values in
 * logged SQL, the private copy of a SQLite database and the choice of the per-user folder. Each
 * test builds its files in a CarpetaTemporal and then checks contents, permission bits and the
 * folder's listing. Write failures are forced without root by DiscoLleno, which lowers the
 * process's file-size limit while it lives, and also by /dev/full and, under root, by a small
 * tmpfs. Tests that point the code at other folders set environment variables and unset or restore
 * them before returning, because all tests share one process.
 */
#include "comun/ArchivoBitacora.h"
#include "comun/ArchivoEntero.h"
#include "comun/CarpetaPrivada.h"
#include "db/CopiaSqlite.h"
#include "db/SinClaves.h"
#include "comun/Contexto.h"
#include "inicio/ArchivoIni.h"
#include "inicio/Configuracion.h"
#include "inicio/Preparacion.h"
#include "db/Error.h"
#include "support/PantallaGrabadora.h"
#include "support/Temporal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvora;

namespace {

// Keeps only the permission, set-id and sticky bits (mask 07777) of the path, following links. It
// gives 0 when stat fails, so a missing file never matches an expected mode such as 0600.
mode_t Modo(const QString &ruta)
{
    struct stat datos {};
    return ::stat(QFile::encodeName(ruta).constData(), &datos) == 0 ? datos.st_mode & 07777 : 0;
}

// No file of this process grows past `bytes` while it lives: a disk that
// fills half-way through a writing, without root.
class DiscoLleno {
public:
    // Saves the old limits and the old SIGXFSZ handler for the destructor. The signal is ignored
    // so that writing past the limit makes write fail with EFBIG instead of killing the test
    // process.
    explicit DiscoLleno(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &antes_);
        senal_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered and the hard limit is kept, which lets the destructor
        // raise the soft limit back without privilege.
        const rlimit limite{bytes, antes_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    // Undoes the constructor. Tests hold the object in its own block, so the checks that follow
    // read and list files without the limit.
    ~DiscoLleno()
    {
        ::setrlimit(RLIMIT_FSIZE, &antes_);
        std::signal(SIGXFSZ, senal_);
    }

private:
    // Limits in force before construction, both soft and hard.
    rlimit antes_{};
    // Handler that was installed before SIGXFSZ was ignored.
    void (*senal_)(int) = nullptr;
};

// What a folder holds, hidden files included: a writing that failed leaves
// no temporary file behind.
QStringList Contenido(const CarpetaTemporal &carpeta)
{
    // Hidden entries are included, so a hidden temporary left behind by a failed write would also
    // show up. Names are sorted, so the list can be compared to a literal.
    return QDir(carpeta.ruta()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The test expects an empty returned string whenever the replacement succeeds.
TEST(ArchivoEntero, ReemplazaEnteroConElModoDeCadaUso)
{
    CarpetaTemporal carpeta;
    const QString informe = carpeta.ruta(QStringLiteral("informe.json"));
    carpeta.escribe(QStringLiteral("informe.json"), "anterior");
    ::chmod(QFile::encodeName(informe).constData(), 0644);
    // The old file was set to 0644 first, so the 0600 checked next comes from the Privado mode and
    // not from the file it replaced.
    EXPECT_EQ(GuardaArchivo(informe, "nuevo", ModoArchivo::Privado), QString());
    EXPECT_EQ(carpeta.lee(QStringLiteral("informe.json")), "nuevo");
    EXPECT_EQ(Modo(informe), 0600u) << "un informe reemplazado queda solo para su dueño";

    const QString ini = carpeta.ruta(QStringLiteral("Tervion.INI"));
    carpeta.escribe(QStringLiteral("Tervion.INI"), "[ODBC]\n");
    ::chmod(QFile::encodeName(ini).constData(), 0640);
    // ComoElAnterior carries the old file's 0640 over to the new one.
    EXPECT_EQ(GuardaArchivo(ini, "[ODBC]\nDBName=x;\n", ModoArchivo::ComoElAnterior), QString());
    EXPECT_EQ(Modo(ini), 0640u);

    // Through a link the file it names is replaced, and the link stays.
    ASSERT_EQ(::symlink("Tervion.INI", QFile::encodeName(carpeta.ruta(QStringLiteral("enlace.ini"))).constData()), 0);
    // The link is written through: its target gets the new text, and the link itself still exists.
    EXPECT_EQ(GuardaArchivo(carpeta.ruta(QStringLiteral("enlace.ini")), "otro", ModoArchivo::ComoElAnterior), QString());
    EXPECT_TRUE(QFileInfo(carpeta.ruta(QStringLiteral("enlace.ini"))).isSymLink());
    EXPECT_EQ(carpeta.lee(QStringLiteral("Tervion.INI")), "otro");
    // Exactly the three names remain after three replacements, so no temporary is left beside
    // them.
    EXPECT_EQ(Contenido(carpeta), QStringList({u"Tervion.INI"_qs, u"enlace.ini"_qs, u"informe.json"_qs}));
}

// A disk that fills half-way, a device that takes nothing, a missing
// folder: the old file stays whole, nothing is left beside it, and the
// message names the file and says why in Spanish.
TEST(ArchivoEntero, UnaFallaDejaElAnteriorEnteroYDiceElPorque)
{
    CarpetaTemporal carpeta;
    const QString archivo = carpeta.ruta(QStringLiteral("informe.json"));
    carpeta.escribe(QStringLiteral("informe.json"), "anterior");
    {
        // A 100-byte limit against a 5000-byte write makes the write fail with EFBIG. The test
        // expects the message for that case, "el archivo es demasiado grande".
        const DiscoLleno lleno(100);
        EXPECT_EQ(GuardaArchivo(archivo, QByteArray(5000, 'x'), ModoArchivo::Privado),
                  QStringLiteral("No se pudo escribir %1: el archivo es demasiado grande.").arg(archivo));
    }
    // Checked after the block that lifts the limit: the old text is intact and no partial file is
    // left in the folder.
    EXPECT_EQ(carpeta.lee(QStringLiteral("informe.json")), "anterior");
    EXPECT_EQ(Contenido(carpeta), QStringList{u"informe.json"_qs});

    // /dev/full rejects every write with ENOSPC, and the test expects the no-space message for it.
    EXPECT_EQ(GuardaArchivo(QStringLiteral("/dev/full"), "x", ModoArchivo::Privado),
              QStringLiteral("No se pudo escribir /dev/full: no hay espacio en el disco."));
    // The parent folder does not exist, and the test expects the message for ENOENT.
    EXPECT_EQ(GuardaArchivo(carpeta.ruta(QStringLiteral("no/existe.json")), "x", ModoArchivo::Privado),
              QStringLiteral("No se pudo escribir %1: no existe el archivo o la carpeta.")
                  .arg(carpeta.ruta(QStringLiteral("no/existe.json"))));
    // RevisaDestino checks the destination before any write, and its message names the missing
    // folder as well as the file.
    EXPECT_EQ(RevisaDestino(carpeta.ruta(QStringLiteral("no/existe.json"))),
              QStringLiteral("No se puede escribir %1: la carpeta %2 no existe.")
                  .arg(carpeta.ruta(QStringLiteral("no/existe.json")), carpeta.ruta(QStringLiteral("no"))));
    EXPECT_EQ(RevisaDestino(archivo), QString());
    // Neither GuardaArchivo nor RevisaDestino created the missing folder.
    EXPECT_FALSE(QFileInfo::exists(carpeta.ruta(QStringLiteral("no"))));
}

// The real thing where the tests run as root: a small tmpfs filled up.
TEST(ArchivoEntero, DiscoLlenoDeVerdad)
{
    // Mounting needs root, so other accounts skip this test instead of failing it.
    if (::geteuid() != 0)
        GTEST_SKIP() << "montar un tmpfs necesita root";
    CarpetaTemporal carpeta;
    const QString punto = carpeta.ruta(QStringLiteral("disco"));
    QDir().mkdir(punto);
    // Mounts a 64 KiB tmpfs over a folder inside the temporary one. If the mount fails for any
    // reason, the test is skipped.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=64k"), QStringLiteral("tmpfs"), punto})
        != 0)
        GTEST_SKIP() << "no se pudo montar un tmpfs";
    const QString ini = QDir(punto).filePath(QStringLiteral("Tervion.INI"));
    // Written to the tmpfs before it fills, so that a complete old file exists and can be compared
    // afterwards.
    const QByteArray anterior = "[ODBC]\nUserNameBD=;\nPasswordBD=;\nDBName=Tervion;\n\n[Main]\nCodCiudad=05001;\n";
    QFile original(ini);
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    original.write(anterior);
    original.close();
    QFile relleno(QDir(punto).filePath(QStringLiteral("relleno")));
    ASSERT_TRUE(relleno.open(QIODevice::WriteOnly));
    // Fills the remaining space in 4 KiB blocks until a write or a flush fails, so the replacement
    // finds no room at all.
    while (relleno.write(QByteArray(4096, 'r')) > 0 && relleno.flush())
        ;
    relleno.close();
    QString falla;
    // GuardaConfiguracion reports failure by throwing Error, and its description is kept for the
    // check below.
    try {
        GuardaConfiguracion(ini, QStringLiteral("OtraBase"), QStringLiteral("05002"));
    } catch (const Error &e) {
        falla = e.descripcion();
    }
    QFile leido(ini);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    EXPECT_EQ(leido.readAll(), anterior);
    leido.close();
    // Listed before unmounting, because after umount the folder shows the mount point's own
    // contents.
    const QStringList quedan = QDir(punto).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QProcess::execute(QStringLiteral("umount"), {punto});
    EXPECT_EQ(falla, QStringLiteral("No se pudo escribir %1: no hay espacio en el disco.").arg(ini));
    // Only the original and the filler remain, so no temporary was left on the full disk.
    EXPECT_EQ(quedan, QStringList({u"Tervion.INI"_qs, u"relleno"_qs}));
}

// The settings are written once for all their keys: a failure leaves the
// old ones whole, never the new data source with the old municipality.
TEST(ArchivoEntero, LaConfiguracionSeGuardaDeUnaVez)
{
    CarpetaTemporal carpeta;
    const QString ini = carpeta.ruta(QStringLiteral("Tervion.INI"));
    const QByteArray anterior = "[ODBC]\r\nDBName=Vieja;\r\nQueryTimeout=60;\r\n\r\n[Main]\r\nCodCiudad=05001;\r\n";
    carpeta.escribe(QStringLiteral("Tervion.INI"), anterior);
    {
        // The limit is 2 bytes over the old size. The new text changes DBName from "Vieja" to
        // "NuevaMasLarga", 8 more bytes, and keeps CodCiudad at the same length, so the whole file
        // cannot fit.
        const DiscoLleno lleno(anterior.size() + 2);
        EXPECT_THROW(GuardaConfiguracion(ini, QStringLiteral("NuevaMasLarga"), QStringLiteral("05002")), Error);
    }
    EXPECT_EQ(carpeta.lee(QStringLiteral("Tervion.INI")), anterior);
    // Without the limit, both keys change in the same write.
    GuardaConfiguracion(ini, QStringLiteral("NuevaMasLarga"), QStringLiteral("05002"));
    EXPECT_EQ(carpeta.lee(QStringLiteral("Tervion.INI")),
              "[ODBC]\r\nDBName=NuevaMasLarga;\r\nQueryTimeout=60;\r\n\r\n[Main]\r\nCodCiudad=05002;\r\n");
    EXPECT_EQ(Contenido(carpeta), QStringList{u"Tervion.INI"_qs});

    // The time-out's repair at start-up: the same, and the warning says why.
    const QByteArray sinTiempo = "[ODBC]\r\nDBName=Vieja;\r\n\r\n[Main]\r\nCodCiudad=05001;\r\n";
    carpeta.escribe(QStringLiteral("Tervion.INI"), sinTiempo);
    // Makes LeeConfiguracion look for the settings file in this folder.
    qputenv("TERVION_SYSTEM_DIR", QFile::encodeName(carpeta.ruta()));
    PantallaGrabadora pantalla;
    Contexto ctx(pantalla);
    QStringList avisos;
    // Warnings are collected here instead of being shown, so they can be compared.
    ctx.aviso = [&avisos](const QString &texto) { avisos << texto; };
    {
        const DiscoLleno lleno(sinTiempo.size() + 2);
        LeeConfiguracion(ctx);
    }
    qunsetenv("TERVION_SYSTEM_DIR");
    // The time-out in use is 60 even though writing it back failed.
    EXPECT_EQ(ctx.lngTiempoConsulta, 60);
    EXPECT_EQ(carpeta.lee(QStringLiteral("Tervion.INI")), sinTiempo);
    // The warning joins the write failure text with the line that was not saved and the value used
    // instead.
    EXPECT_EQ(avisos, QStringList{QStringLiteral("No se pudo escribir %1: el archivo es demasiado grande. No se guardó "
                                                 "QueryTimeout=60;, se usa 60.")
                                      .arg(ini)});
}

// The log: lines before its opening are kept (the file is not touched),
// the file is its owner's alone, and a write that fails is told.
TEST(ArchivoBitacora, GuardaHastaAbrirYDiceCuandoNoPuedeEscribir)
{
    CarpetaTemporal carpeta;
    const QString ruta = carpeta.ruta(QStringLiteral("sentencias.log"));
    // Old content and mode 0644. The log must leave them untouched until abre, and abre replaces
    // both.
    carpeta.escribe(QStringLiteral("sentencias.log"), "de la copia que corre\n");
    ::chmod(QFile::encodeName(ruta).constData(), 0644);
    {
        ArchivoBitacora bitacora(ruta);
        // Before abre, anota keeps the line and reports success without touching the file, as the
        // next check shows.
        EXPECT_TRUE(bitacora.anota(QStringLiteral("SELECT 1")));
        EXPECT_EQ(carpeta.lee(QStringLiteral("sentencias.log")), "de la copia que corre\n");
        ASSERT_TRUE(bitacora.abre());
        EXPECT_TRUE(bitacora.anota(QStringLiteral("SELECT 2")));
        // After abre, the line kept earlier comes first, followed by the new one, and the old
        // content is gone.
        EXPECT_EQ(carpeta.lee(QStringLiteral("sentencias.log")), "SELECT 1\nSELECT 2\n");
        EXPECT_EQ(Modo(ruta), 0600u);
    }
    // On /dev/full, anota still succeeds before abre. abre then fails, any later anota returns
    // false, and falla gives a message that names the log.
    ArchivoBitacora llena(QStringLiteral("/dev/full"));
    llena.anota(QStringLiteral("SELECT 1"));
    EXPECT_FALSE(llena.abre());
    EXPECT_FALSE(llena.anota(QStringLiteral("SELECT 2")));
    EXPECT_EQ(llena.falla(),
              QStringLiteral("No se pudo escribir el registro de sentencias /dev/full: no hay espacio en el disco."));
}

// A value written into the password column reads '***' in the log's text;
// the rest of the statement, and any other column, as it was.
struct CasoClave {
    // Suffix of the generated test name.
    const char *nombre;
    // Statement as run.
    const char16_t *sentencia;
    // Text expected in the log.
    const char16_t *enLaBitacora;
};

// A doubled quote ('Cla''ve1') and a comma inside a string stay part of one value. Values in
// several rows, column names in brackets and whole function calls are all replaced. The column
// name matches in any case. NULL and the ? placeholders are left as they are.
const CasoClave kClaves[] = {
    {"InsertDeUsuarioTxt",
     u"INSERT INTO Usuario (Cod_Usuario, Nombre_Usuario, Passw_Usuario) VALUES ('JPEREZ', 'Juan, hijo', 'Cla''ve1')",
     u"INSERT INTO Usuario (Cod_Usuario, Nombre_Usuario, Passw_Usuario) VALUES ('JPEREZ', 'Juan, hijo', '***')"},
    {"VariasFilasYCorchetes",
     u"insert into [Usuario] ([Passw_Usuario], Cod_Usuario) values ('a1', 'X'), (upper('b2'), 'Y')",
     u"insert into [Usuario] ([Passw_Usuario], Cod_Usuario) values ('***', 'X'), ('***', 'Y')"},
    {"Update", u"UPDATE Usuario SET Nombre_Usuario = 'Ana', passw_usuario = 'secreta' WHERE Cod_Usuario = 'ANA'",
     u"UPDATE Usuario SET Nombre_Usuario = 'Ana', passw_usuario = '***' WHERE Cod_Usuario = 'ANA'"},
    {"NuloNoSeOculta", u"INSERT INTO Usuario (Cod_Usuario, Passw_Usuario) VALUES ('X', NULL)",
     u"INSERT INTO Usuario (Cod_Usuario, Passw_Usuario) VALUES ('X', NULL)"},
    {"SinLaColumna", u"INSERT INTO Municipio (Cod_Municipio, Nombre) VALUES ('05001', 'Medellín')",
     u"INSERT INTO Municipio (Cod_Municipio, Nombre) VALUES ('05001', 'Medellín')"},
    {"PlantillaConMarcas", u"UPDATE Usuario SET Passw_Usuario = ? WHERE Cod_Usuario = ?",
     u"UPDATE Usuario SET Passw_Usuario = ? WHERE Cod_Usuario = ?"},
};

class Claves : public ::testing::TestWithParam<CasoClave> {};

TEST_P(Claves, LaBitacoraNoMuestraLaContrasena)
{
    // The char16_t literals end in a NUL, which fromUtf16 without a length relies on.
    EXPECT_EQ(SinClaves(QString::fromUtf16(GetParam().sentencia)), QString::fromUtf16(GetParam().enLaBitacora));
}

// Each case is named by its nombre, so a failure shows which statement failed.
INSTANTIATE_TEST_SUITE_P(Casos, Claves, ::testing::ValuesIn(kClaves),
                         [](const auto &info) { return std::string(info.param.nombre); });

// The preview's copy of a database holds people's data: its owner's alone,
// whatever the umask.
TEST(CopiaSqlite, LaCopiaEsSoloDeSuDueno)
{
    CarpetaTemporal carpeta;
    const QString original = carpeta.ruta(QStringLiteral("tervion.db"));
    sqlite3 *base = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(original).constData(), &base), SQLITE_OK);
    // One row holding a document number, so that the copy contains personal data.
    ASSERT_EQ(sqlite3_exec(base, "CREATE TABLE Persona (Documento TEXT); INSERT INTO Persona VALUES ('71234567')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(base);
    // Under umask 022 a new file would normally be 0644, so the 0600 checked below has to be set
    // by CopiaBaseSqlite itself.
    const mode_t antes = ::umask(022);
    CopiaBaseSqlite(original, carpeta.ruta(QStringLiteral("copia.db")), 1000);
    ::umask(antes);
    EXPECT_EQ(Modo(carpeta.ruta(QStringLiteral("copia.db"))), 0600u);
}

// The per-user locks' folder: never one that another account could enter.
TEST(CarpetaDelUsuario, SoloUnaCarpetaPrivada)
{
    CarpetaTemporal raiz;
    // The old values are kept; isNull tells an unset variable apart from an empty one when they
    // are restored at the end.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), cache = qgetenv("XDG_CACHE_HOME"), tmp = qgetenv("TMPDIR");
    const QString privada = raiz.ruta(QStringLiteral("runtime"));
    // A 0700 runtime folder is private, so it is chosen as it is.
    ASSERT_EQ(::mkdir(QFile::encodeName(privada).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(privada));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(raiz.ruta(QStringLiteral("cache"))));
    QDir().mkdir(raiz.ruta(QStringLiteral("tmp")));
    qputenv("TMPDIR", QFile::encodeName(raiz.ruta(QStringLiteral("tmp"))));
    QString motivo;
    EXPECT_EQ(CarpetaDelUsuario(motivo), privada);

    // Open to the others: the user's own folder in the temporary folder is
    // made 0700, and closed again when it was left open.
    ::chmod(QFile::encodeName(privada).constData(), 0777);
    // Once the runtime folder is open to everyone, the choice falls back to a folder under TMPDIR
    // named with the effective uid.
    const QString propia = raiz.ruta(QStringLiteral("tmp/kelvora-%1").arg(::geteuid()));
    EXPECT_EQ(CarpetaDelUsuario(motivo), propia);
    EXPECT_EQ(Modo(propia), 0700u);
    ::chmod(QFile::encodeName(propia).constData(), 0755);
    EXPECT_EQ(CarpetaDelUsuario(motivo), propia);
    EXPECT_EQ(Modo(propia), 0700u);
    // Made there by another account: passed over for the cache folder.
    if (::geteuid() == 0 && ::chown(QFile::encodeName(propia).constData(), 65534, 65534) == 0) {
        EXPECT_EQ(CarpetaDelUsuario(motivo), raiz.ruta(QStringLiteral("cache/kelvora")));
        EXPECT_EQ(Modo(raiz.ruta(QStringLiteral("cache/kelvora"))), 0700u);
    }
    // Puts each variable back, or unsets it if it was unset before the test.
    runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
    cache.isNull() ? qunsetenv("XDG_CACHE_HOME") : qputenv("XDG_CACHE_HOME", cache);
    tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
}

} // namespace
