#pragma once

// The forest-protection report 3.0.5 document binding: root forestProtection in the report
// namespace (path /fgis-lk/forestProtection/types/3.0.5), rows in the list protection of forest and
// of agriculture.
//
// Use: auto root = NewProtectionDocument(); fill it through the typed reads and writes (each
// element is made where it is first touched, so touch them in document order), then
// root->ownerDocument().saveToFile(file) and drop root (which closes the document).
// Every element of this binding is written without a prefix in the report namespace;
// period, partner, signerData and contract use the common report types, attachments the
// attachment list (their elements carry the prefixes comR, sub, cmplx, doc, attach).

#include <memory>

#include "reports/federal_305/binding/report_305_shape.h"

namespace fgis::forestProtection_3_0_5 {

struct Tag {};

// The classes of the report's common shape (report_305_shape.h for their children), distinct
// from the other report's classes of the same names.
using TXMLServiceInfoType = report305::ServiceInfo<Tag>;
using TXMLExplicationRowType = report305::ExplicationRow<Tag>;
using TXMLBindingType = report305::Binding<Tag>;
using TXMLExplicationType = report305::Explication<Tag>;
using TXMLCoordinateType = report305::Coordinate<Tag>;
using TXMLTaxationType = report305::Taxation<Tag>;
using TXMLLocationType_protection = report305::Location<Tag>;
using TXMLAttachmentIdRefSTypeList = report305::AttachmentIdRefSList<Tag>;
using TXMLNotePhotoVideoType = report305::NotePhotoVideo<Tag>;
using TXMLNotesType = report305::Notes<Tag>;
using TXMLForestRowType = report305::ForestRow<Tag>;
using TXMLAgriRowType = report305::AgriRow<Tag>;
using TXMLForestProtectionInfoType_protection = report305::ForestRows<Tag>;
using TXMLAgriculProtectionInfoType_protection = report305::AgriRows<Tag>;
using TXMLForestProtectionType_header = report305::Header<Tag>;

using IXMLServiceInfoType = TXMLServiceInfoType;
using IXMLExplicationRowType = TXMLExplicationRowType;
using IXMLBindingType = TXMLBindingType;
using IXMLExplicationType = TXMLExplicationType;
using IXMLCoordinateType = TXMLCoordinateType;
using IXMLTaxationType = TXMLTaxationType;
using IXMLLocationType_protection = TXMLLocationType_protection;
using IXMLAttachmentIdRefSTypeList = TXMLAttachmentIdRefSTypeList;
using IXMLNotePhotoVideoType = TXMLNotePhotoVideoType;
using IXMLNotesType = TXMLNotesType;
using IXMLForestRowType = TXMLForestRowType;
using IXMLAgriRowType = TXMLAgriRowType;
using IXMLForestProtectionInfoType_protection = TXMLForestProtectionInfoType_protection;
using IXMLAgriculProtectionInfoType_protection = TXMLAgriculProtectionInfoType_protection;
using IXMLForestProtectionType_header = TXMLForestProtectionType_header;

// forest: forestry (text), then the list protection of forest rows.
class TXMLForestProtectionInfoType
    : public report305::RowsInfo<Tag, TXMLForestProtectionInfoType_protection> {
  public:
    TXMLForestProtectionInfoType(TXMLDocument& owner, xml::Element element)
        : RowsInfo(owner, element, QStringLiteral("protection")) {}

    QString forestry() { return childText(QStringLiteral("forestry")); }
    IXMLForestProtectionInfoType_protection* protection() { return rows(); }
    void setForestry(const QString& v) { setChildText(QStringLiteral("forestry"), v); }
};
using IXMLForestProtectionInfoType = TXMLForestProtectionInfoType;

// agriculture: municipalDistrict (text), then the list protection of agricultural rows.
class TXMLAgriculProtectionInfoType
    : public report305::RowsInfo<Tag, TXMLAgriculProtectionInfoType_protection> {
  public:
    TXMLAgriculProtectionInfoType(TXMLDocument& owner, xml::Element element)
        : RowsInfo(owner, element, QStringLiteral("protection")) {}

    QString municipalDistrict() { return childText(QStringLiteral("municipalDistrict")); }
    IXMLAgriculProtectionInfoType_protection* protection() { return rows(); }
    void setMunicipalDistrict(const QString& v) {
        setChildText(QStringLiteral("municipalDistrict"), v);
    }
};
using IXMLAgriculProtectionInfoType = TXMLAgriculProtectionInfoType;

// The root forestProtection: ID, serviceInfo, date, header, forest, agriculture, attachments;
// writes setID, setDate.
using TXMLForestProtectionType =
    report305::Root<Tag, TXMLForestProtectionInfoType, TXMLAgriculProtectionInfoType>;
using IXMLForestProtectionType = TXMLForestProtectionType;

// A new document holding only its root forestProtection: XML version "1.0", encoding "UTF-8",
// missing children created, the report namespace as the default one,
// then xmlns:xs, xmlns:tns (the report namespace), xmlns:comR, xmlns:sub, xmlns:cmplx,
// xmlns:doc, xmlns:attach. The returned root keeps the document alive.
std::shared_ptr<IXMLForestProtectionType> NewProtectionDocument();

}  // namespace fgis::forestProtection_3_0_5
