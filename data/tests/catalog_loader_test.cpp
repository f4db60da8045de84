// Loading the agency's catalogue lists into the template's dictionaries: the CSV reading and
// the code forms the loaded rows take.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/tools/catalogs.h"
#include "data/tools/csv.h"
#include "data/tools/sqlite_util.h"
#include "platform/testsupport/tempdir.h"

namespace {

using dbbuild::CsvRow;

// One parse case: a label that names the case in a failure message, the raw CSV text, and the rows
// parseCsv must return, compared whole with ==.
struct CsvCase {
    const char* name;
    std::string text;
    std::vector<CsvRow> rows;
};

// Each case is compared row for row and field for field, so the count of fields matters as much as
// their text: "1,,3\n" must give three fields with an empty middle one, and "a,b" without a final
// line break still gives its one row. A line break inside quotes stays in the field, while CRLF
// ends a row just as LF does.
TEST(Csv, SplitsQuotedFieldsAndLines) {
    const std::vector<CsvCase> cases = {
        {"plain", "id,name\n1,Сосна\n", {{"id", "name"}, {"1", "Сосна"}}},
        {"comma and doubled quotes in quotes",
         "1,\"заповедник \"\"Катунский\"\", участок\"\n",
         {{"1", "заповедник \"Катунский\", участок"}}},
        {"line break inside quotes",
         "105,\"Реконструкция \nплощадок\"\n106,x",
         {{"105", "Реконструкция \nплощадок"}, {"106", "x"}}},
        {"CRLF and a byte order mark",
         "\xEF\xBB\xBFid,name\r\n006,Метр\r\n",
         {{"id", "name"}, {"006", "Метр"}}},
        {"empty fields kept", "1,,3\n", {{"1", "", "3"}}},
        {"no last line break", "a,b", {{"a", "b"}}},
    };
    for (const CsvCase& c : cases) {
        // The case's label is streamed into the failure message, so a mismatch says which of the
        // cases broke.
        EXPECT_EQ(dbbuild::parseCsv(c.text), c.rows) << c.name;
    }
    // A quote opened and never closed before the text ends fails the parse, instead of running the
    // field on to the end.
    EXPECT_THROW(dbbuild::parseCsv("1,\"open\n"), std::runtime_error);
}

TEST(Csv, NamesAreFreedOfLineBreaks) {
    // Leading and trailing whitespace goes, and each inner run of spaces, line breaks and tabs
    // becomes one space; the empty string stays empty.
    EXPECT_EQ(dbbuild::normaliseSpace("  Эксплуатация \n посадочных\tплощадок  "),
              "Эксплуатация посадочных площадок");
    EXPECT_EQ(dbbuild::normaliseSpace(""), "");
}

TEST(CodeForms, RegionsForestriesAndAuthorities) {
    // Subject codes are padded to two digits: "5" becomes "05", and "77" stays as it is.
    EXPECT_EQ(dbbuild::subjectCode("5"), "05");
    EXPECT_EQ(dbbuild::subjectCode("77"), "77");
    // forestryCode puts the two-digit subject and a colon before the forestry's code, and leaves a
    // code that already starts with that prefix as it is, so the prefix is never doubled.
    EXPECT_EQ(dbbuild::forestryCode("4", "P_127"), "04:P_127");
    EXPECT_EQ(dbbuild::forestryCode("4", "04:P_127"), "04:P_127");
    // padCode fills a numeric code with leading zeros up to the width and never shortens a longer
    // one: "1" gives "0001", and "12345" keeps its five digits.
    EXPECT_EQ(dbbuild::padCode("1", 4), "0001");
    EXPECT_EQ(dbbuild::padCode("574", 4), "0574");
    EXPECT_EQ(dbbuild::padCode("12345", 4), "12345");
    EXPECT_EQ(dbbuild::padCode("G_1", 4), "G_1");  // not a number: kept as published
}

// Reads a whole file into one string; the schema scripts reach execScript this way.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const QString& path, const std::string& text) {
    testsupport::writeAll(path, QByteArray::fromStdString(text));
}

// Each result row becomes its columns' text joined by '|'. A row reads "04|Республика Алтай", and
// an empty value shows as nothing between two bars, as in "190||126".
std::vector<std::string> rows(sqlite3* db, const std::string& sql) {
    db::Statement st = dbbuild::prepare(db, sql);
    std::vector<std::string> out;
    while (st.step()) {
        std::string row;
        for (int c = 0; c < st.columnCount(); ++c) {
            row += (c ? "|" : "") + st.textBytes(c).toByteArray().toStdString();
        }
        out.push_back(row);
    }
    return out;
}

// A schema from the real sources and a folder of small catalogue files.
class LoaderTest : public ::testing::Test {
  protected:
    // Builds the schema a load needs: the database file in the temporary folder, a transaction
    // opened with BEGIN, then the three scripts run in the order exchange, shared, seeds. No
    // commit is issued here.
    void SetUp() override {
        sqlite3* raw = nullptr;
        // A fatal assertion in SetUp stops the setup, and gtest then does not run the test body.
        ASSERT_EQ(sqlite3_open_v2(dir_.file("t.db").toStdString().c_str(), &raw,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        db_.reset(raw);
        dbbuild::exec(db_.get(), "BEGIN");
        for (const char* src : {"exchange.sql", "shared.sql", "seeds.sql"}) {
            // FORESTRY_SOURCE_DIR is joined straight onto "data/sql/", so it has to end with a
            // path separator.
            std::string path = std::string(FORESTRY_SOURCE_DIR) + "data/sql/" + src;
            dbbuild::execScript(db_.get(), readFile(path), src);
        }
    }
    // Writes a catalogue list into the temporary folder, the same folder that load() hands to
    // loadCatalogs.
    void catalog(const char* name, const std::string& text) { writeFile(dir_.file(name), text); }
    // Loads only the lists the test has written; every other list is absent from the folder.
    dbbuild::CatalogLoad load() {
        return dbbuild::loadCatalogs(db_.get(), dir_.path().toStdString());
    }

    testsupport::TempDir dir_;
    db::SqliteHandle db_;
};

TEST_F(LoaderTest, ForestryTreeTakesTheCodeFormsAndLinksItsLevels) {
    catalog("subject.csv", "id,name\n4,Республика Алтай\n");
    catalog("landType.csv", "id,name\n1,Земли лесного фонда\n2,Земли ООПТ\n");
    catalog("forestry.csv",
            "id,subjectId,landTypeId,name\nP_127,4,2,Алтайский заповедник\n"
            "G_00445,4,1,\"Лесничество \"\"Горное\"\"\"\n");
    catalog("subforestry.csv",
            "id,subjectId,forestryId,name\nG_U1,4,G_00445,Уч. 1\nG_U2,4,G_99999,Уч. 2\n");
    catalog("tract.csv", "id,subjectId,subForestryId,name\nG_16860,4,G_U1,Ушпинское\n");
    catalog("executiveAuthority.csv", "id,subjectId,landTypeId,name\n7,4,1,Министерство\n");
    dbbuild::CatalogLoad result = load();
    // files has one entry per list the load found: six lists written, six counted.
    EXPECT_EQ(result.files.size(), 6u);

    EXPECT_EQ(rows(db_.get(), "Select ID, Content From d_Subjects"),
              std::vector<std::string>{"04|Республика Алтай"});
    // Forestry IDs take the subject prefix, as in "04:P_127", while Value keeps the published
    // code. LandType_name comes from the land type list through landTypeId, and the doubled quotes
    // of the CSV arrive as single quotes in Content.
    EXPECT_EQ(rows(db_.get(),
                   "Select ID, Subject_ID, LandType_ID, LandType_name, Value, Content "
                   "From d_Forestries Order By ID"),
              (std::vector<std::string>{"04:G_00445|04|1|Земли лесного фонда|G_00445|Лесничество "
                                        "\"Горное\"",
                                        "04:P_127|04|2|Земли ООПТ|P_127|Алтайский заповедник"}));
    // A sub-forestry of a forestry the list lacks still gets the forestry code's form.
    EXPECT_EQ(rows(db_.get(), "Select ID, Forestry_ID, Value From d_SubForestries Order By ID"),
              (std::vector<std::string>{"04:G_U1|04:G_00445|G_U1", "04:G_U2|04:G_99999|G_U2"}));
    // The tract's own ID keeps its published code, while the sub-forestry it points at takes the
    // "04:" form.
    EXPECT_EQ(rows(db_.get(), "Select ID, SubForestry_ID, Subject_ID From d_Tracts"),
              std::vector<std::string>{"G_16860|04:G_U1|04"});
    // The authority's ID is padded to four digits, "7" to "0007", while Value and ID_OLD keep "7".
    EXPECT_EQ(rows(db_.get(), "Select ID, Value, ID_OLD, Subject_ID From d_ExAuthorities"),
              std::vector<std::string>{"0007|7|7|04"});
}

TEST_F(LoaderTest, ReportLinesAreNumberedPerReportAndGroupedUnderTheirTopLine) {
    catalog("reportRate.csv",
            "id,parentId,reportRateTypeId,codeLine,unitTypeId,name\n"
            "101,,1,010,008,\"Строительство\nдорог\"\n"
            "200,,2,100,059,\"Обследования, в том числе:\"\n"
            "201,200,2,110,059,визуальным способом\n"
            "202,201,2,111,059,дистанционным методом\n"
            "126,,1,190,,Иные меры\n");
    load();
    EXPECT_EQ(rows(db_.get(),
                   "Select ID, RateType_ID, RowNn, Nn, RowLine, UnitType_ID, "
                   "Measure_Code, Content From d_ReportRates Where RateType_ID = 1 "
                   "Order By Nn"),
              (std::vector<std::string>{"101|1|1|1|010|008|101|Строительство дорог",
                                        "126|1|2|2|190||126|Иные меры"}));
    // 202's parent is 201, whose parent is 200, yet all three carry 200's name: Grp_name is taken
    // from the top line of the chain, not from the direct parent.
    EXPECT_EQ(rows(db_.get(),
                   "Select ID, Grp_name From d_ReportRates Where RateType_ID = 2 "
                   "Order By ID"),
              (std::vector<std::string>{
                  "200|Обследования, в том числе:", "201|Обследования, в том числе:",
                  "202|Обследования, в том числе:"}));
}

TEST_F(LoaderTest, GroupsOfObjectsAndProtectionCategoriesComeFromTheirLists) {
    catalog("object.csv",
            "id,typeObject,name\n0001,Объекты инфраструктуры,Амбар\n0002,Прочие,Дорога\n"
            "0003,Объекты инфраструктуры,Склад\n");
    catalog("protectionCategory.csv",
            "id,name,parentId,parentName\n1,Леса ООПТ,,\n5,Зеленые зоны,100,Леса защиты\n"
            "7,Городские леса,100,Леса защиты\n");
    load();
    // One group is made per distinct typeObject text, so 0001 and 0003 share "Объекты
    // инфраструктуры" through the Kind join.
    EXPECT_EQ(rows(db_.get(),
                   "Select o.ID, g.Content From d_Objects o Inner Join d_ObjectGroups "
                   "g On g.ID = o.Kind Order By o.ID"),
              (std::vector<std::string>{"0001|Объекты инфраструктуры", "0002|Прочие",
                                        "0003|Объекты инфраструктуры"}));
    // A category without a parent becomes its own group, so 1 lands in group 1, while 5 and 7 join
    // group 100 named by parentName. Every group carries SpecialPurpose_ID 1.
    EXPECT_EQ(rows(db_.get(),
                   "Select pc.ID, pg.ID, pg.Content, pg.SpecialPurpose_ID From "
                   "d_ProtectionCategories pc Inner Join d_ProtectionGroups pg On "
                   "pg.ID = pc.ProtectionGroup_ID Order By pc.ID"),
              (std::vector<std::string>{"1|1|Леса ООПТ|1", "5|100|Леса защиты|1",
                                        "7|100|Леса защиты|1"}));
}

TEST_F(LoaderTest, ListedDictionariesReplaceTheirSeedsOthersKeepThem) {
    catalog("tree.csv", "id,abbreviation,name\n100100,С,СОСНА\n302600,Б,БЕРЕЗА\n");
    catalog("wood.csv", "id,okpd,tnved,name\n000001,02.20,,Бревна\n000129,(в ред.),,\n");
    dbbuild::CatalogLoad result = load();
    // Grp is not a column of tree.csv, so its values come from the load: 1 for 100100 and 3 for
    // 302600. Only the two listed trees remain, so the list replaced the seeded trees.
    EXPECT_EQ(rows(db_.get(), "Select ID, Abbreviation, Grp From d_Trees Order By ID"),
              (std::vector<std::string>{"100100|С|1", "302600|Б|3"}));
    // An editorial line without a name is no entry, and the build says so.
    EXPECT_EQ(rows(db_.get(), "Select ID From d_Woods"), std::vector<std::string>{"000001"});
    // Exactly one note is expected, and it names the list it came from.
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_NE(result.notes[0].find("wood.csv"), std::string::npos);
    // No unit list here: the seed units stay, codes with their zeros.
    EXPECT_EQ(rows(db_.get(), "Select ShortName From d_UnitTypes Where ID = '006'"),
              std::vector<std::string>{"м"});
}

TEST_F(LoaderTest, MunicipalDistrictsKeepTheirCodesAndTakeTheSubjectFormOfTheOtherLists) {
    // Subject "1" is stored as "01" in d_Subjects. District 01601000 points at subject 22, which
    // this list lacks, and still keeps "22".
    catalog("subject.csv", "id,name\n1,Республика Адыгея\n10,Республика Карелия\n");
    catalog("municipalDistrict.csv",
            "id,subjectId,name\n01601000,22,Алейский муниципальный район\n"
            "79605000,1,Гиагинский муниципальный район\n"
            "86604000,10,\"Беломорский\nмуниципальный район\"\n");
    load();
    // The seed districts are gone; codes keep their zeros, subjects are of two characters as
    // the headers hold them, so that a header's subject finds its districts.
    EXPECT_EQ(
        rows(db_.get(), "Select ID, Subject_ID, Content From d_MunicipalDistricts Order By ID"),
        (std::vector<std::string>{"01601000|22|Алейский муниципальный район",
                                  "79605000|01|Гиагинский муниципальный район",
                                  "86604000|10|Беломорский муниципальный район"}));
    // Finding the district through d_Subjects by the subject's name shows that its padded
    // Subject_ID is the key of that subject row.
    EXPECT_EQ(rows(db_.get(),
                   "Select d.ID From d_MunicipalDistricts d Inner Join d_Subjects s On "
                   "s.ID = d.Subject_ID Where s.Content = 'Республика Адыгея'"),
              std::vector<std::string>{"79605000"});
}

TEST(MissingCatalogs, NamesEveryListTheFolderLacks) {
    testsupport::TempDir dir;
    // An empty folder and a folder that does not exist give the same list of 19 names.
    const std::vector<std::string> all = dbbuild::missingCatalogs(dir.path().toStdString());
    EXPECT_EQ(all.size(), 19u);
    EXPECT_EQ(dbbuild::missingCatalogs(dir.file("no such folder").toStdString()), all);
    for (const char* file : {"subject.csv", "municipalDistrict.csv", "reportRate.csv"}) {
        EXPECT_NE(std::find(all.begin(), all.end(), file), all.end()) << file;
        // A file holding only a header line still counts as present: with three written, sixteen
        // are left missing.
        writeFile(dir.file(file), "id,name\n");
    }
    EXPECT_EQ(dbbuild::missingCatalogs(dir.path().toStdString()).size(), 16u);
    // The lists the sources ship are complete.
    EXPECT_EQ(dbbuild::missingCatalogs(std::string(FORESTRY_SOURCE_DIR) + "data/catalogs"),
              std::vector<std::string>{});
}

TEST_F(LoaderTest, DuplicateCodeFailsTheLoad) {
    // Two rows with the code 100 make the whole load throw, rather than letting one of the rows
    // win.
    catalog("measure.csv", "id,name\n100,Строительство\n100,Ремонт\n");
    EXPECT_THROW(load(), std::runtime_error);
}

}  // namespace
