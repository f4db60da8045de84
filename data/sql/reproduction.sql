-- The forest reproduction report (form 1-ВЛ): header, rows against the report lines of
-- d_ReportRates with RateType_ID 3, attachments.

CREATE TABLE Frp_Header (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  FrpNumber VARCHAR(50),
  FrpDate DATE,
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

CREATE TABLE Frp_Reproductions (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ReportRate_ID INTEGER,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  Tree_ID TEXT,
  Value REAL,
  UnitType_ID TEXT,
  Note VARCHAR(500)
);

CREATE TABLE Frp_Attachments (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Attachment_ID INTEGER
);
