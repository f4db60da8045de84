/*
 * Turns a writer's values into XML elements and attributes and collects what is wrong with them.
 * Tag routines trim a value, report it as missing when the flags require it and append an element
 * whose namespace BareNames decides. When the document does not take a text, refusalOf decides
 * between refusing it (blanked, told as a failure) and characters dropped only at its ends
 * (logged). Findings keeps messages in order without repeats, notices apart, and the check flag
 * that failures clear.
 */
#include "reports/xml_common/xml_tags.h"

#include <utility>

#include "core/log.h"
#include "core/routines.h"
#include "platform/base/codepage.h"
#include "platform/base/format.h"
#include "platform/db/field.h"

namespace xmlcommon {

void Findings::record(const QString& text) {
    // A value that quotes a stored text of another code page shows it as the dialogs do.
    const QString message = db::shownKeptText(text);
    // A value the document writes in two places (the contract in the preamble and in the general
    // part) is found wanting twice: the person reads each finding once.
    if (!messages_.contains(message)) {
        messages_.append(message);
    }
}

void Findings::failure(const QString& message) {
    check_ = false;
    record(message);
}

// Silent once any failure has cleared the flag, so a required date that is bad gets only its
// bad-date message.
void Findings::firstFailure(const QString& message) {
    if (check_) {
        record(message);
    }
    check_ = false;
}

void Findings::notice(const QString& message) {
    notices_.append(message);
}

// Needed between runs: a flag left cleared would silence the next run's first missing value.
void Findings::reset() {
    check_ = true;
    messages_.clear();
    notices_.clear();
}

// Example: {3, 0} gives the section line and row 0 in page form, the plain text in row form; {0,
// 12} is the reverse.
QString missingMessage(PlaceForm form, const QString& caption, TagPlace place) {
    if (form == PlaceForm::PageAndRow) {
        return place.page == 0
                   ? base::format(QStringLiteral("Не заполнено поле \"%s\"."), {caption})
                   : base::format(
                         QStringLiteral("Раздел %d:\r\nНе указано поле \"%s\" в строке: %d"),
                         {place.page, caption, QVariant::fromValue<qlonglong>(place.row)});
    }
    return place.row == 0 ? base::format(QStringLiteral("Не заполнено поле \"%s\"."), {caption})
                          : base::format(QStringLiteral("Не указано поле \"%s\" в строке: %d"),
                                         {caption, QVariant::fromValue<qlonglong>(place.row)});
}

// Foreign bytes are sought among all disallowed units first, so one anywhere wins; otherwise only
// a disallowed unit inside the value refuses it, and ones at the ends give None.
TextRefusal refusalOf(QStringView text) {
    qsizetype at = xml::firstDisallowed(text);
    if (at < 0) {
        return {};  // the clean text: one pass over its units
    }
    for (; at >= 0; at = xml::firstDisallowed(text, at + 1)) {
        if (base::isEscapedByte(text, at)) {
            return {TextRefusal::Kind::ForeignBytes, text.at(at).unicode()};
        }
    }
    if (const qsizetype inside = xml::disallowedInside(text); inside >= 0) {
        return {TextRefusal::Kind::Disallowed, text.at(inside).unicode()};
    }
    return {};
}

namespace {

// At least four upper-case hex digits: 0x7 gives U+0007.
QString unitCode(char16_t unit) {
    return QStringLiteral("U+") +
           QString::number(unit, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// The value as the person finds it in the project: foreign bytes read as the dialogs read them,
// each character XML does not allow as its code.
QString valueShown(const QString& value) {
    // Kept bytes are made readable first, so only characters still disallowed are marked, e.g.
    // a[U+0001]b.
    const QString text = db::shownKeptText(value);
    QString shown;
    qsizetype from = 0;
    for (qsizetype at = xml::firstDisallowed(text); at >= 0;
         at = xml::firstDisallowed(text, at + 1)) {
        shown += QStringView(text).mid(from, at - from);
        shown += QLatin1Char('[') + unitCode(text.at(at).unicode()) + QLatin1Char(']');
        from = at + 1;
    }
    shown += QStringView(text).mid(from);
    return shown;
}

}  // namespace

QString refusedMessage(PlaceForm form, const QString& caption, const QString& element, int page,
                       const QString& row, const QString& value, const TextRefusal& refusal) {
    // The field is named by its caption, or without one by the element's name; the row is text as
    // rowOf gives it.
    QString where = caption.isEmpty() ? base::format(QStringLiteral("элемента \"%s\""), {element})
                                      : base::format(QStringLiteral("поля \"%s\""), {caption});
    if (!row.isEmpty()) {
        where += QStringLiteral(" в строке: ") + row;
    }
    const QString reason =
        refusal.kind == TextRefusal::Kind::ForeignBytes
            ? QStringLiteral(
                  "Текст записан в проект другой программой не в кодировке UTF-8; "
                  "в xml-файл он не передан. Введите значение заново.")
            : base::format(QStringLiteral("Значение содержит символ, недопустимый в XML (%s); "
                                          "в xml-файл оно не передано. Удалите этот символ."),
                           {unitCode(refusal.unit)});
    const QString message =
        base::format(QStringLiteral("Недопустимое значение %s: \"%s\"\r\n\r\n%s"),
                     {where, valueShown(value), reason});
    return form == PlaceForm::PageAndRow && page != 0
               ? base::format(QStringLiteral("Раздел %d:\r\n"), {page}) + message
               : message;
}

TagWriter::TagWriter(Findings& findings, QString logFolder, PlaceForm form, BareNames names)
    : findings_(findings), logFolder_(std::move(logFolder)), form_(form), names_(names) {}

// Trimming comes before the emptiness test, so spaces alone count as missing; the trimmed value is
// what gets written.
QString TagWriter::checked(const QString& NodeContent, const QString& NodeValue, TagPlace place,
                           TTagRefTypes TagType) {
    const QString value = trimValue(NodeValue);
    if (value.isEmpty() && TagType.contains(rtIsRequired)) {
        findings_.firstFailure(missingMessage(form_, NodeContent, place));
    }
    return value;
}

// Keeps the previous row, so nested rows restore each other in turn.
TagWriter::RowInWriting::RowInWriting(TagWriter& tags, QString row)
    : tags_(tags), before_(std::exchange(tags.row_, std::move(row))) {}

TagWriter::RowInWriting::~RowInWriting() {
    tags_.row_ = std::move(before_);
}

QString TagWriter::rowOf(TagPlace place) const {
    return place.row != 0 ? QString::number(place.row) : row_;
}

bool TagWriter::refuses(const QString& NodeContent, TagPlace place, const QString& value) {
    const TextRefusal refusal = refusalOf(value);
    if (refusal) {
        findings_.failure(refusedMessage(form_, NodeContent, QString(), place.page, rowOf(place),
                                         value, refusal));
    }
    return static_cast<bool>(refusal);
}

// Reached when an element or attribute did not take the value as given. Without a refusal only end
// characters were dropped: the kept value stands and the log notes it.
void TagWriter::textNotTaken(xml::Element e, const QString& attribute, const QString& value,
                             const QString& NodeContent, TagPlace place) {
    const TextRefusal refusal = refusalOf(value);
    if (!refusal) {
        logRemoved(e);
        return;
    }
    // Another contract, another quarter: what the value would be without the character is
    // not the value, and the document carries nothing in its place.
    if (attribute.isEmpty()) {
        e.setText(QString());
    } else {
        e.setAttribute(attribute, QString());
    }
    findings_.failure(
        refusedMessage(form_, NodeContent, e.name(), place.page, rowOf(place), value, refusal));
}

void TagWriter::logRemoved(const xml::Element& e) const {
    // The document could not be read back with them; the rest of the value is kept.
    WriteLog(logFolder_, kLogForestry,
             base::format(QStringLiteral("Из значения элемента \"%s\" удалены символы, "
                                         "недопустимые в XML."),
                          {e.name()}));
}

xml::Element TagWriter::appendElement(xml::Element Root, const QString& NodeName) {
    // Only bare names under DefaultNamespace go to the default namespace; a bare name otherwise
    // takes its parent's.
    if (names_ == BareNames::DefaultNamespace && !NodeName.contains(QLatin1Char(':'))) {
        return Root.appendDefaultChild(NodeName);
    }
    return Root.appendChild(NodeName);
}

xml::Element TagWriter::appendText(xml::Element Root, const QString& NodeName,
                                   const QString& value) {
    return appendText(Root, NodeName, value, QString(), {});
}

xml::Element TagWriter::appendText(xml::Element Root, const QString& NodeName, const QString& value,
                                   const QString& NodeContent, TagPlace place) {
    xml::Element e = appendElement(Root, NodeName);
    if (!e.setText(value)) {
        textNotTaken(e, QString(), value, NodeContent, place);
    }
    return e;
}

void TagWriter::xml_tag_str(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                            const QString& NodeValue, TagPlace place, TTagRefTypes TagType) {
    const QString value = checked(NodeContent, NodeValue, place, TagType);
    if (TagType.writesEmpty() || !value.isEmpty()) {
        appendText(Root, NodeName, value, NodeContent, place);
    }
}

void TagWriter::xml_tag_num(xml::Element Root, const QString& NodeName, const QString& NodeValue,
                            TTagRefTypes TagType) {
    // An empty number is taken as 0 and 0 is left out unless a flag writes empty values; a number
    // is never told as missing, and no refusal names a field.
    const QString value = NodeValue.isEmpty() ? QStringLiteral("0") : NodeValue;
    if (TagType.writesEmpty() || value != QLatin1String("0")) {
        appendText(Root, NodeName, value);
    }
}

void TagWriter::xml_tag_date(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                             bool IsNull, const QDate& NodeValue, TagPlace place,
                             TTagRefTypes TagType) {
    // Null or invalid becomes empty, so xml_tag_str's missing and leave-out rules apply.
    const QString value = IsNull || !NodeValue.isValid()
                              ? QString()
                              : NodeValue.toString(QStringLiteral("yyyy-MM-dd"));
    xml_tag_str(Root, NodeName, NodeContent, value, place, TagType);
}

void TagWriter::xml_tag_date(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                             const QVariant& NodeValue, TagPlace place, TTagRefTypes TagType) {
    const StoredDate d = ReadStoredDate(NodeValue);
    if (d.isBad()) {
        // Filled, but not with a date: neither missing nor to be left out without a word.
        findings_.failure(BadDateMessage(NodeContent.isEmpty() ? NodeName : NodeContent, d.text));
    }
    // A bad date goes on as null; failure has already cleared the flag, so a required field's
    // missing message stays silent.
    xml_tag_date(Root, NodeName, NodeContent, !d.isDate(), d.date(), place, TagType);
}

void TagWriter::xml_tag_ref(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                            const QString& NodeValueCode, const QString& NodeValueContent,
                            TagPlace place, TTagRefTypes TagType) {
    // Only the code counts: an empty code with a name is missing and, without a flag, left out;
    // the description passed is always empty.
    if (NodeValueCode.isEmpty() && TagType.contains(rtIsRequired)) {
        findings_.firstFailure(missingMessage(form_, NodeContent, place));
    }
    if (TagType.writesEmpty() || !NodeValueCode.isEmpty()) {
        xml_Reference(Root, NodeName, NodeValueCode, NodeValueContent, QString(), NodeContent,
                      place);
    }
}

xml::Element TagWriter::xml_Reference(xml::Element Root, const QString& NodeName, const QString& Id,
                                      const QString& Name, const QString& Desc,
                                      const QString& NodeContent, TagPlace place) {
    xml::Element e = appendElement(Root, NodeName);
    // Each attribute is checked on its own, in this order; a refused one is blanked while the
    // others keep their values.
    for (const auto& [attribute, value] :
         {std::pair{QStringLiteral("id"), &Id}, std::pair{QStringLiteral("name"), &Name},
          std::pair{QStringLiteral("description"), &Desc}}) {
        if (!e.setAttribute(attribute, *value)) {
            textNotTaken(e, attribute, *value, NodeContent, place);
        }
    }
    return e;
}

void makeDir(const QString& path, Findings& findings) {
    QString failure;
    MakeDir(path, &failure);
    // A non-empty failure text becomes a notice, leaving the check flag and the findings
    // untouched.
    if (!failure.isEmpty()) {
        findings.notice(failure);
    }
}

}  // namespace xmlcommon
