#include "loaders/CargaDiagnosticos.h"

#include "loaders/CargaConjuntos.h"
#include "loaders/Formatos.h"

namespace kelvora {

namespace {

Registro Campos(const QStringList &nombres)
{
    Registro registro{.separador = QStringLiteral("@"), .mayusculas = false};
    for (const QString &nombre : nombres)
        registro.campos << Campo{nombre};
    return registro;
}

// A grouping table: the integer code (a bare marker, so a code that is not a
// number is refused) and its description.
void CargaGrupos(Contexto &ctx, const QString &archivo, float constante, const QString &tabla,
                 const QString &codigo)
{
    CargaConjuntos(ctx, {.archivo = archivo,
                         .registro = Campos({codigo, QStringLiteral("Descripcion")}),
                         .constante = constante,
                         .fuente = QStringLiteral("%1 Where %2= {%2}").arg(tabla, codigo),
                         .asigna =
                             [codigo](ConjuntoActualizable &conjunto, const Valores &valores, bool nueva) {
                                 if (nueva)
                                     conjunto.fija(codigo, valores.value(codigo));
                                 conjunto.fija(QStringLiteral("Descripcion"), valores.value(QStringLiteral("Descripcion")));
                             }});
}

} // namespace

void CargaDiagnosticos(Contexto &ctx)
{
    const QStringList comoTexto = {QStringLiteral("Tipo_Edad_Final"), QStringLiteral("Edad_Final"),
                                   QStringLiteral("Sexo"), QStringLiteral("Grupo17"), QStringLiteral("Grupo183")};
    CargaConjuntos(
        ctx, {.archivo = QStringLiteral("Diagnostico(CIE10).txt"),
              .registro = Campos(QStringList{QStringLiteral("Cod_Dx"), QStringLiteral("Nombre_Dx"),
                                             QStringLiteral("Tipo_Edad_Inicial"), QStringLiteral("Edad_Inicial")}
                                 + comoTexto),
              .constante = 14424,
              .fuente = QStringLiteral("Diagnostico Where Cod_Dx='{Cod_Dx}'"),
              .asigna =
                  [comoTexto](ConjuntoActualizable &conjunto, const Valores &v, bool nueva) {
                      if (nueva)
                          conjunto.fija(QStringLiteral("Cod_Dx"), v.value(QStringLiteral("Cod_Dx")));
                      const QString nombre = v.value(QStringLiteral("Nombre_Dx"));
                      conjunto.fija(QStringLiteral("Nombre_Dx"), nombre);
                      conjunto.fija(QStringLiteral("Nombre125_Dx"), nombre.left(125));
                      // The initial ages take their leading number, 0 when blank.
                      for (const QString &edad : {QStringLiteral("Tipo_Edad_Inicial"), QStringLiteral("Edad_Inicial")})
                          conjunto.fija(edad, Val(v.value(edad)));
                      for (const QString &columna : comoTexto)
                          conjunto.fija(columna, v.value(columna));
                  }});
}

void CargaTabla21Grupos(Contexto &ctx)
{
    CargaGrupos(ctx, QStringLiteral("Tabla21Grupos(CIE10).txt"), 22, QStringLiteral("Dx21Grupos"),
                QStringLiteral("Cod21gg"));
}

void CargaTabla298Causas(Contexto &ctx)
{
    CargaGrupos(ctx, QStringLiteral("Tabla298Causas(CIE10).txt"), 299, QStringLiteral("Dx298Grupos"),
                QStringLiteral("Cod298"));
}

} // namespace kelvora
