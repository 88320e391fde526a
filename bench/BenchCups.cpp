/*
 * Times the CUPS loader on each engine beside a naive per-line load and a bulk ceiling over the
 * same lines, and prints seconds, records per second and each time as a multiple of the ceiling's.
 * Every way starts from Prepara's new family database. The naive and ceiling ways build their rows
 * with CamposDeCups from lines read here, while CargaCups reads its own copy of the file from the
 * temporary application folder. main writes an odbc.ini and sets ODBCINI before any connection
 * opens.
 */
#include "Banco.h"
#include "comun/Contexto.h"
#include "inicio/Esquema.h"
#include "loaders/maquinaria/ArchivoDatos.h"
#include "loaders/CargaCups.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace kelvora;
using kelvora::banco::PantallaMuda;
using kelvora::banco::MotorBanco;

// CargaCups on the shipped-size "Tabla CUPS.txt" (7277 records), side by side
// with the naive way (one text statement per line, each committed by itself)
// and the ceiling for the same rows (one multi-row INSERT in one transaction
// on SQLite, COPY on PostgreSQL). Usage: kelvora-bench-cups ARCHIVOS_DIR.

namespace {

// Each field is run through SinBlancos and upper-cased; field 9 keeps at most two characters, and
// empty fields 2 and 3 become 0 because they go into the SQL unquoted as numbers. Reading field 9
// needs at least ten fields.
QStringList CamposDeCups(const QString &linea)
{
    QStringList campos = DivideCampos(SinComillas(linea), QStringLiteral(","), 10, true);
    for (QString &campo : campos)
        campo = SinBlancos(campo).toUpper();
    campos[9].truncate(2);
    for (int i : {2, 3})
        if (campos[i].isEmpty())
            campos[i] = QStringLiteral("0");
    return campos;
}

// Single quotes doubled and the value wrapped in them: it's becomes 'it''s'.
QString Texto(QString valor)
{
    return u'\'' + valor.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// An empty family database on the engine, opened.
void Prepara(Conexion &cnn, const MotorBanco &motor)
{
    banco::AbreVacia(cnn, motor);
    CreaEsquema(cnn);
    // Beyond the schema, the CUPS table gets a nullable Nombre_Cups and six varchar(2) columns,
    // the ones each INSERT here names.
    for (const char *sql : {"Alter table CUPS Alter Column Nombre_Cups   varchar(255) NULL",
                            "Alter table CUPS add Tipo_Cups  varchar(2) NULL", "Alter table CUPS add Cod_Seccion   varchar(2) NULL",
                            "Alter table CUPS add Cod_Capitulo  varchar(2) NULL", "Alter table CUPS add Cod_Grupo     varchar(2) NULL",
                            "Alter table CUPS add Cod_SubGrupo  varchar(2) NULL", "Alter table CUPS add Cod_Categoria varchar(2) NULL"})
        cnn.ejecuta(QString::fromUtf8(sql));
}

// Only CargaCups is timed; the database set-up and the Contexto are made before the clock starts.
double Cargador(const MotorBanco &motor, const QString &aplicacion)
{
    PantallaMuda pantalla;
    Contexto ctx(pantalla);
    Prepara(*ctx.cnnBD, motor);
    ctx.strRutaAplicacion = aplicacion;
    QElapsedTimer reloj;
    reloj.start();
    CargaCups(ctx);
    return reloj.nsecsElapsed() / 1e9;
}

double Ingenuo(const MotorBanco &motor, const QStringList &lineas)
{
    Conexion cnn;
    Prepara(cnn, motor);
    QElapsedTimer reloj;
    reloj.start();
    for (const QString &linea : lineas) {
        const QStringList c = CamposDeCups(linea);
        // Each line costs a lookup by code and, only for a new code, an INSERT, so a code repeated
        // in the file is inserted once.
        const bool nueva = cnn.consulta(QStringLiteral("SELECT COD_CUPS FROM CUPS WHERE COD_CUPS = ") + Texto(c[0])).eof();
        // QString::arg takes at most nine strings at once, so %10 is filled by a second arg call.
        if (nueva)
            cnn.ejecuta(QStringLiteral("INSERT INTO CUPS (Cod_Cups, Nombre_Cups, Valor_Cups, Valor_Anterior, Tipo_Cups, "
                                       "Cod_Seccion, Cod_Capitulo, Cod_Grupo, Cod_SubGrupo, Cod_Categoria) VALUES (%1, "
                                       "%2, %3, %4, %5, %6, %7, %8, %9, %10)")
                            .arg(Texto(c[0]), Texto(c[1]), c[2], c[3], Texto(c[4]), Texto(c[5]), Texto(c[6]),
                                 Texto(c[7]), Texto(c[8]))
                            .arg(Texto(c[9])));
    }
    return reloj.nsecsElapsed() / 1e9;
}

double Techo(const MotorBanco &motor, const QStringList &lineas, const QString &temporal)
{
    Conexion cnn;
    Prepara(cnn, motor);
    QElapsedTimer reloj;
    // On PostgreSQL every field is written double-quoted with inner quotes doubled and loaded by
    // psql's \copy into the ten named columns; the timer includes building the file.
    if (motor.postgres) {
        QFile csv(QDir(temporal).filePath(QStringLiteral("cups.csv")));
        csv.open(QIODevice::WriteOnly);
        reloj.start();
        for (const QString &linea : lineas) {
            QStringList c = CamposDeCups(linea);
            for (QString &campo : c)
                campo = u'"' + campo.replace(u'"', QStringLiteral("\"\"")) + u'"';
            csv.write((c.join(u',') + u'\n').toUtf8());
        }
        csv.close();
        banco::Psql(motor.usuario, motor.clave,
                    QStringLiteral("\\copy banco.cups (cod_cups, nombre_cups, valor_cups, valor_anterior, tipo_cups, "
                                   "cod_seccion, cod_capitulo, cod_grupo, cod_subgrupo, cod_categoria) FROM '%1' CSV")
                        .arg(csv.fileName()));
        return reloj.nsecsElapsed() / 1e9;
    }
    // On SQLite all tuples go in one INSERT in one transaction, without the naive way's check for
    // codes already present.
    reloj.start();
    QStringList filas;
    for (const QString &linea : lineas) {
        const QStringList c = CamposDeCups(linea);
        filas << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
                     .arg(Texto(c[0]), Texto(c[1]), c[2], c[3], Texto(c[4]), Texto(c[5]), Texto(c[6]), Texto(c[7]),
                          Texto(c[8]))
                     .arg(Texto(c[9]));
    }
    cnn.iniciaTransaccion();
    cnn.ejecutaNativo(QStringLiteral("INSERT INTO CUPS (Cod_Cups, Nombre_Cups, Valor_Cups, Valor_Anterior, Tipo_Cups, "
                                     "Cod_Seccion, Cod_Capitulo, Cod_Grupo, Cod_SubGrupo, Cod_Categoria) VALUES ")
                      + filas.join(u','));
    cnn.confirma();
    return reloj.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "uso: kelvora-bench-cups CARPETA_CON_ARCHIVOS\n";
        return 64;
    }
    // The lines for the naive and ceiling ways come from the source file; the loader reads its
    // copy under app/Archivos.
    const QString archivos = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir temporal;
    QDir(temporal.path()).mkpath(QStringLiteral("app/Archivos"));
    QFile::copy(QDir(archivos).filePath(QStringLiteral("Tabla CUPS.txt")),
                QDir(temporal.path()).filePath(QStringLiteral("app/Archivos/Tabla CUPS.txt")));
    QStringList lineas;
    for (ArchivoDatos archivo(QDir(archivos).filePath(QStringLiteral("Tabla CUPS.txt"))); !archivo.fin();)
        lineas << archivo.leeLinea();

    QFile odbcIni(QDir(temporal.path()).filePath(QStringLiteral("odbc.ini")));
    odbcIni.open(QIODevice::WriteOnly);
    // The PostgreSQL section sets no Protocol key.
    odbcIni.write(QStringLiteral("[BancoSQLite]\nDriver=SQLite3\nDatabase=%1/banco.db\n\n"
                                 "[BancoPG]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%2\nDatabase=%3\n")
                      .arg(temporal.path(), qEnvironmentVariable("KELVORA_PG_PORT"), qEnvironmentVariable("KELVORA_PG_DB"))
                      .toUtf8());
    odbcIni.close();
    // Set before any connection opens, so the data source names resolve in this file.
    qputenv("ODBCINI", odbcIni.fileName().toUtf8());

    QList<MotorBanco> motores{{QStringLiteral("SQLite"), QStringLiteral("BancoSQLite"), {}, {}, false,
                           QDir(temporal.path()).filePath(QStringLiteral("banco.db"))}};
    // PostgreSQL is measured only when KELVORA_PG_PORT is set.
    if (qEnvironmentVariableIsSet("KELVORA_PG_PORT"))
        motores.append({QStringLiteral("PostgreSQL"), QStringLiteral("BancoPG"), qEnvironmentVariable("KELVORA_PG_USER"),
                        qEnvironmentVariable("KELVORA_PG_PASSWORD"), true, {}});

    QTextStream salida(stdout);
    salida << "motor\tforma\tsegundos\tregistros/s\tfrente al techo\n";
    for (const MotorBanco &motor : motores) {
        // Each way opens its own database made anew, so no rows carry over from one way to the
        // next.
        const double techo = Techo(motor, lineas, temporal.path());
        const double cargador = Cargador(motor, QDir(temporal.path()).filePath(QStringLiteral("app")));
        const double ingenuo = Ingenuo(motor, lineas);
        // Example: for 7200 lines, a ceiling of 0.50 s and CargaCups at 2.00 s print 3600
        // records/s and 4.0x for the loader.
        for (const auto &[forma, segundos] :
             {std::pair{"CargaCups", cargador}, std::pair{"ingenua", ingenuo}, std::pair{"techo", techo}})
            salida << motor.nombre << '\t' << forma << '\t' << QString::number(segundos, 'f', 3) << '\t'
                   << qRound(lineas.size() / segundos) << '\t' << QString::number(segundos / techo, 'f', 1) << "x\n";
    }
    return 0;
}
