/*
 * Checks xml::validate, which takes an instance file and a schema file and returns the validation
 * reasons, an empty list when the document is valid. SchemaSet writes a schema tree of three files
 * into a temporary folder whose path has a Cyrillic name. The tree is linked by imports and
 * includes written with backslash separators. The tests check a valid document, the order and
 * wording of the reasons for an invalid one, and that any schema or instance that cannot be loaded
 * throws base::Error rather than counting as valid.
 */
#include "platform/xml/schema.h"

#include <gtest/gtest.h>

#include <QDir>

#include "platform/base/error.h"
#include "platform/testsupport/printers.h"
#include "platform/testsupport/tempdir.h"

namespace {

using testsupport::TempDir;

// A two-file schema set laid out as the agency's are, importing with Windows separators from
// a folder with a Cyrillic name.
const char kMain[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="urn:doc" xmlns:ct="urn:ct"
    targetNamespace="urn:doc" elementFormDefault="qualified">
  <xs:import namespace="urn:ct" schemaLocation="..\..\commonTypes\cTypes\4.3\cTypes.xsd"/>
  <xs:element name="doc">
    <xs:complexType><xs:sequence>
      <xs:element name="a" type="ct:Digits"/>
      <xs:element name="b" type="xs:string"/>
      <xs:element name="c" type="xs:date" minOccurs="0"/>
    </xs:sequence></xs:complexType>
  </xs:element>
</xs:schema>
)";
const char kTypes[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:ct"
    elementFormDefault="qualified">
  <xs:include schemaLocation=".\inc\digits.xsd"/>
</xs:schema>
)";
const char kInc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:ct">
  <xs:simpleType name="Digits"><xs:restriction base="xs:string">
    <xs:pattern value="[0-9]{10}"/></xs:restriction></xs:simpleType>
</xs:schema>
)";

// Each test gets its own temporary tree; xsd holds the path of the main schema, the one passed to
// validate.
struct SchemaSet {
    TempDir dir;
    QString xsd;
    SchemaSet() {
        // The import in kMain climbs two levels from doc/1.0 to forestry and descends into
        // commonTypes/cTypes/4.3/cTypes.xsd. The include in kTypes then reaches inc/digits.xsd
        // beside it, so both folders must exist before the files are written.
        QDir(dir.path()).mkpath("Схемы/forestry/doc/1.0");
        QDir(dir.path()).mkpath("Схемы/forestry/commonTypes/cTypes/4.3/inc");
        xsd = dir.file("Схемы/forestry/doc/1.0/doc.xsd");
        testsupport::writeAll(xsd, kMain);
        testsupport::writeAll(dir.file("Схемы/forestry/commonTypes/cTypes/4.3/cTypes.xsd"), kTypes);
        testsupport::writeAll(dir.file("Схемы/forestry/commonTypes/cTypes/4.3/inc/digits.xsd"),
                              kInc);
    }
    // Each call overwrites the same doc.xml, wrapping body in a doc root in the urn:doc namespace,
    // and returns that file's path.
    QString instance(const QByteArray& body) {
        const QString f = dir.file("doc.xml");
        testsupport::writeAll(
            f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<doc xmlns=\"urn:doc\">" + body +
                   "</doc>");
        return f;
    }
};

TEST(XmlSchema, ValidDocumentWithWindowsStyleImports) {
    SchemaSet s;
    // a is exactly ten digits, b is empty and the optional c is an xs:date, so no reason is
    // reported.
    EXPECT_TRUE(
        xml::validate(s.instance("<a>0123456789</a><b/><c>2024-03-31</c>"), s.xsd).isEmpty());
}

TEST(XmlSchema, EveryErrorInOrder) {
    SchemaSet s;
    // '123' has three digits against the pattern's ten, and '31.03.2024' is not in xs:date form.
    // Two reasons come back in document order, each naming its element as {namespace}local.
    const QStringList reasons = xml::validate(s.instance("<a>123</a><b/><c>31.03.2024</c>"), s.xsd);
    ASSERT_EQ(reasons.size(), 2) << reasons.join("\n").toStdString();
    EXPECT_TRUE(reasons[0].contains("'{urn:doc}a'")) << reasons[0].toStdString();
    EXPECT_TRUE(reasons[1].contains("'{urn:doc}c'")) << reasons[1].toStdString();

    // b placed before a breaks the sequence, and the first reason reports the element that was not
    // expected there.
    const QStringList order = xml::validate(s.instance("<b/><a>0123456789</a>"), s.xsd);
    ASSERT_FALSE(order.isEmpty());
    EXPECT_TRUE(order[0].contains("not expected")) << order[0].toStdString();
}

TEST(XmlSchema, WhatCannotBeLoadedIsAnErrorNeverValid) {
    SchemaSet s;
    const QString good = s.instance("<a>0123456789</a><b/>");
    // A schema path with no file behind it throws instead of returning reasons.
    EXPECT_THROW(xml::validate(good, s.dir.file("Схемы/none.xsd")), base::Error);

    // A missing import.
    QFile::remove(s.dir.file("Схемы/forestry/commonTypes/cTypes/4.3/inc/digits.xsd"));
    // digits.xsd is gone, so cTypes.xsd's include fails. The error must name the file it could not
    // load.
    try {
        xml::validate(good, s.xsd);
        FAIL() << "a schema without its include validated";
    } catch (const base::Error& e) {
        EXPECT_TRUE(e.message().startsWith("Не удается загрузить XSD-схему")) << e.what();
        EXPECT_TRUE(e.message().contains("digits.xsd")) << e.what();
    }
    // The include is written back, so the later checks fail only for their own reason.
    testsupport::writeAll(s.dir.file("Схемы/forestry/commonTypes/cTypes/4.3/inc/digits.xsd"), kInc);

    // A malformed schema, and a schema that does not compile.
    testsupport::writeAll(s.dir.file("broken.xsd"), "<xs:schema");
    EXPECT_THROW(xml::validate(good, s.dir.file("broken.xsd")), base::Error);
    // The schema is well-formed, but its element refers to the undeclared type 'nope', so it
    // cannot be compiled.
    testsupport::writeAll(s.dir.file("wrong.xsd"),
                          "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                          "<xs:element name=\"doc\" type=\"nope\"/></xs:schema>");
    EXPECT_THROW(xml::validate(good, s.dir.file("wrong.xsd")), base::Error);

    // A network location is never fetched.
    testsupport::writeAll(
        s.dir.file("net.xsd"),
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:doc\">"
        "<xs:import namespace=\"urn:ct\" schemaLocation=\"http://127.0.0.1:9/ct.xsd\"/>"
        "</xs:schema>");
    // The only schema reached through this import is at an http address, and validation must throw
    // instead of returning an empty list.
    EXPECT_THROW(xml::validate(good, s.dir.file("net.xsd")), base::Error);

    // An instance that is missing or not well-formed.
    EXPECT_THROW(xml::validate(s.dir.file("none.xml"), s.xsd), base::Error);
    testsupport::writeAll(s.dir.file("bad.xml"), "<doc xmlns=\"urn:doc\"><a>");
    // An instance cut off inside an open element is not well-formed and throws, like a missing
    // instance file.
    EXPECT_THROW(xml::validate(s.dir.file("bad.xml"), s.xsd), base::Error);

    // And all is well again afterwards (the loader was restored and set up anew).
    EXPECT_TRUE(xml::validate(good, s.xsd).isEmpty());
}

}  // namespace
