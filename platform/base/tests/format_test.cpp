/*
 * Tests base::format's printf-like directives: plain and indexed arguments, width, precision and
 * left alignment, and the mismatches between pattern and arguments for which it throws
 * base::Error.
 */
#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/base/format.h"

namespace {

TEST(Format, Directives) {
    struct Case {
        QString pattern;
        QVariantList args;
        QString expected;
    };
    // After %0:d, the next plain %s takes the argument after index 0. Precision pads integers
    // after the sign, so -5 becomes -005. %f without a precision writes two decimals, * takes the
    // width from the arguments, and %x writes upper case.
    const Case cases[] = {
        {"%s-%d", {QStringLiteral("СВ"), 46}, "СВ-46"},
        {"%s %d° %d'", {QStringLiteral("СВ"), 45, 30}, "СВ 45° 30'"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s", {QStringLiteral("a"), QStringLiteral("b")}, "b a"},
        {"%0:d/%0:d %s", {7, QStringLiteral("x")}, "7/7 x"},
        {"%0.2f", {2.0}, "2.00"},
        {"%.2f", {-1.005}, "-1.00"},
        {"%.2d", {5}, "05"},
        {"%.3d", {-5}, "-005"},
        {"%5s|%-5s|", {QStringLiteral("ab"), QStringLiteral("cd")}, "   ab|cd   |"},
        {"%.2s", {QStringLiteral("abcdef")}, "ab"},
        {"%x", {255}, "FF"},
        {"%f", {3}, "3.00"},
        {"%*d", {4, 7}, "   7"},
        {"%.0f", {0.4}, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::format(c.pattern, c.args), c.expected) << c.pattern.toStdString();
    }
}

TEST(Format, BadDirectivesAreErrors) {
    struct Case {
        QString pattern;
        QVariantList args;
    };
    // A lone %, an unknown letter, a missing argument, an argument whose type does not match the
    // letter, an index past the list and a dot without digits all throw.
    const Case cases[] = {
        {"%", {}},
        {"%q", {1}},
        {"%d", {}},
        {"%d", {1.5}},
        {"%d", {QStringLiteral("1")}},
        {"%s", {1}},
        {"%3:s", {QStringLiteral("a")}},
        {"%.f", {1.0}},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(base::format(c.pattern, c.args), base::Error) << c.pattern.toStdString();
    }
}

TEST(Format, TemplateHelper) {
    EXPECT_EQ(base::fmt(QStringLiteral("%s: %d"), QStringLiteral("ID"), 3), "ID: 3");
}

}  // namespace
