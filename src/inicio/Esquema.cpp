#include "inicio/Esquema.h"

#include "db/Conexion.h"
#include "db/LexicoSql.h"

#include <QFile>
#include <QRegularExpression>

namespace kelvora {

QStringList SentenciasDeGuion(const QString &guion)
{
    static const QRegularExpression separador(QStringLiteral(R"(^\s*GO\s*$)"),
                                              QRegularExpression::MultilineOption
                                                  | QRegularExpression::CaseInsensitiveOption);
    QStringList sentencias;
    for (const QString &parte : guion.split(separador)) {
        Piezas piezas = Trocea(parte);
        piezas.removeIf([](const Pieza &p) { return p.es(Pieza::Tipo::Comentario); });
        const QString sentencia = Une(piezas).trimmed();
        if (!sentencia.isEmpty())
            sentencias << sentencia;
    }
    return sentencias;
}

namespace {

QStringList SentenciasDelRecurso(const QString &recurso)
{
    QFile archivo(recurso);
    if (!archivo.open(QIODevice::ReadOnly))
        throw Error(numero::ArchivoNoEncontrado,
                    QStringLiteral("No se encontró el guion %1").arg(recurso));
    return SentenciasDeGuion(QString::fromUtf8(archivo.readAll()));
}

void EjecutaGuion(Conexion &cnn, const QString &recurso)
{
    for (const QString &sentencia : SentenciasDelRecurso(recurso))
        cnn.ejecuta(sentencia);
}

// Undoes the open transaction; a connection that fails meanwhile has undone
// it already.
void DeshaceSinFalla(Conexion &cnn)
{
    try {
        cnn.deshace();
    } catch (const Error &) {
    }
}

// The names of the family's tables, as its script creates them.
QStringList TablasDeLaFamilia()
{
    static const QRegularExpression crea(QStringLiteral(R"(^CREATE\s+TABLE\s+(?:\[?dbo\]?\.)?\[?(\w+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList tablas;
    for (const QString &sentencia : SentenciasDeLaFamilia())
        if (const auto nombre = crea.match(sentencia); nombre.hasMatch())
            tablas << nombre.captured(1);
    return tablas;
}

// Those of `tablas` that the database has, in the connection's schema.
QStringList TablasPresentes(Conexion &cnn, const QStringList &tablas)
{
    QString consulta;
    switch (cnn.motor()) {
    case Motor::SQLite:
        consulta = QStringLiteral("SELECT name AS nombre FROM sqlite_master WHERE type = 'table'");
        break;
    case Motor::PostgreSQL:
        consulta = QStringLiteral("SELECT tablename AS nombre FROM pg_tables WHERE schemaname = current_schema()");
        break;
    case Motor::SqlServer:
        consulta = QStringLiteral("SELECT TABLE_NAME AS nombre FROM INFORMATION_SCHEMA.TABLES "
                                  "WHERE TABLE_SCHEMA = SCHEMA_NAME()");
        break;
    default:
        return {};
    }
    QStringList existentes;
    for (Resultado fila = cnn.consultaNativa(consulta); !fila.eof(); fila.mueveSiguiente())
        existentes << fila.campo(QStringLiteral("nombre")).toString();
    QStringList presentes;
    for (const QString &tabla : tablas)
        if (existentes.contains(tabla, Qt::CaseInsensitive))
            presentes << tabla;
    return presentes;
}

} // namespace

QStringList SentenciasDeLaFamilia()
{
    return SentenciasDelRecurso(QStringLiteral(":/esquema/tervion.sql"));
}

void CreaEsquema(Conexion &cnn)
{
    const bool propia = !cnn.enTransaccion();
    if (propia)
        cnn.iniciaTransaccion();
    try {
        EjecutaGuion(cnn, QStringLiteral(":/esquema/tervion.sql"));
        EjecutaGuion(cnn, QStringLiteral(":/esquema/semilla.sql"));
        if (propia)
            cnn.confirma();
    } catch (const Error &) {
        if (propia)
            DeshaceSinFalla(cnn);
        throw;
    }
}

void ExigeBaseSinFamilia(Conexion &cnn, const QString &nombre)
{
    const QStringList familia = TablasDeLaFamilia();
    const QStringList presentes = TablasPresentes(cnn, familia);
    if (presentes.isEmpty())
        return;
    const bool conSemilla = presentes.contains(QStringLiteral("Municipio"), Qt::CaseInsensitive)
                            && !cnn.consulta(QStringLiteral("SELECT Cod_Municipio FROM Municipio")).eof();
    if (presentes.size() == familia.size() && conSemilla)
        throw Error(numero::ComandoRechazado,
                    QStringLiteral("La base de datos de %1 ya tiene las tablas de la familia; no se creó nada.")
                        .arg(nombre));
    throw Error(numero::ComandoRechazado,
                QStringLiteral("La base de datos de %1 quedó a medias de una creación que no terminó: tiene %2 de "
                               "las %3 tablas de la familia%4. No se creó nada: bórrela, o vacíela, y dé la orden "
                               "otra vez.")
                    .arg(nombre)
                    .arg(presentes.size())
                    .arg(familia.size())
                    .arg(conSemilla ? QString() : QStringLiteral(" y le faltan sus filas iniciales")));
}

void CargaDatosDeDemostracion(Conexion &cnn)
{
    EjecutaGuion(cnn, QStringLiteral(":/esquema/demo.sql"));
}

} // namespace kelvora
