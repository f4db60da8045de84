/*
 * Builds each of the four periodic documents' profiles once, on the first call, as a
 * function-local static, and turns a profile into the document's opening text. Each profile
 * function sets only what differs from the TXmlDocumentProfile defaults and returns a reference
 * that stays valid for the whole program, so a writer may hold it. rootLiteral joins
 * agencyNamespace with the profile's paths and escapes each namespace value for a double-quoted
 * attribute through attributeValue. A writer's CreateXml parses that text as the start of its
 * document.
 */
#include "reports/periodic/common/xml_profile.h"

#include "platform/xml/document.h"
#include "reports/periodic/common/value_limits.h"

namespace periodic {

const TXmlDocumentProfile& usageReportProfile() {
    // The lambda runs once, at the first call. C++ runs that initialization only once even when
    // threads race, and every later call returns the same object.
    static const TXmlDocumentProfile p = [] {
        TXmlDocumentProfile d;
        d.root = QStringLiteral("forestUsageReport");
        d.defaultNamespace = QStringLiteral("/xmlns/forestUsageReport/4.1");
        d.prefixes = {{QStringLiteral("ct"), QStringLiteral("/xmlns/cTypes/4.3")},
                      {QStringLiteral("st"), QStringLiteral("/xmlns/sTypes/4.3")}};
        d.version = QStringLiteral("4.1");
        d.xsdPath =
            QStringLiteral("Схемы\\forestry\\forestUsageReport\\4.1\\forestUsageReport.xsd");
        d.attachmentTable = QStringLiteral("FUR_Attachments");
        return d;
    }();
    return p;
}

const TXmlDocumentProfile& reproductionProfile() {
    static const TXmlDocumentProfile p = [] {
        TXmlDocumentProfile d;
        d.root = QStringLiteral("forestReproduction");
        d.defaultNamespace = QStringLiteral("/xmlns/forestReproduction/3.2");
        d.prefixes = {{QStringLiteral("ct"), QStringLiteral("/xmlns/cTypes/3.1")},
                      {QStringLiteral("st"), QStringLiteral("/xmlns/sTypes/3.1")}};
        d.version = QStringLiteral("3.2");
        d.xsdPath =
            QStringLiteral("Схемы\\forestry\\forestReproduction\\3.2\\forestReproduction.xsd");
        // Unlike the other three, this profile switches partner and signer to the reproduction
        // form. It also drops the signer's authority number and date and the contract's
        // registration date, limits the contract number to kContractNumberLength, and flags
        // forestry and quarter rtIsEmpty instead of the default rtIsRequired.
        d.partnerForm = TXmlDocumentProfile::PartnerForm::Reproduction;
        d.signerAuthorityNumberAndDate = false;
        d.contractRegistrationDate = false;
        d.contractNumberLength = kContractNumberLength;
        d.locationForestry = {rtIsEmpty};
        d.locationQuarter = {rtIsEmpty};
        d.attachmentTable = QStringLiteral("Frp_Attachments");
        return d;
    }();
    return p;
}

const TXmlDocumentProfile& declarationProfile() {
    static const TXmlDocumentProfile p = [] {
        TXmlDocumentProfile d;
        d.root = QStringLiteral("forestDeclaration");
        d.defaultNamespace = QStringLiteral("/xmlns/forestDeclaration/4.4");
        d.prefixes = {{QStringLiteral("ct"), QStringLiteral("/xmlns/cTypes/4.3")},
                      {QStringLiteral("st"), QStringLiteral("/xmlns/sTypes/4.3")}};
        d.version = QStringLiteral("4.3");
        d.xsdPath =
            QStringLiteral("Схемы\\forestry\\forestDeclaration\\4.4\\forestDeclaration.xsd");
        // No attachmentTable is set, so it stays empty; the forms and location flags keep their
        // defaults.
        return d;
    }();
    return p;
}

const TXmlDocumentProfile& taxDescCuttingProfile() {
    static const TXmlDocumentProfile p = [] {
        TXmlDocumentProfile d;
        d.root = QStringLiteral("pilTaxationDescriptionCuttingArea");
        d.defaultNamespace = QStringLiteral("/xmlns/pilTaxationDescriptionCuttingArea/types/0.1.9");
        d.prefixes = {
            {QStringLiteral("comR"), QStringLiteral("/fgis-lk/common/commonReport/types/2.1")},
            {QStringLiteral("complex"), QStringLiteral("/fgis-lk/common/complex/types/2.0")},
            {QStringLiteral("doc"), QStringLiteral("/fgis-lk/common/document/types/2.1")},
            {QStringLiteral("sub"), QStringLiteral("/fgis-lk/common/subject/types/2.1")},
            {QStringLiteral("attach"), QStringLiteral("/fgis-lk/common/attachment/types/2.0")}};
        d.xsdPath = QStringLiteral(
            "Схемы\\forestry\\TaxationDescriptionCuttingArea\\1.9\\"
            "pilTaxationDescriptionCuttingArea.xsd");
        d.attachmentTable = QStringLiteral("TDC_Attachments");
        // Bare element names go into the default namespace here, even inside prefixed elements.
        // This profile also sets no version, so it stays empty.
        d.bareNames = TXmlDocumentProfile::BareNames::DefaultNamespace;
        return d;
    }();
    return p;
}

QString agencyNamespace(const QString& path) {
    // A plain concatenation: the path "/xmlns/cTypes/4.3" becomes kNamespaceBase followed by that
    // path, with no separator added.
    return kNamespaceBase + path;
}

namespace {

QString attributeValue(const QString& v) {
    QString s = v;
    // '&' is replaced first. If it came after '<', the '&' of "&lt;" would turn into "&amp;lt;".
    // '>' and the apostrophe stay as they are, since every value is placed between double quotes.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return s;
}

}  // namespace

QString rootLiteral(const TXmlDocumentProfile& profile) {
    // The root element is written empty and self-closed, and CreateXml appends the sections under
    // it after parsing. The root name and the prefixes are not escaped; only the namespace values
    // are.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<") + profile.root;
    text += QStringLiteral(" xmlns:xsi=\"") + xml::kXsiNamespace + QLatin1Char('"');
    text += QStringLiteral(" xmlns:xs=\"") + xml::kXsNamespace + QLatin1Char('"');
    text += QStringLiteral(" xmlns=\"") +
            attributeValue(agencyNamespace(profile.defaultNamespace)) + QLatin1Char('"');
    for (const auto& [prefix, path] : profile.prefixes) {
        text += QStringLiteral(" xmlns:") + prefix + QStringLiteral("=\"") +
                attributeValue(agencyNamespace(path)) + QLatin1Char('"');
    }
    text += QStringLiteral("/>");
    return text;
}

}  // namespace periodic
