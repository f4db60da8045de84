#include "platform/db/run_limit.h"

#include <sqlite3.h>

namespace db::detail {

namespace {

// Connections are used by the thread that opened them: a run on this thread is the one the
// handler of whichever connection is stepping now belongs to.
struct Run {
    unsigned long long id = 1;
    std::chrono::steady_clock::time_point start;
};
thread_local Run thisRun;
thread_local unsigned long long lastRun = 1;  // never handed out twice

// How many virtual machine steps pass between two calls of the handler (it comes at the next
// turn of a loop after them). Few enough that a statement whose every row is slow (a long text
// built per row, a row takes some twenty steps) still calls at every row or second row, so that
// a window's Cancel is asked that often; many enough that a clock read each time costs a few
// hundredths of a plain scan's time.
constexpr int kSteps = 40;
constexpr auto kCheckEvery = std::chrono::milliseconds(100);

}  // namespace

void runBegins() noexcept {
    thisRun.id = ++lastRun;
    thisRun.start = std::chrono::steady_clock::now();
}

void RunLimit::attach(sqlite3* db, int limitMs) {
    limit_ = std::chrono::milliseconds(limitMs > 0 ? limitMs : 0);
    seen_ = 0;
    sqlite3_progress_handler(db, kSteps, &RunLimit::onProgress, this);
}

void RunLimit::follow() noexcept {
    if (seen_ != thisRun.id) {
        seen_ = thisRun.id;
        used_ = Clock::duration::zero();
        last_ = thisRun.start;
        checked_ = thisRun.start;
    }
}

int RunLimit::onProgress(void* data) noexcept {
    auto& self = *static_cast<RunLimit*>(data);
    self.follow();
    const Clock::time_point now = Clock::now();
    // However late this call comes, the time since the last one was the statement's.
    self.used_ += now - self.last_;
    self.last_ = now;
    if (self.limit_.count() > 0 && self.used_ > self.limit_) {
        return 1;
    }
    if (self.check_ && now - self.checked_ >= kCheckEvery) {
        const Run mine = thisRun;
        bool stop = false;
        try {
            stop = self.check_();
        } catch (...) {
        }
        // What the window ran meanwhile (on other connections) has ended, and this statement
        // goes on; the window's own time is not the statement's.
        thisRun = mine;
        self.last_ = self.checked_ = Clock::now();
        if (stop) {
            self.check_ = nullptr;
            return 1;
        }
    }
    return 0;
}

}  // namespace db::detail
