#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "reports/periodic/common/xml_writer.h"

class TdmFDac;
namespace db {
class Field;
class Query;
}

// Whether xml_Document writes a Documents row as a contract or as an identity document.
enum TDocumentType { dtContract, dtIdentity };

// The writer of the taxation description's XML document (pilTaxationDescriptionCuttingArea
// 0.1.9, on the agency's newer common vocabulary: comR, complex, doc, sub, attach). It reads the
// header from the current row of the dialog's qTdc and every other table itself, through
// queries it frees before each building operation returns; it writes nothing to the database.
//
// Element names are written as the document names them: a prefixed name lives in the
// namespace the root declares for its prefix; a bare name is always of the document's own
// (default) namespace, also inside prefixed elements (the profile's naming rule, which the
// skeleton's tag routines follow).
//
// REQUIRES: the module and qTdc outlive the writer; they stay the caller's.
class TXmlTaxDescCutting : public periodic::TXmlPeriodicWriter {
  public:
    TXmlTaxDescCutting(TdmFDac* dm_p, db::Query* q_tdc);
    ~TXmlTaxDescCutting() override;

  protected:
    void xml_Sections(xml::Element root) override;

    void xml_serviceInfo(xml::Element Root);
    void xml_Header(xml::Element Root);
    void xml_Location(xml::Element Root, qint64 Id);
    void xml_CuttingAreaInfo(xml::Element Root);
    void xml_SignerData(xml::Element Root, const QString& NodeName, qint64 Id);
    void xml_ForestUserType(xml::Element Root, const QString& NodeName, qint64 Id);
    void xml_Document(xml::Element Root, const QString& NodeName, qint64 Id, TDocumentType dt);
    void xml_Objects(xml::Element Root);
    void xml_CoordinateCutting(xml::Element Root);
    void xml_CoordinateType(xml::Element Root, const QString& NodeName, qint64 Id);
    void xml_TaxationDescriptions(xml::Element Root);
    void xml_TreesStoreyInfo(xml::Element Root, const QString& TaxNumber);
    void xml_TreesInfo(xml::Element Root, const QString& TaxNumber, const QString& TreeStorey_ID);
    void xml_DiscriptionTree(xml::Element Root, const QString& TaxNumber, const QString& Tree_ID);
    void xml_TreeType(xml::Element Root, const QString& NodeName, const QString& Tree_ID,
                      qint64 RowIdx);
    void xml_AdditionalPlantings(xml::Element Root, const QString& TaxNumber);
    void xml_ForestsActivities(xml::Element Root, const QString& TaxNumber);
    void xml_AttachsExtended(xml::Element Root);
    void xml_AreaType(xml::Element Root, const QString& NodeName, const QString& Sq,
                      const QString& Inac);
    void xml_PersonNameType(xml::Element Root, const QString& NodeName, const QString& F,
                            const QString& I, const QString& O);
    void xml_AttachmentFileType(xml::Element Root, const QString& NodeName, const QString& fileURI,
                                const QString& md5sum);
    void xml_ExplicationRowType(xml::Element Root, const QString& NumberPoint,
                                const QString& Longitude, const QString& Latitude);
    void xml_ResourcesType(xml::Element Root, const QString& NodeName,
                           const QString& StockOnHectare, const QString& Stock,
                           const QString& StockForTree, const QString& Volume);

  private:
    // A pattern check of a trimmed value that reports every failure; the element is written
    // with the value whether it passed or not (a text it cannot carry is named by NodeContent).
    void checked(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                 const QString& value, const QString& pattern, const QString& message);

    QString header(const QString& field) const;
    QVariant headerValue(const QString& field) const;
    qint64 headerId(const QString& field) const;

    // The fields of a query in the order of a list of names, found once for all its rows; a
    // name the query lacks has none.
    using Columns = std::vector<const db::Field*>;
    // The rows one building operation writes: rows first to end of q, a query read for the
    // whole document or one of the operation's own, with the fields the operation reads.
    struct Rows {
        db::Query* q = nullptr;
        int first = 0;
        int end = 0;
        std::unique_ptr<db::Query> own;
        const Columns* shared = nullptr;
        Columns ownColumns;
        const Columns& columns() const { return shared != nullptr ? *shared : ownColumns; }
    };
    // The rows of a statement read once for the whole document, ordered by unit (storey,
    // species), with where the rows of each key lie.
    struct KeyedRows {
        std::unique_ptr<db::Query> q;
        QHash<QString, std::pair<int, int>> ranges;
        Columns columns;  // found at the first use
    };
    struct UnitTables;
    // Reads the storeys, trees, ages, characteristics and activities of every unit at once,
    // when the stored values are those a statement per unit finds by their text.
    void readUnitTables();
    // The rows of key in the table read for the document, or else those of sql run with par.
    // columns names the fields the caller reads, always the same for one table.
    Rows rowsOf(KeyedRows UnitTables::*table, const QString& key, const QString& sql,
                const QVariantList& par, std::span<const char* const> columns);

    db::Query* qTdc;
    std::unique_ptr<UnitTables> units_;
    QHash<QString, QString> abbreviations_;  // of d_Trees by ID, as read in this document
};
