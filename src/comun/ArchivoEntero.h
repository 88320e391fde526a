#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kelvora {

// Who may read a file the program writes.
enum class ModoArchivo {
    // Its owner only (0600), whatever the file it replaces allowed: reports,
    // logs and copies that hold people's data.
    Privado,
    // A file that exists keeps its owner, group and mode; a new one gets the
    // usual mode (0644 less the umask): the family's shared settings.
    ComoElAnterior,
};

// A file written whole or not at all. The content goes to a new file beside
// it, and only once every byte was written and is on disk does the new file
// take the old one's name: a failure at any point (a full disk, a quota, a
// kill) leaves the old file as it was, or no file at all. Links are followed
// to the file they name. A device or FIFO in the file's place (/dev/stdout)
// is written directly, every write checked.
//
// Where the folder takes no new file, or an existing file's owner cannot be
// handed to the new one, a file ComoElAnterior is rewritten in place instead:
// the room for the new content is reserved first, so a full disk still
// leaves it as it was.
class ArchivoEntero {
public:
    ArchivoEntero(QString ruta, ModoArchivo modo);
    ~ArchivoEntero(); // a file not confirmed is thrown away
    ArchivoEntero(const ArchivoEntero &) = delete;
    ArchivoEntero &operator=(const ArchivoEntero &) = delete;

    // Each returns false once anything failed; falla() then says which
    // file and why, in Spanish.
    bool abre();
    bool escribe(QByteArrayView datos);
    bool confirma();

    const QString &falla() const { return falla_; }
    // Only why, without the file's name.
    const QString &motivo() const { return motivo_; }

private:
    bool falla(int numero);
    bool enSuLugar();

    QString ruta_;
    ModoArchivo modo_;
    QByteArray destino_;   // the file written, links resolved
    QByteArray temporal_;  // the new file beside it; empty when written directly or in place
    QByteArray pendiente_; // the content kept for a rewrite in place
    bool enSuLugar_ = false;
    int descriptor_ = -1;
    QString falla_;
    QString motivo_;
};

// The whole of `contenido` as the file `ruta`; empty when written, else
// why not, naming the file.
QString GuardaArchivo(const QString &ruta, const QByteArray &contenido, ModoArchivo modo);

// Whether a new file can be made at `ruta` (for a report or a log to come)
// without touching what is there: its folder exists and admits writing, or
// the file itself does. Empty when it can, else why not, naming the path.
QString RevisaDestino(const QString &ruta);

} // namespace kelvora
