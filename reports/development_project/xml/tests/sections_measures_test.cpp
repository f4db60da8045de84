// The measures sections: row lists, fire classes, prevention, sanitary measures, the
// reforestation plan and the area of forest care.

#include <gtest/gtest.h>

#include "reports/development_project/xml/tests/fixture.h"

namespace {

using dptest::XmlRun;

const QString kMeasures = "/d:forestDevelopmentProject/d:general/d:measures/";

TEST(DevelopmentProjectMeasures, RepresentativeSections) {
    XmlRun run(QString::fromUtf8(dptest::kSections));
    // Fire classes: each row with its own sum and average class, then totals and shares.
    const QString f = kMeasures + "d:characteristicFireClasses/mt:table/";
    EXPECT_EQ(run.count(f + "cfct:locationInfo/cfct:row"), 2);
    EXPECT_EQ(run.text(f + "cfct:locationInfo/cfct:row[1]/cfct:amount/cfct:area"), "60");
    EXPECT_EQ(run.text(f + "cfct:locationInfo/cfct:row[1]/cfct:amount/cfct:middleClass"), "2.3");
    // A row with an empty class has no sum of its own.
    EXPECT_EQ(run.text(f + "cfct:locationInfo/cfct:row[2]/cfct:amount/cfct:area"), "0");
    EXPECT_EQ(run.text(f + "cfct:amount/cfct:areaFireClasses_I"), "15");
    EXPECT_EQ(run.text(f + "cfct:amount/cfct:area"), "60");
    EXPECT_EQ(run.count(f + "cfct:amount/cfct:middleClass"), 1);
    EXPECT_EQ(run.text(f + "cfct:amount/cfct:middleClass"), "");
    EXPECT_EQ(run.text(f + "cfct:percent/cfct:areaFireClasses_II"), "41.67");
    EXPECT_EQ(run.text(f + "cfct:percent/cfct:area"), "100");
    EXPECT_EQ(run.count(f + "cfct:percent/cfct:middleClass"), 0);

    // Optional texts left out, the "empty" ones present.
    const QString d = kMeasures + "d:designedFirePrevention/mt:table/mt:row/";
    EXPECT_EQ(run.count(d + "mt:position"), 0);
    EXPECT_EQ(run.count(d + "mt:specialPurpose"), 0);
    EXPECT_EQ(run.text(d + "mt:need"), "2");
    EXPECT_EQ(run.count(d + "mt:availability"), 1);
    EXPECT_EQ(run.text(d + "mt:availability"), "");
    EXPECT_EQ(run.count(d + "mt:deadlines"), 1);
    // The same column as a number: an empty need is "0".
    EXPECT_EQ(run.text(kMeasures + "d:fireEquipment/mt:table/mt:row/mt:need"), "0");

    const QString p = kMeasures + "d:prevention/mt:table/";
    EXPECT_EQ(run.text(p + "pt:resources/pt:treatmentTtrees"), "15");
    EXPECT_EQ(run.text(p + "pt:resources/pt:usePheromonesAnnual"), "0");
    EXPECT_EQ(run.count(p + "pt:specialPurposeInfo/pt:row"), 2);
    EXPECT_EQ(run.text(p + "pt:specialPurposeInfo/pt:row[1]/pt:specialPurpose"), "Защитные леса");
    EXPECT_EQ(run.count(p + "pt:specialPurposeInfo/pt:row[1]/pt:locationInfo/pt:row"), 1);
    EXPECT_EQ(run.count(p + "pt:onAgriculturalLands"), 1);
    EXPECT_EQ(run.count(p + "pt:onAgriculturalLands/node()"), 0);

    const QString s = kMeasures + "d:sanitaryRecreationalMeasures/mt:table/";
    EXPECT_EQ(run.text(s + "san:resources/san:businessVolume"), "60");
    const QString m =
        s + "san:specialPurposeInfo/san:row/san:sanritaryRecreationalMeasureInfo/san:row/";
    EXPECT_EQ(run.text(m + "san:sanritaryRecreationalMeasure/@name"),
              "Выборочная санитарная рубка");
    EXPECT_EQ(run.text(m + "san:year"), "2025");

    // Reforestation plan: an empty value counts as 0 in its row's total, in the sum and in the
    // average of the totals, as the grid shows them; the column averages use the non-empty
    // values; the average annual volumes table is not read.
    const QString r = kMeasures + "d:reforestationPlan/mt:table/";
    EXPECT_EQ(run.text(r + "rp:landCategoryInfo/rp:row[1]/rp:resources/rp:total"), "25");
    EXPECT_EQ(run.text(r + "rp:landCategoryInfo/rp:row[2]/rp:resources/rp:total"), "10");
    EXPECT_EQ(run.text(r + "rp:volumes/rp:synthetic"), "15");
    EXPECT_EQ(run.text(r + "rp:volumes/rp:total"), "35");
    EXPECT_EQ(run.text(r + "rp:averageAnnualVolumes/rp:synthetic"), "7.5");
    EXPECT_EQ(run.text(r + "rp:averageAnnualVolumes/rp:sowing"), "2");
    EXPECT_EQ(run.text(r + "rp:averageAnnualVolumes/rp:natural"), "2");
    EXPECT_EQ(run.text(r + "rp:averageAnnualVolumes/rp:total"), "17.5");
    EXPECT_EQ(run.count("//rp:*[. = '99']"), 0);

    const QString a = kMeasures + "d:areaForestCare/mt:table/";
    EXPECT_EQ(run.text(a + "afc:resources/afc:area"), "15");
    EXPECT_EQ(run.count(a + "afc:farmInfo/afc:row"), 2);
    EXPECT_EQ(run.text(a + "afc:farmInfo/afc:row[2]/afc:farm"), "Хвойное");
    EXPECT_EQ(run.text(a + "afc:farmInfo/afc:row[2]/afc:treeInfo/afc:row/afc:typeCare"),
              "Осветление");

    EXPECT_EQ(run.text(kMeasures + "d:listForestCare/mt:table/mt:row/mt:tree/@name"), "Сосна");
    EXPECT_EQ(run.count(kMeasures + "d:listProtection"), 0);
}

TEST(DevelopmentProjectMeasures, FireClassesWithoutArea) {
    XmlRun run(
        "INSERT INTO Pol_FireCharacteristics (Forestry_ID, Quarter, AreaFireClasses_1, "
        "AreaFireClasses_2, AreaFireClasses_3, AreaFireClasses_4, AreaFireClasses_5) "
        "VALUES ('xF1', '1', 0, 0, 0, 0, 0);");
    const QString f = kMeasures + "d:characteristicFireClasses/mt:table/cfct:percent/";
    EXPECT_EQ(run.text(f + "cfct:areaFireClasses_I"), "0.00");
    EXPECT_EQ(run.text(f + "cfct:areaFireClasses_V"), "0.00");
    EXPECT_EQ(run.text(f + "cfct:area"), "100");
    EXPECT_EQ(run.valid(), QString());
}

TEST(DevelopmentProjectMeasures, GroupsWithoutSpecialPurposeOrFarm) {
    XmlRun run(
        "INSERT INTO Pol_Prevention (Forestry_ID, Quarter, SpecialPurpose_ID, TreatmentTtrees) "
        "VALUES ('xF1', '1', NULL, 4);"
        "INSERT INTO Pol_AreaForestCare (Farm_ID, Tree_ID, Area, TypeCare) VALUES (NULL, 'xP1', 2, "
        "'a');");
    // The group row is there, reported with row 0; its detail list holds the group's row.
    const QString p = kMeasures + "d:prevention/mt:table/pt:specialPurposeInfo/pt:row/";
    EXPECT_EQ(run.text(p + "pt:resources/pt:treatmentTtrees"), "4");
    EXPECT_EQ(run.text(p + "pt:specialPurpose"), "");
    EXPECT_EQ(run.count(p + "pt:locationInfo/pt:row"), 1);
    EXPECT_EQ(run.text(p + "pt:locationInfo/pt:row/pt:resources/pt:treatmentTtrees"), "4");
    const QString a = kMeasures + "d:areaForestCare/mt:table/afc:farmInfo/afc:row/";
    EXPECT_EQ(run.text(a + "afc:farm"), "");
    EXPECT_EQ(run.count(a + "afc:treeInfo/afc:row"), 1);
    EXPECT_EQ(run.text(a + "afc:treeInfo/afc:row/afc:typeCare"), "a");
    EXPECT_EQ(
        run.fake.texts(),
        QStringList({"Раздел 20:\r\nНе указано поле \"Целевое назначение лесов\" в строке: 0"}));
}

TEST(DevelopmentProjectMeasures, NameChecksAndRowMessages) {
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"INSERT INTO Pol_FociHarmfulOrganisms (ID, Name, SpecialPurpose_ID, Forestry_ID, Quarter, "
         "Area, Measure) "
         "VALUES (3, ' ', 'x1', 'xF1', '1', 1, 'm')",
         "Раздел 21:\r\nНе указано поле \"Наименование очагов вредных организмов\" в строке: 3"},
        {"INSERT INTO Pol_DamageDeath (ID, Name, SpecialPurpose_ID, Forestry_ID, Quarter) "
         "VALUES (8, NULL, 'x1', 'xF1', '1')",
         "Раздел 22:\r\nНе указано поле \"Наименование причин повреждения и гибели лесов\" в "
         "строке: 8"},
        {"INSERT INTO Pol_FireEquipment (ID, Name, UnitType_ID) VALUES (5, '', 'xU1')",
         "Раздел 19:\r\nНе указано поле \"Наименование\" в строке: 5"},
        // A special purpose without a dictionary text is empty, hence missing.
        {"INSERT INTO Pol_FociHarmfulOrganisms (ID, Name, SpecialPurpose_ID, Forestry_ID, Quarter, "
         "Area, Measure) "
         "VALUES (4, 'n', 'nope', 'xF1', '1', 1, 'm')",
         "Раздел 21:\r\nНе указано поле \"Целевое назначение лесов\" в строке: 4"},
    };
    for (const Case& c : cases) {
        XmlRun run(QString::fromUtf8(c.sql));
        EXPECT_EQ(run.fake.texts(), QStringList({QString::fromUtf8(c.message)}));
        EXPECT_FALSE(run.writer->CheckOK);
    }
}

TEST(DevelopmentProjectMeasures, AverageAnnualVolumesAloneWriteNoPlan) {
    XmlRun run("INSERT INTO Pol_AverageAnnualVolumes (Synthetic) VALUES (5);");
    EXPECT_EQ(run.count(kMeasures + "d:reforestationPlan"), 0);
    EXPECT_EQ(run.count(kMeasures + "*"), 0);
}

}  // namespace
