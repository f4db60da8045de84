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
