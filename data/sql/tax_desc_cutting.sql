-- The taxation description of a cutting area: header, its location row, the stand data by
-- taxation unit, storey and species, the biodiversity objects and the attachments.

CREATE TABLE TDC_Header (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TdcNumber VARCHAR(50),
  TdcDate DATE,
  Subject_ID TEXT,
  Location_ID INTEGER,            -- ForestLocations.ID
  PurposeForest_ID TEXT,
  AreaSquare REAL,
  InaccuracySquare REAL,
  AreaCutting REAL,
  InaccuracyCutting REAL,
  FormCutting_ID TEXT,
  TypeCutting_ID TEXT,
  Farm_ID TEXT,
  Intensity REAL,
  Completeness_ID TEXT,
  UndergrowthSizeOver REAL,
  ValueCuttingOver REAL,
  SeedGroups REAL,
  SingleSeedTree REAL,
  Inspector_ID INTEGER,           -- Partners.ID
  Applicant_ID INTEGER,           -- Partners.ID
  Signer_Date DATE,
  Signer_Org VARCHAR(500),
  Contract_ID INTEGER,            -- Documents.ID
  CS_ID VARCHAR(20),              -- wgs84Epsg3857, wgs84Epsg4087, wgs84Epsg4326, gsk2011Epsg7681
  Contour_ID INTEGER              -- Obj_Contours.ID
);

-- Location of the cutting area. The forestry and sub-forestry are kept as the chosen ID (No)
-- beside its text (Name); the tract as its text only.
CREATE TABLE ForestLocations (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ForestryName VARCHAR(255),
  ForestryNo TEXT,
  SubForestryName VARCHAR(255),
  SubForestryNo TEXT,
  Tract VARCHAR(255),
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  CuttingArea VARCHAR(50)
);

-- Unit columns (equal in all rows of one TaxationNumber) and storey columns (equal in all rows
-- of one TaxationNumber and TreeStorey_ID) are kept in step by the dialog.
CREATE TABLE TDC_TaxationDescriptions (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TaxationNumber INTEGER,
  TaxationSquare REAL,
  CuttingSquares REAL,
  Bonitet_ID TEXT,
  DiscriptionTree_ID TEXT,
  CompositionForestPlantation VARCHAR(100),
  TreeStorey_ID TEXT,
  TreeStoreyHeight REAL,
  Completeness_ID TEXT,
  Tree_ID TEXT,
  Age INTEGER,
  Height REAL,
  Diameter REAL,
  MarketabilityClass_ID TEXT,
  StockOnHectare REAL,
  Stock REAL,
  StockForTree REAL,
  Volume REAL,
  VolumeWoodCommodity REAL,
  VolumeFuelWood REAL,
  Undergrowth VARCHAR(100),
  UndergrowthAge INTEGER,
  UndergrowthHeight REAL,
  UndergrowthCount REAL,
  UndergrowthSquare REAL,
  LandTwo_ID TEXT,
  Relief_ID TEXT,
  ReliefSlope_ID TEXT,
  ReliefDirection REAL,
  LandFour_ID TEXT,
  Activities_ID TEXT
);
CREATE INDEX TDC_TaxationDescriptions_Unit
  ON TDC_TaxationDescriptions (TaxationNumber, TreeStorey_ID);

CREATE TABLE TDC_Objects (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Number INTEGER,
  ObjectName_ID TEXT,
  Value VARCHAR(1000),
  Event VARCHAR(1000),
  Contour_ID INTEGER
);

CREATE TABLE TDC_Attachments (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Scale VARCHAR(50),
  Attachment_ID INTEGER
);

-- The header must name its location row: the dialog only reads Location_ID and writes back
-- the value it read, so the database makes and keeps the link. Like every trigger of the
-- template these do nothing while Settings.triggers_state is 'off' (the upgrade copies rows
-- with their links as they are).

-- A new header gets an empty location row of its own.
CREATE TRIGGER TDC_Header_AddLocation AFTER INSERT ON TDC_Header
WHEN NEW.Location_ID IS NULL
  AND (SELECT Param_Value FROM Settings WHERE Param_Name = 'triggers_state') IS NOT 'off'
BEGIN
  INSERT INTO ForestLocations (CuttingArea) VALUES (NULL);
  UPDATE TDC_Header SET Location_ID = last_insert_rowid() WHERE ID = NEW.ID;
END;

-- A location row made while the header names none (a header of an older database) becomes the
-- header's location.
CREATE TRIGGER ForestLocations_LinkHeader AFTER INSERT ON ForestLocations
WHEN (SELECT Param_Value FROM Settings WHERE Param_Name = 'triggers_state') IS NOT 'off'
BEGIN
  UPDATE TDC_Header SET Location_ID = NEW.ID
   WHERE ID = (SELECT min(ID) FROM TDC_Header WHERE Location_ID IS NULL);
END;

-- A header written back with the empty link it read before the link was made keeps its link.
CREATE TRIGGER TDC_Header_KeepLocation AFTER UPDATE OF Location_ID ON TDC_Header
WHEN NEW.Location_ID IS NULL AND OLD.Location_ID IS NOT NULL
  AND (SELECT Param_Value FROM Settings WHERE Param_Name = 'triggers_state') IS NOT 'off'
BEGIN
  UPDATE TDC_Header SET Location_ID = OLD.Location_ID WHERE ID = NEW.ID;
END;
