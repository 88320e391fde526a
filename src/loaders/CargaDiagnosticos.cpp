#include "loaders/CargaDiagnosticos.h"

#include "comun/Caracteres.h"
#include "loaders/maquinaria/CargaConjuntos.h"
#include "loaders/maquinaria/Formatos.h"

namespace kelvora {

namespace {

Registro Campos(const QStringList &nombres)
{
    Registro registro{.separador = QStringLiteral("@"), .mayusculas = false};
    for (const QString &nombre : nombres)
        registro.campos << Campo{nombre};
    return registro;
}

// The fields written as they are, each into the column of its name: all
// but those named.
QList<Destino> Destinos(const Registro &registro, const QStringList &salvo = {})
{
    QList<Destino> destinos;
    for (const Campo &campo : registro.campos)
        if (!salvo.contains(campo.nombre))
            destinos << Destino{campo.nombre, campo.nombre};
    return destinos;
}

// A grouping table: the integer code (a bare marker, so a code that is not a
// number is refused) and its description.
MiembroConjuntos Grupos(const QString &archivo, float constante, const QString &tabla, const QString &codigo)
{
    const Registro registro = Campos({codigo, QStringLiteral("Descripcion")});
    return {.archivo = archivo,
            .registro = registro,
            .constante = constante,
            .fuente = QStringLiteral("%1 Where %2= {%2}").arg(tabla, codigo),
            .asigna =
                [codigo](const FijaCampo &fija, const Valores &valores, bool nueva) {
                    if (nueva)
                        fija(codigo, valores.value(codigo));
                    fija(QStringLiteral("Descripcion"), valores.value(QStringLiteral("Descripcion")));
                },
            .destinos = Destinos(registro)};
}

// The diagnosis: the initial ages take their leading number; the other
// fields are written as they are.
const QStringList kEdadesIniciales = {QStringLiteral("Tipo_Edad_Inicial"), QStringLiteral("Edad_Inicial")};
const QStringList kComoTexto = {QStringLiteral("Tipo_Edad_Final"), QStringLiteral("Edad_Final"),
                                QStringLiteral("Sexo"), QStringLiteral("Grupo17"), QStringLiteral("Grupo183")};

} // namespace

const MiembroConjuntos kTabla21Grupos = Grupos(QStringLiteral("Tabla21Grupos(CIE10).txt"), 22,
                                               QStringLiteral("Dx21Grupos"), QStringLiteral("Cod21gg"));

const MiembroConjuntos kTabla298Causas = Grupos(QStringLiteral("Tabla298Causas(CIE10).txt"), 299,
                                                QStringLiteral("Dx298Grupos"), QStringLiteral("Cod298"));

// The diagnosis; the short name is the name cut to its column's width.
const MiembroConjuntos kDiagnosticos = [] {
    const Registro registro = Campos(QStringList{QStringLiteral("Cod_Dx"), QStringLiteral("Nombre_Dx")}
                                     + kEdadesIniciales + kComoTexto);
    return MiembroConjuntos{
        .archivo = QStringLiteral("Diagnostico(CIE10).txt"),
        .registro = registro,
        .constante = 14424,
        .fuente = QStringLiteral("Diagnostico Where Cod_Dx='{Cod_Dx}'"),
        .asigna =
            [](const FijaCampo &fija, const Valores &v, bool nueva) {
                if (nueva)
                    fija(QStringLiteral("Cod_Dx"), v.value(QStringLiteral("Cod_Dx")));
                const QString nombre = v.value(QStringLiteral("Nombre_Dx"));
                fija(QStringLiteral("Nombre_Dx"), nombre);
                fija(QStringLiteral("Nombre125_Dx"), PrimerosCaracteres(nombre, 125));
                // The initial ages take their leading number, 0 when blank.
                for (const QString &edad : kEdadesIniciales)
                    fija(edad, Val(v.value(edad)));
                for (const QString &columna : kComoTexto)
                    fija(columna, v.value(columna));
            },
        .destinos = Destinos(registro, kEdadesIniciales)};
}();

} // namespace kelvora
