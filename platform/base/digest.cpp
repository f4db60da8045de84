/*
 * Thin wrappers over Qt that give a random UUID in lower case without braces, Base64 of bytes, and
 * an MD5 digest as lower-case hex.
 */
#include "platform/base/digest.h"

#include <QCryptographicHash>
#include <QUuid>

namespace base {

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QByteArray base64(const QByteArray& data) {
    return data.toBase64();
}

QString md5Hex(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

}  // namespace base
