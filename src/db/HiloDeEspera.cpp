#include "db/HiloDeEspera.h"

#include <chrono>

namespace kelvora {

HiloDeEspera::HiloDeEspera() : hilo_([this] { trabaja(); }) {}

HiloDeEspera::~HiloDeEspera()
{
    {
        const std::lock_guard<std::mutex> cerrojo(mutex_);
        termina_ = true;
    }
    cambio_.notify_all();
    hilo_.join();
}

short HiloDeEspera::ejecuta(const std::function<short()> &llamada, const std::function<void(qint64)> &espera)
{
    std::unique_lock<std::mutex> cerrojo(mutex_);
    if (ocupado_) {
        cerrojo.unlock();
        return llamada();
    }
    ocupado_ = true;
    hecha_ = false;
    llamada_ = &llamada;
    cambio_.notify_all();
    const auto inicio = std::chrono::steady_clock::now();
    bool avisada = false;
    while (!cambio_.wait_for(cerrojo, std::chrono::milliseconds(kPasoMs), [this] { return hecha_; })) {
        cerrojo.unlock();
        espera(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio)
                   .count());
        avisada = true;
        cerrojo.lock();
    }
    ocupado_ = false;
    const short resultado = resultado_;
    cerrojo.unlock();
    if (avisada)
        espera(0);
    return resultado;
}

void HiloDeEspera::trabaja()
{
    std::unique_lock<std::mutex> cerrojo(mutex_);
    for (;;) {
        cambio_.wait(cerrojo, [this] { return termina_ || llamada_; });
        if (termina_)
            return;
        const std::function<short()> *llamada = llamada_;
        llamada_ = nullptr;
        cerrojo.unlock();
        const short resultado = (*llamada)();
        cerrojo.lock();
        resultado_ = resultado;
        hecha_ = true;
        cambio_.notify_all();
    }
}

} // namespace kelvora
