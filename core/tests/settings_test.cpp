#include <gtest/gtest.h>
#include <sys/resource.h>

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/log.h"
#include "core/settings.h"
#include "core/txml.h"
#include "platform/base/error.h"
#include "platform/base/save_file.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/unprivileged.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/xml/document.h"

namespace {

using testsupport::readAll;
using testsupport::TempDir;
using testsupport::writeAll;

const TRect kDefaultRect{0, 0, 1000, 800};

QStringList childNames(const xml::Element& e) {
    QStringList names;
    for (const xml::Element& c : e.children()) {
        names << c.name();
    }
    return names;
}

TEST(Settings, NewFileIsTheTemplateInUtf8) {
    TempDir dir;
    const QString cfg = dir.file("forestry.cfg");
    EnsureConfig(cfg);
    const QByteArray bytes = readAll(cfg);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""))
        << bytes.left(60).constData();
    const xml::Document doc = xml::Document::load(cfg);
    EXPECT_EQ(doc.root().name(), "forestDeclaration");
    EXPECT_EQ(
        childNames(doc.root().firstChild("forms")),
        QStringList({"fmDeclartation", "fmDevelopmentProject", "fmUsageReport", "fmTaxDescCutting",
                     "fmFireSecurity", "fmReproduction", "fmProtection"}));

    TSettings s;
    LoadSettings(dir.path(), s, cfg);
    EXPECT_EQ(s.DicFile, dir.path() + "forestry_dictionary.db");
    EXPECT_EQ(s.RumbFormat, 0);
    EXPECT_EQ(s.WinScale, 100);
    for (const QString& name : WindowElements()) {
        EXPECT_EQ(*RectOf(s, name), kDefaultRect) << name.toStdString();
    }
}

// The standard output of the named test of this binary run again as a user would (without the
// power to override file modes), with the environment variable set to value.
QString rerunAsUser(const char* test, const char* variable, const QString& value) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), value);
    p.setProcessEnvironment(env);
    testsupport::withoutPermissionOverride(p);
    p.start(QFile::symLinkTarget("/proc/self/exe"),
            {QStringLiteral("--gtest_filter=") + QString::fromLatin1(test)});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A damaged file the user pinned read-only in a writable folder stays as it is at every start,
// each of which says so; its copy beside it is made once, not once per start.
TEST(Settings, ADamagedReadOnlyFileIsCopiedOnceWhateverTheStarts) {
    const QByteArray child = qgetenv("FORESTRY_TEST_ENSURE_CONFIG");
    if (!child.isEmpty()) {
        try {
            EnsureConfig(QString::fromUtf8(child));
            std::printf("ensured\n");
        } catch (const base::Error& e) {
            std::printf("refused: %s\n", e.message().toUtf8().constData());
        }
        return;
    }
    TempDir dir;
    const QString cfg = dir.file("forestry.cfg");
    const QByteArray damaged = "<forestDeclaration><settings>";
    writeAll(cfg, damaged);
    ASSERT_TRUE(QFile::setPermissions(cfg, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    for (int start = 0; start < 3; ++start) {
        const QString out =
            rerunAsUser("Settings.ADamagedReadOnlyFileIsCopiedOnceWhateverTheStarts",
                        "FORESTRY_TEST_ENSURE_CONFIG", cfg);
        EXPECT_TRUE(out.contains("refused: ") && out.contains(cfg)) << out.toStdString();
    }
    EXPECT_EQ(readAll(cfg), damaged);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"forestry.cfg", "forestry.cfg.bak"}));
    EXPECT_EQ(readAll(cfg + ".bak"), damaged);
    // Damaged otherwise later on, it is kept once more.
    ASSERT_TRUE(QFile::setPermissions(cfg, QFile::ReadOwner | QFile::WriteOwner));
    writeAll(cfg, "not xml at all");
    EnsureConfig(cfg);
    EXPECT_EQ(readAll(cfg + ".bak"), damaged);
    EXPECT_EQ(readAll(cfg + ".bak1"), "not xml at all");
}

// A well-formed file of another user that this user may not read is no missing file: it names a
// dictionary of that user's choice, which the default one must not stand in for. Loading it
// gives the defaults, no dictionary and the reason naming the file; nothing is written over it,
// and the start-up check says why it cannot check it. Run as a user would.
TEST(Settings, AFileThatCannotBeReadIsNoMissingOne) {
    if (const QByteArray child = qgetenv("FORESTRY_TEST_UNREAD_CONFIG"); !child.isEmpty()) {
        const QString cfg = QString::fromUtf8(child);
        TSettings s;
        s.UsageReport = TRect{1, 2, 3, 4};
        LoadSettings(QFileInfo(cfg).path() + u'/', s, cfg);
        std::printf("failure: %s\n", s.ReadFailure.toUtf8().constData());
        std::printf("dictionary: [%s] scale %d rumb %d rect %d %d %d %d\n",
                    s.DicFile.toUtf8().constData(), s.WinScale, s.RumbFormat, s.UsageReport.Left,
                    s.UsageReport.Top, s.UsageReport.Right, s.UsageReport.Bottom);
        TSettings now = s;
        now.WinScale = 120;
        now.UsageReport = TRect{5, 6, 7, 8};
        SaveSettingsChanges(cfg, s, now);
        try {
            EnsureConfig(cfg);
            std::printf("ensured\n");
        } catch (const base::Error& e) {
            std::printf("refused: %s\n", e.message().toUtf8().constData());
        }
        return;
    }
    TempDir dir;
    const QString cfg = dir.file("forestry.cfg");
    const QByteArray theirs =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forestDeclaration><settings>"
        "<dictionary_file>/home/other/own.db</dictionary_file><rumb_format>2</rumb_format>"
        "<win_scale>150</win_scale></settings><forms><fmUsageReport left=\"10\" top=\"20\" "
        "right=\"1010\" bottom=\"820\"/></forms></forestDeclaration>";
    writeAll(cfg, theirs);
    if (::geteuid() != 0 || ::chown(QFile::encodeName(cfg).constData(), 65534, 65534) != 0) {
        ASSERT_TRUE(QFile::setPermissions(cfg, QFileDevice::Permissions()));
    } else {
        ASSERT_TRUE(QFile::setPermissions(cfg, QFile::ReadOwner | QFile::WriteOwner));
    }
    const QString out = rerunAsUser("Settings.AFileThatCannotBeReadIsNoMissingOne",
                                    "FORESTRY_TEST_UNREAD_CONFIG", cfg);
    const QString failure = QString("Не удается прочитать файл \"%1\": нет прав доступа.").arg(cfg);
    EXPECT_TRUE(out.contains("failure: " + failure + "\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("dictionary: [] scale 100 rumb 0 rect 1 2 3 4\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("refused: " + failure + "\n")) << out.toStdString();
    EXPECT_EQ(readAll(cfg), theirs);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"forestry.cfg"}));
}

TEST(Settings, DamagedFilesAreKeptBesideAndReplaced) {
    const QByteArray cases[] = {
        "<?xml version=\"1.0\"?><settings><win_scale>150</win_scale></settings>",
        "<?xml version=\"1.0\"?><ForestDeclaration><settings/></ForestDeclaration>",
        "<forestDeclaration><settings>",  // truncated
        "not xml at all",
    };
    for (const QByteArray& damaged : cases) {
        TempDir dir;
        const QString cfg = dir.file("forestry.cfg");
        writeAll(cfg, damaged);
        writeAll(cfg + ".bak", "an older copy");
        EnsureConfig(cfg);
        EXPECT_EQ(readAll(cfg + ".bak"), "an older copy");
        EXPECT_EQ(readAll(cfg + ".bak1"), damaged);
        TSettings s;
        LoadSettings(dir.path(), s, cfg);
        EXPECT_EQ(s.WinScale, 100) << damaged.constData();
        EXPECT_EQ(s.Protection, kDefaultRect) << damaged.constData();
    }
}

// A settings file of 30 MB: well-formed, its settings after a long list of empty elements.
void writeOversized(const QString& cfg) {
    QFile f(cfg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "<?xml version=\"1.0\"?><forestDeclaration><settings><win_scale>150</win_scale>"
        "</settings><forms><fmUsageReport left=\"1\" top=\"2\" right=\"1203\" "
        "bottom=\"904\"/></forms>");
    const QByteArray filler = QByteArray("<x/>").repeated(1 << 16);
    while (f.size() < 30 << 20) {
        f.write(filler);
    }
    f.write("</forestDeclaration>");
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A settings file far beyond any real one costs neither memory nor time: at the start of work,
// at each dialog and at each save it counts as damaged (kept beside, the template takes its
// place) and is never read. Each step runs in a child of its own, which tells how far its peak
// memory grew; reading such a file as a document costs some thirty times its size.
TEST(Settings, AFileFarBeyondAnyRealSizeIsNeverRead) {
    const QByteArray step = qgetenv("FORESTRY_SETTINGS_STEP");
    if (!step.isEmpty()) {
        const QString app = QString::fromUtf8(qgetenv("FORESTRY_SETTINGS_APP"));
        const QString cfg = app + "forestry.cfg";
        TSettings s;
        const long before = peakKilobytes();
        if (step == "ensure") {
            EnsureConfig(cfg);
        } else if (step == "load") {
            LoadSettings(app, s, cfg);
            std::printf("scale %d\n", s.WinScale);
        } else if (step == "save") {
            TSettings now = s;
            now.WinScale = 130;
            SaveSettingsChanges(cfg, s, now);
        }
        std::printf("grown %ld\n", peakKilobytes() - before);
        return;
    }
    for (const char* name : {"ensure", "load", "save"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const QString cfg = dir.file("forestry.cfg");
        ASSERT_NO_FATAL_FAILURE(writeOversized(cfg));
        const qint64 size = QFileInfo(cfg).size();
        writeAll(dir.file("log_forestry.txt"), "");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FORESTRY_SETTINGS_STEP", QString::fromLatin1(name));
        env.insert("FORESTRY_SETTINGS_APP", dir.path());
        child.setProcessEnvironment(env);
        child.start(QFile::symLinkTarget("/proc/self/exe"),
                    {"--gtest_filter=Settings.AFileFarBeyondAnyRealSizeIsNeverRead"});
        ASSERT_TRUE(child.waitForFinished(300000));
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const qsizetype at = out.indexOf("grown ");
        ASSERT_GE(at, 0) << out.toStdString();
        const long grownKb = out.mid(at + 6).section('\n', 0, 0).toLong();
        EXPECT_LT(grownKb * 1024, size) << out.toStdString();

        if (QByteArray(name) == "load") {
            // The defaults, not what the file says, and the log tells why.
            EXPECT_TRUE(out.contains("scale 100\n")) << out.toStdString();
            EXPECT_TRUE(readAll(dir.file("log_forestry.txt")).contains("слишком велик"));
            EXPECT_EQ(QFileInfo(cfg).size(), size);  // left as it is until the next start
        } else {
            // Kept beside whole, and the template (with the saved change) in its place.
            EXPECT_EQ(QFileInfo(cfg + ".bak").size(), size);
            const xml::Document doc = xml::Document::load(cfg);
            EXPECT_EQ(doc.root().name(), "forestDeclaration");
            TSettings s;
            LoadSettings(dir.path(), s, cfg);
            EXPECT_EQ(s.WinScale, QByteArray(name) == "save" ? 130 : 100);
            EXPECT_EQ(s.UsageReport, kDefaultRect);
        }
    }
}

TEST(Settings, RepairAddsOnlyWhatIsMissing) {
    TempDir dir;
    const QString cfg = dir.file("forestry.cfg");
    QByteArray text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<forestDeclaration>\n<settings>\n"
        "  <dictionary_file>/data/слои/dict.db</dictionary_file>\n  <rumb_format>2</rumb_format>\n"
        "</settings>\n<forms>\n";
    for (const char* name : {"fmDeclartation", "fmDevelopmentProject", "fmUsageReport",
                             "fmTaxDescCutting", "fmFireSecurity", "fmReproduction"}) {
        text += QByteArray("  <") + name + " left=\"1\" top=\"2\" right=\"3\" bottom=\"4\"/>\n";
    }
    text += "</forms>\n<custom keep=\"yes\">text</custom>\n</forestDeclaration>\n";
    writeAll(cfg, text);
    EnsureConfig(cfg);
    const xml::Document doc = xml::Document::load(cfg);
    EXPECT_EQ(childNames(doc.root()), QStringList({"settings", "forms", "custom"}));
    EXPECT_EQ(childNames(doc.root().firstChild("settings")),
              QStringList({"dictionary_file", "rumb_format", "win_scale"}));
    EXPECT_EQ(doc.select("forestDeclaration/settings/win_scale").text(), "100");
    EXPECT_EQ(doc.select("forestDeclaration/custom").attribute("keep"), "yes");
    EXPECT_FALSE(QFile::exists(cfg + ".bak"));

    TSettings s;
    LoadSettings(dir.path(), s, cfg);
    EXPECT_EQ(s.DicFile, "/data/слои/dict.db");
    EXPECT_EQ(s.RumbFormat, 2);
    EXPECT_EQ(s.UsageReport, (TRect{1, 2, 3, 4}));
    EXPECT_EQ(s.Protection, kDefaultRect);
}

QString configWith(const QString& winScale, const QString& usageAttrs) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forestDeclaration><settings>"
               "<dictionary_file/><rumb_format>x</rumb_format><win_scale>%1</win_scale></settings>"
               "<forms><fmDevelopmentProject left=\"5\" top=\"6\" right=\"7\" bottom=\"8\"/>"
               "<fmUsageReport %2/>"
               "<fmTaxDescCutting left=\"1\" top=\"2\" right=\"1001\" bottom=\"802\"/>"
               "</forms></forestDeclaration>")
        .arg(winScale, usageAttrs);
}

// A window element that cannot be read costs that window only: its default rectangle, one
// log line naming it; every other window and setting is read as usual.
TEST(Settings, NumbersAndRectangles) {
    struct Case {
        QString winScale;
        QString usageAttrs;
        int expectedScale;
        TRect expectedUsage;
        QString logged;  // empty: nothing logged
    };
    const QString element = "\"forestDeclaration/forms/fmUsageReport\"";
    const Case cases[] = {
        {"abc", "left=\"0\" top=\"0\" right=\"900\" bottom=\"700\"", 100, {0, 0, 900, 700}, ""},
        {"30", "left=\"0\" top=\"0\" right=\"900\" bottom=\"700\"", 30, {0, 0, 900, 700}, ""},
        {"", "left=\"0\" top=\"0\" right=\"900\" bottom=\"700\"", 100, {0, 0, 900, 700}, ""},
        {"150", "left=\"a\" top=\"0\" right=\"900\" bottom=\"700\"", 150, kDefaultRect,
         "'a' не является допустимым целым значением"},
        {"150", "left=\"\" top=\"0\" right=\"900\" bottom=\"700\"", 150, kDefaultRect,
         "'' не является допустимым целым значением"},
        {"150", "left=\"0\" top=\"0\" right=\"900\"", 150, kDefaultRect, "нет атрибута \"bottom\""},
        // An older version's element.
        {"150", "left=\"0\" top=\"0\" width=\"1000\" height=\"800\"", 150, kDefaultRect,
         "нет атрибута \"right\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usageAttrs.toStdString());
        TempDir dir;
        const QString cfg = dir.file("forestry.cfg");
        writeAll(cfg, configWith(c.winScale, c.usageAttrs).toUtf8());
        writeAll(dir.file("log_forestry.txt"), "");
        TSettings s;
        s.UsageReport = TRect{3, 3, 3, 3};
        s.Protection = TRect{9, 9, 9, 9};
        LoadSettings(dir.path(), s, cfg);
        EXPECT_EQ(s.UsageReport, c.expectedUsage);
        EXPECT_EQ(s.WinScale, c.expectedScale);
        EXPECT_EQ(s.RumbFormat, 0);
        // Read before and after the element as usual; absent ones keep what the record held.
        EXPECT_EQ(s.DevelopmentProject, (TRect{5, 6, 7, 8}));
        EXPECT_EQ(s.TaxDescCutting, (TRect{1, 2, 1001, 802}));
        EXPECT_EQ(s.Protection, (TRect{9, 9, 9, 9}));
        const QString log = QString::fromUtf8(readAll(dir.file("log_forestry.txt")));
        if (c.logged.isEmpty()) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_EQ(log.count('\n'), 1) << log.toStdString();
            EXPECT_TRUE(log.contains(element)) << log.toStdString();
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        }
    }
}

// The start-up check repairs an element no window can use as it adds a missing one; readable
// elements stay as they are.
TEST(Settings, RepairResetsAnUnreadableWindowElement) {
    TempDir dir;
    const QString cfg = dir.file("forestry.cfg");
    writeAll(cfg, configWith("120", "left=\"\" top=\"0\" width=\"1000\" height=\"800\"").toUtf8());
    EnsureConfig(cfg);
    const xml::Document doc = xml::Document::load(cfg);
    const xml::Element usage = doc.select("forestDeclaration/forms/fmUsageReport");
    EXPECT_EQ(usage.attribute("left"), "0");
    EXPECT_EQ(usage.attribute("top"), "0");
    EXPECT_EQ(usage.attribute("right"), "1000");
    EXPECT_EQ(usage.attribute("bottom"), "800");
    EXPECT_EQ(doc.select("forestDeclaration/forms/fmDevelopmentProject").attribute("right"), "7");
    EXPECT_EQ(doc.select("forestDeclaration/settings/win_scale").text(), "120");
    writeAll(dir.file("log_forestry.txt"), "");
    TSettings s;
    LoadSettings(dir.path(), s, cfg);
    EXPECT_EQ(s.UsageReport, kDefaultRect);
    EXPECT_EQ(readAll(dir.file("log_forestry.txt")), "");
}

// A rhumb format the system does not know reads as the default one.
TEST(Settings, AnUnknownRhumbFormatReadsAsTheDefault) {
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"1", 1},  {"2", 2}, {"3", 0},
                                                 {"5", 0}, {"-1", 0}, {"x", 0}};
    for (const auto& [text, expected] : cases) {
        TempDir dir;
        const QString cfg = dir.file("forestry.cfg");
        EnsureConfig(cfg);
        SetXmlValue(nullptr, cfg, "forestDeclaration/settings/rumb_format", text);
        TSettings s;
        LoadSettings(dir.path(), s, cfg);
        EXPECT_EQ(s.RumbFormat, expected) << text;
    }
}

// What a dialog changed goes into the file as it is then; nothing else is written back.
TEST(Settings, SaveChangesKeepsWhatAnotherWindowStoredMeanwhile) {
    TempDir dir;
    const QString cfg = dir.file("forestry.cfg");
    EnsureConfig(cfg);
    TSettings opened;
    LoadSettings(dir.path(), opened, cfg);
    // Meanwhile another window stores its scale and its own rectangle.
    {
        TSettings other;
        LoadSettings(dir.path(), other, cfg);
        const TSettings before = other;
        other.WinScale = 110;
        other.Declaration = TRect{5, 5, 1105, 905};
        SaveSettingsChanges(cfg, before, other);
    }
    TSettings closing = opened;
    closing.UsageReport = TRect{20, 30, 920, 730};
    SaveSettingsChanges(cfg, opened, closing);
    TSettings now;
    LoadSettings(dir.path(), now, cfg);
    EXPECT_EQ(now.WinScale, 110);
    EXPECT_EQ(now.Declaration, (TRect{5, 5, 1105, 905}));
    EXPECT_EQ(now.UsageReport, (TRect{20, 30, 920, 730}));
    // Nothing changed: the file is left as it is.
    const QByteArray before = readAll(cfg);
    SaveSettingsChanges(cfg, now, now);
    EXPECT_EQ(readAll(cfg), before);
}

// A missing or damaged file is made anew for the choice to be kept; one that cannot be
// written says so.
TEST(Settings, SaveChangesCreatesOrRepairsTheFile) {
    struct Case {
        const char* name;
        QByteArray content;  // empty: no file
    };
    const Case cases[] = {
        {"missing", {}},
        {"not xml", "not xml at all"},
        {"another root", "<?xml version=\"1.0\"?><settings/>"},
        {"no settings element", "<forestDeclaration><forms/></forestDeclaration>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString cfg = dir.file("forestry.cfg");
        if (!c.content.isEmpty()) {
            writeAll(cfg, c.content);
        }
        TSettings loaded;
        LoadSettings(dir.path(), loaded, cfg);
        TSettings chosen = loaded;
        chosen.WinScale = 110;
        chosen.RumbFormat = 2;
        SaveSettingsChanges(cfg, loaded, chosen);
        TSettings now;
        LoadSettings(dir.path(), now, cfg);
        EXPECT_EQ(now.WinScale, 110);
        EXPECT_EQ(now.RumbFormat, 2);
        EXPECT_EQ(now.Protection, kDefaultRect);
        if (c.content.size() > 0 && !c.content.startsWith("<forestDeclaration>")) {
            EXPECT_EQ(readAll(cfg + ".bak"), c.content);
        }
    }
    TempDir dir;
    const QString cfg = dir.file("no such folder/forestry.cfg");
    TSettings loaded;
    LoadSettings(dir.path(), loaded, cfg);
    TSettings chosen = loaded;
    chosen.WinScale = 110;
    try {
        SaveSettingsChanges(cfg, loaded, chosen);
        ADD_FAILURE() << "an unwritable settings file was not reported";
    } catch (const base::Error& e) {
        EXPECT_TRUE(e.message().contains(cfg)) << e.message().toStdString();
    }
}

TEST(Settings, SaveWritesExistingNodesOnly) {
    TempDir dir;
    const QString cfg = dir.file("forestry.cfg");
    writeAll(cfg,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forestDeclaration><settings>"
             "<dictionary_file/><rumb_format>0</rumb_format><win_scale>100</win_scale>"
             "</settings></forestDeclaration>");
    TSettings s;
    LoadSettings(dir.path(), s, cfg);
    s.WinScale = 150;
    s.RumbFormat = 1;
    s.UsageReport = TRect{10, 20, 1010, 820};
    s.SaveSettings(cfg);
    const xml::Document doc = xml::Document::load(cfg);
    EXPECT_TRUE(doc.select("forestDeclaration/forms").isNull());
    EXPECT_EQ(doc.select("forestDeclaration/settings/win_scale").text(), "150");
    EXPECT_EQ(doc.select("forestDeclaration/settings/rumb_format").text(), "1");
    // The default dictionary path is stored on the first save.
    EXPECT_EQ(doc.select("forestDeclaration/settings/dictionary_file").text(),
              dir.path() + "forestry_dictionary.db");
}

TEST(Settings, SaveKeepsTheDeclaredEncodingAndRoundTripsRectangles) {
    TempDir dir;
    const QString cfg = dir.file("forestry.cfg");
    EnsureConfig(cfg);
    // A file the older system wrote in Windows-1251.
    QByteArray cp = readAll(cfg);
    cp.replace("encoding=\"UTF-8\"", "encoding=\"Windows-1251\"");
    writeAll(cfg, cp);
    TSettings s;
    LoadSettings(dir.path(), s, cfg);
    s.DicFile = "/данные/словарь.db";
    s.Reproduction = TRect{-5, 7, 795, 607};
    s.SaveSettings(cfg);
    const QByteArray bytes = readAll(cfg);
    EXPECT_TRUE(bytes.contains("encoding=\"Windows-1251\""));
    EXPECT_TRUE(bytes.contains("/\xE4\xE0\xED\xED\xFB\xE5/"));  // "данные" in CP1251
    TSettings again;
    LoadSettings(dir.path(), again, cfg);
    EXPECT_EQ(again.DicFile, "/данные/словарь.db");
    EXPECT_EQ(again.Reproduction, (TRect{-5, 7, 795, 607}));
}

TEST(Settings, MissingOrMalformedFileGivesDefaultsAndIsNeverWritten) {
    TempDir dir;
    ui::testing::FakeServices fake;
    TSettings s;
    LoadSettings(dir.path(), s, dir.file("forestry.cfg"));
    EXPECT_EQ(s.WinScale, 100);
    EXPECT_EQ(s.Declaration, TRect{});
    s.SaveSettings(dir.file("forestry.cfg"));
    EXPECT_FALSE(QFile::exists(dir.file("forestry.cfg")));

    writeAll(dir.file("forestry.cfg"), "<forestDeclaration><settings><win_scale>1");
    LoadSettings(dir.path(), s, dir.file("forestry.cfg"));
    EXPECT_EQ(s.WinScale, 100);
    s.SaveSettings(dir.file("forestry.cfg"));
    EXPECT_EQ(readAll(dir.file("forestry.cfg")), "<forestDeclaration><settings><win_scale>1");
}

// A full device never costs the user the settings they had: each way the file is written
// fails with the file's name and leaves the old file byte for byte.
TEST(Settings, AFullDeviceLeavesTheFileAsItWasAndSaysSo) {
    struct Case {
        const char* name;
        std::function<void(const QString& folder, const QString& cfg)> write;
    };
    const Case cases[] = {
        {"SaveSettings",
         [](const QString& folder, const QString& cfg) {
             TSettings s;
             LoadSettings(folder, s, cfg);
             s.UsageReport = TRect{1, 2, 1001, 802};
             s.SaveSettings(cfg);
         }},
        {"EnsureConfig", [](const QString&, const QString& cfg) { EnsureConfig(cfg); }},
        {"SetXmlValue without a wrapper",
         [](const QString&, const QString& cfg) {
             SetXmlValue(nullptr, cfg, "forestDeclaration/settings/win_scale", 120);
         }},
    };
    for (const Case& c : cases) {
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (silent ? ", tail lost silently" : ""));
            TempDir dir;
            const QString cfg = dir.file("forestry.cfg");
            EnsureConfig(cfg);
            const QByteArray before = readAll(cfg);
            testsupport::FaultyFileLayer full;
            full.spaceLeft = 100;
            full.silentLoss = silent;
            try {
                c.write(dir.path(), cfg);
                ADD_FAILURE() << "the save did not fail";
            } catch (const base::SaveError& e) {
                EXPECT_EQ(e.message(),
                          QStringLiteral("Недостаточно места на диске: файл \"%1\" не записан. "
                                         "Прежний файл сохранен без изменений.")
                              .arg(cfg));
            }
            EXPECT_EQ(readAll(cfg), before);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{"forestry.cfg"});
        }
    }
    // A damaged file is neither copied aside in part nor replaced.
    TempDir dir;
    const QString cfg = dir.file("forestry.cfg");
    writeAll(cfg, "not xml at all");
    testsupport::FaultyFileLayer full;
    full.spaceLeft = 5;
    EXPECT_THROW(EnsureConfig(cfg), base::SaveError);
    EXPECT_EQ(readAll(cfg), "not xml at all");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"forestry.cfg"});
}

// The same on the kernel's own full device, where the machine lets a test mount one.
TEST(Settings, OnARealFullDeviceTheSavedSettingsSurvive) {
    testsupport::SmallDevice device(64 * 1024);
    if (!device.available()) {
        GTEST_SKIP() << "mounting a small device is not permitted here";
    }
    const QString cfg = device.path() + "forestry.cfg";
    EnsureConfig(cfg);
    TSettings s;
    LoadSettings(device.path(), s, cfg);
    s.SaveSettings(cfg);  // stores the default dictionary path: the file grows
    const QByteArray before = readAll(cfg);
    device.fill();
    s.DicFile = QString(4000, QChar(u'д'));
    EXPECT_THROW(s.SaveSettings(cfg), base::SaveError);
    EXPECT_EQ(readAll(cfg), before);
}

TEST(Settings, XmlValueRoutines) {
    TempDir dir;
    const QString cfg = dir.file("forestry.cfg");
    EnsureConfig(cfg);
    EXPECT_EQ(GetXmlValue(nullptr, cfg, "forestDeclaration/forms/fmProtection", "right"), "1000");
    EXPECT_EQ(GetXmlValue(nullptr, cfg, "forestDeclaration/nothing"), "");
    EXPECT_THROW(GetXmlValue(nullptr, cfg, "forestDeclaration/settings", "missing"), base::Error);
    EXPECT_TRUE(SetXmlValue(nullptr, cfg, "forestDeclaration/settings/win_scale", 120));
    EXPECT_FALSE(SetXmlValue(nullptr, cfg, "forestDeclaration/nothing", 1));
    EXPECT_EQ(GetXmlValue(nullptr, cfg, "forestDeclaration/settings/win_scale"), "120");
    EXPECT_EQ(TXml::XmlToStr("a\\nb"), "a\rb");
    EXPECT_EQ(TXml::StrToXml("a\rb\nc"), "a\\nb\nc");
}

}  // namespace

namespace {

// Kills the process once the given number of bytes has gone to the device.
class KillAfter : public base::FileLayer {
  public:
    explicit KillAfter(qint64 bytes) : left_(bytes), guard_(*this) {}
    ssize_t write(int fd, const char* data, size_t size) override {
        if (left_ <= 0) {
            ::raise(SIGKILL);
        }
        const ssize_t n =
            base::FileLayer::write(fd, data, std::min<size_t>(size, static_cast<size_t>(left_)));
        left_ -= std::max<ssize_t>(n, 0);
        return n;
    }

  private:
    qint64 left_;
    base::ScopedFileLayer guard_;
};

void saveWinScale(const QString& folder, const QString& cfg, int scale) {
    TSettings s;
    LoadSettings(folder, s, cfg);
    s.WinScale = scale;
    s.SaveSettings(cfg);
}

// The settings file with a second name is written in place. A save killed after any number of
// bytes leaves the next load the old settings or the new ones, under both names, never a file
// that no longer reads as settings.
TEST(Settings, ASaveOfALinkedFileKilledAtAnyByteLoadsOldOrNew) {
    const QByteArray child = qgetenv("FORESTRY_SETTINGS_KILL_AFTER");
    if (!child.isEmpty()) {
        qputenv("XDG_STATE_HOME", qgetenv("FORESTRY_SETTINGS_STATE"));
        const QString cfg = QString::fromUtf8(qgetenv("FORESTRY_SETTINGS_CFG"));
        const KillAfter layer(child.toLongLong());
        saveWinScale(QFileInfo(cfg).absolutePath() + u'/', cfg, 175);
        return;
    }
    TempDir dir;
    const QString folder = dir.path() + u'/';
    const QString cfg = dir.file("forestry.cfg");
    const QString other = dir.file("forestry-copy.cfg");
    EnsureConfig(cfg);
    saveWinScale(folder, cfg, 150);
    const QByteArray before = readAll(cfg);
    saveWinScale(folder, cfg, 175);
    const QByteArray after = readAll(cfg);
    ASSERT_NE(before, after);
    const qint64 total = 57 + before.size() + 2 * after.size();
    ASSERT_EQ(::link(QFile::encodeName(cfg).constData(), QFile::encodeName(other).constData()), 0);
    for (int i = 0; i < 12; ++i) {
        const qint64 at = total * i / 12 + 7;
        SCOPED_TRACE(at);
        writeAll(cfg, before);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FORESTRY_SETTINGS_KILL_AFTER", QString::number(at));
        env.insert("FORESTRY_SETTINGS_CFG", cfg);
        env.insert("FORESTRY_SETTINGS_STATE", qEnvironmentVariable("XDG_STATE_HOME"));
        p.setProcessEnvironment(env);
        p.start(QFile::symLinkTarget("/proc/self/exe"),
                {"--gtest_filter=Settings.ASaveOfALinkedFileKilledAtAnyByteLoadsOldOrNew"});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);

        for (const QString& name : {other, cfg}) {
            TSettings s;
            LoadSettings(folder, s, name);
            EXPECT_TRUE(s.WinScale == 150 || s.WinScale == 175) << s.WinScale;
            EXPECT_EQ(s.Declaration, kDefaultRect);
        }
        const QByteArray now = readAll(cfg);
        EXPECT_TRUE(now == before || now == after) << now.toStdString();
    }
}

}  // namespace

namespace {

// A device that takes a moment to put a saved file in place (a stick, a network share): the
// rename of every save is announced by the marker file, then waits before it is made.
class SlowRename : public base::FileLayer {
  public:
    explicit SlowRename(QString marker) : marker_(std::move(marker)), guard_(*this) {}
    int rename(const char* from, const char* to) override {
        writeAll(marker_, "");
        ::usleep(1000 * 1000);
        return base::FileLayer::rename(from, to);
    }

  private:
    QString marker_;
    base::ScopedFileLayer guard_;
};

namespace {

// Started by the tests below as workplace A: sets the rhumb format to 2 in
// FORESTRY_SETTINGS_SLOW_SAVE on a device whose rename takes a while.
bool runAsSlowSaver() {
    const QString slowSave = qEnvironmentVariable("FORESTRY_SETTINGS_SLOW_SAVE");
    if (slowSave.isEmpty()) {
        return false;
    }
    const QString folder = QFileInfo(slowSave).absolutePath() + u'/';
    TSettings loaded;
    LoadSettings(folder, loaded, slowSave);
    TSettings now = loaded;
    now.RumbFormat = 2;
    const SlowRename device(slowSave + QStringLiteral(".renaming"));
    SaveSettingsChanges(slowSave, loaded, now);
    return true;
}

// Workplace A's save, started in a process of its own and under way (its file not yet in place)
// when this returns; what B does meanwhile, then the file as both left it.
void whileAnotherWorkplaceSaves(const QString& test, const QString& cfg,
                                const std::function<void()>& meanwhile) {
    QProcess a;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORESTRY_SETTINGS_SLOW_SAVE", cfg);
    a.setProcessEnvironment(env);
    a.start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=Settings." + test});
    ASSERT_TRUE(a.waitForStarted());
    while (!QFileInfo::exists(cfg + ".renaming") && a.state() != QProcess::NotRunning) {
        ::usleep(10 * 1000);
    }
    ASSERT_TRUE(QFileInfo::exists(cfg + ".renaming")) << a.readAll().toStdString();
    meanwhile();
    ASSERT_TRUE(a.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAll().toStdString();
    QFile::remove(cfg + ".renaming");
}

}  // namespace

// Workplace A sets the rhumb format and closes its settings; while A's save is under way (its
// file not yet in place), workplace B closes a dialog with a new window scale. B waits for A and
// then writes its change into the file A left: both changes are kept.
TEST(Settings, TwoWorkplacesSavingAtOnceKeepEachOthersChange) {
    if (runAsSlowSaver()) {
        return;
    }
    TempDir dir;
    const QString folder = dir.path() + u'/';
    const QString cfg = dir.file("forestry.cfg");
    EnsureConfig(cfg);
    TSettings opened;  // B's dialog opened before A saved
    LoadSettings(folder, opened, cfg);

    whileAnotherWorkplaceSaves("TwoWorkplacesSavingAtOnceKeepEachOthersChange", cfg, [&] {
        TSettings closing = opened;
        closing.WinScale = 150;
        SaveSettingsChanges(cfg, opened, closing);
    });

    TSettings now;
    LoadSettings(folder, now, cfg);
    EXPECT_EQ(now.RumbFormat, 2);
    EXPECT_EQ(now.WinScale, 150);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"forestry.cfg"});
}

// The start-up check of workplace B, which reads, repairs and writes the settings file back,
// while A's save is under way on the same slow device: B waits for A and keeps A's change
// rather than putting back the file it read before A's was in place.
TEST(Settings, AStartWhileAnotherWorkplaceSavesKeepsThatSave) {
    if (runAsSlowSaver()) {
        return;
    }
    TempDir dir;
    const QString folder = dir.path() + u'/';
    const QString cfg = dir.file("forestry.cfg");
    EnsureConfig(cfg);

    whileAnotherWorkplaceSaves("AStartWhileAnotherWorkplaceSavesKeepsThatSave", cfg, [&] {
        const SlowRename sameDevice(cfg + ".renaming");  // B's save is as slow as A's
        EnsureConfig(cfg);
    });

    TSettings now;
    LoadSettings(folder, now, cfg);
    EXPECT_EQ(now.RumbFormat, 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"forestry.cfg"});
}

// B's change moves every byte after the dictionary path, whose letters take two bytes each: a
// save stopped within one leaves a file that no longer reads as settings.
const QString kSharedDictionary =
    QStringLiteral("/srv/office/") + QString(120, u'д') + QStringLiteral("/forestry_dictionary.db");

void saveDictionaryAndScale(const QString& folder, const QString& cfg) {
    TSettings s;
    LoadSettings(folder, s, cfg);
    s.WinScale = 175;
    s.DicFile = kSharedDictionary;
    s.SaveSettings(cfg);
}

constexpr uid_t kUserA = 65533;
constexpr uid_t kUserB = 65534;
constexpr gid_t kGroupB = 65534;
constexpr gid_t kShared = 65532;  // the group of the office's workplaces

// The settings file of a shared folder belongs to the workplace that made it, so another user's
// save writes it in place. Killed half-way, that save leaves a file that the next start of any
// user (here its owner, whose own recovery copies lie elsewhere) completes with what was being
// saved: it is neither taken as damaged nor replaced with the template.
TEST(Settings, AnotherUsersSaveKilledHalfWayIsCompletedAtAnyUsersNextStart) {
    const QByteArray child = qgetenv("FORESTRY_SETTINGS_SHARED_KILL_AFTER");
    if (!child.isEmpty()) {
        qputenv("XDG_STATE_HOME", qgetenv("FORESTRY_SETTINGS_STATE"));
        const QString cfg = QString::fromUtf8(qgetenv("FORESTRY_SETTINGS_CFG"));
        const KillAfter layer(child.toLongLong());
        saveDictionaryAndScale(QFileInfo(cfg).absolutePath() + u'/', cfg);
        return;
    }
    if (!testsupport::canRunAs(kUserB, kGroupB, kShared)) {
        GTEST_SKIP() << "running as another user needs root, setpriv and a kernel that lets it";
    }
    TempDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.file("app") + u'/';
    const QString cfg = folder + "forestry.cfg";
    ASSERT_TRUE(QDir().mkdir(folder));
    // What B's save writes: the same save made here first.
    EnsureConfig(cfg);
    saveWinScale(folder, cfg, 150);
    const QByteArray before = readAll(cfg);
    saveDictionaryAndScale(folder, cfg);
    const QByteArray after = readAll(cfg);
    writeAll(cfg, before);
    ASSERT_NE(before, after);
    const auto own = [](const QString& path, uid_t user, gid_t group, mode_t mode) {
        const QByteArray p = QFile::encodeName(path);
        ASSERT_EQ(::chown(p.constData(), user, group), 0);
        ASSERT_EQ(::chmod(p.constData(), mode), 0);
    };
    own(cfg, kUserA, kShared, 0664);
    own(folder, 0, kShared, 0775);
    TempDir stateB;
    own(stateB.path(), kUserB, kGroupB, 0700);

    // Killed after the copy's head and both contents, when the file itself is written up to the
    // middle of a letter of the new dictionary path.
    const qint64 at = 57 + before.size() + after.size() + after.indexOf("д") + 21;
    QProcess b;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORESTRY_SETTINGS_SHARED_KILL_AFTER", QString::number(at));
    env.insert("FORESTRY_SETTINGS_CFG", cfg);
    env.insert("FORESTRY_SETTINGS_STATE", stateB.path());
    b.setProcessEnvironment(env);
    b.start(
        QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=%1").arg(kUserB), QStringLiteral("--regid=%1").arg(kGroupB),
         QStringLiteral("--groups=%1").arg(kShared), QFile::symLinkTarget("/proc/self/exe"),
         "--gtest_filter=Settings.AnotherUsersSaveKilledHalfWayIsCompletedAtAnyUsersNextStart"});
    ASSERT_TRUE(b.waitForFinished(60000));
    ASSERT_EQ(b.exitStatus(), QProcess::CrashExit) << b.readAll().toStdString();
    const QByteArray killed = readAll(cfg);
    // The kill did stop the file half-written: as it is, it no longer reads as settings.
    ASSERT_TRUE(xml::Document::loadOrEmpty(cfg).isEmpty()) << killed.toStdString();

    EnsureConfig(cfg);  // the owner's next start
    TSettings s;
    LoadSettings(folder, s, cfg);
    EXPECT_EQ(s.WinScale, 175);
    EXPECT_EQ(s.DicFile, kSharedDictionary);
    EXPECT_EQ(readAll(cfg), after);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"forestry.cfg"});
}

}  // namespace
