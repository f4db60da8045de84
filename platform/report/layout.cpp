/*
 * Builds template cells from code: plain and framed styles, text cells as high as their text,
 * framed grids whose cells span rows and columns, a numbered column row, and a data section around
 * head, row and total bands. Heights come from detail::TextMeasure, so textHeight, addText and
 * addGrid measure text the same way. addGrid first derives column edges from the widths, then row
 * heights from the measured cells, and only then adds each cell to the band. addColumnNumbers is a
 * one-row grid built on addGrid.
 */
#include "platform/report/layout.h"

#include <QRectF>
#include <algorithm>
#include <vector>

#include "platform/report/text_layout.h"

namespace report {

CellStyle textStyle(const QString& family, double size, HAlign align, bool bold) {
    CellStyle s;
    s.font.family = family;
    s.font.size = size;
    s.font.bold = bold;
    s.align = align;
    return s;
}

CellStyle boxedStyle(const QString& family, double size, HAlign align, bool bold) {
    // Starts from the unframed style, so the two helpers differ only in their frames.
    CellStyle s = textStyle(family, size, align, bold);
    s.frames = frame::All;
    return s;
}

double textHeight(const CellStyle& style, const QString& text, double width) {
    detail::TextMeasure measure;
    return measure.cellHeight(style.font, text, width, style.wordWrap);
}

double addText(Band& band, double x, double top, double width, const QString& text,
               const CellStyle& style, double minHeight) {
    // The measured height wins whenever it exceeds minHeight, so text is never clipped by a small
    // minimum.
    const double height = std::max(minHeight, textHeight(style, text, width));
    band.add(QRectF(x, top, width, height), text, style);
    return height;
}

double addGrid(Band& band, double top, const std::vector<double>& widths,
               const std::vector<GridCell>& cells, const CellStyle& style, double minRow) {
    // The row count is the furthest row any cell reaches: a cell at row 2 spanning 2 rows makes 4
    // rows. With no cells it stays 0 and the grid adds nothing.
    int rowCount = 0;
    for (const GridCell& c : cells) {
        rowCount = std::max(rowCount, c.row + c.rows);
    }
    // Column edges as running sums: widths {20, 30} give xs {0, 20, 50}, so a cell's x is xs[col]
    // and its width spans xs[col] to xs[col + cols].
    std::vector<double> xs(widths.size() + 1, 0.0);
    for (size_t i = 0; i < widths.size(); ++i) {
        xs[i + 1] = xs[i] + widths[i];
    }
    const auto styleOf = [&](const GridCell& c) -> const CellStyle& {
        return c.style ? *c.style : style;
    };
    const auto widthOf = [&](const GridCell& c) {
        return xs[static_cast<size_t>(c.col + c.cols)] - xs[static_cast<size_t>(c.col)];
    };
    // Cells of one row first, so that a spanning cell only adds what its rows still lack.
    std::vector<const GridCell*> order;
    for (const GridCell& c : cells) {
        order.push_back(&c);
    }
    // Sorting by span puts single-row cells first, and the stable sort keeps input order among
    // cells of equal span.
    std::stable_sort(order.begin(), order.end(),
                     [](const GridCell* a, const GridCell* b) { return a->rows < b->rows; });
    std::vector<double> heights(static_cast<size_t>(rowCount), minRow);
    detail::TextMeasure measure;
    for (const GridCell* c : order) {
        const CellStyle& s = styleOf(*c);
        const double need = measure.cellHeight(s.font, c->text, widthOf(*c), s.wordWrap);
        double have = 0;
        for (int r = c->row; r < c->row + c->rows; ++r) {
            have += heights[static_cast<size_t>(r)];
        }
        // Only the shortfall goes to the last spanned row: rows of 5 and 5 under a cell needing 14
        // become 5 and 9.
        if (need > have) {
            heights[static_cast<size_t>(c->row + c->rows - 1)] += need - have;
        }
    }
    // Row tops as running sums from top; ys.back() is the grid's bottom edge.
    std::vector<double> ys(static_cast<size_t>(rowCount) + 1, top);
    for (size_t r = 0; r < heights.size(); ++r) {
        ys[r + 1] = ys[r] + heights[r];
    }
    for (const GridCell& c : cells) {
        const auto r0 = static_cast<size_t>(c.row);
        const auto r1 = static_cast<size_t>(c.row + c.rows);
        band.add(QRectF(xs[static_cast<size_t>(c.col)], ys[r0], widthOf(c), ys[r1] - ys[r0]),
                 c.text, styleOf(c));
    }
    // Zero when there are no rows.
    return ys.back() - top;
}

double addColumnNumbers(Band& band, double top, const std::vector<double>& widths,
                        const CellStyle& style, double minRow) {
    std::vector<GridCell> numbers;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Each number is its 1-based column, all in row 0 with no span.
        numbers.push_back({0, static_cast<int>(i), 1, 1, QString::number(i + 1)});
    }
    return addGrid(band, top, widths, numbers, style, minRow);
}

DataBand tableSection(const QString& dataset, Band head, Band rows, std::optional<Band> total) {
    DataBand d;
    d.dataset = dataset;
    d.header = std::move(head);
    // The head is repeated on each further sheet, and an empty dataset still gets one blank row.
    d.repeatHeader = true;
    d.band = std::move(rows);
    d.footer = std::move(total);
    d.blankRowWhenEmpty = true;
    return d;
}

}  // namespace report
