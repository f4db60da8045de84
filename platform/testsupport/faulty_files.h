#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/base/save_file.h"

namespace testsupport {

// A file layer over the system's that fails on purpose, the way a device does, and is in use
// for every save while it lives. Settings (all default to "no fault"):
// - spaceLeft: bytes the device still takes, shared by every save; a write beyond it writes what
//   fits and returns that count, and the next one fails with ENOSPC. -1: no limit.
// - silentLoss: with spaceLeft, the writes claim every byte but keep only what fits (a cache
//   that loses the tail without a word); only the size of the file tells.
// - openError, syncError, closeError, renameError: the errno with which that call fails.
// - unnamedFiles: false for a file system that cannot make files without a name (O_TMPFILE).
// It counts the bytes passed to the device and names the temporary files it created.
class FaultyFileLayer : public base::FileLayer {
  public:
    FaultyFileLayer();

    qint64 spaceLeft = -1;
    bool silentLoss = false;
    int openError = 0;
    int syncError = 0;
    int closeError = 0;
    int renameError = 0;
    bool unnamedFiles = true;

    qint64 bytesWritten = 0;
    QStringList created;  // the files opened through the layer, in order

    int open(const char* path, int flags, mode_t mode) override;
    ssize_t write(int fd, const char* data, size_t size) override;
    int sync(int fd) override;
    int close(int fd) override;
    int rename(const char* from, const char* to) override;

  private:
    base::ScopedFileLayer guard_;
};

// A real small file system (a tmpfs of the given size) mounted on a fresh folder, for the
// kernel's own full device. available() is false where mounting is not permitted (the tests
// that need it then skip). Unmounted when it goes.
class SmallDevice {
  public:
    explicit SmallDevice(qint64 bytes);
    ~SmallDevice();
    SmallDevice(const SmallDevice&) = delete;
    SmallDevice& operator=(const SmallDevice&) = delete;

    bool available() const { return mounted_; }
    // The folder of the device, ending with '/'.
    QString path() const { return path_; }
    // Takes every byte still free with a file of its own.
    void fill();
    // Mounts the device again read-only, with what it holds, as a disk write-protected or
    // mounted so; false where that is not permitted.
    bool makeReadOnly();

  private:
    QString path_;
    bool mounted_ = false;
};

}  // namespace testsupport
