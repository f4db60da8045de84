/*
 * Checks the core routines by calling them directly, mostly over tables of input and expected
 * result: rhumb text built from an azimuth, checks of a whole value against a pattern, quoting,
 * GUID and Base64 text, folder creation, and reading dates stored in a column. The date tests go
 * through ReadStoredDate and FieldDateToStr with each form a column may hold. The last test
 * repeats those reads for every day whose midnight some time zone skipped.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>

#include "core/routines.h"
#include "platform/base/error.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/time_zone.h"

namespace {

using testsupport::TempDir;

TEST(Rumb, AllFormats) {
    struct Case {
        double azimuth;
        int format;
        QString expected;
    };
    // Format 0 keeps the azimuth on a cardinal point (270 gives З-270) and otherwise counts from
    // the meridian (200 gives ЮЗ-20). Format 1 splits the angle: 100.25 gives 180-100.25 = 79.75,
    // so 79° 45'. Format 2 adds seconds: 10.2525 gives 15.15 minutes, so 15' 9". A format like 7
    // falls back to format 0.
    const Case cases[] = {
        {0, 0, "С-0"},
        {360, 0, "С-360"},
        {45, 0, "СВ-45"},
        {90, 0, "В-90"},
        {135, 0, "ЮВ-45"},
        {180, 0, "Ю-180"},
        {200, 0, "ЮЗ-20"},
        {270, 0, "З-270"},
        {300, 0, "СЗ-60"},
        {45.7, 0, "СВ-46"},
        {-1, 0, ""},
        {361, 0, ""},
        {NAN, 1, ""},
        {100.25, 1, "ЮВ 79° 45'"},
        {45.5, 1, "СВ 45° 30'"},
        {45.9999, 1, "СВ 45° 60'"},
        {10.2525, 2, "СВ 10° 15' 9\""},
        {90, 2, "В 90° 0' 0\""},
        {45, 7, "СВ-45"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AzimuthToRumb(c.azimuth, c.format), c.expected) << c.azimuth << " " << c.format;
    }
    // Halves go to the even neighbour.
    EXPECT_EQ(FormatRumbAngle("СВ", 2.5, 0), "СВ-2");
    EXPECT_EQ(FormatRumbAngle("СВ", 3.5, 0), "СВ-4");
}

// The pattern must cover the whole value, so "ab" passes "a|ab" even though the first alternative
// matches only a prefix. Matching is case-sensitive.
TEST(Patterns, WholeValueMustMatch) {
    struct Case {
        QString value, pattern;
        bool passes;
    };
    const Case cases[] = {
        {"1234567890", "\\d{10}", true},
        {"12345678901", "\\d{10}", false},
        {"1234567890 ", "\\d{10}", false},
        {" 1234567890", "\\d{10}", false},
        {"", "\\d{10}", false},
        {"", "\\d*", true},
        {"ab", "a|ab", true},
        {"Лес", "[А-Яа-я]+", true},
        {"abc", "ABC", false},
    };
    for (const Case& c : cases) {
        bool check = true;
        // On failure the message is the format with %s replaced by the value; on success it is
        // empty.
        const QString message =
            CheckByPattern(check, c.value, c.pattern, QStringLiteral("ИНН %s неверен"));
        EXPECT_EQ(check, c.passes) << c.value.toStdString() << " ~ " << c.pattern.toStdString();
        EXPECT_EQ(message, c.passes ? QString() : "ИНН " + c.value + " неверен");
    }
}

// A passing call never sets the flag back to true. A pattern that does not compile throws rather
// than counting as a failed check.
TEST(Patterns, FlagStaysClearedAndEmptyFormatGivesNoMessage) {
    bool check = true;
    EXPECT_EQ(CheckByPattern(check, "1", "\\d{2}", QString()), QString());
    EXPECT_EQ(CheckByPattern(check, "12", "\\d{2}", QString()), QString());
    EXPECT_FALSE(check);
    EXPECT_THROW((void)CheckByPattern(check, "1", "(", QString()), base::Error);
}

TEST(Routines, QuoteStrAndGuid) {
    // Inner quotes are doubled and the whole is wrapped, so a"b becomes "a""b", six characters.
    EXPECT_EQ(QuoteStr("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(QuoteStr("a\"b").size(), 6);
    EXPECT_EQ(QuoteStr(""), "\"\"");
    const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    EXPECT_TRUE(form.match(NewGuidStr()).hasMatch());
    EXPECT_TRUE(GetTempDir().endsWith('/'));
}

TEST(Routines, FileToBase64) {
    TempDir dir;
    testsupport::writeAll(dir.file("a.bin"), QByteArray("foobar"));
    testsupport::writeAll(dir.file("empty.bin"), QByteArray());
    // Six bytes give eight characters with no padding; an empty file gives empty text, and a
    // missing file throws.
    EXPECT_EQ(FileToBase64(dir.file("a.bin")), "Zm9vYmFy");
    EXPECT_EQ(FileToBase64(dir.file("empty.bin")), "");
    EXPECT_THROW(FileToBase64(dir.file("missing.bin")), base::Error);
    EXPECT_EQ(Base64Encode(QByteArray("\x00\x01\x02", 3)), "AAEC");
}

TEST(Routines, MakeDir) {
    TempDir dir;
    // Only the last level is made: a missing parent fails and leaves nothing behind. An existing
    // folder counts as success, but a file of that name does not.
    EXPECT_TRUE(MakeDir(dir.path() + "new"));
    EXPECT_TRUE(QDir(dir.path() + "new").exists());
    EXPECT_TRUE(MakeDir(dir.path() + "new"));  // existing
    EXPECT_TRUE(MakeDir(dir.path() + "with_separator/"));
    EXPECT_TRUE(QDir(dir.path() + "with_separator").exists());
    EXPECT_FALSE(MakeDir(dir.path() + "missing/child"));
    EXPECT_FALSE(QDir(dir.path() + "missing").exists());
    EXPECT_FALSE(MakeDir(QString()));
    testsupport::writeAll(dir.file("plain"), "x");
    EXPECT_FALSE(MakeDir(dir.path() + "plain"));  // a file of that name
}

TEST(Routines, FieldDateToStr) {
    // The format uses "mm" for the month. Input may be ISO or dd.MM.yyyy, and text that is not a
    // date gives empty text.
    EXPECT_EQ(FieldDateToStr(QVariant(), "dd.mm.yyyy"), "");
    EXPECT_EQ(FieldDateToStr(QVariant(QString("2024-03-31")), "dd.mm.yyyy"), "31.03.2024");
    EXPECT_EQ(FieldDateToStr(QVariant(QDate(2024, 1, 2)), "yyyy-mm-dd"), "2024-01-02");
    EXPECT_EQ(FieldDateToStr(QVariant(QString("not a date")), "dd.mm.yyyy"), "");
    EXPECT_EQ(FieldDateToStr(QVariant(QString("05.03.2024")), "yyyy-mm-dd"), "2024-03-05");
}

TEST(Routines, StoredDatesAreReadInBothFormsAndNothingElseIsTakenForOne) {
    struct Case {
        QVariant stored;
        const char* date;  // yyyy-MM-dd, empty: not a date
        bool bad;
    };
    // Null and blank values are empty, not bad. Impossible calendar days and an unpadded day or
    // month are bad.
    const Case cases[] = {
        {QVariant(), "", false},
        {QString(" "), "", false},
        {QString("2024-03-05"), "2024-03-05", false},
        {QString("2024-03-05 10:20:30"), "2024-03-05", false},
        {QString(" 05.03.2024 "), "2024-03-05", false},
        {QDate(2024, 2, 29), "2024-02-29", false},
        {QString("2024-02-31"), "", true},
        {QString("0000-00-00"), "", true},
        {QString("31.02.2024"), "", true},
        {QString("5.3.2024"), "", true},
        {QString("март 2024"), "", true},
    };
    for (const Case& c : cases) {
        const StoredDate d = ReadStoredDate(c.stored);
        EXPECT_EQ(d.date().toString("yyyy-MM-dd"), QString::fromUtf8(c.date))
            << c.stored.toString().toStdString();
        EXPECT_EQ(d.isBad(), c.bad) << c.stored.toString().toStdString();
        // isNull holds exactly when the value is neither bad nor read as a date.
        EXPECT_EQ(d.isNull(), !c.bad && *c.date == 0) << c.stored.toString().toStdString();
    }
    EXPECT_EQ(BadDateMessage("Дата", "2024-02-31"),
              "Неправильная дата в поле \"Дата\": \"2024-02-31\".");
}

// Every form a date column may hand over reads as the same day in every zone, also a day
// whose midnight the zone's clocks skipped; none of them is taken for a bad date.
TEST(Routines, AStoredDateIsTheSameDayInEveryTimeZone) {
    // On such a day QDate::startOfDay gives the first existing time after midnight, yet it must
    // still read as the same day.
    testsupport::forEachSkippedMidnight([&](const QDate& day) {
        const QString iso = day.toString("yyyy-MM-dd");
        for (const QVariant& stored :
             {QVariant(day), QVariant(iso), QVariant(iso + " 00:00:00"),
              QVariant(day.toString("dd.MM.yyyy")), QVariant(day.startOfDay())}) {
            const StoredDate d = ReadStoredDate(stored);
            EXPECT_EQ(d.date(), day) << stored.toString().toStdString();
            EXPECT_FALSE(d.isBad()) << stored.toString().toStdString();
            // filed() gives the ISO form whatever form the value came in.
            EXPECT_EQ(d.filed(), iso);
            EXPECT_EQ(FieldDateToStr(stored, "dd.mm.yyyy"), day.toString("dd.MM.yyyy"));
            EXPECT_EQ(FieldDateToStr(stored, "yyyy-mm-dd"), iso);
        }
    });
}

}  // namespace
