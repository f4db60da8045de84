#pragma once

// A project made from the seed template, in a folder that is both the application folder
// (with the staged schemas and dictionary database beside it) and the project folder, with the
// dictionary rows, forest layers and points the declaration tests need.

#include <QString>
#include <functional>

#include "core/testing/project_fixture.h"
#include "core/testing/report_dialog.h"
#include "reports/periodic/declaration/declaration_dialog.h"

namespace declarationtest {

inline const QString kAppDir = forestrytest::appDir();

// Dictionary rows of our own (the seed may hold others), two forest objects of the host with
// their contours and measured lines, a forest user with a representative and two documents.
inline const char kBase[] = R"sql(
INSERT INTO d_Subjects (ID, Content) VALUES ('T1', 'Тестовая область');
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID, LandType_ID, Value, ID_OLD) VALUES
  ('TA1', 'Комитет лесного хозяйства Тестовой области', 'T1', NULL, NULL, NULL);
INSERT INTO d_Forestries (ID, Content, Subject_ID, LandType_ID, LandType_name, Value) VALUES
  ('TF1', 'Северное лесничество', 'T1', NULL, 'земли лесного фонда', NULL),
  ('TF2', 'Южное лесничество', 'T1', NULL, 'земли лесного фонда', NULL);
INSERT INTO d_SubForestries (ID, Content, Subject_ID, Forestry_ID, Value) VALUES
  ('TS1', 'Боровое участковое', 'T1', 'TF1', NULL);
INSERT INTO d_Tracts (ID, Content, Subject_ID, SubForestry_ID) VALUES
  ('TT1', 'Урочище Светлое', 'T1', 'TS1');
INSERT INTO d_Farms (ID, Content) VALUES ('TH1', 'Хвойное тестовое');
INSERT INTO d_TypeCuttings (ID, Content, Content_POL, ID_OLD) VALUES
  ('TC1', 'Сплошная тестовая рубка', NULL, NULL);
INSERT INTO d_FormCuttings (ID, Content) VALUES ('TK1', 'Выборочная тестовая');
INSERT INTO d_Trees (ID, Content, Abbreviation, Grp) VALUES ('TR1', 'Сосна тестовая', 'С', NULL);
INSERT INTO d_UnitTypes (ID, Content, ShortName) VALUES ('TU1', 'Кубический метр тестовый', 'м3т');
INSERT INTO d_Objects (ID, Content, Kind) VALUES ('TO1', 'Дорога лесная тестовая', NULL);
INSERT INTO d_Measures (ID, Content) VALUES ('TM1', 'Строительство тестовое');
INSERT INTO d_UsageTypes (ID, Content) VALUES ('9002', 'Тестовый вид 2'), ('9010', 'Тестовый вид 10');
INSERT INTO Obj_Contours (ID, Layer_Type, Comment) VALUES (1, 1, 'контур 1'), (2, 1, 'контур 2');
INSERT INTO ForestLayers (ID, Layer_Type, LayerMI_ID, ObjNumber, Forestry_ID, SubForestry_ID,
    Tract_ID, Quarter, OverallArea, UsageArea) VALUES
  (1, 1, 1, '1', 'TF1', 'TS1', 'TT1', '12', 2.5, 2),
  (2, 1, 2, '2', 'TF1', 'TS1', NULL, NULL, 1.25, 1);
INSERT INTO Obj_Points (Object_ID, Binding_ID, Npol, Npnt1, Npnt2, Angle, Length, X, Y) VALUES
  (1, -1, 1, 0, 1, 135, 100.456, 37.5, 55.75),
  (1, 1, 1, 1, 2, 225.25, 50, 37.6, 55.8),
  (2, 1, 1, 1, 2, 400, 10, 38, 56);
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Series, Doc_Name, Doc_Date, File_Name) VALUES
  (1, 1, '15-2023', 'АБ', 'Договор аренды', '2023-05-17', NULL),
  (2, 2, '77', NULL, 'Доверенность', '2024-01-10', NULL),
  (3, 3, 'С-1', NULL, 'Схема', NULL, 'plan.pdf');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Emp_LastName, Emp_FirstName,
    Emp_Partmonic, Emp_Post, Emp_Document_ID) VALUES
  (1, 0, 'ООО Лесопользователь', '7701234567', 'Петров', 'Иван', 'Сергеевич', 'Директор', 2);
)sql";

class Project : public forestrytest::Project {
  public:
    explicit Project(const char* rows = kBase) : forestrytest::Project(QString::fromUtf8(rows)) {}
};

// Opens the dialog through the frame, lets it load, runs drive and closes it when drive left
// it open.
inline void openDialog(const Project& project, const std::function<void(TfmDeclaration&)>& drive) {
    forestrytest::openReportDialog<TfmDeclaration>(project.path(),
                                                   QStringLiteral("DeclarationDialog"), drive);
}

}  // namespace declarationtest
