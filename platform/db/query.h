#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <QVariantList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/error.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/write_target.h"

namespace db {

class RowStore;

// A refresh that could not read its table again (another program changed the table so that
// the query's text no longer reads it, the file is locked...): the rows read before stay shown,
// and the dataset stays as usable as it was. message() says so, with the cause.
class NotReadAgain : public base::Error {
  public:
    using base::Error::Error;
};

// A post that stored its row, after which reading the row or the table back failed (the
// re-read of refreshAfterPost or of an AfterPost handler): the row is stored and stays in the
// dataset as written, in Browse. message() says it was stored, in which file, and why the table
// was not read again; whoever only needs the row stored (a window that closes) takes it as done.
class StoredNotReadAgain : public NotReadAgain {
  public:
    using NotReadAgain::NotReadAgain;
};

// The state of a dataset.
enum class State {
    Inactive,  // closed
    Browse,    // open, no pending change
    Edit,      // the current row is being changed (values in the edit buffer)
    Insert,    // a new row is being entered (values in the edit buffer)
};

// Thrown by an event handler to cancel the operation that raised the event without a message
// (the insert that a BeforeInsert handler refuses). The operation leaves the dataset as it
// was and the exception reaches the caller, which ignores it; the UI layer catches it
// silently.
class Abort : public std::exception {
  public:
    const char* what() const noexcept override { return "operation aborted"; }
};

// The event handlers of a dataset. Each receives the dataset. A handler may run any operation
// on the same dataset (events are re-entrant: an AfterPost handler may refresh and locate). A
// handler that throws cancels what follows it: a Before handler's exception (Abort or any
// other) cancels the operation, which leaves the dataset unchanged.
struct DataSetEvents {
    using Handler = std::function<void(Query&)>;

    Handler beforeOpen, afterOpen;      // open(); AfterOpen, then AfterScroll when not empty
    Handler beforeClose, afterClose;    // close(); BeforeClose may still post the pending row
    Handler beforeInsert, onNewRecord;  // append()/insert(): BeforeInsert, BeforeScroll,
    Handler afterInsert;                //   OnNewRecord (may set fields), AfterInsert, AfterScroll
    Handler beforeEdit, afterEdit;      // edit()
    Handler beforePost, afterPost;      // post(): BeforePost may change fields
    Handler beforeCancel, afterCancel;  // cancel(); cancelling an insert also scrolls
    Handler beforeDelete, afterDelete;  // remove(): BeforeDelete, BeforeScroll, AfterDelete,
                                        //   AfterScroll
    Handler beforeScroll, afterScroll;  // any move of the cursor; AfterScroll only if it moved
    Handler beforeRefresh, afterRefresh;  // refresh()
};

struct LocateOptions {
    bool caseInsensitive = false;  // text compares without regard to case
    bool partialKey = false;       // text matches when it begins with the value
};

// A dataset over one statement text of a connection: the query component of the system.
//
// Opening runs the text (several statements run in order; the rows are those of the first
// statement that returns columns), fetches every row into memory and finalises the
// statements, so no read lock outlives open(). The record count is exact at once.
//
// Rows live in a typed column store (integers and reals unboxed, text as UTF-8), so a large
// result costs little more than its raw values; values are handed out as QVariant.
//
// Editing (append/insert/edit, then post or cancel) works in an edit buffer of the current
// row. Posting writes the row to the database at once (no cached updates):
//   - through the UpdateSql object, when one is set and has the statement; otherwise
//   - through a statement generated for the base table (updateTable(), or the origin table of
//     the key field): INSERT of the fields that were set, UPDATE of the changed fields,
//     DELETE, each by the key field (keyFields(), else the auto-increment field, else "ID");
//     only fields of the base table that are not read-only are written; the generated key of
//     a new row is read back into the auto-increment field. The UPDATE also matches the old
//     values of the fields it changes (NULL-safe, exactly as stored: type and bytes, whatever
//     the column's collation, also of text that is not UTF-8 and of text in a blob column),
//     so two users of one database each keep what they changed; when no row matches (another
//     user changed one of those values or deleted the row) the post fails with
//     kRecordChanged, the edit stays in the buffer, and the next refresh() drops it and shows
//     the row as it is stored. When the row is there as it was read and the database still
//     changed nothing (a trigger ignored the update), the post fails with kChangeIgnored
//     instead, the same way.
// A change or a delete of one row, generated or a text, writes only while the row's key (that of
// the generated statements) names that row alone in the base table, checked at the moment of
// writing; a text that changed several rows all the same is taken back. A table another program
// rebuilt without its key may hold two rows with one ID, and which of them was chosen nobody
// can tell: the post or delete then fails, naming the table, the file and the key, and nothing
// is written (a refresh drops the edit).
// An insert (generated or a text) that stored no row (a trigger ignored it) fails with
// kInsertIgnored: the row stays in Insert, and no other row's key is read back for it.
// A delete (generated or a text) that removed no row while the row is still stored (a trigger
// ignored it) fails with kDeleteIgnored, and the row stays; a row no longer stored (another
// user deleted it) leaves the dataset without a word, as the person wanted it gone.
// After a post the row holds what is stored: the changed fields the values as written, every
// other field its stored value, also where that differs from what the field shows (a DATE
// column holding "2024-01-05 00:00:00" shows a date).
// A post is all or nothing (Connection::runAtomic): a failed post, or one a trigger passed
// over, writes nothing, also not what the trigger wrote before it passed the change over; it
// raises base::Error and leaves the row in Edit/Insert with its buffer intact.
//
// Moving the cursor, refreshing and locating first settle a pending change (checkBrowseMode):
// a modified row is posted; an unmodified edit or appended row is cancelled.
//
// Observers (grids, data-aware controls, Qt models) watch the signals below; they read values
// straight from the dataset (rowCount(), value(row, field)) without copying. While controls
// are disabled (disableControls(), counted) no row/current/state signal is emitted; when the
// last enableControls() balances them, aboutToResetRows(), rowsReset(), stateChanged() and
// currentChanged() are emitted once.
//
// Thread safety: one thread. Ownership: the query owns its fields and rows; it does not own
// its connection, transaction or update object.
class Query : public QObject, private detail::AttachedDataset, private detail::FieldValues {
    Q_OBJECT
  public:
    explicit Query(QObject* parent = nullptr);
    explicit Query(Connection* connection, QObject* parent = nullptr);
    ~Query() override;

    // --- Set-up ---

    void setConnection(Connection* connection);
    Connection* connection() const { return connection_; }
    // Informational: the transaction handle the query reads and writes under (all handles
    // share the connection's one transaction).
    void setTransaction(Transaction* t) { transaction_ = t; }
    Transaction* transaction() const { return transaction_; }

    // Setting the text closes the query and recreates its parameters from the :Name markers
    // (values of names that stay are kept).
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    Params& params() { return params_; }
    const Params& params() const { return params_; }
    // REQUIRES: a parameter of that name (else base::Error).
    Param& paramByName(const QString& name) { return params_.byName(name); }

    void setUpdateSql(UpdateSql* u) { target_.setUpdateSql(u); }
    UpdateSql* updateSql() const { return target_.updateSql(); }
    // The table generated statements write; empty: the origin table of the key field (or of
    // the first field with an origin).
    void setUpdateTable(const QString& table) { target_.setUpdateTable(table); }
    const QString& updateTable() const { return target_.updateTable(); }
    // The key fields of generated statements and of refresh positioning, ';'-separated;
    // empty: the auto-increment field, else a field named "ID".
    void setKeyFields(const QString& names) { target_.setKeyFields(names); }
    const QString& keyFields() const { return target_.keyFields(); }
    // The field whose value the database generates on insert; empty: the INTEGER PRIMARY KEY
    // of the base table when the query selects it.
    void setAutoIncrementField(const QString& name) { target_.setAutoIncrementField(name); }
    const QString& autoIncrementField() const { return target_.autoIncrementField(); }
    // Computed fields (';'-separated names) that the update object's statements write: they
    // take a value like a column of the base table. The declaration belongs to the query, so
    // it holds for every open and refresh (the field metadata is read anew each time and would
    // otherwise make them read-only again). Generated statements never write them: they have
    // no column of their own to go to. Takes effect at the next open or refresh. The computed
    // columns of the update object (UpdateSql::computedColumns) are writable without it.
    void setWritableFields(const QString& names) { writableFields_ = names; }
    const QString& writableFields() const { return writableFields_; }
    // A read-only query refuses append/insert/edit/remove (base::Error). Default: false.
    void setReadOnly(bool on) { readOnly_ = on; }
    bool isReadOnly() const { return readOnly_; }
    // Re-read a posted row through refreshRecord() after each post, so computed columns are
    // current. Default: false (the system's dialogs refresh in AfterPost themselves).
    void setRefreshAfterPost(bool on) { refreshAfterPost_ = on; }
    bool refreshAfterPost() const { return refreshAfterPost_; }

    DataSetEvents events;

    // --- Opening and closing ---

    // REQUIRES: an open connection and a text. Opening an open query does nothing.
    // A failure is base::Error and leaves the query closed.
    void open();
    // Fires BeforeClose (which may post), then drops a pending change and the rows.
    void close();
    void setActive(bool on) { on ? open() : close(); }
    bool isOpen() const { return state_ != State::Inactive; }

    // Settles a pending change (an edit whose post found the row changed by another user is
    // dropped instead), runs the text again and puts the cursor back on the row with
    // the same key values (refresh keeps the position), else on the same row number (clamped).
    // Fires BeforeRefresh/AfterRefresh, no scroll events. A text that no longer reads (a column
    // it names was dropped or renamed by another program; a "Select t.*" reads the table as it
    // is now) or a file that cannot be read is NotReadAgain, and the rows read before stay.
    void refresh();
    // Re-reads the current row alone through the fetch-row statement of the update object
    // (":OLD_x" the row's values), or, without one, through the query text restricted to the
    // row's key. A row that is no longer found is base::Error. REQUIRES: Browse state.
    void refreshRecord();

    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    // A field was written since edit()/append()/insert().
    bool isModified() const { return modified_; }

    // --- Fields ---

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    // REQUIRES: 0 <= i < fieldCount().
    Field& field(int i) const { return *fields_[static_cast<size_t>(i)]; }
    // The field of that name (ignoring case), or nullptr.
    Field* findField(const QString& name) const;
    // base::Error "Поле 'X' не найдено" when there is none.
    Field& fieldByName(const QString& name) const;
    QStringList fieldNames() const;

    // --- Rows and the cursor ---

    // The rows stored (posted); a row being inserted is not counted until posted.
    int recordCount() const;
    // No stored row and no row being inserted.
    bool isEmpty() const { return recordCount() == 0 && state_ != State::Insert; }
    // The rows a view shows: recordCount(), plus the row being inserted.
    int rowCount() const;
    // The current row, 0-based in view rows; -1 when there is none.
    int currentRow() const { return current_; }
    // Record number, 1-based; 0 when there is none.
    int recNo() const { return current_ + 1; }
    // A move tried to go before the first (after the last) row, or the dataset is empty.
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }

    // Navigation. Each settles a pending change, fires BeforeScroll, moves, and fires
    // AfterScroll when the cursor moved (first/last always fire both). REQUIRES: open.
    void first();
    void last();
    void next();
    void prior();
    // Moves by n rows (clamped); the number of rows actually moved.
    int moveBy(int n);
    // Moves to a view row (clamped to the rows there are).
    void goToRow(int row);
    void setRecNo(int recNo) { goToRow(recNo - 1); }

    // Finds the first row whose fields (';'-separated names) equal the values and makes it
    // current; false (cursor unchanged, no AfterScroll) when none. Values are converted to
    // each field's kind first (a text "5" finds the integer 5 and the reverse); NULL matches
    // NULL only. Settles a pending change first.
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {}) {
        return locate(field, QVariantList{value}, options);
    }
    // The row index locate() would go to, without moving; -1 when none.
    int findRow(const QString& fields, const QVariantList& values,
                LocateOptions options = {}) const;

    // The value of any view row (the edit buffer for the row being edited or inserted), for
    // views and models. REQUIRES: 0 <= row < rowCount(), 0 <= field < fieldCount().
    QVariant value(int row, int field) const;
    QString text(int row, int field) const;

    // The cells of a stored view row exactly as stored: type and bytes, also a value that does
    // not fit its field's kind (text in a REAL column, a date with a time part, text that is not
    // UTF-8). A copy of a row is made of them, so that it stores what the row holds.
    // REQUIRES: open, 0 <= row < rowCount(), row not the one being inserted.
    std::vector<QVariant> storedCells(int row) const;
    // Writes a cell as storedCells() gives it into the edit buffer, as it is: no conversion to
    // the field's kind (Field::setValue would refuse a text in a number column). REQUIRES: Edit
    // or Insert state, a field that is not read-only (else base::Error).
    void setStoredCell(int field, const QVariant& stored);

    // --- Editing ---

    // Appends a new row at the end and makes it current (Insert state).
    void append();
    // Inserts a new row before the current one (Insert state).
    void insert();
    // Starts editing the current row; on an empty dataset it inserts a new row instead.
    // Editing already: nothing.
    void edit();
    // Writes the pending row (also an unmodified one: posting an empty new row inserts it).
    // Emits updateRecordRequested() first so editors hand in what is typed. On failure the
    // error is raised and the row stays in Edit/Insert with its buffer. What fails once the
    // row is stored (the re-read after it, an AfterPost handler) is StoredNotReadAgain, never
    // told as a post that stored nothing. REQUIRES: Edit or Insert (else base::Error).
    void post();
    // Drops the pending change; a new row disappears. Browse: nothing.
    void cancel();
    // Deletes the current row from the database and from the dataset; a row being inserted
    // is cancelled instead. REQUIRES: a current row.
    void remove();
    // post() when editing or inserting; false when there was nothing to post.
    bool postPending();
    // A modified pending row is posted, an unmodified one cancelled.
    void checkBrowseMode();

    // --- Bound views ---

    // Counted: each disable needs one enable.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

  signals:
    // The whole row set is about to be replaced / was replaced (open, close, refresh, the end
    // of disabled controls).
    void aboutToResetRows();
    void rowsReset();
    // A view row appears (a new row being inserted) / disappears (deleted, or a cancelled
    // insert).
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    // Values of a row changed (posted, written back, re-read).
    void rowChanged(int row);
    // A field of the edit buffer changed (row is the current row).
    void fieldChanged(int row, int field);
    // The cursor moved.
    void currentChanged(int row, int previous);
    void stateChanged(db::State state);
    void controlsDisabledChanged(bool disabled);
    // Emitted at the start of post(): data-aware editors write their pending text now.
    void updateRecordRequested();

  protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

  private:
    // The row and state signals are worth emitting: someone listens, and controls are enabled.
    bool heard() const { return observers_ > 0 && !controlsDisabled(); }
    friend class Field;
    struct ColumnMeta;
    using WrittenBack = QVarLengthArray<std::pair<int, QVariant>, 4>;  // field, stored value
    // The connection closes, or is going away (closed, without events).
    void closeWithConnection() override;
    void detachConnection() override;
    void closeSilently();
    Connection::Binder paramBinder() const;
    void fetch();
    void buildFields(const std::vector<ColumnMeta>& meta, const RowStore& store);
    void ensureOpen() const;
    void ensureWritable() const;
    void setState(State s);
    void emitCurrent(int previous);
    void clearBuffer();
    int storeRowOf(int viewRow) const;
    QVariant storedValue(int storeRow, int field) const;
    // The row's cells exactly as stored (what an update matches and writes back unchanged).
    std::vector<QVariant> exactRow(int storeRow) const;
    // A value read back from the database as the row store keeps it.
    QVariant cellOf(int field, QVariant exact) const;
    // A field's values (see detail::FieldValues).
    QVariant bufferOrStored(int field) const override;
    QVariant oldValueOf(int field) const override;
    void setFieldValue(int field, QVariant value) override;
    int findRowByIndexes(const std::vector<int>& fields, const QVariantList& wanted,
                         const LocateOptions& options) const;
    void enterInsert(int position);
    void discardInsert();
    void checkRequired() const;
    // Writes the returned row into the buffer; the fields written and their stored values.
    WrittenBack writeBack(const detail::ReturnedRow& row);
    void fire(const DataSetEvents::Handler& handler);
    // What a refresh that could not read tells; what a post whose reading back failed tells.
    NotReadAgain notReadAgain(const std::exception& cause) const;
    StoredNotReadAgain storedNotReadAgain(const std::exception& cause) const;

    Connection* connection_ = nullptr;
    Transaction* transaction_ = nullptr;
    QString sql_;
    Params params_;
    QString writableFields_;
    bool readOnly_ = false;
    bool refreshAfterPost_ = false;

    std::vector<std::unique_ptr<Field>> fields_;
    // Fields whose columns the statement no longer gives (index -1), kept for their holders.
    std::vector<std::unique_ptr<Field>> retiredFields_;
    std::unique_ptr<RowStore> store_;
    State state_ = State::Inactive;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    // The edit buffer: values, old values and which fields were written.
    std::vector<QVariant> buffer_;
    std::vector<QVariant> oldValues_;
    bool oldValuesSet_ = false;  // oldValues_ may hold values (an edit of a stored row began)
    // Per field: set in this edit (a byte each: read and set per value).
    std::vector<char> written_;
    bool modified_ = false;
    // The last post of this edit found the row changed or deleted by another user: a refresh
    // now drops the edit and shows the row as it is stored.
    bool conflict_ = false;
    // Why the last open failed (a damaged or locked file...), until an open succeeds: whatever
    // then asks for rows of the closed query is told that cause, not that a dataset is closed.
    std::optional<base::Error> openFailure_;
    int insertRow_ = -1;  // view row of the row being inserted
    int disableCount_ = 0;
    int observers_ = 0;        // receivers of any signal (never fewer than there are)
    int fieldObservers_ = 0;   // receivers of fieldChanged (never fewer than there are)
    int editorObservers_ = 0;  // receivers of updateRecordRequested
    // Where and how the rows are written: the post.
    detail::WriteTarget target_{*this, connection_, fields_, params_};
};

}  // namespace db
