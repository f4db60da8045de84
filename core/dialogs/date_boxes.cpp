#include "core/dialogs/date_boxes.h"

#include <QDate>
#include <QDialog>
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
    if (event->type() != QEvent::KeyPress) {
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

bool DateBoxes::stayOnWrongDate() {
    for (ui::DbDateEdit* box : boxes_) {
        if (box == nullptr || !box->isVisible() || !isWrongDateText(box->text())) {
            continue;
        }
        if (const db::Field* f = box->link().field()) {
            try {
                (void)f->toFieldValue(box->text());
            } catch (const std::exception& e) {
                ui::showError(editor_, base::messageOf(e));
            }
        }
        box->setFocus();
        box->selectAll();
        return true;
    }
    return false;
}

}  // namespace dialogs
