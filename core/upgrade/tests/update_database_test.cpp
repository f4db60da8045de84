#include "core/upgrade/upgrade.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include "core/dac/dm_fdac.h"
#include "core/forms/progress.h"
#include "core/log.h"
#include "core/upgrade/file_ops.h"
#include "core/upgrade/tests/fixture.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/unprivileged.h"
#include "platform/ui/testing/fake_services.h"

namespace {

using upgradetest::filesIn;
using upgradetest::holdsEveryRow;

const QString kProject = QStringLiteral("forestry.db");
const QString kBackup = QStringLiteral("forestry.db.250825_061248");

TfmProgress* progressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<TfmProgress*>(w); p != nullptr && p->isVisible()) {
            return p;
        }
    }
    return nullptr;
}

// The bytes of the one entry of an archive, and its name.
QByteArray entryOf(const QString& archive, QString* name, zip_int64_t* count) {
    int error = 0;
    zip_t* z = zip_open(archive.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (z == nullptr) {
        return {};
    }
    *count = zip_get_num_entries(z, 0);
    zip_stat_t st;
    QByteArray bytes;
    if (zip_stat_index(z, 0, 0, &st) == 0) {
        *name = QString::fromUtf8(st.name);
        bytes.resize(static_cast<qsizetype>(st.size));
        zip_file_t* f = zip_fopen_index(z, 0, 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
    }
    zip_discard(z);
    return bytes;
}

class UpdateDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app = dir.path();
        CreateLog(app, kLogForestry, QStringLiteral("start"));
        templateFolder = app + QStringLiteral("template/");
        templateFile = upgradetest::makeTemplate(templateFolder);
        projectFolder = app + QStringLiteral("project/");
        QDir().mkpath(projectFolder);
        project = projectFolder + kProject;
        legacy = upgradetest::makeOldProject(templateFile, project);
        snapshot();
        hooks.now = [] { return QDateTime(QDate(2025, 8, 25), QTime(6, 12, 48)); };
    }

    // The project as it was before the upgrade, to compare with.
    void snapshot() {
        original = app + QStringLiteral("original.db");
        QFile::remove(original);
        QFile::copy(project, original);
        originalBytes = testsupport::readAll(project);
    }

    bool update() {
        return upgrade::UpdateDatabase(0, kLogForestry, app, templateFolder, project, &hooks);
    }
    QString logText() const {
        return QString::fromLocal8Bit(testsupport::readAll(LogFilePath(app, kLogForestry)));
    }

    // The project is the old database, byte for byte, and nothing of the upgrade is left.
    void expectUntouched() {
        EXPECT_EQ(filesIn(projectFolder), QStringList({kProject}));
        EXPECT_TRUE(testsupport::readAll(project) == originalBytes);
        EXPECT_TRUE(holdsEveryRow(original, project, legacy));
        EXPECT_EQ(upgradetest::scalar(project, QStringLiteral("Select Param_Value From Settings "
                                                              "Where Param_Name = "
                                                              "'triggers_state'")),
                  "on");
    }

    QVariant value(const QString& sql) { return upgradetest::scalar(project, sql); }

    ui::testing::FakeServices fake;
    testsupport::TempDir dir;
    QString app;
    QString templateFolder;
    QString templateFile;
    QString projectFolder;
    QString project;
    QString original;
    QByteArray originalBytes;
    upgradetest::LegacyRows legacy;
    upgrade::Hooks hooks;
};

TEST_F(UpdateDatabaseTest, CarriesEveryRowAndIdentifierAndKeepsTheOldFileInAVerifiedZip) {
    QString details;
    hooks.at = [&](upgrade::Stage s) {
        if (s == upgrade::Stage::TablesCopied && progressWindow() != nullptr) {
            details = progressWindow()->DetailsText();
        }
    };
    ASSERT_TRUE(update());
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join(u'\n').toStdString();

    // Exactly the project and one archive holding the original bytes under the backup's name.
    EXPECT_EQ(filesIn(projectFolder), QStringList({kProject, kBackup + QStringLiteral(".zip")}));
    QString entry;
    zip_int64_t count = 0;
    EXPECT_TRUE(entryOf(projectFolder + kBackup + QStringLiteral(".zip"), &entry, &count) ==
                originalBytes);
    EXPECT_EQ(entry, kBackup);
    EXPECT_EQ(count, 1);

    EXPECT_TRUE(holdsEveryRow(original, project, legacy));
    EXPECT_EQ(value(QStringLiteral("Select Param_Value From Settings Where Param_Name = 'ver_db'")),
              upgradetest::scalar(templateFile, QStringLiteral("Select Param_Value From Settings "
                                                               "Where Param_Name = 'ver_db'")));
    EXPECT_EQ(value(QStringLiteral(
                  "Select Param_Value From Settings Where Param_Name = 'triggers_state'")),
              "on");
    EXPECT_EQ(value(QStringLiteral("Select seq From sqlite_sequence Where name = 'Documents'")),
              40);

    // The legacy rows, converted.
    const auto partner = upgradetest::rows(
        project, QStringLiteral("Select FirstName, LastName, Partmonic, Inn, Document_ID, "
                                "Per_FirstName, Emp_LastName From Partners Where ID = 7"));
    ASSERT_EQ(partner.size(), 1u);
    EXPECT_EQ(partner[0],
              QVariantList({"Иван", "Иванов", "Иванович", "770100000001", 3, "Иван", "Петров"}));
    EXPECT_EQ(value(QStringLiteral("Select Doc_Code From Documents Where ID = 9")), "T101");
    EXPECT_EQ(value(QStringLiteral("Select Forestry_ID From ForestLayers Where ID = 12")),
              "99:T12");
    const auto placed = upgradetest::rows(
        project, QStringLiteral("Select ID, ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, "
                                "Quarter, Layer_ID, Object_Name From ForestData Where ID Between "
                                "50 And 54 Order By ID"));
    ASSERT_EQ(placed.size(), 5u);
    const QVariant null;
    EXPECT_EQ(placed[0], QVariantList({50, "5", "99:T12", "g:12", "t12", "77", 0, "своё"}));
    EXPECT_EQ(placed[1], QVariantList({51, "5", "99:T12", "g:12", "t12", "14", 0, "x"}));
    EXPECT_EQ(placed[2], QVariantList({52, null, null, null, null, "8", 999, "x"}));
    EXPECT_EQ(placed[3][7], "Тестовый объект");
    EXPECT_EQ(placed[4][7], "Тестовый объект");
    EXPECT_EQ(value(QStringLiteral("Select TypeCutting_ID From ForestData Where ID = 54")), "T901");
    EXPECT_EQ(upgradetest::rows(project, QStringLiteral("Select Object_Name, Measure_Name From "
                                                        "Pol_ObjectLocation Where ID = 60"))[0],
              QVariantList({"Тестовый объект", "Тестовая мера"}));
    EXPECT_EQ(value(QStringLiteral("Select ReportRate From Ffs_FireSecurities Where ID = 61")),
              "Тестовый показатель");
    EXPECT_EQ(upgradetest::rows(project, QStringLiteral("Select Subject_ID, ExAuthority_ID From "
                                                        "FUR_Header Where ID = 62"))[0],
              QVariantList({"05", "T005"}));
    // The section tree of a version below 0.49 is built anew from the template's tree.
    EXPECT_EQ(value(QStringLiteral("Select count(*) From Pol_DocumentStructure Where ID >= 500")),
              0);
    EXPECT_EQ(value(QStringLiteral(
                  "Select count(*) From Pol_DocumentStructure p Join d_DocumentStruct d On d.ID = "
                  "p.ID Where p.ID_Table = d.Id_Row || d.ID_Table")),
              value(QStringLiteral("Select count(*) From d_DocumentStruct")));

    // The progress lines and the log lines, the final ones once.
    EXPECT_TRUE(details.contains(QStringLiteral("\nТаблица - Documents (0%, 0%)")));
    EXPECT_TRUE(details.contains(QStringLiteral("\nТаблица - Tdc_Attachments (100%, 0%)")));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("] Обновление данных начало...")));
    EXPECT_TRUE(log.contains(QStringLiteral("] Обновление данных в Tdc_Attachments")));
    EXPECT_EQ(log.count(QStringLiteral("Обновление закончено.")), 1);
    EXPECT_EQ(progressWindow(), nullptr);
}

TEST_F(UpdateDatabaseTest, AMissingProjectIsCopiedFromTheTemplateAlone) {
    QFile::remove(project);
    ASSERT_TRUE(update());
    EXPECT_TRUE(testsupport::readAll(project) == testsupport::readAll(templateFile));
    EXPECT_EQ(filesIn(projectFolder), QStringList({kProject}));
    EXPECT_FALSE(logText().contains(QStringLiteral("Обновление")));
}

TEST_F(UpdateDatabaseTest, ACancelAtTheThirtiethTableLeavesTheProjectAsItWas) {
    hooks.afterRow = [](int n, qint64 row) {
        if (n == 29 && row == 0 && progressWindow() != nullptr) {
            progressWindow()->findChild<QPushButton*>(QStringLiteral("bbCancel"))->click();
        }
    };
    EXPECT_FALSE(update());
    expectUntouched();
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].text, upgrade::CancelledText());
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("UpdateDatabase: ") + upgrade::CancelledText()));
    EXPECT_TRUE(log.contains(QStringLiteral("Обновление данных в Pol_AverageAnnualVolumes")));
    EXPECT_FALSE(log.contains(QStringLiteral("Обновление данных в Pol_AverageTaxationRates")));
    EXPECT_EQ(log.count(QStringLiteral("Обновление закончено.")), 1);
}

TEST_F(UpdateDatabaseTest, AnSqlErrorInTheMiddleLeavesTheProjectAsItWas) {
    hooks.beforeTable = [](int n, const QString& table, TdmFDac& newDm) {
        if (n == 50) {
            newDm.con->execute(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON %1 BEGIN "
                                              "SELECT RAISE(ABORT, 'сбой вставки'); END")
                                   .arg(table));
        }
    };
    EXPECT_FALSE(update());
    expectUntouched();
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(fake.messages[0].text.contains(QStringLiteral("сбой вставки")));
    EXPECT_TRUE(logText().contains(QStringLiteral("UpdateDatabase: ")));
}

TEST_F(UpdateDatabaseTest, AMissingTemplateLeavesTheProjectAsItWas) {
    templateFolder = app + QStringLiteral("нет/");
    EXPECT_FALSE(update());
    expectUntouched();
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(
        fake.messages[0].text.startsWith(QStringLiteral("Ошибка копирования шаблона проекта в: ") +
                                         project + QStringLiteral("\n\n")));
    EXPECT_FALSE(logText().contains(QStringLiteral("Обновление данных начало")));
}

TEST_F(UpdateDatabaseTest, AProjectLockedByAnotherConnectionIsLeftAsItWas) {
    hooks.busyTimeoutMs = 100;
    for (const char* begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(begin);
        fake.messages.clear();
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, begin, nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_FALSE(update());
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        expectUntouched();
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_TRUE(fake.messages[0].text.contains(
            QStringLiteral("База данных занята или заблокирована другой программой")));
    }
}

TEST_F(UpdateDatabaseTest, AnUnreadableOldFileIsLeftAsItWas) {
    const QByteArray garbage = QByteArray("SQLite format 3") + QByteArray(8000, '\x07');
    testsupport::writeAll(project, garbage);
    EXPECT_FALSE(update());
    EXPECT_EQ(filesIn(projectFolder), QStringList({kProject}));
    EXPECT_TRUE(testsupport::readAll(project) == garbage);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Ошибка"));
}

TEST_F(UpdateDatabaseTest, ATakenBackupNameIsNeverReplaced) {
    testsupport::writeAll(projectFolder + kBackup, "чужой файл");
    EXPECT_FALSE(update());
    EXPECT_EQ(testsupport::readAll(projectFolder + kBackup), QByteArray("чужой файл"));
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].text.startsWith(
        QStringLiteral("Не удалось переименовать файл проекта: ") + project));
    QFile::remove(projectFolder + kBackup);
    expectUntouched();
}

TEST_F(UpdateDatabaseTest, AZipThatCannotBeWrittenKeepsTheBackup) {
    // A folder in the archive's place: the archive cannot be written, and is never forced.
    QDir().mkpath(projectFolder + kBackup + QStringLiteral(".zip"));
    ASSERT_TRUE(update());
    EXPECT_TRUE(holdsEveryRow(original, project, legacy));
    EXPECT_EQ(filesIn(projectFolder),
              QStringList({kProject, kBackup, kBackup + QStringLiteral(".zip")}));
    EXPECT_TRUE(testsupport::readAll(projectFolder + kBackup) == originalBytes);
    EXPECT_TRUE(QDir(projectFolder + kBackup + QStringLiteral(".zip")).isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("Не удалось упаковать")));
}

TEST_F(UpdateDatabaseTest, RowsStillInTheWalOfTheOldDatabaseAreCarriedAndArchived) {
    // A WAL-mode project whose last rows were never folded into its file.
    upgradetest::exec(project, QStringLiteral("PRAGMA journal_mode = WAL"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO Obj_Points (ID, X) VALUES (777, 1.5)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(QFile::exists(project + QStringLiteral("-wal")));
    original = app + QStringLiteral("wal/original.db");
    QDir().mkpath(app + QStringLiteral("wal"));
    QFile::copy(project, original);
    QFile::copy(project + QStringLiteral("-wal"), original + QStringLiteral("-wal"));

    ASSERT_TRUE(update());
    EXPECT_TRUE(holdsEveryRow(original, project, legacy));
    EXPECT_EQ(value(QStringLiteral("Select X From Obj_Points Where ID = 777")), 1.5);
    EXPECT_EQ(filesIn(projectFolder), QStringList({kProject, kBackup + QStringLiteral(".zip")}));
    // The archived file alone holds the row too.
    QString entry;
    zip_int64_t count = 0;
    const QString unpacked = app + QStringLiteral("unpacked.db");
    testsupport::writeAll(
        unpacked, entryOf(projectFolder + kBackup + QStringLiteral(".zip"), &entry, &count));
    EXPECT_EQ(
        upgradetest::scalar(unpacked, QStringLiteral("Select X From Obj_Points Where ID = 777")),
        1.5);
}

TEST_F(UpdateDatabaseTest, AnOldDatabaseStillOpenElsewhereInWalModeIsNotReplaced) {
    upgradetest::exec(project, QStringLiteral("PRAGMA journal_mode = WAL"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "Select count(*) From Settings", nullptr, nullptr, nullptr),
              SQLITE_OK);
    snapshot();
    EXPECT_FALSE(update());
    sqlite3_close(other);
    EXPECT_TRUE(holdsEveryRow(original, project, legacy));
    EXPECT_FALSE(QFile::exists(projectFolder + kBackup));
    EXPECT_FALSE(QFile::exists(projectFolder + kBackup + QStringLiteral(".zip")));
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].text.contains(QStringLiteral("-wal")));
}

// A child process runs the upgrade and is killed with SIGKILL at one moment; afterwards the
// project opens and holds every row, whatever the moment was, and a new upgrade succeeds.
TEST_F(UpdateDatabaseTest, AKilledUpgradeLosesNothing) {
    const QStringList points = {
        QStringLiteral("TemplateCopied"), QStringLiteral("OldLocked"),
        QStringLiteral("BackupNamed"),    QStringLiteral("row:29:1"),
        QStringLiteral("row:104:0"),      QStringLiteral("TablesCopied"),
        QStringLiteral("NewClosed"),      QStringLiteral("BeforeSwap"),
        QStringLiteral("Swapped"),        QStringLiteral("Packed"),
    };
    for (const QString& point : points) {
        SCOPED_TRACE(point.toStdString());
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(projectFolder);
        ASSERT_TRUE(QFile::copy(original, project));

        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(UPGRADE_KILL_HELPER), {app, templateFolder, project, point});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << out.toStdString();
        EXPECT_FALSE(out.contains("result 1"));

        EXPECT_TRUE(holdsEveryRow(original, project, legacy));
        const bool swapped = point == QLatin1String("Swapped") || point == QLatin1String("Packed");
        if (!swapped) {
            EXPECT_TRUE(testsupport::readAll(project) == originalBytes);
        }

        // The next start on the project clears what the killed run left: its half-filled file
        // and a backup name that is only a second name of the project. A backup that is a file
        // of its own (the old data, once the new database has taken the project's place) stays.
        const QStringList left = filesIn(projectFolder);
        QString backup;
        for (const QString& n : left) {
            if (QRegularExpression(QStringLiteral("^forestry\\.db\\.\\d{6}_\\d{6}$"))
                    .match(n)
                    .hasMatch()) {
                backup = n;
            }
        }
        fake.messages.clear();
        EXPECT_EQ(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project), !swapped);
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join(u'\n').toStdString();
        QStringList expected = {kProject};
        if (swapped) {
            ASSERT_FALSE(backup.isEmpty()) << left.join(u' ').toStdString();
            expected.append(backup);
            if (point == QLatin1String("Packed")) {
                expected.append(backup + QStringLiteral(".zip"));
            }
            EXPECT_TRUE(testsupport::readAll(projectFolder + backup) == originalBytes);
        }
        expected.sort();
        EXPECT_EQ(filesIn(projectFolder), expected)
            << "left by the kill: " << left.join(u' ').toStdString();
        EXPECT_TRUE(holdsEveryRow(original, project, legacy));

        fake.messages.clear();
        EXPECT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
        EXPECT_TRUE(holdsEveryRow(original, project, legacy));
    }
}

// What a start clears beside the project, name by name: only what no live upgrade owns and what
// holds no data of its own.
TEST_F(UpdateDatabaseTest, AStartClearsOnlyWhatAKilledRunLeftAndNeverData) {
    const QString link = projectFolder + kBackup;
    const QString copy = projectFolder + QStringLiteral("forestry.db.250101_000000");
    const QString work = projectFolder + QStringLiteral("forestry.db.upgrade-abcd1234");
    const QString part = projectFolder + kBackup + QStringLiteral(".zip.part");
    const QString foreign = projectFolder + QStringLiteral("forestry.db.upgrade-notes.txt");
    auto lay = [&] {
        ASSERT_EQ(
            ::link(QFile::encodeName(project).constData(), QFile::encodeName(link).constData()), 0);
        ASSERT_TRUE(QFile::copy(project, copy));  // a backup of its own: data
        testsupport::writeAll(work, "half");
        testsupport::writeAll(part, "half");
        testsupport::writeAll(foreign, "not ours");
    };
    lay();
    EXPECT_TRUE(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project));
    EXPECT_EQ(filesIn(projectFolder),
              QStringList({kProject, QStringLiteral("forestry.db.250101_000000"),
                           QStringLiteral("forestry.db.upgrade-notes.txt")}));
    EXPECT_TRUE(testsupport::readAll(copy) == originalBytes);
    EXPECT_TRUE(testsupport::readAll(project) == originalBytes);
    EXPECT_TRUE(logText().contains(
        QStringLiteral("Удален файл, оставленный прерванным обновлением: ") + work));
    EXPECT_TRUE(fake.messages.isEmpty());

    // While an upgrade of the project is alive (its new file claimed), nothing is touched.
    QFile::remove(copy);
    lay();
    upgrade::files::Claim claim;
    const QString live = upgrade::files::copyToNewFile(
        templateFile, projectFolder + QStringLiteral("forestry.db.upgrade-"), &claim);
    const QStringList before = filesIn(projectFolder);
    upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project);
    EXPECT_EQ(filesIn(projectFolder), before);
    claim.release();
    // UpdateDatabase clears them too, then upgrades.
    ASSERT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(live));
    EXPECT_FALSE(QFile::exists(work));
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(holdsEveryRow(original, project, legacy));
}

// A read-only project file in a writable folder is upgraded, and the new project is as
// read-only as the old one; run as a user would (no power to override file permissions).
TEST_F(UpdateDatabaseTest, AReadOnlyProjectIsUpgradedAndKeepsItsMode) {
    ASSERT_TRUE(
        QFile::setPermissions(project, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    testsupport::withoutPermissionOverride(child);
    child.start(QStringLiteral(UPGRADE_KILL_HELPER),
                {app, templateFolder, project, QStringLiteral("none")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(out.endsWith(QStringLiteral("result 1\n"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();

    EXPECT_TRUE(holdsEveryRow(original, project, legacy));
    EXPECT_EQ(upgrade::files::modeOf(project), mode_t(0444));
    const QStringList files = filesIn(projectFolder);
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    EXPECT_EQ(files[0], kProject);
    EXPECT_TRUE(files[1].endsWith(QStringLiteral(".zip"))) << files[1].toStdString();
    // The next start finds it up to date.
    EXPECT_FALSE(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project));
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join(u'\n').toStdString();
}

}  // namespace
