-- Documents and partners, with the dictionaries their editors read.
-- Shared by the project template and the dictionary database: both hold these tables with the
-- same columns.
--
-- Conventions of every source here:
--   * every user table has ID INTEGER PRIMARY KEY AUTOINCREMENT (the upgrade keeps row keys);
--   * dictionary codes and the *_ID columns that hold them are TEXT ("05" keeps its zero);
--   * dates are ISO yyyy-mm-dd text in DATE columns; areas and volumes are REAL;
--   * VARCHAR(n) where a length matters: the data layer reports n as the field size and the
--     dialogs cut pasted text to it.

CREATE TABLE Documents (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Nn INTEGER,
  Doc_Type INTEGER,               -- 1 basis document, 2 identity document, 3 location scheme
  Doc_Code TEXT,                  -- d_Documents.ID, written as text by the editor
  Doc_Number VARCHAR(50),
  Doc_Series VARCHAR(50),
  Doc_Name VARCHAR(500),
  Doc_Issue VARCHAR(500),
  Doc_Date DATE,
  File_Name VARCHAR(255),
  File_Ext VARCHAR(10),
  File_Obj BLOB,
  File_Sign BLOB,
  Doc_CP VARCHAR(255)
);

CREATE TABLE Partners (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PartnerType_ID INTEGER,         -- d_Partners.ID: 0 legal entity, 1 person, 2 entrepreneur
  Org_Name VARCHAR(500),
  LastName VARCHAR(100),
  FirstName VARCHAR(100),
  Partmonic VARCHAR(100),
  Inn VARCHAR(12),
  Ogrn VARCHAR(15),
  Snils VARCHAR(14),
  BirthDate DATE,
  BirthPlace VARCHAR(500),
  Citizenship TEXT,               -- d_Countries.ID
  Email VARCHAR(100),
  Phone VARCHAR(50),
  Document_ID INTEGER,            -- Documents.ID (identity document)
  Emp_LastName VARCHAR(100),
  Emp_FirstName VARCHAR(100),
  Emp_Partmonic VARCHAR(100),
  Emp_Post VARCHAR(255),
  Emp_Document_ID INTEGER,        -- Documents.ID (any group)
  Emp_Phone VARCHAR(50),
  Emp_Email VARCHAR(100),
  Emp_Address VARCHAR(500),
  -- Columns of the older partner layout (Per_ natural person, Ip_ entrepreneur, Org_ legal
  -- entity). The dictionary's lists still read them, and the record copy maps them onto the
  -- columns above only where the receiving table has them, so both databases keep them.
  Per_FirstName VARCHAR(100),
  Per_LastName VARCHAR(100),
  Per_Partmonic VARCHAR(100),
  Per_Inn VARCHAR(12),
  Per_Document_ID INTEGER,
  Ip_FirstName VARCHAR(100),
  Ip_LastName VARCHAR(100),
  Ip_Partmonic VARCHAR(100),
  Ip_Inn VARCHAR(12),
  Ip_Ogrn VARCHAR(15),
  Org_Inn VARCHAR(12),
  Org_Ogrn VARCHAR(15)
);

-- Document types; Doc_Type is the group (1 to 3) whose list shows the type.
CREATE TABLE d_Documents (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL,
  Doc_Type INTEGER NOT NULL
);

-- Legal forms; the identifier chooses the partner's kind.
CREATE TABLE d_Partners (
  ID INTEGER PRIMARY KEY NOT NULL,
  Content VARCHAR(100) NOT NULL
);

-- Countries by their numeric code of the national classifier.
CREATE TABLE d_Countries (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

INSERT INTO d_Partners (ID, Content) VALUES
  (0, 'Юридическое лицо'),
  (1, 'Физическое лицо'),
  (2, 'Индивидуальный предприниматель');

-- Identity documents carry the codes of the national classifier of identity documents (the
-- fire-security and protection documents write Doc_Code); the other groups use the system's own.
INSERT INTO d_Documents (ID, Content, Doc_Type) VALUES
  ('0101', 'Договор аренды лесного участка', 1),
  ('0102', 'Договор купли-продажи лесных насаждений', 1),
  ('0103', 'Договор безвозмездного пользования лесным участком', 1),
  ('0104', 'Решение о предоставлении лесного участка в постоянное (бессрочное) пользование', 1),
  ('0105', 'Разрешение на использование земель или земельного участка', 1),
  ('0106', 'Государственный (муниципальный) контракт', 1),
  ('0107', 'Доверенность', 1),
  ('0108', 'Проект освоения лесов', 1),
  ('0109', 'Положительное заключение государственной экспертизы проекта освоения лесов', 1),
  ('0110', 'Приказ (распоряжение)', 1),
  ('0199', 'Иной документ', 1),
  ('21', 'Паспорт гражданина Российской Федерации', 2),
  ('14', 'Временное удостоверение личности гражданина Российской Федерации', 2),
  ('10', 'Паспорт иностранного гражданина', 2),
  ('12', 'Вид на жительство в Российской Федерации', 2),
  ('15', 'Разрешение на временное проживание в Российской Федерации', 2),
  ('07', 'Военный билет', 2),
  ('91', 'Иные документы', 2),
  ('0301', 'Схема расположения лесного участка', 3),
  ('0302', 'Схема размещения лесосеки', 3),
  ('0303', 'Чертеж лесного участка', 3),
  ('0304', 'Абрис лесосеки', 3);

INSERT INTO d_Countries (ID, Content) VALUES
  ('643', 'Россия'),
  ('031', 'Азербайджан'),
  ('051', 'Армения'),
  ('112', 'Беларусь'),
  ('398', 'Казахстан'),
  ('417', 'Киргизия'),
  ('498', 'Молдова'),
  ('762', 'Таджикистан'),
  ('795', 'Туркменистан'),
  ('860', 'Узбекистан'),
  ('804', 'Украина'),
  ('268', 'Грузия'),
  ('156', 'Китай');
