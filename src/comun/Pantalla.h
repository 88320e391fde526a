#pragma once

#include "comun/LineaDeProgreso.h"

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <thread>

namespace kelvora {

enum class Icono { Ninguno, Informacion, Exclamacion, Critico, Pregunta };
enum class Botones { Aceptar, SiNo };
enum class Respuesta { Aceptar, Si, No };
enum class Puntero { Normal, Ocupado };

// Window titles used across the program.
inline const QString kTituloAplicacion = QStringLiteral("Sistema Actualizador de Bases de Datos");
inline const QString kNombreProducto = QStringLiteral("Kelvora");
inline const QString kPreguntaDeError = QStringLiteral("¿Desea terminar la aplicación?");

// Everything a routine shows goes through this interface; the desktop
// program, the headless front end and the tests each implement it.
class Pantalla {
public:
    // The controls of the main window's progress display.
    enum class Control { Barra, Proceso, Registros };

    virtual ~Pantalla() = default;

    virtual Respuesta mensaje(const QString &texto, const QString &titulo, Icono icono,
                              Botones botones) = 0;
    // The question of ManejaError, kPreguntaDeError: true means "end the
    // application". `resumen` is its first line, what happened in plain
    // words; the number and the engine's description follow it.
    virtual bool preguntaError(qint32 numero, const QString &descripcion, const QString &resumen) = 0;
    // Whether that answer is set for the whole run (the headless front
    // end): a routine that repeats a step while the answer is yes must stop
    // by itself.
    virtual bool respuestaFija() const { return false; }

    virtual Puntero puntero() const = 0;
    virtual void fijaPuntero(Puntero puntero) = 0;

    // The pause before a refused login attempt is answered, so that
    // passwords cannot be tried at speed: a second, on the calling thread.
    virtual void esperaTrasFallo() { std::this_thread::sleep_for(std::chrono::seconds(1)); }

    // Repaints the button frame, the texts, the progress panel and the
    // buttons of the main window.
    virtual void refrescaBotones() = 0;

    // The progress bar proValida (single precision, as the control held
    // them), the status label lblProceso and the counter label lblRegs.
    // Each change is shown at once.
    float maximo() const { return maximo_; }
    float valor() const { return valor_; }
    const QString &proceso() const { return proceso_; }
    const QString &registros() const { return registros_; }
    void fijaMaximo(float maximo);
    void fijaValor(float valor);
    void fijaProceso(const QString &texto);
    void fijaRegistros(const QString &texto);

    // How long the statement under way has waited for the server, in
    // milliseconds (0: none waits). Past ten seconds the display says
    // "esperando al servidor (2:10)", through muestraEspera when that text
    // changes. Called from the connection's watchdog while the
    // routines' thread waits in a call, and from the routines' thread once
    // the call returned: never both at once.
    void fijaEspera(qint64 milisegundos);
    const QString &espera() const { return espera_; }

protected:
    virtual void muestra(Control control) = 0;
    // Shows espera() beside the progress, or takes it away when empty.
    virtual void muestraEspera() {}

private:
    float maximo_ = 100;
    float valor_ = 0;
    QString proceso_;
    QString registros_ = QStringLiteral("000000000");
    QString espera_;
};

inline void Pantalla::fijaEspera(qint64 milisegundos)
{
    QString texto = TextoDeEspera(milisegundos);
    if (texto == espera_)
        return;
    espera_ = std::move(texto);
    muestraEspera();
}

inline void Pantalla::fijaMaximo(float maximo)
{
    maximo_ = maximo;
    muestra(Control::Barra);
}

inline void Pantalla::fijaValor(float valor)
{
    valor_ = valor;
    muestra(Control::Barra);
}

inline void Pantalla::fijaProceso(const QString &texto)
{
    proceso_ = texto;
    muestra(Control::Proceso);
}

inline void Pantalla::fijaRegistros(const QString &texto)
{
    registros_ = texto;
    muestra(Control::Registros);
}

} // namespace kelvora
