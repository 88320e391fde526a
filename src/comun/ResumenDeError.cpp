#include "comun/ResumenDeError.h"

#include "db/Error.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelvora {

namespace {

// What happened, as the engine's text or the number tells it: a value the
// engine refused ("la tabla X rechazó ..."), or a state of the database.
struct Hecho {
    bool rechazo;
    QString texto;
};

// Pieces of the engines' texts (lower case) that name what happened.
struct Senal {
    const char *senal;
    bool rechazo;
    const char *texto;
};

constexpr Senal kSenales[] = {
    {"unique constraint failed", true, "una clave repetida"},
    {"duplicate key", true, "una clave repetida"},
    {"foreign key", true, "una referencia a un registro que no existe"},
    {"not null constraint failed", true, "un valor vacío en una columna obligatoria"},
    {"violates not-null constraint", true, "un valor vacío en una columna obligatoria"},
    {"kelvora_ancho", true, "un valor demasiado largo para su columna"},
    {"value too long", true, "un valor demasiado largo para su columna"},
    {"kelvora_rango", true, "un número fuera del rango de su columna"},
    {"kelvora_tipo", true, "un valor que no es un número ni una fecha, como pide su columna"},
    {"invalid input syntax for type date", true, "una fecha no válida"},
    {"invalid input syntax", true, "un valor que no es un número"},
    {"out of range", true, "un número o una fecha fuera de rango"},
    {"database is locked", false, "la base de datos está bloqueada por otro programa"},
    {"no such table", false, "la tabla no existe"},
    {"does not exist", false, "la tabla o el objeto no existe"},
};

Hecho PorNumero(qint32 n)
{
    switch (n) {
    case numero::ViolacionIntegridad:
        return {true, QStringLiteral("un valor que viola una regla de integridad (clave, referencia o valor "
                                     "obligatorio)")};
    case numero::FueraDeRango:
        return {true, QStringLiteral("un valor demasiado largo o grande para su columna")};
    case numero::ConversionFallida:
        return {true, QStringLiteral("un valor que no es del tipo de su columna")};
    case numero::ComandoRechazado:
        return {true, QStringLiteral("una sentencia")};
    case numero::TiempoAgotado:
        return {false, QStringLiteral("la base de datos está bloqueada o no respondió a tiempo")};
    case numero::ObjetoInexistente:
        return {false, QStringLiteral("la tabla o la vista no existe")};
    case numero::PermisoDenegado:
        return {false, QStringLiteral("el usuario de la base de datos no tiene permiso para esta operación")};
    case numero::FallaDeLaBase:
        return {false, QStringLiteral("la base de datos falló (solo lectura, disco lleno, archivo dañado o conexión "
                                      "perdida)")};
    case numero::ArgumentoInvalido:
        return {false, QStringLiteral("la línea no tiene los campos que pide el archivo (faltan separadores) o no se "
                                      "puede leer como registro")};
    case numero::ArchivoNoEncontrado:
        return {false, QStringLiteral("no se encontró o no se pudo abrir el archivo de datos")};
    default:
        return {false, QStringLiteral("se produjo un error que este programa no sabe explicar")};
    }
}

Hecho QueOcurrio(qint32 numero, const QString &descripcion)
{
    const QString minusculas = descripcion.toLower();
    for (const Senal &s : kSenales)
        if (minusculas.contains(QLatin1String(s.senal)))
            return {s.rechazo, QString::fromUtf8(s.texto)};
    return PorNumero(numero);
}

// The table as the engine's text names it: SQLite "...failed: Tabla.Columna"
// and "no such table: Tabla"; PostgreSQL 'relation "tabla"', 'on table
// "tabla"' and the default name of a key, "tabla_pkey".
QString Tabla(const QString &descripcion)
{
    static const QRegularExpression patrones[] = {
        QRegularExpression(QStringLiteral("constraint failed: ([A-Za-z_][A-Za-z0-9_]*)\\.")),
        QRegularExpression(QStringLiteral("no such table: ([A-Za-z_][A-Za-z0-9_]*)")),
        QRegularExpression(QStringLiteral("(?:relation|table) \"([^\"]+)\"")),
        QRegularExpression(QStringLiteral("constraint \"([^\"]+)_pkey\"")),
    };
    for (const QRegularExpression &patron : patrones)
        if (const QRegularExpressionMatch m = patron.match(descripcion); m.hasMatch())
            return m.captured(1);
    return {};
}

// The column and the value refused, as far as the engine's text (or the
// program's own conversion text) names them: "(columna X, valor 'v')".
QString ColumnaYValor(const QString &descripcion)
{
    static const QRegularExpression columnas[] = {
        QRegularExpression(QStringLiteral("en la columna ([A-Za-z_][A-Za-z0-9_]*)")),
        QRegularExpression(QStringLiteral("kelvora_(?:ancho|rango|tipo)_([A-Za-z_][A-Za-z0-9_]*)")),
        QRegularExpression(QStringLiteral("(?:NOT NULL|UNIQUE) constraint failed: [A-Za-z0-9_]+\\.([A-Za-z_][A-Za-z0-9_]*)")),
        QRegularExpression(QStringLiteral("column \"([^\"]+)\"")),
        QRegularExpression(QStringLiteral("Key \\(([^)]+)\\)=")),
    };
    static const QRegularExpression valores[] = {
        QRegularExpression(QStringLiteral("el valor '([^']*)'")),
        QRegularExpression(QStringLiteral("\\(clave ([^)]*)\\)")),
        QRegularExpression(QStringLiteral("invalid input syntax for type [a-z ]+: \"([^\"]*)\"")),
        QRegularExpression(QStringLiteral("out of range: \"([^\"]*)\"")),
        QRegularExpression(QStringLiteral("Key \\([^)]+\\)=\\(([^)]*)\\)")),
    };
    const auto primero = [&descripcion](const auto &patrones) {
        for (const QRegularExpression &patron : patrones)
            if (const QRegularExpressionMatch m = patron.match(descripcion); m.hasMatch())
                return m.captured(1);
        return QString();
    };
    QStringList partes;
    if (const QString columna = primero(columnas); !columna.isEmpty())
        partes << QStringLiteral("columna %1").arg(columna);
    if (const QString valor = primero(valores); !valor.isEmpty())
        partes << QStringLiteral("valor '%1'").arg(valor);
    return partes.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(partes.join(QStringLiteral(", ")));
}

} // namespace

QString ResumenDeError(qint32 numero, const QString &descripcion, const LugarDeError &lugar)
{
    QString donde;
    if (!lugar.tarea.isEmpty())
        donde = QStringLiteral("En la tarea «%1»").arg(lugar.tarea);
    if (lugar.linea > 0)
        donde += (donde.isEmpty() ? QStringLiteral("En la línea %1 de «%2»") : QStringLiteral(", línea %1 de «%2»"))
                     .arg(lugar.linea)
                     .arg(lugar.archivo);

    const Hecho que = QueOcurrio(numero, descripcion);
    const QString tabla = Tabla(descripcion);
    QString hecho;
    if (numero == numero::ArchivoNoEncontrado && !descripcion.isEmpty()) {
        // The program's own text, which names the file and why.
        hecho = descripcion;
        if (hecho.endsWith(u'.'))
            hecho.chop(1);
        hecho[0] = hecho[0].toLower();
    } else if (que.rechazo) {
        hecho = (tabla.isEmpty() ? QStringLiteral("la base de datos rechazó %1").arg(que.texto)
                                 : QStringLiteral("la tabla %1 rechazó %2").arg(tabla, que.texto))
                + ColumnaYValor(descripcion);
    } else {
        hecho = tabla.isEmpty() ? que.texto : QStringLiteral("%1 (tabla %2)").arg(que.texto, tabla);
    }
    if (donde.isEmpty())
        hecho[0] = hecho[0].toUpper();
    return (donde.isEmpty() ? hecho : donde + QStringLiteral(": ") + hecho) + u'.';
}

} // namespace kelvora
