// The writer on a connection module: the shared blocks read from the project database.

#include "core/dac/dm_fdac.h"
#include "platform/base/datetime.h"
#include "platform/base/format.h"
#include "platform/db/query.h"
#include "reports/periodic/common/xml_writer.h"

namespace periodic {

namespace {

// A column the query lacks gives empty text. Unlike fieldText, a number comes out as asString
// gives it, with no plain-decimal rewrite.
QString textOf(const db::Query& q, const QString& column) {
    const db::Field* f = q.findField(column);
    return f ? f->asString() : QString();
}

// A date column as stored: ISO text (a date the layer typed, or the text as kept).
QString storedDateOf(const db::Query& q, const QString& column) {
    // NULL and a missing column both give empty text. readPartner turns that into a NULL date, and
    // DocumentValues keeps it as empty text.
    const db::Field* f = q.findField(column);
    if (!f || f->isNull()) {
        return QString();
    }
    const QVariant v = f->value();
    // A typed date goes through base::storedDate, and a date-time keeps only its date part. Any
    // other type, such as stored text, is returned unchanged, without being parsed or checked.
    if (v.typeId() == QMetaType::QDate) {
        return base::storedDate(v.toDate());
    }
    if (v.typeId() == QMetaType::QDateTime) {
        return base::storedDate(v.toDateTime().date());
    }
    return v.toString();
}

}  // namespace

// dm must not be null: it is dereferenced for the owner window, the application path and the XML
// document the writer builds into. tags_ is built from profile_ and appPath_, which are declared
// before it and so are set first.
TXmlPeriodicWriter::TXmlPeriodicWriter(const TXmlDocumentProfile& profile, TdmFDac* dm_p)
    : DocGUID(NewGuidStr()),
      dm(dm_p),
      profile_(profile),
      owner_(dm_p->ownerWindow()),
      appPath_(dm_p->AppPath),
      doc_(&dm_p->xml) {}

PartnerValues readPartner(TdmFDac& dm, qint64 id) {
    // The id is bound as a 64-bit parameter. The Left Join keeps a partner whose Emp_Document_ID
    // names no Documents row; the Doc_ columns then read as empty.
    const auto q = dm.OpenSQL(
        QStringLiteral(
            "Select p.PartnerType_ID, p.Org_Name, p.FirstName, p.LastName, p.Partmonic, p.Inn, "
            "p.Ogrn, p.Document_ID, p.Emp_FirstName, p.Emp_LastName, p.Emp_Partmonic, p.Emp_Post, "
            "p.Emp_Phone, p.Emp_Email, p.Emp_Address, d.Doc_Name, d.Doc_Number, d.Doc_Date "
            "From Partners p Left Join Documents d On p.Emp_Document_ID = d.ID Where p.ID = :ID"),
        {}, {QVariant::fromValue<qlonglong>(id)});
    PartnerValues p;
    // No such partner gives the default values: type 0 with every text empty.
    if (q->isEmpty()) {
        return p;
    }
    const db::Field& type = q->fieldByName(QStringLiteral("PartnerType_ID"));
    // A NULL type counts as 0, the same as a missing row.
    p.type = type.isNull() ? 0 : type.asInt();
    p.orgName = textOf(*q, QStringLiteral("Org_Name"));
    p.firstName = textOf(*q, QStringLiteral("FirstName"));
    p.lastName = textOf(*q, QStringLiteral("LastName"));
    p.partmonic = textOf(*q, QStringLiteral("Partmonic"));
    p.inn = textOf(*q, QStringLiteral("Inn"));
    p.ogrn = textOf(*q, QStringLiteral("Ogrn"));
    p.documentId = fieldValue(*q, QStringLiteral("Document_ID"));
    p.empFirstName = textOf(*q, QStringLiteral("Emp_FirstName"));
    p.empLastName = textOf(*q, QStringLiteral("Emp_LastName"));
    p.empPartmonic = textOf(*q, QStringLiteral("Emp_Partmonic"));
    p.empPost = textOf(*q, QStringLiteral("Emp_Post"));
    p.empPhone = textOf(*q, QStringLiteral("Emp_Phone"));
    p.empEmail = textOf(*q, QStringLiteral("Emp_Email"));
    p.empAddress = textOf(*q, QStringLiteral("Emp_Address"));
    p.authorityName = textOf(*q, QStringLiteral("Doc_Name"));
    p.authorityNumber = textOf(*q, QStringLiteral("Doc_Number"));
    const QString authorityDate = storedDateOf(*q, QStringLiteral("Doc_Date"));
    // An empty stored date becomes an invalid QVariant, so callers see no date at all rather than
    // empty text.
    p.authorityDate = authorityDate.isEmpty() ? QVariant() : QVariant(authorityDate);
    return p;
}

DocumentValues readDocument(TdmFDac& dm, const QVariant& id) {
    DocumentValues d;
    // A NULL, invalid or empty key runs no query and gives the empty values.
    if (id.isNull() || !id.isValid() || id.toString().isEmpty()) {
        return d;
    }
    // The key is compared exactly, as text bound as a parameter.
    const auto q = dm.OpenSQL(
        QStringLiteral("Select Doc_Name, Doc_Series, Doc_Number, Doc_Date From Documents "
                       "Where ID = :ID"),
        {}, {id.toString()});
    if (q->isEmpty()) {
        return d;
    }
    d.name = textOf(*q, QStringLiteral("Doc_Name"));
    d.series = textOf(*q, QStringLiteral("Doc_Series"));
    d.number = textOf(*q, QStringLiteral("Doc_Number"));
    d.date = storedDateOf(*q, QStringLiteral("Doc_Date"));
    return d;
}

QList<AttachmentValues> readAttachments(TdmFDac& dm, const QString& attachmentTable) {
    // The table name is the document's own constant, never a value from outside. A row whose
    // document is gone is kept, so that the writer can name it.
    const auto q = dm.OpenSQL(
        QStringLiteral(
            "Select at.ID, at.Attachment_ID, dc.ID as Doc_ID, File_Ext, File_Name, "
            "typeof(File_Obj) <> 'null' as Has_File_Obj, typeof(File_Sign) <> 'null' as "
            "Has_File_Sign From %s at Left Join Documents dc On at.Attachment_ID = dc.ID "
            "Where dc.ID Is Null And at.Attachment_ID Is Not Null Or File_Name Is Not Null"),
        {attachmentTable});
    QList<AttachmentValues> rows;
    // In the Where clause, And binds before Or. A row is taken when it names an attachment
    // document that Documents lacks, or whenever it has a File_Name.
    for (q->first(); !q->eof(); q->next()) {
        AttachmentValues a;
        a.id = q->fieldByName(QStringLiteral("ID")).asInteger();
        // Doc_ID is NULL exactly when the Left Join found no document. documentId then holds
        // whatever asInteger gives for NULL, so documentGone has to be checked first.
        a.documentGone = q->fieldByName(QStringLiteral("Doc_ID")).isNull();
        a.documentId = q->fieldByName(QStringLiteral("Doc_ID")).asInteger();
        a.fileExt = textOf(*q, QStringLiteral("File_Ext"));
        a.fileName = textOf(*q, QStringLiteral("File_Name"));
        // The typeof tests only tell whether File_Obj and File_Sign hold something. The bytes
        // themselves are not fetched by this query.
        a.storedObj = q->fieldByName(QStringLiteral("Has_File_Obj")).asInteger() != 0;
        a.storedSign = q->fieldByName(QStringLiteral("Has_File_Sign")).asInteger() != 0;
        rows << a;
    }
    return rows;
}

LocationValues locationOf(const db::Query& ds) {
    LocationValues v;
    // Each column is looked up by name on every call; a writer that reads many rows uses
    // LocationFields instead.
    v.forestryId = textOf(ds, QStringLiteral("Forestry_ID"));
    v.forestry = textOf(ds, QStringLiteral("Forestry"));
    v.subForestryId = textOf(ds, QStringLiteral("SubForestry_ID"));
    v.subForestry = textOf(ds, QStringLiteral("SubForestry"));
    v.tractId = textOf(ds, QStringLiteral("Tract_ID"));
    v.tract = textOf(ds, QStringLiteral("Tract"));
    v.quarter = textOf(ds, QStringLiteral("Quarter"));
    v.taxationUnit = textOf(ds, QStringLiteral("TaxationUnit"));
    v.cuttingArea = textOf(ds, QStringLiteral("CuttingArea"));
    return v;
}

// A pointer is null when the dataset lacks that column, and values() then gives empty text for it.
LocationFields::LocationFields(const db::Query& ds)
    : forestryId_(ds.findField(QStringLiteral("Forestry_ID"))),
      forestry_(ds.findField(QStringLiteral("Forestry"))),
      subForestryId_(ds.findField(QStringLiteral("SubForestry_ID"))),
      subForestry_(ds.findField(QStringLiteral("SubForestry"))),
      tractId_(ds.findField(QStringLiteral("Tract_ID"))),
      tract_(ds.findField(QStringLiteral("Tract"))),
      quarter_(ds.findField(QStringLiteral("Quarter"))),
      taxationUnit_(ds.findField(QStringLiteral("TaxationUnit"))),
      cuttingArea_(ds.findField(QStringLiteral("CuttingArea"))) {}

LocationValues LocationFields::values() const {
    // Same rule as textOf, with the lookup already done.
    const auto text = [](const db::Field* f) { return f ? f->asString() : QString(); };
    LocationValues v;
    v.forestryId = text(forestryId_);
    v.forestry = text(forestry_);
    v.subForestryId = text(subForestryId_);
    v.subForestry = text(subForestry_);
    v.tractId = text(tractId_);
    v.tract = text(tract_);
    v.quarter = text(quarter_);
    v.taxationUnit = text(taxationUnit_);
    v.cuttingArea = text(cuttingArea_);
    return v;
}

void TXmlPeriodicWriter::xml_Location(xml::Element Root, const db::Query& ds, qint64 RowIdx,
                                      bool IsCutting) {
    // Reads the current row's columns and hands them to the value overload, which holds the
    // block's rules.
    xml_Location(Root, locationOf(ds), RowIdx, IsCutting);
}

void TXmlPeriodicWriter::xml_Partner(xml::Element Root, qint64 Idx) {
    const PartnerValues p = readPartner(*dm, Idx);
    // The identity document is read only for the reproduction form and partner types 1 and 2
    // (physical person and entrepreneur). Every other case passes empty DocumentValues.
    const bool needsIdentity =
        profile_.partnerForm == TXmlDocumentProfile::PartnerForm::Reproduction &&
        (p.type == 1 || p.type == 2);
    xml_Partner(Root, p, needsIdentity ? readDocument(*dm, p.documentId) : DocumentValues());
}

void TXmlPeriodicWriter::xml_Contract(xml::Element Root, const QString& Id,
                                      const QString& registrationNumber,
                                      const QVariant& registrationDate) {
    // The text Id converts to a QVariant, so an empty Id reads no row and gives an empty contract.
    xml_Contract(Root, readDocument(*dm, Id), registrationNumber, registrationDate);
}

void TXmlPeriodicWriter::xml_SignerData(xml::Element Root, qint64 Idx, const QVariant& signerDate) {
    // Reads the same Partners row as xml_Partner, again; the signer comes from its Emp_ columns
    // and its authority document.
    xml_SignerData(Root, readPartner(*dm, Idx), signerDate);
}

void TXmlPeriodicWriter::xml_Attachments(xml::Element Root) {
    // Reads the table the profile names and writes its rows through the value overload.
    xml_Attachments(Root, readAttachments(*dm, profile_.attachmentTable));
}

}  // namespace periodic
