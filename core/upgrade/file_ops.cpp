#include "core/upgrade/file_ops.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/error_text.h"

namespace upgrade::files {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

[[noreturn]] void fail(int error) {
    throw FileError(error);
}

// A file that could not be read.
[[noreturn]] void failReading(int error, const QString& file) {
    throw FileError(error, FileError::Side::Reading, file);
}

// A name in a folder that could not be made, written, renamed or removed: the folder is named.
[[noreturn]] void failWriting(int error, const QString& name) {
    throw FileError(error, FileError::Side::Writing, QFileInfo(name).absolutePath());
}

// Files being filled are the owner's alone.
constexpr mode_t kPrivateMode = 0600;

// The extended attribute that holds a file's access list.
constexpr char kAccessList[] = "system.posix_acl_access";

// Closes a descriptor when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting a failed close (the last chance to see a write error).
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (fd >= 0 && ::close(fd) != 0) {
            fail(errno);
        }
    }

  private:
    int fd_;
};

int openRead(const QString& path) {
    int fd;
    do {
        fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        failReading(errno, path);
    }
    return fd;
}

void writeAll(int fd, const char* data, size_t size, const QString& to) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWriting(errno, to);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Copies every byte of in (the file `from`), from its start, to out (the new file `to`) and
// flushes out. The position of in is left as it was, so a descriptor kept open can be copied
// again.
void copyContent(int in, int out, const QString& from, const QString& to) {
    std::vector<char> buffer(1 << 20);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(in, buffer.data(), buffer.size(), at);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failReading(errno, from);
        }
        if (n == 0) {
            break;
        }
        writeAll(out, buffer.data(), static_cast<size_t>(n), to);
        at += n;
    }
    if (::fsync(out) != 0) {
        failWriting(errno, to);
    }
}

// Opens the new file `to` exclusively; -1 with errno set when that fails.
int createExclusive(const QString& to, mode_t mode) {
    return ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

// Gives the open file the permission bits, whatever the umask says; a change the file system
// refuses is no error.
void changeMode(int fd, mode_t mode) {
    if (::fchmod(fd, mode) != 0 && !changeRefused(errno)) {
        fail(errno);
    }
}

// Fills the new file `to` (open on out) with the bytes of in (the file `from`), then gives it
// the access `like` (a read-only mode only once it is full), or when none is given the owner's
// alone. A failure removes it again.
void fillNew(int in, const QString& from, Fd& out, const QString& to, const Access* like) {
    try {
        copyContent(in, out.get(), from, to);
        if (like != nullptr) {
            takeAccess(out.get(), *like);
        } else {
            changeMode(out.get(), kPrivateMode);
        }
        out.close();
    } catch (...) {
        ::unlink(native(to).constData());
        throw;
    }
}

// The claim's lock: a write lock on byte 0, owned by the open file description.
struct flock claimLock(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return lock;
}

QString uniqueEnding() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 12; ++i) {
        s += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    }
    return s;
}

// Errors that say "this file system has no hard links" rather than "this name is taken".
bool noLinks(int error) {
    return error == EPERM || error == EXDEV || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EMLINK || error == ENOSYS;
}

// Copies the file `from` open on `in` into a new file named `prefix` + a unique ending, which gets
// the access `like` once full (the owner's alone without it); see copyToNewFile.
QString copyToUniqueFile(int in, const QString& from, const QString& prefix, Claim* claim,
                         const Access* like) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = prefix + uniqueEnding();
        Fd out(createExclusive(name, kPrivateMode));
        if (out.get() < 0) {
            if (errno == EEXIST) {
                continue;
            }
            failWriting(errno, name);
        }
        if (claim != nullptr) {
            struct flock lock = claimLock(F_WRLCK);
            const int held = ::fcntl(out.get(), F_OFD_SETLK, &lock) == 0
                                 ? ::fcntl(out.get(), F_DUPFD_CLOEXEC, 0)
                                 : -1;
            if (held < 0) {
                const int error = errno;
                ::unlink(native(name).constData());
                failWriting(error, name);
            }
            claim->adopt(held);
        }
        fillNew(in, from, out, name, like);
        return name;
    }
    failWriting(EEXIST, prefix);
}

}  // namespace

namespace {

QString failureText(int error, FileError::Side side, const QString& path) {
    const QString cause = base::errorText(error);
    switch (side) {
        case FileError::Side::Reading:
            return QStringLiteral("Не удается прочитать файл \"%1\": %2.").arg(path, cause);
        case FileError::Side::Writing:
            return QStringLiteral("Не удается записать в папку \"%1\": %2.").arg(path, cause);
        case FileError::Side::Unknown:
            break;
    }
    return cause.left(1).toUpper() + cause.mid(1) + u'.';
}

}  // namespace

FileError::FileError(int error, Side side, const QString& path)
    : base::Error(failureText(error, side, path)), error_(error), side_(side), path_(path) {}

bool exists(const QString& path) {
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
}

mode_t modeOf(const QString& path) {
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0) {
        return 0644;
    }
    return st.st_mode & 07777;
}

Claim::~Claim() {
    release();
}

void Claim::adopt(int fd) {
    release();
    fd_ = fd;
}

void Claim::release() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool claimed(const QString& path) {
    Fd fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) {
        return false;
    }
    struct flock lock = claimLock(F_WRLCK);
    if (::fcntl(fd.get(), F_OFD_GETLK, &lock) != 0) {
        return false;
    }
    return lock.l_type != F_UNLCK;
}

QString copyToNewFile(const QString& from, const QString& prefix, Claim* claim) {
    Fd in(openRead(from));
    return copyToUniqueFile(in.get(), from, prefix, claim, nullptr);
}

OpenFile::~OpenFile() {
    close();
}

void OpenFile::open(const QString& path) {
    close();
    fd_ = openRead(path);
}

void OpenFile::close() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

QString workPrefix(const QString& dbFile) {
    // In the folder as the path spells it: a ".." after a linked folder is left to the file
    // system, which knows where that folder really is.
    const qsizetype slash = dbFile.lastIndexOf(u'/');
    return dbFile.left(slash + 1) + u'.' + dbFile.mid(slash + 1) + QStringLiteral("~upgrade~");
}

QString workName(const QString& dbFile) {
    return workPrefix(dbFile) + uniqueEnding();
}

QString finalTarget(const QString& path) {
    struct stat st;
    if (::lstat(native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return path;
    }
    // The file system resolves every level, and a ".." after a linked folder leads where that
    // folder really is: no part of the path is taken apart as text.
    auto resolved = [](const QString& p) -> QString {
        char buffer[PATH_MAX];
        return ::realpath(native(p).constData(), buffer) != nullptr ? QFile::decodeName(buffer)
                                                                    : QString();
    };
    if (const QString existing = resolved(path); !existing.isEmpty()) {
        return existing;
    }
    // A chain that ends at a name not there yet: followed link by link, each link's folder
    // resolved first.
    QString current = path;
    for (int depth = 0; depth < 40; ++depth) {
        const qsizetype slash = current.lastIndexOf(u'/');
        const QString name = current.mid(slash + 1);
        QString folder = resolved(slash < 0 ? QStringLiteral(".") : current.left(slash + 1));
        if (folder.isEmpty() || name.isEmpty()) {
            return current;
        }
        if (!folder.endsWith(u'/')) {
            folder += u'/';
        }
        current = folder + name;
        if (::lstat(native(current).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(native(current).constData(), buffer, sizeof buffer);
        if (n < 0) {
            fail(errno);
        }
        const QString target = QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(n)));
        current = target.startsWith(u'/') ? target : folder + target;
    }
    fail(ELOOP);
}

void setMode(const QString& path, mode_t mode) {
    if (::chmod(native(path).constData(), mode) != 0 && !changeRefused(errno)) {
        fail(errno);
    }
}

void createPrivate(const QString& path) {
    Fd fd(createExclusive(path, kPrivateMode));
    if (fd.get() < 0) {
        failWriting(errno, path);
    }
    try {
        changeMode(fd.get(), kPrivateMode);
        fd.close();
    } catch (...) {
        ::unlink(native(path).constData());
        throw;
    }
}

Access accessOf(const QString& path) {
    Fd fd(openRead(path));
    return accessOf(fd.get());
}

Access accessOf(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        fail(errno);
    }
    Access access{st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777), {}};
    // A file system without access lists, or a file without one, has none to keep.
    const ssize_t size = ::fgetxattr(fd, kAccessList, nullptr, 0);
    if (size > 0) {
        access.accessList.resize(size);
        const ssize_t n =
            ::fgetxattr(fd, kAccessList, access.accessList.data(), access.accessList.size());
        access.accessList.resize(n > 0 ? n : 0);
    }
    return access;
}

bool changeRefused(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

void takeAccess(int fd, const Access& like) {
    Access now = accessOf(fd);
    if (now.owner != like.owner || now.group != like.group) {
        // The owner can be given only by the administrator; a member of the group may still
        // give the file its group. EINVAL: an owner or group this system (or namespace) does
        // not know, which is refused as well.
        auto refused = [](int error) { return changeRefused(error) || error == EINVAL; };
        if (::fchown(fd, like.owner, like.group) != 0) {
            if (!refused(errno)) {
                fail(errno);
            }
            if (now.group != like.group && ::fchown(fd, static_cast<uid_t>(-1), like.group) != 0 &&
                !refused(errno)) {
                fail(errno);
            }
        }
        now = accessOf(fd);
    }
    mode_t mode = like.mode;
    const bool groupKept = now.group == like.group;
    if (!groupKept) {
        mode &= ~mode_t(070);
    }
    // Also where nothing changed: a change of owner clears the set-id bits.
    changeMode(fd, mode);
    // The list holds the permission bits too, and grants its entries beside the group's.
    if (groupKept && !like.accessList.isEmpty() &&
        ::fsetxattr(fd, kAccessList, like.accessList.constData(),
                    static_cast<size_t>(like.accessList.size()), 0) != 0 &&
        !changeRefused(errno) && errno != EINVAL) {
        fail(errno);
    }
}

Access accessTakeable(int fd, const Access& like) {
    Access would = accessOf(fd);
    const uid_t self = ::geteuid();
    if (self == 0) {
        would.owner = like.owner;
        would.group = like.group;
    } else if (would.group != like.group) {
        bool member = ::getegid() == like.group;
        const int count = ::getgroups(0, nullptr);
        std::vector<gid_t> groups(static_cast<size_t>(std::max(count, 0)));
        if (count > 0 && ::getgroups(count, groups.data()) == count) {
            member = member || std::find(groups.begin(), groups.end(), like.group) != groups.end();
        }
        if (member) {
            would.group = like.group;
        }
    }
    const bool groupKept = would.group == like.group;
    would.mode = groupKept ? like.mode : (like.mode & ~mode_t(070));
    would.accessList = groupKept ? like.accessList : QByteArray();
    return would;
}

namespace {

// True when the user is one of the group (as primary or further group); true as well for a user
// this system has no entry for.
bool memberOf(uid_t user, gid_t group) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return true;
    }
    if (found->pw_gid == group) {
        return true;
    }
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
            return false;
        }
    }
    groups.resize(static_cast<size_t>(count));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

}  // namespace

bool keepsEveryonesAccess(const Access& was, const Access& now) {
    if (now.owner == was.owner) {
        return true;
    }
    const mode_t ownerBits = (was.mode >> 6) & 07;
    const mode_t groupBits = (was.mode >> 3) & 07;
    return now.group == was.group && (now.mode & 0777) == (was.mode & 0777) &&
           now.accessList == was.accessList && (ownerBits & ~groupBits) == 0 &&
           memberOf(was.owner, was.group);
}

void takeAccess(const QString& path, const Access& like) {
    Fd fd(openRead(path));
    takeAccess(fd.get(), like);
    fd.close();
}

qint64 sizeOf(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        fail(errno);
    }
    return static_cast<qint64>(st.st_size);
}

bool lockedByOthers(int fd, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    if (::fcntl(fd, F_GETLK, &lock) != 0) {
        fail(errno);
    }
    return lock.l_type != F_UNLCK;
}

bool lockedByOthers(const QString& path, off_t start, off_t length) {
    Fd fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) {
        fail(errno);
    }
    return lockedByOthers(fd.get(), start, length);
}

bool isPlainFile(const QString& path) {
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool addName(const OpenFile& held, const QString& from, const QString& to,
             const QString& workPrefix) {
    if (::link(native(from).constData(), native(to).constData()) == 0) {
        syncFolderOf(to);
        return true;
    }
    const int error = errno;
    if (!noLinks(error)) {
        failWriting(error, to);
    }
    if (exists(to)) {
        failWriting(EEXIST, to);
    }
    // Made under a name of the upgrade's own, so that a copy cut short is never taken for a
    // backup; the name `to` is taken only by the complete copy.
    const Access like = accessOf(held.fd());
    const QString work = copyToUniqueFile(held.fd(), from, workPrefix, nullptr, &like);
    try {
        moveNoReplace(work, to);
    } catch (...) {
        ::unlink(native(work).constData());
        throw;
    }
    return false;
}

bool addLink(const QString& from, const QString& to) {
    if (::link(native(from).constData(), native(to).constData()) == 0) {
        syncFolderOf(to);
        return true;
    }
    if (!noLinks(errno)) {
        failWriting(errno, to);
    }
    return false;
}

void moveNoReplace(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(),
                    RENAME_NOREPLACE) == 0) {
        syncFolderOf(to);
        return;
    }
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP && error != EOPNOTSUPP) {
        failWriting(error, to);
    }
    // No exclusive rename here: a second name, then the first one dropped.
    if (::link(native(from).constData(), native(to).constData()) == 0) {
        ::unlink(native(from).constData());
        syncFolderOf(to);
        return;
    }
    const int linkError = errno;
    if (!noLinks(linkError)) {
        failWriting(linkError, to);
    }
    // Neither: the name is looked at just before the rename.
    if (exists(to)) {
        failWriting(EEXIST, to);
    }
    replace(from, to);
}

void replace(const QString& from, const QString& to) {
    if (::rename(native(from).constData(), native(to).constData()) != 0) {
        failWriting(errno, to);
    }
    syncFolderOf(to);
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa;
    struct stat sb;
    if (::stat(native(a).constData(), &sa) != 0 || ::stat(native(b).constData(), &sb) != 0) {
        return false;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool sameFile(const OpenFile& file, const QString& name) {
    struct stat sf;
    struct stat sn;
    if (!file.isOpen() || ::fstat(file.fd(), &sf) != 0 ||
        ::stat(native(name).constData(), &sn) != 0) {
        return false;
    }
    return sf.st_dev == sn.st_dev && sf.st_ino == sn.st_ino;
}

void syncFile(const QString& path) {
    Fd fd(openRead(path));
    if (::fsync(fd.get()) != 0) {
        failWriting(errno, path);
    }
    fd.close();
}

void syncFolderOf(const QString& path) noexcept {
    const QByteArray folder = native(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QStringList identicalBackups(const QString& file, const QString& dbFile) {
    QStringList out;
    const QFileInfo project(dbFile);
    const QRegularExpression backup(
        QStringLiteral("^%1\\.\\d{6}_\\d{6}$").arg(QRegularExpression::escape(project.fileName())));
    QFile kept(file);
    if (!isPlainFile(file) || !kept.open(QIODevice::ReadOnly)) {
        return out;
    }
    const QDir folder = project.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = folder.filePath(name);
        if (!backup.match(name).hasMatch() || !isPlainFile(path) || sameFile(path, file) ||
            sameFile(path, dbFile) || QFileInfo(path).size() != kept.size()) {
            continue;
        }
        QFile other(path);
        if (!other.open(QIODevice::ReadOnly) || !kept.seek(0)) {
            continue;
        }
        bool same = true;
        constexpr qint64 kPiece = 1 << 20;
        while (same && !kept.atEnd()) {
            const QByteArray a = kept.read(kPiece);
            same = !a.isEmpty() && other.read(kPiece) == a;
        }
        if (same && kept.error() == QFileDevice::NoError && other.error() == QFileDevice::NoError) {
            out.append(path);
        }
    }
    return out;
}

void removeFile(const QString& path) {
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT) {
        failWriting(errno, path);
    }
}

}  // namespace upgrade::files
