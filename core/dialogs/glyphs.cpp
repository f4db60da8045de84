/*
 * Draws each tool-button glyph with QPainter on a new transparent 32-pixel pixmap and wraps it in
 * a QIcon. Every call paints afresh, and no icon is kept between calls.
 */
#include "core/dialogs/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dialogs {

// The coordinates assume kSize is 32. The plus runs from 5 to 27 on both axes through the centre
// at 16, so changing kSize alone would misplace every shape.
QIcon glyph(Glyph kind) {
    constexpr int kSize = 32;  // drawn large, shown at the button's icon size
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
        case Glyph::Add:
            p.setPen(QPen(QColor(0x1b, 0x8a, 0x2a), 6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(16, 5, 16, 27);
            p.drawLine(5, 16, 27, 16);
            break;
        case Glyph::Edit: {
            p.setPen(QPen(QColor(0x2a, 0x5d, 0xb0), 6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(8, 24, 24, 8);
            QPainterPath tip;
            tip.moveTo(4, 28);
            tip.lineTo(6, 20);
            tip.lineTo(12, 26);
            tip.closeSubpath();
            p.fillPath(tip, QColor(0x2a, 0x5d, 0xb0));
            break;
        }
        // Delete and Clear share one cross: two diagonals between 8 and 24.
        case Glyph::Delete:
        case Glyph::Clear:
            p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(8, 8, 24, 24);
            p.drawLine(24, 8, 8, 24);
            break;
        case Glyph::Load: {
            // A folder with an arrow into it.
            p.setPen(QPen(QColor(0x8a, 0x6a, 0x10), 2));
            p.setBrush(QColor(0xf2, 0xc8, 0x4b));
            p.drawRoundedRect(3, 10, 26, 18, 2, 2);
            // The arrow is a shaft from (16,2) to (16,18) with two strokes meeting at its end. It
            // is drawn after the folder, so it lies on top.
            p.setPen(QPen(QColor(0x1b, 0x5a, 0xa8), 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(16, 2, 16, 18);
            p.drawLine(10, 12, 16, 18);
            p.drawLine(22, 12, 16, 18);
            break;
        }
    }
    // The painter is ended before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pm);
}

}  // namespace dialogs
