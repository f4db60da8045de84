#include "platform/ui/actions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A dialog with a text box, a memo and a grid; the grid's row commands are bound to Ins, Enter
// and Del and count how often they ran.
class ScopedKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&dialog);
        edit = new QLineEdit(QStringLiteral("abc"), &dialog);
        memo = new QPlainTextEdit(&dialog);
        grid = new QTableWidget(3, 2, &dialog);
        layout->addWidget(edit);
        layout->addWidget(memo);
        layout->addWidget(grid);
        ui::makeAction(grid, QStringLiteral("aAddRow"), QStringLiteral("Добавить строку"),
                       Qt::Key_Insert, [this] { ++added; });
        ui::makeAction(grid, QStringLiteral("aEditRow"), QStringLiteral("Изменить строку"),
                       Qt::Key_Return, [this] { ++edited; });
        ui::makeAction(grid, QStringLiteral("aDelRow"), QStringLiteral("Удалить строку"),
                       Qt::Key_Delete, [this] { ++deleted; });
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    void focus(QWidget* w) {
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
    }

    QDialog dialog;
    QLineEdit* edit = nullptr;
    QPlainTextEdit* memo = nullptr;
    QTableWidget* grid = nullptr;
    int added = 0, edited = 0, deleted = 0;
};

TEST_F(ScopedKeysTest, TheGridsKeysRunItsCommands) {
    focus(grid);
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(deleted, 1);
}

TEST_F(ScopedKeysTest, ATextBoxElsewhereKeepsItsKeys) {
    focus(edit);
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Insert);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("bc"));
    focus(memo);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
    EXPECT_EQ(added + edited + deleted, 0);
}

TEST_F(ScopedKeysTest, AGuardedEditorInsideTheScopeKeepsItsKeys) {
    // An in-place editor lies inside the grid, within the reach of the grid's keys.
    auto* cell = new QLineEdit(QStringLiteral("xyz"), grid->viewport());
    ui::guardEditingKeys(cell);
    cell->show();
    focus(cell);
    cell->setCursorPosition(0);
    QTest::keyClick(cell, Qt::Key_Delete);
    QTest::keyClick(cell, Qt::Key_Return);
    EXPECT_EQ(cell->text(), QStringLiteral("yz"));
    EXPECT_EQ(deleted + edited, 0);
    // F-keys are no editing keys: a command bound to one still runs from the editor.
    int committed = 0;
    ui::makeAction(grid, QStringLiteral("aCommitRow"), QStringLiteral("Сохранить изменения"),
                   Qt::Key_F2, [&] { ++committed; });
    QTest::keyClick(cell, Qt::Key_F2);
    EXPECT_EQ(committed, 1);
    // A read-only box does not need the keys and lets the commands run.
    cell->setReadOnly(true);
    QTest::keyClick(cell, Qt::Key_Delete);
    EXPECT_EQ(deleted, 1);
}

TEST(Actions, NameCaptionHintAndAShownKeyThatIsNotBound) {
    QWidget scope;
    QAction* clear =
        ui::makeAction(&scope, QStringLiteral("aClearCell"), QStringLiteral("Очистить поле"));
    ui::setShownShortcut(clear, Qt::Key_Delete);
    EXPECT_EQ(scope.findChild<QAction*>(QStringLiteral("aClearCell")), clear);
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Очистить поле"));
    EXPECT_EQ(clear->text(), QStringLiteral("Очистить поле\tDel"));
    EXPECT_EQ(clear->iconText(), QStringLiteral("Очистить поле"));
    EXPECT_TRUE(clear->shortcut().isEmpty());
    QAction* del = ui::makeAction(&scope, QStringLiteral("aDelRow"),
                                  QStringLiteral("Удалить строку"), Qt::Key_Delete);
    EXPECT_EQ(del->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    EXPECT_TRUE(scope.actions().contains(del));
}

}  // namespace

namespace {

// A small button in the Tab order and an output button that is no default button: each is
// reached with Tab and pressed with Enter (and Space), never the dialog's default button.
TEST(Actions, TabButtonsAndOutputButtonsArePressedWithEnter) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(&dialog);
    auto* picker = new QToolButton(&dialog);
    auto* output = new QPushButton(QStringLiteral("XML"), &dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, picker, output, ok}) {
        layout->addWidget(w);
    }
    output->setAutoDefault(false);
    ok->setDefault(true);
    picker->setFocusPolicy(Qt::NoFocus);
    ui::setTabButton(picker);
    ui::pressOnEnter(output);
    int picks = 0, outputs = 0, oks = 0;
    QObject::connect(picker, &QToolButton::clicked, [&] { ++picks; });
    QObject::connect(output, &QPushButton::clicked, [&] { ++outputs; });
    QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picker);
    QTest::keyClick(picker, Qt::Key_Return);
    QTest::keyClick(picker, Qt::Key_Space);
    EXPECT_EQ(picks, 2);
    QTest::keyClick(picker, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), output);
    QTest::keyClick(output, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(outputs, 1);
    EXPECT_EQ(oks, 0);
    // A click does not take the focus to the small button.
    edit->setFocus();
    QTest::mouseClick(picker, Qt::LeftButton);
    EXPECT_EQ(picks, 3);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

}  // namespace
