// The general information about the forest plot (info): row lists and the two summaries.

#include "core/dac/dm_fdac.h"
#include "platform/base/number.h"
#include "platform/db/query.h"
#include "reports/development_project/xml/writer.h"
#include "reports/development_project/xml/xml_development_project.h"

namespace devproject {

namespace {

// Builds the info element of the development project XML from the forest plot tables. xml_Info
// appends the sections in a fixed order. The plain lists are described by RowSection values and
// passed to rowSection. The two summaries are built by hand. The distribution summary nests
// special purpose, protection group and protection category, and each level queries
// Pol_DistributionSpecialPurpose with its parent's keys. The average taxation rates summary nests
// special purpose, farm and tree over Pol_AverageTaxationRates, and adds a farm list over all
// purposes. Each share divides by the one table-wide total kTotalDsp, and the row tags carry the
// TabIdx that sectionTable returned.
const RowSection kListQuartersTaxationUnit{
    "listQuartersTaxationUnit",
    "infolistQuartersTaxationUnit",
    "Pol_ListQuartersTaxationUnit",
    {{Cell::Location, ""}, {Cell::Num, "area", "Area", rtIsRequired}}};

// Each RowSection names its element, then a key built the way sectionTable's last argument is
// (parent element name followed by section name), then its source table and then its cells. A cell
// gives its kind, element, column, requirement and a label. Location and UnitType cells carry only
// their kind.
const RowSection kSpeciallyProtectedNaturalAreas{
    "speciallyProtectedNaturalAreas",
    "infospeciallyProtectedNaturalAreas",
    "Pol_SpeciallyProtectedNaturalAreas",
    {{Cell::Text, "speciallyProtectedNaturalArea", "SpeciallyProtectedNaturalArea", rtIsRequired,
      "Особо охраняемая природная территория"},
     {Cell::Text, "position", "Position", rtIsRequired,
      "Расположение особо охраняемых природных территорий и объектов (квартал, выдел, урочище, "
      "границы)"},
     {Cell::Text, "securityMode", "SecurityMode", rtIsRequired, "Режим охраны"},
     {Cell::Text, "event", "Event", rtIsRequired, "Мероприятия по сохранениию объектов"}}};

const RowSection kContamination{
    "contamination",
    "infocontamination",
    "Pol_Contamination",
    {{Cell::Location, ""},
     {Cell::Num, "area", "Area", rtIsRequired},
     {Cell::Text, "typeContamination", "TypeContamination", rtIsRequired, "Вид загрязнения"},
     {Cell::UnitType, ""},
     {Cell::Num, "volume", "Volume", rtIsRequired}}};

const RowSection kRarePlantsAnimals{
    "rarePlantsAnimals",
    "inforarePlantsAnimals",
    "Pol_RarePlantsAnimals",
    {{Cell::Location, ""},
     {Cell::Num, "area", "Area", rtIsRequired},
     {Cell::Text, "species", "Species", rtIsRequired, "Вид, порода"},
     {Cell::Text, "restrictions", "Restrictions", rtIsRequired, "Ограничения"},
     {Cell::Text, "basisProtection", "BasisProtection", rtIsRequired, "Основание для охраны"}}};

const RowSection kSurveys{"surveys",
                          "infosurveys",
                          "Pol_Surveys",
                          {{Cell::Text, "surveyMaterials", "SurveyMaterials", rtIsRequired,
                            "Материалы изыскания или обследования"},
                           {Cell::Text, "requisites", "Requisites", rtIsRequired, "Реквизиты"}}};

const RowSection kEncumbrances{
    "encumbrances",
    "infoencumbrances",
    "Pol_Encumbrances",
    {{Cell::Text, "typeEncumbrance", "TypeEncumbrance", rtIsRequired, "Вид обременения"},
     {Cell::Text, "borderArea", "BorderArea", rtIsRequired, "Реквизиты"}}};

// Passed to every rowSection and sectionTable call in this file.
const QString kIt = QStringLiteral("it");

// Reads one column of the current record as a QVariant. A missing column or an empty result gives
// a null QVariant instead of failing, so callers can pass the result straight on;
// xml_specialPurposeResources then writes a null area as 0.
QVariant value(const db::Query& q, const char* column) {
    const db::Field* f = q.findField(QString::fromLatin1(column));
    return f == nullptr || q.recordCount() == 0 ? QVariant() : f->value();
}

// A scalar subquery for the area of the whole table, spliced into the queries below. Every
// percentage in this file divides by it, so a group's share is of the whole plot, not of its
// parent. For example, 40 ha inside a purpose of 60 ha, in a table of 200 ha, is 20 percent. On an
// empty table the sum is NULL.
const QString kTotalDsp =
    QStringLiteral("(SELECT SUM(IFNULL(Area, 0)) FROM Pol_DistributionSpecialPurpose)");

}  // namespace

// The calls run in the order in which the children of info must appear. The two summaries return
// before adding anything when their tables have no rows.
void Writer::xml_Info(xml::Element Root) {
    xml::Element info = Root.appendChild(QStringLiteral("info"));
    rowSection(info, kIt, kListQuartersTaxationUnit);
    // The land plots and the stands of the land plots have no place in this document version.
    xml_distributionSpecialPurpose(info);
    xml_averageTaxationRates(info);
    rowSection(info, kIt, kSpeciallyProtectedNaturalAreas);
    rowSection(info, kIt, kContamination);
    rowSection(info, kIt, kRarePlantsAnimals);
    rowSection(info, kIt, kSurveys);
    rowSection(info, kIt, kEncumbrances);
}

// Writes one area and percent pair. A null area, from an empty query or a NULL sum, is written as
// 0. The percent is handed to percentText as it is, null or not.
void Writer::xml_specialPurposeResources(xml::Element Root, const QVariant& Area,
                                         const QVariant& Percent) {
    xml::Element r = Root.appendChild(QStringLiteral("dsp:resources"));
    appendText(r, QStringLiteral("area"),
               base::numberToText(Area.isNull() ? 0.0 : Area.toDouble()));
    appendText(r, QStringLiteral("percent"), percentText(Percent));
}

// Builds the distribution by special purpose: one row per purpose with its area, its share of
// kTotalDsp and its protection groups, and then the plot-wide total. Example: purposes 1 and 2
// with 30 and 70 ha give AreaPurpose 30 and 70, PercentPurpose 30 and 70, and AreaTotal 100.
void Writer::xml_distributionSpecialPurpose(xml::Element Root) {
    // The 100.0 keeps the share in real arithmetic, so 30 * 100.0 / 70 gives about 42.86 rather
    // than a value cut to an integer when the areas are integers. AreaTotal and PercentTotal
    // repeat on every record, and PercentTotal is the literal 100.
    auto q = open(
        QStringLiteral("SELECT p.SpecialPurpose_ID, "
                       "(SELECT Content FROM d_SpecialPurposes WHERE ID = p.SpecialPurpose_ID) "
                       "AS ContentPurpose, SUM(IFNULL(p.Area, 0)) AS AreaPurpose, "
                       "SUM(IFNULL(p.Area, 0)) * 100.0 / ") +
        kTotalDsp + QStringLiteral(" AS PercentPurpose, ") + kTotalDsp +
        QStringLiteral(" AS AreaTotal, 100 AS PercentTotal "
                       "FROM Pol_DistributionSpecialPurpose p GROUP BY p.SpecialPurpose_ID "
                       "ORDER BY p.SpecialPurpose_ID"));
    // With no records, sectionTable is never called, so no empty table is written.
    if (q->recordCount() == 0) {
        return;
    }
    auto [table, TabIdx] = sectionTable(Root, QStringLiteral("distributionSpecialPurpose"), kIt,
                                        QStringLiteral("infodistributionSpecialPurpose"));
    xml::Element info = table.appendChild(QStringLiteral("dsp:specialPurposeInfo"));
    // The totals are the same on every record, so they are read once from the first record, before
    // the loop moves the cursor to its end.
    q->first();
    const QVariant areaTotal = value(*q, "AreaTotal");
    const QVariant percentTotal = value(*q, "PercentTotal");
    // The loop has no init step because first() above has already placed the cursor.
    for (; !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        xml_tag_str(row, QStringLiteral("specialPurpose"),
                    QString::fromUtf8("Целевое назначение лесов"),
                    str(*q, QStringLiteral("ContentPurpose")), TabIdx, 0, rtIsRequired);
        xml_specialPurposeResources(row, value(*q, "AreaPurpose"), value(*q, "PercentPurpose"));
        // The purpose key goes on to the group query, which matches it with IS. Rows with a NULL
        // purpose therefore get their own groups.
        xml_groupInfo(row, keyValue(*q, QStringLiteral("SpecialPurpose_ID")), TabIdx);
    }
    // Because it is appended after the loop, the total follows specialPurposeInfo inside the
    // table. In the average taxation rates section the total comes first.
    xml_specialPurposeResources(table, areaTotal, percentTotal);
}

void Writer::xml_groupInfo(xml::Element Root, const QVariant& SpecialPurposeID, int TabIdx) {
    // Keys are matched with IS, so that a NULL special purpose or group lists its own rows.
    // A row without a protection category belongs to no group (exploitation forests).
    auto q =
        open(QStringLiteral("SELECT c.ProtectionGroup_ID AS GroupID, "
                            "SUM(IFNULL(p.Area, 0)) AS AreaGroup, "
                            "SUM(IFNULL(p.Area, 0)) * 100.0 / ") +
                 kTotalDsp +
                 QStringLiteral(" AS PercentGroup FROM Pol_DistributionSpecialPurpose p "
                                "JOIN d_ProtectionCategories c ON c.ID = p.ProtectionCategory_ID "
                                "WHERE p.SpecialPurpose_ID IS :sp "
                                "GROUP BY c.ProtectionGroup_ID ORDER BY c.ProtectionGroup_ID"),
             {SpecialPurposeID});
    // groupInfo is appended even when the query returns no records, in which case it stays empty.
    xml::Element info = Root.appendChild(QStringLiteral("groupInfo"));
    for (q->first(); !q->eof(); q->next()) {
        // The group's text is looked up in d_ProtectionGroups by GroupID. The raw key goes on to
        // the category query.
        const QString group = str(*q, QStringLiteral("GroupID"));
        xml::Element row = info.appendChild(QStringLiteral("row"));
        xml_tag_str(row, QStringLiteral("group"), QString::fromUtf8("Целевое назначение лесов"),
                    dict(QStringLiteral("d_ProtectionGroups"), group), TabIdx, 0, rtIsRequired);
        xml_protectionCategoryInfo(row, SpecialPurposeID, keyValue(*q, QStringLiteral("GroupID")),
                                   TabIdx);
        // Inside each group row, the categories come before the group's own area and share.
        xml_specialPurposeResources(row, value(*q, "AreaGroup"), value(*q, "PercentGroup"));
    }
}

// Lists the distribution records of one purpose and one group, one row per record rather than per
// category, so two records of the same category appear twice. Shares are again of kTotalDsp, not
// of the group.
void Writer::xml_protectionCategoryInfo(xml::Element Root, const QVariant& SpecialPurposeID,
                                        const QVariant& GroupID, int TabIdx) {
    auto q =
        open(QStringLiteral("SELECT p.ID, p.ProtectionCategory_ID, IFNULL(p.Area, 0) AS Area, "
                            "IFNULL(p.Area, 0) * 100.0 / ") +
                 kTotalDsp +
                 QStringLiteral(" AS Percent FROM Pol_DistributionSpecialPurpose p "
                                "JOIN d_ProtectionCategories c ON c.ID = p.ProtectionCategory_ID "
                                "WHERE p.SpecialPurpose_ID IS :sp AND c.ProtectionGroup_ID IS :grp "
                                "ORDER BY p.ProtectionCategory_ID"),
             {SpecialPurposeID, GroupID});
    xml::Element info = Root.appendChild(QStringLiteral("protectionCategoryInfo"));
    for (q->first(); !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        const QString category = str(*q, QStringLiteral("ProtectionCategory_ID"));
        // The category tag is written with rtNone, while the purpose and group tags above it use
        // rtIsRequired.
        xml_tag_ref(row, QStringLiteral("protectionCategory"),
                    QStringLiteral("Категория защитных лесов"), category,
                    dict(QStringLiteral("d_ProtectionCategories"), category), TabIdx, 0, rtNone);
        xml_specialPurposeResources(row, value(*q, "Area"), value(*q, "Percent"));
    }
}

// Writes one atr:resources block from strings. The summary levels pass only the area and leave the
// other seven values empty. Only the tree level fills them all from its record.
void Writer::xml_averageTaxationRatesResources(xml::Element Root, const QString& Area,
                                               const QString& Age, const QString& Bonitet_ID,
                                               const QString& Completeness_ID,
                                               const QString& Volume,
                                               const QString& RipeAndOverripe,
                                               const QString& Growth, const QString& Composition) {
    xml::Element r = Root.appendChild(QStringLiteral("atr:resources"));
    xml_tag_num(r, QStringLiteral("area"), Area, rtIsRequired);
    xml_tag_num(r, QStringLiteral("age"), Age, rtIsRequired);
    xml_tag_ref(r, QStringLiteral("bonitet"), QStringLiteral("Бонитет"), Bonitet_ID,
                dict(QStringLiteral("d_Bonitets"), Bonitet_ID), 0, 0, rtIsEmpty);
    xml_tag_ref(r, QStringLiteral("completeness"), QStringLiteral("Полнота"), Completeness_ID,
                dict(QStringLiteral("d_Completeness"), Completeness_ID), 0, 0, rtIsEmpty);
    xml_tag_num(r, QStringLiteral("volume"), Volume, rtIsRequired);
    xml_tag_num(r, QStringLiteral("ripeAndOverripe"), RipeAndOverripe, rtIsRequired);
    xml_tag_num(r, QStringLiteral("growth"), Growth, rtIsRequired);
    xml_tag_str(r, QStringLiteral("composition"), QStringLiteral("Состав"), Composition, 0, 0,
                rtIsEmpty);
}

// Builds the average taxation rates summary: a total area, then one row per special purpose
// holding its area and its farms, then the farms over all purposes.
void Writer::xml_averageTaxationRates(xml::Element Root) {
    if (!hasRows(QStringLiteral("Pol_AverageTaxationRates"))) {
        return;
    }
    auto [table, TabIdx] = sectionTable(Root, QStringLiteral("averageTaxationRates"), kIt,
                                        QStringLiteral("infoaverageTaxationRates"));
    // AreaTotal is a scalar subquery over Pol_DistributionSpecialPurpose, so it is the same on
    // every record and is read from the first one.
    auto q = open(QStringLiteral(
        "SELECT a.SpecialPurpose_ID, "
        "(SELECT Content FROM d_SpecialPurposes WHERE ID = a.SpecialPurpose_ID) AS ContentPurpose, "
        "SUM(IFNULL(a.Area, 0)) AS AreaPurpose, "
        "(SELECT SUM(IFNULL(Area, 0)) FROM Pol_DistributionSpecialPurpose) AS AreaTotal "
        "FROM Pol_AverageTaxationRates a GROUP BY a.SpecialPurpose_ID ORDER BY "
        "a.SpecialPurpose_ID"));
    // The total block is written before specialPurposeInfo, from the first record's AreaTotal.
    q->first();
    xml_averageTaxationRatesResources(table, str(*q, QStringLiteral("AreaTotal")), {}, {}, {}, {},
                                      {}, {}, {});
    xml::Element info = table.appendChild(QStringLiteral("atr:specialPurposeInfo"));
    for (; !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        xml_tag_str(row, QStringLiteral("specialPurpose"),
                    QString::fromUtf8("Целевое назначение лесов"),
                    str(*q, QStringLiteral("ContentPurpose")), TabIdx, 0, rtIsRequired);
        xml_averageTaxationRatesResources(row, str(*q, QStringLiteral("AreaPurpose")), {}, {}, {},
                                          {}, {}, {}, {});
        xml_AverageTaxationRatesFarmInfo(row, false,
                                         keyValue(*q, QStringLiteral("SpecialPurpose_ID")), TabIdx);
    }
    // With all set, the farm list leaves out the purpose filter, so the null QVariant passed here
    // is never bound.
    xml_AverageTaxationRatesFarmInfo(table, true, QVariant(), TabIdx);
}

// Lists farms with their summed area and their trees. With all false, only records of the given
// purpose count and :sp is bound to its key. With all true, the WHERE is left out and no values
// are bound.
void Writer::xml_AverageTaxationRatesFarmInfo(xml::Element Root, bool all,
                                              const QVariant& SpecialPurposeID, int TabIdx) {
    // Records are grouped by key but ordered by the farm's text, so the order follows the names in
    // d_Farms. SUM skips NULL areas, and a farm whose areas are all NULL gets a NULL sum.
    auto q = open(QStringLiteral("SELECT a.Farm_ID, "
                                 "(SELECT Content FROM d_Farms WHERE ID = a.Farm_ID) AS Farm, "
                                 "SUM(a.Area) AS AreaFarm FROM Pol_AverageTaxationRates a ") +
                      (all ? QString() : QStringLiteral("WHERE a.SpecialPurpose_ID IS :sp ")) +
                      QStringLiteral("GROUP BY a.Farm_ID ORDER BY Farm"),
                  all ? QVariantList{} : QVariantList{SpecialPurposeID});
    xml::Element info = Root.appendChild(QStringLiteral("atr:farmInfo"));
    for (q->first(); !q->eof(); q->next()) {
        xml::Element row = info.appendChild(QStringLiteral("row"));
        xml_tag_str(row, QStringLiteral("farm"), QString::fromUtf8("Хозяйство"),
                    str(*q, QStringLiteral("Farm")), TabIdx, 0, rtIsRequired);
        xml_averageTaxationRatesResources(row, str(*q, QStringLiteral("AreaFarm")), {}, {}, {}, {},
                                          {}, {}, {});
        // all and the purpose are passed down unchanged, so the tree list is filtered the same way
        // as this farm list.
        xml_treeInfo(row, all, SpecialPurposeID, keyValue(*q, QStringLiteral("Farm_ID")), TabIdx);
    }
}

// Lists every record of one farm, and of one purpose unless all is set, ordered by tree, and
// writes all eight resource values. The bound values follow the order of the placeholders in the
// text: FarmID for :farm first, then SpecialPurposeID for :sp when that clause is present.
void Writer::xml_treeInfo(xml::Element Root, bool all, const QVariant& SpecialPurposeID,
                          const QVariant& FarmID, int TabIdx) {
    // A row without a farm belongs to the farm group of NULL, listed as the others are.
    auto q = open(QStringLiteral("SELECT * FROM Pol_AverageTaxationRates WHERE Farm_ID IS :farm ") +
                      (all ? QString() : QStringLiteral("AND SpecialPurpose_ID IS :sp ")) +
                      QStringLiteral("ORDER BY Tree_ID"),
                  all ? QVariantList{FarmID} : QVariantList{FarmID, SpecialPurposeID});
    xml::Element info = Root.appendChild(QStringLiteral("treeInfo"));
    for (q->first(); !q->eof(); q->next()) {
        // The record ID is passed with the tree tag as its row index, where the summary levels
        // pass 0.
        const qint64 RowIdx = q->fieldByName(QStringLiteral("ID")).asInteger();
        xml::Element row = info.appendChild(QStringLiteral("row"));
        const QString tree = str(*q, QStringLiteral("Tree_ID"));
        xml_tag_ref(row, QStringLiteral("tree"), QString::fromUtf8("Преобладающая порода"), tree,
                    dict(QStringLiteral("d_Trees"), tree), TabIdx, RowIdx, rtIsRequired);
        xml_averageTaxationRatesResources(
            row, str(*q, QStringLiteral("Area")), str(*q, QStringLiteral("Age")),
            str(*q, QStringLiteral("Bonitet_ID")), str(*q, QStringLiteral("Completeness_ID")),
            str(*q, QStringLiteral("Volume")), str(*q, QStringLiteral("RipeAndOverripe")),
            str(*q, QStringLiteral("Growth")), str(*q, QStringLiteral("Composition")));
    }
}

}  // namespace devproject
