#include "platform/ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace ui {

WaitCursor::WaitCursor() {
    // The cursor belongs to the application's thread; elsewhere nothing is shown.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        shown_ = true;
    }
}

WaitCursor::~WaitCursor() {
    if (shown_ && QCoreApplication::instance() != nullptr) {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace ui
