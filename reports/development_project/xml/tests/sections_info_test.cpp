// The general-information sections (info), the section numbering and the content block.

#include <gtest/gtest.h>

#include "reports/development_project/xml/tests/fixture.h"

namespace {

using dptest::XmlRun;

// Checks the general-information part of the written XML, the numbering of sections in the order
// they are written, and the content block of a section's description. As in the forest-use tests,
// each test seeds data through XmlRun, optionally updates the base data, and reads the result back
// with text, count, fake.texts, TabNo and valid. kInfo is the path prefix of the info part. The
// expectations show that texts are trimmed, missing numbers and codes become '0' or empty values,
// and a missing required field names its catalogue section and row ID.
const QString kInfo = "/d:forestDevelopmentProject/d:general/d:info/";

TEST(DevelopmentProjectInfo, RowListsAndTheirLocation) {
    XmlRun run(QString::fromUtf8(dptest::kSections));
    const QString s = kInfo + "d:listQuartersTaxationUnit/";
    EXPECT_EQ(run.text(s + "it:content/cm:description/cm:name"),
              "Перечень лесных кварталов и лесотаксационных выделов, в границах которых "
              "расположен лесной участок");
    const QString loc = s + "it:table/it:row/it:location/";
    // The forestry code is written as its id, with its name taken from the dictionary.
    EXPECT_EQ(run.text(loc + "ct:forestry/@id"), "xF1");
    EXPECT_EQ(run.text(loc + "ct:forestry/@name"), "Лесничество Северное");
    EXPECT_EQ(run.text(loc + "ct:tract/@name"), "Урочище Боровое");
    EXPECT_EQ(run.text(loc + "ct:quarter"), "12");
    // The number trimmed.
    EXPECT_EQ(run.text(loc + "ct:cuttingArea"), "ДЕЛЯНКА-01");
    EXPECT_EQ(run.text(s + "it:table/it:row/it:area"), "4.5");
    // A location without a tract leaves it out; the unit type follows the row's columns.
    const QString c = kInfo + "d:contamination/it:table/it:row/";
    EXPECT_EQ(run.count(c + "it:location/ct:tract"), 0);
    EXPECT_EQ(run.text(c + "it:unitType/@name"), "га");
    EXPECT_EQ(run.text(c + "it:unitType/@description"), "");
    // Empty tables and the land plots leave no trace.
    EXPECT_EQ(run.count(kInfo + "d:encumbrances"), 0);
    EXPECT_EQ(run.count(kInfo + "d:listLandPlots"), 0);
    EXPECT_EQ(run.count(kInfo + "d:rarePlantsAnimals"), 0);
}

// Only two tables get rows, yet four sections are numbered. Section 1 is the quarter list, 2 and 3
// are the objects part's sections, which are written without rows, and 4 is the fire classes.
TEST(DevelopmentProjectInfo, SectionsAreNumberedInTheOrderWritten) {
    // Rows only in sections 2 and 16; the fire-class row misses its forestry.
    XmlRun run(
        "INSERT INTO Pol_ListQuartersTaxationUnit (Forestry_ID, Quarter, Area) VALUES ('xF1', '1', "
        "2);"
        "INSERT INTO Pol_FireCharacteristics (ID, Quarter, AreaFireClasses_1) VALUES (7, '1', 1);");
    const QString number = "/cm:description/cm:number";
    EXPECT_EQ(run.text(kInfo + "d:listQuartersTaxationUnit/it:content" + number), "1");
    EXPECT_EQ(run.text("//d:objects/d:locationObject/fu:content" + number), "2");
    EXPECT_EQ(run.text("//d:objects/d:volumeCuttings/fu:content" + number), "3");
    EXPECT_EQ(run.text("//d:measures/d:characteristicFireClasses/mt:content" + number), "4");
    // TabNo ends at the number of the last section written.
    EXPECT_EQ(run.writer->TabNo, 4);
    // The message names the catalogue's section number and the row's ID.
    EXPECT_EQ(
        run.fake.texts(),
        QStringList({"Раздел 16:\r\nНе указано поле \"Наименование лесничества\" в строке: 7"}));
}

TEST(DevelopmentProjectInfo, ContentBlockTexts) {
    // BeforeTable is trimmed into one row. AfterTable holds only blanks, so contentAfterTable is
    // written but empty. The update targets the structure row shown by the surveys section.
    XmlRun run("INSERT INTO Pol_Surveys (SurveyMaterials, Requisites) VALUES ('a', 'b');",
               "UPDATE Pol_DocumentStructure SET BeforeTable = '  До таблицы ', AfterTable = '  ' "
               "WHERE ID = 10");
    const QString c = kInfo + "d:surveys/it:content/";
    EXPECT_EQ(run.text(c + "cm:contentBeforeTable/cm:row/cm:text"), "До таблицы");
    EXPECT_EQ(run.count(c + "cm:contentAfterTable"), 1);
    EXPECT_EQ(run.count(c + "cm:contentAfterTable/*"), 0);
    EXPECT_EQ(run.valid(), QString());
}

// With Table_Number NULL, the section name is written empty. The message has no 'Раздел' prefix,
// unlike row messages.
TEST(DevelopmentProjectInfo, SectionWithoutContentMeasureHasNoTitle) {
    XmlRun run("INSERT INTO Pol_Surveys (SurveyMaterials, Requisites) VALUES ('a', 'b');",
               "UPDATE Pol_DocumentStructure SET Table_Number = NULL WHERE ID = 10");
    EXPECT_EQ(run.text(kInfo + "d:surveys/it:content/cm:description/cm:name"), "");
    EXPECT_EQ(run.fake.texts(), QStringList({"Не заполнено поле \"Наименование раздела\"."}));
}

// The first special purpose has area 40 of the 100 total, which gives '40.00', always with two
// decimals. Its second protection category gets '10.00', so it carries 10 of the 100.
TEST(DevelopmentProjectInfo, DistributionBySpecialPurpose) {
    XmlRun run(QString::fromUtf8(dptest::kSections));
    const QString t = kInfo + "d:distributionSpecialPurpose/it:table/";
    const QString first = t + "dsp:specialPurposeInfo/dsp:row[1]/";
    EXPECT_EQ(run.text(first + "dsp:specialPurpose"), "Защитные леса");
    EXPECT_EQ(run.text(first + "dsp:resources/dsp:area"), "40");
    EXPECT_EQ(run.text(first + "dsp:resources/dsp:percent"), "40.00");
    const QString group = first + "dsp:groupInfo/dsp:row/";
    EXPECT_EQ(run.text(group + "dsp:group"), "Леса водоохранных зон");
    EXPECT_EQ(run.count(group + "dsp:protectionCategoryInfo/dsp:row"), 2);
    EXPECT_EQ(
        run.text(group + "dsp:protectionCategoryInfo/dsp:row[2]/dsp:protectionCategory/@name"),
        "Нерестоохранные полосы");
    EXPECT_EQ(run.text(group + "dsp:protectionCategoryInfo/dsp:row[2]/dsp:resources/dsp:percent"),
              "10.00");
    // A special purpose without protection categories: an empty groupInfo.
    EXPECT_EQ(run.count(t + "dsp:specialPurposeInfo/dsp:row[2]/dsp:groupInfo"), 1);
    EXPECT_EQ(run.count(t + "dsp:specialPurposeInfo/dsp:row[2]/dsp:groupInfo/*"), 0);
    EXPECT_EQ(run.text(t + "dsp:resources/dsp:area"), "100");
    EXPECT_EQ(run.text(t + "dsp:resources/dsp:percent"), "100.00");
}

// Both areas count as 0, one NULL and one zero.
TEST(DevelopmentProjectInfo, DistributionWithoutAreas) {
    XmlRun run(
        "INSERT INTO Pol_DistributionSpecialPurpose (SpecialPurpose_ID, ProtectionCategory_ID, "
        "Area) "
        "VALUES ('x1', 'xC1', NULL), ('x1', 'xC2', 0);");
    const QString t = kInfo + "d:distributionSpecialPurpose/it:table/";
    EXPECT_EQ(run.text(t + "dsp:specialPurposeInfo/dsp:row/dsp:resources/dsp:area"), "0");
    EXPECT_EQ(run.text(t + "dsp:specialPurposeInfo/dsp:row/dsp:resources/dsp:percent"), "0.00");
    // Four percents of '0.00': the special purpose, its group and the two categories. The table
    // total still reads '100.00' even though the area sum is 0.
    EXPECT_EQ(run.count("//dsp:percent[. = '0.00']"), 4);
    EXPECT_EQ(run.text(t + "dsp:resources/dsp:percent"), "100.00");
    EXPECT_EQ(run.valid(), QString());
}

TEST(DevelopmentProjectInfo, AverageTaxationRates) {
    XmlRun run(QString::fromUtf8(dptest::kSections));
    const QString t = kInfo + "d:averageTaxationRates/it:table/";
    // The table level carries the area of the distribution by special purpose.
    EXPECT_EQ(run.text(t + "atr:resources/atr:area"), "100");
    EXPECT_EQ(run.text(t + "atr:resources/atr:age"), "0");
    EXPECT_EQ(run.text(t + "atr:resources/atr:bonitet/@id"), "");
    EXPECT_EQ(run.text(t + "atr:resources/atr:composition"), "");
    // Each row is written twice: under its special purpose and in the table-level farm list.
    EXPECT_EQ(run.count("//atr:treeInfo/atr:row"), 2);
    const QString tree = t + "atr:farmInfo/atr:row/atr:treeInfo/atr:row/";
    EXPECT_EQ(run.text(tree + "atr:tree/@name"), "Сосна");
    EXPECT_EQ(run.text(tree + "atr:resources/atr:bonitet/@name"), "II");
    EXPECT_EQ(run.text(tree + "atr:resources/atr:growth"), "3.2");
    EXPECT_EQ(run.text(t + "atr:specialPurposeInfo/atr:row/atr:farmInfo/atr:row/atr:farm"),
              "Хвойное");
}

TEST(DevelopmentProjectInfo, AverageTaxationRatesWithoutFarmOrDistribution) {
    XmlRun run(
        "INSERT INTO Pol_AverageTaxationRates (ID, SpecialPurpose_ID, Farm_ID, Tree_ID, Area) "
        "VALUES (4, 'x1', NULL, 'xP1', 5);");
    const QString t = kInfo + "d:averageTaxationRates/it:table/";
    // With no distribution rows, the table-level area is '0', while the row's own area of 5 is
    // summed into its farm.
    EXPECT_EQ(run.text(t + "atr:resources/atr:area"), "0");
    // A NULL farm still forms a farm row, with an empty name.
    EXPECT_EQ(run.text(t + "atr:farmInfo/atr:row/atr:farm"), "");
    EXPECT_EQ(run.text(t + "atr:farmInfo/atr:row/atr:resources/atr:area"), "5");
    // The farm of NULL lists its own row.
    EXPECT_EQ(run.count(t + "atr:farmInfo/atr:row/atr:treeInfo/atr:row"), 1);
    EXPECT_EQ(run.text(t + "atr:farmInfo/atr:row/atr:treeInfo/atr:row/atr:resources/atr:area"),
              "5");
    // The message names row 0, although the row was inserted with ID 4.
    EXPECT_EQ(run.fake.texts(),
              QStringList({"Раздел 5:\r\nНе указано поле \"Хозяйство\" в строке: 0"}));
}

// A project naming many different codes of one dictionary gets every name right, the
// unknown code an empty one, also past the point where the dictionary is read whole.
TEST(DevelopmentProjectInfo, ManyCodesOfOneDictionaryKeepTheirNames) {
    QString sql;
    // Forty distinct tract codes, each with its own dictionary entry and its own row, with IDs 1
    // to 40.
    for (int i = 1; i <= 40; ++i) {
        sql += QStringLiteral(
                   "INSERT INTO d_Tracts (ID, Content) VALUES ('yT%1', 'Урочище %1'); "
                   "INSERT INTO Pol_ListQuartersTaxationUnit (ID, Forestry_ID, "
                   "SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Area) VALUES "
                   "(%1, 'xF1', 'xS1', 'yT%1', '1', '1', 1); ")
                   .arg(i);
    }
    // Row 41 names an unknown tract; row 42 repeats yT7 after all forty codes have been used.
    sql +=
        "INSERT INTO Pol_ListQuartersTaxationUnit (ID, Forestry_ID, SubForestry_ID, Tract_ID, "
        "Quarter, TaxationUnit, Area) VALUES (41, 'xF1', 'xS1', 'nope', '1', '1', 1), "
        "(42, 'xF1', 'xS1', 'yT7', '1', '1', 1);";
    XmlRun run(sql);
    const QString rows = kInfo + "d:listQuartersTaxationUnit/it:table/it:row";
    ASSERT_EQ(run.count(rows), 42);
    for (int i = 1; i <= 40; ++i) {
        // The i-th written row is expected to carry tract i, so rows keep the order of their IDs.
        EXPECT_EQ(run.text(QStringLiteral("%1[%2]/it:location/ct:tract/@name").arg(rows).arg(i)),
                  QStringLiteral("Урочище %1").arg(i));
    }
    // The unknown code gives an empty name and no failure.
    EXPECT_EQ(run.text(rows + "[41]/it:location/ct:tract/@name"), "");
    EXPECT_EQ(run.text(rows + "[42]/it:location/ct:tract/@name"), "Урочище 7");
}

}  // namespace
