#include "platform/xml/schema.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <memory>

#include "platform/base/error.h"
#include "platform/base/error_text.h"

namespace xml {

namespace {

const xmlChar* X(const QByteArray& utf8) {
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

constexpr char kTokenScheme[] = "fxschema:///";
const QString kXsdNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct ParserCtxtDeleter {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
struct SchemaParserDeleter {
    void operator()(xmlSchemaParserCtxt* c) const { xmlSchemaFreeParserCtxt(c); }
};
struct SchemaDeleter {
    void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
};
struct ValidCtxtDeleter {
    void operator()(xmlSchemaValidCtxt* c) const { xmlSchemaFreeValidCtxt(c); }
};

// The schema files of one validation. Every schemaLocation is rewritten to a token that names
// a file of this list, so that libxml2 never resolves (or fetches) a location itself: our
// entity loader maps the token back to the file and prepares it the same way.
struct SchemaSet {
    QStringList files;  // absolute, cleaned paths; the token's number is the index
    QString failure;    // the first file that could not be read, with the reason
};

thread_local SchemaSet* tCurrent = nullptr;

QString tokenFor(SchemaSet& set, const QString& path) {
    qsizetype i = set.files.indexOf(path);
    if (i < 0) {
        set.files << path;
        i = set.files.size() - 1;
    }
    return QString::fromLatin1(kTokenScheme) + QString::number(i) + QStringLiteral(".xsd");
}

// Where a schemaLocation points: '\' read as '/', relative to the folder of the naming file.
// Empty text for a location that is not a file (a network address is never fetched).
QString resolveLocation(const QString& location, const QString& namingFile) {
    QString loc = location.trimmed();
    loc.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (loc.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        loc = QUrl(loc).toLocalFile();
    } else if (loc.contains(QLatin1String("://"))) {
        return QString();
    }
    if (loc.isEmpty()) {
        return QString();
    }
    const QString full =
        QDir::isAbsolutePath(loc) ? loc : QFileInfo(namingFile).absoluteDir().filePath(loc);
    return QDir::cleanPath(full);
}

void rewriteLocations(xmlNode* node, SchemaSet& set, const QString& namingFile) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) {
            continue;
        }
        const QString local = QString::fromUtf8(reinterpret_cast<const char*>(n->name));
        const bool inXsd =
            n->ns && QString::fromUtf8(reinterpret_cast<const char*>(n->ns->href)) == kXsdNamespace;
        if (inXsd && (local == QLatin1String("import") || local == QLatin1String("include") ||
                      local == QLatin1String("redefine") || local == QLatin1String("override"))) {
            xmlChar* loc = xmlGetNoNsProp(n, X("schemaLocation"));
            if (loc) {
                const QString location = QString::fromUtf8(reinterpret_cast<const char*>(loc));
                xmlFree(loc);
                QString target = resolveLocation(location, namingFile);
                if (target.isEmpty()) {
                    // Kept as a token of a file that does not exist: loading it fails and
                    // the schema counts as not loadable.
                    target = QStringLiteral("(") + location + QStringLiteral(")");
                }
                xmlSetNsProp(n, nullptr, X("schemaLocation"), X(tokenFor(set, target).toUtf8()));
            }
        }
        rewriteLocations(n->children, set, namingFile);
    }
}

// Reads one schema file and gives its text with every location rewritten to a token.
QByteArray prepareSchema(SchemaSet& set, const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        throw base::Error(QStringLiteral("файл \"%1\" не найден").arg(path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::Error(QStringLiteral("не удается открыть файл \"%1\": %2")
                              .arg(path, base::errorText(errno)));
    }
    const QByteArray bytes = file.readAll();
    std::unique_ptr<xmlParserCtxt, ParserCtxtDeleter> ctxt(xmlNewParserCtxt());
    const QByteArray url = path.toUtf8();
    std::unique_ptr<xmlDoc, DocDeleter> doc(xmlCtxtReadMemory(
        ctxt.get(), bytes.constData(), static_cast<int>(bytes.size()), url.constData(), nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || !ctxt->wellFormed || !xmlDocGetRootElement(doc.get())) {
        const xmlError* err = xmlCtxtGetLastError(ctxt.get());
        throw base::Error(QStringLiteral("файл \"%1\" не является правильным XML-документом (%2)")
                              .arg(path, err && err->message
                                             ? QString::fromUtf8(err->message).trimmed()
                                             : QString()));
    }
    rewriteLocations(xmlDocGetRootElement(doc.get()), set, path);
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc.get(), &mem, &size);
    QByteArray out(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return out;
}

// The process-wide entity loader while a schema set is loaded: tokens become prepared files,
// everything else is refused. Outside a validation it is libxml2's loader without network.
xmlParserInputPtr entityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    SchemaSet* set = tCurrent;
    if (!set) {
        return xmlNoNetExternalEntityLoader(url, id, ctxt);
    }
    const QString location = url ? QString::fromUtf8(url) : QString();
    const QString prefix = QString::fromLatin1(kTokenScheme);
    QString path;
    if (location.startsWith(prefix)) {
        bool ok = false;
        const int index = location.mid(prefix.size()).section(QLatin1Char('.'), 0, 0).toInt(&ok);
        if (ok && index >= 0 && index < set->files.size()) {
            path = set->files.at(index);
        }
    }
    if (path.isEmpty()) {
        if (set->failure.isEmpty()) {
            set->failure = QStringLiteral("ссылка \"%1\" не ведет к файлу").arg(location);
        }
        return nullptr;
    }
    if (path.startsWith(QLatin1Char('('))) {
        if (set->failure.isEmpty()) {
            set->failure =
                QStringLiteral("схема \"%1\" не загружается из сети").arg(path.mid(1).chopped(1));
        }
        return nullptr;
    }
    QByteArray bytes;
    try {
        bytes = prepareSchema(*set, path);
    } catch (const std::exception& e) {
        if (set->failure.isEmpty()) {
            set->failure = base::messageOf(e);
        }
        return nullptr;
    }
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateMem(
        bytes.constData(), static_cast<int>(bytes.size()), XML_CHAR_ENCODING_NONE);
    if (!buffer) {
        return nullptr;
    }
    xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
    if (!input) {
        xmlFreeParserInputBuffer(buffer);
        return nullptr;
    }
    // The real file name, for the messages; its own locations are tokens already.
    input->filename = reinterpret_cast<char*>(xmlStrdup(X(path.toUtf8())));
    return input;
}

// Installs the loader and the schema set for one validation, and restores both afterwards.
class LoaderScope {
  public:
    explicit LoaderScope(SchemaSet& set) : previous_(xmlGetExternalEntityLoader()) {
        tCurrent = &set;
        xmlSetExternalEntityLoader(entityLoader);
    }
    ~LoaderScope() {
        xmlSetExternalEntityLoader(previous_);
        tCurrent = nullptr;
    }
    LoaderScope(const LoaderScope&) = delete;
    LoaderScope& operator=(const LoaderScope&) = delete;

  private:
    xmlExternalEntityLoader previous_;
};

struct Messages {
    QStringList errors;
};

void collectSchemaError(void* userData, xmlError* error) {
    if (!error || error->level < XML_ERR_ERROR || !error->message) {
        return;
    }
    auto* out = static_cast<Messages*>(userData);
    out->errors << QString::fromUtf8(error->message).trimmed();
}

}  // namespace

QStringList validate(const QString& xmlFile, const QString& xsdFile) {
    xmlInitParser();
    const QString schemaPath = QDir::cleanPath(QFileInfo(xsdFile).absoluteFilePath());
    const QString schemaFailure = QStringLiteral("Не удается загрузить XSD-схему \"%1\": %2");

    SchemaSet set;
    set.files << schemaPath;
    QByteArray mainSchema;
    try {
        mainSchema = prepareSchema(set, schemaPath);
    } catch (const base::Error& e) {
        throw base::Error(schemaFailure.arg(xsdFile, e.message()));
    }

    std::unique_ptr<xmlSchema, SchemaDeleter> schema;
    {
        LoaderScope scope(set);
        std::unique_ptr<xmlSchemaParserCtxt, SchemaParserDeleter> parser(
            xmlSchemaNewMemParserCtxt(mainSchema.constData(), static_cast<int>(mainSchema.size())));
        if (!parser) {
            throw base::Error(schemaFailure.arg(xsdFile, QStringLiteral("недостаточно памяти")));
        }
        Messages messages;
        xmlSchemaSetParserStructuredErrors(parser.get(), collectSchemaError, &messages);
        schema.reset(xmlSchemaParse(parser.get()));
        if (!set.failure.isEmpty()) {
            throw base::Error(schemaFailure.arg(xsdFile, set.failure));
        }
        if (!schema || !messages.errors.isEmpty()) {
            throw base::Error(schemaFailure.arg(
                xsdFile, messages.errors.isEmpty() ? QStringLiteral("схема не компилируется")
                                                   : messages.errors.first()));
        }
    }

    QFile file(xmlFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::Error(QStringLiteral("Не удается открыть XML-файл \"%1\": %2")
                              .arg(xmlFile, base::errorText(errno)));
    }
    const QByteArray bytes = file.readAll();
    const QByteArray url = QFileInfo(xmlFile).absoluteFilePath().toUtf8();
    const auto notWellFormed = [&](const QString& reason) {
        return base::Error(
            QStringLiteral("XML-файл \"%1\" не является правильным XML-документом (%2).")
                .arg(xmlFile, reason));
    };
    if (bytes.isEmpty()) {
        throw notWellFormed(QStringLiteral("документ пуст"));
    }
    // The validator follows the parser's events as they come: no tree of the instance is built
    // (a document of the agency's is a large tree, and building it took more than validating
    // it). The parser keeps its declarations (an internal subset, its entities) as it would for
    // a tree.
    std::unique_ptr<xmlParserCtxt, ParserCtxtDeleter> ctxt(
        xmlCreateMemoryParserCtxt(bytes.constData(), static_cast<int>(bytes.size())));
    std::unique_ptr<xmlSchemaValidCtxt, ValidCtxtDeleter> valid(
        xmlSchemaNewValidCtxt(schema.get()));
    if (!ctxt || !ctxt->sax || !valid) {
        throw base::Error(QStringLiteral("Не удается проверить XML-файл \"%1\" по схеме \"%2\".")
                              .arg(xmlFile, xsdFile));
    }
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (ctxt->input != nullptr && ctxt->input->filename == nullptr) {
        ctxt->input->filename = reinterpret_cast<char*>(xmlStrdup(X(url)));
    }
    xmlSAXHandler* sax = ctxt->sax;
    sax->startElementNs = nullptr;
    sax->endElementNs = nullptr;
    sax->startElement = nullptr;
    sax->endElement = nullptr;
    sax->characters = nullptr;
    sax->ignorableWhitespace = nullptr;
    sax->cdataBlock = nullptr;
    sax->reference = nullptr;
    sax->comment = nullptr;
    sax->processingInstruction = nullptr;
    Messages messages;
    xmlSchemaSetValidStructuredErrors(valid.get(), collectSchemaError, &messages);
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(valid.get(), &ctxt->sax, &ctxt->userData);
    if (plug == nullptr) {
        throw base::Error(QStringLiteral("Не удается проверить XML-файл \"%1\" по схеме \"%2\".")
                              .arg(xmlFile, xsdFile));
    }
    xmlParseDocument(ctxt.get());
    xmlSchemaSAXUnplug(plug);
    // The document node the parser made (the declarations only).
    std::unique_ptr<xmlDoc, DocDeleter> doc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    if (!ctxt->wellFormed) {
        const xmlError* err = xmlCtxtGetLastError(ctxt.get());
        throw notWellFormed(err && err->message ? QString::fromUtf8(err->message).trimmed()
                                                : QStringLiteral("документ пуст"));
    }
    const int validity = xmlSchemaIsValid(valid.get());
    if (validity < 0) {
        throw base::Error(QStringLiteral("Не удается проверить XML-файл \"%1\" по схеме \"%2\".")
                              .arg(xmlFile, xsdFile));
    }
    if (validity != 1 && messages.errors.isEmpty()) {
        messages.errors << QStringLiteral("XML-файл не соответствует схеме.");
    }
    return messages.errors;
}

}  // namespace xml
