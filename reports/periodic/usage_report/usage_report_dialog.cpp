/*
 * Describes the forest use report dialog as data: the header query, three row sections and an
 * attachments page, the pickers, the add-row sources, the statements that copy rows between
 * sections, and the paste lookups. Description() builds all of this, and the constructor stores
 * the result in spec. AfterBuild then looks up each section's query by the name its page spec gave
 * it and keeps it in qWH, qNotWH and qMeas, which stay null until then. The XML writer and the
 * print take those queries together with the header query.
 */
#include "reports/periodic/usage_report/usage_report_dialog.h"

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "reports/periodic/common/dictionary_sql.h"
#include "reports/periodic/common/xml_profile.h"
#include "reports/periodic/skeleton/header_page.h"
#include "reports/periodic/skeleton/paste_lookups.h"
#include "reports/periodic/usage_report/usage_report_print.h"
#include "reports/periodic/usage_report/xml_usage_report.h"

using periodic::AddRowsSource;
using periodic::attachmentsPageSpec;
using periodic::CopyStatement;
using periodic::dictionaryText;
using periodic::HeaderPickerSpec;
using periodic::PasteLookup;
using periodic::PeriodicDialogSpec;
using periodic::pickerColumn;
using periodic::RowPageSpec;
using periodic::RowPicker;
using ui::ColumnSpec;

namespace {

// These table names serve as the row-page tables, as the add-row sources and as both ends of the
// copy statements, so a rename here reaches all three.
const QString kWH = QStringLiteral("FUR_WoodHarvesting");
const QString kNotWH = QStringLiteral("FUR_NotWoodHarvesting");
const QString kMeas = QStringLiteral("FUR_Measures");

// The basis document's one-line description, as the contract list shows it.
const QString kDocContent = QStringLiteral(
    "Trim(ifnull(d.Doc_Name, \"\") || \" \" || ifnull(d.Doc_Series, \"\") || \" №\" || "
    "ifnull(d.Doc_Number, \"\") || \" от \" || ifnull(d.Doc_Date, \"\"))");

// Each lookup is a correlated subquery, so a missing partner or document gives NULL rather than
// dropping the header row. The ifnull/Trim pattern keeps absent name parts from leaving outer
// spaces. For example, with no last name the signer becomes "First Patr" instead of " First Patr",
// though an empty middle part still leaves a double space inside.
QString headerSelect() {
    return QStringLiteral("Select h.*, ") + dictionaryText("d_Subjects", "Subject_ID", "Subject") +
           ", " + dictionaryText("d_ExAuthorities", "ExAuthority_ID", "ExAuthority") + ", " +
           dictionaryText("d_Forestries", "Forestry_ID", "Forestry") +
           QStringLiteral(
               ", (Select Trim(ifnull(p.Emp_LastName, \"\") || \" \" || ifnull(p.Emp_FirstName, "
               "\"\") || \" \" || ifnull(p.Emp_Partmonic, \"\")) From Partners p Where p.ID = "
               "Partner_ID) as Signer_Name, (Select ") +
           kDocContent +
           QStringLiteral(
               " From Documents d Where d.ID = Contract_ID) as Contract, (Select d.Doc_Name From "
               "Documents d Where d.ID = Contract_ID) as Contract_Name, (Select "
               "Trim(ifnull(d.Doc_Series, \"\") || \" №\" || ifnull(d.Doc_Number, \"\")) From "
               "Documents d Where d.ID = Contract_ID) as Contract_Number, (Select d.Doc_Date From "
               "Documents d Where d.ID = Contract_ID) as Contract_Date From FUR_Header h");
}

// The lookup text for forestry, district forestry and tract, placed after the section's own
// columns by all three row pages.
QString locationLookups() {
    return dictionaryText("d_Forestries", "Forestry_ID", "Forestry") + ", " +
           dictionaryText("d_SubForestries", "SubForestry_ID", "SubForestry") + ", " +
           dictionaryText("d_Tracts", "Tract_ID", "Tract");
}

QString cuttingLookups() {
    return dictionaryText("d_Farms", "Farm_ID", "Farm") + ", " +
           dictionaryText("d_FormCuttings", "FormCutting_ID", "FormCutting") + ", " +
           dictionaryText("d_TypeCuttings", "TypeCutting_ID", "TypeCutting") + ", " +
           dictionaryText("d_Trees", "Tree_ID", "Tree") + ", " +
           dictionaryText("d_Woods", "Wood_ID", "Wood") + ", " +
           dictionaryText("d_Sortiments", "Sortiment_ID", "Sortiment");
}

// The row number column: read-only, centred and 35 wide, matching the first entry of every widths
// list below.
ColumnSpec idColumn() {
    return ColumnSpec(QStringLiteral("ID"), QStringLiteral("Nn"), 35).centred().asReadOnly();
}

const QString kForestryTitle = QStringLiteral("Лесничество");
const QString kSubForestryTitle = QStringLiteral("Участковое лесничество");
const QString kTractTitle = QStringLiteral("Наименование урочища");
const QString kQuarterTitle = QStringLiteral("N лесного квартала");
const QString kUnitTitle = QStringLiteral("N л/т выдела");
const QString kCuttingAreaTitle = QStringLiteral("Номер лесосеки");
const QString kFarmTitle = QStringLiteral("Хозяйство");
const QString kFormCuttingTitle = QStringLiteral("Форма рубки");
const QString kTypeCuttingTitle = QStringLiteral("Вид рубки");
const QString kTreeTitle = QStringLiteral("Древесные породы");
const QString kWoodTitle = QStringLiteral("Породы древесины");
const QString kSortimentTitle = QStringLiteral("Сортименты");
const QString kValueTitle = QStringLiteral("Объем древесины, куб. м.");

// The order of rows grouped on paper by these columns: a value left empty sorts as one value
// whether it was stored NULL (typed) or '' (pasted), as the print's group key takes it, so
// the rows of one cutting area stay together and get one subtotal.
QString groupOrder(std::initializer_list<const char*> columns) {
    // For example, groupOrder({"Quarter", "TaxationUnit"}) yields "ifnull(Quarter, ''),
    // ifnull(TaxationUnit, '')".
    QStringList out;
    for (const char* c : columns) {
        out << QStringLiteral("ifnull(%1, '')").arg(QLatin1String(c));
    }
    return out.join(QStringLiteral(", "));
}

// Section I. Its query name "qWH" is the key AfterBuild uses to find this page's query.
RowPageSpec woodHarvestingPage() {
    RowPageSpec s;
    s.page = QStringLiteral("tsWoodHarvesting");
    s.caption = QStringLiteral(" Использование лесов для заготовки древесины ");
    s.grid = QStringLiteral("grWoodHarvesting");
    s.query = QStringLiteral("qWH");
    s.table = kWH;
    s.select = QStringLiteral("Select w.*, ") + locationLookups() + ", " + cuttingLookups() +
               QStringLiteral(" From FUR_WoodHarvesting w");
    s.orderBy = groupOrder({"Forestry_ID", "SubForestry_ID", "Tract_ID", "Quarter", "TaxationUnit",
                            "CuttingArea"});
    s.columns = {
        idColumn(),
        pickerColumn(QStringLiteral("Forestry"), kForestryTitle, 150),
        pickerColumn(QStringLiteral("SubForestry"), kSubForestryTitle, 170),
        pickerColumn(QStringLiteral("Tract"), kTractTitle, 150),
        {QStringLiteral("Quarter"), kQuarterTitle, 60},
        {QStringLiteral("TaxationUnit"), kUnitTitle, 50},
        {QStringLiteral("CuttingArea"), kCuttingAreaTitle, 80},
        ColumnSpec(QStringLiteral("AreaSquare"), QStringLiteral("Площадь лесосеки, га"), 80)
            .right()
            .withFormat(QStringLiteral("0.0000")),
        {QStringLiteral("AreaCutting"), QStringLiteral("Площадь рубки, га"), 80},
        pickerColumn(QStringLiteral("Farm"), kFarmTitle, 130),
        pickerColumn(QStringLiteral("FormCutting"), kFormCuttingTitle, 200),
        pickerColumn(QStringLiteral("TypeCutting"), kTypeCuttingTitle, 400),
        pickerColumn(QStringLiteral("Tree"), kTreeTitle, 200),
        pickerColumn(QStringLiteral("Wood"), kWoodTitle, 300),
        pickerColumn(QStringLiteral("Sortiment"), kSortimentTitle, 300),
        {QStringLiteral("Value"), kValueTitle, 70},
        {QStringLiteral("Note"), QStringLiteral("Примечание"), 300},
    };
    // One width per column in column order: 17 entries for the 17 columns, each equal to that
    // column's own width.
    s.widths = {35, 150, 170, 150, 60, 50, 80, 80, 80, 130, 200, 400, 200, 300, 300, 70, 300};
    return s;
}

RowPageSpec notWoodHarvestingPage() {
    RowPageSpec s;
    s.page = QStringLiteral("tsNotWoodHarvesting");
    s.caption =
        QStringLiteral(" Использование лесов в целях, не связанных с заготовкой древесины ");
    s.grid = QStringLiteral("grNotWoodHarvesting");
    s.query = QStringLiteral("qNotWH");
    s.table = kNotWH;
    // UnitType is read as the unit's ShortName rather than through dictionaryText, so the grid
    // shows short names; the UnitType paste lookup resolves pasted text against these.
    s.select = QStringLiteral("Select n.*, ") +
               dictionaryText("d_UsageTypes", "UsageType_ID", "UsageType") + ", " +
               locationLookups() + ", " + dictionaryText("d_Resources", "Resource_ID", "Resource") +
               QStringLiteral(
                   ", (Select d.ShortName From d_UnitTypes d Where d.ID = "
                   "UnitType_ID) as UnitType From FUR_NotWoodHarvesting n");
    // Unlike section I, these columns are not wrapped in ifnull, so a NULL and an empty string
    // sort as different values here.
    s.orderBy = QStringLiteral(
        "UsageType_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit");
    s.columns = {
        idColumn(),
        pickerColumn(QStringLiteral("UsageType"), QStringLiteral("Вид использования лесов"), 500),
        pickerColumn(QStringLiteral("Forestry"), kForestryTitle, 150),
        pickerColumn(QStringLiteral("SubForestry"), kSubForestryTitle, 170),
        pickerColumn(QStringLiteral("Tract"), kTractTitle, 150),
        {QStringLiteral("Quarter"), kQuarterTitle, 60},
        {QStringLiteral("TaxationUnit"), kUnitTitle, 50},
        ColumnSpec(QStringLiteral("Area"), QStringLiteral("Площадь, га"), 80).right(),
        pickerColumn(QStringLiteral("Resource"),
                     QStringLiteral("Вид заготавливаемых лесных ресурсов"), 350),
        pickerColumn(QStringLiteral("UnitType"), QStringLiteral("Ед. изм."), 70),
        {QStringLiteral("Volume"), QStringLiteral("Объем использ. лесов"), 75},
    };
    // 11 widths for the 11 columns, in the same order.
    s.widths = {35, 500, 150, 170, 150, 60, 50, 80, 350, 70, 75};
    return s;
}

RowPageSpec measuresPage() {
    RowPageSpec s;
    s.page = QStringLiteral("tsMeasures");
    s.caption = QStringLiteral(" Мероприятия, связанные с использованием лесов ");
    s.grid = QStringLiteral("grMeasures");
    s.query = QStringLiteral("qMeas");
    s.table = kMeas;
    s.select = QStringLiteral("Select m.*, ") +
               dictionaryText("d_Measures", "Measure_ID", "Measure") + ", " +
               dictionaryText("d_Objects", "Object_ID", "Object") + ", " + locationLookups() +
               ", " + cuttingLookups() + QStringLiteral(" From FUR_Measures m");
    s.orderBy = QStringLiteral(
        "Measure_ID, Object_ID, Forestry_ID, SubForestry_ID, Tract_ID, "
        "Quarter, TaxationUnit, CuttingArea");
    s.columns = {
        idColumn(),
        pickerColumn(QStringLiteral("Measure"),
                     QStringLiteral("Мероприятия, связанные с использованием лесов"), 300),
        pickerColumn(QStringLiteral("Object"), QStringLiteral("Вид объекта"), 300),
        pickerColumn(QStringLiteral("Forestry"), kForestryTitle, 150),
        pickerColumn(QStringLiteral("SubForestry"), kSubForestryTitle, 170),
        pickerColumn(QStringLiteral("Tract"), kTractTitle, 150),
        {QStringLiteral("Quarter"), kQuarterTitle, 60},
        {QStringLiteral("TaxationUnit"), kUnitTitle, 80},
        {QStringLiteral("CuttingArea"), kCuttingAreaTitle, 80},
        ColumnSpec(QStringLiteral("Area"), QStringLiteral("Площадь лесосеки, га"), 130).right(),
        pickerColumn(QStringLiteral("Farm"), kFarmTitle, 200),
        pickerColumn(QStringLiteral("FormCutting"), kFormCuttingTitle, 400),
        pickerColumn(QStringLiteral("TypeCutting"), kTypeCuttingTitle, 200),
        pickerColumn(QStringLiteral("Tree"), kTreeTitle, 300),
        pickerColumn(QStringLiteral("Wood"), kWoodTitle, 300),
        pickerColumn(QStringLiteral("Sortiment"), kSortimentTitle, 90),
        {QStringLiteral("Value"), kValueTitle, 100},
        {QStringLiteral("CommercialValue"), QStringLiteral("Объем деловой древесины, куб. м."),
         100},
    };
    // The load sets columns 0 to 16; the commercial volume keeps its design width.
    s.widths = {35, 300, 300, 150, 170, 150, 60, 80, 80, 130, 200, 400, 200, 300, 300, 90, 100};
    return s;
}

}  // namespace

// Builds the full window description without touching any instance, so it can be called without a
// form.
PeriodicDialogSpec TfmUsageReport::Description() {
    PeriodicDialogSpec d;
    d.caption = QStringLiteral("Отчет об использовании лесов");
    d.clientSize = QSize(1184, 560);
    d.openingLog = QStringLiteral("Открытие окна отчета об использовании лесов...");
    d.headerTable = QStringLiteral("FUR_Header");
    d.headerSelect = headerSelect();
    // The contract choices use the same kDocContent text as the header's Contract column, so the
    // list and the header show a document in the same words; only Doc_Type 1 and 2 are offered.
    d.docListSql = QStringLiteral("Select d.ID, ") + kDocContent +
                   QStringLiteral(" as Content From Documents d Where d.Doc_Type in (1, 2)");
    // Page order is sections I, II, III and then attachments; the print numbers its sections in
    // the same order.
    d.rowPages = {
        woodHarvestingPage(), notWoodHarvestingPage(), measuresPage(),
        attachmentsPageSpec(QStringLiteral("FUR_Attachments"), QStringLiteral(" Файлы вложений "))};

    using Kind = RowPicker::Kind;
    // Each picker's field matches a pickerColumn name in the row pages. Forestry, SubForestry,
    // Tract and Attachment use the skeleton's built-in kinds, and the rest name their dictionary
    // table and key column directly.
    d.pickers = {
        RowPicker::of(QStringLiteral("Forestry"), Kind::Forestry),
        RowPicker::of(QStringLiteral("SubForestry"), Kind::SubForestry),
        RowPicker::of(QStringLiteral("Tract"), Kind::Tract),
        {.field = QStringLiteral("Farm"),
         .caption = QStringLiteral("Хозяйства"),
         .table = QStringLiteral("d_Farms"),
         .keyColumn = QStringLiteral("Farm_ID"),
         .width = 200},
        {.field = QStringLiteral("FormCutting"),
         .caption = QStringLiteral("Формы рубки"),
         .table = QStringLiteral("d_FormCuttings"),
         .keyColumn = QStringLiteral("FormCutting_ID"),
         .width = 200},
        {.field = QStringLiteral("TypeCutting"),
         .caption = QStringLiteral("Виды рубок"),
         .table = QStringLiteral("d_TypeCuttings"),
         .keyColumn = QStringLiteral("TypeCutting_ID"),
         .width = 500},
        {.field = QStringLiteral("Tree"),
         .caption = QStringLiteral("Древесные породы"),
         .table = QStringLiteral("d_Trees"),
         .keyColumn = QStringLiteral("Tree_ID"),
         .width = 200},
        {.field = QStringLiteral("Wood"),
         .caption = QStringLiteral("Породы древесины"),
         .table = QStringLiteral("d_Woods"),
         .keyColumn = QStringLiteral("Wood_ID"),
         .width = 200},
        {.field = QStringLiteral("Sortiment"),
         .caption = QStringLiteral("Сортименты"),
         .table = QStringLiteral("d_Sortiments"),
         .keyColumn = QStringLiteral("Sortiment_ID"),
         .width = 400},
        {.field = QStringLiteral("UsageType"),
         .caption = QStringLiteral("Виды использования лесов"),
         .table = QStringLiteral("d_UsageTypes"),
         .keyColumn = QStringLiteral("UsageType_ID"),
         .width = 600},
        {.field = QStringLiteral("Resource"),
         .caption = QStringLiteral("Виды заготавливаемых лесных ресурсов"),
         .table = QStringLiteral("d_Resources"),
         .keyColumn = QStringLiteral("Resource_ID"),
         .width = 400},
        // The unit list shows the full names; the grid shows the short ones.
        {.field = QStringLiteral("UnitType"),
         .caption = QStringLiteral("Единицы измерения"),
         .table = QStringLiteral("d_UnitTypes"),
         .keyColumn = QStringLiteral("UnitType_ID"),
         .width = 200},
        {.field = QStringLiteral("Measure"),
         .caption = QStringLiteral("Мероприятия, связанные с использованием лесов"),
         .table = QStringLiteral("d_Measures"),
         .keyColumn = QStringLiteral("Measure_ID"),
         .width = 400},
        {.field = QStringLiteral("Object"),
         .caption = QStringLiteral("Виды объектов"),
         .table = QStringLiteral("d_Objects"),
         .keyColumn = QStringLiteral("Object_ID"),
         .width = 400},
        RowPicker::of(QStringLiteral("Attachment"), Kind::Attachment),
    };

    // The false flag is the same one BuildHeader passes to AddReportHeaderLines, keeping the
    // header's pickers and its lines in step.
    d.headerPickers = periodic::TPeriodicReportForm::ReportHeaderPickers(false);

    // Tags 1 to 3 name a source section table, whose rows are copied through the statements in
    // d.copies. Tag 4 has no table, takes rows from the clipboard, and is set apart by a
    // separator.
    d.addRows = {
        {.tag = 1,
         .caption = QStringLiteral("из Использования лесов для заготовки древесины"),
         .table = kWH},
        {.tag = 2,
         .caption = QStringLiteral("из Использования лесов, не связанных с заготовкой древесины "),
         .table = kNotWH},
        {.tag = 3,
         .caption = QStringLiteral("из Мероприятии, связанных с использованием лесов"),
         .table = kMeas},
        {.tag = 4, .caption = QStringLiteral("из буфера обмена"), .separatorBefore = true},
    };
    // The place and the area always travel (the area is AreaSquare in section I, Area in II
    // and III); between sections I and III the cutting data travel too.
    const QString placeAndArea = QStringLiteral(
        "Insert Into %s (Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, Area) "
        "Select Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, Area From %s");
    d.copies = {
        {.source = kWH,
         .target = kNotWH,
         .sql = QStringLiteral("Insert Into %s (Forestry_ID, SubForestry_ID, Quarter, Tract_ID, "
                               "TaxationUnit, Area) Select Forestry_ID, SubForestry_ID, Quarter, "
                               "Tract_ID, TaxationUnit, AreaSquare From %s")},
        {.source = kWH,
         .target = kMeas,
         .sql = QStringLiteral("Insert Into %s (Forestry_ID, SubForestry_ID, Quarter, Tract_ID, "
                               "TaxationUnit, CuttingArea, Area,  Farm_ID, FormCutting_ID, "
                               "TypeCutting_ID, Tree_ID, Wood_ID, Sortiment_ID, Value) Select "
                               "Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, "
                               "CuttingArea, AreaSquare,  Farm_ID, FormCutting_ID, TypeCutting_ID, "
                               "Tree_ID, Wood_ID, Sortiment_ID, Value From %s")},
        {.source = kNotWH,
         .target = kWH,
         .sql = QStringLiteral(
             "Insert Into %s (Forestry_ID, SubForestry_ID, Quarter, Tract_ID, "
             "TaxationUnit, AreaSquare) Select Forestry_ID, SubForestry_ID, Quarter, "
             "Tract_ID, TaxationUnit, Area From %s")},
        {.source = kNotWH, .target = kMeas, .sql = placeAndArea},
        {.source = kMeas, .target = kNotWH, .sql = placeAndArea},
        {.source = kMeas,
         .target = kWH,
         .sql =
             QStringLiteral("Insert Into %s (Forestry_ID, SubForestry_ID, Quarter, Tract_ID, "
                            "TaxationUnit, CuttingArea, AreaSquare,  Farm_ID, FormCutting_ID, "
                            "TypeCutting_ID, Tree_ID, Wood_ID, Sortiment_ID, Value) Select "
                            "Forestry_ID, SubForestry_ID, Quarter, Tract_ID, TaxationUnit, "
                            "CuttingArea, Area,  Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID, "
                            "Wood_ID, Sortiment_ID, Value From %s")},
    };
    // One entry per dictionary field that pasted text may name. Only Forestry and SubForestry are
    // marked exact, and only UnitType has its own resolver, because its grid text is the unit's
    // short name.
    d.pasteLookups = {{.field = QStringLiteral("Forestry"), .exact = true},
                      {.field = QStringLiteral("SubForestry"), .exact = true},
                      {.field = QStringLiteral("Tract")},
                      {.field = QStringLiteral("Farm")},
                      {.field = QStringLiteral("FormCutting")},
                      {.field = QStringLiteral("TypeCutting")},
                      {.field = QStringLiteral("Tree")},
                      {.field = QStringLiteral("Wood")},
                      {.field = QStringLiteral("Sortiment")},
                      {.field = QStringLiteral("UsageType")},
                      {.field = QStringLiteral("Resource")},
                      // The grid shows the unit's short name.
                      {.field = QStringLiteral("UnitType"), .resolve = &periodic::pastedUnitKey},
                      {.field = QStringLiteral("Measure")},
                      {.field = QStringLiteral("Object")}};
    d.forestryFilter = true;
    d.xmlCaption = QStringLiteral("Отчет об исп. лесов (Xml-файл)");
    d.reportCaption = QStringLiteral("Отчет об исп. лесов (отчет)");
    // The XSD path comes from the usage report's XML profile, not from a literal here.
    d.xsdPath = periodic::usageReportProfile().xsdPath;
    return d;
}

// The base form gets the usage report's settings entry; the description is rebuilt for each new
// window and kept in spec.
TfmUsageReport::TfmUsageReport(QWidget* parent)
    : TPeriodicReportForm(&TSettings::UsageReport, parent) {
    setObjectName(QStringLiteral("fmUsageReport"));
    spec = Description();
}

// The names looked up here must match the query fields of the three row-page specs. Until this
// runs, the section pointers are null, and the writer and the print would receive nulls.
void TfmUsageReport::AfterBuild() {
    qWH = rowPage(QStringLiteral("qWH"))->query;
    qNotWH = rowPage(QStringLiteral("qNotWH"))->query;
    qMeas = rowPage(QStringLiteral("qMeas"))->query;
}

// The document number field is bound to FurNumber, followed by the shared header lines built with
// the same false flag as ReportHeaderPickers.
void TfmUsageReport::BuildHeader(periodic::HeaderPage& page) {
    page.text(QStringLiteral("edFurNumber"), QStringLiteral("Номер документа"),
              QStringLiteral("FurNumber"), 200);
    AddReportHeaderLines(page, false);
}

std::unique_ptr<periodic::TXmlPeriodicWriter> TfmUsageReport::CreateWriter() {
    // The writer reads the attachments table itself.
    return std::make_unique<TXmlUsageReport>(dm, qHdr, qWH, qNotWH, qMeas);
}

// The print receives the attachments query as well. PrepareUsageReport throws if dm, qHdr or any
// section query is null, while qAtt is allowed to be null.
void TfmUsageReport::PrintReport() {
    PrintUsageReport(this, UsageReportPrintSources{dm, qHdr, qAtt, qWH, qNotWH, qMeas});
}
