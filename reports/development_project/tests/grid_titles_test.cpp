// The grid titles of every page of the development project dialog, at the default window size
// and in the dialogs' own face: hardly any is shortened.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStackedWidget>
#include <QTreeWidget>

#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/testing/layout_check.h"
#include "reports/development_project/tests/fixture.h"

namespace {

// The titles still shortened at 1000 × 800 (9 of 714): the design width of these columns is
// narrower than the title in the face standing in for Tahoma (long titles in 100 pixels and
// three lines, "Год проведения" in 50, the short columns of the partners and documents).
const QStringList kKnownShortened = {
    "grProtNatAr.Position title cut",   "grFirePrev.Position title cut",
    "grResinVol.Useful title cut",      "grHuntMes.Year title cut",
    "grGeoMes.Year title cut",          "grLinLoc.Year title cut",
    "grPartners.PartnerOgrn title cut", "grDocs.Doc_Series title cut",
    "grDocs.File_Ext title cut",
};

TEST(DevelopmentProjectGridTitles, AtMostOneInTwentyIsShortened) {
    ui::testing::FakeServices fake;
    ui::testing::ProductFont font;
    poltest::Project project;
    QStringList shortened;
    QStringList details;  // with the title and its room, for the failure's message
    int titles = 0;
    poltest::openDialog(project, [&](TfmDevelopmentProject& form) {
        form.resize(1000, 800);
        for (int page = 0; page < form.pc->count(); ++page) {
            form.SelectNode(page);
            QApplication::processEvents();
            for (const ui::DataGrid* grid :
                 form.pc->currentWidget()->findChildren<ui::DataGrid*>()) {
                if (!grid->isVisibleTo(&form)) {
                    continue;
                }
                const QHeaderView* header = grid->horizontalHeader();
                for (int c = 0; c < header->count(); ++c) {
                    if (!header->isSectionHidden(c) && header->sectionSize(c) > 0) {
                        ++titles;
                    }
                }
            }
            for (const QString& fault : ui::testing::layoutFaults(&form)) {
                const QString key = fault.section(QStringLiteral(": "), 0, 0);
                if (key.endsWith(QLatin1String(" title cut")) && !shortened.contains(key)) {
                    shortened << key;
                    details << fault;
                }
            }
        }
    });
    ASSERT_GT(titles, 500);
    EXPECT_LE(shortened.size() * 20, titles) << shortened.join('\n').toStdString();
    QStringList unexpected;
    for (const QString& key : shortened) {
        if (!kKnownShortened.contains(key)) {
            unexpected << key;
        }
    }
    EXPECT_EQ(unexpected, QStringList()) << titles << " titles:\n"
                                         << details.join('\n').toStdString();
}

}  // namespace
