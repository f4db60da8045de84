// The real file dialogs of the Qt services, offscreen, driven as a person would: where they
// start, and what a save dialog takes as its answer.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/testsupport/tempdir.h"
#include "platform/ui/qt_services.h"
#include "platform/ui/services.h"
#include "platform/ui/testing/dialog_driver.h"

namespace {

using testsupport::TempDir;

class FileDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir(dir.path()).mkpath("проект");
        QDir(dir.path()).mkpath("другая");
        project = dir.file("проект") + u'/';
        other = dir.file("другая") + u'/';
        ui::SetProjectFolder(project, true);
    }
    void TearDown() override { ui::SetProjectFolder(QString(), true); }

    TempDir dir;
    QString project;
    QString other;
    ui::QtServices qt;
    ui::testing::DialogDriver driver;
};

// A save dialog without a filter names a folder or a new catalogue: the name of an existing
// folder is the answer (not a folder to open), and an existing file is returned without Qt's
// own question, so that the caller's message is the only one the user sees.
TEST_F(FileDialogs, ASaveDialogWithoutAFilterTakesTheNameAsTyped) {
    QDir(project).mkdir("есть");
    testsupport::writeAll(project + "файл.txt", "x");
    driver.typed = {"есть", "файл.txt", "новый", other + "в другой"};

    EXPECT_EQ(qt.saveFileName(nullptr, "Создать каталог слоев", QString(), QString()),
              project + "есть");
    EXPECT_EQ(qt.saveFileName(nullptr, "Создать каталог слоев", QString(), QString()),
              project + "файл.txt");
    EXPECT_EQ(qt.saveFileName(nullptr, QString(), "forestUsageReport_1", QString()),
              project + "новый");
    EXPECT_EQ(qt.saveFileName(nullptr, QString(), "forestUsageReport_2", QString()),
              other + "в другой");

    EXPECT_TRUE(driver.boxTexts.isEmpty()) << driver.boxTexts.join('\n').toStdString();
    ASSERT_EQ(driver.dialogs.size(), 4);
    EXPECT_EQ(driver.dialogs[2].name, "forestUsageReport_1");
    EXPECT_TRUE(QFile::exists(project + "файл.txt"));
}

// A save dialog for a kind of file still asks before it replaces one.
TEST_F(FileDialogs, ASaveDialogWithAFilterAsksBeforeReplacingAFile) {
    testsupport::writeAll(project + "отчет.pdf", "x");
    driver.typed = {"отчет.pdf"};

    EXPECT_EQ(qt.saveFileName(nullptr, "Экспорт в PDF", "report.pdf", "Документ PDF (*.pdf)"),
              QString());

    ASSERT_EQ(driver.boxTexts.size(), 1);
    EXPECT_TRUE(driver.boxTexts[0].contains("отчет.pdf")) << driver.boxTexts[0].toStdString();
}

// The first dialog of a kind starts in the project folder, never in the process's working
// folder; later ones where the user last chose a file of that kind; other kinds keep theirs,
// and a cancelled dialog changes nothing.
TEST_F(FileDialogs, DialogsStartInTheProjectFolderThenWhereTheLastChoiceOfTheirKindWas) {
    ASSERT_NE(QDir::currentPath() + u'/', project);
    const QString pdf = "Документ PDF (*.pdf)";
    const QString sig = "Файл подписи (*.sig)";
    testsupport::writeAll(other + "подпись.sig", "s");
    driver.typed = {other + "x.pdf", QString(), "y.pdf", "отчет", other + "подпись.sig", QString()};

    EXPECT_EQ(qt.saveFileName(nullptr, "Экспорт в PDF", "report.pdf", pdf), other + "x.pdf");
    EXPECT_EQ(qt.saveFileName(nullptr, "Экспорт в PDF", "report.pdf", pdf), QString());
    EXPECT_EQ(qt.saveFileName(nullptr, "Экспорт в PDF", "report.pdf", pdf), other + "y.pdf");
    EXPECT_EQ(qt.saveFileName(nullptr, QString(), "forestDeclaration_1", QString()),
              project + "отчет");
    EXPECT_EQ(qt.openFileName(nullptr, "Открыть образ документа", QString(), sig),
              other + "подпись.sig");
    EXPECT_EQ(qt.openFileName(nullptr, "Открыть образ документа", QString(), sig), QString());

    ASSERT_EQ(driver.dialogs.size(), 6);
    const QStringList started = {project, other, other, project, project, other};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(driver.dialogs[i].folder, started[i]) << i;
    }
    EXPECT_EQ(driver.dialogs[0].name, "report.pdf");
}

TEST(DialogStartFolder, WithoutAProjectTheHomeFolderAndAVanishedFolderIsPassedOver) {
    ui::SetProjectFolder(QString(), true);
    EXPECT_EQ(ui::DialogStartFolder("k"), QDir::homePath() + u'/');
    {
        TempDir dir;
        ui::SetProjectFolder(dir.path());
        EXPECT_EQ(ui::DialogStartFolder("k"), dir.path());
        ui::RememberDialogChoice("k", dir.file("gone/file.txt"));
        EXPECT_EQ(ui::DialogStartFolder("k"), dir.path());  // "gone" does not exist
        ui::RememberDialogChoice("k", dir.file("file.txt"));
        EXPECT_EQ(ui::DialogStartFolder("k"), dir.path());
        EXPECT_EQ(ui::StartPath("k", "name"), dir.path() + "name");
        EXPECT_EQ(ui::StartPath("k", "/abs/name"), "/abs/name");
    }
    ui::SetProjectFolder(QString(), true);
}

}  // namespace
