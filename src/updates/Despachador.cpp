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
#include "loaders/DescripcionArchivo.h"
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

using Rutina = std::function<void(Contexto &)>;

// The homologation of one table's institution codes.
Rutina Reasigna(const char16_t *tabla, const char16_t *columna)
{
    return [tabla, columna](Contexto &ctx) {
        ReasignaCodigoIPS(ctx, QString::fromUtf16(tabla), QString::fromUtf16(columna));
    };
}

using Descripcion = DescripcionArchivo (*)();

struct FilaDespacho {
    const char16_t *clave;
    const char16_t *estado; // null: the status label keeps its text
    std::initializer_list<Rutina> trabajos; // the row's routines, in order
    std::initializer_list<Descripcion> archivos = {}; // the data files they read
};

const FilaDespacho kDespacho[] = {
    {u"P_Indicador", u"Actualizando Indicadores  . . .", {CargaIndicadores}, {ArchivoIndicadores}},
    {u"P_Indicador_Matriz", u"Actualizando Matriz de Indicadores  . . .", {CargaMatrizIndicadores}, {ArchivoMatrizIndicadores}},
    {u"P_Parametro_Comparacion", u"Actualizando Parametros de Comparación  . . .",
     {CargaParametrosComparacion}, {ArchivoParametrosComparacion}},
    {u"P_Denominador", u"Actualizando Datos del Denominador  . . .", {CargaDenominador}, {ArchivoDenominador}},
    {u"P_Numerador", u"Actualizando Datos del Numerador  . . .", {CargaNumerador}, {ArchivoNumerador}},
    {u"P_Numerador_Relacion", u"Actualizando Relacion del Numerador  . . .", {CargaRelacionNumerador}, {ArchivoRelacionNumerador}},
    {u"P_Archivo", u"Actualizando Definición del Archivo  . . .", {CargaDefinicionArchivo}, {ArchivoDefinicionArchivo}},
    {u"P_Matriz_Fecha_Lim", u"Actualizando Fechas Límites  . . .", {CargaFechasLimite}, {ArchivoFechasLimite}},
    {u"NivelesSisben", u"Actualizando Estructura Base de Datos . . .", {CargaNivelesSisben}, {ArchivoNivelesSisben}},
    {u"Modificaciones", u"Actualizando Estructura Base de Datos . . .",
     {ActualizaEstructura,
      AmpliaLlavesContratoInstitucion}},
    {u"ActualizaARS", u"Actualizando Códigos de ARS . . .", {ActualizaCodigosARS}},
    {u"TipoPoblacion", u"Actualizando Tipos de Poblacion . . .", {ActualizaTiposPoblacion}, {ArchivoTiposPoblacion}},
    {u"TipoRecurso", u"Actualizando Tipos de Recursos Regimen Subsidiado . . .", {CargaTiposRecurso}, {ArchivoTiposRecurso}},
    {u"Categoria", u"Actualizando Categorías . . .", {CargaCategorias}, {ArchivoCategorias}},
    {u"PerfilAcceso", u"Actualizando Perfiles de Acceso . . .", {CargaPerfilesAcceso}, {ArchivoPerfilesAcceso}},
    {u"Procesos", u"Actualizando Procesos . . .", {CargaProcesos}, {ArchivoProcesos}},
    {u"TipoDocumento", u"Actualizando Tipos de Documentos . . .", {CargaTiposDocumento}, {ArchivoTiposDocumento}},
    {u"TipoEas", u"Actualizando Tipos de Administradoras . . .", {CargaTiposEas}, {ArchivoTiposEas}},
    {u"Administradoras_Salud", nullptr, {CargaAdministradoras}, {ArchivoAdministradoras}},
    // Each of these two keys loads the table of the other key's name.
    {u"TipoGrupoDxRips", nullptr, {CargaTiposDxRips}, {ArchivoTiposDxRips}},
    {u"TipoDxRips", nullptr, {CargaGruposDxRips}, {ArchivoGruposDxRips}},
    {u"Institucion", u"Ejecutando Homologacion de IPS . . .", {HomologaInstituciones}, {ArchivoInstituciones}},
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
    {u"Instituciones", u"Ejecutando Cargue de Instituciones . . .", {ActualizaInstituciones}, {ArchivoInstituciones}},
    {u"Prestador", u"Ejecutando Cargue de Prestadores . . .", {CargaPrestadores}, {ArchivoPrestadores}},
    {u"Medicamento", u"Actualizando Tabla de Medicamentos . . .", {CargaMedicamentos}, {ArchivoMedicamentos}},
    {u"CUPS", u"Actualizando Tabla de Cups . . .", {CargaCups}, {ArchivoCups}},
    {u"CupsSeccion", u"Actualizando Tabla de Secciones de Cups . . .", {CargaCupsSeccion}, {ArchivoCupsSeccion}},
    {u"CupsCapitulo", u"Actualizando Tabla de Capitulos de Cups . . .", {CargaCupsCapitulo}, {ArchivoCupsCapitulo}},
    {u"CupsGrupo", u"Actualizando Tabla de Grupos de Cups . . .", {CargaCupsGrupo}, {ArchivoCupsGrupo}},
    {u"CupsSubGrupo", u"Actualizando Tabla de SubGrupos de Cups . . .", {CargaCupsSubGrupo}, {ArchivoCupsSubGrupo}},
    {u"CupsCategoria", u"Actualizando Tabla de Categorias de Cups . . .", {CargaCupsCategoria}, {ArchivoCupsCategoria}},
    {u"TipoCupsSoat", u"Actualizando Tabla de Cups Vs Soat . . .", {CargaCupsSoat}, {ArchivoCupsSoat}},
    {u"Usuario", u"Actualizando Tabla de Usuarios . . .", {CargaUsuarios}, {ArchivoUsuarios}},
    {u"ActualizaParentesco", u"Actualizando Maestro de Afiliados. . .", {ActualizaRelacionCabeza}},
    {u"ActualizaDiagnosticoCIE10", u"Actualizando Tabla Diagnostico. . .", {CargaDiagnosticos}, {ArchivoDiagnosticos}},
    {u"Actualiza21Grupos", u"Actualizando Tabla 21 Grupos. . .", {CargaTabla21Grupos}, {ArchivoTabla21Grupos}},
    {u"Actualiza298Causas", u"Actualizando Tabla 298 Causas. . .", {CargaTabla298Causas}, {ArchivoTabla298Causas}},
    {u"Servicios", u"Actualizando Tabla Servicios. . .", {CargaServicios}, {ArchivoServicios}},
    {u"PortafolioServiciosIPS", u"Actualizando Tabla Portafolio de Instituciones. . .",
     {CargaPortafolioServicio, CargaPortafolioCups, CargaPortafolioSoat}, {ArchivoPortafolioServicio, ArchivoPortafolioCups, ArchivoPortafolioSoat}},
    {u"PortafolioServiciosContrato", u"Actualizando Tabla Portafolio de Contratos. . .",
     {CargaPortafolioContrato}, {ArchivoPortafolioContrato}},
    {u"ServiciosCUPS", u"Actualizando Tabla Servicios-CUPS. . .", {CargaServicioCups}, {ArchivoServicioCups}},
    {u"ServiciosSOAT", u"Actualizando Tabla 298 Servicios SOAT. . .", {CargaServicioSoat}, {ArchivoServicioSoat}},
    {u"PoblacionDane", u"Actualizando Tabla Poblacion Dane. . .", {CargaPoblacionDane}, {ArchivoPoblacionDane}},
    {u"Medicos", u"Actualizando Tabla Profesionales Salud. . .", {CargaProfesionalesSalud}, {ArchivoProfesionalesSalud}},
};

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
    if (const FilaDespacho *fila = Busca(strTabla))
        for (const Descripcion describe : fila->archivos) {
            DescripcionArchivo d = describe();
            d.esquema = SentenciasAmpliaLlaves() + d.esquema;
            archivos << d;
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
        if (fila->estado && !Paso(ctx, [&] { pantalla.fijaProceso(QString::fromUtf16(fila->estado)); }))
            return;
        for (const Rutina &rutina : fila->trabajos)
            if (!Paso(ctx, [&] { rutina(ctx); }))
                return;
    }
    if (!Paso(ctx, [&] { pantalla.fijaValor(pantalla.maximo()); }))
        return;
    Paso(ctx, [&] { pantalla.refrescaBotones(); });
}

} // namespace kelvora
