#include "platform/xml/document.h"

#include <libxml/encoding.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/base/error.h"
#include "platform/base/error_text.h"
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

// Up to this many characters, names and texts of ASCII characters only are converted on the
// stack: the writers' names and most of their values are such, and a document has many.
constexpr qsizetype kShortText = 128;

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A short name of ASCII letters, digits, '_', '-' and '.' that starts with a letter or '_' (an
// NCName, which xmlValidateNCName would take) copied into out with its terminator; false for
// any other name, which takes the general way.
bool shortAsciiName(QStringView name, char (&out)[kShortText + 1]) {
    const qsizetype n = name.size();
    if (n == 0 || n > kShortText) {
        return false;
    }
    const char16_t* c = reinterpret_cast<const char16_t*>(name.constData());
    if (!isAsciiLetter(c[0]) && c[0] != u'_') {
        return false;
    }
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = c[i];
        if (!isAsciiLetter(ch) && !(ch >= u'0' && ch <= u'9') && ch != u'_' && ch != u'-' &&
            ch != u'.') {
            return false;
        }
        out[i] = static_cast<char>(ch);
    }
    out[n] = '\0';
    return true;
}

// A short text of ASCII characters that XML allows copied into out with its terminator (it is
// its own UTF-8 form); false for any other text, which takes the general way.
bool shortAsciiText(QStringView text, char (&out)[kShortText + 1]) {
    const qsizetype n = text.size();
    if (n > kShortText) {
        return false;
    }
    const char16_t* c = reinterpret_cast<const char16_t*>(text.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = c[i];
        if ((ch < 0x20 && ch != 0x9 && ch != 0xA && ch != 0xD) || ch >= 0x80) {
            return false;
        }
        out[i] = static_cast<char>(ch);
    }
    out[n] = '\0';
    return true;
}

// The local names a document's elements and attributes were given, as the document's
// dictionary holds them, by the text they were given in: a writer names its elements and
// attributes with the same few texts (its literals, mostly) over and over, and each name is
// looked up in the dictionary once. A slot is found by where the text's characters are and
// answers only when they are still the name's (a text may have been changed where it is, or
// another made where an earlier one was): names of ASCII characters only, compared unit by
// unit.
class NameCache {
  public:
    // The dictionary's copy of the local name that starts at from in text; null when no slot
    // holds it.
    const xmlChar* find(const QString& text, qsizetype from) const {
        const Slot& slot = slots_[slotOf(text)];
        if (slot.name == nullptr || slot.at != text.constData() || slot.size != text.size() ||
            slot.from != from) {
            return nullptr;
        }
        const char16_t* c = reinterpret_cast<const char16_t*>(text.constData()) + from;
        for (qsizetype i = 0; i < slot.size - from; ++i) {
            if (c[i] != slot.name[i]) {
                return nullptr;
            }
        }
        return slot.name;
    }
    // REQUIRES: name is the dictionary's copy of the local name, of ASCII characters only.
    void keep(const QString& text, qsizetype from, const xmlChar* name) {
        Slot& slot = slots_[slotOf(text)];
        slot.at = text.constData();
        slot.size = text.size();
        slot.from = from;
        slot.name = name;
    }

  private:
    static constexpr size_t kSlots = 256;
    struct Slot {
        const QChar* at = nullptr;
        qsizetype size = 0;
        qsizetype from = 0;
        const xmlChar* name = nullptr;
    };
    static size_t slotOf(const QString& text) {
        const auto at = reinterpret_cast<quintptr>(text.constData());
        return ((at >> 3) ^ (at >> 11) ^ static_cast<size_t>(text.size())) & (kSlots - 1);
    }
    std::array<Slot, kSlots> slots_;
};

NameCache* nameCache(const xmlDoc* doc) {
    return doc != nullptr && doc->dict != nullptr ? static_cast<NameCache*>(doc->_private)
                                                  : nullptr;
}

// The dictionary's copy of the local name that starts at from in text, a valid name checked
// as the rules of what (an element's, an attribute's name) take it; base::Error naming what
// for any other. Null when the document has no dictionary: then buffer holds the name.
const xmlChar* localNameOf(const xmlDoc* doc, const QString& text, qsizetype from, const char* what,
                           QByteArray& buffer) {
    NameCache* cache = nameCache(doc);
    if (cache != nullptr) {
        if (const xmlChar* name = cache->find(text, from)) {
            return name;
        }
    }
    const QStringView localName = QStringView(text).mid(from);
    char ascii[kShortText + 1];
    const bool plain = shortAsciiName(localName, ascii);
    if (plain) {
        buffer = QByteArray(ascii);
    } else {
        buffer = localName.toUtf8();
        if (buffer.isEmpty() || xmlValidateNCName(X(buffer), 0) != 0) {
            throw base::Error(QStringLiteral("Недопустимое имя %1 XML: \"%2\".")
                                  .arg(QString::fromUtf8(what), localName.toString()));
        }
    }
    if (cache == nullptr) {
        return nullptr;
    }
    const xmlChar* name = xmlDictLookup(doc->dict, X(buffer), static_cast<int>(buffer.size()));
    if (name == nullptr) {
        throw base::Error(QStringLiteral("Недостаточно памяти для элемента XML."));
    }
    if (plain) {
        cache->keep(text, from, name);
    }
    return name;
}

// A text node of doc holding bytes. A short text is taken from the document's dictionary, as
// the parser takes the short texts it reads: the codes, numbers and names a document repeats
// are then held once, and the node has no buffer of its own to allocate and free (libxml2
// frees a node's content only when the dictionary does not own it).
constexpr int kInternedText = 48;

xmlNode* newTextNode(xmlDoc* doc, const xmlChar* bytes, int size) {
    if (doc->dict == nullptr || size > kInternedText) {
        return xmlNewDocTextLen(doc, bytes, size);
    }
    const xmlChar* interned = xmlDictLookup(doc->dict, bytes, size);
    xmlNode* node = interned != nullptr ? xmlNewDocText(doc, nullptr) : nullptr;
    if (node == nullptr) {
        return xmlNewDocTextLen(doc, bytes, size);
    }
    node->content = const_cast<xmlChar*>(interned);
    return node;
}

// A new last child of parent named by the local name that starts at from in name.
xmlNode* newChild(xmlNode* parent, xmlNs* ns, const QString& name, qsizetype from) {
    QByteArray buffer;
    const xmlChar* interned = localNameOf(parent->doc, name, from, "элемента", buffer);
    // A name of the document's dictionary is the node's own, never copied or freed with it.
    xmlNode* child =
        interned != nullptr
            ? xmlNewDocNodeEatName(parent->doc, ns, const_cast<xmlChar*>(interned), nullptr)
            : xmlNewDocNode(parent->doc, ns, X(buffer), nullptr);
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

// The indented UTF-8 text libxml2's save gives a document made only of elements, texts and
// attributes, written here in one pass over the tree instead of through the save's buffered,
// converting output: a large document is written several times faster. Any other document,
// or one saved under other settings of the library, takes the library's save (false).
class PlainWriter {
  public:
    explicit PlainWriter(QByteArray& out) : out_(out) {}

    bool write(const xmlDoc* doc, const QByteArray& encoding) {
        if (!settingsAsUsual() || !isUtf8(encoding) || doc->type != XML_DOCUMENT_NODE) {
            return false;
        }
        const xmlNode* root = doc->children;
        if (root == nullptr || root->type != XML_ELEMENT_NODE || root->next != nullptr ||
            doc->intSubset != nullptr || doc->extSubset != nullptr) {
            return false;
        }
        reserve(4096);
        put("<?xml version=");
        if (doc->version != nullptr) {
            if (!quoted(doc->version)) {
                return false;
            }
        } else {
            put("\"1.0\"");
        }
        put(" encoding=");
        if (!quoted(reinterpret_cast<const xmlChar*>(encoding.constData()))) {
            return false;
        }
        if (doc->standalone == 0) {
            put(" standalone=\"no\"");
        } else if (doc->standalone == 1) {
            put(" standalone=\"yes\"");
        }
        put("?>\n");
        if (!element(root)) {
            return false;
        }
        put("\n");
        out_.truncate(size_);
        return true;
    }

  private:
    static bool settingsAsUsual() {
        return xmlIndentTreeOutput != 0 && xmlSaveNoEmptyTags == 0 &&
               xmlTreeIndentString != nullptr && std::strcmp(xmlTreeIndentString, "  ") == 0;
    }

    static bool isUtf8(const QByteArray& encoding) {
        return encoding == "UTF-8" || encoding == "utf-8";
    }

    void reserve(qsizetype more) {
        if (size_ + more > capacity_) {
            out_.resize(std::max<qsizetype>(2 * capacity_, size_ + more + 4096));
            data_ = out_.data();
            capacity_ = out_.size();
        }
    }

    void put(const char* s, qsizetype n) {
        reserve(n);
        std::memcpy(data_ + size_, s, static_cast<size_t>(n));
        size_ += n;
    }
    template <size_t N>
    void put(const char (&s)[N]) {
        put(s, N - 1);
    }
    void put(const xmlChar* s) {
        put(reinterpret_cast<const char*>(s),
            static_cast<qsizetype>(std::strlen(reinterpret_cast<const char*>(s))));
    }

    // The value in double quotes, as the declaration writes it; a value with a quote in it
    // is left to the library.
    bool quoted(const xmlChar* s) {
        if (std::strchr(reinterpret_cast<const char*>(s), '"') != nullptr ||
            std::strchr(reinterpret_cast<const char*>(s), '\'') != nullptr) {
            return false;
        }
        put("\"");
        put(s);
        put("\"");
        return true;
    }

    void indent(int level) {
        const int n = 2 * std::min(level, 30);
        reserve(n);
        std::memset(data_ + size_, ' ', static_cast<size_t>(n));
        size_ += n;
    }

    void qualified(const xmlNode* node) {
        if (node->ns != nullptr && node->ns->prefix != nullptr) {
            put(node->ns->prefix);
            put(":");
        }
        put(node->name);
    }

    // Text content: '<', '>', '&' and CR as references, everything else as it is.
    void text(const xmlChar* s) {
        const qsizetype n = static_cast<qsizetype>(std::strlen(reinterpret_cast<const char*>(s)));
        reserve(5 * n);
        char* o = data_ + size_;
        for (const xmlChar* c = s; *c != 0; ++c) {
            if (*c > '>') {  // past every character written as a reference
                *o++ = static_cast<char>(*c);
                continue;
            }
            switch (*c) {
                case '<':
                    std::memcpy(o, "&lt;", 4);
                    o += 4;
                    break;
                case '>':
                    std::memcpy(o, "&gt;", 4);
                    o += 4;
                    break;
                case '&':
                    std::memcpy(o, "&amp;", 5);
                    o += 5;
                    break;
                case '\r':
                    std::memcpy(o, "&#13;", 5);
                    o += 5;
                    break;
                default:
                    *o++ = static_cast<char>(*c);
            }
        }
        size_ = o - data_;
    }

    // An attribute value: besides those of text, the quote and TAB, LF and CR as references.
    void attributeText(const xmlChar* s) {
        const qsizetype n = static_cast<qsizetype>(std::strlen(reinterpret_cast<const char*>(s)));
        reserve(6 * n);
        char* o = data_ + size_;
        const auto ref = [&o](const char* r, size_t len) {
            std::memcpy(o, r, len);
            o += len;
        };
        for (const xmlChar* c = s; *c != 0; ++c) {
            if (*c > '>') {
                *o++ = static_cast<char>(*c);
                continue;
            }
            switch (*c) {
                case '\n':
                    ref("&#10;", 5);
                    break;
                case '\r':
                    ref("&#13;", 5);
                    break;
                case '\t':
                    ref("&#9;", 4);
                    break;
                case '"':
                    ref("&quot;", 6);
                    break;
                case '<':
                    ref("&lt;", 4);
                    break;
                case '>':
                    ref("&gt;", 4);
                    break;
                case '&':
                    ref("&amp;", 5);
                    break;
                default:
                    *o++ = static_cast<char>(*c);
            }
        }
        size_ = o - data_;
    }

    bool startTag(const xmlNode* node) {
        put("<");
        qualified(node);
        for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next) {
            if (ns->type != XML_LOCAL_NAMESPACE || ns->href == nullptr) {
                continue;
            }
            if (ns->prefix != nullptr && xmlStrEqual(ns->prefix, BAD_CAST "xml")) {
                continue;
            }
            if (ns->prefix != nullptr) {
                put(" xmlns:");
                put(ns->prefix);
            } else {
                put(" xmlns");
            }
            put("=");
            if (!quoted(ns->href)) {
                return false;
            }
        }
        for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            // The library writes the characters beyond ASCII of an attribute without a
            // document as references.
            if (a->type != XML_ATTRIBUTE_NODE || a->doc == nullptr) {
                return false;
            }
            put(" ");
            if (a->ns != nullptr && a->ns->prefix != nullptr) {
                put(a->ns->prefix);
                put(":");
            }
            put(a->name);
            put("=\"");
            for (const xmlNode* t = a->children; t != nullptr; t = t->next) {
                if (t->type != XML_TEXT_NODE) {
                    return false;
                }
                if (t->content != nullptr) {
                    attributeText(t->content);
                }
            }
            put("\"");
        }
        return true;
    }

    // The element and everything in it. An element with a text among its children is written
    // without indentation inside, as the library does.
    bool element(const xmlNode* node, int level = 0, bool format = true) {
        if (format && level > 0) {
            indent(level);
        }
        if (!startTag(node)) {
            return false;
        }
        if (node->children == nullptr) {
            put("/>");
            return true;
        }
        bool inner = format;
        for (const xmlNode* c = node->children; c != nullptr && inner; c = c->next) {
            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE ||
                c->type == XML_ENTITY_REF_NODE) {
                inner = false;
            }
        }
        put(">");
        if (inner) {
            put("\n");
        }
        for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
            if (c->type == XML_ELEMENT_NODE) {
                if (!element(c, level + 1, inner)) {
                    return false;
                }
            } else if (c->type == XML_TEXT_NODE && c->name != xmlStringTextNoenc) {
                if (c->content != nullptr) {
                    text(c->content);
                }
            } else {
                return false;
            }
            if (inner) {
                put("\n");
            }
        }
        if (inner) {
            indent(level);
        }
        put("</");
        qualified(node);
        put(">");
        return true;
    }

    QByteArray& out_;
    char* data_ = nullptr;  // out_'s bytes, capacity_ of them
    qsizetype capacity_ = 0;
    qsizetype size_ = 0;
};

}  // namespace

qsizetype firstDisallowed(QStringView text, qsizetype from) {
    const char16_t* c = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const char16_t u = c[i];
        if (u >= 0x20 && u < 0xD800) {
            continue;  // nearly every unit of nearly every text
        }
        if (u < 0x20) {
            if (u == 0x9 || u == 0xA || u == 0xD) {
                continue;
            }
            return i;
        }
        if (u < 0xE000) {
            if (u < 0xDC00 && i + 1 < n && c[i + 1] >= 0xDC00 && c[i + 1] < 0xE000) {
                ++i;  // a whole surrogate pair
                continue;
            }
            return i;
        }
        if (u >= 0xFFFE) {
            return i;
        }
    }
    return -1;
}

qsizetype disallowedInside(QStringView text) {
    qsizetype at = firstDisallowed(text);
    if (at < 0) {
        return -1;
    }
    // The first and the last character that counts: no blank, no unit validText removes.
    const auto counts = [&text](qsizetype i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        }
        if (c.isLowSurrogate()) {
            return i > 0 && text.at(i - 1).isHighSurrogate();
        }
        return c.unicode() > 0x20 && c.unicode() < 0xFFFE;
    };
    qsizetype first = 0;
    while (first < text.size() && !counts(first)) {
        ++first;
    }
    qsizetype last = text.size() - 1;
    while (last > first && !counts(last)) {
        --last;
    }
    for (; at >= 0; at = firstDisallowed(text, at + 1)) {
        if (at > first && at < last) {
            return at;
        }
    }
    return -1;
}

QString validText(const QString& text, int* removed) {
    const qsizetype n = text.size();
    const QChar* d = text.constData();
    // Most texts are allowed whole: those are given back as they are, without a copy.
    qsizetype i = 0;
    for (; i < n; ++i) {
        const QChar c = d[i];
        if (c.isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate() || !isXmlChar(c.unicode())) {
            break;
        }
    }
    if (i == n) {
        if (removed) {
            *removed = 0;
        }
        return text;
    }
    QString out;
    out.reserve(n);
    out.append(d, i);
    int dropped = 0;
    for (; i < n; ++i) {
        const QChar c = d[i];
        if (c.isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(d[i + 1]);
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
    // A short text of ASCII characters XML allows is its own UTF-8 form; any other goes through
    // validText.
    char ascii[kShortText];
    const xmlChar* bytes = nullptr;
    qsizetype size = value.size();
    QByteArray utf8;
    int removed = 0;
    if (size <= kShortText) {
        const char16_t* c = reinterpret_cast<const char16_t*>(value.constData());
        qsizetype i = 0;
        for (; i < size; ++i) {
            const char16_t ch = c[i];
            if ((ch < 0x20 && ch != 0x9 && ch != 0xA && ch != 0xD) || ch >= 0x80) {
                break;
            }
            ascii[i] = static_cast<char>(ch);
        }
        if (i == size) {
            bytes = reinterpret_cast<const xmlChar*>(ascii);
        }
    }
    if (bytes == nullptr) {
        utf8 = validText(value, &removed).toUtf8();
        bytes = X(utf8);
        size = utf8.size();
    }
    if (size > 0) {
        // A text node holds the characters themselves: nothing in them is read as markup.
        xmlNode* textNode = newTextNode(node_->doc, bytes, static_cast<int>(size));
        if (textNode == nullptr) {
            throw base::Error(QStringLiteral("Недостаточно памяти для элемента XML."));
        }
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
    QByteArray n;
    const xmlChar* interned = localNameOf(node_->doc, name, 0, "атрибута", n);
    const xmlChar* nameBytes = interned != nullptr ? interned : X(n);
    // A short value of ASCII characters (most codes) is its own UTF-8 form; any other goes
    // through validText. An empty value is an attribute without a text node, which reads and
    // is written as the empty value.
    char asciiValue[kShortText + 1];
    QByteArray v;
    const xmlChar* valueBytes = nullptr;
    int removed = 0;
    if (value.isEmpty()) {
        valueBytes = nullptr;
    } else if (shortAsciiText(value, asciiValue)) {
        valueBytes = reinterpret_cast<const xmlChar*>(asciiValue);
    } else {
        v = validText(value, &removed).toUtf8();
        valueBytes = v.isEmpty() ? nullptr : X(v);
    }
    // A new attribute follows the others; one the element has keeps its place.
    bool present = false;
    for (const xmlAttr* a = node_->properties; a != nullptr && !present; a = a->next) {
        present = a->ns == nullptr && xmlStrEqual(a->name, nameBytes);
    }
    if (present) {
        xmlSetNsProp(node_, nullptr, nameBytes, valueBytes);
    } else if (interned != nullptr) {
        // The value's text node as setText makes it.
        xmlAttr* a = xmlNewNsPropEatName(node_, nullptr, const_cast<xmlChar*>(interned), nullptr);
        if (a == nullptr) {
            throw base::Error(QStringLiteral("Недостаточно памяти для элемента XML."));
        }
        if (valueBytes != nullptr) {
            xmlNode* text = newTextNode(node_->doc, valueBytes, xmlStrlen(valueBytes));
            if (text == nullptr) {
                throw base::Error(QStringLiteral("Недостаточно памяти для элемента XML."));
            }
            text->parent = reinterpret_cast<xmlNode*>(a);
            a->children = text;
            a->last = text;
        }
    } else {
        xmlNewNsProp(node_, nullptr, nameBytes, valueBytes);
    }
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
        return Element(newChild(node_, node_->ns, name, 0));
    }
    const QStringView prefix = QStringView(name).left(colon);
    xmlNs* ns = nullptr;
    if (!prefix.isEmpty()) {
        char ascii[kShortText + 1];
        if (shortAsciiText(prefix, ascii)) {
            ns = rootNamespace(node_, reinterpret_cast<const xmlChar*>(ascii));
        } else {
            const QByteArray p = prefix.toUtf8();
            ns = rootNamespace(node_, X(p));
        }
    }
    if (!ns) {
        throw base::Error(
            QStringLiteral("Префикс \"%1\" элемента \"%2\" не объявлен в корневом элементе.")
                .arg(prefix.toString(), name));
    }
    return Element(newChild(node_, ns, name, colon + 1));
}

Element Element::appendDefaultChild(const QString& localName) {
    requireNode(node_);
    return Element(newChild(node_, rootNamespace(node_, nullptr), localName, 0));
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
    delete static_cast<NameCache*>(doc->_private);
    doc->_private = nullptr;
    xmlFreeDoc(doc);
}

Document::Document() = default;
Document::Document(_xmlDoc* doc) : doc_(doc) {
    // The document's names are taken from its dictionary through a cache of its own.
    if (doc != nullptr && doc->dict != nullptr && doc->_private == nullptr) {
        doc->_private = new NameCache();
    }
}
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

namespace {

// What reading a file came to: its bytes, or why there are none.
struct FileRead {
    QByteArray bytes;
    bool missing = false;  // no file of that name (nor a folder on the way)
    int error = 0;         // the system's error number when it exists and could not be read
};

// Reads the whole file. A file that is there but cannot be read (no right to, a folder in its
// place, a device error) is told apart from a missing one: the two call for different answers.
FileRead readFile(const QString& fileName) {
    FileRead r;
    const QByteArray path = QFile::encodeName(fileName);
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        r.error = errno;
        r.missing = r.error == ENOENT || r.error == ENOTDIR;
        return r;
    }
    char piece[64 << 10];
    for (;;) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n < 0) {
                r.error = errno;
                r.bytes.clear();
            }
            ::close(fd);
            return r;
        }
        r.bytes.append(piece, n);
    }
}

}  // namespace

namespace {

// The document a file read holds: a missing or unreadable file and one that is not well-formed
// are base::Error, or, orEmpty, an empty document except for the unreadable file.
xmlDoc* parseRead(const QString& fileName, bool orEmpty) {
    const FileRead read = readFile(fileName);
    if (read.missing) {
        if (orEmpty) {
            return nullptr;
        }
        throw base::Error(QStringLiteral("Файл \"%1\" не найден.").arg(fileName));
    }
    if (read.error != 0) {
        throw base::Error(QStringLiteral("Не удается прочитать файл \"%1\": %2.")
                              .arg(fileName, base::errorText(read.error)));
    }
    QString reason;
    xmlDoc* doc =
        parseMemory(read.bytes, QFileInfo(fileName).absoluteFilePath().toUtf8(), nullptr, &reason);
    if (!doc && !orEmpty) {
        throw base::Error(QStringLiteral("Файл \"%1\" не является правильным XML-документом (%2).")
                              .arg(fileName, reason));
    }
    return doc;
}

}  // namespace

Document Document::load(const QString& fileName) {
    return Document(parseRead(fileName, false));
}

Document Document::loadOrEmpty(const QString& fileName) {
    xmlDoc* doc = parseRead(fileName, true);
    return doc ? Document(doc) : Document();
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
    if (QByteArray plain; PlainWriter(plain).write(doc_.get(), enc)) {
        return plain;
    }
    // The indented form xmlDocDumpFormatMemoryEnc gives, taken in the chunks the save writes
    // rather than copied whole from its buffer twice.
    struct Out {
        QByteArray bytes;
        bool failed = false;
    } out;
    const auto write = [](void* context, const char* buffer, int len) -> int {
        auto* o = static_cast<Out*>(context);
        try {
            o->bytes.append(buffer, len);
        } catch (...) {
            o->failed = true;
            return -1;
        }
        return len;
    };
    xmlSaveCtxt* save = xmlSaveToIO(write, nullptr, &out, enc.constData(), XML_SAVE_FORMAT);
    const bool written = save != nullptr && xmlSaveDoc(save, doc_.get()) >= 0;
    const bool flushed = save != nullptr && xmlSaveClose(save) >= 0;
    if (!written || !flushed || out.failed || out.bytes.isEmpty()) {
        throw base::Error(
            QStringLiteral("Не удается записать XML-документ в кодировке \"%1\".").arg(encoding()));
    }
    return out.bytes;
}

void Document::save(const QString& fileName) const {
    base::saveFileOrThrow(fileName, toBytes());
}

}  // namespace xml
