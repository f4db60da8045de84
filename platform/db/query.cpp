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

struct Query::ColumnMeta {
    QString name;
    QString declType;
    QString table;
    QString column;
    QString database;
    detail::DeclaredKind kind;
};

namespace {

// The text holds nothing but blanks; told without making a trimmed copy (every post asks it of
// its update text).
bool isBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

QString fromUtf8(const char* s) {
    return s != nullptr ? QString::fromUtf8(s) : QString();
}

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
    if (wanted.isNull() || cell.isNull()) {
        return wanted.isNull() && cell.isNull();
    }
    const bool text = cell.typeId() == QMetaType::QString || f.type() == FieldType::Text;
    if (text && (options.caseInsensitive || options.partialKey)) {
        const QString a = f.textOf(cell);
        const QString b = f.textOf(wanted);
        const Qt::CaseSensitivity cs =
            options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return options.partialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
    }
    if (numberKind(cell) != NumberKind::None && numberKind(wanted) != NumberKind::None) {
        if (isIntegerValue(cell) && isIntegerValue(wanted)) {
            return cell.toLongLong() == wanted.toLongLong();
        }
        return cell.toDouble() == wanted.toDouble();
    }
    if (cell.typeId() == wanted.typeId()) {
        return cell == wanted;
    }
    return f.textOf(cell) == f.textOf(wanted);
}

QStringList splitNames(const QString& names) {
    QStringList out;
    for (const QString& n : names.split(u';')) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) {
            out.append(t);
        }
    }
    return out;
}

bool startsWithPrefix(const QString& name, const char* prefix) {
    return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

}  // namespace

// --- Life ---

Query::Query(QObject* parent) : QObject(parent) {}

Query::Query(Connection* connection, QObject* parent) : QObject(parent) {
    setConnection(connection);
}

Query::~Query() {
    if (connection_ != nullptr) {
        connection_->detach(this);
    }
}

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

void Query::closeWithConnection() {
    try {
        close();
    } catch (...) {
        closeSilently();
        throw;
    }
}

void Query::detachConnection() {
    closeSilently();
    connection_ = nullptr;
}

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

void Query::setState(State s) {
    if (state_ == s) {
        return;
    }
    state_ = s;
    if (heard()) {
        emit stateChanged(s);
    }
}

void Query::emitCurrent(int previous) {
    if (heard() && previous != current_) {
        emit currentChanged(current_, previous);
    }
}

void Query::clearBuffer() {
    // Emptied in place: the next row's edit takes the same buffers. The old values are set
    // only by an edit of a stored row.
    for (std::vector<QVariant>* values : {&buffer_, &oldValues_}) {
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
    insertRow_ = -1;
}

// --- Opening ---

Connection::Binder Query::paramBinder() const {
    return [this](int, QByteArrayView name) -> const QVariant* {
        const Param* p = params_.find(QString::fromUtf8(name));
        return p != nullptr ? &p->value() : nullptr;
    };
}

void Query::fetch() {
    if (connection_ == nullptr || !connection_->isOpen()) {
        throw base::Error(QStringLiteral("Нет соединения с базой данных"));
    }
    if (sql_.trimmed().isEmpty()) {
        throw base::Error(QStringLiteral("Текст запроса '%1' пуст").arg(objectName()));
    }
    std::vector<ColumnMeta> meta;
    auto store = std::make_unique<RowStore>();
    bool haveColumns = false;
    connection_->run(
        sql_.toUtf8(), paramBinder(),
        [&](sqlite3_stmt* s) {
            haveColumns = true;
            const int n = sqlite3_column_count(s);
            store = std::make_unique<RowStore>(n);
            for (int i = 0; i < n; ++i) {
                ColumnMeta m{fromUtf8(sqlite3_column_name(s, i)),
                             fromUtf8(sqlite3_column_decltype(s, i)),
                             fromUtf8(sqlite3_column_table_name(s, i)),
                             fromUtf8(sqlite3_column_origin_name(s, i)),
                             fromUtf8(sqlite3_column_database_name(s, i)),
                             {}};
                m.kind = detail::declaredKind(m.declType);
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
        for (int k = 1; used.contains(name.toUpper()); ++k) {
            name = m.name + u'_' + QString::number(k);
        }
        used.insert(name.toUpper());
        names.push_back(std::move(name));
    }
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
            auto same = std::find_if(old.begin(), old.end(), [&](const auto& f) {
                return f && f->name_.compare(names[i], Qt::CaseInsensitive) == 0;
            });
            if (same != old.end()) {
                fields_.push_back(std::move(*same));
                fields_.back()->index_ = static_cast<int>(i);
            } else {
                fields_.push_back(std::unique_ptr<Field>(new Field(this, this, static_cast<int>(i))));
            }
        }
        for (auto& f : old) {
            if (f) {
                f->index_ = -1;
                retiredFields_.push_back(std::move(f));
            }
        }
    }
    updateParams_.clear();
    for (UpdateText& t : updateTexts_) {
        t.codes.clear();  // they name fields by their place
    }
    updateParamNext_ = 0;
    columnFields_.clear();
    genInsert_ = genModify_ = genDelete_ = Generated();
    target_ = WriteTarget();
    for (size_t i = 0; i < meta.size(); ++i) {
        Field& f = *fields_[i];
        const ColumnMeta& m = meta[i];
        f.columnName_ = m.name;
        f.name_ = names[i];
        f.declType_ = m.declType;
        f.originTable_ = m.table;
        f.originColumn_ = m.column;
        const detail::DeclaredKind& k = m.kind;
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
                f.key_ = pk != 0;
                // The INTEGER PRIMARY KEY is the row id: the database generates it.
                f.autoInc_ = pk != 0 && QString::fromUtf8(decl).trimmed().toUpper() == u"INTEGER";
            }
        }
    }
    if (!autoIncField_.isEmpty()) {
        for (auto& f : fields_) {
            f->autoInc_ = f->name_.compare(autoIncField_, Qt::CaseInsensitive) == 0;
        }
    }
    const QString base = baseTable();
    QStringList declared;
    for (const QString& name : writableFields_.split(u';', Qt::SkipEmptyParts)) {
        declared.append(name.trimmed());
    }
    if (updateSql_ != nullptr) {
        for (const UpdateSql::ComputedColumn& c : updateSql_->computedColumns) {
            declared.append(c.field);
        }
    }
    for (auto& fp : fields_) {
        Field& f = *fp;
        f.readOnly_ = f.isComputed() || base.isEmpty() ||
                      f.originTable_.compare(base, Qt::CaseInsensitive) != 0;
        if (f.readOnly_ && declared.contains(f.name_, Qt::CaseInsensitive)) {
            f.readOnly_ = false;
            continue;
        }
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
    fire(events.beforeOpen);
    if (!controlsDisabled()) {
        emit aboutToResetRows();
    }
    try {
        fetch();
    } catch (const base::Error& e) {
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
    state_ = State::Browse;
    if (!controlsDisabled()) {
        emit rowsReset();
        emit stateChanged(state_);
    }
    emitCurrent(previous);
    fire(events.afterOpen);
    if (isOpen() && !isEmpty()) {
        fire(events.afterScroll);
    }
}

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
    if (!isOpen()) {
        return;  // the handler closed it
    }
    closeSilently();
    fire(events.afterClose);
}

// --- Fields ---

Field* Query::findField(const QString& name) const {
    for (const auto& f : fields_) {
        // Names of other lengths never compare equal, whatever their case.
        if (f->name_.size() == name.size() && f->name_.compare(name, Qt::CaseInsensitive) == 0) {
            return f.get();
        }
    }
    return nullptr;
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
    return store_ ? store_->rowCount() : 0;
}

int Query::rowCount() const {
    return recordCount() + (state_ == State::Insert ? 1 : 0);
}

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

std::vector<QVariant> Query::storedCells(int row) const {
    ensureOpen();
    if (row < 0 || row >= rowCount() || (state_ == State::Insert && row == insertRow_)) {
        throw base::Error(QStringLiteral("Набор данных '%1': нет сохраненной строки %2")
                              .arg(objectName())
                              .arg(row));
    }
    return exactRow(storeRowOf(row));
}

void Query::setStoredCell(int field, const QVariant& stored) {
    ensureOpen();
    const Field& f = *fields_.at(static_cast<size_t>(field));
    if (f.readOnly_) {
        throw base::Error(QStringLiteral("Поле '%1' не может быть изменено").arg(f.name_));
    }
    setFieldValue(field, stored);
}

std::vector<QVariant> Query::exactRow(int storeRow) const {
    std::vector<QVariant> values(static_cast<size_t>(fieldCount()));
    for (size_t f = 0; f < values.size(); ++f) {
        values[f] = store_->get(storeRow, static_cast<int>(f));
    }
    return values;
}

QVariant Query::cellOf(int field, QVariant exact) const {
    // Numbers in a text column are kept as their text, as the fetch keeps them.
    const Field& f = *fields_[static_cast<size_t>(field)];
    if (f.type_ == FieldType::Text && !f.typeFromValues_ && numberKind(exact) != NumberKind::None) {
        return f.toStored(f.fromStored(std::move(exact)));
    }
    return exact;
}

bool Query::changedInEdit(size_t field) const {
    return written_[field] && !(buffer_[field] == oldValues_[field] &&
                                buffer_[field].isNull() == oldValues_[field].isNull());
}

QVariant Query::value(int row, int field) const {
    ensureOpen();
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
    if (count == 0) {
        bof_ = eof_ = true;
        return 0;
    }
    const int previous = current_;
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
    current_ = count == 0 ? -1 : std::clamp(row, 0, count - 1);
    bof_ = count == 0;
    eof_ = count == 0;
    if (current_ != previous) {
        emitCurrent(previous);
        fire(events.afterScroll);
    }
}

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
    const QStringList names = splitNames(fields);
    if (names.size() != values.size()) {
        throw base::Error(QStringLiteral("Число полей и значений поиска не совпадает"));
    }
    std::vector<int> indexes;
    QVariantList wanted;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Field& f = fieldByName(names[i]);
        indexes.push_back(f.index());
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
    checkBrowseMode();
    const int row = findRow(fields, values, options);
    if (row < 0) {
        return false;
    }
    fire(events.beforeScroll);
    const int previous = current_;
    current_ = std::min(row, rowCount() - 1);
    bof_ = eof_ = false;
    emitCurrent(previous);
    fire(events.afterScroll);
    return true;
}

// --- Editing ---

void Query::enterInsert(int position) {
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
    enterInsert(recordCount());
}

void Query::insert() {
    ensureOpen();
    ensureWritable();
    checkBrowseMode();
    fire(events.beforeInsert);
    fire(events.beforeScroll);
    enterInsert(current_ < 0 ? 0 : current_);
}

void Query::edit() {
    ensureOpen();
    if (isEditing()) {
        return;
    }
    ensureWritable();
    if (recordCount() == 0) {
        insert();  // editing an empty dataset enters a new row
        return;
    }
    fire(events.beforeEdit);
    const auto n = static_cast<size_t>(fieldCount());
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
    oldValuesSet_ = true;
    written_.assign(n, 0);
    modified_ = false;
    setState(State::Edit);
    fire(events.afterEdit);
}

void Query::checkRequired() const {
    for (const auto& f : fields_) {
        if (f->required_ && !f->readOnly_ && buffer_[static_cast<size_t>(f->index_)].isNull()) {
            throw base::Error(QStringLiteral("Поле '%1' должно иметь значение").arg(f->name_));
        }
    }
}

namespace {

// Thrown by the check of a post's statement that changed no row, so that the savepoint
// undoes what the statement wrote meanwhile (a trigger's row in a journal of its own) before
// the post says why nothing was stored.
struct NothingChanged {};

void requireChange(int changes) {
    if (changes == 0) {
        throw NothingChanged{};
    }
}

// Thrown by the check of an update text meant for one row that changed several (their key is
// repeated), so that the savepoint undoes them.
struct SeveralChanged {};

void requireOneChange(int changes) {
    requireChange(changes);
    if (changes > 1) {
        throw SeveralChanged{};
    }
}

}  // namespace

void Query::post() {
    ensureOpen();
    if (!isEditing()) {
        throw base::Error(QStringLiteral("Набор данных '%1' не в режиме редактирования или вставки")
                              .arg(objectName()));
    }
    if (editorObservers_ > 0) {
        emit updateRecordRequested();
    }
    fire(events.beforePost);
    if (!isEditing()) {
        return;  // the handler settled the row itself
    }
    checkRequired();
    const bool inserting = state_ == State::Insert;
    WrittenBack back;  // what the statements returned, as stored
    if (inserting) {
        const QString text = updateSql_ != nullptr ? updateSql_->insertSql : QString();
        if (isBlank(text)) {
            generatedInsert();
        } else {
            back = writeBack(runUpdate(text, buffer_, oldValues_, true));
        }
    } else {
        const QString text = updateSql_ != nullptr ? updateSql_->modifySql : QString();
        if (isBlank(text)) {
            generatedModify();
        } else {
            // The text writes what it names, changed or not: what was not changed goes back
            // exactly as it is stored (a date with a time part, text in another code page), and
            // the old values are the stored ones.
            const std::vector<QVariant> old = exactRow(storeRowOf(current_));
            std::vector<QVariant> values = buffer_;
            for (size_t f = 0; f < values.size(); ++f) {
                if (!changedInEdit(f)) {
                    values[f] = old[f];
                }
            }
            // A text that changed no row stored nothing: the row another user deleted
            // meanwhile, or a trigger that passed the update over, is told as the generated
            // update tells it.
            FirstRow first;
            try {
                first = runOnOneRow(text, values, old);
            } catch (const NothingChanged&) {
                conflict_ = true;
                throw base::Error(
                    QString::fromUtf8(rowStored(old, true) ? kChangeIgnored : kRecordChanged));
            } catch (const SeveralChanged&) {
                conflict_ = true;
                throw severalRows(old, false);
            }
            back = writeBack(first);
        }
    }
    // Written to the database: the row holds what is stored now. A changed field holds the
    // value as written, a field the statement returned that value; every other field keeps
    // its stored value, which may differ from what the field shows (a DATE column holding a
    // time part shows only the date), so that the next change still finds the row.
    const int row = current_;
    std::vector<bool> keep(inserting ? 0 : buffer_.size(), false);  // a new row keeps nothing
    for (size_t f = 0; f < buffer_.size(); ++f) {
        if (!inserting) {
            keep[f] = !changedInEdit(f);
        }
        if (Field::changesWhenStored(buffer_[f])) {
            buffer_[f] = fields_[f]->toStored(std::move(buffer_[f]));
        }
    }
    for (auto& [f, value] : back) {
        buffer_[static_cast<size_t>(f)] = cellOf(f, std::move(value));
        if (!inserting) {
            keep[static_cast<size_t>(f)] = false;
        }
    }
    if (inserting) {
        store_->insertRow(insertRow_, buffer_);
    } else {
        for (size_t f = 0; f < buffer_.size(); ++f) {
            if (!keep[f]) {
                store_->set(row, static_cast<int>(f), buffer_[f]);
            }
        }
    }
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

QString Query::fileForMessages() const {
    if (connection_ != nullptr && connection_->isOpen()) {
        const char* held = sqlite3_db_filename(connection_->handle(), "main");
        if (held != nullptr && *held != '\0') {
            return QString::fromUtf8(held);
        }
    }
    return connection_ != nullptr ? connection_->fileName() : QString();
}

namespace {

QString asSentence(QString text) {
    text = text.trimmed();
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?')) {
        text += u'.';
    }
    return text;
}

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
    const QString file = fileForMessages();
    const QString quoted = u'"' + file + u'"';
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
    const NotReadAgain told = again != nullptr ? *again : notReadAgain(cause);
    return StoredNotReadAgain(QStringLiteral("Запись сохранена в базе данных. ") + told.message(),
                              told.detail());
}

void Query::cancel() {
    if (!isEditing()) {
        return;
    }
    fire(events.beforeCancel);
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
    const QString text = updateSql_ != nullptr ? updateSql_->deleteSql : QString();
    if (isBlank(text)) {
        generatedDelete(values);
    } else {
        try {
            runOnOneRow(text, values, values);
        } catch (const NothingChanged&) {
            requireRowGone(values);
        } catch (const SeveralChanged&) {
            throw severalRows(values, true);
        }
    }
    if (!controlsDisabled()) {
        emit aboutToRemoveRow(row);
    }
    clearBuffer();
    state_ = State::Browse;
    store_->eraseRow(row);
    const int count = recordCount();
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
    if (modified_) {
        post();
    } else {
        cancel();
    }
}

// --- Writing rows ---

namespace {

// The same text; a copy kept of it (sharing its data) is told at once.
bool sameText(const QString& a, const QString& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

}  // namespace

const Query::WriteTarget& Query::writeTarget() const {
    WriteTarget& t = target_;
    if (!t.valid) {
        t.base = computeBaseTable();
        t.autoInc = computeAutoIncIndex(t.base);
        t.keys = computeKeyFieldIndexes(t.base, t.autoInc);
        t.ofBase.clear();
        t.valid = true;
    }
    return t;
}

QString Query::baseTable() const {
    return writeTarget().base;
}

int Query::autoIncIndex() const {
    return writeTarget().autoInc;
}

std::vector<int> Query::keyFieldIndexes() const {
    return writeTarget().keys;
}

QString Query::computeBaseTable() const {
    if (!updateTable_.isEmpty()) {
        return updateTable_;
    }
    QString key;
    const QStringList keys = splitNames(keyFields_);
    if (!keys.isEmpty()) {
        key = keys.front();
    } else if (!autoIncField_.isEmpty()) {
        key = autoIncField_;
    } else {
        key = QStringLiteral("ID");
    }
    if (const Field* f = findField(key); f != nullptr && !f->originTable_.isEmpty()) {
        return f->originTable_;
    }
    for (const auto& f : fields_) {
        if (!f->originTable_.isEmpty()) {
            return f->originTable_;
        }
    }
    return QString();
}

int Query::computeAutoIncIndex(const QString& base) const {
    if (!autoIncField_.isEmpty()) {
        const Field* f = findField(autoIncField_);
        return f != nullptr ? f->index_ : -1;
    }
    for (const auto& f : fields_) {
        if (f->autoInc_ && f->originTable_.compare(base, Qt::CaseInsensitive) == 0) {
            return f->index_;
        }
    }
    return -1;
}

std::vector<int> Query::computeKeyFieldIndexes(const QString& base, int autoInc) const {
    std::vector<int> out;
    const QStringList keys = splitNames(keyFields_);
    if (!keys.isEmpty()) {
        for (const QString& k : keys) {
            if (const Field* f = findField(k)) {
                out.push_back(f->index_);
            }
        }
        return out;
    }
    if (autoInc >= 0) {
        return {autoInc};
    }
    if (const Field* f = findField(QStringLiteral("ID"))) {
        return {f->index_};
    }
    for (const auto& f : fields_) {
        if (f->key_ && f->originTable_.compare(base, Qt::CaseInsensitive) == 0) {
            out.push_back(f->index_);
        }
    }
    return out;
}

namespace {

// An insert whose statements changed no row stored nothing: the last row id of the
// connection is then another row's.
void requireStoredRow(int changes) {
    if (changes == 0) {
        throw base::Error(QString::fromUtf8(kInsertIgnored));
    }
}

}  // namespace

Query::FirstRow Query::runUpdate(const QString& text, const std::vector<QVariant>& newValues,
                                 const std::vector<QVariant>& oldValues, bool insert,
                                 const Connection::ChangesCheck& verify) {
    UpdateText& update = updateTextOf(text);
    // A text asks for its parameters in the same order every run (statement by statement, each
    // from the first): the n-th ask of a run is the n-th of the run before.
    size_t asked = 0;
    auto binder = [&](int, QByteArrayView name) -> const QVariant* {
        int code = 0;
        if (asked < update.codes.size()) {
            code = update.codes[asked];
        } else {
            code = resolveUpdateParam(name);
            update.codes.push_back(code);
        }
        ++asked;
        if (code >= 0) {
            return &newValues[static_cast<size_t>(code)];
        }
        if (code <= -2) {
            return &oldValues[static_cast<size_t>(-code - 2)];
        }
        const Param* p = params_.find(QString::fromUtf8(name));
        return p != nullptr ? &p->value() : nullptr;
    };
    FirstRow first;
    int columns = 0;
    first.changes = connection_->runAtomic(
        update.utf8, binder,
        [&](sqlite3_stmt* s) {
            columns = sqlite3_column_count(s);
            for (int i = 0; i < columns; ++i) {
                first.fields.append(fieldOfColumn(sqlite3_column_name(s, i)));
            }
        },
        [&](sqlite3_stmt* s) {
            if (!first.found) {
                first.found = true;
                for (int i = 0; i < columns; ++i) {
                    first.values.append(detail::exactValue(s, i));
                }
            }
        },
        insert ? Connection::ChangesCheck(requireStoredRow) : verify);
    return first;
}

Query::FirstRow Query::runOnOneRow(const QString& text, const std::vector<QVariant>& newValues,
                                   const std::vector<QVariant>& oldValues) {
    // A text of its own that means this row may find it by a key another row shares (a table
    // another program rebuilt without its key): what it changed then is taken back whole, also
    // where it ran inside the caller's transaction without a savepoint of its own.
    Transaction own(connection_);
    own.start();
    try {
        FirstRow first = runUpdate(text, newValues, oldValues, false, requireOneChange);
        own.commit();
        return first;
    } catch (...) {
        if (own.isActive()) {
            own.rollback();
        }
        throw;
    }
}

int Query::fieldOfColumn(const char* name) {
    const QByteArrayView wanted(name);
    for (const auto& [column, field] : columnFields_) {
        if (QByteArrayView(column) == wanted) {
            return field;
        }
    }
    const Field* f = findField(QString::fromUtf8(wanted));
    const int field = f != nullptr ? f->index_ : -1;
    columnFields_.emplace_back(QByteArray(wanted.data(), wanted.size()), field);
    return field;
}

Query::WrittenBack Query::writeBack(const FirstRow& row) {
    WrittenBack written;
    if (!row.found) {
        return written;
    }
    for (qsizetype i = 0; i < row.fields.size(); ++i) {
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

namespace {

QString columnOf(const Field& f) {
    return quoteIdentifier(f.originColumn().isEmpty() ? f.name() : f.originColumn());
}

}  // namespace

bool Query::writable(const Field& f, const QString& base) const {
    if (f.readOnly_) {
        return false;
    }
    // Whether a field's column is the base table's is worked out once per set-up: every post
    // asks it of every field.
    const WriteTarget& t = writeTarget();
    const auto i = static_cast<size_t>(f.index_);
    if (sameText(base, t.base)) {
        if (t.ofBase.size() != fields_.size()) {
            t.ofBase.assign(fields_.size(), 0);
            for (size_t k = 0; k < fields_.size(); ++k) {
                t.ofBase[k] = fields_[k]->originTable_.compare(t.base, Qt::CaseInsensitive) == 0;
            }
        }
        if (i < t.ofBase.size() && fields_[i].get() == &f) {
            return t.ofBase[i] != 0;
        }
    }
    return f.originTable_.compare(base, Qt::CaseInsensitive) == 0;
}

QString Query::requireBaseTable() const {
    const QString base = baseTable();
    if (base.isEmpty()) {
        throw base::Error(
            QStringLiteral("Набор данных '%1' не может быть изменен: не определена таблица")
                .arg(objectName()));
    }
    return base;
}

Query::UpdateText& Query::updateTextOf(const QString& text) {
    // The update texts are mostly literals, which share no data (isSharedWith never holds for
    // them): the same characters at the same place are the same text, else the texts compare.
    for (UpdateText& t : updateTexts_) {
        if (sameText(t.source, text)) {
            return t;
        }
    }
    if (updateTexts_.size() >= 8) {
        updateTexts_.clear();
    }
    updateTexts_.push_back(UpdateText{text, text.toUtf8(), {}});
    return updateTexts_.back();
}

int Query::resolveUpdateParam(QByteArrayView name) {
    const size_t count = updateParams_.size();
    for (size_t k = 0; k < count; ++k) {
        const size_t i = (updateParamNext_ + k) % count;
        if (QByteArrayView(updateParams_[i].first) == name) {
            updateParamNext_ = i + 1;
            return updateParams_[i].second;
        }
    }
    const QString text = QString::fromUtf8(name);
    int code = -1;
    if (startsWithPrefix(text, "NEW_")) {
        if (const Field* f = findField(text.mid(4))) {
            code = f->index_;
        }
    } else if (startsWithPrefix(text, "OLD_")) {
        if (const Field* f = findField(text.mid(4))) {
            code = -f->index_ - 2;
        }
    }
    updateParams_.emplace_back(QByteArray(name.data(), name.size()), code);
    updateParamNext_ = updateParams_.size();
    return code;
}

const QByteArray& Query::generatedText(Generated& cache, const QString& base,
                                       const std::vector<int>& cols, const std::vector<int>& where,
                                       const std::function<QString()>& build,
                                       const void* computed) {
    if (cache.sql.isEmpty() || cache.base != base || cache.cols != cols || cache.where != where ||
        cache.computed != computed) {
        cache.base = base;
        cache.cols = cols;
        cache.where = where;
        cache.computed = computed;
        cache.sql = build().toUtf8();
    }
    return cache.sql;
}

std::vector<int> Query::whereFields(const std::vector<int>& keys, const QString& base) const {
    if (!keys.empty()) {
        return keys;
    }
    // Without a key the row is found by all its written columns.
    std::vector<int> fields;
    for (const auto& f : fields_) {
        if (writable(*f, base) && f->type_ != FieldType::Blob) {
            fields.push_back(f->index_);
        }
    }
    return fields;
}

// A row is matched by the values exactly as stored: a column's own collation (NOCASE, RTRIM)
// would take another user's 'ABC' for the 'abc' read.
namespace {
const QString kIsStored = QStringLiteral(" IS ? COLLATE BINARY");
}  // namespace

QString Query::whereText(const std::vector<int>& fields) const {
    QStringList parts;
    for (int f : fields) {
        parts.append(columnOf(*fields_[static_cast<size_t>(f)]) + kIsStored);
    }
    return parts.join(QStringLiteral(" AND "));
}

void Query::generatedInsert() {
    const QString base = requireBaseTable();
    const int ai = autoIncIndex();
    std::vector<int>& cols = insertColumns_;  // kept: one row after another writes the same
    cols.clear();
    for (const auto& f : fields_) {
        if (f->index_ != ai && writable(*f, base) && written_[static_cast<size_t>(f->index_)]) {
            cols.push_back(f->index_);
        }
    }
    const QByteArray& sql = generatedText(genInsert_, base, cols, {}, [&] {
        QString text = QStringLiteral("INSERT INTO ") + quoteIdentifier(base);
        if (cols.empty()) {
            return text + QStringLiteral(" DEFAULT VALUES");
        }
        QStringList names;
        QStringList marks;
        for (int c : cols) {
            names.append(columnOf(*fields_[static_cast<size_t>(c)]));
            marks.append(QStringLiteral("?"));
        }
        return text + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')';
    });
    connection_->runAtomic(
        sql,
        [&](int index, QByteArrayView) -> const QVariant* {
            return &buffer_[static_cast<size_t>(cols[static_cast<size_t>(index - 1)])];
        },
        {}, {}, requireStoredRow);
    if (ai >= 0) {
        buffer_[static_cast<size_t>(ai)] =
            fields_[static_cast<size_t>(ai)]->fromStored(QVariant(connection_->lastInsertRowId()));
    }
}

const UpdateSql::ComputedColumn* Query::computedColumnOf(const Field& f) const {
    if (updateSql_ == nullptr) {
        return nullptr;
    }
    for (const UpdateSql::ComputedColumn& c : updateSql_->computedColumns) {
        if (c.field.compare(f.name(), Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    return nullptr;
}

void Query::generatedModify() {
    const QString base = requireBaseTable();
    std::vector<int> changed;
    for (const auto& f : fields_) {
        const auto i = static_cast<size_t>(f->index_);
        const bool target =
            writable(*f, base) || (!f->readOnly_ && computedColumnOf(*f) != nullptr);
        if (target && written_[i] &&
            !(buffer_[i] == oldValues_[i] && buffer_[i].isNull() == oldValues_[i].isNull())) {
            changed.push_back(f->index_);
        }
    }
    if (changed.empty()) {
        return;
    }
    // The row is found by its key and by the values the changed columns had when it was read
    // (exactly as stored, NULL-safe): a column another user changed meanwhile is not
    // overwritten from this user's stale copy, and a row deleted meanwhile is not taken for
    // stored.
    std::vector<int> where = whereFields(keyFieldIndexes(), base);
    std::vector<int> matched = where;
    for (int c : changed) {
        if (std::find(matched.begin(), matched.end(), c) == matched.end()) {
            matched.push_back(c);
        }
    }
    // Parameters: ":__<n>" are this statement's own values (n from 1), the :NEW_/:OLD_ and
    // other names of a computed column's SQL bind as in an update text.
    std::vector<QVariant> values;
    const void* computed = updateSql_ != nullptr ? &updateSql_->computedColumns : nullptr;
    const QByteArray& sql = generatedText(
        genModify_, base, changed, matched,
        [&] {
            int n = 0;
            QStringList sets;
            for (int c : changed) {
                const Field& f = *fields_[static_cast<size_t>(c)];
                const UpdateSql::ComputedColumn* cc =
                    writable(f, base) ? nullptr : computedColumnOf(f);
                sets.append(cc != nullptr
                                ? quoteIdentifier(cc->column) + QStringLiteral(" = ") + cc->value
                                : columnOf(f) + QStringLiteral(" = :__%1").arg(++n));
            }
            QStringList conditions;
            for (int c : matched) {
                const Field& f = *fields_[static_cast<size_t>(c)];
                const UpdateSql::ComputedColumn* cc =
                    writable(f, base) ? nullptr : computedColumnOf(f);
                conditions.append(
                    (cc != nullptr ? QStringLiteral("(%1)").arg(cc->shown) : columnOf(f)) +
                    QStringLiteral(" IS :__%1 COLLATE BINARY").arg(++n));
            }
            // ... and only while its key names it alone, at the moment of writing: in a table
            // another program rebuilt without its key two rows may share one.
            QStringList key;
            for (int c : where) {
                key.append(columnOf(*fields_[static_cast<size_t>(c)]) +
                           QStringLiteral(" IS :__%1 COLLATE BINARY").arg(++n));
            }
            conditions.append(QStringLiteral("(SELECT count(*) FROM ") + quoteIdentifier(base) +
                              QStringLiteral(" WHERE ") + key.join(QStringLiteral(" AND ")) +
                              QStringLiteral(") = 1"));
            genModify_.probe =
                (QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(base) +
                 QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")))
                    .toUtf8();
            return QStringLiteral("UPDATE ") + quoteIdentifier(base) + QStringLiteral(" SET ") +
                   sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                   conditions.join(QStringLiteral(" AND "));
        },
        computed);
    for (int c : changed) {
        const Field& f = *fields_[static_cast<size_t>(c)];
        if (writable(f, base) || computedColumnOf(f) == nullptr) {
            values.push_back(buffer_[static_cast<size_t>(c)]);
        }
    }
    for (int c : matched) {
        const Field& f = *fields_[static_cast<size_t>(c)];
        // A computed column is matched by what the row showed, the others by what is stored.
        values.push_back(writable(f, base) ? store_->get(storeRowOf(current_), c)
                                           : oldValues_[static_cast<size_t>(c)]);
    }
    for (int c : where) {
        values.push_back(store_->get(storeRowOf(current_), c));
    }
    auto binder = [&](int, QByteArrayView name) -> const QVariant* {
        if (name.startsWith("__")) {
            bool ok = false;
            const qsizetype n = QByteArray(name.data() + 2, name.size() - 2).toLongLong(&ok);
            return ok && n >= 1 && n <= static_cast<qsizetype>(values.size())
                       ? &values[static_cast<size_t>(n - 1)]
                       : nullptr;
        }
        const int code = resolveUpdateParam(name);
        if (code >= 0) {
            return &buffer_[static_cast<size_t>(code)];
        }
        if (code <= -2) {
            return &oldValues_[static_cast<size_t>(-code - 2)];
        }
        const Param* p = params_.find(QString::fromUtf8(name));
        return p != nullptr ? &p->value() : nullptr;
    };
    if (runChecked(sql, binder)) {
        return;
    }
    conflict_ = true;
    const std::vector<QVariant> stored = exactRow(storeRowOf(current_));
    if (keyNamesSeveral(stored)) {
        throw severalRows(stored, false);
    }
    // The row as it was read is still there: nobody changed it, the database passed the
    // update over (a trigger of another program's). Telling the person to refresh and retry
    // would send them round in circles.
    qint64 matching = 0;
    connection_->run(genModify_.probe, binder, {},
                     [&](sqlite3_stmt* s) { matching = sqlite3_column_int64(s, 0); });
    throw base::Error(QString::fromUtf8(matching > 0 ? kChangeIgnored : kRecordChanged));
}

void Query::generatedDelete(const std::vector<QVariant>& values) {
    const QString base = requireBaseTable();
    const std::vector<int> where = whereFields(keyFieldIndexes(), base);
    // The row goes only while its key names it alone, at the moment of writing (see
    // generatedModify).
    const QByteArray& sql = generatedText(genDelete_, base, {}, where, [&] {
        return QStringLiteral("DELETE FROM ") + quoteIdentifier(base) + QStringLiteral(" WHERE ") +
               whereText(where) + QStringLiteral(" AND (SELECT count(*) FROM ") +
               quoteIdentifier(base) + QStringLiteral(" WHERE ") + whereText(where) +
               QStringLiteral(") = 1");
    });
    const bool changed = runChecked(sql, [&](int index, QByteArrayView) -> const QVariant* {
        const size_t k = static_cast<size_t>(index - 1) % where.size();
        return &values[static_cast<size_t>(where[k])];
    });
    if (!changed) {
        if (keyNamesSeveral(values)) {
            throw severalRows(values, true);
        }
        requireRowGone(values);
    }
}

bool Query::runChecked(const QByteArray& sql, const Connection::Binder& binder) {
    try {
        connection_->runAtomic(sql, binder, {}, {}, requireChange);
    } catch (const NothingChanged&) {
        return false;
    }
    return true;
}

void Query::requireRowGone(const std::vector<QVariant>& values) {
    if (rowStored(values)) {
        // Nobody else deleted it: the database passed the delete over (a trigger of another
        // program's). Dropping it from the dataset would show it gone until the next refresh.
        throw base::Error(QString::fromUtf8(kDeleteIgnored));
    }
}

bool Query::rowStored(const std::vector<QVariant>& values, bool unchanged) {
    const QString base = baseTable();
    if (base.isEmpty()) {
        return false;
    }
    std::vector<int> where = whereFields(keyFieldIndexes(), base);
    if (unchanged) {
        for (int f : whereFields({}, base)) {
            if (std::find(where.begin(), where.end(), f) == where.end()) {
                where.push_back(f);
            }
        }
    }
    return storedRows(base, where, values) > 0;
}

qint64 Query::storedRows(const QString& base, const std::vector<int>& where,
                         const std::vector<QVariant>& values) {
    if (base.isEmpty() || where.empty()) {
        return 0;
    }
    const QByteArray sql = (QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(base) +
                            QStringLiteral(" WHERE ") + whereText(where))
                               .toUtf8();
    qint64 stored = 0;
    connection_->run(
        sql,
        [&](int index, QByteArrayView) -> const QVariant* {
            return &values[static_cast<size_t>(where[static_cast<size_t>(index - 1)])];
        },
        {}, [&](sqlite3_stmt* s) { stored = sqlite3_column_int64(s, 0); });
    return stored;
}

bool Query::keyNamesSeveral(const std::vector<QVariant>& values) {
    const QString base = baseTable();
    return storedRows(base, whereFields(keyFieldIndexes(), base), values) > 1;
}

base::Error Query::severalRows(const std::vector<QVariant>& values, bool deleting) const {
    const QString base = baseTable();
    const std::vector<int> keys = keyFieldIndexes();
    QString which;
    if (keys.empty()) {
        which = QStringLiteral("несколько одинаковых строк");
    } else {
        QStringList parts;
        for (int k : keys) {
            const Field& f = *fields_[static_cast<size_t>(k)];
            const QVariant& v = values[static_cast<size_t>(k)];
            const QString text = v.isNull() ? QStringLiteral("(пусто)") : f.textOf(v);
            parts.append(keys.size() == 1 ? text : f.name() + QStringLiteral(" = ") + text);
        }
        which = QStringLiteral("несколько строк с ключом ") + parts.join(QStringLiteral(", "));
    }
    return base::Error(QStringLiteral("В таблице %1 файла \"%2\" %3: %4")
                           .arg(base, fileForMessages(), which,
                                deleting ? QStringLiteral("удалить только выбранную нельзя, "
                                                          "ничего не удалено.")
                                         : QStringLiteral("изменить только выбранную нельзя, "
                                                          "изменение не сохранено.")));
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
    const std::vector<int> keys = current_ >= 0 ? keyFieldIndexes() : std::vector<int>();
    QVariantList keyValues;
    for (int k : keys) {
        keyValues.append(storedValue(current_, k));
    }
    const int previous = current_;
    if (!controlsDisabled()) {
        emit aboutToResetRows();
    }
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
    const std::vector<QVariant> values = exactRow(current_);
    FirstRow row;
    const QString text = updateSql_ != nullptr ? updateSql_->fetchRowSql : QString();
    if (!isBlank(text)) {
        row = runUpdate(text, values, values);
    } else {
        const std::vector<int> keys = keyFieldIndexes();
        if (keys.empty()) {
            throw base::Error(
                QStringLiteral("Набор данных '%1': не определен ключ записи").arg(objectName()));
        }
        QString inner = sql_.trimmed();
        while (inner.endsWith(u';')) {
            inner.chop(1);
            inner = inner.trimmed();
        }
        QStringList parts;
        for (size_t i = 0; i < keys.size(); ++i) {
            parts.append(quoteIdentifier(fields_[static_cast<size_t>(keys[i])]->columnName_) +
                         QStringLiteral(" IS :fx_key") + QString::number(i));
        }
        const QString sql = QStringLiteral("SELECT * FROM (") + inner +
                            QStringLiteral("\n) WHERE ") + parts.join(QStringLiteral(" AND "));
        auto binder = [&](int, QByteArrayView name) -> const QVariant* {
            const QString n = QString::fromUtf8(name);
            if (n.startsWith(QLatin1String("fx_key"))) {
                return &values[static_cast<size_t>(keys[static_cast<size_t>(n.mid(6).toInt())])];
            }
            const Param* p = params_.find(n);
            return p != nullptr ? &p->value() : nullptr;
        };
        int columns = 0;
        connection_->run(
            sql.toUtf8(), binder,
            [&](sqlite3_stmt* s) {
                columns = sqlite3_column_count(s);
                for (int i = 0; i < columns; ++i) {
                    row.fields.append(fieldOfColumn(sqlite3_column_name(s, i)));
                }
            },
            [&](sqlite3_stmt* s) {
                if (!row.found) {
                    row.found = true;
                    for (int i = 0; i < columns; ++i) {
                        row.values.append(detail::exactValue(s, i));
                    }
                }
            });
    }
    if (!row.found) {
        throw base::Error(QStringLiteral("Запись не найдена"));
    }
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
    if (disableCount_++ == 0) {
        emit controlsDisabledChanged(true);
    }
}

void Query::enableControls() {
    if (disableCount_ == 0) {
        return;
    }
    if (--disableCount_ == 0) {
        emit controlsDisabledChanged(false);
        emit aboutToResetRows();
        emit rowsReset();
        emit stateChanged(state_);
        emit currentChanged(current_, -1);
    }
}

}  // namespace db
