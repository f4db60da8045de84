/*
 * Writes the cutting-area taxation description as an XML document: xml_Sections appends the
 * service info, the header built from the header query qTdc and the partner, document and location
 * tables, the protected objects, the coordinates, the taxation units and the attachments, in that
 * order. The units come from TDC_TaxationDescriptions in one of two ways: five whole-document
 * statements that readUnitTables cuts into row ranges per key, or, when any row holds an
 * unexpected column type, one statement per unit. rowsOf hides from the building methods which of
 * the two they get. units_ and the species cache abbreviations_ are prepared and released around
 * the unit loop in xml_TaxationDescriptions. Values that fail a pattern, a date or a file name are
 * reported through checkPattern or reportFailure.
 */
#include "reports/periodic/tax_desc_cutting/xml_tax_desc_cutting.h"

#include <QDate>
#include <cmath>
#include <optional>

#include "core/attachment_files.h"
#include "core/dac/stored_files.h"
#include "core/dac/dm_fdac.h"
#include "core/log.h"
#include "core/product.h"
#include "core/routines.h"
#include "platform/base/datetime.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/path.h"
#include "platform/db/query.h"

using periodic::fieldText;
using periodic::fieldValue;
using periodic::trimValue;

namespace {

// These are the tag reference flags passed to the tag routines: kReq carries rtIsRequired and kOpt
// carries none.
const TTagRefTypes kReq{rtIsRequired};
const TTagRefTypes kOpt{};

// The identity document codes the agency's dictionary knows; any other is written as "91".
const QStringList& identityCodes() {
    // The list is built once, on the first call, and shared after that. xml_Document searches
    // these twenty codes with a linear contains.
    static const QStringList codes = {"01", "03", "05", "07", "08", "10", "11", "12", "13", "14",
                                      "15", "18", "21", "23", "24", "26", "27", "60", "61", "62"};
    return codes;
}

// These are the patterns checkPattern applies to trimmed values in checked(). A juridical OGRN is
// a digit from 1 to 5 followed by twelve digits, thirteen in all.
const QString kOgrnJuridicalPattern = QStringLiteral("(1|5|2|3|4)([0-9]{12}|[0-9]{12})");
// A juridical INN is two digits that are not both zero, followed by eight more digits, ten in all.
const QString kInnJuridicalPattern = QStringLiteral("([0-9]{1}[1-9]{1}|[1-9]{1}[0-9]{1})[0-9]{8}");
const QString kSnilsPattern = QStringLiteral("[0-9]{11}");
// A private person's INN has the same two-digit start followed by ten more digits, twelve in all.
// The entrepreneur's INN pattern on the next line accepts any twelve digits.
const QString kInnPhysicalPattern = QStringLiteral("([0-9]{1}[1-9]{1}|[1-9]{1}[0-9]{1})[0-9]{10}");
const QString kInnEntrepreneurPattern = QStringLiteral("\\d{12}");
// An OGRNIP is a digit from 1 to 5 followed by either twelve or fourteen digits.
const QString kOgrnipPattern = QStringLiteral("(1|5|2|3|4)([0-9]{12}|[0-9]{14})");

}  // namespace

// qTdc is the header query that header(), headerValue() and headerId() read. It may be null, and
// those routines then return empty values.
TXmlTaxDescCutting::TXmlTaxDescCutting(TdmFDac* dm_p, db::Query* q_tdc)
    : TXmlPeriodicWriter(periodic::taxDescCuttingProfile(), dm_p), qTdc(q_tdc) {}

// The destructor is defined here, where UnitTables is a complete type, so that units_ can be
// destroyed.
TXmlTaxDescCutting::~TXmlTaxDescCutting() = default;

// ---------------------------------------------------------------------------------------------
// The rows of the units

namespace {

// These per-unit statements are used when readUnitTables leaves units_ empty. This one gives one
// row per storey of the unit, with the largest composition, height and completeness and the summed
// stock and volume.
const char kStoreysSql[] =
    "Select TreeStorey_ID, Max(CompositionForestPlantation) as \"CompositionForestPlantation\", "
    "Max(TreeStoreyHeight) as \"TreeStoreyHeight\", Max(Completeness_ID) as \"Completeness_ID\", "
    " Sum(Stock) as \"Stock\", Sum(Volume) as \"Volume\" From TDC_TaxationDescriptions Where "
    "TaxationNumber = :TaxationNumber Group By TreeStorey_ID Order By TreeStorey_ID";
// This gives every tree row of one unit and storey, sorted by species.
const char kTreesSql[] =
    "Select ID, Tree_ID, Age, Height, Diameter, MarketabilityClass_ID, StockOnHectare, Stock, "
    "StockForTree, Volume, VolumeWoodCommodity, VolumeFuelWood From TDC_TaxationDescriptions "
    "Where TaxationNumber = :TaxationNumber and TreeStorey_ID = :TreeStorey_ID Order By Tree_ID";
// This gives the sum and count of the non-null ages of one species in one unit. As an aggregate
// without Group By, it yields one row even when nothing matches, with a zero count.
const char kAgesSql[] =
    "Select Sum(Age) as \"AgeSum\", Count(Age) as \"AgeCount\" From TDC_TaxationDescriptions "
    "Where TaxationNumber = :TaxationNumber and Tree_ID = :Tree_ID";
// Only the first row the database returns for the unit supplies the undergrowth, land and relief
// fields.
const char kPlantingsSql[] =
    "Select ID, Undergrowth, UndergrowthAge, UndergrowthHeight, UndergrowthCount, "
    "UndergrowthSquare, LandTwo_ID, Relief_ID, ReliefSlope_ID, ReliefDirection, LandFour_ID From "
    "TDC_TaxationDescriptions Where TaxationNumber = :TaxationNumber Limit 1";
// This gives the distinct non-null activities of the unit, sorted.
const char kActivitiesSql[] =
    "Select Activities_ID From TDC_TaxationDescriptions Where TaxationNumber = :TaxationNumber "
    "and Activities_ID not Null Group By Activities_ID Order By Activities_ID";

// The same for every unit at once, ordered by the unit (and the storey or species) first. The
// characteristics take the first row of a unit in the order of the unit's index, as the
// statement per unit does.
const char kAllStoreysSql[] =
    "Select TaxationNumber, TreeStorey_ID, Max(CompositionForestPlantation) as "
    "\"CompositionForestPlantation\", Max(TreeStoreyHeight) as \"TreeStoreyHeight\", "
    "Max(Completeness_ID) as \"Completeness_ID\", Sum(Stock) as \"Stock\", Sum(Volume) as "
    "\"Volume\" From TDC_TaxationDescriptions Where TaxationNumber not Null Group By "
    "TaxationNumber, TreeStorey_ID Order By TaxationNumber, TreeStorey_ID";
// The ordering goes down to ID so that each unit-and-storey key's rows lie together and follow the
// per-unit order by species.
const char kAllTreesSql[] =
    "Select ID, TaxationNumber, TreeStorey_ID, Tree_ID, Age, Height, Diameter, "
    "MarketabilityClass_ID, StockOnHectare, Stock, StockForTree, Volume, VolumeWoodCommodity, "
    "VolumeFuelWood From TDC_TaxationDescriptions Where TaxationNumber not Null and "
    "TreeStorey_ID not Null Order By TaxationNumber, TreeStorey_ID, Tree_ID, ID";
// Grouping by unit and species gives each key exactly one row. Unlike the per-unit statement, a
// pair with no rows yields nothing here, which xml_DiscriptionTree treats as a zero count.
const char kAllAgesSql[] =
    "Select TaxationNumber, Tree_ID, Sum(Age) as \"AgeSum\", Count(Age) as \"AgeCount\" From "
    "TDC_TaxationDescriptions Where TaxationNumber not Null and Tree_ID not Null Group By "
    "TaxationNumber, Tree_ID";
// Sorting by unit keeps each unit's rows contiguous, and the first row of each range serves as the
// unit's planting row.
const char kAllPlantingsSql[] =
    "Select TaxationNumber, ID, Undergrowth, UndergrowthAge, UndergrowthHeight, "
    "UndergrowthCount, UndergrowthSquare, LandTwo_ID, Relief_ID, ReliefSlope_ID, "
    "ReliefDirection, LandFour_ID From TDC_TaxationDescriptions Where TaxationNumber not Null "
    "Order By TaxationNumber, TreeStorey_ID, ID";
// Grouping and sorting by unit and activity give each unit one contiguous, duplicate-free range.
const char kAllActivitiesSql[] =
    "Select TaxationNumber, Activities_ID From TDC_TaxationDescriptions Where TaxationNumber "
    "not Null and Activities_ID not Null Group By TaxationNumber, Activities_ID Order By "
    "TaxationNumber, Activities_ID";

// Rows a statement per unit would find otherwise than by the text of their unit, storey and
// species (a real or binary unit number, a number in a text column), or whose sums and
// greatest values would be typed otherwise within one unit than over all (a text in a number
// column): the document is then read unit by unit.
const char kUnusualRowsSql[] =
    "Select Count(*) From TDC_TaxationDescriptions Where typeof(TaxationNumber) not in "
    "('integer', 'text', 'null') or typeof(TreeStorey_ID) not in ('text', 'null') or "
    "typeof(Tree_ID) not in ('text', 'null') or typeof(Activities_ID) not in ('text', 'null') "
    "or typeof(CompositionForestPlantation) not in ('text', 'null') or typeof(Completeness_ID) "
    "not in ('text', 'null') or typeof(TreeStoreyHeight) not in ('real', 'null') or "
    "typeof(Stock) not in ('real', 'null') or typeof(Volume) not in ('real', 'null') or "
    "typeof(Age) not in ('integer', 'null')";

// The fields each building operation reads from its unit table, and their places in the lists.
const char* const kStoreyColumns[] = {
    "TreeStorey_ID", "CompositionForestPlantation", "TreeStoreyHeight", "Completeness_ID", "Stock",
    "Volume"};
// Each enumerator is the index of the matching name in kStoreyColumns. rowsOf builds the Columns
// list in array order, so the two lists must keep the same order.
enum StoreyColumn { sStorey, sComposition, sHeight, sCompleteness, sStock, sVolume };
const char* const kTreeColumns[] = {"ID",
                                    "Tree_ID",
                                    "Age",
                                    "Height",
                                    "Diameter",
                                    "MarketabilityClass_ID",
                                    "StockOnHectare",
                                    "Stock",
                                    "StockForTree",
                                    "Volume",
                                    "VolumeWoodCommodity",
                                    "VolumeFuelWood"};
// These indexes must follow kTreeColumns name for name. Reordering either list without the other
// makes every tag read the wrong column.
enum TreeColumn {
    tId,
    tTree,
    tAge,
    tHeight,
    tDiameter,
    tMarketability,
    tStockOnHectare,
    tStock,
    tStockForTree,
    tVolume,
    tWoodCommodity,
    tFuelWood
};
const char* const kAgeColumns[] = {"AgeSum", "AgeCount"};
// These indexes into kAgeColumns follow the same rule: aSum is "AgeSum" and aCount is "AgeCount".
enum AgeColumn { aSum, aCount };
const char* const kPlantingColumns[] = {
    "Undergrowth", "UndergrowthAge", "UndergrowthHeight", "UndergrowthCount", "UndergrowthSquare",
    "LandTwo_ID",  "Relief_ID",      "ReliefSlope_ID",    "ReliefDirection",  "LandFour_ID"};
// These indexes must follow kPlantingColumns in order. xml_AdditionalPlantings reads every field
// through them.
enum PlantingColumn {
    pUndergrowth,
    pUndergrowthAge,
    pUndergrowthHeight,
    pUndergrowthCount,
    pUndergrowthSquare,
    pLandTwo,
    pRelief,
    pReliefSlope,
    pReliefDirection,
    pLandFour
};
// Activities have a single column, which xml_ForestsActivities reads as element 0.
const char* const kActivityColumns[] = {"Activities_ID"};

// fieldText of a field found once; empty for a field the query lacks.
QString textOf(const db::Field* f) {
    return f != nullptr ? fieldText(*f) : QString();
}

// The field a statement always yields, as fieldByName gives it.
const db::Field& required(const db::Query& q, const db::Field* f, const char* name) {
    // This is used for ID, AgeSum and AgeCount, which are read as numbers. When findField found no
    // pointer, the lookup falls back to fieldByName by name.
    return f != nullptr ? *f : q.fieldByName(QLatin1String(name));
}

// The key of a unit's rows, and of a storey's or species' rows within it.
QString keyOf(const QString& unit) {
    return unit;
}
QString keyOf(const QString& unit, const QString& other) {
    // The 0x1f separator keeps apart pairs that plain concatenation would merge, such as unit "1"
    // with storey "23" and unit "12" with storey "3". This holds only while no key text contains
    // that character.
    return unit + QChar(0x1f) + other;
}

}  // namespace

// These are the whole-document row sets for one xml_TaxationDescriptions run. Each KeyedRows holds
// its open query, the [first, end) row range per key, and the Columns that rowsOf finds on first
// use.
struct TXmlTaxDescCutting::UnitTables {
    KeyedRows storeys;     // by unit
    KeyedRows trees;       // by unit and storey
    KeyedRows ages;        // by unit and species
    KeyedRows plantings;   // by unit
    KeyedRows activities;  // by unit
};

void TXmlTaxDescCutting::readUnitTables() {
    // units_ is cleared first so that every early return leaves the per-unit fallback in force.
    units_.reset();
    const auto unusual = dm->OpenSQL(QLatin1String(kUnusualRowsSql));
    // Any unusual row, or a count query that yields no row, keeps units_ empty. Every building
    // method then queries its unit alone.
    if (unusual->isEmpty() || unusual->field(0).asInteger() != 0) {
        return;
    }
    auto tables = std::make_unique<UnitTables>();
    // The lambda reads a whole statement and records, for each key, the half-open range of its row
    // indices. Each statement is sorted by the key's columns, so a key's rows are contiguous and
    // extending end is enough. For unit "7" at rows 3, 4 and 5, the range becomes {3, 4}, then {3,
    // 5}, then {3, 6}.
    const auto read = [&](KeyedRows& t, const char* sql, const char* second) {
        t.q = dm->OpenSQL(QLatin1String(sql));
        const db::Field& unit = t.q->fieldByName(QStringLiteral("TaxationNumber"));
        const db::Field* other =
            second != nullptr ? &t.q->fieldByName(QLatin1String(second)) : nullptr;
        const int rows = t.q->recordCount();
        for (int r = 0; r < rows; ++r) {
            // setRecNo counts records from 1, while the stored ranges count from 0.
            t.q->setRecNo(r + 1);
            const QString key = other != nullptr ? keyOf(fieldText(unit), fieldText(*other))
                                                 : keyOf(fieldText(unit));
            auto it = t.ranges.find(key);
            if (it == t.ranges.end()) {
                t.ranges.insert(key, {r, r + 1});
            } else {
                it->second = r + 1;
            }
        }
    };
    read(tables->storeys, kAllStoreysSql, nullptr);
    read(tables->trees, kAllTreesSql, "TreeStorey_ID");
    read(tables->ages, kAllAgesSql, "Tree_ID");
    read(tables->plantings, kAllPlantingsSql, nullptr);
    read(tables->activities, kAllActivitiesSql, nullptr);
    // The tables are published only after all five are read, so rowsOf never sees a partial set.
    units_ = std::move(tables);
}

// rowsOf returns the rows of one key. When units_ is set they come from the shared table;
// otherwise a fresh per-unit statement is run and owned by the result. Callers walk first to end
// with setRecNo(r + 1) either way and read fields through columns().
TXmlTaxDescCutting::Rows TXmlTaxDescCutting::rowsOf(KeyedRows UnitTables::*table,
                                                    const QString& key, const QString& sql,
                                                    const QVariantList& par,
                                                    std::span<const char* const> columns) {
    // Column pointers are collected in the order of the given names, so the enum indexes stay
    // valid. An absent column gives nullptr, which textOf reads as empty.
    const auto find = [&](const db::Query& q) {
        Columns found;
        found.reserve(columns.size());
        for (const char* name : columns) {
            found.push_back(q.findField(QLatin1String(name)));
        }
        return found;
    };
    Rows rows;
    if (units_ != nullptr) {
        KeyedRows& t = (*units_).*table;
        // A shared table's columns are found once and reused for every unit that reads it.
        if (t.columns.empty()) {
            t.columns = find(*t.q);
        }
        rows.q = t.q.get();
        rows.shared = &t.columns;
        // A key without rows leaves the range as Rows sets it, and callers compare first with end
        // to detect that there is nothing to write.
        const auto it = t.ranges.constFind(key);
        if (it != t.ranges.constEnd()) {
            rows.first = it->first;
            rows.end = it->second;
        }
        return rows;
    }
    // In the per-unit fallback the query is kept in rows.own, so it lives as long as the returned
    // Rows, and the range covers the whole result.
    rows.own = dm->OpenSQL(sql, {}, par);
    rows.q = rows.own.get();
    rows.end = rows.q->recordCount();
    rows.ownColumns = find(*rows.q);
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Elements and tag routines

void TXmlTaxDescCutting::checked(xml::Element Root, const QString& NodeName,
                                 const QString& NodeContent, const QString& value,
                                 const QString& pattern, const QString& message) {
    // The value is trimmed before both the check and the write, so surrounding spaces neither fail
    // the pattern nor reach the document.
    const QString v = trimValue(value);
    checkPattern(v, pattern, message);
    appendText(Root, NodeName, v, NodeContent, 0);
}

QString TXmlTaxDescCutting::header(const QString& field) const {
    // The result is empty when there is no header query, when it is closed, or when it has no row,
    // so every header field then reads as empty text.
    return qTdc != nullptr && qTdc->isOpen() && !qTdc->isEmpty() ? fieldText(*qTdc, field)
                                                                 : QString();
}

QVariant TXmlTaxDescCutting::headerValue(const QString& field) const {
    return qTdc != nullptr && qTdc->isOpen() && !qTdc->isEmpty() ? fieldValue(*qTdc, field)
                                                                 : QVariant();
}

qint64 TXmlTaxDescCutting::headerId(const QString& field) const {
    const QVariant v = headerValue(field);
    // Null or invalid values give 0. The contract test in xml_Header and xml_CoordinateType both
    // treat 0 as absent.
    return v.isNull() || !v.isValid() ? 0 : v.toLongLong();
}

// ---------------------------------------------------------------------------------------------
// Sections

void TXmlTaxDescCutting::xml_Sections(xml::Element root) {
    // Each section appends its element under root, so this call order is the order of the sections
    // in the document.
    xml_serviceInfo(root);
    xml_Header(root);
    xml_Objects(root);
    xml_CoordinateCutting(root);
    xml_TaxationDescriptions(root);
    xml_AttachsExtended(root);
}

void TXmlTaxDescCutting::xml_serviceInfo(xml::Element Root) {
    // serviceInfo names the producing program with its title and version, and carries DocGUID.
    xml::Element info = appendElement(Root, QStringLiteral("serviceInfo"));
    appendText(info, QStringLiteral("provider"),
               base::format(QStringLiteral("%s, версия %s"), {kProductTitle, kProductVersion}));
    appendText(info, QStringLiteral("guid"), DocGUID);
}

// Every field here comes from the header row. With no header, every value is empty but the
// elements are still appended.
void TXmlTaxDescCutting::xml_Header(xml::Element Root) {
    xml::Element h = appendElement(Root, QStringLiteral("header"));
    xml_tag_str(h, QStringLiteral("number"),
                QStringLiteral("Номер таксационного описания лесосеки"),
                header(QStringLiteral("TdcNumber")), 0, kReq);
    xml_tag_date(h, QStringLiteral("date"), QStringLiteral("Дата таксационного описания лесосеки"),
                 headerValue(QStringLiteral("TdcDate")), 0, kReq);
    // The location reads its own table by Location_ID, but takes the subject and the forest
    // purpose from the header.
    xml_Location(h, headerId(QStringLiteral("Location_ID")));
    xml_CuttingAreaInfo(h);
    // Both the inspector and the signer are written by xml_SignerData. The signer uses the
    // applicant's partner record, which xml_ForestUserType also writes as the applicant.
    xml_SignerData(h, QStringLiteral("inspector"), headerId(QStringLiteral("Inspector_ID")));
    xml_ForestUserType(h, QStringLiteral("applicant"), headerId(QStringLiteral("Applicant_ID")));
    xml_SignerData(h, QStringLiteral("signerData"), headerId(QStringLiteral("Applicant_ID")));
    const qint64 contract = headerId(QStringLiteral("Contract_ID"));
    // The contract element appears only for a positive Contract_ID, so 0 from a null header field
    // leaves it out.
    if (contract > 0) {
        xml_Document(h, QStringLiteral("contract"), contract, dtContract);
    }
}

void TXmlTaxDescCutting::xml_Location(xml::Element Root, qint64 Id) {
    const auto q = dm->OpenSQL(
        QStringLiteral("Select ID, ForestryName, ForestryNo, SubForestryName, SubForestryNo, "
                       "Tract, Quarter, TaxationUnit, CuttingArea From ForestLocations Where "
                       "ID = :ID"),
        {}, {Id});
    // When no row matches, no location element is written at all, not even the required subject
    // taken from the header.
    if (q->isEmpty()) {
        return;
    }
    xml::Element loc = appendElement(Root, QStringLiteral("location"));
    xml_tag_str(loc, QStringLiteral("subject"), QStringLiteral("Субъект РФ"),
                header(QStringLiteral("Subject_ID")), 0, kReq);
    xml_tag_str(loc, QStringLiteral("forestry"), QStringLiteral("Номер лесничества"),
                fieldText(*q, QStringLiteral("ForestryNo")), 0, kReq);
    xml_tag_str(loc, QStringLiteral("subforestry"), QStringLiteral("Номер участкового лесничества"),
                fieldText(*q, QStringLiteral("SubForestryNo")), 0, kOpt);
    xml_tag_str(loc, QStringLiteral("tract"), QStringLiteral("Урочище"),
                fieldText(*q, QStringLiteral("Tract")), 0, kOpt);
    xml_tag_str(loc, QStringLiteral("quarter"), QStringLiteral("N Лесного квартала"),
                fieldText(*q, QStringLiteral("Quarter")), 0, kReq);
    xml_tag_str(loc, QStringLiteral("cuttingArea"), QStringLiteral("Номер лесосеки"),
                fieldText(*q, QStringLiteral("CuttingArea")), 0, kOpt);
    xml_tag_str(loc, QStringLiteral("purposeForest"), QStringLiteral("Целевое назначение лесов"),
                header(QStringLiteral("PurposeForest_ID")), 0, kReq);
}

void TXmlTaxDescCutting::xml_AreaType(xml::Element Root, const QString& NodeName, const QString& Sq,
                                      const QString& Inac) {
    xml::Element area = appendElement(Root, NodeName);
    // The area is a required tag, while the inaccuracy is optional.
    xml_tag_num(area, QStringLiteral("area"), Sq, kReq);
    xml_tag_num(area, QStringLiteral("inaccuracy"), Inac, kOpt);
}

void TXmlTaxDescCutting::xml_CuttingAreaInfo(xml::Element Root) {
    // Both area blocks are always appended, each built from a pair of header fields.
    xml::Element info = appendElement(Root, QStringLiteral("cuttingAreaInfo"));
    xml_AreaType(info, QStringLiteral("areaSquare"), header(QStringLiteral("AreaSquare")),
                 header(QStringLiteral("InaccuracySquare")));
    xml_AreaType(info, QStringLiteral("areaCutting"), header(QStringLiteral("AreaCutting")),
                 header(QStringLiteral("InaccuracyCutting")));
    xml_tag_str(info, QStringLiteral("formCutting"), QStringLiteral("Форма рубки"),
                header(QStringLiteral("FormCutting_ID")), 0, kReq);
    xml_tag_str(info, QStringLiteral("typeCutting"), QStringLiteral("Вид рубки"),
                header(QStringLiteral("TypeCutting_ID")), 0, kReq);
    xml_tag_str(info, QStringLiteral("farm"), QStringLiteral("Хозяйство"),
                header(QStringLiteral("Farm_ID")), 0, kOpt);
    xml_tag_num(info, QStringLiteral("intensity"), header(QStringLiteral("Intensity")), kReq);
    xml_tag_str(info, QStringLiteral("relativeCompleteness"),
                QStringLiteral("Относительная полнота"), header(QStringLiteral("Completeness_ID")),
                0, kOpt);
    xml_tag_num(info, QStringLiteral("undergrowthSizeOver"),
                header(QStringLiteral("UndergrowthSizeOver")), kOpt);
    xml_tag_num(info, QStringLiteral("valueCuttingOver"),
                header(QStringLiteral("ValueCuttingOver")), kOpt);
    xml_tag_num(info, QStringLiteral("seedGroups"), header(QStringLiteral("SeedGroups")), kOpt);
    xml_tag_num(info, QStringLiteral("singleSeedTree"), header(QStringLiteral("SingleSeedTree")),
                kOpt);
}

void TXmlTaxDescCutting::xml_PersonNameType(xml::Element Root, const QString& NodeName,
                                            const QString& F, const QString& I, const QString& O) {
    // The last and first names are required tags, and the middle name is optional.
    xml::Element name = appendElement(Root, NodeName);
    xml_tag_str(name, QStringLiteral("complex:last"), QStringLiteral("Фамилия"), F, 0, kReq);
    xml_tag_str(name, QStringLiteral("complex:first"), QStringLiteral("Имя"), I, 0, kReq);
    xml_tag_str(name, QStringLiteral("complex:middle"), QStringLiteral("Отчество"), O, 0, kOpt);
}

void TXmlTaxDescCutting::xml_SignerData(xml::Element Root, const QString& NodeName, qint64 Id) {
    // The Left Join keeps the partner's row when no authority document matches. The document
    // fields then read as empty.
    const auto q = dm->OpenSQL(
        QStringLiteral("Select p.FirstName, p.LastName, p.Partmonic, p.Emp_FirstName, "
                       "p.Emp_LastName, p.Emp_Partmonic, p.Emp_Post, p.Emp_Phone, d.Doc_Number, "
                       "d.Doc_Date, d.Doc_Name From Partners p Left Join Documents d On d.ID = "
                       "p.Emp_Document_ID Where p.ID = :ID"),
        {}, {Id});
    // With no partner row, every field reads as empty and the signer element is still written.
    const bool row = !q->isEmpty();
    const auto field = [&](const char* name) {
        return row ? fieldText(*q, QLatin1String(name)) : QString();
    };
    // The representative's own name, else the person's.
    const auto name = [&](const char* own, const char* fallback) {
        // Only the names fall back: an empty Emp_LastName with a LastName of "X" gives "X". The
        // post, phone and authority document come from the representative's fields alone.
        const QString v = trimValue(field(own));
        return v.isEmpty() ? trimValue(field(fallback)) : v;
    };
    xml::Element signer = appendElement(Root, NodeName);
    xml::Element employee = appendElement(signer, QStringLiteral("comR:employee"));
    xml_PersonNameType(employee, QStringLiteral("fullName"), name("Emp_LastName", "LastName"),
                       name("Emp_FirstName", "FirstName"), name("Emp_Partmonic", "Partmonic"));
    xml_tag_str(employee, QStringLiteral("post"), QStringLiteral("Должность подписанта"),
                field("Emp_Post"), 0, kOpt);
    xml_tag_str(employee, QStringLiteral("basisAuthority"),
                QStringLiteral("Документ, подтверждающий полномочия подписанта"), field("Doc_Name"),
                0, kOpt);
    xml_tag_str(employee, QStringLiteral("number"),
                QStringLiteral("Номер документа, подтверждающего полномочия подписанта"),
                field("Doc_Number"), 0, kOpt);
    xml_tag_date(employee, QStringLiteral("date"), QString(),
                 row ? fieldValue(*q, QStringLiteral("Doc_Date")) : QVariant(), 0, kOpt);
    xml_tag_str(employee, QStringLiteral("phone"), QStringLiteral("Телефон подписанта"),
                field("Emp_Phone"), 0, kOpt);
    // The signing date and organization come from the header, not from the partner record.
    xml_tag_date(signer, QStringLiteral("comR:date"), QString(),
                 headerValue(QStringLiteral("Signer_Date")), 0, kOpt);
    xml_tag_str(signer, QStringLiteral("comR:organization"),
                QStringLiteral("Организация подписанта"), header(QStringLiteral("Signer_Org")), 0,
                kOpt);
}

void TXmlTaxDescCutting::xml_ForestUserType(xml::Element Root, const QString& NodeName, qint64 Id) {
    // One partner row supplies the applicant's kind and all of its identifying data.
    const auto q = dm->OpenSQL(
        QStringLiteral("Select PartnerType_ID, Org_Name, FirstName, LastName, Partmonic, Inn, "
                       "Ogrn, Snils, BirthDate, BirthPlace, Citizenship, Email, Phone, "
                       "Document_ID, Emp_FirstName, Emp_LastName, Emp_Partmonic, Emp_Post, "
                       "Emp_Phone, Emp_Email, Emp_Address, Emp_Document_ID From Partners Where "
                       "ID = :ID"),
        {}, {Id});
    const bool row = !q->isEmpty();
    const auto field = [&](const char* name) {
        return row ? fieldText(*q, QLatin1String(name)) : QString();
    };
    const QVariant typeValue = row ? fieldValue(*q, QStringLiteral("PartnerType_ID")) : QVariant();
    // A null or missing partner type reads as 0, so a partner without a type, or no partner at
    // all, is written as an organization.
    const int type = typeValue.isNull() || !typeValue.isValid() ? 0 : typeValue.toInt();
    // The identity document's ID becomes 0 when Document_ID is null. xml_Document is still called
    // with that value.
    const qint64 identity = row && !q->fieldByName(QStringLiteral("Document_ID")).isNull()
                                ? q->fieldByName(QStringLiteral("Document_ID")).asInteger()
                                : 0;
    xml::Element user = appendElement(Root, NodeName);
    // The person's own birth data and citizenship; the agency's placeholders only where the
    // partner record holds none. A stored birth date that is no date is reported, not replaced
    // silently.
    const auto birth = [&](xml::Element person, const QString& kind) {
        // A date is parsed only when the stored text is non-empty, so a blank date takes the
        // placeholder without a report. Reaching fieldValue also implies a partner row, because
        // field() returns empty when there is none.
        const QString storedDate = trimValue(field("BirthDate"));
        QString birthDate = QStringLiteral("1900-01-01");
        if (!storedDate.isEmpty()) {
            const StoredDate d = ReadStoredDate(fieldValue(*q, QStringLiteral("BirthDate")));
            if (d.isDate()) {
                birthDate = d.filed();
            } else {
                reportFailure(base::format(QStringLiteral("Неправильная дата рождения %s: \"%s\""),
                                           {kind, storedDate}));
            }
        }
        appendText(person, QStringLiteral("sub:birthDate"), birthDate);
        // The place and citizenship placeholders replace only values that are blank after
        // trimming; a stored value is always written as it is.
        const QString place = trimValue(field("BirthPlace"));
        appendText(person, QStringLiteral("sub:birthPlace"),
                   place.isEmpty() ? QStringLiteral("Не указано") : place,
                   QStringLiteral("Место рождения"), 0);
        const QString citizenship = trimValue(field("Citizenship"));
        appendText(person, QStringLiteral("sub:citizenship"),
                   citizenship.isEmpty() ? QStringLiteral("643") : citizenship,
                   QStringLiteral("Гражданство"), 0);
    };
    // Email and phone are the partner's own fields, written as optional tags for all three kinds.
    const auto contacts = [&](xml::Element person) {
        xml_tag_str(person, QStringLiteral("sub:email"), QStringLiteral("Адрес электронной почты"),
                    field("Email"), 0, kOpt);
        xml_tag_str(person, QStringLiteral("sub:phone"), QStringLiteral("Телефон"), field("Phone"),
                    0, kOpt);
    };
    // Each kind of partner gets its own element. A type other than 0, 1 or 2 leaves the user
    // element empty.
    switch (type) {
        case 0: {
            xml::Element org = appendElement(user, QStringLiteral("comR:Organization"));
            xml_tag_str(org, QStringLiteral("sub:nameFull"),
                        QStringLiteral("Наименование юридического лица (включая "
                                       "организационно-правовую форму)"),
                        field("Org_Name"), 0, kReq);
            // An organization's OGRN and INN are always checked and written, even when empty.
            checked(org, QStringLiteral("sub:ogrn"), QStringLiteral("ОГРН"), field("Ogrn"),
                    kOgrnJuridicalPattern,
                    QStringLiteral("Неправильный ОГРН юридического лица: \"%s\"\r\n\r\nОГРН "
                                   "должен состоять из 13 цифр (только цифры без пробелов и "
                                   "дефисов)."));
            checked(org, QStringLiteral("sub:inn"), QStringLiteral("ИНН"), field("Inn"),
                    kInnJuridicalPattern,
                    QStringLiteral("Неправильный ИНН юридического лица: \"%s\"\r\n\r\nИНН юр. "
                                   "лица должен состоять из 10 цифр (только цифры без пробелов "
                                   "и дефисов)."));
            contacts(org);
            break;
        }
        case 1: {
            xml::Element person = appendElement(user, QStringLiteral("comR:PrivatePerson"));
            xml_PersonNameType(person, QStringLiteral("sub:name"), field("LastName"),
                               field("FirstName"), field("Partmonic"));
            birth(person, QStringLiteral("физического лица"));
            // A private person's SNILS and INN are optional: each is checked and written only when
            // present after trimming.
            if (!trimValue(field("Snils")).isEmpty()) {
                checked(person, QStringLiteral("sub:snils"), QStringLiteral("СНИЛС"),
                        field("Snils"), kSnilsPattern,
                        QStringLiteral("Неправильный СНИЛС физического лица: \"%s\"\r\n\r\nСНИЛС "
                                       "должен состоять из 11 цифр (только цифры без пробелов и "
                                       "дефисов)."));
            }
            // The identity document is written for every private person, whether or not
            // Document_ID is set.
            xml_Document(person, QStringLiteral("sub:personDocumentIdentity"), identity,
                         dtIdentity);
            if (!trimValue(field("Inn")).isEmpty()) {
                checked(person, QStringLiteral("sub:inn"), QStringLiteral("ИНН"), field("Inn"),
                        kInnPhysicalPattern,
                        QStringLiteral("Неправильный ИНН физического лица: \"%s\"\r\n\r\nИНН физ. "
                                       "лица должен состоять из 12 цифр (только цифры без "
                                       "пробелов и дефисов)."));
            }
            contacts(person);
            break;
        }
        case 2: {
            xml::Element person = appendElement(user, QStringLiteral("comR:Businessman"));
            xml_PersonNameType(person, QStringLiteral("sub:name"), field("LastName"),
                               field("FirstName"), field("Partmonic"));
            birth(person, QStringLiteral("индивидуального предпринимателя"));
            // An entrepreneur's SNILS, INN and OGRNIP are always checked and written. The OGRNIP
            // is read from the same Ogrn column as an organization's OGRN.
            checked(person, QStringLiteral("sub:snils"), QStringLiteral("СНИЛС"), field("Snils"),
                    kSnilsPattern,
                    QStringLiteral("Неправильный СНИЛС индивидуального предпринимателя: "
                                   "\"%s\"\r\n\r\nСНИЛС должен состоять из 11 цифр (только цифры "
                                   "без пробелов и дефисов)."));
            xml_Document(person, QStringLiteral("sub:personDocumentIdentity"), identity,
                         dtIdentity);
            checked(person, QStringLiteral("sub:inn"), QStringLiteral("ИНН"), field("Inn"),
                    kInnEntrepreneurPattern,
                    QStringLiteral("Неправильный ИНН индивидуального предпринимателя: "
                                   "\"%s\"\r\n\r\nИНН физ. лица должен состоять из 12 цифр "
                                   "(только цифры без пробелов и дефисов)."));
            checked(person, QStringLiteral("sub:ogrnip"), QStringLiteral("ОГРНИП"), field("Ogrn"),
                    kOgrnipPattern,
                    QStringLiteral("Неправильный ОГРНИП индивидуального предпринимателя: "
                                   "\"%s\"\r\n\r\nОГРНИП должен состоять из 15 цифр (только "
                                   "цифры без пробелов и дефисов)."));
            contacts(person);
            break;
        }
        default:
            break;
    }
}

void TXmlTaxDescCutting::xml_Document(xml::Element Root, const QString& NodeName, qint64 Id,
                                      TDocumentType dt) {
    const auto q = dm->OpenSQL(
        QStringLiteral("Select Doc_Code, Doc_Number, Doc_Date, Doc_Series, Doc_Name, Doc_Issue "
                       "From Documents Where ID = :ID"),
        {}, {Id});
    // With no matching document, every field and the date read as empty, but the element is still
    // appended.
    const bool row = !q->isEmpty();
    const auto field = [&](const char* name) {
        return row ? fieldText(*q, QLatin1String(name)) : QString();
    };
    const QVariant date = row ? fieldValue(*q, QStringLiteral("Doc_Date")) : QVariant();
    xml::Element doc = appendElement(Root, NodeName);
    // A contract is written as type, number and date only, and the routine returns. The rest
    // applies to identity documents.
    if (dt == dtContract) {
        xml_tag_str(doc, QStringLiteral("comR:type"), QStringLiteral("Код документа"),
                    field("Doc_Code"), 0, kReq);
        xml_tag_str(doc, QStringLiteral("comR:number"),
                    QStringLiteral("Номер договора аренды лесного участка или иного документа"),
                    field("Doc_Number"), 0, kReq);
        xml_tag_date(doc, QStringLiteral("comR:date"),
                     QStringLiteral("Дата договора аренды лесного участка или иного документа"),
                     date, 0, kReq);
        return;
    }
    xml::Element type = appendElement(doc, QStringLiteral("doc:typesIdentityDoc"));
    const QString code = field("Doc_Code");
    // A code outside identityCodes(), including an empty one, is written as "91".
    xml_tag_str(type, QStringLiteral("code"), QStringLiteral("Код документа"),
                identityCodes().contains(code) ? code : QStringLiteral("91"), 0, kReq);
    xml_tag_str(type, QStringLiteral("value"), QStringLiteral("Значение справочника"),
                field("Doc_Name"), 0, kReq);
    xml_tag_str(doc, QStringLiteral("doc:series"),
                QStringLiteral("Серия документа, удостоверяющего личность лесопользователя"),
                field("Doc_Series"), 0, kOpt);
    xml_tag_str(doc, QStringLiteral("doc:number"),
                QStringLiteral("Номер документа, удостоверяющего личность лесопользователя"),
                field("Doc_Number"), 0, kReq);
    xml_tag_str(doc, QStringLiteral("doc:issueName"),
                QStringLiteral("Наименование органа, выдавшего документ"), field("Doc_Issue"), 0,
                kReq);
    // Doc_Date serves as the issue date of an identity document, just as it serves as the contract
    // date above.
    xml_tag_date(doc, QStringLiteral("doc:issueDate"), QStringLiteral("Дата выдачи"), date, 0,
                 kReq);
}

// ---------------------------------------------------------------------------------------------
// Objects and coordinates

void TXmlTaxDescCutting::xml_Objects(xml::Element Root) {
    // Objects are ordered by Number and then ID, so objects sharing a number keep a stable order.
    const auto q = dm->OpenSQL(QStringLiteral(
        "Select ID, Number, ObjectName_ID, Value, Event, Contour_ID From TDC_Objects Order By "
        "Number, ID"));
    // With no objects, the objects element is left out entirely.
    if (q->isEmpty()) {
        return;
    }
    xml::Element objects = appendElement(Root, QStringLiteral("objects"));
    for (q->first(); !q->eof(); q->next()) {
        const qint64 id = q->fieldByName(QStringLiteral("ID")).asInteger();
        xml::Element object = appendElement(objects, QStringLiteral("object"));
        // The object's ID is passed as the row index of each tag, where the header routines pass
        // 0.
        xml_tag_str(object, QStringLiteral("number"), QStringLiteral("Номер п/п объекта"),
                    fieldText(*q, QStringLiteral("Number")), id, kReq);
        xml_tag_str(object, QStringLiteral("name"), QStringLiteral("Наименование объекта"),
                    fieldText(*q, QStringLiteral("ObjectName_ID")), id, kReq);
        xml_tag_str(object, QStringLiteral("value"), QStringLiteral("Характеристика объекта"),
                    fieldText(*q, QStringLiteral("Value")), id, kReq);
        xml_tag_str(object, QStringLiteral("event"), QStringLiteral("Меры охраны объекта"),
                    fieldText(*q, QStringLiteral("Event")), id, kReq);
        const db::Field& contour = q->fieldByName(QStringLiteral("Contour_ID"));
        // A null Contour_ID gives 0, and xml_CoordinateType then writes nothing for the object.
        xml_CoordinateType(object, QStringLiteral("coordinateObject"),
                           contour.isNull() ? 0 : contour.asInteger());
    }
}

void TXmlTaxDescCutting::xml_CoordinateCutting(xml::Element Root) {
    // The cutting area's contour comes from the header. Without a header or a contour, nothing is
    // written.
    xml_CoordinateType(Root, QStringLiteral("coordinateCutting"),
                       headerId(QStringLiteral("Contour_ID")));
}

void TXmlTaxDescCutting::xml_ExplicationRowType(xml::Element Root, const QString& NumberPoint,
                                                const QString& Longitude, const QString& Latitude) {
    xml::Element row = appendElement(Root, QStringLiteral("row"));
    appendText(row, QStringLiteral("numberPoint"), NumberPoint);
    appendText(row, QStringLiteral("longitude"), Longitude);
    appendText(row, QStringLiteral("latitude"), Latitude);
}

void TXmlTaxDescCutting::xml_CoordinateType(xml::Element Root, const QString& NodeName, qint64 Id) {
    // An ID of 0 means no contour: no element is written, not even the coordinate system.
    if (Id == 0) {
        return;
    }
    xml::Element block = appendElement(Root, NodeName);
    // The coordinate system is taken from the header, so it is the same for every contour.
    xml_tag_str(block, QStringLiteral("CsCode"),
                QStringLiteral("Система координат ведения пространственных данных ГЛР"),
                header(QStringLiteral("CS_ID")), 0, kReq);
    // The tie line from the reference point, then the contour's own points.
    for (const auto& [element, condition] :
         {std::pair{QStringLiteral("binding"), QStringLiteral("Binding_ID < 0")},
          std::pair{QStringLiteral("explication"), QStringLiteral("Binding_ID >= 0")}}) {
        // The condition text is inserted into the statement by format, while the ID is passed as a
        // parameter. Rows with a null Binding_ID satisfy neither condition and appear in neither
        // element.
        const auto q = dm->OpenSQL(
            QStringLiteral("Select Npnt1, Npnt2, Angle, Length, X, Y From Obj_Points Where "
                           "Object_ID = :ID and %s Order By Object_ID, Npol, Npnt1"),
            {condition}, {Id});
        // Each element is written only when it has points, so a contour may have an explication
        // without a binding.
        if (q->isEmpty()) {
            continue;
        }
        xml::Element rows = appendElement(block, element);
        for (q->first(); !q->eof(); q->next()) {
            // Each point writes its number, with X placed in longitude and Y in latitude, in the
            // statement's order by polygon and point.
            xml_ExplicationRowType(rows, fieldText(*q, QStringLiteral("Npnt1")),
                                   fieldText(*q, QStringLiteral("X")),
                                   fieldText(*q, QStringLiteral("Y")));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Taxation descriptions

void TXmlTaxDescCutting::xml_ResourcesType(xml::Element Root, const QString& NodeName,
                                           const QString& StockOnHectare, const QString& Stock,
                                           const QString& StockForTree, const QString& Volume) {
    // Every value is optional. Callers pass empty text for what their level lacks, such as the
    // per-hectare and per-tree stock above the tree level.
    xml::Element block = appendElement(Root, NodeName);
    xml_tag_num(block, QStringLiteral("stockOnHectare"), StockOnHectare, kOpt);
    xml_tag_num(block, QStringLiteral("stock"), Stock, kOpt);
    xml_tag_num(block, QStringLiteral("stockForTree"), StockForTree, kOpt);
    xml_tag_num(block, QStringLiteral("volume"), Volume, kOpt);
}

void TXmlTaxDescCutting::xml_TaxationDescriptions(xml::Element Root) {
    // The statement gives one row per unit, sorted by unit number. StockTotal and VolumeTotal are
    // sums over the whole table and are the same on every row.
    const auto q = dm->OpenSQL(QStringLiteral(
        "Select TaxationNumber, Max(TaxationSquare) as \"TaxationSquare\", Max(CuttingSquares) as "
        "\"CuttingSquares\", Max(Bonitet_ID) as Bonitet_ID, Max(DiscriptionTree_ID) as "
        "DiscriptionTree_ID, Sum(Stock) as \"Stock\", Sum(Volume) as \"Volume\", (Select "
        "Sum(Stock) From TDC_TaxationDescriptions) as StockTotal, (Select Sum(Volume) From "
        "TDC_TaxationDescriptions) as VolumeTotal From TDC_TaxationDescriptions Group By "
        "TaxationNumber Order By TaxationNumber"));
    xml::Element all = appendElement(Root, QStringLiteral("taxationDescriptions"));
    // The abbreviation cache and the unit tables are rebuilt for each document, and must be ready
    // before the loop calls the building methods.
    abbreviations_.clear();
    readUnitTables();
    // The totals are read from the first row. With no units, they are empty and CuttingResources
    // holds only empty values.
    q->first();
    const bool rows = !q->isEmpty();
    xml_ResourcesType(all, QStringLiteral("CuttingResources"), QString(),
                      rows ? fieldText(*q, QStringLiteral("StockTotal")) : QString(), QString(),
                      rows ? fieldText(*q, QStringLiteral("VolumeTotal")) : QString());
    // The field pointers are looked up once and reread at each row as the query moves.
    const auto field = [&](const char* name) { return q->findField(QLatin1String(name)); };
    const db::Field* fUnit = field("TaxationNumber");
    const db::Field* fSquare = field("TaxationSquare");
    const db::Field* fCutting = field("CuttingSquares");
    const db::Field* fBonitet = field("Bonitet_ID");
    const db::Field* fStock = field("Stock");
    const db::Field* fVolume = field("Volume");
    const db::Field* fMain = field("DiscriptionTree_ID");
    for (q->first(); !q->eof(); q->next()) {
        const QString unit = textOf(fUnit);
        // A text refused in the unit's rows is named by the unit.
        const auto inRow = rowInWriting(unit);
        xml::Element td = appendElement(all, QStringLiteral("taxationDescription"));
        xml_tag_str(td, QStringLiteral("taxationNumber"),
                    QStringLiteral("Номер лесотаксационного выдела"), unit, 0, kReq);
        xml_tag_num(td, QStringLiteral("taxationSquare"), textOf(fSquare), kReq);
        xml_tag_num(td, QStringLiteral("CuttingSquares"), textOf(fCutting), kReq);
        xml_tag_str(td, QStringLiteral("Bonitet"), QStringLiteral("Бонитет"), textOf(fBonitet), 0,
                    kOpt);
        xml_ResourcesType(td, QStringLiteral("TaxationResources"), QString(), textOf(fStock),
                          QString(), textOf(fVolume));
        // For each unit, the storeys with their trees, the main species, the plantings and the
        // activities follow in that order.
        xml_TreesStoreyInfo(td, unit);
        const QString main = textOf(fMain);
        // The main species and its average age appear only when the unit names one.
        if (!main.isEmpty()) {
            xml_DiscriptionTree(td, unit, main);
        }
        xml_AdditionalPlantings(td, unit);
        xml_ForestsActivities(td, unit);
    }
    // The shared queries are released once every unit is written.
    units_.reset();
}

void TXmlTaxDescCutting::xml_TreesStoreyInfo(xml::Element Root, const QString& TaxNumber) {
    const Rows rows = rowsOf(&UnitTables::storeys, keyOf(TaxNumber), QLatin1String(kStoreysSql),
                             {TaxNumber}, kStoreyColumns);
    // A unit without storeys gets no treesStoreyInfo element.
    if (rows.first == rows.end) {
        return;
    }
    db::Query* q = rows.q;
    const Columns& c = rows.columns();
    xml::Element storeys = appendElement(Root, QStringLiteral("treesStoreyInfo"));
    for (int r = rows.first; r < rows.end; ++r) {
        q->setRecNo(r + 1);
        // The storey text is both written as treeStorey and used as the key for the trees lookup,
        // so the two always agree.
        const QString storey = textOf(c[sStorey]);
        xml::Element info = appendElement(storeys, QStringLiteral("treeStoreyInfo"));
        xml_tag_str(info, QStringLiteral("compositionForestPlantation"),
                    QStringLiteral("Состав лесного насаждения"), textOf(c[sComposition]), 0, kReq);
        xml_tag_str(info, QStringLiteral("treeStorey"), QStringLiteral("Ярус"), storey, 0, kReq);
        xml_tag_num(info, QStringLiteral("treeStoreyHeight"), textOf(c[sHeight]), kReq);
        xml_tag_str(info, QStringLiteral("completeness"), QStringLiteral("Полнота"),
                    textOf(c[sCompleteness]), 0, kOpt);
        xml_ResourcesType(info, QStringLiteral("treeStoreyResources"), QString(), textOf(c[sStock]),
                          QString(), textOf(c[sVolume]));
        xml_TreesInfo(info, TaxNumber, storey);
    }
}

void TXmlTaxDescCutting::xml_TreesInfo(xml::Element Root, const QString& TaxNumber,
                                       const QString& TreeStorey_ID) {
    // The trees key combines unit and storey, matching the ranges readUnitTables built from
    // kAllTreesSql.
    const Rows rows = rowsOf(&UnitTables::trees, keyOf(TaxNumber, TreeStorey_ID),
                             QLatin1String(kTreesSql), {TaxNumber, TreeStorey_ID}, kTreeColumns);
    db::Query* q = rows.q;
    const Columns& c = rows.columns();
    // Unlike the storey element, treesInfo is appended even when the storey has no trees.
    xml::Element trees = appendElement(Root, QStringLiteral("treesInfo"));
    for (int r = rows.first; r < rows.end; ++r) {
        q->setRecNo(r + 1);
        // The row's ID becomes the row index of the tree's tags.
        const qint64 id = required(*q, c[tId], "ID").asInteger();
        xml::Element tree = appendElement(trees, QStringLiteral("treeInfo"));
        xml_TreeType(tree, QStringLiteral("tree"), textOf(c[tTree]), id);
        xml_tag_num(tree, QStringLiteral("age"), textOf(c[tAge]), kReq);
        xml_tag_num(tree, QStringLiteral("height"), textOf(c[tHeight]), kOpt);
        xml_tag_num(tree, QStringLiteral("diameter"), textOf(c[tDiameter]), kReq);
        xml_tag_str(tree, QStringLiteral("marketabilityClass"), QStringLiteral("Класс товарности"),
                    textOf(c[tMarketability]), id, kOpt);
        xml_ResourcesType(tree, QStringLiteral("TreeResources"), textOf(c[tStockOnHectare]),
                          textOf(c[tStock]), textOf(c[tStockForTree]), textOf(c[tVolume]));
        xml_tag_num(tree, QStringLiteral("volumeWoodCommodity"), textOf(c[tWoodCommodity]), kOpt);
        xml_tag_num(tree, QStringLiteral("volumeFuelWood"), textOf(c[tFuelWood]), kOpt);
    }
}

void TXmlTaxDescCutting::xml_TreeType(xml::Element Root, const QString& NodeName,
                                      const QString& Tree_ID, qint64 RowIdx) {
    xml::Element tree = appendElement(Root, NodeName);
    xml_tag_str(tree, QStringLiteral("tree"), QStringLiteral("Порода деревьев"), Tree_ID, RowIdx,
                kReq);
    QString abbreviation;
    // An empty species skips the dictionary and writes an empty abbreviation.
    if (!Tree_ID.isEmpty()) {
        // A species comes back in unit after unit; the dictionary does not change meanwhile.
        auto it = abbreviations_.constFind(Tree_ID);
        if (it == abbreviations_.constEnd()) {
            // The lookup result is cached whether or not it is empty, so each species reaches
            // d_Trees once per document.
            it = abbreviations_.insert(
                Tree_ID, dm->GetContent(QStringLiteral("d_Trees"), QStringLiteral("ID"), Tree_ID,
                                        QStringLiteral("Abbreviation"), false));
        }
        abbreviation = *it;
    }
    xml_tag_str(tree, QStringLiteral("abbreviation"), QStringLiteral("Сокращение"), abbreviation,
                RowIdx, kReq);
}

void TXmlTaxDescCutting::xml_DiscriptionTree(xml::Element Root, const QString& TaxNumber,
                                             const QString& Tree_ID) {
    // The species element comes first, with 0 as its row index.
    xml_TreeType(Root, QStringLiteral("discriptionTree"), Tree_ID, 0);
    const Rows rows = rowsOf(&UnitTables::ages, keyOf(TaxNumber, Tree_ID), QLatin1String(kAgesSql),
                             {TaxNumber, Tree_ID}, kAgeColumns);
    db::Query* q = rows.q;
    const Columns& c = rows.columns();
    // In the shared table, a pair without ages has no row. The per-unit statement always yields
    // one row, with a zero count when nothing matches.
    if (rows.first < rows.end) {
        q->setRecNo(rows.first + 1);
    }
    const qint64 count =
        rows.first == rows.end ? 0 : required(*q, c[aCount], "AgeCount").asInteger();
    QString age;
    // Count(Age) counts only non-null ages, so a species whose ages are all null gets an empty
    // ageMainTree. For example, ages 40, 41 and 43 give 124 / 3 = 41.33, written as 41.
    if (count != 0) {
        const double sum = required(*q, c[aSum], "AgeSum").asFloat();
        // Halves go to the even neighbour (42.5 gives 42).
        age =
            QString::number(static_cast<qint64>(std::nearbyint(sum / static_cast<double>(count))));
    }
    xml_tag_num(Root, QStringLiteral("ageMainTree"), age, kOpt);
}

void TXmlTaxDescCutting::xml_AdditionalPlantings(xml::Element Root, const QString& TaxNumber) {
    const Rows rows = rowsOf(&UnitTables::plantings, keyOf(TaxNumber), QLatin1String(kPlantingsSql),
                             {TaxNumber}, kPlantingColumns);
    // additionalPlantings is appended for every unit, even one with no rows.
    xml::Element plantings = appendElement(Root, QStringLiteral("additionalPlantings"));
    if (rows.first == rows.end) {
        return;
    }
    db::Query* q = rows.q;
    const Columns& c = rows.columns();
    // Only the unit's first row is read; later rows of the same unit are ignored.
    q->setRecNo(rows.first + 1);
    const auto field = [&](PlantingColumn column) { return textOf(c[column]); };
    // Each of the four groups is written only when its leading field is non-empty, and each
    // carries a fixed marker text from 1 to 4.
    if (const QString undergrowth = field(pUndergrowth); !undergrowth.isEmpty()) {
        xml::Element one = appendElement(plantings, QStringLiteral("one"));
        appendText(one, QStringLiteral("One"), QStringLiteral("1"));
        xml_tag_str(one, QStringLiteral("undergrowth"), QStringLiteral("Подрост - породный состав"),
                    undergrowth, 0, kReq);
        xml_tag_num(one, QStringLiteral("undergrowthAge"), field(pUndergrowthAge), kReq);
        xml_tag_str(one, QStringLiteral("undergrowthHeight"), QStringLiteral("Подрост - высота"),
                    field(pUndergrowthHeight), 0, kReq);
        xml_tag_num(one, QStringLiteral("undergrowthCount"), field(pUndergrowthCount), kReq);
        xml_tag_num(one, QStringLiteral("undergrowthSquare"), field(pUndergrowthSquare), kReq);
    }
    if (const QString land = field(pLandTwo); !land.isEmpty()) {
        xml::Element two = appendElement(plantings, QStringLiteral("two"));
        appendText(two, QStringLiteral("Two"), QStringLiteral("2"));
        xml_tag_str(two, QStringLiteral("landTwo"), QStringLiteral("Вид земель"), land, 0, kReq);
    }
    if (const QString relief = field(pRelief); !relief.isEmpty()) {
        xml::Element three = appendElement(plantings, QStringLiteral("three"));
        appendText(three, QStringLiteral("Three"), QStringLiteral("3"));
        xml_tag_str(three, QStringLiteral("relief"), QStringLiteral("Рельеф состав"), relief, 0,
                    kReq);
        xml_tag_str(three, QStringLiteral("reliefSlope"), QStringLiteral("Крутизна склона"),
                    field(pReliefSlope), 0, kOpt);
        xml_tag_num(three, QStringLiteral("reliefDirection"), field(pReliefDirection), kOpt);
    }
    if (const QString land = field(pLandFour); !land.isEmpty()) {
        xml::Element four = appendElement(plantings, QStringLiteral("four"));
        appendText(four, QStringLiteral("Four"), QStringLiteral("4"));
        xml_tag_str(four, QStringLiteral("landFour"), QStringLiteral("Вид земель"), land, 0, kReq);
    }
}

void TXmlTaxDescCutting::xml_ForestsActivities(xml::Element Root, const QString& TaxNumber) {
    const Rows rows = rowsOf(&UnitTables::activities, keyOf(TaxNumber),
                             QLatin1String(kActivitiesSql), {TaxNumber}, kActivityColumns);
    // A unit without activities gets no forestsActivities element.
    if (rows.first == rows.end) {
        return;
    }
    db::Query* q = rows.q;
    // The single column is found through kActivityColumns, and a null pointer reads as empty text.
    const db::Field* activity = rows.columns()[0];
    xml::Element activities = appendElement(Root, QStringLiteral("forestsActivities"));
    for (int r = rows.first; r < rows.end; ++r) {
        q->setRecNo(r + 1);
        xml::Element a = appendElement(activities, QStringLiteral("forestActivities"));
        appendText(a, QStringLiteral("forestryActivities"), textOf(activity),
                   QStringLiteral("Лесохозяйственные мероприятия"), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Attachments

void TXmlTaxDescCutting::xml_AttachmentFileType(xml::Element Root, const QString& NodeName,
                                                const QString& fileURI, const QString& md5sum) {
    // Both the file name and its hash are written as required tags.
    xml::Element file = appendElement(Root, NodeName);
    xml_tag_str(file, QStringLiteral("fileURI"),
                QStringLiteral("Идентификатор файла (имя файла в архиве документа или пакета "
                               "документов)"),
                fileURI, 0, kReq);
    xml_tag_str(file, QStringLiteral("md5sum"),
                QStringLiteral("Хэш (по алгоритму MD5) от данных прикладываемого файла)"), md5sum,
                0, kReq);
}

void TXmlTaxDescCutting::xml_AttachsExtended(xml::Element Root) {
    // The stored bytes are read by the document's key as each file is written, a piece at a
    // time; a row whose document is gone is named.
    const auto q = dm->OpenSQL(QStringLiteral(
        "Select at.ID, at.Attachment_ID, dc.ID as Doc_ID, Scale, File_Ext, File_Name, "
        "typeof(File_Obj) <> 'null' as Has_File_Obj, typeof(File_Sign) <> 'null' as "
        "Has_File_Sign From TDC_Attachments at Left Join Documents dc On at.Attachment_ID = "
        "dc.ID Where dc.ID Is Null And at.Attachment_ID Is Not Null Or File_Name Is Not Null"));
    // Because And binds before Or, the statement above selects rows whose attachment points at a
    // missing document together with every row that has a file name. attachsExtended is appended
    // even when no file qualifies.
    xml::Element all = appendElement(Root, QStringLiteral("attachsExtended"));
    // Each attachment lies in "files" under a name of its own, which its fileURI names.
    AttachmentFiles files(exportFiles());
    // A document attached twice (by two rows, or by a row and a copy the dictionary exchange
    // brought in) goes in once, with the scale of its first row.
    FiledDocuments filed(*dm);
    for (q->first(); !q->eof(); q->next()) {
        const qint64 row = q->fieldByName(QStringLiteral("ID")).asInteger();
        // A null Doc_ID means the Left Join found no document, so the row is reported and skipped.
        if (q->fieldByName(QStringLiteral("Doc_ID")).isNull()) {
            reportFailure(base::format(
                QStringLiteral("Не найден документ поля \"Файл вложения\" в строке: %d: "
                               "документ удален из проекта."),
                {QVariant::fromValue<qlonglong>(row)}));
            continue;
        }
        const qint64 doc = q->fieldByName(QStringLiteral("Doc_ID")).asInteger();
        const QString stored = fieldText(*q, QStringLiteral("File_Name"));
        // Rows without a stored name, an extension or file bytes are skipped without a report.
        if (stored.isEmpty() || fieldText(*q, QStringLiteral("File_Ext")).isEmpty() ||
            q->fieldByName(QStringLiteral("Has_File_Obj")).asInteger() == 0) {
            continue;
        }
        // This test runs only for rows that passed the checks above.
        if (filed.filedBefore(doc)) {
            continue;
        }
        const bool sign = q->fieldByName(QStringLiteral("Has_File_Sign")).asInteger() != 0;
        const QString name = files.claim(stored, sign);
        // An empty name from claim means the stored name was refused, so the row is reported and
        // skipped.
        if (name.isEmpty()) {
            reportFailure(base::format(
                QStringLiteral("Недопустимое имя файла приложения \"%s\" в строке: %d"),
                {stored, QVariant::fromValue<qlonglong>(row)}));
            continue;
        }
        // The returned text is written as the file's md5sum, and the bytes are read from the
        // document's File_Obj.
        const QString sum = WriteStoredFile(*dm, files, name, doc, QStringLiteral("File_Obj"));
        xml::Element att = appendElement(all, QStringLiteral("attach:attachExtended"));
        // Each attachment gets a fresh identifier prefixed with "ID_".
        appendText(att, QStringLiteral("id"), QStringLiteral("ID_") + NewGuidStr());
        xml_AttachmentFileType(att, QStringLiteral("file"), name, sum);
        if (sign) {
            // The signature file's name is derived from the attachment's name, and its bytes come
            // from the document's File_Sign.
            const QString sigName = AttachmentFiles::signatureName(name);
            xml_AttachmentFileType(
                att, QStringLiteral("signature"), sigName,
                WriteStoredFile(*dm, files, sigName, doc, QStringLiteral("File_Sign")));
        }
        // Scale is an optional tag taken from the row being written.
        xml_tag_str(att, QStringLiteral("scale"), QStringLiteral("Масштаб"),
                    fieldText(*q, QStringLiteral("Scale")), 0, kOpt);
    }
}
