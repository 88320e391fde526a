#include "loaders/CargaNivelesSisben.h"

#include "loaders/maquinaria/CargaSentencias.h"
#include "updates/ActualizaParametrosSubsidiado.h"

namespace kelvora {

// The emptying and the bands commit together: a load left early keeps the
// old bands. A line whose score is blank is rejected and left out.
const MiembroSentencias kNivelesSisben{
    .archivo = QStringLiteral("NivelesSisben_Local.txt"),
    .registro = {.campos = {{QStringLiteral("Tipo_Zona")},
                            {QStringLiteral("Nivel")},
                            {QStringLiteral("PUNTAJE_INICIAL")},
                            {QStringLiteral("PUNTAJE_FINAL")}}},
    .constante = 10,
    .estilo = Estilo::Reemplaza,
    .inserta = QStringLiteral("INSERT INTO Niveles_Sisben ( Tipo_Zona, Nivel, PUNTAJE_INICIAL, PUNTAJE_FINAL ) "
                              "VALUES ('{Tipo_Zona}', {Nivel}, {PUNTAJE_INICIAL},{PUNTAJE_FINAL})"),
    .vacia = QStringLiteral("DELETE FROM Niveles_SISBEN")};

void CargaNivelesSisben(Contexto &ctx)
{
    if (CargaSentencias(ctx, kNivelesSisben))
        ActualizaParametrosSubsidiado(ctx);
}

} // namespace kelvora
