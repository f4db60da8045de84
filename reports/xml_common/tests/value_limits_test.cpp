#include "reports/xml_common/value_limits.h"

#include <gtest/gtest.h>

namespace {

using namespace xmlcommon;

// n characters made of the given one (one or two UTF-16 units).
QString repeated(char32_t c, int n) {
    QString out;
    for (int i = 0; i < n; ++i) {
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

// The schemas count characters, not UTF-16 units: a character of any plane counts once, so
// the limit holds for texts of every plane alike.
TEST(ValueLimits, TextsAreMeasuredInCharactersOfEveryPlane) {
    const struct {
        const char* name;
        char32_t c;
    } planes[] = {
        {"Latin", U'N'},
        {"Cyrillic", U'ж'},
        {"an emoji beyond the basic plane", U'\U0001F332'},
        {"a rare ideograph of plane 2", U'\U00020000'},
        {"a character of plane 14", U'\U000E0041'},
    };
    for (const auto& p : planes) {
        SCOPED_TRACE(p.name);
        for (const int limit : {kNoteLength, kContractNumberLength, kDocumentNumberLength,
                                kObjectNumberLength, kCuttingAreaLength}) {
            EXPECT_EQ(CharacterCount(repeated(p.c, limit)), limit);
            EXPECT_TRUE(FitsLength(repeated(p.c, limit), limit));
            EXPECT_FALSE(FitsLength(repeated(p.c, limit + 1), limit));
        }
    }
    // A note of 300 characters, ten of them beyond the basic plane: 310 UTF-16 units.
    const QString note =
        repeated(U'ж', 290) + repeated(U'\U0001F332', 5) + repeated(U'\U00020BB7', 5);
    ASSERT_EQ(note.size(), 310);
    EXPECT_TRUE(FitsLength(note, kNoteLength));
    EXPECT_FALSE(FitsLength(note + QStringLiteral("ж"), kNoteLength));
    // A surrogate standing alone is one character too.
    EXPECT_EQ(CharacterCount(QString(QChar(0xD83C)) + QStringLiteral("ab")), 3);
    EXPECT_EQ(CharacterCount(QString()), 0);
}

}  // namespace

// A number fits its type by its digits: trailing zeros after the point and leading zeros
// before it do not count, "-0" is zero, and anything but a plain decimal fits no type.
TEST(ValueLimits, NumbersFitTheirTypeByTheirDigits) {
    const struct {
        const char* text;
        const DecimalType& type;
        bool fits;
    } cases[] = {
        {"", kForestUsageVolume, true},
        {"5.25", kForestUsageVolume, true},
        {"5.12340", kForestUsageVolume, true},
        {"5.12345", kForestUsageVolume, false},
        {"9999999999.9999", kForestUsageVolume, true},
        {"09999999999.99990", kForestUsageVolume, true},
        {"9999999999.99991", kForestUsageVolume, false},
        {"10000000000", kForestUsageVolume, false},
        {"5.", kForestUsageVolume, true},
        {".5", kForestUsageVolume, true},
        {"-0.000", kForestUsageVolume, true},
        {"-1", kForestUsageVolume, false},
        {"-", kForestUsageVolume, false},
        {".", kForestUsageVolume, false},
        {"1.2.3", kForestUsageVolume, false},
        {"+5", kForestUsageVolume, false},
        {"1,5", kForestUsageVolume, false},
        {"1e5", kForestUsageVolume, false},
        {" 5", kForestUsageVolume, false},
        {"5 ", kForestUsageVolume, false},
        {"\xd9\xa5", kForestUsageVolume, false},  // a digit of another script
        {"100.00", kPercent, true},
        {"100.01", kPercent, false},
        {"99.99", kPercent, true},
        {"0100", kPercent, true},
        {"1.0", kCompleteness, true},
        {"1.1", kCompleteness, false},
        {"0.95", kCompleteness, false},
        {"123456789012345.12", kLineLength, true},
        {"1.123", kLineLength, false},
        {"-1", kLineLength, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FitsDecimal(QString::fromUtf8(c.text), c.type), c.fits);
    }
}
