#pragma once

// Test support: running code under the time zones the offices run in. Header-only.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <array>
#include <ctime>
#include <string>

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

// Runs check(day) for every day of skippedMidnights() under every zone of kDateZones, each
// traced by zone and day, once the zone is seen to have taken.
template <class Check>
void forEachSkippedMidnight(Check check) {
    for (const char* zone : kDateZones) {
        const ScopedTimeZone tz(zone);
        for (const QDate& day : skippedMidnights()) {
            SCOPED_TRACE(std::string(zone) + " " + day.toString("yyyy-MM-dd").toStdString());
            ASSERT_EQ(midnightSkipped(day), QByteArray(zone) == "Europe/Moscow");
            check(day);
        }
    }
}

}  // namespace testsupport
