#include "loaders/maquinaria/ArchivoDatos.h"

#include "comun/ArchivoRegular.h"
#include "comun/Contexto.h"

#include <QDir>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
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

QString DesdeWindows1252(QByteArrayView bytes)
{
    QString texto(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        texto[i] = QChar(b >= 0x80 && b < 0xA0 ? kWindows1252[b - 0x80] : char16_t(b));
    }
    return texto;
}

enum class Codificacion { Ascii, Utf8, Windows1252 };

// A line that is valid UTF-8 is UTF-8; any other is Windows-1252.
QString Decodifica(QByteArrayView bytes, Codificacion *codificacion = nullptr)
{
    Codificacion cual = Codificacion::Ascii;
    QString texto;
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) {
        texto = QString::fromLatin1(bytes);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        texto = utf8.decode(bytes);
        cual = Codificacion::Utf8;
        if (utf8.hasError()) {
            texto = DesdeWindows1252(bytes);
            cual = Codificacion::Windows1252;
        }
    }
    if (codificacion)
        *codificacion = cual;
    return texto;
}

constexpr qsizetype kLineasNombradas = 10;

// "la línea 3", "las líneas 3, 7, 12", the first few only when there are many.
QString Lineas(const QList<qint64> &lineas, qint64 total)
{
    QStringList numeros;
    for (const qint64 numero : lineas)
        numeros << QString::number(numero);
    QString texto = (total == 1 ? QStringLiteral("la línea ") : QStringLiteral("las líneas "))
                    + numeros.join(QStringLiteral(", "));
    if (total > kLineasNombradas)
        texto += QStringLiteral(" y otras %1").arg(total - kLineasNombradas);
    return texto;
}

Error LongitudNegativa()
{
    return Error(numero::ArgumentoInvalido, QStringLiteral("Argumento o llamada a procedimiento no válida"));
}

} // namespace

QString RutaArchivoDatos(const Contexto &ctx, const QString &nombre)
{
    return RutaArchivoDatos(ctx.strRutaAplicacion, nombre);
}

QString RutaArchivoDatos(const QString &carpetaAplicacion, const QString &nombre)
{
    return QDir(carpetaAplicacion).filePath(QStringLiteral("Archivos/") + nombre);
}

namespace {

constexpr qsizetype kBloque = 65536;

// Whether the file holds a CR, read from its start in blocks up to the first
// one.
bool ContieneCr(QFile &archivo, const QString &ruta)
{
    QByteArray bloque(kBloque, Qt::Uninitialized);
    for (qint64 leidos = 0, n; (n = archivo.read(bloque.data(), kBloque)) != 0;) {
        if (n < 0)
            throw Error(numero::ArchivoNoEncontrado,
                        QStringLiteral("No se pudo leer %1: %2.").arg(ruta, archivo.errorString()));
        if ((leidos += n) > kLimiteArchivoDatos)
            throw Error(numero::ArchivoNoEncontrado, ExcedeAlLeer(ruta, kLimiteArchivoDatos).motivo);
        if (std::memchr(bloque.constData(), '\r', size_t(n)))
            return true;
    }
    return false;
}

void VuelveAlInicio(QFile &archivo, const QString &ruta)
{
    if (!archivo.seek(0))
        throw Error(numero::ArchivoNoEncontrado,
                    QStringLiteral("No se pudo leer %1: %2.").arg(ruta, archivo.errorString()));
}

} // namespace

ArchivoDatos::Lector::Lector(QFile &archivo, const QString &ruta, bool finEnLf)
    : archivo_(archivo), ruta_(ruta), finEnLf_(finEnLf)
{
    // The byte-order mark is read in the first block whole: a regular file
    // gives a full block while it has the bytes.
    if (hayBytes() && QByteArrayView(bloque_).startsWith("\xEF\xBB\xBF"))
        posicion_ = 3;
}

// Whether a byte is left to read, reading the next block when the current
// one is spent.
bool ArchivoDatos::Lector::hayBytes()
{
    if (posicion_ < bloque_.size())
        return true;
    bloque_.resize(kBloque);
    const qint64 n = archivo_.read(bloque_.data(), kBloque);
    if (n < 0)
        throw Error(numero::ArchivoNoEncontrado,
                    QStringLiteral("No se pudo leer %1: %2.").arg(ruta_, archivo_.errorString()));
    bloque_.resize(qsizetype(n));
    posicion_ = 0;
    if ((leidos_ += n) > kLimiteArchivoDatos)
        throw Error(numero::ArchivoNoEncontrado, ExcedeAlLeer(ruta_, kLimiteArchivoDatos).motivo);
    return n > 0;
}

void ArchivoDatos::Lector::saltaLfPendiente()
{
    if (lfPendiente_ && hayBytes() && bloque_[posicion_] == '\n')
        ++posicion_;
    lfPendiente_ = false;
}

bool ArchivoDatos::Lector::fin()
{
    saltaLfPendiente();
    return !hayBytes();
}

QByteArrayView ArchivoDatos::Lector::linea(bool &excedida)
{
    saltaLfPendiente();
    excedida = false;
    partida_.resize(0);
    qint64 largo = 0;
    while (hayBytes()) {
        const char *inicio = bloque_.constData() + posicion_;
        const char *final = bloque_.constData() + bloque_.size();
        const char *fin = finEnLf_ ? std::find_if(inicio, final, [](char c) { return c == '\r' || c == '\n'; })
                                   : std::find(inicio, final, '\r');
        const qsizetype tramo = fin - inicio;
        largo += tramo;
        posicion_ += tramo;
        const bool termina = fin != final;
        if (termina) {
            lfPendiente_ = *fin == '\r';
            ++posicion_;
        }
        if (largo > kLargoMaximoLinea) {
            excedida = true;
            partida_.resize(0);
        } else if (termina && partida_.isEmpty()) {
            return QByteArrayView(inicio, tramo); // the whole line lies in this block
        } else {
            partida_.append(inicio, tramo);
        }
        if (termina)
            break;
    }
    return excedida ? QByteArrayView() : QByteArrayView(partida_);
}

ArchivoDatos::ArchivoDatos(const QString &ruta, const std::function<void(const QString &)> &aviso) : ruta_(ruta)
{
    const ArchivoLeido abierto = AbreArchivoRegular(ruta, kLimiteArchivoDatos, archivo_);
    if (abierto.estado == ArchivoLeido::Estado::NoAbre)
        throw Error(numero::ArchivoNoEncontrado, QStringLiteral("No se encontró el archivo %1").arg(ruta));
    if (!abierto.leido())
        throw Error(numero::ArchivoNoEncontrado, abierto.motivo);
    tamano_ = archivo_.size();
    finEnLf_ = !ContieneCr(archivo_, ruta);
    VuelveAlInicio(archivo_, ruta);
    if (aviso)
        avisaMezcla(ruta, aviso);
    lector_.emplace(archivo_, ruta, finEnLf_);
}

bool ArchivoDatos::fin()
{
    return lector_->fin();
}

QString ArchivoDatos::leeLinea()
{
    return Decodifica(lector_->linea(excedida_));
}

ArchivoDatos::Codificaciones ArchivoDatos::codificaciones()
{
    if (!codificaciones_) {
        const qint64 posicion = archivo_.pos();
        codificaciones_ = clasifica();
        if (!archivo_.seek(posicion))
            throw Error(numero::ArchivoNoEncontrado,
                        QStringLiteral("No se pudo leer %1: %2.").arg(ruta_, archivo_.errorString()));
    }
    return *codificaciones_;
}

// One pass over the whole file from its start; a line too long to be read
// counts in neither encoding.
ArchivoDatos::Codificaciones ArchivoDatos::clasifica()
{
    VuelveAlInicio(archivo_, ruta_);
    Lector lector(archivo_, ruta_, finEnLf_);
    Codificaciones resultado;
    for (qint64 numero = 1; !lector.fin(); ++numero) {
        bool excedida = false;
        const QByteArrayView bytes = lector.linea(excedida);
        Codificacion codificacion;
        Decodifica(bytes, &codificacion);
        if (excedida || codificacion == Codificacion::Ascii)
            continue;
        LineasCodificadas &lineas =
            codificacion == Codificacion::Utf8 ? resultado.utf8 : resultado.windows1252;
        if (++lineas.cuantas <= kLineasNombradas)
            lineas.primeras << numero;
    }
    return resultado;
}

// A file that holds lines of both encodings: the lines of the fewer kind
// (Windows-1252 on a tie) are named, since those are the ones likely to be
// wrong.
void ArchivoDatos::avisaMezcla(const QString &ruta, const std::function<void(const QString &)> &aviso)
{
    const Codificaciones leidas = codificaciones();
    const LineasCodificadas &utf8 = leidas.utf8;
    const LineasCodificadas &windows1252 = leidas.windows1252;
    if (utf8.cuantas == 0 || windows1252.cuantas == 0)
        return;
    const QString archivo = QDir::toNativeSeparators(ruta);
    if (windows1252.cuantas <= utf8.cuantas)
        aviso(QStringLiteral("%1 mezcla codificaciones: se leyó como Windows-1252 %2; el resto del archivo es "
                             "UTF-8.")
                  .arg(archivo, Lineas(windows1252.primeras, windows1252.cuantas)));
    else
        aviso(QStringLiteral("%1 mezcla codificaciones: se leyó como UTF-8 %2; el resto del archivo es "
                             "Windows-1252.")
                  .arg(archivo, Lineas(utf8.primeras, utf8.cuantas)));
}

Error LineaDemasiadoLarga(const QString &archivo, qint64 numero)
{
    return Error(numero::ArgumentoInvalido,
                 QStringLiteral("Argumento o llamada a procedimiento no válida: la línea %1 de \"%2\" mide más de "
                                "%3 bytes; no se lee como registro")
                     .arg(numero)
                     .arg(archivo)
                     .arg(kLargoMaximoLinea));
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
