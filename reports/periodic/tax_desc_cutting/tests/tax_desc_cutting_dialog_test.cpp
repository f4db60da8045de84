// The taxation description dialog, opened through the report dialog frame on a project made
// from the seed template, driven offscreen with scripted message boxes, save dialogs and lookup
// picker.

#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "core/dac/dm_fdac.h"
#include "core/testing/grid_keys.h"
#include "core/testing/other_workplace.h"
#include "core/testing/pending_edits.h"
#include "core/testing/report_dialog.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/testing/layout_check.h"
#include "platform/xml/document.h"
#include "reports/periodic/skeleton/tests/reading_commands.h"
#include "reports/periodic/tax_desc_cutting/tests/fixture.h"

namespace {

using tdctest::kRows;
using tdctest::Project;

class TaxDescCuttingDialog : public ::testing::Test {
  protected:
    void SetUp() override { project = std::make_unique<Project>(kRows); }

    void open(const std::function<void(TfmTaxDescCutting&)>& drive) {
        forestrytest::openReportDialog<TfmTaxDescCutting>(
            project->path(), QStringLiteral("TaxDescCuttingDialog"), drive);
    }

    static void page(TfmTaxDescCutting& form, const char* name) {
        form.pc->setCurrentWidget(form.findChild<QWidget*>(name));
        QApplication::processEvents();
    }
    static ui::DataGrid* grid(TfmTaxDescCutting& form, const char* name) {
        return form.findChild<ui::DataGrid*>(name);
    }
    // Puts the cursor on a row (by its ID) and a column of the grid.
    static void cell(ui::DataGrid* g, qint64 id, int column) {
        db::Query* q = g->dataset();
        ASSERT_TRUE(q->locate("ID", QVariant::fromValue<qlonglong>(id)));
        g->setFocus();
        g->setCurrentIndex(g->model()->index(q->currentRow(), column));
    }

    QVariant sql(const QString& text) const { return project->scalar(text); }
    QString str(const QString& text) const { return sql(text).toString(); }

    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
};

// --- Opening --------------------------------------------------------------------------------

TEST_F(TaxDescCuttingDialog, FirstOpeningMakesTheOneHeaderWithItsOwnLocation) {
    project = std::make_unique<Project>();
    open([&](TfmTaxDescCutting& form) {
        EXPECT_EQ(form.windowTitle(), "Таксационное описание лесосеки");
        EXPECT_EQ(form.pc->currentWidget(), form.tsHeader);
        EXPECT_EQ(form.qTdc->recordCount(), 1);
        // The location panel stands on the header's location row, empty and editable.
        ASSERT_TRUE(form.qLoc->isOpen());
        EXPECT_EQ(form.qLoc->recordCount(), 1);
        EXPECT_EQ(form.qLoc->fieldByName("ID").value(),
                  form.qTdc->fieldByName("Location_ID").value());
        EXPECT_FALSE(form.findChild<QLineEdit*>("edQuarter")->isReadOnly());
        // No add-rows command and no forestry filter in this dialog.
        EXPECT_EQ(form.aAddRows, nullptr);
        EXPECT_EQ(form.cbForestryFilter, nullptr);
        EXPECT_EQ(grid(form, "grTaxation")->columnWidth(6), 300);
        EXPECT_EQ(grid(form, "grTaxation")->columnCount(), 32);
    });
    EXPECT_EQ(sql("Select Count(*) From TDC_Header").toInt(), 1);
    EXPECT_EQ(sql("Select Count(*) From ForestLocations").toInt(), 1);
    EXPECT_EQ(sql("Select Count(*) From TDC_Header h Join ForestLocations l On l.ID = "
                  "h.Location_ID Where h.TdcNumber is NULL and l.Quarter is NULL")
                  .toInt(),
              1);
    open(nullptr);
    EXPECT_EQ(sql("Select Count(*) From TDC_Header").toInt(), 1);
    EXPECT_EQ(sql("Select Count(*) From ForestLocations").toInt(), 1);
    EXPECT_EQ(project->log().count("Открытие окна таксационного описания лесосеки..."), 2);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

TEST_F(TaxDescCuttingDialog, AHeaderThatLostItsLocationGetsANewOneLinked) {
    project->exec("Delete From ForestLocations");
    open([&](TfmTaxDescCutting& form) {
        ASSERT_EQ(form.qLoc->recordCount(), 1);
        auto* quarter = form.findChild<ui::DbLineEdit*>("edQuarter");
        quarter->setFocus();
        quarter->selectAll();
        QTest::keyClicks(quarter, "33");
    });
    EXPECT_EQ(str("Select l.Quarter From TDC_Header h Join ForestLocations l On l.ID = "
                  "h.Location_ID"),
              "33");
}

// --- Location --------------------------------------------------------------------------------

TEST_F(TaxDescCuttingDialog, LocationPickersCascade) {
    const QString loc =
        "Select %1 From ForestLocations Where ID = (Select Location_ID From "
        "TDC_Header)";
    open([&](TfmTaxDescCutting& form) {
        // The same subject changes nothing.
        fake.lookupAnswers = {QVariant("50")};
        form.aSubjectSelect->trigger();
        EXPECT_EQ(str(loc.arg("ForestryName")), "Дмитровское");

        // The sub-forestry list is that of the stored forestry number, bound as a value.
        fake.lookupAnswers = {QVariant("50:G_U3103")};
        form.aSubForestrySelect->trigger();
        ui::LookupRequest r = fake.lookups.last();
        EXPECT_EQ(r.sql, "Select ID, Content, ID From d_SubForestries");
        EXPECT_EQ(r.baseFilter, "Forestry_ID = :Forestry_ID");
        EXPECT_EQ(r.baseFilterValues, QVariantList({"50:G_01531"}));
        EXPECT_EQ(str(loc.arg("SubForestryName")), "Лобненское");
        EXPECT_TRUE(sql(loc.arg("Tract")).isNull());

        // The tract's name is stored; the list is that of the sub-forestry.
        fake.lookupAnswers = {QVariant("P_3179")};
        form.aTractSelect->trigger();
        EXPECT_EQ(fake.lookups.last().baseFilterValues, QVariantList({"50:G_U3103"}));
        EXPECT_EQ(str(loc.arg("Tract")), "Лесодолгоруковский лесотехнический участок");

        // Another forestry clears the sub-forestry and the tract.
        fake.lookupAnswers = {QVariant("50:G_01534")};
        form.aForestrySelect->trigger();
        r = fake.lookups.last();
        EXPECT_EQ(r.caption, "Лесничество");
        EXPECT_EQ(r.baseFilter, "Subject_ID = :Subject_ID");
        EXPECT_EQ(r.baseFilterValues, QVariantList({"50"}));
        EXPECT_EQ(str(loc.arg("ForestryNo")), "50:G_01534");
        EXPECT_EQ(str(loc.arg("ForestryName")), "Истринское");
        EXPECT_TRUE(sql(loc.arg("SubForestryNo")).isNull());
        EXPECT_TRUE(sql(loc.arg("Tract")).isNull());
        EXPECT_EQ(form.findChild<QLineEdit*>("edForestryName")->text(), "Истринское");

        // Another subject clears the place but keeps the quarter and the cutting area.
        fake.lookupAnswers = {QVariant("47")};
        form.aSubjectSelect->trigger();
        EXPECT_EQ(str("Select Subject_ID From TDC_Header"), "47");
        EXPECT_EQ(form.findChild<QLineEdit*>("edSubject")->text(), "Ленинградская область");
        EXPECT_TRUE(sql(loc.arg("ForestryNo")).isNull());
        EXPECT_TRUE(sql(loc.arg("ForestryName")).isNull());
        EXPECT_EQ(str(loc.arg("Quarter")), "21");
        EXPECT_EQ(str(loc.arg("CuttingArea")), "3");
    });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

TEST_F(TaxDescCuttingDialog, ATypedLocationIsKeptWhenAnotherPageIsUsedAndOnClose) {
    open([&](TfmTaxDescCutting& form) {
        auto* quarter = form.findChild<ui::DbLineEdit*>("edQuarter");
        quarter->setFocus();
        quarter->selectAll();
        QTest::keyClicks(quarter, "44");
        EXPECT_EQ(form.qLoc->state(), db::State::Edit);
        // Moving another query of the dialog posts the location first.
        page(form, "tsTaxation");
        form.qTax->next();
        EXPECT_EQ(form.qLoc->state(), db::State::Browse);
        EXPECT_EQ(str("Select Quarter From ForestLocations"), "44");
        page(form, "tsHeader");
        auto* area = form.findChild<ui::DbLineEdit*>("edCuttingArea");
        area->setFocus();
        area->selectAll();
        QTest::keyClicks(area, "9");
    });
    EXPECT_EQ(str("Select CuttingArea From ForestLocations"), "9");
}

TEST_F(TaxDescCuttingDialog, ALocationChangeRefusedForAnotherProgramsStoreIsLeftByF5) {
    // The location's boxes stand on the header page: F5 there reads the location again with
    // the header, so a change refused because another program stored the row meanwhile can
    // be made anew.
    open([&](TfmTaxDescCutting& form) {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        auto* quarter = form.findChild<ui::DbLineEdit*>("edQuarter");
        quarter->setFocus();
        quarter->selectAll();
        QTest::keyClicks(quarter, "44");
        project->exec("Update ForestLocations Set Quarter = '55'");
        form.bbReport->click();
        ASSERT_EQ(fake.texts(), QStringList{QString::fromUtf8(db::kRecordChanged)});
        EXPECT_EQ(form.qLoc->state(), db::State::Edit);
        quarter->setFocus();
        QTest::keyClick(quarter, Qt::Key_F5);
        EXPECT_EQ(form.qLoc->state(), db::State::Browse);
        EXPECT_EQ(quarter->text(), "55");
        quarter->selectAll();
        QTest::keyClicks(quarter, "44");
        form.PostPending();
        EXPECT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    });
    EXPECT_EQ(str("Select Quarter From ForestLocations"), "44");
}

// --- Taxation rows ----------------------------------------------------------------------------

TEST_F(TaxDescCuttingDialog, UnitAndStoreyValuesSpreadToTheSisterRows) {
    open([&](TfmTaxDescCutting& form) {
        page(form, "tsTaxation");
        db::Query& q = *form.qTax;
        // A unit column typed in row 3 goes to every row of unit 12, not to unit 14.
        ASSERT_TRUE(q.locate("ID", 3));
        q.edit();
        q.fieldByName("TaxationSquare").setValue(5.25);
        q.post();
        EXPECT_EQ(sql("Select Count(*) From TDC_TaxationDescriptions Where TaxationSquare = 5.25")
                      .toInt(),
                  3);
        EXPECT_EQ(
            sql("Select TaxationSquare From TDC_TaxationDescriptions Where ID = 4").toDouble(),
            1.5);
        EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);  // the cursor stays on the posted row
        // A storey column goes to the rows of the same unit and storey only.
        ASSERT_TRUE(q.locate("ID", 1));
        q.edit();
        q.fieldByName("TreeStoreyHeight").setValue(26);
        q.fieldByName("Completeness_ID").clear();
        q.post();
        EXPECT_EQ(sql("Select TreeStoreyHeight From TDC_TaxationDescriptions Where ID = 2").toInt(),
                  26);
        EXPECT_TRUE(
            sql("Select Completeness_ID From TDC_TaxationDescriptions Where ID = 2").isNull());
        EXPECT_EQ(sql("Select TreeStoreyHeight From TDC_TaxationDescriptions Where ID = 3").toInt(),
                  12);
        EXPECT_EQ(str("Select Completeness_ID From TDC_TaxationDescriptions Where ID = 3"), "03");
        // The grid shows the spread values after the refresh.
        EXPECT_EQ(q.rowCount(), 4);
        ASSERT_TRUE(q.locate("ID", 2));
        EXPECT_EQ(q.fieldByName("TreeStoreyHeight").asInteger(), 26);

        // A new row joining an existing unit takes the unit's values for the cells it left
        // empty, and erases none of them; a value typed into it still wins.
        q.append();
        q.fieldByName("TaxationNumber").setValue(14);
        q.fieldByName("CuttingSquares").setValue(0.75);
        q.post();
        const qint64 joined = q.fieldByName("ID").asInteger();
        EXPECT_GT(joined, 4);
        const QString unit14 = QStringLiteral(
            "Select Count(*) From TDC_TaxationDescriptions Where TaxationNumber = 14 and "
            "TaxationSquare = 1.5 and CuttingSquares = 0.75 and Bonitet_ID = '4' and "
            "DiscriptionTree_ID = '100200' and LandTwo_ID = '1' and Undergrowth Is Null");
        EXPECT_EQ(sql(unit14).toInt(), 2);
        // Its storey too: a new row of unit 12's first storey takes that storey's values.
        q.append();
        q.fieldByName("TaxationNumber").setValue(12);
        q.fieldByName("TreeStorey_ID").setValue("1");
        q.fieldByName("Tree_ID").setValue("100200");
        q.post();
        EXPECT_EQ(sql("Select Count(*) From TDC_TaxationDescriptions Where TaxationNumber = 12 "
                      "and TreeStorey_ID = '1' and TreeStoreyHeight = 26 and "
                      "CompositionForestPlantation = '7С3Е' and Completeness_ID Is Null and "
                      "TaxationSquare = 5.25 and Undergrowth = '5Е5Б'")
                      .toInt(),
                  3);
        // A row already in its unit that is changed keeps the rule: its values win, also an
        // emptied one.
        ASSERT_TRUE(q.locate("ID", joined));
        q.edit();
        q.fieldByName("LandTwo_ID").clear();
        q.post();
        EXPECT_EQ(sql("Select Count(*) From TDC_TaxationDescriptions Where TaxationNumber = 14 "
                      "and LandTwo_ID Is Null")
                      .toInt(),
                  2);
        // A row moved into another unit joins it: what was typed in that edit wins there,
        // every other cell takes the unit's values (none of its old unit's overwrite them).
        ASSERT_TRUE(q.locate("ID", joined));
        q.edit();
        q.fieldByName("TaxationNumber").setValue(12);
        q.fieldByName("Relief_ID").setValue("2");
        q.post();
        EXPECT_EQ(sql("Select Count(*) From TDC_TaxationDescriptions Where TaxationNumber = 12 "
                      "and TaxationSquare = 5.25 and CuttingSquares = 2 and Relief_ID = '2' "
                      "and Bonitet_ID = '3' and Undergrowth = '5Е5Б' and UndergrowthCount = 1200 "
                      "and LandFour_ID = '3'")
                      .toInt(),
                  5);
        EXPECT_EQ(
            sql("Select TaxationSquare From TDC_TaxationDescriptions Where ID = 4").toDouble(),
            1.5);
        // A row without a unit number spreads nothing.
        q.append();
        q.fieldByName("TaxationSquare").setValue(9);
        q.post();
        EXPECT_EQ(
            sql("Select Count(*) From TDC_TaxationDescriptions Where TaxationSquare = 9").toInt(),
            1);
    });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

TEST_F(TaxDescCuttingDialog, ARowMovedIntoAnotherUnitOrStoreyTakesItsValues) {
    // Unit 12 (rows 1 to 3: area 4.5, site class 3, undergrowth, relief) and unit 14 (row 4:
    // area 1.5, site class 4, no undergrowth, no relief). Each case moves a row by its unit
    // number or storey, typing at most one other cell in the same edit.
    struct Case {
        const char* name;
        bool cloneFirst;     // clone row 2 (stored) and move the copy, else move row 2 itself
        const char* column;  // the key changed
        QVariant to;
        const char* typed;  // a unit column typed in the same edit, or none
        QVariant typedValue;
        // The rows that must then hold unit 14's values (with the typed one), and the rows
        // of unit 12 that must keep theirs.
        int targetRows;
        int sourceRows;
    };
    const QString unit14 = QStringLiteral(
        "TaxationNumber = 14 and TaxationSquare = 1.5 and CuttingSquares = 0.25 and "
        "Bonitet_ID = '4' and DiscriptionTree_ID = '100200' and Undergrowth Is Null and "
        "UndergrowthCount Is Null and LandTwo_ID = '1' and Relief_ID Is Null and LandFour_ID Is "
        "Null and CompositionForestPlantation = '10Е' and TreeStoreyHeight = 20 and "
        "Completeness_ID = '05'");
    const QString unit12 = QStringLiteral(
        "TaxationNumber = 12 and TaxationSquare = 4.5 and Bonitet_ID = '3' and Undergrowth = "
        "'5Е5Б' and Relief_ID = '1'");
    const Case cases[] = {
        {"clone, then a new unit number", true, "TaxationNumber", 14, nullptr, {}, 2, 3},
        {"a corrected unit number", false, "TaxationNumber", 14, nullptr, {}, 2, 2},
        {"a corrected unit number with an area typed", false, "TaxationNumber", 14,
         "TaxationSquare", 1.75, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project = std::make_unique<Project>(kRows);
        open([&](TfmTaxDescCutting& form) {
            page(form, "tsTaxation");
            db::Query& q = *form.qTax;
            ASSERT_TRUE(q.locate("ID", 2));
            if (c.cloneFirst) {
                cell(grid(form, "grTaxation"), 2, 3);
                form.aCloneRow->trigger();
                ASSERT_GT(q.fieldByName("ID").asInteger(), 4);
            }
            q.edit();
            q.fieldByName(c.column).setValue(c.to);
            if (c.typed != nullptr) {
                q.fieldByName(c.typed).setValue(c.typedValue);
            }
            q.post();
        });
        QString target = unit14;
        if (c.typed != nullptr) {
            target.replace(QStringLiteral("TaxationSquare = 1.5"),
                           QStringLiteral("TaxationSquare = ") + c.typedValue.toString());
        }
        EXPECT_EQ(sql("Select Count(*) From TDC_TaxationDescriptions Where " + target).toInt(),
                  c.targetRows);
        EXPECT_EQ(sql("Select Count(*) From TDC_TaxationDescriptions Where " + unit12).toInt(),
                  c.sourceRows);
        // The row's own values stay its own.
        EXPECT_EQ(sql("Select Count(*) From TDC_TaxationDescriptions Where TaxationNumber = 14 "
                      "and Tree_ID = '100200' and Age In (45, 60)")
                      .toInt(),
                  2);
    }

    // A storey corrected within its unit takes that storey's values; the unit's values stay.
    project = std::make_unique<Project>(kRows);
    open([&](TfmTaxDescCutting& form) {
        db::Query& q = *form.qTax;
        ASSERT_TRUE(q.locate("ID", 3));
        q.edit();
        q.fieldByName("TreeStorey_ID").setValue("1");
        q.post();
    });
    EXPECT_EQ(sql("Select Count(*) From TDC_TaxationDescriptions Where TaxationNumber = 12 and "
                  "TreeStorey_ID = '1' and CompositionForestPlantation = '7С3Е' and "
                  "TreeStoreyHeight = 24 and Completeness_ID = '07' and " +
                  unit12.mid(unit12.indexOf(QStringLiteral("TaxationSquare"))))
                  .toInt(),
              3);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

TEST_F(TaxDescCuttingDialog, AFailedSpreadIsReportedAndLeavesTheSisterRowsAsTheyWere) {
    // Row 2 refuses the spread; the posted row itself is stored.
    project->exec(
        "Create Trigger Refuse Before Update On TDC_TaxationDescriptions When OLD.ID = 2 and "
        "NEW.TaxationSquare = 7.5 Begin Select Raise(Abort, 'строка 2 не меняется'); End");
    open([&](TfmTaxDescCutting& form) {
        db::Query& q = *form.qTax;
        ASSERT_TRUE(q.locate("ID", 1));
        q.edit();
        q.fieldByName("TaxationSquare").setValue(7.5);
        q.post();
        EXPECT_EQ(q.fieldByName("ID").asInteger(), 1);
        EXPECT_FALSE(form.dm->trWrite->isActive());
    });
    EXPECT_EQ(sql("Select TaxationSquare From TDC_TaxationDescriptions Where ID = 1").toDouble(),
              7.5);
    EXPECT_EQ(sql("Select TaxationSquare From TDC_TaxationDescriptions Where ID = 2").toDouble(),
              4.5);
    EXPECT_EQ(sql("Select TaxationSquare From TDC_TaxationDescriptions Where ID = 3").toDouble(),
              4.5);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_TRUE(fake.messages[0].text.contains("строка 2 не меняется"));
    EXPECT_TRUE(project->log().contains("qTaxAfterPost: "));
}

TEST_F(TaxDescCuttingDialog, F5ShowsTheRowsAsStoredAfterAnotherProgramAddedAColumn) {
    open([&](TfmTaxDescCutting& form) {
        page(form, "tsTaxation");
        ui::DataGrid* g = grid(form, "grTaxation");
        const auto shown = [&] {
            QStringList cells;
            for (int row = 0; row < g->dataset()->rowCount(); ++row) {
                for (int col = 0; col < g->columnCount(); ++col) {
                    cells.append(g->cellText(row, col));
                }
            }
            return cells;
        };
        const QStringList before = shown();
        ASSERT_FALSE(before.isEmpty());
        project->exec("Alter Table TDC_TaxationDescriptions Add Column Revision TEXT");
        g->setFocus();
        form.aRefreshTable->trigger();
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(form.qTax->fieldByName("TreeStorey_ID").asString(),
                  str("Select TreeStorey_ID From TDC_TaxationDescriptions Where ID = " +
                      form.qTax->fieldByName("ID").asString()));
    });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

TEST_F(TaxDescCuttingDialog, ASpreadKeepsWhatAnotherUserStoredInTheUnit) {
    const QString unit12 = QStringLiteral(
        "Select Group_Concat(ID || ':' || TaxationSquare || ':' || Bonitet_ID || ':' || "
        "Undergrowth, ' ') From (Select * From TDC_TaxationDescriptions Where TaxationNumber = 12 "
        "Order By ID)");
    open([&](TfmTaxDescCutting& form) {
        page(form, "tsTaxation");
        db::Query& q = *form.qTax;
        // Another host stores the bonitet and the undergrowth of unit 12 in every row of it;
        // here only the unit's area is changed.
        project->exec(
            "Update TDC_TaxationDescriptions Set Bonitet_ID = '1', Undergrowth = 'П' Where "
            "TaxationNumber = 12");
        ASSERT_TRUE(q.locate("ID", 1));
        q.edit();
        q.fieldByName("TaxationSquare").setValue(3.5);
        q.post();
        EXPECT_EQ(str(unit12), "1:3.5:1:П 2:3.5:1:П 3:3.5:1:П");
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        // The grid shows what is stored.
        ASSERT_TRUE(q.locate("ID", 2));
        EXPECT_EQ(q.fieldByName("Bonitet_ID").asString(), "1");

        // Another host changes the same column of a sister row meanwhile: the posted row
        // keeps its value, nothing is spread, and the conflict is named.
        project->exec("Update TDC_TaxationDescriptions Set TaxationSquare = 6.5 Where ID = 2");
        ASSERT_TRUE(q.locate("ID", 1));
        q.edit();
        q.fieldByName("TaxationSquare").setValue(7.25);
        q.fieldByName("Undergrowth").setValue("5Е5Б");
        q.post();
        EXPECT_EQ(str(unit12), "1:7.25:1:5Е5Б 2:6.5:1:П 3:3.5:1:П");
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_EQ(fake.messages[0].caption, "Ошибка");
        EXPECT_TRUE(fake.messages[0].text.contains("\"Площадь выдела, га\""))
            << fake.messages[0].text.toStdString();
        EXPECT_TRUE(fake.messages[0].text.contains("выдела 12"));
        EXPECT_FALSE(form.dm->trWrite->isActive());
        EXPECT_EQ(q.fieldByName("ID").asInteger(), 1);
    });
    EXPECT_TRUE(project->log().contains("qTaxAfterPost: "));
}

TEST_F(TaxDescCuttingDialog, CloneDeleteAndPendingRowsOnClose) {
    fake.answers = {ui::Answer::Yes};
    open([&](TfmTaxDescCutting& form) {
        page(form, "tsTaxation");
        ui::DataGrid* g = grid(form, "grTaxation");
        cell(g, 4, 3);
        form.aCloneRow->trigger();
        EXPECT_EQ(sql("Select Count(*) From TDC_TaxationDescriptions Where TaxationNumber = 14 "
                      "and Tree_ID = '100200' and Stock = 225")
                      .toInt(),
                  2);
        EXPECT_GT(form.qTax->fieldByName("ID").asInteger(), 4);  // the cursor is on the copy
        form.aDelRow->trigger();
        EXPECT_EQ(fake.texts().last(), "Вы действительно хотите удалить строку?");
        EXPECT_EQ(sql("Select Count(*) From TDC_TaxationDescriptions").toInt(), 4);

        // Edits left pending in the rows are stored when the dialog closes.
        form.qTax->edit();
        form.qTax->fieldByName("Age").setValue(61);
        form.qObj->edit();
        form.qObj->fieldByName("Value").setValue("Сосна 121 год");
        form.qAtt->edit();
        form.qAtt->fieldByName("Scale").setValue("1:25000");
    });
    EXPECT_EQ(sql("Select Age From TDC_TaxationDescriptions Where ID = 4").toInt(), 61);
    EXPECT_EQ(str("Select Value From TDC_Objects Where ID = 1"), "Сосна 121 год");
    EXPECT_EQ(str("Select Scale From TDC_Attachments"), "1:25000");
}

TEST_F(TaxDescCuttingDialog, ClearingAndPickingInTheTaxationGrid) {
    open([&](TfmTaxDescCutting& form) {
        page(form, "tsTaxation");
        ui::DataGrid* g = grid(form, "grTaxation");
        // Nn: nothing; Tree (a button): its identifier; Age: the value itself.
        cell(g, 2, 0);
        form.aClearCell->trigger();
        cell(g, 2, 7);
        form.aClearCell->trigger();
        EXPECT_TRUE(sql("Select Tree_ID From TDC_TaxationDescriptions Where ID = 2").isNull());
        cell(g, 2, 8);
        form.aClearCell->trigger();
        EXPECT_TRUE(sql("Select Age From TDC_TaxationDescriptions Where ID = 2").isNull());
        EXPECT_EQ(sql("Select Count(*) From TDC_TaxationDescriptions").toInt(), 4);

        // The storey column's picker: the storeys dictionary, stored in TreeStorey_ID.
        cell(g, 2, 4);
        fake.lookupAnswers = {QVariant("2")};
        form.aEditRow->trigger();
        const ui::LookupRequest& r = fake.lookups.last();
        EXPECT_EQ(r.caption, "Ярус");
        EXPECT_EQ(r.sql, "Select ID, Content From d_TierKinds");
        EXPECT_EQ(r.columnWidths, QList<int>({300}));
        EXPECT_EQ(str("Select TreeStorey_ID From TDC_TaxationDescriptions Where ID = 2"), "2");
        // Moved into storey 2 of unit 12, the row takes that storey's values and leaves the
        // storey's own row as it was.
        EXPECT_EQ(str("Select group_concat(CompositionForestPlantation || ':' || "
                      "TreeStoreyHeight, '|') From TDC_TaxationDescriptions Where ID In (2, 3)"),
                  "10Б:12.0|10Б:12.0");
    });
}

// Both row grids with real keys: a key the row number does not take moves nothing, and the
// keys that open a combo box's list open a look-up cell's picker for its own row and do
// nothing on other cells.
TEST_F(TaxDescCuttingDialog, KeysOnTheRowGridsStayOnTheirRow) {
    struct Case {
        const char* page;
        const char* grid;
        const char* table;
        forestrytest::GridKeyCells cells;
    };
    const Case cases[] = {
        {"tsTaxation",
         "grTaxation",
         "TDC_TaxationDescriptions",
         {"ID", "TaxationNumber", "Tree", "Tree_ID", {"100200", "100100"}}},
        {"tsObjects",
         "grObjects",
         "TDC_Objects",
         {"ID", "Number", "ObjectName", "ObjectName_ID", {"2", "3"}}},
    };
    open([&](TfmTaxDescCutting& form) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.grid);
            page(form, c.page);
            forestrytest::checkGridKeys(
                grid(form, c.grid), c.cells, fake, [&](const QVariant& id, const QString& column) {
                    return sql(QStringLiteral("Select %1 From %2 Where ID = %3")
                                   .arg(column, QLatin1String(c.table), id.toString()));
                });
        }
    });
}

TEST_F(TaxDescCuttingDialog, ObjectsTakeTheirContourAndAttachmentsTheirFile) {
    open([&](TfmTaxDescCutting& form) {
        page(form, "tsObjects");
        ui::DataGrid* g = grid(form, "grObjects");
        cell(g, 2, 5);
        fake.lookupAnswers = {QVariant(7)};
        form.aEditRow->trigger();
        const ui::LookupRequest& r = fake.lookups.last();
        EXPECT_EQ(r.caption, "Контур объекта");
        EXPECT_EQ(r.sql, "Select ID, ID, Comment From Obj_Contours");
        EXPECT_EQ(r.filterField, "Comment");
        EXPECT_EQ(sql("Select Contour_ID From TDC_Objects Where ID = 2").toInt(), 7);
        EXPECT_EQ(g->cellText(form.qObj->currentRow(), 5), "7. Лесосека 1");

        page(form, "tsAttachments");
        form.aAddRow->trigger();
        ui::DataGrid* a = grid(form, "grAttachments");
        a->setSelectedColumn(1);
        fake.lookupAnswers = {QVariant(3)};
        form.aEditRow->trigger();
        EXPECT_EQ(fake.lookups.last().baseFilter, "not File_Name is NULL");
        // The scheme is attached already: a second row of it would file it twice.
        EXPECT_EQ(fake.texts().last(),
                  "Документ \"plan.pdf\" уже выбран в строке " +
                      sql("Select ID From TDC_Attachments Where Attachment_ID = 3").toString() +
                      " вложений. Один документ прикладывается один раз.");
        EXPECT_EQ(sql("Select Count(*) From TDC_Attachments Where Attachment_ID = 3").toInt(), 1);
    });
}

// --- Header -----------------------------------------------------------------------------------

TEST_F(TaxDescCuttingDialog, HeaderPickersAndTheCoordinateSystem) {
    open([&](TfmTaxDescCutting& form) {
        fake.lookupAnswers = {QVariant("3")};
        form.headerAction("aPurposeSelect")->trigger();
        const ui::LookupRequest& r = fake.lookups.last();
        EXPECT_EQ(r.caption, "Целевое назначение лесов");
        EXPECT_EQ(r.sql, "Select ID, Content From d_ForestPurposes");
        EXPECT_EQ(r.columnWidths, QList<int>({400}));
        EXPECT_EQ(str("Select PurposeForest_ID From TDC_Header"), "3");
        EXPECT_EQ(form.findChild<QLineEdit*>("edPurposeForest")->text(), "Резервные леса");
        // The location is still linked after the header was written back.
        EXPECT_EQ(sql("Select Count(*) From TDC_Header h Join ForestLocations l On l.ID = "
                      "h.Location_ID Where l.Quarter = '21'")
                      .toInt(),
                  1);

        fake.lookupAnswers = {QVariant(8)};
        form.headerAction("aContourSelect")->trigger();
        EXPECT_EQ(sql("Select Contour_ID From TDC_Header").toInt(), 8);
        EXPECT_EQ(form.findChild<QLineEdit*>("edContour")->text(), "8. Гнездо");

        auto* cs = form.findChild<ui::DbLookupCombo*>("cbCS");
        ASSERT_NE(cs, nullptr);
        EXPECT_EQ(cs->currentText(), "WGS 84 (EPSG:4326)");
        ASSERT_EQ(cs->count(), 4);
        cs->choose(3);
        form.qTdc->post();
        EXPECT_EQ(str("Select CS_ID From TDC_Header"), "gsk2011Epsg7681");
        EXPECT_EQ(form.findChild<ui::DbLookupCombo*>("cbInspector")->currentText(),
                  "Сидоров Павел Ильич");
    });
}

TEST_F(TaxDescCuttingDialog, PartnerButtonsChooseWhatTheEditorLeft) {
    open([&](TfmTaxDescCutting& form) {
        form.PartnerEditor = [](QWidget*, TdmFDac& dm, QVariant& id) {
            EXPECT_EQ(id.toInt(), 1);
            dm.ExecSQL("Insert Into Partners (PartnerType_ID, Org_Name) Values (0, 'ООО Новый')",
                       {}, {}, true);
            id = dm.con->lastInsertRowId();
            return true;
        };
        form.aApplicantSelect->trigger();
        EXPECT_EQ(form.findChild<ui::DbLookupCombo*>("cbApplicant")->currentText(), "ООО Новый");
        EXPECT_EQ(form.qTdc->state(), db::State::Edit);
    });
    EXPECT_EQ(str("Select Org_Name From Partners Where ID = (Select Applicant_ID From TDC_Header)"),
              "ООО Новый");
    EXPECT_EQ(sql("Select Inspector_ID From TDC_Header").toInt(), 2);
}

TEST_F(TaxDescCuttingDialog, SecondColumnStandsBesideOrBelow) {
    open([&](TfmTaxDescCutting& form) {
        form.resize(1200, 700);
        QApplication::processEvents();
        EXPECT_EQ(form.pnPage2->y(), 8);
        EXPECT_GE(form.pnPage2->x(), 510);
        EXPECT_GE(form.pnPage2->x(), form.pnLocation->parentWidget()->width());
        form.resize(850, 700);
        QApplication::processEvents();
        EXPECT_EQ(form.pnPage2->x(), 0);
        EXPECT_GE(form.pnPage2->y(), 395);
        EXPECT_GE(form.pnPage2->y(), form.pnLocation->parentWidget()->height());
    });
}

// --- XML ----------------------------------------------------------------------------------------

TEST_F(TaxDescCuttingDialog, XmlButtonWritesAValidDocument) {
    const QString target = project->dir.file("out");
    fake.saveNames = {target};
    open([&](TfmTaxDescCutting& form) {
        // Pending edits of the header, the objects and the attachments go in first.
        form.qTdc->edit();
        form.qTdc->fieldByName("TdcNumber").setValue("16");
        form.qObj->edit();
        form.qObj->fieldByName("Value").setValue("Сосна 121 год");
        form.qAtt->edit();
        form.qAtt->fieldByName("Scale").setValue("1:25000");
        form.bbXml->click();
        EXPECT_EQ(form.qObj->state(), db::State::Browse);
        EXPECT_EQ(form.qAtt->state(), db::State::Browse);
    });
    ASSERT_EQ(fake.texts(), QStringList({"Создание xml-файла успешно завершено."}))
        << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.messages[0].caption, "Информация");
    EXPECT_TRUE(fake.savePrompts[0].startsWith("pilTaxationDescriptionCuttingArea_"));
    const xml::Document doc =
        xml::Document::load(target + "/pilTaxationDescriptionCuttingArea.xml");
    const xml::Namespaces ns{
        {"t", "http://rosleshoz.gov.ru/xmlns/pilTaxationDescriptionCuttingArea/types/0.1.9"}};
    EXPECT_EQ(doc.evaluate("string(/t:pilTaxationDescriptionCuttingArea/t:header/t:number)", ns),
              "16");
    EXPECT_EQ(doc.evaluate("string(/t:pilTaxationDescriptionCuttingArea/t:objects/t:object[1]/"
                           "t:value)",
                           ns),
              "Сосна 121 год");
    EXPECT_EQ(doc.evaluate("string(//t:attachsExtended/*[1]/t:scale)", ns), "1:25000");
    EXPECT_TRUE(QFile::exists(target + "/files/plan.pdf"));
    EXPECT_TRUE(QFile::exists(target + "/files/plan.pdf.sig"));
}

TEST_F(TaxDescCuttingDialog, XmlWithErrorsIsNotValidated) {
    project->exec("Update TDC_Header Set TdcNumber = NULL");
    fake.saveNames = {project->dir.file("out")};
    open([&](TfmTaxDescCutting& form) { form.bbXml->click(); });
    EXPECT_EQ(fake.texts(),
              QStringList({"Не заполнено поле \"Номер таксационного описания лесосеки\".",
                           "Создание xml-файла выполнено с ошибками."}));
}

// --- What a person sees ------------------------------------------------------------------------

// Grid titles the dialog is known to shorten: none, every title fits its design width in the
// dialogs' face (Tahoma, or the face standing in for it).
const std::vector<ui::testing::KnownLayoutFault> kKnownLayoutFaults = {};

TEST_F(TaxDescCuttingDialog, Screenshots) {
    ui::testing::ProductFont font;
    open([&](TfmTaxDescCutting& form) {
        auto look = [&](const QString& shot) {
            QTest::qWait(20);
            EXPECT_EQ(ui::testing::unexpectedLayoutFaults(&form, kKnownLayoutFaults), QStringList())
                << shot.toStdString();
            ui::testing::saveScreenshot(&form, "tax_desc_cutting_" + shot);
        };
        form.resize(1280, 720);
        for (const char* name : {"tsHeader", "tsTaxation", "tsObjects", "tsAttachments"}) {
            page(form, name);
            look(QString::fromLatin1(name));
        }
        // The grouped titles of the taxation grid, further right.
        page(form, "tsTaxation");
        grid(form, "grTaxation")->scrollTo(grid(form, "grTaxation")->model()->index(0, 26));
        look("tsTaxation_right");
        form.resize(850, 720);
        page(form, "tsHeader");
        look("tsHeader_narrow");
    });
}

// Two workplaces open a new project at about the same time: the other one makes the header, with
// its number, just after this dialog read the header table empty. This dialog takes that row
// instead of making a second one that the print and the XML would never show.
TEST_F(TaxDescCuttingDialog, AHeaderTheOtherWorkplaceMadeMeanwhileIsTakenNotMadeAgain) {
    project = std::make_unique<Project>();
    using Form = forestrytest::TheOtherMakesTheHeaderFirst<TfmTaxDescCutting>;
    forestrytest::openReportDialog<TfmTaxDescCutting>(
        project->path(), QStringLiteral("TaxDescCuttingDialog"),
        [] {
            return std::make_unique<Form>(
                QStringLiteral("Insert Into TDC_Header (TdcNumber) Values ('12')"));
        },
        [&](TfmTaxDescCutting& form) {
            EXPECT_TRUE(static_cast<Form&>(form).made());
            ASSERT_EQ(form.qTdc->recordCount(), 1);
            EXPECT_EQ(form.qTdc->fieldByName("TdcNumber").asString(), "12");
        });
    EXPECT_EQ(project->count(QStringLiteral("TDC_Header")), 1);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

}  // namespace

namespace {

// --- What the window shows is what the commands read --------------------------------------------

// A value left pending on each page (a taxation row, the header's number and the location's
// quarter on the header page, an object, an attachment's scale with its cell's editor still
// open), then each command that reads the project's rows.
class TaxDescCuttingPendingEdits : public ::testing::Test {
  protected:
    using Form = TfmTaxDescCutting;

    QString stored(const QString& text) const { return project->scalar(text).toString(); }
    std::vector<forestrytest::PendingEdit<Form>> edits() {
        const auto header = [](Form& f) { periodictest::show(f, "tsHeader"); };
        return {
            forestrytest::cellEdit<Form>(
                "tsTaxation", [](Form& f) { periodictest::show(f, "tsTaxation"); },
                [](Form& f) { return f.findChild<ui::DataGrid*>("grTaxation"); }, "Age", 1,
                [this] { return stored("Select Age From TDC_TaxationDescriptions Where ID = 1"); }),
            forestrytest::boxEdit<Form>(
                "tsHeader", header, "edTdcNumber",
                [this] { return stored("Select TdcNumber From TDC_Header"); },
                [](Form& f) { return f.qTdc; }),
            forestrytest::boxEdit<Form>(
                "tsHeader, местоположение", header, "edQuarter",
                [this] { return stored("Select Quarter From ForestLocations"); },
                [](Form& f) { return f.qLoc; }),
            forestrytest::cellEdit<Form>(
                "tsObjects", [](Form& f) { periodictest::show(f, "tsObjects"); },
                [](Form& f) { return f.findChild<ui::DataGrid*>("grObjects"); }, "Value", 1,
                [this] { return stored("Select Value From TDC_Objects Where ID = 1"); }),
            forestrytest::cellEdit<Form>(
                "tsAttachments", [](Form& f) { periodictest::show(f, "tsAttachments"); },
                [](Form& f) { return f.findChild<ui::DataGrid*>("grAttachments"); }, "Scale", 1,
                [this] { return stored("Select Scale From TDC_Attachments Where ID = 1"); }, true),
        };
    }
    std::vector<forestrytest::ReadingCommand<Form>> commands() {
        return periodictest::readingCommands<Form>(
            *project, "pilTaxationDescriptionCuttingArea.xml", {0, 1, 2, 3, 4});
    }
    void open(const std::function<void(Form&)>& drive) {
        forestrytest::openReportDialog<Form>(project->path(),
                                             QStringLiteral("TaxDescCuttingDialog"), drive);
    }

    forestrytest::WatchingServices fake;
    std::unique_ptr<Project> project = std::make_unique<Project>(kRows);
};

TEST_F(TaxDescCuttingPendingEdits, EveryCommandReadsWhatTheWindowShows) {
    forestrytest::checkCommandsReadWhatIsShown<Form>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands());
}

TEST_F(TaxDescCuttingPendingEdits, ARowTheProjectRefusesStopsEveryCommand) {
    forestrytest::checkCommandsStopOnAnEditNotStored<Form>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands(),
        [this] {
            project->exec(
                "Create Trigger refuse_units Before Update On TDC_TaxationDescriptions Begin "
                "Select Raise(Abort, 'выделы закрыты'); End");
        },
        "выделы закрыты");
}

}  // namespace
