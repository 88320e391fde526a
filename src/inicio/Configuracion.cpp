#include "inicio/Configuracion.h"

#include "inicio/ArchivoIni.h"
#include "comun/Contexto.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kelvora {

namespace {

constexpr int kBufferPerfil = 80;
constexpr qint32 kTiempoConexionPredeterminado = 30;
const QString kMarcaFaltante = QStringLiteral("BAD;");

// The stored value up to its first semicolon, trimmed; nothing when the value
// has no semicolon within the part that the buffer holds.
std::optional<QString> AntesDelPuntoYComa(const QString &valor)
{
    const qsizetype puntoYComa = valor.indexOf(u';');
    if (puntoYComa < 0)
        return std::nullopt;
    return valor.left(puntoYComa).trimmed();
}

// A text setting: empty when missing, marked "BAD" or without a semicolon.
QString LeeTexto(const QByteArray &contenido, const QString &seccion, const QString &clave)
{
    const auto valor = AntesDelPuntoYComa(
        LeePerfil(contenido, seccion, clave, kMarcaFaltante, kBufferPerfil));
    if (!valor || *valor == u"BAD")
        return {};
    return *valor;
}

// Whole number of a numeric text (blanks around it, a decimal point and an
// exponent allowed), rounded half to even; stored only when it fits in 32 bits.
enum class Numero { NoEsNumero, FueraDeRango, Valido };

Numero ConvierteNumero(const QString &texto, qint32 &resultado)
{
    static const QRegularExpression numero(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!numero.match(texto).hasMatch())
        return Numero::NoEsNumero;
    const double valor = std::rint(texto.trimmed().toDouble());
    if (!(valor >= std::numeric_limits<qint32>::min() && valor <= std::numeric_limits<qint32>::max()))
        return Numero::FueraDeRango;
    resultado = qint32(valor);
    return Numero::Valido;
}

} // namespace

QString QuitaNulos(const QString &texto)
{
    const qsizetype nulo = texto.indexOf(QChar(u'\0'));
    return nulo < 0 ? texto : texto.left(nulo);
}

void AgregaSeparador(QString &texto)
{
    const QString recortado = texto.trimmed();
    if (recortado.endsWith(u'/') || recortado.endsWith(u'\\'))
        return;
    while (!texto.isEmpty() && texto.back().isSpace())
        texto.chop(1);
    texto += QDir::separator();
}

namespace {

// The operating system's folder for the family's settings, with a trailing
// separator.
QString CarpetaDelSistema()
{
#ifdef Q_OS_WIN
    wchar_t buffer[255];
    const UINT largo = GetSystemDirectoryW(buffer, 255);
    if (largo == 0)
        return {};
    QString directorio = QuitaNulos(QString::fromWCharArray(buffer, int(largo)));
#else
    QString directorio = QStringLiteral("/etc");
#endif
    AgregaSeparador(directorio);
    return directorio;
}

// The user's own settings folder: $XDG_CONFIG_HOME/kelvora, else
// ~/.config/kelvora.
QString CarpetaDelUsuario()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.trimmed().isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir(base).filePath(QStringLiteral("kelvora")) + u'/';
}

} // namespace

QString DirectorioSistema()
{
    QString directorio = qEnvironmentVariable("TERVION_SYSTEM_DIR");
    if (directorio.trimmed().isEmpty())
        return CarpetaDelSistema();
    AgregaSeparador(directorio);
    return directorio;
}

bool CarpetaDeConfiguracionDada()
{
    return !qEnvironmentVariable("TERVION_SYSTEM_DIR").trimmed().isEmpty();
}

QStringList LugaresDeConfiguracion()
{
    // A folder named by the user is the only place: settings found
    // elsewhere would run against another database without a word.
    if (CarpetaDeConfiguracionDada())
        return {DirectorioSistema() + kArchivoConfiguracion};
    return {CarpetaDelUsuario() + kArchivoConfiguracion, CarpetaDelSistema() + kArchivoConfiguracion};
}

QString ArchivoConfiguracion()
{
    for (const QString &lugar : LugaresDeConfiguracion())
        if (QFileInfo::exists(lugar) || QFileInfo(lugar).isSymLink())
            return lugar;
    return {};
}

QString FaltaConfiguracion()
{
    const QString comoSeCrea =
        QStringLiteral("Créelo con: kelvora-cli setup --dsn ORIGEN --city CODIGO%1, o con el asistente de conexión "
                       "del programa de escritorio (kelvora).")
            .arg(CarpetaDeConfiguracionDada() ? QStringLiteral(" --system-dir CARPETA") : QString());
    if (CarpetaDeConfiguracionDada())
        return QStringLiteral("No existe el archivo de configuración %1 en la carpeta indicada (--system-dir o "
                              "TERVION_SYSTEM_DIR), el único lugar donde se busca. %2")
            .arg(QDir::toNativeSeparators(LugaresDeConfiguracion().constFirst()), comoSeCrea);
    return QStringLiteral("No se encontró el archivo de configuración %1; se buscó en %2. %3")
        .arg(kArchivoConfiguracion, LugaresDeConfiguracion().join(QStringLiteral(", ")), comoSeCrea);
}

void LeeConfiguracion(Contexto &ctx)
{
    const QString archivo = ArchivoConfiguracion();
    // Read once for every key. A file that is not a regular file, or is too
    // large to be one, is not used at all and not written: the values are
    // those of a missing file. Only a file that was read is written back.
    const ArchivoLeido leido = archivo.isEmpty() ? ArchivoLeido{} : LeeArchivoPerfil(archivo);
    const bool utilizable = leido.leido();
    if (!archivo.isEmpty() && !utilizable && ctx.aviso)
        ctx.aviso(QStringLiteral("No se usa el archivo de configuración: %1").arg(leido.motivo));
    const QByteArray &contenido = leido.contenido;

    ctx.strUsuarioBD = LeeTexto(contenido, QStringLiteral("ODBC"), QStringLiteral("UserNameBD"));
    ctx.strClaveBD = LeeTexto(contenido, QStringLiteral("ODBC"), QStringLiteral("PasswordBD"));

    const QString tiempo =
        LeePerfil(contenido, QStringLiteral("ODBC"), QStringLiteral("QueryTimeout"), kMarcaFaltante,
                  kBufferPerfil);
    // A number too large for 32 bits fails to convert and leaves the value as it was.
    if (ConvierteNumero(AntesDelPuntoYComa(tiempo).value_or(tiempo), ctx.lngTiempoConsulta)
        == Numero::NoEsNumero) {
        const auto fallo = utilizable ? EscribePerfil(archivo, QStringLiteral("ODBC"), QStringLiteral("QueryTimeout"),
                                                      QStringLiteral("60;"))
                                      : std::nullopt;
        if (fallo && ctx.aviso)
            ctx.aviso(QStringLiteral("%1 No se guardó QueryTimeout=60;, se usa 60.").arg(*fallo));
        ctx.lngTiempoConsulta = 60;
    }

    // How long an opening waits for the server: a setting of its own, 30
    // seconds unless it holds a number of seconds, never written back.
    qint32 tiempoConexion = 0;
    const auto conexion = AntesDelPuntoYComa(
        LeePerfil(contenido, QStringLiteral("ODBC"), QStringLiteral("LoginTimeout"), kMarcaFaltante, kBufferPerfil));
    ctx.lngTiempoConexion = conexion && ConvierteNumero(*conexion, tiempoConexion) == Numero::Valido
                                    && tiempoConexion >= 0
                                ? tiempoConexion
                                : kTiempoConexionPredeterminado;

    ctx.strNombreBD = LeeTexto(contenido, QStringLiteral("ODBC"), QStringLiteral("DBName"));
    ctx.strCodCiudad = LeeTexto(contenido, QStringLiteral("Main"), QStringLiteral("CodCiudad"));

    // The Access passwords: settings of their own, with the values that the
    // family's Access databases have always used as defaults.
    const QString accesoPrincipal =
        LeeTexto(contenido, QStringLiteral("ODBC"), QStringLiteral("AccessPassword"));
    const QString accesoAlterna =
        LeeTexto(contenido, QStringLiteral("ODBC"), QStringLiteral("AccessPasswordAlt"));
    ctx.strClaveAccess = accesoPrincipal.isEmpty() ? QStringLiteral("912.604.385-7") : accesoPrincipal;
    ctx.strClaveAccessAlterna =
        accesoAlterna.isEmpty() ? QStringLiteral("48KdeRWuTaLoiMEpYa3") : accesoAlterna;
}

} // namespace kelvora
