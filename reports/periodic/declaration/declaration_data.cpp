// The object list and appendices pages of the forest declaration dialog.

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/dac/dm_fdac.h"
#include "core/dac/object_key.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/document_dialog.h"
#include "core/dialogs/spr_select.h"
#include "core/forms/paste.h"
#include "core/forms/row_commands.h"
#include "core/forms/toolbar_glyphs.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/services.h"
#include "reports/periodic/declaration/declaration_dialog.h"
#include "reports/periodic/declaration/declaration_sql.h"
#include "reports/periodic/skeleton/paste_lookups.h"

using ui::ColumnSpec;

namespace {

using forms::hasRows;
using forms::keyText;
using forms::textOf;
using forms::valueOf;

// The object list's column chosen for a whole-column command, -1 where none may be changed (no
// rows, the number column, a read-only one). The pending cell and row are posted first.
int settledLayersColumn(ui::DataGrid* grid, db::Query* q) {
    const int column = grid->selectedColumn();
    if (!hasRows(q) || column <= 0 || grid->columns().at(column).readOnly) {
        return -1;
    }
    if (grid->cellEditor() != nullptr) {
        grid->commitEditor();
    }
    if (q->isEditing()) {
        q->post();
    }
    return column;
}

// Runs a whole-column update of the object list and stands on the same row again. The field
// name is one of the grid's own columns, never a value from outside.
void updateLayersColumn(TdmFDac& dm, db::Query& q, const QString& sql, const QString& field,
                        const QVariantList& values) {
    const QVariant id = valueOf(q, QStringLiteral("ID"));
    dm.ExecSQL(sql, {field}, values, true);
    q.refresh();
    q.locate(QStringLiteral("ID"), id);
}

// The tab captions of the six kinds of appendix rows.
const QStringList& kindCaptions() {
    static const QStringList captions = {
        QStringLiteral("Лесосеки (в целях заготовки)"),
        QStringLiteral("Объекты лесной инфраструктуры"),
        QStringLiteral("Лесосеки (не связ. с заготовкой)"),
        QStringLiteral("Объекты прочей инфраструктуры"),
        QStringLiteral("Схеиы расположения (в целях заготовки)"),
        QStringLiteral("Схеиы расположения (не связ. с заготовкой)"),
    };
    return captions;
}

// The columns of grData, by index.
enum DataColumn {
    cId = 0,
    cObjNumber = 1,
    cForestry = 2,
    cSubForestry = 3,
    cTract = 4,
    cBinding = 5,
    cQuarter = 6,
    cTaxationUnit = 7,
    cObjectName = 8,
    cMeasure = 9,
    cArea = 10,
    cAreaCutting = 11,
    cFormCutting = 12,
    cTypeCutting = 13,
    cFarm = 14,
    cTree = 15,
    cVolumeCutting = 16,
    cResource = 17,
    cUnitType = 18,
    cVolume = 19,
    cScale = 20,
    cScheme = 21,
};

// A picker of an appendix column: its list, the key field of the list, what it stores, the
// shown widths and the editor of the list (documents for the scheme).
struct DataPicker {
    const char* field;
    const char* sql;
    const char* key;
    const char* stored;
    QList<int> widths;
    bool documents = false;
};

const std::vector<DataPicker>& dataPickers() {
    static const std::vector<DataPicker> pickers = {
        {"Object_Name", "Select ID, ID, Content From d_Objects", "ID", "Object_ID", {60, 400}},
        {"Measure", "Select ID, ID, Content From d_Measures", "ID", "Measure_ID", {60, 300}},
        {"FormCutting",
         "Select Content, Content From d_FormCuttings",
         "Content",
         "FormCutting",
         {200}},
        {"TypeCutting",
         "Select ID, Content, ID From d_TypeCuttings",
         "ID",
         "TypeCutting_ID",
         {420, 60}},
        {"Farm", "Select ID, Content From d_Farms", "ID", "Farm_ID", {200}},
        {"Tree", "Select ID, ID, Content From d_Trees", "ID", "Tree_ID", {60, 200}},
        {"Resource", "Select ID, ID, Content From d_Resources", "ID", "Resource_ID", {60, 300}},
        {"UnitType", "Select ID, Content From d_UnitTypes", "ID", "UnitType_ID", {200}},
        {"Scheme",
         "Select ID, Doc_Number, File_Name From Documents",
         "ID",
         "Scheme_ID",
         {40, 400},
         true},
    };
    return pickers;
}

// The pasted columns whose text is looked up in a dictionary: by the whole name for forestries
// and sub-forestries, else also by the beginning of one (forms::PasteNames).
struct PasteLookupRule {
    const char* field;
    bool exact;
};
const PasteLookupRule kPasteLookups[] = {
    {"Forestry", true},     {"SubForestry", true}, {"Tract", false},    {"Farm", false},
    {"TypeCutting", false}, {"Tree", false},       {"Resource", false}, {"Measure", false},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building the pages

QWidget* TfmDeclaration::buildObjectList() {
    // Builds the object-list page over dm->qLayers. The same four actions are shared by the tool
    // buttons and the grid's popup menu, so enabling or renaming an action changes both places.
    // The forestry, sub-forestry and tract actions are reached only through the column buttons,
    // not from the bar or the menu.
    auto* page = new QWidget(pc);
    page->setObjectName(QStringLiteral("tsObjectList"));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);

    QAction* edit = command(QStringLiteral("aLayersDblClick"), QStringLiteral("Изменить поле"),
                            &TfmDeclaration::aLayersDblClickExecute);
    QAction* clear = command(QStringLiteral("aLayersClearCell"), QStringLiteral("Очистить поле"),
                             &TfmDeclaration::aLayersClearCellExecute);
    QAction* fill =
        command(QStringLiteral("aLayersFillColumn"), QStringLiteral("Заполнить колонку"),
                &TfmDeclaration::aLayersFillColumnExecute);
    QAction* clearColumn =
        command(QStringLiteral("aLayersClearColumn"), QStringLiteral("Очистить колонку"),
                &TfmDeclaration::aLayersClearColumnExecute);
    QAction* forestry =
        command(QStringLiteral("aLayersForestryEdit"), QStringLiteral("Лесничество"),
                &TfmDeclaration::aLayersForestryEditExecute);
    QAction* subForestry =
        command(QStringLiteral("aLayersSubForestryEdit"), QStringLiteral("Участковое лесничество"),
                &TfmDeclaration::aLayersSubForestryEditExecute);
    QAction* tract =
        command(QStringLiteral("aLayersTractEdit"), QStringLiteral("Наименование урочища"),
                &TfmDeclaration::aLayersTractEditExecute);
    edit->setIcon(forms::commandGlyph(forms::CommandGlyph::EditRow));
    clear->setIcon(forms::commandGlyph(forms::CommandGlyph::ClearCell));

    auto* bar = new QWidget(page);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(2, 2, 2, 2);
    const std::pair<QAction*, const char*> buttons[] = {{edit, "sbLayersEdit"},
                                                        {clear, "sbLayersClearCell"},
                                                        {fill, "sbLayersFillColumn"},
                                                        {clearColumn, "sbLayersClearColumn"}};
    for (const auto& [action, name] : buttons) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        h->addWidget(b);
    }
    h->addStretch();
    // Starts checked, so the forestry picker first offers only the header's forestry; unchecking
    // it widens the list to every forestry of the header's subject (see layersPicker).
    cbForestryFilter = new QCheckBox(QStringLiteral("По умолчанию"), bar);
    cbForestryFilter->setObjectName(QStringLiteral("cbForestryFilter"));
    cbForestryFilter->setChecked(true);
    h->addWidget(cbForestryFilter);
    l->addWidget(bar);

    pmLayers = new QMenu(this);
    pmLayers->setObjectName(QStringLiteral("pmLayers"));
    pmLayers->addActions({edit, clear, fill, clearColumn});

    grLayers = new ui::DataGrid(page);
    grLayers->setObjectName(QStringLiteral("grLayers"));
    // Column 0 (ID) is read-only, so both settledLayersColumn and aLayersClearCellExecute refuse
    // it. The three button columns hold readable text, but what they store is the matching _ID
    // field (see storedField).
    grLayers->setColumns({
        ColumnSpec(QStringLiteral("ID"), QStringLiteral("Nn"), 35).centred().asReadOnly(),
        {QStringLiteral("ObjNumber"), QStringLiteral("№ объекта/ леисосеки"), 120},
        ColumnSpec(QStringLiteral("Forestry"), QStringLiteral("Лесничество"), 100)
            .withButton(ui::triggers(forestry)),
        ColumnSpec(QStringLiteral("SubForestry"), QStringLiteral("Участковое лесничество"), 130)
            .withButton(ui::triggers(subForestry)),
        ColumnSpec(QStringLiteral("Tract"), QStringLiteral("Наименование урочища"), 200)
            .withButton(ui::triggers(tract)),
        {QStringLiteral("Quarter"), QStringLiteral("N лесного квартала"), 60},
        ColumnSpec(QStringLiteral("OverallArea"), QStringLiteral("Общая площадь"), 60)
            .right()
            .withFooter(ui::FooterCell::sum()),
        ColumnSpec(QStringLiteral("UsageArea"), QStringLiteral("Площадь экспл."), 60)
            .right()
            .withFooter(ui::FooterCell::sum()),
        ColumnSpec(QStringLiteral("Comment"), QStringLiteral("Комментарий"), 150).asReadOnly(),
    });
    grLayers->setTitleLines(2);
    grLayers->setFooterRowCount(1);
    grLayers->setPopupMenu(pmLayers);
    // Typing into a cell starts inline editing, and a double click goes through the edit action,
    // which runs a column's button instead where it has one.
    grLayers->setEditTriggers(QAbstractItemView::AnyKeyPressed);
    connect(grLayers, &QAbstractItemView::doubleClicked, edit, &QAction::trigger);
    grLayers->setDataset(dm->qLayers);
    l->addWidget(grLayers, 1);
    return page;
}

// Builds the appendix page. It creates qData on dm's connection and write transaction and wires
// its dataset events. It then builds the kind tabs, the toolbar and menus, and grData, whose
// column order must match the DataColumn enum index for index.
QWidget* TfmDeclaration::buildData() {
    auto* page = new QWidget(pc);
    page->setObjectName(QStringLiteral("tsData"));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    qData = new db::Query(dm->con, this);
    qData->setObjectName(QStringLiteral("qData"));
    qData->setTransaction(dm->trWrite);
    qDataUSQL = new db::UpdateSql(this);
    qDataUSQL->setObjectName(QStringLiteral("qDataUSQL"));
    qData->setUpdateSql(qDataUSQL);
    // ID is both the key and generated by the database, so a new row has no ID until it is posted
    // and re-read.
    qData->setKeyFields(QStringLiteral("ID"));
    qData->setAutoIncrementField(QStringLiteral("ID"));
    qData->events.afterOpen = [this](db::Query& q) { qDataAfterOpen(q); };
    qData->events.beforePost = [this](db::Query& q) { qDataBeforePost(q); };
    // beforePost records the dataset state and afterPost reads it back. The state is gone by the
    // time the post finishes, so the two handlers must stay paired.
    qData->events.afterPost = [this](db::Query& q) { qDataAfterPostDec(q); };
    qData->events.afterDelete = [this](db::Query& q) { qDataAfterDeleteDec(q); };
    qData->events.beforeClose = [this](db::Query& q) { qDataBeforeCloseDec(q); };

    QAction* dblClick = command(QStringLiteral("aDataDblClick"), QStringLiteral("Изменить поле"),
                                &TfmDeclaration::aDataDblClickExecute);
    QAction* clearCell = command(QStringLiteral("aDataClearCell"), QStringLiteral("Очистить поле"),
                                 &TfmDeclaration::aDataClearCellExecute);
    QAction* addRow = command(QStringLiteral("aDataAddRow"), QStringLiteral("Добавить строку"),
                              &TfmDeclaration::aDataAddRowExecute);
    QAction* delRow = command(QStringLiteral("aDataDelRow"), QStringLiteral("Удалить строку"),
                              &TfmDeclaration::aDataDelRowExecute);
    QAction* cloneRow =
        command(QStringLiteral("aDataCloneRow"), QStringLiteral("Клонировать строку"),
                &TfmDeclaration::aDataCloneRowExecute);
    QAction* addRows = command(QStringLiteral("aDataAddRows"), QStringLiteral("Добавить строки"),
                               &TfmDeclaration::aDataAddRowsExecute);
    addRows->setToolTip(QStringLiteral("Добавить строки из другого приложения"));
    QAction* post = command(QStringLiteral("aDataPost"), QStringLiteral("Сохранить изменения"),
                            &TfmDeclaration::aDataPostExecute);
    QAction* refresh = command(QStringLiteral("aDataRefresh"), QStringLiteral("Обновить таблицу"),
                               &TfmDeclaration::aDataRefreshExecute);
    dblClick->setIcon(forms::commandGlyph(forms::CommandGlyph::EditRow));
    clearCell->setIcon(forms::commandGlyph(forms::CommandGlyph::ClearCell));
    addRow->setIcon(forms::commandGlyph(forms::CommandGlyph::AddRow));
    delRow->setIcon(forms::commandGlyph(forms::CommandGlyph::DeleteRow));
    cloneRow->setIcon(forms::commandGlyph(forms::CommandGlyph::CloneRow));
    addRows->setIcon(forms::commandGlyph(forms::CommandGlyph::AddRows));
    post->setIcon(forms::commandGlyph(forms::CommandGlyph::CommitRow));
    refresh->setIcon(forms::commandGlyph(forms::CommandGlyph::RefreshTable));

    tcDataType = new QTabBar(page);
    tcDataType->setObjectName(QStringLiteral("tcDataType"));
    for (const QString& caption : kindCaptions()) {
        tcDataType->addTab(caption);
    }
    tcDataType->setExpanding(false);
    // A switch of kind closes and reopens qData (tcDataTypeChange), so it is run through run like
    // the other page commands rather than called directly.
    connect(tcDataType, &QTabBar::currentChanged, this,
            [this] { run([this] { tcDataTypeChange(); }); });
    l->addWidget(tcDataType);

    auto* bar = new QWidget(page);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(2, 2, 2, 2);
    const std::pair<QAction*, const char*> buttons[] = {
        {addRow, "sbDataAdd"},      {delRow, "sbDataDel"}, {cloneRow, "sbDataCloneRow"},
        {addRows, "sbDataAddRows"}, {post, "sbDataPost"},  {refresh, "sbDataRefresh"}};
    for (const auto& [action, name] : buttons) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        h->addWidget(b);
    }
    h->addStretch();
    l->addWidget(bar);

    pmData = new QMenu(this);
    pmData->setObjectName(QStringLiteral("pmData"));
    pmData->addActions({dblClick, clearCell, addRow, delRow, cloneRow});
    pmData->addSeparator();
    pmData->addActions({post, refresh});

    // The sources of "Добавить строки".
    static const char* const sources[] = {
        "из Лесосеки (в целях заготовки)",
        "из Объекты лесной инфраструктуры",
        "из Лесосеки (не связ. с заготовкой)",
        "из Объекты прочей инфраструктуры",
        "из Схемы расположения (в целях заготовки)",
        "из Схемы расположения (не связ. с заготовкой)",
    };
    // Tags 1 to 6 name the source kind in the same order as kindCaptions, and pmAddRowsClick hands
    // them straight to CopyKindSql. Tag 7 is the clipboard and is set off by a separator. The tag
    // is also kept in the action's data.
    for (int tag = 1; tag <= 7; ++tag) {
        if (tag == 7) {
            pmAddRows->addSeparator();
        }
        QAction* item = pmAddRows->addAction(tag == 7 ? QStringLiteral("из буфера обмена")
                                                      : QString::fromUtf8(sources[tag - 1]));
        item->setObjectName(QStringLiteral("miAddRows%1").arg(tag));
        item->setData(tag);
        connect(item, &QAction::triggered, this,
                [this, tag] { run([this, tag] { pmAddRowsClick(tag); }); });
    }

    const QString group = QStringLiteral("Привязывается к объекту (выбирается из списка)");
    // Returns a callable per field, so each button column opens DataPickerExecute with its own
    // field name captured.
    const auto picker = [this](const QString& field) {
        return [this, field] { run([this, field] { DataPickerExecute(field); }); };
    };
    grData = new ui::DataGrid(page);
    grData->setObjectName(QStringLiteral("grData"));
    // The first group (object number through binding) is read-only and is filled only by choosing
    // an object in aDataLayerSelectExecute. Object_ID is the narrow binding button column.
    grData->setColumns({
        ColumnSpec(QStringLiteral("ID"), QStringLiteral("Nn"), 35).centred().asReadOnly(),
        ColumnSpec(QStringLiteral("ObjNumber"), QStringLiteral("№ лесосеки"), 120)
            .withGroup(group)
            .asReadOnly(),
        ColumnSpec(QStringLiteral("Forestry"), QStringLiteral("Лесничество"), 100)
            .withGroup(group)
            .asReadOnly(),
        ColumnSpec(QStringLiteral("SubForestry"), QStringLiteral("Участковое лесничество"), 130)
            .withGroup(group)
            .asReadOnly(),
        ColumnSpec(QStringLiteral("Tract"), QStringLiteral("Наименование урочища"), 100)
            .withGroup(group)
            .asReadOnly(),
        ColumnSpec(QStringLiteral("Object_ID"), QStringLiteral("Привязка"), 17)
            .withGroup(group)
            .withButton([this] { run([this] { aDataLayerSelectExecute(); }); }),
        {QStringLiteral("Quarter"), QStringLiteral("N лесного квартала"), 60},
        {QStringLiteral("TaxationUnit"), QStringLiteral("N л/т выдела"), 60},
        ColumnSpec(QStringLiteral("Object_Name"), QStringLiteral("Наименование объекта"), 200)
            .withButton(picker(QStringLiteral("Object_Name"))),
        ColumnSpec(QStringLiteral("Measure"), QStringLiteral("Объект мероприятия"), 200)
            .withButton(picker(QStringLiteral("Measure"))),
        ColumnSpec(QStringLiteral("Area"), QStringLiteral("Площадь эксплуата- ционная"), 65)
            .right(),
        ColumnSpec(QStringLiteral("AreaCutting"), QStringLiteral("Площадь рубки"), 65).right(),
        ColumnSpec(QStringLiteral("FormCutting"), QStringLiteral("Форма рубки"), 130)
            .withButton(picker(QStringLiteral("FormCutting"))),
        ColumnSpec(QStringLiteral("TypeCutting"), QStringLiteral("Вид рубки"), 250)
            .withButton(picker(QStringLiteral("TypeCutting"))),
        ColumnSpec(QStringLiteral("Farm"), QStringLiteral("Хозяйство"), 120)
            .withButton(picker(QStringLiteral("Farm"))),
        ColumnSpec(QStringLiteral("Tree"), QStringLiteral("Породный состав"), 200)
            .withButton(picker(QStringLiteral("Tree"))),
        ColumnSpec(QStringLiteral("VolumeCutting"), QStringLiteral("Объем заготовки"), 60).right(),
        ColumnSpec(QStringLiteral("Resource"), QStringLiteral("Вид заготовляемых ресурсов"), 140)
            .withButton(picker(QStringLiteral("Resource"))),
        ColumnSpec(QStringLiteral("UnitType"), QStringLiteral("Ед. изм."), 70)
            .withButton(picker(QStringLiteral("UnitType"))),
        ColumnSpec(QStringLiteral("Volume"), QStringLiteral("Объем"), 60).right(),
        ColumnSpec(QStringLiteral("Scale"), QStringLiteral("Масштаб (число)"), 60).right(),
        ColumnSpec(QStringLiteral("Scheme"), QStringLiteral("Документ приложкния"), 440)
            .withButton(picker(QStringLiteral("Scheme"))),
    });
    grData->setTitleLines(2);
    grData->setPopupMenu(pmData);
    grData->setEditTriggers(QAbstractItemView::AnyKeyPressed);
    connect(grData, &QAbstractItemView::doubleClicked, dblClick, &QAction::trigger);
    grData->setDataset(qData);
    l->addWidget(grData, 1);
    return page;
}

// ---------------------------------------------------------------------------------------------
// Shared steps

int TfmDeclaration::DataType() const {
    // Tab index 0 is kind 1, so the kinds run from 1 to 6 in the order of kindCaptions. This value
    // is written to Data_Type and used as the query parameter.
    return tcDataType->currentIndex() + 1;
}

// Lists the grData columns shown for a kind, always starting with the eight object and place
// columns. For example, kind 5 adds only Scale and Scheme, giving 10 columns. Kind 1 adds Area,
// FormCutting, TypeCutting, Farm, Tree, UnitType and Volume. The list is not in column order,
// which is fine because callers only test membership.
QList<int> TfmDeclaration::VisibleDataColumns(int kind) {
    QList<int> shown = {cId,    cObjNumber, cForestry, cSubForestry,
                        cTract, cBinding,   cQuarter,  cTaxationUnit};
    const auto in = [kind](std::initializer_list<int> kinds) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    if (in({2, 4})) {
        shown << cObjectName << cMeasure;
    }
    if (in({1, 2, 3, 4})) {
        shown << cArea;
    }
    if (in({2, 3, 4})) {
        shown << cAreaCutting;
    }
    if (in({1, 2, 3, 4})) {
        shown << cFormCutting << cTypeCutting << cFarm << cTree;
    }
    if (in({2, 3, 4})) {
        shown << cVolumeCutting;
    }
    if (in({3})) {
        shown << cResource;
    }
    if (in({1, 3})) {
        shown << cUnitType << cVolume;
    }
    if (in({5, 6})) {
        shown << cScale << cScheme;
    }
    return shown;
}

QString TfmDeclaration::storedField(const ui::DataGrid* grid, int column) {
    // Button columns show a dictionary text but store its key. For example, the Tree column writes
    // Tree_ID. FormCutting and Object_Name break this rule, so aDataClearCellExecute handles them
    // itself.
    const QString field = grid->columns().at(column).field;
    return grid->hasButton(column) ? field + QStringLiteral("_ID") : field;
}

// Sets every listed field and posts once, so all values land in the same row edit. openForWriting
// is called first, so a row in browse state is put into edit and a row being inserted stays an
// insert.
void TfmDeclaration::storeValues(db::Query& DataSet,
                                 const QList<QPair<QString, QVariant>>& values) {
    forms::openForWriting(DataSet);
    for (const auto& [field, value] : values) {
        DataSet.fieldByName(field).setValue(value);
    }
    DataSet.post();
}

// ---------------------------------------------------------------------------------------------
// Object list

void TfmDeclaration::aLayersDblClickExecute() {
    // The ID column is read-only, so it is refused here. Button columns open their dictionary
    // picker instead of inline editing.
    db::Query* q = dm->qLayers;
    const int column = grLayers->selectedColumn();
    if (!hasRows(q) || column < 0 || grLayers->columns().at(column).readOnly) {
        return;
    }
    if (grLayers->hasButton(column)) {
        grLayers->runButton(column);
        return;
    }
    grLayers->startEditing();
}

void TfmDeclaration::aLayersClearCellExecute() {
    db::Query* q = dm->qLayers;
    const int column = grLayers->selectedColumn();
    // A column index of 0 or less means no selection or the ID column, and neither can be cleared.
    if (!hasRows(q) || column <= 0 || grLayers->columns().at(column).readOnly) {
        return;
    }
    // ControlsSuspended keeps the grid from following each field change until the row is posted
    // and re-read at the end of the scope.
    dialogs::ControlsSuspended suspended(q);
    if (!q->isEditing()) {
        q->edit();
    }
    // Clears the stored key (for example Forestry_ID), not the displayed text. refreshRecord then
    // re-reads the row so the text column shows empty too.
    q->fieldByName(storedField(grLayers, column)).clear();
    q->post();
    q->refreshRecord();
}

void TfmDeclaration::aLayersFillColumnExecute() {
    db::Query* q = dm->qLayers;
    const int column = settledLayersColumn(grLayers, q);
    if (column < 0) {
        return;
    }
    const QString field = storedField(grLayers, column);
    // The value comes from the current row after settledLayersColumn has posted it, so a value
    // just typed is the one copied.
    const QVariant value = q->fieldByName(field).value();
    // A null current value does nothing here; emptying a column is what aLayersClearColumnExecute
    // does.
    if (value.isNull()) {
        return;
    }
    // The statement has no Where clause, so every row of ForestLayers receives the current row's
    // value. The value is passed as the :Value parameter.
    updateLayersColumn(*dm, *q, QStringLiteral("Update ForestLayers Set %s = :Value"), field,
                       {value});
}

void TfmDeclaration::aLayersClearColumnExecute() {
    db::Query* q = dm->qLayers;
    const int column = settledLayersColumn(grLayers, q);
    if (column < 0) {
        return;
    }
    updateLayersColumn(*dm, *q, QStringLiteral("Update ForestLayers Set %s = Null"),
                       storedField(grLayers, column), {});
}

// Opens the dictionary for one place level of the current object-list row and stores the chosen
// key. It clears the levels below only when the key actually changes. Choosing a new forestry
// clears SubForestry_ID and Tract_ID; a new sub-forestry clears Tract_ID; a tract clears nothing.
void TfmDeclaration::layersPicker(const QString& field) {
    db::Query* q = dm->qLayers;
    if (!hasRows(q)) {
        return;
    }
    // Only the three place fields are passed in, and all of them are grLayers columns, so the
    // index is valid.
    const int column = grLayers->columnOf(field);
    QString caption = grLayers->columns().at(column).title;
    QString sql;
    QString filter;
    QVariantList values;
    QList<int> widths{320, 60};
    QStringList clears;
    if (field == QLatin1String("Forestry")) {
        sql = QStringLiteral("Select ID, Content, ID From d_Forestries");
        if (cbForestryFilter->isChecked()) {
            // Only the header's forestry is offered (none while the header has none).
            filter = QStringLiteral("ID = :ID");
            values.append(textOf(*qDec, QStringLiteral("Forestry_ID")));
        } else {
            // Unfiltered by the checkbox, the list still stays within the header's subject.
            filter = QStringLiteral("Subject_ID = :Subject_ID");
            values.append(textOf(*qDec, QStringLiteral("Subject_ID")));
        }
        clears = {QStringLiteral("SubForestry_ID"), QStringLiteral("Tract_ID")};
    } else if (field == QLatin1String("SubForestry")) {
        sql = QStringLiteral("Select ID, Content, ID From d_SubForestries");
        filter = QStringLiteral("Forestry_ID = :Forestry_ID");
        // The sub-forestry and tract lists depend on the row's own parent key. While that parent
        // is empty, the filter is given an empty value.
        values.append(textOf(*q, QStringLiteral("Forestry_ID")));
        clears = {QStringLiteral("Tract_ID")};
    } else {
        sql = QStringLiteral("Select ID, Content, ID From d_Tracts");
        filter = QStringLiteral("SubForestry_ID = :SubForestry_ID");
        values.append(textOf(*q, QStringLiteral("SubForestry_ID")));
        widths = {400, 60};
    }
    const QString stored = field + QStringLiteral("_ID");
    dialogs::ControlsSuspended suspended(q);
    const QVariant current = valueOf(*q, stored);
    QVariant code = current;
    if (!SprSelect(this, caption, *dm, sql, QStringLiteral("ID"), code, filter,
                   QStringLiteral("Content"), QStringLiteral("Content"), widths, 1, false, {},
                   values)) {
        return;
    }
    // The keys are compared as text so that the same key read back in another type still counts as
    // unchanged. This keeps an unchanged choice from wiping the lower levels.
    if (keyText(code) == keyText(current)) {
        return;
    }
    if (!q->isEditing()) {
        q->edit();
    }
    q->fieldByName(stored).setValue(code);
    for (const QString& c : clears) {
        q->fieldByName(c).clear();
    }
    q->post();
    q->refreshRecord();
}

void TfmDeclaration::aLayersForestryEditExecute() {
    layersPicker(QStringLiteral("Forestry"));
}

void TfmDeclaration::aLayersSubForestryEditExecute() {
    layersPicker(QStringLiteral("SubForestry"));
}

void TfmDeclaration::aLayersTractEditExecute() {
    layersPicker(QStringLiteral("Tract"));
}

// ---------------------------------------------------------------------------------------------
// Appendix rows: events and the kind switch

void TfmDeclaration::qDataAfterOpen(db::Query& DataSet) {
    // UnitType is made optional, so rows of kinds that hide that column can be posted without it.
    // findField guards against a dataset that lacks the field.
    if (db::Field* f = DataSet.findField(QStringLiteral("UnitType"))) {
        f->setRequired(false);
    }
}

void TfmDeclaration::qDataAfterInsert(db::Query& DataSet) {
    // Tags the new row with the kind of the open tab, so it shows up under that tab when qData is
    // re-read with the same parameter.
    DataSet.fieldByName(QStringLiteral("Data_Type")).setValue(DataType());
}

void TfmDeclaration::qDataBeforePost(db::Query& DataSet) {
    qDataState = DataSet.state();
}

void TfmDeclaration::qDataAfterPostDec(db::Query& DataSet) {
    // A new row is read again with the texts of its dictionary values; an edit is re-read by
    // the command that made it.
    if (qDataState == db::State::Insert) {
        // Only inserts are refreshed. A full refresh re-reads the row's generated ID and its
        // dictionary texts.
        DataSet.refresh();
    }
}

void TfmDeclaration::qDataAfterDeleteDec(db::Query& DataSet) {
    // Re-reads the rows after a delete so the page matches the stored table.
    DataSet.refresh();
}

void TfmDeclaration::qDataBeforeCloseDec(db::Query& DataSet) {
    // A pending edit is posted before closing, so switching kind or closing the dialog keeps it
    // instead of dropping it.
    if (DataSet.isEditing()) {
        DataSet.post();
    }
}

// Switches grData to the newly chosen kind. It first finishes and posts any edit of the old kind,
// then closes qData and sets visibility and titles for the new kind. Last, it reopens qData with
// Data_Type as the parameter, so only that kind's rows are read.
void TfmDeclaration::tcDataTypeChange() {
    dialogs::ControlsSuspended suspended(qData);
    struct Focus {
        TfmDeclaration* form;
        // A destructor gives the grid its focus back on every way out of this method, including a
        // thrown error, but only while the appendix page is the current one.
        ~Focus() {
            if (form->pc->currentWidget() == form->tsData) {
                form->grData->setFocus();
            }
        }
    } focus{this};
    // The cell editor is committed and the row settled before close, so that text typed under the
    // old kind is stored with the old kind.
    if (grData->cellEditor() != nullptr) {
        grData->commitEditor();
    }
    forms::settleRow(qData);
    qData->close();
    const int kind = DataType();
    const QList<int> shown = VisibleDataColumns(kind);
    for (int c = 0; c < grData->columnCount(); ++c) {
        grData->setColumnVisible(c, shown.contains(c));
    }
    // Kinds 2 and 4 are the object kinds in kindCaptions. They retitle the number and area
    // columns, but the fields stay the same.
    const bool objects = kind == 2 || kind == 4;
    grData->setColumnTitle(cObjNumber,
                           objects ? QStringLiteral("№ объекта") : QStringLiteral("№ лесосеки"));
    grData->setColumnTitle(cArea, objects ? QStringLiteral("Площадь объекта")
                                          : QStringLiteral("Площадь эксплуата- ционная"));
    qData->paramByName(QStringLiteral("Data_Type")).setValue(kind);
    qData->open();
}

// ---------------------------------------------------------------------------------------------
// Appendix commands

void TfmDeclaration::aDataDblClickExecute() {
    const int column = grData->selectedColumn();
    if (column < 0 && !hasRows(qData)) {
        return;
    }
    // Columns 0 to 4 hold the bound object's number and places, which are read-only, so a double
    // click there opens the object choice instead. The binding column's own button leads to the
    // same choice.
    if (column >= cId && column <= cTract) {
        aDataLayerSelectExecute();
        return;
    }
    if (column >= 0 && grData->hasButton(column)) {
        grData->runButton(column);
        return;
    }
    grData->startEditing();
}

void TfmDeclaration::aDataClearCellExecute() {
    if (!hasRows(qData)) {
        return;
    }
    const int column = grData->selectedColumn();
    if (column < 0) {
        return;
    }
    dialogs::ControlsSuspended suspended(qData);
    if (!qData->isEditing()) {
        qData->edit();
    }
    QStringList fields;
    // Any column up to the binding, the ID column included, unbinds the object by clearing the
    // four fields that aDataLayerSelectExecute copied in.
    if (column <= cBinding) {
        // The row loses its object; its quarter stays.
        fields = {QStringLiteral("ObjNumber"), QStringLiteral("Forestry_ID"),
                  QStringLiteral("SubForestry_ID"), QStringLiteral("Tract_ID")};
    } else if (column == cFormCutting) {
        // FormCutting stores the chosen text itself (its picker's key is Content), so
        // storedField's FormCutting_ID would not match it.
        fields = {QStringLiteral("FormCutting")};
    } else if (column == cObjectName) {
        // The object is its identifier and the copy of its name: both go.
        fields = {QStringLiteral("Object_ID"), QStringLiteral("Object_Name")};
    } else {
        fields = {storedField(grData, column)};
    }
    for (const QString& f : fields) {
        qData->fieldByName(f).clear();
    }
    qData->post();
    qData->refreshRecord();
}

// The current row is settled first so that append does not discard it. The object choice then
// opens on the new row while it is still being inserted, so the chosen object is posted as part of
// that insert.
void TfmDeclaration::aDataAddRowExecute() {
    if (grData->cellEditor() != nullptr) {
        grData->commitEditor();
    }
    forms::settleRow(qData);
    qData->append();
    aDataLayerSelectExecute();
    grData->setFocus();
}

void TfmDeclaration::aDataDelRowExecute() {
    forms::deleteRow(this, qData, false);
}

void TfmDeclaration::aDataCloneRowExecute() {
    forms::cloneRow(grData);
}

void TfmDeclaration::aDataAddRowsExecute() {
    pmAddRows->popup(QCursor::pos());
}

void TfmDeclaration::aDataPostExecute() {
    forms::postGrid(grData);
}

void TfmDeclaration::aDataRefreshExecute() {
    if (qData->isOpen()) {
        qData->refresh();
    }
}

// Lets the user bind the current appendix row to an object of the list. It copies the object's
// number and place keys into the row, along with its quarter when the object has one, then posts
// and re-reads the row.
void TfmDeclaration::aDataLayerSelectExecute() {
    // The list shows the object list as stored: a row of it still being edited goes in first;
    // the appendix row being entered is the one the choice goes to.
    StorePending({qData});
    dialogs::ControlsSuspended suspended(qData);
    QStringList placing;
    // The row's place columns are joined into an object key, so the list opens on the object the
    // row is already bound to.
    for (const QString& column : objectkey::Columns()) {
        placing << textOf(*qData, column);
    }
    QVariant code = objectkey::Of(placing);
    if (!SprSelect(this, QStringLiteral("Выбор объекта"), *dm, declaration_sql::ObjectListSql(),
                   QStringLiteral("ObjID"), code, QString(), QString(), QString(),
                   {120, 100, 100, 60, 50}, 1, false)) {
        return;
    }
    // The chosen key is read back as one object row. If that row is empty, no field changes, but
    // the row is still posted below.
    std::unique_ptr<db::Query> object =
        dm->OpenSQL(declaration_sql::ObjectRowSql(), {}, {keyText(code)});
    forms::openForWriting(*qData);
    if (!object->isEmpty()) {
        for (const char* f : {"ObjNumber", "Forestry_ID", "SubForestry_ID", "Tract_ID"}) {
            qData->fieldByName(QLatin1String(f))
                .setValue(object->fieldByName(QLatin1String(f)).value());
        }
        // An object without a quarter keeps the row's own.
        const QVariant quarter = object->fieldByName(QStringLiteral("Quarter")).value();
        // A quarter is copied only when its text is not empty. For example, an object with an
        // empty quarter leaves the row's quarter 12 in place.
        if (!keyText(quarter).isEmpty()) {
            qData->fieldByName(QStringLiteral("Quarter")).setValue(quarter);
        }
    }
    object->close();
    qData->post();
    qData->refreshRecord();
}

// Finds the picker entry for the field, opens its list with the row's current key preselected, and
// stores a changed key in the picker's stored field. For Object_Name it also stores a copy of the
// dictionary name.
void TfmDeclaration::DataPickerExecute(const QString& field) {
    const DataPicker* picker = nullptr;
    // Field names in dataPickers are distinct, so at most one entry matches. A field not in the
    // table leaves the method without effect.
    for (const DataPicker& p : dataPickers()) {
        if (field == QLatin1String(p.field)) {
            picker = &p;
        }
    }
    if (picker == nullptr) {
        return;
    }
    const int column = grData->columnOf(field);
    const QString caption = column >= 0 ? grData->columns().at(column).title : QString();
    const QString stored = QLatin1String(picker->stored);
    const QString key = QLatin1String(picker->key);
    dialogs::ControlsSuspended suspended(qData);
    const QVariant current = valueOf(*qData, stored);
    QVariant code = current;
    TEditDialog editor;
    if (picker->documents) {
        editor = DocumentEditor;
    }
    // For the scheme, the list shows only documents that have a file name, displays and searches
    // by File_Name, and gets the document editor and the Documents table name. Every other picker
    // uses Content.
    const bool chosen = SprSelect(
        this, caption, *dm, QString::fromUtf8(picker->sql), key, code,
        picker->documents ? QStringLiteral("not File_Name is NULL") : QString(),
        picker->documents ? QStringLiteral("File_Name") : QStringLiteral("Content"),
        picker->documents ? QStringLiteral("File_Name") : QStringLiteral("Content"), picker->widths,
        1, false, editor, {}, picker->documents ? QStringLiteral("Documents") : QString());
    if (!chosen || keyText(code) == keyText(current)) {
        // The scheme's document may have been changed in the list's editor.
        if (picker->documents && hasRows(qData) && !qData->isEditing()) {
            qData->refreshRecord();
        }
        return;
    }
    QList<QPair<QString, QVariant>> values{{stored, code}};
    if (field == QLatin1String("Object_Name")) {
        // Object_Name is a text field kept beside Object_ID, so it is filled from d_Objects at the
        // same time the key is stored.
        values.append({QStringLiteral("Object_Name"),
                       dm->GetContent(QStringLiteral("d_Objects"), QStringLiteral("ID"),
                                      keyText(code), QStringLiteral("Content"), false)});
    }
    storeValues(*qData, values);
    // Only a posted row that exists is re-read to show the new dictionary texts. An empty dataset
    // has no current record to refresh.
    if (qData->state() == db::State::Browse && !qData->isEmpty()) {
        qData->refreshRecord();
    }
}

// ---------------------------------------------------------------------------------------------
// Adding rows

void TfmDeclaration::pmAddRowsClick(int tag) {
    // The tag range matches the menu built in buildData: 1 to 6 copy from a kind, and 7 pastes
    // from the clipboard.
    if (!qData->isOpen() || tag < 1 || tag > 7) {
        return;
    }
    // The rows come from the project: what any page still holds goes in first.
    StorePending();
    const int kind = DataType();
    // Yes deletes the current kind's rows before adding, No keeps them and appends, and Cancel
    // stops with nothing changed.
    const ui::Answer answer = forms::askDeleteEarlierRows(this);
    if (answer == ui::Answer::Cancel) {
        return;
    }
    // A failed copy or pasted line leaves the kind as it was.
    forms::inWriteTransaction(*dm, [&] {
        // The delete runs in the same transaction as the copy or paste, so if the addition fails,
        // the earlier rows come back.
        if (answer == ui::Answer::Yes) {
            dm->ExecSQL(QStringLiteral("Delete From ForestData Where Data_Type = :Data_Type"), {},
                        {kind}, false);
        }
        if (tag <= 6) {
            // The parameters are the target kind and the source kind. Choosing the same entry as
            // the open tab copies that kind onto itself.
            dm->ExecSQL(declaration_sql::CopyKindSql(), {}, {kind, tag}, false);
        } else {
            PasteData();
        }
    });
    // The new rows were written by SQL, not through qData, so a refresh is needed before they
    // show.
    qData->refresh();
}

// Inserts one ForestData row per clipboard line into the open kind. The line's cells fill the
// kind's visible columns in grid order, skipping ID and the binding. Place, dictionary and scheme
// texts are turned into the keys that the pickers would store.
void TfmDeclaration::PasteData() {
    const int kind = DataType();
    const QList<int> shown = VisibleDataColumns(kind);
    const QList<ui::ColumnSpec>& columns = grData->columns();
    // A line's forestry is one of the header's subject, its sub-forestry and tract those of
    // its own forestry: the object it names is found by them.
    forms::PastedPlaces places(*dm, forms::textOf(*qDec, QStringLiteral("Subject_ID")));
    int number = 0;
    int taken = 0;  // the columns a line fills
    // Counts the cells a full line has. For example, kind 5 shows 10 columns; without ID and the
    // binding that leaves 8 cells (number, forestry, sub-forestry, tract, quarter, taxation unit,
    // scale, scheme).
    for (const int c : shown) {
        taken += c >= 1 && c < columns.size() && c != cBinding ? 1 : 0;
    }
    for (const QStringList& cells : forms::clipboardRows(taken)) {
        ++number;
        // Each line starts its place lookup afresh, so the forestry found on one line does not
        // carry over to the next.
        places.newLine();
        QStringList names{QStringLiteral("Data_Type")};
        QVariantList values{kind};
        int next = 0;
        // The loop stops when a line's cells run out, so a short line fills only the leading
        // columns and leaves the rest unset.
        for (int c = 1; c < columns.size() && next < cells.size(); ++c) {
            // Hidden columns and the binding button take no cell.
            if (!shown.contains(c) || c == cBinding) {
                continue;
            }
            const QString field = columns.at(c).field;
            QString name = field;
            QString value = cells.at(next++);
            try {
                if (field == QLatin1String("Object_Name")) {
                    // The object is named as its dictionary row: the row's key goes with it,
                    // as the picker stores them.
                    const periodic::PastedObject object =
                        periodic::pastedObject(places.lookups(), value);
                    names.append(QStringLiteral("Object_ID"));
                    values.append(object.id);
                    value = object.name;
                } else if (field == QLatin1String("UnitType")) {
                    // The grid shows the unit's short name.
                    name = QStringLiteral("UnitType_ID");
                    value = periodic::pastedUnitKey(places.lookups(), value);
                }
                // Place and dictionary fields store the key under field_ID. Where places.resolve
                // accepts the text, the value is left as it is; otherwise places.key replaces it,
                // matching the whole name or, for non-exact rules, a beginning of one.
                for (const PasteLookupRule& rule : kPasteLookups) {
                    if (field != QLatin1String(rule.field)) {
                        continue;
                    }
                    name = field + QStringLiteral("_ID");
                    if (places.resolve(field, value)) {
                        continue;
                    }
                    value = places.key(field, value, rule.exact);
                }
                if (field == QLatin1String("Scheme")) {
                    // A scheme is named by its document's file name.
                    name = QStringLiteral("Scheme_ID");
                    // An empty scheme cell stays empty instead of being looked up.
                    if (!value.isEmpty()) {
                        value =
                            dm->GetContent(QStringLiteral("Documents"), QStringLiteral("File_Name"),
                                           value, QStringLiteral("ID"), false);
                    }
                }
                // The final text is converted against qData's field of the grid's field name, not
                // the stored name. Fields qData lacks are passed as a null field.
                value = forms::pastedValue(qData->findField(field), value);
            } catch (const base::Error& e) {
                // The add-rows transaction takes back the lines before this one.
                forms::refusePastedLine(number, columns.at(c).title, e.message());
            }
            names.append(name);
            values.append(value);
        }
        // Rows go straight into the table inside the add-rows transaction; qData sees them only
        // after pmAddRowsClick refreshes it.
        forms::insertPastedRow(*dm, QStringLiteral("ForestData"), number, names, values);
    }
}
