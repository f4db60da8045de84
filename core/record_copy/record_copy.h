#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class TdmFDac;
namespace base {
class Error;
}
namespace db {
class Query;
}

// Copying one row of a dataset into the row being appended to another, field by field by name,
// with the values of older database layouts mapped onto the current one on the way. The
// database upgrade moves every row of an old project through it; the dictionary exchange of
// the report dialogs copies single documents and partners with it.

// Copies the current row of Src into Dst.
//   REQUIRES: Src stands on the row to copy; Dst is in Insert (or Edit) state. The caller
//   posts Dst afterwards.
//   dm: the connection module of Dst's database; the dictionary lookups of the conversions and
//   the auto-increment fix run on it (inside its current transaction).
//   Exclude: field names not copied, compared exactly (letter case counts).
//   FixAutoInc: the auto-increment field of Dst is not assigned; the database is made to hand
//   out the source's key to the row about to be inserted instead (see FixAutoInc below).
// Fields are handled in Dst's order; a Dst field without a Src field of the same name
// (ignoring case) is left alone. Failures (a read-only field, a failed lookup) are
// base::Error and leave Dst in its editing state.
void CopyDataSetRecord(TdmFDac& dm, db::Query& Src, db::Query& Dst, const QStringList& Exclude,
                       bool FixAutoInc);

// Makes the next row inserted into Table without a key receive Key: the SQLITE_SEQUENCE row of
// the table gets seq = Key - 1 (inserted when there is none). Runs in dm's current
// transaction, with no commit of its own. A NULL or non-integer key changes nothing.
void FixAutoInc(TdmFDac& dm, const QString& Table, const QVariant& Key);

namespace record_copy {

// A dictionary lookup: the value of ResultColumn, as text, in the first row of Table whose
// KeyColumn equals KeyValue exactly; empty text when no row matches.
using Lookup = std::function<QString(const QString& Table, const QString& KeyColumn,
                                     const QString& KeyValue, const QString& ResultColumn)>;

// The mapping of a value of an older layout, chosen by the exact name of the receiving field.
struct Conversion {
    enum class Kind {
        PrefixZero,     // text shorter than minLength: "0" put in front
        LookupNoColon,  // text without ':': looked up
        LookupShort,    // text shorter than minLength: looked up
        FillValue,      // fills `target` (when it is NULL) with the value itself
        FillLookup,     // fills `target` (when it is NULL) with the looked-up value
    };
    const char* field;
    Kind kind;
    int minLength;       // PrefixZero, LookupShort
    const char* target;  // FillValue, FillLookup
    const char* table;   // the lookups: Table, KeyColumn, and ResultColumn "ID"
    const char* key;
};

// The conversion table, and the entry for a field name (exact); nullptr when none.
const std::vector<Conversion>& conversions();
const Conversion* conversionFor(const QString& field);

// The position of the first of names equal to name ignoring letter case (column names are
// matched so); -1 when none is.
int indexOf(const QStringList& names, const QString& name);

// The text of a value as the conditions and lookups see it: numbers without a trailing ".0",
// dates in their stored form; empty text for NULL.
QString valueText(const QVariant& value);

// A failed statement on the database file `file` told in the user's words: a busy or locked
// database and a read-only file name that file; a row refused by a constraint of `table` names
// the table and the column, and for a repeated key the row's value there (valueOf gives the
// value the refused row has for a column, a null QVariant when it has none). Any other failure
// comes back as it was.
// fileFailureInUserWords tells only the first two (the failures of the file itself) so, and
// gives any other back as it was.
base::Error fileFailureInUserWords(const base::Error& failure, const QString& file);
base::Error failureInUserWords(const base::Error& failure, const QString& file,
                               const QString& table,
                               const std::function<QVariant(const QString&)>& valueOf);

// The row being read.
class SourceRow {
  public:
    virtual ~SourceRow() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    // NULL is a null QVariant.
    virtual QVariant value(int i) const = 0;
};

// The row being written.
class TargetRow {
  public:
    virtual ~TargetRow() = default;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int i) const = 0;
    virtual bool isAutoIncrement(int i) const = 0;
    // The value the field holds at this moment (NULL before anything was assigned).
    virtual bool isNull(int i) const = 0;
    virtual void assign(int i, const QVariant& value) = 0;
    // Source column j unchanged: a target may take it without going through QVariant.
    virtual void copyFrom(int i, const SourceRow& src, int j) { assign(i, src.value(j)); }
    // Field i is the auto-increment key and the row is to keep the source's key (column j).
    virtual void keepKey(int i, const SourceRow& src, int j) = 0;
};

// How rows of one source layout are copied into one target layout: the pairs of fields in the
// target's order with the conversion of each, worked out once and applied to every row.
class CopyPlan {
  public:
    // sourceColumns: the source's column names; target: gives the field names and the
    // auto-increment flags (its values are not read); exclude: target names, exact.
    CopyPlan(const QStringList& sourceColumns, const TargetRow& target, const QStringList& exclude);

    // Copies one row. lookup serves the conversions that consult a dictionary.
    void apply(const SourceRow& src, TargetRow& dst, const Lookup& lookup, bool fixAutoInc) const;

    // The number of target fields that receive a value from the source.
    int pairCount() const { return static_cast<int>(steps_.size()); }

  private:
    struct Step {
        int dst;
        int src;
        bool autoInc;
        const Conversion* conversion;  // nullptr: copied unchanged
        int fillTarget;                // the field a Fill conversion writes; -1: none in target
    };
    std::vector<Step> steps_;
};

}  // namespace record_copy
