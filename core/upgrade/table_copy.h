#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/upgrade/copy_list.h"

class TdmFDac;
namespace db {
class Connection;
}

// Moving the rows of one table of an old project database into the new one. Rows are read
// one at a time with a statement (in the order of their ID) and written with prepared inserts,
// so memory does not grow with the size of the table; a large blob (a scan) is copied a piece
// at a time into the stored row, so a row's scan is held at most once, by the row SQLite
// builds. Each row still goes through the record copy (field order, conversions, kept keys)
// and the table's fix-up.

namespace upgrade {

// The dictionary lookups of one upgrade, on the new database. The dictionaries come with the
// template and are not written while rows are copied, so an answer once read stays right.
class LookupCache {
  public:
    explicit LookupCache(TdmFDac& dm) : dm_(dm) {}
    QString get(const QString& table, const QString& key, const QString& value,
                const QString& result);

  private:
    TdmFDac& dm_;
    QHash<QString, QString> answers_;
};

class TableCopy {
  public:
    // REQUIRES: both tables exist (names as their databases spell them); oldDb and newDm stay
    // open while the copy lives. Statement failures are base::Error; a row the new table
    // refuses is told with oldDb's file, its table and column.
    TableCopy(const db::Connection& oldDb, TdmFDac& newDm, const QString& oldTable,
              const QString& newTable, FixUp fixUp, LookupCache& lookups);
    ~TableCopy();

    // The rows of the old table.
    qint64 rowCount() const { return rowCount_; }

    // Copies the next row; false when none is left.
    bool copyNext();
    qint64 copied() const { return copied_; }

    // The old database's sequence of the table (the largest key it ever handed out), when it
    // keeps one; the new table's sequence is raised to it so that keys of deleted rows are not
    // handed out again.
    void carrySequence();

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    qint64 rowCount_ = 0;
    qint64 copied_ = 0;
};

}  // namespace upgrade
