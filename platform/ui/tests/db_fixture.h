#pragma once

#include <sqlite3.h>

#include <QString>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/testsupport/tempdir.h"

namespace uitest {

// A project-like database in a temporary folder: rows with text, numbers, dates and a
// dictionary key, a dictionary table, and a trigger that refuses negative areas (a post that
// fails in the database).
inline constexpr const char* kSchema = R"sql(
CREATE TABLE d_Kinds (ID INTEGER PRIMARY KEY AUTOINCREMENT, Content TEXT);
CREATE TABLE Rows (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50), Area REAL,
                   Doc_Date DATE, Kind_ID INTEGER, Flag INTEGER, Note TEXT);
CREATE TRIGGER Rows_Area BEFORE UPDATE ON Rows WHEN NEW.Area < 0
  BEGIN SELECT RAISE(ABORT, 'Площадь не может быть меньше нуля'); END;
CREATE TRIGGER Rows_AreaNew BEFORE INSERT ON Rows WHEN NEW.Area < 0
  BEGIN SELECT RAISE(ABORT, 'Площадь не может быть меньше нуля'); END;
INSERT INTO d_Kinds (Content) VALUES ('Рубка'), ('Посадка'), ('Уход');
)sql";

inline constexpr const char* kRowsSql =
    "Select ID, Name, Area, Doc_Date, Kind_ID, "
    "(Select k.Content From d_Kinds k Where k.ID = Kind_ID) as Kind, Flag, Note "
    "From Rows Order By ID";

// Types text of any script into a widget, one key press per character (QTest::keyClicks knows
// only Latin letters).
inline void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const Qt::Key key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_A;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

inline void execRaw(const QString& file, const QString& sql) {
    sqlite3* raw = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &raw) != SQLITE_OK) {
        throw std::runtime_error("cannot create the test database");
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(raw);
    if (rc != SQLITE_OK) {
        throw std::runtime_error(message);
    }
}

// The database with its rows query open over `rows` rows (Name "r<i>", Area i + 0.5, Kind
// cycling 1..3, every third row without a date).
struct Database {
    testsupport::TempDir dir;
    QString file;
    db::Connection connection;
    db::Query rows{&connection};
    db::Query kinds{&connection};

    explicit Database(int count = 5, const QString& extra = {}) {
        file = dir.file(QStringLiteral("forestry.db"));
        QString sql = QString::fromUtf8(kSchema);
        if (count > 0) {
            sql += QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%1) INSERT INTO Rows (Name, Area, Doc_Date, Kind_ID, Flag) SELECT 'r' || "
                       "i, i + 0.5, CASE WHEN i % 3 = 0 THEN NULL ELSE printf('2024-03-%02d', "
                       "1 + i % 28) END, 1 + i % 3, i % 2 FROM n;")
                       .arg(count);
        }
        sql += extra;
        execRaw(file, sql);
        connection.open(file);
        rows.setSql(QString::fromUtf8(kRowsSql));
        rows.open();
        kinds.setSql(QStringLiteral("Select ID, Content From d_Kinds Order By ID"));
        kinds.open();
    }

    QVariant stored(const QString& sql) { return connection.scalar(sql); }
};

}  // namespace uitest
