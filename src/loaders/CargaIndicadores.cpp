/*
 * Defines the indicator parameter members for the statement loader, each reading an "@"-separated
 * file in insert-if-missing style. `Campos` builds the record, with field names doubling as
 * markers. `Formas` tells which unquoted markers become NULL when blank, as text, number or
 * day/month/year date. `InsertaSiFalta` sets the style on a member built with designated
 * initializers. Each member pairs a lookup on its key columns with a positional `INSERT ...
 * VALUES`, so the field and value order must follow the table's columns.
 */
#include "loaders/CargaIndicadores.h"

#include "loaders/maquinaria/CargaSentencias.h"

namespace kelvora {

namespace {

// A member's file: "@"-separated fields named as their columns, upper-cased
// unless `mayusculas` is false.
Registro Campos(const QStringList &nombres, bool mayusculas = true)
{
    // kNumerador and kRelacionNumerador pass false, so their text keeps the file's case.
    Registro registro{.separador = QStringLiteral("@"), .mayusculas = mayusculas};
    // The field order is the file's column order, and each name is the marker the statements use.
    for (const QString &nombre : nombres)
        registro.campos << Campo{nombre};
    return registro;
}

// The bare markers of each member stand for a term that is NULL when its
// field is blank: text, number or day/month/year date.
QHash<QString, Forma> Formas(const QStringList &textos, const QStringList &numeros = {},
                             const QStringList &fechas = {})
{
    // A name in more than one list takes its last form, since insert replaces: dates win over
    // numbers, and numbers over text.
    QHash<QString, Forma> formas;
    for (const QString &c : textos)
        formas.insert(c, Forma::TextoONulo);
    for (const QString &c : numeros)
        formas.insert(c, Forma::NumeroONulo);
    for (const QString &c : fechas)
        formas.insert(c, Forma::FechaONulo);
    return formas;
}

// Takes the member by value, so each constant gets its own copy with only the style changed.
MiembroSentencias InsertaSiFalta(MiembroSentencias miembro)
{
    miembro.estilo = Estilo::InsertaSiFalta;
    return miembro;
}

} // namespace

// Only Indicador_Depende is unquoted; a blank one is written as NULL. The other fields sit inside
// quotes, so a blank one is written as ''.
const MiembroSentencias kIndicadores = InsertaSiFalta(
    {.archivo = QStringLiteral("P_Indicador.txt"),
     .registro = Campos({QStringLiteral("Cod_Ficha"), QStringLiteral("Nombre"), QStringLiteral("Tipo_Indicador"),
                         QStringLiteral("Indicador_Depende")}),
     .constante = 32,
     .prueba = QStringLiteral("SELECT * FROM P_Indicador WHERE Cod_Ficha = '{Cod_Ficha}'"),
     .inserta = QStringLiteral("INSERT INTO P_Indicador VALUES ('{Cod_Ficha}', '{Nombre}', "
                               "'{Tipo_Indicador}', {Indicador_Depende})"),
     .formas = Formas({QStringLiteral("Indicador_Depende")})});

// The two dates are quoted inside `convert(datetime, ..., 103)`, so they get no date form and a
// blank one reaches the conversion as ''.
const MiembroSentencias kMatrizIndicadores = InsertaSiFalta(
    {.archivo = QStringLiteral("P_Indicador_Matriz.txt"),
     .registro = Campos({QStringLiteral("Cod_Ficha"), QStringLiteral("Utilidad"),
                         QStringLiteral("Definicion_Operacional"), QStringLiteral("Const_Ponderacion"),
                         QStringLiteral("Periodicidad"), QStringLiteral("Responsable"),
                         QStringLiteral("Fecha_Revision"), QStringLiteral("Cod_Usuario"),
                         QStringLiteral("Fecha_Sistema")}),
     .constante = 30,
     .prueba = QStringLiteral("SELECT * FROM P_Indicador_Matriz WHERE Cod_Ficha = '{Cod_Ficha}'"),
     .inserta = QStringLiteral(
         "INSERT INTO P_Indicador_Matriz VALUES ('{Cod_Ficha}', {Utilidad}, '{Definicion_Operacional}', "
         "{Const_Ponderacion}, '{Periodicidad}','{Responsable}', convert(datetime, '{Fecha_Revision}', 103), "
         "'{Cod_Usuario}', Convert(datetime, '{Fecha_Sistema}', 103))"),
     .formas = Formas({QStringLiteral("Utilidad"), QStringLiteral("Const_Ponderacion")})});

// Ano_Aplica is the key and appears unquoted in both statements without a form. The six dates
// become NULL when blank.
const MiembroSentencias kFechasLimite = [] {
    // One list feeds both the record and the forms, so the date fields and their forms cannot
    // drift apart.
    const QStringList fechas = {QStringLiteral("Fecha_Lim_Matriz_P"),       QStringLiteral("Fecha_Act_Matriz_P"),
                                QStringLiteral("Fecha_Lim_Matriz_E_Trim1"), QStringLiteral("Fecha_Lim_Matriz_E_Trim2"),
                                QStringLiteral("Fecha_Lim_Matriz_E_Trim3"), QStringLiteral("Fecha_Lim_Matriz_E_Trim4")};
    // Eight fields: the year, the six dates, then Dias_Tramite, in the same order as the eight
    // VALUES.
    return InsertaSiFalta(
        {.archivo = QStringLiteral("P_Matriz_Fecha_Lim.txt"),
         .registro = Campos(QStringList{QStringLiteral("Ano_Aplica")} + fechas
                            + QStringList{QStringLiteral("Dias_Tramite")}),
         .constante = 30,
         .prueba = QStringLiteral("SELECT * FROM P_Matriz_Fecha_Lim WHERE Ano_Aplica = {Ano_Aplica}"),
         .inserta = QStringLiteral(
             "INSERT INTO P_Matriz_Fecha_Lim VALUES ({Ano_Aplica}, {Fecha_Lim_Matriz_P}, "
             "{Fecha_Act_Matriz_P}, {Fecha_Lim_Matriz_E_Trim1}, {Fecha_Lim_Matriz_E_Trim2}, "
             "{Fecha_Lim_Matriz_E_Trim3}, {Fecha_Lim_Matriz_E_Trim4}, {Dias_Tramite})"),
         .formas = Formas({}, {QStringLiteral("Dias_Tramite")}, fechas)});
}();

// The key is Cod_Ficha with the numeric Cod_Tipo_Eas. The nine percentages and Cod_Tipo_Eas become
// NULL when blank.
const MiembroSentencias kParametrosComparacion = [] {
    // The list order follows the table: the goal, then a minimum and maximum for each of four
    // grades.
    const QStringList porcentajes = {
        QStringLiteral("Meta"),              QStringLiteral("Porc_Optimo_Min"),         QStringLiteral("Porc_Optimo_Max"),
        QStringLiteral("Porc_Adecuado_Min"), QStringLiteral("Porc_Adecuado_Max"),       QStringLiteral("Porc_Deficiente_Min"),
        QStringLiteral("Porc_Deficiente_Max"), QStringLiteral("Porc_Muy_Deficiente_Min"),
        QStringLiteral("Porc_Muy_Deficiente_Max")};
    // Eleven fields for eleven VALUES; Cod_Ficha is the only quoted one.
    return InsertaSiFalta(
        {.archivo = QStringLiteral("P_Parametro_Comparacion.txt"),
         .registro = Campos(QStringList{QStringLiteral("Cod_Ficha"), QStringLiteral("Cod_Tipo_Eas")}
                            + porcentajes),
         .constante = 62,
         .prueba = QStringLiteral("SELECT * FROM P_Parametro_Comparacion WHERE Cod_Ficha = '{Cod_Ficha}' "
                                  "And Cod_Tipo_Eas ={Cod_Tipo_Eas}"),
         .inserta = QStringLiteral(
             "INSERT INTO P_Parametro_Comparacion VALUES ('{Cod_Ficha}', {Cod_Tipo_Eas}, {Meta}, "
             "{Porc_Optimo_Min}, {Porc_Optimo_Max},{Porc_Adecuado_Min}, {Porc_Adecuado_Max}, "
             "{Porc_Deficiente_Min}, {Porc_Deficiente_Max}, {Porc_Muy_Deficiente_Min},  "
             "{Porc_Muy_Deficiente_Max})"),
         .formas = Formas({}, QStringList{QStringLiteral("Cod_Tipo_Eas")} + porcentajes)});
}();

// The administrator type is a number in the lookup and a text in the
// insert; a blank file type matches no stored row.
const MiembroSentencias kDefinicionArchivo = InsertaSiFalta(
    {.archivo = QStringLiteral("P_Archivo.txt"),
     .registro = Campos({QStringLiteral("Tipo_Eas"), QStringLiteral("Num_Campo"), QStringLiteral("Tipo_Archivo"),
                         QStringLiteral("Campo"), QStringLiteral("Longitud")}),
     .constante = 143,
     .prueba = QStringLiteral("SELECT * FROM P_Archivo WHERE Tipo_Eas = {Tipo_Eas} And "
                              "Num_Campo = {Num_Campo} And Tipo_Archivo = {Tipo_Archivo}"),
     .inserta = QStringLiteral("INSERT INTO P_Archivo VALUES ('{Tipo_Eas}', {Num_Campo}, "
                               "{Tipo_Archivo}, {Campo}, {Longitud})"),
     .formas = Formas({QStringLiteral("Tipo_Archivo"), QStringLiteral("Campo")}, {QStringLiteral("Longitud")})});

// The key is Cod_Ficha with the unquoted sequence Cod_Secuencial_D. The four activity codes are
// text that becomes NULL when blank.
const MiembroSentencias kDenominador = [] {
    const QStringList actividad = {QStringLiteral("Cod_Intervencion"), QStringLiteral("Tipo_Accion"),
                                   QStringLiteral("Cod_Actividad"), QStringLiteral("Cod_Cups")};
    // Six fields in the order the six VALUES expect.
    return InsertaSiFalta(
        {.archivo = QStringLiteral("P_Denominador.txt"),
         .registro = Campos(QStringList{QStringLiteral("Cod_Ficha"), QStringLiteral("Cod_Secuencial_D")}
                            + actividad),
         .constante = 32,
         .prueba = QStringLiteral("SELECT * FROM P_Denominador WHERE Cod_Ficha = '{Cod_Ficha}' And "
                                  "Cod_Secuencial_D = {Cod_Secuencial_D}"),
         .inserta = QStringLiteral("INSERT INTO P_Denominador VALUES ('{Cod_Ficha}', {Cod_Secuencial_D}, "
                                   "{Cod_Intervencion}, {Tipo_Accion}, {Cod_Actividad},{Cod_Cups})"),
         .formas = Formas(actividad)});
}();

// Ten fields in case as written. Numerador is a number and all the other non-key fields are text,
// each NULL when blank.
const MiembroSentencias kNumerador = [] {
    const QStringList textos = {QStringLiteral("Tabla_Rips"),   QStringLiteral("Tabla_Rips_Alias"),
                                QStringLiteral("Nombre_Campo"), QStringLiteral("Tipo_Campo"),
                                QStringLiteral("Valor_Campo1"), QStringLiteral("Valor_Campo2")};
    // The text fields sit between the key and Numerador, matching the INSERT's column order.
    return InsertaSiFalta(
        {.archivo = QStringLiteral("P_Numerador.txt"),
         .registro = Campos(QStringList{QStringLiteral("Cod_Ficha"), QStringLiteral("Cod_Secuencial_N")} + textos
                                + QStringList{QStringLiteral("Numerador"), QStringLiteral("Nombre_Campo_Vb")},
                            false),
         .constante = 321,
         .prueba = QStringLiteral("SELECT * FROM P_Numerador WHERE Cod_Ficha = '{Cod_Ficha}' And "
                                  "Cod_Secuencial_N = {Cod_Secuencial_N}"),
         .inserta = QStringLiteral(
             "INSERT INTO P_Numerador VALUES ('{Cod_Ficha}', {Cod_Secuencial_N}, {Tabla_Rips}, "
             "{Tabla_Rips_Alias}, {Nombre_Campo},{Tipo_Campo}, {Valor_Campo1}, {Valor_Campo2}, "
             "{Numerador},{Nombre_Campo_Vb})"),
         .formas = Formas(textos + QStringList{QStringLiteral("Nombre_Campo_Vb")},
                          {QStringLiteral("Numerador")})});
}();

// The lookup uses Cod_Ficha and Cod_Secuencial_Op but not Tabla_Rips, so two lines that differ
// only in Tabla_Rips insert only the first.
const MiembroSentencias kRelacionNumerador = InsertaSiFalta(
    {.archivo = QStringLiteral("P_Numerador_Relacion.txt"),
     .registro = Campos({QStringLiteral("Cod_Ficha"), QStringLiteral("Tabla_Rips"),
                         QStringLiteral("Cod_Secuencial_Op"), QStringLiteral("Operador")},
                        false),
     .constante = 9,
     .prueba = QStringLiteral("SELECT * FROM P_Numerador_Relacion WHERE Cod_Ficha = "
                              "'{Cod_Ficha}' And Cod_Secuencial_Op = {Cod_Secuencial_Op}"),
     .inserta = QStringLiteral("INSERT INTO P_Numerador_Relacion VALUES ('{Cod_Ficha}', "
                               "{Tabla_Rips}, {Cod_Secuencial_Op}, {Operador})"),
     .formas = Formas({QStringLiteral("Tabla_Rips"), QStringLiteral("Operador")},
                      {QStringLiteral("Cod_Secuencial_Op")})});

} // namespace kelvora
