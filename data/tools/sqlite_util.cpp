/*
 * Wraps db::Statement for the build tool so that every SQLite failure surfaces as
 * std::runtime_error carrying SQLite's message. execScript steps through a script one statement at
 * a time, using the byte count each parse consumed to find the next statement. exec runs a single
 * string through it, and Inserter prepares one INSERT and rebinds it for each row.
 */
#include "data/tools/sqlite_util.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

#include "platform/base/error.h"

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
        qsizetype used = 0;
        try {
            db::Statement stmt = db::Statement::first(db, QByteArrayView(pos, end - pos), &used);
            if (stmt.isValid()) {
                stmt.run();
            }
        } catch (const base::Error&) {
            throw std::runtime_error(name + ":" + std::to_string(lineOf(script, pos)) + ": " +
                                     sqlite3_errmsg(db));
        }
        // Stops when the parse consumed nothing, so the loop cannot spin on the same position.
        if (used <= 0) {
            break;
        }
        pos += used;
    }
}

void exec(sqlite3* db, const std::string& sql) {
    // Errors read "statement:<line>: <message>".
    execScript(db, sql, "statement");
}

db::Statement prepare(sqlite3* db, const std::string& sql) {
    try {
        return db::Statement(db, QByteArrayView(sql));
    } catch (const base::Error&) {
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
    }
}

Inserter::Inserter(sqlite3* db, const std::string& table, const std::vector<std::string>& columns)
    : db_(db), table_(table) {
    std::string names;
    std::string marks;
    for (const std::string& c : columns) {
        names += (names.empty() ? "" : ", ") + c;
        marks += marks.empty() ? "?" : ", ?";
    }
    // E.g. columns ID and Content give "INSERT INTO t (ID, Content) VALUES (?, ?)".
    stmt_ = prepare(db, "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")");
}

void Inserter::insert(const std::vector<std::optional<std::string>>& values) {
    try {
        // Reset before binding, so one prepared statement serves every row; parameters are
        // numbered from 1 in the order of values.
        stmt_.reset();
        for (size_t i = 0; i < values.size(); ++i) {
            int index = static_cast<int>(i) + 1;
            if (values[i]) {
                stmt_.bindText(index, *values[i]);
            } else {
                stmt_.bindNull(index);
            }
        }
        stmt_.run();
    } catch (const base::Error&) {
        throw std::runtime_error(table_ + ": " + sqlite3_errmsg(db_));
    }
}

}  // namespace dbbuild
