/*
 * Builds and runs the dialog for a cutting area's taxation description. Description() declares the
 * header query, three row pages (taxation rows, biodiversity objects, attachments), dictionary
 * pickers and header pickers. The constructor stores that in spec and adds a contour picker that
 * needs the form itself. BuildHeader lays out the header widgets on qTdc and on a second query,
 * qLoc, which holds one ForestLocations row and follows the header's Location_ID: every header
 * scroll reopens it, and every location row posted here writes its ID back into the header.
 * AfterBuild then uses the qTdc and qLoc that BuildHeader set and wires the query events. Before a
 * taxation row is posted, qTaxBeforePost records what was typed; after the post, qTaxAfterPost
 * copies the per-unit and per-storey values to the sister rows in one write transaction.
 */
#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_dialog.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/report_error.h"
#include "core/dialogs/spr_select.h"
#include "core/forms/row_commands.h"
#include "platform/base/error.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/actions.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/services.h"
#include "reports/periodic/common/dictionary_sql.h"
#include "reports/periodic/common/xml_profile.h"
#include "reports/periodic/skeleton/header_page.h"
#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_print.h"
#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_sql.h"
#include "reports/periodic/tax_desc_cutting/xml_tax_desc_cutting.h"

using forms::keyText;
using forms::valueOf;
using periodic::attachmentsPageSpec;
using periodic::dictionaryText;
using periodic::PeriodicDialogSpec;
using periodic::pickerColumn;
using periodic::RowPageSpec;
using periodic::RowPicker;
using ui::ColumnSpec;

namespace {

// The basis document's one-line description, as the contract list shows it.
const QString kDocContent = QStringLiteral(
    "Trim(ifnull(d.Doc_Name, '') || ' ' || ifnull(d.Doc_Series, '') || ' №' || "
    "ifnull(d.Doc_Number, '') || ' от ' || ifnull(d.Doc_Date, ''))");

// Returns a scalar subquery giving a contour's ID, then ". " and its comment, trimmed. The key is
// pasted in as SQL text, so it must be a column expression such as h.Contour_ID. Example: ID 7
// with a null comment gives "7. " after ifnull, and Trim makes it "7.".
QString contourText(const QString& key) {
    return QStringLiteral(
               "(Select Trim(c.ID || '. ' || ifnull(c.Comment, '')) From Obj_Contours c Where "
               "c.ID = %1)")
        .arg(key);
}

// Header select: every TDC_Header column plus display texts for its keys. These are dictionary
// texts, the inspector's and applicant's names, the applicant's post, the contract's full
// description, name, number and date, and the contour. The subqueries written out here are
// correlated scalar selects, so a key with no matching row yields null for that text and the
// header row is still returned. TypeCutting is cut to its first 255 characters.
QString headerSelect() {
    const QString h = QStringLiteral("h.");
    return QStringLiteral("Select h.*, ") +
           dictionaryText("d_Subjects", h + "Subject_ID", "Subject") + ", " +
           dictionaryText("d_ForestPurposes", h + "PurposeForest_ID", "PurposeForest") + ", " +
           dictionaryText("d_FormCuttings", h + "FormCutting_ID", "FormCutting") +
           QStringLiteral(
               ", (Select substr(d.Content, 1, 255) From d_TypeCuttings d Where d.ID = "
               "h.TypeCutting_ID) as TypeCutting, ") +
           dictionaryText("d_Farms", h + "Farm_ID", "Farm") + ", " +
           dictionaryText("d_Completeness", h + "Completeness_ID", "Completeness") + ", " +
           tdc_sql::personName(h + "Inspector_ID") + QStringLiteral(" as Inspector_Name, ") +
           tdc_sql::personName(h + "Applicant_ID") +
           QStringLiteral(
               " as Applicant_Name, (Select p.Emp_Post From Partners p Where p.ID = "
               "h.Applicant_ID) as Applicant_Post, (Select ") +
           kDocContent +
           QStringLiteral(
               " From Documents d Where d.ID = h.Contract_ID) as Contract, (Select d.Doc_Name "
               "From Documents d Where d.ID = h.Contract_ID) as Contract_Name, (Select "
               "Trim(ifnull(d.Doc_Series, '') || ' №' || ifnull(d.Doc_Number, '')) From "
               "Documents d Where d.ID = h.Contract_ID) as Contract_Number, (Select d.Doc_Date "
               "From Documents d Where d.ID = h.Contract_ID) as Contract_Date, ") +
           contourText(h + "Contour_ID") + QStringLiteral(" as Contour From TDC_Header h");
}

// Read-only, centred ID column. It is the first column of the taxation and object pages.
ColumnSpec idColumn() {
    return ColumnSpec(QStringLiteral("ID"), QStringLiteral("Nn"), 35).centred().asReadOnly();
}

// Field names are plain ASCII and go through QLatin1String. Titles are Cyrillic literals and must
// go through fromUtf8.
ColumnSpec plain(const char* field, const char* title, int width) {
    return ColumnSpec(QLatin1String(field), QString::fromUtf8(title), width);
}

// A plain column aligned to the right, used for every numeric value.
ColumnSpec number(const char* field, const char* title, int width) {
    return plain(field, title, width).right();
}

// A column made by pickerColumn. The pages use it for each value chosen from a dictionary, and for
// the contour and the attachment.
ColumnSpec button(const char* field, const char* title, int width) {
    return pickerColumn(QLatin1String(field), QString::fromUtf8(title), width);
}

// One width per taxation column, in the same order: 32 widths for the 32 columns of taxationPage.
// Adding, removing or moving a column there needs the same change here.
const QList<int> kTaxationWidths = {35,  50, 70, 70, 200, 60, 300, 200, 50,  50, 60,
                                    200, 60, 50, 75, 75,  75, 70,  65,  65,  65, 50,
                                    50,  50, 50, 50, 250, 90, 150, 75,  250, 250};

// Row page for TDC_TaxationDescriptions. Each dictionary key gets a text column named without its
// _ID suffix, and the grid columns show those texts.
RowPageSpec taxationPage() {
    RowPageSpec s;
    s.page = QStringLiteral("tsTaxation");
    s.caption = QStringLiteral("Таксационное описание");
    s.grid = QStringLiteral("grTaxation");
    s.query = QStringLiteral("qTax");
    s.table = QStringLiteral("TDC_TaxationDescriptions");
    const QString t = QStringLiteral("t.");
    s.select =
        QStringLiteral("Select t.*, ") + dictionaryText("d_Bonitets", t + "Bonitet_ID", "Bonitet") +
        ", " + dictionaryText("d_Trees", t + "DiscriptionTree_ID", "DiscriptionTree") + ", " +
        dictionaryText("d_TierKinds", t + "TreeStorey_ID", "TreeStorey") + ", " +
        dictionaryText("d_Completeness", t + "Completeness_ID", "Completeness") + ", " +
        dictionaryText("d_Trees", t + "Tree_ID", "Tree") + ", " +
        dictionaryText("d_Marketabilities", t + "MarketabilityClass_ID", "MarketabilityClass") +
        ", " + dictionaryText("d_LandETypes", t + "LandTwo_ID", "LandTwo") + ", " +
        dictionaryText("d_Reliefs", t + "Relief_ID", "Relief") + ", " +
        dictionaryText("d_ReliefSlopes", t + "ReliefSlope_ID", "ReliefSlope") + ", " +
        dictionaryText("d_LandETypes", t + "LandFour_ID", "LandFour") + ", " +
        dictionaryText("d_ForestryActivities", t + "Activities_ID", "Activities") +
        QStringLiteral(" From TDC_TaxationDescriptions t");
    // Sorting by unit, then storey, then tree keeps the sister rows of a unit, and of a storey
    // within it, next to each other. ID breaks ties so the order is stable.
    s.orderBy = QStringLiteral("TaxationNumber, TreeStorey_ID, Tree_ID, ID");
    // Each group caption is given to withGroup on several neighbouring columns of the list below.
    const QString stock = QStringLiteral("Запас сырорастущего леса, м3");
    const QString volume = QStringLiteral("Объем заготовки, м3");
    const QString undergrowth = QStringLiteral("(1*) Характеристика подроста");
    const QString relief = QStringLiteral("(3*) Характеристика рельефа");
    // The columns marked merged are exactly the two keys (TaxationNumber, TreeStorey) and the
    // columns of UnitColumns and StoreyColumns, shown by field or by their _ID-less text. These
    // are the values qTaxAfterPost keeps equal across sister rows.
    s.columns = {
        idColumn(),
        plain("TaxationNumber", "№ выдела", 50).centred().merged(),
        number("TaxationSquare", "Площадь выдела, га", 70).merged(),
        number("CuttingSquares", "Площадь лесосеки на выделе, га", 70).merged(),
        button("TreeStorey", "Ярус", 200).merged(),
        number("TreeStoreyHeight", "Высота яруса, м", 60).merged(),
        plain("CompositionForestPlantation", "Состав лесного насаждения", 300).merged(),
        button("Tree", "Порода", 200),
        number("Age", "Возраст, лет", 50),
        number("Height", "Высота, м", 50),
        number("Diameter", "Диаметр, см", 60),
        button("DiscriptionTree", "Преобладающая порода", 200).merged(),
        button("Bonitet", "Бонитет", 60).merged(),
        button("Completeness", "Полнота", 50).merged(),
        number("StockOnHectare", "на 1 га", 75).withGroup(stock),
        number("Stock", "общий на выдел", 75).withGroup(stock),
        number("StockForTree", "по древесным породам", 75).withGroup(stock),
        button("MarketabilityClass", "Класс товарности", 70),
        number("Volume", "Всего", 65).withGroup(volume),
        number("VolumeWoodCommodity", "в том числе деловой", 65).withGroup(volume),
        number("VolumeFuelWood", "в том числе дровяной", 65).withGroup(volume),
        plain("Undergrowth", "состав", 50).withGroup(undergrowth).merged(),
        number("UndergrowthAge", "возраст", 50).withGroup(undergrowth).merged(),
        number("UndergrowthHeight", "высота", 50).withGroup(undergrowth).merged(),
        number("UndergrowthCount", "кол-во", 50).withGroup(undergrowth).merged(),
        number("UndergrowthSquare", "площадь", 50).withGroup(undergrowth).merged(),
        button("LandTwo", "вид земель", 250)
            .withGroup(QStringLiteral("(2*) Категория непокрытых лесной растительностью земель"))
            .merged(),
        button("Relief", "рельеф", 90).withGroup(relief).merged(),
        button("ReliefSlope", "напр. склона", 150).withGroup(relief).merged(),
        number("ReliefDirection", "Уклон в гр.", 75).withGroup(relief).merged(),
        button("LandFour", "вид земель", 250)
            .withGroup(QStringLiteral("(4*) Категория нелесных земель"))
            .merged(),
        button("Activities", "Лесохозяйственные мероприятия", 250),
    };
    // Must stay in step with the column list above; see kTaxationWidths.
    s.widths = kTaxationWidths;
    return s;
}

// Row page for the biodiversity objects, ordered by their number and then by ID. Its Contour
// column is served by the custom picker the constructor adds, which calls SelectContour.
RowPageSpec objectsPage() {
    RowPageSpec s;
    s.page = QStringLiteral("tsObjects");
    s.caption = QStringLiteral("Объекты биоразнообразия и НП");
    s.grid = QStringLiteral("grObjects");
    s.query = QStringLiteral("qObj");
    s.table = QStringLiteral("TDC_Objects");
    s.select = QStringLiteral("Select o.*, ") +
               dictionaryText("d_SpecialObjects", QStringLiteral("o.ObjectName_ID"), "ObjectName") +
               ", " + contourText(QStringLiteral("o.Contour_ID")) +
               QStringLiteral(" as Contour From TDC_Objects o");
    s.orderBy = QStringLiteral("Number, ID");
    s.columns = {
        idColumn(),
        number("Number", "Номер п/п", 100),
        button("ObjectName", "Наименование объекта", 200),
        plain("Value", "Характеристика", 300),
        plain("Event", "Меры охраны", 350),
        button("Contour", "Контур объекта", 200),
    };
    return s;
}

// Starts from the shared attachmentsPageSpec, then replaces its select so Scale is read as well.
// The Scale column is appended after the shared columns. The attachment's shown text is the
// File_Name of the Documents row it points to.
RowPageSpec attachmentsPage() {
    // The attachments carry the scale of their map beside the file.
    RowPageSpec s =
        attachmentsPageSpec(QStringLiteral("TDC_Attachments"), QStringLiteral("Файлы вложений"));
    // This select must keep returning Attachment_ID and Attachment, as the shared page spec's
    // columns expect.
    s.select = QStringLiteral(
        "Select ID, Scale, Attachment_ID, (Select d.File_Name From Documents d Where d.ID = "
        "Attachment_ID) as Attachment From TDC_Attachments");
    s.columns.append(plain("Scale", "Масштаб", 100));
    return s;
}

// The coordinate systems of the spatial data: shown text and stored key.
const char* const kCoordinateSystems[][2] = {
    {"WGS 84 (EPSG:3857)", "wgs84Epsg3857"},
    {"WGS 84 (EPSG:4087)", "wgs84Epsg4087"},
    {"WGS 84 (EPSG:4326)", "wgs84Epsg4326"},
    {"GSK-2011 (EPSG:7681)", "gsk2011Epsg7681"},
};

// Builds a literal list query for the coordinate-system combo, with no table behind it. N numbers
// the entries 1, 2, 3… in table order, so the combo keeps that order. The first .arg fills %1 and
// %2, and the chained .arg fills the remaining %3. Example, first entry: "Select 'wgs84Epsg3857'
// as ID, 'WGS 84 (EPSG:3857)' as Content, 1 as N". Entries are pasted between single quotes, so
// none may contain one.
QString coordinateSystemsSql() {
    QStringList parts;
    int order = 0;
    for (const auto& cs : kCoordinateSystems) {
        parts.append(QStringLiteral("Select '%1' as ID, '%2' as Content, %3 as N")
                         .arg(QLatin1String(cs[1]), QLatin1String(cs[0]))
                         .arg(++order));
    }
    // The outer select drops N, so the combo gets only ID and Content.
    return QStringLiteral("Select ID, Content From (") + parts.join(QStringLiteral(" Union All ")) +
           QStringLiteral(") Order By N");
}

// ForestLocations columns written by the insert statement BuildHeader builds, in this order.
// TaxationUnit is among them although no editor on the header is bound to it.
const QString kLocationColumns[] = {
    QStringLiteral("ForestryName"),    QStringLiteral("ForestryNo"),
    QStringLiteral("SubForestryName"), QStringLiteral("SubForestryNo"),
    QStringLiteral("Tract"),           QStringLiteral("Quarter"),
    QStringLiteral("TaxationUnit"),    QStringLiteral("CuttingArea")};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Description

PeriodicDialogSpec TfmTaxDescCutting::Description() {
    // Fills the spec the base form is built from: header query name and table, the header select,
    // the contract list, the three row pages, grid pickers, header pickers, export captions and
    // the schema path. The Contour grid picker is absent because it needs the form instance; the
    // constructor appends it.
    PeriodicDialogSpec d;
    d.caption = QStringLiteral("Таксационное описание лесосеки");
    d.clientSize = QSize(1184, 640);
    d.openingLog = QStringLiteral("Открытие окна таксационного описания лесосеки...");
    d.headerQuery = QStringLiteral("qTdc");
    d.headerTable = QStringLiteral("TDC_Header");
    d.headerSelect = headerSelect();
    // The contract list for cbContract: documents of Doc_Type 1 or 2, each described by
    // kDocContent, the same text the header's Contract column uses.
    d.docListSql = QStringLiteral("Select d.ID, ") + kDocContent +
                   QStringLiteral(" as Content From Documents d Where d.Doc_Type in (1, 2)");
    // The order of the pages here is the order of rowPages.
    d.rowPages = {taxationPage(), objectsPage(), attachmentsPage()};

    // Each entry ties a grid column's field to a dictionary table and to the key column the choice
    // is written to. LandTwo and LandFour share d_LandETypes but write different keys, and so do
    // Tree and DiscriptionTree with d_Trees.
    d.pickers = {
        {.field = QStringLiteral("Activities"),
         .caption = QStringLiteral("Лесохозяйственные мероприятия"),
         .table = QStringLiteral("d_ForestryActivities"),
         .keyColumn = QStringLiteral("Activities_ID"),
         .width = 300},
        {.field = QStringLiteral("Bonitet"),
         .caption = QStringLiteral("Класс бонитета"),
         .table = QStringLiteral("d_Bonitets"),
         .keyColumn = QStringLiteral("Bonitet_ID"),
         .width = 100},
        {.field = QStringLiteral("Completeness"),
         .caption = QStringLiteral("Полнота лесного насаждения"),
         .table = QStringLiteral("d_Completeness"),
         .keyColumn = QStringLiteral("Completeness_ID"),
         .width = 100},
        {.field = QStringLiteral("LandFour"),
         .caption = QStringLiteral("Вид земель"),
         .table = QStringLiteral("d_LandETypes"),
         .keyColumn = QStringLiteral("LandFour_ID"),
         .width = 450},
        {.field = QStringLiteral("LandTwo"),
         .caption = QStringLiteral("Вид земель"),
         .table = QStringLiteral("d_LandETypes"),
         .keyColumn = QStringLiteral("LandTwo_ID"),
         .width = 450},
        {.field = QStringLiteral("MarketabilityClass"),
         .caption = QStringLiteral("Класс товарности"),
         .table = QStringLiteral("d_Marketabilities"),
         .keyColumn = QStringLiteral("MarketabilityClass_ID"),
         .width = 100},
        {.field = QStringLiteral("Relief"),
         .caption = QStringLiteral("Рельеф"),
         .table = QStringLiteral("d_Reliefs"),
         .keyColumn = QStringLiteral("Relief_ID"),
         .width = 100},
        {.field = QStringLiteral("ReliefSlope"),
         .caption = QStringLiteral("Экспозиция склона (Склон/Уклон)"),
         .table = QStringLiteral("d_ReliefSlopes"),
         .keyColumn = QStringLiteral("ReliefSlope_ID"),
         .width = 150},
        {.field = QStringLiteral("DiscriptionTree"),
         .caption = QStringLiteral("Породы деревьев"),
         .table = QStringLiteral("d_Trees"),
         .keyColumn = QStringLiteral("DiscriptionTree_ID"),
         .width = 300},
        {.field = QStringLiteral("Tree"),
         .caption = QStringLiteral("Породы деревьев"),
         .table = QStringLiteral("d_Trees"),
         .keyColumn = QStringLiteral("Tree_ID"),
         .width = 300},
        {.field = QStringLiteral("TreeStorey"),
         .caption = QStringLiteral("Ярус"),
         .table = QStringLiteral("d_TierKinds"),
         .keyColumn = QStringLiteral("TreeStorey_ID"),
         .width = 300},
        {.field = QStringLiteral("ObjectName"),
         .caption = QStringLiteral("Наименование объекта"),
         .table = QStringLiteral("d_SpecialObjects"),
         .keyColumn = QStringLiteral("ObjectName_ID"),
         .width = 300},
        // Contour: the dialog's own picker, set when the window is built.
        RowPicker::of(QStringLiteral("Attachment"), RowPicker::Kind::Attachment),
    };

    // Each entry names an action that BuildHeader fetches with headerAction under the same name.
    // The first selected column is the key written to .column. Here and in the SprSelect calls
    // below, widths has one entry per selected column after the first. The contour list selects ID
    // twice so the number is shown beside the comment, and it is filtered by Comment and sorted by
    // ID.
    d.headerPickers = {
        {.action = QStringLiteral("aPurposeSelect"),
         .hint = QStringLiteral("Целевое назначение лесов"),
         .caption = QStringLiteral("Целевое назначение лесов"),
         .sql = QStringLiteral("Select ID, Content From d_ForestPurposes"),
         .sortField = QStringLiteral("Content"),
         .widths = {400},
         .column = QStringLiteral("PurposeForest_ID")},
        {.action = QStringLiteral("aFormCuttingSelect"),
         .hint = QStringLiteral("Форма рубки"),
         .caption = QStringLiteral("Форма рубки"),
         .sql = QStringLiteral("Select ID, Content From d_FormCuttings"),
         .sortField = QStringLiteral("Content"),
         .widths = {200},
         .column = QStringLiteral("FormCutting_ID")},
        {.action = QStringLiteral("aTypeCuttingSelect"),
         .hint = QStringLiteral("Вид рубки"),
         .caption = QStringLiteral("Вид рубки"),
         .sql = QStringLiteral("Select ID, Content From d_TypeCuttings"),
         .sortField = QStringLiteral("Content"),
         .widths = {450},
         .column = QStringLiteral("TypeCutting_ID")},
        {.action = QStringLiteral("aFarmSelect"),
         .hint = QStringLiteral("Хозяйство"),
         .caption = QStringLiteral("Хозяйство"),
         .sql = QStringLiteral("Select ID, Content From d_Farms"),
         .sortField = QStringLiteral("Content"),
         .widths = {250},
         .column = QStringLiteral("Farm_ID")},
        {.action = QStringLiteral("aCompletenessSelect"),
         .hint = QStringLiteral("Минимальная относительная допустимая полнота после рубки"),
         .caption = QStringLiteral("Минимальная относительная допустимая полнота после рубки"),
         .sql = QStringLiteral("Select ID, Content From d_Completeness"),
         .sortField = QStringLiteral("Content"),
         .widths = {60},
         .column = QStringLiteral("Completeness_ID")},
        {.action = QStringLiteral("aContourSelect"),
         .hint = QStringLiteral("Контур лесосеки"),
         .caption = QStringLiteral("Контур лесосеки"),
         .sql = QStringLiteral("Select ID, ID, Comment From Obj_Contours"),
         .filterField = QStringLiteral("Comment"),
         .sortField = QStringLiteral("ID"),
         .widths = {40, 200},
         .column = QStringLiteral("Contour_ID")},
    };
    d.toolbox = true;
    d.forestryFilter = false;
    d.xmlCaption = QStringLiteral("Таксационное описание (Xml-файл)");
    d.reportCaption = QStringLiteral("Таксационное описание (отчет)");
    // The schema path comes from the taxation-description profile rather than being written here.
    d.xsdPath = periodic::taxDescCuttingProfile().xsdPath;
    return d;
}

// Settings come from TSettings::TaxDescCutting. spec is filled before the Contour picker is
// appended, so the append must follow the assignment or it would be overwritten. The picker passes
// the grid's query to SelectContour with the object caption.
TfmTaxDescCutting::TfmTaxDescCutting(QWidget* parent)
    : TPeriodicReportForm(&TSettings::TaxDescCutting, parent) {
    setObjectName(QStringLiteral("fmTaxDescCutting"));
    spec = Description();
    spec.pickers.append(RowPicker::custom(QStringLiteral("Contour"), [this](db::Query& q) {
        SelectContour(q, QStringLiteral("Контур объекта"));
    }));
}

// Columns that hold one value per taxation unit (rows with equal TaxationNumber). qTaxBeforePost
// checks them for typed values, and qTaxAfterPost writes them to every row of the unit. The list
// is built once, on first call.
const QStringList& TfmTaxDescCutting::UnitColumns() {
    static const QStringList columns = {
        QStringLiteral("TaxationSquare"),    QStringLiteral("CuttingSquares"),
        QStringLiteral("Bonitet_ID"),        QStringLiteral("DiscriptionTree_ID"),
        QStringLiteral("Undergrowth"),       QStringLiteral("UndergrowthAge"),
        QStringLiteral("UndergrowthHeight"), QStringLiteral("UndergrowthCount"),
        QStringLiteral("UndergrowthSquare"), QStringLiteral("LandTwo_ID"),
        QStringLiteral("Relief_ID"),         QStringLiteral("ReliefSlope_ID"),
        QStringLiteral("ReliefDirection"),   QStringLiteral("LandFour_ID")};
    return columns;
}

// Columns that hold one value per storey within a unit (equal TaxationNumber and TreeStorey_ID).
// They are handled like UnitColumns but over the narrower row set.
const QStringList& TfmTaxDescCutting::StoreyColumns() {
    static const QStringList columns = {QStringLiteral("CompositionForestPlantation"),
                                        QStringLiteral("TreeStoreyHeight"),
                                        QStringLiteral("Completeness_ID")};
    return columns;
}

// ---------------------------------------------------------------------------------------------
// Building

void TfmTaxDescCutting::BuildHeader(periodic::HeaderPage& page) {
    // qTdc is another name for the base form's header query. Every header editor below and all of
    // the location logic use it.
    qTdc = qHdr;

    // The location row the header names.
    qLoc = new db::Query(dm->con, this);
    qLoc->setObjectName(QStringLiteral("qLoc"));
    qLoc->setTransaction(dm->trWrite);
    qLoc->setSql(QStringLiteral("Select * From ForestLocations Where ID = :ID"));
    // Statements qLoc posts with. The insert lists kLocationColumns, e.g. "Insert Into
    // ForestLocations (ForestryName, ForestryNo, …) Values (:NEW_ForestryName, :NEW_ForestryNo,
    // …)", then reads the new ID back.
    qLocUSQL = new db::UpdateSql(this);
    qLocUSQL->setObjectName(QStringLiteral("qLocUSQL"));
    {
        QStringList values;
        QStringList columns;
        for (const QString& c : kLocationColumns) {
            columns.append(c);
            values.append(QStringLiteral(":NEW_") + c);
        }
        qLocUSQL->insertSql =
            QStringLiteral(
                "Insert Into ForestLocations (%1) Values (%2);\n"
                "Select Last_Insert_Autogen() AS ID")
                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        // Changes go through the data layer's own update: only the changed columns, matched by
        // their old values.
        qLocUSQL->modifySql.clear();
        // Delete and refetch match the row by the ID it was read with.
        qLocUSQL->deleteSql = QStringLiteral("Delete From ForestLocations Where ID = :OLD_ID");
        qLocUSQL->fetchRowSql = QStringLiteral("Select * From ForestLocations Where ID = :OLD_ID");
    }
    qLoc->setUpdateSql(qLocUSQL);
    qLoc->setUpdateTable(QStringLiteral("ForestLocations"));
    qLoc->events.beforeClose = [this](db::Query& q) { qDataBeforeClose(q); };
    // Trace: the header has no Location_ID and the user types a quarter. editLocation appends a
    // row and the post inserts it with, say, ID 15. The first branch then binds 15 to :ID. The
    // second sees the header's empty link differ from "15", so it edits the header, writes 15 and
    // posts it. If the header query is closed or empty, no link is written.
    qLoc->events.afterPost = [this](db::Query& q) {
        // A location row made here becomes the header's, whatever the header named before.
        const QVariant id = q.fieldByName(QStringLiteral("ID")).value();
        if (keyText(id) != keyText(locationId_)) {
            // qLoc now stands on this row: it is read again by it, not reopened from here.
            locationId_ = QVariant(id.toLongLong());
            q.paramByName(QStringLiteral("ID")).setValue(locationId_);
        }
        if (keyText(valueOf(*qTdc, QStringLiteral("Location_ID"))) != keyText(id) &&
            qTdc->isOpen() && !qTdc->isEmpty()) {
            if (!qTdc->isEditing()) {
                qTdc->edit();
            }
            qTdc->fieldByName(QStringLiteral("Location_ID")).setValue(id);
            qTdc->post();
        }
    };

    // The list of the coordinate-system combo.
    qCS = new db::Query(dm->con, this);
    qCS->setObjectName(QStringLiteral("qCS"));
    qCS->setTransaction(dm->trRead);
    qCS->setReadOnly(true);
    qCS->setSql(coordinateSystemsSql());

    // Makes a header action whose trigger calls the given member handler inside run(…). Its
    // category is "Header".
    const auto action = [this](const char* name, const char* caption,
                               void (TfmTaxDescCutting::*handler)()) {
        QAction* a =
            ui::makeAction(this, QLatin1String(name), QString::fromUtf8(caption), {},
                           [this, handler] { run([this, handler] { (this->*handler)(); }); });
        a->setProperty("category", QStringLiteral("Header"));
        return a;
    };
    aSubjectSelect =
        action("aSubjectSelect", "Субъект РФ", &TfmTaxDescCutting::aSubjectSelectExecute);
    aForestrySelect = action("aForestrySelect", "Наименование лесничества",
                             &TfmTaxDescCutting::aForestrySelectExecute);
    aSubForestrySelect = action("aSubForestrySelect", "Наименование участкового лесничества",
                                &TfmTaxDescCutting::aSubForestrySelectExecute);
    aTractSelect =
        action("aTractSelect", "Наименование урочища", &TfmTaxDescCutting::aTractSelectExecute);
    aInspectorSelect = action("aInspectorSelect", "Исполнитель по отводу и таксации лесосеки",
                              &TfmTaxDescCutting::aInspectorSelectExecute);
    aApplicantSelect = action("aApplicantSelect", "Заинтересованное лицо",
                              &TfmTaxDescCutting::aApplicantSelectExecute);

    // The two columns of the page: pnLeft (number, subject, location, purpose, areas, cutting)
    // and pnPage2, which the resize places beside or below it.
    canvas_ = new QWidget();
    canvas_->setObjectName(QStringLiteral("pnCanvas"));
    pnLeft_ = new QWidget(canvas_);
    pnLeft_->setObjectName(QStringLiteral("pnLeft"));
    auto* leftLayout = new QVBoxLayout(pnLeft_);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);

    // Top panel on qTdc: document number and date, then the subject. Each HeaderPage lives only in
    // its block, after finish() has been called.
    auto* pnTop = new QWidget(pnLeft_);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    {
        periodic::HeaderPage top(pnTop, qTdc);
        top.numberAndDate(QStringLiteral("llTdcNumber"), QStringLiteral("Номер документа"),
                          QStringLiteral("edTdcNumber"), QStringLiteral("TdcNumber"), 150,
                          QStringLiteral("llTdcDate"), QStringLiteral("deTdcDate"),
                          QStringLiteral("TdcDate"));
        top.picker(QStringLiteral("edSubject"), QStringLiteral("llSubject"),
                   QStringLiteral("Субъект РФ"), QStringLiteral("Subject"), aSubjectSelect, 300);
        top.finish();
    }
    leftLayout->addWidget(pnTop);

    // The location group is bound to qLoc, not qTdc, so its editors edit the location row.
    // pnLocation keeps the group.
    auto* location = new QGroupBox(QStringLiteral("Местоположение лесосеки"), pnLeft_);
    location->setObjectName(QStringLiteral("pnLocation"));
    pnLocation = location;
    {
        periodic::HeaderPage loc(location, qLoc);
        loc.picker(QStringLiteral("edForestryName"), QStringLiteral("llForestryName"),
                   QStringLiteral("Наименование лесничества"), QStringLiteral("ForestryName"),
                   aForestrySelect, 300);
        loc.text(QStringLiteral("edForestryNo"), QStringLiteral("Номер лесничества"),
                 QStringLiteral("ForestryNo"), 150);
        loc.picker(QStringLiteral("edSubForestryName"), QStringLiteral("llSubForestryName"),
                   QStringLiteral("Наименование уч. лес-ва"), QStringLiteral("SubForestryName"),
                   aSubForestrySelect, 300);
        loc.text(QStringLiteral("edSubForestryNo"), QStringLiteral("Номер уч.  лес-ва"),
                 QStringLiteral("SubForestryNo"), 150);
        loc.picker(QStringLiteral("edTract"), QStringLiteral("llTract"),
                   QStringLiteral("Наименование урочища"), QStringLiteral("Tract"), aTractSelect,
                   300);
        loc.text(QStringLiteral("edQuarter"), QStringLiteral("Номер лесного квартала"),
                 QStringLiteral("Quarter"), 100);
        loc.text(QStringLiteral("edCuttingArea"), QStringLiteral("Номер лесосеки"),
                 QStringLiteral("CuttingArea"), 100);
        loc.finish();
    }
    leftLayout->addWidget(location);

    // Bottom panel on qTdc: forest purpose, the two areas with their inaccuracies, and the cutting
    // form, type and farm from the header pickers.
    auto* pnBottom = new QWidget(pnLeft_);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    {
        periodic::HeaderPage bottom(pnBottom, qTdc);
        bottom.picker(QStringLiteral("edPurposeForest"), QStringLiteral("llPurposeForest"),
                      QStringLiteral("Целевое назначение лесов"), QStringLiteral("PurposeForest"),
                      headerAction(QStringLiteral("aPurposeSelect")), 300);
        // One labelled row: the value editor, a caption, then the inaccuracy editor, both 80 px
        // wide and bound to qTdc. Example: field "AreaSquare" gives label llAreaSquare and editors
        // edAreaSquare and edInaccuracySquare.
        const auto area = [&](const char* label, const char* name, const char* field,
                              const char* inaccuracyName, const char* inaccuracy) {
            auto* box = new QWidget(pnBottom);
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            auto* value = new ui::DbLineEdit(box);
            value->setObjectName(QLatin1String(name));
            value->setField(qTdc, QLatin1String(field));
            value->setFixedWidth(80);
            auto* caption = new QLabel(QStringLiteral("Погрешность"), box);
            auto* error = new ui::DbLineEdit(box);
            error->setObjectName(QLatin1String(inaccuracyName));
            error->setField(qTdc, QLatin1String(inaccuracy));
            error->setFixedWidth(80);
            h->addWidget(value);
            h->addWidget(caption);
            h->addWidget(error);
            h->addStretch();
            bottom.add(
                bottom.label(QStringLiteral("ll") + QLatin1String(field), QString::fromUtf8(label)),
                box);
        };
        area("Площадь лесосеки, га", "edAreaSquare", "AreaSquare", "edInaccuracySquare",
             "InaccuracySquare");
        area("Эксп. площадь лесосеки, га", "edAreaCutting", "AreaCutting", "edInaccuracyCutting",
             "InaccuracyCutting");
        bottom.picker(QStringLiteral("edFormCutting"), QStringLiteral("llFormCutting"),
                      QStringLiteral("Форма рубки"), QStringLiteral("FormCutting"),
                      headerAction(QStringLiteral("aFormCuttingSelect")), 300);
        bottom.picker(QStringLiteral("edTypeCutting"), QStringLiteral("llTypeCutting"),
                      QStringLiteral("Вид рубки"), QStringLiteral("TypeCutting"),
                      headerAction(QStringLiteral("aTypeCuttingSelect")), 300);
        bottom.picker(QStringLiteral("edFarm"), QStringLiteral("llFarm"),
                      QStringLiteral("Хозяйство"), QStringLiteral("Farm"),
                      headerAction(QStringLiteral("aFarmSelect")), 300);
        bottom.finish();
    }
    leftLayout->addWidget(pnBottom);
    leftLayout->addStretch();

    // Second column of the header on qTdc. FormResize places it beside or below pnLeft_.
    pnPage2 = new QWidget(canvas_);
    pnPage2->setObjectName(QStringLiteral("pnPage2"));
    {
        periodic::HeaderPage p2(pnPage2, qTdc);
        p2.text(QStringLiteral("edIntensity"), QStringLiteral("Интенсивность рубки, %"),
                QStringLiteral("Intensity"), 80);
        p2.picker(QStringLiteral("edCompleteness"), QStringLiteral("llCompleteness"),
                  QStringLiteral("Минимальная допустимая полнота"), QStringLiteral("Completeness"),
                  headerAction(QStringLiteral("aCompletenessSelect")), 120);
        p2.text(QStringLiteral("edUndergrowthSizeOver"),
                QStringLiteral("Средний диаметр преобл. породы, см"),
                QStringLiteral("UndergrowthSizeOver"), 80);
        p2.text(QStringLiteral("edValueCuttingOver"),
                QStringLiteral("Средний запас древесины, м3/га"),
                QStringLiteral("ValueCuttingOver"), 80);
        p2.text(QStringLiteral("edSeedGroups"),
                QStringLiteral("Семенные группы, куртины, полосы, га"),
                QStringLiteral("SeedGroups"), 80);
        p2.text(QStringLiteral("edSingleSeedTree"),
                QStringLiteral("Единичные семенные деревья, шт./га"),
                QStringLiteral("SingleSeedTree"), 80);
        // Partner combos look up dm->qPartners by ID and show PartnerName. Their buttons open the
        // partner editor through partnerButton.
        p2.combo(QStringLiteral("cbInspector"),
                 QStringLiteral("Исполнитель по отводу и таксации лесосеки"),
                 QStringLiteral("Inspector_ID"), dm->qPartners, QStringLiteral("ID"),
                 QStringLiteral("PartnerName"), aInspectorSelect, 300);
        p2.combo(QStringLiteral("cbApplicant"), QStringLiteral("Заинтересованное лицо"),
                 QStringLiteral("Applicant_ID"), dm->qPartners, QStringLiteral("ID"),
                 QStringLiteral("PartnerName"), aApplicantSelect, 300);
        p2.combo(QStringLiteral("cbContract"), QStringLiteral("Документе основание"),
                 QStringLiteral("Contract_ID"), qDocList, QStringLiteral("ID"),
                 QStringLiteral("Content"), aContractSelect, 300);
        // The coordinate-system combo stores the text key from coordinateSystemsSql in CS_ID. It
        // has no button, so nullptr is passed.
        p2.combo(QStringLiteral("cbCS"), QStringLiteral("Система координат"),
                 QStringLiteral("CS_ID"), qCS, QStringLiteral("ID"), QStringLiteral("Content"),
                 nullptr, 200);
        p2.picker(QStringLiteral("edContour"), QStringLiteral("llContour"),
                  QStringLiteral("Контур лесосеки"), QStringLiteral("Contour"),
                  headerAction(QStringLiteral("aContourSelect")), 300);
        p2.finish();
    }

    // The labels of the left column line up across its three panels.
    int labelWidth = 0;
    const QList<QLabel*> labels = pnLeft_->findChildren<QLabel*>();
    for (QLabel* l : labels) {
        if (l->objectName() != QLatin1String("llTdcDate") && l->buddy() != nullptr) {
            labelWidth = std::max(labelWidth, l->sizeHint().width());
        }
    }
    for (QLabel* l : labels) {
        if (l->objectName() != QLatin1String("llTdcDate") && l->buddy() != nullptr) {
            l->setMinimumWidth(labelWidth);
        }
    }
    // Sizes are settled here so FormResize can read the panels' size hints. The canvas is added
    // without a label.
    pnLeft_->adjustSize();
    pnPage2->adjustSize();
    page.add(nullptr, canvas_);
}

// Picks up the queries the row pages created, found by the query names in their specs, then wires
// the events. Every editing query posts a pending location edit before it scrolls. The header also
// posts before a refresh and reopens the location after a scroll. FormResize runs once for the
// first layout.
void TfmTaxDescCutting::AfterBuild() {
    qTax = rowPage(QStringLiteral("qTax"))->query;
    qObj = rowPage(QStringLiteral("qObj"))->query;
    qTax->events.beforePost = [this](db::Query& q) { qTaxBeforePost(q); };
    qTax->events.afterPost = [this](db::Query& q) { qTaxAfterPost(q); };
    for (db::Query* q : {qTdc, qTax, qObj, qAtt}) {
        q->events.beforeScroll = [this](db::Query&) { qBeforeScroll(); };
        q->events.beforeClose = [this](db::Query& ds) { qDataBeforeClose(ds); };
    }
    qTdc->events.afterScroll = [this](db::Query&) { qTdcAfterScroll(); };
    qTdc->events.beforeRefresh = [this](db::Query&) { qBeforeScroll(); };
    // A refresh that brings a new link (the header's first post) opens its location.
    qTdc->events.afterRefresh = [this](db::Query&) {
        HeaderAfterRefresh();
        // The location is reopened only when the header's link differs from the loaded one or qLoc
        // is closed. A refresh that keeps the link leaves the open location row and its cursor
        // alone.
        if (keyText(valueOf(*qTdc, QStringLiteral("Location_ID"))) != keyText(locationId_) ||
            !qLoc->isOpen()) {
            qTdcAfterScroll();
        }
    };
    FormResize();
}

// ---------------------------------------------------------------------------------------------
// Loading

void TfmTaxDescCutting::OpenHeader() {
    // qCS is opened before the base class opens the header. If opening the header did not reopen
    // the location through afterScroll, the location is opened here.
    qCS->open();
    TPeriodicReportForm::OpenHeader();
    if (!qLoc->isOpen()) {
        qTdcAfterScroll();
    }
}

void TfmTaxDescCutting::AfterLoad() {
    // A header without a location row of its own (a database whose link was lost) gets one,
    // so that what the person types there is kept and printed.
    if (qLoc->isOpen() && qLoc->isEmpty()) {
        // This post runs qLoc's afterPost, which writes the new row's ID into the header's
        // Location_ID.
        qLoc->append();
        qLoc->fieldByName(QStringLiteral("CuttingArea")).clear();
        qLoc->post();
    }
}

// The queries whose pending edits belong to this dialog, with the location row between the header
// and the row pages.
QList<db::Query*> TfmTaxDescCutting::EditingQueries() const {
    return {qTdc, qLoc, qTax, qObj, qAtt};
}

// ---------------------------------------------------------------------------------------------
// Location

void TfmTaxDescCutting::qTdcAfterScroll() {
    // Closes and reopens qLoc on the header's current link. A null link binds a null :ID, which
    // matches no row, so qLoc opens empty; editLocation and AfterLoad then append. Example:
    // Location_ID 15 binds the integer 15.
    qLoc->close();
    // locationId_ keeps the link qLoc was opened with. qLoc's afterPost and the header's
    // afterRefresh compare against it.
    locationId_ = valueOf(*qTdc, QStringLiteral("Location_ID"));
    qLoc->paramByName(QStringLiteral("ID"))
        .setValue(locationId_.isNull() ? QVariant() : QVariant(locationId_.toLongLong()));
    qLoc->open();
}

// Posts a pending location edit before the header moves or refreshes; otherwise the next
// qTdcAfterScroll would close qLoc with the typed values unsaved. qLoc is checked for null because
// these events can fire before BuildHeader creates it.
void TfmTaxDescCutting::qBeforeScroll() {
    if (qLoc != nullptr && qLoc->isOpen() && qLoc->isEditing()) {
        qLoc->post();
    }
}

// Puts the location row into editing: append when qLoc is empty, edit otherwise. It does nothing
// when already editing, so one post can gather several field changes.
void TfmTaxDescCutting::editLocation() {
    if (qLoc->isEditing()) {
        return;
    }
    if (qLoc->isEmpty()) {
        qLoc->append();
    } else {
        qLoc->edit();
    }
}

// Shared body of the forestry, subforestry and tract buttons. It shows a dictionary list
// restricted to filterKey = filterValue, with current preselected. It calls store only when the
// person confirms a key whose text differs from current's, so 5 and "5" count as the same choice.
// Example: filterKey "Subject_ID" gives the filter "Subject_ID = :Subject_ID" with the header's
// subject as text.
void TfmTaxDescCutting::locationPick(const QString& caption, const QString& sql,
                                     const QVariant& current, const QString& filterKey,
                                     const QVariant& filterValue, const QList<int>& widths,
                                     const std::function<void(const QVariant&)>& store) {
    // The location editors are suspended while the list is open and until the stored values are
    // posted.
    dialogs::ControlsSuspended suspended(qLoc);
    QString filter;
    QVariantList values;
    if (!filterKey.isEmpty()) {
        // The value is bound as text; an empty one matches no row, so the list is empty.
        filter = filterKey + QStringLiteral(" = :") + filterKey;
        values.append(keyText(filterValue));
    }
    QVariant code = current;
    if (!SprSelect(this, caption, *dm, sql, QStringLiteral("ID"), code, filter,
                   QStringLiteral("Content"), QStringLiteral("Content"), widths, 1, false, {},
                   values)) {
        return;
    }
    if (keyText(code) == keyText(current)) {
        return;
    }
    store(code);
}

// The label text is used as the caption when the label exists. The subject is written to the
// header and posted first; only then is the location edited, so a new location row can link itself
// to the already posted header.
void TfmTaxDescCutting::aSubjectSelectExecute() {
    dialogs::ControlsSuspended suspended(qTdc);
    QString caption = QStringLiteral("Субъект РФ");
    if (const auto* l = findChild<QLabel*>(QStringLiteral("llSubject"))) {
        caption = l->text();
    }
    const QVariant current = valueOf(*qTdc, QStringLiteral("Subject_ID"));
    QVariant code = current;
    if (!SprSelect(this, caption, *dm, QStringLiteral("Select ID, ID, Content From d_Subjects"),
                   QStringLiteral("ID"), code, QString(), QStringLiteral("Content"),
                   QStringLiteral("ID"), {30, 300}, 1, false)) {
        return;
    }
    if (keyText(code) == keyText(current)) {
        return;
    }
    if (!qTdc->isEditing()) {
        qTdc->edit();
    }
    qTdc->fieldByName(QStringLiteral("Subject_ID")).setValue(code);
    qTdc->post();
    // The place belongs to the old subject; the quarter and the cutting area stay.
    dialogs::ControlsSuspended locSuspended(qLoc);
    editLocation();
    for (const char* c :
         {"ForestryName", "ForestryNo", "SubForestryName", "SubForestryNo", "Tract"}) {
        qLoc->fieldByName(QLatin1String(c)).clear();
    }
    qLoc->post();
}

// Lists the forestries of the header's subject. The ID is kept in ForestryNo and the name is
// looked up into ForestryName. The subforestry and tract belong to the old forestry, so they are
// cleared.
void TfmTaxDescCutting::aForestrySelectExecute() {
    locationPick(
        QStringLiteral("Лесничество"),
        QStringLiteral("Select ID, Content, LandType_name, ID From d_Forestries"),
        valueOf(*qLoc, QStringLiteral("ForestryNo")), QStringLiteral("Subject_ID"),
        valueOf(*qTdc, QStringLiteral("Subject_ID")), {200, 200, 60}, [this](const QVariant& id) {
            editLocation();
            qLoc->fieldByName(QStringLiteral("ForestryNo")).setValue(id);
            qLoc->fieldByName(QStringLiteral("ForestryName"))
                .setValue(dm->GetContent(QStringLiteral("d_Forestries"), QStringLiteral("ID"),
                                         keyText(id), QStringLiteral("Content"), false));
            for (const char* c : {"SubForestryName", "SubForestryNo", "Tract"}) {
                qLoc->fieldByName(QLatin1String(c)).clear();
            }
            qLoc->post();
        });
}

// Lists the subforestries of the forestry held in ForestryNo. The ID goes into SubForestryNo and
// the name into SubForestryName. The tract is cleared because it belongs to the old subforestry.
void TfmTaxDescCutting::aSubForestrySelectExecute() {
    locationPick(
        QStringLiteral("Участковое лесничество"),
        QStringLiteral("Select ID, Content, ID From d_SubForestries"),
        valueOf(*qLoc, QStringLiteral("SubForestryNo")), QStringLiteral("Forestry_ID"),
        valueOf(*qLoc, QStringLiteral("ForestryNo")), {400, 60}, [this](const QVariant& id) {
            editLocation();
            qLoc->fieldByName(QStringLiteral("SubForestryNo")).setValue(id);
            qLoc->fieldByName(QStringLiteral("SubForestryName"))
                .setValue(dm->GetContent(QStringLiteral("d_SubForestries"), QStringLiteral("ID"),
                                         keyText(id), QStringLiteral("Content"), false));
            qLoc->fieldByName(QStringLiteral("Tract")).clear();
            qLoc->post();
        });
}

// Lists the tracts of the subforestry held in SubForestryNo. Only the tract's name is stored.
void TfmTaxDescCutting::aTractSelectExecute() {
    // The row keeps the tract's name while the list compares identifiers: every confirmed
    // choice is stored.
    locationPick(QStringLiteral("Наименование урочища"),
                 QStringLiteral("Select ID, Content, ID From d_Tracts"),
                 valueOf(*qLoc, QStringLiteral("Tract")), QStringLiteral("SubForestry_ID"),
                 valueOf(*qLoc, QStringLiteral("SubForestryNo")), {400, 60},
                 [this](const QVariant& id) {
                     editLocation();
                     qLoc->fieldByName(QStringLiteral("Tract"))
                         .setValue(dm->GetContent(QStringLiteral("d_Tracts"), QStringLiteral("ID"),
                                                  keyText(id), QStringLiteral("Content"), false));
                     qLoc->post();
                 });
}

// ---------------------------------------------------------------------------------------------
// Partners, contour

void TfmTaxDescCutting::partnerButton(const QString& comboName, const QString& field) {
    const QVariant current = valueOf(*qTdc, field);
    QVariant id = current;
    if (PartnerEditor(this, *dm, id) && dm->qPartners->isOpen()) {
        dm->qPartners->refresh();
    }
    // The partner the editor left becomes the chosen one, like a choice made in the box; it is
    // stored with the header's next post.
    auto* combo = findChild<ui::DbLookupCombo*>(comboName);
    if (combo != nullptr && keyText(id) != keyText(current) && dm->qPartners->isOpen()) {
        // A partner missing from the refreshed list gives row −1, and nothing is chosen.
        const int row = dm->qPartners->findRow(QStringLiteral("ID"), {id});
        if (row >= 0) {
            combo->choose(row);
        }
    }
}

void TfmTaxDescCutting::aInspectorSelectExecute() {
    partnerButton(QStringLiteral("cbInspector"), QStringLiteral("Inspector_ID"));
}

void TfmTaxDescCutting::aApplicantSelectExecute() {
    partnerButton(QStringLiteral("cbApplicant"), QStringLiteral("Applicant_ID"));
}

// Stores a contour in any query with a Contour_ID column. It is used by the Contour grid picker.
// It returns true only when a different contour was chosen and posted; an empty query gets a new
// row. It returns false on cancel or on the same key.
bool TfmTaxDescCutting::SelectContour(db::Query& DataSet, const QString& Caption) {
    dialogs::ControlsSuspended suspended(&DataSet);
    const QVariant current = valueOf(DataSet, QStringLiteral("Contour_ID"));
    QVariant code = current;
    if (!SprSelect(this, Caption, *dm, QStringLiteral("Select ID, ID, Comment From Obj_Contours"),
                   QStringLiteral("ID"), code, QString(), QStringLiteral("Comment"),
                   QStringLiteral("ID"), {40, 200}, 1, false)) {
        return false;
    }
    if (keyText(code) == keyText(current)) {
        return false;
    }
    if (!DataSet.isEditing()) {
        if (DataSet.isEmpty()) {
            DataSet.append();
        } else {
            DataSet.edit();
        }
    }
    DataSet.fieldByName(QStringLiteral("Contour_ID")).setValue(code);
    DataSet.post();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Propagation within a taxation unit

void TfmTaxDescCutting::qTaxBeforePost(db::Query& DataSet) {
    // A new row, or one moved to another unit (or storey), joins its sister rows; a row that
    // stays where it was only changes the values it holds.
    const db::Field& unit = DataSet.fieldByName(QStringLiteral("TaxationNumber"));
    const db::Field& storey = DataSet.fieldByName(QStringLiteral("TreeStorey_ID"));
    const bool inserting = DataSet.state() == db::State::Insert;
    joinsUnit_ = inserting || keyText(unit.oldValue()) != keyText(unit.value());
    // A row entering another unit also enters another storey group, so joinsStorey_ includes
    // joinsUnit_.
    joinsStorey_ = joinsUnit_ || keyText(storey.oldValue()) != keyText(storey.value());
    // What the person entered in this edit: in a new row every cell given a value, in a
    // stored row the cells whose value differs from the one it was read with. A joining row
    // brings only these to its sisters; the rest of its cells are the old unit's.
    typed_.clear();
    typedOld_.clear();
    for (const QStringList* columns : {&UnitColumns(), &StoreyColumns()}) {
        for (const QString& c : *columns) {
            const db::Field& f = DataSet.fieldByName(c);
            const bool entered = inserting ? !keyText(f.value()).trimmed().isEmpty()
                                           : keyText(f.oldValue()) != keyText(f.value());
            if (entered) {
                typed_.insert(c);
                typedOld_.insert(c, f.oldValue());
            }
        }
    }
}

// Gives a column name as the quoted title of its taxation grid column, for the conflict message.
// Example: "Bonitet_ID" is cut to "Bonitet", which matches the Bonitet column, and its title is
// returned in quotes. A name with no column is returned unchanged.
QString TfmTaxDescCutting::columnTitle(const QString& column) const {
    // The title of the grid column that shows it (a dictionary column shows its text).
    QString shown = column;
    if (shown.endsWith(QLatin1String("_ID"))) {
        shown.chop(3);
    }
    if (const RowPage* page = rowPage(QStringLiteral("qTax"))) {
        for (const ui::ColumnSpec& c : page->spec.columns) {
            if (c.field == column || c.field == shown) {
                return QStringLiteral("\"") + c.title + u'"';
            }
        }
    }
    return column;
}

void TfmTaxDescCutting::qTaxAfterPost(db::Query& DataSet) {
    dialogs::ControlsSuspended suspended(&DataSet);
    // Field 0 is taken as the row's ID. It keeps the row out of the sister sets and is used to
    // find the row again after the refresh.
    const qint64 id = DataSet.field(0).asInteger();
    // The keys are compared as texts: a row without a unit (or storey) matches no row.
    const QString unit = keyText(DataSet.fieldByName(QStringLiteral("TaxationNumber")).value());
    const QString storey = keyText(DataSet.fieldByName(QStringLiteral("TreeStorey_ID")).value());
    const auto setList = [](const QStringList& columns) {
        QStringList sets;
        for (const QString& c : columns) {
            sets.append(c + QStringLiteral(" = :") + c);
        }
        return sets.join(QStringLiteral(", "));
    };
    const auto isEmpty = [](const QVariant& v) {
        return v.isNull() || !v.isValid() ||
               (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
    };
    // The flags and sets from qTaxBeforePost are taken and reset here, so a later post never
    // reuses them.
    const QSet<QString> typed = std::exchange(typed_, {});
    // The posted row's values; a row joining sister rows keeps only what was entered in this
    // edit and takes the sisters' value (the first one found) for every other cell, so that
    // neither the values it brings from its old unit nor its empty cells overwrite theirs.
    const auto valuesOf = [&](const QStringList& columns, bool joins, const QString& sisters,
                              const QVariantList& keys) {
        QVariantList values;
        for (const QString& c : columns) {
            const db::Field& f = DataSet.fieldByName(c);
            values.append(f.isNull() ? QVariant() : f.value());
        }
        if (!joins) {
            return values;
        }
        QVariantList params = keys;
        params.append(QVariant::fromValue<qlonglong>(id));
        const auto q = dm->OpenSQL(QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) +
                                       QStringLiteral(" From TDC_TaxationDescriptions Where ") +
                                       sisters + QStringLiteral(" and ID <> :ID Order By ID"),
                                   {}, params);
        // With no sisters, every own value is kept, typed or not.
        if (q->isEmpty()) {
            return values;  // the first row of its unit (storey): its values make it
        }
        QList<bool> taken(columns.size(), false);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (!typed.contains(columns.at(i))) {
                values[i] = QVariant();
                taken[i] = true;
            }
        }
        for (q->first(); !q->eof(); q->next()) {
            for (qsizetype i = 0; i < columns.size(); ++i) {
                const QVariant sister = q->field(static_cast<int>(i)).value();
                if (taken[i] && isEmpty(values[i]) && !isEmpty(sister)) {
                    values[i] = sister;
                }
            }
        }
        return values;
    };
    const QHash<QString, QVariant> typedOld = std::exchange(typedOld_, {});
    // A row that stays in its unit (storey) brings its sisters only what this edit changed,
    // and only where they still hold what the row held before, as the post itself matches its
    // row: what another user stored in the other columns stays theirs. A sister that holds
    // neither the old nor the new value was changed by another user meanwhile: that is a
    // real conflict, named, and nothing is spread.
    QStringList conflicts;
    // For each typed column, the update changes only the sisters that still hold the row's old
    // value. IS compares nulls as equal, and COLLATE BINARY makes text match exactly. The count
    // then finds sisters that still differ from the new value. Example: Bonitet goes from 2 to 3,
    // so sisters with 2 become 3 and a sister with 4 adds the Bonitet title to conflicts.
    const auto spreadChanged = [&](const QStringList& columns, const QString& sisters,
                                   const QVariantList& keys) {
        for (const QString& c : columns) {
            if (!typed.contains(c)) {
                continue;
            }
            const db::Field& f = DataSet.fieldByName(c);
            const QVariant value = f.isNull() ? QVariant() : f.value();
            QVariantList params{value};
            params.append(keys);
            params.append(QVariant::fromValue<qlonglong>(id));
            params.append(typedOld.value(c));
            dm->ExecSQL(QStringLiteral("Update TDC_TaxationDescriptions Set ") + c +
                            QStringLiteral(" = :Value Where ") + sisters +
                            QStringLiteral(" and ID <> :ID and ") + c +
                            QStringLiteral(" IS :Old COLLATE BINARY"),
                        {}, params, false);
            QVariantList check = keys;
            check.append(QVariant::fromValue<qlonglong>(id));
            check.append(value);
            const auto q = dm->OpenSQL(QStringLiteral("Select Count(*) From ") +
                                           QStringLiteral("TDC_TaxationDescriptions Where ") +
                                           sisters + QStringLiteral(" and ID <> :ID and Not (") +
                                           c + QStringLiteral(" IS :Value COLLATE BINARY)"),
                                       {}, check);
            if (q->field(0).asInteger() > 0) {
                conflicts.append(columnTitle(c));
            }
        }
    };
    const bool joinsUnit = std::exchange(joinsUnit_, false);
    const bool joinsStorey = std::exchange(joinsStorey_, false);
    const QString unitRows = QStringLiteral("TaxationNumber = :Unit");
    const QString storeyRows = QStringLiteral("TaxationNumber = :Unit and TreeStorey_ID = :Storey");
    // All sister updates and the conflict check share one write transaction. A conflict in one
    // column throws, and the rollback also undoes the columns already spread.
    dm->trWrite->start();
    try {
        // Unit values are handled before storey values. A joining row writes all unit columns to
        // every row of its unit, itself included.
        if (joinsUnit) {
            QVariantList unitValues = valuesOf(UnitColumns(), true, unitRows, {unit});
            unitValues.append(unit);
            dm->ExecSQL(QStringLiteral("Update TDC_TaxationDescriptions Set ") +
                            setList(UnitColumns()) + QStringLiteral(" Where ") + unitRows,
                        {}, unitValues, false);
        } else {
            spreadChanged(UnitColumns(), unitRows, {unit});
        }
        // The storey set is every row with both the same unit and the same storey. When unit or
        // storey is empty the key text matches nothing, so no sister is touched.
        if (joinsStorey) {
            QVariantList storeyValues = valuesOf(StoreyColumns(), true, storeyRows, {unit, storey});
            storeyValues.append(unit);
            storeyValues.append(storey);
            dm->ExecSQL(QStringLiteral("Update TDC_TaxationDescriptions Set ") +
                            setList(StoreyColumns()) + QStringLiteral(" Where ") + storeyRows,
                        {}, storeyValues, false);
        } else {
            spreadChanged(StoreyColumns(), storeyRows, {unit, storey});
        }
        if (!conflicts.isEmpty()) {
            throw base::Error(
                QStringLiteral("Значения (%1) изменены в других строках выдела %2 другим "
                               "пользователем и в них не перенесены. Обновите таблицу (F5), "
                               "проверьте значения выдела и повторите изменение.")
                    .arg(conflicts.join(QStringLiteral(", ")), unit));
        }
        dm->trWrite->commit();
    } catch (const std::exception& e) {
        // The sister rows stay as they were; the posted row itself is stored.
        if (dm->trWrite->isActive()) {
            dm->trWrite->rollback();
        }
        ReportError(this, dm->AppPath, kLogForestry, ui::kCaptionError,
                    QStringLiteral("qTaxAfterPost"), base::messageOf(e));
    }
    // Whether the spreading succeeded or failed, the grid is reread so it shows what is stored,
    // then returns to the posted row.
    DataSet.refresh();
    DataSet.locate(DataSet.field(0).name(), QVariant::fromValue<qlonglong>(id));
}

// ---------------------------------------------------------------------------------------------
// Window

void TfmTaxDescCutting::FormResize() {
    // Lays out the two header panels. Example, scale 1.0: at a form width of 1000 and a left width
    // of 480, pnPage2 goes to x = max(510, 480) = 510, y = 8. At width 800 and a left height of
    // 420, it goes to x = 0, y = max(395, 420) = 420. The scale is dm->cWinScale when positive,
    // else 1.0.
    if (canvas_ == nullptr || pnPage2 == nullptr) {
        return;
    }
    const double scale = dm != nullptr && dm->cWinScale > 0 ? dm->cWinScale : 1.0;
    const QSize left = pnLeft_->sizeHint();
    pnLeft_->setGeometry(0, 0, left.width(), left.height());
    const QSize right = pnPage2->sizeHint();
    int x = 0;
    int y = 0;
    // The designed places, moved on where our own left column is larger than designed.
    if (width() >= 900) {
        x = std::max(static_cast<int>(510 * scale), left.width());
        y = 8;
    } else {
        y = std::max(static_cast<int>(395 * scale), left.height());
    }
    pnPage2->setGeometry(x, y, right.width(), right.height());
    // The canvas's minimum size is the rectangle that covers both panels in their new places.
    canvas_->setMinimumSize(std::max(left.width(), x + right.width()),
                            std::max(left.height(), y + right.height()));
}

// The base class handles the event first; then the panels are placed for the new width.
void TfmTaxDescCutting::resizeEvent(QResizeEvent* event) {
    TPeriodicReportForm::resizeEvent(event);
    FormResize();
}

// ---------------------------------------------------------------------------------------------
// Print and XML

std::unique_ptr<periodic::TXmlPeriodicWriter> TfmTaxDescCutting::CreateWriter() {
    // The XML writer works from the data module and the header query.
    return std::make_unique<TXmlTaxDescCutting>(dm, qTdc);
}

// Printing gets the data module, the header query and the taxation rows.
void TfmTaxDescCutting::PrintReport() {
    PrintTaxDescCutting(this, TaxDescCuttingPrintSources{dm, qTdc, qTax});
}
