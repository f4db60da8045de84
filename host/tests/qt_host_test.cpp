// The library in a Qt host (this program): the host shows its main window, passes its id to a
// dialog export and, while the dialog runs, deletes that window, as a host does when it replaces
// its main window. The dialog runs on, the export returns, the host goes on working, and the
// number the user typed into the header is stored.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdint>

#include "core/testing/export_call.h"
#include "core/testing/project_fixture.h"

namespace {

struct Dialog {
    const char* exportName;
    const char* form;  // the form's object name
    const char* numberEdit;
    const char* headerTable;
    const char* numberColumn;
};

const Dialog kDialogs[] = {
    {"UsageReportDialog", "fmUsageReport", "edFurNumber", "FUR_Header", "FurNumber"},
    {"ReproductionDialog", "fmReproduction", "edFrpNumber", "Frp_Header", "FrpNumber"},
    {"DeclarationDialog", "fmDeclaration", "edDecNumber", "ForestDeclaration", "DecNumber"},
};

enum class Removal { DeleteLater, Delete };

QMainWindow* showHostWindow() {
    auto* host = new QMainWindow;
    host->setWindowTitle(QStringLiteral("host"));
    host->resize(640, 480);
    host->show();
    return host;
}

// Runs the export with the host window's id. Once the dialog has loaded, types the number into
// its header, removes the host window, and closes the dialog once the window is gone.
void runDeletingTheHost(forestrytest::DialogExport* dialog, const Dialog& d,
                        const forestrytest::Project& project, QPointer<QMainWindow> host,
                        Removal removal, const QString& number, bool& typed) {
    const auto handle = static_cast<std::uintptr_t>(host->winId());
    const QByteArray folder = QFile::encodeName(project.path());
    int ticks = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QDialog* form = forestrytest::visibleDialog(QString::fromLatin1(d.form));
        if (++ticks > 500) {
            if (QDialog* any = forestrytest::visibleDialog()) {
                any->reject();  // give up: the checks below say what was missing
            }
            return;
        }
        if (form == nullptr) {
            return;
        }
        auto* timer = form->findChild<QTimer*>(QStringLiteral("tmr"));
        if (timer != nullptr && timer->isActive()) {
            return;
        }
        if (!typed) {
            auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(d.numberEdit));
            if (edit == nullptr) {
                form->reject();
                return;
            }
            edit->setFocus();
            QTest::keyClicks(edit, number);
            typed = true;
            if (removal == Removal::DeleteLater) {
                host->deleteLater();
            } else {
                delete host.data();
            }
            return;
        }
        if (host.isNull()) {
            form->reject();
        }
    });
    poll.start(20);
    dialog(handle, folder.constData(), folder.constData());
    poll.stop();
}

TEST(QtHost, AHostThatDeletesItsWindowTakesNoDialogDown) {
    const forestrytest::LoadedLibrary library(FORESTRY_LIBRARY);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    for (const Dialog& d : kDialogs) {
        for (const Removal removal : {Removal::DeleteLater, Removal::Delete}) {
            SCOPED_TRACE(testing::Message()
                         << d.exportName
                         << (removal == Removal::DeleteLater ? " deleteLater" : " delete"));
            forestrytest::DialogExport* dialog = library.dialog(d.exportName);
            ASSERT_NE(dialog, nullptr);
            const forestrytest::Project project;
            ASSERT_TRUE(project.ready());
            QPointer<QMainWindow> host = showHostWindow();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
            bool typed = false;
            const QString number = QStringLiteral("17-15/2024");
            runDeletingTheHost(dialog, d, project, host, removal, number, typed);
            EXPECT_TRUE(typed);
            EXPECT_TRUE(host.isNull());
            EXPECT_EQ(forestrytest::visibleDialog(), nullptr);
            EXPECT_EQ(project
                          .scalar(QStringLiteral("Select %1 From %2")
                                      .arg(QString::fromLatin1(d.numberColumn),
                                           QString::fromLatin1(d.headerTable)))
                          .toString(),
                      number);

            // The host goes on: a new main window, and the same dialog on it once more.
            QPointer<QMainWindow> next = showHostWindow();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(next));
            forestrytest::SeenDialog seen;
            const QByteArray folder = QFile::encodeName(project.path());
            QTimer poll;
            auto tick = forestrytest::closeWhenLoaded(QString::fromLatin1(d.form), seen);
            QObject::connect(&poll, &QTimer::timeout, tick);
            poll.start(20);
            dialog(static_cast<std::uintptr_t>(next->winId()), folder.constData(),
                   folder.constData());
            poll.stop();
            EXPECT_TRUE(seen.loaded);
            ASSERT_FALSE(next.isNull());
            EXPECT_TRUE(next->isVisible());
            delete next.data();
        }
    }
}

}  // namespace
