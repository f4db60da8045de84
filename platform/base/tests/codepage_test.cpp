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

TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks) {
    struct Case {
        const char* page;
        QString text;
        QByteArray expected;
    };
    const Case cases[] = {
        {"CP1251", QStringLiteral("a\u4E2Db"), QByteArray("a?b")},
        {"CP1251", QStringLiteral("\U0001F332\u00E9\u0416"), QByteArray("??\xC6")},
        {"CP1251", QStringLiteral("\u001A"), QByteArray("\x1A")},  // a real control byte stays
        {"KOI8-R", QStringLiteral("\u0416\u0407"), QByteArray("\xF6?")},
        {"UTF-8", QStringLiteral("\u4E2D"), QByteArray("\xE4\xB8\xAD")},
    };
    for (const Case& c : cases) {
        CodePageGuard pin(c.page);
        EXPECT_EQ(base::toSystem(c.text), c.expected) << c.page;
    }
}

// The code sets a locale may have that Qt's converters do not know go through the C library's.
TEST(CodePage, CodeSetsQtDoesNotKnowGoThroughTheCLibrary) {
    struct Case {
        const char* page;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"PT154", QStringLiteral("Начало работы Қазақстан"),
         QByteArray::fromHex("cde0f7e0ebee20f0e0e1eef2fb208de0e7e09df1f2e0ed")},
        {"KOI8-U", QStringLiteral("Ї"), QByteArray("\xB7")},
        {"CP1125", QStringLiteral("Ліс"), QByteArray::fromHex("8bf7e1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CodePageGuard pin(c.page);
        EXPECT_EQ(base::toSystem(c.text), c.bytes);
        EXPECT_EQ(base::fromSystem(c.bytes), c.text);
        EXPECT_EQ(base::decode(c.bytes, QString::fromLatin1(c.page)), c.text);
        EXPECT_EQ(base::takeCodePageNotice(), QString());
    }
    CodePageGuard pin("PT154");
    EXPECT_EQ(base::toSystem(QStringLiteral("Қ\u4E2D\U0001F332ә")), QByteArray("\x8D??\xBA"));
}

// A code set no converter knows is UTF-8 for our own texts; what the host passed in it comes
// back out as the bytes it came as, never as U+FFFD.
TEST(CodePage, AnUnknownCodeSetIsUtf8AndKeepsTheHostsBytes) {
    CodePageGuard pin("PT154-unknown");
    EXPECT_EQ(base::toSystem(QStringLiteral("Л")), QByteArray("\xD0\x9B"));
    EXPECT_EQ(base::fromSystem("\xD0\x9B"), QStringLiteral("Л"));
    const QByteArray host = QByteArray::fromHex("cde0f7e0ebee20f0e0e1eef2fb208de0e7e09df1f2e0ed");
    const QString text = base::fromSystem(host);
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    EXPECT_EQ(base::toSystem(text), host);
    // Mixed with well-formed UTF-8 and our own text, each part keeps its bytes.
    const QByteArray mixed = "\xD0\x9B \xCD\xE0 \xF0\x9F\x8C\xB2 \xED\xA0\x80 \xC0\xAF";
    EXPECT_EQ(base::toSystem(QStringLiteral("Лес: ") + base::fromSystem(mixed)),
              "\xD0\x9B\xD0\xB5\xD1\x81: " + mixed);
    // The one notice of the process is this test's to take, so that no later test finds it.
    EXPECT_TRUE(base::takeCodePageNotice().contains(QStringLiteral("\"PT154-unknown\"")));
}

TEST(CodePage, FileNamesAreTheFileSystemsWhateverTheCodePage) {
    CodePageGuard pin("CP1251");
    const QString name = QStringLiteral("/tmp/Проект/");
    EXPECT_EQ(base::toFileName(name), name.toUtf8());
    EXPECT_EQ(base::fromFileName(name.toUtf8().constData()), name);
    EXPECT_TRUE(base::fromFileName(nullptr).isEmpty());
}

// Bytes that Qt's file calls would take back as other bytes (each becomes U+FFFD) name no file
// of ours: they are refused with the name as given, never turned into another name.
TEST(CodePage, BytesThatAreNoFileNameTextAreRefusedByName) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QString shown;
    };
    const Case cases[] = {
        {"Windows-1251", "/tmp/\xcf\xf0\xee\xe5\xea\xf2/", "/tmp/\\xCF\\xF0\\xEE\\xE5\\xEA\\xF2/"},
        {"mixed", "/д/\xe4\xe0/x", "/д/\\xE4\\xE0/x"},
        {"an encoded surrogate", "/a\xed\xa0\x80", "/a\\xED\\xA0\\x80"},
        {"an overlong slash", "/a\xc0\xaf", "/a\\xC0\\xAF"},
        {"a cut sequence", "/a\xd0", "/a\\xD0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(base::isFileNameText(c.bytes));
        try {
            base::fromFileName(c.bytes.constData());
            ADD_FAILURE() << "taken as a name";
        } catch (const base::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Путь \"") + c.shown + "\" "))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(base::fromFileName(QByteArray("/tmp/\xd0\x9f/")), QStringLiteral("/tmp/П/"));
    EXPECT_EQ(base::fromFileName(QByteArray("")), QString());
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
