// The development project dialog opened through the report frame on a project made from the
// seed template: opening, the tree and its markers, the pages, the header pickers, resizing.

#include "reports/development_project/development_project_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "core/dac/dm_fdac.h"
#include "core/testing/other_workplace.h"
#include "core/testing/scan_replaced.h"
#include "core/testing/write_lock.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/testing/layout_check.h"
#include "reports/development_project/dm_development_project.h"
#include "reports/development_project/tests/fixture.h"

namespace {

using poltest::openDialog;
using poltest::Project;

// Seed rows shared by most tests: one forestry F1, two quarter rows under it, one water row, two
// fire rows, one land category with its reforestation row, one average annual volumes row, one
// introduction paragraph and one partner. Later checks rely on these counts: section 2's grid
// shows two rows, the introduction query holds one record, and page 27's volumes table keeps
// exactly one row.
const char kRows[] = R"(
INSERT INTO d_Forestries (ID, Content, Subject_ID) VALUES ('F1', 'Лесничество Первое', '50');
INSERT INTO Pol_ListQuartersTaxationUnit (Forestry_ID, Quarter, TaxationUnit, Area) VALUES
  ('F1', '12', '3', 4.5), ('F1', '13', '1', 2);
INSERT INTO Pol_WaterCharacteristics (WaterObject, Area) VALUES ('Озеро', 1.5);
INSERT INTO Pol_FireCharacteristics (Forestry_ID, AreaFireClasses_1, AreaFireClasses_2,
  AreaFireClasses_3, AreaFireClasses_4, AreaFireClasses_5, MiddleClass) VALUES
  ('F1', 10, 20, 5, 0, 0, 2.1), ('F1', 5, 5, 5, 0, 0, 2);
INSERT INTO d_LandCategories (ID, Content) VALUES ('LC1', 'Вырубки');
INSERT INTO Pol_ForLandCategory (LandCategory_ID, Synthetic, Sowing, FNatural) VALUES ('LC1', 3, 1, 2);
INSERT INTO Pol_AverageAnnualVolumes (Synthetic, Sowing, Landing, Combined, FNatural) VALUES (1, 1, 0, 0, 1);
INSERT INTO Pol_Introduction (Content) VALUES ('Проект разработан.');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn) VALUES (1, 0, 'ООО Лес', '7701234567');
)";

// A new FakeServices per test: tests queue answers, lookup choices and save names before the
// action that asks for them, then read back the boxes the dialog showed through messages and
// texts().
class DevelopmentProjectDialog : public ::testing::Test {
  protected:
    ui::testing::FakeServices fake;
};

// A project with no header and no structure rows: the first opening makes both, and the tree and
// its pages come from the template whatever the project holds.
TEST_F(DevelopmentProjectDialog, OpeningAnEmptyProjectCreatesTheHeaderAndTheStructure) {
    Project project;
    openDialog(project, [&](TfmDevelopmentProject& form) {
        EXPECT_EQ(form.windowTitle(), "Проект освоения лесов");
        // ASSERT rather than EXPECT, so that the index-based checks below never run on a tree
        // shorter than 95 nodes.
        ASSERT_EQ(form.NodeCount(), 95);
        EXPECT_EQ(form.pc->count(), 95);
        EXPECT_EQ(form.Node(0)->text(0), "Основные сведения");
        EXPECT_TRUE(form.Node(5)->text(0).startsWith("5. Средние таксационные"));
        EXPECT_EQ(form.Node(92)->text(0), "Справочники проекта");
        EXPECT_EQ(form.Node(93)->text(0), "Лесопользователи");
        EXPECT_EQ(form.Node(94)->text(0), "Документы");
        // Node n sits at the place of section n: its parent is the heading of its row.
        EXPECT_EQ(form.Node(13)->parent(), form.Node(12));
        EXPECT_EQ(form.Node(34)->parent(), form.Node(33));
        // No section of an empty project has rows or texts, so all 95 markers must be zero,
        // headings included.
        for (int i = 0; i < 95; ++i) {
            EXPECT_EQ(form.NodeMarker(i), 0) << i;
        }
        EXPECT_EQ(form.pc->currentIndex(), 0);
        EXPECT_EQ(form.llHeader->text(), "Основные сведения");
        // Page 0 holds the header fields, so neither the row toolbar nor the text above a table is
        // shown there.
        EXPECT_FALSE(form.tbCmds->isVisible());
        EXPECT_FALSE(form.mmBefore->isVisible());
        poltest::screenshot(&form, "development_project_header");
    });
    // After the first close there is one header row and one structure row per template section, 91
    // in all; row 48 carries the table name that belongs to the hunting page, whose grid the page
    // table of the next test expects to be grHuntVol.
    EXPECT_EQ(project.count("ForestDevelopmentProject"), 1);
    EXPECT_EQ(project.count("Pol_DocumentStructure"), 91);
    EXPECT_EQ(project.scalar("Select ID_Table From Pol_DocumentStructure Where ID = 48").toString(),
              "huntinglocationObject");
    // A second opening with no checks must add neither a header nor structure rows: they are made
    // only when absent.
    openDialog(project, nullptr);
    EXPECT_EQ(project.count("ForestDevelopmentProject"), 1);
    EXPECT_EQ(project.count("Pol_DocumentStructure"), 91);
    // Both openings log their start and their close once each, so each line appears exactly twice.
    const QString log = project.log();
    EXPECT_EQ(log.count("Открытие окна проекта освоения лесов..."), 2);
    EXPECT_EQ(log.count("Окно проекта освоения лесов закрыто."), 2);
    // The whole text of every box is streamed on failure, so an unexpected message can be read
    // straight from the test output.
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

// Every structure row is made from the template up front, and section 7 gets one character of text
// before its table, so markers can be checked against rows, texts and neither.
TEST_F(DevelopmentProjectDialog, MarkersFollowRowsAndTextsAndHeadingsOnlyInASavingPass) {
    Project project(kRows);
    project.exec(
        "Insert Into Pol_DocumentStructure (ID, ID_Table) Select ID, (Id_Row || ID_Table) "
        "From d_DocumentStruct; Update Pol_DocumentStructure Set BeforeTable = 'x' Where "
        "ID = 7");
    openDialog(project, [&](TfmDevelopmentProject& form) {
        // Sections 2 and 17 hold kRows data and section 7 only its text; each of them reports its
        // own node index as marker, while section 8, with neither, reports zero.
        EXPECT_EQ(form.NodeMarker(2), 2);
        EXPECT_EQ(form.NodeMarker(17), 17);
        EXPECT_EQ(form.NodeMarker(7), 7);  // no rows, one character before the table
        EXPECT_EQ(form.NodeMarker(8), 0);
        EXPECT_EQ(form.NodeMarker(1), 0);  // headings wait for a saving pass
        // The marked section 7 is drawn in green and the unmarked section 8 is not.
        EXPECT_EQ(form.Node(7)->foreground(0).color(), QColor(0, 128, 0));
        EXPECT_NE(form.Node(8)->foreground(0).color(), QColor(0, 128, 0));
        // A pass over every page marks the headings whose sections have content (1 and 15) and
        // leaves heading 12, whose sections have none, at zero; headings 1 and 12 still share one
        // colour, so a heading's colour does not follow its marker.
        form.SetAllNodeStates(1);
        EXPECT_GT(form.NodeMarker(1), 0);
        EXPECT_GT(form.NodeMarker(15), 0);
        EXPECT_EQ(form.NodeMarker(12), 0);
        EXPECT_EQ(form.Node(1)->foreground(0).color(), form.Node(12)->foreground(0).color());

        // Emptying a section and leaving its page clears its marker at once.
        form.SelectNode(17);
        QApplication::processEvents();
        EXPECT_TRUE(form.tbCmds->isVisible());
        EXPECT_TRUE(form.mmBefore->isVisible());
        EXPECT_FALSE(form.aFromDictionary->isVisible());
        // The queued Yes answers the delete confirmation; without it the delete would be refused
        // and the water row would stay.
        fake.answers.push_back(ui::Answer::Yes);
        form.aDelRow->trigger();
        // Leaving the page is what recomputes its marker: section 17 drops to zero as soon as page
        // 18 is selected.
        form.SelectNode(18);
        QApplication::processEvents();
        EXPECT_EQ(form.NodeMarker(17), 0);
        EXPECT_GT(form.NodeMarker(15), 0);  // its heading keeps its marker until the next pass
        poltest::screenshot(&form, "development_project_section");
    });
    // Table numbers are written at close: section 7 is stored as table 1 and section 2 as table 2,
    // while section 8, with neither rows nor texts, keeps 0.
    EXPECT_EQ(project.scalar("Select Table_Number From Pol_DocumentStructure Where ID = 7").toInt(),
              1);
    EXPECT_EQ(project.scalar("Select Table_Number From Pol_DocumentStructure Where ID = 2").toInt(),
              2);
    EXPECT_EQ(project.scalar("Select Table_Number From Pol_DocumentStructure Where ID = 8").toInt(),
              0);
    // The deleted water row was stored as well, so the table is empty after the dialog closes.
    EXPECT_EQ(project.count("Pol_WaterCharacteristics"), 0);
}

// Each case names a page, whether the row toolbar shows, whether the dictionary commands show, and
// the object name of the grid GetActiveGrid returns for that page, or none.
TEST_F(DevelopmentProjectDialog, PagesShowTheirControlsAndTheToolbarWhereRowsAreEdited) {
    Project project(kRows);
    openDialog(project, [&](TfmDevelopmentProject& form) {
        struct Case {
            int page;
            bool toolbar;
            bool dictionaries;
            const char* grid;
        };
        // Pages 93 and 94 are the only cases with dictionary commands; they show a toolbar but no
        // text below, because the text below is expected only on pages up to 91.
        const Case cases[] = {
            {0, false, false, nullptr},       {1, false, false, nullptr},
            {2, true, false, "grListQTUnit"}, {3, false, false, nullptr},
            {27, true, false, "grLandCat"},   {38, false, false, nullptr},
            {44, false, false, nullptr},      {48, true, false, "grHuntVol"},
            {92, false, false, nullptr},      {93, true, true, "grPartners"},
            {94, true, true, "grDocs"},
        };
        for (const Case& c : cases) {
            form.SelectNode(c.page);
            QApplication::processEvents();
            EXPECT_EQ(form.pc->currentIndex(), c.page);
            EXPECT_EQ(form.tbCmds->isVisible(), c.toolbar) << c.page;
            EXPECT_EQ(form.mmAfter->isVisible(), c.toolbar && c.page <= 91) << c.page;
            EXPECT_EQ(form.aToDictionary->isVisible(), c.dictionaries) << c.page;
            ui::DataGrid* g = form.GetActiveGrid(c.page);
            EXPECT_EQ(g != nullptr ? g->objectName() : QString(), QString(c.grid ? c.grid : ""))
                << c.page;
            // The label above the pages always repeats the text of the selected node.
            EXPECT_EQ(form.llHeader->text(), form.Node(c.page)->text(0));
        }
        // Section 2 lists the two kRows quarters; its second column shows the forestry name looked
        // up from F1, and its first column is titled Nn.
        form.SelectNode(2);
        QApplication::processEvents();
        ui::DataGrid* g = form.GetActiveGrid(2);
        ASSERT_EQ(g->model()->rowCount(), 2);
        EXPECT_EQ(g->cellText(0, 1), "Лесничество Первое");
        EXPECT_EQ(g->columns().at(0).title, "Nn");
        poltest::screenshot(&form, "development_project_grid");
        // A wider window is shot on pages 16, 27 and 44 so that their layout can be looked at
        // after a resize.
        form.resize(1400, 800);
        for (int p : {16, 27, 44}) {
            form.SelectNode(p);
            QApplication::processEvents();
            poltest::screenshot(&form, QStringLiteral("development_project_page%1").arg(p));
        }
    });
}

// A section page tabs as it lies: the text above, the page's grid, the text below.
TEST_F(DevelopmentProjectDialog, ASectionPageTabsFromTheTextAboveThroughTheGridToTheTextBelow) {
    // Real key presses need the active window; without it Tab and Shift+Tab would not move the
    // focus at all.
    Project project(kRows);
    openDialog(project, [&](TfmDevelopmentProject& form) {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // Page 27 has two grids, land categories above and average volumes below, so Shift+Tab
        // from the text below only has to reach some grid of the current page, not necessarily the
        // active one.
        for (const int page : {2, 27}) {
            SCOPED_TRACE(page);
            form.SelectNode(page);
            QApplication::processEvents();
            const ui::DataGrid* grid = form.GetActiveGrid(page);
            ASSERT_NE(grid, nullptr);
            form.mmBefore->setFocus();
            QTest::keyClick(form.mmBefore, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), grid)
                << QApplication::focusWidget()->objectName().toStdString();
            // Back from the text below: the page's last grid.
            form.mmAfter->setFocus();
            QTest::keyClick(form.mmAfter, Qt::Key_Tab, Qt::ShiftModifier);
            QWidget* back = QApplication::focusWidget();
            EXPECT_TRUE(qobject_cast<ui::DataGrid*>(back) != nullptr &&
                        form.pc->currentWidget()->isAncestorOf(back))
                << back->objectName().toStdString();
        }
    });
}

// The two header blocks sit side by side only when the window's outer width is 1530 pixels or
// more.
TEST_F(DevelopmentProjectDialog, TheSecondHeaderBlockGoesBesideTheFirstFrom1530PixelsOn) {
    Project project;
    openDialog(project, [&](TfmDevelopmentProject& form) {
        // The rule reads the window's outer width, frame included.
        const int frame = form.frameGeometry().width() - form.width();
        // The client width is set to the outer width minus the frame: with a 16-pixel frame,
        // sizeTo(1530) resizes the client to 1514; FormResize is called directly so the layout
        // rule runs at once, and the ASSERT confirms that the outer width came out as asked.
        auto sizeTo = [&](int outer) {
            form.resize(outer - frame, 800);
            QApplication::processEvents();
            form.FormResize();
            ASSERT_EQ(form.frameGeometry().width(), outer);
        };
        sizeTo(1530);
        EXPECT_EQ(form.pnPage2->pos(), QPoint(580, 10));
        ui::testing::saveScreenshot(&form, "development_project_header_wide");
        // One pixel below the threshold, and well below it, the second block moves to the left
        // edge under the first one, at least 655 pixels down.
        for (int narrow : {1529, 1300}) {
            sizeTo(narrow);
            EXPECT_EQ(form.pnPage2->x(), 0) << narrow;
            EXPECT_GE(form.pnPage2->y(), 655) << narrow;
        }
    });
}

// Saved settings of 700 by 500 are smaller than the window allows, so it opens at 800 by 600
// instead.
TEST_F(DevelopmentProjectDialog, ASmallSavedWindowOpensAt800By600) {
    Project project;
    project.writeSettings(QStringLiteral("fmDevelopmentProject"), 700, 500);
    openDialog(project,
               [&](TfmDevelopmentProject& form) { EXPECT_EQ(form.size(), QSize(800, 600)); });
}

// The subject picker is answered with 50; the authority picker is then expected to offer only
// authorities filtered by that subject.
TEST_F(DevelopmentProjectDialog, HeaderPickersStoreTheChoiceAndTheAuthorityText) {
    Project project(
        "INSERT INTO d_ExAuthorities (ID, Content, Subject_ID) VALUES ('A1', 'Комитет', '50');");
    openDialog(project, [&](TfmDevelopmentProject& form) {
        fake.lookupAnswers.push_back(QVariant("50"));
        form.aDevPrjSubjectSelect->trigger();
        ASSERT_EQ(fake.lookups.size(), 1);
        EXPECT_EQ(fake.lookups[0].caption, "Субъект РФ");
        fake.lookupAnswers.push_back(QVariant("A1"));
        form.aDevPrjExAutoritySelect->trigger();
        ASSERT_EQ(fake.lookups.size(), 2);
        EXPECT_EQ(fake.lookups[1].baseFilterValues, QVariantList{"50"});
        // The subject's display text must be filled in once a subject id has been chosen.
        EXPECT_FALSE(form.dmPol->qDevPrj->fieldByName("Subject").asString().isEmpty());
        // Cancelled: nothing changes.
        form.aDevPrjSubjectSelect->trigger();
    });
    // The third trigger finds no queued answer and is taken as a cancel, so the stored row still
    // holds the subject 50, authority A1, and the authority's name copied from its dictionary row.
    EXPECT_EQ(project
                  .scalar("Select Subject_ID || '/' || ExAuthority_ID || '/' || "
                          "ExAuthority_Name From ForestDevelopmentProject")
                  .toString(),
              "50/A1/Комитет");
}

// The box is editable, and what is typed goes into ExAuthority_Name while ExAuthority_ID stays
// null.
TEST_F(DevelopmentProjectDialog, TheAuthorityTakesATypedNameWhenTheDictionaryHasNone) {
    // "Орган гос. власти" is a text beside its picker: a name typed by keys is stored (and
    // reaches the title page and the XML) though no authority was picked.
    Project project;
    openDialog(project, [&](TfmDevelopmentProject& form) {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ui::DbEllipsisEdit* box = form.edExAuthority;
        EXPECT_FALSE(box->isReadOnly());
        box->setFocus();
        // Each character is sent as a press and a release carrying only its text, with key code 0,
        // so that the characters arrive through text entry.
        for (const QChar c : QStringLiteral("Минприроды")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &release);
        }
        EXPECT_EQ(box->text(), "Минприроды");
        // Tab leaves the box, and the typed name is stored from there before the window closes.
        QTest::keyClick(box, Qt::Key_Tab);
    });
    EXPECT_EQ(project
                  .scalar("Select ifnull(ExAuthority_ID, 'null') || '/' || ExAuthority_Name From "
                          "ForestDevelopmentProject")
                  .toString(),
              "null/Минприроды");
}

// The header's three dates are stored in three different text forms, so that each button's own
// store of the row and each later date edit must read and write them without an error.
TEST_F(DevelopmentProjectDialog, AfterTheHeaderButtonsStoreTheRowItsDatesInOtherFormsStillChange) {
    // Dates as older projects and other programs store them.
    Project project(R"(
INSERT INTO Partners (ID, PartnerType_ID, Org_Name) VALUES (1, 0, 'ООО Лес'), (2, 0, 'ООО Проект');
INSERT INTO Documents (ID, Doc_Type, Doc_Name) VALUES (5, 1, 'Договор');
INSERT INTO ForestDevelopmentProject (Contract_RegDate, ValidityPeriod, Signer_Date)
  VALUES ('2024-01-05 00:00:00', '2030-12-31T00:00:00', '2024-01-05 10:30');
)");
    openDialog(project, [&](TfmDevelopmentProject& form) {
        // The partner and document editors are replaced by lambdas that pick partner 2 and
        // document 5 and report success, so no real editor window opens.
        form.PartnerEditor = [](QWidget*, TdmFDac&, QVariant& id) {
            id = 2;
            return true;
        };
        form.DocumentEditor = [](QWidget*, TdmFDac&, QVariant& id) {
            id = 5;
            return true;
        };
        db::Query* h = form.dmPol->qDevPrj;
        const QStringList dates = {"Contract_RegDate", "ValidityPeriod", "Signer_Date"};
        int day = 0;
        // After each button the query must be back in Browse with no message; one date field is
        // then edited and posted, each field getting a different day.
        for (QAction* button :
             {form.aDevPrjPartnerSelect, form.aDevPrjDeveloperSelect, form.aDevPrjContractSelect}) {
            SCOPED_TRACE(button->objectName().toStdString());
            button->trigger();
            EXPECT_TRUE(fake.messages.isEmpty());
            ASSERT_EQ(h->state(), db::State::Browse);
            h->edit();
            h->fieldByName(dates[day]).setValue(QDate(2025, 2, day + 1));
            ++day;
            EXPECT_NO_THROW(h->post());
        }
    });
    // Partner 2, developer 2 and contract 5 concatenate to 225, followed by the three dates as the
    // query stored them.
    EXPECT_EQ(project
                  .scalar("Select Partner_ID || Developer_ID || Contract_ID || ' ' || "
                          "Contract_RegDate || ' ' || ValidityPeriod || ' ' || Signer_Date From "
                          "ForestDevelopmentProject")
                  .toString(),
              "225 2025-02-01 2025-02-02 2025-02-03");
}

// The first click finds no save name queued and is treated as a cancelled folder choice: no box is
// shown and the page stays 17.
TEST_F(DevelopmentProjectDialog, TheXmlCommandWritesTheContentMeasuresFirstAndRunsTheWriter) {
    Project project(kRows);
    openDialog(project, [&](TfmDevelopmentProject& form) {
        form.SelectNode(17);
        QApplication::processEvents();
        form.mmBefore->setPlainText("абв");
        form.bbXml->click();  // the folder's choice cancelled: nothing is shown
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(form.pc->currentIndex(), 17);
        // With a target folder queued, the second click stores the page's text, numbers the tables
        // and writes the package, then reports it in an information box.
        fake.saveNames.push_back(project.dir.file("out"));
        form.bbXml->click();
        ASSERT_FALSE(fake.messages.isEmpty());
        EXPECT_EQ(fake.messages.last().caption, "Информация");
        EXPECT_TRUE(fake.messages.last().text.startsWith("Создание xml-файла"));
    });
    // Section 17 is stored as table 4 with the text typed before the click, and section 8, which
    // has neither rows nor texts, keeps 0.
    EXPECT_EQ(
        project.scalar("Select Table_Number From Pol_DocumentStructure Where ID = 17").toInt(), 4);
    EXPECT_EQ(
        project.scalar("Select BeforeTable From Pol_DocumentStructure Where ID = 17").toString(),
        "абв");
    EXPECT_EQ(project.scalar("Select Table_Number From Pol_DocumentStructure Where ID = 8").toInt(),
              0);
}

// The files of a package's "files" folder, by name.
QStringList filesOf(const QString& target) {
    // Hidden files are listed too, so that a stray signature file would show up; sorting keeps the
    // comparison independent of the folder's order.
    QStringList names = QDir(target + "/files").entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// The document editor of the documents page: a scan, its signature, then another scan in its
// place. The package files the second scan without the first one's signature.
TEST_F(DevelopmentProjectDialog, AScanReplacedInTheEditorIsFiledWithoutTheFirstScansSignature) {
    // The dictionary file is the project's own here, and the single save name queued serves the
    // one XML click.
    Project project(kRows);
    const QString in = project.path();
    const QString target = project.dir.file("out");
    fake.saveNames = {target};
    openDialog(project, [&](TfmDevelopmentProject& form) {
        form.SelectNode(94);
        QApplication::processEvents();
        // The helper prepares the next document editor to take a signed scan and then replace it
        // by another; adding a row on page 94 opens that editor.
        forestrytest::replaceTheScanInTheNextEditor(in, fake);
        form.aAddRow->trigger();
        form.bbXml->click();
    });
    // No document row keeps a signature, the files folder holds only the second scan, and the XML
    // lists one file and no signature element.
    EXPECT_EQ(project.scalar("Select Count(*) From Documents Where File_Sign Is Not Null").toInt(),
              0);
    EXPECT_EQ(filesOf(target), QStringList({"two.pdf"}));
    EXPECT_EQ(testsupport::readAll(target + "/files/two.pdf"), "%PDF two");
    const QByteArray doc = testsupport::readAll(target + "/forestDevelopmentProject.xml");
    EXPECT_EQ(doc.count("<file>"), 1);
    EXPECT_FALSE(doc.contains("signature>"));
}

// A document the dictionary exchange brought into the project twice is one document of the
// package: one entry, one file, one signature. A document that only shares its file name is
// another one, under a name of its own.
TEST_F(DevelopmentProjectDialog, ADocumentBroughtInTwiceFromTheDictionaryIsFiledOnce) {
    // Dictionary document 40 has a file and a signature; document 41 has the same file name, other
    // file bytes and no signature.
    Project project(kRows);
    project.exec(
        "Insert Into Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
        "File_Sign) Values (40, 3, 'Схема', 'plan.pdf', 'pdf', X'25504446', X'5349'), (41, 3, "
        "'Другая схема', 'plan.pdf', 'pdf', X'414243', NULL)",
        project.dictionaryFile());
    const QString target = project.dir.file("out");
    fake.saveNames = {target};
    openDialog(project, [&](TfmDevelopmentProject& form) {
        form.SelectNode(94);
        QApplication::processEvents();
        // Each queued lookup answer takes one dictionary document into the project, so 40 is
        // brought in twice and 41 once, giving three rows named plan.pdf.
        for (int dictionaryId : {40, 40, 41}) {
            fake.lookupAnswers = {QVariant(dictionaryId)};
            form.aFromDictionary->trigger();
        }
        form.bbXml->click();
    });
    ASSERT_EQ(project.scalar("Select Count(*) From Documents Where File_Name = 'plan.pdf'").toInt(),
              3);
    // Document 40 is filed once with its signature beside it, and document 41 gets a name of its
    // own; the sort puts "plan (2).pdf" first because a space sorts before a dot.
    EXPECT_EQ(filesOf(target), QStringList({"plan (2).pdf", "plan.pdf", "plan.pdf.sig"}));
    // Each file holds the bytes of its own dictionary document, so the two documents that share a
    // name are not mixed up.
    EXPECT_EQ(testsupport::readAll(target + "/files/plan.pdf"), "%PDF");
    EXPECT_EQ(testsupport::readAll(target + "/files/plan.pdf.sig"), "SI");
    EXPECT_EQ(testsupport::readAll(target + "/files/plan (2).pdf"), "ABC");
    const QByteArray doc = testsupport::readAll(target + "/forestDevelopmentProject.xml");
    EXPECT_EQ(doc.count("<file>"), 2);
    EXPECT_EQ(doc.count("<ct:signature>"), 1);
}

// A project made before its template had sections 20 and 50: it has every other row, with
// texts on the sections around the missing ones.
const char kOlderStructure[] = R"(
INSERT INTO Pol_DocumentStructure (ID, ID_Table, BeforeTable, AfterTable)
  SELECT ID, (Id_Row || ID_Table), 'до ' || ID, 'после ' || ID FROM d_DocumentStruct
  WHERE ID NOT IN (20, 50);
)";

// The project lacks structure rows 20 and 50; opening adds them without a message, so the table
// ends with 91 rows.
TEST_F(DevelopmentProjectDialog, MissingSectionRowsAreAddedAndEachPageEditsOnlyItsOwn) {
    Project project(kOlderStructure);
    openDialog(project, [&](TfmDevelopmentProject& form) {
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        // The added row for section 20 starts with empty texts rather than a neighbour's, and what
        // is typed there must stay on row 20: page 21 still shows its own text.
        form.SelectNode(20);
        QApplication::processEvents();
        ASSERT_TRUE(form.mmBefore->isVisible());
        EXPECT_EQ(form.mmBefore->toPlainText(), "");
        EXPECT_EQ(form.mmAfter->toPlainText(), "");
        form.mmBefore->setFocus();
        QTest::keyClicks(form.mmBefore, "own text");
        form.SelectNode(21);
        QApplication::processEvents();
        EXPECT_EQ(form.mmBefore->toPlainText(), "до 21");
    });
    EXPECT_EQ(project.count("Pol_DocumentStructure"), 91);
    // The added row 50 gets the same table name the template gives it, built as Id_Row followed by
    // ID_Table.
    EXPECT_EQ(
        project.scalar("Select ID_Table From Pol_DocumentStructure Where ID = 50").toString(),
        project.scalar("Select Id_Row || ID_Table From d_DocumentStruct Where ID = 50").toString());
    EXPECT_EQ(
        project.scalar("Select BeforeTable From Pol_DocumentStructure Where ID = 20").toString(),
        "own text");
    // The rows the project had keep their texts.
    for (int id : {19, 21, 49, 51}) {
        EXPECT_EQ(project
                      .scalar(QStringLiteral("Select BeforeTable || '|' || AfterTable From "
                                             "Pol_DocumentStructure Where ID = %1")
                                  .arg(id))
                      .toString(),
                  QStringLiteral("до %1|после %1").arg(id));
    }
}

// A trigger refuses every insert into the structure, so rows 20 and 50 cannot be added while the
// other rows are there.
TEST_F(DevelopmentProjectDialog, ASectionWhoseRowCannotBeAddedShowsNoTextsOfAnother) {
    Project project(kOlderStructure);
    project.exec(
        "CREATE TRIGGER no_rows BEFORE INSERT ON Pol_DocumentStructure BEGIN SELECT "
        "RAISE(ABORT, 'файл только для чтения'); END;");
    openDialog(project, [&](TfmDevelopmentProject& form) {
        // The refusal is shown once with the database's own text, and loading goes on past it.
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_TRUE(fake.messages[0].text.contains("файл только для чтения"));
        // The load went on: the section queries are open.
        EXPECT_TRUE(form.dmPol->qWaterChar->isOpen());
        form.SelectNode(19);
        QApplication::processEvents();
        EXPECT_TRUE(form.mmBefore->isVisible());
        EXPECT_EQ(form.mmBefore->toPlainText(), "до 19");
        // Section 20 has no row of its own: its toolbar shows, but both text boxes are hidden so
        // that no other section's texts appear there.
        form.SelectNode(20);
        QApplication::processEvents();
        EXPECT_TRUE(form.tbCmds->isVisible());
        EXPECT_FALSE(form.mmBefore->isVisible());
        EXPECT_FALSE(form.mmAfter->isVisible());
        // A pass over every page leaves the structure on another row: still no texts here.
        form.SetAllNodeStates(1);
        QApplication::processEvents();
        EXPECT_FALSE(form.mmBefore->isVisible());
        form.SelectNode(21);
        QApplication::processEvents();
        EXPECT_TRUE(form.mmBefore->isVisible());
    });
    // Row 19's text is stored unchanged at close; the hidden boxes on page 20 wrote nothing onto
    // it.
    EXPECT_EQ(
        project.scalar("Select BeforeTable From Pol_DocumentStructure Where ID = 19").toString(),
        "до 19");
}

// Each round types into the signer box on page 0, lets another connection change or delete the
// header, and expects the next post to be refused as a changed record; F5 in the box then reads
// the header again and leaves the query in Browse.
TEST_F(DevelopmentProjectDialog,
       F5OnTheHeaderPageLeavesAHeaderConflictAndMakesADeletedHeaderAgain) {
    Project project(kRows);
    // Types into the header; another program does its work; the XML's store is refused; F5 in
    // the box reads the header again.
    const auto refusedThenF5 = [&](TfmDevelopmentProject& form, const char* theirs) {
        form.SelectNode(0);
        QApplication::processEvents();
        auto* org = form.findChild<QLineEdit*>("edSignerOrg");
        org->setFocus();
        org->selectAll();
        QTest::keyClicks(org, "AAA");
        project.exec(theirs);
        try {
            form.dmPol->qDevPrj->post();
            ADD_FAILURE() << "a stale header was stored";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(db::kRecordChanged));
        }
        org->setFocus();
        QTest::keyClick(org, Qt::Key_F5);
        EXPECT_EQ(form.dmPol->qDevPrj->state(), db::State::Browse);
        return org;
    };
    // After another program's update, F5 shows their value BBB; what is typed then is stored at
    // close with no box.
    openDialog(project, [&](TfmDevelopmentProject& form) {
        QLineEdit* org =
            refusedThenF5(form, "Update ForestDevelopmentProject Set Signer_Org = 'BBB'");
        EXPECT_EQ(org->text(), "BBB");
        org->selectAll();
        QTest::keyClicks(org, "CCC");
    });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(project.scalar("Select Signer_Org From ForestDevelopmentProject").toString(), "CCC");
    // After another program's delete, F5 leaves one header row with an empty signer, and the 77
    // typed then is the only header row stored.
    openDialog(project, [&](TfmDevelopmentProject& form) {
        QLineEdit* org = refusedThenF5(form, "Delete From ForestDevelopmentProject");
        EXPECT_EQ(form.dmPol->qDevPrj->recordCount(), 1);
        EXPECT_EQ(org->text(), "");
        QTest::keyClicks(org, "77");
    });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(project
                  .scalar("Select Count(*) || ':' || Group_Concat(Signer_Org) From "
                          "ForestDevelopmentProject")
                  .toString(),
              "1:77");
}

// A new project opened while another program holds it for longer than the dialog waits: the
// header row cannot be made. The person is told so, the header takes no typing that would go
// nowhere, and once the project is free the row is made and what is typed then is stored.
TEST_F(DevelopmentProjectDialog, TypingAfterABusyOpeningIsRefusedThenStoredOnceTheProjectIsFree) {
    // The form holds the project when it opens, so neither the header row nor the structure rows
    // can be made at first.
    Project project;
    using Form = forestrytest::TheProjectIsHeldAtOpening<TfmDevelopmentProject>;
    forestrytest::TypingAfterABusyOpening seen;
    RunReportFrame(
        0, project.path(), project.path(), QStringLiteral("DevelopmentProjectDialog"),
        [] { return std::make_unique<Form>(); },
        [&](TReportForm* f) {
            auto& form = static_cast<Form&>(*f);
            form.show();
            // Events are processed in 10 ms steps for up to 15 seconds, until the form's timer has
            // stopped and the tree has nodes.
            QDeadlineTimer deadline(15000);
            while (!deadline.hasExpired() && (form.tmr->isActive() || form.NodeCount() == 0)) {
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            form.SelectNode(0);
            QApplication::processEvents();
            // The helper types into the signer box and records what each key did; faultsOf is
            // expected to find nothing wrong in what it saw against the first message.
            seen = forestrytest::typeAfterABusyOpening(form,
                                                       form.findChild<QLineEdit*>("edSignerOrg"));
            form.done(QDialog::Rejected);
        });
    // The first box says the header is not open for input because its row could not be made; the
    // second says the database is busy for the structure rows.
    ASSERT_GE(fake.messages.size(), 1);
    EXPECT_TRUE(fake.texts()[0].startsWith(
        "Общие сведения документа недоступны для ввода: их запись не создана. База данных занята"))
        << fake.texts().join("\n").toStdString();
    EXPECT_EQ(forestrytest::faultsOf(seen, fake.texts()[0]), QStringList());
    // The sections' structure rows a new project gets at its first opening could not be made
    // either: told in a box of their own (their texts take no typing in this opening).
    ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
    EXPECT_TRUE(fake.texts()[1].startsWith("База данных занята")) << fake.texts()[1].toStdString();
    // Once the project was free, the row was made, and the text the helper typed is stored in the
    // one header row.
    EXPECT_EQ(project
                  .scalar("Select Count(*) || ':' || Group_Concat(Signer_Org) From "
                          "ForestDevelopmentProject")
                  .toString(),
              "1:N-77");
}

// Two workplaces open a new project at about the same time: the other one makes the header, and
// stores its signer, just after this dialog read the header table empty. This dialog takes that
// row, and what is typed here goes into it.
TEST_F(DevelopmentProjectDialog, AHeaderTheOtherWorkplaceMadeMeanwhileIsTakenAndTheEditGoesIntoIt) {
    // The other workplace inserts a header with signer 12 just after this dialog read the header
    // table empty.
    Project project;
    ASSERT_EQ(project.count("ForestDevelopmentProject"), 0);
    RunReportFrame(
        0, project.path(), project.path(), QStringLiteral("DevelopmentProjectDialog"),
        [] {
            return std::make_unique<
                forestrytest::TheOtherMakesTheHeaderFirst<TfmDevelopmentProject>>(
                QStringLiteral("Insert Into ForestDevelopmentProject (Signer_Org) Values ('12')"));
        },
        [&](TReportForm* f) {
            auto& form = static_cast<TfmDevelopmentProject&>(*f);
            form.show();
            // Events are processed until the form's timer stops and the tree is filled, or five
            // seconds pass.
            QDeadlineTimer deadline(5000);
            while (!deadline.hasExpired() && (form.tmr->isActive() || form.NodeCount() == 0)) {
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            // The dialog must take the other workplace's row rather than make a second one, so the
            // box shows 12 and the 34 typed over it goes into that row.
            EXPECT_EQ(project.count("ForestDevelopmentProject"), 1);
            form.SelectNode(0);
            QApplication::processEvents();
            auto* org = form.findChild<QLineEdit*>("edSignerOrg");
            EXPECT_EQ(org->text(), "12");
            org->setFocus();
            org->selectAll();
            QTest::keyClicks(org, "34");
            form.done(QDialog::Rejected);
        });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(project
                  .scalar("Select Count(*) || ':' || Group_Concat(Signer_Org) From "
                          "ForestDevelopmentProject")
                  .toString(),
              "1:34");
}

// A trigger refuses only updates that set a water row's area to 99, so one of the six pending
// edits below cannot be stored.
TEST_F(DevelopmentProjectDialog, ClosingStoresEveryQueryOnItsOwnAndAsksAboutTheRest) {
    Project project(kRows);
    project.exec(
        "CREATE TRIGGER no_water BEFORE UPDATE ON Pol_WaterCharacteristics WHEN NEW.Area = 99 "
        "BEGIN SELECT RAISE(ABORT, 'площадь отклонена'); END;");
    openDialog(project, [&](TfmDevelopmentProject& form) {
        TdmDevelopmentProject& m = *form.dmPol;
        m.qWaterChar->edit();
        m.qWaterChar->fieldByName("Area").setValue(99);
        m.qListQTUnit->edit();
        m.qListQTUnit->fieldByName("Area").setValue(7);
        ASSERT_TRUE(m.qStruct->locate("ID", 17));
        m.qStruct->edit();
        m.qStruct->fieldByName("BeforeTable").setValue("о воде");
        m.qIntro->edit();
        m.qIntro->fieldByName("Content").setValue("Введение исправлено.");
        m.qComm->append();
        m.qComm->fieldByName("Content").setValue("Комментарий.");
        m.qDevPrj->edit();
        m.qDevPrj->fieldByName("Grounds").setValue("Аренда");

        // The first close is answered No: the refusal is shown, then the question, and the window
        // stays.
        fake.answers = {ui::Answer::No};
        form.done(QDialog::Rejected);
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(fake.messages[0].caption, "Ошибка");
        EXPECT_TRUE(fake.messages[0].text.contains("площадь отклонена"));
        EXPECT_EQ(fake.messages[1].text, "Закрыть окно без сохранения этих изменений?");
        // Every other edit went in; the one that cannot stays as typed.
        EXPECT_EQ(
            project.scalar("Select Area From Pol_ListQuartersTaxationUnit Order By ID").toDouble(),
            7);
        EXPECT_EQ(project.scalar("Select BeforeTable From Pol_DocumentStructure Where ID = 17")
                      .toString(),
                  "о воде");
        EXPECT_EQ(project.count("Pol_Introduction Where Content = 'Введение исправлено.'"), 1);
        EXPECT_EQ(project.count("Pol_Comments Where Content = 'Комментарий.'"), 1);
        EXPECT_EQ(project.scalar("Select Grounds From ForestDevelopmentProject").toString(),
                  "Аренда");
        // The refused water edit stays pending with its 99, so the person can still correct it.
        EXPECT_TRUE(m.qWaterChar->isEditing());
        EXPECT_EQ(m.qWaterChar->fieldByName("Area").asFloat(), 99);

        fake.messages.clear();
        // Answering Yes closes without the water edit, so the stored area stays at the seeded 1.5
        // and only one close is logged.
        fake.answers = {ui::Answer::Yes};
        form.done(QDialog::Rejected);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(project.scalar("Select Area From Pol_WaterCharacteristics").toDouble(), 1.5);
    EXPECT_EQ(project.log().count("Окно проекта освоения лесов закрыто."), 1);
}

// Each case types a number the field cannot take, closes from the box, and expects the exact
// refusal text while the stored value stays untouched.
TEST_F(DevelopmentProjectDialog, ANumberRefusedWhenTheWindowClosesFromItsBoxKeepsTheStoredValue) {
    struct Case {
        const char* box;
        const char* field;
        const char* typed;
        const char* refusal;
        const char* stored;
    };
    const Case cases[] = {
        {"edTotalArea", "TotalArea", "1.234,5", "'1.234,5' не является числом", "12.5"},
        {"edUsePeriodYears", "UsePeriodYears", "4,5", "'4,5' не является целым числом", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // A fresh project per case with both numbers stored, so each case starts from 12.5 and 10.
        Project project(kRows);
        project.exec(
            "Insert Into ForestDevelopmentProject (TotalArea, UsePeriodYears) Values "
            "(12.5, 10)");
        openDialog(project, [&](TfmDevelopmentProject& form) {
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            auto* box = form.findChild<ui::DbLineEdit*>(QLatin1String(c.box));
            ASSERT_NE(box, nullptr);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(c.typed));
            // Nothing of the entry is stored while it is typed.
            EXPECT_EQ(project
                          .scalar(QStringLiteral("Select %1 From ForestDevelopmentProject")
                                      .arg(QLatin1String(c.field)))
                          .toString(),
                      QLatin1String(c.stored));
            // The window closes even though the entry was refused; the refusal is the first
            // message.
            form.done(QDialog::Rejected);
            EXPECT_FALSE(form.isVisible());
            ASSERT_FALSE(fake.messages.isEmpty());
            EXPECT_EQ(fake.messages[0].caption, "Ошибка");
            EXPECT_EQ(fake.messages[0].text, QString::fromUtf8(c.refusal));
        });
        EXPECT_EQ(project
                      .scalar(QStringLiteral("Select %1 From ForestDevelopmentProject")
                                  .arg(QLatin1String(c.field)))
                      .toString(),
                  QLatin1String(c.stored));
        // Cleared so the next case checks only its own boxes.
        fake.messages.clear();
    }
}

// While another connection holds a write lock on the file, the pending header edit cannot be
// stored at close.
TEST_F(DevelopmentProjectDialog, ALockedProjectLetsThePersonCloseWithoutTheEditsOrStay) {
    Project project(kRows);
    openDialog(project, [&](TfmDevelopmentProject& form) {
        // Called on the dialog's connection before the lock is taken, so that the failed store
        // happens inside this test.
        forestrytest::WriteLock::dontWait(*form.dm()->con);
        form.dmPol->qDevPrj->edit();
        form.dmPol->qDevPrj->fieldByName("Grounds").setValue("Не сохранится");
        forestrytest::WriteLock lock(project.dbFile());
        fake.answers = {ui::Answer::No};
        // Answered No, the window stays open after the failure box and the question, and the typed
        // value is still in the field.
        form.close();
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
        EXPECT_TRUE(fake.messages[0].text.startsWith("Не удалось сохранить изменения:"));
        EXPECT_EQ(form.dmPol->qDevPrj->fieldByName("Grounds").asString(), "Не сохранится");
        // Escape answered Yes closes without storing: Grounds stays null, and the other tables
        // keep their row counts.
        fake.answers = {ui::Answer::Yes};
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(project.scalar("Select Grounds From ForestDevelopmentProject").isNull());
    EXPECT_EQ(project.count("Pol_AverageAnnualVolumes"), 1);
    EXPECT_EQ(project.count("Pol_DocumentStructure"), 91);
}

// Every way is tried on a fresh project whose volumes table has been emptied, so the lower grid of
// page 27 starts with no rows.
TEST_F(DevelopmentProjectDialog, TheAverageAnnualVolumesRowIsBegunInItsOwnGrid) {
    // Ins, typing, Down and a double click in the empty lower grid of page 27 each begin its
    // one row there; a second row is refused silently.
    enum class Way { Insert, Typing, Down, DoubleClick };
    for (Way way : {Way::Insert, Way::Typing, Way::Down, Way::DoubleClick}) {
        SCOPED_TRACE(static_cast<int>(way));
        Project project(kRows);
        project.exec("Delete From Pol_AverageAnnualVolumes");
        fake.messages.clear();
        openDialog(project, [&](TfmDevelopmentProject& form) {
            form.activateWindow();
            (void)QTest::qWaitForWindowActive(&form);
            form.SelectNode(27);
            QApplication::processEvents();
            auto* grid = form.findChild<ui::DataGrid*>("grAvAnVol");
            ASSERT_NE(grid, nullptr);
            db::Query* volumes = form.dmPol->qAvAnVol;
            db::Query* categories = form.dmPol->qLandCat;
            ASSERT_TRUE(volumes->isEmpty());
            grid->setFocus();
            ASSERT_TRUE(grid->hasFocus());
            switch (way) {
                case Way::Insert:
                    QTest::keyClick(grid, Qt::Key_Insert);
                    break;
                case Way::Typing:
                    QTest::keyClicks(grid, "4");
                    break;
                case Way::Down:
                    QTest::keyClick(grid, Qt::Key_Down);
                    break;
                case Way::DoubleClick:
                    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
                    break;
            }
            // Starting the volumes row must not touch the land categories above it: they stay in
            // Browse with their one row.
            EXPECT_EQ(volumes->state(), db::State::Insert);
            EXPECT_EQ(categories->state(), db::State::Browse);
            EXPECT_EQ(categories->recordCount(), 1);
            // Typing already put its 4 into a cell editor; every other way may need the Synthetic
            // cell of row 0 opened by hand before 4 is typed.
            if (way != Way::Typing) {
                if (grid->cellEditor() == nullptr) {
                    grid->setCurrentIndex(
                        grid->model()->index(0, grid->columnOf(QStringLiteral("Synthetic"))));
                    ASSERT_TRUE(grid->startEditing());
                }
                QTest::keyClicks(grid->cellEditor(), "4");
            }
            // F2 goes to the open cell editor when there is one, otherwise to the grid, and must
            // store the row with Synthetic 4.
            QTest::keyClick(grid->cellEditor() != nullptr ? grid->cellEditor() : grid, Qt::Key_F2);
            EXPECT_EQ(volumes->state(), db::State::Browse);
            EXPECT_EQ(project.count("Pol_AverageAnnualVolumes"), 1);
            EXPECT_EQ(project.scalar("Select Synthetic From Pol_AverageAnnualVolumes").toDouble(),
                      4);
            // The second row: nothing happens and nothing is said.
            grid->setFocus();
            // The table keeps one row: a second Insert leaves the query in Browse with one record
            // and shows no box.
            QTest::keyClick(grid, Qt::Key_Insert);
            EXPECT_EQ(volumes->state(), db::State::Browse);
            EXPECT_EQ(volumes->recordCount(), 1);
            EXPECT_EQ(categories->state(), db::State::Browse);
            EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        });
        EXPECT_EQ(project.count("Pol_AverageAnnualVolumes"), 1);
        EXPECT_EQ(project.count("Pol_ForLandCategory"), 1);
    }
}

// Types into whatever has the focus, one key at a time: the first key opens a cell's editor,
// which takes the rest.
void typeHere(const char* text) {
    // Each character is sent to whatever has the focus at that moment, so once the first key has
    // opened a cell editor the following keys reach that editor.
    for (const char* c = text; *c != '\0'; ++c) {
        QTest::keyClick(QApplication::focusWidget(), *c);
    }
}

// A new project's introduction and comments on the first page are written from the keyboard and
// the mouse: typing into the empty grid, Down on its last row, Ins and a double click each begin
// a paragraph, and every paragraph typed is stored; a paragraph begun and left untouched is not.
TEST_F(DevelopmentProjectDialog, ANewProjectsIntroductionAndCommentsAreTypedIn) {
    // A project with no introduction and no comments, so both grids on page 0 start empty.
    Project project;
    openDialog(project, [&](TfmDevelopmentProject& form) {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.SelectNode(0);
        QApplication::processEvents();
        auto* intro = form.findChild<ui::DataGrid*>("grIntro");
        auto* comments = form.findChild<ui::DataGrid*>("grComments");
        ASSERT_NE(intro, nullptr);
        ASSERT_NE(comments, nullptr);
        form.sbBasics->ensureWidgetVisible(intro);
        // A click into the empty introduction grid gives it the focus; the first typed key opens a
        // cell editor.
        QTest::mouseClick(intro->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
        ASSERT_TRUE(intro->hasFocus());
        typeHere("First paragraph.");
        ASSERT_NE(intro->cellEditor(), nullptr);
        // Down on the last row stores the one-line paragraph and begins another one: one row in
        // the table, query in Insert.
        QTest::keyClick(intro->cellEditor(), Qt::Key_Down);  // the paragraph has one line
        EXPECT_EQ(project.count("Pol_Introduction"), 1);
        EXPECT_EQ(form.dmPol->qIntro->state(), db::State::Insert);
        typeHere("Second.");
        // Insert stores the second paragraph and begins a third, so two rows are stored, the
        // dataset has three and the current row is the third, index 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        EXPECT_EQ(project.count("Pol_Introduction"), 2);
        EXPECT_EQ(form.dmPol->qIntro->rowCount(), 3);
        EXPECT_EQ(intro->currentRowIndex(), 2);

        form.sbBasics->ensureWidgetVisible(comments);
        // A double click in the comments grid opens its editor and moves the focus out of the
        // introduction grid.
        QTest::mouseDClick(comments->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
        ASSERT_NE(comments->cellEditor(), nullptr);
        typeHere("A comment.");
        // The untouched third paragraph goes as the focus leaves its grid.
        EXPECT_EQ(form.dmPol->qIntro->rowCount(), 2);
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    });
    // Paragraphs are read in ID order and the comment on its own, after the dialog has closed.
    EXPECT_EQ(project
                  .scalar("Select Group_Concat(Content, '|') From (Select Content From "
                          "Pol_Introduction Order By ID)")
                  .toString(),
              "First paragraph.|Second.");
    EXPECT_EQ(project.scalar("Select Group_Concat(Content, '|') From Pol_Comments").toString(),
              "A comment.");
}

// The row number "Nn" of a section grid is the row's key in the project: it takes no typing,
// and a row begun with Ins stands in the first column the person fills, where the first keys
// go.
TEST_F(DevelopmentProjectDialog, TheRowNumberTakesNoTypingAndANewRowStartsPastIt) {
    // One resin row with only Useful set; its ID is read from the database so that it can be
    // compared after the attempted typing.
    Project project("INSERT INTO Pol_ResinVolume (Useful) VALUES (5);");
    openDialog(project, [&](TfmDevelopmentProject& form) {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.SelectNode(39);
        QApplication::processEvents();
        ui::DataGrid* g = form.SectionGrid("ResinVol");
        db::Query* q = form.dmPol->qResinVol;
        ASSERT_NE(g, nullptr);
        const qint64 id = project.scalar("Select ID From Pol_ResinVolume").toLongLong();
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, 1));
        // Home moves to the first column, which is the row's ID.
        QTest::keyClick(g, Qt::Key_Home);
        EXPECT_EQ(g->selectedField(), "ID");
        // Typing on the ID column opens no editor, and F2 leaves the row's ID as it was.
        typeHere("777");
        EXPECT_EQ(g->cellEditor(), nullptr);
        QTest::keyClick(g, Qt::Key_F2);
        EXPECT_EQ(q->state(), db::State::Browse);
        EXPECT_EQ(project.scalar("Select ID From Pol_ResinVolume").toLongLong(), id);

        // The row is deleted from another connection and F5 reads the empty table again, so Insert
        // begins the grid's first row.
        project.exec("Delete From Pol_ResinVolume");
        QTest::keyClick(g, Qt::Key_F5);
        ASSERT_TRUE(q->isEmpty());
        // The new row starts on Useful, the first column the person fills, and the 12 typed there
        // is stored by F2.
        QTest::keyClick(g, Qt::Key_Insert);
        EXPECT_EQ(q->state(), db::State::Insert);
        EXPECT_EQ(g->selectedField(), "Useful");
        typeHere("12");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        EXPECT_EQ(q->state(), db::State::Browse);
        EXPECT_EQ(project.scalar("Select Useful From Pol_ResinVolume").toDouble(), 12);
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    });
}

// The hunting measures' grid shows a year its table does not keep, in the current template
// either: the column takes no typing, and a project made from that template is not told to
// update.
TEST_F(DevelopmentProjectDialog, AGridColumnNoTableKeepsIsReadOnlyWithoutAWarning) {
    // One hunting measure row, so that the grid has a row to try to edit.
    Project project(kRows);
    project.exec("Insert Into Pol_HuntMeasure (Area) Values (3)");
    openDialog(project, [&](TfmDevelopmentProject& form) {
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.SelectNode(49);
        QApplication::processEvents();
        ui::DataGrid* g = form.SectionGrid("HuntMes");
        // Year must be found past the first column; it is read-only while Volume is not.
        const int year = g->columnOf("Year");
        ASSERT_GT(year, 0);
        EXPECT_TRUE(g->columns().at(year).readOnly);
        EXPECT_FALSE(g->columns().at(g->columnOf("Volume")).readOnly);
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, year));
        // Neither startEditing nor typed digits open an editor on Year, and the query stays in
        // Browse.
        EXPECT_FALSE(g->startEditing());
        QTest::keyClicks(g, "2025");
        EXPECT_EQ(g->cellEditor(), nullptr);
        EXPECT_EQ(form.dmPol->qHuntMes->state(), db::State::Browse);
        // Any other page of the window and a second look say nothing either.
        form.SelectNode(27);
        QApplication::processEvents();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    });
}

TEST_F(DevelopmentProjectDialog,
       ASurveyFlagAnotherProgramStoredAsTextIsUncheckedAndTheLoadCompletes) {
    // Each case stores SurveyWorkBool as a SQL literal, with the checkbox state expected on
    // opening and the text expected after closing.
    struct Case {
        const char* stored;  // SQL literal
        bool checked;
        const char* afterClose;
    };
    // Text that is not a number, empty or a word, leaves the box unchecked and is kept as it was;
    // 1 and 2 check it, 0 does not, and 2 is stored back as 1.
    const Case cases[] = {
        {"''", false, ""}, {"'да'", false, "да"}, {"'1'", true, "1"},
        {"2", true, "1"},  {"0", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Project project(kRows);
        project.exec("Insert Into ForestDevelopmentProject (SurveyWorkBool) Values (" +
                     QLatin1String(c.stored) + ")");
        fake.messages.clear();
        openDialog(project, [&](TfmDevelopmentProject& form) {
            EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
            EXPECT_EQ(form.cbSurveyWorkBool->isChecked(), c.checked);
            // The rest of the load must finish after the flag: 95 nodes, both quarter rows and the
            // one introduction paragraph.
            EXPECT_EQ(form.NodeCount(), 95);
            EXPECT_EQ(form.SectionGrid("ListQTUnit")->model()->rowCount(), 2);
            EXPECT_EQ(form.dmPol->qIntro->recordCount(), 1);
        });
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(project.scalar("Select SurveyWorkBool From ForestDevelopmentProject").toString(),
                  QLatin1String(c.afterClose));
    }
}

// The database file is removed before opening, so by the time the callback runs the dialog has
// already closed.
TEST_F(DevelopmentProjectDialog, AMissingDatabaseClosesTheDialogAfterItsMessage) {
    Project project;
    QFile::remove(project.dbFile());
    openDialog(project, [&](TfmDevelopmentProject& form) { EXPECT_FALSE(form.isVisible()); });
    // Exactly one box is shown, and it starts with the words about the database file.
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].text.startsWith("Файл базы данных"));
}

// An older project without the development project's tables: every page fails alike, yet each
// command says so once, naming the project file and what it lacks in the user's words (never
// the program's own table names), and stops there.
TEST_F(DevelopmentProjectDialog, AProjectWithoutItsTablesGivesOneMessagePerCommand) {
    // Every table whose name starts with Pol_, plus the header table, is dropped; the '!' escape
    // makes the underscore in the LIKE pattern literal.
    Project project;
    const QStringList tables =
        project
            .scalar(
                "Select group_concat(name, ' ') From sqlite_master Where type = 'table' and "
                "(name like 'Pol!_%' escape '!' or name = 'ForestDevelopmentProject')")
            .toString()
            .split(' ');
    // More than 70 tables must have been found, or the drop below would not strip the project as
    // intended.
    ASSERT_GT(tables.size(), 70);
    for (const QString& t : tables) {
        project.exec("Drop Table " + t);
    }
    openDialog(project, [&](TfmDevelopmentProject& form) {
        // Each message must name the project file in quotes, say that a needed table is missing,
        // and mention none of the dropped table names.
        const auto toldInTheUsersWords = [&](const QString& text) {
            EXPECT_TRUE(text.contains("\"" + project.dbFile() + "\"")) << text.toStdString();
            EXPECT_TRUE(text.contains("нет нужной таблицы")) << text.toStdString();
            EXPECT_FALSE(text.contains("ForestDevelopmentProject") || text.contains("Pol_"))
                << text.toStdString();
        };
        // Opening itself gives exactly one message.
        ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
        toldInTheUsersWords(fake.messages[0].text);
        // A command that went on would ask for the sections to print: that question is
        // turned down, so that the test ends either way.
        QTimer refuse;
        QObject::connect(&refuse, &QTimer::timeout, [&form] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                d != nullptr && d != &form) {
                d->reject();
            }
        });
        refuse.start(50);
        // Each command, report then XML, must give exactly one error box and nothing more.
        for (QPushButton* command : {form.bbReport, form.bbXml}) {
            SCOPED_TRACE(command->objectName().toStdString());
            fake.messages.clear();
            command->click();
            ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
            EXPECT_EQ(fake.messages[0].caption, "Ошибка");
            toldInTheUsersWords(fake.messages[0].text);
        }
    });
}

// Another workplace drops or renames a column of the table a grid shows; the grid's dataset reads
// the table back after each post, and its text names that column. F2 stores the row and says so,
// naming the project file, in Russian; F5 says why the table cannot be read again and keeps the
// rows shown; a later edit is stored, also one the window stores as it closes, without a question.
TEST_F(DevelopmentProjectDialog, ARowStoredIsToldAsStoredAfterAnotherWorkplaceChangesItsTable) {
    // Types into a cell of the current row and presses F2 there.
    const auto typeAndCommit = [](ui::DataGrid* g, const char* field, const char* text) {
        // The cell is chosen by column name on row 0, typed into through the focus, and F2 goes to
        // the editor or the grid that holds the focus.
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, g->columnOf(QLatin1String(field))));
        typeHere(text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    };
    // The documents' grid takes no typing: its editor changes the row, F2 stores it.
    const auto editAndCommit = [](ui::DataGrid* g, const char* field, const char* text) {
        // The documents row is changed on its dataset, and F2 is then pressed on the grid to store
        // it.
        g->dataset()->edit();
        g->dataset()->fieldByName(QLatin1String(field)).setValue(QLatin1String(text));
        g->setFocus();
        QTest::keyClick(g, Qt::Key_F2);
    };
    struct Family {
        const char* name;
        int page;
        std::function<ui::DataGrid*(TfmDevelopmentProject&)> grid;
        std::function<void(ui::DataGrid*, const char*, const char*)> commit;
        const char* table;
        const char* column;  // the one the other workplace drops or renames
        const char* field;   // typed first
        const char* later;   // typed after F5
        const char* stored;  // the two as the table holds them
        bool storedAtClose;  // a pending edit is stored as the window closes (the documents'
                             // editor stores its own)
    };
    // Section 2's quarters table with its own grid, and the documents table with its grid; each
    // names the column dropped or renamed and the two fields stored one after the other.
    const Family families[] = {
        {"section 2", 2, [](TfmDevelopmentProject& f) { return f.SectionGrid("ListQTUnit"); },
         typeAndCommit, "Pol_ListQuartersTaxationUnit", "ObjNumber", "Quarter", "Area", "13|7.0",
         true},
        // The connection module's own re-read, bound as a dialog binds it.
        {"the documents", 94,
         [](TfmDevelopmentProject& f) {
             TdmFDac* dm = f.dm();
             dm->qDocs->events.afterPost = [dm](db::Query& q) { dm->qAfterPost(q); };
             return f.grDocs;
         },
         editAndCommit, "Documents", "Doc_Issue", "Doc_Number", "Doc_Name", "13|7", false},
    };
    const char* const changes[] = {"Drop Column %2", "Rename Column %2 To Other"};
    for (const Family& family : families) {
        for (const char* change : changes) {
            SCOPED_TRACE(std::string(family.name) + ": " + change);
            // Each run gets a fresh project holding one quarter row and one document, both with 12
            // in the field typed first.
            Project project(
                "INSERT INTO Pol_ListQuartersTaxationUnit (Forestry_ID, Quarter) VALUES ('F1', "
                "'12');"
                "INSERT INTO Documents (Doc_Type, Doc_Number, Doc_Name) VALUES (1, '12', "
                "'Договор');");
            const QString file = "\"" + project.dbFile() + "\"";
            // A message must begin with the expected text, contain the quoted project file, and
            // hold no Latin letter once that file name is removed.
            const auto toldInRussian = [&](const QString& text, const char* begins) {
                EXPECT_TRUE(text.startsWith(QString::fromUtf8(begins))) << text.toStdString();
                EXPECT_TRUE(text.contains(file)) << text.toStdString();
                EXPECT_FALSE(QString(text).remove(file).contains(QRegularExpression("[A-Za-z]")))
                    << text.toStdString();
            };
            // Selects the first field and the later field joined by a bar, for comparing with the
            // family's stored text.
            const QString stored =
                QStringLiteral("Select %1 || '|' || %2 From %3")
                    .arg(QLatin1String(family.field), QLatin1String(family.later),
                         QLatin1String(family.table));
            fake.messages.clear();
            openDialog(project, [&](TfmDevelopmentProject& form) {
                form.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
                form.SelectNode(family.page);
                QApplication::processEvents();
                ui::DataGrid* g = family.grid(form);
                ASSERT_NE(g, nullptr);
                // A second connection alters the table while the grid is open, so its dataset's
                // read after the post meets a changed table.
                db::Connection other;  // the other workplace
                other.open(project.dbFile());
                other.execute(QStringLiteral("Alter Table %1 ").arg(QLatin1String(family.table)) +
                              QString::fromUtf8(change).arg(QLatin1String(family.column)));

                // Typing 13 and committing leaves the dataset in Browse, stores 13, and shows
                // exactly one box saying the row was stored.
                family.commit(g, family.field, "13");
                EXPECT_EQ(g->dataset()->state(), db::State::Browse);
                ASSERT_EQ(fake.messages.size(), 1);
                toldInRussian(fake.messages[0].text, "Запись сохранена в базе данных");
                EXPECT_EQ(project
                              .scalar("Select " + QLatin1String(family.field) + " From " +
                                      QLatin1String(family.table))
                              .toString(),
                          "13");

                fake.messages.clear();
                // F5 cannot read the changed table: it says so once and keeps the single row with
                // its 13.
                QTest::keyClick(g, Qt::Key_F5);
                ASSERT_EQ(fake.messages.size(), 1);
                toldInRussian(fake.messages[0].text, "Таблицу не удалось прочитать заново");
                EXPECT_EQ(g->model()->rowCount(), 1);
                EXPECT_EQ(g->dataset()->fieldByName(QLatin1String(family.field)).asString(), "13");

                fake.messages.clear();
                // A later edit of 7 is still stored, and said to be stored, after the failed F5.
                family.commit(g, family.later, "7");
                EXPECT_EQ(project.scalar(stored).toString(), family.stored);
                ASSERT_EQ(fake.messages.size(), 1);
                toldInRussian(fake.messages[0].text, "Запись сохранена в базе данных");

                // An edit left pending is stored as the window closes, which needs no fresh
                // copy of the table: nothing is asked.
                fake.messages.clear();
                // The quarters grid gets a pending 14 that the close must store; the documents
                // family leaves none.
                if (family.storedAtClose) {
                    g->dataset()->edit();
                    g->dataset()->fieldByName(QLatin1String(family.field)).setValue("14");
                }
                form.done(QDialog::Rejected);
                EXPECT_FALSE(form.isVisible());
            });
            EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
            // The first two characters of the stored text are replaced by the close's value: for
            // quarters 14 plus "|7.0" gives "14|7.0", while documents keep "13|7".
            EXPECT_EQ(project.scalar(stored).toString(),
                      (family.storedAtClose ? "14" : "13") + QString(family.stored).mid(2));
        }
    }
}

}  // namespace
