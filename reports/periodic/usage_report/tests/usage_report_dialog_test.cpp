// The forest use report dialog, opened through the report dialog frame on a project made from
// the template, driven offscreen with scripted message boxes, save dialogs, clipboard and
// lookup picker.

#include "reports/periodic/usage_report/usage_report_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/document_dialog.h"
#include "core/dialogs/partner_dialog.h"
#include "core/testing/grid_input.h"
#include "core/testing/grid_keys.h"
#include "core/testing/other_workplace.h"
#include "core/testing/pending_edits.h"
#include "core/testing/paste_catalogue.h"
#include "core/testing/recorded_clipboard.h"
#include "core/testing/report_dialog.h"
#include "core/testing/write_lock.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/testsupport/printers.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/testing/layout_check.h"
#include "reports/periodic/common/tests/period_cases.h"
#include "reports/periodic/skeleton/tests/reading_commands.h"
#include "reports/periodic/usage_report/tests/fixture.h"

namespace {

using forestrytest::selectColumn;
using forestrytest::type;
using ui::Answer;
using usagetest::Project;

// A report in progress: a header, rows in every section, a document with a file.
const char kRows[] = R"(
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID, LandType_ID, Value, ID_OLD) VALUES
  ('0050', 'Комитет лесного хозяйства Московской области', '50', '1', '50', '50');
INSERT INTO d_Tracts (ID, Content, Subject_ID, SubForestry_ID) VALUES
  ('T_1', 'Урочище Тестовое', '50', '50:G_U3098');
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Series, Doc_Name, Doc_Date, File_Name,
                       File_Ext, File_Obj) VALUES
  (1, 1, '12/3', NULL, 'Договор аренды', '2020-01-15', NULL, NULL, NULL),
  (2, 1, '7', NULL, 'Доверенность', '2023-05-04', NULL, NULL, NULL),
  (3, 3, 'С-1', NULL, 'Схема', NULL, 'plan.pdf', 'pdf', X'25504446');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Phone, Emp_FirstName,
                      Emp_LastName, Emp_Post, Emp_Document_ID, Emp_Address) VALUES
  (1, 0, 'ООО Лес', '7701234567', '1027700132195', '12', 'Иван', 'Петров', 'Директор', 2,
   'Москва');
INSERT INTO FUR_Header (FurNumber, DateBegin, DateEnd, Subject_ID, ExAuthority_ID, Forestry_ID,
                        Partner_ID, Signer_Date, Contract_ID, Contract_RegNumber,
                        Contract_RegDate) VALUES
  ('5', '2024-01-01', '2024-12-31', '50', '0050', '50:G_01531', 1, '2025-01-20', 1, 'R-1',
   '2020-02-01');
INSERT INTO FUR_WoodHarvesting (ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit,
    CuttingArea, AreaSquare, AreaCutting, Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID,
    Wood_ID, Sortiment_ID, Value, Note) VALUES
  (1, '50:G_01531', '50:G_U3098', 'T_1', '12', '3', 'Л-1', 1.5, 1.25, '3510001', '1', '0001',
   '100100', '000001', '1', 120.5, 'первая'),
  (2, '50:G_01531', '50:G_U3103', NULL, '14', '1', 'Л-2', 2.75, 2.5, '3510002', '2', '0003',
   '100200', '000002', '2', 80, NULL);
INSERT INTO FUR_NotWoodHarvesting (ID, UsageType_ID, Forestry_ID, SubForestry_ID, Tract_ID,
    Quarter, TaxationUnit, Area, Resource_ID, UnitType_ID, Volume) VALUES
  (1, '2', '50:G_01534', '50:G_U3148', 'P_3179', '7', '2', 10.25, '1', '168', 3);
INSERT INTO FUR_Measures (ID, Measure_ID, Object_ID, Forestry_ID, SubForestry_ID, Quarter,
    TaxationUnit, CuttingArea, Area, Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID, Wood_ID,
    Sortiment_ID, Value, CommercialValue) VALUES
  (1, '100', '0001', '50:G_01531', '50:G_U3098', '1', '4', 'Л-9', 0.5, '3510003', '2', '0001',
   '100100', '000001', '3', 7.5, 5.5);
INSERT INTO FUR_Attachments (ID, Attachment_ID) VALUES (1, 3);
)";

void processFor(int ms) {
    QTest::qWait(ms);
}

class UsageReportDialog : public ::testing::Test {
  protected:
    void SetUp() override { project = std::make_unique<Project>(kRows); }

    // Opens the dialog through the frame, lets it load, runs drive and closes it when drive
    // left it open.
    void open(const std::function<void(TfmUsageReport&)>& drive) {
        forestrytest::openReportDialog<TfmUsageReport>(project->path(),
                                                       QStringLiteral("UsageReportDialog"), drive);
    }

    static void page(TfmUsageReport& form, const char* name) {
        form.pc->setCurrentWidget(form.findChild<QWidget*>(name));
        QApplication::processEvents();
    }
    static ui::DataGrid* grid(TfmUsageReport& form, const char* name) {
        return form.findChild<ui::DataGrid*>(name);
    }
    static void cell(ui::DataGrid* g, int row, int column) {
        g->setFocus();
        g->setCurrentIndex(g->model()->index(row, column));
    }

    QVariant sql(const QString& text) const { return project->scalar(text); }
    int count(const QString& table) const {
        return sql(QStringLiteral("Select Count(*) From ") + table).toInt();
    }

    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
};

// --- Opening ----------------------------------------------------------------------------------

TEST_F(UsageReportDialog, OpeningCreatesTheOneHeaderRowOnceAndLogsTheOpening) {
    project = std::make_unique<Project>();
    bool loaded = false;
    open([&](TfmUsageReport& form) {
        loaded = form.qAtt->isOpen();
        EXPECT_EQ(form.windowTitle(), "Отчет об использовании лесов");
        EXPECT_EQ(form.pc->currentWidget(), form.tsHeader);
        // The widths the load sets, at a window scale of 100 %.
        EXPECT_EQ(grid(form, "grWoodHarvesting")->columnWidth(11), 400);
        EXPECT_EQ(grid(form, "grMeasures")->columnWidth(17), 100);
        EXPECT_EQ(form.qHdr->recordCount(), 1);
        // The shared editors, unless a test puts its own in place.
        using Editor = bool (*)(QWidget*, TdmFDac&, QVariant&);
        ASSERT_NE(form.DocumentEditor.target<Editor>(), nullptr);
        EXPECT_EQ(*form.DocumentEditor.target<Editor>(), &EditDocument);
        EXPECT_EQ(*form.PartnerEditor.target<Editor>(), &EditPartner);
    });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(count("FUR_Header"), 1);
    EXPECT_EQ(sql("Select Count(*) From FUR_Header Where FurNumber is NULL and DateBegin is NULL "
                  "and Subject_ID is NULL and Partner_ID is NULL and Contract_RegDate is NULL")
                  .toInt(),
              1);
    open(nullptr);
    EXPECT_EQ(count("FUR_Header"), 1);
    const QString log = project->log();
    EXPECT_EQ(log.count("Открытие окна отчета об использовании лесов..."), 2);
    EXPECT_EQ(log.count("Соединение с БД: " + project->dbFile()), 2);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

TEST_F(UsageReportDialog, GridsAreScaledAtLoad) {
    project->writeSettings(QStringLiteral("fmUsageReport"), 1200, 800, 150);
    open([&](TfmUsageReport& form) {
        EXPECT_DOUBLE_EQ(form.dm->cWinScale, 1.5);
        EXPECT_EQ(grid(form, "grWoodHarvesting")->columnWidth(1), 225);
        EXPECT_EQ(grid(form, "grMeasures")->columnWidth(17), 150);
        EXPECT_EQ(grid(form, "grAttachments")->columnWidth(1), 900);
        EXPECT_EQ(form.size(), QSize(1200, 800));
    });
}

TEST_F(UsageReportDialog, MissingDatabaseIsReportedAndTheDialogClosesItself) {
    QFile::remove(project->dbFile());
    bool visible = true;
    open([&](TfmUsageReport& form) { visible = form.isVisible(); });
    EXPECT_FALSE(visible);
    ASSERT_EQ(fake.texts().size(), 1);
    EXPECT_EQ(fake.texts()[0], "Файл базы данных \"" + project->dbFile() + "\" не найден.");
    EXPECT_FALSE(QFile::exists(project->dbFile()));
}

TEST_F(UsageReportDialog, AFailingLoadIsReportedAndTheDialogStaysOpen) {
    project->exec("Drop Table FUR_Measures");
    open([&](TfmUsageReport& form) {
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.qWH->isOpen());
        EXPECT_TRUE(form.qNotWH->isOpen());
        EXPECT_FALSE(form.qMeas->isOpen());
        EXPECT_FALSE(form.qAtt->isOpen());
    });
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_TRUE(fake.messages[0].text.contains("FUR_Measures"));
    EXPECT_TRUE(project->log().contains("tmrTimer: "));
}

// A project received from another office shows its partners through a view whose recursive
// query never ends: the opening is stopped with a message naming the project file, the window
// answers, and the project is as it was.
TEST_F(UsageReportDialog, APartnersViewThatNeverEndsIsStoppedAndNamedNotFrozen) {
    project->exec(
        "Alter Table Partners Rename To Other_Program_Partners;"
        "Create View Partners As With Recursive n(i) As (Select 1 Union All Select i + 1 From "
        "n) Select p.* From Other_Program_Partners p, n Where n.i < 0");
    const QByteArray before = testsupport::readAll(project->dbFile());
    const db::ScopedRunLimit limit(300);
    QElapsedTimer clock;
    clock.start();
    open([&](TfmUsageReport& form) {
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.dm->qPartners->isOpen());
    });
    EXPECT_LT(clock.elapsed(), 30000);
    ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_TRUE(fake.messages[0].text.contains("\"" + project->dbFile() + "\""))
        << fake.messages[0].text.toStdString();
    EXPECT_TRUE(fake.messages[0].text.contains("остановлен"))
        << fake.messages[0].text.toStdString();
    EXPECT_TRUE(testsupport::readAll(project->dbFile()) == before);
}

// --- Header pickers and buttons -----------------------------------------------------------

TEST_F(UsageReportDialog, HeaderSubjectClearsTheForestryOnlyWhenItChanges) {
    open([&](TfmUsageReport& form) {
        QAction* subject = form.headerAction("aSubjectSelect");
        fake.lookupAnswers = {QVariant("50")};  // the subject already set
        subject->trigger();
        ASSERT_EQ(fake.lookups.size(), 1);
        const ui::LookupRequest& r = fake.lookups[0];
        EXPECT_EQ(r.caption, "Субъект РФ");
        EXPECT_EQ(r.sql, "Select ID, ID, Content From d_Subjects");
        EXPECT_EQ(r.code.toString(), "50");
        EXPECT_EQ(r.sortField, "ID");
        EXPECT_EQ(r.columnWidths, QList<int>({30, 300}));
        EXPECT_EQ(sql("Select Forestry_ID From FUR_Header").toString(), "50:G_01531");

        fake.lookupAnswers = {QVariant("77")};
        subject->trigger();
        EXPECT_EQ(sql("Select Subject_ID From FUR_Header").toString(), "77");
        EXPECT_TRUE(sql("Select Forestry_ID From FUR_Header").isNull());
        EXPECT_EQ(sql("Select ExAuthority_ID From FUR_Header").toString(), "0050");
        EXPECT_EQ(form.findChild<QLineEdit*>("edSubject")->text(), "Москва");

        // The authority list is limited to the header's subject, bound as a value.
        form.headerAction("aExAutoritySelect")->trigger();
        const ui::LookupRequest& a = fake.lookups.last();
        EXPECT_EQ(a.caption, "Орган гос. власти");
        EXPECT_EQ(a.baseFilter, "Subject_ID = :Subject_ID");
        EXPECT_EQ(a.baseFilterValues, QVariantList({"77"}));
        EXPECT_EQ(a.rowLines, 2);
        EXPECT_EQ(a.columnWidths, QList<int>({310, 100, 40}));
    });
}

TEST_F(UsageReportDialog, PartnerAndContractButtonsTakeWhatTheEditorsLeft) {
    open([&](TfmUsageReport& form) {
        form.PartnerEditor = [](QWidget*, TdmFDac& dm, QVariant& id) {
            EXPECT_EQ(id.toInt(), 1);
            dm.ExecSQL("Insert Into Partners (PartnerType_ID, Org_Name) Values (0, 'ООО Новый')",
                       {}, {}, true);
            id = dm.con->lastInsertRowId();
            return true;
        };
        form.DocumentEditor = [](QWidget*, TdmFDac& dm, QVariant& id) {
            EXPECT_EQ(id.toInt(), 1);
            dm.ExecSQL(
                "Insert Into Documents (Doc_Type, Doc_Name, Doc_Number, Doc_Date) Values "
                "(1, 'Договор', '99', '2021-03-04')",
                {}, {}, true);
            id = dm.con->lastInsertRowId();
            return true;
        };
        form.aPartnerSelect->trigger();
        EXPECT_EQ(form.cbPartner->currentText(), "ООО Новый");
        EXPECT_EQ(form.qHdr->state(), db::State::Edit);  // stored with the next post
        form.aContractSelect->trigger();
        EXPECT_EQ(sql("Select Doc_Name From Documents Where ID = (Select Contract_ID From "
                      "FUR_Header)")
                      .toString(),
                  "Договор");
        EXPECT_EQ(form.cbContract->currentText(), "Договор  №99 от 2021-03-04");
    });
    EXPECT_EQ(sql("Select Org_Name From Partners Where ID = (Select Partner_ID From FUR_Header)")
                  .toString(),
              "ООО Новый");
}

// --- Row pickers ------------------------------------------------------------------------------

TEST_F(UsageReportDialog, RowPickersCascadeAndTheForestryFilter) {
    project->exec("Delete From FUR_WoodHarvesting");
    open([&](TfmUsageReport& form) {
        page(form, "tsWoodHarvesting");
        ui::DataGrid* g = grid(form, "grWoodHarvesting");
        const auto pick = [&](int column, const QVariant& answer) {
            selectColumn(g, column);
            fake.lookupAnswers = {answer};
            form.aEditRow->trigger();
            return fake.lookups.last();
        };
        // With "По умолчанию": only the header's forestry. On an empty grid the choice appends
        // a row and posts it.
        ui::LookupRequest r = pick(1, "50:G_01531");
        EXPECT_EQ(r.caption, "Лесничество");
        EXPECT_EQ(r.sql, "Select ID, Content, LandType_name, ID From d_Forestries");
        EXPECT_EQ(r.baseFilter, "Subject_ID = :Subject_ID and ID = :ID");
        EXPECT_EQ(r.baseFilterValues, QVariantList({"50", "50:G_01531"}));
        EXPECT_EQ(count("FUR_WoodHarvesting"), 1);
        r = pick(2, "50:G_U3098");
        EXPECT_EQ(r.baseFilter, "Forestry_ID = :Forestry_ID");
        EXPECT_EQ(r.baseFilterValues, QVariantList({"50:G_01531"}));
        r = pick(3, "T_1");
        EXPECT_EQ(r.baseFilterValues, QVariantList({"50:G_U3098"}));
        EXPECT_EQ(g->cellText(0, 3), "Урочище Тестовое");
        EXPECT_EQ(count("FUR_WoodHarvesting"), 1);

        // The same forestry changes nothing; another one clears the sub-forestry and tract.
        pick(1, "50:G_01531");
        EXPECT_EQ(sql("Select Tract_ID From FUR_WoodHarvesting").toString(), "T_1");
        form.cbForestryFilter->setChecked(false);
        r = pick(1, "50:G_01534");
        EXPECT_EQ(r.baseFilter, "Subject_ID = :Subject_ID");
        EXPECT_EQ(r.baseFilterValues, QVariantList({"50"}));
        EXPECT_EQ(sql("Select Forestry_ID From FUR_WoodHarvesting").toString(), "50:G_01534");
        EXPECT_TRUE(sql("Select SubForestry_ID From FUR_WoodHarvesting").isNull());
        EXPECT_TRUE(sql("Select Tract_ID From FUR_WoodHarvesting").isNull());
        EXPECT_EQ(g->cellText(0, 1), "Истринское");

        // A plain dictionary column, through its ellipsis button; a cancelled picker stores
        // nothing.
        fake.lookupAnswers = {QVariant("3510002")};
        g->runButton(9);
        EXPECT_EQ(fake.lookups.last().caption, "Хозяйства");
        EXPECT_EQ(fake.lookups.last().sql, "Select ID, Content From d_Farms");
        EXPECT_EQ(fake.lookups.last().columnWidths, QList<int>({200}));
        EXPECT_EQ(sql("Select Farm_ID From FUR_WoodHarvesting").toString(), "3510002");
        fake.lookupAnswers = {std::nullopt};
        g->runButton(9);
        EXPECT_EQ(sql("Select Farm_ID From FUR_WoodHarvesting").toString(), "3510002");

        // Enter on a column without a button edits the cell.
        cell(g, 0, 4);
        form.aEditRow->trigger();
        EXPECT_NE(g->cellEditor(), nullptr);

        // The unit list shows full names; the grid shows the short one.
        page(form, "tsNotWoodHarvesting");
        ui::DataGrid* n = grid(form, "grNotWoodHarvesting");
        n->setSelectedColumn(9);
        fake.lookupAnswers = {QVariant("059")};
        form.aEditRow->trigger();
        EXPECT_EQ(fake.lookups.last().sql, "Select ID, Content From d_UnitTypes");
        EXPECT_EQ(n->cellText(0, 9), "га");
    });
}

TEST_F(UsageReportDialog, ForestryFilterWithoutHeaderForestryListsNothing) {
    project->exec("Update FUR_Header Set Forestry_ID = NULL");
    open([&](TfmUsageReport& form) {
        page(form, "tsMeasures");
        grid(form, "grMeasures")->setSelectedColumn(3);
        form.aEditRow->trigger();
        ASSERT_EQ(fake.lookups.size(), 1);
        EXPECT_EQ(fake.lookups[0].baseFilterValues, QVariantList({"50", ""}));
    });
}

TEST_F(UsageReportDialog, AttachmentPickerOffersTheDocumentsWithAFile) {
    project->exec("Delete From FUR_Attachments");
    open([&](TfmUsageReport& form) {
        page(form, "tsAttachments");
        ui::DataGrid* g = grid(form, "grAttachments");
        selectColumn(g, 1);
        fake.lookupAnswers = {QVariant(3)};
        form.aEditRow->trigger();
        const ui::LookupRequest& r = fake.lookups.last();
        EXPECT_EQ(r.caption, "Выбор вложения");
        EXPECT_EQ(r.sql, "Select ID, Doc_Number, File_Name From Documents");
        EXPECT_EQ(r.baseFilter, "not File_Name is NULL");
        EXPECT_EQ(r.filterField, "File_Name");
        EXPECT_TRUE(static_cast<bool>(r.editor));
        EXPECT_EQ(g->cellText(0, 1), "plan.pdf");
    });
    EXPECT_EQ(sql("Select Attachment_ID From FUR_Attachments").toInt(), 3);
}

// The wood-harvest rows with real keys: a key the row number does not take moves nothing, and
// the keys that open a combo box's list open a look-up cell's picker for its own row and do
// nothing on other cells.
TEST_F(UsageReportDialog, KeysOnTheRowsStayOnTheirRow) {
    const forestrytest::GridKeyCells cells = {
        "ID", "Quarter", "Tree", "Tree_ID", {"100200", "100100"}};
    open([&](TfmUsageReport& form) {
        page(form, "tsWoodHarvesting");
        forestrytest::checkGridKeys(
            grid(form, "grWoodHarvesting"), cells, fake,
            [&](const QVariant& id, const QString& column) {
                return sql(QStringLiteral("Select %1 From FUR_WoodHarvesting Where ID = %2")
                               .arg(column, id.toString()));
            });
    });
}

// --- Row commands -----------------------------------------------------------------------------

// A document the report attaches (the scheme "plan.pdf", attachment row 1) is named with its
// users when the documents page deletes it, and stays unless the user confirms; a document
// nothing attaches is asked about as every row is.
TEST_F(UsageReportDialog, DeletingAnAttachedDocumentNamesItsUsersAndKeepsItUnlessConfirmed) {
    project->exec("Insert Into Frp_Attachments (ID, Attachment_ID) Values (7, 3)");
    open([&](TfmUsageReport& form) {
        page(form, "tsDocs");
        ui::DataGrid* g = grid(form, "grDocs");
        g->setFocus();
        ASSERT_TRUE(form.dm->qDocs->locate("ID", 3));
        fake.answers = {Answer::No};
        form.aDelRow->trigger();
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_EQ(fake.messages[0].caption, "Предупреждение");
        EXPECT_EQ(fake.messages[0].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(fake.messages[0].text,
                  "Документ приложен как файл вложения:\n"
                  "Отчет об использовании лесов, строка 1\n"
                  "Отчет о воспроизводстве лесов, строка 7\n\n"
                  "Если удалить документ, эти вложения останутся без файла и не попадут в "
                  "xml-файл. Вы действительно хотите удалить документ?");
        EXPECT_EQ(count("Documents Where ID = 3"), 1);

        fake.answers = {Answer::Yes};
        form.aDelRow->trigger();
        EXPECT_EQ(count("Documents Where ID = 3"), 0);

        // Nothing attaches the power of attorney: the question of every row.
        ASSERT_TRUE(form.dm->qDocs->locate("ID", 2));
        fake.messages.clear();
        fake.answers = {Answer::No};
        form.aDelRow->trigger();
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_EQ(fake.messages[0].text, "Вы действительно хотите удалить строку?");
        EXPECT_EQ(count("Documents Where ID = 2"), 1);
    });
    // The XML run then names the attachment whose document is gone, by row and field.
    fake.messages.clear();
    fake.saveNames = {project->path() + "out"};
    open([&](TfmUsageReport& form) { form.bbXml->click(); });
    const QStringList texts = fake.texts();
    EXPECT_TRUE(
        texts.contains("Не найден документ поля \"Файл вложения\" в строке: 1: документ "
                       "удален из проекта."))
        << texts.join("\n").toStdString();
    EXPECT_EQ(texts.value(texts.size() - 1), "Создание xml-файла выполнено с ошибками.");
}

// Names Windows takes for devices are made safe alike in "files" and in the entry that names
// the file, signature included.
TEST_F(UsageReportDialog, DeviceNamesAreMadeSafeInFilesAndInTheEntry) {
    project->exec("Update Documents Set File_Name = 'nul.pdf', File_Sign = X'3082' Where ID = 3");
    fake.saveNames = {project->path() + "out"};
    open([&](TfmUsageReport& form) { form.bbXml->click(); });
    EXPECT_EQ(testsupport::readAll(project->path() + "out/files/_nul.pdf"), "%PDF");
    EXPECT_EQ(testsupport::readAll(project->path() + "out/files/_nul.pdf.sig"), "\x30\x82");
    const QByteArray xml = testsupport::readAll(project->path() + "out/forestUsageReport.xml");
    EXPECT_TRUE(xml.contains("<ct:name>_nul.pdf</ct:name>")) << xml.toStdString();
    EXPECT_FALSE(QFile::exists(project->path() + "out/files/nul.pdf"));
}

TEST_F(UsageReportDialog, RowCommandsWithTheirKeysInTheGrid) {
    open([&](TfmUsageReport& form) {
        // On the header page the keys belong to the text boxes and the commands do nothing.
        auto* number = form.findChild<QLineEdit*>("edFurNumber");
        number->setFocus();
        QTest::keyClick(number, Qt::Key_Delete);
        form.aDelRow->trigger();
        EXPECT_TRUE(fake.messages.isEmpty());

        page(form, "tsWoodHarvesting");
        ui::DataGrid* g = grid(form, "grWoodHarvesting");
        db::Query* q = form.qWH;
        cell(g, 1, 16);
        fake.answers = {Answer::No};
        QTest::keyClick(g, Qt::Key_Delete);
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_EQ(fake.messages[0].caption, "Предупреждение");
        EXPECT_EQ(fake.messages[0].text, "Вы действительно хотите удалить строку?");
        EXPECT_EQ(fake.messages[0].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(count("FUR_WoodHarvesting"), 2);

        // Clone: a new ID with the same editable values, identifiers included; the cursor
        // follows it.
        cell(g, 0, 16);
        form.aCloneRow->trigger();
        EXPECT_EQ(count("FUR_WoodHarvesting"), 3);
        EXPECT_EQ(q->fieldByName("ID").asInt(), 3);
        EXPECT_EQ(q->fieldByName("Tract_ID").asString(), "T_1");
        EXPECT_EQ(q->fieldByName("Tract").asString(), "Урочище Тестовое");
        EXPECT_DOUBLE_EQ(q->fieldByName("Value").asFloat(), 120.5);

        // Clear field: the identifier behind a looked-up text, a plain value, never the ID.
        cell(g, q->currentRow(), 9);
        form.aClearCell->trigger();
        EXPECT_TRUE(sql("Select Farm_ID From FUR_WoodHarvesting Where ID = 3").isNull());
        EXPECT_EQ(g->cellText(q->currentRow(), 9), "");
        cell(g, q->currentRow(), 16);
        form.aClearCell->trigger();
        EXPECT_TRUE(sql("Select Note From FUR_WoodHarvesting Where ID = 3").isNull());
        cell(g, q->currentRow(), 0);
        form.aClearCell->trigger();
        EXPECT_EQ(q->fieldByName("ID").asInt(), 3);

        fake.answers = {Answer::Yes};
        cell(g, q->currentRow(), 16);
        QTest::keyClick(g, Qt::Key_Delete);
        EXPECT_EQ(count("FUR_WoodHarvesting Where ID = 3"), 0);
        EXPECT_EQ(q->recordCount(), 2);

        // Ins appends a row; F2 stores it; F5 reads the table again.
        QTest::keyClick(g, Qt::Key_Insert);
        EXPECT_EQ(q->state(), db::State::Insert);
        q->fieldByName("Quarter").setValue("99");
        QTest::keyClick(g, Qt::Key_F2);
        EXPECT_EQ(count("FUR_WoodHarvesting Where Quarter = '99'"), 1);
        project->exec("Insert Into FUR_WoodHarvesting (Quarter) Values ('100')");
        QTest::keyClick(g, Qt::Key_F5);
        EXPECT_EQ(q->recordCount(), 4);

        // Del on a row still being entered drops that row and nothing else.
        QTest::keyClick(g, Qt::Key_Insert);
        fake.answers = {Answer::Yes};
        QTest::keyClick(g, Qt::Key_Delete);
        EXPECT_EQ(q->state(), db::State::Browse);
        EXPECT_EQ(count("FUR_WoodHarvesting"), 4);

        // An empty grid asks nothing.
        page(form, "tsNotWoodHarvesting");
        project->exec("Delete From FUR_NotWoodHarvesting");
        form.aRefreshTable->trigger();
        const int before = fake.messages.size();
        form.aDelRow->trigger();
        form.aCloneRow->trigger();
        form.aClearCell->trigger();
        EXPECT_EQ(fake.messages.size(), before);
    });
}

// --- Adding rows ------------------------------------------------------------------------------

TEST_F(UsageReportDialog, CopyingSectionsAsksAboutTheEarlierRows) {
    open([&](TfmUsageReport& form) {
        // I into II, keeping the rows there: the place and the area travel.
        page(form, "tsNotWoodHarvesting");
        fake.answers = {Answer::No};
        form.pmAddRowsClick(1);
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_EQ(fake.messages[0].text, "Удалить внесенные ранее строки?");
        EXPECT_EQ(fake.messages[0].buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(count("FUR_NotWoodHarvesting"), 3);
        EXPECT_EQ(form.qNotWH->recordCount(), 3);
        EXPECT_EQ(sql("Select group_concat(Forestry_ID || ':' || Quarter || ':' || Area || ':' || "
                      "ifnull(Tract_ID, '-'), ',') From (Select * From FUR_NotWoodHarvesting "
                      "Where UsageType_ID is NULL and Resource_ID is NULL and UnitType_ID is NULL "
                      "and Volume is NULL Order By ID)")
                      .toString(),
                  "50:G_01531:12:1.5:T_1,50:G_01531:14:2.75:-");

        // Cancel changes nothing.
        fake.answers = {Answer::Cancel};
        form.pmAddRowsClick(3);
        EXPECT_EQ(count("FUR_NotWoodHarvesting"), 3);

        // III into I, replacing its rows: the cutting data travel too.
        page(form, "tsWoodHarvesting");
        fake.answers = {Answer::Yes};
        form.pmAddRowsClick(3);
        EXPECT_EQ(count("FUR_WoodHarvesting"), 1);
        EXPECT_EQ(form.qWH->recordCount(), 1);
        const QString row = QStringLiteral(
            "Select Forestry_ID || '|' || SubForestry_ID || '|' || Quarter || '|' || TaxationUnit "
            "|| '|' || CuttingArea || '|' || AreaSquare || '|' || Farm_ID || '|' || "
            "FormCutting_ID || '|' || TypeCutting_ID || '|' || Tree_ID || '|' || Wood_ID || '|' "
            "|| Sortiment_ID || '|' || Value || '|' || ifnull(AreaCutting, 'NULL') || '|' || "
            "ifnull(Note, 'NULL') From FUR_WoodHarvesting");
        EXPECT_EQ(sql(row).toString(),
                  "50:G_01531|50:G_U3098|1|4|Л-9|0.5|3510003|2|0001|100100|000001|3|7.5|NULL|NULL");

        // The page's own section asks nothing and changes nothing; on the attachments page
        // nothing happens at all.
        const int asked = fake.messages.size();
        form.pmAddRowsClick(1);
        page(form, "tsAttachments");
        form.pmAddRowsClick(2);
        EXPECT_EQ(fake.messages.size(), asked);
        EXPECT_EQ(count("FUR_WoodHarvesting"), 1);
    });
}

TEST_F(UsageReportDialog, PastingATableFromTheClipboard) {
    const QString line1 = QStringList({"Дмитровское", "Деденевское", "Урочище Тест", "1,5", "3",
                                       "Л-1", "1,5", "2", "Хвой", "Сплошная", "Рубка спелых",
                                       "СОСНА", "", "", "12,25", "О \"кавычках\"); --", "лишняя"})
                              .join('\t');
    const QString line2 = "дмитровское\t\t\t7";
    const QString line3 = "\t\t\t123456789012345678901234";
    fake.clipboard = line1 + "\r\n\r\n" + line2 + "\n" + line3 + "\r\n";
    open([&](TfmUsageReport& form) {
        page(form, "tsWoodHarvesting");
        fake.answers = {Answer::Yes};
        form.pmAddRowsClick(4);
        EXPECT_EQ(form.qWH->recordCount(), 3);
    });
    ASSERT_EQ(count("FUR_WoodHarvesting"), 3);
    const auto row = [&](int n, const QString& columns) {
        return sql(QStringLiteral("Select %1 From FUR_WoodHarvesting Order By ID Limit 1 Offset %2")
                       .arg(columns)
                       .arg(n - 1));
    };
    const QString all = QStringLiteral(
        "Forestry_ID || '|' || SubForestry_ID || '|' || Tract_ID || '|' || Quarter || '|' || "
        "TaxationUnit || '|' || CuttingArea || '|' || AreaSquare || '|' || AreaCutting || '|' || "
        "Farm_ID || '|' || FormCutting_ID || '|' || TypeCutting_ID || '|' || Tree_ID || '|' || "
        "Wood_ID || '|' || Sortiment_ID || '|' || Value || '|' || Note");
    // Exact forestry and sub-forestry, a tract and a farm by the beginning of their names, a
    // decimal comma stored as a point in number columns and as typed in a text column.
    EXPECT_EQ(row(1, all).toString(),
              "50:G_01531|50:G_U3098|T_1|1,5|3|Л-1|1.5|2.0|3510001|1|0001|100100|||12.25|"
              "О \"кавычках\"); --");
    EXPECT_EQ(row(1, "typeof(AreaSquare)").toString(), "real");
    // A forestry is found whatever the letter case; a short line leaves the other columns out.
    EXPECT_EQ(row(2, "Forestry_ID || '|' || SubForestry_ID || '|' || Tract_ID || '|' || Quarter")
                  .toString(),
              "50:G_01531|||7");
    EXPECT_TRUE(row(2, "TaxationUnit").isNull());
    EXPECT_TRUE(row(2, "AreaSquare").isNull());
    // A text is cut to its column's declared length (Quarter is VARCHAR(20)).
    EXPECT_EQ(row(3, "Quarter").toString(), "12345678901234567890");
}

// A range copied in LibreOffice Calc arrives as the cells show it: a number with a no-break
// space between its digit groups, a formula's value, empty cells, a cell with a line break
// (Calc's text gives it as a blank), and a cell the person wrote in quotes, which keeps them.
TEST_F(UsageReportDialog, ARangeCopiedFromASpreadsheetStoresItsCellsAsTheyShow) {
    forestrytest::replayClipboard(fake, forestrytest::kCalcRange);
    open([&](TfmUsageReport& form) {
        page(form, "tsWoodHarvesting");
        fake.answers = {Answer::Yes};
        form.pmAddRowsClick(4);
    });
    EXPECT_EQ(fake.texts().filter("Строки").size(), 0) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(sql("Select group_concat(r, char(10)) From (Select quote(Forestry_ID) || '|' || "
                  "quote(SubForestry_ID) || '|' || quote(Quarter) || '|' || quote(AreaSquare) || "
                  "'|' || quote(AreaCutting) || '|' || quote(Value) || '|' || quote(Note) as r "
                  "From FUR_WoodHarvesting Order By ID)")
                  .toString(),
              "'50:G_01531'|'50:G_U3098'|'1'|1.5|2.0|1000.5|'\"Договор\"'\n"
              "'50:G_01534'|'50:G_U3148'|'7'|''|''|12.0|'первая строка'");
}

// A table of a text document drawn with merged cells (the forestry over all lines, the quarter
// over two, the two areas of the last line as one cell), copied in Writer or in Calc: each line
// stores what the person sees in each of its columns.
TEST_F(UsageReportDialog, ATableWithMergedCellsStoresEveryValueInItsColumn) {
    for (const char* copy : {forestrytest::kWriterMergedTable, forestrytest::kCalcMergedRange}) {
        SCOPED_TRACE(copy);
        project->exec("Delete From FUR_WoodHarvesting");
        fake.messages.clear();
        forestrytest::replayClipboard(fake, copy);
        open([&](TfmUsageReport& form) {
            page(form, "tsWoodHarvesting");
            form.pmAddRowsClick(4);
        });
        EXPECT_TRUE(fake.texts().filter("Строки").isEmpty())
            << fake.texts().join("\n").toStdString();
        EXPECT_EQ(sql("Select group_concat(r, char(10)) From (Select quote(Forestry_ID) || '|' "
                      "|| quote(SubForestry_ID) || '|' || quote(Quarter) || '|' || "
                      "quote(TaxationUnit) || '|' || quote(CuttingArea) || '|' || "
                      "quote(AreaSquare) || '|' || quote(AreaCutting) as r From "
                      "FUR_WoodHarvesting Order By ID)")
                      .toString(),
                  "'50:G_01531'|'50:G_U3098'|'1'|'2'|'Л-5'|1.5|2.0\n"
                  "'50:G_01531'|'50:G_U3098'|'1'|'3'|'Л-6'|4.5|3.5\n"
                  "'50:G_01531'|'50:G_U3098'|'7'|'4'|'Л-7'|2.5|2.5");
    }
}

// Another program's trigger that passes a row over (it writes a journal row of its own first)
// refuses the paste by the line: the report is never filed a line short, nothing of the paste
// is stored, the journal's row included, and the rows a Yes was to replace stay.
TEST_F(UsageReportDialog, APastedLineTheDatabasePassesOverRefusesThePaste) {
    project->exec(
        "Insert Into FUR_WoodHarvesting (Quarter) Values ('было');"
        "Create Table OtherJournal (ID INTEGER PRIMARY KEY, Quarter TEXT);"
        "Create Trigger other_pass_over Before Insert On FUR_WoodHarvesting When NEW.Quarter = "
        "'13' Begin Insert Into OtherJournal (Quarter) Values (NEW.Quarter); Select "
        "RAISE(IGNORE); End;");
    fake.clipboard = "Дмитровское\t\t\t12\r\nДмитровское\t\t\t13\r\n";
    open([&](TfmUsageReport& form) {
        page(form, "tsWoodHarvesting");
        fake.answers = {Answer::Yes};
        form.pmAddRowsClick(4);
        EXPECT_EQ(form.qWH->recordCount(), 1);
    });
    EXPECT_EQ(fake.texts().last(),
              "Строки из буфера обмена не добавлены.\r\n\r\nСтрока 2: база "
              "данных не приняла новую запись.");
    EXPECT_EQ(sql("Select group_concat(Quarter) From FUR_WoodHarvesting").toString(), "12,14,было");
    EXPECT_EQ(count("OtherJournal"), 0);
}

// A sub-forestry is the pasted forestry's own, a tract its sub-forestry's; a name the forestry
// does not hold refuses the paste, however many other forestries hold it.
TEST_F(UsageReportDialog, APastedPlaceIsTheOneOfItsForestryOrThePasteIsRefused) {
    project->exec(
        // Another forestry's namesakes come first in a scan of the dictionaries.
        "Insert Into d_SubForestries (rowid, ID, Content, Forestry_ID) Values (-2, 'ZZ:S1', "
        "'Деденевское', 'ZZ:F'), (-1, 'ZZ:S2', 'Чужое', 'ZZ:F');"
        "Insert Into d_Tracts (rowid, ID, Content, SubForestry_ID) Values (-1, 'ZZ:T1', "
        "'Урочище Тест', 'ZZ:S1');");
    const QString refused = QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n");
    const struct {
        QString clipboard;
        QString stored;  // the places stored, or the message
    } cases[] = {
        {"Дмитровское\tДеденевское\tУрочище Тест\t1", "50:G_01531|50:G_U3098|T_1"},
        {"Дмитровское\tЧужое\t\t1",
         refused + "Строка 1, столбец \"Участковое лесничество\": участкового лесничества "
                   "'Чужое' нет в лесничестве 'Дмитровское'."},
        {"Дмитровское\tНет такого\t\t7",
         refused + "Строка 1, столбец \"Участковое лесничество\": участкового лесничества "
                   "'Нет такого' нет в лесничестве 'Дмитровское'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard.toStdString());
        fake.clipboard = c.clipboard;
        fake.messages.clear();
        open([&](TfmUsageReport& form) {
            page(form, "tsWoodHarvesting");
            fake.answers = {Answer::Yes};
            form.pmAddRowsClick(4);
        });
        if (c.stored.startsWith(refused)) {
            EXPECT_EQ(fake.texts().last(), c.stored);
        } else {
            EXPECT_EQ(sql("Select Forestry_ID || '|' || SubForestry_ID || '|' || Tract_ID From "
                          "FUR_WoodHarvesting")
                          .toString(),
                      c.stored);
        }
    }
}

// What a spreadsheet copies: the names as people write them, within the header's subject, and
// notes holding a line break and a TAB in quoted cells.
TEST_F(UsageReportDialog,
       PastedNamesAreFoundAsWrittenAmongTheHeaderSubjectsAndQuotedCellsStayWhole) {
    project->exec(forestrytest::kPasteCatalogue);
    project->exec(QStringLiteral("Update FUR_Header Set Subject_ID = '%1', Forestry_ID = NULL")
                      .arg(forestrytest::kPasteSubject));
    const auto line = [](const QString& places, const QString& tree, const QString& note) {
        return places + "\t1\t\t\t\t\t\t\t\t" + tree + "\t\t\t1\t" + note;
    };
    fake.clipboard = line("Октябрьское\tЕндырское\tендырский", "Сосна", "\"первая\nстрока\"") +
                     "\r\n" + line("октябрьское\t\t", "ель", "\"вторая\tстрока\"") + "\r\n";
    open([&](TfmUsageReport& form) {
        page(form, "tsWoodHarvesting");
        fake.answers = {Answer::Yes};
        form.pmAddRowsClick(4);
        EXPECT_EQ(form.qWH->recordCount(), 2);
        EXPECT_TRUE(form.qWH->locate("Tree_ID", forestrytest::kPastePine));
        EXPECT_EQ(form.qWH->fieldByName("Forestry").asString(), "Октябрьское");
        EXPECT_EQ(form.qWH->fieldByName("Tree").asString(), "СОСНА");
    });
    EXPECT_EQ(fake.texts().filter("Строки из буфера").size(), 0)
        << fake.texts().join("\n").toStdString();
    EXPECT_EQ(
        sql("Select group_concat(Forestry_ID || '|' || SubForestry_ID || '|' || Tract_ID || "
            "'|' || Tree_ID || '|' || Note, '#') From (Select * From FUR_WoodHarvesting "
            "Order By ID)")
            .toString(),
        QStringLiteral("%1|%2|%3|%4|первая\nстрока#%1|||%5|вторая\tстрока")
            .arg(forestrytest::kPasteForestry, forestrytest::kPasteSubForestry,
                 forestrytest::kPasteTract, forestrytest::kPastePine, forestrytest::kPasteSpruce));
}

// A name found in no row, or in several, refuses the paste with its line and column; the rows
// the answer Yes was to replace stay.
TEST_F(UsageReportDialog, APastedNameThatNamesNoRowOrSeveralRefusesThePaste) {
    project->exec(forestrytest::kPasteCatalogue);
    const QString refused = QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n");
    const QString first = "Дмитровское\tДеденевское\t\t1\t\t\"Л\n1\"\r\n";  // a cell of two lines
    const struct {
        const char* subject;
        QString line;  // the second line
        QString message;
    } cases[] = {
        {"50", "Дмитровскоее",
         "Строка 2, столбец \"Лесничество\": лесничества 'Дмитровскоее' нет в "
         "субъекте РФ 'Московская область'."},
        {"50", "Октябрьское",
         "Строка 2, столбец \"Лесничество\": лесничества 'Октябрьское' нет в "
         "субъекте РФ 'Московская область'."},
        // Without a subject a name that two subjects share is no one forestry.
        {"", "Октябрьское",
         "Строка 2, столбец \"Лесничество\": в справочнике несколько записей "
         "'Октябрьское'."},
        {"50", "Дмитровское\tЕндырское",
         "Строка 2, столбец \"Участковое лесничество\": участкового "
         "лесничества 'Ендырское' нет в лесничестве 'Дмитровское'."},
        {"50", "\tЕндырское",
         "Строка 2, столбец \"Участковое лесничество\": участкового лесничества "
         "'Ендырское' нет в субъекте РФ 'Московская область'."},
        {"50", "\t\t\t\t\t\t\t\tХв%", "Строка 2, столбец \"Хозяйство\": 'Хв%' нет в справочнике."},
        {"50", "\t\t\t\t\t\t\t\t\t_ыборочная рубка",
         "Строка 2, столбец \"Форма рубки\": '_ыборочная рубка' нет в справочнике."},
        {"50", "\t\t\t\t\t\t\t\t\t\tРубка",
         "Строка 2, столбец \"Вид рубки\": в справочнике несколько записей, начинающихся с "
         "'Рубка'."},
        {"50", "\t\t\t\t\t\t\t\t\t\t\tСос",
         "Строка 2, столбец \"Древесные породы\": в справочнике несколько записей, "
         "начинающихся с 'Сос'."},
        {"50", "\t\t\t\t\t\t\t\t\t\t\t\t%",
         "Строка 2, столбец \"Породы древесины\": '%' нет в справочнике."},
        {"50", "\t\t\t\t\t\t\t\t\t\t\t\t\t\\",
         "Строка 2, столбец \"Сортименты\": '\\' нет в справочнике."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        project->exec(QStringLiteral("Update FUR_Header Set Subject_ID = NULLIF('%1', '')")
                          .arg(QLatin1String(c.subject)));
        const int before = count("FUR_WoodHarvesting");
        fake.messages.clear();
        fake.clipboard = first + c.line + "\t\r\n";  // a line of cells, not one name alone
        open([&](TfmUsageReport& form) {
            page(form, "tsWoodHarvesting");
            fake.answers = {Answer::Yes};
            form.pmAddRowsClick(4);
        });
        EXPECT_EQ(fake.texts().last(), refused + c.message);
        EXPECT_EQ(count("FUR_WoodHarvesting"), before);
    }
}

TEST_F(UsageReportDialog, APastedUnitIsFoundByTheNameTheGridShowsOrTheWholePasteIsRefused) {
    // Section II: kind of use, forestry, sub-forestry, tract, quarter, unit, area, resource,
    // unit of measure ("Ед. изм.", shown by its short name), volume.
    const auto line = [](const QString& quarter, const QString& unit) {
        return QStringList({"Заготовка живицы", "", "", "", quarter, "", "1", "Живица", unit, "2"})
            .join('\t');
    };
    const QString refused = QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n");
    struct Case {
        QString unit;
        QString stored;  // UnitType_ID, or the message the refused paste shows
    };
    const Case cases[] = {
        {"м3", "113"},               // the short name, as copied from the grid
        {"Кубический метр", "113"},  // the full name
        {"Кубич", "113"},            // the beginning of a full name
        {"т", "168"},                // a short name that also begins other names
        {"", ""},                    // no unit at all
        {"м3/га", refused + "Строка 2, столбец \"Ед. изм.\": 'м3/га' нет в справочнике."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit.toStdString());
        project = std::make_unique<Project>(kRows);
        const int before = count("FUR_NotWoodHarvesting");
        fake.messages.clear();
        fake.clipboard = line("1", "га") + "\r\n" + line("2", c.unit) + "\r\n";
        open([&](TfmUsageReport& form) {
            page(form, "tsNotWoodHarvesting");
            fake.answers = {Answer::Yes};
            form.findChild<QAction*>("miAddRows4")->trigger();
            if (!c.stored.startsWith(refused)) {
                // The grid shows the pasted unit as it was copied.
                ASSERT_TRUE(form.qNotWH->locate("Quarter", "2"));
                EXPECT_EQ(form.qNotWH->fieldByName("UnitType").asString(),
                          c.unit.isEmpty() ? QString()
                                           : sql("Select ShortName From d_UnitTypes "
                                                 "Where ID = '" +
                                                 c.stored + "'")
                                                 .toString());
            }
        });
        if (c.stored.startsWith(refused)) {
            EXPECT_EQ(fake.texts().last(), c.stored);
            // Nothing of that paste is stored, and the rows Yes was to replace are kept.
            EXPECT_EQ(count("FUR_NotWoodHarvesting"), before);
            EXPECT_EQ(count("FUR_NotWoodHarvesting Where Quarter In ('1', '2')"), 0);
        } else {
            EXPECT_EQ(
                sql("Select UnitType_ID From FUR_NotWoodHarvesting Where Quarter = '1'").toString(),
                "059");
            EXPECT_EQ(
                sql("Select UnitType_ID From FUR_NotWoodHarvesting Where Quarter = '2'").toString(),
                c.stored);
        }
    }
}

// Lines of every kind pasted into sections I and II store the rows the fixture keeps: texts
// found whole or by the one name they begin, in any letter case, numbers with a decimal comma
// and blanks between digit groups, texts cut to their column, short lines, lines of empty
// cells, units by their full and their short name, quoted cells holding line breaks, TABs and
// quotes.
TEST_F(UsageReportDialog, PastedLinesStoreTheRowsOfTheFixture) {
    const QStringList section1 = {
        "Дмитровское\tДеденевское\tУрочище Тестовое\t1\t2\tЛ-1\t1,5\t2\tХвойное\t"
        "Выборочная рубка\tУход за лесами\tСОСНА\tБревна еловые для распиловки и строгания\t"
        "Деловая древесина\t1 000,5\tпервая",
        "дмитровское\tЛОБНЕНСКОЕ\t\t123456789012345678901234\t\t\t\t\tхв\tспл\tрубка спелых"
        "\tель\tбревна лиственницы для р\tдров\t0,25\tО \"кавычках\"); --",
        "Истринское\t\t\t5\t6\t\t\t\t\t\t\t\t\t\t\t",
        "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t",
        "Истринское\tДеньковское\t\t7",
        "Дмитровское\tДеденевское\tУрочище Тест\t8\t\t\t3\t4\tМягколиственное\t"
        "Сплошная рубка\tРубка спелых и перестойных лесных насаждений\tПИХТА\tБревна кедровые "
        "для лущения\tДровяная древесина\t12\tлишняя\tещё",
        // Cells as a spreadsheet copies a line break, a TAB and quotes.
        "Истринское\tДеньковское\t\t9\t\t\"Л\n10\"\t\t\t\t\t\t\t\t\t\t\"вторая\nстрока\tс "
        "\"\"кавычками\"\"\"",
    };
    const QStringList section2 = {
        "Заготовка живицы\tДмитровское\tДеденевское\tУрочище Тестовое\t1\t2\t3,5\tЖивица\tм\t2",
        "заготовка древесины\tИСТРИНСКОЕ\t\t\t2\t\t1\tпни\tКвадратный метр\t0,5",
        "Заготовка и сбор\t\t\t\t3\t\t\tКора\tга\t",
        "\t\t\t\t4\t\t\t\tКилом\t1 234,75",
    };
    const QString rowsI = QStringLiteral(
        "Select group_concat(r, char(10)) From (Select quote(ID) || '|' || quote(Forestry_ID) || "
        "'|' || quote(SubForestry_ID) || '|' || quote(Tract_ID) || '|' || quote(Quarter) || '|' "
        "|| quote(TaxationUnit) || '|' || quote(CuttingArea) || '|' || quote(AreaSquare) || '|' "
        "|| quote(AreaCutting) || '|' || quote(Farm_ID) || '|' || quote(FormCutting_ID) || '|' "
        "|| quote(TypeCutting_ID) || '|' || quote(Tree_ID) || '|' || quote(Wood_ID) || '|' || "
        "quote(Sortiment_ID) || '|' || quote(Value) || '|' || quote(Note) as r From "
        "FUR_WoodHarvesting Order By ID)");
    const QString rowsII = QStringLiteral(
        "Select group_concat(r, char(10)) From (Select quote(ID) || '|' || quote(UsageType_ID) "
        "|| '|' || quote(Forestry_ID) || '|' || quote(SubForestry_ID) || '|' || quote(Tract_ID) "
        "|| '|' || quote(Quarter) || '|' || quote(TaxationUnit) || '|' || quote(Area) || '|' || "
        "quote(Resource_ID) || '|' || quote(UnitType_ID) || '|' || quote(Volume) as r From "
        "FUR_NotWoodHarvesting Order By ID)");
    QString stored;
    for (int times = 0; times < 3; ++times) {
        fake.clipboard = section1.join("\r\n") + "\r\n";
        open([&](TfmUsageReport& form) {
            page(form, "tsWoodHarvesting");
            fake.answers = {Answer::No};
            form.pmAddRowsClick(4);
            fake.clipboard = section2.join("\r\n");
            page(form, "tsNotWoodHarvesting");
            fake.answers = {Answer::Yes};
            form.pmAddRowsClick(4);
        });
        EXPECT_EQ(fake.texts().filter("Строки").size(), 0) << fake.texts().join("\n").toStdString();
    }
    stored = sql(rowsI).toString() + "\n--\n" + sql(rowsII).toString() + "\n";
    const QString path = QStringLiteral(
        FORESTRY_SOURCE_DIR "reports/periodic/usage_report/tests/fixtures/pasted_rows.txt");
    if (qEnvironmentVariableIsSet("FORESTRY_WRITE_FIXTURES")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(stored.toUtf8());
        return;
    }
    QFile expected(path);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(stored, QString::fromUtf8(expected.readAll()));
}

TEST_F(UsageReportDialog, FailedPasteLineLeavesTheTableAsItWas) {
    project->exec(
        "CREATE TRIGGER no_bad BEFORE INSERT ON FUR_WoodHarvesting WHEN NEW.Quarter = 'bad' "
        "BEGIN SELECT RAISE(ABORT, 'строка отклонена'); END;");
    fake.clipboard = "Дмитровское\t\t\t1\nДмитровское\t\t\tbad\n";
    open([&](TfmUsageReport& form) {
        page(form, "tsWoodHarvesting");
        fake.answers = {Answer::Yes};
        form.findChild<QAction*>("miAddRows4")->trigger();
    });
    EXPECT_EQ(count("FUR_WoodHarvesting"), 2);  // the earlier rows are still there
    EXPECT_TRUE(fake.texts().last().contains("строка отклонена"))
        << fake.texts().join("\n").toStdString();
}

// --- Documents and partners -------------------------------------------------------------------

TEST_F(UsageReportDialog, DocumentsPageEditorsAndTheDictionaryExchange) {
    project->exec(
        "Insert Into Documents (ID, Doc_Type, Doc_Name, Doc_Number, Doc_Date) Values "
        "(40, 1, 'Договор из справочника', '40', '2019-09-09')",
        project->dir.file("forestry_dictionary.db"));
    open([&](TfmUsageReport& form) {
        page(form, "tsDocs");
        ui::DataGrid* g = grid(form, "grDocs");
        EXPECT_EQ(g->dataset(), form.dm->qDocs);
        QVariant seen;
        form.DocumentEditor = [&](QWidget*, TdmFDac& dm, QVariant& id) {
            seen = id;
            if (id.toInt() != 0) {
                return false;
            }
            dm.ExecSQL("Insert Into Documents (Doc_Type, Doc_Name) Values (2, 'Паспорт')", {}, {},
                       true);
            id = dm.con->lastInsertRowId();
            return true;
        };
        form.aAddRow->trigger();
        EXPECT_EQ(seen.toInt(), 0);
        EXPECT_EQ(form.dm->qDocs->fieldByName("Doc_Name").asString(), "Паспорт");
        const int listed = form.qDocList->recordCount();

        form.dm->qDocs->locate("ID", 2);
        form.aEditRow->trigger();
        EXPECT_EQ(seen.toInt(), 2);

        fake.lookupAnswers = {QVariant(40)};
        form.aFromDictionary->trigger();
        EXPECT_EQ(fake.lookups.last().caption, "Выбор документа");
        EXPECT_EQ(count("Documents Where Doc_Name = 'Договор из справочника'"), 1);
        EXPECT_EQ(form.qDocList->recordCount(), listed + 1);

        form.dm->qDocs->locate("ID", 3);
        form.aToDictionary->trigger();
        EXPECT_EQ(fake.texts().last(), "Выбранный документ скопирован в справочник.");

        // On a row page the exchange does nothing.
        page(form, "tsWoodHarvesting");
        const int shown = fake.messages.size();
        form.aToDictionary->trigger();
        EXPECT_EQ(fake.messages.size(), shown);
    });
    db::Connection dict;
    dict.open(project->dir.file("forestry_dictionary.db"));
    EXPECT_EQ(dict.scalar("Select Count(*) From Documents Where File_Name = 'plan.pdf'").toInt(),
              1);
}

TEST_F(UsageReportDialog, PartnersPageDeletesThroughTheSharedQuery) {
    project->exec(
        "Insert Into Partners (ID, PartnerType_ID, Org_Name) Values (5, 0, 'ООО Лишнее')");
    open([&](TfmUsageReport& form) {
        page(form, "tsPartners");
        form.dm->qPartners->locate("ID", 5);
        fake.answers = {Answer::Yes};
        form.aDelRow->trigger();
    });
    EXPECT_EQ(count("Partners Where ID = 5"), 0);
    EXPECT_EQ(count("Partners"), 1);
}

// --- Print and XML ----------------------------------------------------------------------------

// A period within a year or over New Year is filed as stored, in every zone, and one that
// ends before it begins is named.
TEST_F(UsageReportDialog, APeriodIsFiledAsStoredInEveryTimeZone) {
    int run = 0;
    periodictest::expectPeriodFiledAsStored(
        "FUR_Header", [&](const QString& sql) { project->exec(sql); },
        [&] {
            const QString target = project->path() + QStringLiteral("out%1").arg(++run);
            fake.saveNames = {target};
            fake.messages.clear();
            open([&](TfmUsageReport& form) { form.bbXml->click(); });
            return std::pair(fake.texts(), testsupport::readAll(target + "/forestUsageReport.xml"));
        });
}

TEST_F(UsageReportDialog, XmlButtonWritesAndValidatesTheDocument) {
    const QString target = project->path() + "Отчет 2024";
    fake.saveNames = {target};
    open([&](TfmUsageReport& form) {
        // A value still being typed goes into the document.
        form.qHdr->edit();
        form.qHdr->fieldByName("Contract_RegNumber").setValue("R-2");
        form.bbXml->click();
    });
    ASSERT_EQ(fake.savePrompts.size(), 1);
    EXPECT_TRUE(fake.savePrompts[0].startsWith("forestUsageReport_"));
    ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.messages[0].caption, "Информация");
    EXPECT_EQ(fake.messages[0].text, "Создание xml-файла успешно завершено.");
    EXPECT_TRUE(QFile::exists(target + "/forestUsageReport.xml"));
    EXPECT_EQ(testsupport::readAll(target + "/files/plan.pdf"), "%PDF");
    EXPECT_TRUE(testsupport::readAll(target + "/forestUsageReport.xml").contains("R-2"));
}

TEST_F(UsageReportDialog, ADocumentTheSchemaRefusesShowsTheReasonThenTheOutcome) {
    // The agency's newer schemas, dropped into the application folder, take no note of more
    // than three characters: the writer's own checks pass the document, the schema does not.
    const QString schemas = project->path() + "Схемы";
    ASSERT_TRUE(QFile::remove(schemas));  // the link to the staged schemas
    for (const char* file : {"forestry/forestUsageReport/4.1/forestUsageReport.xsd",
                             "forestry/commonTypes/cTypes/4.3/cTypes.xsd",
                             "forestry/commonTypes/sTypes/4.3/sTypes.xsd"}) {
        const QString name = QString::fromUtf8(file);
        QByteArray text = testsupport::readAll(forestrytest::appDir() + "Схемы/" + name);
        text.replace("<xs:maxLength value=\"300\"/>", "<xs:maxLength value=\"3\"/>");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(schemas + "/" + name).path()));
        testsupport::writeAll(schemas + "/" + name, text);
    }
    fake.saveNames = {project->path() + "out"};
    open([&](TfmUsageReport& form) { form.bbXml->click(); });
    ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_TRUE(fake.messages[0].text.startsWith("Ошибка XML-файла:\r\n" + project->path() +
                                                 "out/forestUsageReport.xml\r\n\r\n"));
    EXPECT_EQ(fake.messages[1].caption, "Информация");
    EXPECT_EQ(fake.messages[1].text, "Создание xml-файла выполнено с ошибками.");
}

// A cutting area longer than the agency takes and a volume of three decimals: the export names
// the first and ends with errors instead of calling a document valid that the agency refuses.
TEST_F(UsageReportDialog, ValuesBeyondTheAgencysLimitsEndTheExportWithErrors) {
    project->exec(
        "Update FUR_WoodHarvesting Set CuttingArea = 'Делянка №3 (лесосека 2024)', "
        "Value = 12.345 Where ID = 1");
    fake.saveNames = {project->path() + "out"};
    open([&](TfmUsageReport& form) { form.bbXml->click(); });
    ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_TRUE(fake.messages[0].text.startsWith(
        "Слишком длинное значение поля \"Номер лесосеки\" в строке: 1: \"Делянка №3 (лесосека "
        "2024)\""));
    EXPECT_EQ(fake.messages[1].text, "Создание xml-файла выполнено с ошибками.");
    const QByteArray written = testsupport::readAll(project->path() + "out/forestUsageReport.xml");
    EXPECT_TRUE(written.contains("Делянка №3 (лесосека 2024)"));
    EXPECT_TRUE(written.contains("<value>12.345</value>"));
}

TEST_F(UsageReportDialog, HeaderOnlyProjectShowsTheMissingValuesAndIsNotValidated) {
    project = std::make_unique<Project>();
    fake.saveNames = {project->path() + "out"};
    open([&](TfmUsageReport& form) { form.bbXml->click(); });
    // The writer's messages in the order of the document, then the outcome; no validation.
    const QStringList texts = fake.texts();
    ASSERT_EQ(texts.size(), 4) << texts.join("\n").toStdString();
    EXPECT_EQ(texts[0],
              "Не заполнено поле \"Наименование органа государственной власти, органа местного "
              "самоуправления\".");
    EXPECT_TRUE(texts[1].startsWith("Неправильный ИНН лесопользователя (юр. лица): \"\""));
    EXPECT_EQ(texts[2], "Не указана дата договора аренды лесного участка или иного документа.");
    EXPECT_EQ(texts[3], "Создание xml-файла выполнено с ошибками.");
    EXPECT_EQ(fake.messages.last().caption, "Информация");
    EXPECT_TRUE(QFile::exists(project->path() + "out/forestUsageReport.xml"));
}

// No box of the export waits while the export holds the project: at every box (the missing
// values, then the outcome) the person at another workplace stores the report's number.
TEST_F(UsageReportDialog, AnotherWorkplaceStoresItsEditWhileEachBoxOfTheExportWaits) {
    project = std::make_unique<Project>();
    fake.saveNames = {project->path() + "out"};
    QStringList refused;
    int stored = 0;
    fake.whileShown = [&](const ui::testing::FakeServices::Message& m) {
        const QString why = forestrytest::storeFromAnotherWorkplace(
            project->dbFile(),
            QStringLiteral("Update FUR_Header Set FurNumber = '%1'").arg(stored + 1));
        if (why.isEmpty()) {
            ++stored;
        } else {
            refused << m.text + QStringLiteral(" -> ") + why;
        }
    };
    open([&](TfmUsageReport& form) { form.bbXml->click(); });
    EXPECT_TRUE(refused.isEmpty()) << refused.join("\n").toStdString();
    ASSERT_EQ(fake.messages.size(), 4) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.messages.last().text, "Создание xml-файла выполнено с ошибками.");
    EXPECT_EQ(stored, 4);
    EXPECT_EQ(sql("Select FurNumber From FUR_Header").toString(), "4");
}

TEST_F(UsageReportDialog, CancellingTheSaveDialogCreatesAndShowsNothing) {
    const QStringList before =
        QDir(project->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    fake.saveNames = {QString()};
    open([&](TfmUsageReport& form) { form.bbXml->click(); });
    EXPECT_EQ(fake.savePrompts.size(), 1);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    QStringList after = QDir(project->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    after.removeAll("forestry.cfg");
    EXPECT_EQ(after, before);
}

TEST_F(UsageReportDialog, PrintPostsTheEditsAndResumesTheGrids) {
    open([&](TfmUsageReport& form) {
        form.qWH->edit();
        form.qWH->fieldByName("Note").setValue("к печати");
        // The preview is modal: the person closes it.
        bool previewShown = false;
        QTimer::singleShot(200, [&] {
            if (QWidget* preview = QApplication::activeModalWidget()) {
                previewShown = preview != &form;
                preview->close();
            }
        });
        form.bbReport->click();
        EXPECT_TRUE(previewShown);
        EXPECT_EQ(form.qWH->state(), db::State::Browse);
        EXPECT_FALSE(form.qWH->controlsDisabled());
        EXPECT_FALSE(form.qHdr->controlsDisabled());
    });
    EXPECT_EQ(count("FUR_WoodHarvesting Where Note = 'к печати'"), 1);
}

// --- Closing ----------------------------------------------------------------------------------

TEST_F(UsageReportDialog, ClosingStoresTheRectangleAndEveryPendingEdit) {
    project->writeSettings(QStringLiteral("fmUsageReport"), 1000, 800);
    open([&](TfmUsageReport& form) {
        auto* number = form.findChild<QLineEdit*>("edFurNumber");
        number->setFocus();
        number->selectAll();
        type(number, "17");
        // A cell still being typed in section I, a new attachment row.
        page(form, "tsWoodHarvesting");
        ui::DataGrid* g = grid(form, "grWoodHarvesting");
        cell(g, 0, 16);
        ASSERT_TRUE(g->startEditing());
        auto* editor = qobject_cast<QLineEdit*>(g->cellEditor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        type(editor, "исправлено");
        form.qAtt->append();
        form.qAtt->fieldByName("Attachment_ID").setValue(2);
        form.move(40, 50);
        form.resize(1100, 700);
        form.done(QDialog::Rejected);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(sql("Select FurNumber From FUR_Header").toString(), "17");
    EXPECT_EQ(sql("Select Note From FUR_WoodHarvesting Where ID = 1").toString(), "исправлено");
    EXPECT_EQ(count("FUR_Attachments Where Attachment_ID = 2"), 1);
    const QSize stored = project->storedWindowSize(QStringLiteral("fmUsageReport"));
    EXPECT_EQ(stored.width(), 1100);
    EXPECT_EQ(stored.height(), 700);
}

TEST_F(UsageReportDialog, AFailedPostAtClosingIsReportedAndThePersonDecides) {
    project->exec(
        "CREATE TRIGGER no_note BEFORE UPDATE ON FUR_WoodHarvesting WHEN NEW.Note = 'нельзя' "
        "BEGIN SELECT RAISE(ABORT, 'примечание отклонено'); END;"
        "CREATE TRIGGER no_volume BEFORE UPDATE ON FUR_NotWoodHarvesting WHEN NEW.Volume = 99 "
        "BEGIN SELECT RAISE(ABORT, 'объем отклонен'); END;");
    const QString storedNote = sql("Select Note From FUR_WoodHarvesting Where ID = 1").toString();
    open([&](TfmUsageReport& form) {
        // The header goes in although two row edits cannot.
        form.qHdr->edit();
        form.qHdr->fieldByName("FurNumber").setValue("21");
        form.qWH->edit();
        form.qWH->fieldByName("Note").setValue("нельзя");
        ASSERT_FALSE(form.qNotWH->isEmpty());
        form.qNotWH->edit();
        form.qNotWH->fieldByName("Volume").setValue(99);
        fake.answers = {ui::Answer::No};
        form.done(QDialog::Rejected);
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(fake.messages[0].caption, "Ошибка");
        EXPECT_TRUE(fake.messages[0].text.startsWith("Не удалось сохранить изменения:"));
        EXPECT_TRUE(fake.messages[0].text.contains("примечание отклонено"));
        EXPECT_TRUE(fake.messages[0].text.contains("объем отклонен"));
        EXPECT_EQ(fake.messages[1].caption, "Предупреждение");
        EXPECT_EQ(fake.messages[1].text, "Закрыть окно без сохранения этих изменений?");
        EXPECT_EQ(fake.messages[1].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(form.pc->currentWidget()->objectName(), "tsWoodHarvesting");
        EXPECT_EQ(form.qWH->fieldByName("Note").asString(), "нельзя");  // kept as typed
        EXPECT_EQ(form.qNotWH->fieldByName("Volume").asFloat(), 99);
        EXPECT_EQ(sql("Select FurNumber From FUR_Header").toString(), "21");
        // Yes lets the edits that cannot be stored go and closes.
        fake.messages.clear();
        fake.answers = {ui::Answer::Yes};
        form.done(QDialog::Rejected);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(fake.messages.size(), 2);
    });
    EXPECT_EQ(sql("Select Note From FUR_WoodHarvesting Where ID = 1").toString(), storedNote);
    EXPECT_EQ(count("FUR_NotWoodHarvesting Where Volume = 99"), 0);
    EXPECT_EQ(sql("Select FurNumber From FUR_Header").toString(), "21");
    EXPECT_TRUE(project->log().contains("Соединение с БД"));
}

// --- Two users of one project ------------------------------------------------------------------

TEST_F(UsageReportDialog, TwoUsersOfOneProjectKeepEachOthersChangesAndNothingIsLostSilently) {
    open([&](TfmUsageReport& form) {
        // Another process stores a registration number after this dialog read the header;
        // this user then stores a number: both stay.
        project->exec("Update FUR_Header Set Contract_RegNumber = 'R-2'");
        form.qHdr->edit();
        form.qHdr->fieldByName("FurNumber").setValue("6");
        form.qHdr->post();
        EXPECT_EQ(sql("Select FurNumber || '|' || Contract_RegNumber From FUR_Header"), "6|R-2");

        // The same in a grid row: the other process changes the note, this user the value.
        page(form, "tsWoodHarvesting");
        ui::DataGrid* g = grid(form, "grWoodHarvesting");
        db::Query* q = form.qWH;
        ASSERT_TRUE(q->locate("ID", 1));
        project->exec("Update FUR_WoodHarvesting Set Note = 'их' Where ID = 1");
        q->edit();
        q->fieldByName("Value").setValue(121);
        QTest::keyClick(g, Qt::Key_F2);
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(sql("Select Value || '|' || Note From FUR_WoodHarvesting Where ID = 1"),
                  "121.0|их");

        // Both change the same column: this user's stale copy does not win, and says so.
        project->exec("Update FUR_WoodHarvesting Set Note = 'снова их' Where ID = 1");
        ASSERT_TRUE(q->locate("ID", 1));
        q->edit();
        q->fieldByName("Note").setValue("мое");
        QTest::keyClick(g, Qt::Key_F2);
        ASSERT_EQ(fake.texts(), QStringList{QString::fromUtf8(db::kRecordChanged)});
        EXPECT_EQ(fake.messages[0].caption, "Ошибка");
        EXPECT_EQ(sql("Select Note From FUR_WoodHarvesting Where ID = 1"), "снова их");
        EXPECT_EQ(q->state(), db::State::Edit);
        EXPECT_EQ(q->fieldByName("Note").asString(), "мое");  // the edit is still there
        QTest::keyClick(g, Qt::Key_F5);
        EXPECT_EQ(q->state(), db::State::Browse);
        EXPECT_EQ(q->fieldByName("Note").asString(), "снова их");

        // A row deleted under the editor: the edit is not taken for stored.
        fake.messages.clear();
        ASSERT_TRUE(q->locate("ID", 2));
        project->exec("Delete From FUR_WoodHarvesting Where ID = 2");
        q->edit();
        q->fieldByName("Note").setValue("пропадет?");
        QTest::keyClick(g, Qt::Key_F2);
        EXPECT_EQ(fake.texts(), QStringList{QString::fromUtf8(db::kRecordChanged)});
        EXPECT_EQ(q->fieldByName("Note").asString(), "пропадет?");
        QTest::keyClick(g, Qt::Key_F5);
        EXPECT_EQ(q->recordCount(), 1);
    });
}

// Another program keeps a journal of the harvesting rows and passes over every change of
// quarter 13 after writing its journal row: the edit stored with F2, the row deleted, and the
// close's own store are refused, and no journal row stays behind, however often retried.
TEST_F(UsageReportDialog, ARefusedEditOrDeleteOfAQuarterLeavesNothingOfAnotherProgramsJournal) {
    project->exec("Update FUR_WoodHarvesting Set Quarter = '13' Where ID = 2");
    db::Connection other;
    other.open(project->dbFile());
    other.execute(QStringLiteral(
        "Create Table Other_Journal (What TEXT, Row_ID INTEGER);"
        "Create Trigger FUR_WH_Journal_Update Before Update On FUR_WoodHarvesting Begin "
        "Insert Into Other_Journal Values ('update', old.ID); "
        "Select Raise(Ignore) Where old.Quarter = '13'; End;"
        "Create Trigger FUR_WH_Journal_Delete Before Delete On FUR_WoodHarvesting Begin "
        "Insert Into Other_Journal Values ('delete', old.ID); "
        "Select Raise(Ignore) Where old.Quarter = '13'; End"));
    open([&](TfmUsageReport& form) {
        page(form, "tsWoodHarvesting");
        ui::DataGrid* g = grid(form, "grWoodHarvesting");
        db::Query* q = form.qWH;
        for (int retry = 0; retry < 2; ++retry) {
            fake.messages.clear();
            ASSERT_TRUE(q->locate("ID", 2));
            q->edit();
            q->fieldByName("Note").setValue("новое");
            QTest::keyClick(g, Qt::Key_F2);
            ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
            EXPECT_EQ(fake.messages[0].text, QString::fromUtf8(db::kChangeIgnored));
            q->cancel();
            fake.messages.clear();
            fake.answers = {Answer::Yes};
            cell(g, q->currentRow(), 16);
            QTest::keyClick(g, Qt::Key_Delete);
            ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
            EXPECT_EQ(fake.messages[1].text, QString::fromUtf8(db::kDeleteIgnored));
            EXPECT_EQ(count("Other_Journal"), 0);
        }
        // The edit left pending at the close is refused the same way; the person lets it go.
        ASSERT_TRUE(q->locate("ID", 2));
        q->edit();
        q->fieldByName("Note").setValue("при закрытии");
        fake.messages.clear();
        fake.answers = {Answer::Yes};
        form.done(QDialog::Rejected);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(count("Other_Journal"), 0);
    });
    EXPECT_EQ(sql("Select Quarter || '|' || ifnull(Note, '') From FUR_WoodHarvesting Where ID = 2"),
              "13|");
    EXPECT_EQ(count("FUR_WoodHarvesting"), 2);
    EXPECT_EQ(count("Other_Journal"), 0);
}

TEST_F(UsageReportDialog, AStoreRefusedAsBusyLeavesNothingOpenAndTheNextStoreWritesTheRowOnce) {
    // Another program reads the project while the person stores a new row: the store is
    // refused as busy and leaves no transaction behind. The other program can write while
    // the dialog is open; once its read ended the same command stores the row once, and it
    // is still there after the dialog closed.
    const int before = count("FUR_WoodHarvesting");
    db::Connection other;
    other.open(project->dbFile(), db::ConnectionOptions{50, false});
    open([&](TfmUsageReport& form) {
        forestrytest::WriteLock::dontWait(*form.dm->con);
        page(form, "tsWoodHarvesting");
        ui::DataGrid* g = grid(form, "grWoodHarvesting");
        db::Query* q = form.qWH;
        g->setFocus();
        q->append();
        q->fieldByName("Note").setValue("новая");
        other.execute(QStringLiteral("Begin"));
        other.execute(QStringLiteral("Select Count(*) From FUR_WoodHarvesting"));
        QTest::keyClick(g, Qt::Key_F2);
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_TRUE(fake.messages[0].text.startsWith("База данных занята или заблокирована"))
            << fake.messages[0].text.toStdString();
        EXPECT_FALSE(form.dm->con->inTransaction());
        EXPECT_EQ(q->state(), db::State::Insert);
        other.execute(QStringLiteral("Commit"));
        EXPECT_NO_THROW(other.execute(QStringLiteral("Update FUR_Header Set FurNumber = '9'")));

        QTest::keyClick(g, Qt::Key_F2);
        EXPECT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
        EXPECT_FALSE(form.dm->con->inTransaction());
        EXPECT_EQ(q->recordCount(), before + 1);
        EXPECT_EQ(other.scalar(QStringLiteral("Select Count(*) From FUR_WoodHarvesting Where "
                                              "Note = 'новая'")),
                  QVariant(qlonglong(1)));
    });
    EXPECT_EQ(count("FUR_WoodHarvesting"), before + 1);
    EXPECT_EQ(sql("Select FurNumber From FUR_Header").toString(), "9");
}

// --- What a person sees -----------------------------------------------------------------------

// Grid titles the dialog is known to shorten: none, every title fits its design width in the
// dialogs' face (Tahoma, or the face standing in for it).
const std::vector<ui::testing::KnownLayoutFault> kKnownLayoutFaults = {};

TEST_F(UsageReportDialog, ScreenshotOfEveryPage) {
    ui::testing::ProductFont font;
    open([&](TfmUsageReport& form) {
        form.resize(1184, 640);
        for (int i = 0; i < form.pc->count(); ++i) {
            form.pc->setCurrentIndex(i);
            processFor(20);
            const QString name = form.pc->widget(i)->objectName();
            EXPECT_EQ(ui::testing::unexpectedLayoutFaults(&form, kKnownLayoutFaults), QStringList())
                << name.toStdString();
            ui::testing::saveScreenshot(&form, "usage_report_" + name);
        }
        // The toolbar and popup in the order of the system.
        QStringList toolbar;
        for (QAction* a : form.tbCmds->actions()) {
            if (!a->isSeparator() && !a->objectName().isEmpty()) {
                toolbar << a->objectName();
            }
        }
        EXPECT_EQ(toolbar, QStringList({"aAddRow", "aEditRow", "aDelRow", "aClearCell", "aCloneRow",
                                        "aAddRows", "aCommitRow", "aRefreshTable",
                                        "aFromDictionary", "aToDictionary"}));
        QStringList popup;
        for (QAction* a : form.pmCmds->actions()) {
            popup << a->objectName();
        }
        EXPECT_EQ(popup,
                  QStringList({"aAddRow", "aEditRow", "aDelRow", "aCommitRow", "aRefreshTable",
                               "aClearCell", "aFromDictionary", "aToDictionary"}));
        EXPECT_TRUE(form.cbForestryFilter->isChecked());
    });
}

// Two workplaces open a new project at about the same time: the other one makes the header, with
// its number, just after this dialog read the header table empty. This dialog takes that row
// instead of making a second one that the print and the XML would never show.
TEST_F(UsageReportDialog, AHeaderTheOtherWorkplaceMadeMeanwhileIsTakenNotMadeAgain) {
    project = std::make_unique<Project>();
    using Form = forestrytest::TheOtherMakesTheHeaderFirst<TfmUsageReport>;
    forestrytest::openReportDialog<TfmUsageReport>(
        project->path(), QStringLiteral("UsageReportDialog"),
        [] {
            return std::make_unique<Form>(
                QStringLiteral("Insert Into FUR_Header (FurNumber) Values ('12')"));
        },
        [&](TfmUsageReport& form) {
            EXPECT_TRUE(static_cast<Form&>(form).made());
            ASSERT_EQ(form.qHdr->recordCount(), 1);
            EXPECT_EQ(form.qHdr->fieldByName("FurNumber").asString(), "12");
        });
    EXPECT_EQ(count(QStringLiteral("FUR_Header")), 1);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

// A new project opened while another program holds it for longer than the dialog waits: the
// header row cannot be made. The person is told so, the header takes no typing that would go
// nowhere, a notice says why, and once the project is free the row is made and what is typed
// then is stored.
TEST_F(UsageReportDialog, TypingAfterABusyOpeningIsRefusedThenStoredOnceTheProjectIsFree) {
    project = std::make_unique<Project>();
    using Form = forestrytest::TheProjectIsHeldAtOpening<TfmUsageReport>;
    forestrytest::TypingAfterABusyOpening seen;
    forestrytest::openReportDialog<TfmUsageReport>(
        project->path(), QStringLiteral("UsageReportDialog"),
        [] { return std::make_unique<Form>(); },
        [&](TfmUsageReport& form) {
            ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
            EXPECT_TRUE(fake.texts()[0].startsWith(
                "Общие сведения документа недоступны для ввода: их запись не создана. База "
                "данных занята"))
                << fake.texts()[0].toStdString();
            EXPECT_TRUE(form.qWH->isOpen() && form.qAtt->isOpen());  // the rest of the load went on
            seen = forestrytest::typeAfterABusyOpening(static_cast<Form&>(form),
                                                       form.findChild<QLineEdit*>("edFurNumber"));
        });
    EXPECT_EQ(forestrytest::faultsOf(seen, fake.texts().value(0)), QStringList());
    EXPECT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(project->scalar("Select Count(*) || ':' || Group_Concat(FurNumber) From FUR_Header")
                  .toString(),
              "1:N-77");
}

}  // namespace

namespace {

// --- What the window shows is what the commands read --------------------------------------------

// A value left pending on each page (a row of each section, the last with its cell's editor
// still open, and the header's number), then each command that reads the project's rows.
class UsageReportPendingEdits : public ::testing::Test {
  protected:
    using Form = TfmUsageReport;

    std::vector<forestrytest::PendingEdit<Form>> edits() {
        const auto section = [this](const char* page, const char* grid, const char* table,
                                    bool editorOpen) {
            return forestrytest::cellEdit<Form>(
                page, [page](Form& f) { periodictest::show(f, QLatin1String(page)); },
                [grid](Form& f) { return f.findChild<ui::DataGrid*>(QLatin1String(grid)); },
                "Quarter", 1,
                [this, table] {
                    return project
                        ->scalar(QStringLiteral("Select Quarter From %1 Where ID = 1")
                                     .arg(QLatin1String(table)))
                        .toString();
                },
                editorOpen);
        };
        return {
            section("tsWoodHarvesting", "grWoodHarvesting", "FUR_WoodHarvesting", false),
            forestrytest::boxEdit<Form>(
                "tsHeader", [](Form& f) { periodictest::show(f, "tsHeader"); }, "edFurNumber",
                [this] { return project->scalar("Select FurNumber From FUR_Header").toString(); },
                [](Form& f) { return f.qHdr; }),
            section("tsNotWoodHarvesting", "grNotWoodHarvesting", "FUR_NotWoodHarvesting", false),
            section("tsMeasures", "grMeasures", "FUR_Measures", true),
        };
    }
    std::vector<forestrytest::ReadingCommand<Form>> commands() {
        return periodictest::readingCommands<Form>(
            *project, "forestUsageReport.xml", {0, 2, 3},
            {{1, "tsMeasures", [this](Form&, const QStringList& v) {
                  // Section I's rows as the grid showed them, the typed quarter with them.
                  EXPECT_EQ(project->count("FUR_Measures Where Quarter = '" + v[0] + "'"), 1);
              }}});
    }
    void open(const std::function<void(Form&)>& drive) {
        forestrytest::openReportDialog<Form>(project->path(), QStringLiteral("UsageReportDialog"),
                                             drive);
    }

    forestrytest::WatchingServices fake;
    std::unique_ptr<Project> project = std::make_unique<Project>(kRows);
};

TEST_F(UsageReportPendingEdits, EveryCommandReadsWhatTheWindowShows) {
    forestrytest::checkCommandsReadWhatIsShown<Form>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands());
}

TEST_F(UsageReportPendingEdits, ARowTheProjectRefusesStopsEveryCommand) {
    forestrytest::checkCommandsStopOnAnEditNotStored<Form>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands(),
        [this] {
            project->exec(
                "Create Trigger refuse_wood Before Update On FUR_WoodHarvesting Begin Select "
                "Raise(Abort, 'строки раздела I закрыты'); End");
        },
        "строки раздела I закрыты");
}

}  // namespace
