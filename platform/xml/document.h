#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

// libxml2 stays out of the callers' includes.
struct _xmlDoc;
struct _xmlNode;

namespace xml {

inline const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
inline const QString kXsNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// Prefix -> namespace URI, for XPath queries.
using Namespaces = QMap<QString, QString>;

// The text with every character that XML 1.0 does not allow removed (control characters other
// than TAB, LF and CR, U+FFFE, U+FFFF, unpaired surrogates). removed, when given, receives how
// many characters were dropped.
QString validText(const QString& text, int* removed = nullptr);
// The position of the first UTF-16 unit at or after from that validText would remove, -1 when
// there is none: a scan of the units, without a copy.
qsizetype firstDisallowed(QStringView text, qsizetype from = 0);
// The position of the first such unit that stands inside the text, between two characters that
// are neither blanks (up to U+0020) nor such units, -1 when there is none: what a trim of the
// ends leaves is a text XML cannot hold unchanged.
qsizetype disallowedInside(QStringView text);

// A handle to one element of a Document. It does not own the node: it is valid while the
// document lives and the element has not been removed. A default-constructed handle is null;
// every accessor of a null handle gives empty values and every modifier is base::Error.
class Element {
  public:
    Element() = default;
    explicit Element(_xmlNode* node) : node_(node) {}

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const Element& other) const { return node_ == other.node_; }

    // The name as written ("ct:name"), its parts, and the namespace URI (empty: none).
    QString name() const;
    QString localName() const;
    QString prefix() const;
    QString namespaceUri() const;

    // The text content (all descendant text, concatenated).
    QString text() const;
    // Replaces the whole content by one text node. The value is stored as is: '&' and '<' are
    // escaped on output, never read as markup or entity references. Characters XML 1.0 does
    // not allow are removed; the result is false when any were.
    bool setText(const QString& value);

    // Attributes without namespace. attribute() gives empty text for a missing one.
    bool hasAttribute(const QString& name) const;
    QString attribute(const QString& name) const;
    // Sets (or replaces, keeping its place) an attribute; new attributes follow the existing
    // ones in the order they are set. Like setText, false when characters were removed.
    bool setAttribute(const QString& name, const QString& value);
    QStringList attributeNames() const;  // in document order

    // Element children.
    Element parent() const;                         // null for the root element
    Element firstChild(const QString& name) const;  // first direct child of that written name
    QList<Element> children() const;
    QList<Element> children(const QString& name) const;

    // Appends a child element by name under the document's prefix rule: a prefixed name
    // ("ct:provider") lives in the namespace the root element declares for that prefix (an
    // undeclared prefix is base::Error); a bare name takes its parent's prefix and namespace,
    // so every bare child of a "ct:" element is a "ct:" element. No namespace is ever
    // declared below the root.
    Element appendChild(const QString& name);
    // Appends a bare-named child in the root's default namespace, whatever the parent's
    // namespace is (the root must declare a default namespace; otherwise no namespace).
    Element appendDefaultChild(const QString& localName);
    // appendChild followed by setText.
    Element appendTextChild(const QString& name, const QString& value);

    // Removes the element from its document and frees it; the handle becomes null.
    void remove();

    _xmlNode* raw() const { return node_; }

  private:
    _xmlNode* node_ = nullptr;
};

// An XML document over libxml2 (single owner, movable). Parsing never touches the network and
// never expands external entities. A default-constructed document is empty: no root, nothing
// to select, nothing to save.
class Document {
  public:
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Parses text; a text that is not well-formed XML is base::Error with the parser's reason.
    static Document parse(const QByteArray& bytes);
    static Document parse(const QString& text);
    // Loads a file; a missing file, one that cannot be read or one that is not well-formed is
    // base::Error naming the file and the cause.
    static Document load(const QString& fileName);
    // The same, but a missing file or one that is not well-formed gives an empty document. A
    // file that is there and cannot be read (no right to read it, a folder in its place, a
    // device error) is base::Error still: it is no missing file, and what it holds is unknown.
    static Document loadOrEmpty(const QString& fileName);

    // Replaces the whole content by a literal (declaration, root element with its namespace
    // declarations); base::Error when it is not well-formed, the document then unchanged.
    void setContent(const QString& literal);

    bool isEmpty() const;  // no root element
    Element root() const;

    // The first element of a simple path of written names from the document
    // ("forestDeclaration/settings/win_scale"), in document order; null when none.
    Element select(const QString& path) const;
    // XPath 1.0 with the given prefixes bound (the document's own prefixes mean nothing to
    // XPath: bind every prefix the expression uses). An invalid expression is base::Error.
    QList<Element> selectAll(const QString& xpath, const Namespaces& ns = {}) const;
    Element selectFirst(const QString& xpath, const Namespaces& ns = {}) const;
    // The expression's value as a string (string(), count(), a node set's first node).
    QString evaluate(const QString& xpath, const Namespaces& ns = {}) const;

    // The encoding the declaration names ("UTF-8" when the document declares none). Saving
    // writes the document in it and names it in the declaration.
    QString encoding() const;
    void setEncoding(const QString& encoding);

    // The document as indented text with its declaration, in its encoding. An empty document
    // or an encoding the converters do not know is base::Error.
    QByteArray toBytes() const;
    // Writes toBytes() to the file atomically: a failure leaves the old file untouched.
    void save(const QString& fileName) const;

    _xmlDoc* raw() const { return doc_.get(); }

  private:
    struct Deleter {
        void operator()(_xmlDoc* doc) const;
    };
    explicit Document(_xmlDoc* doc);
    std::unique_ptr<_xmlDoc, Deleter> doc_;
};

}  // namespace xml
