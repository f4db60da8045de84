/*
 * Tests the periodic XML writer without a database. TestWriter takes its sections from a lambda
 * and exposes the protected building routines. Export pairs a temporary folder with fake UI
 * services that answer save prompts from saveNames and record every message shown. Built runs one
 * export and reloads the written file for XPath checks. The tests cover the export frame, the tag
 * routines' flag rules, the first-error message rule, each header block, attachment files and
 * their names, text escaping, reason wrapping and the root literals of the four profiles.
 */
#include "reports/periodic/common/xml_writer.h"
#include "reports/xml_common/testing/as_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "platform/base/error.h"
#include "platform/base/number.h"
#include "platform/base/save_file.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/printers.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/xml/schema.h"

namespace {

using namespace periodic;
using testsupport::TempDir;

// The use report profile's namespaces, for tests that evaluate a loaded document directly instead
// of through Built::eval.
const QString kDoc = agencyNamespace("/xmlns/forestUsageReport/4.1");
const QString kCt = agencyNamespace("/xmlns/cTypes/4.3");
// Prefix map: d for the document's default namespace, ct for the common types.
const xml::Namespaces kNs = {{"d", kDoc}, {"ct", kCt}};

QString schemaFile() {
    return QStringLiteral(FORESTRY_SOURCE_DIR) +
           QStringLiteral("data/Схемы/forestry/forestUsageReport/4.1/forestUsageReport.xsd");
}

// The skeleton with the sections a test gives; its building operations made callable.
class TestWriter : public TXmlPeriodicWriter {
  public:
    // No data module is given, so every block gets its values from the PartnerValues,
    // DocumentValues and similar arguments. app is the temporary folder's path.
    explicit TestWriter(const QString& app, const TXmlDocumentProfile& p = usageReportProfile())
        : TXmlPeriodicWriter(p, nullptr, app) {}
    // Writes nothing by default, so a writer whose sections are never set still runs the frame;
    // the cancel test relies on this.
    std::function<void(TestWriter&, xml::Element)> sections = [](TestWriter&, xml::Element) {};

    using TXmlPeriodicWriter::xml_Attachments;
    using TXmlPeriodicWriter::xml_Contract;
    using TXmlPeriodicWriter::xml_Location;
    using TXmlPeriodicWriter::xml_Partner;
    using TXmlPeriodicWriter::xml_Period;
    using TXmlPeriodicWriter::xml_serviceInfo;
    using TXmlPeriodicWriter::xml_SignerData;
    using TXmlPeriodicWriter::xml_tag_date;
    using TXmlPeriodicWriter::xml_tag_num;
    using TXmlPeriodicWriter::xml_tag_ref;
    using TXmlPeriodicWriter::xml_tag_str;

  protected:
    void xml_Sections(xml::Element root) override { sections(*this, root); }
};

// A fixture forest user, contract and row that make a complete, valid use report.
PartnerValues goodPartner() {
    PartnerValues p;
    p.type = 0;
    p.orgName = " ООО \"Лес & Ко\" ";
    p.inn = "7701234567";
    p.ogrn = "1027700132195";
    p.empFirstName = "Иван";
    p.empLastName = "Петров";
    p.empPhone = "123-45";
    p.empEmail = "a@b.ru";
    p.authorityName = "Доверенность";
    p.authorityNumber = "7";
    p.authorityDate = QString("2023-05-04");
    return p;
}
// Name, series, number and date of the contract document; the series is empty.
DocumentValues goodContract() {
    return {"Договор аренды", "", "12/3", "2020-01-15"};
}
// Forestry code 05 with its name, a quarter and a cutting area; the other location fields are
// empty.
LocationValues goodLocation() {
    return {"05", "Лесничество", "", "", "", "", "12", "", "3"};
}

// Appends a report that passes the schema, in schema order. With swapSections, woodHarvesting is
// created before the header and later found with firstChild, so there is still only one such
// section, but it is out of order.
void completeReport(TestWriter& w, xml::Element root, const PartnerValues& partner,
                    bool swapSections = false) {
    w.xml_serviceInfo(root);
    if (swapSections) {
        root.appendChild("woodHarvesting");  // before the header: out of order
    }
    xml::Element header = root.appendChild("header");
    w.xml_tag_ref(header, "executiveAuthority", "Орган", "1", "Орган власти", 0, {rtIsRequired});
    w.xml_tag_ref(header, "forestry", "Лесничество", "05", "Лесничество", 0, {rtIsRequired});
    w.xml_Partner(header, partner, {});
    w.xml_Period(header, false, QDate(2024, 1, 1), false, QDate(2024, 12, 31));
    w.xml_Contract(header, goodContract(), "", QVariant());
    w.xml_SignerData(header, partner, QString("2024-12-31"));
    xml::Element wh =
        swapSections ? root.firstChild("woodHarvesting") : root.appendChild("woodHarvesting");
    xml::Element row = wh.appendChild("row");
    w.xml_Location(row, goodLocation(), 7, true);
    w.xml_tag_num(row, "areaSquare", base::numberToText(1.5), {rtIsRequired});
    // An empty required number is written as "0", and no message is shown.
    w.xml_tag_num(row, "areaCutting", "", {rtIsRequired});
    w.xml_tag_str(row, "farm", "Хозяйство", "Хвойное", 7, {rtIsRequired});
    w.xml_tag_ref(row, "typeCutting", "Вид рубкИ", "2", "Сплошная", 7, {rtIsRequired});
    // An optional reference with no code is left out, even though a name is given.
    w.xml_tag_ref(row, "tree", "", "", "Сосна", 7, {});
    w.xml_tag_ref(row, "wood", "Порода древесины", "08", "Сосна", 7, {rtIsRequired});
    w.xml_tag_num(row, "value", base::numberToText(2.0), {rtIsRequired});
    root.appendChild("notWoodHarvesting");
    root.appendChild("measure");
    w.xml_Attachments(root, {});
}

// dir is declared first and lives as long as the fake services do. target is a folder inside it
// that does not exist yet.
struct Export {
    TempDir dir;
    ui::testing::FakeServices ui;
    QString target() const { return dir.path() + "out"; }
};

// No save names are queued, so the prompt is cancelled. The suggested name joins the root name and
// the 36-character GUID, and nothing is created in the folder.
TEST(XmlWriterFrame, CancelCreatesNothing) {
    Export e;
    TestWriter w(e.dir.path());
    EXPECT_FALSE(xmlcommon::testing::createXmlAsDialog(w));
    ASSERT_EQ(e.ui.savePrompts.size(), 1);
    EXPECT_EQ(e.ui.savePrompts[0], "forestUsageReport_" + w.DocGUID);
    EXPECT_EQ(w.DocGUID.size(), 36);
    EXPECT_TRUE(e.ui.messages.isEmpty());
    EXPECT_TRUE(w.XmlFile.isEmpty());
    EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

TEST(XmlWriterFrame, CompleteDocumentValidatesAndNamespacesStayOnTheRoot) {
    Export e;
    e.ui.saveNames = {e.target()};
    TestWriter w(e.dir.path());
    w.sections = [](TestWriter& t, xml::Element root) { completeReport(t, root, goodPartner()); };
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(w));
    EXPECT_TRUE(w.CheckOK) << e.ui.texts().join("\n").toStdString();
    // The document is named after the root element inside the chosen folder.
    EXPECT_EQ(w.XmlFile, e.target() + "/forestUsageReport.xml");
    // The files folder is created even when the attachment list is empty.
    EXPECT_TRUE(QFileInfo(e.target() + "/files").isDir());
    EXPECT_EQ(w.CheckXml(schemaFile()), "");

    const xml::Document doc = xml::Document::load(w.XmlFile);
    EXPECT_EQ(doc.evaluate("string(/d:forestUsageReport/d:serviceInfo/ct:guid)", kNs), w.DocGUID);
    EXPECT_EQ(doc.evaluate("string(//d:header/d:partner/ct:juridicalPerson/ct:name)", kNs),
              "ООО \"Лес & Ко\"");
    EXPECT_EQ(doc.evaluate("string(//ct:juridicalPerson/ct:contactInformation)", kNs),
              "Телефон: 123-45, e-mail: a@b.ru");
    EXPECT_EQ(doc.evaluate("string(//d:contract/ct:date)", kNs), "2020-01-15");
    EXPECT_EQ(doc.evaluate("string(//d:signerData/ct:employee/ct:date)", kNs), "2023-05-04");
    EXPECT_EQ(doc.evaluate("string(//d:row/d:location/ct:forestry/@id)", kNs), "05");
    EXPECT_EQ(doc.evaluate("string(//d:row/d:areaSquare)", kNs), "1.5");
    EXPECT_EQ(doc.evaluate("string(//d:row/d:areaCutting)", kNs), "0");
    EXPECT_EQ(doc.evaluate("string(//d:row/d:value)", kNs), "2");
    EXPECT_EQ(doc.evaluate("count(//d:row/d:tree)", kNs), "0");
    // Every element is in the default or the ct namespace, children of ct: are ct:.
    EXPECT_EQ(doc.evaluate("count(//*[namespace-uri() != '" + kDoc + "' and namespace-uri() != '" +
                               kCt + "'])",
                           kNs),
              "0");
    EXPECT_EQ(doc.evaluate("count(//ct:*/*[namespace-uri() != '" + kCt + "'])", kNs), "0");
    // Namespaces declared on the root only, in order.
    const QByteArray text = testsupport::readAll(w.XmlFile);
    // Five declarations in all, every one on the root: xsi, xs, default, ct and st.
    EXPECT_EQ(text.count(" xmlns"), 5);
    EXPECT_TRUE(
        text.contains("<forestUsageReport xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-"
                      "instance\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                      "xmlns=\"http://rosleshoz.gov.ru/xmlns/forestUsageReport/4.1\" "
                      "xmlns:ct=\"http://rosleshoz.gov.ru/xmlns/cTypes/4.3\" "
                      "xmlns:st=\"http://rosleshoz.gov.ru/xmlns/sTypes/4.3\">"))
        << text.left(400).constData();
    // Every reference element carries exactly id, name and description, in that order.
    for (const xml::Element& ref : doc.selectAll("//*[@id]")) {
        EXPECT_EQ(ref.attributeNames(), QStringList({"id", "name", "description"}))
            << ref.name().toStdString();
    }
}

TEST(XmlWriterFrame, InvalidDocumentsFailWithTheMessageFormat) {
    Export e;
    // Two exports in this test, so two folder names, consumed in turn.
    e.ui.saveNames = {e.target(), e.dir.path() + "out2"};
    TestWriter order(e.dir.path());
    order.sections = [](TestWriter& t, xml::Element root) {
        completeReport(t, root, goodPartner(), /*swapSections=*/true);
    };
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(order));
    const QString text = order.CheckXml(schemaFile());
    // Format: a heading, the file path, a blank line, then the wrapped reason, with CRLF line ends
    // throughout.
    EXPECT_TRUE(text.startsWith("Ошибка XML-файла:\r\n" + order.XmlFile + "\r\n\r\n"))
        << text.toStdString() << "|" << order.XmlFile.toStdString();
    const QString reason = text.mid(text.indexOf("\r\n\r\n") + 4);
    EXPECT_TRUE(reason.contains("not expected")) << reason.toStdString();
    for (const QString& line : reason.split("\r\n")) {
        // Reasons are wrapped at 55 characters.
        EXPECT_LE(line.size(), 55) << line.toStdString();
    }

    PartnerValues bad = goodPartner();
    bad.inn = "77012345678";  // 11 digits
    TestWriter inn(e.dir.path());
    inn.sections = [&](TestWriter& t, xml::Element root) { completeReport(t, root, bad); };
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(inn));
    // The INN is reported while the document is built, and the schema refuses it again.
    EXPECT_FALSE(inn.CheckOK);
    const QString innText = inn.CheckXml(schemaFile());
    EXPECT_TRUE(innText.startsWith("Ошибка XML-файла:\r\n")) << innText.toStdString();
    EXPECT_TRUE(innText.contains("inn")) << innText.toStdString();

    // A schema file that does not exist throws base::Error instead of returning text.
    EXPECT_THROW(inn.CheckXml(e.dir.file("Схемы/none.xsd")), base::Error);
}

TEST(XmlWriterFrame, ExportIntoAnExistingFolderReplacesSameNamesAndKeepsOthers) {
    Export e;
    QDir(e.dir.path()).mkpath("out/files");
    testsupport::writeAll(e.target() + "/forestUsageReport.xml", "old");
    testsupport::writeAll(e.target() + "/files/a.bin", "old bytes");
    testsupport::writeAll(e.target() + "/files/keep.txt", "keep");
    testsupport::writeAll(e.target() + "/notes.txt", "notes");
    // The trailing slash still yields the same document path.
    e.ui.saveNames = {e.target() + "/"};
    TestWriter w(e.dir.path());
    w.sections = [](TestWriter& t, xml::Element root) {
        t.xml_Attachments(root, {{1, "a.bin", "bin", QByteArray("new"), std::nullopt}});
    };
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(w));
    EXPECT_EQ(w.XmlFile, e.target() + "/forestUsageReport.xml");
    EXPECT_TRUE(testsupport::readAll(w.XmlFile).contains("<attachments>"));
    // Files with the same names are replaced; unrelated files in the folder and in files are kept.
    EXPECT_EQ(testsupport::readAll(e.target() + "/files/a.bin"), "new");
    EXPECT_EQ(testsupport::readAll(e.target() + "/files/keep.txt"), "keep");
    EXPECT_EQ(testsupport::readAll(e.target() + "/notes.txt"), "notes");
}

// A disk that fills up while the document is written (its attachments fitted) leaves the
// earlier export of the folder whole, the document with the attachments and signatures it
// names, and the export ends with the reason and what was kept.
TEST(XmlWriterFrame, AFullDiskKeepsTheEarlierExportWholeAndSaysSo) {
    Export e;
    QDir(e.dir.path()).mkpath("out/files");
    const QString file = e.target() + "/forestUsageReport.xml";
    testsupport::writeAll(file, "<earlier/>");
    testsupport::writeAll(e.target() + "/files/plan.pdf", "earlier plan");
    testsupport::writeAll(e.target() + "/files/plan.pdf.sig", "earlier sig");
    e.ui.saveNames = {e.target()};
    TestWriter w(e.dir.path());
    w.sections = [](TestWriter& t, xml::Element root) {
        completeReport(t, root, goodPartner());
        t.xml_Attachments(root,
                          {{1, "plan.pdf", "pdf", QByteArray(2000, 'p'), QByteArray(100, 's')}});
    };
    testsupport::FaultyFileLayer full;
    // Room for the 2000 attachment bytes and the 100 signature bytes. The 1024 bytes left over do
    // not hold the document, so the failure comes at the document.
    full.spaceLeft = 2000 + 100 + 1024;
    try {
        xmlcommon::testing::createXmlAsDialog(w);
        ADD_FAILURE() << "the export did not fail";
    } catch (const base::Error& error) {
        EXPECT_EQ(error.message(),
                  QString("Недостаточно места на диске: файл \"%1\" не записан. Ни один файл "
                          "выгрузки не заменен: прежние файлы папки \"%2\" сохранены без "
                          "изменений.")
                      .arg(file, e.target()));
    }
    // The earlier document, attachment and signature are all unchanged.
    EXPECT_EQ(testsupport::readAll(file), "<earlier/>");
    EXPECT_EQ(testsupport::readAll(e.target() + "/files/plan.pdf"), "earlier plan");
    EXPECT_EQ(testsupport::readAll(e.target() + "/files/plan.pdf.sig"), "earlier sig");
    // Hidden entries are listed too, so a leftover temporary file would make the comparison fail.
    EXPECT_EQ(QDir(e.target()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"files", "forestUsageReport.xml"}));
    EXPECT_EQ(QDir(e.target() + "/files")
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"plan.pdf", "plan.pdf.sig"}));
}

// Builds a document from the given sections without a save dialog.
struct Built {
    // Declared before w, so the temporary folder exists when w's constructor uses its path.
    Export e;
    // The constructor's initializer replaces this default one, so w is built with the given
    // profile.
    TestWriter w{e.dir.path()};
    xml::Document doc;
    explicit Built(std::function<void(TestWriter&, xml::Element)> sections,
                   const TXmlDocumentProfile& p = usageReportProfile())
        : w(e.dir.path(), p) {
        e.ui.saveNames = {e.target()};
        w.sections = std::move(sections);
        // EXPECT rather than ASSERT, because a constructor cannot return early.
        EXPECT_TRUE(xmlcommon::testing::createXmlAsDialog(w));
        doc = xml::Document::load(w.XmlFile);
    }
    // Binds the prefixes from the writer's own profile, so a document built with the reproduction
    // profile is queried in its namespaces.
    QString eval(const QString& xpath) const {
        const TXmlDocumentProfile& p = w.profile();
        return doc.evaluate(xpath, {{"d", agencyNamespace(p.defaultNamespace)},
                                    {"ct", agencyNamespace(p.prefixes.value(0).second)}});
    }
};

// One document per case, checking whether the element is written, its text, and whether a message
// appears. rtIsRequired writes and reports a missing value, while rtIsEmpty only writes it.
// Numbers are never reported: a flagged missing number becomes "0". Texts are trimmed, a blank
// required text counts as missing, and a reference code "0" is written as is.
TEST(XmlWriterTags, FlagTable) {
    enum Routine { Str, Num, Ref, Date };
    struct Case {
        Routine routine;
        QVariant value;  // invalid QVariant: NULL
        TTagRefTypes flags;
        bool written;
        QString text;  // element text, or the id attribute of a reference
        bool reported;
    };
    const QVariant null;
    const Case cases[] = {
        {Str, null, {}, false, "", false},
        {Str, null, {rtIsRequired}, true, "", true},
        {Str, null, {rtIsEmpty}, true, "", false},
        {Str, "  ", {rtIsRequired}, true, "", true},
        {Str, "0", {}, true, "0", false},
        {Str, " x\t", {}, true, "x", false},
        {Num, null, {}, false, "", false},
        {Num, null, {rtIsRequired}, true, "0", false},
        {Num, null, {rtIsEmpty}, true, "0", false},
        {Num, "", {}, false, "", false},
        {Num, 0.0, {}, false, "", false},
        {Num, 0.0, {rtIsRequired}, true, "0", false},
        {Num, 2.0, {}, true, "2", false},
        {Num, 1.5, {}, true, "1.5", false},
        {Num, "0.0", {}, true, "0.0", false},  // another text of zero is written
        {Ref, null, {}, false, "", false},
        {Ref, null, {rtIsRequired}, true, "", true},
        {Ref, null, {rtIsEmpty}, true, "", false},
        {Ref, "05", {}, true, "05", false},
        {Ref, "0", {}, true, "0", false},
        {Date, null, {}, false, "", false},
        {Date, null, {rtIsRequired}, true, "", true},
        {Date, null, {rtIsEmpty}, true, "", false},
        {Date, "2024-02-29", {}, true, "2024-02-29", false},
        {Date, QDate(2024, 3, 1), {rtIsRequired}, true, "2024-03-01", false},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        Built b([&](TestWriter& t, xml::Element root) {
            // Doubles pass through numberToText as numeric columns do. Anything else goes through
            // toString, which turns an invalid QVariant into an empty string, so Str, Num and Ref
            // cannot tell null from "". Only xml_tag_date receives the QVariant itself.
            const QString text = c.value.typeId() == QMetaType::Double
                                     ? base::numberToText(c.value.toDouble())
                                     : c.value.toString();
            switch (c.routine) {
                case Str:
                    t.xml_tag_str(root, "v", "Поле", text, 0, c.flags);
                    break;
                case Num:
                    t.xml_tag_num(root, "v", text, c.flags);
                    break;
                case Ref:
                    t.xml_tag_ref(root, "v", "Поле", text, "имя", 0, c.flags);
                    break;
                case Date:
                    t.xml_tag_date(root, "v", "Поле", c.value, 0, c.flags);
                    break;
            }
        });
        EXPECT_EQ(b.eval("count(/d:forestUsageReport/d:v)"), c.written ? "1" : "0");
        const QString got =
            c.routine == Ref ? b.eval("string(//d:v/@id)") : b.eval("string(//d:v)");
        EXPECT_EQ(got, c.text);
        EXPECT_EQ(b.e.ui.messages.size(), c.reported ? 1 : 0);
        // CheckOK drops exactly when a message is reported.
        EXPECT_EQ(b.w.CheckOK, !c.reported);
        if (c.routine == Ref && c.written) {
            EXPECT_EQ(b.eval("string(//d:v/@name)"), "имя");
            EXPECT_EQ(b.doc.selectFirst("//d:v", kNs).attributeNames(),
                      QStringList({"id", "name", "description"}));
        }
    }
}

// After the first missing value, later missing values are written but not shown. The INN check and
// the missing contract date are shown every time.
TEST(XmlWriterTags, FirstMissingValueOnlyButChecksEveryTime) {
    Built b([](TestWriter& t, xml::Element root) {
        t.xml_tag_str(root, "a", "Хозяйство", "", 12, {rtIsRequired});
        t.xml_tag_ref(root, "b", "Порода древесины", "", "", 0, {rtIsRequired});
        PartnerValues p = goodPartner();
        p.inn = "77012345678";
        t.xml_Partner(root, p, {});
        t.xml_Contract(root, DocumentValues{}, "", QVariant());
    });
    const QStringList texts = b.e.ui.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join("\n").toStdString();
    EXPECT_EQ(texts[0], "Не указано поле \"Хозяйство\" в строке: 12");
    EXPECT_EQ(texts[1],
              "Неправильный ИНН лесопользователя (юр. лица): \"77012345678\"\r\n\r\nИНН юр. лица "
              "должен состоять из 10 цифр (только цифры без пробелов и дефисов).");
    EXPECT_EQ(texts[2], "Не указана дата договора аренды лесного участка или иного документа.");
    // What was shown is also kept in the writer's findings, in the same order.
    EXPECT_EQ(b.w.findings().messages(), texts);
    for (const auto& m : b.e.ui.messages) {
        EXPECT_EQ(m.caption, "Ошибка");
    }
    EXPECT_FALSE(b.w.CheckOK);
    // Everything is written all the same.
    EXPECT_EQ(b.eval("count(//d:a)"), "1");
    // The second missing value, a required reference, is written with an empty id.
    EXPECT_EQ(b.eval("string(//d:b/@id)"), "");
    EXPECT_EQ(b.eval("string(//ct:inn)"), "77012345678");
    EXPECT_EQ(b.eval("count(//d:contract/ct:type)"), "1");
    EXPECT_EQ(b.eval("count(//d:contract/ct:date)"), "1");
    EXPECT_EQ(b.eval("string(//d:contract/ct:date)"), "");
}

// CreateXml with a folder skips the save prompt and shows nothing. What it found stays in
// findings, and the first-error rule still keeps only the first missing value.
TEST(XmlWriterFrame, AWriterShowsNothingAndKeepsWhatItFoundForTheCaller) {
    Export e;
    TestWriter w(e.dir.path());
    w.sections = [](TestWriter& t, xml::Element root) {
        t.xml_tag_str(root, "a", "Хозяйство", "", 0, {rtIsRequired});
        t.xml_tag_str(root, "b", "Порода", "", 3, {rtIsRequired});
    };
    ASSERT_TRUE(w.CreateXml(e.target()));
    EXPECT_TRUE(e.ui.messages.isEmpty());
    EXPECT_TRUE(e.ui.savePrompts.isEmpty());
    EXPECT_EQ(w.findings().messages(), QStringList{"Не заполнено поле \"Хозяйство\"."});
    EXPECT_FALSE(w.CheckOK);
    EXPECT_TRUE(QFileInfo(e.target() + "/forestUsageReport.xml").isFile());
}

// Each case runs its own export and compares messages, written dates and CheckOK.
TEST(XmlWriterBlocks, StoredDatesThatAreNotDatesAreReportedNotDropped) {
    // The contract's own date and its registration date, as the project database may hold
    // them: the dialogs' shown form is a date, a text that only looks like one is not, and
    // neither counts as missing.
    struct Case {
        const char* contractDate;
        const char* registrationDate;
        const char* writtenDate;
        const char* writtenRegistration;  // nullptr: no element
        QStringList messages;
    };
    const Case cases[] = {
        {"2020-01-15", "2021-02-03", "2020-01-15", "2021-02-03", {}},
        {"15.01.2020", "05.03.2024", "2020-01-15", "2024-03-05", {}},
        {"2020-01-15", "", "2020-01-15", nullptr, {}},
        {"2020-01-15",
         "2024-02-31",
         "2020-01-15",
         nullptr,
         {"Неправильная дата в поле \"Дата государственной регистрации договора\": "
          "\"2024-02-31\"."}},
        {"0000-00-00",
         "31.02.2024",
         "",
         nullptr,
         {"Неправильная дата договора аренды лесного участка или иного документа: "
          "\"0000-00-00\".",
          "Неправильная дата в поле \"Дата государственной регистрации договора\": "
          "\"31.02.2024\"."}},
    };
    for (const Case& c : cases) {
        Built b([&](TestWriter& t, xml::Element root) {
            // The contract's date and its registration date are passed as stored text, as they
            // come from the database.
            t.xml_Contract(root, {"Договор", "", "1", QString::fromUtf8(c.contractDate)}, "R-1",
                           QString::fromUtf8(c.registrationDate));
        });
        EXPECT_EQ(b.e.ui.texts(), c.messages) << c.registrationDate;
        EXPECT_EQ(b.w.CheckOK, c.messages.isEmpty()) << c.registrationDate;
        EXPECT_EQ(b.eval("string(//ct:date)"), QString::fromUtf8(c.writtenDate));
        EXPECT_EQ(b.eval("count(//ct:registrationDate)"),
                  c.writtenRegistration != nullptr ? "1" : "0");
        if (c.writtenRegistration != nullptr) {
            EXPECT_EQ(b.eval("string(//ct:registrationDate)"),
                      QString::fromUtf8(c.writtenRegistration));
        }
        EXPECT_EQ(b.eval("string(//ct:registrationNumber)"), "R-1");
    }
}

TEST(XmlWriterTags, AFilledRequiredDateThatIsNotADateIsNotCalledMissing) {
    Built b([](TestWriter& t, xml::Element root) {
        // The overload that takes the dates as stored values. The end date in dd.MM.yyyy form is
        // read and written as ISO.
        t.xml_Period(root, QString("2024-02-31"), QString("31.12.2024"));
    });
    EXPECT_EQ(b.e.ui.texts(),
              QStringList{"Неправильная дата в поле \"Начальная дата\": \"2024-02-31\"."});
    EXPECT_FALSE(b.w.CheckOK);
    EXPECT_EQ(b.eval("string(//ct:begin)"), "");
    EXPECT_EQ(b.eval("string(//ct:end)"), "2024-12-31");
}

// Type 0 is a legal entity, 1 a physical person, 2 an entrepreneur with its ogrn before its inn,
// and 3 writes an empty partner element. Each row gives the INN, the OGRN, an XPath that must
// match once, and how many messages are expected.
TEST(XmlWriterBlocks, PartnerKinds) {
    struct Case {
        int type;
        QString inn, ogrn;
        QString path;  // what must be there
        int messages;
    };
    const Case cases[] = {
        {0, "7701234567", "", "//ct:juridicalPerson[not(ct:ogrn)]/ct:inn", 0},
        {0, "0012345678", "", "//ct:juridicalPerson/ct:inn", 1},  // first two both zero
        {0, "", "", "//ct:juridicalPerson/ct:inn[. = '']", 1},
        {0, "7701234567", "12345", "//ct:juridicalPerson/ct:ogrn[. = '12345']", 1},
        {1, "770123456789", "", "//ct:physicalPerson/ct:inn[. = '770123456789']", 0},
        {1, "7701234567", "", "//ct:physicalPerson/ct:inn", 1},
        {2, "770123456789", "304770000123456",
         "//ct:individualEntrepreneur[ct:ogrn/following-sibling::ct:inn]", 0},
        {2, "000123456789", "", "//ct:individualEntrepreneur/ct:inn[. = '000123456789']",
         1},  // the common types take no entrepreneur's INN that starts with two zeros
        {3, "x", "y", "//d:partner[not(*)]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Built b([&](TestWriter& t, xml::Element root) {
            PartnerValues p = goodPartner();
            p.type = c.type;
            p.firstName = "Иван";
            p.lastName = "Петров";
            p.inn = c.inn;
            p.ogrn = c.ogrn;
            t.xml_Partner(root, p, {});
        });
        EXPECT_EQ(b.eval("count(" + c.path + ")"), "1");
        EXPECT_EQ(b.e.ui.messages.size(), c.messages) << b.e.ui.texts().join("\n").toStdString();
    }
}

TEST(XmlWriterBlocks, ContactInformation) {
    struct Case {
        QString phone, email, expected;
    };
    // Phone and e-mail are trimmed and joined by ", ". A phone that is only blanks, with no
    // e-mail, leaves the element out.
    const Case cases[] = {{" 12 ", "", "Телефон: 12"},
                          {"", "a@b", "e-mail: a@b"},
                          {"12", "a@b", "Телефон: 12, e-mail: a@b"},
                          {" ", "", ""}};
    for (const Case& c : cases) {
        Built b([&](TestWriter& t, xml::Element root) {
            PartnerValues p = goodPartner();
            p.empPhone = c.phone;
            p.empEmail = c.email;
            t.xml_Partner(root, p, {});
        });
        EXPECT_EQ(b.eval("count(//ct:contactInformation)"), c.expected.isEmpty() ? "0" : "1");
        EXPECT_EQ(b.eval("string(//ct:contactInformation)"), c.expected);
    }
}

TEST(XmlWriterBlocks, ReproductionFormsOfPartnerSignerContractLocation) {
    Built b(
        [](TestWriter& t, xml::Element root) {
            PartnerValues p = goodPartner();
            p.type = 1;
            p.inn = "770123456789";
            p.firstName = "Анна";
            p.lastName = "Сидорова";
            p.empFirstName = "";
            p.empPhone = "";
            // Identity document name, series, number and date. Name and series are trimmed, and
            // the empty number is reported.
            t.xml_Partner(root, p, {" Паспорт ", " 45 01 ", "", ""});
            // Signer data with no date, in the reproduction form: no authority number is written.
            t.xml_SignerData(root, p, QVariant());
            t.xml_Contract(root, goodContract(), "R", QString("2021-01-01"));
            // An empty location in the reproduction form still writes the forestry, with an empty
            // id, and no cutting area.
            t.xml_Location(root, LocationValues{}, 3, false);
        },
        reproductionProfile());
    EXPECT_EQ(b.eval("string(//ct:physicalPerson/ct:identity_document/ct:name)"), "Паспорт");
    EXPECT_EQ(b.eval("string(//ct:physicalPerson/ct:identity_document/ct:series)"), "45 01");
    EXPECT_EQ(b.eval("count(//ct:identity_document/following-sibling::ct:inn)"), "1");
    EXPECT_EQ(b.eval("count(//d:partner/ct:phone)"), "1");
    EXPECT_EQ(b.eval("count(//ct:contactInformation)"), "0");
    EXPECT_EQ(b.eval("string(//ct:employee/ct:first_name)"), "Анна");  // forest user's own
    EXPECT_EQ(b.eval("count(//ct:employee/ct:number)"), "0");
    // The reproduction form omits the registration date even when one is given.
    EXPECT_EQ(b.eval("count(//d:contract/ct:registrationDate)"), "0");
    EXPECT_EQ(b.eval("count(//d:location/ct:forestry[@id = ''])"), "1");
    EXPECT_EQ(b.eval("count(//d:location/ct:cuttingArea)"), "0");
    // The missing identity document number is reported every time; the missing phone after
    // it is not (the first-error rule) but is written, empty.
    EXPECT_EQ(
        b.e.ui.texts(),
        QStringList({"Не указан номер документа, удостоверяющий личность лесопользователя."}));
    EXPECT_EQ(b.eval("string(//d:partner/ct:phone)"), "");
}

TEST(XmlWriterBlocks, LocationOfTheUseReport) {
    Built b([](TestWriter& t, xml::Element root) {
        // Only the sixth field is filled. The missing forestry name is reported with row 9, and
        // the empty fields are written or left out by the checks below.
        t.xml_Location(root, {"", "", "", "", "", "Урочище", "", "", ""}, 9, true);
    });
    EXPECT_EQ(b.e.ui.texts(),
              QStringList({"Не указано поле \"Наименование лесничества\" в строке: 9"}));
    EXPECT_EQ(b.eval("count(//d:location/ct:forestry)"), "1");
    EXPECT_EQ(b.eval("count(//d:location/ct:subforestry)"), "1");
    EXPECT_EQ(b.eval("count(//d:location/ct:tract)"), "0");  // no code: left out with its name
    EXPECT_EQ(b.eval("count(//d:location/ct:quarter)"), "1");
    EXPECT_EQ(b.eval("count(//d:location/ct:taxationUnit)"), "1");
    EXPECT_EQ(b.eval("count(//d:location/ct:cuttingArea)"), "0");
}

TEST(XmlWriterBlocks, AttachmentsAreByteExactAndStayInFiles) {
    QByteArray bytes;
    // Every byte value, to show the file is written unchanged.
    for (int i = 0; i < 256; ++i) {
        bytes.append(static_cast<char>(i));
    }
    const QByteArray sign("\x00\x01sig\xff", 6);
    Built b([&](TestWriter& t, xml::Element root) {
        // The rows test, in turn: a path climbing up, a Windows path, an empty extension, no
        // bytes, the name "..", and zero bytes.
        t.xml_Attachments(root,
                          {
                              {1, "../x.bin", "bin", bytes, sign},
                              {2, "C:\\docs\\plan.pdf", "pdf", QByteArray("pdf"), std::nullopt},
                              {3, "noext.txt", "", QByteArray("x"), std::nullopt},
                              {4, "nobytes.txt", "txt", std::nullopt, std::nullopt},
                              {5, "..", "bin", QByteArray("x"), std::nullopt},
                              {6, "empty.bin", "bin", QByteArray(), std::nullopt},
                          });
    });
    const QString files = b.e.target() + "/files/";
    EXPECT_EQ(testsupport::readAll(files + "x.bin"), bytes);
    EXPECT_EQ(testsupport::readAll(files + "x.bin.sig"), sign);
    EXPECT_FALSE(QFile::exists(b.e.dir.path() + "x.bin"));
    EXPECT_FALSE(QFile::exists(b.e.target() + "/x.bin"));
    EXPECT_EQ(testsupport::readAll(files + "plan.pdf"), "pdf");
    // Zero bytes still give a file and an entry; only missing bytes or a missing extension skip
    // the row.
    EXPECT_TRUE(QFile::exists(files + "empty.bin"));
    // x.bin, x.bin.sig, plan.pdf and empty.bin.
    EXPECT_EQ(QDir(files).entryList(QDir::Files).size(), 4);

    EXPECT_EQ(b.eval("count(//d:attachments/d:file)"), "3");
    EXPECT_EQ(b.eval("string(//d:file[1]/ct:name)"), "x.bin");
    EXPECT_EQ(b.eval("string(//d:file[1]/ct:extension)"), "bin");
    EXPECT_EQ(b.eval("string(//d:file[1]/ct:signature)"), QString::fromLatin1(sign.toBase64()));
    // Each entry gets its own id with the ID_ prefix.
    EXPECT_TRUE(b.eval("string(//d:file[1]/ct:id)").startsWith("ID_"));
    EXPECT_NE(b.eval("string(//d:file[1]/ct:id)"), b.eval("string(//d:file[2]/ct:id)"));
    EXPECT_EQ(b.eval("count(//d:file[2]/ct:signature)"), "0");
    // The name ".." is refused with a message; the rows without extension or bytes silently.
    ASSERT_EQ(b.e.ui.messages.size(), 1);
    EXPECT_TRUE(b.e.ui.texts()[0].contains("\"..\""));
}

// Every entry names a file that is in the package, as a case-blind medium or a ZIP unpacked on
// Windows keeps it: names equal but for letter case are kept apart, and a name is made safe
// before both the file and the entry are written.
TEST(XmlWriterBlocks, EveryAttachmentEntryNamesAFileOfThePackage) {
    // Names equal but for letter case get " (n)" before the extension, counted per letter-blind
    // name: Plan, plan (2), PLAN (3). Trailing blanks are trimmed and characters XML cannot hold
    // are removed, before both the file and the entry are named.
    Built b([&](TestWriter& t, xml::Element root) {
        t.xml_Attachments(root, {
                                    {1, "Plan.pdf", "pdf", QByteArray("1"), QByteArray("s1")},
                                    {2, "plan.pdf", "pdf", QByteArray("2"), QByteArray("s2")},
                                    {3, "PLAN.PDF", "pdf", QByteArray("3"), std::nullopt},
                                    {4, "План.pdf", "pdf", QByteArray("4"), std::nullopt},
                                    {5, "ПЛАН.pdf", "pdf", QByteArray("5"), std::nullopt},
                                    {6, "scheme.pdf ", "pdf", QByteArray("6"), std::nullopt},
                                    {7, "map\v.pdf", "pdf", QByteArray("7"), std::nullopt},
                                    {8, QString("ma") + QChar(0xFFFE) + "p2.pdf", "pdf",
                                     QByteArray("8"), std::nullopt},
                                    {9, " ?*. ", "pdf", QByteArray("9"), std::nullopt},
                                });
    });
    const QString files = b.e.target() + "/files/";
    const QStringList names = {"Plan.pdf",     "plan (2).pdf", "PLAN (3).PDF", "План.pdf",
                               "ПЛАН (2).pdf", "scheme.pdf",   "map.pdf",      "map2.pdf"};
    ASSERT_EQ(b.eval("count(//d:attachments/d:file)"), QString::number(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(b.eval(QString("string(//d:file[%1]/ct:name)").arg(i + 1)), names[i]);
        EXPECT_EQ(testsupport::readAll(files + names[i]), QByteArray::number(i + 1));
    }
    // The signature file follows the renamed attachment.
    EXPECT_EQ(testsupport::readAll(files + "plan (2).pdf.sig"), "s2");
    EXPECT_EQ(b.eval("string(//d:file[2]/ct:signature)"),
              QString::fromLatin1(QByteArray("s2").toBase64()));
    QStringList onDisk = QDir(files).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = names + QStringList{"Plan.pdf.sig", "plan (2).pdf.sig"};
    onDisk.sort();
    expected.sort();
    EXPECT_EQ(onDisk, expected);
    // Nothing of the last name is usable: reported, naming the attachment.
    EXPECT_EQ(b.e.ui.texts(),
              QStringList{"Недопустимое имя файла приложения \" ?*. \" в строке: 9"});
}

// A document given twice (its row twice, or a copy of the same name, bytes and signature) is
// written once; a document that only shares the name is another one.
TEST(XmlWriterBlocks, ADocumentGivenTwiceIsWrittenOnce) {
    // first and again share documentId 3. copy has no ID but the same name, bytes and signature,
    // so it matches too. other lacks the signature, so it is a different document and is renamed.
    Built b([&](TestWriter& t, xml::Element root) {
        AttachmentValues first{1, "plan.pdf", "pdf", QByteArray("A"), QByteArray("s")};
        first.documentId = 3;
        AttachmentValues again{2, "plan.pdf", "pdf", QByteArray("A"), QByteArray("s")};
        again.documentId = 3;
        AttachmentValues copy{3, "plan.pdf", "pdf", QByteArray("A"), QByteArray("s")};
        AttachmentValues other{4, "plan.pdf", "pdf", QByteArray("A"), std::nullopt};
        t.xml_Attachments(root, {first, again, copy, other});
    });
    const QString files = b.e.target() + "/files/";
    EXPECT_EQ(b.eval("count(//d:attachments/d:file)"), "2");
    EXPECT_EQ(b.eval("string(//d:file[2]/ct:name)"), "plan (2).pdf");
    QStringList onDisk = QDir(files).entryList(QDir::Files | QDir::Hidden);
    onDisk.sort();
    EXPECT_EQ(onDisk, QStringList({"plan (2).pdf", "plan.pdf", "plan.pdf.sig"}));
    EXPECT_TRUE(b.e.ui.texts().isEmpty()) << b.e.ui.texts().join("\n").toStdString();
}

// A character XML cannot hold is trimmed at a value's end, as blanks are; inside the value it
// would make another value of it: the value is named and not filed.
TEST(XmlWriterText, EscapingIsLiteralAndACharacterXmlCannotHoldInsideAValueIsRefused) {
    Built b([](TestWriter& t, xml::Element root) {
        // The entity text stays literal. The trailing U+FFFF is trimmed like a blank. The empty
        // caption leaves nothing to report even if the value had been refused.
        t.xml_tag_str(root, "note", "", QString("a&amp;<b>") + QChar(0xFFFF), 0, {});
        // U+0007 inside the value: the element is written empty, and the message shows the
        // character as [U+0007].
        t.xml_tag_str(root, "note", "Примечание", QString("a") + QChar(0x07) + "c", 12, {});
    });
    EXPECT_EQ(b.eval("string(//d:note[1])"), "a&amp;<b>");
    EXPECT_EQ(b.eval("count(//d:note[2]/node())"), "0");
    EXPECT_EQ(b.e.ui.texts().value(0),
              "Недопустимое значение поля \"Примечание\" в строке: 12: \"a[U+0007]c\"\r\n\r\n"
              "Значение содержит символ, недопустимый в XML (U+0007); в xml-файл оно не "
              "передано. Удалите этот символ.");
    EXPECT_FALSE(b.w.CheckOK);
}

TEST(XmlWriterCheck, WrapCountsCharactersAndRestartsAfterCarriageReturn) {
    // 120 characters wrap into 55, 55 and 10.
    const QString reason = QString(120, QChar(u'ж'));
    const QStringList lines = wrapReason(reason).split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), 55);
    EXPECT_EQ(lines[1].size(), 55);
    EXPECT_EQ(lines[2].size(), 10);
    // A reason of exactly 55 characters still gets the line break after it.
    EXPECT_EQ(wrapReason(QString(55, 'a')), QString(55, 'a') + "\r\n");
    // After the reason's own CR the count starts again; its LF is the new line's first char.
    const QString own = QString(10, 'a') + "\r\n" + QString(60, 'b');
    const QString wrapped = wrapReason(own);
    // The LF counts as the first character of the new line, so 54 b's fill it, and the remaining 6
    // follow.
    EXPECT_EQ(wrapped, QString(10, 'a') + "\r\n" + QString(54, 'b') + "\r\n" + QString(6, 'b'));
    EXPECT_EQ(wrapReason(""), "");
}

// The literal is the XML declaration, a CRLF and a self-closing root with every namespace
// declared.
TEST(XmlWriterProfiles, RootLiteralsOfTheFourDocuments) {
    EXPECT_EQ(rootLiteral(reproductionProfile()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<forestReproduction "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns=\"http://rosleshoz.gov.ru/xmlns/forestReproduction/3.2\" "
              "xmlns:ct=\"http://rosleshoz.gov.ru/xmlns/cTypes/3.1\" "
              "xmlns:st=\"http://rosleshoz.gov.ru/xmlns/sTypes/3.1\"/>");
    // All four profiles' literals parse, with the root name and namespace the profile gives.
    for (const TXmlDocumentProfile* p : {&usageReportProfile(), &reproductionProfile(),
                                         &declarationProfile(), &taxDescCuttingProfile()}) {
        const xml::Document doc = xml::Document::parse(rootLiteral(*p));
        EXPECT_EQ(doc.root().name(), p->root);
        EXPECT_EQ(doc.root().namespaceUri(), agencyNamespace(p->defaultNamespace));
    }
    const xml::Document tdc = xml::Document::parse(rootLiteral(taxDescCuttingProfile()));
    EXPECT_EQ(tdc.evaluate("count(/*/namespace::*)"), "9");  // xml, xsi, xs, default and five
}

}  // namespace
