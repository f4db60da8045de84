#pragma once

// The making of a new 3.0.5 report document, the same for both reports.

#include <memory>

#include "reports/federal_305/binding/namespaces.h"
#include "reports/federal_305/binding/xml_node.h"

namespace fgis::report305 {

// A new document whose root rootName lies in reportNamespace (its default declaration
// first), with the declarations of the schema namespace, the report namespace again as tns,
// and the five common namespaces, in that order; missing children created, encoding UTF-8.
template <class Root>
std::shared_ptr<Root> newReportDocument(const QString& rootName, const QString& reportNamespace) {
    std::shared_ptr<TXMLDocument> doc =
        TXMLDocument::create(rootName,
                             {
                                 {QString(), reportNamespace},
                                 {QStringLiteral("xs"), xml::kXsNamespace},
                                 {QStringLiteral("tns"), reportNamespace},
                                 {QStringLiteral("comR"), kNsCommonReport},
                                 {QStringLiteral("sub"), kNsSubject},
                                 {QStringLiteral("cmplx"), kNsComplex},
                                 {QStringLiteral("doc"), kNsDocument},
                                 {QStringLiteral("attach"), kNsAttachment},
                             },
                             &makeXMLNode<Root>);
    doc->setEncoding(QStringLiteral("UTF-8"));
    Root* root = static_cast<Root*>(doc->documentElement());
    return std::shared_ptr<Root>(doc, root);
}

}  // namespace fgis::report305
