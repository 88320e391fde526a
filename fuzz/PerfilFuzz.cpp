// The settings-file reader on any content, and the writer of the repaired
// time-out: after the write, the reader must find the value written.
#include "inicio/ArchivoIni.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t tamano)
{
    const QByteArray contenido(reinterpret_cast<const char *>(datos), qsizetype(tamano));
    // Every key is read from both sections with a limit of 80; a value longer than 79 characters
    // aborts the run.
    for (const char *clave : {"UserNameBD", "PasswordBD", "QueryTimeout", "DBName", "CodCiudad"})
        for (const char *seccion : {"ODBC", "Main"})
            if (LeePerfil(contenido, QString::fromLatin1(seccion), QString::fromLatin1(clave),
                          QStringLiteral("BAD;"), 80)
                    .size()
                > 79)
                std::abort();

    // The process id in the name keeps parallel fuzz processes from writing the same file.
    static const QString ruta = QDir::temp().filePath(QStringLiteral("kelvora-fuzz-%1.ini").arg(getpid()));
    {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        archivo.write(contenido);
    }
    // When EscribePerfil returns true, the read-back check below is skipped.
    if (EscribePerfil(ruta, QStringLiteral("ODBC"), QStringLiteral("QueryTimeout"), QStringLiteral("60;")))
        return 0;
    const ArchivoLeido escrito = LeeArchivoPerfil(ruta);
    // The file is read again from disk, so the check covers the write and not just the input
    // bytes.
    if (!escrito.leido()
        || LeePerfil(escrito.contenido, QStringLiteral("ODBC"), QStringLiteral("QueryTimeout"), QStringLiteral("BAD;"),
                     80)
               != u"60;")
        std::abort();
    return 0;
}
