/*
 * Reads the schema version of a project SQLite database. Table and view names are looked up
 * case-insensitively in sqlite_master, and the spelling the database stores is what the lookup
 * returns. ReadVersion uses that spelling to query the ver_db row of Settings. GetDbVersion points
 * the data module at the file, connects, reads, and closes the connection in every outcome,
 * reporting failures instead of throwing.
 */
#include "core/upgrade/db_version.h"

#include "core/dac/dm_fdac.h"
#include "core/dialogs/report_error.h"
#include "platform/base/error.h"
#include "platform/db/connection.h"
#include "platform/ui/services.h"

namespace upgrade {

bool VersionGreater(const QString& a, const QString& b) {
    // Plain code comparison, so "0.50" is greater than "0.49" ('5' above '4' at the third
    // character).
    return QString::compare(a, b, Qt::CaseSensitive) > 0;
}

QString TableName(db::Connection& con, const QString& name) {
    // The name is bound as a parameter; Collate NoCase lets "settings" find a table stored as
    // "Settings".
    const QVariant found = con.scalar(
        QStringLiteral("Select name From sqlite_master Where type = 'table' And name = :name "
                       "Collate NoCase"),
        db::Params().set(QStringLiteral("name"), name));
    return found.isNull() ? QString() : found.toString();
}

QString ReadableName(db::Connection& con, const QString& name, bool* isView) {
    *isView = false;
    const QString table = TableName(con, name);
    if (!table.isEmpty()) {
        return table;
    }
    // A view is looked for only when no table has the name.
    const QVariant view = con.scalar(
        QStringLiteral("Select name From sqlite_master Where type = 'view' And name = :name "
                       "Collate NoCase"),
        db::Params().set(QStringLiteral("name"), name));
    if (view.isNull()) {
        return QString();
    }
    *isView = true;
    return view.toString();
}

QString ReadVersion(db::Connection& con) {
    const QString settings = TableName(con, QStringLiteral("Settings"));
    if (settings.isEmpty()) {
        return QStringLiteral("0.00");
    }
    QString quoted = settings;
    // A table name cannot be bound, so double quotes inside it are doubled for the quoted
    // identifier: a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    const QVariant v = con.scalar(QStringLiteral("Select Param_Value From \"%1\" Where "
                                                 "Param_Name = 'ver_db'")
                                      .arg(quoted));
    return v.isNull() ? QString() : v.toString();
}

}  // namespace upgrade

QString GetDbVersion(TdmFDac& dm, int Kind, const QString& FileName, bool* ok) {
    QString result;
    // Set false first, so every path except a successful read leaves it false.
    if (ok != nullptr) {
        *ok = false;
    }
    try {
        dm.dbFile = FileName;
        if (dm.Connect()) {
            result = upgrade::ReadVersion(*dm.con);
            if (ok != nullptr) {
                *ok = true;
            }
        } else {
            // The connection module has shown why; the log keeps it too.
            WriteLog(
                dm.AppPath, Kind,
                QStringLiteral("GetDbVersion: Не удалось подключиться к базе данных: ") + FileName);
        }
        dm.con->close();
    } catch (const std::exception& e) {
        // A failing close here is swallowed so it cannot hide the error being reported.
        try {
            dm.con->close();
        } catch (...) {
        }
        ReportError(dm.Handle, dm.AppPath, Kind, ui::kCaptionError, QStringLiteral("GetDbVersion"),
                    base::messageOf(e));
    }
    return result;
}
