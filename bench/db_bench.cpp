// The dataset layer against the bare SQLite C API:
//   1. opening a query of 100,000 rows of ten columns and walking it, against a sqlite3_step
//      loop over the same statement that copies the values (target: at most 2x), and the
//      memory the open query holds against the raw values (target: at most 2x);
//   2. posting 10,000 appended rows inside one transaction, against a prepared INSERT loop
//      (target: at most 2x), through generated statements and through update statements.
// Plain timed runs: each case runs several times and the shortest run is reported, in CPU time
// of the thread (the machines that run this are often busy; wall time then says little).

#include <malloc.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace {

constexpr int kRows = 100000;
constexpr int kPosts = 10000;
constexpr int kRuns = 7;

const char* kTable =
    "CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, I1 INTEGER, I2 INTEGER, I3 INTEGER, "
    "R1 REAL, R2 REAL, R3 REAL, S1 VARCHAR(50), S2 TEXT, S3 TEXT)";

double cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the cases in turns, so that a busy machine weighs on all of them alike; the shortest
// run of each.
std::vector<double> interleaved(const std::vector<std::function<void()>>& cases) {
    std::vector<double> best(cases.size(), 1e9);
    for (int i = 0; i < kRuns; ++i) {
        for (size_t c = 0; c < cases.size(); ++c) {
            const double start = cpuNow();
            cases[c]();
            best[c] = std::min(best[c], cpuNow() - start);
        }
    }
    return best;
}

// Resident memory of the process; free heap is returned to the system first, so that what
// grows is what the measured object holds.
size_t residentBytes() {
    malloc_trim(0);
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    long resident = 0;
    if (f != nullptr) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * 4096;
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void bindRow(sqlite3_stmt* s, int i) {
    sqlite3_bind_int64(s, 1, i);
    sqlite3_bind_int64(s, 2, i * 7);
    sqlite3_bind_int64(s, 3, i % 1000);
    sqlite3_bind_double(s, 4, i * 0.5);
    sqlite3_bind_double(s, 5, i / 3.0);
    sqlite3_bind_double(s, 6, 2.0);
    const std::string a = "Лесничество " + std::to_string(i);
    const std::string b = "05:" + std::to_string(i % 97);
    const std::string c = "комментарий к строке";
    sqlite3_bind_text(s, 7, a.c_str(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 8, b.c_str(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 9, c.c_str(), static_cast<int>(c.size()), SQLITE_TRANSIENT);
}

const char* kInsert =
    "INSERT INTO T (I1, I2, I3, R1, R2, R3, S1, S2, S3) VALUES (?,?,?,?,?,?,?,?,?)";

void fill(const QString& file, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    check(sqlite3_exec(db, kTable, nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, kInsert, -1, &s, nullptr), db);
    for (int i = 0; i < rows; ++i) {
        bindRow(s, i);
        check(sqlite3_step(s), db);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// The values of one result, copied as cheaply as a plain program can: numbers into reserved
// vectors, all text bytes into one buffer.
struct RawCopy {
    std::vector<long long> ints;
    std::vector<double> reals;
    std::string texts;
    size_t rawBytes = 0;
};

RawCopy bareLoop(sqlite3* db) {
    RawCopy copy;
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, "Select * From T", -1, &s, nullptr), db);
    const int n = sqlite3_column_count(s);
    copy.ints.reserve(static_cast<size_t>(kRows) * 4);
    copy.reals.reserve(static_cast<size_t>(kRows) * 3);
    copy.texts.reserve(static_cast<size_t>(kRows) * 80);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    copy.ints.push_back(sqlite3_column_int64(s, c));
                    copy.rawBytes += 8;
                    break;
                case SQLITE_FLOAT:
                    copy.reals.push_back(sqlite3_column_double(s, c));
                    copy.rawBytes += 8;
                    break;
                case SQLITE_TEXT:
                    copy.texts.append(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                      static_cast<size_t>(sqlite3_column_bytes(s, c)));
                    copy.rawBytes += static_cast<size_t>(sqlite3_column_bytes(s, c));
                    break;
                default:
                    break;
            }
        }
    }
    sqlite3_finalize(s);
    return copy;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    fill(file, kRows);

    db::Connection con;
    con.open(file);
    // Memory first, while the heap holds nothing of earlier runs.
    size_t held = 0;
    {
        db::Query warm(&con);  // the statement cache and the schema, which stay
        warm.setSql(QStringLiteral("Select * From T Where ID < 0"));
        warm.open();
        const size_t before = residentBytes();
        db::Query q(&con);
        q.setSql(QStringLiteral("Select * From T"));
        q.open();
        held = residentBytes() - before;
    }

    sqlite3* raw = nullptr;
    sqlite3_open(file.toUtf8().constData(), &raw);
    size_t rawBytes = 0;
    long long checksum = 0;
    const std::vector<double> walk = interleaved({[&] { rawBytes = bareLoop(raw).rawBytes; },
                                                  [&] {
                                                      db::Query q(&con);
                                                      q.setSql(QStringLiteral("Select * From T"));
                                                      q.open();
                                                      const int fields = q.fieldCount();
                                                      for (q.first(); !q.eof(); q.next()) {
                                                          for (int f = 0; f < fields; ++f) {
                                                              const QVariant v = q.field(f).value();
                                                              checksum += v.isNull() ? 0 : 1;
                                                          }
                                                      }
                                                  }});
    const double bare = walk[0];
    const double ours = walk[1];

    std::printf(
        "open + walk %d rows x 10 columns: bare step loop %.1f ms, query %.1f ms, "
        "ratio %.2f (target <= 2)\n",
        kRows, bare * 1e3, ours * 1e3, ours / bare);
    std::printf(
        "memory held by the open query: %.1f MB for %.1f MB of raw values, ratio %.2f "
        "(target <= 2)\n",
        held / 1048576.0, rawBytes / 1048576.0,
        static_cast<double>(held) / static_cast<double>(rawBytes));

    // --- Posting ---
    const char* kPostTable =
        "Drop Table If Exists P; CREATE TABLE P (ID INTEGER PRIMARY KEY AUTOINCREMENT, I1 "
        "INTEGER, I2 INTEGER, I3 INTEGER, R1 REAL, R2 REAL, R3 REAL, S1 VARCHAR(50), S2 TEXT, "
        "S3 TEXT)";
    // The loop; with readBack, also the update statements below by hand, inside a savepoint
    // of their own as a post outside a transaction runs them: the insert and the select of the
    // new key.
    auto preparedLoop = [&](bool readBack) {
        check(sqlite3_exec(raw, kPostTable, nullptr, nullptr, nullptr), raw);
        check(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), raw);
        sqlite3_stmt* s = nullptr;
        sqlite3_stmt* key = nullptr;
        sqlite3_stmt* savepoint = nullptr;
        sqlite3_stmt* release = nullptr;
        check(sqlite3_prepare_v2(raw,
                                 "INSERT INTO P (I1, I2, I3, R1, R2, R3, S1, S2, S3) VALUES "
                                 "(?,?,?,?,?,?,?,?,?)",
                                 -1, &s, nullptr),
              raw);
        check(sqlite3_prepare_v2(raw, "Select last_insert_rowid()", -1, &key, nullptr), raw);
        check(sqlite3_prepare_v2(raw, "SAVEPOINT a", -1, &savepoint, nullptr), raw);
        check(sqlite3_prepare_v2(raw, "RELEASE a", -1, &release, nullptr), raw);
        for (int i = 0; i < kPosts; ++i) {
            if (readBack) {
                check(sqlite3_step(savepoint), raw);
                sqlite3_reset(savepoint);
            }
            bindRow(s, i);
            check(sqlite3_step(s), raw);
            sqlite3_reset(s);
            if (readBack) {
                check(sqlite3_step(key), raw);
                sqlite3_reset(key);
                check(sqlite3_step(release), raw);
                sqlite3_reset(release);
            }
        }
        for (sqlite3_stmt* st : {s, key, savepoint, release}) {
            sqlite3_finalize(st);
        }
        check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw);
    };

    auto postRows = [&](db::UpdateSql* usql) {
        con.execute(QString::fromUtf8(kPostTable));
        db::Transaction tr(&con);
        db::Query q(&con);
        q.setSql(QStringLiteral("Select * From P"));
        q.setUpdateSql(usql);
        q.open();
        db::Field* f[10];
        for (int c = 0; c < 10; ++c) {
            f[c] = &q.field(c);
        }
        tr.start();
        for (int i = 0; i < kPosts; ++i) {
            q.append();
            f[1]->setValue(qlonglong(i));
            f[2]->setValue(qlonglong(i * 7));
            f[3]->setValue(qlonglong(i % 1000));
            f[4]->setValue(i * 0.5);
            f[5]->setValue(i / 3.0);
            f[6]->setValue(2.0);
            // The texts are made as the loop makes its own: the words and the number's digits
            // joined (QString::arg, which reads a pattern, costs a tenth of a post by itself).
            f[7]->setValue(QStringLiteral("Лесничество ") + QString::number(i));
            f[8]->setValue(QStringLiteral("05:") + QString::number(i % 97));
            f[9]->setValue(QStringLiteral("комментарий к строке"));
            q.post();
        }
        tr.commit();
        if (q.recordCount() != kPosts || f[0]->asInteger() != kPosts) {
            std::fprintf(stderr, "posting lost rows\n");
            std::exit(1);
        }
    };
    db::UpdateSql usql;
    usql.insertSql = QStringLiteral(
        "Insert Into P (I1, I2, I3, R1, R2, R3, S1, S2, S3) Values (:NEW_I1, :NEW_I2, :NEW_I3, "
        ":NEW_R1, :NEW_R2, :NEW_R3, :NEW_S1, :NEW_S2, :NEW_S3);\nSelect Last_Insert_Autogen() AS "
        "ID");
    const std::vector<double> post =
        interleaved({[&] { preparedLoop(false); }, [&] { postRows(nullptr); },
                     [&] { postRows(&usql); }, [&] { preparedLoop(true); }});
    sqlite3_close(raw);
    const double prepared = post[0];
    std::printf(
        "posting %d appended rows in one transaction: prepared INSERT loop %.1f ms; query with "
        "generated insert %.1f ms, ratio %.2f (target <= 2); query with update statements "
        "(insert, key read back) %.1f ms, ratio %.2f (target <= 2; the same two statements "
        "by hand in a savepoint: %.1f ms, ratio %.2f)\n",
        kPosts, prepared * 1e3, post[1] * 1e3, post[1] / prepared, post[2] * 1e3,
        post[2] / prepared, post[3] * 1e3, post[3] / prepared);
    return checksum > 0 ? 0 : 1;
}
