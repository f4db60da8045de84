#pragma once

// The element types that the fire-security and the forest-protection 3.0.5 reports share in
// shape. Each report instantiates them with a tag of its own, so the two reports' classes are
// distinct types that never mix; the report headers give them their names. Every element here
// is bare-named and so lies in the report's namespace, without a prefix.

#include "reports/federal_305/binding/i_xml_attachmentTypes_2_1_2.h"
#include "reports/federal_305/binding/i_xml_commonReport_2_1_4.h"
#include "reports/federal_305/binding/xml_node.h"

namespace fgis::report305 {

// serviceInfo: provider, guid (text).
template <class Tag>
class ServiceInfo : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    QString provider() { return childText(QStringLiteral("provider")); }
    QString guid() { return childText(QStringLiteral("guid")); }
    void setProvider(const QString& v) { setChildText(QStringLiteral("provider"), v); }
    void setGuid(const QString& v) { setChildText(QStringLiteral("guid"), v); }
};

// An explication row (item row of binding and of explication): numberPoint (integer),
// longitude, latitude (decimal), description (text).
template <class Tag>
class ExplicationRow : public TXMLNode {
  public:
    using TXMLNode::TXMLNode;

    int numberPoint() { return childInt(QStringLiteral("numberPoint")); }
    double longitude() { return childDouble(QStringLiteral("longitude")); }
    double latitude() { return childDouble(QStringLiteral("latitude")); }
    QString description() { return childText(QStringLiteral("description")); }
    void setNumberPoint(int v) { setChildInt(QStringLiteral("numberPoint"), v); }
    void setLongitude(double v) { setChildDouble(QStringLiteral("longitude"), v); }
    void setLatitude(double v) { setChildDouble(QStringLiteral("latitude"), v); }
    void setDescription(const QString& v) { setChildText(QStringLiteral("description"), v); }
};

// A list element whose items are row elements of class Item (the row lists of forest,
// agriculture, binding and explication): item(i), add(), insert(i), plus the collection's
// count/node/clear/deleteAt/remove.
template <class Tag, class Item, int Kind>
class RowList : public TXMLTypedList<Item> {
  public:
    RowList(TXMLDocument& owner, xml::Element element) : TXMLTypedList<Item>(owner, element) {
        this->setItemTag(QStringLiteral("row"));
    }
};

// The list kinds, so that lists of like items stay distinct types.
enum RowListKind { kForestRows, kAgriRows, kBindingRows, kExplicationRows };

template <class Tag>
using Binding = RowList<Tag, ExplicationRow<Tag>, kBindingRows>;
template <class Tag>
using Explication = RowList<Tag, ExplicationRow<Tag>, kExplicationRows>;

// coordinate (in choice) and coordinateContent (in content): CsCode (text), binding and
// explication (lists of explication rows).
template <class Tag>
class Coordinate : public TXMLNode {
  public:
    Coordinate(TXMLDocument& owner, xml::Element element) : TXMLNode(owner, element) {
        registerChildNode(QStringLiteral("binding"), &makeXMLNode<Binding<Tag>>);
        registerChildNode(QStringLiteral("explication"), &makeXMLNode<Explication<Tag>>);
    }

    QString CsCode() { return childText(QStringLiteral("CsCode")); }
    Binding<Tag>* binding() {
        return this->template child<Binding<Tag>>(QStringLiteral("binding"));
    }
    Explication<Tag>* explication() {
        return this->template child<Explication<Tag>>(QStringLiteral("explication"));
    }
    void setCsCode(const QString& v) { setChildText(QStringLiteral("CsCode"), v); }
};

// choice, an element of its own inside typeLocation holding the alternatives taxationUnit
// (text) and coordinate.
template <class Tag>
class Taxation : public TXMLNode {
  public:
    Taxation(TXMLDocument& owner, xml::Element element) : TXMLNode(owner, element) {
        registerChildNode(QStringLiteral("coordinate"), &makeXMLNode<Coordinate<Tag>>);
    }

    QString taxationUnit() { return childText(QStringLiteral("taxationUnit")); }
    Coordinate<Tag>* coordinate() {
        return this->template child<Coordinate<Tag>>(QStringLiteral("coordinate"));
    }
    void setTaxationUnit(const QString& v) { setChildText(QStringLiteral("taxationUnit"), v); }
};

// typeLocation: subforestry, tract, quarter (text), choice, cuttingArea, comment (text).
template <class Tag>
class Location : public TXMLNode {
  public:
    Location(TXMLDocument& owner, xml::Element element) : TXMLNode(owner, element) {
        registerChildNode(QStringLiteral("choice"), &makeXMLNode<Taxation<Tag>>);
    }

    QString subforestry() { return childText(QStringLiteral("subforestry")); }
    QString tract() { return childText(QStringLiteral("tract")); }
    QString quarter() { return childText(QStringLiteral("quarter")); }
    Taxation<Tag>* choice() {
        return this->template child<Taxation<Tag>>(QStringLiteral("choice"));
    }
    QString cuttingArea() { return childText(QStringLiteral("cuttingArea")); }
    QString comment() { return childText(QStringLiteral("comment")); }
    void setSubforestry(const QString& v) { setChildText(QStringLiteral("subforestry"), v); }
    void setTract(const QString& v) { setChildText(QStringLiteral("tract"), v); }
    void setQuarter(const QString& v) { setChildText(QStringLiteral("quarter"), v); }
    void setCuttingArea(const QString& v) { setChildText(QStringLiteral("cuttingArea"), v); }
    void setComment(const QString& v) { setChildText(QStringLiteral("comment"), v); }
};

// The fileID items of one content: text items repeated directly inside content, no wrapper.
template <class Tag>
class AttachmentIdRefSList : public TXMLNodeCollection {
  public:
    AttachmentIdRefSList(TXMLDocument& owner, xml::Element content)
        : TXMLNodeCollection(owner, content) {
        setItemTag(QStringLiteral("fileID"), nullptr);
    }

    // A new fileID with that text after all existing children of content.
    TXMLNode* add(const QString& value) { return filled(addItem(-1), value); }
    // The same at index among content's child nodes.
    TXMLNode* insert(int index, const QString& value) { return filled(addItem(index), value); }
    // The text of the fileID item at index.
    QString item(int index) { return node(index)->text(); }

  private:
    static TXMLNode* filled(TXMLNode* node, const QString& value) {
        node->setText(value);
        return node;
    }
};

// content: nameContent, dateContent (text), coordinateContent, fileID (text items).
template <class Tag>
class NotePhotoVideo : public TXMLNode {
  public:
    NotePhotoVideo(TXMLDocument& owner, xml::Element element)
        : TXMLNode(owner, element),
          FFileID(std::make_unique<AttachmentIdRefSList<Tag>>(owner, element)) {
        registerChildNode(QStringLiteral("coordinateContent"), &makeXMLNode<Coordinate<Tag>>);
    }

    QString nameContent() { return childText(QStringLiteral("nameContent")); }
    QString dateContent() { return childText(QStringLiteral("dateContent")); }
    Coordinate<Tag>* coordinateContent() {
        return this->template child<Coordinate<Tag>>(QStringLiteral("coordinateContent"));
    }
    // The list object, the same on every read; reading it makes no element.
    AttachmentIdRefSList<Tag>* fileID() { return FFileID.get(); }
    void setNameContent(const QString& v) { setChildText(QStringLiteral("nameContent"), v); }
    void setDateContent(const QString& v) { setChildText(QStringLiteral("dateContent"), v); }

  private:
    std::unique_ptr<AttachmentIdRefSList<Tag>> FFileID;
};

// notes: comment, mobileTaskNo (text), content.
template <class Tag>
class Notes : public TXMLNode {
  public:
    Notes(TXMLDocument& owner, xml::Element element) : TXMLNode(owner, element) {
        registerChildNode(QStringLiteral("content"), &makeXMLNode<NotePhotoVideo<Tag>>);
    }

    QString comment() { return childText(QStringLiteral("comment")); }
    QString mobileTaskNo() { return childText(QStringLiteral("mobileTaskNo")); }
    NotePhotoVideo<Tag>* content() {
        return this->template child<NotePhotoVideo<Tag>>(QStringLiteral("content"));
    }
    void setComment(const QString& v) { setChildText(QStringLiteral("comment"), v); }
    void setMobileTaskNo(const QString& v) { setChildText(QStringLiteral("mobileTaskNo"), v); }
};

// A forest row: numberLine, reportRate (text), codeLine (integer), typeLocation, unitType
// (text), value (decimal), year (text), notes.
template <class Tag>
class ForestRow : public TXMLNode {
  public:
    ForestRow(TXMLDocument& owner, xml::Element element) : TXMLNode(owner, element) {
        registerChildNode(QStringLiteral("typeLocation"), &makeXMLNode<Location<Tag>>);
        registerChildNode(QStringLiteral("notes"), &makeXMLNode<Notes<Tag>>);
    }

    QString numberLine() { return childText(QStringLiteral("numberLine")); }
    QString reportRate() { return childText(QStringLiteral("reportRate")); }
    int codeLine() { return childInt(QStringLiteral("codeLine")); }
    Location<Tag>* typeLocation() {
        return this->template child<Location<Tag>>(QStringLiteral("typeLocation"));
    }
    QString unitType() { return childText(QStringLiteral("unitType")); }
    double value() { return childDouble(QStringLiteral("value")); }
    QString year() { return childText(QStringLiteral("year")); }
    Notes<Tag>* notes() { return this->template child<Notes<Tag>>(QStringLiteral("notes")); }
    void setNumberLine(const QString& v) { setChildText(QStringLiteral("numberLine"), v); }
    void setReportRate(const QString& v) { setChildText(QStringLiteral("reportRate"), v); }
    void setCodeLine(int v) { setChildInt(QStringLiteral("codeLine"), v); }
    void setUnitType(const QString& v) { setChildText(QStringLiteral("unitType"), v); }
    void setValue(double v) { setChildDouble(QStringLiteral("value"), v); }
    // The amount as text, written as given: the writer's plain decimal of the agency's type.
    void setValueText(const QString& v) { setChildText(QStringLiteral("value"), v); }
    void setYear(const QString& v) { setChildText(QStringLiteral("year"), v); }
};

// An agricultural row: as the forest row with cadastralNumber (text) in place of typeLocation.
template <class Tag>
class AgriRow : public TXMLNode {
  public:
    AgriRow(TXMLDocument& owner, xml::Element element) : TXMLNode(owner, element) {
        registerChildNode(QStringLiteral("notes"), &makeXMLNode<Notes<Tag>>);
    }

    QString numberLine() { return childText(QStringLiteral("numberLine")); }
    QString reportRate() { return childText(QStringLiteral("reportRate")); }
    int codeLine() { return childInt(QStringLiteral("codeLine")); }
    QString cadastralNumber() { return childText(QStringLiteral("cadastralNumber")); }
    QString unitType() { return childText(QStringLiteral("unitType")); }
    double value() { return childDouble(QStringLiteral("value")); }
    QString year() { return childText(QStringLiteral("year")); }
    Notes<Tag>* notes() { return this->template child<Notes<Tag>>(QStringLiteral("notes")); }
    void setNumberLine(const QString& v) { setChildText(QStringLiteral("numberLine"), v); }
    void setReportRate(const QString& v) { setChildText(QStringLiteral("reportRate"), v); }
    void setCodeLine(int v) { setChildInt(QStringLiteral("codeLine"), v); }
    void setCadastralNumber(const QString& v) {
        setChildText(QStringLiteral("cadastralNumber"), v);
    }
    void setUnitType(const QString& v) { setChildText(QStringLiteral("unitType"), v); }
    void setValue(double v) { setChildDouble(QStringLiteral("value"), v); }
    // The amount as text, written as given: the writer's plain decimal of the agency's type.
    void setValueText(const QString& v) { setChildText(QStringLiteral("value"), v); }
    void setYear(const QString& v) { setChildText(QStringLiteral("year"), v); }
};

template <class Tag>
using ForestRows = RowList<Tag, ForestRow<Tag>, kForestRows>;
template <class Tag>
using AgriRows = RowList<Tag, AgriRow<Tag>, kAgriRows>;

// header: subject, categoryLand, executiveAuthority (text), period, partner, signerData,
// contract (common report types).
template <class Tag>
class Header : public TXMLNode {
  public:
    Header(TXMLDocument& owner, xml::Element element) : TXMLNode(owner, element) {
        registerChildNode(QStringLiteral("period"), &makeXMLNode<TXMLPeriodType>);
        registerChildNode(QStringLiteral("partner"), &makeXMLNode<TXMLForestUserType>);
        registerChildNode(QStringLiteral("signerData"), &makeXMLNode<TXMLSignerDataType>);
        registerChildNode(QStringLiteral("contract"), &makeXMLNode<TXMLContractType>);
    }

    QString subject() { return childText(QStringLiteral("subject")); }
    QString categoryLand() { return childText(QStringLiteral("categoryLand")); }
    QString executiveAuthority() { return childText(QStringLiteral("executiveAuthority")); }
    IXMLPeriodType* period() { return child<TXMLPeriodType>(QStringLiteral("period")); }
    IXMLForestUserType* partner() { return child<TXMLForestUserType>(QStringLiteral("partner")); }
    IXMLSignerDataType* signerData() {
        return child<TXMLSignerDataType>(QStringLiteral("signerData"));
    }
    IXMLContractType* contract() { return child<TXMLContractType>(QStringLiteral("contract")); }
    void setSubject(const QString& v) { setChildText(QStringLiteral("subject"), v); }
    void setCategoryLand(const QString& v) { setChildText(QStringLiteral("categoryLand"), v); }
    void setExecutiveAuthority(const QString& v) {
        setChildText(QStringLiteral("executiveAuthority"), v);
    }
};

// What forest and agriculture of a report share: the list of rows, whose element name the
// report gives (fireSecurity or protection).
template <class Tag, class List>
class RowsInfo : public TXMLNode {
  public:
    RowsInfo(TXMLDocument& owner, xml::Element element, const QString& listName)
        : TXMLNode(owner, element), listName_(listName) {
        registerChildNode(listName, &makeXMLNode<List>);
    }

  protected:
    List* rows() { return this->template child<List>(listName_); }

  private:
    QString listName_;
};

// The root of a report: ID, serviceInfo, date, header, forest, agriculture, attachments.
template <class Tag, class Forest, class Agriculture>
class Root : public TXMLNode {
  public:
    Root(TXMLDocument& owner, xml::Element element) : TXMLNode(owner, element) {
        registerChildNode(QStringLiteral("serviceInfo"), &makeXMLNode<ServiceInfo<Tag>>);
        registerChildNode(QStringLiteral("header"), &makeXMLNode<Header<Tag>>);
        registerChildNode(QStringLiteral("forest"), &makeXMLNode<Forest>);
        registerChildNode(QStringLiteral("agriculture"), &makeXMLNode<Agriculture>);
        registerChildNode(QStringLiteral("attachments"), &makeXMLNode<TXMLAttachmentListType>);
    }

    QString ID() { return childText(QStringLiteral("ID")); }
    ServiceInfo<Tag>* serviceInfo() {
        return this->template child<ServiceInfo<Tag>>(QStringLiteral("serviceInfo"));
    }
    QString date() { return childText(QStringLiteral("date")); }
    Header<Tag>* header() { return this->template child<Header<Tag>>(QStringLiteral("header")); }
    Forest* forest() { return this->template child<Forest>(QStringLiteral("forest")); }
    Agriculture* agriculture() {
        return this->template child<Agriculture>(QStringLiteral("agriculture"));
    }
    IXMLAttachmentListType* attachments() {
        return child<TXMLAttachmentListType>(QStringLiteral("attachments"));
    }
    void setID(const QString& v) { setChildText(QStringLiteral("ID"), v); }
    void setDate(const QString& v) { setChildText(QStringLiteral("date"), v); }
};

}  // namespace fgis::report305
