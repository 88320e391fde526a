/*
 * Maps each table key to an optional status caption and an ordered list of Miembro jobs, all held
 * in one static table. Three entry points read that table: one gives the list of keys, one gives
 * the data files a key's jobs read, and one runs a key. EjecutaActualizacion wraps every screen
 * update and every job in Paso and returns at the first step that Paso reports as false. Lookups
 * are linear and exact. A key missing from the table still gets the screen steps but no jobs, and
 * it yields no files.
 */
#include "updates/Despachador.h"

#include "comun/Contexto.h"
#include "loaders/CargaCups.h"
#include "loaders/CargaDiagnosticos.h"
#include "loaders/CargaIndicadores.h"
#include "loaders/CargaInstituciones.h"
#include "loaders/CargaListas.h"
#include "loaders/CargaMedicamentos.h"
#include "loaders/CargaNivelesSisben.h"
#include "loaders/CargaPersonas.h"
#include "loaders/CargaPrestadores.h"
#include "loaders/CargaServicios.h"
#include "loaders/maquinaria/Miembro.h"
#include "updates/ActualizaCodigosARS.h"
#include "updates/ActualizaEstructura.h"
#include "updates/ActualizaRelacionCabeza.h"
#include "updates/ActualizaTiposPoblacion.h"
#include "updates/AmpliaLlaves.h"
#include "comun/Politica.h"
#include "updates/HomologaInstituciones.h"

#include <QStringList>
#include <functional>

namespace kelvora {

namespace {

// The homologation of one table's institution codes.
Miembro::Rutina Reasigna(const char16_t *tabla, const char16_t *columna)
{
    // The lambda captures the two pointers, not copies of the text. Every row passes string
    // literals, which live for the whole program, and the QString is built only when the routine
    // runs.
    return [tabla, columna](Contexto &ctx) {
        ReasignaCodigoIPS(ctx, QString::fromUtf16(tabla), QString::fromUtf16(columna));
    };
}

// A row pairs a key, which Busca compares exactly, with a caption and with jobs that run in the
// listed order. A job that Paso reports as false ends the rest of its row.
struct FilaDespacho {
    const char16_t *clave;
    const char16_t *estado; // null: the status label keeps its text
    std::initializer_list<Miembro> trabajos; // the row's members and routines, in order
};

// Row order is the order ClavesDelDespachador returns. Busca takes the first matching row, so a
// later row with a repeated key would never be reached. Two rows hold more than one job:
// Modificaciones and PortafolioServiciosIPS.
const FilaDespacho kDespacho[] = {
    {u"P_Indicador", u"Actualizando Indicadores  . . .", {kIndicadores}},
    {u"P_Indicador_Matriz", u"Actualizando Matriz de Indicadores  . . .", {kMatrizIndicadores}},
    {u"P_Parametro_Comparacion", u"Actualizando Parametros de Comparación  . . .", {kParametrosComparacion}},
    {u"P_Denominador", u"Actualizando Datos del Denominador  . . .", {kDenominador}},
    {u"P_Numerador", u"Actualizando Datos del Numerador  . . .", {kNumerador}},
    {u"P_Numerador_Relacion", u"Actualizando Relacion del Numerador  . . .", {kRelacionNumerador}},
    {u"P_Archivo", u"Actualizando Definición del Archivo  . . .", {kDefinicionArchivo}},
    {u"P_Matriz_Fecha_Lim", u"Actualizando Fechas Límites  . . .", {kFechasLimite}},
    {u"NivelesSisben", u"Actualizando Estructura Base de Datos . . .", {Miembro(CargaNivelesSisben, kNivelesSisben)}},
    {u"Modificaciones", u"Actualizando Estructura Base de Datos . . .",
     {ActualizaEstructura,
      AmpliaLlavesContratoInstitucion}},
    {u"ActualizaARS", u"Actualizando Códigos de ARS . . .", {ActualizaCodigosARS}},
    {u"TipoPoblacion", u"Actualizando Tipos de Poblacion . . .", {Miembro(ActualizaTiposPoblacion, kTiposPoblacion)}},
    {u"TipoRecurso", u"Actualizando Tipos de Recursos Regimen Subsidiado . . .", {Miembro(CargaTiposRecurso, kTiposRecurso)}},
    {u"Categoria", u"Actualizando Categorías . . .", {kCategorias}},
    {u"PerfilAcceso", u"Actualizando Perfiles de Acceso . . .", {kPerfilesAcceso}},
    {u"Procesos", u"Actualizando Procesos . . .", {kProcesos}},
    {u"TipoDocumento", u"Actualizando Tipos de Documentos . . .", {kTiposDocumento}},
    {u"TipoEas", u"Actualizando Tipos de Administradoras . . .", {kTiposEas}},
    {u"Administradoras_Salud", nullptr, {kAdministradoras}},
    // Each of these two keys loads the table of the other key's name.
    {u"TipoGrupoDxRips", nullptr, {kTiposDxRips}},
    {u"TipoDxRips", nullptr, {kGruposDxRips}},
    {u"Institucion", u"Ejecutando Homologacion de IPS . . .", {Miembro(HomologaInstituciones, ArchivoInstituciones)}},
    {u"Contrato_Instittucion_V", u"Actualizando Contratos Rips . . .", {Reasigna(u"Contrato_Institucion_V", u"Cod_Institucion")}},
    {u"Rips_Consulta", u"Actualizando Rips de Consultas . . .", {Reasigna(u"Rips_Consulta", u"Cod_Ips")}},
    {u"Rips_Procedimiento", u"Actualizando Rips de Procedimientos . . .", {Reasigna(u"Rips_Procedimiento", u"Cod_Ips")}},
    {u"Rips_Hospitalizacion", u"Actualizando Rips de Hospitalizacion . . .", {Reasigna(u"Rips_Hospitalizacion", u"Cod_Ips")}},
    {u"Rips_Medicamento", u"Actualizando Rips de Medicamentos . . .", {Reasigna(u"Rips_Medicamentos", u"Cod_Ips")}},
    {u"Rips_Descripcion_Agrupada", u"Actualizando Rips de Descripcion Agrupada . . .",
     {Reasigna(u"Rips_Descripcion_Agrupada", u"Cod_Ips")}},
    {u"Rips_Urgencia", u"Actualizando Rips de Urgencias . . .", {Reasigna(u"Rips_Urgencia", u"Cod_Ips")}},
    {u"Rips_Calidad", u"Actualizando Tabla Calidad de Rips . . .", {Reasigna(u"Rips_Calidad", u"Cod_Ips")}},
    {u"Rips_Remision", u"Actualizando Remisiones de Rips . . .", {Reasigna(u"Rips_Remision", u"Cod_Ips")}},
    {u"Rips_Remision_Archivos", u"Actualizando Archivos de Remisiones de Rips . . .",
     {Reasigna(u"Rips_Remision_Archivos", u"Cod_Prestador")}},
    {u"Rips_Remision_Control", u"Actualizando Control Remisiones de Rips . . .", {Reasigna(u"Rips_Remision_Control", u"Cod_Ips")}},
    {u"Rips_Recien_Nacido", u"Actualizando Rips de Recien Nacidos . . .", {Reasigna(u"Rips_Recien_Nacido", u"Cod_Ips")}},
    {u"Rips_Servicios_Facturados", u"Actualizando Rips de Servicos Facturados . . .",
     {Reasigna(u"Rips_Servicios_Facturados", u"Cod_Ips")}},
    {u"Rips_Otros_Servicios", u"Actualizando Rips de Otros Servicos . . .", {Reasigna(u"Rips_Otros_Servicios", u"Cod_Ips")}},
    {u"Instituciones", u"Ejecutando Cargue de Instituciones . . .", {Miembro(ActualizaInstituciones, ArchivoInstituciones)}},
    {u"Prestador", u"Ejecutando Cargue de Prestadores . . .", {Miembro(CargaPrestadores, kPrestadores)}},
    {u"Medicamento", u"Actualizando Tabla de Medicamentos . . .", {kMedicamentos}},
    {u"CUPS", u"Actualizando Tabla de Cups . . .", {Miembro(CargaCups, ArchivoCups)}},
    {u"CupsSeccion", u"Actualizando Tabla de Secciones de Cups . . .", {kCupsSeccion}},
    {u"CupsCapitulo", u"Actualizando Tabla de Capitulos de Cups . . .", {kCupsCapitulo}},
    {u"CupsGrupo", u"Actualizando Tabla de Grupos de Cups . . .", {kCupsGrupo}},
    {u"CupsSubGrupo", u"Actualizando Tabla de SubGrupos de Cups . . .", {kCupsSubGrupo}},
    {u"CupsCategoria", u"Actualizando Tabla de Categorias de Cups . . .", {kCupsCategoria}},
    {u"TipoCupsSoat", u"Actualizando Tabla de Cups Vs Soat . . .", {kCupsSoat}},
    {u"Usuario", u"Actualizando Tabla de Usuarios . . .", {Miembro(CargaUsuarios, kUsuarios)}},
    {u"ActualizaParentesco", u"Actualizando Maestro de Afiliados. . .", {ActualizaRelacionCabeza}},
    {u"ActualizaDiagnosticoCIE10", u"Actualizando Tabla Diagnostico. . .", {kDiagnosticos}},
    {u"Actualiza21Grupos", u"Actualizando Tabla 21 Grupos. . .", {kTabla21Grupos}},
    {u"Actualiza298Causas", u"Actualizando Tabla 298 Causas. . .", {kTabla298Causas}},
    {u"Servicios", u"Actualizando Tabla Servicios. . .", {kServicios}},
    {u"PortafolioServiciosIPS", u"Actualizando Tabla Portafolio de Instituciones. . .",
     {Miembro(CargaPortafolioServicio, kPortafolioServicio), kPortafolioCups, kPortafolioSoat}},
    {u"PortafolioServiciosContrato", u"Actualizando Tabla Portafolio de Contratos. . .", {kPortafolioContrato}},
    {u"ServiciosCUPS", u"Actualizando Tabla Servicios-CUPS. . .", {Miembro(CargaServicioCups, kServicioCups)}},
    {u"ServiciosSOAT", u"Actualizando Tabla 298 Servicios SOAT. . .", {Miembro(CargaServicioSoat, kServicioSoat)}},
    {u"PoblacionDane", u"Actualizando Tabla Poblacion Dane. . .", {kPoblacionDane}},
    {u"Medicos", u"Actualizando Tabla Profesionales Salud. . .", {kProfesionalesSalud}},
};

// A linear scan that compares the key in full. For example, "CUPS" finds its row, while "Cups" or
// "CUPS " finds nothing and returns nullptr.
const FilaDespacho *Busca(const QString &strTabla)
{
    for (const FilaDespacho &fila : kDespacho)
        if (strTabla == QStringView(fila.clave)) // exact, letter case included
            return &fila;
    return nullptr;
}

} // namespace

// The loaders meet the keys that the structure update widened (it runs
// first in the catalogue), so the files are checked against those widths.
QList<DescripcionArchivo> ArchivosDeLaClave(const QString &strTabla)
{
    QList<DescripcionArchivo> archivos;
    // Only jobs whose archivo() returns a descriptor add to the list, in job order. A row whose
    // jobs read no file, such as ActualizaARS if its job gives none, yields an empty list, as does
    // an unknown key.
    if (const FilaDespacho *fila = Busca(strTabla))
        for (const Miembro &miembro : fila->trabajos)
            if (std::optional<DescripcionArchivo> d = miembro.archivo()) {
                // The widening statements are put before each descriptor's own schema, so a check
                // built from it first sees the keys at their widened size and then the file's own
                // layout.
                d->esquema = SentenciasAmpliaLlaves() + d->esquema;
                archivos << *d;
            }
    return archivos;
}

QStringList ClavesDelDespachador()
{
    QStringList claves;
    for (const FilaDespacho &fila : kDespacho)
        claves << QString::fromUtf16(fila.clave);
    return claves;
}

// The steps run in this order: refresh the buttons, set the command time to 0, show 0 records, set
// the caption, run the jobs, fill the bar to its maximum, and refresh the buttons again. Each step
// goes through Paso. When a step gives false, the call returns at once, so the bar stays unfilled
// and the final refresh is skipped.
void EjecutaActualizacion(Contexto &ctx, const QString &strTabla)
{
    Pantalla &pantalla = ctx.pantalla;
    if (!Paso(ctx, [&] { pantalla.refrescaBotones(); }))
        return;
    if (!Paso(ctx, [&] { ctx.cnnBD->fijaTiempoComando(0); }))
        return;
    if (!Paso(ctx, [&] { pantalla.fijaRegistros(QStringLiteral("0")); }))
        return;
    if (const FilaDespacho *fila = Busca(strTabla)) {
        // A null caption skips this step entirely rather than showing an empty text, so the label
        // keeps whatever the previous key set.
        if (fila->estado && !Paso(ctx, [&] { pantalla.fijaProceso(QString::fromUtf16(fila->estado)); }))
            return;
        // Each job gets its own Paso. In Modificaciones, for example,
        // AmpliaLlavesContratoInstitucion runs only if the Paso around ActualizaEstructura
        // returned true.
        for (const Miembro &miembro : fila->trabajos)
            if (!Paso(ctx, [&] { miembro.corre(ctx); }))
                return;
    }
    if (!Paso(ctx, [&] { pantalla.fijaValor(pantalla.maximo()); }))
        return;
    // The result is ignored because no step follows.
    Paso(ctx, [&] { pantalla.refrescaBotones(); });
}

} // namespace kelvora
