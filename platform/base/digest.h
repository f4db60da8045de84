#pragma once

#include <QByteArray>
#include <QString>

namespace base {

// A new random identifier in its standard form: 36 characters, lower case, no braces.
QString newUuid();

// RFC 4648 Base64, no line breaks.
QByteArray base64(const QByteArray& data);

// The MD5 digest (RFC 1321) as 32 lower-case hexadecimal digits.
QString md5Hex(const QByteArray& data);

}  // namespace base
