#pragma once

#include <QString>

namespace kelvora {

// A statement text as the statement log shows it: every value written into
// the password column of the program's users (Passw_Usuario) reads '***',
// in INSERT ... (columns) VALUES (values), one or more rows, and in
// column = value (SET, WHERE). Everything else is left as it is. Only the
// log's copy of the text changes; the statement sent is never this one.
QString SinClaves(const QString &sentencia);

} // namespace kelvora
