#include "EnProceso.h"
#include "Instalacion.h"
#include "Techo.h"
#include "loaders/maquinaria/ArchivoDatos.h"
#include "updates/Catalogo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <stdexcept>

using namespace kelvora;
using namespace kelvora::banco;

// The whole catalogue as users run it: kelvora-cli run, once per loader
// family, on the SQLite demo installation and on a family database of the
// benchmark's PostgreSQL server, in catalogue order on one database. Each
// run must end as it should (exit code, report, lines read, rows written),
// or the benchmark stops with exit code 1 and says why. Each family is set
// against its honest ceiling (Techo.h) and the naive way, and the CUPS task
// alone too, on a clean file and on files with lines the engine refuses.
// The statements and commits per line come from the same loaders called
// inside this process (their times are shown apart, named so). Tasks of no
// family have no ceiling: they run first, are listed apart and count in no
// ratio. Usage: kelvora-bench-catalogo KELVORA_CLI ARCHIVOS_DIR.

namespace {

struct Familia {
    QString nombre;
    QStringList claves;
};

const QList<Familia> kFamilias = {
    {QStringLiteral("CUPS"),
     {QStringLiteral("CUPS"), QStringLiteral("CupsSeccion"), QStringLiteral("CupsCapitulo"), QStringLiteral("CupsGrupo"),
      QStringLiteral("CupsSubGrupo"), QStringLiteral("CupsCategoria"), QStringLiteral("TipoCupsSoat")}},
    {QStringLiteral("listas"),
     {QStringLiteral("TipoRecurso"), QStringLiteral("TipoDocumento"), QStringLiteral("TipoEas"),
      QStringLiteral("Administradoras_Salud"), QStringLiteral("TipoGrupoDxRips"), QStringLiteral("TipoDxRips"),
      QStringLiteral("Procesos"), QStringLiteral("Categoria"), QStringLiteral("PerfilAcceso")}},
    {QStringLiteral("medicamentos"), {QStringLiteral("Medicamento")}},
    {QStringLiteral("personas"), {QStringLiteral("Usuario"), QStringLiteral("PoblacionDane"), QStringLiteral("Medicos")}},
    {QStringLiteral("sisben"), {QStringLiteral("NivelesSisben")}},
    {QStringLiteral("instituciones"),
     {QStringLiteral("Institucion"), QStringLiteral("Instituciones"), QStringLiteral("Prestador")}},
    {QStringLiteral("servicios"),
     {QStringLiteral("Servicios"), QStringLiteral("PortafolioServiciosIPS"), QStringLiteral("PortafolioServiciosContrato"),
      QStringLiteral("ServiciosCUPS"), QStringLiteral("ServiciosSOAT")}},
    {QStringLiteral("indicadores"),
     {QStringLiteral("P_Indicador"), QStringLiteral("P_Indicador_Matriz"), QStringLiteral("P_Parametro_Comparacion"),
      QStringLiteral("P_Denominador"), QStringLiteral("P_Numerador"), QStringLiteral("P_Numerador_Relacion"),
      QStringLiteral("P_Archivo"), QStringLiteral("P_Matriz_Fecha_Lim")}},
    {QStringLiteral("diagnosticos"),
     {QStringLiteral("ActualizaDiagnosticoCIE10"), QStringLiteral("Actualiza21Grupos"), QStringLiteral("Actualiza298Causas")}},
};

// The CUPS task alone on a file where every `cada`-th line has a value that
// is not a number, refused by the engine (0: the clean file). Those lines
// are left out, and the task then reports one error: it keeps the
// procedures that are no longer in the file. The first is the clean one.
struct CasoCups {
    QString nombre;
    int cada;
};

const CasoCups kCasosCups[] = {
    {QStringLiteral("CUPS"), 0},
    {QStringLiteral("CUPS con un error cada 1000"), 1000},
    {QStringLiteral("CUPS con un error cada 100"), 100},
};

// The keys in catalogue order.
QStringList EnOrdenDelCatalogo(const QStringList &claves)
{
    QStringList orden;
    for (const NodoCatalogo &nodo : Catalogo())
        if (nodo.esTarea() && claves.contains(nodo.claveTabla))
            orden << nodo.claveTabla;
    return orden;
}

// An application folder whose Archivos holds the data files, the CUPS file
// with a refused line every `cada` lines (none when 0); returns how many.
qsizetype PreparaAplicacion(const QDir &archivos, const QString &aplicacion, int cada)
{
    const QDir destino(aplicacion + QStringLiteral("/Archivos"));
    QDir().mkpath(destino.path());
    for (const QString &archivo : archivos.entryList(QDir::Files))
        if (!QFile::copy(archivos.filePath(archivo), destino.filePath(archivo)))
            throw std::runtime_error(QStringLiteral("no se pudo copiar %1").arg(archivo).toStdString());
    if (cada == 0)
        return 0;
    const QString cups = destino.filePath(QStringLiteral("Tabla CUPS.txt"));
    QStringList lineas;
    for (ArchivoDatos archivo(cups); !archivo.fin();)
        lineas << archivo.leeLinea();
    qsizetype malas = 0;
    for (qsizetype i = cada - 1; i < lineas.size(); i += cada) {
        QStringList campos = lineas[i].split(u',');
        campos[2] = QStringLiteral("12abc");
        lineas[i] = campos.join(u',');
        ++malas;
    }
    QFile salida(cups);
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("no se pudo escribir %1").arg(cups).toStdString());
    for (const QString &linea : lineas)
        salida.write(linea.toLatin1() + "\r\n");
    return malas;
}

// The application folders of the CUPS cases, made once: the folder and the
// lines the engine refuses in it.
struct Aplicacion {
    QString carpeta;
    qsizetype malas;
};

struct Medida {
    Corrida corrida;
    Techo techo;
    EnProceso enProceso;

    void suma(const EnProceso &k)
    {
        enProceso.segundos += k.segundos;
        enProceso.sentencias += k.sentencias;
        enProceso.confirmaciones += k.confirmaciones;
    }

    void suma(const Medida &m)
    {
        corrida.segundos += m.corrida.segundos;
        corrida.lineas += m.corrida.lineas;
        corrida.preguntas += m.corrida.preguntas;
        techo.segundos += m.techo.segundos;
        techo.ingenua += m.techo.ingenua;
        techo.filas += m.techo.filas;
        suma(m.enProceso);
    }
};

// The catalogue table, written out row by row as measured, and the tables
// that follow it, kept until the end.
class Tablas {
public:
    Tablas()
    {
        salida_ << "motor\tfamilia\tlíneas\tsegundos\tlíneas/s\tfrente a la ingenua\tfrente al techo\tsentencias/línea\t"
                   "commits/línea\tpreguntas\n";
        salida_.flush();
    }

    void fila(const QString &motor, const QString &familia, const Medida &m, bool conCuentas)
    {
        const double lineas = double(m.corrida.lineas);
        const auto porLinea = [&](quint64 n, int decimales) {
            return conCuentas ? QString::number(double(n) / lineas, 'f', decimales) : QStringLiteral("-");
        };
        salida_ << motor << '\t' << familia << '\t' << m.corrida.lineas << '\t'
                << QString::number(m.corrida.segundos, 'f', 2) << '\t' << qRound(lineas / m.corrida.segundos) << '\t'
                << QString::number(m.techo.ingenua / m.corrida.segundos, 'f', 1) << "x\t"
                << QString::number(m.corrida.segundos / m.techo.segundos, 'f', 1) << "x más lento\t"
                << porLinea(m.enProceso.sentencias, 2) << '\t' << porLinea(m.enProceso.confirmaciones, 3) << '\t'
                << m.corrida.preguntas << '\n';
        salida_.flush();
        QTextStream(&techos_) << motor << '\t' << familia << '\t' << m.techo.filas << '\t'
                              << QString::number(m.corrida.segundos, 'f', 2) << '\t'
                              << QString::number(m.techo.segundos, 'f', 3) << '\t'
                              << QString::number(m.techo.ingenua, 'f', 2) << '\t' << m.techo.tablas.join(u' ') << '\n';
    }

    void sinTecho(const QString &motor, const Corrida &c)
    {
        QTextStream t(&sinTecho_);
        t << motor << "\tkelvora-cli run, el proceso entero\t" << QString::number(c.segundos, 'f', 2) << '\n';
        for (const auto &[clave, segundos] : c.tareas)
            t << motor << '\t' << clave << '\t' << QString::number(segundos, 'f', 2) << '\n';
    }

    void enProceso(const QString &motor, const QString &familia, const EnProceso &m, double cli)
    {
        QTextStream(&enProceso_) << motor << '\t' << familia << '\t' << QString::number(m.segundos, 'f', 2) << '\t'
                                 << QString::number(cli, 'f', 2) << '\n';
    }

    void rechazos(const QString &texto) { rechazos_ += texto; }

    void escribe()
    {
        salida_ << "\nTechos por familia: las mismas filas finales en las tablas reales, en una transacción (SQLite: "
                   "una sentencia preparada por fila; PostgreSQL: COPY, o tabla de paso y UPDATE/INSERT ... SELECT "
                   "donde ya había filas)\nmotor\tfamilia\tfilas\tkelvora-cli s\ttecho s\tingenua s (estimada)\ttablas\n"
                << techos_ << "\nTareas sin techo (fuera de toda razón; kelvora-cli run, segundos del informe)\n"
                << "motor\ttarea\tsegundos\n" << sinTecho_
                << "\nCargadores en proceso (llamados dentro de este programa, sin kelvora-cli; solo como referencia)\n"
                << "motor\tfamilia\ten proceso s\tkelvora-cli s\n" << enProceso_ << '\n' << rechazos_;
        salida_.flush();
    }

private:
    QTextStream salida_{stdout};
    QString techos_, sinTecho_, enProceso_, rechazos_;
};

// The in-process data sources, on a database of their own.
QList<MotorBanco> MotoresEnProceso(const QString &carpeta)
{
    QFile odbcIni(QDir(carpeta).filePath(QStringLiteral("odbc-en-proceso.ini")));
    odbcIni.open(QIODevice::WriteOnly);
    odbcIni.write(QStringLiteral("[BancoSQLite]\nDriver=SQLite3\nDatabase=%1/en-proceso.db\nFKSupport=1\n\n"
                                 "[BancoPG]\n%2Protocol=7.4-0\n")
                      .arg(carpeta, SeccionPostgres())
                      .toUtf8());
    odbcIni.close();
    qputenv("ODBCINI", odbcIni.fileName().toUtf8());
    return {{QStringLiteral("SQLite"), QStringLiteral("BancoSQLite"), {}, {}, false,
             QDir(carpeta).filePath(QStringLiteral("en-proceso.db"))},
            {QStringLiteral("PostgreSQL"), QStringLiteral("BancoPG"), qEnvironmentVariable("KELVORA_PG_USER"),
             qEnvironmentVariable("KELVORA_PG_PASSWORD"), true, {}}};
}

// The CUPS cases, then the tasks without a ceiling and the families, each
// family against its ceiling, on one installation.
void Mide(Instalacion &instalacion, const MotorBanco &motor, const QList<Aplicacion> &aplicaciones, const QDir &tmp,
          Tablas &tablas)
{
    const QString nombre = instalacion.nombre();
    const QString app = aplicaciones[0].carpeta;
    const QHash<QString, EnProceso> enProceso = CuentaEnProceso(motor, app);

    double limpio = 0;
    for (qsizetype i = 0; i < aplicaciones.size(); ++i) {
        const CasoCups &caso = kCasosCups[i];
        const qsizetype malas = aplicaciones[i].malas;
        instalacion.copia(QStringLiteral("limpia"), QStringLiteral("run"));
        instalacion.copia(QStringLiteral("run"), QStringLiteral("antes"));
        Medida m;
        m.corrida = instalacion.ejecuta({QStringLiteral("CUPS")}, aplicaciones[i].carpeta,
                                        caso.cada ? Esperado{1, malas, 1} : Esperado{});
        m.techo = MideTecho(instalacion, tmp.path());
        m.enProceso = enProceso.value(QStringLiteral("CUPS"));
        tablas.fila(nombre, caso.nombre, m, caso.cada == 0);
        if (caso.cada == 0)
            limpio = m.corrida.segundos;
        else
            tablas.rechazos(QStringLiteral("%1: CUPS con %2 líneas rechazadas por el motor (una cada %3): %4 veces su tiempo "
                                       "sin errores\n")
                            .arg(nombre)
                            .arg(malas)
                            .arg(caso.cada)
                            .arg(m.corrida.segundos / limpio, 0, 'f', 2));
    }

    instalacion.copia(QStringLiteral("limpia"), QStringLiteral("run"));
    QStringList conTecho;
    for (const Familia &familia : kFamilias)
        conTecho += familia.claves;
    QStringList sinTecho;
    for (const NodoCatalogo &nodo : Catalogo())
        if (nodo.esTarea() && !conTecho.contains(nodo.claveTabla))
            sinTecho << nodo.claveTabla;
    tablas.sinTecho(nombre, instalacion.ejecuta(sinTecho, app));

    Medida total;
    for (const Familia &familia : kFamilias) {
        instalacion.copia(QStringLiteral("run"), QStringLiteral("antes"));
        Medida m;
        m.corrida = instalacion.ejecuta(EnOrdenDelCatalogo(familia.claves), app);
        m.techo = MideTecho(instalacion, tmp.path());
        for (const QString &clave : familia.claves)
            m.suma(enProceso.value(clave));
        tablas.fila(nombre, familia.nombre, m, true);
        tablas.enProceso(nombre, familia.nombre, m.enProceso, m.corrida.segundos);
        total.suma(m);
    }
    tablas.fila(nombre, QStringLiteral("catálogo entero"), total, true);
    tablas.enProceso(nombre, QStringLiteral("catálogo entero"), total.enProceso, total.corrida.segundos);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "uso: kelvora-bench-catalogo KELVORA_CLI CARPETA_CON_ARCHIVOS\n";
        return 64;
    }
    const QString cli = QString::fromLocal8Bit(argv[1]);
    const QDir archivos(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir temporal;
    const QDir tmp(temporal.path());
    const QList<MotorBanco> enProceso = MotoresEnProceso(temporal.path());
    Tablas tablas;
    try {
        QList<Aplicacion> aplicaciones;
        for (const CasoCups &caso : kCasosCups) {
            const QString carpeta = tmp.filePath(QStringLiteral("app-%1").arg(caso.cada));
            aplicaciones.append({carpeta, PreparaAplicacion(archivos, carpeta, caso.cada)});
        }
        {
            QDir().mkpath(tmp.filePath(QStringLiteral("sqlite")));
            const std::unique_ptr<Instalacion> sqlite = InstalaSqlite(cli, tmp.filePath(QStringLiteral("sqlite")));
            Mide(*sqlite, enProceso[0], aplicaciones, tmp, tablas);
        }
        if (qEnvironmentVariableIsSet("KELVORA_PG_PORT")) {
            QDir().mkpath(tmp.filePath(QStringLiteral("postgres")));
            const std::unique_ptr<Instalacion> postgres = InstalaPostgres(cli, tmp.filePath(QStringLiteral("postgres")));
            Mide(*postgres, enProceso[1], aplicaciones, tmp, tablas);
        }
    } catch (const std::exception &e) {
        QTextStream(stderr) << "kelvora-bench-catalogo: " << QString::fromStdString(e.what()) << "\n";
        return 1;
    }
    tablas.escribe();
    return 0;
}
