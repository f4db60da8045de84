/*
 * Turns a table description into report bands. The header band gets a grid of column heads, then a
 * row of column numbers. The data band gets one cell per column, bound to a field of the table's
 * dataset. An optional total band and one footer band per group sum the number columns. Page and
 * frame-style helpers give the forms their A4 page and shared cell styles.
 */
#include "reports/periodic/common/print_tables.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <utility>

namespace periodic {

namespace {

using report::Band;
using report::CellStyle;
using report::HAlign;

// Each kind keeps the same boxed, stretching base style and differs only in alignment: text left,
// codes centred, numbers right. A number column also takes the display format when one is given.
CellStyle columnStyle(const TableStyle& style, ColumnKind kind, const char* format) {
    CellStyle s = report::boxedStyle(style.family, style.dataSize, HAlign::Left);
    s.stretch = true;
    switch (kind) {
        case ColumnKind::Text:
            break;
        case ColumnKind::Code:
            s.align = HAlign::Center;
            break;
        case ColumnKind::Number:
            s.align = HAlign::Right;
            if (format != nullptr) {
                s.format = QString::fromLatin1(format);
            }
            break;
    }
    return s;
}

CellStyle columnStyle(const TableStyle& style, const TableColumn& column) {
    return columnStyle(style, column.kind, column.format);
}

std::vector<double> widthsOf(const std::vector<TableColumn>& columns) {
    std::vector<double> out;
    for (const TableColumn& c : columns) {
        out.push_back(c.width);
    }
    return out;
}

QString ref(const QString& dataset, const char* field) {
    return QStringLiteral("[%1.%2]").arg(dataset, QLatin1String(field));
}

// Cells are laid left to right, each starting where the previous one's width ended. A cell is
// named "<table>_<field>" under BandAndField, otherwise by its field alone.
Band rowBand(const PrintedTable& table, const TableStyle& style) {
    Band band;
    band.name = table.name;
    band.height = style.row;
    double x = 0;
    for (const TableColumn& c : table.columns) {
        report::TextCell& cell = band.add(QRectF(x, 0, c.width, style.row),
                                          ref(table.dataset, c.field), columnStyle(style, c));
        cell.name = style.cellNames == CellNames::BandAndField
                        ? table.name + QLatin1Char('_') + QLatin1String(c.field)
                        : QString(QLatin1String(c.field));
        x += c.width;
    }
    return band;
}

// The first labelColumns columns merge into one bold label cell as wide as their widths together.
// With widths 10 and 30 and labelColumns 2, the label is 40 wide and the next cell starts at x =
// 40.
Band totalBand(const PrintedTable& table, const TableTotal& total, const TableStyle& style) {
    const std::vector<TableColumn>& columns = table.columns;
    Band band;
    band.name = total.name;
    band.height = style.row;
    double x = 0;
    size_t i = 0;
    if (total.labelColumns > 0) {
        for (; i < total.labelColumns; ++i) {
            x += columns[i].width;
        }
        CellStyle label = report::boxedStyle(style.family, style.dataSize, HAlign::Left, true);
        label.stretch = true;
        band.add(QRectF(0, 0, x, style.row), total.label, label);
    }
    // Number columns sum their field over the dataset. Every other column gets a centred "x", so
    // the total row stays boxed across the full width.
    for (; i < columns.size(); ++i) {
        const TableColumn& c = columns[i];
        if (c.kind == ColumnKind::Number) {
            band.add(QRectF(x, 0, c.width, style.row),
                     QStringLiteral("[SUM(%1.%2)]").arg(table.dataset, QLatin1String(c.field)),
                     columnStyle(style, c));
        } else {
            band.add(QRectF(x, 0, c.width, style.row), QStringLiteral("x"),
                     columnStyle(style, ColumnKind::Code, nullptr));
        }
        x += c.width;
    }
    return band;
}

}  // namespace

// Paper is A4 in millimetres, with 10 mm margins on every side.
report::Page formPage(const QString& name, bool landscape) {
    report::Page page;
    page.name = name;
    page.paper = QSizeF(210, 297);
    page.landscape = landscape;
    page.margins = QMarginsF(10, 10, 10, 10);
    return page;
}

FrameStyles frameStyles(const QString& family) {
    FrameStyles s = {
        .cell = report::boxedStyle(family, 7, HAlign::Left),
        .centred = report::boxedStyle(family, 7, HAlign::Center),
        .formName = report::boxedStyle(family, 10, HAlign::Center, true),
        .period = report::boxedStyle(family, 7, HAlign::Center, true),
        .caption = report::boxedStyle(family, 5.5, HAlign::Center),
    };
    // The period cell has no bottom frame and the caption cell no top frame, so one stacked above
    // the other reads as a single box. The period text sits at its bottom and the caption hugs its
    // top.
    s.period.frames = report::frame::Left | report::frame::Top | report::frame::Right;
    s.period.valign = report::VAlign::Bottom;
    s.caption.frames = report::frame::Left | report::frame::Bottom | report::frame::Right;
    s.caption.valign = report::VAlign::Top;
    return s;
}

report::DataBand printedTable(const PrintedTable& table, report::Band head, double top,
                              const TableStyle& style) {
    head.name = table.name + QStringLiteral("Head");
    const std::vector<double> widths = widthsOf(table.columns);
    const CellStyle heads = report::boxedStyle(style.family, style.headSize);
    // y advances by the height each added row returns. The head band's height ends up as top plus
    // the grid rows plus the column-number row.
    double y = top;
    y += report::addGrid(head, y, widths, table.heads, heads, style.headRow);
    y += report::addColumnNumbers(head, y, widths, heads, style.headRow);
    head.height = y;

    std::optional<Band> total;
    if (table.total) {
        total = totalBand(table, *table.total, style);
    }
    report::DataBand d = report::tableSection(table.dataset, std::move(head), rowBand(table, style),
                                              std::move(total));
    // Each group's footer is built by totalBand, so it sums the same number columns as the table
    // total.
    for (const TableGroup& g : table.groups) {
        report::Group group;
        group.fields = g.fields;
        group.footer = totalBand(table, g.footer, style);
        d.groups.push_back(std::move(group));
    }
    return d;
}

}  // namespace periodic
