#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/dac/dm_fdac.h"
#include "core/testing/project_fixture.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/testing/layout_check.h"

namespace dialogs_test {

// A project database (a copy of the template) and a dictionary database (a copy of the
// delivered one) in a fresh folder, with a connection module on the project, the scripted UI
// services, and the system's temporary folder inside the test folder.
class DialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(project.ready());
        ASSERT_TRUE(QDir().mkpath(dir.file("tmp")));
        oldTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.file("tmp").toUtf8());
        dm = std::make_unique<TdmFDac>(nullptr, 0, dir.path());
        dm->dbFile = dir.file("forestry.db");
        dm->Settings.DicFile = dir.file("forestry_dictionary.db");
        ASSERT_TRUE(dm->Connect());
    }
    void TearDown() override {
        dm.reset();
        if (oldTmp_.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", oldTmp_);
        }
    }

    // A second module on the dictionary database.
    std::unique_ptr<TdmFDac> dictionary() {
        auto dic = std::make_unique<TdmFDac>(nullptr, 0, dir.path());
        dic->dbFile = dir.file("forestry_dictionary.db");
        EXPECT_TRUE(dic->Connect());
        return dic;
    }

    QVariant scalar(TdmFDac& m, const QString& sql, const QVariantList& values = {}) {
        auto q = m.OpenSQL(sql, {}, values);
        return q->isEmpty() ? QVariant() : q->field(0).value();
    }
    qint64 insert(TdmFDac& m, const QString& sql, const QVariantList& values = {}) {
        m.ExecSQL(sql, {}, values, true);
        return m.con->lastInsertRowId();
    }

    forestrytest::Project project{QString(), layout()};
    testsupport::TempDir& dir = project.dir;
    ui::testing::FakeServices fake;
    std::unique_ptr<TdmFDac> dm;

  private:
    // The two databases only: no log, no schemas.
    static forestrytest::Layout layout() {
        forestrytest::Layout layout;
        layout.appLink.clear();
        layout.log = false;
        return layout;
    }

    QByteArray oldTmp_;
};

// Runs drive on the first visible window of type T as soon as it is shown (inside its modal
// loop); fails the test and closes whatever modal window is open when none comes in time.
template <class T>
void onModal(std::function<void(T&)> drive) {
    auto* timer = new QTimer();
    const QDeadlineTimer deadline(5000);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, drive] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<T*>(w); t != nullptr && t->isVisible()) {
                timer->stop();
                timer->deleteLater();
                drive(*t);
                return;
            }
        }
        if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " was shown";
            if (QWidget* m = QApplication::activeModalWidget()) {
                m->close();
            }
        }
    });
    timer->start(5);
}

// Saves a picture of a window for reviewers when tools/screenshots.sh asks for it.
inline void screenshot(QWidget& w, const QString& name) {
    ui::testing::saveScreenshot(&w, name);
}

// What a person would see wrong in the window as shown: texts cut, controls outside, overlaps.
inline QStringList layoutFaults(QWidget& w,
                                const std::vector<ui::testing::KnownLayoutFault>& known = {}) {
    QApplication::processEvents();
    return ui::testing::unexpectedLayoutFaults(&w, known);
}

}  // namespace dialogs_test
