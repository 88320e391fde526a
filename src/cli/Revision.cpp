#include "cli/Revision.h"

#include "comun/Caracteres.h"
#include "loaders/ArchivoDatos.h"
#include "loaders/RevisaArchivo.h"
#include "updates/Despachador.h"

#include <QHash>

namespace kelvora {

namespace {

// The problems shown of each kind in one file (those the check keeps); the
// rest are counted.
constexpr int kMostrados = RevisionArchivo::kGuardados;

// A value as it is shown: quoted, a long one cut.
// A value of the file as the output shows it: cut, and with its control
// characters as "?", so that a file cannot send the terminal its own
// escape sequences.
QString Citado(const QString &valor)
{
    constexpr qsizetype kLargo = 60;
    QString visible = valor.size() > kLargo ? PrimerosCaracteres(valor, kLargo) + u'…' : valor;
    for (QChar &c : visible)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return u'"' + visible + u'"';
}

QString Tipo(Problema::Tipo tipo)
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
    case Problema::Tipo::ClaveRepetida:
        return QStringLiteral("claves repetidas");
    case Problema::Tipo::LineaLarga:
        return QStringLiteral("líneas largas");
    }
    return {};
}

// A line that the loader's splitting refuses: what is missing from it.
QString Separadores(const Problema &p, const Registro &registro)
{
    const qsizetype hay = p.valor.count(registro.separador);
    const qsizetype piden = registro.campos.size() - 1;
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
    return QStringLiteral("error 5 del cargador: %1").arg(p.detalle);
}

QString Texto(const Problema &p, const Registro &registro)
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
    case Problema::Tipo::ClaveRepetida:
        return QStringLiteral("clave %1 %2 repetida: ya está en la línea %3").arg(p.campo, Citado(p.valor)).arg(p.anterior);
    case Problema::Tipo::LineaLarga:
        return QStringLiteral("la línea mide más de %1 bytes; el cargador no la lee como registro (error 5 del "
                              "cargador)")
            .arg(kLargoMaximoLinea);
    }
    return {};
}

// The file's line and its problems; whether it is fit.
bool Informa(QTextStream &salida, const QString &clave, const DescripcionArchivo &d, const RevisionArchivo &r)
{
    salida << clave << ": \"" << r.archivo << "\" ";
    if (!r.encontrado) {
        salida << "no encontrado\n  " << r.motivo << '\n';
        return false;
    }
    if (!r.motivo.isEmpty()) {
        salida << "encontrado, no se pudo leer\n  " << r.motivo << '\n';
        return false;
    }
    salida << "encontrado, " << r.codificacion << ", " << r.lineas << (r.lineas == 1 ? " línea" : " líneas");
    if (r.saltadas > 0)
        salida << " (" << r.saltadas << " en blanco, que el cargador salta)";
    if (r.apto())
        salida << ": apto\n";
    else
        salida << ": " << r.totalProblemas() << (r.totalProblemas() == 1 ? " problema\n" : " problemas\n");
    if (!r.mezcla.isEmpty())
        salida << "  " << r.mezcla << '\n';
    for (const Problema &p : r.problemas)
        salida << "  línea " << p.linea << ": " << Texto(p, d.registro) << '\n';
    for (const Problema::Tipo tipo : {Problema::Tipo::Separadores, Problema::Tipo::Numero, Problema::Tipo::Fecha,
                                      Problema::Tipo::Largo, Problema::Tipo::ClaveRepetida,
                                      Problema::Tipo::LineaLarga})
        if (r.cuantos.value(tipo) > kMostrados)
            salida << "  … y " << r.cuantos.value(tipo) - kMostrados << " problemas más de " << Tipo(tipo)
                   << " (se muestran los primeros " << kMostrados << " de cada tipo)\n";
    return r.apto();
}

} // namespace

int RevisaClaves(QTextStream &salida, const QString &carpetaAplicacion, const QStringList &claves)
{
    QHash<QString, QString> revisados; // file name → the key it was checked under
    int archivos = 0, noAptos = 0, sinArchivos = 0;
    for (const QString &clave : claves) {
        const QList<DescripcionArchivo> descripciones = ArchivosDeLaClave(clave);
        if (descripciones.isEmpty()) {
            salida << clave << ": no lee archivos de datos\n";
            ++sinArchivos;
        }
        for (const DescripcionArchivo &d : descripciones) {
            if (const auto antes = revisados.constFind(d.archivo); antes != revisados.constEnd()) {
                salida << clave << ": \"" << d.archivo << "\" ya revisado con la clave " << *antes << '\n';
                continue;
            }
            revisados.insert(d.archivo, clave);
            ++archivos;
            if (!Informa(salida, clave, d, RevisaArchivo(carpetaAplicacion, d)))
                ++noAptos;
        }
    }
    salida << "Resumen: " << archivos << " archivos revisados, " << noAptos << " con problemas, " << sinArchivos
           << " claves sin archivos de datos\n";
    salida.flush();
    return noAptos == 0 ? 0 : 1;
}

} // namespace kelvora
