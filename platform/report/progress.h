#pragma once

#include <exception>
#include <functional>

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

}  // namespace detail

}  // namespace report
