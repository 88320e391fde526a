/*
 * Checks the data files of table keys without touching a database, and puts the problems found
 * into words. RevisaLasClaves walks the keys in order. It warns when a key needs an earlier task
 * that is not among the keys before it, and it notes keys that read no file. It checks each file
 * once through RevisaArchivo and notes later keys that read the same file, counting files checked
 * and unfit ones as it goes. TextoDeProblema and TipoDeProblema word each kind of Problema,
 * quoting values through Citado so that long or control-laden values stay short and inert.
 */
#include "updates/RevisionClaves.h"

#include "comun/Caracteres.h"
#include "comun/TareaPrevia.h"
#include "loaders/maquinaria/ArchivoDatos.h"

#include "updates/Despachador.h"

#include <QHash>

namespace kelvora {

namespace {

// A value of the file as the output shows it: cut, and with its control
// characters as "?", so that a file cannot send the terminal its own
// escape sequences.
QString Citado(const QString &valor)
{
    // Values are cut at 60 characters plus an ellipsis: a value of 61 characters shows its first
    // 60 and "…", while one of exactly 60 stays whole.
    constexpr qsizetype kLargo = 60;
    QString visible = valor.size() > kLargo ? PrimerosCaracteres(valor, kLargo) + u'…' : valor;
    // Control characters are replaced after the cut, so only the part that is shown is scanned.
    for (QChar &c : visible)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return u'"' + visible + u'"';
}

// A line that the loader's splitting refuses: what is missing from it.
QString Separadores(const Problema &p, const Registro &registro)
{
    // hay counts the separators in the line; n fields need n − 1 separators, so a record of 5
    // fields needs 4.
    const qsizetype hay = p.valor.count(registro.separador);
    const qsizetype piden = registro.campos.size() - 1;
    // Checked before the count, so that an empty line is named as empty rather than as a line
    // lacking every separator.
    if (p.valor.isEmpty())
        return QStringLiteral("línea vacía: sus %1 campos piden %2 separadores \"%3\" (error 5 del cargador)")
            .arg(registro.campos.size())
            .arg(piden)
            .arg(registro.separador);
    if (hay < piden)
        return QStringLiteral("faltan separadores: la línea tiene %1 \"%2\" y sus %3 campos piden %4 (error 5 del "
                              "cargador)")
            .arg(hay)
            .arg(registro.separador)
            .arg(registro.campos.size())
            .arg(piden);
    // The line has enough separators but was still refused, so the loader's own detail is shown.
    return QStringLiteral("error 5 del cargador: %1").arg(p.detalle);
}

} // namespace

QString TipoDeProblema(Problema::Tipo tipo)
{
    switch (tipo) {
    case Problema::Tipo::Separadores:
        return QStringLiteral("separadores");
    case Problema::Tipo::Numero:
        return QStringLiteral("números");
    case Problema::Tipo::Fecha:
        return QStringLiteral("fechas");
    case Problema::Tipo::Largo:
        return QStringLiteral("largos");
    case Problema::Tipo::Rango:
        return QStringLiteral("rangos");
    case Problema::Tipo::ClaveRepetida:
        return QStringLiteral("claves repetidas");
    case Problema::Tipo::LineaLarga:
        return QStringLiteral("líneas largas");
    }
    // Reached only for a value outside the enumerators, which gives an empty text.
    return {};
}

QString TextoDeProblema(const Problema &p, const Registro &registro)
{
    switch (p.tipo) {
    case Problema::Tipo::Separadores:
        return Separadores(p, registro);
    case Problema::Tipo::Numero:
        return QStringLiteral("campo %1: %2 no es un número").arg(p.campo, Citado(p.valor));
    case Problema::Tipo::Fecha:
        return QStringLiteral("campo %1: %2 no es una fecha día/mes/año").arg(p.campo, Citado(p.valor));
    case Problema::Tipo::Largo:
        return QStringLiteral("campo %1: %2 tiene %3 caracteres; la columna %4 admite %5")
            .arg(p.campo, Citado(p.valor))
            .arg(p.valor.size())
            .arg(p.columna)
            .arg(p.ancho);
    case Problema::Tipo::Rango:
        return QStringLiteral("campo %1: %2 está fuera del rango de la columna %3 (%4)")
            .arg(p.campo, Citado(p.valor), p.columna, p.detalle);
    case Problema::Tipo::ClaveRepetida:
        return QStringLiteral("clave %1 %2 repetida: ya está en la línea %3").arg(p.campo, Citado(p.valor)).arg(p.anterior);
    case Problema::Tipo::LineaLarga:
        return QStringLiteral("la línea mide más de %1 bytes; el cargador no la lee como registro (error 5 del "
                              "cargador)")
            .arg(kLargoMaximoLinea);
    }
    return {};
}

RevisionDeClaves RevisaLasClaves(const QString &carpetaAplicacion, const QStringList &claves)
{
    RevisionDeClaves revision;
    QHash<QString, QString> revisados; // file name → the key it was checked under
    for (qsizetype i = 0; i < claves.size(); ++i) {
        const QString &clave = claves[i];
        // Only the keys before this one count as run first, so a needed task that is listed later
        // still draws a warning.
        if (const QString previa = TareaPreviaDeLaClave(clave, claves.mid(0, i)); !previa.isEmpty())
            revision.entradas.append({EntradaRevision::Tipo::Aviso, clave, {}, {}, {}, {}, previa});
        const QList<DescripcionArchivo> descripciones = ArchivosDeLaClave(clave);
        if (descripciones.isEmpty()) {
            revision.entradas.append({EntradaRevision::Tipo::SinArchivos, clave});
            ++revision.sinArchivos;
        }
        for (const DescripcionArchivo &d : descripciones) {
            // A file that an earlier key read is not checked again; the entry names that key, and
            // continue skips the counters, so archivos counts each file once.
            if (const auto antes = revisados.constFind(d.archivo); antes != revisados.constEnd()) {
                revision.entradas.append({EntradaRevision::Tipo::YaRevisado, clave, d.archivo, *antes});
                continue;
            }
            revisados.insert(d.archivo, clave);
            EntradaRevision entrada{EntradaRevision::Tipo::Revisado, clave, d.archivo, {}, d.registro,
                                    RevisaArchivo(carpetaAplicacion, d)};
            ++revision.archivos;
            // noAptos counts a subset of the checked files, so it never exceeds archivos.
            if (!entrada.revision.apto())
                ++revision.noAptos;
            revision.entradas.append(entrada);
        }
    }
    return revision;
}

} // namespace kelvora
