/*
 * Tests schema validation of XML files and the formatting of the reasons text. Each case writes
 * schemas and instances into a fresh temporary directory. It checks that ValidateXml returns an
 * empty string for a valid file, a headed message listing at most five errors for an invalid one,
 * and that it throws base::Error when a file cannot be loaded.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "core/routines.h"
#include "platform/base/error.h"
#include "platform/testsupport/tempdir.h"

namespace {

using testsupport::TempDir;
using testsupport::writeAll;

// A schema importing a common-types file from a sibling folder with Windows separators, as the
// agency's sets do.
void writeSchemas(const TempDir& dir) {
    QDir(dir.path()).mkpath("doc/1.0");
    QDir(dir.path()).mkpath("common");
    writeAll(dir.file("common/types.xsd"),
             R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:ct"
                  elementFormDefault="qualified">
                  <xs:simpleType name="Inn"><xs:restriction base="xs:string">
                    <xs:pattern value="\d{10}"/></xs:restriction></xs:simpleType>
                </xs:schema>)");
    // The import climbs two folders from doc/1.0 using backslashes, so validation succeeds only if
    // that path is resolved.
    writeAll(dir.file("doc/1.0/doc.xsd"),
             R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:ct="urn:ct"
                  targetNamespace="urn:doc" xmlns="urn:doc" elementFormDefault="qualified">
                  <xs:import namespace="urn:ct" schemaLocation="..\..\common\types.xsd"/>
                  <xs:element name="doc"><xs:complexType><xs:sequence>
                    <xs:element name="inn" type="ct:Inn" maxOccurs="unbounded"/>
                  </xs:sequence></xs:complexType></xs:element>
                </xs:schema>)");
}

// Wraps each string in its own inn element without escaping, so callers pass only digits.
QByteArray instance(const QStringList& inns) {
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><doc xmlns=\"urn:doc\">";
    for (const QString& inn : inns) {
        x += "<inn>" + inn.toUtf8() + "</inn>";
    }
    return x + "</doc>";
}

TEST(ValidateXml, ValidInvalidAndMoreThanFiveErrors) {
    TempDir dir;
    writeSchemas(dir);
    const QString xsd = dir.file("doc/1.0/doc.xsd");
    writeAll(dir.file("ok.xml"), instance({"1234567890"}));
    // Ten digits match the Inn pattern, so the result is empty rather than a message.
    EXPECT_EQ(ValidateXml(dir.file("ok.xml"), xsd, "urn:doc"), QString());

    writeAll(dir.file("bad.xml"), instance({"123"}));
    const QString bad = ValidateXml(dir.file("bad.xml"), xsd, "urn:doc");
    EXPECT_TRUE(bad.startsWith("Ошибка XML-файла:\r\n" + dir.file("bad.xml") + "\r\n\r\n"));
    EXPECT_FALSE(bad.contains("Первые 5 ошибок."));

    // Each one-digit value breaks the ten-digit pattern, giving seven errors, more than the five
    // that are reported.
    writeAll(dir.file("seven.xml"), instance({"1", "2", "3", "4", "5", "6", "7"}));
    const QString seven = ValidateXml(dir.file("seven.xml"), xsd, "urn:doc");
    EXPECT_TRUE(seven.contains("\r\n\r\nПервые 5 ошибок.\r\n\r\n"));
    // Errors quote the offending value, so finding '5' but not '6' shows that reporting stops
    // after the fifth error.
    EXPECT_TRUE(seven.contains("'5'"));
    EXPECT_FALSE(seven.contains("'6'"));
}

TEST(ValidateXml, UnloadableSchemaOrInstanceIsAnErrorNeverValid) {
    TempDir dir;
    writeSchemas(dir);
    writeAll(dir.file("ok.xml"), instance({"1234567890"}));
    writeAll(dir.file("broken.xml"), "<doc xmlns=\"urn:doc\"><inn>");
    writeAll(dir.file("broken.xsd"), "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">");
    // A load failure throws instead of returning a message, so an unreadable file is never taken
    // as valid.
    EXPECT_THROW((void)ValidateXml(dir.file("ok.xml"), dir.file("missing.xsd"), ""), base::Error);
    EXPECT_THROW((void)ValidateXml(dir.file("ok.xml"), dir.file("broken.xsd"), ""), base::Error);
    EXPECT_THROW((void)ValidateXml(dir.file("broken.xml"), dir.file("doc/1.0/doc.xsd"), ""),
                 base::Error);
    EXPECT_THROW((void)ValidateXml(dir.file("missing.xml"), dir.file("doc/1.0/doc.xsd"), ""),
                 base::Error);
}

TEST(ValidateXml, ReasonsAreWrappedAndCut) {
    const QString longReason(200, QLatin1Char('a'));
    const QString text = ValidationReasonsText({longReason});
    // The 200 characters split as 80 + 80 + 40, each piece ending in CRLF, and one more CRLF
    // closes the reason.
    EXPECT_EQ(text, QString(80, 'a') + "\r\n" + QString(80, 'a') + "\r\n" + QString(40, 'a') +
                        "\r\n\r\n");
    // The count starts again at a carriage return inside the reason (its line feed counts).
    const QString withBreak = ValidationReasonsText({QString(50, 'b') + "\r\n" + QString(90, 'c')});
    // The embedded line feed counts as one character of the new line, so 79 c's fill it to 80 and
    // the other 11 wrap.
    EXPECT_EQ(withBreak, QString(50, 'b') + "\r\n" + QString(79, 'c') + "\r\n" + QString(11, 'c') +
                             "\r\n\r\n");
    QStringList many;
    for (int i = 0; i < 5; ++i) {
        many << QString(1500, QLatin1Char('x'));
    }
    // Five 1500-character reasons total over 7500 characters, yet the result is cut to exactly
    // 4000.
    EXPECT_EQ(ValidationReasonsText(many).size(), 4000);
}

}  // namespace
