#include "core/log.h"

#include <QDateTime>
#include <QFile>

#include "platform/base/codepage.h"
#include "platform/base/datetime.h"

QString LogFileName(int kind) {
    switch (kind) {
        case 16:
            return QStringLiteral("log_forestry.txt");
        case 1:
        case 4:
        case 8:
            return QStringLiteral("log_vesmar.txt");
        case 2:
            return QStringLiteral("log_kolind.txt");
        default:
            return QString();
    }
}

QString LogFilePath(const QString& folder, int kind) {
    const QString name = LogFileName(kind);
    if (folder.isEmpty() || name.isEmpty()) {
        return QString();
    }
    // The separator is always added; a doubled '/' is accepted by the file system.
    return folder + QLatin1Char('/') + name;
}

namespace {

void writeEntry(const QString& folder, int kind, const QString& stampPicture,
                const QString& message, QIODevice::OpenMode mode) noexcept {
    try {
        const QString path = LogFilePath(folder, kind);
        if (path.isEmpty()) {
            return;
        }
        QFile file(path);
        if ((mode & QIODevice::Append) && !file.exists()) {
            return;  // appending never creates the log
        }
        if (!file.open(mode)) {
            return;
        }
        const QString stamp = base::formatDateTime(QDateTime::currentDateTime(), stampPicture);
        QString line = QStringLiteral("[%1] %2").arg(stamp, message);
        // Line breaks inside the message become the file's CR LF line breaks.
        line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        line.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        line += QLatin1String("\r\n");
        // A locale whose code set the converters do not know is told once, in the first log
        // written after it was met.
        const QString notice = base::takeCodePageNotice();
        if (!notice.isEmpty()) {
            line += QStringLiteral("[%1] %2\r\n").arg(stamp, notice);
        }
        file.write(base::toSystem(line));
    } catch (...) {
        // Logging happens inside the callers' own error handling: it must never fail them.
    }
}

}  // namespace

void CreateLog(const QString& folder, int kind, const QString& message) {
    writeEntry(folder, kind, QStringLiteral("yy.mm.dd hh:nn:ss"), message,
               QIODevice::WriteOnly | QIODevice::Truncate);
}

void WriteLog(const QString& folder, int kind, const QString& message) {
    writeEntry(folder, kind, QStringLiteral("yy.mm.dd hh:nn:ss zzz"), message,
               QIODevice::WriteOnly | QIODevice::Append);
}
