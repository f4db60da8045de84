/*
 * Remembers, when built, the widget that holds the keyboard focus in the owner's window, the item
 * view around it and that view's current column. restore(), which the destructor also runs, hands
 * the focus back to that widget, else to its view, else to the owner. The QPointer members turn
 * null when their widgets are deleted, and that drives those fallbacks.
 */
#include "platform/ui/focus_return.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>

#include "platform/ui/data_grid.h"

namespace ui {

namespace {

// The walk stops at the window, so a cell editor inside a grid's viewport yields the grid.
QAbstractItemView* viewOf(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            return view;
        }
    }
    return nullptr;
}

}  // namespace

FocusReturn::FocusReturn(QWidget* owner) : owner_(owner) {
    QWidget* focus = QApplication::focusWidget();
    // When the focus is outside the owner's window, every pointer stays null and restore then
    // focuses the owner.
    if (focus == nullptr || (owner != nullptr && focus->window() != owner->window())) {
        return;
    }
    focus_ = focus;
    view_ = viewOf(focus);
    if (view_ != nullptr && view_->currentIndex().isValid()) {
        column_ = view_->currentIndex().column();
    }
}

FocusReturn::~FocusReturn() {
    restore();
}

void FocusReturn::restore() {
    QWidget* target = nullptr;
    if (focus_ != nullptr && focus_->isVisible() && focus_->isEnabled()) {
        target = focus_;
    } else if (view_ != nullptr && view_->isVisible() && view_->isEnabled()) {
        target = view_;
    }
    QWidget* window = target != nullptr ? target->window() : owner_.data();
    if (window != nullptr) {
        window->activateWindow();
    }
    if (target == nullptr) {
        if (owner_ != nullptr) {
            owner_->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    target->setFocus(Qt::OtherFocusReason);
    // The cell that opened the dialog: the row is the dataset's, the column the grid's.
    if (view_ != nullptr && column_ >= 0 && view_->model() != nullptr &&
        column_ < view_->model()->columnCount()) {
        if (auto* grid = qobject_cast<DataGrid*>(view_.data())) {
            // The column is set back only when the grid has a current row and that column differs
            // from the one selected now.
            if (grid->currentRowIndex() >= 0 && grid->selectedColumn() != column_) {
                grid->setSelectedColumn(column_);
            }
        }
    }
}

}  // namespace ui
