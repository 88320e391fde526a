#include "db/ConjuntoActualizable.h"

#include "db/Conversiones.h"

namespace kelvora {

ConjuntoActualizable::ConjuntoActualizable(Conexion &cnn, const QString &tabla,
                                           const QString &condicion,
                                           const QVariantList &valoresCondicion)
    : ConjuntoActualizable(cnn, tabla, condicion, valoresCondicion,
                           cnn.prepara(Consulta(tabla, condicion)).consulta(valoresCondicion))
{
}

ConjuntoActualizable::ConjuntoActualizable(Conexion &cnn, const QString &tabla, const QString &condicion,
                                           const QVariantList &valoresCondicion, Resultado filas)
    : cnn_(cnn), tabla_(tabla), condicion_(condicion), valoresCondicion_(valoresCondicion), filas_(std::move(filas))
{
}

ConjuntoActualizable ConjuntoActualizable::Auxiliar(Conexion &cnn, const QString &tabla, const QString &condicion,
                                                    const QVariantList &valoresCondicion)
{
    return ConjuntoActualizable(cnn, tabla, condicion, valoresCondicion,
                                cnn.preparaAuxiliar(Consulta(tabla, condicion)).consulta(valoresCondicion));
}

// The column's position; a name the table lacks fails as ADO did.
int ConjuntoActualizable::columna(const QString &nombre) const
{
    for (int i = 0; i < filas_.numeroCampos(); ++i)
        if (filas_.nombreCampo(i).compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    throw Error(3265, QStringLiteral("No se encontró el campo %1 en %2").arg(nombre, tabla_));
}

QVariant ConjuntoActualizable::campo(const QString &nombre) const
{
    for (const auto &[columna, valor] : cambios_)
        if (columna.compare(nombre, Qt::CaseInsensitive) == 0)
            return valor;
    if (nuevo_) {
        columna(nombre);
        return {};
    }
    return filas_.campo(nombre);
}

void ConjuntoActualizable::agregaNuevo()
{
    nuevo_ = true;
    cambios_.clear();
}

void ConjuntoActualizable::fija(const QString &nombre, const QVariant &valor)
{
    if (!nuevo_ && filas_.eof())
        throw Error(numero::ObjetoCerrado, QStringLiteral("No hay fila actual en %1").arg(tabla_));
    const int i = columna(nombre);
    const QString &nombreColumna = filas_.nombreCampo(i);
    const QVariant convertido = ValorParaColumna(valor, filas_.tipoCampo(i), nombreColumna);
    for (auto &[columna, anterior] : cambios_)
        if (columna == nombreColumna) {
            anterior = convertido;
            return;
        }
    cambios_.append({nombreColumna, convertido});
}

QString ConjuntoActualizable::Consulta(const QString &tabla, const QString &condicion)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2").arg(tabla, condicion);
}

QString ConjuntoActualizable::Inserta(const QString &tabla, const QStringList &columnas)
{
    const QString marcas = QStringList(columnas.size(), QStringLiteral("?")).join(u", ");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, columnas.join(u", "), marcas);
}

QString ConjuntoActualizable::Actualiza(const QString &tabla, const QStringList &columnas, const QString &condicion)
{
    return QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(tabla, columnas.join(u" = ?, "), condicion);
}

qint64 ConjuntoActualizable::actualiza()
{
    if (cambios_.isEmpty())
        return 0;
    QStringList columnas;
    QVariantList valores;
    for (const auto &[columna, valor] : cambios_) {
        columnas << columna;
        valores << valor;
    }
    const qint64 filas = nuevo_ ? cnn_.prepara(Inserta(tabla_, columnas)).ejecuta(valores)
                                : cnn_.prepara(Actualiza(tabla_, columnas, condicion_)).ejecuta(valores + valoresCondicion_);
    nuevo_ = false;
    cambios_.clear();
    return filas;
}

} // namespace kelvora
