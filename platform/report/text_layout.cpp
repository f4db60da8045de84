#include "platform/report/text_layout.h"

#include <cmath>

namespace report::detail {

QFont toQFont(const FontSpec& spec) {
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

QFontMetricsF& TextMeasure::metrics(const FontSpec& font) {
    for (Entry& e : cache_) {
        if (e.spec == font) {
            return *e.metrics;
        }
    }
    cache_.push_back({font, std::make_unique<QFontMetricsF>(toQFont(font))});
    return *cache_.back().metrics;
}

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

}  // namespace report::detail
