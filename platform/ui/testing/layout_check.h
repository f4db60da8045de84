#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QWidget;

namespace ui::testing {

// The application font the system's windows are shown in (ui::uiFont(), as the library and
// forestry-host set it) while the scope lasts; the test program's own default face is wider.
class ProductFont {
  public:
    ProductFont();
    ~ProductFont();
    ProductFont(const ProductFont&) = delete;
    ProductFont& operator=(const ProductFont&) = delete;

  private:
    QFont saved_;
};

// What a person would see wrong in a window as it is shown now (its current page only):
//  - "<control> text cut": the text of a label, button, check box, group box or grid title
//    needs more room than its control gives it in the control's font;
//  - "<control> cut by <ancestor>": a visible control reaches past the panel or window that
//    holds it (a scrolled area's content is not cut: it is scrolled to);
//  - "<control> overlaps <sibling>": two visible controls of one panel cover each other.
// Each fault is "<key>: <detail>", the key naming the controls by their objectName (an unnamed
// control by its class and text). Qt's own inner widgets (qt_* names, the parts of spin boxes,
// combo boxes, item views, tab bars) are not looked into.
// REQUIRES: the window is shown (offscreen will do) and its layout has settled; the
// application font is the system's (ProductFont).
QStringList layoutFaults(const QWidget* window);

// A fault the dialog is known to have: the fault's key, and why it is left as it is.
struct KnownLayoutFault {
    QString key;
    const char* reason;
};

// The faults of the window that are not among the known ones.
QStringList unexpectedLayoutFaults(const QWidget* window,
                                   const std::vector<KnownLayoutFault>& known = {});

// Grids on the window's shown page without room for the rows being typed: each shown data
// grid whose rows area (below its titles, above its footer and scroll bar) holds fewer than
// `rows` of its rows, as "<grid> rows: <detail>". A grid named in `fewer` needs only the rows
// given there (one that holds a single row). The grids are recognised by their class name, so
// the check sees those of a library loaded beside the test as well.
// REQUIRES: the window is shown and its layout has settled.
QStringList gridRoomFaults(const QWidget* window, int rows,
                           const std::vector<std::pair<QString, int>>& fewer = {});

// Why a person could not see the control that has the focus, or an empty text when they can.
// The control (its text cursor, or its current cell, where it has one) must lie inside the
// view of every scroll area around it (a control larger than the view: its cursor inside and
// the rest overlapping it), inside its window and inside the available area of the screen.
// The text names the control by its objectName.
// REQUIRES: the window is shown and its layout has settled.
QString focusOutOfSight(const QWidget* control);

// Presses Tab (forward) or Shift+Tab with real key events on the focused control, at most
// presses times or until the focus comes back to where it started, and gives what
// focusOutOfSight found at each stop, prefixed with the keys ("Shift+Tab 3: ...").
// REQUIRES: the window is active and a control of it has the focus.
QStringList focusRoundFaults(bool forward, int presses = 200);

// Saves a picture of the widget as NAME.png into the folder FORESTRY_SCREENSHOTS names, for a
// person to look at (tools/screenshots.sh sets it); without it nothing is written.
void saveScreenshot(QWidget* widget, const QString& name);

}  // namespace ui::testing
