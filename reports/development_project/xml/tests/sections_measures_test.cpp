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
    // An empty class counts as 0, as the grid and the print show it.
    EXPECT_EQ(run.text(f + "cfct:locationInfo/cfct:row[2]/cfct:amount/cfct:area"), "10");
    EXPECT_EQ(run.text(f + "cfct:amount/cfct:areaFireClasses_I"), "15");
    EXPECT_EQ(run.text(f + "cfct:amount/cfct:area"), "70");
    EXPECT_EQ(run.count(f + "cfct:amount/cfct:middleClass"), 1);
    EXPECT_EQ(run.text(f + "cfct:amount/cfct:middleClass"), "");
    EXPECT_EQ(run.text(f + "cfct:percent/cfct:areaFireClasses_II"), "35.71");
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

    // Reforestation plan: a total is the artificial, the combined and the natural
    // reforestation (sowing and planting are parts of the artificial), an empty value
    // counting as 0; the average annual volumes are those the user entered.
    const QString r = kMeasures + "d:reforestationPlan/mt:table/";
    EXPECT_EQ(run.text(r + "rp:landCategoryInfo/rp:row[1]/rp:resources/rp:total"), "15");
    EXPECT_EQ(run.text(r + "rp:landCategoryInfo/rp:row[2]/rp:resources/rp:total"), "5");
    EXPECT_EQ(run.text(r + "rp:volumes/rp:synthetic"), "15");
    EXPECT_EQ(run.text(r + "rp:volumes/rp:total"), "20");
    EXPECT_EQ(run.text(r + "rp:averageAnnualVolumes/rp:synthetic"), "99");
    EXPECT_EQ(run.text(r + "rp:averageAnnualVolumes/rp:sowing"), "99");
    EXPECT_EQ(run.text(r + "rp:averageAnnualVolumes/rp:total"), "297");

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

// The reforestation plan and the fire classes as a user fills them in: two land categories
// with the parts of their artificial reforestation, the average annual volumes typed in or
// left empty, and a fire class row with three classes left blank.
TEST(DevelopmentProjectMeasures, ThePlanAndTheFireClassesFileTheTotalsTheGridShows) {
    const QString rows = QStringLiteral(
        "INSERT OR REPLACE INTO d_LandCategories (ID, Content) VALUES ('xL2', 'Гари');"
        "INSERT INTO Pol_ForLandCategory (LandCategory_ID, Synthetic, Sowing, Landing, Combined, "
        "FNatural) VALUES ('xL1', 10, 4, 6, 2.5, 1.25), ('xL2', 5, 2, 3, 0, 1);"
        "INSERT INTO Pol_FireCharacteristics (Forestry_ID, Quarter, AreaFireClasses_1, "
        "AreaFireClasses_2, AreaFireClasses_3, AreaFireClasses_4, AreaFireClasses_5) VALUES "
        "('xF1', '1', 10, 20, 30, 20, 20), ('xF1', '2', 50, 50, NULL, NULL, NULL);");
    struct Case {
        const char* volumes;  // the average annual volumes' row
        QStringList average;  // synthetic, sowing, landing, combined, natural, total
    } cases[] = {
        {"INSERT INTO Pol_AverageAnnualVolumes (Synthetic, Sowing, Landing, Combined, FNatural) "
         "VALUES (1.5, 0.6, 0.9, 0.25, 0.125)",
         {"1.5", "0.6", "0.9", "0.25", "0.125", "1.875"}},
        // One left blank: filed as 0, and no total, as the grid shows none.
        {"INSERT INTO Pol_AverageAnnualVolumes (Synthetic, Sowing, Landing, Combined) "
         "VALUES (1.5, 0.6, 0.9, 0.25)",
         {"1.5", "0.6", "0.9", "0.25", "0", "0"}},
        // None entered (a row started and left empty, or none at all): the mean of the land
        // categories.
        {"INSERT INTO Pol_AverageAnnualVolumes (Synthetic) VALUES (NULL)",
         {"7.5", "3", "4.5", "1.25", "1.125", "9.875"}},
        {"", {"7.5", "3", "4.5", "1.25", "1.125", "9.875"}},
    };
    const char* const values[] = {"synthetic", "sowing", "landing", "combined", "natural", "total"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volumes);
        XmlRun run(rows, QString::fromUtf8(c.volumes));
        EXPECT_TRUE(run.fake.texts().isEmpty()) << run.fake.texts().join("\n").toStdString();
        EXPECT_EQ(run.valid(), QString());
        const QString r = kMeasures + "d:reforestationPlan/mt:table/";
        EXPECT_EQ(run.text(r + "rp:landCategoryInfo/rp:row[1]/rp:resources/rp:total"), "13.75");
        EXPECT_EQ(run.text(r + "rp:landCategoryInfo/rp:row[2]/rp:resources/rp:total"), "6");
        EXPECT_EQ(run.text(r + "rp:volumes/rp:sowing"), "6");
        EXPECT_EQ(run.text(r + "rp:volumes/rp:total"), "19.75");
        QStringList average;
        for (const char* v : values) {
            average << run.text(r + "rp:averageAnnualVolumes/rp:" + v);
        }
        EXPECT_EQ(average, c.average);

        const QString f = kMeasures + "d:characteristicFireClasses/mt:table/";
        EXPECT_EQ(run.text(f + "cfct:locationInfo/cfct:row[2]/cfct:amount/cfct:area"), "100");
        EXPECT_EQ(
            run.text(f + "cfct:locationInfo/cfct:row[2]/cfct:amount/cfct:areaFireClasses_III"),
            "0");
        EXPECT_EQ(run.text(f + "cfct:amount/cfct:area"), "200");
        QStringList shares;
        for (const char* n : {"I", "II", "III", "IV", "V"}) {
            shares << run.text(f + "cfct:percent/cfct:areaFireClasses_" + n);
        }
        EXPECT_EQ(shares, QStringList({"30.00", "35.00", "15.00", "10.00", "10.00"}));
    }
}

TEST(DevelopmentProjectMeasures, AverageAnnualVolumesAloneWriteNoPlan) {
    XmlRun run("INSERT INTO Pol_AverageAnnualVolumes (Synthetic) VALUES (5);");
    EXPECT_EQ(run.count(kMeasures + "d:reforestationPlan"), 0);
    EXPECT_EQ(run.count(kMeasures + "*"), 0);
}

}  // namespace
