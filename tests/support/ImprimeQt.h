#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Readable Qt texts in the failure messages of the tests.
inline void PrintTo(const QString &texto, std::ostream *salida)
{
    *salida << '"' << texto.toStdString() << '"';
}

inline void PrintTo(const QStringList &lista, std::ostream *salida)
{
    *salida << "{";
    for (qsizetype i = 0; i < lista.size(); ++i)
        *salida << (i ? ",\n  \"" : "\"") << lista[i].toStdString() << '"';
    *salida << "}";
}
