-- The reports on fire security (form 1-ОЛ, lines of RateType_ID 1) and on forest protection
-- (form 1-ЗЛ, lines of RateType_ID 2): twin headers, rows and attachments.

CREATE TABLE Ffs_Header (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  FfsNumber VARCHAR(50),
  FfsDate DATE,
  DateBegin DATE,
  DateEnd DATE,
  Subject_ID TEXT,
  MunicipalDistrict_ID TEXT,
  ExAuthority_ID TEXT,
  Forestry_ID TEXT,
  Partner_ID INTEGER,
  Signer_Date DATE,
  Contract_ID INTEGER,
  Contract_RegNumber VARCHAR(100),
  Contract_RegDate DATE
);

-- ReportRate is the row's own text of the indicator, copied from the line when it is chosen.
CREATE TABLE Ffs_FireSecurities (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ReportRate_ID INTEGER,
  ReportRate VARCHAR(1000),
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  Value REAL,
  UnitType_ID TEXT,
  Year INTEGER
);

CREATE TABLE Ffs_Attachments (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Attachment_ID INTEGER
);

CREATE TABLE Fpt_Header (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  FptNumber VARCHAR(50),
  FptDate DATE,
  DateBegin DATE,
  DateEnd DATE,
  Subject_ID TEXT,
  MunicipalDistrict_ID TEXT,
  ExAuthority_ID TEXT,
  Forestry_ID TEXT,
  Partner_ID INTEGER,
  Signer_Date DATE,
  Contract_ID INTEGER,
  Contract_RegNumber VARCHAR(100),
  Contract_RegDate DATE
);

CREATE TABLE Fpt_Protections (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ReportRate_ID INTEGER,
  ReportRate VARCHAR(1000),
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  Value REAL,
  UnitType_ID TEXT,
  Year INTEGER
);

CREATE TABLE Fpt_Attachments (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Attachment_ID INTEGER
);
