#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <chrono>
#include <future>

#include "core/log.h"
#include "platform/base/codepage.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"

namespace {

using testsupport::readAll;
using testsupport::TempDir;

const QRegularExpression kLongStamp(
    QStringLiteral(R"(^\[\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d \d{3}\] )"));
const QRegularExpression kShortStamp(QStringLiteral(R"(^\[\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d\] )"));

TEST(Log, KindsSelectTheirFiles) {
    struct Case {
        int kind;
        const char* file;  // nullptr: nothing is written
    };
    const Case cases[] = {{16, "log_forestry.txt"},
                          {1, "log_vesmar.txt"},
                          {4, "log_vesmar.txt"},
                          {8, "log_vesmar.txt"},
                          {2, "log_kolind.txt"},
                          {3, nullptr},
                          {0, nullptr},
                          {-1, nullptr}};
    for (const Case& c : cases) {
        TempDir dir;
        CreateLog(dir.path(), c.kind, QStringLiteral("start"));
        WriteLog(dir.path(), c.kind, QStringLiteral("next"));
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        if (c.file == nullptr) {
            EXPECT_TRUE(files.isEmpty()) << c.kind;
        } else {
            EXPECT_EQ(files, QStringList{QString::fromLatin1(c.file)}) << c.kind;
            const QList<QByteArray> lines =
                readAll(dir.file(QString::fromLatin1(c.file))).split('\n');
            ASSERT_EQ(lines.size(), 3) << c.kind;  // two entries and the empty rest
            EXPECT_TRUE(kShortStamp.match(QString::fromLatin1(lines[0])).hasMatch());
            EXPECT_TRUE(lines[0].endsWith("] start\r"));
            EXPECT_TRUE(kLongStamp.match(QString::fromLatin1(lines[1])).hasMatch());
            EXPECT_TRUE(lines[1].endsWith("] next\r"));
        }
    }
}

TEST(Log, CreateTruncatesAndWriteNeverCreates) {
    TempDir dir;
    WriteLog(dir.path(), 16, QStringLiteral("lost"));
    EXPECT_FALSE(QFile::exists(dir.file("log_forestry.txt")));
    CreateLog(dir.path(), 16, QStringLiteral("one"));
    WriteLog(dir.path(), 16, QStringLiteral("two"));
    CreateLog(dir.path(), 16, QStringLiteral("three"));
    const QByteArray text = readAll(dir.file("log_forestry.txt"));
    EXPECT_EQ(text.count("\r\n"), 1);
    EXPECT_TRUE(text.endsWith("] three\r\n"));
}

TEST(Log, FolderWithTrailingSeparatorAndEmptyFolder) {
    TempDir dir;
    EXPECT_EQ(LogFilePath(dir.path(), 16), dir.path() + "/log_forestry.txt");
    CreateLog(dir.path(), 16, QStringLiteral("x"));
    EXPECT_TRUE(QFile::exists(dir.file("log_forestry.txt")));
    EXPECT_TRUE(LogFilePath(QString(), 16).isEmpty());
    CreateLog(QString(), 16, QStringLiteral("x"));  // writes nothing, fails nothing
}

// A folder the log cannot be written in, in ways that deny root as well (the tests may run as
// root, for whom a read-only folder is writable): the log stays silent, creates nothing and
// leaves what stands in its way as it was.
TEST(Log, MissingOrReadOnlyFolderFailsNothing) {
    struct Case {
        const char* name;
        const char* folder;  // below the temporary folder
        const char* setUp;   // what stands in the way, made before the log is written
    };
    const Case cases[] = {
        {"missing folder", "no/such/folder/", nullptr},
        {"a file where a folder should be", "plain/sub/", "plain"},
        {"a folder where the log file should be", "", "log_forestry.txt/"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ui::testing::FakeServices fake;
        const QString setUp = c.setUp != nullptr ? QString::fromLatin1(c.setUp) : QString();
        if (setUp.endsWith(u'/')) {
            ASSERT_TRUE(QDir().mkpath(dir.file(setUp))) << c.name;
        } else if (!setUp.isEmpty()) {
            testsupport::writeAll(dir.file(setUp), "kept");
        }
        const QString folder = dir.file(QString::fromLatin1(c.folder));
        CreateLog(folder, 16, QStringLiteral("x"));
        WriteLog(folder, 16, QStringLiteral("y"));
        EXPECT_TRUE(fake.messages.isEmpty()) << c.name;
        const QStringList left =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (setUp.isEmpty()) {
            EXPECT_TRUE(left.isEmpty()) << c.name << ": " << left.join(", ").toStdString();
        } else if (setUp.endsWith(u'/')) {
            EXPECT_EQ(left, QStringList{setUp.chopped(1)}) << c.name;
            EXPECT_TRUE(QFileInfo(dir.file(setUp)).isDir()) << c.name;
            EXPECT_TRUE(QDir(dir.file(setUp)).isEmpty()) << c.name;
        } else {
            EXPECT_EQ(left, QStringList{setUp}) << c.name;
            EXPECT_EQ(readAll(dir.file(setUp)), "kept") << c.name;
        }
    }
}

TEST(Log, CyrillicIsWrittenInTheSystemCodePage) {
    base::setSystemCodePage(QStringLiteral("CP1251"));
    TempDir dir;
    CreateLog(dir.path(), 16, QStringLiteral("Лес"));
    base::setSystemCodePage(QString());
    EXPECT_TRUE(readAll(dir.file("log_forestry.txt")).endsWith("] \xCB\xE5\xF1\r\n"));
}

TEST(Log, WhatTheCodePageCannotHoldIsAQuestionMark) {
    base::setSystemCodePage(QStringLiteral("CP1251"));
    TempDir dir;
    CreateLog(dir.path(), 16, QStringLiteral("Лес \u4E2D\U0001F332 ok"));
    base::setSystemCodePage(QString());
    EXPECT_TRUE(readAll(dir.file("log_forestry.txt")).endsWith("] \xCB\xE5\xF1 ?? ok\r\n"));
}

// "Начало работы Қазақстан" as a Kazakh desktop's host passes it (PT154).
const QByteArray kKazakhHostText =
    QByteArray::fromHex("cde0f7e0ebee20f0e0e1eef2fb208de0e7e09df1f2e0ed");

// A code set Qt's converters do not know (PT154) is written through the C library's: the host's
// text and ours in the desktop's code set, and nothing to tell.
TEST(Log, ACodeSetQtDoesNotKnowIsTheLogsToo) {
    base::setSystemCodePage(QStringLiteral("PT154"));
    TempDir dir;
    CreateLog(dir.path(), 16, base::fromSystem(kKazakhHostText));
    WriteLog(dir.path(), 16, QStringLiteral("Лес: ") + base::fromSystem(kKazakhHostText));
    base::setSystemCodePage(QString());
    const QList<QByteArray> lines = readAll(dir.file("log_forestry.txt")).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("] " + kKazakhHostText + "\r")) << lines[0].toHex().constData();
    EXPECT_TRUE(lines[1].endsWith("] \xcb\xe5\xf1: " + kKazakhHostText + "\r"))
        << lines[1].toHex().constData();
}

// A code set no converter knows: our texts in UTF-8, told once, and the host's text as the
// bytes it came as.
TEST(Log, AnUnknownCodeSetIsWrittenAsUtf8AndToldOnce) {
    base::setSystemCodePage(QStringLiteral("PT154-unknown"));
    TempDir dir;
    CreateLog(dir.path(), 16, QStringLiteral("Лес"));
    WriteLog(dir.path(), 16, QStringLiteral("второй"));
    WriteLog(dir.path(), 16, base::fromSystem(kKazakhHostText));
    base::setSystemCodePage(QString());
    const QList<QByteArray> lines = readAll(dir.file("log_forestry.txt")).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].endsWith("] Лес\r"));
    EXPECT_TRUE(lines[1].contains("PT154-unknown")) << lines[1].constData();
    EXPECT_TRUE(lines[1].contains("UTF-8"));
    EXPECT_TRUE(lines[2].endsWith("] второй\r"));
    EXPECT_TRUE(lines[3].endsWith("] " + kKazakhHostText + "\r")) << lines[3].toHex().constData();
}

// What stands under the log's name but is no file (a named pipe nobody reads, one that is
// read, a device behind a link) is skipped like an unwritable log: the call returns at once,
// nothing is written into it and it is left as it was.
TEST(Log, APipeOrADeviceIsSkippedWithoutWaiting) {
    struct Case {
        const char* name;
        bool reader;  // a pipe whose other end is open
        bool device;  // a link to /dev/null instead of a pipe
    };
    const Case cases[] = {
        {"pipe nobody reads", false, false},
        {"pipe that is read", true, false},
        {"link to a device", false, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString path = dir.file("log_forestry.txt");
        const QByteArray name = QFile::encodeName(path);
        if (c.device) {
            ASSERT_EQ(::symlink("/dev/null", name.constData()), 0) << c.name;
        } else {
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0) << c.name;
        }
        const int reader = c.reader ? ::open(name.constData(), O_RDONLY | O_NONBLOCK) : -1;
        auto done = std::async(std::launch::async, [&] {
            CreateLog(dir.path(), 16, QStringLiteral("start"));
            WriteLog(dir.path(), 16, QStringLiteral("next"));
        });
        const bool returned = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!returned) {
            // Free the blocked writer, so that the test ends with its failure.
            const int unblock = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
            done.wait();
            ::close(unblock);
        }
        EXPECT_TRUE(returned) << c.name;
        if (reader >= 0) {
            char buffer[64];
            EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << c.name;
            ::close(reader);
        }
        struct stat st {};
        ASSERT_EQ(::lstat(name.constData(), &st), 0) << c.name;
        EXPECT_EQ(c.device ? S_ISLNK(st.st_mode) : S_ISFIFO(st.st_mode), true) << c.name;
    }
}

}  // namespace
