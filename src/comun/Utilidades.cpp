#include "comun/Utilidades.h"

#include "comun/Contexto.h"
#include "comun/ResumenDeError.h"
#include "comun/TareaPrevia.h"
#include "db/Error.h"
#include "db/TraductorSql.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <optional>

namespace kelvora {

namespace {

// The stored form of a password, 59 characters, within Passw_Usuario's 64:
//   $k1$SALT$KEY
// "k1" fixes the derivation: PBKDF2-HMAC-SHA256 of the password's UTF-8
// bytes with 600,000 iterations, a random 16-byte salt (SALT, 22 characters
// of unpadded base64) and a 24-byte key (KEY, 32 characters of base64). A
// stronger cost later takes a new tag; the old ones stay readable.
const QString kEtiquetaK1 = QStringLiteral("$k1$");
constexpr int kIteracionesK1 = 600000;
constexpr int kBytesSal = 16;
constexpr int kBytesLlave = 24;
constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

QByteArray DerivaK1(const QString &clave, const QByteArray &sal)
{
    const QByteArray texto = clave.toUtf8();
    QByteArray llave(kBytesLlave, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(texto.constData(), int(texto.size()), reinterpret_cast<const unsigned char *>(sal.constData()),
                          int(sal.size()), kIteracionesK1, EVP_sha256(), kBytesLlave,
                          reinterpret_cast<unsigned char *>(llave.data()))
        != 1) // it fails only when memory runs out: error 7, out of memory
        throw Error(7, QStringLiteral("Memoria insuficiente para derivar la contraseña"));
    return llave;
}

// The salt and the key of a stored "$k1$" text, or nothing when it has
// another form.
struct PartesK1 {
    QByteArray sal;
    QByteArray llave;
};

std::optional<PartesK1> LeeK1(const QString &guardada)
{
    if (!guardada.startsWith(kEtiquetaK1))
        return std::nullopt;
    const QStringList partes = guardada.mid(kEtiquetaK1.size()).split(u'$');
    if (partes.size() != 2)
        return std::nullopt;
    const auto sal = QByteArray::fromBase64Encoding(partes[0].toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto llave = QByteArray::fromBase64Encoding(partes[1].toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!sal || !llave || sal.decoded.size() != kBytesSal || llave.decoded.size() != kBytesLlave)
        return std::nullopt;
    return PartesK1{sal.decoded, llave.decoded};
}

// Equal texts, compared in a time that does not depend on where they differ.
bool IgualesEnTiempoFijo(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// The encoding that earlier versions stored: the SHA-256 digest of the
// text's UTF-8 bytes in 64 upper-case hex digits.
QByteArray ResumenSha256(const QString &texto)
{
    return QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper();
}

} // namespace

clsUtilidades &Contexto::utilidades()
{
    if (!utilidades_)
        utilidades_ = std::make_unique<clsUtilidades>(pantalla, informe);
    return *utilidades_;
}

// The question names where the error happened, as the run's record knows
// it, before the number and the engine's own text.
bool clsUtilidades::ManejaError(qint32 numero, const QString &descripcion)
{
    LugarDeError lugar{{}, informe_.archivoEnCurso(), informe_.lineaEnCurso()};
    if (const TareaInforme *tarea = informe_.tareaEnCurso())
        lugar.tarea = tarea->ruta.isEmpty() ? tarea->clave : tarea->ruta;
    CuentaError(numero, descripcion);
    // A column or table that an earlier task makes: say which task.
    QString resumen = ResumenDeError(numero, descripcion, lugar);
    if (const QString previa = TareaPreviaDelError(descripcion); !previa.isEmpty())
        resumen += u' ' + previa;
    // The time the question waits for the person is not the task's work.
    QElapsedTimer espera;
    espera.start();
    const bool respuesta = pantalla_.preguntaError(numero, descripcion, resumen);
    informe_.esperaRespuesta(double(espera.elapsed()) / 1000);
    return respuesta;
}

void clsUtilidades::CuentaError(qint32 numero, const QString &descripcion)
{
    ++errores_;
    informe_.informaError(numero, descripcion);
}

// Two characters per input character: the character's code (Latin-1, '?' for
// anything beyond it) mixed by exclusive-or with 0x5A plus seven times its
// position plus the code of the key's character at that position (the key
// repeats; an empty key adds nothing), written as two upper-case hex digits.
// Example: CodificaClave("ABC", "") = "1B232B".
QString clsUtilidades::CodificaClave(const QString &texto, const QString &clave)
{
    QString codigo;
    codigo.reserve(texto.size() * 2);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode() <= 0xFF ? texto[i].unicode() : u'?';
        const char16_t k = clave.isEmpty() ? 0 : clave[i % clave.size()].unicode() & 0xFF;
        const int mezcla = (c ^ (0x5A + 7 * int(i) + k)) & 0xFF;
        codigo += QStringLiteral("%1").arg(mezcla, 2, 16, QLatin1Char('0')).toUpper();
    }
    return codigo;
}

QString clsUtilidades::EncriptaClave(const QString &texto, bool distingueMayusculas)
{
    const QString fuente = distingueMayusculas ? texto : texto.toUpper();
    std::array<quint32, kBytesSal / sizeof(quint32)> azar;
    QRandomGenerator::system()->generate(azar.begin(), azar.end());
    const QByteArray sal(reinterpret_cast<const char *>(azar.data()), kBytesSal);
    return kEtiquetaK1 + QString::fromLatin1(sal.toBase64(kBase64)) + u'$'
        + QString::fromLatin1(DerivaK1(fuente, sal).toBase64(kBase64));
}

bool clsUtilidades::ClaveCorresponde(const QString &tecleada, const QString &guardada)
{
    // A stored text of another form is still derived against, with a salt
    // of zeros, and the answer thrown away.
    const std::optional<PartesK1> k1 = LeeK1(guardada);
    const QByteArray llave = DerivaK1(tecleada, k1 ? k1->sal : QByteArray(kBytesSal, '\0'));
    if (k1)
        return IgualesEnTiempoFijo(llave, k1->llave);
    if (guardada.isEmpty())
        return false;
    const QByteArray esperada = guardada.toUtf8();
    return IgualesEnTiempoFijo(ResumenSha256(tecleada), esperada)
        || IgualesEnTiempoFijo(CodificaClave(tecleada.trimmed(), QString()).toLatin1(), esperada);
}

bool clsUtilidades::Inicializa()
{
    traducciones_.clear();
    return true;
}

QString clsUtilidades::TraduceSQL(const QString &sql)
{
    auto encontrada = traducciones_.constFind(sql);
    if (encontrada != traducciones_.constEnd())
        return *encontrada;
    const QString traducida = TraduceSqlAccess(sql);
    traducciones_.insert(sql, traducida);
    return traducida;
}

QString AdaptaSQL(Contexto &ctx, const QString &sql)
{
    if (!ctx.blnEsAccess)
        return sql;
    return ctx.utilidades().TraduceSQL(sql);
}

} // namespace kelvora
