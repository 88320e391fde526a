#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kelvora {

// A thread that makes one blocking call at a time for a caller whose own
// thread must stay alive meanwhile (a window that repaints, a line that
// counts the wait): the caller waits for the call in short slices and is
// told, after each, how long it has waited.
class HiloDeEspera {
public:
    HiloDeEspera();
    ~HiloDeEspera();
    HiloDeEspera(const HiloDeEspera &) = delete;
    HiloDeEspera &operator=(const HiloDeEspera &) = delete;

    // Makes `llamada` on the thread and returns its result. Meanwhile calls
    // `espera` on the caller's thread with the milliseconds waited so far,
    // every kPasoMs, and with 0 once the call returned when it was told
    // anything before. A call made from within `espera` is made directly.
    short ejecuta(const std::function<short()> &llamada, const std::function<void(qint64)> &espera);

    static constexpr int kPasoMs = 250;

private:
    void trabaja();

    std::mutex mutex_;
    std::condition_variable cambio_;
    const std::function<short()> *llamada_ = nullptr;
    short resultado_ = 0;
    bool hecha_ = false;
    bool ocupado_ = false;
    bool termina_ = false;
    std::thread hilo_;
};

} // namespace kelvora
