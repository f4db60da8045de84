/*
 * Normalizes stored paths to '/' separators, joins folders with relative paths, takes the last
 * component of a stored name and deletes a private folder with the files directly in it through
 * POSIX calls.
 */
#include "platform/base/path.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>

namespace base {

QString slashes(const QString& path) {
    QString out = path;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

QString joinPath(const QString& folder, const QString& relative) {
    QString rel = slashes(relative);
    if (folder.isEmpty()) {
        return rel;
    }
    QString dir = slashes(folder);
    // Leading '/' are dropped so the join yields one separator: joinPath("dir\\", "\\x.xsd") gives
    // "dir/x.xsd".
    while (rel.startsWith(QLatin1Char('/'))) {
        rel.remove(0, 1);
    }
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir + rel;
}

QString appendName(const QString& folderPrefix, const QString& name) {
    return folderPrefix + name;
}

QString lastComponent(const QString& storedName) {
    // Both searches give -1 when absent, so cut + 1 is 0 and the whole name is kept; "a\\b/c"
    // gives "c".
    const qsizetype cut = std::max(storedName.lastIndexOf(QLatin1Char('/')),
                                   storedName.lastIndexOf(QLatin1Char('\\')));
    const QString last = storedName.mid(cut + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..")) {
        return QString();
    }
    return last;
}

void removeFolderOfFiles(const QByteArray& nativePath) {
    if (DIR* d = ::opendir(nativePath.constData())) {
        while (const dirent* e = ::readdir(d)) {
            // unlink fails on a subfolder, which then stays, and rmdir below fails on the
            // non-empty folder.
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                ::unlink((nativePath + '/' + e->d_name).constData());
            }
        }
        ::closedir(d);
    }
    ::rmdir(nativePath.constData());
}

}  // namespace base
