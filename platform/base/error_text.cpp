/*
 * Maps system error numbers to the Russian phrases that messages put after a path, and finds such
 * a phrase for a failed read by trying to open the file again. errorText is a plain switch in
 * which several numbers share one phrase, and any number it does not list falls back to a text
 * carrying the number itself. readFailureText relies only on the errno of its own open, so it
 * reports why opening fails now, which may differ from what broke the earlier read.
 */
#include "platform/base/error_text.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>

namespace base {

QString errorText(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("недостаточно места на диске");
        case EACCES:
        case EPERM:
            return QStringLiteral("нет прав доступа");
        case EROFS:
            return QStringLiteral("диск доступен только для чтения");
        case ENOENT:
            return QStringLiteral("файл или папка не найдены");
        case ENOTDIR:
            return QStringLiteral("в пути к файлу вместо папки стоит файл");
        case EISDIR:
            return QStringLiteral("под этим именем на диске есть папка");
        case EEXIST:
            return QStringLiteral("файл с этим именем уже есть");
        case EIO:
            return QStringLiteral("ошибка ввода-вывода");
        case EFBIG:
            return QStringLiteral("файл слишком велик");
        case ENAMETOOLONG:
            return QStringLiteral("слишком длинное имя файла");
        case ELOOP:
            return QStringLiteral("слишком много символических ссылок");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("файл занят");
        case EAGAIN:
            return QStringLiteral("файл занят другой программой");
        case ENOLCK:
            return QStringLiteral("файловая система не поддерживает блокировки");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("открыто слишком много файлов");
        case ENOMEM:
            return QStringLiteral("недостаточно памяти");
        case EOPNOTSUPP:
            return QStringLiteral("файловая система не поддерживает эту операцию");
        case EXDEV:
            return QStringLiteral("файлы находятся на разных дисках");
        case EINVAL:
            return QStringLiteral("недопустимое имя или операция");
        case ENOTEMPTY:
            return QStringLiteral("папка не пуста");
        case EMLINK:
            return QStringLiteral("слишком много ссылок на файл");
        case EINTR:
            return QStringLiteral("действие прервано");
        case ENXIO:
        case ENODEV:
            return QStringLiteral("устройство недоступно");
        case ESTALE:
            return QStringLiteral("файл на сетевом диске больше недоступен");
        case ETIMEDOUT:
            return QStringLiteral("истекло время ожидания");
        case ENOSYS:
            return QStringLiteral("система не поддерживает это действие");
        default:
            // An unlisted number such as 9999 gives "системная ошибка 9999".
            return QStringLiteral("системная ошибка %1").arg(errorNumber);
    }
}

QString readFailureText(const QString& path) {
    // The path is encoded the way Qt encodes file names, so the same file Qt failed on is tried;
    // O_CLOEXEC keeps the descriptor from leaking into any child process started meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        // It opens now: what failed was the read itself.
        return errorText(EIO);
    }
    // errno is read straight after the failed open, before another call can overwrite it; a file
    // removed since the read gives the ENOENT phrase.
    return errorText(errno);
}

}  // namespace base
