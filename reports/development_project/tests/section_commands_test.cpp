// The row commands of the development project dialog on its section grids: pickers, clearing,
// pasting, deleting, cloning and the dictionary exchange.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "core/dac/dm_fdac.h"
#include "core/testing/grid_input.h"
#include "core/testing/grid_keys.h"
#include "core/testing/paste_catalogue.h"
#include "platform/db/query.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/development_project/dm_development_project.h"
#include "reports/development_project/section_catalog.h"
#include "reports/development_project/tests/fixture.h"

namespace {

using forestrytest::selectColumn;
using poltest::openDialog;
using poltest::Project;

// Seed rows shared by every test: two forestries under subject '50', one sub-forestry under F1 and
// one tract under that sub-forestry, so pickers and pastes have names to resolve, plus one
// document row for the documents page to show.
const char kRows[] = R"(
INSERT INTO d_Forestries (ID, Content, Subject_ID) VALUES ('F1', 'Лесничество Первое', '50'),
  ('F2', 'Лесничество Второе', '50');
INSERT INTO d_SubForestries (ID, Content, Forestry_ID) VALUES ('S1', 'Участковое', 'F1');
INSERT INTO d_Tracts (ID, Content, SubForestry_ID) VALUES ('T1', 'Урочище', 'S1');
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Name, Doc_Date) VALUES
  (1, 1, '5', 'Договор аренды', '2020-01-15');
)";

// Each test drives one dialog through its actions while FakeServices stands in for pickers,
// message boxes, the clipboard and save dialogs, recording each request so the test can check what
// the dialog asked for and answer it.
class SectionCommands : public ::testing::Test {
  protected:
    // A new Project per test, so rows written by one test never reach the next.
    void SetUp() override { project = std::make_unique<Project>(kRows); }

    // Selects the page and then runs the event loop, so that the events queued by switching pages
    // are handled before the test touches the page's grid or actions.
    static void page(TfmDevelopmentProject& form, int index) {
        form.SelectNode(index);
        QApplication::processEvents();
    }
    // Reads a query's scalar as text; the tests join several columns with '/' into one string so
    // that one comparison checks a whole row.
    QString row(const QString& sql) const { return project->scalar(sql).toString(); }

    // Queues and logs for the fake dialogs: each picker pops an answer from lookupAnswers, and an
    // empty queue leaves the picker cancelled, as the edits below that push no answer rely on.
    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
};

TEST_F(SectionCommands, TheForestryPickerFillsAnEmptyGridAndANewChoiceClearsItsDependants) {
    // The grid starts empty, so choosing a forestry in column 1 must first create the row; the
    // count of 1 below checks that.
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        page(form, 2);
        ui::DataGrid* g = form.SectionGrid("ListQTUnit");
        selectColumn(g, 1);
        fake.lookupAnswers.push_back(QVariant("F1"));
        form.aEditRow->trigger();
        ASSERT_EQ(fake.lookups.size(), 1);
        EXPECT_EQ(fake.lookups[0].caption, "Лесничество");
        // The forestry picker is limited to the header's subject through a parameterised base
        // filter.
        EXPECT_EQ(fake.lookups[0].baseFilter, "Subject_ID = :Subject_ID");
        ASSERT_EQ(project->count("Pol_ListQuartersTaxationUnit"), 1);
        // The dependants are written behind the dialog's back, and the refresh makes the grid read
        // them, so the next steps start from a row with sub-forestry and tract set.
        project->exec(
            "Update Pol_ListQuartersTaxationUnit Set SubForestry_ID = 'S1', Tract_ID = "
            "'T1'");
        form.aRefreshTable->trigger();
        // The same forestry again changes nothing.
        g->setSelectedColumn(1);
        // Choosing F1 again, the forestry the row already has, must leave S1 and T1 in place: only
        // a change of forestry clears them.
        fake.lookupAnswers.push_back(QVariant("F1"));
        form.aEditRow->trigger();
        EXPECT_EQ(row("Select SubForestry_ID || Tract_ID From Pol_ListQuartersTaxationUnit"),
                  "S1T1");
        // The district forestry's list is that of the row's forestry.
        g->setSelectedColumn(2);
        // No answer is queued, so this picker is cancelled; it still counts as the third request,
        // after the two forestry pickers.
        form.aEditRow->trigger();
        ASSERT_EQ(fake.lookups.size(), 3);
        // The sub-forestry picker's filter value is the row's forestry, F1.
        EXPECT_EQ(fake.lookups[2].baseFilterValues, QVariantList{"F1"});
        g->setSelectedColumn(1);
        fake.lookupAnswers.push_back(QVariant("F2"));
        // A different forestry, F2, shows its name in the cell and, as the check after the dialog
        // closes shows, empties SubForestry_ID and Tract_ID, giving F2/-/-.
        form.aEditRow->trigger();
        EXPECT_EQ(g->cellText(0, 1), "Лесничество Второе");
    });
    // Checked after openDialog returns, so what is compared is the stored row.
    EXPECT_EQ(row("Select Forestry_ID || '/' || ifnull(SubForestry_ID, '-') || '/' || "
                  "ifnull(Tract_ID, '-') From Pol_ListQuartersTaxationUnit"),
              "F2/-/-");
}

// Section grids with real keys: a key a computed or numbering cell does not take moves
// nothing, and the keys that open a combo box's list open a look-up cell's picker for its own
// row and do nothing on other cells.
TEST_F(SectionCommands, KeysOnTheSectionGridsStayOnTheirRow) {
    // Two rows in each table give the key checks a second row that a key could wrongly move into.
    project->exec(
        "INSERT INTO Pol_FireCharacteristics (Forestry_ID, AreaFireClasses_1, AreaFireClasses_2, "
        "AreaFireClasses_3, AreaFireClasses_4, AreaFireClasses_5, MiddleClass) VALUES "
        "('F1', 10, 20, 5, 0, 0, 2.1), ('F1', 5, 5, 5, 0, 0, 2);"
        "INSERT INTO Pol_RecreationTreeRegister (Number, Tree_ID, Age) VALUES "
        "(1, '100100', 40), (2, '100100', 60);");
    // One grid per case: the page that shows it, the grid's name, its table, and the cells handed
    // to the shared key checker.
    struct Case {
        int page;
        const char* grid;
        const char* table;
        forestrytest::GridKeyCells cells;
    };
    const Case cases[] = {
        {16,
         "FireChar",
         "Pol_FireCharacteristics",
         {"Area", "MiddleClass", "Forestry", "Forestry_ID", {"F2", "F1"}}},
        {60,
         "RecTree",
         "Pol_RecreationTreeRegister",
         {"ID", "Number", "Tree", "Tree_ID", {"100200", "100100"}}},
    };
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        for (const Case& c : cases) {
            // SCOPED_TRACE names the grid in any failure, since one loop checks both grids.
            SCOPED_TRACE(c.grid);
            page(form, c.page);
            forestrytest::checkGridKeys(
                form.SectionGrid(c.grid), c.cells, fake,
                [&](const QVariant& id, const QString& column) {
                    return project->scalar(QStringLiteral("Select %1 From %2 Where ID = %3")
                                               .arg(column, QLatin1String(c.table), id.toString()));
                });
        }
    });
}

TEST_F(SectionCommands, PickersWriteTheirKeysCopiesAndFilters) {
    // One row already exists in each section, so each picker below writes into that row instead of
    // creating one.
    project->exec(
        "Insert Into Pol_DistributionSpecialPurpose (SpecialPurpose_ID, "
        "ProtectionCategory_ID) Values ('1', '7');"
        "Insert Into Pol_AverageTaxationRates (SpecialPurpose_ID) Values ('1');"
        "Insert Into Pol_ObjectLocation (Year) Values (2024);"
        "Insert Into Pol_WoodVolume (Area) Values (1)");
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        page(form, 4);
        // Column 1 of this grid is the special purpose; choosing '2' also empties
        // ProtectionCategory_ID, as the '2/-' check after the dialog shows.
        form.SectionGrid("DSPurp")->setSelectedColumn(1);
        fake.lookupAnswers.push_back(QVariant("2"));
        form.aEditRow->trigger();
        page(form, 5);
        form.SectionGrid("AvTaxRates")->setSelectedColumn(1);
        fake.lookupAnswers.push_back(QVariant("2"));
        form.aEditRow->trigger();
        page(form, 13);
        ui::DataGrid* obj = form.SectionGrid("ObjLoc");
        // The object picker stores the key in Object_ID and copies the dictionary's name into
        // Object_Name, which is why the check reads both columns.
        obj->setSelectedColumn(obj->columnOf("Object_Name"));
        fake.lookupAnswers.push_back(QVariant("0001"));
        form.aEditRow->trigger();
        page(form, 34);
        ui::DataGrid* wood = form.SectionGrid("WoodVol");
        wood->setSelectedColumn(wood->columnOf("TypeCutting"));
        // No answer is queued, so this picker is cancelled and the row keeps its TypeCutting; the
        // request still counts among the five.
        form.aEditRow->trigger();  // cancelled
        wood->setSelectedColumn(wood->columnOf("FormCutting"));
        fake.lookupAnswers.push_back(QVariant("Сплошная"));
        form.aEditRow->trigger();
        // Five requests in order: special purpose, average rates, object, type of cutting
        // (cancelled), form of cutting.
        ASSERT_EQ(fake.lookups.size(), 5);
        // The object picker searches on the dictionary alias's Content column.
        EXPECT_EQ(fake.lookups[2].filterField, "o.Content");
        EXPECT_EQ(fake.lookups[3].baseFilter, "Content_POL not null");
        // The form-of-cutting picker's key is Content, so the chosen text itself is stored in
        // FormCutting, not an ID.
        EXPECT_EQ(fake.lookups[4].keyField, "Content");
    });
    EXPECT_EQ(row("Select SpecialPurpose_ID || '/' || ifnull(ProtectionCategory_ID, '-') From "
                  "Pol_DistributionSpecialPurpose"),
              "2/-");
    EXPECT_EQ(row("Select SpecialPurpose_ID From Pol_AverageTaxationRates"), "2");
    EXPECT_EQ(row("Select Object_ID || ' ' || Object_Name From Pol_ObjectLocation"),
              "0001 Амбар аварийный (емкость, резервуар)");
    EXPECT_EQ(row("Select FormCutting From Pol_WoodVolume"), "Сплошная");
    // No message of any kind was raised by these pickers.
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

// The state picker over the seed's list stores the codes the document knows: the row
// "Проектируемый" stores 0, the row "Существующий" 1.
TEST_F(SectionCommands, TheStatePickerStoresTheCodesOfTheDocument) {
    // One object row for the state picker to write into.
    project->exec("Insert Into Pol_ObjectLocation (Year) Values (2024)");
    QString choose;
    // The handler replaces the answer queue: it runs the request's own SQL on the request's
    // connection and returns the key of the row whose Content equals `choose`, so the test goes
    // through the dialog's real list; no matching row returns false, as a cancel.
    fake.lookupHandler = [&](ui::LookupRequest& r) {
        db::Query list;
        r.connection->attachLookupList(list, false);
        list.setSql(r.sql);
        list.open();
        for (list.first(); !list.eof(); list.next()) {
            if (list.fieldByName("Content").asString() == choose) {
                r.code = list.fieldByName(r.keyField).value();
                return true;
            }
        }
        return false;
    };
    // Each state is chosen in a new dialog, and the stored code is read after that dialog closes.
    for (const char* state : {"Проектируемый", "Существующий"}) {
        choose = QString::fromUtf8(state);
        openDialog(*project, [&](TfmDevelopmentProject& form) {
            page(form, 13);
            ui::DataGrid* obj = form.SectionGrid("ObjLoc");
            obj->setSelectedColumn(obj->columnOf("State"));
            form.aEditRow->trigger();
        });
        EXPECT_EQ(row("Select Object_State From Pol_ObjectLocation"),
                  choose == "Существующий" ? "1" : "0");
    }
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

TEST_F(SectionCommands, ClearingACellEmptiesTheKeyOfALookedUpColumnOrTheFieldItself) {
    // The rows hold a forestry, a sub-forestry and an area, and an object's key, name and state,
    // so every clear below has a value to remove.
    project->exec(
        "Insert Into Pol_ListQuartersTaxationUnit (Forestry_ID, SubForestry_ID, Area) "
        "Values ('F1', 'S1', 2.5);"
        "Insert Into Pol_ObjectLocation (Object_ID, Object_Name, Object_State) Values "
        "('0001', 'Амбар', '1')");
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        page(form, 2);
        ui::DataGrid* g = form.SectionGrid("ListQTUnit");
        g->setSelectedColumn(0);
        form.aClearCell->trigger();  // the row's number stays
        // Clearing the forestry empties only Forestry_ID; S1 survives, unlike a new forestry
        // chosen by the picker.
        g->setSelectedColumn(1);
        form.aClearCell->trigger();
        g->setSelectedColumn(g->columnOf("Area"));
        form.aClearCell->trigger();
        page(form, 13);
        ui::DataGrid* obj = form.SectionGrid("ObjLoc");
        // Clearing the object's name empties both the key Object_ID and the copied Object_Name;
        // with the state cleared too, all three read '-'.
        obj->setSelectedColumn(obj->columnOf("Object_Name"));
        form.aClearCell->trigger();
        obj->setSelectedColumn(obj->columnOf("State"));
        form.aClearCell->trigger();
    });
    EXPECT_EQ(row("Select ifnull(Forestry_ID, '-') || '/' || SubForestry_ID || '/' || "
                  "ifnull(Area, '-') From Pol_ListQuartersTaxationUnit"),
              "-/S1/-");
    EXPECT_EQ(row("Select ifnull(Object_ID, '-') || ifnull(Object_Name, '-') || "
                  "ifnull(Object_State, '-') From Pol_ObjectLocation"),
              "---");
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

TEST_F(SectionCommands, PastedLinesBecomeRowsWithDictionaryKeysAndNumbers) {
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        page(form, 2);
        // First line: forestry name, empty sub-forestry and tract, quarter 12, unit 3 and area
        // with a decimal comma, then surplus cells past the grid; the empty line between is
        // skipped, and the spaces around the second forestry's name do not stop it matching F2.
        // Two rows result.
        fake.clipboard = QStringLiteral(
            "Лесничество Первое\t\t\t12\t3\t12,5\tлишнее\tлишнее\r\n\r\n Лесничество Второе "
            "\t\t\t7\r\n");
        form.aPasteRows->trigger();
        EXPECT_EQ(form.SectionGrid("ListQTUnit")->model()->rowCount(), 2);
        page(form, 34);
        // 'Сплош' is only the beginning of a form of cutting; it is stored as the full name
        // because only one entry begins with it.
        fake.clipboard = QStringLiteral("Защитные леса\tУход\tСплош\tХвойное\t1,5");
        form.aPasteRows->trigger();
        page(form, 21);
        // Six leading TABs leave the first six cells empty, so the name lands in the seventh.
        fake.clipboard =
            QStringLiteral("\t\t\t\t\t\tОчаг\tЭксплуатационные леса\t2\tВырубка очага");
        form.aPasteRows->trigger();
        page(form, 6);  // the land plot's plantations take a paste like the other sections
        // The tree name is written as the dictionary has it, and its key is read back from d_Trees
        // instead of being written out.
        fake.clipboard = QStringLiteral("Хвойное\tСОСНА\t10С\t18,5");
        form.aPasteRows->trigger();
    });
    // '12,5' is stored as 12.5: the decimal comma is read as a number.
    EXPECT_EQ(row("Select Forestry_ID || '/' || Quarter || '/' || TaxationUnit || '/' || Area From "
                  "Pol_ListQuartersTaxationUnit Where Quarter = '12'"),
              "F1/12/3/12.5");
    EXPECT_EQ(row("Select ifnull(Forestry_ID, 'none') From Pol_ListQuartersTaxationUnit Where "
                  "Quarter = '7'"),
              "F2");
    EXPECT_EQ(row("Select SpecialPurpose_ID || '/' || TypeCutting_ID || '/' || FormCutting || '/' "
                  "|| Farm_ID || '/' || Area From Pol_WoodVolume"),
              "1/0003/Сплошная рубка/3510001/1.5");
    EXPECT_EQ(row("Select Name || '/' || SpecialPurpose_ID || '/' || Area || '/' || Measure From "
                  "Pol_FociHarmfulOrganisms"),
              "Очаг/2/2.0/Вырубка очага");
    EXPECT_EQ(row("Select Farm_ID || '/' || Tree_ID || '/' || Composition || '/' || Height From "
                  "Pol_ForestPlantationsLandPlot"),
              "3510001/" + row("Select ID From d_Trees Where Content = 'СОСНА'") + "/10С/18.5");
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

// Namesakes of another forestry are passed over: a pasted sub-forestry is its forestry's own, a
// tract its sub-forestry's; a place the forestry does not hold refuses the paste.
TEST_F(SectionCommands, APastedPlaceIsTheOneOfItsForestryOrThePasteIsRefused) {
    // Namesakes under F2 with rowid -1 sort ahead of the seeded rows in rowid order, so a lookup
    // that took the first match by name would pick S0 or T0 instead of S1 and T1.
    project->exec(
        "Insert Into d_SubForestries (rowid, ID, Content, Forestry_ID) Values "
        "(-1, 'S0', 'Участковое', 'F2');"
        "Insert Into d_Tracts (rowid, ID, Content, SubForestry_ID) Values "
        "(-1, 'T0', 'Урочище', 'S0');");
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        page(form, 2);
        // Resolved under F1, this line must store S1 and T1, not the namesakes.
        fake.clipboard = QStringLiteral("Лесничество Первое\tУчастковое\tУрочище\t12");
        form.aPasteRows->trigger();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        fake.clipboard = QStringLiteral(
            "Лесничество Первое\tУчастковое\tУрочище\t13\r\n"
            "Лесничество Второе\tУчастковое\tУрочище Нет\t14");
        form.aPasteRows->trigger();
    });
    EXPECT_EQ(row("Select Group_Concat(Forestry_ID || '/' || SubForestry_ID || '/' || Tract_ID || "
                  "'/' || Quarter, '|') From Pol_ListQuartersTaxationUnit"),
              "F1/S1/T1/12");
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.texts().last().endsWith(
        "Строка 2, столбец \"Наименование урочища\": урочища 'Урочище Нет' нет в участковом "
        "лесничестве 'Участковое'."))
        << fake.texts().last().toStdString();
}

// What a spreadsheet copies: the forestry of the header's subject (another subject's namesake
// comes first in the dictionary), names in any letter case, quoted cells holding a line break
// and a TAB; a name found nowhere, or only as the beginning of several, refuses the paste.
TEST_F(SectionCommands, PastedNamesAreFoundAsWrittenAmongTheHeaderSubjectsOrRefused) {
    // The shared catalogue and a header row naming its subject, so forestries are looked up among
    // that subject's own.
    project->exec(forestrytest::kPasteCatalogue);
    project->exec(QStringLiteral("Insert Into ForestDevelopmentProject (Subject_ID) Values ('%1')")
                      .arg(forestrytest::kPasteSubject));
    // The prefix every refusal message begins with.
    const QString refused = QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n");
    QStringList messages;
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        page(form, 2);
        // Names in lower case still match their dictionary rows.
        fake.clipboard = QStringLiteral("октябрьское\tЕндырское\tендырский\t12\r\n");
        form.aPasteRows->trigger();
        page(form, 6);
        // Quoted cells keep their line break and TAB as part of the text, so each line here is one
        // row, not several.
        fake.clipboard = QStringLiteral(
            "Хвойное\tСосна\t\"10С\n+Е\"\t18,5\r\nХвойное\tель\t\"вторая\tстрока\"\r\n");
        form.aPasteRows->trigger();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        page(form, 2);
        fake.clipboard = QStringLiteral("Октябрьское\t\r\nДмитровскоее\t\r\n");
        form.aPasteRows->trigger();
        page(form, 6);
        fake.clipboard = QStringLiteral("Хвойное\tСосна\r\nХвойное\tсос\r\n");
        form.aPasteRows->trigger();
        // The messages of this dialog are kept here for the checks after it closes.
        messages = fake.texts();
    });
    EXPECT_EQ(row("Select Group_Concat(Forestry_ID || '/' || SubForestry_ID || '/' || Tract_ID || "
                  "'/' || Quarter, '|') From Pol_ListQuartersTaxationUnit"),
              QStringLiteral("%1/%2/%3/12")
                  .arg(forestrytest::kPasteForestry, forestrytest::kPasteSubForestry,
                       forestrytest::kPasteTract));
    EXPECT_EQ(row("Select Group_Concat(Tree_ID || '/' || Composition, '|') From (Select * From "
                  "Pol_ForestPlantationsLandPlot Order By ID)"),
              QStringLiteral("%1/10С\n+Е|%2/вторая\tстрока")
                  .arg(forestrytest::kPastePine, forestrytest::kPasteSpruce));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], refused +
                               "Строка 2, столбец \"Лесничество\": лесничества "
                               "'Дмитровскоее' нет в субъекте РФ 'Ханты-Мансийский "
                               "автономный округ - Югра'.");
    EXPECT_TRUE(messages[1].startsWith(refused + "Строка 2, столбец \""));
    EXPECT_TRUE(messages[1].endsWith("\": в справочнике несколько записей, начинающихся с 'сос'."))
        << messages[1].toStdString();
}

TEST_F(SectionCommands, DeletingAsksOnceAndCloningCopiesTheRowUnderANewNumber) {
    // One water row for the clone and the delete to act on.
    project->exec(
        "Insert Into Pol_WaterCharacteristics (Forestry_ID, WaterObject, Area) Values "
        "('F1', 'Озеро', 1.5)");
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        // Page 16 has no rows, so the delete finds none and asks nothing.
        page(form, 16);  // empty: nothing is asked
        form.aDelRow->trigger();
        EXPECT_TRUE(fake.messages.isEmpty());
        page(form, 17);
        // The clone asks nothing; the delete that follows raises the only message.
        form.aCloneRow->trigger();
        // Answering No keeps both rows: the checks count two distinct IDs and two rows with the
        // same values, so the clone got a new ID.
        fake.answers.push_back(ui::Answer::No);
        form.aDelRow->trigger();
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_EQ(fake.messages[0].text, "Вы действительно хотите удалить строку?");
        EXPECT_EQ(fake.messages[0].caption, "Предупреждение");
    });
    EXPECT_EQ(project
                  ->scalar("Select Count(Distinct ID) || '/' || Count(*) From "
                           "Pol_WaterCharacteristics Where WaterObject = 'Озеро' and "
                           "Forestry_ID = 'F1' and Area = 1.5")
                  .toString(),
              "2/2");
}

TEST_F(SectionCommands, CopyingTheSameDocumentToTheDictionaryTwiceAddsTwoRows) {
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        page(form, 94);
        // The first document row, the one seeded in kRows, becomes current for the copy.
        form.dm()->qDocs->first();
        form.aToDictionary->trigger();
        // The second copy adds a second row instead of being refused as a duplicate; two
        // confirmations are shown.
        form.aToDictionary->trigger();
        EXPECT_EQ(fake.texts().count("Выбранный документ скопирован в справочник."), 2);
    });
    db::Connection c;
    // The dictionary is a separate database file in the project's folder, opened here directly to
    // count what the copies wrote.
    c.open(project->dir.file("forestry_dictionary.db"));
    EXPECT_EQ(c.scalar("Select Count(*) From Documents Where Doc_Name = 'Договор аренды'").toInt(),
              2);
}

}  // namespace

namespace {

TEST_F(SectionCommands, DocumentsAreAddedAndChangedThroughTheEditorAndFetchedFromTheDictionary) {
    // A dictionary document with ID 7 for the fetch from the dictionary below.
    db::Connection dict;
    dict.open(project->dir.file("forestry_dictionary.db"));
    dict.execute(
        "Insert Into Documents (ID, Doc_Type, Doc_Number, Doc_Name) Values (7, 2, '9', "
        "'Договор субаренды')");
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        int calls = 0;
        // The editor stands in for the document dialog: ID 0 means a new document, so it inserts
        // one and hands back its row ID; any other ID is updated in place. Returning true accepts
        // the edit.
        form.DocumentEditor = [&](QWidget*, TdmFDac& d, QVariant& id) {
            ++calls;
            if (id.toInt() == 0) {
                d.con->execute("Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Новый')");
                id = d.con->lastInsertRowId();
            } else {
                d.con->execute("Update Documents Set Doc_Name = 'Изменен' Where ID = :ID",
                               QVariantList{id});
            }
            return true;
        };
        page(form, 94);
        // The number of documents in the list before any is added, so later counts are read as
        // increases.
        const int contracts = form.dmPol->qDocList->recordCount();
        // The add passes ID 0, and the new document becomes current and appears in the list.
        form.aAddRow->trigger();
        EXPECT_EQ(form.dm()->qDocs->fieldByName("Doc_Name").asString(), "Новый");
        EXPECT_EQ(form.dmPol->qDocList->recordCount(), contracts + 1);
        // The edit passes the current document's ID, so the update renames it.
        form.aEditRow->trigger();
        EXPECT_EQ(form.dm()->qDocs->fieldByName("Doc_Name").asString(), "Изменен");
        EXPECT_EQ(calls, 2);
        // On a section page the editor is not the documents'.
        page(form, 2);
        // Adding on a section page must not call the documents' editor: the call count stays 2.
        form.aAddRow->trigger();
        EXPECT_EQ(calls, 2);
        page(form, 94);
        // Fetching dictionary document 7 copies it into the project, growing the list once more.
        fake.lookupAnswers.push_back(QVariant(7));
        form.aFromDictionary->trigger();
        EXPECT_EQ(form.dm()->qDocs->fieldByName("Doc_Name").asString(), "Договор субаренды");
        EXPECT_EQ(form.dmPol->qDocList->recordCount(), contracts + 2);
    });
    // One seeded document, one added through the editor and one fetched from the dictionary.
    EXPECT_EQ(project->count("Documents"), 3);
}

}  // namespace

namespace {

// Every looked-up column of every section grid: its text is stored as the key of the
// dictionary row it names (and the row's text beside it where the table keeps a copy); a text
// that names none refuses the whole paste with the line and the column, keeping nothing of it.
TEST_F(SectionCommands, EveryLookedUpColumnPastesItsDictionaryKeyOrRefusesTheText) {
    // How a looked-up grid column maps onto its table and dictionary.
    struct Lookup {
        const char* dictionary;
        const char* key;     // the table column that takes it
        const char* stored;  // the dictionary column stored there
        const char* copy;    // the table column that keeps the text too, or nullptr
    };
    // Keyed by the grid column's field; FormCutting is the one entry that stores the dictionary's
    // Content instead of its ID.
    const QHash<QString, Lookup> expected = {
        {"Forestry", {"d_Forestries", "Forestry_ID", "ID", nullptr}},
        {"SubForestry", {"d_SubForestries", "SubForestry_ID", "ID", nullptr}},
        {"Tract", {"d_Tracts", "Tract_ID", "ID", nullptr}},
        {"SpecialPurpose", {"d_SpecialPurposes", "SpecialPurpose_ID", "ID", nullptr}},
        {"ProtectionCategory", {"d_ProtectionCategories", "ProtectionCategory_ID", "ID", nullptr}},
        {"Farm", {"d_Farms", "Farm_ID", "ID", nullptr}},
        {"Tree", {"d_Trees", "Tree_ID", "ID", nullptr}},
        {"Object_Name", {"d_Objects", "Object_ID", "ID", "Object_Name"}},
        {"Object", {"d_Objects", "Object_ID", "ID", nullptr}},
        {"State", {"d_ObjectStates", "Object_State", "ID", nullptr}},
        {"Measure_Name", {"d_Measures", "Measure_ID", "ID", "Measure_Name"}},
        {"Measure", {"d_Measures", "Measure_ID", "ID", nullptr}},
        {"Bonitet", {"d_Bonitets", "Bonitet_ID", "ID", nullptr}},
        {"Completeness", {"d_Completeness", "Completeness_ID", "ID", nullptr}},
        {"UnitType", {"d_UnitTypes", "UnitType_ID", "ID", nullptr}},
        {"SanRecreationalMeasure", {"d_Events", "SanRecreationalMeasure_ID", "ID", nullptr}},
        {"LandCategory", {"d_LandCategories", "LandCategory_ID", "ID", nullptr}},
        {"FormCutting", {"d_FormCuttings", "FormCutting", "Content", nullptr}},
        {"TypeCutting", {"d_TypeCuttings", "TypeCutting_ID", "ID", nullptr}},
        {"Resource", {"d_Resources", "Resource_ID", "ID", nullptr}},
    };
    // Counts the columns checked, so the test cannot pass by skipping them all.
    int checked = 0;
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        for (const pol::SectionTable& t : pol::SectionTables()) {
            // Only tables that are their page's grid table are checked.
            if (pol::PageGridTable(t.page) != &t) {
                continue;  // no grid, or not the one a paste goes into
            }
            page(form, t.page);
            ui::DataGrid* g = form.SectionGrid(QLatin1String(t.name));
            ASSERT_NE(g, nullptr) << t.name;
            const QString table = QLatin1String(t.table);
            // Column 0 is the row number, which takes no pasted cell.
            for (int c = 1; c < g->columns().size(); ++c) {
                // Only columns with a picker button are looked up.
                if (!g->hasButton(c)) {
                    continue;
                }
                const QString field = g->columns().at(c).field;
                SCOPED_TRACE((table + " " + field).toStdString());
                // A looked-up column missing from the map fails here, so new columns need an
                // entry.
                ASSERT_TRUE(expected.contains(field));
                const Lookup l = expected.value(field);
                // The dictionary's last row: a paste that stores the first one is caught.
                const QString dictionaryRow =
                    QStringLiteral("From %1 Order By ID Desc Limit 1").arg(l.dictionary);
                const QString text = row("Select Content " + dictionaryRow);
                const QString key = row(QStringLiteral("Select %1 ").arg(l.stored) + dictionaryRow);
                ASSERT_FALSE(text.isEmpty());
                // c - 1 TABs put the text in the cell of column c; for c = 3, two empty cells come
                // first.
                const QString cells = QString(c - 1, QLatin1Char('\t'));
                // A TAB after the text: a line of the grid's cells, not one name alone.
                const QString line = cells + text + QLatin1Char('\t');
                // Every column starts from an empty table and no messages, so the counts below are
                // of this paste alone.
                project->exec("Delete From " + table);
                fake.messages.clear();

                fake.clipboard = line + "\r\n";
                form.aPasteRows->trigger();
                // Exactly one row, with the dictionary's key and, where the table keeps one, the
                // text copied beside it.
                ASSERT_EQ(project->count(table), 1) << fake.texts().join("\n").toStdString();
                EXPECT_EQ(row(QStringLiteral("Select %1 From %2").arg(l.key, table)), key);
                if (l.copy != nullptr) {
                    EXPECT_EQ(row(QStringLiteral("Select %1 From %2").arg(l.copy, table)), text);
                }
                EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();

                // A good line followed by a bad one: the table still holds one row, so the good
                // line of the refused paste was not kept.
                fake.clipboard = line + "\r\n" + cells + "Нет такого\t\r\n";
                form.aPasteRows->trigger();
                EXPECT_EQ(project->count(table), 1);
                ASSERT_EQ(fake.messages.size(), 1);
                EXPECT_EQ(fake.messages[0].caption, "Ошибка");
                // The column's title is given with its line breaks turned into spaces, as the
                // message shows it.
                EXPECT_EQ(fake.messages[0].text,
                          "Строки из буфера обмена не добавлены.\r\n\r\nСтрока 2, столбец \"" +
                              QString(g->columns().at(c).title).replace('\n', ' ').simplified() +
                              "\": 'Нет такого' нет в справочнике.");
                ++checked;
            }
        }
    });
    // More than a hundred looked-up columns must have been checked.
    EXPECT_GT(checked, 100);
}

// The object rows of the issue's kind: the state's text becomes its code, the object's name its
// key and the dictionary's name; the other looked-up cells and numbers of the row as well.
TEST_F(SectionCommands, PastedObjectRowsKeepTheirStateAndObject) {
    // Each page whose grid holds object rows, checked in its own dialog.
    for (const int p : {13, 55, 61, 62, 75, 80, 84, 88}) {
        SCOPED_TRACE(p);
        const pol::SectionTable* t = pol::PageGridTable(p);
        ASSERT_NE(t, nullptr);
        // The cells in the order of the page's grid (page 13 has its own).
        const QHash<QString, QString> cells = {
            {"State", "Существующий"},
            {"Object_Name", "Амбар аварийный (емкость, резервуар)"},
            {"Forestry", "Лесничество Первое"},
            {"SubForestry", "Участковое"},
            {"Tract", "Урочище"},
            {"Quarter", "12"},
            {"TaxationUnit", "3"},
            {"Area", "1,5"},
            {"Length", "120"},
            {"Measure_Name", "Ремонт объекта"},
            {"Characteristic", "Бетон"},
            {"Year", "2025"},
        };
        openDialog(*project, [&](TfmDevelopmentProject& form) {
            page(form, p);
            QStringList line;
            // The line follows the grid's own column order, so the same map fits each page.
            for (const ui::ColumnSpec& c : form.SectionGrid(QLatin1String(t->name))->columns()) {
                line.append(cells.value(c.field));
            }
            line.removeFirst();  // the row's number takes no cell
            // The second line fills only the first two cells, a state and an object name, and
            // gives the second expected row; its other columns stay null, so the ifnull part reads
            // '-'.
            fake.clipboard = line.join('\t') + QStringLiteral("\r\nПроектируемый\tБревноспуск\r\n");
            form.aPasteRows->trigger();
            EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
            // Page 13 also writes the XML document into the 'out' folder given by the fake save
            // dialog, and no message may report a row without its place.
            if (p == 13) {
                // The document has a place for both rows.
                fake.saveNames.push_back(project->dir.file("out"));
                form.bbXml->click();
                ASSERT_FALSE(fake.messages.isEmpty());
                EXPECT_TRUE(fake.messages.last().text.startsWith("Создание xml-файла"));
                EXPECT_FALSE(fake.texts().join("\n").contains("нет места в документе"))
                    << fake.texts().join("\n").toStdString();
                fake.messages.clear();
            }
        });
        // The first row's Measure_Name is stored as key 200 with its text; the second row's state
        // text becomes code 0 and its object key 1001.
        EXPECT_EQ(row(QStringLiteral("Select group_concat(Object_State || '/' || Object_ID || '/' "
                                     "|| Object_Name || '/' || ifnull(Forestry_ID || "
                                     "SubForestry_ID || '/' || Area || '/' || "
                                     "Measure_ID || '/' || Measure_Name || '/' || Year, '-'), "
                                     "' ') From (Select * From %1 Order By ID)")
                          .arg(QLatin1String(t->table))),
                  "1/0001/Амбар аварийный (емкость, резервуар)/F1S1/1.5/200/Ремонт объекта/2025 "
                  "0/1001/Бревноспуск/-");
    }
}

// The looked-up cells that a paste of the average taxation rates and of the sanitary measures
// used to throw away, in rows as a spreadsheet gives them (decimal commas included).
TEST_F(SectionCommands, PastedBonitetCompletenessAndSanitaryMeasureAreStoredAsTheirKeys) {
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        page(form, 5);
        // Bonitet 'II', completeness '0,7' and growth '3,1' on the average rates page must be
        // stored as keys 4 and 07 and the number 3.1.
        fake.clipboard = QStringLiteral(
            "Эксплуатационные леса\tХвойное\tСОСНА\t12,5\t60\tII\t0,7\t220\t250\t3,1\t10С\r\n");
        form.aPasteRows->trigger();
        page(form, 23);
        // On the sanitary measures page the measure's name becomes key 2, and '2' in the area
        // column is stored as 2.0.
        fake.clipboard = QStringLiteral(
            "Эксплуатационные леса\tВыборочная санитарная рубка\tЛесничество Первое\t\t\t4\t\t\t"
            "2\t150\t90\t40\t2026\tОчаг\r\n");
        form.aPasteRows->trigger();
        page(form, 5);  // a bonitet no table knows refuses the line, and the paste
        fake.clipboard = QStringLiteral(
            "Эксплуатационные леса\tХвойное\tСОСНА\t1\t60\tIII\r\n"
            "Эксплуатационные леса\tХвойное\tСОСНА\t1\t60\tVII\r\n");
        form.aPasteRows->trigger();
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_EQ(fake.messages[0].text,
                  "Строки из буфера обмена не добавлены.\r\n\r\nСтрока 2, столбец \"Бонитет\": "
                  "'VII' нет в справочнике.");
        // The document names what was pasted.
        fake.saveNames.push_back(project->dir.file("out"));
        form.bbXml->click();
    });
    EXPECT_EQ(row("Select group_concat(SpecialPurpose_ID || '/' || Farm_ID || '/' || Tree_ID || "
                  "'/' || Area || '/' || Bonitet_ID || '/' || Completeness_ID || '/' || Growth, "
                  "' ') From Pol_AverageTaxationRates"),
              "2/3510001/100100/12.5/4/07/3.1");
    EXPECT_EQ(row("Select SpecialPurpose_ID || '/' || SanRecreationalMeasure_ID || '/' || "
                  "Forestry_ID || '/' || Area || '/' || Year || '/' || Rationale From "
                  "Pol_SanitaryRecreational"),
              "2/2/F1/2.0/2026/Очаг");
    // Exactly one XML file must have been written to the folder.
    const QStringList written =
        QDir(project->dir.file("out")).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    QFile file(project->dir.file("out") + "/" + written[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    // The key and the name appear together in the attribute list of the bonitet element.
    EXPECT_TRUE(xml.contains("<atr:bonitet id=\"4\" name=\"II\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<atr:completeness id=\"07\" name=\"0.7\""));
}

// Page 27 holds the land categories and, below them, the one row of the average annual
// volumes: every row command acts on the grid the person is in (or was in last on the page).
TEST_F(SectionCommands, OnThePageWithTwoGridsEveryCommandActsOnTheGridInUse) {
    // One land category, the single volumes row and an introduction text whose content must
    // survive the header page's commands at the end.
    project->exec(
        "Insert Into Pol_ForLandCategory (LandCategory_ID, Synthetic, Sowing) Values ('0001', 5, "
        "1);"
        "Insert Into Pol_AverageAnnualVolumes (Synthetic, Sowing) Values (2, 3);"
        "Insert Into Pol_Introduction (Content) Values ('Проект разработан.')");
    const auto categories = [&] {
        return row(
            "Select group_concat(LandCategory_ID || '/' || ifnull(Synthetic, '-') || '/' "
            "|| ifnull(Sowing, '-'), ' ') From Pol_ForLandCategory");
    };
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        // The window must be active for focus and key clicks to reach the grids.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        page(form, 27);
        ui::DataGrid* volumes = form.SectionGrid("AvAnVol");
        ui::DataGrid* lands = form.SectionGrid("LandCat");
        db::Query* q = form.dmPol->qAvAnVol;
        volumes->setFocus();
        volumes->setCurrentIndex(volumes->model()->index(0, volumes->columnOf("Synthetic")));
        ASSERT_TRUE(volumes->hasFocus());

        // Cloning does not add a volumes row or touch the categories.
        form.aCloneRow->trigger();  // the volumes are one row: nothing to clone into
        EXPECT_EQ(project->count("Pol_AverageAnnualVolumes"), 1);
        EXPECT_EQ(categories(), "0001/5.0/1.0");

        // Shift+Delete on the focused volumes grid empties the current cell, Synthetic, and
        // nothing in the categories.
        QTest::keyClick(volumes, Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(row("Select ifnull(Synthetic, '-') || '/' || Sowing From "
                      "Pol_AverageAnnualVolumes"),
                  "-/3.0");
        EXPECT_EQ(categories(), "0001/5.0/1.0");

        project->exec("Update Pol_AverageAnnualVolumes Set Sowing = 7");
        // F5 re-reads the volumes query, so the value written behind the dialog shows up in it.
        QTest::keyClick(volumes, Qt::Key_F5);
        EXPECT_EQ(q->fieldByName("Sowing").asFloat(), 7);

        fake.clipboard = QStringLiteral("Гари\t1\t1");
        // The paste adds nothing and raises no message: the only messages counted later are the
        // two delete questions.
        form.aPasteRows->trigger();  // the volumes take no pasted rows, nor do the categories
        EXPECT_EQ(categories(), "0001/5.0/1.0");

        // The person goes on in the text below the grids: the volumes stay the grid in use.
        form.mmAfter->setFocus();
        ASSERT_TRUE(form.mmAfter->hasFocus());
        // The delete is answered Yes and removes the volumes row, though the focus has moved to
        // the text below the grids.
        fake.answers.push_back(ui::Answer::Yes);
        form.aDelRow->trigger();
        EXPECT_EQ(project->count("Pol_AverageAnnualVolumes"), 0);
        EXPECT_EQ(categories(), "0001/5.0/1.0");

        lands->setFocus();
        lands->setCurrentIndex(lands->model()->index(0, lands->columnOf("Sowing")));
        // Shift+Delete now acts on the land categories grid, emptying its Sowing.
        QTest::keyClick(lands, Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(categories(), "0001/5.0/-");
        form.aCloneRow->trigger();
        EXPECT_EQ(categories(), "0001/5.0/- 0001/5.0/-");
        fake.answers.push_back(ui::Answer::Yes);
        // Ctrl+Delete asks the same question as the delete action and, answered Yes, removes one
        // of the two category rows.
        QTest::keyClick(lands, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(project->count("Pol_ForLandCategory"), 1);
        EXPECT_EQ(fake.texts(), QStringList(2, "Вы действительно хотите удалить строку?"));

        // The header page's two grids (introduction, comments) take no row commands at all.
        page(form, 0);
        // The introduction grid gets the focus so that the commands below are tried on it.
        form.grIntro->setFocus();
        form.grIntro->setCurrentIndex(form.grIntro->model()->index(0, 0));
        for (QAction* a : {form.aDelRow, form.aCloneRow, form.aClearCell, form.aAddRow}) {
            a->trigger();
        }
        QTest::keyClick(form.grIntro, Qt::Key_Delete, Qt::ControlModifier);
        // The commands leave the introduction's query in Browse, with no edit started, and add no
        // message to the two questions.
        EXPECT_EQ(form.dmPol->qIntro->state(), db::State::Browse);
        EXPECT_EQ(fake.messages.size(), 2);
    });
    EXPECT_EQ(row("Select group_concat(Content) From Pol_Introduction"), "Проект разработан.");
    EXPECT_EQ(project->count("Pol_ForLandCategory"), 1);
}

}  // namespace
