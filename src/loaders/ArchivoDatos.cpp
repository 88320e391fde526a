#include "loaders/ArchivoDatos.h"

#include "comun/ArchivoRegular.h"
#include "comun/Contexto.h"

#include <QDir>
#include <QStringDecoder>
#include <algorithm>
#include <iterator>

namespace kelvora {

namespace {

// Windows-1252 where it differs from Latin-1 (0x80 to 0x9F); the five unused
// codes keep their Latin-1 meaning.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Whether the character has a code in Windows-1252.
bool EnWindows1252(char16_t c)
{
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || std::ranges::find(kWindows1252, c) != std::end(kWindows1252);
}

QString DesdeWindows1252(const QByteArray &bytes)
{
    QString texto(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        texto[i] = QChar(b >= 0x80 && b < 0xA0 ? kWindows1252[b - 0x80] : char16_t(b));
    }
    return texto;
}

QString Decodifica(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString texto = utf8.decode(bytes);
        if (!utf8.hasError())
            return texto;
    }
    return DesdeWindows1252(bytes);
}

Error LongitudNegativa()
{
    return Error(numero::ArgumentoInvalido, QStringLiteral("Argumento o llamada a procedimiento no válida"));
}

} // namespace

QString RutaArchivoDatos(const Contexto &ctx, const QString &nombre)
{
    return QDir(ctx.strRutaAplicacion).filePath(QStringLiteral("Archivos/") + nombre);
}

ArchivoDatos::ArchivoDatos(const QString &ruta)
{
    const ArchivoLeido leido = LeeArchivoRegular(ruta, kLimiteArchivoDatos);
    if (leido.estado == ArchivoLeido::Estado::NoAbre)
        throw Error(numero::ArchivoNoEncontrado, QStringLiteral("No se encontró el archivo %1").arg(ruta));
    if (!leido.leido())
        throw Error(numero::ArchivoNoEncontrado, leido.motivo);
    const QByteArray &bytes = leido.contenido;
    bytes_ = bytes.size();
    texto_ = Decodifica(bytes);
    finEnLf_ = !bytes.contains('\r');
}

QString ArchivoDatos::leeLinea()
{
    qsizetype fin = siguiente_;
    while (fin < texto_.size() && texto_[fin] != u'\r' && !(finEnLf_ && texto_[fin] == u'\n'))
        ++fin;
    const QString linea = texto_.mid(siguiente_, fin - siguiente_);
    if (fin < texto_.size() && texto_[fin] == u'\r' && fin + 1 < texto_.size() && texto_[fin + 1] == u'\n')
        ++fin;
    siguiente_ = fin + 1;
    return linea;
}

QStringList DivideCampos(const QString &linea, const QString &separador, int campos, bool restoDeLinea)
{
    // A value would reach the database cut at its NUL (a key cut so could
    // write another record): the line is malformed, as one with too few
    // separators.
    if (linea.contains(QChar(u'\0')))
        throw Error(numero::ArgumentoInvalido,
                    QStringLiteral("Argumento o llamada a procedimiento no válida: la línea contiene un carácter nulo"));
    // Positions from 1, as the original's InStr and Mid counted them.
    QStringList valores;
    qsizetype fin = 0;
    for (int i = 1; i <= campos; ++i) {
        const qsizetype inicio = i == 1 ? 1 : fin + separador.size();
        if (i == campos && restoDeLinea) {
            if (linea.size() + 1 - inicio < 0)
                throw LongitudNegativa();
            valores << linea.mid(inicio - 1);
            break;
        }
        const qsizetype encontrado = inicio - 1 <= linea.size() ? linea.indexOf(separador, inicio - 1) : -1;
        fin = encontrado < 0 ? 0 : encontrado + 1;
        if (i == campos && fin == 0)
            fin = linea.size() + 1;
        if (fin - inicio < 0)
            throw LongitudNegativa();
        valores << linea.mid(inicio - 1, fin - inicio);
    }
    return valores;
}

QString SinBlancos(const QString &texto)
{
    qsizetype inicio = 0, fin = texto.size();
    while (inicio < fin && texto[inicio] == u' ')
        ++inicio;
    while (fin > inicio && texto[fin - 1] == u' ')
        --fin;
    return texto.mid(inicio, fin - inicio);
}

QString SinComillas(QString linea)
{
    return linea.replace(u'\'', u' ').replace(u'"', u' ');
}

QString Mayusculas(const QString &texto)
{
    QString mayusculas = texto;
    for (QChar &c : mayusculas) {
        // The simple mapping: one character for one ("ß" has none). A
        // surrogate half maps to itself, so characters beyond 16 bits stay.
        const QChar capital = c.toUpper();
        if (EnWindows1252(capital.unicode()))
            c = capital;
    }
    return mayusculas;
}

} // namespace kelvora
