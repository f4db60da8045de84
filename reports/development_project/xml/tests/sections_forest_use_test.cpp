// The forest use: wood harvesting, the groups over the generic blocks, the object sections
// (also in the objects part) and survey work.

#include <gtest/gtest.h>

#include "reports/development_project/xml/tests/fixture.h"

namespace {

using dptest::XmlRun;

// Drives the development-project XML writer through XmlRun and checks the forest-use part and the
// objects part's sections with XPath queries. Each test seeds rows either with the shared
// dptest::kSections script or with its own inserts, optionally followed by a second statement that
// changes the base data. It then reads the result through text and count, the collected messages
// through fake.texts, the writer's CheckOK and TabNo, and schema validation through valid. kUse
// and kObjects are the absolute prefixes that every path in the file extends. childNames turns an
// element's children into an ordered list, so one comparison pins both which blocks are written
// and their order.
const QString kUse = "/d:forestDevelopmentProject/d:forestUse/";
const QString kObjects = "/d:forestDevelopmentProject/d:general/d:objects/";

// Collects the names of e's direct children in document order. Comparing the result with a
// QStringList therefore fails on a missing, an extra or a reordered block. An element without
// children gives an empty list.
QStringList childNames(const xml::Element& e) {
    QStringList names;
    for (const xml::Element& c : e.children()) {
        names << c.name();
    }
    return names;
}

// Checks the shared kSections data group by group: which groups forestUse holds and in what order,
// trimmed header texts, '0' where a required number is missing, and optional elements that are
// left out instead of written empty.
TEST(DevelopmentProjectForestUse, GroupsAndBlocksOfTheRepresentativeProject) {
    XmlRun run(QString::fromUtf8(dptest::kSections));
    const xml::Element forestUse = run.doc.root().firstChild("forestUse");
    // Eight groups in this fixed order; food resources and agriculture are absent from the
    // expected list, so they are not written for this data.
    EXPECT_EQ(childNames(forestUse),
              QStringList({"woodHarvesting", "resinHarvesting", "nonTimberResourcesHarvesting",
                           "hunting", "fishing", "recreation", "geology", "surveyWork"}));
    // Texts of the header, trimmed; written with their group.
    EXPECT_EQ(run.text(kUse + "d:resinHarvesting/d:technologies"), "Подсочка");
    // A count of exactly 1 shows the group's header text is written once, not once per table row.
    EXPECT_EQ(run.count(kUse + "d:nonTimberResourcesHarvesting/d:technologies"), 1);
    EXPECT_EQ(run.text(kUse + "d:resinHarvesting/d:volumeResourceResin/fu:table/fu:row/fu:maybe"),
              "40");
    // A resource without area: "0" where required.
    const QString v = kUse + "d:nonTimberResourcesHarvesting/d:volumeResource/fu:table/fu:row/";
    EXPECT_EQ(run.text(v + "fu:area"), "0");
    // A count of 0 means the optional type element is left out entirely, in contrast with the
    // required area, which is written as '0'.
    EXPECT_EQ(run.count(v + "fu:typeResource"), 0);
    EXPECT_EQ(run.text(v + "fu:resource/@name"), "Мох");
    // Hunting with measures only: an empty cuttings section first; an area of 0 is left out.
    EXPECT_EQ(childNames(forestUse.firstChild("hunting")),
              QStringList({"volumeCuttings", "volumeMeasure"}));
    // The cuttings section itself exists, but its table has no children at all.
    EXPECT_EQ(run.count(kUse + "d:hunting/d:volumeCuttings/fu:table/*"), 0);
    // Unlike the required area of the non-timber row above, an area of 0 here produces no element.
    EXPECT_EQ(run.count(kUse + "d:hunting/d:volumeMeasure/fu:table/fu:row/fu:area"), 0);
    EXPECT_EQ(run.text(kUse + "d:hunting/d:volumeMeasure/fu:table/fu:row/fu:measure/@name"),
              "Рекультивация");
    // Fishing: its work characteristics and its always written object section.
    EXPECT_EQ(run.text(kUse + "d:fishing/d:characteristicsWork/fu:table/fu:row/fu:volume"),
              "1 шт.");
    // Pins a single nonforestInfrastructure list under projectedObjects in the fishing object
    // section.
    EXPECT_EQ(run.count(kUse + "d:fishing/d:locationObject/fu:table/of:projectedObjects/"
                               "of:nonforestInfrastructure"),
              1);
    // Recreation writes its four blocks in this order: the tree register first, the two object
    // lists next, and the cuttings last.
    EXPECT_EQ(childNames(forestUse.firstChild("recreation")),
              QStringList({"treeRegister", "locationCapitalObject", "locationNonCapitalObject",
                           "volumeCuttings"}));
    EXPECT_EQ(run.text(kUse + "d:recreation/d:treeRegister/fu:table/fu:row/fu:tree/@name"),
              "Сосна");
    // Geology places its object section before the cuttings and its measure locations after them,
    // which differs from the hunting order above.
    EXPECT_EQ(childNames(forestUse.firstChild("geology")),
              QStringList({"locationObject", "volumeCuttings", "locationMeasure"}));
    EXPECT_EQ(run.text(kUse + "d:geology/d:locationMeasure/fu:table/fu:row/fu:year"), "2027");
    // Survey work: the characteristics nested, a volume of nothing left out.
    const QString s = kUse + "d:surveyWork/d:characteristicsWork/fu:table/fu:row/";
    EXPECT_EQ(run.text(s + "fu:characteristics/fu:typeWork"), "Бурение");
    EXPECT_EQ(run.count(s + "fu:characteristics/fu:volume"), 0);
    EXPECT_EQ(run.text(s + "fu:area"), "0.3");
    // The cuttings of the objects part.
    const QString c = kObjects + "d:volumeCuttings/fu:table/fu:row/";
    EXPECT_EQ(run.text(c + "fu:object/@name"), "Лесная дорога");
    // A conifer volume with nothing entered is written as '0' rather than left out.
    EXPECT_EQ(run.text(c + "fu:liquidConiferVolume"), "0");
    EXPECT_EQ(run.text(c + "fu:year"), "2025");
}

// Checks that the location section merges rows per object inside each state and kind list. Each
// source row is kept as one locationInfo row, and the areas are summed into areaObject.
TEST(DevelopmentProjectForestUse, ObjectSections) {
    XmlRun run(QString::fromUtf8(dptest::kSections));
    const QString t = kObjects + "d:locationObject/fu:table/";
    // Two rows of one existing forest object: one object row with the sum of both areas.
    const QString forest = t + "of:existingObjects/of:forestInfrastructure/";
    EXPECT_EQ(run.count(forest + "of:row"), 1);
    EXPECT_EQ(run.text(forest + "of:row/of:object/@name"), "Лесная дорога");
    EXPECT_EQ(run.text(forest + "of:row/of:areaObject"), "2");
    EXPECT_EQ(run.count(forest + "of:row/of:locationInfo/of:row"), 2);
    // XPath positions start at 1, so this is the object's second location row.
    const QString second = forest + "of:row/of:locationInfo/of:row[2]/";
    // In this row the length is written as '0', the measure element is present with an empty id,
    // and characteristic is left out.
    EXPECT_EQ(run.text(second + "of:length"), "0");
    EXPECT_EQ(run.text(second + "of:measure/@id"), "");
    EXPECT_EQ(run.count(second + "of:characteristic"), 0);
    EXPECT_EQ(run.text(forest + "of:row/of:locationInfo/of:row[1]/of:measure/@name"), "км");
    EXPECT_EQ(run.text(t + "of:projectedObjects/of:nonforestInfrastructure/of:row/of:object/@id"),
              "xO2");
    // The wildcard steps cover all four state/kind lists: two object rows in total, the forest
    // road above and xO2.
    EXPECT_EQ(run.count(t + "*/*/of:row"), 2);
}

// The object states as the seed's state picker stores them: its "Проектируемый" row is a
// projected object, its "Существующий" row an existing one.
TEST(DevelopmentProjectForestUse, ObjectStatesOfTheSeedAreWrittenAsTheirState) {
    // Object_State is looked up in d_ObjectStates by its Content. The test therefore depends on
    // the IDs the seed dictionary assigns, not on the literal codes '0' and '1'.
    XmlRun run(
        "INSERT INTO Pol_ObjectLocation (Object_ID, Object_Name, Object_State, Forestry_ID, "
        "Quarter, Area) VALUES "
        "('xO1', 'Лесная дорога', (SELECT ID FROM d_ObjectStates WHERE Content = "
        "'Проектируемый'), 'xF1', '1', 1), "
        "('xO2', 'Склад', (SELECT ID FROM d_ObjectStates WHERE Content = 'Существующий'), "
        "'xF1', '2', 2)");
    const QString t = kObjects + "d:locationObject/fu:table/";
    EXPECT_EQ(run.text(t + "of:projectedObjects/of:forestInfrastructure/of:row/of:object/@id"),
              "xO1");
    EXPECT_EQ(run.text(t + "of:existingObjects/of:nonforestInfrastructure/of:row/of:object/@id"),
              "xO2");
    // One location row per inserted row, summed across all four lists.
    EXPECT_EQ(run.count(t + "*/*/of:row/of:locationInfo/of:row"), 2);
    // An empty message list means both seed states found a list; on failure the collected texts
    // are printed.
    EXPECT_TRUE(run.fake.messages.isEmpty()) << run.fake.texts().join("\n").toStdString();
}

// Objects are told apart by the key the user picked, not by their name: two objects of one
// name keep their own rows, and a row without a kept name stays with its object.
TEST(DevelopmentProjectForestUse, ObjectsOfOneNameKeepTheirOwnRows) {
    // Trace with state '1' as existing and '0' as projected. xO4 rows 1 and 3 merge into one
    // existing object with area 1 + 4 = 5 and quarters 1 and 3. xO5, with the same name, stays
    // separate under nonforest with area 2. xO4's row 5 goes to projected forest with area 16.
    // xO2, with a NULL name, goes to projected nonforest with area 8.
    XmlRun run(
        "INSERT INTO Pol_ObjectLocation (ID, Object_ID, Object_Name, Object_State, Forestry_ID, "
        "Quarter, Area) VALUES "
        "(1, 'xO4', 'Колодец', '1', 'xF1', '1', 1), (2, 'xO5', 'Колодец', '1', 'xF1', '2', 2), "
        "(3, 'xO4', 'Колодец', '1', 'xF1', '3', 4), (4, 'xO2', NULL, '0', 'xF1', '4', 8), "
        "(5, 'xO4', 'Колодец', '0', 'xF1', '5', 16)");
    const QString t = kObjects + "d:locationObject/fu:table/";
    // One expected object row per list. list is the path below the table, and quarters gives the
    // location rows' quarters in written order.
    struct Case {
        const char* list;
        const char* id;
        const char* name;
        const char* area;
        QStringList quarters;
    } cases[] = {
        {"of:existingObjects/of:forestInfrastructure", "xO4", "Колодец", "5", {"1", "3"}},
        {"of:existingObjects/of:nonforestInfrastructure", "xO5", "Колодец", "2", {"2"}},
        {"of:projectedObjects/of:forestInfrastructure", "xO4", "Колодец", "16", {"5"}},
        {"of:projectedObjects/of:nonforestInfrastructure", "xO2", "", "8", {"4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const QString object = t + c.list + "/of:row";
        // ASSERT_EQ returns from the whole test, so a list with no object row or with several ends
        // the test before the later cases run. The single-row paths below rely on exactly one row.
        ASSERT_EQ(run.count(object), 1);
        EXPECT_EQ(run.text(object + "/of:object/@id"), c.id);
        // fromUtf8 converts the UTF-8 literal; xO2's NULL name is expected as an empty QString.
        EXPECT_EQ(run.text(object + "/of:object/@name"), QString::fromUtf8(c.name));
        EXPECT_EQ(run.text(object + "/of:areaObject"), c.area);
        QStringList quarters;
        // The location rows are walked by their 1-based XPath position, collecting the quarter of
        // every row in order.
        for (int i = 1; i <= run.count(object + "/of:locationInfo/of:row"); ++i) {
            quarters << run.text(QStringLiteral("%1/of:locationInfo/of:row[%2]/of:location/"
                                                "ct:quarter")
                                     .arg(object)
                                     .arg(i));
        }
        EXPECT_EQ(quarters, c.quarters);
    }
    EXPECT_TRUE(run.fake.messages.isEmpty()) << run.fake.texts().join("\n").toStdString();
    // valid returns an empty string when the document passes the schema.
    EXPECT_EQ(run.valid(), QString());
}

// A row the document has no place for is named with its section and the reason, all such
// rows of a section in one message; the other rows are written, the run counts as erroneous.
TEST(DevelopmentProjectForestUse, ObjectRowsWithoutAPlaceAreReported) {
    // Row 1 is the only row with a place; every other row uses quarter '9'. The expected message
    // lists the rows by ascending ID (3 to 8), not in insertion order, where 7 comes second. Row 8
    // fails twice, and its two reasons are joined with "; ".
    XmlRun run(
        "INSERT INTO Pol_ObjectLocation (ID, Object_ID, Object_Name, Object_State, Forestry_ID, "
        "Quarter, Area) VALUES "
        "(1, 'xO1', 'Лесная дорога', '1', 'xF1', '1', 1), "
        "(7, 'xO1', 'Лесная дорога', '2', 'xF1', '9', 1), "
        "(3, 'xO1', 'Лесная дорога', NULL, 'xF1', '9', 1), "
        "(4, NULL, NULL, '0', 'xF1', '9', 1), "
        "(5, 'nope', 'Нет такого', '1', 'xF1', '9', 1), "
        "(6, 'xO6', 'Питомник семян', '0', 'xF1', '9', 1), "
        "(8, 'xO3', 'Без вида', '2', 'xF1', '9', 1);");
    // Skipped rows mark the run as erroneous even though a document is still written.
    EXPECT_FALSE(run.writer->CheckOK);
    EXPECT_EQ(run.fake.texts(),
              QStringList({"Раздел 13:\r\nСтроки, которым нет места в документе, не записаны:\r\n"
                           "строка 3: не указан статус объекта;\r\n"
                           "строка 4: не указан объект;\r\n"
                           "строка 5: объекта \"nope\" нет в справочнике объектов;\r\n"
                           "строка 6: объект \"xO6\" вида \"3\" не относится ни к лесной, ни к "
                           "нелесной инфраструктуре;\r\n"
                           "строка 7: статус объекта \"2\" не означает ни существующий (1), ни "
                           "проектируемый (0) объект;\r\n"
                           "строка 8: статус объекта \"2\" не означает ни существующий (1), ни "
                           "проектируемый (0) объект; объект \"xO3\" вида \"7\" не относится ни "
                           "к лесной, ни к нелесной инфраструктуре."}));
    // Only row 1 reaches the document.
    EXPECT_EQ(run.count(kObjects + "d:locationObject/fu:table/*/*/of:row/of:locationInfo/of:row"),
              1);
    // Since every rejected row has quarter '9', zero matches shows that none of them was written,
    // not even partly.
    EXPECT_EQ(run.count("//of:location/ct:quarter[. = '9']"), 0);

    // Many such rows: the first ones named, all counted.
    QString rows;
    // Builds twelve rows with IDs 1 to 12, all with the unplaceable state '2', joined by ", " with
    // no separator before the first.
    for (int i = 1; i <= 12; ++i) {
        rows += QStringLiteral("%1(%2, 'xO1', 'Лесная дорога', '2', 'xF1', '1', 1)")
                    .arg(i == 1 ? "" : ", ")
                    .arg(i);
    }
    // The same object-row rules apply to the fishing location table, which reports under its own
    // section number, 55.
    XmlRun many(
        "INSERT INTO Pol_FishLocation (ID, Object_ID, Object_Name, Object_State, "
        "Forestry_ID, Quarter, Area) VALUES " +
        rows);
    // All twelve rows of the section are reported in one message.
    ASSERT_EQ(many.fake.texts().size(), 1);
    const QString text = many.fake.texts()[0];
    EXPECT_TRUE(text.startsWith("Раздел 55:\r\n")) << text.toStdString();
    // Rows 1 to 10 are named and row 11 is not. The list closes with an ellipsis line and the
    // total of all twelve rows.
    EXPECT_TRUE(text.contains("строка 10: ")) << text.toStdString();
    EXPECT_FALSE(text.contains("строка 11: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(";\r\n...\r\nВсего не записано строк: 12.")) << text.toStdString();
}

// Every object section with existing and projected objects of both kinds, two objects of
// one name, a row without a kept name, and wood harvesting with a NULL form of cutting: every
// row where it belongs, nothing reported, and the document valid.
TEST(DevelopmentProjectForestUse, EveryObjectSectionWritesEveryRowAndIsValid) {
    // The eight object-section tables, each filled with the same five rows so the expected counts
    // scale with their number.
    const char* const tables[] = {"Pol_ObjectLocation",
                                  "Pol_FishLocation",
                                  "Pol_RecreationLocationCapital",
                                  "Pol_RecreationLocationNonCapital",
                                  "Pol_GeologyLocation",
                                  "Pol_HydroLocation",
                                  "Pol_LinearLocation",
                                  "Pol_TimberLocation"};
    QString sql;
    for (const char* table : tables) {
        // Per table: xO1 (state '1') and xO4 with a NULL name (state '1') give 2 existing forest
        // rows. xO4 'Колодец' (state '0') gives 1 projected forest row. xO2 and xO5 (state '0')
        // give 2 projected nonforest rows. Every row has its own quarter, 1 to 5.
        sql += QStringLiteral(
                   "INSERT INTO %1 (Object_ID, Object_Name, Object_State, Forestry_ID, "
                   "SubForestry_ID, Quarter, TaxationUnit, Area, Length, Measure_ID, "
                   "Measure_Name) VALUES "
                   "('xO1', 'Лесная дорога', '1', 'xF1', 'xS1', '1', '1', 1, 2, 'xM1', "
                   "'Рекультивация'), "
                   "('xO2', 'Склад', '0', 'xF1', 'xS1', '2', '1', 1, NULL, NULL, NULL), "
                   "('xO4', 'Колодец', '0', 'xF1', 'xS1', '3', '1', 1, NULL, NULL, NULL), "
                   "('xO5', 'Колодец', '0', 'xF1', 'xS1', '4', '1', 1, NULL, NULL, NULL), "
                   "('xO4', NULL, '1', 'xF1', 'xS1', '5', '1', 1, NULL, NULL, NULL);")
                   .arg(QLatin1String(table));
    }
    // A wood volume row with a NULL form of cutting, which this test expects to raise no message.
    sql +=
        "INSERT INTO Pol_WoodVolume (SpecialPurpose_ID, FormCutting, TypeCutting_ID, Farm_ID, "
        "Area, RootVolume, LiquidVolume) VALUES ('x1', NULL, 'xW1', 'xH1', 5, 1, 1);";
    XmlRun run(sql);
    EXPECT_TRUE(run.fake.messages.isEmpty()) << run.fake.texts().join("\n").toStdString();
    // Gives 8, the number of tables, as an int for the counts below.
    const int sections = static_cast<int>(std::size(tables));
    EXPECT_EQ(run.count("//of:existingObjects"), sections);
    EXPECT_EQ(run.count("//of:existingObjects/of:forestInfrastructure/of:row"), 2 * sections);
    EXPECT_EQ(run.count("//of:projectedObjects/of:forestInfrastructure/of:row"), sections);
    EXPECT_EQ(run.count("//of:projectedObjects/of:nonforestInfrastructure/of:row"), 2 * sections);
    // Five location rows per table: 5 × 8 = 40.
    EXPECT_EQ(run.count("//of:locationInfo/of:row"), 5 * sections);
    // Each quarter from 1 to 5 belongs to exactly one row per table, so each should match 8 times.
    for (int quarter = 1; quarter <= 5; ++quarter) {
        EXPECT_EQ(run.count(QStringLiteral("//of:locationInfo/of:row/of:location/"
                                           "ct:quarter[. = '%1']")
                                .arg(quarter)),
                  sections);
    }
    // The single wood row is expected twice under woodHarvesting, consistent with the per-purpose
    // and over-all farm lists checked in WoodVolumeOverSpecialPurposes.
    EXPECT_EQ(run.count(kUse + "d:woodHarvesting//vcw:farmInfo/vcw:row"), 2);
    EXPECT_EQ(run.valid(), QString());
}

// Without rows, the object section's four lists are still written, each empty, while forestUse
// gets no children.
TEST(DevelopmentProjectForestUse, EmptyObjectSectionAndNoGroups) {
    // No rows and no texts of a group's own (the base's resin text emptied).
    XmlRun run(QString(), "UPDATE ForestDevelopmentProject SET Resin_Technologies = NULL");
    const QString t = kObjects + "d:locationObject/fu:table/";
    EXPECT_EQ(run.count(t + "of:existingObjects/of:forestInfrastructure"), 1);
    EXPECT_EQ(run.count(t + "of:existingObjects/of:nonforestInfrastructure"), 1);
    EXPECT_EQ(run.count(t + "of:projectedObjects/of:forestInfrastructure"), 1);
    EXPECT_EQ(run.count(t + "of:projectedObjects/of:nonforestInfrastructure"), 1);
    EXPECT_EQ(run.count(t + "*/*/*"), 0);
    EXPECT_EQ(run.count(kUse + "*"), 0);
    // With no rows at all, the section counter ends at 2, the same value as in the texts-only test
    // below.
    EXPECT_EQ(run.writer->TabNo, 2);
}

// Checks the wood volume tree: the table total, then per special purpose the cutting pairs with
// their farms, then one list over all purposes.
TEST(DevelopmentProjectForestUse, WoodVolumeOverSpecialPurposes) {
    XmlRun run(QString::fromUtf8(dptest::kSections));
    const QString t = kUse + "d:woodHarvesting/d:volumeCuttingsWood/fu:table/";
    // The table total area is 12, while the first special purpose's pair carries 5. The merged
    // pair below carries the full 12.
    EXPECT_EQ(run.text(t + "vcw:resources/vcw:area"), "12");
    EXPECT_EQ(run.text(t + "vcw:resources/vcw:rootVolume"), "1.2");
    EXPECT_EQ(run.count(t + "vcw:specialPurposeInfo/vcw:row"), 2);
    const QString first = t + "vcw:specialPurposeInfo/vcw:row[1]/vcw:typeCuttingInfo/vcw:row/";
    EXPECT_EQ(run.text(first + "vcw:typeCutting"), "Сплошная рубка спелых насаждений");
    EXPECT_EQ(run.text(first + "vcw:resources/vcw:area"), "5");
    EXPECT_EQ(run.count(first + "vcw:farmInfo/vcw:row"), 1);
    // The list over all special purposes: the pair once, with the sums and farms of both.
    const QString all = t + "vcw:typeCuttingInfo/vcw:row/";
    EXPECT_EQ(run.count(t + "vcw:typeCuttingInfo/vcw:row"), 1);
    EXPECT_EQ(run.text(all + "vcw:resources/vcw:area"), "12");
    EXPECT_EQ(run.count(all + "vcw:farmInfo/vcw:row"), 2);
    // A farm row without root stock writes "0"; the farms are ordered by name.
    EXPECT_EQ(run.text(all + "vcw:farmInfo/vcw:row[1]/vcw:farm"), "Лиственное");
    EXPECT_EQ(run.text(all + "vcw:farmInfo/vcw:row[1]/vcw:resources/vcw:rootVolume"), "0");
    // The location section: special purposes with their units.
    const QString loc = kUse + "d:woodHarvesting/d:locationCuttingsWood/fu:table/";
    // In the location section, the average volume and sample percentage, having no values, are
    // written as '0'.
    EXPECT_EQ(run.text(loc + "lcw:resources/lcw:volume"), "840");
    EXPECT_EQ(run.text(loc + "lcw:resources/lcw:averageVolume"), "0");
    const QString row = loc + "lcw:specialPurposeInfo/lcw:row/lcw:locationInfo/lcw:row/";
    EXPECT_EQ(run.text(row + "lcw:location/ct:forestry/@id"), "xF1");
    EXPECT_EQ(run.text(row + "lcw:reforestationMethod"), "Посадка");
    EXPECT_EQ(run.text(row + "lcw:resources/lcw:samplePercentage"), "0");
    // Only the volume and location blocks are written under woodHarvesting; the agricultural block
    // does not appear without its rows.
    EXPECT_EQ(run.count(kUse + "d:woodHarvesting/*"), 2);
}

// The cutting area is written as entered: a number beyond the agency's ten characters is named
// by its section, row and field, never cut to the number of another cutting area.
TEST(DevelopmentProjectForestUse, ACuttingAreaIsWrittenAsEnteredAndALongOneIsReported) {
    // number is written into ObjNumber; messages are the expected reports, and empty means the
    // value is accepted.
    struct Case {
        QString number;
        QStringList messages;
    };
    // Characters beyond the Basic Multilingual Plane count once, as the schema counts them.
    const QString ten = QStringLiteral("ЛС-\U0001F332\U0001F332\U00020BB7\U00020BB7-01");
    // 'ЛС-2024-0012' has 12 characters and is reported. 'ЛС-2024-01' has exactly 10 and passes.
    // ten plus one more character makes 11 and is reported.
    const Case cases[] = {
        {"ЛС-2024-0012",
         {"Раздел 36:\r\nСлишком длинное значение поля \"Номер лесосеки\" в строке: 1: "
          "\"ЛС-2024-0012\"\r\n\r\nДопускается не более 10 символов."}},
        {"ЛС-2024-01", {}},
        {ten, {}},
        {ten + "\U0001F332",
         {"Раздел 36:\r\nСлишком длинное значение поля \"Номер лесосеки\" в строке: 1: \"" + ten +
          "\U0001F332\"\r\n\r\nДопускается не более 10 символов."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        // The cutting-area number is substituted into the update with arg; none of the test values
        // contains a quote.
        XmlRun run(QString::fromUtf8(dptest::kSections),
                   QStringLiteral("UPDATE Pol_WoodLocation SET ObjNumber = '%1'").arg(c.number));
        // The document must be written even when the number is reported.
        ASSERT_TRUE(run.written);
        const QString loc =
            kUse +
            "d:woodHarvesting/d:locationCuttingsWood/fu:table/lcw:specialPurposeInfo/"
            "lcw:row/lcw:locationInfo/lcw:row/lcw:location/";
        // The number appears unchanged, even when it is too long.
        EXPECT_EQ(run.text(loc + "ct:cuttingArea"), c.number);
        EXPECT_EQ(run.fake.texts(), c.messages);
        // CheckOK is false exactly when a message was reported.
        EXPECT_EQ(run.writer->CheckOK, c.messages.isEmpty());
        // The agency's schema takes what the writer passes, and refuses what it reports.
        EXPECT_EQ(run.valid().isEmpty(), c.messages.isEmpty());
    }
}

// Two agricultural rows, 6 and 9, with no other wood data, so this block is the only one under
// woodHarvesting.
TEST(DevelopmentProjectForestUse, AgriculturalLocationsAlone) {
    XmlRun run(
        "INSERT INTO Pol_WoodOnAgriculturalLandsLocation (ID, Forestry_ID, Quarter, "
        "SpecialPurpose_ID, "
        "Tree_ID, FormCutting, TypeCutting_ID, Area, ReforestationMethod) VALUES "
        "(6, 'xF1', '1', 'x1', 'xP1', 'Выборочная', NULL, 2, 'Естественное'), "
        "(9, 'xF1', '2', 'x1', 'xP1', NULL, 'xW1', 1, 'Посадка');");
    const xml::Element wood = run.doc.root().firstChild("forestUse").firstChild("woodHarvesting");
    EXPECT_EQ(childNames(wood), QStringList({"locationCuttingsWoodOnAgriculturalLands"}));
    const QString rows = kUse +
                         "d:woodHarvesting/d:locationCuttingsWoodOnAgriculturalLands/"
                         "fu:table/lcw:specialPurposeInfo/lcw:row/lcw:locationInfo/";
    // The '..' step climbs from locationInfo to the special-purpose row, whose area is the sum 2 +
    // 1 = 3.
    EXPECT_EQ(run.text(rows + "../lcw:resources/lcw:area"), "3");
    // No kind of cutting: left out, no message; no form: written empty and reported.
    EXPECT_EQ(run.count(rows + "lcw:row[1]/lcw:typeCutting"), 0);
    EXPECT_EQ(run.text(rows + "lcw:row[2]/lcw:formCutting"), "");
    // Only row 9 is reported, under section 37; row 6, which lacks a kind of cutting, raises
    // nothing.
    EXPECT_EQ(run.fake.texts(),
              QStringList({"Раздел 37:\r\nНе указано поле \"Форма рубки\" в строке: 9"}));
}

// The agriculture group has a volume row but a header text of blanks only. The technologies
// element is still written, trimmed to empty, and the document stays valid.
TEST(DevelopmentProjectForestUse, TechnologiesOfBlanksAreEmpty) {
    XmlRun run(
        "INSERT INTO Pol_AgriVolume (Resource_ID, Area, UnitType_ID, Fund, FundAnnual) "
        "VALUES ('xR1', 1, 'xU1', 2, 3);",
        "UPDATE ForestDevelopmentProject SET Agri_Technologies = '   '");
    EXPECT_EQ(run.count(kUse + "d:agriculture/d:technologies"), 1);
    EXPECT_EQ(run.text(kUse + "d:agriculture/d:technologies"), "");
    EXPECT_EQ(run.count(kUse + "d:agriculture/d:volumeMeasure"), 0);
    EXPECT_EQ(run.valid(), QString());
}

// Groups with only header texts; the blank agriculture text and the absent rows leave agriculture
// out entirely.
TEST(DevelopmentProjectForestUse, AGroupWhoseOwnTextsAloneAreFilledIsWrittenWithThem) {
    // The tables of resin, non-timber, food and agriculture are empty, the user described the
    // work in the header's texts: each group is written with its texts alone, valid; a text
    // of blanks alone writes nothing.
    XmlRun run(QString(),
               "UPDATE ForestDevelopmentProject SET Resin_Technologies = ' Подсочка ', "
               "NonTimber_Technologies = 'Сбор мха', Food_Characteristics = 'Ягоды', "
               "Food_Technologies = NULL, Agri_Technologies = '   '");
    const xml::Element use = run.doc.root().firstChild("forestUse");
    EXPECT_EQ(childNames(use), QStringList({"resinHarvesting", "nonTimberResourcesHarvesting",
                                            "foodForestrResourcesHarvesting"}));
    EXPECT_EQ(childNames(use.firstChild("resinHarvesting")), QStringList({"technologies"}));
    EXPECT_EQ(run.text(kUse + "d:resinHarvesting/d:technologies"), "Подсочка");
    EXPECT_EQ(run.text(kUse + "d:nonTimberResourcesHarvesting/d:technologies"), "Сбор мха");
    // Food_Technologies is NULL, yet a technologies element follows characteristics, so once the
    // group is written both of its text elements are present.
    EXPECT_EQ(childNames(use.firstChild("foodForestrResourcesHarvesting")),
              QStringList({"characteristics", "technologies"}));
    EXPECT_EQ(run.text(kUse + "d:foodForestrResourcesHarvesting/d:characteristics"), "Ягоды");
    EXPECT_EQ(run.writer->TabNo, 2);  // texts take no section number
    EXPECT_EQ(run.valid(), QString());
}

// Each case seeds one faulty row and expects exactly one message naming the catalogue section and
// the row. An unknown code ('nope') and an empty string ('') are reported like a missing value.
TEST(DevelopmentProjectForestUse, MissingValuesNameTheirSectionAndRow) {
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"INSERT INTO Pol_WoodVolume (SpecialPurpose_ID, FormCutting, TypeCutting_ID, Farm_ID, "
         "Area) "
         "VALUES ('nope', 'Сплошная', 'xW1', 'xH1', 1)",
         "Раздел 34:\r\nНе указано поле \"Целевое назначение лесов\" в строке: 0"},
        {"INSERT INTO Pol_AverageTaxationRates (ID, SpecialPurpose_ID, Farm_ID, Tree_ID, Area) "
         "VALUES (12, 'x1', 'xH1', NULL, 1)",
         "Раздел 5:\r\nНе указано поле \"Преобладающая порода\" в строке: 12"},
        {"INSERT INTO Pol_ObjectVolume (ID, Forestry_ID, Quarter, Object_ID) VALUES (3, 'xF1', "
         "'1', NULL)",
         "Раздел 14:\r\nНе указано поле \"Наименование объекта, строения, сооружения\" в строке: "
         "3"},
        {"INSERT INTO Pol_FoodLocation (ID, Forestry_ID, Quarter, Resource_ID, UnitType_ID, "
         "Volume) "
         "VALUES (2, 'xF1', '1', NULL, 'xU1', 1)",
         "Раздел 46:\r\nНе указано поле \"Преобладающая порода\" в строке: 2"},
        {"INSERT INTO Pol_LinearCharacteristics (ID, TypeWork, Characteristic, Volume) VALUES (6, "
         "'a', '', '1')",
         "Раздел 83:\r\nНе указано поле \"Характеристика и обоснование проектируемых работ\" в "
         "строке: 6"},
    };
    for (const Case& c : cases) {
        // A fresh run per case, so no message from one case leaks into another.
        XmlRun run(QString::fromUtf8(c.sql));
        EXPECT_EQ(run.fake.texts(), QStringList({QString::fromUtf8(c.message)}));
    }
}

}  // namespace
