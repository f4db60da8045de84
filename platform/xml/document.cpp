#include "platform/xml/document.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/base/error.h"
#include "platform/base/save_file.h"

namespace xml {

namespace {

const xmlChar* X(const QByteArray& utf8) {
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

QString fromXml(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// Takes ownership of a libxml2 string.
QString takeXml(xmlChar* text) {
    QString s = fromXml(text);
    if (text) {
        xmlFree(text);
    }
    return s;
}

void initLibrary() {
    static const bool done = [] {
        xmlInitParser();
        return true;
    }();
    (void)done;
}

struct ParserCtxtDeleter {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// Parses without network, without external entities and without error output on the console.
// Whitespace between elements is dropped so that saving re-indents the whole tree.
xmlDoc* parseMemory(const QByteArray& bytes, const QByteArray& url, const char* encoding,
                    QString* reason) {
    initLibrary();
    std::unique_ptr<xmlParserCtxt, ParserCtxtDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        *reason = QStringLiteral("недостаточно памяти");
        return nullptr;
    }
    const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR |
                        XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    xmlDoc* doc = xmlCtxtReadMemory(ctxt.get(), bytes.constData(), static_cast<int>(bytes.size()),
                                    url.isEmpty() ? nullptr : url.constData(), encoding, options);
    if (doc && ctxt->wellFormed && xmlDocGetRootElement(doc)) {
        return doc;
    }
    if (doc) {
        xmlFreeDoc(doc);
    }
    const xmlError* err = xmlCtxtGetLastError(ctxt.get());
    if (err && err->message) {
        *reason = QStringLiteral("строка %1: %2")
                      .arg(err->line)
                      .arg(QString::fromUtf8(err->message).trimmed());
    } else {
        *reason = QStringLiteral("документ пуст");
    }
    return nullptr;
}

bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

QString qualifiedName(const xmlNode* node) {
    const QString local = fromXml(node->name);
    if (node->ns && node->ns->prefix) {
        return fromXml(node->ns->prefix) + QLatin1Char(':') + local;
    }
    return local;
}

xmlNode* requireNode(xmlNode* node) {
    if (!node) {
        throw base::Error(QStringLiteral("Обращение к отсутствующему элементу XML-документа."));
    }
    return node;
}

xmlNs* rootNamespace(xmlNode* anyNode, const xmlChar* prefix) {
    xmlNode* root = xmlDocGetRootElement(anyNode->doc);
    if (!root) {
        return nullptr;
    }
    for (xmlNs* ns = root->nsDef; ns; ns = ns->next) {
        if (prefix == nullptr ? ns->prefix == nullptr
                              : ns->prefix != nullptr && xmlStrEqual(ns->prefix, prefix)) {
            return ns;
        }
    }
    return nullptr;
}

xmlNode* newChild(xmlNode* parent, xmlNs* ns, const QString& localName) {
    const QByteArray local = localName.toUtf8();
    if (local.isEmpty() || xmlValidateNCName(X(local), 0) != 0) {
        throw base::Error(QStringLiteral("Недопустимое имя элемента XML: \"%1\".").arg(localName));
    }
    xmlNode* child = xmlNewDocNode(parent->doc, ns, X(local), nullptr);
    if (!child) {
        throw base::Error(QStringLiteral("Недостаточно памяти для элемента XML."));
    }
    xmlAddChild(parent, child);
    return child;
}

void collectError(void* userData, xmlError* error) {
    auto* out = static_cast<QString*>(userData);
    if (out->isEmpty() && error && error->message) {
        *out = QString::fromUtf8(error->message).trimmed();
    }
}

struct XPathContextDeleter {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct XPathObjectDeleter {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};
using XPathObject = std::unique_ptr<xmlXPathObject, XPathObjectDeleter>;

XPathObject evalXPath(xmlDoc* doc, const QString& xpath, const Namespaces& ns) {
    if (!doc) {
        return nullptr;
    }
    std::unique_ptr<xmlXPathContext, XPathContextDeleter> ctx(xmlXPathNewContext(doc));
    QString reason;
    ctx->userData = &reason;
    ctx->error = collectError;
    for (auto it = ns.cbegin(); it != ns.cend(); ++it) {
        const QByteArray prefix = it.key().toUtf8();
        const QByteArray uri = it.value().toUtf8();
        xmlXPathRegisterNs(ctx.get(), X(prefix), X(uri));
    }
    const QByteArray expr = xpath.toUtf8();
    XPathObject obj(xmlXPathEvalExpression(X(expr), ctx.get()));
    if (!obj) {
        throw base::Error(QStringLiteral("Неверное выражение XPath \"%1\": %2").arg(xpath, reason));
    }
    return obj;
}

xmlNode* findPath(xmlNode* first, const QStringList& parts, int index) {
    for (xmlNode* n = first; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || qualifiedName(n) != parts[index]) {
            continue;
        }
        if (index + 1 == parts.size()) {
            return n;
        }
        if (xmlNode* found = findPath(n->children, parts, index + 1)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

QString validText(const QString& text, int* removed) {
    QString out;
    out.reserve(text.size());
    int dropped = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(i + 1));
            ++i;
            continue;
        }
        if (c.isSurrogate() || !isXmlChar(c.unicode())) {
            ++dropped;
            continue;
        }
        out.append(c);
    }
    if (removed) {
        *removed = dropped;
    }
    return out;
}

// --- Element ---

QString Element::name() const {
    return node_ ? qualifiedName(node_) : QString();
}

QString Element::localName() const {
    return node_ ? fromXml(node_->name) : QString();
}

QString Element::prefix() const {
    return node_ && node_->ns ? fromXml(node_->ns->prefix) : QString();
}

QString Element::namespaceUri() const {
    return node_ && node_->ns ? fromXml(node_->ns->href) : QString();
}

QString Element::text() const {
    return node_ ? takeXml(xmlNodeGetContent(node_)) : QString();
}

bool Element::setText(const QString& value) {
    requireNode(node_);
    while (xmlNode* child = node_->children) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    int removed = 0;
    const QByteArray utf8 = validText(value, &removed).toUtf8();
    if (!utf8.isEmpty()) {
        // A text node holds the characters themselves: nothing in them is read as markup.
        xmlNode* textNode = xmlNewDocTextLen(node_->doc, X(utf8), static_cast<int>(utf8.size()));
        xmlAddChild(node_, textNode);
    }
    return removed == 0;
}

bool Element::hasAttribute(const QString& name) const {
    return node_ && xmlHasNsProp(node_, X(name.toUtf8()), nullptr) != nullptr;
}

QString Element::attribute(const QString& name) const {
    return node_ ? takeXml(xmlGetNoNsProp(node_, X(name.toUtf8()))) : QString();
}

bool Element::setAttribute(const QString& name, const QString& value) {
    requireNode(node_);
    const QByteArray n = name.toUtf8();
    if (n.isEmpty() || xmlValidateNCName(X(n), 0) != 0) {
        throw base::Error(QStringLiteral("Недопустимое имя атрибута XML: \"%1\".").arg(name));
    }
    int removed = 0;
    const QByteArray v = validText(value, &removed).toUtf8();
    xmlSetNsProp(node_, nullptr, X(n), X(v));
    return removed == 0;
}

QStringList Element::attributeNames() const {
    QStringList names;
    if (node_) {
        for (xmlAttr* a = node_->properties; a; a = a->next) {
            names << fromXml(a->name);
        }
    }
    return names;
}

Element Element::parent() const {
    if (!node_ || !node_->parent || node_->parent->type != XML_ELEMENT_NODE) {
        return Element();
    }
    return Element(node_->parent);
}

Element Element::firstChild(const QString& name) const {
    if (node_) {
        for (xmlNode* c = node_->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && qualifiedName(c) == name) {
                return Element(c);
            }
        }
    }
    return Element();
}

QList<Element> Element::children() const {
    QList<Element> list;
    if (node_) {
        for (xmlNode* c = node_->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE) {
                list << Element(c);
            }
        }
    }
    return list;
}

QList<Element> Element::children(const QString& name) const {
    QList<Element> list;
    for (const Element& e : children()) {
        if (e.name() == name) {
            list << e;
        }
    }
    return list;
}

Element Element::appendChild(const QString& name) {
    requireNode(node_);
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return Element(newChild(node_, node_->ns, name));
    }
    const QString prefix = name.left(colon);
    const QByteArray p = prefix.toUtf8();
    xmlNs* ns = prefix.isEmpty() ? nullptr : rootNamespace(node_, X(p));
    if (!ns) {
        throw base::Error(
            QStringLiteral("Префикс \"%1\" элемента \"%2\" не объявлен в корневом элементе.")
                .arg(prefix, name));
    }
    return Element(newChild(node_, ns, name.mid(colon + 1)));
}

Element Element::appendDefaultChild(const QString& localName) {
    requireNode(node_);
    return Element(newChild(node_, rootNamespace(node_, nullptr), localName));
}

Element Element::appendTextChild(const QString& name, const QString& value) {
    Element child = appendChild(name);
    child.setText(value);
    return child;
}

void Element::remove() {
    requireNode(node_);
    xmlUnlinkNode(node_);
    xmlFreeNode(node_);
    node_ = nullptr;
}

// --- Document ---

void Document::Deleter::operator()(_xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

Document::Document() = default;
Document::Document(_xmlDoc* doc) : doc_(doc) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

Document Document::parse(const QByteArray& bytes) {
    QString reason;
    xmlDoc* doc = parseMemory(bytes, QByteArray(), nullptr, &reason);
    if (!doc) {
        throw base::Error(
            QStringLiteral("Текст не является правильным XML-документом (%1).").arg(reason));
    }
    return Document(doc);
}

Document Document::parse(const QString& text) {
    // The text is already decoded: parse its UTF-8 form whatever the declaration names, and
    // keep the declared encoding as the one the document is saved in.
    QString reason;
    xmlDoc* doc = parseMemory(text.toUtf8(), QByteArray(), "UTF-8", &reason);
    if (!doc) {
        throw base::Error(
            QStringLiteral("Текст не является правильным XML-документом (%1).").arg(reason));
    }
    Document result(doc);
    static const QRegularExpression decl(
        QStringLiteral("^\\s*<\\?xml[^>]*\\sencoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const QRegularExpressionMatch m = decl.match(text);
    result.setEncoding(m.hasMatch() ? m.captured(1) : QStringLiteral("UTF-8"));
    return result;
}

Document Document::load(const QString& fileName) {
    QFile file(fileName);
    if (!file.exists()) {
        throw base::Error(QStringLiteral("Файл \"%1\" не найден.").arg(fileName));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::Error(
            QStringLiteral("Не удается открыть файл \"%1\": %2").arg(fileName, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    QString reason;
    xmlDoc* doc =
        parseMemory(bytes, QFileInfo(fileName).absoluteFilePath().toUtf8(), nullptr, &reason);
    if (!doc) {
        throw base::Error(QStringLiteral("Файл \"%1\" не является правильным XML-документом (%2).")
                              .arg(fileName, reason));
    }
    return Document(doc);
}

Document Document::loadOrEmpty(const QString& fileName) {
    try {
        return load(fileName);
    } catch (const base::Error&) {
        return Document();
    }
}

void Document::setContent(const QString& literal) {
    *this = parse(literal);
}

bool Document::isEmpty() const {
    return !doc_ || !xmlDocGetRootElement(doc_.get());
}

Element Document::root() const {
    return doc_ ? Element(xmlDocGetRootElement(doc_.get())) : Element();
}

Element Document::select(const QString& path) const {
    if (!doc_) {
        return Element();
    }
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return Element();
    }
    return Element(findPath(doc_->children, parts, 0));
}

QList<Element> Document::selectAll(const QString& xpath, const Namespaces& ns) const {
    QList<Element> list;
    XPathObject obj = evalXPath(doc_.get(), xpath, ns);
    if (obj && obj->type == XPATH_NODESET && obj->nodesetval) {
        for (int i = 0; i < obj->nodesetval->nodeNr; ++i) {
            xmlNode* n = obj->nodesetval->nodeTab[i];
            if (n && n->type == XML_ELEMENT_NODE) {
                list << Element(n);
            }
        }
    }
    return list;
}

Element Document::selectFirst(const QString& xpath, const Namespaces& ns) const {
    const QList<Element> list = selectAll(xpath, ns);
    return list.isEmpty() ? Element() : list.first();
}

QString Document::evaluate(const QString& xpath, const Namespaces& ns) const {
    XPathObject obj = evalXPath(doc_.get(), xpath, ns);
    return obj ? takeXml(xmlXPathCastToString(obj.get())) : QString();
}

QString Document::encoding() const {
    if (doc_ && doc_->encoding) {
        return fromXml(doc_->encoding);
    }
    return QStringLiteral("UTF-8");
}

void Document::setEncoding(const QString& encoding) {
    if (!doc_) {
        return;
    }
    if (doc_->encoding) {
        xmlFree(const_cast<xmlChar*>(doc_->encoding));
    }
    doc_->encoding = xmlStrdup(X(encoding.toUtf8()));
}

QByteArray Document::toBytes() const {
    if (isEmpty()) {
        throw base::Error(QStringLiteral("XML-документ пуст."));
    }
    const QByteArray enc = encoding().toUtf8();
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(enc.constData());
    if (!handler) {
        throw base::Error(
            QStringLiteral("Неизвестная кодировка XML-документа \"%1\".").arg(encoding()));
    }
    xmlCharEncCloseFunc(handler);
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc_.get(), &mem, &size, enc.constData(), 1);
    if (!mem || size <= 0) {
        if (mem) {
            xmlFree(mem);
        }
        throw base::Error(
            QStringLiteral("Не удается записать XML-документ в кодировке \"%1\".").arg(encoding()));
    }
    QByteArray bytes(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return bytes;
}

void Document::save(const QString& fileName) const {
    base::saveFileOrThrow(fileName, toBytes());
}

}  // namespace xml
