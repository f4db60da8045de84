#include "core/attachment_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/base/digest.h"
#include "platform/base/error.h"
#include "platform/base/path.h"
#include "platform/base/save_file.h"

namespace {

// The one name form of a staging folder; nothing a person names a folder like.
const QString kStagingPrefix = QStringLiteral(".forestry-export-");
// Inside a staging folder: the files being written, the same once all of them are complete
// (the rename from one to the other marks the export as ready to move), and the files they
// replace while the moves are made.
const QString kNew = QStringLiteral("new");
const QString kReady = QStringLiteral("ready");
const QString kOld = QStringLiteral("old");
// The staging folder's mark: the text and the folder's own device and inode, so that a copy of
// a staging folder (another disk, another inode) is never taken for one of ours.
const QString kMark = QStringLiteral("mark");
constexpr qint64 kMarkMax = 256;
// What the moves are measured against: for each file of the staging folder, the file its name
// held just before the moves began and the file the export put there. It is written before the
// ready folder exists, so that a leftover to be finished always has one.
const QString kPlan = QStringLiteral("plan");
constexpr qint64 kPlanMax = 4 << 20;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

int errorOr(int fallback) {
    return errno != 0 ? errno : fallback;
}

int renameFile(const QString& from, const QString& to) {
    errno = 0;
    if (base::fileLayer().rename(native(from).constData(), native(to).constData()) == 0) {
        return 0;
    }
    return errorOr(EIO);
}

int removeFile(const QString& path) {
    errno = 0;
    if (base::fileLayer().remove(native(path).constData()) == 0) {
        return 0;
    }
    return errorOr(EIO);
}

bool lstatOf(const QString& path, struct stat& st) {
    return ::lstat(native(path).constData(), &st) == 0;
}

bool isRealFolder(const QString& path) {
    struct stat st {};
    return lstatOf(path, st) && S_ISDIR(st.st_mode);
}

// A symbolic link in place of a file stays a link: the file it names (through every level, each
// relative link read from the folder it really lies in) is the one replaced.
QString finalTarget(const QString& path) {
    return base::finalFileName(path);
}

QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

// Takes an exclusive lock on a folder (never through a link), without waiting when wait is
// false; -1 when it is held elsewhere or the folder cannot be opened.
int lockFolder(const QString& path, bool wait) {
    const int fd = ::open(native(withoutTrailingSlash(path)).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The mark of a staging folder made by an earlier build: the folder's device and inode, which
// a file system of a stick does not keep across a remount. Still known, where it matches.
QByteArray legacyMarkText(const struct stat& folder) {
    return QByteArrayLiteral("forestry-export ") + QByteArray::number(quint64(folder.st_dev)) +
           ':' + QByteArray::number(quint64(folder.st_ino)) + '\n';
}

// The mark: a random token, which the user's own state folder also keeps (with the staging
// folder's name) while the staging folder is there. Both survive a stick unplugged and plugged
// back (as another device, with other inode numbers); a folder received from someone else
// carries no token this user's state knows.
QByteArray markText(const QString& token) {
    return QByteArrayLiteral("forestry-export ") + token.toLatin1() + '\n';
}
constexpr int kTokenBytes = 16;

QString newToken() {
    quint32 words[kTokenBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

// The six letters or digits that end a staging folder's name, as mkdtemp would choose them.
QString nameSuffix() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < 6; ++i) {
        out += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))]);
    }
    return out;
}

bool isToken(const QByteArray& text) {
    if (text.size() != 2 * kTokenBytes) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The user's state folder of the exports ("$XDG_STATE_HOME/forestry/exports/", by default
// under "~/.local/state"), private to the user; empty when there is none to be had. create:
// made when missing.
QString stateFolder(bool create) {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home)) {
            return QString();
        }
        base = home + QStringLiteral("/.local/state");
    }
    const QString folder = base + QStringLiteral("/forestry/exports");
    if (create && !QFileInfo::exists(folder)) {
        QDir().mkpath(base + QStringLiteral("/forestry"));
        ::mkdir(native(folder).constData(), 0700);
    }
    struct stat st {};
    if (!lstatOf(folder, st) || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return QString();
    }
    if ((st.st_mode & 0077) != 0 && ::chmod(native(folder).constData(), 0700) != 0) {
        return QString();
    }
    return folder + QLatin1Char('/');
}

// A small regular file of the user's (under limit bytes), whole; nullopt otherwise.
std::optional<QByteArray> ownSmallFile(const QString& path, qint64 limit = kMarkMax) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    QByteArray text;
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        st.st_size < limit) {
        text.resize(qsizetype(limit));
        n = ::read(fd, text.data(), size_t(text.size()));
    }
    ::close(fd);
    if (n < 0) {
        return std::nullopt;
    }
    text.truncate(qsizetype(n));
    return text;
}

QString folderName(const QString& path) {
    return QFileInfo(withoutTrailingSlash(path)).fileName();
}

// A token's record in the user's state: the staging folder's name on its first line, which is
// what tells the folder as ours (a stick plugged back may come under another mount point), and
// on the second the full name it was made under, so that any later export, into whatever
// folder, can find and clear what a killed export left there. Records of earlier builds hold
// the first line only.
constexpr qint64 kRecordMax = 16 << 10;

bool recordNames(const std::optional<QByteArray>& kept, const QString& staging) {
    return kept && kept->left(kept->indexOf('\n') + 1) == folderName(staging).toUtf8() + '\n';
}

// The folder the staging folder of a record was made in, ending with '/'; empty when the record
// does not say.
QString recordedParent(const QByteArray& kept) {
    const QList<QByteArray> lines = kept.split('\n');
    if (lines.size() < 2) {
        return QString();
    }
    const QString staging = QString::fromUtf8(lines[1]);
    if (!QDir::isAbsolutePath(staging) || !folderName(staging).startsWith(kStagingPrefix)) {
        return QString();
    }
    return QFileInfo(staging).absolutePath() + QLatin1Char('/');
}

// Keeps the token of a staging folder about to be made in the user's state, on the disk before
// the folder is made, so that whatever kills the export after that leaves a folder the state
// names; false when it cannot be. The record takes its name only once it is whole (a file
// without a name, linked in), so that a kill while it is written leaves no record cut short.
bool recordToken(const QString& token, const QString& staging) {
    const QString state = stateFolder(true);
    if (state.isEmpty()) {
        return false;
    }
    const QByteArray text =
        folderName(staging).toUtf8() + '\n' + QFileInfo(staging).absoluteFilePath().toUtf8() + '\n';
    const QByteArray path = native(state + token);
    auto writeWhole = [&](int fd) {
        return ::write(fd, text.constData(), size_t(text.size())) == text.size() &&
               ::fsync(fd) == 0;
    };
    int fd = ::open(native(state).constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        const bool made = writeWhole(fd) && ::linkat(AT_FDCWD, self.constData(), AT_FDCWD,
                                                     path.constData(), AT_SYMLINK_FOLLOW) == 0;
        ::close(fd);
        if (made) {
            return true;
        }
        if (errno == EEXIST) {
            return false;
        }
    }
    // A file system without unnamed files (or no /proc to link one in through): made under its
    // name.
    fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool written = writeWhole(fd);
    return ::close(fd) == 0 && written;
}

// The state forgets the token: its staging folder is gone, or is never to be finished.
void forgetToken(const QString& token) {
    const QString state = stateFolder(false);
    if (!token.isEmpty() && !state.isEmpty()) {
        removeFile(state + token);
    }
}

// Writes a new small file of the staging folder (never through a link), on the disk before it
// returns when sync is asked for; 0 or the error number.
int writeStagingFile(const QString& staging, const QString& name, const QByteArray& text,
                     bool sync) {
    const int fd = ::open(native(staging + QLatin1Char('/') + name).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errorOr(EIO);
    }
    const ssize_t n = ::write(fd, text.constData(), size_t(text.size()));
    int error = n == text.size() ? 0 : (n < 0 ? errorOr(EIO) : ENOSPC);
    if (error == 0 && sync && ::fsync(fd) != 0) {
        error = errorOr(EIO);
    }
    if (::close(fd) != 0 && error == 0) {
        error = errorOr(EIO);
    }
    return error;
}

// Marks a staging folder just made as this system's; 0 or the error number.
int writeMark(const QString& staging, const QString& token) {
    return writeStagingFile(staging, kMark, markText(token), false);
}

// The token whose record in the user's state names a staging folder of this name; empty when
// the state keeps none.
QString recordedToken(const QString& staging) {
    const QString state = stateFolder(false);
    if (state.isEmpty()) {
        return QString();
    }
    const QStringList kept = QDir(state).entryList(QDir::Files | QDir::Hidden);
    for (const QString& t : kept) {
        if (isToken(t.toLatin1()) && recordNames(ownSmallFile(state + t, kRecordMax), staging)) {
            return t;
        }
    }
    return QString();
}

// A staging folder this system made: a real folder of the user's that either holds the mark of
// a token the user's state keeps for a folder of this name (or the earlier builds' mark of this
// very folder), or holds no whole mark at all (none yet, or one an export killed while it wrote
// it left empty or cut short) and is named by a record of the user's state: the record is kept
// before the folder is made, so every folder of the kind the system made has one. A whole mark
// of a token the state does not keep is another's (a package received, a folder copied from
// elsewhere). token: the token (empty for the earlier builds' mark).
bool isOurs(const QString& staging, QString& token) {
    struct stat st {};
    if (!lstatOf(staging, st) || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    token.clear();
    const std::optional<QByteArray> mark = ownSmallFile(staging + QLatin1Char('/') + kMark);
    if (mark && *mark == legacyMarkText(st)) {
        return true;
    }
    const QByteArray prefix = markText(QString());  // "forestry-export \n"
    const QByteArray value =
        mark && mark->startsWith(prefix.left(prefix.size() - 1)) && mark->endsWith('\n')
            ? mark->mid(prefix.size() - 1, mark->size() - prefix.size())
            : QByteArray();
    if (!isToken(value)) {
        token = recordedToken(staging);
        return !token.isEmpty();
    }
    const QString state = stateFolder(false);
    if (state.isEmpty() ||
        !recordNames(ownSmallFile(state + QString::fromLatin1(value), kRecordMax), staging)) {
        return false;
    }
    token = QString::fromLatin1(value);
    return true;
}

// Removes a folder below a staging folder and all in it, never through a link; false when
// something stays.
bool removeTree(const QString& path) {
    struct stat st {};
    if (!lstatOf(path, st)) {
        return true;
    }
    if (!S_ISDIR(st.st_mode)) {
        return removeFile(path) == 0;
    }
    bool all = true;
    QStringList folders;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        struct stat es {};
        if (lstatOf(entry, es) && S_ISDIR(es.st_mode)) {
            folders.append(entry);
        } else if (removeFile(entry) != 0) {
            all = false;
        }
    }
    // The deepest first: each is empty when its turn comes.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    folders.append(path);
    for (const QString& folder : folders) {
        if (::rmdir(native(folder).constData()) != 0) {
            all = false;
        }
    }
    return all;
}

// Removes a staging folder of ours with everything in it. The mark goes last: an export killed
// at any step of this leaves a folder the next export still knows as its own (or, past the
// mark, an empty one its state still names) and finishes the clean-up. The earlier files go
// first, while the ready folder still says the moves were all made. False when something
// stays (the folder then keeps its mark, for a later export to try again).
bool clearStaging(const QString& staging, const QString& token) {
    bool all = true;
    for (const QString& part : {kOld, kReady, kNew}) {
        all = removeTree(staging + QLatin1Char('/') + part) && all;
    }
    const QStringList rest = QDir(staging).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : rest) {
        if (name != kMark) {
            all = removeTree(staging + QLatin1Char('/') + name) && all;
        }
    }
    // A folder killed before its mark was written has none.
    const int markGone = removeFile(staging + QLatin1Char('/') + kMark);
    if (!all || (markGone != 0 && markGone != ENOENT) ||
        ::rmdir(native(staging).constData()) != 0) {
        return false;
    }
    forgetToken(token);
    return true;
}

// Takes the mark away: what stays is for the user to see, never for a later export to finish.
// The state forgets the token first: a kill in between leaves a mark no record names, which
// no later export takes for its own.
void disown(const QString& staging, const QString& token) {
    forgetToken(token);
    ::unlink(native(staging + QLatin1Char('/') + kMark).constData());
}

bool holdsFiles(const QString& folder) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    return it.hasNext();
}

// Every folder on the way from parent to the file relative names is a real folder, not a link.
bool noLinkOnTheWay(const QString& parent, const QString& relative) {
    const QStringList parts = relative.split(QLatin1Char('/'));
    QString path = withoutTrailingSlash(parent);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('/') + parts[i];
        if (!isRealFolder(path)) {
            return false;
        }
    }
    return true;
}

// A name as the plan keeps it: what stands there ("-" for nothing), told by its kind, size and
// modification time to the nanosecond. A rename keeps all three, and a remount or a copy that
// keeps the times (a stick plugged back) too; a file written or copied in since has another
// time, or another size.
QByteArray stateOf(const QString& path) {
    struct stat st {};
    if (!lstatOf(path, st)) {
        return QByteArrayLiteral("-");
    }
    return QByteArray::number(quint32(st.st_mode & S_IFMT), 8) + ' ' +
           QByteArray::number(qint64(st.st_size)) + ' ' +
           QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec));
}

// One file of a staging folder's plan: the name below the folder the files go to, what it held
// before the moves and what the export put there.
struct Planned {
    QByteArray before;
    QByteArray placed;
};
using Plan = QHash<QString, Planned>;

// A line per file: the two states, then the name, percent-encoded (a name may hold any
// character but '/' and NUL).
QByteArray planLine(const QString& relative, const QByteArray& before, const QByteArray& placed) {
    return before + '\t' + placed + '\t' + relative.toUtf8().toPercentEncoding("/") + '\n';
}

// Writes a staging folder's plan and makes sure it is on the disk before any move; 0 or the
// error number.
int writePlan(const QString& staging, const QByteArray& text) {
    return writeStagingFile(staging, kPlan, text, true);
}

// A name below a folder that stays below it.
bool isPlainRelative(const QString& relative) {
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/'))) {
        return false;
    }
    const QStringList parts = relative.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString& p) {
        return p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..");
    });
}

// The plan of a staging folder of ours; nullopt when it has none that can be read (an earlier
// build's folder, or one damaged).
std::optional<Plan> readPlan(const QString& staging) {
    const std::optional<QByteArray> text =
        ownSmallFile(staging + QLatin1Char('/') + kPlan, kPlanMax);
    if (!text || !text->endsWith('\n')) {
        return std::nullopt;
    }
    Plan plan;
    QList<QByteArray> lines = text->split('\n');
    lines.removeLast();
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 3) {
            return std::nullopt;
        }
        const QString relative = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[2]));
        if (!isPlainRelative(relative)) {
            return std::nullopt;
        }
        plan.insert(relative, {parts[0], parts[1]});
    }
    return plan;
}

// The folder holds what the killed export left, file by file: each name it had still to fill
// holds what it held before (or nothing, where the export had moved that file aside and the
// earlier file lies aside as it was), and each name it had filled holds what it put there.
// False as soon as one name holds something else (a newer file another workplace or the user
// put there since), or a staged file is not in the plan.
bool folderAsLeft(const QString& folder, const QString& staging, const Plan& plan) {
    const QString ready = staging + QLatin1Char('/') + kReady;
    const QString old = staging + QLatin1Char('/') + kOld;
    const QString base = withoutTrailingSlash(folder) + QLatin1Char('/');
    QDirIterator it(ready, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (!plan.contains(it.next().mid(ready.size() + 1))) {
            return false;
        }
    }
    for (auto p = plan.begin(); p != plan.end(); ++p) {
        const QByteArray now = stateOf(base + p.key());
        if (stateOf(ready + QLatin1Char('/') + p.key()) == "-") {
            if (now != p->placed) {
                return false;
            }
        } else if (now != p->before &&
                   !(now == "-" && stateOf(old + QLatin1Char('/') + p.key()) == p->before)) {
            return false;
        }
    }
    return true;
}

// A leftover that is not finished gives back the earlier files it had moved aside, each to its
// name where nothing stands there now, so that none of the user's files is lost with it; where
// a newer file took the name, the earlier one goes with the leftover. False when one that could
// go back did not (the leftover then stays, with it).
bool putBackEarlier(const QString& folder, const QString& staging) {
    const QString old = staging + QLatin1Char('/') + kOld;
    const QString base = withoutTrailingSlash(folder) + QLatin1Char('/');
    bool all = true;
    QDirIterator it(old, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString aside = it.next();
        const QString relative = aside.mid(old.size() + 1);
        struct stat st {};
        if (!lstatOf(aside, st) || lstatOf(base + relative, st)) {
            continue;
        }
        if (!noLinkOnTheWay(folder, relative) || renameFile(aside, base + relative) != 0) {
            all = false;
        }
    }
    return all;
}

// What a killed export left in the folder: a staging folder of ours that no live export holds.
// One whose files were all complete is finished (its files take their names, as its export
// meant) while the folder still holds what the kill left; one the folder has moved on from since
// gives its earlier files back where their names are free and goes, with no file of it moved
// in; anything else of it goes. What cannot be finished without passing a link, or holds
// earlier files of the folder that were not put back, stays as it is.
void recoverAbandoned(const QString& folder) {
    QDir dir(folder);
    // Not while another export moves its files into the folder.
    const int folderLock = lockFolder(folder, true);
    const QStringList found =
        dir.entryList({kStagingPrefix + QLatin1Char('*')},
                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : found) {
        if (name.size() != kStagingPrefix.size() + 6) {
            continue;
        }
        const QString staging = withoutTrailingSlash(folder) + QLatin1Char('/') + name;
        const int lock = lockFolder(staging, false);
        if (lock < 0) {
            continue;  // an export running now
        }
        // An export holds its folder from the moment after it is made; one made this instant,
        // not held yet, may be cleared here: its export then makes another.
        QString token;
        if (!isOurs(staging, token)) {
            ::close(lock);
            continue;
        }
        bool finished = true;
        const QString ready = staging + QLatin1Char('/') + kReady;
        const std::optional<Plan> plan = isRealFolder(ready) ? readPlan(staging) : std::nullopt;
        if (isRealFolder(ready) && !(plan && folderAsLeft(folder, staging, *plan))) {
            // The folder changed since the kill (or the leftover cannot tell what it held then):
            // its files would replace what is there now. It is given up; no file of it moves.
            finished = putBackEarlier(folder, staging);
        } else if (isRealFolder(ready)) {
            QDirIterator it(ready, QDir::Files | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString staged = it.next();
                const QString relative = staged.mid(ready.size() + 1);
                struct stat st {};
                if (!lstatOf(staged, st) || !S_ISREG(st.st_mode) ||
                    !noLinkOnTheWay(folder, relative) ||
                    renameFile(staged,
                               withoutTrailingSlash(folder) + QLatin1Char('/') + relative) != 0) {
                    finished = false;
                }
            }
        } else if (holdsFiles(staging + QLatin1Char('/') + kOld)) {
            finished = false;
        }
        if (finished) {
            clearStaging(staging, token);
        }
        ::close(lock);
    }
    if (folderLock >= 0) {
        ::close(folderLock);
    }
}

// What killed exports left in other folders than this export's: every folder the user's state
// still keeps a staging folder's record for is looked at as an export into it would, so that
// a killed export's copies of the user's files do not stay for good where the user never
// exports again.
void recoverRecorded(const QString& folder) {
    const QString state = stateFolder(false);
    if (state.isEmpty()) {
        return;
    }
    const QString own = QFileInfo(withoutTrailingSlash(folder)).absoluteFilePath();
    QSet<QString> seen;
    const QStringList kept = QDir(state).entryList(QDir::Files | QDir::Hidden);
    for (const QString& t : kept) {
        if (!isToken(t.toLatin1())) {
            continue;
        }
        const std::optional<QByteArray> record = ownSmallFile(state + t, kRecordMax);
        const QString parent = record ? recordedParent(*record) : QString();
        if (parent.isEmpty() || withoutTrailingSlash(parent) == own || seen.contains(parent) ||
            !QFileInfo(parent).isDir()) {
            continue;
        }
        seen.insert(parent);
        recoverAbandoned(parent);
    }
}

// Writes what source gives into a new file path; 0 or the error number.
int writeFrom(const QString& path, const ExportFiles::Source& source) {
    base::FileLayer& fs = base::fileLayer();
    errno = 0;
    const int fd = fs.open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errorOr(EIO);
    }
    constexpr qint64 kPiece = 1 << 20;
    QByteArray buffer(kPiece, Qt::Uninitialized);
    qint64 total = 0;
    int error = 0;
    try {
        while (error == 0) {
            qint64 n = source(buffer.data(), kPiece);
            if (n <= 0) {
                break;
            }
            const char* p = buffer.constData();
            while (n > 0) {
                errno = 0;
                const ssize_t w = fs.write(fd, p, size_t(n));
                if (w < 0 && errno == EINTR) {
                    continue;
                }
                if (w <= 0) {
                    error = w < 0 ? errorOr(EIO) : ENOSPC;
                    break;
                }
                p += w;
                n -= w;
                total += w;
            }
        }
    } catch (...) {
        fs.close(fd);
        throw;
    }
    errno = 0;
    if (error == 0 && fs.sync(fd) != 0) {
        error = errorOr(EIO);
    }
    // A device that takes the bytes and loses the tail tells only by the size.
    if (error == 0 && fs.size(fd) != total) {
        error = ENOSPC;
    }
    errno = 0;
    if (fs.close(fd) != 0 && error == 0) {
        error = errorOr(EIO);
    }
    return error;
}

bool droppedFromNames(char32_t c) {
    // What XML 1.0 forbids, and the controls no file system of the package's way takes.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
        return true;
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) {
        return true;
    }
    // Windows refuses these in a name.
    switch (c) {
        case U'<':
        case U'>':
        case U':':
        case U'"':
        case U'/':
        case U'\\':
        case U'|':
        case U'?':
        case U'*':
            return true;
        default:
            return false;
    }
}

// Windows takes these for devices, whatever follows a dot and in any letter case ("nul.pdf",
// "Com1.tar.gz"), also with blanks before the dot; such a file cannot be unpacked there.
bool isDeviceName(const QString& name) {
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    while (!stem.isEmpty() && stem.back() == u' ') {
        stem.chop(1);
    }
    stem = stem.toUpper();
    static const QStringList devices = {
        QStringLiteral("CON"),    QStringLiteral("PRN"),    QStringLiteral("AUX"),
        QStringLiteral("NUL"),    QStringLiteral("CONIN$"), QStringLiteral("CONOUT$"),
        QStringLiteral("CLOCK$"),
    };
    if (devices.contains(stem)) {
        return true;
    }
    if (stem.size() != 4 ||
        !(stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))) {
        return false;
    }
    const QChar n = stem[3];
    return (n >= u'0' && n <= u'9') || n == QChar(0x00B9) || n == QChar(0x00B2) ||
           n == QChar(0x00B3);
}

// The longest name a folder of the package's way takes: 255 bytes on Linux (fewer characters
// than that for Cyrillic), 255 characters on Windows.
constexpr qsizetype kNameBytes = 255;

// The stem (what comes before the extension) of name, with suffix after it, cut at its end so
// that the whole fits `limit` bytes.
QString fitted(const QString& name, const QString& suffix, qsizetype limit = kNameBytes) {
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // What follows a dot inside a long text ("Прил.1 жжж…") is no extension: the name is cut at
    // its end as a whole rather than lose all before the dot and still not fit.
    constexpr qsizetype kLongestExtension = 32;
    if (dot > 0 && name.size() - dot > kLongestExtension) {
        dot = -1;
    }
    QString stem = dot <= 0 ? name : name.left(dot);
    const QString ext = dot <= 0 ? QString() : name.mid(dot);
    const qsizetype tail = (suffix + ext).toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() + tail > limit) {
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    }
    return stem + suffix + ext;
}

// "plan.pdf" and 2 give "plan (2).pdf"; a name without an extension (or one that only starts
// with a dot) takes the number at its end.
QString numbered(const QString& name, int n, qsizetype limit) {
    return fitted(name, QStringLiteral(" (%1)").arg(n), limit);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ExportFiles

ExportFiles::ExportFiles(QString folder) : folder_(std::move(folder)) {
    if (!folder_.isEmpty()) {
        recoverAbandoned(folder_);
        recoverRecorded(folder_);
    }
}

ExportFiles::~ExportFiles() {
    for (const Staging& s : stagings_) {
        if (!s.keep) {
            clearStaging(s.path, s.token);
        }
        if (s.lock >= 0) {
            ::close(s.lock);
        }
    }
}

bool ExportFiles::targetsExisted() const {
    for (const Entry& e : entries_) {
        if (QFileInfo::exists(folder_ + e.name)) {
            return true;
        }
    }
    return false;
}

namespace {

// Why the folder of a file is missing, where the cause is a refusal: the deepest folder on
// the way that is there but may not be written (no rights, or a read-only disk), so that the
// folders below it could not be made; empty otherwise.
QString refusedFolderText(const QString& target) {
    QString missing = QFileInfo(target).absolutePath();
    QString parent = QFileInfo(missing).absolutePath();
    while (!QFileInfo::exists(parent) && parent != missing) {
        missing = parent;
        parent = QFileInfo(missing).absolutePath();
    }
    if (QFileInfo::exists(missing) || !QFileInfo(parent).isDir() ||
        ::faccessat(AT_FDCWD, native(parent).constData(), W_OK | X_OK, AT_EACCESS) == 0) {
        return QString();
    }
    if (errno == EROFS) {
        return QStringLiteral(
                   "Диск доступен только для чтения: папка \"%1\" не создана, файл \"%2\" не "
                   "записан.")
            .arg(missing, target);
    }
    if (errno != EACCES && errno != EPERM) {
        return QString();
    }
    return QStringLiteral(
               "Нет прав на запись в папку \"%1\": папка \"%2\" не создана, файл \"%3\" не "
               "записан.")
        .arg(parent, missing, target);
}

}  // namespace

void ExportFiles::fail(const QString& target, int errorNumber) const {
    QString text = base::SaveResult::failure(target, errorNumber, false).message();
    if (errorNumber == ENOENT || errorNumber == ENOTDIR) {
        if (const QString refused = refusedFolderText(target); !refused.isEmpty()) {
            text = refused;
        }
    }
    const QString folder = withoutTrailingSlash(folder_);
    if (targetsExisted() || QFileInfo::exists(target)) {
        text += QStringLiteral(
                    " Ни один файл выгрузки не заменен: прежние файлы папки \"%1\" сохранены без "
                    "изменений.")
                    .arg(folder);
    } else {
        text += QStringLiteral(" Ни один файл выгрузки не записан в папку \"%1\".").arg(folder);
    }
    throw base::Error(text);
}

int ExportFiles::stagingFor(const QString& parent, const QString& forName) {
    for (int i = 0; i < stagings_.size(); ++i) {
        if (stagings_[i].parent == parent) {
            return i;
        }
    }
    if (parent != folder_) {
        // The folder a link leads to may hold what an export killed there left.
        recoverAbandoned(parent);
    }
    Staging s;
    s.parent = parent;
    // The user's state keeps the folder's token where the user's own files are, so that a
    // folder left on a stick is known as ours when it is plugged back, and before the folder
    // is made, so that an export killed at any point after leaves a folder the next export
    // knows as ours. Without a state to keep it in, the export goes on all the same: only a
    // kill would leave its folder for good then.
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const QString path = parent + kStagingPrefix + nameSuffix();
        QString token = newToken();
        if (!recordToken(token, path)) {
            token.clear();
        }
        errno = 0;
        if (::mkdir(native(path).constData(), 0700) != 0) {
            error = errorOr(EIO);
            forgetToken(token);
            continue;
        }
        // Held until the export is done: the next export of the folder then knows it is alive.
        // Another export's clean-up may have taken the folder in the moment before the lock.
        const int lock = lockFolder(path, true);
        struct stat held {};
        if (lock < 0 || ::fstat(lock, &held) != 0 || held.st_nlink == 0) {
            if (lock >= 0) {
                ::close(lock);
            }
            forgetToken(token);
            continue;
        }
        s.path = path;
        s.token = token;
        s.lock = lock;
        error = 0;
    }
    if (error != 0) {
        fail(folder_ + forName, error);
    }
    stagings_.append(s);
    if (const int error = writeMark(s.path, s.token.isEmpty() ? newToken() : s.token); error != 0) {
        fail(folder_ + forName, error);
    }
    errno = 0;
    if (::mkdir(native(s.path + QLatin1Char('/') + kNew).constData(), 0700) != 0) {
        fail(folder_ + forName, errorOr(EIO));
    }
    return int(stagings_.size()) - 1;
}

ExportFiles::Entry ExportFiles::prepare(const QString& name, AtLink atLink) {
    Entry e;
    e.name = name;
    e.atLink = atLink;
    const QString lexical = folder_ + name;
    const QString target = atLink == AtLink::Follow ? finalTarget(lexical) : lexical;
    // The folder the file goes to as the disk has it: a link (the document, a "files" folder
    // that is one) may lead into another folder, on another disk; the file is staged there.
    const QFileInfo info(target);
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty()) {
        // The folder the file would go to is not there (a link into a folder that is gone).
        fail(lexical, ENOENT);
    }
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString below = slash < 0 ? QString() : name.left(slash + 1);  // "files/"
    const QString home = QFileInfo(withoutTrailingSlash(folder_)).canonicalFilePath();
    const QString expected =
        below.isEmpty() ? home : home + QLatin1Char('/') + withoutTrailingSlash(below);
    // A folder below that is a disk of its own (a mount point) takes its own staging folder
    // too: a rename never crosses disks.
    struct stat parentInfo {};
    struct stat homeInfo {};
    const bool sameDisk = ::stat(native(parent).constData(), &parentInfo) != 0 ||
                          ::stat(native(home).constData(), &homeInfo) != 0 ||
                          parentInfo.st_dev == homeInfo.st_dev;
    int staging = 0;
    if (home.isEmpty() || (parent == expected && sameDisk)) {
        e.relative = below + info.fileName();
        e.target = folder_ + e.relative;
        staging = stagingFor(folder_, name);
    } else {
        e.relative = info.fileName();
        e.target = parent + QLatin1Char('/') + e.relative;
        staging = stagingFor(parent + QLatin1Char('/'), name);
    }
    e.staging = staging;
    struct stat st {};
    if (lstatOf(e.target, st)) {
        // A folder is never taken for the file of its name, nor moved aside for it.
        if (S_ISDIR(st.st_mode)) {
            fail(lexical, EISDIR);
        }
        // A file of the folder the user may not write (made read-only) is not replaced by the
        // export; the earlier export's files all stay then.
        errno = 0;
        if (S_ISREG(st.st_mode) && ::access(native(e.target).constData(), W_OK) != 0) {
            fail(lexical, errorOr(EACCES));
        }
    }
    e.staged = stagings_[staging].path + QLatin1Char('/') + kNew + QLatin1Char('/') + e.relative;
    const QString folder = QFileInfo(e.staged).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail(lexical, EIO);
    }
    return e;
}

void ExportFiles::record(Entry entry) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.name == entry.name; }),
                   entries_.end());
    entries_.append(std::move(entry));
}

QString ExportFiles::stage(const QString& name, const QByteArray& bytes, AtLink atLink) {
    Entry e = prepare(name, atLink);
    QFile::remove(e.staged);  // staged before under the same name
    const base::SaveResult saved = base::saveFile(e.staged, bytes);
    if (!saved.ok()) {
        fail(folder_ + name, saved.errorNumber());
    }
    const QString staged = e.staged;
    record(std::move(e));
    return staged;
}

QString ExportFiles::stage(const QString& name, const Source& source, AtLink atLink) {
    Entry e = prepare(name, atLink);
    QFile::remove(e.staged);
    if (const int error = writeFrom(e.staged, source); error != 0) {
        fail(folder_ + name, error);
    }
    const QString staged = e.staged;
    record(std::move(e));
    return staged;
}

void ExportFiles::commit() {
    if (stagings_.isEmpty()) {
        committed_ = true;
        return;
    }
    // Two exports into one folder at once move their files one after the other.
    QList<int> folderLocks;
    for (const Staging& s : stagings_) {
        folderLocks.append(lockFolder(s.parent, true));
    }
    auto release = [&] {
        for (const int fd : folderLocks) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        folderLocks.clear();
    };
    const QString firstName = entries_.isEmpty() ? QString() : entries_.first().name;
    // A folder that came under a name of the export since it was staged: nothing moves.
    for (const Entry& e : entries_) {
        struct stat st {};
        if (lstatOf(e.target, st) && S_ISDIR(st.st_mode)) {
            release();
            fail(folder_ + e.name, EISDIR);
        }
    }
    auto sub = [&](const Staging& s, const QString& part) {
        return s.path + QLatin1Char('/') + part;
    };
    // What each name holds now and what it is to hold, kept before the first move: should the
    // export be killed during the moves, a later one finishes them only while the folder still
    // holds just that.
    {
        QList<QByteArray> plans(stagings_.size());
        for (const Entry& e : entries_) {
            plans[e.staging] += planLine(e.relative, stateOf(e.target), stateOf(e.staged));
        }
        for (int i = 0; i < stagings_.size(); ++i) {
            if (const int error = writePlan(stagings_[i].path, plans[i]); error != 0) {
                release();
                fail(folder_ + firstName, error);
            }
        }
    }
    for (int i = 0; i < stagings_.size(); ++i) {
        if (const int error = renameFile(sub(stagings_[i], kNew), sub(stagings_[i], kReady));
            error != 0) {
            for (int j = i - 1; j >= 0; --j) {
                if (renameFile(sub(stagings_[j], kReady), sub(stagings_[j], kNew)) != 0) {
                    // Never finished by a later export: these files were not all placed.
                    disown(stagings_[j].path, stagings_[j].token);
                }
            }
            release();
            fail(folder_ + firstName, error);
        }
    }
    struct Move {
        QString target;
        QString ready;
        QString old;  // empty: nothing was replaced
        int staging = 0;
        bool placed = false;
    };
    QList<Move> moves;
    QString failedTarget;
    int error = 0;
    for (const Entry& e : entries_) {
        const Staging& s = stagings_[e.staging];
        Move m;
        m.target = e.target;
        m.ready = sub(s, kReady) + QLatin1Char('/') + e.relative;
        m.staging = e.staging;
        struct stat old {};
        if (lstatOf(m.target, old)) {
            if (S_ISDIR(old.st_mode)) {
                // A folder came under the name since the check above (a sync program, another
                // user of the folder): it is the user's, never moved aside as an old file.
                error = EISDIR;
                failedTarget = folder_ + e.name;
                break;
            }
            if (S_ISREG(old.st_mode)) {
                // The new file is the old one's successor: its protection, group and (where
                // the process may) owner.
                const QByteArray ready = native(m.ready);
                ::chmod(ready.constData(), old.st_mode & 07777);
                if (::chown(ready.constData(), geteuid() == 0 ? old.st_uid : uid_t(-1),
                            old.st_gid) != 0) {
                    // Another group than one's own cannot be given; the file stays the writer's.
                }
            }
            m.old = sub(s, kOld) + QLatin1Char('/') + e.relative;
            QDir().mkpath(QFileInfo(m.old).absolutePath());
            error = renameFile(m.target, m.old);
            if (error != 0) {
                failedTarget = folder_ + e.name;
                break;
            }
        }
        moves.append(m);
        error = renameFile(m.ready, m.target);
        if (error != 0) {
            failedTarget = folder_ + e.name;
            break;
        }
        moves.last().placed = true;
    }
    if (failedTarget.isEmpty()) {
        committed_ = true;
        release();
        return;
    }
    // Back as the earlier export left it; every move back is checked.
    QStringList notBack;
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        if (!it->old.isEmpty()) {
            if (renameFile(it->old, it->target) != 0) {
                notBack.append(QStringLiteral("прежний файл \"%1\" сохранен как \"%2\"")
                                   .arg(it->target, it->old));
                stagings_[it->staging].keep = true;
            }
        } else if (it->placed && removeFile(it->target) != 0) {
            notBack.append(QStringLiteral("новый файл \"%1\" не удален").arg(it->target));
        }
    }
    for (Staging& s : stagings_) {
        if (s.keep || renameFile(sub(s, kReady), sub(s, kNew)) != 0) {
            // What stays is for the user to see, never for a later export to finish.
            disown(s.path, s.token);
        }
    }
    release();
    if (notBack.isEmpty()) {
        fail(failedTarget, error);
    }
    throw base::Error(base::SaveResult::failure(failedTarget, error, false).message() +
                      QStringLiteral(" Выгрузка отменена не полностью: %1.")
                          .arg(notBack.join(QStringLiteral("; "))));
}

// ---------------------------------------------------------------------------------------------
// AttachmentFiles

AttachmentFiles::AttachmentFiles(ExportFiles& out, QString subfolder)
    : out_(out), subfolder_(std::move(subfolder)) {}

QString AttachmentFiles::signatureName(const QString& name) {
    return name + QStringLiteral(".sig");
}

QString AttachmentFiles::safeName(const QString& storedName) {
    QString kept;
    const QString last = base::lastComponent(storedName);
    for (qsizetype i = 0; i < last.size(); ++i) {
        const QChar c = last[i];
        if (c.isHighSurrogate() && i + 1 < last.size() && last[i + 1].isLowSurrogate()) {
            if (!droppedFromNames(QChar::surrogateToUcs4(c, last[i + 1]))) {
                kept += c;
                kept += last[i + 1];
            }
            ++i;
        } else if (!droppedFromNames(c.unicode())) {
            kept += c;  // a lone surrogate is dropped above
        }
    }
    // One name has one form in the package: the composed one (NFC), which Windows, Linux and
    // the agency's side hand over, whatever form (a decomposed one from macOS or a ZIP tool)
    // the name was stored in. Composed after the drops, so that a dropped control between a
    // letter and its mark leaves the two composed too.
    kept = kept.normalized(QString::NormalizationForm_C);
    kept = kept.trimmed();
    while (!kept.isEmpty() && (kept.back() == u'.' || kept.back().isSpace())) {
        kept.chop(1);
    }
    kept = kept.trimmed();
    if (isDeviceName(kept)) {
        kept.prepend(QLatin1Char('_'));
    }
    if (kept.toUtf8().size() > kNameBytes) {
        kept = fitted(kept, QString()).trimmed();
    }
    return kept;
}

QString AttachmentFiles::sameNameKey(const QString& name) {
    // Names that a case-blind or a normalising folder (macOS, a ZIP tool, a Unicode-aware
    // receiver) takes for one: equal once decomposed and case folded. The decomposed form is
    // folded, as Unicode's caseless matching does, so that a composed letter folds as its
    // decomposed spelling does; the key is composed again.
    return name.normalized(QString::NormalizationForm_D)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_C);
}

bool AttachmentFiles::isFree(const QString& name) const {
    return !taken_.contains(sameNameKey(name));
}

QString AttachmentFiles::claim(const QString& storedName, bool withSignature) {
    QString plain = safeName(storedName);
    if (plain.isEmpty()) {
        return QString();
    }
    // The signature lies beside the file under the file's name and ".sig": both must fit.
    const qsizetype limit =
        withSignature ? kNameBytes - signatureName(QString()).toUtf8().size() : kNameBytes;
    if (plain.toUtf8().size() > limit) {
        plain = fitted(plain, QString(), limit).trimmed();
    }
    auto fits = [&](const QString& name) {
        return isFree(name) && (!withSignature || isFree(signatureName(name)));
    };
    QString name = plain;
    for (int n = 2; !fits(name); ++n) {
        name = numbered(plain, n, limit);
    }
    taken_.insert(sameNameKey(name));
    if (withSignature) {
        taken_.insert(sameNameKey(signatureName(name)));
    }
    return name;
}

QString AttachmentFiles::write(const QString& name, const QByteArray& bytes) {
    where_.insert(name, out_.stage(subfolder_ + name, bytes, ExportFiles::AtLink::Replace));
    return base::md5Hex(bytes);
}

QString AttachmentFiles::write(const QString& name, const ExportFiles::Source& source) {
    QCryptographicHash md5(QCryptographicHash::Md5);
    const ExportFiles::Source hashed = [&](char* buffer, qint64 size) {
        const qint64 n = source(buffer, size);
        if (n > 0) {
            md5.addData(QByteArrayView(buffer, n));
        }
        return n;
    };
    where_.insert(name, out_.stage(subfolder_ + name, hashed, ExportFiles::AtLink::Replace));
    return QString::fromLatin1(md5.result().toHex());
}

QString AttachmentFiles::path(const QString& name) const {
    return where_.value(name, out_.folder() + subfolder_ + name);
}
