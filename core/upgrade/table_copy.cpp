#include "core/upgrade/table_copy.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <unordered_map>
#include <vector>

#include "core/dac/dm_fdac.h"
#include "core/record_copy/record_copy.h"
#include "platform/base/datetime.h"
#include "platform/base/error.h"
#include "platform/db/connection.h"

namespace upgrade {

namespace {

[[noreturn]] void failOn(sqlite3* db) {
    throw base::Error(QString::fromUtf8(sqlite3_errmsg(db)));
}

db::StatementHandle prepare(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt);
        failOn(db);
    }
    return db::StatementHandle(stmt);
}

QVariant columnValue(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, col)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, col));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, col)));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, col));
            return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, col)));
        }
        default:
            return QVariant();
    }
}

void bindVariant(sqlite3* db, sqlite3_stmt* stmt, int index, const QVariant& v) {
    int rc = SQLITE_OK;
    if (v.isNull() || !v.isValid()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(stmt, index, bytes.constData(),
                                         static_cast<sqlite3_uint64>(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.typeId() == QMetaType::QDate
                                            ? base::storedDate(v.toDate()).toUtf8()
                                            : v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, index, text.constData(),
                                         static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
        }
    }
    if (rc != SQLITE_OK) {
        failOn(db);
    }
}

bool isEmptyValue(const QVariant& v) {
    return v.isNull() || record_copy::valueText(v).isEmpty();
}

// The row of the old table the select statement stands on.
class StreamSource final : public record_copy::SourceRow {
  public:
    explicit StreamSource(sqlite3_stmt* stmt) : stmt_(stmt) {
        const int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) {
            names_.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
        }
    }
    int columnCount() const override { return static_cast<int>(names_.size()); }
    QString columnName(int i) const override { return names_[i]; }
    QVariant value(int i) const override { return columnValue(stmt_, i); }
    const QStringList& names() const { return names_; }
    sqlite3_stmt* statement() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_;
    QStringList names_;
};

// The row being put together for the new table. A value copied unchanged stays a reference to
// the old row's column and is bound straight from it (blobs are not copied into a QVariant
// first); only converted and fixed-up values go through QVariant.
class InsertRow final : public record_copy::TargetRow {
  public:
    enum class Cell : char { Unset, Raw, Value };

    InsertRow(QStringList names, std::vector<bool> autoInc, const StreamSource& src)
        : names_(std::move(names)), autoInc_(std::move(autoInc)), src_(src) {
        cells_.assign(names_.size(), Cell::Unset);
        raw_.assign(names_.size(), -1);
        values_.resize(names_.size());
    }

    int fieldCount() const override { return static_cast<int>(names_.size()); }
    QString fieldName(int i) const override { return names_[i]; }
    bool isAutoIncrement(int i) const override { return autoInc_[static_cast<size_t>(i)]; }
    bool isNull(int i) const override {
        switch (cells_[static_cast<size_t>(i)]) {
            case Cell::Unset:
                return true;
            case Cell::Raw:
                return sqlite3_column_type(src_.statement(), raw_[static_cast<size_t>(i)]) ==
                       SQLITE_NULL;
            case Cell::Value:
                return values_[static_cast<size_t>(i)].isNull();
        }
        return true;
    }
    void assign(int i, const QVariant& value) override {
        cells_[static_cast<size_t>(i)] = Cell::Value;
        values_[static_cast<size_t>(i)] = value;
    }
    void copyFrom(int i, const record_copy::SourceRow&, int j) override {
        cells_[static_cast<size_t>(i)] = Cell::Raw;
        raw_[static_cast<size_t>(i)] = j;
    }
    // The key is inserted as it is: the row keeps its ID whatever rows the table holds.
    void keepKey(int i, const record_copy::SourceRow& src, int j) override { copyFrom(i, src, j); }

    QVariant value(int i) const {
        switch (cells_[static_cast<size_t>(i)]) {
            case Cell::Unset:
                return QVariant();
            case Cell::Raw:
                return columnValue(src_.statement(), raw_[static_cast<size_t>(i)]);
            case Cell::Value:
                return values_[static_cast<size_t>(i)];
        }
        return QVariant();
    }
    int find(const char* name) const { return record_copy::indexOf(names_, QLatin1String(name)); }
    const QStringList& names() const { return names_; }

    void clear() { std::fill(cells_.begin(), cells_.end(), Cell::Unset); }

    // The columns that received something, as the key of their insert statement.
    const std::string& mask() {
        mask_.assign(cells_.size(), '0');
        for (size_t i = 0; i < cells_.size(); ++i) {
            if (cells_[i] != Cell::Unset) {
                mask_[i] = '1';
            }
        }
        return mask_;
    }

    // Binds the assigned columns, in field order, to the statement made for mask().
    void bind(sqlite3* db, sqlite3_stmt* ins) const {
        int k = 1;
        for (size_t i = 0; i < cells_.size(); ++i) {
            switch (cells_[i]) {
                case Cell::Unset:
                    continue;
                case Cell::Raw:
                    if (sqlite3_bind_value(
                            ins, k, sqlite3_column_value(src_.statement(), raw_[i])) != SQLITE_OK) {
                        failOn(db);
                    }
                    break;
                case Cell::Value:
                    bindVariant(db, ins, k, values_[i]);
                    break;
            }
            ++k;
        }
    }

  private:
    QStringList names_;
    std::vector<bool> autoInc_;
    const StreamSource& src_;
    std::vector<Cell> cells_;
    std::vector<int> raw_;
    std::vector<QVariant> values_;
    std::string mask_;
};

}  // namespace

QString QuoteName(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString LookupCache::get(const QString& table, const QString& key, const QString& value,
                         const QString& result) {
    const QString id = table + u'\x1f' + key + u'\x1f' + result + u'\x1f' + value;
    auto it = answers_.constFind(id);
    if (it != answers_.constEnd()) {
        return it.value();
    }
    // Distinct legacy values are few; the bound only keeps a pathological database in check.
    if (answers_.size() > 50000) {
        answers_.clear();
    }
    const QString answer = dm_.GetContent(table, key, value, result, false);
    answers_.insert(id, answer);
    return answer;
}

struct TableCopy::Impl {
    Impl(sqlite3* oldDb_, sqlite3* newDb_, QString oldTable_, QString newTable_, FixUp fixUp_,
         LookupCache& lookups_)
        : oldDb(oldDb_),
          newDb(newDb_),
          oldTable(std::move(oldTable_)),
          newTable(std::move(newTable_)),
          fixUp(fixUp_),
          lookups(lookups_) {}

    sqlite3* oldDb;
    sqlite3* newDb;
    QString oldTable;
    QString newTable;
    FixUp fixUp;
    LookupCache& lookups;
    db::StatementHandle select;
    std::unique_ptr<StreamSource> source;
    std::unique_ptr<InsertRow> row;
    std::unique_ptr<record_copy::CopyPlan> plan;
    std::unordered_map<std::string, db::StatementHandle> inserts;
    db::StatementHandle layer;  // ForestData: the row's forest layer
    bool autoIncrementTable = false;

    sqlite3_stmt* insertFor(const std::string& mask) {
        auto it = inserts.find(mask);
        if (it != inserts.end()) {
            return it->second.get();
        }
        QStringList cols;
        QStringList marks;
        for (size_t i = 0; i < mask.size(); ++i) {
            if (mask[i] == '1') {
                cols.append(QuoteName(row->names()[static_cast<int>(i)]));
                marks.append(QStringLiteral("?"));
            }
        }
        const QString sql =
            cols.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(newTable))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QuoteName(newTable), cols.join(u','), marks.join(u','));
        auto [pos, added] = inserts.emplace(mask, prepare(newDb, sql));
        return pos->second.get();
    }

    void fix() {
        switch (fixUp) {
            case FixUp::None:
                return;
            case FixUp::ForestData:
                fixForestData();
                return;
            case FixUp::Location:
                fillFromDictionary("Object_Name", "Object_ID", "d_Objects");
                fillFromDictionary("Measure_Name", "Measure_ID", "d_Measures");
                return;
            case FixUp::FireSecurities: {
                const int rate = row->find("ReportRate");
                const int rateId = row->find("ReportRate_ID");
                if (rate >= 0 && isEmptyValue(row->value(rate))) {
                    const QVariant id = rateId >= 0 ? row->value(rateId) : QVariant();
                    row->assign(rate,
                                lookups.get(QStringLiteral("d_ReportRates"), QStringLiteral("ID"),
                                            record_copy::valueText(id), QStringLiteral("Content")));
                }
                return;
            }
        }
    }

    // name := Content of the dictionary row with the identifier, when name is NULL and the
    // identifier is not.
    void fillFromDictionary(const char* name, const char* idName, const char* dictionary) {
        const int n = row->find(name);
        const int id = row->find(idName);
        if (n < 0 || id < 0 || !row->isNull(n) || row->isNull(id)) {
            return;
        }
        row->assign(n,
                    lookups.get(QLatin1String(dictionary), QStringLiteral("ID"),
                                record_copy::valueText(row->value(id)), QStringLiteral("Content")));
    }

    // A row that pointed at its forest layer takes the layer's placing values (keeping its own
    // quarter when it has one) and no longer points at it.
    void fixForestData() {
        const int layerId = row->find("Layer_ID");
        if (layerId < 0) {
            return;
        }
        bool ok = false;
        const qlonglong id = row->value(layerId).toLongLong(&ok);
        if (!ok || id <= 0) {
            return;
        }
        if (!layer) {
            layer =
                prepare(newDb, QStringLiteral("Select ObjNumber, Forestry_ID, SubForestry_ID, "
                                              "Tract_ID, Quarter From ForestLayers Where ID = ?1"));
        }
        sqlite3_stmt* q = layer.get();
        sqlite3_reset(q);
        sqlite3_bind_int64(q, 1, id);
        const int rc = sqlite3_step(q);
        if (rc == SQLITE_ROW) {
            const char* placing[] = {"ObjNumber", "Forestry_ID", "SubForestry_ID", "Tract_ID"};
            for (int k = 0; k < 4; ++k) {
                const int f = row->find(placing[k]);
                if (f >= 0) {
                    row->assign(f, columnValue(q, k));
                }
            }
            const int quarter = row->find("Quarter");
            if (quarter >= 0 && isEmptyValue(row->value(quarter))) {
                row->assign(quarter, columnValue(q, 4));
            }
            row->assign(layerId, QVariant(qlonglong(0)));
        } else if (rc != SQLITE_DONE) {
            sqlite3_reset(q);
            failOn(newDb);
        }
        sqlite3_reset(q);
    }
};

TableCopy::TableCopy(sqlite3* oldDb, TdmFDac& newDm, const QString& oldTable,
                     const QString& newTable, FixUp fixUp, LookupCache& lookups)
    : d_(std::make_unique<Impl>(oldDb, newDm.con->handle(), oldTable, newTable, fixUp, lookups)) {
    // The new table's columns, in their order, and its generated key.
    QStringList names;
    std::vector<bool> pk;
    QStringList types;
    {
        auto info =
            prepare(d_->newDb, QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(newTable)));
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            names.append(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1))));
            types.append(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2))));
            pk.push_back(sqlite3_column_int(info.get(), 5) > 0);
        }
    }
    if (names.isEmpty()) {
        throw base::Error(QStringLiteral("no such table: %1").arg(newTable));
    }
    std::vector<bool> autoInc(pk.size(), false);
    if (std::count(pk.begin(), pk.end(), true) == 1) {
        const size_t k = static_cast<size_t>(std::find(pk.begin(), pk.end(), true) - pk.begin());
        autoInc[k] =
            types[static_cast<int>(k)].compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    }
    {
        auto sql = prepare(d_->newDb,
                           QStringLiteral("Select sql From sqlite_master Where type = 'table' And "
                                          "name = ?1"));
        const QByteArray name = newTable.toUtf8();
        sqlite3_bind_text(sql.get(), 1, name.constData(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(sql.get()) == SQLITE_ROW) {
            d_->autoIncrementTable =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sql.get(), 0)))
                    .contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        }
    }

    // The old rows, in the order of their keys, so that each gets its own key back.
    {
        auto count =
            prepare(oldDb, QStringLiteral("SELECT count(*) FROM %1").arg(QuoteName(oldTable)));
        if (sqlite3_step(count.get()) != SQLITE_ROW) {
            failOn(oldDb);
        }
        rowCount_ = sqlite3_column_int64(count.get(), 0);
    }
    QString idColumn;
    {
        auto info =
            prepare(oldDb, QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(oldTable)));
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
            if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
                idColumn = name;
            }
        }
    }
    QString select = QStringLiteral("SELECT * FROM %1").arg(QuoteName(oldTable));
    if (!idColumn.isEmpty()) {
        select += QStringLiteral(" ORDER BY %1").arg(QuoteName(idColumn));
    }
    d_->select = prepare(oldDb, select);
    d_->source = std::make_unique<StreamSource>(d_->select.get());
    d_->row = std::make_unique<InsertRow>(names, autoInc, *d_->source);
    d_->plan =
        std::make_unique<record_copy::CopyPlan>(d_->source->names(), *d_->row, QStringList());
}

TableCopy::~TableCopy() = default;

bool TableCopy::copyNext() {
    Impl& d = *d_;
    const int rc = sqlite3_step(d.select.get());
    if (rc == SQLITE_DONE) {
        return false;
    }
    if (rc != SQLITE_ROW) {
        failOn(d.oldDb);
    }
    d.row->clear();
    const record_copy::Lookup lookup = [&d](const QString& table, const QString& key,
                                            const QString& value, const QString& result) {
        return d.lookups.get(table, key, value, result);
    };
    d.plan->apply(*d.source, *d.row, lookup, true);
    d.fix();
    sqlite3_stmt* ins = d.insertFor(d.row->mask());
    try {
        d.row->bind(d.newDb, ins);
        if (sqlite3_step(ins) != SQLITE_DONE) {
            failOn(d.newDb);
        }
    } catch (...) {
        sqlite3_reset(ins);
        sqlite3_clear_bindings(ins);
        throw;
    }
    sqlite3_reset(ins);
    sqlite3_clear_bindings(ins);
    ++copied_;
    return true;
}

void TableCopy::carrySequence() {
    Impl& d = *d_;
    if (!d.autoIncrementTable) {
        return;
    }
    sqlite3_stmt* raw = nullptr;
    const QByteArray sql =
        QByteArrayLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE");
    // An old database without any AUTOINCREMENT table has no sqlite_sequence: nothing to carry.
    if (sqlite3_prepare_v2(d.oldDb, sql.constData(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return;
    }
    db::StatementHandle seq(raw);
    const QByteArray oldName = d.oldTable.toUtf8();
    sqlite3_bind_text(raw, 1, oldName.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) {
        return;
    }
    if (rc != SQLITE_ROW) {
        failOn(d.oldDb);
    }
    const qint64 oldSeq = sqlite3_column_int64(raw, 0);
    const QByteArray newName = d.newTable.toUtf8();
    for (const char* text :
         {"UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2",
          "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
          "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)"}) {
        auto st = prepare(d.newDb, QString::fromLatin1(text));
        sqlite3_bind_text(st.get(), 1, newName.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st.get(), 2, oldSeq);
        if (sqlite3_step(st.get()) != SQLITE_DONE) {
            failOn(d.newDb);
        }
    }
}

}  // namespace upgrade
