// What the database build tool adds to db::Statement: scripts whose failures name the line of
// the statement, and prepared inserts of catalogue text. Failures are std::runtime_error with
// SQLite's own text: the tool speaks to the developer who runs the build.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/statement.h"

struct sqlite3;

namespace dbbuild {

// Runs every statement of a script; throws std::runtime_error naming the line of the failing
// statement (counted from 1 within the script) and SQLite's message.
void execScript(sqlite3* db, std::string_view script, const std::string& name);

// Runs one statement without results.
void exec(sqlite3* db, const std::string& sql);

db::Statement prepare(sqlite3* db, const std::string& sql);

// A prepared insert whose values are bound as text; an empty optional binds NULL.
class Inserter {
  public:
    Inserter(sqlite3* db, const std::string& table, const std::vector<std::string>& columns);
    void insert(const std::vector<std::optional<std::string>>& values);

  private:
    sqlite3* db_;
    std::string table_;
    db::Statement stmt_;
};

}  // namespace dbbuild
