/*
 * Writes the text report of the data-file check. RevisaClaves asks RevisaLasClaves for the whole
 * check once, then walks its entries in the order they come. Warnings, keys without data files and
 * files already checked under another key each get one line. Each checked file goes to Informa,
 * which writes the file's line and then its problems. A summary line follows, and the exit code is
 * taken from the count of unfit files.
 */
#include "cli/Revision.h"

#include "updates/RevisionClaves.h"

namespace kelvora {

namespace {

// The problems shown of each kind in one file (those the check keeps); the
// rest are counted.
constexpr int kMostrados = RevisionArchivo::kGuardados;

// The file's line and its problems.
void Informa(QTextStream &salida, const QString &clave, const Registro &registro, const RevisionArchivo &r)
{
    // The key comes first so that files checked for several keys can be told apart. The file name
    // is quoted because it may contain spaces.
    salida << clave << ": \"" << r.archivo << "\" ";
    // A file that is missing, or found but unreadable, ends at its reason. It gets no encoding,
    // line count or problem lines, because none of them were measured.
    if (!r.encontrado) {
        salida << "no encontrado\n  " << r.motivo << '\n';
        return;
    }
    if (!r.motivo.isEmpty()) {
        salida << "encontrado, no se pudo leer\n  " << r.motivo << '\n';
        return;
    }
    // The singular is chosen only for exactly one line; zero lines reads "0 líneas".
    salida << "encontrado, " << r.codificacion << ", " << r.lineas << (r.lineas == 1 ? " línea" : " líneas");
    if (r.saltadas > 0)
        salida << " (" << r.saltadas << " en blanco, que el cargador salta)";
    if (r.apto())
        salida << ": apto\n";
    else
        salida << ": " << r.totalProblemas() << (r.totalProblemas() == 1 ? " problema\n" : " problemas\n");
    // A non-empty `mezcla` gets its own indented line before the per-line problems.
    if (!r.mezcla.isEmpty())
        salida << "  " << r.mezcla << '\n';
    for (const Problema &p : r.problemas)
        salida << "  línea " << p.linea << ": " << TextoDeProblema(p, registro) << '\n';
    // r.problemas holds only the first kMostrados problems of each kind, while `cuantos` counts
    // all of them. For example, with kMostrados at 20 and 25 separator problems counted, this loop
    // adds a line saying 5 more. Kinds left out of this list never get such a line.
    for (const Problema::Tipo tipo : {Problema::Tipo::Separadores, Problema::Tipo::Numero, Problema::Tipo::Fecha,
                                      Problema::Tipo::Largo, Problema::Tipo::Rango, Problema::Tipo::ClaveRepetida,
                                      Problema::Tipo::LineaLarga})
        if (r.cuantos.value(tipo) > kMostrados)
            salida << "  … y " << r.cuantos.value(tipo) - kMostrados << " problemas más de " << TipoDeProblema(tipo)
                   << " (se muestran los primeros " << kMostrados << " de cada tipo)\n";
}

} // namespace

int RevisaClaves(QTextStream &salida, const QString &carpetaAplicacion, const QStringList &claves)
{
    const RevisionDeClaves revision = RevisaLasClaves(carpetaAplicacion, claves);
    for (const EntradaRevision &e : revision.entradas) {
        switch (e.tipo) {
        case EntradaRevision::Tipo::Aviso:
            salida << e.clave << ": aviso: " << e.aviso << '\n';
            break;
        case EntradaRevision::Tipo::SinArchivos:
            salida << e.clave << ": no lee archivos de datos\n";
            break;
        case EntradaRevision::Tipo::YaRevisado:
            salida << e.clave << ": \"" << e.archivo << "\" ya revisado con la clave " << e.revisadoCon << '\n';
            break;
        case EntradaRevision::Tipo::Revisado:
            Informa(salida, e.clave, e.registro, e.revision);
            break;
        }
    }
    // The three counts come from the check itself, not from this loop, so warnings add nothing to
    // them.
    salida << "Resumen: " << revision.archivos << " archivos revisados, " << revision.noAptos << " con problemas, "
           << revision.sinArchivos << " claves sin archivos de datos\n";
    salida.flush();
    // The exit code depends only on noAptos. A run whose entries are all warnings, keys without
    // files or files already checked still returns 0.
    return revision.noAptos == 0 ? 0 : 1;
}

} // namespace kelvora
