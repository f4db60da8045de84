#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "core/dialogs/edit_dialog.h"
#include "core/forms/paste.h"
#include "platform/ui/data_grid.h"

class QEvent;
class QObject;
class QWidget;
class TdmFDac;

namespace db {
class Field;
class Query;
}  // namespace db
namespace ui {
enum class Answer;
}  // namespace ui

// The row commands, pickers and clipboard paste the report dialogs share on their grids. Each
// dialog decides which grid a command acts on; these do the part that is the same everywhere.
namespace forms {

// --- Rows -----------------------------------------------------------------------------------

// The text a key value is compared by: NULL and empty text alike.
QString keyText(const QVariant& v);

bool hasRows(const db::Query* q);

// A field of the current row; nothing while the dataset is closed or empty.
QVariant valueOf(const db::Query& q, const QString& field);
QString textOf(const db::Query& q, const QString& field);

// Opens the row for writing: the current row is edited, an empty dataset gets a new row.
void openForWriting(db::Query& q);

// Sets a key column to a chosen value, clears its dependants and posts.
void storeChoice(db::Query& q, const QString& keyField, const QVariant& value,
                 const QStringList& clears);

// Hands the text of an open cell editor to the dataset and posts a pending insert or edit
// (nothing without a grid).
void postGrid(ui::DataGrid* grid);

// A pending row is settled the way a person leaving it would expect: a new row nobody typed
// into is dropped, anything else is posted (a failure is raised).
void settleRow(db::Query* q);

// Suspends the display updates of every query of a window while it lives.
class AllControlsSuspended {
  public:
    explicit AllControlsSuspended(QObject* owner);
    ~AllControlsSuspended();
    AllControlsSuspended(const AllControlsSuspended&) = delete;
    AllControlsSuspended& operator=(const AllControlsSuspended&) = delete;

  private:
    QObject* owner_;
};

// --- The column a command acts on ------------------------------------------------------------
// A grid without rows has no cursor: the column a person points at is remembered, so a picker
// can fill the first row.
using RememberedColumns = QHash<const ui::DataGrid*, int>;

// Keeps the grid's current column in remembered while context lives.
void rememberCurrentColumn(QObject* context, ui::DataGrid* grid, RememberedColumns& remembered);

// For an event filter on the grid's header viewport: the column a mouse press on it points at,
// -1 for any other event or object.
int headerColumnPressed(const ui::DataGrid* grid, const QObject* watched, const QEvent* event);

// The grid's selected column; in an open grid without rows the one remembered; else -1.
int selectedColumn(const ui::DataGrid* grid, const RememberedColumns& remembered);

// --- Row commands ---------------------------------------------------------------------------

// "Вы действительно хотите удалить строку?": on Yes the current row goes. A row still being
// entered is dropped instead (the stored row the cursor falls back to is not the one meant).
// suspendControls: the bound controls rest while the row goes.
void deleteRow(QWidget* parent, db::Query* q, bool suspendControls = true);

// The documents of the project that attach the Documents row id, one line each with the
// attachment's row number ("Отчет об использовании лесов, строка 1"), in a fixed order.
QStringList documentUsers(TdmFDac& dm, const QVariant& id);

// The delete of the shared documents page: like deleteRow, but a document that attachments of
// the project use is named with them, and goes only when the user confirms that question.
void deleteDocument(QWidget* parent, TdmFDac& dm);

// Posts the grid (when it has a dataset) and appends a copy of its current row: field 0 (the ID)
// and the read-only fields (looked-up texts, totals) are left for the re-read after the post;
// every other field takes the cell exactly as stored. A copy that fails is dropped (the error
// is raised): no half row is left.
void cloneRow(ui::DataGrid* grid);

// Clears the selected cell of the current row (never the number column): a column with a
// button shows a looked-up text, so the identifier behind it ("<field>_ID") is cleared.
void clearCell(ui::DataGrid* grid);

// Reads the grid's rows again (when it has an open dataset).
void refreshRows(ui::DataGrid* grid);

// Runs the editor of a document or partner on id (0: a new one); on success the grid's rows
// and the list of documents are read again, with the edited row current.
void editDictionaryRow(QWidget* parent, TdmFDac& dm, const TEditDialog& editor, db::Query& rows,
                       QVariant id, db::Query& docList);

// "Из справочника" on the documents' or partners' rows; the list of documents is read again
// when something came.
void copyFromDictionary(QWidget* parent, TdmFDac& dm, const db::Query* rows, db::Query& docList);

// --- Pickers --------------------------------------------------------------------------------
// Each shows the list with the row's current key; a different choice is stored and posted.

// Any dictionary of "ID, Content": true when a new value was stored.
bool selectFromTable(QWidget* parent, TdmFDac& dm, db::Query& rows, const QString& caption,
                     const QString& table, const QString& keyField, int width);

// The forestries of the header's subject; onlyHeaderForestry narrows them to the header's
// forestry (none while the header has none). A new one clears the subforestry and the tract.
void selectForestry(QWidget* parent, TdmFDac& dm, db::Query& rows, const db::Query& header,
                    bool onlyHeaderForestry);

// The subforestries of the row's forestry; a new one clears the tract.
void selectSubForestry(QWidget* parent, TdmFDac& dm, db::Query& rows);

// The tracts of the row's subforestry.
void selectTract(QWidget* parent, TdmFDac& dm, db::Query& rows);

// The project's documents with a file, with their editor: true when a new one was stored.
bool selectAttachment(QWidget* parent, TdmFDac& dm, db::Query& rows, const TEditDialog& editor);

// --- Rows added from elsewhere --------------------------------------------------------------

// "Удалить внесенные ранее строки?": Yes, No or Cancel.
ui::Answer askDeleteEarlierRows(QWidget* parent);

// Runs work in the module's write transaction: the deletion and the rows that replace them
// stand or fall together, so a failed copy or pasted line leaves the table as it was.
void inWriteTransaction(TdmFDac& dm, const std::function<void()>& work);

// A pasted text made fit for the field it goes to, read as a typed value is (pastedText):
// base::Error when it cannot be. Unchanged without a field.
QString pastedValue(const db::Field* field, QString value);

// Inserts the line-th pasted row (from 1): names are the table's columns, values are bound in
// their order. A row the database passes over (another program's trigger ignores it) refuses
// the paste by its line (base::Error); run it in the paste's transaction.
void insertPastedRow(TdmFDac& dm, const QString& table, int line, const QStringList& names,
                     const QVariantList& values);

// One pasted cell: the grid column's field comes in with the cell's text as name and value;
// the function turns them into the table column and the value stored there. A name left empty
// means the table has no column for it: the cell is passed over.
using PastedCell = std::function<void(const QString& field, QString& name, QString& value)>;

// Where a grid's paste differs from the plain one; the defaults are the plain paste.
struct PasteRules {
    // How a cell is trimmed before it is read (nullptr: of blanks and control characters up
    // to the space, trimValue).
    QString (*trim)(const QString& cell) = nullptr;
    // The query whose fields the cells are read by after the cell function, as typed values
    // are (pastedText): a cell that cannot be read refuses the line. Without it the cell
    // function reads them itself.
    const db::Query* typedBy = nullptr;
    // A failure of the cell function refuses the line with its number and column; false lets
    // it go out as it was raised.
    bool refuseCellErrors = true;
    // An empty cell is stored as NULL rather than as an empty text.
    bool emptyAsNull = false;
    // Called before the first cell of every line (a PastedPlaces' newLine).
    std::function<void()> lineStart{};
};

// Inserts a row into table for each line of the clipboard (clipboardRows): cell i goes to the
// grid's column i + 1 (column 0, the row's number, takes none); a line that fills no column is
// passed over. A cell that cannot be stored refuses the paste with the line and the column's
// title (refusePastedLine), and so does a line the database does not store; run it in a
// transaction so the lines before it go too.
void pasteClipboardRows(TdmFDac& dm, const QString& table, const QList<ui::ColumnSpec>& columns,
                        const PastedCell& cell, const PasteRules& rules = {});

}  // namespace forms
