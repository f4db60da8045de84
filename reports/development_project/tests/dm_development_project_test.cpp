// The data module's rules: the posted row stays current after the re-read, the fire classes and
// the one row of average annual volumes, computed totals and percentages, the report structure.

#include "reports/development_project/dm_development_project.h"

#include <gtest/gtest.h>

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "reports/development_project/tests/fixture.h"

namespace {

// Each test gets a fresh project and module, so rows posted in one test never reach another.
class DevelopmentProjectModule : public ::testing::Test {
  protected:
    void SetUp() override {
        // The module is opened over the fixture's project folder and its database file.
        module =
            std::make_unique<TdmDevelopmentProject>(nullptr, 0, project.path(), project.dbFile());
        // A failed connection aborts the test here, before any query is opened.
        ASSERT_TRUE(module->dm->Connect());
    }
    // The project is declared before the module, so the module and its queries are destroyed
    // first, while the project's database still exists.
    poltest::Project project;
    std::unique_ptr<TdmDevelopmentProject> module;
};

TEST_F(DevelopmentProjectModule, APostedRowStaysCurrentWhereverTheOrderPutsIt) {
    db::Query* q = module->qArForCare;
    q->open();
    // The farms are posted in descending order of ID, so the last row posted sorts ahead of the
    // first.
    for (const char* farm : {"3510003", "3510001"}) {
        q->append();
        q->fieldByName("Farm_ID").setValue(farm);
        q->post();
    }
    // Ordered by the farm's name: the second row posted comes first.
    ASSERT_EQ(q->recordCount(), 2);
    // After the re-read the cursor is on the row just posted, "3510001", even though the ordering
    // moved it to the top.
    EXPECT_EQ(q->fieldByName("Farm_ID").asString(), "3510001");
    // The key lookup and the cursor must agree, so the current row is found by its key and not
    // merely by where the posting left it.
    EXPECT_EQ(q->currentRow(), q->findRow("Farm_ID", {"3510001"}));
    // The test sets only Farm_ID, so a non-empty Farm shows that the re-read brings back the
    // farm's name.
    EXPECT_FALSE(q->fieldByName("Farm").asString().isEmpty());
}

TEST_F(DevelopmentProjectModule, EmptyFireClassesAreStoredAsZeroAndTheAreaIsTheirSum) {
    db::Query* q = module->qFireChar;
    q->open();
    q->append();
    // Only classes 2 and 4 are given; classes 1, 3 and 5 stay empty.
    q->fieldByName("AreaFireClasses_2").setValue(3.5);
    q->fieldByName("AreaFireClasses_4").setValue(1);
    q->post();
    EXPECT_EQ(project
                  .scalar("Select AreaFireClasses_1 || '/' || AreaFireClasses_5 From "
                          "Pol_FireCharacteristics")
                  .toString(),
              "0.0/0.0");
    // The area is the sum of the classes, with empty ones counted as 0: 3.5 + 1 = 4.5.
    EXPECT_DOUBLE_EQ(q->fieldByName("Area").asFloat(), 4.5);
    // The percentage is a class's share of the area: 3.5 / 4.5 × 100 ≈ 77.78.
    EXPECT_NEAR(q->fieldByName("Percent_2").asFloat(), 3.5 / 4.5 * 100, 1e-9);
}

TEST_F(DevelopmentProjectModule, TheAverageAnnualVolumesKeepOneRowAndRefuseASecondSilently) {
    db::Query* q = module->qAvAnVol;
    q->open();
    q->append();
    q->fieldByName("Synthetic").setValue(2);
    q->post();
    // The refusal surfaces as db::Abort and must leave the query browsing its single row, not
    // stuck in an insert.
    EXPECT_THROW(q->append(), db::Abort);
    EXPECT_EQ(q->state(), db::State::Browse);
    EXPECT_EQ(project.count("Pol_AverageAnnualVolumes"), 1);
    // One volume missing: no total.
    EXPECT_TRUE(q->fieldByName("Total").isNull());
    // The row carries its fixed title, which the test never sets.
    EXPECT_EQ(q->fieldByName("Content").asString(), "Средние ежегодные объемы лесовосстановления");
}

TEST_F(DevelopmentProjectModule, TotalsAndPercentagesOverTheTable) {
    project.exec(
        "Insert Into Pol_ForLandCategory (Synthetic, Sowing) Values (2, NULL);"
        "Insert Into Pol_DistributionSpecialPurpose (SpecialPurpose_ID, Area) Values ('1', NULL);");
    module->qLandCat->open();
    // Synthetic 2 plus a NULL Sowing gives a total of 2, so here an empty volume counts as zero.
    EXPECT_DOUBLE_EQ(module->qLandCat->fieldByName("Total").asFloat(), 2);
    // The sum of all areas is 0: no percentage, and no error.
    module->qDSPurp->open();
    EXPECT_TRUE(module->qDSPurp->fieldByName("Percent").isNull());
    module->qFireChar->open();
    // With no fire rows the query opens empty, with no summary row.
    EXPECT_EQ(module->qFireChar->recordCount(), 0);
    project.exec(
        "Update Pol_DistributionSpecialPurpose Set Area = 1;"
        "Insert Into Pol_DistributionSpecialPurpose (SpecialPurpose_ID, Area) Values "
        "('2', 3)");
    // The rows changed behind the query, so it must be refreshed to see them.
    module->qDSPurp->refresh();
    module->qDSPurp->first();
    // The areas are now 1 and 3: the first row's share is 1 / 4 × 100 = 25.
    EXPECT_DOUBLE_EQ(module->qDSPurp->fieldByName("Percent").asFloat(), 25);
}

TEST_F(DevelopmentProjectModule, TheReportStructureHoldsTheSectionsWithContentAndNoEmptyText) {
    project.exec(
        "Insert Into Pol_DocumentStructure (ID, ID_Table, BeforeTable, AfterTable, Table_Number) "
        "Values (1, 'a', NULL, 'after', 0), (2, 'b', '', NULL, 3), (3, 'c', 'x', '', NULL)");
    module->qStructRep->open();
    // Rows 1 (table number 0) and 3 (NULL table number) are left out; only row 2, numbered 3,
    // remains.
    ASSERT_EQ(module->qStructRep->recordCount(), 1);
    EXPECT_EQ(module->qStructRep->fieldByName("Id_Table").asString(), "b");
    // An empty BeforeTable and a NULL AfterTable both come back as a single space.
    EXPECT_EQ(module->qStructRep->fieldByName("BeforeTable").asString(), " ");
    EXPECT_EQ(module->qStructRep->fieldByName("AfterTable").asString(), " ");
}

TEST_F(DevelopmentProjectModule, EqualParagraphsOfTheIntroductionStayTwoRows) {
    db::Query* q = module->qIntro;
    q->open();
    for (int i = 0; i < 2; ++i) {
        q->append();
        q->fieldByName("Content").setValue("Абзац");
        q->post();
    }
    q->first();
    // The first of the two equal paragraphs is edited; the count below shows that only one row
    // changed.
    q->edit();
    q->fieldByName("Content").setValue("Другой");
    q->post();
    EXPECT_EQ(
        project.scalar("Select Count(*) From Pol_Introduction Where Content = 'Абзац'").toInt(), 1);
    // The remove acts on the row still current after the post, leaving the other paragraph.
    q->remove();
    EXPECT_EQ(project.count("Pol_Introduction"), 1);
}

}  // namespace
