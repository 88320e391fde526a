/*
 * Builds the family-database fixture and its helpers. SetUp creates the schema on the
 * administrator connection, opens the routine's own connection as administrator, and gives the
 * routine a program folder with an Archivos subfolder. The helpers write data files, run
 * statements, read rows as text and run one task through the dispatcher.
 */
#include "engine/EnFamilia.h"

#include "inicio/Esquema.h"
#include "updates/Despachador.h"

#include <QDir>

namespace kelvora::prueba {

void EnFamilia::SetUp()
{
    EnMotor::SetUp();
    // When the base SetUp skipped the test, nothing is built.
    if (IsSkipped())
        return;
    // On PostgreSQL a fresh familia schema, set as the search path, holds the tables; the
    // routine's connection sets the same path after it opens.
    if (esPostgres())
        for (const char *sql : {"DROP SCHEMA IF EXISTS familia CASCADE", "CREATE SCHEMA familia",
                                "SET search_path TO familia"})
            cnn.ejecutaNativo(QString::fromUtf8(sql));
    CreaEsquema(cnn);
    abreComoAdministrador(*ctx.cnnBD);
    if (esPostgres())
        ctx.cnnBD->ejecutaNativo(QStringLiteral("SET search_path TO familia"));
    QDir().mkpath(carpeta.ruta(QStringLiteral("Archivos")));
    ctx.strRutaAplicacion = carpeta.ruta();
}

void EnFamilia::archivo(const QString &nombre, const QString &contenido)
{
    QString texto = contenido;
    // Each "\n" becomes CR LF, and the text is written as Latin-1 bytes.
    carpeta.escribe(QStringLiteral("Archivos/") + nombre, texto.replace(u'\n', QStringLiteral("\r\n")).toLatin1());
}

void EnFamilia::ejecuta(const QStringList &sentencias)
{
    for (const QString &sql : sentencias)
        cnn.ejecuta(sql);
}

QStringList EnFamilia::filas(const QString &sql)
{
    QStringList valores;
    for (Resultado r = cnn.consulta(sql); !r.eof(); r.mueveSiguiente()) {
        QStringList fila;
        for (int i = 0; i < r.numeroCampos(); ++i)
            fila << (r.campo(i).isNull() ? QStringLiteral("NULL") : r.campo(i).toString());
        valores << fila.join(u'|');
    }
    return valores;
}

void EnFamilia::corre(const QString &clave)
{
    // Clearing first leaves only this task's questions and messages recorded.
    pantalla.preguntas.clear();
    pantalla.mensajes.clear();
    EjecutaActualizacion(ctx, clave);
}

} // namespace kelvora::prueba
