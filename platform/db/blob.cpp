/*
 * Reads and writes single SQLite cells a piece at a time through incremental blob I/O, and copies
 * large blobs between rows without holding them whole in memory. BlobReader finds its row by rowid
 * or by a key column. It asks typeof() first: blobs and texts get an incremental read handle,
 * while numbers and cells of WITHOUT ROWID tables are read whole into small_. BlobWriter fills a
 * zero-filled room in order from its first byte, and fillBlob falls back to a single Update when
 * BlobWriter::open returns null. In a row copy, largeBlobLeftOut selects zeroblob placeholders,
 * largeBlobSize spots them, LargeBlobs::bindCell binds zeros and records the column pair, and fill
 * then runs copyBlob (BlobReader into fillBlob) once the row is stored.
 */
#include "platform/db/blob.h"

#include <sqlite3.h>

#include "platform/base/error.h"
#include "platform/db/sqlite_util.h"
#include "platform/db/statement.h"

namespace db {

namespace {

// The user reads of the file, never of our table and column: those go to the log.
base::Error manyRows(const Connection& connection, const QString& table, const QVariant& key) {
    // Thrown by the key constructor when a second step finds another row; both of its queries say
    // Limit 2, so one extra step is enough to tell.
    return base::Error(
        QStringLiteral("В базе данных \"%1\" несколько записей с одним ключом: файл не прочитан.")
            .arg(connection.fileName()),
        QStringLiteral("%1: several rows with the key %2").arg(table, key.toString()));
}

}  // namespace

BlobReader::BlobReader(const Connection& connection, const QString& table, const QString& column,
                       qint64 rowId)
    : db_(connection.handle()) {
    // null_ starts true, so a row that openRow reports missing, or a NULL cell, reads as null with
    // size 0.
    openRow(table, column, rowId);
}

BlobReader::BlobReader(const Connection& connection, const QString& table, const QString& column,
                       const QString& keyColumn, const QVariant& key)
    : db_(connection.handle()) {
    const QString t = quoteIdentifier(table);
    const QString k = quoteIdentifier(keyColumn);
    Statement rows;
    try {
        // Preparing a rowid select fails for a table without rowids, and the catch takes that as
        // the WITHOUT ROWID case.
        rows =
            Statement(db_, QStringLiteral("Select rowid From %1 Where %2 = ?1 Limit 2").arg(t, k));
    } catch (const base::Error&) {
        // WITHOUT ROWID: no piece-by-piece reading there.
        Statement whole(db_, QStringLiteral("Select %1 From %2 Where %3 = ?1 Limit 2")
                                 .arg(quoteIdentifier(column), t, k));
        whole.bind(1, key);
        missing_ = !whole.step();
        // A missing row also counts as null, matching the rowid path.
        null_ = missing_ || whole.isNull(0);
        if (!null_) {
            small_ = whole.textBytes(0).toByteArray();  // a blob's bytes, a number's text
            size_ = small_.size();
        }
        if (whole.step()) {
            throw manyRows(connection, table, key);
        }
        // blob_ stays null, so read() copies from small_.
        return;
    }
    rows.bind(1, key);
    // missing_ is set here; null_ keeps its initial true.
    if (!rows.step()) {
        missing_ = true;
        return;
    }
    // The rowid is taken before the second step, which moves the statement off the first row.
    const qint64 rowId = rows.int64(0);
    if (rows.step()) {
        throw manyRows(connection, table, key);
    }
    // The row is looked up again by rowid, so a row deleted in between comes out as missing.
    openRow(table, column, rowId);
}

// There are three outcomes, decided by typeof. For null, null_ stays true and size_ stays 0. For
// integer or real, the CAST text is kept (integer 42 gives small_ "42", size_ 2). For blob or
// text, a read-only handle on "main" is opened.
void BlobReader::openRow(const QString& table, const QString& column, qint64 rowId) {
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
        // If the row vanished between the two statements, small_ stays empty and size_ becomes 0.
        if (value.step()) {
            small_ = value.textBytes(0).toByteArray();
        }
        size_ = small_.size();
        return;
    }
    const QByteArray t = table.toUtf8();
    const QByteArray c = column.toUtf8();
    // The flag 0 opens the handle for reading only.
    const int rc = sqlite3_blob_open(db_, "main", t.constData(), c.constData(), rowId, 0, &blob_);
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(blob_);
        // The pointer is reset so the destructor does not close it a second time.
        blob_ = nullptr;
        throw detail::sqliteError(db_, rc);
    }
    // The size is fixed when the handle opens; read() never reads past it.
    size_ = sqlite3_blob_bytes(blob_);
}

BlobReader::~BlobReader() {
    if (blob_ != nullptr) {
        sqlite3_blob_close(blob_);
    }
}

// n is the smaller of max and what remains. With size_ 5, at_ 3 and max 10, n is 2; the next call
// gets n 0 and returns 0, as does any call with max ≤ 0.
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
    // at_ advances only after a successful read, so a failed read leaves the position unchanged.
    at_ += n;
    return n;
}

// The buffer is sized once to the remaining bytes, so a call after 3 of 5 bytes were read returns
// the last 2. The truncate only matters if read() stops early.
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

BlobWriter::BlobWriter(sqlite3* db, sqlite3_blob* blob)
    : db_(db), blob_(blob), size_(sqlite3_blob_bytes(blob)) {}

// The flag 1 asks for a writable handle. Null is returned only for SQLITE_ERROR on a cell that
// typeof() reports as blob; every other failure throws with SQLite's code.
std::unique_ptr<BlobWriter> BlobWriter::open(const Connection& connection, const QString& table,
                                             const QString& column, qint64 rowId) {
    sqlite3* db = connection.handle();
    const QByteArray t = table.toUtf8();
    const QByteArray c = column.toUtf8();
    sqlite3_blob* blob = nullptr;
    const int rc = sqlite3_blob_open(db, "main", t.constData(), c.constData(), rowId, 1, &blob);
    if (rc == SQLITE_OK) {
        return std::unique_ptr<BlobWriter>(new BlobWriter(db, blob));
    }
    sqlite3_blob_close(blob);
    // SQLite refuses a column an index (or a foreign key) reads: such a cell is written with
    // a statement, which keeps the index right.
    if (rc == SQLITE_ERROR) {
        Statement check(db, QStringLiteral("Select typeof(%1) From %2 Where rowid = ?")
                                .arg(quoteIdentifier(column), quoteIdentifier(table)));
        check.bindInt64(1, rowId);
        // A missing row or a type other than blob falls through to the throw below.
        if (check.step() && check.text(0) == QLatin1String("blob")) {
            return nullptr;
        }
    }
    throw detail::sqliteError(db, rc);
}

BlobWriter::~BlobWriter() {
    // Closing is unconditional because open() constructs a writer only from a handle that opened.
    sqlite3_blob_close(blob_);
}

void BlobWriter::write(const char* data, qint64 n) {
    // The bounds test comes before the n ≤ 0 return. With size_ 10 and at_ 8, n 3 throws, while n
    // 0 just returns.
    if (n > size_ - at_) {
        throw base::Error(QStringLiteral("Значение не помещается в отведенное ему место в базе "
                                         "данных."),
                          QStringLiteral("blob write past its end"));
    }
    if (n <= 0) {
        return;
    }
    // Each write goes at at_, so pieces land in the order given.
    if (const int rc = sqlite3_blob_write(blob_, data, int(n), int(at_)); rc != SQLITE_OK) {
        throw detail::sqliteError(db_, rc);
    }
    at_ += n;
}

QString largeBlobLeftOut(const QString& column, const QString& declaredType) {
    const QString c = quoteIdentifier(column);
    const QString type = declaredType.toUpper();
    // The test is a case-insensitive substring match: "varbinary(50)" contains BIN and is wrapped,
    // "INTEGER" is returned as the bare quoted name, and an empty type counts as blob.
    const bool blobs = type.trimmed().isEmpty() || type.contains(QLatin1String("BLOB")) ||
                       type.contains(QLatin1String("BIN")) ||
                       type.contains(QLatin1String("IMAGE")) ||
                       type.contains(QLatin1String("BYTE"));
    if (!blobs) {
        return c;
    }
    // typeof() and length() of a blob read none of its bytes, nor does zeroblob().
    return QStringLiteral(
               "CASE WHEN typeof(%1) = 'blob' AND length(%1) > %2 THEN "
               "zeroblob(length(%1)) ELSE %1 END AS %1")
        .arg(c)
        .arg(kLargeBlob);
}

qint64 largeBlobSize(const Statement& row, int col) {
    sqlite3_stmt* st = row.handle();
    if (sqlite3_column_type(st, col) != SQLITE_BLOB) {
        return -1;
    }
    // The size of zeros is told without making them.
    const qint64 size = sqlite3_column_bytes(st, col);
    // Since kLargeBlob is 0, an empty blob yields -1 and is bound as an ordinary cell.
    return size > kLargeBlob ? size : -1;
}

bool blobsCopyByRowid(const Connection& connection, const QString& table) {
    sqlite3* db = connection.handle();
    try {
        // Limit 0 steps no row; only whether the statement prepares matters.
        Statement(db, QStringLiteral("Select rowid From %1 Limit 0").arg(quoteIdentifier(table)));
    } catch (const base::Error&) {
        return false;  // WITHOUT ROWID
    }
    Statement info(db, QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoteIdentifier(table)));
    while (info.step()) {
        // Column 1 of table_xinfo is the column name; a column called rowid, in any case, would
        // make "rowid" name that column instead of the row.
        if (info.text(1).compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    return true;
}

void fillBlob(const Connection& to, const QString& table, const QString& column, qint64 rowId,
              qint64 size, const PieceReader& read) {
    // The user reads of the file, never of our table and column: those go to the log.
    const auto differs = [&](qint64 got) {
        return base::Error(
            QStringLiteral("Другая программа изменила запись в базе данных \"%1\" во время "
                           "сохранения файла. Ничего не сохранено.")
                .arg(to.fileName()),
            QStringLiteral("%1.%2: room of %3 bytes for %4").arg(table, column).arg(got).arg(size));
    };
    const auto readOther = [&](qint64 got) {
        return base::Error(
            QStringLiteral("Сохраняемый файл изменился во время записи в базу данных \"%1\". "
                           "Ничего не сохранено.")
                .arg(to.fileName()),
            QStringLiteral("%1.%2: %3 bytes read of %4").arg(table, column).arg(got).arg(size));
    };
    // Each piece is 1 MiB (1048576 bytes).
    constexpr qint64 kPiece = 1 << 20;
    const std::unique_ptr<BlobWriter> target = BlobWriter::open(to, table, column, rowId);
    if (target == nullptr) {
        QByteArray whole;
        QByteArray piece(kPiece, Qt::Uninitialized);
        for (qint64 n = read(piece.data(), kPiece); n > 0; n = read(piece.data(), kPiece)) {
            whole.append(piece.constData(), n);
        }
        // With size 100, a reader that gives 60 bytes and then 0 throws readOther(60) before
        // anything is stored.
        if (whole.size() != size) {
            throw readOther(whole.size());
        }
        Statement cell(to.handle(), QStringLiteral("Update %1 Set %2 = ?1 Where rowid = ?2")
                                        .arg(quoteIdentifier(table), quoteIdentifier(column)));
        cell.bindBlob(1, whole);
        cell.bindInt64(2, rowId);
        cell.run();
        return;
    }
    // A room of another size means the target row changed after the insert bound its zeros.
    if (target->size() != size) {
        throw differs(target->size());
    }
    const std::unique_ptr<char[]> piece(new char[kPiece]);
    qint64 done = 0;
    for (qint64 n = read(piece.get(), kPiece); n > 0; n = read(piece.get(), kPiece)) {
        // Excess is refused before writing: with size 100, done 90 and n 20, this throws
        // readOther(110).
        if (n > size - done) {
            throw readOther(done + n);
        }
        target->write(piece.get(), n);
        done += n;
    }
    // A reader that ends short leaves the rest of the room as zeros, and throws here.
    if (done != size) {
        throw readOther(done);
    }
}

void copyBlob(const Connection& from, const QString& fromTable, const QString& fromColumn,
              qint64 fromRow, const Connection& to, const QString& toTable, const QString& toColumn,
              qint64 toRow) {
    // The source is reopened by rowid. Its current size becomes the expected size, so a source
    // that grew or shrank fails in fillBlob's size check.
    BlobReader source(from, fromTable, fromColumn, fromRow);
    if (source.isNull()) {
        throw base::Error(
            QStringLiteral("Другая программа изменила запись в базе данных \"%1\" во время "
                           "копирования. Ничего не скопировано.")
                .arg(from.fileName()),
            QStringLiteral("%1.%2: the source cell is gone").arg(fromTable, fromColumn));
    }
    // The lambda captures source by reference; it lives until fillBlob returns.
    fillBlob(to, toTable, toColumn, toRow, source.size(),
             [&source](char* buffer, qint64 max) { return source.read(buffer, max); });
}

void LargeBlobs::bindCell(Statement& insert, int index, const Statement& source, int col,
                          const QString& sourceColumn, const QString& targetColumn) {
    // size is -1 for any cell that is not a placeholder, and such a cell is bound as read.
    const qint64 size = largeBlobSize(source, col);
    if (size < 0) {
        insert.bindCell(index, source, col);
        return;
    }
    insert.bindZeros(index, size);
    // Pairs are kept in bind order, and fill() copies them in that order.
    pending_.push_back({sourceColumn, targetColumn});
}

void LargeBlobs::fill(const Connection& from, const QString& fromTable, qint64 fromRow,
                      const Connection& to, const QString& toTable, qint64 toRow) {
    for (const Pending& p : pending_) {
        copyBlob(from, fromTable, p.from, fromRow, to, toTable, p.to, toRow);
    }
    // The list is cleared only after every copy succeeded; a copy that throws leaves it intact.
    pending_.clear();
}

}  // namespace db
