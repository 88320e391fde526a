#pragma once

#include <exception>

namespace kelvora {

// Ends the program at once: thrown by a routine, never caught by routines,
// and turned into the process's exit by the front end.
class FinPrograma : public std::exception {
public:
    explicit FinPrograma(int codigoSalida) : codigoSalida_(codigoSalida) {}
    int codigoSalida() const { return codigoSalida_; }
    const char *what() const noexcept override { return "fin del programa"; }

private:
    int codigoSalida_;
};

} // namespace kelvora
