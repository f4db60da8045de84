#pragma once

// Document types 2.2.6 (prefix doc): an identity document.

#include "reports/federal_305/binding/xml_node.h"

namespace fgis {

// The kind of an identity document: doc:code, doc:value (its name), both text.
class TXMLTypesIdentityDocKindEType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    QString code() { return childText(QStringLiteral("doc:code")); }
    QString value() { return childText(QStringLiteral("doc:value")); }
    void setCode(const QString& v) { setChildText(QStringLiteral("doc:code"), v); }
    void setValue(const QString& v) { setChildText(QStringLiteral("doc:value"), v); }
};
using IXMLTypesIdentityDocKindEType = TXMLTypesIdentityDocKindEType;

// An identity document (sub:personDocumentIdentity): doc:typesIdentityDoc (kind), then the
// text children doc:series, doc:number, doc:issueName (issuing authority), doc:issueDate
// (yyyy-mm-dd), doc:issueCode (code of the issuing unit).
class TXMLPersonDocumentIdentityType : public TXMLNode {
  public:
    TXMLPersonDocumentIdentityType(TXMLDocument& owner, xml::Element element);

    IXMLTypesIdentityDocKindEType* typesIdentityDoc() {
        return child<TXMLTypesIdentityDocKindEType>(QStringLiteral("doc:typesIdentityDoc"));
    }
    QString series() { return childText(QStringLiteral("doc:series")); }
    QString number() { return childText(QStringLiteral("doc:number")); }
    QString issueName() { return childText(QStringLiteral("doc:issueName")); }
    QString issueDate() { return childText(QStringLiteral("doc:issueDate")); }
    QString issueCode() { return childText(QStringLiteral("doc:issueCode")); }
    void setSeries(const QString& v) { setChildText(QStringLiteral("doc:series"), v); }
    void setNumber(const QString& v) { setChildText(QStringLiteral("doc:number"), v); }
    void setIssueName(const QString& v) { setChildText(QStringLiteral("doc:issueName"), v); }
    void setIssueDate(const QString& v) { setChildText(QStringLiteral("doc:issueDate"), v); }
    void setIssueCode(const QString& v) { setChildText(QStringLiteral("doc:issueCode"), v); }
};
using IXMLPersonDocumentIdentityType = TXMLPersonDocumentIdentityType;

}  // namespace fgis
