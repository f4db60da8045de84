#include "platform/db/savepoint_rule.h"

#include <sqlite3.h>

#include <QByteArrayView>
#include <algorithm>

namespace db::detail {

namespace {

// The functions whose value is what the connection knows of its last write.
bool tellsLastWrite(const char* name) {
    if (name == nullptr) {
        return false;
    }
    for (const char* known : {"last_insert_rowid", "Last_Insert_Autogen", "changes"}) {
        if (sqlite3_stricmp(name, known) == 0) {
            return true;
        }
    }
    return false;
}

// Whether a statement or a table's declaration may name the FAIL conflict resolution
// ("OR FAIL", "ON CONFLICT FAIL"): the word anywhere, a literal or a comment included, which
// costs no more than a savepoint where none was needed.
bool namesFail(QByteArrayView text) {
    const auto identifier = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || static_cast<unsigned char>(c) >= 0x80;
    };
    for (qsizetype i = 0; i + 4 <= text.size(); ++i) {
        if ((i == 0 || !identifier(text[i - 1])) &&
            sqlite3_strnicmp(text.data() + i, "FAIL", 4) == 0 &&
            (i + 4 == text.size() || !identifier(text[i + 4]))) {
            return true;
        }
    }
    return false;
}

}  // namespace

int SavepointRule::noteCompile(void* data, int action, const char* table, const char* detail,
                               const char*, const char* innerName) {
    auto& notes = *static_cast<CompileNotes*>(data);
    if (innerName != nullptr) {
        notes.inner = true;
    }
    switch (action) {
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            if (innerName == nullptr && table != nullptr) {
                const QByteArrayView name(table);
                if (std::find(notes.written.begin(), notes.written.end(), name) ==
                    notes.written.end()) {
                    notes.written.emplace_back(name.data(), name.size());
                }
            }
            break;
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            break;
        case SQLITE_READ:
            notes.reads = true;
            break;
        case SQLITE_FUNCTION:  // the name comes as the fourth argument
            if (!tellsLastWrite(detail)) {
                notes.functions = true;
            }
            break;
        default:
            notes.other = true;
            break;
    }
    return SQLITE_OK;
}

void SavepointRule::learn(sqlite3* db, sqlite3_stmt* s, StatementFacts& facts) {
    // (The look-up of a table's declaration below is compiled too.)
    const CompileNotes notes = std::move(compiling_);
    compiling_ = CompileNotes();
    facts.writes = sqlite3_stmt_readonly(s) == 0;
    facts.inner = notes.inner;
    facts.plain = !notes.other;
    facts.tellsBack = !facts.writes && facts.plain && !facts.inner && !notes.reads &&
                      !notes.functions && sqlite3_bind_parameter_count(s) == 0;
    facts.failsPartly = namesFail(sqlite3_sql(s));
    for (const QByteArray& table : notes.written) {
        facts.failsPartly = facts.failsPartly || tableNamesFail(db, table);
    }
    facts.span = 0;
}

void SavepointRule::ran(StatementFacts& facts, bool inTransaction) {
    if (!facts.plain) {
        newSpan();
    } else if (inTransaction) {
        facts.span = span_;
    }
}

void SavepointRule::failed(StatementFacts& facts) {
    facts.span = 0;
    if (!facts.plain) {
        newSpan();
    }
}

void SavepointRule::forget() {
    newSpan();
    tableSql_.reset();
}

// Whether the declaration of a table (of the main or the temporary schema) names FAIL; a table
// not found there, or a declaration that cannot be read now, is taken to.
bool SavepointRule::tableNamesFail(sqlite3* db, const QByteArray& table) {
    if (!tableSql_) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                               "COLLATE NOCASE UNION ALL SELECT sql FROM sqlite_temp_master "
                               "WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                               -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return true;
        }
        tableSql_.reset(raw);
    }
    sqlite3_stmt* s = tableSql_.get();
    sqlite3_bind_text(s, 1, table.constData(), static_cast<int>(table.size()), SQLITE_STATIC);
    bool found = false;
    bool fail = false;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        found = true;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        fail = fail || namesFail(QByteArrayView(text, sqlite3_column_bytes(s, 0)));
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return fail || !found || rc != SQLITE_DONE;
}

}  // namespace db::detail
