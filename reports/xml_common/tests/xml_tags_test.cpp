#include "reports/xml_common/xml_tags.h"

#include <gtest/gtest.h>

#include "platform/testsupport/tempdir.h"

namespace {

using namespace xmlcommon;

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

    tags.xml_tag_str(r, "ct:a", "A", "  ", {0, 0}, {rtIsRequired});
    tags.xml_tag_str(r, "ct:b", "B", "", {0, 4}, {rtIsRequired});  // not the first: silent
    tags.xml_tag_str(r, "ct:c", "C", "", {}, {rtIsEmpty});
    tags.xml_tag_str(r, "ct:d", "D", "", {}, rtNone);
    tags.xml_tag_str(r, "ct:e", "E", " x ", {}, rtNone);
    tags.xml_tag_num(r, "ct:f", "", rtNone);
    tags.xml_tag_num(r, "ct:g", "", {rtIsEmpty});
    tags.xml_tag_ref(r, "ct:h", "H", "", "name", {}, rtNone);
    tags.xml_tag_ref(r, "ct:i", "I", "05", "Сосна", {}, rtNone);
    tags.xml_tag_date(r, "ct:j", "J", QVariant(QStringLiteral("2024-02-31")), {}, {rtIsEmpty});
    tags.xml_tag_date(r, "ct:k", "", QVariant(QStringLiteral("15.03.2024")), {}, rtNone);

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
    EXPECT_FALSE(check);

    findings.reset();
    EXPECT_TRUE(check);
    EXPECT_TRUE(findings.messages().isEmpty());
    // A folder that could not be made is no error of the document.
    findings.notice("folder");
    EXPECT_TRUE(check);
    EXPECT_EQ(findings.notices(), QStringList{"folder"});
    EXPECT_TRUE(findings.messages().isEmpty());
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
        xml::Element bare = tags.appendElement(tags.appendElement(doc.root(), "ct:p"), "q");
        EXPECT_EQ(bare.namespaceUri(), names == BareNames::ParentNamespace
                                           ? QStringLiteral("urn:ct")
                                           : QStringLiteral("urn:d"));
    }
}

}  // namespace
