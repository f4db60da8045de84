/*
 * Exercises the binding's node machinery: text conversion of integers and doubles, child nodes
 * made on first request and resolved by name and namespace, child classes registered per node,
 * text handling including characters XML refuses, insertion at a position, and the collection's
 * item bookkeeping. Each test builds a Fixture, a fire-security document whose root declares the
 * report's namespaces, and reaches nodes through the document's nodeFor or a node's childNode.
 * Node identity matters: the tests compare raw pointers across calls, relying on the document
 * returning the same node object for the same element.
 */
#include "reports/federal_305/binding/xml_node.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

#include "platform/base/error.h"
#include "reports/federal_305/binding/i_xml_attachmentTypes_2_1_2.h"
#include "reports/federal_305/binding/i_xml_commonReport_2_1_4.h"
#include "reports/federal_305/binding/i_xml_forestFireSecurity_3_0_5.h"
#include "reports/federal_305/binding/namespaces.h"

namespace {

using namespace fgis;

// A document with the report's declarations, to exercise the machinery on plain nodes.
struct Fixture {
    // root must be declared before doc, because doc is initialised from root's owner document.
    std::shared_ptr<forestFireSecurity_3_0_5::IXMLForestFireSecurityType> root =
        forestFireSecurity_3_0_5::NewFireSecurityDocument();
    TXMLDocument& doc = root->ownerDocument();
};

// A class that binds its child "part" to the period class, and can bind more later.
class Holder : public TXMLNode {
  public:
    Holder(TXMLDocument& owner, xml::Element element) : TXMLNode(owner, element) {
        // Registered in the constructor, so each Holder makes its "part" child as a period node.
        registerChildNode("part", &makeXMLNode<TXMLPeriodType>);
    }
    void registerLater(const QString& name) {
        // A registration made after construction, which the test shows stays with this one node
        // only.
        registerChildNode(name, &makeXMLNode<TXMLPeriodType>);
    }
    using TXMLNode::childText;
    using TXMLNode::setChildText;
};

// A new Holder over a new child of the root of that name.
Holder* newHolder(Fixture& f, const QString& name) {
    xml::Element element = f.doc.documentElement()->element().appendChild(name);
    // nodeFor makes the node with the given factory if the element has none yet; the static_cast
    // relies on that factory having made a Holder.
    return static_cast<Holder*>(f.doc.nodeFor(element, &makeXMLNode<Holder>));
}

bool isPeriod(TXMLNode* node) {
    return dynamic_cast<TXMLPeriodType*>(node) != nullptr;
}

bool isPlain(const TXMLNode* node) {
    // An exact type match, so a subclass node counts as not plain, unlike the dynamic_cast in
    // isPeriod.
    return typeid(*node) == typeid(TXMLNode);
}

QStringList childNames(const TXMLNode* node) {
    QStringList names;
    for (const xml::Element& e : node->element().children()) {
        names << e.name();
    }
    return names;
}

TEST(XmlValues, IntegerReadsAndWrites) {
    struct Case {
        const char* text;
        int value;
    };
    // Empty or malformed text reads as 0, "1.5" gives 0 rather than 1, and surrounding spaces are
    // dropped, so " 42 " gives 42.
    const Case cases[] = {{"7", 7}, {"-12", -12}, {"", 0}, {"7a", 0}, {"1.5", 0}, {" 42 ", 42}};
    for (const Case& c : cases) {
        EXPECT_EQ(xmlTextToInt(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    EXPECT_EQ(xmlIntToText(7), "7");
    EXPECT_EQ(xmlIntToText(-1234567), "-1234567");
}

TEST(XmlValues, DoubleReadsAndWrites) {
    struct Case {
        const char* text;
        double value;
    };
    const Case reads[] = {{"", 0.0},        {"   ", 0.0},   {"1234.5", 1234.5},
                          {"-0.25", -0.25}, {"1E-6", 1e-6}, {"3", 3.0}};
    for (const Case& c : reads) {
        EXPECT_DOUBLE_EQ(xmlTextToDouble(QString::fromLatin1(c.text)), c.value) << c.text;
    }
    EXPECT_TRUE(std::isnan(xmlTextToDouble("nan")));
    EXPECT_EQ(xmlTextToDouble("INF"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(xmlTextToDouble("-inf"), -std::numeric_limits<double>::infinity());
    // A decimal comma, words and trailing characters throw instead of reading as 0; only "inf",
    // "INF" and "nan" forms are special.
    for (const char* bad : {"1,5", "abc", "Infinity", "1.5x"}) {
        EXPECT_THROW(xmlTextToDouble(QString::fromLatin1(bad)), base::Error) << bad;
    }

    struct Write {
        double value;
        const char* text;
    };
    // Exponent form is used for 1e-6 and 1e15, plain form for 0.00001 and 123456789012345.
    // 999999999999999.9 rounds to 15 significant digits and becomes 1E15, so the notation is
    // chosen after rounding.
    const Write writes[] = {{1234.5, "1234.5"},
                            {0.000001, "1E-6"},
                            {0.00001, "0.00001"},
                            {2.0, "2"},
                            {0.0, "0"},
                            {1e15, "1E15"},
                            // The notation follows the value as written, after rounding.
                            {999999999999999.9, "1E15"},
                            {0.0000099999999999999999, "0.00001"},
                            {123456789012345.0, "123456789012345"},
                            {1.0 / 3.0, "0.333333333333333"},
                            {std::numeric_limits<double>::infinity(), "INF"},
                            {-std::numeric_limits<double>::infinity(), "-INF"},
                            {std::numeric_limits<double>::quiet_NaN(), "NaN"}};
    for (const Write& w : writes) {
        EXPECT_EQ(xmlDoubleToText(w.value), QString::fromLatin1(w.text)) << w.text;
    }
}

TEST(XmlValues, DoubleWrittenWithPointUnderCommaLocale) {
    const QLocale saved;
    // The previous default locale is restored before the assertion, so a failure cannot leave a
    // comma locale for later tests.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString text = xmlDoubleToText(1234.5);
    QLocale::setDefault(saved);
    EXPECT_EQ(text, "1234.5");
}

TEST(XmlNode, ChildrenAreMadeOnceInTheOrderFirstTouched) {
    Fixture f;
    TXMLNode* root = f.doc.documentElement();
    // The second request for "b" returns the existing node, so "b" keeps its first position before
    // "a".
    root->childNode("b")->setText("1");
    root->childNode("a");
    root->childNode("b")->setText("2");
    EXPECT_EQ(childNames(root), (QStringList{"b", "a"}));
    EXPECT_EQ(root->childNode("b")->text(), "2");
    EXPECT_EQ(root->childNode("a"), root->childNode("a"));
}

TEST(XmlNode, NamesTakeTheDeclaredOrTheParentNamespace) {
    Fixture f;
    TXMLNode* root = f.doc.documentElement();
    // A bare name takes the parent's prefix, so "begin" under comR:period becomes comR:begin.
    // Under an unprefixed parent it takes the root's namespace, and an undeclared prefix throws.
    TXMLNode* period = root->childNode("comR:period");
    TXMLNode* bare = period->childNode("begin");
    EXPECT_EQ(bare->nodeName(), "comR:begin");
    EXPECT_EQ(bare->namespaceURI(), kNsCommonReport);
    // The same element, asked for by its prefixed name.
    EXPECT_EQ(period->childNode("comR:begin"), bare);

    TXMLNode* plain = root->childNode("header");
    EXPECT_EQ(plain->nodeName(), "header");
    EXPECT_EQ(plain->namespaceURI(), kNsForestFireSecurity);
    EXPECT_EQ(plain->childNode("x")->namespaceURI(), kNsForestFireSecurity);

    EXPECT_THROW(root->childNode("nope:x"), base::Error);
}

TEST(XmlNode, UnregisteredChildrenArePlainNodesAndRegisteredOnesTyped) {
    Fixture f;
    // The root registers attachments in its own namespace.
    TXMLNode* att = f.doc.documentElement()->childNode("attachments");
    EXPECT_NE(dynamic_cast<TXMLAttachmentListType*>(att), nullptr);
    TXMLNode* other = f.doc.documentElement()->childNode("whatever");
    EXPECT_EQ(typeid(*other), typeid(TXMLNode));
    // A registered local name in another namespace does not match.
    TXMLNode* foreign = f.doc.documentElement()->childNode("attach:attachments");
    EXPECT_EQ(typeid(*foreign), typeid(TXMLNode));
}

TEST(XmlNode, EveryNodeOfAClassHasItsRegistrationsInItsOwnNamespace) {
    Fixture f;
    Holder* plain = newHolder(f, "a");
    Holder* prefixed = newHolder(f, "comR:b");
    EXPECT_TRUE(isPeriod(plain->childNode("part")));
    // A bare registered name means the child in the holder's own namespace, whichever it is.
    TXMLNode* part = prefixed->childNode("part");
    EXPECT_EQ(part->nodeName(), "comR:part");
    EXPECT_TRUE(isPeriod(part));
    EXPECT_EQ(prefixed->childNode("comR:part"), part);
    EXPECT_TRUE(isPlain(plain->childNode("comR:part")));

    // A value written as text makes no node; the node asked for later has its class and text.
    Holder* texts = newHolder(f, "c");
    // The text round-trips with & and < intact. No node is made yet; a later childNode gets the
    // registered class and keeps the text, and the holder still has just one child.
    texts->setChildText("part", "7 & <8>");
    EXPECT_EQ(texts->childText("part"), "7 & <8>");
    TXMLNode* later = texts->childNode("part");
    EXPECT_TRUE(isPeriod(later));
    EXPECT_EQ(later->text(), "7 & <8>");
    EXPECT_EQ(childNames(texts), QStringList{"part"});

    // A registration after the constructor is that node's alone, before and after others are
    // made.
    plain->registerLater("extra");
    // Made after registerLater, to show that the later registration does not reach Holders made
    // after it either.
    Holder* after = newHolder(f, "d");
    EXPECT_TRUE(isPeriod(plain->childNode("extra")));
    EXPECT_TRUE(isPlain(texts->childNode("extra")));
    EXPECT_TRUE(isPlain(after->childNode("extra")));
    EXPECT_TRUE(isPeriod(after->childNode("part")));
    EXPECT_TRUE(isPeriod(plain->childNode("part")));

    // Names beyond ASCII and long ones find the element they made.
    for (const QString& name : {QStringLiteral("часть"), QString(70, QLatin1Char('n'))}) {
        TXMLNode* made = after->childNode(name);
        EXPECT_EQ(after->childNode(name), made) << name.toStdString();
        after->setChildText(name, "v");
        EXPECT_EQ(made->text(), "v");
    }
    // after holds extra, part, часть and the 70-character name: four children.
    EXPECT_EQ(after->element().children().size(), 4);
}

TEST(XmlNode, TextOfAnElementWithChildrenIsAnError) {
    Fixture f;
    TXMLNode* header = f.doc.documentElement()->childNode("header");
    // With no children, text() is empty; once a child exists it throws with the message below.
    EXPECT_EQ(header->text(), "");
    header->childNode("subject");
    try {
        (void)header->text();
        FAIL() << "no error";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), "Element \"header\" does not contain a single text node");
    }
}

TEST(XmlNode, SettingTextDropsTheNodesOfFormerChildren) {
    Fixture f;
    TXMLNode* header = f.doc.documentElement()->childNode("header");
    header->childNode("subject")->setText("77");
    // setText replaces the children, and their nodes go with them.
    header->setText("flat");
    EXPECT_EQ(header->text(), "flat");
    // A child asked for again is a new, empty element.
    EXPECT_EQ(header->childNode("subject")->text(), "");
}

// A value with characters XML does not allow is never filed changed without a word: without a
// handler it is an error, with one the handler sees the element and the value as given.
TEST(XmlNode, AValueTheElementDidNotTakeAsItIsGoesToTheDocumentsHandler) {
    // The value contains U+0001, which XML does not allow, while a tab passes unchanged.
    const QString value = QStringLiteral("12") + QChar(0x01) + "3";
    {
        Fixture f;
        Holder* h = newHolder(f, "h");
        h->setChildText("clean", "a\tb");
        EXPECT_EQ(h->childText("clean"), "a\tb");
        try {
            h->setChildText("number", value);
            FAIL() << "no error";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(),
                      "Значение элемента \"number\" содержит символы, недопустимые в XML.");
        }
    }
    Fixture f;
    QStringList told;
    // The handler receives the element holding what it accepted (the disallowed characters
    // dropped, giving "123", or nothing for U+FFFF) together with the value as given. Here it then
    // clears the element, which is why "number" reads back empty. A value XML accepts never
    // reaches it.
    f.doc.setTextNotTaken([&told](xml::Element element, const QString& given) {
        told << element.name() + "=" + element.text() + "|" + given;
        element.setText(QString());
    });
    Holder* h = newHolder(f, "h");
    h->setChildText("clean", "ab");
    h->setChildText("number", value);
    h->childNode("note")->setText(QString(QChar(0xFFFF)));
    EXPECT_EQ(told, (QStringList{"number=123|" + value, "note=|" + QString(QChar(0xFFFF))}));
    EXPECT_EQ(h->childText("number"), "");
    EXPECT_EQ(h->childText("clean"), "ab");
}

TEST(XmlNode, WithoutAutoCreateAMissingChildIsAnError) {
    Fixture f;
    TXMLNode* root = f.doc.documentElement();
    root->childNode("present");
    // With auto-creation off, existing children are still found, but a missing name throws instead
    // of being made.
    f.doc.setNodeAutoCreate(false);
    EXPECT_NO_THROW(root->childNode("present"));
    try {
        root->childNode("absent");
        FAIL() << "no error";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), "Node \"absent\" not found");
    }
}

TEST(XmlNode, AddChildAtAPosition) {
    Fixture f;
    TXMLNode* root = f.doc.documentElement();
    root->childNode("a");
    root->childNode("c");
    // Valid positions run from 0 to the child count, and -1 appends. With five children, 6 and -2
    // throw while 5 appends; with six, 7 throws.
    root->addChild("b", 1);
    root->addChild("z", -1);
    root->addChild("first", 0);
    EXPECT_EQ(childNames(root), (QStringList{"first", "a", "b", "c", "z"}));
    EXPECT_THROW(root->addChild("x", 6), base::Error);
    EXPECT_THROW(root->addChild("x", -2), base::Error);
    root->addChild("end", 5);  // the number of child nodes: after all of them
    EXPECT_EQ(childNames(root), (QStringList{"first", "a", "b", "c", "z", "end"}));
    EXPECT_THROW(root->addChild("x", 7), base::Error);
    EXPECT_EQ(childNames(root).size(), 6);
}

TEST(XmlNodeCollection, ItemsAreOnlyTheChildrenWithTheItemName) {
    Fixture f;
    TXMLAttachmentListType* list = f.root->attachments();
    EXPECT_EQ(list->count(), 0);
    TXMLAttachmentType* a = list->add();
    TXMLAttachmentType* b = list->add();
    list->childNode("attach:other");  // not an item
    // insert(0) puts a new item first. Only children with the item name count, so attach:other is
    // skipped, and it survives clear().
    TXMLAttachmentType* first = list->insert(0);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0), first);
    EXPECT_EQ(list->item(1), a);
    EXPECT_EQ(list->item(2), b);
    EXPECT_EQ(list->node(2), b);
    EXPECT_THROW(list->item(3), base::Error);
    EXPECT_THROW(list->item(-1), base::Error);

    // remove returns the index the item had; deleteAt and item check the index against count.
    EXPECT_EQ(list->remove(a), 1);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1), b);
    list->deleteAt(0);
    EXPECT_EQ(list->item(0), b);
    EXPECT_THROW(list->deleteAt(1), base::Error);
    list->clear();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(childNames(list), (QStringList{"attach:other"}));
}

TEST(XmlNodeCollection, RemovingItemsKeepsTheNodesOfTheOthers) {
    Fixture f;
    TXMLAttachmentListType* list = f.root->attachments();
    std::vector<TXMLAttachmentType*> items;
    std::vector<TXMLAttachmentFileType*> files;
    for (int i = 0; i < 8; ++i) {
        TXMLAttachmentType* a = list->add();
        a->file()->setFileURI(QString::number(i));
        items.push_back(a);
        files.push_back(a->file());
    }
    // The last, the first and one between, each with the node below it.
    EXPECT_EQ(list->remove(items[7]), 7);
    EXPECT_EQ(list->remove(items[0]), 0);
    EXPECT_EQ(list->remove(items[3]), 2);
    const int kept[] = {1, 2, 4, 5, 6};
    ASSERT_EQ(list->count(), 5);
    // Each remaining item keeps its node, and so does its file child, with the URI it was given.
    for (int k = 0; k < 5; ++k) {
        const int i = kept[k];
        EXPECT_EQ(list->item(k), items[i]) << i;
        EXPECT_EQ(items[i]->file(), files[i]) << i;
        EXPECT_EQ(files[i]->fileURI(), QString::number(i)) << i;
    }
    TXMLAttachmentType* fresh = list->add();
    fresh->file()->setFileURI("new");
    EXPECT_EQ(list->item(5)->file()->fileURI(), "new");
    EXPECT_EQ(list->item(0)->file(), files[1]);
}

TEST(XmlNodeCollection, RemovedItemsGiveNewNodesToNewElements) {
    Fixture f;
    TXMLAttachmentListType* list = f.root->attachments();
    list->add()->file()->setFileURI("old");
    list->clear();
    TXMLAttachmentType* fresh = list->add();
    // Whatever address the new element got, its nodes are new and its file is empty.
    EXPECT_EQ(fresh->file()->fileURI(), "");
    EXPECT_EQ(list->count(), 1);
}

}  // namespace
