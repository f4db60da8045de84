/*
 * Builds the printed form of a 3.0.5 report in code and fills it from the module's two print
 * queries. FederalReportTemplate assembles one page in order: a title table, two data bands over
 * the header dataset (the forest user, then the basis document with the period line), and the
 * indicator rows, optionally under group lines. The layout helpers place text lines and grids at a
 * running vertical offset and return the height they used, so each band ends where its content
 * does. PrepareFederalReport opens the queries and wraps the rows in PrintedAmounts, which merges
 * amounts stored as text into Value, then prepares the pages; ShowFederalReport runs that inside
 * the preview.
 */
#include "reports/federal_305/federal_print.h"

#include <QRectF>
#include <algorithm>
#include <vector>

#include "core/forms/print_command.h"
#include "core/forms/print_forms.h"
#include "platform/db/query.h"
#include "platform/report/dataset.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/query_dataset.h"
#include "platform/report/text_layout.h"
#include "platform/report/value_text.h"
#include "reports/federal_305/federal_module.h"

namespace federal305 {

namespace {

using report::Band;
using report::CellStyle;
using report::DataBand;
using report::FontSpec;
using report::HAlign;

constexpr double kWidth = 190;  // between the margins of the A4 portrait sheet
constexpr double kLine = 4;     // a line of 8 pt text before it grows

using FormTexts = ReportTraits::PrintTexts;

const QString kFamily = QStringLiteral("Arial");
constexpr double kSize = 8;

// Both styles fix the family and size, so every cell of the form is Arial 8 pt and only alignment
// and weight vary.
CellStyle plain(HAlign align = HAlign::Center, bool bold = false) {
    return report::textStyle(kFamily, kSize, align, bold);
}

CellStyle boxed(HAlign align = HAlign::Center, bool bold = false) {
    return report::boxedStyle(kFamily, kSize, align, bold);
}

using report::GridCell;

// Lays a table at `top` of the band; every row is as high as its cells need to show their
// texts whole (a cell spanning several rows grows the last of them). Returns its height.
double addGrid(Band& band, double top, const std::vector<double>& widths,
               const std::vector<GridCell>& cells) {
    return report::addGrid(band, top, widths, cells, boxed(), kLine);
}

// A line across the band at `top`, as high as its text needs. Returns its height.
double addLine(Band& band, double top, const QString& text, const CellStyle& style) {
    return report::addText(band, 0, top, kWidth, text, style, kLine);
}

// A band of one table line over a dataset's fields; the cells grow to the tallest text.
Band fieldsBand(const QString& name, const QString& dataset, const std::vector<double>& widths,
                const std::vector<const char*>& fields, const std::vector<HAlign>& aligns) {
    // Cells sit side by side, each starting where the previous width ended. `widths` must have at
    // least as many entries as `fields`. `aligns` is either empty, which centres every cell, or
    // has one entry per field.
    Band band;
    band.name = name;
    band.height = kLine;
    double x = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        CellStyle s = boxed(aligns.empty() ? HAlign::Center : aligns[i]);
        s.stretch = true;
        // The text is a field expression the engine fills for each row, e.g. [frQHeader."Inn"];
        // the cell is named band name plus field, e.g. "PartnerDataInn".
        report::TextCell& cell =
            band.add(QRectF(x, 0, widths[i], kLine),
                     QStringLiteral("[%1.\"%2\"]").arg(dataset, QLatin1String(fields[i])), s);
        cell.name = name + QLatin1String(fields[i]);
        x += widths[i];
    }
    return band;
}

// Grid cells are given as row, column, rows spanned, columns spanned, text and style. The form
// title spans all three columns of row 0, and the deadline text spans rows 2 and 3 beside
// "Ежеквартально" and "Ежегодно". t.titleWidths must therefore give three columns.
Band titleBand(const FormTexts& t) {
    Band band;
    band.name = QStringLiteral("ReportTitle");
    const CellStyle left = boxed(HAlign::Left);
    const CellStyle centre = boxed();
    band.height = addGrid(
        band, 0, t.titleWidths,
        {
            {0, 0, 1, 3, t.formTitle, centre},
            {1, 0, 1, 1, t.presentedBy, left},
            {1, 1, 1, 2, t.formName, boxed(HAlign::Center, true)},
            {2, 0, 2, 1,
             QStringLiteral("Срок представления: не позднее 10 числа месяца, следующего за "
                            "отчетным периодом"),
             left},
            {2, 1, 1, 1, QStringLiteral("Ежеквартально"), centre},
            {2, 2, 1, 1, t.quarterly, left},
            {3, 1, 1, 1, QStringLiteral("Ежегодно"), centre},
            {3, 2, 1, 1, t.yearly, left},
            {4, 0, 2, 1,
             QStringLiteral("Кому представляется: в органы государственной власти, органы "
                            "местного самоуправления в пределах их полномочий, определенных в "
                            "соответствии со статьями 81 - 84 Лесного кодекса Российской "
                            "Федерации"),
             left},
            {4, 1, 1, 2, QStringLiteral("(возможно представление в электронном виде)"), centre},
            {5, 1, 1, 2, t.approved, centre},
        });
    return band;
}

// Eleven columns, shared by the heading grid and the PartnerData band so that heading and values
// line up; they sum to 190.1, about kWidth.
const std::vector<double> kPartnerWidths = {25.5, 18.0, 18.0, 18.0, 20.0, 9.7,
                                            15.5, 17.1, 18.1, 14.2, 16.0};

Band partnerHeader(const FormTexts& t) {
    Band band;
    band.name = QStringLiteral("PartnerHeader");
    // Starts 2 mm below the band's top; every helper's returned height is added to y, so the next
    // item starts under the last.
    double y = 2;
    y += addLine(band, y, t.reportTitle, plain(HAlign::Center, true));
    // The values stand on a line of their own, underlined by the cell's bottom frame.
    CellStyle value = plain(HAlign::Center, true);
    value.frames = report::frame::Bottom;
    value.stretch = true;
    // Lays a bold, underlined field of frQHeader, then its caption below it. y advances by a
    // single kLine for the value whatever its text, because the cell stretches at print time.
    const auto valueLine = [&](const QString& field, const QString& caption) {
        report::TextCell& cell =
            band.add(QRectF(0, y, kWidth, kLine),
                     QStringLiteral("[%1.\"%2\"]").arg(kFrQHeader, field), value);
        cell.name = QStringLiteral("hdr") + field;
        y += kLine;
        y += addLine(band, y, caption, plain());
    };
    valueLine(QStringLiteral("Subject"),
              QStringLiteral("(наименование субъекта Российской Федерации)"));
    valueLine(QStringLiteral("MunicipalDistrict"),
              QStringLiteral("(наименование муниципального района)"));
    valueLine(QStringLiteral("ExAuthority"),
              QStringLiteral("(наименование органа государственной власти, органа местного "
                             "самоуправления)"));
    // An empty line of kLine separates the three headings from the person's text.
    y += kLine;
    y += addLine(band, y, t.personInfo, plain());
    y += 1;
    const CellStyle c = boxed();
    // The identity document spans columns 4 to 6 in grid row 0; its name, series and number fill
    // those columns in row 1. Every other heading spans both rows.
    y += addGrid(
        band, y, kPartnerWidths,
        {
            {0, 0, 2, 1, QStringLiteral("Наименование (включая организационно-правовую форму)"), c},
            {0, 1, 2, 1, QStringLiteral("Фамилия"), c},
            {0, 2, 2, 1, QStringLiteral("Имя"), c},
            {0, 3, 2, 1, QStringLiteral("Отчество (при наличии)"), c},
            {0, 4, 1, 3, QStringLiteral("Документ, удостоверяющий личность "), c},
            {1, 4, 1, 1, QStringLiteral("наименование"), c},
            {1, 5, 1, 1, QStringLiteral("серия"), c},
            {1, 6, 1, 1, QStringLiteral("номер"), c},
            {0, 7, 2, 1, QStringLiteral("ОГРН/\nОГРНИП "), c},
            {0, 8, 2, 1, QStringLiteral("ИНН"), c},
            {0, 9, 2, 1, QStringLiteral("Место нахождения"), c},
            {0, 10, 2, 1, QStringLiteral("Номер телефона"), c},
        });
    // The band's height is the final offset, so it ends right under the grid.
    band.height = y;
    return band;
}

// Four columns (sum 189.9): the document kind, the two numbers under one spanning "Номер" heading,
// and the date.
const std::vector<double> kContractWidths = {78.8, 36.9, 41.6, 32.6};

Band contractHeader(const FormTexts& t) {
    Band band;
    band.name = QStringLiteral("ContractHeader");
    double y = 2;
    y += addLine(band, y, t.contractInfo, plain());
    y += 1;
    const CellStyle c = boxed();
    y += addGrid(band, y, kContractWidths,
                 {
                     {0, 0, 2, 1, QStringLiteral("Вид документа"), c},
                     {0, 1, 1, 2, QStringLiteral("Номер"), c},
                     {1, 1, 1, 1, QStringLiteral("договора аренды или иного документа"), c},
                     {1, 2, 1, 1,
                      QStringLiteral("государственной регистрации договора аренды или иного "
                                     "документа"),
                      c},
                     {0, 3, 2, 1, t.contractDate, c},
                 });
    band.height = y;
    return band;
}

Band contractFooter() {
    Band band;
    band.name = QStringLiteral("ContractFooter");
    CellStyle s = plain(HAlign::Center, true);
    s.stretch = true;
    band.add(QRectF(0, 2, kWidth, kLine), print_forms::periodLine(kFrQHeader), s);
    // A 2 mm gap, one line for the period text, then 1 mm below it.
    band.height = 2 + kLine + 1;
    return band;
}

// Ten columns (sum 189.9), matching the ten headings of rowsHeader and the ten fields of the Rows
// band.
const std::vector<double> kRowWidths = {6.5, 57.9, 9.6, 20.6, 20.5, 21.3, 13.0, 11.6, 9.9, 19.0};

Band rowsHeader() {
    Band band;
    band.name = QStringLiteral("RowsHeader");
    const CellStyle c = boxed();
    const QStringList titles = {QStringLiteral("N п/п"),
                                QStringLiteral("Показатели"),
                                QStringLiteral("Код строки"),
                                QStringLiteral("Наименование лесничества (лесопарка)"),
                                QStringLiteral("Наименование участкового лесничества"),
                                QStringLiteral("Наименование урочища (при наличии)"),
                                QStringLiteral("Номер квартала"),
                                QStringLiteral("Номер выдела"),
                                QStringLiteral("Единица измерения"),
                                QStringLiteral("Объем выполненных мероприятий")};
    std::vector<GridCell> cells;
    // Each column gets its title in grid row 0 and its number, 1 to 10, in row 1.
    for (int i = 0; i < titles.size(); ++i) {
        cells.push_back({0, i, 1, 1, titles.at(i), c});
        cells.push_back({1, i, 1, 1, QString::number(i + 1), c});
    }
    // The grid starts 2 mm down, and that gap is added to the height the grid returns.
    band.height = 2 + addGrid(band, 2, kRowWidths, cells);
    return band;
}

// The printed rows with each line's amount as the document files its rows: the amounts the
// database holds as numbers (summed by the query) and those kept as text ("1,5", left by
// another program), read as the writer reads them. A text that is no number is printed as it
// is stored, beside the sum of the rest, as the writer files it and names it.
class PrintedAmounts : public report::Dataset {
  public:
    // The Value and kValueTexts columns are looked up once. texts_ is negative when the rows have
    // no kValueTexts column, and then Value passes through unchanged.
    explicit PrintedAmounts(report::Dataset& rows)
        : rows_(rows),
          value_(rows.fieldIndex(QStringLiteral("Value"))),
          texts_(rows.fieldIndex(kValueTexts)) {}

    // The wrapper keeps no cursor of its own: row moves and field lookups go straight to the
    // wrapped dataset.
    int rowCount() const override { return rows_.rowCount(); }
    void goToRow(int row) override { rows_.goToRow(row); }
    int fieldIndex(const QString& name) const override { return rows_.fieldIndex(name); }
    // Only Value is rebuilt, and only where the row has stored texts. Each text separated by
    // char(31) is read with StoredAmount. Numbers are added to the query's numeric sum, and
    // anything else is kept trimmed. Example: stored 3 with texts "1,5" and "н/д" gives sum 4.5
    // plus one other text, so the result is the formatted 4.5, then "; н/д". Stored 3 with text
    // "2" returns the number 5. A null stored value with only the text "н/д" returns "н/д" alone,
    // because anyNumber stays false.
    QVariant value(int field) const override {
        const QVariant stored = rows_.value(field);
        if (field != value_ || texts_ < 0) {
            return stored;
        }
        const QVariant texts = rows_.value(texts_);
        if (texts.isNull()) {
            return stored;
        }
        // A blank text counts as 0 through StoredAmount and so also sets anyNumber.
        bool anyNumber = !stored.isNull();
        double sum = stored.isNull() ? 0.0 : stored.toDouble();
        QStringList others;
        for (const QString& text : texts.toString().split(QChar(0x1F))) {
            if (const std::optional<double> n = StoredAmount(text)) {
                sum += *n;
                anyNumber = true;
            } else {
                others << text.trimmed();
            }
        }
        if (others.isEmpty()) {
            return sum;
        }
        if (anyNumber) {
            others.prepend(report::valueText(sum, QString()));
        }
        return others.join(QStringLiteral("; "));
    }
    using Dataset::value;

  private:
    report::Dataset& rows_;
    int value_;
    int texts_;
};

}  // namespace

// The partner and contract bands both run over frQHeader; the rows band runs over the report's own
// dataset name, which PrepareFederalReport registers with the PrintedAmounts wrapper.
report::Report FederalReportTemplate(const ReportTraits& traits) {
    const FormTexts& t = traits.print;
    report::Report r;
    r.name = traits.printName;
    report::Page page;
    page.name = QStringLiteral("Page1");
    page.title = titleBand(t);

    DataBand partner;
    partner.dataset = kFrQHeader;
    partner.header = partnerHeader(t);
    partner.band =
        fieldsBand(QStringLiteral("PartnerData"), kFrQHeader, kPartnerWidths,
                   {"Org_Name", "Emp_LastName", "Emp_FirstName", "Emp_Partmonic", "Emp_Doc_Name",
                    "Emp_Doc_Series", "Emp_Doc_Number", "Ogrn", "Inn", "Emp_Address", "Phone"},
                   {});
    page.data.push_back(std::move(partner));

    DataBand contract;
    contract.dataset = kFrQHeader;
    contract.header = contractHeader(t);
    contract.band =
        fieldsBand(QStringLiteral("ContractData"), kFrQHeader, kContractWidths,
                   {"Contract_Name", "Contract_Number", "Contract_RegNumber", "Contract_Date"}, {});
    contract.footer = contractFooter();
    page.data.push_back(std::move(contract));

    DataBand rows;
    rows.dataset = traits.frRows;
    rows.header = rowsHeader();
    rows.band =
        fieldsBand(QStringLiteral("Rows"), traits.frRows, kRowWidths,
                   {"RowNn", "ReportRateContent", "RowLine", "Forestry", "SubForestry", "Tract",
                    "Quarter", "TaxationUnit", "UnitType", "Value"},
                   {HAlign::Center, HAlign::Left, HAlign::Center, HAlign::Left, HAlign::Left,
                    HAlign::Left, HAlign::Center, HAlign::Center, HAlign::Center, HAlign::Center});
    // Grouping is keyed on the printGroup column of the printed rows. Its header cell is 4.8 mm
    // high and shows that column across the full width.
    if (!traits.printGroup.isEmpty()) {
        // A line with the group's name whenever the group changes from the row before.
        report::Group group;
        group.fields = {traits.printGroup};
        Band header;
        header.name = QStringLiteral("GroupHeader");
        header.height = 4.8;
        CellStyle s = boxed();
        s.stretch = true;
        report::TextCell& cell =
            header.add(QRectF(0, 0, kWidth, 4.8),
                       QStringLiteral("[%1.\"%2\"]").arg(traits.frRows, traits.printGroup), s);
        cell.name = QStringLiteral("GrpName");
        group.header = std::move(header);
        rows.groups.push_back(std::move(group));
    }
    page.data.push_back(std::move(rows));
    r.pages.push_back(std::move(page));
    return r;
}

void PrepareFederalReport(TdmFederalReport& module, report::PreparedReport& pages,
                          const report::Progress& progress) {
    // The guard is declared before the queries are opened, so both print queries are closed on
    // every exit, including a base::Error or a stop. Being declared first, it is also destroyed
    // last, after the datasets that read the queries.
    struct CloseAfter {
        TdmFederalReport& m;
        ~CloseAfter() {
            m.qRepHdr->close();
            m.qRepRows->close();
        }
    } closeAfter{module};
    // qRepHdr is closed before opening so it is always read again.
    module.qRepHdr->close();
    module.qRepHdr->open();
    // The rows statement is set on each print before opening.
    module.qRepRows->setSql(module.RepRowsSql());
    module.qRepRows->open();
    report::QueryDataset header(*module.qRepHdr);
    report::QueryDataset stored(*module.qRepRows);
    PrintedAmounts rows(stored);
    report::DataSources sources;
    sources.add(kFrQHeader, header);
    sources.add(module.traits().frRows, rows);
    const report::Report r = FederalReportTemplate(module.traits());
    // Prepared into a local and moved into `pages` only after preparation succeeds, so a failure
    // or stop leaves `pages` as it was.
    report::PreparedReport prepared;
    report::prepare(r, sources, prepared, report::PrepareMode::Clear, progress);
    prepared.name = r.name;
    pages = std::move(prepared);
}

void ShowFederalReport(QWidget* owner, TdmFederalReport& module) {
    report::PreparedReport pages;
    // `pages` belongs to this function; the callback captures it by reference and fills it through
    // PrepareFederalReport with the preview's progress.
    forms::PreviewPrepared(owner, pages, [&](const report::Progress& progress) {
        PrepareFederalReport(module, pages, progress);
    });
}

}  // namespace federal305
