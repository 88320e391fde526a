#pragma once

#include "Banco.h"

#include <QHash>

// The catalogue's loaders called inside this process, without kelvora-cli:
// the statements sent and the commits, as the connection counts them, and
// the seconds, per task. Kept in addition to the runs of the program; its
// times are named so wherever they are shown.
namespace kelvora::banco {

struct EnProceso {
    double segundos = 0;
    quint64 sentencias = 0;
    quint64 confirmaciones = 0;
};

// Every catalogue task, in catalogue order, on a new database of the engine
// with the data files of `aplicacion`. A task that reports an error throws
// std::runtime_error.
QHash<QString, EnProceso> CuentaEnProceso(const MotorBanco &motor, const QString &aplicacion);

} // namespace kelvora::banco
