// The printed forest reproduction report ("ФОРМА № 1-ВЛ") from the dialog's queries: the
// preview exports the form, the report lines list every line once or per place, species and
// unit with summed volumes, the period names its months, nothing is cut off.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "core/dac/dm_fdac.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/report/export.h"
#include "platform/report/preview.h"
#include "platform/report/testing/cut_off.h"
#include "platform/report/text_layout.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/common/tests/period_cases.h"
#include "reports/periodic/common/tests/sender_print_case.h"
#include "reports/periodic/reproduction/reproduction_dialog.h"
#include "reports/periodic/reproduction/reproduction_print_detail.h"
#include "reports/periodic/reproduction/tests/fixture.h"
#include "reports/periodic/reproduction/tests/rows.h"

namespace {

QByteArray runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// The lines of a text with runs of blanks made one blank.
QStringList lines(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        out << line.simplified();
    }
    return out;
}

class ReproductionPrint : public ::testing::Test {
  protected:
    void SetUp() override {
        form.CreateModule(0, project.path() + "/", project.dbFile());
        form.tmrTimer();
        ASSERT_TRUE(services.messages.isEmpty()) << services.texts().join("\n").toStdString();
        ASSERT_EQ(form.qFrp->rowCount(), 3);
    }

    ReproductionPrintSources sources() {
        return {form.dm, form.qHdr, form.qFrp, form.qAtt, form.qRepFrp};
    }

    report::PreparedReport prepared() {
        report::PreparedReport pages;
        reproduction_print::PrepareReproduction(sources(), pages);
        return pages;
    }

    ui::testing::FakeServices services;
    reprotest::Project project{reprotest::kRows};
    testsupport::TempDir out;
    TfmReproduction form;
};

// The print button: the form in the preview, exported from there to PDF; the report queries
// are closed again and the dialog's rows keep their cursor.
TEST_F(ReproductionPrint, PreviewExportsTheFormAsPdf) {
    form.qFrp->goToRow(1);
    services.saveNames = {out.file("form.pdf")};
    bool previewed = false;
    QTimer::singleShot(0, &form, [&] {
        auto* preview = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        previewed = true;
        EXPECT_TRUE(preview->exportTo(report::ExportFormat::Pdf));
        preview->reject();
    });
    form.bbReport->click();
    ASSERT_TRUE(previewed);
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("\n").toStdString();
    EXPECT_FALSE(form.qRepFrp->isOpen());
    EXPECT_EQ(form.qFrp->currentRow(), 1);
    EXPECT_FALSE(form.qFrp->controlsDisabled());

    const QString pdf =
        QString::fromUtf8(runTool("pdftotext", {"-layout", out.file("form.pdf"), "-"}));
    const QStringList pdfLines = lines(pdf);
    for (const char* t :
         {"ФОРМА № 1-ВЛ", "ОТЧЕТ О ВОСПРОИЗВОДСТВЕ ЛЕСОВ И ЛЕСОРАЗВЕДЕНИИ",
          "Комитет лесного хозяйства Московской области", "Московская область",
          "Дмитровский городской округ", "Отчет о воспроизводстве лесов и лесоразведении",
          "за Январь - Март 2024 года (нарастающим итогом)", "Утверждена приказом Минприроды",
          "от 21.08.2017 N 452", "Руководитель", "(дата составления документа)"}) {
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(t))) << t;
    }
    // The period line stands alone; a row of the report lines reads across its columns.
    EXPECT_TRUE(pdfLines.contains("за Январь - Март 2024 года (нарастающим итогом)"))
        << pdf.toStdString();
    EXPECT_TRUE(pdfLines.contains("1 2 3 4 5 6 7 8 9 10 11 12")) << pdf.toStdString();
    const QStringList summed = pdfLines.filter(QRegularExpression("^30 .* 3\\.75 "));
    EXPECT_EQ(summed.size(), 1) << pdf.toStdString();

    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    QFile::remove(shots + "/reproduction_print.pdf");
    QFile::copy(out.file("form.pdf"), shots + "/reproduction_print.pdf");
    runTool("pdftoppm", {"-r", "120", "-png", out.file("form.pdf"), shots + "/reproduction_print"});
    EXPECT_TRUE(QFile::exists(shots + "/reproduction_print-1.png"));
}

// Every line of the report once, the lines with rows once per place, species and unit with
// the summed volume and one of their notes; a line without rows prints empty cells.
TEST_F(ReproductionPrint, EveryLineOnceAndSummedRows) {
    const report::PreparedReport pages = prepared();
    EXPECT_FALSE(form.qRepFrp->isOpen());
    const QStringList texts = pages.texts();
    const int lineCount =
        project.scalar("Select Count(*) From d_ReportRates Where RateType_ID = 3").toInt();
    ASSERT_GT(lineCount, 10);
    int printedLines = 0;
    for (const QString& t : texts) {
        printedLines += project
                            .scalar(QStringLiteral("Select Count(*) From d_ReportRates Where "
                                                   "RateType_ID = 3 and Content = '%1'")
                                        .arg(QString(t).replace("'", "''")))
                            .toInt();
    }
    EXPECT_EQ(printedLines, lineCount);  // one row per line: each line's rows sum into one
    EXPECT_TRUE(texts.contains("3.75"));
    EXPECT_TRUE(texts.contains("0.75"));
    EXPECT_FALSE(texts.contains("2.5"));
    EXPECT_TRUE(texts.contains("весенняя посадка"));
    EXPECT_TRUE(texts.contains("Лесодолгоруковский лесотехнический участок") ||
                texts.join("")
                    .remove(QChar(0x200B))
                    .contains("Лесодолгоруковский лесотехнический участок"));

    // Another unit splits a line's rows.
    project.exec("Update Frp_Reproductions Set UnitType_ID = '166' Where ID = 2");
    const QStringList split = prepared().texts();
    EXPECT_TRUE(split.contains("2.5"));
    EXPECT_TRUE(split.contains("1.25"));
    EXPECT_FALSE(split.contains("3.75"));
}

// A row stored without a report line (a paste whose line text matched none) is printed after
// the lines, saying what it lacks, instead of vanishing from the paper.
TEST_F(ReproductionPrint, RowsWithoutAReportLineArePrintedSayingSo) {
    project.exec(
        "Insert Into Frp_Reproductions (ID, ReportRate_ID, Forestry_ID, Quarter, TaxationUnit, "
        "Value, Note) Values (4, NULL, '50:G_01531', '15', '6', 7.5, 'без показателя'), "
        "(5, '', '50:G_01531', '15', '6', 1, NULL)");
    const QStringList texts = prepared().texts();
    EXPECT_EQ(texts.count("(показатель отчета не указан)"), 1);
    EXPECT_TRUE(texts.contains("8.5"));  // the two rows of one place, summed as lines are
    EXPECT_TRUE(texts.contains("без показателя"));
    // The unmatched rows come after every line.
    const qsizetype unmatched = texts.indexOf("(показатель отчета не указан)");
    const QString lastLine =
        project
            .scalar(
                "Select Content From d_ReportRates Where RateType_ID = 3 Order By Nn Desc, "
                "ID Desc Limit 1")
            .toString();
    const qsizetype last = texts.indexOf(lastLine);
    if (last >= 0) {
        EXPECT_GT(unmatched, last);
    }
}

// The period line takes the Russian month names of the stored dates and the year of the end;
// anything that is not a stored date prints empty.
TEST_F(ReproductionPrint, PeriodLineNamesTheMonthsOfTheStoredDates) {
    const struct {
        const char* begin;
        const char* end;
        const char* line;
    } cases[] = {
        {"2024-10-01", "2024-12-31", "за Октябрь - Декабрь 2024 года (нарастающим итогом)"},
        {"2023-06-01", "2023-09-30", "за Июнь - Сентябрь 2023 года (нарастающим итогом)"},
        {nullptr, nullptr, "за  -   года (нарастающим итогом)"},
        // The shown form is a date; what only looks like one is printed as it is stored.
        {"01.01.2024", "2024-13-01", "за Январь - 2024-13-01  года (нарастающим итогом)"},
        {"2024-02-31", "31.03.2024", "за 2024-02-31 - Март 2024 года (нарастающим итогом)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        db::Connection con;
        con.open(project.dbFile());
        con.execute("Update Frp_Header Set DateBegin = :B, DateEnd = :E",
                    QVariantList{c.begin ? QVariant(c.begin) : QVariant(),
                                 c.end ? QVariant(c.end) : QVariant()});
        EXPECT_TRUE(prepared().texts().contains(c.line));
    }
}

TEST_F(ReproductionPrint, ThePrintedPeriodIsThePeriodFiledInEveryTimeZone) {
    periodictest::expectPeriodPrintedAsFiled(
        "Frp_Header", [&](const QString& sql) { project.exec(sql); },
        [&] {
            report::exportPdf(prepared(), out.file("period.pdf"));
            return QString::fromUtf8(
                runTool("pdftotext", {"-layout", out.file("period.pdf"), "-"}));
        });
}

// A sole trader prints the representative's identity document, a legal entity none; the
// basis document prints its name, number, the registration number and its date.
TEST_F(ReproductionPrint, SenderAndBasisDocument) {
    QStringList texts = prepared().texts();
    for (const char* t : {"ИП Иванов Иван Иванович", "Паспорт гражданина РФ", "4510", "123456",
                          "304500116000157", "500100732259", "Договор аренды лесного участка",
                          "15-2023", "50-50/001-2023-1", "17.05.2023"}) {
        EXPECT_TRUE(texts.contains(t)) << t;
    }
    EXPECT_FALSE(texts.contains("01.06.2023"));  // the registration date is stored only

    project.exec("Update Partners Set PartnerType_ID = 0");
    texts = prepared().texts();
    for (const char* t : {"Паспорт гражданина РФ", "4510", "123456"}) {
        EXPECT_FALSE(texts.contains(t)) << t;
    }
}

// The sender is named as the writers file him: a private person without a representative by his
// own names and passport, the contact phone the document files (Emp_Phone), whatever else the
// partner row holds.
TEST_F(ReproductionPrint, APrivatePersonIsNamedAndIdentifiedAsTheXmlNamesHim) {
    periodictest::expectSenderNamedAsTheXmlNamesHim([&](const char* sql) { project.exec(sql); },
                                                    [&] { return prepared().texts(); });
}

// A failure ends the print with the error box and shows no preview; the dialog's controls are
// resumed and the report lines closed again, also when the header query fails after them.
TEST_F(ReproductionPrint, FailureEndsThePrintAndClosesItsQueries) {
    project.exec("Drop Table d_Subjects");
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
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].caption, "Ошибка");
    for (db::Query* q : {form.qHdr, form.qAtt, form.qFrp}) {
        EXPECT_FALSE(q->controlsDisabled()) << q->objectName().toStdString();
    }

    report::PreparedReport pages;
    EXPECT_THROW(reproduction_print::PrepareReproduction(sources(), pages), base::Error);
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_FALSE(form.qRepFrp->isOpen());
}

// Long reports run over several sheets, each further sheet beginning with the heads of the
// report lines; nothing of the form is cut off: every cell lies between the margins, every
// word fits the width of its cell and every text its height.
TEST_F(ReproductionPrint, LongReportsRunOverSheetsAndNothingIsCutOff) {
    project.exec(
        "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 80) "
        "Insert Into Frp_Reproductions (ReportRate_ID, Forestry_ID, SubForestry_ID, Tract_ID, "
        "Quarter, TaxationUnit, Tree_ID, Value, UnitType_ID, Note) "
        "Select 331, '50:G_01534', '50:G_U3154', 'P_3177', i, '1', '100200', 0.5, '059', "
        "'Посадка сеянцами с закрытой корневой системой' From n");
    const report::PreparedReport pages = prepared();
    ASSERT_GE(pages.pageCount(), 2);
    for (int p = 1; p < pages.pageCount(); ++p) {
        EXPECT_TRUE(pages.texts(p).contains("Показатели")) << p;
    }
    EXPECT_TRUE(pages.texts(pages.pageCount() - 1).contains("Руководитель"));

    const QStringList cut = report::testing::cutOffTexts(pages);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();

    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    report::exportPdf(pages, out.file("long.pdf"));
    runTool("pdftoppm",
            {"-r", "80", "-png", out.file("long.pdf"), shots + "/reproduction_print_long"});
}

}  // namespace
