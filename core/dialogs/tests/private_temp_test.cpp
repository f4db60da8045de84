#include "core/dialogs/private_temp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/base/error.h"
#include "platform/testsupport/tempdir.h"

namespace {

unsigned modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 0777;
}

class PrivateTempTest : public ::testing::Test {
  protected:
    void SetUp() override {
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
    QByteArray old_;
};

TEST_F(PrivateTempTest, AFolderOfOursWithWiderRightsIsNarrowed) {
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    EXPECT_EQ(PrivateTempDir(), folder + "/");
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(PrivateTempTest, ALinkPlantedAtTheNameIsReplacedNotFollowed) {
    ASSERT_TRUE(QDir().mkpath(folder));
    testsupport::writeAll(dir.file("victim"), "keep");
    ASSERT_TRUE(QFile::link(dir.file("victim"), folder + "/a.pdf"));
    const QString written = WritePrivateTempFile("a.pdf", "new");
    EXPECT_EQ(testsupport::readAll(written), QByteArray("new"));
    EXPECT_EQ(testsupport::readAll(dir.file("victim")), QByteArray("keep"));
    EXPECT_EQ(modeOf(written), 0600u);
    // A second view of the same name replaces the first copy.
    EXPECT_EQ(testsupport::readAll(WritePrivateTempFile("a.pdf", "again")), QByteArray("again"));
}

TEST_F(PrivateTempTest, AFolderThatIsALinkIsRefused) {
    ASSERT_TRUE(QDir().mkpath(dir.file("elsewhere")));
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), folder));
    EXPECT_THROW(WritePrivateTempFile("a.pdf", "x"), base::Error);
    EXPECT_TRUE(QDir(dir.file("elsewhere")).isEmpty());
}

}  // namespace
