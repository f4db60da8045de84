#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "core/dialogs/edit_dialog.h"
#include "core/forms/report_frame.h"
#include "core/forms/row_commands.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QShowEvent;
class QTimer;
class QToolBar;
class TdmFDac;

namespace db {
class Query;
}  // namespace db
namespace ui {
class DataGrid;
class DbLookupCombo;
}  // namespace ui
namespace forms {
class HeaderRowKeeper;
}  // namespace forms

// The frame every report dialog with row grids stands on: the load deferred until the window
// is visible (a short timer), the row commands with their keys, popup and toolbar, the pickers
// of the shared dictionaries, the project's documents and forest users, the buttons below the
// pages, and one way of storing what the window shows: before a command reads the project's
// rows (StorePending) and when the window closes, every pending edit is stored, each query on
// its own; a command stops on a row that cannot be stored, and at the close the failures are
// told together and the person decides whether to close without them.
//
// A dialog derives from it, builds its window, and says what it alone knows: its connection
// module, its header query, the grid a command acts on, the pickers of its columns, the queries
// a person edits (PendingQueries) and how it closes them.
//
// Ownership: the form owns its actions, menus and grids (as children); the grids let go of
// their datasets before the form's children go.
class TGridReportForm : public TReportForm {
    Q_OBJECT
  public:
    TGridReportForm(TRect TSettings::*rect, QWidget* parent = nullptr);
    ~TGridReportForm() override;

    // --- The frame's part ---
    TSettings& ModuleSettings() override;
    void SetWinScale(double factor) override;

    // The editors of documents and partners (replaceable, so tests can script them).
    TEditDialog DocumentEditor;
    TEditDialog PartnerEditor;

    // --- Components (objectName as the system names them) ---
    QToolBar* tbCmds = nullptr;
    QCheckBox* cbForestryFilter = nullptr;  // null when the dialog has none
    QMenu* pmCmds = nullptr;
    QTimer* tmr = nullptr;
    // Below the pages.
    QWidget* pnButtons = nullptr;
    QPushButton* bbXml = nullptr;
    QPushButton* bbReport = nullptr;
    QPushButton* bbCancel = nullptr;
    // The pages of the project's documents and forest users.
    QWidget* tsDocs = nullptr;
    QWidget* tsPartners = nullptr;
    ui::DataGrid* grDocs = nullptr;
    ui::DataGrid* grPartners = nullptr;
    // The header's sender and basis document.
    ui::DbLookupCombo* cbPartner = nullptr;
    ui::DbLookupCombo* cbContract = nullptr;

    QAction* aAddRow = nullptr;
    QAction* aEditRow = nullptr;
    QAction* aDelRow = nullptr;
    QAction* aCommitRow = nullptr;
    QAction* aRefreshTable = nullptr;
    QAction* aCloneRow = nullptr;
    QAction* aClearCell = nullptr;
    QAction* aFromDictionary = nullptr;
    QAction* aToDictionary = nullptr;

    // --- Handlers ---
    virtual void FormShow() = 0;
    // The load the timer starts once the window is visible.
    virtual void tmrTimer() = 0;
    // Closes the dialog's queries and writes the closing line; runs once, after every pending
    // edit was stored (or let go). An exception is shown and the window closes all the same.
    virtual void FormClose() = 0;
    // Every way of closing: what is pending is stored first; edits that cannot be stored keep
    // the window open unless the person chooses to close without them.
    void done(int result) override;
    // The print and XML buttons.
    virtual void bbReportClick() = 0;
    virtual void bbXmlClick() = 0;

    // The row commands on the grid of the shown page.
    virtual void aAddRowExecute();
    virtual void aEditRowExecute();
    virtual void aDelRowExecute();
    virtual void aCommitRowExecute();
    virtual void aRefreshTableExecute();
    virtual void aCloneRowExecute();
    virtual void aClearCellExecute();
    virtual void aFromDictionaryExecute();
    virtual void aToDictionaryExecute();

    // --- Pickers of the shared dictionaries ---
    bool SelectFromTable(db::Query& DataSet, const QString& Caption, const QString& Table,
                         const QString& KeyField, int Width);
    // The forestries of the header's subject (only the header's forestry while the forestry
    // filter is checked).
    void SelectForestry(db::Query& DataSet);
    void SelectSubForestry(db::Query& DataSet);
    void SelectTract(db::Query& DataSet);
    bool SelectAttachment(db::Query& DataSet);

    // The grid's selected column: the cursor's, or on a grid without rows the column pointed
    // at last (its cell selected, or its title pressed where the grid remembers presses); -1
    // when none.
    int SelectedColumn(const ui::DataGrid* grid) const;

    // The columns of the project's documents and forest users, as every dialog shows them.
    static QList<ui::ColumnSpec> DocumentColumns(int fileNameWidth = 300);
    static QList<ui::ColumnSpec> PartnerColumns(int numberWidth = 50);

  protected:
    // The dialog's connection module (null until it is created).
    virtual TdmFDac* FrameModule() const = 0;
    // The query of the header's one row.
    virtual db::Query* HeaderQuery() const = 0;
    // The list of the project's documents the header's contract box shows.
    virtual db::Query* DocList() const = 0;
    // The grid of the shown page: the dictionary exchange.
    virtual ui::DataGrid* ActiveGrid() const = 0;
    // The grid the row commands act on: add, edit, delete, commit, refresh, clone and clear
    // (the shown page's, unless a dialog with several grids on a page knows better).
    virtual ui::DataGrid* CommandGrid() const { return ActiveGrid(); }
    // Runs the picker of a field on the dataset; false when the field has none.
    virtual bool RunPicker(const QString& field, db::Query& DataSet) = 0;
    // The edit command on a row grid: the picker of the selected column where it has a button,
    // else the cell's editor.
    void EditCell(ui::DataGrid& grid, db::Query& q);
    // The grid of the documents' or forest users' page; nullptr for any other page.
    ui::DataGrid* SharedPageGrid(const QWidget* page) const;
    // The queries whose pending rows are stored before a command reads the project's rows and
    // when the window closes, in that order: every query of the dialog a person edits.
    virtual std::vector<db::Query*> PendingQueries() const = 0;
    // firstFailed could not be stored (the window stays open, or a command did not run): the
    // dialog may show its page.
    virtual void ShowUnstored(db::Query* firstFailed) { (void)firstFailed; }

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Runs a command; an exception ends it with the error box and the dialog stays open.
    bool run(const std::function<void()>& command);
    // Starts the deferred load, once.
    void StartLoad();
    // Makes the header's one row as the load opens the header query; false when the project
    // did not take it: the person is told, the header takes no input and the row is made as
    // soon as the project takes it (forms::HeaderRowKeeper).
    bool MakeHeaderRow();

    // The keys of the commands a dialog binds differently.
    struct CommandKeys {
        QKeySequence deleteRow;
        QKeySequence clearCell;
        // Shown beside "Очистить поле" in the menus without being bound (empty: none).
        QKeySequence clearCellShown;
    };
    // Creates the row commands (bound to the grids, not to the whole window) and their popup.
    void CreateRowCommands(const CommandKeys& keys);
    // The toolbar of the row commands with their glyphs; addRows (may be null) after the clone
    // command; the forestry filter at the end when asked for.
    void BuildCommandToolbar(QAction* addRows, bool forestryFilter);
    // A grid of the dialog whose cursor column is remembered; with commands, the popup of the
    // row commands, typing opens a cell and the commands' keys work in it.
    ui::DataGrid* MakeCommandGrid(QWidget* parent, const QString& name, bool commands = true);
    // The commands' keys work while the focus is in the grid (its in-place editors included).
    void BindCommandKeys(ui::DataGrid* grid);
    // A press on the grid's column titles makes that column the one a picker fills.
    void RememberTitlePresses(ui::DataGrid* grid);
    // The buttons below the pages (pnButtons, bbXml, bbReport, bbCancel); the print and XML
    // buttons run bbReportClick and bbXmlClick.
    void BuildOutputButtons(const QString& xmlCaption, const QString& reportCaption,
                            int buttonWidth = 0);
    // Before a command that reads the project's rows (the XML, the print, the dictionary
    // exchange, rows added from another table, a picker listing the project's own rows): what
    // the window shows is stored first, as closing stores it (forms::storePending over
    // PendingQueries, the open cell editors and the header's boxes included), so the command
    // reads what the person sees. A row that cannot be stored stops the command before it reads
    // anything: its page is shown and base::Error carries each failure's own message, one a
    // line; the row stays in editing as typed, and what was stored stays stored.
    // keep: queries whose pending row the command itself goes on with (the row a picker fills)
    // are left in editing; their open cell editors still hand in their text.
    void StorePending(const std::vector<db::Query*>& keep = {});
    // Reads every open query of the list again.
    static void RefreshOpen(const QList<db::Query*>& queries);

    bool loadStarted_ = false;

  private:
    forms::HeaderRowKeeper* headerRow_ = nullptr;
    forms::RememberedColumns lastColumn_;
    QList<ui::DataGrid*> titleGrids_;
    bool closed_ = false;
};
