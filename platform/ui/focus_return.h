#pragma once

#include <QPointer>

class QAbstractItemView;
class QWidget;

namespace ui {

// Gives the keyboard focus back, when a modal dialog opened over a window has closed however
// it closed (confirmed, cancelled, its close box, an exception), to the control of that
// window that had it when the dialog opened: a grid gets its focus and the column it stood in
// (a cell editor that is gone meanwhile hands over to its grid). Without such a control, the
// owner window gets the focus. Construct it before the dialog opens.
class FocusReturn {
  public:
    explicit FocusReturn(QWidget* owner);
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

    // Gives the focus back now (the destructor does it once more, which changes nothing).
    void restore();

  private:
    QPointer<QWidget> owner_;
    QPointer<QWidget> focus_;
    QPointer<QAbstractItemView> view_;  // the grid the focus was in, if any
    int column_ = -1;
};

}  // namespace ui
