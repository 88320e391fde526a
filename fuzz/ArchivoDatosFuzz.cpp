// The data-file reader on any bytes, then every line split as each loader
// family splits it, and cleaned as the loaders clean values.
#include "db/Error.h"
#include "loaders/ArchivoDatos.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t tamano)
{
    static const QString ruta = QDir::temp().filePath(QStringLiteral("kelvora-fuzz-%1.txt").arg(getpid()));
    {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        archivo.write(reinterpret_cast<const char *>(datos), qint64(tamano));
    }
    qsizetype avisos = 0;
    ArchivoDatos archivo(ruta, [&avisos](const QString &texto) { avisos += texto.size(); });
    qint64 lineas = 0;
    while (!archivo.fin()) {
        const QString linea = archivo.leeLinea();
        // Every line is consumed: a reader that stands still would hang here.
        if (++lineas > qint64(tamano) + 1)
            std::abort();
        for (const QString separador : {QStringLiteral(","), QStringLiteral("@"), QStringLiteral("@@"),
                                        QStringLiteral(";")}) {
            for (int campos = 1; campos <= 12; ++campos) {
                for (const bool resto : {false, true}) {
                    try {
                        for (const QString &campo : DivideCampos(SinComillas(linea), separador, campos, resto))
                            (void)Mayusculas(SinBlancos(campo));
                    } catch (const Error &) {
                    }
                }
            }
        }
    }
    return 0;
}
