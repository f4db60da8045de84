/*
 * Converts font specs to QFonts in the 0.01 mm layout unit and measures cell texts with them: the
 * height a cell needs, the largest size that keeps a text on one line, and where a text must break
 * to fit a height. cellHeight and breakAt both measure the text as breakLongWords rewrites it, and
 * breakAt asks cellHeight again and again whether a first part fits. TextMeasure caches one QFont
 * and one metrics object for each FontSpec it has seen.
 */
#include "platform/report/text_layout.h"

#include <QTextLayout>
#include <cmath>

namespace report::detail {

QFont toQFont(const FontSpec& spec) {
    // A 10 pt font gets 10 × 25.4 / 72 = 3.528 mm, rounded to 353 units; any size that rounds
    // below one unit still gets 1.
    QFont font(spec.family);
    // Points to layout units: 1 pt = 25.4 / 72 mm.
    font.setPixelSize(
        std::max(1, static_cast<int>(std::lround(spec.size * 25.4 / 72.0 * kUnitsPerMm))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // Metrics must scale linearly from the layout unit to any device.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

int textFlags(HAlign align, VAlign valign, bool wordWrap) {
    int flags = 0;
    switch (align) {
        case HAlign::Left:
            flags |= Qt::AlignLeft;
            break;
        case HAlign::Center:
            flags |= Qt::AlignHCenter;
            break;
        case HAlign::Right:
            flags |= Qt::AlignRight;
            break;
    }
    switch (valign) {
        case VAlign::Top:
            flags |= Qt::AlignTop;
            break;
        case VAlign::Center:
            flags |= Qt::AlignVCenter;
            break;
        case VAlign::Bottom:
            flags |= Qt::AlignBottom;
            break;
    }
    if (wordWrap) {
        flags |= Qt::TextWordWrap;
    }
    return flags;
}

// Insets the cell by the padding, then scales it to layout units, with width and height never
// below 0: a 10 × 5 mm cell at the origin gives (50, 30, 900, 440).
QRectF textRect(const QRectF& cellMm) {
    const QRectF r = cellMm.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    return QRectF(r.left() * kUnitsPerMm, r.top() * kUnitsPerMm,
                  std::max(0.0, r.width()) * kUnitsPerMm, std::max(0.0, r.height()) * kUnitsPerMm);
}

namespace {

constexpr QChar kZeroWidthSpace(0x200B);

// Spaces the lines may break at; the no-break spaces hold their words together.
bool breaksAt(QChar c) {
    return c.isSpace() && c != QChar(0x00A0) && c != QChar(0x2007) && c != QChar(0x202F);
}

}  // namespace

QString breakLongWords(const QFontMetricsF& fm, const QString& text, double width) {
    if (fm.horizontalAdvance(text) <= width) {
        return text;
    }
    QString out;
    out.reserve(text.size() + 8);
    QString part;
    // A part too wide is cut into pieces that each fill a line.
    const auto flush = [&] {
        if (fm.horizontalAdvance(part) > width) {
            QString piece;
            for (const QChar c : part) {
                // A piece closes before a character that would make it wider than the line, but
                // never before a low surrogate, so a surrogate pair stays together; a single
                // character wider than the line still forms a piece of its own.
                if (!piece.isEmpty() && !c.isLowSurrogate() &&
                    fm.horizontalAdvance(piece + c) > width) {
                    out += piece;
                    out += kZeroWidthSpace;
                    piece.clear();
                }
                piece += c;
            }
            out += piece;
        } else {
            out += part;
        }
        part.clear();
    };
    for (const QChar c : text) {
        if (breaksAt(c) || c == kZeroWidthSpace) {
            flush();
            out += c;
        } else {
            part += c;
            if (c == QLatin1Char('-')) {
                flush();
            }
        }
    }
    flush();
    return out;
}

// Linear search by spec; a miss appends a new entry. The metrics sit on the heap, so references
// that metrics() returns survive later pushes that move the entries.
TextMeasure::Entry& TextMeasure::entry(const FontSpec& font) {
    for (Entry& e : cache_) {
        if (e.spec == font) {
            return e;
        }
    }
    const QFont qfont = toQFont(font);
    cache_.push_back({font, qfont, std::make_unique<QFontMetricsF>(qfont)});
    return cache_.back();
}

QFontMetricsF& TextMeasure::metrics(const FontSpec& font) {
    return *entry(font).metrics;
}

// An empty or one-line text takes one line's height; only a text with a line feed, or a wrapped
// text wider than the inner width, is measured with boundingRect. Without wrap, a text that is too
// wide still counts as one line. The result, back in mm, gets the vertical padding twice.
double TextMeasure::cellHeight(const FontSpec& font, const QString& given, double widthMm,
                               bool wordWrap) {
    QFontMetricsF& fm = metrics(font);
    const double width = std::max(0.0, widthMm - 2 * kPaddingX) * kUnitsPerMm;
    double height = fm.height();
    const QString text = wordWrap ? breakLongWords(fm, given, width) : given;
    if (!text.isEmpty()) {
        const bool oneLine =
            !text.contains(QLatin1Char('\n')) && (!wordWrap || fm.horizontalAdvance(text) <= width);
        if (!oneLine) {
            const int flags = wordWrap ? Qt::TextWordWrap : 0;
            height = fm.boundingRect(QRectF(0, 0, width, 1e9), flags, text).height();
        }
    }
    return height / kUnitsPerMm + 2 * kPaddingY;
}

std::optional<double> TextMeasure::oneLineSize(const FontSpec& font, const QString& text,
                                               double widthMm, double smallest) {
    const double width = std::max(0.0, widthMm - 2 * kPaddingX) * kUnitsPerMm;
    const double advance = metrics(font).horizontalAdvance(text);
    if (advance <= width) {
        return font.size;
    }
    if (text.contains(QLatin1Char('\n')) || advance <= 0) {
        return std::nullopt;
    }
    // Widths grow with the size nearly in proportion; the pixel sizes of the layout unit make
    // them step a little, so each guess is measured.
    FontSpec smaller = font;
    // The first guess scales the size by the overflow, floored to a tenth: 10 pt with advance 1000
    // in width 800 starts at 8.0 pt. Each failure steps 0.1 pt down; the 1e-9 lets the accumulated
    // steps still reach smallest. Every size tried adds a cache entry.
    for (double size = std::floor(font.size * width / advance * 10) / 10; size >= smallest - 1e-9;
         size -= 0.1) {
        smaller.size = size;
        if (metrics(smaller).horizontalAdvance(text) <= width) {
            return size;
        }
    }
    return std::nullopt;
}

TextBreak TextMeasure::breakAt(const FontSpec& font, const QString& text, double widthMm,
                               double heightMm, bool wordWrap) {
    constexpr double kSlack = 1e-6;  // mm
    TextBreak out;
    if (cellHeight(font, text, widthMm, wordWrap) <= heightMm + kSlack) {
        out.first = text;
        return out;
    }
    out.kind = TextBreak::None;
    out.rest = text;
    Entry& e = entry(font);
    const double width = std::max(0.0, widthMm - 2 * kPaddingX) * kUnitsPerMm;
    // The lines as the cell lays them out: long words cut where the cell ends, line feeds as
    // the painter takes them.
    const QString laid = wordWrap ? breakLongWords(*e.metrics, text, width) : text;
    QString shaped = laid;
    // QTextLayout breaks a line at a line separator, not at a line feed; the one-for-one swap
    // keeps positions in shaped equal to those in laid.
    shaped.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    QTextLayout layout(shaped, e.font);
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    std::vector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    // Where each line starts in the text itself: the layout's text differs from it only by the
    // zero-width spaces breakLongWords put in.
    std::vector<qsizetype> cuts;
    // i walks laid and j walks the text, and j moves only where the characters agree, so an
    // inserted zero-width space advances i alone. When i reaches the next line's start, j is that
    // start in the text; cuts at 0 or at the text's end are dropped.
    qsizetype j = 0;
    size_t next = 1;
    for (qsizetype i = 0; i <= laid.size() && next < starts.size(); ++i) {
        if (i == starts[next]) {
            if (j > 0 && j < text.size()) {
                cuts.push_back(j);
            }
            ++next;
        }
        if (i < laid.size() && j < text.size() && laid.at(i) == text.at(j)) {
            ++j;
        }
    }
    // Trims trailing blanks and zero-width spaces but stops at a line feed, then drops one final
    // line feed; e.g. a first part of 'word ' gives 'word'.
    const auto firstPart = [&](qsizetype cut) {
        QString first = text.left(cut);
        while (!first.isEmpty() && first.back() != QLatin1Char('\n') &&
               (first.back().isSpace() || first.back() == QChar(0x200B))) {
            first.chop(1);
        }
        if (first.endsWith(QLatin1Char('\n'))) {
            first.chop(1);
        }
        return first;
    };
    // The first parts grow with the lines they hold: the last one that fits is found by halving.
    qsizetype lo = 0;
    auto hi = static_cast<qsizetype>(cuts.size());
    while (lo < hi) {
        // Rounding up lets lo move when mid fits. With three cuts where only the first two fit:
        // mid 2 fits (lo = 2), mid 3 fails (hi = 2), so the cut after two lines is used.
        const qsizetype mid = (lo + hi + 1) / 2;
        const QString first = firstPart(cuts[static_cast<size_t>(mid - 1)]);
        if (cellHeight(font, first, widthMm, wordWrap) <= heightMm + kSlack) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    if (lo == 0) {
        return out;
    }
    const qsizetype cut = cuts[static_cast<size_t>(lo - 1)];
    out.kind = TextBreak::Split;
    out.first = firstPart(cut);
    out.rest = text.mid(cut);
    return out;
}

}  // namespace report::detail
