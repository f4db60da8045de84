/*
 * Wraps one sqlite3_stmt for code that prepares and steps its own SQL, with quoteIdentifier for
 * the names it writes into that SQL. The constructors keep the first statement of the text. first
 * also reports how far the text was consumed, which lets execute walk a script statement by
 * statement. Binds and reads call SQLite directly or go through the detail helpers, and every
 * failing call throws base::Error through fail or sqliteError.
 */
#include "platform/db/statement.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/base/error.h"
#include "platform/db/run_limit.h"
#include "platform/db/sqlite_util.h"

namespace db {

// "a]b" gives `a]b`, and "x`]" gives `x``]`: only grave accents are doubled, since inside accents
// ']' is an ordinary character.
QString quoteIdentifier(const QString& name) {
    if (name.isEmpty()) {
        throw base::Error(QStringLiteral("Недопустимое имя '%1'").arg(name));
    }
    if (!name.contains(u']')) {
        return u'[' + name + u']';
    }
    QString quoted = name;
    quoted.replace(u'`', QStringLiteral("``"));
    return u'`' + quoted + u'`';
}

namespace {

// *used is the byte offset of tail, where the next statement's text begins, or the whole length
// when SQLite gives no tail. Text of only blanks and comments prepares to a null handle with
// SQLITE_OK.
sqlite3_stmt* prepareFirst(sqlite3* db, QByteArrayView sql, qsizetype* used) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    if (rc != SQLITE_OK) {
        // Finalizing a null statement does nothing, so this runs whatever prepare left in raw.
        sqlite3_finalize(raw);
        throw detail::sqliteError(db);
    }
    if (used != nullptr) {
        *used = tail != nullptr ? tail - sql.data() : sql.size();
    }
    return raw;
}

}  // namespace

// Passing nullptr discards the tail, so any text after the first statement is ignored.
Statement::Statement(sqlite3* db, QByteArrayView sql) : stmt_(prepareFirst(db, sql, nullptr)) {}

Statement::Statement(sqlite3* db, const QString& sql)
    : Statement(db, QByteArrayView(sql.toUtf8())) {}

Statement Statement::first(sqlite3* db, QByteArrayView script, qsizetype* used) {
    return Statement(prepareFirst(db, script, used));
}

void Statement::execute(sqlite3* db, QByteArrayView script) {
    while (!script.isEmpty()) {
        qsizetype used = 0;
        Statement st = first(db, script, &used);
        if (!st.isValid()) {
            return;
        }
        st.run();
        // This guard ends the loop if a prepare consumed nothing, since the same text would
        // otherwise be prepared again forever.
        if (used <= 0) {
            return;
        }
        script = script.sliced(used);
    }
}

void Statement::fail() const {
    throw detail::sqliteError(sqlite3_db_handle(stmt_.get()));
}

void Statement::bind(int index, const QVariant& value) {
    detail::bindValue(stmt_.get(), index, value);
}

void Statement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_.get(), index) != SQLITE_OK) {
        fail();
    }
}

void Statement::bindInt64(int index, qint64 value) {
    if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) {
        fail();
    }
}

void Statement::bindDouble(int index, double value) {
    if (sqlite3_bind_double(stmt_.get(), index, value) != SQLITE_OK) {
        fail();
    }
}

void Statement::bindText(int index, QByteArrayView utf8) {
    // Lengths go as 64-bit, so that a text beyond SQLite's limit is refused, not cut.
    if (sqlite3_bind_text64(stmt_.get(), index, utf8.data(),
                            static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        fail();
    }
}

void Statement::bindBlob(int index, QByteArrayView bytes) {
    if (sqlite3_bind_blob64(stmt_.get(), index, bytes.data(),
                            static_cast<sqlite3_uint64>(bytes.size()),
                            SQLITE_TRANSIENT) != SQLITE_OK) {
        fail();
    }
}

void Statement::bindCell(int index, const Statement& source, int col) {
    if (sqlite3_bind_value(stmt_.get(), index, sqlite3_column_value(source.stmt_.get(), col)) !=
        SQLITE_OK) {
        fail();
    }
}

// A negative size becomes an empty blob. rc is passed on so the error carries this bind's own
// code, such as SQLITE_TOOBIG for a size over SQLite's limit.
void Statement::bindZeros(int index, qint64 size) {
    if (const int rc = sqlite3_bind_zeroblob64(
            stmt_.get(), index, static_cast<sqlite3_uint64>(std::max<qint64>(size, 0)));
        rc != SQLITE_OK) {
        throw detail::sqliteError(sqlite3_db_handle(stmt_.get()), rc);
    }
}

bool Statement::step() {
    detail::runBegins();  // the caller's work between two steps is not the statement's
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // fail never returns, so no value needs to follow it.
    fail();
}

void Statement::run() {
    while (step()) {
    }
}

// Clearing the bindings also lets go of texts bound without a copy from a TextArena, which must
// happen before that arena is cleared or goes.
void Statement::reset() {
    sqlite3_reset(stmt_.get());
    sqlite3_clear_bindings(stmt_.get());
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_.get());
}

QString Statement::columnName(int col) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_.get(), col));
}

bool Statement::isNull(int col) const {
    return sqlite3_column_type(stmt_.get(), col) == SQLITE_NULL;
}

QVariant Statement::value(int col) const {
    return detail::columnValue(stmt_.get(), col);
}

QVariant Statement::exactValue(int col) const {
    return detail::exactValue(stmt_.get(), col);
}

qint64 Statement::int64(int col) const {
    return sqlite3_column_int64(stmt_.get(), col);
}

double Statement::real(int col) const {
    return sqlite3_column_double(stmt_.get(), col);
}

QString Statement::text(int col) const {
    const QByteArrayView bytes = textBytes(col);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

QByteArrayView Statement::textBytes(int col) const {
    // A NULL cell gives a null pointer and so an empty view. The text is fetched before its byte
    // count, so the count matches the UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), col));
    if (text == nullptr) {
        return {};
    }
    return QByteArrayView(text, sqlite3_column_bytes(stmt_.get(), col));
}

}  // namespace db
