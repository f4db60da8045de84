// The taxation description's XML document from the dialog's header query on a project made from
// the seed template: a complete description validates against our 0.1.9 schema set; the rules
// of the document decide which elements appear, which values are reported, and the attachment
// files and their sums.

#include "reports/periodic/tax_desc_cutting/xml_tax_desc_cutting.h"
#include "reports/xml_common/testing/as_dialog.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "core/dac/dm_fdac.h"
#include "platform/base/path.h"
#include "platform/db/query.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/time_zone.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/common/xml_profile.h"
#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_dialog.h"
#include "reports/periodic/tax_desc_cutting/tests/fixture.h"

namespace {

using tdctest::kRows;
using tdctest::Project;

const QString kNs =
    QStringLiteral("http://rosleshoz.gov.ru/xmlns/pilTaxationDescriptionCuttingArea/types/0.1.9");

class XmlTaxDescCutting : public ::testing::Test {
  protected:
    void open(const char* rows, const QString& more = QString()) {
        project = std::make_unique<Project>(rows);
        if (!more.isEmpty()) {
            project->exec(more);
        }
        form = std::make_unique<TfmTaxDescCutting>();
        form->CreateModule(0, project->path(), project->dbFile());
        form->tmrTimer();
        ASSERT_TRUE(form->qAtt->isOpen()) << fake.texts().join("\n").toStdString();
        fake.messages.clear();
    }
    // Writes the document into a new folder; the result of CreateXml.
    bool write() {
        out = std::make_unique<testsupport::TempDir>();
        fake.saveNames = {out->file("doc")};
        w = std::make_unique<TXmlTaxDescCutting>(form->dm, form->qTdc);
        return xmlcommon::testing::createXmlAsDialog(*w);
    }
    QString eval(const QString& xpath) const {
        const auto& p = periodic::taxDescCuttingProfile();
        xml::Namespaces ns{{"t", kNs}};
        for (const auto& [prefix, path] : p.prefixes) {
            ns.insert(prefix, periodic::agencyNamespace(path));
        }
        return form->dm->xml.evaluate(xpath, ns);
    }
    int count(const QString& xpath) const { return eval("count(" + xpath + ")").toInt(); }
    QString validate() const {
        return w->CheckXml(
            base::joinPath(project->path(), periodic::taxDescCuttingProfile().xsdPath));
    }

    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
    std::unique_ptr<TfmTaxDescCutting> form;
    std::unique_ptr<testsupport::TempDir> out;
    std::unique_ptr<TXmlTaxDescCutting> w;
};

const QString kRoot = QStringLiteral("/t:pilTaxationDescriptionCuttingArea");
const QString kUnit12 =
    kRoot + "/t:taxationDescriptions/t:taxationDescription[t:taxationNumber='12']";

TEST_F(XmlTaxDescCutting, ACompleteDescriptionValidates) {
    open(kRows);
    ASSERT_TRUE(write());
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(w->XmlFile, out->file("doc") + "/pilTaxationDescriptionCuttingArea.xml");
    EXPECT_EQ(validate(), "");

    EXPECT_EQ(eval("string(" + kRoot + "/t:serviceInfo/t:provider)"),
              "Торвален: Ворзалин, версия 1.30");
    EXPECT_EQ(eval("string(" + kRoot + "/t:serviceInfo/t:guid)"), w->DocGUID);
    const QString h = kRoot + "/t:header";
    EXPECT_EQ(eval("string(" + h + "/t:date)"), "2024-03-01");
    EXPECT_EQ(eval("string(" + h + "/t:location/t:forestry)"), "50:G_01531");
    EXPECT_EQ(eval("string(" + h + "/t:location/t:purposeForest)"), "2");
    EXPECT_EQ(eval("string(" + h + "/t:cuttingAreaInfo/t:areaSquare/t:inaccuracy)"), "0.1");
    EXPECT_EQ(count(h + "/t:cuttingAreaInfo/t:areaCutting/t:inaccuracy"), 0);
    EXPECT_EQ(count(h + "/t:cuttingAreaInfo/t:seedGroups"), 0);
    // Unprefixed children of the common vocabulary's elements are of the document's namespace.
    EXPECT_EQ(eval("string(" + h + "/t:signerData/comR:employee/t:fullName/complex:last)"),
              "Петров");
    EXPECT_EQ(eval("string(" + h + "/t:signerData/comR:employee/t:basisAuthority)"),
              "Доверенность");
    EXPECT_EQ(eval("string(" + h + "/t:signerData/comR:organization)"), "ООО Лес");
    // An inspector without representative names takes the person's own.
    EXPECT_EQ(eval("string(" + h + "/t:inspector/comR:employee/t:fullName/complex:first)"),
              "Павел");
    EXPECT_EQ(eval("string(" + h + "/t:applicant/comR:Organization/sub:inn)"), "7701234567");
    EXPECT_EQ(eval("string(" + h + "/t:contract/comR:type)"), "05");

    // Objects: the nest's contour with its points; the stream has none.
    EXPECT_EQ(count(kRoot + "/t:objects/t:object"), 2);
    EXPECT_EQ(count(kRoot + "/t:objects/t:object[1]/t:coordinateObject/t:explication/t:row"), 1);
    EXPECT_EQ(count(kRoot + "/t:objects/t:object[2]/t:coordinateObject"), 0);
    // The cutting area's contour: the tie line, then the contour's own points.
    const QString c = kRoot + "/t:coordinateCutting";
    EXPECT_EQ(eval("string(" + c + "/t:CsCode)"), "wgs84Epsg4326");
    EXPECT_EQ(count(c + "/t:binding/t:row"), 1);
    EXPECT_EQ(eval("string(" + c + "/t:explication/t:row[2]/t:longitude)"), "37.502");

    // Totals over all units, per unit, per storey; storeys and trees in order.
    const QString td = kRoot + "/t:taxationDescriptions";
    EXPECT_EQ(eval("string(" + td + "/t:CuttingResources/t:stock)"), "1395");
    EXPECT_EQ(eval("string(" + td + "/t:CuttingResources/t:volume)"), "557.5");
    EXPECT_EQ(count(td + "/t:CuttingResources/t:stockOnHectare"), 0);
    EXPECT_EQ(eval("string(" + kUnit12 + "/t:TaxationResources/t:stock)"), "1170");
    EXPECT_EQ(count(kUnit12 + "/t:treesStoreyInfo/t:treeStoreyInfo"), 2);
    const QString first = kUnit12 + "/t:treesStoreyInfo/t:treeStoreyInfo[1]";
    EXPECT_EQ(eval("string(" + first + "/t:treeStoreyResources/t:volume)"), "520");
    EXPECT_EQ(eval("string(" + first + "/t:treesInfo/t:treeInfo[2]/t:tree/t:abbreviation)"), "Е");
    EXPECT_EQ(
        eval("string(" + first + "/t:treesInfo/t:treeInfo[1]/t:TreeResources/t:stockForTree)"),
        "560");
    // The predominant pine occurs in rows aged 40 and 30: 35.
    EXPECT_EQ(eval("string(" + kUnit12 + "/t:ageMainTree)"), "35");
    // Undergrowth, relief and non-forest land; no land without forest cover.
    const QString add = kUnit12 + "/t:additionalPlantings";
    EXPECT_EQ(count(add + "/*"), 3);
    EXPECT_EQ(eval("string(" + add + "/t:one/t:undergrowthHeight)"), "2.5");
    EXPECT_EQ(eval("string(" + add + "/t:three/t:reliefSlope)"), "2");
    EXPECT_EQ(count(kUnit12 + "/t:forestsActivities/t:forestActivities"), 2);

    // The attachment and its signature lie in "files" with their sums.
    const QString a = kRoot + "/t:attachsExtended/attach:attachExtended";
    EXPECT_EQ(count(a), 1);
    EXPECT_TRUE(eval("string(" + a + "/t:id)").startsWith("ID_"));
    EXPECT_EQ(eval("string(" + a + "/t:file/t:fileURI)"), "plan.pdf");
    EXPECT_EQ(eval("string(" + a + "/t:file/t:md5sum)"),
              QCryptographicHash::hash("%PDF", QCryptographicHash::Md5).toHex());
    EXPECT_EQ(eval("string(" + a + "/t:signature/t:fileURI)"), "plan.pdf.sig");
    EXPECT_EQ(eval("string(" + a + "/t:signature/t:md5sum)"),
              QCryptographicHash::hash("SIGN", QCryptographicHash::Md5).toHex());
    EXPECT_EQ(eval("string(" + a + "/t:scale)"), "1:10000");
    QFile sig(out->file("doc") + "/files/plan.pdf.sig");
    ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
    EXPECT_EQ(sig.readAll(), "SIGN");
}

TEST_F(XmlTaxDescCutting, AnEmptyProject) {
    open("");
    ASSERT_TRUE(write());
    EXPECT_FALSE(w->CheckOK);
    // Only the number of the missing values is reported, then both pattern checks.
    ASSERT_EQ(fake.texts().size(), 3) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.texts()[0], "Не заполнено поле \"Номер таксационного описания лесосеки\".");
    EXPECT_TRUE(fake.texts()[1].startsWith("Неправильный ОГРН юридического лица: \"\""));
    EXPECT_TRUE(fake.texts()[2].startsWith("Неправильный ИНН юридического лица: \"\""));
    const QString h = kRoot + "/t:header";
    EXPECT_EQ(count(h + "/t:number"), 1);
    EXPECT_EQ(count(h + "/t:date"), 1);
    // The template gave the header an empty location row: it is written, empty values and all.
    EXPECT_EQ(count(h + "/t:location"), 1);
    EXPECT_EQ(eval("string(" + h + "/t:cuttingAreaInfo/t:areaSquare/t:area)"), "0");
    EXPECT_EQ(eval("string(" + h + "/t:cuttingAreaInfo/t:intensity)"), "0");
    EXPECT_EQ(count(h + "/t:applicant/comR:Organization/sub:ogrn"), 1);
    EXPECT_EQ(count(h + "/t:contract"), 0);
    EXPECT_EQ(count(kRoot + "/t:objects"), 0);
    EXPECT_EQ(count(kRoot + "/t:coordinateCutting"), 0);
    EXPECT_EQ(count(kRoot + "/t:taxationDescriptions/*"), 1);
    EXPECT_EQ(count(kRoot + "/t:taxationDescriptions/t:CuttingResources/*"), 0);
    EXPECT_EQ(count(kRoot + "/t:attachsExtended/*"), 0);
}

TEST_F(XmlTaxDescCutting, AHeaderWithoutLocationRowHasNoLocation) {
    open(kRows);
    // (The dialog gives such a header a location row of its own when it opens.)
    project->exec("Update TDC_Header Set Location_ID = 999");
    form->qTdc->refresh();
    ASSERT_TRUE(write());
    EXPECT_EQ(count(kRoot + "/t:header/t:location"), 0);
    EXPECT_TRUE(w->CheckOK);
}

TEST_F(XmlTaxDescCutting, PersonsAndTheirChecks) {
    struct Case {
        const char* partner;  // the Partners row of the applicant
        QStringList messages;
        QStringList present;
        QStringList absent;
    };
    const QList<Case> cases = {
        // A private person with SNILS and INN, an identity document of a known code.
        {"(9, 1, 'Сидоров', 'Павел', NULL, '12345678901', '500100732259', NULL, 4)",
         {},
         {"comR:PrivatePerson/sub:snils", "comR:PrivatePerson/sub:inn",
          "comR:PrivatePerson/sub:personDocumentIdentity/doc:typesIdentityDoc[t:code='21']"},
         {}},
        // Without SNILS and INN: neither element, no message; an unknown code becomes 91.
        {"(9, 1, 'Сидоров', 'Павел', NULL, NULL, NULL, NULL, 5)",
         {},
         {"comR:PrivatePerson/sub:personDocumentIdentity/doc:typesIdentityDoc[t:code='91']"},
         {"comR:PrivatePerson/sub:snils", "comR:PrivatePerson/sub:inn"}},
        // An entrepreneur without SNILS, INN and OGRNIP: all three written empty, three messages.
        {"(9, 2, 'Сидоров', 'Павел', NULL, NULL, NULL, NULL, 4)",
         {"Неправильный СНИЛС индивидуального предпринимателя: \"\"",
          "Неправильный ИНН индивидуального предпринимателя: \"\"",
          "Неправильный ОГРНИП индивидуального предпринимателя: \"\""},
         {"comR:Businessman/sub:snils", "comR:Businessman/sub:inn", "comR:Businessman/sub:ogrnip"},
         {}},
        // A legal person's OGRN of 12 digits fails and is written all the same.
        {"(9, 0, NULL, NULL, 'ООО Бор', NULL, '7701234567', '102770013219', NULL)",
         {"Неправильный ОГРН юридического лица: \"102770013219\""},
         {"comR:Organization[sub:ogrn='102770013219']"},
         {}},
        // Type 3: an empty applicant, no message (the signer takes the person's names).
        {"(9, 3, 'Сидоров', 'Павел', NULL, NULL, NULL, NULL, NULL)", {}, {}, {"*"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.partner);
        open(kRows,
             QStringLiteral("Insert Into Documents (ID, Doc_Type, Doc_Code, Doc_Number, Doc_Name, "
                            "Doc_Issue, Doc_Date) Values (5, 2, '02', '1', 'Справка', 'ОВД', "
                            "'2001-01-01');"
                            "Insert Into Partners (ID, PartnerType_ID, LastName, FirstName, "
                            "Org_Name, Snils, Inn, Ogrn, Document_ID) Values ") +
                 QString::fromUtf8(k.partner) +
                 QStringLiteral("; Update TDC_Header Set Applicant_ID = 9"));
        ASSERT_TRUE(write());
        QStringList shown;
        for (const QString& t : fake.texts()) {
            shown << t.section("\r\n", 0, 0);
        }
        EXPECT_EQ(shown, k.messages);
        EXPECT_EQ(w->CheckOK, k.messages.isEmpty());
        const QString applicant = kRoot + "/t:header/t:applicant/";
        for (const QString& p : k.present) {
            EXPECT_EQ(count(applicant + p), 1) << p.toStdString();
        }
        for (const QString& p : k.absent) {
            EXPECT_EQ(count(applicant + p), 0) << p.toStdString();
        }
        if (k.messages.isEmpty()) {
            EXPECT_EQ(validate(), "");
        }
    }
}

TEST_F(XmlTaxDescCutting, APersonsBirthDataComeFromThePartnerRecord) {
    struct Case {
        const char* partner;  // type, birth date, birth place, citizenship
        const char* birthDate;
        const char* birthPlace;
        const char* citizenship;
        const char* message;  // the one message shown, or none
    };
    const Case cases[] = {
        {"1, '1985-06-07', 'г. Дмитров', '112'", "1985-06-07", "г. Дмитров", "112", nullptr},
        {"2, '1970-12-31', 'Москва', '643'", "1970-12-31", "Москва", "643", nullptr},
        // Nothing stored: the agency's placeholders.
        {"1, NULL, NULL, NULL", "1900-01-01", "Не указано", "643", nullptr},
        {"2, NULL, '  ', NULL", "1900-01-01", "Не указано", "643", nullptr},
        // A stored date that is no date is reported, never replaced silently.
        {"1, 'вчера', 'Клин', '643'", "1900-01-01", "Клин", "643",
         "Неправильная дата рождения физического лица: \"вчера\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner);
        open(kRows, QStringLiteral("Insert Into Partners (ID, PartnerType_ID, BirthDate, "
                                   "BirthPlace, Citizenship, LastName, FirstName, Snils, Inn, "
                                   "Ogrn, Document_ID) Values (9, ") +
                        QString::fromUtf8(c.partner) +
                        QStringLiteral(", 'Сидоров', 'Павел', '12345678901', '500100732259', "
                                       "'304500116000157', 4); Update TDC_Header Set "
                                       "Applicant_ID = 9"));
        ASSERT_TRUE(write());
        const QString person = kRoot + "/t:header/t:applicant/*/";
        EXPECT_EQ(eval("string(" + person + "sub:birthDate)"), c.birthDate);
        EXPECT_EQ(eval("string(" + person + "sub:birthPlace)"), c.birthPlace);
        EXPECT_EQ(eval("string(" + person + "sub:citizenship)"), c.citizenship);
        if (c.message == nullptr) {
            EXPECT_TRUE(fake.texts().isEmpty()) << fake.texts().join("\n").toStdString();
            EXPECT_EQ(validate(), "");
        } else {
            EXPECT_EQ(fake.texts(), QStringList({QString::fromUtf8(c.message)}));
            EXPECT_FALSE(w->CheckOK);
        }
    }
}

// A stored day is filed as that day in every zone, also one whose midnight the zone's clocks
// skipped: the applicant's birth date, the description's own date and the signer's.
TEST_F(XmlTaxDescCutting, AStoredDayIsFiledAsThatDayInEveryTimeZone) {
    testsupport::forEachSkippedMidnight([&](const QDate& day) {
        const QString iso = day.toString("yyyy-MM-dd");
        open(kRows,
             QStringLiteral("Insert Into Partners (ID, PartnerType_ID, BirthDate, BirthPlace, "
                            "Citizenship, LastName, FirstName, Snils, Inn, Ogrn, Document_ID) "
                            "Values (9, 1, '%1', 'Клин', '643', 'Сидоров', 'Павел', "
                            "'12345678901', '500100732259', '304500116000157', 4); Update "
                            "TDC_Header Set Applicant_ID = 9, TdcDate = '%1', Signer_Date = "
                            "'%1'")
                 .arg(iso));
        ASSERT_TRUE(write());
        EXPECT_TRUE(fake.texts().isEmpty()) << fake.texts().join("\n").toStdString();
        EXPECT_TRUE(w->CheckOK);
        EXPECT_EQ(eval("string(" + kRoot + "/t:header/t:applicant/*/sub:birthDate)"), iso);
        EXPECT_EQ(eval("string(" + kRoot + "/t:header/t:date)"), iso);
        EXPECT_EQ(eval("string(" + kRoot + "/t:header/t:signerData/comR:date)"), iso);
        EXPECT_EQ(validate(), "");
    });
}

TEST_F(XmlTaxDescCutting, UnitsWithoutNumberAgeRoundingAndCharacteristics) {
    open(kRows,
         // Unit 14's predominant spruce: 40 and 45 years, 42.5 goes to the even 42. A row without
         // a unit number forms a group of its own, written first, without storeys.
         "Update TDC_TaxationDescriptions Set Age = 40 Where ID = 4;"
         "Insert Into TDC_TaxationDescriptions (TaxationNumber, DiscriptionTree_ID, TreeStorey_ID, "
         "Tree_ID, Age, Relief_ID, LandTwo_ID) Values (14, '100200', '1', '100200', 45, NULL, '1');"
         "Insert Into TDC_TaxationDescriptions (TaxationNumber, TreeStorey_ID, Tree_ID, "
         "Relief_ID) Values (NULL, '1', '100100', '2');"
         // Unit 12's pine of ages 40 and 30 and one row of it without an age: that row counts
         // for nothing, the average stays 35.
         "Insert Into TDC_TaxationDescriptions (TaxationNumber, DiscriptionTree_ID, TreeStorey_ID, "
         "Tree_ID, Age) Values (12, '100100', '2', '100100', NULL);");
    ASSERT_TRUE(write());
    const QString td = kRoot + "/t:taxationDescriptions/t:taxationDescription";
    EXPECT_EQ(count(td), 3);
    EXPECT_EQ(eval("string(" + td + "[1]/t:taxationNumber)"), "");
    EXPECT_EQ(count(td + "[1]/t:treesStoreyInfo"), 0);
    // Its characteristics are looked up by the number as text too: none.
    EXPECT_EQ(count(td + "[1]/t:additionalPlantings/*"), 0);
    EXPECT_EQ(eval("string(" + td + "[2]/t:ageMainTree)"), "35");
    EXPECT_EQ(eval("string(" + td + "[3]/t:ageMainTree)"), "42");
    EXPECT_EQ(count(td + "[3]/t:additionalPlantings/*"), 1);
    EXPECT_EQ(count(td + "[3]/t:additionalPlantings/t:two"), 1);
    ASSERT_FALSE(fake.texts().isEmpty());
    EXPECT_EQ(fake.texts()[0], "Не заполнено поле \"Номер лесотаксационного выдела\".");
}

TEST_F(XmlTaxDescCutting, AttachmentsThatCannotBeWrittenAreSkippedOrRefused) {
    open(kRows,
         "Insert Into Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj) Values "
         "(6, 3, 'Без расширения', 'a.pdf', NULL, X'01'), "
         "(7, 3, 'Без файла', 'b.pdf', 'pdf', NULL), "
         "(8, 3, 'С папкой', '..\\..\\c.pdf', 'pdf', X'02'), "
         "(9, 3, 'Точки', '..', 'pdf', X'03');"
         "Insert Into TDC_Attachments (Attachment_ID) Values (6), (7), (8), (9);");
    ASSERT_TRUE(write());
    const QString a = kRoot + "/t:attachsExtended/attach:attachExtended";
    EXPECT_EQ(count(a), 2);
    // A stored name with folder parts lands under its last component, inside "files".
    EXPECT_EQ(eval("string(" + a + "[2]/t:file/t:fileURI)"), "c.pdf");
    EXPECT_TRUE(QFile::exists(out->file("doc") + "/files/c.pdf"));
    EXPECT_FALSE(QFile::exists(out->file("c.pdf")));
    EXPECT_EQ(count(a + "[2]/t:signature"), 0);
    EXPECT_EQ(count(a + "[2]/t:scale"), 0);
    ASSERT_EQ(fake.texts().size(), 1);
    EXPECT_EQ(fake.texts()[0], "Недопустимое имя файла приложения \"..\" в строке: 5");
}

// An attachment whose document was deleted afterwards is named by its row and field, and the
// run ends with errors; the other attachments are written.
TEST_F(XmlTaxDescCutting, AnAttachmentWhoseDocumentIsGoneIsReported) {
    open(kRows, "Insert Into TDC_Attachments (ID, Attachment_ID) Values (40, 999);");
    ASSERT_TRUE(write());
    EXPECT_FALSE(w->CheckOK);
    EXPECT_EQ(fake.texts(), QStringList{"Не найден документ поля \"Файл вложения\" в строке: 40: "
                                        "документ удален из проекта."});
    EXPECT_EQ(count(kRoot + "/t:attachsExtended/attach:attachExtended"), 1);
}

// Two attachments stored under one name (the fixture's "plan.pdf" and another in a folder)
// lie in "files" as two files, each entry naming its own file with its own sums.
TEST_F(XmlTaxDescCutting, AttachmentsOfOneNameKeepTheirOwnFilesAndSums) {
    open(kRows,
         "Insert Into Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
         "File_Sign) Values (6, 3, 'Второй план', 'b\\plan.pdf', 'pdf', X'414243', X'5A');"
         "Insert Into TDC_Attachments (Attachment_ID) Values (6);");
    ASSERT_TRUE(write());
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(validate(), "");
    const QString a = kRoot + "/t:attachsExtended/attach:attachExtended";
    ASSERT_EQ(count(a), 2);
    EXPECT_NE(eval("string(" + a + "[1]/t:id)"), eval("string(" + a + "[2]/t:id)"));
    const QString files = out->file("doc") + "/files/";
    QStringList uris;
    for (const QString& part : {QStringLiteral("file"), QStringLiteral("signature")}) {
        for (int i = 1; i <= 2; ++i) {
            const QString at = a + "[" + QString::number(i) + "]/t:" + part;
            const QString uri = eval("string(" + at + "/t:fileURI)");
            uris << uri;
            // Every sum is that of the file its entry names.
            EXPECT_EQ(
                eval("string(" + at + "/t:md5sum)"),
                QCryptographicHash::hash(testsupport::readAll(files + uri), QCryptographicHash::Md5)
                    .toHex())
                << uri.toStdString();
        }
    }
    EXPECT_EQ(uris, QStringList({"plan.pdf", "plan (2).pdf", "plan.pdf.sig", "plan (2).pdf.sig"}));
    EXPECT_EQ(testsupport::readAll(files + "plan.pdf"), "%PDF");
    EXPECT_EQ(testsupport::readAll(files + "plan (2).pdf"), "ABC");
    EXPECT_EQ(testsupport::readAll(files + "plan (2).pdf.sig"), "Z");
    EXPECT_EQ(QDir(files).entryList(QDir::Files).size(), 4);
}

// A document two rows attach, and its copy from the dictionary, go in once: one entry with the
// scale of the first row, one file, one signature.
TEST_F(XmlTaxDescCutting, ADocumentAttachedTwiceIsFiledOnce) {
    open(kRows,
         "Insert Into Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
         "File_Sign) Select 6, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, File_Sign From "
         "Documents Where ID = 3;"
         "Insert Into TDC_Attachments (Scale, Attachment_ID) Values ('1:5000', 3), ('1:500', 6);");
    ASSERT_TRUE(write());
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(validate(), "");
    const QString a = kRoot + "/t:attachsExtended/attach:attachExtended";
    ASSERT_EQ(count(a), 1);
    EXPECT_EQ(eval("string(" + a + "/t:signature/t:fileURI)"), "plan.pdf.sig");
    EXPECT_EQ(eval("string(" + a + "/t:scale)"), "1:10000");
    QStringList onDisk = QDir(out->file("doc") + "/files").entryList(QDir::Files | QDir::Hidden);
    onDisk.sort();
    EXPECT_EQ(onDisk, QStringList({"plan.pdf", "plan.pdf.sig"}));
}

TEST_F(XmlTaxDescCutting, TwoExportsDifferOnlyInTheirIdentifiers) {
    open(kRows);
    ASSERT_TRUE(write());
    const QString one = QString::fromUtf8(form->dm->xml.toBytes());
    const QString guid1 = w->DocGUID;
    ASSERT_TRUE(write());
    QString two = QString::fromUtf8(form->dm->xml.toBytes());
    EXPECT_NE(one, two);
    const QRegularExpression ids("ID_[0-9a-f-]{36}");
    QString a = one;
    a.replace(guid1, "G").replace(ids, "ID");
    two.replace(w->DocGUID, "G").replace(ids, "ID");
    EXPECT_EQ(a, two);
}

TEST_F(XmlTaxDescCutting, CancellingTheSaveDialogWritesNothing) {
    open(kRows);
    fake.saveNames = {QString()};
    TXmlTaxDescCutting writer(form->dm, form->qTdc);
    EXPECT_FALSE(xmlcommon::testing::createXmlAsDialog(writer));
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_TRUE(writer.XmlFile.isEmpty());
}

TEST_F(XmlTaxDescCutting, TheSchemaRefusesWhatTheDocumentForbids) {
    open(kRows);
    ASSERT_TRUE(write());
    ASSERT_EQ(validate(), "");
    struct Change {
        QString from, to;
    };
    const QList<Change> changes = {
        // A bare child of a common element in the common namespace instead of the document's.
        {"<post>", "<comR:post>"},
        {"<CsCode>wgs84Epsg4326</CsCode>", "<CsCode>wgs84</CsCode>"},
        {"<One>1</One>", "<One>2</One>"},
        {"<area>2.5</area>", "<area>2,5</area>"},
        {"<md5sum>", "<md5sum>X"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.from.toStdString());
        QFile f(w->XmlFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        ASSERT_TRUE(text.contains(c.from));
        QString changed = text;
        changed.replace(c.from, c.to);
        if (c.from == "<post>") {
            changed.replace("</post>", "</comR:post>");
        }
        const QString file = out->file("changed.xml");
        testsupport::writeAll(file, changed.toUtf8());
        TXmlTaxDescCutting probe(form->dm, form->qTdc);
        probe.XmlFile = file;
        EXPECT_NE(probe.CheckXml(
                      base::joinPath(project->path(), periodic::taxDescCuttingProfile().xsdPath)),
                  "");
    }
}

}  // namespace

// Many units with what their rows may hold (units without a number or numbered by a text, storeys
// without an identifier or with an empty one, a species twice in one storey, species without a
// dictionary row, several activities, characteristics in part), and the same with values the
// grids would not store (a real unit number, a text in a number column): each document is the
// one the fixture keeps, byte for byte, but for its identifiers.
TEST_F(XmlTaxDescCutting, ManyUnitsGiveTheDocumentOfTheFixture) {
    QString units;
    for (int u = 1; u <= 24; ++u) {
        for (int r = 0; r < 1 + u % 3; ++r) {
            units += QStringLiteral(
                         "Insert Into TDC_TaxationDescriptions (TaxationNumber, TaxationSquare, "
                         "CuttingSquares, Bonitet_ID, DiscriptionTree_ID, "
                         "CompositionForestPlantation, TreeStorey_ID, TreeStoreyHeight, "
                         "Completeness_ID, Tree_ID, Age, Height, Diameter, StockOnHectare, Stock, "
                         "StockForTree, Volume, VolumeWoodCommodity, Undergrowth, UndergrowthAge, "
                         "UndergrowthHeight, LandTwo_ID, Relief_ID, ReliefDirection, LandFour_ID, "
                         "Activities_ID) Values (%1, %2, %3, '%4', %5, '%6С', %7, %8, '0%9', %10, "
                         "%11, %12, %13, %14, %15, %16, %17, %18, %19, %20, %21, %22, %23, %24, "
                         "%25, %26);")
                         .arg(u == 5 ? QStringLiteral("'А-5'") : QString::number(100 - u))
                         .arg(1.5 + u * 0.1)
                         .arg(u % 4 * 0.25)
                         .arg(u % 5)
                         .arg(u % 7 == 0 ? QStringLiteral("NULL")
                                         : QStringLiteral("'1003%1'").arg(u % 4, 2, 10, QChar('0')))
                         .arg(10 - u % 4)
                         .arg(r == 2 && u % 2 == 0 ? QStringLiteral("NULL")
                              : r == 2             ? QStringLiteral("''")
                                                   : QStringLiteral("'%1'").arg(1 + r))
                         .arg(u % 3 == 0 ? QStringLiteral("NULL") : QString::number(20.5 - r))
                         .arg(r + 1)
                         .arg(u % 11 == 0 ? QStringLiteral("'999999'")
                                          : QStringLiteral("'1003%1'").arg((u + r) % 4, 2, 10,
                                                                           QChar('0')))
                         .arg(u % 6 == 0 ? QStringLiteral("NULL") : QString::number(30 + u + r * 5))
                         .arg(u % 4 == 0 ? QStringLiteral("0") : QString::number(18 + r))
                         .arg(20 + u % 9)
                         .arg(u * 1.25)
                         .arg(u * 10 + r * 0.1)
                         .arg(u % 2 == 0 ? QStringLiteral("NULL") : QString::number(u * 3))
                         .arg(u * 1.0 / 3)
                         .arg(u % 5 == 0 ? QStringLiteral("0") : QString::number(u * 0.75))
                         .arg(u % 3 == 1 ? QStringLiteral("'5Е5Б'") : QStringLiteral("NULL"))
                         .arg(u % 3 == 1 ? QStringLiteral("15") : QStringLiteral("NULL"))
                         .arg(u % 3 == 1 ? QStringLiteral("2.5") : QStringLiteral("NULL"))
                         .arg(u % 4 == 1 ? QStringLiteral("'1'") : QStringLiteral("NULL"))
                         .arg(u % 5 < 2 ? QStringLiteral("'%1'").arg(u % 3) : QStringLiteral("''"))
                         .arg(u % 2 == 0 ? QStringLiteral("45") : QStringLiteral("NULL"))
                         .arg(u % 6 == 1 ? QStringLiteral("'3'") : QStringLiteral("NULL"))
                         .arg(u % 4 == 3 ? QStringLiteral("NULL")
                                         : QStringLiteral("'%1'").arg((u + r) % 3));
        }
    }
    // A species twice in one storey of one unit; rows without a unit number, and one whose
    // number is an empty text, which the unit without number finds.
    units += QStringLiteral(
        "Insert Into TDC_TaxationDescriptions (ID, TaxationNumber, TreeStorey_ID, Tree_ID, Age, "
        "Stock) Values (900, 90, '1', '100301', 77, 1), (901, 90, '1', '100301', 78, 2);"
        "Insert Into TDC_TaxationDescriptions (TaxationNumber, TreeStorey_ID, Tree_ID, Age, "
        "Relief_ID) Values (NULL, '1', '100100', 50, '2'), (NULL, NULL, '100200', 51, NULL), "
        "('', '1', '100300', 52, '1'), ('', '', '100400', 53, NULL);");
    const struct {
        const char* fixture;
        QString more;
    } cases[] = {
        {"many_units.xml", QString()},
        {"many_units_odd_values.xml",
         QStringLiteral("Insert Into TDC_TaxationDescriptions (TaxationNumber, TreeStorey_ID, "
                        "TreeStoreyHeight, Tree_ID, Age, Stock) Values (12.5, '1', 'высокий', "
                        "'100100', 40, 'много'), (12.5, '2', 3, '100200', 41, 5);")},
    };
    const QRegularExpression ids("ID_[0-9a-f-]{36}");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        open(kRows, units + c.more);
        ASSERT_TRUE(write());
        QFile file(w->XmlFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        text.replace(w->DocGUID, "GUID").replace(ids, "ID_GUID");
        const QString path =
            QStringLiteral(FORESTRY_SOURCE_DIR
                           "reports/periodic/tax_desc_cutting/tests/fixtures/") +
            QLatin1String(c.fixture);
        if (qEnvironmentVariableIsSet("FORESTRY_WRITE_FIXTURES")) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(text.toUtf8());
            continue;
        }
        QFile expected(path);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(text, QString::fromUtf8(expected.readAll()));
    }
}
