/*
 * Constructors that tie attachment elements to node classes. An attachment registers factories for
 * its file and signature children and keeps a signature list over its own element. An attachment
 * list adds attach:attachment items.
 */
#include "reports/federal_305/binding/i_xml_attachmentTypes_2_1_2.h"

#include "reports/federal_305/binding/namespaces.h"

namespace fgis {

TXMLAttachmentFileTypeList::TXMLAttachmentFileTypeList(TXMLDocument& owner, xml::Element attachment)
    : TXMLTypedList(owner, attachment) {
    // Bare: under attach:attachment the items are attach:signature.
    setItemTag(QStringLiteral("signature"));
}

TXMLAttachmentType::TXMLAttachmentType(TXMLDocument& owner, xml::Element element)
    : TXMLNode(owner, element) {
    registerChildNode(QStringLiteral("file"), &makeXMLNode<TXMLAttachmentFileType>);
    registerChildNode(QStringLiteral("signature"), &makeXMLNode<TXMLAttachmentFileType>);
    // Built on the attachment element itself rather than on a child, so signatures are read and
    // added among the attachment's own children.
    FSignature = std::make_unique<TXMLAttachmentFileTypeList>(owner, element);
}

TXMLAttachmentListType::TXMLAttachmentListType(TXMLDocument& owner, xml::Element element)
    : TXMLTypedList(owner, element) {
    setItemTag(QStringLiteral("attach:attachment"));
}

}  // namespace fgis
