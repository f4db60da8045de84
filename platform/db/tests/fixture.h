#pragma once

#include <sqlite3.h>

#include <QString>
#include <stdexcept>
#include <string>

#include "platform/testsupport/tempdir.h"

namespace dbtest {

// Creates a database file from SQL text with the bare C API, so that the layer under test
// never creates the files it opens.
inline QString makeDatabase(const testsupport::TempDir& dir, const char* sql,
                            const QString& name = QStringLiteral("test.db")) {
    const QString path = dir.file(name);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        throw std::runtime_error("cannot create the fixture database");
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        throw std::runtime_error("fixture SQL failed: " + message);
    }
    return path;
}

// The most memory SQLite held at once, beyond what it held at construction, from then until
// peak(): what a copy of a large cell costs (the page caches of the connections included).
class SqlitePeak {
  public:
    SqlitePeak() : base_(sqlite3_memory_used()) { sqlite3_memory_highwater(1); }
    long long peak() const { return sqlite3_memory_highwater(0) - base_; }

  private:
    long long base_;
};

}  // namespace dbtest
