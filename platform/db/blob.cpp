#include "platform/db/blob.h"

#include <sqlite3.h>

#include "platform/base/error.h"
#include "platform/db/sqlite_util.h"
#include "platform/db/statement.h"

namespace db {

BlobReader::BlobReader(const Connection& connection, const QString& table, const QString& column,
                       qint64 rowId)
    : db_(connection.handle()) {
    // typeof() leaves the cell's content unread.
    Statement type(db_, QStringLiteral("Select typeof(%1) From %2 Where rowid = ?")
                            .arg(quoteIdentifier(column), quoteIdentifier(table)));
    type.bindInt64(1, rowId);
    if (!type.step()) {
        missing_ = true;
        return;
    }
    const QString kind = type.text(0);
    if (kind == QLatin1String("null")) {
        return;
    }
    null_ = false;
    if (kind != QLatin1String("blob") && kind != QLatin1String("text")) {
        Statement value(db_, QStringLiteral("Select CAST(%1 AS TEXT) From %2 Where rowid = ?")
                                 .arg(quoteIdentifier(column), quoteIdentifier(table)));
        value.bindInt64(1, rowId);
        if (value.step()) {
            small_ = value.textBytes(0).toByteArray();
        }
        size_ = small_.size();
        return;
    }
    const QByteArray t = table.toUtf8();
    const QByteArray c = column.toUtf8();
    const int rc = sqlite3_blob_open(db_, "main", t.constData(), c.constData(), rowId, 0, &blob_);
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(blob_);
        blob_ = nullptr;
        throw detail::sqliteError(db_, rc);
    }
    size_ = sqlite3_blob_bytes(blob_);
}

BlobReader::~BlobReader() {
    if (blob_ != nullptr) {
        sqlite3_blob_close(blob_);
    }
}

qint64 BlobReader::read(char* buffer, qint64 max) {
    const qint64 n = std::min(max, size_ - at_);
    if (n <= 0) {
        return 0;
    }
    if (blob_ == nullptr) {
        std::copy_n(small_.constData() + at_, n, buffer);
    } else if (const int rc = sqlite3_blob_read(blob_, buffer, int(n), int(at_)); rc != SQLITE_OK) {
        throw detail::sqliteError(db_, rc);
    }
    at_ += n;
    return n;
}

QByteArray BlobReader::readAll() {
    QByteArray all(size_ - at_, Qt::Uninitialized);
    qint64 done = 0;
    while (done < all.size()) {
        const qint64 n = read(all.data() + done, all.size() - done);
        if (n <= 0) {
            break;
        }
        done += n;
    }
    all.truncate(done);
    return all;
}

}  // namespace db
