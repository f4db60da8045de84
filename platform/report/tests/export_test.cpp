#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QXmlStreamReader>

#include "platform/base/error.h"
#include "platform/base/save_file.h"
#include "platform/report/export.h"
#include "platform/report/render.h"
#include "platform/report/tests/sample_report.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"

namespace {

QByteArray runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

QString pdfText(const QString& file) {
    return QString::fromUtf8(runTool("pdftotext", {"-layout", file, "-"}));
}

QByteArray zipEntry(const QString& archive, const QString& entry) {
    return runTool("unzip", {"-p", archive, entry});
}

// The character data of the elements with this local name, parsed as XML.
QStringList elementTexts(const QByteArray& xml, const QString& name) {
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name) {
            out << r.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

int count(const QByteArray& xml, const QString& name) {
    int n = 0;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name) {
            ++n;
        }
    }
    return n;
}

const QStringList kFormTexts = {
    "ФОРМА N 1-ИЛ",
    "ОТЧЕТ ОБ ИСПОЛЬЗОВАНИИ ЛЕСОВ",
    "Министерство лесного хозяйства",
    "за Январь - Март 2024 года (нарастающим итогом)",
    "Итого на лесосеке",
    "3.7500",
    "4.1500",
    "II. Использование лесов в целях, не связанных с заготовкой древесины",
};

class Export : public ::testing::Test {
  protected:
    sample::Data data;
    report::PreparedReport pages = sample::prepared(data);
    testsupport::TempDir dir;
};

TEST_F(Export, PdfHoldsTheTextsOfEveryPage) {
    // Two preparations, the second appended: two PDF pages.
    report::prepare(sample::form(), data.sources, pages, report::PrepareMode::Append);
    const QString file = dir.file("form.pdf");
    report::exportPdf(pages, file);
    const QString text = pdfText(file);
    for (const QString& t : kFormTexts) {
        EXPECT_TRUE(text.contains(t)) << t.toStdString();
    }
    EXPECT_EQ(text.count(QChar('\f')), 2);
    EXPECT_EQ(text.count("ОТЧЕТ ОБ ИСПОЛЬЗОВАНИИ ЛЕСОВ"), 2);

    // A sample page as a picture, for a person to look at.
    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    runTool("pdftoppm", {"-r", "110", "-png", "-f", "1", "-l", "1", "-singlefile", file,
                         shots + "/report_sample"});
    EXPECT_TRUE(QFile::exists(shots + "/report_sample.png"));
}

TEST_F(Export, DocxIsAWordDocumentWithTheTextsInTables) {
    const QString file = dir.file("form.docx");
    report::exportDocx(pages, file);
    runTool("unzip", {"-tq", file});
    // unzip reads [..] as a pattern.
    const QByteArray types = zipEntry(file, "\\[Content_Types\\].xml");
    EXPECT_TRUE(types.contains("wordprocessingml.document.main+xml"));
    const QByteArray document = zipEntry(file, "word/document.xml");
    const QString text = elementTexts(document, "t").join("|");
    for (const QString& t : kFormTexts) {
        EXPECT_TRUE(text.contains(t)) << t.toStdString();
    }
    EXPECT_EQ(count(document, "tbl"), 1);
    EXPECT_GT(count(document, "gridSpan"), 0);
    // The forestry of the two rows of one cutting area is one merged cell.
    EXPECT_GT(count(document, "vMerge"), 0);
    EXPECT_EQ(count(document, "sectPr"), 1);
}

TEST_F(Export, XlsxHoldsTextsAndTypedNumbers) {
    const QString file = dir.file("form.xlsx");
    report::exportXlsx(pages, file);
    runTool("unzip", {"-tq", file});
    const QStringList strings = elementTexts(zipEntry(file, "xl/sharedStrings.xml"), "t");
    for (const QString& t : kFormTexts) {
        if (t.at(0).isDigit()) {
            continue;
        }
        EXPECT_TRUE(strings.join("|").contains(t)) << t.toStdString();
    }
    const QByteArray sheet = zipEntry(file, "xl/worksheets/sheet1.xml");
    const QStringList values = elementTexts(sheet, "v");
    EXPECT_TRUE(values.contains("3.75"));  // a sum, typed, shown through "0.0000"
    EXPECT_TRUE(values.contains("42.5"));
    EXPECT_GT(count(sheet, "mergeCell"), 0);
    const QByteArray styles = zipEntry(file, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("formatCode=\"0.0000\""));
}

TEST_F(Export, PrintsThroughAPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.file("printed.pdf");
    printer.setOutputFileName(file);
    report::printReport(pages, printer);
    EXPECT_TRUE(pdfText(file).contains("ФОРМА N 1-ИЛ"));
}

TEST_F(Export, FailuresAreErrorsAndReplaceNothing) {
    for (const auto format :
         {report::ExportFormat::Pdf, report::ExportFormat::Docx, report::ExportFormat::Xlsx}) {
        EXPECT_THROW(report::exportReport(pages, format, dir.file("missing/folder/form")),
                     base::Error);
        EXPECT_THROW(report::exportReport(report::PreparedReport{}, format, dir.file("empty")),
                     base::Error);
    }
    EXPECT_FALSE(QFile::exists(dir.file("empty")));
    // A folder in the way is not replaced.
    QDir().mkpath(dir.file("taken.pdf/inside"));
    EXPECT_THROW(report::exportPdf(pages, dir.file("taken.pdf")), base::Error);
    EXPECT_TRUE(QFileInfo(dir.file("taken.pdf/inside")).isDir());
}

// A device that fills up halfway through an export leaves the earlier export of that name as
// it was, and the error names the file and the full disk.
TEST_F(Export, AFullDiskKeepsTheEarlierExportAndSaysSo) {
    struct Case {
        report::ExportFormat format;
        const char* name;
    };
    const Case cases[] = {{report::ExportFormat::Pdf, "form.pdf"},
                          {report::ExportFormat::Docx, "form.docx"},
                          {report::ExportFormat::Xlsx, "form.xlsx"}};
    for (const Case& c : cases) {
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (silent ? ", tail lost silently" : ""));
            const QString file = dir.file(c.name);
            report::exportReport(pages, c.format, file);
            const QByteArray before = testsupport::readAll(file);
            ASSERT_GT(before.size(), 1000);
            testsupport::FaultyFileLayer full;
            full.spaceLeft = before.size() / 2;
            full.silentLoss = silent;
            try {
                report::exportReport(pages, c.format, file);
                ADD_FAILURE() << "the export did not fail";
            } catch (const base::SaveError& e) {
                EXPECT_EQ(e.result().failure(), base::SaveFailure::NoSpace);
                EXPECT_TRUE(e.message().startsWith(
                    QStringLiteral("Недостаточно места на диске: файл \"%1\"").arg(file)));
            }
            EXPECT_EQ(testsupport::readAll(file), before);
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"form.docx", "form.pdf", "form.xlsx"}));
}

}  // namespace
