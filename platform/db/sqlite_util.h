#pragma once

// Internal to platform/db: small helpers over the SQLite C API.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/base/error.h"
#include "platform/db/field.h"
#include "platform/db/statement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

// Binds a value by the rules of db::Param. A failure is base::Error.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

// The error for the connection's last failure (or for the result code rc, when given): the
// common failures a user can act on (busy or locked by another program, read-only file, full
// disk, a value too large, not a database or damaged, cannot open, read or write failure) in
// the system's own words; any other in SQLite's text. The detail is always SQLite's own text
// with its result code, for the log.
base::Error sqliteError(sqlite3* db, int rc = 0);

// The system's words for an SQLite result code (primary or extended), or empty text when the
// code has none and SQLite's own text is shown.
QString userText(int rc);

// The stored form of a date-time: "yyyy-MM-dd hh:mm:ss", with ".zzz" when it has milliseconds.
QString storedDateTime(const QDateTime& when);

// The kind of a declared column type (see FieldType); known is false when the values decide.
struct DeclaredKind {
    FieldType type = FieldType::Text;
    int size = 0;  // declared text length
    bool known = false;
};
DeclaredKind declaredKind(const QString& declared);

}  // namespace db::detail
