#include "core/upgrade/table_copy.h"

#include <unordered_map>
#include <vector>

#include "core/dac/dm_fdac.h"
#include "core/record_copy/record_copy.h"
#include "platform/base/error.h"
#include "platform/db/blob.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace upgrade {

namespace {

bool isEmptyValue(const QVariant& v) {
    return v.isNull() || record_copy::valueText(v).isEmpty();
}

// The row of the old table the select statement stands on: its first `columns` columns (what
// follows them is the copy's own).
class StreamSource final : public record_copy::SourceRow {
  public:
    StreamSource(const db::Statement& stmt, int columns) : stmt_(stmt) {
        for (int i = 0; i < columns; ++i) {
            names_.append(stmt.columnName(i));
        }
    }
    int columnCount() const override { return static_cast<int>(names_.size()); }
    QString columnName(int i) const override { return names_[i]; }
    QVariant value(int i) const override { return stmt_.value(i); }
    const QStringList& names() const { return names_; }
    const db::Statement& statement() const { return stmt_; }

  private:
    const db::Statement& stmt_;
    QStringList names_;
};

// The row being put together for the new table. A value copied unchanged stays a reference to
// the old row's column and is bound straight from it (blobs are not copied into a QVariant
// first, a large one not even read: see db::LargeBlobs); only converted and fixed-up values go
// through QVariant.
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
                return src_.statement().isNull(raw_[static_cast<size_t>(i)]);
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
                return src_.statement().value(raw_[static_cast<size_t>(i)]);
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

    // Binds the assigned columns, in field order, to the statement made for mask(); large blobs
    // copied unchanged are left to `large` where it is given.
    void bind(db::Statement& ins, db::LargeBlobs* large) const {
        int k = 1;
        for (size_t i = 0; i < cells_.size(); ++i) {
            switch (cells_[i]) {
                case Cell::Unset:
                    continue;
                case Cell::Raw:
                    if (large != nullptr) {
                        large->bindCell(ins, k, src_.statement(), raw_[i], src_.names()[raw_[i]],
                                        names_[static_cast<int>(i)]);
                    } else {
                        ins.bindCell(k, src_.statement(), raw_[i]);
                    }
                    break;
                case Cell::Value:
                    ins.bind(k, values_[i]);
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
    Impl(const db::Connection& oldCon_, const db::Connection& newCon_, QString oldTable_,
         QString newTable_, FixUp fixUp_, LookupCache& lookups_)
        : oldCon(oldCon_),
          newCon(newCon_),
          oldDb(oldCon_.handle()),
          newDb(newCon_.handle()),
          oldTable(std::move(oldTable_)),
          newTable(std::move(newTable_)),
          fixUp(fixUp_),
          lookups(lookups_) {}

    const db::Connection& oldCon;
    const db::Connection& newCon;
    sqlite3* oldDb;
    sqlite3* newDb;
    QString oldTable;
    QString newTable;
    FixUp fixUp;
    LookupCache& lookups;
    db::Statement select;
    std::unique_ptr<StreamSource> source;
    std::unique_ptr<InsertRow> row;
    std::unique_ptr<record_copy::CopyPlan> plan;
    std::unordered_map<std::string, db::Statement> inserts;
    db::Statement layer;  // ForestData: the row's forest layer
    bool autoIncrementTable = false;
    // The select reads large blobs as their room and the old row's identity last, so that
    // they are copied a piece at a time.
    bool blobsByRowid = false;
    int rowidColumn = -1;
    db::LargeBlobs large;

    db::Statement& insertFor(const std::string& mask) {
        auto it = inserts.find(mask);
        if (it != inserts.end()) {
            return it->second;
        }
        QStringList cols;
        QStringList marks;
        for (size_t i = 0; i < mask.size(); ++i) {
            if (mask[i] == '1') {
                cols.append(db::quoteIdentifier(row->names()[static_cast<int>(i)]));
                marks.append(QStringLiteral("?"));
            }
        }
        const QString sql =
            cols.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(db::quoteIdentifier(newTable))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(db::quoteIdentifier(newTable), cols.join(u','), marks.join(u','));
        auto [pos, added] = inserts.emplace(mask, db::Statement(newDb, sql));
        return pos->second;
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
        if (!layer.isValid()) {
            layer = db::Statement(
                newDb, QStringLiteral("Select ObjNumber, Forestry_ID, SubForestry_ID, "
                                      "Tract_ID, Quarter From ForestLayers Where ID = ?1"));
        }
        db::Statement& q = layer;
        q.reset();
        q.bindInt64(1, id);
        bool found = false;
        try {
            found = q.step();
        } catch (...) {
            q.reset();
            throw;
        }
        if (found) {
            const char* placing[] = {"ObjNumber", "Forestry_ID", "SubForestry_ID", "Tract_ID"};
            for (int k = 0; k < 4; ++k) {
                const int f = row->find(placing[k]);
                if (f >= 0) {
                    row->assign(f, q.value(k));
                }
            }
            const int quarter = row->find("Quarter");
            if (quarter >= 0 && isEmptyValue(row->value(quarter))) {
                row->assign(quarter, q.value(4));
            }
            row->assign(layerId, QVariant(qlonglong(0)));
        }
        q.reset();
    }
};

TableCopy::TableCopy(const db::Connection& oldCon, TdmFDac& newDm, const QString& oldTable,
                     const QString& newTable, FixUp fixUp, LookupCache& lookups)
    : d_(std::make_unique<Impl>(oldCon, *newDm.con, oldTable, newTable, fixUp, lookups)) {
    sqlite3* oldDb = d_->oldDb;
    // The new table's columns, in their order, and its generated key.
    QStringList names;
    std::vector<bool> pk;
    QStringList types;
    {
        db::Statement info(
            d_->newDb, QStringLiteral("PRAGMA table_info(%1)").arg(db::quoteIdentifier(newTable)));
        while (info.step()) {
            names.append(info.text(1));
            types.append(info.text(2));
            pk.push_back(info.int64(5) > 0);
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
        db::Statement sql(d_->newDb,
                          QStringLiteral("Select sql From sqlite_master Where type = 'table' And "
                                         "name = ?1"));
        sql.bindText(1, newTable.toUtf8());
        if (sql.step()) {
            d_->autoIncrementTable =
                sql.text(0).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        }
    }

    // The old rows, in the order of their keys, so that each gets its own key back.
    {
        db::Statement count(
            oldDb, QStringLiteral("SELECT count(*) FROM %1").arg(db::quoteIdentifier(oldTable)));
        count.step();
        rowCount_ = count.int64(0);
    }
    QString idColumn;
    QStringList oldColumns;
    {
        db::Statement info(
            oldDb, QStringLiteral("PRAGMA table_info(%1)").arg(db::quoteIdentifier(oldTable)));
        while (info.step()) {
            const QString name = info.text(1);
            oldColumns.append(db::largeBlobLeftOut(name, info.text(2)));
            if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
                idColumn = name;
            }
        }
    }
    d_->blobsByRowid =
        db::blobsCopyByRowid(oldCon, oldTable) && db::blobsCopyByRowid(*newDm.con, newTable);
    QString select;
    if (d_->blobsByRowid) {
        d_->rowidColumn = static_cast<int>(oldColumns.size());
        select = QStringLiteral("SELECT %1, rowid FROM %2")
                     .arg(oldColumns.join(u','), db::quoteIdentifier(oldTable));
    } else {
        select = QStringLiteral("SELECT * FROM %1").arg(db::quoteIdentifier(oldTable));
    }
    if (!idColumn.isEmpty()) {
        // The table's column, not the result's of that name: ordering by an expression would
        // sort the whole table, its large cells made in memory.
        select += QStringLiteral(" ORDER BY %1.%2")
                      .arg(db::quoteIdentifier(oldTable), db::quoteIdentifier(idColumn));
    }
    d_->select = db::Statement(oldDb, select);
    d_->source = std::make_unique<StreamSource>(
        d_->select, d_->blobsByRowid ? d_->rowidColumn : d_->select.columnCount());
    d_->row = std::make_unique<InsertRow>(names, autoInc, *d_->source);
    d_->plan =
        std::make_unique<record_copy::CopyPlan>(d_->source->names(), *d_->row, QStringList());
}

TableCopy::~TableCopy() = default;

bool TableCopy::copyNext() {
    Impl& d = *d_;
    if (!d.select.step()) {
        return false;
    }
    d.row->clear();
    const record_copy::Lookup lookup = [&d](const QString& table, const QString& key,
                                            const QString& value, const QString& result) {
        return d.lookups.get(table, key, value, result);
    };
    d.plan->apply(*d.source, *d.row, lookup, true);
    d.fix();
    db::Statement& ins = d.insertFor(d.row->mask());
    try {
        d.large.clear();
        d.row->bind(ins, d.blobsByRowid ? &d.large : nullptr);
        ins.run();
        ins.reset();
        // A row the new table passed over (a trigger ignored it) has no cells to fill.
        if (!d.large.isEmpty() && d.newCon.changes() == 1) {
            d.large.fill(d.oldCon, d.oldTable, d.select.int64(d.rowidColumn), d.newCon, d.newTable,
                         d.newCon.lastInsertRowId());
        }
    } catch (const base::Error& e) {
        ins.reset();
        d.large.clear();
        // The user learns which table of the project refused which row, not SQLite's English.
        const InsertRow& row = *d.row;
        throw record_copy::failureInUserWords(
            e, d.oldCon.fileName(), d.newTable, [&row](const QString& column) {
                const int i = record_copy::indexOf(row.names(), column);
                return i < 0 ? QVariant() : row.value(i);
            });
    } catch (...) {
        ins.reset();
        d.large.clear();
        throw;
    }
    ++copied_;
    return true;
}

void TableCopy::carrySequence() {
    Impl& d = *d_;
    if (!d.autoIncrementTable) {
        return;
    }
    // An old database without any AUTOINCREMENT table has no sqlite_sequence: nothing to carry.
    db::Statement seq;
    try {
        seq = db::Statement(
            d.oldDb,
            QByteArrayView("SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE"));
    } catch (const base::Error&) {
        return;
    }
    seq.bindText(1, d.oldTable.toUtf8());
    if (!seq.step()) {
        return;
    }
    const qint64 oldSeq = seq.int64(0);
    const QByteArray newName = d.newTable.toUtf8();
    for (const char* text :
         {"UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2",
          "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
          "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)"}) {
        db::Statement st(d.newDb, QByteArrayView(text));
        st.bindText(1, newName);
        st.bindInt64(2, oldSeq);
        st.run();
    }
}

}  // namespace upgrade
