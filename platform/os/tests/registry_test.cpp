// The registry stand-in: names without regard to case, enumeration order, values surviving a
// reload whatever they hold, and a damaged or unwritable file.

#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/os/registry.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"

namespace {

TEST(Registry, KeysAndValuesSurviveAReloadWithCaseAndOrder) {
    testsupport::TempDir dir;
    const QString file = dir.file("hive/registry.reg");  // the folder is made on the first write
    {
        os::Registry reg(file);
        EXPECT_FALSE(reg.keyExists("Software"));
        EXPECT_FALSE(reg.openKey("Software\\Vendor", false));
        ASSERT_TRUE(reg.openKey("Software\\Vendor\\zeta", true));
        ASSERT_TRUE(reg.openKey("SOFTWARE\\vendor\\Alpha\\", true));
        ASSERT_TRUE(reg.openKey("\\Software\\Vendor\\beta", true));
        reg.writeString("software\\vendor\\alpha", "Path", "C:\\tools\\\"x\"\nline 2");
        reg.writeString("Software\\Vendor\\Alpha", "Имя", "Значение");
        reg.writeInteger("Software\\Vendor\\Alpha", "Count", -1);
        reg.writeInteger("Software\\Vendor\\Alpha", "count", 7);  // same value, other case
    }
    os::Registry reg(file);
    EXPECT_EQ(reg.subKeyNames("software\\VENDOR"), (QStringList{"Alpha", "beta", "zeta"}));
    EXPECT_EQ(reg.valueNames("Software\\Vendor\\Alpha"), (QStringList{"Path", "Имя", "Count"}));
    EXPECT_EQ(reg.value("Software\\Vendor\\Alpha", "PATH")->text, "C:\\tools\\\"x\"\nline 2");
    EXPECT_EQ(reg.value("Software\\Vendor\\Alpha", "имя")->text, "Значение");
    const auto count = reg.value("Software\\Vendor\\Alpha", "Count");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->type, os::Registry::Type::DWord);
    EXPECT_EQ(count->number, 7u);
    EXPECT_FALSE(reg.value("Software\\Vendor\\Alpha", "Missing"));
    EXPECT_TRUE(reg.subKeyNames("Software\\Nothing").isEmpty());
}

TEST(Registry, WritingIntoAMissingKeyOrAnUnwritableFileFailsAndKeepsTheFile) {
    testsupport::TempDir dir;
    os::Registry reg(dir.file("registry.reg"));
    ASSERT_TRUE(reg.openKey("Software\\A", true));
    try {
        reg.writeString("Software\\B", "Title", "x");
        FAIL() << "no error";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), "Failed to set data for 'Title'");
    }

    testsupport::writeAll(dir.file("blocker"), "");
    os::Registry blocked(dir.file("blocker/registry.reg"));
    EXPECT_FALSE(blocked.writable());
    EXPECT_FALSE(blocked.openKey("Software\\A", true));
    EXPECT_FALSE(blocked.keyExists("Software\\A"));
}

TEST(Registry, AFullDiskUndoesTheChangeAndKeepsTheHive) {
    testsupport::TempDir dir;
    const QString file = dir.file("registry.reg");
    os::Registry reg(file);
    ASSERT_TRUE(reg.openKey("Software\\MapInfo\\Tools", true));
    reg.writeString("Software\\MapInfo\\Tools", "Title", "Лесные отчеты");
    const QByteArray before = testsupport::readAll(file);
    {
        testsupport::FaultyFileLayer full;
        full.spaceLeft = before.size() / 2;
        EXPECT_THROW(reg.writeString("Software\\MapInfo\\Tools", "Location", "/opt/x"),
                     base::Error);
        EXPECT_FALSE(reg.openKey("Software\\MapInfo\\Tools64", true));
    }
    EXPECT_EQ(testsupport::readAll(file), before);
    EXPECT_FALSE(reg.value("Software\\MapInfo\\Tools", "Location"));
    EXPECT_FALSE(reg.keyExists("Software\\MapInfo\\Tools64"));
    EXPECT_EQ(os::Registry(file).valueNames("Software\\MapInfo\\Tools"), QStringList{"Title"});
}

TEST(Registry, ADamagedFileIsRefusedWithItsLine) {
    testsupport::TempDir dir;
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"not a hive\n", 1},
        {"Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\X]\n", 3},
        {"Windows Registry Editor Version 5.00\n\"Orphan\"=\"x\"\n", 2},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"=dword:zz\n", 3},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"=\"open\n", 3},
    };
    for (const auto& c : cases) {
        testsupport::writeAll(dir.file("bad.reg"), c.text);
        try {
            os::Registry reg(dir.file("bad.reg"));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const base::Error& e) {
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("line %1").arg(c.line)))
                << e.message().toStdString();
        }
    }
}

}  // namespace
