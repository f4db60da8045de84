/*
 * Fills the template database's dictionary tables from the catalogue CSV files in one folder.
 * loadCatalogs first reads the land-type names and the forestry and sub-forestry codes into a
 * shared Context, because later columns look them up. It then loads each table-driven Catalog from
 * simpleCatalogs through loadRows, and finally the three lists with their own shape: objects,
 * protection categories and report rates. Every loader empties its tables before inserting, and
 * files absent from the folder are passed over. Skipped rows are collected as notes and returned
 * with the names of the loaded files.
 */
#include "data/tools/catalogs.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "data/tools/csv.h"
#include "data/tools/sqlite_util.h"

namespace dbbuild {

namespace {

using Value = std::optional<std::string>;

// Turns an empty field into SQL NULL, so a blank catalogue cell is never stored as an empty
// string.
Value orNull(const std::string& s) {
    if (s.empty()) {
        return std::nullopt;
    }
    return s;
}

// True only for a non-empty string of ASCII digits; padCode relies on the empty case being false,
// so an empty code stays empty.
bool allDigits(const std::string& s) {
    if (s.empty()) {
        return false;
    }
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// One row of a catalogue file with access by column name.
class Row {
  public:
    // Holds references only: the CsvTable and CsvRow must outlive the Row, which the loaders
    // ensure by building it inside their loop over csv.rows.
    Row(const CsvTable& t, const CsvRow& r) : table_(t), row_(r) {}
    std::string operator[](std::string_view name) const {
        // Each lookup searches the header and throws when the column is absent; readCsvFile sizes
        // every row to the header width, so the index is in range.
        return normaliseSpace(row_[table_.column(name)]);
    }

  private:
    const CsvTable& table_;
    const CsvRow& row_;
};

// State shared by all loaders of one run: the folder, the lookups built before any table loads,
// and the notes returned to the caller.
struct Context {
    std::string dir;
    std::map<std::string, std::string> landTypeNames;  // catalogue land type -> its name
    std::map<std::string, std::string> forestryIds;    // catalogue forestry -> dictionary ID
    std::map<std::string, std::string> subForestryIds;
    std::vector<std::string> notes;  // what the build reports about the lists

    std::string path(const char* file) const {
        return (std::filesystem::path(dir) / file).string();
    }
    bool has(const char* file) const { return std::filesystem::exists(path(file)); }
};

struct Column {
    const char* name;
    std::function<Value(const Row&, Context&)> value;
};

// A catalogue that fills one dictionary, one row per catalogue row.
struct Catalog {
    const char* file;
    const char* table;
    std::vector<Column> columns;
};

// Copies a catalogue field as text, with an empty field stored as NULL.
Column text(const char* column, const char* field) {
    return {column, [field](const Row& r, Context&) { return orNull(r[field]); }};
}

// Generic loader: one insert per CSV row, with values in the order of cat.columns, which is also
// the order in which the Inserter binds them.
void loadRows(sqlite3* db, Context& ctx, const Catalog& cat) {
    CsvTable csv = readCsvFile(ctx.path(cat.file));
    exec(db, std::string("DELETE FROM ") + cat.table);
    std::vector<std::string> names;
    for (const Column& c : cat.columns) {
        names.emplace_back(c.name);
    }
    Inserter ins(db, cat.table, names);
    size_t skipped = 0;
    for (const CsvRow& raw : csv.rows) {
        Row row(csv, raw);
        std::vector<Value> values;
        bool named = true;
        for (const Column& c : cat.columns) {
            values.push_back(c.value(row, ctx));
            // Only a column named Content decides whether the row is kept; every other value may
            // be NULL.
            if (std::string_view(c.name) == "Content" && !values.back()) {
                named = false;
            }
        }
        // The published lists carry the odd editorial line (an amendment note in place of an
        // entry); a row without a name is no dictionary entry.
        if (!named) {
            ++skipped;
            continue;
        }
        try {
            ins.insert(values);
        } catch (const std::exception& e) {
            // Prefixes the file name, so a failing insert such as a duplicate ID reads "tree.csv:
            // d_Trees: " followed by SQLite's message.
            throw std::runtime_error(std::string(cat.file) + ": " + e.what());
        }
    }
    if (skipped > 0) {
        ctx.notes.push_back(std::string(cat.file) + ": " + std::to_string(skipped) +
                            " row(s) without a name skipped");
    }
}

// Report lines: the running number and the order of a line count within its report type in
// the catalogue's order; a line's group is the text of its topmost parent.
void loadReportRates(sqlite3* db, Context& ctx) {
    CsvTable csv = readCsvFile(ctx.path("reportRate.csv"));
    // First pass: every row is indexed by its id, so a parent is found whatever order the rows
    // appear in; a repeated id keeps the last row.
    std::map<std::string, std::pair<std::string, std::string>> byId;  // id -> parent, name
    for (const CsvRow& raw : csv.rows) {
        Row r(csv, raw);
        byId[r["id"]] = {r["parentId"], r["name"]};
    }
    // Follows parent links until a row has no parent, or its parent is not in the file, and
    // returns that row's name; e.g. 7 -> 3 -> 1 with 1 parentless gives the name of 1. An unknown
    // id or a chain longer than 32 steps gives an empty string, stored as NULL.
    auto groupName = [&](std::string id) {
        for (int depth = 0; depth < 32; ++depth) {
            auto it = byId.find(id);
            if (it == byId.end()) {
                break;
            }
            if (it->second.first.empty() || byId.count(it->second.first) == 0) {
                return it->second.second;
            }
            id = it->second.first;
        }
        return std::string();
    };
    exec(db, "DELETE FROM d_ReportRates");
    Inserter ins(db, "d_ReportRates",
                 {"ID", "Content", "RateType_ID", "Parent_ID", "RowNn", "RowLine", "Nn",
                  "Measure_Code", "UnitType_ID", "Grp_name"});
    // Counter per report type: the first line of type A gets 1 and the next gets 2, while the
    // first line of type B starts again at 1.
    std::map<std::string, int> counter;
    for (const CsvRow& raw : csv.rows) {
        Row r(csv, raw);
        int n = ++counter[r["reportRateTypeId"]];
        // RowNn and Nn both receive the running number, and Measure_Code repeats the line's id.
        ins.insert({r["id"], r["name"], r["reportRateTypeId"], orNull(r["parentId"]),
                    std::to_string(n), orNull(r["codeLine"]), std::to_string(n), r["id"],
                    orNull(r["unitTypeId"]), orNull(groupName(r["id"]))});
    }
}

// Objects: the catalogue names each object's group by its text; the groups become the rows of
// d_ObjectGroups, numbered in the order they first appear.
void loadObjects(sqlite3* db, Context& ctx) {
    CsvTable csv = readCsvFile(ctx.path("object.csv"));
    exec(db, "DELETE FROM d_Objects");
    exec(db, "DELETE FROM d_ObjectGroups");
    Inserter groups(db, "d_ObjectGroups", {"ID", "Content"});
    Inserter objects(db, "d_Objects", {"ID", "Content", "Kind"});
    // Maps group text to its assigned ID; the first new group gets "1" and the second "2", because
    // the ID is the map size plus one before insertion.
    std::map<std::string, std::string> groupIds;
    for (const CsvRow& raw : csv.rows) {
        Row r(csv, raw);
        std::string group = r["typeObject"];
        Value kind;
        // An object whose group text is empty gets a NULL Kind and creates no group.
        if (!group.empty()) {
            auto it = groupIds.find(group);
            if (it == groupIds.end()) {
                std::string id = std::to_string(groupIds.size() + 1);
                groups.insert({id, group});
                it = groupIds.emplace(group, id).first;
            }
            kind = it->second;
        }
        objects.insert({r["id"], r["name"], kind});
    }
}

// Protection categories: a category with a parent belongs to the parent's group; one without
// forms a group of its own. All groups are those of protective forests (special purpose 1).
void loadProtectionCategories(sqlite3* db, Context& ctx) {
    CsvTable csv = readCsvFile(ctx.path("protectionCategory.csv"));
    exec(db, "DELETE FROM d_ProtectionCategories");
    exec(db, "DELETE FROM d_ProtectionGroups");
    Inserter groups(db, "d_ProtectionGroups", {"ID", "Content", "SpecialPurpose_ID"});
    Inserter cats(db, "d_ProtectionCategories", {"ID", "Content", "ProtectionGroup_ID"});
    // Records the groups already written, so each group is inserted once, named by the first row
    // that creates it.
    std::map<std::string, bool> seen;
    for (const CsvRow& raw : csv.rows) {
        Row r(csv, raw);
        std::string group = r["parentId"];
        std::string groupName = r["parentName"];
        // A top-level category is its own group: id 2 with no parent makes group 2 under its own
        // name, while a row with id 5 and parent 2 joins group 2 and, if it comes first, names it
        // by its parentName field.
        if (group.empty()) {
            group = r["id"];
            groupName = r["name"];
        }
        if (!seen[group]) {
            groups.insert({group, groupName, std::string("1")});
            seen[group] = true;
        }
        cats.insert({r["id"], r["name"], group});
    }
}

// Tree groups follow the first digit of the species code.
Value treeGroup(const std::string& code) {
    // E.g. "312" gives group "3"; an empty code, or one starting with 0 or a non-digit, gives
    // NULL.
    if (code.empty() || code[0] < '1' || code[0] > '9') {
        return std::nullopt;
    }
    return std::string(1, code[0]);
}

// Fills the names that the LandType_name column of d_Forestries looks up; without the file, that
// column stays NULL.
void loadLandTypeNames(Context& ctx) {
    if (!ctx.has("landType.csv")) {
        return;
    }
    CsvTable csv = readCsvFile(ctx.path("landType.csv"));
    for (const CsvRow& raw : csv.rows) {
        Row r(csv, raw);
        ctx.landTypeNames[r["id"]] = r["name"];
    }
}

// Maps each forestry and sub-forestry catalogue code to the ID its own row receives, so that
// sub-forestries and tracts refer to the same IDs; e.g. id "12" in region "5" maps to "05:12".
void mapForestries(Context& ctx) {
    if (ctx.has("forestry.csv")) {
        CsvTable csv = readCsvFile(ctx.path("forestry.csv"));
        for (const CsvRow& raw : csv.rows) {
            Row r(csv, raw);
            ctx.forestryIds[r["id"]] = forestryCode(r["subjectId"], r["id"]);
        }
    }
    if (ctx.has("subforestry.csv")) {
        CsvTable csv = readCsvFile(ctx.path("subforestry.csv"));
        for (const CsvRow& raw : csv.rows) {
            Row r(csv, raw);
            ctx.subForestryIds[r["id"]] = forestryCode(r["subjectId"], r["id"]);
        }
    }
}

// A reference to a forestry (sub-forestry) by its catalogue code: the dictionary ID of that
// row, or, when the catalogue lacks it, the code formed the same way from the row's region.
Value mapped(const std::map<std::string, std::string>& ids, const std::string& code,
             const std::string& subject) {
    if (code.empty()) {
        return std::nullopt;
    }
    auto it = ids.find(code);
    // Falls back to the referring row's own region: a code absent from the map, such as "40" in
    // region "7", becomes "07:40".
    return it != ids.end() ? it->second : forestryCode(subject, code);
}

std::vector<Catalog> simpleCatalogs() {
    // Builds a column function that turns a region code into its two-character form ("5" -> "05"),
    // with an empty field stored as NULL.
    auto subject = [](const char* field) {
        return [field](const Row& r, Context&) -> Value {
            std::string s = r[field];
            return s.empty() ? Value() : subjectCode(s);
        };
    };
    // The order of this list is the order in which loadCatalogs loads the files and
    // missingCatalogs reports them.
    return {
        {"subject.csv", "d_Subjects", {{"ID", subject("id")}, text("Content", "name")}},
        {"landType.csv", "d_LandTypes", {text("ID", "id"), text("Content", "name")}},
        {"executiveAuthority.csv",
         "d_ExAuthorities",
         {{"ID", [](const Row& r, Context&) -> Value { return padCode(r["id"], 4); }},
          text("Content", "name"),
          {"Subject_ID", subject("subjectId")},
          text("LandType_ID", "landTypeId"),
          text("Value", "id"),
          text("ID_OLD", "id")}},
        {"forestry.csv",
         "d_Forestries",
         {{"ID",
           [](const Row& r, Context&) -> Value { return forestryCode(r["subjectId"], r["id"]); }},
          text("Content", "name"),
          {"Subject_ID", subject("subjectId")},
          text("LandType_ID", "landTypeId"),
          {"LandType_name",
           [](const Row& r, Context& ctx) -> Value {
               // Looks up the name read by loadLandTypeNames; an unknown land type or an empty
               // name gives NULL.
               auto it = ctx.landTypeNames.find(r["landTypeId"]);
               return it == ctx.landTypeNames.end() ? Value() : orNull(it->second);
           }},
          text("Value", "id")}},
        {"subforestry.csv",
         "d_SubForestries",
         {{"ID",
           [](const Row& r, Context&) -> Value { return forestryCode(r["subjectId"], r["id"]); }},
          text("Content", "name"),
          {"Subject_ID", subject("subjectId")},
          {"Forestry_ID",
           [](const Row& r, Context& ctx) {
               return mapped(ctx.forestryIds, r["forestryId"], r["subjectId"]);
           }},
          text("Value", "id")}},
        {"tract.csv",
         "d_Tracts",
         {text("ID", "id"),
          text("Content", "name"),
          {"Subject_ID", subject("subjectId")},
          {"SubForestry_ID",
           [](const Row& r, Context& ctx) {
               return mapped(ctx.subForestryIds, r["subForestryId"], r["subjectId"]);
           }}}},
        {"tree.csv",
         "d_Trees",
         {text("ID", "id"),
          text("Content", "name"),
          text("Abbreviation", "abbreviation"),
          {"Grp", [](const Row& r, Context&) { return treeGroup(r["id"]); }}}},
        {"measure.csv", "d_Measures", {text("ID", "id"), text("Content", "name")}},
        {"unitType.csv",
         "d_UnitTypes",
         {text("ID", "id"), text("Content", "name"), text("ShortName", "abbreviation")}},
        {"usageType.csv", "d_UsageTypes", {text("ID", "id"), text("Content", "name")}},
        {"resource.csv",
         "d_Resources",
         {text("ID", "id"), text("Content", "name"), text("UsageType_ID", "usageTypeId")}},
        {"wood.csv",
         "d_Woods",
         {text("ID", "id"), text("Content", "name"), text("Okpd", "okpd"), text("Tnved", "tnved")}},
        {"specialPurpose.csv", "d_SpecialPurposes", {text("ID", "id"), text("Content", "name")}},
        {"typeCutting.csv",
         "d_TypeCuttings",
         {{"ID", [](const Row& r, Context&) -> Value { return padCode(r["id"], 4); }},
          text("Content", "name"),
          text("Content_POL", "name"),
          text("ID_OLD", "id")}},
        {"reportRateType.csv", "d_ReportRateTypes", {text("ID", "id"), text("Content", "name")}},
        // The districts are keyed by their classifier code; their subject takes the form of
        // the other lists' subjects, as the headers filter the districts by it.
        {"municipalDistrict.csv",
         "d_MunicipalDistricts",
         {text("ID", "id"), text("Content", "name"), {"Subject_ID", subject("subjectId")}}},
    };
}

}  // namespace

// Left-pads an all-digit code with zeros, e.g. ("7", 4) -> "0007"; a code that is already wide
// enough, contains a non-digit or is empty comes back unchanged.
std::string padCode(const std::string& code, size_t width) {
    if (!allDigits(code) || code.size() >= width) {
        return code;
    }
    return std::string(width - code.size(), '0') + code;
}

std::string subjectCode(const std::string& catalogCode) {
    return padCode(catalogCode, 2);
}

std::string forestryCode(const std::string& subject, const std::string& catalogCode) {
    // A code that already contains ':' is taken as complete; otherwise the padded region is
    // prepended, e.g. ("5", "12") -> "05:12".
    if (catalogCode.find(':') != std::string::npos) {
        return catalogCode;
    }
    return subjectCode(subject) + ":" + catalogCode;
}

std::vector<std::string> missingCatalogs(const std::string& dir) {
    Context ctx;
    ctx.dir = dir;
    std::vector<std::string> missing;
    for (const Catalog& cat : simpleCatalogs()) {
        if (!ctx.has(cat.file)) {
            missing.emplace_back(cat.file);
        }
    }
    for (const char* file : {"object.csv", "protectionCategory.csv", "reportRate.csv"}) {
        if (!ctx.has(file)) {
            missing.emplace_back(file);
        }
    }
    return missing;
}

CatalogLoad loadCatalogs(sqlite3* db, const std::string& dir) {
    Context ctx;
    ctx.dir = dir;
    // These lookups must be filled before any table loads, because the forestry, sub-forestry and
    // tract columns read them.
    loadLandTypeNames(ctx);
    mapForestries(ctx);
    CatalogLoad result;
    std::vector<std::string>& loaded = result.files;
    for (const Catalog& cat : simpleCatalogs()) {
        if (ctx.has(cat.file)) {
            loadRows(db, ctx, cat);
            loaded.emplace_back(cat.file);
        }
    }
    if (ctx.has("object.csv")) {
        loadObjects(db, ctx);
        loaded.emplace_back("object.csv");
    }
    if (ctx.has("protectionCategory.csv")) {
        loadProtectionCategories(db, ctx);
        loaded.emplace_back("protectionCategory.csv");
    }
    if (ctx.has("reportRate.csv")) {
        loadReportRates(db, ctx);
        loaded.emplace_back("reportRate.csv");
    }
    result.notes = std::move(ctx.notes);
    return result;
}

}  // namespace dbbuild
