#pragma once

#include <QRect>

class QWidget;

namespace ui {

// Keeps the control that has the keyboard focus in sight inside the scroll areas of a window:
// whenever a control inside one of them takes the focus, however it came there (Tab or
// Shift+Tab from the window's buttons outside the area, a new round of Tab presses, a click,
// the program), every scroll area around it scrolls, the innermost first, until the control can
// be seen: the whole of it where it fits into the view, else the place its focus is at
// (focusPlace). Qt's scroll area does this only for Tab presses made inside it, and a person
// would otherwise type into a box they cannot see. Calling it again for the same window
// changes nothing; the watch ends with the window.
void keepFocusInView(QWidget* window);

// Where a person looks in a control that has the focus, in the control's coordinates: the
// current cell of a grid or list (its first lines without one), the text cursor of a text
// box, else the whole control.
QRect focusPlace(const QWidget* control);

}  // namespace ui
