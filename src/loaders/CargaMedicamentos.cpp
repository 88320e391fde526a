#include "loaders/CargaMedicamentos.h"

#include "loaders/CargaSentencias.h"
#include "loaders/DescripcionArchivo.h"

#include <optional>

namespace kelvora {

namespace {

const QString kRepunta = QStringLiteral(
    "UPDATE RIPS_MEDICAMENTOS SET COD_MEDICAMENTO = '{Codigo}' WHERE COD_MEDICAMENTO = '{CodigoAnterior}'");
const QString kBuscaPar =
    QStringLiteral("SELECT Cod_Medicamento FROM MEDICAMENTO1830 WHERE Cod_Medicamento = '{CodigoAnterior}'");
const QString kRegistraPar = QStringLiteral(
    "INSERT INTO MEDICAMENTO1830 (Cod_Medicamento, Cod_Medicamento228)  values ('{CodigoAnterior}', '{Codigo}')");

// The change flag: the number 1 in the first field.
bool CodigoCambiado(const Valores &valores)
{
    bool numero = false;
    const double cambio = valores.value(QStringLiteral("Cambio")).toDouble(&numero);
    return numero && cambio == 1;
}

// A medicine whose code replaces an older one: the RIPS records move to the
// new code and the pair is recorded, once (a later run finds it there).
bool CambiaCodigo(Cargador &cargador, const Valores &valores)
{
    if (!CodigoCambiado(valores))
        return true;
    std::optional<bool> registrado;
    return cargador.paso([&] { cargador.ejecuta(kRepunta, valores, false); })
           && cargador.paso([&] { registrado = !cargador.consulta(kBuscaPar, valores, false).eof(); })
           && (registrado.value_or(false) || cargador.paso([&] { cargador.ejecuta(kRegistraPar, valores, false); }));
}

const MiembroSentencias kMedicamentos{
    .archivo = QStringLiteral("Tabla Medicamento.txt"),
    .registro = {.campos = {{QStringLiteral("Cambio")},
                            {QStringLiteral("CodigoAnterior")},
                            {QStringLiteral("Codigo")},
                            {QStringLiteral("Nombre")},
                            {QStringLiteral("Medida"), 50}},
                 .restoDeLinea = true},
    .constante = 625,
    .estilo = Estilo::Reemplaza,
    .inserta = QStringLiteral(
        "INSERT INTO MEDICAMENTO (COD_MEDICAMENTO, NOMBRE, MEDIDA)  values ('{Codigo}', '{Nombre}', '{Medida}')"),
    .vacia = QStringLiteral("DELETE FROM MEDICAMENTO"),
    .preparacion = {QStringLiteral("Create Table Medicamento1830 ( "
                                   "Cod_Medicamento     VARCHAR(20)  NOT NULL,"
                                   "Cod_Medicamento228  VARCHAR(20)  NOT NULL,"
                                   "CONSTRAINT Medicamento1830_PK PRIMARY KEY  (Cod_Medicamento))")},
    .adapta = false,
    .ajusta =
        [](Valores &valores) {
            QString &medida = valores[QStringLiteral("Medida")];
            if (medida.isEmpty())
                medida = QStringLiteral("Sin Medida");
        },
    .ademas = CambiaCodigo,
    .tabla = QStringLiteral("MEDICAMENTO"),
    .campoClave = QStringLiteral("Codigo")};

} // namespace

void CargaMedicamentos(Contexto &ctx)
{
    CargaSentencias(ctx, kMedicamentos);
}

// A changed code also re-points and records its older code.
DescripcionArchivo ArchivoMedicamentos()
{
    DescripcionArchivo descripcion = Describe(kMedicamentos);
    descripcion.sentencias << kRepunta << kRegistraPar;
    return descripcion;
}

} // namespace kelvora
