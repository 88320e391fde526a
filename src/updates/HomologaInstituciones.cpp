#include "updates/HomologaInstituciones.h"

#include "comun/Caracteres.h"
#include "comun/Contexto.h"
#include "comun/Politica.h"
#include "loaders/maquinaria/ArchivoDatos.h"
#include "loaders/CargaInstituciones.h"

#include <functional>

namespace kelvora {

namespace {

// Runs one statement: a tolerated failure passes it over, any other error
// goes on to the dispatcher's policy.
void Sentencia(Contexto &ctx, const std::function<void()> &paso)
{
    try {
        paso();
    } catch (const Error &e) {
        if (!EsNumeroTolerado(e.numero()))
            throw;
        PasaPorAlto(ctx, e);
    }
}

void Sentencia(Contexto &ctx, const QString &sql)
{
    Sentencia(ctx, [&] { ctx.cnnBD->ejecuta(sql); });
}

// The columns added when missing, and the data file read before anything
// changes: a missing or unreadable file stops the key with nothing marked
// inactive. Both keys add E_Mail, the homologation too: the loader's INSERT
// names that column, and on a database without it every new institution
// would be refused.
void Prepara(Contexto &ctx)
{
    Sentencia(ctx, QStringLiteral("Alter Table INSTITUCION Add Estado Varchar(2)"));
    Sentencia(ctx, QStringLiteral("Alter Table Institucion Add E_Mail Varchar(60)"));
    const ArchivoDatos leido(RutaArchivoDatos(ctx, kArchivoInstituciones));
}

// Every active or state-less institution of the configured department
// becomes inactive; the load activates again those that its file lists.
void DesactivaDepartamento(Contexto &ctx)
{
    // The department comes from the settings file: bound, never pasted.
    Sentencia(ctx, [&] {
        ctx.cnnBD
            ->prepara(QStringLiteral("UPDATE INSTITUCION SET Estado = 'IN' Where (Estado = 'AC' Or Estado = NULL Or "
                                     "Estado Is NULL) And Substring(Cod_Institucion, 1, 2) = ?"))
            .ejecuta({PrimerosCaracteres(ctx.strCodCiudad, 2)});
    });
}

struct Referencia {
    const char16_t *tabla;
    const char16_t *columna;
};

// The columns that hold an institution's code, in the order they are moved;
// Rechazo_Urgencia is moved twice.
const Referencia kReferencias[] = {
    {u"Sangre", u"Cod_Institucion"},
    {u"Reportes_Varios_Institucion", u"Cod_Institucion"},
    {u"ReferenciaUrgencia", u"Cod_Institucion_Solicitante"},
    {u"Ambulancia", u"Cod_Institucion"},
    {u"Cama", u"Cod_Institucion"},
    {u"Contrato_institucion_V", u"Cod_Institucion"},
    {u"Portafolio_Servicio_Cups", u"Cod_Institucion"},
    {u"Portafolio_Servicio_Soat", u"Cod_Institucion"},
    {u"Portafolio_Servicio_Especialis", u"Cod_Institucion"},
    {u"Telefono_Institucion", u"Cod_Institucion"},
    {u"NN", u"Cod_Institucion"},
    {u"Notificacion_Urgencia", u"Cod_Institucion"},
    {u"Recien_Nacido", u"Cod_Institucion"},
    {u"Usuario", u"Institucion_Usuario"},
    {u"Asesoria_Medica", u"Cod_Institucion_Sol"},
    {u"Servicio_Ambulancia", u"Cod_Institucion_Sol"},
    {u"Procurgencia", u"Cod_Institucion_Apoya"},
    {u"Vigilancia_Epidemiologica", u"Cod_Institucion_Sol"},
    {u"Rechazo_Urgencia", u"Cod_Institucion"},
    {u"QYR", u"Cod_Institucion"},
    {u"Institucion_Rechazada", u"Cod_Institucion_Destino"},
    {u"Radiocomunicacion", u"Cod_Institucion"},
    {u"Radiofrecuencia", u"Cod_Institucion"},
    {u"Rechazo_Urgencia", u"Cod_Institucion"},
    {u"Toxicologia", u"Cod_Institucion"},
    {u"Referencia", u"Cod_Institucion_Solicitante"},
    {u"Referencia", u"Cod_Institucion_Destino"},
    {u"Referencia", u"Cod_Institucion_Responsable"},
    {u"Cita", u"Cod_Institucion_Destino"},
    {u"Citas_Crae", u"Cod_Institucion"},
    {u"Contrato_Institucion_S", u"Cod_Institucion"},
};

} // namespace

void HomologaInstituciones(Contexto &ctx)
{
    Prepara(ctx);
    DesactivaDepartamento(ctx);
    CargaInstituciones(ctx);
    if (ctx.blnEsAccess)
        return;
    // Every record that holds an institution's old code receives its
    // current code.
    for (const Referencia &r : kReferencias)
        Sentencia(ctx, QStringLiteral("Update %1 Set %2 = I.Cod_Institucion From %1 as S INNER JOIN Institucion AS I "
                                      "ON S.%2 = I.Cod_Institucion_Ant")
                           .arg(QString::fromUtf16(r.tabla), QString::fromUtf16(r.columna)));
}

void ActualizaInstituciones(Contexto &ctx)
{
    Prepara(ctx);
    DesactivaDepartamento(ctx);
    CargaInstituciones(ctx);
}

void ReasignaCodigoIPS(Contexto &ctx, const QString &tabla, const QString &columna)
{
    ctx.pantalla.fijaMaximo(100);
    ctx.pantalla.fijaValor(10);
    // The main site ("01") of the old code's institution: same provider
    // number and, since provider numbers repeat across departments, the same
    // department.
    const QString sql =
        !ctx.blnEsAccess
            ? QStringLiteral("UPDATE R SET R.%1  = I1.Cod_Institucion FROM Institucion  as I1, Institucion as I2, "
                             "%2 as R WHERE ")
                      .arg(columna, tabla)
                  + QStringLiteral("Substring(I1.Cod_Institucion,6,5) = Substring(I2.Cod_Institucion,6,5) AND "
                                   "Substring(I1.Cod_Institucion,11,2) = '01' AND R.%1 = I2.Cod_Institucion_Ant "
                                   "AND Substring(I1.Cod_Institucion,1,2) = Substring(I2.Cod_Institucion,1,2)")
                        .arg(columna)
            : QStringLiteral("UPDATE Institucion  as I1, Institucion as I2, %2 as R  SET R.%1  = "
                             "I1.Cod_Institucion WHERE ")
                      .arg(columna, tabla)
                  + QStringLiteral("Mid$(I1.Cod_Institucion,6,5) = Mid$(I2.Cod_Institucion,6,5) AND "
                                   "Mid$(I1.Cod_Institucion,11,2) = '01' AND R.%1 = I2.Cod_Institucion_Ant "
                                   "AND Mid$(I1.Cod_Institucion,1,2) = Mid$(I2.Cod_Institucion,1,2)")
                        .arg(columna == u"Cod_Ips" ? QStringLiteral("Cod_IPS") : columna);
    Sentencia(ctx, sql);
    ctx.pantalla.fijaValor(100);
}

} // namespace kelvora
