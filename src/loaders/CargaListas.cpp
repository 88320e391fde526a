#include "loaders/CargaListas.h"

#include "comun/Caracteres.h"
#include "comun/Contexto.h"
#include "loaders/maquinaria/CargaSentencias.h"
#include "loaders/maquinaria/Formatos.h"

namespace kelvora {

// The members: file, fields in file order (split at ","), progress constant
// (the lines of the file as shipped), style and statements. Every member
// fills the bar at the end of its file. The inserts without a column list
// rely on the file's fields being in the table's column order.

const MiembroSentencias kTiposRecurso{
    .archivo = u"TipoRecurso.txt"_qs,
    .registro = {.campos = {{u"Codigo"_qs}, {u"Campo2"_qs}, {u"Campo3"_qs}, {u"Campo4"_qs}, {u"Campo5"_qs},
                            {u"Campo6"_qs}, {u"Campo7"_qs}, {u"Campo8"_qs}, {u"Campo9"_qs}}},
    .constante = 42,
    .estilo = Estilo::InsertaSiFalta,
    .prueba = u"SELECT * FROM Tipo_Recurso WHERE COD_Tipo_RECURSO = {Codigo}"_qs,
    .inserta = u"INSERT INTO Tipo_RECURSO VALUES ({Codigo}, '{Campo2}', '{Campo3}','{Campo4}','{Campo5}','{Campo6}',"
               u"'{Campo7}','{Campo8}','{Campo9}')"_qs,
    .tabla = u"Tipo_Recurso"_qs,
    .campoClave = u"Codigo"_qs};

// Both texts with the capitalisation of a proper name, not in capitals.
const MiembroSentencias kCategorias{
    .archivo = u"Categoria.txt"_qs,
    .registro = {.campos = {{u"Codigo"_qs}, {u"Texto2"_qs}, {u"Texto3"_qs}}, .mayusculas = false},
    .constante = 7,
    .estilo = Estilo::SoloInserta,
    .inserta = u"INSERT INTO CATEGORIA VALUES ({Codigo},'{Texto2}', '{Texto3}')"_qs,
    .adapta = false,
    .ajusta =
        [](Valores &valores) {
            for (const QString &nombre : {u"Texto2"_qs, u"Texto3"_qs})
                valores[nombre] = FormateaNombre(valores[nombre]);
        },
    .tabla = u"CATEGORIA"_qs,
    .campoClave = u"Codigo"_qs};

// A profile's access to a process: the key is the pair.
const MiembroSentencias kPerfilesAcceso{
    .archivo = u"PerfilAcceso.txt"_qs,
    .registro = {.campos = {{u"Campo1"_qs}, {u"Campo2"_qs}, {u"Campo3"_qs}}},
    .constante = 156,
    .estilo = Estilo::SoloInserta,
    .inserta = u"INSERT INTO Perfil_ACCESO VALUES ({Campo1},{Campo2},{Campo3})"_qs,
    .ajusta = [](Valores &valores) { valores[u"Clave"_qs] = valores[u"Campo1"_qs] + u", "_qs + valores[u"Campo2"_qs]; },
    .tabla = u"Perfil_ACCESO"_qs,
    .campoClave = u"Clave"_qs};

const MiembroSentencias kProcesos{
    .archivo = u"Procesos.txt"_qs,
    .registro = {.campos = {{u"Codigo"_qs}, {u"Texto2"_qs}, {u"Texto3"_qs}}, .mayusculas = false},
    .constante = 42,
    .estilo = Estilo::SoloInserta,
    .inserta = u"INSERT INTO PROCESOS VALUES({Codigo},'{Texto2}','{Texto3}')"_qs,
    .tabla = u"PROCESOS"_qs,
    .campoClave = u"Codigo"_qs};

const MiembroSentencias kTiposDocumento{
    .archivo = u"TipoDocumento.txt"_qs,
    .registro = {.campos = {{u"Codigo"_qs}, {u"Nombre"_qs}}},
    .constante = 9,
    .estilo = Estilo::Reemplaza,
    .inserta = u"INSERT INTO Tipo_DOCUMENTO VALUES ('{Codigo}', '{Nombre}')"_qs,
    .vacia = u"DELETE FROM Tipo_DOCUMENTO"_qs,
    .tabla = u"Tipo_DOCUMENTO"_qs,
    .campoClave = u"Codigo"_qs};

// A type already present takes the name cut to 30 characters; a new one the
// whole name.
const MiembroSentencias kTiposEas{
    .archivo = u"TipoEas.txt"_qs,
    .registro = {.campos = {{u"Codigo"_qs}, {u"Nombre"_qs}}},
    .constante = 12,
    .estilo = Estilo::InsertaOActualiza,
    .prueba = u"SELECT * FROM Tipo_EAS WHERE COD_Tipo_EAS = {Codigo}"_qs,
    .inserta = u"INSERT INTO Tipo_EAS VALUES ('{Codigo}', '{Nombre}')"_qs,
    .actualiza = u"UPDATE Tipo_EAS SET Tipo_EAS = '{Nombre30}' WHERE COD_Tipo_EAS = {Codigo}"_qs,
    .ajusta = [](Valores &valores) { valores[u"Nombre30"_qs] = PrimerosCaracteres(valores.value(u"Nombre"_qs), 30); },
    .tabla = u"Tipo_EAS"_qs,
    .campoClave = u"Codigo"_qs};

// The person in charge and the address start empty and are never
// overwritten. An error the user chooses to see does not end the program.
const MiembroSentencias kAdministradoras{
    .archivo = u"Eas.txt"_qs,
    .registro = {.campos = {{u"Codigo"_qs}, {u"Nombre"_qs, 40}, {u"Nit"_qs}, {u"Tipo"_qs}}},
    .constante = 484,
    .estilo = Estilo::InsertaOActualiza,
    .prueba = u"SELECT * FROM ADMINISTRADORAS_SALUD WHERE COD_EAS = '{Codigo}'"_qs,
    .inserta = u"INSERT INTO ADMINISTRADORAS_SALUD (COD_EAS, NOMBRE_EAS, NIT_EAS, TIPO_EAS, Encargado_Eas, Direccion) "
               u"VALUES('{Codigo}', '{Nombre}','{Nit}', {Tipo},'','')"_qs,
    .actualiza = u"UPDATE ADMINISTRADORAS_SALUD SET NOMBRE_EAS = '{Nombre}', NIT_EAS = '{Nit}', Tipo_Eas = {Tipo} "
                 u"WHERE COD_EAS = '{Codigo}'"_qs,
    .preparacion = {u"Alter table Administradoras_Salud add Encargado_EAS  varchar(60) NULL"_qs,
                    u"Alter table Administradoras_Salud add Direccion  varchar(60) NULL"_qs},
    .politica = PoliticaCarga::Avisa,
    .tabla = u"ADMINISTRADORAS_SALUD"_qs,
    .campoClave = u"Codigo"_qs};

const MiembroSentencias kGruposDxRips{
    .archivo = u"TiposGruposDxRips.txt"_qs,
    .registro = {.campos = {{u"Campo1"_qs}, {u"Campo2"_qs}, {u"Campo3"_qs}}},
    .constante = 13,
    .estilo = Estilo::Reemplaza,
    .inserta = u"INSERT INTO Tipo_GRUPODXRIPS VALUES ('{Campo1}', '{Campo2}', '{Campo3}')"_qs,
    .vacia = u"DELETE FROM Tipo_GRUPODXRIPS"_qs,
    .adapta = false,
    .tabla = u"Tipo_GRUPODXRIPS"_qs,
    .campoClave = u"Campo1"_qs};

const MiembroSentencias kTiposDxRips{
    .archivo = u"TiposDxRips.txt"_qs,
    .registro = {.campos = {{u"Codigo"_qs}, {u"Nombre"_qs}}},
    .constante = 230,
    .estilo = Estilo::Reemplaza,
    .inserta = u"INSERT INTO Tipo_DXRIPS VALUES ('{Codigo}', '{Nombre}')"_qs,
    .vacia = u"DELETE FROM Tipo_DXRIPS"_qs,
    .adapta = false,
    .tabla = u"Tipo_DXRIPS"_qs,
    .campoClave = u"Codigo"_qs};

void CargaTiposRecurso(Contexto &ctx)
{
    Cargador cargador(ctx, kTiposRecurso.politica);
    // Every type below 99 is marked 'N' first; a type the file brings anew
    // carries the mark of its line.
    if (!cargador.paso(
            [&] { ctx.cnnBD->ejecuta(u"Update Tipo_Recurso Set Marca = 'N' Where Cod_Tipo_Recurso < 99"_qs); }))
        return;
    cargador.fijaProgreso(kTiposRecurso.constante);
    CargaSentencias(ctx, cargador, kTiposRecurso);
}

} // namespace kelvora
