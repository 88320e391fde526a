#include "loaders/CargaServicios.h"

#include "comun/Caracteres.h"
#include "comun/Contexto.h"
#include "loaders/maquinaria/CargaConjuntos.h"
#include "loaders/CierrePortafolio.h"
#include "loaders/maquinaria/Formatos.h"

#include <QPair>

namespace kelvora {

namespace {

// What distinguishes one member: its file, its fields (named as the columns
// they fill, the key columns first), the progress divisor, the lookup and
// its derived values.
struct Lista {
    QString archivo;
    QStringList campos;
    int llaves;              // how many of the fields make the key
    bool restoDeLinea;       // the last field takes the rest of the line
    int divisor;
    QString fuente;
    bool ceroSiVacio = true; // an empty non-key field is written as 0
    QList<QPair<QString, QString>> constantes = {};
    std::function<void(Valores &)> ajusta = {};
};

// Every field goes into the column of its name; a blank non-key field is
// written as 0 where the member says so.
QList<Destino> Destinos(const Lista &l)
{
    QList<Destino> destinos;
    for (qsizetype i = 0; i < l.campos.size(); ++i)
        destinos << Destino{l.campos[i], l.campos[i], i >= l.llaves && l.ceroSiVacio};
    return destinos;
}

// The key columns go into a new row only; the other fields into every row
// written.
MiembroConjuntos Conjuntos(const Lista &l)
{
    Registro registro{.separador = QStringLiteral("@"), .restoDeLinea = l.restoDeLinea, .mayusculas = false};
    for (const QString &campo : l.campos)
        registro.campos << Campo{campo};
    return {.archivo = l.archivo,
            .registro = registro,
            .divisor = l.divisor,
            .fuente = l.fuente,
            .ajusta = l.ajusta,
            .asigna =
                [l](const FijaCampo &fija, const Valores &valores, bool nueva) {
                    for (qsizetype i = 0; i < l.campos.size(); ++i) {
                        const QString valor = valores.value(l.campos[i]);
                        if (i >= l.llaves)
                            fija(l.campos[i], l.ceroSiVacio && valor.isEmpty() ? QVariant(0) : QVariant(valor));
                        else if (nueva)
                            fija(l.campos[i], valor);
                    }
                    for (const auto &[columna, valor] : l.constantes)
                        fija(columna, valor);
                },
            .destinos = Destinos(l),
            .politica = PoliticaCarga::Continua};
}

// A link to a code that the database does not hold stops the load: the
// message names the code, and the task counts as one that reported an error.
void CargaVinculos(Contexto &ctx, const MiembroConjuntos &declaracion, const QString &tipo)
{
    MiembroConjuntos miembro = declaracion;
    const QString columna = miembro.registro.campos.last().nombre;
    QString codigo;
    const auto asigna = miembro.asigna;
    miembro.asigna = [&](const FijaCampo &fija, const Valores &valores, bool nueva) {
        codigo = valores.value(columna);
        asigna(fija, valores, nueva);
    };
    miembro.integridad = [&](Contexto &c, const Error &e) {
        const QString texto = QStringLiteral("Debe Existir un Codigo de %1 '%2', en la Parametrización").arg(tipo, codigo);
        c.utilidades().CuentaError(e.numero(), texto);
        c.pantalla.mensaje(texto, kTituloAplicacion, Icono::Informacion, Botones::Aceptar);
    };
    CargaConjuntos(ctx, miembro);
}

} // namespace

const MiembroConjuntos kPortafolioContrato = Conjuntos({
    .archivo = QStringLiteral("PortafolioServicioContrato.txt"),
    .campos = {QStringLiteral("Num_Contrato"), QStringLiteral("Cod_Servicio"), QStringLiteral("Cod_Cups"),
               QStringLiteral("Nombre_Servicio"), QStringLiteral("Tipo_Tarifa"), QStringLiteral("Valor_Tarifa"),
               QStringLiteral("Descuento")},
    .llaves = 3,
    .restoDeLinea = false,
    .divisor = 60,
    .fuente = QStringLiteral("Portafolio_Servicios_V Where Num_Contrato = '{Num_Contrato}' And Cod_Servicio = "
                             "'{Cod_Servicio}' And Cod_Cups = '{Cod_Cups}' "),
});

const MiembroConjuntos kPortafolioServicio = Conjuntos({
    .archivo = QStringLiteral("PortafolioServicio.txt"),
    .campos = {QStringLiteral("Cod_Institucion"), QStringLiteral("Cod_Servicio"), QStringLiteral("Mod_Ambulatoria"),
               QStringLiteral("Mod_Hospitalaria"), QStringLiteral("Comp_Baja"), QStringLiteral("Comp_Media"),
               QStringLiteral("Comp_Alta")},
    .llaves = 2,
    .restoDeLinea = false,
    .divisor = 25,
    .fuente = QStringLiteral(
        "Portafolio_Servicio Where Cod_Institucion = '{Cod_Institucion}' And Cod_Servicio = '{Cod_Servicio}' "),
    // Every entry the file lists is active.
    .constantes = {{QStringLiteral("Estado"), QStringLiteral("AC")}},
});

const MiembroConjuntos kPortafolioCups = Conjuntos({
    .archivo = QStringLiteral("PortafolioServicioCUPS.txt"),
    .campos = {QStringLiteral("Cod_Institucion"), QStringLiteral("Cod_Servicio"), QStringLiteral("Cod_Cups")},
    .llaves = 3,
    .restoDeLinea = true,
    .divisor = 26,
    .fuente = QStringLiteral("Portafolio_Servicio_Cups Where Cod_Institucion = '{Cod_Institucion}' And "
                             "Cod_Servicio = '{Cod_Servicio}' And Cod_Cups = '{Cod_Cups}' "),
});

const MiembroConjuntos kPortafolioSoat = Conjuntos({
    .archivo = QStringLiteral("PortafolioServicioSOAT.txt"),
    .campos = {QStringLiteral("Cod_Institucion"), QStringLiteral("Cod_Servicio"), QStringLiteral("Cod_Soat")},
    .llaves = 3,
    .restoDeLinea = true,
    .divisor = 26,
    .fuente = QStringLiteral("Portafolio_Servicio_Soat Where Cod_Institucion = '{Cod_Institucion}' And "
                             "Cod_Servicio = '{Cod_Servicio}' And Cod_Soat = '{Cod_Soat}' "),
});

const MiembroConjuntos kServicios = Conjuntos({
    .archivo = QStringLiteral("Servicios.txt"),
    .campos = {QStringLiteral("Cod_Servicio"), QStringLiteral("Nombre_Servicio")},
    .llaves = 1,
    .restoDeLinea = false,
    .divisor = 28,
    .fuente = QStringLiteral("Servicio Where Cod_Servicio='{Cod_Servicio}'"),
    .ceroSiVacio = false,
    // 12 becomes 0012, in the lookup and in a new row alike.
    .ajusta =
        [](Valores &v) {
            v[QStringLiteral("Cod_Servicio")] =
                FormatoNumero(v.value(QStringLiteral("Cod_Servicio")), QStringLiteral("0000"));
        },
});

const MiembroConjuntos kServicioCups = Conjuntos({
    .archivo = QStringLiteral("ServicioCups.txt"),
    .campos = {QStringLiteral("Cod_Servicio"), QStringLiteral("Cod_Cups")},
    .llaves = 2,
    .restoDeLinea = true,
    .divisor = 11,
    .fuente = QStringLiteral("Servicio_Cups Where Cod_Servicio = '{Cod_Servicio}' And Cod_Cups = '{Cod_Cups}' "),
});

const MiembroConjuntos kServicioSoat = Conjuntos({
    .archivo = QStringLiteral("ServicioSoat.txt"),
    .campos = {QStringLiteral("Cod_Servicio"), QStringLiteral("Cod_Soat")},
    .llaves = 2,
    .restoDeLinea = true,
    .divisor = 10,
    .fuente = QStringLiteral("Servicio_Soat Where Cod_Servicio = '{Cod_Servicio}' And Cod_Soat = '{Cod_Soat}' "),
});

void CargaPortafolioServicio(Contexto &ctx)
{
    Cargador cargador(ctx, PoliticaCarga::Continua);
    // Its statements are SQL Server's: an engine that rejects one skips it.
    cargador.toleraTambien(numero::ComandoRechazado);
    MiembroConjuntos miembro = kPortafolioServicio;
    miembro.preparacion = {QStringLiteral("Alter Table Portafolio_Servicio Add Estado Varchar(2)")};
    // Once the file has been read (a missing file is reported and nothing
    // changes), the department's portfolio is marked inactive; the
    // department comes from the settings file: bound, never pasted.
    miembro.trasLeer = [&] {
        cargador.ejecuta(QStringLiteral("UPDATE Portafolio_Servicio SET Estado = 'IN' Where (Estado = 'AC' Or "
                                        "Estado = NULL Or Estado Is NULL) And Substring(Cod_Institucion, 1, 2) = "
                                        "'{Departamento}'"),
                         {{QStringLiteral("Departamento"), PrimerosCaracteres(ctx.strCodCiudad, 2)}}, false);
    };
    if (!CargaConjuntos(ctx, cargador, miembro))
        return;
    const QString borra = ctx.blnEsAccess ? QStringLiteral("Delete C.* ") : QStringLiteral("Delete C ");
    const QStringList cierre = {
        kCierrePortafolio[0],
        kCierrePortafolio[1],
        // The procedures of the active entries of the institutions whose
        // code begins with 05 are linked anew from their services.
        borra
            + QStringLiteral("From Portafolio_Servicio_CUPS as C Inner Join Portafolio_Servicio as S On "
                             "C.Cod_Institucion = S.Cod_Institucion And C.Cod_Servicio = S.Cod_Servicio And "
                             "S.Estado = 'AC' And S.Cod_Institucion like '05%'"),
        QStringLiteral("Insert Into Portafolio_Servicio_CUPS Select S.Cod_Institucion, S.Cod_Servicio, C.Cod_Cups "
                       "From Servicio_CUPS as C Inner Join Portafolio_Servicio as S On C.Cod_Servicio = "
                       "S.Cod_Servicio And S.Estado = 'AC' And S.Cod_Institucion like '05%'"),
    };
    for (const QString &sql : cierre)
        cargador.paso([&] { ctx.cnnBD->ejecuta(sql); });
}

void CargaServicioCups(Contexto &ctx)
{
    CargaVinculos(ctx, kServicioCups, QStringLiteral("CUPS"));
}

void CargaServicioSoat(Contexto &ctx)
{
    CargaVinculos(ctx, kServicioSoat, QStringLiteral("SOAT"));
}

} // namespace kelvora
