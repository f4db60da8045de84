/*
 * Implements the table model that reads each cell straight from a db::Query and mirrors the
 * dataset's notifications to the view. setDataset wraps detach and attach in one model reset.
 * attach builds a Binding that holds the query, connects each dataset signal to the matching
 * begin/end call, and keeps the row count last reported to the view. resolveFields maps each
 * column spec's field name to a dataset field index after every column change and dataset reset,
 * and fieldIndex checks those cached indexes before any cell uses them. Cursor and edit calls
 * (moveTo, post, append, finishRow) go through attempt, which turns a thrown refusal into false
 * plus an optional message.
 */
#include "platform/ui/dataset_model.h"

#include <QPointer>

#include "platform/base/error.h"
#include "platform/base/number.h"
#include "platform/db/query.h"

namespace ui {

namespace {

// Runs one step of the dataset: false when it was refused, with the reason in *error (none for
// a cancel without a message).
template <class Step>
bool attempt(Step&& step, QString* error) {
    try {
        step();
        return true;
    } catch (const db::Abort&) {
        // A db::Abort is a silent refusal: false is returned and *error is left as the caller set
        // it.
        return false;
    } catch (const std::exception& e) {
        // error may be null when the caller wants no message; the exception's text is taken
        // through base::messageOf.
        if (error != nullptr) {
            *error = base::messageOf(e);
        }
        return false;
    }
}

}  // namespace

// The dataset's signals, translated into the model's begin/end protocol. The model keeps the
// row count the view was last told, so that a view painting while the dataset's controls are
// suspended never reads past the rows it knows.
struct DatasetModel::Binding {
    // A QPointer clears itself when the query is destroyed, so dataset() then reads null instead
    // of a dangling pointer.
    QPointer<db::Query> query;
    QList<QMetaObject::Connection> connections;
    // Updated only in the completion handlers (rowsReset, rowInserted, rowRemoved), so between a
    // dataset's aboutTo signal and its completion rowCount still returns the old count.
    int rows = 0;

    // The lambdas capture this and use binding_, so disconnecting here is what stops them once
    // binding_ is reset by detach, setDataset or the destroyed handler.
    ~Binding() {
        for (const QMetaObject::Connection& c : connections) {
            QObject::disconnect(c);
        }
    }
};

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasetModel::~DatasetModel() = default;

void DatasetModel::setDataset(db::Query* query) {
    // Setting the same dataset again triggers no model reset.
    if (query == query_) {
        return;
    }
    // The reset brackets the whole swap: the view drops its indexes before the old binding goes
    // and reads counts and field indexes only after both are rebuilt.
    beginResetModel();
    detach();
    query_ = query;
    attach();
    resolveFields();
    endResetModel();
}

db::Query* DatasetModel::dataset() const {
    // Null both when no dataset is set and after the bound dataset was destroyed.
    return binding_ ? binding_->query.data() : nullptr;
}

void DatasetModel::attach() {
    // A Binding exists even for nullptr; rowCount still reports 0 because its query is null.
    binding_ = std::make_unique<Binding>();
    binding_->query = query_;
    if (query_ == nullptr) {
        return;
    }
    // Taken before any signal arrives, so it matches what the enclosing endResetModel reports.
    binding_->rows = query_->rowCount();
    db::Query* q = query_;
    auto& c = binding_->connections;
    c << connect(q, &db::Query::aboutToResetRows, this, [this] { beginResetModel(); });
    c << connect(q, &db::Query::rowsReset, this, [this] {
        // A reset may reopen the query with other fields, so columns are resolved again before the
        // view re-reads.
        binding_->rows = dataset() ? dataset()->rowCount() : 0;
        resolveFields();
        endResetModel();
    });
    c << connect(q, &db::Query::aboutToInsertRow, this,
                 [this](int row) { beginInsertRows({}, row, row); });
    c << connect(q, &db::Query::rowInserted, this, [this](int) {
        binding_->rows = dataset()->rowCount();
        endInsertRows();
    });
    c << connect(q, &db::Query::aboutToRemoveRow, this,
                 [this](int row) { beginRemoveRows({}, row, row); });
    c << connect(q, &db::Query::rowRemoved, this, [this](int) {
        binding_->rows = dataset()->rowCount();
        endRemoveRows();
    });
    c << connect(q, &db::Query::rowChanged, this, [this](int row) {
        // Rows past the reported count are ignored, and with no columns the last index would be
        // -1. Example: rowChanged(5) with 3 columns emits dataChanged over (5,0) to (5,2).
        if (row >= 0 && row < binding_->rows && !columns_.isEmpty()) {
            emit dataChanged(index(row, 0), index(row, static_cast<int>(columns_.size()) - 1));
        }
    });
    c << connect(q, &db::Query::fieldChanged, this, [this](int row, int field) {
        if (row < 0 || row >= binding_->rows) {
            return;
        }
        // Several columns may show the same field; each gets its own one-cell update. Example:
        // fieldIndexes_ [2, 0, 2] and field 2 update columns 0 and 2.
        for (int col = 0; col < fieldIndexes_.size(); ++col) {
            if (fieldIndexes_[col] == field) {
                emit dataChanged(index(row, col), index(row, col));
            }
        }
    });
    c << connect(q, &db::Query::currentChanged, this,
                 [this](int row, int) { emit cursorMoved(row); });
    // binding_.reset() also drops this very connection; fill(-1) keeps one entry per column, so
    // fieldIndex stays in range while every cell reads empty.
    c << connect(q, &QObject::destroyed, this, [this] {
        // The dataset went first: show nothing from now on.
        beginResetModel();
        binding_.reset();
        query_ = nullptr;
        fieldIndexes_.fill(-1);
        endResetModel();
    });
}

void DatasetModel::detach() {
    // Resetting the binding disconnects the old dataset's signals before query_ changes.
    binding_.reset();
    query_ = nullptr;
}

void DatasetModel::resolveFields() {
    fieldIndexes_.clear();
    db::Query* q = dataset();
    for (const ColumnSpec& spec : columns_) {
        // A closed dataset yields -1 for every column until a later rowsReset or setColumns
        // resolves them again.
        const db::Field* f = (q != nullptr && q->isOpen()) ? q->findField(spec.field) : nullptr;
        fieldIndexes_.append(f != nullptr ? f->index() : -1);
    }
}

// Returns an index only when the column is in range, a dataset is bound and the cached index is
// below the current field count; -1 otherwise, which every cell accessor treats as an empty cell.
int DatasetModel::fieldIndex(int column) const {
    if (column < 0 || column >= fieldIndexes_.size()) {
        return -1;
    }
    db::Query* q = dataset();
    const int fi = fieldIndexes_[column];
    if (q == nullptr || fi < 0 || fi >= q->fieldCount()) {
        return -1;
    }
    return fi;
}

void DatasetModel::setColumns(QList<ColumnSpec> columns) {
    // The column count changes, so the view must drop its indexes.
    beginResetModel();
    columns_ = std::move(columns);
    resolveFields();
    endResetModel();
}

void DatasetModel::setColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= columns_.size()) {
        return;
    }
    columns_[column].title = title;
    // Only the header repaints; field indexes are unaffected by a title.
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DatasetModel::setColumnHidden(int column, bool hidden) {
    // Only the spec changes and no signal is sent; the view does the hiding.
    if (column >= 0 && column < columns_.size()) {
        columns_[column].hidden = hidden;
    }
}

void DatasetModel::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !binding_ || binding_->query == nullptr) {
        return 0;
    }
    // The reported count, not the dataset's live count (see Binding).
    return binding_->rows;
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString DatasetModel::displayText(int row, int column) const {
    db::Query* q = dataset();
    const int fi = fieldIndex(column);
    if (q == nullptr || fi < 0 || row < 0 || row >= q->rowCount()) {
        return {};
    }
    const QVariant v = q->value(row, fi);
    if (v.isNull()) {
        return {};
    }
    const db::Field& f = q->field(fi);
    const QString& picture = columns_[column].format;
    // The picture applies only to numeric values: an Int 1500 goes through
    // base::formatNumber(1500.0, picture); strings and dates fall through to the field's own text.
    if (!picture.isEmpty()) {
        const int type = v.typeId();
        if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int) {
            return base::formatNumber(v.toDouble(), picture);
        }
    }
    return f.textOf(v);
}

QVariant DatasetModel::value(int row, const QString& field) const {
    db::Query* q = dataset();
    if (q == nullptr || !q->isOpen() || row < 0 || row >= q->rowCount()) {
        return {};
    }
    const db::Field* f = q->findField(field);
    return f != nullptr ? q->value(row, f->index()) : QVariant();
}

double DatasetModel::sum(const QString& field) const {
    db::Query* q = dataset();
    if (q == nullptr || !q->isOpen()) {
        return 0;
    }
    const db::Field* f = q->findField(field);
    if (f == nullptr) {
        return 0;
    }
    const int fi = f->index();
    const int rows = q->rowCount();
    double total = 0;
    // Runs over every row of the dataset, including rows not yet reported. Example: Int 2, Double
    // 0.5, a null and an unparsable string give 2.5.
    for (int r = 0; r < rows; ++r) {
        const QVariant v = q->value(r, fi);
        switch (v.typeId()) {
            case QMetaType::Double:
            case QMetaType::LongLong:
            case QMetaType::Int:
                total += v.toDouble();
                break;
            case QMetaType::QString:
                total += base::textToNumber(v.toString()).value_or(0.0);
                break;
            default:
                break;
        }
    }
    return total;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columns_.size()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            return displayText(row, column);
        // The editor gets the field's text without the column picture.
        case Qt::EditRole: {
            db::Query* q = dataset();
            const int fi = fieldIndex(column);
            if (q == nullptr || fi < 0 || row >= q->rowCount()) {
                return QString();
            }
            return q->field(fi).textOf(q->value(row, fi));
        }
        case RawValueRole: {
            db::Query* q = dataset();
            const int fi = fieldIndex(column);
            if (q == nullptr || fi < 0 || row >= q->rowCount()) {
                return {};
            }
            return q->value(row, fi);
        }
        case Qt::TextAlignmentRole:
            return static_cast<int>(columns_[column].alignment);
        default:
            return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Row numbers are 1-based: section 0 shows 1.
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (section < 0 || section >= columns_.size()) {
        return {};
    }
    const ColumnSpec& spec = columns_[section];
    switch (role) {
        case Qt::DisplayRole:
            return spec.title;
        case GroupTitleRole:
            return spec.group;
        case FieldNameRole:
            return spec.field;
        case Qt::TextAlignmentRole:
            return static_cast<int>(Qt::AlignCenter);
        default:
            return {};
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int column = index.column();
    db::Query* q = dataset();
    const int fi = fieldIndex(column);
    // Grid-wide read-only, no dataset, an unresolved field or a read-only dataset each leave the
    // cell selectable but not editable.
    if (readOnly_ || q == nullptr || fi < 0 || q->isReadOnly()) {
        return f;
    }
    const ColumnSpec& spec = columns_[column];
    // A button column takes typing only when typedWithButton is set.
    if (spec.readOnly || (spec.button && !spec.typedWithButton) || q->field(fi).isReadOnly()) {
        return f;
    }
    return f | Qt::ItemIsEditable;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Going through flags also guarantees below that a dataset is bound and fi is valid.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    db::Query* q = dataset();
    const int fi = fieldIndex(index.column());
    try {
        // The cursor moves to the edited row first; if it ends elsewhere after goToRow, nothing is
        // stored.
        if (q->currentRow() != index.row()) {
            q->goToRow(index.row());
            if (q->currentRow() != index.row()) {
                return false;
            }
        }
        // The row enters editing once; later cells of the same row reuse that edit.
        if (!q->isEditing()) {
            q->edit();
        }
        q->field(fi).setAsString(value.toString());
        return true;
    } catch (const db::Abort&) {
        return false;
    } catch (const std::exception& e) {
        emit failed(base::messageOf(e));
        return false;
    }
}

DatasetModel::RowKey DatasetModel::keyOf(int row) const {
    db::Query* q = dataset();
    if (q == nullptr || !q->isOpen() || row < 0 || row >= q->rowCount()) {
        return {};
    }
    // Example: keyFields "DocId;Line" collects two values from the row; any missing field returns
    // an empty key, which rowOf answers with -1.
    const QString names = q->keyFields().isEmpty() ? QStringLiteral("ID") : q->keyFields();
    RowKey key;
    for (const QString& name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const db::Field* f = q->findField(name.trimmed());
        if (f == nullptr) {
            return {};
        }
        key.values.append(q->value(row, f->index()));
    }
    // fields is set only once every name was found.
    key.fields = names;
    return key;
}

int DatasetModel::rowOf(const RowKey& key) const {
    db::Query* q = dataset();
    if (q == nullptr || !q->isOpen() || key.fields.isEmpty()) {
        return -1;
    }
    try {
        // An error from the lookup counts as no row.
        return q->findRow(key.fields, key.values);
    } catch (const std::exception&) {
        return -1;
    }
}

int DatasetModel::currentRow() const {
    db::Query* q = dataset();
    return q != nullptr ? q->currentRow() : -1;
}

bool DatasetModel::moveTo(int row, QString* error) {
    db::Query* q = dataset();
    if (q == nullptr || !q->isOpen()) {
        return false;
    }
    // No open dataset gives false with *error untouched.
    return attempt([&] { q->goToRow(row); }, error);
}

bool DatasetModel::isEditing() const {
    db::Query* q = dataset();
    return q != nullptr && q->isEditing();
}

bool DatasetModel::isInserting() const {
    db::Query* q = dataset();
    return q != nullptr && q->state() == db::State::Insert;
}

bool DatasetModel::isModified() const {
    db::Query* q = dataset();
    return q != nullptr && q->isModified();
}

bool DatasetModel::post(QString* error) {
    db::Query* q = dataset();
    // Nothing to post when no row is in editing, which counts as success.
    if (q == nullptr || !q->isEditing()) {
        return true;
    }
    return attempt([&] { q->post(); }, error);
}

void DatasetModel::cancel() {
    db::Query* q = dataset();
    if (q == nullptr) {
        return;
    }
    // A failing cancel is reported through failed(), since this returns nothing.
    try {
        q->cancel();
    } catch (const std::exception& e) {
        emit failed(base::messageOf(e));
    }
}

bool DatasetModel::append(QString* error) {
    db::Query* q = dataset();
    if (q == nullptr || !q->isOpen()) {
        return false;
    }
    return attempt([&] { q->append(); }, error);
}

bool DatasetModel::finishRow(QString* error) {
    db::Query* q = dataset();
    // No dataset or no edit in progress counts as a finished row.
    if (q == nullptr || !q->isEditing()) {
        return true;
    }
    return attempt([&] { q->checkBrowseMode(); }, error);
}

}  // namespace ui
