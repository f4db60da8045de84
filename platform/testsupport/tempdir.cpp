/*
 * Implements the per-test folder and the whole-file helpers. TempDir throws when its folder cannot
 * be made, so no test runs without one; readAll returns empty for a file it cannot open, and
 * writeAll throws when it cannot open the file or writes short.
 */
#include "platform/testsupport/tempdir.h"

#include <QFile>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    if (!dir_.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
}

QString TempDir::path() const {
    return dir_.path() + QLatin1Char('/');
}

QString TempDir::file(const QString& name) const {
    return path() + name;
}

QByteArray readAll(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return f.readAll();
}

void writeAll(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write a fixture file");
    }
}

}  // namespace testsupport
