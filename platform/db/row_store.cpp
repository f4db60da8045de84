/*
 * Keeps query results column by column, packing each column into the cheapest storage that holds
 * every cell. Each column starts Undecided, only counting NULLs, and the first non-NULL value read
 * from SQLite or set by the caller picks integers, reals, text, blob or variants. Text and blob
 * bytes live in a ByteArena that addresses each value by a 32-bit position, and each cell keeps
 * that position beside a packed length. A cell that fits no typed storage turns the whole column
 * into QVariants. RowStore drives every column in step, so all columns keep the same row count.
 */
#include "platform/db/row_store.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <cstring>
#include <limits>

#include <QStringEncoder>

#include "platform/base/error.h"
#include "platform/base/number.h"
#include "platform/db/field.h"
#include "platform/db/sqlite_util.h"

namespace db {

// Below kMapFrom bytes the buffer stays on the heap and grows with realloc. From that size on it
// moves to anonymous pages, copied once from the heap, and later grows with mremap, which may move
// it. Either failure throws std::bad_alloc and leaves data_ as it was.
template <typename T>
void PodVector<T>::grow(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kMapFrom && mapped_ == 0) {
        void* p = std::realloc(data_, bytes);
        if (p == nullptr) {
            throw std::bad_alloc();
        }
        data_ = static_cast<T*>(p);
        capacity_ = n;
        return;
    }
    const size_t page = 4096;
    // Rounded up to whole pages, so 5000 bytes map 8192. The extra room becomes capacity.
    const size_t want = (bytes + page - 1) / page * page;
    void* p = nullptr;
    if (mapped_ != 0) {
        p = mremap(data_, mapped_, want, MREMAP_MAYMOVE);
    } else {
        p = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Only the size_ live elements are copied. The heap block is freed only after the copy
        // succeeded.
        if (p != MAP_FAILED && size_ > 0) {
            std::memcpy(p, data_, size_ * sizeof(T));
        }
        if (p != MAP_FAILED) {
            std::free(data_);
        }
    }
    if (p == MAP_FAILED) {
        throw std::bad_alloc();
    }
    data_ = static_cast<T*>(p);
    mapped_ = want;
    capacity_ = want / sizeof(T);
}

// mapped_ records which allocator owns data_, so the matching release call is used.
template <typename T>
void PodVector<T>::release() {
    if (mapped_ != 0) {
        munmap(data_, mapped_);
    } else {
        std::free(data_);
    }
}

// These are the only element types whose grow and release are compiled here.
template class PodVector<qint64>;
template class PodVector<double>;
template class PodVector<uint8_t>;
template class PodVector<uint32_t>;

namespace {

// These overloads give the column code one call for inserting into or erasing from both
// std::vector and PodVector storage.
template <typename V>
void insertAt(std::vector<V>& vec, int row, V value) {
    vec.insert(vec.begin() + row, std::move(value));
}

template <typename V>
void insertAt(PodVector<V>& vec, int row, V value) {
    vec.insert(static_cast<size_t>(row), value);
}

template <typename V>
void eraseAt(std::vector<V>& vec, int row) {
    vec.erase(vec.begin() + row);
}

template <typename V>
void eraseAt(PodVector<V>& vec, int row) {
    vec.erase(static_cast<size_t>(row));
}

}  // namespace

// Resets every buffer and counter. Only a column set up as Undecided may later widen its integers
// to reals.
void ColumnData::setup(Kind kind, bool numbersAsText) {
    *this = ColumnData();
    kind_ = kind;
    numbersAsText_ = numbersAsText;
    flexible_ = kind == Kind::Undecided;
}

// An Undecided column has no storage to reserve, since its NULLs are only counted.
void ColumnData::reserve(int rows) {
    const auto n = static_cast<size_t>(rows);
    switch (kind_) {
        case Kind::Integer:
            ints_.reserve(n);
            break;
        case Kind::Real:
            reals_.reserve(n);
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

// Turns the counted NULLs into real NULL cells of kind k, so the new storage already holds size_
// rows. For example, 3 NULLs and k = Integer give ints_ {0,0,0} and nulls_ {1,1,1}.
void ColumnData::decide(Kind k) {
    // The cells so far were all NULL.
    const int nulls = undecidedNulls_;
    undecidedNulls_ = 0;
    kind_ = k;
    const auto n = static_cast<size_t>(nulls);
    switch (k) {
        case Kind::Integer:
            ints_.assign(n, 0);
            nulls_.assign(n, 1);
            break;
        case Kind::Real:
            reals_.assign(n, 0.0);
            nulls_.assign(n, 1);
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

// Reads every row through get before clearing the column, so the values survive the reset. The
// copy of the two flags is needed because the reset clears them too.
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

// nulls_ is left as it is: it marks the same rows for reals as it did for integers.
void ColumnData::toReal() {
    reals_.assign(ints_.size(), 0.0);
    for (size_t i = 0; i < ints_.size(); ++i) {
        reals_[i] = static_cast<double>(ints_[i]);
    }
    ints_.clear();
    kind_ = Kind::Real;
}

// Positions below 1 << kBlockBits point into first_. Higher bits hold a 1-based block number,
// which is blocks_.size() right after that block is pushed, and the low bits hold the offset
// within the block.
uint32_t ByteArena::put(const char* data, size_t length) {
    if (blocks_.empty() && first_.size() + length <= kBlockSize) {
        const auto position = static_cast<uint32_t>(first_.size());
        first_.append(data, length);
        used_ += length;
        return position;
    }
    // The number of block numbers that fit in the position's high bits.
    constexpr size_t kMaxBlocks = (size_t(1) << (32 - kBlockBits)) - 1;
    // A value longer than a block takes ceil(length / kBlockSize) block numbers. For example, 2.5
    // blocks of bytes take 3.
    const size_t spans = length <= kBlockSize ? 1 : (length + kBlockSize - 1) / kBlockSize;
    if (length <= kBlockSize && lastOpen_ && fill_ + length <= kBlockSize) {
        const auto position = static_cast<uint32_t>((blocks_.size() << kBlockBits) + fill_);
        std::memcpy(blocks_.back().get() + fill_, data, length);
        fill_ += length;
        used_ += length;
        return position;
    }
    // Going over would wrap block numbers into other positions, so the request fails with
    // base::Error instead.
    if (blocks_.size() + spans >= kMaxBlocks || length >= 0xFFFFFFFFu) {
        throw base::Error(QStringLiteral("Слишком большой результат запроса"));
    }
    // Not zero-filled: every byte handed out is written first.
    blocks_.push_back(std::unique_ptr<char[]>(new char[std::max<size_t>(length, kBlockSize)]));
    const auto position = static_cast<uint32_t>(blocks_.size() << kBlockBits);
    std::memcpy(blocks_.back().get(), data, length);
    if (length <= kBlockSize) {
        lastOpen_ = true;
        fill_ = length;
    } else {
        // A large value has a block of its own, spanning as many positions as it needs.
        for (size_t i = 1; i < spans; ++i) {
            // Empty placeholders use up the block numbers the large value spans, so later blocks
            // get numbers past it. lastOpen_ false makes the next put start a fresh block.
            blocks_.emplace_back();
        }
        lastOpen_ = false;
    }
    used_ += length;
    return position;
}

// Returns the position and writes the encoded byte count to length.
uint32_t ByteArena::putUtf8(QStringView text, uint32_t& length) {
    // A UTF-16 code unit never needs more than 3 UTF-8 bytes. This bound is the space reserved
    // before encoding, so no encoding can overrun it.
    const size_t most = static_cast<size_t>(text.size()) * 3;
    // A string that may not fit in one block is encoded to a temporary and placed by put, which
    // gives it a block of its own.
    if (most > kBlockSize) {
        const QByteArray utf8 = text.toUtf8();
        length = static_cast<uint32_t>(utf8.size());
        return put(utf8.constData(), static_cast<size_t>(utf8.size()));
    }
    // UTF-8 keeps no state between whole strings: one encoder serves every call.
    static thread_local QStringEncoder encoder(QStringEncoder::Utf8,
                                               QStringConverter::Flag::Stateless);
    if (blocks_.empty() && first_.size() + most <= kBlockSize) {
        const size_t at = first_.size();
        first_.resize(at + most);
        char* end = detail::encodeUtf8(first_.data() + at, text);
        // detail::encodeUtf8 returns nullptr when it does not produce the bytes, and the Qt
        // encoder then writes them into the same reserved space.
        if (end == nullptr) {
            end = encoder.appendToBuffer(first_.data() + at, text);
        }
        length = static_cast<uint32_t>(end - (first_.data() + at));
        // Shrinks first_ back from the reserved bound to the bytes actually written. For example,
        // "héllo" reserves 15 bytes and keeps 6.
        first_.resize(at + length);
        used_ += length;
        return static_cast<uint32_t>(at);
    }
    // Opening a new block for the whole bound wastes at most the tail of the old block.
    if (!(lastOpen_ && fill_ + most <= kBlockSize)) {
        newBlock();
    }
    char* start = blocks_.back().get() + fill_;
    char* end = detail::encodeUtf8(start, text);
    if (end == nullptr) {
        end = encoder.appendToBuffer(start, text);
    }
    length = static_cast<uint32_t>(end - start);
    const auto position = static_cast<uint32_t>((blocks_.size() << kBlockBits) + fill_);
    fill_ += length;
    used_ += length;
    return position;
}

void ByteArena::newBlock() {
    constexpr size_t kMaxBlocks = (size_t(1) << (32 - kBlockBits)) - 1;
    if (blocks_.size() + 1 >= kMaxBlocks) {
        throw base::Error(QStringLiteral("Слишком большой результат запроса"));
    }
    blocks_.push_back(std::unique_ptr<char[]>(new char[kBlockSize]));
    lastOpen_ = true;
    fill_ = 0;
}

uint32_t ColumnData::putBytes(const char* data, size_t length) {
    return bytes_.put(data, length);
}

// Integer and Real columns store a placeholder 0 and mark the row in nulls_. Text and Blob columns
// mark it with kNullLength in lengths_.
void ColumnData::appendNull() {
    switch (kind_) {
        case Kind::Undecided:
            ++undecidedNulls_;
            break;
        case Kind::Integer:
            ints_.push_back(0);
            // markNulls must run before the push: it sizes nulls_ from size_ rows, all non-NULL.
            // For example, three integers then a NULL give nulls_ {0,0,0,1}.
            markNulls();
            nulls_.push_back(1);
            break;
        case Kind::Real:
            reals_.push_back(0.0);
            markNulls();
            nulls_.push_back(1);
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

// nulls_ is either empty, meaning no row is NULL, or exactly one entry per row. Every append and
// insert keeps that rule.
void ColumnData::markNulls() {
    if (nulls_.size() == 0) {
        nulls_.assign(static_cast<size_t>(size_), 0);
    }
}

// The not-NULL mark is pushed only when nulls_ exists, which keeps it the same length as the rows.
void ColumnData::appendInt(qint64 v) {
    ints_.push_back(v);
    if (nulls_.size() != 0) {
        nulls_.push_back(0);
    }
    ++size_;
}

void ColumnData::appendReal(double v) {
    reals_.push_back(v);
    if (nulls_.size() != 0) {
        nulls_.push_back(0);
    }
    ++size_;
}

void ColumnData::appendBytes(const char* data, size_t length, bool otherForm) {
    offsets_.push_back(putBytes(data, length));
    // The kOtherForm bit in the length marks bytes that get returns in their stored form rather
    // than decoded as UTF-8 or as a plain blob.
    lengths_.push_back(static_cast<uint32_t>(length) | (otherForm ? kOtherForm : 0u));
    ++size_;
}

void ColumnData::setBytes(size_t row, const char* data, size_t length, bool otherForm) {
    offsets_[row] = putBytes(data, length);
    lengths_[row] = static_cast<uint32_t>(length) | (otherForm ? kOtherForm : 0u);
}

void ColumnData::appendFrom(sqlite3_stmt* stmt, int col) {
    // The cell's value read directly: each sqlite3_column_* call looks the column up and
    // checks the connection's state again, a cost on every cell of a large result. The
    // connection is used by one thread (it is opened without SQLite's mutex), so reading the
    // unprotected value is safe.
    sqlite3_value* value = sqlite3_column_value(stmt, col);
    const int t = sqlite3_value_type(value);
    if (t == SQLITE_NULL) {
        appendNull();
        return;
    }
    // The first non-NULL cell picks the column's kind. Cells after that must fit the kind, or the
    // column becomes variants.
    if (kind_ == Kind::Undecided) {
        decide(t == SQLITE_INTEGER ? Kind::Integer
               : t == SQLITE_FLOAT ? Kind::Real
               : t == SQLITE_TEXT  ? Kind::Text
                                   : Kind::Blob);
    }
    switch (kind_) {
        case Kind::Integer:
            if (t == SQLITE_INTEGER) {
                appendInt(sqlite3_value_int64(value));
                return;
            }
            // A real in an Integer column that was not Undecided at setup breaks out of the switch
            // and turns the column into variants.
            if (t == SQLITE_FLOAT && flexible_) {
                // A computed column with integers and reals is a column of reals.
                toReal();
                appendReal(sqlite3_value_double(value));
                return;
            }
            break;
        case Kind::Real:
            if (t == SQLITE_FLOAT) {
                appendReal(sqlite3_value_double(value));
                return;
            }
            // Integers in a Real column are stored as doubles and come back from get as doubles.
            if (t == SQLITE_INTEGER) {
                appendReal(static_cast<double>(sqlite3_value_int64(value)));
                return;
            }
            break;
        case Kind::Text:
            if (t == SQLITE_TEXT) {
                // Text that is not UTF-8 (a Windows code page written by another program) keeps
                // its bytes: the row is found by them when it is changed.
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                const auto length = static_cast<size_t>(sqlite3_value_bytes(value));
                const bool exact = detail::isExactUtf8(text, length);
                // A length at or beyond kOtherForm - 1 would collide with the flag bit or with
                // kNullLength, so such text is stored as a variant.
                if (exact || length < kOtherForm - 1) {
                    appendBytes(text, length, !exact);
                    return;
                }
                break;
            }
            // With numbersAsText_, an integer or real in a Text column is stored as its decimal
            // text, unflagged, so it reads back as a QString.
            if (numbersAsText_ && (t == SQLITE_INTEGER || t == SQLITE_FLOAT)) {
                const QByteArray text =
                    (t == SQLITE_INTEGER
                         ? QByteArray::number(static_cast<qlonglong>(sqlite3_value_int64(value)))
                         : base::numberToText(sqlite3_value_double(value)).toUtf8());
                appendBytes(text.constData(), static_cast<size_t>(text.size()), false);
                return;
            }
            break;
        case Kind::Blob:
            if (t == SQLITE_BLOB) {
                const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
                appendBytes(data, static_cast<size_t>(sqlite3_value_bytes(value)), false);
                return;
            }
            if (t == SQLITE_TEXT) {
                // A TEXT value in a blob column (another program's write) stays text.
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                const auto length = static_cast<size_t>(sqlite3_value_bytes(value));
                // The flag makes get return this cell through detail::exactText rather than as a
                // QByteArray.
                if (length < kOtherForm - 1) {
                    appendBytes(text, length, true);
                    return;
                }
            }
            break;
        case Kind::Variant:
            // Once the column holds variants, every later cell goes through detail::exactValue.
            vars_.push_back(detail::exactValue(stmt, col));
            ++size_;
            return;
        case Kind::Undecided:
            break;
    }
    // The cell does not fit the column's kind: keep it as it is stored.
    toVariant();
    vars_.push_back(detail::exactValue(stmt, col));
    ++size_;
}

// The row must lie below size_. An Undecided column answers NULL for every row.
QVariant ColumnData::get(int row) const {
    const auto r = static_cast<size_t>(row);
    switch (kind_) {
        case Kind::Integer:
            return nullAt(r) ? QVariant() : QVariant(static_cast<qlonglong>(ints_[r]));
        case Kind::Real:
            return nullAt(r) ? QVariant() : QVariant(reals_[r]);
        case Kind::Text:
        case Kind::Blob: {
            const uint32_t length = lengths_[r];
            if (length == kNullLength) {
                return QVariant();
            }
            const char* data = bytes_.at(offsets_[r]);
            const auto n = static_cast<qsizetype>(bytesOf(length));
            if (kind_ == Kind::Text) {
                // Flagged text comes back as its raw bytes wrapped in detail::StoredText, not
                // decoded. That lets set write the same bytes back with the flag again.
                return (length & kOtherForm) != 0
                           ? QVariant::fromValue(detail::StoredText{QByteArray(data, n)})
                           : QVariant(QString::fromUtf8(data, n));
            }
            return (length & kOtherForm) != 0 ? detail::exactText(data, static_cast<size_t>(n))
                                              : QVariant(QByteArray(data, n));
        }
        case Kind::Variant:
            return vars_[r];
        case Kind::Undecided:
            return QVariant();
    }
    return QVariant();
}

// Decides whether set can store v without turning the column into variants. An invalid QVariant,
// that is NULL, fits every kind.
bool ColumnData::fits(const QVariant& v) const {
    if (!v.isValid()) {
        return true;
    }
    switch (kind_) {
        case Kind::Integer:
            // ULongLong is refused because its values may lie beyond qint64.
            return isIntegerValue(v) && v.typeId() != QMetaType::ULongLong;
        case Kind::Real:
            // Only a Double fits a Real column. An integer variant sent here turns the column into
            // variants.
            return v.typeId() == QMetaType::Double;
        case Kind::Text:
        case Kind::Blob: {
            // Cells beyond SQLite's own length limit never come back from the database; the
            // variant cells take them rather than the marked lengths.
            constexpr qsizetype most = kOtherForm / 4;
            if (v.typeId() == QMetaType::QString) {
                return static_cast<const QString*>(v.constData())->size() < most;
            }
            if (detail::isStoredText(v)) {
                return v.value<detail::StoredText>().bytes.size() < most;
            }
            // A QByteArray fits only a Blob column: a Text column could not return it as a
            // QByteArray.
            return kind_ == Kind::Blob && v.typeId() == QMetaType::QByteArray &&
                   static_cast<const QByteArray*>(v.constData())->size() < most;
        }
        case Kind::Variant:
            return true;
        case Kind::Undecided:
            return false;
    }
    return false;
}

// The row must already exist. An Undecided column takes its kind from the first valid value, and a
// NULL leaves it Undecided.
void ColumnData::set(int row, const QVariant& value) {
    if (kind_ == Kind::Undecided && !!value.isValid()) {
        decide(isIntegerValue(value)                     ? Kind::Integer
               : value.typeId() == QMetaType::Double     ? Kind::Real
               : value.typeId() == QMetaType::QString    ? Kind::Text
               : detail::isStoredText(value)             ? Kind::Text
               : value.typeId() == QMetaType::QByteArray ? Kind::Blob
                                                         : Kind::Variant);
    }
    if (!fits(value)) {
        toVariant();
    }
    const auto r = static_cast<size_t>(row);
    switch (kind_) {
        case Kind::Integer:
            setNull(r, !value.isValid());
            ints_[r] = !value.isValid() ? 0 : value.toLongLong();
            break;
        case Kind::Real:
            setNull(r, !value.isValid());
            reals_[r] = !value.isValid() ? 0.0 : value.toDouble();
            break;
        case Kind::Text:
        case Kind::Blob: {
            // The old bytes stay in the arena until compaction and count only as garbage.
            if (lengths_[r] != kNullLength) {
                garbage_ += bytesOf(lengths_[r]);
            }
            if (!value.isValid()) {
                lengths_[r] = kNullLength;
                offsets_[r] = 0;
            } else if (detail::isStoredText(value)) {
                const QByteArray& bytes =
                    static_cast<const detail::StoredText*>(value.constData())->bytes;
                setBytes(r, bytes.constData(), static_cast<size_t>(bytes.size()), true);
            } else if (value.typeId() == QMetaType::QString && kind_ == Kind::Text) {
                // Encoded straight into the column's bytes, without a QByteArray between.
                const QString* text = static_cast<const QString*>(value.constData());
                uint32_t length = 0;
                offsets_[r] = bytes_.putUtf8(*text, length);
                lengths_[r] = length;
            } else if (value.typeId() == QMetaType::QString) {
                const QByteArray utf8 = static_cast<const QString*>(value.constData())->toUtf8();
                setBytes(r, utf8.constData(), static_cast<size_t>(utf8.size()), true);
            } else {
                const QByteArray& bytes = *static_cast<const QByteArray*>(value.constData());
                setBytes(r, bytes.constData(), static_cast<size_t>(bytes.size()), false);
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

// Any row from 0 to size_ is allowed. The fast path covers an append whose value type matches the
// kind. Otherwise a NULL row is inserted and then filled by set, which may decide or widen the
// column.
void ColumnData::insert(int row, const QVariant& value) {
    if (row == size_) {
        // Appending, the common case: straight to the end, without the shifts of an insert.
        if (!value.isValid()) {
            appendNull();
            return;
        }
        const int type = value.typeId();
        if (kind_ == Kind::Integer && type == QMetaType::LongLong) {
            appendInt(*static_cast<const qlonglong*>(value.constData()));
            return;
        }
        if (kind_ == Kind::Real && type == QMetaType::Double) {
            appendReal(*static_cast<const double*>(value.constData()));
            return;
        }
        if (kind_ == Kind::Text && type == QMetaType::QString) {
            uint32_t length = 0;
            offsets_.push_back(
                bytes_.putUtf8(*static_cast<const QString*>(value.constData()), length));
            lengths_.push_back(length);
            ++size_;
            return;
        }
    }
    switch (kind_) {
        case Kind::Undecided:
            ++undecidedNulls_;
            break;
        // markNulls runs between the two inserts, while size_ still has the old count, so nulls_
        // gets one entry per old row before the new row is added.
        case Kind::Integer:
            insertAt(ints_, row, qint64(0));
            markNulls();
            insertAt(nulls_, row, uint8_t(1));
            break;
        case Kind::Real:
            insertAt(reals_, row, 0.0);
            markNulls();
            insertAt(nulls_, row, uint8_t(1));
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
    // size_ is raised before set, so a decide inside set counts the new row. For example, an
    // Undecided column with 2 NULLs getting integer 5 at row 2 ends with ints_ {0,0,5} and nulls_
    // {1,1,0}.
    ++size_;
    set(row, value);
}

// Erasing only adds the row's bytes to garbage_. Compaction waits for the next set.
void ColumnData::erase(int row) {
    switch (kind_) {
        case Kind::Undecided:
            --undecidedNulls_;
            break;
        case Kind::Integer:
            eraseAt(ints_, row);
            if (nulls_.size() != 0) {
                eraseAt(nulls_, row);
            }
            break;
        case Kind::Real:
            eraseAt(reals_, row);
            if (nulls_.size() != 0) {
                eraseAt(nulls_, row);
            }
            break;
        case Kind::Text:
        case Kind::Blob:
            if (lengths_[static_cast<size_t>(row)] != kNullLength) {
                garbage_ += bytesOf(lengths_[static_cast<size_t>(row)]);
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

// Rewrites the live bytes in row order into a new arena once garbage is at least 4096 bytes and at
// least half of used(). For example, 5000 garbage bytes out of 10000 used compacts, while 3000
// does not.
void ColumnData::compactIfWasteful() {
    if (garbage_ < 4096 || garbage_ < bytes_.used() / 2) {
        return;
    }
    ByteArena packed;
    for (size_t i = 0; i < offsets_.size(); ++i) {
        if (lengths_[i] != kNullLength) {
            // Each live cell gets a new position in the packed arena. Lengths and flags are
            // unchanged, and NULL cells keep offset 0.
            offsets_[i] = packed.put(bytes_.at(offsets_[i]), bytesOf(lengths_[i]));
        }
    }
    bytes_ = std::move(packed);
    garbage_ = 0;
}

// Reads the statement's current row. The statement must have at least columnCount() result
// columns.
void RowStore::appendFrom(sqlite3_stmt* stmt) {
    const int n = columnCount();
    for (int c = 0; c < n; ++c) {
        columns_[static_cast<size_t>(c)].appendFrom(stmt, c);
    }
    ++rows_;
}

// values needs one entry per column, in column order. row may range from 0 to the current row
// count.
void RowStore::insertRow(int row, const std::vector<QVariant>& values) {
    for (size_t c = 0; c < columns_.size(); ++c) {
        columns_[c].insert(row, values[c]);
    }
    ++rows_;
}

// Each column drops the row, so all columns keep the same length as rows_.
void RowStore::eraseRow(int row) {
    for (ColumnData& c : columns_) {
        c.erase(row);
    }
    --rows_;
}

}  // namespace db
