#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/report/prepared.h"
#include "platform/report/template.h"

// Fonts and text measurement shared by preparing and rendering, so that a row grown to fit its
// text on preparation holds exactly that text when painted, on screen, paper and PDF alike.
namespace report::detail {

// Painting and measuring happen in a device-independent unit of 0.01 mm: fonts get integral
// pixel sizes in that unit and the painter is scaled to the device.
inline constexpr double kUnitsPerMm = 100.0;
// The gap between a cell's frame and its text.
inline constexpr double kPaddingX = 0.5;
inline constexpr double kPaddingY = 0.3;

QFont toQFont(const FontSpec& spec);
int textFlags(HAlign align, VAlign valign, bool wordWrap);
// The rectangle of the text inside a cell, in layout units.
QRectF textRect(const QRectF& cellMm);

// The text as a word-wrapped cell of the given inner width (layout units) lays it out. A word
// wider than the cell, or the part of a hyphenated word up to its hyphen, gets zero-width
// spaces where its lines are full, so that it begins on a line of its own and breaks at the
// cell's edge instead of running over the frame. Breaks the text already allows (spaces, line
// feeds, zero-width spaces) are kept; a text that fits is returned as it is.
QString breakLongWords(const QFontMetricsF& fm, const QString& text, double width);

// The page layout of a sheet: its paper and orientation, no margins (the sheet carries its
// own), for printers and PDF writers.
QPageLayout pageLayout(const PreparedPage& page);

// A cell's text broken where its lines stop fitting a height: the lines that fit, and the rest
// from the line after them on. Together they hold every character of the text but the line
// feed or blanks where it broke.
struct TextBreak {
    enum Kind : quint8 {
        Whole,  // the whole text fits: first is the text
        None,   // not even its first line fits: rest is the text
        Split,
    };
    Kind kind = Whole;
    QString first;
    QString rest;
};

// Measures texts; keeps one metrics object per font it has seen.
class TextMeasure {
  public:
    // The height in mm that a cell of the given width needs to show the text, padding
    // included.
    double cellHeight(const FontSpec& font, const QString& text, double widthMm, bool wordWrap);

    // The size in points at which the text stands on one line of a cell of the given width:
    // the font's own size where it does, else the largest size down to smallest (in steps of a
    // tenth of a point) at which it does; nothing where even that is too wide.
    std::optional<double> oneLineSize(const FontSpec& font, const QString& text, double widthMm,
                                      double smallest);

    // The text of a cell of the given width broken at the last line boundary that leaves its
    // first part no higher than heightMm (padding included), as cellHeight measures it.
    TextBreak breakAt(const FontSpec& font, const QString& text, double widthMm, double heightMm,
                      bool wordWrap);

  private:
    struct Entry {
        FontSpec spec;
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
    };
    Entry& entry(const FontSpec& font);
    QFontMetricsF& metrics(const FontSpec& font);
    std::vector<Entry> cache_;
};

}  // namespace report::detail
