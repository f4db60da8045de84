/*
 * Builds and fills the printed forest declaration: a title page with the declaration form, pages
 * for appendices 1 and 2 with the ForestData tables by kind, and an appendix 5 page with each
 * object's measured lines. Small helpers make styles, text lines and framed head grids; section,
 * objectSection, formTable, signerFooter and objectPoints turn them into bands, and repDec puts
 * the bands onto four landscape pages. PrepareDeclaration posts a pending header edit and collects
 * the usage-type list. It opens the report's own header and kind 1–4 queries, reopens the data
 * module's object and point queries, and binds every query to the dataset name its bands reference
 * before preparing the pages. OpenQueries closes each query it holds when preparing ends, even
 * after an exception, and PrintDeclaration runs the preparation from the preview.
 */
#include "reports/periodic/declaration/declaration_print.h"

#include <QRectF>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/dac/dm_fdac.h"
#include "core/forms/print_command.h"
#include "core/routines.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/report/dataset.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/query_dataset.h"
#include "platform/report/text_layout.h"
#include "platform/report/value_text.h"
#include "reports/periodic/common/print_tables.h"
#include "reports/periodic/declaration/declaration_sql.h"

namespace declaration_print {

namespace {

using report::Band;
using report::CellStyle;
using report::DataBand;
using report::HAlign;
using report::VAlign;
namespace frame = report::frame;

// The one font family behind every style built by text and boxed, and behind the shared table
// style.
const QString kFamily = QStringLiteral("Arial");
constexpr double kWidth = periodic::kLandscapeWidth;
constexpr double kRow = 4.5;  // a data row before it grows to its texts
constexpr double kHeadSize = 6.5;
constexpr double kDataSize = 7;
// Shared by every appendix table through periodic::printedTable: head cells are at least 3.5 high,
// data rows start at kRow, and cells are named by band and field.
const periodic::TableStyle kTable = {.family = kFamily,
                                     .headSize = kHeadSize,
                                     .dataSize = kDataSize,
                                     .row = kRow,
                                     .headRow = 3.5,
                                     .cellNames = periodic::CellNames::BandAndField};
// Printed right-aligned under each appendix number by appendixTitle.
const QString kOrder = QStringLiteral(
    "к форме лесной декларации, утвержденной приказом Минприроды России от "
    "29.04.2021 N 303");

// An unframed text style; the appendix and form code passes its own size and alignment.
CellStyle text(double size, HAlign align = HAlign::Left, bool bold = false) {
    return report::textStyle(kFamily, size, align, bold);
}

// The framed style for table cells, centred unless the caller says otherwise.
CellStyle boxed(double size, HAlign align = HAlign::Center, bool bold = false) {
    return report::boxedStyle(kFamily, size, align, bold);
}

// Used by signerFooter to measure the captions before placing them, so they all get the same
// height.
double heightOf(const CellStyle& style, const QString& line, double width) {
    return report::textHeight(style, line, width);
}

// A text across the band at `top`, as high as it needs. Returns its height.
double addLine(Band& band, double top, const QString& line, const CellStyle& style, double x = 0,
               double width = kWidth) {
    // The caller adds the returned height to its running top, which stacks lines downward without
    // overlap.
    return report::addText(band, x, top, width, line, style);
}

// Builds the field expression the report engine fills from a bound dataset; ref(x, "DecNumber")
// gives "[x.DecNumber]", and x must match a name added to the report's DataSources.
QString ref(const QString& dataset, const QString& field) {
    return QStringLiteral("[%1.%2]").arg(dataset, field);
}

// A cell of the framed table of heads.
using HeadCell = report::GridCell;
using Heads = std::vector<HeadCell>;
using Columns = std::vector<periodic::TableColumn>;

// Lays the heads over the columns at `top`; every head row is as high as its cells need.
// Returns the table's height.
double addHeads(Band& band, double top, const std::vector<double>& widths, const Heads& cells) {
    // Head cells are {row, column, row span, column span, text}, laid over `widths`; each head row
    // is at least kTable.headRow high and grows to its tallest cell.
    return report::addGrid(band, top, widths, cells, boxed(kHeadSize), kTable.headRow);
}

// Joins the parts with line breaks, so lines({"Форма", "рубки"}) gives a head of two lines.
QString lines(std::initializer_list<const char*> parts) {
    QStringList out;
    for (const char* p : parts) {
        out.append(QString::fromUtf8(p));
    }
    return out.join(QLatin1Char('\n'));
}

// --- Appendix sections -----------------------------------------------------------------------

// Texts left, codes and numbers centred, sums right; the sums are summed in the total lines,
// the other columns show "x" there.
constexpr periodic::ColumnKind Text = periodic::ColumnKind::Text;
// Sum maps to the Number kind, which is what the total and subtotal lines add up.
constexpr periodic::ColumnKind Code = periodic::ColumnKind::Code;
constexpr periodic::ColumnKind Sum = periodic::ColumnKind::Number;

// An appendix table under its heading lines and, in the sections of the usage types, the
// list of them.
DataBand section(const QStringList& headings, bool usageLine, const periodic::PrintedTable& table) {
    // The head band is built from y = 2 downward; each added line moves y by its own height.
    Band head;
    double y = 2;
    for (const QString& h : headings) {
        y += addLine(head, y, h, text(8, HAlign::Center, true));
    }
    // [UsageType] is a report variable that PrepareDeclaration sets to the joined usage-type list,
    // so this line grows with the number of types.
    if (usageLine) {
        y += 1;
        // The list of usage types takes as many lines as it needs; the heads move down.
        CellStyle usage = text(8, HAlign::Left);
        usage.stretch = true;
        y += addLine(head, y, QStringLiteral("Вид(ы) использования лесов: [UsageType]"), usage);
        y += addLine(head, y, QStringLiteral("(заготовка древесины и (или) заготовка живицы)"),
                     text(6, HAlign::Center));
    }
    // A 1-unit gap; printedTable places the table heads at this y inside the head band.
    y += 1;
    return periodic::printedTable(table, std::move(head), y, kTable);
}

// Appendix 1, kind 1 rows: 13 columns under a single head row. The widths add up to 277, the same
// right edge as the last place of the signer footer.
DataBand harvestingSection() {
    return section(
        {QStringLiteral("Объем использования лесов в целях заготовки древесины и (или) живицы")},
        true,
        {.dataset = kFrQData1,
         .name = QStringLiteral("bData1"),
         .columns = {{18, "ObjNumber", Code},
                     {28, "Forestry", Text},
                     {28, "SubForestry", Text},
                     {24, "Tract", Text},
                     {16, "Quarter", Code},
                     {18, "TaxationUnit", Code},
                     {22, "Area", Sum},
                     {22, "FormCutting", Text},
                     {28, "TypeCutting", Text},
                     {20, "Farm", Text},
                     {20, "Tree", Text},
                     {15, "UnitType", Code},
                     {18, "Volume", Sum}},
         .heads = {{0, 0, 1, 1, lines({"Номер", "лесосеки"})},
                   {0, 1, 1, 1, lines({"Наименование", "лесничества"})},
                   {0, 2, 1, 1, lines({"Наименование", "участкового", "лесничества"})},
                   {0, 3, 1, 1, lines({"Наименование", "урочища (при", "наличии)"})},
                   {0, 4, 1, 1, lines({"Номер", "лесного", "квартала"})},
                   {0, 5, 1, 1, lines({"Номер", "лесотакса-", "ционного", "выдела"})},
                   {0, 6, 1, 1, lines({"Площадь лесосеки", "(лесотаксационног", "о выдела), га"})},
                   {0, 7, 1, 1, lines({"Форма рубки"})},
                   {0, 8, 1, 1, lines({"Вид рубки"})},
                   {0, 9, 1, 1, lines({"Хозяйство"})},
                   {0, 10, 1, 1, lines({"Порода"})},
                   {0, 11, 1, 1, lines({"Единицы", "измерения"})},
                   {0, 12, 1, 1, lines({"Объем", "заготовки"})}},
         .total = periodic::TableTotal{QStringLiteral("bData1Total"),
                                       QStringLiteral("Итого по декларации"), 2}});
}

// The place of a row in the tables of kinds 2, 3 and 4: forestry, district forestry, tract,
// quarter and unit, their heads over both head rows from the column `first`.
Columns placeColumns(double forestry, double tract) {
    // Five place columns; the forestry width serves both forestry and district forestry.
    return {{forestry, "Forestry", Text},
            {forestry, "SubForestry", Text},
            {tract, "Tract", Text},
            {13, "Quarter", Code},
            {14, "TaxationUnit", Code}};
}

// Each place head has a row span of 2, so it stands beside the two-row cutting heads.
Heads placeHeads(int first) {
    return {
        {0, first, 2, 1, lines({"Наименование", "лесничества"})},
        {0, first + 1, 2, 1, lines({"Наименование", "участкового", "лесничества"})},
        {0, first + 2, 2, 1, lines({"Наименование", "урочища (при", "наличии)"})},
        {0, first + 3, 2, 1, lines({"Номер", "лесного", "квартала"})},
        {0, first + 4, 2, 1, lines({"Номер", "лесотакс", "ационног", "о выдела"})},
    };
}

// The cutting columns shared by kinds 2, 3 and 4, under "Рубка лесных насаждений".
Columns cuttingColumns(double typeCutting, double volume) {
    // Six cutting columns; callers choose the width of TypeCutting and VolumeCutting so the table
    // keeps its total width.
    return {{16, "AreaCutting", Sum}, {18, "FormCutting", Text}, {typeCutting, "TypeCutting", Text},
            {16, "Farm", Text},       {16, "Tree", Text},        {volume, "VolumeCutting", Sum}};
}

// Row 0 holds one cell spanning all six cutting columns; row 1 holds one head per column.
// cuttingHeads(9), for example, covers columns 9 to 14.
Heads cuttingHeads(int first) {
    return {
        {0, first, 1, 6, QStringLiteral("Рубка лесных насаждений")},
        {1, first, 1, 1, QStringLiteral("Площадь, га")},
        {1, first + 1, 1, 1, lines({"Форма", "рубки"})},
        {1, first + 2, 1, 1, QStringLiteral("Вид рубки")},
        {1, first + 3, 1, 1, QStringLiteral("Хозяйство")},
        {1, first + 4, 1, 1, QStringLiteral("Порода")},
        {1, first + 5, 1, 1, lines({"Объем", "заготовки,", "м.куб"})},
    };
}

// The objects of kinds 2 and 4: the rows of one object with their subtotals; no group heading
// is printed.
DataBand objectSection(const QString& dataset, const QString& name, const QStringList& headings) {
    // Fifteen columns: object 0–2, place 3–7 (placeHeads(3)), area 8, cutting 9–14
    // (cuttingHeads(9)). The widths 71 + 89 + 16 + 101 make 277. Grouping on ObjNumber adds a
    // subtotal line after each object's rows.
    return section(
        headings, false,
        {.dataset = dataset,
         .name = name,
         .columns = periodic::joined<periodic::TableColumn>(
             {{{15, "ObjNumber", Code}, {26, "Object_Name", Text}, {30, "Measure", Text}},
              placeColumns(22, 18),
              {{16, "Area", Sum}},
              cuttingColumns(22, 13)}),
         .heads = periodic::joined<HeadCell>(
             {{{0, 0, 2, 1, lines({"Номер", "объекта"})},
               {0, 1, 2, 1, QStringLiteral("Наименование объекта")},
               {0, 2, 2, 1,
                lines({"Строительство, ремонт, реконструкция или снос ранее возведенных,",
                       "рекультивация  земель"})}},
              placeHeads(3),
              {{0, 8, 2, 1, lines({"Площадь", "объекта, га"})}},
              cuttingHeads(9)}),
         .total = periodic::TableTotal{name + QStringLiteral("Total"), QStringLiteral("Итого"), 2},
         .groups = {{QStringList{QStringLiteral("ObjNumber")},
                     {name + QStringLiteral("Group"), QStringLiteral("Промежуточные итоги"), 2}}}});
}

DataBand otherSection() {
    // Kind 3 rows: place columns 0–4, then area, resource, unit and volume at 5–8, then cutting at
    // 9–14 to match cuttingHeads(9). The widths 95 + 76 + 106 make 277.
    return section(
        {QStringLiteral("Объем использования лесов в целях, не связанных с заготовкой "
                        "древесины и (или) живицы")},
        true,
        {.dataset = kFrQData3,
         .name = QStringLiteral("bData3"),
         .columns = periodic::joined<periodic::TableColumn>({placeColumns(24, 20),
                                                             {{20, "Area", Sum},
                                                              {26, "Resource", Text},
                                                              {15, "UnitType", Code},
                                                              {15, "Volume", Sum}},
                                                             cuttingColumns(24, 16)}),
         .heads = periodic::joined<HeadCell>(
             {placeHeads(0),
              {{0, 5, 2, 1, QStringLiteral("Площадь используемого лесного участка, га")},
               {0, 6, 2, 1, lines({"Виды", "заготавливаемых", "лесных ресурсов"})},
               {0, 7, 2, 1, lines({"Единицы", "измерения"})},
               {0, 8, 2, 1, lines({"Объем", "изъятия"})}},
              cuttingHeads(9)}),
         .total = periodic::TableTotal{QStringLiteral("bData3Total"), QStringLiteral("Итого"), 1}});
}

// --- The declaration form ---------------------------------------------------------------------

// One line of the form's table: the label (printed on the first line of its block only; the
// frame joins the lines of a block), the sub-label and the value.
struct FormLine {
    // Printed only when `first` is set; the lines after it show an empty label cell.
    QString label;
    QString sub;  // empty: the label spans the sub-label's column too
    QString value;
    // Marks the block's opening line: its label is bold and its cell gets a top frame.
    bool first;
    // Marks the block's closing line: its cell gets a bottom frame, which closes the block's label
    // frame.
    bool last;
};

// One band per form line over the header dataset, in three columns: label 95, sub-label 30, and
// the value across the rest of kWidth.
DataBand formLine(const FormLine& line, int index) {
    constexpr double labelWidth = 95;
    constexpr double subWidth = 30;
    Band band;
    band.name = QStringLiteral("bDecLine%1").arg(index);
    band.height = kRow + 1;
    CellStyle label = text(kDataSize, HAlign::Left, line.first);
    // Left and right frames are always drawn, top only on the first line and bottom only on the
    // last, so a block's label cells read as one framed cell.
    label.frames = frame::Left | frame::Right | (line.first ? frame::Top : frame::None) |
                   (line.last ? frame::Bottom : frame::None);
    label.valign = VAlign::Top;
    label.stretch = true;
    CellStyle sub = boxed(kDataSize, HAlign::Left);
    sub.stretch = true;
    CellStyle value = boxed(kDataSize, HAlign::Left);
    value.stretch = true;
    // With no sub-label the label cell spans 125, and no sub-label cell is added.
    const double labelSpan = line.sub.isEmpty() ? labelWidth + subWidth : labelWidth;
    band.add(QRectF(0, 0, labelSpan, band.height), line.first ? line.label : QString(), label);
    if (!line.sub.isEmpty()) {
        band.add(QRectF(labelWidth, 0, subWidth, band.height), line.sub, sub);
    }
    band.add(QRectF(labelWidth + subWidth, 0, kWidth - labelWidth - subWidth, band.height),
             line.value, value);
    DataBand d;
    d.dataset = kFrQDec;
    d.band = std::move(band);
    d.blankRowWhenEmpty = true;
    return d;
}

// Expands each block into FormLines. With 2, 2, 1, 2, 5, 3, 1 and 1 lines, this makes 17 bands
// named bDecLine0 to bDecLine16 in block order.
std::vector<DataBand> formTable() {
    const auto dec = [](const char* field) { return ref(kFrQDec, QLatin1String(field)); };
    struct Block {
        QString label;
        std::vector<std::pair<QString, QString>> lines;  // sub-label, value
    };
    const std::vector<Block> blocks = {
        {QStringLiteral("Лесная декларация"),
         {{QStringLiteral("№"), dec("DecNumber")}, {QStringLiteral("дата"), dec("DecDate")}}},
        {QStringLiteral("Декларируемый период"),
         {{QStringLiteral("с"), dec("DateBegin")}, {QStringLiteral("по"), dec("DateEnd")}}},
        {QStringLiteral("Наименование органа государственной власти, органа местного "
                        "самоуправления"),
         {{QString(), dec("ExAuthority")}}},
        {QStringLiteral("Информация о лесопользователе"),
         {{QString(), dec("Partner_Name")}, {QString(), dec("Partner_Inn")}}},
        {QStringLiteral("Информация о лице. подавшем лесную декларацию"),
         {{QStringLiteral("ФИО"), dec("Signer_Name")},
          {QStringLiteral("должность"), dec("Signer_Post")},
          {QStringLiteral("основание"), dec("Emp_DocName")},
          {QStringLiteral("№"), dec("Emp_DocNumber")},
          {QStringLiteral("дата"), dec("Emp_DocDate")}}},
        {QStringLiteral("Правоустанавливающий документ"),
         {{QStringLiteral("вид документа"), dec("Contract_Name")},
          {QStringLiteral("№"), dec("Contract_Number")},
          {QStringLiteral("дата"), dec("Contract_Date")}}},
        {QStringLiteral("Вид (ы) использования лесов"),
         {{QString(), QStringLiteral("[UsageType]")}}},
        {QStringLiteral("Основание внесения изменений в лесную декларацию"),
         {{QString(), dec("BasisForChange")}}},
    };
    std::vector<DataBand> out;
    int index = 0;
    // In the first block, "№" is first and not last, and "дата" is last and not first; a one-line
    // block is both.
    for (const Block& b : blocks) {
        for (size_t i = 0; i < b.lines.size(); ++i) {
            out.push_back(formLine(
                {b.label, b.lines[i].first, b.lines[i].second, i == 0, i + 1 == b.lines.size()},
                index++));
        }
    }
    return out;
}

// The signer's line at the foot of every sheet.
Band signerFooter() {
    // Set on every page by landscapePage, so each sheet ends with the signer's places.
    Band band;
    band.name = QStringLiteral("bSigner");
    double y = 2;
    y += addLine(band, y, QStringLiteral("Лицо, подавшее лесную декларацию:"),
                 text(8, HAlign::Left, true));
    struct Place {
        double x;
        double width;
        QString value;
        QString caption;
    };
    const std::vector<Place> places = {
        {0, 95, ref(kFrQDec, QStringLiteral("Signer_Post")),
         QStringLiteral("(Руководитель юридического лица, индивидуальный предприниматель, "
                        "гражданин, иное уполномоченное лицо)")},
        {105, 85, ref(kFrQDec, QStringLiteral("Signer_Name")),
         QStringLiteral("фамилия, имя, отчество (последнее при наличии)")},
        {200, 35, QString(), QStringLiteral("(подпись)")},
        {245, 32, ref(kFrQDec, QStringLiteral("Signer_Date")), QStringLiteral("(дата)")},
    };
    CellStyle value = text(kDataSize, HAlign::Center);
    value.frames = frame::Bottom;
    // A long post or name takes more lines; its caption moves down under it.
    value.stretch = true;
    const CellStyle caption = text(5.5, HAlign::Center);
    // All captions get the tallest caption's height, so they line up under their values.
    double captionHeight = 0;
    for (const Place& p : places) {
        captionHeight = std::max(captionHeight, heightOf(caption, p.caption, p.width));
    }
    for (const Place& p : places) {
        // The value cell is kRow + 1 high with a bottom frame as its writing line; the signature
        // place has no value, only the line.
        band.add(QRectF(p.x, y, p.width, kRow + 1), p.value, value);
        band.add(QRectF(p.x, y + kRow + 1, p.width, captionHeight), p.caption, caption);
    }
    // The band ends under the captions: heading lines, then the value row, then captionHeight.
    band.height = y + kRow + 1 + captionHeight;
    return band;
}

// A 110-wide block at the right edge: the appendix number, then kOrder under it, then a 2-unit
// gap.
Band appendixTitle(const QString& name, const QString& appendix) {
    Band band;
    band.name = name;
    double y = addLine(band, 0, appendix, text(8, HAlign::Right), kWidth - 110, 110);
    y += addLine(band, y, kOrder, text(8, HAlign::Right), kWidth - 110, 110);
    band.height = y + 2;
    return band;
}

// The pages are landscape, and each one gets the signer footer.
report::Page landscapePage(const QString& name) {
    report::Page page = periodic::formPage(name, true);
    page.pageFooter = signerFooter();
    return page;
}

// --- Appendix 5 -------------------------------------------------------------------------------

DataBand objectPoints() {
    // Per object: its number and areas.
    Band object;
    // The master band, printed once per row of kFrQObj: its number, total area and usage area
    // under framed heads.
    object.name = QStringLiteral("bObject");
    double y = 0;
    y += addLine(object, y, QStringLiteral("Лесосека (объект)"), text(8, HAlign::Left, true));
    y += 1;
    const std::vector<double> objectWidths = {40, 50, 70};
    y += addHeads(object, y, objectWidths,
                  {{0, 0, 1, 1, QStringLiteral("Номер")},
                   {0, 1, 1, 1, QStringLiteral("Площадь (общая), га")},
                   {0, 2, 1, 1,
                    lines({"Площадь эксплуатационная, га", "(указывается только для лесосек)"})}});
    double x = 0;
    // The three fields sit in the three object columns, in the same order as their widths.
    const char* objectFields[] = {"ObjNumber", "OverallArea", "UsageArea"};
    CellStyle objectStyle = boxed(kDataSize);
    objectStyle.stretch = true;
    for (size_t i = 0; i < objectWidths.size(); ++i) {
        object.add(QRectF(x, y, objectWidths[i], kRow),
                   ref(kFrQObj, QLatin1String(objectFields[i])), objectStyle);
        x += objectWidths[i];
    }
    y += kRow + 2;
    y += addLine(object, y,
                 QStringLiteral("Сведения о расположении лесосек, объектов, приведенных в "
                                "схеме(ах) размещения в приложении 4 к форме лесной декларации"),
                 text(8, HAlign::Left));
    object.height = y + 1;

    // Its explication: the measured lines, grouped by their binding.
    Band head;
    head.name = QStringLiteral("bPointsHead");
    double hy = 1;
    hy += addLine(head, hy, QStringLiteral("Экспликация лесосеки (объекта)"),
                  text(8, HAlign::Center, true));
    hy += 1;
    // Seven columns; the coordinate head spans the last two columns on row 0, and
    // "Долгота"/"Широта" sit under it on row 1.
    const std::vector<double> widths = {30, 35, 35, 50, 35, 46, 46};
    hy += addHeads(head, hy, widths,
                   {{0, 0, 2, 1, QStringLiteral("Номер лесосеки (объекта)")},
                    {0, 1, 2, 1, QStringLiteral("Номер начальной точки (столба) линии")},
                    {0, 2, 2, 1, QStringLiteral("Номер следующей точки (столба) линии")},
                    {0, 3, 2, 1, QStringLiteral("Направление линий, румбы (азимуты),º")},
                    {0, 4, 2, 1, QStringLiteral("Длина линий, м")},
                    {0, 5, 1, 2,
                     QStringLiteral("Координата начальной точки (столба) линии (WGS-84) (для "
                                    "лесных участков, расположенных на землях обороны и "
                                    "безопасности, система координат ГСК-2011")},
                    {1, 5, 1, 1, QStringLiteral("Долгота (X)")},
                    {1, 6, 1, 1, QStringLiteral("Широта  (Y)")}});
    head.height = hy;

    Band point;
    point.name = QStringLiteral("bPoint");
    point.height = kRow;
    // Column 3 has no field: it is named cDirection and filled in beforePrint. Column 4, Length,
    // prints with two decimals.
    const char* fields[] = {"ObjNumber", "Npnt1", "Npnt2", nullptr, "Length", "X", "Y"};
    x = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        CellStyle s = boxed(kDataSize);
        s.stretch = true;
        QString cellText;
        if (fields[i] != nullptr) {
            cellText = ref(kFrQPoints, QLatin1String(fields[i]));
        }
        if (i == 4) {
            s.format = QStringLiteral("0.00");
        }
        report::TextCell& cell = point.add(QRectF(x, 0, widths[i], kRow), cellText, s);
        if (fields[i] == nullptr) {
            cell.name = QStringLiteral("cDirection");
        }
        x += widths[i];
    }
    // Turns the row's Angle into rumb text using the RumbFormat variable, with 0 when that
    // variable is not an integer; a null angle leaves the cell empty.
    point.beforePrint = [](report::BandContext& context) {
        const QVariant angle = context.value(QStringLiteral("Angle"));
        bool ok = false;
        const int rf = context.variable(QStringLiteral("RumbFormat")).toInt(&ok);
        context.setText(QStringLiteral("cDirection"),
                        angle.isNull() ? QString() : AngleToRumb(angle.toDouble(), ok ? rf : 0));
    };

    Band binding;
    binding.name = QStringLiteral("bBinding");
    CellStyle bindingStyle = boxed(kDataSize, HAlign::Left, true);
    bindingStyle.stretch = true;
    binding.add(QRectF(0, 0, kWidth, kRow), ref(kFrQPoints, QStringLiteral("Binding")),
                bindingStyle);
    binding.height = kRow;

    DataBand points;
    points.dataset = kFrQPoints;
    // Only the points whose ObjID matches the current object row are printed under it.
    points.filter = {{QStringLiteral("ObjID"), ref(kFrQObj, QStringLiteral("ObjID"))}};
    points.header = std::move(head);
    // The explication heads are repeated after a page break, and each change of Binding starts its
    // own header row.
    points.repeatHeader = true;
    report::Group group;
    group.fields = QStringList{QStringLiteral("Binding")};
    group.header = std::move(binding);
    points.groups.push_back(std::move(group));
    points.band = std::move(point);
    points.blankRowWhenEmpty = true;

    DataBand objects;
    objects.dataset = kFrQObj;
    objects.band = std::move(object);
    objects.details.push_back(std::move(points));
    // Each object starts a new page, so each object's points follow its own header.
    objects.newPagePerRow = true;
    return objects;
}

// --- Preparing --------------------------------------------------------------------------------

// The report's own queries, closed when the print ends whatever happened.
class OpenQueries {
  public:
    // Holds pointers it does not own; the destructor closes them in the order they were added.
    void add(db::Query* q) { queries_.push_back(q); }
    ~OpenQueries() {
        for (db::Query* q : queries_) {
            // close is guarded so that a failure never escapes the destructor while an exception
            // from preparing is unwinding.
            try {
                q->close();
            } catch (...) {
                // A query that cannot close has nothing left to keep.
            }
        }
    }

  private:
    std::vector<db::Query*> queries_;
};

}  // namespace

// The direction column's formatter; it passes the angle and rumb format straight to AzimuthToRumb.
QString AngleToRumb(double angle, int rf) {
    return AzimuthToRumb(angle, rf);
}

// Returns an empty string for a closed query. Otherwise it walks the query from its first row and
// leaves the cursor at eof. Each type is followed by "; ", so types A and B give "A; B; ".
QString UsageTypeList(db::Query& q) {
    QString out;
    if (!q.isOpen()) {
        return out;
    }
    q.first();
    while (!q.eof()) {
        out += q.fieldByName(QStringLiteral("UsageType")).asString() + QStringLiteral("; ");
        q.next();
    }
    return out;
}

// Both variables are declared here with defaults; PrepareDeclaration replaces them with the live
// usage-type list and rumb format before preparing.
report::Report repDec() {
    report::Report r;
    r.name = QStringLiteral("repDec");
    r.variables.insert(QStringLiteral("UsageType"), QString());
    r.variables.insert(QStringLiteral("RumbFormat"), 0);

    report::Page title = landscapePage(QStringLiteral("pgDecTitle"));
    Band heading;
    heading.name = QStringLiteral("bDecTitle");
    heading.height = 4 + addLine(heading, 0, QStringLiteral("ФОРМА ЛЕСНОЙ ДЕКЛАРАЦИИ"),
                                 text(11, HAlign::Center, true));
    title.title = std::move(heading);
    title.data = formTable();
    r.pages.push_back(std::move(title));

    report::Page data1 = landscapePage(QStringLiteral("pgDecData1"));
    data1.title = appendixTitle(QStringLiteral("bData1Title"), QStringLiteral("Приложение 1"));
    data1.data.push_back(harvestingSection());
    data1.data.push_back(
        objectSection(kFrQData2, QStringLiteral("bData2"),
                      {QStringLiteral("Создание (снос) объектов лесной инфраструктуры:")}));
    r.pages.push_back(std::move(data1));

    report::Page data2 = landscapePage(QStringLiteral("pgDecData2"));
    data2.title = appendixTitle(QStringLiteral("bData2Title"), QStringLiteral("Приложение 2"));
    data2.data.push_back(otherSection());
    data2.data.push_back(objectSection(
        kFrQData4, QStringLiteral("bData4"),
        {QStringLiteral("Создание (снос) объектов лесной инфраструктуры, объектов "
                        "лесоперерабатывающей инфраструктуры и объектов, не связанных с "
                        "созданием лесной"),
         QStringLiteral("инфраструктуры:")}));
    r.pages.push_back(std::move(data2));

    report::Page points = landscapePage(QStringLiteral("pgDecPoints"));
    points.title = appendixTitle(QStringLiteral("bPointsTitle"), QStringLiteral("Приложение 5"));
    points.data.push_back(objectPoints());
    r.pages.push_back(std::move(points));
    return r;
}

void PrepareDeclaration(const DeclarationPrintSources& s, report::PreparedReport& pages,
                        const report::Progress& progress) {
    // The header and usage-type queries and the data module are required; without any of them
    // nothing is printed.
    if (s.dm == nullptr || s.qDec == nullptr || s.qUsageTypes == nullptr) {
        throw base::Error(QStringLiteral("Не заданы наборы данных отчета"));
    }
    TdmFDac& dm = *s.dm;
    // Posts an unsaved header edit first, because the report reads the header through its own
    // query qRepDec.
    if (s.qDec->isOpen() && s.qDec->isEditing()) {
        s.qDec->post();
    }
    const QString usageTypes = UsageTypeList(*s.qUsageTypes);

    // The queries outlive the guard that closes them.
    std::unique_ptr<db::Query> qRepDec;
    std::vector<std::unique_ptr<db::Query>> kinds;
    OpenQueries open;
    // Only the first header row by ID is read.
    qRepDec = dm.OpenSQL(declaration_sql::DecSelect() + QStringLiteral(" Order By h.ID Limit 1"));
    qRepDec->setObjectName(QStringLiteral("qRepDec"));
    open.add(qRepDec.get());
    // kinds[0] to kinds[3] hold kinds 1 to 4; each is opened with its kind as the parameter.
    for (int kind = 1; kind <= 4; ++kind) {
        std::unique_ptr<db::Query> q = dm.OpenSQL(declaration_sql::PrintDataSelect(), {}, {kind});
        if (q->isEmpty()) {
            // One row of empty cells: the section prints its heads, a blank line and totals.
            dm.OpenSQL(*q, declaration_sql::PrintDataBlankSelect(), {}, {kind});
        }
        q->setObjectName(QStringLiteral("qData%1").arg(kind));
        open.add(q.get());
        kinds.push_back(std::move(q));
    }
    // The data module's shared object and point queries are reopened to read current rows. They
    // are added to `open`, so they are closed again after the print.
    dm.qObj->close();
    dm.qObj->open();
    open.add(dm.qObj);
    dm.qObjPoints->close();
    dm.qObjPoints->open();
    open.add(dm.qObjPoints);

    report::Report r = repDec();
    r.variables.insert(QStringLiteral("UsageType"), usageTypes);
    r.variables.insert(QStringLiteral("RumbFormat"), dm.Settings.RumbFormat);

    // The wrappers refer to the queries, which must stay open until prepare returns. The names
    // given to data.add are the ones the bands use in ref and in their dataset fields.
    report::QueryDataset dec(*qRepDec);
    report::QueryDataset data1(*kinds[0]);
    report::QueryDataset data2(*kinds[1]);
    report::QueryDataset data3(*kinds[2]);
    report::QueryDataset data4(*kinds[3]);
    report::QueryDataset objects(*dm.qObj);
    report::QueryDataset points(*dm.qObjPoints);
    report::DataSources data;
    data.add(kFrQDec, dec);
    data.add(kFrQData1, data1);
    data.add(kFrQData2, data2);
    data.add(kFrQData3, data3);
    data.add(kFrQData4, data4);
    data.add(kFrQObj, objects);
    data.add(kFrQPoints, points);
    // Clear mode prepares into `pages` from scratch.
    report::prepare(r, data, pages, report::PrepareMode::Clear, progress);
    pages.name = QStringLiteral("Лесная декларация");
}

}  // namespace declaration_print

// `pages` is local and captured by reference, so the callback fills the same object the preview
// shows.
void PrintDeclaration(QWidget* owner, const DeclarationPrintSources& sources) {
    report::PreparedReport pages;
    forms::PreviewPrepared(owner, pages, [&](const report::Progress& progress) {
        declaration_print::PrepareDeclaration(sources, pages, progress);
    });
}
