-- The forest declaration: its single header row, the declared kinds of use and the rows of its
-- appendices (six kinds told apart by Data_Type).

CREATE TABLE ForestDeclaration (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DecNumber VARCHAR(50),
  DecDate DATE,
  Subject_ID TEXT,
  ExAuthority_ID TEXT,
  Forestry_ID TEXT,
  DateBegin DATE,
  DateEnd DATE,
  Partner_ID INTEGER,
  Signer_Date DATE,
  Signer_Org VARCHAR(500),
  Contract_ID INTEGER,
  BasisForChange TEXT,
  CoordinateSystem VARCHAR(50),
  SurveyWorkBool INTEGER
);

CREATE TABLE ForestDeclaration_UsageTypes (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Declaration_ID INTEGER,
  UsageType_ID TEXT
);

-- A row refers to a forest object by copies of its five placing columns (ObjNumber to
-- Quarter); Layer_ID is the reference of older databases that the upgrade resolves.
CREATE TABLE ForestData (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Data_Type INTEGER,
  ObjNumber VARCHAR(50),
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  Area REAL,
  AreaCutting REAL,
  FormCutting VARCHAR(100),
  TypeCutting_ID TEXT,
  Farm_ID TEXT,
  Tree_ID TEXT,
  VolumeCutting REAL,
  Object_ID TEXT,
  Object_Name VARCHAR(500),
  Measure_ID TEXT,
  UnitType_ID TEXT,
  Resource_ID TEXT,
  Volume REAL,
  Scale REAL,
  Scheme_ID INTEGER,
  Layer_ID INTEGER
);
CREATE INDEX ForestData_Type ON ForestData (Data_Type);
