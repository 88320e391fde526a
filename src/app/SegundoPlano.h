#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

namespace kelvora {

// Whether the caller is the windows' own thread.
inline bool EnElHiloDeLaVentana()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs `paso` on the windows' thread and waits for it: a run on a thread of
// its own asks its questions and changes the windows through here.
template <typename Paso>
void EnLaVentana(Paso paso)
{
    if (EnElHiloDeLaVentana())
        paso();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), paso, Qt::BlockingQueuedConnection);
}

// Runs `trabajo` on a thread of its own while the caller's event loop keeps
// the windows painting and answering; returns what it returned, or throws
// again what it threw.
template <typename Trabajo>
auto EnSegundoPlano(Trabajo trabajo) -> decltype(trabajo())
{
    std::optional<decltype(trabajo())> resultado;
    std::exception_ptr fallo;
    std::atomic<bool> hecho = false;
    QEventLoop bucle;
    std::thread hilo([&] {
        try {
            resultado.emplace(trabajo());
        } catch (...) {
            fallo = std::current_exception();
        }
        hecho = true;
        QMetaObject::invokeMethod(&bucle, &QEventLoop::quit, Qt::QueuedConnection);
    });
    bucle.exec();
    // A loop ended early (an exit asked of the whole program) still answers
    // the work's calls until it ends: it may be waiting on this thread.
    while (!hecho)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    hilo.join();
    if (fallo)
        std::rethrow_exception(fallo);
    return std::move(*resultado);
}

} // namespace kelvora
