#include "comun/BloqueoArchivo.h"
#include "inicio/Arranque.h"
#include "inicio/ConectaBaseDatos.h"
#include "db/ConjuntoActualizable.h"
#include "db/OrigenDatos.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <optional>
#include <tuple>
#include "engine/EntornoOdbc.h"

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

const QString kUsuarioInvalido = QStringLiteral(
    "El usuario  o la contraseña de conexión a la base de datos no son válidos");

class ConexionEnMotor : public EnMotor {};

TEST_P(ConexionEnMotor, AbreConLosAjustesFijaElTiempoYDetectaElMotor)
{
    Instalacion instalacion(ajustesAdministrador());
    Contexto &ctx = instalacion.ctx;
    ctx.blnEsAccess = true;

    ASSERT_TRUE(ConectaBaseDatos(ctx, QString(), QString()));
    EXPECT_TRUE(ctx.cnnBD->abierta());
    EXPECT_EQ(ctx.cnnBD->tiempoComando(), 45);
    EXPECT_FALSE(ctx.blnEsAccess);
    EXPECT_EQ(ctx.cnnBD->motor(), esPostgres() ? Motor::PostgreSQL : Motor::SQLite);
    EXPECT_TRUE(instalacion.pantalla.mensajes.isEmpty());
    EXPECT_EQ(instalacion.pantalla.puntero(), Puntero::Normal);
    // The connection answers statements.
    EXPECT_FALSE(ctx.cnnBD->consulta(QStringLiteral("SELECT 1 AS uno")).eof());
}

TEST_P(ConexionEnMotor, TextoConAcentosIdaYVuelta)
{
    const QString texto = QStringLiteral("Ñandú pingüino ÁÉÍÓÚ ñ O'Neill");
    cnn.ejecuta(QStringLiteral("DROP TABLE IF EXISTS prueba_texto"));
    cnn.ejecuta(QStringLiteral("CREATE TABLE prueba_texto (id int, nombre varchar(60))"));
    // In the statement text, and as a bound value.
    cnn.ejecuta(QStringLiteral("INSERT INTO prueba_texto VALUES (1, 'Ñandú pingüino ÁÉÍÓÚ ñ O''Neill')"));
    EXPECT_EQ(cnn.prepara(QStringLiteral("INSERT INTO prueba_texto VALUES (?, ?)"))
                  .ejecuta({2, texto}),
              1);

    Resultado filas = cnn.consulta(QStringLiteral("SELECT ID, Nombre FROM prueba_texto ORDER BY id"));
    for (int id : {1, 2}) {
        ASSERT_FALSE(filas.eof());
        EXPECT_EQ(filas.campo(QStringLiteral("id")).toInt(), id);
        EXPECT_EQ(filas.campo(QStringLiteral("NOMBRE")).toString(), texto);
        filas.mueveSiguiente();
    }
    EXPECT_TRUE(filas.eof());

    Resultado busqueda = cnn.prepara(QStringLiteral("SELECT id FROM prueba_texto WHERE nombre = ?"))
                             .consulta({texto});
    EXPECT_FALSE(busqueda.eof());
}

TEST_P(ConexionEnMotor, ConjuntoActualizableAgregaYCambiaPorNombre)
{
    cnn.ejecuta(QStringLiteral("DROP TABLE IF EXISTS prueba_conjunto"));
    cnn.ejecuta(QStringLiteral(
        "CREATE TABLE prueba_conjunto (Codigo varchar(10) PRIMARY KEY, Nombre varchar(40), Valor int)"));
    const QString condicion = QStringLiteral("Codigo = ?");

    ConjuntoActualizable nuevo(cnn, QStringLiteral("prueba_conjunto"), condicion, {QStringLiteral("A'1")});
    ASSERT_TRUE(nuevo.eof());
    nuevo.agregaNuevo();
    nuevo.fija(QStringLiteral("codigo"), QStringLiteral("A'1"));
    nuevo.fija(QStringLiteral("NOMBRE"), QStringLiteral("Atención"));
    EXPECT_EQ(nuevo.actualiza(), 1);
    EXPECT_THROW(nuevo.fija(QStringLiteral("NoExiste"), 1), Error);

    ConjuntoActualizable existente(cnn, QStringLiteral("prueba_conjunto"), condicion, {QStringLiteral("A'1")});
    ASSERT_FALSE(existente.eof());
    EXPECT_EQ(existente.campo(QStringLiteral("Nombre")).toString(), u"Atención");
    EXPECT_TRUE(existente.campo(QStringLiteral("Valor")).isNull());
    existente.fija(QStringLiteral("Valor"), 7);
    EXPECT_EQ(existente.actualiza(), 1);

    Resultado fila = cnn.consulta(QStringLiteral("SELECT Nombre, Valor FROM prueba_conjunto"));
    EXPECT_EQ(fila.campo(QStringLiteral("Valor")).toInt(), 7);
    EXPECT_EQ(fila.campo(QStringLiteral("Nombre")).toString(), u"Atención");
}

TEST_P(ConexionEnMotor, TransaccionConfirmadaODeshecha)
{
    cnn.ejecuta(QStringLiteral("DROP TABLE IF EXISTS prueba_transaccion"));
    cnn.ejecuta(QStringLiteral("CREATE TABLE prueba_transaccion (id int)"));
    SentenciaPreparada &inserta = cnn.prepara(QStringLiteral("INSERT INTO prueba_transaccion VALUES (?)"));
    cnn.iniciaTransaccion();
    inserta.ejecuta({1});
    cnn.deshace();
    cnn.iniciaTransaccion();
    inserta.ejecuta({2});
    cnn.confirma();
    EXPECT_FALSE(cnn.enTransaccion());

    Conexion otra;
    abreComoAdministrador(otra);
    Resultado filas = otra.consulta(QStringLiteral("SELECT id FROM prueba_transaccion"));
    ASSERT_FALSE(filas.eof());
    EXPECT_EQ(filas.campo(0).toInt(), 2);
    filas.mueveSiguiente();
    EXPECT_TRUE(filas.eof());
}

// A result of an earlier execution of a prepared statement, when it goes,
// leaves the cursor of the later execution alone.
TEST_P(ConexionEnMotor, ResultadoViejoNoCierraElNuevo)
{
    cnn.ejecuta(QStringLiteral("DROP TABLE IF EXISTS prueba_cursor"));
    cnn.ejecuta(QStringLiteral("CREATE TABLE prueba_cursor (id int)"));
    cnn.ejecuta(QStringLiteral("INSERT INTO prueba_cursor VALUES (1)"));
    cnn.ejecuta(QStringLiteral("INSERT INTO prueba_cursor VALUES (2)"));
    SentenciaPreparada &busca = cnn.prepara(QStringLiteral("SELECT id FROM prueba_cursor WHERE id >= ? ORDER BY id"));
    std::optional<Resultado> viejo(busca.consulta({0}));
    Resultado nuevo = busca.consulta({0});
    viejo.reset();
    ASSERT_FALSE(nuevo.eof());
    nuevo.mueveSiguiente();
    ASSERT_FALSE(nuevo.eof());
    EXPECT_EQ(nuevo.campo(0).toInt(), 2);
}

// A statement prepared before its table changed reads the table as it is
// after the change, also after a rolled back transaction.
TEST_P(ConexionEnMotor, SentenciaPreparadaVeLaTablaCambiada)
{
    cnn.ejecuta(QStringLiteral("DROP TABLE IF EXISTS prueba_cambio"));
    cnn.ejecuta(QStringLiteral("CREATE TABLE prueba_cambio (id int)"));
    cnn.ejecuta(QStringLiteral("INSERT INTO prueba_cambio VALUES (1)"));
    const QString busca = QStringLiteral("SELECT * FROM prueba_cambio WHERE id = ?");
    EXPECT_EQ(cnn.prepara(busca).consulta({1}).numeroCampos(), 1);
    cnn.ejecuta(QStringLiteral("ALTER TABLE prueba_cambio ADD nombre varchar(5)"));
    cnn.iniciaTransaccion();
    EXPECT_EQ(cnn.prepara(busca).consulta({1}).numeroCampos(), 2);
    cnn.deshace();
    Resultado r = cnn.prepara(busca).consulta({1});
    ASSERT_EQ(r.numeroCampos(), 2);
    EXPECT_TRUE(r.campo(1).isNull());
    // A column beyond the result is an error the handlers see, not a crash.
    try {
        r.campo(2);
        ADD_FAILURE() << "leída";
    } catch (const Error &e) {
        EXPECT_EQ(e.numero(), 3265);
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, ConexionEnMotor, ::testing::Values("SQLite", "SQLiteNativo", "PostgreSQL"),
                         [](const auto &info) { return std::string(info.param); });

// ------------------------------------------------------- failure messages

enum class Rutina { ConectaBaseDatos, ConectaDB };

struct CasoFalla {
    const char *nombre;
    Rutina rutina;
    QString dataSource;
    bool necesitaPostgres;
    QString usuario, clave; // the caller's; the settings hold the right ones
    QString mensaje;
};

bool Conecta(Rutina rutina, Contexto &ctx, const QString &usuario, const QString &clave)
{
    if (rutina == Rutina::ConectaBaseDatos)
        return ConectaBaseDatos(ctx, usuario, clave);
    bool conectado = true;
    ConectaDB(ctx, usuario, clave, conectado);
    return conectado;
}

// The login roles that the credential tests open with; the Access role has
// the second Access password.
void PreparaRoles()
{
    Conexion cnn;
    cnn.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    for (const char *sql :
         {"DROP ROLE IF EXISTS kelvora_login", "CREATE ROLE kelvora_login LOGIN PASSWORD 'CLAVE1'",
          "DROP ROLE IF EXISTS kelvora_access",
          "CREATE ROLE kelvora_access LOGIN PASSWORD '48KdeRWuTaLoiMEpYa3'"})
        cnn.ejecuta(QString::fromUtf8(sql));
}

class FallaDeConexion : public ::testing::TestWithParam<CasoFalla> {};

TEST_P(FallaDeConexion, MuestraSuMensajeYNoQuedaAbierta)
{
    const CasoFalla &caso = GetParam();
    if (caso.necesitaPostgres) {
        if (!HayPostgres())
            GTEST_SKIP() << "sin servidor PostgreSQL";
        PreparaRoles();
    }
    Instalacion instalacion(AjustesPara(caso.dataSource, UsuarioPostgres(), ClavePostgres()));
    Contexto &ctx = instalacion.ctx;

    EXPECT_FALSE(Conecta(caso.rutina, ctx, caso.usuario, caso.clave));
    EXPECT_FALSE(ctx.cnnBD->abierta());
    EXPECT_FALSE(ctx.blnEsAccess);
    ASSERT_EQ(instalacion.pantalla.mensajes.size(), 1);
    const auto &mensaje = instalacion.pantalla.mensajes[0];
    EXPECT_EQ(mensaje.texto, caso.mensaje);
    EXPECT_EQ(mensaje.titulo, u"Kelvora");
    EXPECT_EQ(mensaje.icono, Icono::Critico);
    EXPECT_EQ(mensaje.botones, Botones::Aceptar);
    EXPECT_EQ(instalacion.pantalla.puntero(), Puntero::Normal);
}

const CasoFalla kFallas[] = {
    {"SinDataSource", Rutina::ConectaBaseDatos, "", false, "", "",
     "CUATRO-La base de datos no se encuentra configurada correctamente."},
    {"SinDataSourceEnConectaDB", Rutina::ConectaDB, "", false, "", "",
     "TRES-La base de datos no se encuentra configurada correctamente."},
    {"ClaveErradaConUsuario", Rutina::ConectaBaseDatos, kDsnPostgres, true, "kelvora_login",
     "otra", kUsuarioInvalido},
    {"ClaveErradaConUsuarioEnConectaDB", Rutina::ConectaDB, kDsnPostgres, true, "kelvora_login",
     "otra", kUsuarioInvalido},
    {"ServidorSinRespuesta", Rutina::ConectaBaseDatos, kDsnTdsCerrado, false, "", "",
     "TRES La base de datos no se encuentra configurada correctamente."},
    {"ServidorSinRespuestaEnConectaDB", Rutina::ConectaDB, kDsnTdsCerrado, false, "sa", "x",
     "No se ha obtenido respuesta del servidor de base de datos"},
    {"DataSourceInexistente", Rutina::ConectaBaseDatos, "NoDefinido", false, "", "",
     "TRES La base de datos no se encuentra configurada correctamente."},
    // Lengths beyond the driver's 16 bits are refused, not cut: cut, the
    // password would open with its first six characters, the user with its
    // first thirteen.
    {"ClaveMasLargaQueElControlador", Rutina::ConectaBaseDatos, kDsnPostgres, true, "kelvora_login",
     "clave1" + QString(65536, u'x'), kUsuarioInvalido},
    {"UsuarioMasLargoQueElControlador", Rutina::ConectaBaseDatos, kDsnPostgres, true,
     "kelvora_login" + QString(65536, u'x'), "clave1", kUsuarioInvalido},
    // Access takes no user: a refused password is not a refused login.
    {"AccessSoloConLaPrimeraClaveEnConectaDB", Rutina::ConectaDB, kDsnAccessEnPostgres, true, "",
     "", "DOS-La base de datos no se encuentra configurada correctamente."},
};

INSTANTIATE_TEST_SUITE_P(Casos, FallaDeConexion, ::testing::ValuesIn(kFallas),
                         [](const auto &info) { return std::string(info.param.nombre); });

// The start-up connection left open is what the login goes on with when it
// opens the data source with the same credentials and the server still has
// it; any other opening logs in anew, as before, with the same messages.
TEST(ConexionDeArranque, ElIngresoConLasMismasCredencialesSigueConElla)
{
    if (!HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL";
    PreparaRoles();
    Conexion administrador;
    administrador.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    const auto sesion = [](Contexto &ctx) {
        return ctx.cnnBD->consultaNativa(QStringLiteral("SELECT pg_backend_pid()")).campo(0).toLongLong();
    };
    // A backend leaves the server's list a moment after its client hung up.
    const auto viva = [&](qint64 pid) {
        for (int i = 0; i < 200; ++i) {
            if (administrador
                    .consultaNativa(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid))
                    .campo(0)
                    .toInt()
                == 0)
                return false;
            usleep(50000);
        }
        return true;
    };
    Instalacion instalacion(AjustesPara(kDsnPostgres, QStringLiteral("kelvora_login"), QStringLiteral("CLAVE1"), 45));
    Contexto &ctx = instalacion.ctx;

    // The same user and password (typed in small letters, sent in capitals).
    ASSERT_TRUE(ConectaBaseDatos(ctx, QString(), QString()));
    const qint64 arranque = sesion(ctx);
    ASSERT_TRUE(ConectaBaseDatos(ctx, QStringLiteral(" kelvora_login "), QStringLiteral("clave1")));
    EXPECT_EQ(sesion(ctx), arranque);
    EXPECT_EQ(ctx.cnnBD->tiempoComando(), 45);

    // Another password: a new login, refused with its message; nothing of the
    // start-up connection is left.
    ASSERT_FALSE(ConectaBaseDatos(ctx, QStringLiteral("kelvora_login"), QStringLiteral("otra")));
    EXPECT_FALSE(ctx.cnnBD->abierta());
    ASSERT_EQ(instalacion.pantalla.mensajes.size(), 1);
    EXPECT_EQ(instalacion.pantalla.mensajes[0].texto, kUsuarioInvalido);
    EXPECT_FALSE(viva(arranque));

    // The server ended the start-up connection while it waited: a new login.
    ASSERT_TRUE(ConectaBaseDatos(ctx, QString(), QString()));
    const qint64 terminada = sesion(ctx);
    administrador.consultaNativa(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(terminada));
    ASSERT_TRUE(ConectaBaseDatos(ctx, QStringLiteral("kelvora_login"), QStringLiteral("CLAVE1")));
    EXPECT_NE(sesion(ctx), terminada);

    EXPECT_EQ(instalacion.pantalla.mensajes.size(), 1);

    // Settings of another user: the start-up connection is closed, the
    // user's opened.
    Instalacion otros(AjustesPara(kDsnPostgres, UsuarioPostgres(), ClavePostgres(), 45));
    ASSERT_TRUE(ConectaBaseDatos(otros.ctx, QString(), QString()));
    const qint64 otra = sesion(otros.ctx);
    ASSERT_TRUE(ConectaBaseDatos(otros.ctx, QStringLiteral("kelvora_login"), QStringLiteral("clave1")));
    EXPECT_NE(sesion(otros.ctx), otra);
    EXPECT_FALSE(viva(otra));
    EXPECT_TRUE(otros.pantalla.mensajes.isEmpty());
}

// The start-up keeps its connection open only for a login that could go on
// with it; otherwise it closes it, as before.
TEST(ConexionDeArranque, QuedaAbiertaSoloSiElIngresoPuedeSeguirConElla)
{
    if (!HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL";
    PreparaRoles();
    const struct {
        QString dataSource, usuario, clave;
        bool sirve;
    } casos[] = {
        {kDsnPostgres, u"kelvora_login"_qs, u"CLAVE1"_qs, true},
        {kDsnPostgres, u"kelvora_login"_qs, u"clave1"_qs, false},
        {kDsnPostgres, QString(), QString(), false},
        {kDsnSQLite, QString(), QString(), false},
        {kDsnOracleEnPostgres, QString(), QString(), true},
        {kDsnAccessEnPostgres, QString(), QString(), true},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE((caso.dataSource + u' ' + caso.usuario + u'/' + caso.clave).toStdString());
        Instalacion instalacion(AjustesPara(caso.dataSource, caso.usuario, caso.clave));
        EXPECT_EQ(ConexionSirveAlIngreso(instalacion.ctx), caso.sirve);
    }
    Conexion().abre(kDsnSQLite, QString(), QString()); // its database file
    for (const auto &[dataSource, usuario, clave, abierta] :
         {std::tuple{kDsnPostgres, u"kelvora_login"_qs, u"CLAVE1"_qs, true},
          std::tuple{kDsnSQLite, QString(), QString(), false}}) {
        Instalacion instalacion(AjustesPara(dataSource, usuario, clave));
        const auto bloqueo = Arranca(instalacion.ctx, QStringLiteral("prueba"));
        EXPECT_EQ(instalacion.ctx.cnnBD->abierta(), abierta) << dataSource.toStdString();
        EXPECT_TRUE(instalacion.pantalla.mensajes.isEmpty());
    }
}

// A database that cannot be reached: beside the fixed message, the driver's
// own text goes to the warnings that the front ends log.
TEST(FallaDeConexionSinRespuesta, ElTextoDelControladorVaALosAvisos)
{
    for (const Rutina rutina : {Rutina::ConectaBaseDatos, Rutina::ConectaDB}) {
        Instalacion instalacion(AjustesPara(kDsnTdsCerrado));
        QStringList avisos;
        instalacion.ctx.aviso = [&avisos](const QString &texto) { avisos << texto; };
        EXPECT_FALSE(Conecta(rutina, instalacion.ctx, QString(), QString()));
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos[0].startsWith(u"El origen de datos KelvoraTDS no se pudo abrir: ")) << avisos[0].toStdString();
        EXPECT_GT(avisos[0].size(), 50) << avisos[0].toStdString();
    }
}

// A server that takes the connection and never answers: both routines give
// up after the login time-out of the settings (here 2 seconds, the least
// that libpq waits), with a message that names the server and the time.
TEST(ServidorSilencioso, LaAperturaSeRindeTrasElTiempoDeConexion)
{
    for (const Rutina rutina : {Rutina::ConectaBaseDatos, Rutina::ConectaDB}) {
        Instalacion instalacion(
            AjustesPara(kDsnSilencioso, QStringLiteral("nadie"), QStringLiteral("x")).replace("[Main]", "LoginTimeout=2;\n[Main]"));
        Contexto &ctx = instalacion.ctx;
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_FALSE(Conecta(rutina, ctx, QString(), QString()));
        EXPECT_LT(reloj.elapsed(), 20000);
        EXPECT_FALSE(ctx.cnnBD->abierta());
        ASSERT_EQ(instalacion.pantalla.mensajes.size(), 1);
        EXPECT_EQ(instalacion.pantalla.mensajes[0].texto,
                  QStringLiteral("El servidor de base de datos 127.0.0.1:%1 no respondió en 2 segundos (origen de "
                                 "datos KelvoraSilencioso). Revise que el servidor esté en marcha y que la red llegue "
                                 "a él.")
                      .arg(PuertoSilencioso()));
        EXPECT_EQ(instalacion.pantalla.mensajes[0].titulo, u"Kelvora");
    }
}

// While the server works on a statement the caller hears how long it has
// waited, four times a second, and once more with 0 when it answered; the
// embedded SQLite has no server to wait for.
TEST_P(ConexionEnMotor, LaEsperaDelServidorSeCuentaMientrasDura)
{
    QList<qint64> avisos;
    cnn.cierra();
    cnn.fijaEspera([&avisos](qint64 ms) { avisos << ms; });
    abreComoAdministrador(cnn);
    if (esPostgres()) {
        EXPECT_EQ(cnn.consulta(QStringLiteral("SELECT 7 AS siete FROM pg_sleep(1)")).campo(QStringLiteral("siete")).toInt(),
                  7);
        ASSERT_GE(avisos.size(), 3);
        EXPECT_EQ(avisos.last(), 0);
        EXPECT_GE(avisos[avisos.size() - 2], 750);
    } else {
        EXPECT_EQ(cnn.ejecuta(QStringLiteral("CREATE TABLE t (a int)")), 0);
        EXPECT_TRUE(avisos.isEmpty());
    }
}

// A SQLite source whose file is missing is refused with the run time's
// 3024 text by both routines, and no empty database is left in its place.
TEST(FallaDeConexionSQLite, ArchivoFaltanteSeRechazaSinCrearlo)
{
    for (const Rutina rutina : {Rutina::ConectaBaseDatos, Rutina::ConectaDB}) {
        Instalacion instalacion(AjustesPara(kDsnSQLiteFaltante));
        Contexto &ctx = instalacion.ctx;
        EXPECT_FALSE(Conecta(rutina, ctx, QString(), QString()));
        EXPECT_FALSE(ctx.cnnBD->abierta());
        ASSERT_EQ(instalacion.pantalla.mensajes.size(), 1);
        const auto &mensaje = instalacion.pantalla.mensajes[0];
        EXPECT_TRUE(mensaje.texto.startsWith(u"No se pudo encontrar el archivo '")) << mensaje.texto.toStdString();
        EXPECT_TRUE(mensaje.texto.endsWith(u"/falta.db'.")) << mensaje.texto.toStdString();
        EXPECT_EQ(mensaje.titulo, u"Kelvora");
        const QString archivo = mensaje.texto.section(u'\'', 1, 1);
        EXPECT_FALSE(QFileInfo::exists(archivo)) << archivo.toStdString();
    }
}

// A SQLite file that is no database, or whose schema is damaged, is refused
// at the opening with the driver's own text, not as a locked database.
TEST(FallaDeConexionSQLite, ArchivoQueNoEsBaseODanadoLoDice)
{
    const QString archivo = ArchivoDeBaseSqlite(kDsnSQLite);
    const struct {
        const char *nombre;
        std::function<void()> prepara;
        const char16_t *dice;
    } casos[] = {
        {"basura",
         [&] {
             QFile f(archivo);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(20000, '\x5a'));
         },
         u"el archivo no es una base de datos ([SQLite]file is not a database (26))."},
        {"esquema dañado",
         [&] {
             QFile::remove(archivo);
             {
                 Conexion cnn;
                 cnn.abre(kDsnSQLite, QString(), QString());
                 cnn.ejecuta(QStringLiteral("CREATE TABLE t (a int)"));
             }
             QFile f(archivo);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(100);
             f.write(QByteArray(1000, '\xff'));
         },
         u"el archivo de la base de datos está dañado ("},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        caso.prepara();
        Instalacion instalacion(AjustesPara(kDsnSQLite));
        EXPECT_FALSE(ConectaBaseDatos(instalacion.ctx, QString(), QString()));
        EXPECT_FALSE(instalacion.ctx.cnnBD->abierta());
        ASSERT_EQ(instalacion.pantalla.mensajes.size(), 1);
        const QString &texto = instalacion.pantalla.mensajes[0].texto;
        EXPECT_TRUE(texto.startsWith(QStringLiteral("La base de datos %1 no se puede usar: ").arg(archivo)))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf16(caso.dice))) << texto.toStdString();
    }
    QFile::remove(archivo);
}

// The PostgreSQL data sources turn psqlODBC's communication log off: a
// process that connects leaves no log file behind.
TEST(RegistroDelControlador, PostgresNoDejaArchivoDeRegistro)
{
    if (!HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL";
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        Conexion cnn;
        cnn.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
        cnn.ejecuta(QStringLiteral("SELECT 1"));
        cnn.cierra();
        ::_exit(0);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    const QString fin = QStringLiteral("%1.log").arg(hijo);
    for (const QString &carpeta : {QStringLiteral("/tmp"), QDir::tempPath()})
        for (const QFileInfo &archivo : QDir(carpeta).entryInfoList({QStringLiteral("psqlodbc_*"), QStringLiteral("mylog_*")}, QDir::Files))
            EXPECT_FALSE(archivo.fileName().endsWith(fin) && archivo.lastModified() >= antes)
                << archivo.filePath().toStdString();
}

// ------------------------------------------- credentials per engine kind

class Credenciales : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HayPostgres())
            GTEST_SKIP() << "sin servidor PostgreSQL";
        PreparaRoles();
    }
};

TEST_F(Credenciales, ElUsuarioDelLlamadorVaRecortadoYLaClaveEnMayusculas)
{
    Instalacion instalacion(AjustesPara(kDsnPostgres, QStringLiteral("nadie"), QStringLiteral("x")));
    ASSERT_TRUE(ConectaBaseDatos(instalacion.ctx, QStringLiteral(" kelvora_login "),
                                 QStringLiteral(" clave1 ")));
    EXPECT_EQ(instalacion.ctx.cnnBD->consulta(QStringLiteral("SELECT current_user AS u"))
                  .campo(QStringLiteral("u"))
                  .toString(),
              u"kelvora_login");
}

TEST_F(Credenciales, OracleUsaSiempreLosAjustes)
{
    Instalacion instalacion(AjustesPara(kDsnOracleEnPostgres, UsuarioPostgres(), ClavePostgres()));
    EXPECT_TRUE(ConectaBaseDatos(instalacion.ctx, QStringLiteral("kelvora_login"),
                                 QStringLiteral("mala")));
    EXPECT_TRUE(instalacion.pantalla.mensajes.isEmpty());
}

TEST_F(Credenciales, AccessAbreConLaSegundaClaveSinMensaje)
{
    Instalacion instalacion(AjustesPara(kDsnAccessEnPostgres, QStringLiteral("nadie"),
                                        QStringLiteral("x")));
    ASSERT_TRUE(ConectaBaseDatos(instalacion.ctx, QStringLiteral("kelvora_login"),
                                 QStringLiteral("CLAVE1")));
    EXPECT_TRUE(instalacion.pantalla.mensajes.isEmpty());
    EXPECT_EQ(instalacion.ctx.cnnBD->consulta(QStringLiteral("SELECT current_user AS u"))
                  .campo(QStringLiteral("u"))
                  .toString(),
              u"kelvora_access");
    // The engine names itself PostgreSQL, so the Access dialect is not chosen.
    EXPECT_FALSE(instalacion.ctx.blnEsAccess);
}

} // namespace
