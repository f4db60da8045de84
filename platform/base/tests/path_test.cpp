/*
 * Tests the path helpers: joinPath, which turns backslashes into slashes; appendName, which only
 * concatenates; and lastComponent, which takes what follows the last separator of either kind.
 */
#include <gtest/gtest.h>

#include "platform/base/path.h"

namespace {

TEST(Path, JoinUsesOneSlashAndConvertsBackslashes) {
    struct Case {
        QString folder, relative, expected;
    };
    // joinPath adds a slash when the folder lacks one, and a leading separator of the relative
    // part adds none. A doubled slash already in the folder stays, and an empty folder gives a
    // relative path.
    const Case cases[] = {
        {"/app/", "Схемы\\forestry\\x.xsd", "/app/Схемы/forestry/x.xsd"},
        {"/app", "log.txt", "/app/log.txt"},
        {"/app//", "\\log.txt", "/app//log.txt"},
        {"", "a\\b", "a/b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::joinPath(c.folder, c.relative), c.expected) << c.folder.toStdString();
    }
}

TEST(Path, AppendNameAddsNoSeparator) {
    EXPECT_EQ(base::appendName("/proj/", "forestry.db"), "/proj/forestry.db");
    EXPECT_EQ(base::appendName("/proj", "forestry.db"), "/projforestry.db");
}

TEST(Path, LastComponentRefusesEmptyDotAndDotDot) {
    struct Case {
        QString stored, expected;
    };
    // A last part that is empty, . or .. gives empty text, and so does a path that ends in a
    // separator.
    const Case cases[] = {
        {"../../x", "x"},
        {"C:\\docs\\scan.pdf", "scan.pdf"},
        {"a/b\\c.txt", "c.txt"},
        {"plain.bin", "plain.bin"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"dir/..", ""},
        {"dir\\", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::lastComponent(c.stored), c.expected) << c.stored.toStdString();
    }
}

}  // namespace
