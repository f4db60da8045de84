#pragma once

#include <QString>
#include <functional>

#include "platform/ui/focus_return.h"

class QLabel;
class QObject;
class QWidget;

namespace db {
class Query;
}

namespace dialogs {

// The font every dialog of the library is drawn in (before the window scale): ui::dialogFont,
// Tahoma at 12 pixels or the installed face closest to its widths.
void applyDialogFont(QWidget* form);

// Runs a handler of a modal dialog. An exception never leaves it: its message is shown in
// the application's error box ("Ошибка", owned by the window) and false is returned.
bool guarded(QWidget* owner, const std::function<void()>& handler);

// Suspends the bound controls of a dataset for the lifetime of the object.
class ControlsSuspended {
  public:
    explicit ControlsSuspended(db::Query* q);
    ~ControlsSuspended();
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

  private:
    db::Query* q_;
};

// The marks of the labels of required inputs.
enum class LabelMark { Normal, Missing, Given };
void setLabelMark(QLabel* label, LabelMark mark);
LabelMark labelMark(const QLabel* label);

// A text that looks like a link ("Просмотреть", "Очистить"), greyed when disabled.
QLabel* makeLinkLabel(const QString& text, const QString& name, QWidget* parent,
                      std::function<void()> onClick);

// Cuts every signal of a form's children to the form: called first in a form's destructor,
// so that controls and datasets going away do not call handlers of a half-destroyed form.
void detachChildren(QObject* form);

// Gives the owner window the focus again after a dialog closed.
void refocus(QWidget* owner);

// Gives the owner window the focus again when the scope of a modal dialog ends, however it
// ends (closed, confirmed or left by an exception): to the control that had it when the scope
// began (a grid at the column it stood in), else to the owner.
class RefocusOnExit {
  public:
    explicit RefocusOnExit(QWidget* owner) : return_(owner) {}
    RefocusOnExit(const RefocusOnExit&) = delete;
    RefocusOnExit& operator=(const RefocusOnExit&) = delete;

  private:
    ui::FocusReturn return_;
};

}  // namespace dialogs
