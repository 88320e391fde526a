/*
 * Loads the provider register from "Prestadores.txt" into Hab_Institucion_Principal. The provider
 * code is looked up first: a row is inserted when it is missing and updated when it exists, and
 * both ways write Estado as 'AC'. The member also carries, as its preparation, the statements that
 * create the table, its primary key, the municipality foreign key and the document-type check.
 * CargaPrestadores runs the member through one Cargador. Only when that load lets it go on does it
 * run the two closing updates, which derive each institution's Cod_Prestador.
 */
#include "loaders/CargaPrestadores.h"

#include "comun/Contexto.h"
#include "comun/Politica.h"
#include "loaders/maquinaria/CargaSentencias.h"

#include <optional>

namespace kelvora {

namespace {

// Every column except Cod_Prestador accepts NULL, because the load fills only seven of them plus
// Estado.
const QString kCreaTabla = QStringLiteral(
    "CREATE TABLE Hab_Institucion_Principal(Cod_Prestador varchar(8) NOT NULL, Cod_Municipio varchar(5) NULL, "
    "Nombre_Institucion varchar(200) NULL, "
    "Direccion varchar(100) NULL, Estado varchar(2) NULL, Fecha_Liquid datetime NULL, Num_Radicacion numeric(18, 0) "
    "NULL, Fecha_Radicacion datetime NULL, Fecha_Vencimiento datetime NULL, "
    "Cod_EntTerr varchar(10) NULL, Num_NIT varchar(20) NULL, Primer_Nombre_RL varchar(15) NULL, Segundo_Nombre_RL "
    "varchar(15) NULL, Primer_Apellido_RL varchar(15) NULL, "
    "Segundo_Apellido_RL varchar(15) NULL, Num_Documento_RL varchar(15) NULL, Tipo_Documento_RL varchar(3) NULL, "
    "Num_Fax varchar(15) NULL, E_Mail varchar(80) NULL, "
    "Tipo_Acto_Creacion varchar(2) NULL, Tipo_Registro numeric(1, 0) NULL, Num_Acto_Creacion varchar(8) NULL, "
    "Fecha_Creacion datetime NULL, Cod_Mpio_Expide varchar(5) NULL, "
    "Cumple_Capa_Tecno numeric(1, 0) NULL, Cumple_Patrimonio numeric(1, 0) NULL, Cumple_Acumulado_Mercantil "
    "numeric(1, 0) NULL, Cumple_Acumulado_Laboral numeric(1, 0) NULL, "
    "Cumple_Naturaleza numeric(1, 0) NULL, Tipo_Sistema_Cont varchar(2) NULL, Naturaleza numeric(1, 0) NULL, "
    "TipoIPS numeric(1, 0) NULL, Cod_Vinculacion int NULL, "
    "Cod_Entidad numeric(2, 0) NULL, Observaciones varchar(500) NULL, Tipo_Sistema_Sane varchar(2) NULL, "
    "Tipo_Sistema_Rees varchar(2) NULL, Anexa_Auditoria numeric(1, 0) NULL, "
    "Anexa_Autoeval numeric(1, 0) NULL, Primer_Nombre_Gte varchar(15) NULL, Segundo_Nombre_Gte varchar(15) NULL, "
    "Primer_Apellido_Gte varchar(15) NULL, Segundo_Apellido_Gte varchar(15) NULL, "
    "Tipo_Documento_Gte varchar(3) NULL, Numero_Documento_Gte varchar(15) NULL, Caracter_Territorial_P varchar(2) "
    "NULL, Nivel_Atencion_P numeric(1, 0) NULL, Tipo_Acto_I varchar(2) NULL, "
    "Num_Acto_I varchar(10) NULL, Fecha_Acto_I datetime NULL, Entidad_Expide_I varchar(20) NULL, DV_NIT varchar(1) "
    "NULL, Sitio_Web varchar(50) NULL, "
    "Tipo_Documento_Prof varchar(3) NULL, Cod_Municipio_Direccion varchar(5) NULL) ");

// The table, its keys and its check constraint; the constraint is dropped
// and made again on every run.
const QStringList kEsquema = {
    kCreaTabla,
    QStringLiteral("Alter Table Hab_Institucion_Principal Add CONSTRAINT PK_Institucion_Principal PRIMARY KEY "
                   "NONCLUSTERED (Cod_Prestador Asc) "),
    QStringLiteral("ALTER TABLE Hab_Institucion_Principal  WITH CHECK ADD  CONSTRAINT "
                   "FK_Hab_Institucion_Principal_Municipio FOREIGN KEY(Cod_Municipio_Direccion)References "
                   "Municipio(Cod_Municipio) "),
    QStringLiteral("ALTER TABLE dbo.Hab_Institucion_Principal CHECK CONSTRAINT FK_Hab_Institucion_Principal_Municipio"),
    QStringLiteral("ALTER TABLE dbo.Hab_Institucion_Principal DROP CONSTRAINT ckc00_hab_institucion_principal "),
    QStringLiteral("ALTER TABLE dbo.Hab_Institucion_Principal  WITH CHECK ADD  CONSTRAINT "
                   "ckc00_hab_institucion_principal CHECK  ((Tipo_Documento_Prof='NIT' OR Tipo_Documento_Prof='CC' "
                   "OR Tipo_Documento_Prof='' OR Tipo_Documento_Prof='RUT' OR  [Tipo_Documento_Prof]='CE'))"),
    QStringLiteral("ALTER TABLE dbo.Hab_Institucion_Principal CHECK CONSTRAINT ckc00_hab_institucion_principal"),
};

} // namespace

// Placeholders in braces take the field values by name. TipoIPS is written without quotes, so its
// text must read as a number or the statement fails.
const MiembroSentencias kPrestadores{
    .archivo = QStringLiteral("Prestadores.txt"),
    .registro = {.separador = QStringLiteral("@@"),
                 .campos = {{QStringLiteral("Cod_Prestador")}, {QStringLiteral("Cod_Municipio")},
                            {QStringLiteral("Nombre_Institucion")}, {QStringLiteral("Tipo_Documento_Prof")},
                            {QStringLiteral("Num_NIT")}, {QStringLiteral("DV_NIT")}, {QStringLiteral("TipoIPS")}},
                 .restoDeLinea = true,
                 .sinComillas = true,
                 .saltaVacias = true},
    .constante = 10000,
    .estilo = Estilo::InsertaOActualiza,
    .prueba = QStringLiteral(
        "SELECT Cod_Prestador From Hab_Institucion_Principal Where Cod_Prestador = '{Cod_Prestador}'"),
    .inserta = QStringLiteral(
        "Insert Into Hab_Institucion_Principal (Cod_Prestador, Cod_Municipio, Nombre_Institucion, "
        "Tipo_Documento_Prof, Num_NIT, DV_NIT, TipoIPS, Estado) VALUES "
        "('{Cod_Prestador}', '{Cod_Municipio}', '{Nombre_Institucion}','{Tipo_Documento_Prof}', '{Num_NIT}', "
        "'{DV_NIT}', {TipoIPS}, 'AC')"),
    .actualiza = QStringLiteral(
        "Update Hab_Institucion_Principal Set Cod_Municipio = '{Cod_Municipio}', Nombre_Institucion = "
        "'{Nombre_Institucion}', Tipo_Documento_Prof = '{Tipo_Documento_Prof}', Num_Nit = '{Num_NIT}', "
        "DV_NIT = '{DV_NIT}', TipoIPS = {TipoIPS}, Estado = 'AC' "
        "WHERE Cod_Prestador = '{Cod_Prestador}'"),
    .preparacion = kEsquema,
};

namespace {

// The provider code of every institution: department digits and provider
// number of its institution code.
const QString kCierre[] = {
    QStringLiteral("Update Institucion Set Cod_Prestador = Substring(Cod_Institucion, 1, 2) + "
                   "Substring(Cod_Institucion, 6, 5) Where Cod_Prestador Is NULL"),
    QStringLiteral("Update Institucion Set Cod_Prestador = Substring(Cod_Institucion, 1, 2) + "
                   "Substring(Cod_Institucion, 6, 5) Where Cod_Prestador <> Substring(Cod_Institucion, 1, 2) + "
                   "Substring(Cod_Institucion, 6, 5)"),
};

// A nullable column, so after it is added every existing row holds NULL until the first closing
// update fills it.
const QString kAgregaColumna = QStringLiteral("Alter Table Institucion Add Cod_Prestador Varchar(8) NULL");

} // namespace

// The register is loaded first; the institution updates run only after the load has returned true.
void CargaPrestadores(Contexto &ctx)
{
    // One Cargador serves both the load and the closing updates, so both share its progress
    // display and error rules.
    Cargador cargador(ctx, PoliticaCarga::Sale);
    // The member's constant is passed to fijaProgreso as the progress figure.
    cargador.fijaProgreso(kPrestadores.constante);
    // False means the loader must return, so no institution is stamped after a stopped load.
    if (!CargaSentencias(ctx, cargador, kPrestadores))
        return;
    // A tolerated failure of a closing update means the column is missing:
    // it is added and the update runs again. A failed addition leaves the
    // routine for the caller's error rules.
    for (const QString &sql : kCierre) {
        // Holds a failure of the column addition. The step still returns normally, so paso never
        // sees that error.
        std::optional<Error> sinColumna;
        const bool sigue = cargador.paso([&] {
            // After a successful addition the update runs again. If it fails with a tolerated
            // number once more, the addition is tried again; that second attempt fails on the
            // existing column and ends the loop.
            for (;;) {
                try {
                    // For example, Cod_Institucion "0500112345" gives characters 1 to 2, "05",
                    // plus characters 6 to 10, "12345", so Cod_Prestador becomes "0512345".
                    cargador.ejecuta(sql, {});
                    return;
                } catch (const Error &e) {
                    // Errors whose number is not tolerated propagate to paso and its policy.
                    if (!EsNumeroTolerado(e.numero()))
                        throw;
                }
                try {
                    ctx.cnnBD->ejecuta(kAgregaColumna);
                } catch (const Error &e) {
                    // The error is copied because e goes out of scope when the handler ends.
                    sinColumna = e;
                    return;
                }
            }
        });
        // The failed addition is thrown outside paso, so it reaches the caller's error rules and
        // is not handled by the Cargador.
        if (sinColumna)
            throw *sinColumna;
        // A false result from paso stops the routine, and the second closing update is then
        // skipped.
        if (!sigue)
            return;
    }
}

} // namespace kelvora
