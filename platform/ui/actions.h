#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QWidget;

namespace ui {

// An action of a form, named as the system names it (objectName, so tests find it with
// findChild<QAction*>), with its caption as text and hint. Its key works only while the
// focus is inside `scope` (the grid or page it serves, its in-place editors included), so a
// grid's Del or Enter never reaches a text box elsewhere in the dialog. The action is owned by
// scope. handler may be empty (connect triggered() later).
QAction* makeAction(QWidget* scope, const QString& name, const QString& caption,
                    const QKeySequence& key = {}, std::function<void()> handler = {});

// Shows a key beside the action's caption in menus without binding it (the key then belongs to
// another action).
void setShownShortcut(QAction* action, const QKeySequence& key);

// Lets a text-editing control keep its editing keys (Enter, Ins, Del, Backspace, the arrows,
// Home, End) while any action in its window is bound to them: the control gets the key and
// the shortcut does not fire. Read-only and disabled controls let the shortcuts through.
// The data-aware controls and the grid's in-place editors do this themselves.
void guardEditingKeys(QWidget* editor);

// Enter presses the button while it has the focus, as Space does (a button that is no default
// button of its dialog otherwise lets Enter go by).
void pressOnEnter(QAbstractButton* button);

// Puts a small button (a picker's "...", a grid's add and delete) into the Tab order: it takes
// the focus from the keyboard only (a click leaves the focus where it was), and Enter presses it
// as Space does, rather than the dialog's default button.
void setTabButton(QAbstractButton* button);

}  // namespace ui
