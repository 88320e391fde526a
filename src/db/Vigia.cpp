/*
 * Watches calls from a thread of its own: empieza and termina turn turno_ odd and back to even
 * around each call. trabaja holds mutex_ except while it waits, and tells aviso_ how long an odd
 * turn has lasted, every kPasoMs. It polls while calls keep coming and sleeps once kQuietudMs pass
 * with no change of turn.
 */
#include "db/Vigia.h"

#include <chrono>

namespace kelvora {

namespace {

qint64 Ahora()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

Vigia::Vigia(Aviso aviso) : aviso_(std::move(aviso)), hilo_([this] { trabaja(); }) {}

Vigia::~Vigia()
{
    {
        const std::lock_guard<std::mutex> cerrojo(mutex_);
        // Set under the lock so the loop cannot test it and then sleep past the notify below.
        termina_ = true;
    }
    despierta_.notify_all();
    hilo_.join();
}

void Vigia::empieza()
{
    inicio_.store(Ahora(), std::memory_order_relaxed);
    turno_.fetch_add(1);
    // Only a sleeping thread needs waking; the lock keeps the wake from
    // falling between its last look and its sleep.
    if (dormida_.load()) {
        { const std::lock_guard<std::mutex> cerrojo(mutex_); }
        despierta_.notify_one();
    }
}

void Vigia::termina()
{
    const std::lock_guard<std::mutex> cerrojo(mutex_);
    turno_.fetch_add(1);
    if (avisada_) {
        avisada_ = false;
        aviso_(0);
    }
}

void Vigia::trabaja()
{
    std::unique_lock<std::mutex> cerrojo(mutex_);
    quint64 visto = turno_.load();
    qint64 quietoDesde = Ahora();
    while (!termina_) {
        const quint64 turno = turno_.load();
        const qint64 ahora = Ahora();
        if (turno % 2 == 1) {
            // The call cannot end while the lock is held: inicio_ is its own.
            const qint64 esperado = ahora - inicio_.load(std::memory_order_relaxed);
            // Example: for a call begun 100 ms ago nothing is told and the wait is 150 ms, so the
            // first aviso reports about 250.
            if (esperado >= kPasoMs) {
                avisada_ = true;
                aviso_(esperado);
            }
            despierta_.wait_for(cerrojo, std::chrono::milliseconds(esperado >= kPasoMs ? kPasoMs : kPasoMs - esperado));
            continue;
        }
        if (turno != visto) {
            visto = turno;
            quietoDesde = ahora;
        }
        if (ahora - quietoDesde < kQuietudMs) {
            despierta_.wait_for(cerrojo, std::chrono::milliseconds(kPasoMs));
            continue;
        }
        dormida_.store(true);
        // Only empieza changes the turn from here, and it wakes this wait through dormida_.
        despierta_.wait(cerrojo, [&] { return termina_ || turno_.load() != turno; });
        dormida_.store(false);
    }
}

} // namespace kelvora
