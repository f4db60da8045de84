// The shared blocks of the periodic documents: location, forest user, contract, signer,
// identity document and attachments.

#include "core/attachment_files.h"
#include "core/dac/stored_files.h"
#include "core/log.h"
#include "core/routines.h"
#include "platform/base/datetime.h"
#include "platform/base/digest.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/path.h"
#include "reports/periodic/common/xml_writer.h"

namespace periodic {

namespace {

using Form = TXmlDocumentProfile::PartnerForm;

// The first two digits may be any pair except "00", and eight more follow, so a juridical INN
// spells ten digits: "7712345678" fits the pattern, "0012345678" does not.
const QString kInnJuridical = QStringLiteral("([0-9]{1}[1-9]{1}|[1-9]{1}[0-9]{1})[0-9]{8}");
// The same two-digit lead is followed by ten digits, twelve in all, for a physical person.
const QString kInnPhysical = QStringLiteral("([0-9]{1}[1-9]{1}|[1-9]{1}[0-9]{1})[0-9]{10}");
// The agency's common types take no INN of an entrepreneur that starts with two zeros either.
const QString kInnEntrepreneur = QStringLiteral("([0-9]{1}[1-9]{1}|[1-9]{1}[0-9]{1})[0-9]{10}");
// A leading digit from 1 to 5, then 12 or 14 digits, gives the 13 or 15 digits that the OGRN
// messages name.
const QString kOgrn = QStringLiteral("(1|5|2|3|4)([0-9]{12}|[0-9]{14})");

const QString kMsgInnJuridical = QStringLiteral(
    "Неправильный ИНН лесопользователя (юр. лица): \"%s\"\r\n\r\nИНН юр. лица должен состоять из "
    "10 цифр (только цифры без пробелов и дефисов).");
const QString kMsgOgrnJuridical = QStringLiteral(
    "Неправильный ОГРН лесопользователя (юр. лица): \"%s\"\r\n\r\nОГРН должен состоять из 13 или "
    "15 цифр (только цифры без пробелов и дефисов).");
const QString kMsgInnPhysical = QStringLiteral(
    "Неправильный ИНН лесопользователя (физ. лица): \"%s\"\r\n\r\nИНН физ. лица должен состоять "
    "из 12 цифр (только цифры без пробелов и дефисов).");
const QString kMsgOgrnEntrepreneur = QStringLiteral(
    "Неправильный ОГРН лесопользователя (ИП): \"%s\"\r\n\r\nОГРН должен состоять из 13 или 15 "
    "цифр (только цифры без пробелов и дефисов).");
const QString kMsgInnEntrepreneur = QStringLiteral(
    "Неправильный ИНН лесопользователя (ИП): \"%s\"\r\n\r\nИНН физ. лица должен состоять из 12 "
    "цифр (только цифры без пробелов и дефисов).");

}  // namespace

// Appends one "location" element holding forestry, subforestry, tract, quarter and taxation unit,
// plus the cutting area number for cuttings. RowIdx goes to every tag call so that a failure can
// name its row. The forestry and quarter rules come from the profile, subforestry and taxation
// unit pass rtIsEmpty, and tract passes no rule.
void TXmlPeriodicWriter::xml_Location(xml::Element Root, const LocationValues& v, qint64 RowIdx,
                                      bool IsCutting) {
    xml::Element loc = appendElement(Root, QStringLiteral("location"));
    const TTagRefTypes forestryFlags = profile_.locationForestry;
    xml_tag_ref(loc, QStringLiteral("ct:forestry"), QStringLiteral("Наименование лесничества"),
                v.forestryId, v.forestry, RowIdx, forestryFlags);
    xml_tag_ref(loc, QStringLiteral("ct:subforestry"),
                QStringLiteral("Наименование участкового лесничества"), v.subForestryId,
                v.subForestry, RowIdx, {rtIsEmpty});
    xml_tag_ref(loc, QStringLiteral("ct:tract"), QStringLiteral("Наименование урочища"), v.tractId,
                v.tract, RowIdx, {});
    xml_tag_str(loc, QStringLiteral("ct:quarter"), QStringLiteral("Номер лесного квартала"),
                v.quarter, RowIdx, profile_.locationQuarter);
    xml_tag_str(loc, QStringLiteral("ct:taxationUnit"),
                QStringLiteral("Номер лесотаксационного выдела"), v.taxationUnit, RowIdx,
                {rtIsEmpty});
    // Only cutting rows carry "ct:cuttingArea"; the caller chooses this through IsCutting.
    if (IsCutting) {
        // Written as typed: a number cut to the agency's length would name another cutting area.
        const QString cuttingArea = trimValue(v.cuttingArea);
        // The length check runs on the trimmed value, while the tag below receives v.cuttingArea
        // as given. A failure goes through firstFailure, not reportFailure.
        if (!FitsLength(cuttingArea, kCuttingAreaLength)) {
            // A RowIdx of 0 means no row, so the message then carries an empty row text; row 7
            // gives "7".
            firstFailure(LengthMessage(QStringLiteral("Номер лесосеки"),
                                       RowIdx == 0 ? QString() : QString::number(RowIdx),
                                       cuttingArea, kCuttingAreaLength));
        }
        xml_tag_str(loc, QStringLiteral("ct:cuttingArea"), QStringLiteral("Номер лесосеки"),
                    v.cuttingArea, RowIdx, {});
    }
}

// Writes "ct:inn" and "ct:ogrn" by partner type. Type 0 writes INN then OGRN, type 1 writes INN
// only, and type 2 writes OGRN before INN. The call order sets the element order in the output.
// Any other type writes nothing.
void TXmlPeriodicWriter::xml_PartnerIds(xml::Element person, const PartnerValues& p) {
    // The trimmed INN is appended even when checkPattern rejects it, so the element is always
    // present for types 0, 1 and 2.
    auto inn = [&](const QString& pattern, const QString& message) {
        const QString value = trimValue(p.inn);
        checkPattern(value, pattern, message);
        appendText(person, QStringLiteral("ct:inn"), value, QStringLiteral("ИНН"), 0);
    };
    auto ogrn = [&](const QString& message) {
        const QString value = trimValue(p.ogrn);
        // OGRN is optional: a blank value skips both the pattern check and the element.
        if (value.isEmpty()) {
            return;
        }
        checkPattern(value, kOgrn, message);
        appendText(person, QStringLiteral("ct:ogrn"), value, QStringLiteral("ОГРН"), 0);
    };
    switch (p.type) {
        case 0:
            inn(kInnJuridical, kMsgInnJuridical);
            ogrn(kMsgOgrnJuridical);
            break;
        case 1:
            inn(kInnPhysical, kMsgInnPhysical);
            break;
        // An entrepreneur's OGRN precedes the INN, the reverse of the juridical order in case 0.
        case 2:
            ogrn(kMsgOgrnEntrepreneur);
            inn(kInnEntrepreneur, kMsgInnEntrepreneur);
            break;
        default:
            break;
    }
}

// Address and contacts are optional and each is written only when non-blank. Phone and e-mail are
// joined into one text, each with a ", " lead. Phone "123" and e-mail "a@b" build ", Телефон: 123,
// e-mail: a@b". An e-mail alone builds ", e-mail: a@b".
void TXmlPeriodicWriter::xml_PartnerContacts(xml::Element person, const PartnerValues& p) {
    const QString address = trimValue(p.empAddress);
    if (!address.isEmpty()) {
        appendText(person, QStringLiteral("ct:address"), address, QStringLiteral("Адрес"), 0);
    }
    QString contact = trimValue(p.empPhone);
    if (!contact.isEmpty()) {
        contact = QStringLiteral(", Телефон: ") + contact;
    }
    const QString email = trimValue(p.empEmail);
    if (!email.isEmpty()) {
        contact += QStringLiteral(", e-mail: ") + email;
    }
    if (!contact.isEmpty()) {
        // mid(2) drops the leading ", " left by whichever part came first, giving "Телефон: 123,
        // e-mail: a@b" or "e-mail: a@b".
        appendText(person, QStringLiteral("ct:contactInformation"), contact.mid(2),
                   QStringLiteral("Контактная информация"), 0);
    }
}

// Builds "partner" around one person element chosen by p.type. The reproduction form adds a
// required address for a juridical person. For a physical person or an entrepreneur it places the
// identity document before the IDs. It also replaces the person's contacts with a required phone
// on "partner" itself. Other forms end with xml_PartnerContacts on the person.
void TXmlPeriodicWriter::xml_Partner(xml::Element Root, const PartnerValues& p,
                                     const DocumentValues& identity) {
    xml::Element partner = appendElement(Root, QStringLiteral("partner"));
    const bool reproduction = profile_.partnerForm == Form::Reproduction;

    xml::Element person;
    switch (p.type) {
        case 0:
            person = appendElement(partner, QStringLiteral("ct:juridicalPerson"));
            xml_tag_str(person, QStringLiteral("ct:name"),
                        QStringLiteral("Наименование юридического лица (включая "
                                       "организационно-правовую форму)"),
                        p.orgName, 0, {rtIsRequired});
            xml_PartnerIds(person, p);
            // In the reproduction form the address is a required "Местонахождение" written after
            // the IDs. The early return at the end keeps xml_PartnerContacts from adding a second
            // "ct:address".
            if (reproduction) {
                xml_tag_str(person, QStringLiteral("ct:address"), QStringLiteral("Местонахождение"),
                            p.empAddress, 0, {rtIsRequired});
            }
            break;
        case 1:
            person = appendElement(partner, QStringLiteral("ct:physicalPerson"));
            xml_tag_str(person, QStringLiteral("ct:first_name"), QStringLiteral("Имя (физ. лицо)"),
                        p.firstName, 0, {rtIsRequired});
            xml_tag_str(person, QStringLiteral("ct:last_name"),
                        QStringLiteral("Фамилия (физ. лицо)"), p.lastName, 0, {rtIsRequired});
            xml_tag_str(person, QStringLiteral("ct:patronimic_name"),
                        QStringLiteral("Отчество (физ. лицо)"), p.partmonic, 0, {});
            // The identity document sits after the names and before the INN, so element order
            // follows the call order here.
            if (reproduction) {
                xml_IdentityDocument(person, identity);
            }
            xml_PartnerIds(person, p);
            break;
        case 2:
            person = appendElement(partner, QStringLiteral("ct:individualEntrepreneur"));
            xml_tag_str(person, QStringLiteral("ct:first_name"), QStringLiteral("Имя (ИП)"),
                        p.firstName, 0, {rtIsRequired});
            xml_tag_str(person, QStringLiteral("ct:last_name"), QStringLiteral("Фамилия (ИП)"),
                        p.lastName, 0, {rtIsRequired});
            xml_tag_str(person, QStringLiteral("ct:patronimic_name"),
                        QStringLiteral("Отчество (ИП)"), p.partmonic, 0, {});
            if (reproduction) {
                xml_IdentityDocument(person, identity);
            }
            xml_PartnerIds(person, p);
            break;
        default:
            // Returning here also skips the phone and the contacts, because the code below needs a
            // person element.
            return;  // another kind of partner: "partner" stays empty
    }

    // The reproduction phone is required and hangs on "partner", not on the person; returning
    // keeps the contact text out.
    if (reproduction) {
        xml_tag_str(partner, QStringLiteral("ct:phone"),
                    QStringLiteral("Номер контактного телефона"), p.empPhone, 0, {rtIsRequired});
        return;
    }
    xml_PartnerContacts(person, p);
}

// Writes "contract" with type, number, date, registration number and, if the profile asks,
// registration date. The type and number are required tags.
void TXmlPeriodicWriter::xml_Contract(xml::Element Root, const DocumentValues& contract,
                                      const QString& registrationNumber,
                                      const QVariant& registrationDate) {
    xml::Element c = appendElement(Root, QStringLiteral("contract"));
    xml_tag_str(c, QStringLiteral("ct:type"),
                QStringLiteral("Название документа договора аренды лесного участка или иного "
                               "документа"),
                contract.name, 0, {rtIsRequired});
    const QString numberCaption =
        QStringLiteral("Номер договора аренды лесного участка или иного документа");
    // A limit of 0 or less in the profile turns the length check off. The check uses the trimmed
    // number and no row text, and the number is still written either way.
    if (profile_.contractNumberLength > 0) {
        checkLength(numberCaption, QString(), trimValue(contract.number),
                    profile_.contractNumberLength);
    }
    xml_tag_str(c, QStringLiteral("ct:number"), numberCaption, contract.number, 0, {rtIsRequired});

    // A fixed check, reported every time. The date is ISO text or the shown dd.mm.yyyy; a text that
    // is not a date is reported too (the export goes on) and written empty.
    QString date;
    // An empty or whitespace-only date is reported as missing. A text that ReadStoredDate marks
    // bad is reported with the stored text quoted.
    const QString stored = contract.date.trimmed();
    if (stored.isEmpty()) {
        reportFailure(
            QStringLiteral("Не указана дата договора аренды лесного участка или иного документа."));
    } else {
        const StoredDate d = ReadStoredDate(stored);
        if (!d.isBad()) {
            date = d.filed();
        } else {
            reportFailure(base::format(
                QStringLiteral("Неправильная дата договора аренды лесного участка или иного "
                               "документа: \"%s\"."),
                {stored}));
        }
    }
    // "ct:date" is appended in every case, with empty text when the date was missing or
    // unreadable.
    appendText(c, QStringLiteral("ct:date"), date);

    xml_tag_str(c, QStringLiteral("ct:registrationNumber"),
                QStringLiteral("Номер государственной регистрации договора"), registrationNumber, 0,
                {});
    if (profile_.contractRegistrationDate) {
        xml_tag_date(c, QStringLiteral("ct:registrationDate"),
                     QStringLiteral("Дата государственной регистрации договора"), registrationDate,
                     0, {});
    }
}

// Writes "signerData" with an employee element and the signing date. Each name part takes the
// employee's own value and falls back to the partner's.
void TXmlPeriodicWriter::xml_SignerData(xml::Element Root, const PartnerValues& p,
                                        const QVariant& signerDate) {
    xml::Element signer = appendElement(Root, QStringLiteral("signerData"));
    xml::Element emp = appendElement(signer, QStringLiteral("ct:employee"));
    // Each field falls back on its own. A blank empFirstName with a filled firstName yields the
    // partner's first name, while empLastName can still be used for the last name.
    auto either = [](const QString& own, const QString& fallback) {
        const QString v = trimValue(own);
        return v.isEmpty() ? trimValue(fallback) : v;
    };
    xml_tag_str(emp, QStringLiteral("ct:first_name"), QStringLiteral("Имя подписанта документа"),
                either(p.empFirstName, p.firstName), 0, {rtIsRequired});
    xml_tag_str(emp, QStringLiteral("ct:last_name"), QStringLiteral("Фамилия подписанта документа"),
                either(p.empLastName, p.lastName), 0, {rtIsRequired});
    xml_tag_str(emp, QStringLiteral("ct:patronimic_name"),
                QStringLiteral("Отчество подписанта документа"),
                either(p.empPartmonic, p.partmonic), 0, {});
    xml_tag_str(emp, QStringLiteral("ct:post"), QStringLiteral("Должность подписанта документа"),
                p.empPost, 0, {});
    xml_tag_str(emp, QStringLiteral("ct:basisAuthority"),
                QStringLiteral("Документ, подтверждающий полномочия подписанта"), p.authorityName,
                0, {});
    // The authority document's number and date appear only when the profile enables them; the
    // authority name is always written.
    if (profile_.signerAuthorityNumberAndDate) {
        xml_tag_str(emp, QStringLiteral("ct:number"),
                    QStringLiteral("Номер документа, подтверждающего полномочия подписанта"),
                    p.authorityNumber, 0, {});
        xml_tag_date(emp, QStringLiteral("ct:date"),
                     QStringLiteral("Дата документа, подтверждающего полномочия подписанта"),
                     p.authorityDate, 0, {});
    }
    xml_tag_str(emp, QStringLiteral("ct:phone"), QStringLiteral("Телефон подписанта документа"),
                p.empPhone, 0, {});
    // The signing date belongs to "signerData", not to the employee element, so it comes after all
    // employee fields.
    xml_tag_date(signer, QStringLiteral("ct:date"), QStringLiteral("Дата подписания документа"),
                 signerDate, 0, {});
}

// Writes "ct:identity_document" with name, series and number. A missing name or number is
// reported, yet both elements are still appended so that the structure stays complete.
void TXmlPeriodicWriter::xml_IdentityDocument(xml::Element Root, const DocumentValues& d) {
    xml::Element doc = appendElement(Root, QStringLiteral("ct:identity_document"));
    const QString name = trimValue(d.name);
    if (name.isEmpty()) {
        reportFailure(QStringLiteral(
            "Не указано название документа, удостоверяющий личность лесопользователя."));
    }
    appendText(doc, QStringLiteral("ct:name"), name,
               QStringLiteral("Документ, удостоверяющий личность лесопользователя"), 0);
    appendText(doc, QStringLiteral("ct:series"), trimValue(d.series),
               QStringLiteral("Серия документа, удостоверяющего личность лесопользователя"), 0);
    // Unlike name and series, the number is neither trimmed before this emptiness check nor before
    // it is written.
    if (d.number.isEmpty()) {
        reportFailure(
            QStringLiteral("Не указан номер документа, удостоверяющий личность лесопользователя."));
    }
    appendText(doc, QStringLiteral("ct:number"), d.number,
               QStringLiteral("Номер документа, удостоверяющего личность лесопользователя"), 0);
}

// For each row, a deleted document is reported and skipped. A row without a name, an extension or
// file content is skipped silently, and a repeat of an earlier document is skipped too. Otherwise
// the file is written under a claimed name, followed by its entry and, when signed, its signature.
void TXmlPeriodicWriter::xml_Attachments(xml::Element Root, const QList<AttachmentValues>& rows) {
    xml::Element attachments = appendElement(Root, QStringLiteral("attachments"));
    // Each attachment lies in "files" under a name of its own, which the entry names.
    AttachmentFiles files(exportFiles());
    // A document attached twice (by two rows, or by a row and a copy the dictionary exchange
    // brought in) goes in once: its first row gives the entry, the file and the signature.
    std::optional<FiledDocuments> filed;
    // Holds pointers into rows, which stays unchanged for the whole loop, so the pointers remain
    // valid.
    QList<const AttachmentValues*> given;
    const auto filedBefore = [&](const AttachmentValues& row) {
        // A row without an in-memory file is judged by its stored document. FiledDocuments is
        // built from *dm once, on the first such row, and then answers by documentId.
        if (!row.fileObj) {
            if (!filed) {
                filed.emplace(*dm);
            }
            return filed->filedBefore(row.documentId);
        }
        // An in-memory row repeats an earlier one if the two share a nonzero documentId, or if
        // name, extension, object and signature all match. A first occurrence is recorded and
        // returns false.
        for (const AttachmentValues* g : given) {
            if ((row.documentId != 0 && g->documentId == row.documentId) ||
                (g->fileName == row.fileName && g->fileExt == row.fileExt &&
                 g->fileObj == row.fileObj && g->fileSign == row.fileSign)) {
                return true;
            }
        }
        given << &row;
        return false;
    };
    for (const AttachmentValues& row : rows) {
        if (row.documentGone) {
            // Deleted from the documents page after it was attached: the package would go
            // without it in silence.
            reportFailure(base::format(
                QStringLiteral("Не найден документ поля \"Файл вложения\" в строке: %d: "
                               "документ удален из проекта."),
                {QVariant::fromValue<qlonglong>(row.id)}));
            continue;
        }
        // A signature counts whether it arrives with the row or is stored with the document.
        const bool signed_ = row.fileSign.has_value() || row.storedSign;
        if (row.fileName.isEmpty() || row.fileExt.isEmpty() || !(row.fileObj || row.storedObj)) {
            continue;
        }
        // The repeat check runs after the emptiness check, so skipped rows never enter "given".
        if (filedBefore(row)) {
            continue;
        }
        // An empty result means the name was refused. The row is reported and skipped before any
        // "file" element is appended, so no half entry is left.
        const QString name = files.claim(row.fileName, signed_);
        if (name.isEmpty()) {
            reportFailure(base::format(
                QStringLiteral("Недопустимое имя файла приложения \"%s\" в строке: %d"),
                {row.fileName, QVariant::fromValue<qlonglong>(row.id)}));
            continue;
        }
        xml::Element file = appendElement(attachments, QStringLiteral("file"));
        // Content comes from the row's object when present; otherwise the "File_Obj" field of the
        // stored document is copied by documentId.
        if (row.fileObj) {
            files.write(name, *row.fileObj);
        } else {
            WriteStoredFile(*dm, files, name, row.documentId, QStringLiteral("File_Obj"));
        }
        // The ID is a fresh GUID, so the same attachment gets a different "ct:id" on every export.
        appendText(file, QStringLiteral("ct:id"), QStringLiteral("ID_") + NewGuidStr());
        // The entry carries the claimed name, which can differ from row.fileName, so that it
        // matches the file actually written.
        xml_tag_str(file, QStringLiteral("ct:name"), QStringLiteral("Имя файла приложения"), name,
                    row.id, {rtIsRequired});
        xml_tag_str(file, QStringLiteral("ct:extension"),
                    QStringLiteral("Расширение файла приложения"), row.fileExt, row.id,
                    {rtIsRequired});
        // The signature file's name is derived from the claimed name. It is written first and then
        // read back from its path for Base64, so the write must come before FileToBase64.
        if (signed_) {
            const QString sig = AttachmentFiles::signatureName(name);
            if (row.fileSign) {
                files.write(sig, *row.fileSign);
            } else {
                WriteStoredFile(*dm, files, sig, row.documentId, QStringLiteral("File_Sign"));
            }
            appendText(file, QStringLiteral("ct:signature"), FileToBase64(files.path(sig)));
        }
    }
}

}  // namespace periodic
