/*
 * Describes the CUPS classification tables and the CUPS-to-SOAT correspondence for the statement
 * loader, and runs the load of the procedures themselves. `Sentencias` turns each compact
 * `MiembroCups` record into a `MiembroSentencias` in insert-or-update style. `kProcedimientos`
 * adds a step that turns blank prices into 0. `CargaCups` must run its steps in order: widen the
 * CUPS table, mark every stored procedure with Tipo_Cups '1', load the file, then delete what is
 * still marked, dependants first. `ArchivoCups` describes the same file with the widening
 * statements ahead of its schema.
 */
#include "loaders/CargaCups.h"

#include "comun/Contexto.h"
#include "loaders/maquinaria/CargaSentencias.h"
#include "loaders/maquinaria/DescripcionArchivo.h"

namespace kelvora {

namespace {

// One member of the family: its file, its fields in file order, whether the
// last field is the whole rest of the line and the width it is cut to, its
// progress constant, its preparation and its statements.
struct MiembroCups {
    // The file name, turned into a QString when the member is built.
    const char16_t *archivo;
    // The field names in file order; each name is also the marker `{name}` the statements use.
    QStringList campos;
    // When true, the last field takes the rest of the line instead of ending at the next
    // separator.
    bool restoDeLinea;
    // Applies only to the last field, as `Sentencias` sets it there alone.
    int corte; // 0: not cut
    float constante;
    // The create statement, used as the member's preparation; nullptr leaves the preparation
    // empty.
    const char16_t *crea;
    // The lookup, insert and update that the insert-or-update style chooses between, with markers
    // filled from the line's values.
    const char16_t *prueba;
    const char16_t *inserta;
    const char16_t *actualiza;
};

// The member as the statement variant runs it: quotes blanked, split at
// ",", every field trimmed and in capitals, the last one cut to the
// member's width; the bar is left as the last line put it.
MiembroSentencias Sentencias(const MiembroCups &miembro)
{
    // Fields are added in `campos` order, so the file's column order decides which value each
    // marker gets.
    Registro registro;
    for (const QString &nombre : miembro.campos)
        registro.campos << Campo{nombre};
    // `back()` needs at least one field, which every member here has. For kCups, Categoria is the
    // tenth field and is cut to 2 characters.
    registro.campos.back().corte = miembro.corte;
    registro.restoDeLinea = miembro.restoDeLinea;
    registro.sinComillas = true;
    return {.archivo = QString::fromUtf16(miembro.archivo),
            .registro = registro,
            .constante = miembro.constante,
            .estilo = Estilo::InsertaOActualiza,
            .prueba = QString::fromUtf16(miembro.prueba),
            .inserta = QString::fromUtf16(miembro.inserta),
            .actualiza = QString::fromUtf16(miembro.actualiza),
            .preparacion = miembro.crea ? QStringList{QString::fromUtf16(miembro.crea)} : QStringList{},
            .llenaBarra = false};
}

} // namespace

// Each classification level's code fields are the lookup key and the update's WHERE; the update
// rewrites only the name.
const MiembroSentencias kCupsSeccion = Sentencias({
    u"Tabla CupsSeccion.txt", {QStringLiteral("Seccion"), QStringLiteral("Nombre")}, true, 85, 4,
    u"Create Table Cups_Seccion (Cod_Seccion Varchar(2) NOT NULL, Nombre_Seccion Varchar(85) NOT NULL, "
    u"CONSTRAINT CupsSECCION_PK PRIMARY KEY  (COD_SECCION))",
    u"SELECT COD_SECCION FROM Cups_SECCION WHERE COD_SECCION = '{Seccion}'",
    u"INSERT INTO Cups_SECCION (Cod_Seccion, Nombre_Seccion) VALUES ('{Seccion}', '{Nombre}')",
    u"UPDATE Cups_SECCION SET Nombre_Seccion = '{Nombre}' WHERE Cod_Seccion = '{Seccion}'"});

const MiembroSentencias kCupsCapitulo = Sentencias({
    u"Tabla CupsCapitulo.txt", {QStringLiteral("Capitulo"), QStringLiteral("Nombre")}, true, 85, 28,
    u"Create table Cups_Capitulo (Cod_Capitulo Varchar(2) NOT NULL, Nombre_Capitulo Varchar(70) NOT NULL, "
    u"CONSTRAINT CupsCAPITULO_PK PRIMARY KEY  (COD_CAPITULO))",
    u"SELECT COD_CAPITULO FROM Cups_CAPITULO WHERE COD_CAPITULO = '{Capitulo}'",
    u"INSERT INTO Cups_CAPITULO (Cod_Capitulo, Nombre_Capitulo) VALUES ('{Capitulo}', '{Nombre}')",
    u"UPDATE Cups_CAPITULO SET Nombre_Capitulo = '{Nombre}' WHERE Cod_Capitulo = '{Capitulo}'"});

const MiembroSentencias kCupsGrupo = Sentencias({
    u"Tabla CupsGrupo.txt", {QStringLiteral("Grupo"), QStringLiteral("Nombre")}, true, 85, 111,
    u"Create table Cups_Grupo (Cod_Grupo Varchar(2) NOT NULL, Nombre_Grupo Varchar(85) NOT NULL, "
    u"CONSTRAINT CupsGRUPO_PK PRIMARY KEY  (COD_GRUPO))",
    u"SELECT COD_GRUPO FROM Cups_GRUPO WHERE COD_GRUPO = '{Grupo}'",
    u"INSERT INTO Cups_GRUPO (Cod_Grupo, Nombre_Grupo) VALUES ('{Grupo}', '{Nombre}')",
    u"UPDATE Cups_GRUPO SET Nombre_Grupo = '{Nombre}' WHERE Cod_Grupo = '{Grupo}'"});

// A subgroup is keyed by the pair Grupo and SubGrupo, so the same SubGrupo code may appear under
// several groups.
const MiembroSentencias kCupsSubGrupo = Sentencias({
    u"Tabla CupsSubGrupo.txt",
    {QStringLiteral("Grupo"), QStringLiteral("SubGrupo"), QStringLiteral("Nombre")}, true, 85, 803,
    u"Create table Cups_SubGrupo (Cod_Grupo Varchar(2) NOT NULL, Cod_SubGrupo Varchar(2) NOT NULL, "
    u"Nombre_SubGrupo Varchar(145) NOT NULL, CONSTRAINT CupsSUBGRUPO_PK PRIMARY KEY (COD_GRUPO, COD_SUBGRUPO))",
    u"SELECT COD_GRUPO, COD_SUBGRUPO FROM Cups_SUBGRUPO WHERE COD_GRUPO = '{Grupo}' AND  COD_SUBGRUPO = '{SubGrupo}'",
    u"INSERT INTO Cups_SUBGRUPO (Cod_Grupo, Cod_SubGrupo, Nombre_SubGrupo) VALUES ('{Grupo}', '{SubGrupo}', '{Nombre}')",
    u"UPDATE Cups_SUBGRUPO SET Nombre_SubGrupo = '{Nombre}' WHERE Cod_SubGrupo = '{SubGrupo}' AND Cod_Grupo = '{Grupo}'"});

// A category needs all three codes, Grupo, SubGrupo and Categoria, to match a stored row.
const MiembroSentencias kCupsCategoria = Sentencias({
    u"Tabla CupsCategoria.txt",
    {QStringLiteral("Grupo"), QStringLiteral("SubGrupo"), QStringLiteral("Categoria"), QStringLiteral("Nombre")}, true, 85, 2886,
    u"Create table Cups_Categoria (Cod_Grupo Varchar(2) NOT NULL, Cod_SubGrupo Varchar(2) NOT NULL, "
    u"Cod_Categoria Varchar(2) NOT NULL, Nombre_Categoria Varchar(160) NOT NULL, CONSTRAINT CupsCATEGORIA_PK "
    u"PRIMARY KEY (COD_GRUPO, COD_SUBGRUPO, COD_CATEGORIA))",
    u"SELECT COD_GRUPO, COD_SUBGRUPO, COD_CATEGORIA FROM Cups_CATEGORIA WHERE COD_GRUPO = '{Grupo}' AND  "
    u"COD_SUBGRUPO = '{SubGrupo}' AND COD_CATEGORIA = '{Categoria}'",
    u"INSERT INTO Cups_CATEGORIA (Cod_Grupo, Cod_SubGrupo, Cod_Categoria, Nombre_Categoria) VALUES ('{Grupo}', "
    u"'{SubGrupo}', '{Categoria}', '{Nombre}')",
    u"UPDATE Cups_CATEGORIA SET Nombre_Categoria = '{Nombre}' WHERE Cod_SubGrupo = '{SubGrupo}' AND Cod_Grupo = "
    u"'{Grupo}' AND Cod_Categoria = '{Categoria}'"});

// Soat is neither the rest of the line nor cut. The update sets both key columns to the values its
// WHERE already matched, so a stored pair is left as it was.
const MiembroSentencias kCupsSoat = Sentencias({
    u"TipoCupsSoat.txt", {QStringLiteral("Cups"), QStringLiteral("Soat")}, false, 0, 58,
    u"Create table Cups_Soat (Cod_Cups Varchar(2) NOT NULL, Cod_Soat Varchar(2) NOT NULL, CONSTRAINT CupsSoat_PK "
    u"PRIMARY KEY (Cod_Cups, Cod_Soat))",
    u"SELECT Cod_Cups, Cod_Soat FROM Cups_Soat WHERE Cod_Cups = '{Cups}' AND  Cod_Soat = '{Soat}'",
    u"INSERT INTO Cups_Soat (Cod_Cups, Cod_Soat) VALUES ('{Cups}', '{Soat}')",
    u"UPDATE Cups_Soat SET Cod_Cups = '{Cups}', Cod_Soat = '{Soat}' WHERE Cod_Cups = '{Cups}' AND  Cod_Soat = '{Soat}'"});

namespace {

// The procedure table widened and extended, each change once.
const QStringList kAmpliaCups = {QStringLiteral("Alter table CUPS Alter Column Nombre_Cups   varchar(255) NULL"),
                                 QStringLiteral("Alter table CUPS add Tipo_Cups  varchar(2) NULL"),
                                 QStringLiteral("Alter table CUPS add Cod_Seccion   varchar(2) NULL"),
                                 QStringLiteral("Alter table CUPS add Cod_Capitulo  varchar(2) NULL"),
                                 QStringLiteral("Alter table CUPS add Cod_Grupo     varchar(2) NULL"),
                                 QStringLiteral("Alter table CUPS add Cod_SubGrupo  varchar(2) NULL"),
                                 QStringLiteral("Alter table CUPS add Cod_Categoria varchar(2) NULL")};

// Ten fields, and the order must match the file. Categoria comes last and takes the rest of the
// line, cut to 2.
const QStringList kCamposCups = {QStringLiteral("Cups"),     QStringLiteral("Nombre"),  QStringLiteral("Valor"),
                                 QStringLiteral("ValorAnterior"), QStringLiteral("Tipo"), QStringLiteral("Seccion"),
                                 QStringLiteral("Capitulo"), QStringLiteral("Grupo"),   QStringLiteral("SubGrupo"),
                                 QStringLiteral("Categoria")};

// With no create statement the CUPS table must already exist; kAmpliaCups widens it. Valor and
// ValorAnterior appear unquoted in both the insert and the update.
const MiembroCups kCups{
    u"Tabla CUPS.txt", kCamposCups, true, 2, 7277, nullptr,
    u"SELECT COD_CUPS FROM CUPS WHERE COD_CUPS = '{Cups}'",
    u"INSERT INTO CUPS (Cod_Cups, Nombre_Cups, Valor_Cups, Valor_Anterior, Tipo_Cups, Cod_Seccion, Cod_Capitulo, "
    u"Cod_Grupo, Cod_SubGrupo, Cod_Categoria) VALUES ('{Cups}', '{Nombre}', {Valor}, {ValorAnterior}, '{Tipo}', "
    u"'{Seccion}', '{Capitulo}', '{Grupo}', '{SubGrupo}', '{Categoria}')",
    u"UPDATE CUPS SET Nombre_Cups = '{Nombre}', Valor_Cups = {Valor}, Valor_Anterior = {ValorAnterior}, Tipo_Cups = "
    u"'{Tipo}', Cod_Seccion = '{Seccion}', Cod_Capitulo = '{Capitulo}', Cod_Grupo = '{Grupo}', Cod_SubGrupo = "
    u"'{SubGrupo}', Cod_Categoria = '{Categoria}' WHERE Cod_Cups = '{Cups}'"};

// The procedures' member: empty values become 0.
const MiembroSentencias kProcedimientos = [] {
    // The member is copied so that only its adjustment differs from what `Sentencias` produced.
    MiembroSentencias miembro = Sentencias(kCups);
    // Unquoted price markers would leave an empty term in the SQL if blank. For example, Valor ""
    // and ValorAnterior "1500" become "0" and "1500".
    miembro.ajusta = [](Valores &valores) {
        for (const QString &nombre : {QStringLiteral("Valor"), QStringLiteral("ValorAnterior")})
            if (valores[nombre].isEmpty())
                valores[nombre] = QStringLiteral("0");
    };
    return miembro;
}();

} // namespace

void CargaCups(Contexto &ctx)
{
    // With `Sale`, a step that fails ends the load; each failed `paso` below returns at once,
    // before any deletion.
    Cargador cargador(ctx, PoliticaCarga::Sale);
    // 1.
    cargador.fijaProgreso(kProcedimientos.constante);
    // 2. The procedure table widened and extended.
    for (const QString &sql : kAmpliaCups)
        if (!cargador.paso([&] { ctx.cnnBD->ejecuta(sql); }))
            return;
    // 3. Every procedure marked; the file unmarks what it still holds.
    if (!cargador.paso([&] { ctx.cnnBD->ejecuta(QStringLiteral("Update Cups set Tipo_Cups = '1'")); }))
        return;
    // 4. The file. A line whose write was passed over keeps its old row
    // marked.
    qint64 omitidas = 0;
    QString primera;
    MiembroSentencias miembro = kProcedimientos;
    miembro.omitida = [&](qint64 numero, const Valores &valores) {
        if (omitidas++ == 0)
            primera = QStringLiteral("la línea %1, código %2").arg(numero).arg(valores.value(QStringLiteral("Cups")));
    };
    // An incomplete load returns here, so no marked procedure is deleted.
    const bool completa = CargaSentencias(ctx, cargador, miembro);
    if (!completa)
        return;
    // A procedure whose line could not be written would be deleted as if the
    // file no longer held it: the deletions wait for a file that loads whole.
    if (omitidas > 0) {
        // The count and the first skipped line tell the user which file line to correct before
        // running again.
        const QString texto = QStringLiteral("No se eliminaron los procedimientos que ya no están en \"Tabla CUPS.txt\": "
                                             "%1 línea(s) del archivo no se pudieron escribir (la primera, %2). "
                                             "Corrija el archivo y ejecute de nuevo la tarea.")
                                  .arg(omitidas)
                                  .arg(primera);
        // The message is both recorded as an error and shown; the marked rows remain for the next
        // run.
        ctx.utilidades().CuentaError(0, texto);
        ctx.pantalla.mensaje(texto, kTituloAplicacion, Icono::Exclamacion, Botones::Aceptar);
        return;
    }
    // 5. What is still marked goes, dependants first.
    const bool access = ctx.blnEsAccess;
    // Dependants go first: once a CUPS row is deleted, the LEFT JOIN gives C.Tipo_CUPS NULL for
    // its dependants, so they would no longer match and would stay.
    const QString borrados[] = {
        access ? QStringLiteral("DELETE S.* FROM SERVICIO_CUPS AS S LEFT JOIN CUPS AS C ON C.COD_CUPS=S.COD_CUPS  "
                                "WHERE C.Tipo_CUPS = '1'")
               : QStringLiteral("DELETE S FROM SERVICIO_CUPS AS S LEFT JOIN CUPS AS C ON C.COD_CUPS=S.COD_CUPS  "
                                "WHERE C.Tipo_CUPS = '1'"),
        access ? QStringLiteral("DELETE S.* FROM POBLACION_EMERGENCIA AS S LEFT JOIN CUPS AS C ON "
                                "C.COD_CUPS=S.COD_CUPS  WHERE C.Tipo_CUPS = '1'")
               : QStringLiteral("DELETE S FROM POBLACION_EMERGENCIA AS S LEFT JOIN CUPS AS C ON "
                                "C.COD_CUPS=S.COD_CUPS  WHERE C.Tipo_CUPS = '1'"),
        QStringLiteral("DELETE FROM CUPS WHERE Tipo_CUPS = '1'")};
    // The deletes take no values, as they hold no markers.
    for (const QString &sql : borrados)
        if (!cargador.paso([&] { cargador.ejecuta(sql, {}); }))
            return;
}

// Built from `kProcedimientos`, so the description uses the same field layout and the zero-filling
// adjustment as the load.
DescripcionArchivo ArchivoCups()
{
    DescripcionArchivo descripcion = Describe(kProcedimientos);
    // The ALTER statements come before the member's own schema, matching the order in which
    // `CargaCups` runs them.
    descripcion.esquema = kAmpliaCups + descripcion.esquema;
    return descripcion;
}

} // namespace kelvora
