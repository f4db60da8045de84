// The row commands of the development project dialog: add, edit (with the column pickers),
// delete, commit, refresh, clone, clear a cell, paste rows from the clipboard and the
// dictionary exchange of documents and partners.

#include <QAction>
#include <QHash>
#include <QSet>
#include <optional>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/dictionary_exchange.h"
#include "core/dialogs/spr_select.h"
#include "core/forms/row_commands.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/services.h"
#include "reports/development_project/development_project_dialog.h"
#include "reports/development_project/dm_development_project.h"
#include "reports/development_project/section_catalog.h"

namespace {

// How a picker narrows its list by a value of the header or of the row.
enum class FilterBy { None, HeaderSubject, RowField, Fixed };

// One column picker: the list, the key it stores and what it clears or copies. A row names
// what differs from a plain dictionary's picker: the whole list by Content, its ID stored,
// nothing filtered, cleared or copied.
struct PickerSpec {
    QStringList fields;  // the grid columns' field names it serves
    const char* caption = nullptr;
    const char* sql = nullptr;
    const char* keyField = "ID";   // the list's field whose value is stored
    const char* target = nullptr;  // the dataset field that receives it
    FilterBy filterBy = FilterBy::None;
    const char* filter = nullptr;       // "Name = :Name" (bound), or the fixed condition
    const char* filterValue = nullptr;  // RowField: the row's field bound to the condition
    const char* filterField = "Content";
    const char* sortField = "Content";
    QList<int> widths = {};
    int lines = 1;
    QStringList clears = {};  // dependants cleared with a new value (when the dataset has them)
    const char* copyTable = nullptr;   // the dictionary whose Content is copied...
    const char* copyTarget = nullptr;  // ...into this field (when the dataset has it)
};

const std::vector<PickerSpec>& pickers() {
    static const std::vector<PickerSpec> p = {
        {.fields = {"Forestry"},
         .caption = "Лесничество",
         .sql = "Select ID, Content, LandType_name, ID From d_Forestries",
         .target = "Forestry_ID",
         .filterBy = FilterBy::HeaderSubject,
         .filter = "Subject_ID = :Subject_ID",
         .widths = {200, 200, 60},
         .clears = {"SubForestry_ID", "Tract_ID"}},
        {.fields = {"SubForestry"},
         .caption = "Участковое лесничество",
         .sql = "Select ID, Content, ID From d_SubForestries",
         .target = "SubForestry_ID",
         .filterBy = FilterBy::RowField,
         .filter = "Forestry_ID = :Forestry_ID",
         .filterValue = "Forestry_ID",
         .widths = {320, 60},
         .clears = {"Tract_ID"}},
        {.fields = {"Tract"},
         .caption = "Наименование урочища",
         .sql = "Select ID, Content, ID From d_Tracts",
         .target = "Tract_ID",
         .filterBy = FilterBy::RowField,
         .filter = "SubForestry_ID = :SubForestry_ID",
         .filterValue = "SubForestry_ID",
         .widths = {400, 60}},
        {.fields = {"SpecialPurpose"},
         .caption = "Целевое назначение лесов",
         .sql = "Select ID, Content, ID From d_SpecialPurposes",
         .target = "SpecialPurpose_ID",
         .widths = {300, 40},
         .clears = {"ProtectionCategory_ID"}},
        {.fields = {"ProtectionCategory"},
         .caption = "Категория защитных лесов",
         .sql = "Select pc.ID as ID, pc.Content as Content, pg.Content as ContentGrp From "
                "d_ProtectionGroups pg Inner Join d_ProtectionCategories pc On pg.ID = "
                "pc.ProtectionGroup_ID",
         .target = "ProtectionCategory_ID",
         .filterBy = FilterBy::RowField,
         .filter = "SpecialPurpose_ID = :SpecialPurpose_ID",
         .filterValue = "SpecialPurpose_ID",
         .filterField = "pc.Content",
         .widths = {400, 200},
         .lines = 2},
        {.fields = {"Farm"},
         .caption = "Хозяйство",
         .sql = "Select ID, Content From d_Farms",
         .target = "Farm_ID",
         .widths = {200}},
        {.fields = {"Tree"},
         .caption = "Преобладающая порода",
         .sql = "Select ID, Content, (Select Content From d_TreeGroups Where Id = Grp) as GrpCnt, "
                "ID From d_Trees",
         .target = "Tree_ID",
         .widths = {250, 120, 60}},
        // The list joins two tables with a Content each: the search names the object's.
        {.fields = {"Object_Name", "Object"},
         .caption = "Наименование объекта, строения, сооружения",
         .sql = "Select o.ID, o.ID, o.Content as Content, g.Content as GroupName From d_Objects o "
                "Inner Join d_ObjectGroups g On o.Kind = g.ID",
         .target = "Object_ID",
         .filterField = "o.Content",
         .widths = {40, 400, 250},
         .copyTable = "d_Objects",
         .copyTarget = "Object_Name"},
        {.fields = {"State"},
         .caption = "Статус объекта",
         .sql = "Select ID, Content From d_ObjectStates",
         .target = "Object_State",
         .widths = {100}},
        {.fields = {"Measure_Name", "Measure"},
         .caption = "Проектируемые мероприятия",
         .sql = "Select ID, Content, ID From d_Measures",
         .target = "Measure_ID",
         .widths = {350, 60},
         .copyTable = "d_Measures",
         .copyTarget = "Measure_Name"},
        {.fields = {"Bonitet"},
         .caption = "Бонитет",
         .sql = "Select ID, Content From d_Bonitets",
         .target = "Bonitet_ID",
         .widths = {100}},
        {.fields = {"Completeness"},
         .caption = "Полнота насаждения",
         .sql = "Select ID, Content From d_Completeness",
         .target = "Completeness_ID",
         .widths = {100}},
        {.fields = {"UnitType"},
         .caption = "Единица измерения",
         .sql = "Select ID, Content From d_UnitTypes",
         .target = "UnitType_ID",
         .widths = {200}},
        {.fields = {"SanRecreationalMeasure"},
         .caption = "Вид санитарно-оздоровительного мероприятия",
         .sql = "Select ID, Content, ID From d_Events",
         .target = "SanRecreationalMeasure_ID",
         .widths = {350, 60}},
        {.fields = {"LandCategory"},
         .caption = "Категория земель",
         .sql = "Select ID, Content, ID From d_LandCategories",
         .target = "LandCategory_ID",
         .widths = {450, 60}},
        {.fields = {"FormCutting"},
         .caption = "Форма рубки",
         .sql = "Select Content, Content From d_FormCuttings",
         .keyField = "Content",
         .target = "FormCutting",
         .widths = {200}},
        {.fields = {"TypeCutting"},
         .caption = "Вид рубки",
         .sql = "Select ID, Content_POL From d_TypeCuttings",
         .target = "TypeCutting_ID",
         .filterBy = FilterBy::Fixed,
         .filter = "Content_POL not null",
         .filterField = "Content_POL",
         .sortField = "Content_POL",
         .widths = {420}},
        {.fields = {"Resource"},
         .caption = "Вид ресурса",
         .sql = "Select ID, Content From d_Resources",
         .target = "Resource_ID",
         .widths = {400}},
    };
    return p;
}

const PickerSpec* pickerOf(const QString& field) {
    for (const PickerSpec& p : pickers()) {
        if (p.fields.contains(field)) {
            return &p;
        }
    }
    return nullptr;
}

using forms::hasRows;
using forms::keyText;
using forms::postGrid;

// A cell trimmed of blanks and control characters at both ends.
QString trimCell(const QString& cell) {
    qsizetype b = 0;
    qsizetype e = cell.size();
    while (b < e && (cell.at(b).isSpace() || cell.at(b).category() == QChar::Other_Control)) {
        ++b;
    }
    while (e > b &&
           (cell.at(e - 1).isSpace() || cell.at(e - 1).category() == QChar::Other_Control)) {
        --e;
    }
    return cell.mid(b, e - b);
}

// How the text pasted into a looked-up column is found in its dictionary.
struct PasteLookup {
    QString target;                      // the table column that takes the dictionary row's key
    QString dictionary;                  // the dictionary table
    QString key = QStringLiteral("ID");  // its column stored ("Content": the text itself)
    QString copyTarget;  // the table column that keeps a copy of the row's text (or none)
    bool exact = false;  // the whole text only; else also the first row beginning with it
};

// The look-up of a grid column with a picker on a section table: the picker's own key, copy
// and dictionary. Land and forestry names are matched whole, the other dictionaries' texts
// also by their beginning. None for a column whose table keeps no key for it.
std::optional<PasteLookup> pasteLookupOf(const pol::SectionTable& t, const QString& field) {
    PasteLookup l;
    if (field == QLatin1String("FormCutting")) {
        // The form of cutting is kept as the dictionary's text itself.
        l.target = field;
        l.dictionary = QStringLiteral("d_FormCuttings");
        l.key = QStringLiteral("Content");
        return l;
    }
    if (const PickerSpec* p = pickerOf(field);
        p != nullptr && p->copyTarget != nullptr && field == QLatin1String(p->copyTarget)) {
        // The object's or measure's name: its key, and the name as the dictionary has it.
        l.target = QLatin1String(p->target);
        l.dictionary = QLatin1String(p->copyTable);
        l.copyTarget = field;
        return l;
    }
    for (const pol::TableColumn& c : pol::ColumnsOf(t)) {
        if (!c.lookupTable.isEmpty() && c.lookupAlias == field) {
            l.target = c.column;
            l.dictionary = c.lookupTable;
            static const QStringList kWhole = {
                QStringLiteral("Forestry"), QStringLiteral("SubForestry"),
                QStringLiteral("LandCategory"), QStringLiteral("ProtectionCategory")};
            l.exact = kWhole.contains(field);
            return l;
        }
    }
    return std::nullopt;
}

// The key of the dictionary row a pasted text names (forms::PasteNames); base::Error when
// none or several do.
QString pastedDictionaryKey(forms::PasteLookups& lookups, const PasteLookup& l,
                            const QString& value) {
    const forms::PasteNames& names = lookups.names(l.dictionary, l.key);
    forms::PasteNames::Match m = names.match(value, l.exact);
    if (m.found == forms::PasteNames::Found::None &&
        l.dictionary == QLatin1String("d_Completeness")) {
        // A completeness from a spreadsheet in Russian settings comes with a decimal comma.
        m = names.match(QString(value).replace(QLatin1Char(','), QLatin1Char('.')), l.exact);
    }
    if (m.found != forms::PasteNames::Found::One) {
        forms::refusePastedName(value, m.found);
    }
    return m.row.key;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pickers

bool TfmDevelopmentProject::RunPicker(const QString& field, db::Query& DataSet) {
    const PickerSpec* p = pickerOf(field);
    if (p == nullptr) {
        return false;
    }
    dialogs::ControlsSuspended suspended(&DataSet);
    const QString target = QLatin1String(p->target);
    if (DataSet.findField(target) == nullptr) {
        return true;  // a column whose table keeps no key for it
    }
    const QVariant current = hasRows(&DataSet) ? DataSet.fieldByName(target).value() : QVariant();
    QVariant code = current;
    QString filter;
    QVariantList filterValues;
    switch (p->filterBy) {
        case FilterBy::None:
            break;
        case FilterBy::HeaderSubject:
            filter = QLatin1String(p->filter);
            filterValues.append(
                hasRows(dmPol->qDevPrj)
                    ? dmPol->qDevPrj->fieldByName(QStringLiteral("Subject_ID")).asString()
                    : QString());
            break;
        case FilterBy::RowField:
            filter = QLatin1String(p->filter);
            filterValues.append(hasRows(&DataSet) &&
                                        DataSet.findField(QLatin1String(p->filterValue))
                                    ? DataSet.fieldByName(QLatin1String(p->filterValue)).asString()
                                    : QString());
            break;
        case FilterBy::Fixed:
            filter = QLatin1String(p->filter);
            break;
    }
    if (!SprSelect(this, QString::fromUtf8(p->caption), *dm(), QString::fromUtf8(p->sql),
                   QLatin1String(p->keyField), code, filter, QLatin1String(p->filterField),
                   QLatin1String(p->sortField), p->widths, p->lines, false, {}, filterValues)) {
        return true;
    }
    if (keyText(code) == keyText(current)) {
        return true;
    }
    forms::openForWriting(DataSet);
    DataSet.fieldByName(target).setValue(code);
    for (const QString& c : p->clears) {
        if (db::Field* f = DataSet.findField(c)) {
            f->clear();
        }
    }
    if (p->copyTable != nullptr) {
        if (db::Field* f = DataSet.findField(QLatin1String(p->copyTarget))) {
            f->setValue(dm()->GetContent(QLatin1String(p->copyTable), QStringLiteral("ID"),
                                         keyText(code), QStringLiteral("Content"), false));
        }
    }
    DataSet.post();
    return true;
}

void TfmDevelopmentProject::SelectForestry(db::Query& d) {
    RunPicker(QStringLiteral("Forestry"), d);
}
void TfmDevelopmentProject::SelectSubForestry(db::Query& d) {
    RunPicker(QStringLiteral("SubForestry"), d);
}
void TfmDevelopmentProject::SelectTract(db::Query& d) {
    RunPicker(QStringLiteral("Tract"), d);
}
void TfmDevelopmentProject::SelectSpecialPurpose(db::Query& d) {
    RunPicker(QStringLiteral("SpecialPurpose"), d);
}
void TfmDevelopmentProject::SelectProtectionCategory(db::Query& d) {
    RunPicker(QStringLiteral("ProtectionCategory"), d);
}
void TfmDevelopmentProject::SelectFarm(db::Query& d) {
    RunPicker(QStringLiteral("Farm"), d);
}
void TfmDevelopmentProject::SelectTree(db::Query& d) {
    RunPicker(QStringLiteral("Tree"), d);
}
void TfmDevelopmentProject::SelectObject(db::Query& d) {
    RunPicker(QStringLiteral("Object_Name"), d);
}
void TfmDevelopmentProject::SelectObjectState(db::Query& d) {
    RunPicker(QStringLiteral("State"), d);
}
void TfmDevelopmentProject::SelectMeasure(db::Query& d) {
    RunPicker(QStringLiteral("Measure_Name"), d);
}
void TfmDevelopmentProject::SelectBonitet(db::Query& d) {
    RunPicker(QStringLiteral("Bonitet"), d);
}
void TfmDevelopmentProject::SelectCompleteness(db::Query& d) {
    RunPicker(QStringLiteral("Completeness"), d);
}
void TfmDevelopmentProject::SelectUnitType(db::Query& d) {
    RunPicker(QStringLiteral("UnitType"), d);
}
void TfmDevelopmentProject::SelectSanRecreationalMeasure(db::Query& d) {
    RunPicker(QStringLiteral("SanRecreationalMeasure"), d);
}
void TfmDevelopmentProject::SelectLandCategory(db::Query& d) {
    RunPicker(QStringLiteral("LandCategory"), d);
}
void TfmDevelopmentProject::SelectFormCutting(db::Query& d) {
    RunPicker(QStringLiteral("FormCutting"), d);
}
void TfmDevelopmentProject::SelectTypeCutting(db::Query& d) {
    RunPicker(QStringLiteral("TypeCutting"), d);
}
void TfmDevelopmentProject::SelectResource(db::Query& d) {
    RunPicker(QStringLiteral("Resource"), d);
}

// ---------------------------------------------------------------------------------------------
// Row commands

void TfmDevelopmentProject::aEditRowExecute() {
    ui::DataGrid* grid = CommandGrid();
    if (grid == nullptr || grid->dataset() == nullptr) {
        return;
    }
    db::Query* q = grid->dataset();
    if (grid == grDocs || grid == grPartners) {
        if (!hasRows(q)) {
            return;
        }
        forms::editDictionaryRow(this, *dm(), grid == grDocs ? DocumentEditor : PartnerEditor, *q,
                                 q->fieldByName(QStringLiteral("ID")).value(), *dmPol->qDocList);
        return;
    }
    EditCell(*grid, *q);
}

void TfmDevelopmentProject::aCloneRowExecute() {
    ui::DataGrid* grid = CommandGrid();
    if (grid == nullptr || grid->dataset() == nullptr || grid == grDocs || grid == grPartners) {
        return;
    }
    // Lookup texts, totals and percentages are read-only and come back with the re-read.
    forms::cloneRow(grid);
}

void TfmDevelopmentProject::aClearCellExecute() {
    ui::DataGrid* grid = CommandGrid();
    db::Query* q = grid != nullptr ? grid->dataset() : nullptr;
    if (!hasRows(q) || grid == grDocs || grid == grPartners) {
        return;
    }
    const int column = grid->selectedColumn();
    if (column <= 0) {
        return;
    }
    const QString field = grid->columns().at(column).field;
    // A looked-up text is cleared through the key behind it (and its kept copy, if any).
    QStringList targets;
    if (grid->hasButton(column)) {
        if (const PickerSpec* p = pickerOf(field)) {
            targets.append(QLatin1String(p->target));
            if (p->copyTarget != nullptr) {
                targets.append(QLatin1String(p->copyTarget));
            }
        } else {
            targets.append(field + QStringLiteral("_ID"));
        }
    } else {
        targets.append(field);
    }
    QList<db::Field*> fields;
    for (const QString& t : targets) {
        db::Field* f = q->findField(t);
        if (f != nullptr && !f->isReadOnly()) {
            fields.append(f);
        }
    }
    if (fields.isEmpty()) {
        return;  // a computed column: nothing stored to clear
    }
    dialogs::ControlsSuspended suspended(q);
    if (!q->isEditing()) {
        q->edit();
    }
    for (db::Field* f : fields) {
        f->clear();
    }
    q->post();
}

void TfmDevelopmentProject::aPasteRowsExecute() {
    const pol::SectionTable* t = pol::PageGridTable(CurrentPage());
    ui::DataGrid* grid = t != nullptr ? SectionGrid(QLatin1String(t->name)) : nullptr;
    // The rows go into the page grid's table: with the person in another grid of the page
    // (the average annual volumes) there is nothing to paste into.
    if (grid == nullptr || CommandGrid() != grid) {
        return;
    }
    // A row still being edited on any page goes in first, the page grid's own included.
    StorePending();
    const ui::ClipboardContent offered = ui::services().clipboardContent();
    if (offered.text.isEmpty() && offered.html.isEmpty()) {
        return;
    }
    db::Query* q = grid->dataset();
    TdmFDac* d = dm();
    const QString table = QLatin1String(t->table);
    // The table's own columns: a grid column it lacks (a total, a percentage) takes no cell.
    QSet<QString> tableColumns;
    for (const QVariantList& row :
         d->con
             ->execute(QStringLiteral("Select name From pragma_table_info(:T)"),
                       QVariantList{table})
             .rows) {
        tableColumns.insert(row.value(0).toString().toUpper());
    }
    QHash<QString, PasteLookup> lookups;
    QList<PasteLookup> copies;
    for (const ui::ColumnSpec& c : grid->columns()) {
        if (!c.button) {
            continue;
        }
        const std::optional<PasteLookup> l = pasteLookupOf(*t, c.field);
        if (l.has_value() && tableColumns.contains(l->target.toUpper())) {
            lookups.insert(c.field, *l);
            if (!l->copyTarget.isEmpty()) {
                copies.append(*l);
            }
        }
    }
    // A cell names the table column it goes to: a dictionary's text becomes its row's key
    // (a text found in no dictionary refuses the paste), a column the table lacks takes none.
    // A line's forestry is one of the header's subject, its sub-forestry and tract those of
    // its own forestry.
    forms::PastedPlaces places(
        *d, hasRows(dmPol->qDevPrj)
                ? dmPol->qDevPrj->fieldByName(QStringLiteral("Subject_ID")).value()
                : QVariant());
    const forms::PastedCell cell = [&](const QString& field, QString& name, QString& value) {
        const auto l = lookups.constFind(field);
        if (l != lookups.constEnd()) {
            name = l->target;
            if (l->key == QLatin1String("ID") && places.resolve(field, value)) {
                return;
            }
            if (!value.isEmpty()) {
                value = pastedDictionaryKey(places.lookups(), *l, value);
            }
        } else if (!tableColumns.contains(field.toUpper())) {
            const db::Field* f = q->findField(field);
            // A column renamed by the query ("typeWork") is written under its own name.
            if (f == nullptr || f->originColumn().isEmpty() ||
                !tableColumns.contains(f->originColumn().toUpper())) {
                name.clear();
                return;
            }
            name = f->originColumn();
        }
    };
    // An empty cell stores NULL, not an empty text that no lookup and no number would ever
    // match.
    const forms::PasteRules rules{
        .trim = trimCell, .typedBy = q, .emptyAsNull = true, .lineStart = [&] {
            places.newLine();
        }};
    // All lines or none: a value that cannot be stored refuses the paste.
    forms::inWriteTransaction(*d, [&] {
        const qint64 before =
            d->con->scalar(QStringLiteral("Select ifnull(Max(ID), 0) From ") + table).toLongLong();
        forms::pasteClipboardRows(*d, table, grid->columns(), cell, rules);
        // The pasted rows keep the dictionary's text beside its key, as the picker leaves it.
        for (const PasteLookup& l : copies) {
            d->con->execute(
                QStringLiteral("Update %1 Set %2 = (Select k.Content From %3 k Where k.ID = "
                               "%1.%4) Where ID > :Before")
                    .arg(table, l.copyTarget, l.dictionary, l.target),
                QVariantList{before});
        }
    });
    q->refresh();
}

void TfmDevelopmentProject::aFromDictionaryExecute() {
    ui::DataGrid* grid = GetActiveGrid(CurrentPage());
    if (grid == nullptr) {
        return;
    }
    postGrid(grid);
    if (grid != grDocs && grid != grPartners) {
        return;
    }
    StorePending();
    forms::copyFromDictionary(this, *dm(), grid->dataset(), *dmPol->qDocList);
}

void TfmDevelopmentProject::aToDictionaryExecute() {
    ui::DataGrid* grid = GetActiveGrid(CurrentPage());
    if (grid == nullptr) {
        return;
    }
    postGrid(grid);
    if (grid != grDocs && grid != grPartners) {
        return;
    }
    StorePending();
    CopyToDictionary(this, *dm(), grid->dataset(), QStringLiteral("aToDictionaryExecute"));
}
