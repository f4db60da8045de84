#pragma once

#include <QByteArray>
#include <QString>

#include "platform/db/connection.h"

struct sqlite3_blob;

namespace db {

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
    sqlite3* db_ = nullptr;
    sqlite3_blob* blob_ = nullptr;
    QByteArray small_;  // a number's text
    qint64 size_ = 0;
    qint64 at_ = 0;
    bool null_ = true;
    bool missing_ = false;
};

}  // namespace db
