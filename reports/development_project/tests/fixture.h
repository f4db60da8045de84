#pragma once

// A project made from the seed template, in a folder that is both the application folder (with
// the staged report templates and the dictionary database beside it) and the project folder.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/forms/report_frame.h"
#include "platform/db/connection.h"
#include "platform/testsupport/tempdir.h"
#include "reports/development_project/development_project_dialog.h"

namespace poltest {

inline const QString kAppDir = QStringLiteral(FORESTRY_APP_DIR);

class Project {
  public:
    explicit Project(const char* rows = "") {
        QFile::copy(QStringLiteral(FORESTRY_SEED_TEMPLATE), dbFile());
        QFile(dbFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile::copy(QStringLiteral(FORESTRY_SEED_TEMPLATE), dir.file("forestry_dictionary.db"));
        QFile(dir.file("forestry_dictionary.db"))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile::link(kAppDir + "Отчеты", dir.file("Отчеты"));
        testsupport::writeAll(dir.file("log_forestry.txt"), "");
        if (rows[0] != '\0') {
            exec(QString::fromUtf8(rows));
        }
    }

    QString path() const { return dir.path(); }
    QString dbFile() const { return dir.file("forestry.db"); }

    void exec(const QString& sql) const {
        db::Connection c;
        c.open(dbFile());
        c.execute(sql);
    }
    QVariant scalar(const QString& sql) const {
        db::Connection c;
        c.open(dbFile());
        return c.scalar(sql);
    }
    int count(const QString& table) const {
        return scalar(QStringLiteral("Select Count(*) From ") + table).toInt();
    }
    QString log() const {
        return QString::fromUtf8(testsupport::readAll(dir.file("log_forestry.txt")));
    }

    testsupport::TempDir dir;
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
