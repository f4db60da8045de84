#include "data/tools/sqlite_util.h"

#include <algorithm>
#include <stdexcept>

namespace dbbuild {

namespace {

int lineOf(std::string_view script, const char* at) {
    size_t offset = static_cast<size_t>(at - script.data());
    return 1 + static_cast<int>(std::count(script.begin(), script.begin() + offset, '\n'));
}

}  // namespace

void execScript(sqlite3* db, std::string_view script, const std::string& name) {
    const char* pos = script.data();
    const char* end = script.data() + script.size();
    while (pos < end) {
        // Skip blanks so that the reported line is the statement's first line.
        while (pos < end && (*pos == ' ' || *pos == '\n' || *pos == '\r' || *pos == '\t')) {
            ++pos;
        }
        if (pos >= end) {
            break;
        }
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, pos, static_cast<int>(end - pos), &raw, &tail);
        StmtPtr stmt(raw);
        if (rc != SQLITE_OK) {
            throw std::runtime_error(name + ":" + std::to_string(lineOf(script, pos)) + ": " +
                                     sqlite3_errmsg(db));
        }
        if (stmt) {
            while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                throw std::runtime_error(name + ":" + std::to_string(lineOf(script, pos)) + ": " +
                                         sqlite3_errmsg(db));
            }
        }
        if (tail == nullptr || tail <= pos) {
            break;
        }
        pos = tail;
    }
}

void exec(sqlite3* db, const std::string& sql) {
    execScript(db, sql, "statement");
}

StmtPtr prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
    }
    return StmtPtr(raw);
}

Inserter::Inserter(sqlite3* db, const std::string& table, const std::vector<std::string>& columns)
    : db_(db), table_(table) {
    std::string names;
    std::string marks;
    for (const std::string& c : columns) {
        names += (names.empty() ? "" : ", ") + c;
        marks += marks.empty() ? "?" : ", ?";
    }
    stmt_ = prepare(db, "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")");
}

void Inserter::insert(const std::vector<std::optional<std::string>>& values) {
    sqlite3_reset(stmt_.get());
    sqlite3_clear_bindings(stmt_.get());
    for (size_t i = 0; i < values.size(); ++i) {
        int index = static_cast<int>(i) + 1;
        if (values[i]) {
            sqlite3_bind_text(stmt_.get(), index, values[i]->data(),
                              static_cast<int>(values[i]->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(stmt_.get(), index);
        }
    }
    if (sqlite3_step(stmt_.get()) != SQLITE_DONE) {
        throw std::runtime_error(table_ + ": " + sqlite3_errmsg(db_));
    }
}

}  // namespace dbbuild
