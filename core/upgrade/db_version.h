#pragma once

#include <QString>

class TdmFDac;
namespace db {
class Connection;
}

// The schema version of a project database: the "ver_db" row of its Settings table. Versions
// are texts of one fixed form ("0.49") compared character by character.

// The version of the database file FileName, read through dm (which is pointed at the file,
// connected and closed again): "0.00" when the database has no Settings table, empty text when
// Settings has no "ver_db" row. When the file cannot be read the failure is shown and logged
// (a file that does not open, such as a missing or locked one, by the connection module with a
// log line of its own; a failed read with ReportError, routine "GetDbVersion", log kind Kind)
// and the result is empty text; ok, when given, then says false, so that a caller never takes
// "unreadable" for "very old".
QString GetDbVersion(TdmFDac& dm, int Kind, const QString& FileName, bool* ok = nullptr);

namespace upgrade {

// True when a is greater than b: compared by character codes, and any version is greater than
// the empty text.
bool VersionGreater(const QString& a, const QString& b);

// The version as GetDbVersion reads it, on an open connection. Failures are base::Error.
QString ReadVersion(db::Connection& con);

// The name of a table as the database spells it, found without regard to letter case; empty
// text when there is no such table. Failures are base::Error.
QString TableName(db::Connection& con, const QString& name);

// The name of a table of an old database whose rows are read, as the database spells it: a
// table, or where another program put a view in its place, the view (isView then says true).
// Empty text when there is neither. Failures are base::Error.
QString ReadableName(db::Connection& con, const QString& name, bool* isView);

}  // namespace upgrade
