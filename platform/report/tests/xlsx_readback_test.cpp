// The read-back of a written workbook against what the spreadsheet library was given: a part
// that lost a piece and still parses (rows gone, a text or a value cut into another) is told
// from a whole one.

#include "platform/report/xlsx_readback.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <cstring>
#include <functional>

#include "platform/testsupport/tempdir.h"

namespace {

using report::detail::WorkbookRecord;

// A worksheet of texts, numbers, blanks, a merged range, row heights, columns and page breaks,
// written by the library, each call kept in the record as the export keeps it.
void writeWorkbook(const QString& path, WorkbookRecord& record) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    ASSERT_TRUE(book != nullptr);
    lxw_format* format = workbook_add_format(book);
    format_set_bold(format);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    record.beginSheet();
    for (lxw_col_t c = 0; c < 4; ++c) {
        record.column(c);
        worksheet_set_column_pixels(sheet, c, c, 60 + c, nullptr);
    }
    for (lxw_row_t r = 0; r < 60; ++r) {
        record.row(r, 20.5);
        worksheet_set_row(sheet, r, 20.5, nullptr);
        const QByteArray text = QStringLiteral("Лесничество %1").arg(r).toUtf8();
        record.text(r, 0, text);
        worksheet_write_string(sheet, r, 0, text.constData(), format);
        record.number(r, 1, 0.25 * r);
        worksheet_write_number(sheet, r, 1, 0.25 * r, format);
        record.blank(r, 2);
        worksheet_write_blank(sheet, r, 2, format);
    }
    record.merge(60, 0, 61, 3, "Итого");
    worksheet_merge_range(sheet, 60, 0, 61, 3, "Итого", format);
    std::vector<lxw_row_t> breaks = {20, 40, 0};
    record.pageBreaks({20, 40});
    worksheet_set_h_pagebreaks(sheet, breaks.data());
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// Replaces a part of the archive with what change makes of it.
void changePart(const QString& path, const char* part,
                const std::function<void(QByteArray&)>& change) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
    ASSERT_TRUE(zip != nullptr);
    zip_stat_t st;
    zip_stat_init(&st);
    ASSERT_EQ(zip_stat(zip, part, 0, &st), 0);
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    zip_file_t* file = zip_fopen(zip, part, 0);
    ASSERT_EQ(zip_fread(file, bytes.data(), st.size), zip_int64_t(st.size));
    zip_fclose(file);
    const QByteArray before = bytes;
    change(bytes);
    ASSERT_NE(bytes, before) << part;
    // libzip reads the buffer when the archive is closed, below.
    zip_source_t* source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    ASSERT_GE(zip_file_add(zip, part, source, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(zip), 0);
}

// Cuts out of the text what lies from the first `from` up to the first `to` after it, as a
// write that was lost takes a piece out of a part.
std::function<void(QByteArray&)> cut(const char* from, const char* to) {
    return [=](QByteArray& xml) {
        const qsizetype a = xml.indexOf(from);
        const qsizetype b = a < 0 ? -1 : xml.indexOf(to, a + qsizetype(std::strlen(from)));
        if (a >= 0 && b > a) {
            xml.remove(a, b - a);
        }
    };
}

TEST(XlsxReadback, APartThatLostAPieceIsToldFromAWholeOne) {
    struct Case {
        const char* what;
        const char* part;  // null: the workbook as written
        std::function<void(QByteArray&)> change;
    } cases[] = {
        {"the workbook as written", nullptr, nullptr},
        // A piece lost from inside one cell's value to inside a later one's: the part still
        // parses, and the rows between are gone.
        {"rows gone", "xl/worksheets/sheet1.xml", cut("2.5</v>", "5</v></c><c r=\"C22\"")},
        {"a number cut into another", "xl/worksheets/sheet1.xml", cut("1.2", "5</v>")},
        {"a row's height gone", "xl/worksheets/sheet1.xml", cut(" ht=\"20.5\"", " customHeight")},
        {"a column gone", "xl/worksheets/sheet1.xml", cut("<col min=\"2\"", "<col min=\"3\"")},
        {"a merged range gone", "xl/worksheets/sheet1.xml", cut("<mergeCell ", "</mergeCells>")},
        {"a page break gone", "xl/worksheets/sheet1.xml", cut("<brk id=\"40\"", "</rowBreaks>")},
        {"texts gone from the shared ones", "xl/sharedStrings.xml",
         cut("<si><t>Лесничество 3<", "<si><t>Лесничество 9<")},
        {"a text cut into another", "xl/sharedStrings.xml", cut("ство 4<", "5</t>")},
        {"a style gone", "xl/styles.xml", cut("<xf numFmtId=\"0\" fontId=\"1\"", "</cellXfs>")},
        {"an empty list of parts", "[Content_Types].xml", [](QByteArray& xml) { xml.clear(); }},
        {"a part cut short", "xl/workbook.xml", [](QByteArray& xml) { xml.chop(20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const QString path = dir.file("book.xlsx");
        WorkbookRecord record;
        writeWorkbook(path, record);
        if (c.part != nullptr) {
            changePart(path, c.part, c.change);
        }
        EXPECT_EQ(record.readsBackWhole(path), c.part == nullptr);
    }
}

}  // namespace
