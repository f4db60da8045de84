// The text a document is saved as is libxml2's indented form byte for byte, whichever way the
// document was made: the library's own save is the reference.

#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <random>
#include <vector>

#include "platform/xml/document.h"

namespace {

// The reference form: libxml2's own formatted dump (format 1) of the document's xmlDoc, encoded by
// the document's encoding name. toBytes must equal it byte for byte. The buffer the library
// allocates is copied and then freed with xmlFree.
QByteArray libraryForm(const xml::Document& doc) {
    xmlChar* mem = nullptr;
    int size = 0;
    const QByteArray enc = doc.encoding().toUtf8();
    xmlDocDumpFormatMemoryEnc(doc.raw(), &mem, &size, enc.constData(), 1);
    QByteArray bytes(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return bytes;
}

// Texts with every character the save writes as a reference, and some it does not.
const QStringList kTexts = {QString(),
                            QStringLiteral("x"),
                            QStringLiteral("a<b>c&d"),
                            QStringLiteral("строка\r\nдальше"),
                            QStringLiteral("\t табуляция \"кавычки\" 'апостроф'"),
                            QStringLiteral("  "),
                            QStringLiteral("]]>&amp;"),
                            QStringLiteral("€ 𝄞")};

// A root that declares default, ct and xsi namespaces, so the built trees can use ct: names.
const char kRoot[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r xmlns=\"urn:d\" xmlns:ct=\"urn:ct\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>";

// Parsed documents of many shapes, some with their encoding changed before saving; each must be
// written exactly as the library writes it.
TEST(XmlSavedForm, DocumentsOfEveryKindAreSavedAsTheLibrarySavesThem) {
    const struct {
        const char* what;
        const char* text;
        const char* encoding;  // set before saving; nullptr keeps the declared one
    } cases[] = {
        {"nested, empty and text elements", "<r><a><b>1</b><c/></a><d>x</d></r>", nullptr},
        {"mixed content", "<r><m>text<b>bold</b>tail<i/></m><n>1</n></r>", nullptr},
        {"namespaces and prefixed attributes",
         "<r xmlns='urn:d' xmlns:p='urn:p' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
         "xsi:schemaLocation='urn:d d.xsd'><p:a p:k='1'>v</p:a><b/></r>",
         nullptr},
        {"attribute values with references",
         "<r a='1&#10;2&#13;&#9;&quot;&lt;&gt;&amp;' b=\"'\" c=''><x y='Ж'/></r>", nullptr},
        {"text with references", "<r><t>a&lt;b&gt;c&amp;d&#13;e</t></r>", nullptr},
        {"standalone and another version",
         "<?xml version='1.0' encoding='UTF-8' standalone='yes'?><r><a/></r>", nullptr},
        {"lower-case encoding name", "<r><a>ё</a></r>", "utf-8"},
        {"comment and processing instruction",
         "<?xml version='1.0'?><?pi data?><!-- c --><r><!-- inner --><a/><?p x?></r>", nullptr},
        {"document type and entity", "<!DOCTYPE r [<!ENTITY e 'x'>]><r><a>&e;</a><b>t</b></r>",
         nullptr},
        {"a code page", "<r><a k='щ'>щ</a></r>", "windows-1251"},
        {"an empty root", "<r xmlns='urn:d'/>", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xml::Document doc = xml::Document::parse(QByteArray(c.text));
        // The encoding is changed before both toBytes and libraryForm run, so both use the new
        // name.
        if (c.encoding != nullptr) {
            doc.setEncoding(QString::fromLatin1(c.encoding));
        }
        EXPECT_EQ(doc.toBytes(), libraryForm(doc));
    }

    // Deeper than the indentation goes (it stops growing at thirty levels).
    xml::Document deep = xml::Document::parse(QString::fromLatin1(kRoot));
    xml::Element e = deep.root();
    // Forty levels, each with an attribute and a ct:leaf text child, going past the depth where
    // the indentation stops growing.
    for (int level = 0; level < 40; ++level) {
        e = e.appendChild(QStringLiteral("level"));
        e.setAttribute(QStringLiteral("n"), QString::number(level));
        e.appendChild(QStringLiteral("ct:leaf")).setText(QString::number(level));
    }
    EXPECT_EQ(deep.toBytes(), libraryForm(deep));
}

TEST(XmlSavedForm, BuiltTreesAreSavedAsTheLibrarySavesThem) {
    // Trees as the writers build them: elements by bare, prefixed and default-namespace names,
    // texts (repeated texts of one element merge) and attributes, in a random order.
    std::mt19937 random(20240301);
    const QStringList names = {QStringLiteral("a"), QStringLiteral("ct:b"), QStringLiteral("c_d"),
                               QStringLiteral("e-f.g")};
    // The fixed seed above makes the 300 trees the same on every run, so a failure can be
    // reproduced.
    for (int tree = 0; tree < 300; ++tree) {
        SCOPED_TRACE(tree);
        xml::Document doc = xml::Document::parse(QString::fromLatin1(kRoot));
        std::vector<xml::Element> elements{doc.root()};
        // Up to 39 steps, each picking its parent from all the elements made so far, the root
        // included.
        const int steps = static_cast<int>(random() % 40);
        for (int step = 0; step < steps; ++step) {
            xml::Element parent = elements[random() % elements.size()];
            const QString& text = kTexts[static_cast<int>(random() % kTexts.size())];
            // Of six outcomes, two add a named child, one a default-namespace child, one a text
            // child, one sets text on an element without children, and one sets id or n.
            switch (random() % 6) {
                case 0:
                case 1:
                    elements.push_back(
                        parent.appendChild(names[static_cast<int>(random() % names.size())]));
                    break;
                case 2:
                    elements.push_back(parent.appendDefaultChild(QStringLiteral("plain")));
                    break;
                case 3:
                    elements.push_back(parent.appendTextChild(QStringLiteral("v"), text));
                    break;
                case 4:
                    if (parent.children().isEmpty()) {
                        parent.setText(text);
                    }
                    break;
                default:
                    parent.setAttribute(random() % 2 ? QStringLiteral("id") : QStringLiteral("n"),
                                        text);
                    break;
            }
        }
        // ASSERT stops at the first tree that differs; SCOPED_TRACE reports its index.
        ASSERT_EQ(doc.toBytes(), libraryForm(doc));
    }
}

}  // namespace
