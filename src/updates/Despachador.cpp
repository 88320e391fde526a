#include "updates/Despachador.h"

#include "comun/Contexto.h"
#include "loaders/CargaCups.h"
#include "loaders/CargaListas.h"
#include "loaders/CargaMedicamentos.h"
#include "loaders/CargaNivelesSisben.h"
#include "loaders/CargaPersonas.h"
#include "loaders/CargaPrestadores.h"
#include "updates/ActualizaCodigosARS.h"
#include "updates/ActualizaEstructura.h"
#include "updates/ActualizaRelacionCabeza.h"
#include "updates/ActualizaTiposPoblacion.h"
#include "updates/AmpliaLlaves.h"
#include "comun/Politica.h"

#include <QStringList>

namespace kelvora {

namespace {

using Rutina = void (*)(Contexto &);

// One routine of a row. A routine that has not been built yet has no body:
// running it says so plainly and counts as a reported error.
struct Trabajo {
    const char16_t *nombre;
    Rutina rutina;
};

struct FilaDespacho {
    const char16_t *clave;
    const char16_t *estado; // null: the status label keeps its text
    std::initializer_list<Trabajo> trabajos;
};

const FilaDespacho kDespacho[] = {
    {u"P_Indicador", u"Actualizando Indicadores  . . .", {{u"CargaIndicadores", nullptr}}},
    {u"P_Indicador_Matriz", u"Actualizando Matriz de Indicadores  . . .", {{u"CargaMatrizIndicadores", nullptr}}},
    {u"P_Parametro_Comparacion", u"Actualizando Parametros de Comparación  . . .",
     {{u"CargaParametrosComparacion", nullptr}}},
    {u"P_Denominador", u"Actualizando Datos del Denominador  . . .", {{u"CargaDenominador", nullptr}}},
    {u"P_Numerador", u"Actualizando Datos del Numerador  . . .", {{u"CargaNumerador", nullptr}}},
    {u"P_Numerador_Relacion", u"Actualizando Relacion del Numerador  . . .", {{u"CargaRelacionNumerador", nullptr}}},
    {u"P_Archivo", u"Actualizando Definición del Archivo  . . .", {{u"CargaDefinicionArchivo", nullptr}}},
    {u"P_Matriz_Fecha_Lim", u"Actualizando Fechas Límites  . . .", {{u"CargaFechasLimite", nullptr}}},
    {u"NivelesSisben", u"Actualizando Estructura Base de Datos . . .", {{u"CargaNivelesSisben", CargaNivelesSisben}}},
    {u"Modificaciones", u"Actualizando Estructura Base de Datos . . .",
     {{u"ActualizaEstructura", ActualizaEstructura},
      {u"AmpliaLlavesContratoInstitucion", AmpliaLlavesContratoInstitucion}}},
    {u"ActualizaARS", u"Actualizando Códigos de ARS . . .", {{u"ActualizaCodigosARS", ActualizaCodigosARS}}},
    {u"TipoPoblacion", u"Actualizando Tipos de Poblacion . . .", {{u"ActualizaTiposPoblacion", ActualizaTiposPoblacion}}},
    {u"TipoRecurso", u"Actualizando Tipos de Recursos Regimen Subsidiado . . .", {{u"CargaTiposRecurso", CargaTiposRecurso}}},
    {u"Categoria", u"Actualizando Categorías . . .", {{u"CargaCategorias", CargaCategorias}}},
    {u"PerfilAcceso", u"Actualizando Perfiles de Acceso . . .", {{u"CargaPerfilesAcceso", CargaPerfilesAcceso}}},
    {u"Procesos", u"Actualizando Procesos . . .", {{u"CargaProcesos", CargaProcesos}}},
    {u"TipoDocumento", u"Actualizando Tipos de Documentos . . .", {{u"CargaTiposDocumento", CargaTiposDocumento}}},
    {u"TipoEas", u"Actualizando Tipos de Administradoras . . .", {{u"CargaTiposEas", CargaTiposEas}}},
    {u"Administradoras_Salud", nullptr, {{u"CargaAdministradoras", CargaAdministradoras}}},
    // Each of these two keys loads the table of the other key's name.
    {u"TipoGrupoDxRips", nullptr, {{u"CargaTiposDxRips", CargaTiposDxRips}}},
    {u"TipoDxRips", nullptr, {{u"CargaGruposDxRips", CargaGruposDxRips}}},
    {u"Institucion", u"Ejecutando Homologacion de IPS . . .", {{u"HomologaInstituciones", nullptr}}},
    {u"Contrato_Instittucion_V", u"Actualizando Contratos Rips . . .", {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Consulta", u"Actualizando Rips de Consultas . . .", {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Procedimiento", u"Actualizando Rips de Procedimientos . . .", {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Hospitalizacion", u"Actualizando Rips de Hospitalizacion . . .", {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Medicamento", u"Actualizando Rips de Medicamentos . . .", {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Descripcion_Agrupada", u"Actualizando Rips de Descripcion Agrupada . . .",
     {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Urgencia", u"Actualizando Rips de Urgencias . . .", {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Calidad", u"Actualizando Tabla Calidad de Rips . . .", {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Remision", u"Actualizando Remisiones de Rips . . .", {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Remision_Archivos", u"Actualizando Archivos de Remisiones de Rips . . .",
     {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Remision_Control", u"Actualizando Control Remisiones de Rips . . .", {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Recien_Nacido", u"Actualizando Rips de Recien Nacidos . . .", {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Servicios_Facturados", u"Actualizando Rips de Servicos Facturados . . .",
     {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Rips_Otros_Servicios", u"Actualizando Rips de Otros Servicos . . .", {{u"ReasignaCodigoIPS", nullptr}}},
    {u"Instituciones", u"Ejecutando Cargue de Instituciones . . .", {{u"ActualizaInstituciones", nullptr}}},
    {u"Prestador", u"Ejecutando Cargue de Prestadores . . .", {{u"CargaPrestadores", CargaPrestadores}}},
    {u"Medicamento", u"Actualizando Tabla de Medicamentos . . .", {{u"CargaMedicamentos", CargaMedicamentos}}},
    {u"CUPS", u"Actualizando Tabla de Cups . . .", {{u"CargaCups", CargaCups}}},
    {u"CupsSeccion", u"Actualizando Tabla de Secciones de Cups . . .", {{u"CargaCupsSeccion", CargaCupsSeccion}}},
    {u"CupsCapitulo", u"Actualizando Tabla de Capitulos de Cups . . .", {{u"CargaCupsCapitulo", CargaCupsCapitulo}}},
    {u"CupsGrupo", u"Actualizando Tabla de Grupos de Cups . . .", {{u"CargaCupsGrupo", CargaCupsGrupo}}},
    {u"CupsSubGrupo", u"Actualizando Tabla de SubGrupos de Cups . . .", {{u"CargaCupsSubGrupo", CargaCupsSubGrupo}}},
    {u"CupsCategoria", u"Actualizando Tabla de Categorias de Cups . . .", {{u"CargaCupsCategoria", CargaCupsCategoria}}},
    {u"TipoCupsSoat", u"Actualizando Tabla de Cups Vs Soat . . .", {{u"CargaCupsSoat", CargaCupsSoat}}},
    {u"Usuario", u"Actualizando Tabla de Usuarios . . .", {{u"CargaUsuarios", CargaUsuarios}}},
    {u"ActualizaParentesco", u"Actualizando Maestro de Afiliados. . .", {{u"ActualizaRelacionCabeza", ActualizaRelacionCabeza}}},
    {u"ActualizaDiagnosticoCIE10", u"Actualizando Tabla Diagnostico. . .", {{u"CargaDiagnosticos", nullptr}}},
    {u"Actualiza21Grupos", u"Actualizando Tabla 21 Grupos. . .", {{u"CargaTabla21Grupos", nullptr}}},
    {u"Actualiza298Causas", u"Actualizando Tabla 298 Causas. . .", {{u"CargaTabla298Causas", nullptr}}},
    {u"Servicios", u"Actualizando Tabla Servicios. . .", {{u"CargaServicios", nullptr}}},
    {u"PortafolioServiciosIPS", u"Actualizando Tabla Portafolio de Instituciones. . .",
     {{u"CargaPortafolioServicio", nullptr}, {u"CargaPortafolioCups", nullptr}, {u"CargaPortafolioSoat", nullptr}}},
    {u"PortafolioServiciosContrato", u"Actualizando Tabla Portafolio de Contratos. . .",
     {{u"CargaPortafolioContrato", nullptr}}},
    {u"ServiciosCUPS", u"Actualizando Tabla Servicios-CUPS. . .", {{u"CargaServicioCups", nullptr}}},
    {u"ServiciosSOAT", u"Actualizando Tabla 298 Servicios SOAT. . .", {{u"CargaServicioSoat", nullptr}}},
    {u"PoblacionDane", u"Actualizando Tabla Poblacion Dane. . .", {{u"CargaPoblacionDane", CargaPoblacionDane}}},
    {u"Medicos", u"Actualizando Tabla Profesionales Salud. . .", {{u"CargaProfesionalesSalud", CargaProfesionalesSalud}}},
};

const FilaDespacho *Busca(const QString &strTabla)
{
    for (const FilaDespacho &fila : kDespacho)
        if (strTabla == QStringView(fila.clave)) // exact, letter case included
            return &fila;
    return nullptr;
}

void NoDisponible(Contexto &ctx, const QString &clave, const QString &rutina)
{
    ctx.utilidades().CuentaError();
    ctx.pantalla.mensaje(QStringLiteral("La tarea %1 (%2) todavía no está disponible en esta versión de "
                                        "Kelvora; no se hizo ningún cambio.")
                             .arg(clave, rutina),
                         kTituloAplicacion, Icono::Exclamacion, Botones::Aceptar);
}

} // namespace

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
        for (const Trabajo &trabajo : fila->trabajos) {
            const bool sigue = Paso(ctx, [&] {
                if (trabajo.rutina)
                    trabajo.rutina(ctx);
                else
                    NoDisponible(ctx, strTabla, QString::fromUtf16(trabajo.nombre));
            });
            if (!sigue)
                return;
        }
    }
    if (!Paso(ctx, [&] { pantalla.fijaValor(pantalla.maximo()); }))
        return;
    Paso(ctx, [&] { pantalla.refrescaBotones(); });
}

} // namespace kelvora
