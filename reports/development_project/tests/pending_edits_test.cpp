// The development project's commands that read the project's rows, run on edits left pending
// on its pages: each reads what the window shows, and stops on an edit the project refuses.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

#include "core/testing/pending_edits.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/data_grid.h"
#include "reports/development_project/dm_development_project.h"
#include "reports/development_project/tests/fixture.h"

namespace {

using Form = TfmDevelopmentProject;

// Each edit and command needs a row to work on: the quarter row and the introduction paragraph
// carry ID 1, which the stored() readers query, and the document and partner rows serve the
// dictionary commands.
const char kRows[] = R"(
INSERT INTO d_Forestries (ID, Content, Subject_ID) VALUES ('F1', 'Лесничество Первое', '50');
INSERT INTO Pol_ListQuartersTaxationUnit (ID, Forestry_ID, Quarter, TaxationUnit, Area) VALUES
  (1, 'F1', '12', '3', 4.5);
INSERT INTO Pol_Introduction (ID, Content) VALUES (1, 'Проект разработан.');
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Name) VALUES (1, 1, '12', 'Договор');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn) VALUES (1, 0, 'ООО Лес', '7701234567');
)";

// Looks the action up by object name; if it is missing, the fatal assertion returns from this
// helper only, so the caller goes on without the action firing.
void trigger(Form& form, const char* action) {
    auto* a = form.findChild<QAction*>(QLatin1String(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

// A quarter typed into a row of section 2, the signing organisation into its box on the title
// page, a paragraph of the introduction with its editor still open; then each command.
class DevelopmentProjectPendingEdits : public ::testing::Test {
  protected:
    // Reads one value straight from the project's database, bypassing the window, for comparison
    // with what was typed.
    QString stored(const QString& text) const { return project.scalar(text).toString(); }

    // Three pending edits, each with the way to reach it and a reader of its stored value: a
    // Quarter cell in section 2, the signing organisation's box on the title page with the query
    // it is bound to, and an introduction cell.
    std::vector<forestrytest::PendingEdit<Form>> edits() {
        // Page 0 is selected for both the title page's box and the introduction grid.
        const auto titlePage = [](Form& f) { f.SelectNode(0); };
        return {
            forestrytest::cellEdit<Form>(
                "раздел 2", [](Form& f) { f.SelectNode(2); },
                [](Form& f) { return f.SectionGrid("ListQTUnit"); }, "Quarter", 1,
                [this] {
                    return stored("Select Quarter From Pol_ListQuartersTaxationUnit Where ID = 1");
                }),
            forestrytest::boxEdit<Form>(
                "титульный лист", titlePage, "edSignerOrg",
                [this] { return stored("Select Signer_Org From ForestDevelopmentProject"); },
                [](Form& f) { return f.dmPol->qDevPrj; }),
            forestrytest::cellEdit<Form>(
                "введение", titlePage, [](Form& f) { return f.grIntro; }, "Content", 1,
                [this] { return stored("Select Content From Pol_Introduction Where ID = 1"); },
                true),
        };
    }

    // Each command has a name, the action that runs it and an optional check of the values shown;
    // a null check only watches whether the command goes through.
    std::vector<forestrytest::ReadingCommand<Form>> commands() {
        using Services = forestrytest::WatchingServices;
        const auto onPage = [](int page, const char* action) {
            return [page, action](Form& f, Services& s) {
                f.SelectNode(page);
                // A single empty answer is queued for the command's lookup before the action
                // fires.
                s.lookupAnswers = {std::nullopt};
                trigger(f, action);
            };
        };
        return {
            {"«Xml-файл»",
             [this](Form& f, Services& s) {
                 // Each run writes into its own folder, xml1, xml2 and so on, so a run never reads
                 // an earlier run's file.
                 s.saveNames = {project.dir.file(QStringLiteral("xml%1").arg(++runs))};
                 f.bbXml->click();
             },
             [this](Form&, const QStringList& v) {
                 // The check reuses the current runs value without incrementing it, so it reads
                 // the folder of the run that just wrote it.
                 const QByteArray written =
                     testsupport::readAll(project.dir.file(QStringLiteral("xml%1").arg(runs)) +
                                          "/forestDevelopmentProject.xml");
                 // The first value shown must appear as the text of an element in the written XML.
                 EXPECT_TRUE(written.contains(('>' + v[0] + '<').toUtf8())) << v[0].toStdString();
             }},
            // The choice of sections comes first; closed, it prints nothing.
            {"печать", [](Form& f, Services&) { f.bbReport->click(); }, nullptr},
            {"лесопользователь «В справочник»", onPage(93, "aToDictionary"), nullptr},
            {"лесопользователь «Из справочника»", onPage(93, "aFromDictionary"), nullptr},
            {"документ «В справочник»", onPage(94, "aToDictionary"), nullptr},
            {"документ «Из справочника»", onPage(94, "aFromDictionary"), nullptr},
        };
    }
    // Every scenario opens the dialog afresh through the fixture, over the same project.
    void open(const std::function<void(Form&)>& drive) { poltest::openDialog(project, drive); }

    forestrytest::WatchingServices fake;
    poltest::Project project{kRows};
    // Shared by the save action and its check, which must run in that order within one run.
    int runs = 0;
};

TEST_F(DevelopmentProjectPendingEdits, EveryCommandReadsWhatTheWindowShows) {
    forestrytest::checkCommandsReadWhatIsShown<Form>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands());
}

// The same edits and commands, but with updates to section 2's table refused, so the quarter edit
// cannot be stored.
TEST_F(DevelopmentProjectPendingEdits, ASectionRowTheProjectRefusesStopsEveryCommand) {
    forestrytest::checkCommandsStopOnAnEditNotStored<Form>(
        fake, [this](const auto& drive) { open(drive); }, edits(), commands(),
        [this] {
            // Aborts every update of the quarters table with the message the check expects.
            project.exec(
                "Create Trigger refuse_quarters Before Update On Pol_ListQuartersTaxationUnit "
                "Begin Select Raise(Abort, 'раздел 2 закрыт'); End");
        },
        "раздел 2 закрыт");
}

}  // namespace
