/*
 * Tests the private temporary storage that viewed documents are copied into. PrivateTempDir gives
 * a per-user folder under TMPDIR, and WritePrivateTempFile puts each copy in a fresh subfolder of
 * it. The fixture points TMPDIR at a throwaway folder, derives the expected per-user folder name
 * from the real user id, and restores TMPDIR afterwards. The tests plant links, files and foreign
 * folders under that name, and age subfolders with utimes, to check rights, isolation from other
 * copies and cleanup. ViewCopyName is tested on its own, for which stored names and types may
 * become a copy's name.
 */
#include "core/dialogs/private_temp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/base/error.h"
#include "platform/testsupport/tempdir.h"

namespace {

// Returns only the permission bits, for example 0700, of the entry itself: lstat does not follow a
// link, so a link reports its own mode and not its target's. A failed lstat is recorded as a test
// failure and the zeroed st gives 0.
unsigned modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 0777;
}

class PrivateTempTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // qgetenv gives a null array when TMPDIR is unset, which is how TearDown tells "unset"
        // from "set but empty".
        old_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.path().toUtf8());
        folder = dir.path() + "forestry-" + QString::number(::getuid());
    }
    void TearDown() override {
        if (old_.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", old_);
        }
    }
    testsupport::TempDir dir;
    QString folder;

  private:
    // The TMPDIR value from before the test, put back by TearDown.
    QByteArray old_;
};

// The folder already exists and belongs to us: 0777 is cut down to 0700 rather than refused.
// PrivateTempDir returns it with a trailing slash.
TEST_F(PrivateTempTest, AFolderOfOursWithWiderRightsIsNarrowed) {
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    EXPECT_EQ(PrivateTempDir(), folder + "/");
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(PrivateTempTest, EachViewHasACopyOfItsOwnAndNothingIsWrittenThroughALink) {
    ASSERT_TRUE(QDir().mkpath(folder));
    testsupport::writeAll(dir.file("victim"), "keep");
    // The link sits exactly where a copy named a.pdf would go. The victim still reads "keep"
    // afterwards, which shows nothing was written through the link.
    ASSERT_TRUE(QFile::link(dir.file("victim"), folder + "/a.pdf"));
    const QString first = WritePrivateTempFile("a.pdf", "first");
    const QString second = WritePrivateTempFile("a.pdf", "second");
    // Two documents stored under one name: the viewer of the first keeps showing the first.
    EXPECT_NE(first, second);
    EXPECT_EQ(testsupport::readAll(first), QByteArray("first"));
    EXPECT_EQ(testsupport::readAll(second), QByteArray("second"));
    EXPECT_EQ(testsupport::readAll(dir.file("victim")), QByteArray("keep"));
    for (const QString& copy : {first, second}) {
        EXPECT_TRUE(copy.startsWith(folder + "/")) << copy.toStdString();
        EXPECT_TRUE(copy.endsWith("/a.pdf")) << copy.toStdString();
        // Each copy is 0600, and the subfolder holding it is 0700.
        EXPECT_EQ(modeOf(copy), 0600u);
        EXPECT_EQ(modeOf(QFileInfo(copy).path()), 0700u);
    }
}

TEST_F(PrivateTempTest, ViewFoldersOlderThanADayAreRemovedByALaterView) {
    const QString kept = WritePrivateTempFile("new.pdf", "new");
    const QString old = WritePrivateTempFile("old.pdf", "old");
    const QByteArray oldFolder = QFile::encodeName(QFileInfo(old).path());
    // utimes takes the access time and the modification time. Both are set two days back, so this
    // subfolder counts as older than a day.
    const timeval twoDaysAgo[2] = {{::time(nullptr) - 2 * 24 * 3600, 0},
                                   {::time(nullptr) - 2 * 24 * 3600, 0}};
    ASSERT_EQ(::utimes(oldFolder.constData(), twoDaysAgo), 0);
    // Writing another copy is what sweeps out aged subfolders. The subfolder made moments ago
    // survives.
    WritePrivateTempFile("next.pdf", "next");
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(oldFolder)));
    EXPECT_EQ(testsupport::readAll(kept), QByteArray("new"));
}

// Anybody may leave an entry under the folder's name in a shared temporary folder: nothing is
// written through it, and viewing works from a fresh private folder beside it.
TEST_F(PrivateTempTest, ANameTakenByAnythingElseGivesAFreshPrivateFolder) {
    // Each case names a kind of entry and a function that plants it at the per-user folder's name.
    // The function returns false when the entry cannot be planted, and the case is then skipped.
    struct Case {
        const char* what;
        std::function<bool()> plant;
    };
    ASSERT_TRUE(QDir().mkpath(dir.file("elsewhere")));
    const Case cases[] = {
        {"a link to a folder", [&] { return QFile::link(dir.file("elsewhere"), folder); }},
        {"a link to nothing", [&] { return QFile::link(dir.file("nowhere"), folder); }},
        {"a plain file",
         [&] {
             testsupport::writeAll(folder, "x");
             return true;
         }},
        {"another user's folder",
         [&] {
             // Only a user who may give files away can plant one; others skip this case.
             return QDir().mkpath(folder) &&
                    ::chown(QFile::encodeName(folder).constData(), 54321, 54321) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both removals run because the previous case may have left a file or link, which
        // QFile::remove clears, or a folder, which removeRecursively clears.
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        if (!c.plant()) {
            continue;
        }
        const QString written = WritePrivateTempFile("a.pdf", "bytes");
        EXPECT_EQ(testsupport::readAll(written), QByteArray("bytes"));
        EXPECT_FALSE(written.startsWith(folder + "/")) << written.toStdString();
        // The fresh folder is named after the taken one plus a dash. PrivateTempDir reports it
        // from then on, so later copies go there too.
        EXPECT_TRUE(written.startsWith(folder + "-")) << written.toStdString();
        const QString own = PrivateTempDir();
        EXPECT_TRUE(written.startsWith(own));
        // chopped(1) drops the trailing slash so that lstat looks at the folder itself.
        EXPECT_EQ(modeOf(own.chopped(1)), 0700u);
        // The linked-to folder stays empty, and the dangling link's target is never created.
        EXPECT_TRUE(QDir(dir.file("elsewhere")).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir.file("nowhere")));
    }
}

// The name a viewed copy gets: only what a viewer shows, under a name the file system takes.
TEST(ViewCopyName, OnlyDocumentsAViewerShowsAreNamedAndEveryStoredNameGetsOne) {
    // 157 two-byte characters make 314 bytes, over the 255-byte limit. The expected name keeps 125
    // characters (250 bytes) plus ".pdf", for 254 bytes.
    const QString longBase = QString(157, QChar(0x0416));  // 314 bytes in UTF-8
    struct Case {
        QString stored;
        QString type;
        QString named;  // empty: refused
    };
    const Case cases[] = {
        {"scan.pdf", "PDF", "scan.pdf"},
        {"Схема.PDF", "pdf", "Схема.PDF"},
        {"scan.jpeg", "JPG", "scan.jpeg"},
        {"archive.zip", "", "archive.zip"},
        {"x", "PDF", "x.pdf"},
        {"", "PDF", "Документ.pdf"},
        {"C:\\Сканы\\", "PDF", "Документ.pdf"},
        {"..", "ZIP", "Документ.zip"},
        {longBase + ".pdf", "PDF", QString(125, QChar(0x0416)) + ".pdf"},
        // Anything a desktop could run, whatever the type says.
        {"Схема.desktop", "PDF", ""},
        {"scan.sh", "PDF", ""},
        {"tool.jar", "ZIP", ""},
        {"Схема.pdf.exe", "PDF", ""},
        {"scan.pdf", "ZIP", ""},
        {"", "EXE", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stored + " / " + c.type).toStdString());
        // An empty expected name means ViewCopyName must throw base::Error with a message that
        // begins with the stored name in quotes.
        if (c.named.isEmpty()) {
            try {
                ViewCopyName(c.stored, c.type);
                ADD_FAILURE() << "not refused";
            } catch (const base::Error& e) {
                EXPECT_TRUE(
                    e.message().startsWith("Образ документа \"" + c.stored + "\" не открыт"))
                    << e.message().toStdString();
            }
            continue;
        }
        const QString named = ViewCopyName(c.stored, c.type);
        EXPECT_EQ(named, c.named);
        // Every accepted name must fit in 255 bytes once encoded for the file system.
        EXPECT_LE(QFile::encodeName(named).size(), 255);
    }
}

}  // namespace
