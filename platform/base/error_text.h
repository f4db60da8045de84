#pragma once

#include <QString>

namespace base {

// Why a call of the system failed, from its error number, as a user reads it in a message
// after the file or folder it names: in Russian, in lower case, without a full stop ("нет
// прав доступа", "недостаточно места на диске"). The C library's own texts are English.
QString errorText(int errorNumber);

// Why the file cannot be opened for reading now, as errorText says it: for the message of a
// read that failed through a layer which keeps no error number (QFile says it in English).
QString readFailureText(const QString& path);

}  // namespace base
