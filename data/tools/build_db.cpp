// forestry_build_db: makes one of the delivered databases from its SQL sources.
//
//   forestry_build_db --list SOURCES.list --out FILE [--catalogs DIR]
//
// With --catalogs, DIR must hold every catalogue list the loader knows, and the dictionaries
// take their rows from them; without it they keep the seed rows of the sources.
//
// The list names the SQL files (relative to the list's folder), one a line, '#' starts a
// comment. The database is written to FILE.tmp and renamed over FILE only when every source ran,
// the catalogues loaded and the integrity checks passed, so a failed build never leaves a
// half-made database where the application looks for one.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/tools/catalogs.h"
#include "data/tools/sqlite_util.h"

namespace fs = std::filesystem;
using namespace dbbuild;

namespace {

struct Options {
    std::string list;
    std::string out;
    std::string catalogs;
};

Options parseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw std::runtime_error("missing value after " + a);
            }
            return argv[++i];
        };
        if (a == "--list") {
            o.list = next();
        } else if (a == "--out") {
            o.out = next();
        } else if (a == "--catalogs") {
            o.catalogs = next();
        } else {
            throw std::runtime_error("unknown argument " + a);
        }
    }
    if (o.list.empty() || o.out.empty()) {
        throw std::runtime_error(
            "usage: forestry_build_db --list FILE --out FILE [--catalogs DIR]");
    }
    return o;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + p.string());
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> readList(const fs::path& list) {
    std::vector<fs::path> files;
    std::istringstream in(readFile(list));
    std::string line;
    while (std::getline(in, line)) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        size_t b = line.find_first_not_of(" \t\r");
        size_t e = line.find_last_not_of(" \t\r");
        if (b == std::string::npos) {
            continue;
        }
        files.push_back(list.parent_path() / line.substr(b, e - b + 1));
    }
    return files;
}

void check(sqlite3* db, const std::string& pragma, const char* good) {
    db::Statement st = prepare(db, pragma);
    std::string problems;
    while (st.step()) {
        std::string row;
        for (int c = 0; c < st.columnCount(); ++c) {
            const QByteArrayView t = st.textBytes(c);
            row += (c ? " " : "") + std::string(t.data(), static_cast<size_t>(t.size()));
        }
        if (good == nullptr || row != good) {
            problems += row + "\n";
        }
    }
    if (!problems.empty()) {
        throw std::runtime_error(pragma + " failed:\n" + problems);
    }
}

void build(const Options& o) {
    fs::path out(o.out);
    fs::path tmp = out;
    tmp += ".tmp";
    fs::remove(tmp);
    std::vector<fs::path> sources = readList(o.list);
    try {
        sqlite3* raw = nullptr;
        int rc =
            sqlite3_open_v2(tmp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db::SqliteHandle db(raw);
        if (rc != SQLITE_OK) {
            throw std::runtime_error("cannot create " + tmp.string() + ": " + sqlite3_errmsg(raw));
        }
        // Sources write literals in single quotes; refuse the double-quoted form so that a
        // misspelt column name never passes as a string.
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        exec(db.get(), "PRAGMA foreign_keys = ON");
        exec(db.get(), "BEGIN");
        for (const fs::path& src : sources) {
            execScript(db.get(), readFile(src), src.filename().string());
        }
        if (!o.catalogs.empty()) {
            const std::vector<std::string> missing = missingCatalogs(o.catalogs);
            if (!missing.empty()) {
                std::string names;
                for (const std::string& m : missing) {
                    names += (names.empty() ? "" : ", ") + m;
                }
                throw std::runtime_error("the catalogue folder " + o.catalogs + " lacks " + names);
            }
            CatalogLoad loaded = loadCatalogs(db.get(), o.catalogs);
            std::cout << out.filename().string() << ": " << loaded.files.size()
                      << " catalogues loaded from " << o.catalogs << "\n";
            for (const std::string& note : loaded.notes) {
                std::cout << "  " << note << "\n";
            }
        }
        exec(db.get(), "COMMIT");
        check(db.get(), "PRAGMA integrity_check", "ok");
        check(db.get(), "PRAGMA foreign_key_check", nullptr);
        exec(db.get(), "VACUUM");
    } catch (...) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw;
    }
    fs::rename(tmp, out);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        build(parseArgs(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "forestry_build_db: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
