/*
 * Holds the tree of catalogue entries as a fixed table and exposes it as a list of NodoCatalogo
 * that is built once. Each row gives its key, its title, its parent's key and the key of its
 * table. Catalogo numbers the rows in table order, and RutaDeTitulos follows parent keys back up
 * the list to build a path of titles. Rows are found only by key, so keys must stay unique, and
 * each parent must be listed under the key its children give.
 */
#include "updates/Catalogo.h"

namespace kelvora {

namespace {

// A null pointer stands for an absent value. A null padre makes a top-level row, and a null
// claveTabla makes a group that only holds children, as with "cl0" or "clA".
struct Fila {
    const char16_t *clave;
    const char16_t *titulo;
    const char16_t *padre;
    const char16_t *claveTabla;
};

// Order matters, because Catalogo numbers the rows from 1 in this order. Every padre here names a
// row with no padre of its own, so paths are at most two titles deep. A top-level row may still
// carry a table of its own, as "cl3" does.
constexpr Fila kCatalogo[] = {
    {u"cl0", u"Actualizar Base de Datos", nullptr, nullptr},
    {u"cl0.1", u"Actualizar Estructura", u"cl0", u"Modificaciones"},
    {u"cl0.2", u"Actualizar Códigos de ARS", u"cl0", u"ActualizaARS"},
    {u"cl1", u"Homologacion y Cargue Instituciones", nullptr, nullptr},
    {u"cl1.1", u"Institucion", u"cl1", u"Institucion"},
    {u"cl1.2", u"Rips de Consultas", u"cl1", u"Rips_Consulta"},
    {u"cl1.3", u"Rips de Procedimientos", u"cl1", u"Rips_Procedimiento"},
    {u"cl1.4", u"Rips de Urgencias", u"cl1", u"Rips_Urgencia"},
    {u"cl1.5", u"Rips de Hospitalizacion", u"cl1", u"Rips_Hospitalizacion"},
    {u"cl1.6", u"Rips de Medicamentos", u"cl1", u"Rips_Medicamento"},
    {u"cl1.7", u"Rips de Descripcion Agrupada", u"cl1", u"Rips_Descripcion_Agrupada"},
    {u"cl1.8", u"Rips de Otros Servicios", u"cl1", u"Rips_Otros_Servicios"},
    {u"cl1.9", u"Rips de Servicios Facturados", u"cl1", u"Rips_Servicios_Facturados"},
    {u"cl1.10", u"Rips de Recien Nacido", u"cl1", u"Rips_Recien_Nacido"},
    {u"cl1.11", u"Rips Remision", u"cl1", u"Rips_Remision"},
    {u"cl1.12", u"Rips Remision Control", u"cl1", u"Rips_Remision_Control"},
    {u"cl1.13", u"Rips Remision Archivos", u"cl1", u"Rips_Remision_Archivos"},
    {u"cl1.14", u"Rips Calidad", u"cl1", u"Rips_Calidad"},
    {u"cl2", u"Actualizacion Instituciones", nullptr, nullptr},
    {u"cl2.1", u"Instituciones", u"cl2", u"Instituciones"},
    {u"cl2.2", u"Prestadores", u"cl2", u"Prestador"},
    {u"cl3", u"Tipo Poblacion", nullptr, u"TipoPoblacion"},
    {u"cl4", u"Tipo Recursos Regimen Subsidiado", nullptr, u"TipoRecurso"},
    {u"cl5", u"Tipos Documento", nullptr, u"TipoDocumento"},
    {u"cl6", u"Administradoras de Salud", nullptr, nullptr},
    {u"cl61", u"Tipos de Administradoras", u"cl6", u"TipoEas"},
    {u"cl62", u"Administradoras", u"cl6", u"Administradoras_Salud"},
    {u"cl7", u"Tipo Grupo Diagnostico Rips", nullptr, u"TipoGrupoDxRips"},
    {u"cl8", u"Tipo Diagnostico Rips", nullptr, u"TipoDxRips"},
    {u"cl9", u"Tabla de Medicamentos", nullptr, u"Medicamento"},
    {u"clA", u"Cups", nullptr, nullptr},
    {u"clA.1", u"Cups", u"clA", u"CUPS"},
    {u"clA.2", u"Secciones", u"clA", u"CupsSeccion"},
    {u"clA.3", u"Capitulos", u"clA", u"CupsCapitulo"},
    {u"clA.4", u"Grupos", u"clA", u"CupsGrupo"},
    {u"clA.5", u"SubGrupos", u"clA", u"CupsSubGrupo"},
    {u"clA.6", u"Categorias", u"clA", u"CupsCategoria"},
    {u"clA.7", u"Cups Vs Soat", u"clA", u"TipoCupsSoat"},
    {u"clB", u"Parametrización Promoción y Prevención", nullptr, nullptr},
    {u"clB.1", u"Indicador", u"clB", u"P_Indicador"},
    {u"clB.2", u"Matriz de Indicador", u"clB", u"P_Indicador_Matriz"},
    {u"clB.3", u"Parametros De Comparación", u"clB", u"P_Parametro_Comparacion"},
    {u"clB.4", u"Datos del Denominador", u"clB", u"P_Denominador"},
    {u"clB.5", u"Datos del Numerador", u"clB", u"P_Numerador"},
    {u"clB.6", u"Relación en Numerador", u"clB", u"P_Numerador_Relacion"},
    {u"clB.7", u"Definición de Archivo", u"clB", u"P_Archivo"},
    {u"clB.8", u"Fechas Límites", u"clB", u"P_Matriz_Fecha_Lim"},
    {u"clC", u"Niveles Sisben (Exclusivo para Base de Datos Local)", nullptr, u"NivelesSisben"},
    {u"clD", u"Seguridad", nullptr, nullptr},
    {u"clD.1", u"Procesos", u"clD", u"Procesos"},
    {u"clD.2", u"Categorias", u"clD", u"Categoria"},
    {u"clD.3", u"Perfil Acceso", u"clD", u"PerfilAcceso"},
    {u"clD.4", u"Usuarios", u"clD", u"Usuario"},
    {u"clF", u"Actualizacion Tablas Diagnostico", nullptr, nullptr},
    {u"clF.1", u"Diagnosticos (CIE10)", u"clF", u"ActualizaDiagnosticoCIE10"},
    {u"clF.2", u"Clasificación 21 Grupos (CIE10)", u"clF", u"Actualiza21Grupos"},
    {u"clF.3", u"Clasificación 298 Causas (CIE10)", u"clF", u"Actualiza298Causas"},
    {u"clG", u"Actualizacion Tablas Servicios", nullptr, nullptr},
    {u"clG.1", u"Servicios", u"clG", u"Servicios"},
    {u"clG.2", u"Portafolio de Instituciones", u"clG", u"PortafolioServiciosIPS"},
    {u"clG.3", u"Portafolio de Contratos", u"clG", u"PortafolioServiciosContrato"},
    {u"clG.4", u"Servicios-CUPS", u"clG", u"ServiciosCUPS"},
    {u"clG.5", u"Servicios-SOAT", u"clG", u"ServiciosSOAT"},
    {u"clH", u"Poblacion Dane", nullptr, u"PoblacionDane"},
    {u"clM", u"Profesionales en Salud", nullptr, u"Medicos"},
};

// Keeps null as a null QString, so the isEmpty() test on padre in RutaDeTitulos treats a missing
// parent as none.
QString Texto(const char16_t *texto)
{
    return texto ? QString::fromUtf16(texto) : QString();
}

} // namespace

const QList<NodoCatalogo> &Catalogo()
{
    // Built on the first call only. C++ runs the initialisation of a function-local static once
    // even when threads race to it, and later calls return the same list.
    static const QList<NodoCatalogo> nodos = [] {
        QList<NodoCatalogo> lista;
        int indice = 0;
        // indice is incremented before use, so the first row, "cl0", gets 1 and the last row gets
        // the number of rows.
        for (const Fila &fila : kCatalogo)
            lista.append({++indice, Texto(fila.clave), Texto(fila.titulo), Texto(fila.padre),
                          Texto(fila.claveTabla)});
        return lista;
    }();
    return nodos;
}

// Searches the whole list at each level. For example, "clD.2" has padre "clD", titled "Seguridad"
// with no padre of its own, so the result is "Seguridad / Categorias". That tells it apart from
// "Cups / Categorias" of "clA.6".
QString RutaDeTitulos(const NodoCatalogo &nodo)
{
    for (const NodoCatalogo &padre : Catalogo())
        if (!nodo.padre.isEmpty() && padre.clave == nodo.padre)
            return RutaDeTitulos(padre) + QStringLiteral(" / ") + nodo.titulo;
    // A top-level node, or one whose padre names no row, yields its own title alone.
    return nodo.titulo;
}

} // namespace kelvora
