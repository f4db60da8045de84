/*
 * Implements the skeleton shared by the periodic writers: dataset values as text, the export run,
 * the checks, and thin wrappers that pass each tag call to the TagWriter with the row as its
 * place. CreateXml drives an export: it clears the findings, makes the output folder and its files
 * subfolder, parses the profile's root literal and lets the derived writer append its sections. It
 * then stages and commits the file through ExportFiles. A check reports either through
 * firstFailure, which shows only the document's first failure, or through reportFailure, which
 * records each one. CheckXml validates the file CreateXml saved.
 */
#include "reports/periodic/common/xml_writer.h"

#include <QDateTime>

#include "core/dac/stored_files.h"
#include "core/log.h"
#include "core/routines.h"
#include "platform/base/datetime.h"
#include "platform/base/format.h"
#include "platform/base/number.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/xml/schema.h"
#include "reports/xml_common/value_limits.h"
#include "reports/xml_common/xml_tags.h"

namespace periodic {

QString fieldText(const db::Query& q, const QString& field) {
    const db::Field* f = q.findField(field);
    return f != nullptr ? fieldText(*f) : QString();
}

QString fieldText(const db::Field& f) {
    const QVariant v = f.value();
    // Doubles and floats take plain decimal notation, so 5e-6 is written "0.000005". Any other
    // type is turned into text by the field itself.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        return base::numberToPlainText(v.toDouble());
    }
    return f.textOf(v);
}

QVariant fieldValue(const db::Query& q, const QString& field) {
    const db::Field* f = q.findField(field);
    return f != nullptr ? f->value() : QVariant();
}

// dm stays null, so the database blocks and checkHeaderPlaces cannot be used. The document is
// ownDoc_, owned by this object.
TXmlPeriodicWriter::TXmlPeriodicWriter(const TXmlDocumentProfile& profile, QWidget* owner,
                                       QString appPath)
    : DocGUID(NewGuidStr()),
      profile_(profile),
      owner_(owner),
      appPath_(std::move(appPath)),
      doc_(&ownDoc_) {}

TXmlPeriodicWriter::~TXmlPeriodicWriter() = default;

QString TXmlPeriodicWriter::proposedName() const {
    // With root forestUsageReport this gives "forestUsageReport_" followed by DocGUID, the same
    // GUID that xml_serviceInfo writes as ct:guid.
    return base::format(QStringLiteral("%s_%s"), {profile_.root, DocGUID});
}

bool TXmlPeriodicWriter::CreateXml(const QString& chosen) {
    // A cancelled choice returns before anything is reset or created, so the findings and paths
    // stay as they were.
    if (chosen.isEmpty()) {
        return false;
    }
    // The document and every file it names are read from one state of the project.
    std::optional<ExportSnapshot> snapshot;
    if (dm != nullptr) {
        // The snapshot lives until CreateXml returns and covers every read made while the sections
        // are written. A writer without a database takes none.
        snapshot.emplace(*dm);
    }
    // A stored text of another code page reaches the tag routines as it is stored, to be told.
    const db::KeepStoredBytes keep;
    // Numbers become text through base::numberToText, which always writes '.': nothing of
    // the process's number formatting is switched here.
    findings_.reset();
    // MakeDir creates the last level of a path named without a trailing separator.
    QString folder = chosen;
    // Trailing slashes are cut, but at least one character is kept: "out/x//" becomes "out/x", and
    // "/" stays "/".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    xmlcommon::makeDir(folder, findings_);
    // XmlPath ends with exactly one '/', and imgPath is the files subfolder under it.
    XmlPath = folder + QLatin1Char('/');
    xmlcommon::makeDir(XmlPath + QStringLiteral("files"), findings_);
    imgPath = XmlPath + QStringLiteral("files/");

    // The document and its attachments replace an earlier export's files as one.
    ExportFiles out(XmlPath);
    // exportFiles() hands out this local object while the sections are written. Forget sets the
    // pointer back to null on every exit, exceptions included, so exportFiles() never returns the
    // destroyed out.
    exportFiles_ = &out;
    struct Forget {
        ExportFiles*& files;
        ~Forget() { files = nullptr; }
    } forget{exportFiles_};

    // setContent replaces whatever the document held, which matters when it is the connection
    // module's shared document. The derived sections are then appended under the parsed root.
    doc_->setContent(rootLiteral(profile_));
    doc_->setEncoding(QStringLiteral("UTF-8"));
    xml_Sections(doc_->root());

    const QString name = profile_.root + QStringLiteral(".xml");
    // The document is staged after the sections have staged their files, and commit places them
    // all together. XmlFile is set only after commit, so it stays empty when staging or commit
    // throws.
    out.stage(name, doc_->toBytes());
    out.commit();
    XmlFile = XmlPath + name;
    return true;
}

ExportFiles& TXmlPeriodicWriter::exportFiles() {
    // The object is created on the first such call, with the XmlPath of that moment (which may be
    // empty), and later calls reuse it.
    if (exportFiles_ == nullptr) {
        // Blocks built without CreateXml: their files are staged and never placed.
        ownExportFiles_ = std::make_unique<ExportFiles>(XmlPath);
        exportFiles_ = ownExportFiles_.get();
    }
    return *exportFiles_;
}

QString TXmlPeriodicWriter::CheckXml(const QString& xsdName) const {
    // Only the first reason is shown; the rest of the list is dropped.
    const QStringList reasons = xml::validate(XmlFile, xsdName);
    if (reasons.isEmpty()) {
        return QString();
    }
    return QStringLiteral("Ошибка XML-файла:\r\n") + XmlFile + QStringLiteral("\r\n\r\n") +
           wrapReason(reasons.first());
}

void TXmlPeriodicWriter::reportFailure(const QString& message) {
    findings_.failure(message);
}

void TXmlPeriodicWriter::checkPattern(const QString& value, const QString& pattern,
                                      const QString& message) {
    // CheckByPattern is given CheckOK. Any non-empty text it returns is recorded, however many
    // times the check fails.
    if (const QString failure = CheckByPattern(CheckOK, value, pattern, message);
        !failure.isEmpty()) {
        reportFailure(failure);
    }
}

void TXmlPeriodicWriter::checkHeaderPlaces(const QString& subjectId,
                                           const QList<headerplaces::Place>& places) {
    // Dereferences dm, so it needs the database constructor. Each mismatch is recorded on its own.
    for (const QString& message : headerplaces::Mismatches(*dm, subjectId, places)) {
        reportFailure(message);
    }
}

void TXmlPeriodicWriter::firstFailure(const QString& message) {
    findings_.firstFailure(message);
}

void TXmlPeriodicWriter::checkLength(const QString& caption, const QString& RowName,
                                     const QString& value, int maxLength) {
    if (!FitsLength(value, maxLength)) {
        firstFailure(LengthMessage(caption, RowName, value, maxLength));
    }
}

void TXmlPeriodicWriter::checkEnumeration(const QString& caption, const QString& RowName,
                                          const QString& value, const QStringList& allowed) {
    // An empty value passes; whether a value must be present is left to the tag routine's required
    // flag.
    if (!value.isEmpty() && !allowed.contains(value)) {
        firstFailure(EnumerationMessage(caption, RowName, value, allowed));
    }
}

xml::Element TXmlPeriodicWriter::appendElement(xml::Element Root, const QString& NodeName) {
    return tags_.appendElement(Root, NodeName);
}

xml::Element TXmlPeriodicWriter::appendText(xml::Element Root, const QString& NodeName,
                                            const QString& value) {
    return tags_.appendText(Root, NodeName, value);
}

xml::Element TXmlPeriodicWriter::appendText(xml::Element Root, const QString& NodeName,
                                            const QString& value, const QString& NodeContent,
                                            qint64 Row) {
    // Header and row values alike get the place {0, Row}, with Row 0 for a header value.
    return tags_.appendText(Root, NodeName, value, NodeContent, {0, Row});
}

void TXmlPeriodicWriter::xml_tag_str(xml::Element Root, const QString& NodeName,
                                     const QString& NodeContent, const QString& NodeValue,
                                     qint64 Row, TTagRefTypes TagType) {
    tags_.xml_tag_str(Root, NodeName, NodeContent, NodeValue, {0, Row}, TagType);
}

void TXmlPeriodicWriter::xml_tag_num(xml::Element Root, const QString& NodeName,
                                     const QString& NodeValue, TTagRefTypes TagType) {
    tags_.xml_tag_num(Root, NodeName, NodeValue, TagType);
}

void TXmlPeriodicWriter::xml_tag_num(xml::Element Root, const QString& NodeName,
                                     const QString& NodeContent, const QString& NodeValue,
                                     const QString& RowName, TTagRefTypes TagType,
                                     const DecimalType& type) {
    // The check only reports; the value is written as it stands even when it does not fit the
    // type.
    if (!FitsDecimal(NodeValue, type)) {
        firstFailure(DecimalMessage(NodeContent, RowName, NodeValue, type));
    }
    xml_tag_num(Root, NodeName, NodeValue, TagType);
}

void TXmlPeriodicWriter::xml_tag_date(xml::Element Root, const QString& NodeName,
                                      const QString& NodeContent, bool IsNull,
                                      const QDate& NodeValue, qint64 Row, TTagRefTypes TagType) {
    tags_.xml_tag_date(Root, NodeName, NodeContent, IsNull, NodeValue, {0, Row}, TagType);
}

void TXmlPeriodicWriter::xml_tag_date(xml::Element Root, const QString& NodeName,
                                      const QString& NodeContent, const QVariant& NodeValue,
                                      qint64 Row, TTagRefTypes TagType) {
    tags_.xml_tag_date(Root, NodeName, NodeContent, NodeValue, {0, Row}, TagType);
}

void TXmlPeriodicWriter::xml_tag_ref(xml::Element Root, const QString& NodeName,
                                     const QString& NodeContent, const QString& NodeValueCode,
                                     const QString& NodeValueContent, qint64 Row,
                                     TTagRefTypes TagType) {
    tags_.xml_tag_ref(Root, NodeName, NodeContent, NodeValueCode, NodeValueContent, {0, Row},
                      TagType);
}

xml::Element TXmlPeriodicWriter::xml_Reference(xml::Element Root, const QString& NodeName,
                                               const QString& Id, const QString& Name,
                                               const QString& Desc) {
    return tags_.xml_Reference(Root, NodeName, Id, Name, Desc);
}

void TXmlPeriodicWriter::xml_serviceInfo(xml::Element Root) {
    xml::Element info = appendElement(Root, QStringLiteral("serviceInfo"));
    // Four children in fixed order: the product title, the profile's version, the root name as the
    // document name, and DocGUID.
    appendText(info, QStringLiteral("ct:provider"), kProductTitle);
    appendText(info, QStringLiteral("ct:version"), profile_.version);
    appendText(info, QStringLiteral("ct:name"), profile_.root);
    appendText(info, QStringLiteral("ct:guid"), DocGUID);
}

void TXmlPeriodicWriter::xml_Period(xml::Element Root, const QVariant& dBegin,
                                    const QVariant& dEnd) {
    xml::Element period = appendElement(Root, QStringLiteral("period"));
    xml_tag_date(period, QStringLiteral("ct:begin"), QStringLiteral("Начальная дата"), dBegin, 0,
                 {rtIsRequired});
    xml_tag_date(period, QStringLiteral("ct:end"), QStringLiteral("Конечная дата"), dEnd, 0,
                 {rtIsRequired});
    // A period over New Year is a period like any other; one that ends before it begins is
    // named (the date boxes do not tie the two together), and filed as it stands.
    if (const QString reversed = xmlcommon::ReversedPeriodMessage(ReadStoredDate(dBegin).date(),
                                                                  ReadStoredDate(dEnd).date());
        !reversed.isEmpty()) {
        // This uses reportFailure, not firstFailure, so a reversed period is named even after an
        // earlier missing value. Both dates are re-read with ReadStoredDate for the comparison.
        reportFailure(reversed);
    }
}

void TXmlPeriodicWriter::xml_Period(xml::Element Root, bool dbNull, const QDate& dBegin,
                                    bool deNull, const QDate& dEnd) {
    // Unlike the QVariant overload, this one does not check the order of the two dates.
    xml::Element period = appendElement(Root, QStringLiteral("period"));
    xml_tag_date(period, QStringLiteral("ct:begin"), QStringLiteral("Начальная дата"), dbNull,
                 dBegin, 0, {rtIsRequired});
    xml_tag_date(period, QStringLiteral("ct:end"), QStringLiteral("Конечная дата"), deNull, dEnd, 0,
                 {rtIsRequired});
}

}  // namespace periodic
