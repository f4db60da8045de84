#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <map>

#include "core/dac/dm_fdac.h"
#include "core/forms/progress.h"
#include "core/testing/long_step.h"
#include "platform/db/query.h"
#include "platform/report/export.h"
#include "platform/report/preview.h"
#include "platform/report/testing/cut_off.h"
#include "platform/report/testing/xlsx_cells.h"
#include "platform/report/text_layout.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/common/tests/period_cases.h"
#include "reports/periodic/common/tests/sender_print_case.h"
#include "reports/periodic/usage_report/tests/fixture.h"
#include "reports/periodic/usage_report/usage_report_dialog.h"
#include "reports/periodic/usage_report/usage_report_print_detail.h"

namespace {

// A quarter's report of a sole trader: two rows of section I on one cutting area and one on
// another, no row in section II, two measures of one kind and one of another in section III.
const char* const kRows = R"sql(
Insert Into Documents (ID, Doc_Type, Doc_Name, Doc_Series, Doc_Number, Doc_Date) Values
  (1, 1, 'Договор аренды лесного участка', 'АБ', '15-2023', '2023-05-17'),
  (2, 2, 'Паспорт гражданина РФ', '4510', '123456', '2010-02-01');
Insert Into Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Phone, Emp_LastName,
    Emp_FirstName, Emp_Partmonic, Emp_Address, Emp_Document_ID) Values
  (1, 2, 'ИП Иванов Иван Иванович', '500100732259', '304500116000157', '+7 (495) 123-45-67',
   'Иванов', 'Иван', 'Иванович', 'Московская обл., г. Дмитров, ул. Лесная, д. 1', 2);
Insert Into FUR_Header (FurNumber, DateBegin, DateEnd, ExAuthority_ID, Partner_ID, Signer_Date,
    Contract_ID, Contract_RegNumber, Contract_RegDate) Values
  ('7', '2024-01-01', '2024-03-31', '0029', 1, '2024-04-05', 1, '50-50/001-2023-1',
   '2023-06-01');
Insert Into FUR_WoodHarvesting (Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit,
    CuttingArea, AreaSquare, AreaCutting, Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID,
    Sortiment_ID, Value, Note) Values
  ('50:G_01531', '50:G_U3098', 'P_3179', '12', '4', '1', 1.25, 1, '3510001', '1', '0001',
   '100100', '1', 120, 'Ветровал'),
  ('50:G_01531', '50:G_U3098', 'P_3179', '12', '4', '1', 0.5, 0.25, '3510001', '1', '0001',
   '100200', '2', 30.5, NULL),
  ('50:G_01534', '50:G_U3148', NULL, '3', '7', '2', 2, 2, NULL, '2', '0003', '100100', '1', 15,
   NULL);
Insert Into FUR_Measures (Measure_ID, Object_ID, Forestry_ID, SubForestry_ID, Quarter,
    TaxationUnit, CuttingArea, Area, Value, CommercialValue) Values
  ('100', '0001', '50:G_01531', '50:G_U3098', '12', '4', '1', 0.1, 5, 3),
  ('100', '0002', '50:G_01531', '50:G_U3098', '12', '5', NULL, 0.2, 6, 4),
  ('200', '0001', '50:G_01534', NULL, '3', NULL, NULL, 0.05, NULL, NULL);
)sql";

const QString kPeriod = QStringLiteral("за Январь - Март 2024 года (нарастающим итогом)");

QByteArray runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

using report::testing::elementTexts;

// The lines of a text with runs of blanks made one blank.
QStringList lines(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        out << line.simplified();
    }
    return out;
}

// The cells of a sheet as rows: items of one top edge, left to right.
using Rows = std::map<double, QStringList>;
Rows rowsOf(const report::PreparedPage& page, double from, double to) {
    std::vector<const report::PreparedText*> items;
    for (const report::PreparedText& item : page.items) {
        if (item.rect.top() >= from - 0.01 && item.rect.top() < to - 0.01) {
            items.push_back(&item);
        }
    }
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) {
        return std::pair(a->rect.top(), a->rect.left()) < std::pair(b->rect.top(), b->rect.left());
    });
    Rows rows;
    for (const report::PreparedText* item : items) {
        rows[std::round(item->rect.top() * 100) / 100].append(item->text);
    }
    return rows;
}

// The top of the first item with this text on the sheet; -1 when none.
double topOf(const report::PreparedPage& page, const QString& text) {
    for (const report::PreparedText& item : page.items) {
        if (item.text == text) {
            return item.rect.top();
        }
    }
    return -1;
}

class UsagePrint : public ::testing::Test {
  protected:
    void SetUp() override {
        form.CreateModule(0, project.path() + "/", project.dbFile());
        form.tmrTimer();
        ASSERT_TRUE(services.messages.isEmpty()) << services.texts().join("\n").toStdString();
        ASSERT_EQ(form.qWH->rowCount(), 3);
        ASSERT_EQ(form.qMeas->rowCount(), 3);
    }

    UsageReportPrintSources sources() {
        return {form.dm, form.qHdr, form.qAtt, form.qWH, form.qNotWH, form.qMeas};
    }

    report::PreparedReport prepared() {
        report::PreparedReport pages;
        usage_print::PrepareUsageReport(sources(), pages);
        return pages;
    }

    ui::testing::FakeServices services;
    usagetest::Project project{kRows};
    testsupport::TempDir out;
    TfmUsageReport form;
};

// The print button: the form in the preview, exported from there to PDF, DOCX and XLSX; the
// dialog's queries keep their statements, rows and cursors.
TEST_F(UsagePrint, PreviewExportsTheFormAndLeavesTheDialogsQueriesAsTheyWere) {
    struct Seen {
        QString sql;
        int rows;
        int current;
    };
    const QList<db::Query*> queries = {form.qHdr, form.qAtt, form.qWH, form.qNotWH, form.qMeas};
    form.qWH->goToRow(1);
    QList<Seen> before;
    for (db::Query* q : queries) {
        before.append({q->sql(), q->rowCount(), q->currentRow()});
    }

    services.saveNames = {out.file("form.pdf"), out.file("form.docx"), out.file("form.xlsx")};
    bool previewed = false;
    QTimer::singleShot(0, &form, [&] {
        auto* preview = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        previewed = true;
        // The busy cursor of the layout is gone by the time the person looks at the sheets.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(preview->findChild<QWidget*>("pageView") != nullptr, true);
        for (const auto format :
             {report::ExportFormat::Pdf, report::ExportFormat::Docx, report::ExportFormat::Xlsx}) {
            EXPECT_TRUE(preview->exportTo(format));
        }
        preview->reject();
    });
    form.bbReport->click();
    ASSERT_TRUE(previewed);
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("\n").toStdString();

    for (qsizetype i = 0; i < queries.size(); ++i) {
        SCOPED_TRACE(queries[i]->objectName().toStdString());
        EXPECT_TRUE(queries[i]->isOpen());
        EXPECT_EQ(queries[i]->sql(), before[i].sql);
        EXPECT_EQ(queries[i]->rowCount(), before[i].rows);
        EXPECT_EQ(queries[i]->currentRow(), before[i].current);
        EXPECT_FALSE(queries[i]->controlsDisabled());
    }
    EXPECT_EQ(form.qNotWH->rowCount(), 0);

    // PDF: the period, the two cutting areas' totals and the section totals on their lines.
    const QString pdf =
        QString::fromUtf8(runTool("pdftotext", {"-layout", out.file("form.pdf"), "-"}));
    const QStringList pdfLines = lines(pdf);
    EXPECT_TRUE(pdfLines.contains(kPeriod)) << pdf.toStdString();
    const QStringList areaTotals = pdfLines.filter("Итого на лесосеке");
    ASSERT_EQ(areaTotals.size(), 2) << pdf.toStdString();
    EXPECT_EQ(areaTotals[0], "Итого на лесосеке x x x x 1.7500 1.2500 x x x x x 150.5 x");
    EXPECT_EQ(areaTotals[1], "Итого на лесосеке x x x x 2.0000 2.0000 x x x x x 15 x");
    EXPECT_TRUE(pdfLines.contains("Итого x x x x 3.7500 3.2500 x x x x x 165.5 x"));
    EXPECT_TRUE(pdfLines.contains("Итого x x x x x 0.0000 x x 0")) << pdf.toStdString();
    EXPECT_TRUE(pdfLines.contains("Итого x x x x x x x 0.3500 x x x x x 11 7"));

    // PNG pictures of the sheets, for a person to look at.
    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    QFile::remove(shots + "/usage_report_print.pdf");
    QFile::copy(out.file("form.pdf"), shots + "/usage_report_print.pdf");
    runTool("pdftoppm", {"-r", "120", "-png", out.file("form.pdf"), shots + "/usage_report_print"});
    EXPECT_TRUE(QFile::exists(shots + "/usage_report_print-1.png"));

    // DOCX and XLSX: real archives with the same texts.
    const QStringList texts = {kPeriod,
                               "ФОРМА N 1-ИЛ",
                               "ОТЧЕТ ОБ ИСПОЛЬЗОВАНИИ ЛЕСОВ",
                               "Итого на лесосеке",
                               "1.7500",
                               "Иванов",
                               "15-2023",
                               "II. Использование лесов в целях, не связанных с заготовкой "
                               "древесины"};
    runTool("unzip", {"-tq", out.file("form.docx")});
    const QString docx =
        elementTexts(runTool("unzip", {"-p", out.file("form.docx"), "word/document.xml"}), "t")
            .join("|");
    runTool("unzip", {"-tq", out.file("form.xlsx")});
    const QString xlsx =
        elementTexts(runTool("unzip", {"-p", out.file("form.xlsx"), "xl/sharedStrings.xml"}), "t")
            .join("|");
    const QStringList xlsxValues = elementTexts(
        runTool("unzip", {"-p", out.file("form.xlsx"), "xl/worksheets/sheet1.xml"}), "v");
    for (const QString& t : texts) {
        EXPECT_TRUE(docx.contains(t)) << t.toStdString();
        if (t != "1.7500") {
            EXPECT_TRUE(xlsx.contains(t)) << t.toStdString();
        }
    }
    EXPECT_EQ(docx.count("Итого на лесосеке"), 2);
    EXPECT_EQ(xlsx.count("Итого на лесосеке"), 1);  // one shared string, used twice
    EXPECT_TRUE(xlsxValues.contains("1.75"));       // the area total, a typed number
}
// The spreadsheet a person exports from the preview computes with the form's values: the
// volumes and their totals are numbers of the printed values, the totals too wide for their
// column included; the contract's date is a date cell of its day; the sender's codes are the
// texts the form prints.
TEST_F(UsagePrint, TheXlsxHoldsTheNumbersAndDatesOfTheFormAsValues) {
    project.exec(
        "Delete From FUR_WoodHarvesting Where CuttingArea = '2';"
        "Update FUR_WoodHarvesting Set Value = 15234.875 Where Value = 120;"
        "Update FUR_WoodHarvesting Set Value = 8765.4321 Where Value = 30.5;"
        "Update Documents Set Doc_Date = '2020-01-15' Where ID = 1;");
    const report::PreparedReport pages = prepared();
    ASSERT_TRUE(pages.texts().contains("15.01.2020"));
    const QString xlsx = out.file("form.xlsx");
    report::exportXlsx(pages, xlsx);

    EXPECT_EQ(report::testing::xlsxMismatches(
                  report::testing::xlsxCells(xlsx),
                  {
                      {"15234.875", 1, "General"},
                      {"8765.4321", 1, "General"},
                      {"24000.3071", 2, "General"},  // the cutting area's total and the section's
                      {"1.75", 2, "0.0000"},
                      {"43845", 1, "dd.mm.yyyy"},  // 15.01.2020
                      {"304500116000157", 1, nullptr},
                      {"500100732259", 1, nullptr},
                      {"15-2023", 1, nullptr},
                  }),
              QStringList());
}

// A failure while the form is prepared ends the print with the error box, shows no preview,
// takes the busy cursor away and leaves every query of the dialog with its controls resumed.
TEST_F(UsagePrint, FailureEndsThePrintWithTheErrorBox) {
    form.qNotWH->close();
    bool previewed = false;
    QTimer::singleShot(0, &form, [&] {
        if (auto* preview =
                qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget())) {
            previewed = true;
            preview->reject();
        }
    });
    form.bbReport->click();
    QApplication::processEvents();
    EXPECT_FALSE(previewed);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].caption, "Ошибка");
    for (db::Query* q : {form.qHdr, form.qAtt, form.qWH, form.qNotWH, form.qMeas}) {
        EXPECT_FALSE(q->controlsDisabled()) << q->objectName().toStdString();
    }
    EXPECT_EQ(form.qWH->rowCount(), 3);
}

// An empty section prints its title, its heads with their numbers, one blank line and its
// total line; the dialog's query keeps its own statement and no row.
TEST_F(UsagePrint, EmptySectionPrintsHeadsOneBlankLineAndItsTotal) {
    const QString sql = form.qNotWH->sql();
    const report::PreparedReport pages = prepared();
    ASSERT_EQ(pages.pageCount(), 1);
    const report::PreparedPage& page = pages.page(0);
    const double from =
        topOf(page, "II. Использование лесов в целях, не связанных с заготовкой древесины");
    const double to = topOf(page, "III. Мероприятия, связанные с использованием лесов");
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    std::vector<QStringList> rows;
    for (const auto& [top, texts] : rowsOf(page, from, to)) {
        rows.push_back(texts);
    }
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1].size(), 10);
    EXPECT_EQ(rows[1].first(), "Вид использования лесов");
    EXPECT_EQ(rows[2], QString("1 2 3 4 5 6 7 8 9 10").split(' '));
    EXPECT_EQ(rows[3], QStringList(10, QString()));
    EXPECT_EQ(rows[4], QString("Итого x x x x x 0.0000 x x 0").split(' '));
    EXPECT_EQ(form.qNotWH->sql(), sql);
    EXPECT_EQ(form.qNotWH->rowCount(), 0);
}

// The period line takes the Russian month names of the stored dates and the year of the end;
// anything that is not a stored date prints empty.
TEST_F(UsagePrint, PeriodLineNamesTheMonthsOfTheStoredDates) {
    const struct {
        const char* begin;
        const char* end;
        const char* line;
    } cases[] = {
        {"2024-10-01", "2024-12-31", "за Октябрь - Декабрь 2024 года (нарастающим итогом)"},
        {"2023-02-01", "2023-05-31", "за Февраль - Май 2023 года (нарастающим итогом)"},
        {nullptr, nullptr, "за  -   года (нарастающим итогом)"},
        // The shown form is a date; what only looks like one is printed as it is stored.
        {"01.01.2024", "2024-13-01", "за Январь - 2024-13-01  года (нарастающим итогом)"},
        {"2024-02-31", "31.03.2024", "за 2024-02-31 - Март 2024 года (нарастающим итогом)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        db::Connection con;
        con.open(project.dbFile());
        con.execute("Update FUR_Header Set DateBegin = :B, DateEnd = :E",
                    QVariantList{c.begin ? QVariant(c.begin) : QVariant(),
                                 c.end ? QVariant(c.end) : QVariant()});
        EXPECT_TRUE(prepared().texts().contains(c.line));
    }
}

TEST_F(UsagePrint, ThePrintedPeriodIsThePeriodFiledInEveryTimeZone) {
    periodictest::expectPeriodPrintedAsFiled(
        "FUR_Header", [&](const QString& sql) { project.exec(sql); },
        [&] {
            report::exportPdf(prepared(), out.file("period.pdf"));
            return QString::fromUtf8(
                runTool("pdftotext", {"-layout", out.file("period.pdf"), "-"}));
        });
}

// A legal entity prints no identity document; the basis document prints its name, its number
// without the series, the registration number and its date.
TEST_F(UsagePrint, SenderAndBasisDocument) {
    QStringList texts = prepared().texts();
    for (const char* t :
         {"Паспорт гражданина РФ", "4510", "123456", "304500116000157", "500100732259",
          "Договор аренды лесного участка", "15-2023", "50-50/001-2023-1", "17.05.2023"}) {
        EXPECT_TRUE(texts.contains(t)) << t;
    }
    EXPECT_FALSE(texts.join('|').contains("АБ"));
    EXPECT_FALSE(texts.contains("01.06.2023"));  // the registration date is stored only

    project.exec("Update Partners Set PartnerType_ID = 0");
    texts = prepared().texts();
    EXPECT_TRUE(texts.contains("ИП Иванов Иван Иванович"));
    for (const char* t : {"Паспорт гражданина РФ", "4510", "123456"}) {
        EXPECT_FALSE(texts.contains(t)) << t;
    }
}

// The sender is named as the writers file him: a private person without a representative by his
// own names and passport, the contact phone the document files (Emp_Phone), whatever else the
// partner row holds.
TEST_F(UsagePrint, APrivatePersonIsNamedAndIdentifiedAsTheXmlNamesHim) {
    periodictest::expectSenderNamedAsTheXmlNamesHim([&](const char* sql) { project.exec(sql); },
                                                    [&] { return prepared().texts(); });
}

// A row still being edited in the dialog is posted before the form is read, and the form shows
// it; the query is back in browsing, on the same row.
TEST_F(UsagePrint, PendingEditIsPostedAndPrinted) {
    form.qWH->goToRow(2);
    form.qWH->edit();
    form.qWH->fieldByName("AreaSquare").setValue(7.125);
    const QStringList texts = prepared().texts();
    EXPECT_TRUE(texts.contains("7.1250"));
    EXPECT_TRUE(texts.contains("8.8750"));  // the section's total
    EXPECT_EQ(form.qWH->state(), db::State::Browse);
    EXPECT_EQ(form.qWH->currentRow(), 2);
    EXPECT_EQ(project.scalar("Select Sum(AreaSquare) From FUR_WoodHarvesting").toDouble(), 8.875);
}

// Long sections run over several sheets: each further sheet begins with the heads of the
// section it continues, every cutting area gets its total line, the totals come last.
TEST_F(UsagePrint, LongSectionsRunOverSheetsWithTheirHeads) {
    project.exec(
        "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 60) "
        "Insert Into FUR_WoodHarvesting (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, "
        "CuttingArea, AreaSquare, AreaCutting, TypeCutting_ID, Value) "
        "Select '50:G_01586', NULL, '20', i / 10, '5', 0.5, 0.25, '0002', 10 From n;"
        "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 40) "
        "Insert Into FUR_NotWoodHarvesting (UsageType_ID, Forestry_ID, Quarter, Area, "
        "Resource_ID, UnitType_ID, Volume) Select '2', '50:G_01531', i, 1.5, '1', '006', 2 "
        "From n");
    const report::PreparedReport pages = prepared();
    ASSERT_GE(pages.pageCount(), 3);
    const QStringList all = pages.texts();
    EXPECT_EQ(all.count("Итого на лесосеке"), 2 + 7);  // areas 0 to 6 of the new rows
    EXPECT_TRUE(all.contains("33.7500"));              // 3.75 + 60 * 0.5
    EXPECT_TRUE(all.contains("60.0000"));              // 40 * 1.5
    for (int p = 1; p < pages.pageCount(); ++p) {
        SCOPED_TRACE(p);
        const report::PreparedPage& page = pages.page(p);
        const auto first = std::min_element(
            page.items.begin(), page.items.end(),
            [](const auto& a, const auto& b) { return a.rect.top() < b.rect.top(); });
        ASSERT_NE(first, page.items.end());
        EXPECT_TRUE(first->text.startsWith("I. ") || first->text.startsWith("II. ") ||
                    first->text.startsWith("III. "))
            << first->text.toStdString();
    }
    const QStringList last = pages.texts(pages.pageCount() - 1);
    EXPECT_TRUE(last.contains("0.3500"));  // the measures' total

    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    report::exportPdf(pages, out.file("long.pdf"));
    runTool("pdftoppm",
            {"-r", "80", "-png", out.file("long.pdf"), shots + "/usage_report_print_long"});
}

// Cutting areas 1 and 2 of one quarter and unit typed without a tract (stored NULL), and a
// pasted row of area 1 whose tract cell was empty (stored ''): one subtotal per cutting area.
TEST_F(UsagePrint, ACuttingAreaWithoutATractHasOneSubtotalHoweverItsEmptyTractWasStored) {
    project.exec(
        "Delete From FUR_WoodHarvesting;"
        "Insert Into FUR_WoodHarvesting (Forestry_ID, SubForestry_ID, Tract_ID, Quarter, "
        "TaxationUnit, CuttingArea, AreaSquare, AreaCutting, Value) Values "
        "('50:G_01531', '50:G_U3098', NULL, '12', '4', '1', 100, 1, 10),"
        "('50:G_01531', '50:G_U3098', NULL, '12', '4', '2', 50, 1, 20),"
        "('50:G_01531', '50:G_U3098', '', '12', '4', '1', 30, 1, 40);");
    const report::PreparedReport pages = prepared();
    report::exportPdf(pages, out.file("areas.pdf"));
    QStringList subtotals;
    for (const QString& line :
         lines(QString::fromUtf8(runTool("pdftotext", {"-layout", out.file("areas.pdf"), "-"})))) {
        if (line.startsWith("Итого на лесосеке")) {
            subtotals << line;
        }
    }
    EXPECT_EQ(subtotals, QStringList({"Итого на лесосеке x x x x 130.0000 2.0000 x x x x x 50 x",
                                      "Итого на лесосеке x x x x 50.0000 1.0000 x x x x x 20 x"}));
    // The grid shows the rows of one area together too.
    QStringList areas;
    for (int r = 0; r < form.qWH->rowCount(); ++r) {
        form.qWH->goToRow(r);
        areas << form.qWH->fieldByName("CuttingArea").asString();
    }
    EXPECT_EQ(areas, QStringList({"1", "1", "2"}));
}

// Nothing of the form is cut off: every cell lies between the margins, every word fits the
// width of its cell (lines break at blanks and after hyphens) and every text its height.
TEST_F(UsagePrint, NothingIsCutOff) {
    const report::PreparedReport pages = prepared();
    ASSERT_FALSE(pages.isEmpty());
    const QStringList cut = report::testing::cutOffTexts(pages);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
}

// A use report of many rows, as a large forest user files it: preparing it alone takes seconds
// under the sanitizers. The progress window comes after a tenth of a second here.
class LongUsagePrint : public UsagePrint {
  protected:
    void SetUp() override {
        UsagePrint::SetUp();
        // Stored after the dialog read its rows, as another workplace would: the print reads
        // them all anew.
        project.exec(
            "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 3000) "
            "Insert Into FUR_WoodHarvesting (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, "
            "CuttingArea, AreaSquare, AreaCutting, TypeCutting_ID, Value) "
            "Select '50:G_01586', NULL, '20', i / 10, '5', 0.5, 0.25, '0002', 10 From n");
    }
    void TearDown() override { TProgressWatch::setTiming(timing_); }

    // Runs the print button; `inPreview` is called with the preview once it is shown, then
    // the preview is closed. Whether a preview was shown.
    bool print(const std::function<void(report::PreviewDialog&)>& inPreview) {
        bool previewed = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* preview = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
            if (preview == nullptr) {
                return;
            }
            poll.stop();
            previewed = true;
            inPreview(*preview);
            preview->reject();
        });
        poll.start();
        form.bbReport->click();
        return previewed;
    }

    TProgressWatch::Timing timing_ = TProgressWatch::setTiming({100, 50});
};

// The print button on a long report: the window goes on answering while the form is prepared
// (no pause of its thread near the seconds the preparation takes), the busy cursor and then
// the progress window with the rows done of all show, and the preview follows. There an export
// and a print show their progress the same way, and "&Отмена" pressed half-way leaves the
// earlier file as it was, and no file of a print, which says that it was cancelled.
TEST_F(LongUsagePrint, TheWindowAnswersAndShowsTheProgressOfEveryLongStep) {
    forestrytest::LongStep preparing;
    const QString xlsx = out.file("form.xlsx");
    const QString printed = out.file("printed.pdf");
    testsupport::writeAll(xlsx, "last quarter");
    const bool previewed = print([&](report::PreviewDialog& preview) {
        preparing.stop();
        EXPECT_GE(preview.findChild<QLabel*>("lbPageCount")->text().mid(3).toInt(), 100);

        forestrytest::LongStep exporting(50);
        services.saveNames = {xlsx};
        EXPECT_FALSE(preview.exportTo(report::ExportFormat::Xlsx));
        exporting.stop();
        EXPECT_TRUE(exporting.pressedCancel());
        EXPECT_TRUE(exporting.sawBusyCursor());
        ASSERT_FALSE(exporting.captions().isEmpty());
        EXPECT_TRUE(exporting.captions().first().startsWith("Экспорт в Excel: готово листов "))
            << exporting.captions().first().toStdString();
        EXPECT_LT(exporting.longestPauseMs(), 1000);
        EXPECT_EQ(testsupport::readAll(xlsx), "last quarter");

        forestrytest::LongStep printing(50);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        preview.printOn(printer);
        printing.stop();
        EXPECT_TRUE(printing.pressedCancel());
        ASSERT_FALSE(printing.captions().isEmpty());
        EXPECT_TRUE(printing.captions().first().startsWith("Печать: готово листов "));
        EXPECT_LT(printing.longestPauseMs(), 1000);
        EXPECT_FALSE(QFile::exists(printed));
        EXPECT_EQ(forestrytest::LongStep::progressWindow(), nullptr);
    });
    preparing.stop();
    ASSERT_TRUE(previewed);
    EXPECT_LT(preparing.longestPauseMs(), 1000);
    EXPECT_TRUE(preparing.sawBusyCursor());
    ASSERT_FALSE(preparing.captions().isEmpty());
    EXPECT_TRUE(preparing.captions().first().startsWith("Подготовка отчета: обработано строк "))
        << preparing.captions().first().toStdString();
    // Of all: the 3006 rows of the sections and the sender's and contract's lines.
    const QRegularExpressionMatch count =
        QRegularExpression("^Подготовка отчета: обработано строк (\\d+) из (\\d+)$")
            .match(preparing.captions().last());
    ASSERT_TRUE(count.hasMatch()) << preparing.captions().last().toStdString();
    EXPECT_GE(count.captured(2).toInt(), 3006);
    EXPECT_LE(count.captured(1).toInt(), count.captured(2).toInt());
    EXPECT_EQ(services.texts(), QStringList({"Печать в файл \"" + printed + "\" отменена."}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// "&Отмена" pressed while the form is prepared: no preview, nothing said, the busy cursor gone
// and the dialog's queries as they were.
TEST_F(LongUsagePrint, APreparationCancelledShowsNoPreview) {
    forestrytest::LongStep preparing(30);
    const bool previewed = print([](report::PreviewDialog&) {});
    preparing.stop();
    EXPECT_TRUE(preparing.pressedCancel());
    EXPECT_FALSE(previewed);
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("\n").toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(forestrytest::LongStep::progressWindow(), nullptr);
    for (db::Query* q : {form.qHdr, form.qAtt, form.qWH, form.qNotWH, form.qMeas}) {
        EXPECT_TRUE(q->isOpen()) << q->objectName().toStdString();
        EXPECT_FALSE(q->controlsDisabled()) << q->objectName().toStdString();
    }
    EXPECT_EQ(form.qWH->rowCount(), 3003);
}

}  // namespace
