// Saves one file as a separate process, for the save tests that need another user (started
// under setpriv), a second process saving into the same folder, or a save killed half-way.
//
//   fx_save_file_probe [--pause-after N] [--kill-after N] [--no-unnamed-files] [--space-left N]
//                      PATH SIZE FILL
//
// Writes SIZE bytes of the character FILL to PATH through base::saveFile and prints the result's
// message (nothing on success); exit code 0 on success, 1 on failure, 2 for bad arguments.
// --pause-after N: once N bytes have gone to the device, prints "paused" and waits for a line
//   on standard input (or its end) before writing the rest.
// --kill-after N: once N bytes have gone to the device, kills itself (SIGKILL).
// --no-unnamed-files: a file system without O_TMPFILE.
// --space-left N: the device takes N more bytes, then is full.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/save_file.h"

namespace {

class ProbeLayer : public base::FileLayer {
  public:
    long long pauseAfter = -1;
    long long killAfter = -1;
    long long spaceLeft = -1;
    bool noUnnamedFiles = false;

    int open(const char* path, int flags, mode_t mode) override {
        if (noUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return base::FileLayer::open(path, flags, mode);
    }

    ssize_t write(int fd, const char* data, size_t size) override {
        if (pauseAfter >= 0 && !paused_) {
            if (written_ >= pauseAfter) {
                paused_ = true;
                std::fputs("paused\n", stdout);
                std::fflush(stdout);
                char c = 0;
                while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
                }
            } else {
                size = std::min<size_t>(size, static_cast<size_t>(pauseAfter - written_));
            }
        }
        if (killAfter >= 0) {
            if (written_ >= killAfter) {
                ::raise(SIGKILL);
            }
            size = std::min<size_t>(size, static_cast<size_t>(killAfter - written_));
        }
        if (spaceLeft >= 0) {
            size = std::min<size_t>(size, static_cast<size_t>(spaceLeft));
            if (size == 0) {
                errno = ENOSPC;
                return -1;
            }
        }
        const ssize_t n = base::FileLayer::write(fd, data, size);
        if (n > 0) {
            written_ += n;
            if (spaceLeft >= 0) {
                spaceLeft -= n;
            }
        }
        return n;
    }

  private:
    long long written_ = 0;
    bool paused_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    ProbeLayer layer;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strcmp(argv[i], "--no-unnamed-files") == 0) {
            layer.noUnnamedFiles = true;
        } else if (std::strcmp(argv[i], "--pause-after") == 0 && i + 1 < argc) {
            layer.pauseAfter = std::atoll(argv[++i]);
        } else if (std::strcmp(argv[i], "--kill-after") == 0 && i + 1 < argc) {
            layer.killAfter = std::atoll(argv[++i]);
        } else if (std::strcmp(argv[i], "--space-left") == 0 && i + 1 < argc) {
            layer.spaceLeft = std::atoll(argv[++i]);
        } else {
            return 2;
        }
    }
    if (argc - i != 3 || std::strlen(argv[i + 2]) != 1) {
        return 2;
    }
    const QByteArray bytes(std::atoi(argv[i + 1]), argv[i + 2][0]);
    base::ScopedFileLayer guard(layer);
    const base::SaveResult result = base::saveFile(QFile::decodeName(argv[i]), bytes);
    std::fputs(result.message().toUtf8().constData(), stdout);
    return result.ok() ? 0 : 1;
}
