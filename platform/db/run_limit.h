#pragma once

// Internal to platform/db: how long one statement may run on the calling thread, and what else
// may stop it.

#include <chrono>
#include <functional>

struct sqlite3;

namespace db::detail {

// A run of a statement begins: a statement the connection steps to its end, a step of one
// that its caller steps row by row (db::Statement), or a fixed statement. The limit counts
// from the latest of these on the thread, so that a caller's work between two steps is never
// taken for the statement's.
void runBegins() noexcept;

// Watches the statements of one connection through SQLite's progress handler. A run that goes
// on beyond the limit, or that the stop check asks to end, is interrupted: the step fails
// with SQLITE_INTERRUPT, and SQLite undoes the statement (a write inside a transaction takes
// the transaction with it), so that the database stays as it was. A received project can hold
// a view or a trigger whose query never ends; without this, the window that ran it would
// freeze for good.
//
// What counts is the run's time from its beginning, however far apart SQLite's calls come (a
// view whose every row builds a long text makes each of them late); only the stop check's own
// time (a window taking its events) is left out. A wait for another program's lock counts: it
// is bounded by the connection's busy time-out, which is far below the limit.
//
// The stop check (for a progress window's Cancel) is asked whenever a tenth of a second has
// passed since it was last asked, at the first call of SQLite's after that, on the
// connection's thread; it may let the window take its events, but must not use the
// connection. Once it has asked to stop it is asked no more.
class RunLimit {
  public:
    RunLimit() = default;
    RunLimit(const RunLimit&) = delete;
    RunLimit& operator=(const RunLimit&) = delete;

    // Installs the handler on db. limitMs <= 0: no time limit.
    void attach(sqlite3* db, int limitMs);
    void setStopCheck(std::function<bool()> check) { check_ = std::move(check); }

  private:
    using Clock = std::chrono::steady_clock;
    static int onProgress(void* self) noexcept;
    // The run SQLite calls about now: a new one starts its count where it began.
    void follow() noexcept;
    std::chrono::milliseconds limit_{0};
    std::function<bool()> check_;
    unsigned long long seen_ = 0;  // the run the times below belong to
    Clock::duration used_{};       // its own time up to last_
    Clock::time_point last_;
    Clock::time_point checked_;
};

}  // namespace db::detail
