#include "db/CopiaSqlite.h"

#include "comun/ErrorDelSistema.h"
#include "db/Error.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <sqlite3.h>

namespace kelvora {

namespace {

struct Cierra {
    void operator()(sqlite3 *base) const { sqlite3_close(base); }
};
using Base = std::unique_ptr<sqlite3, Cierra>;

Error Falla(const QString &que, int codigo, sqlite3 *base)
{
    return Error(codigo == SQLITE_BUSY || codigo == SQLITE_LOCKED ? numero::TiempoAgotado : numero::FallaDeLaBase,
                 QStringLiteral("%1: %2").arg(que, QString::fromUtf8(base ? sqlite3_errmsg(base) : sqlite3_errstr(codigo))),
                 QStringLiteral("HY000"), codigo, QStringLiteral("SQLite"));
}

Base Abre(const QString &archivo, int modo)
{
    sqlite3 *base = nullptr;
    const int r = sqlite3_open_v2(archivo.toUtf8().constData(), &base, modo, nullptr);
    Base abierta(base);
    if (r != SQLITE_OK)
        throw Falla(QStringLiteral("No se pudo abrir %1").arg(archivo), r, base);
    return abierta;
}

} // namespace

void CopiaBaseSqlite(const QString &origen, const QString &destino, int esperaMs)
{
    const Base fuente = Abre(origen, SQLITE_OPEN_READONLY);
    sqlite3_busy_timeout(fuente.get(), esperaMs);
    // Made empty first, readable by its owner only: it holds people's data,
    // and SQLite keeps the mode of the file it opens (its journal too).
    const int nuevo = ::open(QFile::encodeName(destino).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (nuevo < 0)
        throw Error(numero::FallaDeLaBase,
                    QStringLiteral("No se pudo crear %1: %2").arg(destino, TextoDelSistema(errno)));
    ::close(nuevo);
    const Base copia = Abre(destino, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup *respaldo = sqlite3_backup_init(copia.get(), "main", fuente.get(), "main");
    if (!respaldo)
        throw Falla(QStringLiteral("No se pudo copiar %1").arg(origen), sqlite3_errcode(copia.get()), copia.get());
    const int paso = sqlite3_backup_step(respaldo, -1);
    sqlite3_backup_finish(respaldo);
    if (paso != SQLITE_DONE)
        throw Falla(QStringLiteral("No se pudo copiar %1").arg(origen), paso, nullptr);
}

} // namespace kelvora
