#include "platform/db/write_target.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/base/error.h"
#include "platform/db/sqlite_util.h"
#include "platform/db/statement.h"

namespace db::detail {

namespace {

// The text holds nothing but blanks; told without making a trimmed copy (every post asks it of
// its update text).
bool isBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

bool startsWithPrefix(const QString& name, const char* prefix) {
    return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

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

// An insert whose statements changed no row stored nothing: the last row id of the
// connection is then another row's.
void requireStoredRow(int changes) {
    if (changes == 0) {
        throw base::Error(QString::fromUtf8(kInsertIgnored));
    }
}

// The same text; a copy kept of it (sharing its data) is told at once.
bool sameText(const QString& a, const QString& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

}  // namespace

void WriteTarget::reset() {
    updateParams_.clear();
    for (UpdateText& t : updateTexts_) {
        t.codes.clear();  // they name fields by their place
    }
    updateParamNext_ = 0;
    columnFields_.clear();
    genInsert_ = genModify_ = genDelete_ = Generated();
    table_ = Table();
}

// --- Writing ---

ReturnedRow WriteTarget::insert(const EditBuffer& edit) {
    const QString text = updateSql_ != nullptr ? updateSql_->insertSql : QString();
    if (isBlank(text)) {
        generatedInsert(edit);
        return {};
    }
    return runUpdate(text, edit.values, edit.old, true);
}

ReturnedRow WriteTarget::modify(const EditBuffer& edit, const std::vector<QVariant>& stored,
                                bool& refused) {
    const QString text = updateSql_ != nullptr ? updateSql_->modifySql : QString();
    if (isBlank(text)) {
        generatedModify(edit, stored, refused);
        return {};
    }
    // The text writes what it names, changed or not: what was not changed goes back exactly as
    // it is stored (a date with a time part, text in another code page), and the old values are
    // the stored ones.
    std::vector<QVariant> values = edit.values;
    for (size_t f = 0; f < values.size(); ++f) {
        if (!edit.changed(f)) {
            values[f] = stored[f];
        }
    }
    // A text that changed no row stored nothing: the row another user deleted meanwhile, or a
    // trigger that passed the update over, is told as the generated update tells it.
    try {
        return runOnOneRow(text, values, stored);
    } catch (const NothingChanged&) {
        refused = true;
        throw base::Error(
            QString::fromUtf8(rowStored(stored, true) ? kChangeIgnored : kRecordChanged));
    } catch (const SeveralChanged&) {
        refused = true;
        throw severalRows(stored, false);
    }
}

void WriteTarget::remove(const std::vector<QVariant>& stored) {
    const QString text = updateSql_ != nullptr ? updateSql_->deleteSql : QString();
    if (isBlank(text)) {
        generatedDelete(stored);
        return;
    }
    try {
        runOnOneRow(text, stored, stored);
    } catch (const NothingChanged&) {
        requireRowGone(stored);
    } catch (const SeveralChanged&) {
        throw severalRows(stored, true);
    }
}

ReturnedRow WriteTarget::readRow(const QString& datasetSql, const std::vector<QVariant>& stored) {
    ReturnedRow row;
    const QString text = updateSql_ != nullptr ? updateSql_->fetchRowSql : QString();
    if (!isBlank(text)) {
        row = runUpdate(text, stored, stored);
    } else {
        const std::vector<int>& keys = table().keys;
        if (keys.empty()) {
            throw base::Error(QStringLiteral("Набор данных '%1': не определен ключ записи")
                                  .arg(dataset_.objectName()));
        }
        QString inner = datasetSql.trimmed();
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
                return &stored[static_cast<size_t>(keys[static_cast<size_t>(n.mid(6).toInt())])];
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
    return row;
}

// --- Where ---

const WriteTarget::Table& WriteTarget::table() const {
    Table& t = table_;
    if (!t.valid) {
        t.base = computeBaseTable();
        t.autoInc = computeAutoIncIndex(t.base);
        t.keys = computeKeyFieldIndexes(t.base, t.autoInc);
        t.ofBase.clear();
        t.valid = true;
    }
    return t;
}

QString WriteTarget::computeBaseTable() const {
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
    if (const Field* f = findField(fields_, key); f != nullptr && !f->originTable_.isEmpty()) {
        return f->originTable_;
    }
    for (const auto& f : fields_) {
        if (!f->originTable_.isEmpty()) {
            return f->originTable_;
        }
    }
    return QString();
}

int WriteTarget::computeAutoIncIndex(const QString& base) const {
    if (!autoIncField_.isEmpty()) {
        const Field* f = findField(fields_, autoIncField_);
        return f != nullptr ? f->index_ : -1;
    }
    for (const auto& f : fields_) {
        if (f->autoInc_ && f->originTable_.compare(base, Qt::CaseInsensitive) == 0) {
            return f->index_;
        }
    }
    return -1;
}

std::vector<int> WriteTarget::computeKeyFieldIndexes(const QString& base, int autoInc) const {
    std::vector<int> out;
    const QStringList keys = splitNames(keyFields_);
    if (!keys.isEmpty()) {
        for (const QString& k : keys) {
            if (const Field* f = findField(fields_, k)) {
                out.push_back(f->index_);
            }
        }
        return out;
    }
    if (autoInc >= 0) {
        return {autoInc};
    }
    if (const Field* f = findField(fields_, QStringLiteral("ID"))) {
        return {f->index_};
    }
    for (const auto& f : fields_) {
        if (f->key_ && f->originTable_.compare(base, Qt::CaseInsensitive) == 0) {
            out.push_back(f->index_);
        }
    }
    return out;
}

// --- Statements ---

ReturnedRow WriteTarget::runUpdate(const QString& text, const std::vector<QVariant>& newValues,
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
    ReturnedRow first;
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

ReturnedRow WriteTarget::runOnOneRow(const QString& text, const std::vector<QVariant>& newValues,
                                     const std::vector<QVariant>& oldValues) {
    // A text of its own that means this row may find it by a key another row shares (a table
    // another program rebuilt without its key): what it changed then is taken back whole, also
    // where it ran inside the caller's transaction without a savepoint of its own.
    Transaction own(connection_);
    own.start();
    try {
        ReturnedRow first = runUpdate(text, newValues, oldValues, false, requireOneChange);
        own.commit();
        return first;
    } catch (...) {
        if (own.isActive()) {
            own.rollback();
        }
        throw;
    }
}

int WriteTarget::fieldOfColumn(const char* name) {
    const QByteArrayView wanted(name);
    for (const auto& [column, field] : columnFields_) {
        if (QByteArrayView(column) == wanted) {
            return field;
        }
    }
    const Field* f = findField(fields_, QString::fromUtf8(wanted));
    const int field = f != nullptr ? f->index_ : -1;
    columnFields_.emplace_back(QByteArray(wanted.data(), wanted.size()), field);
    return field;
}

namespace {

QString columnOf(const Field& f) {
    return quoteIdentifier(f.originColumn().isEmpty() ? f.name() : f.originColumn());
}

}  // namespace

bool WriteTarget::writable(const Field& f, const QString& base) const {
    if (f.readOnly_) {
        return false;
    }
    // Whether a field's column is the base table's is worked out once per set-up: every post
    // asks it of every field.
    const Table& t = table();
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

QString WriteTarget::requireBaseTable() const {
    const QString base = table().base;
    if (base.isEmpty()) {
        throw base::Error(
            QStringLiteral("Набор данных '%1' не может быть изменен: не определена таблица")
                .arg(dataset_.objectName()));
    }
    return base;
}

WriteTarget::UpdateText& WriteTarget::updateTextOf(const QString& text) {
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

int WriteTarget::resolveUpdateParam(QByteArrayView name) {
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
        if (const Field* f = findField(fields_, text.mid(4))) {
            code = f->index_;
        }
    } else if (startsWithPrefix(text, "OLD_")) {
        if (const Field* f = findField(fields_, text.mid(4))) {
            code = -f->index_ - 2;
        }
    }
    updateParams_.emplace_back(QByteArray(name.data(), name.size()), code);
    updateParamNext_ = updateParams_.size();
    return code;
}

const QByteArray& WriteTarget::generatedText(Generated& cache, const QString& base,
                                             const std::vector<int>& cols,
                                             const std::vector<int>& where,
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

std::vector<int> WriteTarget::whereFields(const std::vector<int>& keys, const QString& base) const {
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

QString WriteTarget::whereText(const std::vector<int>& fields) const {
    QStringList parts;
    for (int f : fields) {
        parts.append(columnOf(*fields_[static_cast<size_t>(f)]) + kIsStored);
    }
    return parts.join(QStringLiteral(" AND "));
}

void WriteTarget::generatedInsert(const EditBuffer& edit) {
    const QString base = requireBaseTable();
    const int ai = table().autoInc;
    std::vector<int>& cols = insertColumns_;  // kept: one row after another writes the same
    cols.clear();
    for (const auto& f : fields_) {
        if (f->index_ != ai && writable(*f, base) && edit.written[static_cast<size_t>(f->index_)]) {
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
            return &edit.values[static_cast<size_t>(cols[static_cast<size_t>(index - 1)])];
        },
        {}, {}, requireStoredRow);
    if (ai >= 0) {
        edit.values[static_cast<size_t>(ai)] =
            fields_[static_cast<size_t>(ai)]->fromStored(QVariant(connection_->lastInsertRowId()));
    }
}

const UpdateSql::ComputedColumn* WriteTarget::computedColumnOf(const Field& f) const {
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

void WriteTarget::generatedModify(const EditBuffer& edit, const std::vector<QVariant>& stored,
                                  bool& refused) {
    const QString base = requireBaseTable();
    std::vector<int> changed;
    for (const auto& f : fields_) {
        const auto i = static_cast<size_t>(f->index_);
        const bool target =
            writable(*f, base) || (!f->readOnly_ && computedColumnOf(*f) != nullptr);
        if (target && edit.changed(i)) {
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
    std::vector<int> where = whereFields(table().keys, base);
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
            values.push_back(edit.values[static_cast<size_t>(c)]);
        }
    }
    for (int c : matched) {
        const Field& f = *fields_[static_cast<size_t>(c)];
        // A computed column is matched by what the row showed, the others by what is stored.
        values.push_back(writable(f, base) ? stored[static_cast<size_t>(c)]
                                           : edit.old[static_cast<size_t>(c)]);
    }
    for (int c : where) {
        values.push_back(stored[static_cast<size_t>(c)]);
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
            return &edit.values[static_cast<size_t>(code)];
        }
        if (code <= -2) {
            return &edit.old[static_cast<size_t>(-code - 2)];
        }
        const Param* p = params_.find(QString::fromUtf8(name));
        return p != nullptr ? &p->value() : nullptr;
    };
    if (runChecked(sql, binder)) {
        return;
    }
    refused = true;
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

void WriteTarget::generatedDelete(const std::vector<QVariant>& values) {
    const QString base = requireBaseTable();
    const std::vector<int> where = whereFields(table().keys, base);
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

bool WriteTarget::runChecked(const QByteArray& sql, const Connection::Binder& binder) {
    try {
        connection_->runAtomic(sql, binder, {}, {}, requireChange);
    } catch (const NothingChanged&) {
        return false;
    }
    return true;
}

void WriteTarget::requireRowGone(const std::vector<QVariant>& values) {
    if (rowStored(values)) {
        // Nobody else deleted it: the database passed the delete over (a trigger of another
        // program's). Dropping it from the dataset would show it gone until the next refresh.
        throw base::Error(QString::fromUtf8(kDeleteIgnored));
    }
}

bool WriteTarget::rowStored(const std::vector<QVariant>& values, bool unchanged) {
    const QString base = table().base;
    if (base.isEmpty()) {
        return false;
    }
    std::vector<int> where = whereFields(table().keys, base);
    if (unchanged) {
        for (int f : whereFields({}, base)) {
            if (std::find(where.begin(), where.end(), f) == where.end()) {
                where.push_back(f);
            }
        }
    }
    return storedRows(base, where, values) > 0;
}

qint64 WriteTarget::storedRows(const QString& base, const std::vector<int>& where,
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

bool WriteTarget::keyNamesSeveral(const std::vector<QVariant>& values) {
    const QString base = table().base;
    return storedRows(base, whereFields(table().keys, base), values) > 1;
}

base::Error WriteTarget::severalRows(const std::vector<QVariant>& values, bool deleting) const {
    const QString base = table().base;
    const std::vector<int>& keys = table().keys;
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

QString WriteTarget::fileForMessages() const {
    if (connection_ != nullptr && connection_->isOpen()) {
        const char* held = sqlite3_db_filename(connection_->handle(), "main");
        if (held != nullptr && *held != '\0') {
            return QString::fromUtf8(held);
        }
    }
    return connection_ != nullptr ? connection_->fileName() : QString();
}

}  // namespace db::detail
