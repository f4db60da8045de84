// The document frame: folder and files, the header part, partners, contract, attachments,
// the first-error rule, the pattern checks, validation and the XML command.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/dac/dm_fdac.h"
#include "core/testing/write_lock.h"
#include "platform/base/error.h"
#include "platform/testsupport/faulty_files.h"
#include "reports/development_project/xml/tests/fixture.h"
#include "reports/development_project/xml/writer.h"
#include "reports/xml_common/testing/as_dialog.h"

namespace {

using dptest::XmlRun;

TEST(DevelopmentProjectXml, RepresentativeProjectIsWrittenAndValid) {
    XmlRun run(QString::fromUtf8(dptest::kSections));
    ASSERT_TRUE(run.written);
    EXPECT_TRUE(run.writer->CheckOK) << run.fake.texts().join("\n").toStdString();
    EXPECT_TRUE(run.fake.messages.isEmpty()) << run.fake.texts().join("\n").toStdString();
    EXPECT_EQ(run.valid(), QString());
    EXPECT_EQ(run.writer->XmlFile, run.project.path() + "out/forestDevelopmentProject.xml");
    EXPECT_TRUE(QDir(run.project.path() + "out/files").exists());
    // The proposed name carries the document's identifier.
    ASSERT_EQ(run.fake.savePrompts.size(), 1);
    EXPECT_EQ(run.fake.savePrompts[0], "forestDevelopmentProject_" + run.writer->DocGUID);
    EXPECT_EQ(run.text("/d:forestDevelopmentProject/d:serviceInfo/ct:guid"), run.writer->DocGUID);
    EXPECT_EQ(run.text("/d:forestDevelopmentProject/d:serviceInfo/ct:version"), "5.2.1");
}

TEST(DevelopmentProjectXml, RootDeclaresEveryPrefixAndChildrenComeInOrder) {
    XmlRun run;
    ASSERT_TRUE(run.written);
    const xml::Element root = run.doc.root();
    EXPECT_EQ(root.name(), "forestDevelopmentProject");
    EXPECT_EQ(root.namespaceUri(), DevelopmentProjectNamespace());
    QStringList names;
    for (const xml::Element& e : root.children()) {
        names << e.name();
    }
    EXPECT_EQ(names,
              QStringList({"serviceInfo", "preamble", "general", "forestUse", "attachments"}));
    QStringList general;
    for (const xml::Element& e : root.firstChild("general").children()) {
        general << e.name();
    }
    EXPECT_EQ(general,
              QStringList({"forestUser", "usageType", "surveyWorkBool", "contract", "usePeriod",
                           "executiveAuthority", "regulations", "validityPeriod", "developer",
                           "yearForestManagement", "comments", "info", "objects", "measures"}));
    // An empty project is valid as well: the groups are there, the sections are not.
    EXPECT_EQ(run.valid(), QString());
}

TEST(DevelopmentProjectXml, HeaderValues) {
    XmlRun run;
    ASSERT_TRUE(run.written);
    const QString p = "/d:forestDevelopmentProject/d:preamble/";
    const QString g = "/d:forestDevelopmentProject/d:general/";
    EXPECT_EQ(run.text(p + "d:totalArea"), "125.5");
    EXPECT_EQ(run.text(p + "d:contract/ct:date"), "2024-03-01");
    EXPECT_EQ(run.text(p + "d:contract/ct:registrationDate"), "2024-03-15");
    EXPECT_EQ(run.count(p + "d:basisForChange"), 0);
    // Paragraphs of blanks only leave no row.
    EXPECT_EQ(run.count(p + "d:introduction/d:row"), 1);
    EXPECT_EQ(run.text(p + "d:introduction/d:row/cm:text"), "Проект разработан на десять лет.");
    EXPECT_EQ(run.text(g + "d:surveyWorkBool"), "true");
    EXPECT_EQ(run.text(g + "d:usePeriod/cm:perpetual"), "false");
    EXPECT_EQ(run.text(g + "d:usePeriod/cm:amountMonths"), "0");
    EXPECT_EQ(run.text(g + "d:executiveAuthority/@name"), "Министерство лесного хозяйства");
    EXPECT_EQ(run.text(g + "d:validityPeriod"), "2034-12-31");
    const QString user = g + "d:forestUser/cm:partner/ct:juridicalPerson/";
    EXPECT_EQ(run.text(user + "ct:inn"), "7701234567");
    EXPECT_EQ(run.text(user + "ct:ogrn"), "1027700132195");
    EXPECT_EQ(run.text(user + "ct:contactInformation"),
              "Телефон: +7 900 000-00-00, e-mail: les@example.ru");
    const QString signer = g + "d:forestUser/cm:signerData/";
    EXPECT_EQ(run.text(signer + "ct:employee/ct:basisAuthority"), "Доверенность");
    EXPECT_EQ(run.text(signer + "ct:employee/ct:date"), "2024-01-10");
    EXPECT_EQ(run.text(signer + "ct:date"), "2024-04-01");
    // Both partners carry the header's signing date and organisation.
    EXPECT_EQ(run.text(g + "d:developer/cm:signerData/ct:organization"), "ООО \"Лес\"");
    EXPECT_EQ(run.count(g + "d:developer/cm:partner/ct:juridicalPerson/ct:ogrn"), 0);
}

TEST(DevelopmentProjectXml, ContactInformationOfPhoneOrMail) {
    struct Case {
        const char* phone;
        const char* mail;
        const char* expected;  // nullptr: no element
    } cases[] = {{"1", nullptr, "Телефон: 1"},
                 {nullptr, "a@b", "e-mail: a@b"},
                 {"1", "a@b", "Телефон: 1, e-mail: a@b"},
                 {" ", nullptr, nullptr}};
    for (const Case& c : cases) {
        XmlRun run(QString(),
                   QStringLiteral("UPDATE Partners SET Emp_Phone = %1, Emp_Email = %2 WHERE ID = 1")
                       .arg(c.phone ? QStringLiteral("'%1'").arg(c.phone) : "NULL",
                            c.mail ? QStringLiteral("'%1'").arg(c.mail) : "NULL"));
        const QString path =
            "/d:forestDevelopmentProject/d:general/d:forestUser/cm:partner/"
            "ct:juridicalPerson/ct:contactInformation";
        if (c.expected) {
            EXPECT_EQ(run.text(path), QString::fromUtf8(c.expected));
        } else {
            EXPECT_EQ(run.count(path), 0);
        }
    }
}

TEST(DevelopmentProjectXml, OnlyTheFirstMissingValueIsReported) {
    // Position and grounds both missing: only the first is named; the INN after it still is.
    XmlRun run(QString(),
               "UPDATE ForestDevelopmentProject SET Position = '  ', Grounds = NULL; "
               "UPDATE Partners SET Inn = '12' WHERE ID = 1;");
    ASSERT_TRUE(run.written);
    EXPECT_FALSE(run.writer->CheckOK);
    const QStringList texts = run.fake.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join("\n").toStdString();
    EXPECT_EQ(texts[0], "Не заполнено поле \"Описание местоположения лесного участка\".");
    EXPECT_TRUE(texts[1].startsWith("Неправильный ИНН лесопользователя (юр. лица): \"12\""));
    EXPECT_EQ(run.fake.messages[0].caption, "Ошибка");
    // Written all the same, empty.
    EXPECT_EQ(run.count("/d:forestDevelopmentProject/d:preamble/d:position"), 1);
    EXPECT_EQ(run.text("/d:forestDevelopmentProject/d:preamble/d:position"), "");
}

TEST(DevelopmentProjectXml, PatternChecks) {
    struct Case {
        int type;
        const char* inn;
        const char* ogrn;
        const char* message;  // the start of the one message expected; nullptr: none
    } cases[] = {
        {0, "7701234567", nullptr, nullptr},
        // The pattern need only occur somewhere in the value.
        // (the schema still refuses such a value).
        {0, "x7701234567y", nullptr, nullptr},
        {0, "", nullptr, "Неправильный ИНН лесопользователя (юр. лица): \"\""},
        {0, "7701234567", "12", "Неправильный ОГРН лесопользователя (юр. лица): \"12\""},
        {1, "770123456789", nullptr, nullptr},
        {1, "7701234567", nullptr, "Неправильный ИНН лесопользователя (физ. лица)"},
        {2, "000123456789", "304770000000012", nullptr},
        {2, "123", nullptr, "Неправильный ИНН лесопользователя (ИП)"},
        {2, "000123456789", "9", "Неправильный ОГРН лесопользователя (ИП)"},
    };
    for (const Case& c : cases) {
        // The physical person and the entrepreneur need their names and identity document
        // so that no missing value comes first.
        XmlRun run(
            QString(),
            QStringLiteral("INSERT INTO Documents (ID, Doc_Type, Doc_Name, Doc_Series, Doc_Number) "
                           "VALUES (3, 2, 'Паспорт', '45 01', '123456'); "
                           "UPDATE Partners SET PartnerType_ID = %1, Inn = '%2', Ogrn = %3, "
                           "FirstName = 'Олег', LastName = 'Иванов', Document_ID = 3 WHERE ID = 1")
                .arg(c.type)
                .arg(QString::fromUtf8(c.inn),
                     c.ogrn ? QStringLiteral("'%1'").arg(c.ogrn) : QStringLiteral("NULL")));
        SCOPED_TRACE(c.inn);
        if (c.message) {
            ASSERT_EQ(run.fake.messages.size(), 1) << run.fake.texts().join("\n").toStdString();
            EXPECT_TRUE(run.fake.texts()[0].startsWith(QString::fromUtf8(c.message)))
                << run.fake.texts()[0].toStdString();
            EXPECT_FALSE(run.writer->CheckOK);
        } else {
            EXPECT_TRUE(run.fake.messages.isEmpty()) << run.fake.texts().join("\n").toStdString();
            EXPECT_EQ(run.valid().isEmpty(), QString::fromUtf8(c.inn).front().isDigit());
        }
    }
}

TEST(DevelopmentProjectXml, PartnersOfOtherOrMissingKinds) {
    // An unknown kind: an empty partner element, nothing reported.
    XmlRun other(QString(), "UPDATE Partners SET PartnerType_ID = 5 WHERE ID = 1");
    EXPECT_TRUE(other.fake.messages.isEmpty());
    EXPECT_EQ(other.count("/d:forestDevelopmentProject/d:general/d:forestUser/cm:partner/*"), 0);
    // The schema does not accept a partner without a person.
    EXPECT_NE(other.valid(), QString());

    // No forest user at all: one finding that names the field, not the values it leaves
    // empty.
    XmlRun missing(QString(), "UPDATE ForestDevelopmentProject SET Partner_ID = NULL");
    EXPECT_EQ(missing.fake.texts(), QStringList({"Не заполнено поле \"Лесопользователь\"."}));
    EXPECT_FALSE(missing.writer->CheckOK);
}

// The developer is another party than the forest user (who is complete here): each finding
// about him names him, and a developer not chosen is one finding.
TEST(DevelopmentProjectXml, TheDevelopersFindingsNameTheDeveloper) {
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"UPDATE ForestDevelopmentProject SET Developer_ID = NULL",
         "Не заполнено поле \"Разработчик проекта\"."},
        // A developer deleted after he was chosen is not chosen either.
        {"UPDATE ForestDevelopmentProject SET Developer_ID = 77",
         "Не заполнено поле \"Разработчик проекта\"."},
        {"UPDATE Partners SET Inn = '12' WHERE ID = 2",
         "Неправильный ИНН разработчика проекта (юр. лица): \"12\"\r\n\r\nИНН юр. лица "
         "должен состоять из 10 цифр (только цифры без пробелов и дефисов)."},
        {"UPDATE Partners SET Ogrn = '9' WHERE ID = 2",
         "Неправильный ОГРН разработчика проекта (юр. лица): \"9\"\r\n\r\nОГРН должен "
         "состоять из 13 или 15 цифр (только цифры без пробелов и дефисов)."},
        {"UPDATE Partners SET Org_Name = ' ' WHERE ID = 2",
         "Не заполнено поле \"Наименование юридического лица, разработчика проекта (включая "
         "организационно-правовую форму)\"."},
        {"UPDATE Partners SET PartnerType_ID = 1, FirstName = 'Анна', LastName = 'Смирнова', "
         "Inn = '770712345678' WHERE ID = 2",
         "Не заполнено поле \"Наименование документа, удостоверяющего личность разработчика "
         "проекта\"."},
        {"UPDATE Partners SET PartnerType_ID = 2, FirstName = NULL, Inn = '770712345678' WHERE "
         "ID = 2",
         "Не заполнено поле \"Имя разработчика проекта (ИП)\"."},
        {"INSERT INTO Documents (ID, Doc_Type, Doc_Name, Doc_Series, Doc_Number) VALUES (3, 2, "
         "'Паспорт', '45 01', '123456'); UPDATE Partners SET PartnerType_ID = 1, FirstName = "
         "'Анна', LastName = 'Смирнова', Document_ID = 3, Inn = '77' WHERE ID = 2",
         "Неправильный ИНН разработчика проекта (физ. лица): \"77\"\r\n\r\nИНН физ. лица "
         "должен состоять из 12 цифр (только цифры без пробелов и дефисов)."},
        {"UPDATE Partners SET Emp_FirstName = NULL WHERE ID = 2",
         "Не заполнено поле \"Имя подписанта документа от разработчика проекта\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        XmlRun run(QString(), QString::fromUtf8(c.sql));
        ASSERT_TRUE(run.written);
        EXPECT_EQ(run.fake.texts(), QStringList({QString::fromUtf8(c.message)}));
        EXPECT_FALSE(run.writer->CheckOK);
        EXPECT_FALSE(run.fake.texts().join("\n").contains("лесопользовател"));
    }
}

// The subject set after the authority was chosen: an authority the dictionary ties to another
// subject is reported with both; one tied to the project's subject, or to none, is not.
TEST(DevelopmentProjectXml, AnAuthorityOfAnotherSubjectIsReported) {
    const QString place =
        "UPDATE d_ExAuthorities SET Subject_ID = '50' WHERE ID = 'xA1'; "
        "UPDATE ForestDevelopmentProject SET Subject_ID = '%1';";
    XmlRun other(QString(), place.arg("29"));
    ASSERT_TRUE(other.written);
    EXPECT_FALSE(other.writer->CheckOK);
    EXPECT_EQ(other.fake.texts(),
              QStringList({"Орган государственной власти \"Министерство лесного хозяйства (xA1)\" "
                           "не относится к субъекту РФ \"Архангельская область (29)\", указанному "
                           "в заголовке документа: по справочнику это субъект РФ \"Московская "
                           "область (50)\"."}));
    XmlRun same(QString(), place.arg("50"));
    EXPECT_TRUE(same.writer->CheckOK) << same.fake.texts().join("\n").toStdString();
    XmlRun untied(QString(), "UPDATE ForestDevelopmentProject SET Subject_ID = '29';");
    EXPECT_TRUE(untied.writer->CheckOK) << untied.fake.texts().join("\n").toStdString();
}

// The contract is written twice (the preamble and the general part): its missing date is one
// finding, told once.
TEST(DevelopmentProjectXml, ContractWithoutDateIsReportedOnce) {
    XmlRun run(QString(), "UPDATE Documents SET Doc_Date = NULL WHERE ID = 1");
    const QString text = "Не указана дата договора аренды лесного участка или иного документа.";
    EXPECT_EQ(run.fake.texts(), QStringList({text}));
    EXPECT_FALSE(run.writer->CheckOK);
    EXPECT_EQ(run.count("/d:forestDevelopmentProject/d:preamble/d:contract/ct:date"), 1);
    EXPECT_EQ(run.text("/d:forestDevelopmentProject/d:preamble/d:contract/ct:date"), "");
}

TEST(DevelopmentProjectXml, StoredDatesThatAreNotDatesAreReportedAndTheRunGoesOn) {
    const QString p = "/d:forestDevelopmentProject/d:preamble/";
    const QString g = "/d:forestDevelopmentProject/d:general/";
    struct Case {
        const char* change;
        QString xpath;
        const char* written;
        QStringList messages;
    };
    const Case cases[] = {
        // The form the dialogs show is a date.
        {"UPDATE ForestDevelopmentProject SET ValidityPeriod = '31.12.2034'",
         g + "d:validityPeriod",
         "2034-12-31",
         {}},
        {"UPDATE ForestDevelopmentProject SET ValidityPeriod = '31.12.2034x'",
         g + "d:validityPeriod",
         "",
         {"Неправильная дата в поле \"Срок действия проекта освоения лесов\": "
          "\"31.12.2034x\"."}},
        {"UPDATE ForestDevelopmentProject SET Contract_RegDate = '2024-02-31'",
         p + "d:contract/ct:registrationDate",
         "",
         {"Неправильная дата в поле \"Дата государственной регистрации договора\": "
          "\"2024-02-31\"."}},
        {"UPDATE Documents SET Doc_Date = '0000-00-00' WHERE ID = 1",
         p + "d:contract/ct:date",
         "",
         {"Неправильная дата в поле \"Дата договора\": \"0000-00-00\"."}},
    };
    for (const Case& c : cases) {
        XmlRun run(QString(), QString::fromUtf8(c.change));
        ASSERT_TRUE(run.written) << c.change;
        EXPECT_EQ(run.fake.texts().mid(0, c.messages.size()), c.messages) << c.change;
        EXPECT_EQ(run.writer->CheckOK, c.messages.isEmpty()) << c.change;
        EXPECT_EQ(run.text(c.xpath), QString::fromUtf8(c.written)) << c.change;
    }
}

TEST(DevelopmentProjectXml, AttachmentsAreSavedBesideTheDocument) {
    XmlRun run(QString(),
               "INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
               "File_Sign) VALUES "
               "(10, 3, 'Схема', 'scheme.pdf', 'pdf', X'255044460A', X'01020304'), "
               "(11, 3, 'Без файла', 'none.pdf', 'pdf', NULL, NULL), "
               "(12, 3, 'Путь', '..\\..\\evil.txt', 'txt', X'41', NULL), "
               "(13, 3, 'Без имени', '', 'jpg', X'42', NULL)");
    const QString files = run.project.path() + "out/files/";
    EXPECT_EQ(QFile(files + "scheme.pdf").size(), 5);
    EXPECT_TRUE(QFile::exists(files + "scheme.pdf.sig"));
    // Only the last component of a stored name names the file.
    EXPECT_TRUE(QFile::exists(files + "evil.txt"));
    EXPECT_FALSE(QFile::exists(run.project.path() + "evil.txt"));
    const QString a = "/d:forestDevelopmentProject/d:attachments/";
    EXPECT_EQ(run.count(a + "d:file"), 3);
    EXPECT_EQ(run.text(a + "d:file[1]/ct:name"), "scheme.pdf");
    EXPECT_EQ(run.text(a + "d:file[1]/ct:signature"), "AQIDBA==");
    EXPECT_EQ(run.text(a + "d:file[3]/ct:id"), "");
    EXPECT_EQ(run.fake.texts(),
              QStringList({"Не указано имя файла образа документа \"Без имени\"."}));
    EXPECT_FALSE(run.writer->CheckOK);
}

// Two documents whose names reduce to one ("a/plan.pdf", "b\\plan.pdf") lie in "files" as
// two files with their own bytes and signatures, each entry naming its own file.
TEST(DevelopmentProjectXml, AttachmentsOfOneNameKeepTheirOwnFiles) {
    XmlRun run(QString(),
               "INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
               "File_Sign) VALUES "
               "(10, 3, 'План А', 'a/plan.pdf', 'pdf', X'41', X'01'), "
               "(11, 3, 'План Б', 'b\\plan.pdf', 'pdf', X'42', X'02')");
    ASSERT_TRUE(run.written);
    EXPECT_TRUE(run.writer->CheckOK) << run.fake.texts().join("\n").toStdString();
    EXPECT_EQ(run.valid(), QString());
    const QString files = run.project.path() + "out/files/";
    const QString a = "/d:forestDevelopmentProject/d:attachments/";
    ASSERT_EQ(run.count(a + "d:file"), 2);
    EXPECT_EQ(run.text(a + "d:file[1]/ct:id"), "plan.pdf");
    EXPECT_EQ(run.text(a + "d:file[1]/ct:name"), "plan.pdf");
    EXPECT_EQ(run.text(a + "d:file[2]/ct:id"), "plan (2).pdf");
    EXPECT_EQ(run.text(a + "d:file[2]/ct:name"), "plan (2).pdf");
    EXPECT_EQ(run.text(a + "d:file[2]/ct:signature"), "Ag==");
    QFile first(files + "plan.pdf"), second(files + "plan (2).pdf");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "A");
    EXPECT_EQ(second.readAll(), "B");
    QFile sig(files + "plan (2).pdf.sig");
    ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
    EXPECT_EQ(sig.readAll(), "\x02");
    EXPECT_EQ(QDir(files).entryList(QDir::Files).size(), 4);
}

// Names equal but for letter case are one name in a package (FAT, exFAT, ZIPs unpacked on
// Windows), and a stored name is made safe before its file and its entry are written.
TEST(DevelopmentProjectXml, EveryAttachmentEntryNamesAFileOfThePackage) {
    XmlRun run(QString(),
               "INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
               "File_Sign) VALUES "
               "(10, 3, 'План А', 'План.pdf', 'pdf', X'41', X'01'), "
               "(11, 3, 'План Б', 'ПЛАН.PDF', 'pdf', X'42', X'02'), "
               "(12, 3, 'Схема', 'scheme.pdf. ', 'pdf', X'43', NULL), "
               "(13, 3, 'Карта', '*?', 'pdf', X'44', NULL)");
    ASSERT_TRUE(run.written);
    const QString files = run.project.path() + "out/files/";
    const QString a = "/d:forestDevelopmentProject/d:attachments/";
    EXPECT_EQ(run.text(a + "d:file[1]/ct:name"), "План.pdf");
    EXPECT_EQ(run.text(a + "d:file[2]/ct:name"), "ПЛАН (2).PDF");
    EXPECT_EQ(run.text(a + "d:file[2]/ct:id"), "ПЛАН (2).PDF");
    EXPECT_EQ(run.text(a + "d:file[3]/ct:name"), "scheme.pdf");
    QStringList onDisk = QDir(files).entryList(QDir::Files | QDir::Hidden);
    onDisk.sort();
    QStringList expected = {"План.pdf", "План.pdf.sig", "ПЛАН (2).PDF", "ПЛАН (2).PDF.sig",
                            "scheme.pdf"};
    expected.sort();
    EXPECT_EQ(onDisk, expected);
    EXPECT_EQ(run.fake.texts(),
              QStringList({"Недопустимое имя файла образа документа \"Карта\": \"*?\"."}));
    EXPECT_FALSE(run.writer->CheckOK);
}

// A disk that fills while the document is written (its attachment fitted): the earlier run's
// document, attachment and signature stay as they were, and no new file takes a name.
TEST(DevelopmentProjectXml, AFullDiskKeepsTheEarlierRunsFilesWhole) {
    ui::testing::FakeServices fake;
    dptest::Project project;
    project.exec(
        "INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
        "File_Sign) VALUES (10, 3, 'Схема', 'scheme.pdf', 'pdf', X'255044460A', X'01020304')");
    const QString out = project.path() + "out/";
    QDir().mkpath(out + "files");
    testsupport::writeAll(out + "forestDevelopmentProject.xml", "<earlier/>");
    testsupport::writeAll(out + "files/scheme.pdf", "earlier scheme");
    testsupport::writeAll(out + "files/scheme.pdf.sig", "earlier sig");
    TdmFDac dm(nullptr, 0, project.path());
    dm.dbFile = project.dbFile();
    ASSERT_TRUE(dm.Connect());
    fake.saveNames.push_back(project.path() + "out");
    TXmlDevelopmentProject writer(dm, 1);
    {
        testsupport::FaultyFileLayer device;
        device.spaceLeft = 5 + 4 + 1000;
        try {
            xmlcommon::testing::createXmlAsDialog(writer);
            ADD_FAILURE() << "the run did not fail";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(),
                      QString("Недостаточно места на диске: файл \"%1\" не записан. Ни один файл "
                              "выгрузки не заменен: прежние файлы папки \"%2\" сохранены без "
                              "изменений.")
                          .arg(out + "forestDevelopmentProject.xml", project.path() + "out"));
        }
    }
    EXPECT_EQ(testsupport::readAll(out + "forestDevelopmentProject.xml"), "<earlier/>");
    EXPECT_EQ(testsupport::readAll(out + "files/scheme.pdf"), "earlier scheme");
    EXPECT_EQ(testsupport::readAll(out + "files/scheme.pdf.sig"), "earlier sig");
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"files", "forestDevelopmentProject.xml"}));
    EXPECT_TRUE(writer.XmlFile.isEmpty());
}

TEST(DevelopmentProjectXml, CancelledChoiceCreatesNothing) {
    ui::testing::FakeServices fake;
    dptest::Project project;
    TdmFDac dm(nullptr, 0, project.path());
    dm.dbFile = project.dbFile();
    ASSERT_TRUE(dm.Connect());
    fake.saveNames.push_back(QString());
    EXPECT_EQ(RunDevelopmentProjectXml(dm, 1), DevelopmentProjectXmlResult::Cancelled);
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST(DevelopmentProjectXml, CommandReportsTheOutcome) {
    struct Case {
        const char* sql;
        DevelopmentProjectXmlResult result;
        const char* last;
        int errors;  // messages captioned "Ошибка" before the notice
        bool schemaMissing = false;
    } cases[] = {
        {"", DevelopmentProjectXmlResult::Written, "Создание xml-файла успешно завершено.", 0},
        // A reported error: written, not validated.
        {"UPDATE ForestDevelopmentProject SET Regulations = NULL",
         DevelopmentProjectXmlResult::WrittenWithErrors, "Создание xml-файла выполнено с ошибками.",
         1},
        // Not reported by the writer, caught by the schema: an unknown kind of partner.
        {"UPDATE Partners SET PartnerType_ID = 7 WHERE ID = 2",
         DevelopmentProjectXmlResult::WrittenWithErrors, "Создание xml-файла выполнено с ошибками.",
         1},
        // A finding the document holds in two places is one error box.
        {"UPDATE Documents SET Doc_Date = NULL WHERE ID = 1",
         DevelopmentProjectXmlResult::WrittenWithErrors, "Создание xml-файла выполнено с ошибками.",
         1},
        // A file that could not be checked is no file checked.
        {"", DevelopmentProjectXmlResult::WrittenWithErrors,
         "Создание xml-файла выполнено с ошибками.", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ui::testing::FakeServices fake;
        dptest::Project project;
        if (c.sql[0] != '\0') {
            project.exec(QString::fromUtf8(c.sql));
        }
        if (c.schemaMissing) {
            // The project's schema folder is a link to the staged one: only the link goes.
            ASSERT_TRUE(QFile::remove(project.path() + QStringLiteral("Схемы")));
        }
        TdmFDac dm(nullptr, 0, project.path());
        dm.dbFile = project.dbFile();
        ASSERT_TRUE(dm.Connect());
        fake.saveNames.push_back(project.path() + "out/");
        EXPECT_EQ(RunDevelopmentProjectXml(dm, 1), c.result);
        ASSERT_EQ(fake.messages.size(), c.errors + 1) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(fake.messages.last().caption, "Информация");
        EXPECT_EQ(fake.messages.last().text, QString::fromUtf8(c.last));
        if (c.errors > 0) {
            EXPECT_EQ(fake.messages[0].caption, "Ошибка");
        }
        if (c.schemaMissing) {
            EXPECT_TRUE(fake.messages[0].text.startsWith(
                QStringLiteral("Не удается загрузить XSD-схему \"%1")
                    .arg(project.path() + DevelopmentProjectXsd())))
                << fake.messages[0].text.toStdString();
        }
    }
}

// No box of the command waits while the export holds the project: at every box (the missing
// value, then the outcome) the person at another workplace stores an edit of the header.
TEST(DevelopmentProjectXml, AnotherWorkplaceStoresItsEditWhileEachBoxOfTheCommandWaits) {
    ui::testing::FakeServices fake;
    dptest::Project project;
    project.exec(QStringLiteral("UPDATE ForestDevelopmentProject SET Regulations = NULL"));
    TdmFDac dm(nullptr, 0, project.path());
    dm.dbFile = project.dbFile();
    ASSERT_TRUE(dm.Connect());
    fake.saveNames.push_back(project.path() + "out/");
    QStringList refused;
    fake.whileShown = [&](const ui::testing::FakeServices::Message& m) {
        const QString why = forestrytest::storeFromAnotherWorkplace(
            project.dbFile(),
            QStringLiteral("UPDATE ForestDevelopmentProject SET BasisForChange = 'их'"));
        if (!why.isEmpty()) {
            refused << m.text + QStringLiteral(" -> ") + why;
        }
    };
    EXPECT_EQ(RunDevelopmentProjectXml(dm, 1), DevelopmentProjectXmlResult::WrittenWithErrors);
    EXPECT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
    EXPECT_TRUE(refused.isEmpty()) << refused.join("\n").toStdString();
}

TEST(DevelopmentProjectXml, MalformedValuesAreRefusedByTheSchema) {
    // Values the writer passes on as they are stored; the validation names them.
    struct Case {
        const char* sql;
        const char* element;
    } cases[] = {
        {"INSERT INTO Pol_ListQuartersTaxationUnit (Forestry_ID, Quarter, Area) VALUES ('xF1', "
         "'1', 'много')",
         "area"},
        {"INSERT INTO Pol_ObjectVolume (Forestry_ID, Quarter, Object_ID, Year) VALUES ('xF1', '1', "
         "'xO1', 'в 2025')",
         "year"},
        {"UPDATE Partners SET Ogrn = '10277001321951' WHERE ID = 1", "ogrn"},
    };
    for (const Case& c : cases) {
        XmlRun run(QString::fromUtf8(c.sql));
        SCOPED_TRACE(c.sql);
        QString errors = run.valid();
        EXPECT_TRUE(errors.startsWith("Ошибка XML-файла:\r\n" + run.writer->XmlFile + "\r\n\r\n"));
        EXPECT_TRUE(errors.remove("\r\n").contains("}" + QString::fromUtf8(c.element) + "'"))
            << errors.toStdString();
    }
}

// A NULL among the values that the summaries group by is a group of its own: the nested list
// of that group holds the rows that its sums count.
TEST(DevelopmentProjectXml, NullGroupValuesKeepTheirRows) {
    struct Case {
        const char* sql;
        const char* rows;  // the rows of the nested lists that must hold the inserted row
        int count;
    } cases[] = {
        // Wood: a NULL form of cutting, under its special purpose and under all of them.
        {"INSERT INTO Pol_WoodVolume (SpecialPurpose_ID, FormCutting, TypeCutting_ID, Farm_ID, "
         "Area) VALUES ('x1', NULL, 'xW1', 'xH1', 5)",
         "//vcw:typeCuttingInfo/vcw:row/vcw:farmInfo/vcw:row", 2},
        {"INSERT INTO Pol_WoodOnAgriculturalLandsVolume (SpecialPurpose_ID, FormCutting, "
         "TypeCutting_ID, Farm_ID, Area) VALUES (NULL, 'Сплошная', NULL, 'xH1', 5)",
         "//vcw:typeCuttingInfo/vcw:row/vcw:farmInfo/vcw:row", 2},
        {"INSERT INTO Pol_WoodLocation (Forestry_ID, Quarter, SpecialPurpose_ID, Tree_ID, "
         "FormCutting, TypeCutting_ID, Area, ReforestationMethod) VALUES ('xF1', '1', NULL, "
         "'xP1', 'Сплошная', 'xW1', 1, 'Посадка')",
         "//lcw:specialPurposeInfo/lcw:row/lcw:locationInfo/lcw:row", 1},
        // Information: a NULL special purpose, a category of no group (a farm of NULL: the
        // test of the average taxation rates).
        {"INSERT INTO Pol_DistributionSpecialPurpose (SpecialPurpose_ID, ProtectionCategory_ID, "
         "Area) VALUES (NULL, 'xC1', 5)",
         "//dsp:groupInfo/dsp:row/dsp:protectionCategoryInfo/dsp:row", 1},
        {"INSERT INTO d_ProtectionCategories (ID, Content, ProtectionGroup_ID) VALUES ('xC9', "
         "'Без группы', NULL); INSERT INTO Pol_DistributionSpecialPurpose (SpecialPurpose_ID, "
         "ProtectionCategory_ID, Area) VALUES ('x1', 'xC9', 5)",
         "//dsp:groupInfo/dsp:row/dsp:protectionCategoryInfo/dsp:row", 1},
        // Measures (prevention and forest care: their own tests).
        {"INSERT INTO Pol_SanitaryRecreational (Forestry_ID, Quarter, SanRecreationalMeasure_ID, "
         "SpecialPurpose_ID, Area, Year, Rationale) VALUES ('xF1', '1', 'xE1', NULL, 1, 2025, "
         "'Усыхание')",
         "//san:specialPurposeInfo/san:row/san:sanritaryRecreationalMeasureInfo/san:row", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        XmlRun run(QString::fromUtf8(c.sql));
        ASSERT_TRUE(run.written);
        EXPECT_EQ(run.count(QString::fromUtf8(c.rows)), c.count);
    }
}

TEST(DevelopmentProjectXml, ValidationReasonIsWrappedAt55) {
    EXPECT_EQ(devproject::wrapReason(QString(55, 'a')), QString(55, 'a') + "\r\n");
    EXPECT_EQ(devproject::wrapReason(QString(54, 'a')), QString(54, 'a'));
    // A reason's own line break starts the count anew.
    EXPECT_EQ(devproject::wrapReason("ab\r\n" + QString(55, 'c')),
              "ab\r\n" + QString(54, 'c') + "\r\nc");
}

TEST(DevelopmentProjectXml, ExistingFolderIsReused) {
    dptest::Project project;
    QDir().mkpath(project.path() + "out/files");
    testsupport::writeAll(project.path() + "out/forestDevelopmentProject.xml", "old");
    ui::testing::FakeServices fake;
    TdmFDac dm(nullptr, 0, project.path());
    dm.dbFile = project.dbFile();
    ASSERT_TRUE(dm.Connect());
    TXmlDevelopmentProject writer(dm, 1);
    fake.saveNames.push_back(project.path() + "out");
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(writer));
    EXPECT_NE(testsupport::readAll(writer.XmlFile), QByteArray("old"));
}

}  // namespace
