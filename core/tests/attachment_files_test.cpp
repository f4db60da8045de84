// The attachment files of one export: each attachment a name of its own inside "files", its
// signature beside it, the digest of what was written.

#include "core/attachment_files.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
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
        {".profile", ".profile"},
        {QString::fromUtf8("\x01\x02"), ""},
        {" \t ", ""},
        {"...", ""},
        {"*?", ""},
        {QString(QChar(0xFFFE)), ""},
        {"a/..", ""},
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
    void exportAgain() const {
        ExportFiles out(this->out());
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

// What a killed export left: a staging folder of the one name form. The next export of the
// folder finishes one whose files were all complete, removes one that was still writing, and
// leaves alone one a running export holds and anything else of the user's.
TEST(ExportFiles, WhatAKilledExportLeftIsFinishedOrRemoved) {
    EarlierExport e;
    const QString killedWhileWriting = e.out() + ".forestry-export-aaaaaa/";
    QDir().mkpath(killedWhileWriting + "new/files");
    testsupport::writeAll(killedWhileWriting + "new/files/plan.pdf", "half");
    const QString killedWhileMoving = e.out() + ".forestry-export-bbbbbb/";
    QDir().mkpath(killedWhileMoving + "ready/files");
    QDir().mkpath(killedWhileMoving + "old/files");
    testsupport::writeAll(killedWhileMoving + "ready/files/plan.pdf.sig", "complete sig");
    testsupport::writeAll(killedWhileMoving + "ready/doc.xml", "<complete/>");
    testsupport::writeAll(killedWhileMoving + "old/files/plan.pdf", "older plan");
    const QString running = e.out() + ".forestry-export-cccccc/";
    QDir().mkpath(running + "new");
    const int lock = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    QDir().mkpath(e.out() + ".forestry-export-mine");

    ExportFiles out(e.out());

    const QMap<QString, QByteArray> after = contents(e.out());
    EXPECT_EQ(after.value("files/plan.pdf"), "old plan");
    EXPECT_EQ(after.value("files/plan.pdf.sig"), "complete sig");
    EXPECT_EQ(after.value("doc.xml"), "<complete/>");
    EXPECT_FALSE(QFileInfo::exists(killedWhileWriting));
    EXPECT_FALSE(QFileInfo::exists(killedWhileMoving));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(e.out() + ".forestry-export-mine"));
    ::close(lock);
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

// A file of the folder that is a link stays a link; the file it names is replaced.
TEST(ExportFiles, ALinkStaysALinkAndItsFileIsReplaced) {
    EarlierExport e;
    QDir().mkpath(e.dir.file("store"));
    testsupport::writeAll(e.dir.file("store/plan.pdf"), "linked plan");
    QFile::remove(e.out() + "files/plan.pdf");
    ASSERT_TRUE(QFile::link("../../store/plan.pdf", e.out() + "files/plan.pdf"));
    e.exportAgain();
    EXPECT_TRUE(QFileInfo(e.out() + "files/plan.pdf").isSymLink());
    EXPECT_EQ(testsupport::readAll(e.dir.file("store/plan.pdf")), QByteArray(3000, 'p'));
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
