#include "db/BitacoraSentencias.h"

#include "db/LexicoSql.h"

#include <QDateTime>

namespace kelvora {

QString LineaDeBitacora(const QString &texto, const QString &enviada, const QString &resultado)
{
    const auto enUnaLinea = [](QString t) { return t.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' '); };
    return enUnaLinea(texto) + u'\t' + enUnaLinea(enviada) + u'\t' + enUnaLinea(resultado);
}

QString ConValores(const QString &plantilla, const QVariantList &valores)
{
    if (valores.isEmpty())
        return plantilla;
    QString texto;
    qsizetype siguiente = 0;
    for (const Pieza &pieza : Trocea(plantilla)) {
        if (!pieza.es(u"?") || siguiente >= valores.size()) {
            texto += pieza.texto;
            continue;
        }
        const QVariant &v = valores[siguiente++];
        if (v.isNull())
            texto += QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::QDateTime)
            texto += QStringLiteral("Convert(datetime, '%1', 103)").arg(v.toDateTime().toString(u"dd/MM/yyyy HH:mm:ss"));
        else if (v.typeId() == QMetaType::QString)
            texto += u'\'' + v.toString().replace(u"'"_qs, u"''"_qs) + u'\'';
        else
            texto += v.toString();
    }
    return texto;
}

} // namespace kelvora
