/*
 * Paints prepared sheets for the preview, the printer and the PDF export, and shapes the glibc
 * heap for Qt's PDF engine. renderPage builds a FontCache of the report's fonts, then paint scales
 * the painter to millimetres and draws each item's frame and then its text. pageLayout gives the
 * printer's layout for a sheet. PdfScratchReserve shapes the heap in its constructor and frees its
 * one kept block in its destructor.
 */
#include "platform/report/render.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <cstdlib>

#include "platform/report/text_layout.h"

namespace report {

namespace {

// The fonts of a report and their metrics, made once per painting.
class FontCache {
  public:
    // Fonts and metrics share one index, the font number of a prepared item; both vectors are
    // reserved to the report's font count before filling.
    explicit FontCache(const PreparedReport& report) {
        fonts_.reserve(static_cast<size_t>(report.fontCount()));
        metrics_.reserve(static_cast<size_t>(report.fontCount()));
        for (int i = 0; i < report.fontCount(); ++i) {
            fonts_.push_back(detail::toQFont(report.font(i)));
            metrics_.emplace_back(fonts_.back());
        }
    }
    const QFont& at(int index) const { return fonts_.at(static_cast<size_t>(index)); }
    const QFontMetricsF& metrics(int index) const {
        return metrics_.at(static_cast<size_t>(index));
    }

  private:
    std::vector<QFont> fonts_;
    std::vector<QFontMetricsF> metrics_;
};

void paint(QPainter& painter, const PreparedReport& report, const FontCache& fonts, int pageIndex,
           double pixelsPerMm, bool paper) {
    const PreparedPage& page = report.page(pageIndex);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Item rects in millimetres are multiplied by kUnitsPerMm, and the scale divides that out
    // again and applies pixelsPerMm: at 4 pixels per mm, a 10 mm cell spans 40 device pixels.
    const double scale = pixelsPerMm / detail::kUnitsPerMm;
    painter.scale(scale, scale);
    const double u = detail::kUnitsPerMm;
    if (paper) {
        painter.fillRect(QRectF(0, 0, page.size.width() * u, page.size.height() * u), Qt::white);
    }
    // -1 matches no font, so the first item with text always sets one; later items change it only
    // when their font differs.
    int currentFont = -1;
    painter.setBrush(Qt::NoBrush);
    for (const PreparedText& item : page.items) {
        const QRectF r(item.rect.left() * u, item.rect.top() * u, item.rect.width() * u,
                       item.rect.height() * u);
        if (item.frames != frame::None) {
            QPen pen(Qt::black);
            pen.setWidthF(std::max(0.05f, item.frameWidth) * u);
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            // A full frame is one rectangle; other side sets are separate lines whose square caps
            // reach half a pen width past their ends, closing the corners.
            if (item.frames == frame::All) {
                painter.drawRect(r);
            } else {
                if (item.frames & frame::Left) {
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                }
                if (item.frames & frame::Top) {
                    painter.drawLine(r.topLeft(), r.topRight());
                }
                if (item.frames & frame::Right) {
                    painter.drawLine(r.topRight(), r.bottomRight());
                }
                if (item.frames & frame::Bottom) {
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
                }
            }
        }
        if (item.text.isEmpty()) {
            continue;
        }
        if (currentFont != item.font) {
            painter.setFont(fonts.at(item.font));
            currentFont = item.font;
        }
        painter.setPen(Qt::black);
        const QRectF textRect = detail::textRect(item.rect);
        // Broken exactly as when the cell was measured, so the lines fill the grown cell.
        const QString text = item.wordWrap ? detail::breakLongWords(fonts.metrics(item.font),
                                                                    item.text, textRect.width())
                                           : item.text;
        painter.drawText(textRect, detail::textFlags(item.align, item.valign, item.wordWrap), text);
    }
    // restore undoes the scale, hints, pen and font, so sheets painted in turn on one painter each
    // start from the caller's state.
    painter.restore();
}

}  // namespace

void renderPage(QPainter& painter, const PreparedReport& report, int page, double pixelsPerMm,
                bool paper) {
    const FontCache fonts(report);
    paint(painter, report, fonts, page, pixelsPerMm, paper);
}

QPageLayout detail::pageLayout(const PreparedPage& page) {
    // The size is passed in portrait, short side first, and the orientation turns it: 297 × 210
    // landscape becomes A4 laid landscape. FuzzyMatch lets a near-standard size take the standard
    // one.
    const QSizeF portrait(std::min(page.size.width(), page.size.height()),
                          std::max(page.size.width(), page.size.height()));
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

namespace {

// Each block exceeds one 16 MB buffer so the freed reserve can hold the buffers; the larger prime
// block, once freed, lifts the threshold above the block size.
constexpr size_t kScratchBlockBytes = size_t(17) << 20;  // above one 16 MB buffer
constexpr size_t kScratchPrimeBytes = size_t(20) << 20;
constexpr int kScratchReserveBlocks = 3;  // the two buffers and what else the sheet takes
// Called through pointers so that the compiler keeps allocations nothing reads.
void* (*volatile scratchAllocate)(size_t) = std::malloc;
void (*volatile scratchRelease)(void*) = std::free;

}  // namespace

PdfScratchReserve::PdfScratchReserve() {
    // Freeing a block above the buffers' size first lifts glibc's mmap threshold above the
    // reserve, so that the reserve (and then the engine's buffers) comes from the heap rather
    // than from mappings of its own.
    scratchRelease(scratchAllocate(kScratchPrimeBytes));
    // Three blocks are taken, then a fourth kept above them as pin_; freeing the three leaves
    // their memory free below the pin, where the heap's top cannot give it back.
    void* reserve[kScratchReserveBlocks];
    for (void*& block : reserve) {
        block = scratchAllocate(kScratchBlockBytes);
    }
    pin_ = scratchAllocate(kScratchBlockBytes);
    for (void* block : reserve) {
        scratchRelease(block);
    }
}

PdfScratchReserve::~PdfScratchReserve() {
    scratchRelease(pin_);
}

#else

PdfScratchReserve::PdfScratchReserve() = default;
PdfScratchReserve::~PdfScratchReserve() = default;

#endif

}  // namespace report
