/*
 * Builds the XML of a forest declaration from the project database: header values from the
 * declaration query, appendix rows of ForestData by data type, scheme documents, the outlines of
 * map objects and the attached document files. xml_Sections fixes the order of the sections, and
 * each section appends its elements to the root. Missing or out-of-range values are reported
 * through reportFailure (header) or rowFailure (rows), and the element is still written with what
 * was found. qData is reopened for each data type and read through DataColumns, which is rebuilt
 * on every reopen. Taxation-unit lists are read once and cached, and attachment names are claimed
 * before any section that names a file.
 */
#include "reports/periodic/declaration/xml/xml_declaration.h"

#include <algorithm>
#include <vector>

#include "core/attachment_files.h"
#include "core/dac/dm_fdac.h"
#include "core/dac/object_key.h"
#include "core/dac/stored_files.h"
#include "core/routines.h"
#include "platform/base/datetime.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/number.h"
#include "platform/base/path.h"
#include "platform/db/query.h"

namespace {

using periodic::fieldText;
using periodic::fieldValue;
using periodic::trimValue;

// The cutting block is all or nothing; its messages say so.
const QString kCuttingHint = QStringLiteral(
    "\r\n\r\nРаздел \"Рубка лесных насаждений\" заполняетется полностью (Площадь рубки, Форма "
    "рубки, Вид рубки, Породный состав, Объем заготовки).\r\nЛибо он не заполняется совсем, "
    "тогда он будет исключен из xml-файла.");

// The key of a forest object over the columns of one table (alias, or none).
QString objIdOf(const QString& alias) {
    // With an alias "fd" the key is built over "fd."-prefixed columns; with an empty alias the
    // columns stay unprefixed, which suits the single-table queries below.
    return objectkey::Sql(alias.isEmpty() ? QString() : alias + QLatin1Char('.'));
}

// A date value (ReadStoredDate) as "yyyy-mm-dd"; empty for NULL and
// for a value that is not a date.
QString xmlDate(const QVariant& v) {
    // Without a field name there is nothing to report: a text that is not a date comes back empty,
    // the same as NULL.
    return ReadStoredDate(v).filed();
}

// The same for a field of the document: a stored text that is no date is reported through
// report, naming the field and the text, instead of passing for a date not given. bad tells
// the caller so that it does not also report the date as missing.
template <class Report>
QString xmlDate(const QVariant& v, const QString& field, Report&& report, bool* bad = nullptr) {
    // bad is written on every call, so the same flag can be reused for several dates in a row, as
    // xml_Header does for begin and end.
    const StoredDate d = ReadStoredDate(v);
    if (bad != nullptr) {
        *bad = d.isBad();
    }
    if (d.isBad()) {
        report(BadDateMessage(field, d.text));
    }
    return d.filed();
}

// An identifier column read as an integer; NULL and text that is not a number give 0.
qint64 idOf(const QVariant& v) {
    // Both checks are kept: an invalid QVariant and a valid but NULL one both read as 0.
    if (v.isNull() || !v.isValid()) {
        return 0;
    }
    // The text goes through the number parser and is then truncated, so "12" gives 12, "12.7"
    // gives 12 and "abc" gives 0.
    const std::optional<double> n = base::textToNumber(v.toString());
    return n ? static_cast<qint64>(*n) : 0;
}

QVariant rowArg(qint64 id) {
    // Wraps the id as a qlonglong so that base::format can fill a "%d" placeholder with it.
    return QVariant::fromValue<qlonglong>(id);
}

QString rowName(qint64 id) {
    // The decimal text of the id, used as the row name passed to the check helpers; id 0 gives
    // "0".
    return QString::number(id);
}

QString orZero(const QString& value) {
    // Empty becomes "0", so an area left blank, such as "", is written and checked as "0". Any
    // other text, "0.0" included, is passed unchanged.
    return value.isEmpty() ? QStringLiteral("0") : value;
}

// The stored name of a file, written as its last component so that the file lands in
// "files" and the document names it as it lies there.
QString fileNameOf(const QString& stored) {
    return base::lastComponent(stored);
}

}  // namespace

// The queries are held, not owned: q_dec must be positioned on the declaration, q_ut lists its
// usage types, and q_data must take a Data_Type parameter, as openData sets it.
TXmlDeclaration::TXmlDeclaration(TdmFDac* dm_p, db::Query* q_dec, db::Query* q_ut,
                                 db::Query* q_data)
    : TXmlPeriodicWriter(periodic::declarationProfile(), dm_p),
      qDec(q_dec),
      qUsageTypes(q_ut),
      qData(q_data) {}

QString TXmlDeclaration::XsdFile(const QString& appPath) {
    // The schema path of the declaration profile, taken relative to the application directory.
    return base::joinPath(appPath, periodic::declarationProfile().xsdPath);
}

void TXmlDeclaration::xml_Sections(xml::Element root) {
    // Must come first: the scheme sections look up attachmentNames_, which claimAttachments fills,
    // to name files exactly as the attachments section will store them.
    claimAttachments();
    // The calls below run in the order the sections appear in the document, since each appends its
    // element to root in turn.
    xml_serviceInfo(root);
    xml_NumberDate(root);
    xml_Header(root);
    xml_harvestingWood(root);
    xml_harvestingObject(root);
    xml_otherUsageTypes(root);
    xml_otherUsageObjects(root);
    xml_schemeHarvestingWood(root);
    xml_schemeObject(root);
    xml_locationInformation(root);
    xml_attachments(root);
}

void TXmlDeclaration::rowFailure(const QString& message) {
    // Only the first row failure is passed on while CheckOK is still set, and CheckOK is then
    // cleared. Of several missing values in a row, or in later rows, only the first reaches
    // reportFailure; header checks call reportFailure directly and report each one.
    if (CheckOK) {
        reportFailure(message);
    }
    CheckOK = false;
}

void TXmlDeclaration::checkDecimal(const QString& caption, const QString& row, const QString& value,
                                   const periodic::DecimalType& type) {
    // Out-of-range values go through rowFailure and so also clear CheckOK. The caller still writes
    // the value as given.
    if (!periodic::FitsDecimal(value, type)) {
        rowFailure(periodic::DecimalMessage(caption, row, value, type));
    }
}

QString TXmlDeclaration::lookedUp(const QString& column, const QString& table, const QString& id) {
    // A column of that name in the declaration query wins, even when it is empty. The dictionary
    // is read only when the query lacks the column.
    if (qDec->findField(column) != nullptr) {
        return fieldText(*qDec, column);
    }
    // No id means nothing to look up in the dictionary, so the name is empty and no query is run.
    if (id.isEmpty()) {
        return QString();
    }
    // Reads Content from table for the row whose ID equals id.
    return dm->GetContent(table, QStringLiteral("ID"), id, QStringLiteral("Content"), false);
}

// --- Number, date and header.

void TXmlDeclaration::xml_NumberDate(xml::Element Root) {
    // A declaration without number is filed as "without number"; blanks are kept as typed.
    const QString number = fieldText(*qDec, QStringLiteral("DecNumber"));
    // A number that is too long is reported but still written whole.
    if (!periodic::FitsLength(number, periodic::kDocumentNumberLength)) {
        reportFailure(periodic::LengthMessage(QStringLiteral("Номер документа"), QString(), number,
                                              periodic::kDocumentNumberLength));
    }
    appendText(Root, QStringLiteral("number"), number.isEmpty() ? QStringLiteral("б/н") : number,
               QStringLiteral("Номер документа"), 0);
    bool bad = false;
    const QString date = xmlDate(
        fieldValue(*qDec, QStringLiteral("DecDate")), QStringLiteral("Дата документа"),
        [this](const QString& m) { reportFailure(m); }, &bad);
    // A date that failed to parse has already been reported by xmlDate; bad keeps it from also
    // being reported as missing. An empty "date" element is written either way.
    if (date.isEmpty() && !bad) {
        reportFailure(QStringLiteral("Не указана дата документа."));
    }
    appendText(Root, QStringLiteral("date"), date);
}

void TXmlDeclaration::xml_Header(xml::Element Root) {
    // The header's children are appended in the order the code below runs: references, period,
    // partner, signer, contract, usage types and the optional fields.
    xml::Element header = Root.appendChild(QStringLiteral("header"));
    const db::Query& h = *qDec;

    const QString subject = fieldText(h, QStringLiteral("Subject_ID"));
    // Subject and executive authority are required and reported when empty, but the reference is
    // written anyway. Forestry is optional and is left out when empty.
    if (subject.isEmpty()) {
        reportFailure(QStringLiteral("Не указан Субъект РФ."));
    }
    xml_Reference(header, QStringLiteral("subject"), subject,
                  lookedUp(QStringLiteral("Subject"), QStringLiteral("d_Subjects"), subject),
                  QString());

    const QString forestry = fieldText(h, QStringLiteral("Forestry_ID"));
    if (!forestry.isEmpty()) {
        xml_Reference(
            header, QStringLiteral("forestry"), forestry,
            lookedUp(QStringLiteral("Forestry"), QStringLiteral("d_Forestries"), forestry),
            QString());
    }

    const QString authority = fieldText(h, QStringLiteral("ExAuthority_ID"));
    if (authority.isEmpty()) {
        reportFailure(
            QStringLiteral("Не указано наименование органа государственной власти, "
                           "органа местного самоуправления."));
    }
    xml_Reference(
        header, QStringLiteral("executiveAuthority"), authority,
        lookedUp(QStringLiteral("ExAuthority"), QStringLiteral("d_ExAuthorities"), authority),
        QString());

    // Hands the subject and the caption, dictionary table and id of the forestry and the authority
    // to checkHeaderPlaces together. The empty forestry id is passed as well.
    checkHeaderPlaces(subject,
                      {{QStringLiteral("Лесничество"), QStringLiteral("d_Forestries"), forestry},
                       {QStringLiteral("Орган государственной власти"),
                        QStringLiteral("d_ExAuthorities"), authority}});

    xml::Element period = header.appendChild(QStringLiteral("period"));
    // bad is overwritten by each xmlDate call, so the end date's check below sees only its own
    // parse result.
    bool bad = false;
    const QString begin = xmlDate(
        fieldValue(h, QStringLiteral("DateBegin")),
        QStringLiteral("Начальная дата декларационного периода"),
        [this](const QString& m) { reportFailure(m); }, &bad);
    if (begin.isEmpty() && !bad) {
        reportFailure(
            QStringLiteral("Не указана начальная дата документа декларационного периода."));
    }
    appendText(period, QStringLiteral("ct:begin"), begin);
    const QString end = xmlDate(
        fieldValue(h, QStringLiteral("DateEnd")),
        QStringLiteral("Конечная дата декларационного периода"),
        [this](const QString& m) { reportFailure(m); }, &bad);
    if (end.isEmpty() && !bad) {
        reportFailure(
            QStringLiteral("Не указана конечная дата документа декларационного периода."));
    }
    appendText(period, QStringLiteral("ct:end"), end);

    // The partner id is read as an integer (0 for NULL or non-numeric text). The same partner is
    // then used for both the partner block and the signer.
    const qint64 partner = idOf(fieldValue(h, QStringLiteral("Partner_ID")));
    xml_Partner(header, partner);
    xml_Signer(header, partner);
    xml_Contract(header, fieldText(h, QStringLiteral("Contract_ID")));
    xml_UsageTypes(header);

    const QString survey = fieldText(h, QStringLiteral("SurveyWorkBool"));
    // The flag is stored as text: "1" gives true, while "0", "", "0.5" (truncated to 0) and
    // non-numeric text give false.
    const std::optional<double> surveyValue = base::textToNumber(survey);
    appendText(header, QStringLiteral("surveyWorkBool"),
               surveyValue && static_cast<qint64>(*surveyValue) > 0 ? QStringLiteral("true")
                                                                    : QStringLiteral("false"));

    const QString basis = fieldText(h, QStringLiteral("BasisForChange"));
    if (!basis.isEmpty()) {
        appendText(header, QStringLiteral("basisForChange"), basis,
                   QStringLiteral("Основание для внесения изменений"), 0);
    }
    // Trimmed before the list check, so blanks around a listed system do not count as a mismatch.
    const QString coordinates = trimValue(fieldText(h, QStringLiteral("CoordinateSystem")));
    if (!coordinates.isEmpty()) {
        // A system the agency does not name (a text stored before the dialog offered its list)
        // is reported as it stands.
        if (!periodic::CoordinateSystems().contains(coordinates)) {
            reportFailure(periodic::EnumerationMessage(QStringLiteral("Система координат"),
                                                       QString(), coordinates,
                                                       periodic::CoordinateSystems()));
        }
        appendText(header, QStringLiteral("coordinateSystem"), coordinates,
                   QStringLiteral("Система координат"), 0);
    }
}

void TXmlDeclaration::xml_Partner(xml::Element Root, qint64 Idx) {
    // Partner values are read by id from the database module. The switch on p.type picks the
    // element kind; types other than 0, 1 and 2 write nothing under "partner".
    const periodic::PartnerValues p = periodic::readPartner(*dm, Idx);
    xml::Element partner = Root.appendChild(QStringLiteral("partner"));

    // A name of one letter is as good as none.
    auto name = [&](xml::Element person, const QString& element, const QString& caption,
                    const QString& value, const QString& message) {
        // Trimmed first, so "  А " counts as one letter and is reported. The trimmed value is
        // written even when reported.
        const QString v = trimValue(value);
        if (v.size() < 2) {
            reportFailure(message);
        }
        appendText(person, element, v, caption, 0);
    };
    auto patronymic = [&](xml::Element person) {
        // The patronymic is optional: left out when blank, never reported.
        const QString v = trimValue(p.partmonic);
        if (!v.isEmpty()) {
            appendText(person, QStringLiteral("ct:patronimic_name"), v,
                       QStringLiteral("Отчество лесопользователя"), 0);
        }
    };
    auto identity = [&](xml::Element person) {
        // Only physical persons and individual entrepreneurs carry an identity document; the
        // document is read by the partner's documentId.
        xml_IdentityDocument(person, periodic::readDocument(*dm, p.documentId));
    };

    xml::Element person;
    switch (p.type) {
        case 0:
            person = partner.appendChild(QStringLiteral("ct:juridicalPerson"));
            name(person, QStringLiteral("ct:name"),
                 QStringLiteral("Наименование организации лесопользователя"), p.orgName,
                 QStringLiteral("Не указано наименование организации лесопользователя."));
            // For juridical persons the ids follow the name directly, since they have no
            // patronymic or identity document.
            xml_PartnerIds(person, p);
            break;
        case 1:
            person = partner.appendChild(QStringLiteral("ct:physicalPerson"));
            name(person, QStringLiteral("ct:first_name"), QStringLiteral("Имя лесопользователя"),
                 p.firstName, QStringLiteral("Не указано имя лесопользователя (физ. лицо)."));
            name(person, QStringLiteral("ct:last_name"), QStringLiteral("Фамилия лесопользователя"),
                 p.lastName, QStringLiteral("Не указана фамилия лесопользователя (физ. лицо)."));
            patronymic(person);
            identity(person);
            xml_PartnerIds(person, p);
            break;
        case 2:
            person = partner.appendChild(QStringLiteral("ct:individualEntrepreneur"));
            name(person, QStringLiteral("ct:first_name"), QStringLiteral("Имя лесопользователя"),
                 p.firstName, QStringLiteral("Не указано имя лесопользователя (ИП)."));
            name(person, QStringLiteral("ct:last_name"), QStringLiteral("Фамилия лесопользователя"),
                 p.lastName, QStringLiteral("Не указана фамилия лесопользователя (ИП)."));
            patronymic(person);
            identity(person);
            xml_PartnerIds(person, p);
            break;
        default:
            // Returns before xml_PartnerContacts, so an unknown type gets neither a person element
            // nor contacts.
            return;  // another kind of partner: "partner" stays empty
    }

    // Runs for the three known types with the person element just created.
    xml_PartnerContacts(person, p);
}

void TXmlDeclaration::xml_Signer(xml::Element Root, qint64 Idx) {
    // The partner is read again by the same id; the employee fields stand for the representative
    // and the plain name fields for the forest user.
    const periodic::PartnerValues p = periodic::readPartner(*dm, Idx);
    xml::Element signer = Root.appendChild(QStringLiteral("signerData"));
    xml::Element emp = signer.appendChild(QStringLiteral("ct:employee"));

    // The representative signs; without one, the forest user's own name stands.
    auto either = [](const QString& own, const QString& fallback) {
        // The fallback is used only when the own value is blank after trimming. For example, an
        // empty empFirstName with firstName "Иван" gives "Иван".
        const QString v = trimValue(own);
        return v.isEmpty() ? trimValue(fallback) : v;
    };
    auto optional = [&](xml::Element parent, const QString& element, const QString& value,
                        const QString& caption = QString()) {
        // Skips the element entirely for empty values. The values given to it are trimmed first or
        // come from xmlDate, which is empty for NULL and bad dates.
        if (!value.isEmpty()) {
            appendText(parent, element, value, caption, 0);
        }
    };

    const QString first = either(p.empFirstName, p.firstName);
    // First and last names are required like the partner's: fewer than two characters after the
    // fallback is reported, and the value is written anyway.
    if (first.size() < 2) {
        reportFailure(QStringLiteral("Не указано имя подписанта документа."));
    }
    appendText(emp, QStringLiteral("ct:first_name"), first, QStringLiteral("Имя подписанта"), 0);
    const QString last = either(p.empLastName, p.lastName);
    if (last.size() < 2) {
        reportFailure(QStringLiteral("Не указана фамилия подписанта документа."));
    }
    appendText(emp, QStringLiteral("ct:last_name"), last, QStringLiteral("Фамилия подписанта"), 0);
    optional(emp, QStringLiteral("ct:patronimic_name"), either(p.empPartmonic, p.partmonic),
             QStringLiteral("Отчество подписанта"));
    optional(emp, QStringLiteral("ct:post"), trimValue(p.empPost),
             QStringLiteral("Должность подписанта"));
    optional(emp, QStringLiteral("ct:basisAuthority"), trimValue(p.authorityName),
             QStringLiteral("Документ, подтверждающий полномочия"));
    optional(emp, QStringLiteral("ct:number"), p.authorityNumber,
             QStringLiteral("Номер документа, подтверждающего полномочия"));
    // A bad date is reported through the lambda and comes back empty, so the optional element is
    // then left out.
    optional(emp, QStringLiteral("ct:date"),
             xmlDate(p.authorityDate, QStringLiteral("Дата документа, подтверждающего полномочия"),
                     [this](const QString& m) { reportFailure(m); }));
    optional(emp, QStringLiteral("ct:phone"), trimValue(p.empPhone),
             QStringLiteral("Телефон подписанта"));

    // The signing date and organization come from the declaration query, not from the partner.
    optional(
        signer, QStringLiteral("ct:date"),
        xmlDate(fieldValue(*qDec, QStringLiteral("Signer_Date")), QStringLiteral("Дата подписания"),
                [this](const QString& m) { reportFailure(m); }));
    optional(signer, QStringLiteral("ct:organization"),
             trimValue(fieldText(*qDec, QStringLiteral("Signer_Org"))),
             QStringLiteral("Организация подписанта"));
}

void TXmlDeclaration::xml_Contract(xml::Element Root, const QString& Id) {
    xml::Element contract = Root.appendChild(QStringLiteral("contract"));
    // The contract is read as a document by the id stored in Contract_ID. Name, number and date
    // are required; each is reported when empty and written anyway.
    const periodic::DocumentValues d = periodic::readDocument(*dm, Id);
    if (d.name.isEmpty()) {
        reportFailure(QStringLiteral(
            "Не указано название документа договора аренды лесного участка или иного документа."));
    }
    appendText(contract, QStringLiteral("ct:type"), d.name,
               QStringLiteral("Название документа договора аренды лесного участка или иного "
                              "документа"),
               0);
    if (d.number.isEmpty()) {
        reportFailure(
            QStringLiteral("Не указан номер договора аренды лесного участка или иного документа."));
    }
    appendText(contract, QStringLiteral("ct:number"), d.number,
               QStringLiteral("Номер договора аренды лесного участка или иного документа"), 0);

    // A stored text that is not a date is reported like a missing one, and the export goes
    // on, rather than ending it without a document.
    QString date;
    const QString stored = d.date.trimmed();
    if (stored.isEmpty()) {
        reportFailure(
            QStringLiteral("Не указана дата договора аренды лесного участка или иного документа."));
    } else {
        // The trimmed text converts implicitly to a QVariant. A non-empty text that is not a date
        // comes back empty and is reported together with the text.
        date = xmlDate(stored);
        if (date.isEmpty()) {
            reportFailure(base::format(
                QStringLiteral("Неправильная дата договора аренды лесного участка или иного "
                               "документа: \"%s\"."),
                {stored}));
        }
    }
    // Written even when empty, so the contract always has a date element.
    appendText(contract, QStringLiteral("ct:date"), date);
}

void TXmlDeclaration::xml_UsageTypes(xml::Element Root) {
    // The element is written before the open check, so a closed query leaves an empty usageTypes
    // rather than none.
    xml::Element types = Root.appendChild(QStringLiteral("usageTypes"));
    db::Query& q = *qUsageTypes;
    if (!q.isOpen()) {
        return;
    }
    // One row per usage type, with id and name taken as the query stores them; no dictionary
    // lookup is done here.
    for (q.first(); !q.eof(); q.next()) {
        xml::Element row = types.appendChild(QStringLiteral("row"));
        xml_Reference(row, QStringLiteral("usageType"),
                      fieldText(q, QStringLiteral("UsageType_ID")),
                      fieldText(q, QStringLiteral("UsageType")), QString());
    }
}

// --- The appendix sections.

TXmlDeclaration::DataColumns::DataColumns(const db::Query& q) {
    // In the order of the enumeration.
    static const char* const names[kColumnCount] = {
        "ID",        "Forestry_ID", "Forestry",    "SubForestry_ID", "SubForestry",
        "Tract_ID",  "Tract",       "Quarter",     "TaxationUnit",   "ObjNumber",
        "Area",      "AreaCutting", "FormCutting", "TypeCutting_ID", "TypeCutting",
        "Farm_ID",   "Farm",        "Tree_ID",     "Tree",           "VolumeCutting",
        "Object_ID", "Object_Name", "Measure_ID",  "Measure",        "UnitType_ID",
        "UnitType",  "Resource_ID", "Resource",    "Volume",
    };
    // Each pointer stays null when the query lacks that column, and text and value then give empty
    // results. The pointers belong to the open query and are valid only until it is closed.
    for (int c = 0; c < kColumnCount; ++c) {
        fields_[static_cast<size_t>(c)] = q.findField(QLatin1String(names[c]));
    }
}

QString TXmlDeclaration::DataColumns::text(Column c) const {
    const db::Field* f = fields_[static_cast<size_t>(c)];
    // A missing column reads as an empty text, which the callers treat as a value not given.
    return f != nullptr ? fieldText(*f) : QString();
}

QVariant TXmlDeclaration::DataColumns::value(Column c) const {
    const db::Field* f = fields_[static_cast<size_t>(c)];
    // A missing column gives an invalid QVariant; idOf then turns it into 0.
    return f != nullptr ? f->value() : QVariant();
}

void TXmlDeclaration::openData(int dataType) {
    // The columns must be dropped before the query closes, since they point into its fields. They
    // are rebuilt after open, so data() always matches the current Data_Type.
    data_.reset();
    qData->close();
    // Data types 1 to 4 feed the four appendix sections below. Types 5 and 6 are only used as the
    // Data_Type filter of schemeSection's own query.
    qData->paramByName(QStringLiteral("Data_Type")).setValue(dataType);
    qData->open();
    data_.emplace(*qData);
}

void TXmlDeclaration::xml_Location(xml::Element Root, qint64 Idx, bool IsCutting) {
    xml::Element loc = Root.appendChild(QStringLiteral("location"));

    // Reads the current row of qData through data(), so the caller must have positioned qData
    // first.
    const QString forestry = data().text(DataColumns::cForestryID);
    // Forestry, subforestry, quarter and taxation unit are required; tract and cutting-area number
    // are optional. Every reference is written even when its id is empty.
    if (forestry.isEmpty()) {
        rowFailure(base::format(QStringLiteral("Не указано наименование лесничества в строке: %d"),
                                {rowArg(Idx)}));
    }
    xml_Reference(loc, QStringLiteral("ct:forestry"), forestry, data().text(DataColumns::cForestry),
                  QString());

    const QString sub = data().text(DataColumns::cSubForestryID);
    if (sub.isEmpty()) {
        rowFailure(base::format(QStringLiteral("Не указано участкового лесничества в строке: %d"),
                                {rowArg(Idx)}));
    }
    xml_Reference(loc, QStringLiteral("ct:subforestry"), sub,
                  data().text(DataColumns::cSubForestry), QString());

    const QString tract = data().text(DataColumns::cTractID);
    if (!tract.isEmpty()) {
        xml_Reference(loc, QStringLiteral("ct:tract"), tract, data().text(DataColumns::cTract),
                      QString());
    }

    // Quarter and unit are trimmed before the check, so a value of blanks is reported as missing
    // and written empty.
    const QString quarter = trimValue(data().text(DataColumns::cQuarter));
    if (quarter.isEmpty()) {
        rowFailure(base::format(QStringLiteral("Не указан номер лесного квартала в строке: %d"),
                                {rowArg(Idx)}));
    }
    appendText(loc, QStringLiteral("ct:quarter"), quarter, QStringLiteral("Номер лесного квартала"),
               Idx);

    const QString unit = trimValue(data().text(DataColumns::cTaxationUnit));
    if (unit.isEmpty()) {
        rowFailure(
            base::format(QStringLiteral("Не указан номер лесотаксационного выдела в строке: %d"),
                         {rowArg(Idx)}));
    }
    appendText(loc, QStringLiteral("ct:taxationUnit"), unit,
               QStringLiteral("Номер лесотаксационного выдела"), Idx);

    const QString number = trimValue(data().text(DataColumns::cObjNumber));
    // Only harvesting rows (IsCutting) carry a cutting-area number; object rows pass false and
    // never write one.
    if (IsCutting && !number.isEmpty()) {
        // Written whole: the agency's first ten characters may name another cutting area.
        checkLength(QStringLiteral("Номер лесосеки"), rowName(Idx), number,
                    periodic::kCuttingAreaLength);
        appendText(loc, QStringLiteral("ct:cuttingArea"), number, QStringLiteral("Номер лесосеки"),
                   Idx);
    }
}

void TXmlDeclaration::xml_Cutting(xml::Element Root, qint64 Idx) {
    // The presence check uses the ids of type, farm and tree, not their names, so a row with names
    // but no ids counts as empty.
    const QString form = data().text(DataColumns::cFormCutting);
    const QString type = data().text(DataColumns::cTypeCuttingID);
    const QString farm = data().text(DataColumns::cFarmID);
    const QString tree = data().text(DataColumns::cTreeID);
    const QString volume = data().text(DataColumns::cVolumeCutting);
    // Nothing of the felling given (its area alone does not count): no block at all.
    if (trimValue(form + type + farm + tree + volume).isEmpty()) {
        return;
    }
    auto missing = [&](const char* message) {
        // Each message has "%d" for the row id and "%s" for kCuttingHint. Since rowFailure passes
        // on only the first failure, one row with several gaps shows one message.
        rowFailure(base::format(QString::fromUtf8(message), {rowArg(Idx), kCuttingHint}));
    };

    xml::Element cutting = Root.appendChild(QStringLiteral("cutting"));
    // A blank cutting area is checked and written as "0".
    const QString area = orZero(data().text(DataColumns::cAreaCutting));
    checkDecimal(QStringLiteral("Площадь рубки"), rowName(Idx), area, periodic::kAreaCutting);
    appendText(cutting, QStringLiteral("area"), area);
    if (form.isEmpty()) {
        missing("Не указана форма рубки в строке: %d %s");
    }
    // A text stored in another wording than the agency's is reported, not rewritten.
    checkEnumeration(QStringLiteral("Форма рубки"), rowName(Idx), form, periodic::FormCuttings());
    // Written as stored even when the enumeration check fails.
    appendText(cutting, QStringLiteral("formCutting"), form, QStringLiteral("Форма рубки"), Idx);
    if (type.isEmpty()) {
        missing("Не указан вид рубки в строке: %d %s");
    }
    xml_Reference(cutting, QStringLiteral("typeCutting"), type,
                  data().text(DataColumns::cTypeCutting), QString());
    if (farm.isEmpty()) {
        missing("Не указано хозяйство в строке: %d %s");
    }
    const QString farmName = data().text(DataColumns::cFarm);
    // The enumeration is checked on the farm's name, while the required check above is on its id.
    checkEnumeration(QStringLiteral("Хозяйство"), rowName(Idx), farmName, periodic::Farms());
    appendText(cutting, QStringLiteral("farm"), farmName, QStringLiteral("Хозяйство"), Idx);
    if (tree.isEmpty()) {
        missing("Не указан породный состав в строке: %d %s");
    }
    xml_Reference(cutting, QStringLiteral("tree"), tree, data().text(DataColumns::cTree),
                  QString());
    if (volume.isEmpty()) {
        missing("Не указан объем в строке: %d %s");
    }
    // The volume is checked against the cutting-volume type; empty volumes are reported above and
    // written empty.
    checkDecimal(QStringLiteral("Объем заготовки"), rowName(Idx), volume, periodic::kValueCutting);
    appendText(cutting, QStringLiteral("volume"), volume);
}

void TXmlDeclaration::xml_harvestingWood(xml::Element Root) {
    xml::Element section = Root.appendChild(QStringLiteral("harvestingWood"));
    // Data type 1 holds the harvesting rows; the loop walks all of them from the first.
    openData(1);
    db::Query& q = *qData;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = idOf(data().value(DataColumns::cID));
        // Kept until the end of the iteration and named by the row id, so it spans every check of
        // the row.
        const auto inRow = rowInWriting(rowName(id));
        xml::Element row = section.appendChild(QStringLiteral("row"));
        // true: harvesting rows may carry a cutting-area number.
        xml_Location(row, id, true);
        // A blank area is written as "0"; the total area is checked against the area type, not the
        // cutting-area type.
        const QString area = orZero(data().text(DataColumns::cArea));
        checkDecimal(QStringLiteral("Площадь"), rowName(id), area, periodic::kArea);
        appendText(row, QStringLiteral("area"), area);
        // The felling values of a harvesting row are optional, each on its own.
        const QString form = data().text(DataColumns::cFormCutting);
        if (!form.isEmpty()) {
            checkEnumeration(QStringLiteral("Форма рубки"), rowName(id), form,
                             periodic::FormCuttings());
            appendText(row, QStringLiteral("formCutting"), form, QStringLiteral("Форма рубки"), id);
        }
        const QString type = data().text(DataColumns::cTypeCuttingID);
        if (!type.isEmpty()) {
            xml_Reference(row, QStringLiteral("typeCutting"), type,
                          data().text(DataColumns::cTypeCutting), QString());
        }
        if (!data().text(DataColumns::cFarmID).isEmpty()) {
            const QString farm = data().text(DataColumns::cFarm);
            checkEnumeration(QStringLiteral("Хозяйство"), rowName(id), farm, periodic::Farms());
            appendText(row, QStringLiteral("farm"), farm, QStringLiteral("Хозяйство"), id);
        }
        const QString tree = data().text(DataColumns::cTreeID);
        if (!tree.isEmpty()) {
            xml_Reference(row, QStringLiteral("tree"), tree, data().text(DataColumns::cTree),
                          QString());
        }
        // Unit and volume are required here, while every felling value above is optional.
        const QString unit = data().text(DataColumns::cUnitTypeID);
        if (unit.isEmpty()) {
            rowFailure(base::format(QStringLiteral("Не указана единица измерения в строке: %d"),
                                    {rowArg(id)}));
        }
        xml_Reference(row, QStringLiteral("unitType"), unit, data().text(DataColumns::cUnitType),
                      QString());
        const QString volume = data().text(DataColumns::cVolume);
        if (volume.isEmpty()) {
            rowFailure(base::format(QStringLiteral("Не указан объем в строке: %d"), {rowArg(id)}));
        }
        checkDecimal(QStringLiteral("Объем"), rowName(id), volume, periodic::kValueCutting);
        appendText(row, QStringLiteral("volume"), volume);
    }
}

// Shared by the harvesting and the other-usage object sections. Only numberRequired differs
// between them, besides the element name and data type.
void TXmlDeclaration::objectSection(xml::Element Root, const QString& name, int dataType,
                                    bool numberRequired) {
    xml::Element section = Root.appendChild(name);
    openData(dataType);
    db::Query& q = *qData;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = idOf(data().value(DataColumns::cID));
        const auto inRow = rowInWriting(rowName(id));
        xml::Element row = section.appendChild(QStringLiteral("row"));

        const QString object = data().text(DataColumns::cObjectID);
        const QString objectName = data().text(DataColumns::cObjectName);
        // The object is reported only when both its id and its name are empty; either one alone is
        // enough.
        if (object.isEmpty() && objectName.isEmpty()) {
            rowFailure(base::format(
                QStringLiteral(
                    "Не указано наименование объекта лесной инфраструктуры в строке: %d"),
                {rowArg(id)}));
        }
        xml_Reference(row, QStringLiteral("object"), object, objectName, QString());

        const QString number = trimValue(data().text(DataColumns::cObjNumber));
        // The length is checked even when the number is empty or optional, so a too-long optional
        // number is still reported.
        checkLength(QStringLiteral("Номер объекта"), rowName(id), number,
                    periodic::kObjectNumberLength);
        // For required numbers the element is always written, empty or not; for optional ones it
        // appears only when present.
        if (numberRequired) {
            if (number.isEmpty()) {
                rowFailure(base::format(
                    QStringLiteral("Не указан номер объекта лесной инфраструктуры в строке: %d"),
                    {rowArg(id)}));
            }
            appendText(row, QStringLiteral("objectNumber"), number, QStringLiteral("Номер объекта"),
                       id);
        } else if (!number.isEmpty()) {
            appendText(row, QStringLiteral("objectNumber"), number, QStringLiteral("Номер объекта"),
                       id);
        }

        const QString measure = data().text(DataColumns::cMeasureID);
        if (measure.isEmpty()) {
            rowFailure(base::format(QStringLiteral("Не указан объект мероприятия в строке: %d"),
                                    {rowArg(id)}));
        }
        xml_Reference(row, QStringLiteral("measure"), measure, data().text(DataColumns::cMeasure),
                      QString());

        // false: object rows carry no cutting-area number. The location follows the object and
        // measure elements.
        xml_Location(row, id, false);
        const QString area = orZero(data().text(DataColumns::cArea));
        checkDecimal(QStringLiteral("Площадь"), rowName(id), area, periodic::kArea);
        appendText(row, QStringLiteral("area"), area);
        // The felling block follows only when some felling value is given; see xml_Cutting.
        xml_Cutting(row, id);
    }
}

void TXmlDeclaration::xml_harvestingObject(xml::Element Root) {
    // Data type 2, with the object number required.
    objectSection(Root, QStringLiteral("harvestingObject"), 2, true);
}

void TXmlDeclaration::xml_otherUsageTypes(xml::Element Root) {
    xml::Element section = Root.appendChild(QStringLiteral("otherUsageTypes"));
    // Data type 3: the rows are the other usage types. Area, resource, unit and volume are all
    // optional here.
    openData(3);
    db::Query& q = *qData;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = idOf(data().value(DataColumns::cID));
        const auto inRow = rowInWriting(rowName(id));
        xml::Element row = section.appendChild(QStringLiteral("row"));
        xml_Location(row, id, true);
        const QString area = data().text(DataColumns::cArea);
        // Only the literal text "0" counts as no area. "0.0" or "0,0" is checked and written like
        // any other value.
        if (!area.isEmpty() && area != QLatin1String("0")) {
            checkDecimal(QStringLiteral("Площадь"), rowName(id), area, periodic::kArea);
            appendText(row, QStringLiteral("area"), area);
        }
        const QString resource = data().text(DataColumns::cResourceID);
        if (!resource.isEmpty()) {
            xml_Reference(row, QStringLiteral("resource"), resource,
                          data().text(DataColumns::cResource), QString());
        }
        const QString unit = data().text(DataColumns::cUnitTypeID);
        if (!unit.isEmpty()) {
            xml_Reference(row, QStringLiteral("unitType"), unit,
                          data().text(DataColumns::cUnitType), QString());
        }
        const QString volume = data().text(DataColumns::cVolume);
        if (!volume.isEmpty() && volume != QLatin1String("0")) {
            // The volume of other usage is checked against the forest-usage volume type, not the
            // cutting one.
            checkDecimal(QStringLiteral("Объем"), rowName(id), volume,
                         periodic::kForestUsageVolume);
            appendText(row, QStringLiteral("volume"), volume);
        }
        xml_Cutting(row, id);
    }
}

void TXmlDeclaration::xml_otherUsageObjects(xml::Element Root) {
    // Data type 4, with the object number optional.
    objectSection(Root, QStringLiteral("otherUsageObjects"), 4, false);
}

QString TXmlDeclaration::taxationUnits(const QString& objId, const QVariant& schemeId) {
    // Both caches are filled together on first use and kept for the rest of the export; the two
    // are always set or unset together.
    if (!unitsByObject_) {
        readTaxationUnits();
    }
    // A valid schemeId selects the per-object-and-scheme list, keyed like readTaxationUnits builds
    // it. An invalid QVariant, as xml_locationInformation passes, selects the per-object list. An
    // unknown key gives an empty text.
    return schemeId.isValid()
               ? unitsByScheme_->value(objId + QChar(objectkey::kSeparator) + schemeId.toString())
               : unitsByObject_->value(objId);
}

namespace {

// A taxation unit as the lists order it: by the number it starts with (SQLite's CAST to an
// integer), then by its bytes (texts before blobs, as SQLite orders them).
struct ListedUnit {
    // The integer prefix from SQLite's CAST, for example 12 for "12а" and 0 for a text without
    // leading digits.
    qint64 number = 0;
    // Set when SQLite stores the value as a blob; within the same number, these sort after texts.
    bool blob = false;
    QString text;
};

// Whether a's text comes before b's in the order of their UTF-8 bytes (the order of their code
// points, which UTF-16 keeps but for the characters from U+D800 on).
bool bytesBefore(const QString& a, const QString& b) {
    // Compares UTF-16 code units directly while both are below 0xD800, where that order equals
    // UTF-8 byte order. At the first differing unit, if either is from 0xD800 up, the whole
    // strings are compared as UTF-8.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y) {
            if (x >= 0xD800 || y >= 0xD800) {
                return a.toUtf8() < b.toUtf8();
            }
            return x < y;
        }
    }
    // With a common prefix the shorter text comes first, as in byte order: "3" before "3а".
    return a.size() < b.size();
}

// The distinct units of one list in their order, joined by ", ".
QString joinedUnits(std::vector<ListedUnit>& units) {
    // Sorts by number, then texts before blobs, then bytes. For example, "10", "3а", "3", "3" sort
    // to "3", "3", "3а", "10".
    std::sort(units.begin(), units.end(), [](const ListedUnit& a, const ListedUnit& b) {
        if (a.number != b.number) {
            return a.number < b.number;
        }
        if (a.blob != b.blob) {
            return !a.blob;
        }
        return bytesBefore(a.text, b.text);
    });
    QString out;
    const ListedUnit* last = nullptr;
    for (const ListedUnit& u : units) {
        // Equal texts have equal numbers and kinds, so after the sort duplicates are neighbours
        // and one comparison with the last kept unit drops them. The example above joins to "3,
        // 3а, 10".
        if (last != nullptr && last->blob == u.blob && last->text == u.text) {
            continue;
        }
        if (last != nullptr) {
            out += QStringLiteral(", ");
        }
        out += u.text;
        last = &u;
    }
    return out;
}

}  // namespace

void TXmlDeclaration::readTaxationUnits() {
    // One pass over all rows gives both lists, each the distinct units of one object (or one
    // object and scheme document) by their numbers, as a query grouped by the key and ordered
    // by CAST(TaxationUnit as Integer), TaxationUnit would give them: a query per object on
    // the joined key, which no index serves, would read the whole table once per object, and
    // grouping and ordering all rows in the database takes longer than these short lists.
    const auto q = dm->OpenSQL(QStringLiteral("Select %s as ObjID, Scheme_ID, TaxationUnit, "
                                              "CAST(TaxationUnit as Integer) as UnitNumber, "
                                              "typeof(TaxationUnit) = 'blob' as UnitBlob "
                                              "From ForestData Where TaxationUnit is not Null"),
                               {objIdOf(QString())});
    QHash<QString, std::vector<ListedUnit>> byObject;
    QHash<QString, std::vector<ListedUnit>> byScheme;
    // The fields are looked up once and then follow the current row as the loop moves through the
    // result.
    const db::Field& key = q->fieldByName(QStringLiteral("ObjID"));
    const db::Field& unit = q->fieldByName(QStringLiteral("TaxationUnit"));
    const db::Field& scheme = q->fieldByName(QStringLiteral("Scheme_ID"));
    const db::Field& number = q->fieldByName(QStringLiteral("UnitNumber"));
    const db::Field& blob = q->fieldByName(QStringLiteral("UnitBlob"));
    for (q->first(); !q->eof(); q->next()) {
        const QString k = key.asString();
        ListedUnit u{number.asInteger(), blob.asInteger() != 0, unit.asString()};
        // Rows with a scheme go into both maps, and rows without one only into the per-object map.
        // The key joins the object key, the separator and the scheme id, matching taxationUnits.
        if (!scheme.isNull()) {
            byScheme[k + QChar(objectkey::kSeparator) + scheme.asString()].push_back(u);
        }
        // Moved only after the copy above has gone into the scheme list.
        byObject[k].push_back(std::move(u));
    }
    // Turns each key's unit vector into its sorted, de-duplicated ", "-joined text. The vectors
    // are sorted in place.
    const auto joined = [](QHash<QString, std::vector<ListedUnit>>& units) {
        QHash<QString, QString> lists;
        lists.reserve(units.size());
        for (auto it = units.begin(); it != units.end(); ++it) {
            lists.insert(it.key(), joinedUnits(it.value()));
        }
        return lists;
    };
    unitsByObject_ = joined(byObject);
    unitsByScheme_ = joined(byScheme);
}

void TXmlDeclaration::schemeSection(xml::Element Root, const QString& name, int dataType,
                                    bool locationAlways) {
    // The row query runs once per call; there is no caching between the two scheme sections.
    xml::Element section = Root.appendChild(name);
    // One row per object and scheme document; a scheme without a file is not listed.
    const auto q = dm->OpenSQL(
        QStringLiteral(
            "Select %s as ObjID, fd.Scheme_ID, fd.ObjNumber, fd.Forestry_ID, "
            "(Select f.Content From d_Forestries f Where f.ID = fd.Forestry_ID) as Forestry, "
            "fd.SubForestry_ID, "
            "(Select s.Content From d_SubForestries s Where s.ID = fd.SubForestry_ID) as "
            "SubForestry, fd.Tract_ID, "
            "(Select t.Content From d_Tracts t Where t.ID = fd.Tract_ID) as Tract, "
            "fd.Quarter, fd.Scale, d.File_Name, Min(fd.ID) as RowID "
            "From ForestData fd Inner Join Documents d On d.ID = fd.Scheme_ID "
            "Where fd.Data_Type = :Data_Type And d.File_Name is not Null "
            "Group By ObjID, fd.Scheme_ID"),
        {objIdOf(QStringLiteral("fd"))}, {dataType});
    // With Min as the only aggregate, SQLite takes the group's bare columns from the row with the
    // smallest ID, the same row whose id RowID gives to the length message.
    for (q->first(); !q->eof(); q->next()) {
        const QString objId = fieldText(*q, QStringLiteral("ObjID"));
        xml::Element row = section.appendChild(QStringLiteral("row"));
        // schemeObject (locationAlways) always writes a location, while schemeHarvestingWood
        // writes one only for rows with a non-empty object key.
        if (locationAlways || !objectkey::IsEmpty(objId)) {
            xml::Element loc = row.appendChild(QStringLiteral("location"));
            xml_Reference(loc, QStringLiteral("ct:forestry"),
                          fieldText(*q, QStringLiteral("Forestry_ID")),
                          fieldText(*q, QStringLiteral("Forestry")), QString());
            xml_Reference(loc, QStringLiteral("ct:subforestry"),
                          fieldText(*q, QStringLiteral("SubForestry_ID")),
                          fieldText(*q, QStringLiteral("SubForestry")), QString());
            const QString tract = fieldText(*q, QStringLiteral("Tract_ID"));
            if (!tract.isEmpty()) {
                xml_Reference(loc, QStringLiteral("ct:tract"), tract,
                              fieldText(*q, QStringLiteral("Tract")), QString());
            }
            appendText(loc, QStringLiteral("ct:quarter"),
                       trimValue(fieldText(*q, QStringLiteral("Quarter"))));
            // The units are those of the same object and scheme document, read from the cached
            // lists rather than from this grouped row.
            appendText(loc, QStringLiteral("ct:taxationUnit"),
                       taxationUnits(objId, fieldValue(*q, QStringLiteral("Scheme_ID"))));
            const QString number = fieldText(*q, QStringLiteral("ObjNumber"));
            if (!number.isEmpty()) {
                // The row named in the message is the group's smallest ForestData ID, since
                // grouped rows have no single id.
                checkLength(QStringLiteral("Номер лесосеки"),
                            fieldText(*q, QStringLiteral("RowID")), number,
                            periodic::kCuttingAreaLength);
                appendText(loc, QStringLiteral("ct:cuttingArea"), number);
            }
        }
        const QString scale = fieldText(*q, QStringLiteral("Scale"));
        // Reported once through rowFailure, and "1:" is still written. A scale of 10000 gives
        // "1:10000".
        if (scale.isEmpty()) {
            rowFailure(QStringLiteral("Не указан масштаб схемы в одной из строк."));
        }
        appendText(row, QStringLiteral("scale"), QStringLiteral("1:") + scale);
        // The scheme names its document's file as the attachments section writes it.
        const auto claimed =
            attachmentNames_.constFind(q->fieldByName(QStringLiteral("Scheme_ID")).asInteger());
        appendText(row, QStringLiteral("fileID"),
                   claimed != attachmentNames_.constEnd()
                       ? *claimed
                       : fileNameOf(fieldText(*q, QStringLiteral("File_Name"))));
    }
}

void TXmlDeclaration::xml_schemeHarvestingWood(xml::Element Root) {
    schemeSection(Root, QStringLiteral("schemeHarvestingWood"), 5, false);
}

void TXmlDeclaration::xml_schemeObject(xml::Element Root) {
    schemeSection(Root, QStringLiteral("schemeObject"), 6, true);
}

// --- Location information of the map objects.

TXmlDeclaration::Points TXmlDeclaration::readPoints() {
    // Every point of every object in one pass, in the order of one object's list, each on the
    // tie line (Binding_ID below 0, a line's end point given) or on the contour (Binding_ID
    // from 0); the rows of an object are then taken by its key.
    const auto q = dm->OpenSQL(
        QStringLiteral("Select %s as ObjID, fl.ObjNumber, p.Npnt1, p.Npnt2, p.Angle, p.Length, "
                       "p.X, p.Y, p.Binding_ID >= 0 as Contour "
                       "From Obj_Points p Inner Join ForestLayers fl "
                       "On fl.LayerMI_ID = p.Object_ID "
                       "Where (p.Binding_ID < 0 And p.Npnt2 >= 0) Or p.Binding_ID >= 0 "
                       "Order By p.Object_ID, p.Npol, p.Npnt1, p.ID"),
        {objIdOf(QStringLiteral("fl"))});
    // The rhumb format is read once from the settings and applied to every line.
    const int rumbFormat = dm->Settings.RumbFormat;
    const db::Field& key = q->fieldByName(QStringLiteral("ObjID"));
    const db::Field& number = q->fieldByName(QStringLiteral("ObjNumber"));
    const db::Field& begin = q->fieldByName(QStringLiteral("Npnt1"));
    const db::Field& end = q->fieldByName(QStringLiteral("Npnt2"));
    const db::Field& angle = q->fieldByName(QStringLiteral("Angle"));
    const db::Field& length = q->fieldByName(QStringLiteral("Length"));
    const db::Field& x = q->fieldByName(QStringLiteral("X"));
    const db::Field& y = q->fieldByName(QStringLiteral("Y"));
    const db::Field& contour = q->fieldByName(QStringLiteral("Contour"));
    // Each row goes to contours or bindings by its Contour flag, and then into the list under its
    // object key. The query's ordering fixes the order within each list.
    Points points;
    for (q->first(); !q->eof(); q->next()) {
        QHash<QString, QList<PointRow>>& part =
            contour.asInteger() != 0 ? points.contours : points.bindings;
        // Direction and length are turned into text here: the azimuth through AzimuthToRumb, and
        // the length with two decimals, so 12.5 gives "12.50". The raw angle text is kept for
        // messages.
        part[key.asString()].append({number.asString(), begin.asString(), end.asString(),
                                     AzimuthToRumb(angle.asFloat(), rumbFormat),
                                     base::formatNumber(length.asFloat(), QStringLiteral("0.00")),
                                     x.asString(), y.asString(), angle.asString()});
    }
    return points;
}

void TXmlDeclaration::xml_locationInformation(xml::Element Root) {
    xml::Element info = Root.appendChild(QStringLiteral("locationInformation"));
    // One row per object key. Overall and usage areas are summed over the object's layer rows, and
    // the other columns come from one of them.
    const auto objects = dm->OpenSQL(
        QStringLiteral("Select %s as ObjID, ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, "
                       "Quarter, Sum(OverallArea) as OverallArea, Sum(UsageArea) as UsageArea "
                       "From ForestLayers Group By ObjID Order By ObjID, Quarter"),
        {objIdOf(QString())});
    // The tie lines and the contours of all objects, by object key.
    const Points points = readPoints();

    auto pointList = [&](xml::Element row, const QString& element, const QList<PointRow>& rows) {
        // An empty list writes no element at all, so an object without tie lines has no "binding".
        if (rows.isEmpty()) {
            return;
        }
        // The Russian word names the part of the outline in messages only; the element name itself
        // is written unchanged.
        const QString part = element == QLatin1String("binding") ? QStringLiteral("привязка")
                                                                 : QStringLiteral("контур");
        xml::Element list = row.appendChild(element);
        for (const PointRow& r : rows) {
            // The host's lines are no rows of the dialog: a length below zero names its object,
            // its points and the part of the outline (the name is made for a failure only).
            const auto line = [&] {
                return base::format(QStringLiteral("линии %s-%s (%s) объекта \"%s\""),
                                    {r.numberBegin, r.numberEnd, part, r.objectNumber});
            };
            // The check runs only after FitsDecimal fails, so the line's name is built only when a
            // message is due.
            if (!periodic::FitsDecimal(r.lineLength, periodic::kLineLength)) {
                checkDecimal(QStringLiteral("Длина ") + line(), QString(), r.lineLength,
                             periodic::kLineLength);
            }
            // An azimuth outside a full turn has no rhumb: the line would be filed without a
            // direction.
            if (r.lineDirection.isEmpty()) {
                rowFailure(base::format(
                    QStringLiteral("Недопустимое значение поля \"Направление %s\": \"%s\"\r\n\r\n"
                                   "Допускается азимут от 0 до 360 градусов."),
                    {line(), r.angle}));
            }
            if (trimValue(r.longitude).isEmpty()) {
                rowFailure(base::format(QStringLiteral("Не указана долгота %s"), {line()}));
            }
            if (trimValue(r.latitude).isEmpty()) {
                rowFailure(base::format(QStringLiteral("Не указана широта %s"), {line()}));
            }
            // The point row is written whatever the checks found, with all seven values as text.
            xml::Element p = list.appendChild(QStringLiteral("row"));
            appendText(p, QStringLiteral("objectNumber"), r.objectNumber);
            appendText(p, QStringLiteral("numberBegin"), r.numberBegin);
            appendText(p, QStringLiteral("numberEnd"), r.numberEnd);
            appendText(p, QStringLiteral("lineDirection"), r.lineDirection);
            appendText(p, QStringLiteral("lineLength"), r.lineLength);
            appendText(p, QStringLiteral("longitude"), r.longitude);
            appendText(p, QStringLiteral("latitude"), r.latitude);
        }
    };

    // Many objects share a forestry: each dictionary text is read once.
    QHash<QString, QString> names;
    for (objects->first(); !objects->eof(); objects->next()) {
        const db::Query& o = *objects;
        // The same key is used for the point lists and the taxation units, so all three refer to
        // the same object.
        const QString objId = fieldText(o, QStringLiteral("ObjID"));
        xml::Element row = info.appendChild(QStringLiteral("row"));

        xml::Element loc = row.appendChild(QStringLiteral("location"));
        auto reference = [&](const QString& element, const QString& column, const QString& table) {
            const QString id = fieldText(o, column);
            QString name;
            if (!id.isEmpty()) {
                // The cache key joins the table and the id, so equal ids from different
                // dictionaries do not collide.
                const QString cached = table + QChar(objectkey::kSeparator) + id;
                const auto found = names.constFind(cached);
                // On a miss the content is read once and inserted, and insert's iterator gives the
                // stored value. Later objects with the same forestry read from the cache.
                name =
                    found != names.constEnd()
                        ? *found
                        : *names.insert(cached, dm->GetContent(table, QStringLiteral("ID"), id,
                                                               QStringLiteral("Content"), false));
            }
            // Written even with an empty id, as the forestry and subforestry are; the tract is
            // written only when given.
            xml_Reference(loc, element, id, name, QString());
        };
        reference(QStringLiteral("ct:forestry"), QStringLiteral("Forestry_ID"),
                  QStringLiteral("d_Forestries"));
        reference(QStringLiteral("ct:subforestry"), QStringLiteral("SubForestry_ID"),
                  QStringLiteral("d_SubForestries"));
        if (!fieldText(o, QStringLiteral("Tract_ID")).isEmpty()) {
            reference(QStringLiteral("ct:tract"), QStringLiteral("Tract_ID"),
                      QStringLiteral("d_Tracts"));
        }
        const QString quarter = fieldText(o, QStringLiteral("Quarter"));
        appendText(loc, QStringLiteral("ct:quarter"), quarter);
        // An invalid QVariant selects the per-object unit list, covering all schemes of the
        // object.
        appendText(loc, QStringLiteral("ct:taxationUnit"), taxationUnits(objId, QVariant()));

        // The map objects are no rows of the dialog: a failure names the object.
        const QString number = fieldText(o, QStringLiteral("ObjNumber"));
        const auto object = [&] {
            return base::format(QStringLiteral("объекта \"%s\""), {number});
        };
        if (trimValue(quarter).isEmpty()) {
            rowFailure(QStringLiteral("Не указан номер лесного квартала ") + object());
        }
        // The object has no dialog row, so the row name is left empty and the caption alone
        // describes it.
        checkLength(QStringLiteral("Номер объекта"), QString(), number,
                    periodic::kObjectNumberLength);
        appendText(row, QStringLiteral("objectNumber"), number);
        // A blank summed area is written as "0". As with line lengths, the object's name is built
        // only when the check fails.
        const QString overall = orZero(fieldText(o, QStringLiteral("OverallArea")));
        if (!periodic::FitsDecimal(overall, periodic::kArea)) {
            checkDecimal(QStringLiteral("Общая площадь ") + object(), QString(), overall,
                         periodic::kArea);
        }
        appendText(row, QStringLiteral("overallArea"), overall);
        const QString usage = fieldText(o, QStringLiteral("UsageArea"));
        // Usage area is written only when it is not empty and not literally "0", like the optional
        // areas of other usage.
        if (!usage.isEmpty() && usage != QLatin1String("0")) {
            if (!periodic::FitsDecimal(usage, periodic::kArea)) {
                checkDecimal(QStringLiteral("Используемая площадь ") + object(), QString(), usage,
                             periodic::kArea);
            }
            appendText(row, QStringLiteral("usageArea"), usage);
        }
        pointList(row, QStringLiteral("binding"), points.bindings.value(objId));
        pointList(row, QStringLiteral("explication"), points.contours.value(objId));
    }
}

// --- Attachments: every document of the project that carries a file.

namespace {

// A document is attached when it carries a file and an extension. The documents query tells
// whether a row stores a file and a signature; their bytes are read by the row's key as they
// are written.
bool isAttached(const db::Query& docs) {
    // A query without the Has_File_Obj column treats every document as not attached.
    const db::Field* obj = docs.findField(QStringLiteral("Has_File_Obj"));
    return !fieldText(docs, QStringLiteral("File_Ext")).isEmpty() && obj != nullptr &&
           obj->asInteger() != 0;
}

bool hasSignature(const db::Query& docs) {
    const db::Field* sign = docs.findField(QStringLiteral("Has_File_Sign"));
    // A missing Has_File_Sign column means no signature.
    return sign != nullptr && sign->asInteger() != 0;
}

}  // namespace

void TXmlDeclaration::claimAttachments() {
    // The names are given before the scheme sections, which name the files too.
    files_.emplace(exportFiles());
    // Both maps are rebuilt from scratch on each call, keyed by document id.
    attachmentNames_.clear();
    attachmentRows_.clear();
    db::Query& docs = *dm->qDocs;
    // Opens qDocs if needed, leaving it open; xml_attachments later walks the same query again.
    if (!docs.isOpen()) {
        docs.open();
    }
    // Which documents are attached is the list's; what each entry says of its file (name,
    // extension, signature) is read with the bytes, from the one state of the project the
    // export reads, so that another program's change of a row since the list was read gives
    // the entry and the file of one version.
    for (docs.first(); !docs.eof(); docs.next()) {
        if (!isAttached(docs)) {
            continue;
        }
        const qint64 id = docs.fieldByName(QStringLiteral("ID")).asInteger();
        StoredFileRow row = ReadStoredFileRow(*dm, id);
        // If the stored row no longer exists, its name, extension and signature flag are taken
        // from the list instead, and writing its bytes later fails.
        if (!row.exists) {
            // Gone meanwhile: its file is reported as it is met; the list's values stand.
            row.fileName = fieldText(docs, QStringLiteral("File_Name"));
            row.fileExt = fieldText(docs, QStringLiteral("File_Ext"));
            row.hasSignature = hasSignature(docs);
        }
        attachmentRows_.insert(id, row);
        // claim returns an empty name when the file cannot be stored under a usable name. Such
        // documents keep their row but get no name entry, which xml_attachments reports.
        const QString name = files_->claim(row.fileName, row.hasSignature);
        if (!name.isEmpty()) {
            attachmentNames_.insert(id, name);
        }
    }
}

void TXmlDeclaration::xml_attachments(xml::Element Root) {
    xml::Element attachments = Root.appendChild(QStringLiteral("attachments"));
    db::Query& docs = *dm->qDocs;
    // Claims here if the sections are called outside xml_Sections, so the names are ready before
    // the loop.
    if (!files_) {
        claimAttachments();
    }
    // Walks qDocs with the same isAttached filter as claimAttachments, so each entry finds the row
    // and name claimed for the same id.
    for (docs.first(); !docs.eof(); docs.next()) {
        if (!isAttached(docs)) {
            continue;
        }
        const qint64 id = docs.fieldByName(QStringLiteral("ID")).asInteger();
        // A document not met while claiming gets a default StoredFileRow, with an empty file name,
        // and is reported below.
        const StoredFileRow row = attachmentRows_.value(id);
        xml::Element file = attachments.appendChild(QStringLiteral("file"));
        const QString& stored = row.fileName;
        const QString name = attachmentNames_.value(id);
        // A file without a usable name cannot be stored in "files": it is reported (every
        // time) and its bytes are passed over; the entry is written with what was found.
        if (stored.isEmpty()) {
            reportFailure(
                base::format(QStringLiteral("Не указано имя файла образа документа \"%s\"."),
                             {fieldText(docs, QStringLiteral("Doc_Name"))}));
        } else if (name.isEmpty()) {
            reportFailure(base::format(
                QStringLiteral("Недопустимое имя файла образа документа \"%s\": \"%s\"."),
                {fieldText(docs, QStringLiteral("Doc_Name")), stored}));
        }
        // The claimed name serves as both id and name of the entry, the same text the scheme
        // sections write as fileID.
        appendText(file, QStringLiteral("ct:id"), name);
        appendText(file, QStringLiteral("ct:name"), name);
        appendText(file, QStringLiteral("ct:extension"), row.fileExt);
        // Entries without a name stay in the list, but no bytes are written for them.
        if (name.isEmpty()) {
            continue;
        }
        // A row deleted or cleared since the list was read fails here, as it is met.
        WriteStoredFile(*dm, *files_, name, id, QStringLiteral("File_Obj"));
        if (row.hasSignature) {
            // The signature file takes a name derived from the claimed one and is written next to
            // it. Its content is then embedded as Base64 in the signature element.
            const QString sig = AttachmentFiles::signatureName(name);
            WriteStoredFile(*dm, *files_, sig, id, QStringLiteral("File_Sign"));
            appendText(file, QStringLiteral("ct:signature"), FileToBase64(files_->path(sig)));
        }
    }
}
