/*
 * Builds the toolbar icon for each row command. The add, edit and delete kinds reuse the dialogs'
 * glyphs; every other kind is painted on a 32-pixel transparent pixmap with antialiasing, from a
 * few shapes in a fixed palette. The helpers sheet, arrow and book draw shared pieces on the
 * caller's painter and each sets its own pen and brush, so the order of calls decides which shape
 * lies on top.
 */
#include "core/forms/toolbar_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "core/dialogs/glyphs.h"

namespace forms {

namespace {

// The palette of all painted glyphs; the book's outline is kBook.darker(140) rather than a colour
// of its own.
const QColor kGreen(0x1b, 0x8a, 0x2a);
const QColor kBlue(0x2a, 0x5d, 0xb0);
const QColor kRed(0xc0, 0x20, 0x20);
const QColor kGrey(0x50, 0x50, 0x50);
const QColor kPaper(0xfa, 0xfa, 0xfa);
const QColor kBook(0x9a, 0x5b, 0x22);

// A sheet of paper with a grey 2-pixel outline, filled with kPaper so that anything behind it is
// hidden, such as the first sheet where CloneRow's second sheet overlaps it.
void sheet(QPainter& p, const QRect& r) {
    p.setPen(QPen(kGrey, 2));
    p.setBrush(kPaper);
    p.drawRect(r);
}

// The shaft runs from `from` to `to`. The head is two 8-pixel strokes that start at `to` and are
// turned 35 degrees to either side of the line pointing back at `from`, so the head opens behind
// the tip whatever the arrow's direction.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& color) {
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(8);
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(8);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// A rounded cover in kBook with two pale lines across it, 6 and 11 pixels below the top, inset 5
// pixels on the left and 4 on the right.
void book(QPainter& p, const QRect& r) {
    p.setPen(QPen(kBook.darker(140), 2));
    p.setBrush(kBook);
    p.drawRoundedRect(r, 2, 2);
    p.setPen(QPen(kPaper, 2));
    p.drawLine(r.left() + 5, r.top() + 6, r.right() - 4, r.top() + 6);
    p.drawLine(r.left() + 5, r.top() + 11, r.right() - 4, r.top() + 11);
}

}  // namespace

// The three basic row commands return the dialogs' own glyphs before any pixmap is made, so they
// look the same on the toolbar as in the dialogs.
QIcon commandGlyph(CommandGlyph kind) {
    switch (kind) {
        case CommandGlyph::AddRow:
            return dialogs::glyph(dialogs::Glyph::Add);
        case CommandGlyph::EditRow:
            return dialogs::glyph(dialogs::Glyph::Edit);
        case CommandGlyph::DeleteRow:
            return dialogs::glyph(dialogs::Glyph::Delete);
        default:
            break;
    }
    constexpr int kSize = 32;  // drawn large, shown at the toolbar's icon size
    QPixmap pm(kSize, kSize);
    // The pixmap starts transparent, so only the drawn shapes show against the toolbar.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
        case CommandGlyph::ClearCell:
            // A cell with its value struck out.
            sheet(p, QRect(3, 8, 26, 16));
            p.setPen(QPen(kRed, 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(9, 20, 23, 12);
            break;
        case CommandGlyph::CloneRow:
            sheet(p, QRect(3, 3, 17, 20));
            sheet(p, QRect(11, 9, 17, 20));
            p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(19, 15, 19, 23);
            p.drawLine(15, 19, 23, 19);
            break;
        case CommandGlyph::AddRows:
            p.setPen(QPen(kGrey, 3, Qt::SolidLine, Qt::RoundCap));
            for (int y : {6, 13, 20}) {
                p.drawLine(3, y, 17, y);
            }
            p.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(24, 15, 24, 29);
            p.drawLine(17, 22, 31, 22);
            break;
        case CommandGlyph::CommitRow: {
            p.setPen(QPen(kGreen, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(5, 17);
            tick.lineTo(13, 25);
            tick.lineTo(27, 7);
            p.drawPath(tick);
            break;
        }
        case CommandGlyph::RefreshTable: {
            p.setPen(QPen(kBlue, 4, Qt::SolidLine, Qt::RoundCap));
            // Arc angles are in sixteenths of a degree: the arc starts at 60 degrees and sweeps
            // 280 degrees counterclockwise, leaving an 80-degree gap at the upper right where the
            // filled head is drawn.
            p.drawArc(QRect(5, 5, 22, 22), 60 * 16, 280 * 16);
            QPainterPath head;
            head.moveTo(20, 1);
            head.lineTo(28, 8);
            head.lineTo(18, 11);
            head.closeSubpath();
            p.fillPath(head, kBlue);
            break;
        }
        // FromDictionary puts the book on the left with a green arrow leaving it. ToDictionary
        // mirrors this, with a blue arrow running into a book on the right. Each arrow is drawn
        // after its book, so its shaft lies over the cover.
        case CommandGlyph::FromDictionary:
            book(p, QRect(2, 4, 16, 24));
            arrow(p, QPointF(14, 16), QPointF(30, 16), kGreen);
            break;
        case CommandGlyph::ToDictionary:
            book(p, QRect(14, 4, 16, 24));
            arrow(p, QPointF(2, 16), QPointF(18, 16), kBlue);
            break;
        // A value outside the listed kinds leaves the pixmap blank and gives a transparent icon.
        default:
            break;
    }
    // Painting ends here so that the pixmap is complete before it becomes the icon.
    p.end();
    return QIcon(pm);
}

}  // namespace forms
