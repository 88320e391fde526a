#include "inicio/Ingreso.h"

#include "inicio/ConectaBaseDatos.h"
#include "comun/Contexto.h"
#include "comun/FinPrograma.h"

#include <functional>
#include <optional>

namespace kelvora {

namespace {

const QString kSeguridad = QStringLiteral("Seguridad Tervion");
const QString kDeteccion = QStringLiteral("Detección de Errores de Tervion");
constexpr int kIntentosPermitidos = 3;

void SueltaConexion(Contexto &ctx)
{
    ctx.cnnBD = std::make_unique<Conexion>();
}

void CierraYSuelta(Contexto &ctx)
{
    ctx.cnnBD->cierra();
    SueltaConexion(ctx);
}

// A counted refusal: answered only after a pause, so that passwords cannot
// be tried at speed.
void CuentaFallo(Contexto &ctx)
{
    ++ctx.intIntentos;
    ctx.pantalla.esperaTrasFallo();
    ctx.pantalla.fijaPuntero(Puntero::Normal);
}

// The message of a counted refusal; the third one ends the program.
void Falla(Contexto &ctx, const QString &texto, const QString &titulo)
{
    if (ctx.intIntentos < kIntentosPermitidos) {
        ctx.pantalla.mensaje(texto, titulo, Icono::Critico, Botones::Aceptar);
        return;
    }
    ctx.pantalla.mensaje(QStringLiteral("Demasiados Intentos Fallidos de Acceso.  Aplicación Finalizada"),
                         kSeguridad, Icono::Critico, Botones::Aceptar);
    throw FinPrograma(FinPrograma::kAccesoRechazado);
}

// A column that must hold a value; a NULL fails as it did in the original.
QVariant NoNulo(const Resultado &fila, const QString &columna)
{
    QVariant valor = fila.campo(columna);
    if (valor.isNull())
        throw Error(94, QStringLiteral("Uso no válido de Null en %1").arg(columna));
    return valor;
}

using PasoIngreso = std::function<std::optional<ResultadoIngreso>()>;

// Runs one step of the attempt under the login's error table. Returns the
// attempt's result when it ends here, nothing to go on with the next step.
std::optional<ResultadoIngreso> Intenta(Contexto &ctx, const PasoIngreso &paso)
{
    try {
        return paso();
    } catch (const Error &e) {
        switch (e.numero()) {
        case numero::BaseAccessNoEncontrada:
            ctx.pantalla.mensaje(QStringLiteral("Base de datos Access No Encontrada"), kDeteccion,
                                 Icono::Critico, Botones::Aceptar);
            throw FinPrograma(FinPrograma::kAccesoRechazado);
        // The database is unavailable: no answer, locked by another user, or failed.
        case numero::NoEspecificado:
        case numero::TiempoAgotado:
        case numero::FallaDeLaBase:
            ctx.pantalla.mensaje(QStringLiteral("Base de datos No Se encuentra Disponible. Esta Bloqeuaada para "
                                                "Acceso Exclusivo por Otro Usuario. Intente Mas Tarde."),
                                 kDeteccion, Icono::Critico, Botones::Aceptar);
            throw FinPrograma(FinPrograma::kAccesoRechazado);
        case numero::ObjetoCerrado:
            break;
        default:
            if (ctx.utilidades().ManejaError(e.numero(), e.descripcion()))
                return std::nullopt; // yes: the failing step is passed over
            SueltaConexion(ctx);
        }
        ctx.pantalla.fijaPuntero(Puntero::Normal);
        return ResultadoIngreso::Rechazado;
    }
}

} // namespace

ResultadoIngreso IntentaIngreso(Contexto &ctx, const QString &usuario, const QString &clave)
{
    Pantalla &pantalla = ctx.pantalla;
    // 2, 3. Both fields filled in.
    if (usuario.trimmed().isEmpty()) {
        pantalla.mensaje(QStringLiteral("Digite el Login del Usuario"), kSeguridad, Icono::Informacion,
                         Botones::Aceptar);
        return ResultadoIngreso::FaltaUsuario;
    }
    if (clave.trimmed().isEmpty() || clave == kMarcaClave) {
        pantalla.mensaje(QStringLiteral("Digite la Contraseña del Usuario"), kSeguridad, Icono::Informacion,
                         Botones::Aceptar);
        return ResultadoIngreso::FaltaClave;
    }
    // 4, 5. The connection on the user's behalf.
    pantalla.fijaPuntero(Puntero::Ocupado);
    if (!ConectaBaseDatos(ctx, usuario, clave)) {
        CuentaFallo(ctx);
        SueltaConexion(ctx);
        Falla(ctx, QStringLiteral("Usuario No Autorizado."), QStringLiteral("Acceso restringido - Tervion"));
        return ResultadoIngreso::Rechazado;
    }

    std::optional<Resultado> fila;
    std::optional<QString> guardada;
    QString municipio;
    const auto rechazo = [&](const QString &texto) -> std::optional<ResultadoIngreso> {
        CuentaFallo(ctx);
        CierraYSuelta(ctx);
        Falla(ctx, texto, kSeguridad);
        return ResultadoIngreso::Rechazado;
    };
    const auto filaLeida = [&]() -> const Resultado & {
        if (!fila)
            throw Error(numero::ObjetoCerrado, QStringLiteral("La operación no se permite si el objeto está cerrado"));
        return *fila;
    };
    const PasoIngreso pasos[] = {
        // 6. The user, with the code bound so that it cannot change the statement.
        [&]() -> std::optional<ResultadoIngreso> {
            fila = ctx.cnnBD->prepara(QStringLiteral("Select * From Usuario Where Cod_Usuario = ?"))
                       .consulta({usuario.trimmed()});
            return std::nullopt;
        },
        // 7. Unknown user, after as long as a wrong password takes.
        [&]() -> std::optional<ResultadoIngreso> {
            if (filaLeida().eof()) {
                clsUtilidades::ClaveCorresponde(clave, QString());
                return rechazo(QStringLiteral("Usuario No Existe en Tervion"));
            }
            return std::nullopt;
        },
        // 8. Inactive user; not counted.
        [&]() -> std::optional<ResultadoIngreso> {
            if (filaLeida().campo(QStringLiteral("Estado_Usuario")).toLongLong() == 0)
                return std::nullopt;
            pantalla.fijaPuntero(Puntero::Normal);
            pantalla.mensaje(QStringLiteral("Usuario Inactivo Para Tervion.\nAcceso Denegado"), kSeguridad,
                             Icono::Critico, Botones::Aceptar);
            CierraYSuelta(ctx);
            return ResultadoIngreso::Rechazado;
        },
        // 9. The name, the category and the stored password, each read on its
        // own: a failed read that ManejaError lets pass never counts as a match,
        // so the comparison below always runs.
        [&]() -> std::optional<ResultadoIngreso> {
            NoNulo(filaLeida(), QStringLiteral("Nombre_Usuario"));
            return std::nullopt;
        },
        [&]() -> std::optional<ResultadoIngreso> {
            NoNulo(filaLeida(), QStringLiteral("Categoria_Usuario"));
            return std::nullopt;
        },
        [&]() -> std::optional<ResultadoIngreso> {
            guardada = NoNulo(filaLeida(), QStringLiteral("Passw_Usuario")).toString().trimmed();
            return std::nullopt;
        },
        // The whole stored value must match in one of the encodings.
        [&]() -> std::optional<ResultadoIngreso> {
            if (clsUtilidades::ClaveCorresponde(clave, guardada.value_or(QString())))
                return std::nullopt;
            return rechazo(QStringLiteral("Contraseña de Usuario Incorrecta"));
        },
        // 11. The user's municipality; not counted, the connection stays open.
        [&]() -> std::optional<ResultadoIngreso> {
            municipio = filaLeida().campo(QStringLiteral("Cod_Mun_Contratacion_Usuario")).toString();
            if (municipio.size() == 5)
                return std::nullopt;
            pantalla.fijaPuntero(Puntero::Normal);
            pantalla.mensaje(QStringLiteral("El Municipio del Usuario No es Válido"), QStringLiteral("Acceso"),
                             Icono::Critico, Botones::Aceptar);
            return ResultadoIngreso::Rechazado;
        },
        // 12. Success.
        [&]() -> std::optional<ResultadoIngreso> {
            ctx.strMunicipioUsuario = municipio;
            ctx.informe.usuario = usuario.trimmed();
            bool entero = false;
            NoNulo(filaLeida(), QStringLiteral("Categoria_Usuario")).toString().trimmed().toInt(&entero);
            if (!entero)
                throw Error(13, QStringLiteral("No coinciden los tipos: Categoria_Usuario"));
            filaLeida().campo(QStringLiteral("Institucion_Usuario"));
            fila.reset();
            pantalla.fijaPuntero(Puntero::Normal);
            return ResultadoIngreso::Aceptado;
        },
    };
    for (const PasoIngreso &paso : pasos)
        if (const auto fin = Intenta(ctx, paso))
            return *fin;
    pantalla.fijaPuntero(Puntero::Normal);
    return ResultadoIngreso::Aceptado;
}

} // namespace kelvora
