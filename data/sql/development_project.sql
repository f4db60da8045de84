-- The forest development project: the header, the section structure, the introduction and
-- comments, and one table per section (the section catalogue of the project dialog).
-- Location columns, where a table has them, are Forestry_ID, SubForestry_ID, Tract_ID,
-- Quarter, TaxationUnit and ObjNumber, in this order. Areas, lengths, volumes, counts and
-- percentages are REAL, years and ages INTEGER, the rest text.

CREATE TABLE ForestDevelopmentProject (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Subject_ID TEXT,
  Position TEXT,
  TotalArea REAL,
  Grounds TEXT,
  Partner_ID INTEGER,
  UsageType TEXT,
  Address VARCHAR(500),
  Contract_ID INTEGER,
  Contract_RegNumber VARCHAR(100),
  Contract_RegDate DATE,
  UsePeriodYears INTEGER,
  UsePeriodMonths INTEGER,
  UsePeriodDays INTEGER,
  ExAuthority_ID TEXT,
  ExAuthority_Name VARCHAR(500),
  Regulations TEXT,
  ValidityPeriod DATE,
  Developer_ID INTEGER,
  Signer_Date DATE,
  Signer_Org VARCHAR(500),
  YearForestManagement VARCHAR(20),
  BasisForChange TEXT,
  CadastralNumber VARCHAR(100),
  Resin_Technologies TEXT,
  NonTimber_Technologies TEXT,
  Food_Characteristics TEXT,
  Food_Technologies TEXT,
  Agri_Technologies TEXT,
  SurveyWorkBool INTEGER
);

-- The project's copy of the section tree: ID is the section number (d_DocumentStruct.ID),
-- ID_Table the section code, Table_Number the content measure written before every print and
-- XML run (greater than 0 when the section has content).
CREATE TABLE Pol_DocumentStructure (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_Table TEXT,
  BeforeTable TEXT,
  AfterTable TEXT,
  Table_Number INTEGER
);

-- One paragraph per row.
CREATE TABLE Pol_Introduction (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Content TEXT
);

CREATE TABLE Pol_Comments (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Content TEXT
);

-- Family: work characteristics (kind, characteristic and volume (text) of the projected works).

CREATE TABLE Pol_FishCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeWork TEXT,
  Characteristic TEXT,
  Volume TEXT
);

CREATE TABLE Pol_ResearchCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeWork TEXT,
  Characteristic TEXT,
  Volume TEXT
);

CREATE TABLE Pol_PlantationCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeWork TEXT,
  Characteristic TEXT,
  Volume TEXT
);

CREATE TABLE Pol_NurserieCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeWork TEXT,
  Characteristic TEXT,
  Volume TEXT
);

CREATE TABLE Pol_PlantGrowingCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeWork TEXT,
  Characteristic TEXT,
  Volume TEXT
);

CREATE TABLE Pol_GeologyCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeWork TEXT,
  Characteristic TEXT,
  Volume TEXT
);

CREATE TABLE Pol_HydroCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeWork TEXT,
  Characteristic TEXT,
  Volume TEXT
);

CREATE TABLE Pol_LinearCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeWork TEXT,
  Characteristic TEXT,
  Volume TEXT
);

CREATE TABLE Pol_TimberCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeWork TEXT,
  Characteristic TEXT,
  Volume TEXT
);

CREATE TABLE Pol_PlantCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeWork TEXT,
  Characteristic TEXT,
  Volume TEXT
);

-- Family: object location (existing (Object_State) or projected objects; Object_Name and Measure_Name keep copies of the dictionary texts).

CREATE TABLE Pol_ObjectLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Object_ID TEXT,
  Object_Name VARCHAR(500),
  Object_State TEXT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  Length REAL,
  Measure_ID TEXT,
  Measure_Name VARCHAR(255),
  Characteristic TEXT,
  Year INTEGER
);

CREATE TABLE Pol_FishLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Object_ID TEXT,
  Object_Name VARCHAR(500),
  Object_State TEXT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  Length REAL,
  Measure_ID TEXT,
  Measure_Name VARCHAR(255),
  Characteristic TEXT,
  Year INTEGER
);

CREATE TABLE Pol_RecreationLocationCapital (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Object_ID TEXT,
  Object_Name VARCHAR(500),
  Object_State TEXT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  Length REAL,
  Measure_ID TEXT,
  Measure_Name VARCHAR(255),
  Characteristic TEXT,
  Year INTEGER
);

CREATE TABLE Pol_RecreationLocationNonCapital (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Object_ID TEXT,
  Object_Name VARCHAR(500),
  Object_State TEXT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  Length REAL,
  Measure_ID TEXT,
  Measure_Name VARCHAR(255),
  Characteristic TEXT,
  Year INTEGER
);

CREATE TABLE Pol_GeologyLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Object_ID TEXT,
  Object_Name VARCHAR(500),
  Object_State TEXT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  Length REAL,
  Measure_ID TEXT,
  Measure_Name VARCHAR(255),
  Characteristic TEXT,
  Year INTEGER
);

CREATE TABLE Pol_HydroLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Object_ID TEXT,
  Object_Name VARCHAR(500),
  Object_State TEXT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  Length REAL,
  Measure_ID TEXT,
  Measure_Name VARCHAR(255),
  Characteristic TEXT,
  Year INTEGER
);

CREATE TABLE Pol_LinearLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Object_ID TEXT,
  Object_Name VARCHAR(500),
  Object_State TEXT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  Length REAL,
  Measure_ID TEXT,
  Measure_Name VARCHAR(255),
  Characteristic TEXT,
  Year INTEGER
);

CREATE TABLE Pol_TimberLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Object_ID TEXT,
  Object_Name VARCHAR(500),
  Object_State TEXT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  Length REAL,
  Measure_ID TEXT,
  Measure_Name VARCHAR(255),
  Characteristic TEXT,
  Year INTEGER
);

-- Family: object volume (cuttings for objects: root and liquid stock, of it conifers, m3).

CREATE TABLE Pol_ObjectVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Object_ID TEXT,
  Area REAL,
  RootVolume REAL,
  RootConiferVolume REAL,
  LiquidVolume REAL,
  LiquidConiferVolume REAL,
  Year INTEGER
);

CREATE TABLE Pol_HuntVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Object_ID TEXT,
  Area REAL,
  RootVolume REAL,
  RootConiferVolume REAL,
  LiquidVolume REAL,
  LiquidConiferVolume REAL,
  Year INTEGER
);

CREATE TABLE Pol_RecreationVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Object_ID TEXT,
  Area REAL,
  RootVolume REAL,
  RootConiferVolume REAL,
  LiquidVolume REAL,
  LiquidConiferVolume REAL,
  Year INTEGER
);

CREATE TABLE Pol_GeologyVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Object_ID TEXT,
  Area REAL,
  RootVolume REAL,
  RootConiferVolume REAL,
  LiquidVolume REAL,
  LiquidConiferVolume REAL,
  Year INTEGER
);

CREATE TABLE Pol_HydroVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Object_ID TEXT,
  Area REAL,
  RootVolume REAL,
  RootConiferVolume REAL,
  LiquidVolume REAL,
  LiquidConiferVolume REAL,
  Year INTEGER
);

CREATE TABLE Pol_LinearVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Object_ID TEXT,
  Area REAL,
  RootVolume REAL,
  RootConiferVolume REAL,
  LiquidVolume REAL,
  LiquidConiferVolume REAL,
  Year INTEGER
);

CREATE TABLE Pol_TimberVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Object_ID TEXT,
  Area REAL,
  RootVolume REAL,
  RootConiferVolume REAL,
  LiquidVolume REAL,
  LiquidConiferVolume REAL,
  Year INTEGER
);

-- Family: measure (measures by place with their unit and volume).

CREATE TABLE Pol_HuntMeasure (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Measure_ID TEXT,
  Area REAL,
  UnitType_ID TEXT,
  Volume REAL
);

CREATE TABLE Pol_AgriMeasure (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Measure_ID TEXT,
  Area REAL,
  UnitType_ID TEXT,
  Volume REAL
);

CREATE TABLE Pol_ResearchMeasure (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Measure_ID TEXT,
  Area REAL,
  UnitType_ID TEXT,
  Volume REAL
);

CREATE TABLE Pol_PlantGrowingMeasure (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Measure_ID TEXT,
  Area REAL,
  UnitType_ID TEXT,
  Volume REAL
);

CREATE TABLE Pol_PlantMeasure (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Measure_ID TEXT,
  Area REAL,
  UnitType_ID TEXT,
  Volume REAL
);

-- Family: resource volume (resource fund and projected annual harvest).

CREATE TABLE Pol_NonTimberVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Resource_ID TEXT,
  TypeResource TEXT,
  Area REAL,
  UnitType_ID TEXT,
  Fund REAL,
  FundAnnual REAL
);

CREATE TABLE Pol_FoodVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Resource_ID TEXT,
  TypeResource TEXT,
  Area REAL,
  UnitType_ID TEXT,
  Fund REAL,
  FundAnnual REAL
);

CREATE TABLE Pol_AgriVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Resource_ID TEXT,
  TypeResource TEXT,
  Area REAL,
  UnitType_ID TEXT,
  Fund REAL,
  FundAnnual REAL
);

-- Family: resource location (taxation units of resource harvesting).

CREATE TABLE Pol_NonTimberLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Resource_ID TEXT,
  Area REAL,
  TypeHarvesting TEXT,
  UnitType_ID TEXT,
  Volume REAL
);

CREATE TABLE Pol_FoodLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Resource_ID TEXT,
  Area REAL,
  TypeHarvesting TEXT,
  UnitType_ID TEXT,
  Volume REAL
);

-- Family: work location (taxation units of projected works).

CREATE TABLE Pol_PlantationLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  TypeWork TEXT,
  Area REAL
);

CREATE TABLE Pol_NurserieLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  TypeWork TEXT,
  Area REAL
);

-- Family: wood volume (established harvesting volume; FormCutting holds the text itself; stock in thousand m3).

CREATE TABLE Pol_WoodVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  SpecialPurpose_ID TEXT,
  FormCutting VARCHAR(100),
  TypeCutting_ID TEXT,
  Farm_ID TEXT,
  Area REAL,
  RootVolume REAL,
  LiquidVolume REAL
);

CREATE TABLE Pol_WoodOnAgriculturalLandsVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  SpecialPurpose_ID TEXT,
  FormCutting VARCHAR(100),
  TypeCutting_ID TEXT,
  Farm_ID TEXT,
  Area REAL,
  RootVolume REAL,
  LiquidVolume REAL
);

-- Family: wood location (taxation units of wood harvesting; FormCutting holds the text itself).

CREATE TABLE Pol_WoodLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  SpecialPurpose_ID TEXT,
  Tree_ID TEXT,
  FormCutting VARCHAR(100),
  TypeCutting_ID TEXT,
  Area REAL,
  AverageVolume REAL,
  Volume REAL,
  SamplePercentage REAL,
  ReforestationMethod TEXT
);

CREATE TABLE Pol_WoodOnAgriculturalLandsLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  SpecialPurpose_ID TEXT,
  Tree_ID TEXT,
  FormCutting VARCHAR(100),
  TypeCutting_ID TEXT,
  Area REAL,
  AverageVolume REAL,
  Volume REAL,
  SamplePercentage REAL,
  ReforestationMethod TEXT
);

-- Sections with columns of their own.

-- Leased quarters and taxation units.
CREATE TABLE Pol_ListQuartersTaxationUnit (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL
);

-- Land plots.
CREATE TABLE Pol_ListLandPlots (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Subject_ID TEXT,
  Region_ID TEXT,
  Cadastral_Number VARCHAR(100),
  Area REAL,
  AreaCoveredForest REAL
);

-- Plot area by special purpose and protection category.
CREATE TABLE Pol_DistributionSpecialPurpose (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  SpecialPurpose_ID TEXT,
  ProtectionCategory_ID TEXT,
  Area REAL
);

-- Average taxation characteristics of the stands.
CREATE TABLE Pol_AverageTaxationRates (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  SpecialPurpose_ID TEXT,
  Farm_ID TEXT,
  Tree_ID TEXT,
  Area REAL,
  Age INTEGER,
  Bonitet_ID TEXT,
  Completeness_ID TEXT,
  Volume REAL,
  RipeAndOverripe REAL,
  Growth REAL,
  Composition VARCHAR(100)
);

-- Forest plantations on the land plot.
CREATE TABLE Pol_ForestPlantationsLandPlot (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Farm_ID TEXT,
  Tree_ID TEXT,
  Composition VARCHAR(100),
  Height REAL,
  ForestVegetationCover TEXT,
  CrownDensityTreeTier TEXT,
  CrownDensitysShrubTier TEXT
);

-- Specially protected natural areas.
CREATE TABLE Pol_SpeciallyProtectedNaturalAreas (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  SpeciallyProtectedNaturalArea TEXT,
  SecurityMode TEXT,
  Event TEXT,
  Position TEXT
);

-- Contamination of the forests.
CREATE TABLE Pol_Contamination (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  TypeContamination TEXT,
  UnitType_ID TEXT,
  Volume REAL
);

-- Habitats of rare species.
CREATE TABLE Pol_RarePlantsAnimals (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  Species TEXT,
  Restrictions TEXT,
  BasisProtection TEXT
);

-- Materials of surveys and studies.
CREATE TABLE Pol_Surveys (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  SurveyMaterials TEXT,
  Requisites TEXT
);

-- Encumbrances of the plot.
CREATE TABLE Pol_Encumbrances (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TypeEncumbrance TEXT,
  BorderArea TEXT
);

-- Territory by fire danger classes I to V.
CREATE TABLE Pol_FireCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  AreaFireClasses_1 REAL,
  AreaFireClasses_2 REAL,
  AreaFireClasses_3 REAL,
  AreaFireClasses_4 REAL,
  AreaFireClasses_5 REAL,
  MiddleClass REAL
);

-- Water bodies.
CREATE TABLE Pol_WaterCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  WaterObject TEXT,
  Area REAL
);

-- Projected fire-prevention measures.
CREATE TABLE Pol_FirePrevention (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  FirePreventionObject TEXT,
  TypeEvent TEXT,
  Position TEXT,
  SpecialPurpose_ID TEXT,
  UnitType_ID TEXT,
  Need REAL,
  Availability REAL,
  DesignedTotalVolume REAL,
  DesignedAnnualVolume REAL,
  Deadlines TEXT
);

-- Fire equipment: by the standards, available, needed.
CREATE TABLE Pol_FireEquipment (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Name TEXT,
  UnitType_ID TEXT,
  Regulations REAL,
  Availability REAL,
  Need REAL,
  Position TEXT
);

-- Preventive forest-protection measures: totals and annual amounts.
CREATE TABLE Pol_Prevention (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  SpecialPurpose_ID TEXT,
  TreatmentTtrees REAL,
  TreatmentTtreesAnnual REAL,
  PesticideApplication REAL,
  PesticideApplicationAnnual REAL,
  FertilizerUse REAL,
  FertilizerUseAnnual REAL,
  ImprovingConditions REAL,
  ImprovingConditionsAnnual REAL,
  HabitatProtection REAL,
  HabitatProtectionAnnual REAL,
  Sowing REAL,
  SowingAnnual REAL,
  UsePheromones REAL,
  UsePheromonesAnnual REAL
);

-- Foci of harmful organisms; Measure is text.
CREATE TABLE Pol_FociHarmfulOrganisms (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Name TEXT,
  SpecialPurpose_ID TEXT,
  Area REAL,
  Measure TEXT
);

-- Damage and death of forests.
CREATE TABLE Pol_DamageDeath (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Name TEXT,
  SpecialPurpose_ID TEXT,
  AreaDamage REAL,
  AreaDeath REAL
);

-- Sanitary and recreational measures (d_Events).
CREATE TABLE Pol_SanitaryRecreational (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  SanRecreationalMeasure_ID TEXT,
  SpecialPurpose_ID TEXT,
  Area REAL,
  Volume REAL,
  LiquidVolume REAL,
  BusinessVolume REAL,
  Year INTEGER,
  Rationale TEXT
);

-- Measures in radioactive contamination zones.
CREATE TABLE Pol_RadioactiveContamination (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  ContaminatedZone TEXT,
  WarningBoards REAL,
  RadiationControl TEXT,
  DosimetricControl TEXT,
  OtherEvents TEXT
);

-- Taxation units in radioactive zones.
CREATE TABLE Pol_RadioactiveTaxationUnit (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Area REAL,
  ContaminatedZone TEXT,
  UsageRestriction TEXT
);

-- Lands that need reforestation.
CREATE TABLE Pol_AreaNeedReforestation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  LandCategory_ID TEXT,
  Area REAL
);

-- Reforestation plan by land category.
CREATE TABLE Pol_ForLandCategory (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  LandCategory_ID TEXT,
  Synthetic REAL,
  Sowing REAL,
  Landing REAL,
  Combined REAL,
  FNatural REAL
);

-- Average annual reforestation volumes (one row at most).
CREATE TABLE Pol_AverageAnnualVolumes (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Synthetic REAL,
  Sowing REAL,
  Landing REAL,
  Combined REAL,
  FNatural REAL
);

-- Taxation units with planned reforestation.
CREATE TABLE Pol_Reforestation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  LandCategory_ID TEXT,
  Area REAL,
  ConditionsProjectedMethod TEXT
);

-- Taxation units with forest care.
CREATE TABLE Pol_ForestCare (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  TypeCare TEXT,
  Tree_ID TEXT,
  Area REAL
);

-- Area that needs forest care, by farm and tree.
CREATE TABLE Pol_AreaForestCare (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Farm_ID TEXT,
  Tree_ID TEXT,
  Area REAL,
  AnnualArea REAL,
  TypeCare TEXT
);

-- Protection of fauna, flora and water bodies.
CREATE TABLE Pol_Protection (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  ObjectProtection TEXT,
  MeasureProtection TEXT,
  Area REAL,
  UnitType_ID TEXT,
  Volume REAL
);

-- Resin harvesting fund.
CREATE TABLE Pol_ResinVolume (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Useful REAL,
  Completion REAL,
  Unprofitable REAL,
  Maybe REAL,
  Used REAL,
  Finished REAL
);

-- Taxation units for resin harvesting.
CREATE TABLE Pol_ResinLocation (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Tree_ID TEXT,
  Area REAL,
  TypeHarvesting TEXT,
  ResinOutlet REAL
);

-- Register of trees.
CREATE TABLE Pol_RecreationTreeRegister (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Number VARCHAR(20),
  Tree_ID TEXT,
  Age INTEGER,
  Condition TEXT,
  Diameter REAL,
  Height REAL
);

-- Reclamation of disturbed lands.
CREATE TABLE Pol_GeologyMeasure (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  Measure_ID TEXT,
  Area REAL,
  Year INTEGER
);

-- Survey works with location and area.
CREATE TABLE Pol_SurveyCharacteristics (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Forestry_ID TEXT,
  SubForestry_ID TEXT,
  Tract_ID TEXT,
  Quarter VARCHAR(20),
  TaxationUnit VARCHAR(20),
  ObjNumber VARCHAR(50),
  TypeWork TEXT,
  Characteristic TEXT,
  Volume TEXT,
  Area REAL
);
