// INI files read the desktop's way.

#include <gtest/gtest.h>

#include "platform/os/ini.h"
#include "platform/testsupport/tempdir.h"

namespace {

TEST(IniFile, SectionsInFileOrderAndValuesTheDesktopsWay) {
    testsupport::TempDir dir;
    testsupport::writeAll(dir.file("a.ini"),
                          "\xEF\xBB\xBF; a comment\r\n"
                          "orphan=ignored\r\n"
                          "[Второй]\r\n"
                          "  Title  =  Заголовок  \r\n"
                          "quoted=\"  spaced  \"\r\n"
                          "single='x'\r\n"
                          "half=\"open\r\n"
                          "no equals sign\r\n"
                          "title=second title\r\n"
                          "[First]\r\n"
                          "empty=\r\n"
                          "[второй]\r\n"
                          "extra=merged\r\n");
    const os::IniFile ini(dir.file("a.ini"));

    EXPECT_EQ(ini.sections(), (QStringList{"Второй", "First"}));
    EXPECT_EQ(ini.readString("второй", "TITLE"), "Заголовок");
    EXPECT_EQ(ini.readString("Второй", "quoted"), "  spaced  ");
    EXPECT_EQ(ini.readString("Второй", "single"), "x");
    EXPECT_EQ(ini.readString("Второй", "half"), "\"open");
    EXPECT_EQ(ini.readString("Второй", "extra"), "merged");
    EXPECT_EQ(ini.readString("First", "empty", "default"), "");
    EXPECT_EQ(ini.readString("First", "missing", "default"), "default");
    EXPECT_EQ(ini.readString("Third", "title"), "");
}

TEST(IniFile, AMissingFileHasNoSections) {
    testsupport::TempDir dir;
    EXPECT_TRUE(os::IniFile(dir.file("none.ini")).sections().isEmpty());
}

}  // namespace
