#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/base/number.h"

namespace {

TEST(Number, ToText) {
    struct Case {
        double value;
        const char* expected;
    };
    // -0.0 is written as 0 and 0.1 + 0.2 as 0.3, because the digits are rounded to fifteen before
    // trailing zeros are dropped.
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
        // The notation is chosen on the value as written, after rounding to 15 digits.
        {999999999999999.9, "1E15"},
        {-999999999999999.9, "-1E15"},
        {999999999999999.0, "999999999999999"},
        {0.0000099999999999999999, "0.00001"},
        {0.00000999999999999, "9.99999999999E-6"},
        {1.5e20, "1.5E20"},
        {1e308, "1E308"},
        {-2.5e-7, "-2.5E-7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::numberToText(c.value), QString::fromLatin1(c.expected)) << c.expected;
    }
}

TEST(Number, PlainTextNeverUsesTheExponent) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {5e-6, "0.000005"},
        {-2.5e-7, "-0.00000025"},
        {1e15, "1000000000000000"},
        {999999999999999.9, "1000000000000000"},
        {1.5e20, "150000000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.1 + 0.2, "0.3"},
        {2.0, "2"},
        {-0.0, "0"},
        {1234.5, "1234.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::numberToPlainText(c.value), QString::fromLatin1(c.expected)) << c.expected;
    }
    // 1e-300 is written as 0., then 299 zeros, then 1: the plain form spells out any exponent,
    // however small.
    EXPECT_EQ(base::numberToPlainText(1e-300), "0." + QString(299, '0') + "1");
}

// Numbers of a few decimals are written without the general fifteen-digit rounding; their text
// is the same as that rounding gives.
TEST(Number, ShortDecimalsAreWrittenAsTheFifteenDigitsGiveThem) {
    // general rebuilds the fifteen-digit text on its own. For 2.675, number gives
    // 2.67500000000000e+00, so the digits are 267500000000000 with exponent 0; trimming leaves
    // 2675, which splits into 2 and 675.
    const auto general = [](double v) {
        // The fifteen digits of the exponent form, written out plainly.
        const QString e = QString::number(std::fabs(v), 'e', 14);
        const qsizetype at = e.indexOf(QLatin1Char('e'));
        QString d = e.left(at).remove(QLatin1Char('.'));
        int exponent = e.mid(at + 1).toInt();
        while (d.size() > 1 && d.endsWith(QLatin1Char('0'))) {
            d.chop(1);
        }
        // For a negative exponent the integer part is 0 and the fraction starts with -exponent - 1
        // zeros: 1e-7 has digit 1 and exponent -7, which gives 0.0000001.
        QString ip = exponent >= 0 ? d.left(exponent + 1) : QStringLiteral("0");
        // When the exponent is longer than the digits, the integer part is padded with zeros: 1e15
        // has digit 1 and exponent 15, which gives 16 integer digits.
        while (exponent >= 0 && ip.size() < exponent + 1) {
            ip.append(QLatin1Char('0'));
        }
        const QString fp =
            exponent >= 0 ? d.mid(exponent + 1) : QString(-exponent - 1, QLatin1Char('0')) + d;
        return (v < 0 ? QStringLiteral("-") : QString()) + ip +
               (fp.isEmpty() ? QString() : QStringLiteral(".") + fp);
    };
    std::vector<double> values = {0.1,
                                  0.3,
                                  2.675,
                                  1.005,
                                  24.5,
                                  200.25,
                                  0.05,
                                  0.000001,
                                  0.0000015,
                                  1e-7,
                                  810.0,
                                  999999999999999.0,
                                  1e14,
                                  123456.789012,
                                  99999999.999999,
                                  0.1 + 0.2,
                                  1.0 / 3.0,
                                  -12.25,
                                  4503599627370495.5,
                                  0.30000000000000004};
    // Decimals of two or three places, sevenths and multiples of 1.1 supply many values whose
    // binary form is not exact.
    for (int i = 1; i < 20000; ++i) {
        values.push_back(i / 100.0);
        values.push_back(i * 0.001);
        values.push_back(i / 7.0);
        values.push_back(i * 1.1);
    }
    // The shown text: plain from 0.00001 up to fifteen integer digits, else the exponent form
    // of the same digits.
    const auto shown = [&general](double v) {
        const QString e = QString::number(std::fabs(v), 'e', 14);
        const qsizetype at = e.indexOf(QLatin1Char('e'));
        const int exponent = e.mid(at + 1).toInt();
        // The plain range is chosen on the exponent after rounding to fifteen digits, so
        // 999999999999999.9 rounds to 1.00000000000000e+15 and is written 1E15.
        if (exponent >= -5 && exponent < 15) {
            return general(v);
        }
        // Outside the plain range, the trimmed digits are written as one digit, a point, the
        // remaining digits, then E and the exponent: 1.5e20 gives 1.5E20.
        QString d = e.left(at).remove(QLatin1Char('.'));
        while (d.size() > 1 && d.endsWith(QLatin1Char('0'))) {
            d.chop(1);
        }
        return (v < 0 ? QStringLiteral("-") : QString()) + d.left(1) +
               (d.size() > 1 ? QStringLiteral(".") + d.mid(1) : QString()) + QStringLiteral("E") +
               QString::number(exponent);
    };
    // Scaled and negated thirds put values on both sides of the 0.00001 boundary and among large
    // integers.
    for (const double scale : {1.0, 1e-5, 1e-4, 1e9}) {
        for (int i = 1; i < 2000; ++i) {
            values.push_back(i * scale);
            values.push_back(-i * scale / 3.0);
        }
    }
    // Values at 0.00001 and just around it, where the plain text gives way to the exponent.
    values.insert(values.end(), {0.00001, 0.0000100000000001, 0.00000999999, 9e-6, 1e-5 / 3});
    for (double v : values) {
        EXPECT_EQ(base::numberToPlainText(v), general(v)) << v;
        EXPECT_EQ(base::numberToText(v), shown(v)) << v;
    }
    EXPECT_EQ(base::numberToText(24.5), "24.5");
    EXPECT_EQ(base::numberToText(0.000001), "1E-6");
}

TEST(Number, FromText) {
    // Both comma and dot mark the decimals, and blanks between digit groups are ignored.
    EXPECT_EQ(base::textToNumber("1,5"), 1.5);
    EXPECT_EQ(base::textToNumber(" 1 234.5 "), 1234.5);
    EXPECT_EQ(base::textToNumber("-2"), -2.0);
    EXPECT_FALSE(base::textToNumber("").has_value());
    EXPECT_FALSE(base::textToNumber("abc").has_value());
    // A second separator makes the whole text unreadable; it is not read up to that point.
    EXPECT_FALSE(base::textToNumber("1.5.2").has_value());

    // Plain decimals are read as the general reading reads them, to the last bit; the texts
    // around them (more digits, zeros, signs, blanks, separators at an end) too.
    QStringList texts = {"0",
                         "-0",
                         "0,0",
                         "-0.000",
                         "007",
                         "5.",
                         ".5",
                         "-,5",
                         "+1,5",
                         "1e3",
                         "1 000,5",
                         " 12 ",
                         "1,2,3",
                         "-",
                         ",",
                         "999999999999999",
                         "9999999999999999",
                         "0.1",
                         "-123456789012345",
                         "1234567890,12345",
                         "0,000000000000001",
                         "3,14159265358979",
                         "2.2250738585072014",
                         "12345678901234,5"};
    // The generated texts vary the digit counts, add leading zeros to fractions such as 000001,
    // and use both separators.
    for (int i = 1; i < 4000; i += 7) {
        texts << QString::number(i) + QStringLiteral(",") + QString::number(i % 1000)
              << QStringLiteral("-") + QString::number(i * 37) + QStringLiteral(".") +
                     QString::number(i).rightJustified(6, u'0')
              << QString::number(i % 9) + QStringLiteral(",") + QString::number(i % 100);
    }
    for (const QString& t : texts) {
        QString general = t.trimmed();
        general.remove(QLatin1Char(' '));
        general.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double expected = general.toDouble(&ok);
        const std::optional<double> read = base::textToNumber(t);
        ASSERT_EQ(read.has_value(), ok && !general.isEmpty()) << t.toStdString();
        if (read) {
            // The sign bit is compared on its own so that -0 and -0.000 must give negative zero,
            // which == alone would accept as plain 0.
            EXPECT_EQ(std::signbit(*read), std::signbit(expected)) << t.toStdString();
            EXPECT_EQ(*read, expected) << t.toStdString();
        }
    }
}

TEST(Number, Pictures) {
    struct Case {
        double value;
        const char* picture;
        const char* expected;
    };
    // Rounding is half away from zero on the decimal digits. 2.675 and 1.005 round up although
    // their binary values lie just below, -1.5 becomes -2, and -0.004 shows as 0.00 without a
    // sign.
    const Case cases[] = {
        {2.0, "0.00", "2.00"},
        {1.23456, "0.0000", "1.2346"},
        {2.675, "0.00", "2.68"},
        {-0.004, "0.00", "0.00"},
        {-1.5, "0", "-2"},
        {1234567.891, "#,##0.00", "1 234 567.89"},
        {0.5, "0.###", "0.5"},
        {12.0, "0.###", "12"},
        {0.0, "0.0000", "0.0000"},
        // Exact for every finite value: no digits invented beyond the stored ones, none lost.
        {1e15, "0.0000", "1000000000000000.0000"},
        {1e15, "#,##0.00", "1 000 000 000 000 000.00"},
        {-1e15, "0", "-1000000000000000"},
        {1234567890123456.0, "0.00", "1234567890123456.00"},
        {0.1 + 0.2, "0.00", "0.30"},
        {0.1 + 0.2, "0.###", "0.3"},
        {-0.005, "0.00", "-0.01"},
        {0.005, "0.00", "0.01"},
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {1e-7, "0.00", "0.00"},
        {-1e-7, "0.00", "0.00"},
        {1e-7, "0.###", "0"},
        {1e-7, "0.0000000", "0.0000001"},
        {0.5, "0", "1"},
        {2.5, "0", "3"},
        {9.995, "0.00", "10.00"},
        {99999.99999, "0.0000", "100000.0000"},
        {0.25, ".00", ".25"},
    };
    for (const Case& c : cases) {
        // A # digit is dropped when it is zero (0.5 with 0.### gives 0.5, and 12 gives 12). A
        // comma in the picture groups thousands with a blank. A picture that starts with the point
        // writes no integer zero.
        EXPECT_EQ(base::formatNumber(c.value, QString::fromLatin1(c.picture)),
                  QString::fromLatin1(c.expected))
            << c.value << " " << c.picture;
    }
    // The largest values print all their integer digits.
    EXPECT_EQ(base::formatNumber(1e308, "0.00"), "1" + QString(308, '0') + ".00");
    // Digits beyond the shortest text that reads back as the value are zeros. 1e308 gives 1 and
    // 308 zeros; this value gives its 17 digits and then 292 zeros.
    EXPECT_EQ(base::formatNumber(-1.7976931348623157e308, "0"),
              "-17976931348623157" + QString(292, '0'));
    // Infinity is written as INF in place of digits.
    EXPECT_EQ(base::formatNumber(std::numeric_limits<double>::infinity(), "0.00"), "INF");
}

}  // namespace
