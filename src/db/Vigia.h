#pragma once

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kelvora {

// Watches the calls a connection makes to a server. Each call stays on the
// caller's thread; the watchdog's own thread looks at it only when it has
// lasted kPasoMs, then tells `aviso` how long it has waited, every kPasoMs,
// and the caller tells it 0 when a call it was told of returns. A call costs
// no hand-off: two counters and a lock nobody else holds. After a quiet
// spell without calls the thread sleeps until the next one.
class Vigia {
public:
    using Aviso = std::function<void(qint64)>;

    explicit Vigia(Aviso aviso);
    ~Vigia();
    Vigia(const Vigia &) = delete;
    Vigia &operator=(const Vigia &) = delete;

    template <typename Funcion>
    auto vigila(Funcion llamada)
    {
        empieza();
        struct Fin {
            Vigia &vigia;
            ~Fin() { vigia.termina(); }
        } fin{*this};
        return llamada();
    }

    static constexpr int kPasoMs = 250;
    // How long the thread keeps looking without calls before it sleeps.
    static constexpr int kQuietudMs = 2000;

private:
    void empieza();
    void termina();
    void trabaja();

    const Aviso aviso_;
    // Held while `aviso_` is told anything and while a call ends, so that
    // nobody is told of a call that has already returned.
    std::mutex mutex_;
    std::condition_variable despierta_;
    std::atomic<quint64> turno_{0};  // odd while a call is under way
    std::atomic<qint64> inicio_{0};  // when it began, in steady milliseconds
    std::atomic<bool> dormida_{false};
    bool avisada_ = false; // the call under way was told of
    bool termina_ = false;
    std::thread hilo_;
};

} // namespace kelvora
