/*
 * Constructors that register which node class each named child element becomes: the forest user
 * lists its eleven subject kinds, the signer its employee, and the employee its full name. Every
 * registration passes the common report namespace along with the prefixed name.
 */
#include "reports/federal_305/binding/i_xml_commonReport_2_1_4.h"

#include "reports/federal_305/binding/namespaces.h"

namespace fgis {

TXMLForestUserType::TXMLForestUserType(TXMLDocument& owner, xml::Element element)
    : TXMLNode(owner, element) {
    struct Choice {
        const char* name;
        TXMLNodeFactory factory;
    };
    // Static, so the table is built once and shared by every forest user node; each entry pairs a
    // prefixed element name with the factory for its class.
    static const Choice choices[] = {
        {"comR:PrivatePerson", &makeXMLNode<TXMLTypeivPrivatePersonType>},
        {"comR:Businessman", &makeXMLNode<TXMLTypeivBusinessmanType>},
        {"comR:ForeignPrivatePerson", &makeXMLNode<TXMLTypeivForeignPrivatePersonType>},
        {"comR:ForeignBusinessman", &makeXMLNode<TXMLTypeivForeignBusinessmanType>},
        {"comR:Organization", &makeXMLNode<TXMLTypeiiOrganizationType>},
        {"comR:ForeignOrganization", &makeXMLNode<TXMLTypeivForeignOrganizationType>},
        {"comR:personRussianFederation", &makeXMLNode<TXMLPersonRussianFederationType>},
        {"comR:personSubjectRussianFederation",
         &makeXMLNode<TXMLPersonSubjectRussianFederationType>},
        {"comR:personMunicipality", &makeXMLNode<TXMLPersonMunicipalityType>},
        {"comR:personUnionState", &makeXMLNode<TXMLPersonUnionStateType>},
        {"comR:personForeignState", &makeXMLNode<TXMLPersonForeignStateType>},
    };
    for (const Choice& c : choices) {
        registerChildNode(QLatin1String(c.name), c.factory, kNsCommonReport);
    }
}

TXMLEmployeeType::TXMLEmployeeType(TXMLDocument& owner, xml::Element element)
    : TXMLNode(owner, element) {
    // Only fullName needs a factory, because the employee's other children are plain text.
    registerChildNode(QStringLiteral("comR:fullName"), &makeXMLNode<TXMLPersonNameType>,
                      kNsCommonReport);
}

TXMLSignerDataType::TXMLSignerDataType(TXMLDocument& owner, xml::Element element)
    : TXMLNode(owner, element) {
    registerChildNode(QStringLiteral("comR:employee"), &makeXMLNode<TXMLEmployeeType>,
                      kNsCommonReport);
}

}  // namespace fgis
