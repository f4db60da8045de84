/*
 * Creates the fire-security report document by passing this report's root name and namespace to
 * the shared report305 factory.
 */
#include "reports/federal_305/binding/i_xml_forestFireSecurity_3_0_5.h"

#include "reports/federal_305/binding/report_305_document.h"

namespace fgis::forestFireSecurity_3_0_5 {

std::shared_ptr<IXMLForestFireSecurityType> NewFireSecurityDocument() {
    // The root name and the namespace are passed together; the element name must stay
    // forestFireSecurity.
    return report305::newReportDocument<TXMLForestFireSecurityType>(
        QStringLiteral("forestFireSecurity"), kNsForestFireSecurity);
}

}  // namespace fgis::forestFireSecurity_3_0_5
