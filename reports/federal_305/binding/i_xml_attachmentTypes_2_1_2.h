#pragma once

// Attachment types 2.1.2 (prefix attach): the attachment list of a report, one attachment,
// an attached file and its signatures.

#include "reports/federal_305/binding/xml_node.h"

namespace fgis {

// A file reference: attach:file of an attachment and every attach:signature item.
// Children: attach:fileURI, attach:md5sum, attach:fileName (text).
class TXMLAttachmentFileType : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    QString fileURI() { return childText(QStringLiteral("attach:fileURI")); }
    QString md5sum() { return childText(QStringLiteral("attach:md5sum")); }
    QString fileName() { return childText(QStringLiteral("attach:fileName")); }
    void setFileURI(const QString& v) { setChildText(QStringLiteral("attach:fileURI"), v); }
    void setMd5sum(const QString& v) { setChildText(QStringLiteral("attach:md5sum"), v); }
    void setFileName(const QString& v) { setChildText(QStringLiteral("attach:fileName"), v); }
};
using IXMLAttachmentFileType = TXMLAttachmentFileType;

// The attach:signature items of one attachment: no element of its own, a view over the
// attachment element's children (positions of insert count attach:id, attach:desc and
// attach:file too).
class TXMLAttachmentFileTypeList : public TXMLTypedList<TXMLAttachmentFileType> {
  public:
    TXMLAttachmentFileTypeList(TXMLDocument& owner, xml::Element attachment);
};
using IXMLAttachmentFileTypeList = TXMLAttachmentFileTypeList;

// One attachment (attach:attachment). Children: attach:id (text), attach:desc (text),
// attach:file (file reference), attach:signature (repeated file references).
class TXMLAttachmentType : public TXMLNode {
  public:
    TXMLAttachmentType(TXMLDocument& owner, xml::Element element);

    QString id() { return childText(QStringLiteral("id")); }
    QString desc() { return childText(QStringLiteral("desc")); }
    IXMLAttachmentFileType* file() { return child<TXMLAttachmentFileType>(QStringLiteral("file")); }
    // The signature list; it exists with the attachment and reading it makes no element.
    IXMLAttachmentFileTypeList* signature() { return FSignature.get(); }
    void setId(const QString& v) { setChildText(QStringLiteral("id"), v); }
    void setDesc(const QString& v) { setChildText(QStringLiteral("desc"), v); }

  private:
    std::unique_ptr<TXMLAttachmentFileTypeList> FSignature;
};
using IXMLAttachmentType = TXMLAttachmentType;

// The attachment list of a report (its element attachments); items attach:attachment.
// item(i), add(), insert(i), and count/node/clear/deleteAt/remove of the collection.
class TXMLAttachmentListType : public TXMLTypedList<TXMLAttachmentType> {
  public:
    TXMLAttachmentListType(TXMLDocument& owner, xml::Element element);
};
using IXMLAttachmentListType = TXMLAttachmentListType;

}  // namespace fgis
