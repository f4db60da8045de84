#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace report {

class BandContext;

// A report template: pages of bands of framed text cells. Templates are plain data, built in
// code by the dialog that owns the report or read from a template file (template_file.h);
// the few behaviours that need code are native callbacks set by the owner. All lengths are
// millimetres, font sizes points.

enum class HAlign : quint8 { Left, Center, Right };
enum class VAlign : quint8 { Top, Center, Bottom };

// The sides of a cell's frame, combined with |.
namespace frame {
inline constexpr quint8 None = 0;
inline constexpr quint8 Left = 1;
inline constexpr quint8 Top = 2;
inline constexpr quint8 Right = 4;
inline constexpr quint8 Bottom = 8;
inline constexpr quint8 All = Left | Top | Right | Bottom;
}  // namespace frame

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 8.0;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// How a cell looks; shared by the cells of a table row through addRow().
struct CellStyle {
    FontSpec font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Center;
    quint8 frames = frame::None;
    double frameWidth = 0.2;  // mm
    // Display picture of the numbers the cell shows ("0.00", "0.0000"; base::formatNumber);
    // empty: numbers print as stored.
    QString format;
    bool wordWrap = true;
    // The cell grows downwards to fit its text, wherever it stands in its band: the cells
    // below its bottom edge move down as far, the cells ending where it ends grow with it (a
    // table row stays even), and the band grows with them; every cell of the band that
    // reaches the band's bottom grows to the new bottom. The cells of the heads and totals
    // around a table's rows (headers and footers of data bands and groups) always do.
    bool stretch = false;
    // A value equal to the one in the row just above (same band, printed right before on the
    // same sheet) is merged with it: one cell spans both rows and shows the text once.
    bool merge = false;
};

// A text cell. The text is literal except for bracketed references, joined with the literal
// text around them:
//   [dataset.Field] or [dataset."Field"]  the field of the dataset's current row
//   [Name]                                the report variable Name
//   [SUM(dataset.Field)]                  the sum of the field over the rows the band covers:
//                                         a group footer its group, a data footer its data
//                                         band, any other band the whole page's rows
//   [[                                    a literal '['
// An unknown dataset, field or variable is an error when the report is prepared.
struct TextCell : CellStyle {
    QString name;  // optional; callbacks address cells by it (BandContext::setText)
    QRectF rect;   // relative to the band's top-left corner
    QString text;
};

using BandCallback = std::function<void(BandContext&)>;

struct Band {
    QString name;
    double height = 0;
    std::vector<TextCell> cells;
    // An invisible band prints nothing and takes no space (a group header used only for its
    // condition and callbacks).
    bool visible = true;
    BandCallback beforePrint;  // may change texts, variables, the band's height or visibility
    BandCallback afterPrint;

    TextCell& add(const QRectF& rect, const QString& text, const CellStyle& style = {});
};

// A break in the rows of a data band: a new group starts whenever the key changes from the
// previous row. The key is the fields of the band's dataset (their texts joined), or, when no
// field is given, the text of the condition (a cell text with references).
struct Group {
    QStringList fields;
    QString condition;
    std::optional<Band> header;
    std::optional<Band> footer;
};

// A row of a filter: the data band prints only the rows whose field shows the same text as
// the value, a cell text evaluated at the time (so "[master.Field]" links a detail to the
// current row of its master).
struct FilterTerm {
    QString field;
    QString equals;
};

// Bands over the rows of a dataset, printed in this order: header, then for every row the
// group headers that open, the band itself, the detail data bands, the group footers that
// close; the footer after the last row.
struct DataBand {
    QString dataset;  // empty: the band prints once, without a dataset
    std::vector<FilterTerm> filter;
    std::optional<Band> header;
    bool repeatHeader = false;  // the header is printed again at the top of every new sheet
    std::vector<Group> groups;  // outermost first
    Band band;
    std::vector<DataBand> details;
    std::optional<Band> footer;
    bool newPagePerRow = false;  // every row after the first begins a new sheet
    // When no row is to be printed: the header, one blank row (the dataset's fields show
    // nothing) and the footer are printed all the same. Otherwise nothing of the band prints.
    bool blankRowWhenEmpty = false;
};

// A template page. It begins a new sheet and runs over as many sheets as its bands need.
struct Page {
    QString name;
    QSizeF paper{210, 297};  // the sheet in portrait: A4
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};
    std::optional<Band> title;       // once, at the top of the page's first sheet
    std::optional<Band> pageHeader;  // at the top of every sheet
    std::optional<Band> pageFooter;  // at the bottom of every sheet
    std::vector<DataBand> data;
    std::optional<Band> summary;  // once, after the last data band

    // The sheet as printed, landscape applied.
    QSizeF sheetSize() const;
    // The width between the margins.
    double contentWidth() const;
};

struct Report {
    QString name;
    std::vector<Page> pages;
    QVariantMap variables;  // the report variables; callbacks may change them while preparing
    BandCallback beforeBandPrint;  // called before every band's own beforePrint

    // The band with this name anywhere in the report (data bands by the name of their row
    // band), or nullptr.
    Band* findBand(const QString& name);
    const Band* findBand(const QString& name) const;
    // Every band of the report, in print order of the design.
    void forEachBand(const std::function<void(Band&)>& fn);
};

// Lays framed cells side by side: cell i spans widths[i], starting at x, all of the given
// top and height, with texts[i] (missing texts are empty). Returns the right edge.
double addRow(Band& band, double x, double top, double height, std::span<const double> widths,
              const QStringList& texts, const CellStyle& style);

}  // namespace report
