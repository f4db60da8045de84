// The two 3.0.5 report bindings: the new document, the element tree, rows and lists, values.

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <type_traits>
#include <vector>

#include "platform/base/error.h"
#include "platform/xml/document.h"
#include "reports/federal_305/binding/i_xml_forestFireSecurity_3_0_5.h"
#include "reports/federal_305/binding/i_xml_forestProtection_3_0_5.h"
#include "reports/federal_305/binding/namespaces.h"
#include "reports/federal_305/binding/tests/shape.h"

namespace {

using namespace fgis;
using bindingtest::shape;
namespace ffs = fgis::forestFireSecurity_3_0_5;
namespace fpt = fgis::forestProtection_3_0_5;

// The two bindings' classes of the same names are types of their own.
static_assert(!std::is_same_v<ffs::TXMLForestRowType, fpt::TXMLForestRowType>);
// The report Tag parameter keeps same-named classes of the two reports apart.
static_assert(!std::is_same_v<ffs::TXMLServiceInfoType, fpt::TXMLServiceInfoType>);
// Binding and explication lists hold like rows but differ through the list kind, so they cannot be
// swapped for each other.
static_assert(!std::is_same_v<ffs::TXMLBindingType, ffs::TXMLExplicationType>);

// This builds the expected root attributes. Both the default namespace and tns are the report
// namespace (%1 appears twice), xs is the schema namespace, and the five common namespaces follow
// in this order.
QString declarations(const QString& reportNs) {
    return QStringLiteral(
               "xmlns=\"%1\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:tns=\"%1\" "
               "xmlns:comR=\"%2\" xmlns:sub=\"%3\" xmlns:cmplx=\"%4\" xmlns:doc=\"%5\" "
               "xmlns:attach=\"%6\"")
        .arg(reportNs, kNsCommonReport, kNsSubject, kNsComplex, kNsDocument, kNsAttachment);
}

// A new document of either report serialises to the XML declaration and a self-closed root
// carrying all eight namespace declarations, and nothing more.
TEST(ReportBinding, NewDocumentsHoldOnlyTheirRoots) {
    struct Case {
        QString root;
        QString ns;
        QByteArray text;
    };
    const Case cases[] = {
        {"forestFireSecurity", kNsForestFireSecurity,
         ffs::NewFireSecurityDocument()->ownerDocument().xml()},
        {"forestProtection", kNsForestProtection,
         fpt::NewProtectionDocument()->ownerDocument().xml()},
    };
    for (const Case& c : cases) {
        const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") +
                                 c.root + QLatin1Char(' ') + declarations(c.ns) +
                                 QStringLiteral("/>\n");
        // The root name is streamed so a failure shows which report's bytes differed.
        EXPECT_EQ(QString::fromUtf8(c.text), expected) << c.root.toStdString();
    }
    auto root = ffs::NewFireSecurityDocument();
    // Auto-creation is on, which is why reads across these files create missing elements instead
    // of returning nothing.
    EXPECT_TRUE(root->ownerDocument().nodeAutoCreate());
    EXPECT_EQ(root->ownerDocument().encoding(), "UTF-8");
}

// Single elements are created once and then reused. Setting ID again rewrites the first ID in
// place, so it stays first with the value 13, and header() returns the same object both times.
TEST(ReportBinding, TopLevelsAndSingleElements) {
    auto root = ffs::NewFireSecurityDocument();
    root->setID("12");
    root->serviceInfo()->setProvider("p");
    root->serviceInfo()->setGuid("g");
    root->setDate("2024-05-01");
    ffs::IXMLForestFireSecurityType_header* h = root->header();
    EXPECT_EQ(root->header(), h);
    h->setSubject("69");
    root->setID("13");  // the same ID, the second value
    root->forest()->setForestry("5");
    // Reading attachments() alone appends an empty attachments element last.
    root->attachments();
    EXPECT_EQ(shape(root->element()),
              "forestFireSecurity[ID=13,serviceInfo[provider=p,guid=g],date=2024-05-01,"
              "header[subject=69],forest[forestry=5],attachments]");
    EXPECT_EQ(root->ID(), "13");
    // No element uses tns, and every report element lies in the report namespace.
    const xml::Document& dom = root->ownerDocument().dom();
    // The tns prefix is declared on the root but never used on any element.
    EXPECT_TRUE(dom.selectAll("//*[starts-with(name(), 'tns:')]").isEmpty());
    // The 11 report-namespace elements are forestFireSecurity, ID, serviceInfo, provider, guid,
    // date, header, subject, forest, forestry and attachments.
    EXPECT_EQ(dom.evaluate("count(//r:*)", {{"r", kNsForestFireSecurity}}), "11");
}

TEST(ReportBinding, ForestRowsWithLocationAndValues) {
    // A default-constructed QLocale copies the current default, so this saves it for restoring.
    const QLocale saved;
    // Under the Russian locale the decimal separator is a comma, yet the shape expects
    // value=1234.5. So setValue does not follow the default locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto root = ffs::NewFireSecurityDocument();
    ffs::IXMLForestFireSecurityInfoType* forest = root->forest();
    forest->setForestry("5");
    ffs::IXMLForestFireSecurityInfoType_fireSecurity* rows = forest->fireSecurity();
    for (int i = 1; i <= 2; ++i) {
        ffs::IXMLForestRowType* row = rows->add();
        row->setNumberLine(QString::number(i));
        row->setReportRate("R");
        row->setCodeLine(7);
        ffs::IXMLLocationType_fireSecurity* loc = row->typeLocation();
        loc->setQuarter("12");
        ffs::IXMLTaxationType* choice = loc->choice();
        // Only the first row gets a taxationUnit. The second still has an empty choice element,
        // because loc->choice() created it.
        if (i == 1) {
            choice->setTaxationUnit("3");
        }
        row->setUnitType("га");
        row->setValue(1234.5);
        row->setYear("2024");
    }
    // The default is restored before the checks run, so the locale change does not leak into later
    // cases.
    QLocale::setDefault(saved);
    EXPECT_EQ(shape(forest->element()),
              "forest[forestry=5,fireSecurity["
              "row[numberLine=1,reportRate=R,codeLine=7,typeLocation[quarter=12,"
              "choice[taxationUnit=3]],unitType=га,value=1234.5,year=2024],"
              "row[numberLine=2,reportRate=R,codeLine=7,typeLocation[quarter=12,choice],"
              "unitType=га,value=1234.5,year=2024]]]");
    // Row indices are zero-based, so item(1) is the second row, numberLine 2.
    EXPECT_EQ(rows->count(), 2);
    EXPECT_EQ(rows->item(1)->numberLine(), "2");
    EXPECT_EQ(rows->item(0)->codeLine(), 7);
    EXPECT_DOUBLE_EQ(rows->item(0)->value(), 1234.5);
}

// Many rows, as the writers fill them, give the bytes of the same tree made in the DOM: the
// names found or made, their namespaces and their order hold over a document of any length.
TEST(ReportBinding, ManyRowsWriteTheBytesOfTheSameTreeMadeInTheDom) {
    // An empty field means the element is left out on both sides.
    struct Row {
        QString subforestry, quarter, unit, value;
    };
    std::vector<Row> rows;
    // 600 rows vary which fields are present and what text they hold. For example, i = 6 gives no
    // subforestry (6 % 3 == 0), quarter "7", unit "6а&<" and value "6.5". The & and < make both
    // sides escape alike.
    for (int i = 0; i < 600; ++i) {
        rows.push_back({i % 3 == 0 ? QString() : QStringLiteral("50:S%1").arg(i % 5),
                        QString::number(1 + i % 150),
                        i % 4 == 0 ? QString() : QStringLiteral("%1а&<").arg(i % 40),
                        QStringLiteral("%1.5").arg(i % 97)});
    }

    // This side is built through the binding.
    auto root = fpt::NewProtectionDocument();
    root->setID("15");
    root->forest()->setForestry("50:F1");
    fpt::IXMLForestProtectionInfoType_protection* list = root->forest()->protection();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const Row& r = rows[static_cast<size_t>(i)];
        fpt::IXMLForestRowType* row = list->add();
        row->setNumberLine(QString::number(i));
        row->setReportRate(QStringLiteral("Мероприятие %1").arg(i % 9));
        row->setCodeLine(100 + i % 9);
        fpt::IXMLLocationType_protection* loc = row->typeLocation();
        if (!r.subforestry.isEmpty()) {
            loc->setSubforestry(r.subforestry);
        }
        loc->setQuarter(r.quarter);
        fpt::IXMLTaxationType* choice = loc->choice();
        if (!r.unit.isEmpty()) {
            choice->setTaxationUnit(r.unit);
        }
        row->setUnitType("059");
        // setValueText writes the text as given, so it matches the DOM side's appendTextChild of
        // the same string byte for byte.
        row->setValueText(r.value);
        row->setYear("2024");
    }
    // This read adds the empty attachments element last, matching appendChild("attachments")
    // below.
    root->attachments();

    // This side is built directly in the DOM. It starts from a new document's bytes so the root
    // and its declarations match, then appends the same elements in the same order.
    xml::Document dom = xml::Document::parse(fpt::NewProtectionDocument()->ownerDocument().xml());
    xml::Element top = dom.root();
    top.appendTextChild("ID", "15");
    xml::Element forest = top.appendChild("forest");
    forest.appendTextChild("forestry", "50:F1");
    xml::Element protection = forest.appendChild("protection");
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const Row& r = rows[static_cast<size_t>(i)];
        xml::Element row = protection.appendChild("row");
        row.appendTextChild("numberLine", QString::number(i));
        row.appendTextChild("reportRate", QStringLiteral("Мероприятие %1").arg(i % 9));
        row.appendTextChild("codeLine", QString::number(100 + i % 9));
        xml::Element loc = row.appendChild("typeLocation");
        if (!r.subforestry.isEmpty()) {
            loc.appendTextChild("subforestry", r.subforestry);
        }
        loc.appendTextChild("quarter", r.quarter);
        xml::Element choice = loc.appendChild("choice");
        if (!r.unit.isEmpty()) {
            choice.appendTextChild("taxationUnit", r.unit);
        }
        row.appendTextChild("unitType", "059");
        row.appendTextChild("value", r.value);
        row.appendTextChild("year", "2024");
    }
    top.appendChild("attachments");

    const QByteArray bound = root->ownerDocument().xml();
    // The two serialisations must match byte for byte.
    EXPECT_EQ(bound, dom.toBytes());
    // A count of 600 confirms every row was written; "<row>" matches only rows without attributes.
    EXPECT_EQ(bound.count("<row>"), 600);
}

// Integer and decimal reads handle bad text differently. An unparsable integer reads as 0, while
// an unparsable decimal throws base::Error.
TEST(ReportBinding, ValueReads) {
    auto root = ffs::NewFireSecurityDocument();
    ffs::IXMLForestRowType* row = root->forest()->fireSecurity()->add();
    // childNode creates codeLine and sets its text to something that is not an integer.
    row->childNode("codeLine")->setText("7a");
    EXPECT_EQ(row->codeLine(), 0);
    // Reading an absent value creates an empty element and returns 0.0. Since it is created by
    // this read, it lands at the end of the row, after codeLine.
    EXPECT_DOUBLE_EQ(row->value(), 0.0);  // made empty, at the end of the row
    EXPECT_EQ(row->element().children().last().name(), "value");
    row->childNode("value")->setText("INF");
    // The text INF reads as infinity rather than as an error.
    EXPECT_TRUE(std::isinf(row->value()));
    row->childNode("value")->setText("x");
    EXPECT_THROW(row->value(), base::Error);
}

// Both the forest and agriculture lists are named fireSecurity, but they are separate elements,
// each with its own rows and count.
TEST(ReportBinding, AgricultureRowsAreASeparateList) {
    auto root = ffs::NewFireSecurityDocument();
    root->forest()->fireSecurity()->add()->setNumberLine("f");
    ffs::IXMLAgriculFireSecurityInfoType* agri = root->agriculture();
    agri->setMunicipalDistrict("m");
    ffs::IXMLAgriRowType* row = agri->fireSecurity()->add();
    row->setNumberLine("a");
    row->setCadastralNumber("69:01:02");
    // The shape shows this small value serialised as 1E-6.
    row->setValue(0.000001);
    EXPECT_EQ(shape(agri->element()),
              "agriculture[municipalDistrict=m,fireSecurity[row[numberLine=a,"
              "cadastralNumber=69:01:02,value=1E-6]]]");
    EXPECT_EQ(root->forest()->fireSecurity()->count(), 1);
    EXPECT_EQ(agri->fireSecurity()->count(), 1);
}

// These checks cover the coordinate under choice, its two point lists, the notes content, its
// repeated fileID items and coordinateContent. All are placed by first touch.
TEST(ReportBinding, NotesContentFileIdsAndCoordinates) {
    auto root = ffs::NewFireSecurityDocument();
    ffs::IXMLForestRowType* row = root->forest()->fireSecurity()->add();
    ffs::IXMLCoordinateType* coord = row->typeLocation()->choice()->coordinate();
    coord->setCsCode("MSK-69");
    // Explication is touched before binding, so it comes first in the shape.
    ffs::IXMLExplicationRowType* point = coord->explication()->add();
    point->setNumberPoint(1);
    point->setLongitude(35.5);
    point->setLatitude(56.25);
    coord->binding()->add()->setDescription("столб");
    ffs::IXMLNotesType* notes = row->notes();
    notes->setComment("c");
    ffs::IXMLNotePhotoVideoType* content = notes->content();
    content->setNameContent("photo");
    // Each fileID is appended directly inside content with no wrapper, after nameContent.
    for (const char* id : {"f1", "f2", "f3"}) {
        content->fileID()->add(QString::fromLatin1(id));
    }
    // The same list object comes back on every read.
    EXPECT_EQ(content->fileID(), content->fileID());
    EXPECT_EQ(content->fileID()->count(), 3);
    EXPECT_EQ(content->fileID()->item(2), "f3");
    // coordinateContent is touched after the fileIDs, so it is placed after them.
    content->coordinateContent()->setCsCode("WGS");
    EXPECT_EQ(shape(row->element()),
              "row[typeLocation[choice[coordinate[CsCode=MSK-69,explication[row[numberPoint=1,"
              "longitude=35.5,latitude=56.25]],binding[row[description=столб]]]]],"
              "notes[comment=c,content[nameContent=photo,fileID=f1,fileID=f2,fileID=f3,"
              "coordinateContent[CsCode=WGS]]]]");
}

TEST(ReportBinding, AttachmentItemsInTheReportDocument) {
    auto root = ffs::NewFireSecurityDocument();
    IXMLAttachmentType* a = root->attachments()->add();
    // Created through the generic childNode, the id element still gets the attach prefix, and id()
    // reads it back.
    a->childNode("id")->setText("ID_x");
    EXPECT_EQ(shape(root->attachments()->element()),
              "attachments[attach:attachment[attach:id=ID_x]]");
    EXPECT_EQ(a->id(), "ID_x");
}

// The protection report has lists named protection and puts its root and rows in its own
// namespace.
TEST(ReportBinding, ProtectionDocumentHasProtectionLists) {
    auto root = fpt::NewProtectionDocument();
    root->setDate("2024-01-02");
    fpt::IXMLForestProtectionType_header* h = root->header();
    h->period()->setBegin("2024-01-01");
    fpt::IXMLForestProtectionInfoType* forest = root->forest();
    forest->setForestry("5");
    fpt::IXMLForestRowType* row = forest->protection()->add();
    row->setYear("2024");
    row->typeLocation()->choice()->setTaxationUnit("3");
    // Agriculture is created by this read, after forest, so it follows forest in the shape.
    root->agriculture()->protection()->add()->setYear("2023");
    root->attachments();
    EXPECT_EQ(shape(root->element()),
              "forestProtection[date=2024-01-02,header[period[comR:begin=2024-01-01]],"
              "forest[forestry=5,protection[row[year=2024,typeLocation[choice["
              "taxationUnit=3]]]]],agriculture[protection[row[year=2023]]],attachments]");
    EXPECT_EQ(root->element().namespaceUri(), kNsForestProtection);
    EXPECT_EQ(row->element().namespaceUri(), kNsForestProtection);
}

// A row pointer stays usable after the shared_ptr it came from leaves scope, because another copy
// of the root keeps the whole document alive.
TEST(ReportBinding, TheRootKeepsItsDocumentAlive) {
    ffs::IXMLForestRowType* row = nullptr;
    std::shared_ptr<ffs::IXMLForestFireSecurityType> root;
    {
        auto made = ffs::NewFireSecurityDocument();
        row = made->forest()->fireSecurity()->add();
        // This copy is what keeps the document, and so the row, alive past the block.
        root = made;
    }
    // The row is written through a pointer taken from the scoped-out root. The read below sees the
    // change through the surviving root.
    row->setYear("2024");
    EXPECT_EQ(root->forest()->fireSecurity()->item(0)->year(), "2024");
}

}  // namespace
