#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "core/product.h"
#include "reports/xml_common/tag_flags.h"
#include "reports/xml_common/xml_tags.h"

namespace periodic {

// The scheme and host of the agency's XML namespaces (one setting for every document).
inline const QString& kNamespaceBase = kAgencyNamespaceBase;

// What tells the four periodic documents' writers apart, as far as the shared skeleton goes.
// Everything not named here is the same in all four.
struct TXmlDocumentProfile {
    // Root element; the document file is root + ".xml", the proposed folder root + "_" + GUID.
    QString root;
    // The default namespace, after the namespace base ("/xmlns/forestUsageReport/4.1").
    QString defaultNamespace;
    // Further prefixes declared after xsi, xs and the default one, in order: prefix and path.
    QList<std::pair<QString, QString>> prefixes;
    // "ct:version" of the service block.
    QString version;
    // The schema under the application folder, as the system names it.
    QString xsdPath;

    // The shared blocks' forms. The forest user and the signer of the reproduction report
    // differ from the use report's (see xml_Partner, xml_SignerData).
    enum class PartnerForm { UsageReport, Reproduction };
    PartnerForm partnerForm = PartnerForm::UsageReport;
    bool signerAuthorityNumberAndDate = true;  // "ct:number", "ct:date" of the authority document
    bool contractRegistrationDate = true;      // "ct:registrationDate" of the contract
    int contractNumberLength = 0;  // the longest contract number its common types take (0: any)
    TTagRefTypes locationForestry = {rtIsRequired};
    TTagRefTypes locationQuarter = {rtIsRequired};
    // The attachment table joined with Documents by xml_Attachments.
    QString attachmentTable;
    // The namespace of an element named without a prefix: its parent's, so that every bare
    // child of a "ct:" element is a "ct:" element; or always the document's own (default)
    // namespace, also inside prefixed elements.
    using BareNames = xmlcommon::BareNames;
    BareNames bareNames = BareNames::ParentNamespace;
};

// The four documents.
const TXmlDocumentProfile& usageReportProfile();
const TXmlDocumentProfile& reproductionProfile();
const TXmlDocumentProfile& declarationProfile();
const TXmlDocumentProfile& taxDescCuttingProfile();

// The full URI of a namespace path ("/xmlns/cTypes/4.3").
QString agencyNamespace(const QString& path);

// The root literal: the XML declaration and the empty root element with the namespace
// declarations xsi, xs, the default one and the profile's prefixes, in this order.
QString rootLiteral(const TXmlDocumentProfile& profile);

}  // namespace periodic
