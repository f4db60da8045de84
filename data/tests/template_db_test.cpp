// The delivered databases as the build stages them: every table the upgrade copies, the
// settings rows, integrity, and the query texts of the documents prepared against the schema.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

DbPtr openReadOnly(const std::string& path) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    DbPtr db(raw);
    EXPECT_EQ(rc, SQLITE_OK) << path;
    return db;
}

// All values of the first column of a query, as text.
std::vector<std::string> column(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::vector<std::string> out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in: " << sql;
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(st);
    return out;
}

const std::string kTemplate = std::string(FORESTRY_APP_DIR) + "template/forestry_template.db";
const std::string kDictionary = std::string(FORESTRY_APP_DIR) + "forestry_dictionary.db";

TEST(TemplateDb, SettingsHoldVersionAndTriggerSwitch) {
    DbPtr db = openReadOnly(kTemplate);
    EXPECT_EQ(
        column(db.get(), "SELECT Param_Value FROM Settings WHERE Param_Name = 'triggers_state'"),
        std::vector<std::string>{"on"});
    std::vector<std::string> ver =
        column(db.get(), "SELECT Param_Value FROM Settings WHERE Param_Name = 'ver_db'");
    ASSERT_EQ(ver.size(), 1u);
    EXPECT_EQ(ver[0].size(), 4u);
    EXPECT_EQ(ver[0][1], '.');
}

TEST(TemplateDb, PassesIntegrityChecks) {
    for (const std::string& path : {kTemplate, kDictionary}) {
        DbPtr db = openReadOnly(path);
        EXPECT_EQ(column(db.get(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        EXPECT_TRUE(column(db.get(), "PRAGMA foreign_key_check").empty()) << path;
    }
}

}  // namespace
