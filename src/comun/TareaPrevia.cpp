#include "comun/TareaPrevia.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelvora {

namespace {

struct HechoPor {
    const char16_t *tabla;
    const char16_t *campo; // null: the table itself
    const char16_t *usadoPor; // the task key that needs it; null: none listed
};

// What the structure update makes; its routine's statements say so.
constexpr HechoPor kEstructura[] = {
    {u"Diagnostico", u"Nombre125_Dx", u"ActualizaDiagnosticoCIE10"},
    {u"DiagnosticoCIE9", u"Nombre125_Dx", nullptr},
    {u"NivelesSisben", u"PUNTAJE_INICIAL_NVO", nullptr},
    {u"NivelesSisben", u"PUNTAJE_FINAL_NVO", nullptr},
    {u"Dx21grupos", nullptr, nullptr},
    {u"Dx298grupos", nullptr, nullptr},
};

const QString kClaveEstructura = QStringLiteral("Modificaciones");

// "el campo Nombre125_Dx de Diagnostico, que crea la tarea ...".
QString Objeto(const HechoPor &hecho)
{
    const QString objeto = hecho.campo ? QStringLiteral("el campo %1 de %2").arg(QString::fromUtf16(hecho.campo),
                                                                                  QString::fromUtf16(hecho.tabla))
                                       : QStringLiteral("la tabla %1").arg(QString::fromUtf16(hecho.tabla));
    return QStringLiteral("%1, que crea la tarea \"Actualizar Estructura\" (clave %2)").arg(objeto, kClaveEstructura);
}

QString Consejo(const HechoPor &hecho)
{
    return QStringLiteral("Falta %1: ejecútela antes.").arg(Objeto(hecho));
}

bool Igual(const QString &a, const char16_t *b)
{
    return b && a.compare(QString::fromUtf16(b), Qt::CaseInsensitive) == 0;
}

} // namespace

QString TareaPreviaDelError(const QString &descripcion)
{
    // The missing name as each layer words it: the program's own updatable
    // result set, SQLite, PostgreSQL, SQL Server.
    static const QRegularExpression formas[] = {
        QRegularExpression(QStringLiteral(R"re(No se encontró el campo (\w+) en (\w+))re")),
        QRegularExpression(QStringLiteral(R"re(no such column: (?:\w+\.)?(\w+)())re")),
        QRegularExpression(QStringLiteral(R"re(column "(\w+)"(?: of relation "(\w+)")? does not exist)re"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"re(Invalid column name '(\w+)'())re")),
    };
    static const QRegularExpression tablas[] = {
        QRegularExpression(QStringLiteral(R"re(no such table: (?:\w+\.)?(\w+))re")),
        QRegularExpression(QStringLiteral(R"re(relation "(\w+)" does not exist)re"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"re(Invalid object name '(?:\w+\.)?(\w+)')re")),
    };
    for (const QRegularExpression &forma : formas)
        if (const auto hallado = forma.match(descripcion); hallado.hasMatch())
            for (const HechoPor &hecho : kEstructura)
                if (Igual(hallado.captured(1), hecho.campo)
                    && (hallado.captured(2).isEmpty() || Igual(hallado.captured(2), hecho.tabla)))
                    return Consejo(hecho);
    for (const QRegularExpression &forma : tablas)
        if (const auto hallado = forma.match(descripcion); hallado.hasMatch())
            for (const HechoPor &hecho : kEstructura)
                if (!hecho.campo && Igual(hallado.captured(1), hecho.tabla))
                    return Consejo(hecho);
    return {};
}

QString TareaPreviaDeLaClave(const QString &clave, const QStringList &anteriores)
{
    if (anteriores.contains(kClaveEstructura))
        return {};
    for (const HechoPor &hecho : kEstructura)
        if (hecho.usadoPor && clave == QString::fromUtf16(hecho.usadoPor))
            return QStringLiteral("%1 necesita %2: en una base de datos nueva, ejecútela antes.")
                .arg(clave, Objeto(hecho));
    return {};
}

} // namespace kelvora
