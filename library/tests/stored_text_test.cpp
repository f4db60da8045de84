// Texts of a project as another program may have stored them, filed by every XML writer of the
// library through its dialog: the bytes of another code page, a stray byte, the bytes of a lone
// surrogate, and characters XML does not allow inside a value or at its end. No writer files a
// text changed: what it cannot carry is a finding of the run, which ends with errors.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QStringDecoder>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/forms/grid_report_form.h"
#include "core/forms/report_frame.h"
#include "core/testing/project_fixture.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/development_project/development_project_dialog.h"
#include "reports/federal_305/federal_form.h"
#include "reports/periodic/declaration/declaration_dialog.h"
#include "reports/periodic/reproduction/reproduction_dialog.h"
#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_dialog.h"
#include "reports/periodic/usage_report/usage_report_dialog.h"

namespace {

// One forest user with a representative and a contract, and the header of every report naming
// them.
const char kRows[] = R"sql(
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID, LandType_ID, Value, ID_OLD) VALUES
  ('0050', 'Комитет лесного хозяйства Московской области', '50', '1', '050', '50');
INSERT INTO d_MunicipalDistricts (ID, Content, Subject_ID) VALUES ('M1', 'Истринский район', '50');
INSERT INTO Documents (ID, Doc_Type, Doc_Code, Doc_Number, Doc_Series, Doc_Name, Doc_Date) VALUES
  (1, 1, '01', '12/3', NULL, 'Договор аренды', '2020-01-15'),
  (2, 1, '02', '7', NULL, 'Доверенность', '2023-05-04');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Phone, Email, Emp_FirstName,
                      Emp_LastName, Emp_Partmonic, Emp_Post, Emp_Document_ID, Emp_Address,
                      Emp_Phone) VALUES
  (1, 0, 'ООО Бор', '7701234567', '1027700132195', '+7 495 1234567', 'les@example.ru', 'Иван',
   'Петров', 'Сергеевич', 'Директор', 2, 'Москва, ул. Лесная, 1', '+7 495 7654321');
INSERT INTO FUR_Header (FurNumber, DateBegin, DateEnd, Subject_ID, ExAuthority_ID, Forestry_ID,
                        Partner_ID, Signer_Date, Contract_ID, Contract_RegNumber,
                        Contract_RegDate) VALUES
  ('5', '2024-01-01', '2024-12-31', '50', '0050', '50:G_01531', 1, '2025-01-20', 1, 'R-1',
   '2020-02-01');
INSERT INTO ForestDeclaration (ID, DecNumber, DecDate, Subject_ID, ExAuthority_ID, Forestry_ID,
    DateBegin, DateEnd, Partner_ID, Signer_Date, Contract_ID) VALUES
  (1, '12', '2024-03-01', '50', '0050', '50:G_01531', '2024-01-01', '2024-12-31', 1,
   '2024-03-02', 1);
INSERT INTO Frp_Header (FrpNumber, FrpDate, DateBegin, DateEnd, Subject_ID, MunicipalDistrict_ID,
                        ExAuthority_ID, Forestry_ID, Partner_ID, Signer_Date, Contract_ID,
                        Contract_RegNumber, Contract_RegDate) VALUES
  ('3', '2024-04-05', '2024-01-01', '2024-03-31', '50', 'M1', '0050', '50:G_01531', 1,
   '2024-04-06', 1, 'R-1', '2020-02-01');
INSERT INTO TDC_Header (TdcNumber) VALUES (NULL);
UPDATE TDC_Header SET TdcNumber = '15', TdcDate = '2024-03-01', Subject_ID = '50',
  PurposeForest_ID = '2',
  Applicant_ID = 1, Signer_Date = '2024-03-02', Contract_ID = 1;
UPDATE ForestLocations SET ForestryName = 'Дмитровское', ForestryNo = '50:G_01531',
  Quarter = '21' WHERE ID = (SELECT Location_ID FROM TDC_Header);
INSERT INTO ForestDevelopmentProject (ID, Position, TotalArea, Grounds, UsageType, Partner_ID,
    Contract_ID, Contract_RegNumber, Contract_RegDate, ExAuthority_ID, Developer_ID,
    Signer_Date) VALUES
  (1, 'Кварталы 1-3', 125.5, 'Договор аренды', 'Заготовка древесины', 1, 1, 'R-1',
   '2020-02-01', '0050', 1, '2024-04-01');
INSERT INTO Ffs_Header (FfsNumber, FfsDate, DateBegin, DateEnd, Subject_ID, MunicipalDistrict_ID,
    ExAuthority_ID, Forestry_ID, Partner_ID, Signer_Date, Contract_ID, Contract_RegNumber,
    Contract_RegDate) VALUES
  ('15', '2024-04-05', '2024-01-01', '2024-03-31', '50', 'M1', '0050', '50:G_01531', 1,
   '2024-04-06', 1, 'R-1', '2020-02-01');
INSERT INTO Fpt_Header (FptNumber, FptDate, DateBegin, DateEnd, Subject_ID, MunicipalDistrict_ID,
    ExAuthority_ID, Forestry_ID, Partner_ID, Signer_Date, Contract_ID, Contract_RegNumber,
    Contract_RegDate) VALUES
  ('15', '2024-04-05', '2024-01-01', '2024-03-31', '50', 'M1', '0050', '50:G_01531', 1,
   '2024-04-06', 1, 'R-1', '2020-02-01');
)sql";

// A row of every report, each with a text of its own.
const char kReportRows[] = R"sql(
INSERT INTO ForestData (ID, Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, Quarter,
    TaxationUnit, Area, FormCutting, UnitType_ID, Volume) VALUES
  (1, 1, '7', '50:G_01531', '50:G_U3098', 'кв-12', '3', 1.5, 'Сплошная рубка', '168', 12);
INSERT INTO FUR_WoodHarvesting (ID, Forestry_ID, Quarter, TaxationUnit, CuttingArea, AreaSquare,
    AreaCutting, Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID, Wood_ID, Sortiment_ID, Value,
    Note) VALUES
  (1, '50:G_01531', '12', '3', 'Л-1', 1.5, 1.25, '3510001', '1', '0001', '100100', '000001',
   '1', 120.5, 'первая очередь');
INSERT INTO Frp_Reproductions (ID, ReportRate_ID, Forestry_ID, Quarter, TaxationUnit, Tree_ID,
    Value, UnitType_ID, Note) VALUES
  (1, 329, '50:G_01531', '12', '4', '100100', 2.5, '059', 'весенняя посадка');
INSERT INTO TDC_TaxationDescriptions (ID, TaxationNumber, TaxationSquare, CuttingSquares,
    CompositionForestPlantation, TreeStorey_ID, Tree_ID, Age, Height, Diameter) VALUES
  (1, 12, 4.5, 2, '7С3Е', '1', '100100', 40, 24, 28);
INSERT INTO Pol_DocumentStructure (ID, ID_Table, Table_Number)
  SELECT ID, IFNULL(Id_Row, '') || ID_Table, 1 FROM d_DocumentStruct;
INSERT INTO Pol_ListQuartersTaxationUnit (Forestry_ID, Quarter, TaxationUnit, ObjNumber, Area)
  VALUES ('50:G_01531', 'кв-12', '5', '1', 4.5);
INSERT INTO Ffs_FireSecurities (ReportRate_ID, Forestry_ID, Quarter, TaxationUnit, Value,
    UnitType_ID, Year) VALUES (101, '50:G_01531', 'кв-12', '3', 1.5, '008', 2024);
INSERT INTO Fpt_Protections (ReportRate_ID, Forestry_ID, Quarter, TaxationUnit, Value,
    UnitType_ID, Year) VALUES (201, '50:G_01531', 'кв-12', '3', 1.5, '008', 2024);
)sql";

// One entry per report dialog: how to open it, and the row of its report that the second test
// rewrites and expects to be named in the findings.
struct Writer {
    // Passed to RunReportFrame as the export name and used as the trace label, so a failure names
    // the dialog it came from.
    const char* exportName;
    // RunReportFrame calls this to build the form; each call makes a new one with make_unique.
    std::function<std::unique_ptr<TReportForm>()> create;
    // The text of its row: the table and column, and what the clean row holds.
    const char* rowTable;
    const char* rowColumn;
    // Written back after each case inside single quotes, so it must hold no quote character.
    const char* rowText;
    // Not always the row's ID: the reproduction row has ID 1 yet is named "30".
    const char* rowName;  // as the writer's messages name the row
};

// Both tests run every case against each of these seven writers in turn, with a clean run of the
// writer first.
const Writer kWriters[] = {
    {"DeclarationDialog", [] { return std::make_unique<TfmDeclaration>(); }, "ForestData",
     "Quarter", "кв-12", "1"},
    {"UsageReportDialog", [] { return std::make_unique<TfmUsageReport>(); }, "FUR_WoodHarvesting",
     "Note", "первая очередь", "1"},
    {"ReproductionDialog", [] { return std::make_unique<TfmReproduction>(); }, "Frp_Reproductions",
     "Note", "весенняя посадка", "30"},
    {"TaxDescCuttingDialog", [] { return std::make_unique<TfmTaxDescCutting>(); },
     "TDC_TaxationDescriptions", "CompositionForestPlantation", "7С3Е", "12"},
    {"DevelopmentProjectDialog", [] { return std::make_unique<TfmDevelopmentProject>(); },
     "Pol_ListQuartersTaxationUnit", "Quarter", "кв-12", "1"},
    {"FireSecurityDialog", [] { return std::make_unique<federal305::TfmForestFireSecurity>(); },
     "Ffs_FireSecurities", "Quarter", "кв-12", "1"},
    {"ProtectionDialog", [] { return std::make_unique<federal305::TfmForestProtection>(); },
     "Fpt_Protections", "Quarter", "кв-12", "2"},
};

// What one XML run of a dialog told and the document it saved.
struct XmlRun {
    // Only this run's messages, because runXml clears the list before opening the dialog; compared
    // with a clean run's to find what a change added.
    QStringList texts;
    // Left empty unless the target folder holds exactly one .xml file, which a fresh folder per
    // run makes possible.
    QByteArray document;
};

// Opens the writer's dialog, presses its XML button once and gathers the messages and the saved
// file; target has to be a folder no earlier run used, or an earlier file would break the one-file
// check.
XmlRun runXml(const forestrytest::Project& project, ui::testing::FakeServices& fake,
              const Writer& writer, const QString& target) {
    // Without clearing, the previous run's messages would be counted as this run's findings.
    fake.messages.clear();
    // The only name the fake hands out for saving, so the writer files into target.
    fake.saveNames = {target};
    RunReportFrame(
        0, project.path(), project.path(), QString::fromUtf8(writer.exportName), writer.create,
        [](TReportForm* f) {
            // Relies on every form in kWriters being a TGridReportForm, since tmr and bbXml are
            // used below.
            auto& form = static_cast<TGridReportForm&>(*f);
            form.show();
            // The development project's sections are read after its deferred load.
            auto* sections = qobject_cast<TfmDevelopmentProject*>(&form);
            // Waits up to 5 s in 10 ms slices while tmr runs or, for the development project only,
            // until it has sections; past the deadline the click goes ahead and the empty-document
            // assertions report it.
            QDeadlineTimer deadline(5000);
            while (!deadline.hasExpired() &&
                   (form.tmr->isActive() || (sections != nullptr && sections->NodeCount() == 0))) {
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            // One more pass delivers what the last slice posted before the writer starts.
            QApplication::processEvents();
            form.bbXml->click();
            // A dialog the writer left open is rejected so the run ends with it closed.
            if (form.isVisible()) {
                form.done(QDialog::Rejected);
            }
        });
    // The messages are read only after RunReportFrame returns, so they include what the writer
    // told while filing.
    XmlRun run{fake.texts(), {}};
    // Only plain .xml files are counted; anything else in the folder is ignored.
    const QStringList files = QDir(target).entryList({QStringLiteral("*.xml")}, QDir::Files);
    if (files.size() == 1) {
        run.document = testsupport::readAll(target + QLatin1Char('/') + files.first());
    }
    return run;
}

// Decodes and discards the text; only the decoder's error flag matters, and it is set by any
// malformed sequence, such as a stray FF byte or an encoded surrogate.
bool isUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)QString(decoder(bytes));
    return !decoder.hasError();
}

// The message that ends a run with errors: the tests expect it last and leave it out of the
// findings they compare.
const QString kErrors = QStringLiteral("Создание xml-файла выполнено с ошибками.");

// Each kind of stored text in a field every writer files, in the partner and in the contract.
TEST(StoredText, NoWriterFilesAStoredTextChangedAndEachNamesTheOneItCannotCarry) {
    // Each case rewrites one field of the partner or the contract (both ID 1), files the report
    // and puts the old value back.
    const struct {
        const char* column;   // of the partner or, "Doc_Number", of the contract
        const char* stored;   // an SQL expression of the stored value
        const char* shown;    // how the finding quotes it; nullptr: it is filed
        const char* changed;  // the text a writer that changed it would have filed
    } cases[] = {
        // Windows-1251 "ООО Лесхоз" and "Директор".
        {"Org_Name", "CAST(X'CECECE20CBE5F1F5EEE7' AS TEXT)", "ООО Лесхоз", nullptr},
        {"Emp_Post", "CAST(X'C4E8F0E5EAF2EEF0' AS TEXT)", "Директор", nullptr},
        // A stray byte, the bytes of a lone surrogate, after the contract's number.
        {"Doc_Number", "CAST(X'31322F33FF' AS TEXT)", "12/3я", nullptr},
        {"Doc_Number", "CAST(X'31322F33EDA080' AS TEXT)", "12/3н\u00A0Ђ", nullptr},
        // Characters XML does not allow inside a value.
        {"Org_Name", "'ООО' || char(1) || ' Лесхоз'", "ООО[U+0001] Лесхоз", "ООО Лесхоз"},
        {"Doc_Number", "'12' || char(11) || '34-Б'", "12[U+000B]34-Б", "1234-Б"},
        {"Doc_Number", "'12/3' || char(12) || '7'", "12/3[U+000C]7", "12/37"},
        {"Emp_Post", "'Лес' || char(65535) || 'ничий'", "Лес[U+FFFF]ничий", "Лесничий"},
        {"Emp_Post", "'Лес' || char(65534) || 'ничий'", "Лес[U+FFFE]ничий", "Лесничий"},
        // At the end it is trimmed as a blank is.
        {"Org_Name", "'ООО Лесхоз' || char(7)", nullptr, nullptr},
    };
    // Collects every run's messages and answers the save dialogs for the whole test.
    ui::testing::FakeServices fake;
    // Headers only, with no report rows, so each writer's clean run gives the baseline its
    // findings are measured against.
    forestrytest::Project project(QString::fromUtf8(kRows));
    ASSERT_TRUE(project.ready());
    // Each call gives a new folder: the first writer uses out1 for its clean run and out2..out11
    // for the ten cases, the next starts at out12.
    int number = 0;
    const auto target = [&] { return project.dir.file(QStringLiteral("out%1").arg(++number)); };

    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.exportName);
        // The clean run comes first for each writer; its messages are the baseline.
        const XmlRun clean = runXml(project, fake, writer, target());
        ASSERT_FALSE(clean.document.isEmpty()) << clean.texts.join("\n").toStdString();
        const QString cleanDocument = QString::fromUtf8(clean.document);
        // All three values the cases replace must be filed cleanly, so that a later absence of the
        // changed text means something.
        for (const char* filed : {"ООО Бор", "Директор", "12/3"}) {
            EXPECT_TRUE(cleanDocument.contains(QString::fromUtf8(filed))) << filed;
        }

        for (const auto& c : cases) {
            SCOPED_TRACE(c.stored);
            // Doc_Number is the only contract column among the cases; the others are Partners
            // columns.
            const QString table = QString::fromUtf8(c.column) == QLatin1String("Doc_Number")
                                      ? QStringLiteral("Documents")
                                      : QStringLiteral("Partners");
            // quote() returns the present value as an SQL literal, e.g. 'ООО Бор', so it can be
            // put back verbatim and each case starts from the clean row.
            const QString restore =
                project
                    .scalar(QStringLiteral("Select quote(%1) From %2 Where ID = 1")
                                .arg(QString::fromUtf8(c.column), table))
                    .toString();
            // stored is an SQL expression, not a literal: CAST(X'..' AS TEXT) stores the bytes as
            // they are, char(n) adds one character.
            project.exec(QStringLiteral("Update %1 Set %2 = %3 Where ID = 1")
                             .arg(table, QString::fromUtf8(c.column), QString::fromUtf8(c.stored)));
            const XmlRun run = runXml(project, fake, writer, target());
            // Restored before the checks, so the next case and the next writer see the clean row.
            project.exec(QStringLiteral("Update %1 Set %2 = %3 Where ID = 1")
                             .arg(table, QString::fromUtf8(c.column), restore));

            // An empty document means the writer filed nothing; its messages are printed to show
            // why.
            ASSERT_FALSE(run.document.isEmpty()) << run.texts.join("\n").toStdString();
            // A stray byte copied through would make the file invalid UTF-8.
            EXPECT_TRUE(isUtf8(run.document));
            // The UTF-8 bytes of U+FFFD: no unreadable byte may be filed as the replacement
            // character.
            EXPECT_FALSE(run.document.contains("\xEF\xBF\xBD"));
            // changed is the value with the character dropped; finding it would mean the writer
            // filed an altered text instead of reporting it.
            if (c.changed != nullptr) {
                EXPECT_FALSE(run.document.contains(c.changed));
            }
            // The trailing char(7) case: it must add no message and the name must be filed without
            // it, just as a trailing blank is dropped.
            if (c.shown == nullptr) {
                EXPECT_EQ(run.texts, clean.texts);
                EXPECT_TRUE(QString::fromUtf8(run.document).contains("ООО Лесхоз"));
                continue;
            }
            // What the run told beside the clean run's findings: the value, named and quoted
            // as the project holds it.
            QStringList told;
            // The findings this value added: messages the clean run did not give, without the
            // closing error message.
            for (const QString& text : run.texts) {
                if (!clean.texts.contains(text) && text != kErrors) {
                    told << text;
                }
            }
            // At least one finding is required; more than one is allowed, and each is checked
            // below.
            ASSERT_FALSE(told.isEmpty()) << run.texts.join("\n").toStdString();
            for (const QString& text : told) {
                EXPECT_TRUE(text.startsWith("Недопустимое значение ")) << text.toStdString();
                // The value is quoted as the project holds it, e.g. the char(1) case as
                // "ООО[U+0001] Лесхоз".
                EXPECT_TRUE(text.contains("\"" + QString::fromUtf8(c.shown) + "\""))
                    << text.toStdString();
            }
            // value() returns an empty string on an empty list, so this fails as a mismatch
            // instead of reading out of range.
            EXPECT_EQ(run.texts.value(run.texts.size() - 1), kErrors);
        }
    }
}

// A row's text that no writer can carry is named by its field and its row.
TEST(StoredText, ARowsTextIsNamedByItsRow) {
    // One text that is not UTF-8 and one with a character XML does not allow, stored in each
    // writer's own row.
    const struct {
        const char* stored;  // an SQL expression of the stored value
        const char* shown;
    } cases[] = {
        {"CAST(X'CBE5F1F5EEE7' AS TEXT)", "Лесхоз"},
        {"'ель' || char(1) || 'ник'", "ель[U+0001]ник"},
    };
    ui::testing::FakeServices fake;
    // The report rows go on top of the headers, so every writer has exactly one row in its table.
    forestrytest::Project project(QString::fromUtf8(kRows) + QString::fromUtf8(kReportRows));
    ASSERT_TRUE(project.ready());
    // Same folder numbering as the first test: a new outN for each run.
    int number = 0;
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.exportName);
        const QString table = QString::fromUtf8(writer.rowTable);
        const QString column = QString::fromUtf8(writer.rowColumn);
        const XmlRun clean =
            runXml(project, fake, writer, project.dir.file(QStringLiteral("out%1").arg(++number)));
        // The row's text must be filed on the clean run, or its absence later would prove nothing.
        EXPECT_TRUE(QString::fromUtf8(clean.document).contains(QString::fromUtf8(writer.rowText)));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.stored);
            // With no Where clause every row changes; each writer's table holds the single row
            // kReportRows put there.
            project.exec(QStringLiteral("Update %1 Set %2 = %3")
                             .arg(table, column, QString::fromUtf8(c.stored)));
            const XmlRun run = runXml(project, fake, writer,
                                      project.dir.file(QStringLiteral("out%1").arg(++number)));
            // rowText goes back quoted, so later cases and writers see the clean row.
            project.exec(QStringLiteral("Update %1 Set %2 = '%3'")
                             .arg(table, column, QString::fromUtf8(writer.rowText)));
            QStringList told;
            for (const QString& text : run.texts) {
                if (!clean.texts.contains(text) && text != kErrors) {
                    told << text;
                }
            }
            // Exactly one new message: the row's text is named once, not once per place it is
            // used.
            ASSERT_EQ(told.size(), 1) << run.texts.join("\n").toStdString();
            // For the usage report and the second case this expects ` в строке: 1:
            // "ель[U+0001]ник"`.
            EXPECT_TRUE(told.first().contains(" в строке: " + QString::fromUtf8(writer.rowName) +
                                              ": \"" + QString::fromUtf8(c.shown) + "\""))
                << told.first().toStdString();
            // The run must still end with the closing error message, as in the first test.
            EXPECT_EQ(run.texts.value(run.texts.size() - 1), kErrors);
            EXPECT_FALSE(run.document.contains("\xEF\xBF\xBD"));
            // The second case's text with char(1) dropped; for the first case it cannot appear at
            // all.
            EXPECT_FALSE(run.document.contains("ельник"));
        }
    }
}

}  // namespace
