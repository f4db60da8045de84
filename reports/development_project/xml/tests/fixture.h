/*
 * Builds fixtures for tests of the development project XML writer. Project copies the seed
 * template database into a temporary folder, links the application's schema folder beside it,
 * creates an empty log and runs kBase and then any extra rows. XmlRun owns a Project, applies
 * further SQL, connects a data module to the copy, builds the writer, queues a save name in the
 * fake services and runs the writer through the dialog helper. Only when that succeeds does it
 * load the written file into doc, which text and count query and valid checks. Members are
 * destroyed in reverse order, so doc and writer go before dm and project.
 */
#pragma once

// A development project made from the seed template: a folder that is both the application
// folder (the staged schemas beside it) and the project folder, a connected connection module,
// scripted UI services, and a run of the writer that loads the written document back.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <memory>

#include "core/dac/dm_fdac.h"
#include "platform/db/connection.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/xml/document.h"
#include "reports/development_project/xml/xml_development_project.h"
#include "reports/xml_common/testing/as_dialog.h"

namespace dptest {

// Comes from the FORESTRY_APP_DIR build macro; "Схемы" is appended to it directly, so the value
// must end with a path separator.
inline const QString kAppDir = QStringLiteral(FORESTRY_APP_DIR);

// Dictionary rows of our own (the seed template's lists do not matter here), the forest user,
// the developer, their documents, the contract, a complete header, the introduction and the
// comments, and the section structure with every section counted as having content.
inline const char* const kBase = R"SQL(
INSERT OR REPLACE INTO d_Forestries (ID, Content) VALUES ('xF1', 'Лесничество Северное');
INSERT OR REPLACE INTO d_SubForestries (ID, Content) VALUES ('xS1', 'Участковое лесничество Озерное');
INSERT OR REPLACE INTO d_Tracts (ID, Content) VALUES ('xT1', 'Урочище Боровое');
INSERT OR REPLACE INTO d_UnitTypes (ID, Content) VALUES ('xU1', 'га');
INSERT OR REPLACE INTO d_SpecialPurposes (ID, Content) VALUES ('x1', 'Защитные леса'), ('x2', 'Эксплуатационные леса');
INSERT OR REPLACE INTO d_ProtectionGroups (ID, Content) VALUES ('xG1', 'Леса водоохранных зон');
INSERT OR REPLACE INTO d_ProtectionCategories (ID, Content, ProtectionGroup_ID) VALUES ('xC1', 'Запретные полосы', 'xG1'), ('xC2', 'Нерестоохранные полосы', 'xG1');
INSERT OR REPLACE INTO d_Farms (ID, Content) VALUES ('xH1', 'Хвойное'), ('xH2', 'Лиственное');
INSERT OR REPLACE INTO d_Trees (ID, Content) VALUES ('xP1', 'Сосна'), ('xP2', 'Береза');
INSERT OR REPLACE INTO d_Bonitets (ID, Content) VALUES ('xB1', 'II');
INSERT OR REPLACE INTO d_Completeness (ID, Content) VALUES ('xK1', '0.7');
INSERT OR REPLACE INTO d_LandCategories (ID, Content) VALUES ('xL1', 'Вырубки');
INSERT OR REPLACE INTO d_Events (ID, Content) VALUES ('xE1', 'Выборочная санитарная рубка');
INSERT OR REPLACE INTO d_Objects (ID, Content, Kind) VALUES ('xO1', 'Лесная дорога', '2'), ('xO2', 'Склад', '1'), ('xO3', 'Без вида', '7'),
  ('xO4', 'Колодец', '2'), ('xO5', 'Колодец', '1'), ('xO6', 'Питомник семян', '3');
INSERT OR REPLACE INTO d_Measures (ID, Content) VALUES ('xM1', 'Рекультивация');
INSERT OR REPLACE INTO d_Resources (ID, Content) VALUES ('xR1', 'Мох');
INSERT OR REPLACE INTO d_TypeCuttings (ID, Content, Content_POL) VALUES ('xW1', 'Сплошная', 'Сплошная рубка спелых насаждений');
INSERT OR REPLACE INTO d_ExAuthorities (ID, Content) VALUES ('xA1', 'Министерство лесного хозяйства');

INSERT INTO Documents (ID, Doc_Type, Doc_Name, Doc_Series, Doc_Number, Doc_Date) VALUES
  (1, 1, 'Договор аренды', NULL, '15/2024', '2024-03-01'),
  (2, 2, 'Доверенность', NULL, '7', '2024-01-10');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Emp_FirstName, Emp_LastName,
                      Emp_Post, Emp_Phone, Emp_Email, Emp_Address, Emp_Document_ID) VALUES
  (1, 0, 'ООО "Лес"', '7701234567', '1027700132195', 'Иван', 'Петров', 'Директор',
   '+7 900 000-00-00', 'les@example.ru', 'г. Лесной, ул. Сосновая, 1', 2),
  (2, 0, 'АО "Проект"', '7707654321', NULL, 'Анна', 'Смирнова', NULL, NULL, NULL, NULL, NULL);
INSERT INTO ForestDevelopmentProject (ID, Subject_ID, Position, TotalArea, Grounds, Partner_ID,
  UsageType, Contract_ID, Contract_RegNumber, Contract_RegDate, UsePeriodYears, UsePeriodMonths,
  UsePeriodDays, ExAuthority_ID, ExAuthority_Name, Regulations, ValidityPeriod, Developer_ID,
  Signer_Date, Signer_Org, YearForestManagement, BasisForChange, CadastralNumber,
  Resin_Technologies, NonTimber_Technologies, Food_Characteristics, Food_Technologies,
  Agri_Technologies, SurveyWorkBool) VALUES
  (1, NULL, 'Северное лесничество, кварталы 1-3', 125.5, 'Договор аренды', 1,
   'Заготовка древесины', 1, '77-01/2024', '2024-03-15', 49, 0, 0, 'xA1',
   ' Министерство лесного хозяйства ', 'Лесной кодекс', '2034-12-31', 2, '2024-04-01',
   'ООО "Лес"', '2015', NULL, '77:01:0001:15', '  Подсочка  ', NULL, NULL, NULL, NULL, 1);
INSERT INTO Pol_Introduction (Content) VALUES ('Проект разработан на десять лет.'), ('   ');
INSERT INTO Pol_Comments (Content) VALUES ('Без замечаний.');
INSERT INTO Pol_DocumentStructure (ID, ID_Table, Table_Number)
  SELECT ID, IFNULL(Id_Row, '') || ID_Table, 1 FROM d_DocumentStruct;
)SQL";

// One row at least in a representative set of sections of every kind: row lists, the
// summaries, wood harvesting, object sections, generic blocks of forest use and survey work.
inline const char* const kSections = R"SQL(
INSERT INTO Pol_ListQuartersTaxationUnit (Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, ObjNumber, Area)
  VALUES ('xF1', 'xS1', 'xT1', '12', '5', '  ДЕЛЯНКА-01 ', 4.5);
INSERT INTO Pol_DistributionSpecialPurpose (SpecialPurpose_ID, ProtectionCategory_ID, Area) VALUES
  ('x1', 'xC1', 30), ('x1', 'xC2', 10), ('x2', NULL, 60);
INSERT INTO Pol_AverageTaxationRates (SpecialPurpose_ID, Farm_ID, Tree_ID, Area, Age, Bonitet_ID, Completeness_ID, Volume, RipeAndOverripe, Growth, Composition)
  VALUES ('x1', 'xH1', 'xP1', 20, 80, 'xB1', 'xK1', 250, 300, 3.2, '8С2Б');
INSERT INTO Pol_Surveys (SurveyMaterials, Requisites) VALUES ('Лесоустройство', '№ 5 от 2015');
INSERT INTO Pol_Contamination (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, Area, TypeContamination, UnitType_ID, Volume)
  VALUES ('xF1', 'xS1', '3', '1', 1.5, 'Бытовой мусор', 'xU1', 0.2);
INSERT INTO Pol_ListLandPlots (Cadastral_Number, Area) VALUES ('77:01:0001:15', 125.5);

INSERT INTO Pol_ObjectLocation (Object_ID, Object_Name, Object_State, Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, Area, Length, Measure_ID, Measure_Name, Characteristic, Year) VALUES
  ('xO1', 'Лесная дорога', '1', 'xF1', 'xS1', '1', '2', 1.5, 2.5, 'xU1', 'км', 'Грунтовая', 2020),
  ('xO1', 'Лесная дорога', '1', 'xF1', 'xS1', '2', '4', 0.5, NULL, NULL, NULL, NULL, NULL),
  ('xO2', 'Склад', '0', 'xF1', 'xS1', '3', '1', 0.2, NULL, NULL, NULL, NULL, 2026);
INSERT INTO Pol_ObjectVolume (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, Object_ID, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year)
  VALUES ('xF1', 'xS1', '1', '2', 'xO1', 1.5, 150, 100, 120, NULL, 2025);

INSERT INTO Pol_FireCharacteristics (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, AreaFireClasses_1, AreaFireClasses_2, AreaFireClasses_3, AreaFireClasses_4, AreaFireClasses_5, MiddleClass) VALUES
  ('xF1', 'xS1', '1', '', 10, 20, 30, 0, 0, 2.3),
  ('xF1', 'xS1', '2', '', 5, 5, NULL, 0, 0, NULL);
INSERT INTO Pol_FirePrevention (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, FirePreventionObject, TypeEvent, Position, SpecialPurpose_ID, UnitType_ID, Need, Availability, DesignedTotalVolume, DesignedAnnualVolume, Deadlines)
  VALUES ('xF1', 'xS1', '1', '1', 'Минерализованная полоса', 'Устройство', NULL, NULL, 'xU1', 2, NULL, 10, 1, NULL);
INSERT INTO Pol_FireEquipment (Name, UnitType_ID, Regulations, Availability, Need, Position) VALUES ('Мотопомпа', 'xU1', 2, 1, NULL, NULL);
INSERT INTO Pol_Prevention (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, SpecialPurpose_ID, TreatmentTtrees, TreatmentTtreesAnnual, UsePheromones) VALUES
  ('xF1', 'xS1', '1', '1', 'x1', 10, 1, 2), ('xF1', 'xS1', '2', '1', 'x2', 5, NULL, NULL);
INSERT INTO Pol_SanitaryRecreational (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, SanRecreationalMeasure_ID, SpecialPurpose_ID, Area, Volume, LiquidVolume, BusinessVolume, Year, Rationale)
  VALUES ('xF1', 'xS1', '4', '2', 'xE1', 'x2', 3, 120, 100, 60, 2025, 'Усыхание');
INSERT INTO Pol_ForLandCategory (LandCategory_ID, Synthetic, Sowing, Landing, Combined, FNatural) VALUES
  ('xL1', 10, 2, 8, 1, 4), ('xL1', 5, NULL, 5, 0, 0);
INSERT INTO Pol_AverageAnnualVolumes (Synthetic, Sowing, Landing, Combined, FNatural) VALUES (99, 99, 99, 99, 99);
INSERT INTO Pol_AreaForestCare (Farm_ID, Tree_ID, Area, AnnualArea, TypeCare) VALUES
  ('xH1', 'xP1', 12, 1.2, 'Осветление'), ('xH2', 'xP2', 3, 0.3, 'Прочистка');
INSERT INTO Pol_ForestCare (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, TypeCare, Tree_ID, Area)
  VALUES ('xF1', 'xS1', '5', '3', 'Прореживание', 'xP1', 2);

INSERT INTO Pol_WoodVolume (SpecialPurpose_ID, FormCutting, TypeCutting_ID, Farm_ID, Area, RootVolume, LiquidVolume) VALUES
  ('x1', 'Сплошная', 'xW1', 'xH1', 5, 1.2, 1.0),
  ('x2', 'Сплошная', 'xW1', 'xH2', 7, NULL, 1.5);
INSERT INTO Pol_WoodLocation (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, ObjNumber, SpecialPurpose_ID, Tree_ID, FormCutting, TypeCutting_ID, Area, AverageVolume, Volume, SamplePercentage, ReforestationMethod)
  VALUES ('xF1', 'xS1', '7', '2', '1', 'x2', 'xP1', 'Сплошная', 'xW1', 3.5, 240, 840, NULL, 'Посадка');

INSERT INTO Pol_ResinVolume (Useful, Completion, Unprofitable, Maybe, Used, Finished) VALUES (100, 50, 10, 40, 30, 5);
INSERT INTO Pol_HuntMeasure (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, Measure_ID, Area, UnitType_ID, Volume)
  VALUES ('xF1', 'xS1', '8', '1', 'xM1', 0, 'xU1', 3);
INSERT INTO Pol_NonTimberVolume (Resource_ID, TypeResource, Area, UnitType_ID, Fund, FundAnnual) VALUES ('xR1', NULL, NULL, 'xU1', 12, 1.5);
INSERT INTO Pol_FishCharacteristics (TypeWork, Characteristic, Volume) VALUES ('Пирс', 'Для лодок', '1 шт.');
INSERT INTO Pol_RecreationTreeRegister (Number, Tree_ID, Age, Condition, Diameter, Height) VALUES ('1', 'xP1', 120, 'Хорошее', 48, 27);
INSERT INTO Pol_GeologyMeasure (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, Measure_ID, Area, Year) VALUES ('xF1', 'xS1', '9', '1', 'xM1', 1.1, 2027);
INSERT INTO Pol_SurveyCharacteristics (Forestry_ID, SubForestry_ID, Quarter, TaxationUnit, TypeWork, Characteristic, Volume, Area)
  VALUES ('xF1', 'xS1', '10', '1', 'Бурение', 'Разведка', NULL, 0.3);
)SQL";

// A project folder that lives as long as the object, since dir is its only member.
class Project {
  public:
    explicit Project(const QString& rows = QString()) {
        // The copy is given owner read and write permission so that the SQL below can write to it
        // even if the seed file is read-only.
        QFile::copy(QStringLiteral(FORESTRY_SEED_TEMPLATE), dbFile());
        QFile(dbFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // A symbolic link, not a copy, to the schema folder, so valid() finds the schemas under
        // the project path.
        QFile::link(kAppDir + QStringLiteral("Схемы"), dir.file(QStringLiteral("Схемы")));
        testsupport::writeAll(dir.file(QStringLiteral("log_forestry.txt")), "");
        // kBase always runs before rows, so rows can refer to its dictionary ids (xF1, xS1, x1,
        // and so on) and to project 1. Its padded strings and its whitespace-only introduction row
        // give tests trimming and blank cases.
        exec(QString::fromUtf8(kBase));
        if (!rows.isEmpty()) {
            exec(rows);
        }
    }

    QString path() const { return dir.path(); }
    QString dbFile() const { return dir.file(QStringLiteral("forestry.db")); }

    // Opens a new connection for each call on the project's copy; kBase passes many statements in
    // one call.
    void exec(const QString& sql) const {
        db::Connection c;
        c.open(dbFile());
        c.execute(sql);
    }

    testsupport::TempDir dir;
};

// One XML run over a project: the scripted folder, the writer's state and the document read
// back from its file.
class XmlRun {
  public:
    // Rows go in through Project, and extra runs after kBase and rows, so it can update or delete
    // what they inserted, all before the data module connects.
    explicit XmlRun(const QString& rows = QString(), const QString& extra = QString())
        : project(rows) {
        if (!extra.isEmpty()) {
            project.exec(extra);
        }
        // The module's folder is the project folder, and dbFile points at its copy before Connect;
        // a failed connection is recorded by EXPECT_TRUE, but the run goes on.
        dm = std::make_unique<TdmFDac>(nullptr, 0, project.path());
        dm->dbFile = project.dbFile();
        EXPECT_TRUE(dm->Connect());
        writer = std::make_unique<TXmlDevelopmentProject>(*dm, 1);
        // The scripted save dialog answers with the project path with "out" appended directly.
        fake.saveNames.push_back(project.path() + QStringLiteral("out"));
        // written holds the helper's result; on failure doc keeps its default state, and text and
        // count then evaluate against it.
        written = xmlcommon::testing::createXmlAsDialog(*writer);
        if (written) {
            doc = xml::Document::load(writer->XmlFile);
        }
    }

    // The text of the first node the XPath finds (prefixes d for the document's namespace and
    // the writer's own for the others).
    QString text(const QString& xpath) const { return doc.evaluate(xpath, spaces()); }
    // Wraps the expression in count() and converts the result; e.g. "//d:X" is evaluated as
    // "count(//d:X)", and a non-numeric result becomes 0.
    int count(const QString& xpath) const {
        return doc.evaluate(QStringLiteral("count(") + xpath + QLatin1Char(')'), spaces()).toInt();
    }
    // Returns what CheckXml reports for the schema found under the project path through the Схемы
    // link.
    QString valid() const { return writer->CheckXml(project.path() + DevelopmentProjectXsd()); }

    // Every prefix joins one base with a type name and a version; d is the document's own
    // namespace, ct uses 4.5 and all the others 5.2.1.
    static xml::Namespaces spaces() {
        const QString base = QStringLiteral("http://rosleshoz.gov.ru/xmlns/");
        return {{"d", base + "forestDevelopmentProject/5.2.1"},
                {"ct", base + "cTypes/4.5"},
                {"cm", base + "commonType/5.2.1"},
                {"it", base + "infoType/5.2.1"},
                {"dsp", base + "distributionSpecialPurposeType/5.2.1"},
                {"atr", base + "averageTaxationRatesType/5.2.1"},
                {"mt", base + "measuresType/5.2.1"},
                {"cfct", base + "characteristicFireClassesType/5.2.1"},
                {"pt", base + "preventionType/5.2.1"},
                {"afc", base + "areaForestCareType/5.2.1"},
                {"san", base + "sanitaryRecreationalMeasuresType/5.2.1"},
                {"rp", base + "reforestationPlanType/5.2.1"},
                {"fu", base + "forestUseType/5.2.1"},
                {"lcw", base + "locationCuttingsWoodType/5.2.1"},
                {"vcw", base + "volumeCuttingsWoodType/5.2.1"},
                {"of", base + "objectsForestType/5.2.1"}};
    }

    // Declared first, so the scripted services are constructed before the writer runs and are
    // destroyed after everything else.
    ui::testing::FakeServices fake;
    Project project;
    std::unique_ptr<TdmFDac> dm;
    std::unique_ptr<TXmlDevelopmentProject> writer;
    // Stays false when the writer reports failure.
    bool written = false;
    xml::Document doc;
};

}  // namespace dptest
