// The delivered databases as the build stages them: every table the upgrade copies, the
// settings rows, integrity, the statements of the documents prepared against the schema, the
// section tree, the code forms and the triggers.
#include <sqlite3.h>

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/tools/csv.h"
#include "platform/testsupport/tempdir.h"

namespace {

// Closes the connection when the DbPtr goes. sqlite3_close accepts a null handle and does nothing,
// so an empty pointer is harmless.
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
// Finalizes a prepared statement when its StmtPtr goes. A null statement, which prepare yields for
// text with no SQL in it, is accepted as well.
struct StmtFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// The databases are taken from the staged application folder and the statements file from the
// source tree. Each directory macro is joined straight onto a relative path, so it must end with a
// separator.
const std::string kTemplate = std::string(FORESTRY_APP_DIR) + "template/forestry_template.db";
const std::string kDictionary = std::string(FORESTRY_APP_DIR) + "forestry_dictionary.db";
const std::string kQueries = std::string(FORESTRY_SOURCE_DIR) + "data/tests/dataset_queries.sql";

// The functions every connection of the system registers; the statements name them.
void ucase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // UCase hands back its argument's text as it stands, and NULL for NULL. SQLITE_TRANSIENT makes
    // SQLite copy the bytes, because they belong to the argument value.
    const unsigned char* t = sqlite3_value_text(argv[0]);
    if (t == nullptr) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(t), -1, SQLITE_TRANSIENT);
}
void lastInsert(sqlite3_context* ctx, int, sqlite3_value**) {
    // Last_Insert_Autogen takes no argument and returns the rowid of the last insert on the
    // calling connection, found through the context's handle.
    sqlite3_result_int64(ctx, sqlite3_last_insert_rowid(sqlite3_context_db_handle(ctx)));
}

// Opens a database the way the system's connections do: double-quoted literals accepted and
// the dialect's functions registered.
DbPtr open(const std::string& path, bool writable = false) {
    sqlite3* raw = nullptr;
    int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // The handle is owned before rc is checked, because sqlite3_open_v2 can hand back a handle
    // even when it fails, and that handle still has to be closed. EXPECT rather than ASSERT lets
    // the test go on and report further failures.
    DbPtr db(raw);
    EXPECT_EQ(rc, SQLITE_OK) << path;
    // With both settings on, a double-quoted word that names no column is read as a text literal,
    // in queries and in schema statements alike. The Codes and Seeds tests write values such as
    // "05" this way.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);
    sqlite3_create_function(raw, "UCase", 1, SQLITE_UTF8, nullptr, ucase, nullptr, nullptr);
    sqlite3_create_function(raw, "Last_Insert_Autogen", 0, SQLITE_UTF8, nullptr, lastInsert,
                            nullptr, nullptr);
    return db;
}

// A writable copy of the staged template in a temporary folder.
class TemplateCopy {
  public:
    // Each copy lives in its own temporary folder, so tests that write never touch the staged
    // template or each other's copies.
    TemplateCopy() {
        QString path = dir_.file("forestry.db");
        EXPECT_TRUE(QFile::copy(QString::fromStdString(kTemplate), path));
        // The copy is made writable for its owner, because QFile::copy carries over the staged
        // file's permissions, and those may not allow writing.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        db_ = open(path.toStdString(), true);
    }
    sqlite3* db() const { return db_.get(); }

  private:
    // Declared before db_, so the folder is made first and removed last, after the connection to
    // the file inside it is closed.
    testsupport::TempDir dir_;
    DbPtr db_;
};

// All values of the first column of a query, as text ("<null>" for NULL).
std::vector<std::string> column(sqlite3* db, const std::string& sql) {
    // A statement that fails to prepare is recorded as a test failure with SQLite's message and
    // gives no rows. Stepping stops at the first result that is not a row.
    sqlite3_stmt* raw = nullptr;
    std::vector<std::string> out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in: " << sql;
        return out;
    }
    StmtPtr st(raw);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st.get(), 0);
        // NULL cells come out as "<null>", so they cannot be mistaken for empty text.
        out.emplace_back(t ? reinterpret_cast<const char*>(t) : "<null>");
    }
    return out;
}

std::string one(sqlite3* db, const std::string& sql) {
    std::vector<std::string> v = column(db, sql);
    return v.empty() ? std::string("<none>") : v.front();
}

// Runs statements whose rows are not needed. A failure is recorded with SQLite's message and the
// statement text, and the test goes on. sqlite3_free also takes the null err left by a success.
void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in: " << sql;
    sqlite3_free(err);
}

std::string lower(std::string s) {
    // Each byte goes through unsigned char, because std::tolower is undefined for negative values
    // other than EOF, and UTF-8 bytes above 127 are negative as char.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

TEST(TemplateDb, SettingsHoldVersionAndTriggerSwitch) {
    // triggers_state must be a single row reading exactly "on", the switch that every trigger
    // consults.
    DbPtr db = open(kTemplate);
    EXPECT_EQ(
        column(db.get(), "SELECT Param_Value FROM Settings WHERE Param_Name = 'triggers_state'"),
        std::vector<std::string>{"on"});
    std::vector<std::string> ver =
        column(db.get(), "SELECT Param_Value FROM Settings WHERE Param_Name = 'ver_db'");
    ASSERT_EQ(ver.size(), 1u);
    // Versions are compared as text, so the form is fixed: one digit, a point, two digits.
    ASSERT_EQ(ver[0].size(), 4u);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ver[0][0])));
    EXPECT_EQ(ver[0][1], '.');
    // The check compares text: "1.02" >= "0.50" because '1' > '0'. With one digit, a point and two
    // digits, text order and numeric order agree.
    EXPECT_GE(ver[0], std::string("0.50"));
}

TEST(TemplateDb, BothDatabasesPassIntegrityChecks) {
    for (const std::string& path : {kTemplate, kDictionary}) {
        DbPtr db = open(path);
        // integrity_check returns the single row "ok" when the file is sound. foreign_key_check
        // returns one row per broken reference, so an empty result means there are none.
        EXPECT_EQ(column(db.get(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        EXPECT_TRUE(column(db.get(), "PRAGMA foreign_key_check").empty()) << path;
    }
}

// The tables the upgrade copies, in its order.
const char* const kCopyList[] = {"Documents",
                                 "Partners",
                                 "Obj_Contours",
                                 "Obj_Bindings",
                                 "Obj_Points",
                                 "ForestLocations",
                                 "ForestLayers",
                                 "Ffs_Header",
                                 "Ffs_FireSecurities",
                                 "Ffs_Attachments",
                                 "ForestDeclaration",
                                 "ForestDeclaration_UsageTypes",
                                 "ForestData",
                                 "ForestDevelopmentProject",
                                 "Fpt_Header",
                                 "Fpt_Protections",
                                 "Fpt_Attachments",
                                 "Frp_Header",
                                 "Frp_Reproductions",
                                 "Frp_Attachments",
                                 "Fur_Header",
                                 "Fur_Measures",
                                 "Fur_WoodHarvesting",
                                 "Fur_NotWoodHarvesting",
                                 "Fur_Attachments",
                                 "Pol_AgriMeasure",
                                 "Pol_AgriVolume",
                                 "Pol_AreaForestCare",
                                 "Pol_AreaNeedReforestation",
                                 "Pol_AverageAnnualVolumes",
                                 "Pol_AverageTaxationRates",
                                 "Pol_Comments",
                                 "Pol_Contamination",
                                 "Pol_DamageDeath",
                                 "Pol_DistributionSpecialPurpose",
                                 "Pol_DocumentStructure",
                                 "Pol_Encumbrances",
                                 "Pol_FireCharacteristics",
                                 "Pol_FireEquipment",
                                 "Pol_FirePrevention",
                                 "Pol_FishCharacteristics",
                                 "Pol_FishLocation",
                                 "Pol_FociHarmfulOrganisms",
                                 "Pol_FoodLocation",
                                 "Pol_FoodVolume",
                                 "Pol_ForestCare",
                                 "Pol_ForestPlantationsLandPlot",
                                 "Pol_ForLandCategory",
                                 "Pol_GeologyCharacteristics",
                                 "Pol_GeologyLocation",
                                 "Pol_GeologyMeasure",
                                 "Pol_GeologyVolume",
                                 "Pol_HuntMeasure",
                                 "Pol_HuntVolume",
                                 "Pol_HydroCharacteristics",
                                 "Pol_HydroLocation",
                                 "Pol_HydroVolume",
                                 "Pol_Introduction",
                                 "Pol_LinearCharacteristics",
                                 "Pol_LinearLocation",
                                 "Pol_LinearVolume",
                                 "Pol_ListLandPlots",
                                 "Pol_ListQuartersTaxationUnit",
                                 "Pol_NonTimberLocation",
                                 "Pol_NonTimberVolume",
                                 "Pol_NurserieCharacteristics",
                                 "Pol_NurserieLocation",
                                 "Pol_ObjectLocation",
                                 "Pol_ObjectVolume",
                                 "Pol_PlantationCharacteristics",
                                 "Pol_PlantationLocation",
                                 "Pol_PlantCharacteristics",
                                 "Pol_PlantGrowingCharacteristics",
                                 "Pol_PlantGrowingMeasure",
                                 "Pol_PlantMeasure",
                                 "Pol_Prevention",
                                 "Pol_Protection",
                                 "Pol_RadioactiveContamination",
                                 "Pol_RadioactiveTaxationUnit",
                                 "Pol_RarePlantsAnimals",
                                 "Pol_RecreationLocationCapital",
                                 "Pol_RecreationLocationNonCapital",
                                 "Pol_RecreationTreeRegister",
                                 "Pol_RecreationVolume",
                                 "Pol_Reforestation",
                                 "Pol_ResearchCharacteristics",
                                 "Pol_ResearchMeasure",
                                 "Pol_ResinLocation",
                                 "Pol_ResinVolume",
                                 "Pol_SanitaryRecreational",
                                 "Pol_SpeciallyProtectedNaturalAreas",
                                 "Pol_SurveyCharacteristics",
                                 "Pol_Surveys",
                                 "Pol_TimberCharacteristics",
                                 "Pol_TimberLocation",
                                 "Pol_TimberVolume",
                                 "Pol_WaterCharacteristics",
                                 "Pol_WoodLocation",
                                 "Pol_WoodVolume",
                                 "Pol_WoodOnAgriculturalLandsLocation",
                                 "Pol_WoodOnAgriculturalLandsVolume",
                                 "Tdc_Header",
                                 "Tdc_TaxationDescriptions",
                                 "Tdc_Objects",
                                 "Tdc_Attachments"};

TEST(TemplateDb, HoldsEveryTableTheUpgradeCopiesWithAnAutoincrementKey) {
    // The count is pinned so that a list that drops or gains a table is noticed here.
    ASSERT_EQ(std::size(kCopyList), 105u);
    DbPtr db = open(kTemplate);
    // Names are compared in lower case because SQLite matches table names without regard to case,
    // and the list may spell a name differently from its CREATE statement.
    std::map<std::string, std::string> tables;  // lower-case name -> CREATE statement
    sqlite3_stmt* raw = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db.get(), "SELECT name, sql FROM sqlite_master WHERE type = 'table'", -1,
                           &raw, nullptr),
        SQLITE_OK);
    StmtPtr st(raw);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        tables[lower(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)))] =
            reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
    }
    // The upgrade keeps row keys by writing SQLITE_SEQUENCE; only AUTOINCREMENT keys have it.
    for (const char* name : kCopyList) {
        auto it = tables.find(lower(name));
        ASSERT_NE(it, tables.end()) << name;
        // The search is on the literal text of the CREATE statement, so the key has to be written
        // with exactly this case and single spaces to pass.
        EXPECT_NE(it->second.find("ID INTEGER PRIMARY KEY AUTOINCREMENT"), std::string::npos)
            << name;
    }
    // Settings is checked separately: it holds the version and the trigger switch but is not in
    // the copy list.
    EXPECT_NE(tables.count("settings"), 0u);
}

TEST(DictionaryDb, HoldsDocumentsAndPartnersWithTheOlderPartnerColumns) {
    DbPtr db = open(kDictionary);
    std::set<std::string> cols;
    for (const std::string& c :
         column(db.get(), "SELECT name FROM pragma_table_info('Partners')")) {
        cols.insert(c);
    }
    for (const char* c :
         {"PartnerType_ID", "Org_Name", "LastName", "Inn", "Emp_Document_ID", "Per_FirstName",
          "Per_LastName", "Per_Partmonic", "Per_Inn", "Per_Document_ID", "Ip_FirstName",
          "Ip_LastName", "Ip_Partmonic", "Ip_Inn", "Ip_Ogrn", "Org_Inn", "Org_Ogrn"}) {
        EXPECT_EQ(cols.count(c), 1u) << c;
    }
    // The dictionary must hold the partner rows 0, 1 and 2, at least one document of Doc_Type 2,
    // and the country with code 643.
    EXPECT_EQ(column(db.get(), "SELECT ID FROM d_Partners ORDER BY ID"),
              (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_NE(one(db.get(), "SELECT count(*) FROM d_Documents WHERE Doc_Type = 2"), "0");
    EXPECT_EQ(one(db.get(), "SELECT Content FROM d_Countries WHERE ID = '643'"), "Россия");
}

// ---------------------------------------------------------------------------------------------
// The statements of the documents

struct Query {
    // The entry's name, taken from its "-- query: " line.
    std::string name;
    // Set by a "-- db: dictionary" line; the entry is then run against the dictionary database
    // instead of the template.
    bool dictionary = false;
    // Every other line up to the next entry, each ending in a line break; it may hold several
    // statements.
    std::string text;
};

std::vector<Query> readQueries() {
    std::ifstream in(kQueries);
    EXPECT_TRUE(in.good()) << kQueries;
    std::vector<Query> out;
    std::string line;
    while (std::getline(in, line)) {
        // rfind at position 0 tests for a prefix, and 10 is the length of "-- query: ", so
        // substr(10) leaves the name. Lines before the first entry are dropped, and any other
        // comment line joins the text, where SQLite ignores it.
        if (line.rfind("-- query: ", 0) == 0) {
            out.push_back({line.substr(10), false, ""});
        } else if (!out.empty() && line == "-- db: dictionary") {
            out.back().dictionary = true;
        } else if (!out.empty()) {
            out.back().text += line + "\n";
        }
    }
    return out;
}

// Prepares every statement of the text in turn and runs the ones that only read, so that a
// missing column, an ambiguous name or a wrong aggregate is reported with the entry's name.
void checkStatements(sqlite3* db, const Query& q) {
    // The loop walks the text statement by statement: prepare stops after the first statement and
    // sets tail to the rest, which becomes the next starting point.
    const char* pos = q.text.c_str();
    int n = 0;
    while (*pos != '\0') {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        // A failed prepare leaves no tail to continue from, so the rest of the entry goes
        // unchecked and a single failure is reported.
        if (sqlite3_prepare_v2(db, pos, -1, &raw, &tail) != SQLITE_OK) {
            ADD_FAILURE() << q.name << " #" << n << ": " << sqlite3_errmsg(db);
            return;
        }
        StmtPtr st(raw);
        // Only statements that read are stepped, through all rows to the end, so that errors
        // raised while running also show; writing statements are only prepared. Text holding only
        // whitespace or comments prepares to a null statement, which is skipped and not numbered.
        if (st && sqlite3_stmt_readonly(st.get())) {
            int rc;
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            }
            // Stepping that ends in anything other than SQLITE_DONE means an error occurred during
            // the run.
            EXPECT_EQ(rc, SQLITE_DONE) << q.name << " #" << n << ": " << sqlite3_errmsg(db);
        }
        if (st) {
            ++n;
        }
        pos = tail;
    }
    EXPECT_GT(n, 0) << q.name << " holds no statement";
}

TEST(TemplateDb, EveryStatementOfTheDocumentsPreparesAndRuns) {
    std::vector<Query> queries = readQueries();
    // More than 100 entries are required, so an unreadable or truncated file fails here instead of
    // passing with few checks.
    ASSERT_GT(queries.size(), 100u);
    std::set<std::string> names;
    DbPtr project = open(kTemplate);
    DbPtr dictionary = open(kDictionary);
    for (const Query& q : queries) {
        // insert's second member is false for a name seen before, so each name must appear only
        // once.
        EXPECT_TRUE(names.insert(q.name).second) << "duplicate entry " << q.name;
        checkStatements(q.dictionary ? dictionary.get() : project.get(), q);
    }
}

// The checker itself: an ambiguous name and a missing column do fail.
TEST(TemplateDb, StatementCheckReportsAmbiguousAndMissingColumns) {
    // Both statements must fail to prepare. The first names ID, which both joined tables hold; the
    // second names a column ForestLayers does not have. sqlite3_finalize accepts the null left by
    // a failed prepare.
    DbPtr db = open(kTemplate);
    for (const char* sql : {"Select ID From d_ReportRates rr Left Join Frp_Reproductions fr On "
                            "fr.ReportRate_ID = rr.ID",
                            "Select Comment From ForestLayers"}) {
        sqlite3_stmt* raw = nullptr;
        EXPECT_NE(sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr), SQLITE_OK) << sql;
        sqlite3_finalize(raw);
    }
}

// ---------------------------------------------------------------------------------------------
// The development project's section tree

// Section number -> section code of the sections the XML writer looks up.
const std::map<int, std::string> kSectionCodes = {
    {2, "infolistQuartersTaxationUnit"},
    {4, "infodistributionSpecialPurpose"},
    {5, "infoaverageTaxationRates"},
    {7, "infospeciallyProtectedNaturalAreas"},
    {8, "infocontamination"},
    {9, "inforarePlantsAnimals"},
    {10, "infosurveys"},
    {11, "infoencumbrances"},
    {13, "objectslocationObject"},
    {14, "objectsvolumeCuttings"},
    {16, "measurescharacteristicFireClasses"},
    {17, "measurescharacteristicWaterObjects"},
    {18, "measuresdesignedFirePrevention"},
    {19, "measuresfireEquipment"},
    {20, "measuresprevention"},
    {21, "measuresfociHarmfulOrganisms"},
    {22, "measuresdamageDeath"},
    {23, "measuressanitaryRecreationalMeasures"},
    {24, "measureszonesRadioactiveContamination"},
    {25, "measureslistTaxationUnitRadioactiveZone"},
    {26, "measuresareaNeedReforestation"},
    {27, "measuresreforestationPlan"},
    {28, "measureslistReforestation"},
    {29, "measureslistForestCare"},
    {30, "measuresareaForestCare"},
    {31, "measureslistProtection"},
    {34, "woodHarvestingvolumeCuttingsWood"},
    {35, "woodHarvestingvolumeCuttingsWoodOnAgriculturalLands"},
    {36, "woodHarvestinglocationCuttingsWood"},
    {37, "woodHarvestinglocationCuttingsWoodOnAgriculturalLands"},
    {39, "resinHarvestingvolumeResourceResin"},
    {40, "resinHarvestinglocationResourceResin"},
    {42, "nonTimberResourcesHarvestingvolumeResource"},
    {43, "nonTimberResourcesHarvestinglocationResource"},
    {45, "foodForestrResourcesHarvestingvolumeResource"},
    {46, "foodForestrResourcesHarvestinglocationResource"},
    {48, "huntinglocationObject"},
    {49, "huntinglocationMeasure"},
    {51, "agriculturevolumeResource"},
    {52, "agriculturelocationResource"},
    {54, "fishingcharacteristicsWork"},
    {55, "fishinglocationObject"},
    {57, "researchActivitiescharacteristicsWork"},
    {58, "researchActivitieslocationMeasure"},
    {60, "recreationtreeRegister"},
    {61, "recreationlocationCapitalObject"},
    {62, "recreationlocationNonCapitalObject"},
    {63, "recreationvolumeCuttings"},
    {65, "forestPlantationscharacteristicsWork"},
    {66, "forestPlantationslocationWork"},
    {68, "forestNurseriescharacteristicsWork"},
    {69, "forestNurserieslocationWork"},
    {71, "plantGrowingcharacteristicsWork"},
    {72, "plantGrowinglocationMeasure"},
    {74, "geologycharacteristicsWork"},
    {75, "geologylocationObject"},
    {76, "geologyvolumeCuttings"},
    {77, "geologylocationMeasure"},
    {79, "hydrologycharacteristicsWork"},
    {80, "hydrologylocationObject"},
    {81, "hydrologyvolumeCuttings"},
    {83, "linearObjectscharacteristicsWork"},
    {84, "linearObjectslocationObject"},
    {85, "linearObjectsvolumeCuttings"},
    {87, "timberProcessingcharacteristicsWork"},
    {88, "timberProcessinglocationObject"},
    {89, "timberProcessingvolumeCuttings"},
    {91, "surveyWorkcharacteristicsWork"},
};

// Walks the tree the way the project dialog builds it: the rows of one level and parent in ID
// order, each followed by its own children.
void walk(sqlite3* db, int level, int parent, std::vector<int>& order, int depth = 0) {
    // The depth limit stops the recursion if Parent_Id ever forms a cycle. An ASSERT in a void
    // function returns only from this call.
    ASSERT_LT(depth, 10);
    // Children are looked up at the next level with this row's ID as parent, in ID order; the IDs
    // come back as text and are turned into ints.
    std::vector<std::string> ids =
        column(db, "Select ID From d_DocumentStruct Where Level=" + std::to_string(level) +
                       " and Parent_Id=" + std::to_string(parent) + " Order By Id");
    for (const std::string& id : ids) {
        order.push_back(std::stoi(id));
        walk(db, level + 1, std::stoi(id), order, depth + 1);
    }
}

TEST(DocumentStruct, NinetyOneSectionsInPreOrderOfTheirIds) {
    DbPtr db = open(kTemplate);
    // Exactly 91 sections must exist.
    EXPECT_EQ(one(db.get(), "Select count(*) From d_DocumentStruct"), "91");
    std::vector<int> order;
    walk(db.get(), 1, 0, order);
    std::vector<int> expected(91);
    for (int i = 0; i < 91; ++i) {
        expected[i] = i + 1;
    }
    // A pre-order walk from level 1 under parent 0 must visit 1, 2, … 91. So every section is
    // reachable from the top, none sits at the wrong level or under a missing parent, and the IDs
    // follow the order in which the dialog shows the sections.
    EXPECT_EQ(order, expected);
    // No section name may be empty or consist only of spaces.
    EXPECT_EQ(one(db.get(), "Select count(*) From d_DocumentStruct Where trim(Name) = ''"), "0");
}

TEST(DocumentStruct, SeedingTheProjectCopyGivesTheSectionCodes) {
    TemplateCopy copy;
    // Each section's code is built by joining Id_Row and ID_Table of its d_DocumentStruct row, and
    // is stored under the section's ID.
    exec(copy.db(),
         "Insert Into Pol_DocumentStructure (ID, ID_Table) Select ID, (Id_Row || ID_Table) From "
         "d_DocumentStruct Order By ID");
    EXPECT_EQ(one(copy.db(), "Select count(*) From Pol_DocumentStructure"), "91");
    // The built codes are compared section by section with the codes the writer looks up.
    for (const auto& [section, code] : kSectionCodes) {
        EXPECT_EQ(one(copy.db(), "Select Id_Table From Pol_DocumentStructure Where ID = " +
                                     std::to_string(section)),
                  code)
            << "section " << section;
    }
    // A code names one section only, so the writer's look-up by code finds its own section.
    EXPECT_EQ(
        one(copy.db(), "Select count(*) - count(distinct ID_Table) From Pol_DocumentStructure"),
        "0");
}

// ---------------------------------------------------------------------------------------------
// Codes and seed rows

TEST(Codes, KeepLeadingZerosThroughInsertSelectAndCompare) {
    // Runs on a copy, because the test writes.
    TemplateCopy copy;
    sqlite3* db = copy.db();
    // The paste writes every value as a double-quoted literal; the editors bind text.
    exec(db, "Insert Into Frp_Header (Subject_ID, Forestry_ID) Values (\"05\", '05:0007')");
    exec(db,
         "Insert Into Frp_Reproductions (ReportRate_ID, UnitType_ID, Quarter, TaxationUnit, "
         "Value) Values (\"300\", \"006\", \"012\", \"07\", \"1.5\")");
    // With DQS on, "05" is a text literal, so the column keeps it as text with its leading zero. A
    // comparison with '5' then finds nothing, because text is compared as text.
    EXPECT_EQ(one(db, "Select Subject_ID From Frp_Header"), "05");
    EXPECT_EQ(one(db, "Select typeof(Subject_ID) From Frp_Header"), "text");
    EXPECT_EQ(one(db, "Select count(*) From Frp_Header Where Subject_ID = '05'"), "1");
    EXPECT_EQ(one(db, "Select count(*) From Frp_Header Where Subject_ID = '5'"), "0");
    // The leading zeros of unit, quarter and taxation unit survive as well, and "006" finds its
    // unit in d_UnitTypes.
    EXPECT_EQ(one(db,
                  "Select UnitType_ID || '|' || Quarter || '|' || TaxationUnit From "
                  "Frp_Reproductions"),
              "006|012|07");
    EXPECT_EQ(one(db,
                  "Select d.ShortName From Frp_Reproductions f Inner Join d_UnitTypes d On "
                  "d.ID = f.UnitType_ID"),
              "м");
    // Quoted numbers still arrive as numbers: the report line's key and the amount.
    EXPECT_EQ(one(db, "Select typeof(ReportRate_ID) || typeof(Value) From Frp_Reproductions"),
              "integerreal");
}

TEST(Codes, DictionaryCodesHaveTheFormsTheRecordCopyLeavesAlone) {
    DbPtr db = open(kTemplate);
    // Any code outside these forms would be taken for an older database's code and converted.
    EXPECT_EQ(one(db.get(), "Select count(*) From d_Subjects Where length(ID) <> 2"), "0");
    EXPECT_EQ(one(db.get(), "Select count(*) From d_Forestries Where instr(ID, ':') = 0"), "0");
    EXPECT_EQ(one(db.get(), "Select count(*) From d_SubForestries Where instr(ID, ':') = 0"), "0");
    for (const char* t : {"d_ExAuthorities", "d_LandCategories", "d_TypeCuttings"}) {
        // Each of these tables needs codes of at least four characters. The row count is checked
        // too, so an empty table cannot pass.
        EXPECT_EQ(one(db.get(), std::string("Select count(*) From ") + t + " Where length(ID) < 4"),
                  "0")
            << t;
        EXPECT_NE(one(db.get(), std::string("Select count(*) From ") + t), "0") << t;
    }
    // What the dictionaries point at is written in the same forms.
    EXPECT_EQ(one(db.get(), "Select count(*) From d_Forestries Where length(Subject_ID) <> 2"),
              "0");
    EXPECT_EQ(
        one(db.get(), "Select count(*) From d_SubForestries Where instr(Forestry_ID, ':') = 0"),
        "0");
    EXPECT_EQ(one(db.get(), "Select count(*) From d_Tracts Where instr(SubForestry_ID, ':') = 0"),
              "0");
}

TEST(Seeds, HoldTheRowsTheDocumentsNameByCode) {
    DbPtr db = open(kTemplate);
    // The seed rows that documents name by code must exist.
    EXPECT_EQ(column(db.get(), "Select ID From d_Partners Order By ID"),
              (std::vector<std::string>{"0", "1", "2"}));
    // BETWEEN compares these codes as text; all three farms have to be present.
    EXPECT_EQ(column(db.get(), "Select ID From d_Farms Where ID Between '3510001' And '3510003'"),
              (std::vector<std::string>{"3510001", "3510002", "3510003"}));
    // Report lines of the three reports; 126 is the fire-security line the dialog treats apart.
    for (const char* type : {"1", "2", "3"}) {
        EXPECT_NE(
            one(db.get(),
                std::string("Select count(*) From d_ReportRates Where RateType_ID = ") + type),
            "0")
            << type;
    }
    EXPECT_EQ(one(db.get(), "Select RateType_ID From d_ReportRates Where ID = 126"), "1");
    // Numbering and measure code must be filled for every report line, and each line of type 2
    // must have a group name.
    EXPECT_EQ(one(db.get(),
                  "Select count(*) From d_ReportRates Where RowNn Is Null Or Nn Is Null "
                  "Or Measure_Code Is Null"),
              "0");
    EXPECT_EQ(one(db.get(),
                  "Select count(*) From d_ReportRates Where RateType_ID = 2 And "
                  "ifnull(Grp_name, '') = ''"),
              "0");
    // The development project's pickers list only kinds of cutting with a project text.
    EXPECT_NE(one(db.get(), "Select count(*) From d_TypeCuttings Where Content_POL not null"), "0");
    // Each of these dictionaries must hold at least one seed row.
    for (const char* t :
         {"d_Documents", "d_Countries", "d_UsageTypes", "d_UnitTypes", "d_Subjects", "d_Forestries",
          "d_SubForestries", "d_Tracts", "d_Trees", "d_Objects", "d_Measures", "d_Resources",
          "d_SpecialPurposes", "d_ProtectionCategories", "d_FormCuttings", "d_ObjectStates"}) {
        EXPECT_NE(one(db.get(), std::string("Select count(*) From ") + t), "0") << t;
    }
}

TEST(Seeds, EmptyForestCareSectionPrintsThreeNamedFarms) {
    DbPtr db = open(kTemplate);
    // The statement joins three one-row selects with union, and each row's Farm is a subquery by
    // farm code written as a double-quoted literal. Count(*) over the empty Pol_AreaForestCare
    // still yields a row, so three rows come back even with no data. The rows differ by Farm_ID,
    // so union keeps all three.
    std::vector<std::string> farms = column(
        db.get(),
        "Select Farm From (Select Count(*) as Empty, 0 as ID, \"3510001\" as Farm_ID, (Select "
        "Content From d_Farms Where Id = \"3510001\") as Farm From Pol_AreaForestCare union Select "
        "Count(*), 0, \"3510002\", (Select Content From d_Farms Where Id = \"3510002\") From "
        "Pol_AreaForestCare union Select Count(*), 0, \"3510003\", (Select Content From d_Farms "
        "Where Id = \"3510003\") From Pol_AreaForestCare Order By Farm_Id)");
    ASSERT_EQ(farms.size(), 3u);
    for (const std::string& f : farms) {
        // A "<null>" here would mean a farm code missing from d_Farms.
        EXPECT_NE(f, "<null>");
    }
}

// ---------------------------------------------------------------------------------------------
// The catalogue lists of the sources in the delivered template

const std::string kCatalogs = std::string(FORESTRY_SOURCE_DIR) + "data/catalogs/";

// Reads a list from the source tree's catalogue folder.
dbbuild::CsvTable catalogue(const std::string& file) {
    return dbbuild::readCsvFile(kCatalogs + file);
}

// Returns the cell of the named column with its whitespace normalised as the loader does it, so
// names compare equal to what the template holds.
std::string cell(const dbbuild::CsvTable& t, const dbbuild::CsvRow& r, const char* column) {
    return dbbuild::normaliseSpace(r[t.column(column)]);
}

TEST(Catalogues, EveryListFillsItsDictionaryWithAllItsNamedEntries) {
    const struct {
        const char* file;
        const char* table;
    } lists[] = {
        {"subject.csv", "d_Subjects"},
        {"executiveAuthority.csv", "d_ExAuthorities"},
        {"landType.csv", "d_LandTypes"},
        {"forestry.csv", "d_Forestries"},
        {"subforestry.csv", "d_SubForestries"},
        {"tract.csv", "d_Tracts"},
        {"municipalDistrict.csv", "d_MunicipalDistricts"},
        {"tree.csv", "d_Trees"},
        {"object.csv", "d_Objects"},
        {"measure.csv", "d_Measures"},
        {"unitType.csv", "d_UnitTypes"},
        {"usageType.csv", "d_UsageTypes"},
        {"resource.csv", "d_Resources"},
        {"wood.csv", "d_Woods"},
        {"specialPurpose.csv", "d_SpecialPurposes"},
        {"protectionCategory.csv", "d_ProtectionCategories"},
        {"typeCutting.csv", "d_TypeCuttings"},
        {"reportRate.csv", "d_ReportRates"},
        {"reportRateType.csv", "d_ReportRateTypes"},
    };
    DbPtr db = open(kTemplate);
    for (const auto& l : lists) {
        const dbbuild::CsvTable t = catalogue(l.file);
        // Rows whose name is empty after normalising are not counted, since the loader makes no
        // entry of them.
        size_t named = 0;
        for (const dbbuild::CsvRow& r : t.rows) {
            named += cell(t, r, "name").empty() ? 0 : 1;
        }
        // A list with no named row would let an empty table pass, so at least one named row is
        // required.
        EXPECT_GT(named, 0u) << l.file;
        // The dictionary must hold exactly one row per named entry: a list with 10 named rows and
        // one row without a name needs exactly 10 rows in its table.
        EXPECT_EQ(one(db.get(), std::string("Select count(*) From ") + l.table),
                  std::to_string(named))
            << l.file;
    }
}

// What a header's look-ups list for a subject: the authorities, forestries and municipal
// districts whose Subject_ID is the subject's key, as the catalogue lists give them for it.
TEST(Catalogues, EverySubjectListsItsAuthoritiesForestriesAndDistrictsAsTheListsDo) {
    DbPtr db = open(kTemplate);
    const struct {
        const char* file;
        const char* sql;  // code and name of the subject's rows, the subject's key bound
    } lists[] = {
        {"executiveAuthority.csv",
         "Select Value || '|' || Content From d_ExAuthorities Where Subject_ID = ?"},
        {"forestry.csv", "Select Value || '|' || Content From d_Forestries Where Subject_ID = ?"},
        {"municipalDistrict.csv",
         "Select ID || '|' || Content From d_MunicipalDistricts Where Subject_ID = ?"},
    };
    const dbbuild::CsvTable subjects = catalogue("subject.csv");
    // subject.csv must have 85 rows.
    ASSERT_EQ(subjects.rows.size(), 85u);
    std::map<std::string, std::string> keyOf;  // the list's subject code -> the template's key
    for (const dbbuild::CsvRow& r : subjects.rows) {
        sqlite3_stmt* raw = nullptr;
        // Each subject of the list is looked up in the template by its name; a name missing there
        // stops the test at the ASSERT below.
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), "Select ID From d_Subjects Where Content = ?", -1,
                                     &raw, nullptr),
                  SQLITE_OK);
        StmtPtr st(raw);
        const std::string name = cell(subjects, r, "name");
        sqlite3_bind_text(raw, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW) << name;
        // Maps the list's subject code to the template's key, which is the value Subject_ID holds
        // in the other dictionaries.
        keyOf[cell(subjects, r, "id")] = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    }
    for (const auto& l : lists) {
        const dbbuild::CsvTable t = catalogue(l.file);
        // A multiset keeps duplicates, so an entry listed twice must also be held twice.
        std::map<std::string, std::multiset<std::string>> listed;  // subject code -> entries
        for (const dbbuild::CsvRow& r : t.rows) {
            // Entries are keyed by the list's own subject code and written as code and name, the
            // same shape the statement builds from Value or ID and Content.
            listed[cell(t, r, "subjectId")].insert(cell(t, r, "id") + "|" + cell(t, r, "name"));
        }
        size_t subjectsWithRows = 0;
        for (const auto& [code, key] : keyOf) {
            sqlite3_stmt* raw = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db.get(), l.sql, -1, &raw, nullptr), SQLITE_OK);
            StmtPtr st(raw);
            // The template's key is bound, so the statement finds what a header's look-up finds
            // for that subject.
            sqlite3_bind_text(raw, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            std::multiset<std::string> held;
            while (sqlite3_step(raw) == SQLITE_ROW) {
                held.insert(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
            }
            const auto it = listed.find(code);
            // The held rows must equal the listed ones for the subject, and a subject absent from
            // the list must hold none.
            EXPECT_EQ(held, it == listed.end() ? std::multiset<std::string>() : it->second)
                << l.file << " subject " << code;
            subjectsWithRows += held.empty() ? 0 : 1;
        }
        // Every entry of the list belongs to one of the subjects.
        EXPECT_EQ(listed.size(), subjectsWithRows) << l.file;
    }
    // The lists give every subject its authorities and districts.
    EXPECT_EQ(one(db.get(),
                  "Select count(*) From d_Subjects s Where Not Exists (Select 1 From "
                  "d_ExAuthorities a Where a.Subject_ID = s.ID) Or Not Exists (Select 1 From "
                  "d_MunicipalDistricts m Where m.Subject_ID = s.ID)"),
              "0");
}

// ---------------------------------------------------------------------------------------------
// Triggers

TEST(Triggers, NewTaxationHeaderGetsItsLocationAndKeepsTheLink) {
    TemplateCopy copy;
    sqlite3* db = copy.db();
    // A header inserted with the triggers on gets a new ForestLocations row, whose ID is written
    // into its Location_ID.
    exec(db, "Insert Into TDC_Header (TdcNumber) Values (Null)");
    // SQLite restores the last insert rowid when a trigger finishes, so this is the header's rowid
    // even though the trigger inserted a row after it.
    sqlite3_int64 header = sqlite3_last_insert_rowid(db);
    // The key handed back is the header's, not the location row's made by the trigger.
    EXPECT_EQ(std::to_string(header), one(db, "Select max(ID) From TDC_Header"));
    std::string location = one(db, "Select Location_ID From TDC_Header");
    // The link exists and points at a real location row.
    EXPECT_NE(location, "<null>");
    EXPECT_EQ(one(db, "Select count(*) From ForestLocations Where ID = " + location), "1");
    // The dialog writes back the value it read before the link existed.
    exec(db, "Update TDC_Header Set TdcNumber = '7', Location_ID = Null Where ID = " +
                 std::to_string(header));
    // The Null written to Location_ID does not stick while TdcNumber does, so the link survives as
    // "<location>/7".
    EXPECT_EQ(one(db, "Select Location_ID || '/' || TdcNumber From TDC_Header"), location + "/7");
}

TEST(Triggers, LocationOfAnUnlinkedHeaderBecomesItsLocation) {
    TemplateCopy copy;
    sqlite3* db = copy.db();
    // With the switch off, the header is created without a location.
    exec(db, "Update Settings Set Param_Value = 'off' Where Param_Name = 'triggers_state'");
    exec(db, "Insert Into TDC_Header (TdcNumber) Values ('1')");
    EXPECT_EQ(one(db, "Select Location_ID From TDC_Header"), "<null>");
    exec(db, "Update Settings Set Param_Value = 'on' Where Param_Name = 'triggers_state'");
    // Once the switch is on, inserting a location links it to the header that has none; the join
    // on the single header then finds quarter 12.
    exec(db, "Insert Into ForestLocations (Quarter) Values ('12')");
    EXPECT_EQ(one(db,
                  "Select l.Quarter From TDC_Header h Inner Join ForestLocations l On l.ID = "
                  "h.Location_ID"),
              "12");
}

TEST(Triggers, DoNothingWhileSwitchedOff) {
    TemplateCopy copy;
    sqlite3* db = copy.db();
    exec(db, "Update Settings Set Param_Value = 'off' Where Param_Name = 'triggers_state'");
    // What the upgrade does: rows arrive with their own keys and links, untouched.
    exec(db, "Insert Into ForestLocations (ID, Quarter) Values (40, '3')");
    exec(db, "Insert Into TDC_Header (ID, Location_ID) Values (7, Null)");
    exec(db, "Update TDC_Header Set Location_ID = 40 Where ID = 7");
    exec(db, "Update TDC_Header Set Location_ID = Null Where ID = 7");
    // There is still one location, so no trigger made another for the header, and the Null written
    // last stays, unlike with the switch on.
    EXPECT_EQ(one(db, "Select count(*) From ForestLocations"), "1");
    EXPECT_EQ(one(db, "Select Location_ID From TDC_Header"), "<null>");
    // Every trigger of the template asks the switch.
    for (const std::string& sql :
         column(db, "Select sql From sqlite_master Where type = 'trigger'")) {
        // Each trigger's SQL must name the setting; the text search shows only that it is
        // mentioned.
        EXPECT_NE(sql.find("triggers_state"), std::string::npos) << sql;
    }
}

}  // namespace
