#include "core/upgrade/upgrade.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <functional>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include "core/dac/dm_fdac.h"
#include "core/forms/progress.h"
#include "core/log.h"
#include "core/upgrade/file_ops.h"
#include "core/upgrade/tests/fixture.h"
#include "platform/db/connection.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/db/tests/fixture.h"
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

// The progress window keeps answering once every table is copied, while the new file is flushed,
// takes the project's place and the old file (here with a large scan) is packed and read back:
// the longest pause of its event loop is a small part of that time instead of all of it.
TEST_F(UpdateDatabaseTest, TheProgressWindowAnswersWhileALargeScanIsFlushedSwappedAndPacked) {
    upgradetest::exec(project, QStringLiteral("Update Documents Set File_Obj = "
                                              "randomblob(48 * 1024 * 1024) Where ID = 2"));
    QElapsedTimer clock;
    clock.start();
    qint64 tailStart = -1;
    qint64 lastTick = 0;
    qint64 longestInTail = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    bool shown = false;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // From the window's first paint to its end, which the tail's last pause reaches.
        shown = shown || progressWindow() != nullptr;
        if (shown) {
            longest = std::max(longest, now - lastTick);
        }
        if (tailStart >= 0) {
            longestInTail = std::max(longestInTail, now - lastTick);
        }
        lastTick = now;
    });
    ticker.start();
    hooks.at = [&](upgrade::Stage s) {
        if (s == upgrade::Stage::TablesCopied) {
            tailStart = lastTick = clock.elapsed();
        }
    };
    ASSERT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
    const qint64 tail = clock.elapsed() - tailStart;
    longestInTail = std::max(longestInTail, clock.elapsed() - lastTick);
    ticker.stop();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join(u'\n').toStdString();
    EXPECT_EQ(filesIn(projectFolder), QStringList({kProject, kBackup + QStringLiteral(".zip")}));
    EXPECT_EQ(value(QStringLiteral("Select length(File_Obj) From Documents Where ID = 2")),
              48 * 1024 * 1024);
    ASSERT_GT(tailStart, 0);
    // Not a timed bound: the event loop stood still for the whole of it before.
    EXPECT_LT(longestInTail * 3, tail)
        << "longest pause " << longestInTail << " ms of " << tail << " ms";
    RecordProperty("tail_ms", static_cast<int>(tail));
    RecordProperty("longest_pause_in_tail_ms", static_cast<int>(longestInTail));
    RecordProperty("longest_pause_ms", static_cast<int>(longest));
}

// A project holding a scan and a signature: both arrive byte for byte under their document,
// and the copy holds none of the scan in memory, where the old row read, its bound copy and the
// new row held it three times.
TEST_F(UpdateDatabaseTest, AScanAndItsSignatureArriveWholeAndAreHeldAtMostOnce) {
    const qint64 scan = 12 * 1024 * 1024;
    upgradetest::exec(project, QStringLiteral("Update Documents Set File_Obj = randomblob(%1), "
                                              "File_Sign = randomblob(100000), File_Ext = 'TIF' "
                                              "Where ID = 2")
                                   .arg(scan));
    snapshot();
    const QString cells = QStringLiteral(
        "Select File_Obj, File_Sign, File_Ext From Documents "
        "Where ID = 2");
    const std::vector<QVariantList> before = upgradetest::rows(project, cells);
    ASSERT_EQ(before.size(), 1u);
    const dbtest::SqlitePeak peak;
    ASSERT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
    const long long held = peak.peak();
    EXPECT_LT(held, scan / 2) << held << " bytes at most for a scan of " << scan;
    const std::vector<QVariantList> after = upgradetest::rows(project, cells);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0][0].toByteArray() == before[0][0].toByteArray());
    EXPECT_EQ(after[0][0].toByteArray().size(), scan);
    EXPECT_EQ(after[0][1], before[0][1]);
    EXPECT_EQ(after[0][2], QVariant(QStringLiteral("TIF")));
    EXPECT_TRUE(holdsEveryRow(original, project, legacy));
}

// A cancel pressed once every table is copied: while the new file is flushed, or just before it
// takes the project's place, it still leaves the project as it was and says so; once the project
// is the new database, while the old file is packed, it is answered, and the upgrade ends.
TEST_F(UpdateDatabaseTest, ACancelAfterTheTablesStopsUntilTheSwapAndIsAnsweredAfterIt) {
    enum class When { During, Queued };  // pressed during the work of the stage, or just before
    struct Case {
        const char* name;
        upgrade::Stage stage;
        When when;
        bool stopped;
    };
    const Case cases[] = {
        {"flush", upgrade::Stage::NewClosed, When::During, true},
        {"swap", upgrade::Stage::BeforeSwap, When::Queued, true},
        {"swapped", upgrade::Stage::Swapped, When::Queued, false},
        {"packing", upgrade::Stage::Packed, When::During, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.messages.clear();
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(projectFolder);
        legacy = upgradetest::makeOldProject(templateFile, project);
        snapshot();
        CreateLog(app, kLogForestry, QStringLiteral("start"));

        std::atomic<bool> inStage{false};
        std::atomic<bool> pressed{false};
        auto press = [&] {
            if (TfmProgress* w = progressWindow(); w != nullptr && !pressed) {
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("bbCancel")),
                                  Qt::LeftButton);
                pressed = true;
            }
        };
        // Presses only as the window takes events: while the stage's work runs elsewhere, or as
        // the first event the window takes after the stage is reached.
        QTimer ticker;
        ticker.setInterval(2);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (inStage) {
                press();
            }
        });
        ticker.start();
        hooks.inBackground = [&](upgrade::Stage s) {
            if (c.when == When::During && s == c.stage) {
                inStage = true;
                QElapsedTimer waited;
                waited.start();
                while (!pressed && waited.elapsed() < 30000) {
                    QThread::msleep(1);
                }
                inStage = false;
            }
        };
        hooks.at = [&](upgrade::Stage s) {
            if (c.when == When::Queued && s == c.stage) {
                QTimer::singleShot(0, press);
            }
        };
        const bool result = update();
        ticker.stop();
        EXPECT_TRUE(pressed);
        EXPECT_EQ(progressWindow(), nullptr);
        const QString log = logText();
        if (c.stopped) {
            EXPECT_FALSE(result);
            expectUntouched();
            EXPECT_EQ(fake.texts(), QStringList({upgrade::CancelledText()}));
            EXPECT_TRUE(
                log.contains(QStringLiteral("UpdateDatabase: ") + upgrade::CancelledText()));
        } else {
            EXPECT_TRUE(result);
            EXPECT_EQ(fake.texts(), QStringList({upgrade::CancelRefusedText()}));
            ASSERT_EQ(fake.messages.size(), 1);
            EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Информация"));
            EXPECT_EQ(filesIn(projectFolder),
                      QStringList({kProject, kBackup + QStringLiteral(".zip")}));
            EXPECT_TRUE(holdsEveryRow(original, project, legacy));
            EXPECT_FALSE(log.contains(upgrade::CancelledText()));
        }
        EXPECT_EQ(log.count(QStringLiteral("Обновление закончено.")), 1);
    }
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

// A row the new table refuses by its constraint is named in the user's words: the table, the
// project file and the key, not SQLite's English.
TEST_F(UpdateDatabaseTest, ARowTheNewTableRefusesIsNamedInTheUsersWords) {
    hooks.beforeTable = [](int, const QString& table, TdmFDac& newDm) {
        if (table == QLatin1String("Documents")) {
            newDm.con->execute(
                QStringLiteral("INSERT INTO Documents (ID, Doc_Type) VALUES (9, 1)"));
        }
    };
    EXPECT_FALSE(update());
    expectUntouched();
    ASSERT_EQ(fake.messages.size(), 1);
    const QString text = fake.messages[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("В таблице Documents файла \"%1\" уже есть строка с "
                                             "тем же значением: ID = 9.")
                                  .arg(project)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("constraint failed"))) << text.toStdString();
}

// A template that cannot be read, a project folder that cannot be written and a full device,
// for a new project and for an upgrade: the message names the template or the folder with the
// cause in Russian, and the project is left as it was. File modes matter, so the upgrade runs as
// a user would (no power to override them).
TEST_F(UpdateDatabaseTest, AFailedCopyOfTheTemplateNamesTheTemplateOrTheFolderAndTheCause) {
    struct Case {
        const char* name;
        bool newProject;
        std::function<void()> prepare;  // run before the upgrade, the project made or removed
        std::function<QString()> message;
    };
    std::optional<testsupport::SmallDevice> device;
    const QString missingTemplate = app + QStringLiteral("нет/");
    const auto folderOf = [](const QString& file) { return QFileInfo(file).absolutePath(); };
    const auto templateNotRead = [&](const QString& folder, const char* cause) {
        return QStringLiteral(
                   "Ошибка копирования шаблона проекта в: %1\n\nНе удается прочитать "
                   "шаблон проекта \"%2\": %3.")
            .arg(project, folder + QStringLiteral("forestry_template.db"),
                 QString::fromUtf8(cause));
    };
    const auto folderNotWritten = [&](bool newProject, const char* cause) {
        return QStringLiteral("%1%2\n\nНе удается записать в папку \"%3\": %4.")
            .arg(newProject ? QStringLiteral("Файл проекта не создан: ")
                            : QStringLiteral("Файл проекта не обновлен: "),
                 project, folderOf(project), QString::fromUtf8(cause));
    };
    const auto unreadableTemplate = [&] {
        ASSERT_TRUE(QFile::setPermissions(templateFile, QFileDevice::Permissions()));
    };
    const auto readOnlyFolder = [&] {
        ASSERT_TRUE(QFile::setPermissions(projectFolder, QFile::ReadOwner | QFile::ExeOwner));
    };
    // The project folder on a device that holds the project, filled up.
    const auto fullDevice = [&] {
        const bool upgrading = QFile::exists(project);
        device.emplace(QFileInfo(original).size() + (256 << 10));
        if (!device->available()) {
            return;
        }
        projectFolder = device->path() + QStringLiteral("project/");
        ASSERT_TRUE(QDir().mkpath(projectFolder));
        project = projectFolder + kProject;
        if (upgrading) {
            ASSERT_TRUE(QFile::copy(original, project));
        }
        device->fill();
    };
    const Case cases[] = {
        {"missing template, new project", true, [&] { templateFolder = missingTemplate; },
         [&] { return templateNotRead(missingTemplate, "файл или папка не найдены"); }},
        {"missing template, upgrade", false, [&] { templateFolder = missingTemplate; },
         [&] { return templateNotRead(missingTemplate, "файл или папка не найдены"); }},
        {"unreadable template, new project", true, unreadableTemplate,
         [&] { return templateNotRead(templateFolder, "нет прав доступа"); }},
        {"unreadable template, upgrade", false, unreadableTemplate,
         [&] { return templateNotRead(templateFolder, "нет прав доступа"); }},
        {"read-only project folder, new project", true, readOnlyFolder,
         [&] { return folderNotWritten(true, "нет прав доступа"); }},
        {"read-only project folder, upgrade", false, readOnlyFolder,
         [&] { return folderNotWritten(false, "нет прав доступа"); }},
        {"full device, new project", true, fullDevice,
         [&] { return folderNotWritten(true, "недостаточно места на диске"); }},
        {"full device, upgrade", false, fullDevice,
         [&] { return folderNotWritten(false, "недостаточно места на диске"); }},
    };
    const QString ownProject = project;
    const QString ownProjectFolder = projectFolder;
    const QString ownTemplateFolder = templateFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project = ownProject;
        projectFolder = ownProjectFolder;
        templateFolder = ownTemplateFolder;
        device.reset();
        if (c.newProject) {
            QFile::remove(project);
        } else if (!QFile::exists(project)) {
            ASSERT_TRUE(QFile::copy(original, project));
        }
        c.prepare();
        if (device && !device->available()) {
            continue;  // no device may be mounted here
        }
        const QByteArray before = testsupport::readAll(project);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        testsupport::withoutPermissionOverride(child);
        child.start(QStringLiteral(UPGRADE_KILL_HELPER),
                    {app, templateFolder, project, QStringLiteral("none")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAll());
        QFile::setPermissions(templateFile, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(ownProjectFolder,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(out, QStringLiteral("message: %1\nresult 0\n").arg(c.message().simplified()))
            << out.toStdString();
        EXPECT_EQ(filesIn(projectFolder), c.newProject ? QStringList() : QStringList({kProject}));
        EXPECT_TRUE(testsupport::readAll(project) == before);
    }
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

// A backup name taken already (an upgrade cut short within the same second left its backup
// there) is never replaced: the next second's name is taken instead.
TEST_F(UpdateDatabaseTest, ATakenBackupNameIsNeverReplaced) {
    testsupport::writeAll(projectFolder + kBackup, "чужой файл");
    EXPECT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join(u'\n').toStdString();
    EXPECT_EQ(testsupport::readAll(projectFolder + kBackup), QByteArray("чужой файл"));
    EXPECT_EQ(filesIn(projectFolder),
              QStringList({kProject, kBackup, QStringLiteral("forestry.db.250825_061249.zip")}));
    EXPECT_TRUE(holdsEveryRow(original, project, legacy));
}

// The archive of the old data cannot be written once the new database is the project: a folder
// in its place, which is never forced, or a device with no room left for it. The upgrade has
// succeeded; the old file stays beside the project unpacked, and the user is told where it is and
// why it is not packed.
TEST_F(UpdateDatabaseTest, AZipThatCannotBeWrittenKeepsTheBackupAndSaysWhereAndWhy) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString cause;  // with <archive> for the archive's name
    };
    std::optional<testsupport::SmallDevice> device;
    const Case cases[] = {
        {"a folder in the archive's place",
         [&] { QDir().mkpath(projectFolder + kBackup + QStringLiteral(".zip")); },
         QStringLiteral("Файл <archive> уже существует.")},
        {"a full device",
         [&] {
             // Room for the old project and the new one, not for the archive as well.
             device.emplace(2 * QFileInfo(original).size() + QFileInfo(templateFile).size() +
                            (1 << 20));
             if (!device->available()) {
                 return;
             }
             projectFolder = device->path() + QStringLiteral("project/");
             ASSERT_TRUE(QDir().mkpath(projectFolder));
             project = projectFolder + kProject;
             ASSERT_TRUE(QFile::copy(original, project));
             hooks.at = [&](upgrade::Stage stage) {
                 if (stage == upgrade::Stage::Swapped) {
                     device->fill();
                 }
             };
         },
         QStringLiteral("Не удается записать архив \"<archive>\": недостаточно места на диске.")},
    };
    const QString ownProject = project;
    const QString ownProjectFolder = projectFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.messages.clear();
        hooks.at = nullptr;
        device.reset();
        project = ownProject;
        projectFolder = ownProjectFolder;
        c.prepare();
        if (device && !device->available()) {
            continue;  // no device may be mounted here
        }
        ASSERT_TRUE(update());
        const QString archive = projectFolder + kBackup + QStringLiteral(".zip");
        EXPECT_TRUE(holdsEveryRow(original, project, legacy));
        EXPECT_TRUE(testsupport::readAll(projectFolder + kBackup) == originalBytes);
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(fake.messages[0].text,
                  QStringLiteral("Файл проекта обновлен, но прежний файл проекта не упакован в "
                                 "архив %1. %2 Прежний файл сохранен без упаковки: %3")
                      .arg(archive, QString(c.cause).replace("<archive>", archive),
                           projectFolder + kBackup));
        EXPECT_TRUE(logText().contains(fake.messages[0].text));
        if (device) {
            EXPECT_EQ(filesIn(projectFolder), QStringList({kProject, kBackup}));
        } else {
            EXPECT_EQ(filesIn(projectFolder), QStringList({kProject, kBackup, kBackup + ".zip"}));
            EXPECT_TRUE(QDir(archive).isEmpty());
            QDir(archive).removeRecursively();
            QFile::remove(projectFolder + kBackup);
        }
    }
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
        QStringLiteral("TemplateCopied"), QStringLiteral("OldOpened"), QStringLiteral("OldLocked"),
        QStringLiteral("BackupNamed"),    QStringLiteral("row:29:1"),  QStringLiteral("row:104:0"),
        QStringLiteral("TablesCopied"),   QStringLiteral("NewClosed"), QStringLiteral("BeforeSwap"),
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

// What a start clears beside the project: only what an upgrade made beyond doubt (a hidden name
// of the upgrade's own form holding what that form holds) and a backup name that is only a
// second name of the project. Everything else stays; a file whose name looks like an upgrade's
// gets one log line that says why it stays.
TEST_F(UpdateDatabaseTest, AStartClearsOnlyWhatAnUpgradeMadeBeyondDoubt) {
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(60, '\x01');
    const QByteArray journal =
        QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(504, '\0');
    const QString work = QStringLiteral(".forestry.db~upgrade~abcdefgh1234");
    struct Case {
        QString name;
        QByteArray content;
        bool removed;
        bool logged;
    };
    const std::vector<Case> cases = {
        // The user's own copies, named as people name them.
        {QStringLiteral("forestry.db.new-20250825"), originalBytes, false, true},
        {QStringLiteral("forestry.db.upgrade-original"), originalBytes, false, true},
        {QStringLiteral("forestry.db.new-backup01"), originalBytes, false, true},
        {QStringLiteral("forestry.db.upgrade-abcd1234"), originalBytes, false, true},
        {QStringLiteral("forestry.db.upgrade-abcd1234-journal"), journal, false, true},
        {kBackup + QStringLiteral(".zip.part"), zip, false, true},
        {QStringLiteral("forestry.db.upgrade-notes.txt"), "not ours", false, false},
        // A backup that is a file of its own holds the old data.
        {QStringLiteral("forestry.db.250101_000000"), originalBytes, false, false},
        // What killed upgrades leave.
        {work, originalBytes, true, false},
        {work + QStringLiteral("-journal"), journal, true, false},
        {QStringLiteral(".forestry.db~upgrade~0000aaaa1111"), QByteArray(), true, false},
        {work + QStringLiteral(".zip"), zip, true, false},
        {work + QStringLiteral(".zip.Xy12Zq"), zip, true, false},
        // The upgrade's form, but not what the upgrade writes.
        {QStringLiteral(".forestry.db~upgrade~zzzzzzzz9999"), "мои заметки", false, true},
        {QStringLiteral(".forestry.db~upgrade~zzzzzzzz9999.zip"), "мои заметки", false, true},
    };
    const QString link = projectFolder + kBackup;
    auto lay = [&] {
        for (const Case& c : cases) {
            testsupport::writeAll(projectFolder + c.name, c.content);
        }
        ASSERT_EQ(
            ::link(QFile::encodeName(project).constData(), QFile::encodeName(link).constData()), 0);
    };
    lay();
    EXPECT_TRUE(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project));
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(link));
    EXPECT_TRUE(testsupport::readAll(project) == originalBytes);
    const QString log = logText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = projectFolder + c.name;
        EXPECT_EQ(QFile::exists(path), !c.removed);
        if (!c.removed) {
            EXPECT_TRUE(testsupport::readAll(path) == c.content);
        }
        if (c.logged) {
            EXPECT_EQ(log.count(QStringLiteral("Оставлен файл ") + path + QStringLiteral(":")), 1);
        } else if (!c.removed) {
            EXPECT_FALSE(log.contains(path));
        }
    }

    // While an upgrade of the project is alive (its new file claimed), nothing is touched.
    lay();
    upgrade::files::Claim claim;
    const QString live = upgrade::files::copyToNewFile(
        templateFile, projectFolder + QStringLiteral(".forestry.db~upgrade~"), &claim);
    const QStringList before = filesIn(projectFolder);
    upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project);
    EXPECT_EQ(filesIn(projectFolder), before);
    claim.release();
    // UpdateDatabase clears them too, then upgrades.
    ASSERT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(live));
    EXPECT_FALSE(QFile::exists(projectFolder + work));
    EXPECT_TRUE(QFile::exists(projectFolder + QStringLiteral("forestry.db.new-20250825")));
    EXPECT_TRUE(holdsEveryRow(original, project, legacy));
}

// A project file that is a link (through a chain, through a linked folder) is upgraded where the
// link leads: the file it names becomes the new database, its backup goes beside that file, and
// every link stays the link it was. A link to a file not there yet gets the template there.
TEST_F(UpdateDatabaseTest, AProjectThatIsALinkIsUpgradedWhereTheLinkLeads) {
    struct Link {
        QString name;    // under the application folder
        QString target;  // as the link holds it
    };
    struct Case {
        const char* title;
        QStringList folders;  // made first, under the application folder
        std::vector<Link> links;
        QString real;  // the file the chain ends at, under the application folder
        bool exists;
    };
    const QStringList plain = {QStringLiteral("project"), QStringLiteral("store")};
    const std::vector<Case> cases = {
        {"a link to another folder",
         plain,
         {{QStringLiteral("project/forestry.db"), QStringLiteral("../store/real.db")}},
         QStringLiteral("store/real.db"),
         true},
        {"a chain through a linked folder",
         plain,
         {{QStringLiteral("linked"), QStringLiteral("store")},
          {QStringLiteral("store/current.db"), QStringLiteral("real.db")},
          {QStringLiteral("project/forestry.db"), QStringLiteral("../linked/current.db")}},
         QStringLiteral("store/real.db"),
         true},
        {"a link to a file not there yet",
         plain,
         {{QStringLiteral("project/forestry.db"), QStringLiteral("../store/new.db")}},
         QStringLiteral("store/new.db"),
         false},
        // ".." read from where the linked project folder really is, not from the path's text.
        {"a link inside a linked project folder",
         {QStringLiteral("opt/project"), QStringLiteral("opt/store"), QStringLiteral("store")},
         {{QStringLiteral("project"), QStringLiteral("opt/project")},
          {QStringLiteral("opt/project/forestry.db"), QStringLiteral("../store/real.db")}},
         QStringLiteral("opt/store/real.db"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fake.messages.clear();
        for (const QString& name : {QStringLiteral("project"), QStringLiteral("linked")}) {
            QFile::remove(app + name);  // a link
        }
        for (const QString& name :
             {QStringLiteral("project"), QStringLiteral("store"), QStringLiteral("opt")}) {
            QDir(app + name).removeRecursively();
        }
        for (const QString& folder : c.folders) {
            QDir().mkpath(app + folder);
        }
        const QString real = app + c.real;
        if (c.exists) {
            ASSERT_TRUE(QFile::copy(original, real));
        }
        for (const Link& l : c.links) {
            ASSERT_EQ(::symlink(QFile::encodeName(l.target).constData(),
                                QFile::encodeName(app + l.name).constData()),
                      0);
        }

        EXPECT_EQ(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project), true);
        ASSERT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join(u'\n').toStdString();
        for (const Link& l : c.links) {
            EXPECT_EQ(QFileInfo(app + l.name).symLinkTarget(),
                      QFileInfo(QFileInfo(app + l.name).absolutePath() + u'/' + l.target)
                          .absoluteFilePath())
                << l.name.toStdString();
        }
        EXPECT_EQ(filesIn(projectFolder), QStringList({kProject}));
        EXPECT_EQ(upgradetest::scalar(real, QStringLiteral("Select Param_Value From Settings "
                                                           "Where Param_Name = 'ver_db'")),
                  upgradetest::scalar(templateFile, QStringLiteral("Select Param_Value From "
                                                                   "Settings Where Param_Name "
                                                                   "= 'ver_db'")));
        QStringList store = filesIn(QFileInfo(real).absolutePath());
        store.removeAll(QStringLiteral("current.db"));
        const QString realName = QFileInfo(real).fileName();
        if (c.exists) {
            EXPECT_TRUE(holdsEveryRow(original, project, legacy));
            EXPECT_EQ(store,
                      QStringList({realName, realName + QStringLiteral(".250825_061248.zip")}));
        } else {
            EXPECT_TRUE(testsupport::readAll(real) == testsupport::readAll(templateFile));
            EXPECT_EQ(store, QStringList({realName}));
        }
        EXPECT_FALSE(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project));
    }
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

// The environment of a helper LD_PRELOADed with the shims that make every hard link fail
// (noLinks) and every change of permission bits, owner or group fail (noModes), as on FAT media.
QProcessEnvironment shimmed(bool noLinks, bool noModes) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList preload;
    if (noLinks) {
        preload.append(QStringLiteral(UPGRADE_NOLINK_SHIM));
    }
    if (noModes) {
        preload.append(QStringLiteral(UPGRADE_NOMODES_SHIM));
    }
    if (!preload.isEmpty()) {
        env.insert(QStringLiteral("LD_PRELOAD"), preload.join(u':'));
        // The preloaded library comes before the sanitizer's runtime.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                       QStringLiteral(":verify_asan_link_order=0"));
    }
    return env;
}

// The upgrade helper with the given options, its output merged, on the file layers of shimmed.
void startUpgrade(QProcess& child, const QStringList& arguments, bool noLinks = false,
                  bool noModes = false) {
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setProcessEnvironment(shimmed(noLinks, noModes));
    child.start(QStringLiteral(UPGRADE_KILL_HELPER), arguments);
}

bool waitForFile(const QString& file, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(file)) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

// Upgrades killed while they copy the rows on a medium without hard links, where each backup is
// a full copy of the project: the upgrade that then succeeds leaves the upgraded project and the
// archive of the old data, and no copy that holds those same data. A copy of data the user has
// changed since is the only one of them and stays.
TEST_F(UpdateDatabaseTest, BackupsOfKilledUpgradesWithoutHardLinksGoOnceTheOldDataAreArchived) {
    const auto run = [&](const QString& point, const QString& at) {
        QProcess child;
        startUpgrade(child, {app, templateFolder, project, point, "--now=" + at}, true);
        EXPECT_TRUE(child.waitForFinished(120000));
        return std::make_pair(child.exitStatus(), QString::fromUtf8(child.readAll()));
    };
    ASSERT_EQ(run("row:29:1", "250825061201").first, QProcess::CrashExit);
    ASSERT_TRUE(testsupport::readAll(projectFolder + "forestry.db.250825_061201") == originalBytes);
    // The project changes meanwhile: the first copy holds other data than the later ones.
    upgradetest::exec(project, "PRAGMA user_version = 7");
    const QByteArray before = testsupport::readAll(project);
    ASSERT_FALSE(before == originalBytes);
    for (const char* at : {"250825061202", "250825061203"}) {
        ASSERT_EQ(run("row:29:1", at).first, QProcess::CrashExit);
    }
    // Beside the last one's work file, which the next start clears.
    ASSERT_EQ(filesIn(projectFolder).filter(QRegularExpression("^[^.]")),
              QStringList({kProject, "forestry.db.250825_061201", "forestry.db.250825_061202",
                           "forestry.db.250825_061203"}));

    const auto [status, out] = run("none", "250825061204");
    EXPECT_EQ(status, QProcess::NormalExit);
    EXPECT_TRUE(out.endsWith("result 1\n")) << out.toStdString();
    EXPECT_TRUE(holdsEveryRow(original, project, legacy));
    EXPECT_EQ(filesIn(projectFolder), QStringList({kProject, "forestry.db.250825_061201",
                                                   "forestry.db.250825_061204.zip"}));
    QString name;
    zip_int64_t count = 0;
    EXPECT_TRUE(entryOf(projectFolder + "forestry.db.250825_061204.zip", &name, &count) == before);
    EXPECT_TRUE(testsupport::readAll(projectFolder + "forestry.db.250825_061201") == originalBytes);
}

// Another program keeps writing to the project throughout an upgrade on a file system without
// hard links, where the backup is a copy of the project: every row it was told is committed is
// in the upgraded project.
TEST_F(UpdateDatabaseTest, AnotherProgramsCommittedRowsSurviveAnUpgradeWithoutHardLinks) {
    const QString stop = app + QStringLiteral("stop");
    QProcess writer;
    writer.start(QStringLiteral(UPGRADE_WRITER_HELPER), {project, QStringLiteral("100000"), stop});
    QByteArray written;
    while (!written.contains("committed")) {
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << written.toStdString();
        written += writer.readAll();
    }

    QProcess upgrader;
    startUpgrade(upgrader,
                 {app, templateFolder, project, QStringLiteral("none"), QStringLiteral("--slow=1")},
                 true);
    ASSERT_TRUE(upgrader.waitForFinished(120000));
    const QString out = QString::fromUtf8(upgrader.readAll());
    // A few more rows into the upgraded project, then the writer stops.
    written += writer.readAll();
    const qsizetype before = written.count("committed");
    while (written.count("committed") < before + 5) {
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << written.toStdString();
        written += writer.readAll();
    }
    testsupport::writeAll(stop, "");
    ASSERT_TRUE(writer.waitForFinished(30000));
    written += writer.readAll();

    EXPECT_TRUE(out.endsWith(QStringLiteral("result 1\n"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();
    QSet<qint64> committed;
    for (const QByteArray& line : written.split('\n')) {
        if (line.startsWith("committed ")) {
            committed.insert(line.mid(10).toLongLong());
        }
    }
    QSet<qint64> stored;
    for (const QVariantList& r : upgradetest::rows(
             project, QStringLiteral("Select ID From Obj_Points Where ID >= 100000"))) {
        stored.insert(r[0].toLongLong());
    }
    const QSet<qint64> lost = committed - stored;
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << committed.size()
                                << " committed rows lost";
    const QString own = QStringLiteral("Select count(*) From Obj_Points Where ID < 100000");
    EXPECT_EQ(value(own), upgradetest::scalar(original, own));
    EXPECT_EQ(value(QStringLiteral("Select Param_Value From Settings Where Param_Name = 'ver_db'")),
              upgradetest::scalar(templateFile, QStringLiteral("Select Param_Value From Settings "
                                                               "Where Param_Name = 'ver_db'")));
}

// Two programs upgrade the project at about the same time: the second waits for the first's
// lock, finds the project upgraded once it has it, and replaces nothing; a row the first wrote
// right after its upgrade stays.
TEST_F(UpdateDatabaseTest, ASecondUpgradeAtTheSameTimeReplacesNothing) {
    const QString go = app + QStringLiteral("go");
    const QString waiting = app + QStringLiteral("second-started");
    QProcess first;
    startUpgrade(first,
                 {app, templateFolder, project, QStringLiteral("none"),
                  QStringLiteral("--hold=OldLocked:") + go,
                  QStringLiteral("--then=Insert Into Obj_Points (ID, X) Values (990001, 7.5)")});
    ASSERT_TRUE(waitForFile(go + QStringLiteral(".held"), 60000));
    QProcess second;
    startUpgrade(second, {app, templateFolder, project, QStringLiteral("none"),
                          QStringLiteral("--now=250825071500"),
                          QStringLiteral("--mark=OldOpened:") + waiting,
                          QStringLiteral("--busy=60000"), QStringLiteral("--slow=3")});
    ASSERT_TRUE(waitForFile(waiting, 60000));
    // The second has opened the project and now waits for the first's lock.
    QThread::msleep(500);
    testsupport::writeAll(go, "");
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    const QString firstOut = QString::fromUtf8(first.readAll());
    const QString secondOut = QString::fromUtf8(second.readAll());
    EXPECT_TRUE(firstOut.endsWith(QStringLiteral("then ok\nresult 1\n"))) << firstOut.toStdString();
    EXPECT_TRUE(secondOut.endsWith(QStringLiteral("result 1\n"))) << secondOut.toStdString();
    EXPECT_FALSE(secondOut.contains(QStringLiteral("message:"))) << secondOut.toStdString();

    EXPECT_EQ(value(QStringLiteral("Select X From Obj_Points Where ID = 990001")), 7.5);
    const QString own = QStringLiteral("Select count(*) From Obj_Points Where ID <> 990001");
    EXPECT_EQ(value(own), upgradetest::scalar(original, own));
    EXPECT_TRUE(logText().contains(QStringLiteral("обновление не требуется")));
    // One upgrade, one archive; nothing of the second is left.
    const QStringList files = filesIn(projectFolder);
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    EXPECT_EQ(files[0], kProject);
    EXPECT_TRUE(files[1].endsWith(QStringLiteral(".zip"))) << files[1].toStdString();
    EXPECT_FALSE(files[1].contains(QStringLiteral("250825_071500")));
    EXPECT_FALSE(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project));
}

// ---------------------------------------------------------------------------------------------
// Projects as other programs and set-ups leave them

QString versionOf(const QString& file) {
    return upgradetest::scalar(file, QStringLiteral("Select Param_Value From Settings Where "
                                                    "Param_Name = 'ver_db'"))
        .toString();
}

mode_t modeOfFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The helper's output once it has run to its end.
QString finished(QProcess& child) {
    child.waitForFinished(120000);
    return QString::fromUtf8(child.readAll());
}

// Other programs in journal_mode TRUNCATE or PERSIST leave a journal beside the project when
// they close: empty, or with its header zeroed. SQLite never plays such a journal back, and the
// upgrade goes on; it refuses only where a journal would be played back into the new project.
TEST_F(UpdateDatabaseTest, AJournalSqliteWouldNotPlayBackIsNoObstacle) {
    const QString journal = project + QStringLiteral("-journal");
    for (const char* mode : {"TRUNCATE", "PERSIST"}) {
        SCOPED_TRACE(mode);
        fake.messages.clear();
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(projectFolder);
        ASSERT_TRUE(QFile::copy(original, project));
        // Another program writes and closes cleanly.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &other), SQLITE_OK);
        const QByteArray write =
            QByteArray("PRAGMA journal_mode = ") + mode +
            "; CREATE TABLE Other_Program_Log (Note TEXT); INSERT INTO Other_Program_Log VALUES "
            "('запись')";
        ASSERT_EQ(sqlite3_exec(other, write.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_close(other), SQLITE_OK);
        ASSERT_TRUE(QFile::exists(journal));
        const QByteArray left = testsupport::readAll(journal);
        ASSERT_TRUE(left.isEmpty() || left.left(8) == QByteArray(8, '\0'));

        EXPECT_TRUE(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project));
        ASSERT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join(u'\n').toStdString();
        EXPECT_TRUE(holdsEveryRow(original, project, legacy));
        EXPECT_EQ(versionOf(project), versionOf(templateFile));
        EXPECT_TRUE(QFile::exists(projectFolder + kBackup + QStringLiteral(".zip")));
        EXPECT_FALSE(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project));
    }
}

TEST_F(UpdateDatabaseTest, AJournalSqliteWouldPlayBackStillKeepsTheProject) {
    const QString journal = project + QStringLiteral("-journal");
    hooks.at = [&](upgrade::Stage s) {
        if (s == upgrade::Stage::NewClosed) {
            // A journal header: SQLite would play it back into the new database.
            testsupport::writeAll(
                journal, QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(504, '\0'));
        }
    };
    EXPECT_FALSE(update());
    EXPECT_TRUE(testsupport::readAll(project) == originalBytes);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].text.contains(journal)) << fake.messages[0].text.toStdString();
    QFile::remove(journal);
    expectUntouched();
}

// A project file of no bytes is a database without tables: the template takes its place, with
// the file's permissions, and whatever journal lies beside it (it holds nothing of a database)
// is gone.
TEST_F(UpdateDatabaseTest, AnEmptyProjectFileIsReplacedByTheTemplate) {
    struct Case {
        const char* title;
        QString side;  // a file beside the project
        QByteArray content;
    };
    const std::vector<Case> cases = {
        {"alone", QString(), QByteArray()},
        {"with an empty journal", QStringLiteral("-journal"), QByteArray()},
        {"with the journal of a first transaction cut short", QStringLiteral("-journal"),
         QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(504, '\0')},
        {"with a WAL", QStringLiteral("-wal"), QByteArray(32, '\x11')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fake.messages.clear();
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(projectFolder);
        testsupport::writeAll(project, QByteArray());
        ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), 0640), 0);
        if (!c.side.isEmpty()) {
            testsupport::writeAll(project + c.side, c.content);
        }
        EXPECT_TRUE(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project));
        ASSERT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join(u'\n').toStdString();
        EXPECT_TRUE(testsupport::readAll(project) == testsupport::readAll(templateFile));
        EXPECT_EQ(filesIn(projectFolder), QStringList({kProject}));
        EXPECT_EQ(modeOfFile(project), mode_t(0640));
        EXPECT_FALSE(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project));
    }
}

// Two workplaces share a project. The first finds it old; meanwhile a newer version of the
// system at the second upgrades it, and work goes on there. When the first then upgrades, it
// finds the project not older than its template and leaves it as it is.
TEST_F(UpdateDatabaseTest, AProjectNotOlderThanTheTemplateIsLeftAsItIs) {
    const QString newer = app + QStringLiteral("newer.db");
    for (const QString& version : {versionOf(templateFile), QStringLiteral("9.99")}) {
        SCOPED_TRACE(version.toStdString());
        fake.messages.clear();
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(projectFolder);
        ASSERT_TRUE(QFile::copy(original, project));
        EXPECT_TRUE(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project));

        QFile::remove(newer);
        ASSERT_TRUE(QFile::copy(templateFile, newer));
        upgradetest::exec(newer, QStringLiteral("CREATE TABLE Newer_Rows (ID INTEGER PRIMARY KEY "
                                                "AUTOINCREMENT, Note TEXT);"
                                                "INSERT INTO Newer_Rows (Note) VALUES ('новое');"
                                                "ALTER TABLE Partners ADD COLUMN Newer_Column "
                                                "TEXT;"
                                                "UPDATE Settings SET Param_Value = '%1' WHERE "
                                                "Param_Name = 'ver_db'")
                                     .arg(version));
        ASSERT_EQ(
            ::rename(QFile::encodeName(newer).constData(), QFile::encodeName(project).constData()),
            0);
        const QByteArray upgraded = testsupport::readAll(project);

        ASSERT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join(u'\n').toStdString();
        EXPECT_TRUE(testsupport::readAll(project) == upgraded);
        EXPECT_EQ(filesIn(projectFolder), QStringList({kProject}));
        EXPECT_TRUE(logText().contains(QStringLiteral("обновление не требуется")));
    }
}

// Another program keeps the measures of the use report in a table of its own and shows them
// under the old name through a view: the upgrade carries the rows the view shows; a view that
// cannot be read keeps the project as it was, with a message that says where.
TEST_F(UpdateDatabaseTest, RowsAViewShowsInPlaceOfATableAreCarried) {
    const QString measures = QStringLiteral("Select * From Fur_Measures Order By ID");
    const auto shown = upgradetest::rows(original, measures);
    ASSERT_FALSE(shown.empty());
    upgradetest::exec(project,
                      QStringLiteral("ALTER TABLE Fur_Measures RENAME TO Other_Program_Measures;"
                                     "CREATE VIEW Fur_Measures AS SELECT * FROM "
                                     "Other_Program_Measures"));
    const QString viewed = app + QStringLiteral("viewed.db");
    ASSERT_TRUE(QFile::copy(project, viewed));

    ASSERT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join(u'\n').toStdString();
    EXPECT_EQ(upgradetest::rows(project, measures), shown);
    EXPECT_TRUE(holdsEveryRow(original, project, legacy));

    // A view over a table that is gone.
    QDir(projectFolder).removeRecursively();
    QDir().mkpath(projectFolder);
    ASSERT_TRUE(QFile::copy(viewed, project));
    upgradetest::exec(project, QStringLiteral("DROP TABLE Other_Program_Measures"));
    const QByteArray broken = testsupport::readAll(project);
    fake.messages.clear();
    EXPECT_FALSE(update());
    EXPECT_TRUE(testsupport::readAll(project) == broken);
    EXPECT_EQ(filesIn(projectFolder), QStringList({kProject}));
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].text.contains(QStringLiteral("Fur_Measures")));
    EXPECT_TRUE(fake.messages[0].text.contains(QStringLiteral("представление")))
        << fake.messages[0].text.toStdString();
}

// A project received from another office shows Partners through a view whose recursive query
// never ends, its rows fast or each of them slow (a text of 16 MB built per row): the upgrade
// does not freeze. The progress window's Cancel stops it as a cancel, and without a press the run
// limit stops it with a message naming the project; the project is left as it was either way.
TEST_F(UpdateDatabaseTest, AViewWhoseQueryNeverEndsIsStoppedByCancelOrByTheRunLimit) {
    // Each row of the recursion takes what its condition takes.
    const struct {
        const char* name;
        const char* condition;
    } views[] = {
        {"fast rows", "1"},
        {"slow rows", "length(replace(hex(zeroblob(8000000 + i % 2)), '0', 'a')) > 0"},
    };
    const QString plain = app + QStringLiteral("plain.db");
    ASSERT_TRUE(QFile::copy(project, plain));
    for (const auto& view : views) {
        QFile::remove(project);
        ASSERT_TRUE(QFile::copy(plain, project));
        upgradetest::exec(project,
                          QStringLiteral("ALTER TABLE Partners RENAME TO Other_Program_Partners;"
                                         "CREATE VIEW Partners AS WITH RECURSIVE n(i) AS (SELECT 1 "
                                         "UNION ALL SELECT i + 1 FROM n WHERE %1) SELECT p.* FROM "
                                         "Other_Program_Partners p, n WHERE n.i < 0")
                              .arg(QLatin1String(view.condition)));
        snapshot();
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(std::string(view.name) +
                         (cancel ? ", cancelled" : ", stopped by the run limit"));
            fake.messages.clear();
            const db::ScopedRunLimit limit(cancel ? 0 : 500);
            bool pressed = false;
            hooks.beforeTable = [&](int, const QString& table, TdmFDac&) {
                if (cancel && table == QLatin1String("Partners")) {
                    // Pressed while the count of the view's rows runs.
                    QTimer::singleShot(300, [&pressed] {
                        if (TfmProgress* w = progressWindow()) {
                            w->findChild<QPushButton*>(QStringLiteral("bbCancel"))->click();
                            pressed = true;
                        }
                    });
                }
            };
            QElapsedTimer clock;
            clock.start();
            EXPECT_FALSE(update());
            EXPECT_LT(clock.elapsed(), 20000);
            EXPECT_EQ(pressed, cancel);
            ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join(u'\n').toStdString();
            if (cancel) {
                EXPECT_EQ(fake.messages[0].text, upgrade::CancelledText());
            } else {
                EXPECT_TRUE(fake.messages[0].text.contains(QStringLiteral("остановлен")))
                    << fake.messages[0].text.toStdString();
                EXPECT_TRUE(fake.messages[0].text.contains(QFileInfo(project).fileName()))
                    << fake.messages[0].text.toStdString();
            }
            expectUntouched();
        }
    }
}

// The files the upgrade makes beside a private project (the new project, the backup copied
// where there are no hard links, the archive of the whole old database) are as private as the
// project, whatever the umask would give a new file.
TEST_F(UpdateDatabaseTest, TheFilesTheUpgradeMakesAreNoMoreReadableThanTheProject) {
    const QString go = app + QStringLiteral("go");
    const mode_t umaskBefore = ::umask(022);
    for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
        SCOPED_TRACE(mode);
        QFile::remove(go);
        QFile::remove(go + QStringLiteral(".held"));
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(projectFolder);
        ASSERT_TRUE(QFile::copy(original, project));
        ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), mode), 0);

        QProcess child;
        startUpgrade(child,
                     {app, templateFolder, project, QStringLiteral("none"),
                      QStringLiteral("--now=250825061248"), QStringLiteral("--hold=Packed:") + go},
                     true);
        ASSERT_TRUE(waitForFile(go + QStringLiteral(".held"), 60000));
        const QString backup = projectFolder + kBackup;
        EXPECT_EQ(filesIn(projectFolder),
                  QStringList({kProject, kBackup, kBackup + QStringLiteral(".zip")}));
        EXPECT_EQ(modeOfFile(project), mode);
        EXPECT_EQ(modeOfFile(backup), mode);
        EXPECT_EQ(modeOfFile(backup + QStringLiteral(".zip")), mode);
        testsupport::writeAll(go, "");
        const QString out = finished(child);
        EXPECT_TRUE(out.endsWith(QStringLiteral("result 1\n"))) << out.toStdString();
        EXPECT_EQ(modeOfFile(backup + QStringLiteral(".zip")), mode);
        EXPECT_TRUE(holdsEveryRow(original, project, legacy));
    }
    ::umask(umaskBefore);
}

constexpr uid_t kMemberA = 65533;
constexpr uid_t kMemberB = 65534;
constexpr gid_t kSharedGroup = 65532;  // a group A and B share; neither user's own group

bool canRunAsOtherUsers() {
    static const bool can = testsupport::canRunAs(kMemberB, kMemberB, kSharedGroup);
    return can;
}

// Runs a program as a member of the shared group (with its own group as the primary one).
void startAsMember(QProcess& child, uid_t user, const QString& program,
                   const QStringList& arguments, bool noLinks = false) {
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setProcessEnvironment(shimmed(noLinks, false));
    child.start(
        QStringLiteral("setpriv"),
        QStringList{QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                    QStringLiteral("--groups=%1").arg(kSharedGroup), program} +
            arguments);
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A project shared through its group (folder root:G 0770 without the set-group-id bit, project
// A:G 0660): member A upgrades it on a file system without hard links; the new project, the
// backup copy and the archive stay A:G 0660, and member B works on the upgraded project.
TEST_F(UpdateDatabaseTest, AProjectSharedThroughItsGroupStaysSharedWithIt) {
    if (!canRunAsOtherUsers()) {
        GTEST_SKIP() << "running as another user needs root, setpriv and a kernel that lets it";
    }
    const QString signalFolder = app + QStringLiteral("signals/");
    QDir().mkpath(signalFolder);
    const QString go = signalFolder + QStringLiteral("go");
    for (const QString& path : {app, signalFolder}) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), path == app ? 0755 : 0777), 0);
    }
    ASSERT_EQ(::chown(QFile::encodeName(projectFolder).constData(), 0, kSharedGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(projectFolder).constData(), 0770), 0);
    ASSERT_EQ(::chown(QFile::encodeName(project).constData(), kMemberA, kSharedGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), 0660), 0);

    const mode_t umaskBefore = ::umask(022);
    QProcess upgrader;
    startAsMember(upgrader, kMemberA, QStringLiteral(UPGRADE_KILL_HELPER),
                  {app, templateFolder, project, QStringLiteral("none"),
                   QStringLiteral("--now=250825061248"), QStringLiteral("--hold=Packed:") + go},
                  true);
    ::umask(umaskBefore);
    ASSERT_TRUE(waitForFile(go + QStringLiteral(".held"), 60000))
        << QString::fromUtf8(upgrader.readAll()).toStdString();
    const QString backup = projectFolder + kBackup;
    for (const QString& path : {project, backup, backup + QStringLiteral(".zip")}) {
        SCOPED_TRACE(path.toStdString());
        const struct stat st = statOf(path);
        EXPECT_EQ(st.st_uid, kMemberA);
        EXPECT_EQ(st.st_gid, kSharedGroup);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0660));
    }
    testsupport::writeAll(go, "");
    const QString out = finished(upgrader);
    EXPECT_TRUE(out.endsWith(QStringLiteral("result 1\n"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();
    EXPECT_TRUE(holdsEveryRow(original, project, legacy));

    // Member B writes to the upgraded project.
    const QString stop = signalFolder + QStringLiteral("stop");
    QProcess writer;
    startAsMember(writer, kMemberB, QStringLiteral(UPGRADE_WRITER_HELPER),
                  {project, QStringLiteral("990100"), stop});
    QByteArray written;
    while (!written.contains("committed") && !written.contains("failed") &&
           writer.waitForReadyRead(30000)) {
        written += writer.readAll();
    }
    testsupport::writeAll(stop, "");
    writer.waitForFinished(30000);
    written += writer.readAll();
    EXPECT_TRUE(written.startsWith("committed 990100")) << written.toStdString();
    EXPECT_EQ(value(QStringLiteral("Select count(*) From Obj_Points Where ID = 990100")), 1);
}

// A folder shared by a group (set-group-id, root:G 2775) holds member A's project; member B
// (umask 002), for whom it is read-only unless A shares it through G, upgrades it. The new file
// would be B's: where A and the group could not keep what they had, the project stays A's as it
// was and B is told why; a project shared for writing through G is upgraded and stays so.
TEST_F(UpdateDatabaseTest, AnUpgradeByAGroupMemberLeavesTheProjectToItsOwner) {
    if (!canRunAsOtherUsers()) {
        GTEST_SKIP() << "running as another user needs root, setpriv and a kernel that lets it";
    }
    const QString signalFolder = app + QStringLiteral("signals/");
    QDir().mkpath(signalFolder);
    ASSERT_EQ(::chmod(QFile::encodeName(app).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(signalFolder).constData(), 0777), 0);
    struct Case {
        const char* what;
        gid_t group;
        mode_t mode;
        bool upgraded;
    };
    const Case cases[] = {
        {"moved in from A's home, A:A 0664", kMemberA, 0664, false},
        {"made there with umask 022, A:G 0644", kSharedGroup, 0644, false},
        {"shared for writing, A:G 0664", kSharedGroup, 0664, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(projectFolder);
        ASSERT_EQ(::chown(QFile::encodeName(projectFolder).constData(), 0, kSharedGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(projectFolder).constData(), 02775), 0);
        ASSERT_TRUE(QFile::copy(original, project));
        ASSERT_EQ(::chown(QFile::encodeName(project).constData(), kMemberA, c.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), c.mode), 0);
        const QByteArray before = testsupport::readAll(project);

        const mode_t umaskBefore = ::umask(002);
        QProcess upgrader;
        startAsMember(upgrader, kMemberB, QStringLiteral(UPGRADE_KILL_HELPER),
                      {app, templateFolder, project, QStringLiteral("none"),
                       QStringLiteral("--now=250825061248")});
        ::umask(umaskBefore);
        const QString out = finished(upgrader);
        const struct stat st = statOf(project);
        if (!c.upgraded) {
            EXPECT_TRUE(out.endsWith(QStringLiteral("result 0\n"))) << out.toStdString();
            EXPECT_TRUE(out.contains(
                QStringLiteral(
                    "message: Файл проекта не обновлен: %1 Файл проекта принадлежит другому "
                    "пользователю (%2).")
                    .arg(project)
                    .arg(kMemberA)))
                << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("обновить его может владелец файла")))
                << out.toStdString();
            EXPECT_EQ(filesIn(projectFolder), QStringList({kProject}));
            EXPECT_TRUE(testsupport::readAll(project) == before);
            EXPECT_EQ(st.st_uid, kMemberA);
            EXPECT_EQ(st.st_gid, c.group);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            continue;
        }
        EXPECT_TRUE(out.endsWith(QStringLiteral("result 1\n"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();
        EXPECT_TRUE(holdsEveryRow(original, project, legacy));
        EXPECT_EQ(st.st_uid, kMemberB);
        EXPECT_EQ(st.st_gid, kSharedGroup);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        // Owner A writes to the upgraded project through the group.
        const QString stop = signalFolder + QStringLiteral("stop");
        QFile::remove(stop);
        QProcess writer;
        startAsMember(writer, kMemberA, QStringLiteral(UPGRADE_WRITER_HELPER),
                      {project, QStringLiteral("990200"), stop});
        QByteArray written;
        while (!written.contains("committed") && !written.contains("failed") &&
               writer.waitForReadyRead(30000)) {
            written += writer.readAll();
        }
        testsupport::writeAll(stop, "");
        writer.waitForFinished(30000);
        written += writer.readAll();
        EXPECT_TRUE(written.startsWith("committed 990200")) << written.toStdString();
    }
}

// On FAT and exFAT media the file system keeps no owners and permission bits and refuses every
// change of them (here a stand-in layer that refuses them, without hard links as there): a new
// project and an old one are made as anywhere else.
TEST_F(UpdateDatabaseTest, AFileSystemThatKeepsNoPermissionsDoesNotStopTheUpgrade) {
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "an old project" : "a new project");
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(projectFolder);
        if (exists) {
            ASSERT_TRUE(QFile::copy(original, project));
        }
        QProcess child;
        startUpgrade(child, {app, templateFolder, project, QStringLiteral("none")}, true, true);
        const QString out = finished(child);
        EXPECT_TRUE(out.endsWith(QStringLiteral("result 1\n"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();
        EXPECT_EQ(versionOf(project), versionOf(templateFile));
        if (exists) {
            EXPECT_TRUE(holdsEveryRow(original, project, legacy));
            const QStringList files = filesIn(projectFolder);
            ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
            EXPECT_TRUE(files[1].endsWith(QStringLiteral(".zip")));
        } else {
            EXPECT_EQ(filesIn(projectFolder), QStringList({kProject}));
        }
    }
}

// A read-only project in WAL mode in a writable folder, closed cleanly or with rows still in its
// WAL, is upgraded as one in the ordinary journal mode: it keeps its mode, nothing of its WAL is
// left beside it, and the archive holds every row, the WAL's too, as an ordinary database.
TEST_F(UpdateDatabaseTest, AReadOnlyProjectInWalModeIsUpgradedAsInTheOrdinaryMode) {
    const QString walOriginal = app + QStringLiteral("wal/original.db");
    QDir().mkpath(app + QStringLiteral("wal"));
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "rows waiting in the WAL" : "closed cleanly");
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(projectFolder);
        ASSERT_TRUE(QFile::copy(original, project));
        upgradetest::exec(project, QStringLiteral("PRAGMA journal_mode = WAL"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &db), SQLITE_OK);
        if (waiting) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO Obj_Points (ID, X) VALUES (777, 1.5)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        ASSERT_EQ(QFile::exists(project + QStringLiteral("-wal")), waiting);
        for (const QString& side : {QString(), QStringLiteral("-wal")}) {
            QFile::remove(walOriginal + side);
            QFile::copy(project + side, walOriginal + side);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), 0444), 0);

        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        testsupport::withoutPermissionOverride(child);
        child.start(QStringLiteral(UPGRADE_KILL_HELPER),
                    {app, templateFolder, project, QStringLiteral("none"),
                     QStringLiteral("--now=250825061248")});
        const QString out = finished(child);
        EXPECT_TRUE(out.endsWith(QStringLiteral("result 1\n"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();

        EXPECT_EQ(filesIn(projectFolder),
                  QStringList({kProject, kBackup + QStringLiteral(".zip")}));
        EXPECT_EQ(modeOfFile(project), mode_t(0444));
        EXPECT_TRUE(holdsEveryRow(walOriginal, project, legacy));
        EXPECT_EQ(value(QStringLiteral("Select X From Obj_Points Where ID = 777")), 1.5);
        QString entry;
        zip_int64_t count = 0;
        const QByteArray packed =
            entryOf(projectFolder + kBackup + QStringLiteral(".zip"), &entry, &count);
        ASSERT_GT(packed.size(), 20);
        EXPECT_EQ(packed.mid(18, 2), QByteArray("\x01\x01", 2));  // an ordinary database
        const QString unpacked = app + QStringLiteral("wal/unpacked.db");
        QFile::remove(unpacked);
        testsupport::writeAll(unpacked, packed);
        EXPECT_TRUE(holdsEveryRow(walOriginal, unpacked, upgradetest::LegacyRows{}));
        EXPECT_FALSE(upgrade::CheckDbVersion(0, kLogForestry, app, templateFolder, project));
    }
}

// A project read-only for the user but not for another program (here the administrator's): in
// WAL mode readers keep no writer out, and a row the other program commits while the project is
// copied is in the old WAL alone. The upgrade then leaves the project as it is, with that row.
TEST_F(UpdateDatabaseTest, ARowCommittedIntoTheWalOfAReadOnlyProjectMeanwhileIsKept) {
    upgradetest::exec(project, QStringLiteral("PRAGMA journal_mode = WAL"));
    ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), 0444), 0);
    const QString go = app + QStringLiteral("go");
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    testsupport::withoutPermissionOverride(child);
    child.start(QStringLiteral(UPGRADE_KILL_HELPER),
                {app, templateFolder, project, QStringLiteral("none"),
                 QStringLiteral("--hold=TablesCopied:") + go});
    ASSERT_TRUE(waitForFile(go + QStringLiteral(".held"), 60000));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "INSERT INTO Obj_Points (ID, X) VALUES (888, 2.5)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    testsupport::writeAll(go, "");
    const QString out = finished(child);
    EXPECT_TRUE(out.endsWith(QStringLiteral("result 0\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("изменена другой программой"))) << out.toStdString();
    EXPECT_EQ(value(QStringLiteral("Select X From Obj_Points Where ID = 888")), 2.5);
    EXPECT_EQ(versionOf(project), QStringLiteral("0.48"));
    upgradetest::exec(project, QStringLiteral("DELETE FROM Obj_Points WHERE ID = 888"));
    EXPECT_TRUE(holdsEveryRow(original, project, legacy));
}

// A read-only project in WAL mode with a committed row still in its WAL (0444), its upgrade
// killed at any moment: the row stays the project's (the next start gives back a WAL the killed
// run had set aside), and the next upgrade, also within the same second, completes with every
// row, the WAL's too.
TEST_F(UpdateDatabaseTest, AKilledUpgradeOfAReadOnlyWalProjectKeepsEveryRow) {
    const QString walOriginal = app + QStringLiteral("wal/original.db");
    QDir().mkpath(app + QStringLiteral("wal"));
    // A backup copy of its own is left from BackupNamed on; the WAL is set aside only at the
    // last step before the new database takes the name.
    const QStringList points = {
        QStringLiteral("BackupNamed"),
        QStringLiteral("BeforeSwap"),
        QStringLiteral("WalSetAside"),
        QStringLiteral("Swapped"),
    };
    auto run = [this](const QString& point) {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        testsupport::withoutPermissionOverride(child);
        child.start(QStringLiteral(UPGRADE_KILL_HELPER),
                    {app, templateFolder, project, point, QStringLiteral("--now=250825061248")});
        child.waitForFinished(120000);
        return std::make_pair(child.exitStatus(), QString::fromUtf8(child.readAll()));
    };
    for (const QString& point : points) {
        SCOPED_TRACE(point.toStdString());
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(projectFolder);
        ASSERT_TRUE(QFile::copy(original, project));
        upgradetest::exec(project, QStringLiteral("PRAGMA journal_mode = WAL"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(project.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO Obj_Points (ID, X) VALUES (777, 1.5)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        ASSERT_TRUE(QFile::exists(project + QStringLiteral("-wal")));
        for (const QString& side : {QString(), QStringLiteral("-wal")}) {
            QFile::remove(walOriginal + side);
            QFile::copy(project + side, walOriginal + side);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), 0444), 0);

        const auto [status, killed] = run(point);
        EXPECT_EQ(status, QProcess::CrashExit) << killed.toStdString();
        const bool swapped = point == QLatin1String("Swapped") || point == QLatin1String("Packed");
        // The host asks first, in a process of its own; the row is the project's then.
        const auto [checkStatus, checked] = run(QStringLiteral("check"));
        EXPECT_TRUE(
            checked.endsWith(swapped ? QStringLiteral("result 0\n") : QStringLiteral("result 1\n")))
            << checked.toStdString();
        EXPECT_EQ(value(QStringLiteral("Select X From Obj_Points Where ID = 777")), 1.5);

        const auto [rerunStatus, rerun] = run(QStringLiteral("none"));
        EXPECT_TRUE(rerun.endsWith(QStringLiteral("result 1\n"))) << rerun.toStdString();
        EXPECT_FALSE(rerun.contains(QStringLiteral("message:"))) << rerun.toStdString();
        EXPECT_EQ(versionOf(project), versionOf(templateFile));
        EXPECT_EQ(modeOfFile(project), mode_t(0444));
        EXPECT_TRUE(holdsEveryRow(walOriginal, project, legacy));
        EXPECT_EQ(value(QStringLiteral("Select X From Obj_Points Where ID = 777")), 1.5);
        const QStringList left = filesIn(projectFolder);
        for (const QString& name : left) {
            EXPECT_FALSE(name.contains(QStringLiteral("~upgrade~")) || name.endsWith("-wal") ||
                         name.endsWith("-shm"))
                << left.join(u' ').toStdString();
        }
        EXPECT_FALSE(left.filter(QRegularExpression(QStringLiteral("\\.zip$"))).isEmpty() &&
                     !swapped)
            << left.join(u' ').toStdString();
    }
}

// As an ordinary user in a folder of the user's own: another program has switched the project to
// WAL mode and closed it cleanly (no WAL left), the user has made it read-only. The host asks
// CheckDbVersion in one process and calls UpdateDatabase in another, as it does: the project is
// upgraded and stays read-only, in WAL mode as in the ordinary journal mode.
TEST_F(UpdateDatabaseTest, AReadOnlyProjectCheckedInOneProcessIsUpgradedInAnother) {
    if (!canRunAsOtherUsers()) {
        GTEST_SKIP() << "running as another user needs root, setpriv and a kernel that lets it";
    }
    ASSERT_EQ(::chmod(QFile::encodeName(app).constData(), 0755), 0);
    for (const char* journal : {"WAL", "DELETE"}) {
        SCOPED_TRACE(journal);
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(projectFolder);
        ASSERT_EQ(::chown(QFile::encodeName(projectFolder).constData(), kMemberA, kMemberA), 0);
        ASSERT_TRUE(QFile::copy(original, project));
        upgradetest::exec(project, QStringLiteral("PRAGMA journal_mode = %1").arg(journal));
        ASSERT_EQ(filesIn(projectFolder), QStringList({kProject}));
        ASSERT_EQ(::chown(QFile::encodeName(project).constData(), kMemberA, kMemberA), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), 0444), 0);

        QProcess check;
        startAsMember(check, kMemberA, QStringLiteral(UPGRADE_KILL_HELPER),
                      {app, templateFolder, project, QStringLiteral("check")});
        const QString checked = finished(check);
        EXPECT_TRUE(checked.endsWith(QStringLiteral("\nresult 1\n"))) << checked.toStdString();
        EXPECT_FALSE(checked.contains(QStringLiteral("message:"))) << checked.toStdString();
        QProcess upgrader;
        startAsMember(upgrader, kMemberA, QStringLiteral(UPGRADE_KILL_HELPER),
                      {app, templateFolder, project, QStringLiteral("none"),
                       QStringLiteral("--now=250825061248")});
        const QString out = finished(upgrader);
        EXPECT_TRUE(out.endsWith(QStringLiteral("\nresult 1\n"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();
        EXPECT_EQ(versionOf(project), versionOf(templateFile));
        EXPECT_EQ(modeOfFile(project), mode_t(0444));
        EXPECT_EQ(statOf(project).st_uid, kMemberA);
        EXPECT_TRUE(holdsEveryRow(original, project, legacy));
        EXPECT_EQ(filesIn(projectFolder),
                  QStringList({kProject, kBackup + QStringLiteral(".zip")}));
    }
}

QByteArray accessListOf(const QString& path) {
    QByteArray list(256, '\0');
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), "system.posix_acl_access",
                                 list.data(), list.size());
    return n < 0 ? QByteArray() : list.left(n);
}

// A project shared with one user more through its access list stays shared with that user, and
// its archive is no more readable than the project.
TEST_F(UpdateDatabaseTest, AProjectSharedThroughItsAccessListStaysSharedSo) {
    // owner rw, user 65534 r, group r, mask r, others nothing: the form the kernel stores.
    const auto entry = [](quint16 tag, quint16 perm, quint32 id) {
        QByteArray e(8, '\0');
        qToLittleEndian(tag, e.data());
        qToLittleEndian(perm, e.data() + 2);
        qToLittleEndian(id, e.data() + 4);
        return e;
    };
    QByteArray acl(4, '\0');
    qToLittleEndian(quint32(2), acl.data());
    acl += entry(0x01, 6, 0xFFFFFFFF) + entry(0x02, 4, 65534) + entry(0x04, 4, 0xFFFFFFFF) +
           entry(0x10, 4, 0xFFFFFFFF) + entry(0x20, 0, 0xFFFFFFFF);
    if (::setxattr(QFile::encodeName(project).constData(), "system.posix_acl_access",
                   acl.constData(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no access lists";
    }
    ASSERT_EQ(modeOfFile(project), mode_t(0640));
    ASSERT_TRUE(update()) << fake.texts().join(u'\n').toStdString();
    for (const QString& path : {project, projectFolder + kBackup + QStringLiteral(".zip")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(accessListOf(path), acl);
        EXPECT_EQ(modeOfFile(path), mode_t(0640));
    }
}

}  // namespace
