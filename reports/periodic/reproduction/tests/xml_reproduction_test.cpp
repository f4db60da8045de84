// The forest reproduction report's XML document from the dialog's header query and the report
// lines in their XML variant, on a project made from the template: a complete report validates
// against our 3.2 schema, summed rows and the flag rules decide what is written, missing values
// are reported; and the schema refuses each single fault of a valid document.

#include "reports/periodic/reproduction/xml_reproduction.h"
#include "reports/xml_common/testing/as_dialog.h"

#include <gtest/gtest.h>

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "platform/testsupport/printers.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/xml/schema.h"
#include "reports/periodic/common/xml_profile.h"
#include "reports/periodic/reproduction/reproduction_dialog.h"
#include "reports/periodic/reproduction/reproduction_sql.h"
#include "reports/periodic/reproduction/tests/fixture.h"
#include "reports/periodic/reproduction/tests/rows.h"

namespace {

using reprotest::Project;

class XmlReproduction : public ::testing::Test {
  protected:
    void open(const char* rows) {
        project = std::make_unique<Project>(rows);
        form = std::make_unique<TfmReproduction>();
        form->CreateModule(0, project->path(), project->dbFile());
        form->tmrTimer();
        ASSERT_TRUE(form->qAtt->isOpen()) << fake.texts().join("\n").toStdString();
        fake.messages.clear();
    }
    // Writes the document into "out" and returns the writer.
    std::unique_ptr<TXmlReproduction> write() {
        form->qRepFrp->close();
        form->qRepFrp->setSql(reproduction::RepFrpSql(reproduction::RepFrpVariant::Xml));
        form->qRepFrp->open();
        auto w = std::make_unique<TXmlReproduction>(form->dm, form->qHdr, form->qRepFrp);
        fake.saveNames = {project->path() + "out"};
        EXPECT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
        return w;
    }
    QString eval(const QString& xpath) {
        const auto& p = periodic::reproductionProfile();
        return form->dm->xml.evaluate(
            xpath, {{"d", periodic::agencyNamespace(p.defaultNamespace)},
                    {"ct", periodic::agencyNamespace(p.prefixes.value(0).second)}});
    }
    QString schema() const {
        return project->path() + "Схемы/forestry/forestReproduction/3.2/forestReproduction.xsd";
    }

    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
    std::unique_ptr<TfmReproduction> form;
};

struct Case {
    const char* xpath;
    QString expected;
};

TEST_F(XmlReproduction, CompleteReportIsValidWithSummedRows) {
    open(reprotest::kRows);
    auto w = write();
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(w->XmlFile, project->path() + "out/forestReproduction.xml");
    EXPECT_EQ(w->CheckXml(schema()), "");
    EXPECT_EQ(testsupport::readAll(project->path() + "out/files/plan.pdf"), "%PDF");
    EXPECT_EQ(testsupport::readAll(project->path() + "out/files/plan.pdf.sig"), "\x01\x02");

    const Case cases[] = {
        {"namespace-uri(/*)", "http://rosleshoz.gov.ru/xmlns/forestReproduction/3.2"},
        {"string(/d:forestReproduction/d:serviceInfo/ct:version)", "3.2"},
        {"string(/d:forestReproduction/d:serviceInfo/ct:name)", "forestReproduction"},
        {"string(/d:forestReproduction/d:date)", "2024-04-05"},
        {"name(/d:forestReproduction/*[2])", "date"},
        {"string(//d:header/d:subject/@name)", "Московская область"},
        {"string(//d:header/d:forestry/@id)", "50:G_01531"},
        {"string(//d:header/d:municipalDistrict/@name)", "Дмитровский городской округ"},
        {"string(//d:header/d:executiveAuthority/@id)", "0050"},
        {"string(//d:period/ct:begin)", "2024-01-01"},
        // A sole trader: names, identity document, OGRNIP, INN; the phone beside the person.
        {"name(//d:partner/ct:individualEntrepreneur/*[4])", "ct:identity_document"},
        {"string(//ct:identity_document/ct:series)", "4510"},
        {"string(//d:partner/ct:phone)", "+7 (495) 123-45-67"},
        {"count(//ct:contactInformation | //ct:individualEntrepreneur/ct:address)", "0"},
        {"string(//d:signerData/ct:employee/ct:post)", "Предприниматель"},
        {"count(//ct:employee/ct:number | //ct:employee/ct:date)", "0"},
        {"string(//d:signerData/ct:date)", "2024-04-06"},
        {"string(//d:contract/ct:date)", "2023-05-17"},
        {"string(//d:contract/ct:registrationNumber)", "50-50/001-2023-1"},
        {"count(//ct:registrationDate)", "0"},
        // Lines in their order (Nn); the two rows of one line, place, species and unit summed.
        {"count(//d:reproduction/d:row)", "2"},
        {"string(//d:row[1]/d:numberLine)", "4"},
        {"string(//d:row[1]/d:reportRate/@id)", "303"},
        {"string(//d:row[1]/d:codeLine)", "040"},
        {"count(//d:row[1]/d:tree)", "0"},
        {"string(//d:row[1]/d:location/ct:tract/@id)", "P_3179"},
        {"string(//d:row[1]/d:unitType/@name)", "га"},
        {"string(//d:row[1]/d:value)", "0.75"},
        {"count(//d:row[1]/d:note)", "0"},
        {"string(//d:row[2]/d:numberLine)", "30"},
        {"string(//d:row[2]/d:tree/@name)", "СОСНА"},
        {"string(//d:row[2]/d:value)", "3.75"},
        {"string(//d:row[2]/d:note)", "весенняя посадка"},
        {"count(//d:row[2]/d:location/ct:tract)", "0"},
        {"string(//d:row[2]/d:location/ct:subforestry/@name)", "Деденевское"},
        {"string(//d:row[2]/d:location/ct:quarter)", "12"},
        {"count(//d:row/d:location/ct:cuttingArea)", "0"},
        {"string(//d:attachments/d:file/ct:name)", "plan.pdf"},
        {"string(//d:attachments/d:file/ct:signature)", "AQI="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.xpath), c.expected) << c.xpath;
    }
}

// The lines the document is written from are the rows grouped as the print groups them, with
// each group's texts: rows of one line, place, species and unit summed (in the order they were
// stored, as a sum of fractions shows), the longest note of the group, texts of codes that no
// dictionary holds left empty, rows of other reports and rows without a line left out, in the
// order of the lines and then of their data.
TEST_F(XmlReproduction, TheLinesAreTheRowsGroupedWithTheirTexts) {
    open(reprotest::kRows);
    project->exec(
        "INSERT INTO Frp_Reproductions (ReportRate_ID, Forestry_ID, SubForestry_ID, Tract_ID, "
        "Quarter, TaxationUnit, Tree_ID, Value, UnitType_ID, Note) VALUES "
        "(303, '50:G_01534', '50:G_U3148', 'P_3179', '7', '2', NULL, 0.1, '059', 'б'),"
        "(303, '50:G_01534', '50:G_U3148', 'P_3179', '7', '2', NULL, 0.2, '059', 'в'),"
        "(303, '50:G_01534', '50:G_U3148', 'P_3179', '7', '2', NULL, 1e-7, '059', NULL),"
        "(303, 'x:none', 'x:none', 'x:none', '7', '2', 'x:none', 3, 'x:none', NULL),"
        "(303, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        "(329, '50:G_01531', '50:G_U3098', NULL, '12', '10', '100100', 4, '059', NULL),"
        "((SELECT ID FROM d_ReportRates WHERE RateType_ID <> 3 LIMIT 1), '50:G_01531', NULL, "
        "NULL, '1', '1', NULL, 9, '059', NULL),"
        "(NULL, '50:G_01531', NULL, NULL, '1', '1', NULL, 9, '059', NULL)");
    // The lines as the print groups them: by the line's columns, the texts read row by row.
    const QString reference = QStringLiteral(
        "Select rr.RowNn, rr.RowLine, rr.ID as ReportRate_ID, rr.Content as ReportRate, "
        "r.Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = r.Forestry_ID) as "
        "Forestry, r.SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = "
        "r.SubForestry_ID) as SubForestry, r.Tract_ID, (Select d.Content From d_Tracts d Where "
        "d.ID = r.Tract_ID) as Tract, r.Quarter, r.TaxationUnit, Sum(r.Value) as Value, "
        "Max(r.Note) as Note, r.Tree_ID, (Select d.Content From d_Trees d Where d.ID = "
        "r.Tree_ID) as Tree, r.UnitType_ID, (Select d.ShortName From d_UnitTypes d Where d.ID = "
        "r.UnitType_ID) as UnitType From d_ReportRates rr Inner Join Frp_Reproductions r On "
        "r.ReportRate_ID = rr.ID Where rr.RateType_ID = 3 Group By rr.RowNn, rr.ID, rr.RowLine, "
        "r.Forestry_ID, r.SubForestry_ID, r.Tract_ID, r.Quarter, r.TaxationUnit, r.Tree_ID, "
        "r.UnitType_ID Order By rr.Nn, rr.ID, r.Forestry_ID, r.SubForestry_ID, r.Tract_ID, "
        "r.Quarter, r.TaxationUnit, r.Tree_ID, r.UnitType_ID");
    const auto rows = [&](const QString& sql) {
        db::Query q(form->dm->con);
        q.setSql(sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            for (const QString& name : q.fieldNames()) {
                const QVariant v = q.fieldByName(name).value();
                row << name + "=" + (v.isNull() ? QString("NULL") : v.toString()) + ":" +
                           QString::number(v.typeId());
            }
            out << row.join(" ");
        }
        return out;
    };
    const QStringList lines = rows(reproduction::RepFrpSql(reproduction::RepFrpVariant::Xml));
    ASSERT_EQ(lines.size(), 5) << lines.join("\n").toStdString();
    EXPECT_EQ(lines, rows(reference));
    // The fractions summed as stored: 0.75 + 0.1 + 0.2 + 1e-7 in this order.
    EXPECT_TRUE(lines.join("\n").contains("Value=" + QVariant(0.75 + 0.1 + 0.2 + 1e-7).toString()))
        << lines.join("\n").toStdString();
}

TEST_F(XmlReproduction, HeaderOnlyReportIsWrittenWithItsMessages) {
    open("");
    auto w = write();
    EXPECT_FALSE(w->CheckOK);
    // The first missing value, the fixed checks; later missing values silently.
    EXPECT_EQ(fake.texts(),
              QStringList({"Не заполнено поле \"Дата составления документа\".",
                           "Неправильный ИНН лесопользователя (юр. лица): \"\"\r\n\r\nИНН юр. лица "
                           "должен состоять из 10 цифр (только цифры без пробелов и дефисов).",
                           "Не указана дата договора аренды лесного участка или иного "
                           "документа."}));
    const Case cases[] = {
        {"count(//d:reproduction)", "1"},
        {"count(//d:reproduction/*)", "0"},
        {"count(//d:header/d:forestry)", "0"},
        {"string(//d:header/d:subject/@id)", ""},
        {"count(//d:header/d:subject/@description)", "1"},
        {"count(//d:partner/ct:juridicalPerson/ct:address)", "1"},
        {"count(//d:partner/ct:phone)", "1"},
        {"count(//d:attachments/*)", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.xpath), c.expected) << c.xpath;
    }
}

// Rows whose report line a paste could not find are stored without a line: the document has no
// place for them, so they are named (by what the grid shows of them) and the export is not
// called valid, rather than leaving them out without a word.
TEST_F(XmlReproduction, RowsWithoutAReportLineAreReportedByName) {
    std::string rows = reprotest::kRows;
    rows +=
        "INSERT INTO Frp_Reproductions (ID, ReportRate_ID, Forestry_ID, Quarter, TaxationUnit, "
        "Tree_ID, Value) VALUES (4, NULL, '50:G_01531', '15', '6', '100100', 3), "
        "(5, '', NULL, NULL, NULL, NULL, NULL);";
    open(rows.c_str());
    auto w = write();
    EXPECT_FALSE(w->CheckOK);
    ASSERT_EQ(fake.texts().size(), 1) << fake.texts().join("\n").toStdString();
    const QString tree =
        project->scalar("Select Content From d_Trees Where ID = '100100'").toString();
    EXPECT_EQ(fake.texts()[0],
              "Не указан показатель отчета в строках (они не включены в xml-файл):\r\n"
              "  - лесничество \"Дмитровское\", квартал 15, выдел 6, порода \"" +
                  tree +
                  "\", объем 3\r\n"
                  "  - строка без данных");
    // The rows with lines are written as before.
    EXPECT_EQ(eval("count(//d:reproduction/d:row)"), "2");
}

// A paste of many rows that found no line is told in one box of bounded length.
TEST_F(XmlReproduction, ManyRowsWithoutALineAreCountedBeyondTheFirstTwenty) {
    std::string rows = reprotest::kRows;
    rows += "INSERT INTO Frp_Reproductions (ReportRate_ID, Quarter) VALUES ";
    for (int i = 1; i <= 25; ++i) {
        rows += (i > 1 ? ", " : "") + std::string("(NULL, '") + std::to_string(i) + "')";
    }
    rows += ";";
    open(rows.c_str());
    auto w = write();
    EXPECT_FALSE(w->CheckOK);
    ASSERT_EQ(fake.texts().size(), 1);
    const QStringList lines = fake.texts()[0].split("\r\n");
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[1], "  - квартал 1");
    EXPECT_EQ(lines[20], "  - квартал 20");
    EXPECT_EQ(lines[21], "  ... и еще строк: 5");
}

// A value of a report line beyond the agency's limits names the line and the field (a header
// value, the field alone), and is written as stored.
TEST_F(XmlReproduction, AValueBeyondTheAgencysLimitsNamesTheLine) {
    struct Case {
        const char* update;
        const char* xpath;  // the element, written as stored
        QString written;
        QString message;  // "%1": the report line's number
    };
    const Case cases[] = {
        {"Update Frp_Reproductions Set Value = 0.12345 Where ID = 3",
         "string(//d:row[d:reportRate/@id = '303']/d:value)", "0.12345",
         "Недопустимое значение поля \"Объем вып. мер.\" в строке: %1: \"0.12345\"\r\n\r\n"
         "Допускается число от 0 до 9999999999.9999, не более 4 знаков после запятой."},
        {"Update Frp_Reproductions Set Note = replace(hex(zeroblob(320)), '00', 'ж') Where ID = 3",
         "string-length(//d:row[d:reportRate/@id = '303']/d:note)", "320",
         "Слишком длинное значение поля \"Примечание\" в строке: %1: \"" + QString(320, u'ж') +
             "\"\r\n\r\nДопускается не более 300 символов."},
        {"Update Documents Set Doc_Number = '15-2023/ЛД-0001-0002-0003А' Where ID = 1",
         "string(//d:contract/ct:number)", "15-2023/ЛД-0001-0002-0003А",
         "Слишком длинное значение поля \"Номер договора аренды лесного участка или иного "
         "документа\": \"15-2023/ЛД-0001-0002-0003А\"\r\n\r\nДопускается не более 25 "
         "символов."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update);
        open(reprotest::kRows);
        project->exec(c.update);
        const QString nn =
            project->scalar("Select RowNn From d_ReportRates Where ID = 303").toString();
        auto w = write();
        EXPECT_FALSE(w->CheckOK);
        EXPECT_EQ(fake.texts(), QStringList({QString(c.message).replace("%1", nn)}));
        EXPECT_EQ(eval(c.xpath), c.written);
        EXPECT_NE(w->CheckXml(schema()), "");
    }
    // At the limits: 25 characters of number and 300 of note are filed.
    open(reprotest::kRows);
    project->exec(
        "Update Documents Set Doc_Number = '15-2023/ЛД-0001-0002-0003' Where ID = 1;"
        "Update Frp_Reproductions Set Note = replace(hex(zeroblob(300)), '00', 'ж') Where ID = 3");
    auto w = write();
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(w->CheckXml(schema()), "");
}

// The header picked as subject 50, district 1 and authority 0050, then moved to subject 29:
// each place of the old subject is named with both subjects, and the document is not valid.
TEST_F(XmlReproduction, HeaderPlacesOfAnotherSubjectAreReported) {
    open(reprotest::kRows);
    project->exec("Update Frp_Header Set Subject_ID = '29'");
    form->qHdr->refresh();
    auto w = write();
    EXPECT_FALSE(w->CheckOK);
    const QString tail = QStringLiteral(
        " не относится к субъекту РФ \"Архангельская область (29)\", указанному в заголовке "
        "документа: по справочнику это субъект РФ \"Московская область (50)\".");
    EXPECT_EQ(fake.texts(),
              QStringList({"Лесничество \"Дмитровское (50:G_01531)\"" + tail,
                           "Муниципальный район \"Дмитровский городской округ (1)\"" + tail,
                           "Орган государственной власти \"Комитет лесного хозяйства Московской "
                           "области (0050)\"" +
                               tail}));
    // A district of the new subject is not named.
    fake.messages.clear();
    project->exec(
        "Update Frp_Header Set MunicipalDistrict_ID = '3', ExAuthority_ID = '0029', "
        "Forestry_ID = NULL");
    form->qHdr->refresh();
    auto again = write();
    EXPECT_TRUE(again->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(again->CheckXml(schema()), "");
}

TEST_F(XmlReproduction, KindsOfForestUser) {
    const struct {
        const char* update;
        QStringList messages;
        Case check;
    } cases[] = {
        // A physical person whose identity document has neither name nor number: both told.
        {"Update Partners Set PartnerType_ID = 1, Inn = '500100732259'; Update Documents Set "
         "Doc_Name = ' ', Doc_Number = NULL Where ID = 2",
         {"Не указано название документа, удостоверяющий личность лесопользователя.",
          "Не указан номер документа, удостоверяющий личность лесопользователя."},
         {"name(//d:partner/ct:physicalPerson/*[5])", "ct:inn"}},
        // A legal entity: its address is required and comes after the OGRN.
        {"Update Partners Set PartnerType_ID = 0, Inn = '7701234567', Ogrn = '1027700132195'",
         {},
         {"string(//ct:juridicalPerson/ct:ogrn/following-sibling::*[1])",
          "Московская обл., г. Дмитров, ул. Лесная, д. 1"}},
        // Another kind: an empty partner and no phone, nothing told.
        {"Update Partners Set PartnerType_ID = 3", {}, {"count(//d:partner/*)", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        fake.messages.clear();
        open(reprotest::kRows);
        project->exec(c.update);
        form->qHdr->refresh();
        auto w = write();
        EXPECT_EQ(fake.texts(), c.messages);
        EXPECT_EQ(eval(c.check.xpath), c.check.expected) << c.check.xpath;
    }
}

// Our 3.2 schema is strict: the complete document passes, each single fault of presence,
// order, namespace, cardinality or value form fails it.
TEST_F(XmlReproduction, SchemaRefusesEachSingleFault) {
    open(reprotest::kRows);
    auto w = write();
    const QString valid = QString::fromUtf8(testsupport::readAll(w->XmlFile));
    ASSERT_EQ(w->CheckXml(schema()), "");
    const struct {
        const char* what;
        QString from;
        QString to;
    } faults[] = {
        {"no date", "<date>2024-04-05</date>", ""},
        {"date not ISO", "<date>2024-04-05</date>", "<date>05.04.2024</date>"},
        {"decimal comma", "<value>0.75</value>", "<value>0,75</value>"},
        {"phone missing", "<ct:phone>+7 (495) 123-45-67</ct:phone>\n    </partner>", "</partner>"},
        {"registration date", "</ct:registrationNumber>",
         "</ct:registrationNumber><ct:registrationDate>2023-06-01</ct:registrationDate>"},
        {"common types of another version", "xmlns/cTypes/3.1", "xmlns/cTypes/4.3"},
        {"empty subject", "<subject id=\"50\"", "<subject id=\"\""},
        {"cutting area", "<ct:taxationUnit>2</ct:taxationUnit>",
         "<ct:taxationUnit>2</ct:taxationUnit><ct:cuttingArea>1</ct:cuttingArea>"},
        {"bad OGRNIP", "<ct:ogrn>304500116000157</ct:ogrn>", "<ct:ogrn>30450011600015</ct:ogrn>"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        ASSERT_TRUE(valid.contains(f.from)) << f.from.toStdString();
        QString text = valid;
        text.replace(f.from, f.to);
        const QString file = project->dir.file("fault.xml");
        testsupport::writeAll(file, text.toUtf8());
        EXPECT_FALSE(xml::validate(file, schema()).isEmpty());
    }
}

}  // namespace
