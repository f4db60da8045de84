#include "core/dialogs/private_temp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "core/routines.h"
#include "platform/base/error.h"
#include "platform/base/error_text.h"
#include "platform/base/path.h"

namespace {

// The longest file name (in bytes of the file system's encoding) the common file systems take.
constexpr qsizetype kNameMax = 255;
// A view folder older than this is no longer held by any viewer.
constexpr time_t kViewAge = 24 * 60 * 60;
const char kViewPrefix[] = "view-";

QString systemMessage(int error) {
    return base::errorText(error);
}

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
    throw base::Error(QStringLiteral("%1 \"%2\": %3").arg(what, path, systemMessage(error)));
}

// The folder at native is a plain folder of ours (not followed through a link).
bool isOurFolder(const QByteArray& native) {
    struct stat st {};
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// A new folder of mode 0700 named prefix + six random characters; its name without '/'.
QString makeUniqueFolder(const QString& prefix) {
    QByteArray pattern = QFile::encodeName(prefix) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        fail(QStringLiteral("Не удалось создать папку"), prefix, errno);
    }
    return QFile::decodeName(pattern);
}

// The fallback folder of this process, once made.
QString& fallbackFolder() {
    static QString folder;
    return folder;
}
std::mutex& fallbackLock() {
    static std::mutex m;
    return m;
}

// The view folders of earlier views that no viewer holds any longer.
void removeOldViews(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    DIR* d = ::opendir(native.constData());
    if (d == nullptr) {
        return;
    }
    const time_t now = ::time(nullptr);
    QList<QByteArray> old;
    while (const dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, kViewPrefix, sizeof(kViewPrefix) - 1) != 0) {
            continue;
        }
        const QByteArray path = native + e->d_name;
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
            now - st.st_mtime > kViewAge) {
            old.append(path);
        }
    }
    ::closedir(d);
    for (const QByteArray& path : old) {
        base::removeFolderOfFiles(path);
    }
}

bool isViewable(const QString& ext) {
    static const QStringList kViewable = {
        QStringLiteral("pdf"),  QStringLiteral("zip"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("gif"),
        QStringLiteral("txt"),
    };
    return kViewable.contains(ext);
}

// One spelling per type: a JPEG is a JPEG under either extension.
QString typeOf(const QString& ext) {
    if (ext == QLatin1String("jpeg")) {
        return QStringLiteral("jpg");
    }
    if (ext == QLatin1String("tiff")) {
        return QStringLiteral("tif");
    }
    return ext;
}

// The name cut, at a character boundary, so that its encoded form fits the file system, with
// the extension (".pdf") kept whole.
QString fitted(const QString& base, const QString& suffix) {
    QString b = base;
    while (!b.isEmpty() && QFile::encodeName(b + suffix).size() > kNameMax) {
        b.chop(b.size() >= 2 && b.at(b.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return b + suffix;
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
    if (isOurFolder(native)) {
        struct stat st {};
        if (::lstat(native.constData(), &st) == 0 && (st.st_mode & 0077) != 0 &&
            ::chmod(native.constData(), 0700) != 0) {
            fail(QStringLiteral("Не удалось закрыть доступ к папке"), dir, errno);
        }
        return dir + u'/';
    }
    // The name is taken by something nobody may write through; the user cannot always remove
    // it (another user's entry in a shared folder), so a folder of our own is made beside it.
    const std::lock_guard<std::mutex> lock(fallbackLock());
    QString& fallback = fallbackFolder();
    if (fallback.isEmpty() || !isOurFolder(QFile::encodeName(fallback))) {
        fallback = makeUniqueFolder(dir + u'-');
    }
    return fallback + u'/';
}

QString ViewCopyName(const QString& storedName, const QString& storedType) {
    const QString type = typeOf(storedType.trimmed().toLower());
    QString name = base::lastComponent(storedName);
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        name.clear();
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts a hidden name, not an extension.
    const QString ext = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    const QString base = dot > 0 ? name.left(dot) : name;
    if (!ext.isEmpty() && isViewable(ext) && (type.isEmpty() || typeOf(ext) == type)) {
        return fitted(base, name.mid(dot));
    }
    if (ext.isEmpty() && isViewable(type)) {
        // A name without an extension (or none at all) opens as the type it is stored as.
        return fitted(name.isEmpty() ? QStringLiteral("Документ") : name, u'.' + type);
    }
    throw base::Error(
        QStringLiteral("Образ документа \"%1\" не открыт для просмотра: файл такого типа может "
                       "оказаться программой. Просматриваются документы PDF и ZIP, изображения "
                       "и тексты.")
            .arg(storedName));
}

QString WritePrivateTempFile(const QString& storedName, const QByteArray& bytes) {
    qsizetype at = 0;
    return WritePrivateTempFile(storedName, [&](char* buffer, qint64 max) {
        const qint64 n = std::min<qint64>(max, bytes.size() - at);
        std::copy_n(bytes.constData() + at, n, buffer);
        at += n;
        return n;
    });
}

QString WritePrivateTempFile(const QString& storedName,
                             const std::function<qint64(char* buffer, qint64 max)>& read) {
    const QString name = base::lastComponent(storedName);
    if (name.isEmpty()) {
        throw base::Error(QStringLiteral("Недопустимое имя файла \"%1\"").arg(storedName));
    }
    const QString folder = PrivateTempDir();
    removeOldViews(folder);
    // Each view has a folder of its own: a viewer still showing an earlier copy of the same
    // name keeps its bytes.
    const QString view = makeUniqueFolder(folder + QLatin1String(kViewPrefix));
    const QString path = view + u'/' + name;
    const QByteArray native = QFile::encodeName(path);
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        ::rmdir(QFile::encodeName(view).constData());
        fail(QStringLiteral("Не удалось создать файл"), path, error);
    }
    const auto failed = [&](int error) {
        ::close(fd);
        base::removeFolderOfFiles(QFile::encodeName(view));
        fail(QStringLiteral("Не удалось записать файл"), path, error);
    };
    constexpr qint64 kPiece = 1 << 20;
    const std::unique_ptr<char[]> piece(new char[kPiece]);
    for (;;) {
        qint64 got = 0;
        try {
            got = read(piece.get(), kPiece);
        } catch (...) {
            ::close(fd);
            base::removeFolderOfFiles(QFile::encodeName(view));
            throw;
        }
        if (got <= 0) {
            break;
        }
        const char* data = piece.get();
        qint64 left = got;
        while (left > 0) {
            const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                failed(n < 0 ? errno : EIO);
            }
            data += n;
            left -= n;
        }
    }
    if (::close(fd) != 0) {
        const int error = errno;
        base::removeFolderOfFiles(QFile::encodeName(view));
        fail(QStringLiteral("Не удалось записать файл"), path, error);
    }
    return path;
}
