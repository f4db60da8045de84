// Why a system call failed, as the user reads it: the system's own texts are English.

#include "platform/base/error_text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cerrno>

#include "platform/testsupport/tempdir.h"

namespace {

TEST(ErrorText, EveryErrorNumberReadsInRussian) {
    struct Case {
        int error;
        const char* text;
    };
    for (const Case& c :
         {Case{ENOSPC, "недостаточно места на диске"}, Case{EDQUOT, "недостаточно места на диске"},
          Case{EACCES, "нет прав доступа"}, Case{EROFS, "диск доступен только для чтения"},
          Case{ENOENT, "файл или папка не найдены"}}) {
        EXPECT_EQ(base::errorText(c.error), QString::fromUtf8(c.text)) << c.error;
    }
    // No number the system has, nor one it has not, brings a word of English.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (int error = 0; error < 200; ++error) {
        const QString text = base::errorText(error);
        EXPECT_FALSE(text.isEmpty()) << error;
        EXPECT_FALSE(text.contains(latin)) << error << ": " << text.toStdString();
    }
}

TEST(ErrorText, AFileThatCannotBeOpenedSaysWhy) {
    testsupport::TempDir dir;
    testsupport::writeAll(dir.file("file"), "x");
    EXPECT_EQ(base::readFailureText(dir.file("missing")), "файл или папка не найдены");
    EXPECT_EQ(base::readFailureText(dir.file("file/inside")),
              "в пути к файлу вместо папки стоит файл");
}

}  // namespace
