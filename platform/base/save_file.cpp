#include "platform/base/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/base/error_text.h"

namespace base {

namespace {

std::atomic<FileLayer*> currentLayer{nullptr};

FileLayer& systemLayer() {
    static FileLayer layer;
    return layer;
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

SaveResult SaveResult::noRecoveryCopy(QString fileName, QString folder, int errorNumber) {
    SaveResult r = failure(std::move(fileName), errorNumber, true);
    r.recoveryFolder_ = std::move(folder);
    return r;
}

QString SaveResult::message() const {
    if (ok()) {
        return QString();
    }
    QString text;
    const SaveFailure kind = failure();
    if (!recoveryFolder_.isEmpty() && kind != SaveFailure::NoSpace) {
        text = QStringLiteral(
                   "Не удается записать файл \"%1\": не удалось сохранить копию для "
                   "восстановления в папке \"%2\" (%3).")
                   .arg(fileName_, recoveryFolder_, errorText(errorNumber_));
        return text + QStringLiteral(" Прежний файл сохранен без изменений.");
    }
    switch (kind) {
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
                       .arg(fileName_, errorText(errorNumber_));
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
// missingFolders: a folder that does not exist yet is no error; the deepest one that does is
// resolved and the rest kept as named (no link can lie below a folder that is not there).
int resolveTarget(QByteArray path, Target& target, bool missingFolders = false) {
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
        if (real == nullptr && missingFolders && errno == ENOENT) {
            QByteArray existing = folder;
            QByteArray rest;
            while (real == nullptr && errno == ENOENT) {
                const int cut = existing.lastIndexOf('/');
                if (cut < 0) {
                    rest = existing + rest;
                    existing = ".";
                } else {
                    rest = existing.mid(cut) + rest;
                    existing = cut == 0 ? QByteArray("/") : existing.left(cut);
                }
                real = ::realpath(existing.constData(), nullptr);
                if (existing == "." || existing == "/") {
                    break;
                }
            }
            if (real == nullptr) {
                return errnoOr(ENOENT);
            }
            target.folder = QByteArray(real) + (rest.startsWith('/') ? rest : '/' + rest);
            std::free(real);
            if (target.folder.startsWith("//")) {
                target.folder.remove(0, 1);
            }
            target.name = name;
            return 0;
        }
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

// ---------------------------------------------------------------------------------------------
// The recovery copy of a save written in place

// A file written in place holds new bytes followed by old ones for as long as the writing takes,
// and a process killed then (or a machine that stops) would leave it so. Before its first byte
// is overwritten, the old and the new bytes go into a recovery copy in the user's own state
// folder, flushed to its device; once the file holds the new bytes in full, the copy goes. The
// next save or read of that file finds a copy still there and completes the file with the new
// bytes, so whoever reads it finds the old text or the new one, never half of each.
//
// Where the file's folder takes new files and the file has one name, the copy lies beside it,
// named after it, readable and writable by those who may read and write the file: every user of
// a shared folder, on any workplace, then completes a save that another one's kill stopped
// (before reading the file and finding half of it). Elsewhere (a folder the user may not write,
// a file with several names), the copy lies in the user's state folder, named by the file's
// device and inode, which every name of the file shares (another hard link finds it too). A copy
// beside the file counts only when its owner may write the file, so that nobody can make
// another user write bytes of their choosing into that user's file. Its form: the magic line, the
// old and the new size (8 bytes each, little-endian), the MD5 of the sizes and both contents, then
// the old bytes and the new ones. A copy that is not complete (the kill came while it was written)
// means the file was not touched yet, and is dropped. A file that is neither the old bytes, the new
// ones, nor a mixture of both, position by position, was written by someone else since: it is left
// as it is.
constexpr char kJournalMagic[] = "forestry in-place save 1\n";
constexpr char kBesideCopyPrefix[] = ".forestry-recovery-";
constexpr qsizetype kJournalHead = sizeof(kJournalMagic) - 1 + 8 + 8 + 16;

QByteArray stateFolder() {
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (state.startsWith('/')) {
        return state;
    }
    QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/')) {
        if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir) {
            home = user->pw_dir;
        }
    }
    return home + "/.local/state";
}

QByteArray journalFolder() {
    return stateFolder() + "/forestry/saves";
}

// Makes the folder and those above it that are missing, each for this user alone.
int makeFolders(const QByteArray& folder) {
    struct stat st {};
    if (::stat(folder.constData(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    }
    const int cut = folder.lastIndexOf('/');
    if (cut > 0) {
        if (const int error = makeFolders(folder.left(cut))) {
            return error;
        }
    }
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        return errnoOr(EIO);
    }
    return 0;
}

QByteArray littleEndian64(quint64 value) {
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

quint64 readLittleEndian64(const char* data) {
    quint64 value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(data[i]);
    }
    return value;
}

QByteArray journalDigest(const QByteArray& sizes, const QByteArray& old, const QByteArray& bytes) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(sizes);
    hash.addData(old);
    hash.addData(bytes);
    return hash.result();
}

// The whole content of an open file, read from its start; false when a read fails.
bool readWhole(int fd, QByteArray& out) {
    out.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof(buffer), at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.append(buffer, n);
        at += n;
    }
}

// Writes the bytes over the file from its start and cuts it to their size; 0 or the errno.
int overwrite(int fd, const QByteArray& bytes) {
    size_t done = 0;
    while (done < static_cast<size_t>(bytes.size())) {
        const ssize_t n =
            ::pwrite(fd, bytes.constData() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errnoOr(EIO) : ENOSPC;
        }
        done += static_cast<size_t>(n);
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        return errnoOr(EIO);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        return errnoOr(EIO);
    }
    return 0;
}

// Whether the file could be what an in-place write from old to new left when it stopped: each
// byte the new one or the old one at its place (or not yet written, beyond the old end), its
// size that of the old file, of the new one, or between them while the new one grew.
bool isMixture(const QByteArray& now, const QByteArray& old, const QByteArray& bytes) {
    const qsizetype size = now.size();
    if (size != bytes.size() && (size < old.size() || size > std::max(old.size(), bytes.size()))) {
        return false;
    }
    for (qsizetype i = 0; i < size; ++i) {
        const char c = now[i];
        const bool fromNew = i < bytes.size() && c == bytes[i];
        const bool fromOld = i < old.size() ? c == old[i] : c == '\0';
        if (!fromNew && !fromOld) {
            return false;
        }
    }
    return true;
}

class Journal {
  public:
    Journal() = default;
    ~Journal() {
        if (fd_ >= 0) {
            if (!keep_) {
                ::unlink(path_.constData());
            }
            ::close(fd_);
        }
    }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Takes the recovery copy of the file (its final path and status) for this process, locked
    // against another save of the same file. create: makes it (and its folders) when absent, beside
    // the file where that can be, else in the state folder; without create, the copy beside the
    // file is looked for first. Returns 0, ENOENT when there is none (without create), or the
    // errno.
    int take(const QByteArray& target, const struct stat& file, bool create) {
        if (file.st_nlink == 1) {
            const int cut = target.lastIndexOf('/');
            const QByteArray folder = cut <= 0 ? QByteArray("/") : target.left(cut);
            path_ = target.left(cut + 1) + kBesideCopyPrefix + target.mid(cut + 1);
            folder_ = folder;
            if (!create) {
                if (takeAt(file, false, true) == 0) {
                    return 0;
                }
            } else if (::access(folder.constData(), W_OK | X_OK) == 0) {
                const int error = takeAt(file, true, true);
                if (error != EACCES && error != EPERM && error != EROFS && error != ENAMETOOLONG) {
                    return error;
                }
            }
        }
        folder_ = journalFolder();
        path_ = folder_ + '/' + QByteArray::number(quint64(file.st_dev), 16) + '-' +
                QByteArray::number(quint64(file.st_ino), 16);
        if (create) {
            if (const int error = makeFolders(folder_)) {
                return error;
            }
        }
        return takeAt(file, create, false);
    }

  private:
    int takeAt(const struct stat& file, bool create, bool beside) {
        // Beside the file the copy may be another user's: it is read and written as the file is.
        const mode_t mode = beside ? (file.st_mode & 0666) : 0600;
        for (int attempt = 0; attempt < 100; ++attempt) {
            int fd =
                ::open(path_.constData(),
                       O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT | O_EXCL : 0), mode);
            if (fd >= 0 && create && beside) {
                // Those the file is shared with through its group share its copy too.
                static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), file.st_gid));
                ::fchmod(fd, mode);
            }
            if (fd < 0 && create && errno == EEXIST) {
                fd = ::open(path_.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            }
            if (fd < 0 && !create && beside && errno == EACCES) {
                fd = ::open(path_.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            }
            if (fd < 0) {
                return errnoOr(EIO);
            }
            if (beside && !trusted(fd, file)) {
                ::close(fd);
                return create ? EACCES : ENOENT;
            }
            int rc = 0;
            do {
                rc = ::flock(fd, LOCK_EX);
            } while (rc != 0 && errno == EINTR);
            struct stat held {};
            struct stat now {};
            if (rc == 0 && ::fstat(fd, &held) == 0 && ::stat(path_.constData(), &now) == 0 &&
                held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
                fd_ = fd;
                keep_ = true;  // until this process knows what it holds
                return 0;
            }
            // Dropped by the save that held it while this one waited.
            ::close(fd);
        }
        return EBUSY;
    }

    // Whether the copy beside the file is one its owner could have written the file with: made
    // by this user, the administrator or the file's owner, or by a member of the group the file
    // is shared with (only a member can give the copy that group), or the file is anyone's to
    // write. A copy with another name (a link to some other file) is none.
    static bool trusted(int fd, const struct stat& file) {
        struct stat copy {};
        if (::fstat(fd, &copy) != 0 || !S_ISREG(copy.st_mode) || copy.st_nlink != 1) {
            return false;
        }
        return copy.st_uid == ::geteuid() || copy.st_uid == 0 || copy.st_uid == file.st_uid ||
               (file.st_mode & S_IWOTH) != 0 ||
               ((file.st_mode & S_IWGRP) != 0 && copy.st_gid == file.st_gid);
    }

  public:
    // Reads a complete record into old and bytes; false for an empty or incomplete copy.
    bool read(QByteArray& old, QByteArray& bytes) const {
        QByteArray all;
        if (!readWhole(fd_, all) || all.size() < kJournalHead || !all.startsWith(kJournalMagic)) {
            return false;
        }
        const char* head = all.constData() + sizeof(kJournalMagic) - 1;
        const quint64 oldSize = readLittleEndian64(head);
        const quint64 newSize = readLittleEndian64(head + 8);
        if (oldSize > quint64(all.size()) || newSize > quint64(all.size()) ||
            quint64(all.size()) != quint64(kJournalHead) + oldSize + newSize) {
            return false;
        }
        old = all.mid(kJournalHead, static_cast<qsizetype>(oldSize));
        bytes = all.mid(kJournalHead + static_cast<qsizetype>(oldSize));
        return journalDigest(QByteArray(head, 16), old, bytes) == QByteArray(head + 16, 16);
    }

    // Records both contents and flushes them to the device; 0 or the errno.
    int record(FileLayer& fs, const QByteArray& old, const QByteArray& bytes) {
        if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
            return errnoOr(EIO);
        }
        keep_ = false;
        const QByteArray sizes =
            littleEndian64(quint64(old.size())) + littleEndian64(quint64(bytes.size()));
        for (const QByteArray& part :
             {QByteArray(kJournalMagic) + sizes + journalDigest(sizes, old, bytes), old, bytes}) {
            if (const int error = writeFully(fs, fd_, part)) {
                return error;
            }
        }
        errno = 0;
        if (fs.sync(fd_) != 0 && errno != EINVAL) {
            return errnoOr(EIO);
        }
        if (fs.size(fd_) != kJournalHead + old.size() + bytes.size()) {
            return ENOSPC;
        }
        // The copy's name must outlast a stop of the machine as well as its bytes.
        const int folder = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        keep_ = true;
        return 0;
    }

    // The file no longer needs the copy (it holds what the copy would make of it), or never did.
    void drop() { keep_ = false; }
    // The file may hold old and new bytes: the copy stays for the next save or read.
    void keep() { keep_ = true; }

    // The folder the copy lies in.
    const QByteArray& folder() const { return folder_; }

  private:
    QByteArray path_;
    QByteArray folder_;
    int fd_ = -1;
    bool keep_ = false;
};

// Completes the file (open for reading and writing) from the copy's record; 0 or the errno of
// the write that failed, when the copy stays.
int completeFrom(Journal& journal, int fd) {
    QByteArray old;
    QByteArray bytes;
    QByteArray now;
    if (!journal.read(old, bytes)) {
        journal.drop();
        return 0;
    }
    if (!readWhole(fd, now)) {
        journal.keep();
        return errnoOr(EIO);
    }
    if (now != bytes && now != old && isMixture(now, old, bytes)) {
        if (const int error = overwrite(fd, bytes)) {
            journal.keep();
            return error;
        }
    }
    journal.drop();
    return 0;
}

// Completes a save of the file that was killed while it wrote in place, when its copy lies beside
// it or in this user's state folder. 0, or the errno that kept it from being completed (the copy
// stays).
int recoverTarget(const QByteArray& file, const struct stat& st) {
    Journal journal;
    if (journal.take(file, st, false) != 0) {
        return 0;  // nothing was interrupted (or nothing this user can see)
    }
    const int fd = ::open(file.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errnoOr(EIO);
        journal.keep();
        return error;
    }
    const int error = completeFrom(journal, fd);
    ::close(fd);
    return error;
}

// Writes the bytes straight into the existing file, which keeps everything it has (owner, group,
// permissions, its other names). Against a kill or a stop of the machine, the recovery copy
// above; against every failure the calls report, the old bytes are written back at once.
SaveResult writeInPlace(FileLayer& fs, const QString& path, const Target& target,
                        const QByteArray& bytes) {
    const QByteArray file = target.path();
    errno = 0;
    const int fd = fs.open(file.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        return SaveResult::failure(path, errnoOr(EIO), true);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errnoOr(EIO);
        fs.close(fd);
        return SaveResult::failure(path, error, true);
    }
    Journal journal;
    if (const int error = journal.take(file, st, true)) {
        fs.close(fd);
        return SaveResult::noRecoveryCopy(path, QFile::decodeName(journal.folder()), error);
    }
    // A save of this file killed since the caller looked (this one holds the copy's lock now).
    if (const int error = completeFrom(journal, fd)) {
        fs.close(fd);
        return SaveResult::failure(path, error, false);
    }
    QByteArray old;
    if (!readWhole(fd, old)) {
        const int error = errnoOr(EIO);
        fs.close(fd);
        return SaveResult::failure(path, error, true);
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
        if (kept) {
            journal.drop();
        } else {
            journal.keep();
        }
        fs.close(fd);
        return SaveResult::failure(path, error, kept);
    };

    if (const int recorded = journal.record(fs, old, bytes)) {
        fs.close(fd);
        return SaveResult::noRecoveryCopy(path, QFile::decodeName(journal.folder()), recorded);
    }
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
        if (kept) {
            journal.drop();
        } else {
            journal.keep();
        }
        return SaveResult::failure(path, error, kept);
    }
    journal.drop();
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

    // A save of this file killed while it wrote in place is completed first, so that the old
    // bytes this one keeps for a failure are whole ones.
    if (regular) {
        if (const int error = recoverTarget(file, old); error != 0) {
            return SaveResult::failure(path, error, false);
        }
        ::lstat(file.constData(), &old);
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

SaveResult recoverSave(const QString& path) {
    Target target;
    if (resolveTarget(QFile::encodeName(path), target) != 0) {
        return SaveResult::success(path);
    }
    const QByteArray file = target.path();
    struct stat st {};
    if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return SaveResult::success(path);
    }
    if (const int error = recoverTarget(file, st)) {
        return SaveResult::failure(path, error, false);
    }
    return SaveResult::success(path);
}

QString finalFileName(const QString& path) {
    Target target;
    if (resolveTarget(QFile::encodeName(path), target, true) != 0) {
        return path;
    }
    return QFile::decodeName(target.path());
}

void saveFileOrThrow(const QString& path, const QByteArray& bytes) {
    saveFile(path, bytes).check();
}

}  // namespace base
