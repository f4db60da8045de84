// The forest use (forestUse): wood harvesting with its summaries, the other kinds of use over
// the generic section blocks, and the object sections shared with the objects part.

#include <QMap>

#include "core/dac/dm_fdac.h"
#include "platform/base/format.h"
#include "platform/db/query.h"
#include "reports/development_project/xml/writer.h"
#include "reports/development_project/xml/xml_development_project.h"

namespace devproject {

namespace {

const QString kFu = QStringLiteral("fu");

// --- The generic blocks, one family of section tables each.

RowSection locationMeasureBlock(const char* table, const char* code) {
    // Builds the locationMeasure rows for whichever table and section code the caller passes, so
    // one definition serves every group that lists measures by place. The measure is named from
    // d_Measures; area and year are required.
    return {"locationMeasure",
            code,
            table,
            {{Cell::Ref, "measure", "Measure_ID", rtIsEmpty, "", "d_Measures"},
             {Cell::Location, ""},
             {Cell::Num, "area", "Area", rtIsRequired},
             {Cell::Num, "year", "Year", rtIsRequired}}};
}

// Like locationMeasureBlock, but the row carries a unit type and a required volume, and its area
// is optional (rtNone). Several groups share it through the groups() list: hunting, agriculture,
// research and plant growing.
RowSection volumeMeasureBlock(const char* table, const char* code) {
    return {"volumeMeasure",
            code,
            table,
            {{Cell::Ref, "measure", "Measure_ID", rtIsEmpty, "", "d_Measures"},
             {Cell::Location, ""},
             {Cell::Num, "area", "Area", rtNone},
             {Cell::UnitType, ""},
             {Cell::Num, "volume", "Volume", rtIsRequired}}};
}

// Resource volumes of a harvesting group. The resource code is required, and its caption names it
// in messages. Its text comes from d_Resources. Area, fund and annual fund are required; the kind
// of resource is optional.
RowSection volumeResourceBlock(const char* table, const char* code) {
    return {"volumeResource",
            code,
            table,
            {{Cell::Ref, "resource", "Resource_ID", rtIsRequired, "Преобладающая порода",
              "d_Resources"},
             {Cell::Text, "typeResource", "TypeResource", rtNone},
             {Cell::Num, "area", "Area", rtIsRequired},
             {Cell::UnitType, ""},
             {Cell::Num, "fund", "Fund", rtIsRequired},
             {Cell::Num, "fundAnnual", "FundAnnual", rtIsRequired}}};
}

// Resource places of a harvesting group. It has the same resource reference as
// volumeResourceBlock, but it puts the location first and requires only the volume among the
// numbers.
RowSection locationResourceBlock(const char* table, const char* code) {
    return {"locationResource",
            code,
            table,
            {{Cell::Location, ""},
             {Cell::Num, "area", "Area", rtNone},
             {Cell::Ref, "resource", "Resource_ID", rtIsRequired, "Преобладающая порода",
              "d_Resources"},
             {Cell::Text, "typeHarvesting", "TypeHarvesting", rtNone},
             {Cell::UnitType, ""},
             {Cell::Num, "volume", "Volume", rtIsRequired}}};
}

// The characteristics of the planned work, which most groups open with. The two texts carry
// captions, so a missing one is named in messages by its caption, section and row.
RowSection characteristicsWorkBlock(const char* table, const char* code) {
    return {"characteristicsWork",
            code,
            table,
            {{Cell::Text, "typeWork", "TypeWork", rtIsRequired, "Вид проектируемых работ"},
             {Cell::Text, "characteristic", "Characteristic", rtIsRequired,
              "Характеристика и обоснование проектируемых работ"},
             {Cell::Num, "volume", "Volume", rtIsRequired}}};
}

// Work places, pairing a location with a required area and the kind of work.
RowSection locationWorkBlock(const char* table, const char* code) {
    return {"locationWork",
            code,
            table,
            {{Cell::Location, ""},
             {Cell::Num, "area", "Area", rtIsRequired},
             {Cell::Text, "typeWork", "TypeWork", rtIsRequired, "Вид проектируемых работ"}}};
}

// The resin sections have one fixed table and code, unlike the parameterised blocks above.
// resinVolumeBlock and resinLocationBlock hand these out, whatever arguments they are given.
const RowSection kVolumeResourceResin{"volumeResourceResin",
                                      "resinHarvestingvolumeResourceResin",
                                      "Pol_ResinVolume",
                                      {{Cell::Num, "useful", "Useful", rtIsRequired},
                                       {Cell::Num, "completion", "Completion", rtIsRequired},
                                       {Cell::Num, "unprofitable", "Unprofitable", rtIsRequired},
                                       {Cell::Num, "maybe", "Maybe", rtIsRequired},
                                       {Cell::Num, "used", "Used", rtIsRequired},
                                       {Cell::Num, "finished", "Finished", rtIsRequired}}};

// The resin location rows name the tree from d_Trees and require the tapping method and the resin
// yield as typed texts.
const RowSection kLocationResourceResin{
    "locationResourceResin",
    "resinHarvestinglocationResourceResin",
    "Pol_ResinLocation",
    {{Cell::Location, ""},
     {Cell::Ref, "tree", "Tree_ID", rtIsRequired, "Преобладающая порода", "d_Trees"},
     {Cell::Num, "area", "Area", rtIsRequired},
     {Cell::Text, "typeHarvesting", "TypeHarvesting", rtIsRequired, "Способ подсочки"},
     {Cell::Text, "resinOutlet", "ResinOutlet", rtIsRequired, "Выход живицы"}}};

// The recreation tree register. It is reached only through Part::TreeRegister, which writes this
// fixed section and uses the part's own table only for the presence test.
const RowSection kTreeRegister{"treeRegister",
                               "recreationtreeRegister",
                               "Pol_RecreationTreeRegister",
                               {{Cell::Text, "number", "Number", rtIsRequired, "N дерева"},
                                {Cell::Ref, "tree", "Tree_ID", rtIsRequired, "Порода", "d_Trees"},
                                {Cell::Num, "age", "Age", rtIsRequired},
                                {Cell::Text, "condition", "Condition", rtIsRequired, "Состояние"},
                                {Cell::Num, "diameter", "Diameter", rtIsRequired},
                                {Cell::Num, "height", "Height", rtIsRequired}}};

// One child of a forest-use group.
enum class Part {
    Text,          // a header text (technologies, characteristics), always written
    Rows,          // a row block, written when its table has rows
    AlwaysRows,    // a row block written also when empty (volumeCuttings)
    Objects,       // an object section (always written)
    TreeRegister,  // the register of trees
};

// One step of a group. kind selects the case in xml_ForestUse. source always drives the presence
// test: hasRows for table parts, the trimmed header text for Text parts. element is read only by
// Text and Objects parts, and code only by Rows, AlwaysRows and Objects parts.
struct GroupPart {
    Part kind;
    const char* element;  // Text: element; Objects: element
    const char* source;   // Text: header column; Rows/Objects: table
    const char* code = "";
    // Set for Rows and AlwaysRows parts only, since those two cases call it with (source, code) to
    // build the section.
    RowSection (*block)(const char*, const char*) = nullptr;
};

// A forestUse child. Its parts are written in list order, and the whole group is skipped when none
// of them has content.
struct Group {
    const char* element;
    // The group is written when a table of its parts has rows or one of its header texts
    // is filled: the user's own description of the work is part of the document too.
    QList<GroupPart> parts;
};

// Matches the block signature but ignores both arguments. The part's table (Pol_ResinVolume)
// therefore serves only to test presence, and it must stay the same table as
// kVolumeResourceResin's.
RowSection resinVolumeBlock(const char*, const char*) {
    return kVolumeResourceResin;
}
RowSection resinLocationBlock(const char*, const char*) {
    return kLocationResourceResin;
}

// Built once on first use as a function-local static. The order of the list is the order of the
// group elements under forestUse, and within each group the order of parts is the order of its
// children.
const QList<Group>& groups() {
    static const QList<Group> list = {
        {"resinHarvesting",
         {{Part::Text, "technologies", "Resin_Technologies"},
          {Part::Rows, "", "Pol_ResinVolume", "", resinVolumeBlock},
          {Part::Rows, "", "Pol_ResinLocation", "", resinLocationBlock}}},
        {"nonTimberResourcesHarvesting",
         {{Part::Text, "technologies", "NonTimber_Technologies"},
          {Part::Rows, "", "Pol_NonTimberVolume", "nonTimberResourcesHarvestingvolumeResource",
           volumeResourceBlock},
          {Part::Rows, "", "Pol_NonTimberLocation", "nonTimberResourcesHarvestinglocationResource",
           locationResourceBlock}}},
        {"foodForestrResourcesHarvesting",
         {{Part::Text, "characteristics", "Food_Characteristics"},
          {Part::Text, "technologies", "Food_Technologies"},
          {Part::Rows, "", "Pol_FoodVolume", "foodForestrResourcesHarvestingvolumeResource",
           volumeResourceBlock},
          {Part::Rows, "", "Pol_FoodLocation", "foodForestrResourcesHarvestinglocationResource",
           locationResourceBlock}}},
        {"hunting",
         {{Part::AlwaysRows, "", "Pol_HuntVolume", "huntinglocationObject", volumeCuttingsBlock},
          {Part::Rows, "", "Pol_HuntMeasure", "huntinglocationMeasure", volumeMeasureBlock}}},
        {"agriculture",
         {{Part::Text, "technologies", "Agri_Technologies"},
          {Part::Rows, "", "Pol_AgriVolume", "agriculturevolumeResource", volumeResourceBlock},
          {Part::Rows, "", "Pol_AgriMeasure", "agriculturelocationResource", volumeMeasureBlock}}},
        {"fishing",
         {{Part::Rows, "", "Pol_FishCharacteristics", "fishingcharacteristicsWork",
           characteristicsWorkBlock},
          {Part::Objects, "locationObject", "Pol_FishLocation", "fishinglocationObject"}}},
        {"researchActivities",
         {{Part::Rows, "", "Pol_ResearchCharacteristics", "researchActivitiescharacteristicsWork",
           characteristicsWorkBlock},
          {Part::Rows, "", "Pol_ResearchMeasure", "researchActivitieslocationMeasure",
           volumeMeasureBlock}}},
        {"recreation",
         {{Part::TreeRegister, "", "Pol_RecreationTreeRegister"},
          {Part::Objects, "locationCapitalObject", "Pol_RecreationLocationCapital",
           "recreationlocationCapitalObject"},
          {Part::Objects, "locationNonCapitalObject", "Pol_RecreationLocationNonCapital",
           "recreationlocationNonCapitalObject"},
          {Part::AlwaysRows, "", "Pol_RecreationVolume", "recreationvolumeCuttings",
           volumeCuttingsBlock}}},
        {"forestPlantations",
         {{Part::Rows, "", "Pol_PlantationCharacteristics", "forestPlantationscharacteristicsWork",
           characteristicsWorkBlock},
          {Part::Rows, "", "Pol_PlantationLocation", "forestPlantationslocationWork",
           locationWorkBlock}}},
        {"forestNurseries",
         {{Part::Rows, "", "Pol_NurserieCharacteristics", "forestNurseriescharacteristicsWork",
           characteristicsWorkBlock},
          {Part::Rows, "", "Pol_NurserieLocation", "forestNurserieslocationWork",
           locationWorkBlock}}},
        {"plantGrowing",
         {{Part::Rows, "", "Pol_PlantGrowingCharacteristics", "plantGrowingcharacteristicsWork",
           characteristicsWorkBlock},
          {Part::Rows, "", "Pol_PlantGrowingMeasure", "plantGrowinglocationMeasure",
           volumeMeasureBlock}}},
        {"geology",
         {{Part::Rows, "", "Pol_GeologyCharacteristics", "geologycharacteristicsWork",
           characteristicsWorkBlock},
          {Part::Objects, "locationObject", "Pol_GeologyLocation", "geologylocationObject"},
          {Part::AlwaysRows, "", "Pol_GeologyVolume", "geologyvolumeCuttings", volumeCuttingsBlock},
          {Part::Rows, "", "Pol_GeologyMeasure", "geologylocationMeasure", locationMeasureBlock}}},
        {"hydrology",
         {{Part::Rows, "", "Pol_HydroCharacteristics", "hydrologycharacteristicsWork",
           characteristicsWorkBlock},
          {Part::Objects, "locationObject", "Pol_HydroLocation", "hydrologylocationObject"},
          {Part::AlwaysRows, "", "Pol_HydroVolume", "hydrologyvolumeCuttings",
           volumeCuttingsBlock}}},
        {"linearObjects",
         {{Part::Rows, "", "Pol_LinearCharacteristics", "linearObjectscharacteristicsWork",
           characteristicsWorkBlock},
          {Part::Objects, "locationObject", "Pol_LinearLocation", "linearObjectslocationObject"},
          {Part::AlwaysRows, "", "Pol_LinearVolume", "linearObjectsvolumeCuttings",
           volumeCuttingsBlock}}},
        {"timberProcessing",
         {{Part::Rows, "", "Pol_TimberCharacteristics", "timberProcessingcharacteristicsWork",
           characteristicsWorkBlock},
          {Part::Objects, "locationObject", "Pol_TimberLocation", "timberProcessinglocationObject"},
          {Part::AlwaysRows, "", "Pol_TimberVolume", "timberProcessingvolumeCuttings",
           volumeCuttingsBlock}}},
    };
    return list;
}

}  // namespace

// Declared in the header, so it lives outside the anonymous namespace: the objects part uses it as
// well as the groups. The object is required and named from d_Objects; year is an optional text.
RowSection volumeCuttingsBlock(const char* table, const char* code) {
    return {"volumeCuttings",
            code,
            table,
            {{Cell::Ref, "object", "Object_ID", rtIsRequired,
              "Наименование объекта, строения, сооружения", "d_Objects"},
             {Cell::Location, ""},
             {Cell::Num, "area", "Area", rtIsRequired},
             {Cell::Num, "rootVolume", "RootVolume", rtIsRequired},
             {Cell::Num, "rootConiferVolume", "RootConiferVolume", rtIsRequired},
             {Cell::Num, "liquidVolume", "LiquidVolume", rtIsRequired},
             {Cell::Num, "liquidConiferVolume", "LiquidConiferVolume", rtIsRequired},
             {Cell::Text, "year", "Year", rtNone}}};
}

// The order of children is fixed: woodHarvesting (only if any wood table has rows), then each
// present group in groups() order, then surveyWork (only if its table has rows).
void Writer::xml_ForestUse(xml::Element Root) {
    xml::Element forestUse = Root.appendChild(QStringLiteral("forestUse"));
    xml_WoodHarvesting(forestUse);
    for (const Group& g : groups()) {
        // A group counts as present when any part's table has rows, or when any Text part's header
        // column is non-empty after trimming. The || stops further lookups once one part is found,
        // so later parts' tables are not queried.
        bool present = false;
        for (const GroupPart& p : g.parts) {
            present = present || (p.kind == Part::Text
                                      ? !trimValue(header(QString::fromLatin1(p.source))).isEmpty()
                                      : hasRows(QString::fromLatin1(p.source)));
        }
        if (!present) {
            continue;
        }
        // The group element is appended only after the presence test, so an empty group leaves no
        // trace. For example, hunting with an empty Pol_HuntVolume and three Pol_HuntMeasure rows
        // is written with an empty volumeCuttings and a filled locationMeasure.
        xml::Element group = forestUse.appendChild(QString::fromLatin1(g.element));
        for (const GroupPart& p : g.parts) {
            switch (p.kind) {
                case Part::Text:
                    // Every Text part of a present group goes to appendText, even when this
                    // particular text is empty. The test above decided only whether the group
                    // exists.
                    appendText(group, QString::fromLatin1(p.element),
                               trimValue(header(QString::fromLatin1(p.source))));
                    break;
                case Part::Rows:
                    // always is false here, so rowSection writes nothing for an empty table. The
                    // table was still counted in the presence test.
                    rowSection(group, kFu, p.block(p.source, p.code));
                    break;
                case Part::AlwaysRows:
                    // always is true: volumeCuttings is written even when its table is empty,
                    // provided another part made the group present.
                    rowSection(group, kFu, p.block(p.source, p.code), true);
                    break;
                case Part::Objects:
                    // An object section writes its four existing/projected by forest/non-forest
                    // lists even when they are empty.
                    xml_LocationObject(group, QString::fromLatin1(p.element),
                                       QString::fromLatin1(p.source), QString::fromLatin1(p.code));
                    break;
                case Part::TreeRegister:
                    rowSection(group, kFu, kTreeRegister);
                    break;
            }
        }
    }
    xml_SurveyWork(forestUse);
}

// --- Wood harvesting ------------------------------------------------------------------------

void Writer::xml_WoodHarvesting(xml::Element Root) {
    // volume picks the writer: xml_VolumeCuttingsWood for the summed volume sections,
    // xml_LocationCuttingsWood for the place lists. The array order is the order of the sections
    // under woodHarvesting.
    static const struct {
        bool volume;
        const char* table;
        const char* element;
        const char* code;
    } sections[] = {
        {true, "Pol_WoodVolume", "volumeCuttingsWood", "woodHarvestingvolumeCuttingsWood"},
        {true, "Pol_WoodOnAgriculturalLandsVolume", "volumeCuttingsWoodOnAgriculturalLands",
         "woodHarvestingvolumeCuttingsWoodOnAgriculturalLands"},
        {false, "Pol_WoodLocation", "locationCuttingsWood", "woodHarvestinglocationCuttingsWood"},
        {false, "Pol_WoodOnAgriculturalLandsLocation", "locationCuttingsWoodOnAgriculturalLands",
         "woodHarvestinglocationCuttingsWoodOnAgriculturalLands"},
    };
    // woodHarvesting is written only when at least one of the four tables has rows.
    bool present = false;
    for (const auto& s : sections) {
        present = present || hasRows(QString::fromLatin1(s.table));
    }
    if (!present) {
        return;
    }
    xml::Element wood = Root.appendChild(QStringLiteral("woodHarvesting"));
    for (const auto& s : sections) {
        const QString table = QString::fromLatin1(s.table);
        // Empty tables are skipped here, unlike the always-written blocks. This also guarantees
        // that the section writers below find a first row to read their totals from.
        if (!hasRows(table)) {
            continue;
        }
        if (s.volume) {
            xml_VolumeCuttingsWood(wood, table, QString::fromLatin1(s.element),
                                   QString::fromLatin1(s.code));
        } else {
            xml_LocationCuttingsWood(wood, table, QString::fromLatin1(s.element),
                                     QString::fromLatin1(s.code));
        }
    }
}

// Three required numbers under vcw:resources. The same shape is written at four levels: the
// section total, each special purpose, each kind/form of cutting and each farm row.
void Writer::xml_VolumeCuttingsWoodResources(xml::Element Root, const QString& Area,
                                             const QString& RootVolume,
                                             const QString& liquidVolume) {
    xml::Element r = Root.appendChild(QStringLiteral("vcw:resources"));
    xml_tag_num(r, QStringLiteral("area"), Area, rtIsRequired);
    xml_tag_num(r, QStringLiteral("rootVolume"), RootVolume, rtIsRequired);
    xml_tag_num(r, QStringLiteral("liquidVolume"), liquidVolume, rtIsRequired);
}

// Writes the section table, then the totals over the whole table, then one row per special purpose
// with its sums and its kinds of cutting. Finally it adds a typeCuttingInfo over all special
// purposes at the section table level.
void Writer::xml_VolumeCuttingsWood(xml::Element Root, const QString& table, const QString& element,
                                    const QString& code) {
    auto [t, TabIdx] = sectionTable(Root, element, kFu, code);
    // One row per SpecialPurpose_ID. The scalar subqueries repeat the table totals on every row.
    // For example, rows (purpose 1, area 2), (1, 3) and (2, 5) give two groups with Area 5 and 5,
    // each carrying AreaTotal 10.
    auto q =
        open(QStringLiteral(
                 "SELECT w.SpecialPurpose_ID, (SELECT Content FROM d_SpecialPurposes WHERE ID = "
                 "w.SpecialPurpose_ID) AS ContentPurpose, SUM(w.Area) AS Area, "
                 "SUM(w.RootVolume) AS RootVolume, SUM(w.LiquidVolume) AS LiquidVolume, "
                 "(SELECT SUM(Area) FROM %1) AS AreaTotal, "
                 "(SELECT SUM(RootVolume) FROM %1) AS RootVolumeTotal, "
                 "(SELECT SUM(LiquidVolume) FROM %1) AS LiquidVolumeTotal "
                 "FROM %1 w GROUP BY w.SpecialPurpose_ID ORDER BY w.SpecialPurpose_ID")
                 .arg(table));
    // The caller passes only tables with rows, so the first group exists and holds the totals. The
    // loop below continues from this row without calling first() again.
    q->first();
    xml_VolumeCuttingsWoodResources(t, str(*q, QStringLiteral("AreaTotal")),
                                    str(*q, QStringLiteral("RootVolumeTotal")),
                                    str(*q, QStringLiteral("LiquidVolumeTotal")));
    xml::Element info = t.appendChild(QStringLiteral("vcw:specialPurposeInfo"));
    for (; !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        // The row number is 0 because a grouped row has no single table row behind it. A missing
        // dictionary text is named only by caption and section.
        xml_tag_str(row, QStringLiteral("specialPurpose"),
                    QString::fromUtf8("Целевое назначение лесов"),
                    str(*q, QStringLiteral("ContentPurpose")), TabIdx, 0, rtIsRequired);
        xml_VolumeCuttingsWoodResources(row, str(*q, QStringLiteral("Area")),
                                        str(*q, QStringLiteral("RootVolume")),
                                        str(*q, QStringLiteral("LiquidVolume")));
        // keyValue keeps a NULL purpose as NULL, so the IS filter in the nested query finds the
        // rows that landed in this NULL group.
        xml_typeCuttingInfo(row, table, false, keyValue(*q, QStringLiteral("SpecialPurpose_ID")),
                            TabIdx);
    }
    // all=true drops the purpose filter, giving the kinds and forms of cutting summed over the
    // whole table.
    xml_typeCuttingInfo(t, table, true, QVariant(), TabIdx);
}

void Writer::xml_typeCuttingInfo(xml::Element Root, const QString& table, bool all,
                                 const QVariant& SpecialPurposeID, int TabIdx) {
    // Every group key is matched with IS: a row whose special purpose, kind or form of cutting
    // is NULL lands in the NULL group of each level, as the sums above count it.
    auto q = open(QStringLiteral("SELECT TypeCutting_ID, FormCutting, (SELECT Content_POL FROM "
                                 "d_TypeCuttings WHERE ID = w.TypeCutting_ID) AS TypeCutting, "
                                 "SUM(Area) AS Area, SUM(RootVolume) AS RootVolume, "
                                 "SUM(LiquidVolume) AS LiquidVolume FROM %1 w ")
                          .arg(table) +
                      (all ? QString() : QStringLiteral("WHERE SpecialPurpose_ID IS :sp ")) +
                      QStringLiteral("GROUP BY TypeCutting_ID, FormCutting "
                                     "ORDER BY TypeCutting_ID, FormCutting"),
                  all ? QVariantList{} : QVariantList{SpecialPurposeID});
    // The element is appended even when the query returns no rows.
    xml::Element info = Root.appendChild(QStringLiteral("vcw:typeCuttingInfo"));
    for (q->first(); !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        // The kind of cutting is required and read from d_TypeCuttings.Content_POL; the form of
        // cutting is optional at this level.
        xml_tag_str(row, QStringLiteral("typeCutting"), QString::fromUtf8("Вид рубки"),
                    str(*q, QStringLiteral("TypeCutting")), TabIdx, 0, rtIsRequired);
        xml_tag_str(row, QStringLiteral("formCutting"), QStringLiteral("Форма рубки"),
                    str(*q, QStringLiteral("FormCutting")), TabIdx, 0, rtNone);
        xml_VolumeCuttingsWoodResources(row, str(*q, QStringLiteral("Area")),
                                        str(*q, QStringLiteral("RootVolume")),
                                        str(*q, QStringLiteral("LiquidVolume")));
        // all and the purpose key are passed down, so the farm rows are filtered by the same keys
        // as this row's sums.
        xml_VolumeCuttingsWoodFarmInfo(row, table, all, SpecialPurposeID,
                                       keyValue(*q, QStringLiteral("TypeCutting_ID")),
                                       keyValue(*q, QStringLiteral("FormCutting")), TabIdx);
    }
}

void Writer::xml_VolumeCuttingsWoodFarmInfo(xml::Element Root, const QString& table, bool all,
                                            const QVariant& SpecialPurposeID,
                                            const QVariant& TypeCutting_ID,
                                            const QVariant& FormCutting, int TabIdx) {
    // The values follow the order in which their placeholders appear in the text: :tc, :fc, then
    // :sp only when the purpose filter is added.
    QVariantList par{TypeCutting_ID, FormCutting};
    if (!all) {
        par << SpecialPurposeID;
    }
    // Lists the individual table rows (not grouped) that match the keys. Each row takes its farm
    // name from d_Farms and the rows are ordered by that name.
    auto q =
        open(QStringLiteral("SELECT w.*, (SELECT Content FROM d_Farms WHERE ID = w.Farm_ID) "
                            "AS Farm FROM %1 w WHERE TypeCutting_ID IS :tc AND FormCutting IS :fc ")
                     .arg(table) +
                 (all ? QString() : QStringLiteral("AND SpecialPurpose_ID IS :sp ")) +
                 QStringLiteral("ORDER BY Farm"),
             par);
    xml::Element info = Root.appendChild(QStringLiteral("farmInfo"));
    for (q->first(); !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        // The table row's ID is the message row number, so a missing farm names the exact row.
        xml_tag_str(row, QStringLiteral("farm"), QString::fromUtf8("Хозяйство"),
                    str(*q, QStringLiteral("Farm")), TabIdx,
                    q->fieldByName(QStringLiteral("ID")).asInteger(), rtIsRequired);
        xml_VolumeCuttingsWoodResources(row, str(*q, QStringLiteral("Area")),
                                        str(*q, QStringLiteral("RootVolume")),
                                        str(*q, QStringLiteral("LiquidVolume")));
    }
}

// Four required numbers under lcw:resources. At the total and special-purpose levels,
// averageVolume and samplePercentage are passed empty; only the row level in xml_locationInfo
// fills them.
void Writer::xml_LocationCuttingsWoodResources(xml::Element Root, const QString& Area,
                                               const QString& averageVolume, const QString& Volume,
                                               const QString& SamplePercentage) {
    xml::Element r = Root.appendChild(QStringLiteral("lcw:resources"));
    xml_tag_num(r, QStringLiteral("area"), Area, rtIsRequired);
    xml_tag_num(r, QStringLiteral("averageVolume"), averageVolume, rtIsRequired);
    xml_tag_num(r, QStringLiteral("volume"), Volume, rtIsRequired);
    xml_tag_num(r, QStringLiteral("samplePercentage"), SamplePercentage, rtIsRequired);
}

// Same frame as xml_VolumeCuttingsWood: section table, totals, then one row per special purpose.
// The difference is that each purpose lists its individual rows in locationInfo instead of
// grouping by kind of cutting.
void Writer::xml_LocationCuttingsWood(xml::Element Root, const QString& table,
                                      const QString& element, const QString& code) {
    auto [t, TabIdx] = sectionTable(Root, element, kFu, code);
    auto q =
        open(QStringLiteral(
                 "SELECT w.SpecialPurpose_ID, (SELECT Content FROM d_SpecialPurposes WHERE ID = "
                 "w.SpecialPurpose_ID) AS ContentPurpose, SUM(w.Area) AS Area, "
                 "SUM(w.Volume) AS Volume, (SELECT SUM(Area) FROM %1) AS AreaTotal, "
                 "(SELECT SUM(Volume) FROM %1) AS VolumeTotal "
                 "FROM %1 w GROUP BY w.SpecialPurpose_ID ORDER BY w.SpecialPurpose_ID")
                 .arg(table));
    // Safe to read totals here because xml_WoodHarvesting calls this only for tables with rows.
    q->first();
    xml_LocationCuttingsWoodResources(t, str(*q, QStringLiteral("AreaTotal")), QString(),
                                      str(*q, QStringLiteral("VolumeTotal")), QString());
    xml::Element info = t.appendChild(QStringLiteral("lcw:specialPurposeInfo"));
    for (; !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        // Within each purpose row, the resources come before specialPurpose, the reverse of the
        // volume section's order.
        xml_LocationCuttingsWoodResources(row, str(*q, QStringLiteral("Area")), QString(),
                                          str(*q, QStringLiteral("Volume")), QString());
        xml_tag_str(row, QStringLiteral("specialPurpose"),
                    QString::fromUtf8("Целевое назначение лесов"),
                    str(*q, QStringLiteral("ContentPurpose")), TabIdx, 0, rtIsRequired);
        xml_locationInfo(row, table, keyValue(*q, QStringLiteral("SpecialPurpose_ID")), TabIdx);
    }
}

void Writer::xml_locationInfo(xml::Element Root, const QString& table,
                              const QVariant& SpecialPurposeID, int TabIdx) {
    // The purpose is always matched with IS, so rows with a NULL purpose appear under the NULL
    // group written by the caller. The sort goes through location, tree, form and kind-of-cutting
    // name.
    auto q = open(QStringLiteral("SELECT w.*, (SELECT Content_POL FROM d_TypeCuttings WHERE ID = "
                                 "w.TypeCutting_ID) AS TypeCutting FROM %1 w "
                                 "WHERE SpecialPurpose_ID IS :sp ORDER BY SpecialPurpose_ID, "
                                 "Forestry_ID, SubForestry_ID, Tract_ID, Quarter, Tree_ID, "
                                 "FormCutting, TypeCutting")
                      .arg(table),
                  {SpecialPurposeID});
    xml::Element info = Root.appendChild(QStringLiteral("lcw:locationInfo"));
    for (q->first(); !q->eof(); q->next()) {
        const qint64 RowIdx = q->fieldByName(QStringLiteral("ID")).asInteger();
        xml::Element row = info.appendChild(QStringLiteral("row"));
        xml_Location(row, *q, TabIdx);
        const QString tree = str(*q, QStringLiteral("Tree_ID"));
        // The tree code is the row's Tree_ID, and its name comes from dict(), which gives "" for
        // an empty ID or an unknown code.
        xml_tag_ref(row, QStringLiteral("tree"), QString::fromUtf8("Преобладающая порода"), tree,
                    dict(QStringLiteral("d_Trees"), tree), TabIdx, RowIdx, rtIsRequired);
        // Here the form of cutting is required and the kind optional, the opposite of
        // typeCuttingInfo.
        xml_tag_str(row, QStringLiteral("formCutting"), QString::fromUtf8("Форма рубки"),
                    str(*q, QStringLiteral("FormCutting")), TabIdx, RowIdx, rtIsRequired);
        xml_tag_str(row, QStringLiteral("typeCutting"), QStringLiteral("Вид рубки"),
                    str(*q, QStringLiteral("TypeCutting")), TabIdx, RowIdx, rtNone);
        xml_tag_str(row, QStringLiteral("reforestationMethod"),
                    QString::fromUtf8("Планируемый способ лесовосстановления"),
                    str(*q, QStringLiteral("ReforestationMethod")), TabIdx, RowIdx, rtIsRequired);
        xml_LocationCuttingsWoodResources(
            row, str(*q, QStringLiteral("Area")), str(*q, QStringLiteral("AverageVolume")),
            str(*q, QStringLiteral("Volume")), str(*q, QStringLiteral("SamplePercentage")));
    }
}

// --- Object sections ------------------------------------------------------------------------

namespace {

// How many unplaced rows one message names before it only counts them.
constexpr int kUnplacedListed = 10;

// Why a row of an object table has no place in the document (empty: it has one). The state
// and the kind are what the picker stored and what the objects dictionary says.
QString unplacedReason(const db::Query& q) {
    // Checks the state and the object independently, so a row can carry two reasons joined by ";
    // ". It is called only for rows whose StateOrd_ or KindOrd_ is NULL. Each way those become
    // NULL has a branch here (no state, an unknown state, no object, an object missing from
    // d_Objects, an unrecognised kind), so the text returned for them is never empty.
    QStringList reasons;
    const db::Field& state = q.fieldByName(QStringLiteral("Object_State"));
    if (state.isNull()) {
        reasons << QString::fromUtf8("не указан статус объекта");
    } else if (q.fieldByName(QStringLiteral("StateOrd_")).isNull()) {
        reasons << QString::fromUtf8(
                       "статус объекта \"%1\" не означает ни существующий (1), ни "
                       "проектируемый (0) объект")
                       .arg(state.asString());
    }
    // Read as text before the NULL test so the messages below can quote it.
    const QString object = str(q, QStringLiteral("Object_ID"));
    if (q.fieldByName(QStringLiteral("Object_ID")).isNull()) {
        reasons << QString::fromUtf8("не указан объект");
    } else if (q.fieldByName(QStringLiteral("ObjectKnown_")).asInteger() == 0) {
        reasons << QString::fromUtf8("объекта \"%1\" нет в справочнике объектов").arg(object);
    } else if (q.fieldByName(QStringLiteral("KindOrd_")).isNull()) {
        reasons << QString::fromUtf8(
                       "объект \"%1\" вида \"%2\" не относится ни к лесной, ни к нелесной "
                       "инфраструктуре")
                       .arg(object, str(q, QStringLiteral("ObjectKind_")));
    }
    return reasons.join(QStringLiteral("; "));
}

}  // namespace

// The four lists are written in a fixed order, then one pass over the query fills them object by
// object. Rows that fit none of the lists are collected and reported in a single message after the
// pass.
void Writer::xml_LocationObject(xml::Element Root, const QString& NodeName, const QString& TabName,
                                const QString& IdTab) {
    auto [table, TabIdx] = sectionTable(Root, NodeName, kFu, IdTab);
    // The four lists, existing before projected, forest before other infrastructure; all four
    // are written, also empty. StateOrd_ and KindOrd_ below index them.
    static const char* const states[] = {"of:existingObjects", "of:projectedObjects"};
    static const char* const kinds[] = {"forestInfrastructure", "nonforestInfrastructure"};
    // Indexed [StateOrd_][KindOrd_]; the CASE expressions in the query yield exactly 0 or 1 for
    // rows that are placed.
    xml::Element lists[2][2];
    for (int s = 0; s < 2; ++s) {
        xml::Element state = table.appendChild(QString::fromLatin1(states[s]));
        for (int k = 0; k < 2; ++k) {
            lists[s][k] = state.appendChild(QString::fromLatin1(kinds[k]));
        }
    }
    // One pass over the table. An object is the rows of one state and kind with one Object_ID
    // and Object_Name, NULL matching NULL: the key the user chose with the picker, so objects
    // of one name stay apart and a row without a name still belongs to its object. Its rows
    // follow each other in ID order, numbered alike in Object_No_, with their sum of Area.
    // A state other than existing ('1') or projected ('0'), no object, an object missing from
    // d_Objects or of another kind than 2 or 1 leaves StateOrd_ or KindOrd_ NULL: such a row
    // has no place in the document and is reported.
    auto q = open(
        QStringLiteral(
            "SELECT r.*, SUM(r.Area) OVER (PARTITION BY r.StateOrd_, r.KindOrd_, r.Object_ID, "
            "r.Object_Name) AS AreaObject_, DENSE_RANK() OVER (ORDER BY r.StateOrd_, "
            "r.KindOrd_, r.Object_ID, r.Object_Name) AS Object_No_ FROM (SELECT t.*, "
            "CASE WHEN t.Object_State = '1' THEN 0 WHEN t.Object_State = '0' THEN 1 END "
            "AS StateOrd_, CASE WHEN o.Kind = '2' THEN 0 WHEN o.Kind = '1' THEN 1 END AS KindOrd_, "
            "o.ID IS NOT NULL AS ObjectKnown_, o.Kind AS ObjectKind_ "
            "FROM %1 t LEFT JOIN d_Objects o ON o.ID = t.Object_ID) r "
            "ORDER BY r.StateOrd_, r.KindOrd_, r.Object_ID, r.Object_Name, r.ID")
            .arg(TabName));
    // The fields are looked up once and read again after each move of q, both here and in
    // xml_ObjectLocationInfo.
    const db::Field& stateOrd = q->fieldByName(QStringLiteral("StateOrd_"));
    const db::Field& kindOrd = q->fieldByName(QStringLiteral("KindOrd_"));
    const db::Field& objectNo = q->fieldByName(QStringLiteral("Object_No_"));
    const db::Field& id = q->fieldByName(QStringLiteral("ID"));
    // Keyed by row ID, so the message lists the unplaced rows in ascending ID order, whatever
    // order the query returned them in.
    QMap<qint64, QString> unplaced;
    q->first();
    // The placed branch has no q->next(): xml_ObjectLocationInfo advances q past all rows of the
    // object. Without that call the loop would never move on.
    while (!q->eof()) {
        if (stateOrd.isNull() || kindOrd.isNull()) {
            unplaced.insert(id.asInteger(), unplacedReason(*q));
            q->next();
            continue;
        }
        // One row element per object, not per table row.
        xml::Element row =
            lists[stateOrd.asInt()][kindOrd.asInt()].appendChild(QStringLiteral("row"));
        // The object's name comes from the row's own Object_Name, not from d_Objects, so the text
        // the user chose is kept. The row number is 0 because the object spans several rows.
        xml_tag_ref(row, QStringLiteral("object"),
                    QString::fromUtf8("Наименование объекта, строения, сооружения"),
                    str(*q, QStringLiteral("Object_ID")), str(*q, QStringLiteral("Object_Name")),
                    TabIdx, 0, rtIsRequired);
        // AreaObject_ is a window sum over the object's partition, so it is equal on all of its
        // rows. Rows of area 1.5 and 2.5 give 4.0.
        xml_tag_num(row, QStringLiteral("areaObject"), str(*q, QStringLiteral("AreaObject_")),
                    rtIsRequired);
        xml_ObjectLocationInfo(row, *q, objectNo.asInteger(), TabIdx);
    }
    if (unplaced.isEmpty()) {
        return;
    }
    QStringList lines;
    // At most kUnplacedListed rows are named. With 13 unplaced rows, the message names ten, adds
    // "...", and ends with the total 13.
    for (auto it = unplaced.cbegin(); it != unplaced.cend() && lines.size() < kUnplacedListed;
         ++it) {
        lines << QString::fromUtf8("строка %1: %2").arg(it.key()).arg(it.value());
    }
    // %d takes the section number, so the message points to this section.
    QString message =
        base::format(QString::fromUtf8("Раздел %d:\r\nСтроки, которым нет места в документе, не "
                                       "записаны:\r\n"),
                     {TabIdx}) +
        lines.join(QStringLiteral(";\r\n"));
    if (unplaced.size() > kUnplacedListed) {
        message +=
            QString::fromUtf8(";\r\n...\r\nВсего не записано строк: %1.").arg(unplaced.size());
    } else {
        message += QLatin1Char('.');
    }
    reportFailure(message);
}

// Writes the rows of one object and stops at the first row with another Object_No_, or at the end.
// DENSE_RANK in xml_LocationObject orders by the same keys as the query, minus ID, so an object's
// rows are contiguous and share one number.
void Writer::xml_ObjectLocationInfo(xml::Element Root, db::Query& q, qint64 ObjectNo, int TabIdx) {
    static const QList<CellSpec> cells = {
        {Cell::Location, ""},
        {Cell::Num, "area", "Area", rtIsRequired},
        {Cell::Num, "length", "Length", rtIsEmpty},
        {Cell::RefKept, "measure", "Measure_ID", rtIsEmpty, "", "Measure_Name"},
        {Cell::Text, "characteristic", "Characteristic", rtNone},
        {Cell::Text, "year", "Year", rtNone}};
    const db::Field& objectNo = q.fieldByName(QStringLiteral("Object_No_"));
    const db::Field& id = q.fieldByName(QStringLiteral("ID"));
    xml::Element info = Root.appendChild(QStringLiteral("locationInfo"));
    // eof is checked first, so Object_No_ is read only while a row is current. The loop leaves q
    // on the next object's first row for the caller.
    for (; !q.eof() && objectNo.asInteger() == ObjectNo; q.next()) {
        // The table row's ID is the message row number for each cell.
        writeCells(info.appendChild(QStringLiteral("row")), q, cells, TabIdx, id.asInteger());
    }
}

// Written only when Pol_SurveyCharacteristics has rows. Each row holds a characteristics child
// followed by its location and area placed directly in the row.
void Writer::xml_SurveyWork(xml::Element Root) {
    auto q = open(QStringLiteral("SELECT * FROM Pol_SurveyCharacteristics ORDER BY ID"));
    if (q->recordCount() == 0) {
        return;
    }
    xml::Element survey = Root.appendChild(QStringLiteral("surveyWork"));
    auto [table, TabIdx] = sectionTable(survey, QStringLiteral("characteristicsWork"), kFu,
                                        QStringLiteral("surveyWorkcharacteristicsWork"));
    // Unlike characteristicsWorkBlock, the volume is optional here.
    static const QList<CellSpec> characteristics = {
        {Cell::Text, "typeWork", "TypeWork", rtIsRequired, "Вид проектируемых работ"},
        {Cell::Text, "characteristic", "Characteristic", rtIsRequired,
         "Характеристика и обоснование проектируемых работ"},
        {Cell::Num, "volume", "Volume", rtNone}};
    static const QList<CellSpec> place = {{Cell::Location, ""},
                                          {Cell::Num, "area", "Area", rtIsRequired}};
    for (q->first(); !q->eof(); q->next()) {
        // The first column of SELECT * serves as the message row number.
        const qint64 RowIdx = q->field(0).asInteger();
        xml::Element row = table.appendChild(QStringLiteral("row"));
        // Order matters for the document: characteristics is appended before the place cells are
        // written into the same row.
        writeCells(row.appendChild(QStringLiteral("characteristics")), *q, characteristics, TabIdx,
                   RowIdx);
        writeCells(row, *q, place, TabIdx, RowIdx);
    }
}

}  // namespace devproject
