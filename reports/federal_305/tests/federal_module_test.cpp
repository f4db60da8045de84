// The data modules of the two 3.0.5 reports over a project made from the seed template: the
// edited queries with their lookups and update statements, and the two print queries.

#include "reports/federal_305/federal_module.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/federal_305/tests/fixture.h"

namespace {

using fed305test::Project;
using federal305::TdmFederalReport;
using federal305::TdmForestFireSecurity;
using federal305::TdmForestProtection;

// Parameterised fixture: true runs the protection report (prefix Fpt, rows in Fpt_Protections) and
// false runs the fire-security report (prefix Ffs, rows in Ffs_FireSecurities). Each test gets a
// fresh project holding exactly one header row.
class FederalModule : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        protection = GetParam();
        prefix = protection ? QStringLiteral("Fpt") : QStringLiteral("Ffs");
        rowsTable =
            protection ? QStringLiteral("Fpt_Protections") : QStringLiteral("Ffs_FireSecurities");
        project = std::make_unique<Project>();
        // The header row is inserted before the module connects, so qHdr finds exactly one record
        // when a test opens it.
        project->exec(fed305test::headerRow(prefix));
        // The module gets owner as its parent argument and the fixture never deletes it directly.
        // Resetting or destroying owner is what ends the module.
        owner = std::make_unique<QObject>();
        if (protection) {
            module = new TdmForestProtection(owner.get(), 0, project->path(), project->dbFile());
        } else {
            module = new TdmForestFireSecurity(owner.get(), 0, project->path(), project->dbFile());
        }
        // ASSERT inside SetUp stops the test before its body runs if the connection fails.
        ASSERT_TRUE(module->dm->Connect());
    }

    // Reads one field across every row by index with q.text. Whole columns can then be compared
    // regardless of where the cursor stands.
    QStringList column(db::Query& q, const QString& field) {
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r) {
            out.append(q.text(r, q.fieldByName(field).index()));
        }
        return out;
    }

    bool protection = false;
    QString prefix;
    QString rowsTable;
    // Members are destroyed in reverse order: owner (and with it the module) goes before project,
    // and project before fake.
    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
    std::unique_ptr<QObject> owner;
    TdmFederalReport* module = nullptr;
};

TEST_P(FederalModule, HeaderShowsTheTextsOfItsIdentifiers) {
    // Every lookup field below resolves an identifier stored in the header row to the text the
    // seed template gives it.
    db::Query& h = *module->qHdr;
    h.open();
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h.fieldByName(prefix + "Number").asString(), "15");
    EXPECT_EQ(h.fieldByName("Subject").asString(), "Московская область");
    EXPECT_EQ(h.fieldByName("MunicipalDistrict").asString(), "Истринский район");
    EXPECT_EQ(h.fieldByName("Forestry").asString(), "Истринское лесничество");
    EXPECT_EQ(h.fieldByName("Signer_Name").asString(), "Петров Иван Сергеевич");
    EXPECT_EQ(h.fieldByName("Contract").asString(), "Договор аренды  №12/3 от 2020-01-15");
    EXPECT_EQ(h.fieldByName("Contract_Number").asString(), "№12/3");

    // An edit is posted at once and the lookups follow the new value after the refresh.
    h.edit();
    h.fieldByName("Forestry_ID").setValue("50:F2");
    h.post();
    EXPECT_EQ(h.fieldByName("Forestry").asString(), "Клинское лесничество");
    // Reads the table directly to prove that post wrote the new identifier, not just the query's
    // buffer.
    EXPECT_EQ(project->scalar("Select Forestry_ID From " + prefix + "_Header").toString(), "50:F2");
}

TEST_P(FederalModule, NewRowIsPostedAndTheQueryStandsOnIt) {
    // Two rows are inserted with indicators that sort on either side of the one appended below.
    // This is why the new row is expected at position 1.
    project->exec("INSERT INTO " + rowsTable + " (ReportRate_ID, Forestry_ID, Value) VALUES (" +
                  (protection ? "201" : "101") + ", '50:F1', 1), (" + (protection ? "205" : "125") +
                  ", '50:F1', 2);");
    db::Query& q = *module->qRows;
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    q.first();
    q.append();
    q.fieldByName("ReportRate_ID").setValue(protection ? 203 : 110);
    q.fieldByName("Value").setValue(1.5);
    q.post();
    // The largest ID is taken to be the row just posted, since it is the newest insert.
    const qint64 id = project->scalar("Select Max(ID) From " + rowsTable).toLongLong();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName("ID").asInteger(), id);
    // Rows are ordered by indicator: the new one stands between the two others.
    EXPECT_EQ(q.currentRow(), 1);
    EXPECT_EQ(q.fieldByName("RowLine").asString(), protection ? "112" : "041");
    // The appended row never set Forestry_ID, so its lookup text comes back empty.
    EXPECT_EQ(q.fieldByName("Forestry").asString(), "");

    // remove deletes from the table straight away, which brings the count back to the two seeded
    // rows.
    q.remove();
    EXPECT_EQ(project->scalar("Select Count(*) From " + rowsTable).toInt(), 2);
}

TEST_P(FederalModule, IndicatorTextOfTheRow) {
    // Both rows use the same indicator. Row 1 has a NULL own text and row 2 has its own words, so
    // only the ReportRate source differs between them.
    project->exec("INSERT INTO " + rowsTable + " (ID, ReportRate_ID, ReportRate) VALUES (1, " +
                  (protection ? "201" : "101") + ", NULL), (2, " + (protection ? "201" : "101") +
                  ", 'своими словами');");
    db::Query& q = *module->qRows;
    q.open();
    const QString content = protection ? "при выполнении визуальным способом"
                                       : "Строительство лесных дорог, предназначенных для охраны "
                                         "лесов от пожаров";
    // The fire-security row shows its own text; the protection row the indicator's unless it
    // has words of its own.
    EXPECT_EQ(column(q, "ReportRate"), (QStringList{protection ? content : "", "своими словами"}));
    if (protection) {
        // A post stores no copy of the indicator's text.
        q.first();
        q.edit();
        q.fieldByName("Value").setValue(3);
        q.post();
        // The stored column stays NULL after the edit, while the query still shows the indicator's
        // text.
        EXPECT_TRUE(
            project->scalar("Select ReportRate From Fpt_Protections Where ID = 1").isNull());
        EXPECT_EQ(q.fieldByName("ReportRate").asString(), content);
    }
}

// Closing a query that still has a pending edit or insert must post it first. Both tables are
// checked only after both closes.
TEST_P(FederalModule, ClosingPostsPendingHeaderAndAttachmentEdits) {
    module->qHdr->open();
    module->qHdr->edit();
    module->qHdr->fieldByName(prefix + "Number").setValue("99");
    module->qAtt->open();
    module->qAtt->append();
    module->qAtt->fieldByName("Attachment_ID").setValue(3);
    // qHdr is closed while still in edit mode and qAtt while still appending; neither gets an
    // explicit post.
    module->qHdr->close();
    module->qAtt->close();
    EXPECT_EQ(project->scalar("Select " + prefix + "Number From " + prefix + "_Header").toString(),
              "99");
    EXPECT_EQ(project->scalar("Select Attachment_ID From " + prefix + "_Attachments").toInt(), 3);
    module->qAtt->open();
    // Reopening refreshes the lookup, so attachment 3 resolves to the file name the seed template
    // gives it.
    EXPECT_EQ(module->qAtt->fieldByName("Attachment").asString(), "plan.pdf");
}

TEST_P(FederalModule, PrintHeaderNamesTheMonthsAndHidesAnOrganisationsIdentityDocument) {
    db::Query& h = *module->qRepHdr;
    h.open();
    EXPECT_EQ(h.fieldByName("MonthBegin").asString(), "Январь");
    EXPECT_EQ(h.fieldByName("MonthEnd").asString(), "Март");
    EXPECT_EQ(h.fieldByName("YearEnd").asString(), "2024");
    // The seeded partner is an organisation, so the representative's document fields print empty.
    EXPECT_EQ(h.fieldByName("Emp_Doc_Name").asString(), "");
    EXPECT_EQ(h.fieldByName("Org_Name").asString(), "ООО \"Лес\"");
    EXPECT_EQ(h.fieldByName("Contract_Name").asString(), "Договор аренды");
    h.close();

    // A person shows the representative's document; an empty begin date an empty month.
    project->exec("Update Partners Set PartnerType_ID = 1; Update " + prefix +
                  "_Header Set DateBegin = NULL");
    h.open();
    EXPECT_EQ(h.fieldByName("Emp_Doc_Name").asString(), "Доверенность");
    EXPECT_EQ(h.fieldByName("Emp_Doc_Number").asString(), "7");
    EXPECT_EQ(h.fieldByName("MonthBegin").asString(), "");
    h.close();

    // A stored end that is no date is printed as stored, not as the month SQLite rolls it to.
    project->exec("Update " + prefix + "_Header Set DateEnd = '2024-02-31'");
    h.open();
    EXPECT_EQ(h.fieldByName("MonthEnd").asString(), "2024-02-31");
    // With an invalid end date the year is empty too, rather than taken from a rolled-over date.
    EXPECT_EQ(h.fieldByName("YearEnd").asString(), "");
}

TEST_P(FederalModule, PrintRowsListEveryIndicatorWithTheSumsOfItsRows) {
    // a gets three rows (1.5 and 2 with no own words, 4 with own words) and b gets one. Every
    // other indicator of this rate type has no rows.
    const QString a = protection ? "201" : "101";
    const QString b = protection ? "202" : "102";
    project->exec(
        "INSERT INTO " + rowsTable +
        " (ReportRate_ID, ReportRate, Forestry_ID, Quarter, UnitType_ID, Value) VALUES (" + a +
        ", NULL, '50:F1', '1', '008', 1.5), (" + a + ", NULL, '50:F1', '1', '008', 2), (" + a +
        ", 'дорога к кордону', '50:F1', '1', '008', 4), (" + b +
        ", NULL, '50:F1', '2', '008', 1);");
    db::Query& q = *module->qRepRows;
    q.open();
    // d_ReportRates rows with RateType_ID 2 belong to the protection report and RateType_ID 1 to
    // fire security.
    const int indicators =
        project
            ->scalar(QStringLiteral("Select Count(*) From d_ReportRates Where RateType_ID = %1")
                         .arg(protection ? 2 : 1))
            .toInt();
    // Every indicator once, the first one twice: its rows with and without own words.
    EXPECT_EQ(q.recordCount(), indicators + 1);
    const int rateId = q.fieldByName("ReportRate_ID").index();
    const int content = q.fieldByName("ReportRateContent").index();
    const int value = q.fieldByName("Value").index();
    QStringList first;
    for (int r = 0; r < q.rowCount(); ++r) {
        if (q.text(r, rateId) == a) {
            first.append(q.text(r, value) + " | " +
                         (q.text(r, content).endsWith(" (дорога к кордону)") ? "own" : "plain"));
        }
    }
    first.sort();
    // The two plain rows are summed into one (1.5 + 2 = 3.5), while the own-words row keeps its
    // value of 4. Sorting makes the order of the rows irrelevant.
    EXPECT_EQ(first, (QStringList{"3.5 | plain", "4 | own"}));
    // An indicator without rows: empty place and value.
    const int last = q.rowCount() - 1;
    EXPECT_EQ(q.text(last, value), "");
    EXPECT_EQ(q.text(last, q.fieldByName("Forestry").index()), "");
    // Only the protection print query carries the Grp_name group field.
    EXPECT_EQ(q.findField("Grp_name") != nullptr, protection);
}

// Runs every test once for each report. The lambda turns the bool into readable suffixes for the
// test names.
INSTANTIATE_TEST_SUITE_P(Reports, FederalModule, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? std::string("Protection")
                                               : std::string("FireSecurity");
                         });

}  // namespace
