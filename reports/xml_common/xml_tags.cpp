#include "reports/xml_common/xml_tags.h"

#include "core/log.h"
#include "core/routines.h"
#include "platform/base/format.h"

namespace xmlcommon {

void Findings::record(const QString& message) {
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

void Findings::firstFailure(const QString& message) {
    if (check_) {
        record(message);
    }
    check_ = false;
}

void Findings::notice(const QString& message) {
    notices_.append(message);
}

void Findings::reset() {
    check_ = true;
    messages_.clear();
    notices_.clear();
}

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

TagWriter::TagWriter(Findings& findings, QString logFolder, PlaceForm form, BareNames names)
    : findings_(findings), logFolder_(std::move(logFolder)), form_(form), names_(names) {}

QString TagWriter::checked(const QString& NodeContent, const QString& NodeValue, TagPlace place,
                           TTagRefTypes TagType) {
    const QString value = trimValue(NodeValue);
    if (value.isEmpty() && TagType.contains(rtIsRequired)) {
        findings_.firstFailure(missingMessage(form_, NodeContent, place));
    }
    return value;
}

void TagWriter::logRemoved(const xml::Element& e) const {
    // The document could not be read back with them; the rest of the value is kept.
    WriteLog(logFolder_, kLogForestry,
             base::format(QStringLiteral("Из значения элемента \"%s\" удалены символы, "
                                         "недопустимые в XML."),
                          {e.name()}));
}

xml::Element TagWriter::appendElement(xml::Element Root, const QString& NodeName) {
    if (names_ == BareNames::DefaultNamespace && !NodeName.contains(QLatin1Char(':'))) {
        return Root.appendDefaultChild(NodeName);
    }
    return Root.appendChild(NodeName);
}

xml::Element TagWriter::appendText(xml::Element Root, const QString& NodeName,
                                   const QString& value) {
    xml::Element e = appendElement(Root, NodeName);
    if (!e.setText(value)) {
        logRemoved(e);
    }
    return e;
}

void TagWriter::xml_tag_str(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                            const QString& NodeValue, TagPlace place, TTagRefTypes TagType) {
    const QString value = checked(NodeContent, NodeValue, place, TagType);
    if (TagType.writesEmpty() || !value.isEmpty()) {
        appendText(Root, NodeName, value);
    }
}

void TagWriter::xml_tag_num(xml::Element Root, const QString& NodeName, const QString& NodeValue,
                            TTagRefTypes TagType) {
    const QString value = NodeValue.isEmpty() ? QStringLiteral("0") : NodeValue;
    if (TagType.writesEmpty() || value != QLatin1String("0")) {
        appendText(Root, NodeName, value);
    }
}

void TagWriter::xml_tag_date(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                             bool IsNull, const QDate& NodeValue, TagPlace place,
                             TTagRefTypes TagType) {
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
    xml_tag_date(Root, NodeName, NodeContent, !d.isDate(), d.date(), place, TagType);
}

void TagWriter::xml_tag_ref(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                            const QString& NodeValueCode, const QString& NodeValueContent,
                            TagPlace place, TTagRefTypes TagType) {
    if (NodeValueCode.isEmpty() && TagType.contains(rtIsRequired)) {
        findings_.firstFailure(missingMessage(form_, NodeContent, place));
    }
    if (TagType.writesEmpty() || !NodeValueCode.isEmpty()) {
        xml_Reference(Root, NodeName, NodeValueCode, NodeValueContent, QString());
    }
}

xml::Element TagWriter::xml_Reference(xml::Element Root, const QString& NodeName, const QString& Id,
                                      const QString& Name, const QString& Desc) {
    xml::Element e = appendElement(Root, NodeName);
    bool clean = e.setAttribute(QStringLiteral("id"), Id);
    clean = e.setAttribute(QStringLiteral("name"), Name) && clean;
    clean = e.setAttribute(QStringLiteral("description"), Desc) && clean;
    if (!clean) {
        logRemoved(e);
    }
    return e;
}

void makeDir(const QString& path, Findings& findings) {
    QString failure;
    MakeDir(path, &failure);
    if (!failure.isEmpty()) {
        findings.notice(failure);
    }
}

}  // namespace xmlcommon
