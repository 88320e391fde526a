#include "updates/ActualizaTiposPoblacion.h"

#include "comun/Contexto.h"
#include "comun/FinPrograma.h"
#include "comun/Politica.h"
#include "loaders/maquinaria/CargaSentencias.h"
#include "updates/ActualizaParametrosSubsidiado.h"
#include "updates/Migracion.h"

namespace kelvora {

namespace {

// This routine's error policy. A missing parameter is how Access reports an
// affiliates table without Num_Hogar: the program ends with its own message.
// The tolerated numbers are passed over, and each one rules out the
// population change of this run. Any other error goes to ManejaError, whose
// no makes the routine return.
class PoliticaPoblacion {
public:
    explicit PoliticaPoblacion(Contexto &ctx) : ctx_(ctx) {}

    // True from right before Cod_Ministerio_Etnico is added until a failure
    // is passed over.
    bool columnaNueva = false;

    bool paso(const std::function<void()> &paso)
    {
        try {
            paso();
            return true;
        } catch (const Error &e) {
            if (e.numero() == numero::ParametroFaltante)
                FaltaNumeroDeHogar(ctx_);
            if (EsNumeroTolerado(e.numero())) {
                columnaNueva = false;
                PasaPorAlto(ctx_, e);
                return true;
            }
            const bool termina = ctx_.utilidades().ManejaError(e.numero(), e.descripcion());
            ctx_.anota(QStringLiteral("política: ManejaError %1 → %2").arg(e.numero()).arg(termina ? u"sí" : u"no"));
            if (termina)
                TerminaPorError(ctx_, e.descripcion());
            return false;
        }
    }
    bool sentencias(const QStringList &sql)
    {
        for (const QString &sentencia : sql)
            if (!paso([&] { ctx_.cnnBD->ejecuta(sentencia); }))
                return false;
        return true;
    }

    [[noreturn]] static void FaltaNumeroDeHogar(Contexto &ctx)
    {
        const QString texto =
            QStringLiteral("Los Nuevos Parametros para Afiliados del Regimen Subsidiado No se han Actualizado. Debe "
                           "Cargar el Nuevo SISBEN en el Módulo Tervion-Aseguramiento, incluyendole en el Archivo la "
                           "Variable ''Número de Hogar''");
        ctx.utilidades().CuentaError(numero::ParametroFaltante, texto);
        ctx.pantalla.mensaje(texto, QStringLiteral("Inconsistencia en Base de Datos"), Icono::Exclamacion,
                             Botones::Aceptar);
        throw FinPrograma(FinPrograma::kPorError);
    }

private:
    Contexto &ctx_;
};

// The columns of a novelty copy, in order, and the value each takes; none:
// the affiliate's column of the same name. {Estado} is the copy's state and
// {Nuevo} its first new value.
struct ColumnaNovedad {
    const char16_t *columna;
    const char16_t *valor;
};
const ColumnaNovedad kColumnasNovedad[] = {
    {u"Consecutivo_Subsidiado", nullptr},
    {u"Estado", u"'{Estado}'"},
    {u"Num_Documento", nullptr},
    {u"Tipo_Documento", nullptr},
    {u"Cod_Municipio", nullptr},
    {u"Cod_ARS", nullptr},
    {u"Inicio_Periodo", nullptr},
    {u"Fin_Periodo", nullptr},
    {u"Primer_Nombre", nullptr},
    {u"Segundo_Nombre", nullptr},
    {u"Primer_Apellido", nullptr},
    {u"Segundo_Apellido", nullptr},
    {u"Fecha_Nac", nullptr},
    {u"Tipo_Sexo", nullptr},
    {u"Grupo_Etnico", nullptr},
    {u"Nivel_Sisben", nullptr},
    {u"Puntaje_Sisben", nullptr},
    {u"Num_Ficha", nullptr},
    {u"Fecha_Ficha", nullptr},
    {u"Tipo_Discapacidad", nullptr},
    {u"Nombre_Localidad", nullptr},
    {u"Zona", nullptr},
    {u"Direccion", nullptr},
    {u"Telefono", nullptr},
    {u"Fecha_Afiliacion_SGSSS", nullptr},
    {u"Fecha_Afiliacion_ARS", nullptr},
    {u"Carnetizado", nullptr},
    {u"Fecha_Carnetizado", nullptr},
    {u"Clase_Afiliacion", u"'CO'"},
    {u"Codigo_Entidad_Anterior", nullptr},
    {u"Num_Documento_Cabeza", nullptr},
    {u"Tipo_Documento_Cabeza", nullptr},
    {u"Relacion_Cabeza", nullptr},
    {u"Usuario_CraeCrue", nullptr},
    {u"Fecha_Actualizacion", u"getdate()"},
    {u"Num_contrato", nullptr},
    {u"Num_Radicado", nullptr},
    {u"Grupo_Poblacional", nullptr},
    {u"Nucleo_Sisben", nullptr},
    {u"Novedad_890", u"'{Estado}'"},
    {u"Num_Carnet", nullptr},
    {u"Nuevo_Valor1", u"'{Nuevo}'"},
    {u"Nuevo_Valor2", u"' '"},
    {u"Nuevo_Valor3", u"' '"},
    {u"Nuevo_Valor4", u"' '"},
    {u"Nuevo_Valor5", u"' '"},
    {u"Estado_Liq_Ing", u"'AC'"},
    {u"Estado_Liq_Ret", u"'AC'"},
    {u"Estado_Liq_Sus", u"'AC'"},
    {u"Num_Hogar", nullptr},
    {u"Num_Orden", nullptr},
};

// The affiliates of the old population groups written as novelties.
struct CopiaNovedad {
    const char16_t *estado;
    const char16_t *nuevo;
    const char16_t *filas;
};
const CopiaNovedad kCopias[] = {
    {u"15", u"15",
     u"From Subsidiado_Vigente Where Grupo_Poblacional In (10, 11, 15, 16) Or Grupo_Poblacional In (93,94,60,97)"},
    {u"14", u"1", u"From Subsidiado_Vigente Where Grupo_Poblacional In (15, 60)"},
    {u"14", u"2", u"From Subsidiado_Vigente Where Grupo_Poblacional In (10, 93)"},
    {u"14", u"3", u"From Subsidiado_Vigente Where Grupo_Poblacional In (11, 94)"},
    {u"14", u"5", u"From Subsidiado_Vigente Where Grupo_Poblacional In (16, 97)"},
};

// The copy's statement, in Access's words when the engine is Access.
QString Novedad(Contexto &ctx, const CopiaNovedad &copia)
{
    QStringList columnas;
    QStringList valores;
    for (const ColumnaNovedad &c : kColumnasNovedad) {
        columnas << QString::fromUtf16(c.columna);
        valores << QString::fromUtf16(c.valor ? c.valor : c.columna)
                       .replace(u"{Estado}"_qs, QString::fromUtf16(copia.estado))
                       .replace(u"{Nuevo}"_qs, QString::fromUtf16(copia.nuevo));
    }
    const QString sql = QStringLiteral("Insert into Subsidiado_No_Vigente (%1) Select %2 %3")
                            .arg(columnas.join(u", "), valores.join(u", "), QString::fromUtf16(copia.filas));
    return ctx.blnEsAccess ? ctx.utilidades().TraduceSQL(sql) : sql;
}

// The one-time population change: the old groups recorded as novelties,
// their ethnic group derived from the old group, all moved to group 15.
// The copies and updates read the groups as they were, so the move is last.
void CambioPoblacional(Contexto &ctx, PoliticaPoblacion &politica)
{
    Pantalla &pantalla = ctx.pantalla;
    pantalla.fijaMaximo(100);
    pantalla.fijaValor(0);
    pantalla.fijaRegistros(QStringLiteral("0"));
    pantalla.fijaProceso(QStringLiteral("Aplicando Novedades Cambio Poblacional . . ."));
    if (!politica.sentencias(
            {AdaptaSQL(ctx, QStringLiteral("UPDATE Subsidiado_Vigente as V Set Grupo_Etnico = '99' Where "
                                           "Grupo_Etnico = 'N'"))}))
        return;
    PuntoDeControl(ctx, 20);
    if (!politica.sentencias({Novedad(ctx, kCopias[0])}))
        return;
    PuntoDeControl(ctx, 65);
    for (qsizetype i = 1; i < qsizetype(std::size(kCopias)); ++i)
        if (!politica.sentencias({Novedad(ctx, kCopias[i])}))
            return;
    PuntoDeControl(ctx, 92);
    QStringList cambios;
    for (const char16_t *sql :
         {u"UPDATE Subsidiado_Vigente as V Set Grupo_Etnico = '60' Where Grupo_Poblacional In (15, 60)",
          u"UPDATE Subsidiado_Vigente as V Set Grupo_Etnico = '93' Where Grupo_Poblacional In (10, 93)",
          u"UPDATE Subsidiado_Vigente as V Set Grupo_Etnico = '94' Where Grupo_Poblacional In (11, 94)",
          u"UPDATE Subsidiado_Vigente as V Set Grupo_Etnico = '97' Where Grupo_Poblacional In (16, 97)",
          u"UPDATE Subsidiado_Vigente as V Set Grupo_Poblacional = '15' Where Grupo_Poblacional In (10, 11, 15, "
          u"16) Or Grupo_Poblacional In (93,94,60,97)"})
        cambios << AdaptaSQL(ctx, QString::fromUtf16(sql));
    if (!politica.sentencias(cambios))
        return;
    PuntoDeControl(ctx, 100);
}

} // namespace

// The population types of the file.
const MiembroSentencias kTiposPoblacion{
    .archivo = QStringLiteral("TipoPoblacion.txt"),
    .registro = {.campos = {{QStringLiteral("Codigo")},
                            {QStringLiteral("Nombre")},
                            {QStringLiteral("Observacion")},
                            {QStringLiteral("OpcionHombre")},
                            {QStringLiteral("Prioridad")},
                            {QStringLiteral("CodMinisterio")},
                            {QStringLiteral("CodMinisterioEtnico")}}},
    .constante = 22,
    .estilo = Estilo::InsertaOActualiza,
    .prueba = QStringLiteral("SELECT * FROM Tipo_POBLACION WHERE COD_Tipo_POBLACION = {Codigo}"),
    .inserta = QStringLiteral("INSERT INTO Tipo_POBLACION VALUES ({Codigo}, '{Nombre}', "
                              "'{Observacion}','{OpcionHombre}',{Prioridad},{CodMinisterio},{CodMinisterioEtnico})"),
    .actualiza = QStringLiteral("UPDATE Tipo_POBLACION SET NOMBRE = '{Nombre}' , OBSERVACION = '{Observacion}', "
                                "OPTION_HOMBRE_NATURALEZ = '{OpcionHombre}', PRIORIDAD = {Prioridad}, "
                                "Cod_Ministerio = {CodMinisterio}, Cod_Ministerio_Etnico = {CodMinisterioEtnico} "
                                "WHERE COD_Tipo_POBLACION = {Codigo}"),
};

void ActualizaTiposPoblacion(Contexto &ctx)
{
    PoliticaPoblacion politica(ctx);
    if (!politica.paso([&] { ctx.cnnBD->consulta(QStringLiteral("Select Top 1 Num_Hogar From Subsidiado_Vigente")); }))
        return;

    if (ctx.blnEsAccess) {
        if (!politica.sentencias(
                {QStringLiteral("CREATE TABLE Tipo_Poblacion ( Cod_Tipo_Poblacion Numeric, Nombre Varchar, Observacion "
                                "bit, Option_Hombre_Naturalez bit, Prioridad Numeric, Cod_Ministerio Numeric, "
                                "Cod_Ministerio_Etnico Numeric )"),
                 QStringLiteral("Alter table Tipo_POBLACION add Prioridad Int NULL"),
                 QStringLiteral("Alter table Tipo_POBLACION add Cod_Ministerio Int NULL")}))
            return;
        politica.columnaNueva = true;
        if (!politica.sentencias({QStringLiteral("Alter table Tipo_POBLACION add Cod_Ministerio_Etnico Int NULL")}))
            return;
    } else {
        if (!politica.sentencias({QStringLiteral("Alter table Tipo_POBLACION add Prioridad Numeric NULL"),
                                  QStringLiteral("Alter table Tipo_POBLACION add Cod_Ministerio Numeric NULL")}))
            return;
        politica.columnaNueva = true;
        if (!politica.sentencias({QStringLiteral("Alter table Tipo_POBLACION add Cod_Ministerio_Etnico Numeric NULL")}))
            return;
    }
    if (!politica.sentencias({QStringLiteral("Alter table Subsidiado_Vigente Alter Column Grupo_Etnico varchar(2) NULL"),
                              QStringLiteral("Alter table Subsidiado_No_Vigente Alter Column Grupo_Etnico varchar(2) "
                                             "NULL")}))
        return;

    // The file's lines under this routine's policy: a line passed over also
    // rules out the population change.
    const MiembroSentencias &miembro = kTiposPoblacion;
    Cargador cargador(ctx, PoliticaCarga::Sale);
    cargador.fijaRama(numero::ParametroFaltante, [&](const Error &) { PoliticaPoblacion::FaltaNumeroDeHogar(ctx); });
    cargador.fijaProgreso(miembro.constante);
    const bool cargado = CargaSentencias(ctx, cargador, miembro);
    if (cargador.omitidos() > 0)
        politica.columnaNueva = false;
    if (!cargado)
        return;

    ActualizaParametrosSubsidiado(ctx);

    // Each household head's population group from the SISBEN survey. Written
    // for Access: the other engines refuse it, which also rules out the
    // population change there.
    if (!politica.sentencias({AdaptaSQL(
            ctx, QStringLiteral("UPDATE Subsidiado_Vigente as V, SISBEN as S, Tipo_Poblacion as T Set "
                                "Grupo_Poblacional = Cod_Tipo_Poblacion Where Num_Nucleo = 0 And COD_Tipo_POBLACION = "
                                "S.Num_Orden And Tipo_Doc = Tipo_Documento And Num_Doc = Num_Documento And "
                                "Codigo_Municipio = Cod_Municipio"))}))
        return;
    if (politica.columnaNueva)
        CambioPoblacional(ctx, politica);
}

} // namespace kelvora
