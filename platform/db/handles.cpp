/*
 * Gives the two SQLite handle deleters their bodies, so sqlite3.h stays out of the callers'
 * includes.
 */
#include "platform/db/handles.h"

#include <sqlite3.h>

namespace db {

void SqliteCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}
void StatementFinalizer::operator()(sqlite3_stmt* stmt) const noexcept {
    sqlite3_finalize(stmt);
}

}  // namespace db
