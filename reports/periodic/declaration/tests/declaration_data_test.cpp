// The object list and the appendices of the forest declaration dialog: the layers' pickers and
// column commands, the kinds of appendix rows, the object binding, the row pickers, copying
// rows between kinds and pasting them from the clipboard.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

#include <tuple>

#include "core/dac/dm_fdac.h"
#include "core/dac/object_key.h"
#include "core/testing/grid_keys.h"
#include "core/testing/paste_catalogue.h"
#include "core/testing/recorded_clipboard.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/declaration/declaration_dialog.h"
#include "reports/periodic/declaration/tests/fixture.h"

namespace {

using declarationtest::openDialog;
using declarationtest::Project;

// Fires a named action of the dialog and lets queued events settle before the test reads the
// state. ASSERT_NE returns only from this helper, not from the calling test.
void trigger(TfmDeclaration& form, const char* action) {
    auto* a = form.findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
    QApplication::processEvents();
}

void kind(TfmDeclaration& form, int dataType) {
    form.pc->setCurrentWidget(form.tsData);
    // Kinds are numbered from 1 and the tabs from 0, so kind 3 selects tab index 2. The data page
    // is shown first.
    form.tcDataType->setCurrentIndex(dataType - 1);
    QApplication::processEvents();
}

// Picks the add-rows menu item by tag. In these tests, tags 1 and 6 copy the rows of that kind and
// tag 7 pastes from the clipboard.
void addRows(TfmDeclaration& form, int tag) {
    auto* item = form.pmAddRows->findChild<QAction*>(QStringLiteral("miAddRows%1").arg(tag));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
}

class DeclarationData : public ::testing::Test {
  protected:
    // Joins one expression over the kind's rows in ID order, separated by '|'. Group_Concat skips
    // NULL values and an empty kind gives an empty string, which is why callers wrap nullable
    // parts in ifnull. For example, rows 'A' and 'B' give "A|B".
    QString rows(int dataType, const QString& columns) const {
        return project
            ->scalar(QStringLiteral("Select Group_Concat(%1, '|') From (Select * From ForestData "
                                    "Where Data_Type = %2 Order By ID)")
                         .arg(columns)
                         .arg(dataType))
            .toString();
    }

    ui::testing::FakeServices fake;
    // Each test gets a database of its own, together with a fake of the dialog's services that
    // records lookups and messages and serves queued answers.
    std::unique_ptr<Project> project = std::make_unique<Project>();
};

TEST_F(DeclarationData, EachKindShowsItsOwnColumnsAndTitles) {
    struct Case {
        int kind;
        QList<int> shown;
        QString number;
        QString area;
    };
    // Columns 0–7 are shown for every kind; each case adds that kind's own columns.
    const QList<int> place = {0, 1, 2, 3, 4, 5, 6, 7};
    const QList<Case> cases = {
        {1, place + QList<int>{10, 12, 13, 14, 15, 18, 19}, "№ лесосеки",
         "Площадь эксплуата- ционная"},
        {2, place + QList<int>{8, 9, 10, 11, 12, 13, 14, 15, 16}, "№ объекта", "Площадь объекта"},
        {3, place + QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, "№ лесосеки",
         "Площадь эксплуата- ционная"},
        {4, place + QList<int>{8, 9, 10, 11, 12, 13, 14, 15, 16}, "№ объекта", "Площадь объекта"},
        {5, place + QList<int>{20, 21}, "№ лесосеки", "Площадь эксплуата- ционная"},
        {1, place + QList<int>{10, 12, 13, 14, 15, 18, 19}, "№ лесосеки",
         "Площадь эксплуата- ционная"},
    };
    // One row in kind 2 and one in kind 1, so only those kinds list a row and kinds 3–5 list none.
    project->exec("Insert Into ForestData (Data_Type, ObjNumber) Values (2, 'O2'), (1, 'L1')");
    openDialog(*project, [&](TfmDeclaration& form) {
        // Kind 1 comes back at the end, so the visibility of a column is also checked after
        // leaving a kind that hid or showed it.
        for (const Case& c : cases) {
            kind(form, c.kind);
            QList<int> shown;
            for (int col = 0; col < form.grData->columnCount(); ++col) {
                if (form.grData->isColumnVisible(col)) {
                    shown << col;
                }
            }
            EXPECT_EQ(shown, c.shown) << "kind " << c.kind;
            EXPECT_EQ(form.grData->columns().at(1).title, c.number) << "kind " << c.kind;
            EXPECT_EQ(form.grData->columns().at(10).title, c.area) << "kind " << c.kind;
            EXPECT_EQ(form.qData->recordCount(), c.kind <= 2 ? 1 : 0) << "kind " << c.kind;
        }
    });
}

TEST_F(DeclarationData, ANewRowIsBoundToTheChosenObjectAndKeepsItsQuarterForAnObjectWithout) {
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 2);
        // Object 1 has a quarter, object 2 has none.
        fake.lookupAnswers.push_back(
            QVariant(objectkey::Of(QStringList{"1", "TF1", "TS1", "TT1", "12"})));
        // Adding a row first asks for an object; the queued key is object 1, whose tract text the
        // new row then shows.
        trigger(form, "aDataAddRow");
        ASSERT_EQ(fake.lookups.size(), 1);
        EXPECT_EQ(fake.lookups[0].caption, "Выбор объекта");
        EXPECT_EQ(fake.lookups[0].keyField, "ObjID");
        // Five widths, one for each column shown in the object list, the hidden ObjID excepted.
        EXPECT_EQ(fake.lookups[0].columnWidths, (QList<int>{120, 100, 100, 60, 50}));
        ASSERT_EQ(form.qData->recordCount(), 1);
        EXPECT_EQ(form.qData->fieldByName("Tract").asString(), "Урочище Светлое");
        EXPECT_EQ(form.qData->fieldByName("Data_Type").asInteger(), 2);

        form.grData->setSelectedColumn(5);
        // A double click on column 5 opens the same object picker and rebinds the row to object 2,
        // which has no quarter.
        fake.lookupAnswers.push_back(QVariant(objectkey::Of(QStringList{"2", "TF1", "TS1"})));
        trigger(form, "aDataDblClick");
        // The clear on the binding column removes the object and keeps the quarter.
        form.grData->setSelectedColumn(3);
        trigger(form, "aDataClearCell");
    });
    // Quarter is joined without ifnull, so a NULL quarter would make the whole string NULL.
    // "---12" thus means no number, forestry or tract, and quarter 12 kept.
    EXPECT_EQ(rows(2,
                   "ifnull(ObjNumber, '-') || ifnull(Forestry_ID, '-') || ifnull(Tract_ID, "
                   "'-') || Quarter"),
              "---12");
}

// Object 1 of forestry 23 and object 12 of forestry 3 join to one text without a separator:
// the picker lists them as two objects, and the binding copies the one chosen.
TEST_F(DeclarationData, TheBindingPickerTellsApartObjectsWhoseValuesJoinAlike) {
    // Layer 1 becomes number '1' with forestry '23', and layer 2 number '12' with forestry '3'.
    // Both pairs read "123" when run together.
    project->exec(
        "Update ForestLayers Set ObjNumber = '1', Forestry_ID = '23' Where ID = 1; "
        "Update ForestLayers Set ObjNumber = '12', Forestry_ID = '3', SubForestry_ID = 'TS1', "
        "Tract_ID = 'TT1', Quarter = '12' Where ID = 2");
    QStringList listed;
    QVariant offered;
    // Runs the picker's own SQL to record what it would list, keeps the code it was offered, and
    // answers with layer 2's key.
    fake.lookupHandler = [&](ui::LookupRequest& r) {
        listed = project
                     ->scalar(
                         "Select Group_Concat(ObjNumber || '/' || ifnull(Forestry, ''), "
                         "'|') From (Select * From (" +
                         r.sql + ") Order By ObjNumber)")
                     .toString()
                     .split('|');
        offered = r.code;
        r.code = objectkey::Of(QStringList{"12", "3", "TS1", "TT1", "12"});
        return true;
    };
    project->exec(
        "Insert Into ForestData (ID, Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, "
        "Tract_ID, Quarter) Values (1, 1, '1', '23', 'TS1', 'TT1', '12')");
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 1);
        form.grData->setSelectedColumn(5);
        trigger(form, "aDataDblClick");
    });
    // The forestry texts are empty because the dictionary has neither '23' nor '3'. Two entries
    // show that grouping by the key did not merge the two objects.
    EXPECT_EQ(listed, QStringList({"1/", "12/"}));
    // The row's own key is offered as the current choice.
    EXPECT_EQ(offered.toString(), objectkey::Of(QStringList{"1", "23", "TS1", "TT1", "12"}));
    // The row took every value of the chosen object, not only its number.
    EXPECT_EQ(rows(1, "ObjNumber || '/' || Forestry_ID"), "12/3");
}

TEST_F(DeclarationData, RowPickersStoreIdentifiersTextsAndTheObjectNameCopy) {
    project->exec("Insert Into ForestData (ID, Data_Type, ObjNumber) Values (1, 2, 'O1')");
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 2);
        const struct {
            int column;
            QVariant answer;
        } choices[] = {{8, "TO1"},  {9, "TM1"},  {12, "Выборочная тестовая"},
                       {13, "TC1"}, {14, "TH1"}, {15, "TR1"}};
        for (const auto& c : choices) {
            form.grData->setFocus();
            form.grData->setSelectedColumn(c.column);
            fake.lookupAnswers.push_back(c.answer);
            trigger(form, "aDataDblClick");
            // Each picker is captioned with the title of the column it fills.
            EXPECT_EQ(fake.lookups.last().caption, form.grData->columns().at(c.column).title);
        }
        // Checked before the clears below, while the type of cutting is still set.
        EXPECT_EQ(form.qData->fieldByName("TypeCutting").asString(), "Сплошная тестовая рубка");
        EXPECT_EQ(form.qData->fieldByName("Measure").asString(), "Строительство тестовое");
        // Clearing the object name drops the object and the copy of its name.
        form.grData->setSelectedColumn(8);
        trigger(form, "aDataClearCell");
        form.grData->setSelectedColumn(13);
        trigger(form, "aDataClearCell");
    });
    // After clearing columns 8 and 13, both Object_ID and Object_Name are NULL, and so is
    // TypeCutting_ID. The measure, form, farm and tree picked earlier stay.
    EXPECT_EQ(rows(2,
                   "ifnull(Object_ID, '-') || ifnull(Object_Name, '-') || Measure_ID || "
                   "FormCutting || ifnull(TypeCutting_ID, '-') || Farm_ID || Tree_ID"),
              "--TM1Выборочная тестовая-TH1TR1");
}

// Each appendix row shows the texts of its dictionaries beside its identifiers: an identifier
// no dictionary row has, or none at all, shows no text and the row is still shown once, and two
// rows of one identifier each show its text; the rows stand in the order stored.
TEST_F(DeclarationData, EachRowShowsItsDictionaryTextsOnceWhateverItsIdentifiers) {
    // Kind 5 gets IDs 7, 3 and 5, with a known, an unknown ('nope') or a NULL identifier in each
    // dictionary column. Row 4 is kind 1 and must not be listed.
    project->exec(
        "Insert Into ForestData (ID, Data_Type, ObjNumber, Forestry_ID, Tree_ID, UnitType_ID, "
        "Scheme_ID) Values (7, 5, 'A', '50:G_01531', '100100', 'nope', 3), (3, 5, 'B', "
        "'50:G_01531', 'nope', NULL, 99), (5, 5, 'C', NULL, '100100', '006', NULL), "
        "(4, 1, 'other kind', '50:G_01531', '100100', '006', 3)");
    // Reads a dictionary text straight from its table, which gives the value the grid's text
    // column is expected to hold.
    const auto text = [&](const char* table, const char* column, const QVariant& id) {
        return project->scalar(QStringLiteral("Select %1 From %2 Where ID = '%3'")
                                   .arg(QLatin1String(column), QLatin1String(table),
                                        id.toString()));
    };
    // These identifiers must have texts, so the test compares real texts and not only empty ones.
    ASSERT_FALSE(text("d_Forestries", "Content", "50:G_01531").isNull());
    ASSERT_FALSE(text("d_Trees", "Content", "100100").isNull());
    ASSERT_FALSE(text("d_UnitTypes", "ShortName", "006").isNull());
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 5);
        db::Query& q = *form.qData;
        QStringList seen;
        for (q.first(); !q.eof(); q.next()) {
            const QString id = q.fieldByName("ID").asString();
            seen << id;
            for (const auto& [key, table, column, as] :
                 {std::tuple{"Forestry_ID", "d_Forestries", "Content", "Forestry"},
                  std::tuple{"Tree_ID", "d_Trees", "Content", "Tree"},
                  std::tuple{"UnitType_ID", "d_UnitTypes", "ShortName", "UnitType"},
                  std::tuple{"Scheme_ID", "Documents", "File_Name", "Scheme"}}) {
                const QVariant expected = text(table, column, q.fieldByName(key).value());
                // Nullness is compared apart from the text, so a missing text cannot pass as an
                // empty one.
                EXPECT_EQ(q.fieldByName(as).value().isNull(), expected.isNull()) << id.toStdString() << as;
                EXPECT_EQ(q.fieldByName(as).asString(), expected.toString()) << id.toStdString() << as;
            }
        }
        // Each ID appears exactly once, in ID order, so no join repeated a row.
        EXPECT_EQ(seen, (QStringList{"3", "5", "7"}));
    });
}

// The object list and the appendices with real keys: a key a read-only cell does not take
// moves nothing, and the keys that open a combo box's list open a look-up cell's picker for its
// own row and do nothing on other cells.
TEST_F(DeclarationData, KeysOnTheObjectListAndTheAppendicesStayOnTheirRow) {
    // Two kind-1 rows with different quarters and the same tree.
    project->exec(
        "Insert Into ForestData (ID, Data_Type, ObjNumber, Quarter, Tree_ID) Values "
        "(1, 1, 'L1', '5', 'TR1'), (2, 1, 'L2', '6', 'TR1')");
    struct Case {
        // Pointers to members let one loop drive both the object-list page and the appendix page.
        QWidget* TfmDeclaration::*page;
        ui::DataGrid* TfmDeclaration::*grid;
        const char* table;
        forestrytest::GridKeyCells cells;
    };
    const Case cases[] = {
        {&TfmDeclaration::tsObjectList,
         &TfmDeclaration::grLayers,
         "ForestLayers",
         {"ID", "ObjNumber", "Forestry", "Forestry_ID", {"TF2", "TF1"}}},
        {&TfmDeclaration::tsData,
         &TfmDeclaration::grData,
         "ForestData",
         {"ID", "Quarter", "Tree", "Tree_ID", {"TR2", "TR1"}}},
    };
    openDialog(*project, [&](TfmDeclaration& form) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.table);
            form.pc->setCurrentWidget(form.*c.page);
            QApplication::processEvents();
            forestrytest::checkGridKeys(
                form.*c.grid, c.cells, fake, [&](const QVariant& id, const QString& column) {
                    return project->scalar(QStringLiteral("Select %1 From %2 Where ID = %3")
                                               .arg(column, QLatin1String(c.table), id.toString()));
                });
        }
    });
}

TEST_F(DeclarationData, AddRowsCopiesBetweenKindsAndFromTheSameKindDoubles) {
    // Layer_ID and Scheme_ID are set on the first row only, so the copies show whether those
    // columns travel.
    project->exec(
        "Insert Into ForestData (Data_Type, ObjNumber, Area, Layer_ID, Scheme_ID) Values "
        "(1, 'A', 1.5, 4, 3), (1, 'B', 2, NULL, NULL), (3, 'C', 7, NULL, NULL)");
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 3);
        fake.answers.push_back(ui::Answer::No);  // the kind's own rows stay
        // Kind 3 keeps its own row C and appends A and B from kind 1: 3 rows.
        addRows(form, 1);
        EXPECT_EQ(form.qData->recordCount(), 3);
        // Cancel leaves kind 3 as it was.
        fake.answers.push_back(ui::Answer::Cancel);
        addRows(form, 1);
        EXPECT_EQ(form.qData->recordCount(), 3);
        kind(form, 1);
        fake.answers.push_back(ui::Answer::No);
        // Copying kind 1 into itself with No doubles it: A, B, A, B.
        addRows(form, 1);
        EXPECT_EQ(form.qData->recordCount(), 4);
        kind(form, 6);
        // Yes empties kind 6 first, and copying from the now-empty kind 6 adds nothing.
        fake.answers.push_back(ui::Answer::Yes);
        addRows(form, 6);
        EXPECT_EQ(form.qData->recordCount(), 0);
    });
    // Every column travels, also those the kind does not show.
    EXPECT_EQ(rows(3,
                   "ObjNumber || ':' || Area || ':' || ifnull(Layer_ID, '-') || ':' || "
                   "ifnull(Scheme_ID, '-')"),
              "C:7.0:-:-|A:1.5:4:3|B:2.0:-:-");
    EXPECT_EQ(rows(1, "ObjNumber"), "A|B|A|B");
    // The No, Cancel and Yes answers above all reply to this first question.
    EXPECT_EQ(fake.messages.first().text, "Удалить внесенные ранее строки?");
}

TEST_F(DeclarationData, PasteTurnsDictionaryTextsIntoIdentifiersAndCommasIntoPoints) {
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 1);
        // Number, forestry, sub-forestry, tract (by its beginning), quarter, unit, area, form,
        // type (by its beginning), farm, tree, unit of measure (by its full text), volume; a
        // forestry in other letter case.
        fake.clipboard = QStringLiteral(
            "7\tСеверное лесничество\tБоровое участковое\tУрочище Светл\t12\t3\t1,5\tВыборочная "
            "тестовая\tСплошная тест\tХвойное тестовое\tСосна тестовая\tКубический метр тестовый\t"
            "10,25\r\n\r\n8\tсеверное ЛЕСНИЧЕСТВО\r\n \t ");
        fake.answers.push_back(ui::Answer::No);
        addRows(form, 7);
        EXPECT_EQ(form.qData->recordCount(), 3);
        // An empty clipboard with Yes still clears the kind.
        fake.clipboard.clear();
        fake.answers.push_back(ui::Answer::Yes);  // no text: the kind is emptied, nothing added
        kind(form, 5);
        // The row is inserted after kind 5 is shown; the Yes still leaves the kind with no rows.
        project->exec("Insert Into ForestData (Data_Type, ObjNumber) Values (5, 'S')");
        addRows(form, 7);
        EXPECT_EQ(form.qData->recordCount(), 0);
    });
    // Row 8 lists only number and forestry, so its later columns are NULL ('-'). The blank line's
    // two cells become empty text: its forestry is '' and not 'null'.
    EXPECT_EQ(rows(1,
                   "ObjNumber || ':' || ifnull(Forestry_ID, 'null') || ':' || "
                   "ifnull(SubForestry_ID, '-') || ':' || ifnull(Tract_ID, '-') || ':' || "
                   "ifnull(Quarter, '-') || ':' || ifnull(Area, '-') || ':' || "
                   "ifnull(FormCutting, '-') || ':' || ifnull(TypeCutting_ID, '-') || ':' || "
                   "ifnull(UnitType_ID, '-') || ':' || ifnull(Volume, '-')"),
              "7:TF1:TS1:TT1:12:1.5:Выборочная тестовая:TC1:TU1:10.25|"
              "8:TF1:-:-:-:-:-:-:-:-|"
              "::-:-:-:-:-:-:-:-");
    // A pasted "1,5" is stored as a real number, not as text.
    EXPECT_EQ(project->scalar("Select typeof(Area) From ForestData Where ObjNumber = '7'"),
              QVariant("real"));
}

// A table of the cutting areas' columns copied in LibreOffice Writer pastes as its two rows,
// read from the table Writer offers beside its text; the text alone, with every cell on a line
// of its own, refuses the paste by its first line and keeps the rows a Yes was to replace.
TEST_F(DeclarationData, ATableCopiedFromATextDocumentPastesAsItsRows) {
    project->exec("Insert Into ForestData (Data_Type, ObjNumber) Values (1, 'было')");
    QString refusal;
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 1);
        // Replays every format the recorded copy offered; the table format is read in preference
        // to the text.
        forestrytest::replayClipboard(fake, forestrytest::kWriterTable);
        fake.answers.push_back(ui::Answer::Yes);
        addRows(form, 7);
        EXPECT_EQ(form.qData->recordCount(), 2);
        // Only the text part of the same copy, with one cell per line.
        fake.setClipboardText(
            forestrytest::recordedClipboardPart(forestrytest::kWriterTable, "txt"));
        fake.answers.push_back(ui::Answer::Yes);
        addRows(form, 7);
        // Still 2 rows: the refused paste did not run the deletion its Yes asked for.
        EXPECT_EQ(form.qData->recordCount(), 2);
        refusal = fake.texts().last();
    });
    // Both rows come from the Writer table. The row 'было' is gone, removed by the first Yes.
    EXPECT_EQ(rows(1,
                   "ObjNumber || ':' || Forestry_ID || ':' || SubForestry_ID || ':' || Tract_ID "
                   "|| ':' || Quarter || ':' || TaxationUnit || ':' || Area || ':' || "
                   "FormCutting || ':' || TypeCutting_ID || ':' || UnitType_ID || ':' || Volume"),
              "7:TF1:TS1:TT1:12:3:1.5:Выборочная тестовая:TC1:TU1:10.25|"
              "8:TF1:TS1:TT1:14:5:0.8:Выборочная тестовая:TC1:TU1:4.0");
    EXPECT_EQ(refusal,
              "Строки из буфера обмена не добавлены.\r\n\r\nСтрока 1: в строке одна ячейка, а "
              "столбцов в таблице 13; ячейки одной строки разделяет табуляция, как при "
              "копировании из электронной таблицы.");
}

TEST_F(DeclarationData, APastedLineKeepsItsObjectAndItsUnitOrTheWholePasteIsRefused) {
    project->exec(
        "Insert Into ForestData (Data_Type, ObjNumber, Object_ID, Object_Name) Values "
        "(2, 'O1', 'TO1', 'Дорога лесная тестовая'), (1, 'L0', NULL, NULL)");
    const QString refused = QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n");
    openDialog(*project, [&](TfmDeclaration& form) {
        // Kind 2 as its grid shows it: number, forestry, sub-forestry, tract, quarter, unit,
        // object name, measure, area.
        kind(form, 2);
        // O2 names the object in full and O3 only by its beginning; both resolve to the same
        // object.
        fake.clipboard = QStringLiteral(
            "O2\t\t\t\t1\t2\tДорога лесная тестовая\tСтроительство тестовое\t0,5\r\n"
            "O3\t\t\t\t1\t2\tДорога лесная\tСтроительство тестовое\t0,5");
        fake.answers.push_back(ui::Answer::No);
        addRows(form, 7);
        EXPECT_EQ(form.qData->recordCount(), 3);
        // Kind 1: the unit of measure as the grid shows it, by its short name.
        kind(form, 1);
        // Thirteen cells in kind 1's order: number L1, five empty place cells, area 1 at index 6,
        // four empty cells, the unit at index 11 and volume 5 at index 12.
        fake.clipboard = QStringLiteral("L1\t\t\t\t\t\t1\t\t\t\t\tм3т\t5");
        fake.answers.push_back(ui::Answer::No);
        addRows(form, 7);
        ASSERT_TRUE(form.qData->locate("ObjNumber", "L1"));
        EXPECT_EQ(form.qData->fieldByName("UnitType").asString(), "м3т");
        // A name or a unit no dictionary row bears refuses the paste, and keeps the rows a Yes
        // was to replace.
        const struct {
            int kind;
            QString text;
            QString message;
        } bad[] = {
            {2, "O4\t\t\t\t1\t2\tДорога лесная тестовая\r\nO5\t\t\t\t1\t2\tМост тестовый",
             refused + "Строка 2, столбец \"Наименование объекта\": 'Мост тестовый' нет в "
                       "справочнике."},
            {1, "L2\t\t\t\t\t\t1\t\t\t\t\tм3/га\t5",
             refused + "Строка 1, столбец \"Ед. изм.\": 'м3/га' нет в справочнике."},
        };
        // Each refusal answers Yes, yet the kind's rows stay as listed below.
        for (const auto& b : bad) {
            kind(form, b.kind);
            fake.clipboard = b.text;
            fake.answers.push_back(ui::Answer::Yes);
            addRows(form, 7);
            EXPECT_EQ(fake.texts().last(), b.message);
        }
    });
    // Each pasted object row carries the object's key beside its name, as a picked one does.
    EXPECT_EQ(rows(2,
                   "ObjNumber || ':' || ifnull(Object_ID, '-') || ':' || ifnull(Object_Name, "
                   "'-') || ':' || ifnull(Measure_ID, '-')"),
              "O1:TO1:Дорога лесная тестовая:-|O2:TO1:Дорога лесная тестовая:TM1|"
              "O3:TO1:Дорога лесная тестовая:TM1");
    // L2 never arrives and L0 survives the Yes of the refused paste.
    EXPECT_EQ(rows(1, "ObjNumber || ':' || ifnull(UnitType_ID, '-')"), "L0:-|L1:TU1");
}

// Names of places repeat across the catalogue: a pasted sub-forestry is the one of the pasted
// forestry, a tract the one of that sub-forestry, so the row finds its object; a place its
// forestry does not hold refuses the paste.
TEST_F(DeclarationData, APastedPlaceIsTheOneOfItsOwnForestryOrThePasteIsRefused) {
    // Another forestry's "Северное" and its tract "1" stand first in the dictionaries.
    project->exec(
        "Insert Into d_SubForestries (ID, Content, Subject_ID, Forestry_ID) Values "
        "('TS8', 'Северное', 'T1', 'TF2'), ('TS9', 'Северное', 'T1', 'TF1');"
        "Insert Into d_Tracts (ID, Content, Subject_ID, SubForestry_ID) Values "
        "('TT8', '1', 'T1', 'TS8'), ('TT7', '12', 'T1', 'TS9'), ('TT9', '1', 'T1', 'TS9');"
        "Insert Into ForestLayers (ID, Layer_Type, LayerMI_ID, ObjNumber, Forestry_ID, "
        "SubForestry_ID, Tract_ID, Quarter, OverallArea) Values "
        "(7, 1, 7, '7', 'TF1', 'TS9', 'TT9', '3', 1)");
    // The second line's tract '12' is found only under the TS9 sub-forestry of forestry TF1.
    const QString refused = QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n");
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 1);
        fake.clipboard = QStringLiteral(
            "7\tСеверное лесничество\tСеверное\t1\t3\r\n"
            "8\tСеверное лесничество\tСеверное\t12\t3");
        fake.answers.push_back(ui::Answer::No);
        addRows(form, 7);
        const struct {
            QString text;
            QString message;
        } bad[] = {
            {"8\tЮжное лесничество\tБоровое участковое",
             refused + "Строка 1, столбец \"Участковое лесничество\": участкового лесничества "
                       "'Боровое участковое' нет в лесничестве 'Южное лесничество'."},
            {"8\tСеверное лесничество\tБоровое участковое\tУрочище Светлое\r\n"
             "8\tСеверное лесничество\tСеверное\tУрочище Светлое",
             refused + "Строка 2, столбец \"Наименование урочища\": урочища 'Урочище Светлое' "
                       "нет в участковом лесничестве 'Северное'."},
            {"8\tЛесничество без справочника\tСеверное",
             refused + "Строка 1, столбец \"Лесничество\": 'Лесничество без справочника' нет в "
                       "справочнике."},
            // Without a forestry on the line, a name two forestries hold is no one place.
            {"9\t\tСеверное\t1\t3",
             refused + "Строка 1, столбец \"Участковое лесничество\": в справочнике несколько "
                       "записей 'Северное'."},
        };
        // None of these lines is added, and the earlier rows are kept despite the Yes.
        for (const auto& b : bad) {
            fake.clipboard = b.text;
            fake.answers.push_back(ui::Answer::Yes);
            addRows(form, 7);
            EXPECT_EQ(fake.texts().last(), b.message);
        }
    });
    // Both rows resolve to TS9, the Северное of TF1, and row 7 to its tract '1', TT9 rather than
    // TT8.
    EXPECT_EQ(rows(1,
                   "ObjNumber || ':' || ifnull(Forestry_ID, '-') || ':' || "
                   "ifnull(SubForestry_ID, '-') || ':' || ifnull(Tract_ID, '-')"),
              "7:TF1:TS9:TT9|8:TF1:TS9:TT7");
    // The first row is the host's object 7: their keys are alike.
    EXPECT_EQ(project
                  ->scalar("Select Count(*) From ForestData fd Join ForestLayers fl On "
                           "fl.ObjNumber = fd.ObjNumber And fl.Forestry_ID = fd.Forestry_ID And "
                           "fl.SubForestry_ID = fd.SubForestry_ID And fl.Tract_ID = fd.Tract_ID "
                           "And fl.Quarter = fd.Quarter Where fd.Data_Type = 1")
                  .toInt(),
              1);
}

// What a spreadsheet copies: a forestry of the header's subject (another subject's namesake
// comes first in the dictionary), names in any letter case, a quoted cell holding a TAB; a name
// found nowhere, or only as the beginning of several, refuses the paste.
TEST_F(DeclarationData, PastedNamesAreFoundAsWrittenAmongTheHeaderSubjectsOrRefused) {
    // The catalogue holds two subjects; the header row names the one the pasted names must belong
    // to.
    project->exec(forestrytest::kPasteCatalogue);
    project->exec(QStringLiteral("Insert Into ForestDeclaration (Subject_ID) Values ('%1')")
                      .arg(forestrytest::kPasteSubject));
    const QString refused = QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n");
    // The subject's text, as the refusal quotes it.
    const QString subject = QStringLiteral("'Ханты-Мансийский автономный округ - Югра'");
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 1);
        // The quoted cell keeps its TAB and stays one cell; 'ендырское' and 'ель' match in another
        // letter case.
        fake.clipboard = QStringLiteral(
            "1\tОктябрьское\tендырское\tЕндырский\t5\t\t1,5\t\"Выборочная\tрубка\"\t\t\t"
            "Сосна\r\n2\tоктябрьское\t\t\t6\t\t\t\t\t\tель\r\n");
        fake.answers.push_back(ui::Answer::Yes);
        addRows(form, 7);
        EXPECT_EQ(form.qData->recordCount(), 2) << fake.texts().join("\n").toStdString();
        const struct {
            QString line;
            QString message;
        } bad[] = {
            {"3\tДмитровское", refused +
                                   "Строка 2, столбец \"Лесничество\": лесничества "
                                   "'Дмитровское' нет в субъекте РФ " +
                                   subject + "."},
            {"3\t\tЕндырское\tЕНДЫРСКИЙ\t\t\t\t\t\t\tсос",
             refused + "Строка 2, столбец \"Породный состав\": в справочнике несколько записей, "
                       "начинающихся с 'сос'."},
        };
        for (const auto& b : bad) {
            fake.clipboard = "4\tОктябрьское\r\n" + b.line;
            fake.answers.push_back(ui::Answer::Yes);
            addRows(form, 7);
            EXPECT_EQ(fake.texts().last(), b.message);
        }
    });
    EXPECT_EQ(
        rows(1,
             "ObjNumber || ':' || Forestry_ID || ':' || ifnull(SubForestry_ID, '-') || ':' "
             "|| ifnull(Tract_ID, '-') || ':' || ifnull(FormCutting, '-') || ':' || "
             "Tree_ID"),
        QStringLiteral("1:%1:%2:%3:Выборочная\tрубка:%4|2:%1::::%5")
            .arg(forestrytest::kPasteForestry, forestrytest::kPasteSubForestry,
                 forestrytest::kPasteTract, forestrytest::kPastePine, forestrytest::kPasteSpruce));
}

TEST_F(DeclarationData, ObjectListPickersFollowTheFilterAndColumnsFillAndClear) {
    // The header's subject T1 and forestry TF2 feed the pickers' filters.
    project->exec("Insert Into ForestDeclaration (Subject_ID, Forestry_ID) Values ('T1', 'TF2')");
    openDialog(*project, [&](TfmDeclaration& form) {
        form.pc->setCurrentWidget(form.tsObjectList);
        QApplication::processEvents();
        ui::DataGrid* g = form.grLayers;
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, 2));
        // This first picker is only inspected for its filter; its answer is empty.
        fake.lookupAnswers.push_back(std::nullopt);
        trigger(form, "aLayersDblClick");
        ASSERT_EQ(fake.lookups.size(), 1);
        EXPECT_EQ(fake.lookups[0].baseFilterValues, QVariantList{"TF2"});
        // With the forestry filter off, the forestry picker is filtered by the header's subject
        // instead.
        form.cbForestryFilter->setChecked(false);
        fake.lookupAnswers.push_back(QVariant("TF2"));
        trigger(form, "aLayersForestryEdit");
        EXPECT_EQ(fake.lookups[1].baseFilterValues, QVariantList{"T1"});
        EXPECT_EQ(g->cellText(0, 2), "Южное лесничество");
        // The new forestry clears the row's sub-forestry and tract.
        EXPECT_EQ(g->cellText(0, 3), "");
        g->setCurrentIndex(g->model()->index(0, 2));
        // Copies row 0's forestry to every row. Clearing column 5 then empties the quarter of each
        // row, and the clear on read-only column 8 leaves the comments as they were.
        trigger(form, "aLayersFillColumn");
        g->setCurrentIndex(g->model()->index(0, 5));
        trigger(form, "aLayersClearColumn");
        g->setCurrentIndex(g->model()->index(0, 8));  // the comment is read-only
        trigger(form, "aLayersClearCell");
        EXPECT_EQ(g->footerText(0, 6), "3.75");
    });
    // Both layer rows now have TF2 and no quarter; the two comments are still set.
    EXPECT_EQ(project
                  ->scalar("Select Group_Concat(Forestry_ID || ':' || ifnull(Quarter, '-'), "
                           "'|') From ForestLayers")
                  .toString(),
              "TF2:-|TF2:-");
    EXPECT_EQ(project->scalar("Select Count(*) From Obj_Contours Where Comment Is Not Null"),
              QVariant(2));
}

TEST_F(DeclarationData, CloneCopiesTheRowAndDeleteAsksFirst) {
    project->exec(
        "Insert Into ForestData (Data_Type, ObjNumber, Forestry_ID, Area, Tree_ID, Scheme_ID) "
        "Values (1, 'L1', 'TF1', 1.5, 'TR1', 3)");
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 1);
        // The declaration's commands have no keys: Del and Ins in the grid run nothing.
        form.grData->setFocus();
        QTest::keyClick(form.grData, Qt::Key_Delete);
        QTest::keyClick(form.grData, Qt::Key_Insert);
        EXPECT_TRUE(fake.messages.isEmpty());
        EXPECT_EQ(form.qData->recordCount(), 1);
        EXPECT_EQ(form.qData->state(), db::State::Browse);
        // The clone shows the tree text at once and has an ID of its own.
        trigger(form, "aDataCloneRow");
        ASSERT_EQ(form.qData->recordCount(), 2);
        EXPECT_EQ(form.qData->fieldByName("Tree").asString(), "Сосна тестовая");
        EXPECT_NE(form.qData->fieldByName("ID").asInteger(), 1);
        fake.answers.push_back(ui::Answer::No);
        trigger(form, "aDataDelRow");
        EXPECT_EQ(form.qData->recordCount(), 2);
        // After a No, the first row, ID 1, is deleted with Yes; the clone stays.
        form.qData->first();
        fake.answers.push_back(ui::Answer::Yes);
        trigger(form, "aDataDelRow");
        EXPECT_EQ(form.qData->recordCount(), 1);
        EXPECT_EQ(fake.messages.last().text, "Вы действительно хотите удалить строку?");
    });
    // The surviving clone kept every column, Scheme_ID included.
    EXPECT_EQ(rows(1, "ObjNumber || Forestry_ID || Area || Tree_ID || Scheme_ID"), "L1TF11.5TR13");
    EXPECT_EQ(project->scalar("Select Count(*) From ForestData Where ID = 1").toInt(), 0);
}

TEST_F(DeclarationData, ADeleteTheDatabaseIgnoredIsNamedAndTheRowStaysShown) {
    // Another program's trigger keeps the row L1; L2 another user deleted meanwhile.
    project->exec(
        "Insert Into ForestData (Data_Type, ObjNumber) Values (1, 'L1'), (1, 'L2'), (1, 'L3');"
        "Create Trigger ForestData_Keep Before Delete On ForestData When old.ObjNumber = 'L1' "
        "Begin Select Raise(Ignore); End");
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 1);
        ASSERT_EQ(form.qData->recordCount(), 3);
        form.qData->first();
        fake.messages.clear();
        fake.answers.push_back(ui::Answer::Yes);
        trigger(form, "aDataDelRow");
        // The confirmation plus a second message that names the ignored delete; L1 stays current
        // and shown.
        ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(fake.messages[1].text, QString::fromUtf8(db::kDeleteIgnored));
        EXPECT_EQ(form.qData->recordCount(), 3);
        EXPECT_EQ(form.qData->fieldByName("ObjNumber").asString(), "L1");
        EXPECT_EQ(form.grData->model()->rowCount(), 3);
        // L2 is deleted behind the dialog. Deleting it again asks only for confirmation, with no
        // further message, and drops it from the list.
        project->exec("Delete From ForestData Where ObjNumber = 'L2'");
        form.qData->next();
        ASSERT_EQ(form.qData->fieldByName("ObjNumber").asString(), "L2");
        fake.answers.push_back(ui::Answer::Yes);
        trigger(form, "aDataDelRow");
        EXPECT_EQ(fake.messages.size(), 3) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(form.qData->recordCount(), 2);
    });
    EXPECT_EQ(rows(1, "ObjNumber"), "L1|L3");
}

TEST_F(DeclarationData, AnEditStillOpenIsPostedWhenTheWindowCloses) {
    project->exec("Insert Into ForestData (Data_Type, ObjNumber) Values (1, 'L1')");
    openDialog(*project, [&](TfmDeclaration& form) {
        kind(form, 1);
        // The edit is left open when the dialog closes; the stored '44' shows that closing posted
        // it.
        form.qData->edit();
        form.qData->fieldByName("TaxationUnit").setValue("44");
    });
    EXPECT_EQ(rows(1, "TaxationUnit"), "44");
}

}  // namespace
