/*
 * Supplies one fixed form and its data for the report tests. Data builds three in-memory datasets
 * and registers each in its sources under the name the form's bracketed fields use. form() lays
 * the page out as bands that name datasets only by string, and prepared() runs the engine over the
 * form and a Data's sources.
 */
#pragma once

// A printed form in the manner of the agency's forms, shared by the export and preview tests:
// a framed title table, a bold heading with an underlined authority over a small caption,
// the period line, a numbered table with groups and totals, and an empty section that
// prints one blank row.

#include <memory>

#include "platform/report/dataset.h"
#include "platform/report/engine.h"

namespace sample {

// Column names here are what the form's fields name after the dot; none has columns but no rows,
// which is the case the form's last section handles.
struct Data {
    report::MemoryDataset header{{"ExAuthority", "MonthBegin", "MonthEnd", "YearEnd"}};
    report::MemoryDataset rows{{"Forestry", "Quarter", "CuttingArea", "AreaSquare", "Value"}};
    report::MemoryDataset none{{"UsageType", "Area"}};
    report::DataSources sources;

    Data() {
        header.addRow({"Министерство лесного хозяйства", "Январь", "Март", "2024"});
        // The first two rows share Forestry, Quarter and CuttingArea, so they make one group whose
        // totals are 1.25 + 2.5 = 3.7500 in area and 30 + 12.5 = 42.5 in volume. The long third
        // name exercises the stretching cell, and the area total over all three rows is 4.1500.
        rows.addRow({"Лесничество Северное", "12", "1", 1.25, 30});
        rows.addRow({"Лесничество Северное", "12", "1", 2.5, 12.5});
        rows.addRow({"Лесничество Южное, очень длинное наименование", "7", "3", 0.4, 8});
        sources.add("frQFur", header);
        sources.add("frQWoodHarvesting", rows);
        sources.add("frQNotWoodHarvesting", none);
    }
};

// Every row is 190 wide, the width of the title, and each band's height covers its lowest cell;
// for example, the title's last line at top 39 with height 5 ends at 44.
inline report::Report form() {
    using namespace report;
    Report r;
    r.name = "repFur";
    Page page;
    CellStyle box;
    box.frames = frame::All;
    box.font.size = 7;
    CellStyle boxCenter = box;
    boxCenter.align = HAlign::Center;
    CellStyle bold = boxCenter;
    bold.font.bold = true;

    Band title;
    title.height = 44;
    title.add(QRectF(0, 0, 190, 6), "Форма представления отчета об использовании лесов", boxCenter);
    title.add(QRectF(0, 6, 120, 12),
              "Представляют: граждане, в том числе индивидуальные предприниматели, юридические "
              "лица, осуществляющие использование лесов",
              box);
    title.add(QRectF(120, 6, 70, 12), "ФОРМА N 1-ИЛ", bold);
    title.add(QRectF(0, 18, 120, 8),
              "Срок представления: не позднее 10-го числа месяца, следующего за отчетным "
              "периодом",
              box);
    title.add(QRectF(120, 18, 70, 8), "Ежемесячно", boxCenter);
    title.add(QRectF(0, 26, 120, 12),
              "Кому представляется: органам государственной власти, органам местного "
              "самоуправления в пределах их полномочий",
              box);
    title.add(QRectF(120, 26, 70, 12), "(возможно представление в электронном виде)", boxCenter);
    CellStyle right;
    right.align = HAlign::Right;
    right.font.size = 7;
    title.add(QRectF(0, 39, 190, 5), "Утверждена приказом Минприроды России от 21.08.2017 N 451",
              right);
    page.title = title;

    // This band is printed per row of frQFur, which holds one row; the period line fills three of
    // its fields into one text.
    DataBand sender;
    sender.dataset = "frQFur";
    sender.band.height = 24;
    CellStyle heading;
    heading.align = HAlign::Center;
    heading.font.bold = true;
    heading.font.size = 10;
    sender.band.add(QRectF(0, 2, 190, 6), "ОТЧЕТ ОБ ИСПОЛЬЗОВАНИИ ЛЕСОВ", heading);
    CellStyle authority = heading;
    authority.font.size = 8;
    authority.font.underline = true;
    sender.band.add(QRectF(0, 9, 190, 5), "[frQFur.ExAuthority]", authority);
    CellStyle caption;
    caption.align = HAlign::Center;
    caption.font.size = 6;
    sender.band.add(QRectF(0, 14, 190, 4),
                    "(наименование органа государственной власти, органа местного "
                    "самоуправления)",
                    caption);
    CellStyle period = heading;
    period.font.size = 8;
    sender.band.add(QRectF(0, 18, 190, 6),
                    "за [frQFur.MonthBegin] - [frQFur.MonthEnd] [frQFur.YearEnd] года "
                    "(нарастающим итогом)",
                    period);
    page.data.push_back(sender);

    // These are the column widths of the table, and they sum to 190. addRow places one cell per
    // width from the given x at the given top and height and returns the x after its last cell,
    // which lets the data row be built in four pieces with different styles.
    const std::vector<double> widths = {50, 20, 20, 50, 50};
    DataBand section;
    section.dataset = "frQWoodHarvesting";
    section.header.emplace();
    section.header->height = 20;
    section.header->add(QRectF(0, 1, 190, 5), "I. Использование лесов для заготовки древесины",
                        heading);
    addRow(*section.header, 0, 7, 9, widths,
           {"Наименование лесничества (лесопарка)", "Номер квартала", "Номер лесосеки",
            "Площадь, га", "Объем древесины, куб. м, всего"},
           boxCenter);
    // The column numbers sit at top 16 with height 4, ending at the header's height of 20.
    addRow(*section.header, 0, 16, 4, widths, {"1", "2", "3", "4", "5"}, boxCenter);
    CellStyle cell = box;
    cell.stretch = true;
    CellStyle area = boxCenter;
    area.format = "0.0000";
    section.band.height = 5;
    double x = addRow(section.band, 0, 0, 5, std::span(widths).first(1),
                      {"[frQWoodHarvesting.Forestry]"}, cell);
    // addRow adds cells in order, so index 0 is the forestry column, and only that cell is marked
    // to merge.
    section.band.cells[0].merge = true;
    x = addRow(section.band, x, 0, 5, std::span(widths).subspan(1, 2),
               {"[frQWoodHarvesting.Quarter]", "[frQWoodHarvesting.CuttingArea]"}, boxCenter);
    x = addRow(section.band, x, 0, 5, std::span(widths).subspan(3, 1),
               {"[frQWoodHarvesting.AreaSquare]"}, area);
    addRow(section.band, x, 0, 5, std::span(widths).subspan(4, 1), {"[frQWoodHarvesting.Value]"},
           boxCenter);
    // A group footer follows each run of rows that are equal in all three fields; cells[3] is the
    // area column and gets the same four-decimal format as the rows.
    Group group;
    group.fields = QStringList{"Forestry", "Quarter", "CuttingArea"};
    group.footer.emplace();
    group.footer->height = 5;
    addRow(*group.footer, 0, 0, 5, widths,
           {"Итого на лесосеке", "x", "x", "[SUM(frQWoodHarvesting.AreaSquare)]",
            "[SUM(frQWoodHarvesting.Value)]"},
           boxCenter);
    group.footer->cells[3].format = "0.0000";
    section.groups.push_back(group);
    section.footer.emplace();
    section.footer->height = 5;
    addRow(*section.footer, 0, 0, 5, widths,
           {"Итого", "x", "x", "[SUM(frQWoodHarvesting.AreaSquare)]",
            "[SUM(frQWoodHarvesting.Value)]"},
           bold);
    section.footer->cells[3].format = "0.0000";
    page.data.push_back(section);

    // Two columns of 95 again make 190; because the none dataset has no rows, blankRowWhenEmpty is
    // what puts a row under this header.
    DataBand empty;
    empty.dataset = "frQNotWoodHarvesting";
    empty.blankRowWhenEmpty = true;
    empty.header.emplace();
    empty.header->height = 15;
    empty.header->add(QRectF(0, 3, 190, 5),
                      "II. Использование лесов в целях, не связанных с заготовкой древесины",
                      heading);
    addRow(*empty.header, 0, 9, 6, std::vector<double>{95, 95},
           {"Вид использования лесов", "Площадь, га "}, boxCenter);
    empty.band.height = 5;
    addRow(empty.band, 0, 0, 5, std::vector<double>{95, 95},
           {"[frQNotWoodHarvesting.UsageType]", "[frQNotWoodHarvesting.Area]"}, boxCenter);
    empty.footer.emplace();
    empty.footer->height = 5;
    addRow(*empty.footer, 0, 0, 5, std::vector<double>{95, 95},
           {"Итого", "[SUM(frQNotWoodHarvesting.Area)]"}, bold);
    empty.footer->cells[1].format = "0.0000";
    page.data.push_back(empty);

    r.pages.push_back(page);
    return r;
}

// Prepares the form into a fresh PreparedReport with prepare's default mode; a caller can add
// further pages with PrepareMode::Append.
inline report::PreparedReport prepared(Data& data) {
    report::PreparedReport p;
    report::prepare(form(), data.sources, p);
    return p;
}

}  // namespace sample
