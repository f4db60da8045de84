#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace {

std::uintptr_t handleOf(QWidget& w) {
    return static_cast<std::uintptr_t>(w.winId());
}

class HostWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host.setWindowTitle(QStringLiteral("host"));
        host.resize(300, 200);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override { ui::setHostWindow(0); }

    QWidget host;
};

TEST_F(HostWindowTest, TheApplicationObjectIsTheHostsOwn) {
    QCoreApplication* before = QCoreApplication::instance();
    ui::ensureApplication();
    EXPECT_EQ(QCoreApplication::instance(), before);
}

TEST_F(HostWindowTest, AWidgetOfThisProcessIsFoundByItsHandle) {
    EXPECT_EQ(ui::hostWidget(handleOf(host)), &host);
    EXPECT_EQ(ui::hostWidget(0), nullptr);
}

// The host window is the dialog's owner window only: the dialog is no Qt child of it.
TEST_F(HostWindowTest, TheHostWindowOwnsTheDialogAndStaysSet) {
    ui::setHostWindow(handleOf(host));
    auto dialog = std::make_unique<QDialog>();
    ui::attachToHost(dialog.get());
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_TRUE(dialog->isWindow());
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), host.windowHandle());
    EXPECT_EQ(ui::hostWindow(), handleOf(host));

    // A child control as the handle gives the same owner window.
    QWidget* inner = new QWidget(&host);
    inner->setAttribute(Qt::WA_NativeWindow);
    auto second = std::make_unique<QDialog>();
    ui::attachToHost(second.get(), handleOf(*inner));
    EXPECT_EQ(second->parentWidget(), nullptr);
    ASSERT_NE(second->windowHandle(), nullptr);
    EXPECT_EQ(second->windowHandle()->transientParent(), host.windowHandle());
}

// A host that replaces its main window deletes the old one, at once or later, while a dialog
// it opened still runs: the dialog stays, and the handle is no host window any more.
TEST(HostWindowGoesAway, TheDialogStaysAndTheHandleNamesNothing) {
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "deleteLater" : "delete");
        auto* host = new QWidget;
        host->resize(300, 200);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
        const std::uintptr_t handle = handleOf(*host);
        ui::setHostWindow(handle);
        QPointer<QDialog> dialog = new QDialog;
        ui::attachToHost(dialog);
        dialog->show();
        if (later) {
            host->deleteLater();
            QTest::qWait(50);
        } else {
            delete host;
        }
        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(ui::hostWidget(handle), nullptr);
        EXPECT_EQ(ui::foreignHostWindow(handle), nullptr);
        ui::reactivateHost();  // nothing to activate, and nothing fails
        delete dialog.data();
        ui::setHostWindow(0);
    }
}

TEST_F(HostWindowTest, NoHostLeavesTheDialogWithoutOwner) {
    auto dialog = std::make_unique<QDialog>();
    ui::attachToHost(dialog.get());
    EXPECT_EQ(dialog->parentWidget(), nullptr);
}

TEST_F(HostWindowTest, AForeignHandleBecomesTheTransientParent) {
    // A bare native window stands for a host outside this process's widgets.
    QWindow foreign;
    foreign.create();
    const auto handle = static_cast<std::uintptr_t>(foreign.winId());
    ASSERT_EQ(ui::hostWidget(handle), nullptr);
    QWindow* stand = ui::foreignHostWindow(handle);
    if (stand == nullptr) {
        GTEST_SKIP() << "the windowing system has no foreign windows";
    }
    EXPECT_EQ(ui::foreignHostWindow(handle), stand);  // kept, not made anew
    QDialog dialog;
    ui::attachToHost(&dialog, handle);
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), stand);
}

TEST_F(HostWindowTest, TheHostIsActiveAgainAfterTheDialogCloses) {
    ui::setHostWindow(handleOf(host));
    QDialog dialog;
    ui::attachToHost(&dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.hide();
    ui::reactivateHost();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
    EXPECT_EQ(QApplication::activeWindow(), &host);
}

}  // namespace

namespace {

// The dialogs' face: Tahoma where it is installed, else the installed face closest to its
// widths, the one that is drawn (asked for by the name Tahoma, fontconfig would draw a far
// wider face). The host's own font and substitutions are left as they were.
TEST(DialogFont, IsTahomaOrTheInstalledFaceClosestToItsWidths) {
    const QFont before = QApplication::font();
    const QStringList substitutes = QFont::substitutes(QStringLiteral("Tahoma"));
    const QFont font = ui::dialogFont();
    EXPECT_EQ(font.pixelSize(), 12);
    const QStringList installed = QFontDatabase::families();
    QString expected;
    for (const char* face : {"Tahoma", "Liberation Sans Narrow"}) {
        if (installed.contains(QString::fromLatin1(face))) {
            expected = QString::fromLatin1(face);
            break;
        }
    }
    if (expected.isEmpty()) {
        GTEST_SKIP() << "neither Tahoma nor Liberation Sans Narrow (fonts-liberation) is installed";
    }
    QWidget form;
    form.setFont(font);
    EXPECT_EQ(QFontInfo(form.font()).family(), expected);
    // A title of the declaration's grid, in a face of Tahoma's widths, is not much wider than
    // Tahoma draws it (about 95 pixels at 12 pixels).
    EXPECT_LT(QFontMetrics(form.font()).horizontalAdvance(QStringLiteral("N лесного квартала")),
              110);
    EXPECT_EQ(QApplication::font(), before);
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Tahoma")), substitutes);
    EXPECT_EQ(ui::installedFace({QStringLiteral("No Such Face"), expected}), expected);
}

}  // namespace
