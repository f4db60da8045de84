// The writers of the two 3.0.5 reports over the data modules of a project made from the seed
// template: the document they save, the files they leave beside it, the checks they tell, and
// the validation against the delivered schemas.

#include "reports/federal_305/xml_federal_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>

#include "core/dac/dm_fdac.h"
#include "platform/base/digest.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/time_zone.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/xml/schema.h"
#include "reports/federal_305/federal_module.h"
#include "reports/federal_305/tests/fixture.h"
#include "reports/xml_common/show_findings.h"

namespace {

using fed305test::Project;
using federal305::TdmFederalReport;
using federal305::TdmForestFireSecurity;
using federal305::TdmForestProtection;
using federal305::TXmlFederalReport305;
using federal305::TXmlForestFireSecurity_v3_0_5;
using federal305::TXmlForestProtection_v3_0_5;

class FederalWriter : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        protection = GetParam();
        prefix = protection ? QStringLiteral("Fpt") : QStringLiteral("Ffs");
        rowsTable =
            protection ? QStringLiteral("Fpt_Protections") : QStringLiteral("Ffs_FireSecurities");
        root =
            protection ? QStringLiteral("forestProtection") : QStringLiteral("forestFireSecurity");
        project = std::make_unique<Project>();
        project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                      " (ReportRate_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, "
                      "TaxationUnit, Value, UnitType_ID, Year) VALUES (" +
                      (protection ? "201" : "101") +
                      ", '50:F1', '50:S1', '50:T1', '12', '3', 1.5, '008', 2024), (" +
                      (protection ? "205" : "125") +
                      ", '50:F1', NULL, NULL, NULL, NULL, NULL, '059', 2024);"
                      "INSERT INTO " +
                      prefix + "_Attachments (Attachment_ID) VALUES (3);");
    }

    // Builds the module, opens the queries the dialog would, runs one writer into out/.
    bool write() {
        owner = std::make_unique<QObject>();
        std::unique_ptr<TXmlFederalReport305> writer;
        if (protection) {
            auto* m = new TdmForestProtection(owner.get(), 0, project->path(), project->dbFile());
            module = m;
            writer = std::make_unique<TXmlForestProtection_v3_0_5>(m);
        } else {
            auto* m = new TdmForestFireSecurity(owner.get(), 0, project->path(), project->dbFile());
            module = m;
            writer = std::make_unique<TXmlForestFireSecurity_v3_0_5>(m);
        }
        EXPECT_TRUE(module->dm->Connect());
        module->qHdr->open();
        module->qRows->open();
        out = project->dir.file("out") + "/";
        writer->XmlPath = out;
        writer->XmlFile = out + root + ".xml";
        writer->ImgPath = out + "files/";
        writer->DocGUID = "0f8fad5b-d9cb-469f-a165-70867728950e";
        // As the dialog does: the findings shown once the export is over, then the schema's
        // verdict.
        const bool ok = xmlcommon::exportThenShowFindings(
            writer->findings(), module->dm->ownerWindow(), [&] { return writer->CreateXml(); });
        findings = writer->findings().messages();
        if (!writer->ValidationMessage.isEmpty()) {
            ui::showError(module->dm->ownerWindow(), writer->ValidationMessage);
        }
        return ok;
    }

    QString xml() const { return QString::fromUtf8(testsupport::readAll(out + root + ".xml")); }

    bool protection = false;
    QString prefix;
    QString rowsTable;
    QString root;
    QString out;
    ui::testing::FakeServices fake;
    QStringList findings;  // the writer's own record of what it found
    std::unique_ptr<Project> project;
    std::unique_ptr<QObject> owner;
    TdmFederalReport* module = nullptr;
};

TEST_P(FederalWriter, CompleteReportIsWrittenWithItsFilesAndPassesItsSchema) {
    ASSERT_TRUE(QFile::exists(project->path() + "Схемы/forestry_fgis/" + root + "/" + root +
                              "_v3.0.5.xsd"));
    EXPECT_TRUE(write()) << fake.texts().join("\n").toStdString();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    const QString doc = xml();
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(doc.contains("<ID>15</ID>"));
    EXPECT_TRUE(doc.contains("<provider>Торвален: Ворзалин</provider>"));
    EXPECT_TRUE(doc.contains("<guid>0f8fad5b-d9cb-469f-a165-70867728950e</guid>"));
    EXPECT_TRUE(doc.contains("<date>2024-04-05</date>"));
    EXPECT_TRUE(doc.contains("<executiveAuthority>050</executiveAuthority>"));
    EXPECT_TRUE(doc.contains("<comR:begin>2024-01-01</comR:begin>"));
    EXPECT_TRUE(doc.contains("<sub:nameFull>ООО &quot;Лес&quot;</sub:nameFull>") ||
                doc.contains("<sub:nameFull>ООО \"Лес\"</sub:nameFull>"));
    EXPECT_TRUE(doc.contains("<cmplx:last>Петров</cmplx:last>"));
    EXPECT_TRUE(doc.contains("<comR:basisAuthority>Доверенность</comR:basisAuthority>"));
    EXPECT_TRUE(doc.contains("<comR:type>01</comR:type>"));
    EXPECT_TRUE(doc.contains("<comR:date>2020-01-15</comR:date>"));
    EXPECT_TRUE(doc.contains("<" + QString(protection ? "protection" : "fireSecurity") + ">"));
    // A fractional amount with a point; a row without taxation unit keeps an empty choice.
    EXPECT_TRUE(doc.contains("<value>1.5</value>"));
    EXPECT_TRUE(doc.contains("<taxationUnit>3</taxationUnit>"));
    EXPECT_TRUE(doc.contains("<choice/>"));
    EXPECT_TRUE(doc.contains("<codeLine>" + QString(protection ? "110" : "10") + "</codeLine>"));
    // The attachment and its signature, each with its digest.
    EXPECT_EQ(testsupport::readAll(out + "files/plan.pdf"), QByteArray("%PDF"));
    EXPECT_EQ(testsupport::readAll(out + "files/plan.pdf.sig"), QByteArray("SI"));
    EXPECT_TRUE(doc.contains("<attach:fileURI>plan.pdf</attach:fileURI>"));
    EXPECT_TRUE(doc.contains("<attach:md5sum>" + base::md5Hex("%PDF") + "</attach:md5sum>"));
    EXPECT_TRUE(doc.contains("<attach:fileURI>plan.pdf.sig</attach:fileURI>"));
    EXPECT_EQ(doc.count("<attach:signature>"), 1);
    EXPECT_TRUE(doc.contains("<attach:id>ID_"));
}

TEST_P(FederalWriter, EmptyNumberWritesNoIdElement) {
    project->exec("Update " + prefix + "_Header Set " + prefix + "Number = '  '");
    EXPECT_TRUE(write()) << fake.texts().join("\n").toStdString();
    const QString doc = xml();
    EXPECT_FALSE(doc.contains("<ID>"));
    EXPECT_LT(doc.indexOf("<serviceInfo>"), doc.indexOf("<date>"));
    EXPECT_TRUE(doc.contains("<" + root + " xmlns=\""));
}

TEST_P(FederalWriter, OnlyTheFirstMissingValueIsToldAndTheDocumentIsNotValidated) {
    project->exec("Update " + prefix + "_Header Set DateBegin = NULL, Forestry_ID = NULL");
    EXPECT_FALSE(write());
    ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_EQ(fake.messages[0].text, "Не заполнено поле \"Начальная дата\".");
    EXPECT_EQ(findings, fake.texts());
    const QString doc = xml();
    EXPECT_TRUE(doc.contains("<comR:begin/>"));
    EXPECT_TRUE(doc.contains("<forestry/>"));
}

// The subject changed after the places were chosen: each place of the old subject is told with
// both subjects, also after an earlier problem, and the document is not valid.
TEST_P(FederalWriter, HeaderPlacesOfAnotherSubjectAreTold) {
    project->exec("Update " + prefix + "_Header Set Subject_ID = '29'");
    EXPECT_FALSE(write());
    const QString tail = QStringLiteral(
        " не относится к субъекту РФ \"Архангельская область (29)\", указанному в заголовке "
        "документа: по справочнику это субъект РФ \"Московская область (50)\".");
    EXPECT_EQ(fake.texts(),
              QStringList({"Лесничество \"Истринское лесничество (50:F1)\"" + tail,
                           "Муниципальный район \"Истринский район (M1)\"" + tail,
                           "Орган государственной власти \"Комитет лесного хозяйства Московской "
                           "области (0050)\"" +
                               tail}));
}

TEST_P(FederalWriter, FormatChecksAreEachToldAndTheValueIsWritten) {
    // Every wrong identifier is told, also after an earlier problem.
    project->exec("Update Partners Set Inn = NULL, Ogrn = '12345', Email = 'nobody'");
    EXPECT_FALSE(write());
    const QStringList texts = fake.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join("\n").toStdString();
    EXPECT_TRUE(texts[0].startsWith("Неправильный ОГРН организации (юр. лица): \"12345\"\r\n\r\n"));
    EXPECT_TRUE(texts[1].startsWith("Неправильный ИНН организации (юр. лица): \"\"\r\n\r\n"));
    EXPECT_EQ(texts[2], "Неправильный e-mail организации: \"nobody\"");
    EXPECT_TRUE(xml().contains("<sub:inn/>"));
}

TEST_P(FederalWriter, StoredDatesThatAreNotDatesAreToldAndNeverCalledMissing) {
    struct Case {
        const char* sql;
        const char* written;  // in the document
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {"Update %1_Header Set Contract_RegDate = '05.03.2024'",
         "<comR:registrationDate>2024-03-05</comR:registrationDate>", nullptr},
        {"Update %1_Header Set Contract_RegDate = '2024-02-31'", nullptr,
         "Неправильная дата в поле \"Дата государственной регистрации договора\": "
         "\"2024-02-31\"."},
        {"Update %1_Header Set DateBegin = '0000-00-00'", "<comR:begin/>",
         "Неправильная дата в поле \"Начальная дата\": \"0000-00-00\"."},
        {"Update Documents Set Doc_Date = 'март' Where ID = 1", nullptr,
         "Неправильная дата в поле \"Дата договора аренды лесного участка или иного "
         "документа\": \"март\"."},
    };
    for (const Case& c : cases) {
        SetUp();
        fake.messages.clear();
        project->exec(QString::fromUtf8(c.sql).arg(prefix));
        const bool ok = write();
        EXPECT_EQ(ok, c.message == nullptr) << c.sql << fake.texts().join("\n").toStdString();
        if (c.message != nullptr) {
            ASSERT_FALSE(fake.texts().isEmpty()) << c.sql;
            EXPECT_EQ(fake.texts().first(), QString::fromUtf8(c.message)) << c.sql;
        } else {
            EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        }
        if (c.written != nullptr) {
            EXPECT_TRUE(xml().contains(QString::fromUtf8(c.written))) << c.sql;
        }
    }
}

// A stored day is filed as that day in every zone, also one whose midnight the zone's clocks
// skipped: the forest user's birth date, the contract's dates and the signer's.
TEST_P(FederalWriter, AStoredDayIsFiledAsThatDayInEveryTimeZone) {
    testsupport::forEachSkippedMidnight([&](const QDate& day) {
        const QString iso = day.toString("yyyy-MM-dd");
        SetUp();
        fake.messages.clear();
        project->exec(
            QStringLiteral(
                "Update Partners Set PartnerType_ID = 1, LastName = 'Сидоров', "
                "FirstName = 'Пётр', BirthDate = '%1', BirthPlace = 'Клин', "
                "Citizenship = 'РФ', Inn = '771234567890'; Update Documents Set Doc_Date = '%1'; "
                "Update %2_Header Set Contract_RegDate = '%1', Signer_Date = '%1'")
                .arg(iso, prefix));
        EXPECT_TRUE(write()) << fake.texts().join("\n").toStdString();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        const QString doc = xml();
        EXPECT_TRUE(doc.contains(":birthDate>" + iso + "</")) << doc.toStdString();
        EXPECT_TRUE(doc.contains("<comR:registrationDate>" + iso + "</comR:registrationDate>"));
        EXPECT_TRUE(doc.contains("<comR:date>" + iso + "</comR:date>"));
    });
}

TEST_P(FederalWriter, PersonsAndRowsTellTheirOwnMissingFields) {
    struct Case {
        const char* sql;
        const char* message;
    };
    const Case cases[] = {
        {"Update Partners Set PartnerType_ID = 1, LastName = 'Сидоров', FirstName = 'Пётр', "
         "BirthDate = '1980-01-02', BirthPlace = NULL, Citizenship = 'РФ'",
         "Не заполнено поле \"Место рождения\"."},
        {"Update Partners Set PartnerType_ID = 2, LastName = 'Сидоров', FirstName = 'Пётр', "
         "BirthDate = '1980-01-02', BirthPlace = 'Клин', Citizenship = 'РФ', "
         "Inn = '771234567890', Ogrn = '1234'",
         "Неправильный ОГРНИП индивидуального предпринимателя: \"1234\"\r\n\r\nОГРНИП должен "
         "состоять из 15 цифр (только цифры без пробелов и дефисов)."},
        {"Update %1 Set Year = NULL Where Value = 1.5",
         "Не указано поле \"Год выполнения мероприятий\" в строке: %2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SetUp();
        fake.messages.clear();
        project->exec(QString::fromUtf8(c.sql).arg(rowsTable));
        EXPECT_FALSE(write());
        const QString expected = QString::fromUtf8(c.message).contains("%2")
                                     ? QString::fromUtf8(c.message).arg(protection ? "2" : "1")
                                     : QString::fromUtf8(c.message);
        EXPECT_EQ(fake.texts().value(0), expected) << fake.texts().join("\n").toStdString();
    }
}

// The amount is of the agency's type (forestUsageVolume) and written as a plain decimal; an
// amount beyond it, or a row without the unit of its amount, is told by the row and the field,
// written as it stands, and the document is not called valid (the schema refuses it too).
TEST_P(FederalWriter, AnAmountBeyondTheAgencysTypeOrWithoutUnitIsToldByRowAndField) {
    const QString beyond = QStringLiteral(
        "Недопустимое значение поля \"Объем вып. мер.\" в строке: %2: \"%3\"\r\n\r\n"
        "Допускается число от 0 до 9999999999.9999, не более 4 знаков после запятой.");
    struct Case {
        const char* set;      // the first row's new values
        const char* written;  // in the document
        QString message;      // empty: none, the document passes its schema
    };
    const Case cases[] = {
        {"Value = -3.5", "<value>-3.5</value>", QString(beyond).replace("%3", "-3.5")},
        {"Value = 0.12345", "<value>0.12345</value>", QString(beyond).replace("%3", "0.12345")},
        {"Value = 2000000000000000", "<value>2000000000000000</value>",
         QString(beyond).replace("%3", "2000000000000000")},
        {"UnitType_ID = NULL", "<unitType/>", "Не указано поле \"Ед. изм.\" в строке: %2"},
        {"UnitType_ID = ''", "<unitType/>", "Не указано поле \"Ед. изм.\" в строке: %2"},
        // At the limits, and beyond the reach of an exponent.
        {"Value = 9999999999.9999", "<value>9999999999.9999</value>", QString()},
        {"Value = 0.0001", "<value>0.0001</value>", QString()},
        {"Value = 0", "<value>0</value>", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        SetUp();
        fake.messages.clear();
        project->exec("Update " + rowsTable + " Set " + QString::fromUtf8(c.set) +
                      " Where Value = 1.5");
        const bool ok = write();
        EXPECT_EQ(ok, c.message.isEmpty()) << fake.texts().join("\n").toStdString();
        const QString expected = QString(c.message).replace("%2", protection ? "2" : "1");
        EXPECT_EQ(fake.texts(), c.message.isEmpty() ? QStringList() : QStringList{expected});
        EXPECT_TRUE(xml().contains(QString::fromUtf8(c.written))) << xml().toStdString();
        const QString schema =
            project->path() + "Схемы/forestry_fgis/" + root + "/" + root + "_v3.0.5.xsd";
        EXPECT_EQ(xml::validate(out + root + ".xml", schema).isEmpty(), c.message.isEmpty());
    }
}

// Values the agency refuses, as other programs, older versions, typing and the paste leave
// them: each is named by its field (and row), the document files it as it is stored, and the
// run is not called a success. The schema refuses those its types can tell.
TEST_P(FederalWriter, ValuesTheAgencyRefusesAreNamedByFieldAndRow) {
    const QString other = QStringLiteral("\r\n\r\nТакого кода нет в справочнике \"%1\".");
    const QString yearOutside = QStringLiteral(
        "Недопустимое значение поля \"Год выполнения мероприятий\" в строке: %R: \"%1\"\r\n\r\n"
        "Год не входит в отчетный период: 2024.");
    const QString listed = QStringLiteral(
        "Недопустимое значение поля \"N л/т выдела\" в строке: %R: \"%1\"\r\n\r\nУказывается "
        "один выдел, без перечисления через запятую или тире.");
    struct Case {
        const char* sql;      // %H the header, %T the rows; the first row is "Value = 1.5"
        const char* written;  // in the document
        QString message;      // empty: none, the run succeeds
        bool schemaRefuses;   // the delivered schema refuses the document too
    };
    const Case cases[] = {
        // A plain report, and one whose period spans three years with a year inside it.
        {"", "<year>2024</year>", QString(), false},
        {"Update %H Set DateBegin = '2022-01-01', DateEnd = '2024-12-31'; Update %T Set Year = "
         "2022 Where Value = 1.5",
         "<year>2022</year>", QString(), false},
        // A row of another forestry than the header's.
        {"Update %T Set Forestry_ID = '50:F2' Where Value = 1.5", "<forestry>50:F1</forestry>",
         "Недопустимое значение поля \"Лесничество\" в строке: %R: \"Клинское лесничество "
         "(50:F2)\"\r\n\r\nОтчет составляется по одному лесничеству, указанному в заголовке "
         "документа: \"Истринское лесничество (50:F1)\".",
         false},
        // A period that ends before it begins.
        {"Update %H Set DateBegin = '2024-03-31', DateEnd = '2024-01-01'",
         "<comR:begin>2024-03-31</comR:begin>",
         "Недопустимое значение поля \"Конечная дата\": \"01.01.2024\"\r\n\r\nОтчетный "
         "период кончается раньше, чем начинается: начальная дата \"31.03.2024\".",
         false},
        // Codes their dictionaries do not hold.
        {"Update %H Set Forestry_ID = 'ZZ:F9'; Update %T Set Forestry_ID = 'ZZ:F9'",
         "<forestry>ZZ:F9</forestry>",
         "Недопустимое значение поля \"Лесничество\": \"ZZ:F9\"" + other.arg("Лесничества"), false},
        {"Update %T Set UnitType_ID = 'XYZ' Where Value = 1.5", "<unitType>XYZ</unitType>",
         "Недопустимое значение поля \"Ед. изм.\" в строке: %R: \"XYZ\"" +
             other.arg("Единицы измерения"),
         false},
        {"Update %T Set SubForestry_ID = 'ZZ:S9' Where Value = 1.5",
         "<subforestry>ZZ:S9</subforestry>",
         "Недопустимое значение поля \"Участковое лесничество\" в строке: %R: \"ZZ:S9\"" +
             other.arg("Участковые лесничества"),
         false},
        {"Update %T Set Tract_ID = 'ZZ:T9' Where Value = 1.5", "<tract>ZZ:T9</tract>",
         "Недопустимое значение поля \"Наименование урочища\" в строке: %R: \"ZZ:T9\"" +
             other.arg("Урочища"),
         false},
        // Years that are no whole number, or outside the report's period.
        {"Update %T Set Year = 'abc' Where Value = 1.5", "<year>abc</year>",
         "Недопустимое значение поля \"Год выполнения мероприятий\" в строке: %R: "
         "\"abc\"\r\n\r\nГод указывается целым числом.",
         true},
        {"Update %T Set Year = 2024.5 Where Value = 1.5", "<year>2024.5</year>",
         "Недопустимое значение поля \"Год выполнения мероприятий\" в строке: %R: "
         "\"2024.5\"\r\n\r\nГод указывается целым числом.",
         true},
        {"Update %T Set Year = 20245 Where Value = 1.5", "<year>20245</year>",
         yearOutside.arg("20245"), false},
        {"Update %T Set Year = 0 Where Value = 1.5", "<year>0</year>", yearOutside.arg("0"), false},
        {"Update %T Set Year = 1990 Where Value = 1.5", "<year>1990</year>",
         yearOutside.arg("1990"), false},
        // A taxation unit that lists several.
        {"Update %T Set TaxationUnit = '3,4' Where Value = 1.5", "<taxationUnit>3,4</taxationUnit>",
         listed.arg("3,4"), true},
        {"Update %T Set TaxationUnit = '3-4' Where Value = 1.5", "<taxationUnit>3-4</taxationUnit>",
         listed.arg("3-4"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        SetUp();
        fake.messages.clear();
        project->exec(
            QString::fromUtf8(c.sql).replace("%H", prefix + "_Header").replace("%T", rowsTable));
        const bool ok = write();
        EXPECT_EQ(ok, c.message.isEmpty()) << fake.texts().join("\n").toStdString();
        const QString expected = QString(c.message).replace("%R", protection ? "2" : "1");
        EXPECT_EQ(fake.texts(), c.message.isEmpty() ? QStringList() : QStringList{expected});
        EXPECT_TRUE(xml().contains(QString::fromUtf8(c.written))) << xml().toStdString();
        const QString schema =
            project->path() + "Схемы/forestry_fgis/" + root + "/" + root + "_v3.0.5.xsd";
        EXPECT_EQ(xml::validate(out + root + ".xml", schema).isEmpty(), !c.schemaRefuses);
    }
}

// An amount another program left as text ("1,5" in the REAL column) is filed as the number it
// says; one that says no number is named and filed as it is stored.
TEST_P(FederalWriter, AnAmountStoredAsTextIsFiledAsTheNumberItSays) {
    struct Case {
        const char* value;
        const char* written;
        bool ok;
    };
    const Case cases[] = {{"'1,5'", "<value>1.5</value>", true},
                          {"'0,75'", "<value>0.75</value>", true},
                          {"'1 000,5'", "<value>1000.5</value>", true},
                          {"'много'", "<value>много</value>", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SetUp();
        fake.messages.clear();
        project->exec("Update " + rowsTable + " Set Value = " + QString::fromUtf8(c.value) +
                      " Where Value = 1.5");
        ASSERT_EQ(
            project->scalar("Select Count(*) From " + rowsTable + " Where typeof(Value) = 'text'")
                .toInt(),
            1);
        EXPECT_EQ(write(), c.ok) << fake.texts().join("\n").toStdString();
        EXPECT_TRUE(xml().contains(QString::fromUtf8(c.written))) << xml().toStdString();
    }
}

TEST_P(FederalWriter, ARowWithoutIndicatorIsToldByItsPlaceAndTheRestIsWritten) {
    // A pasted indicator text that matched nothing stores an empty key; a row may also have
    // none at all. Either is a missing value of that row, not the end of the export.
    struct Case {
        const char* key;
        int place;  // the rows are in the order of their indicator keys
    };
    const Case cases[] = {{"''", 3}, {"NULL", 1}, {"999", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SetUp();
        fake.messages.clear();
        project->exec("INSERT INTO " + rowsTable +
                      " (ReportRate_ID, Forestry_ID, Value, UnitType_ID, Year) VALUES (" +
                      QString::fromUtf8(c.key) + ", '50:F1', 4, '008', 2024)");
        EXPECT_FALSE(write());
        EXPECT_EQ(fake.texts(),
                  QStringList{
                      QStringLiteral("Не указано поле \"Мероприятие\" в строке: %1").arg(c.place)});
        const QString doc = xml();
        EXPECT_EQ(doc.count("<year>"), 3) << doc.toStdString();
        EXPECT_TRUE(doc.contains("<value>4</value>"));
        EXPECT_TRUE(
            doc.contains("<codeLine>" + QString(protection ? "110" : "10") + "</codeLine>"));
    }
}

TEST_P(FederalWriter, FileNameFromTheDatabaseStaysInsideTheFilesFolder) {
    project->exec("Update Documents Set File_Name = '../../evil.pdf' Where ID = 3");
    EXPECT_TRUE(write()) << fake.texts().join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(out + "files/evil.pdf"));
    EXPECT_FALSE(QFile::exists(project->dir.file("evil.pdf")));
    EXPECT_TRUE(xml().contains("<attach:fileURI>evil.pdf</attach:fileURI>"));
}

// Two linked documents whose names reduce to one ("plan.pdf" and "b\\plan.pdf") lie in
// "files" as two files with their own bytes and signatures; every URI names its own file and
// every digest is that file's.
TEST_P(FederalWriter, AttachmentsOfOneNameKeepTheirOwnFilesAndDigests) {
    project->exec(
        "INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
        "File_Sign) VALUES (40, 3, 'План Б', 'b\\plan.pdf', 'pdf', X'42', X'5A');"
        "INSERT INTO " +
        prefix + "_Attachments (Attachment_ID) VALUES (40);");
    EXPECT_TRUE(write()) << fake.texts().join("\n").toStdString();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    const QString doc = xml();
    EXPECT_EQ(testsupport::readAll(out + "files/plan.pdf"), QByteArray("%PDF"));
    EXPECT_EQ(testsupport::readAll(out + "files/plan (2).pdf"), QByteArray("B"));
    EXPECT_EQ(testsupport::readAll(out + "files/plan (2).pdf.sig"), QByteArray("Z"));
    EXPECT_EQ(QDir(out + "files").entryList(QDir::Files).size(), 4);
    for (const char* name : {"plan.pdf", "plan.pdf.sig", "plan (2).pdf", "plan (2).pdf.sig"}) {
        const QString uri = QString::fromUtf8(name);
        // The URI and, beside it, the digest of the file it names.
        const QRegularExpression entry(
            QRegularExpression::escape("<attach:fileURI>" + uri + "</attach:fileURI>") + "\\s*" +
            QRegularExpression::escape("<attach:md5sum>" +
                                       base::md5Hex(testsupport::readAll(out + "files/" + uri)) +
                                       "</attach:md5sum>"));
        EXPECT_TRUE(entry.match(doc).hasMatch()) << name;
    }
    EXPECT_EQ(doc.count("<attach:attachment>"), 2);
    EXPECT_EQ(doc.count("<attach:id>ID_"), 2);
    const qsizetype first = doc.indexOf("<attach:id>ID_");
    EXPECT_NE(doc.mid(first, 50), doc.mid(doc.indexOf("<attach:id>ID_", first + 1), 50));
}

// An attachment whose document was deleted afterwards is named by its row and field.
TEST_P(FederalWriter, AnAttachmentWhoseDocumentIsGoneIsReported) {
    project->exec("INSERT INTO " + prefix + "_Attachments (ID, Attachment_ID) VALUES (40, 999);");
    write();
    EXPECT_TRUE(
        fake.texts().contains("Не найден документ поля \"Файл вложения\" в строке: 40: "
                              "документ удален из проекта."))
        << fake.texts().join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(out + "files/plan.pdf"));
}

// Names equal but for letter case are one name in a package (FAT, exFAT, ZIPs unpacked on
// Windows); a stored name is made safe before its file and its URI are written, and one of
// which nothing is left is reported, naming the attachment.
TEST_P(FederalWriter, EveryAttachmentUriNamesAFileOfThePackage) {
    project->exec(
        "INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
        "File_Sign) VALUES (40, 3, 'План Б', 'PLAN.PDF ', 'pdf', X'42', X'5A'), "
        "(41, 3, 'Карта', '?*', 'pdf', X'43', NULL);"
        "INSERT INTO " +
        prefix + "_Attachments (Attachment_ID) VALUES (40), (41);");
    EXPECT_FALSE(write());
    const QString doc = xml();
    EXPECT_EQ(testsupport::readAll(out + "files/plan.pdf"), QByteArray("%PDF"));
    EXPECT_EQ(testsupport::readAll(out + "files/PLAN (2).PDF"), QByteArray("B"));
    EXPECT_EQ(testsupport::readAll(out + "files/PLAN (2).PDF.sig"), QByteArray("Z"));
    EXPECT_TRUE(doc.contains("<attach:fileURI>PLAN (2).PDF</attach:fileURI>"));
    EXPECT_TRUE(doc.contains("<attach:fileURI>PLAN (2).PDF.sig</attach:fileURI>"));
    EXPECT_EQ(QDir(out + "files").entryList(QDir::Files | QDir::Hidden).size(), 4);
    ASSERT_EQ(fake.texts().size(), 1);
    EXPECT_TRUE(fake.texts()[0].startsWith("Недопустимое имя файла приложения \"?*\""))
        << fake.texts()[0].toStdString();
}

// A disk that fills while the document is written (its attachment fitted): the earlier
// export's document, attachment and signature stay as they were.
TEST_P(FederalWriter, AFullDiskKeepsTheEarlierExportWhole) {
    const QString folder = project->dir.file("out") + "/";
    QDir().mkpath(folder + "files");
    testsupport::writeAll(folder + root + ".xml", "<earlier/>");
    testsupport::writeAll(folder + "files/plan.pdf", "earlier plan");
    testsupport::writeAll(folder + "files/plan.pdf.sig", "earlier sig");
    {
        testsupport::FaultyFileLayer device;
        device.spaceLeft = 4 + 2 + 500;
        try {
            write();
            ADD_FAILURE() << "the export did not fail";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(),
                      QString("Недостаточно места на диске: файл \"%1\" не записан. Ни один файл "
                              "выгрузки не заменен: прежние файлы папки \"%2\" сохранены без "
                              "изменений.")
                          .arg(folder + root + ".xml", project->dir.file("out")));
        }
    }
    EXPECT_EQ(testsupport::readAll(folder + root + ".xml"), "<earlier/>");
    EXPECT_EQ(testsupport::readAll(folder + "files/plan.pdf"), "earlier plan");
    EXPECT_EQ(testsupport::readAll(folder + "files/plan.pdf.sig"), "earlier sig");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"files", root + ".xml"}));
}

INSTANTIATE_TEST_SUITE_P(Reports, FederalWriter, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? std::string("Protection")
                                               : std::string("FireSecurity");
                         });

}  // namespace
