// A large scan attached to the use report: opening the dialog, writing the XML and closing it
// take memory that does not grow with the scan, and the scan reaches the package byte for
// byte. Each run is a child process of its own, so that its peak resident size is its own.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <cstdio>

#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/usage_report/tests/fixture.h"
#include "reports/periodic/usage_report/usage_report_dialog.h"
#include "core/testing/report_dialog.h"

namespace {

// The header, a contract and a partner, so that the document is complete.
const char kRows[] = R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Name, Doc_Date) VALUES
  (1, 1, '12/3', 'Договор аренды', '2020-01-15');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn) VALUES
  (1, 0, 'ООО Лес', '7701234567', '1027700132195');
INSERT INTO FUR_Header (FurNumber, DateBegin, DateEnd, Subject_ID, Partner_ID, Contract_ID)
  VALUES ('5', '2024-01-01', '2024-12-31', '50', 1, 1);
)";

// The byte at offset i of the scan.
char scanByte(qint64 i) {
    return char((i * 7 + i / 4096) & 0xFF);
}

// Stores a scan of size bytes as document 3 with its signature and attaches it, a piece at a
// time, so that this process never holds it.
void attachScan(const QString& dbFile, qint64 size) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dbFile).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const QByteArray sql =
        "INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
        "File_Sign) VALUES (3, 3, 'Схема', 'scan.tif', 'tif', zeroblob(" +
        QByteArray::number(size) +
        "), X'3082'); INSERT INTO FUR_Attachments (ID, Attachment_ID) VALUES (1, 3);";
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_blob* blob = nullptr;
    ASSERT_EQ(sqlite3_blob_open(db, "main", "Documents", "File_Obj", 3, 1, &blob), SQLITE_OK);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += piece.size()) {
        const int n = int(std::min<qint64>(piece.size(), size - at));
        for (int i = 0; i < n; ++i) {
            piece[i] = scanByte(at + i);
        }
        ASSERT_EQ(sqlite3_blob_write(blob, piece.constData(), n, int(at)), SQLITE_OK);
    }
    sqlite3_blob_close(blob);
    sqlite3_close(db);
}

// The child: opens the dialog on the project, writes the XML into the folder, closes it and
// prints its peak resident size in kilobytes.
void runDialog(const QString& projectFolder, const QString& target) {
    ui::testing::FakeServices fake;
    fake.saveNames = {target};
    forestrytest::openReportDialog<TfmUsageReport>(
        projectFolder, QStringLiteral("UsageReportDialog"),
        [&](TfmUsageReport& form) { form.bbXml->click(); });
    // The peak of this process's own memory (VmHWM): the rusage figure would also count what the
    // parent held when it started the child.
    qint64 peakKb = -1;
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                peakKb = line.mid(6).trimmed().split(' ').first().toLongLong();
            }
        }
    }
    std::printf("\npeak %lld\n%s\n", qlonglong(peakKb),
                fake.texts().join(" | ").toUtf8().constData());
}

struct ChildRun {
    qint64 peakKb = -1;
    QString output;
};

ChildRun runChild(const QString& projectFolder, const QString& target) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORESTRY_LARGE_SCAN_PROJECT", projectFolder);
    env.insert("FORESTRY_LARGE_SCAN_TARGET", target);
    p.setProcessEnvironment(env);
    p.start(QFile::symLinkTarget("/proc/self/exe"),
            {"--gtest_filter=LargeAttachment.TheDialogsMemoryDoesNotGrowWithTheScan"});
    p.waitForFinished(600000);
    ChildRun run;
    run.output = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = run.output.indexOf("\npeak ");
    if (at >= 0) {
        run.peakKb = run.output.mid(at + 6, run.output.indexOf('\n', at + 6) - at - 6).toLongLong();
    }
    return run;
}

// FORESTRY_LARGE_SCAN_MB sets the scan's size (64 MB unless told; the figure of the closing
// note was taken with 400).
TEST(LargeAttachment, TheDialogsMemoryDoesNotGrowWithTheScan) {
    const QByteArray childProject = qgetenv("FORESTRY_LARGE_SCAN_PROJECT");
    if (!childProject.isEmpty()) {
        runDialog(QString::fromUtf8(childProject),
                  QString::fromUtf8(qgetenv("FORESTRY_LARGE_SCAN_TARGET")));
        return;
    }
    const qint64 mb = qEnvironmentVariableIntValue("FORESTRY_LARGE_SCAN_MB") > 0
                          ? qEnvironmentVariableIntValue("FORESTRY_LARGE_SCAN_MB")
                          : 64;
    const qint64 size = mb * 1024 * 1024;

    usagetest::Project without(kRows);
    const ChildRun base = runChild(without.path(), without.path() + "out");
    ASSERT_GT(base.peakKb, 0) << base.output.toStdString();

    usagetest::Project with(kRows);
    attachScan(with.dbFile(), size);
    const ChildRun run = runChild(with.path(), with.path() + "out");
    ASSERT_GT(run.peakKb, 0) << run.output.toStdString();
    const qint64 added = (run.peakKb - base.peakKb) * 1024;
    std::printf("scan %lld MB: peak %lld kB, without it %lld kB, added %.2f x the scan\n",
                qlonglong(mb), qlonglong(run.peakKb), qlonglong(base.peakKb),
                double(added) / double(size));
    EXPECT_LE(added, 2 * size);
    EXPECT_TRUE(run.output.contains("Создание xml-файла")) << run.output.toStdString();

    // The package holds the scan byte for byte.
    QFile file(with.path() + "out/files/scan.tif");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), size);
    QByteArray piece;
    bool same = true;
    for (qint64 at = 0; same && at < size; at += piece.size()) {
        piece = file.read(1 << 20);
        for (qsizetype i = 0; same && i < piece.size(); ++i) {
            same = piece[i] == scanByte(at + i);
        }
        if (piece.isEmpty()) {
            break;
        }
    }
    EXPECT_TRUE(same);
}

}  // namespace
