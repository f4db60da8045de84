/*
 * Builds the forest development project XML document from the project database and reports every
 * missing or refused value to the shared findings. build opens the header row first, because
 * header() and headerValue() read it. It then writes the service info, preamble, general part,
 * forest use and attachments, in document order. Every captioned value goes through the tag
 * routines, which report a refused value with its section (page) and row. Tabular sections share
 * one path: rowSection opens the table, sectionTable numbers the section and writes its content
 * description, and writeCells turns each database row into elements from a list of cell specs.
 */
#include "reports/development_project/xml/writer.h"

#include <QRegularExpression>
#include <optional>

#include "core/attachment_files.h"
#include "core/dac/dm_fdac.h"
#include "core/dac/header_places.h"
#include "core/dac/stored_files.h"
#include "core/log.h"
#include "core/product.h"
#include "core/routines.h"
#include "platform/base/datetime.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/number.h"
#include "platform/base/path.h"
#include "platform/db/query.h"
#include "reports/development_project/xml/xml_development_project.h"
#include "reports/xml_common/value_limits.h"

namespace devproject {

namespace {

// Makes a QString from a UTF-8 literal; this is how every Russian caption and message in this file
// is built.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A stored date (ReadStoredDate) as the document writes it; NULL and a text that is not a
// date give empty text; the callers report the latter (BadDateMessage).
QString dateText(const QVariant& v) {
    // Both empty cases give the same text, so a caller that must tell them apart reads
    // ReadStoredDate itself, as xml_Contract does.
    return ReadStoredDate(v).filed();
}

// The agency's patterns for identifiers of persons.
const QString kPatternInnJuridical = QStringLiteral("([0-9]{1}[1-9]{1}|[1-9]{1}[0-9]{1})[0-9]{8}");
// Twelve digits whose first two are not both zero.
const QString kPatternInnPhysical = QStringLiteral("([0-9]{1}[1-9]{1}|[1-9]{1}[0-9]{1})[0-9]{10}");
// Any twelve digits, with no rule on the leading pair.
const QString kPatternInnEntrepreneur = QStringLiteral("\\d{12}");
// A first digit from 1 to 5 followed by 12 or 14 digits, so 13 or 15 digits in all, as the OGRN
// messages say.
const QString kPatternOgrn = QStringLiteral("(1|5|2|3|4)([0-9]{12}|[0-9]{14})");

}  // namespace

// A NULL value is written as zero. The result always has two decimals, so 12.5 becomes "12.50" and
// NULL becomes "0.00".
QString percentText(const QVariant& value) {
    const double v = value.isNull() ? 0.0 : value.toDouble();
    return QString::number(v, 'f', 2);
}

// Yields empty text rather than failing when the column is absent, the query has no rows, or no
// row is current. Callers therefore read a missing partner or document as empty values and let the
// tag routines report them.
QString str(const db::Query& q, const QString& column) {
    const db::Field* f = q.findField(column);
    if (f == nullptr || q.recordCount() == 0 || q.currentRow() < 0) {
        return QString();
    }
    return f->asString();
}

// Same guards as str, but keeps the stored type and gives an invalid QVariant, not empty text,
// when there is nothing to read.
QVariant keyValue(const db::Query& q, const QString& column) {
    const db::Field* f = q.findField(column);
    if (f == nullptr || q.recordCount() == 0 || q.currentRow() < 0) {
        return QVariant();
    }
    return f->value();
}

// findings_ is taken from the document so that the tag routines (tags_) and this writer report
// into one list. Places are given in page-and-row form.
Writer::Writer(TXmlDevelopmentProject& x, TdmFDac& dm, qint64 headerId)
    : x_(x),
      dm_(dm),
      findings_(x.findings()),
      tags_(findings_, dm.AppPath, xmlcommon::PlaceForm::PageAndRow),
      headerId_(headerId) {}

Writer::~Writer() = default;

// Returns a reference to the document's section counter, so a caller can read or reset the
// numbering that sectionTable advances.
int& Writer::TabNoRef() {
    return x_.TabNo;
}

// --- Database -------------------------------------------------------------------------------

std::unique_ptr<db::Query> Writer::open(const QString& sql, const QVariantList& par) {
    // Each call opens its own query. Callers keep the returned pointer for as long as they read
    // rows from it.
    return dm_.OpenSQL(sql, {}, par);
}

// COUNT(*) always returns exactly one row, so field(0) is read without a row check.
bool Writer::hasRows(const QString& table) {
    // Table names come from the section catalogue in code, never from data.
    auto q = open(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return q->field(0).asInteger() > 0;
}

// Answers from a cache keyed by table and code, joined by a newline. An empty code returns empty
// text without any query.
QString Writer::dict(const QString& table, const QString& id) {
    if (id.isEmpty()) {
        return QString();
    }
    const QString key = table + QLatin1Char('\n') + id;
    const auto it = dictCache_.constFind(key);
    if (it != dictCache_.constEnd()) {
        return *it;
    }
    // Once a table has been loaded whole, a code missing from the cache does not exist in it, so
    // it gets empty text without a query.
    if (dictLoaded_.contains(table)) {
        return QString();
    }
    // Past a few dozen different codes, one pass over the whole dictionary costs less than a
    // query per code (a large project names thousands of tracts).
    if (++dictLookups_[table] > 32) {
        auto q = open(QStringLiteral("SELECT ID, Content FROM ") + table);
        for (q->first(); !q->eof(); q->next()) {
            const QString k = table + QLatin1Char('\n') + q->field(0).asString();
            // Entries already cached by single lookups are kept as they are.
            if (!dictCache_.contains(k)) {
                dictCache_.insert(k, q->field(1).asString());
            }
        }
        dictLoaded_.insert(table);
        // value() gives empty text when the code is absent from the loaded table.
        return dictCache_.value(key);
    }
    // A single lookup's result is cached even when empty, so a repeated unknown code does not
    // query again.
    const QString text =
        dm_.GetContent(table, QStringLiteral("ID"), id, QStringLiteral("Content"), false);
    dictCache_.insert(key, text);
    return text;
}

QString Writer::header(const QString& column) const {
    // Reads the header row opened by build; calling this before build dereferences an empty
    // pointer.
    return str(*hdr_, column);
}

QVariant Writer::headerValue(const QString& column) const {
    // Unlike str, does not test currentRow. It gives an invalid QVariant when the project header
    // row was not found.
    const db::Field* f = hdr_->findField(column);
    if (f == nullptr || hdr_->recordCount() == 0) {
        return QVariant();
    }
    return f->value();
}

// --- Messages -------------------------------------------------------------------------------

void Writer::reportFailure(const QString& message) {
    // Adds a failure to the shared findings, with no page or row.
    findings_.failure(message);
}

void Writer::checkPattern(const QString& value, const QString& pattern, const QString& message) {
    // The identifier passes when the pattern occurs anywhere in it.
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    if (re.match(value).hasMatch()) {
        return;
    }
    // The message is a format with one %s, which receives the refused value.
    reportFailure(base::format(message, {value}));
}

// --- Tag routines ---------------------------------------------------------------------------

xml::Element Writer::appendText(xml::Element Root, const QString& NodeName, const QString& value) {
    // The forms below only forward to tags_, packing Page and Row into the place pair it expects.
    // The form without a caption gives the value no caption or place for reports.
    return tags_.appendText(Root, NodeName, value);
}

xml::Element Writer::appendText(xml::Element Root, const QString& NodeName, const QString& value,
                                const QString& NodeContent, int Page, qint64 Row) {
    return tags_.appendText(Root, NodeName, value, NodeContent, {Page, Row});
}

void Writer::xml_tag_str(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                         const QString& NodeValue, int Page, qint64 Row, TTagRefTypes TagType) {
    tags_.xml_tag_str(Root, NodeName, NodeContent, NodeValue, {Page, Row}, TagType);
}

void Writer::xml_tag_num(xml::Element Root, const QString& NodeName, const QString& NodeValue,
                         TTagRefTypes TagType) {
    // Numbers take no caption or place, so a refused number cannot be traced to a row.
    tags_.xml_tag_num(Root, NodeName, NodeValue, TagType);
}

void Writer::xml_tag_date(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                          const QVariant& Field, int Page, qint64 Row, TTagRefTypes TagType) {
    tags_.xml_tag_date(Root, NodeName, NodeContent, Field, {Page, Row}, TagType);
}

void Writer::xml_tag_ref(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                         const QString& NodeValueCode, const QString& NodeValueContent, int Page,
                         qint64 Row, TTagRefTypes TagType) {
    tags_.xml_tag_ref(Root, NodeName, NodeContent, NodeValueCode, NodeValueContent, {Page, Row},
                      TagType);
}

xml::Element Writer::xml_Reference(xml::Element Root, const QString& NodeName, const QString& Id,
                                   const QString& Name, const QString& Desc) {
    return tags_.xml_Reference(Root, NodeName, Id, Name, Desc);
}

// --- Shared blocks --------------------------------------------------------------------------

void Writer::xml_Location(xml::Element Root, const db::Query& ds, int TabIdx) {
    // The row number used in every report from this block is the row's ID column. A missing ID
    // gives 0.
    const qint64 Row = str(ds, QStringLiteral("ID")).toLongLong();
    xml::Element loc = Root.appendChild(QStringLiteral("location"));
    const QString forestry = str(ds, QStringLiteral("Forestry_ID"));
    const QString subForestry = str(ds, QStringLiteral("SubForestry_ID"));
    const QString tract = str(ds, QStringLiteral("Tract_ID"));
    // The forestry is required, the subforestry goes through rtIsEmpty, and the tract is written
    // with no check (rtNone). Each code's text comes from its dictionary through dict.
    xml_tag_ref(loc, QStringLiteral("ct:forestry"), u("Наименование лесничества"), forestry,
                dict(QStringLiteral("d_Forestries"), forestry), TabIdx, Row, rtIsRequired);
    // The captions of the values that may be missing name them only where they are refused.
    xml_tag_ref(loc, QStringLiteral("ct:subforestry"), u("Участковое лесничество"), subForestry,
                dict(QStringLiteral("d_SubForestries"), subForestry), TabIdx, Row, rtIsEmpty);
    xml_tag_ref(loc, QStringLiteral("ct:tract"), u("Урочище"), tract,
                dict(QStringLiteral("d_Tracts"), tract), TabIdx, Row, rtNone);
    xml_tag_str(loc, QStringLiteral("ct:quarter"), u("Номер лесного квартала"),
                str(ds, QStringLiteral("Quarter")), TabIdx, Row, rtIsEmpty);
    xml_tag_str(loc, QStringLiteral("ct:taxationUnit"), u("Номер лесотаксационного выдела"),
                str(ds, QStringLiteral("TaxationUnit")), TabIdx, Row, rtIsEmpty);
    // Written as entered: the agency's first ten characters would name another cutting area.
    const QString cuttingArea = trimValue(str(ds, QStringLiteral("ObjNumber")));
    // An over-long number is reported but still written in full below. In a numbered section,
    // TabIdx other than 0, the message is prefixed with that section, for example "Раздел 12:"
    // followed by the length message.
    if (!xmlcommon::FitsLength(cuttingArea, xmlcommon::kCuttingAreaLength)) {
        const QString message = xmlcommon::LengthMessage(
            u("Номер лесосеки"), QString::number(Row), cuttingArea, xmlcommon::kCuttingAreaLength);
        findings_.firstFailure(
            TabIdx == 0 ? message : base::format(u("Раздел %d:\r\n%s"), {TabIdx, message}));
    }
    xml_tag_str(loc, QStringLiteral("ct:cuttingArea"), u("Номер лесосеки"), cuttingArea, TabIdx,
                Row, rtNone);
}

void Writer::xml_UnitType(xml::Element Root, const db::Query& ds, int TabIdx) {
    // The code's text comes from d_UnitTypes. A missing code is refused as required, and the
    // report names the row by its ID.
    const QString code = str(ds, QStringLiteral("UnitType_ID"));
    xml_tag_ref(Root, QStringLiteral("unitType"), u("Единица измерения"), code,
                dict(QStringLiteral("d_UnitTypes"), code), TabIdx,
                str(ds, QStringLiteral("ID")).toLongLong(), rtIsRequired);
}

int Writer::xml_Content(xml::Element Root, const QString& ns, const QString& IdTable) {
    // Reads the structure entry of the section whose ID_Table matches IdTable. When several
    // entries match, the first by ID supplies the name and texts.
    auto q = open(
        QStringLiteral("SELECT s.ID, s.ID_Table AS Id_Table, d.Name, s.BeforeTable, s.AfterTable "
                       "FROM Pol_DocumentStructure s LEFT JOIN d_DocumentStruct d ON d.ID = s.ID "
                       "WHERE s.ID_Table = :IdTable AND s.Table_Number IS NOT NULL ORDER BY s.ID"),
        {IdTable});
    // The entry's ID becomes the section's page for every report from its rows (TabIdx); with no
    // entry it is 0.
    const int id = q->recordCount() > 0 ? static_cast<int>(q->field(0).asInteger()) : 0;
    // With no namespace the element is a plain "content"; otherwise it carries the section's
    // prefix, for example "fu:content".
    xml::Element content = Root.appendChild(ns.isEmpty() ? QStringLiteral("content")
                                                         : ns + QStringLiteral(":content"));
    xml::Element description = content.appendChild(QStringLiteral("cm:description"));
    // The section number is the counter sectionTable has already advanced, not the entry ID
    // returned below.
    xml_tag_str(description, QStringLiteral("cm:number"), u("Номер раздела"),
                QString::number(x_.TabNo), 0, 0, rtIsRequired);
    xml_tag_str(description, QStringLiteral("cm:name"), u("Наименование раздела"),
                str(*q, QStringLiteral("Name")), 0, 0, rtIsRequired);
    const struct {
        const char* element;
        const char* column;
        const char* caption;
    } texts[] = {{"cm:contentBeforeTable", "BeforeTable", "Текст перед таблицей"},
                 {"cm:contentAfterTable", "AfterTable", "Текст после таблицы"}};
    // Both the before and after elements are always written. A cm:row with text is added only when
    // the trimmed text is not empty.
    for (const auto& t : texts) {
        xml::Element e = content.appendChild(QString::fromLatin1(t.element));
        const QString text = trimValue(str(*q, QString::fromLatin1(t.column)));
        if (!text.isEmpty()) {
            appendText(e.appendChild(QStringLiteral("cm:row")), QStringLiteral("cm:text"), text,
                       u(t.caption), id, 0);
        }
    }
    return id;
}

void Writer::writeCells(xml::Element row, const db::Query& q, const QList<CellSpec>& cells,
                        int TabIdx, qint64 RowIdx) {
    // Cells are written in the spec list's order, so the list fixes the element order of each row.
    for (const CellSpec& c : cells) {
        const QString element = QString::fromLatin1(c.element);
        const QString column = QString::fromLatin1(c.column);
        const QString caption = u(c.caption);
        const QString table = QString::fromLatin1(c.dict);
        switch (c.kind) {
            case Cell::Text:
                xml_tag_str(row, element, caption, str(q, column), TabIdx, RowIdx, c.flags);
                break;
            case Cell::Num:
                xml_tag_num(row, element, str(q, column), c.flags);
                break;
            case Cell::Ref: {
                const QString code = str(q, column);
                xml_tag_ref(row, element, caption, code, dict(table, code), TabIdx, RowIdx,
                            c.flags);
                break;
            }
            // The value's text comes from the query's own column named in the spec's dict field,
            // not from a dictionary table.
            case Cell::RefKept:
                xml_tag_ref(row, element, caption, str(q, column), str(q, table), TabIdx, RowIdx,
                            c.flags);
                break;
            // Writes the dictionary text of the code as plain text, without the code.
            case Cell::DictText:
                xml_tag_str(row, element, caption, dict(table, str(q, column)), TabIdx, RowIdx,
                            c.flags);
                break;
            // These two kinds write whole blocks from the current row and ignore the spec's
            // element, column and caption.
            case Cell::Location:
                xml_Location(row, q, TabIdx);
                break;
            case Cell::UnitType:
                xml_UnitType(row, q, TabIdx);
                break;
        }
    }
}

Writer::SectionTable Writer::sectionTable(xml::Element Root, const QString& element,
                                          const QString& ns, const QString& IdTable) {
    // The counter is advanced before xml_Content reads it, so the first section after
    // xml_General's reset is numbered 1.
    ++x_.TabNo;
    xml::Element section = Root.appendChild(element);
    const int TabIdx = xml_Content(section, ns, IdTable);
    // The table element uses the section's namespace, for example "fu:table", and is returned with
    // the page its rows report under.
    return {section.appendChild(ns + QStringLiteral(":table")), TabIdx};
}

void Writer::rowSection(xml::Element Root, const QString& ns, const RowSection& s, bool always) {
    auto q = open(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(s.table) +
                  QStringLiteral(" ORDER BY ID"));
    // With always set, an empty table still gets its numbered section, description and an empty
    // table element. Without it, an empty table adds nothing and leaves the counter as it was.
    if (!always && q->recordCount() == 0) {
        return;
    }
    auto [table, TabIdx] =
        sectionTable(Root, QString::fromLatin1(s.element), ns, QString::fromLatin1(s.code));
    for (q->first(); !q->eof(); q->next()) {
        // The row number for reports is the first column of SELECT *, which the sections use as
        // their ID.
        const qint64 RowIdx = q->field(0).asInteger();
        writeCells(table.appendChild(QStringLiteral("row")), *q, s.cells, TabIdx, RowIdx);
    }
}

// --- The document ---------------------------------------------------------------------------

void Writer::build(xml::Element root) {
    // Must come first: every header read below uses this query. A missing project row makes each
    // header value empty, and those values are then reported where required.
    hdr_ =
        open(QStringLiteral("SELECT * FROM ForestDevelopmentProject WHERE ID = :ID"), {headerId_});
    xml_serviceInfo(root);
    xml_Preamble(root);
    xml_General(root);
    xml_ForestUse(root);
    xml_attachments(root);
}

void Writer::xml_serviceInfo(xml::Element Root) {
    xml::Element info = Root.appendChild(QStringLiteral("serviceInfo"));
    // The provider is the product title and the guid is the document's own, taken from the
    // TXmlDevelopmentProject passed to the constructor.
    appendText(info, QStringLiteral("ct:provider"), kProductTitle);
    appendText(info, QStringLiteral("ct:version"), QStringLiteral("5.2.1"));
    appendText(info, QStringLiteral("ct:name"), QStringLiteral("forestDevelopmentProject"));
    appendText(info, QStringLiteral("ct:guid"), x_.DocGUID);
}

void Writer::xml_Preamble(xml::Element Root) {
    xml::Element p = Root.appendChild(QStringLiteral("preamble"));
    xml_tag_str(p, QStringLiteral("position"), u("Описание местоположения лесного участка"),
                header(QStringLiteral("Position")), 0, 0, rtIsRequired);
    xml_tag_num(p, QStringLiteral("totalArea"), header(QStringLiteral("TotalArea")), rtIsRequired);
    xml_tag_str(p, QStringLiteral("grounds"), u("Основание для предоставления лесного участка"),
                header(QStringLiteral("Grounds")), 0, 0, rtIsRequired);
    xml_tag_str(p, QStringLiteral("usageType"), u("Описание видов использования лесов"),
                header(QStringLiteral("UsageType")), 0, 0, rtIsRequired);
    // The contract is written here and again in the general part, each time from the same
    // Contract_ID.
    xml_Contract(p, headerValue(QStringLiteral("Contract_ID")));
    xml_tag_str(p, QStringLiteral("basisForChange"), u("Основание для внесения изменений"),
                header(QStringLiteral("BasisForChange")), 0, 0, rtNone);
    // The introduction is written only when Pol_Introduction has rows.
    xml_Paragraphs(p, QStringLiteral("introduction"), QStringLiteral("Pol_Introduction"),
                   u("Введение"));
    xml_tag_str(p, QStringLiteral("cadastralNumber"), u("Кадастровый номер"),
                header(QStringLiteral("CadastralNumber")), 0, 0, rtNone);
}

void Writer::xml_General(xml::Element Root) {
    // Resets the numbering so the tables written by xml_Info, xml_Objects and xml_Measures are
    // numbered from 1.
    x_.TabNo = 0;
    xml::Element g = Root.appendChild(QStringLiteral("general"));
    xml_ForestUser(g, headerValue(QStringLiteral("Partner_ID")));
    xml_tag_str(g, QStringLiteral("usageType"), u("Описание видов использования лесов"),
                header(QStringLiteral("UsageType")), 0, 0, rtIsRequired);
    const QVariant survey = headerValue(QStringLiteral("SurveyWorkBool"));
    // True only for a non-NULL value above zero; NULL, 0 or a negative value give "false".
    appendText(g, QStringLiteral("surveyWorkBool"),
               !survey.isNull() && survey.toDouble() > 0 ? QStringLiteral("true")
                                                         : QStringLiteral("false"));
    xml_Contract(g, headerValue(QStringLiteral("Contract_ID")));

    xml::Element period = g.appendChild(QStringLiteral("usePeriod"));
    const QString years = header(QStringLiteral("UsePeriodYears"));
    const QString months = header(QStringLiteral("UsePeriodMonths"));
    const QString days = header(QStringLiteral("UsePeriodDays"));
    // Empty text counts as 0, so the period is perpetual only when all three parts are empty or
    // zero. For example, "0", "6" and "" sum to 6, giving "false", and each part is still written
    // as a number.
    const double total = years.toDouble() + months.toDouble() + days.toDouble();
    xml_tag_str(period, QStringLiteral("cm:perpetual"), u("Бессрочный"),
                total == 0 ? QStringLiteral("true") : QStringLiteral("false"), 0, 0, rtIsRequired);
    xml_tag_num(period, QStringLiteral("cm:amountYears"), years, rtIsRequired);
    xml_tag_num(period, QStringLiteral("cm:amountMonths"), months, rtIsRequired);
    xml_tag_num(period, QStringLiteral("cm:amountDays"), days, rtIsRequired);

    // Each mismatch that headerplaces finds between the subject and the chosen executive authority
    // (d_ExAuthorities) is reported as its own failure.
    for (const QString& message :
         headerplaces::Mismatches(dm_, header(QStringLiteral("Subject_ID")),
                                  {{u("Орган государственной власти"), u("d_ExAuthorities"),
                                    header(QStringLiteral("ExAuthority_ID"))}})) {
        reportFailure(message);
    }
    // The code is written with the name stored in the header, not a dictionary lookup.
    xml_tag_ref(g, QStringLiteral("executiveAuthority"), u("Орган исполнительной власти"),
                header(QStringLiteral("ExAuthority_ID")),
                trimValue(header(QStringLiteral("ExAuthority_Name"))), 0, 0, rtIsEmpty);
    xml_tag_str(g, QStringLiteral("regulations"),
                u("Перечень законодательных и иных нормативно-правовых актов, "
                  "нормативно-технических, методических и проектных документов, на основе "
                  "которых разработан проект освоения лесов"),
                header(QStringLiteral("Regulations")), 0, 0, rtIsRequired);
    xml_tag_date(g, QStringLiteral("validityPeriod"), u("Срок действия проекта освоения лесов"),
                 headerValue(QStringLiteral("ValidityPeriod")), 0, 0, rtIsRequired);
    xml_Developer(g, headerValue(QStringLiteral("Developer_ID")));
    xml_tag_str(g, QStringLiteral("yearForestManagement"), u("Год последнего лесоустройства"),
                header(QStringLiteral("YearForestManagement")), 0, 0, rtIsRequired);
    xml_Paragraphs(g, QStringLiteral("comments"), QStringLiteral("Pol_Comments"), u("Замечания"));
    xml_Info(g);
    xml_Objects(g);
    xml_Measures(g);
}

// Captions and message words that differ between the forest user and the developer, so the same
// partner routines can report in the right party's terms.
struct Writer::PartnerWords {
    QString field;  // the dialog's field that chooses the partner
    QString whose;  // the party in the messages of its identifiers
    QString juridicalName;
    QString physicalFirstName;
    QString physicalLastName;
    QString entrepreneurFirstName;
    QString entrepreneurLastName;
    QString signerFirstName;
    QString signerLastName;
};

namespace {

// Built once on first use and shared by every call.
const Writer::PartnerWords& forestUserWords() {
    static const Writer::PartnerWords w{
        u("Лесопользователь"),
        u("лесопользователя"),
        u("Наименование юридического лица (включая организационно-правовую форму)"),
        u("Имя (физ. лицо)"),
        u("Фамилия (физ. лицо)"),
        u("Имя (ИП)"),
        u("Фамилия (ИП)"),
        u("Имя подписанта документа"),
        u("Фамилия подписанта документа")};
    return w;
}

// The developer is another party than the forest user: a message about him says so, or the
// user looks for the fault in a forest user who is complete.
const Writer::PartnerWords& developerWords() {
    static const Writer::PartnerWords w{
        u("Разработчик проекта"),
        u("разработчика проекта"),
        u("Наименование юридического лица, разработчика проекта (включая "
          "организационно-правовую форму)"),
        u("Имя разработчика проекта (физ. лицо)"),
        u("Фамилия разработчика проекта (физ. лицо)"),
        u("Имя разработчика проекта (ИП)"),
        u("Фамилия разработчика проекта (ИП)"),
        u("Имя подписанта документа от разработчика проекта"),
        u("Фамилия подписанта документа от разработчика проекта")};
    return w;
}

}  // namespace

void Writer::xml_ForestUser(xml::Element Root, const QVariant& Idx) {
    // Each party gets its own element holding the partner description and then the signer data, in
    // that order.
    xml_DescriptionPartner(Root.appendChild(QStringLiteral("forestUser")), Idx, forestUserWords());
}

void Writer::xml_Developer(xml::Element Root, const QVariant& Idx) {
    xml_DescriptionPartner(Root.appendChild(QStringLiteral("developer")), Idx, developerWords());
}

void Writer::xml_DescriptionPartner(xml::Element Root, const QVariant& Idx, const PartnerWords& w) {
    // Both routines read the same Partners row by Idx, in separate queries.
    xml_Partner(Root, Idx, w);
    xml_SignerData(Root, Idx, w);
}

void Writer::xml_Partner(xml::Element Root, const QVariant& Idx, const PartnerWords& w) {
    auto q = open(QStringLiteral(
                      "SELECT PartnerType_ID, Org_Name, FirstName, LastName, Partmonic, Inn, Ogrn, "
                      "Snils, Email, Phone, Document_ID, Emp_FirstName, Emp_LastName, "
                      "Emp_Partmonic, Emp_Post, Emp_Phone, Emp_Email, Emp_Address, Emp_Document_ID "
                      "FROM Partners WHERE ID = :ID"),
                  {Idx});
    xml::Element partner = Root.appendChild(QStringLiteral("cm:partner"));
    const QString typeText = str(*q, QStringLiteral("PartnerType_ID"));
    // An empty type, as with no partner row, counts as 0, so a missing partner is written as a
    // juridical person with empty values.
    const int type = typeText.isEmpty() ? 0 : (typeText.toInt());
    const bool knownType = typeText.isEmpty() || typeText == QLatin1String("0") ||
                           typeText == QLatin1String("1") || typeText == QLatin1String("2");
    // Any type text other than empty, "0", "1" or "2" returns here, leaving cm:partner without
    // children and reporting nothing.
    if (!knownType) {
        return;
    }
    // No partner chosen (or the one chosen deleted) is one fault, named by its field: the
    // empty values it leaves are not reported again, each in words of its own.
    const bool chosen = q->recordCount() > 0;
    if (!chosen) {
        reportFailure(base::format(u("Не заполнено поле \"%s\"."), {w.field}));
    }
    // Identifier checks run only for a chosen partner. %1 in each message becomes the party's
    // word, and %s later becomes the refused value.
    const auto check = [&](const QString& value, const QString& pattern, const char* message) {
        if (chosen) {
            checkPattern(value, pattern, u(message).arg(w.whose));
        }
    };
    // fieldByName is only called when a row exists; otherwise the identity document is looked up
    // by a NULL key and yields empty values.
    const QVariant documentId =
        chosen ? q->fieldByName(QStringLiteral("Document_ID")).value() : QVariant();
    const QString inn = trimValue(str(*q, QStringLiteral("Inn")));
    const QString ogrn = trimValue(str(*q, QStringLiteral("Ogrn")));
    xml::Element person;
    if (type == 0) {
        person = partner.appendChild(QStringLiteral("ct:juridicalPerson"));
        xml_tag_str(person, QStringLiteral("ct:name"), w.juridicalName,
                    str(*q, QStringLiteral("Org_Name")), 0, 0, rtIsRequired);
        // For a juridical person the INN is always written and checked. The OGRN is written and
        // checked only when given.
        appendText(person, QStringLiteral("ct:inn"), inn, u("ИНН"), 0, 0);
        check(inn, kPatternInnJuridical,
              "Неправильный ИНН %1 (юр. лица): \"%s\"\r\n\r\nИНН юр. лица должен состоять из "
              "10 цифр (только цифры без пробелов и дефисов).");
        if (!ogrn.isEmpty()) {
            appendText(person, QStringLiteral("ct:ogrn"), ogrn, u("ОГРН"), 0, 0);
            check(ogrn, kPatternOgrn,
                  "Неправильный ОГРН %1 (юр. лица): \"%s\"\r\n\r\nОГРН должен состоять из 13 "
                  "или 15 цифр (только цифры без пробелов и дефисов).");
        }
    } else if (type == 1) {
        person = partner.appendChild(QStringLiteral("ct:physicalPerson"));
        xml_tag_str(person, QStringLiteral("ct:first_name"), w.physicalFirstName,
                    str(*q, QStringLiteral("FirstName")), 0, 0, rtIsRequired);
        xml_tag_str(person, QStringLiteral("ct:last_name"), w.physicalLastName,
                    str(*q, QStringLiteral("LastName")), 0, 0, rtIsRequired);
        xml_tag_str(person, QStringLiteral("ct:patronimic_name"), u("Отчество (физ. лицо)"),
                    str(*q, QStringLiteral("Partmonic")), 0, 0, rtNone);
        xml_IdentityDocument(person, documentId, w);
        appendText(person, QStringLiteral("ct:inn"), inn, u("ИНН"), 0, 0);
        // A physical person has no OGRN element. The INN is checked against the twelve-digit
        // pattern.
        check(inn, kPatternInnPhysical,
              "Неправильный ИНН %1 (физ. лица): \"%s\"\r\n\r\nИНН физ. лица должен состоять "
              "из 12 цифр (только цифры без пробелов и дефисов).");
    } else {
        person = partner.appendChild(QStringLiteral("ct:individualEntrepreneur"));
        xml_tag_str(person, QStringLiteral("ct:first_name"), w.entrepreneurFirstName,
                    str(*q, QStringLiteral("FirstName")), 0, 0, rtIsRequired);
        xml_tag_str(person, QStringLiteral("ct:last_name"), w.entrepreneurLastName,
                    str(*q, QStringLiteral("LastName")), 0, 0, rtIsRequired);
        xml_tag_str(person, QStringLiteral("ct:patronimic_name"), u("Отчество (ИП)"),
                    str(*q, QStringLiteral("Partmonic")), 0, 0, rtNone);
        xml_IdentityDocument(person, documentId, w);
        // For an entrepreneur the OGRN element comes before the INN element, the reverse of the
        // juridical person's order.
        if (!ogrn.isEmpty()) {
            appendText(person, QStringLiteral("ct:ogrn"), ogrn, u("ОГРН"), 0, 0);
            check(ogrn, kPatternOgrn,
                  "Неправильный ОГРН %1 (ИП): \"%s\"\r\n\r\nОГРН должен состоять из 13 или 15 "
                  "цифр (только цифры без пробелов и дефисов).");
        }
        appendText(person, QStringLiteral("ct:inn"), inn, u("ИНН"), 0, 0);
        check(inn, kPatternInnEntrepreneur,
              "Неправильный ИНН %1 (ИП): \"%s\"\r\n\r\nИНН физ. лица должен состоять из 12 "
              "цифр (только цифры без пробелов и дефисов).");
    }
    // Address and contact details come from the Emp_ columns for every partner type and are
    // written only when non-empty.
    const QString address = trimValue(str(*q, QStringLiteral("Emp_Address")));
    if (!address.isEmpty()) {
        appendText(person, QStringLiteral("ct:address"), address, u("Адрес"), 0, 0);
    }
    const QString phone = trimValue(str(*q, QStringLiteral("Emp_Phone")));
    const QString mail = trimValue(str(*q, QStringLiteral("Emp_Email")));
    QString contact;
    if (!phone.isEmpty()) {
        contact += u(", Телефон: ") + phone;
    }
    if (!mail.isEmpty()) {
        contact += QStringLiteral(", e-mail: ") + mail;
    }
    if (!contact.isEmpty()) {
        // Each part starts with ", ", so mid(2) drops the leading separator. A phone "123" with no
        // e-mail gives "Телефон: 123".
        appendText(person, QStringLiteral("ct:contactInformation"), contact.mid(2),
                   u("Контактная информация"), 0, 0);
    }
}

void Writer::xml_SignerData(xml::Element Root, const QVariant& Idx, const PartnerWords& w) {
    auto q =
        open(QStringLiteral(
                 "SELECT p.PartnerType_ID, p.FirstName, p.LastName, p.Partmonic, "
                 "p.Emp_FirstName, p.Emp_LastName, p.Emp_Partmonic, p.Emp_Post, p.Emp_Phone, "
                 "p.Emp_Email, p.Emp_Address, d.Doc_Number, d.Doc_Date, d.Doc_Series, "
                 "d.Doc_Name FROM Partners p LEFT JOIN Documents d ON d.ID = p.Emp_Document_ID "
                 "WHERE p.ID = :ID"),
             {Idx});
    // Prefers the employee's own column and falls back to the partner's column when the former is
    // blank after trimming.
    auto either = [&](const char* emp, const char* own) {
        const QString e = trimValue(str(*q, QString::fromLatin1(emp)));
        return e.isEmpty() ? trimValue(str(*q, QString::fromLatin1(own))) : e;
    };
    xml::Element signer = Root.appendChild(QStringLiteral("cm:signerData"));
    xml::Element e = signer.appendChild(QStringLiteral("ct:employee"));
    xml_tag_str(e, QStringLiteral("ct:first_name"), w.signerFirstName,
                either("Emp_FirstName", "FirstName"), 0, 0, rtIsRequired);
    xml_tag_str(e, QStringLiteral("ct:last_name"), w.signerLastName,
                either("Emp_LastName", "LastName"), 0, 0, rtIsRequired);
    xml_tag_str(e, QStringLiteral("ct:patronimic_name"), u("Отчество подписанта"),
                either("Emp_Partmonic", "Partmonic"), 0, 0, rtNone);
    // Post, phone and the authority document come only from the Emp_ columns, with no fallback.
    xml_tag_str(e, QStringLiteral("ct:post"), u("Должность подписанта"),
                str(*q, QStringLiteral("Emp_Post")), 0, 0, rtNone);
    xml_tag_str(e, QStringLiteral("ct:basisAuthority"),
                u("Документ, подтверждающий полномочия подписанта"),
                str(*q, QStringLiteral("Doc_Name")), 0, 0, rtNone);
    xml_tag_str(e, QStringLiteral("ct:number"),
                u("Номер документа, подтверждающего полномочия подписанта"),
                str(*q, QStringLiteral("Doc_Number")), 0, 0, rtNone);
    // The document date is read only when the row exists. A missing signer document gives NULL,
    // written with no caption and no check.
    xml_tag_date(
        e, QStringLiteral("ct:date"), QString(),
        q->recordCount() > 0 ? q->fieldByName(QStringLiteral("Doc_Date")).value() : QVariant(), 0,
        0, rtNone);
    xml_tag_str(e, QStringLiteral("ct:phone"), u("Телефон подписанта"),
                str(*q, QStringLiteral("Emp_Phone")), 0, 0, rtNone);
    // The signing date and organization come from the project header, not from the partner.
    xml_tag_date(signer, QStringLiteral("ct:date"), QString(),
                 headerValue(QStringLiteral("Signer_Date")), 0, 0, rtNone);
    xml_tag_str(signer, QStringLiteral("ct:organization"), u("Организация подписанта"),
                header(QStringLiteral("Signer_Org")), 0, 0, rtNone);
}

void Writer::xml_IdentityDocument(xml::Element Root, const QVariant& Idx, const PartnerWords& w) {
    // Idx is the partner's Document_ID. A NULL key finds no row, so all three required values are
    // empty and reported with the party's word.
    auto q =
        open(QStringLiteral(
                 "SELECT Doc_Number, Doc_Date, Doc_Series, Doc_Name FROM Documents WHERE ID = :ID"),
             {Idx});
    xml::Element d = Root.appendChild(QStringLiteral("ct:identity_document"));
    xml_tag_str(d, QStringLiteral("ct:name"),
                u("Наименование документа, удостоверяющего личность %1").arg(w.whose),
                str(*q, QStringLiteral("Doc_Name")), 0, 0, rtIsRequired);
    xml_tag_str(d, QStringLiteral("ct:series"),
                u("Серия документа, удостоверяющего личность %1").arg(w.whose),
                str(*q, QStringLiteral("Doc_Series")), 0, 0, rtIsRequired);
    xml_tag_str(d, QStringLiteral("ct:number"),
                u("Номер документа, удостоверяющего личность %1").arg(w.whose),
                str(*q, QStringLiteral("Doc_Number")), 0, 0, rtIsRequired);
}

void Writer::xml_Contract(xml::Element Root, const QVariant& Id) {
    auto q =
        open(QStringLiteral("SELECT Doc_Name, Doc_Number, Doc_Date FROM Documents WHERE ID = :ID"),
             {Id});
    xml::Element c = Root.appendChild(QStringLiteral("contract"));
    xml_tag_str(c, QStringLiteral("ct:type"),
                u("Название документа договора аренды лесного участка или иного документа"),
                str(*q, QStringLiteral("Doc_Name")), 0, 0, rtIsRequired);
    xml_tag_str(c, QStringLiteral("ct:number"),
                u("Номер договора аренды лесного участка или иного документа"),
                str(*q, QStringLiteral("Doc_Number")), 0, 0, rtIsRequired);
    // The date is read once and judged two ways: a bad date is reported with its stored text, and
    // an empty one with the missing-date message. Either way, the element is written with whatever
    // text dateText gives.
    const QVariant stored =
        q->recordCount() > 0 ? q->fieldByName(QStringLiteral("Doc_Date")).value() : QVariant();
    const QString date = dateText(stored);
    if (const StoredDate d = ReadStoredDate(stored); d.isBad()) {
        reportFailure(BadDateMessage(u("Дата договора"), d.text));
    } else if (date.isEmpty()) {
        reportFailure(u("Не указана дата договора аренды лесного участка или иного документа."));
    }
    // Written without a caption, so the tag routines report nothing more for this value.
    appendText(c, QStringLiteral("ct:date"), date);
    xml_tag_str(c, QStringLiteral("ct:registrationNumber"),
                u("Номер государственной регистрации договора"),
                header(QStringLiteral("Contract_RegNumber")), 0, 0, rtNone);
    xml_tag_date(c, QStringLiteral("ct:registrationDate"),
                 u("Дата государственной регистрации договора"),
                 headerValue(QStringLiteral("Contract_RegDate")), 0, 0, rtNone);
}

void Writer::xml_Paragraphs(xml::Element Root, const QString& element, const QString& table,
                            const QString& caption) {
    // The table name comes from the callers' constants. Paragraphs are written in ID order.
    auto q = open(QStringLiteral("SELECT Content FROM ") + table + QStringLiteral(" ORDER BY ID"));
    // With no rows, no element is written. With rows that are all blank, the element is written
    // empty.
    if (q->recordCount() == 0) {
        return;
    }
    xml::Element e = Root.appendChild(element);
    for (q->first(); !q->eof(); q->next()) {
        const QString text = trimValue(q->field(0).asString());
        if (!text.isEmpty()) {
            // A refused paragraph is named by its line in the grid.
            appendText(e.appendChild(QStringLiteral("row")), QStringLiteral("cm:text"), text,
                       caption, 0, q->recNo());
        }
    }
}

void Writer::xml_Objects(xml::Element Root) {
    xml::Element objects = Root.appendChild(QStringLiteral("objects"));
    // The location object goes first; the volume cuttings section follows and is always written,
    // even when its table is empty.
    xml_LocationObject(objects, QStringLiteral("locationObject"),
                       QStringLiteral("Pol_ObjectLocation"),
                       QStringLiteral("objectslocationObject"));
    rowSection(objects, QStringLiteral("fu"),
               volumeCuttingsBlock("Pol_ObjectVolume", "objectsvolumeCuttings"), true);
}

void Writer::xml_attachments(xml::Element Root) {
    xml::Element attachments = Root.appendChild(QStringLiteral("attachments"));
    // In SQLite, typeof(...) gives 'null' only for a NULL column, so the two flags show whether a
    // scan and a signature are stored without reading the blobs.
    auto q =
        open(QStringLiteral("SELECT ID, Doc_Name, File_Name, File_Ext, typeof(File_Obj) <> "
                            "'null' as Has_File_Obj, typeof(File_Sign) <> 'null' as "
                            "Has_File_Sign FROM Documents ORDER BY Doc_Type, ID"));
    // Each attachment lies in "files" under a name of its own, which its entry names.
    std::optional<ExportFiles> own;  // built without CreateXml: staged, never placed
    // own is declared before files, so it outlives the AttachmentFiles that refers to it.
    if (x_.exportFiles == nullptr) {
        own.emplace(x_.XmlPath);
    }
    AttachmentFiles files(own ? *own : *x_.exportFiles);
    // A document the dictionary exchange brought in twice is one document of the package.
    FiledDocuments filed(dm_);
    for (q->first(); !q->eof(); q->next()) {
        const QString ext = str(*q, QStringLiteral("File_Ext"));
        // A document without an extension or without a stored scan is not an attachment and is
        // skipped without a report.
        if (ext.isEmpty() || q->fieldByName(QStringLiteral("Has_File_Obj")).asInteger() == 0) {
            continue;
        }
        if (filed.filedBefore(q->fieldByName(QStringLiteral("ID")).asInteger())) {
            continue;
        }
        xml::Element file = attachments.appendChild(QStringLiteral("file"));
        const bool signed_ = q->fieldByName(QStringLiteral("Has_File_Sign")).asInteger() != 0;
        // A name that gives no last component is as good as no name.
        const QString name = files.claim(str(*q, QStringLiteral("File_Name")), signed_);
        const QString stored = str(*q, QStringLiteral("File_Name"));
        if (name.isEmpty() && stored.isEmpty()) {
            reportFailure(base::format(u("Не указано имя файла образа документа \"%s\"."),
                                       {str(*q, QStringLiteral("Doc_Name"))}));
        } else if (name.isEmpty()) {
            // Nothing of the stored name is left once what no file system takes is dropped.
            reportFailure(base::format(u("Недопустимое имя файла образа документа \"%s\": \"%s\"."),
                                       {str(*q, QStringLiteral("Doc_Name")), stored}));
        }
        // The entry is written even with an empty name, so the package still lists the document
        // whose failure was reported.
        appendText(file, QStringLiteral("ct:id"), name);
        appendText(file, QStringLiteral("ct:name"), name);
        appendText(file, QStringLiteral("ct:extension"), ext);
        if (name.isEmpty()) {
            continue;
        }
        // Read by the key a piece at a time: a scan is never held whole.
        const qint64 id = q->fieldByName(QStringLiteral("ID")).asInteger();
        // The signature must be written to disk before it is read back, because its Base64 text is
        // taken from the written file.
        WriteStoredFile(dm_, files, name, id, QStringLiteral("File_Obj"));
        if (signed_) {
            const QString sig = AttachmentFiles::signatureName(name);
            WriteStoredFile(dm_, files, sig, id, QStringLiteral("File_Sign"));
            appendText(file, QStringLiteral("ct:signature"), FileToBase64(files.path(sig)));
        }
    }
}

}  // namespace devproject
