/*
 * Reads the rows of one run of a shared engine statement. The constructor fetches the first row,
 * mueveSiguiente fetches each next one, and campo reads a value of the current row by position or
 * by name. The run number taken at construction lets cierra close the statement's cursor only
 * while no later run has replaced it.
 */
#include "db/Conexion.h"

namespace kelvora {

Resultado::Resultado(std::shared_ptr<SentenciaMotor> sentencia)
    : sentencia_(std::move(sentencia)), ejecucion_(sentencia_->ejecuciones), columnas_(sentencia_->columnas())
{
    // A statement that returns no columns has no rows, so no fetch is attempted.
    if (!columnas_.empty())
        leeFila();
}

Resultado::~Resultado()
{
    cierra();
}

void Resultado::cierra()
{
    // A later run of the same prepared statement increments ejecuciones, and its cursor then
    // belongs to that newer result, so it is left open.
    if (sentencia_ && sentencia_->ejecuciones == ejecucion_)
        sentencia_->cierraCursor();
    sentencia_.reset();
    eof_ = true;
    fila_.clear();
}

Resultado::Resultado(Resultado &&) noexcept = default;
Resultado &Resultado::operator=(Resultado &&) noexcept = default;

void Resultado::mueveSiguiente()
{
    if (eof_)
        throw Error(numero::ObjetoCerrado, QStringLiteral("No hay fila actual"));
    leeFila();
}

void Resultado::leeFila()
{
    eof_ = !sentencia_->siguiente(columnas_, fila_);
    if (eof_)
        fila_.clear();
}

QVariant Resultado::campo(int indice) const
{
    if (eof_)
        throw Error(numero::ObjetoCerrado, QStringLiteral("No hay fila actual"));
    if (indice < 0 || size_t(indice) >= fila_.size())
        throw Error(3265, QStringLiteral("No se encontró el campo número %1 en el resultado").arg(indice));
    return fila_[size_t(indice)];
}

QVariant Resultado::campo(const QString &nombre) const
{
    // Names match case-insensitively, and the first matching column wins when several share a
    // name.
    for (size_t i = 0; i < columnas_.size(); ++i)
        if (columnas_[i].nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return campo(int(i));
    // The number ADO gave for a field name that the result does not hold.
    throw Error(3265, QStringLiteral("No se encontró el campo %1 en el resultado").arg(nombre));
}

} // namespace kelvora
