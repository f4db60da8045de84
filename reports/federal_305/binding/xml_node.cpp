#include "reports/federal_305/binding/xml_node.h"

#include <libxml/tree.h>

#include <cmath>
#include <limits>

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
    // Nodes first: they refer to the DOM.
    nodes_.clear();
}

TXMLNode* TXMLDocument::nodeFor(xml::Element element, TXMLNodeFactory factory) {
    // The element keeps its node object at hand in libxml2's field for the application, so
    // that finding it costs no look-up in a table as large as the document.
    xmlNode* raw = element.raw();
    if (raw->_private != nullptr) {
        return static_cast<TXMLNode*>(raw->_private);
    }
    std::unique_ptr<TXMLNode> node =
        factory ? factory(*this, element) : std::make_unique<TXMLNode>(*this, element);
    TXMLNode* result = node.get();
    nodes_.insert_or_assign(raw, std::move(node));
    raw->_private = result;
    return result;
}

void TXMLDocument::forgetSubtree(xml::Element element) {
    if (element.isNull()) {
        return;
    }
    for (const xml::Element& c : element.children()) {
        forgetSubtree(c);
    }
    element.raw()->_private = nullptr;
    nodes_.erase(element.raw());
}

// --- TXMLNode ---

TXMLNode::TXMLNode(TXMLDocument& owner, xml::Element element) : owner_(&owner), element_(element) {}

TXMLNode::~TXMLNode() = default;

QString TXMLNode::text() const {
    const xmlNode* node = element_.raw();
    if (!node) {
        return QString();
    }
    const xmlNode* first = node->children;
    if (!first) {
        return QString();
    }
    if (first->next || (first->type != XML_TEXT_NODE && first->type != XML_CDATA_SECTION_NODE)) {
        throw base::Error(QStringLiteral("Element \"%1\" does not contain a single text node")
                              .arg(element_.name()));
    }
    return fromXml(first->content);
}

void TXMLNode::setText(const QString& value) {
    // Child elements go away with the old content: so do their nodes.
    for (const xml::Element& c : element_.children()) {
        owner_->forgetSubtree(c);
    }
    element_.setText(value);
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
    QString uri;
    QString local;
    resolveName(name, &uri, &local);
    // Compared in the DOM's own UTF-8, without texts made for every child passed: a writer asks
    // for each value of a row by name.
    const QByteArray uri8 = uri.toUtf8();
    const QByteArray local8 = local.toUtf8();
    const auto* wantedUri = reinterpret_cast<const xmlChar*>(uri8.constData());
    const auto* wantedLocal = reinterpret_cast<const xmlChar*>(local8.constData());
    for (xmlNode* c = element_.raw()->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || !xmlStrEqual(c->name, wantedLocal)) {
            continue;
        }
        const xmlChar* href = c->ns != nullptr ? c->ns->href : nullptr;
        if (href != nullptr ? xmlStrEqual(href, wantedUri) != 0 : uri8.isEmpty()) {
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

TXMLNode* TXMLNode::childNode(const QString& name) {
    xml::Element found = findChild(name);
    if (found.isNull()) {
        if (!owner_->nodeAutoCreate()) {
            throw base::Error(QStringLiteral("Node \"%1\" not found").arg(name));
        }
        found = makeChild(name, -1);
    }
    return owner_->nodeFor(found, factoryFor(found));
}

TXMLNode* TXMLNode::addChild(const QString& name, int index) {
    xml::Element made = makeChild(name, index);
    return owner_->nodeFor(made, factoryFor(made));
}

void TXMLNode::registerChildNode(const QString& name, TXMLNodeFactory factory,
                                 const QString& namespaceUri) {
    registrations_.push_back(
        {name, namespaceUri.isEmpty() ? element_.namespaceUri() : namespaceUri, factory});
}

TXMLNodeFactory TXMLNode::factoryFor(const xml::Element& child) const {
    const QString written = child.name();
    const QString local = child.localName();
    const QString uri = child.namespaceUri();
    for (const Registration& r : registrations_) {
        if ((r.name == written || r.name == local) && r.uri == uri) {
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
    // Items reached as plain children get the item class too.
    registerChildNode(name, factory, itemUri_);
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
