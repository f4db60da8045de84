#include "core/forms/paste.h"

#include <gtest/gtest.h>

#include "core/testing/recorded_clipboard.h"
#include "platform/base/error.h"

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
// cell in double quotes, its own quotes doubled. It quotes no other cell, so quotes around one
// are the person's own.
TEST(Paste, ACellQuotedForItsBreaksTabsOrQuotesIsOneCellWithoutItsQuotes) {
    struct Case {
        QString text;
        Rows rows;
    };
    const Case cases[] = {
        {"1\t\"первая\nстрока\"\r\n2\t\"вторая\tстрока\"\r\n",
         {{"1", "первая\nстрока"}, {"2", "вторая\tстрока"}}},
        {"\"a\r\nb\"\tc", {{"a\r\nb", "c"}}},
        {"\"О \"\"кавычках\"\"\"\t\"\"\t\"\"\"\"", {{"О \"кавычках\"", "\"\"", "\""}}},
        {"\"\"\"Лес\"\"\"\t1", {{"\"Лес\"", "1"}}},
        // A cell with nothing a spreadsheet would have quoted it for keeps its quotes.
        {"\"Договор\"\t\"12\"\r\n\"первая\nстрока\"\t\"Договор\"",
         {{"\"Договор\"", "\"12\""}, {"первая\nстрока", "\"Договор\""}}},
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
    EXPECT_EQ(pasteRows("\" кв. 5 \"\t\"\t1\t\""), Rows({{"\" кв. 5 \"", "1"}}));
    const auto stars = [](const QString& c) { return QString(c).remove(u'*'); };
    EXPECT_EQ(pasteRows("*a*\t\"*b\nc*\"", +stars), Rows({{"a", "b\nc"}}));
}

// The copies of the office programs, replayed: a Writer table is read from its HTML, its text
// having every cell on a line of its own; a Calc range from its text, which shows the rows and
// cells of its HTML. A text without a table beside it whose lines hold one cell each, where the
// grid takes several, refuses the paste by its first such line.
TEST(Paste, TheClipboardGivesTheRowsOfTheCopiedTable) {
    ui::testing::FakeServices fake;
    forestrytest::replayClipboard(fake, forestrytest::kWriterTable);
    ASSERT_EQ(pasteRows(fake.clipboard).size(), 26);  // the text alone: a row of every cell
    const QStringList first = {"7",
                               "Северное лесничество",
                               "Боровое участковое",
                               "Урочище Светл",
                               "12",
                               "3",
                               "1,5",
                               "Выборочная тестовая",
                               "Сплошная тест",
                               "Хвойное тестовое",
                               "Сосна тестовая",
                               "Кубический метр тестовый",
                               "10,25"};
    Rows writer = forms::clipboardRows(13);
    ASSERT_EQ(writer.size(), 2);
    EXPECT_EQ(writer.at(0), first);
    EXPECT_EQ(writer.at(1).size(), 13);
    EXPECT_EQ(writer.at(1).at(1), "северное ЛЕСНИЧЕСТВО");
    EXPECT_EQ(writer.at(1).at(12), "4");

    forestrytest::replayClipboard(fake, forestrytest::kCalcRange);
    const Rows calc = forms::clipboardRows(16);
    EXPECT_EQ(calc, pasteRows(fake.clipboard));
    ASSERT_EQ(calc.size(), 2);
    EXPECT_EQ(calc.at(0).at(14), QString::fromUtf8("1\u00a0000,5"));
    EXPECT_EQ(calc.at(0).at(15), "\"Договор\"");
    EXPECT_EQ(calc.at(1).at(15), "первая строка");
    // Its HTML table has the same rows and cells.
    const std::optional<Rows> table = forms::htmlTableRows(fake.clipboardHtml);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->at(0), calc.at(0));
    EXPECT_EQ(table->at(1).at(15), "первая\nстрока");
    EXPECT_EQ(table->at(1).at(2), "");

    EXPECT_FALSE(forms::htmlTableRows("<p>Текст</p>").has_value());
    fake.clipboard = forestrytest::recordedClipboardPart(forestrytest::kWriterTable, "txt");
    fake.clipboardHtml = "<html><body><p>7</p></body></html>";  // no table: the text decides
    for (const int cells : {13, 1}) {
        try {
            const Rows rows = forms::clipboardRows(cells);
            EXPECT_EQ(cells, 1);
            EXPECT_EQ(rows.size(), 26);
        } catch (const base::Error& e) {
            EXPECT_EQ(cells, 13);
            EXPECT_EQ(e.message(),
                      "Строки из буфера обмена не добавлены.\r\n\r\nСтрока 1: в строке одна "
                      "ячейка, а столбцов в таблице 13; ячейки одной строки разделяет табуляция, "
                      "как при копировании из электронной таблицы.");
        }
    }
}

// A cell holding a character XML does not allow between its other characters refuses the
// paste by its line, from the text as from a copied table; at a cell's ends it is trimmed.
TEST(Paste, ALineWithACharacterXmlCannotHoldInsideACellIsRefused) {
    const QString refused = QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n");
    const struct {
        QString text;
        QString html;
        Rows rows;
        QString message;
    } cases[] = {
        {QStringLiteral("12\x01\tСосна\r\n\x1F 3\t\x0B Ель\r\n"), QString(),
         Rows({{"12", "Сосна"}, {"3", "Ель"}}), QString()},
        {QStringLiteral("12\tСосна\r\n3\tЕ\x0Bль\r\n"), QString(), Rows(),
         refused + "Строка 2: в ячейке 2 символ с кодом U+000B, который нельзя передать в "
                   "xml-файл."},
        {QStringLiteral("1\x02") + "2\tСосна" + QChar(0xFFFF), QString(), Rows(),
         refused + "Строка 1: в ячейке 1 символ с кодом U+0002, который нельзя передать в "
                   "xml-файл."},
        {QStringLiteral("12\tСо") + QChar(0xFFFE) + "сна", QString(), Rows(),
         refused + "Строка 1: в ячейке 2 символ с кодом U+FFFE, который нельзя передать в "
                   "xml-файл."},
        {QStringLiteral("12\nСосна"),
         QStringLiteral("<table><tr><td>12</td><td>Со\x07сна</td></tr></table>"), Rows(),
         refused + "Строка 1: в ячейке 2 символ с кодом U+0007, который нельзя передать в "
                   "xml-файл."},
    };
    ui::testing::FakeServices fake;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toUtf8().toHex().toStdString());
        fake.clipboard = c.text;
        fake.clipboardHtml = c.html;
        try {
            EXPECT_EQ(forms::clipboardRows(2), c.rows);
            EXPECT_TRUE(c.message.isEmpty());
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// A table drawn with merged cells, copied in Writer (whose HTML leaves the places a merged cell
// covers out) or in Calc (whose text leaves them empty): each place the person sees a merged
// cell's value in takes that value, and every other value stays in its column.
TEST(Paste, APlaceAMergedCellCoversTakesItsValueAndNoValueChangesItsColumn) {
    const Rows seen = {
        {"Дмитровское", "Деденевское", "Урочище Тестовое", "1", "2", "Л-5", "1,5", "2"},
        {"Дмитровское", "Деденевское", "Урочище Тестовое", "1", "3", "Л-6", "4,5", "3,5"},
        {"Дмитровское", "Деденевское", "Урочище Тестовое", "7", "4", "Л-7", "2,5", "2,5"},
    };
    ui::testing::FakeServices fake;
    for (const char* copy : {forestrytest::kWriterMergedTable, forestrytest::kCalcMergedRange}) {
        SCOPED_TRACE(copy);
        forestrytest::replayClipboard(fake, copy);
        EXPECT_EQ(forms::clipboardRows(16), seen);
        EXPECT_EQ(forms::htmlTableRows(fake.clipboardHtml), seen);
    }
    // The same cells without the HTML: Calc's text alone gives the covered places as it has
    // them, empty, in their columns.
    fake.clipboard = forestrytest::recordedClipboardPart(forestrytest::kCalcMergedRange, "txt");
    fake.clipboardHtml.clear();
    const Rows text = forms::clipboardRows(16);
    ASSERT_EQ(text.size(), 3);
    EXPECT_EQ(text.at(1), QStringList({"", "Деденевское", "Урочище Тестовое", "", "3", "Л-6",
                                       "4,5", "3,5"}));
    EXPECT_EQ(text.at(2).at(7), "");

    // A merged cell over a whole row and one over two rows and two columns.
    fake.clipboard = "Итого\nа\nб\nв";
    fake.clipboardHtml =
        "<table><tr><td colspan=\"3\">Итого</td></tr><tr><td rowspan=\"2\" colspan=\"2\">а"
        "</td><td>б</td></tr><tr><td>в</td></tr></table>";
    EXPECT_EQ(forms::clipboardRows(3),
              Rows({{"Итого", "Итого", "Итого"}, {"а", "а", "б"}, {"а", "а", "в"}}));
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
    n.add("800100", "Берёзовское");
    n.add("800200", "Ёлочное");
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
        // Е and Ё are one letter, either way round, as letter case is.
        {"Березовское", true, F::One, "800100"},
        {"БЕРЕЗОВ", false, F::One, "800100"},
        {"елочное", true, F::One, "800200"},
        {"Берёза", true, F::Several, ""},
        {"ёль", false, F::One, "100200"},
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
