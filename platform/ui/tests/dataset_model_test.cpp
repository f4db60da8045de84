/*
 * Tests a table model that shows a database query's rows through column specs and writes typed
 * text back into the query's edit buffer. Each fixture opens a five-row database, gives the model
 * six columns and then the query. The tests read cells by display and edit role and check which
 * cells take typing. They follow the query's append, cancel, post, refresh and suspended updates
 * through the model's signals, and cover failed posts, field sums and a dataset destroyed before
 * its model.
 */
#include "platform/ui/dataset_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/ui/tests/db_fixture.h"

namespace {

// Six columns, one for each kind the model treats differently: read-only and centred, plain,
// right-aligned with a number format, a date, a button column, and one naming a field the query
// lacks.
QList<ui::ColumnSpec> specs() {
    return {
        ui::ColumnSpec("ID", "Nn").centred().asReadOnly(),
        {"Name", "Наименование"},
        ui::ColumnSpec("Area", "Площадь, га").right().withFormat("0.00"),
        {"Doc_Date", "Дата"},
        ui::ColumnSpec("Kind", "Вид").withButton([] {}),
        {"Year", "Год проведения"},  // the query has no such field
    };
}

class DatasetModelTest : public ::testing::Test {
  protected:
    DatasetModelTest() {
        // Columns are set before the dataset, as in the lone test at the end.
        model.setColumns(specs());
        model.setDataset(&db.rows);
    }
    QString text(int row, int column) { return model.index(row, column).data().toString(); }

    // Declared before the model, so the query exists when the model attaches to it and is
    // destroyed after the model; the opposite order is tested at the end.
    uitest::Database db{5};
    ui::DatasetModel model;
};

TEST_F(DatasetModelTest, ShowsTheRowsThroughTheColumnsPictures) {
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 6);
    // Row 0 is the generated row i = 1: Area 1 + 0.5 = 1.5, date 2024-03-(1 + 1 % 28) shown as
    // 02.03.2024, and Kind_ID 1 + 1 % 3 = 2, the second kind.
    EXPECT_EQ(text(0, 0), "1");
    EXPECT_EQ(text(0, 1), "r1");
    EXPECT_EQ(text(0, 2), "1.50");
    // The edit role gives the unformatted value, so the "0.00" format applies to display only.
    EXPECT_EQ(model.index(0, 2).data(Qt::EditRole).toString(), "1.5");
    EXPECT_EQ(text(0, 3), "02.03.2024");
    // Row 2 is i = 3, and 3 % 3 = 0 gives a null date.
    EXPECT_EQ(text(2, 3), "");  // no date
    EXPECT_EQ(text(0, 4), "Посадка");
    EXPECT_EQ(text(0, 5), "");
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Площадь, га");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, ui::DatasetModel::FieldNameRole), "Area");
}

TEST_F(DatasetModelTest, OnlyWritableColumnsTakeTyping) {
    auto editable = [&](int c) {
        return bool(model.flags(model.index(0, c)) & Qt::ItemIsEditable);
    };
    EXPECT_FALSE(editable(0));  // read-only column
    EXPECT_TRUE(editable(1));
    EXPECT_TRUE(editable(2));
    EXPECT_FALSE(editable(4));  // the button's column, a computed text
    EXPECT_FALSE(editable(5));  // no field
    model.setReadOnly(true);
    EXPECT_FALSE(editable(1));
}

TEST_F(DatasetModelTest, TypedTextGoesIntoTheRowsEditBuffer) {
    QSignalSpy failures(&model, &ui::DatasetModel::failed);
    // A comma is taken as the decimal separator; the display then shows a point.
    ASSERT_TRUE(model.setData(model.index(1, 2), "2,25"));
    EXPECT_EQ(db.rows.state(), db::State::Edit);
    EXPECT_EQ(db.rows.currentRow(), 1);  // the cursor went to the typed row
    EXPECT_EQ(text(1, 2), "2.25");
    ASSERT_TRUE(model.setData(model.index(1, 3), "31.12.2024"));
    EXPECT_EQ(db.rows.fieldByName("Doc_Date").value(), QVariant(QDate(2024, 12, 31)));

    // Text that is not a number is refused, reported once through failed, and leaves the buffer as
    // it was.
    EXPECT_FALSE(model.setData(model.index(1, 2), "много"));
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(text(1, 2), "2.25");  // unchanged
    ASSERT_TRUE(model.post());
    EXPECT_EQ(db.stored("Select Area From Rows Where ID = 2").toDouble(), 2.25);
    EXPECT_EQ(db.stored("Select Doc_Date From Rows Where ID = 2").toString(), "2024-12-31");
}

TEST_F(DatasetModelTest, FollowsRowsAppendedCancelledPostedAndRefreshed) {
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy cursor(&model, &ui::DatasetModel::cursorMoved);

    db.rows.append();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_TRUE(model.isInserting());
    EXPECT_FALSE(model.isModified());
    EXPECT_EQ(cursor.last().at(0).toInt(), 5);
    db.rows.cancel();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 5);

    db.rows.append();
    db.rows.fieldByName("Name").setValue("new");
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(text(5, 1), "new");  // the edit buffer, read in place
    // finishRow posts the appended row, so the stored count grows from 5 to 6.
    ASSERT_TRUE(model.finishRow());
    EXPECT_EQ(db.stored("Select Count(*) From Rows").toInt(), 6);

    db.rows.refresh();
    EXPECT_GE(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 6);
    // The new row has no Kind_ID, so the kind subquery yields null and the cell is empty after the
    // refresh.
    EXPECT_EQ(text(5, 4), "");
}

TEST_F(DatasetModelTest, AnUntouchedNewRowIsDroppedWhenTheRowIsFinished) {
    db.rows.append();
    ASSERT_TRUE(model.finishRow());
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(db.stored("Select Count(*) From Rows").toInt(), 5);
}

TEST_F(DatasetModelTest, AFailedPostKeepsTheRowAndSaysWhy) {
    ASSERT_TRUE(model.setData(model.index(0, 2), "-1"));
    QString error;
    // Moving away posts the buffered -1, and the database trigger aborts with its message, so the
    // move fails while the cursor and the edit stay.
    EXPECT_FALSE(model.moveTo(3, &error));
    EXPECT_TRUE(error.contains("меньше нуля")) << error.toStdString();
    EXPECT_EQ(model.currentRow(), 0);
    EXPECT_TRUE(model.isEditing());
    model.cancel();
    EXPECT_TRUE(model.moveTo(3));
    EXPECT_EQ(model.currentRow(), 3);
}

TEST_F(DatasetModelTest, SuspendedDisplayUpdatesKeepTheViewsRowsUntilResumed) {
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    db.rows.disableControls();
    db.rows.append();
    db.rows.fieldByName("Name").setValue("hidden");
    db.rows.post();
    db.rows.last();
    // While controls are disabled, the model emits no inserts and keeps its old rows; enabling
    // them brings it up to date with one reset.
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model.rowCount(), 5);  // what the view was told
    EXPECT_EQ(text(4, 1), "r5");
    db.rows.enableControls();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(text(5, 1), "hidden");
}

TEST_F(DatasetModelTest, SumsAFieldOverEveryRow) {
    EXPECT_DOUBLE_EQ(model.sum("Area"), 1.5 + 2.5 + 3.5 + 4.5 + 5.5);
    // An unknown field sums to 0 rather than failing.
    EXPECT_DOUBLE_EQ(model.sum("Nothing"), 0);
    db.rows.first();
    db.rows.edit();
    db.rows.fieldByName("Area").clear();
    EXPECT_DOUBLE_EQ(model.sum("Area"), 2.5 + 3.5 + 4.5 + 5.5);  // the buffer, null as 0
}

TEST(DatasetModel, ADatasetDestroyedFirstLeavesAnEmptyModel) {
    ui::DatasetModel model;
    model.setColumns(specs());
    {
        uitest::Database db{3};
        model.setDataset(&db.rows);
        EXPECT_EQ(model.rowCount(), 3);
    }
    // Once the query is destroyed, the model drops it and behaves as empty.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.dataset(), nullptr);
    EXPECT_EQ(model.index(0, 1).data().toString(), "");
}

}  // namespace
