/*
 * Binds the subject elements of a report: persons, entrepreneurs, organisations and public-law
 * entities, each a TXMLNode that reads and writes its sub: children by element name. Text children
 * go through childText and setChildText. Node children are returned by child<T>, and for each such
 * name the matching .cpp registers a factory building that same T. Only classes with node children
 * declare their own constructor; the rest inherit TXMLNode's. Node children have no setter, so
 * callers fill them through the returned object. Each I-name is an alias, so an IXML pointer is
 * the TXML class itself.
 */
#pragma once

// Subject types 2.2.7 (prefix sub): the kinds of person and organisation that can act as a
// forest user. Every child is text unless its read gives a node.

#include "reports/federal_305/binding/i_xml_addressTypes_2_1_2.h"
#include "reports/federal_305/binding/i_xml_complextypes_2_1_2.h"
#include "reports/federal_305/binding/i_xml_documentTypes_2_2_6.h"
#include "reports/federal_305/binding/xml_node.h"

namespace fgis {

// The notarial certification of a translation: sub:notarizeDate, sub:notaryName (a name),
// sub:notaryActionNum (number of the notarial act).
class TXMLTranslationNotarizedType : public TXMLNode {
  public:
    // Registers sub:notaryName as a name node; the date and the act number are text and need no
    // registration.
    TXMLTranslationNotarizedType(TXMLDocument& owner, xml::Element element);

    // Returned as stored text; this class does no date parsing or format check.
    QString notarizeDate() { return childText(QStringLiteral("sub:notarizeDate")); }
    // Returns the same name class a person's sub:name uses, so surname, first name and patronymic
    // are set on the returned node.
    IXMLPersonNameType* notaryName() {
        return child<TXMLPersonNameType>(QStringLiteral("sub:notaryName"));
    }
    QString notaryActionNum() { return childText(QStringLiteral("sub:notaryActionNum")); }
    // Text setters only; notaryName has no setter and is filled through notaryName().
    void setNotarizeDate(const QString& v) { setChildText(QStringLiteral("sub:notarizeDate"), v); }
    void setNotaryActionNum(const QString& v) {
        setChildText(QStringLiteral("sub:notaryActionNum"), v);
    }
};
using IXMLTranslationNotarizedType = TXMLTranslationNotarizedType;

// The Russian translation of a foreign person's data.
class TXMLPrivatePersonTranslationRussianType : public TXMLNode {
  public:
    // Registers sub:name, sub:personDocumentIdentity and sub:translationNotarized; birthPlace is
    // text.
    TXMLPrivatePersonTranslationRussianType(TXMLDocument& owner, xml::Element element);

    // The translated name, a child of this translation element and separate from the holding
    // person's own sub:name.
    IXMLPersonNameType* name() { return child<TXMLPersonNameType>(QStringLiteral("sub:name")); }
    QString birthPlace() { return childText(QStringLiteral("sub:birthPlace")); }
    // The identity document as given in translation, with the same structure as the person's own
    // document.
    IXMLPersonDocumentIdentityType* personDocumentIdentity() {
        return child<TXMLPersonDocumentIdentityType>(QStringLiteral("sub:personDocumentIdentity"));
    }
    // Found only on the translation; the foreign person classes reach it through
    // translationRussian().
    IXMLTranslationNotarizedType* translationNotarized() {
        return child<TXMLTranslationNotarizedType>(QStringLiteral("sub:translationNotarized"));
    }
    void setBirthPlace(const QString& v) { setChildText(QStringLiteral("sub:birthPlace"), v); }
};
using IXMLPrivatePersonTranslationRussianType = TXMLPrivatePersonTranslationRussianType;

// A private person (comR:PrivatePerson).
class TXMLTypeivPrivatePersonType : public TXMLNode {
  public:
    // Registers sub:name and sub:personDocumentIdentity, the only node children. The other seven
    // reads are text.
    TXMLTypeivPrivatePersonType(TXMLDocument& owner, xml::Element element);

    // A name node, unlike the public-law entities below, whose sub:name is plain text.
    IXMLPersonNameType* name() { return child<TXMLPersonNameType>(QStringLiteral("sub:name")); }
    QString birthDate() { return childText(QStringLiteral("sub:birthDate")); }
    QString birthPlace() { return childText(QStringLiteral("sub:birthPlace")); }
    QString citizenship() { return childText(QStringLiteral("sub:citizenship")); }
    // Read as raw text; no digit or length check is applied here.
    QString snils() { return childText(QStringLiteral("sub:snils")); }
    IXMLPersonDocumentIdentityType* personDocumentIdentity() {
        return child<TXMLPersonDocumentIdentityType>(QStringLiteral("sub:personDocumentIdentity"));
    }
    QString inn() { return childText(QStringLiteral("sub:inn")); }
    QString email() { return childText(QStringLiteral("sub:email")); }
    QString phone() { return childText(QStringLiteral("sub:phone")); }
    // Setters exist for text children only; the name and the identity document are filled through
    // their returned nodes.
    void setBirthDate(const QString& v) { setChildText(QStringLiteral("sub:birthDate"), v); }
    void setBirthPlace(const QString& v) { setChildText(QStringLiteral("sub:birthPlace"), v); }
    void setCitizenship(const QString& v) { setChildText(QStringLiteral("sub:citizenship"), v); }
    void setSnils(const QString& v) { setChildText(QStringLiteral("sub:snils"), v); }
    void setInn(const QString& v) { setChildText(QStringLiteral("sub:inn"), v); }
    void setEmail(const QString& v) { setChildText(QStringLiteral("sub:email"), v); }
    void setPhone(const QString& v) { setChildText(QStringLiteral("sub:phone"), v); }
};
using IXMLTypeivPrivatePersonType = TXMLTypeivPrivatePersonType;

// An individual entrepreneur (comR:Businessman); sub:ogrnip is the OGRNIP.
class TXMLTypeivBusinessmanType : public TXMLNode {
  public:
    // Same registrations as the private person; sub:ogrnip adds an eighth text child.
    TXMLTypeivBusinessmanType(TXMLDocument& owner, xml::Element element);

    IXMLPersonNameType* name() { return child<TXMLPersonNameType>(QStringLiteral("sub:name")); }
    QString birthDate() { return childText(QStringLiteral("sub:birthDate")); }
    QString birthPlace() { return childText(QStringLiteral("sub:birthPlace")); }
    QString citizenship() { return childText(QStringLiteral("sub:citizenship")); }
    QString snils() { return childText(QStringLiteral("sub:snils")); }
    IXMLPersonDocumentIdentityType* personDocumentIdentity() {
        return child<TXMLPersonDocumentIdentityType>(QStringLiteral("sub:personDocumentIdentity"));
    }
    QString inn() { return childText(QStringLiteral("sub:inn")); }
    // Read only by the two entrepreneur classes in this file.
    QString ogrnip() { return childText(QStringLiteral("sub:ogrnip")); }
    QString email() { return childText(QStringLiteral("sub:email")); }
    QString phone() { return childText(QStringLiteral("sub:phone")); }
    void setBirthDate(const QString& v) { setChildText(QStringLiteral("sub:birthDate"), v); }
    void setBirthPlace(const QString& v) { setChildText(QStringLiteral("sub:birthPlace"), v); }
    void setCitizenship(const QString& v) { setChildText(QStringLiteral("sub:citizenship"), v); }
    void setSnils(const QString& v) { setChildText(QStringLiteral("sub:snils"), v); }
    void setInn(const QString& v) { setChildText(QStringLiteral("sub:inn"), v); }
    void setOgrnip(const QString& v) { setChildText(QStringLiteral("sub:ogrnip"), v); }
    void setEmail(const QString& v) { setChildText(QStringLiteral("sub:email"), v); }
    void setPhone(const QString& v) { setChildText(QStringLiteral("sub:phone"), v); }
};
using IXMLTypeivBusinessmanType = TXMLTypeivBusinessmanType;

// A foreign private person (comR:ForeignPrivatePerson).
class TXMLTypeivForeignPrivatePersonType : public TXMLNode {
  public:
    // Registers the name, the identity document and the person translation, so all three reads
    // below give typed nodes.
    TXMLTypeivForeignPrivatePersonType(TXMLDocument& owner, xml::Element element);

    IXMLPersonNameType* name() { return child<TXMLPersonNameType>(QStringLiteral("sub:name")); }
    QString birthDate() { return childText(QStringLiteral("sub:birthDate")); }
    QString birthPlace() { return childText(QStringLiteral("sub:birthPlace")); }
    QString citizenship() { return childText(QStringLiteral("sub:citizenship")); }
    // The foreign person keeps the same text fields as the domestic one, snils and inn included.
    QString snils() { return childText(QStringLiteral("sub:snils")); }
    IXMLPersonDocumentIdentityType* personDocumentIdentity() {
        return child<TXMLPersonDocumentIdentityType>(QStringLiteral("sub:personDocumentIdentity"));
    }
    QString inn() { return childText(QStringLiteral("sub:inn")); }
    QString email() { return childText(QStringLiteral("sub:email")); }
    QString phone() { return childText(QStringLiteral("sub:phone")); }
    // The Russian translation node. Its name and identity document are separate elements from this
    // object's own name() and personDocumentIdentity().
    IXMLPrivatePersonTranslationRussianType* translationRussian() {
        return child<TXMLPrivatePersonTranslationRussianType>(
            QStringLiteral("sub:translationRussian"));
    }
    // translationRussian has no setter; fill it through the node returned above.
    void setBirthDate(const QString& v) { setChildText(QStringLiteral("sub:birthDate"), v); }
    void setBirthPlace(const QString& v) { setChildText(QStringLiteral("sub:birthPlace"), v); }
    void setCitizenship(const QString& v) { setChildText(QStringLiteral("sub:citizenship"), v); }
    void setSnils(const QString& v) { setChildText(QStringLiteral("sub:snils"), v); }
    void setInn(const QString& v) { setChildText(QStringLiteral("sub:inn"), v); }
    void setEmail(const QString& v) { setChildText(QStringLiteral("sub:email"), v); }
    void setPhone(const QString& v) { setChildText(QStringLiteral("sub:phone"), v); }
};
using IXMLTypeivForeignPrivatePersonType = TXMLTypeivForeignPrivatePersonType;

// A foreign individual entrepreneur (comR:ForeignBusinessman).
class TXMLTypeivForeignBusinessmanType : public TXMLNode {
  public:
    // Same registrations as the foreign private person; this class differs only by adding ogrnip.
    TXMLTypeivForeignBusinessmanType(TXMLDocument& owner, xml::Element element);

    IXMLPersonNameType* name() { return child<TXMLPersonNameType>(QStringLiteral("sub:name")); }
    QString birthDate() { return childText(QStringLiteral("sub:birthDate")); }
    QString birthPlace() { return childText(QStringLiteral("sub:birthPlace")); }
    QString citizenship() { return childText(QStringLiteral("sub:citizenship")); }
    QString snils() { return childText(QStringLiteral("sub:snils")); }
    IXMLPersonDocumentIdentityType* personDocumentIdentity() {
        return child<TXMLPersonDocumentIdentityType>(QStringLiteral("sub:personDocumentIdentity"));
    }
    QString inn() { return childText(QStringLiteral("sub:inn")); }
    QString ogrnip() { return childText(QStringLiteral("sub:ogrnip")); }
    QString email() { return childText(QStringLiteral("sub:email")); }
    QString phone() { return childText(QStringLiteral("sub:phone")); }
    // Shares the person translation class with the foreign private person, so a translation
    // carries no ogrnip field.
    IXMLPrivatePersonTranslationRussianType* translationRussian() {
        return child<TXMLPrivatePersonTranslationRussianType>(
            QStringLiteral("sub:translationRussian"));
    }
    void setBirthDate(const QString& v) { setChildText(QStringLiteral("sub:birthDate"), v); }
    void setBirthPlace(const QString& v) { setChildText(QStringLiteral("sub:birthPlace"), v); }
    void setCitizenship(const QString& v) { setChildText(QStringLiteral("sub:citizenship"), v); }
    void setSnils(const QString& v) { setChildText(QStringLiteral("sub:snils"), v); }
    void setInn(const QString& v) { setChildText(QStringLiteral("sub:inn"), v); }
    void setOgrnip(const QString& v) { setChildText(QStringLiteral("sub:ogrnip"), v); }
    void setEmail(const QString& v) { setChildText(QStringLiteral("sub:email"), v); }
    void setPhone(const QString& v) { setChildText(QStringLiteral("sub:phone"), v); }
};
using IXMLTypeivForeignBusinessmanType = TXMLTypeivForeignBusinessmanType;

// A Russian organisation (comR:Organization): full name, OGRN, INN, legal address, address,
// e-mail, phone; all text.
class TXMLTypeiiOrganizationType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    // Inherits TXMLNode's constructor and registers nothing, so every child here is plain text.
    QString nameFull() { return childText(QStringLiteral("sub:nameFull")); }
    QString ogrn() { return childText(QStringLiteral("sub:ogrn")); }
    QString inn() { return childText(QStringLiteral("sub:inn")); }
    QString legalAddress() { return childText(QStringLiteral("sub:legalAddress")); }
    // sub:address is text here, while the foreign organisation reads the same element name as a
    // TXMLForeignAddressType node.
    QString address() { return childText(QStringLiteral("sub:address")); }
    QString email() { return childText(QStringLiteral("sub:email")); }
    QString phone() { return childText(QStringLiteral("sub:phone")); }
    void setNameFull(const QString& v) { setChildText(QStringLiteral("sub:nameFull"), v); }
    void setOgrn(const QString& v) { setChildText(QStringLiteral("sub:ogrn"), v); }
    void setInn(const QString& v) { setChildText(QStringLiteral("sub:inn"), v); }
    void setLegalAddress(const QString& v) { setChildText(QStringLiteral("sub:legalAddress"), v); }
    void setAddress(const QString& v) { setChildText(QStringLiteral("sub:address"), v); }
    void setEmail(const QString& v) { setChildText(QStringLiteral("sub:email"), v); }
    void setPhone(const QString& v) { setChildText(QStringLiteral("sub:phone"), v); }
};
using IXMLTypeiiOrganizationType = TXMLTypeiiOrganizationType;

// The Russian translation of a foreign organisation's data.
class TXMLForeignOrganizationTranslationRussianType : public TXMLNode {
  public:
    // Registers sub:address and sub:translationNotarized; fullName and regName are text.
    TXMLForeignOrganizationTranslationRussianType(TXMLDocument& owner, xml::Element element);

    QString fullName() { return childText(QStringLiteral("sub:fullName")); }
    QString regName() { return childText(QStringLiteral("sub:regName")); }
    // The translated address, a node of the same class as the foreign organisation's own address.
    IXMLForeignAddressType* address() {
        return child<TXMLForeignAddressType>(QStringLiteral("sub:address"));
    }
    // The same certification class as the person translation, so notaryName is again a name node.
    IXMLTranslationNotarizedType* translationNotarized() {
        return child<TXMLTranslationNotarizedType>(QStringLiteral("sub:translationNotarized"));
    }
    void setFullName(const QString& v) { setChildText(QStringLiteral("sub:fullName"), v); }
    void setRegName(const QString& v) { setChildText(QStringLiteral("sub:regName"), v); }
};
using IXMLForeignOrganizationTranslationRussianType = TXMLForeignOrganizationTranslationRussianType;

// A foreign organisation (comR:ForeignOrganization); its sub:address holds sub:Address.
class TXMLTypeivForeignOrganizationType : public TXMLNode {
  public:
    // Registers sub:address and sub:translationRussian, the latter bound to the organisation's
    // translation class, not the person's.
    TXMLTypeivForeignOrganizationType(TXMLDocument& owner, xml::Element element);

    QString fullName() { return childText(QStringLiteral("sub:fullName")); }
    QString country() { return childText(QStringLiteral("sub:country")); }
    QString regNumber() { return childText(QStringLiteral("sub:regNumber")); }
    QString regDate() { return childText(QStringLiteral("sub:regDate")); }
    QString regName() { return childText(QStringLiteral("sub:regName")); }
    // A TXMLForeignAddressType node with no setter; the address is filled through the returned
    // node.
    IXMLForeignAddressType* address() {
        return child<TXMLForeignAddressType>(QStringLiteral("sub:address"));
    }
    // Unlike TXMLTypeiiOrganizationType, this class reads no sub:ogrn.
    QString inn() { return childText(QStringLiteral("sub:inn")); }
    QString email() { return childText(QStringLiteral("sub:email")); }
    QString phone() { return childText(QStringLiteral("sub:phone")); }
    // Returns the organisation translation class, which repeats only fullName, regName and address
    // of this class and adds a notarial certification.
    IXMLForeignOrganizationTranslationRussianType* translationRussian() {
        return child<TXMLForeignOrganizationTranslationRussianType>(
            QStringLiteral("sub:translationRussian"));
    }
    void setFullName(const QString& v) { setChildText(QStringLiteral("sub:fullName"), v); }
    void setCountry(const QString& v) { setChildText(QStringLiteral("sub:country"), v); }
    void setRegNumber(const QString& v) { setChildText(QStringLiteral("sub:regNumber"), v); }
    void setRegDate(const QString& v) { setChildText(QStringLiteral("sub:regDate"), v); }
    void setRegName(const QString& v) { setChildText(QStringLiteral("sub:regName"), v); }
    void setInn(const QString& v) { setChildText(QStringLiteral("sub:inn"), v); }
    void setEmail(const QString& v) { setChildText(QStringLiteral("sub:email"), v); }
    void setPhone(const QString& v) { setChildText(QStringLiteral("sub:phone"), v); }
};
using IXMLTypeivForeignOrganizationType = TXMLTypeivForeignOrganizationType;

// A public-law entity, the Russian Federation (comR:personRussianFederation): sub:name is its name,
// as text.
class TXMLPersonRussianFederationType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    // Inherits TXMLNode's constructor. Here sub:name is text, not the name node the person classes
    // read under the same element name.
    QString name() { return childText(QStringLiteral("sub:name")); }
    void setName(const QString& v) { setChildText(QStringLiteral("sub:name"), v); }
};
using IXMLPersonRussianFederationType = TXMLPersonRussianFederationType;

// A public-law entity, a federal subject (comR:personSubjectRussianFederation): sub:name is its
// name, as text.
class TXMLPersonSubjectRussianFederationType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    // Same shape as the Russian Federation class: a single text child, sub:name, with one read and
    // one write.
    QString name() { return childText(QStringLiteral("sub:name")); }
    void setName(const QString& v) { setChildText(QStringLiteral("sub:name"), v); }
};
using IXMLPersonSubjectRussianFederationType = TXMLPersonSubjectRussianFederationType;

// A public-law entity, a municipality (comR:personMunicipality): sub:name is its name, as text.
class TXMLPersonMunicipalityType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    // Again a single text child. The public-law classes are separate types only so callers can
    // tell the entity kinds apart.
    QString name() { return childText(QStringLiteral("sub:name")); }
    void setName(const QString& v) { setChildText(QStringLiteral("sub:name"), v); }
};
using IXMLPersonMunicipalityType = TXMLPersonMunicipalityType;

// A public-law entity, the union state (comR:personUnionState): sub:name is its name, as text.
class TXMLPersonUnionStateType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    // One text child written by setName; this class registers no nodes.
    QString name() { return childText(QStringLiteral("sub:name")); }
    void setName(const QString& v) { setChildText(QStringLiteral("sub:name"), v); }
};
using IXMLPersonUnionStateType = TXMLPersonUnionStateType;

// A public-law entity, a foreign state (comR:personForeignState): sub:name is its name, as text.
class TXMLPersonForeignStateType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    // Like the other public-law entities, only sub:name is read or written, as text.
    QString name() { return childText(QStringLiteral("sub:name")); }
    void setName(const QString& v) { setChildText(QStringLiteral("sub:name"), v); }
};
using IXMLPersonForeignStateType = TXMLPersonForeignStateType;

}  // namespace fgis
