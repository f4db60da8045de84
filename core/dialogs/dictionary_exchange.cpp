#include "core/dialogs/dictionary_exchange.h"

#include <QHash>
#include <QRegularExpression>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/document_dialog.h"
#include "core/dialogs/partner_columns.h"
#include "core/dialogs/partner_dialog.h"
#include "core/dialogs/report_error.h"
#include "core/dialogs/spr_select.h"
#include "core/record_copy/record_copy.h"
#include "platform/base/error.h"
#include "platform/db/blob.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/services.h"

namespace {

const QString kId = QStringLiteral("ID");

QString tableName(TExchangeTable table) {
    return table == TExchangeTable::Documents ? QStringLiteral("Documents")
                                              : QStringLiteral("Partners");
}

db::Query* sharedQuery(TdmFDac& dm, TExchangeTable table) {
    return table == TExchangeTable::Documents ? dm.qDocs : dm.qPartners;
}

QString fileOf(const TdmFDac& m) {
    return m.dbFile.isEmpty() ? m.con->fileName() : m.dbFile;
}

// Runs work on m's database; a failure is told in the user's words with m's file and the table.
template <class F>
auto onFile(const TdmFDac& m, const QString& table, F&& work,
            const std::function<QVariant(const QString&)>& valueOf = {}) {
    try {
        return work();
    } catch (const base::Error& e) {
        throw record_copy::failureInUserWords(e, fileOf(m), table, valueOf);
    }
}

// A table's columns as the database declares them.
struct Columns {
    QStringList names;
    QStringList types;
    int id = -1;               // the ID column; -1: none
    bool generatedId = false;  // ID is the INTEGER PRIMARY KEY: the database hands it out
    bool rowid = true;         // rows have their own identity (not WITHOUT ROWID)
};

Columns columnsOf(sqlite3* db, const QString& table) {
    Columns c;
    const QString quoted = db::quoteIdentifier(table);
    int keys = 0;
    bool idIsKey = false;
    db::Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted));
    while (info.step()) {
        c.names.append(info.text(1));
        c.types.append(info.text(2));
        const bool key = info.int64(5) > 0;
        keys += key ? 1 : 0;
        if (c.id < 0 && c.names.last().compare(kId, Qt::CaseInsensitive) == 0) {
            c.id = static_cast<int>(c.names.size()) - 1;
            idIsKey = key;
        }
    }
    try {
        db::Statement(db, QStringLiteral("Select rowid From %1 Limit 0").arg(quoted));
    } catch (const base::Error&) {
        c.rowid = false;
    }
    // Only a column declared exactly INTEGER that is the whole primary key stands for the
    // row's own identity; "INT PRIMARY KEY" is a key the database never fills in.
    c.generatedId = c.rowid && c.id >= 0 && idIsKey && keys == 1 &&
                    c.types[c.id].compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    return c;
}

// The row read from the source, cell by cell exactly as stored: a text that is not UTF-8 and a
// blob in a column of any declared type keep their bytes. Its first `columns` columns are the
// table's; what follows them is the copy's own.
class StatementSource final : public record_copy::SourceRow {
  public:
    StatementSource(const db::Statement& st, int columns) : st_(st) {
        for (int i = 0; i < columns; ++i) {
            names_.append(st.columnName(i));
        }
    }
    int columnCount() const override { return static_cast<int>(names_.size()); }
    QString columnName(int i) const override { return names_[i]; }
    QVariant value(int i) const override { return st_.exactValue(i); }
    QVariant valueOf(const QString& name) const {
        const int i = record_copy::indexOf(names_, name);
        return i >= 0 ? value(i) : QVariant();
    }
    const QStringList& names() const { return names_; }
    const db::Statement& statement() const { return st_; }

  private:
    const db::Statement& st_;
    QStringList names_;
};

// The row going into the receiving table. A value copied unchanged is bound straight from the
// source's cell, so its bytes and its kind (blob, text, number) arrive as they are, whatever
// the receiving column declares; a large blob is bound as its room and copied into the stored
// row a piece at a time (db::LargeBlobs). A column the row has no value for is left out of the
// insert, so that the table's default applies.
class InsertRow final : public record_copy::TargetRow {
  public:
    InsertRow(QStringList names, const StatementSource& src) : names_(std::move(names)), src_(src) {
        raw_.assign(names_.size(), -1);
        values_.resize(names_.size());
        set_.assign(names_.size(), false);
    }

    int fieldCount() const override { return static_cast<int>(names_.size()); }
    QString fieldName(int i) const override { return names_[i]; }
    bool isAutoIncrement(int) const override { return false; }
    bool isNull(int i) const override {
        const auto k = static_cast<size_t>(i);
        if (raw_[k] >= 0) {
            return src_.statement().isNull(raw_[k]);
        }
        return !set_[k] || values_[k].isNull();
    }
    void assign(int i, const QVariant& value) override {
        const auto k = static_cast<size_t>(i);
        raw_[k] = -1;
        set_[k] = true;
        values_[k] = value;
    }
    void copyFrom(int i, const record_copy::SourceRow&, int j) override {
        raw_[static_cast<size_t>(i)] = j;
    }
    void keepKey(int i, const record_copy::SourceRow& src, int j) override { copyFrom(i, src, j); }

    QVariant value(int i) const {
        const auto k = static_cast<size_t>(i);
        if (raw_[k] >= 0) {
            return src_.value(raw_[k]);
        }
        return set_[k] ? values_[k] : QVariant();
    }
    QVariant valueOf(const QString& name) const {
        const int i = find(name);
        return i >= 0 ? value(i) : QVariant();
    }
    int find(const QString& name) const { return record_copy::indexOf(names_, name); }

    // large: where given, takes the large blobs copied unchanged.
    void insertInto(sqlite3* db, const QString& table, db::LargeBlobs* large) const {
        QStringList cols;
        QStringList marks;
        for (int i = 0; i < fieldCount(); ++i) {
            if (!isNull(i)) {
                cols.append(db::quoteIdentifier(names_[i]));
                marks.append(QStringLiteral("?%1").arg(marks.size() + 1));
            }
        }
        const QString quoted = db::quoteIdentifier(table);
        db::Statement ins(db, cols.isEmpty()
                                  ? QStringLiteral("Insert Into %1 Default Values").arg(quoted)
                                  : QStringLiteral("Insert Into %1 (%2) Values (%3)")
                                        .arg(quoted, cols.join(u','), marks.join(u',')));
        int k = 1;
        for (int i = 0; i < fieldCount(); ++i) {
            if (isNull(i)) {
                continue;
            }
            const auto c = static_cast<size_t>(i);
            if (raw_[c] >= 0 && large != nullptr) {
                large->bindCell(ins, k, src_.statement(), raw_[c], src_.names()[raw_[c]],
                                names_[i]);
            } else if (raw_[c] >= 0) {
                ins.bindCell(k, src_.statement(), raw_[c]);
            } else {
                ins.bind(k, values_[c]);
            }
            ++k;
        }
        ins.run();
    }

  private:
    QStringList names_;
    const StatementSource& src_;
    std::vector<int> raw_;  // the source column copied unchanged; -1: none
    std::vector<QVariant> values_;
    std::vector<bool> set_;
};

int partnerKind(const InsertRow& row, const StatementSource& source) {
    QVariant kind = row.valueOf(QStringLiteral("PartnerType_ID"));
    if (kind.isNull()) {
        kind = source.valueOf(QStringLiteral("PartnerType_ID"));
    }
    bool ok = false;
    const int k = record_copy::valueText(kind).toInt(&ok);
    return ok ? k : -1;
}

// A key that names no single row: which of them is meant nobody can tell.
[[noreturn]] void refuseRepeatedKey(const TdmFDac& m, const QString& table, const QVariant& key) {
    throw base::Error(QStringLiteral("В таблице %1 файла \"%2\" несколько строк с ключом %3: "
                                     "какая из них нужна, неизвестно. Ничего не скопировано.")
                          .arg(table, fileOf(m), record_copy::valueText(key)));
}

QVariant copyRow(TdmFDac& src, TdmFDac& dst, TExchangeTable table, const QVariant& key,
                 bool byRowid) {
    const QString name = tableName(table);
    const QString quoted = db::quoteIdentifier(name);
    sqlite3* from = src.con->handle();
    sqlite3* to = dst.con->handle();
    if (key.isNull()) {
        return {};
    }
    if (!byRowid) {
        const qint64 rows = onFile(src, name, [&] {
            db::Statement count(
                from, QStringLiteral("Select Count(*) From %1 Where ID = ?1").arg(quoted));
            count.bind(1, key);
            count.step();
            return count.int64(0);
        });
        if (rows > 1) {
            refuseRepeatedKey(src, name, key);
        }
    }
    // A large blob (a scan) is not read with the row but copied into the new row a piece at a
    // time, from the source row's own identity, which the select gives last.
    const bool blobsByRowid = onFile(src, name, [&] {
        return db::blobsCopyByRowid(*src.con, name) && db::blobsCopyByRowid(*dst.con, name);
    });
    int columns = -1;
    db::Statement select;
    const bool found = onFile(src, name, [&] {
        QString list = QStringLiteral("*");
        if (blobsByRowid) {
            QStringList items;
            const Columns all = columnsOf(from, name);
            for (int i = 0; i < all.names.size(); ++i) {
                items.append(db::largeBlobLeftOut(all.names[i], all.types[i]));
            }
            columns = static_cast<int>(items.size());
            list = items.join(u',') + QStringLiteral(", rowid");
        }
        select =
            db::Statement(from, QStringLiteral("Select %1 From %2 Where %3 = ?1")
                                    .arg(list, quoted, byRowid ? QStringLiteral("rowid") : kId));
        select.bind(1, key);
        return select.step();
    });
    if (!found) {
        return {};
    }
    const StatementSource source(select, columns >= 0 ? columns : select.columnCount());
    const Columns target = onFile(dst, name, [&] { return columnsOf(to, name); });
    InsertRow row(target.names, source);
    // The receiving database gives the row its own key.
    QStringList exclude = ExchangeExclude(table);
    if (target.id >= 0) {
        exclude << target.names[target.id];
    }
    const record_copy::CopyPlan plan(source.names(), row, exclude);
    const record_copy::Lookup lookup = [&dst](const QString& t, const QString& k,
                                              const QString& value, const QString& result) {
        return dst.GetContent(t, k, value, result, false);
    };
    plan.apply(source, row, lookup, false);

    if (table == TExchangeTable::Partners) {
        // The identity document and the representative's document live in the source
        // database: they come along, so the new row never refers to an unrelated document of
        // the receiving one. A document both refer to is copied once; a reference to a
        // document the source does not hold is cleared.
        QHash<QString, QVariant> copies;
        const auto carry = [&](const QVariant& doc) -> QVariant {
            if (doc.isNull()) {
                return {};
            }
            const QString text = record_copy::valueText(doc);
            if (!copies.contains(text)) {
                copies.insert(text, copyRow(src, dst, TExchangeTable::Documents, doc, false));
            }
            return copies.value(text);
        };
        const int kind = partnerKind(row, source);
        // A person entered in the older layout keeps the identity document there only.
        QVariant identity = source.valueOf(QStringLiteral("Document_ID"));
        if (identity.isNull()) {
            identity = source.valueOf(QStringLiteral("Per_Document_ID"));
        }
        const QVariant identityCopy = carry(identity);
        const int doc = row.find(QStringLiteral("Document_ID"));
        if (doc >= 0) {
            row.assign(doc, identityCopy);
        }
        const int perDoc = row.find(QStringLiteral("Per_Document_ID"));
        if (perDoc >= 0 && kind == 1) {
            row.assign(perDoc, identityCopy);
        }
        const int empDoc = row.find(QStringLiteral("Emp_Document_ID"));
        if (empDoc >= 0) {
            row.assign(empDoc, carry(source.valueOf(QStringLiteral("Emp_Document_ID"))));
        }
        // A copied partner fills the older columns of its kind, as the partner editor stores
        // them, so that a dictionary an earlier version keeps shows the name and number there.
        for (const LegacyPartnerColumn& c : kLegacyPartnerColumns) {
            const int legacy = row.find(QLatin1String(c.legacy));
            if (c.kind != kind || legacy < 0 || !row.isNull(legacy)) {
                continue;
            }
            const int current = row.find(QLatin1String(c.current));
            const QVariant value =
                current >= 0 ? row.value(current) : source.valueOf(QLatin1String(c.current));
            if (!value.isNull()) {
                row.assign(legacy, value);
            }
        }
    }

    QVariant newId;
    if (target.id >= 0 && !target.generatedId) {
        // A key the database does not hand out: the next one after the greatest, in the
        // transaction of the insert.
        newId = onFile(dst, name, [&] {
            db::Statement max(to, QStringLiteral("Select Max(%1) From %2 Where typeof(%1) In "
                                                 "('integer', 'real')")
                                      .arg(db::quoteIdentifier(target.names[target.id]), quoted));
            max.step();
            return QVariant(static_cast<qlonglong>(max.isNull(0) ? 0 : max.int64(0)) + 1);
        });
        row.assign(target.id, newId);
    }
    try {
        db::LargeBlobs large;
        row.insertInto(to, name, blobsByRowid ? &large : nullptr);
        // A row the receiving table passed over (a trigger ignored it) is no copy, and the last
        // row id then names another row; the transaction takes back what the trigger wrote.
        if (dst.con->changes() == 0) {
            throw base::Error(QString::fromUtf8(db::kInsertIgnored));
        }
        if (!large.isEmpty()) {
            large.fill(*src.con, name, select.int64(columns), *dst.con, name,
                       dst.con->lastInsertRowId());
        }
    } catch (const base::Error& e) {
        const base::Error told = record_copy::failureInUserWords(
            e, fileOf(dst), name, [&row](const QString& column) { return row.valueOf(column); });
        throw told.message() == e.message()
            ? told
            : base::Error(told.message() + QStringLiteral(" Ничего не скопировано."), e.detail());
    }
    if (newId.isNull()) {
        newId = dst.con->lastInsertRowId();
    }
    return newId;
}

bool holdsExchangeTables(TdmFDac& dic) {
    const std::unique_ptr<db::Query> q = dic.OpenSQL(
        QStringLiteral("Select Count(*) From sqlite_master Where type = 'table' And "
                       "(name = 'Documents' Collate NoCase Or name = 'Partners' Collate NoCase)"),
        {}, {});
    return q->field(0).asInteger() == 2;
}

// A declared type written as this version's tables write them ("VARCHAR(50)", "INTEGER"); any
// other text is left out of the statement, and the column then takes what it is given.
QString plainType(const QString& type) {
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z][A-Za-z ]*(\\(\\s*\\d+\\s*(,\\s*\\d+\\s*)?\\))?$"));
    return plain.match(type).hasMatch() ? type : QString();
}

// The dictionary's Documents and Partners get every column of the project's tables they lack
// (a dictionary of an earlier version or rebuilt by another program), keeping every row, so
// that what this version writes has its place and its editors find their columns. Returns the
// columns added; a failure is base::Error naming the columns that could not be added.
QStringList bringUpToDate(TdmFDac& project, TdmFDac& dic) {
    QStringList missing;
    QStringList statements;
    for (const TExchangeTable t : {TExchangeTable::Documents, TExchangeTable::Partners}) {
        const QString name = tableName(t);
        const Columns mine =
            onFile(project, name, [&] { return columnsOf(project.con->handle(), name); });
        const Columns theirs =
            onFile(dic, name, [&] { return columnsOf(dic.con->handle(), name); });
        for (int i = 0; i < mine.names.size(); ++i) {
            if (record_copy::indexOf(theirs.names, mine.names[i]) >= 0) {
                continue;
            }
            missing.append(name + u'.' + mine.names[i]);
            const QString type = plainType(mine.types[i]);
            statements.append(QStringLiteral("Alter Table %1 Add Column %2%3")
                                  .arg(db::quoteIdentifier(name),
                                       db::quoteIdentifier(mine.names[i]),
                                       type.isEmpty() ? QString() : u' ' + type));
        }
    }
    if (statements.isEmpty()) {
        return missing;
    }
    try {
        dic.trWrite->start();
        try {
            for (const QString& sql : statements) {
                db::Statement(dic.con->handle(), sql).run();
            }
            dic.trWrite->commit();
        } catch (...) {
            if (dic.trWrite->isActive()) {
                dic.trWrite->rollback();
            }
            throw;
        }
    } catch (const base::Error& e) {
        const base::Error told = record_copy::failureInUserWords(e, fileOf(dic), {}, {});
        throw base::Error(QStringLiteral("В справочнике \"%1\" нет столбцов этой версии (%2), и "
                                         "добавить их не удалось: %3")
                              .arg(fileOf(dic), missing.join(QStringLiteral(", ")), told.message()),
                          e.detail());
    }
    return missing;
}

// The dictionary module of one exchange, freed when the exchange ends. "В справочник" (mustFit)
// copies only into a dictionary that has every column of this version; "Из справочника" reads
// one that cannot be changed (a read-only file) as it is.
std::unique_ptr<TdmFDac> connectDictionary(QWidget* owner, TdmFDac& dm, bool copySettings,
                                           bool mustFit, const QString& place) {
    if (!dm.Settings.ReadFailure.isEmpty()) {
        // The settings name the dictionary: unread, the dictionary is unknown, and the one
        // beside the application is not taken in its place.
        ReportError(owner, dm.AppPath, kLogForestry, ui::kCaptionError, place,
                    dm.Settings.ReadFailure +
                        QStringLiteral(" Справочник, выбранный в файле настроек, неизвестен: "
                                       "ничего не скопировано."));
        return nullptr;
    }
    auto dic = std::make_unique<TdmFDac>(nullptr, dm.Handle, dm.AppPath);
    if (copySettings) {
        dic->Settings = dm.Settings;
        dic->cWinScale = dm.cWinScale;
    }
    dic->dbFile = DictionaryFile(dm);
    // SQLite opens an empty file (0 bytes) as a database without tables: that is no dictionary
    // either, and is reported as a file that cannot be opened is, before any statement fails
    // in SQLite's own words.
    if (!dic->Connect() || !onFile(*dic, QString(), [&] { return holdsExchangeTables(*dic); })) {
        ReportError(owner, dm.AppPath, kLogForestry, ui::kCaptionError, place,
                    QStringLiteral("Не удалось подключиться к справочнику: ") + dic->dbFile);
        return nullptr;
    }
    try {
        bringUpToDate(dm, *dic);
    } catch (const base::Error& e) {
        if (mustFit) {
            throw base::Error(e.message() + QStringLiteral(" Ничего не скопировано."), e.detail());
        }
    }
    return dic;
}

// A row chosen (or current) a moment ago that another program has deleted since: told, and
// nothing is copied.
void tellGone(QWidget* owner, TExchangeTable table) {
    ui::services().message(owner, ui::kCaptionWarning,
                           table == TExchangeTable::Documents
                               ? QStringLiteral("Выбранный документ больше не существует: его "
                                                "удалила другая программа. Ничего не "
                                                "скопировано.")
                               : QStringLiteral("Выбранный лесопользователь больше не существует: "
                                                "его удалила другая программа. Ничего не "
                                                "скопировано."),
                           ui::Buttons::Ok);
}

// A row chosen a moment ago that the dictionary no longer gives as the list showed it (another
// program changed it, or gave its rowid to another row): told, and nothing is copied.
void tellChanged(QWidget* owner, TExchangeTable table) {
    ui::services().message(owner, ui::kCaptionWarning,
                           table == TExchangeTable::Documents
                               ? QStringLiteral("Выбранный документ больше не существует в том "
                                                "виде, в каком он показан в списке: другая "
                                                "программа изменила справочник. Ничего не "
                                                "скопировано.")
                               : QStringLiteral("Выбранный лесопользователь больше не существует "
                                                "в том виде, в каком он показан в списке: другая "
                                                "программа изменила справочник. Ничего не "
                                                "скопировано."),
                           ui::Buttons::Ok);
}

void postPending(db::Query* q) {
    if (q != nullptr && q->isOpen()) {
        q->postPending();
    }
}

}  // namespace

QString PartnerListSql(const QStringList& columns, bool withRowid) {
    // The dictionary keeps partners of the older layout (Per_, Ip_, Org_ columns) beside those
    // entered in the current one; a name or number is read from whichever the row holds, and
    // only from the columns the table has.
    const auto first = [&columns](std::initializer_list<const char*> names) {
        QStringList present;
        for (const char* n : names) {
            const int i = record_copy::indexOf(columns, QLatin1String(n));
            if (i >= 0) {
                present.append(QLatin1String(n));
            }
        }
        if (present.isEmpty()) {
            return QStringLiteral("''");
        }
        return QStringLiteral("coalesce(%1, '')").arg(present.join(QStringLiteral(", ")));
    };
    const QString org = record_copy::indexOf(columns, QStringLiteral("Org_Name")) >= 0
                            ? QStringLiteral("ifnull(Org_Name, '')")
                            : QStringLiteral("''");
    return QStringLiteral(
               "Select ID,(Trim(%1 || ' ' || %2 || ' ' || %3 || ' ' || %4)) as "
               "PartnerName,(Trim(%5)) as PartnerInn%6 From Partners")
        .arg(org, first({"LastName", "Per_LastName", "Ip_LastName"}),
             first({"FirstName", "Per_FirstName", "Ip_FirstName"}),
             first({"Partmonic", "Per_Partmonic", "Ip_Partmonic"}),
             first({"Inn", "Org_Inn", "Ip_Inn", "Per_Inn"}),
             withRowid ? QStringLiteral(", rowid as ") + kSprRowIdField : QString());
}

const QString& PartnerListSql() {
    static const QString sql = PartnerListSql(
        {QStringLiteral("Org_Name"), QStringLiteral("LastName"), QStringLiteral("Per_LastName"),
         QStringLiteral("Ip_LastName"), QStringLiteral("FirstName"),
         QStringLiteral("Per_FirstName"), QStringLiteral("Ip_FirstName"),
         QStringLiteral("Partmonic"), QStringLiteral("Per_Partmonic"),
         QStringLiteral("Ip_Partmonic"), QStringLiteral("Inn"), QStringLiteral("Org_Inn"),
         QStringLiteral("Ip_Inn"), QStringLiteral("Per_Inn")},
        false);
    return sql;
}

const QStringList& ExchangeExclude(TExchangeTable table) {
    static const QStringList documents = {QStringLiteral("Nn"), QStringLiteral("Content")};
    static const QStringList partners = {
        QStringLiteral("PartnerType"),  QStringLiteral("Per_Document_ID"),
        QStringLiteral("Per_Document"), QStringLiteral("PartnerName"),
        QStringLiteral("PartnerInn"),   QStringLiteral("Emp_Document_ID"),
        QStringLiteral("Emp_Document"),
    };
    return table == TExchangeTable::Documents ? documents : partners;
}

QString DictionaryFile(const TdmFDac& dm) {
    return dm.Settings.DicFile.isEmpty() ? dm.AppPath + QStringLiteral("forestry_dictionary.db")
                                         : dm.Settings.DicFile;
}

QVariant CopyExchangeRow(TdmFDac& src, TdmFDac& dst, TExchangeTable table, const QVariant& id,
                         bool byRowid) {
    onFile(dst, tableName(table), [&] { dst.trWrite->start(); });
    try {
        QVariant copied = copyRow(src, dst, table, id, byRowid);
        dst.trWrite->commit();
        return copied;
    } catch (...) {
        if (dst.trWrite->isActive()) {
            dst.trWrite->rollback();
        }
        throw;
    }
}

QVariant CopyFromDictionary(QWidget* owner, TdmFDac& dm, TExchangeTable table,
                            TExchangeVariant variant, const QString& place) {
    QVariant copied;
    dialogs::guarded(owner, [&] {
        const std::unique_ptr<TdmFDac> dic = connectDictionary(owner, dm, true, false, place);
        if (dic == nullptr) {
            return;
        }
        db::Query* shared = sharedQuery(dm, table);
        if (variant == TExchangeVariant::Toolbox) {
            postPending(shared);
        }
        const dialogs::ControlsSuspended docs(dm.qDocs);
        const dialogs::ControlsSuspended partners(dm.qPartners);

        // The list names each row by its own identity (rowid) besides its ID, so that the row
        // chosen is the row read and the row deleted, also where another program left the
        // dictionary's IDs repeated; a table without that identity goes by its ID.
        const QString name = tableName(table);
        const Columns listed =
            onFile(*dic, name, [&] { return columnsOf(dic->con->handle(), name); });
        const QString key = listed.rowid ? QString::fromLatin1(kSprRowIdField) : kId;
        QVariant code = 0;
        TSprShownRow shown;
        bool chosen = false;
        const QString listSql =
            table == TExchangeTable::Partners ? PartnerListSql(listed.names, listed.rowid)
            : listed.rowid                    ? QStringLiteral(
                                                    "Select ID, Doc_Number, Doc_Date, Doc_Name, rowid as "
                                                                       "%1 From Documents")
                                 .arg(QLatin1String(kSprRowIdField))
                           : QStringLiteral(
                                 "Select ID, Doc_Number, Doc_Date, Doc_Name  From "
                                 "Documents");
        if (table == TExchangeTable::Documents) {
            chosen = SprSelect(owner, QStringLiteral("Выбор документа"), *dic, listSql, key, code,
                               QString(), QStringLiteral("File_Name"), QStringLiteral("File_Name"),
                               {60, 60, 250}, 1, false, &EditDocument, {},
                               QStringLiteral("Documents"), &shown);
        } else {
            chosen = SprSelect(owner, QStringLiteral("Выбор лесопользователя"), *dic, listSql, key,
                               code, QString(), QStringLiteral("PartnerName"),
                               QStringLiteral("PartnerName"), {400, 80}, 1, false, &EditPartner, {},
                               QStringLiteral("Partners"), &shown);
        }
        if (!chosen) {
            return;
        }
        // The row is copied only while the list still gives it as it was shown: another
        // program may have changed the dictionary since, and compacting a table without a key
        // of its own gives its rows new rowids. Checked and copied in one read of the
        // dictionary, so that nothing changes in between.
        db::Transaction read(dic->con);
        onFile(*dic, name, [&] { read.start(); });
        if (!onFile(*dic, name, [&] { return SprRowStillShown(*dic->con, listSql, shown); })) {
            const TSprShownRow byKey{{key}, {code}};
            if (onFile(*dic, name, [&] { return SprRowStillShown(*dic->con, listSql, byKey); })) {
                tellChanged(owner, table);
            } else {
                tellGone(owner, table);
            }
            return;
        }
        copied = CopyExchangeRow(*dic, dm, table, code, listed.rowid);
        read.commit();
        if (copied.isNull()) {
            tellGone(owner, table);
            return;
        }
        for (db::Query* q : {dm.qDocs, dm.qPartners}) {
            if (q->isOpen()) {
                q->refresh();
            }
        }
        if (shared->isOpen()) {
            shared->locate(QStringLiteral("ID"), copied);
        }
    });
    return copied;
}

bool CopyToDictionary(QWidget* owner, TdmFDac& dm, TExchangeTable table, TExchangeVariant variant,
                      const QString& place) {
    bool done = false;
    dialogs::guarded(owner, [&] {
        db::Query* shared = sharedQuery(dm, table);
        if (variant == TExchangeVariant::Toolbox) {
            postPending(shared);
        }
        // With nothing chosen an empty row would land in the dictionary.
        if (!shared->isOpen() || shared->isEmpty() || shared->currentRow() < 0) {
            ui::services().message(owner, ui::kCaptionWarning,
                                   table == TExchangeTable::Documents
                                       ? QStringLiteral("Не выбран документ для копирования в "
                                                        "справочник.")
                                       : QStringLiteral("Не выбран лесопользователь для "
                                                        "копирования в справочник."),
                                   ui::Buttons::Ok);
            return;
        }
        const QVariant id = shared->fieldByName(QStringLiteral("ID")).value();
        const std::unique_ptr<TdmFDac> dic = connectDictionary(owner, dm, false, true, place);
        if (dic == nullptr) {
            return;
        }
        const dialogs::ControlsSuspended docs(dm.qDocs);
        const dialogs::ControlsSuspended partners(dm.qPartners);
        if (CopyExchangeRow(dm, *dic, table, id).isNull()) {
            tellGone(owner, table);
            return;
        }
        done = true;
        QWidget* box = dm.ownerWindow() != nullptr ? dm.ownerWindow() : owner;
        ui::services().message(box, ui::kCaptionInfo,
                               table == TExchangeTable::Documents
                                   ? QStringLiteral("Выбранный документ скопирован в справочник.")
                                   : QStringLiteral("Выбранный лесопользователь скопирован в "
                                                    "справочник."),
                               ui::Buttons::Ok);
    });
    return done;
}

QVariant CopyFromDictionary(QWidget* owner, TdmFDac& dm, const db::Query* pageDataset,
                            const QString& place) {
    if (pageDataset == nullptr) {
        return {};
    }
    if (pageDataset == dm.qDocs) {
        return CopyFromDictionary(owner, dm, TExchangeTable::Documents, TExchangeVariant::Toolbox,
                                  place);
    }
    if (pageDataset == dm.qPartners) {
        return CopyFromDictionary(owner, dm, TExchangeTable::Partners, TExchangeVariant::Toolbox,
                                  place);
    }
    return {};
}

bool CopyToDictionary(QWidget* owner, TdmFDac& dm, const db::Query* pageDataset,
                      const QString& place) {
    if (pageDataset == nullptr) {
        return false;
    }
    if (pageDataset == dm.qDocs) {
        return CopyToDictionary(owner, dm, TExchangeTable::Documents, TExchangeVariant::Toolbox,
                                place);
    }
    if (pageDataset == dm.qPartners) {
        return CopyToDictionary(owner, dm, TExchangeTable::Partners, TExchangeVariant::Toolbox,
                                place);
    }
    return false;
}
