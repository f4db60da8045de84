#pragma once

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

}  // namespace ui
