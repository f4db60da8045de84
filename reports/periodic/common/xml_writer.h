#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

#include "core/attachment_files.h"
#include "core/dac/header_places.h"
#include "core/routines.h"
#include "platform/xml/document.h"
#include "reports/periodic/common/value_limits.h"
#include "reports/periodic/common/xml_profile.h"
#include "reports/xml_common/xml_tags.h"

class QWidget;
class TdmFDac;
namespace db {
class Field;
class Query;
}

namespace periodic {

// One forest user as the writers read it: the Partners row, with the representative (the
// signer) in its Emp_ columns and the document that gives the representative's authority.
// A missing row reads as a juridical person (type 0) with empty values.
struct PartnerValues {
    int type = 0;  // PartnerType_ID: 0 juridical person, 1 physical person, 2 entrepreneur
    QString orgName, firstName, lastName, partmonic, inn, ogrn;
    QString empFirstName, empLastName, empPartmonic, empPost, empPhone, empEmail, empAddress;
    QVariant documentId;                     // Document_ID: the identity document (NULL: none)
    QString authorityName, authorityNumber;  // Doc_Name, Doc_Number of the authority document
    QVariant authorityDate;                  // its Doc_Date (NULL: none)
};

// A Documents row: the contract or an identity document. A missing row gives empty values.
struct DocumentValues {
    QString name, series, number;
    QString date;  // Doc_Date as stored (ISO text), empty when NULL
};

// The location columns of a row dataset.
struct LocationValues {
    QString forestryId, forestry, subForestryId, subForestry, tractId, tract;
    QString quarter, taxationUnit, cuttingArea;
};

// One row of a document's attachment table joined with Documents. The bytes a project stores
// are not read into it: the writer reads them by documentId, a piece at a time, as it writes
// the file; a writer without a database is given the bytes themselves.
struct AttachmentValues {
    qint64 id = 0;  // the attachment table's ID (the row number of messages)
    QString fileName, fileExt;
    std::optional<QByteArray> fileObj, fileSign;  // given bytes; nullopt: none given
    qint64 documentId = 0;      // Documents.ID
    bool storedObj = false;     // the row's File_Obj is not NULL
    bool storedSign = false;    // the row's File_Sign is not NULL
    bool documentGone = false;  // the row names a document the project no longer has
};

// The reason of "Ошибка XML-файла:" wrapped, and a value trimmed, as every document does.
using ::trimValue;
using ::wrapReason;

// The text a column of a dataset is written with: a number in plain decimal notation (the
// documents' decimal elements take no exponent: 5e-6 is "0.000005"), any other value as the
// dataset gives it; empty for NULL or a column the dataset lacks.
QString fieldText(const db::Query& q, const QString& field);
// The same for a field already found (a writer that reads many rows finds its fields once).
QString fieldText(const db::Field& f);

// The value of a column of a dataset's current row; an invalid value for a column the dataset
// lacks.
QVariant fieldValue(const db::Query& q, const QString& field);

// The skeleton of the periodic documents' writers: the XML output folder, the document frame,
// the tag routines with the first-error rule, the shared blocks and the validation. Each
// document's writer derives from it, names its profile and writes its own sections.
//
// One writer serves one export: CreateXml once, CheckXml at most once. It owns its document
// and nothing else; the owner window and the datasets it reads stay the caller's.
class TXmlPeriodicWriter {
  public:
    // The writer of an export: builds into the connection module's XML document, names the
    // module's window as the owner of what it finds and reads the project database through it.
    // REQUIRES: profile and dm outlive the writer.
    TXmlPeriodicWriter(const TXmlDocumentProfile& profile, TdmFDac* dm);
    // A writer without database (the value blocks only): builds into a document of its own.
    // owner (the window of the dialog's boxes) may be null; appPath is the log's folder.
    TXmlPeriodicWriter(const TXmlDocumentProfile& profile, QWidget* owner, QString appPath);
    virtual ~TXmlPeriodicWriter();
    TXmlPeriodicWriter(const TXmlPeriodicWriter&) = delete;
    TXmlPeriodicWriter& operator=(const TXmlPeriodicWriter&) = delete;

    // The name the save dialog proposes for the target: "<root>_<guid>".
    QString proposedName() const;

    // Creates the XML output folder target (the caller's choice, asked with proposedName) and
    // its "files" subfolder, builds the document and saves it as "<root>.xml" there. False
    // for an empty target (the choice was cancelled: nothing created, nothing found); true
    // when the document was saved, with or without errors (see CheckOK, findings). Failures
    // (a file that cannot be written, a database error) are exceptions; the folder then stays
    // as it was: the document and its attachments take their names together at the end
    // (ExportFiles). The writer shows nothing: the caller decides what to show of findings().
    bool CreateXml(const QString& target);

    // Validates the saved document against the schema file. Empty text when valid, otherwise
    // "Ошибка XML-файла:", the file, and the first reason wrapped at 55 characters. A schema
    // that cannot be loaded is base::Error.
    QString CheckXml(const QString& xsdName) const;

    // True when CreateXml starts; false after the first missing required value and after any
    // failed pattern or fixed check. The caller clears it after a failed validation.
    bool CheckOK = true;

    QString XmlPath;  // the XML output folder, ending with '/'
    QString imgPath;  // XmlPath + "files/"
    QString XmlFile;  // the saved document; empty until CreateXml has saved it
    QString DocGUID;  // the document's identifier, made with the writer

    // What the writer found wrong, in order: the first missing value, each failed check.
    xmlcommon::Findings& findings() { return findings_; }

    const TXmlDocumentProfile& profile() const { return profile_; }
    const xml::Document& document() const { return *doc_; }
    QWidget* owner() const { return owner_; }
    const QString& appPath() const { return appPath_; }

  protected:
    // The document's own sections, appended to the document element in order.
    virtual void xml_Sections(xml::Element root) = 0;

    // --- Tag routines. NodeContent is the field's caption in messages; Row is 0 for header
    // values and the row's ID for values of a table row.

    // The row being written, while the result lives, named as the section's other messages name
    // it: a text refused where the routine is given no row names this one.
    [[nodiscard]] xmlcommon::TagWriter::RowInWriting rowInWriting(QString row) {
        return {tags_, std::move(row)};
    }

    // A text element: the trimmed value; empty and required reports (first error only).
    void xml_tag_str(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                     const QString& NodeValue, qint64 Row, TTagRefTypes TagType);
    // A number element: the value unchanged, "0" when empty; without a flag "0" is left out.
    void xml_tag_num(xml::Element Root, const QString& NodeName, const QString& NodeValue,
                     TTagRefTypes TagType);
    // The same for a value the agency's type limits: a value beyond it is reported with the
    // caption and RowName (empty for a header value), by the first-error rule, and written as
    // it stands, never cut to fit.
    void xml_tag_num(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                     const QString& NodeValue, const QString& RowName, TTagRefTypes TagType,
                     const DecimalType& type);
    // A date element as "yyyy-mm-dd"; IsNull (or an invalid date) counts as empty.
    void xml_tag_date(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                      bool IsNull, const QDate& NodeValue, qint64 Row, TTagRefTypes TagType);
    // The same from a field value (ReadStoredDate): NULL, a QDate/QDateTime, ISO text or the
    // shown dd.mm.yyyy; a stored text that is not a date is reported with the caption (the
    // element name without one) and the element is treated as empty.
    void xml_tag_date(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                      const QVariant& NodeValue, qint64 Row, TTagRefTypes TagType);
    // A reference element; the code (not trimmed) is the value tested.
    void xml_tag_ref(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                     const QString& NodeValueCode, const QString& NodeValueContent, qint64 Row,
                     TTagRefTypes TagType);
    // An element with the attributes id, name, description, in this order, always present.
    xml::Element xml_Reference(xml::Element Root, const QString& NodeName, const QString& Id,
                               const QString& Name, const QString& Desc);

    // --- Shared blocks, from values read by the caller.

    void xml_serviceInfo(xml::Element Root);
    void xml_Period(xml::Element Root, bool dbNull, const QDate& dBegin, bool deNull,
                    const QDate& dEnd);
    // The period from the two date fields' values, read as xml_tag_date reads them.
    void xml_Period(xml::Element Root, const QVariant& dBegin, const QVariant& dEnd);
    void xml_Location(xml::Element Root, const LocationValues& v, qint64 RowIdx, bool IsCutting);
    // The forest user; identity is the person's identity document (reproduction form only).
    void xml_Partner(xml::Element Root, const PartnerValues& p, const DocumentValues& identity);
    void xml_Contract(xml::Element Root, const DocumentValues& contract,
                      const QString& registrationNumber, const QVariant& registrationDate);
    void xml_SignerData(xml::Element Root, const PartnerValues& p, const QVariant& signerDate);
    void xml_IdentityDocument(xml::Element Root, const DocumentValues& d);
    // "attachments" with one "file" per usable row; the files go to imgPath, each under a
    // name of its own (AttachmentFiles).
    void xml_Attachments(xml::Element Root, const QList<AttachmentValues>& rows);

    // --- The same blocks read from the project database (REQUIRES: a connection module).

    // The location of the current row of ds.
    void xml_Location(xml::Element Root, const db::Query& ds, qint64 RowIdx, bool IsCutting);
    // The forest user of the Partners row Idx (with its identity document).
    void xml_Partner(xml::Element Root, qint64 Idx);
    // The contract: the Documents row Id (text), with the header's registration values.
    void xml_Contract(xml::Element Root, const QString& Id, const QString& registrationNumber,
                      const QVariant& registrationDate);
    // The signer: the representative of the Partners row Idx, and the header's signing date.
    void xml_SignerData(xml::Element Root, qint64 Idx, const QVariant& signerDate);
    // The rows of the profile's attachment table joined with Documents.
    void xml_Attachments(xml::Element Root);

    // The forest user's "ct:inn" (tested by the pattern of the partner type, then written
    // whatever the test gave) and "ct:ogrn" (only when given), in the order of the type.
    void xml_PartnerIds(xml::Element person, const PartnerValues& p);
    // The forest user's "ct:address" and "ct:contactInformation" (phone and e-mail), each only
    // when given.
    void xml_PartnerContacts(xml::Element person, const PartnerValues& p);
    // A check that reports every failure: clears CheckOK and records the message.
    void reportFailure(const QString& message);
    // The whole value tested by the pattern (CheckByPattern); a mismatch is reported every
    // time with the value in place of the message's "%s".
    void checkPattern(const QString& value, const QString& pattern, const QString& message);
    // Reports, every time, each place of the header that its dictionary ties to another
    // subject than the header's subjectId, naming both (REQUIRES: a connection module).
    void checkHeaderPlaces(const QString& subjectId, const QList<headerplaces::Place>& places);
    // A check under the first-error rule of the tag routines: clears CheckOK, and shows the
    // message only when it is the document's first failure.
    void firstFailure(const QString& message);
    // The agency's limits of a text, checked under the same rule: a value (as it is written)
    // longer than maxLength, or not empty and none of allowed, is reported with the caption and
    // RowName (empty for a header value). The caller writes it as it stands all the same,
    // never cut or reworded.
    void checkLength(const QString& caption, const QString& RowName, const QString& value,
                     int maxLength);
    void checkEnumeration(const QString& caption, const QString& RowName, const QString& value,
                          const QStringList& allowed);
    // Appends an element under the profile's naming rule (TXmlDocumentProfile::bareNames).
    xml::Element appendElement(xml::Element Root, const QString& NodeName);
    // Appends a text element. A text it cannot file unchanged (xmlcommon::refusalOf) is a
    // finding naming the element, or the field NodeContent and its Row (0: a header value), and
    // the element stays empty; characters XML does not allow at the ends are removed and logged.
    xml::Element appendText(xml::Element Root, const QString& NodeName, const QString& value);
    xml::Element appendText(xml::Element Root, const QString& NodeName, const QString& value,
                            const QString& NodeContent, qint64 Row);

    // The files of the export being written (CreateXml): every file of the output folder is
    // staged there and placed with the document.
    ExportFiles& exportFiles();

  protected:
    TdmFDac* dm = nullptr;  // the connection module (not owned); null without database

  private:
    const TXmlDocumentProfile& profile_;
    QWidget* owner_;
    QString appPath_;
    // The tag routines under the profile's naming rule; a missing value is named by its row.
    xmlcommon::Findings findings_{CheckOK};
    xmlcommon::TagWriter tags_{findings_, appPath_, xmlcommon::PlaceForm::Row, profile_.bareNames};
    xml::Document ownDoc_;
    xml::Document* doc_;  // dm->xml, or ownDoc_
    ExportFiles* exportFiles_ = nullptr;
    std::unique_ptr<ExportFiles> ownExportFiles_;
};

// Readers of the values the shared blocks write. They read through the connection module
// with the keys bound as parameters; a missing row gives empty values (a partner of type 0).
PartnerValues readPartner(TdmFDac& dm, qint64 id);
DocumentValues readDocument(TdmFDac& dm, const QVariant& id);
QList<AttachmentValues> readAttachments(TdmFDac& dm, const QString& attachmentTable);
// The location columns of the current row (a column the dataset lacks reads as empty).
LocationValues locationOf(const db::Query& ds);

// The location columns of a dataset, found once, for a writer that reads them in every row.
// REQUIRES: the dataset keeps its fields (it is neither closed nor refreshed) while this lives.
class LocationFields {
  public:
    explicit LocationFields(const db::Query& ds);
    // The values of the current row, as locationOf reads them.
    LocationValues values() const;

  private:
    const db::Field* forestryId_;
    const db::Field* forestry_;
    const db::Field* subForestryId_;
    const db::Field* subForestry_;
    const db::Field* tractId_;
    const db::Field* tract_;
    const db::Field* quarter_;
    const db::Field* taxationUnit_;
    const db::Field* cuttingArea_;
};

}  // namespace periodic
