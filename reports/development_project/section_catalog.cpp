/*
 * Holds the catalogue of the development project's section tables and derives each table's SQL and
 * grid layout from its entry. Each entry gives a page, a short name, a table, a compact column
 * list, optional extra select items, an order and a grid layout string. ColumnsOf expands the
 * column list, and SelectOf, StatementOf and UpdateStatementsOf build from that expansion the
 * plain select, the ordered select, and the insert, modify, delete and row-refetch statements.
 * GridColumnsOf parses the grid string into column specs with footers, read-only marks and picker
 * buttons, and FooterRowsOf counts the footer rows those specs need. The catalogue is one
 * function-local static, so every entry pointer handed out here stays valid for the rest of the
 * program.
 */
#include "reports/development_project/section_catalog.h"

#include <QHash>
#include <QRegularExpression>

namespace pol {

namespace {

// Families of tables that share their columns.
#define POL_WORK "TypeWork=typeWork,Characteristic=characteristic,Volume=volume"
// Column lists are comma-separated tokens. "L" stands for the six location columns, "col=alias"
// selects a column under another name, and a trailing '!' keeps the column out of the dictionary
// lookups. Here Object_ID! and Measure_ID! sit beside their own stored Object_Name and
// Measure_Name texts, so no Object or Measure lookup column is added for them.
#define POL_OBJLOC                                                                               \
    "Object_ID!,Object_Name,Object_State,L,Area,Length,Measure_ID!,Measure_Name,Characteristic," \
    "Year"
// Sorts by the stored Object_State value, then by the raw object ID, then by name.
#define POL_OBJLOC_ORDER "Object_State, Object_ID, Object_Name"
// Object_ID has no '!' here, so the select gains the Object lookup text that the G_OBJVOL heading
// "Object" shows.
#define POL_OBJVOL \
    "L,Object_ID,Area,RootVolume,RootConiferVolume,LiquidVolume,LiquidConiferVolume,Year"
// Measure_ID and UnitType_ID are looked up, giving the Measure and UnitType texts that G_MEAS
// displays.
#define POL_MEAS "L,Measure_ID,Area,UnitType_ID,Volume"
// Resource_ID is looked up into the Resource text; TypeResource, Fund and FundAnnual are stored as
// they are.
#define POL_RESVOL "Resource_ID,TypeResource,Area,UnitType_ID,Fund,FundAnnual"
// TypeHarvesting is a stored value rather than a dictionary reference, so it gets no lookup
// column.
#define POL_RESLOC "L,Resource_ID,Area,TypeHarvesting,UnitType_ID,Volume"
// Farm_ID, SpecialPurpose_ID and TypeCutting_ID are looked up; FormCutting is stored directly,
// which is why the grid names it as it is.
#define POL_WOODVOL \
    "SpecialPurpose_ID,FormCutting,TypeCutting_ID,Farm_ID,Area,RootVolume,LiquidVolume"
// Farm here is the lookup alias that SelectOf produces for Farm_ID, so the order sorts by the
// farm's text and not by its key.
#define POL_WOODVOL_ORDER "SpecialPurpose_ID, TypeCutting_ID, FormCutting, Farm"
// The "L" in the middle expands to the six location columns, which is what lets POL_WOODLOC_ORDER
// sort by Forestry_ID, SubForestry_ID, Tract_ID and Quarter.
#define POL_WOODLOC                                                                     \
    "SpecialPurpose_ID,L,Tree_ID,FormCutting,TypeCutting_ID,Area,AverageVolume,Volume," \
    "SamplePercentage,ReforestationMethod"
// Mixes stored keys with the TypeCutting lookup alias, so rows group by purpose and place before
// the cutting's text.
#define POL_WOODLOC_ORDER                                                                       \
    "SpecialPurpose_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, Tree_ID, FormCutting, " \
    "TypeCutting"

// Grid layouts shared by several sections.
#define G_WORK                                                                                                                     \
    "typeWork=Вид проектируемых работ;characteristic=Характеристика и обоснование " \
    "проектируемых работ;volume=Объем проектируемых работ"
// Grid strings are ';'-separated items "Field=Heading|flag|…", with "L" expanding to the location
// grid columns. The three arguments are string literals spliced in by literal concatenation, so
// each location table chooses its own area, length and year headings (LinLoc passes metre units).
#define G_OBJLOC(area, length, year)                                                                               \
    "State=Статус объекта;Object_Name=Наименование объекта, строения, сооружения;L;Area=" area                     \
    ";Length=" length                                                                                              \
    ";Measure_Name=Проектируемые мероприятия;Characteristic=Характеристика " \
    "объекта;Year=" year
// The area heading is the only part that varies; LinVol passes a heading in square metres, the
// other volume tables a plain one.
#define G_OBJVOL(area)                                                                                                         \
    "L;Object=Наименование объекта, строения, сооружения;Area=" area                                                           \
    ";RootVolume=Объем рубок (корн.), м3;RootConiferVolume=Объем рубок (корню хвойные), " \
    "м3;LiquidVolume=Объем рубок (ликвид.), м3;LiquidConiferVolume=Объем рубок (ликв. "        \
    "хвойные), м3;Year=Год прове- дения"
// Only the area heading is a parameter; every current use passes the same hectare heading.
#define G_RESVOL(area)                                                                                                        \
    "Resource=Вид ресурса;TypeResource=Детальное описание вида;Area=" area                                                    \
    ";UnitType=Ед. изм.;Fund=Фонд всего;FundAnnual=Проектируемые ежегодные объемы " \
    "заготовки"
// Shared by the non-timber and food location tables, whose columns come from POL_RESLOC.
#define G_RESLOC                                                                                                                      \
    "L;Resource=Вид недревесного лесного ресурса;Area=Площадь, га;TypeHarvesting=Способ " \
    "заготовки;UnitType=Ед. изм.;Volume=Объем заготовки"
// Used by ResMes and PlGrMes; HuntMes and AgriMes spell out their own headings instead.
#define G_MEAS "L;Measure=Проектируемые мероприятия;Area=Площадь, га;UnitType=Ед. изм.;Volume=Объем"
// The T flag on SpecialPurpose puts a fixed total label in its footer, and each S flag adds a
// summing footer to that column.
#define G_WOODVOL                                                                                                             \
    "SpecialPurpose=Целевое назначение лесов|T;TypeCutting=Вид рубки;FormCutting=Форма "   \
    "рубки;Farm=Хозяйство;Area=Площадь, га|S;RootVolume=Запас (корневой), тыс. м3|S;" \
    "LiquidVolume=Запас (ликвидный), тыс. м3|S"
// Only Volume gets a summing footer here; the per-hectare average and the sample percentage are
// not totalled.
#define G_WOODLOC                                                                                                                   \
    "SpecialPurpose=Целевое назначение лесов|T;L;Tree=Преобладающая порода;FormCutting="   \
    "Форма рубки;TypeCutting=Вид рубки;Area=Площадь, га;AverageVolume=Запас средний на 1 " \
    "га, м3;Volume=Запас на выделе, м3|S;SamplePercentage=% выборки;ReforestationMethod="                   \
    "Планируемый способ лесовосстановления"
// The plantation and nursery locations keep the kind of works planned on each unit (filed as
// typeWork), not a length: their heading names what the column holds.
#define G_LOCWORK "L;TypeWork=Вид проектируемых работ;Area=Площадь, га"
// Each of the five headings ends in the same %1 marker, so a single QString::arg call would append
// the same suffix to all of them.
#define G_REFPLAN_VALUES                                                                                                  \
    "Synthetic=Итого искусственное%1;Sowing=в т.ч. Посев%1;Landing=в т.ч. Посадка%1;" \
    "Combined=Комбинир. лесовосст.%1;FNatural=Естественное лесовосст.%1"

// Extra select items for the fire classes. Area is the sum of the five class areas with nulls
// counted as 0. Percent_N is class N's share of that sum over the whole table, and 100.0 forces a
// fractional division. Example: a row with classes 10, 20, 0, 0, 0 in a table totalling 200 gets
// Area 30, Percent_1 5 and Percent_2 10. A null class area leaves its percent null.
const char* const kFireCharExtras =
    "ifnull(t.AreaFireClasses_1, 0) + ifnull(t.AreaFireClasses_2, 0) + "
    "ifnull(t.AreaFireClasses_3, 0) + ifnull(t.AreaFireClasses_4, 0) + "
    "ifnull(t.AreaFireClasses_5, 0) as Area, "
    "t.AreaFireClasses_1 * 100.0 / (Select Sum(ifnull(a.AreaFireClasses_1, 0) + "
    "ifnull(a.AreaFireClasses_2, 0) + ifnull(a.AreaFireClasses_3, 0) + "
    "ifnull(a.AreaFireClasses_4, 0) + ifnull(a.AreaFireClasses_5, 0)) From "
    "Pol_FireCharacteristics a) as Percent_1, "
    "t.AreaFireClasses_2 * 100.0 / (Select Sum(ifnull(a.AreaFireClasses_1, 0) + "
    "ifnull(a.AreaFireClasses_2, 0) + ifnull(a.AreaFireClasses_3, 0) + "
    "ifnull(a.AreaFireClasses_4, 0) + ifnull(a.AreaFireClasses_5, 0)) From "
    "Pol_FireCharacteristics a) as Percent_2, "
    "t.AreaFireClasses_3 * 100.0 / (Select Sum(ifnull(a.AreaFireClasses_1, 0) + "
    "ifnull(a.AreaFireClasses_2, 0) + ifnull(a.AreaFireClasses_3, 0) + "
    "ifnull(a.AreaFireClasses_4, 0) + ifnull(a.AreaFireClasses_5, 0)) From "
    "Pol_FireCharacteristics a) as Percent_3, "
    "t.AreaFireClasses_4 * 100.0 / (Select Sum(ifnull(a.AreaFireClasses_1, 0) + "
    "ifnull(a.AreaFireClasses_2, 0) + ifnull(a.AreaFireClasses_3, 0) + "
    "ifnull(a.AreaFireClasses_4, 0) + ifnull(a.AreaFireClasses_5, 0)) From "
    "Pol_FireCharacteristics a) as Percent_4, "
    "t.AreaFireClasses_5 * 100.0 / (Select Sum(ifnull(a.AreaFireClasses_1, 0) + "
    "ifnull(a.AreaFireClasses_2, 0) + ifnull(a.AreaFireClasses_3, 0) + "
    "ifnull(a.AreaFireClasses_4, 0) + ifnull(a.AreaFireClasses_5, 0)) From "
    "Pol_FireCharacteristics a) as Percent_5";

// Each entry is {page, short name, table, column list, extra select items, order, grid layout}.
// DSPurp's extras reach the protection group through two nested lookups and give each row's share
// of the total area. LandCat's Total counts Synthetic, Combined and FNatural, with nulls as 0.
// Example: Synthetic 10 (Sowing 4, Landing 6), Combined 2 and FNatural 3 give Total 15.
const std::vector<SectionTable>& catalogue() {
    // Built once on the first call. The entries carry the same names, in the same order, as
    // POL_SECTION_QUERIES in the data module's header, which declares one query member per name.
    // Page 27 has two entries.
    static const std::vector<SectionTable> tables = {
        {2, "ListQTUnit", "Pol_ListQuartersTaxationUnit", "L,Area", "", "",
         "Forestry=Лесничество;SubForestry=Участковое лесничество;Tract=Наименование "
         "урочища;Quarter=N лесного квартала;TaxationUnit=N л/т выдела;Area=Площадь, га"},
        {3, "LandPlots", "Pol_ListLandPlots",
         "Subject_ID,Region_ID,Cadastral_Number,Area,AreaCoveredForest", "", "", ""},
        {4, "DSPurp", "Pol_DistributionSpecialPurpose",
         "SpecialPurpose_ID,ProtectionCategory_ID,Area",
         "(Select pg.Content From d_ProtectionGroups pg Where pg.ID = (Select "
         "pc.ProtectionGroup_ID From d_ProtectionCategories pc Where pc.ID = "
         "t.ProtectionCategory_ID)) as ProtectionGroup, ifnull(t.Area, 0) * 100.0 / (Select "
         "Sum(ifnull(a.Area, 0)) From Pol_DistributionSpecialPurpose a) as Percent",
         "SpecialPurpose_ID, ProtectionCategory_ID",
         "SpecialPurpose=Целевое назначение лесов|T;ProtectionCategory=Категория защитных "
         "лесов;Area=Площадь, га|S;Percent=Процент|S0.00|R"},
        {5, "AvTaxRates", "Pol_AverageTaxationRates",
         "SpecialPurpose_ID,Farm_ID,Tree_ID,Area,Age,Bonitet_ID,Completeness_ID,Volume,"
         "RipeAndOverripe,Growth,Composition",
         "", "SpecialPurpose_ID, Farm, Tree_ID",
         "SpecialPurpose=Целевое назначение лесов;Farm=Хозяйство;Tree=Преобладающая "
         "порода;Area=Площадь, га|S;Age=Возраст;Bonitet=Бонитет;Completeness=Полнота "
         "насаждения;Volume=Средний запас насажд. покрыт. лесом на 1 га, "
         "м.куб;RipeAndOverripe=Средний запас спелых и перест. насажд. на 1 га, "
         "м.куб;Growth=Средний прирост по запасу на 1 га, м.куб;Composition=Состав насаждения"},
        {6, "ForPlanLanPlot", "Pol_ForestPlantationsLandPlot",
         "Farm_ID,Tree_ID,Composition,Height,ForestVegetationCover,CrownDensityTreeTier,"
         "CrownDensitysShrubTier",
         "", "Farm, Tree_ID",
         "Farm=Хозяйство;Tree=Преобладающая порода;Composition=Состав "
         "насаждения;Height=Высота деревьев, м;ForestVegetationCover=Лесной растительный "
         "покров;CrownDensityTreeTier=Сомкнутость крон древесного "
         "яруса;CrownDensitysShrubTier=Сомкнутость крон кустарникового яруса"},
        {7, "ProtNatAr", "Pol_SpeciallyProtectedNaturalAreas",
         "SpeciallyProtectedNaturalArea,SecurityMode,Event,Position", "", "",
         "SpeciallyProtectedNaturalArea=Особо охраняемая природная "
         "территория;SecurityMode=Режим охраны;Event=Мероприятия по сохранениию "
         "объектов;Position=Расположение особо охраняемых природных территорий и объектов"},
        {8, "Contam", "Pol_Contamination", "L,Area,TypeContamination,UnitType_ID,Volume", "", "",
         "L;Area=Площадь, га;TypeContamination=Вид загрязнения;UnitType=Ед. "
         "изм.;Volume=Показатели загрязнения"},
        {9, "RareAn", "Pol_RarePlantsAnimals", "L,Area,Species,Restrictions,BasisProtection", "",
         "",
         "L;Area=Площадь, га;Species=Вид, "
         "порода;Restrictions=Ограничения;BasisProtection=Основание для охраны"},
        {10, "Survey", "Pol_Surveys", "SurveyMaterials,Requisites", "", "",
         "SurveyMaterials=Материалы изыскания или обследования;Requisites=Реквизиты"},
        {11, "Encumb", "Pol_Encumbrances", "TypeEncumbrance,BorderArea", "", "",
         "TypeEncumbrance=Вид обременения;BorderArea=Реквизиты"},
        {13, "ObjLoc", "Pol_ObjectLocation", POL_OBJLOC, "", POL_OBJLOC_ORDER,
         "State=Статус объекта;Object_Name=Наименование объекта, строения, "
         "сооружения;Forestry=Лесничество;SubForestry=Участковое лесничество;Quarter=N "
         "лесного квартала;TaxationUnit=N л/т выдела;Area=Площадь объекта, м2;Length=Протяжен. "
         "объекта;Characteristic=Характеристика объекта;Measure_Name=Проектируемые "
         "мероприятия;Year=Год прове- дения"},
        {14, "ObjVol", "Pol_ObjectVolume", POL_OBJVOL, "", "",
         "Object=Наименование объекта, строения, сооружения;L;Area=Площадь объекта, "
         "м2;RootVolume=Объем рубок (корн.), м3;RootConiferVolume=Объем рубок (корню хвойные), "
         "м3;LiquidVolume=Объем рубок (ликвид.), м3;LiquidConiferVolume=Объем рубок (ликв. "
         "хвойные), м3;Year=Год прове- дения"},
        {16, "FireChar", "Pol_FireCharacteristics",
         "L,AreaFireClasses_1,AreaFireClasses_2,AreaFireClasses_3,AreaFireClasses_4,"
         "AreaFireClasses_5,MiddleClass",
         kFireCharExtras, "",
         "Forestry=Лесничество;SubForestry=Участковое лесничество;AreaFireClasses_1=Площадь "
         "I класса п/о|S|FPercent_1:0.00;AreaFireClasses_2=Площадь II класса "
         "п/о|S|FPercent_2:0.00;AreaFireClasses_3=Площадь III класса "
         "п/о|S|FPercent_3:0.00;AreaFireClasses_4=Площадь IV класса "
         "п/о|S|FPercent_4:0.00;AreaFireClasses_5=Площадь V класса п/о|S|FPercent_5:0.00;"
         "Area=Площадь общая |S|X100%|R;MiddleClass=Средний класс"},
        {17, "WaterChar", "Pol_WaterCharacteristics", "L,WaterObject,Area", "", "",
         "L;WaterObject=Водный объект;Area=Площадь объекта"},
        {18, "FirePrev", "Pol_FirePrevention",
         "L,FirePreventionObject,TypeEvent,Position,SpecialPurpose_ID,UnitType_ID,Need,"
         "Availability,DesignedTotalVolume,DesignedAnnualVolume,Deadlines",
         "", "",
         "L;FirePreventionObject=Объект противопожарного обустройства;TypeEvent=Вид "
         "мероприятия;Position=Описание местоположения места складирования пожарного "
         "инвентаря;SpecialPurpose=Целевое назначение лесов;UnitType=Ед. "
         "изм.;Need=Потребность;Availability=В наличие;DesignedTotalVolume=Проектируемый общий "
         "объем;DesignedAnnualVolume=Проектируемый ежегодный объем;Deadlines=Сроки выполнения "
         "мероприятий"},
        {19, "FireEq", "Pol_FireEquipment",
         "Name,UnitType_ID,Regulations,Availability,Need,Position", "", "",
         "Name=Наименование;UnitType=Ед. изм.;Regulations=В соответствии с действующими "
         "нормативами;Availability=Имеется в наличии;Need=Приобре- тение;Position=Место "
         "расположения"},
        {20, "Prev", "Pol_Prevention",
         "SpecialPurpose_ID,L,TreatmentTtrees,TreatmentTtreesAnnual,PesticideApplication,"
         "PesticideApplicationAnnual,FertilizerUse,FertilizerUseAnnual,ImprovingConditions,"
         "ImprovingConditionsAnnual,HabitatProtection,HabitatProtectionAnnual,Sowing,"
         "SowingAnnual,UsePheromones,UsePheromonesAnnual",
         "", "SpecialPurpose_ID, Forestry_ID, SubForestry_ID",
         "SpecialPurpose=Целевое назначение лесов|T;L;TreatmentTtrees=Лечение деревьев "
         "(всего), шт|S;TreatmentTtreesAnnual=Лечение деревьев (ежегодно), "
         "шт|S;PesticideApplication=Применение пестицидов (всего), "
         "га|S;PesticideApplicationAnnual=Применение пестицидов (ежегодно), "
         "га|S;FertilizerUse=Использование удобрений (всего), "
         "га|S;FertilizerUseAnnual=Использование удобрений (ежегодно), "
         "га|S;ImprovingConditions=Улучшение условий (всего), "
         "шт|S;ImprovingConditionsAnnual=Улучшение условий (ежегодно), "
         "шт|S;HabitatProtection=Охрана местообитаний (всего), "
         "га|S;HabitatProtectionAnnual=Охрана местообитаний (ежегодно), га|S;Sowing=Посев "
         "растений (всего), га|S;SowingAnnual=Посев растений (ежегодно), "
         "га|S;UsePheromones=Использование феромонов (всего), "
         "шт|S;UsePheromonesAnnual=Использование феромонов (ежегодно), шт|S"},
        {21, "Foci", "Pol_FociHarmfulOrganisms", "L,Name,SpecialPurpose_ID,Area,Measure", "", "",
         "L;Name=Наименование очагов вредных организмов;SpecialPurpose=Целевое назначение "
         "лесов;Area=Площадь, га;Measure=Мероприятия, необходимые для ликвидации очагов "
         "вредных организмов|N"},
        {22, "DamDth", "Pol_DamageDeath", "L,Name,SpecialPurpose_ID,AreaDamage,AreaDeath", "", "",
         "L;Name=Наименование причин повреждения и гибели лесов;SpecialPurpose=Целевое "
         "назначение лесов;AreaDamage=Площадь поврежденных насаждений, га;AreaDeath=Площадь "
         "погибших насаждений, га"},
        {23, "Sanit", "Pol_SanitaryRecreational",
         "SpecialPurpose_ID,SanRecreationalMeasure_ID,L,Area,Volume,LiquidVolume,BusinessVolume,"
         "Year,Rationale",
         "", "SpecialPurpose_ID, SanRecreationalMeasure_ID, Forestry_ID, SubForestry_ID, Quarter",
         "SpecialPurpose=Целевое назначение лесов;SanRecreationalMeasure=Вид санитарно- "
         "оздоровительного мероприятия|T;L;Area=Площадь, га|S;Volume=Вырубаемый запас "
         "(общий), м3|S;LiquidVolume=Вырубаемый запас (ликвидный), "
         "м3|S;BusinessVolume=Вырубаемый запас (деловой), м3|S;Year=Год "
         "провед.;Rationale=Обоснование"},
        {24, "RaCont", "Pol_RadioactiveContamination",
         "L,Area,ContaminatedZone,WarningBoards,RadiationControl,DosimetricControl,OtherEvents", "",
         "",
         "L;Area=Площадь, га;ContaminatedZone=Зона загрязнения (слабая, средняя, "
         "сильная);WarningBoards=Установка предупрежд. аншлагов, "
         "шт;RadiationControl=Радиационный контроль лесных ресурсов (по "
         "видам);DosimetricControl=Дозиметри- ческий контроль;OtherEvents=Прочие защитные "
         "мероприятия"},
        {25, "RaTax", "Pol_RadioactiveTaxationUnit", "L,Area,ContaminatedZone,UsageRestriction", "",
         "",
         "L;Area=Площадь, га;ContaminatedZone=Зона загрязнения (слабая, средняя, "
         "сильная);UsageRestriction=Ограничение использования лесного участка"},
        {26, "ArNeedRef", "Pol_AreaNeedReforestation", "L,LandCategory_ID,Area", "", "",
         "L;LandCategory=Категория земель;Area=Площадь, га"},
        // Sowing and planting are the parts of the artificial reforestation: a total counts
        // them once, inside it, beside the combined and the natural.
        {27, "LandCat", "Pol_ForLandCategory",
         "LandCategory_ID,Synthetic,Sowing,Landing,Combined,FNatural",
         "ifnull(t.Synthetic, 0) + ifnull(t.Combined, 0) + ifnull(t.FNatural, 0) as Total",
         "LandCategory, ID",
         "LandCategory=Категория земель|T;Synthetic=Итого искусственное|S;Sowing=в т.ч. "
         "Посев|S;Landing=в т.ч. Посадка|S;Combined=Комбинир. лесовосст.|S;FNatural=Естественное "
         "лесовосст.|S;Total=Всего|S|R"},
        {27, "AvAnVol", "Pol_AverageAnnualVolumes", "Synthetic,Sowing,Landing,Combined,FNatural",
         "'Средние ежегодные объемы лесовосстановления' as Content, t.Synthetic + t.Combined + "
         "t.FNatural as Total",
         "",
         "Content=Категория земель|R;Synthetic=Итого искусственное;Sowing=в т.ч. "
         "Посев;Landing=в т.ч. Посадка;Combined=Комбинир. лесовосст.;FNatural=Естественное "
         "лесовосст.;Total=Всего|R"},
        {28, "Refor", "Pol_Reforestation", "L,LandCategory_ID,Area,ConditionsProjectedMethod", "",
         "",
         "L;LandCategory=Категория земель;Area=Площадь, "
         "га;ConditionsProjectedMethod=Планируемый способ лесовосстановления"},
        {29, "ForCare", "Pol_ForestCare", "L,TypeCare,Tree_ID,Area", "", "",
         "L;TypeCare=Вид ухода;Tree=Целевая порода;Area=Площадь, га"},
        {30, "ArForCare", "Pol_AreaForestCare", "Farm_ID,Tree_ID,Area,AnnualArea,TypeCare",
         "(Select tr.Grp From d_Trees tr Where tr.ID = t.Tree_ID) as Grp_Id, (Select g.Content "
         "From d_TreeGroups g Where g.ID = (Select tr.Grp From d_Trees tr Where tr.ID = "
         "t.Tree_ID)) as Grp",
         "Farm, Tree_ID",
         "Farm=Хозяйство|T;Tree=Целевая порода;TypeCare=Вид ухода;Area=Площадь лесов, нужд. в "
         "уходе, га|S;AnnualArea=Ежегодная площадь ухода, га|S"},
        {31, "Prot", "Pol_Protection",
         "L,ObjectProtection,MeasureProtection,Area,UnitType_ID,Volume", "", "",
         "L;ObjectProtection=Наименование объекта, строения, "
         "сооружения;MeasureProtection=Проектируемые мероприятия;Area=Площадь, "
         "га;UnitType=Единица измерения;Volume=Объем"},
        {34, "WoodVol", "Pol_WoodVolume", POL_WOODVOL, "", POL_WOODVOL_ORDER, G_WOODVOL},
        {35, "WoodAgriVol", "Pol_WoodOnAgriculturalLandsVolume", POL_WOODVOL, "", POL_WOODVOL_ORDER,
         G_WOODVOL},
        {36, "WoodLoc", "Pol_WoodLocation", POL_WOODLOC, "", POL_WOODLOC_ORDER, G_WOODLOC},
        {37, "WoodAgriLoc", "Pol_WoodOnAgriculturalLandsLocation", POL_WOODLOC, "",
         POL_WOODLOC_ORDER, G_WOODLOC},
        {39, "ResinVol", "Pol_ResinVolume", "Useful,Completion,Unprofitable,Maybe,Used,Finished",
         "", "",
         "Useful=1. Всего спелых и перестойных насаждений, пригодных для "
         "подсочки;Completion=1.1. Из них не вовлечены в подсочку:;Unprofitable=в том числе "
         "нерентабельные;Maybe=2. Может ежегодно находиться в подсочке;Used=3. Фактически "
         "находится в подсочке;Finished=4. Вышедшие из подсочки, всего"},
        {40, "ResinLoc", "Pol_ResinLocation", "L,Tree_ID,Area,TypeHarvesting,ResinOutlet", "", "",
         "L;Tree=Преобладающая порода;Area=Площадь, га;TypeHarvesting=Способ "
         "подсочки;ResinOutlet=Выход живицы, кг/га"},
        {42, "NonTmbVol", "Pol_NonTimberVolume", POL_RESVOL, "", "", G_RESVOL("Площадь, га")},
        {43, "NonTmbLoc", "Pol_NonTimberLocation", POL_RESLOC, "", "", G_RESLOC},
        {45, "FoodVol", "Pol_FoodVolume", POL_RESVOL, "", "", G_RESVOL("Площадь, га")},
        {46, "FoodLoc", "Pol_FoodLocation", POL_RESLOC, "", "", G_RESLOC},
        {48, "HuntVol", "Pol_HuntVolume", POL_OBJVOL, "", "",
         "Object=Наименование объекта, строения, сооружения;L;Area=Площадь, "
         "га;RootVolume=Объем рубок (корневой запас), м3;RootConiferVolume=Объем рубок (в том "
         "числе хвойные корневой запас), м3;LiquidVolume=Объем рубок (ликвидный запас), "
         "м3;LiquidConiferVolume=Объем рубок (в том числе хвойные ликвидный запас), "
         "м3;Year=Год прове- дения"},
        {49, "HuntMes", "Pol_HuntMeasure", POL_MEAS, "", "",
         "L;Measure=Проектируемые мероприятия;Area=Площадь, га;UnitType=Ед. "
         "изм.;Volume=Объем;Year=Год проведения"},
        {51, "AgriVol", "Pol_AgriVolume", POL_RESVOL, "", "", G_RESVOL("Площадь, га")},
        {52, "AgriMes", "Pol_AgriMeasure", POL_MEAS, "", "",
         "L;Measure=Вид мероприятия;Area=Площадь, га;UnitType=Ед. изм.;Volume=Объем заготовки"},
        {54, "FishChr", "Pol_FishCharacteristics", POL_WORK, "", "", G_WORK},
        {55, "FishLoc", "Pol_FishLocation", POL_OBJLOC, "", POL_OBJLOC_ORDER,
         G_OBJLOC("Площадь, га", "Протяженность объекта", "Год прове- дения")},
        {57, "ResChr", "Pol_ResearchCharacteristics", POL_WORK, "", "", G_WORK},
        {58, "ResMes", "Pol_ResearchMeasure", POL_MEAS, "", "", G_MEAS},
        {60, "RecTree", "Pol_RecreationTreeRegister",
         "Number,Tree_ID,Age,Condition,Diameter,Height", "", "",
         "Number=N дерева;Tree=Порода;Age=Возраст, лет;Condition=Состояние;Diameter=Диаметр, "
         "см;Height=Высота, м"},
        {61, "RecCLoc", "Pol_RecreationLocationCapital", POL_OBJLOC, "", POL_OBJLOC_ORDER,
         G_OBJLOC("Площадь, га", "Протяженность объекта", "Год прове- дения")},
        {62, "RecNLoc", "Pol_RecreationLocationNonCapital", POL_OBJLOC, "", POL_OBJLOC_ORDER,
         G_OBJLOC("Площадь, га", "Протяженность объекта", "Год пров- едения")},
        {63, "RecVol", "Pol_RecreationVolume", POL_OBJVOL, "", "", G_OBJVOL("Площадь объекта")},
        {65, "PlanChr", "Pol_PlantationCharacteristics", POL_WORK, "", "", G_WORK},
        {66, "PlanLoc", "Pol_PlantationLocation", "L,TypeWork,Area", "", "", G_LOCWORK},
        {68, "NurChr", "Pol_NurserieCharacteristics", POL_WORK, "", "", G_WORK},
        {69, "NurLoc", "Pol_NurserieLocation", "L,TypeWork,Area", "", "", G_LOCWORK},
        {71, "PlGrChr", "Pol_PlantGrowingCharacteristics", POL_WORK, "", "", G_WORK},
        {72, "PlGrMes", "Pol_PlantGrowingMeasure", POL_MEAS, "", "", G_MEAS},
        {74, "GeoChr", "Pol_GeologyCharacteristics", POL_WORK, "", "", G_WORK},
        {75, "GeoLoc", "Pol_GeologyLocation", POL_OBJLOC, "", POL_OBJLOC_ORDER,
         G_OBJLOC("Площадь, га", "Протяженность объекта", "Год прове- дения")},
        {76, "GeoVol", "Pol_GeologyVolume", POL_OBJVOL, "", "", G_OBJVOL("Площадь объекта")},
        {77, "GeoMes", "Pol_GeologyMeasure", "L,Measure_ID,Area,Year", "", "",
         "L;Measure=Проектируемые мероприятия;Area=Площадь, га;Year=Год проведения"},
        {79, "HydChr", "Pol_HydroCharacteristics", POL_WORK, "", "", G_WORK},
        {80, "HydLoc", "Pol_HydroLocation", POL_OBJLOC, "", POL_OBJLOC_ORDER,
         G_OBJLOC("Площадь, га", "Протяженность объекта", "Год прове- дения")},
        {81, "HydVol", "Pol_HydroVolume", POL_OBJVOL, "", "", G_OBJVOL("Площадь объекта")},
        {83, "LinChr", "Pol_LinearCharacteristics", POL_WORK, "", "", G_WORK},
        {84, "LinLoc", "Pol_LinearLocation", POL_OBJLOC, "", POL_OBJLOC_ORDER,
         G_OBJLOC("Площадь, м2", "Протяженность объекта, м", "Год прове-дения")},
        {85, "LinVol", "Pol_LinearVolume", POL_OBJVOL, "", "", G_OBJVOL("Площадь объекта, м2")},
        {87, "TimChr", "Pol_TimberCharacteristics", POL_WORK, "", "", G_WORK},
        {88, "TimLoc", "Pol_TimberLocation", POL_OBJLOC, "", POL_OBJLOC_ORDER,
         G_OBJLOC("Площадь, га", "Протяженность объекта", "Год прове- дения")},
        {89, "TimVol", "Pol_TimberVolume", POL_OBJVOL, "", "", G_OBJVOL("Площадь объекта")},
        {91, "SurChr", "Pol_SurveyCharacteristics",
         "L,TypeWork=typeWork,Characteristic=characteristic,Volume=volume,Area", "", "",
         "L;" G_WORK ";Area=Площадь, га"},
    };
    // The reference points to the static, so callers can keep pointers to entries for the life of
    // the program.
    return tables;
}

// One dictionary reference. When a column matches, SelectOf adds the dictionary row's Content,
// found by ID, under the alias.
struct Lookup {
    // The stored key column, matched case-insensitively by lookupOf.
    const char* column;
    // The dictionary table whose Content is read where its ID equals the stored column.
    const char* table;
    // The name the looked-up text gets in the select, and the field name the grid strings use for
    // it.
    const char* alias;
};

// Searched in order, and the first matching column wins. Object_State shows as State, and
// SanRecreationalMeasure_ID reads its text from d_Events.
const Lookup kLookups[] = {
    {"Forestry_ID", "d_Forestries", "Forestry"},
    {"SubForestry_ID", "d_SubForestries", "SubForestry"},
    {"Tract_ID", "d_Tracts", "Tract"},
    {"SpecialPurpose_ID", "d_SpecialPurposes", "SpecialPurpose"},
    {"ProtectionCategory_ID", "d_ProtectionCategories", "ProtectionCategory"},
    {"Farm_ID", "d_Farms", "Farm"},
    {"Tree_ID", "d_Trees", "Tree"},
    {"Bonitet_ID", "d_Bonitets", "Bonitet"},
    {"Completeness_ID", "d_Completeness", "Completeness"},
    {"UnitType_ID", "d_UnitTypes", "UnitType"},
    {"LandCategory_ID", "d_LandCategories", "LandCategory"},
    {"TypeCutting_ID", "d_TypeCuttings", "TypeCutting"},
    {"Resource_ID", "d_Resources", "Resource"},
    {"Subject_ID", "d_Subjects", "Subject"},
    {"Region_ID", "d_Regions", "Region"},
    {"SanRecreationalMeasure_ID", "d_Events", "SanRecreationalMeasure"},
    {"Object_State", "d_ObjectStates", "State"},
    {"Object_ID", "d_Objects", "Object"},
    {"Measure_ID", "d_Measures", "Measure"},
};

// Grid fields that get a picker button. The list holds lookup aliases and also some stored columns
// (Object_Name, Measure_Name, FormCutting). A grid item can drop its button with the N flag.
const char* const kPickerFields[] = {
    "Forestry",
    "SubForestry",
    "Tract",
    "SpecialPurpose",
    "ProtectionCategory",
    "Farm",
    "Tree",
    "Object_Name",
    "State",
    "Measure_Name",
    "Bonitet",
    "Completeness",
    "UnitType",
    "SanRecreationalMeasure",
    "LandCategory",
    "FormCutting",
    "TypeCutting",
    "Resource",
    "Object",
    "Measure",
};

// The six stored columns an "L" token expands to, in this order; Quarter, TaxationUnit and
// ObjNumber have no lookup and stay raw.
const QStringList& locationColumns() {
    static const QStringList c = {"Forestry_ID", "SubForestry_ID", "Tract_ID",
                                  "Quarter",     "TaxationUnit",   "ObjNumber"};
    return c;
}

// The grid counterpart of locationColumns. Its first three fields are the Forestry, SubForestry
// and Tract lookup aliases, so they receive picker buttons; the numbers are shown raw.
const QList<QPair<QString, QString>>& locationGridColumns() {
    static const QList<QPair<QString, QString>> c = {
        {"Forestry", "Лесничество"},       {"SubForestry", "Участковое лесничество"},
        {"Tract", "Наименование урочища"}, {"Quarter", "N лесного квартала"},
        {"TaxationUnit", "N л/т выдела"},  {"ObjNumber", "N лесосеки"},
    };
    return c;
}

// Design widths: texts of a dictionary and long texts wider than numbers and numbers of
// quarters.
int designWidthOf(const QString& field) {
    // Example: "Forestry" gives 150 from this table; "Tree" is absent but is a picker field, so it
    // gives 160; "Area" falls through to 100.
    static const QHash<QString, int> widths = {
        {"Forestry", 150},    {"SubForestry", 150}, {"Tract", 120}, {"Quarter", 60},
        {"TaxationUnit", 60}, {"ObjNumber", 60},    {"Year", 50},   {"Age", 50},
        {"Number", 60},       {"Content", 220},
    };
    const auto it = widths.constFind(field);
    if (it != widths.constEnd()) {
        return it.value();
    }
    // A fixed width above takes precedence, so Forestry, SubForestry and Tract stay at their
    // listed widths although they are picker fields.
    if (IsPickerField(field)) {
        return 160;
    }
    return 100;
}

}  // namespace

// The whole catalogue, in the order of its definition.
const std::vector<SectionTable>& SectionTables() {
    return catalogue();
}

// Returns entries in catalogue order. Page 27 gives LandCat then AvAnVol, and a page without
// entries gives an empty list.
QList<const SectionTable*> TablesOfPage(int page) {
    QList<const SectionTable*> out;
    for (const SectionTable& t : catalogue()) {
        if (t.page == page) {
            out.append(&t);
        }
    }
    return out;
}

const SectionTable* PageGridTable(int page) {
    // Scans in catalogue order and returns the first entry of the page that has a grid; nullptr
    // when the page has none.
    for (const SectionTable& t : catalogue()) {
        if (t.page == page && t.hasGrid()) {
            return &t;  // page 27: LandCat comes first
        }
    }
    return nullptr;
}

// Accepts any of four names for an entry: the short name ("ListQTUnit"), its query name, its grid
// name or its table name ("Pol_ListQuartersTaxationUnit"). The comparison is case-sensitive, and
// the first entry in catalogue order that matches wins.
const SectionTable* TableByName(const QString& name) {
    for (const SectionTable& t : catalogue()) {
        if (name == QLatin1String(t.name) || name == t.query() || name == t.gridName() ||
            name == QLatin1String(t.table)) {
            return &t;
        }
    }
    return nullptr;
}

// Either out-pointer may be null. On no match it returns false and leaves both outputs untouched,
// which keeps a TableColumn's lookup fields empty.
bool lookupOf(const QString& column, QString* table, QString* alias) {
    for (const Lookup& l : kLookups) {
        if (column.compare(QLatin1String(l.column), Qt::CaseInsensitive) == 0) {
            if (table != nullptr) {
                *table = QLatin1String(l.table);
            }
            if (alias != nullptr) {
                *alias = QLatin1String(l.alias);
            }
            return true;
        }
    }
    return false;
}

// Expands an entry's column list into one TableColumn per stored column. For example, "L,Area"
// becomes the six location columns followed by Area, and the first three of them get dictionary
// lookups.
QList<TableColumn> ColumnsOf(const SectionTable& t) {
    QList<TableColumn> out;
    const QStringList tokens = QString::fromUtf8(t.columns).split(QLatin1Char(','));
    for (const QString& token : tokens) {
        QStringList names;
        // Only the exact, upper-case token "L" expands; any other token is taken as a single
        // column.
        if (token == QLatin1String("L")) {
            names = locationColumns();
        } else {
            names = {token};
        }
        // The name is iterated by value because the '!' is chopped from the copy and must not
        // change the shared location list.
        for (QString name : names) {
            TableColumn c;
            bool bare = false;
            // The '!' is stripped before the '=' split, so "Object_ID!" becomes column and alias
            // Object_ID with no lookup, even though kLookups lists Object_ID.
            if (name.endsWith(QLatin1Char('!'))) {
                name.chop(1);
                bare = true;
            }
            const int eq = name.indexOf(QLatin1Char('='));
            // Requiring eq > 0 means a token that starts with '=' keeps its whole text as both
            // column and alias. "TypeWork=typeWork" gives column TypeWork and alias typeWork.
            if (eq > 0) {
                c.column = name.left(eq);
                c.alias = name.mid(eq + 1);
            } else {
                c.column = name;
                c.alias = name;
            }
            if (!bare) {
                // Fills lookupTable and lookupAlias only when kLookups has the column; otherwise
                // they stay empty, and SelectOf and SelectsField test for that.
                lookupOf(c.column, &c.lookupTable, &c.lookupAlias);
            }
            out.append(c);
        }
    }
    return out;
}

// Tells whether a field name appears in the entry's select, compared case-insensitively. It checks
// ID, each column alias, each lookup alias, and each "as Name" in the extras.
bool SelectsField(const SectionTable& t, const QString& field) {
    const auto same = [&field](const QString& name) {
        return !name.isEmpty() && name.compare(field, Qt::CaseInsensitive) == 0;
    };
    // SelectOf always selects t.ID, so ID counts for every entry.
    if (same(QStringLiteral("ID"))) {
        return true;
    }
    for (const TableColumn& c : ColumnsOf(t)) {
        if (same(c.alias) || same(c.lookupAlias)) {
            return true;
        }
    }
    // A computed column of the select list ("... as Name").
    const QString extras = QString::fromUtf8(t.extras != nullptr ? t.extras : "");
    // Compiled once and shared. The word boundary keeps words such as "has" from matching, so
    // FireChar's extras yield Area and Percent_1 to Percent_5, and AvAnVol's yield Content and
    // Total.
    static const QRegularExpression alias(QStringLiteral("\\bas\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto it = alias.globalMatch(extras); it.hasNext();) {
        if (same(it.next().captured(1))) {
            return true;
        }
    }
    return false;
}

// Example for ListQTUnit: "Select t.ID, t.Forestry_ID, (Select d.Content From d_Forestries d Where
// d.ID = t.Forestry_ID) as Forestry, …, t.Quarter, t.TaxationUnit, t.ObjNumber, t.Area From
// Pol_ListQuartersTaxationUnit t". Each lookup text directly follows its key.
QString SelectOf(const SectionTable& t) {
    QStringList items{QStringLiteral("t.ID")};
    for (const TableColumn& c : ColumnsOf(t)) {
        // A column is renamed only when the "col=alias" form gave a different alias, as in
        // "t.TypeWork as typeWork".
        items.append(c.alias == c.column ? QStringLiteral("t.") + c.column
                                         : QStringLiteral("t.%1 as %2").arg(c.column, c.alias));
        if (!c.lookupTable.isEmpty()) {
            items.append(QStringLiteral("(Select d.Content From %1 d Where d.ID = t.%2) as %3")
                             .arg(c.lookupTable, c.column, c.lookupAlias));
        }
    }
    // The extras go last and verbatim, so they can refer to the table through its alias t; a null
    // or empty extras adds nothing.
    if (t.extras != nullptr && t.extras[0] != '\0') {
        items.append(QString::fromUtf8(t.extras));
    }
    return QStringLiteral("Select ") + items.join(QStringLiteral(", ")) + QStringLiteral(" From ") +
           QLatin1String(t.table) + QStringLiteral(" t");
}

// The order text is appended verbatim after the select. It may name lookup aliases such as Farm,
// and a null or empty order leaves the rows unsorted.
QString StatementOf(const SectionTable& t) {
    QString sql = SelectOf(t);
    if (t.orderBy != nullptr && t.orderBy[0] != '\0') {
        sql += QStringLiteral(" Order By ") + QString::fromUtf8(t.orderBy);
    }
    return sql;
}

// Writes every expanded column except ID, which is never in ColumnsOf, and never the lookup texts.
// Parameters are named after the alias, not the column; FishChr, for example, sets "TypeWork =
// :NEW_typeWork".
UpdateStatements UpdateStatementsOf(const SectionTable& t) {
    QStringList columns, values, sets;
    for (const TableColumn& c : ColumnsOf(t)) {
        columns.append(c.column);
        values.append(QStringLiteral(":NEW_") + c.alias);
        sets.append(QStringLiteral("%1 = :NEW_%2").arg(c.column, c.alias));
    }
    const QString table = QLatin1String(t.table);
    UpdateStatements u;
    // The second statement returns the key the insert generated, under the name ID, so the new row
    // can be found again by ID.
    u.insertSql =
        QStringLiteral(
            "Insert Into %1 (%2) Values (%3);\nSelect Last_Insert_Autogen() "
            "as ID")
            .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    // Neither updates nor deletes the key itself; both find the row by :OLD_ID, and the modify
    // statement then selects that ID back.
    u.modifySql = QStringLiteral(
                      "Update %1 Set %2 Where ID = :OLD_ID;\nSelect ID From %1 Where "
                      "ID = :OLD_ID")
                      .arg(table, sets.join(QStringLiteral(", ")));
    u.deleteSql = QStringLiteral("Delete From %1 Where ID = :OLD_ID").arg(table);
    // Re-reads one row through the full select, lookup texts and extras included, so a refreshed
    // row shows the same fields as the initial open.
    u.fetchRowSql = SelectOf(t) + QStringLiteral(" Where t.ID = :OLD_ID");
    return u;
}

// Exact, case-sensitive comparison against kPickerFields; "tree" does not match "Tree".
bool IsPickerField(const QString& field) {
    for (const char* f : kPickerFields) {
        if (field == QLatin1String(f)) {
            return true;
        }
    }
    return false;
}

// An entry without a grid yields an empty list, without even the ID column; otherwise the ID
// column comes first, followed by the items in string order.
QList<ui::ColumnSpec> GridColumnsOf(const SectionTable& t) {
    QList<ui::ColumnSpec> out;
    if (!t.hasGrid()) {
        return out;
    }
    // The row's number is its key in the project: shown, never typed over.
    out.append(ui::ColumnSpec(QStringLiteral("ID"), QStringLiteral("Nn"), 35).right().asReadOnly());
    // One item per ';'. This means no heading may contain ';', and the '|' and '=' inside an item
    // are also read as separators.
    const QStringList items = QString::fromUtf8(t.grid).split(QLatin1Char(';'));
    for (const QString& item : items) {
        // The location columns are expanded here because a bare "L" carries no heading and no
        // flags; picker buttons follow IsPickerField, and widths follow designWidthOf.
        if (item == QLatin1String("L")) {
            for (const auto& [field, title] : locationGridColumns()) {
                ui::ColumnSpec c(field, title, designWidthOf(field));
                if (IsPickerField(field)) {
                    c.withButton([] {});
                }
                out.append(c);
            }
            continue;
        }
        QStringList parts = item.split(QLatin1Char('|'));
        const QString head = parts.takeFirst();
        // An item without '=' has eq -1; left(-1) and mid(0) then both return the whole text, so
        // the heading equals the field name.
        const int eq = head.indexOf(QLatin1Char('='));
        const QString field = head.left(eq);
        ui::ColumnSpec c(field, head.mid(eq + 1), designWidthOf(field));
        bool button = IsPickerField(field);
        // Flags apply in order, and each footer flag adds one more footer to the column.
        // FireChar's class areas get a sum and a percent footer, two rows in all.
        for (const QString& flag : parts) {
            if (flag == QLatin1String("T")) {
                c.withFooter(ui::FooterCell::fixed(QStringLiteral("Итого:")));
            } else if (flag.startsWith(QLatin1Char('S'))) {
                // The text after S is passed to the sum footer, as "S0.00" gives "0.00"; a bare
                // "S" passes an empty string.
                c.withFooter(ui::FooterCell::sum(flag.mid(1)));
            } else if (flag.startsWith(QLatin1Char('F'))) {
                // "FPercent_1:0.00" splits into {"Percent_1", "0.00"}. The footer then sums
                // another field, Percent_1, with format "0.00", and a missing part comes back from
                // value() as an empty string.
                const QStringList f = flag.mid(1).split(QLatin1Char(':'));
                c.withFooter(ui::FooterCell::sum(f.value(1), f.value(0)));
            } else if (flag.startsWith(QLatin1Char('X'))) {
                // The text after X is shown as a fixed footer, so "X100%" writes "100%" beneath
                // the column.
                c.withFooter(ui::FooterCell::fixed(flag.mid(1)));
            } else if (flag == QLatin1String("R")) {
                c.asReadOnly();
            } else if (flag == QLatin1String("N")) {
                // Used by Foci's Measure column, which would otherwise get a picker button through
                // kPickerFields.
                button = false;
            }
        }
        if (button) {
            c.withButton([] {});
        }
        out.append(c);
    }
    return out;
}

// The grid needs as many footer rows as its column with the most footers. Example: FireChar's
// class-area columns have two footers each, so the result is 2; a grid with no footers gives 0.
int FooterRowsOf(const QList<ui::ColumnSpec>& columns) {
    int rows = 0;
    for (const ui::ColumnSpec& c : columns) {
        rows = std::max(rows, static_cast<int>(c.footers.size()));
    }
    return rows;
}

// Only these four page numbers return true, and none of them has a catalogue entry, so
// TablesOfPage returns an empty list for each of them.
bool IsTextPage(int page) {
    return page == 38 || page == 41 || page == 44 || page == 50;
}

}  // namespace pol
