#pragma once

// The building of the development project document: the frame, the tag routines with the
// first-error rule, the shared blocks and the section writers. Only the writer's own sources
// include this.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "core/routines.h"
#include "platform/xml/document.h"
#include "reports/xml_common/xml_tags.h"

class QWidget;
class TdmFDac;
class TXmlDevelopmentProject;
namespace db {
class Query;
}

namespace devproject {

// One child of a section row, read from the row's columns.
enum class Cell {
    Text,      // xml_tag_str of column
    Num,       // xml_tag_num of column
    Ref,       // xml_tag_ref: id column, name the Content of dict for it
    RefKept,   // xml_tag_ref: id column, name the column named by dict (kept in the table)
    DictText,  // xml_tag_str of the Content of dict for column
    Location,  // xml_Location of the row
    UnitType,  // xml_UnitType of the row
};

struct CellSpec {
    Cell kind;
    const char* element;
    const char* column = "";
    TTagRefTypes flags = {};
    const char* caption = "";
    const char* dict = "";
};

// A section that lists its table's rows, one row element per row.
struct RowSection {
    const char* element;  // the section element (bare)
    const char* code;     // the section code in Pol_DocumentStructure
    const char* table;    // the section table, read in its own order
    QList<CellSpec> cells;
};

// The reason of "Ошибка XML-файла:" wrapped, and a value trimmed, as every document does.
using ::trimValue;
using ::wrapReason;
// A real number in the two-decimal form of the summaries ("0.00" for NULL).
QString percentText(const QVariant& value);
// The value of a column of the current row as text ("" for NULL, no row or no such column).
QString str(const db::Query& q, const QString& column);
// The value of a column of the current row as stored (null for NULL, no row or no such
// column): the group key that nested lists match with IS, so that NULL matches NULL.
QVariant keyValue(const db::Query& q, const QString& column);

class Writer {
  public:
    Writer(TXmlDevelopmentProject& x, TdmFDac& dm, qint64 headerId);
    ~Writer();

    // Fills the document element: serviceInfo, preamble, general, forestUse, attachments.
    void build(xml::Element root);

    // --- Tag routines. Page: the section number of messages (0: the header part); Row: the
    // row number of messages.
    void xml_tag_str(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                     const QString& NodeValue, int Page, qint64 Row, TTagRefTypes TagType);
    void xml_tag_num(xml::Element Root, const QString& NodeName, const QString& NodeValue,
                     TTagRefTypes TagType);
    void xml_tag_date(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                      const QVariant& Field, int Page, qint64 Row, TTagRefTypes TagType);
    void xml_tag_ref(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                     const QString& NodeValueCode, const QString& NodeValueContent, int Page,
                     qint64 Row, TTagRefTypes TagType);
    xml::Element xml_Reference(xml::Element Root, const QString& NodeName, const QString& Id,
                               const QString& Name, const QString& Desc);
    xml::Element appendText(xml::Element Root, const QString& NodeName, const QString& value);
    // A text a person typed: refused, it is named by NodeContent at Page and Row.
    xml::Element appendText(xml::Element Root, const QString& NodeName, const QString& value,
                            const QString& NodeContent, int Page, qint64 Row);

    // --- Shared blocks.
    void xml_Location(xml::Element Root, const db::Query& ds, int TabIdx);
    void xml_UnitType(xml::Element Root, const db::Query& ds, int TabIdx);
    // The content block of a section; the section number (0 when the section is unknown).
    int xml_Content(xml::Element Root, const QString& ns, const QString& IdTable);
    // A numbered section under Root with its content block: its "<ns>:table" element and the
    // section number.
    struct SectionTable {
        xml::Element table;
        int TabIdx;
    };
    SectionTable sectionTable(xml::Element Root, const QString& element, const QString& ns,
                              const QString& IdTable);
    // A row-list section; without always, an empty table writes nothing.
    void rowSection(xml::Element Root, const QString& ns, const RowSection& s, bool always = false);
    void writeCells(xml::Element row, const db::Query& q, const QList<CellSpec>& cells, int TabIdx,
                    qint64 RowIdx);

    // The running section number of the document.
    int& TabNoRef();

    // --- Database.
    std::unique_ptr<db::Query> open(const QString& sql, const QVariantList& par = {});
    bool hasRows(const QString& table);
    // The Content of the dictionary row with that ID ("" for an empty ID or no row).
    QString dict(const QString& table, const QString& id);
    QString header(const QString& column) const;
    QVariant headerValue(const QString& column) const;

    // --- Messages.
    void reportFailure(const QString& message);
    void checkPattern(const QString& value, const QString& pattern, const QString& message);

    // --- Header part.
    void xml_serviceInfo(xml::Element Root);
    void xml_Preamble(xml::Element Root);
    void xml_General(xml::Element Root);
    void xml_ForestUser(xml::Element Root, const QVariant& Idx);
    void xml_Developer(xml::Element Root, const QVariant& Idx);
    // The words a partner block's messages name its party with (the forest user's or the
    // developer's).
    struct PartnerWords;
    void xml_DescriptionPartner(xml::Element Root, const QVariant& Idx, const PartnerWords& w);
    void xml_Partner(xml::Element Root, const QVariant& Idx, const PartnerWords& w);
    void xml_SignerData(xml::Element Root, const QVariant& Idx, const PartnerWords& w);
    void xml_IdentityDocument(xml::Element Root, const QVariant& Idx, const PartnerWords& w);
    void xml_Contract(xml::Element Root, const QVariant& Id);
    void xml_Paragraphs(xml::Element Root, const QString& element, const QString& table,
                        const QString& caption);
    void xml_attachments(xml::Element Root);
    void xml_Objects(xml::Element Root);

    // --- General information (info).
    void xml_Info(xml::Element Root);
    void xml_distributionSpecialPurpose(xml::Element Root);
    void xml_groupInfo(xml::Element Root, const QVariant& SpecialPurposeID, int TabIdx);
    void xml_protectionCategoryInfo(xml::Element Root, const QVariant& SpecialPurposeID,
                                    const QVariant& GroupID, int TabIdx);
    void xml_specialPurposeResources(xml::Element Root, const QVariant& Area,
                                     const QVariant& Percent);
    void xml_averageTaxationRates(xml::Element Root);
    // all: every special purpose (SpecialPurposeID is then not used).
    void xml_AverageTaxationRatesFarmInfo(xml::Element Root, bool all,
                                          const QVariant& SpecialPurposeID, int TabIdx);
    void xml_treeInfo(xml::Element Root, bool all, const QVariant& SpecialPurposeID,
                      const QVariant& FarmID, int TabIdx);
    void xml_averageTaxationRatesResources(xml::Element Root, const QString& Area,
                                           const QString& Age, const QString& Bonitet_ID,
                                           const QString& Completeness_ID, const QString& Volume,
                                           const QString& RipeAndOverripe, const QString& Growth,
                                           const QString& Composition);

    // --- Measures.
    void xml_Measures(xml::Element Root);
    void xml_characteristicFireClasses(xml::Element Root);
    void xml_amountType(xml::Element Root, const QString& NodeName, const QStringList& classes,
                        const QString& Area, const QString& MiddleClass, bool IsMiddleClass);
    void xml_prevention(xml::Element Root);
    // The totals of a section's sums over source, then a row for each special purpose with its
    // sums and its detail rows.
    void xml_specialPurposeSums(xml::Element table, const QString& ns, const QString& source,
                                const QString& sumColumns, int TabIdx,
                                void (Writer::*resources)(xml::Element, const db::Query&),
                                void (Writer::*details)(xml::Element, const QVariant&, int));
    void xml_PreventionLocationInfo(xml::Element Root, const QVariant& SpecialPurposeID,
                                    int TabIdx);
    void xml_PreventionResources(xml::Element Root, const db::Query& q);
    void xml_sanitaryRecreationalMeasures(xml::Element Root);
    void xml_SanitaryRecreationalInfo(xml::Element Root, const QVariant& SpecialPurposeID,
                                      int TabIdx);
    void xml_SanitaryRecreationalResources(xml::Element Root, const db::Query& q);
    void xml_reforestationPlan(xml::Element Root);
    void xml_ReforestationPlanResources(xml::Element Root, const QString& NodeName,
                                        const db::Query& q);
    void xml_areaForestCare(xml::Element Root);
    void xml_AreaForestCareTree(xml::Element Root, const QVariant& FarmID, int TabIdx);
    void xml_AreaForestCareResources(xml::Element Root, const db::Query& q);

    // --- Forest use.
    void xml_ForestUse(xml::Element Root);
    void xml_WoodHarvesting(xml::Element Root);
    void xml_VolumeCuttingsWood(xml::Element Root, const QString& table, const QString& element,
                                const QString& code);
    void xml_typeCuttingInfo(xml::Element Root, const QString& table, bool all,
                             const QVariant& SpecialPurposeID, int TabIdx);
    void xml_VolumeCuttingsWoodFarmInfo(xml::Element Root, const QString& table, bool all,
                                        const QVariant& SpecialPurposeID,
                                        const QVariant& TypeCutting_ID, const QVariant& FormCutting,
                                        int TabIdx);
    void xml_VolumeCuttingsWoodResources(xml::Element Root, const QString& Area,
                                         const QString& RootVolume, const QString& liquidVolume);
    void xml_LocationCuttingsWood(xml::Element Root, const QString& table, const QString& element,
                                  const QString& code);
    void xml_locationInfo(xml::Element Root, const QString& table, const QVariant& SpecialPurposeID,
                          int TabIdx);
    void xml_LocationCuttingsWoodResources(xml::Element Root, const QString& Area,
                                           const QString& averageVolume, const QString& Volume,
                                           const QString& SamplePercentage);
    void xml_LocationObject(xml::Element Root, const QString& NodeName, const QString& TabName,
                            const QString& IdTab);
    // The locationInfo of one object: the rows of q from its current one while their
    // Object_No_ is ObjectNo; q is left on the first row after them.
    void xml_ObjectLocationInfo(xml::Element Root, db::Query& q, qint64 ObjectNo, int TabIdx);
    void xml_SurveyWork(xml::Element Root);

  private:
    TXmlDevelopmentProject& x_;
    TdmFDac& dm_;
    // The tag routines of the document; a missing value is named by its section and row.
    xmlcommon::Findings& findings_;  // the document's (x_)
    xmlcommon::TagWriter tags_;
    qint64 headerId_;
    std::unique_ptr<db::Query> hdr_;
    // Dictionary texts already looked up in this run ("table\nid" -> text): the dictionaries
    // do not change while the document is written, and most rows repeat the same few codes.
    // A dictionary asked for many different codes is read whole once instead (dictLoaded_).
    QHash<QString, QString> dictCache_;
    QHash<QString, int> dictLookups_;
    QSet<QString> dictLoaded_;
};

// The cuttings for objects (volumeCuttings) over an object volume table: the objects part and
// several forest-use groups write it.
RowSection volumeCuttingsBlock(const char* table, const char* code);

}  // namespace devproject
