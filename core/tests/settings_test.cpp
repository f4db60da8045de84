#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "core/settings.h"
#include "core/txml.h"
#include "platform/base/error.h"
#include "platform/base/save_file.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"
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
               "<fmUsageReport %2/></forms></forestDeclaration>")
        .arg(winScale, usageAttrs);
}

TEST(Settings, NumbersAndRectangles) {
    struct Case {
        QString winScale;
        QString usageAttrs;
        int expectedScale;
        bool fails;
    };
    const Case cases[] = {
        {"abc", "left=\"0\" top=\"0\" right=\"900\" bottom=\"700\"", 100, false},
        {"30", "left=\"0\" top=\"0\" right=\"900\" bottom=\"700\"", 30, false},
        {"", "left=\"0\" top=\"0\" right=\"900\" bottom=\"700\"", 100, false},
        {"150", "left=\"a\" top=\"0\" right=\"900\" bottom=\"700\"", 150, true},
        {"150", "left=\"0\" top=\"0\" right=\"900\"", 150, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString cfg = dir.file("forestry.cfg");
        writeAll(cfg, configWith(c.winScale, c.usageAttrs).toUtf8());
        TSettings s;
        s.Protection = TRect{9, 9, 9, 9};
        if (c.fails) {
            EXPECT_THROW(LoadSettings(dir.path(), s, cfg), base::Error)
                << c.usageAttrs.toStdString();
        } else {
            LoadSettings(dir.path(), s, cfg);
            EXPECT_EQ(s.UsageReport, (TRect{0, 0, 900, 700}));
        }
        EXPECT_EQ(s.WinScale, c.expectedScale);
        EXPECT_EQ(s.RumbFormat, 0);
        // Read before the failing element, and absent ones keep what the record held.
        EXPECT_EQ(s.DevelopmentProject, (TRect{5, 6, 7, 8}));
        EXPECT_EQ(s.Protection, (TRect{9, 9, 9, 9}));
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
