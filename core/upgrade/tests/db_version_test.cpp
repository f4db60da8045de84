/*
 * Tests of the project-version check. SetUp builds a template whose ver_db is '0.50' and names a
 * project file in a temporary folder. Each test then gives that project a different state and
 * calls CheckDbVersion, GetDbVersion or VersionGreater. The tests judge the outcome by the answer,
 * by the messages the fake services collected, and by the log text.
 */
#include "core/upgrade/db_version.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/dac/dm_fdac.h"
#include "core/log.h"
#include "core/upgrade/tests/fixture.h"
#include "core/upgrade/upgrade.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"

namespace {

class DbVersionTest : public ::testing::Test {
  protected:
    // The log is created first so that logText can read what the check wrote; the template's
    // '0.50' is the version the cases' '0.49' and '0.51' are measured against.
    void SetUp() override {
        CreateLog(dir.path(), kLogForestry, QStringLiteral("start"));
        templateFolder = dir.path() + QStringLiteral("template/");
        const QString tpl = upgradetest::makeTemplate(templateFolder);
        upgradetest::exec(tpl, QStringLiteral("Update Settings Set Param_Value = '0.50' Where "
                                              "Param_Name = 'ver_db'"));
        project = dir.file(QStringLiteral("forestry.db"));
    }

    // True is the answer the tests read as "the project is older than the template"; the false
    // answers below are named "never rebuilt".
    bool check() {
        return upgrade::CheckDbVersion(0, kLogForestry, dir.path(), templateFolder, project);
    }
    QString logText() const {
        return QString::fromLocal8Bit(testsupport::readAll(LogFilePath(dir.path(), kLogForestry)));
    }

    // Collects every message shown to the user; a case that only judges the project's state must
    // leave it empty.
    ui::testing::FakeServices fake;
    testsupport::TempDir dir;
    QString templateFolder;
    QString project;
};

TEST_F(DbVersionTest, CheckDbVersionByTheProjectsState) {
    struct Case {
        const char* name;
        const char* sql;  // the project database; nullptr: no file
        bool expected;
    };
    // A missing file, a missing Settings table and a missing version row all answer true, like
    // '0.49'; '0.50' and '0.51' answer false, and the table name matches whatever its case.
    const Case cases[] = {
        {"missing file", nullptr, true},
        {"older",
         "CREATE TABLE Settings (Param_Name, Param_Value);"
         "INSERT INTO Settings VALUES ('ver_db', '0.49');",
         true},
        {"equal",
         "CREATE TABLE Settings (Param_Name, Param_Value);"
         "INSERT INTO Settings VALUES ('ver_db', '0.50');",
         false},
        {"newer",
         "CREATE TABLE Settings (Param_Name, Param_Value);"
         "INSERT INTO Settings VALUES ('ver_db', '0.51');",
         false},
        {"no Settings table", "CREATE TABLE Documents (ID INTEGER PRIMARY KEY);", true},
        {"Settings in other case",
         "CREATE TABLE SETTINGS (Param_Name, Param_Value);"
         "INSERT INTO SETTINGS VALUES ('ver_db', '0.50');",
         false},
        {"no version row", "CREATE TABLE Settings (Param_Name, Param_Value);", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no file, so a database left by the case before is never read.
        QFile::remove(project);
        if (c.sql != nullptr) {
            upgradetest::exec(project, QString::fromUtf8(c.sql));
        }
        EXPECT_EQ(check(), c.expected);
        EXPECT_TRUE(fake.messages.isEmpty());
    }
}

TEST_F(DbVersionTest, AnUnreadableProjectIsNeverRebuilt) {
    // Not a database: the reason is shown, and the answer is "no".
    testsupport::writeAll(project, QByteArray(4096, 'x'));
    EXPECT_FALSE(check());
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(logText().contains(
        QStringLiteral("GetDbVersion: Не удалось подключиться к базе данных: ") + project));
    // The failed check left the file's bytes exactly as they were written.
    EXPECT_EQ(testsupport::readAll(project), QByteArray(4096, 'x'));
}

TEST_F(DbVersionTest, AProjectLockedByAnotherConnectionIsNeverRebuilt) {
    upgradetest::exec(project, QStringLiteral("CREATE TABLE Settings (Param_Name, Param_Value);"
                                              "INSERT INTO Settings VALUES ('ver_db', '0.49');"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &other), SQLITE_OK);
    // An exclusive transaction on another connection keeps the check from reading, so it answers
    // false and tells the user the database is busy.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(check());
    // The transaction is rolled back and the connection closed before the second check, which then
    // reads '0.49' and answers true.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].text.contains(
        QStringLiteral("База данных занята или заблокирована другой программой")));
    // Unlocked, the same database is older than the template.
    EXPECT_TRUE(check());
}

TEST_F(DbVersionTest, GetDbVersionTellsUnreadableFromOld) {
    TdmFDac dm(nullptr, 0, dir.path());
    bool ok = true;
    // A file that does not exist yields an empty version with ok false and one message.
    EXPECT_EQ(GetDbVersion(dm, kLogForestry, dir.file(QStringLiteral("нет.db")), &ok), QString());
    EXPECT_FALSE(ok);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].text.startsWith(QStringLiteral("Файл базы данных")));

    upgradetest::exec(project, QStringLiteral("CREATE TABLE Other (ID);"));
    // A database without Settings reads as "0.00" with ok true, and the connection is closed again
    // afterwards.
    EXPECT_EQ(GetDbVersion(dm, kLogForestry, project, &ok), QStringLiteral("0.00"));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(dm.con->isOpen());
}

TEST(VersionGreaterTest, ComparesByCharacterCodes) {
    EXPECT_TRUE(upgrade::VersionGreater(QStringLiteral("0.50"), QStringLiteral("0.49")));
    EXPECT_FALSE(upgrade::VersionGreater(QStringLiteral("0.49"), QStringLiteral("0.50")));
    EXPECT_FALSE(upgrade::VersionGreater(QStringLiteral("0.50"), QStringLiteral("0.50")));
    // An empty string is below any version, and equal strings are not greater.
    EXPECT_TRUE(upgrade::VersionGreater(QStringLiteral("0.00"), QString()));
    EXPECT_FALSE(upgrade::VersionGreater(QString(), QString()));
}

}  // namespace
