#pragma once

// The tag routines every document writer builds its elements with, and the findings they
// collect: one first-error rule, one set of empty-value flags (TTagRefTypes), one way to tell a
// missing value. The writers differ only in what their profiles fix here: how a missing value's
// place is named (by row, or by section and row) and which namespace a bare element name takes.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <functional>

#include "platform/xml/document.h"
#include "reports/xml_common/tag_flags.h"

namespace xmlcommon {

// What a writer found wrong in the document it writes: the document's check flag (true until
// the first failure) and the messages, in the order they were found.
//
// The flag is the writer's own (its public CheckOK), which callers read and may clear after a
// failed validation; the findings keep a reference to it. REQUIRES: checkOK outlives them.
class Findings {
  public:
    explicit Findings(bool& checkOK) : check_(checkOK) {}
    Findings(const Findings&) = delete;
    Findings& operator=(const Findings&) = delete;

    // A failure told every time: clears the flag and records the message, once: a message
    // recorded already is not recorded again.
    void failure(const QString& message);
    // A failure under the first-error rule: clears the flag, and records the message only when
    // it is the document's first failure.
    void firstFailure(const QString& message);
    // True while nothing has failed.
    bool ok() const { return check_; }
    // Clears the flag without a message (a check that tells its own failure elsewhere).
    void fail() { check_ = false; }

    // A failure outside the document (an output folder that could not be made): neither an
    // error of the document nor under its rule; shown, when at all, without owner window.
    void notice(const QString& message);

    const QStringList& messages() const { return messages_; }
    const QStringList& notices() const { return notices_; }
    // A new document: the flag set, no messages.
    void reset();

  private:
    void record(const QString& message);
    bool& check_;
    QStringList messages_;
    QStringList notices_;
};

// Where a value stands, for the message of a missing one. row: 0 for a header value, else the
// row's number; page: the section of a document told by sections (0: its header part).
struct TagPlace {
    int page = 0;
    qint64 row = 0;
};

// How a missing value's place is named.
//   Row:        "Не заполнено поле \"<caption>\"." for a header value (row 0), otherwise
//               "Не указано поле \"<caption>\" в строке: <row>";
//   PageAndRow: the first form in the header part (page 0), otherwise
//               "Раздел <page>:\r\nНе указано поле \"<caption>\" в строке: <row>".
enum class PlaceForm { Row, PageAndRow };

// The namespace of an element named without a prefix (a prefixed name always lives in the
// namespace the root declares for its prefix): its parent's, or always the document's default.
enum class BareNames { ParentNamespace, DefaultNamespace };

QString missingMessage(PlaceForm form, const QString& caption, TagPlace place);

// What a text holds that a document cannot carry unchanged: bytes of a stored text that are no
// UTF-8 (db::holdsKeptBytes: another program's code page, a stray byte), anywhere in it; or a
// character XML 1.0 does not allow (a control character other than TAB, LF and CR, U+FFFE,
// U+FFFF) inside it (xml::disallowedInside). Such characters at the ends are trimmed as blanks
// are, not refused. A scan of the text's units, without a copy.
struct TextRefusal {
    enum class Kind { None, ForeignBytes, Disallowed };
    Kind kind = Kind::None;
    char16_t unit = 0;  // Disallowed: the first refused character
    explicit operator bool() const { return kind != Kind::None; }
};
TextRefusal refusalOf(QStringView text);

// The finding for a refused text: "Недопустимое значение поля \"<caption>\"" (or, without a
// caption, "элемента \"<element>\""), " в строке: <row>" for a row (empty: a header value), the
// value as it is stored (its foreign bytes read as db::shownStoredText reads them, a refused
// character as its code) and the reason; in the PageAndRow form a page other than 0 leads it as
// missingMessage's does. REQUIRES: refusal.
QString refusedMessage(PlaceForm form, const QString& caption, const QString& element, int page,
                       const QString& row, const QString& value, const TextRefusal& refusal);

// The tag routines of one document. Caption (NodeContent) is the field's name in messages.
// No text is filed changed: a text refusalOf refuses is a finding of the document (told every
// time, naming the field or the element and the place) and its element or attribute is written
// empty; characters XML does not allow at a text's ends are removed and the removal is logged
// in the log folder's forestry log. Owns nothing; REQUIRES: findings outlive the routines.
class TagWriter {
  public:
    TagWriter(Findings& findings, QString logFolder, PlaceForm form,
              BareNames names = BareNames::ParentNamespace);

    Findings& findings() const { return findings_; }

    // The row a writer writes while one lives, named as the writer's messages name its rows: a
    // refused text whose routine gives no row (row 0) is named by it.
    class RowInWriting {
      public:
        RowInWriting(TagWriter& tags, QString row);
        ~RowInWriting();
        RowInWriting(const RowInWriting&) = delete;
        RowInWriting& operator=(const RowInWriting&) = delete;

      private:
        TagWriter& tags_;
        QString before_;
    };

    // The value trimmed; an empty one with rtIsRequired is reported by the first-error rule.
    QString checked(const QString& NodeContent, const QString& NodeValue, TagPlace place,
                    TTagRefTypes TagType);

    // Whether the text of the field NodeContent at place cannot be filed unchanged (refusalOf);
    // when so it is a finding. For values a caller files itself.
    bool refuses(const QString& NodeContent, TagPlace place, const QString& value);

    // Appends an element under the naming rule.
    xml::Element appendElement(xml::Element Root, const QString& NodeName);
    // Appends a text element; a refused text is named by NodeContent (empty: the element) and
    // place.
    xml::Element appendText(xml::Element Root, const QString& NodeName, const QString& value);
    xml::Element appendText(xml::Element Root, const QString& NodeName, const QString& value,
                            const QString& NodeContent, TagPlace place);
    // What follows when an element did not take a text as it is (xml::Element::setText and
    // setAttribute remove what XML does not allow, and say so): characters removed at the ends
    // are logged; a refused text empties the element's text (the attribute, when attribute is
    // not empty) and is a finding.
    void textNotTaken(xml::Element e, const QString& attribute, const QString& value,
                      const QString& NodeContent, TagPlace place);

    // A text element: the trimmed value; empty and required reports (first error only).
    void xml_tag_str(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                     const QString& NodeValue, TagPlace place, TTagRefTypes TagType);
    // A number element: the value unchanged, "0" when empty; without a flag "0" is left out.
    void xml_tag_num(xml::Element Root, const QString& NodeName, const QString& NodeValue,
                     TTagRefTypes TagType);
    // A date element as "yyyy-mm-dd"; IsNull (or an invalid date) counts as empty.
    void xml_tag_date(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                      bool IsNull, const QDate& NodeValue, TagPlace place, TTagRefTypes TagType);
    // The same from a stored value (ReadStoredDate): a stored text that is not a date is
    // reported every time with the caption (the element name without one), and the element is
    // treated as empty.
    void xml_tag_date(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                      const QVariant& NodeValue, TagPlace place, TTagRefTypes TagType);
    // A reference element; the code (not trimmed) is the value tested.
    void xml_tag_ref(xml::Element Root, const QString& NodeName, const QString& NodeContent,
                     const QString& NodeValueCode, const QString& NodeValueContent, TagPlace place,
                     TTagRefTypes TagType);
    // An element with the attributes id, name, description, in this order, always present;
    // a refused text is named by NodeContent (empty: the element) and place.
    xml::Element xml_Reference(xml::Element Root, const QString& NodeName, const QString& Id,
                               const QString& Name, const QString& Desc,
                               const QString& NodeContent = QString(), TagPlace place = {});

  private:
    void logRemoved(const xml::Element& e) const;

    // The row of a refused text: the place's, or the row in writing.
    QString rowOf(TagPlace place) const;

    Findings& findings_;
    QString logFolder_;
    PlaceForm form_;
    BareNames names_;
    QString row_;  // RowInWriting
};

// Creates one level of a writer's output folder (MakeDir): what exists afterwards is the
// writer's to find out when it saves. An unexpected failure is a notice of the findings.
void makeDir(const QString& path, Findings& findings);

}  // namespace xmlcommon
