#pragma once

// For code that writes its own statements, or steps them through the C API (on
// Connection::handle()): the names written and the cells read by the rules the datasets use.

#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace db {

// A table or column name written into statement text, so that any name stands for itself:
// [name]; a name holding ']', which brackets cannot carry, goes in grave accents with each
// grave accent inside doubled. Never in double quotes: a double-quoted name that matches no
// column would be read as a string literal (our connections accept those), where a bracketed
// one is an error. An empty name is base::Error.
QString quoteIdentifier(const QString& name);

// The cell of a stepped statement as a stored value: qlonglong, double, QString, QByteArray,
// or an invalid QVariant for NULL.
QVariant columnValue(sqlite3_stmt* stmt, int col);

}  // namespace db
