/*
 * Checks how the tag writer files values and what it tells: the wording of missing and refused
 * values, which flags write an element, how Findings tells only the first missing value but every
 * other failure, which namespace a bare name takes, and how refusalOf sorts a text. Each test owns
 * a bool handed to Findings, a TagWriter over a temporary log folder and a document parsed from a
 * root declaring the ct prefix; results are read back from the serialized document, from
 * findings.messages() and from that bool.
 */
#include "reports/xml_common/xml_tags.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/log.h"
#include "platform/base/codepage.h"
#include "platform/testsupport/tempdir.h"

namespace {

using namespace xmlcommon;

// Row form ignores the page; page-and-row form drops the row when the page is 0 and keeps even row
// 0 once a section is named, so {3, 0} still reads "в строке: 0".
TEST(XmlTags, AMissingValueIsNamedByRowOrBySectionAndRow) {
    const struct {
        PlaceForm form;
        TagPlace place;
        const char* message;
    } cases[] = {
        {PlaceForm::Row, {0, 0}, "Не заполнено поле \"Квартал\"."},
        {PlaceForm::Row, {3, 0}, "Не заполнено поле \"Квартал\"."},
        {PlaceForm::Row, {0, 12}, "Не указано поле \"Квартал\" в строке: 12"},
        {PlaceForm::PageAndRow, {0, 12}, "Не заполнено поле \"Квартал\"."},
        {PlaceForm::PageAndRow, {3, 0}, "Раздел 3:\r\nНе указано поле \"Квартал\" в строке: 0"},
        {PlaceForm::PageAndRow, {3, 7}, "Раздел 3:\r\nНе указано поле \"Квартал\" в строке: 7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(missingMessage(c.form, QStringLiteral("Квартал"), c.place),
                  QString::fromUtf8(c.message));
    }
}

// A document that writes one element per flag set and value: which elements exist, the
// messages in order and the check flag after the first missing value.
TEST(XmlTags, FlagsDecideWhatIsWrittenAndOnlyTheFirstMissingValueIsTold) {
    testsupport::TempDir dir;
    bool check = true;
    Findings findings(check);
    TagWriter tags(findings, dir.path(), PlaceForm::Row);
    xml::Document doc;
    doc.setContent(QStringLiteral("<r xmlns:ct=\"urn:ct\"/>"));
    xml::Element r = doc.root();

    // Two spaces trim to empty, so the required value counts as missing; ct:a is written all the
    // same, empty.
    tags.xml_tag_str(r, "ct:a", "A", "  ", {0, 0}, {rtIsRequired});
    // firstFailure records only while check is still true, and the call above has already cleared
    // it.
    tags.xml_tag_str(r, "ct:b", "B", "", {0, 4}, {rtIsRequired});  // not the first: silent
    tags.xml_tag_str(r, "ct:c", "C", "", {}, {rtIsEmpty});
    tags.xml_tag_str(r, "ct:d", "D", "", {}, rtNone);
    tags.xml_tag_str(r, "ct:e", "E", " x ", {}, rtNone);
    // An empty number becomes 0, and a 0 is left out without a flag; ct:g below, under rtIsEmpty,
    // is written as 0.
    tags.xml_tag_num(r, "ct:f", "", rtNone);
    tags.xml_tag_num(r, "ct:g", "", {rtIsEmpty});
    // A reference stands or falls by its code: the name does not keep ct:h; ct:i gets
    // description="" because xml_tag_ref passes none.
    tags.xml_tag_ref(r, "ct:h", "H", "", "name", {}, rtNone);
    tags.xml_tag_ref(r, "ct:i", "I", "05", "Сосна", {}, rtNone);
    // A bad date goes through failure, so it is recorded although check is already false; ct:j is
    // written empty under rtIsEmpty.
    tags.xml_tag_date(r, "ct:j", "J", QVariant(QStringLiteral("2024-02-31")), {}, {rtIsEmpty});
    tags.xml_tag_date(r, "ct:k", "", QVariant(QStringLiteral("15.03.2024")), {}, rtNone);

    // The output after its first line with whitespace runs collapsed, so indentation does not
    // matter.
    EXPECT_EQ(QString::fromUtf8(doc.toBytes()).section('\n', 1).simplified(),
              QStringLiteral("<r xmlns:ct=\"urn:ct\"> <ct:a/> <ct:b/> <ct:c/> <ct:e>x</ct:e> "
                             "<ct:g>0</ct:g> <ct:i id=\"05\" name=\"Сосна\" description=\"\"/> "
                             "<ct:j/> <ct:k>2024-03-15</ct:k> </r>"));
    const QStringList expected = {
        QStringLiteral("Не заполнено поле \"A\"."),
        // A stored text that is no date is told every time.
        QStringLiteral("Неправильная дата в поле \"J\": \"2024-02-31\"."),
    };
    EXPECT_EQ(findings.messages(), expected);
    // One missing value clears the caller's own flag, through the reference Findings holds.
    EXPECT_FALSE(check);

    findings.reset();
    EXPECT_TRUE(check);
    EXPECT_TRUE(findings.messages().isEmpty());
    // A folder that could not be made is no error of the document.
    findings.notice("folder");
    EXPECT_TRUE(check);
    EXPECT_EQ(findings.notices(), QStringList{"folder"});
    EXPECT_TRUE(findings.messages().isEmpty());
    // firstFailure records only while the flag is true; failure records whatever the flag and then
    // clears it.
    findings.firstFailure("first");
    findings.firstFailure("second");
    findings.failure("always");
    EXPECT_EQ(findings.messages(), (QStringList{"first", "always"}));
}

TEST(XmlTags, BareNamesTakeTheParentsOrTheDefaultNamespace) {
    for (const BareNames names : {BareNames::ParentNamespace, BareNames::DefaultNamespace}) {
        bool check = true;
        Findings findings(check);
        TagWriter tags(findings, QString(), PlaceForm::Row, names);
        xml::Document doc;
        doc.setContent(QStringLiteral("<r xmlns=\"urn:d\" xmlns:ct=\"urn:ct\"/>"));
        // A bare name takes urn:ct from its parent ct:p, or under DefaultNamespace the document's
        // default urn:d; the empty log folder is never written to here.
        xml::Element bare = tags.appendElement(tags.appendElement(doc.root(), "ct:p"), "q");
        EXPECT_EQ(bare.namespaceUri(), names == BareNames::ParentNamespace
                                           ? QStringLiteral("urn:ct")
                                           : QStringLiteral("urn:d"));
    }
}

}  // namespace

// A stored text as the writers read it: the bytes of another program kept, a character XML
// does not allow inside or at the ends of a value. What each kind files, in an element and in
// an attribute, what the run is told and whether the forestry log is.
TEST(XmlTags, ATextTheDocumentCannotCarryUnchangedIsAFindingNamingTheFieldAndTheRow) {
    // decodeKeepingBytes keeps bytes that are not UTF-8 inside the text, where base::isEscapedByte
    // later finds them.
    const QString cp1251 = base::decodeKeepingBytes("\xCE\xCE\xCE \xCB\xE5\xF1");  // ООО Лес
    const QString stray = base::decodeKeepingBytes(
        "12/3\xFF"
        "7");
    const QString surrogate = base::decodeKeepingBytes("N\xED\xA0\x80");  // a lone U+D800
    // Both lie outside XML's characters: at the ends of a value they are dropped and logged,
    // inside it the value is refused.
    const QChar bell(0x07);
    const QChar noChar(0xFFFF);
    const QString refused = QStringLiteral("в xml-файл он не передан. Введите значение заново.");
    // filed is empty for every refused value, since the text is blanked, not shortened. With
    // several such characters, as in the fourth case, each is marked in the quoted value, but only
    // the first inside one is named.
    const struct {
        QString value;
        QString filed;    // the element's text and the attribute's value
        QString message;  // the finding of the element's value, empty: none
        bool logged;
    } cases[] = {
        {QStringLiteral("Сосна"), QStringLiteral("Сосна"), QString(), false},
        {QString(bell) + "Сосна" + noChar, QStringLiteral("Сосна"), QString(), true},
        {QStringLiteral("Со") + bell + "сна", QString(),
         QStringLiteral("Недопустимое значение поля \"Порода\" в строке: 5: \"Со[U+0007]сна\"\r\n"
                        "\r\nЗначение содержит символ, недопустимый в XML (U+0007); "
                        "в xml-файл оно не передано. Удалите этот символ."),
         false},
        {QStringLiteral("Со") + QChar(0x0B) + "сна" + QChar(0xFFFE), QString(),
         QStringLiteral("Недопустимое значение поля \"Порода\" в строке: 5: "
                        "\"Со[U+000B]сна[U+FFFE]\"\r\n\r\nЗначение содержит символ, недопустимый "
                        "в XML (U+000B); в xml-файл оно не передано. Удалите этот символ."),
         false},
        {QStringLiteral("Со") + noChar + "сна", QString(),
         QStringLiteral("Недопустимое значение поля \"Порода\" в строке: 5: \"Со[U+FFFF]сна\"\r\n"
                        "\r\nЗначение содержит символ, недопустимый в XML (U+FFFF); "
                        "в xml-файл оно не передано. Удалите этот символ."),
         false},
        {cp1251, QString(),
         QStringLiteral("Недопустимое значение поля \"Порода\" в строке: 5: \"ООО Лес\"\r\n\r\n"
                        "Текст записан в проект другой программой не в кодировке UTF-8; ") +
             refused,
         false},
        {stray, QString(),
         QStringLiteral("Недопустимое значение поля \"Порода\" в строке: 5: \"12/3я7\"\r\n\r\n"
                        "Текст записан в проект другой программой не в кодировке UTF-8; ") +
             refused,
         false},
        {surrogate, QString(),
         QStringLiteral("Недопустимое значение поля \"Порода\" в строке: 5: \"Nн\u00A0\u0402\"\r\n"
                        "\r\nТекст записан в проект другой программой не в кодировке UTF-8; ") +
             refused,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toUtf8().toHex().toStdString());
        testsupport::TempDir dir;
        // The log is created first so that it can be opened below even when a case logs nothing.
        CreateLog(dir.path(), kLogForestry, QStringLiteral("start"));
        bool check = true;
        Findings findings(check);
        TagWriter tags(findings, dir.path(), PlaceForm::Row);
        xml::Document doc;
        doc.setContent(QStringLiteral("<r xmlns:ct=\"urn:ct\"/>"));

        // One value goes to an element and to a reference's name attribute, at row 5 under one
        // caption.
        tags.xml_tag_str(doc.root(), "ct:a", "Порода", c.value, {0, 5}, rtNone);
        const xml::Element ref =
            tags.xml_Reference(doc.root(), "ct:b", "05", c.value, QString(), "Порода", {0, 5});
        EXPECT_EQ(doc.root().firstChild("ct:a").text(), c.filed);
        EXPECT_EQ(ref.attribute("name"), c.filed);
        EXPECT_EQ(ref.attribute("id"), "05");
        EXPECT_FALSE(doc.toBytes().contains("\xEF\xBF\xBD"));
        // The element and the attribute are one field at one place: told once.
        EXPECT_EQ(findings.messages(),
                  c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // check stays true exactly when nothing was refused: characters dropped at the ends are
        // logged, not failures.
        EXPECT_EQ(check, c.message.isEmpty());
        QFile log(LogFilePath(dir.path(), kLogForestry));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(log.readAll().contains("ct:a"), c.logged);
    }
}

TEST(XmlTags, ARefusedTextIsNamedByTheRowInWritingOrByTheElementAndBySection) {
    const QString value = QStringLiteral("a") + QChar(0x01) + "b";
    const QString reason = QStringLiteral(
        ": \"a[U+0001]b\"\r\n\r\nЗначение содержит символ, "
        "недопустимый в XML (U+0001); в xml-файл оно не "
        "передано. Удалите этот символ.");
    testsupport::TempDir dir;
    bool check = true;
    Findings findings(check);
    TagWriter rows(findings, dir.path(), PlaceForm::Row);
    TagWriter pages(findings, dir.path(), PlaceForm::PageAndRow);
    xml::Document doc;
    doc.setContent(QStringLiteral("<r xmlns:ct=\"urn:ct\"/>"));
    xml::Element r = doc.root();

    rows.xml_tag_str(r, "ct:a", "Номер", value, {}, rtNone);
    {
        // While row lives, places without a row name row 3; the old row returns when the block
        // ends.
        const TagWriter::RowInWriting row(rows, QStringLiteral("3"));
        rows.appendText(r, "ct:b", value, "Примечание", {});
        // rowOf prefers a nonzero place.row over the row in writing.
        rows.xml_tag_str(r, "ct:c", "Квартал", value, {0, 7}, rtNone);  // the place's row
        // Without a caption the message names the element, ct:d.
        rows.appendText(r, "ct:d", value);
    }
    rows.xml_tag_str(r, "ct:e", "Выдел", value, {}, rtNone);  // the row has been written
    // A PageAndRow writer on the same Findings: page 2 puts the section line first.
    pages.xml_tag_str(r, "ct:f", "Площадь", value, {2, 4}, rtNone);
    // refuses tells but writes nothing; a text XML can carry gives false and no message.
    EXPECT_TRUE(rows.refuses("Лесничество", {}, value));
    EXPECT_FALSE(rows.refuses("Лесничество", {}, QStringLiteral("a b")));

    const QStringList expected = {
        QStringLiteral("Недопустимое значение поля \"Номер\"") + reason,
        QStringLiteral("Недопустимое значение поля \"Примечание\" в строке: 3") + reason,
        QStringLiteral("Недопустимое значение поля \"Квартал\" в строке: 7") + reason,
        QStringLiteral("Недопустимое значение элемента \"ct:d\" в строке: 3") + reason,
        QStringLiteral("Недопустимое значение поля \"Выдел\"") + reason,
        QStringLiteral("Раздел 2:\r\nНедопустимое значение поля \"Площадь\" в строке: 4") + reason,
        QStringLiteral("Недопустимое значение поля \"Лесничество\"") + reason,
    };
    EXPECT_EQ(findings.messages(), expected);
    EXPECT_FALSE(check);
    EXPECT_EQ(QString::fromUtf8(doc.toBytes()).section('\n', 1).simplified(),
              QStringLiteral("<r xmlns:ct=\"urn:ct\"> <ct:a/> <ct:b/> <ct:c/> <ct:d/> <ct:e/> "
                             "<ct:f/> </r>"));
}

TEST(XmlTags, OnlyAStoredTextsKeptBytesAndACharacterInsideAreRefused) {
    // Disallowed characters only at the start or end are no refusal; the first one inside gives
    // Disallowed with its unit; a kept foreign byte anywhere wins, as the last case shows.
    const struct {
        QString text;
        TextRefusal::Kind kind;
        char16_t unit;
    } cases[] = {
        {QString(), TextRefusal::Kind::None, 0},
        {QStringLiteral("Лес\tи\r\nполе"), TextRefusal::Kind::None, 0},
        {QString::fromUcs4(U"ель \U0001F332"), TextRefusal::Kind::None, 0},
        {QString(QChar(0x01)) + " a " + QChar(0x1F) + QChar(0xFFFF), TextRefusal::Kind::None, 0},
        {QString(QChar(0x0C)), TextRefusal::Kind::None, 0},
        {QStringLiteral("a") + QChar(0x0C) + " b", TextRefusal::Kind::Disallowed, 0x0C},
        {QStringLiteral("a ") + QChar(0x08) + QChar(0x01) + "b", TextRefusal::Kind::Disallowed,
         0x08},
        {QStringLiteral("a") + QChar(0xFFFE) + "b", TextRefusal::Kind::Disallowed, 0xFFFE},
        {base::decodeKeepingBytes("\xC0"), TextRefusal::Kind::ForeignBytes, 0xDCC0},
        {QStringLiteral("a") + QChar(0x01) + base::decodeKeepingBytes("b\xFF"),
         TextRefusal::Kind::ForeignBytes, 0xDCFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toUtf8().toHex().toStdString());
        const TextRefusal refusal = refusalOf(c.text);
        EXPECT_EQ(refusal.kind, c.kind);
        EXPECT_EQ(refusal.unit, c.unit);
    }
}
