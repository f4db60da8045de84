#pragma once

#include <QByteArray>
#include <QString>

namespace base {

// The system code page: the code set of the user's locale (LC_CTYPE from the environment),
// read without changing the process locale. Narrow strings at the exports and the log files
// use it. A C/POSIX locale counts as UTF-8, as Qt itself treats it.
QString systemCodePage();

// Tests and the host may pin the code page (for example "CP1251"); an empty name returns to
// the locale's code set.
void setSystemCodePage(const QString& name);

// Conversion between the system code page and our text. Characters the code page cannot
// represent become its replacement character ('?'); a null pointer is empty text.
QString fromSystem(const char* text);
QString fromSystem(const QByteArray& bytes);
QByteArray toSystem(const QString& text);

// The same conversions for a named code page ("UTF-8", "CP1251", "Windows-1251").
// REQUIRES: the code page is known to the converters; otherwise base::Error.
QString decode(const QByteArray& bytes, const QString& codePage);
QByteArray encode(const QString& text, const QString& codePage);

}  // namespace base
