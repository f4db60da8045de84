#pragma once

// Address types 2.1.2: no namespace of their own; their element takes its parent's.

#include "reports/federal_305/binding/xml_node.h"

namespace fgis {

// A foreign address (sub:address of the foreign organisations): one text child Address,
// named without a prefix, so that under sub:address it stands as sub:Address.
class TXMLForeignAddressType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    QString Address() { return childText(QStringLiteral("Address")); }
    void setAddress(const QString& v) { setChildText(QStringLiteral("Address"), v); }
};
using IXMLForeignAddressType = TXMLForeignAddressType;

}  // namespace fgis
