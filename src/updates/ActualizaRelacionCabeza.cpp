#include "updates/ActualizaRelacionCabeza.h"

#include "comun/Contexto.h"
#include "loaders/maquinaria/CargaSentencias.h"

#include <QList>
#include <optional>

namespace kelvora {

namespace {

// The households' statements. The Access texts update several tables joined
// in the WHERE clause, which SQL Server, SQLite and PostgreSQL refuse; the
// other engines take the same updates in SQL Server's form. A household is
// matched within its municipality.
struct SentenciasHogar {
    QString cabeza;   // every matched member receives the head's document
    QString relacion; // the members of one kinship receive one relation
    QString propia;   // the only matched member becomes its own head
    QString cierre;   // every affiliate still without a head becomes its own
};

QString ActualizaHogar(bool access, const QString &asignaciones)
{
    return access ? QStringLiteral("UPDATE Sisben AS S, Subsidiado_Vigente AS SV SET %1 WHERE S.Codigo_Municipio = "
                                   "SV.Cod_Municipio And S.Num_Doc = SV.Num_Documento AND S.Tipo_Doc = "
                                   "SV.Tipo_Documento AND SV.Num_Ficha = {Ficha} And Nucleo_Sisben = {Nucleo} And "
                                   "SV.Cod_Municipio = '{Municipio}'")
                        .arg(asignaciones)
                  : QStringLiteral("UPDATE SV SET %1 FROM Subsidiado_Vigente AS SV INNER JOIN Sisben AS S ON "
                                   "S.Codigo_Municipio = SV.Cod_Municipio And S.Num_Doc = SV.Num_Documento AND "
                                   "S.Tipo_Doc = SV.Tipo_Documento WHERE SV.Num_Ficha = {Ficha} And Nucleo_Sisben = "
                                   "{Nucleo} And SV.Cod_Municipio = '{Municipio}'")
                        .arg(asignaciones);
}

SentenciasHogar SentenciasDelMotor(bool access)
{
    return {
        ActualizaHogar(access, QStringLiteral("SV.Num_Documento_Cabeza = '{DocCabeza}' , SV.Tipo_Documento_Cabeza = "
                                              "'{TipoCabeza}'")),
        ActualizaHogar(access, QStringLiteral("SV.Relacion_Cabeza = '{Relacion}'"))
            + QStringLiteral(" And Parentesco = {Parentesco} "),
        ActualizaHogar(access, QStringLiteral("SV.Num_Documento_Cabeza = SV.Num_Documento, SV.Tipo_Documento_Cabeza "
                                              "= SV.Tipo_Documento, SV.Relacion_Cabeza = 'F'")),
        access ? QStringLiteral("UPDATE Subsidiado_Vigente AS SV SET SV.Num_Documento_Cabeza = SV.Num_Documento, "
                                "SV.Tipo_Documento_Cabeza =  SV.Tipo_Documento, SV.Relacion_Cabeza = 'F' Where "
                                "SV.Num_Documento_Cabeza = '0' And SV.Tipo_Documento_Cabeza = '' And "
                                "SV.Relacion_Cabeza = ''")
               : QStringLiteral("UPDATE Subsidiado_Vigente SET Num_Documento_Cabeza = Num_Documento, "
                                "Tipo_Documento_Cabeza = Tipo_Documento, Relacion_Cabeza = 'F' WHERE "
                                "Num_Documento_Cabeza = '0' And Tipo_Documento_Cabeza = '' And Relacion_Cabeza = ''"),
    };
}

// The members of the household known to SISBEN.
const QString kMiembros = QStringLiteral(
    "Where S.Codigo_Municipio = SV.Cod_Municipio And S.Num_Doc = SV.Num_Documento And S.Tipo_Doc = "
    "SV.Tipo_Documento And S.Num_Ficha = {Ficha} And Num_Nucleo = {Nucleo} And S.Codigo_Municipio = '{Municipio}'");

} // namespace

// No error is passed over: each goes to ManejaError, whose yes ends the
// program and whose no skips the failing step.
void ActualizaRelacionCabeza(Contexto &ctx)
{
    Cargador cargador(ctx, PoliticaCarga::Continua);
    Pantalla &pantalla = ctx.pantalla;
    const SentenciasHogar sentencias = SentenciasDelMotor(ctx.blnEsAccess);
    // Adds the rows an update changed to the bar.
    const auto actualiza = [&](const QString &sql, const Valores &valores) {
        cargador.paso(
            [&] { pantalla.fijaValor(pantalla.valor() + float(cargador.ejecuta(sql, valores))); });
    };

    cargador.paso([&] {
        cargador.ejecuta(QStringLiteral("Update Subsidiado_Vigente set Num_Documento_Cabeza = 0, "
                                        "Tipo_Documento_Cabeza = '', Relacion_Cabeza = ''"),
                         {});
    });
    cargador.paso([&] {
        const Resultado r = cargador.consulta(
            QStringLiteral("Select Count(1) from Subsidiado_Vigente Where Nivel_Sisben > 0 And Estado = 'AC' "), {});
        pantalla.fijaMaximo(r.campo(0).toFloat());
        pantalla.fijaValor(0);
    });

    // The households, read whole before anything is written; one without a
    // sheet or household number names no household.
    QList<Valores> hogares;
    cargador.paso([&] {
        for (Resultado r = cargador.consulta(QStringLiteral("Select Distinct Cod_Municipio, Num_Ficha, Nucleo_Sisben "
                                                            "from Subsidiado_Vigente Where NIvel_Sisben > 0 And "
                                                            "Estado = 'AC' Order by Cod_Municipio, Num_Ficha, "
                                                            "Nucleo_Sisben"),
                                             {});
             !r.eof(); r.mueveSiguiente())
            if (!r.campo(1).isNull() && !r.campo(2).isNull())
                hogares.append({{QStringLiteral("Municipio"), r.campo(0).toString()},
                                {QStringLiteral("Ficha"), r.campo(1).toString()},
                                {QStringLiteral("Nucleo"), r.campo(2).toString()}});
    });

    for (Valores &hogar : hogares) {
        // The head's document, read from the first row of a query.
        const auto cabeza = [&](const QString &sql) {
            std::optional<bool> hallada;
            cargador.paso([&] {
                const Resultado r = cargador.consulta(sql, hogar);
                if (!r.eof()) {
                    hogar.insert(QStringLiteral("DocCabeza"), r.campo(QStringLiteral("Num_Doc")).toString());
                    hogar.insert(QStringLiteral("TipoCabeza"), r.campo(QStringLiteral("Tipo_Doc")).toString());
                }
                // Only a document read whole counts as found: a failed read
                // leaves the household alone.
                hallada = !r.eof();
            });
            return hallada;
        };
        const auto relaciones = [&](std::initializer_list<std::pair<const char *, const char *>> pares) {
            for (const auto &[relacion, parentesco] : pares) {
                hogar.insert(QStringLiteral("Relacion"), QLatin1String(relacion));
                hogar.insert(QStringLiteral("Parentesco"), QLatin1String(parentesco));
                actualiza(sentencias.relacion, hogar);
            }
        };

        const std::optional<bool> jefe =
            cabeza(QStringLiteral("Select S.Codigo_Municipio, S.Num_Doc, S.Tipo_Doc, Parentesco From Sisben As S, "
                                  "Subsidiado_Vigente as SV ")
                   + kMiembros + QStringLiteral(" And Parentesco = 1"));
        if (jefe && *jefe) {
            cargador.paso([&] { cargador.ejecuta(sentencias.cabeza, hogar); });
            relaciones({{"F", "1"}, {"C", "2"}, {"H", "3"}});
        } else if (jefe) {
            std::optional<qint64> miembros;
            cargador.paso([&] {
                miembros = cargador
                               .consulta(QStringLiteral("Select Count(1) From Sisben as S, Subsidiado_Vigente as SV ")
                                             + kMiembros,
                                         hogar)
                               .campo(0)
                               .toLongLong();
            });
            if (miembros == 1) {
                actualiza(sentencias.propia, hogar);
            } else if (miembros) {
                // The spouse takes the head's place; no one is given "C".
                const std::optional<bool> conyuge = cabeza(
                    QStringLiteral("Select S.* from Sisben As S, Subsidiado_Vigente as SV ") + kMiembros
                    + QStringLiteral(" And Parentesco = 2"));
                if (conyuge && *conyuge) {
                    cargador.paso([&] { cargador.ejecuta(sentencias.cabeza, hogar); });
                    relaciones({{"F", "2"}, {"H", "3"}});
                }
            }
        }
        pantalla.fijaRegistros(QString::number(qint64(pantalla.valor())));
    }

    actualiza(sentencias.cierre, {});
}

} // namespace kelvora
