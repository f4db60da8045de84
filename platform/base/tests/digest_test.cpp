/*
 * Checks base64 against fixed vectors, MD5 as lowercase hex, and newUuid's lowercase 8-4-4-4-12
 * form.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/base/digest.h"

namespace {

TEST(Digest, Base64Vectors) {
    // RFC 4648 section 10.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(base::base64(QByteArray(in)), QByteArray(out)) << in;
    }
    // The bytes FB FF map to the alphabet's last two characters, + and /, followed by one pad.
    EXPECT_EQ(base::base64(QByteArray("\xFB\xFF", 2)), QByteArray("+/8="));
}

TEST(Digest, Md5) {
    EXPECT_EQ(base::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(base::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Digest, UuidForm) {
    const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    const QString a = base::newUuid();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    // Two calls giving different texts rules out a constant value, and nothing more.
    EXPECT_NE(a, base::newUuid());
}

}  // namespace
