// Documents of both reports, built through the binding as the writers build them, saved and
// validated against the delivered schemas; and what the schemas must refuse.

#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "platform/testsupport/tempdir.h"
#include "platform/xml/document.h"
#include "platform/xml/schema.h"
#include "reports/federal_305/binding/i_xml_forestFireSecurity_3_0_5.h"
#include "reports/federal_305/binding/i_xml_forestProtection_3_0_5.h"

namespace {

using namespace fgis;
namespace ffs = fgis::forestFireSecurity_3_0_5;
namespace fpt = fgis::forestProtection_3_0_5;
using testsupport::TempDir;

// The XSDs are read from the source tree under FORESTRY_SOURCE_DIR, so every validation below
// depends on that folder layout; the trailing slash lets the two report paths be appended
// directly.
const QString kSchemas = QStringLiteral(FORESTRY_SOURCE_DIR) + "data/Схемы/forestry_fgis/";
const QString kFireXsd = kSchemas + "forestFireSecurity/forestFireSecurity_v3.0.5.xsd";
const QString kProtectionXsd = kSchemas + "forestProtection/forestProtection_v3.0.5.xsd";

// Each value picks one of the choices fillPartner fills under the header's partner element, and
// exactly one is filled per document, since a second kind is one of the refused cases below.
enum class Partner { Organization, PrivatePerson, Businessman, ForeignOrganization, State };

// The baseline must hold valid values for every field a refusal case later breaks one at a time;
// for example the INN here has 10 digits, while a 12-digit organisation INN is refused.
void fillOrganization(IXMLForestUserType* user) {
    IXMLTypeiiOrganizationType* org = user->Organization();
    org->setNameFull("ООО \"Лесник\"");
    org->setOgrn("1027700132195");
    org->setInn("7701234567");
    org->setAddress("г. Тверь, ул. Лесная, 1");
    org->setEmail("info@lesnik.ru");
    org->setPhone("+7 4822 000000");
}

// A template because the private person and the businessman take the same setter names for name,
// birth data, SNILS, identity document and INN, so one fill serves both.
template <class Person>
void fillPerson(Person* p) {
    IXMLPersonNameType* name = p->name();
    name->setLast("Петров");
    name->setFirst("Пётр");
    p->setBirthDate("1980-05-06");
    p->setBirthPlace("г. Тверь");
    p->setCitizenship("РФ");
    p->setSnils("11223344595");
    // The kind element takes both a code and its text; an empty code is refused below, so a
    // non-empty code is needed for the baseline to validate.
    IXMLPersonDocumentIdentityType* doc = p->personDocumentIdentity();
    IXMLTypesIdentityDocKindEType* kind = doc->typesIdentityDoc();
    kind->setCode("21");
    kind->setValue("Паспорт гражданина РФ");
    doc->setSeries("2800");
    doc->setNumber("123456");
    doc->setIssueName("ОВД г. Твери");
    doc->setIssueDate("2001-02-03");
    doc->setIssueCode("692-001");
    p->setInn("500100732259");
}

// Only the accessor of the chosen kind is called, because asking for a child makes its element,
// and a second filled kind makes the document invalid.
void fillPartner(IXMLForestUserType* user, Partner kind) {
    switch (kind) {
        case Partner::Organization:
            fillOrganization(user);
            break;
        case Partner::PrivatePerson: {
            IXMLTypeivPrivatePersonType* p = user->PrivatePerson();
            fillPerson(p);
            p->setEmail("petrov@mail.ru");
            break;
        }
        case Partner::Businessman: {
            IXMLTypeivBusinessmanType* b = user->Businessman();
            fillPerson(b);
            b->setOgrnip("304500116000157");
            b->setPhone("89000000000");
            break;
        }
        // A foreign organisation is filled down to its notarised Russian translation, so that
        // nested branch is also written and validated.
        case Partner::ForeignOrganization: {
            IXMLTypeivForeignOrganizationType* f = user->ForeignOrganization();
            f->setFullName("Wald GmbH");
            f->setCountry("DE");
            f->setRegDate("2010-01-01");
            f->address()->setAddress("Berlin");
            IXMLForeignOrganizationTranslationRussianType* tr = f->translationRussian();
            tr->setFullName("Вальд ГмбХ");
            IXMLTranslationNotarizedType* n = tr->translationNotarized();
            n->setNotarizeDate("2020-03-04");
            n->notaryName()->setLast("Сидоров");
            n->notaryName()->setFirst("Сидор");
            n->setNotaryActionNum("77/1-н");
            break;
        }
        // The state kind sets nothing but the subject's name.
        case Partner::State:
            user->personSubjectRussianFederation()->setName("Тверская область");
            break;
    }
}

// A document as the writers fill it: header, rows with and without a taxation unit, one
// attachment with a signature. rowsOf gives the report's list of forest rows; more fills the
// optional parts in their place, after the forest rows.
template <class Root, class RowsOf, class More>
void fillReport(Root* root, Partner partner, RowsOf rowsOf, More more) {
    // The fixed values matter: the saved-text test searches for exact fragments such as the
    // subject and the period begin, and the children appear in the order they are first touched,
    // which must be the schema's order.
    root->setID("7");
    root->serviceInfo()->setProvider("Торвален: Ворзалин");
    root->serviceInfo()->setGuid("0f8fad5b-d9cb-469f-a165-70867728950e");
    root->setDate("2024-04-10");
    auto* h = root->header();
    h->setSubject("69");
    h->setExecutiveAuthority("Министерство лесного хозяйства Тверской области");
    IXMLPeriodType* period = h->period();
    period->setBegin("2024-01-01");
    period->setEnd("2024-03-31");
    fillPartner(h->partner(), partner);
    IXMLSignerDataType* signer = h->signerData();
    IXMLEmployeeType* emp = signer->employee();
    emp->fullName()->setLast("Иванов");
    emp->fullName()->setFirst("Иван");
    emp->fullName()->setMiddle("Иванович");
    emp->setPost("Директор");
    emp->setBasisAuthority("Устав");
    emp->setNumber("1");
    emp->setDate("2015-06-01");
    emp->setPhone("123-45-67");
    signer->setDate("2024-04-10");
    IXMLContractType* contract = h->contract();
    contract->setType("1");
    contract->setNumber("15/2019");
    contract->setDate("2019-07-01");
    contract->setRegistrationNumber("69-69/001-69/001/2019-1");
    contract->setRegistrationDate("2019-08-01");

    // rowsOf picks the report's own row list, fireSecurity or protection; the rows are filled the
    // same way in both reports.
    auto* forest = root->forest();
    forest->setForestry("12");
    auto* rows = rowsOf(forest);
    // There are two rows, with codeLine 101 and 102. Row 1 names a taxation unit and takes its
    // value as a double. Row 2 leaves the location choice empty and takes its value as text.
    // Together they cover both location forms and both value setters.
    for (int i = 1; i <= 2; ++i) {
        auto* row = rows->add();
        row->setNumberLine(QString::number(i));
        row->setReportRate("1.1");
        row->setCodeLine(100 + i);
        auto* loc = row->typeLocation();
        loc->setSubforestry("3");
        loc->setTract("4");
        loc->setQuarter("15");
        // choice() is called for row 2 as well, which still makes the choice element; the schema
        // takes it empty, as the validation of row 2 shows.
        auto* choice = loc->choice();
        if (i == 1) {
            choice->setTaxationUnit("8");
        }
        row->setUnitType("км");
        // The agency's amounts take no exponent: the writers give them as plain decimals.
        if (i == 1) {
            // This is written as "1234.5", which the saved-text test checks.
            row->setValue(1234.5);
        } else {
            // The text setter writes the string as given, bypassing the double formatting, and the
            // saved bytes must show "0.0001".
            row->setValueText("0.0001");
        }
        row->setYear("2024");
    }
    // more runs after the forest rows and before the attachments, so optional parts such as
    // agriculture are created between forest and attachments, in the schema's order.
    more(root);

    // The attachment id is the one a row's notes reference in the optional-parts test. The md5
    // values are 32 lower-case hex digits; capitals are refused below.
    IXMLAttachmentType* a = root->attachments()->add();
    a->setId("ID_8b4d2c4e-3d6b-4d7c-9a8e-2a7b1c0d9e6f");
    IXMLAttachmentFileType* file = a->file();
    file->setFileURI("Договор.pdf");
    file->setMd5sum("d41d8cd98f00b204e9800998ecf8427e");
    IXMLAttachmentFileType* sig = a->signature()->add();
    sig->setFileURI("Договор.pdf.sig");
    sig->setMd5sum("0cc175b9c0f1b6a831c399e269772661");
}

using FireChange = std::function<void(ffs::IXMLForestFireSecurityType*)>;

// A filled fire-security document saved; change alters it at the end, more before the
// attachments.
QString saveFire(const TempDir& dir, Partner partner, const FireChange& change = {},
                 const FireChange& more = {}) {
    // change runs after the whole fill, attachments included, so a case can edit
    // attachments()->item(0) or append a row after the existing two.
    auto root = ffs::NewFireSecurityDocument();
    fillReport(
        root.get(), partner, [](auto* forest) { return forest->fireSecurity(); },
        [&](ffs::IXMLForestFireSecurityType* r) {
            // more is wrapped because fillReport always calls its callable, while the
            // std::function may be empty.
            if (more) {
                more(r);
            }
        });
    if (change) {
        change(root.get());
    }
    // Every call writes the same file name in dir, so each save overwrites the last; callers
    // validate a file before saving the next.
    const QString file = dir.file("forestFireSecurity.xml");
    root->ownerDocument().saveToFile(file);
    return file;
}

TEST(Schema305, FireSecurityDocumentsOfEveryFilledKindValidate) {
    TempDir dir;
    for (Partner p : {Partner::Organization, Partner::PrivatePerson, Partner::Businessman,
                      Partner::ForeignOrganization, Partner::State}) {
        const QString file = saveFire(dir, p);
        // An empty list means the validator returned no messages; int(p) names the failing partner
        // kind.
        EXPECT_EQ(xml::validate(file, kFireXsd), QStringList()) << int(p);
    }
}

// The protection document is filled the same way, with protection rows and no extras. Each report
// must validate only against its own schema, so the two documents are not interchangeable.
TEST(Schema305, ProtectionDocumentValidatesAndIsNoFireDocument) {
    TempDir dir;
    auto root = fpt::NewProtectionDocument();
    fillReport(
        root.get(), Partner::Organization, [](auto* forest) { return forest->protection(); },
        [](auto*) {});
    const QString file = dir.file("forestProtection.xml");
    root->ownerDocument().saveToFile(file);
    EXPECT_EQ(xml::validate(file, kProtectionXsd), QStringList());
    EXPECT_FALSE(xml::validate(file, kFireXsd).isEmpty());
    EXPECT_FALSE(xml::validate(saveFire(dir, Partner::Organization), kProtectionXsd).isEmpty());
}

// Row item(1) is the second row, which has no taxation unit, so its location choice can take
// coordinates instead. There is one binding point, numbered 0, and three explication points
// numbered 1 to 3, with longitudes 35.901 to 35.903.
TEST(Schema305, OptionalPartsValidateWhenFilled) {
    TempDir dir;
    const QString file = saveFire(dir, Partner::Organization, {}, [](auto* root) {
        auto* row = root->forest()->fireSecurity()->item(1);
        auto* coord = row->typeLocation()->choice()->coordinate();
        coord->setCsCode("МСК-69");
        auto* b = coord->binding()->add();
        b->setNumberPoint(0);
        b->setLongitude(35.9);
        b->setLatitude(56.8);
        for (int i = 1; i <= 3; ++i) {
            auto* p = coord->explication()->add();
            p->setNumberPoint(i);
            p->setLongitude(35.9 + i / 1000.0);
            p->setLatitude(56.8);
            p->setDescription("угол");
        }
        auto* notes = row->notes();
        notes->setComment("осмотр");
        auto* content = notes->content();
        content->setNameContent("фото");
        // The id is the one fillReport gives its attachment, so the note refers to a file that
        // exists in the same document.
        content->fileID()->add("ID_8b4d2c4e-3d6b-4d7c-9a8e-2a7b1c0d9e6f");
        auto* agri = root->agriculture();
        agri->setMunicipalDistrict("Калининский район");
        auto* ar = agri->fireSecurity()->add();
        ar->setNumberLine("1");
        ar->setReportRate("2.1");
        ar->setCodeLine(201);
        ar->setCadastralNumber("69:10:0000011:1");
        ar->setUnitType("га");
        ar->setValue(2);
        ar->setYear("2024");
    });
    EXPECT_EQ(xml::validate(file, kFireXsd), QStringList());
    // The schema takes the order the binding wrote: agriculture after forest.
    const xml::Document doc = xml::Document::load(file);
    // Children are ordered by first touch: ID (0), serviceInfo (1), date (2), header (3) and
    // forest (4) come before it, and attachments after, so agriculture lands at index 5.
    EXPECT_EQ(doc.root().children().at(5).name(), "agriculture");
}

TEST(Schema305, SavedTextIsIndentedAndReadsBackTheSame) {
    TempDir dir;
    const QString file = saveFire(dir, Partner::Organization);
    const QByteArray bytes = testsupport::readAll(file);
    EXPECT_TRUE(
        bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<forestFireSecurity "));
    // The indent is two spaces per level: header is one level under the root, and comR:begin three
    // levels (root, header, period), hence six spaces.
    EXPECT_TRUE(bytes.contains("\n  <header>\n    <subject>69</subject>\n"));
    EXPECT_TRUE(bytes.contains("\n      <comR:begin>2024-01-01</comR:begin>\n"));
    EXPECT_TRUE(bytes.contains("<value>1234.5</value>"));
    EXPECT_TRUE(bytes.contains("<value>0.0001</value>"));
    EXPECT_TRUE(bytes.contains("<sub:nameFull>ООО \"Лесник\"</sub:nameFull>"));
    const xml::Document back = xml::Document::load(file);
    // Loading and writing again must give the same bytes, so a save and load round trip leaves the
    // indentation and value text as they were.
    EXPECT_EQ(back.toBytes(), bytes);
}

// Each change breaks a rule the schemas fix; the document must then be refused.
TEST(Schema305, SchemaRefusesBrokenDocuments) {
    // partner is the base fill the change needs (a SNILS change needs a private person); change
    // runs after the full fill, including the attachments.
    struct Case {
        const char* what;
        Partner partner;
        FireChange change;
    };
    const Case cases[] = {
        {"empty date", Partner::Organization, [](auto* r) { r->setDate(""); }},
        {"date not yyyy-mm-dd", Partner::Organization, [](auto* r) { r->setDate("10.04.2024"); }},
        {"organisation INN of 12 digits", Partner::Organization,
         [](auto* r) { r->header()->partner()->Organization()->setInn("770123456789"); }},
        {"empty organisation INN", Partner::Organization,
         [](auto* r) { r->header()->partner()->Organization()->setInn(""); }},
        {"OGRN starting with 6", Partner::Organization,
         [](auto* r) { r->header()->partner()->Organization()->setOgrn("6027700132195"); }},
        {"bad e-mail", Partner::Organization,
         [](auto* r) { r->header()->partner()->Organization()->setEmail("info-at-lesnik"); }},
        {"second forest user kind", Partner::Organization,
         [](auto* r) { r->header()->partner()->personMunicipality()->setName("Район"); }},
        {"person SNILS of 10 digits", Partner::PrivatePerson,
         [](auto* r) { r->header()->partner()->PrivatePerson()->setSnils("1122334459"); }},
        {"businessman OGRNIP of 13 digits", Partner::Businessman,
         [](auto* r) { r->header()->partner()->Businessman()->setOgrnip("3045001160001"); }},
        {"empty surname", Partner::PrivatePerson,
         [](auto* r) { r->header()->partner()->PrivatePerson()->name()->setLast(""); }},
        {"identity document without kind code", Partner::PrivatePerson,
         [](auto* r) {
             r->header()
                 ->partner()
                 ->PrivatePerson()
                 ->personDocumentIdentity()
                 ->typesIdentityDoc()
                 ->setCode("");
         }},
        {"md5 in capitals", Partner::Organization,
         [](auto* r) {
             // item(0) is the single attachment fillReport added.
             r->attachments()->item(0)->file()->setMd5sum("D41D8CD98F00B204E9800998ECF8427E");
         }},
        {"attachment without file", Partner::Organization,
         [](auto* r) { r->attachments()->add()->setId("ID_2"); }},
        {"row without year", Partner::Organization,
         [](auto* r) {
             // The third row is complete except for its year; choice() is still called so that the
             // year is the only thing missing.
             auto* row = r->forest()->fireSecurity()->add();
             row->setNumberLine("3");
             row->setReportRate("1.1");
             row->setCodeLine(103);
             row->typeLocation()->choice();
             row->setUnitType("га");
             row->setValue(1);
         }},
        {"codeLine not an integer", Partner::Organization,
         [](auto* r) {
             // The raw child's text is set directly, because the int setter can only write an
             // integer.
             r->forest()->fireSecurity()->item(0)->childNode("codeLine")->setText("7a");
         }},
        {"service GUID in braces", Partner::Organization,
         [](auto* r) { r->serviceInfo()->setGuid("{0f8fad5b-d9cb-469f-a165-70867728950e}"); }},
        {"element out of order", Partner::Organization,
         [](auto* r) { r->header()->setCategoryLand("лесной фонд"); }},
        {"contract without date", Partner::Organization,
         [](auto* r) { r->header()->contract()->setDate(""); }},
        // The amount is the agency's forestUsageVolume, and its unit is named.
        {"amount with an exponent", Partner::Organization,
         [](auto* r) { r->forest()->fireSecurity()->item(0)->setValue(2e15); }},
        {"negative amount", Partner::Organization,
         [](auto* r) { r->forest()->fireSecurity()->item(0)->setValueText("-3.5"); }},
        {"amount of five decimals", Partner::Organization,
         [](auto* r) { r->forest()->fireSecurity()->item(0)->setValueText("0.12345"); }},
        {"amount beyond 9999999999.9999", Partner::Organization,
         [](auto* r) { r->forest()->fireSecurity()->item(0)->setValueText("10000000000"); }},
        {"row without unit", Partner::Organization,
         [](auto* r) { r->forest()->fireSecurity()->item(0)->setUnitType(""); }},
        // The year is the agency's integer, and a taxation unit one unit.
        {"year not a whole number", Partner::Organization,
         [](auto* r) { r->forest()->fireSecurity()->item(0)->setYear("2024.5"); }},
        {"taxation units listed with a comma", Partner::Organization,
         [](auto* r) {
             r->forest()->fireSecurity()->item(0)->typeLocation()->choice()->setTaxationUnit("3,4");
         }},
        {"taxation units listed with a dash", Partner::Organization,
         [](auto* r) {
             r->forest()->fireSecurity()->item(0)->typeLocation()->choice()->setTaxationUnit("3–4");
         }},
    };
    // All cases share one directory and file name; c.what labels whichever case is not refused.
    TempDir dir;
    for (const Case& c : cases) {
        const QString file = saveFire(dir, c.partner, c.change);
        EXPECT_FALSE(xml::validate(file, kFireXsd).isEmpty()) << c.what;
    }
}

}  // namespace
