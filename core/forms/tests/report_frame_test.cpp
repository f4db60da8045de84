/*
 * Tests RunReportFrame, which opens a report dialog at the size kept for it in forestry.cfg,
 * centres it on the available screen, applies win_scale to the controls, and on closing stores its
 * rectangle only if it was moved. Unreadable or missing settings and a full disk leave the file as
 * it was. TestForm stands in for a report form and records what the frame passes to CreateModule
 * and SetWinScale. open() snapshots the form inside the frame's callback. The screen-fit and
 * two-window tests rerun this test program as a child on an offscreen screen through runChild.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include "core/forms/about.h"
#include "core/forms/report_frame.h"
#include "core/forms/settings_dialog.h"
#include "core/txml.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/testing/layout_check.h"
#include "platform/xml/document.h"

namespace {

using testsupport::readAll;
using testsupport::TempDir;
using testsupport::writeAll;

// A report dialog without a database: its "module" is the settings record it holds.
class TestForm : public TReportForm {
  public:
    // rect points at the TSettings member that holds this dialog's kept rectangle; the
    // second-window test passes &TSettings::Declaration instead of the default.
    explicit TestForm(TRect TSettings::*rect = &TSettings::UsageReport) : TReportForm(rect) {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(QStringLiteral("Отчет"), this);
        label->setObjectName(QStringLiteral("label"));
        // The fixed size makes scaling exact to check: at win_scale 150 the label is expected to
        // become 150x30.
        label->setFixedSize(100, 20);
        layout->addWidget(label);
    }
    // Records the folders instead of opening a database; the tests expect databaseFile to be the
    // database folder plus forestry.db.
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

// Values are copied out inside the callback, while the dialog is open, so they can be checked
// after RunReportFrame returns.
struct Seen {
    QSize size;
    QPoint center;
    QSize labelSize;
    int labelFontPixels = 0;
    double cWinScale = 0;
    QString databaseFile;
};

// dir serves as the application folder holding forestry.cfg, and dir plus "проект/" as the
// database folder. When drive is given, it acts on the open form, for example moving or closing
// it.
Seen open(const TempDir& dir, const std::function<void(TestForm*)>& drive = nullptr) {
    Seen seen;
    RunReportFrame(
        0, dir.path(), dir.path() + "проект/", "UsageReportDialog",
        [] { return std::make_unique<TestForm>(); },
        [&](TReportForm* f) {
            // The factory passed above always makes a TestForm, so the downcast holds.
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

// The rectangle attributes go in as raw text, so tests can feed malformed ones; scale is a
// percentage.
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
    // 1000x800 is kept as is, and an all-zero rectangle gives 800x600. 100..800 by 100..1000 is
    // 700x900, but 800x900 is expected, so the width is raised to 800. 1200x500 likewise becomes
    // 1200x600.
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
        // The kept left and top are not used; the window is centred, with 2 pixels allowed for
        // rounding.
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
    // win_scale 150 gives a factor of 1.5 for the controls, both label size and font, while the
    // window keeps its kept 1000x800.
    EXPECT_EQ(scaled.labelSize, QSize(150, 30));
    EXPECT_DOUBLE_EQ(scaled.cWinScale, 1.5);
    EXPECT_DOUBLE_EQ(plain.cWinScale, 1.0);
    EXPECT_NEAR(scaled.labelFontPixels, plain.labelFontPixels * 1.5, 1.0);
}

TEST(ReportFrame, ClosingStoresTheRectangleAndTheNextOpeningIsCentredAgain) {
    TempDir dir;
    writeConfig(dir, 100, "left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\"");
    // Accepted after a move to 30,40 and a size of 900x700, so right is expected to be 30+900=930
    // and bottom 40+700=740.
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
    // The stored size comes back, but not the stored position: the dialog is centred again.
    const Seen again = open(dir);
    EXPECT_EQ(again.size, QSize(900, 700));
    const QPoint screenCenter = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((again.center - screenCenter).manhattanLength(), 2);
}

// A rectangle that cannot be read costs that window only: it opens at the default size,
// without a box, one log line names the element, and the file is left for the start-up check.
TEST(ReportFrame, AnUnreadableRectangleOpensTheDialogAtTheDefaultSize) {
    // The cases are a non-numeric left, width and height in place of right and bottom, and an
    // empty left. All three expect 1000x800 whatever numbers they hold.
    for (const QString& rect : {QString("left=\"x\" top=\"0\" right=\"1000\" bottom=\"800\""),
                                QString("left=\"0\" top=\"0\" width=\"1000\" height=\"800\""),
                                QString("left=\"\" top=\"0\" right=\"900\" bottom=\"700\"")}) {
        SCOPED_TRACE(rect.toStdString());
        TempDir dir;
        ui::testing::FakeServices fake;
        writeConfig(dir, 100, rect);
        // The log starts empty so that exactly one new line can be counted.
        writeAll(dir.file("log_forestry.txt"), "");
        const QByteArray before = readAll(dir.file("forestry.cfg"));
        const Seen seen = open(dir, [](TestForm* form) { form->done(QDialog::Rejected); });
        EXPECT_EQ(seen.size, QSize(1000, 800));
        // Nothing is rewritten: the rejected dialog was not moved, and the bad element is left as
        // found.
        EXPECT_EQ(readAll(dir.file("forestry.cfg")), before);
        EXPECT_TRUE(fake.messages.isEmpty());
        const QByteArray log = readAll(dir.file("log_forestry.txt"));
        EXPECT_EQ(log.count('\n'), 1);
        EXPECT_TRUE(log.contains("forestDeclaration/forms/fmUsageReport")) << log.constData();
    }
}

TEST(ReportFrame, AFullDiskAtClosingKeepsTheSettingsFileAndSaysSo) {
    TempDir dir;
    ui::testing::FakeServices fake;
    writeConfig(dir, 100, "left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\"");
    const QByteArray before = readAll(dir.file("forestry.cfg"));
    // With no space left, the accepted close is expected to leave forestry.cfg byte for byte as it
    // was and to show one error naming the file.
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

// Without a settings file the dialog opens at 800x600, and a rejected close does not create the
// file.
TEST(ReportFrame, MissingSettingsFileOpens800By600AndWritesNothing) {
    TempDir dir;
    const Seen seen = open(dir, [](TestForm* form) { form->done(QDialog::Rejected); });
    EXPECT_EQ(seen.size, QSize(800, 600));
    EXPECT_FALSE(QFile::exists(dir.file("forestry.cfg")));
}

// --- The screen a window opens on --------------------------------------------------------------

// Runs this test program again on an offscreen screen of the given size, with only the tests
// named; they see FORESTRY_TEST_APP_DIR (the application folder) and FORESTRY_TEST_SCREEN.
std::string text(const QRect& r) {
    // Formats a rectangle as "x,y WxH" for failure messages.
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

int runChild(const QString& filter, const QString& appDir, const QSize& screen) {
    TempDir configDir;
    const QString config = configDir.file("screen.json");
    // One screen at the origin, 96 dpi, device pixel ratio 1, so logical and physical pixels
    // agree.
    writeAll(config, QStringLiteral("{\"screens\": [{\"name\": \"s\", \"x\": 0, \"y\": 0, "
                                    "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                    "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                         .arg(screen.width())
                         .arg(screen.height())
                         .toUtf8());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform with this config file gives the child a primary screen of exactly the
    // requested size.
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    env.insert("FORESTRY_TEST_APP_DIR", appDir);
    env.insert("FORESTRY_TEST_SCREEN",
               QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The DISABLED_ tests run only here, because the flag enables them and the filter selects
    // them.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=" + filter, "--gtest_also_run_disabled_tests"});
    // A child that hangs past two minutes is killed; both that and a crash report -1, which fails
    // the caller's check for 0.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// Empty in an ordinary run; the child tests use this to tell they were not started by runChild.
QString childAppDir() {
    return qEnvironmentVariable("FORESTRY_TEST_APP_DIR");
}

// In the child: every report dialog, whatever size was kept for it, and the about box at
// 200 % open inside the available area of the screen; the kept sizes stay as they were.
TEST(ReportFrameOnScreen, DISABLED_WindowsOpenInsideTheScreen) {
    if (childAppDir().isEmpty()) {
        GTEST_SKIP() << "run by ReportFrame.WindowsFitTheScreenTheyOpenOn";
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Confirms the child really got the configured screen before any fit is judged.
    ASSERT_EQ(QStringLiteral("%1x%2").arg(area.width()).arg(area.height()),
              qEnvironmentVariable("FORESTRY_TEST_SCREEN"));
    const QString screen = qEnvironmentVariable("FORESTRY_TEST_SCREEN");
    int shot = 0;
    // The second rectangle is larger than the 1366x768 screen, so the dialog must be fitted to
    // open inside it.
    for (const QString& rect : {QString("left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\""),
                                QString("left=\"0\" top=\"0\" right=\"1900\" bottom=\"1150\"")}) {
        SCOPED_TRACE(rect.toStdString());
        ++shot;
        TempDir dir;
        writeAll(dir.file("forestry.cfg"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><forestDeclaration>"
                                "<settings><dictionary_file/><rumb_format>0</rumb_format>"
                                "<win_scale>100</win_scale></settings><forms><fmUsageReport %1/>"
                                "</forms></forestDeclaration>")
                     .arg(rect)
                     .toUtf8());
        const QByteArray before = readAll(dir.file("forestry.cfg"));
        QRect seen;
        RunReportFrame(
            0, dir.path(), dir.path(), "UsageReportDialog",
            [] { return std::make_unique<TestForm>(); },
            [&](TReportForm* form) {
                form->show();
                // The short wait lets the window be laid out and placed before frameGeometry is
                // read.
                QTest::qWait(20);
                seen = form->frameGeometry();
                ui::testing::saveScreenshot(
                    form, QStringLiteral("report_frame_%1_%2").arg(screen).arg(shot));
                form->done(QDialog::Rejected);
            });
        EXPECT_TRUE(area.contains(seen)) << text(seen) << " in " << text(area);
        // Fitted, not moved by the person: the kept size is left for a larger screen.
        EXPECT_EQ(readAll(dir.file("forestry.cfg")), before);
    }
    TempDir dir;
    EnsureConfig(dir.file("forestry.cfg"));
    // The about box is checked at 100 % and 200 % scale, the latter making its controls twice as
    // large.
    for (int scale : {100, 200}) {
        SetXmlValue(nullptr, dir.file("forestry.cfg"), "forestDeclaration/settings/win_scale",
                    scale);
        TfmAbout about(dir.path());
        about.show();
        QTest::qWait(20);
        EXPECT_TRUE(area.contains(about.frameGeometry()))
            << text(about.frameGeometry()) << " in " << text(area);
        ui::testing::saveScreenshot(&about, QStringLiteral("about_%1_%2").arg(screen).arg(scale));
    }
    // The settings dialog must fit as well; it is rejected so nothing is stored.
    TfmSettings settings;
    settings.AppPath = dir.path();
    settings.SettingsFile = dir.file("forestry.cfg");
    settings.show();
    QTest::qWait(20);
    EXPECT_TRUE(area.contains(settings.frameGeometry()))
        << text(settings.frameGeometry()) << " in " << text(area);
    settings.reject();
}

TEST(ReportFrame, WindowsFitTheScreenTheyOpenOn) {
    // A fresh application folder for each screen size, so no kept rectangle carries over between
    // them.
    for (const QSize screen : {QSize(1366, 768), QSize(1920, 1200)}) {
        TempDir dir;
        EXPECT_EQ(runChild("ReportFrameOnScreen.*", dir.path(), screen), 0) << screen.width();
    }
}

// In the child, a second host window while the parent's dialog is open: the settings dialog
// sets the scale to 110, and a declaration dialog is moved and closed.
TEST(ReportFrameSecondWindow, DISABLED_SetsTheScaleAndMovesAnotherDialog) {
    if (childAppDir().isEmpty()) {
        GTEST_SKIP() << "run by ReportFrame.ClosingStoresOnlyWhatTheDialogChanged";
    }
    const QString app = childAppDir();
    TfmSettings settings;
    settings.AppPath = app;
    settings.SettingsFile = app + "forestry.cfg";
    settings.show();
    // The parent test expects win_scale 110 in the file afterwards, although this dialog is
    // rejected.
    settings.findChild<QSlider*>("tbWinScale")->setValue(110);
    settings.reject();
    RunReportFrame(
        0, app, app, "DeclarationDialog",
        [] { return std::make_unique<TestForm>(&TSettings::Declaration); },
        [](TReportForm* form) {
            // Moved to 11,12 with a width of 1100, so right is expected to be 11+1100=1111.
            form->move(11, 12);
            form->resize(1100, 700);
            form->done(QDialog::Accepted);
        });
}

// Two host windows: what one stores while the other's dialog is open is not reverted when that
// dialog closes; the dialog stores only its own rectangle, and only when it was moved.
TEST(ReportFrame, ClosingStoresOnlyWhatTheDialogChanged) {
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "moved" : "not moved");
        TempDir dir;
        EnsureConfig(dir.file("forestry.cfg"));
        open(dir, [&](TestForm* form) {
            // The child runs inside drive, while this process's usage dialog is still open over
            // the same forestry.cfg.
            EXPECT_EQ(runChild("ReportFrameSecondWindow.*", dir.path(), QSize(1920, 1200)), 0);
            if (moved) {
                form->move(30, 40);
            }
            form->done(QDialog::Accepted);
        });
        const xml::Document doc = xml::Document::load(dir.file("forestry.cfg"));
        // The child's win_scale and declaration rectangle must survive the parent's closing write.
        EXPECT_EQ(doc.select("forestDeclaration/settings/win_scale").text(), "110");
        const xml::Element declaration = doc.select("forestDeclaration/forms/fmDeclartation");
        EXPECT_EQ(declaration.attribute("left"), "11");
        EXPECT_EQ(declaration.attribute("right"), "1111");
        const xml::Element usage = doc.select("forestDeclaration/forms/fmUsageReport");
        // When moved to x=30 the kept width of 1000 gives right=1030. When not moved, the
        // rectangle stays at 0..1000.
        EXPECT_EQ(usage.attribute("left"), moved ? "30" : "0");
        EXPECT_EQ(usage.attribute("right"), moved ? "1030" : "1000");
    }
}

}  // namespace
