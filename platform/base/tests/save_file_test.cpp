#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>
#include <cerrno>
#include <functional>

#include "platform/base/save_file.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/unprivileged.h"

namespace {

using base::SaveFailure;
using testsupport::FaultyFileLayer;

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

const QByteArray kOld = QByteArray(708, 'o');
const QByteArray kNew = QByteArray(8341, 'n');

// What a file holds, short enough for a failure message: its size and its distinct bytes.
std::string contentOf(const QByteArray& bytes) {
    std::string distinct;
    for (const char c : bytes) {
        if (distinct.find(c) == std::string::npos) {
            distinct += c;
        }
    }
    return std::to_string(bytes.size()) + " bytes of \"" + distinct + "\"";
}

// The ordinary users and group of the permission cases (root ignores modes).
constexpr uid_t kUserA = 65533;
constexpr uid_t kUserB = 65534;
constexpr gid_t kGroupB = 65534;  // B's own group
constexpr gid_t kShared = 65532;  // a group A and B share

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

std::string contentOf(const QString& path) {
    return QFile::exists(path) ? contentOf(testsupport::readAll(path)) : "no file";
}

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
        for (const bool unnamedFiles : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (unnamedFiles ? "" : ", hidden named files"));
            testsupport::TempDir dir;
            const QString path = dir.file(QStringLiteral("forestry.cfg"));
            testsupport::writeAll(path, kOld);
            base::SaveResult r;
            {
                FaultyFileLayer layer;
                layer.unnamedFiles = unnamedFiles;
                c.fault(layer);
                r = base::saveFile(path, kNew);
            }
            EXPECT_FALSE(r.ok());
            EXPECT_EQ(r.failure(), c.expected);
            EXPECT_EQ(r.fileName(), path);
            EXPECT_TRUE(r.keptOld());
            EXPECT_TRUE(r.message().contains(path)) << r.message().toStdString();
            EXPECT_TRUE(
                r.message().endsWith(QStringLiteral("Прежний файл сохранен без изменений.")));
            if (c.expected == SaveFailure::NoSpace) {
                EXPECT_TRUE(r.message().startsWith(QStringLiteral("Недостаточно места на диске")))
                    << r.message().toStdString();
            }
            EXPECT_EQ(testsupport::readAll(path), kOld);
            EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("forestry.cfg")});
        }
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

// ---------------------------------------------------------------------------------------------
// Links

QByteArray linkText(const QString& link) {
    QByteArray text(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), text.data(), text.size());
    return n < 0 ? QByteArray() : text.left(n);
}

void makeLink(const QString& text, const QString& link) {
    ASSERT_EQ(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(link).constData()),
              0)
        << link.toStdString();
}

// The link is resolved by the file system, level by level, folders included; relative link texts
// count from the folder the link lies in, not from the path that was given.
TEST(SaveFile, LinksAreFollowedToTheFileTheyFinallyName) {
    struct Case {
        const char* name;
        QStringList folders;
        QList<QPair<QString, QString>> links;  // link, text
        QString save;                          // the path given to the save
        QString real;                          // the file that must receive the bytes
    };
    const Case cases[] = {
        {"a chain of relative links",
         {"app", "conf"},
         {{"app/forestry.cfg", "../conf/current.cfg"}, {"conf/current.cfg", "forestry-2024.cfg"}},
         "app/forestry.cfg",
         "conf/forestry-2024.cfg"},
        // home/etc is a decoy: the path text would lead there.
        {"a link inside a linked folder",
         {"home", "home/etc", "opt/forestry", "opt/etc"},
         {{"home/forestry", "../opt/forestry"},
          {"opt/forestry/forestry.cfg", "../etc/forestry.cfg"}},
         "home/forestry/forestry.cfg",
         "opt/etc/forestry.cfg"},
        {"a linked folder only",
         {"opt/forestry"},
         {{"forestry", "opt/forestry"}},
         "forestry/forestry.cfg",
         "opt/forestry/forestry.cfg"},
        {"an absolute link to a relative one",
         {"app", "conf"},
         {{"app/forestry.cfg", "@/conf/current.cfg"}, {"conf/current.cfg", "real.cfg"}},
         "app/forestry.cfg",
         "conf/real.cfg"},
    };
    for (const Case& c : cases) {
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (existing ? ", file exists" : ", new file"));
            testsupport::TempDir dir;
            const QString root = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
            for (const QString& folder : c.folders) {
                ASSERT_TRUE(QDir(root).mkpath(folder));
            }
            for (const auto& [link, text] : c.links) {
                QString t = text;
                makeLink(t.replace(QLatin1Char('@'), root.chopped(1)), root + link);
            }
            if (existing) {
                testsupport::writeAll(root + c.real, kOld);
            }
            const base::SaveResult r = base::saveFile(root + c.save, kNew);
            ASSERT_TRUE(r.ok()) << r.message().toStdString();
            EXPECT_EQ(r.fileName(), root + c.save);
            EXPECT_EQ(contentOf(root + c.real), contentOf(kNew));
            for (const auto& [link, text] : c.links) {
                QString t = text;
                EXPECT_EQ(linkText(root + link), QFile::encodeName(t.replace('@', root.chopped(1))))
                    << link.toStdString();
            }
            if (c.folders.contains(QStringLiteral("home/etc"))) {
                EXPECT_TRUE(filesIn(root + QStringLiteral("home/etc")).isEmpty());
            }
        }
    }
}

TEST(SaveFile, ALinkLoopIsNamedAndChangesNothing) {
    testsupport::TempDir dir;
    makeLink(QStringLiteral("b.cfg"), dir.file(QStringLiteral("a.cfg")));
    makeLink(QStringLiteral("a.cfg"), dir.file(QStringLiteral("b.cfg")));
    const base::SaveResult r = base::saveFile(dir.file(QStringLiteral("a.cfg")), kNew);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message().contains(dir.file(QStringLiteral("a.cfg"))))
        << r.message().toStdString();
    EXPECT_EQ(linkText(dir.file(QStringLiteral("a.cfg"))), "b.cfg");
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("a.cfg"), QStringLiteral("b.cfg")}));
}

// The other names of a file (hard links) and the users it is shared with one by one (an access
// list) are the file's as much as its bytes.
TEST(SaveFile, AFileKeepsItsOtherNamesAndItsAccessList) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("forestry.cfg"));
    const QString other = dir.file(QStringLiteral("copy.cfg"));
    testsupport::writeAll(path, kOld);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_TRUE(base::saveFile(path, kNew).ok());
    EXPECT_EQ(contentOf(other), contentOf(kNew));
    EXPECT_EQ(statOf(path).st_ino, statOf(other).st_ino);

    // owner rw, user B rw, group r, mask rw, others nothing: the form the kernel stores.
    const auto entry = [](quint16 tag, quint16 perm, quint32 id) {
        QByteArray e(8, '\0');
        qToLittleEndian(tag, e.data());
        qToLittleEndian(perm, e.data() + 2);
        qToLittleEndian(id, e.data() + 4);
        return e;
    };
    QByteArray acl(4, '\0');
    qToLittleEndian(quint32(2), acl.data());
    acl += entry(0x01, 6, 0xFFFFFFFF) + entry(0x02, 6, kUserB) + entry(0x04, 4, 0xFFFFFFFF) +
           entry(0x10, 6, 0xFFFFFFFF) + entry(0x20, 0, 0xFFFFFFFF);
    const QString shared = dir.file(QStringLiteral("shared.cfg"));
    testsupport::writeAll(shared, kOld);
    const QByteArray name = QFile::encodeName(shared);
    if (::setxattr(name.constData(), "system.posix_acl_access", acl.constData(), acl.size(), 0) !=
        0) {
        GTEST_SKIP() << "this file system keeps no access lists";
    }
    ASSERT_TRUE(base::saveFile(shared, kNew).ok());
    EXPECT_EQ(contentOf(shared), contentOf(kNew));
    QByteArray kept(256, '\0');
    const ssize_t n =
        ::getxattr(name.constData(), "system.posix_acl_access", kept.data(), kept.size());
    EXPECT_EQ(n < 0 ? QByteArray() : kept.left(n), acl);
}

// ---------------------------------------------------------------------------------------------
// Names up to the system's limit

TEST(SaveFile, NamesUpToTheSystemsLimitAreSaved) {
    const QString cyrillic = QString(125, QChar(0x0430)) + QStringLiteral(".pdf");
    const QString names[] = {cyrillic, QString(255, QLatin1Char('x')),
                             QString(249, QLatin1Char('y')) + QStringLiteral(".a.xml")};
    for (const QString& name : names) {
        SCOPED_TRACE(QFile::encodeName(name).size());
        testsupport::TempDir dir;
        const QString path = dir.file(name);
        ASSERT_LE(QFile::encodeName(name).size(), 255);
        const base::SaveResult created = base::saveFile(path, kOld);
        ASSERT_TRUE(created.ok()) << created.message().toStdString();
        const base::SaveResult replaced = base::saveFile(path, kNew);
        ASSERT_TRUE(replaced.ok()) << replaced.message().toStdString();
        EXPECT_EQ(contentOf(path), contentOf(kNew));
        EXPECT_EQ(filesIn(dir.path()), QStringList{name});
    }
}

// ---------------------------------------------------------------------------------------------
// Saves in other processes: another user, a second save at the same time, a killed save

const QString kProbe = QStringLiteral(FX_SAVE_FILE_PROBE);

struct ProbeRun {
    int exitCode = -1;
    QString output;
};

// Runs the probe as user B (with the shared group when inShared) and waits for it. B keeps the
// recovery copies of its saves in a state folder of its own, as in its home.
ProbeRun saveAsUserB(const QStringList& arguments, bool inShared) {
    testsupport::TempDir state;
    EXPECT_EQ(::chown(QFile::encodeName(state.path()).constData(), kUserB, kGroupB), 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    p.setProcessEnvironment(env);
    QStringList args{
        QStringLiteral("--reuid=%1").arg(kUserB), QStringLiteral("--regid=%1").arg(kGroupB),
        inShared ? QStringLiteral("--groups=%1").arg(kShared) : QStringLiteral("--clear-groups"),
        kProbe};
    p.start(QStringLiteral("setpriv"), args + arguments);
    p.waitForFinished(60000);
    ProbeRun run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = QString::fromUtf8(p.readAllStandardOutput());
    if (run.exitCode == 2 || !p.readAllStandardError().isEmpty()) {
        run.output += QStringLiteral(" [probe could not run]");
    }
    return run;
}

bool canRunAsOtherUsers() {
    static const bool can = testsupport::canRunAs(kUserB, kGroupB, kShared);
    return can;
}

void setOwner(const QString& path, uid_t user, gid_t group, mode_t mode) {
    const QByteArray p = QFile::encodeName(path);
    ASSERT_EQ(::chown(p.constData(), user, group), 0);
    ASSERT_EQ(::chmod(p.constData(), mode), 0);
}

// User B saves a file whose folder and file belong to others, as on a shared installation.
TEST(SaveFile, AReplacedFileKeepsItsOwnerGroupAndPermissionsOrIsLeftAlone) {
    if (!canRunAsOtherUsers()) {
        GTEST_SKIP() << "running as another user needs root, setpriv and a kernel that lets it";
    }
    struct Case {
        const char* name;
        uid_t folderUser;
        gid_t folderGroup;
        mode_t folderMode;
        uid_t fileUser;
        gid_t fileGroup;
        mode_t fileMode;
        QStringList options;  // of the probe
        int exitCode;
        QString message;  // %1: the file's path
        bool replaced;
    };
    const QString kept = QStringLiteral(" Прежний файл сохранен без изменений.");
    const Case cases[] = {
        {"A's file shared with the group, in a group-writable folder",
         0,
         kShared,
         0770,
         kUserA,
         kShared,
         0660,
         {},
         0,
         QString(),
         true},
        {"B's own file kept in the shared group",
         kUserB,
         kGroupB,
         0755,
         kUserB,
         kShared,
         0640,
         {},
         0,
         QString(),
         true},
        {"a writable file in the administrator's folder",
         0,
         0,
         0755,
         0,
         kShared,
         0664,
         {},
         0,
         QString(),
         true},
        {"in place, the device fills: the old bytes are written back",
         0,
         0,
         0755,
         0,
         kShared,
         0664,
         {QStringLiteral("--space-left"), QStringLiteral("3000")},
         1,
         QStringLiteral("Недостаточно места на диске: файл \"%1\" не записан.") + kept,
         false},
        {"a file B made read-only",
         kUserB,
         kGroupB,
         0755,
         kUserB,
         kGroupB,
         0444,
         {},
         1,
         QStringLiteral("Файл \"%1\" доступен только для чтения: файл не записан.") + kept,
         false},
        {"a file B may not write, in a folder B may",
         kUserB,
         kGroupB,
         0755,
         kUserA,
         kShared,
         0644,
         {},
         1,
         QStringLiteral("Файл \"%1\" доступен только для чтения: файл не записан.") + kept,
         false},
        {"a file nobody but its owner writes, in a read-only folder",
         0,
         0,
         0755,
         0,
         0,
         0644,
         {},
         1,
         QStringLiteral("Файл \"%1\" доступен только для чтения: файл не записан.") + kept,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString folder = dir.file(QStringLiteral("app"));
        const QString path = folder + QStringLiteral("/forestry.cfg");
        ASSERT_TRUE(QDir().mkdir(folder));
        testsupport::writeAll(path, kOld);
        setOwner(path, c.fileUser, c.fileGroup, c.fileMode);
        setOwner(folder, c.folderUser, c.folderGroup, c.folderMode);

        const ProbeRun run = saveAsUserB(
            c.options + QStringList{path, QString::number(kNew.size()), QStringLiteral("n")}, true);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.toStdString();
        EXPECT_EQ(run.output, c.message.isEmpty() ? QString() : c.message.arg(path));
        EXPECT_EQ(contentOf(path), contentOf(c.replaced ? kNew : kOld));
        const struct stat st = statOf(path);
        EXPECT_EQ(st.st_uid, c.fileUser);
        EXPECT_EQ(st.st_gid, c.fileGroup);
        EXPECT_EQ(st.st_mode & 07777, c.fileMode);
        EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("forestry.cfg")});
    }
}

// A save that cannot make its new file in a read-only folder, and has no file to write in
// place, says so as before.
TEST(SaveFile, ANewFileInAFolderTheUserMayNotWriteIsRefused) {
    if (!canRunAsOtherUsers()) {
        GTEST_SKIP() << "running as another user needs root, setpriv and a kernel that lets it";
    }
    testsupport::TempDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString path = dir.file(QStringLiteral("forestry.cfg"));
    const ProbeRun run = saveAsUserB({path, QStringLiteral("10"), QStringLiteral("n")}, false);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output,
              QStringLiteral("Нет прав на запись файла \"%1\": файл не записан.").arg(path));
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

// A save in another process, stopped once a part of its bytes is out.
class PausedSave {
  public:
    PausedSave(const QString& path, qint64 size, bool unnamedFiles) {
        QStringList args{QStringLiteral("--pause-after"), QString::number(size / 8)};
        if (!unnamedFiles) {
            args << QStringLiteral("--no-unnamed-files");
        }
        process_.start(kProbe, args << path << QString::number(size) << QStringLiteral("n"));
        while (process_.state() != QProcess::NotRunning && !process_.canReadLine()) {
            process_.waitForReadyRead(100);
        }
        paused_ = process_.readLine() == "paused\n";
    }
    ~PausedSave() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool paused() const { return paused_; }
    void kill() {
        process_.kill();  // SIGKILL
        process_.waitForFinished();
    }
    // Lets it write the rest; its exit code.
    int finish() {
        process_.write("\n");
        process_.closeWriteChannel();
        process_.waitForFinished(60000);
        return process_.exitCode();
    }

  private:
    QProcess process_;
    bool paused_ = false;
};

const QRegularExpression kSaveRemnant(QStringLiteral("^\\.forestry-save-[A-Za-z0-9]{6}$"));

// Killed half-way through a large attachment, a save leaves only a hidden file of the one form
// (where the file system cannot make files without a name) or nothing at all, and the next save
// into that folder removes it, while what the user keeps there under similar names stays.
TEST(SaveFile, AKilledSaveLeavesNothingThatLooksLikeADocument) {
    const qint64 size = 32 * 1024 * 1024;
    for (const bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles ? "files without a name" : "hidden named files");
        testsupport::TempDir dir;
        const QString plan = dir.file(QStringLiteral("plan.pdf"));
        testsupport::writeAll(plan, kOld);
        const QStringList users{QStringLiteral(".forestry-save-1234567"),
                                QStringLiteral("plan.pdf.a1B2c3")};
        for (const QString& name : users) {
            testsupport::writeAll(dir.file(name), kOld);
        }
        const QStringList before = filesIn(dir.path());
        {
            PausedSave save(plan, size, unnamedFiles);
            ASSERT_TRUE(save.paused());
            save.kill();
        }
        EXPECT_EQ(contentOf(plan), contentOf(kOld));
        QStringList left = filesIn(dir.path());
        for (const QString& name : before) {
            left.removeOne(name);
        }
        if (unnamedFiles) {
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
        } else {
            ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(kSaveRemnant.match(left.first()).hasMatch()) << left.first().toStdString();
        }

        ASSERT_TRUE(base::saveFile(dir.file(QStringLiteral("plan.sig")), kNew).ok());
        QStringList expected = before + QStringList{QStringLiteral("plan.sig")};
        expected.sort();
        EXPECT_EQ(filesIn(dir.path()), expected);
    }
}

// Two processes saving into one folder: the second one's clean-up leaves the first one's file in
// progress alone, and both saves succeed.
TEST(SaveFile, ASaveLeavesAnotherSavesFileInProgressAlone) {
    const qint64 size = 4 * 1024 * 1024;
    testsupport::TempDir dir;
    const QString plan = dir.file(QStringLiteral("plan.pdf"));
    testsupport::writeAll(plan, kOld);
    PausedSave first(plan, size, false);
    ASSERT_TRUE(first.paused());
    const QStringList during = filesIn(dir.path());
    ASSERT_EQ(during.size(), 2) << during.join(QLatin1Char(' ')).toStdString();

    ASSERT_TRUE(base::saveFile(dir.file(QStringLiteral("plan.sig")), kNew).ok());
    QStringList expected = during + QStringList{QStringLiteral("plan.sig")};
    expected.sort();
    EXPECT_EQ(filesIn(dir.path()), expected);

    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(contentOf(plan), contentOf(QByteArray(size, 'n')));
    EXPECT_EQ(filesIn(dir.path()),
              (QStringList{QStringLiteral("plan.pdf"), QStringLiteral("plan.sig")}));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// Saves written in place, killed at any byte

// The user's state folder for this test alone, as the probe and this process see it.
class StateFolder {
  public:
    explicit StateFolder(const QString& folder) : before_(qgetenv("XDG_STATE_HOME")) {
        had_ = qEnvironmentVariableIsSet("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(folder));
    }
    ~StateFolder() {
        if (had_) {
            qputenv("XDG_STATE_HOME", before_);
        } else {
            qunsetenv("XDG_STATE_HOME");
        }
    }

  private:
    QByteArray before_;
    bool had_ = false;
};

// The probe as a separate process, killed once the given number of bytes has gone out.
void saveKilledAfter(const QString& path, qint64 killAfter, const QByteArray& bytes) {
    QProcess p;
    p.start(kProbe, {QStringLiteral("--kill-after"), QString::number(killAfter), path,
                     QString::number(bytes.size()), QString(QLatin1Char(bytes.at(0)))});
    ASSERT_TRUE(p.waitForFinished(60000));
}

// A file with a second name is written in place. Killed after any number of bytes (while its
// recovery copy is written, or the file itself), the next read or save finds the old bytes or
// the new ones under both names, never new followed by old, and no copy is left behind.
TEST(SaveFile, AFileWrittenInPlaceAndKilledAtAnyByteIsOldOrNewAtItsNextUse) {
    testsupport::TempDir dir;
    const StateFolder state(dir.file(QStringLiteral("state")));
    const QString path = dir.file(QStringLiteral("registry.reg"));
    const QString other = dir.file(QStringLiteral("other.reg"));
    // The copy's head, both contents, then the file itself.
    const qint64 total = 57 + kOld.size() + 2 * kNew.size();
    QList<qint64> offsets{0, 1, 56, 57, 58};
    for (int i = 1; i < 24; ++i) {
        offsets.append(total * i / 24);
    }
    offsets << total - kNew.size() - 1 << total - kNew.size() << total - kNew.size() + 1
            << total - 1;
    int mixedBefore = 0;
    for (const bool byRead : {true, false}) {
        for (const qint64 at : offsets) {
            SCOPED_TRACE(QStringLiteral("killed after %1 of %2 bytes, then %3")
                             .arg(at)
                             .arg(total)
                             .arg(byRead ? "read" : "saved")
                             .toStdString());
            QFile::remove(path);
            QFile::remove(other);
            testsupport::writeAll(path, kOld);
            ASSERT_EQ(
                ::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()),
                0);
            saveKilledAfter(path, at, kNew);
            const QByteArray left = testsupport::readAll(other);
            if (left != kOld && left != kNew) {
                ++mixedBefore;
            }
            if (byRead) {
                const base::SaveResult recovered = base::recoverSave(other);
                ASSERT_TRUE(recovered.ok()) << recovered.message().toStdString();
                const QByteArray now = testsupport::readAll(path);
                EXPECT_TRUE(now == kOld || now == kNew) << contentOf(now);
                // Once the file itself was being written, the save is completed.
                if (at > total - kNew.size()) {
                    EXPECT_EQ(contentOf(now), contentOf(kNew));
                }
            } else {
                const QByteArray next(300, 'x');
                ASSERT_TRUE(base::saveFile(other, next).ok());
                EXPECT_EQ(contentOf(path), contentOf(next));
            }
            EXPECT_EQ(statOf(path).st_ino, statOf(other).st_ino);
            EXPECT_TRUE(filesIn(dir.file(QStringLiteral("state/forestry/saves"))).isEmpty());
        }
    }
    // The kills did stop the file half-written, which is what the copy is for.
    EXPECT_GT(mixedBefore, 0);
}

// A file someone else wrote after the kill is theirs: the copy does not overwrite it. A copy
// that cannot be written (the state folder is a file) keeps the save from touching the file.
TEST(SaveFile, ARecoveryCopyNeverOverwritesAnotherWriterAndIsNeededToWriteInPlace) {
    testsupport::TempDir dir;
    const StateFolder state(dir.file(QStringLiteral("state")));
    const QString path = dir.file(QStringLiteral("forestry.cfg"));
    const QString other = dir.file(QStringLiteral("copy.cfg"));
    testsupport::writeAll(path, kOld);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    saveKilledAfter(path, 57 + kOld.size() + kNew.size() + 100, kNew);
    ASSERT_EQ(filesIn(dir.file(QStringLiteral("state/forestry/saves"))).size(), 1);
    const QByteArray theirs = QByteArray("written by another program\n");
    testsupport::writeAll(path, theirs);
    ASSERT_TRUE(base::recoverSave(path).ok());
    EXPECT_EQ(testsupport::readAll(other), theirs);
    EXPECT_TRUE(filesIn(dir.file(QStringLiteral("state/forestry/saves"))).isEmpty());

    testsupport::writeAll(dir.file(QStringLiteral("blocked")), "");
    const StateFolder blocked(dir.file(QStringLiteral("blocked")));
    const base::SaveResult r = base::saveFile(path, kNew);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message(),
              QStringLiteral("Не удается записать файл \"%1\": не удалось сохранить копию для "
                             "восстановления в папке \"%2\" (%3). Прежний файл сохранен без "
                             "изменений.")
                  .arg(path, dir.file(QStringLiteral("blocked/forestry/saves")),
                       QStringLiteral("в пути к файлу вместо папки стоит файл")));
    EXPECT_EQ(testsupport::readAll(other), theirs);
}

// In a shared folder, B's save of A's file is written in place (B may not give a new file A as
// its owner). Killed half-way, it is completed by the next reader whoever that is (here with a
// state folder of its own): the recovery copy lies beside the file for those the file is shared
// with. A copy there that no writer of the file could have made is never applied.
TEST(SaveFile, AnotherUsersInPlaceSaveKilledHalfWayIsCompletedByAnyReaderOfTheFile) {
    if (!canRunAsOtherUsers()) {
        GTEST_SKIP() << "running as another user needs root, setpriv and a kernel that lets it";
    }
    for (const bool forged : {false, true}) {
        SCOPED_TRACE(forged ? "a copy made by someone outside the group" : "B's copy");
        testsupport::TempDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString folder = dir.file(QStringLiteral("app"));
        const QString path = folder + QStringLiteral("/forestry.cfg");
        const QString copy = folder + QStringLiteral("/.forestry-recovery-forestry.cfg");
        ASSERT_TRUE(QDir().mkdir(folder));
        testsupport::writeAll(path, kOld);
        setOwner(path, kUserA, kShared, 0660);
        setOwner(folder, 0, kShared, 0770);

        // Killed once the copy and half of the file are written.
        const qint64 at = 57 + kOld.size() + kNew.size() + kNew.size() / 2;
        saveAsUserB({QStringLiteral("--kill-after"), QString::number(at), path,
                     QString::number(kNew.size()), QStringLiteral("n")},
                    true);
        const QByteArray killed = testsupport::readAll(path);
        ASSERT_NE(contentOf(killed), contentOf(kOld));
        ASSERT_NE(contentOf(killed), contentOf(kNew));
        ASSERT_EQ(filesIn(folder), (QStringList{QStringLiteral(".forestry-recovery-forestry.cfg"),
                                                QStringLiteral("forestry.cfg")}));
        const struct stat st = statOf(copy);
        EXPECT_EQ(st.st_uid, kUserB);
        EXPECT_EQ(st.st_gid, kShared);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        if (forged) {
            setOwner(copy, kUserB, kGroupB, 0660);
        }

        const StateFolder state(dir.file(QStringLiteral("state")));
        ASSERT_TRUE(base::recoverSave(path).ok());
        if (forged) {
            EXPECT_EQ(contentOf(path), contentOf(killed));
        } else {
            EXPECT_EQ(contentOf(path), contentOf(kNew));
            EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("forestry.cfg")});
        }
    }
}

}  // namespace
