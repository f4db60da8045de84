#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

#include "core/attachment_files.h"
#include "core/dac/stored_files.h"

#include "reports/periodic/common/xml_writer.h"

class TdmFDac;
namespace db {
class Query;
}

// The writer of the forest declaration's XML document (forestDeclaration 4.4, common types
// 4.3): service block, number and date, the header with the forest user, the signer, the
// contract and the kinds of use, the six appendix sections of ForestData, the location
// information of the map objects with their tie lines and contours, and the attachments.
//
// Use (the dialog's XML command):
//   TXmlDeclaration w(dm, qDec, qUsageTypes, qData);
//   if (w.CreateXml()) {                      // false: the user cancelled the folder choice
//       if (w.CheckOK) w.CheckOK = w.CheckXml(dm->AppPath + <the profile's xsdPath>).isEmpty();
//       ... report "Создание xml-файла успешно завершено." or "... выполнено с ошибками."
//   }
//   then reopen qData on the dialog's current tab.
//
// Inputs, all the caller's and never changed in the database:
//   dm           the dialog's connection module: its xml document receives the document, its
//                window owns the message boxes, Settings.RumbFormat gives the rhumb texts and
//                its qDocs (opened here when closed) lists the attachments;
//   qDec         the header query standing on the declaration's row (with the looked-up
//                texts Subject, ExAuthority, Forestry; read from the dictionaries when the
//                query lacks them);
//   qUsageTypes  the declaration's kinds of use (UsageType_ID, UsageType), walked in order;
//   qData        the ForestData query with the one parameter :Data_Type; the writer closes it,
//                sets the kind and reopens it for the kinds 1 to 4, so it is left open on
//                kind 4 (the caller reopens it for its tab).
// Outputs: XmlPath (the chosen folder, '/'), imgPath (its "files/"), XmlFile (the document
// "forestDeclaration.xml", empty until saved), CheckOK (false once any error was found).
// Errors are recorded in findings() for the dialog's "Ошибка" boxes and never stop the writing;
// failures of the database or of writing a file are exceptions, and the document is then not
// saved.
//
// REQUIRES: dm and the three queries outlive the writer; qDec is open.
class TXmlDeclaration : public periodic::TXmlPeriodicWriter {
  public:
    TXmlDeclaration(TdmFDac* dm_p, db::Query* q_dec, db::Query* q_ut, db::Query* q_data);

    // The schema of this document under the application folder.
    static QString XsdFile(const QString& appPath);

  protected:
    void xml_Sections(xml::Element root) override;

    void xml_NumberDate(xml::Element Root);
    void xml_Header(xml::Element Root);
    void xml_Partner(xml::Element Root, qint64 Idx);
    void xml_Signer(xml::Element Root, qint64 Idx);
    void xml_Contract(xml::Element Root, const QString& Id);
    void xml_UsageTypes(xml::Element Root);

    void xml_Location(xml::Element Root, qint64 Idx, bool IsCutting);
    void xml_Cutting(xml::Element Root, qint64 Idx);
    void xml_harvestingWood(xml::Element Root);
    void xml_harvestingObject(xml::Element Root);
    void xml_otherUsageTypes(xml::Element Root);
    void xml_otherUsageObjects(xml::Element Root);
    void xml_schemeHarvestingWood(xml::Element Root);
    void xml_schemeObject(xml::Element Root);
    void xml_locationInformation(xml::Element Root);
    void xml_attachments(xml::Element Root);

  private:
    // Sections 2 and 4 differ only in whether the object number is required.
    void objectSection(xml::Element Root, const QString& name, int dataType, bool numberRequired);
    void schemeSection(xml::Element Root, const QString& name, int dataType, bool locationAlways);
    // The columns of the appendix rows the sections read, found once each time the rows are
    // reopened; a column the query lacks reads as empty.
    class DataColumns {
      public:
        enum Column {
            cID,
            cForestryID,
            cForestry,
            cSubForestryID,
            cSubForestry,
            cTractID,
            cTract,
            cQuarter,
            cTaxationUnit,
            cObjNumber,
            cArea,
            cAreaCutting,
            cFormCutting,
            cTypeCuttingID,
            cTypeCutting,
            cFarmID,
            cFarm,
            cTreeID,
            cTree,
            cVolumeCutting,
            cObjectID,
            cObjectName,
            cMeasureID,
            cMeasure,
            cUnitTypeID,
            cUnitType,
            cResourceID,
            cResource,
            cVolume,
            kColumnCount
        };
        explicit DataColumns(const db::Query& q);
        QString text(Column c) const;
        QVariant value(Column c) const;

      private:
        std::array<const db::Field*, kColumnCount> fields_{};
    };
    // Reopens qData on one kind of rows.
    void openData(int dataType);
    // The columns of qData as openData last opened it.
    const DataColumns& data() const { return *data_; }
    // The first-error rule of the appendix checks: only the first failure of the document
    // is shown; every failure clears CheckOK.
    void rowFailure(const QString& message);
    // The agency's limits of a value, checked under the same rule; row names the ForestData
    // row (empty: none).
    void checkDecimal(const QString& caption, const QString& row, const QString& value,
                      const periodic::DecimalType& type);
    // The taxation units of an object (and of one scheme document), joined by ", ".
    QString taxationUnits(const QString& objId, const QVariant& schemeId);
    // The lists of every object and of every object and scheme document, in one pass, by key
    // (object key, or object key, separator and scheme).
    void readTaxationUnits();
    // One measured point of the location information, as it is written.
    struct PointRow {
        QString objectNumber, numberBegin, numberEnd, lineDirection, lineLength, longitude,
            latitude;
        QString angle;  // the azimuth as the host stored it
    };
    // The points of the tie lines and of the contours, by object key.
    struct Points {
        QHash<QString, QList<PointRow>> bindings, contours;
    };
    // The points of every object in one pass.
    Points readPoints();
    // A text of the header, or the dictionary's Content when the query has no such column.
    QString lookedUp(const QString& column, const QString& table, const QString& id);

    // Gives every attached document its name inside "files" (the schemes' fileID and the
    // attachments' entries name it alike).
    void claimAttachments();

    db::Query* qDec;
    db::Query* qUsageTypes;
    db::Query* qData;
    std::optional<DataColumns> data_;
    std::optional<AttachmentFiles> files_;
    QHash<qint64, QString> attachmentNames_;  // Documents ID -> name inside "files"
    // Documents ID -> the version of the row the entry and the file are written from.
    QHash<qint64, StoredFileRow> attachmentRows_;
    // The taxation-unit lists, read on first use.
    std::optional<QHash<QString, QString>> unitsByObject_, unitsByScheme_;
};
