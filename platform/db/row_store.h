#pragma once

// Internal to platform/db: the rows of an open query, column by column.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace db {

// How one column keeps its cells. Integers and reals are unboxed, text and blobs share one
// byte buffer per column with an offset and a length per cell; a column whose cells do not fit
// one kind falls back to QVariant cells. The cells are "stored values": qlonglong, double,
// QString (text), QByteArray (blob) or an invalid QVariant (NULL).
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
    void set(int row, const QVariant& value);
    void insert(int row, const QVariant& value);
    void erase(int row);
    void reserve(int rows);

  private:
    static constexpr uint32_t kNullLength = 0xFFFFFFFFu;

    void appendNull();
    void appendInt(qint64 v);
    void appendReal(double v);
    void appendBytes(const char* data, int length, Kind asKind);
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
    std::vector<qint64> ints_;
    std::vector<double> reals_;
    std::vector<bool> nulls_;
    std::vector<uint32_t> offsets_;
    std::vector<uint32_t> lengths_;
    std::string bytes_;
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
