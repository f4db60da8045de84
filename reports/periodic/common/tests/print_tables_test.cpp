// The row tables of the periodic forms: the bands a table is built of, and the table as it
// prints over rows with a group, a total and the sums in their display picture.

#include <gtest/gtest.h>

#include "platform/report/dataset.h"
#include "platform/report/engine.h"
#include "platform/report/prepared.h"
#include "reports/periodic/common/print_tables.h"

namespace {

using periodic::ColumnKind;
using report::HAlign;

const periodic::TableStyle kStyle = {QStringLiteral("Arial"), 5, 6, 4, 3};

// A place, an area in "0.0000" and a volume as stored; the area summed per quarter.
periodic::PrintedTable table() {
    return {.dataset = QStringLiteral("frQ"),
            .name = QStringLiteral("bRows"),
            .columns = {{20, "Forestry", ColumnKind::Text},
                        {10, "Quarter", ColumnKind::Code},
                        {15, "Area", ColumnKind::Number, "0.0000"},
                        {12, "Value", ColumnKind::Number}},
            .heads = {{0, 0, 1, 1, QStringLiteral("Лесничество")},
                      {0, 1, 1, 1, QStringLiteral("Квартал")},
                      {0, 2, 1, 2, QStringLiteral("Площадь и объем")}},
            .total = periodic::TableTotal{QStringLiteral("bRowsTotal"), QStringLiteral("Итого"), 2},
            .groups = {{QStringList{QStringLiteral("Quarter")},
                        {QStringLiteral("bRowsQuarter"), QString(), 0}}}};
}

TEST(PrintTables, TheBandsOfATable) {
    report::Band head;
    head.add(QRectF(0, 0, 57, 5), QStringLiteral("Раздел"));
    const report::DataBand d = periodic::printedTable(table(), std::move(head), 5, kStyle);

    EXPECT_EQ(d.dataset, "frQ");
    EXPECT_TRUE(d.repeatHeader);
    EXPECT_TRUE(d.blankRowWhenEmpty);
    ASSERT_TRUE(d.header.has_value());
    // The form's own cell stays above the heads; the heads and their numbers start at `top`.
    EXPECT_EQ(d.header->name, "bRowsHead");
    ASSERT_EQ(d.header->cells.size(), 1u + 3u + 4u);
    EXPECT_EQ(d.header->cells[0].text, "Раздел");
    EXPECT_DOUBLE_EQ(d.header->cells[1].rect.top(), 5);
    EXPECT_EQ(d.header->cells.back().text, "4");
    EXPECT_DOUBLE_EQ(d.header->height, d.header->cells.back().rect.bottom());

    // One framed cell per column side by side, aligned by its kind; only a number has a picture.
    EXPECT_EQ(d.band.name, "bRows");
    struct Cell {
        double left;
        const char* text;
        HAlign align;
        const char* format;
    };
    const Cell rows[] = {{0, "[frQ.Forestry]", HAlign::Left, ""},
                         {20, "[frQ.Quarter]", HAlign::Center, ""},
                         {30, "[frQ.Area]", HAlign::Right, "0.0000"},
                         {45, "[frQ.Value]", HAlign::Right, ""}};
    ASSERT_EQ(d.band.cells.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const report::TextCell& c = d.band.cells[i];
        EXPECT_DOUBLE_EQ(c.rect.left(), rows[i].left) << i;
        EXPECT_EQ(c.text, rows[i].text) << i;
        EXPECT_EQ(c.align, rows[i].align) << i;
        EXPECT_EQ(c.format, rows[i].format) << i;
        EXPECT_TRUE(c.stretch) << i;
        EXPECT_EQ(c.frames, report::frame::All) << i;
        EXPECT_EQ(c.font.size, 6) << i;
    }
    EXPECT_EQ(d.band.cells[1].name, "Quarter");

    // The total: the label over the first two columns, then the sums.
    ASSERT_TRUE(d.footer.has_value());
    EXPECT_EQ(d.footer->name, "bRowsTotal");
    ASSERT_EQ(d.footer->cells.size(), 3u);
    EXPECT_DOUBLE_EQ(d.footer->cells[0].rect.width(), 30);
    EXPECT_TRUE(d.footer->cells[0].font.bold);
    EXPECT_EQ(d.footer->cells[1].text, "[SUM(frQ.Area)]");
    EXPECT_EQ(d.footer->cells[1].format, "0.0000");
    EXPECT_EQ(d.footer->cells[2].text, "[SUM(frQ.Value)]");

    // The subtotal without a label: "x" under the texts and codes, no group heading.
    ASSERT_EQ(d.groups.size(), 1u);
    EXPECT_FALSE(d.groups[0].header.has_value());
    ASSERT_TRUE(d.groups[0].footer.has_value());
    const report::Band& sub = *d.groups[0].footer;
    ASSERT_EQ(sub.cells.size(), 4u);
    EXPECT_EQ(sub.cells[0].text, "x");
    EXPECT_EQ(sub.cells[0].align, HAlign::Center);
    EXPECT_DOUBLE_EQ(sub.cells[1].rect.left(), 20);
    EXPECT_EQ(sub.cells[1].text, "x");
    EXPECT_TRUE(sub.cells[1].format.isEmpty());
}

TEST(PrintTables, CellsNamedByTheirBand) {
    periodic::TableStyle style = kStyle;
    style.cellNames = periodic::CellNames::BandAndField;
    const report::DataBand d = periodic::printedTable(table(), report::Band(), 0, style);
    EXPECT_EQ(d.band.cells[2].name, "bRows_Area");
}

TEST(PrintTables, ATableWithoutATotalEndsWithItsLastRow) {
    periodic::PrintedTable t = table();
    t.total.reset();
    const report::DataBand d = periodic::printedTable(t, report::Band(), 0, kStyle);
    EXPECT_FALSE(d.footer.has_value());
}

// Printed over three rows of two quarters: a subtotal after each quarter, the total after all,
// areas in their picture and volumes as stored.
TEST(PrintTables, TheTablePrintsItsRowsSubtotalsAndTotal) {
    report::MemoryDataset rows({"Forestry", "Quarter", "Area", "Value"});
    rows.addRow({"Северное", "1", 1.5, 10});
    rows.addRow({"Северное", "1", 0.25, 2.5});
    rows.addRow({"Южное", "2", 2, 4});
    report::DataSources data;
    data.add(QStringLiteral("frQ"), rows);
    report::Report r;
    report::Page page = periodic::formPage(QStringLiteral("Page1"));
    page.data.push_back(periodic::printedTable(table(), report::Band(), 0, kStyle));
    r.pages.push_back(std::move(page));
    report::PreparedReport pages;
    report::prepare(r, data, pages);

    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_DOUBLE_EQ(pages.page(0).size.width(), 210);
    const QStringList texts = pages.texts(0);
    const QStringList expected = {
        "Лесничество", "Квартал",  "Площадь и объем",
        "1",           "2",        "3",
        "4",           "Северное", "1",
        "1.5000",      "10",       "Северное",
        "1",           "0.2500",   "2.5",
        "x",           "x",        "1.7500",
        "12.5",        "Южное",    "2",
        "2.0000",      "4",        "x",
        "x",           "2.0000",   "4",
        "Итого",       "3.7500",   "16.5",
    };
    EXPECT_EQ(texts, expected) << texts.join(" | ").toStdString();
}

}  // namespace
