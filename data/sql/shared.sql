-- Tables shared by every document of a project: the settings rows, the map tables the host
-- fills, and the dictionaries that more than one document reads.
-- Conventions: see exchange.sql.
--
-- Column names are chosen so that the documents' unqualified joins stay unambiguous:
-- ForestLayers joins Obj_Contours (on Layer_Type, LayerMI_ID = ID) and Obj_Points
-- (on LayerMI_ID = Object_ID) and selects their columns without a table prefix, so the three
-- tables share no column name apart from ID and Layer_Type.

CREATE TABLE Settings (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Param_Name VARCHAR(50) NOT NULL UNIQUE,
  Param_Value VARCHAR(255)
);

-- The schema version is compared as text: every version has two digits after the point.
INSERT INTO Settings (Param_Name, Param_Value) VALUES ('ver_db', '0.50');
INSERT INTO Settings (Param_Name, Param_Value) VALUES ('triggers_state', 'on');

-- One row per map object of a forest layer (filled by the host).
CREATE TABLE ForestLayers (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Layer_Type INTEGER,
  LayerMI_ID INTEGER,             -- Obj_Contours.ID of the same Layer_Type; Obj_Points.Object_ID
  ObjNumber VARCHAR(50),
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  OverallArea REAL,
  UsageArea REAL
);
CREATE INDEX ForestLayers_LayerMI ON ForestLayers (Layer_Type, LayerMI_ID);

-- The contour of a map object (filled by the host).
CREATE TABLE Obj_Contours (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Layer_Type INTEGER,
  Comment VARCHAR(255)
);

-- Measured points of an object: polygon Npol, segment Npnt1 -> Npnt2 with azimuth and length,
-- end coordinates; Binding_ID < 0 marks the tie line from a reference point.
CREATE TABLE Obj_Points (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Object_ID INTEGER,
  Binding_ID INTEGER,
  Npol INTEGER,
  Npnt1 INTEGER,
  Npnt2 INTEGER,
  Angle REAL,
  Length REAL,
  X REAL,
  Y REAL
);
CREATE INDEX Obj_Points_Object ON Obj_Points (Object_ID, Npol, Npnt1);

-- The host's binding lines; the system only carries them over in the upgrade.
CREATE TABLE Obj_Bindings (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Object_ID INTEGER,
  Layer_Type INTEGER,
  Point_Name VARCHAR(100),
  Point_X REAL,
  Point_Y REAL
);


-- ---------------------------------------------------------------------------------------------
-- Dictionaries. ID is the dictionary's code (text) unless noted; Content is the text shown.
-- No dictionary has a column named after another dictionary's value with "_ID" where a
-- document's correlated subselect ("Select d.Content From d_X d Where d.ID = Y_ID") could
-- capture the outer row's column, and none has a column that a report join leaves unqualified
-- (Value, Quarter, Forestry_ID, ReportRate_ID, ...).

-- Regions: two-character codes ("05").
CREATE TABLE d_Subjects (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

-- Categories of land (forest fund, protected areas, ...).
CREATE TABLE d_LandTypes (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

CREATE TABLE d_MunicipalDistricts (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL,
  Subject_ID TEXT
);

-- Districts of the land plots of the development project.
CREATE TABLE d_Regions (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL,
  Subject_ID TEXT
);

-- State authorities. ID has at least four characters; Value is the agency's own code of the
-- authority (written to the fire-security and protection documents), ID_OLD the identifier
-- that databases of older versions hold.
CREATE TABLE d_ExAuthorities (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(500) NOT NULL,
  Subject_ID TEXT,
  LandType_ID TEXT,
  Value TEXT,
  ID_OLD TEXT
);
CREATE INDEX d_ExAuthorities_Subject ON d_ExAuthorities (Subject_ID);
CREATE INDEX d_ExAuthorities_Old ON d_ExAuthorities (ID_OLD);

-- Forestries. ID is the region code, ":" and the agency's code of the forestry; Value is the
-- code without the region, the form older databases hold.
CREATE TABLE d_Forestries (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL,
  Subject_ID TEXT,
  LandType_ID TEXT,
  LandType_name VARCHAR(255),
  Value TEXT
);
CREATE INDEX d_Forestries_Subject ON d_Forestries (Subject_ID);
CREATE INDEX d_Forestries_Value ON d_Forestries (Value);

CREATE TABLE d_SubForestries (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL,
  Subject_ID TEXT,
  Forestry_ID TEXT,
  Value TEXT
);
CREATE INDEX d_SubForestries_Forestry ON d_SubForestries (Forestry_ID);
CREATE INDEX d_SubForestries_Value ON d_SubForestries (Value);

CREATE TABLE d_Tracts (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL,
  Subject_ID TEXT,
  SubForestry_ID TEXT
);
CREATE INDEX d_Tracts_SubForestry ON d_Tracts (SubForestry_ID);

-- Categories of land in need of reforestation; ID has at least four characters.
CREATE TABLE d_LandCategories (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL,
  ID_OLD TEXT
);

-- Kinds of cutting; ID has at least four characters. Content_POL is the text the development
-- project shows; rows without it are not offered there.
CREATE TABLE d_TypeCuttings (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(500) NOT NULL,
  Content_POL VARCHAR(500),
  ID_OLD TEXT
);

-- Forms of cutting. The declaration and the development project store the text itself.
CREATE TABLE d_FormCuttings (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(100) NOT NULL UNIQUE
);

CREATE TABLE d_Bonitets (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(50) NOT NULL,
  ID_OLD TEXT
);

CREATE TABLE d_Completeness (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(50) NOT NULL,
  ID_OLD TEXT
);

-- Units of measure; ShortName is the text shown in the grids ("м", "га").
CREATE TABLE d_UnitTypes (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(100) NOT NULL,
  ShortName VARCHAR(30)
);

-- Existing or projected object (Object_State of the development project).
CREATE TABLE d_ObjectStates (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL,
  ShortName VARCHAR(50)
);

CREATE TABLE d_ObjectGroups (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

-- Objects of forest infrastructure; Kind is the d_ObjectGroups row.
CREATE TABLE d_Objects (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(500) NOT NULL,
  Kind TEXT
);

-- Measures on objects (construction, repair, reconstruction, demolition, ...).
CREATE TABLE d_Measures (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

-- Farms (forest management sections).
CREATE TABLE d_Farms (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(100) NOT NULL
);

CREATE TABLE d_TreeGroups (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(100) NOT NULL
);

-- Tree species; Grp is the d_TreeGroups row.
CREATE TABLE d_Trees (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL,
  Abbreviation VARCHAR(20),
  Grp TEXT
);

CREATE TABLE d_UsageTypes (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(500) NOT NULL
);

-- Forest resources harvested under a kind of use.
CREATE TABLE d_Resources (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL,
  UsageType_ID TEXT
);

-- Wood assortments of the agency's list (product and customs codes beside the name).
CREATE TABLE d_Woods (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL,
  Okpd VARCHAR(20),
  Tnved VARCHAR(20)
);

CREATE TABLE d_Sortiments (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

CREATE TABLE d_SpecialPurposes (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

-- Groups of protective forests. The special purpose lives here and not in the categories:
-- the category picker joins both tables and filters on SpecialPurpose_ID unqualified, and the
-- development project's summary joins its rows (which have SpecialPurpose_ID) with the
-- categories.
CREATE TABLE d_ProtectionGroups (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(500) NOT NULL,
  SpecialPurpose_ID TEXT
);

CREATE TABLE d_ProtectionCategories (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(500) NOT NULL,
  ProtectionGroup_ID TEXT
);

-- Purposes of forests (the taxation description's header).
CREATE TABLE d_ForestPurposes (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

-- Storeys of a stand.
CREATE TABLE d_TierKinds (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(100) NOT NULL
);

-- Marketability classes.
CREATE TABLE d_Marketabilities (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(100) NOT NULL
);

-- Kinds of land not covered by forest and of non-forest land.
CREATE TABLE d_LandETypes (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

CREATE TABLE d_Reliefs (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(100) NOT NULL
);

-- Exposures of a slope.
CREATE TABLE d_ReliefSlopes (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(100) NOT NULL
);

CREATE TABLE d_ForestryActivities (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

-- Biodiversity objects and protected objects of a cutting area.
CREATE TABLE d_SpecialObjects (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

-- Sanitary and recreational measures.
CREATE TABLE d_Events (
  ID TEXT PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

CREATE TABLE d_ReportRateTypes (
  ID INTEGER PRIMARY KEY NOT NULL,
  Content VARCHAR(255) NOT NULL
);

-- Lines of the periodic reports. RateType_ID: 1 fire security, 2 forest protection,
-- 3 forest reproduction (d_ReportRateTypes). RowNn is the running number printed and written,
-- RowLine the line code, Nn the order of the lines, Measure_Code the agency's code of the
-- indicator, Grp_name the text of the group the line belongs to, UnitType_ID and Note the
-- defaults a report row takes when the line is chosen.
CREATE TABLE d_ReportRates (
  ID INTEGER PRIMARY KEY NOT NULL,
  Content VARCHAR(1000) NOT NULL,
  RateType_ID INTEGER NOT NULL,
  Parent_ID INTEGER,
  RowNn INTEGER,
  RowLine VARCHAR(10),
  Nn INTEGER,
  Measure_Code VARCHAR(20),
  UnitType_ID TEXT,
  Note VARCHAR(500),
  Grp_name VARCHAR(1000)
);
CREATE INDEX d_ReportRates_Type ON d_ReportRates (RateType_ID, Nn);

-- Section tree of the development project: rows numbered 1 to 91 in pre-order (a parent
-- before its children), top level with Level 1 and Parent_Id 0; Id_Row || ID_Table is the
-- section code that the project's Pol_DocumentStructure keeps.
CREATE TABLE d_DocumentStruct (
  ID INTEGER PRIMARY KEY NOT NULL,
  Level INTEGER NOT NULL,
  Parent_Id INTEGER NOT NULL,
  Name VARCHAR(500) NOT NULL,
  Id_Row TEXT NOT NULL,
  ID_Table TEXT NOT NULL
);
