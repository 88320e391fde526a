#pragma once

#include "comun/BloqueoArchivo.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kelvora {

// The folders of the previews' private database copies.
inline const QString kPrefijoCopiaVistaPrevia = QStringLiteral("kelvora-vista-previa-");

// A folder of this process's own in the temporary folder, named after the
// process ("PREFIJO<pid>-XXXXXX"), removed with everything in it when the
// object goes. It holds a lock for as long as it lives, so that a copy that
// was killed leaves a folder any later copy can tell apart and remove.
class CarpetaPrivada {
public:
    // Throws Error when the folder cannot be made or locked.
    CarpetaPrivada(const QString &prefijo, const QString &quien);
    ~CarpetaPrivada();
    CarpetaPrivada(const CarpetaPrivada &) = delete;
    CarpetaPrivada &operator=(const CarpetaPrivada &) = delete;

    const QString &ruta() const { return ruta_; }
    QString archivo(const QString &nombre) const;

private:
    QString ruta_;
    std::unique_ptr<BloqueoArchivo> bloqueo_;
};

// Removes the folders named PREFIJO... in the temporary folder whose lock
// nobody holds: their process is gone. Returns the folders removed.
QStringList BorraCarpetasAbandonadas(const QString &prefijo);

// A folder that only this account can enter, for the per-user locks:
// $XDG_RUNTIME_DIR when it is the user's alone, else kelvora-<uid> in the
// temporary folder, else the user's own kelvora folder in the cache folder
// (~/.cache/kelvora); the last two are made 0700 when missing. A folder that another account owns or that is open to others is
// never used. Empty, with the reason in `motivo`, when none serves.
QString CarpetaDelUsuario(QString &motivo);

} // namespace kelvora
