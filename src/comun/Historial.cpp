#include "comun/Historial.h"

#include "comun/Cuenta.h"
#include "comun/InformeEjecucion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace kelvora {

Historial LeeHistorial(int limite)
{
    Historial historial;
    const QDir carpeta = QFileInfo(RutaInformeDeEscritorio(QDateTime())).absoluteDir();
    // The names carry the end's date and time: by name, newest first.
    const QFileInfoList archivos =
        carpeta.entryInfoList({QStringLiteral("informe-*.json")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QFileInfo &archivo : archivos.mid(0, limite)) {
        QFile leido(archivo.filePath());
        // A report is small; anything far larger is not one.
        if (archivo.size() > 16 * 1024 * 1024 || !leido.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject raiz = QJsonDocument::fromJson(leido.readAll()).object();
        if (!raiz.contains(u"tareas"))
            continue;
        EntradaHistorial entrada;
        entrada.ruta = archivo.filePath();
        entrada.fin = QDateTime::fromString(raiz[u"fin"].toString(), Qt::ISODate);
        entrada.usuario = raiz[u"usuario"].toString();
        entrada.origenDatos = raiz[u"origenDatos"].toString();
        entrada.vistaPrevia = raiz[u"vistaPrevia"].toBool();
        for (const QJsonValue &valor : raiz[u"tareas"].toArray()) {
            const QJsonObject tarea = valor.toObject();
            const QString estado = tarea[u"estado"].toString();
            ++entrada.tareas;
            entrada.conError += estado == u"error" ? 1 : 0;
            const QString clave = tarea[u"clave"].toString();
            if (estado == u"bien" && !entrada.vistaPrevia && !historial.ultimaBuena.contains(clave))
                historial.ultimaBuena.insert(clave, entrada.fin);
        }
        historial.entradas << entrada;
    }
    return historial;
}

QString LineaDeHistorial(const EntradaHistorial &e)
{
    return QStringList{e.fin.toString(u"yyyy-MM-dd HH:mm:ss"),
                       e.usuario,
                       e.origenDatos,
                       e.vistaPrevia ? QStringLiteral("vista previa") : QStringLiteral("real"),
                       Cuenta(e.tareas, QStringLiteral("tarea"), QStringLiteral("tareas")),
                       QStringLiteral("%1 con errores").arg(e.conError),
                       e.ruta}
        .join(u'\t');
}

} // namespace kelvora
