// The forest reproduction report's commands that read the project's rows, run on edits left
// pending on its pages: each reads what the window shows, and stops on an edit the project
// refuses.

#include <gtest/gtest.h>

#include "core/testing/pending_edits.h"
#include "core/testing/report_dialog.h"
#include "platform/ui/data_grid.h"
#include "reports/periodic/reproduction/reproduction_dialog.h"
#include "reports/periodic/reproduction/tests/fixture.h"
#include "reports/periodic/reproduction/tests/rows.h"
#include "reports/periodic/skeleton/tests/reading_commands.h"

namespace {

using Form = TfmReproduction;

// The header's number typed into its box, a row's quarter typed with its cell's editor still
// open; then each command.
class ReproductionPendingEdits : public ::testing::Test {
  protected:
    QString stored(const QString& text) const { return project->scalar(text).toString(); }
    std::vector<forestrytest::PendingEdit<Form>> edits() {
        return {
            forestrytest::boxEdit<Form>(
                "tsHeader", [](Form& f) { periodictest::show(f, "tsHeader"); }, "edFrpNumber",
                [this] { return stored("Select FrpNumber From Frp_Header"); },
                [](Form& f) { return f.qHdr; }),
            forestrytest::cellEdit<Form>(
                "tsReproduction", [](Form& f) { periodictest::show(f, "tsReproduction"); },
                [](Form& f) { return f.findChild<ui::DataGrid*>("grReproduction"); }, "Quarter",
                1, [this] { return stored("Select Quarter From Frp_Reproductions Where ID = 1"); },
                true),
        };
    }
    std::vector<forestrytest::ReadingCommand<Form>> commands() {
        // The clipboard holds nothing: the paste adds no row, and the typed one is stored.
        return periodictest::readingCommands<Form>(*project, "forestReproduction.xml", {1},
                                                   {{4, "tsReproduction", nullptr}});
    }
    void open(const std::function<void(Form&)>& drive) {
        forestrytest::openReportDialog<Form>(project->path(), QStringLiteral("ReproductionDialog"),
                                             drive);
    }

    forestrytest::WatchingServices fake;
    std::unique_ptr<reprotest::Project> project =
        std::make_unique<reprotest::Project>(reprotest::kRows);
};

TEST_F(ReproductionPendingEdits, EveryCommandReadsWhatTheWindowShows) {
    forestrytest::checkCommandsReadWhatIsShown<Form>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands());
}

TEST_F(ReproductionPendingEdits, AHeaderTheProjectRefusesStopsEveryCommand) {
    forestrytest::checkCommandsStopOnAnEditNotStored<Form>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands(),
        [this] {
            project->exec(
                "Create Trigger refuse_header Before Update On Frp_Header Begin Select "
                "Raise(Abort, 'отчет подписан'); End");
        },
        "отчет подписан");
}

}  // namespace
