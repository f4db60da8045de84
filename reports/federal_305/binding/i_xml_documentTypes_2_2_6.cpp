/*
 * Gives the identity document a typed kind child, so typesIdentityDoc() returns a
 * TXMLTypesIdentityDocKindEType.
 */
#include "reports/federal_305/binding/i_xml_documentTypes_2_2_6.h"

#include "reports/federal_305/binding/namespaces.h"

namespace fgis {

TXMLPersonDocumentIdentityType::TXMLPersonDocumentIdentityType(TXMLDocument& owner,
                                                               xml::Element element)
    : TXMLNode(owner, element) {
    // Registered under kNsDocument, matching the doc: prefix, while the identity element holding
    // it is registered under kNsSubject.
    registerChildNode(QStringLiteral("doc:typesIdentityDoc"),
                      &makeXMLNode<TXMLTypesIdentityDocKindEType>, kNsDocument);
}

}  // namespace fgis
