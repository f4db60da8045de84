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
#include "reports/periodic/common/print_tables.h"
#include "reports/periodic/usage_report/usage_report_print_detail.h"

namespace usage_print {

namespace {

using report::Band;
using report::CellStyle;
using report::DataBand;
using report::HAlign;

// --- Styles ----------------------------------------------------------------------------------

// The form's tables in Arial: heads of 5 pt, rows and totals of 5.5 pt, a row at least 4 mm
// high before it grows to its texts, a head row at least 3 mm.
const periodic::TableStyle kTable = {QStringLiteral("Arial"), 5, 5.5, 4, 3};
const QString& kFamily = kTable.family;
constexpr double kWidth = periodic::kPortraitWidth;

CellStyle text(double size, HAlign align = HAlign::Left, bool bold = false) {
    return report::textStyle(kFamily, size, align, bold);
}

// --- Framed tables ---------------------------------------------------------------------------

using report::addGrid;
using report::GridCell;

// A text across the band at `top`, as high as it needs. Returns its height.
double addLine(Band& band, double top, const QString& line, const CellStyle& style) {
    return report::addText(band, 0, top, kWidth, line, style);
}

QString ref(const QString& dataset, const char* field) {
    return QStringLiteral("[%1.%2]").arg(dataset, QLatin1String(field));
}

// --- Row sections ----------------------------------------------------------------------------

// Place and other texts, numbers of quarters, units and cutting areas (centred), areas in
// "0.0000" and volumes as stored; areas and volumes are summed in the total lines.
constexpr periodic::ColumnKind Text = periodic::ColumnKind::Text;
constexpr periodic::ColumnKind Code = periodic::ColumnKind::Code;
constexpr periodic::ColumnKind Number = periodic::ColumnKind::Number;
constexpr const char* kArea = "0.0000";

// A section of the form: its title over the table, the rows and the total line; without rows,
// the heads, one blank line and the total line. The heads print again on every further sheet.
DataBand section(const QString& title, const periodic::PrintedTable& table) {
    Band head;
    double y = 3;
    y += addLine(head, y, title, text(8, HAlign::Left, true));
    y += 0.5;
    return periodic::printedTable(table, std::move(head), y, kTable);
}

using Columns = std::vector<periodic::TableColumn>;
using Heads = std::vector<GridCell>;

// Where a row is: forestry, district forestry and tract (each `name` wide), quarter, unit and,
// in the sections that have one, the cutting area (none for a width of 0).
Columns placeColumns(double name, double quarter, double cuttingArea = 0) {
    Columns columns = {{name, "Forestry", Text},
                       {name, "SubForestry", Text},
                       {name, "Tract", Text},
                       {quarter, "Quarter", Code},
                       {17.2, "TaxationUnit", Code}};
    if (cuttingArea > 0) {
        columns.push_back({cuttingArea, "CuttingArea", Code});
    }
    return columns;
}

// The heads of the place columns from the column `first`, each over all `rows` head rows.
Heads placeHeads(int first, int rows, bool cuttingArea) {
    QStringList titles = {QStringLiteral("Наименование лесничества (лесопарка)"),
                          QStringLiteral("Наименование участкового лесничества"),
                          QStringLiteral("Наименование урочища (при наличии)"),
                          QStringLiteral("Номер лесного квартала"),
                          QStringLiteral("Номер лесотаксационного выдела")};
    if (cuttingArea) {
        titles << QStringLiteral("Номер лесосеки");
    }
    Heads heads;
    for (int i = 0; i < titles.size(); ++i) {
        heads.push_back({0, first + i, rows, 1, titles.at(i)});
    }
    return heads;
}

// The farm and the harvest: form and kind of cutting, species and assortment.
Columns harvestColumns(double farm, double form, double type, double tree) {
    return {{farm, "Farm", Text},
            {form, "FormCutting", Text},
            {type, "TypeCutting", Text},
            {tree, "Tree", Text},
            {13.5, "Sortiment", Text}};
}

// Their heads from the column `first` (the farm's): "Заготовка древесины" over `span` columns.
Heads harvestHeads(int first, int span) {
    return {
        {0, first, 3, 1, QStringLiteral("Хозяйство")},
        {0, first + 1, 1, span, QStringLiteral("Заготовка древесины")},
        {1, first + 1, 2, 1, QStringLiteral("форма рубки")},
        {1, first + 2, 2, 1, QStringLiteral("вид рубки")},
        {1, first + 3, 1, 2, QStringLiteral("состав древесины")},
        {2, first + 3, 1, 1, QStringLiteral("видовой (породный) ")},
        {2, first + 4, 1, 1, QStringLiteral("Сортиментный")},
    };
}

const QString kTotal = QStringLiteral("Итого");

// I. Wood harvesting, with a subtotal for every cutting area (its place and number joined).
DataBand woodSection() {
    return section(
        QStringLiteral("I. Использование лесов для заготовки древесины"),
        {.dataset = kFrQWH,
         .name = QStringLiteral("bWoodHarvesting"),
         .columns = periodic::joined<periodic::TableColumn>(
             {placeColumns(13.5, 9, 9),
              {{17.8, "AreaSquare", Number, kArea}, {11, "AreaCutting", Number, kArea}},
              harvestColumns(10.5, 12.6, 14, 11),
              {{11, "Value", Number}, {12.9, "Note", Text}}}),
         .heads = periodic::joined<GridCell>(
             {placeHeads(0, 3, true),
              {{0, 6, 1, 2, QStringLiteral("Площадь, га")},
               {1, 6, 2, 1, QStringLiteral("Лесосеки (лесотаксационного выдела)")},
               {1, 7, 2, 1, QStringLiteral("рубки")}},
              harvestHeads(8, 5),
              {{1, 13, 2, 1, QStringLiteral("Объем древесины, куб. м, всего ")},
               {0, 14, 3, 1, QStringLiteral("Примечание")}}}),
         .total = periodic::TableTotal{QStringLiteral("bWoodHarvestingTotal"), kTotal, 2},
         .groups = {
             {QStringList{QStringLiteral("Forestry_ID"), QStringLiteral("SubForestry_ID"),
                          QStringLiteral("Tract_ID"), QStringLiteral("Quarter"),
                          QStringLiteral("TaxationUnit"), QStringLiteral("CuttingArea")},
              {QStringLiteral("bWoodHarvestingArea"), QStringLiteral("Итого на лесосеке"), 2}}}});
}

// II. Uses without wood harvesting, under heads of one row.
DataBand otherSection() {
    return section(
        QStringLiteral("II. Использование лесов в целях, не связанных с заготовкой древесины"),
        {.dataset = kFrQNotWH,
         .name = QStringLiteral("bNotWoodHarvesting"),
         .columns = periodic::joined<periodic::TableColumn>({{{27, "UsageType", Text}},
                                                             placeColumns(18, 11),
                                                             {{14, "Area", Number, kArea},
                                                              {28, "Resource", Text},
                                                              {16, "UnitType", Code},
                                                              {22.8, "Volume", Number}}}),
         .heads = periodic::joined<GridCell>(
             {{{0, 0, 1, 1, QStringLiteral("Вид использования лесов")}},
              placeHeads(1, 1, false),
              {{0, 6, 1, 1, QStringLiteral("Площадь, га ")},
               {0, 7, 1, 1, QStringLiteral("Вид заготавливаемых лесных ресурсов")},
               {0, 8, 1, 1, QStringLiteral("Единица измерения ")},
               {0, 9, 1, 1, QStringLiteral("Объем использования лесов ")}}}),
         .total = periodic::TableTotal{QStringLiteral("bNotWoodHarvestingTotal"), kTotal, 1}});
}

// III. Measures connected with the use of forests, with the sums of every measure unlabelled.
DataBand measureSection() {
    return section(QStringLiteral("III. Мероприятия, связанные с использованием лесов"),
                   {.dataset = kFrQMeas,
                    .name = QStringLiteral("bMeasures"),
                    .columns = periodic::joined<periodic::TableColumn>(
                        {{{15, "Measure", Text}, {12.5, "Object", Text}},
                         placeColumns(13.5, 9, 9),
                         {{10.5, "Area", Number, kArea}},
                         harvestColumns(10, 12, 11, 10.8),
                         {{9.5, "Value", Number}, {9.5, "CommercialValue", Number}}}),
                    .heads = periodic::joined<GridCell>(
                        {{{0, 0, 3, 1, QStringLiteral("Наименование мероприятий")},
                          {0, 1, 3, 1, QStringLiteral("Вид объекта")}},
                         placeHeads(2, 3, true),
                         {{0, 8, 3, 1, QStringLiteral("Площадь лесосеки, га")}},
                         harvestHeads(9, 4),
                         {{0, 14, 2, 2, QStringLiteral("объем древесины, куб. м")},
                          {2, 14, 1, 1, QStringLiteral("всего")},
                          {2, 15, 1, 1, QStringLiteral("в том числе деловой")}}}),
                    .total = periodic::TableTotal{QStringLiteral("bMeasuresTotal"), kTotal, 1},
                    .groups = {{QStringList{QStringLiteral("Measure_ID")},
                                {QStringLiteral("bMeasuresGroup"), QString(), 0}}}});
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
    // "Ежемесячно" over its small caption, the two in one frame.
    const auto [cell, centred, formName, period, caption] = periodic::frameStyles(kFamily);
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

const print_forms::PartyStyle kParty = {kFamily, kWidth, kTable.headSize, kTable.dataSize,
                                        kTable.row};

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
    report::Page page = periodic::formPage(QStringLiteral("Page1"));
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
