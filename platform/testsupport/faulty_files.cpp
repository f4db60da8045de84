/*
 * Implements the failing file layer and the tmpfs device. Each FaultyFileLayer call checks its own
 * setting and either sets errno and fails or passes the call on to base::FileLayer; only write
 * keeps state across calls, drawing spaceLeft down and adding to bytesWritten. SmallDevice's
 * constructor makes a folder and mounts on it, and its destructor undoes both in reverse order.
 */
#include "platform/testsupport/faulty_files.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <cerrno>

namespace testsupport {

FaultyFileLayer::FaultyFileLayer() : guard_(*this) {}

int FaultyFileLayer::open(const char* path, int flags, mode_t mode) {
    if (openError != 0) {
        errno = openError;
        return -1;
    }
    // O_TMPFILE carries O_DIRECTORY's bit as well, so only a match on the whole mask tells it
    // apart from a plain directory open.
    if (!unnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = base::FileLayer::open(path, flags, mode);
    if (fd >= 0) {
        created.append(QFile::decodeName(path));
    }
    return fd;
}

ssize_t FaultyFileLayer::write(int fd, const char* data, size_t size) {
    // No limit here; a failed write (-1) adds nothing to the count.
    if (spaceLeft < 0) {
        const ssize_t n = base::FileLayer::write(fd, data, size);
        bytesWritten += std::max<ssize_t>(n, 0);
        return n;
    }
    // With spaceLeft 10, a write of 25 bytes writes 10 and returns 10 (25 under silentLoss),
    // leaving 0; the next write then fails with ENOSPC, or under silentLoss writes nothing and
    // still returns its full size.
    const size_t fits = std::min(size, static_cast<size_t>(spaceLeft));
    if (fits == 0 && !silentLoss) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t n = fits > 0 ? base::FileLayer::write(fd, data, fits) : 0;
    if (n < 0) {
        return n;
    }
    spaceLeft -= n;
    bytesWritten += n;
    return silentLoss ? static_cast<ssize_t>(size) : n;
}

int FaultyFileLayer::sync(int fd) {
    if (syncError != 0) {
        errno = syncError;
        return -1;
    }
    return base::FileLayer::sync(fd);
}

int FaultyFileLayer::close(int fd) {
    // The descriptor is closed before the injected error is reported, so a failing close still
    // releases it.
    const int result = base::FileLayer::close(fd);
    if (closeError != 0) {
        errno = closeError;
        return -1;
    }
    return result;
}

int FaultyFileLayer::rename(const char* from, const char* to) {
    if (renameError != 0) {
        errno = renameError;
        return -1;
    }
    return base::FileLayer::rename(from, to);
}

SmallDevice::SmallDevice(qint64 bytes) {
    // mkdtemp fills in the X's in place; if it fails, path_ stays empty and the destructor touches
    // nothing.
    char pattern[] = "/tmp/forestry-device-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        return;
    }
    path_ = QFile::decodeName(pattern) + QLatin1Char('/');
    const QByteArray options = "size=" + QByteArray::number(bytes);
    mounted_ = ::mount("tmpfs", pattern, "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

SmallDevice::~SmallDevice() {
    const QByteArray folder = QFile::encodeName(path_.chopped(1));
    if (mounted_) {
        ::umount2(folder.constData(), MNT_DETACH);
    }
    if (!path_.isEmpty()) {
        ::rmdir(folder.constData());
    }
}

void SmallDevice::fill() {
    const QByteArray name = QFile::encodeName(path_ + QStringLiteral("filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    const QByteArray block(4096, '\0');
    for (;;) {
        if (::write(fd, block.constData(), block.size()) <= 0) {
            break;
        }
    }
    // The last bytes of a block the device can still take.
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
}

bool SmallDevice::makeReadOnly() {
    return mounted_ && ::mount(nullptr, QFile::encodeName(path_.chopped(1)).constData(), nullptr,
                               MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

}  // namespace testsupport
