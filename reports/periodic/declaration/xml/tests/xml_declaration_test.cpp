// The forest declaration's XML document, written over the declaration dialog's own queries
// (header, kinds of use, appendix rows of one kind) on a project made from the seed
// template with rows of our own: a complete declaration validates against our 4.4 schema;
// the header's checks report every failure, the appendix checks only the first; the six
// sections, the location information with its rhumbs and the attachments are written as the
// document describes them.

#include "reports/periodic/declaration/xml/xml_declaration.h"
#include "reports/xml_common/testing/as_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>
#include <vector>

#include "core/dac/dm_fdac.h"
#include "core/dac/object_key.h"
#include "platform/base/error.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/testsupport/printers.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/time_zone.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/xml/schema.h"
#include "reports/periodic/common/xml_profile.h"
#include "reports/periodic/declaration/declaration_sql.h"

namespace {

// Dictionary rows that every project here starts with, because open puts them before the rows a
// test passes; the header and section rows refer to their IDs, and the written document takes
// names from them. For example, unit type T168 appears by its ShortName "куб.м", and usage type
// T10 by its Content "Заготовка живицы". Two forestries of one subject let a scheme row and a map
// object lie in the second one, "Клинское", while the header names the first.
const char kDictionaries[] = R"(
INSERT INTO d_Subjects (ID, Content) VALUES ('T50', 'Московская область');
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID) VALUES
  ('T050', 'Комитет лесного хозяйства Московской области', 'T50');
INSERT INTO d_Forestries (ID, Content, Subject_ID) VALUES
  ('T50:F1', 'Дмитровское', 'T50'), ('T50:F2', 'Клинское', 'T50');
INSERT INTO d_SubForestries (ID, Content, Forestry_ID) VALUES ('T50:S1', 'Деденевское', 'T50:F1');
INSERT INTO d_Tracts (ID, Content) VALUES ('T:P1', 'Урочище Лесное');
INSERT INTO d_TypeCuttings (ID, Content) VALUES ('T001', 'Сплошная рубка');
INSERT INTO d_Farms (ID, Content) VALUES ('T351', 'Хвойное');
INSERT INTO d_Trees (ID, Content) VALUES ('T100', 'Сосна');
INSERT INTO d_Measures (ID, Content) VALUES ('T10', 'Строительство');
INSERT INTO d_Objects (ID, Content) VALUES ('T01', 'Лесная дорога');
INSERT INTO d_UnitTypes (ID, Content, ShortName) VALUES ('T168', 'Кубический метр', 'куб.м');
INSERT INTO d_Resources (ID, Content) VALUES ('T1', 'Живица');
INSERT INTO d_UsageTypes (ID, Content) VALUES
  ('T2', 'Заготовка древесины'), ('T10', 'Заготовка живицы');
)";

// A header that passes every check of its own: subject, authority, period, a legal entity
// with its representative, and the contract.
const char kHeader[] = R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Series, Doc_Name, Doc_Date) VALUES
  (1, 1, '12/3', NULL, 'Договор аренды', '2020-01-15'),
  (2, 1, '7', NULL, 'Доверенность', '2023-05-04');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Emp_FirstName, Emp_LastName,
                      Emp_Partmonic, Emp_Post, Emp_Document_ID, Emp_Phone, Emp_Email,
                      Emp_Address) VALUES
  (1, 0, ' ООО Лес ', '7701234567', '1027700132195', 'Иван', 'Петров', 'Сергеевич',
   'Директор', 2, '+7 495 1', 'les@example.ru', 'Москва');
INSERT INTO ForestDeclaration (ID, DecNumber, DecDate, Subject_ID, ExAuthority_ID, Forestry_ID,
    DateBegin, DateEnd, Partner_ID, Signer_Date, Signer_Org, Contract_ID, BasisForChange,
    CoordinateSystem, SurveyWorkBool) VALUES
  (1, '12', '2024-03-01', 'T50', 'T050', 'T50:F1', '2024-01-01', '2024-12-31', 1, '2024-03-02',
   ' ООО Лес ', 1, 'Изменение площади', ' WGS-84 ', 1);
INSERT INTO ForestDeclaration_UsageTypes (Declaration_ID, UsageType_ID) VALUES (1, 'T2'),
  (1, 'T10');
)";

// Rows of all six kinds, map objects with points, and documents with files.
const char kRows[] = R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, File_Sign) VALUES
  (3, 3, 'Схема расположения', 'scheme.pdf', 'pdf', X'25504446', X'0102'),
  (4, 3, 'Фото', 'sub\photo.jpg', 'jpg', X'FFD8', NULL),
  (5, 3, 'Без расширения', 'raw', '', X'00', NULL);
INSERT INTO ForestData (ID, Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter,
    TaxationUnit, Area, AreaCutting, FormCutting, TypeCutting_ID, Farm_ID, Tree_ID,
    VolumeCutting, Object_ID, Object_Name, Measure_ID, UnitType_ID, Resource_ID, Volume, Scale,
    Scheme_ID) VALUES
  (10, 1, '1234567890', 'T50:F1', 'T50:S1', 'T:P1', ' 12 ', '3', 1.5, NULL,
   'Сплошная рубка', 'T001', 'T351', 'T100', NULL, NULL, NULL, NULL, 'T168', NULL, 120.5, NULL, NULL),
  (11, 1, '7', 'T50:F1', 'T50:S1', NULL, '12', '10', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, 'T168', NULL, 3, NULL, NULL),
  (20, 2, 'D-1', 'T50:F1', 'T50:S1', NULL, '5', '1', 0.3, 0.2, 'Сплошная рубка', 'T001', 'T351',
   'T100', 12, 'T01', 'Лесная дорога', 'T10', NULL, NULL, NULL, NULL, NULL),
  (21, 2, 'D-2', 'T50:F1', 'T50:S1', NULL, '5', '2', NULL, 0.1, NULL, NULL, NULL, NULL, NULL,
   'T01', 'Лесная дорога', 'T10', NULL, NULL, NULL, NULL, NULL),
  (30, 3, 'ЖИ-1', 'T50:F1', 'T50:S1', NULL, '8', '4', 2, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, 'T168', 'T1', 0, NULL, NULL),
  (31, 3, NULL, 'T50:F1', 'T50:S1', NULL, '9', '5', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (40, 4, NULL, 'T50:F1', 'T50:S1', NULL, '6', '7', 0.05, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, 'Склад', 'T10', NULL, NULL, NULL, NULL, NULL),
  (50, 5, '7', 'T50:F1', 'T50:S1', NULL, '12', '10', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, 10000, 3),
  (51, 5, '7', 'T50:F1', 'T50:S1', NULL, '12', '2', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, 10000, 3),
  (52, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, 5000, 3),
  (53, 5, '9', 'T50:F1', 'T50:S1', NULL, '1', '1', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, 5000, 1),
  (60, 6, 'D-1', 'T50:F2', NULL, 'T:P1', '5', '4', NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, 2000, 4);
INSERT INTO ForestLayers (ID, Layer_Type, LayerMI_ID, ObjNumber, Forestry_ID, SubForestry_ID,
    Tract_ID, Quarter, OverallArea, UsageArea) VALUES
  (1, 1, 100, '7', 'T50:F1', 'T50:S1', NULL, '12', 1.25, 1),
  (2, 1, 101, '7', 'T50:F1', 'T50:S1', NULL, '12', 0.5, NULL),
  (3, 1, 200, 'D-1', 'T50:F2', NULL, 'T:P1', '5', 0.3, 0);
INSERT INTO Obj_Points (Object_ID, Binding_ID, Npol, Npnt1, Npnt2, Angle, Length, X, Y) VALUES
  (100, -1, 1, 0, 1, 45.5, 100.456, 37.125, 55.5),
  (100, -1, 1, 1, -1, 10, 5, 37, 55),
  (100, 0, 1, 2, 1, NULL, NULL, 37.2, 55.6),
  (100, 0, 1, 1, 2, 135, 50, 37.15, 55.55),
  (101, 0, 1, 3, 4, 200.25, 7.005, 37.3, 55.7);
)";

class XmlDeclaration : public ::testing::Test {
  protected:
    // A project of the seed template with the given rows, and the dialog's queries on it.
    void open(const QString& rows) {
        // A project of its own each time: the queries go before their module.
        qData.reset();
        qUsageTypes.reset();
        qDec.reset();
        dm.reset();
        // QFile::copy does not overwrite an existing file, so the database left by an earlier open
        // in the same test is removed first. Without this the copy would fail, its result being
        // unchecked, and the new rows would be added to the earlier project, clashing with its
        // IDs.
        QFile::remove(dbFile());
        QFile::copy(QStringLiteral(FORESTRY_SEED_TEMPLATE), dbFile());
        // Gives the owner read and write rights on the copy, so the inserts below and the module's
        // connection can write to it whatever rights the file came with.
        QFile(dbFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Each open begins with an empty log file in the folder the module is given as its path.
        testsupport::writeAll(dir.file("log_forestry.txt"), "");
        {
            // The rows go in through a connection of their own, scoped to this block so that it
            // ends before the module connects. The dictionaries come first in the script so the
            // test's rows can name their IDs.
            db::Connection c;
            c.open(dbFile());
            c.execute(QString::fromUtf8(kDictionaries) + rows);
        }
        // The module is built over the temporary folder, with its database file set before
        // Connect. ASSERT_TRUE inside this void helper returns only from open, not from the test,
        // so a failed connect is followed by the test's own checks failing.
        dm = std::make_unique<TdmFDac>(nullptr, 0, dir.path());
        dm->dbFile = dbFile();
        ASSERT_TRUE(dm->Connect());
        // The module's document list is read here, once per project. The attachment test that
        // changes a document through another connection relies on this list being the one read
        // when the dialog opened, and not the one present at export.
        dm->qDocs->open();
        qDec = std::make_unique<db::Query>(dm->con);
        // The dialog's header query; its first row is the declaration that the usage types and the
        // written header come from.
        qDec->setSql(declaration_sql::DecSelect());
        qDec->open();
        qUsageTypes = std::make_unique<db::Query>(dm->con);
        qUsageTypes->setSql(declaration_sql::UsageTypesSelect());
        // Binds the usage types to the first declaration's ID, or to null when the project holds
        // no declaration, so the query still opens on a project without a header.
        qUsageTypes->paramByName("Declaration_ID")
            .setValue(qDec->isEmpty() ? QVariant() : qDec->fieldByName("ID").value());
        qUsageTypes->open();
        qData = std::make_unique<db::Query>(dm->con);
        qData->setSql(declaration_sql::DataSelect());
        // The appendix query starts on kind 1, as the dialog opens it. The writer sets Data_Type
        // and reopens it for the other kinds, and the complete-declaration test checks the kind it
        // is left on.
        qData->paramByName("Data_Type").setValue(1);
        qData->open();
    }
    QString dbFile() const { return dir.file("forestry.db"); }

    // Writes the document into the folder "out" of the project.
    std::unique_ptr<TXmlDeclaration> write() {
        // The fake save dialog answers with the project's "out" folder. write sets the answer on
        // every call, so a test that writes twice writes into the same folder, which is why some
        // tests remove it between runs.
        fake.saveNames = {dir.file("out")};
        // The writer reads through the module and the three queries built by open, and is returned
        // so the test can look at CheckOK, XmlFile and DocGUID. createXmlAsDialog returns false
        // when the folder choice is cancelled, as the cancellation test shows. A failed check
        // still returns true with the document written, as the empty-header test shows.
        auto w =
            std::make_unique<TXmlDeclaration>(dm.get(), qDec.get(), qUsageTypes.get(), qData.get());
        EXPECT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
        return w;
    }
    // Evaluates XPath on the module's document once write has built it. The prefix d maps to the
    // profile's default namespace and ct to the namespace of its first prefix, both passed through
    // agencyNamespace, so expressions need not spell out namespace URIs. Every result is a string,
    // counts included, for example "2".
    QString eval(const QString& xpath) const {
        const auto& p = periodic::declarationProfile();
        return dm->xml.evaluate(xpath,
                                {{"d", periodic::agencyNamespace(p.defaultNamespace)},
                                 {"ct", periodic::agencyNamespace(p.prefixes.value(0).second)}});
    }
    // The schema file the writer names, under the data folder of the source tree. CheckXml returns
    // an empty text when the written file validates against it.
    static QString schema() {
        return TXmlDeclaration::XsdFile(QStringLiteral(FORESTRY_SOURCE_DIR) + "data/");
    }

    // An XPath expression and the string it must evaluate to.
    struct Case {
        const char* xpath;
        QString expected;
    };
    // Every case is checked even after one fails, and each failure prints its expression, so the
    // failing one can be found in a long list.
    void expectAll(std::initializer_list<Case> cases) const {
        for (const Case& c : cases) {
            EXPECT_EQ(eval(QString::fromUtf8(c.xpath)), c.expected) << c.xpath;
        }
    }

    // Stands in for the user interface: it records message texts, captions and save prompts, and
    // answers save dialogs from saveNames.
    ui::testing::FakeServices fake;
    // Holds the project database, its log and the "out" folder that receives the document and its
    // files.
    testsupport::TempDir dir;
    std::unique_ptr<TdmFDac> dm;
    // Built by open on the module's connection, and reset before the module on every open.
    std::unique_ptr<db::Query> qDec, qUsageTypes, qData;
};

// Runs the whole chain on kHeader and kRows: writing succeeds with no message, the file validates,
// and each section's values are checked against the rows above. A change to any section's query or
// formatting shows up in the case list.
TEST_F(XmlDeclaration, CompleteDeclarationIsValidAndCarriesEverySection) {
    open(QString::fromUtf8(kHeader) + QString::fromUtf8(kRows));
    // Rhumb format 1 writes directions as quadrant, degrees and minutes, as the cases below show.
    // Azimuth 45.5 gives "СВ 45° 30'"; 135 gives "ЮВ 45° 0'", which is 180 − 135; 200.25 gives "ЮЗ
    // 20° 15'", which is 200.25 − 180. A line with no angle gives "С 0° 0'".
    dm->Settings.RumbFormat = 1;
    auto w = write();
    // The collected message texts are printed with the failure, so a failing check names itself.
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.texts(), QStringList());
    // Inside the chosen folder the document's file name is fixed.
    EXPECT_EQ(w->XmlFile, dir.file("out/forestDeclaration.xml"));
    EXPECT_EQ(w->CheckXml(schema()), "");
    // The first save prompt starts with the document's name and the same GUID that serviceInfo
    // carries.
    EXPECT_TRUE(fake.savePrompts.value(0).startsWith("forestDeclaration_" + w->DocGUID));

    // Worked values from the rows. The stored ' ООО Лес ' and ' WGS-84 ' are written trimmed, and
    // the contact line joins phone and e-mail with their labels. Object 7's overall area is 1.25 +
    // 0.5 = 1.75 over layers 1 and 2, and its usage area is 1, layer 2's NULL adding nothing.
    // D-1's usage area of 0 leaves the element out. Its units '10' and '2' come from rows 11 and
    // 51 and are listed as "2, 10". The tie line's 100.456 is written with two decimals.
    expectAll({
        {"string(/d:forestDeclaration/d:serviceInfo/ct:version)", "4.3"},
        {"string(//d:serviceInfo/ct:name)", "forestDeclaration"},
        {"string(//d:serviceInfo/ct:guid)", w->DocGUID},
        {"string(/d:forestDeclaration/d:number)", "12"},
        {"string(/d:forestDeclaration/d:date)", "2024-03-01"},
        {"string(//d:header/d:subject/@name)", "Московская область"},
        {"string(//d:header/d:forestry/@id)", "T50:F1"},
        {"string(//d:header/d:executiveAuthority/@name)",
         "Комитет лесного хозяйства Московской области"},
        {"count(//d:header/d:executiveAuthority/@description)", "1"},
        {"string(//d:header/d:period/ct:end)", "2024-12-31"},
        {"string(//d:partner/ct:juridicalPerson/ct:name)", "ООО Лес"},
        {"string(//d:partner/ct:juridicalPerson/ct:ogrn)", "1027700132195"},
        {"string(//d:partner/ct:juridicalPerson/ct:address)", "Москва"},
        {"string(//d:partner/ct:juridicalPerson/ct:contactInformation)",
         "Телефон: +7 495 1, e-mail: les@example.ru"},
        {"string(//d:signerData/ct:employee/ct:patronimic_name)", "Сергеевич"},
        {"string(//d:signerData/ct:employee/ct:basisAuthority)", "Доверенность"},
        {"string(//d:signerData/ct:employee/ct:date)", "2023-05-04"},
        {"string(//d:signerData/ct:date)", "2024-03-02"},
        {"string(//d:signerData/ct:organization)", "ООО Лес"},
        {"string(//d:contract/ct:date)", "2020-01-15"},
        {"count(//d:usageTypes/d:row/d:usageType)", "2"},
        {"count(//d:usageTypes/d:row/d:usageType[@name='Заготовка живицы'])", "1"},
        {"string(//d:header/d:surveyWorkBool)", "true"},
        {"string(//d:header/d:basisForChange)", "Изменение площади"},
        {"string(//d:header/d:coordinateSystem)", "WGS-84"},
        // I: the cutting area number cut to ten characters; a row without felling values.
        {"count(//d:harvestingWood/d:row)", "2"},
        {"string(//d:harvestingWood/d:row[1]/d:location/ct:quarter)", "12"},
        {"string(//d:harvestingWood/d:row[1]/d:location/ct:cuttingArea)", "1234567890"},
        {"string(//d:harvestingWood/d:row[1]/d:location/ct:tract/@name)", "Урочище Лесное"},
        {"string(//d:harvestingWood/d:row[1]/d:farm)", "Хвойное"},
        {"string(//d:harvestingWood/d:row[1]/d:unitType/@name)", "куб.м"},
        {"string(//d:harvestingWood/d:row[1]/d:volume)", "120.5"},
        {"string(//d:harvestingWood/d:row[2]/d:area)", "0"},
        {"count(//d:harvestingWood/d:row[2]/d:formCutting | //d:harvestingWood/d:row[2]/d:tree)",
         "0"},
        // II: a complete felling, and none where only its area is given; no cutting area.
        {"string(//d:harvestingObject/d:row[1]/d:object/@name)", "Лесная дорога"},
        {"string(//d:harvestingObject/d:row[1]/d:objectNumber)", "D-1"},
        {"count(//d:harvestingObject/d:row/d:location/ct:cuttingArea)", "0"},
        {"string(//d:harvestingObject/d:row[1]/d:cutting/d:area)", "0.2"},
        {"string(//d:harvestingObject/d:row[1]/d:cutting/d:tree/@id)", "T100"},
        {"string(//d:harvestingObject/d:row[1]/d:cutting/d:volume)", "12"},
        {"count(//d:harvestingObject/d:row[2]/d:cutting)", "0"},
        {"string(//d:harvestingObject/d:row[2]/d:area)", "0"},
        // III: a zero volume and an empty area are left out.
        {"string(//d:otherUsageTypes/d:row[1]/d:area)", "2"},
        {"string(//d:otherUsageTypes/d:row[1]/d:resource/@name)", "Живица"},
        {"count(//d:otherUsageTypes/d:row[1]/d:volume)", "0"},
        {"string(//d:otherUsageTypes/d:row[1]/d:location/ct:cuttingArea)", "ЖИ-1"},
        {"count(//d:otherUsageTypes/d:row[2]/d:area | //d:otherUsageTypes/d:row[2]/d:unitType)",
         "0"},
        // IV: the object by its name alone, no object number.
        {"string(//d:otherUsageObjects/d:row/d:object/@id)", ""},
        {"string(//d:otherUsageObjects/d:row/d:object/@name)", "Склад"},
        {"count(//d:otherUsageObjects/d:row/d:objectNumber)", "0"},
        // V: one row per object and scheme, the units in numeric order; a scheme without
        // object has no location; a document without file name gives no row.
        {"count(//d:schemeHarvestingWood/d:row)", "2"},
        {"count(//d:schemeHarvestingWood/d:row[d:location])", "1"},
        {"string(//d:schemeHarvestingWood/d:row[d:location]/d:location/ct:taxationUnit)", "2, 10"},
        {"string(//d:schemeHarvestingWood/d:row[d:location]/d:location/ct:cuttingArea)", "7"},
        {"string(//d:schemeHarvestingWood/d:row[d:location]/d:scale)", "1:10000"},
        {"string(//d:schemeHarvestingWood/d:row[not(d:location)]/d:scale)", "1:5000"},
        {"string(//d:schemeHarvestingWood/d:row[1]/d:fileID)", "scheme.pdf"},
        // VI: the file named as it lies in "files".
        {"string(//d:schemeObject/d:row/d:location/ct:forestry/@name)", "Клинское"},
        {"string(//d:schemeObject/d:row/d:fileID)", "photo.jpg"},
        // Location information: two objects, areas summed over the object's layer rows.
        {"count(//d:locationInformation/d:row)", "2"},
        {"string(//d:locationInformation/d:row[1]/d:objectNumber)", "7"},
        {"string(//d:locationInformation/d:row[1]/d:location/ct:forestry/@name)", "Дмитровское"},
        {"string(//d:locationInformation/d:row[1]/d:location/ct:taxationUnit)", "2, 10"},
        {"string(//d:locationInformation/d:row[1]/d:overallArea)", "1.75"},
        {"string(//d:locationInformation/d:row[1]/d:usageArea)", "1"},
        {"string(//d:locationInformation/d:row[2]/d:location/ct:tract/@id)", "T:P1"},
        {"string(//d:locationInformation/d:row[2]/d:location/ct:taxationUnit)", "4"},
        {"count(//d:locationInformation/d:row[2]/d:usageArea)", "0"},
        {"count(//d:locationInformation/d:row[2]/d:binding | "
         "//d:locationInformation/d:row[2]/d:explication)",
         "0"},
        // The tie line without its negative end; the contour in point order, over both
        // layer rows of the object.
        {"count(//d:locationInformation/d:row[1]/d:binding/d:row)", "1"},
        {"string(//d:binding/d:row/d:lineDirection)", "СВ 45° 30'"},
        {"string(//d:binding/d:row/d:lineLength)", "100.46"},
        {"string(//d:binding/d:row/d:longitude)", "37.125"},
        {"string(//d:binding/d:row/d:latitude)", "55.5"},
        {"string(//d:binding/d:row/d:numberEnd)", "1"},
        {"count(//d:locationInformation/d:row[1]/d:explication/d:row)", "3"},
        {"string(//d:explication/d:row[1]/d:numberBegin)", "1"},
        {"string(//d:explication/d:row[1]/d:lineDirection)", "ЮВ 45° 0'"},
        {"string(//d:explication/d:row[1]/d:lineLength)", "50.00"},
        {"string(//d:explication/d:row[2]/d:lineDirection)", "С 0° 0'"},
        {"string(//d:explication/d:row[2]/d:lineLength)", "0.00"},
        {"string(//d:explication/d:row[3]/d:lineDirection)", "ЮЗ 20° 15'"},
        {"string(//d:explication/d:row[3]/d:objectNumber)", "7"},
        // Attachments: every document with a file and an extension, by its file name.
        {"count(//d:attachments/d:file)", "2"},
        {"string(//d:attachments/d:file[1]/ct:id)", "scheme.pdf"},
        {"string(//d:attachments/d:file[1]/ct:signature)", "AQI="},
        {"count(//d:attachments/d:file[1]/*)", "4"},
        {"string(//d:attachments/d:file[2]/ct:name)", "photo.jpg"},
        {"count(//d:attachments/d:file[2]/*)", "3"},
    });
    // Each file in "files" holds the File_Obj bytes of its document, with the File_Sign bytes
    // beside it under the same name plus ".sig".
    EXPECT_EQ(testsupport::readAll(dir.file("out/files/scheme.pdf")), "%PDF");
    EXPECT_EQ(testsupport::readAll(dir.file("out/files/scheme.pdf.sig")), "\x01\x02");
    // Document 4's stored name 'sub\photo.jpg' is written under its last part only, so no sub
    // folder appears. Document 5, with an empty extension, gives no file. That leaves three files:
    // scheme.pdf, its .sig and photo.jpg.
    EXPECT_EQ(testsupport::readAll(dir.file("out/files/photo.jpg")), "\xFF\xD8");
    EXPECT_EQ(QDir(dir.file("out/files")).entryList(QDir::Files).size(), 3);
    EXPECT_FALSE(QFileInfo::exists(dir.file("out/sub")));
    // The appendix query is left on the last kind the writer reopened.
    EXPECT_EQ(qData->paramByName("Data_Type").value().toInt(), 4);
    EXPECT_TRUE(qData->isOpen());
}

// Object 1 of forestry 23 and object 12 of forestry 3 join to one text when nothing stands
// between the values: they are two objects, each with its own area, units and points.
TEST_F(XmlDeclaration, ObjectsWhoseValuesJoinAlikeAreTwoLocations) {
    open(QString::fromUtf8(kHeader) + R"(
INSERT INTO d_Forestries (ID, Content, Subject_ID) VALUES
  ('23', 'Двадцать третье', 'T50'), ('3', 'Третье', 'T50');
INSERT INTO ForestLayers (ID, Layer_Type, LayerMI_ID, ObjNumber, Forestry_ID, SubForestry_ID,
    Quarter, OverallArea) VALUES
  (1, 1, 100, '1', '23', 'T50:S1', '5', 2.5),
  (2, 1, 200, '12', '3', 'T50:S1', '5', 4);
INSERT INTO Obj_Points (Object_ID, Binding_ID, Npol, Npnt1, Npnt2, Angle, Length, X, Y) VALUES
  (100, 0, 1, 1, 2, 90, 10, 37.1, 55.1),
  (200, 0, 1, 1, 2, 180, 20, 38.2, 56.2);
INSERT INTO ForestData (ID, Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, Quarter,
    TaxationUnit, UnitType_ID, Volume) VALUES
  (10, 1, '1', '23', 'T50:S1', '5', '7', 'T168', 1),
  (11, 1, '12', '3', 'T50:S1', '5', '8', 'T168', 1);
)");
    auto w = write();
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(w->CheckXml(schema()), "");
    // Each location row keeps the values of its own layer, kind 1 row and points: 2.5, '7' and
    // 37.1 for object 1, and 4, '8' and 38.2 for object 12. A key that merged the two would give
    // one row carrying both.
    expectAll({
        {"count(//d:locationInformation/d:row)", "2"},
        {"string(//d:locationInformation/d:row[1]/d:objectNumber)", "1"},
        {"string(//d:locationInformation/d:row[1]/d:location/ct:forestry/@name)",
         "Двадцать третье"},
        {"string(//d:locationInformation/d:row[1]/d:overallArea)", "2.5"},
        {"string(//d:locationInformation/d:row[1]/d:location/ct:taxationUnit)", "7"},
        {"count(//d:locationInformation/d:row[1]/d:explication/d:row)", "1"},
        {"string(//d:locationInformation/d:row[1]/d:explication/d:row/d:longitude)", "37.1"},
        {"string(//d:locationInformation/d:row[2]/d:objectNumber)", "12"},
        {"string(//d:locationInformation/d:row[2]/d:location/ct:forestry/@id)", "3"},
        {"string(//d:locationInformation/d:row[2]/d:overallArea)", "4"},
        {"string(//d:locationInformation/d:row[2]/d:location/ct:taxationUnit)", "8"},
        {"count(//d:locationInformation/d:row[2]/d:explication/d:row)", "1"},
        {"string(//d:locationInformation/d:row[2]/d:explication/d:row/d:longitude)", "38.2"},
    });
}

// The taxation units of a map object, and of an object and a scheme document, are listed as
// the database groups and orders them (by the number a unit starts with, then by its bytes),
// each unit once, also where rows of other schemes or with an empty rather than a missing
// tract give it again: the lists are those of the grouped and ordered statements.
TEST_F(XmlDeclaration, TaxationUnitListsAreTheGroupedUnitsInTheirDatabaseOrder) {
    // The object's single layer row, which the location information and its unit list hang on. The
    // kind 1 rows and scheme rows added below carry the units.
    QString rows = QString::fromUtf8(kHeader) + R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj) VALUES
  (3, 3, 'Схема', 'scheme.pdf', 'pdf', X'25504446'),
  (4, 3, 'Схема 2', 'second.pdf', 'pdf', X'25504446');
INSERT INTO ForestLayers (ID, Layer_Type, LayerMI_ID, ObjNumber, Forestry_ID, SubForestry_ID,
    Tract_ID, Quarter, OverallArea) VALUES (1, 1, 100, '7', 'T50:F1', 'T50:S1', NULL, '12', 1);
)";
    // Kind 1 rows of the object, then its scheme rows (kind 5) of two documents.
    const QStringList units = {"10",  "2",  " 3", "2а", "а", "Б", "02",
                               "1e3", "-1", "ﬀ",  "𝔸",  "2", "5"};
    // IDs run on from 10 across both loops, so every ForestData row gets its own ID.
    int id = 10;
    // Even IDs get a NULL tract and odd ones an empty text. Rows that differ only in a missing
    // versus an empty tract are therefore mixed within the one object, yet the expected lists
    // still hold each unit once.
    for (const QString& unit : units) {
        rows += QStringLiteral(
                    "INSERT INTO ForestData (ID, Data_Type, ObjNumber, Forestry_ID, "
                    "SubForestry_ID, Tract_ID, Quarter, TaxationUnit, UnitType_ID, Volume) "
                    "VALUES (%1, 1, '7', 'T50:F1', 'T50:S1', %2, '12', '%3', 'T168', 1);\n")
                    .arg(id)
                    .arg(id % 2 == 0 ? QStringLiteral("NULL") : QStringLiteral("''"))
                    .arg(unit);
        ++id;
    }
    // Scheme rows: document 3 at scale 10000 gives '10', '2', '02' and '2' again with an empty
    // tract; document 4 at 5000 gives '2' and '1'.
    const struct {
        const char* unit;
        int scheme;
        const char* tract;
    } schemeRows[] = {{"10", 3, "NULL"}, {"2", 3, "NULL"}, {"02", 3, "NULL"},
                      {"2", 3, "''"},    {"2", 4, "NULL"}, {"1", 4, "NULL"}};
    for (const auto& r : schemeRows) {
        rows += QStringLiteral(
                    "INSERT INTO ForestData (ID, Data_Type, ObjNumber, Forestry_ID, "
                    "SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Scale, Scheme_ID) "
                    "VALUES (%1, 5, '7', 'T50:F1', 'T50:S1', %2, '12', '%3', %4, %5);\n")
                    .arg(id++)
                    .arg(QString::fromUtf8(r.tract), QString::fromUtf8(r.unit))
                    .arg(r.scheme == 3 ? 10000 : 5000)
                    .arg(r.scheme);
    }
    // open comes only after the script is complete, since it copies a fresh database and runs the
    // script once.
    open(rows);
    // The lists as the grouped and ordered statements give them.
    const auto listed = [&](const QString& groupBy, const QString& where) {
        // Runs the grouping and ordering statement on the same database and joins the units with
        // ", ". The writer's lists are thus compared with what the database gives, not with a
        // hand-kept order. where filters the rows, and groupBy is placed before TaxationUnit.
        const auto q = dm->OpenSQL(
            QStringLiteral("Select TaxationUnit From ForestData %1 Group By %2, TaxationUnit "
                           "Order By CAST(TaxationUnit as Integer), TaxationUnit")
                .arg(where, groupBy));
        QStringList out;
        for (q->first(); !q->eof(); q->next()) {
            out << q->fieldByName("TaxationUnit").asString();
        }
        return out.join(", ");
    };
    // The object key expression from objectkey::Sql. With Scheme_ID added it groups per object and
    // scheme document.
    const QString key = objectkey::Sql(QString());
    const QString byObject = listed(key, QString());
    // The order worked out: "-1" comes first. Units with no leading number follow in byte order
    // (Б, а, ﬀ, 𝔸). Then come "1" and "1e3", then "02", "2" and "2а", then " 3", "5" and "10".
    // Units sharing a leading number follow byte order, so "02" precedes "2". "2" appears once
    // although kind 1 and both schemes give it. "1" comes only from scheme 4's row, since the
    // object's list takes scheme rows too.
    EXPECT_EQ(byObject, QString::fromUtf8("-1, Б, а, ﬀ, 𝔸, 1, 1e3, 02, 2, 2а,  3, 5, 10"));
    auto w = write();
    expectAll({
        {"string(//d:locationInformation/d:row/d:location/ct:taxationUnit)", byObject},
        {"string(//d:schemeHarvestingWood/d:row[d:scale='1:10000']/d:location/ct:taxationUnit)",
         listed(key + ", Scheme_ID", "Where Scheme_ID = 3")},
        {"string(//d:schemeHarvestingWood/d:row[d:scale='1:5000']/d:location/ct:taxationUnit)",
         listed(key + ", Scheme_ID", "Where Scheme_ID = 4")},
    });
    // Scheme 3's list worked out: '10', '2', '02' and '2' with an empty tract give "02, 2, 10",
    // the second '2' not listed again.
    EXPECT_EQ(listed(key + ", Scheme_ID", "Where Scheme_ID = 3"), "02, 2, 10");
}

// Documents whose names reduce to one ("a/plan.pdf", "b\\plan.pdf", "plan.pdf") lie in
// "files" as files of their own; each entry, and the scheme that names one, names its own file.
TEST_F(XmlDeclaration, AttachmentsOfOneNameKeepTheirOwnFiles) {
    // Three documents whose names reduce to plan.pdf, and a kind 6 scheme row that names document
    // 4.
    open(QString::fromUtf8(kHeader) + R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, File_Sign) VALUES
  (3, 3, 'План А', 'a/plan.pdf', 'pdf', X'41', X'01'),
  (4, 3, 'План Б', 'b\plan.pdf', 'pdf', X'42', X'02'),
  (5, 3, 'План В', 'plan.pdf', 'pdf', X'43', NULL);
INSERT INTO ForestData (ID, Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter,
    TaxationUnit, Scale, Scheme_ID) VALUES (60, 6, 'D-1', 'T50:F2', NULL, 'T:P1', '5', '4', 2000, 4);
)");
    auto w = write();
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(w->CheckXml(schema()), "");
    // The first of the three keeps the bare name; the later ones get " (2)" and " (3)" before the
    // extension, in document order. Each signature travels with its own document, so document 4's
    // "Ag==" sits in the second entry.
    expectAll({
        {"count(//d:attachments/d:file)", "3"},
        {"string(//d:attachments/d:file[1]/ct:id)", "plan.pdf"},
        {"string(//d:attachments/d:file[2]/ct:id)", "plan (2).pdf"},
        {"string(//d:attachments/d:file[2]/ct:name)", "plan (2).pdf"},
        {"string(//d:attachments/d:file[2]/ct:signature)", "Ag=="},
        {"string(//d:attachments/d:file[3]/ct:id)", "plan (3).pdf"},
        {"count(//d:attachments/d:file[3]/ct:signature)", "0"},
        // The scheme of document 4 names the file that holds document 4.
        {"string(//d:schemeObject/d:row/d:fileID)", "plan (2).pdf"},
    });
    const QString files = dir.file("out/files/");
    EXPECT_EQ(testsupport::readAll(files + "plan.pdf"), "A");
    EXPECT_EQ(testsupport::readAll(files + "plan.pdf.sig"), "\x01");
    EXPECT_EQ(testsupport::readAll(files + "plan (2).pdf"), "B");
    EXPECT_EQ(testsupport::readAll(files + "plan (2).pdf.sig"), "\x02");
    EXPECT_EQ(testsupport::readAll(files + "plan (3).pdf"), "C");
    // Five files: the three documents and the signatures of documents 3 and 4, since document 5
    // has none.
    EXPECT_EQ(QDir(files).entryList(QDir::Files).size(), 5);
}

// Two scheme documents of one name whose spellings differ only in their Unicode form ("й" as
// U+0439, or as "и" and U+0306, as macOS and some ZIP tools hand names over) or letter case:
// a normalising folder, ZIP tool or receiver, or a case-blind one, would take the two files
// for one. Each lies in "files" under a name of its own, written in the composed form, and the
// entries name them so; what the project stores is left as it was.
TEST_F(XmlDeclaration, AttachmentsWhoseNamesDifferOnlyInFormOrCaseKeepTheirOwnFiles) {
    // One name written as a precomposed letter and as a base letter plus a combining breve. They
    // compare unequal as QStrings, yet a normalising folder would take them for one.
    const QString composed = QString::fromUtf8("Схема \u0439.pdf");
    const QString decomposed = QString::fromUtf8("Схема \u0438\u0306.pdf");
    // Each case stores two names in the given order and gives the names both files must be written
    // under. The first keeps the composed form; the second gets " (2)", also composed and in its
    // own letter case.
    const struct {
        const char* what;
        QString first, second;          // as stored
        QString firstName, secondName;  // as written
    } cases[] = {
        {"composed, then decomposed", composed, decomposed, composed,
         QString::fromUtf8("Схема \u0439 (2).pdf")},
        {"decomposed, then composed", decomposed, composed, composed,
         QString::fromUtf8("Схема \u0439 (2).pdf")},
        {"equal but for case", composed, QString::fromUtf8("СХЕМА \u0419.pdf"), composed,
         QString::fromUtf8("СХЕМА \u0419 (2).pdf")},
        {"decomposed and in capitals", composed, QString::fromUtf8("СХЕМА \u0418\u0306.pdf"),
         composed, QString::fromUtf8("СХЕМА \u0419 (2).pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no "out" folder, so files from the previous case cannot be counted
        // or read as this one's.
        QDir(dir.file("out")).removeRecursively();
        // open builds a fresh database each time, so documents 3 and 4 carry this case's stored
        // names. The scheme row names document 4, whose file is the renamed one.
        open(QString::fromUtf8(kHeader) + QStringLiteral(R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, File_Sign) VALUES
  (3, 3, 'Схема А', '%1', 'pdf', X'2550444641', NULL),
  (4, 3, 'Схема Б', '%2', 'pdf', X'2550444642', X'02');
INSERT INTO ForestData (ID, Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter,
    TaxationUnit, Scale, Scheme_ID) VALUES (60, 6, 'D-1', 'T50:F2', NULL, 'T:P1', '5', '4', 2000, 4);
)")
                                              .arg(c.first, c.second));
        auto w = write();
        EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(w->CheckXml(schema()), "");
        expectAll({
            {"count(//d:attachments/d:file)", "2"},
            {"string(//d:attachments/d:file[1]/ct:id)", c.firstName},
            {"string(//d:attachments/d:file[1]/ct:name)", c.firstName},
            {"string(//d:attachments/d:file[2]/ct:id)", c.secondName},
            {"string(//d:attachments/d:file[2]/ct:name)", c.secondName},
            {"string(//d:schemeObject/d:row/d:fileID)", c.secondName},
        });
        const QString files = dir.file("out/files/");
        // Both lists are sorted because entryList order need not match document order: the two
        // documents and the second one's signature.
        QStringList expected = {c.firstName, c.secondName, c.secondName + ".sig"};
        expected.sort();
        QStringList onDisk = QDir(files).entryList(QDir::Files);
        onDisk.sort();
        EXPECT_EQ(onDisk, expected);
        EXPECT_EQ(testsupport::readAll(files + c.firstName), "%PDFA");
        EXPECT_EQ(testsupport::readAll(files + c.secondName), "%PDFB");
        EXPECT_EQ(testsupport::readAll(files + c.secondName + ".sig"), "\x02");
        // The stored names are read back through the module's connection and must be exactly as
        // inserted, decomposed or in capitals, since renaming applies only to what is written.
        db::Query stored(dm->con);
        stored.setSql(
            QStringLiteral("SELECT File_Name FROM Documents WHERE ID IN (3, 4) ORDER BY ID"));
        stored.open();
        EXPECT_EQ(stored.fieldByName("File_Name").asString(), c.first);
        stored.next();
        EXPECT_EQ(stored.fieldByName("File_Name").asString(), c.second);
    }
}

// Another program (the host's tool) changes an attached document while the dialog is open:
// the list read when the dialog opened still says which documents are attached, but each
// entry names, and its files hold, one version of the row: the one the export reads. A row
// deleted meanwhile ends the export as its file is met, without a document.
TEST_F(XmlDeclaration, EachAttachmentIsWrittenFromOneVersionOfItsRow) {
    // One signed document and a scheme row that names it. The set is used twice below: once
    // changed and once deleted through another connection after open.
    const QString rows = QString::fromUtf8(kHeader) + R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, File_Sign) VALUES
  (3, 3, 'Схема', 'plan.pdf', 'PDF', X'25504446', X'0102');
INSERT INTO ForestData (ID, Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter,
    TaxationUnit, Scale, Scheme_ID) VALUES (60, 6, 'D-1', 'T50:F2', NULL, 'T:P1', '5', '4', 2000, 3);
)";
    // A second connection to the same database file, apart from the module's, changes rows after
    // open has read the document list.
    auto byTheHostsTool = [&](const char* sql) {
        db::Connection other;
        other.open(dbFile());
        other.execute(QString::fromUtf8(sql));
    };

    open(rows);
    // Name, extension, bytes and signature all change together. The entry, the scheme's fileID and
    // the files must all show the new version, with nothing left over from the row read at open.
    byTheHostsTool(
        "Update Documents Set File_Name = 'plan.jpg', File_Ext = 'JPG', File_Obj = X'FFD8FFE0', "
        "File_Sign = X'0A0B0C' Where ID = 3");
    auto w = write();
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(w->CheckXml(schema()), "");
    expectAll({
        {"count(//d:attachments/d:file)", "1"},
        {"string(//d:attachments/d:file/ct:id)", "plan.jpg"},
        {"string(//d:attachments/d:file/ct:name)", "plan.jpg"},
        {"string(//d:attachments/d:file/ct:extension)", "JPG"},
        {"string(//d:attachments/d:file/ct:signature)",
         QString::fromLatin1(QByteArray("\x0A\x0B\x0C").toBase64())},
        {"string(//d:schemeObject/d:row/d:fileID)", "plan.jpg"},
    });
    const QString files = dir.file("out/files/");
    EXPECT_EQ(QDir(files).entryList(QDir::Files), (QStringList{"plan.jpg", "plan.jpg.sig"}));
    EXPECT_EQ(testsupport::readAll(files + "plan.jpg"), QByteArray("\xFF\xD8\xFF\xE0"));
    EXPECT_EQ(testsupport::readAll(files + "plan.jpg.sig"), QByteArray("\x0A\x0B\x0C"));

    // The second run starts from a fresh folder and a fresh project.
    QDir(dir.file("out")).removeRecursively();
    open(rows);
    // The scheme rows and the document go, while the list read at open still holds document 3.
    byTheHostsTool("Delete From ForestData; Delete From Documents Where ID = 3");
    // The writer is built here instead of through write, so the error it throws can be caught and
    // its message checked. The save answer is therefore set by hand.
    fake.saveNames = {dir.file("out")};
    TXmlDeclaration gone(dm.get(), qDec.get(), qUsageTypes.get(), qData.get());
    // If creation returns instead of throwing, ADD_FAILURE marks the test failed. The message
    // names the file name read at open and the document's ID.
    try {
        xmlcommon::testing::createXmlAsDialog(gone);
        ADD_FAILURE() << "the export did not fail";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(),
                  "Файл \"plan.pdf\" не записан: документ 3 удален или его файл очищен.");
    }
    // Nothing is left behind: no document and no file in "files".
    EXPECT_FALSE(QFileInfo::exists(dir.file("out/forestDeclaration.xml")));
    EXPECT_EQ(QDir(dir.file("out/files")).entryList(QDir::Files), QStringList());
}

// Our schema is strict: each single fault of the written document's names, order,
// namespaces, cardinality or value forms fails it.
TEST_F(XmlDeclaration, SchemaRefusesEachSingleFaultOfAWrittenDeclaration) {
    open(QString::fromUtf8(kHeader) + QString::fromUtf8(kRows));
    auto w = write();
    // The faults below are judged against a document that validates; were the base refused, every
    // fault's refusal would prove nothing.
    ASSERT_EQ(w->CheckXml(schema()), "");
    // The valid document's bytes; each fault changes its own copy of them.
    const QByteArray valid = testsupport::readAll(w->XmlFile);
    struct Fault {
        const char* from;
        const char* to;
    };
    // Each pair replaces the first occurrence of one text in the valid document, and an empty
    // replacement removes the element. Names, order, namespace prefixes, value forms, text limits
    // and repeated sections are each changed once.
    const Fault faults[] = {
        {"<number>12</number>", ""},
        {"<date>2024-03-01</date>", "<date>01.03.2024</date>"},
        {"<surveyWorkBool>true</surveyWorkBool>", "<surveyWorkBool>да</surveyWorkBool>"},
        {"<subject id=\"T50\"", "<subject id=\"\""},
        {"<area>1.5</area>", "<ct:area>1.5</ct:area>"},
        {"<area>1.5</area>", "<area>1,5</area>"},
        {"<unitType id=\"T168\"", "<unitType id=\"\""},
        {"<volume>120.5</volume>", ""},
        {"<objectNumber>D-1</objectNumber>", ""},
        {"<scale>1:5000</scale>", "<scale>5000</scale>"},
        {"<scale>1:5000</scale>", "<scale>1:</scale>"},
        {"<fileID>scheme.pdf</fileID>", ""},
        {"<lineLength>100.46</lineLength>", "<lineLength>100.456</lineLength>"},
        // The limits the agency sets inside its elements.
        {"<lineLength>100.46</lineLength>", "<lineLength>-100.46</lineLength>"},
        {"<number>12</number>", "<number>12345678901234567890123456</number>"},
        {"<coordinateSystem>WGS-84</coordinateSystem>",
         "<coordinateSystem>МСК-50</coordinateSystem>"},
        {"<formCutting>Сплошная рубка</formCutting>", "<formCutting>Сплошная</formCutting>"},
        {"<farm>Хвойное</farm>", "<farm>Хвойная</farm>"},
        {"<numberBegin>0</numberBegin>", "<numberBegin>a</numberBegin>"},
        {"<lineDirection>СВ-46</lineDirection>", "<lineDirection></lineDirection>"},
        {"<overallArea>1.75</overallArea>", ""},
        {"<ct:guid>", "<ct:guid>x"},
        {"<attachments>", "<attachments><file/>"},
        {"</locationInformation>", "</locationInformation><locationInformation/>"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.from);
        QByteArray doc = valid;
        // ASSERT_GE checks that the text occurs in the written document. A change in the writer's
        // formatting then fails here instead of leaving a fault untried.
        const qsizetype at = doc.indexOf(f.from);
        ASSERT_GE(at, 0);
        doc.replace(at, qstrlen(f.from), f.to);
        testsupport::writeAll(dir.file("fault.xml"), doc);
        // xml::validate returns the schema's complaints, so a non-empty result means the fault was
        // refused.
        EXPECT_FALSE(xml::validate(dir.file("fault.xml"), schema()).isEmpty());
    }
    // The swap of two sections too.
    QByteArray swapped = valid;
    // The sections are found by their two-space indentation. With a, b and e the starts of
    // schemeHarvestingWood, schemeObject and locationInformation, the range [a, e) becomes the
    // second section followed by the first.
    const qsizetype a = swapped.indexOf("  <schemeHarvestingWood>");
    const qsizetype b = swapped.indexOf("  <schemeObject>");
    const qsizetype e = swapped.indexOf("  <locationInformation>");
    const QByteArray first = swapped.mid(a, b - a);
    const QByteArray second = swapped.mid(b, e - b);
    swapped.replace(a, e - a, second + first);
    testsupport::writeAll(dir.file("fault.xml"), swapped);
    EXPECT_FALSE(xml::validate(dir.file("fault.xml"), schema()).isEmpty());
}

// With only a declaration ID, every header check is reported, in a fixed order and each with the
// caption "Ошибка". The kind 1 row without forestry goes unreported, and the document is still
// written with empty elements, "б/н" standing for the missing number.
TEST_F(XmlDeclaration, EmptyHeaderReportsEveryHeaderCheckAndSilencesTheRowChecks) {
    open(R"(
INSERT INTO ForestDeclaration (ID) VALUES (1);
INSERT INTO ForestData (ID, Data_Type, Quarter) VALUES (5, 1, '1');
)");
    auto w = write();
    EXPECT_FALSE(w->CheckOK);
    const QStringList expected = {
        "Не указана дата документа.",
        "Не указан Субъект РФ.",
        "Не указано наименование органа государственной власти, органа местного "
        "самоуправления.",
        "Не указана начальная дата документа декларационного периода.",
        "Не указана конечная дата документа декларационного периода.",
        "Не указано наименование организации лесопользователя.",
        "Неправильный ИНН лесопользователя (юр. лица): \"\"\r\n\r\nИНН юр. лица должен состоять "
        "из 10 цифр (только цифры без пробелов и дефисов).",
        "Не указано имя подписанта документа.",
        "Не указана фамилия подписанта документа.",
        "Не указано название документа договора аренды лесного участка или иного документа.",
        "Не указан номер договора аренды лесного участка или иного документа.",
        "Не указана дата договора аренды лесного участка или иного документа.",
    };
    // The exact list fixes both which checks run and their order.
    EXPECT_EQ(fake.texts(), expected);
    for (const auto& m : fake.messages) {
        EXPECT_EQ(m.caption, "Ошибка");
    }
    // Everything is written all the same, empty where the values are missing.
    expectAll({
        {"string(/d:forestDeclaration/d:number)", "б/н"},
        {"count(/d:forestDeclaration/d:date)", "1"},
        {"string(//d:header/d:subject/@id)", ""},
        {"count(//d:header/d:forestry)", "0"},
        {"count(//d:header/d:period/ct:begin)", "1"},
        {"count(//d:partner/ct:juridicalPerson/ct:name)", "1"},
        {"count(//d:partner/ct:juridicalPerson/ct:inn)", "1"},
        {"count(//d:contract/*)", "3"},
        {"count(//d:usageTypes/*)", "0"},
        {"string(//d:header/d:surveyWorkBool)", "false"},
        {"count(//d:header/d:basisForChange | //d:header/d:coordinateSystem)", "0"},
        {"count(//d:harvestingWood/d:row/d:location/ct:forestry)", "1"},
        {"count(//d:locationInformation/*)", "0"},
        {"count(//d:attachments/*)", "0"},
    });
    // The file exists although CheckOK is false.
    EXPECT_TRUE(QFileInfo::exists(w->XmlFile));
}

// The forest user's kinds, with their name, identity document and identifier checks and the
// contact line; the header around them is complete.
TEST_F(XmlDeclaration, ForestUserKindsAreCheckedAndWritten) {
    // The physical person's INN message, with the stored value put in for %1.
    const QString innPhysical = QStringLiteral(
        "Неправильный ИНН лесопользователя (физ. лица): \"%1\"\r\n\r\nИНН физ. лица должен "
        "состоять из 12 цифр (только цифры без пробелов и дефисов).");
    // The Partners row 1 to insert, the messages expected in order, and the XPath checks on the
    // written partner and signer.
    struct PartnerCase {
        const char* name;
        const char* partner;  // the Partners row 1 (and any document it names)
        QStringList messages;
        std::vector<Case> xpaths;
    };
    // PartnerType_ID 0, 1, 2 and 3 give a juridicalPerson, a physicalPerson, an
    // individualEntrepreneur and no partner element. A one-letter first name is reported as
    // missing for both user and signer, yet written as stored, and the signer then takes the
    // person's own names. A ten-digit legal INN starting with two zeros is refused. A blank
    // document number ' ' is written as stored.
    const PartnerCase cases[] = {
        {"physical person with a one-letter name and no identity document",
         R"(INSERT INTO Partners (ID, PartnerType_ID, FirstName, LastName, Partmonic, Inn)
            VALUES (1, 1, 'И', 'Петров', ' ', '771234567890');)",
         {"Не указано имя лесопользователя (физ. лицо).",
          "Не указано название документа, удостоверяющий личность лесопользователя.",
          "Не указан номер документа, удостоверяющий личность лесопользователя.",
          "Не указано имя подписанта документа."},
         {{"string(//d:partner/ct:physicalPerson/ct:first_name)", "И"},
          {"count(//d:partner/ct:physicalPerson/ct:patronimic_name)", "0"},
          {"count(//d:partner/ct:physicalPerson/ct:identity_document/*)", "3"},
          {"string(//d:partner/ct:physicalPerson/ct:inn)", "771234567890"},
          {"count(//d:partner/ct:physicalPerson/ct:contactInformation)", "0"},
          {"string(//d:signerData/ct:employee/ct:first_name)", "И"},
          {"string(//d:signerData/ct:employee/ct:last_name)", "Петров"}}},
        {"physical person with a malformed INN and an e-mail only",
         R"(INSERT INTO Documents (ID, Doc_Type, Doc_Series, Doc_Number, Doc_Name)
              VALUES (9, 2, ' 45 01 ', '123456', ' Паспорт ');
            INSERT INTO Partners (ID, PartnerType_ID, FirstName, LastName, Inn, Document_ID,
                                  Emp_FirstName, Emp_LastName, Emp_Email)
            VALUES (1, 1, 'Иван', 'Петров', '0012345678901', 9, 'Олег', 'Сидоров', 'a@b.ru');)",
         {innPhysical.arg("0012345678901")},
         {{"string(//d:partner/ct:physicalPerson/ct:identity_document/ct:name)", "Паспорт"},
          {"string(//d:partner/ct:physicalPerson/ct:identity_document/ct:series)", "45 01"},
          {"string(//d:partner/ct:physicalPerson/ct:contactInformation)", "e-mail: a@b.ru"},
          {"string(//d:signerData/ct:employee/ct:first_name)", "Олег"}}},
        {"entrepreneur with blank document values and malformed identifiers",
         R"(INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Name) VALUES (9, 2, ' ', '  ');
            INSERT INTO Partners (ID, PartnerType_ID, FirstName, LastName, Inn, Ogrn,
                                  Document_ID, Emp_FirstName, Emp_LastName, Emp_Phone)
            VALUES (1, 2, 'Иван', 'Петров', '12345678901', '12345', 9, 'Олег', 'Сидоров',
                    '123');)",
         {"Не указано название документа, удостоверяющий личность лесопользователя.",
          "Неправильный ОГРН лесопользователя (ИП): \"12345\"\r\n\r\nОГРН должен состоять из 13 "
          "или 15 цифр (только цифры без пробелов и дефисов).",
          "Неправильный ИНН лесопользователя (ИП): \"12345678901\"\r\n\r\nИНН физ. лица должен "
          "состоять из 12 цифр (только цифры без пробелов и дефисов)."},
         {{"string(//d:partner/ct:individualEntrepreneur/ct:identity_document/ct:number)", " "},
          {"string(name(//d:partner/ct:individualEntrepreneur/*[4]))", "ct:ogrn"},
          {"string(//d:partner/ct:individualEntrepreneur/ct:inn)", "12345678901"},
          {"string(//d:partner/ct:individualEntrepreneur/ct:contactInformation)", "Телефон: 123"}}},
        {"legal entity whose INN starts with two zeros",
         R"(INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Emp_FirstName, Emp_LastName)
            VALUES (1, 0, 'ООО', '0012345678', 'Олег', 'Сидоров');)",
         {"Неправильный ИНН лесопользователя (юр. лица): \"0012345678\"\r\n\r\nИНН юр. лица "
          "должен состоять из 10 цифр (только цифры без пробелов и дефисов)."},
         {{"count(//d:partner/ct:juridicalPerson/ct:ogrn)", "0"},
          {"string(//d:partner/ct:juridicalPerson/ct:name)", "ООО"}}},
        {"another kind of partner",
         R"(INSERT INTO Partners (ID, PartnerType_ID, Emp_FirstName, Emp_LastName)
            VALUES (1, 3, 'Олег', 'Сидоров');)",
         {},
         {{"count(//d:partner/*)", "0"},
          {"string(//d:signerData/ct:employee/ct:first_name)", "Олег"}}},
    };
    // Removes kHeader's Partners insert up to its first semicolon. Its values hold no semicolon,
    // so the whole statement goes and each case's row 1 takes its place, keeping the rest of the
    // header complete.
    const QString header = QString::fromUtf8(kHeader).replace(
        QRegularExpression("INSERT INTO Partners[^;]*;"), QString());
    for (const PartnerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake keeps messages across writes; clearing them makes each case's list its own.
        fake.messages.clear();
        open(header + QString::fromUtf8(c.partner));
        auto w = write();
        EXPECT_EQ(fake.texts(), c.messages);
        // CheckOK is false exactly when the case expects messages.
        EXPECT_EQ(w->CheckOK, c.messages.isEmpty());
        for (const Case& x : c.xpaths) {
            EXPECT_EQ(eval(QString::fromUtf8(x.xpath)), x.expected) << x.xpath;
        }
    }
}

// Row 70 of kind 2 gives the farm alone of the felling values, and row 71 gives nothing. The kind
// 6 scheme has neither scale nor object. Document 3 has no file name, and document 4 has a name
// but no bytes.
TEST_F(XmlDeclaration, AppendixChecksShowOnlyTheFirstFailureWhileFileNamesAreReportedAlways) {
    open(QString::fromUtf8(kHeader) + R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj) VALUES
  (3, 3, 'Безымянный', NULL, 'pdf', X'25'), (4, 3, 'Схема', 'b.pdf', 'pdf', NULL);
INSERT INTO ForestData (ID, Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, Quarter,
    TaxationUnit, Farm_ID, Object_ID, Measure_ID) VALUES
  (70, 2, 'D-1', 'T50:F1', 'T50:S1', '5', '1', 'T351', 'T01', 'T10'),
  (71, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO ForestData (ID, Data_Type, Scale, Scheme_ID) VALUES (72, 6, NULL, 4);
)");
    auto w = write();
    EXPECT_FALSE(w->CheckOK);
    // The hint appended to the felling message of section II, explaining that the block is filled
    // completely or not at all.
    const QString hint = QStringLiteral(
        "\r\n\r\nРаздел \"Рубка лесных насаждений\" заполняетется полностью (Площадь рубки, "
        "Форма рубки, Вид рубки, Породный состав, Объем заготовки).\r\nЛибо он не заполняется "
        "совсем, тогда он будет исключен из xml-файла.");
    // Two texts: the first appendix failure, then the nameless file, which is reported whatever
    // the appendix checks said.
    EXPECT_EQ(fake.texts(), QStringList({"Не указана форма рубки в строке: 70 " + hint,
                                         "Не указано имя файла образа документа \"Безымянный\"."}));
    expectAll({
        // The felling is complete or absent: one value gives the whole block, empty elsewhere.
        {"count(//d:harvestingObject/d:row[1]/d:cutting/*)", "6"},
        {"string(//d:harvestingObject/d:row[1]/d:cutting/d:farm)", "Хвойное"},
        {"string(//d:harvestingObject/d:row[1]/d:cutting/d:formCutting)", ""},
        {"string(//d:harvestingObject/d:row[1]/d:cutting/d:area)", "0"},
        // The later failures are silent, their elements written empty.
        {"count(//d:harvestingObject/d:row[2]/d:objectNumber)", "1"},
        {"string(//d:harvestingObject/d:row[2]/d:location/ct:forestry/@id)", ""},
        {"count(//d:harvestingObject/d:row[2]/d:cutting)", "0"},
        // A scheme of kind 6 without object still has its (empty) location; no scale: "1:".
        {"count(//d:schemeObject/d:row/d:location/ct:forestry)", "1"},
        {"string(//d:schemeObject/d:row/d:location/ct:forestry/@id)", ""},
        {"string(//d:schemeObject/d:row/d:scale)", "1:"},
        // The attachment without a name is listed, its bytes have nowhere to go.
        {"count(//d:attachments/d:file)", "1"},
        {"string(//d:attachments/d:file/ct:extension)", "pdf"},
    });
    // Neither document gives both a name and bytes, so "files" receives no file, hidden ones
    // included.
    EXPECT_EQ(QDir(dir.file("out/files")).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// One failing row over a complete header: its message names the row's ID, except the scheme scale
// check, which speaks of one of the rows.
TEST_F(XmlDeclaration, FirstRowCheckOfAnOtherwiseCleanDocumentNamesTheRow) {
    struct RowCase {
        const char* rows;
        QString message;
    };
    const RowCase cases[] = {
        {"INSERT INTO ForestData (ID, Data_Type, SubForestry_ID, Quarter, TaxationUnit, "
         "UnitType_ID, Volume) VALUES (81, 1, 'T50:S1', '1', '1', 'T168', 1);",
         "Не указано наименование лесничества в строке: 81"},
        {"INSERT INTO ForestData (ID, Data_Type, Forestry_ID, SubForestry_ID, Quarter, "
         "TaxationUnit, Volume) VALUES (82, 1, 'T50:F1', 'T50:S1', ' ', '1', 1);",
         "Не указан номер лесного квартала в строке: 82"},
        {"INSERT INTO ForestData (ID, Data_Type, Forestry_ID, SubForestry_ID, Quarter, "
         "TaxationUnit, UnitType_ID) VALUES (83, 1, 'T50:F1', 'T50:S1', '1', '1', 'T168');",
         "Не указан объем в строке: 83"},
        {"INSERT INTO ForestData (ID, Data_Type, Forestry_ID, SubForestry_ID, Quarter, "
         "TaxationUnit, Object_ID, Measure_ID) VALUES (84, 2, 'T50:F1', 'T50:S1', '1', '1', "
         "'T01', 'T10');",
         "Не указан номер объекта лесной инфраструктуры в строке: 84"},
        {"INSERT INTO ForestData (ID, Data_Type, Forestry_ID, Quarter, TaxationUnit, "
         "Object_Name, Measure_ID) VALUES (85, 4, 'T50:F1', '1', '1', 'Склад', 'T10');",
         "Не указано участкового лесничества в строке: 85"},
        {"INSERT INTO Documents (ID, Doc_Type, File_Name) VALUES (3, 3, 'a.pdf');"
         "INSERT INTO ForestData (ID, Data_Type, Scheme_ID) VALUES (86, 5, 3);",
         "Не указан масштаб схемы в одной из строк."},
    };
    // Each case is a fresh project with the same header, so only its own message is expected.
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.rows);
        fake.messages.clear();
        open(QString::fromUtf8(kHeader) + QString::fromUtf8(c.rows));
        auto w = write();
        EXPECT_FALSE(w->CheckOK);
        EXPECT_EQ(fake.texts(), QStringList{c.message});
    }
}

// A value beyond the agency's limits of its type is named with its field and row and written
// as stored: the cutting area is no longer cut to its first ten characters without a word.
TEST_F(XmlDeclaration, AValueBeyondTheAgencysLimitsIsReportedNotCut) {
    // The update to the complete rows, the XPath to the changed value, the text written, and the
    // one message.
    struct LimitCase {
        std::string update;
        const char* xpath;
        QString written;
        QString message;
    };
    // Limits worked from the messages: cutting area 10 characters, object number 50, declaration
    // number 25. A kind 1 volume and a felling volume go up to 9999999.99 with 2 decimals. A kind
    // 3 volume and a felling area go up to 9999999999.9999 with 4. A line length must be at least
    // 0 with 2 decimals, and an overall area goes up to 9999999999.999999 with 6.
    const LimitCase cases[] = {
        {"UPDATE ForestData SET ObjNumber = '123456789012' WHERE ID = 10",
         "string(//d:harvestingWood/d:row[1]/d:location/ct:cuttingArea)", "123456789012",
         "Слишком длинное значение поля \"Номер лесосеки\" в строке: 10: \"123456789012\"\r\n\r\n"
         "Допускается не более 10 символов."},
        {"UPDATE ForestData SET ObjNumber = 'Лесосека-12' WHERE ID IN (50, 51)",
         "string(//d:schemeHarvestingWood/d:row/d:location/ct:cuttingArea[string-length(.) > 10])",
         "Лесосека-12",
         "Слишком длинное значение поля \"Номер лесосеки\" в строке: 50: \"Лесосека-12\"\r\n\r\n"
         "Допускается не более 10 символов."},
        {"UPDATE ForestData SET Volume = 120.555 WHERE ID = 10",
         "string(//d:harvestingWood/d:row[1]/d:volume)", "120.555",
         "Недопустимое значение поля \"Объем\" в строке: 10: \"120.555\"\r\n\r\nДопускается "
         "число от 0 до 9999999.99, не более 2 знаков после запятой."},
        {"UPDATE ForestData SET VolumeCutting = 12.001 WHERE ID = 20",
         "string(//d:harvestingObject/d:row[1]/d:cutting/d:volume)", "12.001",
         "Недопустимое значение поля \"Объем заготовки\" в строке: 20: \"12.001\"\r\n\r\n"
         "Допускается число от 0 до 9999999.99, не более 2 знаков после запятой."},
        {"UPDATE ForestData SET AreaCutting = 0.00001 WHERE ID = 20",
         "string(//d:harvestingObject/d:row[1]/d:cutting/d:area)", "0.00001",
         "Недопустимое значение поля \"Площадь рубки\" в строке: 20: \"0.00001\"\r\n\r\n"
         "Допускается число от 0 до 9999999999.9999, не более 4 знаков после запятой."},
        {"UPDATE ForestData SET ObjNumber = '" + std::string(51, 'N') + "' WHERE ID = 20",
         "string-length(//d:harvestingObject/d:row[1]/d:objectNumber)", "51",
         "Слишком длинное значение поля \"Номер объекта\" в строке: 20: \"" + QString(51, u'N') +
             "\"\r\n\r\nДопускается не более 50 символов."},
        {"UPDATE ForestData SET Volume = -1 WHERE ID = 30",
         "string(//d:otherUsageTypes/d:row[1]/d:volume)", "-1",
         "Недопустимое значение поля \"Объем\" в строке: 30: \"-1\"\r\n\r\nДопускается число "
         "от 0 до 9999999999.9999, не более 4 знаков после запятой."},
        // Texts stored in another wording than the agency's are reported, not rewritten.
        {"UPDATE ForestData SET FormCutting = 'Сплошная' WHERE ID = 10",
         "string(//d:harvestingWood/d:row[1]/d:formCutting)", "Сплошная",
         "Недопустимое значение поля \"Форма рубки\" в строке: 10: \"Сплошная\"\r\n\r\n"
         "Допускается одно из значений: \"Сплошная рубка\", \"Выборочная рубка\"."},
        {"UPDATE ForestData SET FormCutting = 'Выборочная' WHERE ID = 20",
         "string(//d:harvestingObject/d:row[1]/d:cutting/d:formCutting)", "Выборочная",
         "Недопустимое значение поля \"Форма рубки\" в строке: 20: \"Выборочная\"\r\n\r\n"
         "Допускается одно из значений: \"Сплошная рубка\", \"Выборочная рубка\"."},
        {"UPDATE d_Farms SET Content = 'Хвойная' WHERE ID = 'T351'",
         "string(//d:harvestingWood/d:row[1]/d:farm)", "Хвойная",
         "Недопустимое значение поля \"Хозяйство\" в строке: 10: \"Хвойная\"\r\n\r\n"
         "Допускается одно из значений: \"Мягколиственное\", \"Твердолиственное\", "
         "\"Хвойное\"."},
        {"UPDATE ForestData SET Farm_ID = NULL WHERE ID = 10; "
         "UPDATE d_Farms SET Content = 'Хвойная' WHERE ID = 'T351'",
         "string(//d:harvestingObject/d:row[1]/d:cutting/d:farm)", "Хвойная",
         "Недопустимое значение поля \"Хозяйство\" в строке: 20: \"Хвойная\"\r\n\r\n"
         "Допускается одно из значений: \"Мягколиственное\", \"Твердолиственное\", "
         "\"Хвойное\"."},
        // The header's own: reported every time.
        {"UPDATE ForestDeclaration SET DecNumber = '" + std::string(26, '7') + "'",
         "string(/d:forestDeclaration/d:number)", QString(26, u'7'),
         "Слишком длинное значение поля \"Номер документа\": \"" + QString(26, u'7') +
             "\"\r\n\r\nДопускается не более 25 символов."},
        {"UPDATE ForestDeclaration SET CoordinateSystem = 'МСК-50'",
         "string(//d:header/d:coordinateSystem)", "МСК-50",
         "Недопустимое значение поля \"Система координат\": \"МСК-50\"\r\n\r\nДопускается "
         "одно из значений: \"WGS-84\", \"ГСК-2011\"."},
        // A line of the host's outline: named by its object, its points and the outline's part.
        {"UPDATE Obj_Points SET Length = -3 WHERE Object_ID = 100 AND Npnt1 = 1 AND Npnt2 = 2",
         "string(//d:explication/d:row[d:numberBegin = 1]/d:lineLength)", "-3.00",
         "Недопустимое значение поля \"Длина линии 1-2 (контур) объекта \"7\"\": \"-3.00\""
         "\r\n\r\nДопускается число не меньше 0, не более 2 знаков после запятой."},
        // A direction no azimuth gives, a point without its place, an object without its
        // quarter: named as the length is, not left to the schema's words.
        {"UPDATE Obj_Points SET Angle = 400 WHERE Object_ID = 100 AND Npnt1 = 1 AND Npnt2 = 2",
         "string(//d:explication/d:row[d:numberBegin = 1]/d:lineDirection)", "",
         "Недопустимое значение поля \"Направление линии 1-2 (контур) объекта \"7\"\": \"400\""
         "\r\n\r\nДопускается азимут от 0 до 360 градусов."},
        {"UPDATE Obj_Points SET Angle = -5 WHERE Object_ID = 100 AND Npnt1 = 0 AND Npnt2 = 1",
         "string(//d:binding/d:row[d:numberBegin = 0]/d:lineDirection)", "",
         "Недопустимое значение поля \"Направление линии 0-1 (привязка) объекта \"7\"\": "
         "\"-5\"\r\n\r\nДопускается азимут от 0 до 360 градусов."},
        {"UPDATE Obj_Points SET X = NULL WHERE Object_ID = 100 AND Npnt1 = 1 AND Npnt2 = 2",
         "string(//d:explication/d:row[d:numberBegin = 1]/d:longitude)", "",
         "Не указана долгота линии 1-2 (контур) объекта \"7\""},
        {"UPDATE Obj_Points SET Y = '' WHERE Object_ID = 101",
         "string(//d:explication/d:row[d:numberBegin = 3]/d:latitude)", "",
         "Не указана широта линии 3-4 (контур) объекта \"7\""},
        {"UPDATE ForestLayers SET Quarter = NULL WHERE ID = 3",
         "string(//d:locationInformation/d:row[d:objectNumber = 'D-1']/d:location/ct:quarter)", "",
         "Не указан номер лесного квартала объекта \"D-1\""},
        {"UPDATE ForestLayers SET OverallArea = 12000000000 WHERE ID = 3",
         "string(//d:locationInformation/d:row[d:objectNumber = 'D-1']/d:overallArea)",
         "12000000000",
         "Недопустимое значение поля \"Общая площадь объекта \"D-1\"\": \"12000000000\"\r\n\r\n"
         "Допускается число от 0 до 9999999999.999999, не более 6 знаков после запятой."},
    };
    // Each update runs after kHeader and kRows in the same script, so it changes the otherwise
    // complete declaration by one value.
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.update);
        fake.messages.clear();
        open(QString::fromUtf8(kHeader) + QString::fromUtf8(kRows) +
             QString::fromStdString(c.update) + ";");
        auto w = write();
        EXPECT_FALSE(w->CheckOK);
        // The changed value is the only fault, so exactly one message is expected.
        EXPECT_EQ(fake.texts(), QStringList{c.message});
        // The value is written as stored, or left empty for a bad direction and a missing
        // coordinate. The schema therefore refuses the document too, as the next check expects.
        EXPECT_EQ(eval(QString::fromUtf8(c.xpath)), c.written);
        EXPECT_NE(w->CheckXml(schema()), "");
    }
}

// The limits count characters as the schema does: at the limit in characters beyond the Basic
// Multilingual Plane, the declaration's number, an object's number and a cutting area pass the
// writer and the schema; one character more is refused by both.
TEST_F(XmlDeclaration, TheLimitsCountCharactersOfEveryPlane) {
    // Both characters lie outside the Basic Multilingual Plane, so each takes two UTF-16 units in
    // a QString. number25 is 3 + 11 + 11 = 25 characters but 47 units; object50 is 50 characters
    // and 99 units; area10 is 10 characters and 19 units. A limit counted in units would refuse
    // all three.
    const QString tree = QStringLiteral("\U0001F332");
    const QString ideograph = QStringLiteral("\U00020BB7");
    const QString number25 = QStringLiteral("12-") + tree.repeated(11) + ideograph.repeated(11);
    const QString object50 = QStringLiteral("D") + ideograph.repeated(49);
    const QString area10 = QStringLiteral("7") + tree.repeated(9);
    struct Case {
        QString update;
        const char* xpath;
        QString written;
        QString message;  // empty: valid
    };
    const Case cases[] = {
        {"UPDATE ForestDeclaration SET DecNumber = '" + number25 + "'",
         "string(/d:forestDeclaration/d:number)", number25, QString()},
        {"UPDATE ForestDeclaration SET DecNumber = '" + number25 + tree + "'",
         "string(/d:forestDeclaration/d:number)", number25 + tree,
         "Слишком длинное значение поля \"Номер документа\": \"" + number25 + tree +
             "\"\r\n\r\nДопускается не более 25 символов."},
        {"UPDATE ForestData SET ObjNumber = '" + object50 + "' WHERE ID = 20",
         "string(//d:harvestingObject/d:row[1]/d:objectNumber)", object50, QString()},
        {"UPDATE ForestData SET ObjNumber = '" + object50 + ideograph + "' WHERE ID = 20",
         "string(//d:harvestingObject/d:row[1]/d:objectNumber)", object50 + ideograph,
         "Слишком длинное значение поля \"Номер объекта\" в строке: 20: \"" + object50 + ideograph +
             "\"\r\n\r\nДопускается не более 50 символов."},
        {"UPDATE ForestData SET ObjNumber = '" + area10 + "' WHERE ID = 10",
         "string(//d:harvestingWood/d:row[1]/d:location/ct:cuttingArea)", area10, QString()},
        {"UPDATE ForestData SET ObjNumber = '" + area10 + tree + "' WHERE ID = 10",
         "string(//d:harvestingWood/d:row[1]/d:location/ct:cuttingArea)", area10 + tree,
         "Слишком длинное значение поля \"Номер лесосеки\" в строке: 10: \"" + area10 + tree +
             "\"\r\n\r\nДопускается не более 10 символов."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update.toStdString());
        fake.messages.clear();
        // Each case adds one update to the complete rows, on a fresh project.
        open(QString::fromUtf8(kHeader) + QString::fromUtf8(kRows) + c.update + ";");
        auto w = write();
        EXPECT_EQ(eval(QString::fromUtf8(c.xpath)), c.written);
        // Cases at the limit need no message and schema acceptance; one character more needs
        // exactly one message and a schema refusal.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
            EXPECT_EQ(w->CheckXml(schema()), "");
        } else {
            EXPECT_FALSE(w->CheckOK);
            EXPECT_EQ(fake.texts(), QStringList{c.message});
            EXPECT_NE(w->CheckXml(schema()), "");
        }
    }
}

// The agency's own wordings and the values at its limits pass the writer and the schema alike.
TEST_F(XmlDeclaration, TheAgencysWordingsAndValuesAtItsLimitsAreValid) {
    // One project holding every value at the edge: a 25-character number, the coordinate system
    // and the form of cutting in the agency's wording, the farm 'Мягколиственное' and a line
    // length of 0.
    open(QString::fromUtf8(kHeader) + QString::fromUtf8(kRows) +
         "UPDATE ForestDeclaration SET DecNumber = '" + QString(25, u'7') +
         "', CoordinateSystem = 'ГСК-2011';"
         "UPDATE ForestData SET FormCutting = 'Выборочная рубка' WHERE ID IN (10, 20);"
         "UPDATE d_Farms SET Content = 'Мягколиственное' WHERE ID = 'T351';"
         "UPDATE Obj_Points SET Length = 0 WHERE Object_ID = 100 AND Npnt1 = 1 AND Npnt2 = 2;");
    auto w = write();
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(w->CheckXml(schema()), "");
    EXPECT_EQ(eval("string(//d:header/d:coordinateSystem)"), "ГСК-2011");
}

// A forestry or an authority that the dictionaries tie to another subject than the header's is
// reported with both, every time, and the declaration is not called valid.
TEST_F(XmlDeclaration, HeaderPlacesOfAnotherSubjectAreReported) {
    // A second subject with its own forestry, so the header can point at a subject or a forestry
    // that the dictionaries tie to another subject.
    const QString otherSubject = QStringLiteral(
        "INSERT INTO d_Subjects (ID, Content) VALUES ('T29', 'Архангельская область');"
        "INSERT INTO d_Forestries (ID, Content, Subject_ID) VALUES ('T29:F1', 'Холмогорское', "
        "'T29');");
    struct PlaceCase {
        const char* update;
        QStringList messages;
    };
    // Changing the subject flags both the forestry and the authority, each message naming the
    // dictionary's subject. Changing the forestry flags it alone. A forestry tied to no subject
    // gives no message, and CheckOK stays true.
    const PlaceCase cases[] = {
        {"UPDATE ForestDeclaration SET Subject_ID = 'T29'",
         {"Лесничество \"Дмитровское (T50:F1)\" не относится к субъекту РФ \"Архангельская "
          "область (T29)\", указанному в заголовке документа: по справочнику это субъект РФ "
          "\"Московская область (T50)\".",
          "Орган государственной власти \"Комитет лесного хозяйства Московской области (T050)\" "
          "не относится к субъекту РФ \"Архангельская область (T29)\", указанному в заголовке "
          "документа: по справочнику это субъект РФ \"Московская область (T50)\"."}},
        {"UPDATE ForestDeclaration SET Forestry_ID = 'T29:F1'",
         {"Лесничество \"Холмогорское (T29:F1)\" не относится к субъекту РФ \"Московская "
          "область (T50)\", указанному в заголовке документа: по справочнику это субъект РФ "
          "\"Архангельская область (T29)\"."}},
        // A place the dictionary ties to no subject is not judged.
        {"UPDATE d_Forestries SET Subject_ID = NULL WHERE ID = 'T29:F1';"
         "UPDATE ForestDeclaration SET Forestry_ID = 'T29:F1'",
         {}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.update);
        fake.messages.clear();
        open(QString::fromUtf8(kHeader) + otherSubject + QString::fromUtf8(c.update) + ";");
        auto w = write();
        EXPECT_EQ(w->CheckOK, c.messages.isEmpty());
        EXPECT_EQ(fake.texts(), c.messages);
    }
}

// A stored date that is no date is named with its field and its text, never taken for a date
// not given (nor dropped without a word); the shown form dd.mm.yyyy is a date.
TEST_F(XmlDeclaration, AStoredDateThatIsNoDateIsReportedWithItsField) {
    struct DateCase {
        const char* column;
        const char* stored;
        QString message;  // empty: the date is read
    };
    // Each of these is reported under its field: a day that does not exist (2024-02-31 and
    // 31.02.2024), an all-zero date and a word. 05.03.2024 is read as 5 March and written as
    // "2024-03-05".
    const DateCase cases[] = {
        {"DecDate", "2024-02-31", "Неправильная дата в поле \"Дата документа\": \"2024-02-31\"."},
        {"DateBegin", "0000-00-00",
         "Неправильная дата в поле \"Начальная дата декларационного периода\": \"0000-00-00\"."},
        {"DateEnd", "март",
         "Неправильная дата в поле \"Конечная дата декларационного периода\": \"март\"."},
        {"Signer_Date", "31.02.2024",
         "Неправильная дата в поле \"Дата подписания\": \"31.02.2024\"."},
        {"DecDate", "05.03.2024", QString()},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.stored);
        fake.messages.clear();
        // Each case replaces one date column of the complete header.
        open(QString::fromUtf8(kHeader) +
             QStringLiteral("UPDATE ForestDeclaration SET %1 = '%2';")
                 .arg(QString::fromUtf8(c.column), QString::fromUtf8(c.stored)));
        auto w = write();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
            EXPECT_EQ(eval("string(/*/d:date)"), "2024-03-05");
        } else {
            EXPECT_FALSE(w->CheckOK);
            EXPECT_EQ(fake.texts(), QStringList{c.message});
        }
    }
}

// A stored day is filed as that day in every zone, also one whose midnight the zone's clocks
// skipped: the declaration's own date and the signer's.
TEST_F(XmlDeclaration, AStoredDayIsFiledAsThatDayInEveryTimeZone) {
    // The helper calls the body with each day it yields. For each one, the declaration's date and
    // the signer's date must be written as the stored ISO day with no message.
    testsupport::forEachSkippedMidnight([&](const QDate& day) {
        const QString iso = day.toString("yyyy-MM-dd");
        fake.messages.clear();
        open(QString::fromUtf8(kHeader) +
             QStringLiteral("UPDATE ForestDeclaration SET DecDate = '%1', Signer_Date = '%1';")
                 .arg(iso));
        auto w = write();
        EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
        EXPECT_TRUE(fake.texts().isEmpty()) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(eval("string(/*/d:date)"), iso);
        // Two elements named date must equal the day: the declaration's own and the signer's. The
        // contract and representative dates differ, so a count of 2 shows neither day moved.
        EXPECT_EQ(eval("count(//*[local-name() = 'date' and . = '" + iso + "'])").toInt(), 2);
    });
}

TEST_F(XmlDeclaration, CancelledFolderChoiceWritesNothing) {
    open(QString::fromUtf8(kHeader));
    // An empty save answer stands for a cancelled folder choice.
    fake.saveNames = {QString()};
    TXmlDeclaration w(dm.get(), qDec.get(), qUsageTypes.get(), qData.get());
    EXPECT_FALSE(xmlcommon::testing::createXmlAsDialog(w));
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_TRUE(w.XmlFile.isEmpty());
    // No folder is made in the project folder; the database and the log are files, so the list of
    // folders stays empty.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// A file named "files" takes the place of the attachment folder, so the attachment cannot be
// written. The export throws base::Error and leaves neither the document nor an XmlFile.
TEST_F(XmlDeclaration, AttachmentThatCannotBeStoredEndsTheExportWithoutADocument) {
    open(QString::fromUtf8(kHeader) + R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj) VALUES
  (3, 3, 'Схема', 'a.pdf', 'pdf', X'25');
)");
    // A file where the "files" folder should be.
    QDir(dir.path()).mkdir("out");
    testsupport::writeAll(dir.file("out/files"), "x");
    fake.saveNames = {dir.file("out")};
    TXmlDeclaration w(dm.get(), qDec.get(), qUsageTypes.get(), qData.get());
    EXPECT_THROW(xmlcommon::testing::createXmlAsDialog(w), base::Error);
    EXPECT_FALSE(QFileInfo::exists(dir.file("out/forestDeclaration.xml")));
    EXPECT_TRUE(w.XmlFile.isEmpty());
}

}  // namespace
