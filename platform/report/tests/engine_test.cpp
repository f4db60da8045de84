#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

#include "platform/base/error.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/render.h"
#include "platform/report/testing/cut_off.h"
#include "platform/report/testing/pdf_check.h"
#include "platform/report/text_layout.h"
#include "platform/report/value_text.h"

namespace {

using report::Band;
using report::CellStyle;
using report::DataBand;
using report::DataSources;
using report::MemoryDataset;
using report::PreparedReport;
using report::PreparedText;
using report::Report;

// A band of framed cells side by side, each 20 mm wide.
Band row(const QStringList& texts, double height = 5, const CellStyle& style = {}) {
    Band b;
    b.height = height;
    CellStyle s = style;
    s.frames = report::frame::All;
    for (int i = 0; i < texts.size(); ++i) {
        b.add(QRectF(20.0 * i, 0, 20, height), texts.at(i), s);
    }
    return b;
}

Report onePage(std::vector<DataBand> data) {
    Report r;
    r.name = "test";
    r.pages.emplace_back();
    r.pages[0].data = std::move(data);
    return r;
}

PreparedReport run(const Report& r, const DataSources& src) {
    PreparedReport p;
    report::prepare(r, src, p);
    return p;
}

// The items of a page in the column starting at x (relative to the left margin).
std::vector<const PreparedText*> column(const PreparedReport& p, int page, double x) {
    std::vector<const PreparedText*> out;
    for (const PreparedText& item : p.page(page).items) {
        if (std::abs(item.rect.left() - 10 - x) < 0.01) {
            out.push_back(&item);
        }
    }
    return out;
}

TEST(Engine, GroupsOnJoinedKeysWithSubtotalsAndTotals) {
    MemoryDataset wh({"Forestry_ID", "Quarter", "AreaSquare", "Value"});
    wh.addRow({1, "1", 1.5, 10});
    wh.addRow({1, "1", 2.25, 5});
    wh.addRow({1, "2", 1, 1.5});
    wh.addRow({12, "3", 0.5, QVariant()});
    wh.addRow({1, "23", 0.25, 2});  // joined as text "1"+"23" equals "12"+"3": still a new group
    DataSources src;
    src.add("frQWH", wh);

    DataBand d;
    d.dataset = "frQWH";
    d.band = row({"[frQWH.Quarter]", "[frQWH.AreaSquare]", "[frQWH.Value]"});
    report::Group g;
    g.fields = QStringList{"Forestry_ID", "Quarter"};
    g.footer = row({"Итого на лесосеке", "[SUM(frQWH.AreaSquare)]", "[SUM(frQWH.Value)]"});
    d.groups.push_back(g);
    d.footer = row({"Итого", "[SUM(frQWH.AreaSquare)]", "[SUM(frQWH.Value)]"});
    // Areas print in "0.0000", volumes as stored.
    for (Band* b : {&d.band, &*d.groups[0].footer, &*d.footer}) {
        b->cells[1].format = "0.0000";
    }
    Report r = onePage({d});
    r.pages[0].summary = row({"Всего", "[SUM(frQWH.Value)]"});

    const QStringList expected = {"1",
                                  "1.5000",
                                  "10",
                                  "1",
                                  "2.2500",
                                  "5",
                                  "Итого на лесосеке",
                                  "3.7500",
                                  "15",
                                  "2",
                                  "1.0000",
                                  "1.5",
                                  "Итого на лесосеке",
                                  "1.0000",
                                  "1.5",
                                  "3",
                                  "0.5000",
                                  "",
                                  "Итого на лесосеке",
                                  "0.5000",
                                  "0",
                                  "23",
                                  "0.2500",
                                  "2",
                                  "Итого на лесосеке",
                                  "0.2500",
                                  "2",
                                  "Итого",
                                  "5.5000",
                                  "18.5",
                                  "Всего",
                                  "18.5"};
    const PreparedReport p = run(r, src);
    EXPECT_EQ(p.texts(), expected);
    // Sums are typed numbers carrying their picture; a literal label is not.
    for (const PreparedText& item : p.page(0).items) {
        if (item.text == "3.7500") {
            EXPECT_TRUE(item.numeric);
            EXPECT_EQ(item.format, "0.0000");
        }
        if (item.text == "Итого") {
            EXPECT_FALSE(item.numeric);
        }
    }
}

TEST(Engine, NestedGroupsPrintHeadersAndFootersInOrder) {
    MemoryDataset ds({"Measure", "Place", "Value"});
    ds.addRow({"Рубка", "A", 1});
    ds.addRow({"Рубка", "A", 2});
    ds.addRow({"Рубка", "B", 3});
    ds.addRow({"Посадка", "B", 4});
    DataSources src;
    src.add("frQ", ds);
    DataBand d;
    d.dataset = "frQ";
    d.band = row({"[frQ.Value]"});
    report::Group outer;
    outer.condition = "[frQ.Measure]";
    outer.header = row({"= [frQ.Measure]"});
    outer.footer = row({"[frQ.Measure]: [SUM(frQ.Value)]"});
    report::Group inner;
    inner.fields = QStringList{"Place"};
    inner.header = row({"- [frQ.Place]"});
    inner.footer = row({"[frQ.Place]: [SUM(frQ.Value)]"});
    d.groups = {outer, inner};
    const QStringList expected = {"= Рубка", "- A", "1",    "2",         "A: 3",
                                  "- B",     "3",   "B: 3", "Рубка: 6",  "= Посадка",
                                  "- B",     "4",   "B: 4", "Посадка: 4"};
    EXPECT_EQ(run(onePage({d}), src).texts(), expected);
}

TEST(Engine, ConcatenatesTextsFieldsAndVariables) {
    MemoryDataset hdr({"MonthBegin", "MonthEnd", "YearEnd"});
    hdr.addRow({"Январь", "Март", "2024"});
    DataSources src;
    src.add("frQFur", hdr);
    Report r = onePage({});
    r.variables.insert("UsageType", "заготовка древесины; ");
    Band title;
    title.height = 10;
    title.add(QRectF(0, 0, 190, 5),
              "за [frQFur.MonthBegin] - [frQFur.\"MonthEnd\"] [frQFur.YearEnd] года "
              "(нарастающим итогом)");
    title.add(QRectF(0, 5, 190, 5), "[[[UsageType]]");
    r.pages[0].title = title;
    EXPECT_EQ(run(r, src).texts(), (QStringList{"за Январь - Март 2024 года (нарастающим итогом)",
                                                "[заготовка древесины; ]"}));
}

TEST(Engine, OneDatasetUnderTwoNamesReadsOneCursor) {
    MemoryDataset ds({"N"});
    ds.addRow({1});
    ds.addRow({2});
    DataSources src;
    src.add("frQWH", ds);
    src.add("frQWoodHarvesting", ds);
    DataBand first;
    first.dataset = "frQWH";
    first.band = row({"[frQWH.N]"});
    DataBand second;
    second.dataset = "frQWoodHarvesting";
    second.band = row({"[frQWoodHarvesting.N]"});
    second.filter.push_back({"N", "1"});
    EXPECT_EQ(run(onePage({first, second}), src).texts(), (QStringList{"1", "2", "1"}));
}

TEST(Engine, StretchedCellGrowsItsRowAndTheCellsReachingTheBottom) {
    MemoryDataset ds({"Note"});
    ds.addRow(
        {QString("Очень длинное примечание, которое никак не помещается в одну строку "
                 "узкой ячейки и переносится на несколько строк")});
    ds.addRow({"Коротко"});
    DataSources src;
    src.add("frQ", ds);
    DataBand d;
    d.dataset = "frQ";
    d.band.height = 5;
    CellStyle stretch;
    stretch.stretch = true;
    stretch.frames = report::frame::All;
    d.band.add(QRectF(0, 0, 25, 5), "[frQ.Note]", stretch);
    d.band.add(QRectF(25, 0, 20, 5), "рядом", {});
    d.band.add(QRectF(45, 0, 20, 3), "сверху", {});
    const PreparedReport p = run(onePage({d}), src);
    const auto& items = p.page(0).items;
    ASSERT_EQ(items.size(), 6u);
    const double top = 10;
    EXPECT_GT(items[0].rect.height(), 10.0);  // several lines of 8 pt
    EXPECT_DOUBLE_EQ(items[1].rect.bottom(), items[0].rect.bottom());
    EXPECT_DOUBLE_EQ(items[2].rect.height(), 3.0);
    EXPECT_DOUBLE_EQ(items[0].rect.top(), top);
    // The next row starts where the grown one ends and keeps its own height.
    EXPECT_DOUBLE_EQ(items[3].rect.top(), items[0].rect.bottom());
    EXPECT_DOUBLE_EQ(items[3].rect.height(), 5.0);
}

TEST(Engine, AStretchedTextGrowsWhereverItStandsAndTheCellsBelowMoveDown) {
    // A paragraph above a framed row, a short text beside the paragraph, and a framed box
    // down the band's right side. The paragraph stops short of the band's bottom.
    const QString paragraph =
        "Первая строка длинного абзаца введения, который продолжается на второй и третьей "
        "строках, потому что ячейка шириной в восемьдесят миллиметров не вмещает его целиком";
    const QString note = "Примечание строки таблицы, которое тоже длиннее своей ячейки";
    MemoryDataset ds({"Text", "Note"});
    ds.addRow({paragraph, note});
    ds.addRow({"Коротко", "Одна"});
    DataSources src;
    src.add("frQ", ds);
    DataBand d;
    d.dataset = "frQ";
    d.band.height = 12;
    CellStyle text;
    text.stretch = true;
    text.valign = report::VAlign::Top;
    CellStyle framed = text;
    framed.frames = report::frame::All;
    d.band.add(QRectF(0, 0.5, 80, 4.5), "[frQ.Text]", text);
    d.band.add(QRectF(80, 0.5, 30, 4.5), "рядом", {});
    d.band.add(QRectF(0, 6, 40, 5), "[frQ.Note]", framed);
    d.band.add(QRectF(40, 6, 40, 5), "ячейка", framed);
    d.band.add(QRectF(120, 0, 20, 12), "рамка", framed);
    const PreparedReport p = run(onePage({d}), src);
    const auto& items = p.page(0).items;
    ASSERT_EQ(items.size(), 10u);
    report::detail::TextMeasure measure;
    const double paragraphHeight = measure.cellHeight({}, paragraph, 80, true);
    const double noteHeight = measure.cellHeight({}, note, 40, true);
    ASSERT_GT(paragraphHeight, 3 * 3.0);  // three lines at least
    ASSERT_GT(noteHeight, 5.0);
    const double top = 10;
    // The paragraph shows all its lines; the text beside it ends where it ends.
    EXPECT_NEAR(items[0].rect.top(), top + 0.5, 1e-9);
    EXPECT_NEAR(items[0].rect.height(), paragraphHeight, 1e-9);
    EXPECT_NEAR(items[1].rect.bottom(), items[0].rect.bottom(), 1e-9);
    // The row below keeps its distance to the paragraph; the grown note takes its neighbour
    // along, so the row stays even.
    const double moved = paragraphHeight - 4.5;
    EXPECT_NEAR(items[2].rect.top(), top + 6 + moved, 1e-9);
    EXPECT_NEAR(items[2].rect.height(), noteHeight, 1e-9);
    EXPECT_NEAR(items[3].rect.top(), items[2].rect.top(), 1e-9);
    EXPECT_NEAR(items[3].rect.bottom(), items[2].rect.bottom(), 1e-9);
    // The band keeps its room below the row; the box down its side reaches the new bottom.
    const double bandBottom = items[2].rect.bottom() + 1;
    EXPECT_NEAR(items[4].rect.top(), top, 1e-9);
    EXPECT_NEAR(items[4].rect.bottom(), bandBottom, 1e-9);
    // The next row starts below the grown one, laid out as designed.
    EXPECT_NEAR(items[5].rect.top(), bandBottom + 0.5, 1e-9);
    EXPECT_NEAR(items[5].rect.height(), 4.5, 1e-9);
    EXPECT_NEAR(items[7].rect.top(), bandBottom + 6, 1e-9);
    EXPECT_NEAR(items[9].rect.height(), 12, 1e-9);
}

TEST(Engine, NewPagePerMasterWithFilteredGroupedDetail) {
    MemoryDataset objects({"ObjID", "ObjNumber"});
    objects.addRow({"1a", "1"});
    objects.addRow({"2b", "2"});
    objects.addRow({"3c", "3"});
    MemoryDataset points({"ObjID", "Binding", "Npnt1"});
    points.addRow({"2b", "Привязка", 1});
    points.addRow({"1a", "Привязка", 1});
    points.addRow({"1a", "Привязка", 2});
    points.addRow({"1a", "Лесосека", 3});
    points.addRow({"2b", "Лесосека", 2});
    DataSources src;
    src.add("frQObj", objects);
    src.add("frQPoints", points);

    DataBand detail;
    detail.dataset = "frQPoints";
    detail.filter.push_back({"ObjID", "[frQObj.ObjID]"});
    detail.header = row({"Экспликация"});
    detail.band = row({"[frQPoints.Npnt1]"});
    report::Group binding;
    binding.fields = QStringList{"Binding"};
    binding.header = row({"[frQPoints.Binding]"});
    detail.groups.push_back(binding);
    DataBand master;
    master.dataset = "frQObj";
    master.newPagePerRow = true;
    master.band = row({"Лесосека [frQObj.ObjNumber]"});
    master.details.push_back(detail);
    Report r = onePage({master});
    r.pages[0].title = row({"Приложение 5"});
    r.pages[0].pageFooter = row({"подпись"});

    const PreparedReport p = run(r, src);
    ASSERT_EQ(p.pageCount(), 3);
    EXPECT_EQ(p.texts(0), (QStringList{"Приложение 5", "Лесосека 1", "Экспликация", "Привязка", "1",
                                       "2", "Лесосека", "3", "подпись"}));
    EXPECT_EQ(p.texts(1), (QStringList{"Лесосека 2", "Экспликация", "Привязка", "1", "Лесосека",
                                       "2", "подпись"}));
    // An object without points prints alone: the detail's header needs rows.
    EXPECT_EQ(p.texts(2), (QStringList{"Лесосека 3", "подпись"}));
}

// A dataset that counts how often the engine moves it.
class CountingDataset : public MemoryDataset {
  public:
    using MemoryDataset::MemoryDataset;
    void goToRow(int row) override {
        ++moves;
        MemoryDataset::goToRow(row);
    }
    int moves = 0;
};

TEST(Engine, ADetailBandReadsItsDatasetOncePerPreparationNotOncePerMasterRow) {
    // 300 objects of 4 points each, the points of all objects in one dataset in mixed order.
    const int objectCount = 300;
    MemoryDataset objects({"ObjID", "ObjNumber"});
    CountingDataset points({"ObjID", "Npnt1"});
    for (int i = 0; i < objectCount; ++i) {
        objects.addRow({QString("o%1").arg(i), i + 1});
    }
    for (int p = 0; p < 4; ++p) {
        for (int i = objectCount; i-- > 0;) {
            points.addRow({QString("o%1").arg(i), p + 1});
        }
    }
    DataSources src;
    src.add("frQObj", objects);
    src.add("frQPoints", points);
    DataBand detail;
    detail.dataset = "frQPoints";
    detail.filter.push_back({"ObjID", "[frQObj.ObjID]"});
    detail.band = row({"[frQPoints.ObjID]-[frQPoints.Npnt1]"});
    DataBand master;
    master.dataset = "frQObj";
    master.band = row({"[frQObj.ObjNumber]"});
    master.details.push_back(detail);

    const PreparedReport p = run(onePage({master}), src);
    const QStringList texts = p.texts();
    // Every object with its own points, in the dataset's order.
    const qsizetype first = texts.indexOf("1");
    ASSERT_GE(first, 0);
    EXPECT_EQ(texts.mid(first, 5), (QStringList{"1", "o0-1", "o0-2", "o0-3", "o0-4"}));
    EXPECT_EQ(texts.filter("-").size(), points.rowCount());
    // Reading all points for every object made the print cost objects x points.
    EXPECT_LT(points.moves, 3 * points.rowCount());
}

TEST(Engine, MergesRepeatedValuesOfConsecutiveRowsOnly) {
    MemoryDataset ds({"Unit", "Tree"});
    for (const auto& [unit, tree] : std::vector<std::pair<const char*, const char*>>{
             {"1", "Сосна"}, {"1", "Ель"}, {"2", "Ель"}, {"2", "Ель"}, {"2", "Береза"}}) {
        ds.addRow({unit, tree});
    }
    DataSources src;
    src.add("frQTax", ds);
    DataBand d;
    d.dataset = "frQTax";
    d.band = row({"[frQTax.Unit]", "[frQTax.Tree]"});
    d.band.cells[0].merge = true;
    Report r = onePage({d});

    PreparedReport p = run(r, src);
    auto units = column(p, 0, 0);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0]->text, "1");
    EXPECT_DOUBLE_EQ(units[0]->rect.height(), 10.0);
    EXPECT_EQ(units[1]->text, "2");
    EXPECT_DOUBLE_EQ(units[1]->rect.height(), 15.0);
    EXPECT_EQ(column(p, 0, 20).size(), 5u);  // the column without merging

    // A group footer between rows ends the merge: equal values on both sides stay apart.
    r.pages[0].data[0].band.cells[1].merge = true;
    report::Group g;
    g.fields = QStringList{"Unit"};
    g.footer = row({"Всего по выделу:"});
    r.pages[0].data[0].groups.push_back(g);
    p = run(r, src);
    const auto trees = column(p, 0, 20);
    ASSERT_EQ(trees.size(), 4u);  // Сосна, Ель | Ель (2 rows), Береза
    EXPECT_EQ(trees[1]->text, "Ель");
    EXPECT_DOUBLE_EQ(trees[1]->rect.height(), 5.0);
    EXPECT_EQ(trees[2]->text, "Ель");
    EXPECT_DOUBLE_EQ(trees[2]->rect.height(), 10.0);

    // A sheet break ends it too: each sheet shows its own cell.
    MemoryDataset same({"Unit", "Tree"});
    for (int i = 0; i < 80; ++i) {
        same.addRow({"7", "Ель"});
    }
    DataSources src2;
    src2.add("frQTax", same);
    r.pages[0].data[0].groups.clear();
    p = run(r, src2);
    ASSERT_GE(p.pageCount(), 2);
    for (int page = 0; page < p.pageCount(); ++page) {
        EXPECT_EQ(column(p, page, 0).size(), 1u) << page;
    }
}

TEST(Engine, AppendsToPagesPreparedBeforeOrReplacesThem) {
    MemoryDataset ds({"A"});
    ds.addRow({"один"});
    DataSources src;
    src.add("frA", ds);
    DataBand d;
    d.dataset = "frA";
    d.band = row({"[frA.A]"});
    Report first = onePage({d});
    first.name = "ПОЛ__0";
    Report second = onePage({});
    second.pages[0].landscape = true;
    CellStyle bold;
    bold.font.bold = true;
    second.pages[0].title = row({"Раздел"}, 5, bold);

    PreparedReport p;
    report::prepare(first, src, p);
    report::prepare(second, src, p, report::PrepareMode::Append);
    ASSERT_EQ(p.pageCount(), 2);
    EXPECT_EQ(p.name, "ПОЛ__0");
    EXPECT_EQ(p.texts(0), QStringList{"один"});
    EXPECT_EQ(p.texts(1), QStringList{"Раздел"});
    EXPECT_TRUE(p.page(1).landscape);
    EXPECT_DOUBLE_EQ(p.page(1).size.width(), 297.0);
    EXPECT_TRUE(p.font(p.page(1).items[0].font).bold);
    EXPECT_FALSE(p.font(p.page(0).items[0].font).bold);

    // An empty report (a template file that was not there) appends nothing.
    report::prepare(Report{}, src, p, report::PrepareMode::Append);
    EXPECT_EQ(p.pageCount(), 2);

    report::prepare(second, src, p, report::PrepareMode::Clear);
    ASSERT_EQ(p.pageCount(), 1);
    EXPECT_EQ(p.texts(), QStringList{"Раздел"});
}

// The progress is told at every row, details' too, the rows of the outermost bands done of all
// (a band without a dataset counts one), from none to all; a stop throws Stopped at once and
// leaves the pages prepared before.
TEST(Engine, TellsItsProgressAtEveryRowAndStopsWhenAsked) {
    MemoryDataset masters({"ID"});
    for (int i = 1; i <= 3; ++i) {
        masters.addRow({i});
    }
    MemoryDataset details({"Master", "N"});
    for (int i = 0; i < 6; ++i) {
        details.addRow({1 + i % 3, i});
    }
    MemoryDataset others({"A"});
    others.addRow({"x"});
    others.addRow({"y"});
    DataSources src;
    src.add("frM", masters);
    src.add("frD", details);
    src.add("frO", others);
    DataBand detail;
    detail.dataset = "frD";
    detail.filter.push_back({"Master", "[frM.ID]"});
    detail.band = row({"[frD.N]"});
    DataBand master;
    master.dataset = "frM";
    master.band = row({"[frM.ID]"});
    master.details.push_back(detail);
    DataBand other;
    other.dataset = "frO";
    other.band = row({"[frO.A]"});
    DataBand alone;
    alone.band = row({"один раз"});
    const Report r = onePage({master, other, alone});

    std::vector<std::pair<int, int>> told;
    PreparedReport p;
    report::prepare(r, src, p, report::PrepareMode::Clear, [&](int done, int total) {
        told.emplace_back(done, total);
        return true;
    });
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), std::make_pair(0, 6));
    EXPECT_EQ(told.back(), std::make_pair(6, 6));
    // A call for each of the 3 + 6 + 2 + 1 rows, one before and one after them.
    EXPECT_EQ(told.size(), 14u);
    for (size_t i = 1; i < told.size(); ++i) {
        EXPECT_GE(told[i].first, told[i - 1].first);
        EXPECT_EQ(told[i].second, 6);
    }

    const QStringList before = p.texts();
    for (const int stopAt : {0, 1, 5}) {
        SCOPED_TRACE(stopAt);
        int calls = 0;
        EXPECT_THROW(report::prepare(r, src, p, report::PrepareMode::Append,
                                     [&](int, int) { return calls++ < stopAt; }),
                     report::Stopped);
        EXPECT_EQ(calls, stopAt + 1);  // not asked again once it said to stop
        EXPECT_EQ(p.texts(), before);
    }
}

TEST(Engine, UnknownNamesAreErrorsAndLeaveThePreparedPages) {
    MemoryDataset ds({"A"});
    ds.addRow({1});
    DataSources src;
    src.add("frA", ds);
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"[frA.B]", "Поле не найдено: frA.B"},
        {"[frB.A]", "Набор данных не найден: frB"},
        {"[Missing]", "Переменная не найдена: Missing"},
        {"[SUM(frA.Nope)]", "Поле не найдено: frA.Nope"},
        {"[frA.A", "Ошибка в выражении: [frA.A"},
        {"[SUM(A)]", "Ошибка в выражении: [SUM(A)]"},
    };
    DataBand ok;
    ok.dataset = "frA";
    ok.band = row({"[frA.A]"});
    PreparedReport p;
    report::prepare(onePage({ok}), src, p);
    for (const Case& c : cases) {
        DataBand d = ok;
        d.footer = row({QString::fromUtf8(c.text)});
        try {
            report::prepare(onePage({d}), src, p);
            ADD_FAILURE() << c.text;
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(p.texts(), QStringList{"1"}) << c.text;
    }
    // Named by a band, a group or a filter.
    DataBand unknownSet = ok;
    unknownSet.dataset = "frNone";
    EXPECT_THROW(report::prepare(onePage({unknownSet}), src, p), base::Error);
    DataBand unknownGroup = ok;
    unknownGroup.groups.push_back({QStringList{"Nope"}, {}, {}, {}});
    EXPECT_THROW(report::prepare(onePage({unknownGroup}), src, p), base::Error);
    DataBand unknownFilter = ok;
    unknownFilter.filter.push_back({"Nope", "1"});
    EXPECT_THROW(report::prepare(onePage({unknownFilter}), src, p), base::Error);
}

TEST(Engine, EmptyDatasetPrintsOneBlankRowWhenAsked) {
    MemoryDataset empty({"Area", "Note"});
    DataSources src;
    src.add("frQ", empty);
    CellStyle area;
    area.format = "0.0000";
    DataBand d;
    d.dataset = "frQ";
    d.header = row({"Площадь, га", "Примечание"});
    d.band = row({"[frQ.Area]", "[frQ.Note]"}, 5, area);
    d.footer = row({"Итого", "[SUM(frQ.Area)]"}, 5, area);
    Report r = onePage({d});
    EXPECT_TRUE(run(r, src).page(0).items.empty());

    r.pages[0].data[0].blankRowWhenEmpty = true;
    const PreparedReport p = run(r, src);
    EXPECT_EQ(p.texts(), (QStringList{"Площадь, га", "Примечание", "", "", "Итого", "0.0000"}));
    EXPECT_EQ(p.page(0).items[2].frames, report::frame::All);  // the blank row keeps its frame

    // Rows all filtered out count as empty; their values stay out of the blank row.
    MemoryDataset some({"Area", "Note"});
    some.addRow({2.5, "чужая"});
    DataSources src2;
    src2.add("frQ", some);
    r.pages[0].data[0].filter.push_back({"Note", "своя"});
    EXPECT_EQ(run(r, src2).texts(),
              (QStringList{"Площадь, га", "Примечание", "", "", "Итого", "0.0000"}));
}

TEST(Engine, CallbacksChangeTextsVariablesAndBands) {
    MemoryDataset tax({"TaxationNumber", "Undergrowth", "Relief"});
    tax.addRow({"1", "", "Холм"});
    tax.addRow({"1", "", ""});
    tax.addRow({"1", "", ""});
    tax.addRow({"2", "Ель", ""});
    MemoryDataset empty({"Empty", "Name"});
    empty.addRow({0, QVariant()});
    DataSources src;
    src.add("frQTax", tax);
    src.add("frEmpty", empty);

    DataBand d;
    d.dataset = "frQTax";
    d.band = row({"[frQTax.TaxationNumber]", "", ""});
    d.band.name = "mdTaxation";
    d.band.cells[1].name = "mmCharNo";
    d.band.cells[2].name = "mmCharContent";
    report::Group g;
    g.fields = QStringList{"TaxationNumber"};
    g.header = Band{};
    g.header->name = "GroupHeader1";
    d.groups.push_back(g);
    DataBand section;
    section.dataset = "frEmpty";
    section.header = row({"Раздел"});
    section.band = row({"[frEmpty.Name]"});
    Report r = onePage({d, section});
    r.variables.insert("CharacteristicNo", 0);

    r.findBand("GroupHeader1")->afterPrint = [](report::BandContext& c) {
        c.setVariable("CharacteristicNo", 0);
    };
    // Numbers the characteristics present in the first rows of a unit; later rows keep the
    // texts of the row above.
    r.findBand("mdTaxation")->beforePrint = [](report::BandContext& c) {
        int n = c.variable("CharacteristicNo").toInt() + 1;
        if (n == 1 && c.value("Undergrowth").toString().isEmpty()) {
            ++n;
        }
        if (n == 2 && c.value("frQTax", "Relief").toString().isEmpty()) {
            ++n;
        }
        c.setVariable("CharacteristicNo", n);
        if (n < 3) {
            c.setText("mmCharNo", QString::number(n));
            c.setText("mmCharContent",
                      n == 1 ? c.value("Undergrowth").toString() : c.value("Relief").toString());
        }
    };
    // Rows of an empty-section statement print at zero height.
    r.beforeBandPrint = [](report::BandContext& c) {
        if (c.kind() == report::BandKind::Data && c.hasField("Empty")) {
            c.setHeight(0);
        }
    };
    const PreparedReport p = run(r, src);
    EXPECT_EQ(p.texts(), (QStringList{"1", "2", "Холм", "1", "2", "Холм", "1", "2", "Холм", "2",
                                      "1", "Ель", "Раздел"}));

    r.findBand("mdTaxation")->beforePrint = [](report::BandContext& c) {
        c.setText("mmNothing", "x");
    };
    EXPECT_THROW(run(r, src), base::Error);
    r.findBand("mdTaxation")->beforePrint = [](report::BandContext& c) { c.setVisible(false); };
    EXPECT_EQ(run(r, src).texts(), QStringList{"Раздел"});
}

TEST(Engine, BreaksSheetsWithPageBandsAndRepeatedHeader) {
    MemoryDataset ds({"N"});
    for (int i = 1; i <= 100; ++i) {
        ds.addRow({i});
    }
    DataSources src;
    src.add("frQ", ds);
    DataBand d;
    d.dataset = "frQ";
    d.header = row({"N п/п"}, 8);
    d.repeatHeader = true;
    d.band = row({"[frQ.N]"});
    Report r = onePage({d});
    r.pages[0].pageHeader = row({"шапка"}, 10);
    r.pages[0].pageFooter = row({"подвал"}, 10);
    const PreparedReport p = run(r, src);
    ASSERT_EQ(p.pageCount(), 3);  // (297 - 20 - 10 - 10 - 8) / 5 = 49 rows a sheet
    int rows = 0;
    for (int page = 0; page < p.pageCount(); ++page) {
        const QStringList texts = p.texts(page);
        EXPECT_EQ(texts.first(), "шапка");
        EXPECT_EQ(texts.at(1), "N п/п");
        EXPECT_EQ(texts.last(), "подвал");
        rows += static_cast<int>(texts.size()) - 3;
        for (const PreparedText& item : p.page(page).items) {
            if (item.text != "подвал") {
                EXPECT_LE(item.rect.bottom(), 297 - 10 - 10 + 1e-6);
            }
        }
    }
    EXPECT_EQ(rows, 100);
    EXPECT_EQ(p.texts(1).at(2), "50");
}

TEST(Engine, APageFooterGrownByItsTextsKeepsTheBodyAboveIt) {
    // The signer's post under the rows takes three lines of its 30 mm cell; its caption below
    // moves down, and every sheet's rows end above the grown footer.
    const QString post =
        "Заместитель генерального директора по лесопользованию и "
        "воспроизводству лесов";
    MemoryDataset ds({"N"});
    for (int i = 1; i <= 100; ++i) {
        ds.addRow({i});
    }
    MemoryDataset signer({"Post"});
    signer.addRow({post});
    DataSources src;
    src.add("frQ", ds);
    src.add("frSigner", signer);
    DataBand d;
    d.dataset = "frQ";
    d.band = row({"[frQ.N]"});
    Report r = onePage({d});
    Band footer;
    footer.height = 9;
    CellStyle value;
    value.stretch = true;
    value.frames = report::frame::Bottom;
    footer.add(QRectF(0, 1, 30, 4), "[frSigner.Post]", value);
    footer.add(QRectF(0, 5, 30, 3), "(должность)", {});
    r.pages[0].pageFooter = footer;
    const PreparedReport p = run(r, src);
    ASSERT_GE(p.pageCount(), 2);
    report::detail::TextMeasure measure;
    const double grown = measure.cellHeight({}, post, 30, true);
    ASSERT_GT(grown, 8.0);
    for (int page = 0; page < p.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const PreparedText* value = nullptr;
        const PreparedText* caption = nullptr;
        double body = 0;
        for (const PreparedText& item : p.page(page).items) {
            if (item.text == post) {
                value = &item;
            } else if (item.text == "(должность)") {
                caption = &item;
            } else {
                body = std::max(body, item.rect.bottom());
            }
        }
        ASSERT_NE(value, nullptr);
        ASSERT_NE(caption, nullptr);
        EXPECT_NEAR(value->rect.height(), grown, 1e-9);
        EXPECT_NEAR(caption->rect.top(), value->rect.bottom() + 0, 1e-9);
        EXPECT_NEAR(caption->rect.bottom(), 297 - 10 - 1, 1e-9);
        EXPECT_LE(body, value->rect.top() - 1 + 1e-9);
    }
}

TEST(Engine, AFooterThatStartsANewSheetGetsTheRepeatedHeads) {
    // With the page's head and foot, 49 rows fill the first sheet (as above); what follows
    // them starts the second.
    MemoryDataset ds({"G", "N"});
    for (int i = 1; i <= 49; ++i) {
        ds.addRow({1, i});
    }
    MemoryDataset empty({"G", "N"});
    struct Case {
        const char* name;
        bool grouped;
        QStringList second;  // the texts of the second sheet
    };
    const Case cases[] = {
        {"the band's footer", false, {"шапка", "N п/п", "Итого", "подвал"}},
        {"a group footer, then the band's footer",
         true,
         {"шапка", "N п/п", "Всего по группе", "Итого", "подвал"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataSources src;
        src.add("frQ", ds);
        DataBand d;
        d.dataset = "frQ";
        d.header = row({"N п/п"}, 8);
        d.repeatHeader = true;
        d.band = row({"[frQ.N]"});
        d.footer = row({"Итого"});
        if (c.grouped) {
            report::Group g;
            g.fields = QStringList{"G"};
            g.footer = row({"Всего по группе"});
            d.groups.push_back(g);
        }
        Report r = onePage({d});
        r.pages[0].pageHeader = row({"шапка"}, 10);
        r.pages[0].pageFooter = row({"подвал"}, 10);
        const PreparedReport p = run(r, src);
        ASSERT_EQ(p.pageCount(), 2);
        EXPECT_EQ(p.texts(0).at(1), "N п/п");
        EXPECT_EQ(p.texts(1), c.second);
    }

    // A blank row of an empty band whose footer does not fit any more.
    DataSources src;
    src.add("frQ", ds);
    src.add("frE", empty);
    DataBand full;
    full.dataset = "frQ";
    full.band = row({"[frQ.N]"});
    DataBand blank;
    blank.dataset = "frE";
    blank.blankRowWhenEmpty = true;
    blank.header = row({"Показатель"}, 8);
    blank.repeatHeader = true;
    blank.band = row({"[frE.N]"}, 5);
    blank.footer = row({"Итого"}, 5);
    // 49 rows of 5 mm and the head of 8 mm leave no room for the blank row.
    Report r = onePage({full, blank});
    r.pages[0].pageHeader = row({"шапка"}, 10);
    r.pages[0].pageFooter = row({"подвал"}, 10);
    const PreparedReport p = run(r, src);
    ASSERT_EQ(p.pageCount(), 2);
    EXPECT_EQ(p.texts(1), (QStringList{"шапка", "Показатель", "", "Итого", "подвал"}));
}

// The numbers marked "№N" in the texts of the sheets, read sheet by sheet from the top.
QList<int> markedNumbers(const PreparedReport& p) {
    QList<int> out;
    for (int page = 0; page < p.pageCount(); ++page) {
        for (const QString& text : p.texts(page)) {
            out << report::testing::markedNumbers(text);
        }
    }
    return out;
}

using report::testing::oneTo;

// Every sheet begins with the page header and ends with the page footer (10 mm on the bottom
// margin), and nothing else reaches the footer or leaves the printable area.
void expectSheetsFramedByPageBands(const PreparedReport& p) {
    EXPECT_EQ(report::testing::cutOffTexts(p), QStringList());
    for (int page = 0; page < p.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const QStringList texts = p.texts(page);
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(texts.first(), "шапка");
        EXPECT_EQ(texts.last(), "подвал");
        for (const PreparedText& item : p.page(page).items) {
            if (item.text != "подвал") {
                EXPECT_LE(item.rect.bottom(), 297 - 10 - 10 + 1e-6) << item.text.toStdString();
                EXPECT_GE(item.rect.top(), 10 - 1e-6);
            }
        }
    }
}

TEST(Engine, ATextTallerThanTheRoomLeftGoesOnToTheNextSheetsBetweenLines) {
    // One paragraph of 150 sentences, and 120 lines of their own: each needs more than a
    // sheet. Before the long row stand a heading and a short row; a table's head repeats.
    QStringList sentences;
    for (int i = 1; i <= 150; ++i) {
        sentences << QString("Предложение №%1 о том, как лесной участок используется.").arg(i);
    }
    QStringList lines;
    for (int i = 1; i <= 120; ++i) {
        lines << QString("Строка №%1 основания").arg(i);
    }
    // A row higher than the room below the repeated head, lower than an empty sheet's body.
    QStringList rowLines;
    for (int i = 1; i <= 68; ++i) {
        rowLines << QString("Пункт №%1").arg(i);
    }
    struct Case {
        const char* name;
        QString text;
        int marks;
        bool head;
    };
    const Case cases[] = {
        {"a paragraph", sentences.join(' '), 150, false},
        {"lines", lines.join('\n'), 120, false},
        {"lines under a repeated head", lines.join('\n'), 120, true},
        {"a row that fits only an empty sheet", rowLines.join('\n'), 68, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report::detail::TextMeasure measure;
        const double needed = measure.cellHeight({}, c.text, 100, true);
        MemoryDataset ds({"Text"});
        ds.addRow({"Коротко"});
        ds.addRow({c.text});
        ds.addRow({"После"});
        DataSources src;
        src.add("frQ", ds);
        DataBand d;
        d.dataset = "frQ";
        if (c.head) {
            d.header = row({"Графа"}, 60);
            d.repeatHeader = true;
        }
        d.band.height = 5;
        CellStyle text;
        text.stretch = true;
        text.valign = report::VAlign::Top;
        text.frames = report::frame::All;
        d.band.add(QRectF(0, 0, 100, 5), "[frQ.Text]", text);
        d.band.add(QRectF(100, 0, 30, 5), "рядом", {});
        CellStyle box;
        box.frames = report::frame::All;
        d.band.add(QRectF(130, 0, 20, 5), "", box);
        Report r = onePage({d});
        r.pages[0].pageHeader = row({"шапка"}, 10);
        r.pages[0].pageFooter = row({"подвал"}, 10);
        Band title = row({"Введение"}, 8);
        r.pages[0].title = title;
        const PreparedReport p = run(r, src);
        const double body = 297 - 20 - 10 - 10;
        if (QString(c.name) == "a row that fits only an empty sheet") {
            ASSERT_LT(needed, body);
            ASSERT_GT(needed, body - 60);
        } else {
            ASSERT_GT(needed, body + 60);
        }
        // Every line once, in order, over as many sheets as they need.
        EXPECT_EQ(markedNumbers(p), oneTo(c.marks));
        expectSheetsFramedByPageBands(p);
        // The long text begins where the short row ends, on the heading's sheet.
        EXPECT_EQ(p.texts(0).at(1), "Введение");
        int first = -1;
        int last = -1;
        for (int page = 0; page < p.pageCount(); ++page) {
            for (const QString& t : p.texts(page)) {
                if (t.contains("№")) {
                    first = first < 0 ? page : first;
                    last = page;
                }
            }
        }
        EXPECT_EQ(first, 0);
        EXPECT_GE(last, 1);
        // The other cells of the band stand with its first part: once for each row.
        EXPECT_EQ(p.texts().count("рядом"), 3);
        EXPECT_EQ(p.texts(0).count("рядом"), 2);
        // The sheets the text goes on to begin with the head, as any sheet of the table does.
        for (int page = 1; page <= last && c.head; ++page) {
            EXPECT_EQ(p.texts(page).at(1), "Графа");
        }
        // The row after it follows its last part.
        int after = -1;
        for (int page = 0; page < p.pageCount(); ++page) {
            after = p.texts(page).contains("После") ? page : after;
        }
        EXPECT_TRUE(after == last || after == last + 1) << after;
    }
}

TEST(Engine, HeadsTallerThanASheetArePrintedOnceAndTheRowsFollow) {
    // A page header and a repeated head of 70 lines above the rows need more than one sheet,
    // at the first sheet of the table and at every sheet after it; so do two nested bands
    // whose heads both repeat.
    QStringList headLines;
    for (int i = 1; i <= 70; ++i) {
        headLines << QString("Пояснение №%1").arg(i);
    }
    QStringList half = headLines.mid(0, 45);
    struct Case {
        const char* name;
        bool nested;
    };
    for (const Case c : {Case{"a page header and a head", false}, Case{"nested heads", true}}) {
        SCOPED_TRACE(c.name);
        MemoryDataset rows({"M", "N", "Head"});
        MemoryDataset masters({"M", "Head"});
        for (int m = 1; m <= 2; ++m) {
            masters.addRow({m, half.join('\n')});
            for (int i = 1; i <= 40; ++i) {
                rows.addRow({m, QString("ряд %1.%2").arg(m).arg(i), headLines.join('\n')});
            }
        }
        DataSources src;
        src.add("frQ", rows);
        src.add("frM", masters);
        CellStyle text;
        text.stretch = true;
        text.valign = report::VAlign::Top;
        Band head;
        head.height = 5;
        head.add(QRectF(0, 0, 120, 5), "[frQ.Head]", text);
        DataBand d;
        d.dataset = "frQ";
        d.header = head;
        d.repeatHeader = true;
        d.band = row({"[frQ.N]"});
        Report r;
        if (c.nested) {
            DataBand master;
            master.dataset = "frM";
            Band masterHead;
            masterHead.height = 5;
            masterHead.add(QRectF(0, 0, 120, 5), "[frM.Head]", text);
            master.header = masterHead;
            master.repeatHeader = true;
            master.band = row({"мастер [frM.M]"});
            d.filter = {{"M", "[frM.M]"}};
            master.details.push_back(d);
            r = onePage({master});
        } else {
            r = onePage({d});
        }
        Band pageHeader = row({"шапка"}, 10);
        pageHeader.add(QRectF(0, 10, 120, 5), "[frM.Head]", text);
        r.pages[0].pageHeader = pageHeader;
        r.pages[0].pageFooter = row({"подвал"}, 10);
        const PreparedReport p = run(r, src);
        // Every row once, in order; the print ends after them.
        QStringList printed;
        for (const QString& t : p.texts()) {
            if (t.startsWith("ряд ")) {
                printed << t;
            }
        }
        ASSERT_EQ(printed.size(), 80);
        EXPECT_EQ(printed.first(), "ряд 1.1");
        EXPECT_EQ(printed.last(), "ряд 2.40");
        EXPECT_LT(p.pageCount(), 200);
        for (int page = 0; page < p.pageCount(); ++page) {
            EXPECT_EQ(p.texts(page).first(), "шапка");
            EXPECT_EQ(p.texts(page).last(), "подвал");
        }
        EXPECT_EQ(report::testing::cutOffTexts(p), QStringList());
    }
}

TEST(Engine, ValueTexts) {
    struct Case {
        QVariant value;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {QVariant(), "0.0000", ""},
        {QVariant(2.0), "", "2"},
        {QVariant(12.34567), "0.0000", "12.3457"},
        {QVariant(3), "0.00", "3.00"},
        {QVariant(7), "", "7"},
        {QVariant(QString("1.5")), "0.0000", "1.5000"},
        {QVariant(QString("05")), "", "05"},
        {QVariant(QDate(2024, 3, 31)), "", "31.03.2024"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report::valueText(c.value, c.format), QString::fromUtf8(c.expected))
            << c.expected;
    }
}

// The line pieces of a laid-out text: what lies between the breaks the layout may take.
QStringList pieces(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("[\\s\\x{200B}]+|(?<=-)"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

TEST(Engine, LongWordsBreakWhereTheirCellEnds) {
    const QFontMetricsF fm(report::detail::toQFont(report::FontSpec{}));
    const double width = fm.horizontalAdvance(QStringLiteral("Лесничество")) + 1;
    const QString zw(QChar(0x200B));
    struct Case {
        QString text;
        bool changed;  // zero-width spaces were put in
    };
    const Case cases[] = {
        {QStringLiteral("Лесничество"), false},
        {QStringLiteral("Лес и поле, роща"), false},
        // Each part up to its hyphen fits: the line breaks after the hyphen by itself.
        {QStringLiteral("Северо-Западное"), false},
        // Breaks the text already has are the ones taken.
        {QStringLiteral("Лесничество") + zw + QStringLiteral("Лесничество"), false},
        {QStringLiteral("Гидролесомелиоративный"), true},
        {QStringLiteral("Участок Гидролесомелиоративный-Противопожарнейший 12"), true},
        {QStringLiteral("AB") + zw + QStringLiteral("ГидролесомелиоративныйГидролесо"), true},
    };
    for (const Case& c : cases) {
        const QString laid = report::detail::breakLongWords(fm, c.text, width);
        EXPECT_EQ(QString(laid).remove(QChar(0x200B)), QString(c.text).remove(QChar(0x200B)))
            << c.text.toStdString();
        EXPECT_EQ(laid != c.text, c.changed) << c.text.toStdString();
        for (const QString& piece : pieces(laid)) {
            EXPECT_LE(fm.horizontalAdvance(piece.trimmed()), width) << piece.toStdString();
        }
    }
    // A piece fills its line: the long word is cut where the next letter would not fit.
    const QString laid =
        report::detail::breakLongWords(fm, QStringLiteral("Гидролесомелиоративный"), width);
    const QString first = laid.section(QChar(0x200B), 0, 0);
    EXPECT_GT(fm.horizontalAdvance(laid.left(first.size() + 2).remove(QChar(0x200B))), width);
}

TEST(Engine, LongWordGrowsItsCellAndStaysInsideItsFrame) {
    MemoryDataset ds({"Name"});
    ds.addRow({QString("Лесовосстановительные-противопожарные")});
    DataSources src;
    src.add("frQ", ds);
    DataBand d;
    d.dataset = "frQ";
    d.band.height = 5;
    CellStyle s;
    s.stretch = true;
    s.frames = report::frame::All;
    d.band.add(QRectF(0, 0, 12, 5), "[frQ.Name]", s);
    const PreparedReport p = run(onePage({d}), src);
    ASSERT_EQ(p.page(0).items.size(), 1u);
    const QRectF cell = p.page(0).items[0].rect;
    // The prepared text is the field's own; the breaks are the layout's business.
    EXPECT_EQ(p.page(0).items[0].text, "Лесовосстановительные-противопожарные");

    constexpr double kPixelsPerMm = 10;
    QImage image(300, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        report::renderPage(painter, p, 0, kPixelsPerMm);
    }
    // The painter breaks the word as it was measured: as many lines of ink inside the frame
    // as the cell was grown for (a text running over its cell would be clipped at the edge).
    const QFontMetricsF fm(report::detail::toQFont(report::FontSpec{}));
    const double lineMm = fm.height() / report::detail::kUnitsPerMm;
    const int expected =
        static_cast<int>(std::lround((cell.height() - 2 * report::detail::kPaddingY) / lineMm));
    EXPECT_GE(expected, 4);
    int lines = 0;
    bool inked = false;
    for (int y = static_cast<int>((cell.top() + 0.2) * kPixelsPerMm);
         y < static_cast<int>((cell.bottom() - 0.2) * kPixelsPerMm); ++y) {
        bool row = false;
        for (int x = static_cast<int>((cell.left() + 0.2) * kPixelsPerMm);
             x < static_cast<int>((cell.right() - 0.2) * kPixelsPerMm); ++x) {
            row = row || qGray(image.pixel(x, y)) < 160;
        }
        lines += row && !inked;
        inked = row;
    }
    EXPECT_EQ(lines, expected);
}

// A table of narrow columns as the development project prints its measures: 7 pt texts, bold
// heads and totals whose cells do not ask to stretch. Every head and total is whole: a total
// that a narrow column holds on one line is set a little smaller instead of being broken
// between its digits, and one that needs two lines grows its band as a data row grows.
TEST(Engine, HeadsAndTotalsGrowWithTheirTextsAndNumbersStayOnOneLine) {
    MemoryDataset ds({"Forestry", "Pesticides", "Fertilizers", "Trees"});
    ds.addRow({"Первое", 2150.375, 10000.75, 123456789012.5});
    ds.addRow({"Первое", 1306.414, QVariant(), 1});
    DataSources src;
    src.add("frPrev", ds);
    const double width = 12.8240740740741;  // a column of the 21 of the page
    const QStringList fields = {"Pesticides", "Fertilizers", "Trees"};
    // A row of the table: the label, then a cell for each field (%1 in cell: the field).
    const auto table = [&](const QString& label, const QString& cell, bool stretch, bool bold) {
        Band b;
        b.height = 4.5;
        CellStyle s;
        s.font.size = 7;
        s.font.bold = bold;
        s.align = report::HAlign::Center;
        s.frames = report::frame::All;
        s.stretch = stretch;
        b.add(QRectF(0, 0, 20, 4.5), label, s);
        for (int i = 0; i < fields.size(); ++i) {
            b.add(QRectF(20 + width * i, 0, width, 4.5), QString(cell).replace("%1", fields[i]), s);
        }
        return b;
    };
    DataBand d;
    d.dataset = "frPrev";
    d.header = table("Лесничество", "Применение пестицидов (всего), га", false, true);
    d.band = table("[frPrev.Forestry]", "[frPrev.%1]", true, false);
    report::Group g;
    g.fields = QStringList{"Forestry"};
    g.footer = table("Итого по лесничеству:", "[SUM(frPrev.%1)]", false, true);
    d.groups.push_back(g);
    d.footer = table("Итого:", "[SUM(frPrev.%1)]", false, true);
    const PreparedReport p = run(onePage({d}), src);

    EXPECT_EQ(report::testing::cutOffTexts(p), QStringList());
    const auto& items = p.page(0).items;
    ASSERT_EQ(items.size(), 5u * 4);  // heads, two rows, the group's total, the table's
    // The heads: their titles take several lines, the band grows to them.
    EXPECT_GT(items[1].rect.height(), 8.0);
    // The totals: the group's (after the rows) and the table's, each a row of even cells.
    for (const size_t first : {size_t(12), size_t(16)}) {
        SCOPED_TRACE(items[first].text.toStdString());
        EXPECT_EQ(items[first + 1].text, "3456.789");
        EXPECT_EQ(items[first + 2].text, "10000.75");
        EXPECT_EQ(items[first + 3].text, "123456789013.5");
        for (const size_t i : {first + 1, first + 2}) {
            const report::FontSpec& font = p.font(items[i].font);
            EXPECT_LT(font.size, 7.0) << items[i].text.toStdString();
            EXPECT_GE(font.size, 7.0 * 0.8);
            EXPECT_TRUE(font.bold);
            // One line at that size.
            report::detail::TextMeasure measure;
            EXPECT_EQ(measure.oneLineSize(font, items[i].text, width, 1), font.size);
        }
        // Too long for one line even a fifth smaller: it wraps in its own size and the row
        // grows with it.
        EXPECT_EQ(p.font(items[first + 3].font).size, 7.0);
        EXPECT_GT(items[first + 3].rect.height(), 6.0);
        for (size_t i = first; i < first + 4; ++i) {
            EXPECT_DOUBLE_EQ(items[i].rect.bottom(), items[first + 3].rect.bottom());
        }
    }
    EXPECT_GE(items[16].rect.top(), items[15].rect.bottom() - 0.001);
    // A data row that holds its number in its own size keeps it.
    EXPECT_EQ(items[5].text, "2150.375");
    EXPECT_EQ(p.font(items[5].font).size, 7.0);
}

TEST(Engine, GridRowsGrowToTheirCellsAndSpanningCellsGrowTheLastRow) {
    Band band;
    CellStyle bold = report::boxedStyle("DejaVu Sans", 8, report::HAlign::Center, true);
    const CellStyle style = report::boxedStyle("DejaVu Sans", 8);
    const QString longText = "Текст, которому в узкой ячейке нужно несколько строк подряд";
    const std::vector<double> widths = {15, 20, 25};
    const std::vector<report::GridCell> cells = {
        {0, 0, 3, 1, longText + " " + longText},  // spans all rows and needs more than them
        {0, 1, 1, 2, "Шапка", bold},
        {1, 1, 1, 1, longText},
        {1, 2, 1, 1, "x"},
        {2, 1, 1, 2, "низ"},
    };
    const double height = report::addGrid(band, 2, widths, cells, style, 4);
    ASSERT_EQ(band.cells.size(), cells.size());
    const auto& c = band.cells;
    const double line = report::textHeight(style, "Ж", 20);
    // The rows: at least the minimum; the second as high as its long text.
    EXPECT_DOUBLE_EQ(c[1].rect.top(), 2.0);
    EXPECT_DOUBLE_EQ(c[1].rect.height(), std::max(4.0, line));
    EXPECT_DOUBLE_EQ(c[2].rect.height(), report::textHeight(style, longText, 20));
    EXPECT_DOUBLE_EQ(c[3].rect.height(), c[2].rect.height());
    EXPECT_DOUBLE_EQ(c[2].rect.top(), c[1].rect.bottom());
    EXPECT_DOUBLE_EQ(c[4].rect.top(), c[2].rect.bottom());
    // The spanning cell covers the table, which grew in its last row to hold it.
    EXPECT_DOUBLE_EQ(c[0].rect.height(), height);
    EXPECT_DOUBLE_EQ(height, report::textHeight(style, longText + " " + longText, 15));
    EXPECT_GT(c[4].rect.height(), 4.0);
    // Columns side by side; a cell's own style over the table's.
    EXPECT_DOUBLE_EQ(c[1].rect.left(), 15.0);
    EXPECT_DOUBLE_EQ(c[1].rect.width(), 45.0);
    EXPECT_DOUBLE_EQ(c[3].rect.left(), 35.0);
    EXPECT_TRUE(c[1].font.bold);
    EXPECT_FALSE(c[2].font.bold);
    EXPECT_EQ(c[2].frames, report::frame::All);
}

}  // namespace
