#pragma once

#include "comun/InformeEjecucion.h"
#include "comun/Pantalla.h"

#include <QHash>
#include <QString>

namespace kelvora {

struct Contexto;

// The family's common-services component: error question, password
// encodings and the translation of statements into the Access dialect.
class clsUtilidades {
public:
    clsUtilidades(Pantalla &pantalla, InformeEjecucion &informe) : pantalla_(pantalla), informe_(informe) {}

    // Tells what happened in plain words, then the error's number and
    // description, and asks whether to end the application; true is yes.
    bool ManejaError(qint32 numero, const QString &descripcion);
    // How many errors have been reported so far: those that reached
    // ManejaError and the tasks that could not run.
    int ErroresInformados() const { return errores_; }
    // Counts an error that a routine reported its own way, for the run's
    // report (number 0: a condition found by the program itself).
    void CuentaError(qint32 numero, const QString &descripcion);
    // The older of the two encodings that users' files carry: an obfuscation
    // of the text, two hex digits per character.
    static QString CodificaClave(const QString &texto, const QString &clave);
    // A password as it is stored in Passw_Usuario: a salted, slow derivation
    // (below the class) that differs on every call. With distingueMayusculas
    // false the text is put in capitals first.
    static QString EncriptaClave(const QString &texto, bool distingueMayusculas);
    // Whether a password as typed matches a stored one in any encoding the
    // table may hold: EncriptaClave's, the unsalted SHA-256 digest that
    // earlier versions stored (64 upper-case hex digits), or CodificaClave's
    // of the trimmed text with an empty key. An empty stored text never
    // matches. Every call does the same slow derivation whatever the stored
    // text is (pass an empty one for a user that does not exist), so its time
    // does not tell which case it met.
    static bool ClaveCorresponde(const QString &tecleada, const QString &guardada);
    // Starts the component afresh: forgets the statement translations.
    bool Inicializa();
    // The statement rewritten from the SQL Server dialect into the Access one.
    QString TraduceSQL(const QString &sql);

private:
    Pantalla &pantalla_;
    InformeEjecucion &informe_;
    QHash<QString, QString> traducciones_;
    int errores_ = 0;
};

// The statement as the connected engine needs it: unchanged, or translated
// into the Access dialect when the engine is Access.
QString AdaptaSQL(Contexto &ctx, const QString &sql);

} // namespace kelvora
