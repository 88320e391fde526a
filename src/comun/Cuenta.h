#pragma once

#include <QString>

namespace kelvora {

// "1 tarea", "2 tareas": the count with the word in the form it takes.
inline QString Cuenta(qsizetype cantidad, const QString &singular, const QString &plural)
{
    return QStringLiteral("%1 %2").arg(cantidad).arg(cantidad == 1 ? singular : plural);
}

} // namespace kelvora
