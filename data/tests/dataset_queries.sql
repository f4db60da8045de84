-- The statements that the dialogs, prints, writers and the upgrade run against the project
-- template (or, marked "-- db: dictionary", against the dictionary database). The template
-- test prepares each one, so that a missing column, a misspelt table or a column name that a
-- join makes ambiguous fails the build instead of a user's dialog.
--
-- Format: a line "-- query: NAME" starts an entry that runs to the next such line; an entry may
-- hold several statements. Values that the system formats into a statement ("%s", "%d") are
-- written as sample values here. Double-quoted literals are the system's dialect (the test's
-- connection accepts them as the system's connections do).

-- ---------------------------------------------------------------------------------------------
-- Connection module: shared queries

-- query: core.qLayers
Select fl.ID, ObjNumber, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, OverallArea, UsageArea, Comment From ForestLayers fl Inner Join Obj_Contours l On fl.Layer_Type = l.Layer_Type and fl.LayerMI_ID = l.ID Order By ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter

-- query: core.qLayersUSQL.fetch
Select fl.ID, ObjNumber, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, OverallArea, UsageArea, Comment From ForestLayers fl Inner Join Obj_Contours l On fl.Layer_Type = l.Layer_Type and fl.LayerMI_ID = l.ID Where fl.ID = :OLD_ID

-- query: core.qLayersUSQL.delete
Delete From ForestLayers Where ID = :OLD_ID

-- query: core.qLayersUSQL.modify
Update ForestLayers Set ObjNumber = :NEW_ObjNumber, Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, OverallArea = :NEW_OverallArea, UsageArea = :NEW_UsageArea Where ID = :OLD_ID;
Select ID From ForestLayers Where ID = :NEW_ID

-- query: core.qDocs
Select ID, Nn, Doc_Type, Doc_Number, Doc_Date, Doc_Series, Doc_Name, Doc_Issue, Trim(ifnull(Doc_Name, "") || " " || ifnull(Doc_Series, "") || " №" || ifnull(Doc_Number, "") || " от " || ifnull(Doc_Date, "")) as Content, File_Name, File_Ext, File_Obj, File_Sign From Documents Order By Doc_Type, ID

-- query: core.qDocsUSQL.modify
Update Documents Set Nn = :NEW_Nn, Doc_Type = :NEW_Doc_Type, Doc_Series = :NEW_Doc_Series, Doc_Number = :NEW_Doc_Number, Doc_Date = :NEW_Doc_Date, Doc_Name = :NEW_Doc_Name, Doc_Issue = :NEW_Doc_Issue, File_Name = :NEW_File_Name, File_Ext = :NEW_File_Ext, File_Obj = :NEW_File_Obj, File_Sign = :NEW_File_Sign Where ID = :OLD_ID;
Select ID From Documents Where ID = :NEW_ID

-- query: core.qDocsUSQL.insert
Insert Into Documents ( NN, Doc_Type, Doc_Series, Doc_Number, Doc_Date, Doc_Name, Doc_Issue, File_Name, File_Ext, File_Obj, File_Sign) Values ( :NEW_Nn, :NEW_Doc_Type, :NEW_Doc_Series, :NEW_Doc_Number, :NEW_Doc_Date, :NEW_Doc_Name, :NEW_Doc_Issue, :NEW_File_Name, :NEW_File_Ext, :NEW_File_Obj, :NEW_File_Sign);
Select Last_Insert_Autogen() AS ID

-- query: core.qDocsUSQL.delete
Delete From Documents Where ID = :OLD_ID

-- query: core.qObj
Select 
(ifnull(ObjNumber, "") || ifnull(Forestry_ID, "") || ifnull(SubForestry_ID, "") || ifnull(Tract_ID, "") || ifnull(Quarter, "")) as ObjID,
ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, Sum(OverallArea) as OverallArea, Sum(UsageArea) as UsageArea
From ForestLayers 
Group By ObjID
Order By ObjID, Quarter

-- query: core.qObjPoints
Select 
ObjNumber, 
iif (Binding_ID < 0, "Привязка", "Лесосека (объект)") Binding,
Npnt1, Npnt2, Angle, Length, X, Y,
Object_ID, (ifnull(ObjNumber, "") || ifnull(Forestry_ID, "") || ifnull(SubForestry_ID, "") || ifnull(Tract_ID, "") || ifnull(Quarter, "")) as ObjID
From ForestLayers fl Inner Join Obj_Points op On fl.LayerMI_ID = op.Object_ID
Order By Object_ID, Binding_ID, Npol, Npnt1

-- query: core.qPartners
Select
ID, PartnerType_ID,
(Select d.Content From d_Partners d Where d.ID = PartnerType_ID) as PartnerType,
(Trim(
 ifnull(Org_Name, "") || " " ||
 ifnull(LastName, "") || " " ||
 ifnull(FirstName, "") || " " ||
 ifnull(Partmonic, ""))) as PartnerName,
Inn, 
(Trim(
 ifnull(Ogrn, "") || " " ||
 ifnull(Snils, ""))) as PartnerOgrn,
Email, Phone,
(Trim(
 ifnull(Emp_LastName, "") || " " ||
 ifnull(Emp_FirstName, "") || " " ||
 ifnull(Emp_Partmonic, ""))) as EmployeeName
From Partners

-- query: core.qPartners.write
Insert Into Partners (PartnerType_ID, Inn, Email, Phone) Values (:PartnerType_ID, :Inn, :Email, :Phone);
Update Partners Set PartnerType_ID = :PartnerType_ID, Inn = :Inn, Email = :Email, Phone = :Phone Where ID = :ID;
Delete From Partners Where ID = :ID

-- query: core.GetContent
Select Content From d_Tracts Where ID = :KeyValue;
Select ID From d_Tracts Where Content like :KeyValue || '%'

-- ---------------------------------------------------------------------------------------------
-- Lookup, document, partner and usage-type dialogs

-- query: lookup.subjects.search
Select ID, ID, Content From d_Subjects Where UCase(Content) LIKE :Pattern Order By ID

-- query: document.qDoc
Select ID, Nn, Doc_Type, Doc_Code, Doc_Number, Doc_Date, Doc_Series, Doc_Name, Doc_Issue, File_Name, File_Ext, File_Obj, File_Sign From Documents Where ID = :ID

-- query: document.types
Select ID, Content From d_Documents Where Doc_Type = 1 and UCase(Content) LIKE :Pattern Order By Content

-- query: partner.qPartner
Select p.*,
 (Select Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(d.Doc_Date, "")) From Documents d Where d.ID = p.Document_ID) as Document,
 (Select Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(d.Doc_Date, "")) From Documents d Where d.ID = p.Emp_Document_ID) as Emp_Document
From Partners p Where p.ID = :ID

-- query: partner.qDoc1
Select ID, Trim(ifnull(Doc_Name, "") || " " || ifnull(Doc_Series, "") || " №" || ifnull(Doc_Number, "") || " от " || ifnull(Doc_Date, "")) as Content From Documents

-- query: partner.qDoc2
Select ID, Trim(ifnull(Doc_Name, "") || " " || ifnull(Doc_Series, "") || " №" || ifnull(Doc_Number, "") || " от " || ifnull(Doc_Date, "")) as Content From Documents Where Doc_Type = 2

-- query: partner.countries
Select ID, Content From d_Countries Order By Content

-- query: partner.legalForms
Select ID, Content From d_Partners Order By ID

-- query: usageTypes.list
Select ID, Content From d_UsageTypes

-- ---------------------------------------------------------------------------------------------
-- Dictionary exchange (the dictionary database)

-- query: exchange.documents
-- db: dictionary
Select ID, Doc_Number, Doc_Date, Doc_Name  From Documents Order By File_Name

-- query: exchange.partners
-- db: dictionary
Select ID,(Trim(ifnull(Org_Name, "") || " " || ifnull(Per_FirstName, "") || " " || ifnull(Per_LastName, "") || " " || ifnull(Per_Partmonic, "") || " " || ifnull(Ip_FirstName, "") || " " || ifnull(Ip_LastName, "") || " " || ifnull(Ip_Partmonic, ""))) as PartnerName,(Trim(ifnull(Org_Inn, "") || " " || ifnull(Ip_Inn, ""))) as PartnerInn From Partners Order By PartnerName

-- query: exchange.rows
-- db: dictionary
Select * From Documents Where ID = :ID;
Select * From Partners Where ID = :ID;
Select ID, Content From d_Documents;
Select ID, Content From d_Partners;
Select ID, Content From d_Countries

-- query: exchange.project.rows
Select * From Documents Where ID = :ID;
Select * From Partners Where ID = :ID

-- query: exchange.conversions
Select ID From d_Forestries Where Value = :Value;
Select ID From d_SubForestries Where Value = :Value;
Select ID From d_ExAuthorities Where ID_OLD = :Value;
Select ID From d_LandCategories Where ID_OLD = :Value;
Select ID From d_TypeCuttings Where ID_OLD = :Value;
Select ID From d_Farms Where Content = :Value;
Select ID From d_UnitTypes Where ShortName = :Value;
Select ID From d_Bonitets Where ID_OLD = :Value;
Select ID From d_Completeness Where ID_OLD = :Value;
Select ID From d_Documents Where Content = :Value

-- ---------------------------------------------------------------------------------------------
-- Version check and upgrade

-- query: upgrade.version
Select name From sqlite_master Where name="Settings";
Select Param_Value From Settings Where Param_Name = "ver_db";
Update Settings Set Param_Value = "off" Where Param_Name = "triggers_state";
Select name From sqlite_master Where type='table' and name='ForestData'

-- query: upgrade.structure
Insert Into Pol_DocumentStructure (ID, ID_Table) Select ID, (Id_Row || ID_Table) From d_DocumentStruct Order By ID

-- query: upgrade.fixups
Update ForestData Set Object_Name=(Select Content From d_Objects d Where d.ID=ForestData.Object_ID) Where Object_ID not Null and Object_Name is Null;
Select ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter From ForestLayers Where ID = :ID;
Select Content From d_Measures Where ID = :ID;
Select Content From d_ReportRates Where ID = :ID

-- query: upgrade.sequence
Select seq From SQLITE_SEQUENCE Where name = :name;
Update SQLITE_SEQUENCE Set seq = :seq Where name = :name

-- ---------------------------------------------------------------------------------------------
-- Report dialog skeleton: pickers and paste look-ups

-- query: skeleton.pickers
Select ID, ID, Content From d_Subjects Order By ID;
Select ID, Content, (Select d.Content From d_LandTypes d Where d.ID = LandType_ID) as LandType, ID From d_ExAuthorities Where Subject_ID="50" Order By Content;
Select ID, Content, LandType_name, ID From d_Forestries Where Subject_ID="50"and ID="50:G_01531" Order By Content;
Select ID, Content, ID From d_SubForestries Where Forestry_ID="50:G_01531" Order By Content;
Select ID, Content, ID From d_Tracts Where SubForestry_ID="50:G_U3098" Order By Content;
Select ID, Doc_Number, File_Name From Documents Where not File_Name is NULL and UCase(File_Name) LIKE :Pattern Order By File_Name;
Select ID, Content From d_MunicipalDistricts Order By ID

-- query: skeleton.SelectFromTable
Select ID, Content From d_Farms Order By Content;
Select ID, Content From d_FormCuttings Order By Content;
Select ID, Content From d_TypeCuttings Order By Content;
Select ID, Content From d_Trees Order By Content;
Select ID, Content From d_Woods Order By Content;
Select ID, Content From d_Sortiments Order By Content;
Select ID, Content From d_UsageTypes Order By Content;
Select ID, Content From d_Resources Order By Content;
Select ID, Content From d_UnitTypes Order By Content;
Select ID, Content From d_Measures Order By Content;
Select ID, Content From d_Objects Order By Content;
Select ID, Content From d_ForestPurposes Order By Content;
Select ID, Content From d_Completeness Order By Content;
Select ID, Content From d_ForestryActivities Order By Content;
Select ID, Content From d_Bonitets Order By Content;
Select ID, Content From d_LandETypes Order By Content;
Select ID, Content From d_Marketabilities Order By Content;
Select ID, Content From d_Reliefs Order By Content;
Select ID, Content From d_ReliefSlopes Order By Content;
Select ID, Content From d_TierKinds Order By Content;
Select ID, Content From d_SpecialObjects Order By Content

-- query: skeleton.paste.lookups
Select ID From d_Forestries Where Content = :Cell;
Select ID From d_SubForestries Where Content = :Cell;
Select ID From d_LandCategories Where Content = :Cell;
Select ID From d_ProtectionCategories Where Content = :Cell;
Select ID From d_Tracts Where Content like :Cell;
Select ID From d_ReportRates Where Content like :Cell;
Select ID From d_SpecialPurposes Where Content like :Cell

-- ---------------------------------------------------------------------------------------------
-- Forest declaration

-- query: declaration.qDec
Select ID, DecNumber, DecDate, Subject_ID, (Select d.Content From d_Subjects d Where d.ID = Subject_ID) as Subject,
 ExAuthority_ID, (Select d.Content From d_ExAuthorities d Where d.ID = ExAuthority_ID) as ExAuthority,
 Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 DateBegin, DateEnd, Partner_ID,
 (Select Trim(ifnull(p.Org_Name, "") || " " || ifnull(p.LastName, "") || " " || ifnull(p.FirstName, "") || " " || ifnull(p.Partmonic, "")) From Partners p Where p.ID = Partner_ID) as Partner_Name,
 (Select p.Inn From Partners p Where p.ID = Partner_ID) as Partner_Inn,
 (Select Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) From Partners p Where p.ID = Partner_ID) as Signer_Name,
 (Select p.Emp_Post From Partners p Where p.ID = Partner_ID) as Signer_Post,
 (Select d.Doc_Name From Partners p Inner Join Documents d On d.ID = p.Emp_Document_ID Where p.ID = Partner_ID) as Emp_DocName,
 (Select Trim(ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "")) From Partners p Inner Join Documents d On d.ID = p.Emp_Document_ID Where p.ID = Partner_ID) as Emp_DocNumber,
 (Select d.Doc_Date From Partners p Inner Join Documents d On d.ID = p.Emp_Document_ID Where p.ID = Partner_ID) as Emp_DocDate,
 Signer_Date, Signer_Org, Contract_ID,
 (Select Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(d.Doc_Date, "")) From Documents d Where d.ID = Contract_ID) as Contract,
 (Select d.Doc_Name From Documents d Where d.ID = Contract_ID) as Contract_Name,
 (Select Trim(ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "")) From Documents d Where d.ID = Contract_ID) as Contract_Number,
 (Select d.Doc_Date From Documents d Where d.ID = Contract_ID) as Contract_Date,
 BasisForChange, CoordinateSystem, SurveyWorkBool
From ForestDeclaration

-- query: declaration.qDecUSQL
Insert Into ForestDeclaration (DecNumber, DecDate, Subject_ID, Forestry_ID, ExAuthority_ID, DateBegin, DateEnd, Partner_ID, Signer_Date, Signer_Org, Contract_ID, BasisForChange, CoordinateSystem, SurveyWorkBool) Values (:NEW_DecNumber, :NEW_DecDate, :NEW_Subject_ID, :NEW_Forestry_ID, :NEW_ExAuthority_ID, :NEW_DateBegin, :NEW_DateEnd, :NEW_Partner_ID, :NEW_Signer_Date, :NEW_Signer_Org, :NEW_Contract_ID, :NEW_BasisForChange, :NEW_CoordinateSystem, :NEW_SurveyWorkBool);
SELECT Last_Insert_Autogen() AS ID;
Update ForestDeclaration Set DecNumber = :NEW_DecNumber, DecDate = :NEW_DecDate, Subject_ID = :NEW_Subject_ID, Forestry_ID = :NEW_Forestry_ID, ExAuthority_ID = :NEW_ExAuthority_ID, DateBegin = :NEW_DateBegin, DateEnd = :NEW_DateEnd, Partner_ID = :NEW_Partner_ID, Signer_Date = :NEW_Signer_Date, Signer_Org = :NEW_Signer_Org, Contract_ID = :NEW_Contract_ID, BasisForChange = :NEW_BasisForChange, CoordinateSystem = :NEW_CoordinateSystem, SurveyWorkBool = :NEW_SurveyWorkBool Where ID = :OLD_ID;
SELECT ID From ForestDeclaration Where ID = :NEW_ID;
Delete From ForestDeclaration Where ID = :OLD_ID

-- query: declaration.qUsageTypes
Select ID, Declaration_ID, UsageType_ID, (Select d.Content From d_UsageTypes d Where d.ID = UsageType_ID) as UsageType From ForestDeclaration_UsageTypes Where Declaration_ID = :Declaration_ID Order By CAST(UsageType_ID as integer)

-- query: declaration.qData
Select ID, Data_Type, ObjNumber,
 Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry,
 Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract,
 Quarter, TaxationUnit, Area, AreaCutting, FormCutting,
 TypeCutting_ID, (Select d.Content From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting,
 Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm,
 Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree,
 VolumeCutting, Object_ID, Object_Name,
 Measure_ID, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure,
 UnitType_ID, (Select d.ShortName From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType,
 Resource_ID, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource,
 Volume, Scale, Scheme_ID, (Select d.File_Name From Documents d Where d.ID = Scheme_ID) as Scheme
From ForestData Where Data_Type = :Data_Type

-- query: declaration.qData.print
Select ID, Data_Type, ObjNumber, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, Quarter, TypeCutting_ID, Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Tree_ID, Count(*) From ForestData Where Data_Type = :Data_Type;
Select ID, Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TypeCutting_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Tree_ID From ForestData Where Data_Type = :Data_Type Order By ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TypeCutting_ID, Farm, Tree_ID

-- query: declaration.qDataUSQL
Insert Into ForestData (Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Area, AreaCutting, FormCutting, TypeCutting_ID, Farm_ID, Tree_ID, VolumeCutting, Object_ID, Object_Name, Measure_ID, UnitType_ID, Resource_ID, Volume, Scale, Scheme_ID) Values (:NEW_Data_Type, :NEW_ObjNumber, :NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_Area, :NEW_AreaCutting, :NEW_FormCutting, :NEW_TypeCutting_ID, :NEW_Farm_ID, :NEW_Tree_ID, :NEW_VolumeCutting, :NEW_Object_ID, :NEW_Object_Name, :NEW_Measure_ID, :NEW_UnitType_ID, :NEW_Resource_ID, :NEW_Volume, :NEW_Scale, :NEW_Scheme_ID);
Select Last_Insert_Autogen() AS ID;
Select ID From ForestData Where ID = :NEW_ID;
Delete From ForestData Where ID = :OLD_ID

-- query: declaration.qDocList
Select ID, Trim(ifnull(Doc_Name, "") || " " || ifnull(Doc_Series, "") || " №" || ifnull(Doc_Number, "") || " от " || ifnull(Doc_Date, "")) as Content From Documents Where Doc_Type = 1

-- query: declaration.objects.picker
Select (ifnull(ObjNumber, "") || ifnull(Forestry_ID, "") || ifnull(SubForestry_ID, "") || ifnull(Tract_ID, "") || ifnull(Quarter, "")) as ObjID, ObjNumber,
 (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry,
 (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter
From ForestLayers Group By ObjID

-- query: declaration.objects.commands
Update ForestLayers Set Forestry_ID=:Forestry_ID;
Update ForestLayers Set Tract_ID=Null;
Select ID, Content, ID From d_Forestries Where ID="50:G_01531" Order By Content

-- query: declaration.row.pickers
Select ID, ID, Content From d_Objects Order By Content;
Select ID, ID, Content From d_Measures Order By Content;
Select Content, Content From d_FormCuttings Order By Content;
Select ID, Content, ID From d_TypeCuttings Order By Content;
Select ID, Content From d_Farms Order By Content;
Select ID, ID, Content From d_Trees Order By Content;
Select ID, ID, Content From d_Resources Order By Content;
Select ID, Content From d_UnitTypes Order By Content;
Select ID, Doc_Number, File_Name From Documents Where not File_Name is NULL Order By File_Name

-- query: declaration.addRows
Delete From ForestData Where Data_Type = 2;
Insert Into ForestData (Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Area, AreaCutting, FormCutting, TypeCutting_ID, Farm_ID, Tree_ID, VolumeCutting, Object_ID, Object_Name, Measure_ID, UnitType_ID, Resource_ID, Volume, Scale, Scheme_ID, Layer_ID) Select 2, ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Area, AreaCutting, FormCutting, TypeCutting_ID, Farm_ID, Tree_ID, VolumeCutting, Object_ID, Object_Name, Measure_ID, UnitType_ID, Resource_ID, Volume, Scale, Scheme_ID, Layer_ID From ForestData Where Data_Type = 1;
Insert Into ForestData (Data_Type,ObjNumber,Forestry_ID,Quarter,Area,Object_Name) Values(2,"1","50:G_01531","05","1.5","Дорога")

-- query: declaration.xml
Select PartnerType_ID, Org_Name, FirstName, LastName, Partmonic, Inn, Ogrn, Snils, Email, Phone, Document_ID, Emp_FirstName, Emp_LastName, Emp_Partmonic, Emp_Post, Emp_Phone, Emp_Email, Emp_Address, Emp_Document_ID From Partners Where ID = :ID;
Select PartnerType_ID, FirstName, LastName, Partmonic, Emp_FirstName, Emp_LastName, Emp_Partmonic, Emp_Post, Emp_Phone, Emp_Email, Emp_Address, Doc_Number, Doc_Date, Doc_Series, Doc_Name From Partners p Left Join Documents d On p.Emp_Document_ID = d.ID Where p.ID = :ID;
Select Doc_Number, Doc_Date, Doc_Series, Doc_Name From Documents Where ID = :ID

-- ---------------------------------------------------------------------------------------------
-- Forest use report

-- query: useReport.qHdr
Select h.*,
 (Select d.Content From d_Subjects d Where d.ID = Subject_ID) as Subject,
 (Select d.Content From d_ExAuthorities d Where d.ID = ExAuthority_ID) as ExAuthority,
 (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 (Select Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) From Partners p Where p.ID = Partner_ID) as Signer_Name,
 (Select Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(d.Doc_Date, "")) From Documents d Where d.ID = Contract_ID) as Contract,
 (Select d.Doc_Name From Documents d Where d.ID = Contract_ID) as Contract_Name,
 (Select Trim(ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "")) From Documents d Where d.ID = Contract_ID) as Contract_Number,
 (Select d.Doc_Date From Documents d Where d.ID = Contract_ID) as Contract_Date
From FUR_Header h

-- query: useReport.qHdrUSQL
Insert Into FUR_Header (FurNumber, DateBegin, DateEnd, Subject_ID, ExAuthority_ID, Forestry_ID, Partner_ID, Signer_Date, Contract_ID, Contract_RegNumber, Contract_RegDate) Values (:NEW_FurNumber, :NEW_DateBegin, :NEW_DateEnd, :NEW_Subject_ID, :NEW_ExAuthority_ID, :NEW_Forestry_ID, :NEW_Partner_ID, :NEW_Signer_Date, :NEW_Contract_ID, :NEW_Contract_RegNumber, :NEW_Contract_RegDate);
Select Last_Insert_Autogen() AS ID

-- query: useReport.qWH
Select w.*,
 (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry,
 (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract,
 (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm,
 (Select d.Content From d_FormCuttings d Where d.ID = FormCutting_ID) as FormCutting,
 (Select d.Content From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting,
 (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree,
 (Select d.Content From d_Woods d Where d.ID = Wood_ID) as Wood,
 (Select d.Content From d_Sortiments d Where d.ID = Sortiment_ID) as Sortiment
From FUR_WoodHarvesting w Order By Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, CuttingArea

-- query: useReport.qNotWH
Select n.*,
 (Select d.Content From d_UsageTypes d Where d.ID = UsageType_ID) as UsageType,
 (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry,
 (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract,
 (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource,
 (Select d.ShortName From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType
From FUR_NotWoodHarvesting n Order By UsageType_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit

-- query: useReport.qMeas
Select m.*,
 (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure,
 (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object,
 (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry,
 (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract,
 (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm,
 (Select d.Content From d_FormCuttings d Where d.ID = FormCutting_ID) as FormCutting,
 (Select d.Content From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting,
 (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree,
 (Select d.Content From d_Woods d Where d.ID = Wood_ID) as Wood,
 (Select d.Content From d_Sortiments d Where d.ID = Sortiment_ID) as Sortiment
From FUR_Measures m Order By Measure_ID, Object_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, CuttingArea

-- query: useReport.qAtt
Select ID, Attachment_ID, (Select d.File_Name From Documents d Where d.ID = Attachment_ID) as Attachment From FUR_Attachments Order By ID

-- query: useReport.copyRows
Insert Into FUR_NotWoodHarvesting (Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, Area) Select Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, AreaSquare From FUR_WoodHarvesting;
Insert Into FUR_Measures (Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, CuttingArea, Area,  Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID, Wood_ID, Sortiment_ID, Value) Select Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, CuttingArea, AreaSquare,  Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID, Wood_ID, Sortiment_ID, Value From FUR_WoodHarvesting;
Insert Into FUR_WoodHarvesting (Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, AreaSquare) Select Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, Area From FUR_NotWoodHarvesting;
Insert Into FUR_Measures (Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, Area) Select Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, Area From FUR_NotWoodHarvesting;
Insert Into FUR_NotWoodHarvesting (Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, Area) Select Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, Area From FUR_Measures;
Insert Into FUR_WoodHarvesting (Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, CuttingArea, AreaSquare,  Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID, Wood_ID, Sortiment_ID, Value) Select Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, CuttingArea, Area,  Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID, Wood_ID, Sortiment_ID, Value From FUR_Measures

-- query: useReport.print.emptySections
Select ID, Forestry_ID, "" as Forestry, SubForestry_ID, "" as SubForestry, Tract_ID, "" as Tract, Quarter, TaxationUnit, CuttingArea, AreaSquare, AreaCutting, Farm_ID, "" as Farm, FormCutting_ID, "" as FormCutting, TypeCutting_ID, "" as TypeCutting, Tree_ID, "" as Tree, Wood_ID, "" as Wood, Sortiment_ID, "" as Sortiment, Value, Note, Count(*) From FUR_WoodHarvesting;
Select ID, UsageType_ID, "" as UsageType, Forestry_ID, "" as Forestry, SubForestry_ID, "" as SubForestry, Tract_ID, "" as Tract, Quarter, TaxationUnit, Resource_ID, "" as Resource, UnitType_ID, "" as UnitType, Area, Volume, Count(*) From FUR_NotWoodHarvesting;
Select ID, Measure_ID, "" as Measure, Object_ID, "" as Object, Forestry_ID, "" as Forestry, SubForestry_ID, "" as SubForestry, Tract_ID, "" as Tract, Quarter, TaxationUnit, CuttingArea, Area, Value, CommercialValue, Farm_ID, "" as Farm, FormCutting_ID, "" as FormCutting, TypeCutting_ID, "" as TypeCutting, Tree_ID, "" as Tree, Wood_ID, "" as Wood, Sortiment_ID, "" as Sortiment, Count(*) From FUR_Measures

-- query: useReport.qRepHdr
Select h.ID, h.FurNumber,
 Case strftime("%m", h.DateBegin) When "01" Then "Январь" When "02" Then "Февраль" When "12" Then "Декабрь" Else "" End as MonthBegin,
 Case strftime("%m", h.DateEnd) When "01" Then "Январь" When "12" Then "Декабрь" Else "" End as MonthEnd,
 strftime("%Y", h.DateEnd) as YearEnd,
 h.Subject_ID, (Select d.Content From d_Subjects d Where d.ID = h.Subject_ID) as Subject,
 h.ExAuthority_ID, (Select d.Content From d_ExAuthorities d Where d.ID = h.ExAuthority_ID) as ExAuthority,
 h.Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = h.Forestry_ID) as Forestry,
 h.Partner_ID, p.Org_Name, p.Emp_LastName, p.Emp_FirstName, p.Emp_Partmonic, p.Emp_Address, p.Inn, p.Ogrn, p.Phone,
 Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) as Signer_Name,
 iif(p.PartnerType_ID = 0, "", ed.Doc_Name) as Emp_Doc_Name, iif(p.PartnerType_ID = 0, "", ed.Doc_Series) as Emp_Doc_Series, iif(p.PartnerType_ID = 0, "", ed.Doc_Number) as Emp_Doc_Number,
 h.Signer_Date, h.Contract_ID, c.Doc_Name as Contract_Name, c.Doc_Series as Contract_Series, c.Doc_Number as Contract_Number, c.Doc_Date as Contract_Date,
 h.Contract_RegNumber, h.Contract_RegDate
From FUR_Header h Left Join Partners p On p.ID = h.Partner_ID Left Join Documents ed On ed.ID = p.Emp_Document_ID Left Join Documents c On c.ID = h.Contract_ID

-- query: useReport.xml
Select fa.ID, File_Ext, File_Name, File_Obj, File_Sign From FUR_Attachments fa Inner Join Documents dc On fa.Attachment_ID = dc.ID and File_Name not Null;
Select Content From d_UnitTypes Where ID = :ID

-- ---------------------------------------------------------------------------------------------
-- Taxation description of a cutting area

-- query: taxDesc.qDocList
Select ID, Trim(ifnull(Doc_Name, "") || " " || ifnull(Doc_Series, "") || " №" || ifnull(Doc_Number, "") || " от " || ifnull(Doc_Date, "")) as Content From Documents Where Doc_Type in (1, 2)

-- query: taxDesc.qTdc
Select h.*,
 (Select d.Content From d_Subjects d Where d.ID = Subject_ID) as Subject,
 (Select d.Content From d_ForestPurposes d Where d.ID = PurposeForest_ID) as PurposeForest,
 (Select d.Content From d_FormCuttings d Where d.ID = FormCutting_ID) as FormCutting,
 (Select substr(d.Content, 1, 255) From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting,
 (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm,
 (Select d.Content From d_Completeness d Where d.ID = Completeness_ID) as Completeness,
 (Select Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) From Partners p Where p.ID = Inspector_ID) as Inspector_Name,
 (Select Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) From Partners p Where p.ID = Applicant_ID) as Applicant_Name,
 (Select p.Emp_Post From Partners p Where p.ID = Applicant_ID) as Applicant_Post,
 (Select Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(d.Doc_Date, "")) From Documents d Where d.ID = Contract_ID) as Contract,
 (Select d.Doc_Name From Documents d Where d.ID = Contract_ID) as Contract_Name,
 (Select Trim(ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "")) From Documents d Where d.ID = Contract_ID) as Contract_Number,
 (Select d.Doc_Date From Documents d Where d.ID = Contract_ID) as Contract_Date,
 (Select Trim(c.ID || ". " || ifnull(c.Comment, "")) From Obj_Contours c Where c.ID = Contour_ID) as Contour
From TDC_Header h

-- query: taxDesc.qLoc
Select ID, ForestryName, ForestryNo, SubForestryName, SubForestryNo, Tract, Quarter, TaxationUnit, CuttingArea From ForestLocations Where ID = :ID;
Insert Into ForestLocations (ForestryName, ForestryNo, SubForestryName, SubForestryNo, Tract, Quarter, TaxationUnit, CuttingArea) Values (:NEW_ForestryName, :NEW_ForestryNo, :NEW_SubForestryName, :NEW_SubForestryNo, :NEW_Tract, :NEW_Quarter, :NEW_TaxationUnit, :NEW_CuttingArea);
SELECT LAST_INSERT_AUTOGEN() AS ID

-- query: taxDesc.qTax
Select t.*,
 (Select d.Content From d_Bonitets d Where d.ID = Bonitet_ID) as Bonitet,
 (Select d.Content From d_Trees d Where d.ID = DiscriptionTree_ID) as DiscriptionTree,
 (Select d.Content From d_TierKinds d Where d.ID = TreeStorey_ID) as TreeStorey,
 (Select d.Content From d_Completeness d Where d.ID = Completeness_ID) as Completeness,
 (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree,
 (Select d.Content From d_Marketabilities d Where d.ID = MarketabilityClass_ID) as MarketabilityClass,
 (Select d.Content From d_LandETypes d Where d.ID = LandTwo_ID) as LandTwo,
 (Select d.Content From d_Reliefs d Where d.ID = Relief_ID) as Relief,
 (Select d.Content From d_ReliefSlopes d Where d.ID = ReliefSlope_ID) as ReliefSlope,
 (Select d.Content From d_LandETypes d Where d.ID = LandFour_ID) as LandFour,
 (Select d.Content From d_ForestryActivities d Where d.ID = Activities_ID) as Activities
From TDC_TaxationDescriptions t Order By TaxationNumber, TreeStorey_ID, Tree_ID, ID

-- query: taxDesc.propagation
Update TDC_TaxationDescriptions Set TaxationSquare = :TaxationSquare, CuttingSquares = :CuttingSquares, Bonitet_ID = :Bonitet_ID, DiscriptionTree_ID = :DiscriptionTree_ID, Undergrowth = :Undergrowth, UndergrowthAge = :UndergrowthAge, UndergrowthHeight = :UndergrowthHeight, UndergrowthCount = :UndergrowthCount, UndergrowthSquare = :UndergrowthSquare, LandTwo_ID = :LandTwo_ID, Relief_ID = :Relief_ID, ReliefSlope_ID = :ReliefSlope_ID, ReliefDirection = :ReliefDirection, LandFour_ID = :LandFour_ID Where TaxationNumber = :TaxationNumber;
Update TDC_TaxationDescriptions Set CompositionForestPlantation = :CompositionForestPlantation, TreeStoreyHeight = :TreeStoreyHeight, Completeness_ID = :Completeness_ID Where TaxationNumber = :TaxationNumber and TreeStorey_ID = :TreeStorey_ID

-- query: taxDesc.qObj
Select o.*,
 (Select d.Content From d_SpecialObjects d Where d.ID = ObjectName_ID) as ObjectName,
 (Select Trim(c.ID || ". " || ifnull(c.Comment, "")) From Obj_Contours c Where c.ID = Contour_ID) as Contour
From TDC_Objects o Order By Number, ID

-- query: taxDesc.qAtt
Select ID, Scale, Attachment_ID, (Select d.File_Name From Documents d Where d.ID = Attachment_ID) as Attachment From TDC_Attachments Order By ID

-- query: taxDesc.pickers
Select ID, ID, Comment From Obj_Contours Where UCase(Comment) LIKE :Pattern Order By ID;
Select ID, Content From d_ForestPurposes Order By Content;
Select ID, Content, ID From d_SubForestries Where Forestry_ID="50:G_01531" Order By Content

-- query: taxDesc.qRepTdc
Select TdcNumber, TdcDate, ForestryName, SubForestryName, Tract, Quarter,
 Inspector_ID, (Select Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) From Partners p Where p.ID = Inspector_ID) as Inspector_Name,
 Applicant_ID, (Select Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) From Partners p Where p.ID = Applicant_ID) as Applicant_Name,
 (Select p.Emp_Post From Partners p Where p.ID = Applicant_ID) as Applicant_Post,
 Signer_Date, Signer_Org, Contract_ID,
 (Select Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(d.Doc_Date, "")) From Documents d Where d.ID = Contract_ID) as Contract,
 (Select d.Doc_Name From Documents d Where d.ID = Contract_ID) as Contract_Name,
 (Select Trim(ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "")) From Documents d Where d.ID = Contract_ID) as Contract_Number,
 (Select d.Doc_Date From Documents d Where d.ID = Contract_ID) as Contract_Date
From TDC_Header h Left Join ForestLocations l On h.Location_ID = l.ID

-- query: taxDesc.xml
Select ID, ForestryName, ForestryNo, SubForestryName, SubForestryNo, Tract, Quarter, TaxationUnit, CuttingArea From ForestLocations Where ID = :ID;
Select PartnerType_ID, Org_Name, FirstName, LastName, Partmonic, Inn, Ogrn, Snils, Email, Phone, Document_ID, Emp_FirstName, Emp_LastName, Emp_Partmonic, Emp_Post, Emp_Phone, Emp_Email, Emp_Address, Emp_Document_ID From Partners Where ID = :ID;
Select Doc_Code, Doc_Number, Doc_Date, Doc_Series, Doc_Name, Doc_Issue From Documents Where ID = :ID;
Select ID, Number, ObjectName_ID, Value, Event, Contour_ID From TDC_Objects Order By Number, ID;
Select Npnt1, Npnt2, Angle, Length, X, Y From Obj_Points Where Object_ID = 7 and Binding_ID < 0 Order By Object_ID, Npol, Npnt1;
Select TaxationNumber, Max(TaxationSquare) as "TaxationSquare", Max(CuttingSquares) as "CuttingSquares", Max(Bonitet_ID) as Bonitet_ID, Max(DiscriptionTree_ID) as DiscriptionTree_ID, Sum(Stock) as "Stock", Sum(Volume) as "Volume", (Select Sum(Stock) From TDC_TaxationDescriptions) as StockTotal, (Select Sum(Volume) From TDC_TaxationDescriptions) as VolumeTotal From TDC_TaxationDescriptions Group By TaxationNumber Order By TaxationNumber;
Select Sum(Age) as "AgeSum", Count(*) as "AgeCount" From TDC_TaxationDescriptions Where TaxationNumber = :TaxationNumber and Tree_ID = :Tree_ID;
Select TreeStorey_ID, Max(CompositionForestPlantation) as "CompositionForestPlantation", Max(TreeStoreyHeight) as "TreeStoreyHeight", Max(Completeness_ID) as "Completeness_ID",  Sum(Stock) as "Stock", Sum(Volume) as "Volume" From TDC_TaxationDescriptions Where TaxationNumber = :TaxationNumber Group By TreeStorey_ID Order By TreeStorey_ID;
Select ID, Tree_ID, Age, Height, Diameter, MarketabilityClass_ID, StockOnHectare, Stock, StockForTree, Volume, VolumeWoodCommodity, VolumeFuelWood From TDC_TaxationDescriptions Where TaxationNumber = :TaxationNumber and TreeStorey_ID = :TreeStorey_ID Order By Tree_ID;
Select ID, Undergrowth, UndergrowthAge, UndergrowthHeight, UndergrowthCount, UndergrowthSquare, LandTwo_ID, Relief_ID, ReliefSlope_ID, ReliefDirection, LandFour_ID From TDC_TaxationDescriptions Where TaxationNumber = :TaxationNumber Limit 1;
Select Activities_ID From TDC_TaxationDescriptions Where TaxationNumber = :TaxationNumber and Activities_ID not Null Group By Activities_ID Order By Activities_ID;
Select Scale, File_Ext, File_Name, File_Obj, File_Sign From TDC_Attachments at Inner Join Documents dc On at.Attachment_ID = dc.ID and File_Name not Null;
Select Abbreviation From d_Trees Where ID = :ID

-- ---------------------------------------------------------------------------------------------
-- Forest reproduction report

-- query: reproduction.qHdr
Select h.*,
 (Select d.Content From d_Subjects d Where d.ID = Subject_ID) as Subject,
 (Select d.Content From d_MunicipalDistricts d Where d.ID = MunicipalDistrict_ID) as MunicipalDistrict,
 (Select d.Content From d_ExAuthorities d Where d.ID = ExAuthority_ID) as ExAuthority,
 (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 (Select Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) From Partners p Where p.ID = Partner_ID) as Signer_Name,
 (Select Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(d.Doc_Date, "")) From Documents d Where d.ID = Contract_ID) as Contract,
 (Select d.Doc_Name From Documents d Where d.ID = Contract_ID) as Contract_Name,
 (Select Trim(ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "")) From Documents d Where d.ID = Contract_ID) as Contract_Number,
 (Select d.Doc_Date From Documents d Where d.ID = Contract_ID) as Contract_Date
From Frp_Header h

-- query: reproduction.qFrp
Select f.*,
 (Select d.RowNn From d_ReportRates d Where d.ID = ReportRate_ID) as RowNn,
 (Select d.Content From d_ReportRates d Where d.ID = ReportRate_ID) as ReportRate,
 (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry,
 (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract,
 (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree,
 (Select d.ShortName From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType
From Frp_Reproductions f Order By ReportRate_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Tree_ID

-- query: reproduction.qFrpUSQL
Insert Into Frp_Reproductions (ReportRate_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Tree_ID, Value, UnitType_ID, Note) Values (:NEW_ReportRate_ID, :NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_Tree_ID, :NEW_Value, :NEW_UnitType_ID, :NEW_Note);
Select Last_Insert_Autogen() AS ID

-- query: reproduction.qAtt
Select ID, Attachment_ID, (Select d.File_Name From Documents d Where d.ID = Attachment_ID) as Attachment From Frp_Attachments Order By ID

-- query: reproduction.SelectReportRate
Select ID, RowNn, RowLine, Content, (Select d.ShortName From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Note From d_ReportRates Where RateType_ID=3 Order By Nn, ID;
Select UnitType_ID From d_ReportRates Where ID = :ID;
Select Note From d_ReportRates Where ID = :ID

-- query: reproduction.qRepFrp.print
Select rr.RowNn, rr.RowLine, rr.ID as ReportRate_ID, rr.Content as ReportRate,
 fr.Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = fr.Forestry_ID) as Forestry,
 fr.SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = fr.SubForestry_ID) as SubForestry,
 fr.Tract_ID, (Select d.Content From d_Tracts d Where d.ID = fr.Tract_ID) as Tract,
 fr.Quarter, fr.TaxationUnit, Sum(fr.Value) as Value, Max(fr.Note) as Note,
 fr.Tree_ID, (Select d.Content From d_Trees d Where d.ID = fr.Tree_ID) as Tree,
 fr.UnitType_ID, (Select d.ShortName From d_UnitTypes d Where d.ID = fr.UnitType_ID) as UnitType
From d_ReportRates rr Left Join Frp_Reproductions fr On fr.ReportRate_ID = rr.ID
Where rr.RateType_ID = 3
Group By rr.RowNn, rr.ID, rr.RowLine, fr.Forestry_ID, fr.SubForestry_ID, fr.Tract_ID, fr.Quarter, fr.TaxationUnit, fr.Tree_ID, fr.UnitType_ID
Order By rr.Nn, rr.ID

-- query: reproduction.qRepFrp.xml
Select rr.RowNn, rr.RowLine, rr.ID as ReportRate_ID, rr.Content as ReportRate, fr.Forestry_ID, fr.SubForestry_ID, fr.Tract_ID, fr.Quarter, fr.TaxationUnit, Sum(fr.Value) as Value, Max(fr.Note) as Note, fr.Tree_ID, fr.UnitType_ID
From d_ReportRates rr Inner Join Frp_Reproductions fr On fr.ReportRate_ID = rr.ID
Where rr.RateType_ID = 3
Group By rr.RowNn, rr.ID, rr.RowLine, fr.Forestry_ID, fr.SubForestry_ID, fr.Tract_ID, fr.Quarter, fr.TaxationUnit, fr.Tree_ID, fr.UnitType_ID
Order By rr.Nn, rr.ID

-- query: reproduction.qDocList
Select ID, Trim(ifnull(Doc_Name, "") || " " || ifnull(Doc_Series, "") || " №" || ifnull(Doc_Number, "") || " от " || ifnull(Doc_Date, "")) as Content From Documents Where Doc_Type = 1 or Doc_Type = 2

-- query: reproduction.qRepHdr
Select h.ID, h.FrpNumber, h.FrpDate,
 Case strftime("%m", h.DateBegin) When "01" Then "Январь" When "02" Then "Февраль" Else "" End as MonthBegin,
 Case strftime("%m", h.DateEnd) When "11" Then "Ноябрь" When "12" Then "Декабрь" Else "" End as MonthEnd,
 strftime("%Y", h.DateEnd) as YearEnd,
 h.Subject_ID, (Select d.Content From d_Subjects d Where d.ID = h.Subject_ID) as Subject,
 h.MunicipalDistrict_ID, (Select d.Content From d_MunicipalDistricts d Where d.ID = h.MunicipalDistrict_ID) as MunicipalDistrict,
 h.ExAuthority_ID, (Select d.Content From d_ExAuthorities d Where d.ID = h.ExAuthority_ID) as ExAuthority,
 h.Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = h.Forestry_ID) as Forestry,
 h.Partner_ID, p.Org_Name, p.Emp_LastName, p.Emp_FirstName, p.Emp_Partmonic, p.Emp_Address, p.Inn, p.Ogrn, p.Phone,
 Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) as Signer_Name,
 iif(p.PartnerType_ID = 0, "", ed.Doc_Name) as Emp_Doc_Name, iif(p.PartnerType_ID = 0, "", ed.Doc_Series) as Emp_Doc_Series, iif(p.PartnerType_ID = 0, "", ed.Doc_Number) as Emp_Doc_Number,
 h.Signer_Date, h.Contract_ID, c.Doc_Name as Contract_Name, c.Doc_Series as Contract_Series, c.Doc_Number as Contract_Number, c.Doc_Date as Contract_Date, h.Contract_RegNumber, h.Contract_RegDate
From Frp_Header h Left Join Partners p On p.ID = h.Partner_ID Left Join Documents ed On ed.ID = p.Emp_Document_ID Left Join Documents c On c.ID = h.Contract_ID

-- query: reproduction.xml
Select at.ID, File_Ext, File_Name, File_Obj, File_Sign From FRP_Attachments at Inner Join Documents dc On at.Attachment_ID = dc.ID and File_Name not Null

-- query: reproduction.paste
Delete From Frp_Reproductions;
Insert Into Frp_Reproductions (ReportRate_ID,Forestry_ID,SubForestry_ID,Tract_ID,Quarter,TaxationUnit,Tree_ID,Value,UnitType_ID,Note) Values("300","50:G_01531","","","12","3","100100","1.5","059","")

-- ---------------------------------------------------------------------------------------------
-- Fire-security and forest-protection reports

-- query: federal.qHdr
Select ID, FfsNumber, FfsDate, DateBegin, DateEnd,
 Subject_ID, (Select d.Content From d_Subjects d Where d.ID = Subject_ID) as Subject,
 MunicipalDistrict_ID, (Select d.Content From d_MunicipalDistricts d Where d.ID = MunicipalDistrict_ID) as MunicipalDistrict,
 ExAuthority_ID, (Select d.Content From d_ExAuthorities d Where d.ID = ExAuthority_ID) as ExAuthority,
 Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 Partner_ID, (Select Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) From Partners p Where p.ID = Partner_ID) as Signer_Name,
 Signer_Date, Contract_ID,
 (Select Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(d.Doc_Date, "")) From Documents d Where d.ID = Contract_ID) as Contract,
 (Select d.Doc_Name From Documents d Where d.ID = Contract_ID) as Contract_Name,
 (Select Trim(ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "")) From Documents d Where d.ID = Contract_ID) as Contract_Number,
 (Select d.Doc_Date From Documents d Where d.ID = Contract_ID) as Contract_Date,
 Contract_RegNumber, Contract_RegDate
From Ffs_Header

-- query: federal.qHdrUSQL
INSERT INTO FFS_HEADER (FfsNumber, FfsDate, DateBegin, DateEnd, Subject_ID, MunicipalDistrict_ID, ExAuthority_ID, Forestry_ID, Partner_ID, Signer_Date, Contract_ID, Contract_RegNumber, Contract_RegDate) VALUES (:NEW_FfsNumber, :NEW_FfsDate, :NEW_DateBegin, :NEW_DateEnd, :NEW_Subject_ID, :NEW_MunicipalDistrict_ID, :NEW_ExAuthority_ID, :NEW_Forestry_ID, :NEW_Partner_ID, :NEW_Signer_Date, :NEW_Contract_ID, :NEW_Contract_RegNumber, :NEW_Contract_RegDate);
SELECT LAST_INSERT_AUTOGEN() AS ID;
INSERT INTO FPT_HEADER (FptNumber, FptDate, DateBegin, DateEnd, Subject_ID, MunicipalDistrict_ID, ExAuthority_ID, Forestry_ID, Partner_ID, Signer_Date, Contract_ID, Contract_RegNumber, Contract_RegDate) VALUES (:NEW_FptNumber, :NEW_FptDate, :NEW_DateBegin, :NEW_DateEnd, :NEW_Subject_ID, :NEW_MunicipalDistrict_ID, :NEW_ExAuthority_ID, :NEW_Forestry_ID, :NEW_Partner_ID, :NEW_Signer_Date, :NEW_Contract_ID, :NEW_Contract_RegNumber, :NEW_Contract_RegDate)

-- query: federal.qFfs
Select ID, ReportRate_ID,
 (Select d.RowNn From d_ReportRates d Where d.ID = ReportRate_ID) as RowNn,
 (Select d.RowLine From d_ReportRates d Where d.ID = ReportRate_ID) as RowLine,
 (Select d.Content From d_ReportRates d Where d.ID = ReportRate_ID) as ReportRate_Content,
 (Select d.Measure_Code From d_ReportRates d Where d.ID = ReportRate_ID) as Measure_Code,
 ReportRate,
 Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry,
 Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract,
 Quarter, TaxationUnit, Value, Year,
 UnitType_ID, (Select d.ShortName From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType
From Ffs_FireSecurities Order By ReportRate_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit

-- query: federal.qFpt
Select ID, ReportRate_ID,
 (Select d.RowNn From d_ReportRates d Where d.ID = ReportRate_ID) as RowNn,
 (Select d.RowLine From d_ReportRates d Where d.ID = ReportRate_ID) as RowLine,
 (Select d.Content From d_ReportRates d Where d.ID = ReportRate_ID) as ReportRate,
 (Select d.Content From d_ReportRates d Where d.ID = ReportRate_ID) as ReportRate_Content,
 (Select d.Measure_Code From d_ReportRates d Where d.ID = ReportRate_ID) as Measure_Code,
 ReportRate,
 Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry,
 Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract,
 Quarter, TaxationUnit, Value, Year,
 UnitType_ID, (Select d.ShortName From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType
From Fpt_Protections Order By ReportRate_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit

-- query: federal.qFfsUSQL
INSERT INTO FFS_FIRESECURITIES (ReportRate_ID, ReportRate, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Value, UnitType_ID, Year) VALUES (:NEW_ReportRate_ID, :NEW_ReportRate, :NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_Value, :NEW_UnitType_ID, :NEW_Year);
SELECT LAST_INSERT_AUTOGEN() AS ID;
UPDATE FPT_PROTECTIONS SET ReportRate_ID = :NEW_ReportRate_ID, ReportRate = :NEW_ReportRate, Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, Value = :NEW_Value, UnitType_ID = :NEW_UnitType_ID, Year = :NEW_Year WHERE ID = :OLD_ID

-- query: federal.qAtt
Select ID, Attachment_ID, (Select d.File_Name From Documents d Where d.ID = Attachment_ID) as Attachment From Ffs_Attachments Order By ID;
Select ID, Attachment_ID, (Select d.File_Name From Documents d Where d.ID = Attachment_ID) as Attachment From Fpt_Attachments Order By ID

-- query: federal.qDocList
Select ID, Trim(ifnull(Doc_Name, "") || " " || ifnull(Doc_Series, "") || " №" || ifnull(Doc_Number, "") || " от " || ifnull(Doc_Date, "")) as Content From Documents Where Doc_Type in (1, 2)

-- query: federal.SelectReportRate
Select ID, RowNn, RowLine, Content, (Select d.ShortName From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType From d_ReportRates Where RateType_ID=1 Order By ID;
Select ID, RowNn, RowLine, Content, (Select d.ShortName From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType From d_ReportRates Where RateType_ID=2 Order By ID

-- query: federal.qRepFfs
Select RowNn, RowLine, rr.ID as ReportRate_ID,
 iif(ifnull(ffs.ReportRate, "") = "" or ffs.ReportRate = rr.Content, rr.Content, rr.Content || " (" || ffs.ReportRate || ")") as ReportRateContent,
 Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry,
 Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract,
 Quarter, TaxationUnit, Sum(Value) as Value,
 ffs.UnitType_ID, (Select d.ShortName From d_UnitTypes d Where d.ID = ffs.UnitType_ID) as UnitType
From d_ReportRates rr Left Join Ffs_FireSecurities ffs On rr.ID = ffs.ReportRate_ID
Where RateType_ID = 1
Group By RowNn, ReportRate_ID, ffs.ReportRate, RowLine, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, ffs.UnitType_ID
Order By rr.ID

-- query: federal.qRepFpt
Select RowNn, RowLine, Grp_name, rr.ID as ReportRate_ID,
 iif(ifnull(fpt.ReportRate, "") = "" or fpt.ReportRate = rr.Content, rr.Content, rr.Content || " (" || fpt.ReportRate || ")") as ReportRateContent,
 Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry,
 SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry,
 Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract,
 Quarter, TaxationUnit, Sum(Value) as Value,
 fpt.UnitType_ID, (Select d.ShortName From d_UnitTypes d Where d.ID = fpt.UnitType_ID) as UnitType
From d_ReportRates rr Left Join Fpt_Protections fpt On rr.ID = fpt.ReportRate_ID
Where RateType_ID = 2
Group By RowNn, ReportRate_ID, fpt.ReportRate, RowLine, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, fpt.UnitType_ID
Order By rr.ID

-- query: federal.qRepHdr
Select h.ID, h.FfsNumber, h.FfsDate,
 Case strftime("%m", h.DateBegin) When "01" Then "Январь" When "06" Then "Июнь" Else "" End as MonthBegin,
 Case strftime("%m", h.DateEnd) When "01" Then "Январь" When "12" Then "Декабрь" Else "" End as MonthEnd,
 strftime("%Y", h.DateEnd) as YearEnd,
 h.Subject_ID, (Select d.Content From d_Subjects d Where d.ID = h.Subject_ID) as Subject,
 h.MunicipalDistrict_ID, (Select d.Content From d_MunicipalDistricts d Where d.ID = h.MunicipalDistrict_ID) as MunicipalDistrict,
 h.ExAuthority_ID, (Select d.Content From d_ExAuthorities d Where d.ID = h.ExAuthority_ID) as ExAuthority,
 h.Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = h.Forestry_ID) as Forestry,
 h.Partner_ID, p.Org_Name, p.Emp_LastName, p.Emp_FirstName, p.Emp_Partmonic, p.Emp_Address, p.Inn, p.Ogrn, p.Phone,
 iif(p.PartnerType_ID = 0, "", ed.Doc_Name) as Emp_Doc_Name, iif(p.PartnerType_ID = 0, "", ed.Doc_Series) as Emp_Doc_Series, iif(p.PartnerType_ID = 0, "", ed.Doc_Number) as Emp_Doc_Number,
 h.Signer_Date, h.Contract_ID, c.Doc_Name as Contract_Name, c.Doc_Series as Contract_Series, c.Doc_Number as Contract_Number, c.Doc_Date as Contract_Date, h.Contract_RegNumber, h.Contract_RegDate
From Ffs_Header h Left Join Partners p On p.ID = h.Partner_ID Left Join Documents ed On ed.ID = p.Emp_Document_ID Left Join Documents c On c.ID = h.Contract_ID

-- query: federal.qRepHdr.protection
Select h.ID, h.FptNumber, h.FptDate, strftime("%Y", h.DateEnd) as YearEnd,
 h.Subject_ID, (Select d.Content From d_Subjects d Where d.ID = h.Subject_ID) as Subject,
 h.MunicipalDistrict_ID, (Select d.Content From d_MunicipalDistricts d Where d.ID = h.MunicipalDistrict_ID) as MunicipalDistrict,
 h.Partner_ID, p.Org_Name, p.Inn, p.Ogrn, p.Phone, iif(p.PartnerType_ID = 0, "", ed.Doc_Name) as Emp_Doc_Name,
 h.Contract_ID, c.Doc_Name as Contract_Name, h.Contract_RegNumber, h.Contract_RegDate
From Fpt_Header h Left Join Partners p On p.ID = h.Partner_ID Left Join Documents ed On ed.ID = p.Emp_Document_ID Left Join Documents c On c.ID = h.Contract_ID

-- query: federal.xml
Select Value From d_ExAuthorities Where ID = :ID;
Select PartnerType_ID, Org_Name, FirstName, LastName, Partmonic, Inn, Ogrn, Snils, BirthDate, BirthPlace, Citizenship, Email, Phone, Document_ID, Emp_FirstName, Emp_LastName, Emp_Partmonic, Emp_Post, Emp_Phone, Emp_Email, Emp_Address, Emp_Document_ID From Partners Where ID = :ID;
Select Doc_Code, Doc_Name, Doc_Number, Doc_Date, Doc_Series, Doc_Issue, Doc_CP From Documents Where ID = :ID;
Select PartnerType_ID, FirstName, LastName, Partmonic, Emp_FirstName, Emp_LastName, Emp_Partmonic, Emp_Post, Emp_Phone, Emp_Email, Emp_Address, Doc_Number, Doc_Date, Doc_Series, Doc_Name From Partners p Left Join Documents d On p.Emp_Document_ID = d.ID Where p.ID = :ID;
Select at.ID, File_Ext, File_Name, File_Obj, File_Sign From Ffs_Attachments at Inner Join Documents dc On at.Attachment_ID = dc.ID and File_Name not Null;
Select at.ID, File_Ext, File_Name, File_Obj, File_Sign From Fpt_Attachments at Inner Join Documents dc On at.Attachment_ID = dc.ID and File_Name not Null

-- ---------------------------------------------------------------------------------------------
-- Development project: header, structure, pickers, print and XML look-ups (the 71 section
-- queries follow at the end of the file)

-- query: devProject.qDevPrj
Select ID, Subject_ID, Position, TotalArea, Grounds, Partner_ID, UsageType, Address, Contract_ID, Contract_RegNumber, Contract_RegDate, UsePeriodYears, UsePeriodMonths, UsePeriodDays, ExAuthority_ID, ExAuthority_Name, Regulations, ValidityPeriod, Developer_ID, Signer_Date, Signer_Org, YearForestManagement, BasisForChange, CadastralNumber, Resin_Technologies, NonTimber_Technologies, Food_Characteristics, Food_Technologies, Agri_Technologies, SurveyWorkBool as surveyWorkBool,
 (Select d.Content From d_Subjects d Where d.ID = Subject_ID) as Subject,
 (Select Trim(ifnull(p.Org_Name, "") || " " || ifnull(p.Per_FirstName, "") || " " || ifnull(p.Per_LastName, "") || " " || ifnull(p.Per_Partmonic, "") || " " || ifnull(p.Ip_FirstName, "") || " " || ifnull(p.Ip_LastName, "") || " " || ifnull(p.Ip_Partmonic, "")) From Partners p Where p.ID = Partner_ID) as Partner_Name,
 (Select Trim(ifnull(p.Org_Name, "") || " " || ifnull(p.Per_FirstName, "") || " " || ifnull(p.Per_LastName, "") || " " || ifnull(p.Per_Partmonic, "") || " " || ifnull(p.Ip_FirstName, "") || " " || ifnull(p.Ip_LastName, "") || " " || ifnull(p.Ip_Partmonic, "")) From Partners p Where p.ID = Developer_ID) as Developer_Name,
 (Select Trim("Телефон: " || ifnull(p.Phone, "") || ", Адрес электронной почты: " || ifnull(p.Email, "")) From Partners p Where p.ID = Partner_ID) as Partner_ContactInformation,
 (Select Trim("Адрес: " || ifnull(p.Emp_Address, "") || ", Телефон: " || ifnull(p.Emp_Phone, "") || ", Адрес электронной почты: " || ifnull(p.Emp_Email, "")) From Partners p Where p.ID = Developer_ID) as Developer_ContactInformation,
 (Select Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(strftime("%d.%m.%Y", d.Doc_Date), "")) From Documents d Where d.ID = Contract_ID) as Contract,
 (Select d.Content From d_ExAuthorities d Where d.ID = ExAuthority_ID) as ExAuthority
From ForestDevelopmentProject

-- query: devProject.qStruct
Select ID, BeforeTable, Table_Number, Id_Table, AfterTable From Pol_DocumentStructure Order By ID;
Update Pol_DocumentStructure Set Table_Number=12 Where ID=5

-- query: devProject.qStructRep
Select ID, ID_Table, ifnull(Table_Number, 0) as Table_Number, iif(ifnull(BeforeTable, "") = "", " ", BeforeTable) as BeforeTable, iif(ifnull(AfterTable, "") = "", " ", AfterTable) as AfterTable From Pol_DocumentStructure Where Table_Number > 0 Order By ID

-- query: devProject.tree
Select * From d_DocumentStruct Where Level=:Level and Parent_Id=:Parent_Id Order By Id

-- query: devProject.content
Select ps.ID, ps.ID_Table as Id_Table, ds.Name, ps.BeforeTable, ps.AfterTable From Pol_DocumentStructure ps Inner Join d_DocumentStruct ds On ds.ID = ps.ID Where ps.ID_Table = :IdTable and ps.Table_Number not Null

-- query: devProject.qIntro
Select Content From Pol_Introduction;
Insert Into Pol_Introduction (Content) Values (:NEW_Content);
Update Pol_Introduction Set Content = :NEW_Content Where CONTENT = :OLD_Content;
Delete From Pol_Comments Where CONTENT = :OLD_Content

-- query: devProject.qDocList
Select ID, Trim(ifnull(Doc_Name, "") || " " || ifnull(Doc_Series, "") || " №" || ifnull(Doc_Number, "") || " от " || ifnull(Doc_Date, "")) as Content From Documents Where Doc_Type in (1, 2)

-- query: devProject.pickers
Select ID, ID, Content From d_Subjects Order By ID;
Select ID, Content, (Select d.Content From d_LandTypes d Where d.ID = LandType_ID) as LandType, ID From d_ExAuthorities Where Subject_ID="50" Order By Content;
Select ID, Content, LandType_name, ID From d_Forestries Where Subject_ID="50" Order By Content;
Select ID, Content, ID From d_SubForestries Where Forestry_ID="50:G_01531" Order By Content;
Select ID, Content, ID From d_Tracts Where SubForestry_ID="50:G_U3098" Order By Content;
Select ID, Content, ID From d_SpecialPurposes Order By Content;
Select pc.ID as ID, pc.Content as Content, pg.Content as ContentGrp From d_ProtectionGroups pg Inner Join d_ProtectionCategories pc On pg.ID = pc.ProtectionGroup_ID Where SpecialPurpose_ID=1 and UCase(pc.Content) LIKE :Pattern Order By Content;
Select ID, Content From d_Farms Order By Content;
Select ID, Content, (Select Content From d_TreeGroups Where Id = Grp) as GrpCnt, ID From d_Trees Order By Content;
Select o.ID, o.ID, o.Content as Content, g.Content as GroupName From d_Objects o Inner Join d_ObjectGroups g On o.Kind = g.ID Order By Content;
-- Both tables have Content, so the object picker's search must name o.Content (a search on
-- plain "Content" is ambiguous on this join).
Select o.ID, o.ID, o.Content as Content, g.Content as GroupName From d_Objects o Inner Join d_ObjectGroups g On o.Kind = g.ID Where UCase(o.Content) LIKE :Pattern Order By Content;
Select ID, Content From d_ObjectStates Order By Content;
Select ID, Content, ID From d_Measures Order By Content;
Select ID, Content From d_Bonitets Order By Content;
Select ID, Content From d_Completeness Order By Content;
Select ID, Content From d_UnitTypes Order By Content;
Select ID, Content, ID From d_Events Order By Content;
Select ID, Content, ID From d_LandCategories Order By Content;
Select Content, Content From d_FormCuttings Order By Content;
Select ID, Content_POL From d_TypeCuttings Where Content_POL not null and UCase(Content_POL) LIKE :Pattern Order By Content_POL;
Select ID, Content From d_Resources Order By Content

-- query: devProject.paste.lookups
Select ID From d_LandCategories Where Content = :Cell;
Select ID From d_ProtectionCategories Where Content = :Cell;
Select ID From d_SpecialPurposes Where Content like :Cell;
Select ID From d_Woods Where Content like :Cell;
Select ID From d_Sortiments Where Content like :Cell;
Select ID From d_UsageTypes Where Content like :Cell;
Insert Into Pol_ListQuartersTaxationUnit (Forestry_ID,SubForestry_ID,Tract_ID,Quarter,TaxationUnit,Area) Values("50:G_01531","","","12","3","1.5")

-- query: devProject.emptySection.page30
Select Count(*) as Empty, 0 as ID, "3510001" as Farm_ID, (Select Content From d_Farms Where Id = "3510001") as Farm, "" as Tree_ID, "" as Tree, 0 as Area, 0 as AnnualArea, "" as TypeCare From Pol_AreaForestCare union Select Count(*), 0 as ID, "3510002" as Farm_ID, (Select Content From d_Farms Where Id = "3510002") as Farm, "" as Tree_ID, "" as Tree, 0 as Area, 0 as AnnualArea, "" as TypeCare From Pol_AreaForestCare union Select Count(*), 0 as ID, "3510003" as Farm_ID, (Select Content From d_Farms Where Id = "3510003") as Farm, "" as Tree_ID, "" as Tree, 0 as Area, 0 as AnnualArea, "" as TypeCare From Pol_AreaForestCare Order By Farm_Id

-- query: devProject.xml.lookups
Select Content From d_ProtectionGroups Where ID = :ID;
Select Content From d_ProtectionCategories Where ID = :ID;
Select Content From d_SpecialPurposes Where ID = :ID;
Select Content From d_LandCategories Where ID = :ID;
Select Content From d_Events Where ID = :ID;
Select Content From d_UnitTypes Where ID = :ID

-- query: devProject.xml.groupInfo
Select pc.ProtectionGroup_ID, Sum(ifnull(Area, 0)) as AreaGroup, Sum(ifnull(Area, 0)) / 100.0 * 100 as PercentGroup From Pol_DistributionSpecialPurpose dsp Inner Join d_ProtectionCategories pc On pc.ID = dsp.ProtectionCategory_ID Where SpecialPurpose_ID = :SpecialPurposeID Group By pc.ProtectionGroup_ID Order By pc.ProtectionGroup_ID;
Select ProtectionCategory_ID, Area From Pol_DistributionSpecialPurpose dsp Inner Join d_ProtectionCategories pc On pc.ID = dsp.ProtectionCategory_ID Where SpecialPurpose_ID = :SpecialPurposeID and ProtectionGroup_ID = :GroupID Order By ProtectionCategory_ID

-- query: devProject.xml.woodVolume
Select TypeCutting_ID, FormCutting, (Select d.Content_POL From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, Sum(Area) as Area, Sum(RootVolume) as RootVolume, Sum(LiquidVolume) as LiquidVolume From Pol_WoodVolume Where SpecialPurpose_ID = :SpecialPurposeID Group By TypeCutting_ID, FormCutting Order By TypeCutting_ID, FormCutting

-- ---------------------------------------------------------------------------------------------
-- Development project: the section queries (ID first, every column, each identifier followed
-- by its text) with the update statements of one of each family

-- query: devProject.qListQTUnit
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area From Pol_ListQuartersTaxationUnit

-- query: devProject.qListQTUnit.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area From Pol_ListQuartersTaxationUnit

-- query: devProject.qLandPlots
Select ID, Subject_ID, (Select d.Content From d_Subjects d Where d.ID = Subject_ID) as Subject, Region_ID, (Select d.Content From d_Regions d Where d.ID = Region_ID) as Region, Cadastral_Number, Area, AreaCoveredForest From Pol_ListLandPlots

-- query: devProject.qLandPlots.empty
Select Count(*) as Empty, ID, Subject_ID, (Select d.Content From d_Subjects d Where d.ID = Subject_ID) as Subject, Region_ID, (Select d.Content From d_Regions d Where d.ID = Region_ID) as Region, Cadastral_Number, Area, AreaCoveredForest From Pol_ListLandPlots

-- query: devProject.qDSPurp
Select ID, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, ProtectionCategory_ID, (Select d.Content From d_ProtectionCategories d Where d.ID = ProtectionCategory_ID) as ProtectionCategory, Area, (Select g.Content From d_ProtectionCategories pc Inner Join d_ProtectionGroups g On g.ID = pc.ProtectionGroup_ID Where pc.ID = ProtectionCategory_ID) as ProtectionGroup, ifnull(Area, 0) / (Select Sum(ifnull(t.Area, 0)) From Pol_DistributionSpecialPurpose t) * 100 as Percent From Pol_DistributionSpecialPurpose Order By SpecialPurpose_ID, ProtectionCategory_ID

-- query: devProject.qDSPurp.empty
Select Count(*) as Empty, ID, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, ProtectionCategory_ID, (Select d.Content From d_ProtectionCategories d Where d.ID = ProtectionCategory_ID) as ProtectionCategory, Area, (Select g.Content From d_ProtectionCategories pc Inner Join d_ProtectionGroups g On g.ID = pc.ProtectionGroup_ID Where pc.ID = ProtectionCategory_ID) as ProtectionGroup, ifnull(Area, 0) / (Select Sum(ifnull(t.Area, 0)) From Pol_DistributionSpecialPurpose t) * 100 as Percent From Pol_DistributionSpecialPurpose Order By SpecialPurpose_ID, ProtectionCategory_ID

-- query: devProject.qAvTaxRates
Select ID, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Area, Age, Bonitet_ID, (Select d.Content From d_Bonitets d Where d.ID = Bonitet_ID) as Bonitet, Completeness_ID, (Select d.Content From d_Completeness d Where d.ID = Completeness_ID) as Completeness, Volume, RipeAndOverripe, Growth, Composition From Pol_AverageTaxationRates Order By SpecialPurpose_ID, Farm, Tree_ID

-- query: devProject.qAvTaxRates.empty
Select Count(*) as Empty, ID, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Area, Age, Bonitet_ID, (Select d.Content From d_Bonitets d Where d.ID = Bonitet_ID) as Bonitet, Completeness_ID, (Select d.Content From d_Completeness d Where d.ID = Completeness_ID) as Completeness, Volume, RipeAndOverripe, Growth, Composition From Pol_AverageTaxationRates Order By SpecialPurpose_ID, Farm, Tree_ID

-- query: devProject.qForPlanLanPlot
Select ID, Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Composition, Height, ForestVegetationCover, CrownDensityTreeTier, CrownDensitysShrubTier From Pol_ForestPlantationsLandPlot Order By Farm, Tree_ID

-- query: devProject.qForPlanLanPlot.empty
Select Count(*) as Empty, ID, Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Composition, Height, ForestVegetationCover, CrownDensityTreeTier, CrownDensitysShrubTier From Pol_ForestPlantationsLandPlot Order By Farm, Tree_ID

-- query: devProject.qProtNatAr
Select ID, SpeciallyProtectedNaturalArea, SecurityMode, Event, Position From Pol_SpeciallyProtectedNaturalAreas

-- query: devProject.qProtNatAr.empty
Select Count(*) as Empty, ID, SpeciallyProtectedNaturalArea, SecurityMode, Event, Position From Pol_SpeciallyProtectedNaturalAreas

-- query: devProject.qContam
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, TypeContamination, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_Contamination

-- query: devProject.qContam.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, TypeContamination, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_Contamination

-- query: devProject.qRareAn
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Species, Restrictions, BasisProtection From Pol_RarePlantsAnimals

-- query: devProject.qRareAn.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Species, Restrictions, BasisProtection From Pol_RarePlantsAnimals

-- query: devProject.qSurvey
Select ID, SurveyMaterials, Requisites From Pol_Surveys

-- query: devProject.qSurvey.empty
Select Count(*) as Empty, ID, SurveyMaterials, Requisites From Pol_Surveys

-- query: devProject.qEncumb
Select ID, TypeEncumbrance, BorderArea From Pol_Encumbrances

-- query: devProject.qEncumb.empty
Select Count(*) as Empty, ID, TypeEncumbrance, BorderArea From Pol_Encumbrances

-- query: devProject.qObjLoc
Select ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_ObjectLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qObjLoc.empty
Select Count(*) as Empty, ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_ObjectLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qObjVol
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_ObjectVolume

-- query: devProject.qObjVol.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_ObjectVolume

-- query: devProject.qFireChar
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, AreaFireClasses_1, AreaFireClasses_2, AreaFireClasses_3, AreaFireClasses_4, AreaFireClasses_5, MiddleClass, (AreaFireClasses_1 + AreaFireClasses_2 + AreaFireClasses_3 + AreaFireClasses_4 + AreaFireClasses_5) as Area, AreaFireClasses_1 / (Select Sum(t.AreaFireClasses_1 + t.AreaFireClasses_2 + t.AreaFireClasses_3 + t.AreaFireClasses_4 + t.AreaFireClasses_5) From Pol_FireCharacteristics t) * 100 as Percent_1, AreaFireClasses_2 / (Select Sum(t.AreaFireClasses_1 + t.AreaFireClasses_2 + t.AreaFireClasses_3 + t.AreaFireClasses_4 + t.AreaFireClasses_5) From Pol_FireCharacteristics t) * 100 as Percent_2, AreaFireClasses_3 / (Select Sum(t.AreaFireClasses_1 + t.AreaFireClasses_2 + t.AreaFireClasses_3 + t.AreaFireClasses_4 + t.AreaFireClasses_5) From Pol_FireCharacteristics t) * 100 as Percent_3, AreaFireClasses_4 / (Select Sum(t.AreaFireClasses_1 + t.AreaFireClasses_2 + t.AreaFireClasses_3 + t.AreaFireClasses_4 + t.AreaFireClasses_5) From Pol_FireCharacteristics t) * 100 as Percent_4, AreaFireClasses_5 / (Select Sum(t.AreaFireClasses_1 + t.AreaFireClasses_2 + t.AreaFireClasses_3 + t.AreaFireClasses_4 + t.AreaFireClasses_5) From Pol_FireCharacteristics t) * 100 as Percent_5 From Pol_FireCharacteristics

-- query: devProject.qFireChar.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, AreaFireClasses_1, AreaFireClasses_2, AreaFireClasses_3, AreaFireClasses_4, AreaFireClasses_5, MiddleClass, (AreaFireClasses_1 + AreaFireClasses_2 + AreaFireClasses_3 + AreaFireClasses_4 + AreaFireClasses_5) as Area, AreaFireClasses_1 / (Select Sum(t.AreaFireClasses_1 + t.AreaFireClasses_2 + t.AreaFireClasses_3 + t.AreaFireClasses_4 + t.AreaFireClasses_5) From Pol_FireCharacteristics t) * 100 as Percent_1, AreaFireClasses_2 / (Select Sum(t.AreaFireClasses_1 + t.AreaFireClasses_2 + t.AreaFireClasses_3 + t.AreaFireClasses_4 + t.AreaFireClasses_5) From Pol_FireCharacteristics t) * 100 as Percent_2, AreaFireClasses_3 / (Select Sum(t.AreaFireClasses_1 + t.AreaFireClasses_2 + t.AreaFireClasses_3 + t.AreaFireClasses_4 + t.AreaFireClasses_5) From Pol_FireCharacteristics t) * 100 as Percent_3, AreaFireClasses_4 / (Select Sum(t.AreaFireClasses_1 + t.AreaFireClasses_2 + t.AreaFireClasses_3 + t.AreaFireClasses_4 + t.AreaFireClasses_5) From Pol_FireCharacteristics t) * 100 as Percent_4, AreaFireClasses_5 / (Select Sum(t.AreaFireClasses_1 + t.AreaFireClasses_2 + t.AreaFireClasses_3 + t.AreaFireClasses_4 + t.AreaFireClasses_5) From Pol_FireCharacteristics t) * 100 as Percent_5 From Pol_FireCharacteristics

-- query: devProject.qWaterChar
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, WaterObject, Area From Pol_WaterCharacteristics

-- query: devProject.qWaterChar.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, WaterObject, Area From Pol_WaterCharacteristics

-- query: devProject.qFirePrev
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, FirePreventionObject, TypeEvent, Position, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Need, Availability, DesignedTotalVolume, DesignedAnnualVolume, Deadlines From Pol_FirePrevention

-- query: devProject.qFirePrev.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, FirePreventionObject, TypeEvent, Position, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Need, Availability, DesignedTotalVolume, DesignedAnnualVolume, Deadlines From Pol_FirePrevention

-- query: devProject.qFireEq
Select ID, Name, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Regulations, Availability, Need, Position From Pol_FireEquipment

-- query: devProject.qFireEq.empty
Select Count(*) as Empty, ID, Name, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Regulations, Availability, Need, Position From Pol_FireEquipment

-- query: devProject.qPrev
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, TreatmentTtrees, TreatmentTtreesAnnual, PesticideApplication, PesticideApplicationAnnual, FertilizerUse, FertilizerUseAnnual, ImprovingConditions, ImprovingConditionsAnnual, HabitatProtection, HabitatProtectionAnnual, Sowing, SowingAnnual, UsePheromones, UsePheromonesAnnual From Pol_Prevention Order By SpecialPurpose_ID, Forestry_ID, SubForestry_ID

-- query: devProject.qPrev.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, TreatmentTtrees, TreatmentTtreesAnnual, PesticideApplication, PesticideApplicationAnnual, FertilizerUse, FertilizerUseAnnual, ImprovingConditions, ImprovingConditionsAnnual, HabitatProtection, HabitatProtectionAnnual, Sowing, SowingAnnual, UsePheromones, UsePheromonesAnnual From Pol_Prevention Order By SpecialPurpose_ID, Forestry_ID, SubForestry_ID

-- query: devProject.qFoci
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Name, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, Area, Measure From Pol_FociHarmfulOrganisms

-- query: devProject.qFoci.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Name, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, Area, Measure From Pol_FociHarmfulOrganisms

-- query: devProject.qDamDth
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Name, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, AreaDamage, AreaDeath From Pol_DamageDeath

-- query: devProject.qDamDth.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Name, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, AreaDamage, AreaDeath From Pol_DamageDeath

-- query: devProject.qSanit
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, SanRecreationalMeasure_ID, (Select d.Content From d_Events d Where d.ID = SanRecreationalMeasure_ID) as SanRecreationalMeasure, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, Area, Volume, LiquidVolume, BusinessVolume, Year, Rationale From Pol_SanitaryRecreational Order By SpecialPurpose_ID, SanRecreationalMeasure_ID, Forestry_ID, SubForestry_ID, Quarter

-- query: devProject.qSanit.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, SanRecreationalMeasure_ID, (Select d.Content From d_Events d Where d.ID = SanRecreationalMeasure_ID) as SanRecreationalMeasure, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, Area, Volume, LiquidVolume, BusinessVolume, Year, Rationale From Pol_SanitaryRecreational Order By SpecialPurpose_ID, SanRecreationalMeasure_ID, Forestry_ID, SubForestry_ID, Quarter

-- query: devProject.qRaCont
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, ContaminatedZone, WarningBoards, RadiationControl, DosimetricControl, OtherEvents From Pol_RadioactiveContamination

-- query: devProject.qRaCont.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, ContaminatedZone, WarningBoards, RadiationControl, DosimetricControl, OtherEvents From Pol_RadioactiveContamination

-- query: devProject.qRaTax
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, ContaminatedZone, UsageRestriction From Pol_RadioactiveTaxationUnit

-- query: devProject.qRaTax.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, ContaminatedZone, UsageRestriction From Pol_RadioactiveTaxationUnit

-- query: devProject.qArNeedRef
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, LandCategory_ID, (Select d.Content From d_LandCategories d Where d.ID = LandCategory_ID) as LandCategory, Area From Pol_AreaNeedReforestation

-- query: devProject.qArNeedRef.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, LandCategory_ID, (Select d.Content From d_LandCategories d Where d.ID = LandCategory_ID) as LandCategory, Area From Pol_AreaNeedReforestation

-- query: devProject.qLandCat
Select ID, LandCategory_ID, (Select d.Content From d_LandCategories d Where d.ID = LandCategory_ID) as LandCategory, Synthetic, Sowing, Landing, Combined, FNatural, (ifnull(Synthetic, 0) + ifnull(Sowing, 0) + ifnull(Landing, 0) + ifnull(Combined, 0) + ifnull(FNatural, 0)) as Total From Pol_ForLandCategory Order By LandCategory, ID

-- query: devProject.qLandCat.empty
Select Count(*) as Empty, ID, LandCategory_ID, (Select d.Content From d_LandCategories d Where d.ID = LandCategory_ID) as LandCategory, Synthetic, Sowing, Landing, Combined, FNatural, (ifnull(Synthetic, 0) + ifnull(Sowing, 0) + ifnull(Landing, 0) + ifnull(Combined, 0) + ifnull(FNatural, 0)) as Total From Pol_ForLandCategory Order By LandCategory, ID

-- query: devProject.qAvAnVol
Select ID, Synthetic, Sowing, Landing, Combined, FNatural, "Средние ежегодные объемы лесовосстановления" as Content, (Synthetic + Sowing + Landing + Combined + FNatural) as Total From Pol_AverageAnnualVolumes

-- query: devProject.qAvAnVol.empty
Select Count(*) as Empty, ID, Synthetic, Sowing, Landing, Combined, FNatural, "Средние ежегодные объемы лесовосстановления" as Content, (Synthetic + Sowing + Landing + Combined + FNatural) as Total From Pol_AverageAnnualVolumes

-- query: devProject.qRefor
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, LandCategory_ID, (Select d.Content From d_LandCategories d Where d.ID = LandCategory_ID) as LandCategory, Area, ConditionsProjectedMethod From Pol_Reforestation

-- query: devProject.qRefor.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, LandCategory_ID, (Select d.Content From d_LandCategories d Where d.ID = LandCategory_ID) as LandCategory, Area, ConditionsProjectedMethod From Pol_Reforestation

-- query: devProject.qForCare
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, TypeCare, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Area From Pol_ForestCare

-- query: devProject.qForCare.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, TypeCare, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Area From Pol_ForestCare

-- query: devProject.qArForCare
Select ID, Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Area, AnnualArea, TypeCare, (Select t.Grp From d_Trees t Where t.ID = Tree_ID) as Grp_Id, (Select g.Content From d_Trees t Inner Join d_TreeGroups g On g.ID = t.Grp Where t.ID = Tree_ID) as Grp From Pol_AreaForestCare Order By Farm, Tree_ID

-- query: devProject.qArForCare.empty
Select Count(*) as Empty, ID, Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Area, AnnualArea, TypeCare, (Select t.Grp From d_Trees t Where t.ID = Tree_ID) as Grp_Id, (Select g.Content From d_Trees t Inner Join d_TreeGroups g On g.ID = t.Grp Where t.ID = Tree_ID) as Grp From Pol_AreaForestCare Order By Farm, Tree_ID

-- query: devProject.qProt
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, ObjectProtection, MeasureProtection, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_Protection

-- query: devProject.qProt.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, ObjectProtection, MeasureProtection, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_Protection

-- query: devProject.qWoodVol
Select ID, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, FormCutting, TypeCutting_ID, (Select d.Content_POL From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Area, RootVolume, LiquidVolume From Pol_WoodVolume Order By SpecialPurpose_ID, TypeCutting_ID, FormCutting, Farm

-- query: devProject.qWoodVol.empty
Select Count(*) as Empty, ID, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, FormCutting, TypeCutting_ID, (Select d.Content_POL From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Area, RootVolume, LiquidVolume From Pol_WoodVolume Order By SpecialPurpose_ID, TypeCutting_ID, FormCutting, Farm

-- query: devProject.qWoodAgriVol
Select ID, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, FormCutting, TypeCutting_ID, (Select d.Content_POL From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Area, RootVolume, LiquidVolume From Pol_WoodOnAgriculturalLandsVolume Order By SpecialPurpose_ID, TypeCutting_ID, FormCutting, Farm

-- query: devProject.qWoodAgriVol.empty
Select Count(*) as Empty, ID, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, FormCutting, TypeCutting_ID, (Select d.Content_POL From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, Farm_ID, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, Area, RootVolume, LiquidVolume From Pol_WoodOnAgriculturalLandsVolume Order By SpecialPurpose_ID, TypeCutting_ID, FormCutting, Farm

-- query: devProject.qWoodLoc
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, FormCutting, TypeCutting_ID, (Select d.Content_POL From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, Area, AverageVolume, Volume, SamplePercentage, ReforestationMethod From Pol_WoodLocation Order By SpecialPurpose_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, Tree_ID, FormCutting, TypeCutting

-- query: devProject.qWoodLoc.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, FormCutting, TypeCutting_ID, (Select d.Content_POL From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, Area, AverageVolume, Volume, SamplePercentage, ReforestationMethod From Pol_WoodLocation Order By SpecialPurpose_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, Tree_ID, FormCutting, TypeCutting

-- query: devProject.qWoodAgriLoc
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, FormCutting, TypeCutting_ID, (Select d.Content_POL From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, Area, AverageVolume, Volume, SamplePercentage, ReforestationMethod From Pol_WoodOnAgriculturalLandsLocation Order By SpecialPurpose_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, Tree_ID, FormCutting, TypeCutting

-- query: devProject.qWoodAgriLoc.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, SpecialPurpose_ID, (Select d.Content From d_SpecialPurposes d Where d.ID = SpecialPurpose_ID) as SpecialPurpose, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, FormCutting, TypeCutting_ID, (Select d.Content_POL From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, Area, AverageVolume, Volume, SamplePercentage, ReforestationMethod From Pol_WoodOnAgriculturalLandsLocation Order By SpecialPurpose_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, Tree_ID, FormCutting, TypeCutting

-- query: devProject.qResinVol
Select ID, Useful, Completion, Unprofitable, Maybe, Used, Finished From Pol_ResinVolume

-- query: devProject.qResinVol.empty
Select Count(*) as Empty, ID, Useful, Completion, Unprofitable, Maybe, Used, Finished From Pol_ResinVolume

-- query: devProject.qResinLoc
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Area, TypeHarvesting, ResinOutlet From Pol_ResinLocation

-- query: devProject.qResinLoc.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Area, TypeHarvesting, ResinOutlet From Pol_ResinLocation

-- query: devProject.qNonTmbVol
Select ID, Resource_ID, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, TypeResource, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Fund, FundAnnual From Pol_NonTimberVolume

-- query: devProject.qNonTmbVol.empty
Select Count(*) as Empty, ID, Resource_ID, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, TypeResource, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Fund, FundAnnual From Pol_NonTimberVolume

-- query: devProject.qNonTmbLoc
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Resource_ID, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, Area, TypeHarvesting, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_NonTimberLocation

-- query: devProject.qNonTmbLoc.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Resource_ID, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, Area, TypeHarvesting, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_NonTimberLocation

-- query: devProject.qFoodVol
Select ID, Resource_ID, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, TypeResource, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Fund, FundAnnual From Pol_FoodVolume

-- query: devProject.qFoodVol.empty
Select Count(*) as Empty, ID, Resource_ID, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, TypeResource, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Fund, FundAnnual From Pol_FoodVolume

-- query: devProject.qFoodLoc
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Resource_ID, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, Area, TypeHarvesting, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_FoodLocation

-- query: devProject.qFoodLoc.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Resource_ID, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, Area, TypeHarvesting, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_FoodLocation

-- query: devProject.qHuntVol
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_HuntVolume

-- query: devProject.qHuntVol.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_HuntVolume

-- query: devProject.qHuntMes
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Measure_ID, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_HuntMeasure

-- query: devProject.qHuntMes.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Measure_ID, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_HuntMeasure

-- query: devProject.qAgriVol
Select ID, Resource_ID, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, TypeResource, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Fund, FundAnnual From Pol_AgriVolume

-- query: devProject.qAgriVol.empty
Select Count(*) as Empty, ID, Resource_ID, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, TypeResource, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Fund, FundAnnual From Pol_AgriVolume

-- query: devProject.qAgriMes
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Measure_ID, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_AgriMeasure

-- query: devProject.qAgriMes.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Measure_ID, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_AgriMeasure

-- query: devProject.qFishChr
Select ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_FishCharacteristics

-- query: devProject.qFishChr.empty
Select Count(*) as Empty, ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_FishCharacteristics

-- query: devProject.qFishLoc
Select ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_FishLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qFishLoc.empty
Select Count(*) as Empty, ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_FishLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qResChr
Select ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_ResearchCharacteristics

-- query: devProject.qResChr.empty
Select Count(*) as Empty, ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_ResearchCharacteristics

-- query: devProject.qResMes
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Measure_ID, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_ResearchMeasure

-- query: devProject.qResMes.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Measure_ID, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_ResearchMeasure

-- query: devProject.qRecTree
Select ID, Number, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Age, Condition, Diameter, Height From Pol_RecreationTreeRegister

-- query: devProject.qRecTree.empty
Select Count(*) as Empty, ID, Number, Tree_ID, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, Age, Condition, Diameter, Height From Pol_RecreationTreeRegister

-- query: devProject.qRecCLoc
Select ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_RecreationLocationCapital Order By Object_State, Object_ID, Object_Name

-- query: devProject.qRecCLoc.empty
Select Count(*) as Empty, ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_RecreationLocationCapital Order By Object_State, Object_ID, Object_Name

-- query: devProject.qRecNLoc
Select ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_RecreationLocationNonCapital Order By Object_State, Object_ID, Object_Name

-- query: devProject.qRecNLoc.empty
Select Count(*) as Empty, ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_RecreationLocationNonCapital Order By Object_State, Object_ID, Object_Name

-- query: devProject.qRecVol
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_RecreationVolume

-- query: devProject.qRecVol.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_RecreationVolume

-- query: devProject.qPlanChr
Select ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_PlantationCharacteristics

-- query: devProject.qPlanChr.empty
Select Count(*) as Empty, ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_PlantationCharacteristics

-- query: devProject.qPlanLoc
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, TypeWork, Area From Pol_PlantationLocation

-- query: devProject.qPlanLoc.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, TypeWork, Area From Pol_PlantationLocation

-- query: devProject.qNurChr
Select ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_NurserieCharacteristics

-- query: devProject.qNurChr.empty
Select Count(*) as Empty, ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_NurserieCharacteristics

-- query: devProject.qNurLoc
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, TypeWork, Area From Pol_NurserieLocation

-- query: devProject.qNurLoc.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, TypeWork, Area From Pol_NurserieLocation

-- query: devProject.qPlGrChr
Select ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_PlantGrowingCharacteristics

-- query: devProject.qPlGrChr.empty
Select Count(*) as Empty, ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_PlantGrowingCharacteristics

-- query: devProject.qPlGrMes
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Measure_ID, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_PlantGrowingMeasure

-- query: devProject.qPlGrMes.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Measure_ID, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, Area, UnitType_ID, (Select d.Content From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Volume From Pol_PlantGrowingMeasure

-- query: devProject.qGeoChr
Select ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_GeologyCharacteristics

-- query: devProject.qGeoChr.empty
Select Count(*) as Empty, ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_GeologyCharacteristics

-- query: devProject.qGeoLoc
Select ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_GeologyLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qGeoLoc.empty
Select Count(*) as Empty, ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_GeologyLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qGeoVol
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_GeologyVolume

-- query: devProject.qGeoVol.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_GeologyVolume

-- query: devProject.qGeoMes
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Measure_ID, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, Area, Year From Pol_GeologyMeasure

-- query: devProject.qGeoMes.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Measure_ID, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, Area, Year From Pol_GeologyMeasure

-- query: devProject.qHydChr
Select ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_HydroCharacteristics

-- query: devProject.qHydChr.empty
Select Count(*) as Empty, ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_HydroCharacteristics

-- query: devProject.qHydLoc
Select ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_HydroLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qHydLoc.empty
Select Count(*) as Empty, ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_HydroLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qHydVol
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_HydroVolume

-- query: devProject.qHydVol.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_HydroVolume

-- query: devProject.qLinChr
Select ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_LinearCharacteristics

-- query: devProject.qLinChr.empty
Select Count(*) as Empty, ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_LinearCharacteristics

-- query: devProject.qLinLoc
Select ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_LinearLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qLinLoc.empty
Select Count(*) as Empty, ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_LinearLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qLinVol
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_LinearVolume

-- query: devProject.qLinVol.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_LinearVolume

-- query: devProject.qTimChr
Select ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_TimberCharacteristics

-- query: devProject.qTimChr.empty
Select Count(*) as Empty, ID, TypeWork as typeWork, Characteristic as characteristic, Volume as volume From Pol_TimberCharacteristics

-- query: devProject.qTimLoc
Select ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_TimberLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qTimLoc.empty
Select Count(*) as Empty, ID, Object_ID, Object_Name, Object_State, (Select d.Content From d_ObjectStates d Where d.ID = Object_State) as State, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year From Pol_TimberLocation Order By Object_State, Object_ID, Object_Name

-- query: devProject.qTimVol
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_TimberVolume

-- query: devProject.qTimVol.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, Object_ID, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year From Pol_TimberVolume

-- query: devProject.qSurChr
Select ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, TypeWork as typeWork, Characteristic as characteristic, Volume as volume, Area From Pol_SurveyCharacteristics

-- query: devProject.qSurChr.empty
Select Count(*) as Empty, ID, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, Quarter, TaxationUnit, ObjNumber, TypeWork as typeWork, Characteristic as characteristic, Volume as volume, Area From Pol_SurveyCharacteristics

-- query: devProject.Pol_ObjectLocation.write
Insert Into Pol_ObjectLocation (Object_ID, Object_Name, Object_State, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, ObjNumber, Area, Length, Measure_ID, Measure_Name, Characteristic, Year) Values (:NEW_Object_ID, :NEW_Object_Name, :NEW_Object_State, :NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_ObjNumber, :NEW_Area, :NEW_Length, :NEW_Measure_ID, :NEW_Measure_Name, :NEW_Characteristic, :NEW_Year);
Select Last_Insert_Autogen() AS ID;
Update Pol_ObjectLocation Set Object_ID = :NEW_Object_ID, Object_Name = :NEW_Object_Name, Object_State = :NEW_Object_State, Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, ObjNumber = :NEW_ObjNumber, Area = :NEW_Area, Length = :NEW_Length, Measure_ID = :NEW_Measure_ID, Measure_Name = :NEW_Measure_Name, Characteristic = :NEW_Characteristic, Year = :NEW_Year Where ID = :OLD_ID;
Select ID From Pol_ObjectLocation Where ID = :NEW_ID;
Delete From Pol_ObjectLocation Where ID = :OLD_ID

-- query: devProject.Pol_ObjectVolume.write
Insert Into Pol_ObjectVolume (Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, ObjNumber, Object_ID, Area, RootVolume, RootConiferVolume, LiquidVolume, LiquidConiferVolume, Year) Values (:NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_ObjNumber, :NEW_Object_ID, :NEW_Area, :NEW_RootVolume, :NEW_RootConiferVolume, :NEW_LiquidVolume, :NEW_LiquidConiferVolume, :NEW_Year);
Select Last_Insert_Autogen() AS ID;
Update Pol_ObjectVolume Set Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, ObjNumber = :NEW_ObjNumber, Object_ID = :NEW_Object_ID, Area = :NEW_Area, RootVolume = :NEW_RootVolume, RootConiferVolume = :NEW_RootConiferVolume, LiquidVolume = :NEW_LiquidVolume, LiquidConiferVolume = :NEW_LiquidConiferVolume, Year = :NEW_Year Where ID = :OLD_ID;
Select ID From Pol_ObjectVolume Where ID = :NEW_ID;
Delete From Pol_ObjectVolume Where ID = :OLD_ID

-- query: devProject.Pol_FishCharacteristics.write
Insert Into Pol_FishCharacteristics (TypeWork, Characteristic, Volume) Values (:NEW_TypeWork, :NEW_Characteristic, :NEW_Volume);
Select Last_Insert_Autogen() AS ID;
Update Pol_FishCharacteristics Set TypeWork = :NEW_TypeWork, Characteristic = :NEW_Characteristic, Volume = :NEW_Volume Where ID = :OLD_ID;
Select ID From Pol_FishCharacteristics Where ID = :NEW_ID;
Delete From Pol_FishCharacteristics Where ID = :OLD_ID

-- query: devProject.Pol_HuntMeasure.write
Insert Into Pol_HuntMeasure (Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, ObjNumber, Measure_ID, Area, UnitType_ID, Volume) Values (:NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_ObjNumber, :NEW_Measure_ID, :NEW_Area, :NEW_UnitType_ID, :NEW_Volume);
Select Last_Insert_Autogen() AS ID;
Update Pol_HuntMeasure Set Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, ObjNumber = :NEW_ObjNumber, Measure_ID = :NEW_Measure_ID, Area = :NEW_Area, UnitType_ID = :NEW_UnitType_ID, Volume = :NEW_Volume Where ID = :OLD_ID;
Select ID From Pol_HuntMeasure Where ID = :NEW_ID;
Delete From Pol_HuntMeasure Where ID = :OLD_ID

-- query: devProject.Pol_FoodVolume.write
Insert Into Pol_FoodVolume (Resource_ID, TypeResource, Area, UnitType_ID, Fund, FundAnnual) Values (:NEW_Resource_ID, :NEW_TypeResource, :NEW_Area, :NEW_UnitType_ID, :NEW_Fund, :NEW_FundAnnual);
Select Last_Insert_Autogen() AS ID;
Update Pol_FoodVolume Set Resource_ID = :NEW_Resource_ID, TypeResource = :NEW_TypeResource, Area = :NEW_Area, UnitType_ID = :NEW_UnitType_ID, Fund = :NEW_Fund, FundAnnual = :NEW_FundAnnual Where ID = :OLD_ID;
Select ID From Pol_FoodVolume Where ID = :NEW_ID;
Delete From Pol_FoodVolume Where ID = :OLD_ID

-- query: devProject.Pol_FoodLocation.write
Insert Into Pol_FoodLocation (Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, ObjNumber, Resource_ID, Area, TypeHarvesting, UnitType_ID, Volume) Values (:NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_ObjNumber, :NEW_Resource_ID, :NEW_Area, :NEW_TypeHarvesting, :NEW_UnitType_ID, :NEW_Volume);
Select Last_Insert_Autogen() AS ID;
Update Pol_FoodLocation Set Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, ObjNumber = :NEW_ObjNumber, Resource_ID = :NEW_Resource_ID, Area = :NEW_Area, TypeHarvesting = :NEW_TypeHarvesting, UnitType_ID = :NEW_UnitType_ID, Volume = :NEW_Volume Where ID = :OLD_ID;
Select ID From Pol_FoodLocation Where ID = :NEW_ID;
Delete From Pol_FoodLocation Where ID = :OLD_ID

-- query: devProject.Pol_PlantationLocation.write
Insert Into Pol_PlantationLocation (Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, ObjNumber, TypeWork, Area) Values (:NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_ObjNumber, :NEW_TypeWork, :NEW_Area);
Select Last_Insert_Autogen() AS ID;
Update Pol_PlantationLocation Set Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, ObjNumber = :NEW_ObjNumber, TypeWork = :NEW_TypeWork, Area = :NEW_Area Where ID = :OLD_ID;
Select ID From Pol_PlantationLocation Where ID = :NEW_ID;
Delete From Pol_PlantationLocation Where ID = :OLD_ID

-- query: devProject.Pol_WoodVolume.write
Insert Into Pol_WoodVolume (SpecialPurpose_ID, FormCutting, TypeCutting_ID, Farm_ID, Area, RootVolume, LiquidVolume) Values (:NEW_SpecialPurpose_ID, :NEW_FormCutting, :NEW_TypeCutting_ID, :NEW_Farm_ID, :NEW_Area, :NEW_RootVolume, :NEW_LiquidVolume);
Select Last_Insert_Autogen() AS ID;
Update Pol_WoodVolume Set SpecialPurpose_ID = :NEW_SpecialPurpose_ID, FormCutting = :NEW_FormCutting, TypeCutting_ID = :NEW_TypeCutting_ID, Farm_ID = :NEW_Farm_ID, Area = :NEW_Area, RootVolume = :NEW_RootVolume, LiquidVolume = :NEW_LiquidVolume Where ID = :OLD_ID;
Select ID From Pol_WoodVolume Where ID = :NEW_ID;
Delete From Pol_WoodVolume Where ID = :OLD_ID

-- query: devProject.Pol_WoodLocation.write
Insert Into Pol_WoodLocation (Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, ObjNumber, SpecialPurpose_ID, Tree_ID, FormCutting, TypeCutting_ID, Area, AverageVolume, Volume, SamplePercentage, ReforestationMethod) Values (:NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_ObjNumber, :NEW_SpecialPurpose_ID, :NEW_Tree_ID, :NEW_FormCutting, :NEW_TypeCutting_ID, :NEW_Area, :NEW_AverageVolume, :NEW_Volume, :NEW_SamplePercentage, :NEW_ReforestationMethod);
Select Last_Insert_Autogen() AS ID;
Update Pol_WoodLocation Set Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, ObjNumber = :NEW_ObjNumber, SpecialPurpose_ID = :NEW_SpecialPurpose_ID, Tree_ID = :NEW_Tree_ID, FormCutting = :NEW_FormCutting, TypeCutting_ID = :NEW_TypeCutting_ID, Area = :NEW_Area, AverageVolume = :NEW_AverageVolume, Volume = :NEW_Volume, SamplePercentage = :NEW_SamplePercentage, ReforestationMethod = :NEW_ReforestationMethod Where ID = :OLD_ID;
Select ID From Pol_WoodLocation Where ID = :NEW_ID;
Delete From Pol_WoodLocation Where ID = :OLD_ID

-- query: devProject.Pol_Prevention.write
Insert Into Pol_Prevention (Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, ObjNumber, SpecialPurpose_ID, TreatmentTtrees, TreatmentTtreesAnnual, PesticideApplication, PesticideApplicationAnnual, FertilizerUse, FertilizerUseAnnual, ImprovingConditions, ImprovingConditionsAnnual, HabitatProtection, HabitatProtectionAnnual, Sowing, SowingAnnual, UsePheromones, UsePheromonesAnnual) Values (:NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_ObjNumber, :NEW_SpecialPurpose_ID, :NEW_TreatmentTtrees, :NEW_TreatmentTtreesAnnual, :NEW_PesticideApplication, :NEW_PesticideApplicationAnnual, :NEW_FertilizerUse, :NEW_FertilizerUseAnnual, :NEW_ImprovingConditions, :NEW_ImprovingConditionsAnnual, :NEW_HabitatProtection, :NEW_HabitatProtectionAnnual, :NEW_Sowing, :NEW_SowingAnnual, :NEW_UsePheromones, :NEW_UsePheromonesAnnual);
Select Last_Insert_Autogen() AS ID;
Update Pol_Prevention Set Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, ObjNumber = :NEW_ObjNumber, SpecialPurpose_ID = :NEW_SpecialPurpose_ID, TreatmentTtrees = :NEW_TreatmentTtrees, TreatmentTtreesAnnual = :NEW_TreatmentTtreesAnnual, PesticideApplication = :NEW_PesticideApplication, PesticideApplicationAnnual = :NEW_PesticideApplicationAnnual, FertilizerUse = :NEW_FertilizerUse, FertilizerUseAnnual = :NEW_FertilizerUseAnnual, ImprovingConditions = :NEW_ImprovingConditions, ImprovingConditionsAnnual = :NEW_ImprovingConditionsAnnual, HabitatProtection = :NEW_HabitatProtection, HabitatProtectionAnnual = :NEW_HabitatProtectionAnnual, Sowing = :NEW_Sowing, SowingAnnual = :NEW_SowingAnnual, UsePheromones = :NEW_UsePheromones, UsePheromonesAnnual = :NEW_UsePheromonesAnnual Where ID = :OLD_ID;
Select ID From Pol_Prevention Where ID = :NEW_ID;
Delete From Pol_Prevention Where ID = :OLD_ID

-- query: devProject.Pol_FireCharacteristics.write
Insert Into Pol_FireCharacteristics (Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, ObjNumber, AreaFireClasses_1, AreaFireClasses_2, AreaFireClasses_3, AreaFireClasses_4, AreaFireClasses_5, MiddleClass) Values (:NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_ObjNumber, :NEW_AreaFireClasses_1, :NEW_AreaFireClasses_2, :NEW_AreaFireClasses_3, :NEW_AreaFireClasses_4, :NEW_AreaFireClasses_5, :NEW_MiddleClass);
Select Last_Insert_Autogen() AS ID;
Update Pol_FireCharacteristics Set Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, ObjNumber = :NEW_ObjNumber, AreaFireClasses_1 = :NEW_AreaFireClasses_1, AreaFireClasses_2 = :NEW_AreaFireClasses_2, AreaFireClasses_3 = :NEW_AreaFireClasses_3, AreaFireClasses_4 = :NEW_AreaFireClasses_4, AreaFireClasses_5 = :NEW_AreaFireClasses_5, MiddleClass = :NEW_MiddleClass Where ID = :OLD_ID;
Select ID From Pol_FireCharacteristics Where ID = :NEW_ID;
Delete From Pol_FireCharacteristics Where ID = :OLD_ID

-- ---------------------------------------------------------------------------------------------
-- Forest use report dialog (the texts the dialog builds; the row statements come from the
-- table's own column list) and the skeleton's own statements

-- query: useReport.qHdr.dialog
Select h.*, (Select d.Content From d_Subjects d Where d.ID = Subject_ID) as Subject, (Select d.Content From d_ExAuthorities d Where d.ID = ExAuthority_ID) as ExAuthority, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, (Select Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) From Partners p Where p.ID = Partner_ID) as Signer_Name, (Select Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(d.Doc_Date, "")) From Documents d Where d.ID = Contract_ID) as Contract, (Select d.Doc_Name From Documents d Where d.ID = Contract_ID) as Contract_Name, (Select Trim(ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "")) From Documents d Where d.ID = Contract_ID) as Contract_Number, (Select d.Doc_Date From Documents d Where d.ID = Contract_ID) as Contract_Date From FUR_Header h

-- query: useReport.qHdrUSQL.dialog
Insert Into FUR_Header (FurNumber, DateBegin, DateEnd, Subject_ID, ExAuthority_ID, Forestry_ID, Partner_ID, Signer_Date, Contract_ID, Contract_RegNumber, Contract_RegDate) Values (:NEW_FurNumber, :NEW_DateBegin, :NEW_DateEnd, :NEW_Subject_ID, :NEW_ExAuthority_ID, :NEW_Forestry_ID, :NEW_Partner_ID, :NEW_Signer_Date, :NEW_Contract_ID, :NEW_Contract_RegNumber, :NEW_Contract_RegDate);
Select Last_Insert_Autogen() AS ID;
Update FUR_Header Set FurNumber = :NEW_FurNumber, DateBegin = :NEW_DateBegin, DateEnd = :NEW_DateEnd, Subject_ID = :NEW_Subject_ID, ExAuthority_ID = :NEW_ExAuthority_ID, Forestry_ID = :NEW_Forestry_ID, Partner_ID = :NEW_Partner_ID, Signer_Date = :NEW_Signer_Date, Contract_ID = :NEW_Contract_ID, Contract_RegNumber = :NEW_Contract_RegNumber, Contract_RegDate = :NEW_Contract_RegDate Where ID = :OLD_ID;
Delete From FUR_Header Where ID = :OLD_ID;
Select h.*, (Select d.Content From d_Subjects d Where d.ID = Subject_ID) as Subject, (Select d.Content From d_ExAuthorities d Where d.ID = ExAuthority_ID) as ExAuthority, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, (Select Trim(ifnull(p.Emp_LastName, "") || " " || ifnull(p.Emp_FirstName, "") || " " || ifnull(p.Emp_Partmonic, "")) From Partners p Where p.ID = Partner_ID) as Signer_Name, (Select Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(d.Doc_Date, "")) From Documents d Where d.ID = Contract_ID) as Contract, (Select d.Doc_Name From Documents d Where d.ID = Contract_ID) as Contract_Name, (Select Trim(ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "")) From Documents d Where d.ID = Contract_ID) as Contract_Number, (Select d.Doc_Date From Documents d Where d.ID = Contract_ID) as Contract_Date From FUR_Header h Where ID = :OLD_ID

-- query: useReport.qDocList
Select d.ID, Trim(ifnull(d.Doc_Name, "") || " " || ifnull(d.Doc_Series, "") || " №" || ifnull(d.Doc_Number, "") || " от " || ifnull(d.Doc_Date, "")) as Content From Documents d Where d.Doc_Type in (1, 2)

-- query: useReport.qWH.dialog
Select w.*, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, (Select d.Content From d_FormCuttings d Where d.ID = FormCutting_ID) as FormCutting, (Select d.Content From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, (Select d.Content From d_Woods d Where d.ID = Wood_ID) as Wood, (Select d.Content From d_Sortiments d Where d.ID = Sortiment_ID) as Sortiment From FUR_WoodHarvesting w Order By Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, CuttingArea

-- query: useReport.qWHUSQL.dialog
Insert Into FUR_WoodHarvesting (Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, CuttingArea, AreaSquare, AreaCutting, Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID, Wood_ID, Sortiment_ID, Value, Note) Values (:NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_CuttingArea, :NEW_AreaSquare, :NEW_AreaCutting, :NEW_Farm_ID, :NEW_FormCutting_ID, :NEW_TypeCutting_ID, :NEW_Tree_ID, :NEW_Wood_ID, :NEW_Sortiment_ID, :NEW_Value, :NEW_Note);
Select Last_Insert_Autogen() AS ID;
Update FUR_WoodHarvesting Set Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, CuttingArea = :NEW_CuttingArea, AreaSquare = :NEW_AreaSquare, AreaCutting = :NEW_AreaCutting, Farm_ID = :NEW_Farm_ID, FormCutting_ID = :NEW_FormCutting_ID, TypeCutting_ID = :NEW_TypeCutting_ID, Tree_ID = :NEW_Tree_ID, Wood_ID = :NEW_Wood_ID, Sortiment_ID = :NEW_Sortiment_ID, Value = :NEW_Value, Note = :NEW_Note Where ID = :OLD_ID;
Delete From FUR_WoodHarvesting Where ID = :OLD_ID;
Select w.*, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, (Select d.Content From d_FormCuttings d Where d.ID = FormCutting_ID) as FormCutting, (Select d.Content From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, (Select d.Content From d_Woods d Where d.ID = Wood_ID) as Wood, (Select d.Content From d_Sortiments d Where d.ID = Sortiment_ID) as Sortiment From FUR_WoodHarvesting w Where ID = :OLD_ID

-- query: useReport.qNotWH.dialog
Select n.*, (Select d.Content From d_UsageTypes d Where d.ID = UsageType_ID) as UsageType, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, (Select d.ShortName From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType From FUR_NotWoodHarvesting n Order By UsageType_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit

-- query: useReport.qNotWHUSQL.dialog
Insert Into FUR_NotWoodHarvesting (UsageType_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Area, Resource_ID, UnitType_ID, Volume) Values (:NEW_UsageType_ID, :NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_Area, :NEW_Resource_ID, :NEW_UnitType_ID, :NEW_Volume);
Select Last_Insert_Autogen() AS ID;
Update FUR_NotWoodHarvesting Set UsageType_ID = :NEW_UsageType_ID, Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, Area = :NEW_Area, Resource_ID = :NEW_Resource_ID, UnitType_ID = :NEW_UnitType_ID, Volume = :NEW_Volume Where ID = :OLD_ID;
Delete From FUR_NotWoodHarvesting Where ID = :OLD_ID;
Select n.*, (Select d.Content From d_UsageTypes d Where d.ID = UsageType_ID) as UsageType, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, (Select d.Content From d_Resources d Where d.ID = Resource_ID) as Resource, (Select d.ShortName From d_UnitTypes d Where d.ID = UnitType_ID) as UnitType From FUR_NotWoodHarvesting n Where ID = :OLD_ID

-- query: useReport.qMeas.dialog
Select m.*, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, (Select d.Content From d_FormCuttings d Where d.ID = FormCutting_ID) as FormCutting, (Select d.Content From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, (Select d.Content From d_Woods d Where d.ID = Wood_ID) as Wood, (Select d.Content From d_Sortiments d Where d.ID = Sortiment_ID) as Sortiment From FUR_Measures m Order By Measure_ID, Object_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, CuttingArea

-- query: useReport.qMeasUSQL.dialog
Insert Into FUR_Measures (Measure_ID, Object_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, CuttingArea, Area, Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID, Wood_ID, Sortiment_ID, Value, CommercialValue) Values (:NEW_Measure_ID, :NEW_Object_ID, :NEW_Forestry_ID, :NEW_SubForestry_ID, :NEW_Tract_ID, :NEW_Quarter, :NEW_TaxationUnit, :NEW_CuttingArea, :NEW_Area, :NEW_Farm_ID, :NEW_FormCutting_ID, :NEW_TypeCutting_ID, :NEW_Tree_ID, :NEW_Wood_ID, :NEW_Sortiment_ID, :NEW_Value, :NEW_CommercialValue);
Select Last_Insert_Autogen() AS ID;
Update FUR_Measures Set Measure_ID = :NEW_Measure_ID, Object_ID = :NEW_Object_ID, Forestry_ID = :NEW_Forestry_ID, SubForestry_ID = :NEW_SubForestry_ID, Tract_ID = :NEW_Tract_ID, Quarter = :NEW_Quarter, TaxationUnit = :NEW_TaxationUnit, CuttingArea = :NEW_CuttingArea, Area = :NEW_Area, Farm_ID = :NEW_Farm_ID, FormCutting_ID = :NEW_FormCutting_ID, TypeCutting_ID = :NEW_TypeCutting_ID, Tree_ID = :NEW_Tree_ID, Wood_ID = :NEW_Wood_ID, Sortiment_ID = :NEW_Sortiment_ID, Value = :NEW_Value, CommercialValue = :NEW_CommercialValue Where ID = :OLD_ID;
Delete From FUR_Measures Where ID = :OLD_ID;
Select m.*, (Select d.Content From d_Measures d Where d.ID = Measure_ID) as Measure, (Select d.Content From d_Objects d Where d.ID = Object_ID) as Object, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as Forestry, (Select d.Content From d_SubForestries d Where d.ID = SubForestry_ID) as SubForestry, (Select d.Content From d_Tracts d Where d.ID = Tract_ID) as Tract, (Select d.Content From d_Farms d Where d.ID = Farm_ID) as Farm, (Select d.Content From d_FormCuttings d Where d.ID = FormCutting_ID) as FormCutting, (Select d.Content From d_TypeCuttings d Where d.ID = TypeCutting_ID) as TypeCutting, (Select d.Content From d_Trees d Where d.ID = Tree_ID) as Tree, (Select d.Content From d_Woods d Where d.ID = Wood_ID) as Wood, (Select d.Content From d_Sortiments d Where d.ID = Sortiment_ID) as Sortiment From FUR_Measures m Where ID = :OLD_ID

-- query: useReport.qAtt.dialog
Select ID, Attachment_ID, (Select d.File_Name From Documents d Where d.ID = Attachment_ID) as Attachment From FUR_Attachments Order By ID

-- query: useReport.qAttUSQL.dialog
Insert Into FUR_Attachments (Attachment_ID) Values (:NEW_Attachment_ID);
Select Last_Insert_Autogen() AS ID;
Update FUR_Attachments Set Attachment_ID = :NEW_Attachment_ID Where ID = :OLD_ID;
Delete From FUR_Attachments Where ID = :OLD_ID;
Select ID, Attachment_ID, (Select d.File_Name From Documents d Where d.ID = Attachment_ID) as Attachment From FUR_Attachments Where ID = :OLD_ID


-- query: skeleton.updateColumns
Select name From pragma_table_info(:T)

-- query: skeleton.boundPickers
Select ID, Content, (Select d.Content From d_LandTypes d Where d.ID = LandType_ID) as LandType, ID From d_ExAuthorities Where Subject_ID = :Subject_ID Order By Content;
Select ID, Content, LandType_name, ID From d_Forestries Where Subject_ID = :Subject_ID and ID = :ID Order By Content;
Select ID, Content, ID From d_SubForestries Where Forestry_ID = :Forestry_ID Order By Content;
Select ID, Content, ID From d_Tracts Where SubForestry_ID = :SubForestry_ID Order By Content

-- query: skeleton.pasteInsert
Insert Into FUR_WoodHarvesting (Forestry_ID,SubForestry_ID,Tract_ID,Quarter,AreaSquare) Values(:P1,:P2,:P3,:P4,:P5);
Delete From FUR_WoodHarvesting
