/*
 * Reads the files that Documents rows store, by row ID and through blob readers, so no dataset
 * holds their bytes. ExportSnapshot keeps one export inside a single read transaction, so a row's
 * name and its bytes come from one state. ReadStoredFileRow, SameStoredDocument and FiledDocuments
 * decide which rows count as one document, so that each is filed once. WriteStoredFile streams the
 * chosen bytes into the attachment files.
 */
#include "core/dac/stored_files.h"

#include <cstring>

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
        // A constructor that throws leaves no snapshot to end; the export stops before any file is
        // written.
        throw base::Error(QString::fromUtf16(kProjectBusy) + u' ' + e.message());
    }
}

ExportSnapshot::~ExportSnapshot() {
    // When no snapshot was taken, or its transaction has already ended, there is nothing to close.
    if (!read_ || !read_->isActive()) {
        return;
    }
    // Nothing was written: ending the read only lets the other programs write again.
    try {
        // If the commit fails, a rollback ends the read instead. Every exception is swallowed here
        // because a destructor must not throw.
        read_->commit();
    } catch (...) {
        try {
            read_->rollback();
        } catch (...) {
        }
    }
}

StoredFileRow ReadStoredFileRow(TdmFDac& dm, qint64 documentId) {
    // typeof tells whether File_Obj and File_Sign hold a value without reading their bytes.
    const auto q = dm.OpenSQL(
        QStringLiteral("Select File_Name, File_Ext, typeof(File_Obj) <> 'null' as Has_File_Obj, "
                       "typeof(File_Sign) <> 'null' as Has_File_Sign From Documents Where ID = "
                       ":ID"),
        {}, {documentId});
    StoredFileRow row;
    // A missing row leaves exists false and every other member at its default.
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
    // The error is raised before files.write is called, so no partial file is begun for a cell
    // that has no bytes.
    if (blob.isNull()) {
        throw base::Error(
            QStringLiteral("Файл \"%1\" не записан: документ %2 удален или его файл очищен.")
                .arg(name)
                .arg(documentId));
    }
    // files.write pulls the bytes through this callback one piece at a time.
    return files.write(name,
                       [&blob](char* buffer, qint64 size) { return blob.read(buffer, size); });
}

QByteArray ReadStoredFile(TdmFDac& dm, qint64 documentId, const QString& column) {
    db::BlobReader blob(*dm.con, QStringLiteral("Documents"), column, documentId);
    return blob.readAll();
}

namespace {

bool sameCells(TdmFDac& dm, qint64 a, qint64 b, const QString& column) {
    db::BlobReader x(*dm.con, QStringLiteral("Documents"), column, a);
    db::BlobReader y(*dm.con, QStringLiteral("Documents"), column, b);
    // Two NULL cells are equal; a NULL cell and a stored one are different.
    if (x.isNull() || y.isNull()) {
        return x.isNull() == y.isNull();
    }
    if (x.size() != y.size()) {
        return false;
    }
    // Pieces are 65536 bytes. A 100000-byte scan is read as 65536 bytes, then 34464, then 0, which
    // ends the loop as equal.
    constexpr qint64 kPiece = 1 << 16;
    QByteArray one(kPiece, Qt::Uninitialized), two(kPiece, Qt::Uninitialized);
    for (;;) {
        const qint64 n = x.read(one.data(), kPiece);
        if (n <= 0) {
            return true;
        }
        // y is asked for exactly the n bytes x gave, so the pieces stay aligned. A short read
        // counts as a difference.
        if (y.read(two.data(), n) != n || std::memcmp(one.constData(), two.constData(), n) != 0) {
            return false;
        }
    }
}

}  // namespace

bool SameStoredDocument(TdmFDac& dm, qint64 a, qint64 b) {
    if (a == b) {
        return true;
    }
    // What is cheap to tell first: the bytes are read only of rows that may be copies.
    const auto q = dm.OpenSQL(
        QStringLiteral("Select x.File_Name Is y.File_Name And x.File_Ext Is y.File_Ext And "
                       "typeof(x.File_Obj) = typeof(y.File_Obj) And typeof(x.File_Sign) = "
                       "typeof(y.File_Sign) From Documents x, Documents y Where x.ID = :A And "
                       "y.ID = :B"),
        {}, {a, b});
    // No result row means a or b does not exist. Is compares the names so that two NULLs match,
    // and the bytes are read only when every cheap column agrees.
    if (q->isEmpty() || q->field(0).asInteger() == 0) {
        return false;
    }
    return sameCells(dm, a, b, QStringLiteral("File_Obj")) &&
           sameCells(dm, a, b, QStringLiteral("File_Sign"));
}

bool FiledDocuments::filedBefore(qint64 documentId) {
    const StoredFileRow row = ReadStoredFileRow(dm_, documentId);
    // The '\0' keeps name "ab" with extension "c" apart from name "a" with extension "bc".
    const QString key = row.fileName + u'\0' + row.fileExt;
    // Only rows filed under the same name and extension are compared byte by byte.
    for (auto it = filed_.constFind(key); it != filed_.cend() && it.key() == key; ++it) {
        if (SameStoredDocument(dm_, it.value(), documentId)) {
            return true;
        }
    }
    // A copy of a filed row is not added, so later copies are compared with the first row filed.
    filed_.insert(key, documentId);
    return false;
}
