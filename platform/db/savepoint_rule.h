#pragma once

// Internal to platform/db: when a statement text may run without a savepoint of its own.

#include <QByteArray>
#include <QtGlobal>
#include <vector>

#include "platform/db/handles.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

// What SQLite told the authorizer while it compiled one statement: at the statement's own
// prepare, or inside a step, where SQLite prepares it again after the schema changed.
struct CompileNotes {
    bool inner = false;      // code of a trigger (or of a view) went into it
    bool other = false;      // something beyond reading and writing rows: a schema change, a
                             // transaction or savepoint, a pragma, an attach…
    bool reads = false;      // it reads a table
    bool functions = false;  // it calls a function beyond the ones that tell the last row id
    std::vector<QByteArray> written;  // the tables it writes itself, as named
};

// What one prepared statement does, as SQLite last compiled it, and where it last ran.
struct StatementFacts {
    bool writes = true;       // it may change the database
    bool inner = true;        // a trigger's or a view's code runs in it
    bool plain = false;       // it only reads and writes rows
    bool tellsBack = false;   // it only reads back what the connection knows of its last
                              // write: no table, no parameter, no other function
    bool failsPartly = true;  // it or a table it writes names the FAIL conflict resolution:
                              // a failed run keeps the rows it changed before the failure
    quint64 span = 0;         // the span (see SavepointRule) in which it last ran inside a
                              // transaction; 0: none
};

// Whether a statement text (a post's statements, an ExecSQL text) may run without a savepoint
// of its own and still be all or nothing, a change a trigger passed over included. It trusts
// SQLite to undo a failed statement by itself, and nothing more, so it takes a text only
//   - inside the caller's transaction (outside one every statement may meet a schema another
//     program changed since it was compiled);
//   - where no trigger's or view's code runs in any statement: a trigger may write and then
//     pass the change over (RAISE(IGNORE)), or fail after its writes (RAISE(FAIL));
//   - where no statement, and no table one writes, names FAIL ("OR FAIL", "ON CONFLICT
//     FAIL"): a failed statement then keeps the rows it changed before;
//   - where at most one statement writes, and what follows it only reads back the key it made
//     (no table, no parameter, no other function), which cannot fail;
//   - where every statement only reads and writes rows (no schema change, pragma or
//     transaction of its own), and ran before in this span, so that what SQLite told of it
//     holds for the schema as it is now: a transaction's reads see one schema, and only the
//     connection itself may change it meanwhile.
//
// The connection feeds it: the authorizer's notes of every compile (noteCompile on notes()),
// what each statement does once compiled (learn), a new span at every statement beyond reading
// and writing rows and at every rollback (newSpan), the span in which each statement ran
// (ran); and it asks it before every atomic run (maySkip).
class SavepointRule {
  public:
    // The authorizer the connection installs, with &notes() as its data.
    static int noteCompile(void* notes, int action, const char* table, const char* detail,
                           const char* database, const char* innerName);
    CompileNotes& notes() { return compiling_; }

    // What the statement just compiled does, from the notes of its compile. A table it writes
    // is looked up in the schema (the statement may be mid-step).
    void learn(sqlite3* db, sqlite3_stmt* statement, StatementFacts& facts);

    void newSpan() { ++span_; }
    // A statement ran to its end; inTransaction: inside one of the caller's.
    void ran(StatementFacts& facts, bool inTransaction);
    // A run of it failed: it has not run in this span (and what it began beyond rows may
    // have changed the schema).
    void failed(StatementFacts& facts);

    // The rule above, for the statements of a text, every one of them prepared (Statements:
    // a range of StatementFacts). inTransaction: inside one of the caller's.
    template <typename Statements>
    bool maySkip(bool inTransaction, const Statements& statements) const {
        if (!inTransaction) {
            return false;
        }
        bool wrote = false;
        for (const StatementFacts& s : statements) {
            if (s.span != span_ || s.inner || !s.plain || s.failsPartly ||
                (wrote && !s.tellsBack)) {
                return false;
            }
            wrote = wrote || s.writes;
        }
        return true;
    }

    // Before the connection closes: the statement of the schema look-up goes.
    void forget();

  private:
    bool tableNamesFail(sqlite3* db, const QByteArray& table);

    CompileNotes compiling_;
    quint64 span_ = 1;
    StatementHandle tableSql_;  // tableNamesFail's
};

}  // namespace db::detail
