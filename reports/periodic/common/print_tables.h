#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/report/layout.h"
#include "platform/report/template.h"

// The row tables of the periodic documents' printed forms: the framed heads with the row that
// numbers the columns, one framed row per record and the total lines. A form says its columns,
// its heads and its totals; everything else about the bands is the same in every form.
namespace periodic {

// How a column shows its field: texts at the left, codes and numbers of quarters, units and
// cutting areas centred, numbers at the right. The total lines sum the number columns and show
// "x" in the others.
enum class ColumnKind { Text, Code, Number };

struct TableColumn {
    double width;  // mm
    const char* field;
    ColumnKind kind;
    const char* format = nullptr;  // display picture of a number ("0.0000"); none: as stored
};

// How the cells of a row are named for the band callbacks: by their field, or by the row band's
// name and the field ("bData1_Area").
enum class CellNames { Field, BandAndField };

// The sizes a form prints its tables in.
struct TableStyle {
    QString family;
    double headSize;  // heads and column numbers, points
    double dataSize;  // rows and totals, points
    double row;       // a row's and a total line's least height, mm
    double headRow;   // a head row's least height, mm
    CellNames cellNames = CellNames::Field;
};

// A total line: the label in bold over the first labelColumns columns (no label cell for none),
// then the sums of the number columns, "x" in the others.
struct TableTotal {
    QString name;  // the band's
    QString label;
    size_t labelColumns;
};

// A subtotal line after the rows of one value of the fields; no group heading is printed.
struct TableGroup {
    QStringList fields;
    TableTotal footer;
};

struct PrintedTable {
    QString dataset;
    QString name;  // the row band's; the head band is name + "Head"
    std::vector<TableColumn> columns = {};
    std::vector<report::GridCell> heads = {};        // laid over the columns in the head style
    std::optional<TableTotal> total = std::nullopt;  // after the last row
    std::vector<TableGroup> groups = {};             // outermost first
};

// The table over the rows of its dataset (report::tableSection: the head again on every
// further sheet; without rows, the head, one blank row and the total). `head` holds whatever
// the form prints above `top`; the heads and the column numbers go under it, and the band ends
// under the numbers. A row grows to its longest text.
report::DataBand printedTable(const PrintedTable& table, report::Band head, double top,
                              const TableStyle& style);

}  // namespace periodic
