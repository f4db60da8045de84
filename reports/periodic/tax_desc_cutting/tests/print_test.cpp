// The printed taxation description over the dialog's queries: the units' rows with merged
// repeated values, the additional characteristics listed in a unit's first rows, the totals,
// and the PDF a person gets from the preview.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <string>

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "platform/report/export.h"
#include "platform/report/testing/cut_off.h"
#include "platform/report/testing/pdf_check.h"
#include "platform/report/testing/xlsx_cells.h"
#include "platform/report/text_layout.h"
#include "platform/testsupport/office.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/common/xml_profile.h"
#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_dialog.h"
#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_print_detail.h"
#include "reports/periodic/tax_desc_cutting/tests/fixture.h"
#include "reports/periodic/tax_desc_cutting/xml_tax_desc_cutting.h"
#include "reports/xml_common/testing/as_dialog.h"

namespace {

using tdctest::kRows;
using tdctest::Project;

QByteArray runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// The lines of a text, blanks collapsed, empty lines dropped.
QStringList lines(const QString& text) {
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        const QString s = l.simplified();
        if (!s.isEmpty()) {
            out << s;
        }
    }
    return out;
}

class TaxDescCuttingPrint : public ::testing::Test {
  protected:
    void open(const char* rows) {
        project = std::make_unique<Project>(rows);
        form = std::make_unique<TfmTaxDescCutting>();
        form->CreateModule(0, project->path(), project->dbFile());
        form->tmrTimer();
        ASSERT_TRUE(form->qAtt->isOpen()) << fake.texts().join("\n").toStdString();
    }
    void prepare() {
        tdc_print::PrepareTaxDescCutting(
            TaxDescCuttingPrintSources{form->dm, form->qTdc, form->qTax}, pages);
    }
    // The texts of the cells of one column (by its left edge) of the first sheet, top to bottom.
    QStringList column(double left) const {
        QStringList out;
        std::vector<const report::PreparedText*> items;
        for (const report::PreparedText& t : pages.page(0).items) {
            // The table's cells: not the title, the location line or the signatures.
            if (qAbs(t.rect.left() - left) < 0.01 && t.rect.width() < 35.01 &&
                t.text != QStringLiteral("Дата")) {
                items.push_back(&t);
            }
        }
        std::sort(items.begin(), items.end(),
                  [](const auto* a, const auto* b) { return a->rect.top() < b->rect.top(); });
        for (const auto* t : items) {
            out << t->text;
        }
        return out;
    }

    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
    std::unique_ptr<TfmTaxDescCutting> form;
    report::PreparedReport pages;
};

// Left edges of the printed columns, from the page margin of 10 mm.
constexpr double kColTaxationNumber = 10;
constexpr double kColComposition = 10 + 10 + 12 + 13;
constexpr double kColStorey = kColComposition + 20;
constexpr double kColCharNo = 10 + 277 - 20 - 32 - 8;
constexpr double kColCharText = kColCharNo + 8;

TEST_F(TaxDescCuttingPrint, RowsMergeAndListTheUnitsCharacteristics) {
    open(kRows);
    // The grid's cursor and rows stay where they were.
    ASSERT_TRUE(form->qTax->locate("ID", 3));
    prepare();
    EXPECT_EQ(form->qTax->fieldByName("ID").asInteger(), 3);
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_TRUE(pages.page(0).landscape);

    const QStringList all = pages.texts(0);
    EXPECT_TRUE(all.contains("Таксационное описание лесосеки N 15"));
    EXPECT_TRUE(
        all.contains("Лесничество Дмитровское, участковое лесничество Деденевское, урочище "
                     "(дача) (при наличии) Урочище Тестовое квартал N 21"));
    EXPECT_TRUE(all.contains("Петров Иван Сергеевич"));
    // The inspector names no representative: the person's own name is printed.
    EXPECT_TRUE(all.contains("Сидоров Павел Ильич"));
    EXPECT_TRUE(all.contains("Директор"));

    // Unit 12 merges its number and the first storey's composition; the storey column does
    // not merge. Each group ends with its total line, the table with the cutting area's.
    EXPECT_EQ(column(kColTaxationNumber),
              QStringList({"N выдела", "1", "12", "Всего по выделу:", "14",
                           "Всего по выделу:", "Итого по лесосеке:"}));
    EXPECT_EQ(column(kColComposition),
              QStringList({"Состав лесного насаждения", "4", "7С3Е", "10Б", "x", "10Е", "x", "x"}));
    EXPECT_EQ(column(kColStorey).mid(2, 3),
              QStringList({"Первый ярус", "Первый ярус", "Второй ярус"}));
    // Unit 12: undergrowth, then relief (no land without forest cover), then non-forest land;
    // unit 14 starts again with the first it has.
    EXPECT_EQ(column(kColCharNo).mid(1), QStringList({"18", "1", "3", "4", "x", "2", "x", "x"}));
    const QStringList texts = column(kColCharText);
    ASSERT_EQ(texts.size(), 9);
    EXPECT_EQ(texts[2], "5Е5Б (15), 2.5 м., 1200 шт/га, 0.50 га");
    EXPECT_EQ(texts[3], "Равнинный, СВ (5 град)");
    EXPECT_EQ(texts[4], "Редины естественные");
    EXPECT_EQ(texts[6], "Несомкнувшиеся лесные культуры");
}

TEST_F(TaxDescCuttingPrint, TheFifthRowOfAUnitRepeatsAndMergesTheLastCharacteristic) {
    open(kRows);
    project->exec(
        "Insert Into TDC_TaxationDescriptions (TaxationNumber, TreeStorey_ID, Tree_ID, "
        "Undergrowth, LandTwo_ID, Relief_ID, LandFour_ID) Values "
        "(20, '1', '100100', 'Е', '1', '1', '3'), (20, '1', '100200', 'Е', '1', '1', '3'), "
        "(20, '2', '100100', 'Е', '1', '1', '3'), (20, '2', '100200', 'Е', '1', '1', '3'), "
        "(20, '3', '100100', 'Е', '1', '1', '3')");
    form->qTax->refresh();
    prepare();
    const QStringList numbers = column(kColCharNo);
    // Unit 20: 1 to 4 in its first four rows, the fifth merged into the fourth; then the
    // unit's and the cutting area's total lines.
    EXPECT_EQ(numbers.mid(numbers.size() - 6), QStringList({"1", "2", "3", "4", "x", "x"}));
}

// A unit with fewer rows than characteristics: unit 15 of one species with its undergrowth and
// relief, unit 16 of two with undergrowth, land without forest cover and non-forest land. The
// paper lists every characteristic the XML files, on lines of the unit's own where its rows
// run out; those lines add nothing to the totals.
TEST_F(TaxDescCuttingPrint, EveryCharacteristicTheXmlFilesIsPrintedOnLinesOfTheUnit) {
    open(kRows);
    project->exec(
        "Insert Into TDC_TaxationDescriptions (TaxationNumber, TaxationSquare, CuttingSquares, "
        "TreeStorey_ID, Tree_ID, Volume, Undergrowth, UndergrowthAge, UndergrowthHeight, "
        "UndergrowthCount, UndergrowthSquare, LandTwo_ID, Relief_ID, ReliefSlope_ID, "
        "ReliefDirection, LandFour_ID) Values "
        "(15, 2, 1, '1', '100100', 10, '7Е3Б', 10, 1.5, 800, 0.2, NULL, '3', '3', 5, NULL), "
        "(16, 3, 2, '1', '100100', 20, 'Е', 5, 1, 500, 0.1, '4', NULL, NULL, NULL, '3'), "
        "(16, 3, 2, '1', '100200', 30, 'Е', 5, 1, 500, 0.1, '4', NULL, NULL, NULL, '3')");
    form->qTax->refresh();
    prepare();

    // The numbers printed per unit (the unit's total line, "x", ends each).
    QList<QStringList> printed{{}};
    for (const QString& n : column(kColCharNo).mid(2)) {
        if (n == "x") {
            printed.append(QStringList());
        } else {
            printed.last() << n;
        }
    }
    printed.removeLast();  // after the unit's total and the cutting area's
    printed.removeLast();

    testsupport::TempDir out;
    fake.saveNames = {out.file("doc")};
    TXmlTaxDescCutting writer(form->dm, form->qTdc);
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(writer));
    xml::Namespaces ns{
        {"t", "http://rosleshoz.gov.ru/xmlns/pilTaxationDescriptionCuttingArea/types/0.1.9"}};
    const QString units =
        "/t:pilTaxationDescriptionCuttingArea/t:taxationDescriptions/t:taxationDescription";
    QList<QStringList> filed;
    const int count = form->dm->xml.evaluate("count(" + units + ")", ns).toInt();
    for (int i = 1; i <= count; ++i) {
        QStringList numbers;
        const QString plantings = QStringLiteral("%1[%2]/t:additionalPlantings/").arg(units).arg(i);
        for (const char* n : {"One", "Two", "Three", "Four"}) {
            const QString number =
                form->dm->xml.evaluate("string(" + plantings + "*/t:" + QLatin1String(n) + ")", ns);
            if (!number.isEmpty()) {
                numbers << number;
            }
        }
        filed << numbers;
    }
    EXPECT_EQ(filed, QList<QStringList>({{"1", "3", "4"}, {"2"}, {"1", "3"}, {"1", "2", "4"}}));
    EXPECT_EQ(printed, filed);

    // Unit 15 takes two lines, unit 16 three; their numbers and areas span them.
    const QStringList numbers = column(kColTaxationNumber);
    EXPECT_EQ(numbers.count("15"), 1);
    EXPECT_EQ(numbers.count("16"), 1);
    const QStringList texts = column(kColCharText);
    EXPECT_TRUE(texts.contains("7Е3Б (10), 1.5 м., 800 шт/га, 0.20 га"));
    EXPECT_TRUE(texts.contains("Горный, В (5 град)"));
    EXPECT_TRUE(texts.contains("Гари"));
    EXPECT_EQ(texts.count("Редины естественные"), 2);  // units 12 and 16

    // A reader finds them in the PDF, and the totals as before plus the new rows' volumes.
    report::exportPdf(pages, out.file("tdc.pdf"));
    const QString pdf =
        QString::fromUtf8(runTool("pdftotext", {"-layout", out.file("tdc.pdf"), "-"}));
    // The undergrowth's text takes two lines of its cell.
    const QString words =
        QString::fromUtf8(runTool("pdftotext", {out.file("tdc.pdf"), "-"})).simplified();
    EXPECT_TRUE(words.contains("Горный, В (5 град)")) << words.toStdString();
    EXPECT_TRUE(words.contains("7Е3Б (10), 1.5 м., 800 шт/га, 0.20 га"));
    EXPECT_EQ(words.count("Редины естественные"), 2);
    const QStringList unitTotals = lines(pdf).filter("Всего по выделу:");
    ASSERT_EQ(unitTotals.size(), 4) << pdf.toStdString();
    EXPECT_TRUE(unitTotals[2].endsWith("x 10 x x x")) << unitTotals[2].toStdString();
    EXPECT_TRUE(unitTotals[3].endsWith("x 50 x x x")) << unitTotals[3].toStdString();
    EXPECT_EQ(report::testing::unreadableWords(pages, out.file("tdc.pdf")), QStringList());

    // A picture of the sheet, for a person to look at.
    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    runTool("pdftoppm", {"-r", "110", "-png", "-f", "1", "-l", "1", "-singlefile",
                         out.file("tdc.pdf"), shots + "/tax_desc_cutting_print_characteristics"});
}

TEST_F(TaxDescCuttingPrint, TotalsAndThePdf) {
    open(kRows);
    testsupport::TempDir out;
    prepare();
    report::exportPdf(pages, out.file("tdc.pdf"));
    const QString pdf =
        QString::fromUtf8(runTool("pdftotext", {"-layout", out.file("tdc.pdf"), "-"}));
    const QStringList pdfLines = lines(pdf);
    const QStringList units = pdfLines.filter("Всего по выделу:");
    ASSERT_EQ(units.size(), 2) << pdf.toStdString();
    EXPECT_TRUE(units[0].contains("260 1170 890 x 520")) << units[0].toStdString();
    EXPECT_TRUE(units[1].contains("150 225 225 x 37.5")) << units[1].toStdString();
    const QStringList total = pdfLines.filter("Итого по лесосеке:");
    ASSERT_EQ(total.size(), 1);
    EXPECT_TRUE(total[0].contains("410 1395 1115 x 557.5")) << total[0].toStdString();
    EXPECT_TRUE(pdf.contains("Таксационное описание лесосеки N 15"));
    EXPECT_TRUE(pdf.contains("Исполнитель работ по отводу и таксации лесосеки:"));
    EXPECT_TRUE(pdf.contains("Равнинный, СВ (5 град)"));

    // Pictures of the sheet, for a person to look at.
    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    QFile::remove(shots + "/tax_desc_cutting_print.pdf");
    QFile::copy(out.file("tdc.pdf"), shots + "/tax_desc_cutting_print.pdf");
    runTool("pdftoppm",
            {"-r", "110", "-png", out.file("tdc.pdf"), shots + "/tax_desc_cutting_print"});
    EXPECT_TRUE(QFile::exists(shots + "/tax_desc_cutting_print-1.png"));
}

// The spreadsheet a person exports holds the stock of a unit, its unit's and the cutting area's
// totals as numbers of the printed values, though they are wider than their column, and the
// description's date as a date cell of its day.
TEST_F(TaxDescCuttingPrint, TheXlsxHoldsTheStocksAndTheDateAsValues) {
    const std::string rows =
        std::string(kRows) + "UPDATE TDC_TaxationDescriptions SET Stock = 123456.789 WHERE ID = 4;";
    open(rows.c_str());
    prepare();
    testsupport::TempDir out;
    const QString xlsx = out.file("tdc.xlsx");
    report::exportXlsx(pages, xlsx);

    EXPECT_EQ(report::testing::xlsxMismatches(
                  report::testing::xlsxCells(xlsx),
                  {
                      {"123456.789", 2, "General"},  // the row's stock and its unit's total
                      {"124626.789", 1, "General"},  // the cutting area's
                      {"1170", 1, "General"},
                      {"45352", 1, "dd.mm.yyyy"},  // 01.03.2024
                  }),
              QStringList());
}

// The applicant's post is printed whole at the foot of every sheet, in a cell as tall as its
// text needs, and the line he signs on runs below it, above the caption "должность".
TEST_F(TaxDescCuttingPrint, TheApplicantsPostFitsItsCellAboveTheSignatureLine) {
    const QString post =
        QStringLiteral("Главный специалист отдела лесопользования и воспроизводства лесов");
    ASSERT_EQ(post.size(), 65);
    open(kRows);
    project->exec("Update Partners Set Emp_Post = '" + post + "' Where ID = 1");
    // Enough rows for a second sheet.
    project->exec(
        "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 60) Insert "
        "Into TDC_TaxationDescriptions (TaxationNumber, TreeStorey_ID, Tree_ID) Select 100 + i, "
        "'1', '100100' From n");
    form->qTax->refresh();
    prepare();
    ASSERT_GE(pages.pageCount(), 2);
    report::detail::TextMeasure measure;
    for (int i = 0; i < pages.pageCount(); ++i) {
        SCOPED_TRACE(i);
        const report::PreparedText* cell = nullptr;
        const report::PreparedText* caption = nullptr;
        double bodyBottom = 0;
        for (const report::PreparedText& t : pages.page(i).items) {
            if (t.text == post) {
                cell = &t;
            } else if (t.text == QStringLiteral("должность (при наличии)")) {
                caption = &t;
            } else if (t.text.startsWith(QStringLiteral("Всего по выделу")) ||
                       t.text.startsWith(QStringLiteral("Итого по лесосеке"))) {
                bodyBottom = std::max(bodyBottom, t.rect.bottom());
            }
        }
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(caption, nullptr);
        // The whole text fits the cell, its frame (the signature line) at the cell's bottom.
        EXPECT_GE(cell->rect.height() + 0.01,
                  measure.cellHeight(pages.font(cell->font), post, cell->rect.width(), true));
        EXPECT_TRUE(cell->frames & report::frame::Bottom);
        EXPECT_LE(cell->rect.bottom(), caption->rect.top() + 0.01);
        // The footer never covers the table above it.
        EXPECT_LE(bodyBottom, cell->rect.top());
    }
    // A picture of the foot of the sheet, for a person to look at.
    testsupport::TempDir out;
    report::exportPdf(pages, out.file("tdc.pdf"));
    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    runTool("pdftoppm", {"-r", "110", "-png", "-f", "1", "-l", "1", out.file("tdc.pdf"),
                         shots + "/tax_desc_cutting_print_post"});
    const QString pdf = QString::fromUtf8(runTool("pdftotext", {out.file("tdc.pdf"), "-"}));
    EXPECT_TRUE(pdf.simplified().contains(QStringLiteral("Главный специалист отдела")));
    EXPECT_TRUE(pdf.simplified().contains(QStringLiteral("воспроизводства лесов")));
}

TEST_F(TaxDescCuttingPrint, ALongLocationLineAndInspectorPrintWholeAboveTheHeads) {
    // Names of 28, 43 and 46 characters make the location line two lines long; the inspector's
    // name and register number more than his line holds.
    const QString forestry = "Дмитровское лесничество края";
    const QString subForestry = "Деденевское участковое лесничество Северное";
    const QString tract = "Урочище Тестовое у деревни Ивановка за рекою Я";
    ASSERT_EQ(forestry.size(), 28);
    ASSERT_EQ(subForestry.size(), 43);
    ASSERT_EQ(tract.size(), 46);
    open(kRows);
    project->exec("Update ForestLocations Set ForestryName = '" + forestry +
                  "', SubForestryName = '" + subForestry + "', Tract = '" + tract +
                  "', Quarter = '217'");
    project->exec(
        "Update Partners Set Org_Name = Null, Emp_LastName = 'Константинопольский-Преображенский', "
        "Emp_FirstName = 'Александр', Emp_Partmonic = 'Владимирович, номер в реестре "
        "специалистов 50-2024-000123 от 01.02.2024, выдан Комитетом лесного хозяйства Московской "
        "области, действителен до 31.12.2029' Where ID = 2");
    form->qTdc->refresh();
    prepare();
    EXPECT_EQ(report::testing::cutOffTexts(pages), QStringList());
    const QString line = pages.texts(0).filter("Лесничество ").value(0);
    ASSERT_TRUE(line.endsWith("квартал N 217")) << line.toStdString();

    testsupport::TempDir out;
    const QString pdf = out.file("tdc.pdf");
    report::exportPdf(pages, pdf);
    EXPECT_EQ(report::testing::unreadableWords(pages, pdf), QStringList());
    // The quarter's number is read on the sheet, above the column heads.
    double quarter = -1;
    double heads = 1e9;
    for (const auto& w : report::testing::pdfWords(pdf, 0, 0)) {
        if (w.text == "217") {
            quarter = w.box.bottom();
        } else if (w.text == "выдела") {
            heads = std::min(heads, w.box.top());
        }
    }
    EXPECT_GT(quarter, 0);
    EXPECT_LT(quarter, heads);
    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    runTool("pdftoppm", {"-r", "80", "-png", "-f", "1", "-l", "1", "-singlefile", pdf,
                         shots + "/tax_desc_cutting_print_long_location"});
}

TEST_F(TaxDescCuttingPrint, AUnitWithoutCharacteristicsPrintsThoseCellsEmpty) {
    open(kRows);
    // Unit 16 has its relief only; unit 17, after it, has none at all.
    project->exec(
        "Insert Into TDC_TaxationDescriptions (TaxationNumber, TreeStorey_ID, Tree_ID, Relief_ID, "
        "ReliefSlope_ID, ReliefDirection) Values (16, '1', '100100', '1', '2', 7), "
        "(17, '1', '100100', NULL, NULL, NULL), (17, '1', '100200', NULL, NULL, NULL)");
    form->qTax->refresh();
    prepare();
    // ... unit 14: "2"; unit 16: "3"; unit 17: an empty cell over its two rows; the totals.
    const QStringList numbers = column(kColCharNo);
    EXPECT_EQ(numbers.mid(numbers.size() - 7), QStringList({"2", "x", "3", "x", "", "x", "x"}));
    const QStringList texts = column(kColCharText);
    EXPECT_EQ(texts.count("Равнинный, СВ (7 град)"), 1);
}

TEST_F(TaxDescCuttingPrint, AnEmptyDescriptionPrintsItsHeadsABlankLineAndZeroTotals) {
    open("");
    prepare();
    const QStringList all = pages.texts(0);
    EXPECT_TRUE(all.contains("Таксационное описание лесосеки N "));
    EXPECT_TRUE(all.contains("Итого по лесосеке:"));
    EXPECT_FALSE(all.contains("Всего по выделу:"));
}

TEST_F(TaxDescCuttingPrint, ThePrintButtonPostsEveryPendingEditAndShowsThePreview) {
    open(kRows);
    // Edits still pending in the header, the location, the rows, the objects and the
    // attachments are stored first, so the print shows them.
    form->qTdc->edit();
    form->qTdc->fieldByName("TdcNumber").setValue("99");
    form->qLoc->edit();
    form->qLoc->fieldByName("Quarter").setValue("22");
    ASSERT_TRUE(form->qTax->locate("ID", 4));
    form->qTax->edit();
    form->qTax->fieldByName("Stock").setValue(230);
    form->qObj->edit();
    form->qObj->fieldByName("Value").setValue("Сосна 121 год");
    form->qAtt->edit();
    form->qAtt->fieldByName("Scale").setValue("1:25000");
    bool shown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("report::PreviewDialog") && w->isVisible()) {
                shown = true;
                static_cast<QDialog*>(w)->reject();
            }
        }
    });
    form->bbReport->click();
    EXPECT_TRUE(shown);
    for (db::Query* q : {form->qTdc, form->qLoc, form->qTax, form->qObj, form->qAtt}) {
        EXPECT_EQ(q->state(), db::State::Browse) << q->objectName().toStdString();
    }
    EXPECT_EQ(project->scalar("Select TdcNumber From TDC_Header").toString(), "99");
    EXPECT_EQ(project->scalar("Select Quarter From ForestLocations").toString(), "22");
    EXPECT_EQ(project->scalar("Select Stock From TDC_TaxationDescriptions Where ID = 4").toInt(),
              230);
    EXPECT_EQ(project->scalar("Select Value From TDC_Objects Where ID = 1").toString(),
              "Сосна 121 год");
    EXPECT_EQ(project->scalar("Select Scale From TDC_Attachments").toString(), "1:25000");
    // The print read the stored rows: the new number is on it.
    prepare();
    EXPECT_TRUE(pages.texts(0).contains("Таксационное описание лесосеки N 99"));
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

// A word processor opens the DOCX on as many pages as the print has sheets: the footer with the
// signatures stands on the bottom margin and leaves no blank page after it.
TEST_F(TaxDescCuttingPrint, TheDocxOpensOnOnePagePerSheet) {
    open(kRows);
    prepare();
    testsupport::TempDir out;
    const QString docx = out.file("tdc.docx");
    report::exportDocx(pages, docx);
    const QStringList pdfs = testsupport::officeToPdf({docx});
    ASSERT_EQ(pdfs.size(), 1);
    ASSERT_FALSE(pdfs[0].isEmpty());
    EXPECT_EQ(testsupport::pdfPageCount(pdfs[0]), pages.pageCount());
}

}  // namespace
