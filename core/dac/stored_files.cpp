#include "core/dac/stored_files.h"

#include "core/attachment_files.h"
#include "core/dac/dm_fdac.h"
#include "platform/base/error.h"
#include "platform/db/blob.h"

QString WriteStoredFile(TdmFDac& dm, AttachmentFiles& files, const QString& name,
                        qint64 documentId, const QString& column) {
    db::BlobReader blob(*dm.con, QStringLiteral("Documents"), column, documentId);
    if (blob.isNull()) {
        throw base::Error(
            QStringLiteral("Файл \"%1\" не записан: документ %2 удален или его файл очищен.")
                .arg(name)
                .arg(documentId));
    }
    return files.write(name, [&blob](char* buffer, qint64 size) { return blob.read(buffer, size); });
}

QByteArray ReadStoredFile(TdmFDac& dm, qint64 documentId, const QString& column) {
    db::BlobReader blob(*dm.con, QStringLiteral("Documents"), column, documentId);
    return blob.readAll();
}
