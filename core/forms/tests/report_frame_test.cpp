#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "core/forms/report_frame.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/xml/document.h"

namespace {

using testsupport::readAll;
using testsupport::TempDir;
using testsupport::writeAll;

// A report dialog without a database: its "module" is the settings record it holds.
class TestForm : public TReportForm {
  public:
    TestForm() : TReportForm(&TSettings::UsageReport) {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(QStringLiteral("Отчет"), this);
        label->setObjectName(QStringLiteral("label"));
        label->setFixedSize(100, 20);
        layout->addWidget(label);
    }
    void CreateModule(std::uintptr_t, const QString& app, const QString& db) override {
        appFolder = app;
        databaseFile = db;
    }
    TSettings& ModuleSettings() override { return settings; }
    void SetWinScale(double f) override { cWinScale = f; }

    TSettings settings;
    double cWinScale = 0;
    QString appFolder, databaseFile;
    QLabel* label;
};

struct Seen {
    QSize size;
    QPoint center;
    QSize labelSize;
    int labelFontPixels = 0;
    double cWinScale = 0;
    QString databaseFile;
};

Seen open(const TempDir& dir, const std::function<void(TestForm*)>& drive = nullptr) {
    Seen seen;
    RunReportFrame(
        0, dir.path(), dir.path() + "проект/", "UsageReportDialog",
        [] { return std::make_unique<TestForm>(); },
        [&](TReportForm* f) {
            auto* form = static_cast<TestForm*>(f);
            seen.size = form->size();
            seen.center = form->geometry().center();
            seen.labelSize = form->label->size();
            seen.labelFontPixels = QFontInfo(form->label->font()).pixelSize();
            seen.cWinScale = form->cWinScale;
            seen.databaseFile = form->databaseFile;
            if (drive) {
                drive(form);
            }
        });
    return seen;
}

void writeConfig(const TempDir& dir, int scale, const QString& usageRect) {
    writeAll(
        dir.file("forestry.cfg"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><forestDeclaration><settings>"
                       "<dictionary_file/><rumb_format>0</rumb_format><win_scale>%1</win_scale>"
                       "</settings><forms><fmUsageReport %2/></forms></forestDeclaration>")
            .arg(scale)
            .arg(usageRect)
            .toUtf8());
}

TEST(ReportFrame, SizeFromTheSavedRectangleCentred) {
    struct Case {
        QString rect;
        QSize expected;
    };
    const Case cases[] = {
        {"left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\"", {1000, 800}},
        {"left=\"0\" top=\"0\" right=\"0\" bottom=\"0\"", {800, 600}},
        {"left=\"100\" top=\"100\" right=\"800\" bottom=\"1000\"", {800, 900}},
        {"left=\"0\" top=\"0\" right=\"1200\" bottom=\"500\"", {1200, 600}},
    };
    const QPoint screenCenter = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (const Case& c : cases) {
        TempDir dir;
        writeConfig(dir, 100, c.rect);
        const Seen seen = open(dir);
        EXPECT_EQ(seen.size, c.expected) << c.rect.toStdString();
        EXPECT_LE((seen.center - screenCenter).manhattanLength(), 2);
        EXPECT_EQ(seen.databaseFile, dir.path() + "проект/forestry.db");
    }
}

TEST(ReportFrame, ScaleAppliesToControlsNotToTheSavedSize) {
    TempDir dir;
    writeConfig(dir, 100, "left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\"");
    const Seen plain = open(dir);
    writeConfig(dir, 150, "left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\"");
    const Seen scaled = open(dir);
    EXPECT_EQ(scaled.size, QSize(1000, 800));
    EXPECT_EQ(scaled.labelSize, QSize(150, 30));
    EXPECT_DOUBLE_EQ(scaled.cWinScale, 1.5);
    EXPECT_DOUBLE_EQ(plain.cWinScale, 1.0);
    EXPECT_NEAR(scaled.labelFontPixels, plain.labelFontPixels * 1.5, 1.0);
}

TEST(ReportFrame, ClosingStoresTheRectangleAndTheNextOpeningIsCentredAgain) {
    TempDir dir;
    writeConfig(dir, 100, "left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\"");
    open(dir, [](TestForm* form) {
        form->move(30, 40);
        form->resize(900, 700);
        form->done(QDialog::Accepted);
    });
    const xml::Document doc = xml::Document::load(dir.file("forestry.cfg"));
    const xml::Element e = doc.select("forestDeclaration/forms/fmUsageReport");
    const QRect frame(30, 40, 900, 700);
    EXPECT_EQ(e.attribute("left").toInt(), 30);
    EXPECT_EQ(e.attribute("top").toInt(), 40);
    EXPECT_EQ(e.attribute("right").toInt(), 930);
    EXPECT_EQ(e.attribute("bottom").toInt(), 740);
    const Seen again = open(dir);
    EXPECT_EQ(again.size, QSize(900, 700));
    const QPoint screenCenter = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((again.center - screenCenter).manhattanLength(), 2);
}

TEST(ReportFrame, UnreadableRectangleLeavesTheFileAsItWas) {
    TempDir dir;
    ui::testing::FakeServices fake;
    writeConfig(dir, 100, "left=\"x\" top=\"0\" right=\"1000\" bottom=\"800\"");
    writeAll(dir.file("log_forestry.txt"), "");
    const QByteArray before = readAll(dir.file("forestry.cfg"));
    bool shown = false;
    RunReportFrame(
        0, dir.path(), dir.path(), "UsageReportDialog", [] { return std::make_unique<TestForm>(); },
        [&](TReportForm*) { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_EQ(readAll(dir.file("forestry.cfg")), before);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_TRUE(readAll(dir.file("log_forestry.txt")).contains("UsageReportDialog: "));
}

TEST(ReportFrame, AFullDiskAtClosingKeepsTheSettingsFileAndSaysSo) {
    TempDir dir;
    ui::testing::FakeServices fake;
    writeConfig(dir, 100, "left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\"");
    const QByteArray before = readAll(dir.file("forestry.cfg"));
    testsupport::FaultyFileLayer full;
    full.spaceLeft = 0;
    open(dir, [](TestForm* form) {
        form->resize(900, 700);
        form->done(QDialog::Accepted);
    });
    EXPECT_EQ(readAll(dir.file("forestry.cfg")), before);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_TRUE(fake.messages[0].text.startsWith(
        QStringLiteral("Недостаточно места на диске: файл \"%1\"").arg(dir.file("forestry.cfg"))))
        << fake.messages[0].text.toStdString();
}

TEST(ReportFrame, MissingSettingsFileOpens800By600AndWritesNothing) {
    TempDir dir;
    const Seen seen = open(dir, [](TestForm* form) { form->done(QDialog::Rejected); });
    EXPECT_EQ(seen.size, QSize(800, 600));
    EXPECT_FALSE(QFile::exists(dir.file("forestry.cfg")));
}

}  // namespace
