/*
 * Checks how db::Params finds the ":name" markers in SQL text and keeps their values. namesIn
 * lists each name once, in order of first appearance, ignoring case, and skips markers inside
 * string literals, quoted identifiers and comments. parse replaces the marker list while carrying
 * values over by name. assign fills values by position.
 */
#include "platform/db/params.h"

#include <gtest/gtest.h>

#include "platform/base/error.h"

namespace {

// One SQL text with the marker names namesIn must return for it, in order.
struct NamesCase {
    const char* sql;
    QStringList names;
};

TEST(ParamsTest, MarkersInOrderOfFirstAppearanceOutsideLiteralsAndComments) {
    const NamesCase cases[] = {
        {"Select * From T Where A = :A and B = :b", {"A", "b"}},
        {"Update T Set X = :NEW_X Where ID = :OLD_ID; Select ID From T Where ID = :NEW_ID",
         {"NEW_X", "OLD_ID", "NEW_ID"}},
        {"Select :x, :X, :y", {"x", "y"}},  // names ignore case
        {"Select ':no', \":no\", [:no], `:no` From T Where a = :yes", {"yes"}},
        {"Select 1 -- :no\n, :yes /* :no */", {"yes"}},
        {"Select 'it''s :no' || :yes", {"yes"}},
        {"Select a::int, :Кирилл_1", {"Кирилл_1"}},
        {"Select 1", {}},
    };
    for (const NamesCase& c : cases) {
        EXPECT_EQ(db::Params::namesIn(QString::fromUtf8(c.sql)), c.names) << c.sql;
    }
}

TEST(ParamsTest, ParseKeepsValuesOfNamesThatStay) {
    db::Params p;
    p.parse(QStringLiteral("Select :a, :b"));
    // The lookup ignores case: "A" finds the marker written ":a".
    p.byName(QStringLiteral("A")).setValue(1);
    p.byName(QStringLiteral("b")).setValue(2);
    // Only b survives: its value 2 stays, c starts NULL, and a is gone, so find gives nullptr and
    // byName throws.
    p.parse(QStringLiteral("Select :b, :c"));
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p.at(0).value(), QVariant(2));
    EXPECT_TRUE(p.at(1).isNull());
    EXPECT_EQ(p.find(QStringLiteral("a")), nullptr);
    EXPECT_THROW(p.byName(QStringLiteral("a")), base::Error);
}

// Three values for two markers: 10 goes to a, the null QVariant leaves b NULL, and 30 has no
// marker and is dropped.
TEST(ParamsTest, AssignIgnoresSurplusValues) {
    db::Params p;
    p.parse(QStringLiteral("Select :a, :b"));
    p.assign({10, QVariant(), 30});
    EXPECT_EQ(p.at(0).value(), QVariant(10));
    EXPECT_TRUE(p.at(1).isNull());
}

}  // namespace
