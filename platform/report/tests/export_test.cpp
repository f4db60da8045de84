#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <array>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/base/error.h"
#include "platform/base/save_file.h"
#include "platform/report/export.h"
#include "platform/report/testing/pdf_check.h"
#include "platform/report/testing/xlsx_cells.h"
#include "platform/report/tests/sample_report.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/office.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/time_zone.h"
#include "platform/testsupport/unprivileged.h"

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

using report::testing::elementTexts;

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

// Landscape sheets of 10 mm margins in the manner of the declaration: a page footer with the
// signature lines standing on the bottom margin, and rows of wrapped texts that each sheet
// fills, as tall as the engine measured them.
report::PreparedReport fullSheets(report::DataSources& sources, report::MemoryDataset& rows) {
    using namespace report;
    for (int i = 0; i < 60; ++i) {
        rows.addRow({QString("Лесничество %1, участковое лесничество, урочище и квартал %1, "
                             "выдел с длинным наименованием, который переносится на строки")
                         .arg(i + 1),
                     i + 1});
    }
    sources.add("frRows", rows);
    CellStyle cell;
    cell.font = FontSpec{QStringLiteral("Arial"), 8};
    cell.frames = frame::All;
    cell.stretch = true;
    Page page;
    page.landscape = true;
    DataBand d;
    d.dataset = "frRows";
    d.band.height = 5;
    d.band.add(QRectF(0, 0, 40, 5), "[frRows.N]", cell);
    d.band.add(QRectF(40, 0, 60, 5), "[frRows.Text]", cell);
    d.band.add(QRectF(100, 0, 177, 5), "[frRows.Text] [frRows.Text]", cell);
    page.data.push_back(d);
    Band footer;
    CellStyle caption;
    caption.font = FontSpec{QStringLiteral("Arial"), 7};
    caption.align = HAlign::Center;
    footer.height = 12;
    footer.add(QRectF(0, 0, 277, 6), "Лесопользователь ________________ (подпись)", caption);
    footer.add(QRectF(0, 6, 277, 6), "(фамилия, имя, отчество)", caption);
    page.pageFooter = footer;
    Report r;
    r.name = "sheets";
    r.pages.push_back(page);
    PreparedReport prepared;
    prepare(r, sources, prepared);
    return prepared;
}

TEST_F(Export, ADocxOpensInAWordProcessorWithOnePagePerSheet) {
    report::MemoryDataset rows({"Text", "N"});
    report::DataSources sources;
    const report::PreparedReport sheets = fullSheets(sources, rows);
    ASSERT_GE(sheets.pageCount(), 3);
    // The one-sheet form and the sheets the engine filled to their bottom margins.
    const QString form = dir.file("form.docx");
    const QString full = dir.file("sheets.docx");
    report::exportDocx(pages, form);
    report::exportDocx(sheets, full);
    const QStringList pdfs = testsupport::officeToPdf({form, full});
    ASSERT_EQ(pdfs.size(), 2);
    ASSERT_FALSE(pdfs[0].isEmpty());
    ASSERT_FALSE(pdfs[1].isEmpty());
    EXPECT_EQ(testsupport::pdfPageCount(pdfs[0]), pages.pageCount());
    EXPECT_EQ(testsupport::pdfPageCount(pdfs[1]), sheets.pageCount());
    // Every sheet ends with its own signature lines, none torn onto a page of its own.
    const QStringList pagesText = pdfText(pdfs[1]).split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pagesText.size(), sheets.pageCount());
    for (const QString& text : pagesText) {
        EXPECT_TRUE(text.contains("Лесничество")) << text.toStdString();
        EXPECT_TRUE(text.contains("(фамилия, имя, отчество)")) << text.toStdString();
    }
    const QString shots = qEnvironmentVariable("FORESTRY_SCREENSHOTS");
    if (!shots.isEmpty()) {
        runTool("pdftoppm", {"-r", "60", "-png", pdfs[1], shots + "/docx_sheets"});
    }
}

// A long paragraph, a text of many lines and a word wider than its narrow cell, in a table whose
// head repeats, as the development project's introduction and the declaration's basis for
// change print them: more than a sheet each.
report::PreparedReport longTexts(report::DataSources& sources, report::MemoryDataset& rows) {
    using namespace report;
    QStringList sentences;
    for (int i = 1; i <= 150; ++i) {
        sentences << QString("Предложение №%1 о том, как используются леса участка.").arg(i);
    }
    QStringList lines;
    for (int i = 151; i <= 270; ++i) {
        lines << QString("Строка №%1 основания внесения изменений").arg(i);
    }
    rows.addRow({sentences.join(' '), "рядом"});
    rows.addRow({lines.join('\n'), "рядом"});
    rows.addRow({"", "Лесовосстановительныйгидромелиоративныйконец"});
    sources.add("frRows", rows);
    CellStyle text;
    text.font = FontSpec{QStringLiteral("DejaVu Sans"), 9};
    text.frames = frame::All;
    text.stretch = true;
    text.valign = VAlign::Top;
    Page page;
    DataBand d;
    d.dataset = "frRows";
    d.header = Band{};
    d.header->height = 8;
    d.header->add(QRectF(0, 0, 160, 8), "Текст", text);
    d.header->add(QRectF(160, 0, 30, 8), "Слово", text);
    d.repeatHeader = true;
    d.band.height = 5;
    d.band.add(QRectF(0, 0, 160, 5), "[frRows.Text]", text);
    d.band.add(QRectF(160, 0, 15, 5), "[frRows.Word]", text);
    d.band.add(QRectF(175, 0, 15, 5), "", text);
    page.data.push_back(d);
    page.title = Band{};
    page.title->height = 10;
    page.title->add(QRectF(0, 0, 190, 10), "Введение", text);
    Band footer;
    footer.height = 12;
    footer.add(QRectF(0, 0, 190, 6), "Лицо, подавшее лесную декларацию", text);
    footer.add(QRectF(0, 6, 190, 6), "(подпись)", text);
    page.pageFooter = footer;
    Report r;
    r.name = "long";
    r.pages.push_back(page);
    PreparedReport out;
    prepare(r, sources, out);
    return out;
}

using report::testing::markedNumbers;
using report::testing::oneTo;

// A text longer than a sheet goes on over the next sheets: the PDF shows every line once, in
// order, inside its cell and above the signer's footer; the word processor and the spreadsheet
// show every line too, and the end of a word wider than its cell.
TEST_F(Export, ATextLongerThanASheetShowsEveryLineInEveryFormat) {
    report::MemoryDataset rows({"Text", "Word"});
    report::DataSources sources;
    const report::PreparedReport sheets = longTexts(sources, rows);
    ASSERT_GE(sheets.pageCount(), 4);
    const QString pdf = dir.file("long.pdf");
    report::exportPdf(sheets, pdf);
    EXPECT_EQ(report::testing::unreadableWords(sheets, pdf), QStringList());
    // Read by position: sheet by sheet, top to bottom.
    const QList<report::testing::PdfWord> words = report::testing::pdfWordsTopDown(pdf);
    QString read;
    QList<int> footers;
    for (const auto& w : words) {
        if (w.text == "(подпись)") {
            footers << w.page;
            EXPECT_NEAR(w.box.bottom(), 297 - 10, 3);
            continue;
        }
        if (w.text.startsWith("№")) {
            read += w.text + " ";
            // Above the footer's two lines on the bottom margin.
            EXPECT_LT(w.box.bottom(), 297 - 10 - 12 + 0.01) << w.text.toStdString();
        }
    }
    EXPECT_EQ(markedNumbers(read), oneTo(270));
    // The signer's footer on every sheet, once.
    QList<int> everySheet = oneTo(sheets.pageCount());
    for (int& page : everySheet) {
        --page;
    }
    EXPECT_EQ(footers, everySheet);
    // The head repeats on every sheet of the table.
    EXPECT_EQ(
        std::count_if(words.begin(), words.end(), [](const auto& w) { return w.text == "Текст"; }),
        sheets.pageCount());

    // The office files as a reader opens them.
    const QString docx = dir.file("long_text.docx");
    const QString xlsx = dir.file("long_table.xlsx");
    report::exportDocx(sheets, docx);
    report::exportXlsx(sheets, xlsx);
    const QStringList opened = testsupport::officeToPdf({docx, xlsx});
    ASSERT_EQ(opened.size(), 2);
    for (const QString& file : opened) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_FALSE(file.isEmpty());
        const QString text = QString::fromUtf8(runTool("pdftotext", {file, "-"}));
        EXPECT_EQ(markedNumbers(text), oneTo(270));
        QString joined = text;
        // A word too wide for its cell is broken by the reader where its line is full.
        joined.remove(QRegularExpression("[\\s\\x{200B}]+"));
        EXPECT_TRUE(joined.contains("Лесовосстановительныйгидромелиоративныйконец"));
    }
}

// The size in points and the orientation of every page of a PDF (pdfinfo).
QStringList pageShapes(const QString& pdf) {
    const QString info = QString::fromUtf8(runTool("pdfinfo", {"-f", "1", "-l", "999", pdf}));
    QStringList out;
    static const QRegularExpression size(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+))");
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        const double w = m.captured(1).toDouble();
        const double h = m.captured(2).toDouble();
        out << QString("%1 %2").arg(std::lround(std::max(w, h))).arg(w > h ? "L" : "P");
    }
    return out;
}

// The width in mm of the first word with this text in a PDF.
double wordWidth(const QString& pdf, const QString& word) {
    for (const auto& w : report::testing::pdfWords(pdf)) {
        if (w.text == word) {
            return w.box.width();
        }
    }
    return -1;
}

// Sheets of their own orientations and sizes, as the development project prints them: the
// spreadsheet gives every sheet its own page set-up, and a reader prints each at its size.
TEST_F(Export, AnXlsxPrintsEverySheetInItsOwnOrientationAndSize) {
    using namespace report;
    PreparedReport sheets;
    struct Sheet {
        QSizeF size;
        bool landscape;
        const char* text;
    };
    const Sheet made[] = {
        {{210, 297}, false, "Титульный"},  {{210, 297}, false, "Введение"},
        {{297, 210}, true, "Таблица"},     {{297, 210}, true, "Продолжение"},
        {{210, 297}, false, "Заключение"}, {{420, 297}, true, "Схема"},
    };
    for (const Sheet& s : made) {
        PreparedPage& page = sheets.addPage(s.size, s.landscape, QMarginsF(10, 10, 10, 10));
        PreparedText item;
        item.font = sheets.fontIndex(FontSpec{QStringLiteral("DejaVu Sans"), 10});
        item.frames = frame::All;
        // A table across the sheet's width, a word in its first cell.
        const double width = s.size.width() - 20;
        for (int c = 0; c < 4; ++c) {
            item.rect = QRectF(10 + c * width / 4, 20, width / 4, 8);
            item.text = c == 0 ? QString::fromUtf8(s.text) : QString("ячейка %1").arg(c);
            page.items.push_back(item);
        }
    }
    const QString xlsx = dir.file("sheets.xlsx");
    const QString pdf = dir.file("sheets.pdf");
    report::exportXlsx(sheets, xlsx);
    report::exportPdf(sheets, pdf);
    EXPECT_EQ(count(zipEntry(xlsx, "xl/workbook.xml"), "sheet"), 4);
    const QStringList opened = testsupport::officeToPdf({xlsx});
    ASSERT_FALSE(opened.value(0).isEmpty());
    const QStringList printed = pageShapes(pdf);
    EXPECT_EQ(printed, QStringList({"842 P", "842 P", "842 L", "842 L", "842 P", "1191 L"}));
    EXPECT_EQ(pageShapes(opened[0]), printed);
    // Each sheet at its own scale: the words as wide as on the PDF's pages.
    for (const Sheet& s : made) {
        SCOPED_TRACE(s.text);
        const double ours = wordWidth(pdf, QString::fromUtf8(s.text));
        ASSERT_GT(ours, 5);
        EXPECT_NEAR(wordWidth(opened[0], QString::fromUtf8(s.text)) / ours, 1.0, 0.08);
    }
}

// The values of one attribute of every element with this local name, in document order.
QStringList attributeValues(const QByteArray& xml, const QString& element, const QString& name) {
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == element) {
            out << r.attributes().value(name).toString();
        }
    }
    return out;
}

// Sheets of one page set-up whose tables have columns of their own, as the sections of the
// development project print them: each table's sheets are a worksheet with the table's own
// columns, a sheet whose edges are among the table's goes with it, and a cell over several
// rows or columns writes, besides its first cell, only the cells along its framed sides. A
// reader shows every sheet, in its order, with its texts.
TEST_F(Export, AnXlsxGivesEachTableOfItsSheetsColumnsOfItsOwn) {
    using namespace report;
    PreparedReport sheets;
    const quint16 font = sheets.fontIndex(FontSpec{QStringLiteral("DejaVu Sans"), 10});
    const auto cell = [&](PreparedPage& page, double left, double top, double right, double bottom,
                          const char* text, quint8 frames) {
        PreparedText item;
        item.font = font;
        item.rect = QRectF(QPointF(left, top), QPointF(right, bottom));
        item.text = QString::fromUtf8(text);
        item.frames = frames;
        page.items.push_back(item);
    };
    const QMarginsF margins(10, 10, 10, 10);
    // A table of four columns: a framed cell over three rows, a cell framed on its left and
    // bottom over three rows and two columns, then a row of four cells.
    const auto table = [&](const std::array<const char*, 4>& row, bool head) {
        PreparedPage& page = sheets.addPage({297, 210}, true, margins);
        if (head) {
            cell(page, 10, 20, 50, 38, "Участок", frame::All);
            cell(page, 50, 20, 90, 26, "а", frame::All);
            cell(page, 90, 20, 170, 38, "Группа", frame::Left | frame::Bottom);
            cell(page, 50, 26, 90, 32, "б", frame::All);
            cell(page, 50, 32, 90, 38, "в", frame::All);
        }
        for (int c = 0; c < 4; ++c) {
            cell(page, 10 + 40 * c, 38, 50 + 40 * c, 44, row[static_cast<size_t>(c)], frame::All);
        }
    };
    table({"один", "два", "три", "четыре"}, true);
    // Another table of three columns across the sheet, and a sheet of signatures on two of
    // its edges.
    PreparedPage& totals = sheets.addPage({297, 210}, true, margins);
    cell(totals, 10, 20, 100, 30, "Итоги", frame::All);
    cell(totals, 100, 20, 200, 30, "всего", frame::All);
    cell(totals, 200, 20, 287, 30, "примечание", frame::All);
    PreparedPage& signatures = sheets.addPage({297, 210}, true, margins);
    cell(signatures, 10, 20, 200, 30, "Подписи", frame::None);
    cell(signatures, 200, 20, 287, 30, "дата", frame::None);
    // The first table once more.
    table({"пять", "шесть", "семь", "восемь"}, false);

    const QString xlsx = dir.file("tables.xlsx");
    report::exportXlsx(sheets, xlsx);
    ASSERT_EQ(count(zipEntry(xlsx, "xl/workbook.xml"), "sheet"), 3);
    struct Worksheet {
        int columns;
        QStringList texts;   // row by row
        QStringList cells;   // every cell written, blank ones too (the top margin is row 1)
        QStringList merged;  // the merged ranges
    };
    const Worksheet expected[] = {
        {4,
         {"Участок", "а", "Группа", "б", "в", "один", "два", "три", "четыре"},
         {"A2", "B2", "C2", "A3", "B3", "C3", "A4", "B4", "C4", "D4", "A5", "B5", "C5", "D5"},
         {"A2:A4", "C2:D4"}},
        {3,
         {"Итоги", "всего", "примечание", "Подписи", "дата"},
         {"A2", "B2", "C2", "A4", "C4"},
         {"A4:B4"}},
        {4, {"пять", "шесть", "семь", "восемь"}, {"A2", "B2", "C2", "D2"}, {}},
    };
    for (int w = 0; w < 3; ++w) {
        SCOPED_TRACE(w + 1);
        const Worksheet& e = expected[w];
        const QByteArray part = zipEntry(xlsx, QString("xl/worksheets/sheet%1.xml").arg(w + 1));
        EXPECT_EQ(count(part, "col"), e.columns);
        QStringList texts;
        for (const report::testing::XlsxCell& c : report::testing::xlsxCells(xlsx, w + 1)) {
            texts << c.value;
        }
        EXPECT_EQ(texts, e.texts);
        EXPECT_EQ(attributeValues(part, "c", "r"), e.cells);
        EXPECT_EQ(attributeValues(part, "mergeCell", "ref"), e.merged);
    }
    // A reader prints the four sheets in their order, each with its own texts.
    const QStringList opened = testsupport::officeToPdf({xlsx});
    ASSERT_FALSE(opened.value(0).isEmpty());
    QStringList pages = pdfText(opened[0]).split(QChar('\f'));
    pages.removeAll(QString());
    ASSERT_EQ(pages.size(), 4);
    const QStringList printed[] = {
        {"Участок", "а", "Группа", "б", "в", "один", "два", "три", "четыре"},
        {"Итоги", "всего", "примечание"},
        {"Подписи", "дата"},
        {"пять", "шесть", "семь", "восемь"},
    };
    for (int p = 0; p < 4; ++p) {
        QStringList words = pages[p].split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        words.sort();
        QStringList want = printed[p];
        want.sort();
        EXPECT_EQ(words, want) << "page " << p + 1;
    }
}

TEST_F(Export, AnXlsxOfMoreMergedCellsThanAWorksheetCountsGoesOnInAnotherWorksheet) {
    using namespace report;
    // 700 sheets of one table of two columns, whose first sheet divides the first column with
    // a cell of its own: each of the 70,000 cells of the first column is merged over two
    // columns of the worksheet, more merged ranges than the 65,535 a worksheet can count.
    PreparedReport sheets;
    const quint16 font = sheets.fontIndex(FontSpec{QStringLiteral("DejaVu Sans"), 8});
    for (int p = 0; p < 700; ++p) {
        PreparedPage& page = sheets.addPage({210, 297}, false, QMarginsF(10, 10, 10, 10));
        for (int r = 0; r < 100; ++r) {
            PreparedText wide;
            wide.font = font;
            wide.rect = QRectF(10, 10 + 2.5 * r, 120, 2.5);
            wide.text = QStringLiteral("строка %1").arg(p * 100 + r);
            page.items.push_back(wide);
            PreparedText narrow = wide;
            narrow.rect = QRectF(130, 10 + 2.5 * r, 60, 2.5);
            narrow.text = QString::number(r);
            page.items.push_back(narrow);
        }
        if (p == 0) {
            PreparedText edge;
            edge.font = font;
            edge.rect = QRectF(10, 260, 60, 5);
            edge.text = QStringLiteral("край");
            page.items.push_back(edge);
        }
    }
    const QString xlsx = dir.file("merges.xlsx");
    report::exportXlsx(sheets, xlsx);
    ASSERT_EQ(count(zipEntry(xlsx, "xl/workbook.xml"), "sheet"), 2);
    int merges = 0;
    for (int w = 1; w <= 2; ++w) {
        SCOPED_TRACE(w);
        const QByteArray part = zipEntry(xlsx, QString("xl/worksheets/sheet%1.xml").arg(w));
        const QStringList said = attributeValues(part, "mergeCells", "count");
        const int held = static_cast<int>(attributeValues(part, "mergeCell", "ref").size());
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said.first().toInt(), held);
        EXPECT_LE(held, 65535);
        merges += held;
    }
    EXPECT_EQ(merges, 70000);
    // Every sheet's texts, in their order.
    QStringList texts;
    for (int w = 1; w <= 2; ++w) {
        for (const report::testing::XlsxCell& c : report::testing::xlsxCells(xlsx, w)) {
            if (c.value.startsWith(QStringLiteral("строка"))) {
                texts << c.value;
            }
        }
    }
    ASSERT_EQ(texts.size(), 70000);
    EXPECT_EQ(texts.first(), QStringLiteral("строка 0"));
    EXPECT_EQ(texts.last(), QStringLiteral("строка 69999"));
}

// The process runs in the user's locale, as the host sets it for the whole program.
class ProcessLocale {
  public:
    explicit ProcessLocale(const char* name)
        : saved_(std::setlocale(LC_ALL, nullptr)), ok_(std::setlocale(LC_ALL, name) != nullptr) {}
    ~ProcessLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string saved_;
    bool ok_;
};

// Under a Russian desktop, whose numbers have a decimal comma, the spreadsheet still holds its
// values, row heights, column widths and margins as the format writes numbers, and a reader
// shows the values the print shows.
TEST_F(Export, AnXlsxHoldsItsNumbersWithAPointUnderARussianLocale) {
    using namespace report;
    PreparedReport sheet;
    PreparedPage& page = sheet.addPage({210, 297}, false, QMarginsF(10.5, 9.9, 10.5, 9.9));
    PreparedText item;
    item.font = sheet.fontIndex(FontSpec{QStringLiteral("DejaVu Sans"), 10});
    item.frames = frame::All;
    const QStringList values = {"1.5", "1.25", "120.5"};
    for (int i = 0; i < values.size(); ++i) {
        item.rect = QRectF(10.5 + i * 30.25, 20.3, 30.25, 7.7);
        item.text = values[i];
        item.numeric = true;
        page.items.push_back(item);
    }
    const QString xlsx = dir.file("area.xlsx");
    {
        const ProcessLocale russian("ru_RU.UTF-8");
        if (!russian.ok()) {
            GTEST_SKIP() << "the locale ru_RU.UTF-8 is not generated (tools/setup.sh does it)";
        }
        char printed[16];
        std::snprintf(printed, sizeof printed, "%.1f", 1.5);
        ASSERT_STREQ(printed, "1,5");
        report::exportXlsx(sheet, xlsx);
    }
    // Every number of the sheet's part as the format has it.
    const QByteArray part = zipEntry(xlsx, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(elementTexts(part, "v"), values);
    QXmlStreamReader r(part);
    static const QRegularExpression decimalComma(R"(^-?\d+,\d+$)");
    QStringList commas;
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement) {
            for (const QXmlStreamAttribute& a : r.attributes()) {
                if (decimalComma.match(a.value()).hasMatch()) {
                    commas << r.name().toString() + "@" + a.name().toString() + "=" +
                                  a.value().toString();
                }
            }
        }
    }
    EXPECT_EQ(commas, QStringList());
    // As a reader opens it; the reader shows the numbers in its own locale's way.
    const QStringList opened = testsupport::officeToPdf({xlsx});
    ASSERT_FALSE(opened.value(0).isEmpty());
    EXPECT_EQ(
        pdfText(opened[0]).replace(',', '.').split(QRegularExpression("\\s+"), Qt::SkipEmptyParts),
        values);
}

// What each cell of a printed report is in the spreadsheet: the value a field or a sum prints
// as one number is a number cell of that value, also where its column is too narrow for it
// and the print breaks it over lines; a stored date is a date cell of its day, whatever the
// time zone does with that day's midnight; every text is the print's text, no character put
// in where the print breaks a word or a code.
TEST_F(Export, AnXlsxCellIsTheNumberOrDayOrTextThePrintShows) {
    using namespace report;
    CellStyle narrow;
    narrow.font = FontSpec{QStringLiteral("DejaVu Sans"), 8};
    narrow.frames = frame::All;
    narrow.stretch = true;
    struct Case {
        QString field;    // the case's field of the dataset "c"
        QVariant stored;  // its value
        QString text;     // the cell's text in the template; empty: the field alone
        double width;     // mm
        QString format;   // the cell's display picture
        report::testing::XlsxExpected cell;
    };
    const QDate contract(2020, 1, 15);
    const std::vector<Case> cases = {
        // A volume wider than its column.
        {"Volume", 123456.789, "", 11, "", {"123456.789", 1, "General"}},
        {"Area", 1.75, "", 30, "0.0000", {"1.75", 1, "0.0000"}},
        // A code of digits, a word, wider than their columns.
        {"Ogrn", QString("1027700132195"), "", 11, "", {"1027700132195", 1, nullptr}},
        {"Word", QString("Лесовосстановление"), "", 11, "", {"Лесовосстановление", 1, nullptr}},
        {"Date", contract, "", 30, "", {"43845", 1, "dd.mm.yyyy"}},
        {"Begin", QDate(2021, 3, 1), "", 11, "", {"44256", 1, "dd.mm.yyyy"}},
        // A date after a label, in a sentence, a text that reads as a date, a moment.
        {"Date", contract, "от [c.Date]", 30, "", {"от 15.01.2020", 1, nullptr}},
        {"Sentence", QString("Продлен 15.01.2020"), "", 40, "", {"Продлен 15.01.2020", 1, nullptr}},
        {"DateText", QString("16.01.2020"), "", 30, "", {"16.01.2020", 1, nullptr}},
        {"Moment",
         QDateTime(contract, QTime(10, 30)),
         "",
         40,
         "",
         {"15.01.2020 10:30:00", 1, nullptr}},
    };
    // The days whose midnight Moscow skipped, as the days the spreadsheet counts.
    const QMap<int, const char*> serials = {
        {1981, "29677"}, {1982, "30042"}, {1983, "30407"}, {1984, "30773"}};

    testsupport::forEachSkippedMidnight([&](const QDate& day) {
        QStringList fields = {"Day"};
        QVariantList values = {day};
        DataBand caseBand;
        caseBand.dataset = "c";
        caseBand.band.height = 6;
        caseBand.band.add(QRectF(0, 0, 20, 6), "[c.Day]", narrow);
        double x = 20;
        std::vector<report::testing::XlsxExpected> expected = {
            {serials[day.year()], 1, "dd.mm.yyyy"}};
        for (const Case& c : cases) {
            if (!fields.contains(c.field)) {
                fields << c.field;
                values << c.stored;
            }
            CellStyle style = narrow;
            style.format = c.format;
            caseBand.band.add(QRectF(x, 0, c.width, 6),
                              c.text.isEmpty() ? "[c." + c.field + "]" : c.text, style);
            x += c.width;
            expected.push_back(c.cell);
        }
        MemoryDataset one(fields);
        one.addRow(values);
        // The volumes of two rows, each too wide for its column, and their sum under them.
        MemoryDataset rows({"Volume"});
        rows.addRow({15234.875});
        rows.addRow({8765.4321});
        DataBand volumes;
        volumes.dataset = "d";
        volumes.band.height = 6;
        volumes.band.add(QRectF(0, 0, 11, 6), "[d.Volume]", narrow);
        volumes.footer = Band{};
        volumes.footer->height = 6;
        volumes.footer->add(QRectF(0, 0, 11, 6), "[SUM(d.Volume)]", narrow);
        expected.push_back({"15234.875", 1, "General"});
        expected.push_back({"8765.4321", 1, "General"});
        expected.push_back({"24000.3071", 1, "General"});
        Page page;
        page.data = {caseBand, volumes};
        Report r;
        r.pages.push_back(page);
        DataSources sources;
        sources.add("c", one);
        sources.add("d", rows);
        PreparedReport sheets;
        prepare(r, sources, sheets);
        const QString xlsx = dir.file("cells.xlsx");
        exportXlsx(sheets, xlsx);
        EXPECT_EQ(report::testing::xlsxMismatches(report::testing::xlsxCells(xlsx), expected),
                  QStringList());
    });
}

// A tab in a printed text (pasted from another program) shows as the blank the print shows,
// in the word processor and the spreadsheet as on the PDF.
TEST_F(Export, ATabInATextShowsAsABlankInEveryExport) {
    using namespace report;
    PreparedReport sheet;
    PreparedPage& page = sheet.addPage(QSizeF(210, 297), false, QMarginsF(10, 10, 10, 10));
    PreparedText item;
    item.font = sheet.fontIndex(FontSpec{QStringLiteral("DejaVu Sans"), 8});
    item.frames = frame::All;
    item.rect = QRectF(10, 10, 30, 10);
    item.text = "таб\tпосле";
    page.items.push_back(item);
    item.rect = QRectF(40, 10, 150, 10);
    item.text = "соседняя ячейка";
    page.items.push_back(item);
    const QString pdf = dir.file("tab.pdf");
    const QString docx = dir.file("tab_text.docx");
    const QString xlsx = dir.file("tab_sheet.xlsx");
    report::exportPdf(sheet, pdf);
    report::exportDocx(sheet, docx);
    report::exportXlsx(sheet, xlsx);
    const QStringList opened = testsupport::officeToPdf({docx, xlsx});
    ASSERT_EQ(opened.size(), 2);
    for (const QString& file : {pdf, opened[0], opened[1]}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_FALSE(file.isEmpty());
        const QString text = pdfText(file).simplified();
        EXPECT_TRUE(text.contains("таб после соседняя ячейка")) << text.toStdString();
    }
}

TEST_F(Export, TextsXmlForbidsAreLeftOutOfEveryPartOfDocxAndXlsx) {
    // Texts as other programs store them: noncharacters, a lone surrogate, control characters.
    const QString stored = QString("ООО ") + QChar(0xFFFF) + "Лес" + QChar(0xFFFE) + QChar(0xD800) +
                           "\x01" + "\x0b" + QString::fromUcs4(U"\U0001F332") + "\tконец";
    // The tab is written as the blank the print shows.
    const QString kept = QString("ООО Лес") + QString::fromUcs4(U"\U0001F332") + " конец";
    report::PreparedReport odd;
    report::PreparedPage& page = odd.addPage(QSizeF(210, 297), false, QMarginsF(10, 10, 10, 10));
    report::PreparedText item;
    item.rect = QRectF(10, 10, 100, 10);
    item.text = stored;
    item.font = odd.fontIndex(report::FontSpec{QString("Arial") + QChar(0xFFFF), 8});
    page.items.push_back(item);

    const QString docx = dir.file("odd.docx");
    const QString xlsx = dir.file("odd.xlsx");
    report::exportDocx(odd, docx);
    report::exportXlsx(odd, xlsx);
    for (const QString& file : {docx, xlsx}) {
        const QStringList parts =
            QString::fromUtf8(runTool("unzip", {"-Z1", file})).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(parts.isEmpty());
        for (const QString& part : parts) {
            QXmlStreamReader r(zipEntry(file, QString(part).replace("[", "\\[")));
            while (!r.atEnd()) {
                r.readNext();
            }
            EXPECT_FALSE(r.hasError()) << file.toStdString() << " " << part.toStdString() << ": "
                                       << r.errorString().toStdString();
        }
    }
    EXPECT_EQ(elementTexts(zipEntry(docx, "word/document.xml"), "t").join(""), kept);
    EXPECT_EQ(elementTexts(zipEntry(xlsx, "xl/sharedStrings.xml"), "t").join(""), kept);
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

// The child of the kill test: dies (SIGKILL, no clean-up) as the finished workbook goes out
// to the user's file.
class KillingWrite : public base::FileLayer {
  public:
    ssize_t write(int, const char*, size_t) override {
        ::kill(::getpid(), SIGKILL);
        return -1;
    }
};

// The work folders of the spreadsheet exports in a temporary folder.
QStringList workFolders(const QString& temp) {
    return QDir(temp).entryList({"forestry-xlsx-*"}, QDir::Dirs | QDir::Hidden);
}

// The temporary folder (TMPDIR) is the given one while this lives: what an export leaves there
// is its own, whatever other exports run on the machine meanwhile.
class TemporaryFolderAt {
  public:
    explicit TemporaryFolderAt(const QString& path)
        : had_(qEnvironmentVariableIsSet("TMPDIR")), old_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TemporaryFolderAt() {
        if (had_) {
            qputenv("TMPDIR", old_);
        } else {
            qunsetenv("TMPDIR");
        }
    }
    TemporaryFolderAt(const TemporaryFolderAt&) = delete;
    TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;

  private:
    bool had_;
    QByteArray old_;
};

// Exports killed while the workbook is written leave their private folders with a copy of the
// report; the next export removes them, and leaves the folder of an export still running.
TEST_F(Export, AnXlsxExportClearsWhatKilledExportsLeftInTheTemporaryFolder) {
    if (!qEnvironmentVariableIsEmpty("FORESTRY_XLSX_KILLED_INTO")) {
        KillingWrite layer;
        base::ScopedFileLayer guard(layer);
        report::exportXlsx(pages, qEnvironmentVariable("FORESTRY_XLSX_KILLED_INTO"));
        return;
    }
    testsupport::TempDir temp;
    const QString xlsx = dir.file("form.xlsx");
    QStringList left;
    for (int kill = 0; kill < 2; ++kill) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FORESTRY_XLSX_KILLED_INTO", xlsx);
        env.insert("TMPDIR", temp.path());
        p.setProcessEnvironment(env);
        p.start(QFile::symLinkTarget("/proc/self/exe"),
                {"--gtest_filter=Export."
                 "AnXlsxExportClearsWhatKilledExportsLeftInTheTemporaryFolder"});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
        // Each killed one leaves its own; the next export, killed too, has removed the earlier.
        const QStringList killed = workFolders(temp.path());
        ASSERT_EQ(killed.size(), 1);
        EXPECT_FALSE(left.contains(killed[0]));
        EXPECT_GT(QFileInfo(temp.file(killed[0] + "/report.xlsx")).size(), 1000);
        left << killed;
    }
    ASSERT_FALSE(QFile::exists(xlsx));
    // One running now: its folder is locked.
    const QString running = temp.file("forestry-xlsx-Runing");
    ASSERT_TRUE(QDir().mkdir(running));
    testsupport::writeAll(running + "/report.xlsx", "being written");
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    {
        TemporaryFolderAt own(temp.path());
        report::exportXlsx(pages, xlsx);
    }
    ::close(held);

    EXPECT_EQ(workFolders(temp.path()), QStringList({"forestry-xlsx-Runing"}));
    EXPECT_EQ(testsupport::readAll(running + "/report.xlsx"), "being written");
    EXPECT_GT(QFileInfo(xlsx).size(), 1000);
}

// The workbook is built in the temporary folder: where that folder is full or may not be
// written, the message names it and says why in Russian (the target alone and the library's
// English sent the user to a folder with nothing wrong), and the earlier export stays. Each
// export runs in a child of its own temporary folder (TMPDIR), as an ordinary user; it cannot
// make a folder of the fixture there.
TEST(ExportXlsx, NamesTheTemporaryFolderThatCannotTakeItsWorkbook) {
    sample::Data data;
    const report::PreparedReport pages = sample::prepared(data);
    if (!qEnvironmentVariableIsEmpty("FORESTRY_XLSX_INTO")) {
        // The child: what it was told goes to the file named.
        QString told;
        try {
            report::exportXlsx(pages, qEnvironmentVariable("FORESTRY_XLSX_INTO"));
        } catch (const std::exception& e) {
            told = base::messageOf(e);
        }
        testsupport::writeAll(qEnvironmentVariable("FORESTRY_XLSX_TOLD"), told.toUtf8());
        return;
    }
    testsupport::TempDir dir;
    const QString xlsx = dir.file("f.xlsx");
    report::exportXlsx(pages, xlsx);
    const QByteArray before = testsupport::readAll(xlsx);
    testsupport::TempDir readOnly;
    ASSERT_TRUE(
        QFile::setPermissions(readOnly.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    testsupport::SmallDevice device(256 * 1024);
    if (device.available()) {
        device.fill();
    }
    struct Case {
        const char* name;
        QString temp;  // empty: not here
        const char* cause;
    };
    const Case cases[] = {
        {"a temporary folder the user may not write", QDir(readOnly.path()).absolutePath() + "/",
         "нет прав доступа"},
        {"a full temporary folder", device.available() ? device.path() : QString(),
         "недостаточно места на диске"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.temp.isEmpty()) {
            std::printf("skipped: %s (no small device can be mounted here)\n", c.name);
            continue;
        }
        QFile::remove(dir.file("told"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FORESTRY_XLSX_INTO", xlsx);
        env.insert("FORESTRY_XLSX_TOLD", dir.file("told"));
        env.insert("TMPDIR", c.temp);
        p.setProcessEnvironment(env);
        testsupport::withoutPermissionOverride(p);
        p.start(QFile::symLinkTarget("/proc/self/exe"),
                {"--gtest_filter=ExportXlsx.NamesTheTemporaryFolderThatCannotTakeItsWorkbook"});
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(QString::fromUtf8(testsupport::readAll(dir.file("told"))),
                  QStringLiteral("Не удалось записать файл \"%1\": не удалось собрать книгу во "
                                 "временной папке \"%2\" (%3). Прежний файл сохранен без "
                                 "изменений.")
                      .arg(xlsx, c.temp, QString::fromUtf8(c.cause)));
        EXPECT_EQ(testsupport::readAll(xlsx), before);
    }
    QFile::setPermissions(readOnly.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The spreadsheet library writes each part of the workbook into a temporary file of its own
// and packs it from there; one of those writes fails for a moment (another program's file
// filled the temporary folder, a quota, a flaky device), and every other goes out. Whichever
// write it is, the export says that the workbook was not made, names the temporary folder, and
// the earlier workbook stays as it was: a workbook with a part cut short (one that does not
// open, or rows gone) never takes its place. The child, run with a layer preloaded under the
// library's temporary files, exports once per write, that write failing, and writes down what
// each export told and whether the earlier workbook stayed.
TEST(ExportXlsx, AWriteOfAPartThatFailsRefusesTheWorkbookAndKeepsTheEarlierOne) {
    sample::Data data;
    // Rows enough for the worksheet and its texts to take several writes each.
    for (int i = 1; i <= 300; ++i) {
        data.rows.addRow(
            {QString("Лесничество %1").arg(i), QString::number(i % 40), "1", 0.25 * i, i});
    }
    const report::PreparedReport pages = sample::prepared(data);
    if (!qEnvironmentVariableIsEmpty("FORESTRY_XLSX_LOSSY_INTO")) {
        const auto failAt = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "lossy_fail_at"));
        const auto writes = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "lossy_writes"));
        ASSERT_TRUE(failAt != nullptr && writes != nullptr);
        const QString xlsx = qEnvironmentVariable("FORESTRY_XLSX_LOSSY_INTO");
        const QByteArray earlier = testsupport::readAll(xlsx);
        testsupport::TempDir scratch;
        failAt(0);
        report::exportXlsx(pages, scratch.file("counted.xlsx"));
        const int points = writes();
        QStringList lines{QString::number(points)};
        for (int n = 1; n <= points; ++n) {
            failAt(n);
            QString told = QStringLiteral("taken for written");
            try {
                report::exportXlsx(pages, xlsx);
            } catch (const std::exception& e) {
                told = base::messageOf(e);
            }
            lines << told << (testsupport::readAll(xlsx) == earlier ? "kept" : "replaced");
        }
        testsupport::writeAll(qEnvironmentVariable("FORESTRY_XLSX_LOSSY_TOLD"),
                              lines.join('\n').toUtf8());
        return;
    }
    testsupport::TempDir dir;
    const QString xlsx = dir.file("report.xlsx");
    report::exportXlsx(pages, xlsx);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORESTRY_XLSX_LOSSY_INTO", xlsx);
    env.insert("FORESTRY_XLSX_LOSSY_TOLD", dir.file("told"));
    env.insert("LD_PRELOAD", FX_REPORT_LOSSY_TMPFILE_SHIM);
    // The preloaded library comes before the sanitizer's runtime.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    p.setProcessEnvironment(env);
    p.start(QFile::symLinkTarget("/proc/self/exe"),
            {"--gtest_filter=ExportXlsx."
             "AWriteOfAPartThatFailsRefusesTheWorkbookAndKeepsTheEarlierOne"});
    ASSERT_TRUE(p.waitForFinished(300000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    const QStringList lines = QString::fromUtf8(testsupport::readAll(dir.file("told"))).split('\n');
    ASSERT_FALSE(lines.isEmpty());
    const int points = lines.first().toInt();
    std::printf("the library wrote its parts in %d writes\n", points);
    // Every part, the worksheet's and the texts' several times over.
    ASSERT_GE(points, 20);
    ASSERT_EQ(lines.size(), 1 + 2 * points);
    const QString refused =
        QStringLiteral(
            "Не удалось записать файл \"%1\": не удалось собрать книгу во временной папке "
            "\"%2/\" (часть книги записана не полностью). Прежний файл сохранен без изменений.")
            .arg(xlsx, QDir::tempPath());
    for (int n = 1; n <= points; ++n) {
        SCOPED_TRACE(QString("write %1 of %2 failed").arg(n).arg(points).toStdString());
        EXPECT_EQ(lines.at(2 * n - 1), refused);
        EXPECT_EQ(lines.at(2 * n), QStringLiteral("kept"));
    }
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

// Every export tells the sheets written of all before each one; stopped half-way it leaves the
// earlier file as it was and nothing else, in its folder or in the temporary one.
TEST_F(Export, AStoppedExportKeepsTheEarlierFileAndLeavesNothing) {
    report::PreparedReport sheets = pages;
    report::prepare(sample::form(), data.sources, sheets, report::PrepareMode::Append);
    report::prepare(sample::form(), data.sources, sheets, report::PrepareMode::Append);
    const int count = sheets.pageCount();
    ASSERT_GE(count, 3);
    testsupport::TempDir temp;
    TemporaryFolderAt own(temp.path());
    const struct {
        report::ExportFormat format;
        const char* name;
    } cases[] = {{report::ExportFormat::Pdf, "form.pdf"},
                 {report::ExportFormat::Docx, "form.docx"},
                 {report::ExportFormat::Xlsx, "form.xlsx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(c.name);
        const auto upTo = [](int last) {
            QList<int> out;
            for (int i = 0; i <= last; ++i) {
                out << i;
            }
            return out;
        };
        QList<int> told;
        const auto tell = [&](int total, int stopAt) {
            return [&told, total, stopAt](int done, int all) {
                told << done;
                EXPECT_EQ(all, total);
                return done != stopAt;
            };
        };
        report::exportReport(pages, c.format, file, tell(pages.pageCount(), -1));
        // Each sheet, then (the workbook closing) all of them done.
        EXPECT_EQ(told.mid(0, pages.pageCount()), upTo(pages.pageCount() - 1));
        for (const int done : told.mid(pages.pageCount())) {
            EXPECT_EQ(done, pages.pageCount());
        }
        told.clear();
        const QByteArray before = testsupport::readAll(file);
        ASSERT_GT(before.size(), 1000);
        EXPECT_THROW(report::exportReport(sheets, c.format, file, tell(count, count / 2)),
                     report::Stopped);
        EXPECT_EQ(told, upTo(count / 2));
        EXPECT_EQ(testsupport::readAll(file), before);
        // Not stopped, the same sheets replace it.
        report::exportReport(sheets, c.format, file, [](int, int) { return true; });
        EXPECT_NE(testsupport::readAll(file), before);
    }
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
        (QStringList{"form.docx", "form.pdf", "form.xlsx"}));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());

    // The workbook is closed aside, its progress told all done before and meanwhile: a stop
    // asked then leaves the earlier file too.
    for (int i = 0; i < 20; ++i) {
        report::prepare(sample::form(), data.sources, sheets, report::PrepareMode::Append);
    }
    const QString xlsx = dir.file("form.xlsx");
    const QByteArray before = testsupport::readAll(xlsx);
    int whileClosing = 0;
    EXPECT_THROW(report::exportXlsx(sheets, xlsx,
                                    [&](int done, int total) {
                                        whileClosing += done == total;
                                        return done < total;
                                    }),
                 report::Stopped);
    EXPECT_GE(whileClosing, 1);
    EXPECT_EQ(testsupport::readAll(xlsx), before);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

}  // namespace
