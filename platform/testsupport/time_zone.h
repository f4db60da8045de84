#pragma once

// Test support: running code under the time zones the offices run in. Header-only.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <array>
#include <ctime>

namespace testsupport {

// A zone whose clocks once changed at midnight (in Moscow summer time began at 00:00 on
// 1 April of 1981 to 1984, so those midnights never were) and one whose clocks never change.
inline constexpr std::array<const char*, 2> kDateZones = {"Europe/Moscow", "UTC"};

// The days whose local midnight Europe/Moscow skipped.
inline std::array<QDate, 4> skippedMidnights() {
    return {QDate(1981, 4, 1), QDate(1982, 4, 1), QDate(1983, 4, 1), QDate(1984, 4, 1)};
}

// Whether the local clock skipped the day's midnight: a local date-time at 00:00 of that day
// is none. A test of those days asserts it first, so that it cannot pass under a zone that
// did not take.
inline bool midnightSkipped(const QDate& day) {
    return !QDateTime(day, QTime(0, 0)).isValid();
}

// The process keeps local time in the zone (TZ, read again by tzset) while this lives, and
// in the zone it had before afterwards.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone)
        : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) {
            qputenv("TZ", old_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    bool had_;
    QByteArray old_;
};

}  // namespace testsupport
