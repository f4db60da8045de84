#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "core/forms/about.h"
#include "core/forms/product.h"
#include "core/forms/settings_dialog.h"
#include "core/forms/startup.h"
#include "core/log.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/services.h"
#include "platform/ui/testing/dialog_driver.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/track_bar.h"
#include "platform/xml/document.h"

namespace {

using testsupport::readAll;
using testsupport::TempDir;
using testsupport::writeAll;

void writeConfig(const TempDir& dir, const QString& rumb, const QString& scale) {
    EnsureConfig(dir.file("forestry.cfg"));
    xml::Document doc = xml::Document::load(dir.file("forestry.cfg"));
    doc.select("forestDeclaration/settings/rumb_format").setText(rumb);
    doc.select("forestDeclaration/settings/win_scale").setText(scale);
    doc.save(dir.file("forestry.cfg"));
}

QString stored(const TempDir& dir, const char* name) {
    return xml::Document::load(dir.file("forestry.cfg"))
        .select(QStringLiteral("forestDeclaration/settings/") + name)
        .text();
}

TEST(SettingsDialog, ShowsClampedValuesAndStoresWhatItShows) {
    struct Case {
        QString rumb, scale;
        int shownIndex, shownScale;
        QString storedRumb, storedScale;
    };
    const Case cases[] = {
        {"1", "50", 1, 50, "1", "50"},
        // An unknown format reads as the default; unchanged, the file keeps its text.
        {"5", "30", 0, 50, "5", "50"},
        {"2", "250", 2, 200, "2", "200"},
        // Zero or less is applied as 100 % by every dialog: shown so, and kept when untouched.
        {"1", "0", 1, 100, "1", "0"},
        {"1", "-20", 1, 100, "1", "-20"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeConfig(dir, c.rumb, c.scale);
        TfmSettings form;
        form.AppPath = dir.path();
        form.SettingsFile = dir.file("forestry.cfg");
        form.show();
        auto* slider = form.findChild<QSlider*>("tbWinScale");
        auto* combo = form.findChild<QComboBox*>("cbRumbFormat");
        auto* label = form.findChild<QLabel*>("llWinScaliValue");
        EXPECT_EQ(combo->currentIndex(), c.shownIndex);
        EXPECT_EQ(slider->value(), c.shownScale);
        EXPECT_EQ(label->text(), QString::number(c.shownScale) + "%");
        form.reject();  // Esc and the close box end the same way: every close saves
        EXPECT_EQ(stored(dir, "rumb_format"), c.storedRumb);
        EXPECT_EQ(stored(dir, "win_scale"), c.storedScale);
        // Not changed here: left as the file had it (empty reads as the default path).
        EXPECT_EQ(stored(dir, "dictionary_file"), "");
    }
}

// The window-scale track bar: ticks every 10 above, a selection mark at 100, a thumb 13 pixels
// long, and while the thumb is dragged its position in a tooltip above it.
TEST(SettingsDialog, TrackBarShowsTicksSelectionThumbAndPositionTip) {
    TempDir dir;
    writeConfig(dir, "0", "100");
    TfmSettings form;
    form.AppPath = dir.path();
    form.SettingsFile = dir.file("forestry.cfg");
    form.show();
    auto* bar = form.findChild<ui::TrackBar*>("tbWinScale");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->tickPosition(), QSlider::TicksAbove);
    EXPECT_EQ(bar->tickInterval(), 10);
    EXPECT_EQ(bar->selectionStart(), 100);
    EXPECT_EQ(bar->selectionEnd(), 100);
    // The length the style lays the thumb out with (its frame may add a pixel on each side).
    EXPECT_EQ(bar->thumbLength(), 13);
    EXPECT_EQ(bar->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, bar), 13);
    EXPECT_LE(std::abs(bar->thumbRect().width() - 13), 2);
    EXPECT_EQ(bar->pageStep(), 200);
    EXPECT_TRUE(bar->positionToolTip());

    bar->setSliderDown(true);
    bar->setSliderPosition(130);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "130");
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "qtooltip_label" && w->isVisible()) {
            tip = w;
        }
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_LE(tip->geometry().bottom(), bar->mapToGlobal(bar->thumbRect().topLeft()).y());
    bar->setSliderDown(false);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(form.findChild<QLabel*>("llWinScaliValue")->text(), "130%");
    form.reject();
}

TEST(SettingsDialog, ArrowKeysStepByTen) {
    TempDir dir;
    writeConfig(dir, "0", "100");
    TfmSettings form;
    form.AppPath = dir.path();
    form.SettingsFile = dir.file("forestry.cfg");
    form.show();
    auto* slider = form.findChild<QSlider*>("tbWinScale");
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 110);
    EXPECT_EQ(form.findChild<QLabel*>("llWinScaliValue")->text(), "110%");
    form.accept();
    EXPECT_EQ(stored(dir, "win_scale"), "110");
}

// A window element that cannot be read costs that window's rectangle only: the dialog opens
// without a word and stores what is chosen in it, and the element is left for the start-up
// check to repair.
TEST(SettingsDialog, AnUnreadableWindowElementDoesNotStopTheDialog) {
    TempDir dir;
    ui::testing::FakeServices fake;
    EnsureConfig(dir.file("forestry.cfg"));
    QByteArray text = readAll(dir.file("forestry.cfg"));
    text.replace("<fmProtection left=\"0\"", "<fmProtection left=\"?\"");
    writeAll(dir.file("forestry.cfg"), text);
    TfmSettings form;
    form.AppPath = dir.path();
    form.SettingsFile = dir.file("forestry.cfg");
    form.show();
    form.reject();
    EXPECT_EQ(readAll(dir.file("forestry.cfg")), text);  // nothing changed, nothing written
    EXPECT_TRUE(fake.messages.isEmpty());
    TfmSettings again;
    again.AppPath = dir.path();
    again.SettingsFile = dir.file("forestry.cfg");
    again.show();
    again.findChild<QSlider*>("tbWinScale")->setValue(120);
    again.reject();
    EXPECT_EQ(stored(dir, "win_scale"), "120");
    EXPECT_TRUE(fake.messages.isEmpty());
}

// On a fresh application folder (or over a damaged file) the choice is kept: the file is made;
// where it cannot be written the person is told.
TEST(SettingsDialog, AMissingOrDamagedFileIsMadeForTheChoice) {
    for (const QByteArray& content : {QByteArray(), QByteArray("<forestDeclaration><settings>")}) {
        TempDir dir;
        ui::testing::FakeServices fake;
        if (!content.isEmpty()) {
            writeAll(dir.file("forestry.cfg"), content);
        }
        TfmSettings form;
        form.AppPath = dir.path();
        form.SettingsFile = dir.file("forestry.cfg");
        form.show();
        form.findChild<QSlider*>("tbWinScale")->setValue(110);
        form.findChild<QComboBox*>("cbRumbFormat")->setCurrentIndex(2);
        form.reject();
        EXPECT_EQ(stored(dir, "win_scale"), "110") << content.constData();
        EXPECT_EQ(stored(dir, "rumb_format"), "2") << content.constData();
        EXPECT_TRUE(fake.messages.isEmpty());
    }
    TempDir dir;
    ui::testing::FakeServices fake;
    TfmSettings form;
    form.AppPath = dir.file("removed/");
    form.SettingsFile = form.AppPath + "forestry.cfg";
    form.show();
    form.findChild<QSlider*>("tbWinScale")->setValue(110);
    form.reject();
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_TRUE(fake.messages[0].text.contains(form.SettingsFile))
        << fake.messages[0].text.toStdString();
}

// Versions compare part by part as numbers: 1.9 is older than 1.30, 1.100 newer. Text after
// a part's number is a pre-release tag, below its release; what is no version is below all.
TEST(About, VersionsCompareAsNumbers) {
    const std::tuple<const char*, const char*, int> cases[] = {
        {"1.30", "1.30", 0},
        {"1.9", "1.30", -1},
        {"1.4", "1.30", -1},
        {"1.100", "1.30", 1},
        {"1.31", "1.30", 1},
        {"2.0", "1.30", 1},
        {"1.30.0", "1.30", 0},
        {"1.30.2", "1.30", 1},
        {"0.99", "1.30", -1},
        {"1.030", "1.30", 0},
        {"1.9-beta", "1.30", -1},
        {"1.30-rc1", "1.30", -1},
        {"1.30 beta", "1.30", -1},
        {"1.31-beta", "1.30", 1},
        {"2.0-beta", "1.30", 1},
        {"2.0-beta", "2.0", -1},
        {"2.0-alpha", "2.0-beta", -1},
        {"2.0-rc2", "2.0-rc10", -1},
        {"1.31 (сборка 5)", "1.31", 0},
        {"123456789012345678901234567890.1", "1.30", 1},
        {"<!DOCTYPE html>", "1.30", -1},
        {"", "1.30", -1},
        {"v1.31", "1.30", -1},
    };
    for (const auto& [a, b, expected] : cases) {
        EXPECT_EQ(CompareVersions(a, b), expected) << a << " vs " << b;
        EXPECT_EQ(CompareVersions(b, a), -expected) << b << " vs " << a;
    }
}

// The about box names a published version only when it is newer than this one.
TEST(About, TheVersionLineNamesOnlyANewerVersion) {
    struct Case {
        const char* published;
        bool named;
    };
    for (const Case& c :
         {Case{"1.31", true}, Case{"2.0-beta", true}, Case{"1.30", false}, Case{"1.9-beta", false},
          Case{"1.30-rc1", false}, Case{"<!DOCTYPE html>\n<html>", false}}) {
        TempDir dir;
        writeAll(dir.file("published_version.txt"), c.published);
        TfmAbout about(dir.path());
        about.show();
        const QString expected =
            c.named ? QStringLiteral("Версия: 1.30  (доступна более новая версия: %1)")
                          .arg(QString::fromUtf8(c.published))
                    : QStringLiteral("Версия: 1.30");
        EXPECT_EQ(about.VersionText(), expected) << c.published;
    }
}

TEST(About, NoticeTextAndChangeList) {
    ui::testing::FakeServices fake;
    TfmAboutUpdate notice("1.31");
    const QStringList lines = notice.NoticeText().split("\r\n");
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "На сайте доступна новая версия программы 1.31.");
    EXPECT_EQ(lines[1], "");
    EXPECT_TRUE(lines[4].startsWith("  - Зайдите на сайтт \"http"));
    EXPECT_TRUE(lines[4].endsWith("\" в раздел \"Скачать\""));
    notice.OpenChangeList();
    ASSERT_EQ(fake.opened.size(), 1);
    EXPECT_TRUE(fake.opened[0].endsWith("/files/ovk_forestry.txt"));
}

TEST(Startup, LogsTheChecksAndShowsTheNoticeForANewerVersion) {
    struct Case {
        const char* published;
        bool notice;
    };
    for (const Case& c :
         {Case{"1.31", true}, Case{"1.30", false}, Case{"", false}, Case{"1.9", false},
          Case{"1.100", true}, Case{"1.9-beta", false}, Case{"1.30-rc1", false},
          Case{"<!DOCTYPE html>", false}, Case{"2.0-beta", true}}) {
        TempDir dir;
        writeAll(dir.file("published_version.txt"), c.published);
        CreateLog(dir.path(), 16, "Начало");
        bool noticeSeen = false;
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                noticeSeen = w->objectName() == "TfmAboutUpdate";
                w->close();
            }
        });
        StartupCheck(16, dir.path(), dir.file("forestry.cfg"));
        EXPECT_EQ(noticeSeen, c.notice) << c.published;
        const QList<QByteArray> lines = readAll(dir.file("log_forestry.txt")).split('\n');
        ASSERT_EQ(lines.size(), 4);
        EXPECT_TRUE(lines[1].endsWith(
            ("] Проверка файла конфигурации - " + dir.file("forestry.cfg")).toUtf8() + "\r"));
        // What is no version is logged as none.
        const QByteArray logged = IsVersionText(c.published) ? c.published : "";
        EXPECT_TRUE(lines[2].endsWith(QByteArray("] Проверка версии программы - ") + logged + "\r"))
            << lines[2].constData();
        EXPECT_TRUE(QFile::exists(dir.file("forestry.cfg")));
    }
}

QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes;
    for (const QChar c : QChar(0xfeff) + text) {
        const char hi = static_cast<char>(c.unicode() >> 8);
        const char lo = static_cast<char>(c.unicode() & 0xff);
        bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return bytes;
}

// The largest resident size of the process so far, in kilobytes.
long peakKb() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Only the start of the published version file is read: a damaged or overwritten file of any
// size costs the start-up, the about box and the log no more than a version does, and what is no
// version there is none. A file saved as UTF-16 with its byte order mark is read as its text.
TEST(Startup, APublishedVersionFileFarBeyondAVersionCostsNothing) {
    const QByteArray huge(2 * 1024 * 1024, 'x');
    const QByteArray spaces(2 * 1024 * 1024, ' ');
    QByteArray binary(2 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < binary.size(); ++i) {
        binary[i] = static_cast<char>((i * 7919) % 251);
    }
    const QString longest = "1.31-" + QString(59, u'a');  // 64 characters
    struct Case {
        const char* name;
        QByteArray content;
        QString version;  // what counts as published ("" for none)
    };
    const Case cases[] = {
        {"a version and a line of 2 MB after it", "1.31" + huge, ""},
        {"a version padded by 2 MB of blanks", "1.31" + spaces + "\n", ""},
        {"2 MB of binary bytes", binary, ""},
        {"a version after binary bytes", "1.31\x01\x02\xff\n", ""},
        {"a version, then a line of 2 MB", "1.31\r\n" + huge, "1.31"},
        {"the longest version", longest.toUtf8() + "\n" + huge, longest},
        {"one character more", longest.toUtf8() + "b\n", ""},
        {"UTF-16 little endian", utf16("1.31\r\n", false), "1.31"},
        {"UTF-16 big endian", utf16("2.0-beta", true), "2.0-beta"},
        {"UTF-16 with a line of 2 MB", utf16("1.31", false) + huge, ""},
        {"UTF-8 with its mark", QByteArray("\xef\xbb\xbf") + "1.31\n", "1.31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeAll(dir.file("published_version.txt"), c.content);
        CreateLog(dir.path(), 16, "Начало");
        const long peakBefore = peakKb();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(PublishedVersion(dir.path()), c.version);
        QString noticeText;
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                if (auto* notice = qobject_cast<TfmAboutUpdate*>(w)) {
                    noticeText = notice->NoticeText();
                }
                w->close();
            }
        });
        StartupCheck(16, dir.path(), dir.file("forestry.cfg"));
        TfmAbout about(dir.path());
        about.show();
        QApplication::processEvents();
        const qint64 ms = clock.elapsed();
        const long grownKb = peakKb() - peakBefore;
        // Bounds far above what the start costs even under the sanitizers, far below what
        // laying out a line of 2 MB costs (a minute and gigabytes).
        EXPECT_LT(ms, 4000);
        EXPECT_LT(grownKb, 200 * 1024);
        const bool newer = !c.version.isEmpty();
        EXPECT_EQ(noticeText.startsWith("На сайте доступна новая версия программы " + c.version +
                                        ".\r\n"),
                  newer)
            << noticeText.left(200).toStdString();
        EXPECT_EQ(about.VersionText(),
                  newer ? "Версия: 1.30  (доступна более новая версия: " + c.version + ")"
                        : QString("Версия: 1.30"));
        const QByteArray log = readAll(dir.file("log_forestry.txt"));
        EXPECT_LT(log.size(), 2000);
        EXPECT_TRUE(log.contains(("] Проверка версии программы - " + c.version + "\r\n").toUtf8()));
    }
}

TEST(LayersDialog, ExistingNameCancelAndBufferLifetime) {
    TempDir dir;
    ui::testing::FakeServices fake;
    QDir(dir.path()).mkdir("есть");
    fake.saveNames = {dir.file("есть"), QString(), QString(), dir.file("новый")};
    EXPECT_STREQ(LayersDialogResult(0), "");
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, "Информация");
    EXPECT_EQ(fake.messages[0].text,
              "Файл или каталог с именем \"\r\n" + dir.file("есть") + "\r\n\" уже существует");
    EXPECT_STREQ(LayersDialogResult(0), "");
    EXPECT_STREQ(LayersDialogResult(0), "");
    const char* path = LayersDialogResult(0);
    EXPECT_EQ(QString::fromUtf8(path), dir.file("новый"));
    EXPECT_EQ(path[qstrlen(path) + 1], '\0');
}

// The real save dialog, as a person uses it: the name of an existing file or folder is taken
// as chosen, and the only message is the library's own (no question of the dialog's before it).
TEST(LayersDialog, TheRealDialogLeavesTheWordToTheLibrarysMessageForAFileAndAFolder) {
    TempDir dir;
    QDir(dir.path()).mkdir("есть");
    writeAll(dir.file("файл"), "x");
    ui::SetProjectFolder(dir.path(), true);
    ui::testing::DialogDriver driver;
    driver.typed = {"есть", "файл", "новый"};

    EXPECT_STREQ(LayersDialogResult(0), "");
    EXPECT_STREQ(LayersDialogResult(0), "");
    EXPECT_EQ(QString::fromUtf8(LayersDialogResult(0)), dir.file("новый"));

    const QString exists = "Файл или каталог с именем \"\r\n%1\r\n\" уже существует";
    EXPECT_EQ(driver.boxCaptions, QStringList({"Информация", "Информация"}));
    EXPECT_EQ(driver.boxTexts,
              QStringList({exists.arg(dir.file("есть")), exists.arg(dir.file("файл"))}));
    ASSERT_EQ(driver.dialogs.size(), 3);
    EXPECT_EQ(driver.dialogs[0].folder, dir.path());
    ui::SetProjectFolder(QString(), true);
}

}  // namespace
