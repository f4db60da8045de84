#include "core/dialogs/private_temp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "core/routines.h"
#include "platform/base/error.h"
#include "platform/base/path.h"

namespace {

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
    throw base::Error(QStringLiteral("%1 \"%2\": %3").arg(what, path, systemMessage(error)));
}

}  // namespace

QString PrivateTempDir() {
    const QString temp = GetTempDir();
    if (temp.isEmpty()) {
        throw base::Error(QStringLiteral("Не найдена папка временных файлов"));
    }
    const QString dir = temp + QStringLiteral("forestry-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(dir);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        fail(QStringLiteral("Не удалось создать папку"), dir, errno);
    }
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        fail(QStringLiteral("Не удалось открыть папку"), dir, errno);
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        throw base::Error(
            QStringLiteral("Папка временных файлов \"%1\" принадлежит другому пользователю")
                .arg(dir));
    }
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        fail(QStringLiteral("Не удалось закрыть доступ к папке"), dir, errno);
    }
    return dir + u'/';
}

QString WritePrivateTempFile(const QString& storedName, const QByteArray& bytes) {
    const QString name = base::lastComponent(storedName);
    if (name.isEmpty()) {
        throw base::Error(QStringLiteral("Недопустимое имя файла \"%1\"").arg(storedName));
    }
    const QString path = PrivateTempDir() + name;
    const QByteArray native = QFile::encodeName(path);
    // The folder is ours alone, so removing an older copy cannot touch anybody else's file.
    if (::unlink(native.constData()) != 0 && errno != ENOENT) {
        fail(QStringLiteral("Не удалось заменить файл"), path, errno);
    }
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(QStringLiteral("Не удалось создать файл"), path, errno);
    }
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(native.constData());
            fail(QStringLiteral("Не удалось записать файл"), path, error);
        }
        data += n;
        left -= n;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(native.constData());
        fail(QStringLiteral("Не удалось записать файл"), path, error);
    }
    return path;
}
