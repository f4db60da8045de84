#include "core/dialogs/date_boxes.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <utility>

#include "platform/base/error.h"
#include "platform/db/field.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/services.h"

namespace dialogs {

bool isWrongDateText(const QString& shown) {
    bool digits = false;
    for (const QChar c : shown) {
        digits = digits || c.isDigit();
    }
    return digits && !QDate::fromString(shown, QStringLiteral("dd.MM.yyyy")).isValid();
}

DateBoxes::DateBoxes(QDialog* editor) : QObject(editor), editor_(editor) {
    for (ui::DbDateEdit* box : editor->findChildren<ui::DbDateEdit*>()) {
        boxes_.append(box);
        box->installEventFilter(this);
    }
    // The key a box refused goes on to its parents; the editor is the last of them.
    editor->installEventFilter(this);
}

bool DateBoxes::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != editor_) {
        auto* box = qobject_cast<ui::DbDateEdit*>(watched);
        if (box == nullptr) {
            return QObject::eventFilter(watched, event);
        }
        if (type == QEvent::FocusOut) {
            if (keepOnLeaving(box, event)) {
                return true;
            }
            left_ = nullptr;
        } else if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride ||
                   type == QEvent::MouseButtonPress) {
            left_ = nullptr;  // the person goes on in the box
        }
    }
    if (type != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == editor_) {
        // Whatever key reaches the editor, the refusal it followed has been dealt with.
        ui::DbDateEdit* box = std::exchange(refused_, nullptr);
        if (enter && box != nullptr) {
            // The box has said why and shows the stored date: the entry goes on there.
            box->setFocus();
            box->selectAll();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    refused_ = nullptr;
    if (enter) {
        auto* box = qobject_cast<ui::DbDateEdit*>(watched);
        if (box != nullptr && isWrongDateText(box->text())) {
            // The box takes its text first (and says why it is no date); then the key, which
            // the box does not use, would confirm the editor.
            refused_ = box;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool DateBoxes::keepOnLeaving(ui::DbDateEdit* box, QEvent* event) {
    if (leaving_ || static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason ||
        !isWrongDateText(box->text())) {
        return false;
    }
    // While the focus leaves, the control taking it is already the focus widget. A message
    // box, another window or no focus at all is no leaving for the editor's controls.
    const QWidget* to = QApplication::focusWidget();
    if (to == nullptr || to->window() != editor_) {
        return false;
    }
    // The box takes its text as it is left (and says why it is no date); then the focus goes
    // back to it.
    QPointer<ui::DbDateEdit> left = box;
    leaving_ = true;
    QCoreApplication::sendEvent(box, event);
    leaving_ = false;
    if (left != nullptr && !isWrongDateText(left->text())) {
        left_ = left;
        left->setFocus();
        left->selectAll();
    }
    return true;
}

bool DateBoxes::stayOnWrongDate() {
    if (ui::DbDateEdit* box = std::exchange(left_, nullptr)) {
        // The box said why when the click that confirms took its focus.
        box->setFocus();
        box->selectAll();
        return true;
    }
    for (const QPointer<ui::DbDateEdit>& box : boxes_) {
        if (box == nullptr || !box->isVisible() || !isWrongDateText(box->text())) {
            continue;
        }
        if (box->hasFocus()) {
            // Confirmed by a shortcut in the box: it takes its text as when it is left, says
            // why once and shows the stored date again.
            box->clearFocus();
        } else if (const db::Field* f = box->link().field()) {
            try {
                (void)f->toFieldValue(box->text());
            } catch (const std::exception& e) {
                ui::showError(editor_, base::messageOf(e));
            }
        }
        if (box != nullptr) {
            box->setFocus();
            box->selectAll();
        }
        return true;
    }
    return false;
}

}  // namespace dialogs
