#pragma once

#include "db/ConexionOdbc.h"
#include "db/Pantalla.h"
#include "db/Utilidades.h"

#include <QString>
#include <functional>
#include <memory>

namespace kelvora {

// Program-wide state, passed by reference to every routine. A test builds
// its own.
struct Contexto {
    explicit Contexto(Pantalla &pantalla) : pantalla(pantalla) {}

    Pantalla &pantalla;

    std::unique_ptr<ConexionOdbc> cnnBD = std::make_unique<ConexionOdbc>();
    bool blnEsAccess = false;

    // Settings read by LeeConfiguracion.
    QString strUsuarioBD;
    QString strClaveBD;
    qint32 lngTiempoConsulta = 0;
    QString strNombreBD;
    QString strCodCiudad;
    QString strClaveAccess;
    QString strClaveAccessAlterna;

    QString strMunicipioUsuario;
    QString strRutaAplicacion;
    qint16 intIntentos = 0;

    // The common-services component, created on first use.
    clsUtilidades &utilidades();

    // The statement log of the headless front end: one line per statement
    // and per decision of an error policy. Empty when nobody listens.
    std::function<void(const QString &)> bitacora;
    void anota(const QString &linea) const
    {
        if (bitacora)
            bitacora(linea);
    }

private:
    std::unique_ptr<clsUtilidades> utilidades_;
};

} // namespace kelvora
