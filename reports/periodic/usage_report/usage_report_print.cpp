#include "reports/periodic/usage_report/usage_report_print.h"

#include <QRectF>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/dac/dm_fdac.h"
#include "core/forms/print_command.h"
#include "core/forms/print_forms.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/report/dataset.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/query_dataset.h"
#include "platform/report/text_layout.h"
#include "reports/periodic/common/dictionary_sql.h"
#include "reports/periodic/usage_report/usage_report_print_detail.h"

namespace usage_print {

namespace {

using report::Band;
using report::CellStyle;
using report::DataBand;
using report::FontSpec;
using report::HAlign;
using report::VAlign;

// --- The header query ------------------------------------------------------------------------

// --- Styles ----------------------------------------------------------------------------------

const QString kFamily = QStringLiteral("Arial");
constexpr double kWidth = 190;     // between the margins of the A4 portrait sheet
constexpr double kRow = 4;         // a data row before it grows to its texts
constexpr double kHeadSize = 5;    // column heads
constexpr double kDataSize = 5.5;  // rows and totals
const QString kAreaFormat = QStringLiteral("0.0000");

CellStyle text(double size, HAlign align = HAlign::Left, bool bold = false) {
    return report::textStyle(kFamily, size, align, bold);
}

CellStyle boxed(double size, HAlign align = HAlign::Center, bool bold = false) {
    return report::boxedStyle(kFamily, size, align, bold);
}

// --- Framed tables ---------------------------------------------------------------------------

using report::addGrid;
using report::GridCell;

// A text across the band at `top`, as high as it needs. Returns its height.
double addLine(Band& band, double top, const QString& line, const CellStyle& style) {
    return report::addText(band, 0, top, kWidth, line, style);
}

// --- Row sections ----------------------------------------------------------------------------

// How a column of a row section prints: place and other texts, numbers of quarters, units
// and cutting areas (centred), areas in "0.0000" and volumes as stored; areas and volumes are
// summed in the total lines, the other columns show "x" there.
enum class Kind { Text, Code, Area, Volume };

struct Column {
    double width;
    const char* field;
    Kind kind;
};

bool summed(Kind kind) {
    return kind == Kind::Area || kind == Kind::Volume;
}

CellStyle columnStyle(Kind kind) {
    CellStyle s = boxed(kDataSize, HAlign::Left);
    s.stretch = true;
    switch (kind) {
        case Kind::Text:
            break;
        case Kind::Code:
            s.align = HAlign::Center;
            break;
        case Kind::Area:
            s.align = HAlign::Right;
            s.format = kAreaFormat;
            break;
        case Kind::Volume:
            s.align = HAlign::Right;
            break;
    }
    return s;
}

std::vector<double> widthsOf(const std::vector<Column>& columns) {
    std::vector<double> out;
    for (const Column& c : columns) {
        out.push_back(c.width);
    }
    return out;
}

QString ref(const QString& dataset, const char* field) {
    return QStringLiteral("[%1.%2]").arg(dataset, QLatin1String(field));
}

// The band of one row: every field of the section in its framed cell; the row grows to its
// longest text.
Band rowBand(const QString& name, const QString& dataset, const std::vector<Column>& columns) {
    Band band;
    band.name = name;
    band.height = kRow;
    double x = 0;
    for (const Column& c : columns) {
        report::TextCell& cell =
            band.add(QRectF(x, 0, c.width, kRow), ref(dataset, c.field), columnStyle(c.kind));
        cell.name = QLatin1String(c.field);
        x += c.width;
    }
    return band;
}

// A total line: the label over the first labelColumns columns (none: no label), the sums of
// the areas and volumes, "x" in the other columns.
Band totalBand(const QString& name, const QString& dataset, const std::vector<Column>& columns,
               const QString& label, size_t labelColumns) {
    Band band;
    band.name = name;
    band.height = kRow;
    double x = 0;
    size_t i = 0;
    if (labelColumns > 0) {
        double width = 0;
        for (; i < labelColumns; ++i) {
            width += columns[i].width;
        }
        CellStyle s = boxed(kDataSize, HAlign::Left, true);
        s.stretch = true;
        band.add(QRectF(0, 0, width, kRow), label, s);
        x = width;
    }
    for (; i < columns.size(); ++i) {
        const Column& c = columns[i];
        if (summed(c.kind)) {
            band.add(QRectF(x, 0, c.width, kRow),
                     QStringLiteral("[SUM(%1.%2)]").arg(dataset, QLatin1String(c.field)),
                     columnStyle(c.kind));
        } else {
            band.add(QRectF(x, 0, c.width, kRow), QStringLiteral("x"), columnStyle(Kind::Code));
        }
        x += c.width;
    }
    return band;
}

// The head of a section: its title, the framed column heads and the row of their numbers.
Band sectionHead(const QString& name, const QString& title, const std::vector<Column>& columns,
                 const std::vector<GridCell>& heads) {
    Band band;
    band.name = name;
    double y = 3;
    y += addLine(band, y, title, text(8, HAlign::Left, true));
    y += 0.5;
    const std::vector<double> widths = widthsOf(columns);
    y += addGrid(band, y, widths, heads, boxed(kHeadSize), 3);
    y += report::addColumnNumbers(band, y, widths, boxed(kHeadSize), 3);
    band.height = y;
    return band;
}

// A data band over a section's dataset: the head (again on every further sheet), the rows,
// the total line; without rows, the head, one blank line and the total line.
using report::tableSection;

const QString kForestryHead = QStringLiteral("Наименование лесничества (лесопарка)");
const QString kSubForestryHead = QStringLiteral("Наименование участкового лесничества");
const QString kTractHead = QStringLiteral("Наименование урочища (при наличии)");
const QString kQuarterHead = QStringLiteral("Номер лесного квартала");
const QString kUnitHead = QStringLiteral("Номер лесотаксационного выдела");
const QString kCuttingAreaHead = QStringLiteral("Номер лесосеки");
const QString kFarmHead = QStringLiteral("Хозяйство");
const QString kHarvestHead = QStringLiteral("Заготовка древесины");
const QString kFormCuttingHead = QStringLiteral("форма рубки");
const QString kTypeCuttingHead = QStringLiteral("вид рубки");
const QString kCompositionHead = QStringLiteral("состав древесины");
const QString kSpeciesHead = QStringLiteral("видовой (породный) ");
const QString kAssortmentHead = QStringLiteral("Сортиментный");
const QString kTotal = QStringLiteral("Итого");

// I. Wood harvesting.
const std::vector<Column>& woodColumns() {
    static const std::vector<Column> columns = {
        {13.5, "Forestry", Kind::Text},     {13.5, "SubForestry", Kind::Text},
        {13.5, "Tract", Kind::Text},        {9, "Quarter", Kind::Code},
        {17.2, "TaxationUnit", Kind::Code}, {9, "CuttingArea", Kind::Code},
        {17.8, "AreaSquare", Kind::Area},   {11, "AreaCutting", Kind::Area},
        {10.5, "Farm", Kind::Text},         {12.6, "FormCutting", Kind::Text},
        {14, "TypeCutting", Kind::Text},    {11, "Tree", Kind::Text},
        {13.5, "Sortiment", Kind::Text},    {11, "Value", Kind::Volume},
        {12.9, "Note", Kind::Text},
    };
    return columns;
}

DataBand woodSection() {
    const std::vector<Column>& columns = woodColumns();
    const std::vector<GridCell> heads = {
        {0, 0, 3, 1, kForestryHead},
        {0, 1, 3, 1, kSubForestryHead},
        {0, 2, 3, 1, kTractHead},
        {0, 3, 3, 1, kQuarterHead},
        {0, 4, 3, 1, kUnitHead},
        {0, 5, 3, 1, kCuttingAreaHead},
        {0, 6, 1, 2, QStringLiteral("Площадь, га")},
        {1, 6, 2, 1, QStringLiteral("Лесосеки (лесотаксационного выдела)")},
        {1, 7, 2, 1, QStringLiteral("рубки")},
        {0, 8, 3, 1, kFarmHead},
        {0, 9, 1, 5, kHarvestHead},
        {1, 9, 2, 1, kFormCuttingHead},
        {1, 10, 2, 1, kTypeCuttingHead},
        {1, 11, 1, 2, kCompositionHead},
        {2, 11, 1, 1, kSpeciesHead},
        {2, 12, 1, 1, kAssortmentHead},
        {1, 13, 2, 1, QStringLiteral("Объем древесины, куб. м, всего ")},
        {0, 14, 3, 1, QStringLiteral("Примечание")},
    };
    DataBand d =
        tableSection(kFrQWH,
                     sectionHead(QStringLiteral("bWoodHarvestingHead"),
                                 QStringLiteral("I. Использование лесов для заготовки древесины"),
                                 columns, heads),
                     rowBand(QStringLiteral("bWoodHarvesting"), kFrQWH, columns),
                     totalBand(QStringLiteral("bWoodHarvestingTotal"), kFrQWH, columns, kTotal, 2));
    // One cutting area: its place and number joined.
    report::Group area;
    area.fields = QStringList{QStringLiteral("Forestry_ID"),  QStringLiteral("SubForestry_ID"),
                              QStringLiteral("Tract_ID"),     QStringLiteral("Quarter"),
                              QStringLiteral("TaxationUnit"), QStringLiteral("CuttingArea")};
    area.footer = totalBand(QStringLiteral("bWoodHarvestingArea"), kFrQWH, columns,
                            QStringLiteral("Итого на лесосеке"), 2);
    d.groups.push_back(std::move(area));
    return d;
}

// II. Uses without wood harvesting.
const std::vector<Column>& otherColumns() {
    static const std::vector<Column> columns = {
        {27, "UsageType", Kind::Text},   {18, "Forestry", Kind::Text},
        {18, "SubForestry", Kind::Text}, {18, "Tract", Kind::Text},
        {11, "Quarter", Kind::Code},     {17.2, "TaxationUnit", Kind::Code},
        {14, "Area", Kind::Area},        {28, "Resource", Kind::Text},
        {16, "UnitType", Kind::Code},    {22.8, "Volume", Kind::Volume},
    };
    return columns;
}

DataBand otherSection() {
    const std::vector<Column>& columns = otherColumns();
    const std::vector<GridCell> heads = {
        {0, 0, 1, 1, QStringLiteral("Вид использования лесов")},
        {0, 1, 1, 1, kForestryHead},
        {0, 2, 1, 1, kSubForestryHead},
        {0, 3, 1, 1, kTractHead},
        {0, 4, 1, 1, kQuarterHead},
        {0, 5, 1, 1, kUnitHead},
        {0, 6, 1, 1, QStringLiteral("Площадь, га ")},
        {0, 7, 1, 1, QStringLiteral("Вид заготавливаемых лесных ресурсов")},
        {0, 8, 1, 1, QStringLiteral("Единица измерения ")},
        {0, 9, 1, 1, QStringLiteral("Объем использования лесов ")},
    };
    return tableSection(
        kFrQNotWH,
        sectionHead(
            QStringLiteral("bNotWoodHarvestingHead"),
            QStringLiteral("II. Использование лесов в целях, не связанных с заготовкой древесины"),
            columns, heads),
        rowBand(QStringLiteral("bNotWoodHarvesting"), kFrQNotWH, columns),
        totalBand(QStringLiteral("bNotWoodHarvestingTotal"), kFrQNotWH, columns, kTotal, 1));
}

// III. Measures connected with the use of forests.
const std::vector<Column>& measureColumns() {
    static const std::vector<Column> columns = {
        {15, "Measure", Kind::Text},        {12.5, "Object", Kind::Text},
        {13.5, "Forestry", Kind::Text},     {13.5, "SubForestry", Kind::Text},
        {13.5, "Tract", Kind::Text},        {9, "Quarter", Kind::Code},
        {17.2, "TaxationUnit", Kind::Code}, {9, "CuttingArea", Kind::Code},
        {10.5, "Area", Kind::Area},         {10, "Farm", Kind::Text},
        {12, "FormCutting", Kind::Text},    {11, "TypeCutting", Kind::Text},
        {10.8, "Tree", Kind::Text},         {13.5, "Sortiment", Kind::Text},
        {9.5, "Value", Kind::Volume},       {9.5, "CommercialValue", Kind::Volume},
    };
    return columns;
}

DataBand measureSection() {
    const std::vector<Column>& columns = measureColumns();
    const std::vector<GridCell> heads = {
        {0, 0, 3, 1, QStringLiteral("Наименование мероприятий")},
        {0, 1, 3, 1, QStringLiteral("Вид объекта")},
        {0, 2, 3, 1, kForestryHead},
        {0, 3, 3, 1, kSubForestryHead},
        {0, 4, 3, 1, kTractHead},
        {0, 5, 3, 1, kQuarterHead},
        {0, 6, 3, 1, kUnitHead},
        {0, 7, 3, 1, kCuttingAreaHead},
        {0, 8, 3, 1, QStringLiteral("Площадь лесосеки, га")},
        {0, 9, 3, 1, kFarmHead},
        {0, 10, 1, 4, kHarvestHead},
        {1, 10, 2, 1, kFormCuttingHead},
        {1, 11, 2, 1, kTypeCuttingHead},
        {1, 12, 1, 2, kCompositionHead},
        {2, 12, 1, 1, kSpeciesHead},
        {2, 13, 1, 1, kAssortmentHead},
        {0, 14, 2, 2, QStringLiteral("объем древесины, куб. м")},
        {2, 14, 1, 1, QStringLiteral("всего")},
        {2, 15, 1, 1, QStringLiteral("в том числе деловой")},
    };
    DataBand d = tableSection(
        kFrQMeas,
        sectionHead(QStringLiteral("bMeasuresHead"),
                    QStringLiteral("III. Мероприятия, связанные с использованием лесов"), columns,
                    heads),
        rowBand(QStringLiteral("bMeasures"), kFrQMeas, columns),
        totalBand(QStringLiteral("bMeasuresTotal"), kFrQMeas, columns, kTotal, 1));
    report::Group measure;
    measure.fields = QStringList{QStringLiteral("Measure_ID")};
    measure.footer = totalBand(QStringLiteral("bMeasuresGroup"), kFrQMeas, columns, QString(), 0);
    d.groups.push_back(std::move(measure));
    return d;
}

// --- The form's own blocks -------------------------------------------------------------------

// The frame table of the form: who submits it, to whom, by when and how often, the form's
// name and the order that approved it.
Band titleBand() {
    Band band;
    band.name = QStringLiteral("bTitle");
    double y = addLine(band, 0, QStringLiteral("Форма представления отчета об использовании лесов"),
                       text(9, HAlign::Center, true));
    y += 2;
    const CellStyle cell = boxed(7, HAlign::Left);
    CellStyle centred = boxed(7, HAlign::Center);
    CellStyle formName = boxed(10, HAlign::Center, true);
    // "Ежемесячно" over its small caption, the two in one frame.
    CellStyle period = boxed(7, HAlign::Center, true);
    period.frames = report::frame::Left | report::frame::Top | report::frame::Right;
    period.valign = VAlign::Bottom;
    CellStyle caption = boxed(5.5, HAlign::Center);
    caption.frames = report::frame::Left | report::frame::Bottom | report::frame::Right;
    caption.valign = VAlign::Top;
    const std::vector<GridCell> cells = {
        {0, 0, 1, 1,
         QStringLiteral("Представляют: граждане, в том числе индивидуальные предприниматели, "
                        "юридические лица, осуществляющие использование лесов"),
         cell},
        {0, 1, 1, 1,
         QStringLiteral(
             "Срок представления: не позднее 10-го числа месяца, следующего за отчетным периодом"),
         cell},
        {0, 2, 1, 1, QStringLiteral("ФОРМА N 1-ИЛ"), formName},
        {1, 0, 4, 1,
         QStringLiteral("Кому представляется: органам государственной власти, органам местного "
                        "самоуправления в пределах их полномочий, определенных в соответствии со "
                        "статьями 81 - 84 Лесного кодекса Российской Федерации"),
         cell},
        {1, 1, 1, 1, QStringLiteral("Ежемесячно"), period},
        {2, 1, 1, 1,
         QStringLiteral("(при использовании лесов с осуществлением рубок лесных насаждений)"),
         caption},
        {3, 1, 1, 1, QStringLiteral("Ежемесячно"), period},
        {4, 1, 1, 1,
         QStringLiteral("(при использовании лесов без осуществления рубок лесных насаждений, а "
                        "также гражданами, осуществляющими заготовку древесины для собственных "
                        "нужд)"),
         caption},
        {1, 2, 2, 1, QStringLiteral("Утверждена приказом Минприроды России от 21.08.2017 N 451"),
         centred},
        {3, 2, 2, 1, QStringLiteral("(возможно представление в электронном виде)"), centred},
    };
    y += addGrid(band, y, {85, 60, 45}, cells, cell, 4);
    band.height = y;
    return band;
}

// The report's title and the authority it goes to, as long as its name needs.
DataBand authorityBlock() {
    Band title;
    title.name = QStringLiteral("bReportTitle");
    title.height = 4 + addLine(title, 4, QStringLiteral("ОТЧЕТ ОБ ИСПОЛЬЗОВАНИИ ЛЕСОВ"),
                               text(10, HAlign::Center, true));
    Band authority;
    authority.name = QStringLiteral("bExAuthority");
    CellStyle style = text(9, HAlign::Center, true);
    style.font.underline = true;
    style.stretch = true;
    report::detail::TextMeasure measure;
    const double line = measure.cellHeight(style.font, QStringLiteral("Ж"), kWidth, false);
    authority.add(QRectF(0, 1, kWidth, line), ref(kFrQFur, "ExAuthority"), style);
    authority.height = 1 + line;

    DataBand d;
    d.dataset = kFrQFur;
    d.header = std::move(title);
    d.band = std::move(authority);
    d.blankRowWhenEmpty = true;
    return d;
}

const print_forms::PartyStyle kParty = {kFamily, kWidth, kHeadSize, kDataSize, kRow};

// The person who sends the report, under the caption of the authority's name.
DataBand senderBlock() {
    Band head;
    double y = addLine(head, 0,
                       QStringLiteral("(наименование органа государственной власти, органа "
                                      "местного самоуправления)"),
                       text(6, HAlign::Center));
    y += 2;
    return print_forms::senderBlock(
        kFrQFur, std::move(head), y,
        {QStringLiteral("Информация о лице, представившем отчет об использовании лесов"),
         QStringLiteral("Документ, удостоверяющий личность "),
         QStringLiteral("Номер контактного телефона")},
        kParty);
}

// The basis document and, under it, the period of the report.
DataBand contractBlock() {
    DataBand d = print_forms::contractBlock(
        kFrQFur, Band(), 3,
        QStringLiteral("Информация о договоре аренды лесного участка или ином документе, на "
                       "основании которого представляется отчет об использовании лесов"),
        QStringLiteral("Дата"), kParty);

    Band period;
    period.name = QStringLiteral("bPeriod");
    double py = 3;
    py += addLine(period, py, print_forms::periodLine(kFrQFur), text(9, HAlign::Center, true));
    period.height = py;
    d.footer = std::move(period);
    return d;
}

// --- Preparing -------------------------------------------------------------------------------

using ControlsSuspended = print_forms::QueriesSuspended;

std::vector<db::Query*> queriesOf(const UsageReportPrintSources& s) {
    return {s.qHdr, s.qAtt, s.qWH, s.qNotWH, s.qMeas};
}

}  // namespace

report::Report repFur() {
    report::Report r;
    r.name = QStringLiteral("repFur");
    report::Page page;
    page.name = QStringLiteral("Page1");
    page.paper = QSizeF(210, 297);
    page.margins = QMarginsF(10, 10, 10, 10);
    page.title = titleBand();
    page.data.push_back(authorityBlock());
    page.data.push_back(senderBlock());
    page.data.push_back(contractBlock());
    page.data.push_back(woodSection());
    page.data.push_back(otherSection());
    page.data.push_back(measureSection());
    r.pages.push_back(std::move(page));
    return r;
}

QString RepHdrSql() {
    QStringList columns = {
        QStringLiteral("h.ID"),
        QStringLiteral("h.FurNumber"),
    };
    columns << print_forms::periodColumnsSql()
            << QStringList{
                   QStringLiteral("h.Subject_ID"),
                   periodic::dictionaryText("d_Subjects", "h.Subject_ID", "Subject"),
                   QStringLiteral("h.ExAuthority_ID"),
                   periodic::dictionaryText("d_ExAuthorities", "h.ExAuthority_ID", "ExAuthority"),
                   QStringLiteral("h.Forestry_ID"),
                   periodic::dictionaryText("d_Forestries", "h.Forestry_ID", "Forestry"),
               };
    columns << print_forms::senderContractColumnsSql(print_forms::UnknownPartnerType::Person);
    return QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) +
           print_forms::headerFromSql(QStringLiteral("FUR_Header"));
}

void PrepareUsageReport(const UsageReportPrintSources& s, report::PreparedReport& pages,
                        const report::Progress& progress) {
    if (s.dm == nullptr || s.qHdr == nullptr || s.qWH == nullptr || s.qNotWH == nullptr ||
        s.qMeas == nullptr) {
        throw base::Error(QStringLiteral("Не заданы наборы данных отчета"));
    }
    // Everything typed goes in before anything is read; then every query reads anew.
    for (db::Query* q : {s.qHdr, s.qAtt, s.qWH, s.qNotWH, s.qMeas}) {
        if (q != nullptr && q->isOpen()) {
            q->checkBrowseMode();
        }
    }
    for (db::Query* q : {s.qHdr, s.qWH, s.qNotWH, s.qMeas, s.qAtt}) {
        if (q != nullptr && q->isOpen()) {
            q->refresh();
        }
    }
    ControlsSuspended suspended(queriesOf(s));

    std::unique_ptr<db::Query> qRepHdr = s.dm->OpenSQL(RepHdrSql());
    qRepHdr->setObjectName(QStringLiteral("qRepHdr"));
    // The report reads the rows by number: no cursor moves, no statement is swapped; an empty
    // section prints its blank line from the template.
    report::QueryDataset fur(*qRepHdr);
    report::QueryDataset wood(*s.qWH);
    report::QueryDataset other(*s.qNotWH);
    report::QueryDataset measures(*s.qMeas);
    report::DataSources data;
    data.add(kFrQFur, fur);
    data.add(kFrQWH, wood);
    data.add(kFrQNotWH, other);
    data.add(kFrQMeas, measures);
    try {
        report::prepare(repFur(), data, pages, report::PrepareMode::Clear, progress);
    } catch (...) {
        qRepHdr->close();
        throw;
    }
    qRepHdr->close();
}

}  // namespace usage_print

void PrintUsageReport(QWidget* owner, const UsageReportPrintSources& sources) {
    usage_print::ControlsSuspended suspended(usage_print::queriesOf(sources));
    report::PreparedReport pages;
    forms::PreviewPrepared(owner, pages, [&](const report::Progress& progress) {
        usage_print::PrepareUsageReport(sources, pages, progress);
    });
}
