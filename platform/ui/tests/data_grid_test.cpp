#include "platform/ui/data_grid.h"

#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/actions.h"
#include "platform/ui/application.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/grid_find.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/testing/layout_check.h"
#include "platform/ui/tests/db_fixture.h"

namespace {

using ui::ColumnSpec;
using ui::FooterCell;

// Types into whatever has the focus, one key at a time: the first key opens the cell's editor,
// which takes the rest.
void typeHere(const QString& text) {
    for (const QChar c : text) {
        uitest::type(QApplication::focusWidget(), QString(c));
    }
}

// A dialog-like window: a text box above a grid over the rows, the grid's row commands bound
// to their keys.
class DataGridTest : public ::testing::Test {
  protected:
    DataGridTest() {
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        grid = new ui::DataGrid(&window);
        grid->setObjectName("grRows");
        layout->addWidget(edit);
        layout->addWidget(grid);
        window.resize(900, 400);
        grid->setColumns(columns());
        grid->setTitleLines(2);
        grid->setDataset(&db.rows);
        ui::makeAction(grid, "aDelRow", "Удалить строку", Qt::Key_Delete, [this] { ++deleted; });
        ui::makeAction(grid, "aEditRow", "Изменить строку", Qt::Key_Return, [this] { ++edited; });
    }

    void show() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
    }

    QList<ColumnSpec> columns() {
        return {
            ColumnSpec("ID", "Nn", 35)
                .centred()
                .asReadOnly()
                .withFooter(FooterCell::fixed("Итого:")),
            {"Name", "Наименование объекта", 150},
            ColumnSpec("Area", "Площадь, га", 70)
                .withGroup("Объем заготовки")
                .right()
                .withFormat("0.00")
                .withFooter(FooterCell::sum())
                .withFooter(FooterCell::fixed("100%")),
            ColumnSpec("Note", "в том числе деловой", 90).withGroup("Объем заготовки"),
            ColumnSpec("Kind", "Вид", 120).merged().withButton([this] {
                picked.append(db.rows.currentRow());
            }),
            ColumnSpec("Doc_Date", "Дата", 80).asHidden(),
        };
    }

    QPoint cellCenter(int row, int column) {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    QPoint buttonPoint(int row, int column) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        return QPoint(r.right() - 5, r.top() + 5);
    }
    QLineEdit* cellEditor() { return qobject_cast<QLineEdit*>(grid->cellEditor()); }

    ui::testing::FakeServices fake;
    uitest::Database db{6};
    QWidget window;
    QLineEdit* edit = nullptr;
    ui::DataGrid* grid = nullptr;
    QList<int> picked;
    int deleted = 0, edited = 0;
};

TEST_F(DataGridTest, ColumnsTitlesAndTwoLevelGroups) {
    show();
    EXPECT_EQ(grid->columnCount(), 6);
    EXPECT_EQ(grid->columnOf("area"), 2);
    EXPECT_EQ(grid->columnWidth(1), 150);
    EXPECT_FALSE(grid->isColumnVisible(5));
    auto* header = static_cast<ui::GridHeader*>(grid->horizontalHeader());
    // The two grouped columns share one group cell above their own titles; the others' titles
    // fill the whole title height.
    const QRect g2 = header->groupRect(2);
    EXPECT_EQ(g2, header->groupRect(3));
    EXPECT_EQ(g2.width(), 70 + 90);
    EXPECT_FALSE(header->groupRect(1).isValid());
    EXPECT_EQ(header->titleRect(1).top(), 0);
    EXPECT_EQ(header->titleRect(2).top(), g2.bottom() + 1);
    // Two title lines and one group line.
    EXPECT_GE(header->height(), 3 * header->fontMetrics().lineSpacing());
    grid->setColumnTitle(1, "Объект");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Объект");
}

TEST_F(DataGridTest, TheSelectedColumnAndItsField) {
    show();
    EXPECT_EQ(grid->currentRowIndex(), 0);  // the dataset's cursor
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(3, 2));
    EXPECT_EQ(grid->selectedColumn(), 2);
    EXPECT_EQ(grid->selectedField(), "Area");
    EXPECT_EQ(db.rows.currentRow(), 3);
    db.rows.locate("ID", 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);  // the grid follows the dataset
    EXPECT_EQ(grid->selectedColumn(), 2);
}

TEST_F(DataGridTest, EditingInPlaceWithTabAndPostingWhenTheRowIsLeft) {
    show();
    grid->setCurrentIndex(grid->model()->index(1, 1));
    ASSERT_TRUE(grid->startEditing());
    QLineEdit* editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    uitest::type(editor, "Дуб");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(grid->selectedField(), "Area");  // Tab went on to the next cell, editing
    editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    uitest::type(editor, "7,5");
    QTest::keyClick(editor, Qt::Key_Return);  // commits the cell, not the grid's Enter command
    QApplication::processEvents();            // a line editor commits on the next turn
    EXPECT_EQ(edited, 0);
    EXPECT_EQ(db.rows.state(), db::State::Edit);
    EXPECT_EQ(grid->cellText(1, 2), "7.50");
    EXPECT_EQ(db.stored("Select Name From Rows Where ID = 2").toString(), "r2");  // not yet
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(db.rows.state(), db::State::Browse);
    EXPECT_EQ(db.stored("Select Name From Rows Where ID = 2").toString(), "Дуб");
    EXPECT_EQ(db.stored("Select Area From Rows Where ID = 2").toDouble(), 7.5);
}

// The dialogs' datasets read themselves again after every post, for their totals and looked-up
// texts: the keys that leave a row still bring the cursor to the cell they aim at, and what is
// typed next goes there.
TEST_F(DataGridTest, AfterTheRowLeftIsStoredAndReadAgainTheNextTypingGoesToTheNextRow) {
    db.rows.events.afterPost = [](db::Query& q) {
        const QVariant id = q.field(0).value();
        q.disableControls();
        q.refresh();
        q.locate("ID", id);
        q.enableControls();
    };
    show();
    const int area = grid->columnOf("Area");
    const int note = grid->columnOf("Note");
    const int kind = grid->columnOf("Kind");
    struct Case {
        const char* name;
        int row, column;  // where the first value is typed
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int toRow, toColumn;
    };
    const Case cases[] = {
        {"Down", 0, area, Qt::Key_Down, Qt::NoModifier, 1, area},
        {"Up", 3, note, Qt::Key_Up, Qt::NoModifier, 2, note},
        {"Page Down", 2, area, Qt::Key_PageDown, Qt::NoModifier, 5, area},
        {"Tab past the row's last cell", 1, kind, Qt::Key_Tab, Qt::NoModifier, 2, 0},
        {"Shift+Tab before the row's first cell", 3, 0, Qt::Key_Backtab, Qt::ShiftModifier, 2,
         kind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(c.row, c.column));
        const bool typed = grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable;
        if (typed) {
            typeHere("45");
            ASSERT_NE(grid->cellEditor(), nullptr);
        } else {
            // A read-only or picked cell: the row is changed from elsewhere.
            db.rows.edit();
            db.rows.fieldByName("Note").setValue("45");
        }
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(db.rows.state(), db::State::Browse);
        EXPECT_EQ(db.stored(QStringLiteral("Select %1 From Rows Where ID = %2")
                                .arg(typed ? grid->columns()[c.column].field : "Note")
                                .arg(c.row + 1))
                      .toString(),
                  "45");
        ASSERT_TRUE(grid->currentIndex().isValid());
        EXPECT_EQ(grid->currentIndex().row(), c.toRow);
        EXPECT_EQ(grid->selectedColumn(), c.toColumn);
        EXPECT_EQ(db.rows.currentRow(), c.toRow);
        EXPECT_TRUE(grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget()));
        if (grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable) {
            grid->commitEditor();
            typeHere("46");
            ASSERT_NE(grid->cellEditor(), nullptr);
            EXPECT_TRUE(grid->postRow());
            EXPECT_EQ(db.stored(QStringLiteral("Select %1 From Rows Where ID = %2")
                                    .arg(grid->columns()[c.toColumn].field)
                                    .arg(c.toRow + 1))
                          .toString(),
                      "46");
        }
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    }

    // Where the order moves the stored row, the cursor goes on to the row that was next, not
    // to the stored row now standing there.
    db.rows.close();
    db.rows.setSql(QString::fromUtf8(uitest::kRowsSql).replace("Order By ID", "Order By Name"));
    db.rows.open();
    const int name = grid->columnOf("Name");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, name));  // r1
    typeHere("zz");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(db.stored("Select Name From Rows Where ID = 1").toString(), "zz");
    EXPECT_EQ(grid->model()->index(db.rows.rowCount() - 1, name).data().toString(), "zz");
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, name));
    typeHere("r0");
    EXPECT_TRUE(grid->postRow());
    EXPECT_EQ(db.stored("Select Name From Rows Where ID = 2").toString(), "r0");
    EXPECT_EQ(db.stored("Select Name From Rows Where ID = 1").toString(), "zz");
}

// A grid that no row command serves starts its rows itself: typing into it while it is empty,
// Down on its last row, Ins, and a double click on it empty each begin one, in the first column
// the person fills; each row is stored when it is left, and a new row nobody typed into is not
// followed by another.
TEST_F(DataGridTest, AGridThatStartsItsRowsBeginsThemFromTheKeysAndTheMouse) {
    db.connection.execute(QStringLiteral("Delete From Rows"));
    db.rows.refresh();
    grid->setStartsRows(true);
    show();
    const int name = grid->columnOf("Name");
    const auto count = [&] { return db.stored("Select Count(*) From Rows").toInt(); };

    typeHere("Дуб");
    EXPECT_EQ(db.rows.state(), db::State::Insert);
    EXPECT_EQ(grid->selectedColumn(), name);  // not the row's number
    ASSERT_NE(cellEditor(), nullptr);
    EXPECT_EQ(cellEditor()->text(), "Дуб");
    QTest::keyClick(cellEditor(), Qt::Key_Down);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(db.stored("Select Name From Rows").toString(), "Дуб");
    EXPECT_EQ(db.rows.state(), db::State::Insert);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, name));
    QTest::keyClick(grid, Qt::Key_Down);  // the untouched new row stays the only one
    EXPECT_EQ(grid->model()->rowCount(), 2);

    typeHere("Ель");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, name));
    edit->setFocus();  // the third row, untouched, goes
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(db.stored("Select Group_Concat(Name, ',') From (Select Name From Rows Order By ID)")
                  .toString(),
              "Дуб,Ель");

    db.connection.execute(QStringLiteral("Delete From Rows"));
    db.rows.refresh();
    grid->setFocus();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_NE(cellEditor(), nullptr);
    EXPECT_EQ(grid->selectedColumn(), name);
    typeHere("Сосна");
    edit->setFocus();
    grid->setFocus();
    EXPECT_TRUE(grid->postRow());
    EXPECT_EQ(db.stored("Select Name From Rows").toString(), "Сосна");

    // An ordinary grid leaves that to its row commands.
    db.connection.execute(QStringLiteral("Delete From Rows"));
    db.rows.refresh();
    grid->setStartsRows(false);
    grid->setFocus();
    typeHere("Дуб");
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(db.rows.state(), db::State::Browse);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

// A new row the dataset begins (a row command's Ins) puts the cursor in its first column the
// person fills, a picked one included, past the row's number and other read-only columns.
TEST_F(DataGridTest, ANewRowStartsInItsFirstColumnThePersonFills) {
    show();
    grid->setCurrentIndex(grid->model()->index(2, grid->columnOf("Note")));
    db.rows.append();
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(6, grid->columnOf("Name")));
    db.rows.cancel();
    QList<ColumnSpec> picked = columns();
    picked[1].asReadOnly();
    picked[2].asReadOnly();
    picked.move(4, 1);  // Kind, picked with its button, before the read-only Name and Area
    grid->setColumns(picked);
    db.rows.append();
    EXPECT_EQ(grid->selectedField(), "Kind");
    db.rows.cancel();
}

// A look-up closed on a row still being entered without a change (Esc, or the same value chosen)
// leaves the cursor in the cell that opened it, though the rows are shown anew when the list's
// suspended controls resume: Right then goes on to the next column, and the value typed there
// is the row's.
TEST_F(DataGridTest, ALookUpThatChangedNothingOnANewRowLeavesTheCursorInItsCell) {
    QList<ColumnSpec> cols = columns();
    cols[4] = ColumnSpec("Kind", "Вид", 120).withButton([this] {
        db.rows.disableControls();  // what the picker's scope does around the list
        db.rows.enableControls();
    });
    cols.move(4, 2);  // number, name, kind, area, note
    grid->setColumns(cols);
    show();
    db.rows.append();  // Ins
    typeHere("Ель");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // commits, as Enter would
    QApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_Right);
    ASSERT_EQ(grid->selectedField(), "Kind");
    grid->runButton(grid->selectedColumn());
    EXPECT_EQ(db.rows.state(), db::State::Insert);
    EXPECT_EQ(grid->selectedField(), "Kind");
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->selectedField(), "Area");
    typeHere("3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(db.rows.fieldByName("Name").asString(), "Ель");
    EXPECT_EQ(db.rows.fieldByName("Area").value().toDouble(), 3.0);
    db.rows.cancel();
}

// A value the field refuses is told, and the keys go on in the refusing cell however the entry
// ended: once the box is over, the grid has the focus with the cell's editor open on the refused
// text, and the corrected value typed next is the cell's.
TEST_F(DataGridTest, ARefusedValueLeavesTheFocusInItsCellOnTheRefusedText) {
    show();
    // A real box takes the focus, and the editor goes while it is shown.
    fake.whileShown = [this](const ui::testing::FakeServices::Message&) { edit->setFocus(); };
    const Qt::Key ends[] = {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Down};
    int shown = 0;
    for (const Qt::Key end : ends) {
        SCOPED_TRACE(end);
        const QModelIndex cell = grid->model()->index(1, grid->columnOf("Area"));
        grid->setFocus();
        grid->setCurrentIndex(cell);
        ASSERT_TRUE(grid->startEditing());
        cellEditor()->selectAll();
        uitest::type(cellEditor(), "abc");
        QTest::keyClick(cellEditor(), end);
        // The box, then the turn of the event loop after the editor closed.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return fake.messages.size() > shown && grid->currentIndex() == cell &&
                       grid->cellEditor() != nullptr &&
                       QApplication::focusWidget() == grid->cellEditor();
            },
            5000));
        ASSERT_EQ(fake.messages.size(), ++shown);
        EXPECT_EQ(fake.messages.last().text, "'abc' не является числом");
        EXPECT_EQ(grid->currentIndex(), cell);
        QLineEdit* editor = cellEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->text(), "abc");
        typeHere("7");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(db.rows.fieldByName("Area").value().toDouble(), 7.0);
        ASSERT_TRUE(grid->postRow());
        EXPECT_EQ(db.stored("Select Area From Rows Where ID = 2").toDouble(), 7.0);
        EXPECT_EQ(fake.messages.size(), shown);
    }
}

TEST_F(DataGridTest, TheCellEditorHoldsAWholeLongTextAndStoresAllOfIt) {
    // Another program stored a text longer than a line edit holds by default (32,767).
    const QString longText = QString(400000, QLatin1Char('y')) + QStringLiteral("конец");
    db.connection.execute(QStringLiteral("Update Rows Set Note = :t Where ID = 1"), {longText});
    db.rows.refresh();
    show();
    grid->setCurrentIndex(grid->model()->index(0, 3));
    ASSERT_TRUE(grid->startEditing());
    QLineEdit* editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->text() == longText) << editor->text().size();
    editor->end(false);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(db.rows.state(), db::State::Browse);
    EXPECT_TRUE(db.stored("Select Note From Rows Where ID = 1").toString() == longText.chopped(1))
        << db.stored("Select Length(Note) From Rows Where ID = 1").toLongLong();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

// Tab goes from cell to cell and, past the last cell (Shift+Tab: before the first), on to the
// window's next control; Ctrl+Tab leaves at once, also from a cell being edited, whose entry
// is kept. A grid of whole rows has no cells to go through.
TEST_F(DataGridTest, TabLeavesPastTheLastCellAndCtrlTabAtOnce) {
    show();
    const int last = grid->model()->rowCount() - 1;
    const int kind = grid->columnOf("Kind");  // the last visible column (the date is hidden)
    struct Case {
        const char* name;
        int row, column;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool edit;  // pressed in the cell's editor
        bool staysInGrid;
    };
    const Case cases[] = {
        {"Tab in a row", 0, 1, Qt::Key_Tab, Qt::NoModifier, false, true},
        {"Tab at a row's end", 0, kind, Qt::Key_Tab, Qt::NoModifier, false, true},
        {"Tab at the last cell", last, kind, Qt::Key_Tab, Qt::NoModifier, false, false},
        {"Shift+Tab at the first cell", 0, 0, Qt::Key_Backtab, Qt::ShiftModifier, false, false},
        {"Shift+Tab in a row", 1, 0, Qt::Key_Backtab, Qt::ShiftModifier, false, true},
        {"Ctrl+Tab", 1, 1, Qt::Key_Tab, Qt::ControlModifier, false, false},
        {"Ctrl+Shift+Tab", 1, 1, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false,
         false},
        {"Tab in an editor", 1, 1, Qt::Key_Tab, Qt::NoModifier, true, true},
        {"Ctrl+Tab in an editor", 1, 1, Qt::Key_Tab, Qt::ControlModifier, true, false},
        {"Tab in the last editor", last, grid->columnOf("Note"), Qt::Key_Tab, Qt::NoModifier, true,
         true},
    };
    for (const Case& c : cases) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(c.row, c.column));
        QWidget* target = grid;
        if (c.edit) {
            ASSERT_TRUE(grid->startEditing()) << c.name;
            target = cellEditor();
            ASSERT_NE(target, nullptr) << c.name;
            uitest::type(target, "77");
        }
        QTest::keyClick(target, c.key, c.modifiers);
        QApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        const bool inGrid = now == grid || grid->isAncestorOf(now);
        EXPECT_EQ(inGrid, c.staysInGrid) << c.name;
        if (!c.staysInGrid) {
            EXPECT_EQ(now, edit) << c.name;  // the window's only other control
        }
        if (c.edit) {
            EXPECT_EQ(grid->model()->index(c.row, c.column).data(Qt::EditRole).toString(), "77")
                << c.name;
        }
        grid->setFocus();
        if (grid->cellEditor() != nullptr) {
            grid->commitEditor();
        }
        db.rows.cancel();
    }
    // Past the last editable cell of the last row the next Tab leaves too.
    grid->setCurrentIndex(grid->model()->index(last, kind));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit);

    grid->setRowSelect(true);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(DataGridTest, TheCellEditorKeepsDelAndEnterFromTheGridsCommands) {
    show();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Delete);  // on the grid: the command
    EXPECT_EQ(deleted, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(edited, 1);
    ASSERT_TRUE(grid->startEditing());
    QLineEdit* editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->text(), "1");
    EXPECT_EQ(deleted, 1);
    // A text box outside the grid never sees the grid's keys run.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(edited, 1);
}

TEST_F(DataGridTest, AnUntouchedNewRowIsCancelledWhenLeftOrWhenTheGridLosesTheFocus) {
    show();
    db.rows.append();
    EXPECT_EQ(grid->model()->rowCount(), 7);
    EXPECT_EQ(grid->currentIndex().row(), 6);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(2, 1));
    EXPECT_EQ(grid->model()->rowCount(), 6);
    EXPECT_EQ(db.rows.currentRow(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 2);

    db.rows.append();
    edit->setFocus();  // focus to another control of the window
    EXPECT_EQ(db.rows.state(), db::State::Browse);
    EXPECT_EQ(db.stored("Select Count(*) From Rows").toInt(), 6);

    // A new row that was typed into is posted.
    grid->setFocus();
    db.rows.append();
    grid->setCurrentIndex(grid->model()->index(6, 1));
    ASSERT_TRUE(grid->startEditing());
    uitest::type(cellEditor(), "Новый");
    QTest::keyClick(cellEditor(), Qt::Key_Return);
    QApplication::processEvents();
    edit->setFocus();
    EXPECT_EQ(db.rows.state(), db::State::Insert);  // a changed row waits for its post
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(0, 1));
    EXPECT_EQ(db.stored("Select Count(*) From Rows").toInt(), 7);
    EXPECT_EQ(db.stored("Select Name From Rows Order By ID Desc").toString(), "Новый");
}

TEST_F(DataGridTest, AFailedPostKeepsTheCursorOnTheRowAndShowsTheError) {
    show();
    grid->setCurrentIndex(grid->model()->index(0, 2));
    ASSERT_TRUE(grid->startEditing());
    uitest::type(cellEditor(), "-3");
    QTest::keyClick(cellEditor(), Qt::Key_Return);
    QApplication::processEvents();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(4, 1));
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(db.rows.currentRow(), 0);
    EXPECT_EQ(db.rows.state(), db::State::Edit);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_TRUE(fake.messages[0].text.contains("меньше нуля"));
    EXPECT_EQ(fake.messages[0].owner, &window);
    EXPECT_FALSE(grid->postRow());
    EXPECT_EQ(fake.messages.size(), 2);
}

TEST_F(DataGridTest, FooterRowsShowTextsAndSumsThatFollowTheData) {
    grid->setFooterRowCount(2);
    show();
    EXPECT_EQ(grid->footerText(0, 0), "Итого:");
    EXPECT_EQ(grid->footerText(0, 2), "24.00");  // 1.5 + 2.5 + ... + 6.5
    EXPECT_EQ(grid->footerText(1, 2), "100%");
    EXPECT_EQ(grid->footerText(0, 1), "");
    auto* footer = grid->findChild<QWidget*>("footer");
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisible());
    // The footer sits below the rows, inside the grid.
    EXPECT_EQ(footer->geometry().top(), grid->viewport()->geometry().bottom() + 1);
    db.rows.first();
    db.rows.edit();
    db.rows.fieldByName("Area").setValue(10.5);
    EXPECT_EQ(grid->footerText(0, 2), "33.00");
    db.rows.cancel();
    EXPECT_EQ(grid->footerText(0, 2), "24.00");
    db.rows.append();
    db.rows.fieldByName("Area").setValue(1);
    EXPECT_EQ(grid->footerText(0, 2), "25.00");
}

TEST_F(DataGridTest, TheLastRowStaysReachableAboveTheFooter) {
    uitest::Database many{200};
    grid->setDataset(&many.rows);
    grid->setFooterRowCount(2);
    show();
    grid->scrollToBottom();
    const QRect last = grid->visualRect(grid->model()->index(199, 1));
    EXPECT_TRUE(grid->viewport()->rect().contains(last))
        << last.y() << "+" << last.height() << " in " << grid->viewport()->height();
    grid->setDataset(nullptr);
}

// However low the window, a grid that keeps room for a few rows shows them below its titles
// and above its footer and scroll bar, in a larger font too; the window (or the page that
// scrolls around it) grows instead.
TEST_F(DataGridTest, AGridKeepsRoomForItsMinimumRowsInALowWindow) {
    grid->setFooterRowCount(2);
    show();
    edit->setMinimumHeight(300);  // the rest of a crowded page
    window.resize(900, 200);
    QApplication::processEvents();
    EXPECT_FALSE(ui::testing::gridRoomFaults(&window, 3).isEmpty());  // what the check sees
    for (const int points : {0, 18}) {
        if (points > 0) {
            QFont larger = grid->font();
            larger.setPointSize(points);
            grid->setFont(larger);
        }
        grid->setMinimumRows(3);
        window.resize(900, 200);
        QApplication::processEvents();
        EXPECT_EQ(ui::testing::gridRoomFaults(&window, 3), QStringList()) << points;
        EXPECT_GE(grid->viewport()->height(), 3 * grid->verticalHeader()->defaultSectionSize())
            << points;
    }
}

TEST_F(DataGridTest, RepeatedValuesAreMergedInMergeColumns) {
    // Kinds of rows 1..6 cycle 2, 3, 1, 2, 3, 1: rows 2 and 3 repeat row 1's kind, and row 4
    // has it anyway.
    db.connection.execute("Update Rows Set Kind_ID = 2 Where ID In (2, 3)");
    db.rows.refresh();
    show();
    EXPECT_EQ(grid->cellText(0, 4), "Посадка");
    EXPECT_EQ(grid->cellText(1, 4), "");
    EXPECT_EQ(grid->cellText(2, 4), "");
    EXPECT_EQ(grid->cellText(3, 4), "");
    EXPECT_EQ(grid->cellText(4, 4), "Уход");
    EXPECT_EQ(grid->cellText(5, 4), "Рубка");
    EXPECT_EQ(grid->cellText(1, 1), "r2");  // other columns are not merged
}

TEST_F(DataGridTest, TheEllipsisButtonRunsItsCommandOnTheRowClicked) {
    show();
    EXPECT_TRUE(grid->hasButton(4));
    EXPECT_FALSE(grid->hasButton(1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, buttonPoint(3, 4));
    EXPECT_EQ(picked, QList<int>{3});
    EXPECT_EQ(grid->selectedField(), "Kind");
    // A click on the text of the cell does not run it; a double click on the button runs it once.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(2, 4) - QPoint(40, 0));
    EXPECT_EQ(picked.size(), 1);
    const QPoint at = buttonPoint(1, 4);
    QSignalSpy doubleClicks(grid, &QAbstractItemView::doubleClicked);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(picked.size(), 2);
    EXPECT_EQ(doubleClicks.count(), 0);
    // A column with a button takes no typing.
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 4)) & Qt::ItemIsEditable);
    grid->setCurrentIndex(grid->model()->index(0, 4));
    EXPECT_FALSE(grid->startEditing());
    grid->runButton(4);
    EXPECT_EQ(picked.size(), 3);
}

TEST_F(DataGridTest, WholeRowReadOnlyModeFitsTheColumnsAndSelectsRows) {
    grid->setRowSelect(true);
    grid->setMultiSelect(true);
    show();
    int total = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->isColumnVisible(c)) {
            total += grid->columnWidth(c);
        }
    }
    EXPECT_EQ(total, grid->viewport()->width());
    // In proportion to the design widths (150 : 35).
    EXPECT_NEAR(double(grid->columnWidth(1)) / grid->columnWidth(0), 150.0 / 35, 0.2);
    window.resize(1200, 400);
    QApplication::processEvents();
    total = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        total += grid->isColumnVisible(c) ? grid->columnWidth(c) : 0;
    }
    EXPECT_EQ(total, grid->viewport()->width());

    EXPECT_FALSE(grid->startEditing());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCenter(3, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCenter(4, 1));
    EXPECT_EQ(grid->selectedRows(), (QList<int>{1, 3, 4}));
    EXPECT_EQ(db.rows.currentRow(), 4);
}

TEST_F(DataGridTest, RowsSeveralLinesHighAndScaledWidths) {
    const int oneLine = grid->rowHeight(0);
    grid->setRowLines(3);
    EXPECT_GE(grid->rowHeight(0), oneLine + 2 * grid->fontMetrics().lineSpacing());
    grid->scaleBy(1.5);
    EXPECT_EQ(grid->columnWidth(0), 52);
    EXPECT_EQ(grid->columnWidth(1), 225);
    grid->scaleBy(1.0);
    EXPECT_EQ(grid->columnWidth(1), 225);
    grid->setColumnWidths({50, 100});
    EXPECT_EQ(grid->columnWidth(1), 100);
    EXPECT_EQ(grid->columnWidth(2), 105);
    // Multi-line rows edit in a memo that takes line breaks.
    show();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    ASSERT_TRUE(grid->startEditing());
    auto* memo = qobject_cast<QPlainTextEdit*>(grid->cellEditor());
    ASSERT_NE(memo, nullptr);
    uitest::type(memo, "a");
    QTest::keyClick(memo, Qt::Key_Return);
    uitest::type(memo, "b");
    grid->postRow();
    EXPECT_EQ(db.stored("Select Name From Rows Where ID = 1").toString(), "a\nb");
}

TEST_F(DataGridTest, ThePopupMenuOpensOnTheRowClicked) {
    QMenu menu;
    menu.addAction("Добавить строку");
    grid->setPopupMenu(&menu);
    show();
    QContextMenuEvent event(QContextMenuEvent::Mouse, cellCenter(2, 1),
                            grid->viewport()->mapToGlobal(cellCenter(2, 1)));
    QApplication::sendEvent(grid->viewport(), &event);
    EXPECT_EQ(db.rows.currentRow(), 2);
    EXPECT_TRUE(menu.isVisible());
    menu.close();
}

// From the keyboard: Shift+F10 opens the grid's menu at the current cell, as the Menu key
// does; in a cell being edited the editor's own menu comes, as the Menu key brings it there.
TEST_F(DataGridTest, ShiftF10OpensThePopupMenuAsTheMenuKeyDoes) {
    QMenu menu;
    menu.addAction("Добавить строку");
    grid->setPopupMenu(&menu);
    show();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(2, 1));
    QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(menu.isVisible());
    const QPoint cell =
        grid->viewport()->mapToGlobal(grid->visualRect(grid->currentIndex()).center());
    EXPECT_EQ(menu.pos(), cell);
    EXPECT_EQ(db.rows.currentRow(), 2);
    menu.close();

    ASSERT_TRUE(grid->startEditing());
    QWidget* editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    int asked = 0;
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(editor, &QWidget::customContextMenuRequested, [&] { ++asked; });
    QTest::keyClick(editor, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(DataGridTest, EscDropsTheRowsChangesAndOtherwiseGoesToTheWindow) {
    show();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    ASSERT_TRUE(grid->startEditing());
    uitest::type(cellEditor(), "x");
    QTest::keyClick(cellEditor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(db.rows.state(), db::State::Edit);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(grid, &esc);
    EXPECT_TRUE(esc.isAccepted());
    EXPECT_EQ(db.rows.state(), db::State::Browse);
    EXPECT_EQ(grid->cellText(0, 1), "r1");
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(grid, &again);
    EXPECT_FALSE(again.isAccepted());
}

// A key a read-only cell does not take moves nothing: no search by first letters takes the
// cursor to a row whose cell begins with it, in an editing grid or a whole-row list.
TEST_F(DataGridTest, AKeyNoCellTakesLeavesTheCursorWhereItIs) {
    show();
    for (const bool list : {false, true}) {
        SCOPED_TRACE(list ? "a whole-row list" : "an editing grid");
        grid->setRowSelect(list);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        for (const char* key : {"3", "r", "5"}) {
            uitest::type(grid, key);
            EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0)) << key;
            EXPECT_EQ(grid->cellEditor(), nullptr) << key;
        }
        EXPECT_EQ(db.rows.currentRow(), 0);
        EXPECT_EQ(db.rows.state(), db::State::Browse);
    }
}

// Alt+Down, Alt+Up and F4 open a look-up cell's list as they open a combo box's: they run the
// cell's button for the row under the cursor, which stays. Elsewhere they are no arrows and
// move nothing, with the cell's editor open or not.
TEST_F(DataGridTest, TheListKeysRunALookUpCellsButtonAndElsewhereMoveNothing) {
    show();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Down, Qt::AltModifier},
                {Qt::Key_Up, Qt::AltModifier},
                {Qt::Key_F4, Qt::NoModifier},
                {Qt::Key_Down, Qt::AltModifier | Qt::KeypadModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        picked.clear();
        const QModelIndex lookUp = grid->model()->index(2, 4);
        grid->setCurrentIndex(lookUp);
        QTest::keyClick(grid, k.key, k.modifiers);
        EXPECT_EQ(picked, QList<int>{2});
        EXPECT_EQ(grid->currentIndex(), lookUp);

        for (const int column : {0, 1}) {
            const QModelIndex at = grid->model()->index(2, column);
            grid->setCurrentIndex(at);
            QTest::keyClick(grid, k.key, k.modifiers);
            EXPECT_EQ(grid->currentIndex(), at);
        }
        uitest::type(grid, "z");  // opens the editor of Name
        ASSERT_NE(cellEditor(), nullptr);
        QTest::keyClick(cellEditor(), k.key, k.modifiers);
        ASSERT_NE(cellEditor(), nullptr);
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, 1));
        QTest::keyClick(cellEditor(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(picked, QList<int>{2});
        EXPECT_EQ(grid->cellText(2, 1), "z");
        EXPECT_EQ(grid->cellText(3, 1), "r4");
        ASSERT_TRUE(grid->postRow());
    }
    EXPECT_EQ(db.stored("Select Name From Rows Where ID = 3").toString(), "z");
}

// The widths of the taxation grid's columns are pixels of an 8-point face: in the UI font each
// title wraps at its blanks into at most three lines, and no word is cut or elided.
TEST(GridTitles, DesignWidthTitlesFitInTheUiFont) {
    const QFontMetrics fm(ui::uiFont());
    struct Case {
        const char* title;
        int width;
    };
    const Case cases[] = {
        {"Возраст, лет", 50},
        {"Высота, м", 50},
        {"Диаметр, см", 60},
        {"Полнота", 50},
        {"возраст", 50},
        {"площадь", 50},
        {"Класс товарности", 70},
        {"Уклон в гр.", 75},
        {"Площадь выдела, га", 70},
        {"Высота яруса, м", 60},
        {"в том числе деловой", 65},
        {"№ выдела", 50},
    };
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        const int inner = c.width - 4;  // the cell's text margins
        const QStringList lines = ui::wrapTitle(title, fm, inner, 3);
        EXPECT_EQ(lines.join(u' '), title)
            << c.title << " in " << fm.horizontalAdvance(title) << " px of "
            << QFontInfo(ui::uiFont()).family().toStdString();  // nothing elided
        for (const QString& line : lines) {
            EXPECT_LE(fm.horizontalAdvance(line), inner) << c.title;
        }
    }
    EXPECT_EQ(ui::wrapTitle(QStringLiteral("Возраст, лет"), fm, 46, 3),
              QStringList({QStringLiteral("Возраст,"), QStringLiteral("лет")}));
}

TEST(GridTitles, WhatStillDoesNotFitIsElidedNotCutThroughItsLetters) {
    const QFontMetrics fm(ui::uiFont());
    const int narrow = fm.horizontalAdvance(QStringLiteral("Возр"));
    const QStringList word = ui::wrapTitle(QStringLiteral("Возраст, лет"), fm, narrow, 3);
    ASSERT_EQ(word.size(), 2);
    EXPECT_TRUE(word[0].startsWith(u'В')) << word[0].toStdString();  // the start stays
    EXPECT_TRUE(word[0].endsWith(QChar(0x2026)));
    EXPECT_EQ(word[1], QStringLiteral("лет"));
    // More lines than the header holds: the last one shown is elided.
    const QStringList lines = ui::wrapTitle(QStringLiteral("лет лет лет лет лет лет"), fm,
                                            fm.horizontalAdvance(QStringLiteral("лет")), 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("лет"));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    // The title's own line breaks stay.
    EXPECT_EQ(ui::wrapTitle(QStringLiteral("Nn\r\nп/п"), fm, 200, 3),
              QStringList({QStringLiteral("Nn"), QStringLiteral("п/п")}));
}

// Taxation titles at their design widths, in the default face and in the UI font.
TEST_F(DataGridTest, TitlesScreenshot) {
    grid->setTitleLines(3);
    const QList<std::pair<const char*, int>> titles = {
        {"Nn", 35}, {"Возраст, лет", 50}, {"Высота, м", 50}, {"Диаметр, см", 60}, {"Полнота", 50}};
    for (int c = 0; c < titles.size(); ++c) {
        grid->setColumnTitle(c, QString::fromUtf8(titles[c].first));
        grid->setDesignWidth(c, titles[c].second);
    }
    show();
    // In the UI font every title keeps all its words in the three lines; the wider default face
    // shortens the words that are wider than their column.
    const std::vector<ui::testing::KnownLayoutFault> wideFace = {
        {"grRows.Name title cut", "\"Возраст,\" is wider than 50 pixels in the default face"},
        {"grRows.Area title cut", "\"Высота,\" is wider than 50 pixels in the default face"},
        {"grRows.Note title cut", "\"Диаметр,\" is wider than 60 pixels in the default face"},
        {"grRows.Kind title cut", "\"Полнота\" is wider than 50 pixels in the default face"},
    };
    EXPECT_EQ(ui::testing::unexpectedLayoutFaults(&window, wideFace), QStringList());
    ui::testing::saveScreenshot(&window, "data_grid_titles_default_font");
    window.setFont(ui::uiFont());
    grid->setTitleLines(3);
    QApplication::processEvents();
    EXPECT_EQ(ui::testing::layoutFaults(&window), QStringList());
    ui::testing::saveScreenshot(&window, "data_grid_titles_ui_font");
}

TEST_F(DataGridTest, Screenshot) {
    grid->setFooterRowCount(2);
    grid->setColumnVisible(5, true);
    db.connection.execute("Update Rows Set Kind_ID = 2 Where ID In (2, 3)");
    db.rows.refresh();
    show();
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QApplication::processEvents();
    EXPECT_EQ(ui::testing::layoutFaults(&window), QStringList());
    ui::testing::saveScreenshot(&window, "data_grid_groups_footer");
}

}  // namespace

// The find dialog's comparison: letter case is ignored in Cyrillic as in Latin, Ё included,
// and Ё and Е are one letter, either way round, as most people type Е for Ё.
TEST(GridFind, CellsMatchIgnoringCaseAndTheDotsOfYo) {
    struct Case {
        const char* cell;
        const char* text;
        bool wholeCell;
        bool matches;
    };
    const Case cases[] = {
        {"Ёлка обыкновенная", "ёлка", false, true},
        {"ёлка", "ЁЛКА", true, true},
        {"Елка", "ёлка", false, true},
        {"ёлка", "елка", true, true},
        {"Берёзовское", "БЕРЕЗ", false, true},
        {"БЕРЕЗОВСКОЕ", "берёзовское", true, true},
        {"Берёзовское", "березовский", false, false},
        {"Сосна", "СОСН", false, true},
        {"Сосна", "СОСН", true, false},
        {"Pine", "pINE", true, true},
        {"Сосна", "", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            ui::cellMatches(QString::fromUtf8(c.cell), QString::fromUtf8(c.text), c.wholeCell),
            c.matches)
            << c.cell << " / " << c.text;
    }
}

TEST(GridFind, TheNextRowInTheGivenColumnsAndDirection) {
    const QStringList rows[] = {
        {"Берёза", "1"}, {"Сосна", "ёлка рядом"}, {"Ёлка", "2"}, {"Осина", "3"}};
    const auto cell = [&](int r, int c) { return rows[r][c]; };
    struct Case {
        QList<int> columns;
        int from;
        bool backward;
        bool wholeCell;
        const char* text;
        int row, column;
    };
    const Case cases[] = {
        {{0}, -1, false, false, "ёлка", 2, 0},  // the current column only
        {{0, 1}, -1, false, false, "ёлка", 1, 1},
        {{0, 1}, 1, false, false, "ёлка", 2, 0},  // past the current row
        {{0, 1}, 2, false, false, "ёлка", -1, -1},
        {{0, 1}, 3, true, false, "ёлка", 2, 0},
        {{0, 1}, 2, true, false, "ёлка", 1, 1},
        {{0, 1}, -1, true, false, "БЕРЁЗА", 0, 0},
        {{0, 1}, -1, false, true, "ёлка", 2, 0},  // whole cell: "ёлка рядом" is not it
        {{0}, -1, false, false, "Елка", 2, 0},
        {{0}, -1, false, false, "береза", 0, 0},
        {{0}, -1, false, false, "Елки", -1, -1},
    };
    for (const Case& c : cases) {
        ui::FindOptions o;
        o.text = QString::fromUtf8(c.text);
        o.backward = c.backward;
        o.wholeCell = c.wholeCell;
        const ui::FindHit hit = ui::findRow(4, c.columns, cell, c.from, o);
        EXPECT_EQ(hit.row, c.row) << c.text << " from " << c.from;
        EXPECT_EQ(hit.column, c.column) << c.text << " from " << c.from;
    }
}

// Ctrl+F on a grid opens its find dialog; Enter makes the next matching row current, and
// "не найдено" is said when no further row matches.
TEST(GridFind, CtrlFOpensTheDialogAndEnterFindsTheNextRow) {
    ui::testing::FakeServices fake;
    uitest::Database db{0,
                        "INSERT INTO Rows (Name, Note) VALUES ('Берёза', 'x'), ('Сосна', 'ЁЛКА'), "
                        "('Осина', 'y'), ('Ель', 'ёлка');"};
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new ui::DataGrid(&window);
    layout->addWidget(grid);
    grid->setColumns(
        {ColumnSpec("ID", "Nn", 35), {"Name", "Порода", 150}, {"Note", "Заметка", 150}});
    grid->setDataset(&db.rows);
    window.resize(500, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    ui::GridFindDialog* find = grid->findDialog();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(find->windowTitle(), QStringLiteral("Поиск"));
    find->edText->setText(QStringLiteral("ёлка"));
    find->cbWhere->setCurrentIndex(1);  // all columns
    QTest::keyClick(find->edText, Qt::Key_Return);
    EXPECT_EQ(grid->currentRowIndex(), 1);
    EXPECT_EQ(db.rows.currentRow(), 1);
    EXPECT_TRUE(find->isVisible());  // stays open for the next one
    QTest::keyClick(find->edText, Qt::Key_Return);
    EXPECT_EQ(grid->currentRowIndex(), 3);
    EXPECT_TRUE(fake.messages.isEmpty());
    QTest::keyClick(find->edText, Qt::Key_Return);
    EXPECT_EQ(grid->currentRowIndex(), 3);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].text, QStringLiteral("не найдено"));
    // The found cell became current (Note); backward in the Name column only: Берёза, with Ё
    // typed as it is written.
    EXPECT_EQ(grid->selectedColumn(), 2);
    grid->setSelectedColumn(1);
    find->rbBackward->setChecked(true);
    find->cbWhere->setCurrentIndex(0);
    find->edText->setText(QStringLiteral("БЕРЁЗА"));
    QTest::keyClick(find->edText, Qt::Key_Return);
    EXPECT_EQ(grid->currentRowIndex(), 0);
}

// Rows of a grid that allows it are resized on the row handle; the height the grid was given
// stays every row's default.
TEST(GridRows, ResizableRowsKeepTheirDefaultHeight) {
    uitest::Database db{3};
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new ui::DataGrid(&window);
    layout->addWidget(grid);
    grid->setColumns({ColumnSpec("ID", "Nn", 35), {"Name", "Наименование", 150}});
    grid->setRowPixels(19);
    grid->setDataset(&db.rows);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QHeaderView* rows = grid->verticalHeader();
    EXPECT_FALSE(rows->isVisible());
    EXPECT_EQ(rows->sectionResizeMode(0), QHeaderView::Fixed);

    grid->setRowsResizable(true);
    EXPECT_TRUE(grid->rowsResizable());
    EXPECT_TRUE(rows->isVisible());
    EXPECT_EQ(rows->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(rows->defaultSectionSize(), 19);
    EXPECT_EQ(grid->rowHeight(1), 19);
    // Dragging the lower edge of the first row on the handle by 15 pixels.
    const QPoint edge(rows->width() / 2,
                      rows->sectionViewportPosition(0) + rows->sectionSize(0) - 1);
    QTest::mousePress(rows->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(rows->viewport(), edge + QPoint(0, 15));
    QTest::mouseRelease(rows->viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(0, 15));
    EXPECT_EQ(grid->rowHeight(0), 34);
    EXPECT_EQ(grid->rowHeight(1), 19);
    EXPECT_EQ(rows->defaultSectionSize(), 19);
}
