/*
 * Gives the plain template types their few behaviours: adding a cell to a band, sizing a page,
 * walking every band in the design's print order, finding a band by name, and laying out a table
 * row.
 */
#include "platform/report/template.h"

namespace report {

TextCell& Band::add(const QRectF& rect, const QString& text, const CellStyle& style) {
    TextCell cell;
    // The whole style is copied through the CellStyle base in one assignment; the cell's name
    // stays empty.
    static_cast<CellStyle&>(cell) = style;
    cell.rect = rect;
    cell.text = text;
    cells.push_back(std::move(cell));
    // The reference stays valid only until the next cell is added, since that may reallocate the
    // vector.
    return cells.back();
}

QSizeF Page::sheetSize() const {
    return landscape ? paper.transposed() : paper;
}

double Page::contentWidth() const {
    return sheetSize().width() - margins.left() - margins.right();
}

namespace {

// Header, group headers outermost first, the row band, each detail band in depth, group footers
// innermost first, then the footer.
void visit(DataBand& d, const std::function<void(Band&)>& fn) {
    if (d.header) {
        fn(*d.header);
    }
    for (Group& g : d.groups) {
        if (g.header) {
            fn(*g.header);
        }
    }
    fn(d.band);
    for (DataBand& detail : d.details) {
        visit(detail, fn);
    }
    for (auto it = d.groups.rbegin(); it != d.groups.rend(); ++it) {
        if (it->footer) {
            fn(*it->footer);
        }
    }
    if (d.footer) {
        fn(*d.footer);
    }
}

}  // namespace

void Report::forEachBand(const std::function<void(Band&)>& fn) {
    for (Page& page : pages) {
        if (page.pageHeader) {
            fn(*page.pageHeader);
        }
        if (page.title) {
            fn(*page.title);
        }
        for (DataBand& d : page.data) {
            visit(d, fn);
        }
        if (page.summary) {
            fn(*page.summary);
        }
        if (page.pageFooter) {
            fn(*page.pageFooter);
        }
    }
}

Band* Report::findBand(const QString& name) {
    Band* found = nullptr;
    forEachBand([&](Band& b) {
        // The walk cannot be cut short, so every band is visited and only the first one bearing
        // the name is kept.
        if (!found && b.name == name) {
            found = &b;
        }
    });
    return found;
}

const Band* Report::findBand(const QString& name) const {
    return const_cast<Report*>(this)->findBand(name);
}

double addRow(Band& band, double x, double top, double height, std::span<const double> widths,
              const QStringList& texts, const CellStyle& style) {
    for (size_t i = 0; i < widths.size(); ++i) {
        const QString text = i < static_cast<size_t>(texts.size()) ? texts.at(i) : QString();
        band.add(QRectF(x, top, widths[i], height), text, style);
        x += widths[i];
    }
    return x;
}

}  // namespace report
