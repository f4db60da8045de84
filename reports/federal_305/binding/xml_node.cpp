#include "reports/federal_305/binding/xml_node.h"

#include <libxml/tree.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/base/error.h"
#include "platform/base/number.h"

namespace fgis {

namespace {

[[noreturn]] void indexError(int index) {
    throw base::Error(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString fromXml(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// A name (or part of one) in UTF-8 for comparing with the DOM's own: a short one of ASCII
// characters is converted on the stack, as almost every name a writer asks for is.
class Utf8Name {
  public:
    explicit Utf8Name(QStringView name) {
        const qsizetype n = name.size();
        if (n < static_cast<qsizetype>(sizeof ascii_)) {
            qsizetype i = 0;
            for (; i < n && name[i].unicode() < 0x80; ++i) {
                ascii_[i] = static_cast<char>(name[i].unicode());
            }
            if (i == n) {
                ascii_[n] = '\0';
                data_ = ascii_;
                return;
            }
        }
        utf8_ = name.toUtf8();
        data_ = utf8_.constData();
    }
    Utf8Name(const Utf8Name&) = delete;
    Utf8Name& operator=(const Utf8Name&) = delete;

    const xmlChar* get() const { return reinterpret_cast<const xmlChar*>(data_); }
    bool isEmpty() const { return *data_ == '\0'; }

  private:
    char ascii_[64];
    QByteArray utf8_;
    const char* data_ = nullptr;
};

// The namespace URI of a node, null for none.
const xmlChar* hrefOf(const xmlNode* node) {
    return node->ns != nullptr ? node->ns->href : nullptr;
}

// Whether two namespace URIs are the same; no namespace and an empty URI are the same.
bool sameUri(const xmlChar* a, const xmlChar* b) {
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return (a == nullptr || *a == 0) && (b == nullptr || *b == 0);
    }
    return xmlStrEqual(a, b) != 0;
}

// The namespace that a prefix of a name takes: the one the root declares for it.
xmlNs* declaredNamespace(const xmlNode* anyNode, QStringView prefix, const QString& name) {
    const Utf8Name p(prefix);
    xmlNode* root = xmlDocGetRootElement(anyNode->doc);
    xmlNs* ns = root ? xmlSearchNs(root->doc, root, p.get()) : nullptr;
    if (!ns) {
        throw base::Error(
            QStringLiteral("Префикс \"%1\" элемента \"%2\" не объявлен в корневом элементе.")
                .arg(prefix.toString(), name));
    }
    return ns;
}

}  // namespace

// --- values ---

int xmlTextToInt(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

QString xmlIntToText(int value) {
    return QString::number(value);
}

double xmlTextToDouble(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return 0.0;
    }
    if (t.compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (t.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0) {
        return std::numeric_limits<double>::infinity();
    }
    if (t.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0) {
        return -std::numeric_limits<double>::infinity();
    }
    // QString::toDouble reads the "C" form whatever the locale, but it also takes words such
    // as "inf" and "nan" that an XML value must not use in that spelling.
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        throw base::Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    return v;
}

QString xmlDoubleToText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    return base::numberToText(value);
}

// --- TXMLDocument ---

std::shared_ptr<TXMLDocument> TXMLDocument::create(const QString& rootName,
                                                   const std::vector<Declaration>& declarations,
                                                   TXMLNodeFactory rootFactory) {
    // The root with its declarations is read from a literal: the DOM then holds the
    // declarations in exactly this order, the default one first.
    QString literal = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + rootName;
    for (const Declaration& d : declarations) {
        literal += d.prefix.isEmpty()
                       ? QStringLiteral(" xmlns=\"")
                       : QStringLiteral(" xmlns:") + d.prefix + QStringLiteral("=\"");
        literal += d.uri.toHtmlEscaped() + QLatin1Char('"');
    }
    literal += QStringLiteral("/>");

    auto doc = std::make_shared<TXMLDocument>(Key());
    doc->dom_ = xml::Document::parse(literal);
    doc->root_ = doc->nodeFor(doc->dom_.root(), rootFactory);
    return doc;
}

TXMLDocument::~TXMLDocument() {
    // Nodes first: they refer to the DOM and to their kinds.
    nodes_.clear();
}

TXMLNodeKind* TXMLDocument::kindFor(TXMLNodeFactory factory) {
    std::unique_ptr<TXMLNodeKind>& kind = kinds_[factory];
    if (!kind) {
        kind = std::make_unique<TXMLNodeKind>();
    }
    return kind.get();
}

TXMLNodeKind* TXMLDocument::takeKindInMaking() {
    return std::exchange(kindInMaking_, nullptr);
}

TXMLNode* TXMLDocument::nodeFor(xml::Element element, TXMLNodeFactory factory) {
    // The element keeps its node object at hand in libxml2's field for the application, so
    // that finding it costs no look-up in a table as large as the document.
    xmlNode* raw = element.raw();
    if (raw->_private != nullptr) {
        return static_cast<TXMLNode*>(raw->_private);
    }
    TXMLNodeKind* kind = kindFor(factory);
    // The place first: a node made is never lost for want of room to keep it.
    nodes_.emplace_back();
    kindInMaking_ = kind;
    try {
        nodes_.back() =
            factory ? factory(*this, element) : std::make_unique<TXMLNode>(*this, element);
    } catch (...) {
        kindInMaking_ = nullptr;
        nodes_.pop_back();
        if (!kind->sealed) {
            kind->registrations.clear();  // the next node of the class registers again
        }
        throw;
    }
    kindInMaking_ = nullptr;
    kind->sealed = true;
    TXMLNode* result = nodes_.back().get();
    result->constructed_ = true;
    result->slot_ = nodes_.size() - 1;
    raw->_private = result;
    return result;
}

void TXMLDocument::forgetSubtree(xml::Element element) {
    xmlNode* raw = element.raw();
    if (raw == nullptr) {
        return;
    }
    for (xmlNode* c = raw->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            forgetSubtree(xml::Element(c));
        }
    }
    auto* node = static_cast<TXMLNode*>(raw->_private);
    if (node == nullptr) {
        return;
    }
    raw->_private = nullptr;
    // The last node takes the place of the one that goes.
    const size_t slot = node->slot_;
    if (slot + 1 != nodes_.size()) {
        std::swap(nodes_[slot], nodes_.back());
        nodes_[slot]->slot_ = slot;
    }
    nodes_.pop_back();
}

// --- TXMLNode ---

TXMLNode::TXMLNode(TXMLDocument& owner, xml::Element element)
    : owner_(&owner), element_(element), kind_(owner.takeKindInMaking()) {
    if (kind_ == nullptr) {
        ownKind_ = std::make_unique<TXMLNodeKind>();
        kind_ = ownKind_.get();
    }
}

TXMLNode::~TXMLNode() = default;

QString TXMLNode::elementText(const xml::Element& element) {
    const xmlNode* node = element.raw();
    if (!node) {
        return QString();
    }
    const xmlNode* first = node->children;
    if (!first) {
        return QString();
    }
    if (first->next || (first->type != XML_TEXT_NODE && first->type != XML_CDATA_SECTION_NODE)) {
        throw base::Error(QStringLiteral("Element \"%1\" does not contain a single text node")
                              .arg(element.name()));
    }
    return fromXml(first->content);
}

void TXMLNode::setElementText(xml::Element element, const QString& value) {
    // Child elements go away with the old content: so do their nodes.
    for (xmlNode* c = element.isNull() ? nullptr : element.raw()->children; c != nullptr;
         c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            owner_->forgetSubtree(xml::Element(c));
        }
    }
    if (!element.setText(value)) {
        if (!owner_->textNotTaken_) {
            throw base::Error(
                QStringLiteral("Значение элемента \"%1\" содержит символы, недопустимые в XML.")
                    .arg(element.name()));
        }
        owner_->textNotTaken_(element, value);
    }
}

QString TXMLNode::text() const {
    return elementText(element_);
}

void TXMLNode::setText(const QString& value) {
    setElementText(element_, value);
}

void TXMLNode::resolveName(const QString& name, QString* uri, QString* local) const {
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        *uri = element_.namespaceUri();
        *local = name;
        return;
    }
    *local = name.mid(colon + 1);
    const QByteArray prefix = name.left(colon).toUtf8();
    xmlNode* root = xmlDocGetRootElement(element_.raw()->doc);
    xmlNs* ns =
        root ? xmlSearchNs(root->doc, root, reinterpret_cast<const xmlChar*>(prefix.constData()))
             : nullptr;
    if (!ns) {
        throw base::Error(
            QStringLiteral("Префикс \"%1\" элемента \"%2\" не объявлен в корневом элементе.")
                .arg(QString::fromUtf8(prefix), name));
    }
    *uri = fromXml(ns->href);
}

xml::Element TXMLNode::findChild(const QString& name) const {
    // Compared in the DOM's own UTF-8, without texts made for the name or for any child passed:
    // a writer asks for each value of a row by name.
    xmlNode* parent = element_.raw();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    const xmlChar* wantedUri = nullptr;
    if (colon < 0) {
        wantedUri = hrefOf(parent);
    } else {
        wantedUri = declaredNamespace(parent, QStringView(name).left(colon), name)->href;
    }
    const Utf8Name local(QStringView(name).mid(colon + 1));
    for (xmlNode* c = parent->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, local.get()) &&
            sameUri(hrefOf(c), wantedUri)) {
            return xml::Element(c);
        }
    }
    return xml::Element();
}

xml::Element TXMLNode::makeChild(const QString& name, int index) {
    // An append (every row a writer adds) goes after the last child at once; only an insert
    // walks, and only as far as its place, so that a document of N rows costs N, not N².
    xmlNode* before = nullptr;
    if (index != -1) {
        if (index < 0) {
            indexError(index);
        }
        before = element_.raw()->children;
        int i = 0;
        for (; before != nullptr && i < index; ++i) {
            before = before->next;
        }
        if (i < index) {
            indexError(index);  // beyond the number of child nodes
        }
    }
    xml::Element made = element_.appendChild(name);
    if (before != nullptr) {
        xmlNode* node = made.raw();
        xmlUnlinkNode(node);
        xmlAddPrevSibling(before, node);
    }
    return made;
}

xml::Element TXMLNode::childElement(const QString& name) {
    xml::Element found = findChild(name);
    if (found.isNull()) {
        if (!owner_->nodeAutoCreate()) {
            throw base::Error(QStringLiteral("Node \"%1\" not found").arg(name));
        }
        found = makeChild(name, -1);
    }
    return found;
}

TXMLNode* TXMLNode::childNode(const QString& name) {
    const xml::Element found = childElement(name);
    return owner_->nodeFor(found, factoryFor(found));
}

TXMLNode* TXMLNode::addChild(const QString& name, int index) {
    xml::Element made = makeChild(name, index);
    return owner_->nodeFor(made, factoryFor(made));
}

void TXMLNode::registerChildNode(const QString& name, TXMLNodeFactory factory,
                                 const QString& namespaceUri) {
    if (kind_->sealed) {
        if (!constructed_) {
            return;  // the class's registrations are known from its first node
        }
        // Registered after the constructor: this node alone, the others of its class keep
        // their registrations.
        auto own = std::make_unique<TXMLNodeKind>(*kind_);
        own->sealed = false;
        ownKind_ = std::move(own);
        kind_ = ownKind_.get();
    }
    // An empty URI stands for this element's namespace, which any element of the class has
    // as its own.
    kind_->registrations.push_back(
        {name.toUtf8(), namespaceUri.toUtf8(), namespaceUri.isEmpty(), factory});
}

TXMLNodeFactory TXMLNode::factoryFor(const xml::Element& child) const {
    const xmlNode* c = child.raw();
    const xmlChar* uri = hrefOf(c);
    const xmlChar* prefix = c->ns != nullptr ? c->ns->prefix : nullptr;
    const size_t prefixLength =
        prefix != nullptr ? std::strlen(reinterpret_cast<const char*>(prefix)) : 0;
    for (const TXMLNodeKind::Registration& r : kind_->registrations) {
        const auto* name = reinterpret_cast<const xmlChar*>(r.name.constData());
        // The registered name is the local one or the written one, prefix:local.
        const bool named =
            xmlStrEqual(name, c->name) ||
            (prefix != nullptr && static_cast<size_t>(r.name.size()) > prefixLength &&
             std::memcmp(name, prefix, prefixLength) == 0 && name[prefixLength] == ':' &&
             xmlStrEqual(name + prefixLength + 1, c->name));
        if (!named) {
            continue;
        }
        const xmlChar* registeredUri = r.parentUri
                                           ? hrefOf(element_.raw())
                                           : reinterpret_cast<const xmlChar*>(r.uri.constData());
        if (sameUri(registeredUri, uri)) {
            return r.factory;
        }
    }
    return nullptr;
}

void TXMLNode::notBound(const QString& name) {
    throw base::Error(
        QStringLiteral("Element \"%1\" is not bound to the requested node class").arg(name));
}

// --- TXMLNodeCollection ---

TXMLNodeCollection::TXMLNodeCollection(TXMLDocument& owner, xml::Element element)
    : TXMLNode(owner, element) {}

void TXMLNodeCollection::setItemTag(const QString& name, TXMLNodeFactory factory) {
    resolveName(name, &itemUri_, &itemLocal_);
    itemName_ = name;
    itemFactory_ = factory;
    // Items reached as plain children get the item class too (a bare item name lies in this
    // element's namespace, which the registration then names).
    registerChildNode(name, factory, name.contains(QLatin1Char(':')) ? itemUri_ : QString());
}

QList<xml::Element> TXMLNodeCollection::items() const {
    QList<xml::Element> list;
    for (const xml::Element& c : element().children()) {
        if (c.localName() == itemLocal_ && c.namespaceUri() == itemUri_) {
            list << c;
        }
    }
    return list;
}

int TXMLNodeCollection::count() const {
    return static_cast<int>(items().size());
}

TXMLNode* TXMLNodeCollection::node(int index) {
    const QList<xml::Element> list = items();
    if (index < 0 || index >= list.size()) {
        indexError(index);
    }
    return ownerDocument().nodeFor(list.at(index), itemFactory_);
}

TXMLNode* TXMLNodeCollection::addItem(int index) {
    xml::Element made = makeChild(itemName_, index);
    return ownerDocument().nodeFor(made, itemFactory_);
}

void TXMLNodeCollection::clear() {
    for (xml::Element e : items()) {
        ownerDocument().forgetSubtree(e);
        e.remove();
    }
}

void TXMLNodeCollection::deleteAt(int index) {
    QList<xml::Element> list = items();
    if (index < 0 || index >= list.size()) {
        indexError(index);
    }
    xml::Element e = list.at(index);
    ownerDocument().forgetSubtree(e);
    e.remove();
}

int TXMLNodeCollection::remove(TXMLNode* item) {
    if (!item) {
        return -1;
    }
    const int index = static_cast<int>(items().indexOf(item->element()));
    if (index >= 0) {
        deleteAt(index);
    }
    return index;
}

}  // namespace fgis
