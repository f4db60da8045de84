#include "platform/db/run_limit.h"

#include <sqlite3.h>

namespace db::detail {

namespace {

// Connections are used by the thread that opened them: a run on this thread is the one the
// handler of whichever connection is stepping now belongs to.
thread_local unsigned long long currentRun = 1;

// How many virtual machine steps pass between two calls of the handler: a few microseconds,
// so that a clock read each time costs nothing worth measuring.
constexpr int kSteps = 4000;
// A pause this long between two calls means the statement was not running meanwhile (its
// caller worked, a lock was waited for, the stop check let a window take its events): the
// time counts anew.
constexpr auto kPause = std::chrono::milliseconds(200);
constexpr auto kCheckEvery = std::chrono::milliseconds(100);

}  // namespace

void runBegins() noexcept {
    ++currentRun;
}

void RunLimit::attach(sqlite3* db, int limitMs) {
    limit_ = std::chrono::milliseconds(limitMs > 0 ? limitMs : 0);
    seen_ = 0;
    sqlite3_progress_handler(db, kSteps, &RunLimit::onProgress, this);
}

int RunLimit::onProgress(void* data) noexcept {
    auto& self = *static_cast<RunLimit*>(data);
    const Clock::time_point now = Clock::now();
    if (self.seen_ != currentRun || now - self.last_ > kPause) {
        self.seen_ = currentRun;
        self.start_ = now;
        self.checked_ = now;
    }
    self.last_ = now;
    if (self.limit_.count() > 0 && now - self.start_ > self.limit_) {
        return 1;
    }
    if (self.check_ && now - self.checked_ >= kCheckEvery) {
        self.checked_ = now;
        bool stop = false;
        try {
            stop = self.check_();
        } catch (...) {
        }
        // The window may have taken its events for a while: that time is not the statement's.
        self.last_ = Clock::now();
        if (stop) {
            self.check_ = nullptr;
            return 1;
        }
    }
    return 0;
}

}  // namespace db::detail
