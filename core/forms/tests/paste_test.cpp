#include "core/forms/paste.h"

#include <gtest/gtest.h>

namespace {

using forms::cutToLength;
using forms::pasteCells;
using forms::pasteDictionary;
using forms::pasteLines;

TEST(Paste, LinesEndAtCrLfOrLfAndEmptyLinesAreLeftOut) {
    struct Case {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {"a\tb\r\nc\td\r\n", {"a\tb", "c\td"}},
        {"a\tb\nc\td", {"a\tb", "c\td"}},
        {"a\r\n\r\n\nb\n", {"a", "b"}},
        {"", {}},
        {"\t\t\r\n", {"\t\t"}},  // a line of empty cells is a line
        {"a\rb", {"a\rb"}},      // a lone CR ends nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pasteLines(c.text), c.lines) << c.text.toStdString();
    }
}

TEST(Paste, CellsAreTrimmedAndEmptyCellsCount) {
    EXPECT_EQ(pasteCells(" Дмитровское \t\t 12\x01\t"), QStringList({"Дмитровское", "", "12", ""}));
    EXPECT_EQ(pasteCells("\"кв. 5\""), QStringList({"\"кв. 5\""}));
}

TEST(Paste, DictionaryNamesAndCuts) {
    EXPECT_EQ(pasteDictionary("Forestry", true), "d_Forestries");
    EXPECT_EQ(pasteDictionary("SubForestry", true), "d_SubForestries");
    EXPECT_EQ(pasteDictionary("Tract", false), "d_Tracts");
    EXPECT_EQ(pasteDictionary("UnitType", false), "d_UnitTypes");
    EXPECT_EQ(cutToLength("123456", 4), "1234");
    EXPECT_EQ(cutToLength("абв", 0), "абв");
    EXPECT_EQ(cutToLength("абв", 3), "абв");
}

}  // namespace
