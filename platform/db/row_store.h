#pragma once

// Internal to platform/db: the rows of an open query, column by column.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

struct sqlite3_stmt;

namespace db {

// A vector of plain values for the row store. Small arrays live on the heap; large ones are
// mapped pages that grow with mremap, so a large result is never copied while it is fetched
// (std::vector copies and touches every element again at each doubling).
template <typename T>
class PodVector {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    PodVector() = default;
    PodVector(PodVector&& o) noexcept { take(o); }
    PodVector& operator=(PodVector&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    PodVector(const PodVector&) = delete;
    PodVector& operator=(const PodVector&) = delete;
    ~PodVector() { release(); }

    size_t size() const { return size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

    void reserve(size_t n) {
        if (n > capacity_) {
            grow(n);
        }
    }
    void push_back(T v) {
        if (size_ == capacity_) {
            grow(capacity_ < 16 ? 16 : capacity_ * 2);
        }
        data_[size_++] = v;
    }
    void assign(size_t n, T v) {
        reserve(n);
        for (size_t i = 0; i < n; ++i) {
            data_[i] = v;
        }
        size_ = n;
    }
    void insert(size_t at, T v) {
        push_back(v);
        std::memmove(data_ + at + 1, data_ + at, (size_ - 1 - at) * sizeof(T));
        data_[at] = v;
    }
    void erase(size_t at) {
        std::memmove(data_ + at, data_ + at + 1, (size_ - 1 - at) * sizeof(T));
        --size_;
    }
    void clear() {
        release();
        data_ = nullptr;
        size_ = capacity_ = mapped_ = 0;
    }

  private:
    static constexpr size_t kMapFrom = 256 * 1024;  // bytes

    void grow(size_t n);  // row_store.cpp
    void take(PodVector& o) {
        data_ = o.data_;
        size_ = o.size_;
        capacity_ = o.capacity_;
        mapped_ = o.mapped_;
        o.data_ = nullptr;
        o.size_ = o.capacity_ = o.mapped_ = 0;
    }
    void release();

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t mapped_ = 0;  // bytes mapped, 0 while on the heap
};

// The text and blob bytes of one column: a first block that grows, then blocks of fixed size,
// so a large result is never copied while it grows. A value is addressed by a 32-bit position
// (at most 4 GB per column).
class ByteArena {
  public:
    uint32_t put(const char* data, size_t length);
    // Text stored as UTF-8; length receives its byte count.
    uint32_t putUtf8(QStringView text, uint32_t& length);
    const char* at(uint32_t position) const {
        const uint32_t block = position >> kBlockBits;
        return block == 0 ? first_.data() + position
                          : blocks_[block - 1].get() + (position & (kBlockSize - 1));
    }
    size_t used() const { return used_; }

  private:
    void newBlock();
    static constexpr uint32_t kBlockBits = 18;
    static constexpr uint32_t kBlockSize = 1u << kBlockBits;

    std::string first_;
    std::vector<std::unique_ptr<char[]>> blocks_;  // block i + 1; null where a large value spans
    size_t fill_ = 0;                              // bytes used of the last block
    bool lastOpen_ = false;                        // the last block takes further values
    size_t used_ = 0;
};

// How one column keeps its cells. Integers and reals are unboxed, text and blobs share one
// byte buffer per column with an offset and a length per cell; a column whose cells do not fit
// one kind falls back to QVariant cells. The cells are "stored values", exactly as the database
// holds them (an update matches its row by them): qlonglong, double, QString (text),
// QByteArray (blob), detail::StoredText (text that a QString cannot hold byte for byte) or an
// invalid QVariant (NULL). A text column keeps such text as its bytes, and a blob column keeps
// a TEXT cell as text, each marked in the cell's length; neither turns the column into
// variants.
class ColumnData {
  public:
    enum class Kind { Undecided, Integer, Real, Text, Blob, Variant };

    // What a fetched cell of the declared kind becomes.
    //   Undecided: the first non-NULL cell decides (integers that meet a real become reals).
    //   Text with numbersAsText: integers and reals are kept as their text.
    void setup(Kind kind, bool numbersAsText);

    Kind kind() const { return kind_; }
    bool flexible() const { return flexible_; }
    int size() const { return size_; }

    // Appends the cell of a stepped statement.
    void appendFrom(sqlite3_stmt* stmt, int col);

    QVariant get(int row) const;
    // Whether get(row) gives the cell in the form its column kind stands for: a number of a
    // number column, a text cell that is exact UTF-8 (a QString), or NULL.
    bool plainAt(int row) const {
        switch (kind_) {
            case Kind::Integer:
            case Kind::Real:
                return true;
            case Kind::Text: {
                const uint32_t length = lengths_[static_cast<size_t>(row)];
                return length == kNullLength || (length & kOtherForm) == 0;
            }
            default:
                return false;
        }
    }
    void set(int row, const QVariant& value);
    void insert(int row, const QVariant& value);
    void erase(int row);
    void reserve(int rows);

  private:
    static constexpr uint32_t kNullLength = 0xFFFFFFFFu;
    // In the length of a text cell: bytes that are not exact UTF-8; of a blob cell: a TEXT
    // value. SQLite's values are shorter than 2 GB, so the bit is free (a longer one goes to
    // the variant cells).
    static constexpr uint32_t kOtherForm = 0x80000000u;
    static uint32_t bytesOf(uint32_t length) { return length & ~kOtherForm; }

    bool nullAt(size_t row) const { return nulls_.size() != 0 && nulls_[row] != 0; }
    void markNulls();  // gives every cell its flag, before the first NULL is kept
    void setNull(size_t row, bool null) {
        if (null) {
            markNulls();
        }
        if (nulls_.size() != 0) {
            nulls_[row] = null ? 1 : 0;
        }
    }
    void appendNull();
    void appendInt(qint64 v);
    void appendReal(double v);
    void appendBytes(const char* data, size_t length, bool otherForm);
    void setBytes(size_t row, const char* data, size_t length, bool otherForm);
    void toVariant();
    void toReal();
    void decide(Kind k);
    bool fits(const QVariant& v) const;
    uint32_t putBytes(const char* data, size_t length);
    void compactIfWasteful();

    Kind kind_ = Kind::Undecided;
    bool numbersAsText_ = false;
    bool flexible_ = false;  // no declared kind: integers that meet a real become reals
    int size_ = 0;
    int undecidedNulls_ = 0;
    PodVector<qint64> ints_;
    PodVector<double> reals_;
    // Of ints_ and reals_: empty while the column has held no NULL (most numeric columns), so
    // that a fetch writes one value a cell; from the first NULL on, one flag per cell.
    PodVector<uint8_t> nulls_;
    PodVector<uint32_t> offsets_;
    PodVector<uint32_t> lengths_;
    ByteArena bytes_;
    size_t garbage_ = 0;
    std::vector<QVariant> vars_;
};

class RowStore {
  public:
    explicit RowStore(int columns = 0) : columns_(static_cast<size_t>(columns)) {}

    int columnCount() const { return static_cast<int>(columns_.size()); }
    int rowCount() const { return rows_; }
    ColumnData& column(int c) { return columns_[static_cast<size_t>(c)]; }
    const ColumnData& column(int c) const { return columns_[static_cast<size_t>(c)]; }

    void appendFrom(sqlite3_stmt* stmt);
    QVariant get(int row, int col) const { return column(col).get(row); }
    void set(int row, int col, const QVariant& v) { column(col).set(row, v); }
    // REQUIRES: values.size() == columnCount().
    void insertRow(int row, const std::vector<QVariant>& values);
    void eraseRow(int row);

  private:
    std::vector<ColumnData> columns_;
    int rows_ = 0;
};

}  // namespace db
