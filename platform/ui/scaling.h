#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace ui {

// The one rounding rule for window-scale products: the integer part of pixels × factor (a
// tiny allowance keeps 29 × 1.1 from becoming 31.899999 → 31 where 31.9 is meant; the integer
// part is still taken).
int scaledPixels(int pixels, double factor);

// Scales a form by the window scale: the form's size, and the positions, sizes, size limits,
// layout margins and spacings and fonts of the form and every control inside it. Column
// widths of grids are left to scaleGrids (dialogs set them after the form was scaled).
// A factor of exactly 1 changes nothing.
void scaleForm(QWidget* form, double factor);

// Scales the column widths, and row heights given in pixels, of every data grid inside root
// (root itself included), wherever it lies. A factor of exactly 1 changes nothing.
void scaleGrids(QWidget* root, double factor);

// Where a window goes on a screen whose available area (the screen without its panels) is
// `area`: `frame` is the window's wanted outer rectangle (caption and borders included),
// `frameMargins` what its frame adds around the client area, `minimumClient` the smallest
// client size the window allows. The result is the frame rectangle, never larger than the area
// (unless the minimum forbids it) and moved inside it where it lay outside; when centred, it is
// centred on the area. A window larger than the area even at its minimum keeps its top left
// corner, where its caption and close button are, inside the area.
QRect fitIntoArea(const QRect& frame, const QRect& area, const QMargins& frameMargins = {},
                  const QSize& minimumClient = {}, bool centre = false);

// Places a top-level window on the screen it opens on (its owner's, else its own, else the
// primary screen) as fitIntoArea says, centred when asked. Only the window is changed, never a
// size or place stored for it. Before the window system has framed it, a frame of the
// style's caption height is assumed for a window that has one.
void fitOnScreen(QWidget* window, bool centre);

// Shrinks a top-level window that is larger than the available area of its screen (its
// owner's, else its own, else the primary one) to that area, frame included; a window that fits
// is left as it is. Only the size changes: where the window opens stays the window system's
// (a dialog centred on its owner, and moved inside the screen, as Qt does).
void limitToScreen(QWidget* window);

}  // namespace ui
