// The data-file reader on any bytes, then every line split as a loader
// splits it and cleaned as the loaders clean values. The first two bytes
// choose the separator and the field count; the rest is the file.
#include "db/Error.h"
#include "loaders/maquinaria/ArchivoDatos.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t tamano)
{
    if (tamano < 2)
        return 0;
    static const QString separadores[] = {QStringLiteral(","), QStringLiteral("@"), QStringLiteral("@@"),
                                          QStringLiteral(";")};
    const QString &separador = separadores[datos[0] % 4];
    const int campos = datos[1] % 12 + 1;
    static const QString ruta = QDir::temp().filePath(QStringLiteral("kelvora-fuzz-%1.txt").arg(getpid()));
    {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        archivo.write(reinterpret_cast<const char *>(datos + 2), qint64(tamano - 2));
    }
    qsizetype avisos = 0;
    ArchivoDatos archivo(ruta, [&avisos](const QString &texto) { avisos += texto.size(); });
    qint64 lineas = 0;
    while (!archivo.fin()) {
        const QString linea = archivo.leeLinea();
        // Every line is consumed: a reader that stands still would hang here.
        if (++lineas > qint64(tamano))
            std::abort();
        for (const bool resto : {false, true}) {
            try {
                const QStringList valores = DivideCampos(SinComillas(linea), separador, campos, resto);
                if (valores.size() != campos)
                    std::abort();
                for (const QString &valor : valores)
                    (void)Mayusculas(SinBlancos(valor));
            } catch (const Error &) {
            }
        }
    }
    return 0;
}
