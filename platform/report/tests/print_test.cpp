#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <memory>

#include "platform/base/error.h"
#include "platform/report/print.h"
#include "platform/report/tests/sample_report.h"
#include "platform/testsupport/faulty_files.h"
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
    EXPECT_EQ(report::printReport(pages, printer), QString());
    EXPECT_TRUE(pdfText(file).contains("ФОРМА N 1-ИЛ"));
}

// Stopped after its first sheet, or at the last word before the file is saved, a print to a
// file leaves no file of sheets half printed, nor a temporary one beside it; an earlier file of
// that name stays as it was.
TEST(Print, AStoppedPrintToAFileLeavesNoFile) {
    sample::Data data;
    report::PreparedReport pages = sample::prepared(data);
    report::prepare(sample::form(), data.sources, pages, report::PrepareMode::Append);
    const QByteArray earlier = "%PDF-1.4 the print of last quarter";
    const struct {
        const char* what;
        report::Progress stop;
        bool hadEarlier;
    } cases[] = {
        {"after the first sheet", [](int done, int) { return done < 1; }, false},
        {"after the first sheet, over a file", [](int done, int) { return done < 1; }, true},
        {"when all is painted", [](int done, int total) { return done < total; }, false},
        {"when all is painted, over a file", [](int done, int total) { return done < total; },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = dir.file("printed.pdf");
        if (c.hadEarlier) {
            testsupport::writeAll(file, earlier);
        }
        printer.setOutputFileName(file);
        EXPECT_THROW(report::printReport(pages, printer, c.stop), report::Stopped);
        if (c.hadEarlier) {
            EXPECT_EQ(testsupport::readAll(file), earlier);
        } else {
            EXPECT_FALSE(QFile::exists(file));
        }
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            c.hadEarlier ? QStringList{"printed.pdf"} : QStringList{});
    }
}

// "Print to File (PDF)" into a file that cannot be written whole: a disk that fills up (told by
// the system, or only by the size of what it kept), a read-only disk, a folder that is not
// there, a name longer than a folder takes (a long Russian title). The message names the file
// and says why in the exports' own words, and an earlier file of that name stays as it was.
TEST(Print, AFilePrintThatCannotBeWrittenIsToldAndTheEarlierFileStays) {
    sample::Data data;
    const report::PreparedReport pages = sample::prepared(data);
    testsupport::TempDir dir;
    const QByteArray earlier = "%PDF-1.4 the print of last quarter";
    testsupport::SmallDevice full(512 * 1024);
    testsupport::SmallDevice readOnly(512 * 1024);
    if (full.available()) {
        testsupport::writeAll(full.path() + "form.pdf", earlier);
        full.fill();
    }
    bool haveReadOnly = false;
    if (readOnly.available()) {
        testsupport::writeAll(readOnly.path() + "form.pdf", earlier);
        haveReadOnly = readOnly.makeReadOnly();
    }
    const QString longName = dir.file(QString(130, QChar(u'ж')) + ".pdf");
    enum class Layer { None, Full, LosesTheTail };
    struct Case {
        const char* what;
        QString file;  // empty: no such device here
        Layer layer;
        bool hadEarlier;
        const char* told;  // %1: the file
    } cases[] = {
        {"a full disk", dir.file("form.pdf"), Layer::Full, true,
         "Недостаточно места на диске: файл \"%1\" не записан. Прежний файл сохранен без "
         "изменений."},
        {"a disk that loses the tail", dir.file("form.pdf"), Layer::LosesTheTail, true,
         "Недостаточно места на диске: файл \"%1\" не записан. Прежний файл сохранен без "
         "изменений."},
        {"a small device that is full", full.available() ? full.path() + "form.pdf" : QString(),
         Layer::None, true,
         "Недостаточно места на диске: файл \"%1\" не записан. Прежний файл сохранен без "
         "изменений."},
        {"a read-only disk", haveReadOnly ? readOnly.path() + "form.pdf" : QString(), Layer::None,
         true,
         "Диск доступен только для чтения: файл \"%1\" не записан. Прежний файл сохранен без "
         "изменений."},
        {"a folder that is not there", dir.file("gone/form.pdf"), Layer::None, false,
         "Не найдена папка файла \"%1\": файл не записан."},
        {"a name too long", longName, Layer::None, false,
         "Не удается записать файл \"%1\": слишком длинное имя файла."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file.isEmpty()) {
            std::printf("skipped: %s (no small device can be mounted here)\n", c.what);
            continue;
        }
        if (c.hadEarlier && c.layer != Layer::None) {
            testsupport::writeAll(c.file, earlier);
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(c.file);
        std::unique_ptr<testsupport::FaultyFileLayer> layer;
        if (c.layer != Layer::None) {
            layer = std::make_unique<testsupport::FaultyFileLayer>();
            layer->spaceLeft = 4000;
            layer->silentLoss = c.layer == Layer::LosesTheTail;
        }
        try {
            report::printReport(pages, printer);
            ADD_FAILURE() << "taken for printed";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.told).arg(c.file));
        }
        layer.reset();
        if (c.hadEarlier) {
            EXPECT_EQ(testsupport::readAll(c.file), earlier);
        } else {
            EXPECT_FALSE(QFileInfo::exists(c.file));
        }
    }
    // Where there is room, the same print makes the file whole.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file("form.pdf"));
    report::printReport(pages, printer);
    EXPECT_TRUE(pdfText(dir.file("form.pdf")).contains("ФОРМА N 1-ИЛ"));
}

}  // namespace
