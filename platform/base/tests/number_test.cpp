#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/base/number.h"

namespace {

TEST(Number, ToText) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {2.0, "2"},
        {0.0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-12.25, "-12.25"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {100.0, "100"},
        {1234.5678, "1234.5678"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::numberToText(c.value), QString::fromLatin1(c.expected)) << c.expected;
    }
}

TEST(Number, FromText) {
    EXPECT_EQ(base::textToNumber("1,5"), 1.5);
    EXPECT_EQ(base::textToNumber(" 1 234.5 "), 1234.5);
    EXPECT_EQ(base::textToNumber("-2"), -2.0);
    EXPECT_FALSE(base::textToNumber("").has_value());
    EXPECT_FALSE(base::textToNumber("abc").has_value());
    EXPECT_FALSE(base::textToNumber("1.5.2").has_value());
}

TEST(Number, Pictures) {
    struct Case {
        double value;
        const char* picture;
        const char* expected;
    };
    const Case cases[] = {
        {2.0, "0.00", "2.00"},     {1.23456, "0.0000", "1.2346"},
        {2.675, "0.00", "2.68"},   {-0.004, "0.00", "0.00"},
        {-1.5, "0", "-2"},         {1234567.891, "#,##0.00", "1 234 567.89"},
        {0.5, "0.###", "0.5"},     {12.0, "0.###", "12"},
        {0.0, "0.0000", "0.0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::formatNumber(c.value, QString::fromLatin1(c.picture)),
                  QString::fromLatin1(c.expected))
            << c.value << " " << c.picture;
    }
}

}  // namespace
