#pragma once

// The fire-security report 3.0.5 document binding: root forestFireSecurity in the report namespace
// (path /fgis-lk/forestFireSecurity/types/3.0.5), rows in the list fireSecurity of forest and of
// agriculture.
//
// Use: auto root = NewFireSecurityDocument(); fill it through the typed reads and writes (each
// element is made where it is first touched, so touch them in document order), then
// root->ownerDocument().saveToFile(file) and drop root (which closes the document).
// Every element of this binding is written without a prefix in the report namespace;
// period, partner, signerData and contract use the common report types, attachments the
// attachment list (their elements carry the prefixes comR, sub, cmplx, doc, attach).

#include <memory>

#include "reports/federal_305/binding/report_305_shape.h"

namespace fgis::forestFireSecurity_3_0_5 {

struct Tag {};

// The classes of the report's common shape (report_305_shape.h for their children), distinct
// from the other report's classes of the same names.
using TXMLServiceInfoType = report305::ServiceInfo<Tag>;
using TXMLExplicationRowType = report305::ExplicationRow<Tag>;
using TXMLBindingType = report305::Binding<Tag>;
using TXMLExplicationType = report305::Explication<Tag>;
using TXMLCoordinateType = report305::Coordinate<Tag>;
using TXMLTaxationType = report305::Taxation<Tag>;
using TXMLLocationType_fireSecurity = report305::Location<Tag>;
using TXMLAttachmentIdRefSTypeList = report305::AttachmentIdRefSList<Tag>;
using TXMLNotePhotoVideoType = report305::NotePhotoVideo<Tag>;
using TXMLNotesType = report305::Notes<Tag>;
using TXMLForestRowType = report305::ForestRow<Tag>;
using TXMLAgriRowType = report305::AgriRow<Tag>;
using TXMLForestFireSecurityInfoType_fireSecurity = report305::ForestRows<Tag>;
using TXMLAgriculFireSecurityInfoType_fireSecurity = report305::AgriRows<Tag>;
using TXMLForestFireSecurityType_header = report305::Header<Tag>;

using IXMLServiceInfoType = TXMLServiceInfoType;
using IXMLExplicationRowType = TXMLExplicationRowType;
using IXMLBindingType = TXMLBindingType;
using IXMLExplicationType = TXMLExplicationType;
using IXMLCoordinateType = TXMLCoordinateType;
using IXMLTaxationType = TXMLTaxationType;
using IXMLLocationType_fireSecurity = TXMLLocationType_fireSecurity;
using IXMLAttachmentIdRefSTypeList = TXMLAttachmentIdRefSTypeList;
using IXMLNotePhotoVideoType = TXMLNotePhotoVideoType;
using IXMLNotesType = TXMLNotesType;
using IXMLForestRowType = TXMLForestRowType;
using IXMLAgriRowType = TXMLAgriRowType;
using IXMLForestFireSecurityInfoType_fireSecurity = TXMLForestFireSecurityInfoType_fireSecurity;
using IXMLAgriculFireSecurityInfoType_fireSecurity = TXMLAgriculFireSecurityInfoType_fireSecurity;
using IXMLForestFireSecurityType_header = TXMLForestFireSecurityType_header;

// forest: forestry (text), then the list fireSecurity of forest rows.
class TXMLForestFireSecurityInfoType
    : public report305::RowsInfo<Tag, TXMLForestFireSecurityInfoType_fireSecurity> {
  public:
    TXMLForestFireSecurityInfoType(TXMLDocument& owner, xml::Element element)
        : RowsInfo(owner, element, QStringLiteral("fireSecurity")) {}

    QString forestry() { return childText(QStringLiteral("forestry")); }
    IXMLForestFireSecurityInfoType_fireSecurity* fireSecurity() { return rows(); }
    void setForestry(const QString& v) { setChildText(QStringLiteral("forestry"), v); }
};
using IXMLForestFireSecurityInfoType = TXMLForestFireSecurityInfoType;

// agriculture: municipalDistrict (text), then the list fireSecurity of agricultural rows.
class TXMLAgriculFireSecurityInfoType
    : public report305::RowsInfo<Tag, TXMLAgriculFireSecurityInfoType_fireSecurity> {
  public:
    TXMLAgriculFireSecurityInfoType(TXMLDocument& owner, xml::Element element)
        : RowsInfo(owner, element, QStringLiteral("fireSecurity")) {}

    QString municipalDistrict() { return childText(QStringLiteral("municipalDistrict")); }
    IXMLAgriculFireSecurityInfoType_fireSecurity* fireSecurity() { return rows(); }
    void setMunicipalDistrict(const QString& v) {
        setChildText(QStringLiteral("municipalDistrict"), v);
    }
};
using IXMLAgriculFireSecurityInfoType = TXMLAgriculFireSecurityInfoType;

// The root forestFireSecurity: ID, serviceInfo, date, header, forest, agriculture, attachments;
// writes setID, setDate.
using TXMLForestFireSecurityType =
    report305::Root<Tag, TXMLForestFireSecurityInfoType, TXMLAgriculFireSecurityInfoType>;
using IXMLForestFireSecurityType = TXMLForestFireSecurityType;

// A new document holding only its root forestFireSecurity: XML version "1.0", encoding "UTF-8",
// missing children created, the report namespace as the default one,
// then xmlns:xs, xmlns:tns (the report namespace), xmlns:comR, xmlns:sub, xmlns:cmplx,
// xmlns:doc, xmlns:attach. The returned root keeps the document alive.
std::shared_ptr<IXMLForestFireSecurityType> NewFireSecurityDocument();

}  // namespace fgis::forestFireSecurity_3_0_5
