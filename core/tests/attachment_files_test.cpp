// The attachment files of one export: each attachment a name of its own inside "files", its
// signature beside it, the digest of what was written.

#include "core/attachment_files.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>

#include "platform/base/error.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"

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
        {"names differing in case are different files",
         {{"Plan.pdf", false, "Plan.pdf"}, {"plan.pdf", false, "plan.pdf"}}},
        {"unusable names claim nothing",
         {{"", false, ""},
          {"a/..", false, ""},
          {"dir/", false, ""},
          {".", false, ""},
          {"plan.pdf", false, "plan.pdf"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttachmentFiles files(QStringLiteral("/nowhere/files/"));
        for (const Attachment& a : c.attachments) {
            EXPECT_EQ(files.claim(QString::fromUtf8(a.stored), a.signature),
                      QString::fromUtf8(a.name))
                << a.stored;
        }
    }
}

TEST(AttachmentFiles, TwoAttachmentsOfOneNameKeepTheirOwnBytesAndDigests) {
    TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("files")));
    // A file of an earlier export is replaced when its name comes again.
    testsupport::writeAll(dir.file(QStringLiteral("files/plan.pdf")), "old");
    AttachmentFiles files(dir.file(QStringLiteral("files/")));
    const QString first = files.claim(QStringLiteral("a/plan.pdf"), true);
    const QString second = files.claim(QStringLiteral("b\\plan.pdf"), true);
    const QByteArray one("first"), two("second"), sig1("s1"), sig2("s2");
    const QString md5One = files.write(first, one);
    const QString md5Two = files.write(second, two);
    files.write(AttachmentFiles::signatureName(first), sig1);
    files.write(AttachmentFiles::signatureName(second), sig2);

    EXPECT_EQ(files.path(second), dir.file(QStringLiteral("files/plan (2).pdf")));
    EXPECT_EQ(testsupport::readAll(files.path(first)), one);
    EXPECT_EQ(testsupport::readAll(files.path(second)), two);
    EXPECT_EQ(testsupport::readAll(dir.file(QStringLiteral("files/plan.pdf.sig"))), sig1);
    EXPECT_EQ(testsupport::readAll(dir.file(QStringLiteral("files/plan (2).pdf.sig"))), sig2);
    EXPECT_EQ(md5One,
              QString::fromLatin1(QCryptographicHash::hash(testsupport::readAll(files.path(first)),
                                                           QCryptographicHash::Md5)
                                      .toHex()));
    EXPECT_EQ(md5Two, QStringLiteral("a9f0e61a137d86aa9db53465e0801612"));  // MD5("second")
    EXPECT_EQ(QDir(dir.file(QStringLiteral("files"))).entryList(QDir::Files).size(), 4);
}

TEST(AttachmentFiles, AFileThatCannotBeWrittenIsAnError) {
    TempDir dir;
    // A file where the folder should be.
    testsupport::writeAll(dir.file(QStringLiteral("files")), "x");
    AttachmentFiles files(dir.file(QStringLiteral("files/")));
    const QString name = files.claim(QStringLiteral("plan.pdf"), false);
    EXPECT_THROW(files.write(name, "bytes"), base::Error);
}

// A device that fills up in the middle of an attachment leaves no short file in the folder, and
// the message names the file and the full disk.
TEST(AttachmentFiles, AFullDiskLeavesNoShortAttachment) {
    TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("files")));
    AttachmentFiles files(dir.file(QStringLiteral("files/")));
    const QString name = files.claim(QStringLiteral("plan.pdf"), false);
    testsupport::FaultyFileLayer device;
    device.spaceLeft = 4;
    try {
        files.write(name, QByteArray(4096, 'x'));
        FAIL() << "a short write was taken for a whole file";
    } catch (const base::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("plan.pdf"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Недостаточно места на диске")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("files"))).entryList(QDir::Files).isEmpty());
}

}  // namespace
