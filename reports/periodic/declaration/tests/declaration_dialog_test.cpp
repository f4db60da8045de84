// The forest declaration dialog opened through the report dialog frame on a project made from
// the seed template: its load and close, the header page with the usage types, the documents
// and partners pages and the XML run, driven offscreen with scripted services.

#include "reports/periodic/declaration/declaration_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/dac/dm_fdac.h"
#include "core/dac/object_key.h"
#include "core/dialogs/usage_types_dialog.h"
#include "core/dialogs/document_dialog.h"
#include "core/dialogs/partner_dialog.h"
#include "core/dialogs/spr_select.h"
#include "core/testing/modal_dialog.h"
#include "core/testing/other_workplace.h"
#include "core/testing/pending_edits.h"
#include "platform/db/query.h"
#include "platform/db/connection.h"
#include "platform/xml/document.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/testing/layout_check.h"
#include "platform/testsupport/tempdir.h"
#include "reports/periodic/declaration/tests/fixture.h"

namespace {

using declarationtest::openDialog;
using declarationtest::Project;

// Finds the dialog's QAction by object name and fires it, then processes pending events so
// whatever the action queued has landed before the caller asserts. A missing action fails here;
// gtest's ASSERT only returns from this helper, so the calling test goes on and its later checks
// show what followed.
void trigger(TfmDeclaration& form, const char* action) {
    auto* a = form.findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
    QApplication::processEvents();
}

// Each test gets fresh scripted services and a fresh project. The services are declared first, so
// they outlive the project when the fixture is torn down.
class DeclarationDialog : public ::testing::Test {
  protected:
    // Scripted side of every prompt. Queued answers, lookup answers and save names are consumed in
    // order by the dialog, and the messages and lookups it raised are recorded for the assertions.
    ui::testing::FakeServices fake;
    // Held by pointer so that a test can swap in a new project between cases, as the shared-key
    // test does for each of its rows.
    std::unique_ptr<Project> project = std::make_unique<Project>();
};

TEST_F(DeclarationDialog, FirstOpeningCreatesTheHeaderRowAndTheClosingIsLogged) {
    // Saves a window rectangle of 1100 by 700 under the form's settings key, spelled as it stands,
    // before the first opening, so that opening has a stored size to restore.
    project->writeSettings(QStringLiteral("fmDeclartation"), 1100, 700);
    openDialog(*project, [&](TfmDeclaration& form) {
        // The window takes its own saved rectangle.
        EXPECT_EQ(form.size(), QSize(1100, 700));
        // Leaves a different size behind, so the second opening shows whether the closing stored
        // it: 1200 by 750 is expected there.
        form.resize(1200, 750);
        EXPECT_EQ(form.windowTitle(), "Лесная декларация");
        // Five pages, checked by object name and by caption in their order, so moving a page would
        // fail the test.
        ASSERT_EQ(form.pc->count(), 5);
        const QStringList names = {"tsBasics", "tsObjectList", "tsData", "tsDocs", "tsPartners"};
        const QStringList captions = {"Общие сведения", "Список объектов", "Приложения",
                                      "Документы", "Лесопользователи"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(form.pc->widget(i)->objectName(), names[i]);
            EXPECT_EQ(form.pc->tabText(i), captions[i]);
        }
        EXPECT_EQ(form.pc->currentWidget(), form.tsBasics);
        // Exactly one header row on the very first opening: the dialog made it, since the project
        // had none.
        EXPECT_EQ(form.qDec->recordCount(), 1);
        EXPECT_TRUE(form.qUsageTypes->isOpen());
        EXPECT_EQ(form.qUsageTypes->recordCount(), 0);
        EXPECT_TRUE(form.qData->isOpen());
        // The appendix query starts on kind 1. Across these tests the kind tab at index i reads
        // Data_Type i + 1: index 2 gives 3 and index 4 gives 5.
        EXPECT_EQ(form.qData->paramByName("Data_Type").value().toInt(), 1);
        // The project's two map objects are listed as soon as the dialog loads.
        EXPECT_EQ(form.dm->qLayers->recordCount(), 2);
        EXPECT_EQ(form.grDocs->designWidth(4), 440);
        EXPECT_EQ(form.bbXml->text(), "Декларация (Xml-файл)");
        EXPECT_EQ(form.bbReport->text(), "Декларация (отчет)");
        EXPECT_TRUE(form.cbForestryFilter->isChecked());
    });
    // Read after the lambda returns, so this is the row the closed dialog left in the file.
    EXPECT_EQ(project->count("ForestDeclaration"), 1);
    // All four of these columns are null, so the row made on opening is an empty header and is not
    // a copy of any other row.
    EXPECT_EQ(project
                  ->scalar("Select Count(*) From ForestDeclaration Where DecNumber Is Null And "
                           "Subject_ID Is Null And Partner_ID Is Null And SurveyWorkBool Is "
                           "Null")
                  .toInt(),
              1);
    // The next opening takes the rectangle the last one left.
    openDialog(*project, [&](TfmDeclaration& form) { EXPECT_EQ(form.size(), QSize(1200, 750)); });
    // The second opening reused that row: the count stays at one.
    EXPECT_EQ(project->count("ForestDeclaration"), 1);
    // The log gathers both openings, so each message is expected twice: once for each opening and
    // once for each closing.
    const QString log = project->log();
    EXPECT_EQ(log.count("Открытие окна лесной декларации..."), 2);
    EXPECT_EQ(log.count("Соединение с БД: " + project->dbFile()), 2);
    EXPECT_EQ(log.count("Оокно лесной декларации закрыто."), 2);
    // Neither opening nor closing raised a message box; the joined texts are printed if one did.
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

// The panel's place depends only on the window width, with the switch between 1099 and 1100
// pixels.
TEST_F(DeclarationDialog, TheUsageTypesPanelStandsBesideTheHeaderFromElevenHundredPixels) {
    openDialog(*project, [&](TfmDeclaration& form) {
        // One pixel below the threshold the panel lies under the header, at (0, 300). At 1100 it
        // moves beside the header, at (600, 0).
        form.resize(1099, 700);
        QApplication::processEvents();
        EXPECT_EQ(form.pnPage2->pos(), QPoint(0, 300));
        form.resize(1100, 700);
        QApplication::processEvents();
        EXPECT_EQ(form.pnPage2->pos(), QPoint(600, 0));
    });
}

TEST_F(DeclarationDialog, TheWindowScaleMovesThePanelAndWidensTheGrids) {
    // A settings file with win_scale 150 is written before the opening, so the dialog reads the
    // scale while it builds its grids.
    testsupport::writeAll(
        project->dir.file("forestry.cfg"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forestDeclaration><settings>"
        "<dictionary_file/><rumb_format>0</rumb_format><win_scale>150</win_scale></settings>"
        "<forms/></forestDeclaration>");
    openDialog(*project, [&](TfmDeclaration& form) {
        // Both widths and the panel's place come from the scale. The panel's x of 900 is the
        // unscaled 600 times 1.5.
        EXPECT_EQ(form.grLayers->columnWidth(1), 180);
        EXPECT_EQ(form.grData->columnWidth(13), 375);
        // The width of 1700 is wider than 1100 × 1.5 = 1650, so the panel is expected beside the
        // header.
        form.resize(1700, 800);
        QApplication::processEvents();
        EXPECT_EQ(form.pnPage2->pos(), QPoint(900, 0));
    });
}

TEST_F(DeclarationDialog, HeaderPickersStoreTheChoiceAndANewSubjectKeepsAuthorityAndForestry) {
    // A header with subject T1, authority TA1 and forestry TF1, so the pickers open on stored
    // values.
    project->exec(
        "Insert Into ForestDeclaration (Subject_ID, ExAuthority_ID, Forestry_ID) "
        "Values ('T1', 'TA1', 'TF1')");
    openDialog(*project, [&](TfmDeclaration& form) {
        EXPECT_EQ(form.findChild<QLineEdit*>("edForestry")->text(), "Северное лесничество");
        // The object list's filter box names the header's forestry.
        EXPECT_EQ(form.cbForestryFilter->text(), "Северное лесничество");
        fake.lookupAnswers.push_back(QVariant("TF1"));  // the same forestry: nothing changes
        trigger(form, "aDecForestrySelect");
        // Exactly one lookup was raised. Its base filter carries the subject T1, so the forestry
        // list is narrowed to that subject.
        ASSERT_EQ(fake.lookups.size(), 1);
        EXPECT_EQ(fake.lookups[0].caption, "Лесничество");
        EXPECT_EQ(fake.lookups[0].baseFilterValues, QVariantList{"T1"});
        // A different forestry is stored at once, and the box shows its name.
        fake.lookupAnswers.push_back(QVariant("TF2"));
        trigger(form, "aDecForestrySelect");
        EXPECT_EQ(form.findChild<QLineEdit*>("edForestry")->text(), "Южное лесничество");
        // Subject 77 is chosen last. The result below, 77/TA1/TF2, shows the new subject left
        // authority and forestry as they were.
        fake.lookupAnswers.push_back(QVariant("77"));
        trigger(form, "aDecSubjectSelect");
        EXPECT_EQ(fake.lookups.last().caption, "Субъект РФ");
    });
    EXPECT_EQ(project
                  ->scalar("Select Subject_ID || '/' || ExAuthority_ID || '/' || Forestry_ID "
                           "From ForestDeclaration")
                  .toString(),
              "77/TA1/TF2");
}

TEST_F(DeclarationDialog, HeaderFieldsSurveyWorksAndCoordinateSystemAreStoredOnClose) {
    // The flag starts stored as 1, so the box opens checked and a single click unchecks it.
    project->exec("Insert Into ForestDeclaration (SurveyWorkBool) Values (1)");
    openDialog(*project, [&](TfmDeclaration& form) {
        EXPECT_TRUE(form.cbSurveyWorkBool->isChecked());
        form.cbSurveyWorkBool->click();
        auto* number = form.findChild<ui::DbLineEdit*>("edDecNumber");
        number->setFocus();
        // Typed with focus in the box, key by key, as a person types, so the edit goes through the
        // data control rather than being set directly.
        QTest::keyClicks(number, "12-D");
        // setCurrentIndex alone does not emit activated in Qt, which fires only on a user's
        // choice. The signal is emitted here as a person's pick would emit it.
        form.cbCoordSys->setCurrentIndex(2);
        emit form.cbCoordSys->activated(2);
        form.mmBasis->setPlainText("Новый договор\nи схема");
    });
    // Everything is stored by closing alone: the typed number, 0 from the click, and the text of
    // coordinate system entry 2.
    EXPECT_EQ(project
                  ->scalar("Select DecNumber || '/' || SurveyWorkBool || '/' || "
                           "CoordinateSystem From ForestDeclaration")
                  .toString(),
              "12-D/0/ГСК-2011");
}

TEST_F(DeclarationDialog, ASurveyFlagAnotherProgramStoredAsTextIsUncheckedAndTheLoadCompletes) {
    // One stored value of the survey flag, written as an SQL literal, and whether the box must
    // show it checked.
    struct Case {
        const char* stored;  // SQL literal
        bool checked;
    };
    // Only the text '1' and the number 2 check the box. The empty text, 'да', -1 and 0 all leave
    // it unchecked.
    const Case cases[] = {
        {"''", false}, {"'да'", false}, {"'1'", true}, {"2", true}, {"-1", false}, {"0", false},
    };
    // Header 5 gets one usage type and a document. The checks inside the lambda then prove that
    // the load ran past the flag to the later queries.
    project->exec(
        "Insert Into ForestDeclaration (ID) Values (5); Insert Into "
        "ForestDeclaration_UsageTypes (Declaration_ID, UsageType_ID) Values (5, '9002'); "
        "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Договор аренды')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case rewrites the flag of the single header row before its own opening.
        project->exec(QStringLiteral("Update ForestDeclaration Set SurveyWorkBool = %1")
                          .arg(QLatin1String(c.stored)));
        // Taken in its stored form, so that after the closing the comparison is of the raw value
        // and not of the box's reading of it.
        const QVariant before = project->scalar("Select SurveyWorkBool From ForestDeclaration");
        // Cleared for each case, so a message from an earlier case cannot hide in the checks of
        // this one.
        fake.messages.clear();
        openDialog(*project, [&](TfmDeclaration& form) {
            EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
            EXPECT_EQ(form.cbSurveyWorkBool->isChecked(), c.checked);
            // These three prove the load completed for every case: usage types, documents and map
            // objects are all read.
            EXPECT_EQ(form.qUsageTypes->recordCount(), 1);
            EXPECT_GT(form.dm->qDocs->recordCount(), 0);
            EXPECT_TRUE(form.dm->qLayers->isOpen());
        });
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        // Only a click changes what is stored.
        EXPECT_EQ(project->scalar("Select SurveyWorkBool From ForestDeclaration"), before);
    }
}

TEST_F(DeclarationDialog, F5OnTheHeaderPageShowsTheSurveyFlagAsStored) {
    // Another program stores the flag while the dialog is open: F5 on the header page shows
    // it, also after the person's own click was refused for that store.
    project->exec("Insert Into ForestDeclaration (SurveyWorkBool) Values (0)");
    openDialog(*project, [&](TfmDeclaration& form) {
        // The window is activated and waited for, so that setFocus and the key clicks below reach
        // the widgets as a person's keys would.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QCheckBox* survey = form.cbSurveyWorkBool;
        ASSERT_FALSE(survey->isChecked());
        // Stored by another connection while the box still shows 0. F5 with focus in the box must
        // read it again.
        project->exec("Update ForestDeclaration Set SurveyWorkBool = 1");
        survey->setFocus();
        QTest::keyClick(survey, Qt::Key_F5);
        ASSERT_TRUE(survey->isChecked());

        survey->click();  // unchecked: 0 for the 1 read
        // The click's 0 is pending against the 1 that was read. The other program now stores 2, so
        // the next write of the header is refused.
        project->exec("Update ForestDeclaration Set SurveyWorkBool = 2");
        // The report command tries to store the pending header first, and the refusal is the only
        // message expected.
        form.bbReport->click();
        ASSERT_EQ(fake.texts(), QStringList{QString::fromUtf8(db::kRecordChanged)});
        // After the refusal the box still shows the person's own click.
        EXPECT_FALSE(survey->isChecked());
        // F5 throws the pending edit away: the query is back in browse state and the box shows the
        // stored 2 as checked.
        QTest::keyClick(survey, Qt::Key_F5);
        EXPECT_EQ(form.qDec->state(), db::State::Browse);
        EXPECT_TRUE(survey->isChecked());
        // A click after the reread is stored without conflict when the dialog closes, as 0.
        survey->click();
        EXPECT_FALSE(survey->isChecked());
    });
    // Over the whole opening only the refused store spoke, and the closing raised nothing.
    EXPECT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(project->scalar("Select SurveyWorkBool From ForestDeclaration"), QVariant(0));
}

TEST_F(DeclarationDialog, AHeaderConflictCanBeLeftByClosingOrByReadingTheHeaderAgain) {
    // Another program stores the number the person is typing: every way of closing offers to
    // close without the edit, and F5 on the header page reads the row again.
    const auto conflict = [&](TfmDeclaration& form, const char* typed, const char* theirs) {
        auto* number = form.findChild<QLineEdit*>("edDecNumber");
        number->setFocus();
        // With the text selected, the typed keys replace the whole number instead of being
        // appended to it.
        number->selectAll();
        QTest::keyClicks(number, typed);
        project->exec(QStringLiteral("Update ForestDeclaration Set DecNumber = '%1'")
                          .arg(QLatin1String(theirs)));
        form.bbReport->click();
        EXPECT_EQ(fake.texts(), QStringList{QString::fromUtf8(db::kRecordChanged)});
        fake.messages.clear();
        return number;
    };
    openDialog(*project, [&](TfmDeclaration& form) {
        QLineEdit* number = conflict(form, "1", "2");
        // No to the question of closing without the edit, so the window must stay open.
        fake.answers = {ui::Answer::No};
        // Closing through done() with the edit still refused: the dialog tries to store, fails,
        // says why, and then asks whether to close anyway.
        form.done(QDialog::Rejected);
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
        EXPECT_TRUE(fake.messages[0].text.startsWith("Не удалось сохранить изменения:"));
        EXPECT_TRUE(fake.messages[0].text.contains(QString::fromUtf8(db::kRecordChanged)));
        EXPECT_EQ(fake.messages[1].text, "Закрыть окно без сохранения этих изменений?");
        // The dialog stays on the header page with the person's own 1 still in the box.
        EXPECT_EQ(form.pc->currentWidget(), form.tsBasics);
        EXPECT_EQ(number->text(), "1");
        number->setFocus();
        // F5 rereads the row: the pending 1 is dropped and the other program's 2 is shown.
        QTest::keyClick(number, Qt::Key_F5);
        EXPECT_EQ(form.qDec->state(), db::State::Browse);
        EXPECT_EQ(number->text(), "2");
        number->selectAll();
        // Typed after the reread, 3 no longer conflicts, so it is stored when the lambda's closing
        // runs. The checks below find no message and 3 in the file.
        QTest::keyClicks(number, "3");
        fake.messages.clear();
    });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(project->scalar("Select DecNumber From ForestDeclaration").toString(), "3");
    // Yes closes the window (Esc here) without the edit; the other program's value stays.
    openDialog(*project, [&](TfmDeclaration& form) {
        conflict(form, "4", "5");
        fake.answers = {ui::Answer::Yes};
        // Esc takes the same path as any other closing: refusal, then the question, answered Yes
        // here.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
    });
    // The dialog closed without its 4, so the file keeps the other program's 5.
    EXPECT_EQ(project->scalar("Select DecNumber From ForestDeclaration").toString(), "5");
}

TEST_F(DeclarationDialog, UsageTypesListInIntegerOrderAndADeleteAsksFirst) {
    // Header 5 gets kinds 9010 and 9002, inserted in that order, and header 4 gets one more kind.
    // Only the two of header 5 may be listed.
    project->exec(
        "Insert Into ForestDeclaration (ID) Values (5); Insert Into "
        "ForestDeclaration_UsageTypes (Declaration_ID, UsageType_ID) Values (5, "
        "'9010'), (5, '9002'), (4, '9002')");
    openDialog(*project, [&](TfmDeclaration& form) {
        ASSERT_EQ(form.qUsageTypes->recordCount(), 2);
        // 9002 comes first although it was inserted second: the list is sorted by the kind's
        // number, not by insertion.
        EXPECT_EQ(form.grUsageTypes->cellText(0, 0), "9002");
        EXPECT_EQ(form.grUsageTypes->cellText(1, 1), "Тестовый вид 10");
        // No to the confirmation, so the first row stays.
        fake.answers.push_back(ui::Answer::No);
        form.sbUsageTypesDel->click();
        EXPECT_EQ(form.qUsageTypes->recordCount(), 2);
        // Moves to the last row, 9010, so the confirmed delete removes that kind and leaves 9002.
        form.qUsageTypes->last();
        fake.answers.push_back(ui::Answer::Yes);
        form.sbUsageTypesDel->click();
        EXPECT_EQ(form.qUsageTypes->recordCount(), 1);
        // Two confirmations were asked, one for each click. The first one's text and caption are
        // checked.
        ASSERT_EQ(fake.messages.size(), 2);
        EXPECT_EQ(fake.messages[0].text, "Вы действительно хотите удалить выбранную строку?");
        EXPECT_EQ(fake.messages[0].caption, "Предупреждение");
    });
    // Only header 5's rows are read, and only 9002 is left.
    EXPECT_EQ(project
                  ->scalar("Select Group_Concat(UsageType_ID) From "
                           "ForestDeclaration_UsageTypes Where Declaration_ID = 5")
                  .toString(),
              "9002");
}

TEST_F(DeclarationDialog, ContractAndPartnerButtonsStoreTheEditedRowInTheHeader) {
    openDialog(*project, [&](TfmDeclaration& form) {
        // The editors are scripted: the contract editor makes a new document, the partner
        // editor confirms the partner chosen.
        form.DocumentEditor = [&](QWidget*, TdmFDac& dm, QVariant& id) {
            dm.ExecSQL(
                "Insert Into Documents (ID, Doc_Type, Doc_Name, Doc_Number) Values (10, 1, "
                "'Договор новый', '9')",
                {}, {}, true);
            id = 10;
            return true;
        };
        // The partner editor only confirms partner 1, the project's existing partner, without
        // changing it.
        form.PartnerEditor = [&](QWidget*, TdmFDac&, QVariant& id) {
            id = 1;
            return true;
        };
        // The combo text is the document name, "№" with its number, and "от" with no date after
        // it, since the new row has no Doc_Date.
        trigger(form, "aDecContractSelect");
        EXPECT_EQ(form.cbContract->currentText(), "Договор новый  №9 от");
        trigger(form, "aDecPartnerSelect");
        // Choosing the partner also fills the signer box from partner 1's person.
        EXPECT_EQ(form.findChild<QLineEdit*>("edSigner")->text(), "Петров Иван Сергеевич");
        EXPECT_EQ(form.cbPartner->currentText(), "ООО Лесопользователь");
    });
    // Both choices were stored in the header row: contract 10, partner 1.
    EXPECT_EQ(project->scalar("Select Contract_ID || '/' || Partner_ID From ForestDeclaration")
                  .toString(),
              "10/1");
}

TEST_F(DeclarationDialog, DocumentsAndPartnersPagesAddEditAndDeleteThroughTheirEditors) {
    openDialog(*project, [&](TfmDeclaration& form) {
        // A single editor serves both add and edit. ID 0 means a new document, so 20 is inserted;
        // any other ID renames that document.
        form.DocumentEditor = [&](QWidget*, TdmFDac& dm, QVariant& id) {
            if (id.toInt() == 0) {
                dm.ExecSQL("Insert Into Documents (ID, Doc_Type, Doc_Name) Values (20, 1, 'Акт')",
                           {}, {}, true);
                id = 20;
            } else {
                dm.ExecSQL("Update Documents Set Doc_Name = 'Акт 2' Where ID = :ID", {}, {id},
                           true);
            }
            return true;
        };
        form.pc->setCurrentWidget(form.tsDocs);
        // Add hands the editor ID 0, so it takes the insert branch, and the page then stands on
        // the new row 20.
        form.findChild<QPushButton*>("bbDocAdd")->click();
        EXPECT_EQ(form.dm->qDocs->fieldByName("ID").asInteger(), 20);
        // The contract list holds the new basis document.
        EXPECT_GE(form.qDocList->findRow("ID", {20}), 0);
        form.grDocs->setFocus();
        // A double click opens the editor on the current document with its nonzero ID, so the
        // editor takes the rename branch.
        emit form.grDocs->doubleClicked(form.grDocs->model()->index(0, 0));
        QApplication::processEvents();
        EXPECT_EQ(form.dm->qDocs->fieldByName("Doc_Name").asString(), "Акт 2");
        // Yes to the delete's confirmation. Document 20 then leaves the contract list as well as
        // the documents page.
        fake.answers.push_back(ui::Answer::Yes);
        form.findChild<QPushButton*>("bbDocDel")->click();
        EXPECT_EQ(form.qDocList->findRow("ID", {20}), -1);

        // A new partner 7, made the same way the documents editor made its row.
        form.PartnerEditor = [&](QWidget*, TdmFDac& dm, QVariant& id) {
            dm.ExecSQL(
                "Insert Into Partners (ID, PartnerType_ID, LastName) Values (7, 1, "
                "'Сидоров')",
                {}, {}, true);
            id = 7;
            return true;
        };
        form.pc->setCurrentWidget(form.tsPartners);
        form.findChild<QPushButton*>("bbPartnerAdd")->click();
        EXPECT_EQ(form.dm->qPartners->fieldByName("ID").asInteger(), 7);
        // The first delete is answered No and keeps partner 7. The second is answered Yes and
        // removes it.
        fake.answers.push_back(ui::Answer::No);
        form.findChild<QPushButton*>("bbPartnerDel")->click();
        fake.answers.push_back(ui::Answer::Yes);
        form.findChild<QPushButton*>("bbPartnerDel")->click();
    });
    // Both deletes reached the file. Of the partners, only the project's own one is left.
    EXPECT_EQ(project->scalar("Select Count(*) From Documents Where ID = 20").toInt(), 0);
    EXPECT_EQ(project->scalar("Select Count(*) From Partners Where ID = 7").toInt(), 0);
    EXPECT_EQ(project->count("Partners"), 1);
}

TEST_F(DeclarationDialog, UsageTypesAreAddedForTheHeaderRowThroughTheChoiceDialog) {
    openDialog(*project, [&](TfmDeclaration& form) {
        // The choice dialog is modal: it is answered once it is up.
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* choice = qobject_cast<TfmUsageTypes*>(w)) {
                    const int row = choice->dUsageTypes->findRow("ID", {"9010"});
                    // Cleared first, so 9010 is the only kind chosen whatever the choice had
                    // preselected.
                    choice->gr->selectionModel()->clearSelection();
                    choice->gr->selectionModel()->select(
                        choice->gr->model()->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    choice->bbOkClick();
                }
            }
        });
        // This click returns only after the timer has answered the choice.
        form.sbUsageTypeAdd->click();
        ASSERT_EQ(form.qUsageTypes->recordCount(), 1);
        EXPECT_EQ(form.qUsageTypes->fieldByName("UsageType").asString(), "Тестовый вид 10");
    });
    // The join proves the new row points at an existing header row and not at a stray
    // Declaration_ID.
    EXPECT_EQ(project
                  ->scalar("Select Count(*) From ForestDeclaration_UsageTypes u Join "
                           "ForestDeclaration h On h.ID = u.Declaration_ID Where "
                           "u.UsageType_ID = '9010'")
                  .toInt(),
              1);
}

TEST_F(DeclarationDialog, AUsageTypeAnotherProgramListedWhileThePageWasOpenIsNotListedTwice) {
    project->exec(
        "Insert Into ForestDeclaration (ID) Values (5); Insert Into "
        "ForestDeclaration_UsageTypes (Declaration_ID, UsageType_ID) Values (5, '9002')");
    QString other;
    openDialog(*project, [&](TfmDeclaration& form) {
        ASSERT_EQ(form.qUsageTypes->recordCount(), 1);
        // Another connection adds 9010 to header 5 while the dialog still lists only 9002.
        project->exec(
            "Insert Into ForestDeclaration_UsageTypes (Declaration_ID, UsageType_ID) "
            "Values (5, '9010')");
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* choice = qobject_cast<TfmUsageTypes*>(w)) {
                    choice->gr->selectionModel()->clearSelection();
                    for (int row = 0; row < choice->dUsageTypes->recordCount(); ++row) {
                        const QString id = choice->dUsageTypes->text(row, 0);
                        // Selects 9010 and the first kind that is neither 9002 nor 9010. That one
                        // is kept in other, because the 9010 branch leaves other as it is.
                        if (id == "9010" || (other.isEmpty() && id != "9002")) {
                            other = id == "9010" ? other : id;
                            choice->gr->selectionModel()->select(
                                choice->gr->model()->index(row, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
                        }
                    }
                    choice->bbOkClick();
                }
            }
        });
        form.sbUsageTypeAdd->click();
        // Three rows, not four: the 9010 the other program stored is listed once although the
        // person chose it again.
        EXPECT_EQ(form.qUsageTypes->recordCount(), 3);
    });
    ASSERT_FALSE(other.isEmpty());
    // Ordered by row ID: 9002, then the other program's 9010, then the one kind this dialog added.
    // Had the dialog stored 9010 again, a second 9010 would appear in the list.
    EXPECT_EQ(project
                  ->scalar("Select group_concat(UsageType_ID, ',') From (Select UsageType_ID "
                           "From ForestDeclaration_UsageTypes Where Declaration_ID = 5 Order By "
                           "ID)")
                  .toString(),
              "9002,9010," + other);
}

// A person at the keyboard: Tab reaches every picker of the header, the add and delete of the
// usage types and the buttons below; the read-only boxes open their pickers with F4, Alt+Down
// and Enter, and Ins and Enter in the usage types open the choice of kinds.
TEST_F(DeclarationDialog, TheHeaderAndTheUsageTypesAreFilledFromTheKeyboard) {
    // Tab order is checked from the live focus, so the window must be active before the first key.
    openDialog(*project, [&](TfmDeclaration& form) {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // From the page's tab on, as a person who chose the page with the keys goes on.
        auto* first = form.pc->tabBar();
        first->setFocus();
        QStringList chain;
        // At most 60 Tab presses, stopping once bbCancel is reached. Each stop's object name is
        // recorded, and the cap keeps a focus cycle that never reaches the button from looping
        // forever.
        for (int i = 0; i < 60 && !chain.contains("bbCancel"); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain << QApplication::focusWidget()->objectName();
        }
        const QStringList wanted = {"aDecContractSelectButton",
                                    "edSubject",
                                    "edExAuthority",
                                    "edForestry",
                                    "aDecPartnerSelectButton",
                                    "sbUsageTypeAdd",
                                    "sbUsageTypesDel",
                                    "mmBasis",
                                    "bbXml",
                                    "bbReport",
                                    "bbCancel"};
        // The first stop after the tab bar is the number box.
        EXPECT_EQ(chain.value(0), "edDecNumber") << chain.join(' ').toStdString();
        // The scroll areas the pages lie in are no stops of their own.
        for (const char* area : {"sbPages", "sbHeader"}) {
            EXPECT_FALSE(chain.contains(area)) << area << " in " << chain.join(' ').toStdString();
        }
        // Checks that the wanted names appear in this order, with other stops allowed between
        // them. For a chain such as edDecNumber, x, aDecContractSelectButton, edSubject, the
        // indexes found rise 2, 3, and so on.
        qsizetype at = -1;
        for (const QString& name : wanted) {
            const qsizetype next = chain.indexOf(name, at + 1);
            EXPECT_GT(next, at) << name.toStdString() << " in " << chain.join(' ').toStdString();
            // A missing name gives -1 from indexOf. std::max keeps the position of the last name
            // found, so one miss does not make the later names pass against an earlier spot.
            at = std::max(at, next);
        }

        auto* subject = form.findChild<ui::DbEllipsisEdit*>("edSubject");
        // Three key combinations, each expected to open the subject's picker once.
        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_F4, Qt::NoModifier},
                                                                  {Qt::Key_Down, Qt::AltModifier},
                                                                  {Qt::Key_Return, Qt::NoModifier}};
        // Only the first picker answers T1. The two later ones are cancelled, so the box must keep
        // T1's name through them.
        fake.lookupAnswers = {QVariant("T1"), std::nullopt, std::nullopt};
        for (const auto& [key, modifiers] : keys) {
            subject->setFocus();
            QTest::keyClick(subject, key, modifiers);
            QApplication::processEvents();
        }
        // Three lookups prove all three keys opened the picker, and focus came back to the box
        // after them.
        ASSERT_EQ(fake.lookups.size(), 3);
        EXPECT_EQ(fake.lookups[0].caption, "Субъект РФ");
        EXPECT_EQ(subject->text(), "Тестовая область");
        EXPECT_EQ(QApplication::focusWidget(), subject);

        // Ins and Enter in the list of kinds open the choice; Esc leaves it unchanged.
        int choices = 0;
        for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Return}) {
            // Armed anew for each key. It rejects the choice once it is up and counts it, so the
            // key's modal loop ends.
            QTimer::singleShot(50, [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* choice = qobject_cast<TfmUsageTypes*>(w);
                        choice && choice->isVisible()) {
                        ++choices;
                        choice->reject();
                    }
                }
            });
            form.grUsageTypes->setFocus();
            QTest::keyClick(form.grUsageTypes, key);
            // Waiting for the form to be active again makes the second key go to the grid only
            // after the first choice has closed.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        }
        EXPECT_EQ(choices, 2);
        // Two choices opened, one for each key, and focus came back to the usage types grid.
        EXPECT_EQ(QApplication::focusWidget(), form.grUsageTypes);
    });
}

TEST_F(DeclarationDialog, PartnersTravelToTheDictionaryAndBack) {
    openDialog(*project, [&](TfmDeclaration& form) {
        form.pc->setCurrentWidget(form.tsPartners);
        // Copies the current partner, the project's own, into the dictionary file and confirms it
        // with a message.
        form.findChild<QPushButton*>("bbPartnerToDictionary")->click();
        ASSERT_FALSE(fake.messages.isEmpty());
        EXPECT_EQ(fake.messages.last().text, "Выбранный лесопользователь скопирован в справочник.");
    });
    // Read after the dialog closed, through a separate connection to the dictionary file.
    db::Connection dic;
    dic.open(project->dir.file("forestry_dictionary.db"));
    const QVariant id =
        dic.scalar("Select Max(ID) From Partners Where Org_Name = 'ООО Лесопользователь'");
    ASSERT_FALSE(id.isNull());
    openDialog(*project, [&](TfmDeclaration& form) {
        form.pc->setCurrentWidget(form.tsPartners);
        // The next opening is offered that dictionary ID back, so the copy returns as a second
        // project partner.
        fake.lookupAnswers.push_back(id);
        form.findChild<QPushButton*>("bbPartnerFromDictionary")->click();
        EXPECT_EQ(form.dm->qPartners->recordCount(), 2);
    });
    // The project now holds the original and the one brought back from the dictionary.
    EXPECT_EQ(project
                  ->scalar("Select Count(*) From Partners Where Org_Name = 'ООО "
                           "Лесопользователь'")
                  .toInt(),
              2);
}

// Grid titles the dialog shortens at its design widths, in the face standing in for Tahoma
// where it is not installed (left as they are: this test only looks).
const std::vector<ui::testing::KnownLayoutFault> kKnownLayoutFaults = {
    {"grData.Object_ID title cut",
     "the binding column is as wide as its button, its title cannot fit"},
};

TEST_F(DeclarationDialog, ScreenshotOfEveryPage) {
    ui::testing::ProductFont font;
    // One header with all fields, two usage types and one appendix row, so that every page has
    // content to lay out.
    project->exec(
        "Insert Into ForestDeclaration (ID, DecNumber, DecDate, Subject_ID, ExAuthority_ID, "
        "Forestry_ID, DateBegin, DateEnd, Partner_ID, Signer_Date, Contract_ID, BasisForChange, "
        "CoordinateSystem) Values (1, '15-Д', '2024-03-01', 'T1', 'TA1', 'TF1', '2024-04-01', "
        "'2025-03-31', 1, '2024-03-02', 1, 'Продление договора', 'WGS-84'); Insert Into "
        "ForestDeclaration_UsageTypes (Declaration_ID, UsageType_ID) Values (1, '9002'), (1, "
        "'9010'); Insert Into ForestData (Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, "
        "Tract_ID, Quarter, TaxationUnit, Area, FormCutting, TypeCutting_ID, Farm_ID, Tree_ID, "
        "UnitType_ID, Volume) Values (1, '1', 'TF1', 'TS1', 'TT1', '12', '3', 1.5, 'Выборочная "
        "тестовая', 'TC1', 'TH1', 'TR1', 'TU1', 120)");
    openDialog(*project, [&](TfmDeclaration& form) {
        // Both sizes sit under the 1100 threshold. At 900 only the first page is checked, although
        // each page is still selected.
        for (const QSize size : {QSize(1184, 600), QSize(900, 640)}) {
            form.resize(size);
            for (int i = 0; i < form.pc->count(); ++i) {
                form.pc->setCurrentIndex(i);
                QTest::qWait(20);
                const QString name = form.pc->widget(i)->objectName();
                if (size.width() < 1100 && i > 0) {
                    continue;
                }
                // Any layout fault not in the known list fails, and the page and width are named
                // in the message.
                EXPECT_EQ(ui::testing::unexpectedLayoutFaults(&form, kKnownLayoutFaults),
                          QStringList())
                    << name.toStdString() << " at " << size.width();
                // One file per page and width, for example declaration_tsBasics_1184.
                ui::testing::saveScreenshot(
                    &form, QStringLiteral("declaration_%1_%2").arg(name).arg(size.width()));
            }
        }
        // The objects of forest infrastructure, with their name and measure columns.
        form.pc->setCurrentWidget(form.tsData);
        // Index 1 is kind 2, which the screenshot's name carries.
        form.tcDataType->setCurrentIndex(1);
        QTest::qWait(20);
        EXPECT_EQ(ui::testing::unexpectedLayoutFaults(&form, kKnownLayoutFaults), QStringList());
        ui::testing::saveScreenshot(&form, QStringLiteral("declaration_tsData_kind2"));
    });
}

TEST_F(DeclarationDialog, XmlRunCancelledShowsNothingAndTheTabKeepsItsKind) {
    // One appendix row of kind 3, which the tab at index 2 shows.
    project->exec("Insert Into ForestData (Data_Type, ObjNumber) Values (3, 'K3')");
    openDialog(*project, [&](TfmDeclaration& form) {
        form.pc->setCurrentWidget(form.tsData);
        form.tcDataType->setCurrentIndex(2);
        QApplication::processEvents();
        ASSERT_EQ(form.qData->recordCount(), 1);
        fake.saveNames.push_back(QString());  // the person cancels the folder choice
        form.bbXml->click();
        QApplication::processEvents();
        // A cancelled folder choice ends the run silently, with no error and no report.
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        // The appendix tab still shows kind 3 with its row current, so the run left the tab's kind
        // where the person had it.
        EXPECT_EQ(form.qData->paramByName("Data_Type").value().toInt(), 3);
        EXPECT_EQ(form.qData->fieldByName("ObjNumber").asString(), "K3");
    });
}

// Another user of the project changes one column of an appendix row while this dialog shows
// it; this user's change to another column keeps theirs.
TEST_F(DeclarationDialog, AnAppendixChangeKeepsWhatAnotherUserStoredInTheSameRow) {
    // One appendix row of kind 1 with area 2.
    project->exec("Insert Into ForestData (Data_Type, ObjNumber, Area) Values (1, 'K1', 2)");
    openDialog(*project, [&](TfmDeclaration& form) {
        form.pc->setCurrentWidget(form.tsData);
        QApplication::processEvents();
        ASSERT_EQ(form.qData->recordCount(), 1);
        // Another user changes the object number after the dialog read the row.
        project->exec("Update ForestData Set ObjNumber = 'K1-их'");
        // Edit and post of the area alone, through the dialog's query.
        form.qData->edit();
        form.qData->fieldByName("Area").setValue(3.5);
        form.qData->post();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        // The stored row has both changes: the other user's object number and this dialog's area,
        // so the write touched only the column that changed.
        EXPECT_EQ(project->scalar("Select ObjNumber || '|' || Area From ForestData").toString(),
                  "K1-их|3.5");
    });
}

TEST_F(DeclarationDialog, XmlRunOfAnEmptyDeclarationEndsWithErrorsAndReopensTheTab) {
    openDialog(*project, [&](TfmDeclaration& form) {
        // Index 4 is kind 5, so the run must come back to kind 5 after it has walked the other
        // kinds.
        form.tcDataType->setCurrentIndex(4);
        QApplication::processEvents();
        // A folder is chosen this time, so the run goes ahead over the empty declaration.
        fake.saveNames.push_back(project->dir.file("out"));
        form.bbXml->click();
        QApplication::processEvents();
        ASSERT_FALSE(fake.messages.isEmpty());
        // The run ends with the errors message under the Информация caption, and the tab's kind is
        // back to 5.
        EXPECT_EQ(fake.messages.last().text, "Создание xml-файла выполнено с ошибками.");
        EXPECT_EQ(fake.messages.last().caption, "Информация");
        EXPECT_EQ(form.qData->paramByName("Data_Type").value().toInt(), 5);
    });
}

// Two workplaces open a new project at about the same time: the other one makes the header, with
// its number, just after this dialog read the header table empty. This dialog takes that row
// instead of making a second one that the print and the XML would never show.
TEST_F(DeclarationDialog, AHeaderTheOtherWorkplaceMadeMeanwhileIsTakenNotMadeAgain) {
    using Form = forestrytest::TheOtherMakesTheHeaderFirst<TfmDeclaration>;
    // The dialog is built through a factory that returns a subclass. That subclass inserts a
    // header numbered 12 on the project's connection after the dialog found the header table
    // empty.
    forestrytest::openReportDialog<TfmDeclaration>(
        project->path(), QStringLiteral("DeclarationDialog"),
        [] {
            return std::make_unique<Form>(
                QStringLiteral("Insert Into ForestDeclaration (DecNumber) Values ('12')"));
        },
        [&](TfmDeclaration& form) {
            // made() confirms the other workplace's row was inserted during this opening.
            EXPECT_TRUE(static_cast<Form&>(form).made());
            ASSERT_EQ(form.qDec->recordCount(), 1);
            // The dialog shows the other workplace's row with its number 12, and makes none of its
            // own.
            EXPECT_EQ(form.qDec->fieldByName("DecNumber").asString(), "12");
        });
    // Still one header row after closing.
    EXPECT_EQ(project->count(QStringLiteral("ForestDeclaration")), 1);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

// --- A key two rows share ---------------------------------------------------------------

// Every window of class Dialog that shows while it lives is closed: an editor that must refuse to
// open cannot leave the test waiting in its modal loop. shown: how many came.
template <class Dialog>
class ClosesWhenShown {
  public:
    // Every 5 ms the timer looks for a visible window of the given class among the top-level ones,
    // counts it and rejects it. The timer only ticks while an event loop runs, such as the modal
    // loop of the window it closes.
    ClosesWhenShown() {
        timer_.callOnTimeout([this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<Dialog*>(w); d != nullptr && d->isVisible()) {
                    ++shown;
                    d->reject();
                }
            }
        });
        // The timer is a member, so polling stops when the object goes out of scope at the end of
        // its case.
        timer_.start(5);
    }
    // Zero is the expected count where the dialog must refuse to open its editor at all.
    int shown = 0;

  private:
    QTimer timer_;
};

// What the tables a write by an ID could reach hold, cell by cell (a blob as hex).
QString contentOf(const QString& file, const QStringList& tables) {
    // A separate connection, so the snapshot reads what is in the file and not what the dialog
    // holds.
    db::Connection c;
    c.open(file);
    QStringList lines;
    for (const QString& t : tables) {
        lines << t + u':';
        // Rows in rowid order, so two snapshots of the same table compare line by line.
        for (const QVariantList& row :
             c.execute(QStringLiteral("Select * From %1 Order By rowid").arg(t)).rows) {
            QStringList cells;
            for (const QVariant& v : row) {
                // NULL is written as NULL, a blob as x followed by its hex, and anything else as
                // its text: a blob x'41' becomes x41.
                cells << (v.isNull()                            ? QStringLiteral("NULL")
                          : v.typeId() == QMetaType::QByteArray ? "x" + v.toByteArray().toHex()
                                                                : v.toString());
            }
            lines << cells.join(u'|');
        }
    }
    return lines.join(u'\n');
}

// Every project table that a write by ID could reach, and the two tables of the dictionary file.
const QStringList kProjectTables = {"Documents",        "Partners",
                                    "ForestDeclaration", "ForestDeclaration_UsageTypes",
                                    "ForestData",        "ForestLayers"};
const QStringList kDictionaryTables = {"Documents", "Partners"};

// Another program rebuilds a table without its key (as "CREATE TABLE ... AS SELECT" does) while
// the dialog is open, and gives a second row the ID of one the dialog shows. Every write a
// person's act makes on the row they chose goes to it alone, or, since which of the two they
// chose nobody can tell, is refused with the table, the file and the key named: nothing is
// written, in the project or in the dictionary, whatever the act (a page's delete, an editor's
// scan, clear or e-mail, a grid's cell or row, the exchange with the dictionary).
TEST_F(DeclarationDialog, EveryWriteByAnIdAnotherRowSharesIsRefusedAndWritesNothing) {
    // One act of a person on the row they chose, and the table rebuilt under it with a second row
    // of the same ID.
    struct Case {
        const char* name;
        const char* setup;  // beside the fixture's rows, before the dialog opens
        bool dictionary;    // the rebuilt table is the dictionary's
        const char* table;
        const char* second;  // the rows the other program adds
        // The ID the two rows share, expected in the refusal's text.
        int key;
        // Runs the person's act. It calls rebuild at the point the case needs: before the page is
        // shown, or inside an editor that is already open.
        std::function<void(TfmDeclaration&, const std::function<void()>& rebuild)> act;
    };
    // Shows the page and makes the row with the given ID current, so the act works on it.
    const auto page = [](TfmDeclaration& form, QWidget* tab, db::Query* q, int id) {
        form.pc->setCurrentWidget(tab);
        QApplication::processEvents();
        ASSERT_TRUE(q->locate("ID", id));
    };
    // Presses a named button of the dialog and processes events, so the refusal has been shown
    // before the case's checks.
    const auto click = [](TfmDeclaration& form, const char* name) {
        auto* b = form.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
        QApplication::processEvents();
    };
    // Gives document 1 a code, a file and a signature blob, so the editor has a scan to replace or
    // clear.
    const char* scans =
        "Update Documents Set Doc_Code = '0101', File_Name = 'a.pdf', File_Ext = 'PDF', "
        "File_Obj = x'41', File_Sign = x'53' Where ID = 1";
    // The second document has ID 1, the same as the project's document.
    const char* secondDocument =
        "Insert Into Documents (ID, Doc_Type, Doc_Code, Doc_Name, Doc_Number, Doc_Date, "
        "File_Name, File_Ext, File_Obj) Values (1, 1, '0101', 'Договор Б', '16', '2023-06-01', "
        "'b.pdf', 'PDF', x'42')";
    // The second partner takes ID 1, the same as the project's partner.
    const char* secondPartner =
        "Insert Into Partners (ID, PartnerType_ID, Org_Name) Values (1, 0, 'ООО Бета')";
    QString scan;  // a file the person loads, in the case's own folder
    const Case cases[] = {
        {"the documents page's delete", "", false, "Documents", secondDocument, 1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             // Rebuilt before the page is shown, so the row the person chooses is already one of
             // two.
             rebuild();
             page(form, form.tsDocs, form.dm->qDocs, 1);
             fake.answers.push_back(ui::Answer::Yes);
             click(form, "bbDocDel");
         }},
        {"the partners page's delete", "", false, "Partners", secondPartner, 1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             rebuild();
             page(form, form.tsPartners, form.dm->qPartners, 1);
             fake.answers.push_back(ui::Answer::Yes);
             click(form, "bbPartnerDel");
         }},
        {"the document editor opened on a shared ID", scans, false, "Documents", secondDocument,
         1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             rebuild();
             page(form, form.tsDocs, form.dm->qDocs, 1);
             // The editor must refuse to open on a shared ID. Any editor that shows is closed and
             // counted, so the click cannot leave the test waiting.
             const ClosesWhenShown<TfmDocument> editor;
             click(form, "bbDocEdit");
             EXPECT_EQ(editor.shown, 0);
         }},
        {"the partner editor opened on a shared ID", "", false, "Partners", secondPartner, 1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             rebuild();
             page(form, form.tsPartners, form.dm->qPartners, 1);
             const ClosesWhenShown<TfmPartner> editor;
             click(form, "bbPartnerEdit");
             EXPECT_EQ(editor.shown, 0);
         }},
        {"a new scan in the document editor", scans, false, "Documents", secondDocument, 1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             // Here the editor opens first and the table is rebuilt inside it, so the refusal must
             // come when the editor stores the new scan.
             page(form, form.tsDocs, form.dm->qDocs, 1);
             forestrytest::whenShown<TfmDocument>([&](TfmDocument& d) {
                 rebuild();
                 fake.openNames = {scan};
                 // Load, then OK, then reject. Reject ends the editor's modal loop if the refused
                 // OK left it open.
                 d.bbLoadFileClick();
                 d.bbOk->click();
                 d.reject();
             });
             click(form, "bbDocEdit");
         }},
        {"the document editor's «Очистить»", scans, false, "Documents", secondDocument, 1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             page(form, form.tsDocs, form.dm->qDocs, 1);
             forestrytest::whenShown<TfmDocument>([&](TfmDocument& d) {
                 rebuild();
                 // Yes to the editor's question before the scan is cleared.
                 fake.answers.push_back(ui::Answer::Yes);
                 d.lbClearFileClick();
                 d.bbOk->click();
                 d.reject();
             });
             click(form, "bbDocEdit");
         }},
        {"an e-mail in the partner editor", "", false, "Partners", secondPartner, 1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             page(form, form.tsPartners, form.dm->qPartners, 1);
             forestrytest::whenShown<TfmPartner>([&](TfmPartner& d) {
                 rebuild();
                 d.qPartner->fieldByName("Email").setValue(QStringLiteral("alfa@les.ru"));
                 d.bbOk->click();
                 d.reject();
             });
             click(form, "bbPartnerEdit");
         }},
        {"the dictionary list's editor from «Из справочника»", "", true, "Documents",
         "Insert Into Documents (ID, Doc_Type, Doc_Code, Doc_Name, Doc_Number, File_Obj) Values "
         "(5, 1, '0101', 'Договор A', '1', x'41'), (5, 1, '0101', 'Договор B', '2', x'42')",
         5,
         [&](TfmDeclaration& form, const auto& rebuild) {
             // The dictionary's documents are rebuilt with two rows of ID 5, named A and B.
             rebuild();
             form.pc->setCurrentWidget(form.tsDocs);
             // The real list dialog runs instead of a scripted answer, so its own edit button can
             // be pressed. The handler is reset after the click.
             fake.lookupHandler = RunSprSelect;
             const ClosesWhenShown<TfmDocument> editor;
             forestrytest::whenShown<TfmSprSelect>([&](TfmSprSelect& list) {
                 // Row A is chosen, and its edit must refuse because B shares its ID.
                 ASSERT_TRUE(list.q->locate("Doc_Name", QStringLiteral("Договор A")));
                 list.bbEdit->click();
                 list.reject();
             });
             click(form, "bbDocFromDictionary");
             fake.lookupHandler = nullptr;
             EXPECT_EQ(editor.shown, 0);
         }},
        {"«В справочник» of a partner", "", false, "Partners", secondPartner, 1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             rebuild();
             page(form, form.tsPartners, form.dm->qPartners, 1);
             click(form, "bbPartnerToDictionary");
         }},
        {"an appendix cell cleared", "Insert Into ForestData (ID, Data_Type, ObjNumber, Quarter) "
                                     "Values (1, 1, 'L1', '12')",
         false, "ForestData",
         "Insert Into ForestData (ID, Data_Type, ObjNumber, Quarter) Values (1, 1, 'L2', '12')", 1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             rebuild();
             form.pc->setCurrentWidget(form.tsData);
             form.tcDataType->setCurrentIndex(0);
             QApplication::processEvents();
             // Column 6 of the appendix grid is selected before the clear, so the clear aims at
             // that cell.
             form.grData->setSelectedColumn(6);  // the quarter
             trigger(form, "aDataClearCell");
         }},
        {"an appendix row deleted", "Insert Into ForestData (ID, Data_Type, ObjNumber) Values "
                                    "(1, 1, 'L1')",
         false, "ForestData",
         "Insert Into ForestData (ID, Data_Type, ObjNumber) Values (1, 1, 'L2')", 1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             rebuild();
             form.pc->setCurrentWidget(form.tsData);
             form.tcDataType->setCurrentIndex(0);
             QApplication::processEvents();
             fake.answers.push_back(ui::Answer::Yes);
             trigger(form, "aDataDelRow");
         }},
        {"a usage type deleted",
         "Insert Into ForestDeclaration (ID) Values (1); Insert Into "
         "ForestDeclaration_UsageTypes (ID, Declaration_ID, UsageType_ID) Values (1, 1, '9002')",
         false, "ForestDeclaration_UsageTypes",
         "Insert Into ForestDeclaration_UsageTypes (ID, Declaration_ID, UsageType_ID) Values (1, "
         "1, '9010')",
         1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             // The usage type row 1 of header 1 now shares its ID with a 9010 row, and the delete
             // must refuse.
             rebuild();
             fake.answers.push_back(ui::Answer::Yes);
             form.sbUsageTypesDel->click();
             QApplication::processEvents();
         }},
        {"an object's cell cleared", "", false, "ForestLayers",
         "Insert Into ForestLayers (ID, Layer_Type, LayerMI_ID, ObjNumber, Forestry_ID, Quarter) "
         "Values (1, 1, 2, '3', 'TF2', '12')",
         1,
         [&](TfmDeclaration& form, const auto& rebuild) {
             rebuild();
             form.pc->setCurrentWidget(form.tsObjectList);
             QApplication::processEvents();
             ASSERT_TRUE(form.dm->qLayers->locate("ID", 1));
             // The located map object's row, at column 5, becomes the current cell for the clear.
             form.grLayers->setCurrentIndex(
                 form.grLayers->model()->index(form.dm->qLayers->currentRow(), 5));
             trigger(form, "aLayersClearCell");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh project for each case, so one case's rebuilt table cannot reach the next.
        project = std::make_unique<Project>();
        // The scan file lies in this case's project folder, and the editor's load picks it through
        // the open names.
        scan = project->dir.file("new.pdf");
        testsupport::writeAll(scan, "%PDF new");
        fake.messages.clear();
        fake.answers.clear();
        // An empty setup is skipped instead of executing an empty statement.
        if (*c.setup != '\0') {
            project->exec(QString::fromUtf8(c.setup));
        }
        // The file whose table the other program rebuilds, and the file the refusal must name.
        const QString file =
            c.dictionary ? project->dir.file("forestry_dictionary.db") : project->dbFile();
        QString before;
        QString dictionaryBefore;
        bool rebuilt = false;
        // Another connection copies the table without its key, drops the original, renames the
        // copy and adds the second rows. Both snapshots are taken after that, so a later
        // difference can only come from the dialog.
        const auto rebuild = [&] {
            db::Connection other;
            other.open(file);
            other.execute(QStringLiteral("Create Table fx_Copy As Select * From %1; Drop Table "
                                         "%1; Alter Table fx_Copy Rename To %1;")
                              .arg(QLatin1String(c.table)) +
                          QString::fromUtf8(c.second));
            before = contentOf(project->dbFile(), kProjectTables);
            dictionaryBefore =
                contentOf(project->dir.file("forestry_dictionary.db"), kDictionaryTables);
            rebuilt = true;
        };
        openDialog(*project, [&](TfmDeclaration& form) { c.act(form, rebuild); });
        // The act did reach the rebuild, so the checks below are about a table with a shared ID.
        ASSERT_TRUE(rebuilt);
        // Project and dictionary are unchanged byte for byte in every table a write by ID could
        // reach.
        EXPECT_EQ(contentOf(project->dbFile(), kProjectTables), before);
        EXPECT_EQ(contentOf(project->dir.file("forestry_dictionary.db"), kDictionaryTables),
                  dictionaryBefore);
        const QString told = fake.texts().join(u'\n');
        // The refusal names the table, the absolute path of its file and the shared key. For the
        // partners page's delete this is Partners, the project file and 1.
        EXPECT_TRUE(told.contains(QStringLiteral("В таблице %1 файла \"%2\" несколько строк с "
                                                 "ключом %3: ")
                                      .arg(QLatin1String(c.table), QFileInfo(file).absoluteFilePath())
                                      .arg(c.key)))
            << told.toStdString();
    }
}

// A project received from another office shows its partners through a view whose recursive
// query never ends, its rows fast or each of them slow (a text of 16 MB built per row): the
// opening is stopped at the run limit with a message naming the project file, the window
// answers, and the project is as it was.
TEST_F(DeclarationDialog, APartnersViewThatNeverEndsIsStoppedAndNamedWhetherItsRowsAreFastOrSlow) {
    // Two views that never end, one returning rows quickly and one slowly.
    const struct {
        const char* name;
        // The recursive query's continue condition. Both conditions always hold, so the recursion
        // never stops by itself.
        const char* condition;
    } views[] = {
        {"fast rows", "1"},
        {"slow rows", "length(replace(hex(zeroblob(8000000 + i % 2)), '0', 'a')) > 0"},
    };
    // The partners table is renamed so that the view can take its name.
    project->exec("Alter Table Partners Rename To Other_Program_Partners");
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        fake.messages.clear();
        // The outer filter n.i < 0 never matches, so the view returns no row while its recursion
        // runs on.
        project->exec(QStringLiteral("Drop View If Exists Partners; Create View Partners As With "
                                     "Recursive n(i) As (Select 1 Union All Select i + 1 From n "
                                     "Where %1) Select p.* From Other_Program_Partners p, n "
                                     "Where n.i < 0")
                          .arg(QLatin1String(view.condition)));
        // The file's bytes, compared after the opening to show nothing was written.
        const QByteArray before = testsupport::readAll(project->dbFile());
        // Scoped to one case, so each view is opened under the same limit.
        const db::ScopedRunLimit limit(500);
        QElapsedTimer clock;
        clock.start();
        bool shown = false;
        openDialog(*project, [&](TfmDeclaration& form) {
            shown = form.isVisible();
            // The partners query did not open, yet the window showed.
            EXPECT_FALSE(form.dm->qPartners->isOpen());
        });
        EXPECT_TRUE(shown);
        // The opening ended within 20 seconds for both views, well before a never-ending query
        // could finish.
        EXPECT_LT(clock.elapsed(), 20000);
        // One error message, naming the project file in quotes and saying that the query was
        // stopped.
        ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(fake.messages[0].caption, "Ошибка");
        EXPECT_TRUE(fake.messages[0].text.contains("\"" + project->dbFile() + "\""))
            << fake.messages[0].text.toStdString();
        EXPECT_TRUE(fake.messages[0].text.contains("остановлен"))
            << fake.messages[0].text.toStdString();
        EXPECT_TRUE(testsupport::readAll(project->dbFile()) == before);
    }
}

}  // namespace

namespace {

// --- What the window shows is what the commands read --------------------------------------------

// The map object's quarter and total area typed into its row on "Список объектов" (Return after
// each, as in any grid) and seen there; then «Декларация (Xml-файл)»: the document files them,
// and no finding misses the quarter the grid shows.
TEST_F(DeclarationDialog, TheObjectListAsTypedIsWhatTheXmlFiles) {
    // Object 1's quarter and area are cleared, so only the typed values can reach the XML.
    project->exec("Update ForestLayers Set Quarter = NULL, OverallArea = NULL Where ID = 1");
    const QString target = project->dir.file("out");
    // The XML folder the run is offered.
    fake.saveNames = {target};
    openDialog(*project, [&](TfmDeclaration& form) {
        form.pc->setCurrentWidget(form.tsObjectList);
        QApplication::processEvents();
        ASSERT_EQ(form.dm->qLayers->fieldByName("ObjNumber").asString(), "1");
        // Typed into the grid's first row with Return after each value, as a person does.
        forestrytest::typeIntoCell(form.grLayers, 0, "Quarter", "21");
        forestrytest::typeIntoCell(form.grLayers, 0, "OverallArea", "2.5");
        EXPECT_EQ(form.grLayers->cellText(0, form.grLayers->columnOf("Quarter")), "21");
        EXPECT_EQ(form.grLayers->cellText(0, form.grLayers->columnOf("OverallArea")), "2.5");
        form.bbXml->click();
        // The run leaves the object list stored, not in editing.
        EXPECT_FALSE(form.dm->qLayers->isEditing());
    });
    // No finding names object 1, so the quarter the grid shows reached the checks.
    for (const QString& text : fake.texts()) {
        EXPECT_FALSE(text.contains("объекта \"1\"")) << text.toStdString();
    }
    const xml::Document doc = xml::Document::load(target + "/forestDeclaration.xml");
    const xml::Namespaces ns{{"d", "http://rosleshoz.gov.ru/xmlns/forestDeclaration/4.4"},
                             {"ct", "http://rosleshoz.gov.ru/xmlns/cTypes/4.3"}};
    // Selects the location row of object number 1 in the declaration namespace. The quarter and
    // the area are read from it.
    const QString row = "//d:locationInformation/d:row[d:objectNumber = '1']";
    EXPECT_EQ(doc.evaluate("string(" + row + "/d:location/ct:quarter)", ns), "21");
    EXPECT_EQ(doc.evaluate("string(" + row + "/d:overallArea)", ns), "2.5");
}

// A value left pending on each page (a header box, the object list's row, an appendix row with
// its cell's editor still open), then each command that reads the project's rows: it reads
// what the window shows. When the object list's row cannot be stored, the command stops there.
class DeclarationPendingEdits : public ::testing::Test {
  protected:
    using Edit = forestrytest::PendingEdit<TfmDeclaration>;
    using Command = forestrytest::ReadingCommand<TfmDeclaration>;

    // Reads one stored value as text, so each edit can tell whether it reached the file.
    QString stored(const QString& sql) const { return project->scalar(sql).toString(); }
    static void show(TfmDeclaration& form, QWidget* page) {
        form.pc->setCurrentWidget(page);
        QApplication::processEvents();
    }
    static void press(TfmDeclaration& form, const char* button) {
        auto* b = form.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Fires a named action without processing events, unlike the free helper of the same name.
    // Inside the class this one hides the free one.
    static void trigger(TfmDeclaration& form, const char* action) {
        auto* a = form.findChild<QAction*>(QLatin1String(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    // Opens the dialog on this fixture's project and runs the given steps in it.
    void open(const std::function<void(TfmDeclaration&)>& drive) { openDialog(*project, drive); }

    // Three pending values: the object list's quarter in a grid cell, the header's signer
    // organisation in its box, and the appendix quarter with its cell editor left open. Each comes
    // with how to read its stored value.
    std::vector<Edit> edits() {
        return {
            forestrytest::cellEdit<TfmDeclaration>(
                "Список объектов", [](TfmDeclaration& f) { show(f, f.tsObjectList); },
                [](TfmDeclaration& f) { return f.grLayers; }, "Quarter", 1,
                [this] { return stored("Select Quarter From ForestLayers Where ID = 1"); }),
            forestrytest::boxEdit<TfmDeclaration>(
                "Общие сведения", [](TfmDeclaration& f) { show(f, f.tsBasics); }, "edSignerOrg",
                [this] { return stored("Select Signer_Org From ForestDeclaration"); },
                [](TfmDeclaration& f) { return f.qDec; }),
            forestrytest::cellEdit<TfmDeclaration>(
                "Приложения", [](TfmDeclaration& f) { show(f, f.tsData); },
                [](TfmDeclaration& f) { return f.grData; }, "Quarter", 1,
                [this] { return stored("Select Quarter From ForestData Where ID = 1"); }, true),
        };
    }

    // Each command has a name, how to run it, and an optional check of what it wrote given the
    // shown values.
    std::vector<Command> commands() {
        return {
            {"«Декларация (Xml-файл)»",
             [this](TfmDeclaration& f, forestrytest::WatchingServices& s) {
                 // A new folder for each run, so the check reads only this run's file.
                 s.saveNames = {project->dir.file("xml" + QString::number(++runs))};
                 f.bbXml->click();
             },
             [this](TfmDeclaration&, const QStringList& v) {
                 const QByteArray written = testsupport::readAll(
                     project->dir.file("xml" + QString::number(runs)) + "/forestDeclaration.xml");
                 // The first and third shown values, the object list's and the appendix's
                 // quarters, must both appear in the file.
                 for (const QString& quarter : {v[0], v[2]}) {
                     EXPECT_TRUE(written.contains(("<ct:quarter>" + quarter + "</ct:quarter>").toUtf8()))
                         << quarter.toStdString();
                 }
             }},
            {"«Декларация (отчет)»",
             [](TfmDeclaration& f, forestrytest::WatchingServices&) { f.bbReport->click(); },
             nullptr},
            {"документ «В справочник»",
             [](TfmDeclaration& f, forestrytest::WatchingServices&) {
                 show(f, f.tsDocs);
                 press(f, "bbDocToDictiomary");
             },
             nullptr},
            {"документ «Из справочника»",
             [](TfmDeclaration& f, forestrytest::WatchingServices& s) {
                 show(f, f.tsDocs);
                 s.lookupAnswers = {std::nullopt};
                 press(f, "bbDocFromDictionary");
             },
             nullptr},
            {"лесопользователь «В справочник»",
             [](TfmDeclaration& f, forestrytest::WatchingServices&) {
                 show(f, f.tsPartners);
                 press(f, "bbPartnerToDictionary");
             },
             nullptr},
            {"лесопользователь «Из справочника»",
             [](TfmDeclaration& f, forestrytest::WatchingServices& s) {
                 show(f, f.tsPartners);
                 s.lookupAnswers = {std::nullopt};
                 press(f, "bbPartnerFromDictionary");
             },
             nullptr},
            {"«Добавить строки» из той же таблицы",
             [](TfmDeclaration& f, forestrytest::WatchingServices& s) {
                 show(f, f.tsData);
                 // No to the question this command asks, so the rows are added from the same
                 // table.
                 s.answers = {ui::Answer::No};
                 auto* item = f.pmAddRows->findChild<QAction*>("miAddRows1");
                 ASSERT_NE(item, nullptr);
                 item->trigger();
             },
             [this](TfmDeclaration&, const QStringList& v) {
                 // The row copied has the quarter the grid showed.
                 EXPECT_EQ(project->count("ForestData Where Quarter = '" + v[2] + "'"), 2);
             }},
            {"«Добавить строку» с выбором объекта",
             [](TfmDeclaration& f, forestrytest::WatchingServices& s) {
                 show(f, f.tsData);
                 // The lookup answers an object key made of three parts, so the new row is bound
                 // to that object.
                 s.lookupAnswers = {QVariant(objectkey::Of(QStringList{"2", "TF1", "TS1"}))};
                 trigger(f, "aDataAddRow");
             },
             nullptr},
        };
    }

    // Counts what each command asked and wrote, for the shared checks.
    forestrytest::WatchingServices fake;
    std::unique_ptr<Project> project = std::make_unique<Project>();
    // Folder counter shared by each XML run and its check.
    int runs = 0;
};

TEST_F(DeclarationPendingEdits, EveryCommandReadsWhatTheWindowShows) {
    // Appendix row 1 with quarter 5, so the appendix edit has a stored row to change.
    project->exec("Insert Into ForestData (ID, Data_Type, ObjNumber, Quarter) Values (1, 1, 'L1', '5')");
    forestrytest::checkCommandsReadWhatIsShown<TfmDeclaration>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands());
}

TEST_F(DeclarationPendingEdits, AnObjectRowTheProjectRefusesStopsEveryCommand) {
    project->exec("Insert Into ForestData (ID, Data_Type, ObjNumber, Quarter) Values (1, 1, 'L1', '5')");
    // The shared check runs every command with each pending value and expects the command to stop
    // when the object list cannot be stored.
    forestrytest::checkCommandsStopOnAnEditNotStored<TfmDeclaration>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands(),
        [this] {
            // A trigger refuses every update of the map objects, and its text is the refusal
            // expected.
            project->exec(
                "Create Trigger refuse_layers Before Update On ForestLayers Begin Select "
                "Raise(Abort, 'объекты меняет только карта'); End");
        },
        "объекты меняет только карта");
}

}  // namespace
