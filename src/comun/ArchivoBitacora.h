#pragma once

#include <QByteArray>
#include <QString>

namespace kelvora {

// The file of the statement log, readable by its owner only (0600), where
// a password written into the users' table reads '***' (SinClaves). The
// lines that come before it is opened are kept and written at the opening:
// a copy opens it only once it holds its locks, so a copy that is refused
// never empties the log of the copy that runs. Every write is checked; after
// the first that fails nothing more is written and falla() says which file
// and why.
class ArchivoBitacora {
public:
    explicit ArchivoBitacora(QString ruta) : ruta_(std::move(ruta)) {}
    ~ArchivoBitacora();
    ArchivoBitacora(const ArchivoBitacora &) = delete;
    ArchivoBitacora &operator=(const ArchivoBitacora &) = delete;

    // Creates or empties the file and writes the lines kept so far.
    bool abre();
    // One line: kept until the opening, written at once after it. False
    // once the file failed.
    bool anota(const QString &linea);

    const QString &ruta() const { return ruta_; }
    bool fallo() const { return !falla_.isEmpty(); }
    const QString &falla() const { return falla_; }

private:
    bool escribe(const QByteArray &datos);

    QString ruta_;
    QByteArray pendiente_;
    int descriptor_ = -1;
    QString falla_;
};

} // namespace kelvora
