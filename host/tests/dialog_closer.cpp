// A helper plug-in of the C host test: a second library the host loads beside libforestry.so,
// standing in for the person who closes each window. Once armed, every application object
// made from then on gets a timer that rejects the modal window on top, and each closed window
// is named on stderr ("closed: CLASS NAME", and "text: TEXT" after a message box), so the test
// knows the window was really shown and what it said.

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void closeModalWindows() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        return;
    }
    std::fprintf(stderr, "closed: %s %s\n", modal->metaObject()->className(),
                 modal->objectName().toUtf8().constData());
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        std::fprintf(stderr, "text: %s\n", box->text().toUtf8().constData());
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}

void startTimer() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, &closeModalWindows);
    timer->start(100);
}

// Runs inside the construction of each application object: the timer is made once the object
// is complete, from its own event loop.
void onApplicationCreated() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &startTimer, Qt::QueuedConnection);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void forestry_test_arm_closer() {
    qAddPreRoutine(&onApplicationCreated);
}
