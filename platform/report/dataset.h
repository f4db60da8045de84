#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace report {

// What the report engine reads of a dataset: rows from first to last, fields by name.
// The engine moves the dataset's current row while it prepares a report.
class Dataset {
  public:
    virtual ~Dataset() = default;

    virtual int rowCount() const = 0;
    // REQUIRES: 0 <= row < rowCount().
    virtual void goToRow(int row) = 0;
    // The index of the field with this name (as the dataset spells it, compared without
    // regard to case, as the database does), or -1.
    virtual int fieldIndex(const QString& name) const = 0;
    // The value of a field of the current row; a null QVariant for NULL.
    // REQUIRES: a valid index, rowCount() > 0.
    virtual QVariant value(int field) const = 0;

    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    // The value by name; an unknown field is base::Error.
    QVariant value(const QString& name) const;
};

// Rows held in memory: for tests, and for the few printed lists a dialog builds itself.
class MemoryDataset : public Dataset {
  public:
    explicit MemoryDataset(QStringList fields = {});

    // REQUIRES: values.size() == field count.
    void addRow(QVariantList values);
    void clear() { rows_.clear(); }
    const QStringList& fields() const { return fields_; }
    int currentRow() const { return current_; }

    int rowCount() const override { return static_cast<int>(rows_.size()); }
    void goToRow(int row) override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int field) const override;
    using Dataset::value;

  private:
    QStringList fields_;
    QHash<QString, int> index_;  // upper-case name -> index
    std::vector<QVariantList> rows_;
    int current_ = 0;
};

// The datasets a report may name, each under its report name ("frQFur"). Does not own them.
class DataSources {
  public:
    void add(const QString& name, Dataset& dataset);
    Dataset* find(const QString& name) const;
    QStringList names() const { return order_; }

  private:
    QHash<QString, Dataset*> sets_;
    QStringList order_;
};

}  // namespace report
