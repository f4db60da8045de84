/*
 * Wires up the node-valued children of the subject classes. Each constructor registers, under the
 * subject namespace, the element names its typed reads ask for, each with a factory building the
 * matching class. Shared registrations sit in file-local Bound constants and are applied in a
 * loop, while text children need no registration. The name and identity-document pairs repeat
 * across the person and entrepreneur kinds. The two sub:translationRussian registrations differ by
 * the class they build.
 */
#include "reports/federal_305/binding/i_xml_subjectTypes_2_2_7.h"

#include <initializer_list>

#include "reports/federal_305/binding/namespaces.h"

namespace fgis {

namespace {

// The registrations of the subject classes, always in the subject namespace.
struct Bound {
    // A string literal, so the pointer stays valid for the whole run; it keeps the sub: prefix,
    // exactly as the reads in the header spell the name.
    const char* name;
    // Paired with name, so a read of that element builds this class and no other.
    TXMLNodeFactory factory;
};

const Bound kName{"sub:name", &makeXMLNode<TXMLPersonNameType>};
const Bound kIdentity{"sub:personDocumentIdentity", &makeXMLNode<TXMLPersonDocumentIdentityType>};
// Used only by the foreign person and foreign entrepreneur. The foreign organisation binds the
// same element name to a different class inline.
const Bound kPersonTranslation{"sub:translationRussian",
                               &makeXMLNode<TXMLPrivatePersonTranslationRussianType>};
const Bound kNotarized{"sub:translationNotarized", &makeXMLNode<TXMLTranslationNotarizedType>};
// Here sub:address is a node. TXMLTypeiiOrganizationType reads an element of the same name as text
// and registers nothing.
const Bound kAddress{"sub:address", &makeXMLNode<TXMLForeignAddressType>};

}  // namespace

TXMLTranslationNotarizedType::TXMLTranslationNotarizedType(TXMLDocument& owner,
                                                           xml::Element element)
    : TXMLNode(owner, element) {
    // The one node child of this class. It uses the person-name factory that kName uses, but under
    // its own element name.
    registerChildNode(QStringLiteral("sub:notaryName"), &makeXMLNode<TXMLPersonNameType>,
                      kNsSubject);
}

TXMLPrivatePersonTranslationRussianType::TXMLPrivatePersonTranslationRussianType(
    TXMLDocument& owner, xml::Element element)
    : TXMLNode(owner, element) {
    // Adds the notarial certification to the name and identity children; birthPlace stays text.
    for (const Bound& b : std::initializer_list<Bound>{kName, kIdentity, kNotarized}) {
        // The names are plain ASCII, so QLatin1String yields them unchanged; every registration
        // goes to kNsSubject.
        registerChildNode(QLatin1String(b.name), b.factory, kNsSubject);
    }
}

TXMLTypeivPrivatePersonType::TXMLTypeivPrivatePersonType(TXMLDocument& owner, xml::Element element)
    : TXMLNode(owner, element) {
    // The same two registrations as the entrepreneur below. Every other read of this class is
    // text.
    for (const Bound& b : std::initializer_list<Bound>{kName, kIdentity}) {
        registerChildNode(QLatin1String(b.name), b.factory, kNsSubject);
    }
}

TXMLTypeivBusinessmanType::TXMLTypeivBusinessmanType(TXMLDocument& owner, xml::Element element)
    : TXMLNode(owner, element) {
    for (const Bound& b : std::initializer_list<Bound>{kName, kIdentity}) {
        registerChildNode(QLatin1String(b.name), b.factory, kNsSubject);
    }
}

TXMLTypeivForeignPrivatePersonType::TXMLTypeivForeignPrivatePersonType(TXMLDocument& owner,
                                                                       xml::Element element)
    : TXMLNode(owner, element) {
    // Adding kPersonTranslation makes translationRussian() yield a
    // TXMLPrivatePersonTranslationRussianType.
    for (const Bound& b : std::initializer_list<Bound>{kName, kIdentity, kPersonTranslation}) {
        registerChildNode(QLatin1String(b.name), b.factory, kNsSubject);
    }
}

TXMLTypeivForeignBusinessmanType::TXMLTypeivForeignBusinessmanType(TXMLDocument& owner,
                                                                   xml::Element element)
    : TXMLNode(owner, element) {
    // Identical to the foreign private person, so both read the same translation class.
    for (const Bound& b : std::initializer_list<Bound>{kName, kIdentity, kPersonTranslation}) {
        registerChildNode(QLatin1String(b.name), b.factory, kNsSubject);
    }
}

TXMLForeignOrganizationTranslationRussianType::TXMLForeignOrganizationTranslationRussianType(
    TXMLDocument& owner, xml::Element element)
    : TXMLNode(owner, element) {
    // Registers the foreign address and the notarial certification; fullName and regName stay
    // text.
    for (const Bound& b : std::initializer_list<Bound>{kAddress, kNotarized}) {
        registerChildNode(QLatin1String(b.name), b.factory, kNsSubject);
    }
}

TXMLTypeivForeignOrganizationType::TXMLTypeivForeignOrganizationType(TXMLDocument& owner,
                                                                     xml::Element element)
    : TXMLNode(owner, element) {
    // The organisation translation is written inline. Its name equals kPersonTranslation's, but
    // its factory builds TXMLForeignOrganizationTranslationRussianType, the class
    // translationRussian() of this type asks for. Using kPersonTranslation here would pair the
    // name with the wrong class.
    for (const Bound& b : std::initializer_list<Bound>{
             kAddress,
             {"sub:translationRussian",
              &makeXMLNode<TXMLForeignOrganizationTranslationRussianType>}}) {
        registerChildNode(QLatin1String(b.name), b.factory, kNsSubject);
    }
}

}  // namespace fgis
