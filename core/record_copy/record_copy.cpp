/*
 * Copies one dataset row into another, pairing fields by name and turning values of older layouts
 * into current ones through a fixed conversion table; it also turns SQLite failures into messages
 * for the user. CopyPlan pairs target fields with source columns once, in target order. apply then
 * walks those steps for a row, writing through the TargetRow interface and asking a Lookup for
 * dictionary values. QuerySource and QueryTarget adapt db::Query to these interfaces, and
 * CopyDataSetRecord builds a plan for one row and applies it with lookups on TdmFDac. FixAutoInc
 * sets a table's SQLITE_SEQUENCE row so that the next generated key is a chosen one.
 */
#include "core/record_copy/record_copy.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include "core/dac/dm_fdac.h"
#include "platform/base/datetime.h"
#include "platform/base/error.h"
#include "platform/base/number.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace record_copy {

namespace {

using K = Conversion::Kind;

// Older databases kept shorter codes, plain texts and the partner columns of an older layout
// where the current one has dictionary identifiers and one set of name columns.
const std::vector<Conversion> kConversions = {
    {"Subject_ID", K::PrefixZero, 2, nullptr, nullptr, nullptr},
    {"Forestry_ID", K::LookupNoColon, 0, nullptr, "d_Forestries", "Value"},
    {"SubForestry_ID", K::LookupNoColon, 0, nullptr, "d_SubForestries", "Value"},
    {"ExAuthority_ID", K::LookupShort, 4, nullptr, "d_ExAuthorities", "ID_OLD"},
    {"LandCategory_ID", K::LookupShort, 4, nullptr, "d_LandCategories", "ID_OLD"},
    {"TypeCutting_ID", K::LookupShort, 4, nullptr, "d_TypeCuttings", "ID_OLD"},
    {"Farm", K::FillLookup, 0, "Farm_ID", "d_Farms", "Content"},
    {"UnitType", K::FillLookup, 0, "UnitType_ID", "d_UnitTypes", "ShortName"},
    {"Bonitet", K::FillLookup, 0, "Bonitet_ID", "d_Bonitets", "ID_OLD"},
    {"Completeness", K::FillLookup, 0, "Completeness_ID", "d_Completeness", "ID_OLD"},
    {"Org_Inn", K::FillValue, 0, "Inn", nullptr, nullptr},
    {"Org_Ogrn", K::FillValue, 0, "Ogrn", nullptr, nullptr},
    {"Per_FirstName", K::FillValue, 0, "FirstName", nullptr, nullptr},
    {"Per_LastName", K::FillValue, 0, "LastName", nullptr, nullptr},
    {"Per_Partmonic", K::FillValue, 0, "Partmonic", nullptr, nullptr},
    {"Per_Inn", K::FillValue, 0, "Inn", nullptr, nullptr},
    {"Per_Document_ID", K::FillValue, 0, "Document_ID", nullptr, nullptr},
    {"Ip_FirstName", K::FillValue, 0, "FirstName", nullptr, nullptr},
    {"Ip_LastName", K::FillValue, 0, "LastName", nullptr, nullptr},
    {"Ip_Partmonic", K::FillValue, 0, "Partmonic", nullptr, nullptr},
    {"Ip_Inn", K::FillValue, 0, "Inn", nullptr, nullptr},
    {"Ip_Ogrn", K::FillValue, 0, "Ogrn", nullptr, nullptr},
    {"Doc_Name", K::FillLookup, 0, "Doc_Code", "d_Documents", "Content"},
};

// The result column of every lookup.
const QString kId = QStringLiteral("ID");

}  // namespace

int indexOf(const QStringList& names, const QString& name) {
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

const std::vector<Conversion>& conversions() {
    return kConversions;
}

// The match is exact and letter case counts, unlike indexOf. A target field spelled subject_id
// therefore gets no conversion and is copied unchanged.
const Conversion* conversionFor(const QString& field) {
    for (const Conversion& c : kConversions) {
        if (field == QLatin1String(c.field)) {
            return &c;
        }
    }
    return nullptr;
}

// Any type not listed, integers included, goes through QVariant's toString, so 5 becomes "5".
// Reals use base::numberToText, dates use base::storedDate, date-times use a fixed picture, and
// byte arrays are read as UTF-8.
QString valueText(const QVariant& value) {
    if (value.isNull() || !value.isValid()) {
        return QString();
    }
    switch (value.typeId()) {
        case QMetaType::QString:
            return value.toString();
        case QMetaType::Double:
        case QMetaType::Float:
            return base::numberToText(value.toDouble());
        case QMetaType::QByteArray:
            return QString::fromUtf8(value.toByteArray());
        case QMetaType::QDate:
            return base::storedDate(value.toDate());
        case QMetaType::QDateTime:
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        default:
            return value.toString();
    }
}

namespace {

// The data layer keeps SQLite's own code and text in the detail: "SQLite (2067): UNIQUE
// constraint failed: Partners.ID". Code 0: not a failure of SQLite.
int sqliteCode(const base::Error& failure, QString* text) {
    // The pattern is static, so it is compiled once. DotMatchesEverything lets the message after
    // the code span several lines and still be captured whole.
    static const QRegularExpression sqlite(QStringLiteral("^SQLite \\((\\d+)\\): (.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = sqlite.match(failure.detail());
    if (!m.hasMatch()) {
        return 0;
    }
    if (text != nullptr) {
        *text = m.captured(2);
    }
    // For the detail "SQLite (2067): UNIQUE constraint failed: Partners.ID" this puts "UNIQUE
    // constraint failed: Partners.ID" in text and returns 2067.
    return m.captured(1).toInt();
}

}  // namespace

base::Error fileFailureInUserWords(const base::Error& failure, const QString& file) {
    const int code = sqliteCode(failure, nullptr);
    // Each user message keeps the original detail as the error's second part, so the technical
    // text stays with it.
    const auto told = [&](const QString& message) {
        return base::Error(message, failure.detail());
    };
    // Only the primary result code in the low byte is tested, so every extended code of the busy,
    // locked and read-only families is told the same way. A detail not from SQLite gives code 0
    // and falls to the default.
    switch (code & 0xFF) {
        case 5:  // busy
        case 6:  // locked
            return told(QStringLiteral("Файл \"%1\" занят или заблокирован другой программой. "
                                       "Закройте программу, которая работает с файлом \"%1\", и "
                                       "повторите действие.")
                            .arg(file));
        case 8:  // read-only
            return told(QStringLiteral("Файл \"%1\" доступен только для чтения: изменения не "
                                       "могут быть сохранены.")
                            .arg(file));
        default:
            return failure;
    }
}

base::Error failureInUserWords(const base::Error& failure, const QString& file,
                               const QString& table,
                               const std::function<QVariant(const QString&)>& valueOf) {
    QString text;
    const int code = sqliteCode(failure, &text);
    const auto told = [&](const QString& message) {
        return base::Error(message, failure.detail());
    };
    // "T.a, T.b" after the colon: the columns, without their table.
    const auto columnsOf = [&text] {
        QStringList columns;
        // A message without ": " yields no columns, and the user message then names none. "UNIQUE
        // constraint failed: T.ID, T.Nn" yields ID and Nn.
        const qsizetype colon = text.indexOf(QLatin1String(": "));
        if (colon < 0) {
            return columns;
        }
        for (QString c : text.mid(colon + 2).split(u',')) {
            c = c.trimmed();
            const qsizetype dot = c.indexOf(u'.');
            columns.append(dot >= 0 ? c.mid(dot + 1) : c);
        }
        return columns;
    };
    // Extended codes keep the primary code in the low byte: 2067 & 0xFF, 1555 & 0xFF and 787 &
    // 0xFF all give 19, so every constraint kind passes here, while 5, 6 or 8 go on to the file
    // messages.
    if ((code & 0xFF) != 19) {  // not a constraint
        return fileFailureInUserWords(failure, file);
    }
    // Here the full extended code picks the kind of constraint.
    switch (code) {
        case 2067:    // unique
        case 1555: {  // primary key
            QStringList values;
            for (const QString& c : columnsOf()) {
                // Without a valueOf, or for a column the refused row has no value for, the value
                // is shown as "(пусто)".
                const QVariant v = valueOf ? valueOf(c) : QVariant();
                values.append(QStringLiteral("%1 = %2").arg(
                    c, v.isNull() ? QStringLiteral("(пусто)") : valueText(v)));
            }
            return told(QStringLiteral("В таблице %1 файла \"%2\" уже есть строка с тем же "
                                       "значением: %3.")
                            .arg(table, file, values.join(QStringLiteral(", "))));
        }
        case 1299:  // not null
            return told(QStringLiteral("В таблице %1 файла \"%2\" столбец %3 должен иметь "
                                       "значение, а у строки оно не задано.")
                            .arg(table, file, columnsOf().join(QStringLiteral(", "))));
        case 275:  // check
            return told(QStringLiteral("Строка не отвечает условию таблицы %1 файла \"%2\": %3.")
                            .arg(table, file, columnsOf().join(QStringLiteral(", "))));
        case 787:  // foreign key
            return told(QStringLiteral("Строка таблицы %1 ссылается на строку, которой нет в "
                                       "файле \"%2\".")
                            .arg(table, file));
        default:
            // A trigger's refusal (RAISE) says what the database's author wrote.
            return failure;
    }
}

// Target names are gathered first, so a Fill conversion's target can be found whether that field
// comes before or after the field being paired. Exclusion is exact but pairing ignores case. A
// target field with no source column gets no step and keeps whatever the target gives it, such as
// a column default.
CopyPlan::CopyPlan(const QStringList& sourceColumns, const TargetRow& target,
                   const QStringList& exclude) {
    QStringList targetNames;
    const int n = target.fieldCount();
    for (int i = 0; i < n; ++i) {
        targetNames.append(target.fieldName(i));
    }
    for (int i = 0; i < n; ++i) {
        const QString& name = targetNames[i];
        if (exclude.contains(name, Qt::CaseSensitive)) {
            continue;
        }
        const int src = indexOf(sourceColumns, name);
        if (src < 0) {
            continue;
        }
        // fillTarget stays -1 for conversions without a target, and also when the target layout
        // lacks that field. apply then skips the fill but still copies the value.
        Step step{i, src, target.isAutoIncrement(i), conversionFor(name), -1};
        if (step.conversion != nullptr && step.conversion->target != nullptr) {
            step.fillTarget = indexOf(targetNames, QLatin1String(step.conversion->target));
        }
        steps_.push_back(step);
    }
}

// Every step ends in one of four ways: keepKey, an unchanged copy, a converted value assigned (the
// continue cases), or an unchanged copy after a conversion that declined or only filled another
// field (the break cases falling through to copyFrom).
void CopyPlan::apply(const SourceRow& src, TargetRow& dst, const Lookup& lookup,
                     bool fixAutoInc) const {
    for (const Step& s : steps_) {
        // With fixAutoInc the key field is never written; keepKey takes the place of the copy.
        if (fixAutoInc && s.autoInc) {
            dst.keepKey(s.dst, src, s.src);
            continue;
        }
        const Conversion* c = s.conversion;
        if (c == nullptr) {
            dst.copyFrom(s.dst, src, s.src);
            continue;
        }
        const QVariant value = src.value(s.src);
        // A NULL source gives NULL and skips any fill, so the fill target keeps what it holds. A
        // NULL Org_Inn thus leaves Inn free for a later Per_Inn.
        if (value.isNull()) {
            dst.assign(s.dst, QVariant());
            continue;
        }
        const QString text = valueText(value);
        switch (c->kind) {
            // Only one "0" is added. "7" with minLength 2 becomes "07", the integer 5 becomes
            // "05", and "77" is long enough, so it is copied as it stands.
            case K::PrefixZero:
                if (text.size() < c->minLength) {
                    dst.assign(s.dst, QStringLiteral("0") + text);
                    continue;
                }
                break;
            // "12" has no colon and is looked up by Value, giving the ID "50:F_1". "50:F_9" is
            // already an ID and is copied. A key with no dictionary row gives empty text, and that
            // text is stored.
            case K::LookupNoColon:
                if (!text.contains(u':')) {
                    dst.assign(s.dst,
                               lookup(QLatin1String(c->table), QLatin1String(c->key), text, kId));
                    continue;
                }
                break;
            // With minLength 4, "574" is replaced by the ID whose ID_OLD is "574", while "5740" is
            // copied.
            case K::LookupShort:
                if (text.size() < c->minLength) {
                    dst.assign(s.dst,
                               lookup(QLatin1String(c->table), QLatin1String(c->key), text, kId));
                    continue;
                }
                break;
            // The fill happens only while the other field is NULL, and the value is still copied
            // into its own field afterwards. If the filled field is paired later in the plan, its
            // own copy overwrites the fill.
            case K::FillValue:
                if (s.fillTarget >= 0 && dst.isNull(s.fillTarget)) {
                    dst.assign(s.fillTarget, value);
                }
                break;
            case K::FillLookup:
                if (s.fillTarget >= 0 && dst.isNull(s.fillTarget)) {
                    dst.assign(s.fillTarget,
                               lookup(QLatin1String(c->table), QLatin1String(c->key), text, kId));
                }
                break;
        }
        // This line is reached only through a break: the value goes into its own field unchanged.
        dst.copyFrom(s.dst, src, s.src);
    }
}

}  // namespace record_copy

namespace {

class QuerySource final : public record_copy::SourceRow {
  public:
    explicit QuerySource(const db::Query& q) : q_(q) {
        // A stored row's cells as they are stored, so that an unchanged copy keeps their kind
        // and bytes (a text that is not UTF-8, a blob in a column declared otherwise).
        if (q.state() == db::State::Browse || q.state() == db::State::Edit) {
            // Only a row inside the record range is read. Otherwise stored_ stays empty, and every
            // cell falls back to value().
            if (q.currentRow() >= 0 && q.currentRow() < q.recordCount()) {
                stored_ = q.storedCells(q.currentRow());
            }
        }
    }
    int columnCount() const override { return q_.fieldCount(); }
    QString columnName(int i) const override { return q_.field(i).name(); }
    QVariant value(int i) const override { return q_.field(i).value(); }
    // The cell as stored; false when the row has none (a row being inserted).
    bool stored(int i, QVariant& cell) const {
        // A negative i becomes a huge size_t here, so it also returns false.
        if (static_cast<size_t>(i) >= stored_.size() || q_.state() == db::State::Edit) {
            return false;  // an edited row's buffer says more than what is stored
        }
        cell = stored_[static_cast<size_t>(i)];
        return true;
    }

  private:
    const db::Query& q_;
    std::vector<QVariant> stored_;
};

class QueryTarget final : public record_copy::TargetRow {
  public:
    QueryTarget(TdmFDac& dm, db::Query& q) : dm_(dm), q_(q) {}
    int fieldCount() const override { return q_.fieldCount(); }
    QString fieldName(int i) const override { return q_.field(i).name(); }
    bool isAutoIncrement(int i) const override { return q_.field(i).isAutoIncrement(); }
    bool isNull(int i) const override { return q_.field(i).isNull(); }
    void assign(int i, const QVariant& value) override { q_.field(i).setValue(value); }
    void copyFrom(int i, const record_copy::SourceRow& src, int j) override {
        QVariant cell;
        // Stored cells are used only when the source is a QuerySource with a browsed row. Any
        // other SourceRow, and a row being edited or inserted, goes through value() and assign.
        const auto* query = dynamic_cast<const QuerySource*>(&src);
        if (query != nullptr && query->stored(j, cell)) {
            q_.setStoredCell(i, cell);
            return;
        }
        assign(i, src.value(j));
    }
    // i is not used: the source's key is passed to FixAutoInc for the target's table, and the key
    // field stays unassigned.
    void keepKey(int i, const record_copy::SourceRow& src, int j) override {
        FixAutoInc(dm_, originTable(), src.value(j));
    }

  private:
    // The table the row goes to: that of Dst's first field, or of the first field that has one
    // when the first is an expression.
    QString originTable() const {
        for (int i = 0; i < q_.fieldCount(); ++i) {
            if (!q_.field(i).originTable().isEmpty()) {
                return q_.field(i).originTable();
            }
        }
        throw base::Error(QStringLiteral("Набор данных '%1': не определена таблица для ключа")
                              .arg(q_.objectName()));
    }

    TdmFDac& dm_;
    db::Query& q_;
};

}  // namespace

// The plan is built for each call from the two queries' current fields. source reads Src's stored
// cells once, when it is constructed.
void CopyDataSetRecord(TdmFDac& dm, db::Query& Src, db::Query& Dst, const QStringList& Exclude,
                       bool FixAutoInc) {
    QueryTarget target(dm, Dst);
    const QuerySource source(Src);
    const QStringList sourceNames = Src.fieldNames();
    const record_copy::CopyPlan plan(sourceNames, target, Exclude);
    const record_copy::Lookup lookup = [&dm](const QString& table, const QString& key,
                                             const QString& value, const QString& result) {
        return dm.GetContent(table, key, value, result, false);
    };
    plan.apply(source, target, lookup, FixAutoInc);
}

// For Key 40 the sequence is set to 39. SQLite's AUTOINCREMENT hands out one more than the larger
// of seq and the table's highest rowid, so the next keyless insert gets 40 unless a larger key is
// already present.
void FixAutoInc(TdmFDac& dm, const QString& Table, const QVariant& Key) {
    if (Key.isNull()) {
        return;
    }
    bool ok = false;
    const qlonglong key = Key.toLongLong(&ok);
    if (!ok) {
        return;
    }
    const auto seq = dm.OpenSQL(
        QStringLiteral("Select seq From SQLITE_SEQUENCE Where name = :name"), {}, {Table});
    const bool found = !seq->isEmpty();
    seq->close();
    if (!found) {
        // A table that has never had a row, or whose sequence row was deleted, has no entry, so
        // one is inserted.
        dm.ExecSQL(QStringLiteral("Insert Into SQLITE_SEQUENCE (name, seq) Values (:name, :seq)"),
                   {}, {Table, key - 1}, false);
    } else {
        dm.ExecSQL(QStringLiteral("Update SQLITE_SEQUENCE Set seq = :seq Where name = :name"), {},
                   {key - 1, Table}, false);
    }
}
