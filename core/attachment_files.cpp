#include "core/attachment_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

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

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

int renameFile(const QString& from, const QString& to) {
    errno = 0;
    if (base::fileLayer().rename(native(from).constData(), native(to).constData()) == 0) {
        return 0;
    }
    return errno != 0 ? errno : EIO;
}

// A symbolic link in place of a file stays a link: the file it names (through every level) is
// the one replaced.
QString finalTarget(QString path) {
    for (int level = 0; level < 40; ++level) {
        const QFileInfo info(path);
        if (!info.isSymLink()) {
            return path;
        }
        path = info.symLinkTarget();
    }
    return path;
}

// Takes an exclusive lock on a folder, without waiting when wait is false; -1 when it is held
// elsewhere or the folder cannot be opened.
int lockFolder(const QString& path, bool wait) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What a killed export left in the folder: a staging folder no live export holds. One whose
// files were all complete is finished (its files take their names, as its export meant);
// anything else of it goes.
void recoverAbandoned(const QString& folder) {
    QDir dir(folder);
    // Not while another export moves its files into the folder.
    const int folderLock = lockFolder(folder, true);
    const QStringList found = dir.entryList({kStagingPrefix + QLatin1Char('*')},
                                            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : found) {
        if (name.size() != kStagingPrefix.size() + 6) {
            continue;
        }
        const QString staging = folder + name;
        const int lock = lockFolder(staging, false);
        if (lock < 0) {
            continue;  // an export running now
        }
        const QString ready = staging + QLatin1Char('/') + kReady;
        if (!QFileInfo(ready).isDir() && !QFileInfo(staging + QLatin1Char('/') + kNew).isDir()) {
            // Nothing written yet: it may be one made this instant, not yet locked by its
            // export.
            ::close(lock);
            continue;
        }
        if (QFileInfo(ready).isDir()) {
            QDirIterator it(ready, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString staged = it.next();
                const QString relative = staged.mid(ready.size() + 1);
                renameFile(staged, finalTarget(folder + relative));
            }
        }
        QDir(staging).removeRecursively();
        ::close(lock);
    }
    if (folderLock >= 0) {
        ::close(folderLock);
    }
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

// The longest name a folder of the package's way takes: 255 bytes on Linux (fewer characters
// than that for Cyrillic), 255 characters on Windows.
constexpr qsizetype kNameBytes = 255;

// The stem (what comes before the extension) of name, with suffix after it, cut at its end so
// that the whole fits `limit` bytes.
QString fitted(const QString& name, const QString& suffix, qsizetype limit = kNameBytes) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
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
    }
}

ExportFiles::~ExportFiles() {
    if (!staging_.isEmpty()) {
        QDir(staging_).removeRecursively();
    }
    if (stagingLock_ >= 0) {
        ::close(stagingLock_);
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

void ExportFiles::fail(const QString& target, int errorNumber) const {
    QString text = base::SaveResult::failure(target, errorNumber, false).message();
    QString folder = folder_;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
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

void ExportFiles::openStaging(const QString& forName) {
    QByteArray pattern = native(folder_ + kStagingPrefix + QStringLiteral("XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        fail(folder_ + forName, errno);
    }
    staging_ = QFile::decodeName(pattern);
    // Held until the export is done: the next export of the folder then knows it is alive.
    stagingLock_ = lockFolder(staging_, true);
    if (!QDir(staging_).mkdir(kNew)) {
        fail(folder_ + forName, EIO);
    }
}

QString ExportFiles::stage(const QString& name, const QByteArray& bytes) {
    if (staging_.isEmpty()) {
        openStaging(name);
    }
    // A file of the folder the user may not write (made read-only) is not replaced by the
    // export; the earlier export's files all stay then.
    const QString target = finalTarget(folder_ + name);
    if (QFileInfo::exists(target) && ::access(native(target).constData(), W_OK) != 0) {
        fail(folder_ + name, errno);
    }
    const QString staged = staging_ + QLatin1Char('/') + kNew + QLatin1Char('/') + name;
    const QString folder = QFileInfo(staged).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail(folder_ + name, EIO);
    }
    const base::SaveResult saved = base::saveFile(staged, bytes);
    if (!saved.ok()) {
        fail(folder_ + name, saved.errorNumber());
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.name == name; }),
                   entries_.end());
    entries_.append(Entry{name, staged});
    return staged;
}

void ExportFiles::commit() {
    if (staging_.isEmpty()) {
        committed_ = true;
        return;
    }
    // Two exports into one folder at once move their files one after the other.
    const int folderLock = lockFolder(folder_, true);
    const QString newFolder = staging_ + QLatin1Char('/') + kNew;
    const QString readyFolder = staging_ + QLatin1Char('/') + kReady;
    const QString oldFolder = staging_ + QLatin1Char('/') + kOld;
    auto release = [&] {
        if (folderLock >= 0) {
            ::close(folderLock);
        }
    };
    int error = renameFile(newFolder, readyFolder);
    if (error != 0) {
        release();
        fail(entries_.isEmpty() ? folder_ : folder_ + entries_.first().name, error);
    }
    struct Move {
        QString target;
        QString ready;
        QString old;  // empty: nothing was replaced
        bool placed = false;
    };
    QList<Move> moves;
    QString failedTarget;
    for (const Entry& e : entries_) {
        Move m;
        m.target = finalTarget(folder_ + e.name);
        m.ready = readyFolder + QLatin1Char('/') + e.name;
        struct stat old {};
        if (::stat(native(m.target).constData(), &old) == 0) {
            // The new file is the old one's successor: its protection, group and (where the
            // process may) owner.
            const QByteArray ready = native(m.ready);
            ::chmod(ready.constData(), old.st_mode & 07777);
            if (::chown(ready.constData(), geteuid() == 0 ? old.st_uid : uid_t(-1), old.st_gid) !=
                0) {
                // Another group than one's own cannot be given; the file stays the writer's.
            }
            m.old = oldFolder + QLatin1Char('/') + e.name;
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
    // Back as the earlier export left it.
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        if (!it->old.isEmpty()) {
            renameFile(it->old, it->target);
        } else if (it->placed) {
            QFile::remove(it->target);
        }
    }
    renameFile(readyFolder, newFolder);
    release();
    fail(failedTarget, error);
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
    kept = kept.trimmed();
    while (!kept.isEmpty() && (kept.back() == u'.' || kept.back().isSpace())) {
        kept.chop(1);
    }
    kept = kept.trimmed();
    if (kept.toUtf8().size() > kNameBytes) {
        kept = fitted(kept, QString()).trimmed();
    }
    return kept;
}

bool AttachmentFiles::isFree(const QString& name) const {
    return !taken_.contains(name.toCaseFolded());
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
    taken_.insert(name.toCaseFolded());
    if (withSignature) {
        taken_.insert(signatureName(name).toCaseFolded());
    }
    return name;
}

QString AttachmentFiles::write(const QString& name, const QByteArray& bytes) {
    where_.insert(name, out_.stage(subfolder_ + name, bytes));
    return base::md5Hex(bytes);
}

QString AttachmentFiles::path(const QString& name) const {
    return where_.value(name, out_.folder() + subfolder_ + name);
}
