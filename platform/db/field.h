#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

class Query;
namespace detail {
class WriteTarget;
}

// What kind of number a value holds: Bool; an integer type (Int, UInt, LongLong, ULongLong,
// Short, UShort, Long, ULong); Double or Float. None for every other value.
enum class NumberKind { None, Boolean, Integer, Real };
NumberKind numberKind(const QVariant& value);
// Bool and the integer types: the values stored as integers.
inline bool isIntegerValue(const QVariant& value) {
    const NumberKind kind = numberKind(value);
    return kind == NumberKind::Integer || kind == NumberKind::Boolean;
}

// The text of a value as a field shows it (Field::asString): empty for NULL; numbers through
// base::numberToText (2.0 -> "2", 0.0 -> "0"); integers in decimal; dates in the shown form
// "dd.MM.yyyy", date-times "dd.MM.yyyy hh:mm:ss"; bytes read as UTF-8; texts as they are.
QString shownText(const QVariant& value);

// --- Stored text that is not UTF-8 ---
//
// Another program may store a text in its own Windows code page, or leave a stray byte (or the
// bytes of a lone surrogate) in one. The row store keeps such a text's bytes, so that a change of
// its row still finds the row by them; a field gives it in one of two forms:
//   shown (the default): the text as it is stored, read as a person reads it in the dialogs and
//     the prints: a text most of whose bytes beyond ASCII are no UTF-8 reads as a whole in
//     Windows-1251 (the Russian Windows code page such programs write), any other one as its
//     UTF-8 with each byte that is no UTF-8 read as its Windows-1251 letter; never U+FFFD;
//   kept: while a KeepStoredBytes lives on the thread, each byte that is no UTF-8 stays the code
//     point U+DC80..U+DCFF of its value (base::decodeKeepingBytes), so that a writer that files
//     texts knows such a text, wherever it went meanwhile, from one it may file.
// The text of stored bytes in the form the thread reads them now (UTF-8 reads as UTF-8).
QString storedText(QByteArrayView bytes);
// The shown form, whatever the thread reads.
QString shownStoredText(QByteArrayView bytes);
// Whether a text holds bytes kept as U+DC80..U+DCFF, and the text with those bytes shown.
bool holdsKeptBytes(QStringView text);
QString shownKeptText(const QString& text);

// While one lives (they nest), stored text that is not UTF-8 is read in the kept form on this
// thread. A writer holds one while it reads the values it files.
class KeepStoredBytes {
  public:
    KeepStoredBytes();
    ~KeepStoredBytes();
    KeepStoredBytes(const KeepStoredBytes&) = delete;
    KeepStoredBytes& operator=(const KeepStoredBytes&) = delete;
};

// The kind of a field, taken from the column's declared type with SQLite's affinity rules,
// plus dates:
//   Integer   declared type contains "INT"                          value: qlonglong
//   Text      contains "CHAR", "CLOB" or "TEXT" (size from "(n)")   value: QString
//   Blob      contains "BLOB"                                       value: QByteArray
//   Float     contains "REAL", "FLOA", "DOUB", "NUM" or "DEC"       value: double
//   Date      is "DATE"                                             value: QDate
//   DateTime  contains "DATETIME" or "TIMESTAMP"                    value: QDateTime
// A column without a declared type (an expression, a subselect) takes the kind of the values
// it returned: Integer, Float (integers and reals mixed), Text or Blob; Text when all NULL.
// A stored value that does not fit the kind (text in an INTEGER column, a date column holding
// something that is not an ISO date) is kept as stored (QString, qlonglong or double), never
// lost or changed.
enum class FieldType { Integer, Float, Text, Date, DateTime, Blob };

namespace detail {

// The kind of a declared column type (see FieldType); known is false when the values decide.
struct DeclaredKind {
    FieldType type = FieldType::Text;
    int size = 0;  // declared text length
    bool known = false;
};
DeclaredKind declaredKind(const QString& declared);

// Where a field's values are (its dataset, db::Query): the current row's stored values, or the
// edit buffer while the row is edited or inserted. Each asks the dataset to be open.
class FieldValues {
  public:
    // The field's value in the current row; NULL when there is none.
    virtual QVariant bufferOrStored(int field) const = 0;
    // The value the field had when the edit began (the stored one when not editing).
    virtual QVariant oldValueOf(int field) const = 0;
    // Writes the edit buffer. REQUIRES: Edit or Insert state (else base::Error).
    virtual void setFieldValue(int field, QVariant value) = 0;

  protected:
    ~FieldValues() = default;
};

}  // namespace detail

// One column of a query. Owned by its query, and alive as long as it. A field keeps its
// identity across refresh() and close()/open(): when the statement yields another column list
// (another text, or a table another program changed under "Select x.*"), each field stays the
// field of the column of its name, at that column's new place (index()). The field of a
// column that is gone stands for no column (index() -1): reading or writing its value is
// base::Error "Поле 'X' не найдено". Reading a value of a closed query is base::Error; an
// empty query gives NULL.
class Field {
  public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // --- What the statement says about the column (refreshed at every open) ---

    // The column name as the statement gives it; a repeated name gets "_1", "_2", ...
    const QString& name() const { return name_; }
    int index() const { return index_; }
    FieldType type() const { return type_; }
    // The declared type as written in the table ("VARCHAR(50)"); empty for expressions.
    const QString& declaredType() const { return declType_; }
    // The declared length of a text column ("VARCHAR(50)" -> 50); 0 for every other field.
    int size() const { return size_; }
    // The byte size of the value buffer as a desktop data layer reports it: size() + 1 (the
    // terminator) for a text column with a declared length, 0 for every other field.
    // Code that cuts a value "to the data size minus one" so keeps size() characters.
    int dataSize() const { return size_ > 0 ? size_ + 1 : 0; }
    // The table and column the value comes from; empty for an expression or subselect.
    const QString& originTable() const { return originTable_; }
    const QString& originColumn() const { return originColumn_; }
    bool isComputed() const { return originColumn_.isEmpty(); }
    // Part of the primary key of its origin table.
    bool isKey() const { return key_; }
    // The INTEGER PRIMARY KEY of its origin table (the database generates it), or the field
    // the query names as its auto-increment field.
    bool isAutoIncrement() const { return autoInc_; }

    // Read-only: computed columns and columns of tables other than the query's base table.
    // Writing a read-only field is base::Error. Reset from the metadata at every open and
    // refresh; a computed field that stays writable is declared with its query
    // (Query::setWritableFields).
    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    // Required: a NOT NULL column of the base table without a default that is not the
    // auto-increment key. Posting a row whose required field is NULL is base::Error
    // "Поле 'X' должно иметь значение". Reset from the metadata at every open.
    bool isRequired() const { return required_; }
    void setRequired(bool on) { required_ = on; }

    Query& query() const { return *query_; }

    // --- The value in the current row (the edit buffer while editing or inserting) ---

    // NULL is an invalid QVariant (isNull() true).
    QVariant value() const;
    // The value the row had before the edit began (NULL for a row being inserted).
    QVariant oldValue() const;
    bool isNull() const { return value().isNull(); }

    // Text of the value: empty for NULL; numbers through base::numberToText (2.0 -> "2",
    // 0.0 -> "0"); integers in decimal; dates in the shown form "dd.MM.yyyy", date-times
    // "dd.MM.yyyy hh:mm:ss"; blobs as their bytes read as UTF-8.
    QString asString() const { return textOf(value()); }
    // Numbers: NULL gives 0; text is read with base::textToNumber ('.' or ','); text that is
    // not a number is base::Error "'x' is not a valid ...".
    qint64 asInteger() const;
    int asInt() const { return static_cast<int>(asInteger()); }
    double asFloat() const;
    // Dates: invalid for NULL or for text that is not a stored date.
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // Integers: non-zero is true; text "true"/"false" (any case) and numbers; NULL is false.
    bool asBoolean() const;

    // Writes the edit buffer of the current row, converting the value to the field's kind
    // (see toFieldValue), and marks the row modified.
    // REQUIRES: the query is in Edit or Insert state (else base::Error); the field is not
    // read-only (else base::Error).
    void setValue(const QVariant& value);
    // Text as a person types it: empty text is NULL for every kind but Text; numbers accept
    // '.' or ','; dates accept "dd.MM.yyyy" and the stored "yyyy-MM-dd".
    void setAsString(const QString& text);
    void clear() { setValue(QVariant()); }

    // The value converted to this field's kind: Integer from integral numbers and integer
    // text; Float from numbers and number text; Text from anything (numbers through
    // numberToText, dates in the stored form); Date/DateTime from QDate/QDateTime or stored
    // or shown text; Blob from bytes or text (UTF-8). Empty text gives NULL for every kind but
    // Text. A value that cannot be converted is base::Error.
    QVariant toFieldValue(const QVariant& value) const;
    // The text rules of asString() applied to any value of this field.
    QString textOf(const QVariant& value) const;

  private:
    friend class Query;
    friend class detail::WriteTarget;
    Field(Query* query, detail::FieldValues* values, int index)
        : query_(query), values_(values), index_(index) {}
    void requireColumn() const;

    // A stored value (as the row store keeps it) as this field's value, and back.
    QVariant fromStored(QVariant stored) const;
    QVariant toStored(QVariant value) const;
    // Whether toStored() makes another value of it (a date as its text, a small integer as a
    // 64-bit one, a float as a double); the usual values are stored as they are.
    static bool changesWhenStored(const QVariant& value) {
        switch (value.typeId()) {
            case QMetaType::QDate:
            case QMetaType::QDateTime:
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::Float:
                return true;
            default:
                return false;
        }
    }

    Query* query_;
    detail::FieldValues* values_;  // the query's
    int index_;
    QString name_;
    QString columnName_;  // the name SQLite gives, before de-duplication
    FieldType type_ = FieldType::Text;
    bool typeFromValues_ = false;  // no declared type: the kind follows the values
    QString declType_;
    int size_ = 0;
    QString originTable_;
    QString originColumn_;
    bool key_ = false;
    bool autoInc_ = false;
    bool readOnly_ = false;
    bool required_ = false;
};

namespace detail {

// The field of that name among a query's fields (ignoring case), or nullptr.
Field* findField(const std::vector<std::unique_ptr<Field>>& fields, const QString& name);
// The names of a ';'-separated list, trimmed, the empty ones left out.
QStringList splitNames(const QString& names);

}  // namespace detail

}  // namespace db
