#include "platform/base/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>

namespace base {

namespace {

std::atomic<FileLayer*> currentLayer{nullptr};

FileLayer& systemLayer() {
    static FileLayer layer;
    return layer;
}

QString reasonOf(int errorNumber) {
    switch (errorNumber) {
        case EIO:
            return QStringLiteral("ошибка ввода-вывода");
        case EFBIG:
            return QStringLiteral("файл слишком велик");
        case ENAMETOOLONG:
            return QStringLiteral("слишком длинное имя файла");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("файл занят");
        default:
            return qt_error_string(errorNumber);
    }
}

// A name beside the target that nothing else uses: "<name>.XXXXXX".
QByteArray tempNameFor(const QByteArray& target) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = target + '.';
    for (int i = 0; i < 6; ++i) {
        name += kChars[QRandomGenerator::global()->bounded(int(sizeof(kChars) - 1))];
    }
    return name;
}

// Makes the rename itself durable; a folder that cannot be synced changes nothing of the save.
void syncFolderOf(const QByteArray& target) {
    const int slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : target.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int errnoOr(int fallback) {
    return errno != 0 ? errno : fallback;
}

}  // namespace

SaveFailure saveFailureOf(int errorNumber) {
    switch (errorNumber) {
        case 0:
            return SaveFailure::None;
        case ENOSPC:
        case EDQUOT:
            return SaveFailure::NoSpace;
        case EACCES:
        case EPERM:
            return SaveFailure::AccessDenied;
        case EROFS:
            return SaveFailure::ReadOnly;
        case ENOENT:
        case ENOTDIR:
            return SaveFailure::NoFolder;
        case EISDIR:
            return SaveFailure::IsFolder;
        default:
            return SaveFailure::Other;
    }
}

SaveResult SaveResult::success(QString fileName) {
    SaveResult r;
    r.fileName_ = std::move(fileName);
    return r;
}

SaveResult SaveResult::failure(QString fileName, int errorNumber, bool keptOld) {
    SaveResult r;
    r.fileName_ = std::move(fileName);
    r.errorNumber_ = errorNumber != 0 ? errorNumber : EIO;
    r.keptOld_ = keptOld;
    return r;
}

QString SaveResult::message() const {
    if (ok()) {
        return QString();
    }
    QString text;
    switch (failure()) {
        case SaveFailure::NoSpace:
            text = QStringLiteral("Недостаточно места на диске: файл \"%1\" не записан.")
                       .arg(fileName_);
            break;
        case SaveFailure::AccessDenied:
            text =
                QStringLiteral("Нет прав на запись файла \"%1\": файл не записан.").arg(fileName_);
            break;
        case SaveFailure::ReadOnly:
            text = QStringLiteral("Диск доступен только для чтения: файл \"%1\" не записан.")
                       .arg(fileName_);
            break;
        case SaveFailure::NoFolder:
            text = QStringLiteral("Не найдена папка файла \"%1\": файл не записан.").arg(fileName_);
            break;
        case SaveFailure::IsFolder:
            text = QStringLiteral("Файл \"%1\" не записан: под этим именем на диске есть папка.")
                       .arg(fileName_);
            break;
        case SaveFailure::None:
        case SaveFailure::Other:
            text = QStringLiteral("Не удается записать файл \"%1\": %2.")
                       .arg(fileName_, reasonOf(errorNumber_));
            break;
    }
    if (keptOld_) {
        text += QStringLiteral(" Прежний файл сохранен без изменений.");
    }
    return text;
}

void SaveResult::check() const {
    if (!ok()) {
        throw SaveError(*this);
    }
}

SaveError::SaveError(const SaveResult& result) : Error(result.message()), result_(result) {}

// ---------------------------------------------------------------------------------------------
// The file layer

FileLayer::~FileLayer() = default;

int FileLayer::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

ssize_t FileLayer::write(int fd, const char* data, size_t size) {
    return ::write(fd, data, size);
}

int FileLayer::sync(int fd) {
    return ::fsync(fd);
}

qint64 FileLayer::size(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return -1;
    }
    return static_cast<qint64>(st.st_size);
}

int FileLayer::close(int fd) {
    return ::close(fd);
}

int FileLayer::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileLayer::remove(const char* path) {
    return ::unlink(path);
}

FileLayer& fileLayer() {
    FileLayer* layer = currentLayer.load();
    return layer != nullptr ? *layer : systemLayer();
}

ScopedFileLayer::ScopedFileLayer(FileLayer& layer) : previous_(currentLayer.exchange(&layer)) {}

ScopedFileLayer::~ScopedFileLayer() {
    currentLayer.store(previous_);
}

// ---------------------------------------------------------------------------------------------
// Saving

SaveResult saveFile(const QString& path, const QByteArray& bytes) {
    FileLayer& fs = fileLayer();
    QString targetName = path;
    const QFileInfo link(path);
    if (link.isSymLink() && !link.symLinkTarget().isEmpty()) {
        targetName = link.symLinkTarget();
    }
    const QByteArray target = QFile::encodeName(targetName);

    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) {
        return SaveResult::failure(path, EISDIR, false);
    }
    const bool regular = existed && S_ISREG(old.st_mode);
    const auto failed = [&](int error) { return SaveResult::failure(path, error, regular); };

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = tempNameFor(target);
        errno = 0;
        fd = fs.open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     regular ? (old.st_mode & 07777) : 0666);
        if (fd < 0 && errno != EEXIST) {
            return failed(errnoOr(EIO));
        }
    }
    if (fd < 0) {
        return failed(EEXIST);
    }
    // The new file must not be readable by more people than the old one was; the umask may have
    // taken bits the old file had, which it keeps.
    if (regular) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    const auto abandon = [&](int error, bool open) {
        if (open) {
            fs.close(fd);
        }
        fs.remove(temp.constData());
        return failed(error);
    };

    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        errno = 0;
        const ssize_t n = fs.write(fd, data, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return abandon(errnoOr(EIO), true);
        }
        if (n == 0) {
            // A device that takes nothing more without saying why is a full one.
            return abandon(ENOSPC, true);
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    errno = 0;
    if (fs.sync(fd) != 0 && errno != EINVAL) {
        return abandon(errnoOr(EIO), true);
    }
    // What lies on the device, not what the calls said they wrote.
    const qint64 written = fs.size(fd);
    if (written != bytes.size()) {
        return abandon(written >= 0 && written < bytes.size() ? ENOSPC : EIO, true);
    }
    errno = 0;
    if (fs.close(fd) != 0) {
        return abandon(errnoOr(EIO), false);
    }
    errno = 0;
    if (fs.rename(temp.constData(), target.constData()) != 0) {
        return abandon(errnoOr(EIO), false);
    }
    syncFolderOf(target);
    return SaveResult::success(path);
}

void saveFileOrThrow(const QString& path, const QByteArray& bytes) {
    saveFile(path, bytes).check();
}

}  // namespace base
