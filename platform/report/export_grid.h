#pragma once

#include <QString>
#include <vector>

#include "platform/report/prepared.h"

// The sheets as grids of rows and columns, for the exports whose documents are tables
// (DOCX, XLSX): every cell edge of a sheet becomes a grid line, and each cell spans the grid
// rows and columns between its edges.
namespace report::detail {

// Edges a hair apart (less than the tolerance) are one grid line.
class EdgeSet {
  public:
    void add(double v) { values_.push_back(v); }
    void finish();
    // The index of the grid line nearest to v. REQUIRES: finish() was called, v was added.
    int index(double v) const;
    const std::vector<double>& edges() const { return edges_; }
    int count() const { return static_cast<int>(edges_.size()); }
    // Whether each of other's grid lines is one of these (less than the tolerance apart).
    // REQUIRES: both finished.
    bool covers(const EdgeSet& other) const;

  private:
    std::vector<double> values_;
    std::vector<double> edges_;
};

struct GridCell {
    const PreparedText* item = nullptr;
    int row = 0;
    int col = 0;
    int rows = 1;
    int cols = 1;
};

struct SheetGrid {
    std::vector<double> xs;  // column edges, mm
    std::vector<double> ys;  // row edges, mm
    std::vector<GridCell> cells;
    // The cell covering each grid position (row-major), or -1.
    std::vector<int> owner;
    int rowCount() const { return static_cast<int>(ys.size()) - 1; }
    int colCount() const { return static_cast<int>(xs.size()) - 1; }
    int at(int row, int col) const {
        return owner[static_cast<size_t>(row) * static_cast<size_t>(colCount()) +
                     static_cast<size_t>(col)];
    }
};

// A cell's text as a word processor or spreadsheet is to show it: only what XML allows (texts
// other programs stored may hold anything), and a tab as the blank the print shows, where an
// office program would jump to its next tab stop or drop it.
QString officeText(const QString& text);

// Whether an item shows anything (text or a frame).
bool visible(const PreparedText& item);

// The column edges of a sheet: the left and right edges of every item it shows.
EdgeSet columnEdges(const PreparedPage& page);

// The grid of one sheet. With columns, the sheet uses those column edges (shared by several
// sheets); the origin edges are added to the sheet's own. A cell that would overlap one
// placed before it is left out.
SheetGrid buildGrid(const PreparedPage& page, const EdgeSet* columns, double originX,
                    double originY);

}  // namespace report::detail
