/*
 * Tests TfmUsageTypes through ShowUsageTypes, which adds the usage types marked in the dialog to a
 * declaration's list of types. The fixture reads the types in the dialog's order, opens the list
 * on the write transaction, and posts one row holding types[1]. Each test marks grid rows inside
 * onModal and then checks the stored rows, the list's record count, and that no transaction is
 * left open.
 */
#include "core/dialogs/usage_types_dialog.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QPushButton>

#include "core/dialogs/tests/dialogs_fixture.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"

namespace {

using dialogs_test::onModal;

class UsageTypesTest : public dialogs_test::DialogsTest {
  protected:
    void SetUp() override {
        DialogsTest::SetUp();
        // Row r of the dialog's grid shows types[r], so tests can mark rows by index.
        auto q = dm->OpenSQL("Select ID, Content From d_UsageTypes");  // the dialog's order
        for (int r = 0; r < q->recordCount(); ++r) {
            types << q->text(r, 0);
        }
        ASSERT_GE(types.size(), 3);
        // The list shares the dialog module's connection and write transaction.
        list = std::make_unique<db::Query>(dm->con);
        list->setTransaction(dm->trWrite);
        list->setSql(
            QStringLiteral("Select ID, Declaration_ID, UsageType_ID From "
                           "ForestDeclaration_UsageTypes Order By ID"));
        list->open();
        list->append();
        list->fieldByName("UsageType_ID").setValue(types[1]);
        list->post();
    }

    // Clears the grid's selection, then selects whole rows by index; an empty list leaves nothing
    // marked.
    static void select(TfmUsageTypes& f, std::initializer_list<int> rows) {
        f.gr->clearSelection();
        for (int r : rows) {
            f.gr->selectionModel()->select(f.gr->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    QStringList stored() {
        auto q = dm->OpenSQL("Select UsageType_ID From ForestDeclaration_UsageTypes Order By ID");
        QStringList out;
        for (int r = 0; r < q->recordCount(); ++r) {
            out << q->text(r, 0);
        }
        return out;
    }

    QStringList types;
    std::unique_ptr<db::Query> list;
};

TEST_F(UsageTypesTest, ThreeSelectedOnePresentAddsTwo) {
    onModal<TfmUsageTypes>([&](TfmUsageTypes& f) {
        EXPECT_EQ(f.gr->selectionModel()->selectedRows().size(), 1);  // the first row, marked
        // Rows are marked 2, 0, 1 while types[1] is already listed. Only types[0] and types[2] are
        // added, in the dialog's order rather than the order they were marked.
        select(f, {2, 0, 1});
        dialogs_test::screenshot(f, "usage_types");
        f.bbOk->click();
    });
    EXPECT_TRUE(ShowUsageTypes(nullptr, *dm, *list));
    EXPECT_EQ(stored(), QStringList({types[1], types[0], types[2]}));
    EXPECT_EQ(list->recordCount(), 3);
    EXPECT_FALSE(dm->con->inTransaction());
}

TEST_F(UsageTypesTest, NothingSelectedDoesNothingAndCancelAddsNothing) {
    onModal<TfmUsageTypes>([&](TfmUsageTypes& f) {
        select(f, {});
        f.bbOk->click();
        // OK with nothing marked leaves the dialog open.
        EXPECT_TRUE(f.isVisible());
        select(f, {0});
        f.bbCancel->click();
    });
    EXPECT_FALSE(ShowUsageTypes(nullptr, *dm, *list));
    EXPECT_EQ(stored(), QStringList({types[1]}));
}

TEST_F(UsageTypesTest, AFailedAddIsRolledBackAndALaterEditSurvivesClosing) {
    // The trigger aborts any insert of types[2]; the type is pasted quoted into the trigger text.
    dm->ExecSQL(
        QStringLiteral("Create Trigger refuse Before Insert On ForestDeclaration_UsageTypes "
                       "When NEW.UsageType_ID = :t Begin Select Raise(Abort, 'отказано'); "
                       "End")
            .replace(":t", "'" + types[2] + "'"),
        {}, {}, true);
    onModal<TfmUsageTypes>([&](TfmUsageTypes& f) {
        select(f, {0, 2});  // the first is added, the second refused
        // The refusal undoes the whole add, types[0] included. An error box shows the trigger's
        // text, no transaction stays open, and the dialog remains open.
        f.bbOk->click();
        EXPECT_TRUE(f.isVisible());
        ASSERT_FALSE(fake.messages.isEmpty());
        EXPECT_EQ(fake.messages.back().caption, ui::kCaptionError);
        EXPECT_TRUE(fake.messages.back().text.contains(QStringLiteral("отказано")));
        EXPECT_FALSE(dm->con->inTransaction());
        f.bbCancel->click();
    });
    EXPECT_FALSE(ShowUsageTypes(nullptr, *dm, *list));
    EXPECT_EQ(stored(), QStringList({types[1]}));
    EXPECT_EQ(list->recordCount(), 1);  // the list shows what the database holds

    list->append();
    list->fieldByName("UsageType_ID").setValue(types[0]);
    list->post();
    list->close();
    // Reconnecting to the same file shows that types[0] was committed by the post, not left in an
    // open transaction.
    dm.reset();  // closing rolls back whatever transaction would still be open
    auto again = std::make_unique<TdmFDac>(nullptr, 0, dir.path());
    again->dbFile = dir.file("forestry.db");
    ASSERT_TRUE(again->Connect());
    dm = std::move(again);
    EXPECT_EQ(stored(), QStringList({types[1], types[0]}));
}

TEST_F(UsageTypesTest, ATypeAnotherProgramListedMeanwhileIsNotListedTwice) {
    // The page read its rows; another program then lists a type the person is about to mark.
    {
        // A separate connection in its own scope inserts types[2] after the list was read, and it
        // is closed before the dialog runs.
        db::Connection other;
        other.open(dir.file("forestry.db"));
        other.execute(QStringLiteral("Insert Into ForestDeclaration_UsageTypes (UsageType_ID) "
                                     "Values (:t)"),
                      QVariantList{types[2]});
    }
    ASSERT_EQ(list->recordCount(), 1);
    onModal<TfmUsageTypes>([&](TfmUsageTypes& f) {
        select(f, {2, 0});
        f.bbOk->click();
    });
    EXPECT_TRUE(ShowUsageTypes(nullptr, *dm, *list));
    // types[2] is stored once, by the other connection, and only types[0] is added after it.
    EXPECT_EQ(stored(), QStringList({types[1], types[2], types[0]}));
    EXPECT_EQ(list->recordCount(), 3);  // the list shows what the project holds
    EXPECT_FALSE(dm->con->inTransaction());
}

}  // namespace
