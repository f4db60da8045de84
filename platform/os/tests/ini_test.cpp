// INI files read the desktop's way.

#include <gtest/gtest.h>

#include <QStringEncoder>

#include "platform/base/codepage.h"
#include "platform/os/ini.h"
#include "platform/testsupport/tempdir.h"

namespace {

// Pins down the reading rules: outer spaces around names and values are dropped, one pair of
// matching double or single quotes is stripped while a lone quote stays, the first of two
// same-named keys wins ("title=second title" is not read), and a section named again in another
// case adds to the first.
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

    // Sections keep the order and spelling of their first appearance, so "[второй]" merges into
    // "Второй" rather than adding a third.
    EXPECT_EQ(ini.sections(), (QStringList{"Второй", "First"}));
    EXPECT_EQ(ini.readString("второй", "TITLE"), "Заголовок");
    EXPECT_EQ(ini.readString("Второй", "quoted"), "  spaced  ");
    EXPECT_EQ(ini.readString("Второй", "single"), "x");
    EXPECT_EQ(ini.readString("Второй", "half"), "\"open");
    EXPECT_EQ(ini.readString("Второй", "extra"), "merged");
    // A key present with an empty value reads as "", not the default; only a missing key falls
    // back to it.
    EXPECT_EQ(ini.readString("First", "empty", "default"), "");
    EXPECT_EQ(ini.readString("First", "missing", "default"), "default");
    // With no default passed, a missing section reads as an empty string.
    EXPECT_EQ(ini.readString("Third", "title"), "");
}

// A missing file raises nothing here: the object is built and simply holds no sections.
TEST(IniFile, AMissingFileHasNoSections) {
    testsupport::TempDir dir;
    EXPECT_TRUE(os::IniFile(dir.file("none.ini")).sections().isEmpty());
}

// The same file as the desktop's users save it: in the Windows Russian code page (CR LF), in
// UTF-8 with and without a byte-order mark, in UTF-16 with its mark.
TEST(IniFile, ReadsTheEncodingsTheDesktopReads) {
    const QString text = QString::fromUtf8(
        "[Лесхоз]\r\ntitle=Лесные отчеты\r\nfile=les.mbx\r\n[Отчеты]\r\ntitle=Отчеты ф. 1\r\n");
    // Encoders with default flags write no byte-order mark, so each UTF-16 case below prepends its
    // own mark bytes.
    QStringEncoder le(QStringConverter::Utf16LE), be(QStringConverter::Utf16BE);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"Windows-1251", base::encode(text, "CP1251")},
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16LE with its mark", "\xFF\xFE" + QByteArray(le(text))},
        {"UTF-16BE with its mark", "\xFE\xFF" + QByteArray(be(text))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps one case's file from being read by the next.
        testsupport::TempDir dir;
        testsupport::writeAll(dir.file("install.ini"), c.bytes);
        const os::IniFile ini(dir.file("install.ini"));
        EXPECT_EQ(ini.sections(), (QStringList{"Лесхоз", "Отчеты"}));
        EXPECT_EQ(ini.readString("лесхоз", "title"), "Лесные отчеты");
        EXPECT_EQ(ini.readString("Лесхоз", "file"), "les.mbx");
        EXPECT_EQ(ini.readString("ОТЧЕТЫ", "title"), "Отчеты ф. 1");
        EXPECT_FALSE(ini.nothingRead());
    }
}

TEST(IniFile, AFileWithTextButNoSectionIsNothingRead) {
    QStringEncoder le(QStringConverter::Utf16LE);
    const struct {
        const char* what;
        // For the binary case the array is built with an explicit length of 8, so its leading zero
        // bytes are kept instead of ending the literal.
        QByteArray bytes;
        // True where the file has text but no section came out of it, e.g. UTF-16 lacking its
        // mark.
        bool nothingRead;
    } cases[] = {
        {"UTF-16 without its mark", QByteArray(le(QStringLiteral("[A]\r\ntitle=T\r\n"))), true},
        {"lines without a section", "title=T\nfile=a.mbx\n", true},
        {"binary", QByteArray("\x00\x01\x02\x03[A]\n", 8), true},
        {"empty", "", false},
        {"comments and blanks only", "; nothing yet\r\n\r\n", false},
        {"one section", "[A]\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        testsupport::writeAll(dir.file("install.ini"), c.bytes);
        EXPECT_EQ(os::IniFile(dir.file("install.ini")).nothingRead(), c.nothingRead);
    }
    testsupport::TempDir dir;
    // A missing file counts like an empty one: nothingRead() is false.
    EXPECT_FALSE(os::IniFile(dir.file("missing.ini")).nothingRead());
}

}  // namespace
