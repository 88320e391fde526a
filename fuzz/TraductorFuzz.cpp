// The statement translator on any text, for both rewritten dialects and for
// Access.
#include "db/TraductorSql.h"

#include <cstdint>

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t tamano)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(datos), qsizetype(tamano));
    for (const Motor motor : {Motor::SQLite, Motor::PostgreSQL})
        (void)TraduceSql(sql, motor);
    (void)TraduceSqlAccess(sql);
    return 0;
}
