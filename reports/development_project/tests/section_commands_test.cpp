// The row commands of the development project dialog on its section grids: pickers, clearing,
// pasting, deleting, cloning and the dictionary exchange.

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QTreeWidget>

#include "core/dac/dm_fdac.h"
#include "core/testing/grid_input.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/development_project/dm_development_project.h"
#include "reports/development_project/tests/fixture.h"

namespace {

using forestrytest::selectColumn;
using poltest::openDialog;
using poltest::Project;

const char kRows[] = R"(
INSERT INTO d_Forestries (ID, Content, Subject_ID) VALUES ('F1', 'Лесничество Первое', '50'),
  ('F2', 'Лесничество Второе', '50');
INSERT INTO d_SubForestries (ID, Content, Forestry_ID) VALUES ('S1', 'Участковое', 'F1');
INSERT INTO d_Tracts (ID, Content, SubForestry_ID) VALUES ('T1', 'Урочище', 'S1');
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Name, Doc_Date) VALUES
  (1, 1, '5', 'Договор аренды', '2020-01-15');
)";

class SectionCommands : public ::testing::Test {
  protected:
    void SetUp() override { project = std::make_unique<Project>(kRows); }

    static void page(TfmDevelopmentProject& form, int index) {
        form.SelectNode(index);
        QApplication::processEvents();
    }
    QString row(const QString& sql) const { return project->scalar(sql).toString(); }

    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
};

TEST_F(SectionCommands, TheForestryPickerFillsAnEmptyGridAndANewChoiceClearsItsDependants) {
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        page(form, 2);
        ui::DataGrid* g = form.SectionGrid("ListQTUnit");
        selectColumn(g, 1);
        fake.lookupAnswers.push_back(QVariant("F1"));
        form.aEditRow->trigger();
        ASSERT_EQ(fake.lookups.size(), 1);
        EXPECT_EQ(fake.lookups[0].caption, "Лесничество");
        EXPECT_EQ(fake.lookups[0].baseFilter, "Subject_ID = :Subject_ID");
        ASSERT_EQ(project->count("Pol_ListQuartersTaxationUnit"), 1);
        project->exec(
            "Update Pol_ListQuartersTaxationUnit Set SubForestry_ID = 'S1', Tract_ID = "
            "'T1'");
        form.aRefreshTable->trigger();
        // The same forestry again changes nothing.
        g->setSelectedColumn(1);
        fake.lookupAnswers.push_back(QVariant("F1"));
        form.aEditRow->trigger();
        EXPECT_EQ(row("Select SubForestry_ID || Tract_ID From Pol_ListQuartersTaxationUnit"),
                  "S1T1");
        // The district forestry's list is that of the row's forestry.
        g->setSelectedColumn(2);
        form.aEditRow->trigger();
        ASSERT_EQ(fake.lookups.size(), 3);
        EXPECT_EQ(fake.lookups[2].baseFilterValues, QVariantList{"F1"});
        g->setSelectedColumn(1);
        fake.lookupAnswers.push_back(QVariant("F2"));
        form.aEditRow->trigger();
        EXPECT_EQ(g->cellText(0, 1), "Лесничество Второе");
    });
    EXPECT_EQ(row("Select Forestry_ID || '/' || ifnull(SubForestry_ID, '-') || '/' || "
                  "ifnull(Tract_ID, '-') From Pol_ListQuartersTaxationUnit"),
              "F2/-/-");
}

TEST_F(SectionCommands, PickersWriteTheirKeysCopiesAndFilters) {
    project->exec(
        "Insert Into Pol_DistributionSpecialPurpose (SpecialPurpose_ID, "
        "ProtectionCategory_ID) Values ('1', '7');"
        "Insert Into Pol_AverageTaxationRates (SpecialPurpose_ID) Values ('1');"
        "Insert Into Pol_ObjectLocation (Year) Values (2024);"
        "Insert Into Pol_WoodVolume (Area) Values (1)");
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        page(form, 4);
        form.SectionGrid("DSPurp")->setSelectedColumn(1);
        fake.lookupAnswers.push_back(QVariant("2"));
        form.aEditRow->trigger();
        page(form, 5);
        form.SectionGrid("AvTaxRates")->setSelectedColumn(1);
        fake.lookupAnswers.push_back(QVariant("2"));
        form.aEditRow->trigger();
        page(form, 13);
        ui::DataGrid* obj = form.SectionGrid("ObjLoc");
        obj->setSelectedColumn(obj->columnOf("Object_Name"));
        fake.lookupAnswers.push_back(QVariant("0001"));
        form.aEditRow->trigger();
        page(form, 34);
        ui::DataGrid* wood = form.SectionGrid("WoodVol");
        wood->setSelectedColumn(wood->columnOf("TypeCutting"));
        form.aEditRow->trigger();  // cancelled
        wood->setSelectedColumn(wood->columnOf("FormCutting"));
        fake.lookupAnswers.push_back(QVariant("Сплошная"));
        form.aEditRow->trigger();
        ASSERT_EQ(fake.lookups.size(), 5);
        EXPECT_EQ(fake.lookups[2].filterField, "o.Content");
        EXPECT_EQ(fake.lookups[3].baseFilter, "Content_POL not null");
        EXPECT_EQ(fake.lookups[4].keyField, "Content");
    });
    EXPECT_EQ(row("Select SpecialPurpose_ID || '/' || ifnull(ProtectionCategory_ID, '-') From "
                  "Pol_DistributionSpecialPurpose"),
              "2/-");
    EXPECT_EQ(row("Select SpecialPurpose_ID From Pol_AverageTaxationRates"), "2");
    EXPECT_EQ(row("Select Object_ID || ' ' || Object_Name From Pol_ObjectLocation"),
              "0001 Амбар аварийный (емкость, резервуар)");
    EXPECT_EQ(row("Select FormCutting From Pol_WoodVolume"), "Сплошная");
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

// The state picker over the seed's list stores the codes the document knows: the row
// "Проектируемый" stores 0, the row "Существующий" 1.
TEST_F(SectionCommands, TheStatePickerStoresTheCodesOfTheDocument) {
    project->exec("Insert Into Pol_ObjectLocation (Year) Values (2024)");
    QString choose;
    fake.lookupHandler = [&](ui::LookupRequest& r) {
        auto list = std::any_cast<TdmFDac*>(r.connection)->OpenSQL(r.sql);
        for (list->first(); !list->eof(); list->next()) {
            if (list->fieldByName("Content").asString() == choose) {
                r.code = list->fieldByName(r.keyField).value();
                return true;
            }
        }
        return false;
    };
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
        g->setSelectedColumn(1);
        form.aClearCell->trigger();
        g->setSelectedColumn(g->columnOf("Area"));
        form.aClearCell->trigger();
        page(form, 13);
        ui::DataGrid* obj = form.SectionGrid("ObjLoc");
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
        fake.clipboard = QStringLiteral(
            "Лесничество Первое\t\t\t12\t3\t12,5\tлишнее\tлишнее\r\n\r\n Нет такого \t\t\t7\r\n");
        form.aPasteRows->trigger();
        EXPECT_EQ(form.SectionGrid("ListQTUnit")->model()->rowCount(), 2);
        page(form, 34);
        fake.clipboard = QStringLiteral("Защитные леса\tУход\tСплош\tХвойное\t1,5");
        form.aPasteRows->trigger();
        page(form, 21);
        fake.clipboard =
            QStringLiteral("\t\t\t\t\t\tОчаг\tЭксплуатационные леса\t2\tВырубка очага");
        form.aPasteRows->trigger();
        page(form, 6);  // the land plot's plantations take no paste
        fake.clipboard = QStringLiteral("Хвойное");
        form.aPasteRows->trigger();
    });
    EXPECT_EQ(row("Select Forestry_ID || '/' || Quarter || '/' || TaxationUnit || '/' || Area From "
                  "Pol_ListQuartersTaxationUnit Where Quarter = '12'"),
              "F1/12/3/12.5");
    EXPECT_EQ(row("Select ifnull(Forestry_ID, 'none') From Pol_ListQuartersTaxationUnit Where "
                  "Quarter = '7'"),
              "none");
    EXPECT_EQ(row("Select SpecialPurpose_ID || '/' || TypeCutting_ID || '/' || FormCutting || '/' "
                  "|| Farm_ID || '/' || Area From Pol_WoodVolume"),
              "1/0003/Сплошная рубка/3510001/1.5");
    EXPECT_EQ(row("Select Name || '/' || SpecialPurpose_ID || '/' || Area || '/' || Measure From "
                  "Pol_FociHarmfulOrganisms"),
              "Очаг/2/2.0/Вырубка очага");
    EXPECT_EQ(project->count("Pol_ForestPlantationsLandPlot"), 0);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

TEST_F(SectionCommands, DeletingAsksOnceAndCloningCopiesTheRowUnderANewNumber) {
    project->exec(
        "Insert Into Pol_WaterCharacteristics (Forestry_ID, WaterObject, Area) Values "
        "('F1', 'Озеро', 1.5)");
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        page(form, 16);  // empty: nothing is asked
        form.aDelRow->trigger();
        EXPECT_TRUE(fake.messages.isEmpty());
        page(form, 17);
        form.aCloneRow->trigger();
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
        form.dm()->qDocs->first();
        form.aToDictionary->trigger();
        form.aToDictionary->trigger();
        EXPECT_EQ(fake.texts().count("Выбранный документ скопирован в справочник."), 2);
    });
    db::Connection c;
    c.open(project->dir.file("forestry_dictionary.db"));
    EXPECT_EQ(c.scalar("Select Count(*) From Documents Where Doc_Name = 'Договор аренды'").toInt(),
              2);
}

}  // namespace

namespace {

TEST_F(SectionCommands, DocumentsAreAddedAndChangedThroughTheEditorAndFetchedFromTheDictionary) {
    db::Connection dict;
    dict.open(project->dir.file("forestry_dictionary.db"));
    dict.execute(
        "Insert Into Documents (ID, Doc_Type, Doc_Number, Doc_Name) Values (7, 2, '9', "
        "'Договор субаренды')");
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        int calls = 0;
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
        const int contracts = form.dmPol->qDocList->recordCount();
        form.aAddRow->trigger();
        EXPECT_EQ(form.dm()->qDocs->fieldByName("Doc_Name").asString(), "Новый");
        EXPECT_EQ(form.dmPol->qDocList->recordCount(), contracts + 1);
        form.aEditRow->trigger();
        EXPECT_EQ(form.dm()->qDocs->fieldByName("Doc_Name").asString(), "Изменен");
        EXPECT_EQ(calls, 2);
        // On a section page the editor is not the documents'.
        page(form, 2);
        form.aAddRow->trigger();
        EXPECT_EQ(calls, 2);
        page(form, 94);
        fake.lookupAnswers.push_back(QVariant(7));
        form.aFromDictionary->trigger();
        EXPECT_EQ(form.dm()->qDocs->fieldByName("Doc_Name").asString(), "Договор субаренды");
        EXPECT_EQ(form.dmPol->qDocList->recordCount(), contracts + 2);
    });
    EXPECT_EQ(project->count("Documents"), 3);
}

}  // namespace
