#pragma once

#include <QString>
#include <QtGlobal>

namespace kelvora {

enum class Icono { Ninguno, Informacion, Exclamacion, Critico, Pregunta };
enum class Botones { Aceptar, SiNo };
enum class Respuesta { Aceptar, Si, No };
enum class Puntero { Normal, Ocupado };

// Window titles used across the program.
inline const QString kTituloAplicacion = QStringLiteral("Sistema Actualizador de Bases de Datos");
inline const QString kNombreProducto = QStringLiteral("Kelvora");

// Everything a routine shows goes through this interface; the desktop
// program, the headless front end and the tests each implement it.
class Pantalla {
public:
    virtual ~Pantalla() = default;

    virtual Respuesta mensaje(const QString &texto, const QString &titulo, Icono icono,
                              Botones botones) = 0;
    // The question of ManejaError: true means "end the application".
    // `texto` is the full report; number and description come separately
    // for front ends that answer without asking.
    virtual bool preguntaError(qint32 numero, const QString &descripcion, const QString &texto) = 0;

    virtual Puntero puntero() const = 0;
    virtual void fijaPuntero(Puntero puntero) = 0;
};

} // namespace kelvora
