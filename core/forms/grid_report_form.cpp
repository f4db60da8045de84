/*
 * Gives report dialogs a common base: the row commands with their toolbar and popup menu, grids
 * bound to them, the shared document and partner pages, output buttons and pickers. It also stores
 * pending edits before commands and on close. Each command runs through run, which hands it to
 * dialogs::guarded. CreateRowCommands must come before BuildCommandToolbar, MakeCommandGrid and
 * BindCommandKeys, which use the actions it makes. Commands act on the grid CommandGrid returns;
 * rows of the document and partner grids go through dictionary editors instead of being edited in
 * place. done stores what is pending through forms::storeBeforeClose and calls FormClose once,
 * guarded by closed_.
 */
#include "core/forms/grid_report_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <exception>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/dictionary_exchange.h"
#include "core/dialogs/document_dialog.h"
#include "core/dialogs/partner_dialog.h"
#include "core/forms/closing.h"
#include "core/forms/header_row.h"
#include "core/forms/report_buttons.h"
#include "core/forms/toolbar_glyphs.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/ui/actions.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/services.h"

TGridReportForm::TGridReportForm(TRect TSettings::*rect, QWidget* parent)
    : TReportForm(rect, parent), DocumentEditor(EditDocument), PartnerEditor(EditPartner) {
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    tmr = new QTimer(this);
    tmr->setObjectName(QStringLiteral("tmr"));
    // A single-shot 5 ms timer started by StartLoad: tmrTimer runs from the event loop after the
    // current event is finished, not inside it.
    tmr->setInterval(5);
    tmr->setSingleShot(true);
    connect(tmr, &QTimer::timeout, this, [this] { tmrTimer(); });
}

TGridReportForm::~TGridReportForm() {
    // Controls and datasets going away call no handler of the form, and the grids let go of
    // the datasets before the module and the queries go.
    dialogs::detachChildren(this);
    // The grids are collected after the detach, and each lets go of its dataset before the queries
    // are destroyed.
    const QList<ui::DataGrid*> grids = findChildren<ui::DataGrid*>();
    for (ui::DataGrid* g : grids) {
        g->setDataset(nullptr);
    }
}

TSettings& TGridReportForm::ModuleSettings() {
    TdmFDac* dm = FrameModule();
    if (dm == nullptr) {
        // Throws instead of handing back a reference through a null module.
        throw base::Error(QStringLiteral("Модуль соединения не создан"));
    }
    return dm->Settings;
}

void TGridReportForm::SetWinScale(double factor) {
    // Without a module the factor is dropped silently.
    if (TdmFDac* dm = FrameModule()) {
        dm->cWinScale = factor;
    }
}

bool TGridReportForm::run(const std::function<void()>& command) {
    return dialogs::guarded(this, command);
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TGridReportForm::CreateRowCommands(const CommandKeys& keys) {
    // Wraps a member handler so that every action runs it through run, and so under
    // dialogs::guarded.
    const auto command = [this](void (TGridReportForm::*handler)()) {
        return [this, handler] { run([this, handler] { (this->*handler)(); }); };
    };
    const auto make = [&](const char* name, const char* caption, const QKeySequence& key,
                          void (TGridReportForm::*handler)()) {
        QAction* a = ui::makeAction(this, QString::fromLatin1(name), QString::fromUtf8(caption),
                                    key, command(handler));
        a->setProperty("category", QStringLiteral("Commands"));
        // The action's shortcut is reached through the grids that BindCommandKeys adds it to.
        removeAction(a);  // bound to the grids, not to the whole window
        return a;
    };
    aAddRow = make("aAddRow", "Добавить строку", Qt::Key_Insert, &TGridReportForm::aAddRowExecute);
    aEditRow =
        make("aEditRow", "Изменить строку", Qt::Key_Return, &TGridReportForm::aEditRowExecute);
    // Both keys open the row: the main Return key and the keypad's Enter.
    aEditRow->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    aDelRow = make("aDelRow", "Удалить строку", keys.deleteRow, &TGridReportForm::aDelRowExecute);
    aCommitRow =
        make("aCommitRow", "Сохранить изменения", Qt::Key_F2, &TGridReportForm::aCommitRowExecute);
    aRefreshTable = make("aRefreshTable", "Обновить таблицу", Qt::Key_F5,
                         &TGridReportForm::aRefreshTableExecute);
    // Clone has no key and is left out of the popup menu below; the toolbar is the only way to
    // reach it.
    aCloneRow = make("aCloneRow", "Клонировать строку", {}, &TGridReportForm::aCloneRowExecute);
    aClearCell =
        make("aClearCell", "Очистить поле", keys.clearCell, &TGridReportForm::aClearCellExecute);
    // The key text shown in menus can differ from the sequence that is bound, so it is set on its
    // own when given.
    if (!keys.clearCellShown.isEmpty()) {
        ui::setShownShortcut(aClearCell, keys.clearCellShown);
    }
    aFromDictionary =
        make("aFromDictionary", "Из справочника", {}, &TGridReportForm::aFromDictionaryExecute);
    aToDictionary =
        make("aToDictionary", "В справочник", {}, &TGridReportForm::aToDictionaryExecute);

    pmCmds = new QMenu(this);
    pmCmds->setObjectName(QStringLiteral("pmCmds"));
    for (QAction* a : {aAddRow, aEditRow, aDelRow, aCommitRow, aRefreshTable, aClearCell,
                       aFromDictionary, aToDictionary}) {
        pmCmds->addAction(a);
    }
}

void TGridReportForm::BuildCommandToolbar(QAction* addRows, bool forestryFilter) {
    tbCmds = new QToolBar(this);
    tbCmds->setObjectName(QStringLiteral("tbCmds"));
    // Glyphs with the captions as hints: the ten commands and the filter fit on one line.
    tbCmds->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbCmds->setIconSize(QSize(20, 20));
    // The addRows action is optional; a null entry gets no glyph here and no toolbar button below.
    const std::pair<QAction*, forms::CommandGlyph> glyphs[] = {
        {aAddRow, forms::CommandGlyph::AddRow},
        {aEditRow, forms::CommandGlyph::EditRow},
        {aDelRow, forms::CommandGlyph::DeleteRow},
        {aClearCell, forms::CommandGlyph::ClearCell},
        {aCloneRow, forms::CommandGlyph::CloneRow},
        {addRows, forms::CommandGlyph::AddRows},
        {aCommitRow, forms::CommandGlyph::CommitRow},
        {aRefreshTable, forms::CommandGlyph::RefreshTable},
        {aFromDictionary, forms::CommandGlyph::FromDictionary},
        {aToDictionary, forms::CommandGlyph::ToDictionary},
    };
    for (const auto& [action, g] : glyphs) {
        if (action != nullptr) {
            action->setIcon(forms::commandGlyph(g));
        }
    }
    for (QAction* a :
         {aAddRow, aEditRow, aDelRow, aClearCell, aCloneRow, addRows, aCommitRow, aRefreshTable}) {
        if (a != nullptr) {
            tbCmds->addAction(a);
        }
    }
    tbCmds->addSeparator();
    // Both dictionary actions always exist after CreateRowCommands, so these two are added
    // unchecked.
    tbCmds->addAction(aFromDictionary);
    tbCmds->addAction(aToDictionary);
    // The checkbox exists only when asked for; SelectForestry treats its absence as an unchecked
    // filter.
    if (forestryFilter) {
        auto* gap = new QWidget(tbCmds);
        gap->setFixedWidth(30);
        tbCmds->addWidget(gap);
        cbForestryFilter = new QCheckBox(QStringLiteral("По умолчанию"), tbCmds);
        cbForestryFilter->setObjectName(QStringLiteral("cbForestryFilter"));
        cbForestryFilter->setChecked(true);
        tbCmds->addWidget(cbForestryFilter);
    }
}

// Only the shared document and partner pages have a grid here; any other page gives nullptr.
ui::DataGrid* TGridReportForm::SharedPageGrid(const QWidget* page) const {
    if (page == nullptr) {
        return nullptr;
    }
    if (page == tsDocs) {
        return grDocs;
    }
    if (page == tsPartners) {
        return grPartners;
    }
    return nullptr;
}

ui::DataGrid* TGridReportForm::MakeCommandGrid(QWidget* parent, const QString& name,
                                               bool commands) {
    auto* grid = new ui::DataGrid(parent);
    grid->setObjectName(name);
    if (commands) {
        // Only command grids get the popup menu and start editing on any key press; other grids
        // keep their defaults.
        grid->setPopupMenu(pmCmds);
        grid->setEditTriggers(QAbstractItemView::AnyKeyPressed);
    }
    // A grid without rows has no cursor: the column a person points at is remembered, so a
    // picker can fill the first row.
    forms::rememberCurrentColumn(this, grid, lastColumn_);
    if (commands) {
        BindCommandKeys(grid);
    }
    return grid;
}

void TGridReportForm::BindCommandKeys(ui::DataGrid* grid) {
    for (QAction* a : {aAddRow, aEditRow, aDelRow, aClearCell, aCommitRow, aRefreshTable}) {
        // Only actions with a key are added, since on a grid an action serves its shortcut alone.
        if (!a->shortcut().isEmpty()) {
            grid->addAction(a);
        }
    }
}

void TGridReportForm::RememberTitlePresses(ui::DataGrid* grid) {
    // Presses land on the header's viewport, not on the header itself, so the filter goes there.
    grid->horizontalHeader()->viewport()->installEventFilter(this);
    titleGrids_.append(grid);
}

bool TGridReportForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (ui::DataGrid* g : titleGrids_) {
            // A press on another grid's header gives -1, so only the pressed grid's column is
            // remembered.
            const int column = forms::headerColumnPressed(g, watched, event);
            if (column >= 0) {
                lastColumn_[g] = column;
            }
        }
    }
    // The event is passed on, so remembering a column never swallows the click.
    return TReportForm::eventFilter(watched, event);
}

void TGridReportForm::BuildOutputButtons(const QString& xmlCaption, const QString& reportCaption,
                                         int buttonWidth) {
    const forms::OutputButtons buttons =
        forms::makeOutputButtons(this, xmlCaption, reportCaption, buttonWidth);
    pnButtons = buttons.panel;
    bbXml = buttons.xml;
    bbReport = buttons.report;
    bbCancel = buttons.cancel;
    connect(bbXml, &QPushButton::clicked, this, [this] { run([this] { bbXmlClick(); }); });
    connect(bbReport, &QPushButton::clicked, this, [this] { run([this] { bbReportClick(); }); });
}

QList<ui::ColumnSpec> TGridReportForm::DocumentColumns(int fileNameWidth) {
    return {{QStringLiteral("Doc_Series"), QStringLiteral("Серия"), 50},
            {QStringLiteral("Doc_Number"), QStringLiteral("Номер"), 100},
            {QStringLiteral("Doc_Name"), QStringLiteral("Наименование"), 300},
            {QStringLiteral("Doc_Date"), QStringLiteral("Дата"), 70},
            {QStringLiteral("File_Name"), QStringLiteral("Название файла"), fileNameWidth},
            {QStringLiteral("File_Ext"), QStringLiteral("Образ"), 40}};
}

QList<ui::ColumnSpec> TGridReportForm::PartnerColumns(int numberWidth) {
    return {{QStringLiteral("ID"), QStringLiteral("Nn"), numberWidth},
            {QStringLiteral("PartnerName"), QStringLiteral("Наименование/ФИО"), 350},
            {QStringLiteral("Inn"), QStringLiteral("ИНН"), 100},
            {QStringLiteral("PartnerOgrn"), QStringLiteral("ОГРН/СНИЛС"), 105},
            {QStringLiteral("Email"), QStringLiteral("E-mail"), 150},
            {QStringLiteral("Phone"), QStringLiteral("Телефон"), 100},
            {QStringLiteral("EmployeeName"), QStringLiteral("ФИО представителя"), 250}};
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void TGridReportForm::showEvent(QShowEvent* event) {
    TReportForm::showEvent(event);
    // Shows the window system causes (such as restoring from minimised) do not run FormShow again.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TGridReportForm::StartLoad() {
    // The load starts only once, however often StartLoad is called.
    if (!loadStarted_) {
        loadStarted_ = true;
        tmr->start();
    }
}

bool TGridReportForm::MakeHeaderRow() {
    if (headerRow_ == nullptr) {
        // Created on first use; the callbacks read the module and the header query anew at each
        // make.
        headerRow_ = new forms::HeaderRowKeeper(
            this, pnButtons, [this] { return FrameModule(); }, [this] { return HeaderQuery(); });
    }
    return headerRow_->make();
}

void TGridReportForm::done(int result) {
    // Once closed_ is set, a second done only passes to the base class and FormClose is not called
    // again.
    if (!closed_) {
        if (FrameModule() != nullptr) {
            const forms::ClosingEdits edits = forms::storeBeforeClose(this, PendingQueries());
            if (!edits.mayClose) {
                // The rows stay as typed; the person sees where the first one is and decides.
                ShowUnstored(edits.firstFailed);
                // Returns without the base done, so the dialog stays open with the rows as typed.
                return;
            }
        }
        // Set before FormClose: if FormClose fails, its error is shown and the dialog still
        // closes.
        closed_ = true;
        if (FrameModule() != nullptr) {
            try {
                FormClose();
            } catch (const std::exception& e) {
                ui::showError(this, base::messageOf(e));
            }
        }
    }
    TReportForm::done(result);
}

void TGridReportForm::StorePending(const std::vector<db::Query*>& keep) {
    if (FrameModule() == nullptr) {
        return;
    }
    std::vector<db::Query*> queries;
    for (db::Query* q : PendingQueries()) {
        // Queries the caller keeps, for example one the command posts itself, are left out of
        // storing.
        if (std::find(keep.begin(), keep.end(), q) == keep.end()) {
            queries.push_back(q);
        }
    }
    const forms::PendingEdits pending = forms::storePending(this, queries);
    if (!pending.allStored()) {
        // The person sees the row that stopped the command, as typed.
        ShowUnstored(pending.firstFailed);
        // Each failure's own message says what was not stored and what to do.
        throw base::Error(pending.failures.join(u'\n'));
    }
}

void TGridReportForm::RefreshOpen(const QList<db::Query*>& queries) {
    for (db::Query* q : queries) {
        // Closed queries and null entries are skipped, not reopened.
        if (q != nullptr && q->isOpen()) {
            q->refresh();
        }
    }
}


// ---------------------------------------------------------------------------------------------
// Row commands

void TGridReportForm::aAddRowExecute() {
    ui::DataGrid* grid = CommandGrid();
    if (grid == nullptr || grid->dataset() == nullptr) {
        return;
    }
    // The grid's pending row is stored first, so appending does not start from an unsaved row.
    forms::postGrid(grid);
    db::Query* q = grid->dataset();
    if (grid == grDocs || grid == grPartners) {
        // Passes 0 where editing passes the current row's ID.
        forms::editDictionaryRow(this, *FrameModule(),
                                 grid == grDocs ? DocumentEditor : PartnerEditor, *q, 0,
                                 *DocList());
        return;
    }
    q->append();
    grid->setFocus();
}

void TGridReportForm::aEditRowExecute() {
    ui::DataGrid* grid = CommandGrid();
    if (grid == nullptr || grid->dataset() == nullptr) {
        return;
    }
    db::Query* q = grid->dataset();
    if (grid == grDocs || grid == grPartners) {
        forms::editDictionaryRow(this, *FrameModule(),
                                 grid == grDocs ? DocumentEditor : PartnerEditor, *q,
                                 forms::valueOf(*q, QStringLiteral("ID")), *DocList());
        return;
    }
    EditCell(*grid, *q);
}

void TGridReportForm::EditCell(ui::DataGrid& grid, db::Query& q) {
    const int column = SelectedColumn(&grid);
    // No column is selected or remembered, so there is nothing to edit.
    if (column < 0) {
        return;
    }
    // Columns without a button are edited in place; a column with one runs its picker on that
    // column's field.
    if (!grid.hasButton(column)) {
        grid.startEditing();
        return;
    }
    RunPicker(grid.columns().at(column).field, q);
}

void TGridReportForm::aDelRowExecute() {
    ui::DataGrid* grid = CommandGrid();
    TdmFDac* module = FrameModule();
    // Rows of the module's document query are removed through deleteDocument, not deleteRow.
    if (grid != nullptr && module != nullptr && grid->dataset() == module->qDocs) {
        // A document that attachments use is not lost in silence.
        forms::deleteDocument(this, *module);
        return;
    }
    // Without a grid, deleteRow receives nullptr.
    forms::deleteRow(this, grid != nullptr ? grid->dataset() : nullptr);
}

void TGridReportForm::aCommitRowExecute() {
    forms::postGrid(CommandGrid());
}

void TGridReportForm::aRefreshTableExecute() {
    forms::refreshRows(CommandGrid());
}

void TGridReportForm::aCloneRowExecute() {
    forms::cloneRow(CommandGrid());
}

void TGridReportForm::aClearCellExecute() {
    forms::clearCell(CommandGrid());
}

void TGridReportForm::aFromDictionaryExecute() {
    ui::DataGrid* grid = ActiveGrid();
    if (grid != grDocs && grid != grPartners) {
        return;
    }
    // Pending edits are stored first, so the dictionary copy reads what the window shows.
    StorePending();
    forms::copyFromDictionary(this, *FrameModule(), grid->dataset(), *DocList());
}

void TGridReportForm::aToDictionaryExecute() {
    ui::DataGrid* grid = ActiveGrid();
    if (grid != grDocs && grid != grPartners) {
        return;
    }
    StorePending();
    CopyToDictionary(this, *FrameModule(), grid->dataset(), QStringLiteral("aToDictionaryExecute"));
}

// ---------------------------------------------------------------------------------------------
// Pickers

bool TGridReportForm::SelectFromTable(db::Query& DataSet, const QString& Caption,
                                      const QString& Table, const QString& KeyField, int Width) {
    return forms::selectFromTable(this, *FrameModule(), DataSet, Caption, Table, KeyField, Width);
}

void TGridReportForm::SelectForestry(db::Query& DataSet) {
    // Without the checkbox the filter flag is false.
    forms::selectForestry(this, *FrameModule(), DataSet, *HeaderQuery(),
                          cbForestryFilter != nullptr && cbForestryFilter->isChecked());
}

void TGridReportForm::SelectSubForestry(db::Query& DataSet) {
    forms::selectSubForestry(this, *FrameModule(), DataSet);
}

void TGridReportForm::SelectTract(db::Query& DataSet) {
    forms::selectTract(this, *FrameModule(), DataSet);
}

bool TGridReportForm::SelectAttachment(db::Query& DataSet) {
    return forms::selectAttachment(this, *FrameModule(), DataSet, DocumentEditor);
}

int TGridReportForm::SelectedColumn(const ui::DataGrid* grid) const {
    // The column a person last pressed is the fallback when the grid has no cursor.
    return forms::selectedColumn(grid, lastColumn_);
}
