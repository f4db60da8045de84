#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh folder per test, removed afterwards. path() ends with '/', as the host passes folders.
class TempDir {
  public:
    TempDir();
    QString path() const;
    QString file(const QString& name) const;

  private:
    QTemporaryDir dir_;
};

QByteArray readAll(const QString& fileName);
void writeAll(const QString& fileName, const QByteArray& bytes);

}  // namespace testsupport
