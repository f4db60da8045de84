#pragma once

// Owning handles of the SQLite C API objects. The C API stays out of the callers' includes: its
// structs are only declared here.

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

struct SqliteCloser {
    void operator()(sqlite3* db) const noexcept;  // sqlite3_close_v2
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept;  // sqlite3_finalize
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

}  // namespace db
