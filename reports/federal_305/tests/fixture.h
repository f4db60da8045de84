#pragma once

// A project made from the seed template, in a folder that is both the application folder (with
// the staged schemas and the dictionary database beside it) and the project folder, and the
// rows the tests of the two reports share.

#include <QString>

#include "core/testing/project_fixture.h"

namespace fed305test {

inline const QString kAppDir = forestrytest::appDir();

// A header, a forest user with a representative, a contract, an attachment with a signature,
// and dictionary rows of a forestry with its sub-forestry and tract.
inline const char kRows[] = R"(
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID, LandType_ID, Value, ID_OLD) VALUES
  ('0050', 'Комитет лесного хозяйства Московской области', '50', '1', '050', '50');
INSERT INTO d_MunicipalDistricts (ID, Content, Subject_ID) VALUES ('M1', 'Истринский район', '50');
INSERT INTO d_Forestries (ID, Content, Subject_ID, LandType_ID, LandType_name, Value) VALUES
  ('50:F1', 'Истринское лесничество', '50', '1', 'Земли лесного фонда', 'F1'),
  ('50:F2', 'Клинское лесничество', '50', '1', 'Земли лесного фонда', 'F2');
INSERT INTO d_SubForestries (ID, Content, Subject_ID, Forestry_ID, Value) VALUES
  ('50:S1', 'Павловское участковое', '50', '50:F1', 'S1');
INSERT INTO d_Tracts (ID, Content, Subject_ID, SubForestry_ID) VALUES
  ('50:T1', 'Урочище Тестовое', '50', '50:S1');
INSERT INTO Documents (ID, Doc_Type, Doc_Code, Doc_Number, Doc_Series, Doc_Name, Doc_Date,
                       File_Name, File_Ext, File_Obj, File_Sign) VALUES
  (1, 1, '01', '12/3', NULL, 'Договор аренды', '2020-01-15', NULL, NULL, NULL, NULL),
  (2, 1, '02', '7', NULL, 'Доверенность', '2023-05-04', NULL, NULL, NULL, NULL),
  (3, 3, '03', 'С-1', NULL, 'Схема', NULL, 'plan.pdf', 'pdf', X'25504446', X'5349'),
  (4, 2, '21', '123456', '4509', 'Паспорт гражданина РФ', '2010-02-03', NULL, NULL, NULL, NULL);
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Phone, Email, Emp_FirstName,
                      Emp_LastName, Emp_Partmonic, Emp_Post, Emp_Document_ID, Emp_Address,
                      Emp_Phone) VALUES
  (1, 0, 'ООО "Лес"', '7701234567', '1027700132195', '+7 495 1234567', 'les@example.ru', 'Иван',
   'Петров', 'Сергеевич', 'Директор', 2, 'Москва, ул. Лесная, 1', '+7 495 7654321');
)";

// The header of a report (fire security: prefix "Ffs", protection "Fpt").
inline QString headerRow(const QString& prefix) {
    const QString table = prefix == QLatin1String("Ffs") ? QStringLiteral("Ffs_Header")
                                                         : QStringLiteral("Fpt_Header");
    return QStringLiteral(
               "INSERT INTO %1 (%2Number, %2Date, DateBegin, DateEnd, Subject_ID, "
               "MunicipalDistrict_ID, ExAuthority_ID, Forestry_ID, Partner_ID, Signer_Date, "
               "Contract_ID, Contract_RegNumber, Contract_RegDate) VALUES ('15', '2024-04-05', "
               "'2024-01-01', '2024-03-31', '50', 'M1', '0050', '50:F1', 1, '2024-04-06', 1, "
               "'R-1', '2020-02-01');")
        .arg(table, prefix);
}

class Project : public forestrytest::Project {
  public:
    explicit Project(const QString& rows = QString::fromUtf8(kRows))
        : forestrytest::Project(rows) {}
};

}  // namespace fed305test
