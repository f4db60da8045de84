/*
 * Lays out the printed form "ФОРМА № 1-ВЛ" as a report definition and fills it from two datasets.
 * repFrp assembles one portrait page: the framed title table, the addressee blocks, the sender and
 * contract blocks with the period lines, the table of report lines, and the signature block.
 * PrepareReproduction first posts pending edits in the dialog's open queries. It then reopens
 * qRepFrp in its print variant, opens the header query, registers both under kFrQHeader and
 * kFrQReproduction, and prepares the pages. ClosedAfterwards closes both queries whether preparing
 * succeeds or throws. PrintReproduction runs that preparation from the preview with its progress.
 */
#include "reports/periodic/reproduction/reproduction_print.h"

#include <QRectF>
#include <algorithm>
#include <memory>
#include <utility>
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
#include "reports/periodic/common/print_tables.h"
#include "reports/periodic/reproduction/reproduction_print_detail.h"
#include "reports/periodic/reproduction/reproduction_sql.h"

namespace reproduction_print {

namespace {

using report::Band;
using report::CellStyle;
using report::DataBand;
using report::HAlign;

// --- Styles ----------------------------------------------------------------------------------

// The form's tables in Arial: heads of 5 pt, rows of 6 pt, a row at least 4 mm high before it
// grows to its texts, a head row at least 3 mm.
const periodic::TableStyle kTable = {QStringLiteral("Arial"), 5, 6, 4, 3};
// A reference, so every style below uses the table's font family. It is initialised from kTable,
// which is defined earlier in this file and so is initialised first.
const QString& kFamily = kTable.family;
// The full printable width. Every line laid out by addLine and valueBand spans it.
constexpr double kWidth = periodic::kPortraitWidth;

// An unframed text style in the form's font.
CellStyle text(double size, HAlign align = HAlign::Left, bool bold = false) {
    return report::textStyle(kFamily, size, align, bold);
}

// A framed cell style in the form's font, centred by default.
CellStyle boxed(double size, HAlign align = HAlign::Center, bool bold = false) {
    return report::boxedStyle(kFamily, size, align, bold);
}

// Builds a field reference of the form "[dataset.field]"; for example, ref("Q", "Subject") gives
// "[Q.Subject]".
QString ref(const QString& dataset, const char* field) {
    return QStringLiteral("[%1.%2]").arg(dataset, QLatin1String(field));
}

// --- Framed tables ---------------------------------------------------------------------------

using report::addGrid;
using report::addText;
using report::GridCell;

// Lays the text across the full width at top and returns its height, which callers add to their
// running top.
double addLine(Band& band, double top, const QString& line, const CellStyle& style) {
    return addText(band, 0, top, kWidth, line, style);
}

// --- The form's blocks -----------------------------------------------------------------------

// The frame table of the form: who submits it, by when and how often, to whom, the form's
// name and the order that approved it.
Band titleBand() {
    // Grid cells are row, column, row span, column span, text and style. For example, {1, 2, 5, 1}
    // puts the form's name in column 2 over rows 1 to 5, and {0, 0, 1, 3} spans the heading over
    // all three columns.
    Band band;
    band.name = QStringLiteral("bTitle");
    const CellStyle heading = boxed(9, HAlign::Center, true);
    // "Ежеквартально" and "Ежегодно" over their small captions, each pair in one frame.
    const auto [cell, centred, formName, period, caption] = periodic::frameStyles(kFamily);
    const std::vector<GridCell> cells = {
        {0, 0, 1, 3,
         QStringLiteral("Форма представления отчета о воспроизводстве лесов и лесоразведении"),
         heading},
        {1, 0, 1, 2,
         QStringLiteral("Представляют: граждане, в том числе индивидуальные предприниматели, "
                        "юридические лица, осуществляющие воспроизводство лесов и "
                        "лесоразведение"),
         cell},
        {1, 2, 5, 1, QStringLiteral("ФОРМА № 1-ВЛ"), formName},
        {2, 0, 4, 1,
         QStringLiteral(
             "Срок представления: не позднее 10-го числа месяца, следующего за отчетным периодом"),
         cell},
        {2, 1, 1, 1, QStringLiteral("Ежеквартально (нарастающим итогом)"), period},
        {3, 1, 1, 1,
         QStringLiteral("при осуществлении мероприятий по воспроизводству лесов и "
                        "лесоразведению"),
         caption},
        {4, 1, 1, 1, QStringLiteral("Ежегодно"), period},
        {5, 1, 1, 1,
         QStringLiteral("если проектом освоения лесов, лесохозяйственным регламентом не "
                        "предусмотрены мероприятия по воспроизводству лесов и лесоразведению"),
         caption},
        {6, 0, 1, 1,
         QStringLiteral("Кому представляется: органам государственной власти, органам местного "
                        "самоуправления в пределах их полномочий, определенных в соответствии со "
                        "статьями 81 - 84 Лесного кодекса Российской Федерации"),
         cell},
        {6, 1, 1, 1, QStringLiteral("(возможно представление в электронном виде)"), centred},
        {6, 2, 1, 1, QStringLiteral("Утверждена приказом Минприроды России от 21.08.2017 N 452"),
         centred},
    };
    // The three columns are 85, 60 and 45 mm, 190 in all. The band is as tall as the grid addGrid
    // laid out.
    band.height = addGrid(band, 0, {85, 60, 45}, cells, cell, 4);
    return band;
}

// A header value on a line of its own, as long as it needs, over the caption that names it.
Band valueBand(const QString& name, const char* field, bool bold, bool underline) {
    Band band;
    band.name = name;
    CellStyle style = text(9, HAlign::Center, bold);
    style.font.underline = underline;
    style.stretch = true;
    report::detail::TextMeasure measure;
    const double line = measure.cellHeight(style.font, QStringLiteral("Ж"), kWidth, false);
    report::TextCell& cell = band.add(QRectF(0, 1, kWidth, line), ref(kFrQHeader, field), style);
    // The cell is named after its field.
    cell.name = QLatin1String(field);
    band.height = 1 + line;
    return band;
}

// As tall as the caption laid across the full width.
Band captionBand(const QString& name, const QString& caption) {
    Band band;
    band.name = name;
    band.height = addLine(band, 0, caption, text(6, HAlign::Center));
    return band;
}

// The report's title, then the authority, the subject and the district, each over its caption.
std::vector<DataBand> addresseeBlocks() {
    Band title;
    title.name = QStringLiteral("bReportTitle");
    // The title starts 4 mm down, and the band's height includes that gap.
    title.height =
        4 + addLine(title, 4, QStringLiteral("ОТЧЕТ О ВОСПРОИЗВОДСТВЕ ЛЕСОВ И ЛЕСОРАЗВЕДЕНИИ"),
                    text(10, HAlign::Center, true));
    // The captions are chained through the next blocks: the authority's caption is the subject's
    // header, the subject's caption is the district's header, and the district's caption is its
    // own footer. Each caption therefore prints under the value it names.
    DataBand authority;
    authority.dataset = kFrQHeader;
    authority.header = std::move(title);
    authority.band = valueBand(QStringLiteral("bExAuthority"), "ExAuthority", true, true);
    authority.blankRowWhenEmpty = true;

    DataBand subject;
    subject.dataset = kFrQHeader;
    subject.header =
        captionBand(QStringLiteral("bExAuthorityCaption"),
                    QStringLiteral("(наименование органа государственной власти, органа местного "
                                   "самоуправления)"));
    subject.band = valueBand(QStringLiteral("bSubject"), "Subject", false, true);
    subject.blankRowWhenEmpty = true;

    DataBand district;
    district.dataset = kFrQHeader;
    district.header = captionBand(QStringLiteral("bSubjectCaption"),
                                  QStringLiteral("(наименование субъекта Российской Федерации)"));
    district.band =
        valueBand(QStringLiteral("bMunicipalDistrict"), "MunicipalDistrict", false, true);
    district.footer = captionBand(QStringLiteral("bMunicipalDistrictCaption"),
                                  QStringLiteral("(наименование муниципального района)"));
    district.blankRowWhenEmpty = true;

    std::vector<DataBand> blocks;
    blocks.push_back(std::move(authority));
    blocks.push_back(std::move(subject));
    blocks.push_back(std::move(district));
    return blocks;
}

// Font sizes and the row height come from kTable, so the sender and contract tables match the
// table of report lines.
const print_forms::PartyStyle kParty = {kFamily, kWidth, kTable.headSize, kTable.dataSize,
                                        kTable.row};

// The person who sends the report.
DataBand senderBlock() {
    return print_forms::senderBlock(
        kFrQHeader, Band(), 3,
        {QStringLiteral("Информация о лице, представившем отчет о воспроизводстве лесов и "
                        "лесоразведении"),
         QStringLiteral("Документ, удостоверяющий личность"), QStringLiteral("Номер телефона")},
        kParty);
}

// The basis document and, under it, the title of the rows with the period of the report.
DataBand contractBlock() {
    DataBand d = print_forms::contractBlock(
        kFrQHeader, Band(), 3,
        QStringLiteral("Информация о договоре аренды лесного участка или ином документе, на "
                       "основании которого представляется отчет о воспроизводстве лесов и "
                       "лесоразведении"),
        QStringLiteral("Дата договора аренды лесного участка или иного документа"), kParty);

    // Printed as the contract block's footer, so it sits after the basis document and right above
    // the table of report lines: a 4 mm gap, the two bold lines, and 1 mm below them.
    Band period;
    period.name = QStringLiteral("bPeriod");
    double py = 4;
    py += addLine(period, py, QStringLiteral("Отчет о воспроизводстве лесов и лесоразведении"),
                  text(9, HAlign::Center, true));
    py += addLine(period, py, print_forms::periodLine(kFrQHeader), text(9, HAlign::Center, true));
    period.height = py + 1;
    d.footer = std::move(period);
    return d;
}

// The report lines: the heads with their numbers (again on every further sheet), one row per
// line, location, species and unit; texts at the left, codes and numbers of quarters centred,
// volumes at the right as stored.
DataBand reproductionBlock() {
    using periodic::ColumnKind;
    // The widths total 190 mm, the same as the title grid. Changing one column means changing
    // another to keep that total.
    const std::vector<std::pair<periodic::TableColumn, QString>> columns = {
        {{7, "RowNn", ColumnKind::Code}, QStringLiteral("N п/п")},
        {{34, "ReportRate", ColumnKind::Text}, QStringLiteral("Показатели")},
        {{9, "RowLine", ColumnKind::Code}, QStringLiteral("Код строки")},
        {{15, "Tree", ColumnKind::Text}, QStringLiteral("Порода")},
        {{17, "Forestry", ColumnKind::Text},
         QStringLiteral("Наименование лесничества (лесопарка)")},
        {{17, "SubForestry", ColumnKind::Text},
         QStringLiteral("Наименование участкового лесничества")},
        {{16, "Tract", ColumnKind::Text}, QStringLiteral("Наименование урочища (при наличии)")},
        {{10, "Quarter", ColumnKind::Code}, QStringLiteral("№ лесного квартала")},
        {{17, "TaxationUnit", ColumnKind::Code}, QStringLiteral("№ лесотаксационного выдела")},
        {{9, "UnitType", ColumnKind::Code}, QStringLiteral("Ед. изм.")},
        {{14, "Value", ColumnKind::Number}, QStringLiteral("Объем выполненных мероприятий")},
        {{25, "Note", ColumnKind::Text}, QStringLiteral("Примечание")},
    };
    periodic::PrintedTable table = {.dataset = kFrQReproduction,
                                    .name = QStringLiteral("bReproduction")};
    // Each head cell goes in row 0 at its column's index, so heads and columns stay paired by
    // position.
    for (const auto& [column, title] : columns) {
        table.heads.push_back({0, static_cast<int>(table.columns.size()), 1, 1, title});
        table.columns.push_back(column);
    }
    return periodic::printedTable(table, Band(), 1, kTable);
}

// The signature block, with lines to fill by hand.
Band summaryBand() {
    Band band;
    band.name = QStringLiteral("bSummary");
    const CellStyle label = text(7.5, HAlign::Left);
    const CellStyle small = text(5.5, HAlign::Center);
    CellStyle blank = text(8, HAlign::Center);
    blank.frames = report::frame::Bottom;
    // The three caption lines start 8 mm down, and labelBottom ends below the last of them.
    const double top = 8;
    // The three lines of the signer's caption, one under the other.
    double labelBottom = top;
    for (const char* line :
         {"Руководитель", "юридического лица, гражданин,", "индивидуальный предприниматель"}) {
        labelBottom += addText(band, 0, labelBottom, 46, QString::fromUtf8(line), label);
    }
    // The 6 mm signature blanks end where the signer's caption ends, so their bottom rules line up
    // with its last line.
    const double lineTop = labelBottom - 6;
    struct Blank {
        double x;
        double width;
        const char* caption;
    };
    const Blank signature[] = {
        {48, 50, "(Ф.И.О.)"},
        {102, 30, "(подпись)"},
        {136, 54, "(номер контактного телефона с указанием кода города)"},
    };
    double bottom = 0;
    for (const Blank& b : signature) {
        band.add(QRectF(b.x, lineTop, b.width, 6), QString(), blank);
        // Each small caption sits 0.3 mm under its blank. bottom tracks the tallest one, usually
        // the phone caption, which wraps within its 54 mm.
        bottom = std::max(bottom, labelBottom + 0.3 +
                                      addText(band, b.x, labelBottom + 0.3, b.width,
                                              QString::fromUtf8(b.caption), small));
    }
    // The date blank goes 4 mm below the tallest caption, and the band ends under the date's own
    // caption.
    const double dateTop = bottom + 4;
    band.add(QRectF(48, dateTop, 50, 6), QString(), blank);
    const double h =
        addText(band, 48, dateTop + 6.3, 50, QStringLiteral("(дата составления документа)"), small);
    band.height = dateTop + 6.3 + h;
    return band;
}

// Closes a query however the print ends.
class ClosedAfterwards {
  public:
    // A null query is allowed and is skipped on destruction.
    explicit ClosedAfterwards(db::Query* q) : q_(q) {}
    ~ClosedAfterwards() {
        try {
            if (q_ != nullptr) {
                q_->close();
            }
        } catch (...) {
            // A read-only list: nothing of it is lost.
        }
    }
    ClosedAfterwards(const ClosedAfterwards&) = delete;
    ClosedAfterwards& operator=(const ClosedAfterwards&) = delete;

  private:
    db::Query* q_;
};

}  // namespace

report::Report repFrp() {
    report::Report r;
    r.name = QStringLiteral("repFrp");
    report::Page page = periodic::formPage(QStringLiteral("Page1"));
    page.title = titleBand();
    for (DataBand& d : addresseeBlocks()) {
        page.data.push_back(std::move(d));
    }
    page.data.push_back(senderBlock());
    page.data.push_back(contractBlock());
    page.data.push_back(reproductionBlock());
    page.summary = summaryBand();
    r.pages.push_back(std::move(page));
    return r;
}

void PrepareReproduction(const ReproductionPrintSources& s, report::PreparedReport& pages,
                         const report::Progress& progress) {
    // Checked before any query is touched. qFrp and qAtt may be null and are skipped in the loop
    // below.
    if (s.dm == nullptr || s.qHdr == nullptr || s.qRepFrp == nullptr) {
        throw base::Error(QStringLiteral("Не заданы наборы данных отчета"));
    }
    // Everything typed goes in before anything is read.
    for (db::Query* q : {s.qHdr, s.qFrp, s.qAtt}) {
        if (q != nullptr && q->isOpen()) {
            q->checkBrowseMode();
        }
    }
    // The guard exists before the close, setSql and open, so a failure in any of them still leaves
    // qRepFrp closed.
    ClosedAfterwards linesClosed(s.qRepFrp);
    s.qRepFrp->close();
    s.qRepFrp->setSql(reproduction::RepFrpSql(reproduction::RepFrpVariant::Print));
    s.qRepFrp->open();
    std::unique_ptr<db::Query> qRepHdr = s.dm->OpenSQL(reproduction::RepHdrSql());
    qRepHdr->setObjectName(QStringLiteral("qRepHdr"));
    // Declared after the unique_ptr, so it is destroyed first and closes the header query before
    // that query is freed.
    ClosedAfterwards headerClosed(qRepHdr.get());

    // The report reads the rows by number: no cursor moves.
    report::QueryDataset header(*qRepHdr);
    report::QueryDataset lines(*s.qRepFrp);
    report::DataSources data;
    data.add(kFrQHeader, header);
    data.add(kFrQReproduction, lines);
    // repFrp is built anew on each call. The two names the bands refer to must match the names
    // registered here.
    report::prepare(repFrp(), data, pages, report::PrepareMode::Clear, progress);
}

}  // namespace reproduction_print

// The prepared pages live here for the whole preview. The lambda fills them by reference when the
// preview calls it.
void PrintReproduction(QWidget* owner, const ReproductionPrintSources& sources) {
    report::PreparedReport pages;
    forms::PreviewPrepared(owner, pages, [&](const report::Progress& progress) {
        reproduction_print::PrepareReproduction(sources, pages, progress);
    });
}
