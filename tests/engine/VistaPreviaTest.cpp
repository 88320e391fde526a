#include "comun/Utilidades.h"
#include "engine/EntornoOdbc.h"
#include "inicio/Esquema.h"

#include <QCryptographicHash>
#include <QDir>
#include <unistd.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

using namespace kelvora;
using namespace kelvora::prueba;

namespace {

QByteArray Huella(const QString &archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// A statement log without what differs from one run to the next: the
// clock's values (the moment a row was written) and the process that names
// the copy holding the run's lock.
QString Bitacora(const QString &archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression hora(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"));
    static const QRegularExpression copia(QStringLiteral("proceso \\d+, desde [^']*"));
    return QString::fromUtf8(f.readAll()).replace(hora, QStringLiteral("(hora)")).replace(copia, QStringLiteral("(copia)"));
}

// The counts of each task in a JSON report, without the seconds; whether
// the report says it was a preview.
QStringList Cuentas(const QString &archivo, bool *vistaPrevia = nullptr)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject raiz = QJsonDocument::fromJson(f.readAll()).object();
    if (vistaPrevia)
        *vistaPrevia = raiz[u"vistaPrevia"_qs].toBool();
    QStringList cuentas;
    for (const QJsonValue &tarea : raiz[u"tareas"_qs].toArray()) {
        QJsonObject t = tarea.toObject();
        t.remove(u"segundos"_qs);
        cuentas << QString::fromUtf8(QJsonDocument(t).toJson(QJsonDocument::Compact));
    }
    return cuentas;
}

// The whole catalogue as a preview on the SQLite demo: the database file is
// byte for byte as it was, nothing is left beside it nor in the temporary
// folder, and the run is the real one: the real run that follows sends the
// same statements with the same outcomes, ends the same way and does change
// the file.
TEST(VistaPreviaDemo, TodoElCatalogoDejaElArchivoComoEstaba)
{
    CarpetaTemporal temporal;
    const QString demo = temporal.ruta(QStringLiteral("demo"));
    ASSERT_EQ(Cli({QStringLiteral("demo"), demo}, QStringLiteral("CLAVE1")).salida, 0);
    CarpetaTemporal tmp;
    const auto corre = [&](const QStringList &opciones, const QString &bitacora) {
        return Cli(QStringList{QStringLiteral("run"), QStringLiteral("--system-dir"), demo, QStringLiteral("--app-dir"),
                               demo, QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--sql-log"),
                               temporal.ruta(bitacora), QStringLiteral("--report"), temporal.ruta(bitacora + u".json"_qs)}
                       + opciones + QStringList{QStringLiteral("--all")},
                   QStringLiteral("CLAVE1"),
                   {QStringLiteral("ODBCINI=") + QDir(demo).filePath(QStringLiteral("odbc.ini")),
                    QStringLiteral("TMPDIR=") + tmp.ruta()});
    };
    const QString base = QDir(demo).filePath(QStringLiteral("tervion.db"));
    const QByteArray antes = Huella(base);
    const QStringList archivos = QDir(demo).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const Ejecucion previa = corre({QStringLiteral("--preview")}, QStringLiteral("previa.log"));
    EXPECT_EQ(previa.salida, 0) << previa.errores.toStdString();
    EXPECT_TRUE(previa.errores.contains(u"Vista previa: las tareas se ejecutan sobre una copia privada del archivo de "
                                        u"la base de datos, que se borra al final; la base de datos queda como estaba."))
        << previa.errores.toStdString();
    EXPECT_TRUE(previa.errores.contains(u"Vista previa terminada"));
    EXPECT_EQ(Huella(base), antes);
    EXPECT_EQ(QDir(demo).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), archivos);
    // Only the user's own lock folder stays, empty.
    EXPECT_EQ(QDir(tmp.ruta()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("kelvora-%1").arg(::geteuid())});
    EXPECT_TRUE(QDir(tmp.ruta(QStringLiteral("kelvora-%1").arg(::geteuid()))).isEmpty());

    const Ejecucion real = corre({}, QStringLiteral("real.log"));
    EXPECT_EQ(real.salida, previa.salida) << real.errores.toStdString();
    EXPECT_EQ(real.texto, previa.texto);
    EXPECT_EQ(Bitacora(temporal.ruta(QStringLiteral("real.log"))), Bitacora(temporal.ruta(QStringLiteral("previa.log"))));
    EXPECT_NE(Huella(base), antes);
    bool vistaPrevia = false;
    const QStringList cuentas = Cuentas(temporal.ruta(QStringLiteral("previa.log.json")), &vistaPrevia);
    EXPECT_TRUE(vistaPrevia);
    EXPECT_TRUE(previa.errores.contains(u"Informe de la vista previa (la base de datos quedó como estaba)\n56 tareas"));
    EXPECT_EQ(cuentas.size(), 56);
    EXPECT_EQ(cuentas, Cuentas(temporal.ruta(QStringLiteral("real.log.json"))));
}

// pg_dump of the newest PostgreSQL installed, the one the test server runs,
// without the random key that each dump draws for its \\restrict lines.
QByteArray Volcado(const QString &base)
{
    QStringList versiones = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versiones.begin(), versiones.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QProcess volcado;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("PGPASSWORD"), ClavePostgres());
    volcado.setProcessEnvironment(entorno);
    volcado.start(QStringLiteral("/usr/lib/postgresql/%1/bin/pg_dump").arg(versiones.value(versiones.size() - 1)),
                  {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                   qEnvironmentVariable("KELVORA_PG_PORT"), QStringLiteral("-U"), UsuarioPostgres(),
                   QStringLiteral("--no-password"), base});
    volcado.waitForFinished(120000);
    EXPECT_EQ(volcado.exitCode(), 0) << volcado.readAllStandardError().toStdString();
    QByteArrayList lineas = volcado.readAllStandardOutput().split('\n');
    lineas.removeIf([](const QByteArray &l) { return l.startsWith("\\restrict ") || l.startsWith("\\unrestrict "); });
    return lineas.join('\n');
}

// The whole catalogue as a preview on a family database on PostgreSQL: a
// dump afterwards is the dump before, and the real run that follows sends the
// same statements with the same outcomes, ends the same way and changes the
// database. A data source whose driver gives the whole transaction up after
// an error refuses the preview before any task.
TEST(VistaPreviaPostgres, TodoElCatalogoDejaLaBaseComoEstaba)
{
    if (!HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL";
    Conexion administrador;
    administrador.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    for (const char *sql : {"DROP DATABASE IF EXISTS kelvora_previa", "DROP ROLE IF EXISTS \"PREVIA\"",
                            "CREATE ROLE \"PREVIA\" LOGIN PASSWORD 'CLAVE1'",
                            "CREATE DATABASE kelvora_previa OWNER \"PREVIA\""})
        administrador.ejecutaNativo(QString::fromUtf8(sql));
    {
        Conexion familia;
        familia.abre(kDsnPostgresPrevia, QStringLiteral("PREVIA"), QStringLiteral("CLAVE1"));
        CreaEsquema(familia);
        CargaDatosDeDemostracion(familia);
        familia.prepara(QStringLiteral("INSERT INTO Usuario (Cod_Usuario, Nombre_Usuario, Estado_Usuario, "
                                       "Categoria_Usuario, Cod_Mun_Contratacion_Usuario, Passw_Usuario) "
                                       "VALUES ('PREVIA', 'Previa', 0, 1, '05001', ?)"))
            .ejecuta({clsUtilidades::EncriptaClave(QStringLiteral("clave1"), true)});
    }
    CarpetaTemporal sistema;
    CarpetaTemporal tmp;
    const auto corre = [&](const QString &dsn, const QStringList &opciones, const QString &bitacora) {
        sistema.escribe(QStringLiteral("Tervion.INI"), AjustesPara(dsn, QStringLiteral("PREVIA"), QStringLiteral("CLAVE1")));
        return Cli(QStringList{QStringLiteral("run"), QStringLiteral("--system-dir"), sistema.ruta(),
                               QStringLiteral("--user"), QStringLiteral("previa"), QStringLiteral("--sql-log"),
                               sistema.ruta(bitacora), QStringLiteral("--report"), sistema.ruta(bitacora + u".json"_qs)}
                       + opciones + QStringList{QStringLiteral("--all")},
                   QStringLiteral("clave1"), {QStringLiteral("TMPDIR=") + tmp.ruta()});
    };
    const QByteArray antes = Volcado(QStringLiteral("kelvora_previa"));
    ASSERT_TRUE(antes.contains("CREATE TABLE public.municipio"));

    const Ejecucion previa = corre(kDsnPostgresPrevia, {QStringLiteral("--preview")}, QStringLiteral("previa.log"));
    EXPECT_LE(previa.salida, 1) << previa.errores.toStdString();
    EXPECT_TRUE(previa.errores.contains(u"Vista previa: las tareas se ejecutan en una sola transacción que se deshace "
                                        u"al final; la base de datos queda como estaba."))
        << previa.errores.toStdString();
    EXPECT_TRUE(previa.texto.contains(u"Resumen: 56 tareas")) << previa.texto.toStdString();
    EXPECT_EQ(Volcado(QStringLiteral("kelvora_previa")), antes);

    for (const QString &dsn : {kDsnPostgresPreviaSentencia, kDsnPostgresPreviaTransaccion}) {
        SCOPED_TRACE(dsn.toStdString());
        const Ejecucion rechazada = corre(dsn, {QStringLiteral("--preview")}, QStringLiteral("rechazada.log"));
        EXPECT_EQ(rechazada.salida, 64);
        EXPECT_TRUE(rechazada.errores.contains(u"kelvora-cli: La vista previa no se puede hacer: el controlador ODBC "
                                               u"deshace toda la transacción después de una sentencia fallida, y la "
                                               u"vista previa perdería lo hecho hasta ese punto; con psqlODBC, el "
                                               u"origen de datos debe llevar Protocol=7.4-0"))
            << rechazada.errores.toStdString();
        EXPECT_FALSE(rechazada.errores.contains(u"Actualizando"));
        EXPECT_EQ(Volcado(QStringLiteral("kelvora_previa")), antes);
    }

    const Ejecucion real = corre(kDsnPostgresPrevia, {}, QStringLiteral("real.log"));
    EXPECT_EQ(real.salida, previa.salida) << real.errores.toStdString();
    EXPECT_EQ(real.texto, previa.texto);
    EXPECT_EQ(Bitacora(sistema.ruta(QStringLiteral("real.log"))), Bitacora(sistema.ruta(QStringLiteral("previa.log"))));
    EXPECT_NE(Volcado(QStringLiteral("kelvora_previa")), antes);
    bool vistaPrevia = false;
    const QStringList cuentas = Cuentas(sistema.ruta(QStringLiteral("previa.log.json")), &vistaPrevia);
    EXPECT_TRUE(vistaPrevia);
    EXPECT_EQ(cuentas.size(), 56);
    EXPECT_EQ(cuentas, Cuentas(sistema.ruta(QStringLiteral("real.log.json"))));
}

// The connection in preview mode on PostgreSQL: a failed statement, direct
// or prepared, schema or data, costs only itself and later statements see
// what the earlier ones did; the program's transactions are kept or undone
// inside it; nothing commits, and at the end nothing is left, schema
// included, and the connection commits by itself again.
TEST(VistaPreviaConexion, UnaFallaCuestaSoloSuSentenciaYAlFinalNoQuedaNada)
{
    if (!HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL";
    Conexion otra;
    otra.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    for (const char *sql : {"DROP SCHEMA IF EXISTS previa CASCADE", "CREATE SCHEMA previa",
                            "CREATE TABLE previa.prueba (id int PRIMARY KEY, nombre varchar(5))"})
        otra.ejecutaNativo(QString::fromUtf8(sql));
    const auto cuenta = [&](const char *sql) { return otra.consultaNativa(QString::fromUtf8(sql)).campo(0).toInt(); };

    Conexion cnn;
    cnn.abre(kDsnPostgresAplicacion, UsuarioPostgres(), ClavePostgres());
    cnn.iniciaVistaPrevia();
    const CuentasDeEnvio antes = cnn.cuentas();
    SentenciaPreparada &inserta = cnn.prepara(QStringLiteral("INSERT INTO previa.prueba (id) VALUES (?)"));
    inserta.ejecuta({1});
    const std::pair<std::function<void()>, qint32> fallas[] = {
        {[&] { inserta.ejecuta({1}); }, numero::ViolacionIntegridad},
        {[&] { cnn.ejecuta(QStringLiteral("ALTER TABLE previa.prueba ADD nombre varchar(5)")); }, numero::ComandoRechazado},
        {[&] { cnn.consulta(QStringLiteral("SELECT * FROM previa.falta")); }, numero::ObjetoInexistente},
        {[&] { cnn.ejecuta(QStringLiteral("UPDATE previa.prueba AS a, previa.prueba AS b SET id = 9")); },
         numero::ComandoRechazado},
    };
    for (const auto &[falla, numero] : fallas) {
        try {
            falla();
            ADD_FAILURE() << "no falló";
        } catch (const Error &e) {
            EXPECT_EQ(e.numero(), numero) << e.descripcion().toStdString();
        }
        EXPECT_EQ(cnn.consulta(QStringLiteral("SELECT count(*) FROM previa.prueba")).campo(0).toInt(), 1);
    }
    inserta.ejecuta({2});
    cnn.iniciaTransaccion();
    inserta.ejecuta({3});
    cnn.deshace();
    cnn.iniciaTransaccion();
    inserta.ejecuta({4});
    cnn.confirma();
    EXPECT_FALSE(cnn.enTransaccion());
    EXPECT_EQ(cuenta("SELECT count(*) FROM previa.prueba"), 0) << "nada se ve fuera de la vista previa";
    // The table's lock is held from here to the end of the preview.
    cnn.ejecuta(QStringLiteral("ALTER TABLE previa.prueba ADD extra int"));
    cnn.ejecuta(QStringLiteral("CREATE TABLE previa.nueva (id int)"));
    QStringList ids;
    for (Resultado r = cnn.consulta(QStringLiteral("SELECT id FROM previa.prueba ORDER BY id")); !r.eof(); r.mueveSiguiente())
        ids << r.campo(0).toString();
    EXPECT_EQ(ids, QStringList({u"1"_qs, u"2"_qs, u"4"_qs}));
    EXPECT_EQ(cnn.cuentas().confirmaciones, antes.confirmaciones) << "nada se confirma";
    EXPECT_GT(cnn.cuentas().sentencias, antes.sentencias + 20) << "los puntos de guardado también son sentencias";

    cnn.terminaVistaPrevia();
    EXPECT_EQ(cuenta("SELECT count(*) FROM previa.prueba"), 0);
    EXPECT_EQ(cuenta("SELECT count(*) FROM information_schema.columns WHERE table_schema = 'previa'"), 2);
    EXPECT_EQ(cuenta("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'previa'"), 1);
    inserta.ejecuta({5});
    EXPECT_EQ(cuenta("SELECT count(*) FROM previa.prueba"), 1) << "de nuevo cada sentencia se confirma sola";
}

// psqlODBC rolls the whole transaction back, savepoints and all, after any
// failed statement at Protocol=7.4-1 and after one the server cannot parse
// at its default level: the preview is refused before it starts, and the
// connection is left committing by itself.
TEST(VistaPreviaConexion, ControladorQueAbandonaLaTransaccionLaRechaza)
{
    if (!HayPostgres())
        GTEST_SKIP() << "sin servidor PostgreSQL";
    Conexion otra;
    otra.abre(kDsnPostgres, UsuarioPostgres(), ClavePostgres());
    for (const char *sql : {"DROP SCHEMA IF EXISTS previa_abandono CASCADE", "CREATE SCHEMA previa_abandono",
                            "CREATE TABLE previa_abandono.prueba (id int)"})
        otra.ejecutaNativo(QString::fromUtf8(sql));
    int filas = 0;
    for (const QString &dsn : {kDsnPostgres, kDsnPostgresTransaccion}) {
        SCOPED_TRACE(dsn.toStdString());
        Conexion cnn;
        cnn.abre(dsn, UsuarioPostgres(), ClavePostgres());
        try {
            cnn.iniciaVistaPrevia();
            ADD_FAILURE() << "aceptada";
        } catch (const Error &e) {
            EXPECT_TRUE(e.descripcion().contains(u"Protocol=7.4-0")) << e.descripcion().toStdString();
        }
        EXPECT_FALSE(cnn.enVistaPrevia());
        cnn.ejecuta(QStringLiteral("INSERT INTO previa_abandono.prueba VALUES (1)"));
        EXPECT_EQ(otra.consultaNativa(QStringLiteral("SELECT count(*) FROM previa_abandono.prueba")).campo(0).toInt(),
                  ++filas);
    }
}

} // namespace
