#pragma once

// Complex types 2.1.2 (prefix cmplx): a person's name.

#include "reports/federal_305/binding/xml_node.h"

namespace fgis {

// A person's name: sub:name and sub:notaryName of the subjects, comR:fullName of a signer.
// Children: cmplx:last (surname), cmplx:first, cmplx:middle (patronymic), all text.
class TXMLPersonNameType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    QString last() { return childText(QStringLiteral("cmplx:last")); }
    QString first() { return childText(QStringLiteral("cmplx:first")); }
    QString middle() { return childText(QStringLiteral("cmplx:middle")); }
    void setLast(const QString& v) { setChildText(QStringLiteral("cmplx:last"), v); }
    void setFirst(const QString& v) { setChildText(QStringLiteral("cmplx:first"), v); }
    void setMiddle(const QString& v) { setChildText(QStringLiteral("cmplx:middle"), v); }
};
using IXMLPersonNameType = TXMLPersonNameType;

}  // namespace fgis
