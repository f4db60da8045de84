#include "platform/ui/focus_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/testing/layout_check.h"

namespace {

// A window as the report dialogs are made: a column of boxes much taller than its scroll
// area (inside a second, outer one when nested), and the buttons below, outside the areas.
struct Window {
    QWidget window;
    QScrollArea* outer = nullptr;
    QScrollArea* inner = nullptr;
    QList<QLineEdit*> boxes;
    QPushButton* ok;
    QPushButton* cancel;

    explicit Window(bool nested) {
        auto* layout = new QVBoxLayout(&window);
        inner = new QScrollArea();
        inner->setWidgetResizable(true);
        inner->setFocusPolicy(Qt::NoFocus);
        auto* content = new QWidget();
        auto* column = new QVBoxLayout(content);
        for (int i = 0; i < 30; ++i) {
            auto* box = new QLineEdit(QStringLiteral("поле %1").arg(i), content);
            box->setObjectName(QStringLiteral("ed%1").arg(i));
            box->setMinimumHeight(24);
            column->addWidget(box);
            boxes << box;
        }
        inner->setWidget(content);
        if (nested) {
            outer = new QScrollArea();
            outer->setWidgetResizable(true);
            outer->setFocusPolicy(Qt::NoFocus);
            auto* page = new QWidget();
            auto* pageLayout = new QVBoxLayout(page);
            pageLayout->addWidget(inner);
            page->setMinimumHeight(400);  // the page cannot shrink below this: it scrolls too
            outer->setWidget(page);
            layout->addWidget(outer, 1);
        } else {
            layout->addWidget(inner, 1);
        }
        auto* buttons = new QHBoxLayout();
        ok = new QPushButton(QStringLiteral("&OK"), &window);
        cancel = new QPushButton(QStringLiteral("Отмена"), &window);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        window.resize(300, 220);
    }
};

// Whether the control can be seen through every scroll area around it.
bool seen(const QWidget* control) {
    return ui::testing::focusOutOfSight(control).isEmpty();
}

QString where(const QWidget* w) {
    return w != nullptr ? w->objectName() : QStringLiteral("nothing");
}

// Shift+Tab from the buttons lands on the last box, and a new Tab round on the first one,
// each scrolled away at that moment; the area brings each into view, nested or not.
TEST(KeepFocusInView, ABoxFocusedFromOutsideTheAreaIsScrolledIntoView) {
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "one area");
        Window w(nested);
        ui::keepFocusInView(&w.window);
        ui::keepFocusInView(&w.window);  // once is enough: a second call adds nothing
        w.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        w.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));

        w.ok->setFocus();
        QTest::keyClick(w.ok, Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), w.boxes.last())
            << where(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(seen(w.boxes.last()));
        EXPECT_FALSE(seen(w.boxes.first()));

        // Out of the area forward, through the buttons, and into it again from above.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), w.boxes.first())
            << where(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(seen(w.boxes.first()));

        // The program's own focus (as a dialog's show or a wrong value's message does it).
        w.boxes[20]->setFocus();
        EXPECT_TRUE(seen(w.boxes[20]));
        QApplication::processEvents();
        EXPECT_TRUE(seen(w.boxes[20]));
    }
}

}  // namespace
