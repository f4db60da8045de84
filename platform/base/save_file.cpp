#include "platform/base/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <QFile>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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
        case ELOOP:
            return QStringLiteral("слишком много символических ссылок");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("файл занят");
        default:
            return qt_error_string(errorNumber);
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

SaveResult SaveResult::readOnlyFile(QString fileName) {
    SaveResult r = failure(std::move(fileName), EACCES, true);
    r.readOnlyFile_ = true;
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
        case SaveFailure::ReadOnlyFile:
            text = QStringLiteral("Файл \"%1\" доступен только для чтения: файл не записан.")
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

namespace {

// The one form of name a save gives its new file while that file has a name of its own. It does
// not grow with the target's name (a name of 255 bytes is a valid target), and it is hidden and
// recognisable, so that what a killed save left can be told from the user's files.
constexpr char kTempPrefix[] = ".forestry-save-";
constexpr int kTempRandom = 6;
constexpr char kTempChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

QByteArray newTempName() {
    QByteArray name(kTempPrefix);
    for (int i = 0; i < kTempRandom; ++i) {
        name += kTempChars[QRandomGenerator::global()->bounded(int(sizeof(kTempChars) - 1))];
    }
    return name;
}

bool isTempName(const char* name) {
    const size_t prefix = sizeof(kTempPrefix) - 1;
    if (std::strncmp(name, kTempPrefix, prefix) != 0 || std::strlen(name) != prefix + kTempRandom) {
        return false;
    }
    for (const char* c = name + prefix; *c != '\0'; ++c) {
        if (std::strchr(kTempChars, *c) == nullptr) {
            return false;
        }
    }
    return true;
}

// The file a path finally names: its folder as the file system resolves it, and its name there,
// which is not a symbolic link (or names nothing yet).
struct Target {
    QByteArray folder;
    QByteArray name;

    QByteArray path() const { return folder == "/" ? "/" + name : folder + '/' + name; }
};

// Resolves every level: the folders through realpath (links among them included), then the last
// name while it is a link, each link's text taken relative to the folder it lies in. Returns 0
// or the errno that explains why the path names no file that could be written.
int resolveTarget(QByteArray path, Target& target) {
    // As many links as the kernel follows in one path.
    for (int hops = 0; hops <= 40; ++hops) {
        const int slash = path.lastIndexOf('/');
        const QByteArray folder = slash < 0    ? QByteArray(".")
                                  : slash == 0 ? QByteArray("/")
                                               : path.left(slash);
        const QByteArray name = path.mid(slash + 1);
        if (name.isEmpty() || name == "." || name == "..") {
            struct stat st {};
            return ::stat(path.isEmpty() ? "." : path.constData(), &st) == 0 && S_ISDIR(st.st_mode)
                       ? EISDIR
                       : ENOENT;
        }
        char* real = ::realpath(folder.constData(), nullptr);
        if (real == nullptr) {
            return errnoOr(ENOENT);
        }
        target.folder = real;
        std::free(real);
        target.name = name;

        const QByteArray full = target.path();
        struct stat st {};
        if (::lstat(full.constData(), &st) != 0) {
            return errno == ENOENT ? 0 : errnoOr(EIO);
        }
        if (!S_ISLNK(st.st_mode)) {
            return 0;
        }
        QByteArray text(PATH_MAX, '\0');
        const ssize_t n = ::readlink(full.constData(), text.data(), text.size());
        if (n <= 0 || n >= text.size()) {
            return n < 0 ? errnoOr(EIO) : ENAMETOOLONG;
        }
        text.truncate(n);
        path = text.startsWith('/') ? text : target.folder + '/' + text;
    }
    return ELOOP;
}

// The target's folder, open for the length of one save. Every save holds it locked in shared
// mode while a new file of its own may stand in the folder under the hidden form; the one that
// gets it exclusively knows that no save is under way there, so every name of that form is a
// killed save's remnant and goes. A folder that cannot be opened or locked changes nothing of
// the save itself; only the remnants then wait for a later save.
// Writes all the bytes at the descriptor's position; 0, or the error that stopped it.
int writeFully(FileLayer& fs, int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        errno = 0;
        const ssize_t n = fs.write(fd, data, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return errnoOr(EIO);
        }
        if (n == 0) {
            // A device that takes nothing more without saying why is a full one.
            return ENOSPC;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

class FolderLock {
  public:
    explicit FolderLock(const QByteArray& folder)
        : fd_(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) {
            return;
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            removeRemnants();
        }
        // Going from the exclusive lock to the shared one is not atomic: another save may take
        // the exclusive one in between, for as long as its clean-up takes.
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (::flock(fd_, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
                return;
            }
            ::usleep(10000);
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    int fd() const { return fd_; }

    // Makes a rename in the folder durable.
    void sync() const {
        if (fd_ >= 0) {
            ::fsync(fd_);
        }
    }

  private:
    void removeRemnants() const {
        const int listFd = ::dup(fd_);
        if (listFd < 0) {
            return;
        }
        DIR* dir = ::fdopendir(listFd);
        if (dir == nullptr) {
            ::close(listFd);
            return;
        }
        while (const dirent* entry = ::readdir(dir)) {
            struct stat st {};
            if (isTempName(entry->d_name) &&
                ::fstatat(fd_, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode)) {
                ::unlinkat(fd_, entry->d_name, 0);
            }
        }
        ::closedir(dir);
    }

    int fd_;
};

// The file's access list (users and groups it is shared with one by one), or nothing.
constexpr char kAccessList[] = "system.posix_acl_access";

QByteArray accessListOf(const QByteArray& file) {
    const ssize_t size = ::lgetxattr(file.constData(), kAccessList, nullptr, 0);
    if (size <= 0) {
        return QByteArray();
    }
    QByteArray value(size, '\0');
    const ssize_t n = ::lgetxattr(file.constData(), kAccessList, value.data(), value.size());
    return n > 0 ? value.left(n) : QByteArray();
}

bool isPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

// How a save through a new file ended.
struct Attempt {
    enum Kind { Done, Failed, InPlace, NoUnnamedFiles } kind;
    int error = 0;
};

// Writes the bytes into a new file in the target's folder and puts it in the target's place.
// unnamed: the new file has no name until it is complete (O_TMPFILE); else it is made under a
// hidden name of the one form. existing: the target's status, or nullptr for a new file.
Attempt replaceThroughNewFile(FileLayer& fs, const Target& target, const FolderLock& folder,
                              const struct stat* existing, const QByteArray& bytes, bool unnamed) {
    const QByteArray file = target.path();
    const mode_t mode = existing != nullptr ? (existing->st_mode & 07777) : 0666;
    QByteArray temp;  // the new file's name in the folder, once it has one
    int fd = -1;
    if (unnamed) {
        errno = 0;
        fd = fs.open(target.folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & 0777);
        if (fd < 0) {
            const int error = errnoOr(EIO);
            // EISDIR: a kernel that does not know the flag opens the folder itself.
            if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
                return {Attempt::NoUnnamedFiles};
            }
            return {isPermissionError(error) ? Attempt::InPlace : Attempt::Failed, error};
        }
    } else {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = target.folder + '/' + newTempName();
            errno = 0;
            fd = fs.open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
            if (fd < 0 && errno != EEXIST) {
                const int error = errnoOr(EIO);
                return {isPermissionError(error) ? Attempt::InPlace : Attempt::Failed, error};
            }
        }
        if (fd < 0) {
            return {Attempt::Failed, EEXIST};
        }
    }
    const auto abandon = [&](int error, bool open) {
        if (open) {
            fs.close(fd);
        }
        if (!temp.isEmpty()) {
            fs.remove(temp.constData());
        }
        return Attempt{Attempt::Failed, error};
    };

    if (existing != nullptr) {
        // A file shared through its group stays with its owner and group. The new file is the
        // process's own; where the process may not give it the old owner and group, the old file
        // is written in place rather than taken from them.
        struct stat now {};
        if (::fstat(fd, &now) != 0) {
            return abandon(errnoOr(EIO), true);
        }
        if ((now.st_uid != existing->st_uid || now.st_gid != existing->st_gid) &&
            ::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
            abandon(0, true);
            return {Attempt::InPlace};
        }
        // The new file must not be readable by more people than the old one was; the umask may
        // have taken bits the old file had, which it keeps (and fchown may have cleared).
        ::fchmod(fd, mode);
        // Those the file was shared with one by one keep their access (the list holds the mode
        // bits too).
        const QByteArray acl = accessListOf(file);
        if (!acl.isEmpty() && ::fsetxattr(fd, kAccessList, acl.constData(), acl.size(), 0) != 0) {
            abandon(0, true);
            return {Attempt::InPlace};
        }
    }

    if (const int error = writeFully(fs, fd, bytes)) {
        return abandon(error, true);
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

    if (unnamed) {
        // A name cannot be linked over an existing one: the complete file gets a hidden name
        // first and is renamed over the target like a named one. Only the moment between the
        // two calls can leave it visible, under the hidden form, for a later save to remove.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        const int at = folder.fd() >= 0 ? folder.fd() : AT_FDCWD;
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            const QByteArray name = newTempName();
            const QByteArray linkName = at == AT_FDCWD ? target.folder + '/' + name : name;
            if (::linkat(AT_FDCWD, self.constData(), at, linkName.constData(), AT_SYMLINK_FOLLOW) ==
                    0 ||
                ::linkat(fd, "", at, linkName.constData(), AT_EMPTY_PATH) == 0) {
                temp = target.folder + '/' + name;
                error = 0;
            } else {
                error = errnoOr(EIO);
            }
        }
        if (error != 0) {
            // Without /proc the unnamed file cannot be given a name: write a named one instead.
            fs.close(fd);
            return {error == EEXIST ? Attempt::Failed : Attempt::NoUnnamedFiles, error};
        }
    }
    errno = 0;
    if (fs.close(fd) != 0) {
        return abandon(errnoOr(EIO), false);
    }
    errno = 0;
    if (fs.rename(temp.constData(), file.constData()) != 0) {
        return abandon(errnoOr(EIO), false);
    }
    folder.sync();
    return {Attempt::Done};
}

// Writes the bytes straight into the existing file, which keeps everything it has (owner, group,
// permissions, its other names). Not atomic against a crash; against every failure the calls
// report, the old bytes are kept in memory and written back.
SaveResult writeInPlace(FileLayer& fs, const QString& path, const Target& target,
                        const QByteArray& bytes) {
    const QByteArray file = target.path();
    errno = 0;
    const int fd = fs.open(file.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        return SaveResult::failure(path, errnoOr(EIO), true);
    }
    QByteArray old;
    for (;;) {
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errnoOr(EIO);
            fs.close(fd);
            return SaveResult::failure(path, error, true);
        }
        if (n == 0) {
            break;
        }
        old.append(buffer, n);
    }
    // Space taken before the first old byte is overwritten: a full device then fails the save
    // with the file untouched.
    if (bytes.size() > old.size() &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        (errno == ENOSPC || errno == EDQUOT)) {
        const int error = errno;
        fs.close(fd);
        return SaveResult::failure(path, error, true);
    }

    // Puts the old bytes back; true when the file is as it was.
    const auto restore = [&](int restoreFd) {
        size_t done = 0;
        while (done < static_cast<size_t>(old.size())) {
            const ssize_t n = ::pwrite(restoreFd, old.constData() + done, old.size() - done,
                                       static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return ::ftruncate(restoreFd, static_cast<off_t>(old.size())) == 0 &&
               (::fsync(restoreFd) == 0 || errno == EINVAL);
    };
    const auto fail = [&](int error) {
        const bool kept = restore(fd);
        fs.close(fd);
        return SaveResult::failure(path, error, kept);
    };

    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return fail(errnoOr(EIO));
    }
    if (const int error = writeFully(fs, fd, bytes)) {
        return fail(error);
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        return fail(errnoOr(EIO));
    }
    errno = 0;
    if (fs.sync(fd) != 0 && errno != EINVAL) {
        return fail(errnoOr(EIO));
    }
    const qint64 written = fs.size(fd);
    if (written != bytes.size()) {
        return fail(written >= 0 && written < bytes.size() ? ENOSPC : EIO);
    }
    errno = 0;
    if (fs.close(fd) != 0) {
        const int error = errnoOr(EIO);
        const int again = ::open(file.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool kept = again >= 0 && restore(again);
        if (again >= 0) {
            ::close(again);
        }
        return SaveResult::failure(path, error, kept);
    }
    return SaveResult::success(path);
}

}  // namespace

SaveResult saveFile(const QString& path, const QByteArray& bytes) {
    FileLayer& fs = fileLayer();
    Target target;
    if (const int error = resolveTarget(QFile::encodeName(path), target); error != 0) {
        return SaveResult::failure(path, error, false);
    }
    const QByteArray file = target.path();

    struct stat old {};
    const bool existed = ::lstat(file.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) {
        return SaveResult::failure(path, EISDIR, false);
    }
    const bool regular = existed && S_ISREG(old.st_mode);
    if (regular && ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0) {
        // The user (or the administrator) made the file read-only; a writable folder is no leave
        // to replace it.
        if (isPermissionError(errno)) {
            return SaveResult::readOnlyFile(path);
        }
        if (errno == EROFS) {
            return SaveResult::failure(path, EROFS, true);
        }
    }

    // A new file would take only one of the names of a file that has several.
    if (regular && old.st_nlink > 1) {
        return writeInPlace(fs, path, target, bytes);
    }

    const FolderLock folder(target.folder);
    Attempt attempt =
        replaceThroughNewFile(fs, target, folder, regular ? &old : nullptr, bytes, true);
    if (attempt.kind == Attempt::NoUnnamedFiles) {
        attempt = replaceThroughNewFile(fs, target, folder, regular ? &old : nullptr, bytes, false);
    }
    switch (attempt.kind) {
        case Attempt::Done:
            return SaveResult::success(path);
        case Attempt::InPlace:
            if (regular) {
                return writeInPlace(fs, path, target, bytes);
            }
            break;
        case Attempt::Failed:
        case Attempt::NoUnnamedFiles:
            break;
    }
    return SaveResult::failure(path, attempt.error, regular);
}

void saveFileOrThrow(const QString& path, const QByteArray& bytes) {
    saveFile(path, bytes).check();
}

}  // namespace base
