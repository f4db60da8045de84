#pragma once

// A document's dialog opened through the report frame the way its export opens it, driven by
// the test inside the frame's run and closed when the test left it open.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/forms/report_frame.h"

namespace forestrytest {

// Waits (5 s at the most) until the deferred load has run: the form's timer, started when the
// window was shown, has fired.
template <class Form>
void waitForLoad(Form& form) {
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && form.tmr->isActive()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Shows the dialog create makes for exportName over the folder (the application and the project
// folder), waits until it is active and loaded, runs drive and closes the dialog when drive left
// it open.
template <class Form>
void openReportDialog(const QString& folder, const QString& exportName,
                      const std::function<std::unique_ptr<TReportForm>()>& create,
                      const std::function<void(Form&)>& drive) {
    RunReportFrame(0, folder, folder, exportName, create, [&](TReportForm* f) {
        auto& form = static_cast<Form&>(*f);
        form.show();
        form.activateWindow();
        (void)QTest::qWaitForWindowActive(&form);
        waitForLoad(form);
        if (drive) {
            drive(form);
        }
        if (form.isVisible()) {
            form.done(QDialog::Rejected);
        }
    });
}

// The same for a dialog of one form class.
template <class Form>
void openReportDialog(const QString& folder, const QString& exportName,
                      const std::function<void(Form&)>& drive) {
    openReportDialog<Form>(
        folder, exportName, [] { return std::make_unique<Form>(); }, drive);
}

}  // namespace forestrytest
