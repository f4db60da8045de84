/*
 * Creates the forest-protection report document by passing this report's root name and namespace
 * to the shared report305 factory.
 */
#include "reports/federal_305/binding/i_xml_forestProtection_3_0_5.h"

#include "reports/federal_305/binding/report_305_document.h"

namespace fgis::forestProtection_3_0_5 {

std::shared_ptr<IXMLForestProtectionType> NewProtectionDocument() {
    // The root name and the namespace are passed together; the element name must stay
    // forestProtection.
    return report305::newReportDocument<TXMLForestProtectionType>(
        QStringLiteral("forestProtection"), kNsForestProtection);
}

}  // namespace fgis::forestProtection_3_0_5
