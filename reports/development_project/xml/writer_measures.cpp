// The measures of protection, defence and reproduction of the forests (measures).

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "reports/development_project/xml/writer.h"
#include "reports/development_project/xml/xml_development_project.h"

namespace devproject {

namespace {

// Builds the measures element from the project's measure tables. xml_Measures appends the sections
// in their required order. Plain lists are described by RowSection values and written by
// rowSection. Fire classes, prevention, sanitary measures, the reforestation plan and forest care
// are written by hand, with totals. Prevention and sanitary measures share xml_specialPurposeSums,
// which takes their resource and detail writers as member function pointers; one SUM column list
// serves both its total query and its per-purpose query. Each hand-built section returns before
// calling sectionTable when its table is empty, and passes the TabIdx it gets down to its row
// tags.
const QString kMt = QStringLiteral("mt");

// Cell kinds vary. Location and UnitType cells carry only their kind. Ref and DictText cells also
// name a dictionary table. The requirement can differ cell by cell, as rtNone, rtIsEmpty and
// rtIsRequired do in kDesignedFirePrevention.
const RowSection kCharacteristicWaterObjects{
    "characteristicWaterObjects",
    "measurescharacteristicWaterObjects",
    "Pol_WaterCharacteristics",
    {{Cell::Text, "waterObject", "WaterObject", rtIsRequired, "Водный объект"},
     {Cell::Location, ""},
     {Cell::Num, "area", "Area", rtIsRequired}}};

const RowSection kDesignedFirePrevention{
    "designedFirePrevention",
    "measuresdesignedFirePrevention",
    "Pol_FirePrevention",
    {{Cell::Text, "firePreventionObject", "FirePreventionObject", rtIsRequired,
      "Объект противопожарного обустройства"},
     {Cell::Text, "typeEvent", "TypeEvent", rtIsRequired, "Вид мероприятия"},
     {Cell::Text, "position", "Position", rtNone},
     {Cell::Location, ""},
     {Cell::DictText, "specialPurpose", "SpecialPurpose_ID", rtNone, "", "d_SpecialPurposes"},
     {Cell::UnitType, ""},
     {Cell::Text, "need", "Need", rtIsEmpty},
     {Cell::Text, "availability", "Availability", rtIsEmpty},
     {Cell::Text, "designedTotalVolume", "DesignedTotalVolume", rtIsEmpty},
     {Cell::Text, "designedAnnualVolume", "DesignedAnnualVolume", rtIsEmpty},
     {Cell::Text, "deadlines", "Deadlines", rtIsEmpty}}};

const RowSection kFireEquipment{"fireEquipment",
                                "measuresfireEquipment",
                                "Pol_FireEquipment",
                                {{Cell::Text, "name", "Name", rtIsRequired, "Наименование"},
                                 {Cell::UnitType, ""},
                                 {Cell::Text, "regulations", "Regulations", rtIsEmpty},
                                 {Cell::Num, "availability", "Availability", rtIsRequired},
                                 {Cell::Num, "need", "Need", rtIsRequired},
                                 {Cell::Text, "position", "Position", rtIsEmpty}}};

// The name checks of the foci and of the damage report like any required value, with texts
// of their own.
const RowSection kFociHarmfulOrganisms{
    "fociHarmfulOrganisms",
    "measuresfociHarmfulOrganisms",
    "Pol_FociHarmfulOrganisms",
    {{Cell::Text, "name", "Name", rtIsRequired, "Наименование очагов вредных организмов"},
     {Cell::DictText, "specialPurpose", "SpecialPurpose_ID", rtIsRequired,
      "Целевое назначение лесов", "d_SpecialPurposes"},
     {Cell::Location, ""},
     {Cell::Num, "area", "Area", rtIsRequired},
     {Cell::Text, "measure", "Measure", rtIsRequired,
      "Мероприятия, необходимые для ликвидации очагов вредных организмов"}}};

const RowSection kDamageDeath{
    "damageDeath",
    "measuresdamageDeath",
    "Pol_DamageDeath",
    {{Cell::Text, "name", "Name", rtIsRequired, "Наименование причин повреждения и гибели лесов"},
     {Cell::DictText, "specialPurpose", "SpecialPurpose_ID", rtIsRequired,
      "Целевое назначение лесов", "d_SpecialPurposes"},
     {Cell::Location, ""},
     {Cell::Num, "areaDamage", "AreaDamage", rtIsRequired},
     {Cell::Num, "areaDeath", "AreaDeath", rtIsRequired}}};

// The installationWarningBoards element reads the WarningBoards column; an element's name need not
// match its column.
const RowSection kZonesRadioactiveContamination{
    "zonesRadioactiveContamination",
    "measureszonesRadioactiveContamination",
    "Pol_RadioactiveContamination",
    {{Cell::Location, ""},
     {Cell::Num, "area", "Area", rtIsRequired},
     {Cell::Text, "contaminatedZone", "ContaminatedZone", rtIsRequired,
      "Зона загрязнения (слабая, средняя, сильная)"},
     {Cell::Num, "installationWarningBoards", "WarningBoards", rtIsRequired},
     {Cell::Text, "radiationControl", "RadiationControl", rtIsRequired,
      "Радиационный контроль лесных ресурсов (по видам)"},
     {Cell::Num, "dosimetricControl", "DosimetricControl", rtIsRequired},
     {Cell::Num, "otherEvents", "OtherEvents", rtIsRequired}}};

const RowSection kListTaxationUnitRadioactiveZone{
    "listTaxationUnitRadioactiveZone",
    "measureslistTaxationUnitRadioactiveZone",
    "Pol_RadioactiveTaxationUnit",
    {{Cell::Location, ""},
     {Cell::Num, "area", "Area", rtIsRequired},
     {Cell::Text, "contaminatedZone", "ContaminatedZone", rtIsRequired,
      "Зона загрязнения (слабая, средняя, сильная)"},
     {Cell::Text, "usageRestriction", "UsageRestriction", rtIsRequired,
      "Ограничение использования лесного участка"}}};

// The land category is a Ref cell into d_LandCategories with rtIsEmpty, while the area is
// required.
const RowSection kAreaNeedReforestation{
    "areaNeedReforestation",
    "measuresareaNeedReforestation",
    "Pol_AreaNeedReforestation",
    {{Cell::Ref, "landCategory", "LandCategory_ID", rtIsEmpty, "", "d_LandCategories"},
     {Cell::Location, ""},
     {Cell::Num, "area", "Area", rtIsRequired}}};

const RowSection kListReforestation{
    "listReforestation",
    "measureslistReforestation",
    "Pol_Reforestation",
    {{Cell::Ref, "landCategory", "LandCategory_ID", rtIsEmpty, "", "d_LandCategories"},
     {Cell::Location, ""},
     {Cell::Num, "area", "Area", rtIsRequired},
     {Cell::Text, "conditionsProjectedMethod", "ConditionsProjectedMethod", rtIsRequired,
      "Планируемый способ лесовосстановления"}}};

const RowSection kListForestCare{
    "listForestCare",
    "measureslistForestCare",
    "Pol_ForestCare",
    {{Cell::Text, "typeCare", "TypeCare", rtIsRequired, "Вид ухода"},
     {Cell::Location, ""},
     {Cell::Ref, "tree", "Tree_ID", rtIsRequired, "Целевая порода", "d_Trees"},
     {Cell::Num, "area", "Area", rtIsRequired}}};

const RowSection kListProtection{"listProtection",
                                 "measureslistProtection",
                                 "Pol_Protection",
                                 {{Cell::Text, "objectProtection", "ObjectProtection", rtIsRequired,
                                   "Наименование объекта, строения, сооружения"},
                                  {Cell::Text, "measureProtection", "MeasureProtection",
                                   rtIsRequired, "Проектируемые мероприятия"},
                                  {Cell::Location, ""},
                                  {Cell::Num, "area", "Area", rtIsRequired},
                                  {Cell::UnitType, ""},
                                  {Cell::Num, "volume", "Volume", rtIsRequired}}};

// Each name serves both as the table column and, through elementOf, as the element name:
// TreatmentTtrees becomes treatmentTtrees. The array order fixes the order of the SUM columns and
// of the elements in every pt:resources block, for totals and rows alike.
const char* const kPreventionColumns[] = {"TreatmentTtrees",
                                          "TreatmentTtreesAnnual",
                                          "PesticideApplication",
                                          "PesticideApplicationAnnual",
                                          "FertilizerUse",
                                          "FertilizerUseAnnual",
                                          "ImprovingConditions",
                                          "ImprovingConditionsAnnual",
                                          "HabitatProtection",
                                          "HabitatProtectionAnnual",
                                          "Sowing",
                                          "SowingAnnual",
                                          "UsePheromones",
                                          "UsePheromonesAnnual"};

// Plays the same role as kPreventionColumns for the sanitary table: Area becomes area and
// LiquidVolume becomes liquidVolume.
const char* const kSanitaryColumns[] = {"Area", "Volume", "LiquidVolume", "BusinessVolume"};

// "SUM(a) AS a, SUM(b) AS b, ..." over the given columns.
template <size_t N>
QString sums(const char* const (&columns)[N]) {
    // Each alias equals its column, so one resource writer can read a summed record and a plain
    // SELECT * record by the same names. Example: Area and Volume give SUM(Area) AS Area,
    // SUM(Volume) AS Volume.
    QStringList parts;
    for (const char* c : columns) {
        const QString name = QString::fromLatin1(c);
        parts << QStringLiteral("SUM(") + name + QStringLiteral(") AS ") + name;
    }
    return parts.join(QStringLiteral(", "));
}

// The element name of a column: its first letter in lower case.
QString elementOf(const char* column) {
    // Only the first character changes, and the rest of the name stays as it is. The column must
    // not be empty, which holds for every name in the arrays above.
    QString name = QString::fromLatin1(column);
    name[0] = name[0].toLower();
    return name;
}

// A row's area counts an empty class as 0, as the grid and the print show it: a row of
// 50 ha in class I and 50 in class II is 100 ha, in the total and in every share too.
const QString kFireSum = QStringLiteral(
    "ifnull(AreaFireClasses_1, 0) + ifnull(AreaFireClasses_2, 0) + ifnull(AreaFireClasses_3, 0) "
    "+ ifnull(AreaFireClasses_4, 0) + ifnull(AreaFireClasses_5, 0)");

// A row's total counts an empty volume as 0, as the grid and the print show it: a row of 1.5
// is filed as 1.5, in the sum and the average of the totals too. Sowing and planting are parts
// of the artificial reforestation and are counted once, inside it.
const QString kPlanTotal =
    QStringLiteral("ifnull(Synthetic, 0) + ifnull(Combined, 0) + ifnull(FNatural, 0)");

}  // namespace

// The calls run in the order in which the children of measures must appear. The hand-built
// sections sit at their own places between the row lists.
void Writer::xml_Measures(xml::Element Root) {
    xml::Element measures = Root.appendChild(QStringLiteral("measures"));
    xml_characteristicFireClasses(measures);
    rowSection(measures, kMt, kCharacteristicWaterObjects);
    rowSection(measures, kMt, kDesignedFirePrevention);
    rowSection(measures, kMt, kFireEquipment);
    xml_prevention(measures);
    rowSection(measures, kMt, kFociHarmfulOrganisms);
    rowSection(measures, kMt, kDamageDeath);
    xml_sanitaryRecreationalMeasures(measures);
    rowSection(measures, kMt, kZonesRadioactiveContamination);
    rowSection(measures, kMt, kListTaxationUnitRadioactiveZone);
    rowSection(measures, kMt, kAreaNeedReforestation);
    xml_reforestationPlan(measures);
    rowSection(measures, kMt, kListReforestation);
    rowSection(measures, kMt, kListForestCare);
    xml_areaForestCare(measures);
    rowSection(measures, kMt, kListProtection);
}

// --- Fire danger classes --------------------------------------------------------------------

void Writer::xml_amountType(xml::Element Root, const QString& NodeName, const QStringList& classes,
                            const QString& Area, const QString& MiddleClass, bool IsMiddleClass) {
    // The five element names pair with list indices 0 to 4, which are classes 1 to 5.
    // QStringList::value gives an empty string for an index the list lacks, so a short list leaves
    // the last tags empty.
    static const char* const names[] = {"areaFireClasses_I", "areaFireClasses_II",
                                        "areaFireClasses_III", "areaFireClasses_IV",
                                        "areaFireClasses_V"};
    xml::Element a = Root.appendChild(NodeName);
    for (int i = 0; i < 5; ++i) {
        xml_tag_num(a, QString::fromLatin1(names[i]), classes.value(i), rtIsRequired);
    }
    xml_tag_num(a, QStringLiteral("area"), Area, rtIsRequired);
    // Only the per-row and total amounts carry middleClass; the percent block is built with
    // IsMiddleClass false.
    if (IsMiddleClass) {
        xml_tag_str(a, QStringLiteral("middleClass"), QStringLiteral("Средний класс"), MiddleClass,
                    0, 0, rtIsEmpty);
    }
}

// Writes one row per fire record with its five class areas, their sum as Area and its middle
// class. It then writes a total block and a percent block over the whole table.
void Writer::xml_characteristicFireClasses(xml::Element Root) {
    auto q = open(QStringLiteral("SELECT *, ") + kFireSum +
                  QStringLiteral(" AS Area FROM Pol_FireCharacteristics ORDER BY ID"));
    if (q->recordCount() == 0) {
        return;
    }
    auto [table, TabIdx] = sectionTable(Root, QStringLiteral("characteristicFireClasses"), kMt,
                                        QStringLiteral("measurescharacteristicFireClasses"));
    xml::Element info = table.appendChild(QStringLiteral("cfct:locationInfo"));
    // Collects the values of prefix1 to prefix5 in class order. It reads both the AreaFireClasses_
    // columns of a record and the S aliases of the totals query.
    auto classesOf = [](const db::Query& r, const QString& prefix) {
        QStringList list;
        for (int i = 1; i <= 5; ++i) {
            list << str(r, prefix + QString::number(i));
        }
        return list;
    };
    for (q->first(); !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        xml_Location(row, *q, TabIdx);
        xml_amountType(
            row, QStringLiteral("amount"), classesOf(*q, QStringLiteral("AreaFireClasses_")),
            str(*q, QStringLiteral("Area")), str(*q, QStringLiteral("MiddleClass")), true);
    }
    // Builds S1 to S5 and P1 to P5 together. In each step, .arg(i) fills both %1 markers and
    // .arg(kFireSum) fills %2. Example: records with class 1 and 2 areas of 50 and 50, and with a
    // class 1 area of 100, give a kFireSum of 100 each and a total of 200. That yields S1 150 and
    // P1 75, S2 50 and P2 25, and NULL for S3 to S5 and P3 to P5.
    QString totals = QStringLiteral("SELECT ");
    for (int i = 1; i <= 5; ++i) {
        totals += QStringLiteral(
                      "SUM(AreaFireClasses_%1) AS S%1, SUM(AreaFireClasses_%1) * 100.0 / "
                      "SUM(%2) AS P%1, ")
                      .arg(i)
                      .arg(kFireSum);
    }
    // This final AreaTotal column follows the ", " that the last loop step leaves behind.
    totals += QStringLiteral("SUM(") + kFireSum +
              QStringLiteral(") AS AreaTotal FROM Pol_FireCharacteristics");
    auto t = open(totals);
    xml_amountType(table, QStringLiteral("cfct:amount"), classesOf(*t, QStringLiteral("S")),
                   str(*t, QStringLiteral("AreaTotal")), QString(), true);
    // The percents are read by name from the totals record and formatted by percentText. The block
    // is written with the fixed area 100 and no middle class.
    QStringList percents;
    for (int i = 1; i <= 5; ++i) {
        percents << percentText(t->fieldByName(QStringLiteral("P") + QString::number(i)).value());
    }
    xml_amountType(table, QStringLiteral("cfct:percent"), percents, QStringLiteral("100"),
                   QString(), false);
}

// --- Sums by special purpose ---------------------------------------------------------------

void Writer::xml_specialPurposeSums(xml::Element table, const QString& ns, const QString& source,
                                    const QString& sumColumns, int TabIdx,
                                    void (Writer::*resources)(xml::Element, const db::Query&),
                                    void (Writer::*details)(xml::Element, const QVariant&, int)) {
    // The totals are written first, so the resources block comes before specialPurposeInfo in the
    // table.
    auto total = open(QStringLiteral("SELECT ") + sumColumns + QStringLiteral(" FROM ") + source);
    (this->*resources)(table, *total);
    xml::Element info = table.appendChild(ns + QStringLiteral(":specialPurposeInfo"));
    // The same sumColumns text is reused, grouped by purpose. The alias p is needed by the
    // ContentPurpose subquery.
    auto q = open(QStringLiteral("SELECT SpecialPurpose_ID, (SELECT Content FROM d_SpecialPurposes "
                                 "WHERE ID = p.SpecialPurpose_ID) AS ContentPurpose, ") +
                  sumColumns + QStringLiteral(" FROM ") + source +
                  QStringLiteral(" p GROUP BY SpecialPurpose_ID ORDER BY SpecialPurpose_ID"));
    // Inside each row, the resources come before the specialPurpose tag, and the details follow
    // the tag.
    for (q->first(); !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        (this->*resources)(row, *q);
        xml_tag_str(row, QStringLiteral("specialPurpose"),
                    QString::fromUtf8("Целевое назначение лесов"),
                    str(*q, QStringLiteral("ContentPurpose")), TabIdx, 0, rtIsRequired);
        (this->*details)(row, keyValue(*q, QStringLiteral("SpecialPurpose_ID")), TabIdx);
    }
}

// --- Forest protection ----------------------------------------------------------------------

void Writer::xml_PreventionResources(xml::Element Root, const db::Query& q) {
    // Reads every prevention column by name. This works both on a summed record, through the
    // aliases from sums, and on a raw record from SELECT *.
    xml::Element r = Root.appendChild(QStringLiteral("pt:resources"));
    for (const char* c : kPreventionColumns) {
        xml_tag_num(r, elementOf(c), str(q, QString::fromLatin1(c)), rtIsRequired);
    }
}

// Writes the totals, then one row per special purpose with its sums and its location rows, then an
// empty pt:onAgriculturalLands element.
void Writer::xml_prevention(xml::Element Root) {
    if (!hasRows(QStringLiteral("Pol_Prevention"))) {
        return;
    }
    auto [table, TabIdx] =
        sectionTable(Root, QStringLiteral("prevention"), kMt, QStringLiteral("measuresprevention"));
    xml_specialPurposeSums(table, QStringLiteral("pt"), QStringLiteral("Pol_Prevention"),
                           sums(kPreventionColumns), TabIdx, &Writer::xml_PreventionResources,
                           &Writer::xml_PreventionLocationInfo);
    // Whenever this section is written, this element is appended with no content.
    table.appendChild(QStringLiteral("pt:onAgriculturalLands"));
}

// Lists each prevention record of one purpose with its location and its own values. Records are
// ordered by the location fields down to ObjNumber.
void Writer::xml_PreventionLocationInfo(xml::Element Root, const QVariant& SpecialPurposeID,
                                        int TabIdx) {
    // Matched with IS: the rows without a special purpose are listed under the NULL group.
    auto q = open(QStringLiteral("SELECT * FROM Pol_Prevention WHERE SpecialPurpose_ID IS :sp "
                                 "ORDER BY Forestry_ID, SubForestry_ID, Tract_ID, Quarter, "
                                 "TaxationUnit, ObjNumber"),
                  {SpecialPurposeID});
    xml::Element info = Root.appendChild(QStringLiteral("locationInfo"));
    for (q->first(); !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        xml_Location(row, *q, TabIdx);
        xml_PreventionResources(row, *q);
    }
}

// --- Sanitary and recreational measures -----------------------------------------------------

void Writer::xml_SanitaryRecreationalResources(xml::Element Root, const db::Query& q) {
    xml::Element r = Root.appendChild(QStringLiteral("san:resources"));
    for (const char* c : kSanitaryColumns) {
        xml_tag_num(r, elementOf(c), str(q, QString::fromLatin1(c)), rtIsRequired);
    }
}

// Has the same shape as xml_prevention, without the trailing element: totals first, then purposes
// with their measure rows.
void Writer::xml_sanitaryRecreationalMeasures(xml::Element Root) {
    if (!hasRows(QStringLiteral("Pol_SanitaryRecreational"))) {
        return;
    }
    auto [table, TabIdx] = sectionTable(Root, QStringLiteral("sanitaryRecreationalMeasures"), kMt,
                                        QStringLiteral("measuressanitaryRecreationalMeasures"));
    xml_specialPurposeSums(table, QStringLiteral("san"), QStringLiteral("Pol_SanitaryRecreational"),
                           sums(kSanitaryColumns), TabIdx,
                           &Writer::xml_SanitaryRecreationalResources,
                           &Writer::xml_SanitaryRecreationalInfo);
}

// Lists each sanitary record of one purpose, ordered by measure kind and then by location, so the
// measures of one kind stay together.
void Writer::xml_SanitaryRecreationalInfo(xml::Element Root, const QVariant& SpecialPurposeID,
                                          int TabIdx) {
    auto q = open(QStringLiteral("SELECT * FROM Pol_SanitaryRecreational WHERE SpecialPurpose_ID "
                                 "IS :sp ORDER BY SanRecreationalMeasure_ID, Forestry_ID, "
                                 "SubForestry_ID, Tract_ID, Quarter, TaxationUnit, ObjNumber"),
                  {SpecialPurposeID});
    // The element is spelled so in the agency's format.
    xml::Element info = Root.appendChild(QStringLiteral("sanritaryRecreationalMeasureInfo"));
    for (q->first(); !q->eof(); q->next()) {
        // The record ID goes with the measure and rationale tags as their row index; the location
        // gets only TabIdx.
        const qint64 RowIdx = q->fieldByName(QStringLiteral("ID")).asInteger();
        xml::Element row = info.appendChild(QStringLiteral("row"));
        const QString measure = str(*q, QStringLiteral("SanRecreationalMeasure_ID"));
        xml_tag_ref(row, QStringLiteral("sanritaryRecreationalMeasure"),
                    QString::fromUtf8("Вид санитарно-оздоровительного мероприятия"), measure,
                    dict(QStringLiteral("d_Events"), measure), TabIdx, RowIdx, rtIsRequired);
        xml_Location(row, *q, TabIdx);
        xml_SanitaryRecreationalResources(row, *q);
        // Year and rationale are written after the resources, and both are required.
        xml_tag_num(row, QStringLiteral("year"), str(*q, QStringLiteral("Year")), rtIsRequired);
        xml_tag_str(row, QStringLiteral("rationale"), QString::fromUtf8("Обоснование"),
                    str(*q, QStringLiteral("Rationale")), TabIdx, RowIdx, rtIsRequired);
    }
}

// --- Reforestation plan ---------------------------------------------------------------------

void Writer::xml_ReforestationPlanResources(xml::Element Root, const QString& NodeName,
                                            const db::Query& q) {
    // Pairs each element with its column. natural reads FNatural and total reads the Total alias,
    // so every query passed here must provide Total.
    static const struct {
        const char* element;
        const char* column;
    } values[] = {{"synthetic", "Synthetic"}, {"sowing", "Sowing"},    {"landing", "Landing"},
                  {"combined", "Combined"},   {"natural", "FNatural"}, {"total", "Total"}};
    xml::Element r = Root.appendChild(NodeName);
    for (const auto& v : values) {
        xml_tag_num(r, QString::fromLatin1(v.element), str(q, QString::fromLatin1(v.column)),
                    rtIsRequired);
    }
}

// Writes one row per land-category record, then the summed volumes, then the average annual
// volumes.
void Writer::xml_reforestationPlan(xml::Element Root) {
    // SELECT * plus kPlanTotal as Total gives each record the column the resource writer reads.
    // Records are ordered by category and then by ID, and each row's category tag carries that ID
    // as its row index.
    auto q =
        open(QStringLiteral("SELECT *, ") + kPlanTotal +
             QStringLiteral(" AS Total FROM Pol_ForLandCategory ORDER BY LandCategory_ID, ID"));
    if (q->recordCount() == 0) {
        return;
    }
    auto [table, TabIdx] = sectionTable(Root, QStringLiteral("reforestationPlan"), kMt,
                                        QStringLiteral("measuresreforestationPlan"));
    xml::Element info = table.appendChild(QStringLiteral("rp:landCategoryInfo"));
    for (q->first(); !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        const QString category = str(*q, QStringLiteral("LandCategory_ID"));
        xml_tag_ref(row, QStringLiteral("landCategory"), QStringLiteral("Категория земель"),
                    category, dict(QStringLiteral("d_LandCategories"), category), TabIdx,
                    q->fieldByName(QStringLiteral("ID")).asInteger(), rtIsEmpty);
        xml_ReforestationPlanResources(row, QStringLiteral("resources"), *q);
    }
    // The totals sum each column on its own. Total sums kPlanTotal, so a NULL part counts as 0
    // inside each record.
    auto s = open(QStringLiteral("SELECT SUM(Synthetic) AS Synthetic, SUM(Sowing) AS Sowing, "
                                 "SUM(Landing) AS Landing, SUM(Combined) AS Combined, "
                                 "SUM(FNatural) AS FNatural, SUM(") +
                  kPlanTotal + QStringLiteral(") AS Total FROM Pol_ForLandCategory"));
    xml_ReforestationPlanResources(table, QStringLiteral("rp:volumes"), *s);
    // The average annual volumes the user entered are filed as the page and the print show
    // them, with the grid's total; only a project without them files the mean of the land
    // categories.
    auto a = open(QStringLiteral(
        "SELECT Synthetic, Sowing, Landing, Combined, FNatural, Synthetic + Combined + FNatural "
        "AS Total FROM Pol_AverageAnnualVolumes WHERE coalesce(Synthetic, Sowing, Landing, "
        "Combined, FNatural) IS NOT NULL ORDER BY ID LIMIT 1"));
    // coalesce is NULL only when all five values are NULL. Blank rows are therefore passed over,
    // and the first row by ID with any value is used. With no such row, the fallback averages the
    // land-category records, rounded to 8 places. AVG skips NULLs, so Synthetic values of 2, NULL
    // and 4 average 3. The averaged Total uses kPlanTotal, where NULL counts as 0, so those three
    // records give totals of 2, 0 and 4 and an average of 2.
    if (a->recordCount() == 0) {
        a = open(QStringLiteral("SELECT ROUND(AVG(Synthetic), 8) AS Synthetic, "
                                "ROUND(AVG(Sowing), 8) AS Sowing, ROUND(AVG(Landing), 8) AS "
                                "Landing, ROUND(AVG(Combined), 8) AS Combined, "
                                "ROUND(AVG(FNatural), 8) AS FNatural, ROUND(AVG(") +
                 kPlanTotal + QStringLiteral("), 8) AS Total FROM Pol_ForLandCategory"));
    }
    // Whichever query ran, the block reads the same six aliases.
    xml_ReforestationPlanResources(table, QStringLiteral("rp:averageAnnualVolumes"), *a);
}

// --- Area of forest care --------------------------------------------------------------------

void Writer::xml_AreaForestCareResources(xml::Element Root, const db::Query& q) {
    xml::Element r = Root.appendChild(QStringLiteral("afc:resources"));
    xml_tag_num(r, QStringLiteral("area"), str(q, QStringLiteral("Area")), rtIsRequired);
    xml_tag_num(r, QStringLiteral("annualArea"), str(q, QStringLiteral("AnnualArea")),
                rtIsRequired);
}

// Writes the plot-wide area and annual area, then the farms ordered by name, each with its sums
// and its tree rows.
void Writer::xml_areaForestCare(xml::Element Root) {
    if (!hasRows(QStringLiteral("Pol_AreaForestCare"))) {
        return;
    }
    auto [table, TabIdx] = sectionTable(Root, QStringLiteral("areaForestCare"), kMt,
                                        QStringLiteral("measuresareaForestCare"));
    // SUM skips NULL values, so a column with no values at all gives NULL.
    auto total = open(QStringLiteral(
        "SELECT SUM(Area) AS Area, SUM(AnnualArea) AS AnnualArea FROM Pol_AreaForestCare"));
    xml_AreaForestCareResources(table, *total);
    xml::Element info = table.appendChild(QStringLiteral("afc:farmInfo"));
    auto q = open(QStringLiteral(
        "SELECT Farm_ID, (SELECT Content FROM d_Farms WHERE ID = a.Farm_ID) AS Farm, "
        "SUM(Area) AS Area, SUM(AnnualArea) AS AnnualArea FROM Pol_AreaForestCare a "
        "GROUP BY Farm_ID ORDER BY Farm"));
    // Inside each farm row, the resources come before the farm tag, the reverse of the average
    // taxation rates farm rows.
    for (q->first(); !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        xml_AreaForestCareResources(row, *q);
        xml_tag_str(row, QStringLiteral("farm"), QString::fromUtf8("Хозяйство"),
                    str(*q, QStringLiteral("Farm")), TabIdx, 0, rtIsRequired);
        xml_AreaForestCareTree(row, keyValue(*q, QStringLiteral("Farm_ID")), TabIdx);
    }
}

// Lists every forest care record of one farm, ordered by tree, with its care type, area and annual
// area. Unlike the taxation rates tree list, it has no purpose filter.
void Writer::xml_AreaForestCareTree(xml::Element Root, const QVariant& FarmID, int TabIdx) {
    // Matched with IS: the rows without a farm are listed under the farm group of NULL.
    auto q = open(QStringLiteral("SELECT * FROM Pol_AreaForestCare WHERE Farm_ID IS :farm "
                                 "ORDER BY Tree_ID"),
                  {FarmID});
    xml::Element info = Root.appendChild(QStringLiteral("treeInfo"));
    for (q->first(); !q->eof(); q->next()) {
        const qint64 RowIdx = q->fieldByName(QStringLiteral("ID")).asInteger();
        xml::Element row = info.appendChild(QStringLiteral("row"));
        const QString tree = str(*q, QStringLiteral("Tree_ID"));
        xml_tag_ref(row, QStringLiteral("tree"), QString::fromUtf8("Преобладающая порода"), tree,
                    dict(QStringLiteral("d_Trees"), tree), TabIdx, RowIdx, rtIsRequired);
        xml_tag_str(row, QStringLiteral("typeCare"), QString::fromUtf8("Вид ухода"),
                    str(*q, QStringLiteral("TypeCare")), TabIdx, RowIdx, rtIsRequired);
        xml_AreaForestCareResources(row, *q);
    }
}

}  // namespace devproject
