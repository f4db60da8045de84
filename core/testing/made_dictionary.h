#pragma once

// A dictionary database as users keep them: made by an earlier version or rebuilt by another
// program, from a script run with the delivered dictionary attached.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QString>

namespace forestrytest {

// Makes `file` by running `script` with the dictionary `delivered` attached as "delivered";
// its lookup tables d_Documents, d_Partners and d_Countries are copied from there.
inline void makeDictionary(const QString& file, const QString& delivered, const QString& script) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    const QString sql = QStringLiteral(
                            "Attach '%1' As delivered; %2; "
                            "Create Table d_Documents As Select * From delivered.d_Documents; "
                            "Create Table d_Partners As Select * From delivered.d_Partners; "
                            "Create Table d_Countries As Select * From delivered.d_Countries; "
                            "Detach delivered;")
                            .arg(delivered, script);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

}  // namespace forestrytest
