#pragma once

// For code that steps its own statements through the C API (on Connection::handle()): the
// cells read by the rules the datasets use.

#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace db {

// The cell of a stepped statement as a stored value: qlonglong, double, QString, QByteArray,
// or an invalid QVariant for NULL.
QVariant columnValue(sqlite3_stmt* stmt, int col);

}  // namespace db
