// The skeleton on a connection module: blocks read from a real project database file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "platform/db/tests/fixture.h"
#include "platform/testsupport/printers.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/common/xml_writer.h"
#include "reports/xml_common/testing/as_dialog.h"

namespace {

using namespace periodic;

// Fixture rows appended after the schema scripts. Documents 1 and 2 serve as the contract and the
// employee's authority. Documents 3 and 4 carry file bytes, and 3 also has a signature. Document 5
// has bytes but no file name. Document 6 stores its date in the dd.MM.yyyy form. Document 7 has a
// padded series and name and an empty number. Partner 2 has an 11-digit INN, and attachment row 14
// points at no document. The forestry code '05' is text, so a lost leading zero would show.
const char kRows[] = R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Series, Doc_Name, Doc_Date, File_Name,
                       File_Ext, File_Obj, File_Sign) VALUES
  (1, 1, '12/3', NULL, 'Договор аренды', '2020-01-15', NULL, NULL, NULL, NULL),
  (2, 1, '7', NULL, 'Доверенность', '2023-05-04', NULL, NULL, NULL, NULL),
  (3, 3, NULL, NULL, 'Схема', NULL, '../x.bin', 'bin', X'00FF0D0A1A', X'0102FF'),
  (4, 3, NULL, NULL, 'План', NULL, 'C:\docs\plan.pdf', 'pdf', X'25504446', NULL),
  (5, 3, NULL, NULL, 'Без файла', NULL, NULL, 'txt', X'00', NULL),
  (6, 1, '9', NULL, 'Договор', '15.01.2020', NULL, NULL, NULL, NULL),
  (7, 2, '', ' 45 01 ', ' Паспорт ', NULL, NULL, NULL, NULL, NULL);
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, FirstName, LastName, Inn, Ogrn, Document_ID,
                      Emp_FirstName, Emp_LastName, Emp_Post, Emp_Document_ID, Emp_Phone,
                      Emp_Email, Emp_Address) VALUES
  (1, 0, 'ООО Лес', NULL, NULL, '7701234567', '1027700132195', NULL, 'Иван', 'Петров',
   'Директор', 2, '12', NULL, 'Москва'),
  (2, 0, 'ООО Ошибка', NULL, NULL, '77012345678', NULL, NULL, 'Иван', 'Петров', NULL, NULL,
   NULL, NULL, NULL),
  (3, 1, NULL, 'Анна', 'Сидорова', '770123456789', NULL, 7, NULL, NULL, NULL, NULL, '5', NULL,
   NULL);
INSERT INTO d_Forestries (ID, Content) VALUES ('05', 'Лесничество');
INSERT INTO FUR_Header (ID, DateBegin, DateEnd, ExAuthority_ID, Forestry_ID, Partner_ID,
                        Signer_Date, Contract_ID, Contract_RegNumber, Contract_RegDate) VALUES
  (1, '2024-01-01', '2024-12-31', '1', '05', 1, '2024-12-31', 1, NULL, '2020-02-01');
INSERT INTO FUR_WoodHarvesting (ID, Forestry_ID, SubForestry_ID, Quarter, TaxationUnit,
                                CuttingArea, AreaSquare, AreaCutting, Value) VALUES
  (7, '05', NULL, '12', NULL, '3', 1.5, 0.0, 2.0);
INSERT INTO FUR_Attachments (ID, Attachment_ID) VALUES (11, 3), (12, 4), (13, 5), (14, NULL);
)";

// Builds the project database in dir from the four schema scripts of the source tree, followed by
// the fixture rows, and returns the path of the new file.
QString projectDatabase(const testsupport::TempDir& dir) {
    QByteArray sql;
    for (const char* file : {"data/sql/exchange.sql", "data/sql/shared.sql",
                             "data/sql/use_report.sql", "data/sql/reproduction.sql"}) {
        sql +=
            testsupport::readAll(QStringLiteral(FORESTRY_SOURCE_DIR) + QString::fromLatin1(file));
        // The newline keeps the last line of one script apart from the first line of the next, for
        // a script that ends without one.
        sql += "\n";
    }
    // The rows come last because their INSERTs need the tables the scripts create.
    sql += kRows;
    return dbtest::makeDatabase(dir, sql.constData(), QStringLiteral("forestry.db"));
}

// A small use report over the fixture: the header blocks, one wood harvesting section and
// the attachments.
class UseReportLike : public TXmlPeriodicWriter {
  public:
    // partner is a Partners ID and contract a Documents ID as text. The profile defaults to the
    // use report; the reproduction test passes its own profile.
    UseReportLike(TdmFDac* dm, qint64 partner, QString contract,
                  const TXmlDocumentProfile& p = usageReportProfile())
        : TXmlPeriodicWriter(p, dm), partner_(partner), contract_(std::move(contract)) {}

  protected:
    // Appends the sections in the order the schema's sequence requires: service info, header, one
    // row per wood harvesting record, the two empty sections, then attachments. A section out of
    // this order fails schema validation.
    void xml_Sections(xml::Element root) override {
        xml_serviceInfo(root);
        // The fixture holds a single FUR_Header row, so the fields read below are that row's.
        const auto hdr = dm->OpenSQL(QStringLiteral("Select * From FUR_Header"));
        xml::Element header = root.appendChild(QStringLiteral("header"));
        xml_tag_ref(header, "executiveAuthority", "Орган",
                    hdr->fieldByName("ExAuthority_ID").asString(), "Орган", 0, {rtIsRequired});
        const QString forestry = hdr->fieldByName("Forestry_ID").asString();
        // The name is looked up in d_Forestries by the code kept as text, so '05' is written with
        // its zero and its name.
        xml_tag_ref(header, "forestry", "Лесничество", forestry,
                    dm->GetContent("d_Forestries", "ID", forestry, "Content", false), 0,
                    {rtIsRequired});
        // Given only the Partners ID, the block reads the partner row and its employee's authority
        // document itself. That is where the ogrn, address, post and authority values checked
        // below come from.
        xml_Partner(header, partner_);
        const db::Field& begin = hdr->fieldByName("DateBegin");
        const db::Field& end = hdr->fieldByName("DateEnd");
        // Null flags travel with the dates so that an absent date is not mistaken for a default
        // QDate.
        xml_Period(header, begin.isNull(), begin.asDate(), end.isNull(), end.asDate());
        // The registration number is NULL in the fixture, so no registrationNumber element is
        // written. The registration date is passed as the stored value, which leaves the reading
        // of its form to the writer.
        xml_Contract(header, contract_, hdr->fieldByName("Contract_RegNumber").asString(),
                     hdr->fieldByName("Contract_RegDate").value());
        xml_SignerData(header, partner_, hdr->fieldByName("Signer_Date").value());

        xml::Element wh = root.appendChild(QStringLiteral("woodHarvesting"));
        // Selects every location column by name for xml_Location, with the forestry's name from
        // d_Forestries. Order By ID fixes the order of the rows.
        const auto q = dm->OpenSQL(QStringLiteral(
            "Select w.ID, w.Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = "
            "w.Forestry_ID) as Forestry, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, "
            "CuttingArea, AreaSquare, AreaCutting, Value From FUR_WoodHarvesting w Order By ID"));
        for (q->first(); !q->eof(); q->next()) {
            const qint64 id = q->fieldByName("ID").asInteger();
            xml::Element row = wh.appendChild(QStringLiteral("row"));
            // The record ID doubles as the row number in messages. true selects the use report's
            // form of the location, which includes the cutting area.
            xml_Location(row, *q, id, true);
            // AreaCutting is 0.0 in the fixture; being required, it is written as "0" instead of
            // being left out.
            xml_tag_num(row, "areaSquare", q->fieldByName("AreaSquare").asString(), {rtIsRequired});
            xml_tag_num(row, "areaCutting", q->fieldByName("AreaCutting").asString(),
                        {rtIsRequired});
            // Values the fixture has no columns for are fixed here, so the document still
            // validates.
            xml_tag_str(row, "farm", "Хозяйство", "Хвойное", id, {rtIsRequired});
            xml_tag_ref(row, "typeCutting", "Вид рубкИ", "2", "Сплошная", id, {rtIsRequired});
            xml_tag_ref(row, "wood", "Порода древесины", "08", "Сосна", id, {rtIsRequired});
            xml_tag_num(row, "value", q->fieldByName("Value").asString(), {rtIsRequired});
        }
        // Empty sections the schema still expects in place.
        root.appendChild(QStringLiteral("notWoodHarvesting"));
        root.appendChild(QStringLiteral("measure"));
        // With no list given, the attachments are read from FUR_Attachments and their documents.
        xml_Attachments(root);
    }

  private:
    // Partners ID handed to the partner and signer blocks.
    qint64 partner_;
    // Documents ID of the contract, as text.
    QString contract_;
};

class XmlSources : public ::testing::Test {
  protected:
    void SetUp() override {
        // The database file must exist before Connect.
        dm.dbFile = projectDatabase(dir);
        ASSERT_TRUE(dm.Connect());
        // Answers the save dialog with this folder. A second export in the same test sets a new
        // name first.
        fake.saveNames = {dir.path() + "out"};
    }
    // Evaluates against dm.xml, the document the writer built inside the connection module. d and
    // ct are bound to the profile's default namespace and its first prefixed one.
    QString eval(const QString& xpath, const TXmlDocumentProfile& p = usageReportProfile()) {
        return dm.xml.evaluate(xpath, {{"d", agencyNamespace(p.defaultNamespace)},
                                       {"ct", agencyNamespace(p.prefixes.value(0).second)}});
    }

    ui::testing::FakeServices fake;
    testsupport::TempDir dir;
    // Declared after dir, so dir is constructed first and its path is valid when dm is built.
    TdmFDac dm{nullptr, 0, dir.path()};
};

TEST_F(XmlSources, CompleteDocumentFromTheDatabase) {
    UseReportLike w(&dm, 1, "1");
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(w));
    // No message at all: the fixture is complete, so neither the missing-value rule nor the fixed
    // checks fire.
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_TRUE(w.CheckOK);
    const QString xsd = QStringLiteral(FORESTRY_SOURCE_DIR) +
                        "data/Схемы/forestry/forestUsageReport/4.1/forestUsageReport.xsd";
    // An empty string from CheckXml means the file passed the schema.
    EXPECT_EQ(w.CheckXml(xsd), "");

    // The document was built in the connection module's document.
    EXPECT_EQ(dm.xml.root().name(), "forestUsageReport");
    EXPECT_EQ(eval("string(//d:header/d:forestry/@id)"), "05");  // codes keep their zeros
    EXPECT_EQ(eval("string(//d:header/d:forestry/@name)"), "Лесничество");
    EXPECT_EQ(eval("string(//ct:juridicalPerson/ct:ogrn)"), "1027700132195");
    EXPECT_EQ(eval("string(//ct:juridicalPerson/ct:address)"), "Москва");
    EXPECT_EQ(eval("string(//ct:juridicalPerson/ct:contactInformation)"), "Телефон: 12");
    EXPECT_EQ(eval("string(//d:period/ct:begin)"), "2024-01-01");
    EXPECT_EQ(eval("string(//d:contract/ct:type)"), "Договор аренды");
    EXPECT_EQ(eval("string(//d:contract/ct:date)"), "2020-01-15");
    // A NULL registration number leaves the element out instead of writing it empty.
    EXPECT_EQ(eval("count(//d:contract/ct:registrationNumber)"), "0");
    EXPECT_EQ(eval("string(//d:contract/ct:registrationDate)"), "2020-02-01");
    EXPECT_EQ(eval("string(//ct:employee/ct:post)"), "Директор");
    // Comes from Document 2, reached through Emp_Document_ID of partner 1.
    EXPECT_EQ(eval("string(//ct:employee/ct:basisAuthority)"), "Доверенность");
    EXPECT_EQ(eval("string(//ct:employee/ct:number)"), "7");
    EXPECT_EQ(eval("string(//ct:employee/ct:date)"), "2023-05-04");
    EXPECT_EQ(eval("string(//d:signerData/ct:date)"), "2024-12-31");
    EXPECT_EQ(eval("string(//d:row/d:location/ct:forestry/@id)"), "05");
    EXPECT_EQ(eval("string(//d:row/d:location/ct:cuttingArea)"), "3");
    EXPECT_EQ(eval("string(//d:row/d:areaSquare)"), "1.5");
    EXPECT_EQ(eval("string(//d:row/d:areaCutting)"), "0");
    EXPECT_EQ(eval("string(//d:row/d:value)"), "2");

    // Attachments: byte-exact under the last component of the stored name, with the
    // signature beside and in Base64; the row without a file name is not an attachment.
    const QString files = dir.path() + "out/files/";
    // Document 3's stored name '../x.bin' is reduced to its last component and written under
    // files, never above the export folder.
    EXPECT_EQ(testsupport::readAll(files + "x.bin"), QByteArray("\x00\xff\r\n\x1a", 5));
    EXPECT_EQ(testsupport::readAll(files + "x.bin.sig"), QByteArray("\x01\x02\xff", 3));
    EXPECT_EQ(testsupport::readAll(files + "plan.pdf"), "%PDF");
    EXPECT_FALSE(QFile::exists(dir.path() + "x.bin"));
    // x.bin, its .sig and plan.pdf. Document 5 has no file name, and attachment row 14 has no
    // document.
    EXPECT_EQ(QDir(files).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(eval("count(//d:attachments/d:file)"), "2");
    EXPECT_EQ(eval("string(//d:file[1]/ct:name)"), "x.bin");
    // The signature bytes appear in the document as Base64.
    EXPECT_EQ(eval("string(//d:file[1]/ct:signature)"), "AQL/");
    EXPECT_EQ(eval("string(//d:file[2]/ct:name)"), "plan.pdf");
}

// A document deleted after it was attached: the run names the attachment by its row and field
// and ends with errors, instead of filing the package without it in silence; the other
// attachments are written.
TEST_F(XmlSources, AnAttachmentWhoseDocumentIsGoneIsReportedByRowAndField) {
    // Row 15 points at a Documents ID that does not exist.
    dm.ExecSQL("Insert Into FUR_Attachments (ID, Attachment_ID) Values (15, 99)", {}, {}, true);
    UseReportLike w(&dm, 1, "1");
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(w));
    EXPECT_FALSE(w.CheckOK);
    // The message names the attachment field and the attachment row's ID, 15.
    EXPECT_EQ(fake.texts(), QStringList{"Не найден документ поля \"Файл вложения\" в строке: 15: "
                                        "документ удален из проекта."});
    // The two good attachments are still listed.
    EXPECT_EQ(eval("count(//d:attachments/d:file)"), "2");
}

TEST_F(XmlSources, ElevenDigitInnAndMissingContractDateAreAlwaysReported) {
    // Partner 2 has an 11-digit INN.
    UseReportLike w(&dm, 2, "42");  // no such contract
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(w));
    EXPECT_FALSE(w.CheckOK);
    const QStringList texts = fake.texts();
    // Exactly two: the INN check fires first. After that, only fixed checks, such as the contract
    // date, are still shown.
    ASSERT_EQ(texts.size(), 2) << texts.join("\n").toStdString();
    EXPECT_TRUE(
        texts[0].startsWith("Неправильный ИНН лесопользователя (юр. лица): \"77012345678\""));
    // The missing contract type and number come after the first error: written empty, silent;
    // the missing contract date is a fixed check, reported all the same.
    EXPECT_EQ(texts[1], "Не указана дата договора аренды лесного участка или иного документа.");
    EXPECT_EQ(eval("string(//d:contract/ct:type)"), "");
    EXPECT_EQ(eval("string(//ct:juridicalPerson/ct:inn)"), "77012345678");
    EXPECT_EQ(eval("count(//d:contract/ct:number)"), "1");
    // The file is written despite the errors.
    EXPECT_TRUE(QFile::exists(w.XmlFile));
}

TEST_F(XmlSources, ContractDateInTheShownFormIsReadAndOneThatIsNoDateIsReported) {
    {
        // The dd.MM.yyyy form is read as a date and written as ISO.
        UseReportLike w(&dm, 1, "6");  // stored as the dialog shows it: 15.01.2020
        ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(w));
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(eval("string(//d:contract/ct:date)"), "2020-01-15");
    }
    // February 30 is not a calendar date.
    dm.ExecSQL("Update Documents Set Doc_Date = '2020-02-30' Where ID = 6", {}, {}, true);
    // The second export gets its own folder.
    fake.saveNames = {dir.path() + "out2"};
    UseReportLike w(&dm, 1, "6");
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(w));
    EXPECT_FALSE(w.CheckOK);
    ASSERT_EQ(fake.texts().size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_TRUE(fake.texts()[0].contains("\"2020-02-30\"")) << fake.texts()[0].toStdString();
    // The invalid date is reported with its stored text and written empty.
    EXPECT_EQ(eval("string(//d:contract/ct:date)"), "");
    // A bad contract date does not stop the attachments.
    EXPECT_EQ(eval("count(//d:attachments/d:file)"), "2");
}

TEST_F(XmlSources, ReproductionPartnerWithItsIdentityDocument) {
    // Partner 3 is a physical person with identity document 7. Its padded name and series are
    // written trimmed, and its empty number is reported.
    UseReportLike w(&dm, 3, "1", reproductionProfile());
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(w));
    const TXmlDocumentProfile& p = reproductionProfile();
    EXPECT_EQ(eval("string(//ct:physicalPerson/ct:identity_document/ct:name)", p), "Паспорт");
    EXPECT_EQ(eval("string(//ct:physicalPerson/ct:identity_document/ct:series)", p), "45 01");
    // In the reproduction form, the partner's phone is a direct child of the partner.
    EXPECT_EQ(eval("string(//d:partner/ct:phone)", p), "5");
    EXPECT_TRUE(fake.texts().contains(
        "Не указан номер документа, удостоверяющий личность лесопользователя."))
        << fake.texts().join("\n").toStdString();
}

}  // namespace
