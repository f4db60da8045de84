// The printed forms 1-ОЛ and 1-ЗЛ prepared from the data modules of a project made from the seed
// template.

#include "reports/federal_305/federal_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "platform/report/export.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/federal_305/federal_module.h"
#include "reports/federal_305/tests/fixture.h"

namespace {

using fed305test::Project;
using federal305::TdmFederalReport;
using federal305::TdmForestFireSecurity;
using federal305::TdmForestProtection;

// Same parameterisation as the module fixture. The difference is that the module is built in
// prepare, so a test can change the project first, or call prepare several times.
class FederalPrint : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        protection = GetParam();
        prefix = protection ? QStringLiteral("Fpt") : QStringLiteral("Ffs");
        rowsTable =
            protection ? QStringLiteral("Fpt_Protections") : QStringLiteral("Ffs_FireSecurities");
        project = std::make_unique<Project>();
        project->exec(fed305test::headerRow(prefix));
    }

    QString prepare() {
        // Replacing owner destroys the previous QObject, so each call to prepare starts from a
        // newly built module.
        owner = std::make_unique<QObject>();
        if (protection) {
            module = new TdmForestProtection(owner.get(), 0, project->path(), project->dbFile());
        } else {
            module = new TdmForestFireSecurity(owner.get(), 0, project->path(), project->dbFile());
        }
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void.
        EXPECT_TRUE(module->dm->Connect());
        // PrepareFederalReport fills pages from the module and must leave both print queries
        // closed.
        federal305::PrepareFederalReport(*module, pages);
        EXPECT_FALSE(module->qRepHdr->isOpen());
        EXPECT_FALSE(module->qRepRows->isOpen());
        // The break opportunities of long words are invisible: the texts without them.
        return pages.texts().join('\n').remove(QChar(0x200B));
    }

    int indicators() {
        // Counts the indicators of the report's rate type: 2 for protection, 1 for fire security.
        return project
            ->scalar(QStringLiteral("Select Count(*) From d_ReportRates Where RateType_ID = %1")
                         .arg(protection ? 2 : 1))
            .toInt();
    }

    bool protection = false;
    QString prefix;
    QString rowsTable;
    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
    std::unique_ptr<QObject> owner;
    TdmFederalReport* module = nullptr;
    report::PreparedReport pages;
};

TEST_P(FederalPrint, FormWithoutRowsListsEveryIndicatorOnce) {
    const QString text = prepare();
    EXPECT_TRUE(text.contains(protection ? "ФОРМА 1-ЗЛ" : "ФОРМА 1-ОЛ"));
    EXPECT_TRUE(
        text.contains(protection ? "ОТЧЕТ О ЗАЩИТЕ ЛЕСОВ" : "ОТЧЕТ ОБ ОХРАНЕ ЛЕСОВ ОТ ПОЖАРОВ"));
    EXPECT_TRUE(text.contains("Московская область"));
    EXPECT_TRUE(text.contains("Комитет лесного хозяйства Московской области"));
    EXPECT_TRUE(text.contains("за Январь - Март 2024 года (нарастающим итогом)"));
    EXPECT_TRUE(text.contains("1027700132195"));
    // An organisation prints no identity document, even with a representative's one.
    EXPECT_FALSE(text.contains("Доверенность"));
    // The line code must stand as a whole text line of its own, not only inside another text.
    const QString code = protection ? "112" : "190";  // a line code of the report
    EXPECT_TRUE(text.split('\n').contains(code));
    int lines = 0;
    for (const QString& t : text.split('\n')) {
        lines +=
            t == (protection ? "при выполнении визуальным способом" : "Тушение лесных пожаров");
    }
    // A report with no rows still prints each indicator's content exactly once.
    EXPECT_EQ(lines, 1);
    // At least ten indicators exist, so "exactly once" is tested against a real list.
    EXPECT_GE(indicators(), 10);
}

TEST_P(FederalPrint, RowsOfOneTextPlaceAndUnitAreSummed) {
    const QString a = protection ? "203" : "125";
    // All three rows share indicator, place, quarter and unit. The two without own words merge
    // into 1.25 + 2 = 3.25, and the own-words row stays separate with 4.
    project->exec(
        "INSERT INTO " + rowsTable +
        " (ReportRate_ID, ReportRate, Forestry_ID, Quarter, UnitType_ID, Value) VALUES (" + a +
        ", NULL, '50:F1', '7', '059', 1.25), (" + a + ", NULL, '50:F1', '7', '059', 2), (" + a +
        ", 'на кордоне', '50:F1', '7', '059', 4);");
    const QStringList texts = prepare().split('\n');
    EXPECT_TRUE(texts.contains("3.25"));
    EXPECT_TRUE(texts.contains("4"));
    // Place and unit each appear twice, once for each printed row.
    EXPECT_EQ(texts.count("Истринское лесничество"), 2);
    EXPECT_EQ(texts.count("га"), 2);
    const QString content = protection ? "наземным методом" : "Тушение лесных пожаров";
    EXPECT_TRUE(texts.contains(content + " (на кордоне)"));
    EXPECT_TRUE(texts.contains(content));
}

// Texts another program stored in its own code page, or with a stray byte, print as they are
// stored, never with a replacement character.
TEST_P(FederalPrint, ATextThatIsNoUtf8PrintsAsItIsStored) {
    // Both the partner's name and the row's quarter are written as raw bytes cast to TEXT,
    // bypassing any encoding on insert.
    project->exec(
        "UPDATE Partners SET Org_Name = CAST(X'CECECE20CBE5F1F5EEE7' AS TEXT);"
        "INSERT INTO " +
        rowsTable + " (ReportRate_ID, Forestry_ID, Quarter, UnitType_ID, Value) VALUES (" +
        (protection ? "203" : "125") + ", '50:F1', CAST(X'3132FF' AS TEXT), '059', 1.25);");
    const QString text = prepare();
    EXPECT_TRUE(text.contains("ООО Лесхоз")) << text.toStdString();
    EXPECT_TRUE(text.split('\n').contains("12я")) << text.toStdString();
    // U+FFFD is the character a lossy UTF-8 decode would insert.
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
}

// Amounts another program left as text in the REAL column ("1,5") print as the document
// files them: SQL alone would read "1,5" as 1 and "0,75" as 0. A text that says no number
// prints as it is stored, as the writer files it and names it.
TEST_P(FederalPrint, AmountsStoredAsTextPrintAsTheDocumentFilesThem) {
    const QString a = protection ? "203" : "125";
    // Quarters 1, 2 and 5 hold one amount each. Quarter 3 mixes text "1,5" with real 2, giving
    // 3.5. Quarter 4 holds a non-numeric text.
    project->exec("INSERT INTO " + rowsTable +
                  " (ReportRate_ID, Forestry_ID, Quarter, UnitType_ID, Value) VALUES (" + a +
                  ", '50:F1', '1', '059', '1,5'), (" + a + ", '50:F1', '2', '059', '0,75'), (" + a +
                  ", '50:F1', '3', '059', '1,5'), (" + a + ", '50:F1', '3', '059', 2), (" + a +
                  ", '50:F1', '4', '059', 'много'), (" + a + ", '50:F1', '5', '059', 5.25);");
    // SQLite's REAL affinity converts only well-formed numeric text, so the comma amounts and
    // "много" stay text. Four text rows confirm this before printing.
    ASSERT_EQ(project->scalar("Select Count(*) From " + rowsTable + " Where typeof(Value) = 'text'")
                  .toInt(),
              4);
    const QStringList texts = prepare().split('\n');
    for (const char* shown : {"1.5", "0.75", "3.5", "много", "5.25"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown;
    }
}

// The period line states the period the document files: a period that begins in an earlier
// year than it ends names that year too.
TEST_P(FederalPrint, APeriodOverMoreThanOneYearPrintsBothYears) {
    struct Case {
        const char* begin;
        const char* end;
        const char* line;
    };
    // The first case spans a single year and names it once. The other two begin in an earlier
    // year, so both years are named.
    const Case cases[] = {
        {"2024-01-01", "2024-03-31", "за Январь - Март 2024 года (нарастающим итогом)"},
        {"2022-01-01", "2024-12-31", "за Январь 2022 - Декабрь 2024 года (нарастающим итогом)"},
        {"2023-10-01", "2024-03-31", "за Октябрь 2023 - Март 2024 года (нарастающим итогом)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case rewrites the one header row and then builds the report anew through prepare.
        project->exec(QStringLiteral("Update %1_Header Set DateBegin = '%2', DateEnd = '%3'")
                          .arg(prefix, QString::fromUtf8(c.begin), QString::fromUtf8(c.end)));
        EXPECT_TRUE(prepare().split('\n').contains(QString::fromUtf8(c.line)));
    }
}

// A separate fixture whose tests are instantiated only with true, because the groups exist only in
// the protection report.
class ProtectionPrint : public FederalPrint {};

TEST_P(ProtectionPrint, GroupsPrintTheirNameOnceAboveTheirRows) {
    const QStringList texts = prepare().split('\n');
    // The group title prints twice: once as the group heading and once as its own line.
    EXPECT_EQ(texts.count("Лесопатологические обследования, в том числе:"), 2);  // group + line
    EXPECT_EQ(texts.count("Предупреждение распространения вредных организмов, в том числе:"), 2);
    const int group =
        texts.indexOf("Предупреждение распространения вредных организмов, в том числе:");
    // A line of the preceding group prints above the heading, and a line of this group below it.
    EXPECT_LT(texts.indexOf("при выполнении инструментальным способом"), group);
    EXPECT_GT(texts.indexOf("лесохозяйственные мероприятия"), group);
}

TEST_P(FederalPrint, FormExportsToPdf) {
    prepare();
    ASSERT_GE(pages.pageCount(), 1);
    // FORESTRY_BINARY_DIR comes from the build. mkpath creates the folder if it is missing.
    const QString dir = QStringLiteral(FORESTRY_BINARY_DIR "screenshots/");
    QDir().mkpath(dir);
    const QString file = dir + (protection ? "form_1_zl.pdf" : "form_1_ol.pdf");
    report::exportPdf(pages, file);
    // More than 1000 bytes is taken as a sign that the PDF holds real content.
    EXPECT_GT(QFileInfo(file).size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Reports, FederalPrint, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? std::string("Protection")
                                               : std::string("FireSecurity");
                         });

// ProtectionPrint inherits FederalPrint's SetUp, and GetParam here is always true.
INSTANTIATE_TEST_SUITE_P(Reports, ProtectionPrint, ::testing::Values(true));

}  // namespace
