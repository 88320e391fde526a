/*
 * Reads and rewrites INI-style profile files, keeping each line's bytes unless it is the changed
 * key. LeePerfil looks up one key in one section, matching names without regard to case, and
 * returns the value or the default, both cut to the caller's buffer size. EscribePerfil reads the
 * file (or starts empty when it does not exist), applies each entry in turn through ConEntrada,
 * and saves the result. Both guess the encoding from the whole content: UTF-8 when it decodes
 * without error, Latin-1 otherwise.
 */
#include "inicio/ArchivoIni.h"

#include "comun/ArchivoEntero.h"
#include "comun/Caracteres.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>

namespace kelvora {

namespace {

// The family's file may be saved in UTF-8 or in the Windows code page;
// names and values are compared as text either way.
QString Decodifica(const QByteArray &linea, bool utf8)
{
    return utf8 ? QString::fromUtf8(linea) : QString::fromLatin1(linea);
}

bool EsUtf8(const QByteArray &contenido)
{
    QStringDecoder decodificador(QStringDecoder::Utf8);
    (void)decodificador.decode(contenido);
    return !decodificador.hasError();
}

// Lines with their own line ends, so that untouched lines are written back
// byte for byte.
QByteArrayList Lineas(const QByteArray &contenido)
{
    QByteArrayList lineas;
    qsizetype inicio = 0;
    while (inicio < contenido.size()) {
        qsizetype fin = contenido.indexOf('\n', inicio);
        fin = fin < 0 ? contenido.size() : fin + 1;
        // Each line keeps its "\n" (and any "\r" before it); a last line without a newline is kept
        // as it is.
        lineas << contenido.mid(inicio, fin - inicio);
        inicio = fin;
    }
    return lineas;
}

QString SinFinDeLinea(const QString &linea)
{
    QString texto = linea;
    while (texto.endsWith(u'\n') || texto.endsWith(u'\r'))
        texto.chop(1);
    return texto;
}

std::optional<QString> NombreSeccion(const QString &linea)
{
    const QString texto = linea.trimmed();
    if (!texto.startsWith(u'['))
        return std::nullopt;
    const qsizetype cierre = texto.indexOf(u']');
    // A header without "]" takes the rest of the line: "[ Base" gives "Base", and "[ Base ]x" also
    // gives "Base".
    return (cierre < 0 ? texto.mid(1) : texto.mid(1, cierre - 1)).trimmed();
}

struct Entrada {
    QString clave;
    QString valor;
};

std::optional<Entrada> EntradaDe(const QString &linea)
{
    const QString texto = SinFinDeLinea(linea);
    const qsizetype igual = texto.indexOf(u'=');
    if (igual < 0)
        return std::nullopt;
    // The key ends at the first "=": "a = b=c" gives key "a" and value "b=c". A line with no "="
    // is no entry.
    return Entrada{texto.left(igual).trimmed(), texto.mid(igual + 1).trimmed()};
}

// A stored value quoted at both ends with the same mark, double or single,
// is read without the two marks (only the outermost pair).
QString SinComillasExteriores(const QString &valor)
{
    const bool entreComillas = valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'')
                               && valor.back() == valor.front();
    return entreComillas ? valor.mid(1, valor.size() - 2) : valor;
}

bool Iguales(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

ArchivoLeido LeeArchivoPerfil(const QString &archivo)
{
    return LeeArchivoRegular(archivo, kLimitePerfil);
}

QString LeePerfil(const QByteArray &contenido, const QString &seccion, const QString &clave,
                  const QString &porDefecto, int tamanoBuffer)
{
    // One character of the buffer is left unused, tamanoBuffer - 1 being the limit passed on.
    const auto corta = [tamanoBuffer](const QString &texto) { return PrimerosCaracteres(texto, tamanoBuffer - 1); };
    const bool utf8 = EsUtf8(contenido);
    bool enSeccion = false;
    for (const QByteArray &bytes : Lineas(contenido)) {
        const QString linea = Decodifica(bytes, utf8);
        if (const auto nombre = NombreSeccion(linea)) {
            // Only the first section with the name is read; the next header ends the search, so a
            // later section with the same name is never reached.
            if (enSeccion)
                break;
            enSeccion = Iguales(*nombre, seccion);
            continue;
        }
        if (!enSeccion)
            continue;
        if (const auto entrada = EntradaDe(linea); entrada && Iguales(entrada->clave, clave))
            return corta(SinComillasExteriores(entrada->valor));
    }
    return corta(porDefecto);
}

namespace {

// The content with one key created or replaced (and its section, when
// missing); every other line keeps its bytes.
QByteArray ConEntrada(const QByteArray &contenido, const EntradaPerfil &cambio)
{
    const QString &seccion = cambio.seccion;
    const QString &clave = cambio.clave;
    const bool utf8 = EsUtf8(contenido);
    QByteArrayList lineas = Lineas(contenido);
    // New lines use the file's own line end: CRLF when any line has one, otherwise LF when any
    // line has one, otherwise the platform's.
    const QByteArray finDeLinea = contenido.contains("\r\n") ? "\r\n"
                                  : contenido.contains('\n') ? "\n"
#ifdef Q_OS_WIN
                                                             : "\r\n";
#else
                                                             : "\n";
#endif
    const auto codifica = [utf8](const QString &texto) {
        return utf8 ? texto.toUtf8() : texto.toLatin1();
    };
    const QByteArray nueva = codifica(clave + u'=' + cambio.valor) + finDeLinea;

    qsizetype seccionEn = -1;  // header line of the section
    // The new key goes after the last non-blank line of the section, so blank lines that separate
    // it from the next section stay after it.
    qsizetype ultimaEn = -1;   // last non-blank line inside the section
    qsizetype claveEn = -1;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QString linea = Decodifica(lineas[i], utf8);
        if (const auto nombre = NombreSeccion(linea)) {
            // The search stops at the header after the matched section, just as LeePerfil does, so
            // both read and write the same section.
            if (seccionEn >= 0)
                break;
            if (Iguales(*nombre, seccion))
                seccionEn = ultimaEn = i;
            continue;
        }
        if (seccionEn < 0)
            continue;
        if (!linea.trimmed().isEmpty())
            ultimaEn = i;
        if (const auto entrada = EntradaDe(linea); entrada && Iguales(entrada->clave, clave)) {
            claveEn = i;
            break;
        }
    }

    const auto terminada = [&](qsizetype i) {
        // The line before an insertion gets a line end if it has none, so the new line does not
        // merge into it.
        if (i >= 0 && !lineas[i].endsWith('\n'))
            lineas[i] += finDeLinea;
    };
    if (claveEn >= 0) {
        const QByteArray &vieja = lineas[claveEn];
        // A replaced last line without a newline stays without one, so the file keeps its end as
        // it was.
        lineas[claveEn] = vieja.endsWith('\n') ? nueva : nueva.chopped(finDeLinea.size());
    } else if (seccionEn >= 0) {
        terminada(ultimaEn);
        lineas.insert(ultimaEn + 1, nueva);
    } else {
        terminada(lineas.size() - 1);
        lineas << codifica(u'[' + seccion + u']') + finDeLinea << nueva;
    }

    return lineas.join();
}

} // namespace

std::optional<QString> EscribePerfil(const QString &archivo, const QList<EntradaPerfil> &entradas, ModoArchivo modo)
{
    QByteArray contenido;
    if (QFileInfo::exists(archivo)) {
        ArchivoLeido leido = LeeArchivoPerfil(archivo);
        // A file that exists but cannot be read stops the write, and the reason is returned
        // unchanged.
        if (!leido.leido())
            return leido.motivo;
        contenido = std::move(leido.contenido);
    }
    for (const EntradaPerfil &entrada : entradas)
        contenido = ConEntrada(contenido, entrada);
    if (QString falla = GuardaArchivo(archivo, contenido, modo); !falla.isEmpty())
        return falla;
    return std::nullopt;
}

std::optional<QString> EscribePerfil(const QString &archivo, const QString &seccion, const QString &clave,
                                     const QString &valor)
{
    return EscribePerfil(archivo, {{seccion, clave, valor}});
}

} // namespace kelvora
