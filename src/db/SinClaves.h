#pragma once

#include <QString>

namespace kelvora {

// A statement text as the statement log shows it: every value written into
// the password column of the program's users (Passw_Usuario) reads '***',
// in INSERT ... (columns) VALUES (values), one or more rows, and in
// column = value (SET, WHERE), in every statement of a text that holds
// several (a log line: as built, as sent). Everything else is left as it
// is. Only the log's copy changes; the statement sent is never this one.
QString SinClaves(const QString &sentencia);

} // namespace kelvora
