#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>

#include "platform/base/save_file.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"

namespace {

using base::SaveFailure;
using testsupport::FaultyFileLayer;

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

const QByteArray kOld = QByteArray(708, 'o');
const QByteArray kNew = QByteArray(8341, 'n');

TEST(SaveFile, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("forestry.cfg"));
    ASSERT_TRUE(base::saveFile(path, kOld).ok());
    EXPECT_EQ(testsupport::readAll(path), kOld);

    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const base::SaveResult r = base::saveFile(path, kNew);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.message().isEmpty());
    EXPECT_EQ(testsupport::readAll(path), kNew);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("forestry.cfg")});

    // An empty file is a file too.
    EXPECT_TRUE(base::saveFile(path, QByteArray()).ok());
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(SaveFile, ALinkKeepsPointingAtTheReplacedFile) {
    testsupport::TempDir dir;
    const QString target = dir.file(QStringLiteral("real.xml"));
    const QString link = dir.file(QStringLiteral("link.xml"));
    testsupport::writeAll(target, kOld);
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(base::saveFile(link, kNew).ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::readAll(target), kNew);
}

// Every way the device can fail leaves the old file byte for byte, no temporary file beside it,
// and a message with the file's name and the kind of failure.
TEST(SaveFile, AFailingDeviceLeavesTheOldFileAndSaysWhy) {
    struct Case {
        const char* name;
        std::function<void(FaultyFileLayer&)> fault;
        SaveFailure expected;
    };
    const Case cases[] = {
        {"full after a short write", [](FaultyFileLayer& f) { f.spaceLeft = 4096; },
         SaveFailure::NoSpace},
        {"full from the start", [](FaultyFileLayer& f) { f.spaceLeft = 0; }, SaveFailure::NoSpace},
        {"tail lost without a word",
         [](FaultyFileLayer& f) {
             f.spaceLeft = 4096;
             f.silentLoss = true;
         },
         SaveFailure::NoSpace},
        {"no room for a new file", [](FaultyFileLayer& f) { f.openError = ENOSPC; },
         SaveFailure::NoSpace},
        {"quota exceeded", [](FaultyFileLayer& f) { f.openError = EDQUOT; }, SaveFailure::NoSpace},
        {"read-only device", [](FaultyFileLayer& f) { f.openError = EROFS; },
         SaveFailure::ReadOnly},
        {"flush fails", [](FaultyFileLayer& f) { f.syncError = EIO; }, SaveFailure::Other},
        {"close reports the full device", [](FaultyFileLayer& f) { f.closeError = ENOSPC; },
         SaveFailure::NoSpace},
        {"rename refused", [](FaultyFileLayer& f) { f.renameError = EACCES; },
         SaveFailure::AccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString path = dir.file(QStringLiteral("forestry.cfg"));
        testsupport::writeAll(path, kOld);
        base::SaveResult r;
        {
            FaultyFileLayer layer;
            c.fault(layer);
            r = base::saveFile(path, kNew);
        }
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.failure(), c.expected);
        EXPECT_EQ(r.fileName(), path);
        EXPECT_TRUE(r.keptOld());
        EXPECT_TRUE(r.message().contains(path)) << r.message().toStdString();
        EXPECT_TRUE(r.message().endsWith(QStringLiteral("Прежний файл сохранен без изменений.")));
        if (c.expected == SaveFailure::NoSpace) {
            EXPECT_TRUE(r.message().startsWith(QStringLiteral("Недостаточно места на диске")))
                << r.message().toStdString();
        }
        EXPECT_EQ(testsupport::readAll(path), kOld);
        EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("forestry.cfg")});
    }
}

TEST(SaveFile, AMissingFolderOrAFolderInTheWayIsNamed) {
    testsupport::TempDir dir;
    const base::SaveResult noFolder = base::saveFile(dir.file(QStringLiteral("no/x.xml")), kNew);
    EXPECT_EQ(noFolder.failure(), SaveFailure::NoFolder);
    EXPECT_FALSE(noFolder.keptOld());
    EXPECT_EQ(noFolder.message(), QStringLiteral("Не найдена папка файла \"%1\": файл не записан.")
                                      .arg(dir.file(QStringLiteral("no/x.xml"))));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    const base::SaveResult folder = base::saveFile(dir.file(QStringLiteral("taken")), kNew);
    EXPECT_EQ(folder.failure(), SaveFailure::IsFolder);
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("taken"))).isDir());
}

TEST(SaveFile, TheThrowingFormCarriesTheResult) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("report.pdf"));
    FaultyFileLayer layer;
    layer.spaceLeft = 100;
    try {
        base::saveFileOrThrow(path, kNew);
        FAIL() << "no error";
    } catch (const base::SaveError& e) {
        EXPECT_EQ(e.result().failure(), SaveFailure::NoSpace);
        EXPECT_EQ(e.message(),
                  QStringLiteral("Недостаточно места на диске: файл \"%1\" не записан.").arg(path));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

// The kernel's own full device, where this machine lets a test mount one.
TEST(SaveFile, OnARealFullDeviceTheOldFileSurvives) {
    testsupport::SmallDevice device(64 * 1024);
    if (!device.available()) {
        GTEST_SKIP() << "mounting a small device is not permitted here";
    }
    const QString path = device.path() + QStringLiteral("forestry.cfg");
    ASSERT_TRUE(base::saveFile(path, kOld).ok());
    device.fill();
    const base::SaveResult r = base::saveFile(path, kNew);
    EXPECT_EQ(r.failure(), SaveFailure::NoSpace) << r.message().toStdString();
    EXPECT_EQ(testsupport::readAll(path), kOld);
    EXPECT_EQ(filesIn(device.path()),
              (QStringList{QStringLiteral("filler"), QStringLiteral("forestry.cfg")}));
}

}  // namespace
