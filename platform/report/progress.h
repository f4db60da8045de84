#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <system_error>

namespace report {

// Told how far a long step of the report layer has come (a preparation: the rows of its
// outermost data bands; a print or an export: the sheets), `done` of `total`, often: at every
// row or sheet, so that whoever shows it can let the window's events run in between. Its answer
// false asks the step to stop: the step then throws Stopped at once, having changed nothing it
// was to change (no prepared sheets, no file replaced, no job sent). An empty function is
// never asked.
using Progress = std::function<bool(int done, int total)>;

// The step was stopped because its progress asked so: the person's own cancel, not a failure,
// so nothing is to be told as an error. The UI layer catches it.
class Stopped : public std::exception {
  public:
    const char* what() const noexcept override { return "stopped"; }
};

namespace detail {

// Asks the progress, if there is one, and throws Stopped when it says to stop.
inline void proceed(const Progress& progress, int done, int total) {
    if (progress && !progress(done, total)) {
        throw Stopped();
    }
}

// Runs work that cannot be stopped half-way (a library's one long call) on a thread of its own,
// telling the progress all of `total` done every few tens of milliseconds meanwhile, so that a
// window showing it goes on answering. A stop asked before it begins is Stopped at once, one
// asked meanwhile once the work has ended. Without a progress the work runs here. What the work
// throws is thrown here.
// REQUIRES: the work touches nothing the caller's thread uses while it waits.
template <typename Work>
auto aside(const Progress& progress, int total, Work work) -> decltype(work()) {
    if (!progress) {
        return work();
    }
    proceed(progress, total, total);
    std::future<decltype(work())> running;
    try {
        running = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return work();  // no thread to be had: the window waits, the work is done all the same
    }
    bool stop = false;
    while (running.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        stop = !progress(total, total) || stop;
    }
    auto result = running.get();
    if (stop) {
        throw Stopped();
    }
    return result;
}

}  // namespace detail

}  // namespace report
