#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/report/template.h"

// Helpers for templates built in code: tables of framed cells spanning rows and columns, and
// texts as high as they need, measured the way the engine lays them out.
namespace report {

// A style of the font family and size (points), aligned and bold as given, without frames.
CellStyle textStyle(const QString& family, double size, HAlign align = HAlign::Left,
                    bool bold = false);
// The same, framed on every side.
CellStyle boxedStyle(const QString& family, double size, HAlign align = HAlign::Center,
                     bool bold = false);

// The height in mm that a cell of the given width needs to show the text in the style.
double textHeight(const CellStyle& style, const QString& text, double width);

// A text cell of the given width at (x, top), as high as the text needs (at least minHeight).
// Returns its height.
double addText(Band& band, double x, double top, double width, const QString& text,
               const CellStyle& style, double minHeight = 0);

// A cell of a framed table: it spans `rows` rows from `row` and `cols` columns from `col`.
struct GridCell {
    int row;
    int col;
    int rows;
    int cols;
    QString text;
    std::optional<CellStyle> style = std::nullopt;  // the table's style when empty
};

// Lays a table of cells over the columns at `top` of the band, the first column at the
// band's left edge. Every row is as high as its cells need to show their texts whole (at
// least minRow); a cell spanning several rows grows the last of them when the rows are not
// enough. Returns the table's height.
double addGrid(Band& band, double top, const std::vector<double>& widths,
               const std::vector<GridCell>& cells, const CellStyle& style, double minRow);

// The row numbering the columns 1, 2, ... under a table's heads, as high as the numbers need
// (at least minRow). Returns its height.
double addColumnNumbers(Band& band, double top, const std::vector<double>& widths,
                        const CellStyle& style, double minRow);

// A table over the rows of the dataset: the head (again at the top of every further sheet), a
// row band per record, the total after the last; without records, the head, one blank row and
// the total all the same.
DataBand tableSection(const QString& dataset, Band head, Band rows,
                      std::optional<Band> total = std::nullopt);

}  // namespace report
