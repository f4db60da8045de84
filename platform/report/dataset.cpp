/*
 * Serves the values of rows held in memory and finds fields by name without regard to case.
 * DataSources maps report names to datasets it does not own and keeps the order in which names
 * were first added.
 */
#include "platform/report/dataset.h"

#include "platform/base/error.h"

namespace report {

QVariant Dataset::value(const QString& name) const {
    const int index = fieldIndex(name);
    if (index < 0) {
        throw base::Error(QStringLiteral("Поле не найдено: %1").arg(name));
    }
    return value(index);
}

MemoryDataset::MemoryDataset(QStringList fields) : fields_(std::move(fields)) {
    for (int i = 0; i < fields_.size(); ++i) {
        // Where two fields share an upper-cased name, the later insert wins: with fields "Id" and
        // "ID", fieldIndex("id") returns 1.
        index_.insert(fields_.at(i).toUpper(), i);
    }
}

void MemoryDataset::addRow(QVariantList values) {
    Q_ASSERT(values.size() == fields_.size());
    rows_.push_back(std::move(values));
}

void MemoryDataset::goToRow(int row) {
    Q_ASSERT(row >= 0 && row < rowCount());
    current_ = row;
}

int MemoryDataset::fieldIndex(const QString& name) const {
    return index_.value(name.toUpper(), -1);
}

QVariant MemoryDataset::value(int field) const {
    // current_ starts at 0, so an empty dataset returns a null QVariant here instead of indexing
    // rows_.
    if (current_ < 0 || current_ >= rowCount() || field < 0 || field >= fields_.size()) {
        return {};
    }
    return rows_[static_cast<size_t>(current_)].at(field);
}

void DataSources::add(const QString& name, Dataset& dataset) {
    // Adding a name again replaces its dataset but keeps the name's first place in names().
    if (!sets_.contains(name)) {
        order_ << name;
    }
    sets_.insert(name, &dataset);
}

Dataset* DataSources::find(const QString& name) const {
    return sets_.value(name, nullptr);
}

}  // namespace report
