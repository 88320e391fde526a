#include "inicio/Esquema.h"

#include "db/ConexionOdbc.h"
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

void EjecutaGuion(ConexionOdbc &cnn, const QString &recurso)
{
    for (const QString &sentencia : SentenciasDelRecurso(recurso))
        cnn.ejecuta(sentencia);
}

} // namespace

QStringList SentenciasDeLaFamilia()
{
    return SentenciasDelRecurso(QStringLiteral(":/esquema/tervion.sql"));
}

void CreaEsquema(ConexionOdbc &cnn)
{
    EjecutaGuion(cnn, QStringLiteral(":/esquema/tervion.sql"));
    EjecutaGuion(cnn, QStringLiteral(":/esquema/semilla.sql"));
}

void CargaDatosDeDemostracion(ConexionOdbc &cnn)
{
    EjecutaGuion(cnn, QStringLiteral(":/esquema/demo.sql"));
}

} // namespace kelvora
