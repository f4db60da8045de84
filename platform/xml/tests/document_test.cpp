/*
 * Exercises xml::Document and xml::Element through their public calls: appending under a root that
 * declares every namespace, prefix inheritance for bare names, literal text storage with removal
 * of characters XML cannot hold, attribute order, loading and saving in a declared code page, and
 * failures that must leave files as they were. Most tests start from kRoot with setContent and
 * then read results back through XPath with evaluate and kNs, so each check applies to the stored
 * tree and not only to the written bytes. Others round-trip through toBytes and parse, or through
 * save and load in a TempDir. The disk-full test fills a FaultyFileLayer part-way through a save.
 */
#include "platform/xml/document.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>

#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/base/save_file.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/printers.h"
#include "platform/testsupport/tempdir.h"

namespace {

using testsupport::TempDir;

// Root with five namespace declarations in a fixed order: xsi, xs, default urn:doc, ct, st.
// Appending relies on these being the only declared prefixes, so a prefix not declared here, such
// as zz, is refused.
const QString kRoot = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<report xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns=\"urn:doc\" xmlns:ct=\"urn:ct\" "
    "xmlns:st=\"urn:st\"/>");

// XPath prefixes for evaluate. The name d maps to the default namespace because XPath 1.0 cannot
// name an unprefixed namespace, so /d:report is how the unprefixed report element is matched.
const xml::Namespaces kNs = {{"d", "urn:doc"}, {"ct", "urn:ct"}, {"st", "urn:st"}};

// A bare name takes the prefix of its nearest prefixed ancestor at any depth, while plain children
// of the root stay in urn:doc, and no element below the root gets a declaration of its own.
TEST(XmlDocument, PrefixRuleAndNamespacesOnlyOnRoot) {
    xml::Document doc;
    doc.setContent(kRoot);
    xml::Element root = doc.root();
    xml::Element info = root.appendChild("serviceInfo");
    info.appendTextChild("ct:provider", "p");
    xml::Element person = root.appendChild("partner").appendChild("ct:juridicalPerson");
    person.appendTextChild("name", "Org");                 // bare name under ct: -> ct:name
    person.appendChild("deep").appendTextChild("x", "1");  // at every depth
    root.appendChild("header").appendChild("row");

    EXPECT_EQ(info.name(), "serviceInfo");
    EXPECT_EQ(info.namespaceUri(), "urn:doc");
    // Reading through XPath with prefixes checks the namespace each element really got, not just
    // the spelling of its name.
    EXPECT_EQ(doc.evaluate("string(/d:report/d:serviceInfo/ct:provider)", kNs), "p");
    EXPECT_EQ(doc.evaluate("string(/d:report/d:partner/ct:juridicalPerson/ct:name)", kNs), "Org");
    EXPECT_EQ(doc.evaluate("string(//ct:juridicalPerson/ct:deep/ct:x)", kNs), "1");
    EXPECT_EQ(doc.evaluate("count(/d:report/d:header/d:row)", kNs), "1");
    // No element below the root declares a namespace; the root keeps its five, in order.
    EXPECT_EQ(doc.evaluate("count(/*/*//namespace::*[not(. = /*/namespace::*)])", kNs), "0");
    const QByteArray text = doc.toBytes();
    // Exactly the five declarations of kRoot are written; a sixth would mean an appended element
    // declared a namespace of its own.
    EXPECT_EQ(text.count("xmlns"), 5);
    const qsizetype xsi = text.indexOf("xmlns:xsi"), xs = text.indexOf("xmlns:xs="),
                    def = text.indexOf("xmlns=\"urn:doc\""), ct = text.indexOf("xmlns:ct"),
                    st = text.indexOf("xmlns:st");
    // The written declarations keep kRoot's order; the whole text is printed when the check fails.
    EXPECT_TRUE(xsi < xs && xs < def && def < ct && ct < st) << text.constData();
    EXPECT_TRUE(text.contains("<ct:name>Org</ct:name>"));
    // The CRLF after the declaration in kRoot is not kept: the written text has a single LF there.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    // Two spaces per level of depth: serviceInfo is at depth one and ct:provider at depth two.
    EXPECT_TRUE(text.contains("\n  <serviceInfo>\n    <ct:provider>")) << text.constData();

    // An undeclared prefix and a name containing a space both throw instead of creating an
    // element.
    EXPECT_THROW(root.appendChild("zz:unknown"), base::Error);
    EXPECT_THROW(root.appendChild("bad name"), base::Error);
}

// appendDefaultChild puts the new element in the default namespace even under a ct: parent; its
// own child is given the ct: prefix explicitly here.
TEST(XmlDocument, DefaultNamespaceAppendUnderPrefixedParent) {
    xml::Document doc;
    doc.setContent(kRoot);
    xml::Element emp = doc.root().appendChild("ct:employee");
    xml::Element full = emp.appendDefaultChild("fullName");
    full.appendChild("ct:last").setText("L");
    EXPECT_EQ(full.name(), "fullName");
    EXPECT_EQ(full.namespaceUri(), "urn:doc");
    EXPECT_EQ(doc.evaluate("string(/d:report/ct:employee/d:fullName/ct:last)", kNs), "L");
}

// setText stores characters, not markup: the &amp; stays as five characters, and the bare & and <
// are escaped only when written. It returns false when characters XML cannot hold had to be
// dropped.
TEST(XmlDocument, TextIsStoredLiterallyAndInvalidCharactersAreRemoved) {
    xml::Document doc;
    doc.setContent(kRoot);
    xml::Element e = doc.root().appendChild("note");
    EXPECT_TRUE(e.setText("A&amp;B <c> \"q\" & 'x' \r\n"));
    EXPECT_EQ(e.text(), "A&amp;B <c> \"q\" & 'x' \r\n");
    e.setText("second");  // replaces, never appends
    EXPECT_EQ(e.text(), "second");

    // 0x01, the noncharacter 0xFFFE and a lone high surrogate 0xD800 are all dropped, which leaves
    // abc, and setText returns false.
    EXPECT_FALSE(e.setText(QString("a") + QChar(0x01) + "b" + QChar(0xFFFE) + QChar(0xD800) + "c"));
    EXPECT_EQ(e.text(), "abc");
    int removed = -1;
    // Tab is allowed but vertical tab 0x0B is not; removed counts the dropped units, here one.
    EXPECT_EQ(xml::validText(QString("x\ty") + QChar(0x0B), &removed), "x\ty");
    EXPECT_EQ(removed, 1);
    // A supplementary character given as a proper surrogate pair passes through unchanged.
    EXPECT_EQ(xml::validText(QString::fromUcs4(U"\U0001F332")), QString::fromUcs4(U"\U0001F332"));

    // What is saved reads back as the same characters.
    e.setText("A&amp;B <c>\r");
    // The CR has to read back as CR after a save and parse. A literal CR would be turned into LF
    // by XML end-of-line handling, so the written form must keep it some other way.
    xml::Document back = xml::Document::parse(doc.toBytes());
    EXPECT_EQ(back.evaluate("string(//d:note)", kNs), "A&amp;B <c>\r");
}

// Where a scan finds the first unit validText would remove, and the first one inside the text.
TEST(XmlDocument, TheUnitsXmlCannotHoldAreFoundAtTheEndsAndInside) {
    // A high and a low surrogate: together they form a valid pair, but each one alone is a unit
    // that validText removes.
    const QChar hi(0xD83C);
    const QChar lo(0xDF32);
    // first is the expected firstDisallowed result and inside the expected disallowedInside
    // result, with -1 meaning none. In these cases inside is -1 whenever every bad unit lies in a
    // run touching either end of the text.
    const struct {
        QString text;
        qsizetype first;
        qsizetype inside;
    } cases[] = {
        {QString(), -1, -1},
        {QStringLiteral("Лес\tи\r\nполе"), -1, -1},
        {QStringLiteral("ель ") + hi + lo, -1, -1},
        {QString(QChar(0x01)), 0, -1},
        {QString(QChar(0x01)) + " a " + QChar(0x1F) + QChar(0xFFFF), 0, -1},
        {QStringLiteral("a") + QChar(0x0B) + "b", 1, 1},
        {QStringLiteral("a ") + QChar(0x0C) + " b", 2, 2},
        {QStringLiteral("ab") + QChar(0xFFFE), 2, -1},
        {QStringLiteral("a") + QChar(0xFFFF) + "b", 1, 1},
        {QStringLiteral("a") + hi + "b", 1, 1},
        {QStringLiteral("a") + lo + "b", 1, 1},
        {QStringLiteral("a") + hi, 1, -1},
        {QString(QChar(0x08)) + "a" + QChar(0x1F) + "b", 0, 2},
    };
    for (const auto& c : cases) {
        // The trace shows the text as UTF-8 hex, because several cases hold unprintable units.
        SCOPED_TRACE(c.text.toUtf8().toHex().toStdString());
        EXPECT_EQ(xml::firstDisallowed(c.text), c.first);
        EXPECT_EQ(xml::disallowedInside(c.text), c.inside);
        int removed = 0;
        // validText changes the text exactly when firstDisallowed finds a unit.
        EXPECT_EQ(xml::validText(c.text, &removed) == c.text, c.first < 0);
        if (c.first >= 0) {
            // removed is one exactly when no second bad unit follows the first. For a 0x0B b the
            // search from index 2 finds nothing and one unit is removed. For 0x01 " a " 0x1F
            // 0xFFFF it finds index 4 and three units are removed.
            EXPECT_EQ(xml::firstDisallowed(c.text, c.first + 1) < 0, removed == 1);
        }
    }
}

// Setting an existing attribute replaces its value where it stands, so the order of first setting
// is kept. Attributes get no namespace even on a ct: element, and an empty value still counts as
// present.
TEST(XmlDocument, AttributesInOrderWithoutNamespace) {
    xml::Document doc;
    doc.setContent(kRoot);
    xml::Element ref = doc.root().appendChild("ct:forestry");
    ref.setAttribute("id", "05");
    ref.setAttribute("name", "Лесничество & Co");
    ref.setAttribute("description", "");
    ref.setAttribute("id", "07");  // replaces in place
    EXPECT_EQ(ref.attributeNames(), QStringList({"id", "name", "description"}));
    EXPECT_TRUE(ref.hasAttribute("description"));
    EXPECT_FALSE(ref.hasAttribute("missing"));
    // A missing attribute reads as empty text; only hasAttribute tells it apart from an empty one.
    EXPECT_EQ(ref.attribute("missing"), "");
    EXPECT_EQ(doc.evaluate("string(//ct:forestry/@id)", kNs), "07");
    EXPECT_EQ(doc.evaluate("count(//ct:forestry/@*[namespace-uri() != ''])", kNs), "0");
    // The ampersand and the Cyrillic text in the value must survive a save and a parse.
    EXPECT_EQ(xml::Document::parse(doc.toBytes()).evaluate("string(//ct:forestry/@name)", kNs),
              "Лесничество & Co");
}

// Names must be taken as they are at the call. The same literal is used for many elements, and a
// raw-data QString has its buffer overwritten afterwards; neither may change a name that was
// already given.
TEST(XmlDocument, EachElementAndAttributeHasTheNameItWasGivenWhateverTextHeldIt) {
    xml::Document doc;
    doc.setContent(kRoot);
    xml::Element root = doc.root();
    // The same literal names many elements; a text's characters changed where they are, or a
    // new text made where an old one was, names what it says now.
    for (int i = 0; i < 3; ++i) {
        root.appendChild(QStringLiteral("ct:row")).setAttribute(QStringLiteral("id"), "");
    }
    char16_t buffer[] = u"alpha";
    // fromRawData does not copy: this element is named while the buffer holds alpha, and copy_n
    // then rewrites the same five units to gamma before the next call.
    root.appendChild(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 5));
    std::copy_n(u"gamma", 5, buffer);
    root.appendChild(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 5))
        .setAttribute(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 5), "1");
    for (const char* name : {"beta1", "beta2", "beta3"}) {
        root.appendChild(QString::fromLatin1(name));
    }
    QStringList names;
    for (const xml::Element& e : root.children()) {
        names << e.name();
    }
    EXPECT_EQ(names, QStringList({"ct:row", "ct:row", "ct:row", "alpha", "gamma", "beta1", "beta2",
                                  "beta3"}));
    // The attribute named from the rewritten buffer is gamma, while the element named earlier
    // still reads alpha.
    EXPECT_EQ(root.children().at(4).attributeNames(), QStringList{"gamma"});
    // A local part that starts with a digit is not an XML name; the identical second call must
    // throw as well.
    EXPECT_THROW(root.appendChild(QStringLiteral("ct:1row")), base::Error);
    EXPECT_THROW(root.appendChild(QStringLiteral("ct:1row")), base::Error);
    // An empty value is written as one.
    const QByteArray bytes = doc.toBytes();
    // Each of the three rows with an empty id is written as a self-closing element with id="".
    EXPECT_EQ(bytes.count("<ct:row id=\"\"/>"), 3) << bytes.constData();
    EXPECT_EQ(root.children().at(0).attribute(QStringLiteral("id")), "");
    EXPECT_TRUE(root.children().at(0).hasAttribute(QStringLiteral("id")));
}

// Short values many elements and attributes share: each reads, changes and goes away on its
// own, and the document is written with each as it stands.
TEST(XmlDocument, ASharedShortValueChangesAndGoesAwayOnItsOwnElement) {
    // Elements given equal short values must each own their value. Changing row 1's text or row
    // 2's attributes, or removing row 3, must leave every other row as it was. The 200-character
    // note checks a long value alongside.
    xml::Document doc;
    doc.setContent(kRoot);
    xml::Element root = doc.root();
    const QString longText(200, QLatin1Char('x'));
    for (int i = 0; i < 4; ++i) {
        xml::Element e = root.appendChild(QStringLiteral("ct:row"));
        e.setText(QStringLiteral("05"));
        e.setAttribute(QStringLiteral("id"), QStringLiteral("05"));
        e.setAttribute(QStringLiteral("note"), longText);
    }
    // Handles taken before the changes; the list is read again after remove, since a removed
    // element's handle becomes null.
    QList<xml::Element> rows = root.children();
    rows[1].setText(QStringLiteral("06"));
    rows[2].setAttribute(QStringLiteral("id"), QStringLiteral("07"));
    rows[2].setAttribute(QStringLiteral("note"), QStringLiteral("05"));
    rows[3].remove();
    rows = root.children();
    ASSERT_EQ(rows.size(), 3);
    // Each row's expected text, id and note joined by spaces; row 2's note is now 05, the same
    // short value the others use.
    const QStringList expected = {"05 05 " + longText, "06 05 " + longText, "05 07 05"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].text() + ' ' + rows[i].attribute(QStringLiteral("id")) + ' ' +
                      rows[i].attribute(QStringLiteral("note")),
                  expected[i]);
    }
    const xml::Document again = xml::Document::parse(doc.toBytes());
    // After the parse only row 0 still has both text and id equal to 05, because row 1's text is
    // 06 and row 2's id is 07.
    EXPECT_EQ(again.evaluate("count(//ct:row[. = '05'][@id = '05'])", kNs), "1");
    // XPath counts from one, so ct:row[3] is rows[2], whose note was set to 05.
    EXPECT_EQ(again.evaluate("string(//ct:row[3]/@note)", kNs), "05");
}

// A settings file declared as Windows-1251 with CRLF line ends; it must be decoded by its
// declaration on load and encoded back the same way on save.
const char kCfg[] =
    "<?xml version=\"1.0\" encoding=\"Windows-1251\" standalone=\"yes\"?>\r\n"
    "<forestDeclaration>\r\n<settings>\r\n  <dictionary_file/>\r\n"
    "  <rumb_format>0</rumb_format>\r\n  <win_scale>100</win_scale>\r\n</settings>\r\n"
    "<forms>\r\n  <fmUsageReport left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\"/>\r\n"
    "</forms>\r\n</forestDeclaration>\r\n";

TEST(XmlDocument, SettingsFileRoundTripInItsDeclaredEncoding) {
    TempDir dir;
    const QString cfg = dir.file("forestry.cfg");
    testsupport::writeAll(cfg, kCfg);

    xml::Document doc = xml::Document::load(cfg);
    // The declared encoding name is reported; it is compared here without regard to case.
    EXPECT_EQ(doc.encoding().toUpper(), "WINDOWS-1251");
    EXPECT_EQ(doc.select("forestDeclaration/settings/win_scale").text(), "100");
    EXPECT_TRUE(doc.select("forestDeclaration/settings/missing").isNull());
    // select paths start at the document even without a leading slash, so settings/win_scale does
    // not match: settings is not the root.
    EXPECT_TRUE(doc.select("settings/win_scale").isNull());
    xml::Element form = doc.select("/forestDeclaration/forms/fmUsageReport");
    EXPECT_EQ(form.attribute("right"), "1000");
    form.setAttribute("left", "12");
    // A Cyrillic value that must be saved as CP1251 bytes, not as UTF-8.
    doc.select("forestDeclaration/settings/dictionary_file").setText("/дом/словарь.db");
    xml::Element settings = doc.root().firstChild("settings");
    ASSERT_FALSE(settings.isNull());
    EXPECT_TRUE(settings.firstChild("nothing").isNull());
    settings.appendChild("extra").setText("1");
    doc.save(cfg);

    const QByteArray bytes = testsupport::readAll(cfg);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Windows-1251\""));
    EXPECT_TRUE(bytes.contains(base::encode("/дом/словарь.db", "CP1251")));
    // The input's CRLF layout is replaced by the save's own LF and two-space indentation.
    EXPECT_TRUE(bytes.contains("\n  <settings>\n")) << bytes.constData();
    xml::Document again = xml::Document::load(cfg);
    EXPECT_EQ(again.select("forestDeclaration/settings/dictionary_file").text(), "/дом/словарь.db");
    EXPECT_EQ(again.select("forestDeclaration/forms/fmUsageReport").attribute("left"), "12");
    EXPECT_EQ(again.select("forestDeclaration/settings/extra").text(), "1");

    // Switched to UTF-8 (what the settings repair does before saving).
    again.setEncoding("UTF-8");
    // After setEncoding, both the declaration and the bytes of the value are written as UTF-8.
    again.save(cfg);
    const QByteArray utf8 = testsupport::readAll(cfg);
    EXPECT_TRUE(utf8.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    EXPECT_TRUE(utf8.contains(QString("/дом/словарь.db").toUtf8()));
}

// Parsing a QString keeps the encoding the text declares; a text with no declaration reports
// UTF-8.
TEST(XmlDocument, ParsedLiteralKeepsItsDeclaredEncoding) {
    xml::Document doc = xml::Document::parse(QString::fromUtf8(kCfg));
    EXPECT_EQ(doc.encoding(), "Windows-1251");
    EXPECT_EQ(doc.root().name(), "forestDeclaration");
    EXPECT_EQ(xml::Document::parse(QString("<a/>")).encoding(), "UTF-8");
}

// load throws on a malformed or a missing file. loadOrEmpty instead gives an empty document whose
// queries find nothing and whose save throws without creating the file.
TEST(XmlDocument, MalformedAndMissingFiles) {
    TempDir dir;
    const QString bad = dir.file("bad.cfg");
    testsupport::writeAll(bad, "<forestDeclaration><settings></forestDeclaration>");
    EXPECT_THROW(xml::Document::load(bad), base::Error);
    EXPECT_THROW(xml::Document::load(dir.file("none.cfg")), base::Error);
    EXPECT_TRUE(xml::Document::loadOrEmpty(bad).isEmpty());
    xml::Document empty = xml::Document::loadOrEmpty(dir.file("none.cfg"));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.select("forestDeclaration/settings").isNull());
    EXPECT_TRUE(empty.selectAll("//*").isEmpty());
    EXPECT_THROW(empty.save(dir.file("out.xml")), base::Error);
    EXPECT_FALSE(QFile::exists(dir.file("out.xml")));
    // An empty byte array is not a document.
    EXPECT_THROW(xml::Document::parse(QByteArray("")), base::Error);
    // External entities are never read.
    testsupport::writeAll(dir.file("secret.txt"), "SECRET");
    // The internal subset declares an entity that refers to a local file. The check passes whether
    // parse refuses the document or leaves the entity unexpanded, but the file's text must never
    // appear.
    const QByteArray xxe =
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + dir.file("secret.txt").toUtf8() + "\">]><a>&e;</a>";
    try {
        xml::Document d = xml::Document::parse(xxe);
        EXPECT_FALSE(d.root().text().contains("SECRET"));
    } catch (const base::Error&) {
    }
    xml::Document doc = xml::Document::parse(QString("<a/>"));
    // A malformed XPath throws instead of giving an empty list.
    EXPECT_THROW(doc.selectAll("//["), base::Error);
}

// An unknown encoding makes the save fail with the old content left in place, and a missing folder
// also throws. A later save with a valid encoding then replaces the content.
TEST(XmlDocument, FailedSaveLeavesTheOldFile) {
    TempDir dir;
    const QString file = dir.file("doc.xml");
    testsupport::writeAll(file, "old");
    xml::Document doc = xml::Document::parse(QString("<a>new</a>"));
    doc.setEncoding("NO-SUCH-ENCODING");
    EXPECT_THROW(doc.save(file), base::Error);
    EXPECT_EQ(testsupport::readAll(file), "old");
    EXPECT_THROW(doc.save(dir.file("missing/folder/doc.xml")), base::Error);
    doc.setEncoding("UTF-8");
    doc.save(file);
    EXPECT_TRUE(testsupport::readAll(file).contains("<a>new</a>"));
}

// The document is written whole or not at all: a device that fills up after the first 4,096
// bytes leaves the earlier document, never a part of the new one.
TEST(XmlDocument, AFullDiskLeavesTheEarlierDocumentAndSaysSo) {
    TempDir dir;
    const QString file = dir.file("forestUsageReport.xml");
    testsupport::writeAll(file, "<a>old</a>");
    // The new document is well over the 4096 bytes the layer lets through, so the write cannot
    // finish.
    xml::Document doc = xml::Document::parse(QString("<a>%1</a>").arg(QString(8000, 'x')));
    // Runs once as it is and once with silentLoss set; either way save must throw SaveError and
    // the old file must stay as it was.
    for (const bool silent : {false, true}) {
        testsupport::FaultyFileLayer full;
        full.spaceLeft = 4096;
        full.silentLoss = silent;
        try {
            doc.save(file);
            ADD_FAILURE() << "the save did not fail";
        } catch (const base::SaveError& e) {
            // The expected disk-full message names the target file.
            EXPECT_EQ(e.message(),
                      QString("Недостаточно места на диске: файл \"%1\" не записан. Прежний файл "
                              "сохранен без изменений.")
                          .arg(file));
        }
        EXPECT_EQ(testsupport::readAll(file), "<a>old</a>");
    }
}

// remove makes its handle null, the root's parent is null, and a default-constructed Element
// throws on setText but reads as empty text.
TEST(XmlDocument, ChildrenAndRemove) {
    xml::Document doc = xml::Document::parse(QString("<r><a>1</a><b/><a>2</a></r>"));
    xml::Element r = doc.root();
    EXPECT_EQ(r.children().size(), 3);
    EXPECT_EQ(r.children("a").size(), 2);
    EXPECT_EQ(r.firstChild("a").text(), "1");
    EXPECT_EQ(r.firstChild("a").parent(), r);
    EXPECT_TRUE(r.parent().isNull());
    xml::Element b = r.firstChild("b");
    b.remove();
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(r.children().size(), 2);
    EXPECT_EQ(doc.selectAll("/r/a").size(), 2);
    // a[2] is the second a in document order, whose text is 2.
    EXPECT_EQ(doc.selectFirst("/r/a[2]").text(), "2");
    xml::Element none;
    EXPECT_THROW(none.setText("x"), base::Error);
    EXPECT_EQ(none.text(), "");
}

}  // namespace
