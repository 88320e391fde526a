#include "comun/FilasInforme.h"

#include "comun/ResumenDeError.h"

namespace kelvora {

QStringList TitulosDeInforme()
{
    return {QStringLiteral("Estado"),   QStringLiteral("Clave"),    QStringLiteral("Tarea"),
            QStringLiteral("Líneas"),   QStringLiteral("Insertadas"), QStringLiteral("Actualizadas"),
            QStringLiteral("Borradas"), QStringLiteral("Omitidas"), QStringLiteral("Pasadas"),
            QStringLiteral("Errores"),  QStringLiteral("Segundos")};
}

QList<QStringList> FilasDeInforme(const InformeEjecucion &informe)
{
    const auto fila = [](const QString &estado, const TareaInforme &t) {
        return QStringList{estado,
                           t.clave,
                           t.ruta,
                           QString::number(t.lineas),
                           QString::number(t.filas.insertadas),
                           QString::number(t.filas.actualizadas),
                           QString::number(t.filas.borradas),
                           QString::number(t.lineasOmitidas),
                           QString::number(t.sentenciasOmitidas),
                           QString::number(t.errores),
                           QString::number(t.segundos - t.espera, 'f', 1)};
    };
    QList<QStringList> filas;
    TareaInforme total;
    total.clave = QStringLiteral("Total");
    for (const TareaInforme &t : informe.tareas) {
        filas << fila(EstadoDeTarea(t), t);
        total.lineas += t.lineas;
        total.filas += t.filas;
        total.lineasOmitidas += t.lineasOmitidas;
        total.sentenciasOmitidas += t.sentenciasOmitidas;
        total.errores += t.errores;
        total.segundos += t.segundos;
        total.espera += t.espera;
    }
    filas << fila(QString(), total);
    return filas;
}

namespace {

QString Campo(QString texto)
{
    if (!texto.contains(u';') && !texto.contains(u'"') && !texto.contains(u'\n'))
        return texto;
    return u'"' + texto.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QByteArray Csv(const QList<QStringList> &filas)
{
    QByteArray csv("\xEF\xBB\xBF");
    for (const QStringList &fila : filas) {
        QStringList campos;
        for (const QString &c : fila)
            campos << Campo(c);
        csv += campos.join(u';').toUtf8() + "\r\n";
    }
    return csv;
}

} // namespace

QByteArray CsvDeInforme(const InformeEjecucion &informe)
{
    const QStringList titulos = TitulosDeInforme();
    const qsizetype segundos = titulos.indexOf(QStringLiteral("Segundos"));
    QList<QStringList> filas{titulos};
    for (QStringList fila : FilasDeInforme(informe)) {
        fila[segundos].replace(u'.', u',');
        filas << fila;
    }
    return Csv(filas);
}

QByteArray CsvDeProblemas(const InformeEjecucion &informe)
{
    QList<QStringList> filas{{QStringLiteral("Clave"), QStringLiteral("Qué"), QStringLiteral("Archivo"),
                              QStringLiteral("Línea"), QStringLiteral("Número"), QStringLiteral("Resumen"),
                              QStringLiteral("Descripción")}};
    const auto fila = [&filas](const TareaInforme &t, const QString &que, const QString &archivo, qint64 linea,
                               qint32 numero, const QString &descripcion) {
        filas << QStringList{t.clave,
                             que,
                             archivo,
                             linea > 0 ? QString::number(linea) : QString(),
                             QString::number(numero),
                             ResumenDeError(numero, descripcion, {}),
                             descripcion};
    };
    for (const TareaInforme &t : informe.tareas) {
        for (const OmisionInforme &o : t.primerasOmisiones)
            if (o.linea > 0)
                fila(t, QStringLiteral("línea omitida"), o.archivo, o.linea, o.numero, o.descripcion);
        for (const ErrorInforme &e : t.primerosErrores)
            fila(t, QStringLiteral("error"), e.archivo, e.linea, e.numero, e.descripcion);
    }
    return Csv(filas);
}

} // namespace kelvora
