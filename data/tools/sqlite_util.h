// Small RAII layer over the SQLite C API for the database build tool.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbbuild {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Runs every statement of a script; throws std::runtime_error naming the line of the failing
// statement (counted from 1 within the script) and SQLite's message.
void execScript(sqlite3* db, std::string_view script, const std::string& name);

// Runs one statement without results.
void exec(sqlite3* db, const std::string& sql);

StmtPtr prepare(sqlite3* db, const std::string& sql);

// A prepared insert whose values are bound as text; an empty optional binds NULL.
class Inserter {
  public:
    Inserter(sqlite3* db, const std::string& table, const std::vector<std::string>& columns);
    void insert(const std::vector<std::optional<std::string>>& values);

  private:
    sqlite3* db_;
    std::string table_;
    StmtPtr stmt_;
};

}  // namespace dbbuild
