#include "comun/FilasInforme.h"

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
                           QString::number(t.segundos, 'f', 1)};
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

} // namespace

QByteArray CsvDeInforme(const InformeEjecucion &informe)
{
    const QStringList titulos = TitulosDeInforme();
    const qsizetype segundos = titulos.indexOf(QStringLiteral("Segundos"));
    QList<QStringList> filas{titulos};
    filas << FilasDeInforme(informe);
    QByteArray csv("\xEF\xBB\xBF");
    for (QStringList fila : std::as_const(filas)) {
        if (fila != titulos)
            fila[segundos].replace(u'.', u',');
        QStringList campos;
        for (const QString &c : std::as_const(fila))
            campos << Campo(c);
        csv += campos.join(u';').toUtf8() + "\r\n";
    }
    return csv;
}

} // namespace kelvora
