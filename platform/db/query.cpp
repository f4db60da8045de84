/*
 * Implements a dataset over one SQLite statement. fetch() runs the text with its parameters,
 * copies every row into a RowStore and rebuilds the Field objects from the column metadata,
 * keeping each field's identity by name across reopens. Navigation moves current_ among the rows.
 * edit(), insert() and append() fill buffer_ (and oldValues_ for a stored row), which the fields
 * read and write through the FieldValues interface this class implements. post() hands the buffer
 * to target_ to write and then copies the written values into the store, and cancel(), remove()
 * and refresh() keep the store, the buffer and the current row in step. Each step fires the
 * DataSetEvents handlers in a fixed before/after order and emits model signals unless controls are
 * disabled.
 */
#include "platform/db/query.h"

#include <sqlite3.h>

#include <QMetaMethod>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/db/row_store.h"
#include "platform/db/sqlite_util.h"
#include "platform/db/statement.h"

namespace db {

// What the statement reports about one column, gathered during fetch() before the fields are
// built: the name, the declared type, the origin table, column and database, and the kind that
// declaredKind reads from the declared type.
struct Query::ColumnMeta {
    QString name;
    QString declType;
    QString table;
    QString column;
    QString database;
    detail::DeclaredKind kind;
};

namespace {

// SQLite returns null for the origin of a computed column or for a missing declared type. That
// becomes an empty text, which later code reads as "none" (isComputed() tests the origin column
// for emptiness).
QString fromUtf8(const char* s) {
    return s != nullptr ? QString::fromUtf8(s) : QString();
}

// Undecided lets the store choose a kind from the values it receives, and buildFields() then reads
// that choice back. Date, DateTime and Text all end up as text columns in the store.
ColumnData::Kind storeKindOf(const detail::DeclaredKind& k) {
    if (!k.known) {
        return ColumnData::Kind::Undecided;
    }
    switch (k.type) {
        case FieldType::Integer:
            return ColumnData::Kind::Integer;
        case FieldType::Float:
            return ColumnData::Kind::Real;
        case FieldType::Blob:
            return ColumnData::Kind::Blob;
        default:
            return ColumnData::Kind::Text;
    }
}

// Equality of two field values of one field.
bool sameValue(const Field& f, const QVariant& cell, const QVariant& wanted,
               const LocateOptions& options) {
    // NULL matches only NULL, whatever the options say.
    if (wanted.isNull() || cell.isNull()) {
        return wanted.isNull() && cell.isNull();
    }
    // Shown text is compared only when an option asks for it, so partialKey with "Smi" matches a
    // cell "Smith", and caseInsensitive alone needs the whole text to be equal.
    const bool text = cell.typeId() == QMetaType::QString || f.type() == FieldType::Text;
    if (text && (options.caseInsensitive || options.partialKey)) {
        const QString a = f.textOf(cell);
        const QString b = f.textOf(wanted);
        const Qt::CaseSensitivity cs =
            options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return options.partialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
    }
    // Numbers compare across types, so an integer 2 equals a double 2.0. Two integers compare as
    // qlonglong, so large values are not rounded through a double.
    if (numberKind(cell) != NumberKind::None && numberKind(wanted) != NumberKind::None) {
        if (isIntegerValue(cell) && isIntegerValue(wanted)) {
            return cell.toLongLong() == wanted.toLongLong();
        }
        return cell.toDouble() == wanted.toDouble();
    }
    // Values of one type use QVariant equality, and mixed types fall back to comparing their shown
    // text (a QDate against its shown text, for instance).
    if (cell.typeId() == wanted.typeId()) {
        return cell == wanted;
    }
    return f.textOf(cell) == f.textOf(wanted);
}

}  // namespace

// --- Life ---

Query::Query(QObject* parent) : QObject(parent) {}

// Goes through setConnection() so that this query is attached to the connection.
Query::Query(Connection* connection, QObject* parent) : QObject(parent) {
    setConnection(connection);
}

// Unregisters this query from the connection it was attached to in setConnection().
Query::~Query() {
    if (connection_ != nullptr) {
        connection_->detach(this);
    }
}

// The order matters: the query is closed while the old connection still holds it, then detached
// from the old connection, then attached to the new one. Passing the current connection changes
// nothing and keeps the query open.
void Query::setConnection(Connection* connection) {
    if (connection == connection_) {
        return;
    }
    close();
    if (connection_ != nullptr) {
        connection_->detach(this);
    }
    connection_ = connection;
    if (connection_ != nullptr) {
        connection_->attach(this);
    }
}

// If a close handler throws, the query may still be open: closeSilently() then closes it without
// handlers, and the original error is passed on.
void Query::closeWithConnection() {
    try {
        close();
    } catch (...) {
        closeSilently();
        throw;
    }
}

// Closes without firing handlers and forgets the connection. Unlike setConnection(), it does not
// call detach on that connection.
void Query::detachConnection() {
    closeSilently();
    connection_ = nullptr;
}

// Forgets the remembered open failure, so ensureOpen() reports a plain closed dataset until the
// next open(). The parameters are parsed again and keep the values of names that stay in the text.
void Query::setSql(const QString& sql) {
    close();
    openFailure_.reset();
    sql_ = sql;
    params_.parse(sql);
}

void Query::fire(const DataSetEvents::Handler& handler) {
    if (handler) {
        const DataSetEvents::Handler copy = handler;  // the handler may replace itself
        copy(*this);
    }
}

// After a failed open(), the failure that open() remembered is thrown again, so a read of a value
// tells why the data is missing instead of just saying the dataset is closed.
void Query::ensureOpen() const {
    if (state_ == State::Inactive) {
        if (openFailure_) {
            throw *openFailure_;
        }
        // The dataset's name is the program's own: for the log, not for the user.
        throw base::Error(QStringLiteral("Данные не прочитаны из базы данных."),
                          QStringLiteral("Набор данных '%1' закрыт").arg(objectName()));
    }
}

void Query::ensureWritable() const {
    if (readOnly_) {
        throw base::Error(QStringLiteral("Набор данных '%1' только для чтения").arg(objectName()));
    }
}

// Emits only on a real change, and only when heard().
void Query::setState(State s) {
    if (state_ == s) {
        return;
    }
    state_ = s;
    if (heard()) {
        emit stateChanged(s);
    }
}

// Emits only when the current row really moved.
void Query::emitCurrent(int previous) {
    if (heard() && previous != current_) {
        emit currentChanged(current_, previous);
    }
}

void Query::clearBuffer() {
    // Emptied in place: the next row's edit takes the same buffers. The old values are set
    // only by an edit of a stored row.
    for (std::vector<QVariant>* values : {&buffer_, &oldValues_}) {
        // oldValues_ is set only by edit(), so when it is unset it already holds NULLs and is
        // skipped.
        if (values == &oldValues_ && !oldValuesSet_) {
            continue;
        }
        for (QVariant& v : *values) {
            if (v.isValid()) {
                v.clear();
            }
        }
    }
    oldValuesSet_ = false;
    written_.clear();
    modified_ = false;
    conflict_ = false;
    // insertRow_ -1 together with state_ leaving Insert means no pending new row; storeRowOf() and
    // value() test both.
    insertRow_ = -1;
}

// --- Opening ---

Connection::Binder Query::paramBinder() const {
    // Looks up each marker the statement reports by its name (the position is ignored). A name
    // missing from params_ gives nullptr.
    return [this](int, QByteArrayView name) -> const QVariant* {
        const Param* p = params_.find(QString::fromUtf8(name));
        return p != nullptr ? &p->value() : nullptr;
    };
}

// The metadata and the rows are gathered in locals and moved into store_ only after buildFields()
// has succeeded. A failing run therefore leaves the earlier rows and fields in place, which
// refresh() relies on.
void Query::fetch() {
    if (connection_ == nullptr || !connection_->isOpen()) {
        throw base::Error(QStringLiteral("Нет соединения с базой данных"));
    }
    if (sql_.trimmed().isEmpty()) {
        throw base::Error(QStringLiteral("Текст запроса '%1' пуст").arg(objectName()));
    }
    std::vector<ColumnMeta> meta;
    auto store = std::make_unique<RowStore>();
    // Stays false when the column callback never runs, and the check after the run turns that into
    // an error.
    bool haveColumns = false;
    connection_->run(
        sql_.toUtf8(), paramBinder(),
        [&](sqlite3_stmt* s) {
            haveColumns = true;
            const int n = sqlite3_column_count(s);
            // The first store is only a placeholder, replaced here by one that has the statement's
            // column count.
            store = std::make_unique<RowStore>(n);
            for (int i = 0; i < n; ++i) {
                ColumnMeta m{fromUtf8(sqlite3_column_name(s, i)),
                             fromUtf8(sqlite3_column_decltype(s, i)),
                             fromUtf8(sqlite3_column_table_name(s, i)),
                             fromUtf8(sqlite3_column_origin_name(s, i)),
                             fromUtf8(sqlite3_column_database_name(s, i)),
                             {}};
                m.kind = detail::declaredKind(m.declType);
                // The second argument is true only for a column whose declared type reads as Text.
                store->column(i).setup(storeKindOf(m.kind),
                                       m.kind.known && m.kind.type == FieldType::Text);
                meta.push_back(std::move(m));
            }
        },
        [&](sqlite3_stmt* s) { store->appendFrom(s); });
    if (!haveColumns) {
        throw base::Error(QStringLiteral("Запрос не вернул набор данных"));
    }
    buildFields(meta, *store);
    store_ = std::move(store);
}

void Query::buildFields(const std::vector<ColumnMeta>& meta, const RowStore& store) {
    // The names the fields take, a repeated column name with "_1", "_2", ...
    std::vector<QString> names;
    names.reserve(meta.size());
    QSet<QString> used;
    for (const ColumnMeta& m : meta) {
        QString name = m.name;
        // The suffix is always added to the original name, never stacked. Columns ID, Name, ID, id
        // become ID, Name, ID_1 and id_2, because "id_1" is upper-cased to ID_1, which is already
        // taken.
        for (int k = 1; used.contains(name.toUpper()); ++k) {
            name = m.name + u'_' + QString::number(k);
        }
        used.insert(name.toUpper());
        names.push_back(std::move(name));
    }
    // When the raw column names match place by place, the existing Field objects are reused as
    // they are, and only their metadata is refreshed below.
    bool keep = fields_.size() == meta.size();
    for (size_t i = 0; keep && i < meta.size(); ++i) {
        keep = fields_[i]->columnName_ == meta[i].name;
    }
    if (!keep) {
        // Another program changed the table ("Select x.*" gives another column list): each
        // field stays the field of its column wherever that column went, so that code holding
        // a field since the open reads the same column; the field of a column that is gone
        // stays alive, standing for no column.
        std::vector<std::unique_ptr<Field>> old = std::move(fields_);
        fields_.clear();
        for (size_t i = 0; i < meta.size(); ++i) {
            // Old fields are matched by their de-duplicated name, ignoring case. A field that is
            // taken leaves a null slot behind, so each old field goes to only one column.
            auto same = std::find_if(old.begin(), old.end(), [&](const auto& f) {
                return f && f->name_.compare(names[i], Qt::CaseInsensitive) == 0;
            });
            if (same != old.end()) {
                fields_.push_back(std::move(*same));
                fields_.back()->index_ = static_cast<int>(i);
            } else {
                // A column that no old field names gets a new Field, reading and writing through
                // this query.
                fields_.push_back(
                    std::unique_ptr<Field>(new Field(this, this, static_cast<int>(i))));
            }
        }
        // Fields left over lose their column (index -1) but stay alive in retiredFields_, so
        // pointers that code still holds do not dangle.
        for (auto& f : old) {
            if (f) {
                f->index_ = -1;
                retiredFields_.push_back(std::move(f));
            }
        }
    }
    target_.reset();
    for (size_t i = 0; i < meta.size(); ++i) {
        Field& f = *fields_[i];
        const ColumnMeta& m = meta[i];
        f.columnName_ = m.name;
        f.name_ = names[i];
        f.declType_ = m.declType;
        f.originTable_ = m.table;
        f.originColumn_ = m.column;
        const detail::DeclaredKind& k = m.kind;
        // Without a declared type, the field's type follows the kind the store settled from the
        // fetched values: integers and reals mixed give Real, and all NULL gives Text.
        f.typeFromValues_ = !k.known;
        f.size_ = k.size;
        if (k.known) {
            f.type_ = k.type;
        } else {
            switch (store.column(static_cast<int>(i)).kind()) {
                case ColumnData::Kind::Integer:
                    f.type_ = FieldType::Integer;
                    break;
                case ColumnData::Kind::Real:
                    f.type_ = FieldType::Float;
                    break;
                case ColumnData::Kind::Blob:
                    f.type_ = FieldType::Blob;
                    break;
                default:
                    f.type_ = FieldType::Text;
                    break;
            }
        }
        // Key, auto-increment and required flags are reset at every build, then set again from the
        // table metadata when the column has an origin.
        f.key_ = false;
        f.autoInc_ = false;
        f.required_ = false;
        if (!m.column.isEmpty()) {
            const char* decl = nullptr;
            const char* coll = nullptr;
            int notNull = 0;
            int pk = 0;
            int autoinc = 0;
            const QByteArray db = m.database.toUtf8();
            const QByteArray table = m.table.toUtf8();
            const QByteArray column = m.column.toUtf8();
            if (sqlite3_table_column_metadata(connection_->handle(), db.constData(),
                                              table.constData(), column.constData(), &decl, &coll,
                                              &notNull, &pk, &autoinc) == SQLITE_OK) {
                // If the metadata call fails, key_ and autoInc_ stay false. The declared type must
                // be exactly INTEGER after trimming and upper-casing: a key declared "int" gives
                // "INT", which is not auto-increment.
                f.key_ = pk != 0;
                // The INTEGER PRIMARY KEY is the row id: the database generates it.
                f.autoInc_ = pk != 0 && QString::fromUtf8(decl).trimmed().toUpper() == u"INTEGER";
            }
        }
    }
    // An auto-increment field named by target_ replaces the metadata's choice for every field, so
    // an INTEGER PRIMARY KEY with another name stops counting as auto-increment.
    if (const QString& autoInc = target_.autoIncrementField(); !autoInc.isEmpty()) {
        for (auto& f : fields_) {
            f->autoInc_ = f->name_.compare(autoInc, Qt::CaseInsensitive) == 0;
        }
    }
    const QString base = target_.baseTable();
    QStringList declared;
    // Writable names come from the ';'-separated writableFields_ and from the computed columns of
    // the update statement.
    for (const QString& name : writableFields_.split(u';', Qt::SkipEmptyParts)) {
        declared.append(name.trimmed());
    }
    if (const UpdateSql* updateSql = target_.updateSql()) {
        for (const UpdateSql::ComputedColumn& c : updateSql->computedColumns) {
            declared.append(c.field);
        }
    }
    for (auto& fp : fields_) {
        Field& f = *fp;
        // Without a base table, every field is read-only unless it is declared writable.
        f.readOnly_ = f.isComputed() || base.isEmpty() ||
                      f.originTable_.compare(base, Qt::CaseInsensitive) != 0;
        // A field made writable only by declaration skips the check below, so it is never
        // required.
        if (f.readOnly_ && declared.contains(f.name_, Qt::CaseInsensitive)) {
            f.readOnly_ = false;
            continue;
        }
        // Only writable fields that are not auto-increment can be required, and the connection's
        // column info decides whether they are.
        if (!f.readOnly_ && !f.autoInc_) {
            const Connection::ColumnInfo info =
                connection_->columnInfo(f.originTable_, f.originColumn_);
            f.required_ = info.notNull && !info.hasDefault && !info.primaryKey;
        }
    }
}

void Query::open() {
    if (isOpen()) {
        return;
    }
    // beforeOpen runs before any view hears of a reset.
    fire(events.beforeOpen);
    if (!controlsDisabled()) {
        // aboutToResetRows is paired with rowsReset on every path below, the failing ones
        // included, so views never stay halfway through a reset.
        emit aboutToResetRows();
    }
    try {
        fetch();
    } catch (const base::Error& e) {
        // Only a base::Error is remembered for ensureOpen(); other exceptions just pass on.
        openFailure_ = e;
        if (!controlsDisabled()) {
            emit rowsReset();
        }
        throw;
    } catch (...) {
        if (!controlsDisabled()) {
            emit rowsReset();
        }
        throw;
    }
    openFailure_.reset();
    clearBuffer();
    const int previous = current_;
    current_ = store_->rowCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = store_->rowCount() == 0;
    // state_ is set directly, not through setState(), so that stateChanged goes out after
    // rowsReset and only while controls are enabled.
    state_ = State::Browse;
    if (!controlsDisabled()) {
        emit rowsReset();
        emit stateChanged(state_);
    }
    emitCurrent(previous);
    fire(events.afterOpen);
    // An afterOpen handler may have closed or emptied the dataset, so afterScroll fires only when
    // there is a row to scroll to.
    if (isOpen() && !isEmpty()) {
        fire(events.afterScroll);
    }
}

// Fires no handlers and drops any pending edit. fields_ is kept, so the fields keep their identity
// across a reopen.
void Query::closeSilently() {
    if (!isOpen()) {
        return;
    }
    if (!controlsDisabled()) {
        emit aboutToResetRows();
    }
    const int previous = current_;
    store_.reset();
    clearBuffer();
    current_ = -1;
    bof_ = eof_ = true;
    state_ = State::Inactive;
    if (!controlsDisabled()) {
        emit rowsReset();
        emit stateChanged(state_);
    }
    emitCurrent(previous);
}

void Query::close() {
    if (!isOpen()) {
        return;
    }
    fire(events.beforeClose);
    // The beforeClose handler may already have closed the dataset, and afterClose then does not
    // fire.
    if (!isOpen()) {
        return;  // the handler closed it
    }
    closeSilently();
    fire(events.afterClose);
}

// --- Fields ---

Field* Query::findField(const QString& name) const {
    return detail::findField(fields_, name);
}

Field& Query::fieldByName(const QString& name) const {
    if (Field* f = findField(name)) {
        return *f;
    }
    throw base::Error(QStringLiteral("Поле '%1' не найдено").arg(name));
}

QStringList Query::fieldNames() const {
    QStringList names;
    for (const auto& f : fields_) {
        names.append(f->name_);
    }
    return names;
}

// --- Rows ---

int Query::recordCount() const {
    // A closed dataset counts 0 rows.
    return store_ ? store_->rowCount() : 0;
}

int Query::rowCount() const {
    // A pending new row counts as a row, although the store does not hold it yet.
    return recordCount() + (state_ == State::Insert ? 1 : 0);
}

// View rows after the pending new row sit one lower in the store: with insertRow_ 2, view row 3 is
// store row 2. The new row's own index is passed through unchanged, and callers keep it away from
// the store.
int Query::storeRowOf(int viewRow) const {
    return (state_ == State::Insert && viewRow > insertRow_) ? viewRow - 1 : viewRow;
}

QVariant Query::storedValue(int storeRow, int field) const {
    const Field& f = *fields_[static_cast<size_t>(field)];
    const ColumnData& column = store_->column(field);
    // Most cells are already what their field shows (an integer of an integer field, a real
    // of a float field, UTF-8 text of a text field): they skip the conversion.
    const ColumnData::Kind kind = column.kind();
    const FieldType type = f.type();
    if (((kind == ColumnData::Kind::Integer && type == FieldType::Integer) ||
         (kind == ColumnData::Kind::Real && type == FieldType::Float) ||
         (kind == ColumnData::Kind::Text && type == FieldType::Text)) &&
        column.plainAt(storeRow)) {
        return column.get(storeRow);
    }
    return f.fromStored(column.get(storeRow));
}

// Gives the cells exactly as stored, without conversion. Out-of-range rows and the pending new row
// are errors.
std::vector<QVariant> Query::storedCells(int row) const {
    ensureOpen();
    if (row < 0 || row >= rowCount() || (state_ == State::Insert && row == insertRow_)) {
        throw base::Error(QStringLiteral("Набор данных '%1': нет сохраненной строки %2")
                              .arg(objectName())
                              .arg(row));
    }
    return exactRow(storeRowOf(row));
}

// Puts an already stored-form value into the edit buffer, bypassing the field's conversion but not
// its read-only rule. setFieldValue() still requires Edit or Insert state.
void Query::setStoredCell(int field, const QVariant& stored) {
    ensureOpen();
    const Field& f = *fields_.at(static_cast<size_t>(field));
    if (f.readOnly_) {
        throw base::Error(QStringLiteral("Поле '%1' не может быть изменено").arg(f.name_));
    }
    setFieldValue(field, stored);
}

// The row's cells exactly as the store keeps them, before any field conversion. These are the
// values that find the row in the database for modify, remove and readRow.
std::vector<QVariant> Query::exactRow(int storeRow) const {
    std::vector<QVariant> values(static_cast<size_t>(fieldCount()));
    for (size_t f = 0; f < values.size(); ++f) {
        values[f] = store_->get(storeRow, static_cast<int>(f));
    }
    return values;
}

// Returns the value in the form the store keeps for this field, so the store holds what a fetch
// would have put there.
QVariant Query::cellOf(int field, QVariant exact) const {
    // Numbers in a text column are kept as their text, as the fetch keeps them.
    const Field& f = *fields_[static_cast<size_t>(field)];
    // A number returned for a declared text column passes through fromStored() and then
    // toStored(), which stores it in the text column's form, as a fetch would have kept it.
    if (f.type_ == FieldType::Text && !f.typeFromValues_ && numberKind(exact) != NumberKind::None) {
        return f.toStored(f.fromStored(std::move(exact)));
    }
    return exact;
}

QVariant Query::value(int row, int field) const {
    ensureOpen();
    // The pending new row, and the current row while it is edited, read from the buffer. Every
    // other row reads from the store after the index shift.
    if ((state_ == State::Insert && row == insertRow_) ||
        (state_ == State::Edit && row == current_)) {
        return buffer_[static_cast<size_t>(field)];
    }
    return storedValue(storeRowOf(row), field);
}

QString Query::text(int row, int field) const {
    return fields_[static_cast<size_t>(field)]->textOf(value(row, field));
}

QVariant Query::bufferOrStored(int field) const {
    ensureOpen();
    // No current row (an empty dataset) gives NULL.
    if (current_ < 0) {
        return QVariant();
    }
    if (isEditing()) {
        return buffer_[static_cast<size_t>(field)];
    }
    return storedValue(current_, field);
}

QVariant Query::oldValueOf(int field) const {
    ensureOpen();
    if (current_ < 0) {
        return QVariant();
    }
    // While editing, this is the value from the start of the edit. A new row's old values are all
    // NULL.
    if (isEditing()) {
        return oldValues_[static_cast<size_t>(field)];
    }
    return storedValue(current_, field);
}

void Query::setFieldValue(int field, QVariant value) {
    ensureOpen();
    if (!isEditing()) {
        throw base::Error(
            QStringLiteral("Набор данных '%1' не в режиме редактирования").arg(objectName()));
    }
    const auto f = static_cast<size_t>(field);
    // written_ records which fields were assigned, for the EditBuffer that post() hands to
    // target_. Assigning any field, even to its old value, makes modified_ true, so
    // checkBrowseMode() will post the row.
    buffer_[f] = std::move(value);
    written_[f] = 1;
    modified_ = true;
    if (!controlsDisabled()) {
        if (fieldObservers_ > 0) {
            emit fieldChanged(current_, field);
        }
    }
}

// --- Navigation ---

void Query::first() {
    ensureOpen();
    // checkBrowseMode() may post or cancel a pending edit, and cancelling an untouched new row
    // changes rowCount(), so the counts are taken only afterwards.
    checkBrowseMode();
    fire(events.beforeScroll);
    const int previous = current_;
    current_ = rowCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rowCount() == 0;
    emitCurrent(previous);
    fire(events.afterScroll);
}

void Query::last() {
    ensureOpen();
    checkBrowseMode();
    fire(events.beforeScroll);
    const int previous = current_;
    // An empty dataset gives -1 here.
    current_ = rowCount() - 1;
    eof_ = true;
    bof_ = rowCount() == 0;
    emitCurrent(previous);
    fire(events.afterScroll);
}

int Query::moveBy(int n) {
    ensureOpen();
    checkBrowseMode();
    fire(events.beforeScroll);
    const int count = rowCount();
    // An empty dataset fires beforeScroll but not afterScroll.
    if (count == 0) {
        bof_ = eof_ = true;
        return 0;
    }
    const int previous = current_;
    // The sum is taken in 64 bits, so an n near the int limits cannot overflow. With current 3, 5
    // rows and n 4, wanted is 7, the target is 4, eof becomes true and the method returns 1.
    const qint64 wanted = static_cast<qint64>(current_) + n;
    const int target = static_cast<int>(std::clamp<qint64>(wanted, 0, count - 1));
    if (n > 0) {
        bof_ = false;
        eof_ = wanted > count - 1;
    } else if (n < 0) {
        eof_ = false;
        bof_ = wanted < 0;
    }
    current_ = target;
    // A move that lands on the same row (already at an end) fires no afterScroll.
    if (current_ != previous) {
        emitCurrent(previous);
        fire(events.afterScroll);
    }
    return current_ - previous;
}

void Query::next() {
    moveBy(1);
}

void Query::prior() {
    moveBy(-1);
}

void Query::goToRow(int row) {
    ensureOpen();
    // The pending new row is noted before checkBrowseMode() may cancel or post it, and the
    // recordCount() comparison below tells the two apart, since a post adds a stored row. With an
    // untouched new row at 2 cancelled, a request for row 5 goes to 4.
    const bool pendingInsert = state_ == State::Insert;
    const int pending = insertRow_;
    const int storedBefore = recordCount();
    checkBrowseMode();
    if (pendingInsert && recordCount() == storedBefore && row > pending) {
        --row;  // the untouched new row was cancelled: the rows after it moved up
    }
    fire(events.beforeScroll);
    const int count = rowCount();
    const int previous = current_;
    // bof and eof are both true only for an empty dataset.
    current_ = count == 0 ? -1 : std::clamp(row, 0, count - 1);
    bof_ = count == 0;
    eof_ = count == 0;
    if (current_ != previous) {
        emitCurrent(previous);
        fire(events.afterScroll);
    }
}

// Scans the view rows in order, the pending new row included (value() reads it from the buffer),
// and returns the first row that matches, or -1. An empty field list matches row 0 whenever there
// is a row.
int Query::findRowByIndexes(const std::vector<int>& fields, const QVariantList& wanted,
                            const LocateOptions& options) const {
    const int count = rowCount();
    for (int row = 0; row < count; ++row) {
        bool all = true;
        for (size_t i = 0; all && i < fields.size(); ++i) {
            const Field& f = *fields_[static_cast<size_t>(fields[i])];
            all = sameValue(f, value(row, fields[i]), wanted[static_cast<qsizetype>(i)], options);
        }
        if (all) {
            return row;
        }
    }
    return -1;
}

int Query::findRow(const QString& fields, const QVariantList& values, LocateOptions options) const {
    ensureOpen();
    const QStringList names = detail::splitNames(fields);
    if (names.size() != values.size()) {
        throw base::Error(QStringLiteral("Число полей и значений поиска не совпадает"));
    }
    std::vector<int> indexes;
    QVariantList wanted;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Field& f = fieldByName(names[i]);
        indexes.push_back(f.index());
        // With text options, the wanted text is kept as typed, so partial and case-blind matching
        // compare it as text. Otherwise it is converted to the field's kind first, so "5" matches
        // an integer 5.
        const bool asText =
            (options.caseInsensitive || options.partialKey) && f.type() == FieldType::Text;
        try {
            wanted.append(asText || values[i].isNull() ? values[i] : f.toFieldValue(values[i]));
        } catch (const base::Error&) {
            return -1;  // a value the field cannot hold matches no row
        }
    }
    return findRowByIndexes(indexes, wanted, options);
}

bool Query::locate(const QString& fields, const QVariantList& values, LocateOptions options) {
    ensureOpen();
    // A pending edit is settled before the search, because cancelling a new row shifts the rows
    // that follow it.
    checkBrowseMode();
    const int row = findRow(fields, values, options);
    if (row < 0) {
        return false;
    }
    fire(events.beforeScroll);
    const int previous = current_;
    // Keeps the found row within the row count.
    current_ = std::min(row, rowCount() - 1);
    bof_ = eof_ = false;
    emitCurrent(previous);
    fire(events.afterScroll);
    return true;
}

// --- Editing ---

void Query::enterInsert(int position) {
    // A new row starts from NULL buffers sized to the current field count. The old vectors are
    // reused when their size still fits, and reset when the field list has changed.
    const auto n = static_cast<size_t>(fieldCount());
    // A new row starts from NULLs; the buffers of the row before are reused as they are.
    for (std::vector<QVariant>* values : {&buffer_, &oldValues_}) {
        if (values == &oldValues_ && !oldValuesSet_ && values->size() == n) {
            continue;  // NULLs since the last edit ended
        }
        if (values->size() == n) {
            for (QVariant& v : *values) {
                if (v.isValid()) {
                    v.clear();
                }
            }
        } else {
            values->assign(n, QVariant());
        }
    }
    written_.assign(n, 0);
    modified_ = false;
    const int previous = current_;
    // aboutToInsertRow goes out before insertRow_ and state_ change, so views still see the old
    // row count when they prepare.
    if (heard()) {
        emit aboutToInsertRow(position);
    }
    insertRow_ = position;
    current_ = position;
    state_ = State::Insert;
    bof_ = eof_ = false;
    if (heard()) {
        emit rowInserted(position);
        emit stateChanged(state_);
    }
    emitCurrent(previous);
    // If OnNewRecord throws, the new row is withdrawn before the error is passed on.
    try {
        fire(events.onNewRecord);
    } catch (...) {
        discardInsert();
        throw;
    }
    // Values given by OnNewRecord are defaults, not a change: an untouched new row is still
    // cancelled when the cursor leaves it.
    modified_ = false;
    fire(events.afterInsert);
    fire(events.afterScroll);
}

// The current row moves to the row that now holds the position, or to the last row. An appended
// new row at 3 after three stored rows leaves row 2 current.
void Query::discardInsert() {
    const int row = insertRow_;
    if (!controlsDisabled()) {
        emit aboutToRemoveRow(row);
    }
    const int previous = current_;
    clearBuffer();
    state_ = State::Browse;
    const int count = recordCount();
    current_ = count == 0 ? -1 : std::min(row, count - 1);
    bof_ = eof_ = count == 0;
    if (!controlsDisabled()) {
        emit rowRemoved(row);
        emit stateChanged(state_);
        emit currentChanged(current_, previous);
    }
}

void Query::append() {
    ensureOpen();
    ensureWritable();
    checkBrowseMode();
    fire(events.beforeInsert);
    fire(events.beforeScroll);
    // Appends the new row after the last stored row.
    enterInsert(recordCount());
}

void Query::insert() {
    ensureOpen();
    ensureWritable();
    checkBrowseMode();
    fire(events.beforeInsert);
    fire(events.beforeScroll);
    // Inserts the new row at the current row, or at 0 when there is none.
    enterInsert(current_ < 0 ? 0 : current_);
}

void Query::edit() {
    ensureOpen();
    if (isEditing()) {
        return;
    }
    ensureWritable();
    if (recordCount() == 0) {
        // This goes through insert(), so beforeInsert fires, not beforeEdit.
        insert();  // editing an empty dataset enters a new row
        return;
    }
    fire(events.beforeEdit);
    const auto n = static_cast<size_t>(fieldCount());
    // The buffer takes the values as the fields show them, and oldValues_ starts as a copy of it.
    buffer_.resize(n);
    for (size_t f = 0; f < n; ++f) {
        buffer_[f] = storedValue(current_, static_cast<int>(f));
    }
    oldValues_ = buffer_;
    for (size_t f = 0; f < n; ++f) {
        // A text another program stored in its own code page is shown as it reads, which is
        // the text a person types to store it anew: the old value keeps its bytes, so that
        // such a text written into the field is a change, and the row stays as it was where
        // the field is not written.
        const ColumnData& column = store_->column(static_cast<int>(f));
        if (!column.plainAt(current_) && fields_[f]->type() != FieldType::Blob) {
            if (const QVariant exact = column.get(current_); detail::isStoredText(exact)) {
                oldValues_[f] =
                    QVariant(base::decodeKeepingBytes(exact.value<detail::StoredText>().bytes));
            }
        }
    }
    // Marks oldValues_ as filled, so clearBuffer() empties it again and enterInsert() clears it
    // before a new row.
    oldValuesSet_ = true;
    written_.assign(n, 0);
    modified_ = false;
    setState(State::Edit);
    fire(events.afterEdit);
}

void Query::checkRequired() const {
    for (const auto& f : fields_) {
        // Read-only fields are never checked. The buffer is indexed by index_, which is valid for
        // every field in fields_.
        if (f->required_ && !f->readOnly_ && buffer_[static_cast<size_t>(f->index_)].isNull()) {
            throw base::Error(QStringLiteral("Поле '%1' должно иметь значение").arg(f->name_));
        }
    }
}

void Query::post() {
    ensureOpen();
    if (!isEditing()) {
        throw base::Error(QStringLiteral("Набор данных '%1' не в режиме редактирования или вставки")
                              .arg(objectName()));
    }
    // Bound editors are asked first to write their pending text into the fields, so that what they
    // hold is posted too.
    if (editorObservers_ > 0) {
        emit updateRecordRequested();
    }
    fire(events.beforePost);
    // The beforePost handler may have posted or cancelled the row itself.
    if (!isEditing()) {
        return;  // the handler settled the row itself
    }
    // Required fields are checked before anything is written to the database.
    checkRequired();
    const bool inserting = state_ == State::Insert;
    const detail::EditBuffer edit{buffer_, oldValues_, written_};
    // What the statements returned, as stored.
    WrittenBack back =
        writeBack(inserting ? target_.insert(edit)
                            : target_.modify(edit, exactRow(storeRowOf(current_)), conflict_));
    // Written to the database: the row holds what is stored now. A changed field holds the
    // value as written, a field the statement returned that value; every other field keeps
    // its stored value, which may differ from what the field shows (a DATE column holding a
    // time part shows only the date), so that the next change still finds the row.
    const int row = current_;
    std::vector<bool> keep(inserting ? 0 : buffer_.size(), false);  // a new row keeps nothing
    for (size_t f = 0; f < buffer_.size(); ++f) {
        if (!inserting) {
            keep[f] = !edit.changed(f);
        }
        // Values that toStored() would change are turned into their stored form (a QDate becomes
        // its text, for example), so the store holds what a fetch would hold.
        if (Field::changesWhenStored(buffer_[f])) {
            buffer_[f] = fields_[f]->toStored(std::move(buffer_[f]));
        }
    }
    // Values the statement returned, such as a generated key, take precedence and are always
    // written into the store.
    for (auto& [f, value] : back) {
        buffer_[static_cast<size_t>(f)] = cellOf(f, std::move(value));
        if (!inserting) {
            keep[static_cast<size_t>(f)] = false;
        }
    }
    if (inserting) {
        // The new row enters the store at its view position, so the rows after it keep their
        // order.
        store_->insertRow(insertRow_, buffer_);
    } else {
        for (size_t f = 0; f < buffer_.size(); ++f) {
            if (!keep[f]) {
                store_->set(row, static_cast<int>(f), buffer_[f]);
            }
        }
    }
    // The buffer is emptied before the state leaves Edit or Insert, so value() no longer reads the
    // posted row from it.
    clearBuffer();
    state_ = State::Browse;
    if (heard()) {
        emit rowChanged(row);
        emit stateChanged(state_);
    }
    // Stored from here on: what fails now is only the reading back (another program changed
    // the table so that the text no longer reads it), and that is what the person is told,
    // never that the change went nowhere.
    if (refreshAfterPost_) {
        try {
            refreshRecord();
        } catch (const Abort&) {
            // Abort passes on unchanged. Any other failure is reported as a row that was stored
            // but could not be read again.
            throw;
        } catch (const std::exception& e) {
            throw storedNotReadAgain(e);
        }
    }
    // Of a handler's failures only its reading again is one of this row's: what else it does
    // (a row it writes or posts itself) fails as that write's own failure, told as it is.
    try {
        fire(events.afterPost);
    } catch (const StoredNotReadAgain&) {
        throw;  // a row the handler posted itself: told as that one's
    } catch (const NotReadAgain& e) {
        throw storedNotReadAgain(e);
    }
}

namespace {

// Trims the text and gives it a closing full stop unless it already ends in one of . ! ?, so "disk
// full" becomes "disk full.".
QString asSentence(QString text) {
    text = text.trimmed();
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?')) {
        text += u'.';
    }
    return text;
}

// Only a base::Error carries a detail; any other exception gives an empty one.
QString detailOf(const std::exception& e) {
    if (const auto* err = dynamic_cast<const base::Error*>(&e)) {
        return err->detail();
    }
    return QString();
}

}  // namespace

// The file is named once in what is told: the cause of a database's failure names it already.
NotReadAgain Query::notReadAgain(const std::exception& cause) const {
    // Reading changes nothing: what the database's failure says of changes not stored (a full
    // disk, a statement stopped) is said of writes, and would belie a post that stored its row.
    static const QRegularExpression clause(
        QStringLiteral(": изменения( в файле \"[^\"]*\")? не сохранены\\."));
    static const QRegularExpression sentence(QStringLiteral(" Изменения не сохранены\\."));
    const QString why =
        asSentence(base::messageOf(cause).replace(clause, QStringLiteral(".")).remove(sentence));
    const QString file = target_.fileForMessages();
    const QString quoted = u'"' + file + u'"';
    // The file is named only when the cause does not already quote it: with a file a.db and a
    // cause containing "a.db" in quotes, nothing is added.
    const QString from = file.isEmpty() || why.contains(quoted)
                             ? QString()
                             : QStringLiteral(" из базы данных ") + quoted;
    return NotReadAgain(QStringLiteral("Таблицу не удалось прочитать заново") + from +
                            QStringLiteral(": ") + why +
                            QStringLiteral(" Показаны строки, прочитанные раньше."),
                        detailOf(cause));
}

StoredNotReadAgain Query::storedNotReadAgain(const std::exception& cause) const {
    // A refresh of the handler's has said what could not be read and what is shown.
    const auto* again = dynamic_cast<const NotReadAgain*>(&cause);
    // A NotReadAgain thrown by a handler's own refresh is reused as it is, and its detail is
    // carried along.
    const NotReadAgain told = again != nullptr ? *again : notReadAgain(cause);
    return StoredNotReadAgain(QStringLiteral("Запись сохранена в базе данных. ") + told.message(),
                              told.detail());
}

void Query::cancel() {
    if (!isEditing()) {
        return;
    }
    fire(events.beforeCancel);
    // The beforeCancel handler may already have settled the row.
    if (!isEditing()) {
        return;
    }
    if (state_ == State::Insert) {
        fire(events.beforeScroll);
        discardInsert();
        fire(events.afterCancel);
        fire(events.afterScroll);
        return;
    }
    // The store was never changed while editing, so clearing the buffer brings back the stored
    // values of the row.
    clearBuffer();
    state_ = State::Browse;
    if (!controlsDisabled()) {
        emit rowChanged(current_);
        emit stateChanged(state_);
    }
    fire(events.afterCancel);
}

void Query::remove() {
    ensureOpen();
    // A pending new row is only withdrawn, and no database statement runs.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (recordCount() == 0 || current_ < 0) {
        throw base::Error(QStringLiteral("Набор данных '%1' пуст").arg(objectName()));
    }
    ensureWritable();
    fire(events.beforeDelete);
    fire(events.beforeScroll);
    const int row = current_;
    // The row is found by its values as stored.
    const std::vector<QVariant> values = exactRow(row);
    // The database row is removed before the store changes. If this throws, the row stays in the
    // store and current.
    target_.remove(values);
    if (!controlsDisabled()) {
        emit aboutToRemoveRow(row);
    }
    clearBuffer();
    state_ = State::Browse;
    store_->eraseRow(row);
    const int count = recordCount();
    // The current row becomes the row that moved into the removed row's place, or the new last
    // row.
    current_ = count == 0 ? -1 : std::min(row, count - 1);
    bof_ = eof_ = count == 0;
    if (!controlsDisabled()) {
        emit rowRemoved(row);
        emit stateChanged(state_);
        emit currentChanged(current_, row);
    }
    fire(events.afterDelete);
    fire(events.afterScroll);
}

// Returns whether there was an edit to post.
bool Query::postPending() {
    if (!isEditing()) {
        return false;
    }
    post();
    return true;
}

void Query::checkBrowseMode() {
    if (!isEditing()) {
        return;
    }
    if (editorObservers_ > 0) {
        emit updateRecordRequested();
    }
    // An edit or a new row that nothing was written to is cancelled, not posted. This includes a
    // new row holding only OnNewRecord defaults, since enterInsert() clears modified_ after them.
    if (modified_) {
        post();
    } else {
        cancel();
    }
}

Query::WrittenBack Query::writeBack(const detail::ReturnedRow& row) {
    WrittenBack written;
    // When no row came back, nothing is written into the buffer.
    if (!row.found) {
        return written;
    }
    for (qsizetype i = 0; i < row.fields.size(); ++i) {
        // Returned columns with no field (index -1) are skipped. The buffer takes the shown value,
        // while the returned list keeps the stored one for post() to put in the store.
        if (const int f = row.fields[i]; f >= 0) {
            const QVariant& stored = row.values[i];
            written.emplace_back(f, stored);
            buffer_[static_cast<size_t>(f)] = fields_[static_cast<size_t>(f)]->fromStored(stored);
            if (!controlsDisabled()) {
                if (fieldObservers_ > 0) {
                    emit fieldChanged(current_, f);
                }
            }
        }
    }
    return written;
}

// --- Refreshing ---

void Query::refresh() {
    ensureOpen();
    if (conflict_ && state_ == State::Edit) {
        // The person was told the edit could not be stored; refreshing is how they see the
        // row as the other user left it.
        cancel();
    } else {
        checkBrowseMode();
    }
    fire(events.beforeRefresh);
    // The key values of the current row are taken as shown before the fetch, to find the same row
    // among the new rows.
    const std::vector<int> keys = current_ >= 0 ? target_.keyFieldIndexes() : std::vector<int>();
    QVariantList keyValues;
    for (int k : keys) {
        keyValues.append(storedValue(current_, k));
    }
    const int previous = current_;
    if (!controlsDisabled()) {
        emit aboutToResetRows();
    }
    // On a failure the earlier rows stay in place. Abort and non-standard exceptions pass on
    // unchanged, while any other std::exception becomes a NotReadAgain that says the rows shown
    // are the earlier ones.
    try {
        fetch();
    } catch (const Abort&) {
        if (!controlsDisabled()) {
            emit rowsReset();
        }
        throw;
    } catch (const std::exception& e) {
        // The rows read before are still there, and stay shown and editable.
        if (!controlsDisabled()) {
            emit rowsReset();
        }
        throw notReadAgain(e);
    } catch (...) {
        if (!controlsDisabled()) {
            emit rowsReset();
        }
        throw;
    }
    int row = -1;
    if (!keys.empty()) {
        // The row is found by its key. Without a key, or when the key is gone, the earlier
        // position is kept inside the new count: row 7 of a result that now has 5 rows becomes row
        // 4.
        row = findRowByIndexes(keys, keyValues, LocateOptions{});
    }
    const int count = recordCount();
    if (row < 0) {
        row = count == 0 ? -1 : std::clamp(previous, 0, count - 1);
    }
    current_ = row;
    bof_ = eof_ = count == 0;
    if (!controlsDisabled()) {
        emit rowsReset();
        emit currentChanged(current_, previous);
    }
    fire(events.afterRefresh);
}

void Query::refreshRecord() {
    ensureOpen();
    if (isEditing()) {
        throw base::Error(
            QStringLiteral("Набор данных '%1' в режиме редактирования").arg(objectName()));
    }
    if (current_ < 0) {
        throw base::Error(QStringLiteral("Набор данных '%1' пуст").arg(objectName()));
    }
    // Reads the current row again through target_, using the statement text and the row's exact
    // stored cells. Only the fields that come back are written, in their stored form.
    const detail::ReturnedRow row = target_.readRow(sql_, exactRow(current_));
    for (qsizetype i = 0; i < row.fields.size(); ++i) {
        if (const int f = row.fields[i]; f >= 0) {
            store_->set(current_, f, cellOf(f, row.values[i]));
        }
    }
    if (!controlsDisabled()) {
        emit rowChanged(current_);
    }
}

// --- Bound views ---

// The per-field signals are emitted for every value a loop writes; counting their receivers
// saves the signal machinery when nobody listens.
void Query::connectNotify(const QMetaMethod& signal) {
    // observers_ counts every connected signal, while fieldChanged and updateRecordRequested have
    // counts of their own, which gate their emits in this class.
    ++observers_;
    if (signal == QMetaMethod::fromSignal(&Query::fieldChanged)) {
        ++fieldObservers_;
    } else if (signal == QMetaMethod::fromSignal(&Query::updateRecordRequested)) {
        ++editorObservers_;
    }
}

void Query::disconnectNotify(const QMetaMethod& signal) {
    // Called with the connection lists locked: nothing here may ask Qt about connections. A
    // disconnection of everything at once (an invalid method) keeps the counts: emitting to
    // nobody is harmless, missing a receiver is not.
    if (signal.isValid() && observers_ > 0) {
        --observers_;
    }
    if (signal == QMetaMethod::fromSignal(&Query::fieldChanged) && fieldObservers_ > 0) {
        --fieldObservers_;
    } else if (signal == QMetaMethod::fromSignal(&Query::updateRecordRequested) &&
               editorObservers_ > 0) {
        --editorObservers_;
    }
}

void Query::disableControls() {
    // Calls nest, and only the first one emits.
    if (disableCount_++ == 0) {
        emit controlsDisabledChanged(true);
    }
}

void Query::enableControls() {
    // An enable without a matching disable is ignored.
    if (disableCount_ == 0) {
        return;
    }
    if (--disableCount_ == 0) {
        emit controlsDisabledChanged(false);
        // The last enable sends a full reset, so views catch up on everything that was not
        // signalled while controls were disabled. currentChanged goes out with -1 as the previous
        // row.
        emit aboutToResetRows();
        emit rowsReset();
        emit stateChanged(state_);
        emit currentChanged(current_, -1);
    }
}

}  // namespace db
