#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QProcess>

#include "platform/report/print.h"
#include "platform/report/tests/sample_report.h"
#include "platform/testsupport/tempdir.h"

namespace {

QString pdfText(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(Print, PrintsThroughAPrinter) {
    sample::Data data;
    const report::PreparedReport pages = sample::prepared(data);
    testsupport::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.file("printed.pdf");
    printer.setOutputFileName(file);
    report::printReport(pages, printer);
    EXPECT_TRUE(pdfText(file).contains("ФОРМА N 1-ИЛ"));
}

// Stopped after its first sheet, a print to a file leaves no file of sheets half printed.
TEST(Print, AStoppedPrintToAFileLeavesNoFile) {
    sample::Data data;
    report::PreparedReport pages = sample::prepared(data);
    report::prepare(sample::form(), data.sources, pages, report::PrepareMode::Append);
    testsupport::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.file("printed.pdf");
    printer.setOutputFileName(file);
    EXPECT_THROW(report::printReport(pages, printer, [](int done, int) { return done < 1; }),
                 report::Stopped);
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
