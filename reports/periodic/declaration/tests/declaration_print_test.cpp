// The printed forest declaration: the form, appendices 1, 2 and 5 prepared from a project,
// checked on the prepared sheets and in the text of the exported PDF.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <map>

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "platform/report/export.h"
#include "platform/report/preview.h"
#include "platform/report/testing/cut_off.h"
#include "platform/report/testing/pdf_check.h"
#include "platform/testsupport/office.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/declaration/declaration_print.h"
#include "reports/periodic/declaration/tests/fixture.h"

namespace {

using declarationtest::openDialog;
using declarationtest::Project;

// A declaration with two kinds of use, two cutting areas of kind 1, two objects of kind 2
// (one with two rows), nothing of kinds 3 and 4.
const char kDeclaration[] = R"sql(
INSERT INTO ForestDeclaration (ID, DecNumber, DecDate, Subject_ID, ExAuthority_ID, Forestry_ID,
    DateBegin, DateEnd, Partner_ID, Signer_Date, Signer_Org, Contract_ID, BasisForChange) VALUES
  (1, '15-Д', '2024-03-01', 'T1', 'TA1', 'TF1', '2024-04-01', '2025-03-31', 1, '2024-03-02',
   'ООО Лесопользователь', 1, 'Продление договора');
INSERT INTO ForestDeclaration_UsageTypes (Declaration_ID, UsageType_ID) VALUES
  (1, '9010'), (1, '9002');
INSERT INTO ForestData (Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, Quarter, TaxationUnit,
    Area, FormCutting, TypeCutting_ID, Farm_ID, Tree_ID, UnitType_ID, Volume) VALUES
  (1, '1', 'TF1', 'TS1', '12', '3', 1.5, 'Выборочная тестовая', 'TC1', 'TH1', 'TR1', 'TU1', 120),
  (1, '2', 'TF1', 'TS1', '14', '1', 2.25, NULL, NULL, NULL, NULL, 'TU1', 80.5);
INSERT INTO ForestData (Data_Type, ObjNumber, Object_Name, Measure_ID, Forestry_ID, Area,
    AreaCutting, VolumeCutting) VALUES
  (2, 'D1', 'Дорога', 'TM1', 'TF1', 0.5, 0.25, 10),
  (2, 'D1', 'Дорога', 'TM1', 'TF1', 0.75, 0.5, 5),
  (2, 'D2', 'Склад', 'TM1', 'TF1', 1, 1, 2);
)sql";

QByteArray runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// The lines of a text with runs of blanks made one blank, empty lines left out.
QStringList linesOf(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.simplified().isEmpty()) {
            out << line.simplified();
        }
    }
    return out;
}

class DeclarationPrint : public ::testing::Test {
  protected:
    void SetUp() override { project->exec(QString::fromUtf8(kDeclaration)); }

    // Prepares the print from the dialog's own sources, as its button does.
    void prepare(report::PreparedReport& pages, int rumbFormat = 0) {
        openDialog(*project, [&](TfmDeclaration& form) {
            form.dm->Settings.RumbFormat = rumbFormat;
            declaration_print::PrepareDeclaration(
                DeclarationPrintSources{form.dm, form.qDec, form.qUsageTypes}, pages);
            // Nothing of the report stays open.
            EXPECT_FALSE(form.dm->qObj->isOpen());
            EXPECT_FALSE(form.dm->qObjPoints->isOpen());
        });
    }

    static int pageWith(const report::PreparedReport& pages, const QString& text) {
        for (int i = 0; i < pages.pageCount(); ++i) {
            if (pages.texts(i).contains(text)) {
                return i;
            }
        }
        return -1;
    }

    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project = std::make_unique<Project>();
};

TEST_F(DeclarationPrint, TheFormAndTheAppendicesPrintFromTheDeclaration) {
    report::PreparedReport pages;
    prepare(pages);
    ASSERT_GE(pages.pageCount(), 5);
    for (const report::PreparedPage& p : pages.pages()) {
        EXPECT_TRUE(p.landscape);
        EXPECT_NEAR(p.size.width(), 297, 0.01);
    }
    const QStringList title = pages.texts(0);
    EXPECT_TRUE(title.contains("ФОРМА ЛЕСНОЙ ДЕКЛАРАЦИИ"));
    for (const char* value :
         {"15-Д", "01.03.2024", "Комитет лесного хозяйства Тестовой области",
          "ООО Лесопользователь", "7701234567", "Петров Иван Сергеевич", "Директор", "Доверенность",
          "№77", "Договор аренды", "АБ №15-2023", "Продление договора"}) {
        EXPECT_TRUE(title.contains(QString::fromUtf8(value))) << value;
    }
    // Both kinds of use, each followed by "; ", in the order of their codes.
    EXPECT_TRUE(title.contains("Тестовый вид 2; Тестовый вид 10; "));
    // The signer's line stands at the foot of every sheet.
    for (int i = 0; i < pages.pageCount(); ++i) {
        EXPECT_TRUE(pages.texts(i).contains("Лицо, подавшее лесную декларацию:")) << i;
        EXPECT_TRUE(pages.texts(i).contains("02.03.2024")) << i;
    }

    const int data1 = pageWith(pages, "Приложение 1");
    ASSERT_GE(data1, 0);
    const QStringList appendix1 = pages.texts(data1);
    EXPECT_TRUE(
        appendix1.contains("Вид(ы) использования лесов: Тестовый вид 2; Тестовый вид 10; "));
    EXPECT_TRUE(appendix1.contains("Итого по декларации"));
    EXPECT_TRUE(appendix1.contains("3.75"));   // the areas of kind 1
    EXPECT_TRUE(appendix1.contains("200.5"));  // the volumes
    EXPECT_TRUE(appendix1.contains("м3т"));
    // Kind 2: a subtotal per object, then the total.
    EXPECT_EQ(appendix1.count("Промежуточные итоги"), 2);
    EXPECT_TRUE(appendix1.contains("1.25"));  // the areas of object D1
    EXPECT_TRUE(appendix1.contains("2.25"));  // all objects' areas
    EXPECT_TRUE(appendix1.contains("17"));    // all volumes harvested

    // Kinds 3 and 4 are empty: heads, one blank line, a subtotal and the total.
    const int data2 = pageWith(pages, "Приложение 2");
    ASSERT_GT(data2, data1);
    EXPECT_EQ(pages.texts(data2).count("Промежуточные итоги"), 1);
    EXPECT_EQ(pages.texts(data2).count("Итого"), 2);
}

// A private person who files for himself (no representative) signs under his own name, on the
// form and on the line at the foot of every sheet, as the XML names its signer.
TEST_F(DeclarationPrint, APrivatePersonWithoutARepresentativeSignsUnderHisOwnName) {
    project->exec(
        "Update Partners Set PartnerType_ID = 1, Org_Name = NULL, LastName = 'Сидоров', "
        "FirstName = 'Павел', Partmonic = 'Ильич', Emp_LastName = NULL, Emp_FirstName = '', "
        "Emp_Partmonic = NULL, Emp_Post = NULL, Emp_Document_ID = NULL");
    report::PreparedReport pages;
    prepare(pages);
    ASSERT_GE(pages.pageCount(), 5);
    for (int i = 0; i < pages.pageCount(); ++i) {
        EXPECT_GE(pages.texts(i).count("Сидоров Павел Ильич"), i == 0 ? 2 : 1) << i;
    }
}

TEST_F(DeclarationPrint, EveryObjectPrintsItsOwnPointsOnASheetOfItsOwn) {
    struct Case {
        int format;
        QString first;
        QString second;
    };
    const QList<Case> cases = {
        {0, "ЮВ-45", "ЮЗ-45"},
        {1, "ЮВ 45° 0'", "ЮЗ 45° 15'"},
        {2, "ЮВ 45° 0' 0\"", "ЮЗ 45° 15' 0\""},
    };
    for (const Case& c : cases) {
        report::PreparedReport pages;
        prepare(pages, c.format);
        const int first = pageWith(pages, "Приложение 5");
        ASSERT_GE(first, 0);
        ASSERT_EQ(pages.pageCount(), first + 2) << "one sheet per object";
        const QStringList one = pages.texts(first);
        const QStringList two = pages.texts(first + 1);
        EXPECT_TRUE(one.contains(c.first)) << c.format << one.join("|").toStdString();
        EXPECT_TRUE(one.contains(c.second)) << c.format;
        EXPECT_TRUE(one.contains("100.46"));  // lengths with two decimals
        EXPECT_TRUE(one.contains("Привязка"));
        EXPECT_TRUE(one.contains("Лесосека (объект)"));
        EXPECT_FALSE(one.contains("38"));
        // Object 2: an azimuth above 360 prints no direction.
        EXPECT_TRUE(two.contains("38"));
        EXPECT_TRUE(two.contains("10.00"));
        EXPECT_FALSE(two.contains("100.46"));
    }
}

// Object 1 of forestry 23 and object 12 of forestry 3 join to one text without a separator:
// appendix 5 still prints them on two sheets, each with its own points.
TEST_F(DeclarationPrint, ObjectsWhoseValuesJoinAlikePrintOnSheetsOfTheirOwn) {
    project->exec(
        "Update ForestLayers Set ObjNumber = '1', Forestry_ID = '23' Where ID = 1; "
        "Update ForestLayers Set ObjNumber = '12', Forestry_ID = '3', Tract_ID = 'TT1', "
        "Quarter = '12' Where ID = 2");
    report::PreparedReport pages;
    prepare(pages);
    const int first = pageWith(pages, "Приложение 5");
    ASSERT_GE(first, 0);
    ASSERT_EQ(pages.pageCount(), first + 2) << "one sheet per object";
    EXPECT_TRUE(pages.texts(first).contains("100.46"));
    EXPECT_FALSE(pages.texts(first).contains("38"));
    EXPECT_TRUE(pages.texts(first + 1).contains("38"));
    EXPECT_FALSE(pages.texts(first + 1).contains("100.46"));
}

TEST_F(DeclarationPrint, RhumbTextsOfTheExplication) {
    const struct {
        double angle;
        int format;
        const char* text;
    } cases[] = {
        {135, 0, "ЮВ-45"},
        {135.5, 1, "ЮВ 44° 30'"},
        {225.25, 2, "ЮЗ 45° 15' 0\""},
        {90, 0, "В-90"},
        {0, 0, "С-0"},
        {360, 0, "С-360"},
        {400, 0, ""},
        {-1, 1, ""},
        {22.5, 0, "СВ-22"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(declaration_print::AngleToRumb(c.angle, c.format), QString::fromUtf8(c.text))
            << c.angle << " " << c.format;
    }
}

TEST_F(DeclarationPrint, TheExportedPdfCarriesTheFormsTexts) {
    report::PreparedReport pages;
    prepare(pages);
    const QString pdf = project->dir.file("declaration.pdf");
    report::exportPdf(pages, pdf);
    const QString text = QString::fromUtf8(runTool("pdftotext", {"-layout", pdf, "-"}));
    const QStringList lines = linesOf(text);
    const QString all = lines.join(QLatin1Char('\n'));
    for (const char* expected :
         {"ФОРМА ЛЕСНОЙ ДЕКЛАРАЦИИ", "Приложение 1", "Приложение 2", "Приложение 5",
          "Итого по декларации", "Промежуточные итоги", "Экспликация лесосеки (объекта)", "ЮВ-45",
          "Петров Иван Сергеевич", "Лицо, подавшее лесную декларацию:"}) {
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected;
    }
    // The total lines, each as one line of the sheet: labels, "x" and the sums in their columns.
    for (const char* line :
         {"Итого по декларации x x x x 3.75 x x x x x 200.5",
          "Промежуточные итоги x x x x x x 1.25 0.75 x x x x 15",
          "Промежуточные итоги x x x x x x 1 1 x x x x 2", "Итого x x x x x x 2.25 1.75 x x x x 17",
          "Итого x x x x 0 x x 0 0 x x x x 0", "1 0 1 ЮВ-45 100.46 37.5 55.75",
          "1 1 2 ЮЗ-45 50.00 37.6 55.8"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    }
    // Pictures of the sheets, for a person to look at.
    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    QFile::remove(shots + "/declaration_print.pdf");
    QFile::copy(pdf, shots + "/declaration_print.pdf");
    runTool("pdftoppm", {"-r", "80", "-png", pdf, shots + "/declaration_print"});
}

TEST_F(DeclarationPrint, LongUsageTypesPostsAndNumbersPrintWholeAboveWhatFollowsThem) {
    // Five usage types make two lines after "Вид(ы) использования лесов:"; the signer's post
    // and an object's number are longer than their cells.
    project->exec(
        "Delete From ForestDeclaration_UsageTypes;"
        "Insert Into ForestDeclaration_UsageTypes (Declaration_ID, UsageType_ID) Values "
        "(1, '1'), (1, '2'), (1, '3'), (1, '4'), (1, '5');"
        "Update Partners Set Emp_Post = 'Заместитель генерального директора по лесопользованию "
        "и воспроизводству лесов общества' Where ID = 1;"
        "Update ForestLayers Set ObjNumber = 'Лесосека номер 1 квартала 12 выдела 3 урочища "
        "Светлое' Where ID = 1;");
    report::PreparedReport pages;
    prepare(pages);
    const QString usage = pages.texts().filter("Вид(ы) использования лесов:").value(0);
    ASSERT_TRUE(usage.contains("осуществление видов деятельности в сфере охотничьего хозяйства; "))
        << usage.toStdString();
    EXPECT_EQ(report::testing::cutOffTexts(pages), QStringList());

    const QString pdf = project->dir.file("declaration.pdf");
    report::exportPdf(pages, pdf);
    EXPECT_EQ(report::testing::unreadableWords(pages, pdf), QStringList());
    // On each appendix the list's last word stands above the column heads.
    const QList<report::testing::PdfWord> words = report::testing::pdfWords(pdf);
    for (const QString& appendix : {QString("Приложение 1"), QString("Приложение 2")}) {
        SCOPED_TRACE(appendix.toStdString());
        const int sheet = pageWith(pages, appendix);
        ASSERT_GE(sheet, 0);
        double last = -1;
        double heads = 1e9;
        for (const auto& w : words) {
            if (w.page != sheet) {
                continue;
            }
            if (w.text == "хозяйства;") {
                last = std::max(last, w.box.bottom());
            } else if (w.text == "лесничества") {
                heads = std::min(heads, w.box.top());
            }
        }
        EXPECT_GT(last, 0);
        EXPECT_LT(last, heads);
    }
    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    runTool("pdftoppm", {"-r", "80", "-png", "-f", QString::number(pageWith(pages, "Приложение 1") + 1),
                         "-l", QString::number(pageWith(pages, "Приложение 1") + 1), "-singlefile",
                         pdf, shots + "/declaration_print_long_usage"});
}

// A basis for change taller than a sheet goes on over the sheets after the form's first: every
// line once and in order, each above the signer's footer of its sheet, in the PDF and in the
// office files as a reader opens them.
TEST_F(DeclarationPrint, ABasisForChangeTallerThanASheetPrintsEveryLineAboveTheSignersFooter) {
    QStringList basis;
    for (int i = 1; i <= 120; ++i) {
        basis << QString("Основание №%1 внесения изменений").arg(i, 3, 10, QChar('0'));
    }
    project->exec(QString("Update ForestDeclaration Set BasisForChange = '%1' Where ID = 1")
                      .arg(basis.join('\n')));
    report::PreparedReport pages;
    prepare(pages);
    // The form prints numbers of its own after "№": the text's marks have three digits.
    auto markedNumbers = [](const QString& text) {
        return report::testing::markedNumbers(text, 3);
    };
    const QList<int> everyLine = report::testing::oneTo(120);

    const QString pdf = project->dir.file("declaration.pdf");
    report::exportPdf(pages, pdf);
    EXPECT_EQ(report::testing::unreadableWords(pages, pdf), QStringList());
    const QList<report::testing::PdfWord> words = report::testing::pdfWordsTopDown(pdf);
    std::map<int, double> footerTop;  // sheet -> top of the signer's footer
    for (const auto& w : words) {
        if (w.text == "Лицо," && !footerTop.count(w.page)) {
            footerTop[w.page] = w.box.top();
        }
    }
    QString read;
    QSet<int> sheetsOfTheBasis;
    for (const auto& w : words) {
        if (markedNumbers(w.text).isEmpty()) {
            continue;
        }
        read += w.text + " ";
        sheetsOfTheBasis << w.page;
        ASSERT_TRUE(footerTop.count(w.page)) << "no signer's footer on sheet " << w.page + 1;
        EXPECT_LT(w.box.bottom(), footerTop[w.page]) << w.text.toStdString();
        EXPECT_LT(w.box.bottom(), 297 - 10 + 0.01) << w.text.toStdString();
    }
    EXPECT_EQ(markedNumbers(read), everyLine);
    EXPECT_GE(sheetsOfTheBasis.size(), 2);
    // The signer's footer once on every sheet.
    EXPECT_EQ(int(footerTop.size()), pages.pageCount());
    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    runTool("pdftoppm", {"-r", "60", "-png", "-f", "1", "-l", "2", pdf,
                         shots + "/declaration_print_long_basis"});

    // Of names of their own: each is opened into a PDF of its name.
    const QString docx = project->dir.file("declaration_text.docx");
    const QString xlsx = project->dir.file("declaration_table.xlsx");
    report::exportDocx(pages, docx);
    report::exportXlsx(pages, xlsx);
    const QStringList opened = testsupport::officeToPdf({docx, xlsx});
    ASSERT_EQ(opened.size(), 2);
    for (const QString& file : opened) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(markedNumbers(QString::fromUtf8(runTool("pdftotext", {file, "-"}))), everyLine);
    }
}

// A word processor opens the DOCX with one page per sheet: every sheet's signature footer stands
// on its bottom margin, and no sheet spills onto a page of its own.
TEST_F(DeclarationPrint, TheDocxOpensWithOnePagePerSheet) {
    report::PreparedReport pages;
    prepare(pages);
    const QString docx = project->dir.file("declaration.docx");
    report::exportDocx(pages, docx);
    const QStringList pdfs = testsupport::officeToPdf({docx});
    ASSERT_EQ(pdfs.size(), 1);
    ASSERT_FALSE(pdfs[0].isEmpty());
    EXPECT_EQ(testsupport::pdfPageCount(pdfs[0]), pages.pageCount());
    const QString text = QString::fromUtf8(runTool("pdftotext", {"-layout", pdfs[0], "-"}));
    const QStringList sheets = text.split(QChar('\f'), Qt::SkipEmptyParts);
    for (const QString& sheet : sheets) {
        EXPECT_TRUE(sheet.contains("Лицо, подавшее лесную декларацию:")) << sheet.toStdString();
    }
}

TEST_F(DeclarationPrint, ThePrintButtonShowsThePreviewAndClosesItsQueries) {
    openDialog(*project, [&](TfmDeclaration& form) {
        form.qDec->edit();
        form.qDec->fieldByName("DecNumber").setValue("16-Д");
        int shownPages = 0;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* preview = qobject_cast<report::PreviewDialog*>(w)) {
                    shownPages = preview->findChild<QWidget*>("sePage") != nullptr ? 1 : 0;
                    preview->reject();
                }
            }
        });
        form.bbReport->click();
        EXPECT_EQ(shownPages, 1);
        EXPECT_FALSE(form.dm->qObj->isOpen());
        EXPECT_EQ(form.qDec->state(), db::State::Browse);
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    });
    // The pending header edit went in before the print.
    EXPECT_EQ(project->scalar("Select DecNumber From ForestDeclaration").toString(), "16-Д");
}

}  // namespace
