#pragma once

// A modal dialog a command opens (the document editor of a documents page, say), driven by the
// test once it is shown, as a person would drive it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace forestrytest {

// Runs drive on the first visible top-level window of class Dialog shown within 5 s of this
// call; the command that opens it is run after this call. A dialog that never shows is a test
// failure, and the modal window then open is closed so that the test goes on.
template <class Dialog>
void whenShown(std::function<void(Dialog&)> drive) {
    auto* timer = new QTimer();
    const QDeadlineTimer deadline(5000);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, drive] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<Dialog*>(w); d != nullptr && d->isVisible()) {
                timer->stop();
                timer->deleteLater();
                drive(*d);
                return;
            }
        }
        if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " was shown";
            if (QWidget* m = QApplication::activeModalWidget()) {
                m->close();
            }
        }
    });
    timer->start(5);
}

}  // namespace forestrytest
