#pragma once

// Common report types 2.1.4 (prefix comR): the report period, the forest user as a choice of
// subject kinds, the signer with the employee who signs, and the contract. The report
// headers bind their elements period, partner, signerData and contract to these classes.

#include "reports/federal_305/binding/i_xml_complextypes_2_1_2.h"
#include "reports/federal_305/binding/i_xml_subjectTypes_2_2_7.h"
#include "reports/federal_305/binding/xml_node.h"

namespace fgis {

// A reporting period: comR:begin, comR:end (yyyy-mm-dd text).
class TXMLPeriodType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    QString begin() { return childText(QStringLiteral("comR:begin")); }
    QString end() { return childText(QStringLiteral("comR:end")); }
    void setBegin(const QString& v) { setChildText(QStringLiteral("comR:begin"), v); }
    void setEnd(const QString& v) { setChildText(QStringLiteral("comR:end"), v); }
};
using IXMLPeriodType = TXMLPeriodType;

// The forest user: a choice of eleven kinds of subject. Each read makes its own child when it
// is first used, so a writer reads exactly one of them (the partner's kind) and fills it.
class TXMLForestUserType : public TXMLNode {
  public:
    TXMLForestUserType(TXMLDocument& owner, xml::Element element);

    IXMLTypeivPrivatePersonType* PrivatePerson() {
        return child<TXMLTypeivPrivatePersonType>(QStringLiteral("comR:PrivatePerson"));
    }
    IXMLTypeivBusinessmanType* Businessman() {
        return child<TXMLTypeivBusinessmanType>(QStringLiteral("comR:Businessman"));
    }
    IXMLTypeivForeignPrivatePersonType* ForeignPrivatePerson() {
        return child<TXMLTypeivForeignPrivatePersonType>(
            QStringLiteral("comR:ForeignPrivatePerson"));
    }
    IXMLTypeivForeignBusinessmanType* ForeignBusinessman() {
        return child<TXMLTypeivForeignBusinessmanType>(QStringLiteral("comR:ForeignBusinessman"));
    }
    IXMLTypeiiOrganizationType* Organization() {
        return child<TXMLTypeiiOrganizationType>(QStringLiteral("comR:Organization"));
    }
    IXMLTypeivForeignOrganizationType* ForeignOrganization() {
        return child<TXMLTypeivForeignOrganizationType>(QStringLiteral("comR:ForeignOrganization"));
    }
    IXMLPersonRussianFederationType* personRussianFederation() {
        return child<TXMLPersonRussianFederationType>(
            QStringLiteral("comR:personRussianFederation"));
    }
    IXMLPersonSubjectRussianFederationType* personSubjectRussianFederation() {
        return child<TXMLPersonSubjectRussianFederationType>(
            QStringLiteral("comR:personSubjectRussianFederation"));
    }
    IXMLPersonMunicipalityType* personMunicipality() {
        return child<TXMLPersonMunicipalityType>(QStringLiteral("comR:personMunicipality"));
    }
    IXMLPersonUnionStateType* personUnionState() {
        return child<TXMLPersonUnionStateType>(QStringLiteral("comR:personUnionState"));
    }
    IXMLPersonForeignStateType* personForeignState() {
        return child<TXMLPersonForeignStateType>(QStringLiteral("comR:personForeignState"));
    }
};
using IXMLForestUserType = TXMLForestUserType;

// The person who signs: comR:fullName (a name), then the text children comR:post,
// comR:basisAuthority (the document giving the authority to sign), comR:number and
// comR:date of that document, comR:phone.
class TXMLEmployeeType : public TXMLNode {
  public:
    TXMLEmployeeType(TXMLDocument& owner, xml::Element element);

    IXMLPersonNameType* fullName() {
        return child<TXMLPersonNameType>(QStringLiteral("comR:fullName"));
    }
    QString post() { return childText(QStringLiteral("comR:post")); }
    QString basisAuthority() { return childText(QStringLiteral("comR:basisAuthority")); }
    QString number() { return childText(QStringLiteral("comR:number")); }
    QString date() { return childText(QStringLiteral("comR:date")); }
    QString phone() { return childText(QStringLiteral("comR:phone")); }
    void setPost(const QString& v) { setChildText(QStringLiteral("comR:post"), v); }
    void setBasisAuthority(const QString& v) {
        setChildText(QStringLiteral("comR:basisAuthority"), v);
    }
    void setNumber(const QString& v) { setChildText(QStringLiteral("comR:number"), v); }
    void setDate(const QString& v) { setChildText(QStringLiteral("comR:date"), v); }
    void setPhone(const QString& v) { setChildText(QStringLiteral("comR:phone"), v); }
};
using IXMLEmployeeType = TXMLEmployeeType;

// Who signs the report: comR:employee, then the text children comR:date (of signing),
// comR:organization, comR:registerNumber.
class TXMLSignerDataType : public TXMLNode {
  public:
    TXMLSignerDataType(TXMLDocument& owner, xml::Element element);

    IXMLEmployeeType* employee() {
        return child<TXMLEmployeeType>(QStringLiteral("comR:employee"));
    }
    QString date() { return childText(QStringLiteral("comR:date")); }
    QString organization() { return childText(QStringLiteral("comR:organization")); }
    QString registerNumber() { return childText(QStringLiteral("comR:registerNumber")); }
    void setDate(const QString& v) { setChildText(QStringLiteral("comR:date"), v); }
    void setOrganization(const QString& v) { setChildText(QStringLiteral("comR:organization"), v); }
    void setRegisterNumber(const QString& v) {
        setChildText(QStringLiteral("comR:registerNumber"), v);
    }
};
using IXMLSignerDataType = TXMLSignerDataType;

// The contract under which the forest is used: comR:type (code of the kind of contract),
// comR:number, comR:date, comR:registrationNumber, comR:registrationDate; all text.
class TXMLContractType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    QString type() { return childText(QStringLiteral("comR:type")); }
    QString number() { return childText(QStringLiteral("comR:number")); }
    QString date() { return childText(QStringLiteral("comR:date")); }
    QString registrationNumber() { return childText(QStringLiteral("comR:registrationNumber")); }
    QString registrationDate() { return childText(QStringLiteral("comR:registrationDate")); }
    void setType(const QString& v) { setChildText(QStringLiteral("comR:type"), v); }
    void setNumber(const QString& v) { setChildText(QStringLiteral("comR:number"), v); }
    void setDate(const QString& v) { setChildText(QStringLiteral("comR:date"), v); }
    void setRegistrationNumber(const QString& v) {
        setChildText(QStringLiteral("comR:registrationNumber"), v);
    }
    void setRegistrationDate(const QString& v) {
        setChildText(QStringLiteral("comR:registrationDate"), v);
    }
};
using IXMLContractType = TXMLContractType;

}  // namespace fgis
