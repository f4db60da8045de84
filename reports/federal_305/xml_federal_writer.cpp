/*
 * Builds the XML of one of two federal forest reports (fire security or protection) from the
 * module's header query and row query, and files it with its attachments in an output folder.
 * CreateXml is the entry point: it resets the findings, pauses the grids, takes a snapshot of the
 * project, points Files at a fresh ExportFiles, and calls the subclass's WriteDocument.
 * WriteDocument then runs Builder::xml_Root and stages the text through SaveDocument. Builder
 * fills the binding element by element and sends every value through tag_str or filed, checking
 * patterns, dictionary codes, the period, years and amounts. Each problem is recorded in the
 * findings while the document is still written. Once the files are committed, the document is
 * validated against its schema only when CheckOk is still true.
 */
#include "reports/federal_305/xml_federal_writer.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <memory>

#include "core/attachment_files.h"
#include "core/dac/dm_fdac.h"
#include "core/dac/header_places.h"
#include "core/dac/stored_files.h"
#include "core/routines.h"
#include "platform/base/datetime.h"
#include "platform/base/digest.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/number.h"
#include "platform/base/path.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "reports/federal_305/binding/i_xml_forestFireSecurity_3_0_5.h"
#include "reports/federal_305/binding/i_xml_forestProtection_3_0_5.h"
#include "reports/federal_305/federal_module.h"
#include "reports/xml_common/value_limits.h"
#include "reports/xml_common/xml_tags.h"

namespace federal305 {

namespace {

// A path below the output folder, relative to it ("files", "forestProtection.xml").
QString relativeName(const QString& folder, QString path) {
    // Trailing slashes are dropped first, so "C:/out/files/" and "C:/out/files" give the same
    // result.
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    // The prefix test is textual: with folder "C:/out/" and path "C:/out/files/", the chop leaves
    // "C:/out/files" and mid gives "files". A path not spelled under the folder is resolved by
    // QDir instead, which can yield "../" steps.
    return path.startsWith(folder) ? path.mid(folder.size()) : QDir(folder).relativeFilePath(path);
}

// The identifier patterns the agency's schemas check.
const QString kOgrn = QStringLiteral("(1|5|2|3|4)([0-9]{12}|[0-9]{14})");
// Ten digits whose first two are not both zero: "0112345678" matches, "0012345678" does not.
const QString kInnOrg = QStringLiteral("([0-9]{1}[1-9]{1}|[1-9]{1}[0-9]{1})[0-9]{8}");
// The same lead as kInnOrg but twelve digits in all.
const QString kInnPerson = QStringLiteral("([0-9]{1}[1-9]{1}|[1-9]{1}[0-9]{1})[0-9]{10}");
// Eleven digits, no separators.
const QString kSnils = QStringLiteral("[0-9]{11}");
// Fifteen digits, no separators.
const QString kOgrnip = QStringLiteral("[0-9]{15}");
// A local part of 2 to 50 letters, digits, "_", "." or "-", one "@", a domain part of 2 to 50
// (which may also hold "/"), a dot, then 2 to 5 letters.
const QString kEmail =
    QStringLiteral("[0-9a-zA-Z_.\\-]{2,50}[@]{1}[0-9a-zA-Z_.\\/-]{2,50}[.]{1}[a-zA-Z]{2,5}");

// The format every date is handed to FieldDateToStr with before it goes into the document.
const QString kDateFormat = QStringLiteral("yyyy-mm-dd");
// Written as the provider in the service info of every document this writer builds.
const QString kProvider = QStringLiteral("Торвален: Ворзалин");

// The amount of a row as the document writes it: a plain decimal (never an exponent), "0" for
// none; a stored text that is no number stands as it is, for the limit check to name it.
QString amountText(const db::Field& f) {
    // Integer, floating and text values take separate paths below.
    const QVariant v = f.value();
    // A null or invalid value is written as "0", never as an empty element.
    if (f.isNull() || !v.isValid()) {
        return QStringLiteral("0");
    }
    // Stored numbers are printed directly: an Int 12 gives "12", and a Double 15000000.0 gives its
    // digits through numberToPlainText rather than "1.5e+07".
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return QString::number(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return base::numberToPlainText(v.toDouble());
        default:
            break;
    }
    // Any other type is read as trimmed text and parsed by StoredAmount. Text that is no number
    // comes back unchanged, so FitsDecimal refuses it and the message quotes what is stored.
    const QString text = f.asString().trimmed();
    const std::optional<double> n = StoredAmount(text);
    return n ? base::numberToPlainText(*n) : text;
}

// A value the agency refuses, named by its field (and row: empty for a header value) and
// shown as it is stored, with the reason.
QString refusedValue(const QString& caption, const QString& row, const QString& value,
                     const QString& reason) {
    // With caption "Квартал" and row "12" this gives 'поля "Квартал" в строке: 12'. With an empty
    // row only the field is named.
    const QString field =
        row.isEmpty() ? base::format(QStringLiteral("поля \"%s\""), {caption})
                      : base::format(QStringLiteral("поля \"%s\" в строке: %s"), {caption, row});
    // The value is quoted, then a blank line separates it from the reason.
    return base::format(QStringLiteral("Недопустимое значение %s: \"%s\"\r\n\r\n%s"),
                        {field, value, reason});
}

// A dictionary row as the person knows it: its text with its code, or the code alone.
QString namedRow(const QString& content, const QString& id) {
    // Content "North" with id "17" gives "North (17)"; empty content gives "17".
    return content.isEmpty() ? id : content + QStringLiteral(" (") + id + QLatin1Char(')');
}

// The agency's year (xs:int): an optionally signed whole number of 32 bits. Digits only, as
// the pattern it stands for ("^[+-]?[0-9]+$", whose end lets one line feed follow).
bool isAgencyInt(const QString& text, int& value) {
    // The length is taken once so that a single trailing line feed can be excluded from the scan.
    qsizetype n = text.size();
    // Only one "\n" is dropped: "2023\n" is accepted, "2023\n\n" is not.
    if (n > 0 && text.at(n - 1) == u'\n') {
        --n;
    }
    // A leading sign is skipped; "" or a lone "+" leaves nothing to scan and fails.
    qsizetype i = n > 0 && (text.at(0) == u'+' || text.at(0) == u'-') ? 1 : 0;
    if (i == n) {
        return false;
    }
    // Only ASCII digits pass, so " 2023", "2023 " and "20.23" are rejected before toInt is tried.
    for (; i < n; ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9') {
            return false;
        }
    }
    bool ok = false;
    // toInt still catches values the digit scan lets through but 32 bits cannot hold: "3000000000"
    // passes the scan, but ok stays false.
    value = text.toInt(&ok);
    return ok;
}

// A taxation unit is one unit: the agency takes no list of them ("3,4", "3-4").
bool listsSeveral(const QString& unit) {
    // A comma, hyphen, en dash or em dash anywhere marks a list: "3,4" and "3–4" are refused,
    // while "3а" passes.
    for (const QChar c : unit) {
        if (c == u',' || c == u'-' || c == u'\u2013' || c == u'\u2014') {
            return true;
        }
    }
    return false;
}

// The columns of the report's rows, each found by its name once (a report has thousands of
// rows, and the rows keep their fields while the writer walks them): a column the rows lack
// is an error where it is first read, as by name.
class RowFields {
  public:
    // The order here must match kNames in operator[]; Count sizes both arrays.
    enum Column {
        RowNn,
        MeasureCode,
        ReportRateId,
        RowLine,
        ForestryId,
        Forestry,
        UnitTypeId,
        Value,
        Year,
        SubForestryId,
        TractId,
        Quarter,
        TaxationUnit,
        Count
    };
    // Keeps only a reference: the query must outlive this object, which Builder ensures by taking
    // it from the module.
    explicit RowFields(const db::Query& q) : q_(q) {}
    // Looks a column up by name on first use and returns the cached field afterwards. The returned
    // field reflects whichever row the query currently stands on.
    const db::Field& operator[](Column c) {
        static const char* const kNames[Count] = {
            "RowNn",    "Measure_Code", "ReportRate_ID", "RowLine", "Forestry_ID",
            "Forestry", "UnitType_ID",  "Value",         "Year",    "SubForestry_ID",
            "Tract_ID", "Quarter",      "TaxationUnit"};
        // A null slot means the column was not yet asked for. fieldByName is then called once, and
        // a missing column fails here, on first read.
        if (fields_[c] == nullptr) {
            fields_[c] = &q_.fieldByName(QLatin1String(kNames[c]));
        }
        return *fields_[c];
    }

  private:
    const db::Query& q_;
    // All slots start null, so no lookup happens for columns a report never reads.
    const db::Field* fields_[Count] = {};
};

// Joins a message and its explanation with a blank line, the same layout refusedValue uses.
QString twoParts(const char* first, const char* second) {
    return QString::fromUtf8(first) + QStringLiteral("\r\n\r\n") + QString::fromUtf8(second);
}

// A row of a one-row query, read by column name (a missing row reads as empty values).
class Row {
  public:
    // Takes ownership of the query, so the result stays open as long as the Row does.
    explicit Row(std::unique_ptr<db::Query> q) : q_(std::move(q)) {}
    // An empty result makes every reader below yield a null variant, empty text or 0, instead of
    // reading a missing row.
    bool found() const { return !q_->isEmpty(); }
    QVariant value(const char* name) const {
        return found() ? q_->fieldByName(QLatin1String(name)).value() : QVariant();
    }
    QString text(const char* name) const {
        return found() ? q_->fieldByName(QLatin1String(name)).asString() : QString();
    }
    qint64 integer(const char* name) const {
        return found() ? q_->fieldByName(QLatin1String(name)).asInteger() : 0;
    }

  private:
    std::unique_ptr<db::Query> q_;
};

// The document of one report, built through its binding. Root is the binding's root class;
// rowsOf gives the list of forest rows (fireSecurity or protection).
template <class Root>
class Builder {
  public:
    // CheckOk is the caller's flag, passed by reference to CheckByPattern on every pattern check.
    Builder(TXmlFederalReport305& writer, TdmFederalReport& module, bool& checkOk)
        : w_(writer), m_(module), dm_(*module.dm), CheckOk(checkOk) {}

    template <class RowsOf>
    void xml_Root(Root* root, RowsOf rowsOf) {
        const ReportTraits& t = m_.traits();
        // The document number is optional; the ID attribute is set only when tag_str returns text.
        const QString number =
            w_.tag_str(QStringLiteral("Номер документа"), 0, hdrText(t.number), rtNone);
        if (!number.isEmpty()) {
            root->setID(number);
        }
        xml_serviceInfo(root->serviceInfo());
        // The composition date is required. A stored value that is no date is reported by date()
        // as well.
        root->setDate(w_.tag_str(QStringLiteral("Дата составления документа"), 0,
                                 hdrDate(t.date, QStringLiteral("Дата составления документа")),
                                 rtIsRequired));
        xml_header(root->header());
        auto* forest = root->forest();
        // The header's forestry is kept in forestry_ so each row can be compared with it.
        forestry_ = w_.tag_str(QStringLiteral("Наименование или учетный номер лесничества"), 0,
                               hdrText("Forestry_ID"), rtIsRequired);
        forest->setForestry(forestry_);
        // An empty row name makes a missing code read as a header value in the message.
        knownCode(QStringLiteral("Лесничество"), QString(), forestry_, Dictionary::Forestries);
        auto* rows = rowsOf(forest);
        db::Query& q = *m_.qRows;
        // A closed rows query leaves the forest list empty; every row of an open one is appended
        // in query order.
        if (q.isOpen()) {
            q.first();
            while (!q.eof()) {
                xml_ForestRow(rows->add(), q);
                q.next();
            }
        }
        // Attachments are written last, after all forest rows.
        xml_Attachments(root->attachments());
    }

  private:
    // A closed or empty header query yields empty text, which tag_str then receives like any other
    // missing value.
    QString hdrText(const QString& field) const {
        const db::Query& hdr = *m_.qHdr;
        return hdr.isOpen() && !hdr.isEmpty() ? hdr.fieldByName(field).asString() : QString();
    }
    QString hdrText(const char* field) const { return hdrText(QLatin1String(field)); }
    // Same guard as hdrText, but the value goes through date() so a malformed stored date is
    // reported, not silently dropped.
    QString hdrDate(const QString& field, const QString& caption) {
        const db::Query& hdr = *m_.qHdr;
        if (!hdr.isOpen() || hdr.isEmpty()) {
            return {};
        }
        return date(hdr.fieldByName(field).value(), caption);
    }
    // A stored date in the document's form; a stored text that is not a date is reported
    // (the document is marked erroneous) rather than taken for a missing one.
    QString date(const QVariant& value, const QString& caption) {
        // A bad stored date becomes a failure in the findings, but the formatted value below is
        // still returned and written.
        if (const StoredDate d = ReadStoredDate(value); d.isBad()) {
            w_.findings().failure(BadDateMessage(caption, d.text));
        }
        return FieldDateToStr(value, kDateFormat);
    }

    // CheckByPattern returns a non-empty message on mismatch, and that message is added to the
    // findings.
    void check(const QString& value, const QString& pattern, const QString& message) {
        if (const QString failure = CheckByPattern(CheckOk, value, pattern, message);
            !failure.isEmpty()) {
            w_.findings().failure(failure);
        }
    }

    // The id is bound to the ":ID" parameter of the SQL text; the Row owns the opened query.
    Row read(const char* sql, const QVariant& id) {
        return Row(dm_.OpenSQL(QString::fromUtf8(sql), {}, {id}));
    }

    template <class ServiceInfo>
    void xml_serviceInfo(ServiceInfo* s) {
        s->setProvider(kProvider);
        // The GUID comes from the writer, so both document kinds take it from the same place.
        s->setGuid(w_.DocGUID);
    }

    template <class Header>
    void xml_header(Header* h) {
        // The subject is required; its ID is also the reference for the place check below.
        h->setSubject(
            w_.tag_str(QStringLiteral("Субъект РФ"), 0, hdrText("Subject_ID"), rtIsRequired));
        // The authority's text is looked up in d_ExAuthorities only when the header has an ID;
        // otherwise the required tag gets an empty value.
        const QString authority =
            hdrText("ExAuthority_ID").isEmpty()
                ? QString()
                : dm_.GetContent(QStringLiteral("d_ExAuthorities"), QStringLiteral("ID"),
                                 hdrText("ExAuthority_ID"), QStringLiteral("Value"), false);
        h->setExecutiveAuthority(w_.tag_str(
            QStringLiteral(
                "Наименование органа государственной власти, органа местного самоуправления"),
            0, authority, rtIsRequired));
        // The header's places must belong to its subject (the forestry is filed with the
        // forest rows and the district not at all, but both are the header's all the same).
        for (const QString& message : headerplaces::Mismatches(
                 dm_, hdrText("Subject_ID"),
                 {{QStringLiteral("Лесничество"), QStringLiteral("d_Forestries"),
                   hdrText("Forestry_ID")},
                  {QStringLiteral("Муниципальный район"), QStringLiteral("d_MunicipalDistricts"),
                   hdrText("MunicipalDistrict_ID")},
                  {QStringLiteral("Орган государственной власти"),
                   QStringLiteral("d_ExAuthorities"), hdrText("ExAuthority_ID")}})) {
            // Each place that does not belong to the subject becomes its own failure; the header
            // is still written.
            w_.findings().failure(message);
        }
        // Both dates go through hdrDate, so they are reported as bad dates before the period
        // itself is checked.
        xml_Period(h->period(),
                   hdrDate(QStringLiteral("DateBegin"), QStringLiteral("Начальная дата")),
                   hdrDate(QStringLiteral("DateEnd"), QStringLiteral("Конечная дата")));
        // An empty header yields a null id, which makes both partner queries below find no row.
        const QVariant partner = m_.qHdr->isEmpty()
                                     ? QVariant()
                                     : m_.qHdr->fieldByName(QStringLiteral("Partner_ID")).value();
        // Partner and signer are read from the same Partners row.
        xml_Partner(h->partner(), partner);
        xml_SignerData(h->signerData(), partner);
        xml_Contract(h->contract(), hdrText("Contract_ID"), hdrText("Contract_RegNumber"),
                     hdrDate(QStringLiteral("Contract_RegDate"),
                             QStringLiteral("Дата государственной регистрации договора")));
    }

    void xml_Period(fgis::IXMLPeriodType* p, const QString& dBegin, const QString& dEnd) {
        p->setBegin(w_.tag_str(QStringLiteral("Начальная дата"), 0, dBegin, rtIsRequired));
        p->setEnd(w_.tag_str(QStringLiteral("Конечная дата"), 0, dEnd, rtIsRequired));
        // The date boxes do not tie the two together: a period that ends before it begins is
        // named, and filed as it stands.
        begin_ = QDate::fromString(dBegin, QStringLiteral("yyyy-MM-dd"));
        end_ = QDate::fromString(dEnd, QStringLiteral("yyyy-MM-dd"));
        if (const QString reversed = xmlcommon::ReversedPeriodMessage(begin_, end_);
            !reversed.isEmpty()) {
            w_.findings().failure(reversed);
        }
    }

    void xml_Partner(fgis::IXMLForestUserType* p, const QVariant& id) {
        const Row r = read(
            "Select PartnerType_ID, Org_Name, FirstName, LastName, Partmonic, Inn, Ogrn, Snils, "
            "BirthDate, BirthPlace, Citizenship, Email, Phone, Document_ID, Emp_FirstName, "
            "Emp_LastName, Emp_Partmonic, Emp_Post, Emp_Phone, Emp_Email, Emp_Address, "
            "Emp_Document_ID From Partners Where ID = :ID",
            id);
        // A partner row that is not found reads as type 0, so it takes the organization branch
        // with empty values and the required fields are reported as missing.
        switch (r.integer("PartnerType_ID")) {
            case 0:
                // The organization's address is taken from the Emp_Address column.
                xml_Organization(p->Organization(), r.text("Org_Name"), r.text("Ogrn"),
                                 r.text("Inn"), r.text("Emp_Address"), r.text("Email"),
                                 r.text("Phone"));
                break;
            case 1:
                xml_PrivatePerson(p->PrivatePerson(), r);
                break;
            case 2:
                xml_Businessman(p->Businessman(), r);
                break;
            default:
                break;  // a kind the report has no element for: the partner stays empty
        }
    }

    void xml_Organization(fgis::IXMLTypeiiOrganizationType* o, const QString& OrgName,
                          const QString& OrgOgrn, const QString& OrgInn, const QString& OrgAddress,
                          const QString& OrgEmail, const QString& OrgPhone) {
        o->setNameFull(w_.tag_str(
            QStringLiteral(
                "Наименование юридического лица (включая организационно-правовую форму)"),
            0, OrgName, rtIsRequired));
        // The OGRN is optional: it is checked and set only when present.
        const QString ogrn = w_.tag_str(QStringLiteral("ОГРН"), 0, OrgOgrn, rtNone);
        if (!ogrn.isEmpty()) {
            check(ogrn, kOgrn,
                  twoParts("Неправильный ОГРН организации (юр. лица): \"%s\"",
                           "ОГРН должен состоять из 13 или 15 цифр (только цифры без пробелов и "
                           "дефисов)."));
            o->setOgrn(ogrn);
        }
        const QString inn = w_.tag_str(QStringLiteral("ИНН"), 0, OrgInn, rtNone);
        // The INN is checked and set unconditionally, unlike the optional OGRN above.
        check(inn, kInnOrg,
              twoParts("Неправильный ИНН организации (юр. лица): \"%s\"",
                       "ИНН юр. лица должен состоять из 10 цифр (только цифры без пробелов и "
                       "дефисов)."));
        o->setInn(inn);
        // Address, e-mail and phone are each omitted when empty.
        const QString address = w_.tag_str(QStringLiteral("Адрес"), 0, OrgAddress, rtNone);
        if (!address.isEmpty()) {
            o->setAddress(address);
        }
        const QString email = w_.tag_str(QStringLiteral("E-mail"), 0, OrgEmail, rtNone);
        if (!email.isEmpty()) {
            check(email, kEmail, QStringLiteral("Неправильный e-mail организации: \"%s\""));
            o->setEmail(email);
        }
        // filed blanks a phone the tag writer refuses, so the element gets an empty value rather
        // than the raw text.
        if (!OrgPhone.isEmpty()) {
            o->setPhone(w_.filed(QStringLiteral("Телефон"), OrgPhone));
        }
    }

    template <class Person>
    void personStart(Person* p, const Row& r) {
        // Name, birth date, birth place and citizenship are required for both kinds of person.
        xml_PersonName(p->name(), r.text("LastName"), r.text("FirstName"), r.text("Partmonic"));
        p->setBirthDate(w_.tag_str(QStringLiteral("Дата рождения"), 0,
                                   date(r.value("BirthDate"), QStringLiteral("Дата рождения")),
                                   rtIsRequired));
        p->setBirthPlace(
            w_.tag_str(QStringLiteral("Место рождения"), 0, r.text("BirthPlace"), rtIsRequired));
        p->setCitizenship(
            w_.tag_str(QStringLiteral("Гражданство"), 0, r.text("Citizenship"), rtIsRequired));
    }

    template <class Person>
    void personEnd(Person* p, const Row& r, const QString& emailMessage) {
        // Shared tail for both person kinds; only the e-mail message differs between them.
        const QString email = w_.tag_str(QStringLiteral("E-mail"), 0, r.text("Email"), rtNone);
        if (!email.isEmpty()) {
            check(email, kEmail, emailMessage);
            p->setEmail(email);
        }
        const QString phone = r.text("Phone");
        if (!phone.isEmpty()) {
            p->setPhone(w_.filed(QStringLiteral("Телефон"), phone));
        }
    }

    void xml_PrivatePerson(fgis::IXMLTypeivPrivatePersonType* p, const Row& r) {
        personStart(p, r);
        // For a private person the SNILS is optional and checked only when present.
        const QString snils = w_.tag_str(QStringLiteral("СНИЛС"), 0, r.text("Snils"), rtNone);
        if (!snils.isEmpty()) {
            check(snils, kSnils,
                  twoParts("Неправильный СНИЛС физического лица: \"%s\"",
                           "СНИЛС физ. лица должен состоять из 11 цифр (только цифры без пробелов "
                           "и дефисов)."));
            p->setSnils(snils);
        }
        // The identity document is read only for a positive Document_ID; 0 or a null column skips
        // the element.
        if (r.integer("Document_ID") > 0) {
            xml_PersonDocumentIdentity(p->personDocumentIdentity(), r.value("Document_ID"));
        }
        // Twelve-digit INN, optional for a private person.
        const QString inn = w_.tag_str(QStringLiteral("ИНН"), 0, r.text("Inn"), rtNone);
        if (!inn.isEmpty()) {
            check(inn, kInnPerson,
                  twoParts("Неправильный ИНН физического лица: \"%s\"",
                           "ИНН физ. лица должен состоять из 12 цифр (только цифры без пробелов и "
                           "дефисов)."));
            p->setInn(inn);
        }
        personEnd(p, r, QStringLiteral("Неправильный e-mail физического лица: \"%s\""));
    }

    void xml_Businessman(fgis::IXMLTypeivBusinessmanType* p, const Row& r) {
        personStart(p, r);
        const QString snils = w_.tag_str(QStringLiteral("СНИЛС"), 0, r.text("Snils"), rtNone);
        if (!snils.isEmpty()) {
            check(snils, kSnils,
                  twoParts("Неправильный СНИЛС индивидуального предпринимателя: \"%s\"",
                           "СНИЛС должен состоять из 11 цифр (только цифры без пробелов и "
                           "дефисов)."));
            p->setSnils(snils);
        }
        if (r.integer("Document_ID") > 0) {
            xml_PersonDocumentIdentity(p->personDocumentIdentity(), r.value("Document_ID"));
        }
        // For a businessman the INN is required and always checked.
        const QString inn = w_.tag_str(QStringLiteral("ИНН индивидуального предпринимателя"), 0,
                                       r.text("Inn"), rtIsRequired);
        check(inn, kInnPerson,
              twoParts("Неправильный ИНН индивидуального предпринимателя: \"%s\"",
                       "ИНН должен состоять из 12 цифр (только цифры без пробелов и дефисов)."));
        p->setInn(inn);
        // The OGRNIP is read from the Ogrn column, is required, and must be fifteen digits.
        const QString ogrnip = w_.tag_str(QStringLiteral("ОГРНИП индивидуального предпринимателя"),
                                          0, r.text("Ogrn"), rtIsRequired);
        check(ogrnip, kOgrnip,
              twoParts("Неправильный ОГРНИП индивидуального предпринимателя: \"%s\"",
                       "ОГРНИП должен состоять из 15 цифр (только цифры без пробелов и "
                       "дефисов)."));
        p->setOgrnip(ogrnip);
        personEnd(p, r,
                  QStringLiteral("Неправильный e-mail индивидуального предпринимателя: \"%s\""));
    }

    void xml_PersonName(fgis::IXMLPersonNameType* n, const QString& PerF, const QString& PerI,
                        const QString& PerO) {
        // Last and first names are required; the middle name is optional and goes through filed.
        n->setLast(w_.tag_str(QStringLiteral("Фамилия"), 0, PerF, rtIsRequired));
        n->setFirst(w_.tag_str(QStringLiteral("Имя"), 0, PerI, rtIsRequired));
        if (!PerO.isEmpty()) {
            n->setMiddle(w_.filed(QStringLiteral("Отчество"), PerO));
        }
    }

    void xml_PersonDocumentIdentity(fgis::IXMLPersonDocumentIdentityType* d, const QVariant& id) {
        const Row r = read(
            "Select Doc_Code, Doc_Name, Doc_Number, Doc_Date, Doc_Series, Doc_Issue, Doc_CP From "
            "Documents Where ID = :ID",
            id);
        // The kind code and its name are both required.
        xml_TypesIdentityDocKind(d->typesIdentityDoc(), r.text("Doc_Code"), r.text("Doc_Name"));
        const QString series =
            w_.tag_str(QStringLiteral("Серия документа, удостоверяющего личность"), 0,
                       r.text("Doc_Series"), rtNone);
        if (!series.isEmpty()) {
            d->setSeries(series);
        }
        // Number, issuing body and issue date are required; series and unit code are written only
        // when present.
        d->setNumber(w_.tag_str(QStringLiteral("Номер документа, удостоверяющего личность"), 0,
                                r.text("Doc_Number"), rtIsRequired));
        d->setIssueName(w_.tag_str(
            QStringLiteral("Наименование органа, выдавшего документ, удостоверяющий личность"), 0,
            r.text("Doc_Issue"), rtIsRequired));
        d->setIssueDate(
            w_.tag_str(QStringLiteral("Дата выдачи документа, удостоверяющего личность"), 0,
                       date(r.value("Doc_Date"),
                            QStringLiteral("Дата выдачи документа, удостоверяющего личность")),
                       rtIsRequired));
        const QString code =
            w_.tag_str(QStringLiteral("Код подразделения"), 0, r.text("Doc_CP"), rtNone);
        if (!code.isEmpty()) {
            d->setIssueCode(code);
        }
    }

    void xml_TypesIdentityDocKind(fgis::IXMLTypesIdentityDocKindEType* k, const QString& DocCode,
                                  const QString& DocName) {
        k->setCode(w_.tag_str(QStringLiteral("Тип документа, удостоверяющего личность"), 0, DocCode,
                              rtIsRequired));
        k->setValue(w_.tag_str(QStringLiteral("Наименование документа, удостоверяющего личность"),
                               0, DocName, rtIsRequired));
    }

    void xml_SignerData(fgis::IXMLSignerDataType* s, const QVariant& id) {
        // The left join keeps the signer's names when the partner has no authority document; the
        // document columns then read empty.
        const Row r = read(
            "Select PartnerType_ID, FirstName, LastName, Partmonic, Emp_FirstName, Emp_LastName, "
            "Emp_Partmonic, Emp_Post, Emp_Phone, Emp_Email, Emp_Address, Doc_Number, Doc_Date, "
            "Doc_Series, Doc_Name From Partners p Left Join Documents d On p.Emp_Document_ID = "
            "d.ID Where p.ID = :ID",
            id);
        // The document date is formatted here, so a bad stored date is reported even if the
        // element ends up unset.
        xml_Employee(s->employee(), r.text("Emp_LastName"), r.text("Emp_FirstName"),
                     r.text("Emp_Partmonic"), r.text("Emp_Post"), r.text("Doc_Name"),
                     r.text("Doc_Number"),
                     date(r.value("Doc_Date"),
                          QStringLiteral("Дата документа, подтверждающего полномочия подписанта")),
                     r.text("Emp_Phone"));
        // The signing date comes from the header and is optional.
        const QString signed_ =
            hdrDate(QStringLiteral("Signer_Date"), QStringLiteral("Дата подписания документа"));
        if (!signed_.isEmpty()) {
            s->setDate(signed_);
        }
    }

    void xml_Employee(fgis::IXMLEmployeeType* e, const QString& EmpF, const QString& EmpI,
                      const QString& EmpO, const QString& EmpPost, const QString& EmpAuthority,
                      const QString& EmpNumber, const QString& EmpDate, const QString& EmpPhone) {
        // The signer's full name follows the same required/optional rules as any person name.
        xml_PersonName(e->fullName(), EmpF, EmpI, EmpO);
        if (!EmpPost.isEmpty()) {
            e->setPost(w_.filed(QStringLiteral("Должность"), EmpPost));
        }
        if (!EmpAuthority.isEmpty()) {
            e->setBasisAuthority(w_.filed(
                QStringLiteral("Документ, подтверждающий полномочия подписанта"), EmpAuthority));
        }
        if (!EmpNumber.isEmpty()) {
            e->setNumber(
                w_.filed(QStringLiteral("Номер документа, подтверждающего полномочия подписанта"),
                         EmpNumber));
        }
        // The date arrives already formatted and is set without another tag check.
        if (!EmpDate.isEmpty()) {
            e->setDate(EmpDate);
        }
        if (!EmpPhone.isEmpty()) {
            e->setPhone(w_.filed(QStringLiteral("Телефон подписанта"), EmpPhone));
        }
    }

    void xml_Contract(fgis::IXMLContractType* c, const QString& Id, const QString& DocRegNumber,
                      const QString& DocRegDate) {
        // Each column is a separate lookup in Documents by the contract ID. An empty ID gives
        // empty type, number and date, which the required tags then report.
        const auto doc = [&](const char* column) {
            return Id.isEmpty() ? QString()
                                : dm_.GetContent(QStringLiteral("Documents"), QStringLiteral("ID"),
                                                 Id, QLatin1String(column), false);
        };
        c->setType(w_.tag_str(QStringLiteral("Вид документа"), 0, doc("Doc_Code"), rtIsRequired));
        c->setNumber(
            w_.tag_str(QStringLiteral("Номер договора аренды лесного участка или иного документа"),
                       0, doc("Doc_Number"), rtIsRequired));
        // The date as it is stored or as it is shown ("dd.mm.yyyy").
        const QString date =
            this->date(doc("Doc_Date"),
                       QStringLiteral("Дата договора аренды лесного участка или иного документа"));
        c->setDate(
            w_.tag_str(QStringLiteral("Дата договора аренды лесного участка или иного документа"),
                       0, date, rtIsRequired));
        // Registration number and date are optional and set only when non-empty.
        const QString regNumber = w_.tag_str(
            QStringLiteral("Номер государственной регистрации договора"), 0, DocRegNumber, rtNone);
        if (!regNumber.isEmpty()) {
            c->setRegistrationNumber(regNumber);
        }
        // An empty caption makes tag_str skip its refusal check, so the value is taken as date()
        // formatted it.
        const QString regDate = w_.tag_str(QString(), 0, DocRegDate, rtNone);
        if (!regDate.isEmpty()) {
            c->setRegistrationDate(regDate);
        }
    }

    template <class ForestRow>
    void xml_ForestRow(ForestRow* row, db::Query& ds) {
        RowFields& f = rowFields_;
        // The row's own number; a blank one makes the grid position (recNo) stand for the row in
        // messages.
        const QString rowNn = f[RowFields::RowNn].asString();
        // A value refused below is named by this row, as the row's other messages name it.
        const xmlcommon::TagWriter::RowInWriting inRow(
            w_.tags(), rowNn.trimmed().isEmpty() ? QString::number(ds.recNo()) : rowNn);
        // The number line is written as stored, blank or not.
        row->setNumberLine(rowNn);
        // The report rate is written from Measure_Code, while the required check below reads
        // ReportRate_ID.
        row->setReportRate(f[RowFields::MeasureCode].asString());
        // A row whose indicator names no indicator (a pasted text that matched none) has no
        // number of its own: it is named by its place in the grid, and the rest is written.
        const QString rate = w_.tag_str(
            QStringLiteral("Мероприятие"), ds.recNo(),
            rowNn.trimmed().isEmpty() ? QString() : f[RowFields::ReportRateId].asString(),
            rtIsRequired);
        // The code line is written only for a row that names an indicator.
        if (!rate.isEmpty()) {
            const QString line = f[RowFields::RowLine].asString();
            bool ok = false;
            // RowLine is trimmed before parsing, so " 12 " gives 12.
            const int code = line.trimmed().toInt(&ok);
            if (!ok) {
                // Text such as "12a" throws, leaving the whole build. CreateXml's scoped guards
                // still run as the stack unwinds, but commit is skipped.
                throw base::Error(QStringLiteral("'%1' is not a valid integer value").arg(line));
            }
            row->setCodeLine(code);
        }
        // The row as the messages of its values name it.
        const QString rowName = rowNn.trimmed().isEmpty() ? QString::number(ds.recNo()) : rowNn;
        // The document carries one forestry, the header's: a row of another would be filed in
        // it.
        const QString forestry =
            w_.tag_str(QString(), 0, f[RowFields::ForestryId].asString(), rtNone);
        // Compared only when both the row and the header name a forestry. The message shows the
        // row's forestry with its name and the header's forestry with its content from
        // d_Forestries.
        if (!forestry.isEmpty() && !forestry_.isEmpty() && forestry != forestry_) {
            w_.findings().failure(refusedValue(
                QStringLiteral("Лесничество"), rowName,
                namedRow(f[RowFields::Forestry].asString(), forestry),
                base::format(
                    QStringLiteral("Отчет составляется по одному лесничеству, "
                                   "указанному в заголовке документа: \"%s\"."),
                    {namedRow(dm_.GetContent(QStringLiteral("d_Forestries"), QStringLiteral("ID"),
                                             forestry_, QStringLiteral("Content"), false),
                              forestry_)})));
        }
        // Subforestry, tract, quarter and taxation unit are written and checked in xml_Location.
        xml_Location(row->typeLocation(), rowName);
        // The agency takes no row without the unit of its amount, and an amount only of its
        // type: either is named by the row, and the row is written as it stands.
        const int rowNo = rowNn.trimmed().isEmpty() ? ds.recNo() : rowNn.toInt();
        // The unit is required and must be a code of d_UnitTypes.
        const QString unit = w_.tag_str(QStringLiteral("Ед. изм."), rowNo,
                                        f[RowFields::UnitTypeId].asString(), rtIsRequired);
        row->setUnitType(unit);
        knownCode(QStringLiteral("Ед. изм."), rowName, unit, Dictionary::UnitTypes);
        // amountText turns a null into "0", so a missing amount still reaches the limit check.
        const QString amount = amountText(f[RowFields::Value]);
        // The text must fit the decimal limits of kForestUsageVolume. A failure is reported
        // through firstFailure, and the amount is written anyway.
        if (!xmlcommon::FitsDecimal(amount, xmlcommon::kForestUsageVolume)) {
            w_.findings().firstFailure(xmlcommon::DecimalMessage(
                QStringLiteral("Объем вып. мер."),
                rowNn.trimmed().isEmpty() ? QString::number(ds.recNo()) : rowNn, amount,
                xmlcommon::kForestUsageVolume));
        }
        row->setValueText(amount);
        // The row number given here is RowNn.toInt(), which is 0 for a blank RowNn.
        const QString year = w_.tag_str(QStringLiteral("Год выполнения мероприятий"), rowNn.toInt(),
                                        f[RowFields::Year].asString(), rtIsRequired);
        row->setYear(year);
        checkYear(year, rowName);
    }

    // The year of a row's measures is a year of the report's period (as far as the period's
    // dates say), as a whole number.
    void checkYear(const QString& year, const QString& rowName) {
        // An empty year has already been reported as missing by the required tag.
        if (year.isEmpty()) {
            return;  // told as missing
        }
        const QString caption = QStringLiteral("Год выполнения мероприятий");
        int value = 0;
        // Any text that is not an agency int is refused with its own reason, and the period test
        // is skipped.
        if (!isAgencyInt(year, value)) {
            w_.findings().failure(refusedValue(caption, rowName, year,
                                               QStringLiteral("Год указывается целым числом.")));
            return;
        }
        // A period that ends before it begins is named itself.
        if (begin_.isValid() && end_.isValid() && end_ < begin_) {
            return;
        }
        // Each end bounds only when valid. With 2022-03-01 to 2023-02-28, year 2021 is refused as
        // below 2022; with only the begin 2023-01-01 valid, 2030 passes because nothing bounds it
        // above.
        if ((begin_.isValid() && value < begin_.year()) ||
            (end_.isValid() && value > end_.year())) {
            QString period;
            // Both ends in one year print "2022"; two years print "2022 - 2023"; with one end
            // invalid, the valid end's year is shown alone.
            if (begin_.isValid() && end_.isValid()) {
                period = begin_.year() == end_.year()
                             ? QString::number(begin_.year())
                             : QStringLiteral("%1 - %2").arg(begin_.year()).arg(end_.year());
            } else {
                period = QString::number(begin_.isValid() ? begin_.year() : end_.year());
            }
            w_.findings().failure(refusedValue(
                caption, rowName, year,
                base::format(QStringLiteral("Год не входит в отчетный период: %s."), {period})));
        }
    }

    // The dictionaries the places and units of a report are references into.
    enum class Dictionary { Forestries, SubForestries, Tracts, UnitTypes };

    // A code its dictionary does not hold is named by field and row; the agency takes only
    // codes of its dictionaries.
    void knownCode(const QString& caption, const QString& rowName, const QString& code,
                   Dictionary dictionary) {
        // An empty code is not looked up: its absence is reported, when it matters, as a missing
        // required value.
        if (code.isEmpty()) {
            return;
        }
        struct Known {
            const char* table;
            const char* name;
        };
        static const Known kDictionaries[] = {
            {"d_Forestries", "Лесничества"},
            {"d_SubForestries", "Участковые лесничества"},
            {"d_Tracts", "Урочища"},
            {"d_UnitTypes", "Единицы измерения"},
        };
        // Indexed by the enum value, so Tracts selects the third entry, "d_Tracts".
        const Known& d = kDictionaries[static_cast<int>(dictionary)];
        const QString table = QLatin1String(d.table);
        // The 0x1F separator keeps keys of different tables apart: code "12" of d_Tracts and of
        // d_UnitTypes become distinct keys.
        const QString key = table + QChar(0x1F) + code;
        auto found = known_.constFind(key);
        // Each table and code pair is queried once per Builder, and the held/not-held answer is
        // cached for later rows.
        if (found == known_.constEnd()) {
            const std::unique_ptr<db::Query> q = dm_.OpenSQL(
                QStringLiteral("Select Count(*) From %1 Where ID = :ID").arg(table), {}, {code});
            // A count above zero means the code is held.
            found = known_.insert(key, q->field(0).asInteger() > 0);
        }
        // An unknown code is reported on every row that uses it, not just the first, because only
        // the lookup is cached.
        if (!*found) {
            w_.findings().failure(
                refusedValue(caption, rowName, code,
                             base::format(QStringLiteral("Такого кода нет в справочнике \"%s\"."),
                                          {QString::fromUtf8(d.name)})));
        }
    }

    template <class Location>
    void xml_Location(Location* l, const QString& rowName) {
        RowFields& f = rowFields_;
        const auto optional = [&](const QString& caption, RowFields::Column column) {
            return w_.tag_str(caption, 0, f[column].asString(), rtNone);
        };
        // The subforestry and tract are set only when present and are then checked against their
        // dictionaries; knownCode ignores the empty ones.
        const QString sub =
            optional(QStringLiteral("Участковое лесничество"), RowFields::SubForestryId);
        if (!sub.isEmpty()) {
            l->setSubforestry(sub);
        }
        knownCode(QStringLiteral("Участковое лесничество"), rowName, sub,
                  Dictionary::SubForestries);
        const QString tract = optional(QStringLiteral("Наименование урочища"), RowFields::TractId);
        if (!tract.isEmpty()) {
            l->setTract(tract);
        }
        knownCode(QStringLiteral("Наименование урочища"), rowName, tract, Dictionary::Tracts);
        // The quarter is optional and has no dictionary check.
        const QString quarter = optional(QStringLiteral("Квартал"), RowFields::Quarter);
        if (!quarter.isEmpty()) {
            l->setQuarter(quarter);
        }
        // The taxation unit is read raw, without tag_str, so the list test sees exactly what is
        // stored.
        const QString unit = f[RowFields::TaxationUnit].asString();
        // A list is reported but still written as it stands.
        if (listsSeveral(unit)) {
            w_.findings().failure(refusedValue(
                QStringLiteral("N л/т выдела"), rowName, unit,
                QStringLiteral("Указывается один выдел, без перечисления через запятую или "
                               "тире.")));
        }
        xml_Taxation(l->choice(), unit);
    }

    template <class Taxation>
    void xml_Taxation(Taxation* t, const QString& taxUnit) {
        // The taxation unit element is set only for a non-empty unit, and filed may still blank a
        // refused one.
        if (!taxUnit.isEmpty()) {
            t->setTaxationUnit(w_.filed(QStringLiteral("N л/т выдела"), taxUnit));
        }
    }

    void xml_Attachments(fgis::IXMLAttachmentListType* list) {
        // The stored bytes are read by the document's key as each file is written, a piece at
        // a time; a row whose document is gone is named.
        const QString sql =
            QStringLiteral(
                "Select at.ID, at.Attachment_ID, dc.ID as Doc_ID, File_Ext, File_Name, "
                "typeof(File_Obj) <> 'null' as Has_File_Obj, typeof(File_Sign) <> 'null' as "
                "Has_File_Sign From %1 at Left Join Documents dc On at.Attachment_ID = dc.ID "
                "Where dc.ID Is Null And at.Attachment_ID Is Not Null Or File_Name Is Not Null")
                .arg(m_.traits().attachments);
        std::unique_ptr<db::Query> q = dm_.OpenSQL(sql);
        // Each attachment lies in the folder under a name of its own, which its entry names.
        AttachmentFiles files(*w_.Files, relativeName(w_.XmlPath, w_.ImgPath) + u'/');
        // A document attached twice (by two rows, or by a row and a copy the dictionary
        // exchange brought in) goes in once, as its first row gives it.
        FiledDocuments filed(dm_);
        for (q->first(); !q->eof(); q->next()) {
            const int id = q->fieldByName(QStringLiteral("ID")).asInt();
            // A null Doc_ID here means the joined document no longer exists. The row is reported
            // by its ID and skipped.
            if (q->fieldByName(QStringLiteral("Doc_ID")).isNull()) {
                w_.findings().failure(
                    QStringLiteral("Не найден документ поля \"Файл вложения\" в строке: %1: "
                                   "документ удален из проекта.")
                        .arg(id));
                continue;
            }
            const qint64 doc = q->fieldByName(QStringLiteral("Doc_ID")).asInteger();
            const QString stored = q->fieldByName(QStringLiteral("File_Name")).asString();
            // Rows without a stored name, an extension, or file bytes are skipped without a
            // message.
            if (stored.isEmpty() ||
                q->fieldByName(QStringLiteral("File_Ext")).asString().isEmpty() ||
                q->fieldByName(QStringLiteral("Has_File_Obj")).asInteger() == 0) {
                continue;
            }
            if (filed.filedBefore(doc)) {
                continue;
            }
            // Whether a signature file exists decides if a second file is written for this entry.
            const bool sign = q->fieldByName(QStringLiteral("Has_File_Sign")).asInteger() != 0;
            // A name from the database never leads out of the attachments folder.
            const QString name = files.claim(stored, sign);
            if (name.isEmpty()) {
                // Nothing of the stored name is left once what no file system takes is
                // dropped: there is no file for the entry to name.
                w_.findings().failure(
                    QStringLiteral("Недопустимое имя файла приложения \"%1\" в строке: %2")
                        .arg(stored)
                        .arg(id));
                continue;
            }
            // The entry is added only after a name is secured, so a refused name leaves no empty
            // entry.
            auto* att = list->add();
            // WriteStoredFile writes the File_Obj bytes under the claimed name and returns the MD5
            // placed in the entry.
            const QString md5 = WriteStoredFile(dm_, files, name, doc, QStringLiteral("File_Obj"));
            // The entry ID is a fresh GUID with the prefix "ID_", so it differs on every run.
            att->setId(QStringLiteral("ID_") + NewGuidStr());
            xml_AttachmentFile(id, att->file(), name, md5, QString());
            // The signature's name is derived from the file's name, its bytes come from File_Sign,
            // and it is listed under the entry's signature list.
            if (sign) {
                const QString signName = AttachmentFiles::signatureName(name);
                const QString signMd5 =
                    WriteStoredFile(dm_, files, signName, doc, QStringLiteral("File_Sign"));
                xml_AttachmentFile(id, att->signature()->add(), signName, signMd5, QString());
            }
        }
    }

    void xml_AttachmentFile(int RowIdx, fgis::IXMLAttachmentFileType* f, const QString& attFileURI,
                            const QString& attMD5, const QString& attFileName) {
        (void)attFileName;  // always empty: the file's name is its URI
        // The attachment row's ID is used as the row number in any message about a missing URI or
        // hash.
        f->setFileURI(w_.tag_str(
            QStringLiteral("Идентификатор файла (имя файла в архиве документа или пакета "
                           "документов, либо идентификатор вложения в СМЭВ-конверте)"),
            RowIdx, attFileURI, rtIsRequired));
        f->setMd5sum(
            w_.tag_str(QStringLiteral("Хэш (по алгоритму MD5) от данных прикладываемого файла"),
                       RowIdx, attMD5, rtIsRequired));
    }

    // Both references must outlive the Builder; each WriteDocument creates the Builder locally
    // during the call.
    TXmlFederalReport305& w_;
    TdmFederalReport& m_;
    TdmFDac& dm_;
    // Shared with CreateXml, which skips schema validation once a pattern check has cleared it.
    bool& CheckOk;
    QString forestry_;            // the header's, as filed
    QDate begin_, end_;           // the period as filed; invalid when it is no date
    QHash<QString, bool> known_;  // dictionary and code -> held
    // Declared after m_, so m_ is already bound when this initializer reads qRows.
    RowFields rowFields_{*m_.qRows};
};

// Resumes the display updates of the module's queries when the run ends, however it ends.
class ControlsOff {
  public:
    // Disables the controls in the constructor and re-enables them in the destructor. Copying is
    // deleted so the enable runs exactly once.
    explicit ControlsOff(QObject* owner) : owner_(owner) { TdmFDac::DisableAllControls(owner_); }
    ~ControlsOff() { TdmFDac::EnableAllControls(owner_); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

  private:
    QObject* owner_;
};

}  // namespace

QString TXmlFederalReport305::tag_str(const QString& Content, int Row, const QString& Value,
                                      TTagRefTypes TagType) {
    // The value is checked against its caption, with {0, Row} naming where it stands.
    const QString value = tags_.checked(Content, Value, {0, Row}, TagType);
    // Without a caption the binding names the element when it is given the value.
    return !Content.isEmpty() && tags_.refuses(Content, {0, Row}, value) ? QString() : value;
}

QString TXmlFederalReport305::filed(const QString& Content, const QString& Value) {
    // Like tag_str but with no row position; a refused value becomes empty.
    return tags_.refuses(Content, {}, Value) ? QString() : Value;
}

void TXmlFederalReport305::TakeTextsAsTheyAre(fgis::TXMLDocument& document) {
    // Any text the binding will not take for an element is routed into the tag writer's findings
    // instead of being lost.
    document.setTextNotTaken([this](xml::Element element, const QString& value) {
        tags_.textNotTaken(element, QString(), value, QString(), {});
    });
}

void TXmlFederalReport305::SaveDocument(const QByteArray& text) {
    // Files is set only inside CreateXml's block, so this works only during WriteDocument. The
    // text is staged, not written, until out.commit().
    Files->stage(relativeName(XmlPath, XmlFile), text);
}

QString TXmlFederalReport305::SchemaFile() const {
    // The schema file named by the report's traits, resolved against the application path.
    return base::joinPath(module_->dm->AppPath, module_->traits().schemaFile);
}

bool TXmlFederalReport305::CreateXml() {
    // Findings and the validation message start empty on each run.
    findings_.reset();
    ValidationMessage.clear();
    {
        // The grids do not follow the writer through the rows.
        ControlsOff off(module_);
        // The document and every file it names are read from one state of the project.
        const ExportSnapshot snapshot(*module_->dm);
        // A folder that cannot be made is recorded in the findings, not thrown.
        xmlcommon::makeDir(XmlPath, findings_);
        xmlcommon::makeDir(ImgPath, findings_);
        ExportFiles out(XmlPath);
        // Files points at this local object only while the block runs.
        Files = &out;
        struct Forget {
            // The destructor clears Files on every exit, including a throw from WriteDocument, so
            // Files never points at the destroyed out.
            ExportFiles*& files;
            ~Forget() { files = nullptr; }
        } forget{Files};
        // A stored text of another code page reaches the document as it is stored, to be told.
        const db::KeepStoredBytes keep;
        WriteDocument(CheckOk);
        // Reached only if WriteDocument returns; a throw leaves the staged files uncommitted.
        out.commit();
    }
    // A failed pattern check ends the run before the schema is consulted.
    if (!CheckOk) {
        return false;
    }
    try {
        // ValidateXml returns the schema's messages; empty means the file conforms.
        ValidationMessage = ValidateXml(XmlFile, SchemaFile(), module_->traits().xmlNamespace);
    } catch (const base::Error& e) {
        // A schema that cannot be loaded leaves the file unchecked: the run ends with errors.
        ValidationMessage = e.message();
    }
    // True only when the schema check yields no message.
    return ValidationMessage.isEmpty();
}

TXmlForestFireSecurity_v3_0_5::TXmlForestFireSecurity_v3_0_5(TdmForestFireSecurity* dm_p)
    : TXmlFederalReport305(dm_p), dmFfs(dm_p) {}

void TXmlForestFireSecurity_v3_0_5::WriteDocument(bool& CheckOk) {
    auto root = fgis::forestFireSecurity_3_0_5::NewFireSecurityDocument();
    // The hook is installed before building, so every value set through the binding is covered by
    // it.
    TakeTextsAsTheyAre(root->ownerDocument());
    Builder<fgis::forestFireSecurity_3_0_5::IXMLForestFireSecurityType> b(*this, *module_, CheckOk);
    // The lambda picks the fire security row list of the forest element.
    b.xml_Root(root.get(), [](auto* forest) { return forest->fireSecurity(); });
    // The whole text is staged in one call after the build completes.
    SaveDocument(root->ownerDocument().xml());
}

TXmlForestProtection_v3_0_5::TXmlForestProtection_v3_0_5(TdmForestProtection* dm_p)
    : TXmlFederalReport305(dm_p), dmFpt(dm_p) {}

void TXmlForestProtection_v3_0_5::WriteDocument(bool& CheckOk) {
    auto root = fgis::forestProtection_3_0_5::NewProtectionDocument();
    TakeTextsAsTheyAre(root->ownerDocument());
    Builder<fgis::forestProtection_3_0_5::IXMLForestProtectionType> b(*this, *module_, CheckOk);
    // The lambda picks the protection row list; everything else is shared with the fire security
    // report.
    b.xml_Root(root.get(), [](auto* forest) { return forest->protection(); });
    SaveDocument(root->ownerDocument().xml());
}

}  // namespace federal305
