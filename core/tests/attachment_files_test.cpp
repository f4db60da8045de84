// The attachment files of one export: each attachment a name of its own inside "files", its
// signature beside it, the digest of what was written.

#include "core/attachment_files.h"
#include "core/routines.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/base/error.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/unprivileged.h"

namespace {

using testsupport::TempDir;

// The exports' state of one run of these tests (the folder where they keep the tokens of their
// staging folders), shared with the children the run starts, never the user's own.
class PrivateState : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("FORESTRY_TEST_PRIVATE_STATE")) {
            dir_ = std::make_unique<TempDir>();
            qputenv("XDG_STATE_HOME", QFile::encodeName(dir_->path()));
            qputenv("FORESTRY_TEST_PRIVATE_STATE", "1");
        }
    }

  private:
    std::unique_ptr<TempDir> dir_;
};
::testing::Environment* const kPrivateState = ::testing::AddGlobalTestEnvironment(new PrivateState);

// The tokens the exports' state keeps now.
QStringList keptTokens() {
    return QDir(qEnvironmentVariable("XDG_STATE_HOME") + "/forestry/exports")
        .entryList(QDir::Files | QDir::Hidden);
}

TEST(AttachmentFiles, EveryAttachmentOfAnExportGetsANameOfItsOwn) {
    struct Attachment {
        const char* stored;
        bool signature;
        const char* name;  // the name claimed, in order
    };
    struct Case {
        const char* what;
        std::vector<Attachment> attachments;
    };
    const Case cases[] = {
        {"folder parts of either kind",
         {{"a/plan.pdf", true, "plan.pdf"}, {"b\\plan.pdf", true, "plan (2).pdf"}}},
        {"the same name three times",
         {{"plan.pdf", false, "plan.pdf"},
          {"plan.pdf", false, "plan (2).pdf"},
          {"plan.pdf", false, "plan (3).pdf"}}},
        {"a stored name equal to a numbered one",
         {{"plan.pdf", false, "plan.pdf"},
          {"plan (2).pdf", false, "plan (2).pdf"},
          {"plan.pdf", false, "plan (3).pdf"}}},
        {"an attachment named as another's signature",
         {{"plan.pdf", true, "plan.pdf"}, {"plan.pdf.sig", false, "plan.pdf (2).sig"}}},
        {"a signature that would land on an attachment",
         {{"plan.pdf.sig", false, "plan.pdf.sig"}, {"plan.pdf", true, "plan (2).pdf"}}},
        {"without a signature the signature's name stays free",
         {{"plan.pdf", false, "plan.pdf"}, {"plan.pdf.sig", false, "plan.pdf.sig"}}},
        {"no extension, a leading dot, two dots",
         {{"readme", false, "readme"},
          {"x/readme", false, "readme (2)"},
          {".profile", false, ".profile"},
          {".profile", false, ".profile (2)"},
          {"a.tar.gz", false, "a.tar.gz"},
          {"a.tar.gz", false, "a.tar (2).gz"}}},
        // A folder of FAT, exFAT or Windows holds one of them only.
        {"names equal but for letter case are one name",
         {{"Plan.pdf", false, "Plan.pdf"},
          {"plan.pdf", false, "plan (2).pdf"},
          {"PLAN.PDF", false, "PLAN (3).PDF"},
          {"План.pdf", false, "План.pdf"},
          {"ПЛАН.pdf", false, "ПЛАН (2).pdf"},
          {"план (2).PDF", false, "план (2) (2).PDF"}}},
        // "й" composed (U+0439) and decomposed ("и" and U+0306, as macOS and some ZIP tools
        // hand names over): a normalising folder, ZIP tool or receiver takes them for one.
        {"names equal but for their Unicode form are one name, written composed",
         {{"Схема \u0439.pdf", false, "Схема \u0439.pdf"},
          {"Схема \u0438\u0306.pdf", false, "Схема \u0439 (2).pdf"},
          {"СХЕМА \u0418\u0306.PDF", false, "СХЕМА \u0419 (3).PDF"},
          {"\u0438\u0306 (2).pdf", false, "\u0439 (2).pdf"},
          {"\u0439 (2).pdf", false, "\u0439 (2) (2).pdf"},
          {"Cafe\u0301.pdf", true, "Caf\u00e9.pdf"},
          {"CAF\u00c9.PDF.SIG", false, "CAF\u00c9.PDF (2).SIG"}}},
        {"the signature of a name equal but for case",
         {{"Plan.pdf", true, "Plan.pdf"},
          {"plan.pdf", true, "plan (2).pdf"},
          {"PLAN.PDF.SIG", false, "PLAN.PDF (2).SIG"}}},
        {"names alike once made safe",
         {{"plan.pdf", false, "plan.pdf"}, {" plan.pdf. ", false, "plan (2).pdf"}}},
        {"unusable names claim nothing",
         {{"", false, ""},
          {"a/..", false, ""},
          {"dir/", false, ""},
          {".", false, ""},
          {"plan.pdf", false, "plan.pdf"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportFiles out(QStringLiteral("/nowhere/"));
        AttachmentFiles files(out);
        for (const Attachment& a : c.attachments) {
            EXPECT_EQ(files.claim(QString::fromUtf8(a.stored), a.signature),
                      QString::fromUtf8(a.name))
                << a.stored;
        }
    }
}

// What the package passes through (FAT and exFAT media, ZIPs unpacked on Windows, the XML
// entry that names the file) takes the name as it is made here, so the entry and the file match.
TEST(AttachmentFiles, AStoredNameIsMadeSafeForEveryPlaceThePackageGoes) {
    const struct {
        QString stored;
        QString safe;  // empty: nothing usable, the attachment is reported
    } cases[] = {
        {"plan.pdf ", "plan.pdf"},
        {"  plan.pdf", "plan.pdf"},
        {QString::fromUtf8("sch\vem\te.pdf"), "scheme.pdf"},
        {QString("map") + QChar(0xFFFE) + ".pdf", "map.pdf"},
        {QString("map") + QChar(0xFFFF) + QChar(0xFDD0) + ".pdf", "map.pdf"},
        {QString("lone") + QChar(0xD800) + ".pdf", "lone.pdf"},
        {"a<b>c:d\"e|f?g*h.pdf", "abcdefgh.pdf"},
        {"plan.pdf.", "plan.pdf"},
        {"plan.pdf. . ", "plan.pdf"},
        {"dir\\plan .pdf", "plan .pdf"},
        {QString::fromUtf8("План участка №1.pdf"), QString::fromUtf8("План участка №1.pdf")},
        // Written in the composed form, also where a dropped control stood between the letter
        // and its mark.
        {QString::fromUtf8("Схема \u0438\u0306.pdf"), QString::fromUtf8("Схема \u0439.pdf")},
        {QString::fromUtf8("\u0438\x01\u0306.pdf"), QString::fromUtf8("\u0439.pdf")},
        {QString::fromUtf8("\u0415\u0308\u0301.pdf"), QString::fromUtf8("\u0401\u0301.pdf")},
        {".profile", ".profile"},
        {QString::fromUtf8("\x01\x02"), ""},
        {" \t ", ""},
        {"...", ""},
        {"*?", ""},
        {QString(QChar(0xFFFE)), ""},
        {"a/..", ""},
        // Device names of Windows, with any extension and in any case.
        {"CON.pdf", "_CON.pdf"},
        {"nul.pdf", "_nul.pdf"},
        {"Com1.tar.gz", "_Com1.tar.gz"},
        {"LPT9", "_LPT9"},
        {"dir\\prn", "_prn"},
        {"aux .txt", "_aux .txt"},
        {"nul.pdf. ", "_nul.pdf"},
        {QString::fromUtf8("com\u00b9.txt"), QString::fromUtf8("_com\u00b9.txt")},
        {"conin$.log", "_conin$.log"},
        {"CONSOLE.pdf", "CONSOLE.pdf"},
        {"COM10.pdf", "COM10.pdf"},
        {"LPT.pdf", "LPT.pdf"},
        {"my con.pdf", "my con.pdf"},
        {".nul", ".nul"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AttachmentFiles::safeName(c.stored), c.safe) << c.stored.toStdString();
        ExportFiles out(QStringLiteral("/nowhere/"));
        AttachmentFiles files(out);
        EXPECT_EQ(files.claim(c.stored, true), c.safe) << c.stored.toStdString();
    }
}

// Names up to the system's limit of 255 bytes are kept; a numbered one still fits, giving up
// the end of its stem; a longer stored name is cut to fit.
TEST(AttachmentFiles, LongNamesFitTheSystemsLimit) {
    const QString name254 = QString(125, QChar(u'ж')) + ".pdf";  // 250 + 4 bytes
    ASSERT_EQ(name254.toUtf8().size(), 254);
    ExportFiles out(QStringLiteral("/nowhere/"));
    AttachmentFiles files(out);
    EXPECT_EQ(files.claim(name254, false), name254);
    EXPECT_EQ(files.claim(name254, false), QString(123, QChar(u'ж')) + " (2).pdf");  // 246 + 8
    // 400 + 4 bytes stored: cut to 125 letters, which the first one holds already.
    EXPECT_EQ(AttachmentFiles::safeName(QString(200, QChar(u'ж')) + ".pdf"), name254);
    EXPECT_EQ(files.claim(QString(200, QChar(u'ж')) + ".pdf", false),
              QString(123, QChar(u'ж')) + " (3).pdf");
    // A dot inside a long text starts no extension: the name is cut at its end as a whole.
    const QString dotted = QString::fromUtf8("Прил.1 ") + QString(150, QChar(u'ж'));
    const QString cut = AttachmentFiles::safeName(dotted);
    EXPECT_TRUE(cut.startsWith(QString::fromUtf8("Прил.1 жж"))) << cut.toStdString();
    EXPECT_LE(cut.toUtf8().size(), 255);
    // With a signature beside it, the name leaves room for ".sig": both names fit.
    const QString signedName = files.claim(QString(125, QChar(u'з')) + ".pdf", true);
    EXPECT_EQ(signedName, QString(123, QChar(u'з')) + ".pdf");  // 246 + 4
    EXPECT_LE(AttachmentFiles::signatureName(signedName).toUtf8().size(), 255);
    const QString second = files.claim(QString(125, QChar(u'з')) + ".pdf", true);
    EXPECT_EQ(second, QString(121, QChar(u'з')) + " (2).pdf");  // 242 + 8
    EXPECT_LE(AttachmentFiles::signatureName(second).toUtf8().size(), 255);
}

// The folder's entries, hidden ones included, with their contents (folders end with '/').
QMap<QString, QByteArray> contents(const QString& folder) {
    QMap<QString, QByteArray> all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(folder.size());
        all.insert(it.fileInfo().isDir() ? name + u'/' : name,
                   it.fileInfo().isDir() ? QByteArray() : testsupport::readAll(path));
    }
    return all;
}

// An earlier export: the document, an attachment and its signature, and a file of the user's.
struct EarlierExport {
    TempDir dir;
    QString out() const { return dir.file("out/"); }
    EarlierExport() {
        QDir().mkpath(dir.file("out/files"));
        testsupport::writeAll(dir.file("out/doc.xml"), "<old/>");
        testsupport::writeAll(dir.file("out/files/plan.pdf"), "old plan");
        testsupport::writeAll(dir.file("out/files/plan.pdf.sig"), "old sig");
        testsupport::writeAll(dir.file("out/notes.txt"), "notes");
    }
    // Writes a new export of the same names (and one more attachment); the document last.
    void exportAgain() const { exportInto(out()); }
    static void exportInto(const QString& folder) {
        ExportFiles out(folder);
        AttachmentFiles files(out);
        files.write(files.claim("plan.pdf", true), QByteArray(3000, 'p'));
        files.write(AttachmentFiles::signatureName("plan.pdf"), "new sig");
        files.write(files.claim("scan.pdf", false), QByteArray(3000, 's'));
        out.stage("doc.xml", QByteArray(3000, 'x'));
        out.commit();
    }
};

TEST(ExportFiles, AllFilesOfAnExportTakeTheirNamesTogether) {
    EarlierExport e;
    ASSERT_TRUE(QFile::setPermissions(e.out() + "files/plan.pdf",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    e.exportAgain();
    const QMap<QString, QByteArray> after = contents(e.out());
    EXPECT_EQ(after.keys(), (QStringList{"doc.xml", "files/", "files/plan.pdf",
                                         "files/plan.pdf.sig", "files/scan.pdf", "notes.txt"}));
    EXPECT_EQ(after["doc.xml"], QByteArray(3000, 'x'));
    EXPECT_EQ(after["files/plan.pdf"], QByteArray(3000, 'p'));
    EXPECT_EQ(after["files/plan.pdf.sig"], "new sig");
    EXPECT_EQ(after["notes.txt"], "notes");
    // The replaced file keeps the protection it had.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(e.out() + "files/plan.pdf").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A disk that fills while the document is written (the attachments fitted): the folder is as
// the earlier export left it, and the message says so.
TEST(ExportFiles, AFullDiskLeavesTheEarlierExportWholeAndSaysWhatWasKept) {
    struct Case {
        const char* what;
        qint64 space;
        const char* file;  // the one that did not fit
    } cases[] = {
        {"the document does not fit", 3000 + 7 + 3000 + 100, "doc.xml"},
        {"the second attachment does not fit", 3000 + 7 + 100, "files/scan.pdf"},
        {"the first attachment does not fit", 100, "files/plan.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EarlierExport e;
        const QMap<QString, QByteArray> before = contents(e.out());
        {
            testsupport::FaultyFileLayer device;
            device.spaceLeft = c.space;
            try {
                e.exportAgain();
                ADD_FAILURE() << "the export did not fail";
            } catch (const base::Error& error) {
                EXPECT_EQ(error.message(),
                          QString("Недостаточно места на диске: файл \"%1\" не записан. Ни один "
                                  "файл выгрузки не заменен: прежние файлы папки \"%2\" "
                                  "сохранены без изменений.")
                              .arg(e.out() + c.file, e.dir.file("out")));
            }
        }
        EXPECT_EQ(contents(e.out()), before);
    }
}

TEST(ExportFiles, AFirstExportThatFailsWritesNothingAndSaysSo) {
    TempDir dir;
    QDir().mkpath(dir.file("out/files"));
    testsupport::FaultyFileLayer device;
    device.spaceLeft = 10;
    try {
        ExportFiles out(dir.file("out/"));
        AttachmentFiles files(out);
        files.write(files.claim("plan.pdf", false), QByteArray(5, 'p'));
        out.stage("doc.xml", QByteArray(3000, 'x'));
        out.commit();
        ADD_FAILURE() << "the export did not fail";
    } catch (const base::Error& error) {
        EXPECT_EQ(error.message(),
                  QString("Недостаточно места на диске: файл \"%1\" не записан. Ни один файл "
                          "выгрузки не записан в папку \"%2\".")
                      .arg(dir.file("out/doc.xml"), dir.file("out")));
    }
    EXPECT_EQ(contents(dir.file("out/")).keys(), QStringList{"files/"});
}

// A move that fails half way through (the third of four): the ones made are taken back.
TEST(ExportFiles, AMoveThatFailsTakesBackTheMovesMade) {
    class FailingRename : public base::FileLayer {
      public:
        int failAt = -1;  // the number of the rename that fails, counted from 1
        int count = 0;
        int rename(const char* from, const char* to) override {
            if (++count == failAt) {
                errno = EACCES;
                return -1;
            }
            return base::FileLayer::rename(from, to);
        }
    };
    for (int failAt = 1; failAt <= 8; ++failAt) {
        SCOPED_TRACE(failAt);
        EarlierExport e;
        const QMap<QString, QByteArray> before = contents(e.out());
        ExportFiles out(e.out());
        AttachmentFiles files(out);
        files.write(files.claim("plan.pdf", true), "new plan");
        files.write(AttachmentFiles::signatureName("plan.pdf"), "new sig");
        files.write(files.claim("scan.pdf", false), "scan");
        out.stage("doc.xml", "<new/>");
        FailingRename layer;
        layer.failAt = failAt;
        base::ScopedFileLayer guard(layer);
        // The moves: the ready mark, then per file the old one aside (when there is one) and
        // the new one in: 1 + 2 + 2 + 1 + 2 renames.
        EXPECT_THROW(out.commit(), base::Error);
        EXPECT_EQ(contents(e.out()).keys().filter(".forestry-export-").size() > 0, true);
        EXPECT_EQ(contents(e.out()).value("files/plan.pdf"), "old plan");
        QMap<QString, QByteArray> now = contents(e.out());
        for (auto it = now.begin(); it != now.end();) {
            it = it.key().startsWith(".forestry-export-") ? now.erase(it) : std::next(it);
        }
        EXPECT_EQ(now, before);
    }
}

// A folder's files in short: each name with its size and first byte, for messages that can be
// read.
QStringList summary(const QMap<QString, QByteArray>& all) {
    QStringList out;
    for (auto it = all.begin(); it != all.end(); ++it) {
        out << QString("%1 %2 %3")
                   .arg(it.key())
                   .arg(it.value().size())
                   .arg(it.value().isEmpty() ? QString() : QString(QChar(it.value().front())));
    }
    return out;
}

QStringList stagingFolders(const QString& folder) {
    return QDir(folder).entryList({".forestry-export-*"}, QDir::Dirs | QDir::Hidden);
}

// Runs this test program again for the child's part of the test named, with the variables
// given added to its environment; true when the child died by a signal, as a kill test's does.
bool diesAsChild(const char* test, const QList<QPair<QString, QString>>& variables) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables) {
        env.insert(name, value);
    }
    p.setProcessEnvironment(env);
    p.start(QFile::symLinkTarget("/proc/self/exe"),
            {QStringLiteral("--gtest_filter=ExportFiles.") + QLatin1String(test)});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::CrashExit;
}

// The child of the kill test: exports as EarlierExport::exportAgain does and dies (SIGKILL, no
// clean-up of any kind) at the rename of the commit it is told, counted from 1 (the saves of
// the staging may rename too, where unnamed files cannot be made).
class KillingRename : public base::FileLayer {
  public:
    int killAt = 0;
    int count = 0;
    bool committing = false;
    int rename(const char* from, const char* to) override {
        committing = committing || QByteArray(to).endsWith("/ready");
        if (committing && ++count == killAt) {
            ::kill(::getpid(), SIGKILL);
        }
        return base::FileLayer::rename(from, to);
    }
};

// The child's part of a test that kills an export at a rename of its commit: where the variable
// names the rename, the child exports into FORESTRY_EXPORT_INTO and dies there (true when this
// is the child).
bool exportKilledAtRename(const char* variable) {
    const QByteArray child = qgetenv(variable);
    if (child.isEmpty()) {
        return false;
    }
    KillingRename layer;
    layer.killAt = child.toInt();
    base::ScopedFileLayer guard(layer);
    EarlierExport::exportInto(QString::fromUtf8(qgetenv("FORESTRY_EXPORT_INTO")));
    return true;
}

// A run killed at any rename of its moves: the next export of the folder finds what it left
// and puts the folder in the state of one of the two exports, the earlier one or the killed
// one, and nothing of the staging is left.
TEST(ExportFiles, AKilledExportIsFinishedOrUndoneByTheNextOne) {
    if (exportKilledAtRename("FORESTRY_EXPORT_KILLED_AT")) {
        return;
    }
    EarlierExport done;
    done.exportAgain();
    const QMap<QString, QByteArray> exported = contents(done.out());
    // The moves: the ready mark, then per file the old one aside and the new one in.
    for (int killAt = 1; killAt <= 8; ++killAt) {
        SCOPED_TRACE(killAt);
        EarlierExport e;
        const QMap<QString, QByteArray> before = contents(e.out());
        ASSERT_TRUE(diesAsChild("AKilledExportIsFinishedOrUndoneByTheNextOne",
                                {{"FORESTRY_EXPORT_INTO", e.out()},
                                 {"FORESTRY_EXPORT_KILLED_AT", QString::number(killAt)}}));
        ASSERT_EQ(stagingFolders(e.out()).size(), 1);

        { ExportFiles next(e.out()); }

        EXPECT_EQ(summary(contents(e.out())), summary(killAt == 1 ? before : exported));
        EXPECT_EQ(contents(e.out()) == (killAt == 1 ? before : exported), true);
    }
}

// A run killed at any rename after its files were all complete; then a newer file comes under
// one of its names (another workplace exporting into the shared folder, the user copying a
// corrected document in). The next export, into another folder, finishes the killed one only
// where nothing changed since: a newer file is never replaced by the stale one, no earlier file
// of the folder is lost, and nothing of the staging is left.
TEST(ExportFiles, AKilledExportsLeftoverNeverReplacesAFileThatCameSince) {
    if (exportKilledAtRename("FORESTRY_EXPORT_KILLED_BEFORE_NEWER")) {
        return;
    }
    EarlierExport done;
    done.exportAgain();
    const QMap<QString, QByteArray> exported = contents(done.out());
    struct Case {
        const char* what;
        QString name;  // empty: nothing comes
        QByteArray bytes;
    } cases[] = {
        {"nothing changed", QString(), QByteArray()},
        {"a newer document", "doc.xml", "<newer/>"},
        {"a newer document as long as the earlier one", "doc.xml", "<new/>"},
        {"a newer attachment", "files/plan.pdf", "newer plan"},
    };
    for (const Case& c : cases) {
        // The moves: the ready mark (1), then per file the old one aside and the new one in:
        // killed before any move, with the signature aside, with every attachment in place and
        // with the document aside.
        for (const int killAt : {2, 5, 7, 8}) {
            SCOPED_TRACE(QString("%1, killed at %2").arg(c.what).arg(killAt).toStdString());
            EarlierExport e;
            const QMap<QString, QByteArray> before = contents(e.out());
            ASSERT_TRUE(
                diesAsChild("AKilledExportsLeftoverNeverReplacesAFileThatCameSince",
                            {{"FORESTRY_EXPORT_INTO", e.out()},
                             {"FORESTRY_EXPORT_KILLED_BEFORE_NEWER", QString::number(killAt)}}));
            ASSERT_EQ(stagingFolders(e.out()).size(), 1);
            if (!c.name.isEmpty()) {
                QFile::remove(e.out() + c.name);
                testsupport::writeAll(e.out() + c.name, c.bytes);
            }

            TempDir elsewhere;
            QDir().mkpath(elsewhere.file("out/files"));
            EarlierExport::exportInto(elsewhere.file("out/"));

            const QMap<QString, QByteArray> after = contents(e.out());
            EXPECT_EQ(stagingFolders(e.out()), QStringList());
            if (c.name.isEmpty()) {
                EXPECT_EQ(summary(after), summary(exported));
                continue;
            }
            EXPECT_TRUE(after.value(c.name) == c.bytes) << summary(after).join(", ").toStdString();
            // Every other file is the earlier export's or the killed one's, and none is lost.
            for (auto it = before.begin(); it != before.end(); ++it) {
                if (it.key() != c.name) {
                    EXPECT_TRUE(after.contains(it.key())) << it.key().toStdString();
                }
            }
            for (auto it = after.begin(); it != after.end(); ++it) {
                if (it.key() != c.name) {
                    EXPECT_TRUE(it.value() == before.value(it.key(), "-") ||
                                it.value() == exported.value(it.key(), "-"))
                        << it.key().toStdString();
                }
            }
        }
    }
    EXPECT_EQ(keptTokens(), QStringList());
}

// A stick: a device of its own where the machine lets a test mount one, else a folder.
// Plugging it back puts every file on a fresh device (or a fresh folder): names, contents and
// owners stay, the inode numbers do not, nor, with a device, the device number.
class Stick {
  public:
    Stick() { plugIn(); }
    QString path() const { return device_ ? device_->path() : folder_->path() + u'/'; }
    void plugBack() {
        TempDir holding;
        ASSERT_EQ(QProcess::execute("cp", {"-a", path() + ".", holding.path()}), 0);
        device_.reset();
        folder_.reset();
        plugIn();
        ASSERT_EQ(QProcess::execute("cp", {"-a", holding.path() + "/.", path()}), 0);
    }

  private:
    void plugIn() {
        device_ = std::make_unique<testsupport::SmallDevice>(16 << 20);
        if (!device_->available()) {
            device_.reset();
            folder_ = std::make_unique<TempDir>();
        }
    }
    std::unique_ptr<testsupport::SmallDevice> device_;
    std::unique_ptr<TempDir> folder_;
};

// The child of the stick test: exports as EarlierExport::exportInto does and dies (SIGKILL)
// half way through writing the scan (the file of 's' bytes; a save may write a file that has
// no name yet, so the bytes tell it).
class KillingScanWrite : public base::FileLayer {
  public:
    ssize_t write(int fd, const char* data, size_t size) override {
        if (size == 3000 && data[0] == 's') {
            base::FileLayer::write(fd, data, size / 2);
            ::kill(::getpid(), SIGKILL);
        }
        return base::FileLayer::write(fd, data, size);
    }
};

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const Identity&) const = default;
};
Identity identityOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return {st.st_dev, st.st_ino};
}

// An export killed on a stick while it writes the scan; the stick is unplugged and plugged
// back, and the next export leaves only the document and its attachments: the killed export's
// folder is known as the user's own by what a remount keeps. A folder killed the same way
// under another user's state (received with a package) is not the user's, and is left alone.
TEST(ExportFiles, AKilledExportOnAStickIsClearedAfterTheStickIsPluggedBack) {
    if (!qEnvironmentVariableIsEmpty("FORESTRY_EXPORT_KILLED_IN_SCAN")) {
        KillingScanWrite layer;
        base::ScopedFileLayer guard(layer);
        EarlierExport::exportInto(qEnvironmentVariable("FORESTRY_EXPORT_KILLED_IN_SCAN"));
        return;
    }
    EarlierExport done;
    done.exportAgain();
    const QMap<QString, QByteArray> exported = contents(done.out());

    TempDir someoneElse;
    struct Case {
        const char* what;
        QString state;  // the killed export's, empty: the user's own
        bool cleared;
    } cases[] = {
        {"killed by the user", QString(), true},
        {"received from someone else", someoneElse.path(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stick stick;
        QDir().mkpath(stick.path() + "out/files");
        const QString out = stick.path() + "out/";
        EarlierExport::exportInto(out);
        testsupport::writeAll(out + "notes.txt", "notes");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FORESTRY_EXPORT_KILLED_IN_SCAN", out);
        if (!c.state.isEmpty()) {
            env.insert("XDG_STATE_HOME", c.state);
        }
        p.setProcessEnvironment(env);
        p.start(QFile::symLinkTarget("/proc/self/exe"),
                {"--gtest_filter=ExportFiles."
                 "AKilledExportOnAStickIsClearedAfterTheStickIsPluggedBack"});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
        const QStringList left = stagingFolders(out);
        ASSERT_EQ(left.size(), 1);
        const Identity before = identityOf(out + left.first());

        stick.plugBack();
        const QString back = stick.path() + "out/";
        ASSERT_EQ(stagingFolders(back), left);
        ASSERT_FALSE(identityOf(back + left.first()) == before);

        EarlierExport::exportInto(back);

        QMap<QString, QByteArray> after = contents(back);
        if (c.cleared) {
            EXPECT_EQ(summary(after), summary(exported));
            EXPECT_EQ(after == exported, true);
        } else {
            EXPECT_EQ(stagingFolders(back), left);
            for (auto it = after.begin(); it != after.end();) {
                it = it.key().startsWith(".forestry-export-") ? after.erase(it) : std::next(it);
            }
            EXPECT_EQ(after, exported);
        }
    }
    EXPECT_EQ(keptTokens(), QStringList());
}

// Exports killed while they write the scan, each into a new folder of its own (the dialog
// proposes a fresh name each time): the next export, into another folder, clears what the
// killed ones left, found by the user's state, and the state forgets them.
TEST(ExportFiles, KilledExportsElsewhereAreClearedByTheNextExport) {
    if (!qEnvironmentVariableIsEmpty("FORESTRY_EXPORT_KILLED_ELSEWHERE")) {
        KillingScanWrite layer;
        base::ScopedFileLayer guard(layer);
        EarlierExport::exportInto(qEnvironmentVariable("FORESTRY_EXPORT_KILLED_ELSEWHERE"));
        return;
    }
    TempDir documents;
    const QStringList killed = {documents.file("first/"), documents.file("second/")};
    for (const QString& out : killed) {
        QDir().mkpath(out + "files");
        ASSERT_TRUE(diesAsChild("KilledExportsElsewhereAreClearedByTheNextExport",
                                {{"FORESTRY_EXPORT_KILLED_ELSEWHERE", out}}));
        ASSERT_EQ(stagingFolders(out).size(), 1);
        // The killed export has cleared what the one killed before it left.
        EXPECT_EQ(stagingFolders(killed.first()).size(), out == killed.first() ? 1 : 0);
        ASSERT_EQ(keptTokens().size(), 1);
    }

    const QString third = documents.file("third/");
    QDir().mkpath(third + "files");
    EarlierExport::exportInto(third);

    for (const QString& out : killed) {
        SCOPED_TRACE(out.toStdString());
        EXPECT_EQ(stagingFolders(out), QStringList());
        // The folder the dialog made stays, as the user may have made it.
        EXPECT_EQ(summary(contents(out)), QStringList({"files/ 0 "}));
    }
    EXPECT_EQ(summary(contents(third)),
              QStringList({"doc.xml 3000 x", "files/ 0 ", "files/plan.pdf 3000 p",
                           "files/plan.pdf.sig 7 n", "files/scan.pdf 3000 s"}));
    EXPECT_EQ(keptTokens(), QStringList());
}

// Killed at its first write into the folder (the staging folder's mark, the file made and not
// a byte of it written) or at its first write into the user's state (the staging folder's
// token): the next export into the folder leaves the package in it and nothing else, however
// little of its staging folder the killed one had made, and the state keeps no token of it.
TEST(ExportFiles, AnExportKilledAtItsFirstWriteLeavesNothingInTheFolder) {
    if (!qEnvironmentVariableIsEmpty("FORESTRY_EXPORT_KILLED_FIRST")) {
        EarlierExport::exportInto(qEnvironmentVariable("FORESTRY_EXPORT_KILLED_FIRST"));
        return;
    }
    EarlierExport done;
    done.exportAgain();
    const QMap<QString, QByteArray> exported = contents(done.out());
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    for (const bool inState : {false, true}) {
        SCOPED_TRACE(inState ? "killed keeping its token" : "killed writing its mark");
        EarlierExport e;
        const QString under = QFileInfo(inState ? state : e.out()).canonicalFilePath() + "/";
        ASSERT_TRUE(diesAsChild("AnExportKilledAtItsFirstWriteLeavesNothingInTheFolder",
                                {{"FORESTRY_EXPORT_KILLED_FIRST", e.out()},
                                 {"FORESTRY_KILL_AT_WRITE_UNDER", under},
                                 {"LD_PRELOAD", CORE_KILL_AT_WRITE_SHIM},
                                 // The preloaded library comes before the sanitizer's runtime.
                                 {"ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") +
                                                      ":verify_asan_link_order=0"}}));
        if (!inState) {
            ASSERT_EQ(stagingFolders(e.out()).size(), 1);
        }

        e.exportAgain();

        EXPECT_EQ(stagingFolders(e.out()), QStringList());
        EXPECT_EQ(summary(contents(e.out())), summary(exported));
        EXPECT_EQ(keptTokens(), QStringList());
    }
}

// The child of the clean-up test: re-exports over an earlier export and dies (SIGKILL) just
// after the removal it is told, counted from 1, of the clean-up that follows the moves.
class KillingRemove : public base::FileLayer {
  public:
    int killAfter = 0;
    int count = 0;
    bool committed = false;
    int rename(const char* from, const char* to) override {
        committed = committed || QByteArray(to).endsWith("/ready");
        return base::FileLayer::rename(from, to);
    }
    int remove(const char* path) override {
        const int rc = base::FileLayer::remove(path);
        if (committed && ++count == killAfter) {
            ::kill(::getpid(), SIGKILL);
        }
        return rc;
    }
};

// Killed after any removal of the clean-up (the earlier document, plan and signature, what
// the moves were measured against, the mark, the token): the next export finishes it, so the folder
// holds the killed export's files and nothing else, and no copy of the earlier ones is kept.
TEST(ExportFiles, AKillWhileCleaningUpIsFinishedByTheNextExport) {
    if (!qEnvironmentVariableIsEmpty("FORESTRY_EXPORT_KILLED_AFTER_REMOVAL")) {
        KillingRemove layer;
        layer.killAfter = qEnvironmentVariableIntValue("FORESTRY_EXPORT_KILLED_AFTER_REMOVAL");
        base::ScopedFileLayer guard(layer);
        EarlierExport::exportInto(qEnvironmentVariable("FORESTRY_EXPORT_INTO"));
        return;
    }
    EarlierExport done;
    done.exportAgain();
    const QMap<QString, QByteArray> exported = contents(done.out());
    for (int killAfter = 1; killAfter <= 6; ++killAfter) {
        SCOPED_TRACE(killAfter);
        EarlierExport e;
        ASSERT_TRUE(
            diesAsChild("AKillWhileCleaningUpIsFinishedByTheNextExport",
                        {{"FORESTRY_EXPORT_INTO", e.out()},
                         {"FORESTRY_EXPORT_KILLED_AFTER_REMOVAL", QString::number(killAfter)}}));

        { ExportFiles next(e.out()); }

        EXPECT_EQ(summary(contents(e.out())), summary(exported));
        EXPECT_EQ(contents(e.out()) == exported, true);
        EXPECT_EQ(keptTokens(), QStringList());
    }
}

// Only a staging folder this system made is finished or cleared: a folder of the name form
// without its mark (made by hand, received with a folder from someone else, or a real one
// copied from elsewhere) is left as it is, and no file goes through a link.
TEST(ExportFiles, AStagingFolderThatIsNotOursIsLeftAlone) {
    EarlierExport e;
    QDir().mkpath(e.dir.file("home"));
    testsupport::writeAll(e.dir.file("home/.bashrc"), "the user's own");
    // Planted: a "complete" staging folder whose file would land on a link to the outside.
    const QString planted = e.out() + ".forestry-export-abcdef/";
    QDir().mkpath(planted + "ready");
    testsupport::writeAll(planted + "ready/notes.txt", "planted");
    QFile::remove(e.out() + "notes.txt");
    ASSERT_TRUE(QFile::link(e.dir.file("home/.bashrc"), e.out() + "notes.txt"));
    // Planted with a mark copied from a real staging folder of another place.
    const QString copied = e.out() + ".forestry-export-ghijkl/";
    QDir().mkpath(copied + "ready/files");
    {
        TempDir elsewhere;
        ExportFiles other(elsewhere.path() + "/");
        other.stage("doc.xml", "<x/>");
        const QStringList made = stagingFolders(elsewhere.path());
        ASSERT_EQ(made.size(), 1);
        testsupport::writeAll(copied + "mark",
                              testsupport::readAll(elsewhere.file(made.first() + "/mark")));
        ASSERT_FALSE(testsupport::readAll(copied + "mark").isEmpty());
    }
    testsupport::writeAll(copied + "ready/files/plan.pdf", "copied");
    const QMap<QString, QByteArray> before = contents(e.out());

    e.exportAgain();

    EXPECT_EQ(testsupport::readAll(e.dir.file("home/.bashrc")), "the user's own");
    EXPECT_TRUE(QFileInfo(e.out() + "notes.txt").isSymLink());
    const QMap<QString, QByteArray> after = contents(e.out());
    for (const QString& name : before.keys()) {
        if (name.startsWith(".forestry-export-")) {
            EXPECT_EQ(after.value(name), before.value(name)) << name.toStdString();
        }
    }
    EXPECT_EQ(after.value("files/plan.pdf"), QByteArray(3000, 'p'));
}

// A file of an earlier export that the user made read-only is not replaced, and nothing else
// of the export is either. Run as a user would (root ignores modes): the test runs itself again
// without the power to override permissions, and the child exports.
TEST(ExportFiles, AReadOnlyFileOfTheFolderStopsTheExportBeforeAnythingIsReplaced) {
    const QByteArray child = qgetenv("FORESTRY_EXPORT_INTO");
    if (!child.isEmpty()) {
        ExportFiles out(QString::fromUtf8(child));
        AttachmentFiles files(out);
        try {
            files.write(files.claim("plan.pdf", true), "new plan");
            files.write(AttachmentFiles::signatureName("plan.pdf"), "new sig");
            out.stage("doc.xml", "<new/>");
            out.commit();
            std::printf("exported\n");
        } catch (const base::Error& e) {
            std::printf("%s\n", e.message().toUtf8().constData());
        }
        return;
    }
    EarlierExport e;
    ASSERT_TRUE(QFile::setPermissions(e.out() + "files/plan.pdf.sig",
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QMap<QString, QByteArray> before = contents(e.out());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORESTRY_EXPORT_INTO", e.out());
    p.setProcessEnvironment(env);
    testsupport::withoutPermissionOverride(p);
    p.start(QFile::symLinkTarget("/proc/self/exe"),
            {"--gtest_filter=ExportFiles."
             "AReadOnlyFileOfTheFolderStopsTheExportBeforeAnythingIsReplaced"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QString("Нет прав на запись файла \"%1\": файл не записан. Ни один "
                                     "файл выгрузки не заменен")
                                 .arg(e.out() + "files/plan.pdf.sig")))
        << out.toStdString();
    EXPECT_EQ(contents(e.out()), before);
}

// An export into a new folder on a stick mounted the default way, where the user may not make
// folders: the refusal says that the user may not write there, not that a folder is missing.
TEST(ExportFiles, AFolderTheUserMayNotMakeIsSaidToBeRefused) {
    const QByteArray child = qgetenv("FORESTRY_EXPORT_REFUSED_INTO");
    if (!child.isEmpty()) {
        // As the writers do: the folder and its "files" first, then the export.
        const QString out = QString::fromUtf8(child);
        MakeDir(out);
        MakeDir(out + "files");
        try {
            EarlierExport::exportInto(out);
            std::printf("exported\n");
        } catch (const base::Error& e) {
            std::printf("%s\n", e.message().toUtf8().constData());
        }
        return;
    }
    TempDir dir;
    const QString stick = dir.file("stick");
    ASSERT_TRUE(QDir().mkdir(stick));
    ASSERT_TRUE(QFile::setPermissions(stick, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup | QFile::ReadOther |
                                                 QFile::ExeOther));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORESTRY_EXPORT_REFUSED_INTO", stick + "/out/");
    p.setProcessEnvironment(env);
    testsupport::withoutPermissionOverride(p);
    p.start(QFile::symLinkTarget("/proc/self/exe"),
            {"--gtest_filter=ExportFiles.AFolderTheUserMayNotMakeIsSaidToBeRefused"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QString("Нет прав на запись в папку \"%1\": папка \"%1/out\" не "
                                     "создана, файл \"%1/out/files/plan.pdf\" не записан. Ни один "
                                     "файл выгрузки не записан в папку \"%1/out\".")
                                 .arg(stick)))
        << out.toStdString();
    EXPECT_EQ(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(keptTokens(), QStringList());
    ASSERT_TRUE(
        QFile::setPermissions(stick, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The document the user named, and a "files" folder, that are links stay links and the files
// they name are replaced, as every save of the system does it; a link under "files" named like
// an attachment is replaced by the attachment's file: the package holds real files, and
// nothing outside the folder is written through one.
TEST(ExportFiles, LinksInTheFolder) {
    enum Link { Document, Attachment, FilesFolder, DocumentInALinkedFolder };
    for (const Link link : {Document, Attachment, FilesFolder, DocumentInALinkedFolder}) {
        SCOPED_TRACE(int(link));
        EarlierExport e;
        QDir().mkpath(e.dir.file("store/files"));
        testsupport::writeAll(e.dir.file("store/doc.xml"), "linked doc");
        testsupport::writeAll(e.dir.file("store/plan.pdf"), "linked plan");
        switch (link) {
            case Document:
                QFile::remove(e.out() + "doc.xml");
                ASSERT_TRUE(QFile::link("../store/doc.xml", e.out() + "doc.xml"));
                break;
            case Attachment:
                QFile::remove(e.out() + "files/plan.pdf");
                ASSERT_TRUE(QFile::link("../../store/plan.pdf", e.out() + "files/plan.pdf"));
                break;
            case FilesFolder:
                QDir(e.out() + "files").removeRecursively();
                ASSERT_TRUE(QFile::link("../store/files", e.out() + "files"));
                break;
            case DocumentInALinkedFolder:
                // "shared" is a link to store/files; the document there links one folder up,
                // which is store itself, not the folder that holds the "shared" link.
                QFile::remove(e.out() + "doc.xml");
                ASSERT_TRUE(QFile::link("store/files", e.dir.file("shared")));
                ASSERT_TRUE(QFile::link("../doc.xml", e.dir.file("store/files/doc.xml")));
                ASSERT_TRUE(QFile::link("../shared/doc.xml", e.out() + "doc.xml"));
                testsupport::writeAll(e.dir.file("doc.xml"), "a file of the user's");
                break;
        }
        e.exportAgain();
        switch (link) {
            case Document:
                EXPECT_TRUE(QFileInfo(e.out() + "doc.xml").isSymLink());
                EXPECT_EQ(testsupport::readAll(e.dir.file("store/doc.xml")), QByteArray(3000, 'x'));
                EXPECT_EQ(stagingFolders(e.dir.file("store")), QStringList());
                break;
            case Attachment:
                EXPECT_FALSE(QFileInfo(e.out() + "files/plan.pdf").isSymLink());
                EXPECT_EQ(testsupport::readAll(e.out() + "files/plan.pdf"), QByteArray(3000, 'p'));
                EXPECT_EQ(testsupport::readAll(e.dir.file("store/plan.pdf")), "linked plan");
                break;
            case FilesFolder:
                EXPECT_TRUE(QFileInfo(e.out() + "files").isSymLink());
                EXPECT_EQ(testsupport::readAll(e.dir.file("store/files/plan.pdf")),
                          QByteArray(3000, 'p'));
                EXPECT_EQ(stagingFolders(e.dir.file("store/files")), QStringList());
                break;
            case DocumentInALinkedFolder:
                EXPECT_TRUE(QFileInfo(e.out() + "doc.xml").isSymLink());
                EXPECT_TRUE(QFileInfo(e.dir.file("store/files/doc.xml")).isSymLink());
                EXPECT_EQ(testsupport::readAll(e.dir.file("store/doc.xml")), QByteArray(3000, 'x'));
                EXPECT_EQ(testsupport::readAll(e.dir.file("doc.xml")), "a file of the user's");
                EXPECT_EQ(stagingFolders(e.dir.file("store")), QStringList());
                break;
        }
        EXPECT_EQ(stagingFolders(e.out()), QStringList());
    }
}

// The document a link into a folder that is gone: refused, the link and the folder stay.
TEST(ExportFiles, ALinkIntoAFolderThatIsGoneIsRefused) {
    EarlierExport e;
    QFile::remove(e.out() + "doc.xml");
    ASSERT_TRUE(QFile::link(e.dir.file("gone/doc.xml"), e.out() + "doc.xml"));
    const QMap<QString, QByteArray> before = contents(e.out());
    try {
        e.exportAgain();
        ADD_FAILURE() << "the export did not fail";
    } catch (const base::Error& error) {
        EXPECT_TRUE(error.message().startsWith(
            QString("Не найдена папка файла \"%1\"").arg(e.out() + "doc.xml")))
            << error.message().toStdString();
    }
    EXPECT_EQ(contents(e.out()), before);
    EXPECT_TRUE(QFileInfo(e.out() + "doc.xml").isSymLink());
}

// A folder under a name the export writes is never taken for the earlier file: the export is
// refused as a save is, and nothing of the folder, nor of the user's files in it, goes. The
// folder may be there at the start or come while the export writes.
TEST(ExportFiles, AFolderUnderANameOfTheExportIsRefusedAndNothingIsDeleted) {
    const struct {
        const char* file;    // the name under which a folder stands
        const char* inside;  // a file of the user's in it
        bool whileWriting;
    } cases[] = {
        {"doc.xml", "doc.xml/notes/keep.txt", false},
        {"files/plan.pdf", "files/plan.pdf/page1.jpg", false},
        {"doc.xml", "doc.xml/keep.txt", true},
        {"files/scan.pdf", "files/scan.pdf/page1.jpg", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inside);
        EarlierExport e;
        auto plant = [&] {
            QFile::remove(e.out() + c.file);
            QDir().mkpath(QFileInfo(e.out() + c.inside).absolutePath());
            testsupport::writeAll(e.out() + c.inside, "the user's");
            ::chmod(QFile::encodeName(e.out() + c.file).constData(), 0755);
        };
        if (!c.whileWriting) {
            plant();
        }
        const QMap<QString, QByteArray> before = contents(e.out());
        try {
            ExportFiles out(e.out());
            AttachmentFiles files(out);
            files.write(files.claim("plan.pdf", true), QByteArray(3000, 'p'));
            files.write(AttachmentFiles::signatureName("plan.pdf"), "new sig");
            files.write(files.claim("scan.pdf", false), QByteArray(3000, 's'));
            out.stage("doc.xml", QByteArray(3000, 'x'));
            if (c.whileWriting) {
                plant();
            }
            out.commit();
            ADD_FAILURE() << "the export did not fail";
        } catch (const base::Error& error) {
            EXPECT_EQ(error.message(),
                      QString("Файл \"%1\" не записан: под этим именем на диске есть папка. Ни "
                              "один файл выгрузки не заменен: прежние файлы папки \"%2\" "
                              "сохранены без изменений.")
                          .arg(e.out() + c.file, e.dir.file("out")));
        }
        if (!c.whileWriting) {
            EXPECT_EQ(contents(e.out()), before);
        }
        EXPECT_EQ(testsupport::readAll(e.out() + c.inside), "the user's");
        EXPECT_TRUE(QFileInfo(e.out() + c.file).isDir());
        EXPECT_EQ(stagingFolders(e.out()), QStringList());
    }
}

// A folder that comes under a name of the export while the files are being moved (a sync
// program, another user of the folder) is never moved aside as an old file, and so never
// removed with the old files: the export is undone and the folder stays as it is.
TEST(ExportFiles, AFolderThatComesUnderANameDuringTheMovesIsLeftAlone) {
    for (const char* name : {"files/plan.pdf", "doc.xml"}) {
        SCOPED_TRACE(name);
        EarlierExport e;
        const QString inside = e.out() + name + "/page1.jpg";
        // Plants the folder once every staged file is ready, before the first file moves.
        struct Planting : base::FileLayer {
            QString target, inside;
            bool done = false;
            int rename(const char* from, const char* to) override {
                const int rc = FileLayer::rename(from, to);
                if (!done && QByteArray(to).endsWith("/ready")) {
                    done = true;
                    QFile::remove(target);
                    QDir().mkpath(QFileInfo(inside).absolutePath());
                    testsupport::writeAll(inside, "the user's");
                }
                return rc;
            }
        } layer;
        layer.target = e.out() + name;
        layer.inside = inside;
        try {
            base::ScopedFileLayer scoped(layer);
            e.exportAgain();
            ADD_FAILURE() << "the export did not fail";
        } catch (const base::Error& error) {
            EXPECT_TRUE(error.message().startsWith(
                QString("Файл \"%1\" не записан: под этим именем на диске есть папка.")
                    .arg(e.out() + name)))
                << error.message().toStdString();
        }
        EXPECT_TRUE(layer.done);
        EXPECT_EQ(testsupport::readAll(inside), "the user's");
        EXPECT_EQ(stagingFolders(e.out()), QStringList());
        // Everything else is as the earlier export left it.
        if (QString(name) != "doc.xml") {
            EXPECT_EQ(testsupport::readAll(e.out() + "doc.xml"), "<old/>");
        }
        EXPECT_EQ(testsupport::readAll(e.out() + "files/plan.pdf.sig"), "old sig");
        EXPECT_FALSE(QFileInfo::exists(e.out() + "files/scan.pdf"));
    }
}

// The document is a link onto another disk (a stick, a share): the file is written there,
// beside the file the link names, and replaced; the link stays.
TEST(ExportFiles, ADocumentLinkedOntoAnotherDiskIsReplacedThere) {
    testsupport::SmallDevice stick(4 * 1024 * 1024);
    if (!stick.available()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    EarlierExport e;
    testsupport::writeAll(stick.path() + "doc.xml", "<on the stick/>");
    QFile::remove(e.out() + "doc.xml");
    ASSERT_TRUE(QFile::link(stick.path() + "doc.xml", e.out() + "doc.xml"));
    e.exportAgain();
    EXPECT_TRUE(QFileInfo(e.out() + "doc.xml").isSymLink());
    EXPECT_EQ(testsupport::readAll(stick.path() + "doc.xml"), QByteArray(3000, 'x'));
    EXPECT_EQ(testsupport::readAll(e.out() + "files/plan.pdf"), QByteArray(3000, 'p'));
    EXPECT_EQ(stagingFolders(stick.path()), QStringList());
    EXPECT_EQ(stagingFolders(e.out()), QStringList());

    // The "files" folder a link onto the stick as well: the attachments are written there.
    QDir().mkpath(stick.path() + "files");
    QDir(e.out() + "files").removeRecursively();
    ASSERT_TRUE(QFile::link(stick.path() + "files", e.out() + "files"));
    e.exportAgain();
    EXPECT_TRUE(QFileInfo(e.out() + "files").isSymLink());
    EXPECT_EQ(testsupport::readAll(stick.path() + "files/plan.pdf"), QByteArray(3000, 'p'));
    EXPECT_EQ(testsupport::readAll(stick.path() + "files/plan.pdf.sig"), "new sig");
    EXPECT_EQ(stagingFolders(stick.path() + "files"), QStringList());

    // A full stick: nothing of the folder nor of the stick changes.
    stick.fill();
    const QMap<QString, QByteArray> before = contents(e.out());
    EXPECT_THROW(e.exportAgain(), base::Error);
    EXPECT_EQ(contents(e.out()), before);
    EXPECT_EQ(testsupport::readAll(stick.path() + "doc.xml"), QByteArray(3000, 'x'));
    EXPECT_EQ(testsupport::readAll(stick.path() + "files/plan.pdf"), QByteArray(3000, 'p'));
    EXPECT_EQ(stagingFolders(stick.path()), QStringList());
    EXPECT_EQ(stagingFolders(stick.path() + "files"), QStringList());
}

// A move back that fails as well: the message says which earlier file was not put back and
// where it lies, and that file is kept there, never said to be unchanged.
TEST(ExportFiles, AMoveBackThatFailsIsSaidAndTheEarlierFileKept) {
    class FailingRenames : public base::FileLayer {
      public:
        QList<int> failing;
        int count = 0;
        int rename(const char* from, const char* to) override {
            if (failing.contains(++count)) {
                errno = EIO;
                return -1;
            }
            return base::FileLayer::rename(from, to);
        }
    };
    EarlierExport e;
    QString kept;
    {
        ExportFiles out(e.out());
        AttachmentFiles files(out);
        files.write(files.claim("plan.pdf", true), "new plan");
        files.write(AttachmentFiles::signatureName("plan.pdf"), "new sig");
        out.stage("doc.xml", "<new/>");
        FailingRenames layer;
        // 1 ready, 2-3 plan.pdf, 4-5 plan.pdf.sig, 6 doc.xml aside fails; back: 7 plan.pdf.sig
        // back fails, 8 plan.pdf back.
        layer.failing = {6, 7};
        base::ScopedFileLayer guard(layer);
        try {
            out.commit();
            ADD_FAILURE() << "the export did not fail";
        } catch (const base::Error& error) {
            EXPECT_FALSE(error.message().contains("Ни один файл")) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(
                QString("Выгрузка отменена не полностью: прежний файл \"%1\" сохранен как \"")
                    .arg(e.out() + "files/plan.pdf.sig")))
                << error.message().toStdString();
            const qsizetype at = error.message().lastIndexOf(" как \"") + 6;
            kept = error.message().mid(at, error.message().lastIndexOf('"') - at);
        }
    }
    EXPECT_EQ(testsupport::readAll(kept), "old sig");
    EXPECT_EQ(testsupport::readAll(e.out() + "files/plan.pdf"), "old plan");
    EXPECT_EQ(testsupport::readAll(e.out() + "doc.xml"), "<old/>");
    // Never finished by a later export: the earlier file stays where the message says.
    { ExportFiles next(e.out()); }
    EXPECT_EQ(testsupport::readAll(kept), "old sig");
}

// An attachment of any size is written piece by piece from where it is read.
TEST(AttachmentFiles, AFileReadPieceByPieceIsWrittenWholeWithItsDigest) {
    TempDir dir;
    QDir().mkpath(dir.file("files"));
    const qint64 size = 3 * 1024 * 1024 + 17;
    auto source = [](qint64 total) {
        return [total, at = qint64(0)](char* buffer, qint64 max) mutable {
            const qint64 n = std::min(max, total - at);
            for (qint64 i = 0; i < n; ++i) {
                buffer[i] = char('a' + (at + i) % 26);
            }
            at += n;
            return n;
        };
    };
    QByteArray expected(size, Qt::Uninitialized);
    source(size)(expected.data(), size);
    {
        ExportFiles out(dir.path() + "/");
        AttachmentFiles files(out);
        const QString md5 = files.write(files.claim("scan.tif", false), source(size));
        EXPECT_EQ(md5, QString::fromLatin1(
                           QCryptographicHash::hash(expected, QCryptographicHash::Md5).toHex()));
        out.commit();
    }
    EXPECT_EQ(testsupport::readAll(dir.file("files/scan.tif")), expected);

    // A full disk on the way: the export fails and says so.
    testsupport::FaultyFileLayer device;
    device.spaceLeft = 1024 * 1024;
    ExportFiles out(dir.path() + "/");
    AttachmentFiles files(out);
    try {
        files.write(files.claim("scan.tif", false), source(size));
        ADD_FAILURE() << "the write did not fail";
    } catch (const base::Error& error) {
        EXPECT_TRUE(error.message().startsWith("Недостаточно места на диске"))
            << error.message().toStdString();
    }
    EXPECT_EQ(testsupport::readAll(dir.file("files/scan.tif")), expected);
}

TEST(AttachmentFiles, TwoAttachmentsOfOneNameKeepTheirOwnBytesAndDigests) {
    TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("files")));
    // A file of an earlier export is replaced when its name comes again.
    testsupport::writeAll(dir.file(QStringLiteral("files/plan.pdf")), "old");
    ExportFiles out(dir.path());
    AttachmentFiles files(out);
    const QString first = files.claim(QStringLiteral("a/plan.pdf"), true);
    const QString second = files.claim(QStringLiteral("b\\plan.pdf"), true);
    const QByteArray one("first"), two("second"), sig1("s1"), sig2("s2");
    const QString md5One = files.write(first, one);
    const QString md5Two = files.write(second, two);
    files.write(AttachmentFiles::signatureName(first), sig1);
    files.write(AttachmentFiles::signatureName(second), sig2);
    // Until the export is placed, the bytes lie in its staging folder.
    EXPECT_EQ(testsupport::readAll(files.path(second)), two);
    EXPECT_EQ(testsupport::readAll(dir.file(QStringLiteral("files/plan.pdf"))), "old");
    out.commit();

    EXPECT_EQ(testsupport::readAll(dir.file(QStringLiteral("files/plan.pdf"))), one);
    EXPECT_EQ(testsupport::readAll(dir.file(QStringLiteral("files/plan (2).pdf"))), two);
    EXPECT_EQ(testsupport::readAll(dir.file(QStringLiteral("files/plan.pdf.sig"))), sig1);
    EXPECT_EQ(testsupport::readAll(dir.file(QStringLiteral("files/plan (2).pdf.sig"))), sig2);
    EXPECT_EQ(md5One,
              QString::fromLatin1(QCryptographicHash::hash(one, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(md5Two, QStringLiteral("a9f0e61a137d86aa9db53465e0801612"));  // MD5("second")
    EXPECT_EQ(QDir(dir.file(QStringLiteral("files"))).entryList(QDir::Files).size(), 4);
}

TEST(AttachmentFiles, AFileThatCannotBeWrittenIsAnError) {
    TempDir dir;
    // A file where the folder should be.
    testsupport::writeAll(dir.file(QStringLiteral("files")), "x");
    ExportFiles out(dir.path());
    AttachmentFiles files(out);
    const QString name = files.claim(QStringLiteral("plan.pdf"), false);
    files.write(name, "bytes");
    EXPECT_THROW(out.commit(), base::Error);
    EXPECT_EQ(testsupport::readAll(dir.file(QStringLiteral("files"))), "x");
}

}  // namespace
