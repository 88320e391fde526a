#include "loaders/CargaMedicamentos.h"

#include "loaders/maquinaria/CargaSentencias.h"

#include <optional>

namespace kelvora {

namespace {

const QString kRepunta = QStringLiteral(
    "UPDATE RIPS_MEDICAMENTOS SET COD_MEDICAMENTO = '{Codigo}' WHERE COD_MEDICAMENTO = '{CodigoAnterior}'");
const QString kBuscaPar =
    QStringLiteral("SELECT Cod_Medicamento228 FROM MEDICAMENTO1830 WHERE Cod_Medicamento = '{CodigoAnterior}'");
const QString kRegistraPar = QStringLiteral(
    "INSERT INTO MEDICAMENTO1830 (Cod_Medicamento, Cod_Medicamento228)  values ('{CodigoAnterior}', '{Codigo}')");
const QString kCambiaPar = QStringLiteral(
    "UPDATE MEDICAMENTO1830 SET Cod_Medicamento228 = '{Codigo}' WHERE Cod_Medicamento = '{CodigoAnterior}'");

// The change flag: the number 1 in the first field.
bool CodigoCambiado(const Valores &valores)
{
    bool numero = false;
    const double cambio = valores.value(QStringLiteral("Cambio")).toDouble(&numero);
    return numero && cambio == 1;
}

// A medicine whose code replaces an older one: the RIPS records move to the
// new code and the pair records it, so that the pair always names the code
// the records were moved to. A pair already recorded alike is left as it is
// (a second run of the same file); one that names another new code takes
// this one, and the run's warnings say so.
bool CambiaCodigo(Cargador &cargador, const Valores &valores)
{
    if (!CodigoCambiado(valores))
        return true;
    // The new code recorded for the older one; none when the read failed.
    std::optional<QString> registrado;
    if (!cargador.paso([&] { cargador.ejecuta(kRepunta, valores, false); })
        || !cargador.paso([&] {
               const Resultado r = cargador.consulta(kBuscaPar, valores, false);
               if (!r.eof())
                   registrado = r.campo(0).toString();
           }))
        return false;
    const QString codigo = valores.value(QStringLiteral("Codigo"));
    if (!registrado)
        return cargador.paso([&] { cargador.ejecuta(kRegistraPar, valores, false); });
    if (*registrado == codigo)
        return true;
    return cargador.paso([&] {
        cargador.ejecuta(kCambiaPar, valores, false);
        cargador.avisa(QStringLiteral("Medicamento1830: el código anterior %1 correspondía a %2 y ahora corresponde "
                                      "a %3")
                           .arg(valores.value(QStringLiteral("CodigoAnterior")), *registrado, codigo));
    });
}

} // namespace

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
    .sentenciasAdemas = {kRepunta, kRegistraPar, kCambiaPar},
    .tabla = QStringLiteral("MEDICAMENTO"),
    .campoClave = QStringLiteral("Codigo")};

} // namespace kelvora
