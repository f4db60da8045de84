#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_print.h"

#include <QRectF>
#include <QSet>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/dac/dm_fdac.h"
#include "core/forms/print_command.h"
#include "core/forms/print_forms.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/db/query.h"
#include "platform/report/dataset.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/query_dataset.h"
#include "platform/report/text_layout.h"
#include "platform/report/value_text.h"
#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_print_detail.h"
#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_sql.h"

namespace tdc_print {

namespace {

using report::Band;
using report::CellStyle;
using report::DataBand;
using report::FontSpec;
using report::HAlign;
using report::VAlign;

const QString kFamily = QStringLiteral("Arial");
constexpr double kWidth = 277;  // between the margins of the A4 landscape sheet
constexpr double kRow = 4.5;    // a data row before it grows to its texts
constexpr double kHeadSize = 6;
constexpr double kDataSize = 6.5;

CellStyle text(double size, HAlign align = HAlign::Left, bool bold = false) {
    return report::textStyle(kFamily, size, align, bold);
}

CellStyle boxed(double size, HAlign align = HAlign::Center, bool bold = false) {
    return report::boxedStyle(kFamily, size, align, bold);
}

// How a column of the table prints its cell: a field of the row, or the additional
// characteristic's number or text (set by the row's callback).
struct Column {
    double width;
    const char* field;  // nullptr: a characteristic cell
    HAlign align;
    bool merge;
    bool summed;
};

const std::vector<Column>& columns() {
    static const std::vector<Column> c = {
        {10, "TaxationNumber", HAlign::Center, true, false},
        {12, "TaxationSquare", HAlign::Right, true, false},
        {13, "CuttingSquares", HAlign::Right, true, false},
        {20, "CompositionForestPlantation", HAlign::Left, true, false},
        {14, "TreeStorey", HAlign::Left, false, false},
        {11, "TreeStoreyHeight", HAlign::Right, true, false},
        {18, "Tree", HAlign::Left, false, false},
        {10, "Age", HAlign::Right, true, false},
        {10, "Height", HAlign::Right, true, false},
        {11, "Diameter", HAlign::Right, true, false},
        {11, "Bonitet", HAlign::Center, true, false},
        {11, "Completeness", HAlign::Center, true, false},
        {13, "StockOnHectare", HAlign::Right, false, true},
        {13, "Stock", HAlign::Right, false, true},
        {14, "StockForTree", HAlign::Right, false, true},
        {13, "MarketabilityClass", HAlign::Center, true, false},
        {13, "Volume", HAlign::Right, true, true},
        {8, nullptr, HAlign::Center, true, false},
        {32, nullptr, HAlign::Left, true, false},
        {20, "Activities", HAlign::Left, true, false},
    };
    return c;
}

const QString kCharNo = QStringLiteral("mmCharNo");
const QString kCharContent = QStringLiteral("mmCharContent");
const QString kCharacteristicNo = QStringLiteral("CharacteristicNo");

double columnX(size_t index) {
    double x = 0;
    for (size_t i = 0; i < index; ++i) {
        x += columns()[i].width;
    }
    return x;
}

// A text across the band at `top`, as high as it needs. Returns its height.
double addLine(Band& band, double top, const QString& line, const CellStyle& style) {
    return report::addText(band, 0, top, kWidth, line, style);
}

// The column heads: a group title over columns 13 to 15 and over 18 and 19, the own titles
// under it (the others span both lines), then the row numbering the columns 1 to 20.
double addHeads(Band& band, double top) {
    struct Head {
        int first;
        int count;
        int line;  // 0: the group line, 1: the line under it, -1: both lines
        QString text;
    };
    const std::vector<Head> heads = {
        {0, 1, -1, QStringLiteral("N выдела")},
        {1, 1, -1, QStringLiteral("Площадь выдела, га")},
        {2, 1, -1, QStringLiteral("Площадь лесосеки на выделе, га")},
        {3, 1, -1, QStringLiteral("Состав лесного насаждения")},
        {4, 1, -1, QStringLiteral("Ярус")},
        {5, 1, -1, QStringLiteral("Высота яруса, м")},
        {6, 1, -1, QStringLiteral("Порода")},
        {7, 1, -1, QStringLiteral("Возраст, лет")},
        {8, 1, -1, QStringLiteral("Высота, м")},
        {9, 1, -1, QStringLiteral("Диаметр, см")},
        {10, 1, -1, QStringLiteral("Бонитет")},
        {11, 1, -1, QStringLiteral("Полнота")},
        {12, 3, 0, QStringLiteral("Запас сырорастущего леса, м³")},
        {12, 1, 1, QStringLiteral("на 1 га")},
        {13, 1, 1, QStringLiteral("общий на выдел")},
        {14, 1, 1, QStringLiteral("в том числе по древес-\nным породам")},
        {15, 1, -1, QStringLiteral("Класс товарности")},
        {16, 1, -1, QStringLiteral("Объем заго-\nтовки, м³")},
        {17, 2, 0, QStringLiteral("Дополнительные характеристики насаждения")},
        {17, 1, 1, QStringLiteral("N*")},
        {18, 1, 1, QStringLiteral("Характеристика")},
        {19, 1, -1, QStringLiteral("Хозяйственные мероприятия")},
    };
    const CellStyle style = boxed(kHeadSize);
    report::detail::TextMeasure measure;
    const auto widthOf = [](const Head& h) {
        double w = 0;
        for (int i = h.first; i < h.first + h.count; ++i) {
            w += columns()[static_cast<size_t>(i)].width;
        }
        return w;
    };
    double group = 4;
    double lower = 4;
    double whole = 0;
    for (const Head& h : heads) {
        const double need = measure.cellHeight(style.font, h.text, widthOf(h), true);
        if (h.line == 0) {
            group = std::max(group, need);
        } else if (h.line == 1) {
            lower = std::max(lower, need);
        } else {
            whole = std::max(whole, need);
        }
    }
    lower = std::max(lower, whole - group);
    for (const Head& h : heads) {
        const double x = columnX(static_cast<size_t>(h.first));
        const double y = h.line == 1 ? top + group : top;
        const double height = h.line == 0 ? group : h.line == 1 ? lower : group + lower;
        band.add(QRectF(x, y, widthOf(h), height), h.text, style);
    }
    double y = top + group + lower;
    for (size_t i = 0; i < columns().size(); ++i) {
        band.add(QRectF(columnX(i), y, columns()[i].width, 3.5), QString::number(i + 1), style);
    }
    return group + lower + 3.5;
}

Band titleBand() {
    Band band;
    band.name = QStringLiteral("bTitle");
    CellStyle title = text(11, HAlign::Center, true);
    title.stretch = true;
    double y = addLine(
        band, 0, QStringLiteral("Таксационное описание лесосеки N [%1.TdcNumber]").arg(kFrQTdc),
        title);
    y += 2;
    CellStyle place = text(8);
    place.stretch = true;
    y += addLine(band, y,
                 QStringLiteral("Лесничество [%1.ForestryName], участковое лесничество "
                                "[%1.SubForestryName], урочище (дача) (при наличии) [%1.Tract] "
                                "квартал N [%1.Quarter]")
                     .arg(kFrQTdc),
                 place);
    y += 2;
    y += addHeads(band, y);
    band.height = y;
    return band;
}

CellStyle cellStyle(const Column& c) {
    CellStyle s = boxed(kDataSize, c.align);
    s.stretch = true;
    s.merge = c.merge;
    return s;
}

// The text of an additional characteristic of the row's unit (1 undergrowth, 2 land not
// covered by forest, 3 relief, 4 non-forest land).
QString characteristic(report::BandContext& context, int number) {
    const auto textOf = [&](const char* field) {
        return report::valueText(context.value(QLatin1String(field)));
    };
    const auto integer = [&](const char* field) {
        const QVariant v = context.value(QLatin1String(field));
        return QVariant::fromValue<qlonglong>(v.isNull() ? 0 : qRound64(v.toDouble()));
    };
    const auto real = [&](const char* field) {
        const QVariant v = context.value(QLatin1String(field));
        return QVariant(v.isNull() ? 0.0 : v.toDouble());
    };
    switch (number) {
        case 1:
            return base::format(
                QStringLiteral("%s (%d), %s м., %d шт/га, %0.2f га"),
                {textOf("Undergrowth"), integer("UndergrowthAge"), textOf("UndergrowthHeight"),
                 integer("UndergrowthCount"), real("UndergrowthSquare")});
        case 2:
            return textOf("LandTwo");
        case 3:
            return base::format(
                QStringLiteral("%s, %s (%d град)"),
                {textOf("Relief"), textOf("ReliefSlope"), integer("ReliefDirection")});
        case 4:
            return textOf("LandFour");
        default:
            return QString();
    }
}

// The fields of a unit's additional characteristics, and those a line of the unit shows
// that is not one of its rows.
const char* const kCharacteristicFields[] = {
    "Undergrowth", "UndergrowthAge", "UndergrowthHeight", "UndergrowthCount", "UndergrowthSquare",
    "LandTwo",     "Relief",         "ReliefSlope",       "ReliefDirection",  "LandFour"};
const char* const kPresenceFields[] = {"Undergrowth", "LandTwo", "Relief", "LandFour"};
const char* const kUnitFields[] = {"TaxationNumber", "TaxationSquare", "CuttingSquares", "Bonitet"};

// The rows of qTax as the table lists them: a unit's rows, then as many lines of its own as
// its characteristics need beyond them, so that a unit of one species with three
// characteristics prints all three. Such a line shows the unit's number, areas and site class
// and nothing of a storey or a species; every line of a unit reads the characteristics of the
// unit's first row, which the dialog keeps equal in all of its rows.
class UnitLines : public report::Dataset {
  public:
    explicit UnitLines(report::Dataset& rows) : rows_(rows) {
        for (const char* f : kCharacteristicFields) {
            characteristic_.insert(rows_.fieldIndex(QLatin1String(f)));
        }
        for (const char* f : kUnitFields) {
            unit_.insert(rows_.fieldIndex(QLatin1String(f)));
        }
        characteristic_.remove(-1);
        unit_.remove(-1);
        const int number = rows_.fieldIndex(QStringLiteral("TaxationNumber"));
        const auto keyOf = [&](int row) {
            rows_.goToRow(row);
            return number < 0 ? QString() : report::valueText(rows_.value(number));
        };
        const int count = rows_.rowCount();
        for (int first = 0; first < count;) {
            const QString key = keyOf(first);
            int end = first + 1;
            while (end < count && keyOf(end) == key) {
                ++end;
            }
            for (int row = first; row < end; ++row) {
                lines_.push_back({row, first, false});
            }
            rows_.goToRow(first);
            int present = 0;
            for (const char* f : kPresenceFields) {
                if (rows_.hasField(QLatin1String(f)) &&
                    !report::valueText(rows_.value(QLatin1String(f))).isEmpty()) {
                    ++present;
                }
            }
            for (int extra = end - first; extra < present; ++extra) {
                lines_.push_back({end - 1, first, true});
            }
            first = end;
        }
    }

    int rowCount() const override { return static_cast<int>(lines_.size()); }
    void goToRow(int row) override { current_ = lines_[static_cast<size_t>(row)]; }
    int fieldIndex(const QString& name) const override { return rows_.fieldIndex(name); }
    QVariant value(int field) const override {
        if (characteristic_.contains(field)) {
            rows_.goToRow(current_.first);
            return rows_.value(field);
        }
        if (current_.added && !unit_.contains(field)) {
            return QVariant();
        }
        rows_.goToRow(current_.row);
        return rows_.value(field);
    }
    using Dataset::value;

  private:
    struct Line {
        int row;     // the row of qTax it reads (a line added reads the unit's last row)
        int first;   // the unit's first row
        bool added;  // a line beyond the unit's rows
    };
    report::Dataset& rows_;
    QSet<int> characteristic_;
    QSet<int> unit_;
    std::vector<Line> lines_;
    Line current_{0, 0, false};
};

// One line of the table. Its callback lists the unit's present characteristics in the unit's
// lines, one a line; from the fifth line on the cells keep the last text, which merges.
Band rowBand() {
    Band band;
    band.name = QStringLiteral("mdTaxation");
    band.height = kRow;
    for (size_t i = 0; i < columns().size(); ++i) {
        const Column& c = columns()[i];
        const QRectF rect(columnX(i), 0, c.width, kRow);
        if (c.field != nullptr) {
            report::TextCell& cell = band.add(
                rect, QStringLiteral("[%1.%2]").arg(kFrQTax, QLatin1String(c.field)), cellStyle(c));
            cell.name = QLatin1String(c.field);
        } else {
            report::TextCell& cell = band.add(rect, QString(), cellStyle(c));
            cell.name = i == 17 ? kCharNo : kCharContent;
        }
    }
    band.beforePrint = [](report::BandContext& context) {
        int n = context.variable(kCharacteristicNo).toInt() + 1;
        const auto empty = [&](const char* field) {
            return report::valueText(context.value(QLatin1String(field))).isEmpty();
        };
        if (n == 1 && empty("Undergrowth")) {
            ++n;
        }
        if (n == 2 && empty("LandTwo")) {
            ++n;
        }
        if (n == 3 && empty("Relief")) {
            ++n;
        }
        if (n == 4 && empty("LandFour")) {
            ++n;
        }
        context.setVariable(kCharacteristicNo, n);
        if (n < 5) {
            context.setText(kCharNo, QString::number(n));
            context.setText(kCharContent, characteristic(context, n));
        }
    };
    return band;
}

// A total line: the label over columns 1 to 3, "x" in the text columns, the sums of the
// stocks and of the volume.
Band totalBand(const QString& name, const QString& label) {
    Band band;
    band.name = name;
    band.height = kRow;
    CellStyle labelStyle = boxed(kDataSize, HAlign::Left, true);
    labelStyle.stretch = true;
    band.add(QRectF(0, 0, columnX(3), kRow), label, labelStyle);
    for (size_t i = 3; i < columns().size(); ++i) {
        const Column& c = columns()[i];
        const QRectF rect(columnX(i), 0, c.width, kRow);
        if (c.summed) {
            CellStyle s = boxed(kDataSize, HAlign::Right, true);
            s.stretch = true;
            band.add(rect, QStringLiteral("[SUM(%1.%2)]").arg(kFrQTax, QLatin1String(c.field)), s);
        } else {
            band.add(rect, QStringLiteral("x"), boxed(kDataSize));
        }
    }
    return band;
}

constexpr double kFooterSize = 7.5;
constexpr double kPostWidth = 70;
constexpr double kSignerNameWidth = 92;

Band pageFooter(const FooterTexts& texts) {
    Band band;
    band.name = QStringLiteral("bPageFooter");
    double y = 3;
    const CellStyle label = text(kFooterSize);
    CellStyle value = text(kFooterSize, HAlign::Left, true);
    value.frames = report::frame::Bottom;
    // A long name and register number take more lines; the captions move down under them.
    value.stretch = true;
    CellStyle small = text(5.5, HAlign::Center);
    small.valign = VAlign::Top;
    band.add(QRectF(0, y, 75, 4.5),
             QStringLiteral("Исполнитель работ по отводу и таксации лесосеки:"), label);
    band.add(QRectF(76, y, 201, 4.5), QStringLiteral("[%1.Inspector_Name]").arg(kFrQTdc), value);
    y += 4.5;
    band.add(QRectF(76, y, 201, 3),
             QStringLiteral("фамилия, имя, отчество (при наличии), номер из реестра специалистов, "
                            "имеющих право на выполнение работ"),
             small);
    y += 3;
    band.add(QRectF(76, y, 201, 3), QStringLiteral("и оказание услуг по отводу и таксации лесосек"),
             small);
    y += 4;
    band.add(QRectF(0, y, kWidth, 4.5),
             QStringLiteral("       Юридическое лицо, индивидуальный предприниматель, использующий "
                            "леса и осуществляющий лесосечные работы, или его представитель:"),
             label);
    y += 6;
    CellStyle date = text(kFooterSize, HAlign::Center);
    date.frames = report::frame::Bottom;
    // The line the applicant signs on runs under his post and name, however many lines they
    // take: the row is as tall as the longer of the two, and its texts stand on the line.
    date.valign = VAlign::Bottom;
    report::detail::TextMeasure measure;
    const report::FontSpec font = date.font;
    const double row =
        std::max({4.5, measure.cellHeight(font, texts.applicantPost, kPostWidth, true),
                  measure.cellHeight(font, texts.applicantName, kSignerNameWidth, true)});
    CellStyle dateLabel = label;
    dateLabel.valign = VAlign::Bottom;
    band.add(QRectF(0, y, 10, row), QStringLiteral("Дата"), dateLabel);
    band.add(QRectF(10, y, 25, row), QStringLiteral("[%1.TdcDate]").arg(kFrQTdc), date);
    band.add(QRectF(45, y, kPostWidth, row), QStringLiteral("[%1.Applicant_Post]").arg(kFrQTdc),
             date);
    band.add(QRectF(125, y, 50, row), QString(), date);
    band.add(QRectF(185, y, kSignerNameWidth, row),
             QStringLiteral("[%1.Applicant_Name]").arg(kFrQTdc), date);
    y += row;
    band.add(QRectF(45, y, kPostWidth, 3), QStringLiteral("должность (при наличии)"), small);
    band.add(QRectF(125, y, 50, 3), QStringLiteral("подпись"), small);
    band.add(QRectF(185, y, kSignerNameWidth, 3),
             QStringLiteral("фамилия, имя, отчество (при наличии)"), small);
    y += 3;
    band.height = y;
    return band;
}

using ControlsSuspended = print_forms::QueriesSuspended;

}  // namespace

report::Report repTdc(const FooterTexts& footer) {
    report::Report r;
    r.name = QStringLiteral("repTdc");
    r.variables.insert(kCharacteristicNo, 0);
    report::Page page;
    page.name = QStringLiteral("Page1");
    page.paper = QSizeF(210, 297);
    page.landscape = true;
    page.margins = QMarginsF(10, 10, 10, 10);
    page.pageFooter = pageFooter(footer);

    DataBand rows;
    rows.dataset = kFrQTax;
    rows.header = titleBand();
    report::Group unit;
    unit.fields = QStringList{QStringLiteral("TaxationNumber")};
    Band unitHeader;
    unitHeader.name = QStringLiteral("GroupHeader1");
    unitHeader.visible = false;
    // Each unit numbers its characteristics anew, and starts with empty cells: a unit without
    // characteristics never shows the previous unit's last one.
    unitHeader.afterPrint = [](report::BandContext& context) {
        context.setVariable(kCharacteristicNo, 0);
        context.setText(kCharNo, QString());
        context.setText(kCharContent, QString());
    };
    unit.header = std::move(unitHeader);
    unit.footer = totalBand(QStringLiteral("bUnitTotal"), QStringLiteral("Всего по выделу:"));
    rows.groups.push_back(std::move(unit));
    rows.band = rowBand();
    rows.footer = totalBand(QStringLiteral("bTotal"), QStringLiteral("Итого по лесосеке:"));
    rows.blankRowWhenEmpty = true;
    page.data.push_back(std::move(rows));
    r.pages.push_back(std::move(page));
    return r;
}

QString RepTdcSql() {
    const QStringList columns = {
        QStringLiteral("h.ID"),
        QStringLiteral("h.TdcNumber"),
        QStringLiteral("h.TdcDate"),
        QStringLiteral("l.ForestryName"),
        QStringLiteral("l.SubForestryName"),
        QStringLiteral("l.Tract"),
        QStringLiteral("l.Quarter"),
        QStringLiteral("h.Inspector_ID"),
        tdc_sql::personName(QStringLiteral("h.Inspector_ID")) +
            QStringLiteral(" as Inspector_Name"),
        QStringLiteral("h.Applicant_ID"),
        tdc_sql::personName(QStringLiteral("h.Applicant_ID")) +
            QStringLiteral(" as Applicant_Name"),
        QStringLiteral(
            "(Select p.Emp_Post From Partners p Where p.ID = h.Applicant_ID) as Applicant_Post"),
        QStringLiteral("h.Signer_Date"),
        QStringLiteral("h.Signer_Org"),
        QStringLiteral("h.Contract_ID"),
        QStringLiteral("Trim(ifnull(c.Doc_Name, '') || ' ' || ifnull(c.Doc_Series, '') || ' №' || "
                       "ifnull(c.Doc_Number, '') || ' от ' || ifnull(c.Doc_Date, '')) as Contract"),
        QStringLiteral("c.Doc_Name as Contract_Name"),
        QStringLiteral("Trim(ifnull(c.Doc_Series, '') || ' №' || ifnull(c.Doc_Number, '')) as "
                       "Contract_Number"),
        QStringLiteral("c.Doc_Date as Contract_Date"),
    };
    // The project holds one description; should a second header have crept in, the print
    // still shows one.
    return QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(
               " From TDC_Header h Left Join ForestLocations l On h.Location_ID = l.ID Left Join "
               "Documents c On c.ID = h.Contract_ID Order By h.ID Limit 1");
}

void PrepareTaxDescCutting(const TaxDescCuttingPrintSources& s, report::PreparedReport& pages,
                           const report::Progress& progress) {
    if (s.dm == nullptr || s.qTax == nullptr) {
        throw base::Error(QStringLiteral("Не заданы наборы данных отчета"));
    }
    std::unique_ptr<db::Query> qRepTdc = s.dm->OpenSQL(RepTdcSql());
    qRepTdc->setObjectName(QStringLiteral("qRepTdc"));
    // The rows are read by number: no cursor moves, no scroll event fires.
    // The footer is laid out for the applicant's texts, which stand on every sheet.
    FooterTexts footer;
    if (!qRepTdc->isEmpty()) {
        footer.applicantPost = qRepTdc->fieldByName(QStringLiteral("Applicant_Post")).asString();
        footer.applicantName = qRepTdc->fieldByName(QStringLiteral("Applicant_Name")).asString();
    }
    report::QueryDataset tdc(*qRepTdc);
    report::QueryDataset taxRows(*s.qTax);
    UnitLines tax(taxRows);
    report::DataSources data;
    data.add(kFrQTdc, tdc);
    data.add(kFrQTax, tax);
    try {
        report::prepare(repTdc(footer), data, pages, report::PrepareMode::Clear, progress);
    } catch (...) {
        qRepTdc->close();
        throw;
    }
    qRepTdc->close();
}

}  // namespace tdc_print

void PrintTaxDescCutting(QWidget* owner, const TaxDescCuttingPrintSources& sources) {
    tdc_print::ControlsSuspended suspended({sources.qTdc, sources.qTax});
    report::PreparedReport pages;
    forms::PreviewPrepared(owner, pages, [&](const report::Progress& progress) {
        tdc_print::PrepareTaxDescCutting(sources, pages, progress);
    });
}
