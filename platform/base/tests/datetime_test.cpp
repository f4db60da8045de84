/*
 * Tests the date helpers against fixed values: picture formatting, where mm is the month, nn the
 * minutes and zzz the milliseconds; reading stored dates, which takes only the yyyy-mm-dd form
 * with an optional time after it; and reading and formatting checks that the support helper runs
 * once for each day it passes in.
 */
#include <gtest/gtest.h>

#include "platform/base/datetime.h"
#include "platform/testsupport/time_zone.h"

namespace {

TEST(DateTime, Pictures) {
    // The fields are chosen so that each needs zero padding: month 3, day 9, hour 7, minute 5,
    // second 4 and millisecond 32, which zzz writes as 032.
    const QDateTime when(QDate(2024, 3, 9), QTime(7, 5, 4, 32));
    struct Case {
        QString picture, expected;
    };
    const Case cases[] = {
        {"yy.mm.dd hh:nn:ss zzz", "24.03.09 07:05:04 032"},
        {"yy.mm.dd hh:nn:ss", "24.03.09 07:05:04"},
        {"yyyy-mm-dd", "2024-03-09"},
        {"dd/mm/yyyy", "09.03.2024"},
        {"dd.mm.yyyy 'г.'", "09.03.2024 г."},
        {"YYYY", "2024"},
    };
    for (const Case& c : cases) {
        // The slash case shows that a slash in the picture comes out as a dot, and the 'г.' case
        // shows that quoted text is copied as it stands.
        EXPECT_EQ(base::formatDateTime(when, c.picture), c.expected) << c.picture.toStdString();
    }
}

TEST(DateTime, StoredFormOnly) {
    EXPECT_EQ(base::parseStoredDate("2024-03-31"), QDate(2024, 3, 31));
    EXPECT_EQ(base::parseStoredDate("2024-03-31 00:00:00"), QDate(2024, 3, 31));
    EXPECT_EQ(base::parseStoredDate("2024-03-31T10:20:30"), QDate(2024, 3, 31));
    // Rejected: the shown form, a day that February lacks, empty text, unpadded fields and
    // trailing text.
    for (const char* bad : {"31.03.2024", "2024-02-30", "", "2024-3-1", "2024-03-31 junk"}) {
        EXPECT_FALSE(base::parseStoredDate(QString::fromLatin1(bad)).isValid()) << bad;
    }
    EXPECT_EQ(base::parseStoredDateTime("2024-03-31 10:20:30"),
              QDateTime(QDate(2024, 3, 31), QTime(10, 20, 30)));
    EXPECT_EQ(base::storedDate(QDate(2024, 1, 2)), "2024-01-02");
    EXPECT_EQ(base::shownDate(QDate(2024, 1, 2)), "02.01.2024");
    // An invalid date is stored as empty text.
    EXPECT_EQ(base::storedDate(QDate()), "");
}

// A stored date is a day of the calendar: read in either form, with or without a time after
// it, it is the same day in every zone, also one whose midnight the zone's clocks skipped.
TEST(DateTime, ADayIsTheSameInEveryTimeZone) {
    testsupport::forEachSkippedMidnight([](const QDate& day) {
        const QString iso = day.toString("yyyy-MM-dd");
        const QString shown = day.toString("dd.MM.yyyy");
        for (const QString& text :
             {iso, iso + " 00:00:00", iso + "T00:30", iso + " 10:20:30.500", " " + iso + " "}) {
            // Blanks around the text and fractional seconds are accepted, and the time never moves
            // the day.
            EXPECT_EQ(base::parseStoredDate(text), day) << text.toStdString();
        }
        for (const QString& text : {shown, shown + " 00:00", shown + " 00:30:00"}) {
            EXPECT_EQ(base::parseShownDate(text), day) << text.toStdString();
        }
        EXPECT_EQ(base::formatDate(day, "dd.mm.yyyy"), shown);
        EXPECT_EQ(base::formatDate(day, "yyyy-mm-dd hh:nn"), iso + " 00:00");
        // A time after the day is checked all the same.
        for (const QString& bad : {iso + " 25:00", iso + " 00:00 x", iso + "x00:00", iso + "T",
                                   shown + "T00:00", shown + " 24:00"}) {
            // Hour 25, hour 24, text after the time, a wrong separator and a bare T each make the
            // whole date invalid.
            EXPECT_FALSE(base::parseStoredDate(bad).isValid()) << bad.toStdString();
            EXPECT_FALSE(base::parseShownDate(bad).isValid()) << bad.toStdString();
        }
    });
}

}  // namespace
