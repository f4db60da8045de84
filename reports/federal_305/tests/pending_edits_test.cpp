// The commands of the two 3.0.5 report dialogs that read the project's rows, run on edits left
// pending on their pages: each reads what the window shows, and stops on an edit the project
// refuses.

#include <gtest/gtest.h>

#include "core/testing/pending_edits.h"
#include "core/testing/report_dialog.h"
#include "platform/ui/data_grid.h"
#include "reports/federal_305/federal_form.h"
#include "reports/federal_305/federal_module.h"
#include "reports/federal_305/tests/fixture.h"
#include "reports/periodic/skeleton/tests/reading_commands.h"

namespace {

using federal305::TFederalReportForm;
using Form = TFederalReportForm;

// An indicator row's quarter typed with its cell's editor still open, the header's number
// typed into its box; then each command. The parameter: the protection report (else the
// fire-security report).
class FederalPendingEdits : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        protection = GetParam();
        prefix = protection ? QStringLiteral("Fpt") : QStringLiteral("Ffs");
        rowsTable =
            protection ? QStringLiteral("Fpt_Protections") : QStringLiteral("Ffs_FireSecurities");
        project = std::make_unique<fed305test::Project>(
            QString::fromUtf8(fed305test::kRows) + fed305test::headerRow(prefix) +
            "INSERT INTO " + rowsTable +
            " (ID, ReportRate_ID, Forestry_ID, Quarter, Value, UnitType_ID, Year) VALUES (1, " +
            (protection ? "201" : "101") + ", '50:F1', '5', 2.25, '008', 2024);");
    }
    QString stored(const QString& text) const { return project->scalar(text).toString(); }

    std::vector<forestrytest::PendingEdit<Form>> edits() {
        return {
            forestrytest::cellEdit<Form>(
                "строки отчета", [](Form& f) { f.pc->setCurrentWidget(f.tsRows); },
                [](Form& f) { return f.grRows; }, "Quarter", 1,
                [this] { return stored("Select Quarter From " + rowsTable + " Where ID = 1"); },
                true),
            forestrytest::boxEdit<Form>(
                "tsHeader", [](Form& f) { f.pc->setCurrentWidget(f.tsHeader); }, "edNumber",
                [this] { return stored("Select " + prefix + "Number From " + prefix + "_Header"); },
                [](Form& f) { return f.module()->qHdr; }),
        };
    }
    std::vector<forestrytest::ReadingCommand<Form>> commands() {
        // The clipboard holds nothing: the paste adds no row, and the typed one is stored.
        return periodictest::readingCommands<Form>(
            *project, protection ? "forestProtection.xml" : "forestFireSecurity.xml", {0},
            {{4, protection ? "tsProtection" : "tsFireSecurity", nullptr}});
    }
    void open(const std::function<void(Form&)>& drive) {
        forestrytest::openReportDialog<Form>(
            project->path(),
            protection ? QStringLiteral("ProtectionDialog") : QStringLiteral("FireSecurityDialog"),
            [this]() -> std::unique_ptr<TReportForm> {
                if (protection) {
                    return std::make_unique<federal305::TfmForestProtection>();
                }
                return std::make_unique<federal305::TfmForestFireSecurity>();
            },
            drive);
    }

    bool protection = false;
    QString prefix;
    QString rowsTable;
    forestrytest::WatchingServices fake;
    std::unique_ptr<fed305test::Project> project;
};

TEST_P(FederalPendingEdits, EveryCommandReadsWhatTheWindowShows) {
    forestrytest::checkCommandsReadWhatIsShown<Form>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands());
}

TEST_P(FederalPendingEdits, ARowTheProjectRefusesStopsEveryCommand) {
    forestrytest::checkCommandsStopOnAnEditNotStored<Form>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands(),
        [this] {
            project->exec("Create Trigger refuse_rows Before Update On " + rowsTable +
                          " Begin Select Raise(Abort, 'показатели закрыты'); End");
        },
        "показатели закрыты");
}

INSTANTIATE_TEST_SUITE_P(Reports, FederalPendingEdits, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Protection")
                                               : std::string("FireSecurity");
                         });

}  // namespace
