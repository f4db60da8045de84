#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/report/layout.h"
#include "platform/report/template.h"

// The tables of the periodic documents' printed forms: the sheet they are laid out for, the
// styles of the frame table over a form, and the row tables with their framed heads, the row that
// numbers the columns, one framed row per record and the total lines. A form says its columns, its
// heads and its totals; everything else about the bands is the same in every form.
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

// The sheet every periodic form is printed on: A4, margins of 10 mm; its tables are laid out
// for the width between the margins.
inline constexpr double kPortraitWidth = 190;
inline constexpr double kLandscapeWidth = 277;

report::Page formPage(const QString& name, bool landscape = false);

// The styles of the frame table over a portrait form (who files it, to whom, by when and how
// often, the form's name, the order that approved it), in the form's font family: the texts,
// the centred texts, the form's name, and a period ("Ежемесячно") over its small caption, the
// two in one frame.
struct FrameStyles {
    report::CellStyle cell;
    report::CellStyle centred;
    report::CellStyle formName;
    report::CellStyle period;
    report::CellStyle caption;
};

FrameStyles frameStyles(const QString& family);

// The parts one after the other: a table's columns or heads put together from the pieces that
// several tables of a form share.
template <class T>
std::vector<T> joined(std::initializer_list<std::vector<T>> parts) {
    std::vector<T> out;
    for (const std::vector<T>& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The table over the rows of its dataset (report::tableSection: the head again on every
// further sheet; without rows, the head, one blank row and the total). `head` holds whatever
// the form prints above `top`; the heads and the column numbers go under it, and the band ends
// under the numbers. A row grows to its longest text.
report::DataBand printedTable(const PrintedTable& table, report::Band head, double top,
                              const TableStyle& style);

}  // namespace periodic
