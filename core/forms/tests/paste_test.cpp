#include "core/forms/paste.h"

#include <gtest/gtest.h>

namespace {

using forms::cutToLength;
using forms::pasteDictionary;
using forms::PasteNames;
using forms::pasteRows;

using Rows = QList<QStringList>;

TEST(Paste, RowsEndAtCrLfOrLfAndEmptyLinesAreLeftOut) {
    struct Case {
        QString text;
        Rows rows;
    };
    const Case cases[] = {
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
        {"a\r\n\r\n\nb\n", {{"a"}, {"b"}}},
        {"", {}},
        {"\t\t\r\n", {{"", "", ""}}},  // a line of empty cells is a line
        {"a\t", {{"a", ""}}},
        {"a\rb", {{"a\rb"}}},  // a lone CR ends nothing (and is kept inside the cell)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pasteRows(c.text), c.rows) << c.text.toStdString();
    }
}

// What a spreadsheet puts on the clipboard for cells holding line breaks, TABs and quotes: the
// cell in double quotes, its own quotes doubled.
TEST(Paste, AQuotedCellIsOneCellWithoutItsQuotes) {
    struct Case {
        QString text;
        Rows rows;
    };
    const Case cases[] = {
        {"1\t\"первая\nстрока\"\r\n2\t\"вторая\tстрока\"\r\n",
         {{"1", "первая\nстрока"}, {"2", "вторая\tстрока"}}},
        {"\"a\r\nb\"\tc", {{"a\r\nb", "c"}}},
        {"\"О \"\"кавычках\"\"\"\t\"\"\t\"\"\"\"", {{"О \"кавычках\"", "", "\""}}},
        {"\"\n\n\"\n", {{""}}},  // the line breaks of a cell are no empty lines
        // Quotes that do not close their cell are its text, as a person typed them.
        {"\"Рога\" и копыта\t\"кв. 5", {{"\"Рога\" и копыта", "\"кв. 5"}}},
        {"в \"кавычках\"\t1", {{"в \"кавычках\"", "1"}}},
        {"\"a\"b\nc", {{"\"a\"b"}, {"c"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pasteRows(c.text), c.rows) << c.text.toStdString();
    }
}

TEST(Paste, CellsAreTrimmedAndEmptyCellsCount) {
    EXPECT_EQ(pasteRows(" Дмитровское \t\t 12\x01\t"), Rows({{"Дмитровское", "", "12", ""}}));
    EXPECT_EQ(pasteRows("\" кв. 5 \"\t\"\t1\t\""), Rows({{"кв. 5", "1"}}));
    const auto stars = [](const QString& c) { return QString(c).remove(u'*'); };
    EXPECT_EQ(pasteRows("*a*\t\"*b\"", +stars), Rows({{"a", "b"}}));
}

// The dictionary of the species as the catalogue spells them, with names that begin alike and
// one spelt twice.
PasteNames species() {
    PasteNames n;
    n.add("100100", "СОСНА");
    n.add("100105", "Сосна Банкса");
    n.add("100200", "ЕЛЬ");
    n.add("100205", "Ель аянская");
    n.add("100210", "Ель восточная");
    n.add("600100", "Пихта");
    n.add("700100", "Береза");
    n.add("700101", "Береза");
    n.add("900100", "Lärche");
    return n;
}

TEST(Paste, ANameIsFoundAsWrittenInAnyLetterCaseOrByTheOneNameItBegins) {
    const PasteNames n = species();
    using F = PasteNames::Found;
    struct Case {
        QString text;
        bool whole;
        F found;
        QString key;
    };
    const Case cases[] = {
        {"СОСНА", true, F::One, "100100"},
        {"Сосна", true, F::One, "100100"},  // not the first name beginning with it
        {"сосна", false, F::One, "100100"},
        {"ель", false, F::One, "100200"},
        {"Сосна банкса", true, F::One, "100105"},
        {"LÄRCHE", true, F::One, "900100"},
        {"Сосна Б", false, F::One, "100105"},  // the one name beginning with it
        {"сосна б", false, F::One, "100105"},
        {"Сосна Б", true, F::None, ""},            // whole names only
        {"Ель ", false, F::SeveralBeginning, ""},  // begins two names
        {"Сос", false, F::SeveralBeginning, ""},
        {"пих", false, F::One, "600100"},
        {"Береза", true, F::Several, ""},  // two rows of that name
        {"Дуб", false, F::None, ""},
        {"Сосна%", false, F::None, ""},  // no pattern
        {"_осна", false, F::None, ""},
        {"", false, F::None, ""},
    };
    for (const Case& c : cases) {
        const PasteNames::Match m = n.match(c.text, c.whole);
        EXPECT_EQ(m.found, c.found) << c.text.toStdString();
        EXPECT_EQ(m.row.key, c.key) << c.text.toStdString();
    }
    PasteNames spelt;
    spelt.add("1", "Сосна");
    spelt.add("2", "СОСНА");
    EXPECT_EQ(spelt.match("СОСНА", true).row.key, "2");  // the name as written comes first
    EXPECT_EQ(spelt.match("сосна", true).found, F::Several);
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
