// Our forest use report 4.1 schema is strict: a complete document passes, and each single
// fault of name, order, namespace, cardinality or value form fails it.

#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/testsupport/printers.h"
#include "platform/testsupport/tempdir.h"
#include "platform/xml/schema.h"
#include "reports/periodic/common/value_limits.h"

#include <QRegularExpression>

namespace {

// The schema is read from the source tree, and the relative path is appended straight to
// FORESTRY_SOURCE_DIR with no separator of its own, so that macro has to end with one.
const QString kSchema = QStringLiteral(FORESTRY_SOURCE_DIR) +
                        "data/Схемы/forestry/forestUsageReport/4.1/forestUsageReport.xsd";

// The one document every case starts from. It has to pass on its own (CompleteDocumentIsValid),
// because each other case changes one substring of it and takes any failure as the effect of that
// change. Its substrings are matched literally, including line breaks and indents: "OGRN after
// INN" expects a newline and eight spaces between the two elements, and "missing forestry" expects
// a newline and four spaces. Reformatting this text makes those cases stop at their ASSERT on
// contains.
const char kComplete[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<forestUsageReport xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="http://rosleshoz.gov.ru/xmlns/forestUsageReport/4.1" xmlns:ct="http://rosleshoz.gov.ru/xmlns/cTypes/4.3" xmlns:st="http://rosleshoz.gov.ru/xmlns/sTypes/4.3">
  <serviceInfo>
    <ct:provider>Торвален: Ворзалин</ct:provider>
    <ct:version>4.1</ct:version>
    <ct:name>forestUsageReport</ct:name>
    <ct:guid>0f8fad5b-d9cb-469f-a165-70867728950e</ct:guid>
  </serviceInfo>
  <header>
    <executiveAuthority id="1" name="Орган" description=""/>
    <forestry id="05" name="Лесничество" description=""/>
    <partner>
      <ct:individualEntrepreneur>
        <ct:first_name>Иван</ct:first_name>
        <ct:last_name>Петров</ct:last_name>
        <ct:ogrn>304770000123456</ct:ogrn>
        <ct:inn>770123456789</ct:inn>
        <ct:address>Москва</ct:address>
        <ct:contactInformation>Телефон: 12</ct:contactInformation>
      </ct:individualEntrepreneur>
    </partner>
    <period><ct:begin>2024-01-01</ct:begin><ct:end>2024-12-31</ct:end></period>
    <contract>
      <ct:type>Договор аренды</ct:type><ct:number>1</ct:number><ct:date>2020-01-15</ct:date>
      <ct:registrationNumber>R-1</ct:registrationNumber><ct:registrationDate>2020-02-01</ct:registrationDate>
    </contract>
    <signerData>
      <ct:employee>
        <ct:first_name>Иван</ct:first_name><ct:last_name>Петров</ct:last_name>
        <ct:post>Директор</ct:post><ct:basisAuthority>Доверенность</ct:basisAuthority>
        <ct:number>7</ct:number><ct:date>2023-05-04</ct:date><ct:phone>12</ct:phone>
      </ct:employee>
      <ct:date>2024-12-31</ct:date>
    </signerData>
  </header>
  <woodHarvesting>
    <row>
      <location>
        <ct:forestry id="05" name="Лесничество" description=""/>
        <ct:subforestry id="" name="" description=""/>
        <ct:quarter>12</ct:quarter><ct:taxationUnit/><ct:cuttingArea>3</ct:cuttingArea>
      </location>
      <areaSquare>1.5</areaSquare><areaCutting>0</areaCutting><farm>Хвойное</farm>
      <formCutting>Сплошная рубка</formCutting>
      <typeCutting id="2" name="Сплошная" description=""/>
      <wood id="08" name="Сосна" description=""/>
      <value>2</value>
      <note>пример</note>
    </row>
  </woodHarvesting>
  <notWoodHarvesting>
    <row>
      <usageType id="3" name="Заготовка живицы" description=""/>
      <location>
        <ct:forestry id="05" name="Лесничество" description=""/>
        <ct:subforestry id="1" name="Участковое" description=""/>
        <ct:tract id="4" name="Урочище" description=""/>
        <ct:quarter>7</ct:quarter><ct:taxationUnit>2</ct:taxationUnit>
      </location>
      <area>10.25</area>
      <unitType id="1" name="тонна" description=""/>
      <volume>3</volume>
    </row>
  </notWoodHarvesting>
  <measure>
    <row>
      <measure id="1" name="Мероприятие" description=""/>
      <object id="2" name="Объект" description=""/>
      <location>
        <ct:forestry id="05" name="Лесничество" description=""/>
        <ct:subforestry id="" name="" description=""/>
        <ct:quarter>1</ct:quarter><ct:taxationUnit/>
      </location>
      <area>0</area>
      <commercialValue>5.5</commercialValue>
    </row>
  </measure>
  <attachments>
    <file>
      <ct:id>ID_0f8fad5b-d9cb-469f-a165-70867728950e</ct:id>
      <ct:name>plan.pdf</ct:name><ct:extension>pdf</ct:extension>
      <ct:signature>AAFzaWf/</ct:signature>
    </file>
  </attachments>
</forestUsageReport>
)";

// Writes the text as UTF-8 to a file in a fresh temporary directory and validates that file
// against kSchema. The list holds the validator's reasons, and it is empty for a valid document.
QStringList validateText(const QString& text) {
    testsupport::TempDir dir;
    const QString file = dir.file("forestUsageReport.xml");
    testsupport::writeAll(file, text.toUtf8());
    return xml::validate(file, kSchema);
}

// The baseline for the other tests: while this fails, their failures say nothing about the single
// change each one makes.
TEST(UsageReportSchema, CompleteDocumentIsValid) {
    EXPECT_EQ(validateText(QString::fromUtf8(kComplete)), QStringList());
}

// The writers' check of the agency's decimal types agrees with our schema on either side of
// each limit.
TEST(UsageReportSchema, TheWritersLimitsAreTheSchemas) {
    // Each case puts one value into one element and requires the writers' FitsDecimal and the
    // schema to give the same verdict, which is `fits`.
    struct Case {
        const char* from;   // the element in the complete document
        const char* value;  // the value put in its place
        const periodic::DecimalType& type;
        bool fits;
    };
    // The values bracket each limit. For kValueCutting, 9999999.99 fits and 9999999.991 does not,
    // two decimals pass ("1.10") and three fail ("0.125"), and -0.01 fails. For kArea, six
    // decimals pass and seven fail.
    const Case cases[] = {
        {"<value>2</value>", "9999999.99", periodic::kValueCutting, true},
        {"<value>2</value>", "9999999.991", periodic::kValueCutting, false},
        {"<value>2</value>", "1.10", periodic::kValueCutting, true},
        {"<value>2</value>", "0.125", periodic::kValueCutting, false},
        {"<value>2</value>", "-0.01", periodic::kValueCutting, false},
        {"<areaSquare>1.5</areaSquare>", "9999999999.999999", periodic::kArea, true},
        {"<areaSquare>1.5</areaSquare>", "10000000000", periodic::kArea, false},
        {"<areaSquare>1.5</areaSquare>", "0.000001", periodic::kArea, true},
        {"<areaSquare>1.5</areaSquare>", "0.0000001", periodic::kArea, false},
        {"<volume>3</volume>", "9999999999.9999", periodic::kForestUsageVolume, true},
        {"<volume>3</volume>", "0.00001", periodic::kForestUsageVolume, false},
        {"<volume>3</volume>", "0", periodic::kForestUsageVolume, true},
    };
    const QString complete = QString::fromUtf8(kComplete);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.value);
        const QString from = QString::fromUtf8(c.from);
        // Without this guard a `from` that is no longer in the document would leave the text
        // unchanged, and the case would quietly check the complete document instead.
        ASSERT_TRUE(complete.contains(from));
        QString to = from;
        // Only the text between the tags changes: for the first case ">2<" becomes ">9999999.99<",
        // so "<value>2</value>" turns into "<value>9999999.99</value>".
        to.replace(QRegularExpression(">[^<]*<"), ">" + QString::fromUtf8(c.value) + "<");
        QString text = complete;
        text.replace(from, to);
        // The same value is judged twice, once by FitsDecimal against its DecimalType and once by
        // the schema inside the document. Agreement on both sides of the limit is what the test
        // requires.
        EXPECT_EQ(periodic::FitsDecimal(QString::fromUtf8(c.value), c.type), c.fits);
        EXPECT_EQ(validateText(text).isEmpty(), c.fits);
    }
    // These limits have no element in the complete document, so only FitsDecimal is checked. A
    // word is no number. kPercent takes 100.00 but not 100.01, and kCompleteness takes 1.0 but not
    // 0.95.
    EXPECT_FALSE(periodic::FitsDecimal("много", periodic::kArea));
    EXPECT_TRUE(periodic::FitsDecimal("100.00", periodic::kPercent));
    EXPECT_FALSE(periodic::FitsDecimal("100.01", periodic::kPercent));
    EXPECT_TRUE(periodic::FitsDecimal("1.0", periodic::kCompleteness));
    EXPECT_FALSE(periodic::FitsDecimal("0.95", periodic::kCompleteness));
}

// The texts the agency limits inside its elements: our schema takes what its limit takes, on
// either side of it.
TEST(UsageReportSchema, TextLimitsAreTheAgencys) {
    // Text limits are checked by the schema alone, and `valid` is its expected verdict.
    struct Case {
        const char* what;
        QString from, to;
        bool valid;
    };
    // kNoteLength characters pass and one more fails. For an entrepreneur's INN, a first pair "01"
    // passes and "00" fails.
    const Case cases[] = {
        {"note of 300 characters", "<note>пример</note>",
         "<note>" + QString(periodic::kNoteLength, QChar(u'ж')) + "</note>", true},
        {"note of 301 characters", "<note>пример</note>",
         "<note>" + QString(periodic::kNoteLength + 1, QChar(u'ж')) + "</note>", false},
        {"entrepreneur's INN starting with 01", "<ct:inn>770123456789</ct:inn>",
         "<ct:inn>010123456789</ct:inn>", true},
        {"entrepreneur's INN starting with 00", "<ct:inn>770123456789</ct:inn>",
         "<ct:inn>000123456789</ct:inn>", false},
    };
    const QString complete = QString::fromUtf8(kComplete);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This guard works as in the decimal cases: a missing `from` would test the unchanged
        // document.
        ASSERT_TRUE(complete.contains(c.from));
        QString text = complete;
        text.replace(c.from, c.to);
        EXPECT_EQ(validateText(text).isEmpty(), c.valid);
    }
    // The writers' lists are the schema's enumerations.
    for (const QString& farm : periodic::Farms()) {
        QString text = complete;
        text.replace("<farm>Хвойное</farm>", "<farm>" + farm + "</farm>");
        EXPECT_EQ(validateText(text), QStringList()) << farm.toStdString();
    }
    for (const QString& form : periodic::FormCuttings()) {
        QString text = complete;
        text.replace("<formCutting>Сплошная рубка</formCutting>",
                     "<formCutting>" + form + "</formCutting>");
        EXPECT_EQ(validateText(text), QStringList()) << form.toStdString();
    }
}

// Each mutation makes one change to the complete document, and the schema has to give at least one
// reason against it.
TEST(UsageReportSchema, EachFaultFails) {
    struct Mutation {
        const char* what;
        QString from, to;
    };
    // QString::replace changes every occurrence. "unknown kind of person" and "missing
    // attachments" therefore rename both the opening and the closing tag, which keeps the document
    // well-formed, so only the schema can reject it. "OGRN after INN" swaps the two elements, and
    // "exponent" writes 10.25 as 1.025e1.
    const Mutation cases[] = {
        {"11-digit INN", "<ct:inn>770123456789</ct:inn>", "<ct:inn>00012345678</ct:inn>"},
        {"INN with a blank", "<ct:inn>770123456789</ct:inn>", "<ct:inn>770123456789 </ct:inn>"},
        {"14-digit OGRN", "<ct:ogrn>304770000123456</ct:ogrn>",
         "<ct:ogrn>30477000012345</ct:ogrn>"},
        {"OGRN starting with 6", "<ct:ogrn>304770000123456</ct:ogrn>",
         "<ct:ogrn>604770000123456</ct:ogrn>"},
        {"OGRN after INN",
         "<ct:ogrn>304770000123456</ct:ogrn>\n        <ct:inn>770123456789</ct:inn>",
         "<ct:inn>770123456789</ct:inn><ct:ogrn>304770000123456</ct:ogrn>"},
        {"decimal comma", "<areaSquare>1.5</areaSquare>", "<areaSquare>1,5</areaSquare>"},
        {"exponent", "<area>10.25</area>", "<area>1.025e1</area>"},
        {"empty required number", "<value>2</value>", "<value/>"},
        {"shown date", "<ct:begin>2024-01-01</ct:begin>", "<ct:begin>01.01.2024</ct:begin>"},
        {"empty contract date", "<ct:date>2020-01-15</ct:date>", "<ct:date/>"},
        {"upper-case GUID", "0f8fad5b-d9cb-469f-a165-70867728950e</ct:guid>",
         "0F8FAD5B-D9CB-469F-A165-70867728950E</ct:guid>"},
        {"header before serviceInfo", "<serviceInfo>", "<header/><serviceInfo>"},
        {"missing forestry",
         "<forestry id=\"05\" name=\"Лесничество\" description=\"\"/>\n    <partner>", "<partner>"},
        {"empty required reference id", "<typeCutting id=\"2\"", "<typeCutting id=\"\""},
        {"reference without description", "<wood id=\"08\" name=\"Сосна\" description=\"\"/>",
         "<wood id=\"08\" name=\"Сосна\"/>"},
        {"reference with content", "<wood id=\"08\" name=\"Сосна\" description=\"\"/>",
         "<wood id=\"08\" name=\"Сосна\" description=\"\">x</wood>"},
        {"prefixed attribute", "<usageType id=\"3\"", "<usageType xsi:type=\"x\" id=\"3\""},
        {"empty required farm", "<farm>Хвойное</farm>", "<farm/>"},
        {"farm the agency does not list", "<farm>Хвойное</farm>", "<farm>Хвойная</farm>"},
        {"form of cutting without \"рубка\"", "<formCutting>Сплошная рубка</formCutting>",
         "<formCutting>Сплошная</formCutting>"},
        {"empty form of cutting", "<formCutting>Сплошная рубка</formCutting>", "<formCutting/>"},
        {"quarter without ct: prefix", "<ct:quarter>12</ct:quarter>", "<quarter>12</quarter>"},
        {"ct: farm", "<farm>Хвойное</farm>", "<ct:farm>Хвойное</ct:farm>"},
        {"missing taxation unit", "<ct:quarter>7</ct:quarter><ct:taxationUnit>2</ct:taxationUnit>",
         "<ct:quarter>7</ct:quarter>"},
        {"unknown kind of person", "ct:individualEntrepreneur>", "ct:entrepreneur>"},
        {"two persons", "</ct:individualEntrepreneur>",
         "</ct:individualEntrepreneur><ct:juridicalPerson/>"},
        {"unknown element", "<attachments>", "<attachments><note/>"},
        {"missing attachments", "attachments>", "attachmentz>"},
        {"bad Base64", "<ct:signature>AAFzaWf/</ct:signature>",
         "<ct:signature>AAFzaWf</ct:signature>"},
        // The agency's limits of the values.
        {"cutting area of 11 characters", "<ct:cuttingArea>3</ct:cuttingArea>",
         "<ct:cuttingArea>Делянка №3 </ct:cuttingArea>"},
        {"volume of wood with three decimals", "<value>2</value>", "<value>2.125</value>"},
        {"volume of wood beyond 9999999.99", "<value>2</value>", "<value>10000000</value>"},
        {"area with seven decimals", "<areaSquare>1.5</areaSquare>",
         "<areaSquare>1.5000001</areaSquare>"},
        {"negative volume of use", "<volume>3</volume>", "<volume>-3</volume>"},
        {"volume of use with five decimals", "<volume>3</volume>", "<volume>3.00001</volume>"},
        {"negative commercial volume", "<commercialValue>5.5</commercialValue>",
         "<commercialValue>-5.5</commercialValue>"},
        {"note of 301 characters", "<note>пример</note>",
         "<note>" + QString(301, QChar(u'ж')) + "</note>"},
        {"entrepreneur's INN starting with two zeros", "<ct:inn>770123456789</ct:inn>",
         "<ct:inn>000123456789</ct:inn>"},
        {"wrong default namespace", "xmlns=\"http://rosleshoz.gov.ru/xmlns/forestUsageReport/4.1\"",
         "xmlns=\"http://rosleshoz.gov.ru/xmlns/forestUsageReport/4.0\""},
    };
    const QString complete = QString::fromUtf8(kComplete);
    for (const Mutation& m : cases) {
        SCOPED_TRACE(m.what);
        // Stops the test as soon as a `from` goes missing, because replace would then change
        // nothing and the complete, valid document would be checked in place of the mutation.
        ASSERT_TRUE(complete.contains(m.from));
        QString text = complete;
        text.replace(m.from, m.to);
        // This starts empty, so if validateText throws, the failure is recorded with the error's
        // text and the EXPECT below fails as well. A thrown error is never counted as the schema
        // rejecting the mutation.
        QStringList reasons;
        try {
            reasons = validateText(text);
        } catch (const base::Error& e) {
            ADD_FAILURE() << e.what();
        }
        // Only that some reason is given gets checked, not its wording, so a mutation passes as
        // long as the validator reports anything at all.
        EXPECT_FALSE(reasons.isEmpty());
    }
}

}  // namespace
