-- The forest use report (form 1-ИЛ): header, the three row sections and the attachments.

CREATE TABLE FUR_Header (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  FurNumber VARCHAR(50),
  DateBegin DATE,
  DateEnd DATE,
  Subject_ID TEXT,
  ExAuthority_ID TEXT,
  Forestry_ID TEXT,
  Partner_ID INTEGER,
  Signer_Date DATE,
  Contract_ID INTEGER,
  Contract_RegNumber VARCHAR(100),
  Contract_RegDate DATE
);

-- Section I: wood harvesting.
CREATE TABLE FUR_WoodHarvesting (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  CuttingArea VARCHAR(50),
  AreaSquare REAL,
  AreaCutting REAL,
  Farm_ID TEXT,
  FormCutting_ID TEXT,
  TypeCutting_ID TEXT,
  Tree_ID TEXT,
  Wood_ID TEXT,
  Sortiment_ID TEXT,
  Value REAL,
  Note VARCHAR(500)
);

-- Section II: uses other than wood harvesting.
CREATE TABLE FUR_NotWoodHarvesting (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  UsageType_ID TEXT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  Area REAL,
  Resource_ID TEXT,
  UnitType_ID TEXT,
  Volume REAL
);

-- Section III: measures connected with the use of forests.
CREATE TABLE FUR_Measures (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Measure_ID TEXT,
  Object_ID TEXT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  CuttingArea VARCHAR(50),
  Area REAL,
  Farm_ID TEXT,
  FormCutting_ID TEXT,
  TypeCutting_ID TEXT,
  Tree_ID TEXT,
  Wood_ID TEXT,
  Sortiment_ID TEXT,
  Value REAL,
  CommercialValue REAL
);

CREATE TABLE FUR_Attachments (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Attachment_ID INTEGER
);
