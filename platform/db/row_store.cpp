#include "platform/db/row_store.h"

#include <sqlite3.h>

#include <limits>

#include "platform/base/error.h"
#include "platform/base/number.h"
#include "platform/db/sqlite_util.h"

namespace db {

namespace {

bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
    }
}

template <typename V>
void insertAt(std::vector<V>& vec, int row, V value) {
    vec.insert(vec.begin() + row, std::move(value));
}

template <typename V>
void eraseAt(std::vector<V>& vec, int row) {
    vec.erase(vec.begin() + row);
}

}  // namespace

void ColumnData::setup(Kind kind, bool numbersAsText) {
    *this = ColumnData();
    kind_ = kind;
    numbersAsText_ = numbersAsText;
    flexible_ = kind == Kind::Undecided;
}

void ColumnData::reserve(int rows) {
    const auto n = static_cast<size_t>(rows);
    switch (kind_) {
        case Kind::Integer:
            ints_.reserve(n);
            nulls_.reserve(n);
            break;
        case Kind::Real:
            reals_.reserve(n);
            nulls_.reserve(n);
            break;
        case Kind::Text:
        case Kind::Blob:
            offsets_.reserve(n);
            lengths_.reserve(n);
            break;
        case Kind::Variant:
            vars_.reserve(n);
            break;
        case Kind::Undecided:
            break;
    }
}

void ColumnData::decide(Kind k) {
    // The cells so far were all NULL.
    const int nulls = undecidedNulls_;
    undecidedNulls_ = 0;
    kind_ = k;
    const auto n = static_cast<size_t>(nulls);
    switch (k) {
        case Kind::Integer:
            ints_.assign(n, 0);
            nulls_.assign(n, true);
            break;
        case Kind::Real:
            reals_.assign(n, 0.0);
            nulls_.assign(n, true);
            break;
        case Kind::Text:
        case Kind::Blob:
            offsets_.assign(n, 0);
            lengths_.assign(n, kNullLength);
            break;
        case Kind::Variant:
            vars_.assign(n, QVariant());
            break;
        case Kind::Undecided:
            undecidedNulls_ = nulls;
            break;
    }
}

void ColumnData::toVariant() {
    if (kind_ == Kind::Variant) {
        return;
    }
    std::vector<QVariant> vars;
    vars.reserve(static_cast<size_t>(size_));
    for (int i = 0; i < size_; ++i) {
        vars.push_back(get(i));
    }
    const bool numbersAsText = numbersAsText_;
    const bool flexible = flexible_;
    *this = ColumnData();
    numbersAsText_ = numbersAsText;
    flexible_ = flexible;
    size_ = static_cast<int>(vars.size());
    vars_ = std::move(vars);
    kind_ = Kind::Variant;
}

void ColumnData::toReal() {
    reals_.resize(ints_.size());
    for (size_t i = 0; i < ints_.size(); ++i) {
        reals_[i] = static_cast<double>(ints_[i]);
    }
    ints_.clear();
    ints_.shrink_to_fit();
    kind_ = Kind::Real;
}

uint32_t ColumnData::putBytes(const char* data, size_t length) {
    if (bytes_.size() + length >= kNullLength) {
        throw base::Error(QStringLiteral("Слишком большой результат запроса"));
    }
    const auto offset = static_cast<uint32_t>(bytes_.size());
    bytes_.append(data, length);
    return offset;
}

void ColumnData::appendNull() {
    switch (kind_) {
        case Kind::Undecided:
            ++undecidedNulls_;
            break;
        case Kind::Integer:
            ints_.push_back(0);
            nulls_.push_back(true);
            break;
        case Kind::Real:
            reals_.push_back(0.0);
            nulls_.push_back(true);
            break;
        case Kind::Text:
        case Kind::Blob:
            offsets_.push_back(0);
            lengths_.push_back(kNullLength);
            break;
        case Kind::Variant:
            vars_.emplace_back();
            break;
    }
    ++size_;
}

void ColumnData::appendInt(qint64 v) {
    ints_.push_back(v);
    nulls_.push_back(false);
    ++size_;
}

void ColumnData::appendReal(double v) {
    reals_.push_back(v);
    nulls_.push_back(false);
    ++size_;
}

void ColumnData::appendBytes(const char* data, int length, Kind) {
    offsets_.push_back(putBytes(data, static_cast<size_t>(length)));
    lengths_.push_back(static_cast<uint32_t>(length));
    ++size_;
}

void ColumnData::appendFrom(sqlite3_stmt* stmt, int col) {
    const int t = sqlite3_column_type(stmt, col);
    if (t == SQLITE_NULL) {
        appendNull();
        return;
    }
    if (kind_ == Kind::Undecided) {
        decide(t == SQLITE_INTEGER ? Kind::Integer
               : t == SQLITE_FLOAT ? Kind::Real
               : t == SQLITE_TEXT  ? Kind::Text
                                   : Kind::Blob);
    }
    switch (kind_) {
        case Kind::Integer:
            if (t == SQLITE_INTEGER) {
                appendInt(sqlite3_column_int64(stmt, col));
                return;
            }
            if (t == SQLITE_FLOAT && flexible_) {
                // A computed column with integers and reals is a column of reals.
                toReal();
                appendReal(sqlite3_column_double(stmt, col));
                return;
            }
            break;
        case Kind::Real:
            if (t == SQLITE_FLOAT) {
                appendReal(sqlite3_column_double(stmt, col));
                return;
            }
            if (t == SQLITE_INTEGER) {
                appendReal(static_cast<double>(sqlite3_column_int64(stmt, col)));
                return;
            }
            break;
        case Kind::Text:
            if (t == SQLITE_TEXT) {
                appendBytes(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                            sqlite3_column_bytes(stmt, col), Kind::Text);
                return;
            }
            if (numbersAsText_ && (t == SQLITE_INTEGER || t == SQLITE_FLOAT)) {
                const QByteArray text =
                    (t == SQLITE_INTEGER
                         ? QByteArray::number(
                               static_cast<qlonglong>(sqlite3_column_int64(stmt, col)))
                         : base::numberToText(sqlite3_column_double(stmt, col)).toUtf8());
                appendBytes(text.constData(), static_cast<int>(text.size()), Kind::Text);
                return;
            }
            break;
        case Kind::Blob:
            if (t == SQLITE_BLOB || t == SQLITE_TEXT) {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, col));
                appendBytes(data, sqlite3_column_bytes(stmt, col), Kind::Blob);
                return;
            }
            break;
        case Kind::Variant:
            vars_.push_back(detail::columnValue(stmt, col));
            ++size_;
            return;
        case Kind::Undecided:
            break;
    }
    // The cell does not fit the column's kind: keep it as it is stored.
    toVariant();
    vars_.push_back(detail::columnValue(stmt, col));
    ++size_;
}

QVariant ColumnData::get(int row) const {
    const auto r = static_cast<size_t>(row);
    switch (kind_) {
        case Kind::Integer:
            return nulls_[r] ? QVariant() : QVariant(static_cast<qlonglong>(ints_[r]));
        case Kind::Real:
            return nulls_[r] ? QVariant() : QVariant(reals_[r]);
        case Kind::Text:
            if (lengths_[r] == kNullLength) {
                return QVariant();
            }
            return QVariant(QString::fromUtf8(bytes_.data() + offsets_[r],
                                              static_cast<qsizetype>(lengths_[r])));
        case Kind::Blob:
            if (lengths_[r] == kNullLength) {
                return QVariant();
            }
            return QVariant(
                QByteArray(bytes_.data() + offsets_[r], static_cast<qsizetype>(lengths_[r])));
        case Kind::Variant:
            return vars_[r];
        case Kind::Undecided:
            return QVariant();
    }
    return QVariant();
}

bool ColumnData::fits(const QVariant& v) const {
    if (v.isNull()) {
        return true;
    }
    switch (kind_) {
        case Kind::Integer:
            return isIntegral(v) && v.typeId() != QMetaType::ULongLong;
        case Kind::Real:
            return v.typeId() == QMetaType::Double;
        case Kind::Text:
            return v.typeId() == QMetaType::QString;
        case Kind::Blob:
            return v.typeId() == QMetaType::QByteArray;
        case Kind::Variant:
            return true;
        case Kind::Undecided:
            return false;
    }
    return false;
}

void ColumnData::set(int row, const QVariant& value) {
    if (kind_ == Kind::Undecided && !value.isNull()) {
        decide(isIntegral(value)                         ? Kind::Integer
               : value.typeId() == QMetaType::Double     ? Kind::Real
               : value.typeId() == QMetaType::QString    ? Kind::Text
               : value.typeId() == QMetaType::QByteArray ? Kind::Blob
                                                         : Kind::Variant);
    }
    if (!fits(value)) {
        toVariant();
    }
    const auto r = static_cast<size_t>(row);
    switch (kind_) {
        case Kind::Integer:
            nulls_[r] = value.isNull();
            ints_[r] = value.isNull() ? 0 : value.toLongLong();
            break;
        case Kind::Real:
            nulls_[r] = value.isNull();
            reals_[r] = value.isNull() ? 0.0 : value.toDouble();
            break;
        case Kind::Text:
        case Kind::Blob: {
            if (lengths_[r] != kNullLength) {
                garbage_ += lengths_[r];
            }
            if (value.isNull()) {
                lengths_[r] = kNullLength;
                offsets_[r] = 0;
            } else {
                const QByteArray bytes =
                    kind_ == Kind::Text ? value.toString().toUtf8() : value.toByteArray();
                offsets_[r] = putBytes(bytes.constData(), static_cast<size_t>(bytes.size()));
                lengths_[r] = static_cast<uint32_t>(bytes.size());
            }
            compactIfWasteful();
            break;
        }
        case Kind::Variant:
            vars_[r] = value;
            break;
        case Kind::Undecided:
            break;  // NULL into a column of NULLs
    }
}

void ColumnData::insert(int row, const QVariant& value) {
    switch (kind_) {
        case Kind::Undecided:
            ++undecidedNulls_;
            break;
        case Kind::Integer:
            insertAt(ints_, row, qint64(0));
            nulls_.insert(nulls_.begin() + row, true);
            break;
        case Kind::Real:
            insertAt(reals_, row, 0.0);
            nulls_.insert(nulls_.begin() + row, true);
            break;
        case Kind::Text:
        case Kind::Blob:
            insertAt(offsets_, row, uint32_t(0));
            insertAt(lengths_, row, kNullLength);
            break;
        case Kind::Variant:
            insertAt(vars_, row, QVariant());
            break;
    }
    ++size_;
    set(row, value);
}

void ColumnData::erase(int row) {
    switch (kind_) {
        case Kind::Undecided:
            --undecidedNulls_;
            break;
        case Kind::Integer:
            eraseAt(ints_, row);
            nulls_.erase(nulls_.begin() + row);
            break;
        case Kind::Real:
            eraseAt(reals_, row);
            nulls_.erase(nulls_.begin() + row);
            break;
        case Kind::Text:
        case Kind::Blob:
            if (lengths_[static_cast<size_t>(row)] != kNullLength) {
                garbage_ += lengths_[static_cast<size_t>(row)];
            }
            eraseAt(offsets_, row);
            eraseAt(lengths_, row);
            break;
        case Kind::Variant:
            eraseAt(vars_, row);
            break;
    }
    --size_;
}

void ColumnData::compactIfWasteful() {
    if (garbage_ < 4096 || garbage_ < bytes_.size() / 2) {
        return;
    }
    std::string packed;
    packed.reserve(bytes_.size() - garbage_);
    for (size_t i = 0; i < offsets_.size(); ++i) {
        if (lengths_[i] == kNullLength) {
            continue;
        }
        const auto offset = static_cast<uint32_t>(packed.size());
        packed.append(bytes_.data() + offsets_[i], lengths_[i]);
        offsets_[i] = offset;
    }
    bytes_ = std::move(packed);
    garbage_ = 0;
}

void RowStore::appendFrom(sqlite3_stmt* stmt) {
    const int n = columnCount();
    for (int c = 0; c < n; ++c) {
        columns_[static_cast<size_t>(c)].appendFrom(stmt, c);
    }
    ++rows_;
}

void RowStore::insertRow(int row, const std::vector<QVariant>& values) {
    for (size_t c = 0; c < columns_.size(); ++c) {
        columns_[c].insert(row, values[c]);
    }
    ++rows_;
}

void RowStore::eraseRow(int row) {
    for (ColumnData& c : columns_) {
        c.erase(row);
    }
    --rows_;
}

}  // namespace db
