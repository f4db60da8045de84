#pragma once

// Test support: what a prepared report cuts off. Header-only, for the tests of every printed
// form.

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStringList>

#include "platform/report/prepared.h"
#include "platform/report/text_layout.h"

namespace report::testing {

// One line per text that leaves the printable area of its sheet, per word wider than its cell
// (lines break at blanks, after hyphens and where the layout breaks a long word) and per text
// higher than its cell. Empty when nothing is cut off.
inline QStringList cutOffTexts(const PreparedReport& pages) {
    detail::TextMeasure measure;
    const QRegularExpression breaks("[\\s\\x{200B}]+|(?<=-)");
    QStringList cut;
    for (const PreparedPage& page : pages.pages()) {
        const QRectF body(QPointF(page.margins.left(), page.margins.top()),
                          QPointF(page.size.width() - page.margins.right(),
                                  page.size.height() - page.margins.bottom()));
        for (const PreparedText& item : page.items) {
            if (!body.adjusted(-0.01, -0.01, 0.01, 0.01).contains(item.rect)) {
                cut << QString("%1: off the sheet").arg(item.text);
            }
            if (item.text.trimmed().isEmpty()) {
                continue;
            }
            const FontSpec& spec = pages.font(item.font);
            const QFontMetricsF fm(detail::toQFont(spec));
            const double width = (item.rect.width() - 2 * detail::kPaddingX) * detail::kUnitsPerMm;
            // The words as the layout breaks them where their cell ends.
            const QString laid =
                item.wordWrap ? detail::breakLongWords(fm, item.text, width) : item.text;
            for (const QString& word : laid.split(breaks, Qt::SkipEmptyParts)) {
                if (fm.horizontalAdvance(word) > width + 1) {
                    cut << QString("%1 (%2 mm): %3")
                               .arg(item.text)
                               .arg(item.rect.width())
                               .arg(word);
                }
            }
            if (measure.cellHeight(spec, item.text, item.rect.width(), item.wordWrap) >
                item.rect.height() + 0.01) {
                cut << QString("%1: higher than %2 mm").arg(item.text).arg(item.rect.height());
            }
        }
    }
    return cut;
}

}  // namespace report::testing
