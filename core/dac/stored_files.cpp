#include "core/dac/stored_files.h"

#include "core/attachment_files.h"
#include "core/dac/dm_fdac.h"
#include "platform/base/error.h"
#include "platform/db/blob.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

ExportSnapshot::ExportSnapshot(TdmFDac& dm) {
    if (dm.con == nullptr || !dm.con->isOpen()) {
        return;
    }
    read_ = std::make_unique<db::Transaction>(dm.con);
    try {
        read_->start();
        // A deferred transaction reads nothing until asked: the first read fixes the state.
        dm.con->scalar(QStringLiteral("Select count(*) From sqlite_master"));
    } catch (const base::Error& e) {
        read_.reset();  // rolls back what was begun
        throw base::Error(QString::fromUtf16(kProjectBusy) + u' ' + e.message());
    }
}

ExportSnapshot::~ExportSnapshot() {
    if (!read_ || !read_->isActive()) {
        return;
    }
    // Nothing was written: ending the read only lets the other programs write again.
    try {
        read_->commit();
    } catch (...) {
        try {
            read_->rollback();
        } catch (...) {
        }
    }
}

StoredFileRow ReadStoredFileRow(TdmFDac& dm, qint64 documentId) {
    const auto q = dm.OpenSQL(
        QStringLiteral("Select File_Name, File_Ext, typeof(File_Obj) <> 'null' as Has_File_Obj, "
                       "typeof(File_Sign) <> 'null' as Has_File_Sign From Documents Where ID = "
                       ":ID"),
        {}, {documentId});
    StoredFileRow row;
    if (q->isEmpty()) {
        return row;
    }
    row.exists = true;
    row.fileName = q->fieldByName(QStringLiteral("File_Name")).asString();
    row.fileExt = q->fieldByName(QStringLiteral("File_Ext")).asString();
    row.hasFile = q->fieldByName(QStringLiteral("Has_File_Obj")).asInteger() != 0;
    row.hasSignature = q->fieldByName(QStringLiteral("Has_File_Sign")).asInteger() != 0;
    return row;
}

QString WriteStoredFile(TdmFDac& dm, AttachmentFiles& files, const QString& name, qint64 documentId,
                        const QString& column) {
    db::BlobReader blob(*dm.con, QStringLiteral("Documents"), column, documentId);
    if (blob.isNull()) {
        throw base::Error(
            QStringLiteral("Файл \"%1\" не записан: документ %2 удален или его файл очищен.")
                .arg(name)
                .arg(documentId));
    }
    return files.write(name,
                       [&blob](char* buffer, qint64 size) { return blob.read(buffer, size); });
}

QByteArray ReadStoredFile(TdmFDac& dm, qint64 documentId, const QString& column) {
    db::BlobReader blob(*dm.con, QStringLiteral("Documents"), column, documentId);
    return blob.readAll();
}
