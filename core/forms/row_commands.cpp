/*
 * Shared row commands of the editing dialogs over db::Query datasets and data grids: reading keys
 * and values of the current row, opening a row for writing and posting it, deleting after a
 * question, cloning a row, clearing a cell, choosing references from dictionaries through
 * SprSelect, and inserting pasted clipboard lines. The choosing helpers disable the dataset's
 * bound controls while they run, compare keys as text so that an unchanged choice writes nothing,
 * and clear the keys that depend on one they change (forestry, then subforestry, then tract).
 * Pasting sends one insert per clipboard line and names the failing line through refusePastedLine.
 */
#include "core/forms/row_commands.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include "core/dac/dm_fdac.h"
#include "core/dac/stored_files.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/dictionary_exchange.h"
#include "core/dialogs/spr_select.h"
#include "core/forms/paste.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/services.h"

namespace forms {

namespace {

const QString kDeleteRowQuestion = QStringLiteral("Вы действительно хотите удалить строку?");
const QString kDeleteRowsQuestion = QStringLiteral("Удалить внесенные ранее строки?");

// A row still being inserted is only cancelled, since it was never stored. For a stored row,
// unposted edits are dropped first, and the row is then deleted unless the dataset turned out
// empty.
void dropOrRemove(db::Query* q) {
    if (q->state() == db::State::Insert) {
        q->cancel();
        return;
    }
    q->cancel();
    if (!q->isEmpty()) {
        q->remove();
    }
}

}  // namespace

// Null and invalid variants both give "", so a NULL key and a missing key compare equal in every
// "unchanged choice" test below.
QString keyText(const QVariant& v) {
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

bool hasRows(const db::Query* q) {
    return q != nullptr && q->isOpen() && !q->isEmpty();
}

// A closed or empty dataset gives an invalid QVariant without asking for the field at all.
QVariant valueOf(const db::Query& q, const QString& field) {
    if (!q.isOpen() || q.isEmpty()) {
        return {};
    }
    return q.fieldByName(field).value();
}

QString textOf(const db::Query& q, const QString& field) {
    if (!q.isOpen() || q.isEmpty()) {
        return {};
    }
    return q.fieldByName(field).asString();
}

// An empty dataset gets a new row appended; otherwise the current row is edited. A row already in
// edit or insert keeps its unposted values.
void openForWriting(db::Query& q) {
    if (q.isEditing()) {
        return;
    }
    if (q.isEmpty()) {
        q.append();
    } else {
        q.edit();
    }
}

// The key is set, the dependent fields are cleared, and the row is posted at once, so the choice
// is stored before the call returns.
void storeChoice(db::Query& q, const QString& keyField, const QVariant& value,
                 const QStringList& clears) {
    openForWriting(q);
    q.fieldByName(keyField).setValue(value);
    for (const QString& c : clears) {
        q.fieldByName(c).clear();
    }
    q.post();
}

// A cell editor still open is committed first, so that text typed into the grid reaches the
// dataset before the post.
void postGrid(ui::DataGrid* grid) {
    if (grid == nullptr) {
        return;
    }
    if (grid->cellEditor() != nullptr) {
        grid->commitEditor();
    }
    db::Query* q = grid->dataset();
    if (q != nullptr && q->isOpen() && q->isEditing()) {
        q->post();
    }
}

// Unlike postGrid, this touches no cell editor, and it leaves an inserted row to checkBrowseMode
// instead of forcing a post.
void settleRow(db::Query* q) {
    if (q == nullptr || !q->isOpen() || !q->isEditing()) {
        return;
    }
    if (q->state() == db::State::Insert) {
        // As the grid leaves a new row: what a bound box still holds goes in first, and a row
        // nobody typed into is dropped.
        q->checkBrowseMode();
        return;
    }
    q->post();
}

// Disables every control of the owner for the object's lifetime; the destructor enables them
// again, also when an exception unwinds the scope.
AllControlsSuspended::AllControlsSuspended(QObject* owner) : owner_(owner) {
    TdmFDac::DisableAllControls(owner_);
}

AllControlsSuspended::~AllControlsSuspended() {
    TdmFDac::EnableAllControls(owner_);
}

// The map is captured by reference, so it must outlive the connection, which lasts as long as
// context does. A change to an invalid index keeps the last column remembered.
void rememberCurrentColumn(QObject* context, ui::DataGrid* grid, RememberedColumns& remembered) {
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, context,
                     [&remembered, grid](const QModelIndex& current) {
                         if (current.isValid()) {
                             remembered[grid] = current.column();
                         }
                     });
}

// Returns the logical column under a mouse press on the header's viewport, and -1 for any other
// event or widget, or for a press past the last section.
int headerColumnPressed(const ui::DataGrid* grid, const QObject* watched, const QEvent* event) {
    const QHeaderView* header = grid->horizontalHeader();
    if (event->type() != QEvent::MouseButtonPress || watched != header->viewport()) {
        return -1;
    }
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return header->logicalIndexAt(mouse->position().toPoint());
}

// A grid over an empty dataset reports no selected column, so the column remembered by
// rememberCurrentColumn is used instead. A grid with rows but no selection, or with no open
// dataset, gives -1.
int selectedColumn(const ui::DataGrid* grid, const RememberedColumns& remembered) {
    const int column = grid->selectedColumn();
    if (column >= 0) {
        return column;
    }
    const db::Query* q = grid->dataset();
    if (q != nullptr && q->isOpen() && q->isEmpty()) {
        return remembered.value(grid, -1);
    }
    return -1;
}

// When suspendControls is set, the bound controls are disabled only for the delete itself, after
// the question has been answered.
void deleteRow(QWidget* parent, db::Query* q, bool suspendControls) {
    if (!hasRows(q)) {
        return;
    }
    if (ui::services().message(parent, ui::kCaptionWarning, kDeleteRowQuestion,
                               ui::Buttons::YesNo) != ui::Answer::Yes) {
        return;
    }
    if (suspendControls) {
        dialogs::ControlsSuspended suspended(q);
        dropOrRemove(q);
    } else {
        dropOrRemove(q);
    }
}

// Lists each attachment row that names the document, e.g. id 9 used by rows 3 and 7 of
// FUR_Attachments gives two entries, "Отчет об использовании лесов, строка 3" and "…, строка 7". A
// null or invalid id gives an empty list.
QStringList documentUsers(TdmFDac& dm, const QVariant& id) {
    // The attachment tables of the documents, each under the document's title; a project made
    // before a document came has no table of it.
    static const struct {
        const char* table;
        const char* title;
    } kAttachments[] = {
        {"FUR_Attachments", "Отчет об использовании лесов"},
        {"Frp_Attachments", "Отчет о воспроизводстве лесов"},
        {"TDC_Attachments", "Таксационное описание лесосеки"},
        {"Ffs_Attachments", "Отчет об охране лесов от пожаров"},
        {"Fpt_Attachments", "Отчет о защите лесов"},
    };
    QStringList users;
    if (id.isNull() || !id.isValid()) {
        return users;
    }
    for (const auto& a : kAttachments) {
        const QString table = QString::fromLatin1(a.table);
        // The table is looked up by name case-insensitively in sqlite_master before it is queried,
        // so a missing table is skipped instead of failing the query.
        const auto exists = dm.OpenSQL(
            QStringLiteral("Select Count(*) From sqlite_master Where type = 'table' And name = "
                           ":Name Collate NoCase"),
            {}, {table});
        if (exists->field(0).asInteger() == 0) {
            continue;
        }
        // The table name is one of the list above, never a value from outside.
        const auto rows =
            dm.OpenSQL(QStringLiteral("Select ID From %s Where Attachment_ID = :ID Order By ID"),
                       {table}, {id});
        for (rows->first(); !rows->eof(); rows->next()) {
            users.append(QStringLiteral("%1, строка %2")
                             .arg(QString::fromUtf8(a.title), rows->field(0).asString()));
        }
    }
    return users;
}

void deleteDocument(QWidget* parent, TdmFDac& dm) {
    db::Query* q = dm.qDocs;
    if (!hasRows(q)) {
        return;
    }
    // A document still being inserted has no stored ID that an attachment could name, so the
    // lookup is skipped and the plain question is asked.
    const QStringList users = q->state() == db::State::Insert
                                  ? QStringList()
                                  : documentUsers(dm, valueOf(*q, QStringLiteral("ID")));
    const QString question =
        users.isEmpty() ? kDeleteRowQuestion
                        : QStringLiteral(
                              "Документ приложен как файл вложения:\n%1\n\nЕсли удалить документ, "
                              "эти вложения останутся без файла и не попадут в xml-файл. Вы "
                              "действительно хотите удалить документ?")
                              .arg(users.join(u'\n'));
    if (ui::services().message(parent, ui::kCaptionWarning, question, ui::Buttons::YesNo) !=
        ui::Answer::Yes) {
        return;
    }
    dialogs::ControlsSuspended suspended(q);
    dropOrRemove(q);
}

// Pending edits, including an open cell editor, are posted first, so the copy takes what the grid
// shows.
void cloneRow(ui::DataGrid* grid) {
    if (grid == nullptr || grid->dataset() == nullptr) {
        return;
    }
    postGrid(grid);
    db::Query* q = grid->dataset();
    if (!hasRows(q)) {
        return;
    }
    // The copy takes the cells as they are stored, also what another program stored that the
    // field would not take from a person (text in a number column), and it is whole or none:
    // a copy the database refuses is dropped, never left half entered.
    const std::vector<QVariant> cells = q->storedCells(q->currentRow());
    q->append();
    try {
        // Field 0 is never copied, and neither is any read-only field; those keep whatever append
        // gave the new row.
        for (int i = 1; i < q->fieldCount(); ++i) {
            if (!q->field(i).isReadOnly()) {
                q->setStoredCell(i, cells.at(static_cast<size_t>(i)));
            }
        }
        q->post();
    } catch (...) {
        // The new, half-filled row is dropped while it is still in insert state, and the error
        // goes on to the caller.
        if (q->state() == db::State::Insert) {
            q->cancel();
        }
        throw;
    }
}

void clearCell(ui::DataGrid* grid) {
    db::Query* q = grid != nullptr ? grid->dataset() : nullptr;
    if (!hasRows(q)) {
        return;
    }
    // No selection (-1) and column 0 both leave the row untouched.
    const int column = grid->selectedColumn();
    if (column <= 0) {
        return;
    }
    dialogs::ControlsSuspended suspended(q);
    if (!q->isEditing()) {
        q->edit();
    }
    const QString field = grid->columns().at(column).field;
    // A column with a button stores its key in the field named with "_ID" added; for example, a
    // column on "Forestry" clears "Forestry_ID".
    q->fieldByName(grid->hasButton(column) ? field + QStringLiteral("_ID") : field).clear();
    q->post();
}

void refreshRows(ui::DataGrid* grid) {
    if (grid != nullptr && grid->dataset() != nullptr && grid->dataset()->isOpen()) {
        grid->dataset()->refresh();
    }
}

// Nothing is read again when the editor returns false. Otherwise locate brings the cursor back to
// the edited row after the refresh.
void editDictionaryRow(QWidget* parent, TdmFDac& dm, const TEditDialog& editor, db::Query& rows,
                       QVariant id, db::Query& docList) {
    if (editor(parent, dm, id)) {
        // Reading the lists again shows the header's contract and partner anew too.
        rows.refresh();
        rows.locate(QStringLiteral("ID"), id);
        docList.refresh();
    }
}

// A null id means nothing was copied, and the document list is left as it was read.
void copyFromDictionary(QWidget* parent, TdmFDac& dm, const db::Query* rows, db::Query& docList) {
    const QVariant id =
        CopyFromDictionary(parent, dm, rows, QStringLiteral("aFromDictionaryExecute"));
    if (!id.isNull() && docList.isOpen()) {
        docList.refresh();
    }
}

// Returns true only when a different key was stored; a cancelled choice or the same key again
// returns false and writes nothing.
bool selectFromTable(QWidget* parent, TdmFDac& dm, db::Query& rows, const QString& caption,
                     const QString& table, const QString& keyField, int width) {
    dialogs::ControlsSuspended suspended(&rows);
    const QVariant current = valueOf(rows, keyField);
    QVariant code = current;
    if (!SprSelect(parent, caption, dm, QStringLiteral("Select ID, Content From ") + table,
                   QStringLiteral("ID"), code, QString(), QStringLiteral("Content"),
                   QStringLiteral("Content"), {width}, 1, false)) {
        return false;
    }
    if (keyText(code) == keyText(current)) {
        return false;
    }
    storeChoice(rows, keyField, code, {});
    return true;
}

// The list is filtered by the header's Subject_ID; with onlyHeaderForestry it is narrowed further
// to the header's own forestry. The filter values are passed as text.
void selectForestry(QWidget* parent, TdmFDac& dm, db::Query& rows, const db::Query& header,
                    bool onlyHeaderForestry) {
    dialogs::ControlsSuspended suspended(&rows);
    QString filter = QStringLiteral("Subject_ID = :Subject_ID");
    QVariantList values{textOf(header, QStringLiteral("Subject_ID"))};
    if (onlyHeaderForestry) {
        filter += QStringLiteral(" and ID = :ID");
        values.append(textOf(header, QStringLiteral("Forestry_ID")));
    }
    const QVariant current = valueOf(rows, QStringLiteral("Forestry_ID"));
    QVariant code = current;
    if (!SprSelect(parent, QStringLiteral("Лесничество"), dm,
                   QStringLiteral("Select ID, Content, LandType_name, ID From d_Forestries"),
                   QStringLiteral("ID"), code, filter, QStringLiteral("Content"),
                   QStringLiteral("Content"), {200, 200, 60}, 1, false, {}, values)) {
        return;
    }
    if (keyText(code) == keyText(current)) {
        return;
    }
    // A new forestry clears SubForestry_ID and Tract_ID, since they were chosen within the old
    // one.
    storeChoice(rows, QStringLiteral("Forestry_ID"), code,
                {QStringLiteral("SubForestry_ID"), QStringLiteral("Tract_ID")});
}

// Subforestries are filtered by the row's current Forestry_ID; a new choice clears Tract_ID.
void selectSubForestry(QWidget* parent, TdmFDac& dm, db::Query& rows) {
    dialogs::ControlsSuspended suspended(&rows);
    const QVariant current = valueOf(rows, QStringLiteral("SubForestry_ID"));
    QVariant code = current;
    if (!SprSelect(parent, QStringLiteral("Участковое лесничество"), dm,
                   QStringLiteral("Select ID, Content, ID From d_SubForestries"),
                   QStringLiteral("ID"), code, QStringLiteral("Forestry_ID = :Forestry_ID"),
                   QStringLiteral("Content"), QStringLiteral("Content"), {320, 60}, 1, false, {},
                   {textOf(rows, QStringLiteral("Forestry_ID"))})) {
        return;
    }
    if (keyText(code) == keyText(current)) {
        return;
    }
    storeChoice(rows, QStringLiteral("SubForestry_ID"), code, {QStringLiteral("Tract_ID")});
}

// Tracts are filtered by the row's current SubForestry_ID; nothing depends on the tract, so
// nothing else is cleared.
void selectTract(QWidget* parent, TdmFDac& dm, db::Query& rows) {
    dialogs::ControlsSuspended suspended(&rows);
    const QVariant current = valueOf(rows, QStringLiteral("Tract_ID"));
    QVariant code = current;
    if (!SprSelect(parent, QStringLiteral("Наименование урочища"), dm,
                   QStringLiteral("Select ID, Content, ID From d_Tracts"), QStringLiteral("ID"),
                   code, QStringLiteral("SubForestry_ID = :SubForestry_ID"),
                   QStringLiteral("Content"), QStringLiteral("Content"), {400, 60}, 1, false, {},
                   {textOf(rows, QStringLiteral("SubForestry_ID"))})) {
        return;
    }
    if (keyText(code) == keyText(current)) {
        return;
    }
    storeChoice(rows, QStringLiteral("Tract_ID"), code, {});
}

// Only documents with a File_Name are offered. Returns true only when a new attachment was stored.
bool selectAttachment(QWidget* parent, TdmFDac& dm, db::Query& rows, const TEditDialog& editor) {
    dialogs::ControlsSuspended suspended(&rows);
    const QVariant current = valueOf(rows, QStringLiteral("Attachment_ID"));
    QVariant code = current;
    if (!SprSelect(parent, QStringLiteral("Выбор вложения"), dm,
                   QStringLiteral("Select ID, Doc_Number, File_Name From Documents"),
                   QStringLiteral("ID"), code, QStringLiteral("not File_Name is NULL"),
                   QStringLiteral("File_Name"), QStringLiteral("File_Name"), {40, 400}, 1, false,
                   editor, {}, QStringLiteral("Documents"))) {
        return false;
    }
    if (keyText(code) == keyText(current)) {
        return false;
    }
    // One document goes into the package once: a second row of it (or of a copy the dictionary
    // exchange brought in) would file it twice.
    const int field = rows.fieldByName(QStringLiteral("Attachment_ID")).index();
    const int idField = rows.fieldByName(QStringLiteral("ID")).index();
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The current row is skipped because its value is about to be replaced; empty attachment
        // cells are skipped too.
        const QVariant other = r == rows.currentRow() ? QVariant() : rows.value(r, field);
        if (keyText(other).isEmpty()) {
            continue;
        }
        const bool same = keyText(other) == keyText(code);
        // Two different document IDs are still refused when SameStoredDocument finds they hold the
        // same stored file. The message names the other row by its ID field, not by its position.
        if (same || SameStoredDocument(dm, other.toLongLong(), code.toLongLong())) {
            const QString name = dm.GetContent(QStringLiteral("Documents"), QStringLiteral("ID"),
                                               keyText(code), QStringLiteral("File_Name"), false);
            ui::services().message(
                parent, ui::kCaptionWarning,
                (same ? QStringLiteral("Документ \"%1\" уже выбран в строке %2 вложений.")
                      : QStringLiteral("Документ \"%1\" — копия документа, уже выбранного в "
                                       "строке %2 вложений."))
                        .arg(name, rows.text(r, idField)) +
                    QStringLiteral(" Один документ прикладывается один раз."),
                ui::Buttons::Ok);
            return false;
        }
    }
    storeChoice(rows, QStringLiteral("Attachment_ID"), code, {});
    return true;
}

ui::Answer askDeleteEarlierRows(QWidget* parent) {
    return ui::services().message(parent, ui::kCaptionWarning, kDeleteRowsQuestion,
                                  ui::Buttons::YesNoCancel);
}

// Commits only when work returns normally. On any exception the transaction is rolled back if it
// is still active, and the exception is rethrown unchanged.
void inWriteTransaction(TdmFDac& dm, const std::function<void()>& work) {
    dm.trWrite->start();
    try {
        work();
        dm.trWrite->commit();
    } catch (...) {
        if (dm.trWrite->isActive()) {
            dm.trWrite->rollback();
        }
        throw;
    }
}

// The value is taken by value and passed on to pastedText.
QString pastedValue(const db::Field* field, QString value) {
    return pastedText(field, value);
}

namespace {

// The insert of pasted rows into one table: its column list and parameter markers are made
// again only when a line names other columns than the line before.
class PastedRowInsert {
  public:
    // Holds the statement arguments from one line to the next, so a paste whose lines name the
    // same columns builds them once.
    PastedRowInsert(TdmFDac& dm, const QString& table) : dm_(dm), table_(table) {}

    // line: the line's number (from 1) in the paste, by which a refusal names it.
    void insert(int line, const QStringList& names, const QVariantList& values) {
        // For example, lines naming (Name,Code), (Name,Code) and then (Name) build the arguments
        // twice; the markers are ":P1,:P2" and then ":P1".
        if (args_.isEmpty() || names != names_) {
            QString markers;
            for (qsizetype i = 1; i <= names.size(); ++i) {
                if (i > 1) {
                    markers += QLatin1Char(',');
                }
                markers += QStringLiteral(":P") + QString::number(i);
            }
            names_ = names;
            args_ = {table_, names.join(QLatin1Char(',')), markers};
        }
        // The values are bound, never written into the statement.
        dm_.ExecSQL(QStringLiteral("Insert Into %s (%s) Values(%s)"), args_, values, false);
        // Another program's trigger may pass the row over without an error (RAISE(IGNORE)):
        // a paste is all or nothing, so a line not stored refuses it.
        if (dm_.cmd->rowsAffected() < 1) {
            // A row count of 0 means the line was not stored, even though no error was raised.
            refusePastedLine(line, QStringLiteral("база данных не приняла новую запись"));
        }
    }

  private:
    TdmFDac& dm_;
    QString table_;
    QStringList names_;
    QVariantList args_;
};

}  // namespace

void insertPastedRow(TdmFDac& dm, const QString& table, int line, const QStringList& names,
                     const QVariantList& values) {
    // A fresh inserter is made on each call, so nothing is reused between calls.
    PastedRowInsert(dm, table).insert(line, names, values);
}

// Column 0 of columns takes no pasted value: clipboard cell i goes to column i + 1, and cells
// beyond the last column are ignored.
void pasteClipboardRows(TdmFDac& dm, const QString& table, const QList<ui::ColumnSpec>& columns,
                        const PastedCell& cell, const PasteRules& rules) {
    int number = 0;
    PastedRowInsert insert(dm, table);
    for (const QStringList& cells :
         clipboardRows(static_cast<int>(columns.size()) - 1, rules.trim)) {
        // The count grows for every clipboard line, also for a line that ends up skipped, so
        // refusals name the line as it was copied.
        ++number;
        if (rules.lineStart) {
            rules.lineStart();
        }
        QStringList names;
        QVariantList values;
        for (int i = 0; i < cells.size() && i + 1 < columns.size(); ++i) {
            const QString field = columns.at(i + 1).field;
            const QString title =
                columns.at(i + 1).title.isEmpty() ? field : columns.at(i + 1).title;
            QString name = field;
            QString value = cells.at(i);
            try {
                // The callback may change the field name or the value; an empty name leaves the
                // cell out of the insert.
                cell(field, name, value);
            } catch (const base::Error& e) {
                // Without refuseCellErrors, the callback's error goes on unchanged, without a line
                // number.
                if (!rules.refuseCellErrors) {
                    throw;
                }
                // The caller's transaction takes back the lines before this one.
                refusePastedLine(number, title, e.message());
            }
            if (name.isEmpty()) {
                continue;
            }
            if (rules.typedBy != nullptr) {
                try {
                    value = pastedText(rules.typedBy->findField(field), value);
                } catch (const base::Error& e) {
                    refusePastedLine(number, title, e.message());
                }
            }
            names.append(name);
            // With emptyAsNull, an empty cell is bound as NULL rather than as an empty string.
            values.append(rules.emptyAsNull && value.isEmpty() ? QVariant() : QVariant(value));
        }
        // A line with no usable cells sends no insert.
        if (names.isEmpty()) {
            continue;
        }
        insert.insert(number, names, values);
    }
}

}  // namespace forms
