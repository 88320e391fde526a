#include "loaders/CargaInstituciones.h"

#include "comun/Caracteres.h"
#include "comun/Contexto.h"
#include "comun/Politica.h"
#include "loaders/maquinaria/CargaSentencias.h"
#include "loaders/CierrePortafolio.h"
#include "loaders/maquinaria/DescripcionArchivo.h"
#include "loaders/maquinaria/Formatos.h"

#include <QDateTime>
#include <optional>

namespace kelvora {

namespace {

// The twelve fields of a line, separated by "@@".
const Registro kRegistro{
    .separador = QStringLiteral("@@"),
    .campos = {{QStringLiteral("Codigo")}, {QStringLiteral("Sede")}, {QStringLiteral("NombrePrincipal")},
               {QStringLiteral("Campo4")}, {QStringLiteral("NombreSede")}, {QStringLiteral("Naturaleza")},
               {QStringLiteral("CodigoAlterno")}, {QStringLiteral("Campo8")}, {QStringLiteral("Municipio")},
               {QStringLiteral("Direccion")}, {QStringLiteral("Telefono")}, {QStringLiteral("EMail")}},
};

// The values of one line: the padded code, the name with its code, the
// nature as a number and the cleaned phone.
void AjustaValores(Valores &v)
{
    v[u"Codigo"_qs] = FormatoNumero(v.value(u"Codigo"_qs), QStringLiteral("000000000000"));
    const QString nombre = Val(v.value(u"Sede"_qs)) == 0 ? v.value(u"NombrePrincipal"_qs) : v.value(u"NombreSede"_qs);
    v[u"Nombre"_qs] = nombre + QStringLiteral(" - (") + v.value(u"Codigo"_qs) + u')';
    v[u"Naturaleza"_qs] = QString::number(Val(v.value(u"Naturaleza"_qs)), 'g', 15);
    v[u"Telefono"_qs] = LimpiaTelefono(v.value(u"Telefono"_qs));
}

Valores ValoresDeLinea(const QString &linea)
{
    Valores v = kRegistro.valores(linea);
    AjustaValores(v);
    return v;
}

const QString kBusca = QStringLiteral(
    "SELECT * FROM INSTITUCION WHERE Cod_Institucion = '{CodigoAlterno}' Or Cod_Institucion = '{Codigo}' ");

const QString kInserta = QStringLiteral(
    "INSERT INTO INSTITUCION (COD_INSTITUCION, NOMBRE_INSTITUCION, COD_MUNICIPIO, Naturaleza, Direccion, Telefono, "
    "E_Mail, Estado) VALUES('{Codigo}', '{Nombre}', '{Municipio}',{Naturaleza}, '{Direccion}', '{Telefono}',"
    "'{EMail}', 'AC')");

const QString kSinCodigoAnterior =
    QStringLiteral("UPDATE INSTITUCION SET COD_INSTITUCION_ANT = Null Where COD_INSTITUCION = '{Codigo}'");

// How the update writes back a value of the stored row: as text, as it is,
// as a day/month/year date, or as 1 for any non-zero value and 0 otherwise.
// A NULL stays NULL in all but the flag.
enum class Guardado { Ninguno, Citado, Desnudo, Fecha, Indicador };

struct Asignacion {
    const char16_t *texto; // its marker names the value
    int posicion;          // of the column in the stored row; -1: from the file or constant
    Guardado forma;
};

// The update of an existing institution, in the order it is written: the
// file gives name, address, phone and e-mail; every other column is written
// back from the row the lookup found.
const Asignacion kAsignaciones[] = {
    {u"Nombre_Institucion = '{Nombre}'", -1, Guardado::Ninguno},
    {u"Tipo_Institucion = {Tipo_Institucion}", 2, Guardado::Desnudo},
    {u"Direccion = '{Direccion}'", -1, Guardado::Ninguno},
    {u"Jefe_Referencia = '{Jefe_Referencia}'", 5, Guardado::Citado},
    {u"RadioFrecuencia = {RadioFrecuencia}", 6, Guardado::Desnudo},
    {u"Nivel_Atencion= '{Nivel_Atencion}'", 7, Guardado::Citado},
    {u"Naturaleza= {Naturaleza}", 8, Guardado::Indicador},
    {u"Num_Recursos0= {Num_Recursos0}", 9, Guardado::Desnudo},
    {u"Num_Recursos1= {Num_Recursos1}", 10, Guardado::Desnudo},
    {u"Num_Recursos2= {Num_Recursos2}", 11, Guardado::Desnudo},
    {u"Num_Recursos3= {Num_Recursos3}", 12, Guardado::Desnudo},
    {u"Num_Recursos4= {Num_Recursos4}", 13, Guardado::Desnudo},
    {u"Num_Recursos5= {Num_Recursos5}", 14, Guardado::Desnudo},
    {u"Num_Recursos6= {Num_Recursos6}", 15, Guardado::Desnudo},
    {u"Horario_CExterna = '{Horario_CExterna}'", 16, Guardado::Citado},
    {u"Horario_Curacion = '{Horario_Curacion}'", 17, Guardado::Citado},
    {u"Horario_Vacuna = '{Horario_Vacuna}'", 18, Guardado::Citado},
    {u"Horario_Urgencia = '{Horario_Urgencia}'", 19, Guardado::Citado},
    {u"Horario_CEspecialista = '{Horario_CEspecialista}'", 20, Guardado::Citado},
    {u"Cod_Usuario = '{Cod_Usuario}'", 21, Guardado::Citado},
    {u"Fecha_Sistema = CONVERT(Datetime,'{Fecha_Sistema}', 103)", 22, Guardado::Fecha},
    {u"Informante_Camas_M = '{Informante_Camas_M}'", 23, Guardado::Citado},
    {u"Informante_Camas_T = '{Informante_Camas_T}'", 24, Guardado::Citado},
    {u"Informante_Camas_N = '{Informante_Camas_N}'", 25, Guardado::Citado},
    {u"Fecha_Camas_M = CONVERT(Datetime,'{Fecha_Camas_M}', 103)", 26, Guardado::Fecha},
    {u"Fecha_Camas_T = CONVERT(Datetime,'{Fecha_Camas_T}', 103)", 27, Guardado::Fecha},
    {u"Fecha_Camas_N = CONVERT(Datetime,'{Fecha_Camas_N}', 103)", 28, Guardado::Fecha},
    {u"Cod_Usuario_Camas_M = '{Cod_Usuario_Camas_M}'", 29, Guardado::Citado},
    {u"Cod_Usuario_Camas_T = '{Cod_Usuario_Camas_T}'", 30, Guardado::Citado},
    {u"Cod_Usuario_Camas_N = '{Cod_Usuario_Camas_N}'", 31, Guardado::Citado},
    {u"BarrioVereda = {BarrioVereda}", 32, Guardado::Desnudo},
    {u"Tipo_BarrioVereda = {Tipo_BarrioVereda}", 33, Guardado::Desnudo},
    {u"Estado = 'AC'", -1, Guardado::Ninguno},
    {u"Telefono = '{Telefono}'", -1, Guardado::Ninguno},
    {u"E_Mail = '{EMail}'", -1, Guardado::Ninguno},
};

// The update's text and the marker of each assignment (aligned with the
// table), worked out once.
struct Actualizacion {
    QString texto;
    QStringList marcas;
};

const Actualizacion &TextoDeActualizacion()
{
    static const Actualizacion actualizacion = [] {
        Actualizacion a;
        QStringList asignaciones;
        for (const Asignacion &asignacion : kAsignaciones) {
            const QString texto = QString::fromUtf16(asignacion.texto);
            const qsizetype abre = texto.indexOf(u'{');
            asignaciones << texto;
            a.marcas << (abre < 0 ? QString() : texto.mid(abre + 1, texto.indexOf(u'}') - abre - 1));
        }
        a.texto = QStringLiteral("UPDATE INSTITUCION SET ") + asignaciones.join(QStringLiteral(", "))
                  + QStringLiteral(" Where Cod_Institucion = '{Codigo}'");
        return a;
    }();
    return actualizacion;
}

// A stored date as the day/month/year text of the conversion, its time of
// day kept.
QVariant FechaDiaMesAnoConHora(const QVariant &valor)
{
    if (valor.isNull())
        return {};
    QDateTime fecha = valor.toDateTime();
    if (!fecha.isValid())
        fecha = QDateTime::fromString(valor.toString(), Qt::ISODate);
    return fecha.isValid() ? QVariant(fecha.toString(u"dd/MM/yyyy HH:mm:ss")) : valor;
}

// The values of the update: the line's own, then the stored ones in their
// forms (the stored nature, not the file's, is written back).
QVariantHash ValoresDeActualizacion(const Resultado &fila, const Valores &linea)
{
    QVariantHash valores;
    for (auto i = linea.constBegin(); i != linea.constEnd(); ++i)
        valores.insert(i.key(), i.value());
    const QStringList &marcas = TextoDeActualizacion().marcas;
    for (std::size_t i = 0; i < std::size(kAsignaciones); ++i) {
        const Asignacion &a = kAsignaciones[i];
        if (a.posicion < 0)
            continue;
        QVariant v = fila.campo(a.posicion);
        if (v.isNull())
            v = QVariant();
        switch (a.forma) {
        case Guardado::Fecha:
            v = FechaDiaMesAnoConHora(v);
            break;
        case Guardado::Indicador:
            v = qint64(!v.isNull() && v.toDouble() != 0 ? 1 : 0);
            break;
        case Guardado::Ninguno:
        case Guardado::Citado:
        case Guardado::Desnudo:
            break;
        }
        valores.insert(marcas[qsizetype(i)], v);
    }
    return valores;
}

// After the last line: the phone list rebuilt, then the portfolio of
// missing and of inactive institutions closed.
const QString kTelefonos[] = {
    QStringLiteral("Truncate Table Telefono_Institucion"),
    QStringLiteral("Insert Into Telefono_Institucion Select Cod_Institucion, Telefono From Institucion Where "
                   "Telefono Is Not NULL And Telefono <> '' And IsNumeric(Telefono) = 1"),
};

} // namespace

void CargaInstituciones(Contexto &ctx)
{
    const QString &kActualiza = TextoDeActualizacion().texto;
    Cargador cargador(ctx, PoliticaCarga::Sale);
    cargador.fijaProgreso(8512);

    // The phone of the last line read; its error rule cuts it.
    QString telefono;
    std::optional<std::pair<qint32, QString>> anterior;
    int iguales = 0;
    cargador.fijaReglas([&](const Error &e, int falla) {
        if (falla == 1) {
            anterior.reset();
            iguales = 0;
        }
        if (EsNumeroTolerado(e.numero())) {
            PasaPorAlto(ctx, e);
            return Decision::Sigue;
        }
        // A phone too long is cut to 8 and the same statement runs again
        // with it: the INSERT keeps its e-mail and state instead of
        // becoming the shorter one without them, so the institution is
        // still active and its e-mail kept.
        if (telefono.size() > 10) {
            telefono = PrimerosCaracteres(telefono, 8);
            ctx.anota(QStringLiteral("política: teléfono recortado a %1; se repite el paso").arg(telefono));
            return Decision::Repite;
        }
        const bool si = ctx.utilidades().ManejaError(e.numero(), e.descripcion());
        ctx.anota(QStringLiteral("política: ManejaError %1 → %2").arg(e.numero()).arg(si ? u"sí" : u"no"));
        if (!si)
            return Decision::Sale;
        const std::pair<qint32, QString> error{e.numero(), e.descripcion()};
        iguales = anterior == error ? iguales + 1 : 1;
        anterior = error;
        // An answer that never changes would repeat the step for ever.
        if (ctx.pantalla.respuestaFija() && iguales >= 3)
            TerminaPorError(ctx, e.descripcion());
        ctx.pantalla.mensaje(QStringLiteral("Error: ") + e.descripcion(), kTituloAplicacion, Icono::Critico,
                             Botones::Aceptar);
        return Decision::Repite;
    });

    const auto linea = [&](qint64, const QString &texto) {
        Valores valores;
        std::optional<Resultado> busqueda;
        std::optional<QVariantHash> guardados;
        const auto conTelefono = [&] {
            valores.insert(u"Telefono"_qs, telefono);
            return valores;
        };
        if (!cargador.paso([&] {
                valores = ValoresDeLinea(texto);
                telefono = valores.value(u"Telefono"_qs);
            })
            || !cargador.paso([&] { busqueda = cargador.consulta(kBusca, valores); })
            || !cargador.paso([&] {
                   if (!busqueda)
                       throw SinResultado();
                   if (!busqueda->eof())
                       guardados = ValoresDeActualizacion(*busqueda, valores);
                   busqueda.reset();
               }))
            return false;
        if (!guardados) {
            if (!cargador.paso([&] { cargador.ejecuta(kInserta, conTelefono(), false); })
                || !cargador.paso([&] { cargador.ejecuta(kSinCodigoAnterior, valores, false); }))
                return false;
        } else if (!cargador.paso([&] {
                       guardados->insert(u"Telefono"_qs, telefono);
                       cargador.ejecutaLeidos(kActualiza, *guardados, false);
                   })) {
            return false;
        }
        cargador.avanza();
        return true;
    };
    if (!CargaArchivo(ctx, cargador, {.archivo = kArchivoInstituciones, .llenaBarra = false}, linea))
        return;
    const auto corre = [&](const auto &sentencias) {
        for (const QString &sql : sentencias)
            if (!cargador.paso([&] { cargador.ejecuta(sql, Valores(), false); }))
                return false;
        return true;
    };
    if (corre(kTelefonos))
        corre(kCierrePortafolio);
}

// A phone too long for its column is cut by the loader's error rule.
DescripcionArchivo ArchivoInstituciones()
{
    return {.archivo = kArchivoInstituciones,
            .registro = kRegistro,
            .ajusta = AjustaValores,
            .sentencias = {kBusca, kInserta, kSinCodigoAnterior},
            .sinAncho = {u"Telefono"_qs}};
}

} // namespace kelvora
