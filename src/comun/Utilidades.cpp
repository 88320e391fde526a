#include "comun/Utilidades.h"

#include "comun/Contexto.h"
#include "comun/ResumenDeError.h"
#include "comun/TareaPrevia.h"
#include "db/TraductorSql.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

namespace kelvora {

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

// The SHA-256 digest of the text's UTF-8 bytes in 64 upper-case hex digits;
// with distingueMayusculas false the text is put in capitals first, so that
// letter case does not count.
QString clsUtilidades::EncriptaClave(const QString &texto, bool distingueMayusculas)
{
    const QString fuente = distingueMayusculas ? texto : texto.toUpper();
    return QString::fromLatin1(
        QCryptographicHash::hash(fuente.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper());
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
