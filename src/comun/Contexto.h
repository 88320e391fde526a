#pragma once

#include "comun/InformeEjecucion.h"
#include "db/Conexion.h"
#include "comun/Pantalla.h"
#include "comun/Utilidades.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kelvora {

// Program-wide state, passed by reference to every routine. A test builds
// its own.
struct Contexto {
    explicit Contexto(Pantalla &pantalla) : pantalla(pantalla) {}

    Pantalla &pantalla;

    std::unique_ptr<Conexion> cnnBD = std::make_unique<Conexion>();
    bool blnEsAccess = false;

    // Settings read by LeeConfiguracion.
    QString strUsuarioBD;
    QString strClaveBD;
    qint32 lngTiempoConsulta = 0;
    // Seconds an opening of the connection waits for the server (LoginTimeout).
    qint32 lngTiempoConexion = 30;
    QString strNombreBD;
    QString strCodCiudad;
    QString strClaveAccess;
    QString strClaveAccessAlterna;

    QString strMunicipioUsuario;
    QString strRutaAplicacion;
    qint16 intIntentos = 0;

    // The common-services component, created on first use.
    clsUtilidades &utilidades();

    // What the run did, task by task.
    InformeEjecucion informe;

    // Warnings for the person running the program that no window shows (the
    // settings file could not be written): the desktop program logs them, the
    // command line prints them on standard error. Empty when nobody listens.
    std::function<void(const QString &)> aviso;

    // A change the run made without an error that the person running it
    // should know of: kept in the task's report and told to `aviso`. While a
    // batch of loader lines is open it is held with the log lines, so a
    // batch undone and written again tells it once.
    std::optional<QStringList> avisosRetenidos;
    void avisa(const QString &texto)
    {
        if (avisosRetenidos) {
            avisosRetenidos->append(texto);
            return;
        }
        informe.avisa(texto);
        if (aviso)
            aviso(texto);
    }

    // The statement log of the headless front end: one line per statement
    // and per decision of an error policy. Empty when nobody listens.
    std::function<void(const QString &)> bitacora;
    // While a batch of loader lines is open its log lines are held here and
    // written only once the batch is committed, so the log never shows as
    // written what was undone.
    std::optional<QStringList> bitacoraRetenida;
    void anota(const QString &linea)
    {
        if (!bitacora)
            return;
        if (bitacoraRetenida)
            bitacoraRetenida->append(linea);
        else
            bitacora(linea);
    }

private:
    std::unique_ptr<clsUtilidades> utilidades_;
};

} // namespace kelvora
