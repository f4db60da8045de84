#include "core/attachment_files.h"

#include "platform/base/digest.h"
#include "platform/base/error.h"
#include "platform/base/path.h"
#include "platform/base/save_file.h"

namespace {

// Every attachment and signature file of every writer is written here: the one place where
// the way files are written can be changed.
void storeFile(const QString& path, const QByteArray& bytes) {
    // Written in full and checked before it replaces anything: a full disk leaves no short
    // attachment behind, and the message names the file.
    base::saveFileOrThrow(path, bytes);
}

// "plan.pdf" and 2 give "plan (2).pdf"; a name without an extension (or one that only starts
// with a dot) takes the number at its end.
QString numbered(const QString& name, int n) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    if (dot <= 0) {
        return name + suffix;
    }
    return name.left(dot) + suffix + name.mid(dot);
}

}  // namespace

AttachmentFiles::AttachmentFiles(const QString& folder) : folder_(folder) {}

QString AttachmentFiles::signatureName(const QString& name) {
    return name + QStringLiteral(".sig");
}

bool AttachmentFiles::isFree(const QString& name) const {
    return !taken_.contains(name);
}

QString AttachmentFiles::claim(const QString& storedName, bool withSignature) {
    const QString plain = base::lastComponent(storedName);
    if (plain.isEmpty()) {
        return QString();
    }
    auto fits = [&](const QString& name) {
        return isFree(name) && (!withSignature || isFree(signatureName(name)));
    };
    QString name = plain;
    for (int n = 2; !fits(name); ++n) {
        name = numbered(plain, n);
    }
    taken_.insert(name);
    if (withSignature) {
        taken_.insert(signatureName(name));
    }
    return name;
}

QString AttachmentFiles::write(const QString& name, const QByteArray& bytes) const {
    storeFile(path(name), bytes);
    return base::md5Hex(bytes);
}

QString AttachmentFiles::path(const QString& name) const {
    return folder_ + name;
}
