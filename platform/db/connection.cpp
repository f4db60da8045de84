#include "platform/db/connection.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <unordered_map>

#include "platform/base/error.h"
#include "platform/db/field.h"
#include "platform/db/run_limit.h"
#include "platform/db/savepoint_rule.h"
#include "platform/db/sqlite_util.h"
#include "platform/db/statement.h"

namespace db {

namespace {

constexpr size_t kStatementCacheLimit = 256;

// --- The dialect's functions ---

void ucaseFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray upper =
        QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toUpper().toUtf8();
    sqlite3_result_text64(ctx, upper.constData(), static_cast<sqlite3_uint64>(upper.size()),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
}

void iifFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool holds = false;
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        holds = sqlite3_value_double(argv[0]) != 0.0;
    }
    sqlite3_result_value(ctx, argv[holds ? 1 : 2]);
}

void lastInsertAutogenFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int64(ctx, sqlite3_last_insert_rowid(sqlite3_context_db_handle(ctx)));
}

void registerFunctions(sqlite3* db) {
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "UCase", 1, pure, nullptr, ucaseFunction, nullptr,
                                        nullptr, nullptr);
    // SQLite has its own iif() since 3.32 (evaluating only the branch it returns); ours stands
    // in on older engines.
    if (rc == SQLITE_OK && sqlite3_libversion_number() < 3032000) {
        rc = sqlite3_create_function_v2(db, "iif", 3, pure, nullptr, iifFunction, nullptr, nullptr,
                                        nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_create_function_v2(db, "Last_Insert_Autogen", 0, SQLITE_UTF8, nullptr,
                                        lastInsertAutogenFunction, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        throw detail::sqliteError(db);
    }
}

}  // namespace

// What the savepoint rule knows of a statement, and how the cache keeps it.
struct Connection::CachedStatement : detail::StatementFacts {
    StatementHandle stmt;
    int tail = 0;                   // offset of the text after the statement
    bool bound = false;             // holds values of the run before
    int compiles = 0;               // SQLite's count of its preparing it again, when told
    std::vector<QByteArray> names;  // of its parameters, without their marker
};
struct Connection::CacheEntry {
    std::vector<CachedStatement> statements;
    // Every statement of the text is prepared: a run that failed early prepared only those
    // before the failure, which say nothing of how many the text holds.
    bool complete = false;
    bool inUse = false;  // a text never runs twice at once; if it did, the inner run
                         // would prepare statements of its own
};

struct Connection::Impl {
    struct Level {
        Transaction* owner;
        int id;      // savepoint number; 0 for the BEGIN level
        bool begun;  // BEGIN (the outermost level), else a savepoint
    };
    std::vector<Level> levels;
    std::vector<detail::AttachedDataset*> queries;
    std::vector<Transaction*> transactions;
    std::function<void(const QString&)> errorLog;
    detail::RunLimit runLimit;

    // Hands SQLite's own text of a failure to the log; the failure goes on as it was.
    void logFailure(const base::Error& e) const noexcept {
        if (errorLog && !e.detail().isEmpty()) {
            try {
                errorLog(e.detail());
            } catch (...) {
            }
        }
    }
    // The same for the exception being handled.
    void logFailure() const noexcept {
        try {
            throw;
        } catch (const base::Error& e) {
            logFailure(e);
        } catch (...) {
        }
    }

    using Cached = CachedStatement;
    using Entry = CacheEntry;
    struct Hash {
        size_t operator()(const QByteArray& b) const noexcept { return qHash(b); }
    };
    // The prepared statements of a text, in order.
    std::unordered_map<QByteArray, Entry, Hash> cache;
    // The savepoint around an atomic run, prepared once: every post runs it, and the cache's
    // look-up of its text would cost as much as the statement.
    StatementHandle atomicBegin;
    StatementHandle atomicRelease;

    // When a text may run without a savepoint of its own, from what SQLite told of the
    // statements it compiled.
    detail::SavepointRule savepoints;

    void told(sqlite3* db, Cached& c) {
        sqlite3_stmt* s = c.stmt.get();
        c.compiles = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
        savepoints.learn(db, s, c);
        const int params = sqlite3_bind_parameter_count(s);
        c.names.resize(static_cast<size_t>(params));
        for (int i = 1; i <= params; ++i) {
            const char* name = sqlite3_bind_parameter_name(s, i);
            c.names[static_cast<size_t>(i - 1)] =
                name != nullptr ? QByteArray(name + 1) : QByteArray();
        }
    }

    // Inside one of the caller's transactions (begun by a handle of ours).
    bool inCallersTransaction(sqlite3* db) const {
        return !levels.empty() && sqlite3_get_autocommit(db) == 0;
    }
    // The text may run without a savepoint of its own (detail::SavepointRule): every one of
    // its statements is prepared, and it does not run already (a run inside would prepare
    // statements of its own).
    bool runsWhole(sqlite3* db, const Entry& entry) const {
        return entry.complete && !entry.inUse &&
               savepoints.maySkip(inCallersTransaction(db), entry.statements);
    }

    Entry& entryOf(const QByteArray& sql) {
        // A dataset runs the same text row after row: its bytes, still held here, are the text
        // looked up last without hashing it again. (Only bytes of their own: the bytes of a
        // literal or of fromRawData() may stand at the same place with another text.)
        // (data_ptr() has no const form; it only reads here.)
        if (lastEntry != nullptr &&
            const_cast<QByteArray&>(sql).data_ptr().isSharedWith(lastText.data_ptr()) &&
            sql.size() == lastText.size()) {
            return *lastEntry;
        }
        if (cache.size() >= kStatementCacheLimit && cache.find(sql) == cache.end()) {
            // Texts built from values come and go; keep the cache small. Entries in use stay.
            std::erase_if(cache, [](const auto& e) { return !e.second.inUse; });
        }
        Entry& entry = cache[sql];
        lastText = sql;
        lastEntry = &entry;
        return entry;
    }
    QByteArray lastText;  // the text entryOf() found last, and its entry
    Entry* lastEntry = nullptr;

    // Steps one of those fixed statements (prepared at its first use); base::Error, logged,
    // when it fails.
    void stepFixed(sqlite3* db, StatementHandle& stmt, const char* sql) {
        try {
            if (!stmt) {
                sqlite3_stmt* raw = nullptr;
                if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
                    sqlite3_finalize(raw);
                    throw detail::sqliteError(db);
                }
                stmt.reset(raw);
            }
            detail::runBegins();
            if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
                base::Error error = detail::sqliteError(db);
                sqlite3_reset(stmt.get());
                throw error;
            }
            sqlite3_reset(stmt.get());
        } catch (...) {
            logFailure();
            throw;
        }
    }
    void forgetStatements() {
        savepoints.forget();
        lastEntry = nullptr;
        lastText.clear();
        cache.clear();
        atomicBegin.reset();
        atomicRelease.reset();
    }
    // firstText: the declared type it read last and whether it is a date's.
    bool declaredRead = false;
    QByteArray lastDeclared;
    bool lastDeclaredDate = false;
    QHash<QString, QHash<QString, ColumnInfo>> tables;  // upper-case names
};

Connection::Connection(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>()) {}

Connection::~Connection() {
    for (detail::AttachedDataset* q : std::vector<detail::AttachedDataset*>(impl_->queries)) {
        q->detachConnection();
    }
    for (Transaction* t : impl_->transactions) {
        t->connection_ = nullptr;
    }
    impl_->queries.clear();
    impl_->transactions.clear();
    impl_->levels.clear();
    impl_->forgetStatements();
    if (db_ && sqlite3_get_autocommit(db_.get()) == 0) {
        detail::runBegins();
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    db_.reset();
}

sqlite3* Connection::handle() const {
    if (!db_) {
        throw base::Error(QStringLiteral("Нет соединения с базой данных"));
    }
    return db_.get();
}

void Connection::setErrorLog(std::function<void(const QString&)> log) {
    impl_->errorLog = std::move(log);
}

void Connection::setStopCheck(std::function<bool()> check) {
    impl_->runLimit.setStopCheck(std::move(check));
}

namespace {
// Long enough for any statement the system runs on the largest project, short enough for a
// person to wait out a received project's statement that never ends.
int defaultLimitMs = 30000;
}  // namespace

int ConnectionOptions::defaultRunLimitMs() {
    return defaultLimitMs;
}

ScopedRunLimit::ScopedRunLimit(int ms) : before_(defaultLimitMs) {
    defaultLimitMs = ms;
}

ScopedRunLimit::~ScopedRunLimit() {
    defaultLimitMs = before_;
}

void Connection::open(const QString& fileName, const ConnectionOptions& options) {
    try {
        openFile(fileName, options);
    } catch (...) {
        impl_->logFailure();
        throw;
    }
}

void Connection::openFile(const QString& fileName, const ConnectionOptions& options) {
    close();
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile()) {
        throw base::Error(QStringLiteral("Не удается открыть файл базы данных: %1").arg(fileName),
                          QStringLiteral("SQLite (%1): unable to open database file: %2")
                              .arg(SQLITE_CANTOPEN)
                              .arg(fileName));
    }
    // An absolute path never reads as a URI or as a special name such as ":memory:".
    const QByteArray path = info.absoluteFilePath().toUtf8();
    sqlite3* raw = nullptr;
    // A connection is used by the thread that opened it, one call at a time (see the class
    // comment): SQLite's own mutex around every call, a cost on each cell read, guards nothing.
    const int flags =
        (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.constData(), &raw, flags, nullptr);
    SqliteHandle h(raw);
    if (rc != SQLITE_OK) {
        throw detail::sqliteError(raw, 0, info.canonicalFilePath());
    }
    sqlite3_busy_timeout(raw, options.busyTimeoutMs);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);
    // A received project's views and triggers run only innocuous functions, and no statement
    // may damage the file on purpose.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    registerFunctions(raw);
    sqlite3_set_authorizer(raw, &detail::SavepointRule::noteCompile, &impl_->savepoints.notes());
    impl_->runLimit.attach(raw, options.runLimitMs);
    // Opening is lazy: reading the schema makes "file is not a database" surface now.
    detail::runBegins();
    if (sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        throw detail::sqliteError(raw, 0, info.canonicalFilePath());
    }
    db_ = std::move(h);
    fileName_ = fileName;
}

void Connection::close() {
    if (!db_) {
        return;
    }
    std::exception_ptr first;
    for (detail::AttachedDataset* q : std::vector<detail::AttachedDataset*>(impl_->queries)) {
        try {
            q->closeWithConnection();
        } catch (...) {
            if (!first) {
                first = std::current_exception();
            }
        }
    }
    if (sqlite3_get_autocommit(db_.get()) == 0) {
        detail::runBegins();
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    impl_->levels.clear();
    impl_->forgetStatements();
    impl_->tables.clear();
    db_.reset();
    if (first) {
        std::rethrow_exception(first);
    }
}

int Connection::run(const QByteArray& sql, const Binder& binder, const StatementSink& onColumns,
                    const StatementSink& onRow) {
    sqlite3* db = handle();
    return runEntry(db, impl_->entryOf(sql), sql, binder, onColumns, onRow);
}

int Connection::runEntry(sqlite3* db, CacheEntry& cached, const QByteArray& sql,
                         const Binder& binder, const StatementSink& onColumns,
                         const StatementSink& onRow) {
    const char* text = sql.constData();
    const int size = static_cast<int>(sql.size());
    Impl::Entry* entry = &cached;
    std::vector<Impl::Cached> own;  // statements of a nested run of the same text
    std::vector<Impl::Cached>& statements = entry->inUse ? own : entry->statements;
    struct InUse {
        Impl::Entry* e;
        bool was;
        ~InUse() { e->inUse = was; }
    } inUse{entry, entry->inUse};
    entry->inUse = true;
    int offset = 0;
    int changes = 0;
    bool rowsTaken = false;
    detail::TextArena texts;  // the bound texts of the statement running
    for (size_t k = 0; offset < size; ++k) {
        if (k == statements.size()) {
            sqlite3_stmt* raw = nullptr;
            const char* rest = nullptr;
            impl_->savepoints.notes() = detail::CompileNotes();
            if (sqlite3_prepare_v2(db, text + offset, size - offset, &raw, &rest) != SQLITE_OK) {
                base::Error error = detail::sqliteError(db);
                sqlite3_finalize(raw);
                impl_->logFailure(error);
                throw error;
            }
            if (raw == nullptr) {
                entry->complete = true;
                break;  // only blanks or comments were left
            }
            Impl::Cached fresh;
            fresh.stmt.reset(raw);
            fresh.tail = static_cast<int>(rest - text);
            statements.push_back(std::move(fresh));
            impl_->told(db, statements.back());
        }
        Impl::Cached& c = statements[k];
        sqlite3_stmt* s = c.stmt.get();
        const int params = static_cast<int>(c.names.size());
        try {
            // Every parameter gets this run's value, NULL included, so that the values of the
            // run before need no clearing of their own (a statement without a binder clears them).
            if (binder) {
                for (int i = 1; i <= params; ++i) {
                    // (A value holding a null pointer binds as NULL in bindValue.)
                    const QVariant* value = binder(i, c.names[static_cast<size_t>(i - 1)]);
                    if (value != nullptr && value->isValid()) {
                        detail::bindValue(s, i, *value, texts);
                        c.bound = true;
                    } else if (c.bound) {
                        sqlite3_bind_null(s, i);
                    }
                }
            } else if (c.bound) {
                sqlite3_clear_bindings(s);
                c.bound = false;
            }
            const bool wantRows = !rowsTaken && sqlite3_column_count(s) > 0;
            const sqlite3_int64 before = sqlite3_total_changes64(db);
            // The columns are read after the first step, never before: when another program
            // changed the schema since the statement was prepared, SQLite prepares it again
            // inside that step, and a "Select x.*" then yields the table's columns as they
            // are now.
            bool columnsTold = false;
            impl_->savepoints.notes() = detail::CompileNotes();
            detail::runBegins();
            for (bool firstStep = true;; firstStep = false) {
                const int rc = sqlite3_step(s);
                if (firstStep &&
                    sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0) != c.compiles) {
                    impl_->told(db, c);  // prepared again for the schema as it is now
                }
                if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                    throw detail::sqliteError(db);
                }
                if (wantRows && !columnsTold) {
                    columnsTold = true;
                    if (onColumns) {
                        onColumns(s);
                    }
                }
                if (rc == SQLITE_DONE) {
                    break;
                }
                if (wantRows && onRow) {
                    onRow(s);
                }
            }
            if (wantRows) {
                rowsTaken = true;
            }
            if (sqlite3_total_changes64(db) != before) {
                changes += sqlite3_changes(db);
            }
        } catch (...) {
            impl_->logFailure();
            sqlite3_reset(s);
            // None of this run's values may stay behind a failure.
            sqlite3_clear_bindings(s);
            c.bound = false;
            impl_->savepoints.failed(c);
            syncTransactionState();
            throw;
        }
        sqlite3_reset(s);
        if (!texts.empty()) {
            sqlite3_clear_bindings(s);  // they point into the arena
            c.bound = false;
            texts.clear();
        }
        impl_->savepoints.ran(c, impl_->inCallersTransaction(db));
        offset = c.tail;
    }
    entry->complete = true;
    return changes;
}

int Connection::runAtomic(const QByteArray& sql, const Binder& binder,
                          const StatementSink& onColumns, const StatementSink& onRow,
                          const ChangesCheck& verify) {
    sqlite3* db = handle();
    Impl::Entry& entry = impl_->entryOf(sql);
    if (impl_->runsWhole(db, entry)) {
        const int changes = runEntry(db, entry, sql, binder, onColumns, onRow);
        if (verify) {
            verify(changes);  // an ignored change wrote nothing
        }
        return changes;
    }
    // Runs never nest (no code of ours runs inside one), so one name serves.
    // Outside a transaction the savepoint is the transaction, and its RELEASE is the commit:
    // that is where another program's read makes it wait and fail as busy, and a commit that
    // failed stays open. ROLLBACK ends it whatever failed; inside a caller's transaction only
    // the savepoint's own work is undone.
    const bool outermost = sqlite3_get_autocommit(db) != 0;
    try {
        impl_->stepFixed(db, impl_->atomicBegin, "SAVEPOINT fx_atomic");
    } catch (...) {
        syncTransactionState();
        throw;
    }
    int changes = 0;
    try {
        changes = runEntry(db, entry, sql, binder, onColumns, onRow);
        if (verify) {
            verify(changes);
        }
        impl_->stepFixed(db, impl_->atomicRelease, "RELEASE fx_atomic");
    } catch (...) {
        if (sqlite3_get_autocommit(db_.get()) == 0) {
            detail::runBegins();
            sqlite3_exec(db_.get(),
                         outermost ? "ROLLBACK" : "ROLLBACK TO fx_atomic; RELEASE fx_atomic",
                         nullptr, nullptr, nullptr);
        }
        impl_->savepoints.newSpan();  // the rollback may have undone a schema change of the text
        syncTransactionState();
        throw;
    }
    if (outermost) {
        impl_->savepoints.newSpan();  // the savepoint was the transaction
    }
    return changes;
}

void Connection::exec(const char* sql) {
    run(QByteArray(sql), {}, {}, {});
}

namespace {

// Whether a parameter of the list is the one SQLite names (UTF-8, without its marker), by the
// list's rule (case ignored). Plain ASCII names, the usual ones, compare without a copy.
bool isNamed(const Param& p, QByteArrayView name) {
    const QString& own = p.name();
    if (own.size() == name.size()) {
        bool same = true;
        qsizetype i = 0;
        for (; i < own.size(); ++i) {
            const char16_t a = own.at(i).unicode();
            const auto b = static_cast<unsigned char>(name[i]);
            if (a >= 0x80 || b >= 0x80) {
                break;  // beyond ASCII the Unicode rules decide
            }
            const auto lower = [](char16_t c) {
                return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
            };
            same = same && lower(a) == lower(b);
        }
        if (i == own.size()) {
            return same;
        }
    }
    return own.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0;
}

auto binderOf(const Params& params) {
    return [&params](int index, QByteArrayView name) -> const QVariant* {
        // The list is in the order of first appearance, as SQLite numbers the names of one
        // statement: the parameter at the same place is tried first.
        if (index >= 1 && index <= params.size() && isNamed(params.at(index - 1), name)) {
            return &params.at(index - 1).value();
        }
        const Param* p = params.find(QString::fromUtf8(name));
        return p != nullptr ? &p->value() : nullptr;
    };
}

template <typename Runner>
ExecResult collect(const QByteArray& sql, const Params& params, Runner&& runner) {
    ExecResult result;
    int columns = 0;
    result.changes = runner(
        sql, binderOf(params),
        [&](sqlite3_stmt* s) {
            columns = sqlite3_column_count(s);
            for (int i = 0; i < columns; ++i) {
                result.columns.append(QString::fromUtf8(sqlite3_column_name(s, i)));
            }
        },
        [&](sqlite3_stmt* s) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i) {
                row.append(detail::columnValue(s, i));
            }
            result.rows.push_back(std::move(row));
        });
    return result;
}

}  // namespace

ExecResult Connection::execute(const QString& sql, const Params& params) {
    return collect(sql.toUtf8(), params, [this](const auto&... a) { return run(a...); });
}

ExecResult Connection::execute(const QString& sql, const QVariantList& values) {
    Params params;
    params.parse(sql);
    params.assign(values);
    return execute(sql, params);
}

ExecResult Connection::executeAtomic(const QString& sql, const Params& params) {
    return collect(sql.toUtf8(), params, [this](const auto&... a) { return runAtomic(a...); });
}

QVariant Connection::scalar(const QString& sql, const Params& params) {
    const ExecResult r = execute(sql, params);
    if (r.rows.empty() || r.rows.front().isEmpty()) {
        return QVariant();
    }
    return r.rows.front().front();
}

std::optional<QString> Connection::firstText(const QByteArray& sql, const QVariant& value) {
    std::optional<QString> text = QString();
    bool first = true;
    const auto every = [&value](int, QByteArrayView) { return &value; };
    run(sql, every, {}, [&](sqlite3_stmt* s) {
        if (!first) {
            return;
        }
        first = false;
        switch (sqlite3_column_type(s, 0)) {
            case SQLITE_NULL:
                return;
            case SQLITE_TEXT: {
                // The declared type of a looked-up column is mostly the same as the last one.
                // (None, for an expression, reads as an empty one.)
                const QByteArrayView type(sqlite3_column_decltype(s, 0));
                if (!impl_->declaredRead || type != impl_->lastDeclared) {
                    const detail::DeclaredKind kind = detail::declaredKind(QString::fromUtf8(type));
                    impl_->lastDeclared = type.toByteArray();
                    impl_->lastDeclaredDate = kind.known && (kind.type == FieldType::Date ||
                                                             kind.type == FieldType::DateTime);
                    impl_->declaredRead = true;
                }
                if (impl_->lastDeclaredDate) {
                    text.reset();
                    return;
                }
                const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                const auto length = static_cast<size_t>(sqlite3_column_bytes(s, 0));
                // Text another program stored in its own code page reads as a field reads it.
                text = detail::isExactUtf8(bytes, length)
                           ? QString::fromUtf8(bytes, static_cast<qsizetype>(length))
                           : storedText(QByteArrayView(bytes, static_cast<qsizetype>(length)));
                return;
            }
            default:
                text.reset();
                return;
        }
    });
    return text;
}

qint64 Connection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(handle());
}

int Connection::changes() const {
    return sqlite3_changes(handle());
}

bool Connection::inTransaction() const {
    return db_ != nullptr && sqlite3_get_autocommit(db_.get()) == 0;
}

Connection::ColumnInfo Connection::columnInfo(const QString& table, const QString& column) {
    const QString t = table.toUpper();
    auto it = impl_->tables.find(t);
    if (it == impl_->tables.end()) {
        QHash<QString, ColumnInfo> columns;
        Params none;
        const ExecResult r =
            execute(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)), none);
        // cid, name, type, notnull, dflt_value, pk
        for (const QVariantList& row : r.rows) {
            ColumnInfo info;
            info.notNull = row.value(3).toInt() != 0;
            info.hasDefault = !row.value(4).isNull();
            info.primaryKey = row.value(5).toInt() != 0;
            columns.insert(row.value(1).toString().toUpper(), info);
        }
        it = impl_->tables.insert(t, columns);
    }
    return it->value(column.toUpper());
}

void Connection::attach(detail::AttachedDataset* q) {
    if (std::find(impl_->queries.begin(), impl_->queries.end(), q) == impl_->queries.end()) {
        impl_->queries.push_back(q);
    }
}

void Connection::detach(detail::AttachedDataset* q) {
    std::erase(impl_->queries, q);
}

void Connection::attach(Transaction* t) {
    if (std::find(impl_->transactions.begin(), impl_->transactions.end(), t) ==
        impl_->transactions.end()) {
        impl_->transactions.push_back(t);
    }
}

void Connection::detach(Transaction* t) {
    std::erase(impl_->transactions, t);
    std::erase_if(impl_->levels, [t](const Impl::Level& l) { return l.owner == t; });
}

void Connection::syncTransactionState() {
    if (db_ && sqlite3_get_autocommit(db_.get()) != 0) {
        impl_->levels.clear();
    }
}

// --- Transaction ---

Transaction::Transaction(Connection* connection, QObject* parent) : QObject(parent) {
    setConnection(connection);
}

Transaction::~Transaction() {
    if (connection_ != nullptr) {
        try {
            rollback();
        } catch (...) {
        }
        connection_->detach(this);
    }
}

void Transaction::setConnection(Connection* connection) {
    if (connection == connection_) {
        return;
    }
    if (connection_ != nullptr) {
        try {
            rollback();
        } catch (...) {
        }
        connection_->detach(this);
    }
    connection_ = connection;
    if (connection_ != nullptr) {
        connection_->attach(this);
    }
}

void Transaction::start() {
    if (connection_ == nullptr) {
        throw base::Error(QStringLiteral("Нет соединения с базой данных"));
    }
    Connection& c = *connection_;
    c.syncTransactionState();
    auto& levels = c.impl_->levels;
    if (levels.empty() && !c.inTransaction()) {
        c.exec("BEGIN");
        levels.push_back({this, 0, true});
        return;
    }
    // Named by depth: unique among the open levels, and few texts for the statement cache.
    const int id = static_cast<int>(levels.size()) + 1;
    c.exec(("SAVEPOINT fx_sp_" + QByteArray::number(id)).constData());
    levels.push_back({this, id, false});
}

namespace {

template <typename Levels>
int lastLevelOf(const Levels& levels, const Transaction* t) {
    for (int i = static_cast<int>(levels.size()) - 1; i >= 0; --i) {
        if (levels[static_cast<size_t>(i)].owner == t) {
            return i;
        }
    }
    return -1;
}

}  // namespace

void Transaction::commit() {
    if (connection_ == nullptr || !isActive()) {
        // Committing what is not open must not pass for success: SQLite may have rolled the
        // transaction back by itself after an error.
        throw base::Error(QStringLiteral("Транзакция не активна"));
    }
    Connection& c = *connection_;
    auto& levels = c.impl_->levels;
    const int k = lastLevelOf(levels, this);
    const auto level = levels[static_cast<size_t>(k)];
    if (level.begun) {
        c.exec("COMMIT");
    } else {
        c.exec(("RELEASE fx_sp_" + QByteArray::number(level.id)).constData());
    }
    levels.resize(static_cast<size_t>(k));
    c.syncTransactionState();
}

void Transaction::rollback() {
    if (connection_ == nullptr || !isActive()) {
        return;
    }
    Connection& c = *connection_;
    auto& levels = c.impl_->levels;
    const int k = lastLevelOf(levels, this);
    const auto level = levels[static_cast<size_t>(k)];
    if (level.begun) {
        c.exec("ROLLBACK");
        levels.clear();
    } else {
        const QByteArray name = "fx_sp_" + QByteArray::number(level.id);
        c.exec(("ROLLBACK TO " + name).constData());
        c.exec(("RELEASE " + name).constData());
        levels.resize(static_cast<size_t>(k));
    }
    c.syncTransactionState();
}

bool Transaction::isActive() const {
    if (connection_ == nullptr || !connection_->isOpen()) {
        return false;
    }
    connection_->syncTransactionState();
    return lastLevelOf(connection_->impl_->levels, this) >= 0;
}

// --- Command ---

Command::Command(Connection* connection, QObject* parent)
    : QObject(parent), connection_(connection) {}

void Command::setSql(const QString& sql) {
    sql_ = sql;
    utf8_ = sql.toUtf8();
    params_.parse(sql);
}

void Command::execute() {
    if (connection_ == nullptr) {
        throw base::Error(QStringLiteral("Нет соединения с базой данных"));
    }
    result_ = ExecResult();
    result_ = collect(utf8_, params_, [this](const auto&... a) { return connection_->run(a...); });
}

void Command::executeAtomic() {
    if (connection_ == nullptr) {
        throw base::Error(QStringLiteral("Нет соединения с базой данных"));
    }
    result_ = ExecResult();
    result_ =
        collect(utf8_, params_, [this](const auto&... a) { return connection_->runAtomic(a...); });
}

bool inWalMode(const QString& file) {
    return detail::inWalMode(file);
}

}  // namespace db
