#include "platform/base/error.h"

#include <cerrno>

namespace base {

Error::Error(QString message, QString detail)
    : message_(std::move(message)), detail_(std::move(detail)), utf8_(message_.toStdString()) {}

QString messageOf(const std::exception& e) {
    if (auto* err = dynamic_cast<const Error*>(&e)) {
        return err->message();
    }
    return QString::fromUtf8(e.what());
}

QString systemErrorText(int error) {
    switch (error) {
        case ENOENT:
            return QStringLiteral("файл или папка не найдены");
        case ENOTDIR:
            return QStringLiteral("часть пути не является папкой");
        case EACCES:
            return QStringLiteral("нет прав доступа");
        case EPERM:
            return QStringLiteral("действие не разрешено");
        case ENOSPC:
            return QStringLiteral("недостаточно места на диске");
        case EDQUOT:
            return QStringLiteral("превышена квота на диске");
        case EROFS:
            return QStringLiteral("диск доступен только для чтения");
        case EIO:
            return QStringLiteral("ошибка ввода-вывода");
        case EISDIR:
            return QStringLiteral("на месте файла находится папка");
        case EEXIST:
            return QStringLiteral("файл с таким именем уже существует");
        case ENOTEMPTY:
            return QStringLiteral("папка не пуста");
        case ENAMETOOLONG:
            return QStringLiteral("слишком длинное имя файла");
        case ELOOP:
            return QStringLiteral("слишком много символических ссылок");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("файл занят");
        case EFBIG:
            return QStringLiteral("файл слишком велик");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("открыто слишком много файлов");
        case ENOMEM:
            return QStringLiteral("недостаточно памяти");
        case EXDEV:
            return QStringLiteral("файлы находятся на разных дисках");
        case EMLINK:
            return QStringLiteral("слишком много ссылок на файл");
        case EAGAIN:
            return QStringLiteral("ресурс временно занят");
        case EINTR:
            return QStringLiteral("действие прервано");
        case ENXIO:
        case ENODEV:
            return QStringLiteral("устройство недоступно");
        case ESTALE:
            return QStringLiteral("файл на сетевом диске больше недоступен");
        case ETIMEDOUT:
            return QStringLiteral("истекло время ожидания");
        case ENOTSUP:
            return QStringLiteral("файловая система не поддерживает это действие");
        case ENOSYS:
            return QStringLiteral("система не поддерживает это действие");
        case ENOLCK:
            return QStringLiteral("нет свободных блокировок файлов");
        case EINVAL:
            return QStringLiteral("недопустимое действие");
        default:
            return QStringLiteral("системная ошибка %1").arg(error);
    }
}

}  // namespace base
