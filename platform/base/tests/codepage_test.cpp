#include <gtest/gtest.h>

#include "platform/base/codepage.h"
#include "platform/base/error.h"

namespace {

struct CodePageGuard {
    explicit CodePageGuard(const char* name) { base::setSystemCodePage(QString::fromLatin1(name)); }
    ~CodePageGuard() { base::setSystemCodePage(QString()); }
};

TEST(CodePage, Cp1251IsOneBytePerCyrillicLetter) {
    CodePageGuard pin("CP1251");
    const QString text = QStringLiteral("Лес ёЁ");
    const QByteArray bytes = base::toSystem(text);
    EXPECT_EQ(bytes, QByteArray("\xCB\xE5\xF1\x20\xB8\xA8"));
    EXPECT_EQ(base::fromSystem(bytes.constData()), text);
}

TEST(CodePage, UnrepresentableCharactersBecomeReplacement) {
    CodePageGuard pin("CP1251");
    const QByteArray bytes = base::toSystem(QStringLiteral("a\u4E2Db"));
    ASSERT_EQ(bytes.size(), 3);
    EXPECT_EQ(bytes.at(0), 'a');
    EXPECT_EQ(bytes.at(2), 'b');
    EXPECT_NE(bytes.at(1), 'a');
}

TEST(CodePage, NamesAndUtf8) {
    struct Case {
        const char* name;
        QByteArray expected;
    };
    const Case cases[] = {
        {"UTF-8", QByteArray("\xD0\x9B")}, {"utf8", QByteArray("\xD0\x9B")},
        {"CP1251", QByteArray("\xCB")},    {"windows-1251", QByteArray("\xCB")},
        {"KOI8-R", QByteArray("\xEC")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::encode(QStringLiteral("Л"), QString::fromLatin1(c.name)), c.expected)
            << c.name;
        EXPECT_EQ(base::decode(c.expected, QString::fromLatin1(c.name)), QStringLiteral("Л"))
            << c.name;
    }
    EXPECT_THROW(base::encode(QStringLiteral("x"), QStringLiteral("no-such-page")), base::Error);
}

TEST(CodePage, NullPointerIsEmptyText) {
    EXPECT_TRUE(base::fromSystem(static_cast<const char*>(nullptr)).isEmpty());
    EXPECT_FALSE(base::systemCodePage().isEmpty());
}

}  // namespace
