#pragma once

// A project made from the seed template, in a folder that is both the application folder (with
// the staged report templates and the dictionary database beside it) and the project folder.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/forms/report_frame.h"
#include "core/testing/project_fixture.h"
#include "platform/ui/services.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/development_project/development_project_dialog.h"

namespace poltest {

inline const QString kAppDir = forestrytest::appDir();

// The dictionary database is a copy of the seed template; the staged print templates are linked.
inline forestrytest::Layout projectLayout() {
    forestrytest::Layout layout;
    layout.dictionary = forestrytest::Layout::Dictionary::Seed;
    layout.appLink = QStringLiteral("Отчеты");
    return layout;
}

class Project : public forestrytest::Project {
  public:
    explicit Project(const char* rows = "")
        : forestrytest::Project(QString::fromUtf8(rows), projectLayout()) {}
};

// Opens the dialog through the report frame, waits for its deferred load, runs drive and closes
// the dialog when drive left it open.
inline void openDialog(const Project& project,
                       const std::function<void(TfmDevelopmentProject&)>& drive) {
    RunReportFrame(
        0, project.path(), project.path(), QStringLiteral("DevelopmentProjectDialog"),
        [] { return std::make_unique<TfmDevelopmentProject>(); },
        [&](TReportForm* f) {
            auto& form = static_cast<TfmDevelopmentProject&>(*f);
            form.show();
            QDeadlineTimer deadline(5000);
            while (!deadline.hasExpired() && (form.tmr->isActive() || form.NodeCount() == 0) &&
                   form.isVisible()) {
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            QApplication::processEvents();
            if (drive) {
                drive(form);
            }
            if (form.isVisible()) {
                form.done(QDialog::Rejected);
            }
        });
}

// Saves a picture of a widget under the build folder's screenshots (not asserted).
inline void screenshot(QWidget* w, const QString& name) {
    QDir().mkpath(QStringLiteral(FORESTRY_BINARY_DIR) + "screenshots");
    w->grab().save(QStringLiteral(FORESTRY_BINARY_DIR) + "screenshots/" + name + ".png");
}

}  // namespace poltest
