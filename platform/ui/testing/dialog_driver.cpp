#include "platform/ui/testing/dialog_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace ui::testing {

DialogDriver::DialogDriver() {
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start(20);
}

DialogDriver::~DialogDriver() = default;

void DialogDriver::poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr) {
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        boxCaptions.append(box->windowTitle());
        boxTexts.append(box->text());
        if (QAbstractButton* escape = box->escapeButton()) {
            escape->click();
        } else {
            box->reject();
        }
        return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (dialog == nullptr) {
        return;
    }
    for (const QPointer<QWidget>& seen : handled_) {
        if (seen == dialog) {
            dialog->reject();
            return;
        }
    }
    handled_.append(dialog);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QString folder = dialog->directory().absolutePath();
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    dialogs.append({folder, edit != nullptr ? edit->text() : QString()});
    const QString name = typed.empty() ? QString() : typed.front();
    if (!typed.empty()) {
        typed.pop_front();
    }
    if (name.isEmpty() || edit == nullptr) {
        dialog->reject();
        return;
    }
    edit->setText(name);
    // As the person's Enter in the name field does; queued, so that a question the dialog asks
    // meanwhile is answered by the next poll (a timer's slot is never entered twice).
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

}  // namespace ui::testing
