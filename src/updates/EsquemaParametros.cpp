/*
 * Describes the parameter tables as static data and turns them into three lists of SQL statements:
 * table creation, primary keys and foreign keys. SentenciasEsquemaParametros builds all three in
 * kTablas order. CreaEsquemaParametros runs every CREATE TABLE first, then every primary key, then
 * every foreign key, and returns false as soon as one phase fails. The split into phases is needed
 * because a foreign key can point to a table that appears later in the list, such as P_Denominador
 * pointing to P_Indicador_Matriz, or to its own table, as in P_Indicador. The referred table and
 * its key must exist before such a constraint is added.
 */
#include "updates/EsquemaParametros.h"

#include "updates/Migracion.h"

#include <initializer_list>

namespace kelvora {

namespace {

// A column: its name, its type as Access writes it, whether NULL is allowed.
struct Columna {
    // Inserted verbatim as the column name in CREATE TABLE.
    const char16_t *nombre;
    // Copied into the statement as written, with no normalising. "VarChar(100)", "varchar (5)" and
    // "Datetime" reach the database exactly in those forms.
    const char16_t *tipo;
    // true adds " NULL" after the type and false adds " NOT NULL"; no column is left without one
    // of the two.
    bool nula;
};

// A key: its constraint name and its columns; a foreign key also names the
// table and the columns it refers to.
struct Llave {
    // The constraint name is taken as written, not derived from the table name. For example,
    // P_Notificaciones gets P_Notificacion_Pk and P_Matriz_Prog_Actividad_Campo gets
    // P_Matriz_Prog_Actividad_C_Pk.
    const char16_t *nombre;
    // A comma-separated list placed as it stands inside the parentheses of PRIMARY KEY, so
    // "Cod_Actividad, Cod_Secuencial_C" becomes a two-column key.
    const char16_t *columnas;
};
// A foreign-key clause. columnas and columnasReferidas are both comma-separated lists that pair up
// by position. In P_Denominador_Fk01, for example, four columns match the four columns of
// P_Intervencion_Actividad_Cups in the same order.
struct LlaveForanea {
    const char16_t *nombre;
    const char16_t *columnas;
    // May name a table that this list never creates, such as Municipio, Tipo_Eas,
    // Administradoras_Salud or Cups. Such a table has to exist with its key already in place when
    // the foreign-key phase runs.
    const char16_t *referida;
    const char16_t *columnasReferidas;
};

// One table of the schema. It always yields one CREATE TABLE statement and one primary-key
// statement, plus a foreign-key statement only when foraneas has at least one entry.
struct TablaParametros {
    const char16_t *nombre;
    std::initializer_list<Columna> columnas;
    Llave primaria;
    // An empty list means the table adds no statement to llavesForaneas. Seven of the 24 tables
    // have no foreign keys, so the third list holds 17 statements.
    std::initializer_list<LlaveForanea> foraneas; // added by one statement
};

// The tables in creation order. Tipo_Eas, Municipio, Administradoras_Salud
// and Cups belong to the family's database.
const TablaParametros kTablas[] = {
    {u"P_Actividad",
     {{u"Cod_Actividad", u"varchar (5)", false}, {u"Descripcion", u"VarChar(100)", false}},
     {u"P_Actividad_Pk", u"Cod_Actividad"},
     {}},
    {u"P_Actividad_Campo_Adic",
     {{u"Cod_Actividad", u"varchar (5)", false},
      {u"Cod_Secuencial_C", u"Short", false},
      {u"Descripcion", u"varchar (100)", false},
      {u"Orden", u"Short", false},
      {u"Frecuencia", u"varchar (1)", true},
      {u"Calculado", u"varchar (1)", true}},
     {u"P_Actividad_Campo_Adic_Pk", u"Cod_Actividad, Cod_Secuencial_C"},
     {{u"P_Actividad_Campo_Adic_Fk00", u"Cod_Actividad", u"P_Actividad", u"Cod_Actividad"}}},
    {u"P_Actividad_Campo_Calculo",
     {{u"Cod_Actividad", u"varchar (5)", false},
      {u"Cod_Secuencial_C", u"Short", false},
      {u"Tipo_Campo", u"varchar (2)", false},
      {u"Cod_Secuencial_C_Calc", u"Short", true},
      {u"Cod_Secuencial_G_Calc", u"Short", true},
      {u"Vlr_Campo", u"Double", false},
      {u"Tipo_Operador", u"varchar (2)", true},
      {u"Cod_Posicion", u"Short", true}},
     {u"P_Actividad_Campo_Calculo_Pk", u"Cod_Actividad, Cod_Secuencial_C, Tipo_Campo, Vlr_Campo"},
     {}},
    {u"P_Actividad_Grupo_Edad",
     {{u"Cod_Actividad", u"varchar (5)", false},
      {u"Cod_Secuencial_G", u"Short", false},
      {u"Descripcion", u"varchar (100)", false},
      {u"Orden", u"Short", true},
      {u"Edad_Min", u"Short", true},
      {u"Edad_Max", u"Short", true},
      {u"Tipo_Edad", u"Short", true},
      {u"Sexo", u"varchar (1)", true},
      {u"Min_Meses_Afil", u"Short", true},
      {u"Max_Meses_Afil", u"Short", true},
      {u"Frecuencia", u"varchar (1)", true},
      {u"Agrupar", u"varchar (1)", true}},
     {u"P_Actividad_Grupo_Edad_Pk", u"Cod_Actividad, Cod_Secuencial_G"},
     {{u"P_Actividad_Grupo_Edad_Fk00", u"Cod_Actividad", u"P_Actividad", u"Cod_Actividad"}}},
    {u"P_Actividades_Pyp",
     {{u"Cod_Actividad", u"varchar (5)", false},
      {u"Cod_Intervencion", u"varchar (5)", false},
      {u"Tipo_Procedimiento", u"varchar (1)", false},
      {u"Cod_Procedimiento", u"varchar (10)", false},
      {u"Cod_Finalidad", u"Short", true},
      {u"Cod_Causa_Ext", u"Short", true},
      {u"Sexo", u"varchar (1)", true}},
     {u"P_Actividades_Pyp_Pk", u"Cod_Actividad, Cod_Intervencion, Tipo_Procedimiento, Cod_Procedimiento"},
     {}},
    {u"P_Archivo",
     {{u"Tipo_Eas", u"int", false},
      {u"Num_Campo", u"int", false},
      {u"Tipo_Archivo", u"varchar (2)", false},
      {u"Campo", u"varchar (20)", true},
      {u"Longitud", u"int", true}},
     {u"P_Archivo_Pk", u"Tipo_Eas, Num_Campo, Tipo_Archivo"},
     {{u"P_Archivo_Fk_00", u"Tipo_Eas", u"Tipo_Eas", u"Cod_Tipo_Eas"}}},
    {u"P_Denominador",
     {{u"Cod_Ficha", u"varchar (10)", false},
      {u"Cod_Secuencial_D", u"Short", false},
      {u"Cod_Intervencion", u"varchar (5)", true},
      {u"Tipo_Accion", u"varchar (2)", true},
      {u"Cod_Actividad", u"varchar (5)", true},
      {u"Cod_Cups", u"varchar (8)", true}},
     {u"P_Denominador_Pk", u"Cod_Ficha, Cod_Secuencial_D"},
     {{u"P_Denominador_Fk00", u"Cod_Ficha", u"P_Indicador_Matriz", u"Cod_Ficha"},
      {u"P_Denominador_Fk01", u"Cod_Intervencion, Tipo_Accion, Cod_Actividad, Cod_Cups",
       u"P_Intervencion_Actividad_Cups", u"Cod_Intervencion, Tipo_Accion, Cod_Actividad, Cod_Cups"}}},
    {u"P_Indicador",
     {{u"Cod_Ficha", u"varchar (10)", false},
      {u"Nombre", u"varchar (100)", false},
      {u"Tipo_Indicador", u"varchar (2)", false},
      {u"Indicador_Depende", u"varchar (10)", true}},
     {u"P_Indicador_Pk", u"Cod_Ficha"},
     {{u"P_Indicador_Fk00", u"Indicador_Depende", u"P_Indicador", u"Cod_Ficha"}}},
    {u"P_Indicador_Generado",
     {{u"Fecha_Notif", u"datetime", true},
      {u"Cod_Dpto", u"varchar (2)", false},
      {u"Cod_Municipio", u"varchar (5)", false},
      {u"Cod_Eas", u"varchar (11)", false},
      {u"Num_Contrato", u"varchar (15)", false},
      {u"Periodo_Contratacion", u"Short", false},
      {u"Ano_Informado", u"Short", false},
      {u"Trimestre_Informado", u"Short", false},
      {u"Estado", u"varchar (2)", false},
      {u"Cod_Usuario", u"varchar (8)", false},
      {u"Fecha_Sistema", u"DateTime", false}},
     {u"P_Indicador_Generado_Pk",
      u"Cod_Eas, Cod_Municipio, Num_Contrato, Periodo_Contratacion, Ano_Informado, Trimestre_Informado"},
     {{u"P_Indicador_Generado_Fk01", u"Cod_Municipio", u"Municipio", u"Cod_Municipio"},
      {u"P_Indicador_Generado_Fk02", u"Cod_Eas", u"Administradoras_Salud", u"Cod_Eas"}}},
    {u"P_Indicador_Generado_Ficha",
     {{u"Cod_Municipio", u"varchar (5)", false},
      {u"Cod_Eas", u"varchar (11)", false},
      {u"Num_Contrato", u"varchar (15)", false},
      {u"Periodo_Contratacion", u"Short", false},
      {u"Ano_Informado", u"Short", false},
      {u"Trimestre_Informado", u"Short", false},
      {u"Cod_Ficha", u"varchar (10)", false},
      {u"Numerador", u"Int", true},
      {u"Denominador", u"Int", true},
      {u"Resultado", u"Double", true}},
     {u"P_Indicador_Generado_Ficha_Pk",
      u"Cod_Eas, Cod_Municipio, Num_Contrato, Periodo_Contratacion, Ano_Informado, Trimestre_Informado, Cod_Ficha"},
     {{u"P_Indicador_Generado_Ficha_Fk00",
       u"Cod_Eas, Cod_Municipio, Num_Contrato, Periodo_Contratacion, Ano_Informado, Trimestre_Informado",
       u"P_Indicador_Generado",
       u"Cod_Eas, Cod_Municipio, Num_Contrato, Periodo_Contratacion, Ano_Informado, Trimestre_Informado"},
      {u"P_Indicador_Generado_Ficha_Fk01", u"Cod_Ficha", u"P_Indicador", u"Cod_Ficha"}}},
    {u"P_Indicador_Matriz",
     {{u"Cod_Ficha", u"varchar (10)", false},
      {u"Utilidad", u"varchar (255)", true},
      {u"Definicion_Operacional", u"varchar (255)", true},
      {u"Const_Ponderacion", u"Short", true},
      {u"Periodicidad", u"varchar (2)", true},
      {u"Responsable", u"varchar (100)", true},
      {u"Fecha_Revision", u"datetime", true},
      {u"Cod_Usuario", u"varchar (8)", false},
      {u"Fecha_Sistema", u"DateTime", false}},
     {u"P_Indicador_Matriz_Pk", u"Cod_Ficha"},
     {{u"P_Indicador_Matriz_Fk00", u"Cod_Ficha", u"P_Indicador", u"Cod_Ficha"}}},
    {u"P_Intervencion",
     {{u"Cod_Intervencion", u"varchar (5)", false},
      {u"Tipo_Accion", u"varchar (2)", false},
      {u"Descripcion", u"VarChar(100)", false}},
     {u"P_Intervencion_Pk", u"Cod_Intervencion, Tipo_Accion"},
     {}},
    {u"P_Intervencion_Actividad_Cups",
     {{u"Cod_Intervencion", u"varchar (5)", false},
      {u"Tipo_Accion", u"varchar (2)", false},
      {u"Cod_Actividad", u"varchar (5)", false},
      {u"Cod_Cups", u"VarChar(8)", false}},
     {u"P_Intervencion_Actividad_Cups_Pk", u"Cod_Intervencion, Tipo_Accion, Cod_Actividad, Cod_Cups"},
     {{u"P_Intervencion_Actividad_Cups_Fk00", u"Cod_Intervencion, Tipo_Accion", u"P_Intervencion",
       u"Cod_Intervencion, Tipo_Accion"},
      {u"P_Intervencion_Actividad_Cups_Fk01", u"Cod_Actividad", u"P_Actividad", u"Cod_Actividad"},
      {u"P_Intervencion_Actividad_Cups_Fk02", u"Cod_Cups", u"Cups", u"Cod_Cups"}}},
    {u"P_Matriz_Ejec",
     {{u"Fecha_Notif", u"datetime", true},
      {u"Cod_Eas", u"varchar (11)", false},
      {u"Cod_Dpto", u"varchar (2)", false},
      {u"Cod_Municipio", u"varchar (5)", false},
      {u"Num_Contrato", u"varchar (15)", false},
      {u"Ano_Informado", u"Short", false},
      {u"Periodo_Informado", u"Short", false},
      {u"Estado", u"varchar (2)", false},
      {u"Cod_Usuario", u"varchar (8)", false},
      {u"Fecha_Sistema", u"DateTime", false}},
     {u"P_Matriz_Ejec_Pk", u"Cod_Eas, Cod_Municipio, Num_Contrato, Ano_Informado, Periodo_Informado"},
     {{u"P_Matriz_Ejec_Fk00", u"Cod_Municipio", u"Municipio", u"Cod_Municipio"},
      {u"P_Matriz_Ejec_Fk01", u"Cod_Eas", u"Administradoras_Salud", u"Cod_Eas"}}},
    {u"P_Matriz_Ejec_Ficha",
     {{u"Cod_Eas", u"varchar (11)", false},
      {u"Cod_Municipio", u"varchar (5)", false},
      {u"Num_Contrato", u"varchar (15)", false},
      {u"Ano_Informado", u"Short", false},
      {u"Periodo_Informado", u"Short", false},
      {u"Cod_Ficha", u"varchar (10)", false},
      {u"Valor_Ficha", u"Int", true}},
     {u"P_Matriz_Ejec_Ficha_Pk", u"Cod_Eas, Cod_Municipio, Num_Contrato, Ano_Informado, Periodo_Informado, Cod_Ficha"},
     {{u"P_Matriz_Ejec_Ficha_Fk00", u"Cod_Eas, Cod_Municipio, Num_Contrato, Ano_Informado, Periodo_Informado",
       u"P_Matriz_Ejec", u"Cod_Eas, Cod_Municipio, Num_Contrato, Ano_Informado, Periodo_Informado"},
      {u"P_Matriz_Ejec_Ficha_Fk01", u"Cod_Ficha", u"P_Indicador", u"Cod_Ficha"}}},
    {u"P_Matriz_Fecha_Lim",
     {{u"Ano_Aplica", u"Short", false},
      {u"Fecha_Lim_Matriz_P", u"datetime", false},
      {u"Fecha_Act_Matriz_P", u"datetime", true},
      {u"Fecha_Lim_Matriz_E_Trim1", u"datetime", true},
      {u"Fecha_Lim_Matriz_E_Trim2", u"datetime", true},
      {u"Fecha_Lim_Matriz_E_Trim3", u"datetime", true},
      {u"Fecha_Lim_Matriz_E_Trim4", u"datetime", true},
      {u"Dias_Tramite", u"Short", true}},
     {u"P_Matriz_Fecha_Lim_Pk", u"Ano_Aplica"},
     {}},
    {u"P_Matriz_Prog",
     {{u"Cod_Matriz", u"Short", false},
      {u"Tipo_Matriz", u"varchar (2)", false},
      {u"Ano_Aplica", u"Short", true},
      {u"Cod_Eas", u"varchar (11)", true},
      {u"Num_Contrato", u"varchar (15)", true},
      {u"Cod_Municipio", u"varchar (5)", true},
      {u"Estado", u"varchar (2)", true},
      {u"Cod_Usuario", u"varchar (8)", false},
      {u"Fecha_Sistema", u"DateTime", false}},
     {u"P_Matriz_Prog_Pk", u"Cod_Matriz, Tipo_Matriz"},
     {{u"P_Matriz_Prog_Fk00", u"Cod_Eas", u"Administradoras_Salud", u"Cod_Eas"},
      {u"P_Matriz_Prog_Fk02", u"Cod_Municipio", u"Municipio", u"Cod_Municipio"}}},
    {u"P_Matriz_Prog_Actividad_Campo",
     {{u"Cod_Matriz", u"Short", false},
      {u"Tipo_Matriz", u"varchar (2)", false},
      {u"Cod_Secuencial_M", u"Short", false},
      {u"Cod_Actividad", u"varchar (5)", false},
      {u"Cod_Secuencial_C", u"Short", false},
      {u"Vlr_Campo", u"Double", true},
      {u"Vlr_Frecuencia", u"Double", true},
      {u"Vlr_Subtotal", u"Double", true}},
     {u"P_Matriz_Prog_Actividad_C_Pk", u"Cod_Matriz, Tipo_Matriz, Cod_Secuencial_M, Cod_Actividad, Cod_Secuencial_C"},
     {}},
    {u"P_Matriz_Prog_Cups",
     {{u"Cod_Matriz", u"Short", false},
      {u"Tipo_Matriz", u"varchar (2)", false},
      {u"Cod_Secuencial_M", u"Short", false},
      {u"Cod_Intervencion", u"varchar (5)", false},
      {u"Tipo_Accion", u"varchar (2)", false},
      {u"Cod_Actividad", u"varchar (5)", false},
      {u"Cod_Cups", u"varchar (8)", false},
      {u"Total_Trim", u"Double", true},
      {u"Total_Ano", u"Double", true}},
     {u"P_Matriz_Prog_Cups_Pk", u"Cod_Matriz, Tipo_Matriz, Cod_Secuencial_M"},
     {{u"P_Matriz_Prog_Cups_Fk00", u"Cod_Matriz, Tipo_Matriz", u"P_Matriz_Prog", u"Cod_Matriz, Tipo_Matriz"},
      {u"P_Matriz_Prog_Cups_Fk01", u"Cod_Intervencion, Tipo_Accion, Cod_Actividad, Cod_Cups",
       u"P_Intervencion_Actividad_Cups", u"Cod_Intervencion, Tipo_Accion, Cod_Actividad, Cod_Cups"}}},
    {u"P_Matriz_Prog_Grupo_Edad",
     {{u"Cod_Matriz", u"Short", false},
      {u"Tipo_Matriz", u"varchar (2)", false},
      {u"Cod_Secuencial_M", u"Short", false},
      {u"Cod_Actividad", u"varchar (5)", false},
      {u"Cod_Secuencial_G", u"Short", false},
      {u"Num_Afiliados", u"Int", true},
      {u"Vlr_Frecuencia", u"Double", true},
      {u"Vlr_Subtotal", u"Double", true}},
     {u"P_Matriz_Prog_Grupo_Edad_Pk", u"Cod_Matriz, Tipo_Matriz, Cod_Secuencial_M, Cod_Actividad, Cod_Secuencial_G"},
     {}},
    {u"P_Notificaciones",
     {{u"Ano_Aplica", u"Short", false},
      {u"Cod_Eas", u"varchar (11)", false},
      {u"Cod_Municipio", u"varchar (5)", false},
      {u"Tipo_Notificacion", u"varchar (3)", false},
      {u"Num_Notificacion", u"Short", false},
      {u"Num_Contrato", u"varchar (15)", false},
      {u"Fecha_Notificacion", u"Datetime", false}},
     {u"P_Notificacion_Pk", u"Ano_Aplica, Cod_Eas, Cod_Municipio, Tipo_Notificacion, Num_Notificacion, Num_Contrato"},
     {{u"P_Notificacion_Fk00", u"Ano_Aplica", u"P_Matriz_Fecha_Lim", u"Ano_Aplica"},
      {u"P_Notificacion_Fk01", u"Cod_Eas", u"Administradoras_Salud", u"Cod_Eas"}}},
    {u"P_Numerador",
     {{u"Cod_Ficha", u"varchar (10)", false},
      {u"Cod_Secuencial_N", u"int", false},
      {u"Tabla_Rips", u"varchar (30)", true},
      {u"Tabla_Rips_Alias", u"varchar (30)", true},
      {u"Nombre_Campo", u"varchar (30)", true},
      {u"Tipo_Campo", u"varchar (1)", true},
      {u"Valor_Campo1", u"varchar (30)", true},
      {u"Valor_Campo2", u"varchar (30)", true},
      {u"Numerador", u"Double", true},
      {u"Nombre_Campo_Vb", u"varchar (30)", true}},
     {u"P_Numerador_Pk", u"Cod_Ficha, Cod_Secuencial_N"},
     {{u"P_Numerador_Fk00", u"Cod_Ficha", u"P_Indicador_Matriz", u"Cod_Ficha"}}},
    {u"P_Numerador_Relacion",
     {{u"Cod_Ficha", u"varchar (10)", false},
      {u"Tabla_Rips", u"varchar (30)", true},
      {u"Cod_Secuencial_Op", u"int", false},
      {u"Operador", u"varchar (1)", true}},
     {u"P_Numerador_Relacion_Pk", u"Cod_Ficha, Cod_Secuencial_Op"},
     {{u"P_Numerador_Relacion_Fk00", u"Cod_Ficha", u"P_Indicador_Matriz", u"Cod_Ficha"}}},
    {u"P_Parametro_Comparacion",
     {{u"Cod_Ficha", u"varchar (10)", false},
      {u"Cod_Tipo_Eas", u"int", false},
      {u"Meta", u"Single", true},
      {u"Porc_Optimo_Min", u"Single", true},
      {u"Porc_Optimo_Max", u"Single", true},
      {u"Porc_Adecuado_Min", u"Single", true},
      {u"Porc_Adecuado_Max", u"Single", true},
      {u"Porc_Deficiente_Min", u"Single", true},
      {u"Porc_Deficiente_Max", u"Single", true},
      {u"Porc_Muy_Deficiente_Min", u"Single", true},
      {u"Porc_Muy_Deficiente_Max", u"Single", true}},
     {u"P_Parametro_Comparacion_Pk", u"Cod_Ficha, Cod_Tipo_Eas"},
     {{u"P_Parametro_Comparacion_Fk00", u"Cod_Tipo_Eas", u"Tipo_Eas", u"Cod_Tipo_Eas"},
      {u"P_Parametro_Comparacion_Fk01", u"Cod_Ficha", u"P_Indicador_Matriz", u"Cod_Ficha"}}},
};

// Turns one of the table's UTF-16 literals into a QString; every field it receives here points to
// a literal.
QString S(const char16_t *texto)
{
    return QString::fromUtf16(texto);
}

// Builds a single CONSTRAINT clause without ADD, so the caller can join several clauses after one
// ADD. For example, P_Archivo_Fk_00 gives "CONSTRAINT P_Archivo_Fk_00 FOREIGN KEY (Tipo_Eas)
// REFERENCES Tipo_Eas (Cod_Tipo_Eas)".
QString DefineForanea(const LlaveForanea &llave)
{
    return QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
        .arg(S(llave.nombre), S(llave.columnas), S(llave.referida), S(llave.columnasReferidas));
}

} // namespace

// Builds the statements fresh from the static tables on each call. It produces 24 CREATE TABLE
// statements and 24 primary-key statements, each list in table order, and 17 foreign-key
// statements in the order of the tables that have them.
SentenciasEsquema SentenciasEsquemaParametros()
{
    SentenciasEsquema esquema;
    for (const TablaParametros &tabla : kTablas) {
        QStringList columnas;
        // Each column becomes "name type NULL" or "name type NOT NULL". For example, P_Actividad
        // gives "CREATE TABLE P_Actividad (Cod_Actividad varchar (5) NOT NULL, Descripcion
        // VarChar(100) NOT NULL)".
        for (const Columna &columna : tabla.columnas)
            columnas << S(columna.nombre) + u' ' + S(columna.tipo)
                            + (columna.nula ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
        esquema.tablas << QStringLiteral("CREATE TABLE %1 (%2)").arg(S(tabla.nombre), columnas.join(u", "));
        // Primary keys are added as separate ALTER statements rather than inside CREATE TABLE. For
        // example: "ALTER TABLE P_Actividad ADD CONSTRAINT P_Actividad_Pk PRIMARY KEY
        // (Cod_Actividad)".
        esquema.llavesPrimarias << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
                                       .arg(S(tabla.nombre), S(tabla.primaria.nombre), S(tabla.primaria.columnas));
        // Skipping these tables avoids a statement that would end in a bare "ADD " with no clause
        // after it.
        if (tabla.foraneas.size() == 0)
            continue;
        QStringList foraneas;
        for (const LlaveForanea &llave : tabla.foraneas)
            foraneas << DefineForanea(llave);
        // All of a table's foreign keys go into one statement. P_Denominador, for example, gives
        // "ALTER TABLE P_Denominador ADD CONSTRAINT P_Denominador_Fk00 FOREIGN KEY (...)
        // REFERENCES P_Indicador_Matriz (...), CONSTRAINT P_Denominador_Fk01 ...".
        esquema.llavesForaneas << QStringLiteral("ALTER TABLE %1 ADD %2").arg(S(tabla.nombre), foraneas.join(u", "));
    }
    return esquema;
}

// Runs the three phases in a fixed order. A failure in one phase returns false before the next
// phase starts, so when table creation fails no keys are attempted at all.
bool CreaEsquemaParametros(Contexto &ctx)
{
    const SentenciasEsquema esquema = SentenciasEsquemaParametros();
    // Every table has to exist before any key is added, because the primary-key and foreign-key
    // statements name tables from the whole list.
    if (!Sentencias(ctx, esquema.tablas))
        return false;
    // Reached only after every table statement succeeded, and again at 682 only after every
    // primary key succeeded.
    PuntoDeControl(ctx, 77);
    if (!Sentencias(ctx, esquema.llavesPrimarias))
        return false;
    PuntoDeControl(ctx, 89);
    // Runs last because each foreign key needs its referred table's primary key, which the
    // previous phase added. The result of this phase becomes the function's result.
    return Sentencias(ctx, esquema.llavesForaneas);
}

} // namespace kelvora
