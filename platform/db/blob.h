#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/connection.h"

struct sqlite3_blob;

namespace db {

class Statement;

// One stored cell read piece by piece (SQLite's incremental I/O), so that a large file kept in
// the database (a scan of hundreds of megabytes) passes through little memory: the datasets
// keep what they read, this keeps one piece at a time.
//
// The cell is found by its table's row identifier (an INTEGER PRIMARY KEY, "ID" in every table
// of this system). A NULL cell reads as nothing (isNull()); a text cell reads as its bytes; a
// number as the text SQLite gives it. Failures are base::Error in the system's words.
//
// Ownership: holds a read of the database until destroyed; the connection must stay open while
// it lives. Move-free, one thread.
class BlobReader {
  public:
    // REQUIRES: connection is open; table and column are names of this system's own.
    BlobReader(const Connection& connection, const QString& table, const QString& column,
               qint64 rowId);
    // The cell of the one row whose keyColumn holds key, for a table whose key need not be its
    // row identifier (one another program rebuilt). Several such rows are base::Error; a table
    // without row identifiers has its cell read whole.
    BlobReader(const Connection& connection, const QString& table, const QString& column,
               const QString& keyColumn, const QVariant& key);
    ~BlobReader();
    BlobReader(const BlobReader&) = delete;
    BlobReader& operator=(const BlobReader&) = delete;

    // There is no such row.
    bool isMissing() const { return missing_; }
    // The cell is NULL (or the row is missing).
    bool isNull() const { return null_; }
    qint64 size() const { return size_; }

    // Gives the next bytes (at most max) into buffer and returns how many; 0 at the end.
    qint64 read(char* buffer, qint64 max);
    // Every byte of the cell; for a cell known to be small (a signature).
    QByteArray readAll();

  private:
    void openRow(const QString& table, const QString& column, qint64 rowId);
    sqlite3* db_ = nullptr;
    sqlite3_blob* blob_ = nullptr;
    QByteArray small_;  // a number's text, or a cell read whole
    qint64 size_ = 0;
    qint64 at_ = 0;
    bool null_ = true;
    bool missing_ = false;
};

// One blob cell written piece by piece, in order from its first byte: the cell holds room of
// the size to be written (a statement bound it with Statement::bindZeros), and this fills it.
// Nothing of the cell passes through memory but the pieces given.
//
// Ownership: holds a write into the connection's open transaction (or its own statement's)
// until destroyed; the connection must stay open while it lives. One thread.
class BlobWriter {
  public:
    // The cell, when SQLite lets it be written piece by piece; nullopt where it does not (a
    // column another program indexed). A cell that is not a blob, a missing row and any other
    // failure are base::Error. REQUIRES: connection is open.
    static std::unique_ptr<BlobWriter> open(const Connection& connection, const QString& table,
                                            const QString& column, qint64 rowId);
    ~BlobWriter();
    BlobWriter(const BlobWriter&) = delete;
    BlobWriter& operator=(const BlobWriter&) = delete;

    qint64 size() const { return size_; }
    // Writes the next bytes; more than the cell holds is base::Error.
    void write(const char* data, qint64 n);

  private:
    BlobWriter(sqlite3* db, sqlite3_blob* blob);
    sqlite3* db_;
    sqlite3_blob* blob_;
    qint64 size_ = 0;
    qint64 at_ = 0;
};

// Rows copied from one table into another with their blobs (a scan of hundreds of megabytes)
// never read whole into memory:
//   1. the source is read with every column through largeBlobLeftOut(): a blob with more than
//      kLargeBlob bytes reads as zeros of its size, none of its bytes read;
//   2. largeBlobSize() tells such a cell of the stepped row;
//   3. the insert binds it as Statement::bindZeros(size), so that the new row has its room;
//   4. once the row is stored, copyBlob() fills the room from the source, a piece at a time.
// Every blob with a byte in it goes so, a signature of a few bytes too: rooms followed in the
// row only by NULLs and other rooms cost no memory, where a value after a room (a text column
// behind the scan that holds something) makes SQLite build the row with the zeros in memory,
// twice the room's size for a moment.
inline constexpr qint64 kLargeBlob = 0;

// The select-list item of a column as step 1 reads it, under the column's own name. Only a
// column declared for blobs (BLOB or no type, as SQLite gives BLOB affinity, or a type naming
// binary data: BINARY, IMAGE, BYTEA) is read so; any other is read as it is, since the test of
// every cell of every row would slow a large copy for values that are numbers, dates and texts.
QString largeBlobLeftOut(const QString& column, const QString& declaredType);
// The size of the current row's cell col when it is a large blob left out; -1 for any other.
qint64 largeBlobSize(const Statement& row, int col);
// Whether rows of the table can be copied so: it has rows of their own (not WITHOUT ROWID)
// whose identity no column of that name hides ("rowid" is a column of some rebuilt tables).
bool blobsCopyByRowid(const Connection& connection, const QString& table);

// Gives the next bytes (at most max) into buffer and returns how many; 0 at the end.
using PieceReader = std::function<qint64(char* buffer, qint64 max)>;

// Fills the blob cell of the row, which holds room of `size` bytes, with what read gives, a
// piece at a time. Where SQLite does not let the cell be written so, it is written whole with
// one statement instead (it then passes through memory). A reader that gives another number of
// bytes, a cell of another size, and every failure are base::Error.
// REQUIRES: connection open; the row written in its open transaction.
void fillBlob(const Connection& to, const QString& table, const QString& column, qint64 rowId,
              qint64 size, const PieceReader& read);

// Copies the blob cell of one row into another's cell, which holds room of the same size,
// a piece at a time. Where SQLite does not let the target cell be written so, the cell is
// written whole with one statement instead (it then passes through memory). A source that
// is no longer the blob of that size, and every failure, are base::Error.
// REQUIRES: both connections open; the target row written in the target's open transaction.
void copyBlob(const Connection& from, const QString& fromTable, const QString& fromColumn,
              qint64 fromRow, const Connection& to, const QString& toTable, const QString& toColumn,
              qint64 toRow);

// The large blobs of one row being copied, steps 3 and 4 above: bindCell() binds a cell of the
// source row into the insert, a large blob as zeros, which it remembers; fill() copies those
// into the stored row. One row at a time; one thread.
class LargeBlobs {
  public:
    // Binds cell col of source (the column sourceColumn of its table) to parameter index of
    // insert, which writes it into targetColumn.
    void bindCell(Statement& insert, int index, const Statement& source, int col,
                  const QString& sourceColumn, const QString& targetColumn);
    bool isEmpty() const { return pending_.empty(); }
    // After the insert stored its row (toRow): copies every blob bound as zeros from the
    // source row (fromRow) into it and forgets them. Failures are base::Error.
    void fill(const Connection& from, const QString& fromTable, qint64 fromRow,
              const Connection& to, const QString& toTable, qint64 toRow);
    // Forgets them (the insert failed or stored nothing).
    void clear() { pending_.clear(); }

  private:
    struct Pending {
        QString from, to;
    };
    std::vector<Pending> pending_;
};

}  // namespace db
