#pragma once

// A project made from the seed template, in a folder that is both the application folder (with
// the staged schemas and dictionary database beside it) and the project folder, and the rows of
// a taxation description in progress.

#include "core/testing/project_fixture.h"

namespace tdctest {

inline const QString kAppDir = forestrytest::appDir();

// A cutting area of unit 12 (two storeys: pine and spruce in the first, birch in the second)
// and unit 14 (one row), its location, an organisation as applicant, an inspector, a basis
// document, two objects, a contour with points, and an attachment with a signature.
inline const char kRows[] = R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Code, Doc_Number, Doc_Series, Doc_Name, Doc_Issue,
                       Doc_Date, File_Name, File_Ext, File_Obj, File_Sign) VALUES
  (1, 1, '05', '12/3', NULL, 'Договор аренды', NULL, '2020-01-15', NULL, NULL, NULL, NULL),
  (2, 1, NULL, '7', NULL, 'Доверенность', NULL, '2023-05-04', NULL, NULL, NULL, NULL),
  (3, 3, NULL, 'С-1', NULL, 'Схема', NULL, NULL, 'plan.pdf', 'pdf', X'25504446', X'5349474E'),
  (4, 2, '21', '123456', '45 01', 'Паспорт гражданина РФ', 'ОВД Дмитров', '2010-02-03', NULL,
   NULL, NULL, NULL);
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, LastName, FirstName, Partmonic, Inn, Ogrn,
                      Snils, Email, Phone, Document_ID, Emp_FirstName, Emp_LastName,
                      Emp_Partmonic, Emp_Post, Emp_Document_ID, Emp_Phone) VALUES
  (1, 0, 'ООО Лес', NULL, NULL, NULL, '7701234567', '1027700132195', NULL, 'les@example.ru',
   '12-34', NULL, 'Иван', 'Петров', 'Сергеевич', 'Директор', 2, '+7 495 000'),
  (2, 1, NULL, 'Сидоров', 'Павел', 'Ильич', '500100732259', NULL, '12345678901', NULL, NULL, 4,
   NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO Obj_Contours (ID, Layer_Type, Comment) VALUES (7, 1, 'Лесосека 1'), (8, 1, 'Гнездо');
INSERT INTO Obj_Points (Object_ID, Binding_ID, Npol, Npnt1, Npnt2, Angle, Length, X, Y) VALUES
  (7, -1, 1, 0, 1, 10.5, 100, 37.5, 55.75),
  (7, 0, 1, 1, 2, 90, 50, 37.501, 55.751),
  (7, 0, 1, 2, 1, 270, 50, 37.502, 55.752),
  (8, 0, 1, 1, 2, 0, 5, 37.6, 55.8);
UPDATE TDC_Header SET TdcNumber = '15', TdcDate = '2024-03-01', Subject_ID = '50',
  PurposeForest_ID = '2', AreaSquare = 2.5, InaccuracySquare = 0.1, AreaCutting = 2.25,
  FormCutting_ID = '1', TypeCutting_ID = '0001', Farm_ID = '3510001', Intensity = 100,
  Completeness_ID = '03', ValueCuttingOver = 210, Inspector_ID = 2, Applicant_ID = 1,
  Signer_Date = '2024-03-02', Signer_Org = 'ООО Лес', Contract_ID = 1,
  CS_ID = 'wgs84Epsg4326', Contour_ID = 7;
UPDATE ForestLocations SET ForestryName = 'Дмитровское', ForestryNo = '50:G_01531',
  SubForestryName = 'Деденевское', SubForestryNo = '50:G_U3098', Tract = 'Урочище Тестовое',
  Quarter = '21', CuttingArea = '3'
 WHERE ID = (SELECT Location_ID FROM TDC_Header);
INSERT INTO TDC_TaxationDescriptions (ID, TaxationNumber, TaxationSquare, CuttingSquares,
    Bonitet_ID, DiscriptionTree_ID, CompositionForestPlantation, TreeStorey_ID, TreeStoreyHeight,
    Completeness_ID, Tree_ID, Age, Height, Diameter, MarketabilityClass_ID, StockOnHectare, Stock,
    StockForTree, Volume, VolumeWoodCommodity, VolumeFuelWood, Undergrowth, UndergrowthAge,
    UndergrowthHeight, UndergrowthCount, UndergrowthSquare, LandTwo_ID, Relief_ID,
    ReliefSlope_ID, ReliefDirection, LandFour_ID, Activities_ID) VALUES
  (1, 12, 4.5, 2, '3', '100100', '7С3Е', '1', 24, '07', '100100', 40, 24, 28, '1', 180, 810,
   560, 400, 320, 80, '5Е5Б', 15, 2.5, 1200, 0.5, NULL, '1', '2', 5, '3', '1'),
  (2, 12, 4.5, 2, '3', '100100', '7С3Е', '1', 24, '07', '100200', 45, 22, 24, '2', 60, 270,
   240, 120, 90, 30, '5Е5Б', 15, 2.5, 1200, 0.5, NULL, '1', '2', 5, '3', '1'),
  (3, 12, 4.5, 2, '3', '100100', '10Б', '2', 12, '03', '100100', 30, 12, 14, '3', 20, 90, 90,
   0, 0, 0, '5Е5Б', 15, 2.5, 1200, 0.5, NULL, '1', '2', 5, '3', '3'),
  (4, 14, 1.5, 0.25, '4', '100200', '10Е', '1', 20, '05', '100200', 60, 20, 22, '1', 150, 225,
   225, 37.5, 30, 7.5, NULL, NULL, NULL, NULL, NULL, '1', NULL, NULL, NULL, NULL, NULL);
INSERT INTO TDC_Objects (ID, Number, ObjectName_ID, Value, Event, Contour_ID) VALUES
  (1, 1, '3', 'Сосна 120 лет', 'Сохранить при рубке', 8),
  (2, 2, '2', 'Ручей', 'Буферная полоса 10 м', NULL);
INSERT INTO TDC_Attachments (ID, Scale, Attachment_ID) VALUES (1, '1:10000', 3);
)";

// rows: statements run after the header row has been made (as the dialog's first opening
// does, with its location row from the template's trigger); empty: an untouched project.
class Project : public forestrytest::Project {
  public:
    explicit Project(const char* rows = "")
        : forestrytest::Project(
              rows[0] != '\0'
                  ? QStringLiteral("INSERT INTO TDC_Header (TdcNumber) VALUES (NULL);") +
                        QString::fromUtf8(rows)
                  : QString()) {}
};

}  // namespace tdctest
