#pragma once

// Typed XML binding over our DOM: the node machinery that every bound class of the federal
// 3.0.5 reports and of the agency's common types stands on.
//
// A bound document is a TXMLDocument. Each element that a writer reaches as a node has one node
// object (a TXMLNode or a class derived from it) owned by the document; a writer gets the root
// node from a new-document function and every other node from its parent, and keeps plain
// pointers to nodes, valid while the document lives (and the element has not been removed).
// Nodes hold no values of their own: every value is the text of an element in the DOM. The
// typed reads and writes of a text child go to its element without making a node for it (a
// document has far more such values than elements with children); the node is made, of the
// class registered for the element, once something asks for it.
//
// The classes a node registers for its children are kept once per class and document: a class
// registers, in its constructor, the same children on every element it binds.
//
// Children are found or made by name, the first time they are touched, after all existing
// children of the parent, so the document's element order is the order in which the writer
// first touches the elements. A prefixed name ("comR:begin") takes the namespace that the root
// declares for that prefix; a bare name ("row", "id") takes its parent's prefix and namespace.
//
// Not thread-safe: one document is used by one thread at a time.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/xml/document.h"

struct _xmlNode;

namespace fgis {

class TXMLDocument;
class TXMLNode;

// Makes the node object of one element.
using TXMLNodeFactory = std::unique_ptr<TXMLNode> (*)(TXMLDocument& owner, xml::Element element);

template <class T>
std::unique_ptr<TXMLNode> makeXMLNode(TXMLDocument& owner, xml::Element element) {
    return std::make_unique<T>(owner, element);
}

// The classes registered for the children of the nodes of one class (the machinery's own).
struct TXMLNodeKind {
    struct Registration {
        QByteArray name;  // as given, in UTF-8: a written name or a local one
        QByteArray uri;
        bool parentUri;  // the URI is that of the registering node's element
        TXMLNodeFactory factory;
    };
    std::vector<Registration> registrations;
    // The registrations are complete: the first node of the class has been constructed.
    bool sealed = false;
};

// Value conversions of bound elements (also used by the typed reads and writes below).
// Integer: empty text or text that is no integer reads as 0; written in decimal digits.
int xmlTextToInt(const QString& text);
QString xmlIntToText(int value);
// Double: empty or blank text reads as 0; "NaN", "INF", "-INF" (any letter case) read as
// not-a-number and the infinities; otherwise a number with '.' as separator whatever the
// locale; anything else is base::Error "'%s' is not a valid floating point value".
// Written with '.' as separator, up to 15 significant digits, fixed notation for
// 1e-5 <= |v| < 1e15, otherwise scientific with a capital E ("1E-6"); "NaN", "INF", "-INF".
double xmlTextToDouble(const QString& text);
QString xmlDoubleToText(double value);

// A bound XML document. Owns the DOM and every node object made on it. Made through the
// new-document functions of the report bindings (held by a shared_ptr that the returned root
// shares: the root keeps its document alive; dropping the root closes the document).
class TXMLDocument {
    struct Key {
        explicit Key() = default;
    };

  public:
    // One namespace declaration of the root element.
    struct Declaration {
        QString prefix;  // empty: the default namespace
        QString uri;
    };

    // A new document of XML version "1.0" holding only its root element rootName, declaring
    // the given namespaces in the given order (the first usually the default one). The root
    // is bound with rootFactory. Encoding "UTF-8"; missing children are created (nodeAutoCreate).
    static std::shared_ptr<TXMLDocument> create(const QString& rootName,
                                                const std::vector<Declaration>& declarations,
                                                TXMLNodeFactory rootFactory);

    explicit TXMLDocument(Key) {}  // through create() only
    ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    // Whether touching a missing child creates it (the default); without, it is base::Error
    // "Node \"%s\" not found". The saved text is always indented, two spaces per level, and
    // prefixes and declarations always follow the naming rule above.
    bool nodeAutoCreate() const { return nodeAutoCreate_; }
    void setNodeAutoCreate(bool on) { nodeAutoCreate_ = on; }
    QString encoding() const { return dom_.encoding(); }
    void setEncoding(const QString& encoding) { dom_.setEncoding(encoding); }

    // The node of the root element.
    TXMLNode* documentElement() const { return root_; }

    // The document as indented text with its declaration, in its encoding.
    QByteArray xml() const { return dom_.toBytes(); }
    // Writes xml() to the file atomically (the old file stays on failure, base::Error).
    void saveToFile(const QString& fileName) const { dom_.save(fileName); }

    // The DOM under the binding (for tests and generic reading).
    const xml::Document& dom() const { return dom_; }

    // What becomes of a value that an element did not take as it is, because it holds
    // characters XML 1.0 does not allow (xml::Element::setText removed them): the handler is
    // given the element, holding what was left, and the value as the writer gave it, and decides.
    // Without a handler such a value is base::Error naming the element: no value is filed
    // changed without a word.
    using TextNotTaken = std::function<void(xml::Element element, const QString& value)>;
    void setTextNotTaken(TextNotTaken handler) { textNotTaken_ = std::move(handler); }

    // The node object of an element: the one made before, or a new one from factory (a plain
    // TXMLNode when factory is null).
    TXMLNode* nodeFor(xml::Element element, TXMLNodeFactory factory);
    // Forgets the node objects of an element and of everything below it, before the element
    // goes away.
    void forgetSubtree(xml::Element element);

  private:
    friend class TXMLNode;

    // The registrations of the nodes a factory makes, shared by all of them.
    TXMLNodeKind* kindFor(TXMLNodeFactory factory);
    // The kind of the node whose constructor runs now (taken by that node); null outside
    // nodeFor.
    TXMLNodeKind* takeKindInMaking();

    xml::Document dom_;
    bool nodeAutoCreate_ = true;
    // Every node object made by nodeFor; each knows its place (TXMLNode::slot_), so that one
    // is dropped without a search. An element finds its node through libxml2's field for the
    // application (_private), so the document needs no table from elements to nodes.
    std::vector<std::unique_ptr<TXMLNode>> nodes_;
    std::unordered_map<TXMLNodeFactory, std::unique_ptr<TXMLNodeKind>> kinds_;
    TXMLNodeKind* kindInMaking_ = nullptr;
    TXMLNode* root_ = nullptr;
    TextNotTaken textNotTaken_;
};

// A node over one element. Derived classes add typed reads and writes of their children and
// register, in their constructors, the classes of their complex children.
class TXMLNode {
  public:
    TXMLNode(TXMLDocument& owner, xml::Element element);
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    TXMLDocument& ownerDocument() const { return *owner_; }
    xml::Element element() const { return element_; }
    QString nodeName() const { return element_.name(); }  // as written, with its prefix
    QString localName() const { return element_.localName(); }
    QString namespaceURI() const { return element_.namespaceUri(); }

    // The element's text: empty when it has no content, the text of its one text node
    // otherwise. An element holding child elements or more than one node is base::Error
    // "Element \"%s\" does not contain a single text node".
    QString text() const;
    // Replaces the element's content by the text (an empty text leaves an empty element); a
    // text with characters XML does not allow goes to the document's TextNotTaken.
    void setText(const QString& value);

    // The child element of that name (naming rule above), found or made after the existing
    // children, as the node of the class registered for it (a plain TXMLNode when none).
    TXMLNode* childNode(const QString& name);
    // Makes a child element of that name at position index among the element's child nodes
    // (-1 or the number of child nodes: after all of them). An index outside that range is
    // base::Error "List index out of bounds (%d)".
    TXMLNode* addChild(const QString& name, int index = -1);

  protected:
    // Binds a child element to a class: an element matches when its written name or its
    // local name equals name and it lies in namespaceUri (empty: this element's namespace).
    void registerChildNode(const QString& name, TXMLNodeFactory factory,
                           const QString& namespaceUri = QString());
    // The registered class of a child element; null when no registration matches.
    TXMLNodeFactory factoryFor(const xml::Element& child) const;

    // Typed access to children, used by the generated reads and writes. The text of a child
    // is read and written in its element (found or made as childNode does), without a node.
    template <class T>
    T* child(const QString& name);
    QString childText(const QString& name) { return elementText(childElement(name)); }
    void setChildText(const QString& name, const QString& value) {
        setElementText(childElement(name), value);
    }
    int childInt(const QString& name) { return xmlTextToInt(childText(name)); }
    void setChildInt(const QString& name, int value) { setChildText(name, xmlIntToText(value)); }
    double childDouble(const QString& name) { return xmlTextToDouble(childText(name)); }
    void setChildDouble(const QString& name, double value) {
        setChildText(name, xmlDoubleToText(value));
    }

    // The child element of that name, found (null when none) or made.
    xml::Element findChild(const QString& name) const;
    xml::Element makeChild(const QString& name, int index);
    // The child element of that name, found or (when the document creates missing children)
    // made after the existing children; otherwise base::Error as for childNode.
    xml::Element childElement(const QString& name);
    // The namespace URI and local name that a name takes under this element.
    void resolveName(const QString& name, QString* uri, QString* local) const;
    // A node that is not of the class its element was bound to: base::Error.
    [[noreturn]] static void notBound(const QString& name);

  private:
    friend class TXMLDocument;

    // The text of an element, and its replacement, by the rules of text() and setText().
    static QString elementText(const xml::Element& element);
    void setElementText(xml::Element element, const QString& value);

    TXMLDocument* owner_;
    xml::Element element_;
    // The registrations of this node's class: shared with the other nodes of the class that
    // the document made, or this node's own (a node made outside nodeFor, or one that
    // registered more after its construction).
    TXMLNodeKind* kind_;
    std::unique_ptr<TXMLNodeKind> ownKind_;
    size_t slot_ = 0;           // the node's place in its document's nodes_
    bool constructed_ = false;  // set by nodeFor once the constructor has run
};

template <class T>
T* TXMLNode::child(const QString& name) {
    T* typed = dynamic_cast<T*>(childNode(name));
    if (!typed) {
        notBound(name);
    }
    return typed;
}

// A typed view over a run of like child elements (the items) of one element: the children of
// a list element, or a repeated child hosted by its parent's element. Items are the children
// with the item name in the item namespace; other children of the element are not items.
class TXMLNodeCollection : public TXMLNode {
  public:
    TXMLNodeCollection(TXMLDocument& owner, xml::Element element);

    // The number of items.
    int count() const;
    // The item at index (0 for the first) as a generic node; outside 0..count-1 base::Error
    // "List index out of bounds (%d)".
    TXMLNode* node(int index);
    // Removes all items, the item at index, or the given item (giving its former index, -1
    // when it is no item of this list). A removed item's node and the nodes below it are gone.
    void clear();
    void deleteAt(int index);
    int remove(TXMLNode* item);

  protected:
    // The item name (naming rule above, resolved under the holding element) and class.
    void setItemTag(const QString& name, TXMLNodeFactory factory);
    // Appends (index -1) or inserts at index among all child nodes of the holding element a
    // new item, and gives its node.
    TXMLNode* addItem(int index);
    QList<xml::Element> items() const;

  private:
    QString itemUri_;
    QString itemLocal_;
    QString itemName_;
    TXMLNodeFactory itemFactory_ = nullptr;
};

// A list whose items are nodes of class Item.
template <class Item>
class TXMLTypedList : public TXMLNodeCollection {
  public:
    using TXMLNodeCollection::TXMLNodeCollection;

    // The item at index, 0 for the first (error outside the items).
    Item* item(int index) { return typed(node(index)); }
    // A new item after all existing children of the holding element.
    Item* add() { return typed(addItem(-1)); }
    // A new item at index among all child nodes of the holding element.
    Item* insert(int index) { return typed(addItem(index)); }

  protected:
    void setItemTag(const QString& name) {
        TXMLNodeCollection::setItemTag(name, &makeXMLNode<Item>);
    }

  private:
    static Item* typed(TXMLNode* node) {
        Item* item = dynamic_cast<Item*>(node);
        if (!item) {
            notBound(node->nodeName());
        }
        return item;
    }
};

// The generic node interfaces under the names the bound classes derive from.
using IXMLNode = TXMLNode;
using IXMLNodeCollection = TXMLNodeCollection;

}  // namespace fgis
