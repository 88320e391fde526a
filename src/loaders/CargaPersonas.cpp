#include "loaders/CargaPersonas.h"

#include "comun/Contexto.h"
#include "loaders/maquinaria/ArchivoDatos.h"
#include "loaders/maquinaria/CargaConjuntos.h"
#include "loaders/maquinaria/Formatos.h"

#include <QDateTime>

namespace kelvora {

namespace {

// ------------------------------------------------------------ users

// What a column of Usuario receives from its field.
enum class DeCampo {
    Texto,     // the field as it is
    Numero,    // its leading numeric value
    Verdadero, // true when it says "verdadero", in any case
    Ciudad,    // not the field: the installation's municipality code
};

struct ColumnaUsuario {
    const char16_t *columna;
    DeCampo valor;
};

// The columns in the order of the fields of a line.
const ColumnaUsuario kColumnasUsuario[] = {
    {u"Cod_Usuario", DeCampo::Texto},
    {u"Nombre_Usuario", DeCampo::Texto},
    {u"CC_Usuario", DeCampo::Numero},
    {u"Sexo_Usuario", DeCampo::Verdadero},
    {u"Nacimiento_Usuario", DeCampo::Texto},
    {u"Dir_Residencia_Usuario", DeCampo::Texto},
    {u"Tel_Residencia_Usuario", DeCampo::Texto},
    {u"Dir_Laboral_Usuario", DeCampo::Texto},
    {u"Tel_Laboral_Usuario", DeCampo::Texto},
    {u"Num_Radio_Usuario", DeCampo::Texto},
    {u"Tel_Otro_Usuario", DeCampo::Texto},
    {u"Contratacion_Usuario", DeCampo::Texto},
    {u"Cod_Mun_Contratacion_Usuario", DeCampo::Ciudad},
    {u"Institucion_Usuario", DeCampo::Ciudad},
    {u"Cargo_Usuario", DeCampo::Texto},
    {u"N_Academico_Usuario", DeCampo::Texto},
    {u"Estado_Usuario", DeCampo::Verdadero},
    {u"Categoria_Usuario", DeCampo::Texto},
    {u"MATRICULA", DeCampo::Texto},
    {u"Especialidad", DeCampo::Texto},
    {u"Passw_Usuario", DeCampo::Texto},
};

// The value under which CargaUsuarios hands the municipality to each line.
const QString kCiudad = QStringLiteral("CodCiudad");

QVariant ValorUsuario(const QString &ciudad, DeCampo como, const QString &campo)
{
    switch (como) {
    case DeCampo::Numero:
        return Val(campo);
    case DeCampo::Verdadero:
        return campo.compare(u"verdadero", Qt::CaseInsensitive) == 0;
    case DeCampo::Ciudad:
        return ciudad;
    case DeCampo::Texto:
        break;
    }
    return campo;
}

// ------------------------------------------------------------ population

// A count as the statements take it: the leading numeric value, in its
// shortest text form.
QString Cuenta(const QString &campo)
{
    return QString::number(Val(campo), 'g', 15);
}

// ------------------------------------------------------------ health professionals

// The fields of a new registration number, each into its column.
const QList<Destino> kProfesional = {{QStringLiteral("Matricula"), QStringLiteral("MATRICULA")},
                                     {QStringLiteral("Nombres"), QStringLiteral("Nombres")}};

} // namespace

// Every user is placed in the municipality that CargaUsuarios adds to the
// values of each line.
const MiembroConjuntos kUsuarios = [] {
    Registro registro{.mayusculas = false};
    QList<Destino> destinos;
    for (const ColumnaUsuario &c : kColumnasUsuario) {
        const QString columna = QString::fromUtf16(c.columna);
        registro.campos << Campo{columna};
        // The fields written as they are, each into the column of its name.
        if (c.valor == DeCampo::Texto)
            destinos << Destino{columna, columna};
    }
    return MiembroConjuntos{
        .archivo = QStringLiteral("Usuario.txt"),
        .registro = registro,
        .constante = 3,
        .fuente = QStringLiteral("Usuario Where Cod_usuario='{Cod_Usuario}'"),
        // An existing user is overwritten whole, password included.
        .asigna =
            [](const FijaCampo &fija, const Valores &valores, bool) {
                for (const ColumnaUsuario &c : kColumnasUsuario) {
                    const QString columna = QString::fromUtf16(c.columna);
                    fija(columna, ValorUsuario(valores.value(kCiudad), c.valor, valores.value(columna)));
                }
            },
        .destinos = destinos,
        .politica = PoliticaCarga::Sale};
}();

const MiembroConjuntos kProfesionalesSalud{
    .archivo = QStringLiteral("ProfesionalSalud.txt"),
    .registro = {.separador = QStringLiteral("@"),
                 .campos = {{QStringLiteral("Matricula")}, {QStringLiteral("Nombres"), 50}},
                 .restoDeLinea = true,
                 .mayusculas = false},
    .divisor = 10,
    .fuente = QStringLiteral("Profesional_Salud Where Matricula = {Matricula}"),
    // A number already loaded from the file keeps its first name.
    .asigna =
        [](const FijaCampo &fija, const Valores &valores, bool nueva) {
            if (!nueva)
                return;
            for (const Destino &destino : kProfesional)
                fija(destino.columna, valores.value(destino.campo));
            fija(QStringLiteral("Fecha_Sistema"), QDateTime::currentDateTime());
        },
    .destinos = kProfesional,
    // Once the file has been read, the register is emptied and its key
    // made numeric on the empty table, as the original did: on a
    // register whose old numbers are not all numeric the change of type
    // only succeeds on an empty table, and the SQLite table rebuild
    // cannot run inside a transaction of the load.
    .alAbrir = {QStringLiteral("Delete from Profesional_Salud"),
                QStringLiteral("ALTER TABLE PROFESIONAL_SALUD DROP CONSTRAINT PROFESIONAL_SALUD_PK"),
                QStringLiteral("Alter table Profesional_Salud alter Column MATRICULA numeric(15, 0) Not Null"),
                QStringLiteral("ALTER TABLE dbo.PROFESIONAL_SALUD ADD CONSTRAINT PROFESIONAL_SALUD_PK "
                               "PRIMARY KEY CLUSTERED (MATRICULA) ")},
    .politica = PoliticaCarga::Continua,
    .integridad =
        [](Contexto &c, const Error &e) {
            const QString texto = QStringLiteral("La carga de profesionales en salud se detuvo: la tabla "
                                                 "Profesional_Salud no aceptó un registro de "
                                                 "\"ProfesionalSalud.txt\" (%1). Quedaron cargados los "
                                                 "registros anteriores a ese; corrija el archivo y ejecute "
                                                 "de nuevo la tarea.")
                                      .arg(e.descripcion());
            c.utilidades().CuentaError(e.numero(), texto);
            c.pantalla.mensaje(texto, kTituloAplicacion, Icono::Informacion, Botones::Aceptar);
        }};

const MiembroSentencias kPoblacionDane{
    .archivo = QStringLiteral("PoblacionDane.txt"),
    .registro = {.separador = QStringLiteral(";"),
                 .campos = {{QStringLiteral("Ano")},
                            {QStringLiteral("Departamento")},
                            {QStringLiteral("Municipio")},
                            {QStringLiteral("Edad")},
                            {QStringLiteral("Hombre_Urbana")},
                            {QStringLiteral("Hombre_Rural")},
                            {QStringLiteral("Mujer_Urbana")},
                            {QStringLiteral("Mujer_Rural")}},
                 .restoDeLinea = true,
                 .mayusculas = false},
    .estilo = Estilo::InsertaYActualiza,
    .divisor = 25, // about 25 bytes a record
    .prueba = QStringLiteral("Select * From PoblacionDane Where Cod_Municipio = '{Cod_Municipio}' And "
                             "Ano = '{Ano}' And "
                             "Edad = {Edad}"),
    .inserta = QStringLiteral(
        "Insert Into PoblacionDane (Cod_Municipio, Ano, Edad) Values ('{Cod_Municipio}','{Ano}',{Edad})"),
    .actualiza = QStringLiteral("Update PoblacionDane Set Hombre_Urbana = {Hombre_Urbana} , Hombre_Rural = "
                                "{Hombre_Rural} , Mujer_Urbana = {Mujer_Urbana} , Mujer_Rural = {Mujer_Rural}"
                                " Where Cod_Municipio = '{Cod_Municipio}' And "
                                "Ano = '{Ano}' And "
                                "Edad = {Edad}"),
    .politica = PoliticaCarga::Continua,
    .ajusta =
        [](Valores &v) {
            v[QStringLiteral("Cod_Municipio")] = FormatoNumero(v.value(QStringLiteral("Departamento")), QStringLiteral("00"))
                                                 + FormatoNumero(v.value(QStringLiteral("Municipio")), QStringLiteral("000"));
            for (const QString &cuenta : {QStringLiteral("Hombre_Urbana"), QStringLiteral("Hombre_Rural"),
                                          QStringLiteral("Mujer_Rural")})
                v[cuenta] = Cuenta(v.value(cuenta));
            const QString urbanas = QStringLiteral("Mujer_Urbana");
            v[urbanas] = Cuenta(FormatoNumero(v.value(urbanas), QStringLiteral("00")));
        }};

void CargaUsuarios(Contexto &ctx)
{
    MiembroConjuntos miembro = kUsuarios;
    miembro.ajusta = [ciudad = ctx.strCodCiudad](Valores &valores) { valores.insert(kCiudad, ciudad); };
    CargaConjuntos(ctx, miembro);
}

} // namespace kelvora
