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

// The warning every load of a project made from the template gives: the hunting measures' grid
// shows a year that its table does not keep.
inline const QString kLoadWarning = QStringLiteral(
    "В базе данных проекта нет полей для следующих элементов окна, они доступны только для "
    "просмотра:\r\n\"49. Биотехнические мероприятия: Год проведения\" (поле Year)\r\nОбновите базу "
    "данных проекта.");

// Takes the load's warning out of the scripted services' record, after checking that it names
// the hunting measures' year and nothing else.
inline void takeLoadWarning() {
    auto* fake = dynamic_cast<ui::testing::FakeServices*>(&ui::services());
    if (fake == nullptr) {
        return;
    }
    for (qsizetype i = 0; i < fake->messages.size(); ++i) {
        if (fake->messages[i].text.startsWith(kLoadWarning.left(30))) {
            EXPECT_EQ(fake->messages[i].text, kLoadWarning);
            EXPECT_EQ(fake->messages[i].caption, ui::kCaptionWarning);
            fake->messages.removeAt(i);
            return;
        }
    }
}

// Opens the dialog through the report frame, waits for its deferred load, runs drive and closes
// the dialog when drive left it open. The load's warning (kLoadWarning) is left out of the
// scripted services' record unless keepLoadWarning.
inline void openDialog(const Project& project,
                       const std::function<void(TfmDevelopmentProject&)>& drive,
                       bool keepLoadWarning = false) {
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
            if (!keepLoadWarning) {
                takeLoadWarning();
            }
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
