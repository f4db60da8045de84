#include "core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>

#include "platform/base/codepage.h"
#include "platform/base/datetime.h"

QString LogFileName(int kind) {
    switch (kind) {
        case 16:
            return QStringLiteral("log_forestry.txt");
        case 1:
        case 4:
        case 8:
            return QStringLiteral("log_vesmar.txt");
        case 2:
            return QStringLiteral("log_kolind.txt");
        default:
            return QString();
    }
}

QString LogFilePath(const QString& folder, int kind) {
    const QString name = LogFileName(kind);
    if (folder.isEmpty() || name.isEmpty()) {
        return QString();
    }
    // The separator is always added; a doubled '/' is accepted by the file system.
    return folder + QLatin1Char('/') + name;
}

namespace {

// Opens the log for one entry, or gives -1. Only a regular file is a log: a named pipe that
// nobody reads, a device or a socket standing under the log's name would block the write (and
// with it the host) or take text that is not meant for it, so such a name is skipped like any
// other log that cannot be written. The open itself never waits (a pipe without a reader
// fails it at once, one with a reader is then refused by its type), and the file is emptied
// only once it is known to be a file.
int openLog(const QString& path, bool create) {
    const QByteArray name = QFile::encodeName(path);
    int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    flags |= create ? O_CREAT : O_APPEND;  // appending never creates the log
    const int fd = ::open(name.constData(), flags, 0666);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (create && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void writeEntry(const QString& folder, int kind, const QString& stampPicture,
                const QString& message, bool create) noexcept {
    try {
        const QString path = LogFilePath(folder, kind);
        if (path.isEmpty()) {
            return;
        }
        const int fd = openLog(path, create);
        if (fd < 0) {
            return;
        }
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return;
        }
        const QString stamp = base::formatDateTime(QDateTime::currentDateTime(), stampPicture);
        QString line = QStringLiteral("[%1] %2").arg(stamp, message);
        // Line breaks inside the message become the file's CR LF line breaks.
        line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        line.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        line += QLatin1String("\r\n");
        // A locale whose code set the converters do not know is told once, in the first log
        // written after it was met.
        const QString notice = base::takeCodePageNotice();
        if (!notice.isEmpty()) {
            line += QStringLiteral("[%1] %2\r\n").arg(stamp, notice);
        }
        file.write(base::toSystem(line));
    } catch (...) {
        // Logging happens inside the callers' own error handling: it must never fail them.
    }
}

}  // namespace

void CreateLog(const QString& folder, int kind, const QString& message) {
    writeEntry(folder, kind, QStringLiteral("yy.mm.dd hh:nn:ss"), message, true);
}

void WriteLog(const QString& folder, int kind, const QString& message) {
    writeEntry(folder, kind, QStringLiteral("yy.mm.dd hh:nn:ss zzz"), message, false);
}
