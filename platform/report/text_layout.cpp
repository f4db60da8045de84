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

QFontMetricsF& TextMeasure::metrics(const FontSpec& font) {
    for (Entry& e : cache_) {
        if (e.spec == font) {
            return *e.metrics;
        }
    }
    cache_.push_back({font, std::make_unique<QFontMetricsF>(toQFont(font))});
    return *cache_.back().metrics;
}

double TextMeasure::cellHeight(const FontSpec& font, const QString& text, double widthMm,
                               bool wordWrap) {
    QFontMetricsF& fm = metrics(font);
    const double width = std::max(0.0, widthMm - 2 * kPaddingX) * kUnitsPerMm;
    double height = fm.height();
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
