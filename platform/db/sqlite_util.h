#pragma once

// Internal to platform/db: small helpers over the SQLite C API.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/db/field.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

// The cell of a stepped statement as a stored value: qlonglong, double, QString, QByteArray,
// or an invalid QVariant for NULL.
QVariant columnValue(sqlite3_stmt* stmt, int col);

// Binds a value by the rules of db::Param. A failure is base::Error.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

// The connection's last error message.
QString errorMessage(sqlite3* db);

// The stored form of a date-time: "yyyy-MM-dd hh:mm:ss", with ".zzz" when it has milliseconds.
QString storedDateTime(const QDateTime& when);

// An identifier written into statement text: [name]. A name holding ']' is base::Error.
QString quoteIdentifier(const QString& name);

// The kind of a declared column type (see FieldType); known is false when the values decide.
struct DeclaredKind {
    FieldType type = FieldType::Text;
    int size = 0;  // declared text length
    bool known = false;
};
DeclaredKind declaredKind(const QString& declared);

}  // namespace db::detail
