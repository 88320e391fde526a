#pragma once

#include <QString>
#include <memory>

#ifndef Q_OS_UNIX
class QLockFile;
#endif

namespace kelvora {

// An exclusive lock on a file, held by the operating system for as long as
// this process keeps it: a copy that ends, however it ends, leaves no lock
// behind, whatever the file holds. The file says who holds the lock; it is
// removed on release.
class BloqueoArchivo {
public:
    explicit BloqueoArchivo(QString ruta) : ruta_(std::move(ruta)) {}
    ~BloqueoArchivo();
    BloqueoArchivo(const BloqueoArchivo &) = delete;
    BloqueoArchivo &operator=(const BloqueoArchivo &) = delete;

    enum class Resultado { Tomado, Ocupado, Imposible };
    // Takes the lock and writes `quien` into the file. Ocupado: another
    // process holds it, and ocupante() is what its file says. A folder, FIFO
    // or device in the file's place belongs to no copy: it is removed and the
    // lock taken; Imposible when that cannot be done (falla() says why).
    Resultado toma(const QString &quien);

    const QString &ruta() const { return ruta_; }
    const QString &ocupante() const { return ocupante_; }
    const QString &falla() const { return falla_; }

private:
    QString ruta_;
    QString ocupante_;
    QString falla_;
#ifdef Q_OS_UNIX
    int descriptor_ = -1;
#else
    std::unique_ptr<QLockFile> archivo_;
#endif
};

} // namespace kelvora
