/*
 * Seeds a test project's database, as one SQL script, with a quarterly report header, its partner,
 * its documents, three reproduction rows and one attachment.
 */
#pragma once

// A quarter's reproduction report of a sole trader: two rows of one line, place, species and
// unit (summed into one), a row of another line without species, a document with a file.
namespace reprotest {

// Rows 1 and 2 of Frp_Reproductions share ReportRate_ID 329, place, Tree_ID and unit, so grouping
// sums them to 2.5 + 1.25 = 3.75 and keeps their one note. Row 3, with rate 303, has a tract but
// no Tree_ID. Partners.Document_ID points at document 2, Frp_Header.Contract_ID at document 1, and
// Frp_Attachments links document 3, the only one with file content and a signature.
inline const char kRows[] = R"sql(
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID, LandType_ID, Value, ID_OLD) VALUES
  ('0050', 'Комитет лесного хозяйства Московской области', '50', '1', '50', '50');
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Series, Doc_Name, Doc_Date, File_Name,
                       File_Ext, File_Obj, File_Sign) VALUES
  (1, 1, '15-2023', 'АБ', 'Договор аренды лесного участка', '2023-05-17', NULL, NULL, NULL, NULL),
  (2, 2, '123456', '4510', 'Паспорт гражданина РФ', '2010-02-01', NULL, NULL, NULL, NULL),
  (3, 3, 'С-1', NULL, 'Схема', NULL, 'plan.pdf', 'pdf', X'25504446', X'0102');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, FirstName, LastName, Partmonic, Inn, Ogrn,
                      Phone, Document_ID, Emp_FirstName, Emp_LastName, Emp_Partmonic, Emp_Post,
                      Emp_Phone, Emp_Address, Emp_Document_ID) VALUES
  (1, 2, 'ИП Иванов Иван Иванович', 'Иван', 'Иванов', 'Иванович', '500100732259',
   '304500116000157', '+7 (495) 123-45-67', 2, 'Иван', 'Иванов', 'Иванович', 'Предприниматель',
   '+7 (495) 123-45-67', 'Московская обл., г. Дмитров, ул. Лесная, д. 1', 2);
INSERT INTO Frp_Header (FrpNumber, FrpDate, DateBegin, DateEnd, Subject_ID, MunicipalDistrict_ID,
                        ExAuthority_ID, Forestry_ID, Partner_ID, Signer_Date, Contract_ID,
                        Contract_RegNumber, Contract_RegDate) VALUES
  ('3', '2024-04-05', '2024-01-01', '2024-03-31', '50', '1', '0050', '50:G_01531', 1,
   '2024-04-06', 1, '50-50/001-2023-1', '2023-06-01');
INSERT INTO Frp_Reproductions (ID, ReportRate_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter,
                               TaxationUnit, Tree_ID, Value, UnitType_ID, Note) VALUES
  (1, 329, '50:G_01531', '50:G_U3098', NULL, '12', '4', '100100', 2.5, '059', 'весенняя посадка'),
  (2, 329, '50:G_01531', '50:G_U3098', NULL, '12', '4', '100100', 1.25, '059', NULL),
  (3, 303, '50:G_01534', '50:G_U3148', 'P_3179', '7', '2', NULL, 0.75, '059', NULL);
INSERT INTO Frp_Attachments (ID, Attachment_ID) VALUES (1, 3);
)sql";

}  // namespace reprotest
