/*
 * Tests upgrade::PackVerified and upgrade::VerifyArchive. SetUp writes a text file of 20000 lines
 * to a temporary folder, and the archive name is that file's name with ".zip" appended. readEntry
 * opens the archive with libzip, apart from the code under test, and reads back its first entry.
 * The tests check that packing stores one deflated entry under the file's own name and leaves the
 * source intact. They also check that an existing archive or an unwritable folder makes packing
 * throw without leaving files, and that verification rejects a wrong name, size or CRC and damaged
 * data.
 */
#include "core/upgrade/zip_backup.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <QFile>

#include "core/upgrade/tests/fixture.h"
#include "platform/base/error.h"
#include "platform/testsupport/tempdir.h"

namespace {

// The one entry of an archive: its name, compression and bytes.
struct Entry {
    QString name;
    int method = -1;
    QByteArray bytes;
    // Stays 0 when the archive cannot be opened, so a count check fails instead of reading
    // further.
    zip_int64_t count = 0;
};

// Gives a default Entry (method -1, count 0, empty name) when zip_open fails. zip_discard closes
// the archive without writing anything to it.
Entry readEntry(const QString& archive) {
    Entry e;
    int error = 0;
    zip_t* z = zip_open(archive.toUtf8().constData(), ZIP_RDONLY, &error);
    if (z == nullptr) {
        return e;
    }
    e.count = zip_get_num_entries(z, 0);
    zip_stat_t st;
    if (zip_stat_index(z, 0, 0, &st) == 0) {
        e.name = QString::fromUtf8(st.name);
        e.method = st.comp_method;
        // Sized to the uncompressed length. If the entry cannot be opened, the bytes stay
        // zero-filled, so comparing them with content() fails.
        e.bytes.resize(static_cast<qsizetype>(st.size));
        zip_file_t* f = zip_fopen_index(z, 0, 0);
        if (f != nullptr) {
            zip_fread(f, e.bytes.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_discard(z);
    return e;
}

// The lines differ only in their number, so deflate compresses them well. The size check in the
// first test depends on that.
QByteArray content() {
    QByteArray b;
    for (int i = 0; i < 20000; ++i) {
        b += "строка " + QByteArray::number(i) + "\n";
    }
    return b;
}

class ZipBackupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file = dir.file(QStringLiteral("forestry.db.250825_061248"));
        testsupport::writeAll(file, content());
        archive = file + QStringLiteral(".zip");
    }
    testsupport::TempDir dir;
    QString file;
    QString archive;
};

TEST_F(ZipBackupTest, PacksOneDeflatedEntryUnderTheFilesOwnName) {
    upgrade::PackVerified(file, archive);
    const Entry e = readEntry(archive);
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(e.name, QStringLiteral("forestry.db.250825_061248"));
    EXPECT_EQ(e.method, ZIP_CM_DEFLATE);
    EXPECT_EQ(e.bytes, content());
    // An archive under half the source's size shows that the data were actually compressed.
    EXPECT_LT(QFile(archive).size(), content().size() / 2);
    EXPECT_EQ(testsupport::readAll(file), content());
    EXPECT_EQ(upgradetest::filesIn(dir.path()),
              QStringList({QStringLiteral("forestry.db.250825_061248"),
                           QStringLiteral("forestry.db.250825_061248.zip")}));
}

TEST_F(ZipBackupTest, NeverReplacesAnExistingArchive) {
    testsupport::writeAll(archive, "чужой архив");
    EXPECT_THROW(upgrade::PackVerified(file, archive), base::Error);
    EXPECT_EQ(testsupport::readAll(archive), QByteArray("чужой архив"));
    // Exactly two files show that the failed pack left no working file behind.
    EXPECT_EQ(upgradetest::filesIn(dir.path()).size(), 2);
}

TEST_F(ZipBackupTest, AnArchiveThatCannotBeWrittenLeavesNothing) {
    // The folders in this path do not exist, so the archive cannot be created.
    const QString nowhere = dir.file(QStringLiteral("нет/папки/x.zip"));
    EXPECT_THROW(upgrade::PackVerified(file, nowhere), base::Error);
    EXPECT_EQ(upgradetest::filesIn(dir.path()),
              QStringList({QStringLiteral("forestry.db.250825_061248")}));
}

TEST_F(ZipBackupTest, VerificationReadsTheEntryBack) {
    upgrade::PackVerified(file, archive);
    const qint64 size = content().size();
    QByteArray zipped = testsupport::readAll(archive);
    const Entry e = readEntry(archive);
    // The right name, size and CRC pass; a wrong CRC or size is refused.
    const QByteArray data = content();
    // zlib's crc32 started from 0 over the whole content. This is the same CRC-32 that a ZIP entry
    // records.
    const quint32 crc = static_cast<quint32>(crc32(
        0L, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
    EXPECT_NO_THROW(upgrade::VerifyArchive(archive, e.name, size, crc));
    EXPECT_THROW(upgrade::VerifyArchive(archive, e.name, size, crc ^ 1u), base::Error);
    EXPECT_THROW(upgrade::VerifyArchive(archive, e.name, size + 1, crc), base::Error);
    EXPECT_THROW(upgrade::VerifyArchive(archive, QStringLiteral("other"), size, crc), base::Error);
    // Damaged compressed data behind an intact directory is found by reading it back.
    zipped[zipped.size() / 2] = static_cast<char>(zipped[zipped.size() / 2] ^ 0x55);
    testsupport::writeAll(archive, zipped);
    EXPECT_THROW(upgrade::VerifyArchive(archive, e.name, size, crc), base::Error);
}

}  // namespace
